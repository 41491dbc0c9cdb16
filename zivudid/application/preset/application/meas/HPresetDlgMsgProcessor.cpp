#include "zivudid/application/preset/application/meas/HPresetDlgMsgProcessor.h"

#include "src/kernel/HUiObjectIds.h"
#include "zivudid/application/preset/HExamModeConfigLibServer.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/application/preset/HSetupPages.h"
#include "zivudid/application/preset/application/meas/HMeasLibPresetDlg.h"
#include "zivudid/component/measure/runtime/HMeasRuntimeMails.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"

intptr_t HPresetDlgMsgProcessor::Handle(HMessage& mail) {
  HObject* setup = FindObjectById(SETUP_TREE_DIALOG_ID);
  if (!setup) return 0;
  // The dialog is open already: a second request would stack a second one
  // over it and lose the first one's edits.
  if (CurrentSetupPage && dynamic_cast<HMeasLibPresetDlgEx*>(CurrentSetupPage)) return 0;
  int32_t examMode = static_cast<int32_t>(mail.data);
  if (mail.param != kParamExamModeGiven) {
    HObject asker;
    examMode = static_cast<uint16_t>(asker.SendMail(EXAM_LIBRARY_ID, MAIL_EXAM_CURRENT, 0, 0) & 0xFFFF);
  }
  // Another sender than the Setup tree: the page it shows goes first, as
  // the tree closes it before it opens an entry.
  CloseSetupPage();
  const int32_t height = 768 - Layout("MUF_FOOTER_HEIGHT");
  auto* dialog = new HMeasLibPresetDlgEx(setup, HMeasLibPresetDlgEx::kObjectId, kDialogX, kDialogY, kDialogWidth,
                                         height, examMode);
  ShowSetupPage(dialog, HMeasLibPresetDlgEx::kObjectId);
  if (dialog->CanShow() && mail.data < 0 && m_manager) {
    // Opened from the Setup entry: no measurement is left half done behind
    // it, and the presets count as changed.
    m_manager->ResetMeasurement();
    HObject sender;
    sender.SendMail(MEAS_LAYER_ID, MEAS_MAIL_LAYER_CLEAR, 0, 0);
    sender.SendMail(PRESET_MANAGER_ID, MAIL_MARK_EXAM_MODES_CHANGED, 0, 0);
  }
  return 0;
}

void RegisterMeasPresetEntry() {
  if (!GetFuncItemCatalog().Exists(FUNC_MEASURE_PRESET)) {
    HFuncItem item;
    // Kind 21: the mail carries the item's own data, -1.
    item.Set(FUNC_MEASURE_PRESET, 21, 0, MEAS_MANAGER_OBJECT_ID, MEAS_MAIL_OPEN_PRESET_DIALOG, 0, -1, 0,
             "Measure Preset", 1, "", 0);
    GetFuncItemCatalog().AddItem(item);
  }
  RegisterSetupPage({FUNC_MEASURE_PRESET, HMeasLibPresetDlgEx::kObjectId, "Measure Preset", nullptr});
}
