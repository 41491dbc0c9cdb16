#include "zivudid/component/measure/runtime/HMeasParamMsgProcessor.h"

#include "src/kernel/HMail.h"
#include "zivudid/component/measure/runtime/HMeasMenus.h"
#include "zivudid/component/measure/runtime/HPWParameterDlg.h"
#include "zivudid/framework/arch/HUICenter.h"

bool HMeasParamMsgProcessor::CanHandle(int32_t mailId) const {
  return mailId == MEAS_MAIL_PW_PARAMETERS || mailId == MEAS_MAIL_CW_PARAMETERS;
}

intptr_t HMeasParamMsgProcessor::Handle(HMessage& mail) {
  if (!CanHandle(mail.mailId)) return 0;
  HPWParameterDlg dialog(HPWParameterDlg::kObjectId, HPWParameterDlg::kX, HPWParameterDlg::kY, 0, 0,
                         MeasCurrentExamMode());
  dialog.DoModal();
  return 0;
}

void HMeasParamMsgProcessor::RegisterFunctionItems() {
  HFuncItemCatalog& catalogue = GetFuncItemCatalog();
  const struct {
    int32_t id, mail;
  } keys[] = {{MEAS_PW_PARAMETERS_ITEM, MEAS_MAIL_PW_PARAMETERS}, {MEAS_CW_PARAMETERS_ITEM, MEAS_MAIL_CW_PARAMETERS}};
  for (const auto& k : keys) {
    HFuncItem item;
    item.Set(k.id, 6, 0, static_cast<int32_t>(MAIL_PUBLISH), k.mail, 0, 0, 0, "Auto Calc Parameter", 0, "", 0);
    catalogue.AddItem(item);
  }
}
