// A remote viewer's keys and pointer become what the same keys and mouse at
// the scanner's own keyboard give: the input ring's records are compared
// with those of the window's own key and text events for the same keys.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "src/kernel/HInputQueues.h"
#include "support/InputRingRecords.h"
#include "zivudid/framework/simulator/HInputCapture.h"
#include "zivudid/framework/simulator/HInputEventRing.h"
#include "zivudid/framework/simulator/HPresenter.h"
#include "zivudid/framework/simulator/HRemoteInput.h"
#include "zivudid/framework/simulator/HSdlPresenter.h"

namespace {

std::vector<std::string> Drain() { return TakeInputRingRecords(); }

constexpr uint32_t kShiftL = 0xFFE1, kControlL = 0xFFE3, kAltL = 0xFFE9;

HRemoteInputRecord KeyRecord(uint32_t keysym, bool down) {
  HRemoteInputRecord r;
  r.kind = HRemoteInputRecord::KEY;
  r.keysym = keysym;
  r.down = down;
  return r;
}

HRemoteInputRecord PointerRecord(int32_t buttons, int32_t x, int32_t y, uint32_t ms) {
  HRemoteInputRecord r;
  r.kind = HRemoteInputRecord::POINTER;
  r.buttons = buttons;
  r.x = x;
  r.y = y;
  r.ms = ms;
  return r;
}

class RemoteViewerInput : public ::testing::Test {
 protected:
  RemoteViewerInput() { Reset(); }
  ~RemoteViewerInput() override { Reset(); }
  static void Reset() {
    ResetInputRing();
    ClearUiInputs();
    ResetInputCaptureGlobals();
    SDL_SetModState(KMOD_NONE);
  }
  // The viewer presses the modifiers, then the key, and lets all go.
  void Press(const std::vector<uint32_t>& modifiers, uint32_t keysym) {
    for (uint32_t m : modifiers) translator.Deliver(KeyRecord(m, true));
    translator.Deliver(KeyRecord(keysym, true));
    translator.Deliver(KeyRecord(keysym, false));
    for (uint32_t m : modifiers) translator.Deliver(KeyRecord(m, false));
  }
  // The same at the window: the modifiers' key events, the key's event and
  // the text it types.
  static void PressAtWindow(const std::vector<SDL_Keycode>& modifiers, uint16_t mod, SDL_Keycode key, const char* text) {
    SDL_Event e{};
    uint16_t held = 0;
    const uint16_t order[] = {KMOD_LSHIFT, KMOD_LCTRL, KMOD_LALT};
    for (size_t i = 0; i < modifiers.size(); ++i) {
      held = static_cast<uint16_t>(held | (mod & order[i]));
      e = {};
      e.type = SDL_KEYDOWN;
      e.key.keysym.sym = modifiers[i];
      e.key.keysym.mod = held;
      TranslateSdlEvent(e, 1368, 768);
    }
    e = {};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    e.key.keysym.mod = mod;
    TranslateSdlEvent(e, 1368, 768);
    if (text) {
      SDL_SetModState(static_cast<SDL_Keymod>(mod));
      e = {};
      e.type = SDL_TEXTINPUT;
      std::strcpy(e.text.text, text);
      TranslateSdlEvent(e, 1368, 768);
      SDL_SetModState(KMOD_NONE);
    }
  }
  HRemoteInputTranslator translator;
};

TEST_F(RemoteViewerInput, KeysGiveWhatTheSameKeysAtTheWindowGive) {
  struct Case {
    std::vector<uint32_t> viewerModifiers;
    uint32_t keysym;
    std::vector<SDL_Keycode> windowModifiers;
    uint16_t mod;
    SDL_Keycode key;
    const char* text;  // what the window's text event carries, null: none
    std::vector<std::string> events;
  };
  const Case cases[] = {
      {{}, 'a', {}, 0, SDLK_a, "a", {"0,97,0"}},
      // The viewer sends the shifted character; the key is the unshifted one.
      {{kShiftL}, 'A', {SDLK_LSHIFT}, KMOD_LSHIFT, SDLK_a, "A", {"0,321,0"}},
      {{kShiftL, kControlL}, '!', {SDLK_LSHIFT, SDLK_LCTRL}, KMOD_LSHIFT | KMOD_LCTRL, SDLK_1, "!",
       {"0,1280,0", "0,497,0", "0,1280,0"}},
      {{kControlL}, 's', {SDLK_LCTRL}, KMOD_LCTRL, SDLK_s, nullptr, {"1,0,8"}},
      {{}, 0xFF51, {}, 0, SDLK_LEFT, nullptr, {"0,147,0"}},
      {{}, 0xFF0D, {}, 0, SDLK_RETURN, nullptr, {"0,13,0"}},
      {{}, 0xFF08, {}, 0, SDLK_BACKSPACE, nullptr, {"0,8,0"}},
      {{}, 0xFF1B, {}, 0, SDLK_ESCAPE, nullptr, {"1,0,240", "1,0,17"}},
      // The maintenance menu's key.
      {{kShiftL}, 0xFFC5, {SDLK_LSHIFT}, KMOD_LSHIFT, SDLK_F8, nullptr, {"1,0,504"}},
      {{}, 0xFFB5, {}, 0, SDLK_KP_5, "5", {"0,53,0"}},
      {{kControlL}, 0xFFB8, {SDLK_LCTRL}, KMOD_LCTRL, SDLK_KP_8, nullptr, {"1,0,83"}},
      // The left Alt key makes a system key, which types nothing.
      {{kAltL}, 'x', {SDLK_LALT}, KMOD_LALT, SDLK_x, nullptr, {"0,4184,0"}},
      // A letter beyond ASCII goes as text (its code point), never as the key
      // of the same number.
      {{}, 0xE9, {}, 0, 0xE9, "\xC3\xA9", {"14,233,0"}},
  };
  for (const Case& c : cases) {
    PressAtWindow(c.windowModifiers, c.mod, c.key, c.text);
    const std::vector<std::string> atWindow = Drain();
    Press(c.viewerModifiers, c.keysym);
    EXPECT_EQ(Drain(), atWindow) << "keysym " << c.keysym;
    EXPECT_EQ(atWindow, c.events) << "keysym " << c.keysym;
  }
}

TEST_F(RemoteViewerInput, AHeldKeyRepeatsAndAViewerThatLeavesLetsGoOfItsModifiers) {
  // Downs without an up between are the viewer's repeats: an arrow goes on.
  for (int i = 0; i < 3; ++i) translator.Deliver(KeyRecord(0xFF54, true));
  EXPECT_EQ(Drain(), (std::vector<std::string>{"0,145,0", "0,145,0", "0,145,0"}));
  translator.Deliver(KeyRecord(0xFF54, false));

  // Shift held when the viewer leaves: the next viewer's "a" is plain.
  translator.Deliver(KeyRecord(kShiftL, true));
  translator.Deliver(PointerRecord(1, 40, 50, 0));
  Drain();
  HRemoteInputRecord gone;
  gone.kind = HRemoteInputRecord::RELEASE_ALL;
  translator.Deliver(gone);
  EXPECT_EQ(Drain(), (std::vector<std::string>{"9," + std::to_string((50 << 16) | 40) + ",0"}));
  Press({}, 'a');
  EXPECT_EQ(Drain(), (std::vector<std::string>{"0,97,0"}));
  // Symbols the program has no key for type nothing.
  Press({}, 0x20AC);
  EXPECT_TRUE(Drain().empty());
}

TEST_F(RemoteViewerInput, ThePointerMovesClicksDoubleClicksAndTurnsTheWheel) {
  auto at = [](int32_t x, int32_t y) { return std::to_string((y << 16) | x); };
  // The window's capture swallows the first move it sees (a touch's echo).
  translator.Deliver(PointerRecord(0, 1, 1, 0));
  Drain();
  translator.Deliver(PointerRecord(0, 100, 200, 0));
  translator.Deliver(PointerRecord(1, 100, 200, 1000));
  translator.Deliver(PointerRecord(0, 100, 200, 1050));
  // A second press soon after, near the first: a double click; a third
  // press starts again.
  translator.Deliver(PointerRecord(1, 102, 199, 1200));
  translator.Deliver(PointerRecord(0, 102, 199, 1250));
  translator.Deliver(PointerRecord(1, 102, 199, 1300));
  translator.Deliver(PointerRecord(0, 102, 199, 1350));
  // Too late for a double click.
  translator.Deliver(PointerRecord(1, 102, 199, 1900));
  translator.Deliver(PointerRecord(0, 102, 199, 1950));
  EXPECT_EQ(Drain(), (std::vector<std::string>{"7," + at(100, 200) + ",0", "8," + at(100, 200) + ",0",
                                               "9," + at(100, 200) + ",0", "7," + at(102, 199) + ",0",
                                               "10," + at(102, 199) + ",0", "9," + at(102, 199) + ",0",
                                               "8," + at(102, 199) + ",0", "9," + at(102, 199) + ",0",
                                               "8," + at(102, 199) + ",0", "9," + at(102, 199) + ",0"}));
  // Right button; a position beyond the frame is held to its edge.
  translator.Deliver(PointerRecord(4, 5000, -3, 2000));
  translator.Deliver(PointerRecord(0, 5000, -3, 2050));
  EXPECT_EQ(Drain(), (std::vector<std::string>{"7," + at(1367, 0) + ",0", "12," + at(1367, 0) + ",0"}));

  // The wheel, one step each way, gives what the window's wheel gives.
  SDL_Event wheel{};
  wheel.type = SDL_MOUSEWHEEL;
  wheel.wheel.y = 1;
  TranslateSdlEvent(wheel, 1368, 768);
  wheel.wheel.y = -1;
  TranslateSdlEvent(wheel, 1368, 768);
  const std::vector<std::string> atWindow = Drain();
  ASSERT_EQ(atWindow.size(), 2u);
  translator.Deliver(PointerRecord(8, 1367, 0, 2100));
  translator.Deliver(PointerRecord(0, 1367, 0, 2110));
  translator.Deliver(PointerRecord(16, 1367, 0, 2120));
  translator.Deliver(PointerRecord(0, 1367, 0, 2130));
  EXPECT_EQ(Drain(), atWindow);

  // While the mouse is the trackball, the viewer's moves are its steps.
  ASSERT_TRUE(WindowInputCapture().CaptureMouse());
  translator.Deliver(PointerRecord(0, 1360, 10, 2200));
  EXPECT_EQ(Drain(), (std::vector<std::string>{"3," + std::to_string(PackRelativeMove(-7, 10)) + ",0"}));
  WindowInputCapture().ReleaseMouse();
}

TEST(RemoteInputQueue, PostedRecordsReachThePresentersTakerInOrderUpToItsBound) {
  HHeadlessPresenter presenter;
  for (size_t i = 0; i < HRemoteInputQueue::kCapacity; ++i)
    ASSERT_TRUE(presenter.PostRemoteInput(KeyRecord(static_cast<uint32_t>(i), true)));
  EXPECT_FALSE(presenter.PostRemoteInput(KeyRecord(9999, true)));
  const std::vector<HRemoteInputRecord> taken = presenter.TakeRemoteInput();
  ASSERT_EQ(taken.size(), HRemoteInputQueue::kCapacity);
  for (size_t i = 0; i < taken.size(); ++i) ASSERT_EQ(taken[i].keysym, i);
  EXPECT_TRUE(presenter.TakeRemoteInput().empty());
  EXPECT_TRUE(presenter.PostRemoteInput(KeyRecord(1, true)));
}

}  // namespace
