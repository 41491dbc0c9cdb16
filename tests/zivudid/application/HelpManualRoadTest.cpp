// The help manual in the running program, as the user reaches it: the
// panel's Help key (Ctrl+H on the PC keyboard) opens the browser on the
// manual's first page, the arrow keys turn the pages on the screen and Exit
// closes it; in Setup the tree's "Help" entry opens the same browser over
// the Setup screen. The browser's looks are compared with their committed
// frames.
#include <gtest/gtest.h>

#include <SDL2/SDL_keycode.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "AppFixture.h"
#include "ManualPages.h"
#include "SetupRoad.h"
#include "WidgetGolden.h"
#include "support/GoldenFrame.h"
#include "support/StillFrame.h"
#include "zivudid/application/setup/HHelpManualDlg.h"
#include "zivudid/framework/commontool/ui/HAbstractFullScreen.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"

namespace {

using namespace SetupRoad;

class HelpManualRoad : public AppFixture {
 protected:
  HelpManualRoad() : AppFixture(&WithShippedDriveC) {}
  static HHelpManualTreeDlg* Browser() {
    auto* d = dynamic_cast<HHelpManualTreeDlg*>(FindObjectById(HHelpManualTreeDlg::kId));
    return d && d->IsRunning() ? d : nullptr;
  }
  // The page as the browser's frame shows it: the number, the colour at
  // the middle of the page view and which page buttons are off.
  static std::string PageIn(const std::vector<uint32_t>& frame, HHelpManualTreeDlg* b) {
    HAbstractFullScreen* view = b->GetPageView();
    const int32_t x = view->GetX() - b->GetX() + view->GetWidth() / 2;
    const int32_t y = view->GetY() - b->GetY() + view->GetHeight() / 2;
    char colour[16];
    std::snprintf(colour, sizeof colour, "%06X", frame[size_t(y) * size_t(b->GetWidth()) + size_t(x)] & 0xFFFFFF);
    return std::string(b->GetPageLabel()->GetText()) + " " + colour + (b->GetPageUp()->IsDisabled() ? " up-off" : "") +
           (b->GetPageDown()->IsDisabled() ? " down-off" : "");
  }
};

TEST_F(HelpManualRoad, TheHelpKeyAndSetupsHelpEntryOpenTheManualWhoseArrowsTurnItsPages) {
  const std::vector<ManualPage> pages = {
      {"0_01_Start/1.bmp", 0x204080}, {"0_01_Start/2.bmp", 0x806020}, {"0_02_Probe/1.bmp", 0x30A050}};
  ASSERT_TRUE(DrawManualPages(root.Host("C:\\Corbanite\\app\\exe\\MANUAL_EN"), pages));

  std::vector<std::string> seen;
  // Once the browser's frame has stood still: the page it shows is noted,
  // compared with a committed frame when one is named, and the user goes on.
  const auto look = [&](const char* golden, std::function<void()> then) {
    return [&seen, golden, then, still = StillFrame()]() mutable {
      HHelpManualTreeDlg* b = Browser();
      if (!b || !b->GetPageView() || !still.Stands(ScreenAreaOf(b))) return false;
      seen.push_back(PageIn(still.Frame(), b));
      if (golden) ExpectGoldenFrame(AppGoldenPath(golden), still.Frame(), b->GetWidth(), b->GetHeight());
      then();
      return true;
    };
  };
  const auto press = [](int32_t key) { return [key] { WindowInputCapture().KeyDown(key, 0, false, false); }; };
  const auto exit = [] { ClickCentre(dynamic_cast<HGraphObject*>(Browser()->FindChildById(HELP_EXIT))); };
  SetupUser user({
      look("help_manual_first_page.png", press(SDLK_RIGHT)),
      look(nullptr, press(SDLK_RIGHT)),
      // The last page: the right arrow keeps it.
      look("help_manual_last_page.png", press(SDLK_RIGHT)),
      look(nullptr, press(SDLK_LEFT)),
      look(nullptr, exit),
      [] {
        if (Browser()) return false;
        WindowInputCapture().KeyDown(SDLK_g, 4, false, false);  // Ctrl+G: Setup
        return true;
      },
      [] { return ClickSetupEntry("Help"); },
      // Over Setup the browser looks as it does over the live screen.
      look("help_manual_first_page.png", press(SDLK_RIGHT)),
      look(nullptr, exit),
      [] { return !Browser() && ClickSetupEntry("Exit"); },
      [] { return FindObjectById(SETUP_TREE_DIALOG_ID) == nullptr; },
  });
  WindowInputCapture().KeyDown(SDLK_h, 4, false, false);  // Ctrl+H: the panel's Help key
  ASSERT_TRUE(Eventually([&] { return user.done == 11; }, 120)) << "the user got to step " << user.done;
  EXPECT_EQ(seen, (std::vector<std::string>{"1 204080 up-off", "2 806020", "3 30A050 down-off",
                                            "3 30A050 down-off", "2 806020", "1 204080 up-off", "2 806020"}));
}

}  // namespace
