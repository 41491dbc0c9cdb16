#include "zivudid/framework/widgets/HWidgetToolkit.h"

#include "zivudid/framework/simulator/HScreen.h"
#include "zivudid/framework/widgets/HCommonDlgManager.h"
#include "zivudid/framework/widgets/HHelpBarResManager.h"

namespace {

void BuildSystemLayer(HSysLayer* layer) {
  // The system menu, the progress bars and the function tool bar come with
  // the menu and tool-bar parts of the toolkit.
  new HHelpBarResManager(layer);
  new HCommonDlgManager(layer);
}

}  // namespace

void InstallWidgetToolkit() { HSysLayer::SetBuilder(&BuildSystemLayer); }
