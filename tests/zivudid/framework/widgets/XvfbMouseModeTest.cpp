// The mouse's two modes look different in the SDL window under a real X
// server: the host's arrow while the mouse points, none while it is the
// trackball; Ctrl+Alt, pressed by another program, switches between them.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include "WidgetHarness.h"
#include "zivudid/framework/simulator/HInputCapture.h"
#include "zivudid/framework/simulator/HSdlPresenter.h"

namespace {

constexpr const char* kMouseModeTitle = "Halcyra mouse modes under X";

// Presses Ctrl+Alt in the window and pumps until the mode changed.
bool SwitchMouseMode(HSdlPresenter& sdl) {
  const bool before = WindowInputCapture().IsCaptured();
  if (!RunTool({"xdotool", "search", "--sync", "--name", kMouseModeTitle, "windowfocus", "--sync", "key", "ctrl+alt"}))
    return false;
  for (int i = 0; i < 500 && WindowInputCapture().IsCaptured() == before; ++i) sdl.Pump(10);
  return WindowInputCapture().IsCaptured() != before;
}

// The window side; its exit code tells the parent what went wrong.
[[noreturn]] void MouseModeWindowSide() {
  HSdlPresenter sdl;
  if (!sdl.Create(kMouseModeTitle, 320, 200)) _exit(2);
  sdl.Pump(10);
  if (WindowInputCapture().IsCaptured() || SDL_ShowCursor(SDL_QUERY) != SDL_ENABLE) _exit(3);
  if (!SwitchMouseMode(sdl)) _exit(4);
  if (SDL_ShowCursor(SDL_QUERY) != SDL_DISABLE) _exit(5);  // the trackball shows no arrow
  if (!SwitchMouseMode(sdl)) _exit(6);
  if (SDL_ShowCursor(SDL_QUERY) != SDL_ENABLE) _exit(7);  // pointing again: the arrow is back
  _exit(0);
}

TEST(XvfbMouseMode, ThePointerShowsTheArrowAndTheTrackballHidesIt) {
  if (system("command -v Xvfb >/dev/null 2>&1") != 0) GTEST_SKIP() << "Xvfb is not installed (package xvfb)";
  if (system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "xdotool is not installed (package xdotool)";
  EXPECT_EQ(RunUnderXvfb(MouseModeWindowSide), 0);
}

}  // namespace
