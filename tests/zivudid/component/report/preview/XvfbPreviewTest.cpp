// The preview in the SDL window under a real X server: a click on "Next"
// sent to the window by another program turns the page.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "WidgetHarness.h"
#include "zivudid/component/report/print/HPrintViewDialog.h"
#include "zivudid/component/report/print/HPrintViewWidget.h"
#include "zivudid/component/report/print/PrintTestSupport.h"
#include "zivudid/framework/simulator/HDisplayStartup.h"
#include "zivudid/framework/simulator/HFrameDevice.h"
#include "zivudid/framework/simulator/HSdlPresenter.h"
#include "zivudid/framework/widgets/HButton.h"

namespace {

using namespace printtest;

// Runs a three-page preview in an SDL window and turns its page with a click from xdotool, which
// finds the window by this title. WindowSide drives the modal dialog from a step that queues
// itself again while the dialog runs; the click comes in through Pump and ForwardWindowInput. The
// outcome leaves as an exit code, which is all the test body checks.
constexpr const char* kTitle = "Halcyra preview under X";

class XvfbPreview : public WidgetHarness {
 protected:
  [[noreturn]] void WindowSide() {
    HSdlPresenter sdl;
    if (!sdl.Create(kTitle, kScreenWidth, kScreenHeight)) _exit(2);
    if (!MoveToWindow(&sdl)) _exit(3);

    HGlyphDocument doc;
    for (int i = 0; i < 3; ++i) {
      HTextGlyph* t = AddText(&doc, "page " + std::to_string(i + 1));
      static_cast<HParagraphGlyph*>(t->parent)->pageBreakBefore = i > 0;
    }
    FixedWalk walk(&doc);
    walk.FormatDocument(1);
    auto* dialog = new HPrintViewDialog(0, 0, 1368, 768, 793, 1122, walk.format);
    HPrintViewWidget* preview = dialog->GetPreview();
    HButton* next = dialog->GetControls().nextButton;
    const std::string x = std::to_string(next->GetX() + 60), y = std::to_string(next->GetY() + 20);
    int32_t rounds = 0;
    // The step holds itself and the locals by reference, so it has to stay in scope until DoModal
    // returns.
    std::function<void()> step = [&] {
      if (++rounds > 3000) dialog->EndDialog(0x66);  // nothing arrived: give up
      PresentNow();
      sdl.Pump(10);
      // The short circuit runs the tool in round 20 alone, after 20 calls of PresentNow; %1 is the
      // window the search found.
      if (rounds == 20 && !RunTool({"xdotool", "search", "--sync", "--name", kTitle, "mousemove", "--window", "%1", x,
                                    y, "click", "1"}))
        dialog->EndDialog(0x65);
      ForwardWindowInput();
      if (preview->screenIndex == 1) dialog->EndDialog(DIALOG_OK);
      if (dialog->IsRunning()) Script({step});
    };
    Script({step});
    const intptr_t result = dialog->DoModal();
    // Read before the dialog is deleted, since the preview is reached through it.
    const bool turned = preview->views.at(0)->content == walk.format->pages.at(1);
    delete dialog;
    StopDisplay();
    // 5 is a failed tool, 6 the round limit, 7 another ending, and 8 an index that changed without
    // the second page reaching the first view.
    if (result != DIALOG_OK) _exit(result == 0x65 ? 5 : result == 0x66 ? 6 : 7);
    _exit(turned ? 0 : 8);
  }
};

TEST_F(XvfbPreview, ARealClickOnNextTurnsThePage) {
  if (system("command -v Xvfb >/dev/null 2>&1") != 0) GTEST_SKIP() << "Xvfb is not installed (package xvfb)";
  if (system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "xdotool is not installed (package xdotool)";
  const int status = RunUnderXvfb([&] { WindowSide(); });
  EXPECT_EQ(status, 0) << "window side ended with " << status;
}

}  // namespace
