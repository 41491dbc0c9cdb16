// A dialog in the SDL window under a real X server answers a pointer click
// and a key press sent to the window by another program.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "WidgetHarness.h"
#include "zivudid/framework/simulator/HDisplayStartup.h"
#include "zivudid/framework/simulator/HFrameDevice.h"
#include "zivudid/framework/simulator/HSdlPresenter.h"
#include "zivudid/framework/widgets/HBaseDialog.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HEditText.h"

namespace {

constexpr const char* kTitle = "Halcyra dialog under X";

class XvfbDialog : public WidgetHarness {
 protected:
  // The window side; its exit code tells the parent what went wrong.
  [[noreturn]] void WindowSide() {
    HSdlPresenter sdl;
    if (!sdl.Create(kTitle, kScreenWidth, kScreenHeight)) _exit(2);
    if (!MoveToWindow(&sdl)) _exit(3);

    auto* dialog = new HBaseDialog(0x5000, 500, 300, 300, 150);
    dialog->SetTitle("Under X");
    HEditText* edit = dialog->GetFactory()->CreateEditText(dialog, 0x5001, 20, 40, 260, 25);
    HButton* ok = dialog->GetFactory()->CreateButton(dialog, DIALOG_OK_ID, 100, 90, 100, 30);
    ok->SetText("OK");
    const std::string okX = std::to_string(ok->GetX() + 50), okY = std::to_string(ok->GetY() + 15);
    int32_t rounds = 0;
    std::function<void()> step = [&] {
      if (++rounds > 3000) dialog->EndDialog(0x66);  // nothing arrived: give up
      PresentNow();
      sdl.Pump(10);
      if (rounds == 20) {
        // The window is up: a key, then a click on OK, both through X.
        if (!RunTool({"xdotool", "search", "--sync", "--name", kTitle, "windowfocus", "--sync", "key", "7"}) ||
            !RunTool({"xdotool", "search", "--sync", "--name", kTitle, "mousemove", "--window", "%1", okX, okY, "click",
                  "1"}))
          dialog->EndDialog(0x65);
      }
      ForwardWindowInput();
      if (dialog->IsRunning()) Script({step});
    };
    Script({step});
    const intptr_t result = dialog->DoModal();
    const std::string text = edit->GetText();
    delete dialog;
    StopDisplay();
    if (result != DIALOG_OK) _exit(result == 0x65 ? 5 : result == 0x66 ? 6 : 7);
    _exit(text == "7" ? 0 : 8);
  }
};

TEST_F(XvfbDialog, ADialogInTheWindowAnswersARealClickAndKey) {
  if (system("command -v Xvfb >/dev/null 2>&1") != 0) GTEST_SKIP() << "Xvfb is not installed (package xvfb)";
  if (system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "xdotool is not installed (package xdotool)";
  const int status = RunUnderXvfb([&] { WindowSide(); });
  EXPECT_EQ(status, 0) << "window side ended with " << status;
}

}  // namespace
