// The help manual in the running program, as the user reaches it: the
// panel's Help key (Ctrl+H on the PC keyboard) opens the browser on the
// manual's first page, the arrow keys turn the pages on the screen and Exit
// closes it; in Setup the tree's "Help" entry opens the same browser over
// the Setup screen. The browser's looks are compared with their committed
// frames. Without a pictured manual (a factory machine has none) the Help key
// shows the short manual the program ships, its key table first.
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
#include "zivudid/application/maintenance/HTxtLogDlg.h"
#include "zivudid/application/setup/HHelpManualDlg.h"
#include "zivudid/framework/commontool/ui/HAbstractFullScreen.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HEditBox.h"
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

// The rows the page's text box shows, as text.
std::vector<std::string> ShownRows(const HEditBox* box) {
  std::vector<std::string> rows;
  for (int32_t i = 0; i < box->GetViewCount(); ++i) {
    const HEditBox::ViewRow& r = box->GetViewRow(i);
    rows.push_back(box->GetParagraph(static_cast<int32_t>(r.paragraph)).substr(r.start, r.end - r.start));
  }
  return rows;
}

bool Shows(const std::vector<std::string>& rows, const std::string& text) {
  for (const std::string& row : rows)
    if (row.find(text) != std::string::npos) return true;
  return false;
}

TEST_F(HelpManualRoad, TheHelpKeyOnAFactoryMachineShowsTheShippedKeyTableWhichPageDownTurns) {
  const auto page = [] {
    auto* d = dynamic_cast<HTxtLogDlg*>(FindObjectById(HTxtLogDlg::kId));
    return d && d->IsRunning() ? d : nullptr;
  };
  std::vector<std::string> first, next;
  SetupUser user({
      [&] {
        if (!page() || page()->TextBox()->GetViewCount() == 0) return false;
        first = ShownRows(page()->TextBox());
        WindowInputCapture().KeyDown(SDLK_PAGEDOWN, 0, false, false);
        return true;
      },
      // The first press takes the caret to the page's last row, as in any
      // text box; the second turns the page.
      [&] {
        if (page()->TextBox()->GetCaret().paragraph == 0) return false;
        WindowInputCapture().KeyDown(SDLK_PAGEDOWN, 0, false, false);
        return true;
      },
      [&] {
        if (ShownRows(page()->TextBox()) == first) return false;
        next = ShownRows(page()->TextBox());
        ClickCentre(dynamic_cast<HGraphObject*>(page()->FindChildById(HTxtLogDlg::kCloseId)));
        return true;
      },
      [&] { return page() == nullptr; },
  });
  WindowInputCapture().KeyDown(SDLK_h, 4, false, false);  // Ctrl+H: the panel's Help key
  ASSERT_TRUE(Eventually([&] { return user.done == 4 || user.gaveUp; }, 120)) << "the user got to step " << user.done;
  ASSERT_EQ(user.done, 4u);
  // The key table's row of the Help key itself, on the first screen.
  EXPECT_TRUE(Shows(first, "Ctrl+H")) << first.front();
  EXPECT_TRUE(Shows(first, "Freeze"));
  EXPECT_FALSE(Shows(next, "Ctrl+A:")) << "Page Down left the table's first row in view";
  EXPECT_TRUE(boxes.shown.empty()) << boxes.shown.front();
}

}  // namespace
