#include "zivudid/application/Gui/HCheckInfoDlg.h"

#include <cstdio>
#include <string>

#include "zivudid/application/Gui/HGuiObjectIds.h"
#include "zivudid/application/shellbase/HOsVersion.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/simulator/HAbstractScreen.h"
#include "zivudid/framework/simulator/HGraphObject.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"
#include "zivudid/framework/widgets/HWidget.h"

namespace {
constexpr int32_t kInfoLabelHeight = 43, kInfoLabelWidth = 600;

// The size of the screen object the program draws, else the layout's.
void DrawnScreenSize(int32_t& width, int32_t& height) {
  auto* screen = dynamic_cast<HGraphObject*>(FindObjectById(SCREEN_OBJECT_ID));
  width = screen ? screen->GetWidth() : GuiIds::kScreenWidth;
  height = screen ? screen->GetHeight() : GuiIds::kScreenHeight;
}
int32_t DrawnScreenSide(bool width) {
  int32_t w = 0, h = 0;
  DrawnScreenSize(w, h);
  return width ? w : h;
}
}  // namespace

HCheckInfoDlg::HCheckInfoDlg() : HCheckInfoDlg(DrawnScreenSide(true), DrawnScreenSide(false)) {}

HCheckInfoDlg::HCheckInfoDlg(int32_t displayWidth, int32_t displayHeight)
    : HBaseDialog(nullptr, -1, (GuiIds::kScreenWidth - kWidth) / 2, (GuiIds::kScreenHeight - kHeight) / 2, kWidth,
                  kHeight, true, GetDialogFactory(0)) {
  CreateChildMailQueue(32);
  HCtrlAbstractFactory* f = GetDialogFactory(0);
  char resolution[32];
  std::snprintf(resolution, sizeof resolution, "%dx%d", displayWidth, displayHeight);
  const std::string os = GetOsVersionText();
  const std::string product = GetDeviceSerialNumber();
  const struct {
    int32_t id, x, y;
    const char* text;
  } labels[] = {
      {CHECKINFO_VERSION_CAPTION, 20, 110, Translate("App Ver:")},
      {CHECKINFO_VERSION, 260, 110, Translate("V2.3.17")},
      {CHECKINFO_RESOLUTION_CAPTION, 20, 180, Translate("Resolution:")},
      {CHECKINFO_RESOLUTION, 260, 180, resolution},
      {CHECKINFO_OS_CAPTION, 20, 250, Translate("OS Ver:")},
      {CHECKINFO_OS, 260, 250, os.c_str()},
      {CHECKINFO_PRODUCT_CAPTION, 20, 320, Translate("Product No.:")},
      {CHECKINFO_PRODUCT, 260, 320, product.c_str()},
  };
  for (const auto& l : labels) {
    HLabel* label = f->CreateLabel(this, l.id, l.x, l.y, kInfoLabelWidth, kInfoLabelHeight);
    label->SetText(l.text);
    label->Show();
  }
  if (displayWidth < kMinDisplayWidth || displayHeight < kMinDisplayHeight) {
    HLabel* note = f->CreateLabel(this, CHECKINFO_RESOLUTION_NOTE, 20, 390, kInfoLabelWidth, kInfoLabelHeight);
    note->SetText(Translate("Resolution Note"));
    note->Show();
  }
  m_ok = f->CreateButton(this, CHECKINFO_OK, 320, 460, 113, 38);
  m_ok->SetText(Translate("OK"));
  m_ok->Show();
}

HLabel* HCheckInfoDlg::GetLabel(int32_t id) { return dynamic_cast<HLabel*>(FindChildById(id)); }

void HCheckInfoDlg::OnChildMail(HChildMessage& record) {
  if (record.senderId == CHECKINFO_OK && record.mailId == WN_CLICK) {
    OnOK();
    return;
  }
  HBaseDialog::OnChildMail(record);
}
