#include "zivudid/framework/widgets/HWidgetToolkit.h"

#include "zivudid/framework/simulator/HScreen.h"
#include "zivudid/framework/widgets/HCommonDlgManager.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HHelpBarResManager.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"

namespace {

void BuildSystemLayer(HSysLayer* layer) {
  // The system menu, the progress bars and the function tool bar come with
  // the menu and tool-bar parts of the toolkit.
  new HHelpBarResManager(layer);
  new HCommonDlgManager(layer);
}

HGraphObject* MakeOverlayPicture(HGraphObject* layer, int32_t id, int32_t width, int32_t height,
                                 const uint32_t* pixels) {
  HPicture* picture = HUltraCtrlFactory4Dlg::Instance()->CreatePicture(layer, id, 0, 0, width, height);
  if (picture) picture->SetPixels(pixels);
  return picture;
}

}  // namespace

void InstallWidgetToolkit() {
  HSysLayer::SetBuilder(&BuildSystemLayer);
  HScreen::SetOverlayMaker(&MakeOverlayPicture);
}
