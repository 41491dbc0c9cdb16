/*
 * Shows a modal list of discontinuation reasons and hands the chosen one back as a code and a
 * translated text. The rows are inserted in the order of one static table, so the selected row
 * number is also the index that both getters look up. AskDiscontinuationReason keeps the dialog on
 * its stack and reads the selection after DoModal returns, while the dialog object still exists.
 */
#include "zivudid/component/dicom/dicomapp/src/mpps/HDiscontinuationReasonDialog.h"

#include <string>

#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"

namespace {


struct Reason {
  const char *code, *text;
};
// The codes jump from 110516 to 110521, so a code cannot be computed from its row: row 17 is
// 110521. A new entry needs kReasonCount raised with it.
const Reason kReasons[HDiscontinuationReasonDialog::kReasonCount] = {
    {"110500", "Doctor cancelled procedure"},
    {"110501", "Equipment failure"},
    {"110502", "Incorrect procedure ordered"},
    {"110503", "Patient allergic to media/contrast"},
    {"110504", "Patient died"},
    {"110505", "Patient refused to continue procedure"},
    {"110506", "Patient taken for treatment or surgery"},
    {"110507", "Patient did not arrive"},
    {"110508", "Patient pregnant"},
    {"110509", "Change of procedure for correct charging"},
    {"110510", "Duplicate order"},
    {"110511", "Nursing unit cancel"},
    {"110512", "Incorrect side ordered"},
    {"110513", "Discontinued for unspecified reason"},
    {"110514", "Incorrect worklist entry selected"},
    {"110515", "Patient condition prevented continuing"},
    {"110516", "Equipment change"},
    {"110521", "Objects incorrectly formatted"},
    {"110522", "Object Types not supported"},
    {"110523", "Object Set incomplete"},
    {"110524", "Media Failure"},
};

}  // namespace

HDiscontinuationReasonDialog::HDiscontinuationReasonDialog()
    : HBaseDialog(nullptr, 0, (kScreenWidth - kWidth) / 2, (kScreenHeight - kHeight) / 2, kWidth, kHeight,
                  GetDialogFactory(0)) {
  CreateChildMailQueue(16);
  HCtrlAbstractFactory* f = GetDialogFactory(0);
  HLabel* question = f->CreateLabel(this, kQuestionId, 20, 40, 361, 23);
  question->SetText(Translate("Please select a reason of  cancel exam"));
  question->Show();
  m_reasons = f->CreateComboBox(this, kReasonsId, 20, 90, 361, 23);
  m_reasons->SetFocusIndex(1);
  for (int32_t i = 0; i < kReasonCount; ++i) m_reasons->InsertItem(Translate(kReasons[i].text), -1, i, nullptr, 0);
  // The first row is preselected, so pressing OK without touching the list yields 110500.
  m_reasons->SetCurSel(0);
  m_reasons->Show();
  HButton* ok = f->CreateButton(this, kOkId, 140, 140, 113, 38);
  ok->SetText(Translate("OK"));
  ok->SetFocusIndex(2);
  ok->Show();
  // The pointer starts on OK, the one way out.
  SetPointerHome(GetX() + 140 + 60, GetY() + 140 + 20);
}

void HDiscontinuationReasonDialog::OnChildMail(HChildMessage& record) {
  if (record.mailId == WN_CLICK && record.senderId == kOkId) {
    OnOK();
    return;
  }
  HBaseDialog::OnChildMail(record);
}

// Null unless the row is within 0 to 20; a selection of -1 therefore never reaches the table.
const char* HDiscontinuationReasonDialog::GetReasonText() const {
  const int32_t row = m_reasons->GetCurSel();
  return row >= 0 && row < kReasonCount ? Translate(kReasons[row].text) : nullptr;
}

const char* HDiscontinuationReasonDialog::GetReasonCode() const {
  const int32_t row = m_reasons->GetCurSel();
  return row >= 0 && row < kReasonCount ? kReasons[row].code : nullptr;
}

bool AskDiscontinuationReason(std::string& code, std::string& meaning) {
  HDiscontinuationReasonDialog dialog;
  dialog.DoModal();
  // Tested before the assignments because a std::string must not be assigned a null pointer. On
  // false both outputs keep their old values.
  if (!dialog.GetReasonCode()) return false;
  code = dialog.GetReasonCode();
  meaning = dialog.GetReasonText();
  return true;
}
