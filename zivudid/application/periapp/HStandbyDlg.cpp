
/*
 * Builds a two-button box in the middle of the screen and turns a click on either button into the
 * dialog's result. Shutdown also mails the power switch, while Cancel just ends the dialog.
 */
#include "zivudid/application/periapp/HStandbyDlg.h"

#include "zivudid/application/HPowerSwitch.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"

namespace {
constexpr int32_t kScreenW = 1368, kScreenH = 768;
}  // namespace

HStandbyDlg::HStandbyDlg() : HBaseDialog(nullptr, 0, 0, 0, kWidth, kHeight, GetDialogFactory(0)) {
  CreateChildMailQueue(8);
  HCtrlAbstractFactory* f = GetDialogFactory(0);
  const struct {
    int32_t id, x;
    const char* text;
  } buttons[] = {{STANDBY_SHUTDOWN, 69, "Shutdown"}, {STANDBY_CANCEL, 215, "Cancel"}};
  for (const auto& b : buttons) {
    HButton* button = f->CreateButton(this, b.id, b.x, 52, 85, 39);
    button->SetText(Translate(b.text));
    button->Show();
  }
  // The base was built at 0,0; a 355 by 149 box lands at x = 1013 / 2 = 506 and y = 619 / 2 = 309.
  MoveTo((kScreenW - GetWidth()) / 2, (kScreenH - GetHeight()) / 2);
}

void HStandbyDlg::OnChildMail(HChildMessage& r) {
  if (r.mailId == WN_CLICK && r.senderId == STANDBY_SHUTDOWN) {
    EndDialog(STANDBY_SHUTDOWN);
    // EndDialog has already run when this mail goes out.
    SendMail(POWER_SWITCH_ID, POWER_MAIL_OFF, 0, 0);
    return;
  }
  if (r.mailId == WN_CLICK && r.senderId == STANDBY_CANCEL) {
    EndDialog(STANDBY_CANCEL);
    return;
  }
  HBaseDialog::OnChildMail(r);
}
