#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "src/kernel/HInputQueues.h"
#include "support/InputRingRecords.h"
#include "zivudid/framework/simulator/HInputCapture.h"
#include "zivudid/framework/simulator/HInputEventRing.h"
#include "zivudid/framework/simulator/HSdlPresenter.h"

namespace {

constexpr uint8_t kShift = 1, kAlt = 2, kCtrl = 4;

std::vector<std::string> Drain() { return TakeInputRingRecords(); }

class InputCaptureTest : public ::testing::Test {
 protected:
  InputCaptureTest() {
    ResetInputRing();
    ClearUiInputs();
    ResetInputCaptureGlobals();
  }
  ~InputCaptureTest() override {
    ResetInputRing();
    ClearUiInputs();
    ResetInputCaptureGlobals();
  }
  HInputCapture capture;
};

struct KeyCase {
  int32_t key;
  uint8_t mods;
  bool secondFunction;
  std::vector<std::string> events;
};

TEST_F(InputCaptureTest, KeysMapToTheProgramsKeysAndPanelKeys) {
  const KeyCase cases[] = {
      {SDLK_DELETE, kShift, false, {"0,383,0"}},
      {SDLK_LEFT, 0, false, {"0,147,0"}},
      {SDLK_UP, kCtrl, false, {"0,1168,0"}},
      {SDLK_LEFT, 0, true, {"1,0,119"}},
      {SDLK_DOWN, 0, true, {"1,0,513"}},
      {SDLK_INSERT, 0, false, {"0,10,0"}},
      {SDLK_PAGEDOWN, 0, false, {"0,149,0"}},
      {SDLK_F4, kShift, false, {"1,0,15"}},
      {SDLK_F7, kShift, false, {"1,0,2104"}},
      {SDLK_d, 0, true, {"1,0,123"}},
      {SDLK_q, 0, true, {"1,0,6"}},
      {SDLK_d, 0, false, {}},
      {SDLK_3, kCtrl, false, {"1,0,77"}},
      {SDLK_0, kCtrl, false, {"1,0,88"}},
      // Not an ending row: Shift and Ctrl together add their own key.
      {SDLK_1, kCtrl | kShift, false, {"0,497,0", "0,1280,0"}},
      {SDLK_MINUS, kCtrl | kShift, false, {"0,507,0", "0,1280,0"}},
      {SDLK_KP_MINUS, kCtrl, false, {"13,-1,109"}},
      {SDLK_KP_PLUS, kCtrl, false, {"1,1,157"}},
      {SDLK_KP_8, kCtrl, false, {"1,0,83"}},
      {SDLK_KP_0, kCtrl, false, {}},
      {SDLK_SEMICOLON, kCtrl, false, {"1,0,3"}},
      // The scale knob turned one step up and down.
      {SDLK_RIGHTBRACKET, kCtrl, false, {"13,1,4107"}},
      {SDLK_LEFTBRACKET, kCtrl, false, {"13,-1,4107"}},
      {SDLK_LEFTBRACKET, 0, false, {}},
      // The gain knob: Ctrl+Shift with Up and Down; Ctrl alone stays the key.
      {SDLK_UP, kCtrl | kShift, false, {"13,1,4129"}},
      {SDLK_DOWN, kCtrl | kShift, false, {"13,-1,4129"}},
      {SDLK_ESCAPE, 0, false, {"1,0,240", "1,0,17"}},
      {SDLK_F1, 0, false, {"1,0,69"}},
      // F9 is a knob press: the F row leaves it free.
      {SDLK_F9, 0, false, {"1,0,138"}},
      {SDLK_F11, 0, false, {"1,0,4135"}},
      // F12 alone is the panel's 3D/4D key.
      {SDLK_F12, 0, false, {"1,0,101"}},
      {SDLK_F12, kAlt, false, {"0,764,0"}},
      {SDLK_CAPSLOCK, 0, false, {"1,0,125"}},
      {SDLK_APPLICATION, 0, false, {"1,0,4150"}},
      // Panel keys the rows above leave out: Ctrl alone with a key that
      // types nothing, and only Ctrl alone.
      {SDLK_s, kCtrl, false, {"1,0,8"}},
      {SDLK_p, kCtrl, false, {"1,0,0"}},
      {SDLK_s, kCtrl | kShift, false, {"0,1280,0"}},
      {SDLK_s, kAlt | kCtrl, false, {}},
      {SDLK_d, kCtrl, false, {"1,0,5"}},
      {SDLK_d, kCtrl, true, {"1,0,123"}},  // Fn held: the panel-mode row first
      {SDLK_MINUS, kCtrl, false, {"1,0,89"}},
      {SDLK_PERIOD, kCtrl, false, {"1,0,116"}},
      {SDLK_KP_9, kCtrl, false, {"1,0,81"}},
      {SDLK_F9, kCtrl, false, {"1,0,140"}},
      {SDLK_PRINTSCREEN, 0, false, {"1,0,189"}},
      {SDLK_PRINTSCREEN, kShift, false, {"1,0,22"}},  // the second print key
  };
  for (const KeyCase& c : cases) {
    SetPanelSecondFunctionHeld(c.secondFunction);
    capture.KeyDown(c.key, c.mods, false, false);
    EXPECT_EQ(Drain(), c.events) << "key " << c.key << " mods " << int(c.mods);
  }
  EXPECT_EQ(GetCapsLockState(), 1);
}

// The host sends text for some Ctrl keys (Ctrl+comma gives ","); those keys
// are panel keys and must not type as well. Ctrl with Alt can be a layout's
// third level, which types.
TEST_F(InputCaptureTest, TextTypedWithCtrlIsDroppedButShiftAndThirdLevelType) {
  struct TextCase {
    SDL_Keymod held;
    std::vector<std::string> events;
  };
  const TextCase cases[] = {
      {KMOD_NONE, {"0,44,0"}},
      {KMOD_LSHIFT, {"0,300,0"}},
      {KMOD_LCTRL, {}},
      {static_cast<SDL_Keymod>(KMOD_LCTRL | KMOD_RALT), {"0,44,0"}},
  };
  for (const TextCase& c : cases) {
    SDL_SetModState(c.held);
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::strcpy(e.text.text, ",");
    EXPECT_FALSE(TranslateSdlEvent(e, 1368, 768));
    EXPECT_EQ(Drain(), c.events) << "mods " << c.held;
  }
  SDL_SetModState(KMOD_NONE);
}

// Text beyond ASCII goes on as code points, whole sequences of any length
// (a host input method commits several characters at once); a broken
// sequence is U+FFFD, which the application refuses, and never a key code.
TEST_F(InputCaptureTest, TextBeyondAsciiGoesOnAsCodePoints) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  std::strcpy(e.text.text, "a\xC3\xA9\xE5\xB0\x8F\xF0\x9F\x90\xB6\xFF\xC3");
  EXPECT_FALSE(TranslateSdlEvent(e, 1368, 768));
  EXPECT_EQ(Drain(), (std::vector<std::string>{"0,97,0", "14,233,0", "14,23567,0", "14,128054,0", "14,65533,0",
                                               "14,65533,0"}));
}

TEST_F(InputCaptureTest, LeftAltKeysCarryTheSystemBitAndCtrlAltSwitchesTheMouseMode) {
  capture.KeyDown(SDLK_x, kAlt | kShift, false, true);
  EXPECT_EQ(Drain(), (std::vector<std::string>{"0,4440,0"}));  // (0x11 << 8) | 'X'
  capture.KeyDown(SDLK_LALT, kAlt, false, true);
  EXPECT_TRUE(Drain().empty());

  capture.KeyDown(SDLK_m, kCtrl | kAlt, false, false);
  EXPECT_TRUE(capture.TakeMouseModeToggle());
  EXPECT_FALSE(capture.TakeMouseModeToggle());
  EXPECT_TRUE(capture.IsCaptured());
  capture.KeyDown(SDLK_m, kCtrl | kAlt, false, false);
  EXPECT_FALSE(capture.IsCaptured());
}

TEST_F(InputCaptureTest, HeldKeysRepeatOnlyWhereRepeatingMoves) {
  capture.KeyDown(SDLK_RIGHT, 0, false, false);
  for (int i = 0; i < 5; ++i) capture.KeyDown(SDLK_RIGHT, 0, true, false);
  EXPECT_EQ(Drain().size(), 6u);
  capture.KeyDown(SDLK_F1, 0, false, false);
  for (int i = 0; i < 5; ++i) capture.KeyDown(SDLK_F1, 0, true, false);
  EXPECT_EQ(Drain().size(), 1u);
  // The depth keys step on while held; without Ctrl the same keys do not.
  struct Held {
    int32_t key;
    uint8_t mods;
    size_t events;
  };
  for (const Held& h : {Held{SDLK_COMMA, kCtrl, 6u}, Held{SDLK_PERIOD, kCtrl, 6u}, Held{SDLK_PERIOD, 0, 0u},
                        Held{SDLK_COMMA, kCtrl | kShift, 1u}}) {
    capture.KeyDown(h.key, h.mods, false, false);
    for (int i = 0; i < 5; ++i) capture.KeyDown(h.key, h.mods, true, false);
    EXPECT_EQ(Drain().size(), h.events) << h.key << " mods " << int{h.mods};
  }

  // A held letter types eight characters; a held backspace keeps deleting.
  capture.Character('a', 0, false);
  for (int i = 0; i < 20; ++i) capture.Character('a', 0, true);
  EXPECT_EQ(Drain().size(), 8u);
  capture.Character(8, 0, false);
  for (int i = 0; i < 20; ++i) capture.Character(8, 0, true);
  EXPECT_EQ(Drain().size(), 21u);
}

TEST_F(InputCaptureTest, CharactersCarryTheirModifiersAndCtrlOnlyTypesCtrlW) {
  capture.Character('A', kShift, false);
  capture.Character(27, 0, false);
  capture.Character('c', kCtrl, false);
  capture.Character(23, kCtrl, false);
  EXPECT_EQ(Drain(), (std::vector<std::string>{"0,321,0", "1,0,61"}));
}

TEST_F(InputCaptureTest, ATapIsPressAndReleaseAndTheHostsMouseEchoIsSwallowed) {
  ASSERT_TRUE(Drain().empty());
  capture.Touch(HInputCapture::TOUCH_DOWN, 100, 200, 1000);
  capture.Touch(HInputCapture::TOUCH_UP, 100, 200, 1050);
  // The host's copies of the tap: buttons and the first three moves.
  capture.ButtonDown(HInputCapture::BUTTON_LEFT, 100, 200, 0, false);
  capture.ButtonUp(HInputCapture::BUTTON_LEFT, 100, 200, 0);
  for (int i = 0; i < 3; ++i) capture.MouseMove(100, 200);
  const std::string at = std::to_string((200 << 16) | 100);
  EXPECT_EQ(Drain(), (std::vector<std::string>{"8," + at + ",0", "9," + at + ",0"}));
  capture.MouseMove(101, 200);
  EXPECT_EQ(Drain().size(), 1u);

  // A second tap within 249 ms adds a double click before its release.
  capture.Touch(HInputCapture::TOUCH_DOWN, 100, 200, 1200);
  capture.Touch(HInputCapture::TOUCH_UP, 100, 200, 1298);
  EXPECT_EQ(Drain(), (std::vector<std::string>{"8," + at + ",0", "10," + at + ",0", "9," + at + ",0"}));
  capture.Touch(HInputCapture::TOUCH_DOWN, 100, 200, 1400);
  capture.Touch(HInputCapture::TOUCH_UP, 100, 200, 1547);  // 249 ms: no double click
  EXPECT_EQ(Drain().size(), 2u);
}

// A finger's events are the touch screen's, the mouse's are not: the panel
// sends the first to the touch-screen manager, the others to the mouse's.
TEST_F(InputCaptureTest, ATouchContactsEventsAreMarkedAsTheTouchScreensAndTheMousesAreNot) {
  for (int i = 0; i < 3; ++i) capture.MouseMove(5, 5);  // the echo count at start
  Drain();
  capture.MouseMove(10, 20);
  capture.ButtonDown(HInputCapture::BUTTON_LEFT, 10, 20, 0, false);
  capture.ButtonUp(HInputCapture::BUTTON_LEFT, 10, 20, 0);
  capture.Touch(HInputCapture::TOUCH_MOVE, 30, 40, 1000);
  capture.Touch(HInputCapture::TOUCH_DOWN, 30, 40, 1000);
  capture.Touch(HInputCapture::TOUCH_UP, 30, 40, 1000);
  std::vector<std::string> seen;
  HInputEvent e;
  while (PopInputEvent(e))
    seen.push_back(std::to_string(e.type) + ((e.modifiers & INPUT_FROM_TOUCH) ? " touch" : " mouse"));
  EXPECT_EQ(seen, (std::vector<std::string>{"7 mouse", "8 mouse", "9 mouse", "7 touch", "8 touch", "9 touch"}));
}

TEST_F(InputCaptureTest, CapturedButtonsAreRelativeAndTheRightButtonFreezes) {
  for (int i = 0; i < 3; ++i) capture.MouseMove(5, 5);  // the echo count at start
  Drain();
  capture.CaptureMouse();
  capture.ButtonDown(HInputCapture::BUTTON_LEFT, 1, 1, kShift, false);
  capture.ButtonUp(HInputCapture::BUTTON_LEFT, 1, 1, kShift);
  capture.ButtonDown(HInputCapture::BUTTON_MIDDLE, 1, 1, 0, false);
  capture.MouseMoveBy(-3, 4);
  capture.MouseMoveBy(0, 0);
  EXPECT_EQ(Drain(), (std::vector<std::string>{"4,0,256", "4,1,256", "1,0,71",
                                               "3," + std::to_string(PackRelativeMove(-3, 4)) + ",0"}));
  capture.ButtonDown(HInputCapture::BUTTON_RIGHT, 1, 1, 0, false);
  EXPECT_TRUE(Drain().empty());
  HStandardUi ui;
  ASSERT_TRUE(PopUiInput(ui));
  EXPECT_EQ(ui.itemId, 0xD008);
}

TEST_F(InputCaptureTest, WheelFunctionsCycleAndStep) {
  // Ctrl+Page Up at the first function wraps to the last, and back.
  capture.KeyDown(SDLK_PAGEUP, kCtrl, false, false);
  EXPECT_EQ(capture.WheelFunction(), 25);
  capture.KeyDown(SDLK_PAGEDOWN, kCtrl, false, false);
  EXPECT_EQ(capture.WheelFunction(), 0);
  // Each choice is told, so that the program can show it.
  EXPECT_EQ(Drain(), (std::vector<std::string>{"15,25,0", "15,0,0"}));

  struct Step {
    int32_t function, amount;
    std::string event;
  };
  const Step steps[] = {{0, 120, "13,-1,4097"}, {0, -120, "13,1,4097"}, {5, 0, "13,1,4102"},
                        {6, -1, "1,0,4103"},    {6, 1, "1,0,4104"},      {18, 1, "1,0,4128"},
                        {19, 1, "13,-1,4129"},  {24, -1, "13,1,4134"}};
  for (const Step& s : steps) {
    while (capture.WheelFunction() != s.function) capture.CycleWheelFunction(1);
    capture.WheelStep(s.amount);
    EXPECT_EQ(Drain(), std::vector<std::string>{s.event}) << "function " << s.function;
  }
  // The last function moves slider 3 by ten, round the hundred.
  while (capture.WheelFunction() != 25) capture.CycleWheelFunction(1);
  GetSliderArray()[3] = 95;
  capture.WheelStep(-1);
  EXPECT_EQ(GetSliderArray()[3], 5);
  capture.WheelStep(1);
  capture.WheelStep(1);
  EXPECT_EQ(GetSliderArray()[3], 85);
  EXPECT_EQ(Drain().size(), 3u);
}

}  // namespace
