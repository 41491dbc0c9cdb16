/*
 * Shows a modal question with the counts of single-frame and multi-frame files and turns the
 * answer into a bool. ConfirmSingleFramePrint builds the dialog on the stack and runs DoModal,
 * which lasts until OnChildMail sees a click on OK or Cancel.
 */
#include "zivudid/component/dicom/dicomapp/src/settings/HDcmPrtTaskErrorDlg.h"

#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/simulator/HColorRoleLib.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"
#include "zivudid/framework/widgets/HWidget.h"

namespace {

// Takes the label from the dialog's factory, or makes a plain HLabel when there is no factory or
// it returns null. The result is therefore not null, and callers chain SetText onto it.
HLabel* PlaceLabel(HBaseDialog* d, int32_t id, int32_t x, int32_t y, int32_t w, int32_t h) {
  HLabel* l = d->GetFactory() ? d->GetFactory()->CreateLabel(d, id, x, y, w, h) : nullptr;
  if (!l) l = new HLabel(d, id, x, y, w, h);
  l->Show();
  return l;
}

}  // namespace

HDcmPrtTaskErrorDlg::HDcmPrtTaskErrorDlg(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                                         int32_t singleFrames, int32_t multiFrames)
    : HBaseDialog(nullptr, id, x, y, width, height, GetDialogFactory(0)) {
  CreateChildMailQueue(16);
  // The layout's own size, whatever the caller asked for.
  SetGeometry(GetX(), GetY(), kWidth, kHeight);
  SetTitle(Translate("Confirm"));
  PlaceLabel(this, kSingleTextId, 36, 150, 140, 30)->SetText(Translate("single frame files:"));
  PlaceLabel(this, kSingleCountId, 130, 130, 31, 30)->SetTextWithInt(singleFrames, "");
  PlaceLabel(this, kMultiCountId, 299, 130, 31, 30)->SetTextWithInt(multiFrames, "");
  PlaceLabel(this, kIconId, 20, 40, 30, 30)->SetIconName("IconConfirmDlg", HColorRoleLib::Instance().GetColor(384, 0));
  PlaceLabel(this, kMultiTextId, 210, 150, 131, 30)->SetText(Translate("multi frame files:"));
  // The same fallback as in PlaceLabel, repeated below for the two buttons.
  HMultiText* question = GetFactory() ? GetFactory()->CreateMultiText(this, kQuestionId, 30, 40, 320, 80) : nullptr;
  if (!question) question = new HMultiText(this, kQuestionId, 30, 40, 320, 80);
  question->SetText(Translate("Can not create DICOM print task with multi-frame files, but can continue with single "
                              "frame file. Do you want to continue DICOM print task?"));
  question->Show();
  HButton* ok = GetFactory() ? GetFactory()->CreateButton(this, kOkId, 50, 210, 113, 38) : nullptr;
  if (!ok) ok = new HButton(this, kOkId, 50, 210, 113, 38);
  ok->SetText(Translate("OK"));
  ok->SetFocusIndex(1);
  ok->Show();
  HButton* cancel = GetFactory() ? GetFactory()->CreateButton(this, kCancelId, 217, 210, 113, 38) : nullptr;
  if (!cancel) cancel = new HButton(this, kCancelId, 217, 210, 113, 38);
  cancel->SetText(Translate("Cancel"));
  cancel->SetFocusIndex(2);
  cancel->Show();
  // The middle of the OK button in screen coordinates: it lies at 50, 210 and measures 113 by 38,
  // so half of it is 56 and 19. Change this together with the button. It has to follow
  // SetGeometry, as it starts from the dialog's position.
  SetPointerHome(GetX() + 50 + 56, GetY() + 210 + 19);
}

// EndOnButtonClick gets the first look; what it does not take goes on to the base dialog.
void HDcmPrtTaskErrorDlg::OnChildMail(HChildMessage& record) {
  if (!EndOnButtonClick(record, kOkId, kCancelId)) HBaseDialog::OnChildMail(record);
}

// The width 529 and height 206 passed here have no effect on the result, as the constructor sets
// kWidth by kHeight; the position is worked out from those two.
bool ConfirmSingleFramePrint(int32_t singleFrames, int32_t multiFrames) {
  // Centred at the size its layout gives it.
  HDcmPrtTaskErrorDlg dialog(HDcmPrtTaskErrorDlg::kObjectId, (kScreenWidth - HDcmPrtTaskErrorDlg::kWidth) / 2,
                             (kScreenHeight - HDcmPrtTaskErrorDlg::kHeight) / 2, 529, 206, singleFrames, multiFrames);
  // Whatever ends the dialog with another result than DIALOG_CANCEL counts as consent.
  return dialog.DoModal() != DIALOG_CANCEL;
}
