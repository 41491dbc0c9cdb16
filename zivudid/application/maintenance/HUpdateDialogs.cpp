#include "zivudid/application/maintenance/HUpdateDialogs.h"

#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"

HTipDlg::HTipDlg(int32_t w, int32_t h)
    : HBaseDialog(nullptr, 0, (w - 3 * (w / 5)) / 2, (h - h / 4) / 2, 3 * (w / 5), h / 4, true, GetDialogFactory(0)) {
  const int32_t width = 3 * (w / 5), height = h / 4;
  m_text = new HColorChangableWidget(this, 0x8000, (width - 610) / 2, (height - 100) / 2, 610, 100);
  m_text->SetText(Translate("Warning:updating now, please don't power off, shutdown or reboot the system."));
  m_text->SetTextColor(0xFF0000);
  m_text->Show();
}
