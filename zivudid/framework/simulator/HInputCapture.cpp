#include "zivudid/framework/simulator/HInputCapture.h"

#include <SDL2/SDL_keycode.h>

#include <atomic>
#include <cstring>

#include "pal/HLog.h"
#include "zivudid/framework/simulator/HInputEventRing.h"

namespace {

constexpr uint8_t kShift = 1, kAlt = 2, kCtrl = 4;
// Keys pressed with the left Alt key carry this bit instead of Alt's.
constexpr uint8_t kSystemAlt = 0x10;
// The freeze key: the ring turns it into the freeze input.
constexpr int16_t kFreezeKey = 23;
constexpr int32_t kSliderCount = 8;
constexpr int32_t kWheelSlider = 3;
// The panel's scale knob (its key pair's first id).
constexpr int16_t kScaleKnobKey = 4107;
// The panel's gain knob, which steps the gain of the mode's image.
constexpr int16_t kGainKnob = 4129;

std::atomic<uint8_t> g_capsLock{0};
std::atomic<bool> g_secondFunction{false};
uint8_t g_sliders[kSliderCount] = {kSliderRestPosition, kSliderRestPosition, kSliderRestPosition,
                                   kSliderRestPosition, kSliderRestPosition, kSliderRestPosition,
                                   kSliderRestPosition, kSliderRestPosition};

int32_t Pack(int32_t x, int32_t y) {
  return static_cast<int32_t>((static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16) | static_cast<uint16_t>(x));
}

// Held keys repeat where repeating moves or steps: arrows, pages, Delete,
// and the depth keys (Ctrl+comma and Ctrl+period), which step the depth once
// for each repeat as the panel's held depth keys do.
bool IsRepeatingKey(int32_t key, uint8_t mods) {
  if ((key == SDLK_COMMA || key == SDLK_PERIOD) && mods == kCtrl) return true;
  switch (key) {
    case SDLK_LEFT:
    case SDLK_UP:
    case SDLK_RIGHT:
    case SDLK_DOWN:
    case SDLK_PAGEUP:
    case SDLK_PAGEDOWN:
    case SDLK_DELETE:
      return true;
    default:
      return false;
  }
}

// Panel keys the window's own key rows leave out, so that a PC keyboard
// reaches every key of the panel. Each row is a key no other row takes:
// Ctrl alone with a letter types nothing, and the keys below otherwise
// post nothing at all. Letters follow the keys' names where they can.
// Each row ends with the key's name: tools/manual/make_manual.py makes the
// manual's key table from these rows.
struct HostPanelKey {
  int32_t key;
  uint8_t mods;
  int16_t panelKey;
};
constexpr HostPanelKey kHostPanelKeys[] = {
    {SDLK_a, kCtrl, 9},     // Arrow
    {SDLK_b, kCtrl, 10},    // Body mark
    {SDLK_c, kCtrl, 14},    // Caliper
    {SDLK_d, kCtrl, 5},     // Dual
    {SDLK_e, kCtrl, 92},    // Exam
    {SDLK_f, kCtrl, 23},    // Freeze
    {SDLK_g, kCtrl, 100},   // Preset
    {SDLK_h, kCtrl, 97},    // Help
    {SDLK_i, kCtrl, 1},     // Info
    {SDLK_j, kCtrl, 19},    // THI
    {SDLK_k, kCtrl, 20},    // Back
    {SDLK_l, kCtrl, 187},   // M line
    {SDLK_m, kCtrl, 94},    // Measure
    {SDLK_n, kCtrl, 188},   // End exam
    {SDLK_o, kCtrl, 66},    // Orsanth (the patient list)
    {SDLK_p, kCtrl, 0},     // Patient
    {SDLK_q, kCtrl, 95},    // PDI
    {SDLK_r, kCtrl, 7},     // Report
    {SDLK_s, kCtrl, 8},     // Save cine
    {SDLK_t, kCtrl, 91},    // Comment
    {SDLK_u, kCtrl, 4136},  // TDI
    {SDLK_v, kCtrl, 11},    // Review
    {SDLK_x, kCtrl, 21},    // Menu
    {SDLK_y, kCtrl, 99},    // Biopsy
    {SDLK_z, kCtrl, 63},    // Zoom
    {SDLK_RETURN, kCtrl, WINDOW_CHANGE_KEY},  // Change
    // The digit row goes on with multi-key 7: Ctrl+9/Ctrl+0 are key 6.
    {SDLK_MINUS, kCtrl, 89},   // Multi-key 7 up
    {SDLK_EQUALS, kCtrl, 90},  // Multi-key 7 down
    {SDLK_COMMA, kCtrl, 117},      // depth down
    {SDLK_PERIOD, kCtrl, 116},     // depth up
    {SDLK_BACKSLASH, kCtrl, 185},  // left/right flip
    {SDLK_QUOTE, kCtrl, 186},      // up/down flip
    // Multi-key 4 left and down (Ctrl+keypad 6 and 8 are right and up).
    {SDLK_KP_9, kCtrl, 81},        // Multi-key 4 left
    {SDLK_KP_PERIOD, kCtrl, 84},   // Multi-key 4 down
    // The presses of the knobs under the soft keys.
    {SDLK_F9, 0, 138},                // Knob 1 press
    {SDLK_F9, kShift, 139},           // Knob 2 press
    {SDLK_F9, kCtrl, 140},            // Knob 3 press
    {SDLK_KP_DIVIDE, kCtrl, 141},     // Knob 4 press (switch mode)
    {SDLK_KP_MULTIPLY, kCtrl, 142},   // Knob 5 press
    {SDLK_PAUSE, 0, 143},             // Knob 6 press
    {SDLK_SCROLLLOCK, 0, 176},        // Knob 7 press
    {SDLK_PRINTSCREEN, 0, 189},  // Print
    {SDLK_PRINTSCREEN, kShift, 22},  // the second print key ("Print#02")
    {SDLK_F12, 0, 101},          // 3D/4D
    {SDLK_g, kCtrl | kShift, WINDOW_GRAY_CURVE_KEY},  // Gray curve
};

int32_t HostPanelKeyOf(int32_t key, uint8_t mods) {
  for (const HostPanelKey& k : kHostPanelKeys)
    if (k.key == key && k.mods == mods) return k.panelKey;
  return -1;
}

// Index 0..9 of the digit keys 1..9, 0 on the main keyboard; -1 otherwise.
int32_t DigitRowIndex(int32_t key) {
  if (key >= SDLK_1 && key <= SDLK_9) return key - SDLK_1;
  if (key == SDLK_0) return 9;
  return -1;
}

// Index 0..7 of the keypad keys 1..8; -1 otherwise.
int32_t KeypadIndex(int32_t key) {
  if (key >= SDLK_KP_1 && key <= SDLK_KP_8) return key - SDLK_KP_1;
  return -1;
}

}  // namespace

HInputCapture& WindowInputCapture() {
  static HInputCapture capture;
  return capture;
}

uint8_t GetCapsLockState() { return g_capsLock.load(); }
uint8_t* GetSliderArray() { return g_sliders; }
void SetPanelSecondFunctionHeld(bool held) { g_secondFunction = held; }
bool IsPanelSecondFunctionHeld() { return g_secondFunction.load(); }
void ResetInputCaptureGlobals() {
  WindowInputCapture() = HInputCapture();
  g_capsLock = 0;
  g_secondFunction = false;
  std::memset(g_sliders, kSliderRestPosition, sizeof g_sliders);
}

void HInputCapture::PostKey(int32_t code) { PostInputEvent(INPUT_KEY, code, 0, 0); }

void HInputCapture::PostPanelKey(int32_t key, int32_t code) {
  // The panel's keys, never typed text, go to the debug log: a support log
  // then tells what the user pressed before something went wrong.
  HLOG_DEBUG("Halcyra: panel key %d (%d)\n", key, code);
  PostInputEvent(INPUT_FUNCTION, code, static_cast<int16_t>(key), 0);
}

bool HInputCapture::TakeMouseModeToggle() {
  const bool toggle = m_toggleMouse;
  m_toggleMouse = false;
  return toggle;
}

void HInputCapture::KeyDown(int32_t key, uint8_t mods, bool repeat, bool systemKey) {
  if (repeat && !IsRepeatingKey(key, mods)) return;
  if ((mods & kCtrl) && (mods & kAlt)) {
    if (m_captured)
      ReleaseMouse();
    else
      CaptureMouse();
    m_toggleMouse = true;
  }
  const int32_t m = mods << 8;
  if (systemKey && key != SDLK_LALT && key != SDLK_RALT) {
    // Letters and digits carry their own numbers; other keys have none
    // that would not collide with a character.
    int32_t code = -1;
    if (key >= SDLK_a && key <= SDLK_z) code = 'A' + (key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9) code = key;
    // Alt and the slash key are a panel key of their own (the Admin page
    // binds it while it is shown).
    if (key == SDLK_SLASH && (mods & ~kAlt) == 0) {
      PostPanelKey(0x10BF);
      return;
    }
    if (code >= 0) PostKey((((mods & ~kAlt) | kSystemAlt) << 8) | code);
    return;
  }
  const bool second = IsPanelSecondFunctionHeld();
  switch (key) {
    case SDLK_DELETE:
      PostKey(m | 127);
      return;
    case SDLK_LEFT:
      second ? PostPanelKey(119) : PostKey(m | 147);
      return;
    case SDLK_UP:
      // Ctrl+Shift with Up and Down turns the gain knob: up brightens.
      if (mods == (kCtrl | kShift) && !second)
        PostInputEvent(INPUT_ENCODER, 1, kGainKnob, 0);
      else
        second ? PostPanelKey(512) : PostKey(m | 144);
      return;
    case SDLK_RIGHT:
      second ? PostPanelKey(118) : PostKey(m | 146);
      return;
    case SDLK_DOWN:
      if (mods == (kCtrl | kShift) && !second)
        PostInputEvent(INPUT_ENCODER, -1, kGainKnob, 0);
      else
        second ? PostPanelKey(513) : PostKey(m | 145);
      return;
    case SDLK_HOME:
      PostKey(m | 150);
      return;
    case SDLK_END:
      PostKey(m | 151);
      return;
    case SDLK_INSERT:
      PostKey(m | 10);
      return;
    case SDLK_APPLICATION:
      PostPanelKey(WINDOW_MENU_KEY);
      return;
    case SDLK_PAGEUP:
    case SDLK_PAGEDOWN:
      if (mods & kCtrl)
        PostInputEvent(INPUT_WHEEL_FUNCTION, CycleWheelFunction(key == SDLK_PAGEUP ? -1 : 1), 0, 0);
      else
        PostKey(m | (key == SDLK_PAGEUP ? 148 : 149));
      return;
    default:
      break;
  }
  if (key == SDLK_CAPSLOCK) {
    PostPanelKey(125);
    g_capsLock = g_capsLock.load() ? 0 : 1;
  } else if (key == SDLK_F4 && mods == kShift) {
    PostPanelKey(15);
  } else if (key == SDLK_F8 && mods == kShift) {
    // The maintenance menu's key, mapped while the maintenance page is open.
    PostPanelKey(0x1F8);
  } else if (key == SDLK_F7 && mods == kShift) {
    // The file dialogs' unlock key, mapped while one is open.
    PostPanelKey(0x838);
  } else if (second && (key == SDLK_4 || key == SDLK_5 || key == SDLK_6 || key == SDLK_d || key == SDLK_q)) {
    PostPanelKey(key == SDLK_4 ? 120 : key == SDLK_5 ? 121 : key == SDLK_6 ? 122 : key == SDLK_d ? 123 : 6);
  } else if ((mods & kCtrl) && DigitRowIndex(key) >= 0) {
    static const int32_t kPanel[] = {75, 76, 77, 78, 79, 80, 85, 86, 87, 88};
    const int32_t i = DigitRowIndex(key);
    if (mods & kShift)
      PostKey(497 + i);
    else
      PostPanelKey(kPanel[i]);
  } else if ((mods & kCtrl) && (mods & kShift) && (key == SDLK_MINUS || key == SDLK_EQUALS)) {
    PostKey(key == SDLK_MINUS ? 507 : 508);
  } else if ((mods & kCtrl) && key == SDLK_KP_MINUS) {
    PostInputEvent(INPUT_ENCODER, -1, 109, 0);
  } else if ((mods & kCtrl) && key == SDLK_KP_PLUS) {
    PostPanelKey(157, 1);
  } else if ((mods & kCtrl) && KeypadIndex(key) >= 0) {
    static const int32_t kPanel[] = {150, 151, 152, 153, 154, 82, 93, 83};
    PostPanelKey(kPanel[KeypadIndex(key)]);
  } else if ((mods & kCtrl) && key == SDLK_SEMICOLON) {
    PostPanelKey(3);
  } else if ((mods & kCtrl) && (key == SDLK_LEFTBRACKET || key == SDLK_RIGHTBRACKET)) {
    // One turn of the scale knob: "]" up, "[" down.
    PostInputEvent(INPUT_ENCODER, key == SDLK_RIGHTBRACKET ? 1 : -1, kScaleKnobKey, 0);
  } else if (const int32_t panelKey = HostPanelKeyOf(key, mods); panelKey >= 0) {
    PostPanelKey(panelKey);
  } else if (key == SDLK_ESCAPE) {
    PostPanelKey(240);
    PostPanelKey(17);
  } else if (key >= SDLK_F1 && key <= SDLK_F11) {
    static const int32_t kPanel[] = {69, 60, 62, 70, 68, 4, 6, 71, -1, 96, 4135};
    if (kPanel[key - SDLK_F1] >= 0) PostPanelKey(kPanel[key - SDLK_F1]);
  } else if (key == SDLK_F12) {
    if (mods) PostKey(m | 252);
  }
  if ((mods & kShift) && (mods & kCtrl)) PostKey(m);
}

void HInputCapture::Character(uint32_t character, uint8_t mods, bool repeat) {
  if (repeat) {
    // A held key types at most eight characters; a held backspace goes on.
    if (++m_charRepeats >= 8 && character != 8) return;
  } else {
    m_charRepeats = 0;
  }
  if (mods & kCtrl) {
    if (character == 23) PostPanelKey(61);
    return;
  }
  if (character == 27) return;
  // Key codes above ASCII are the keys' own (arrows, Delete, F12 ...): a
  // character there goes as text, never as the key of the same number.
  if (character >= 0x80) {
    PostInputEvent(INPUT_TEXT, static_cast<int32_t>(character), 0, 0);
    return;
  }
  PostKey((mods << 8) | static_cast<int32_t>(character));
}

void HInputCapture::ButtonDown(Button button, int32_t x, int32_t y, uint8_t mods, bool doubleClick) {
  if (m_touchEcho > 0) return;
  const int32_t pos = Pack(x, y);
  switch (button) {
    case BUTTON_LEFT:
      if (m_captured) {
        PostInputEvent(INPUT_BUTTON_REL, doubleClick ? 3 : 0, 256, mods);
      } else if (doubleClick) {
        PostInputEvent(INPUT_LEFT_DOUBLE, pos, 0, 0);
      } else {
        PostInputEvent(INPUT_LEFT_DOWN, pos, 0, 0);
      }
      return;
    case BUTTON_RIGHT:
      if (doubleClick) return;
      if (m_captured)
        PostInputEvent(INPUT_FUNCTION, 0, kFreezeKey, 0);
      else if (pos != 0)
        PostInputEvent(INPUT_RIGHT_DOWN, pos, 0, 0);
      return;
    case BUTTON_MIDDLE:
      if (m_captured) PostPanelKey(doubleClick ? 518 : 71);
      return;
  }
}

void HInputCapture::ButtonUp(Button button, int32_t x, int32_t y, uint8_t mods) {
  if (m_touchEcho > 0) return;
  if (button == BUTTON_LEFT) {
    if (m_captured)
      PostInputEvent(INPUT_BUTTON_REL, 1, 256, mods);
    else
      PostInputEvent(INPUT_LEFT_UP, Pack(x, y), 0, 0);
  } else if (button == BUTTON_RIGHT && m_captured) {
    PostInputEvent(INPUT_BUTTON_REL, 1, 257, mods);
  }
}

void HInputCapture::MouseMove(int32_t x, int32_t y) {
  if (m_touchEcho > 0) {
    --m_touchEcho;
    return;
  }
  if (m_captured) return;
  if (Pack(x, y) != 0) PostInputEvent(INPUT_POINTER_ABS, Pack(x, y), 0, 0);
}

void HInputCapture::MouseMoveBy(int32_t dx, int32_t dy) {
  if (!m_captured || (!dx && !dy)) return;
  PostInputEvent(INPUT_POINTER_REL, PackRelativeMove(static_cast<int16_t>(dx), static_cast<int16_t>(dy)), 0, 0);
}

// The host does not take the mouse on activation, so the wheel works in
// both modes (its first function is the main knob).
void HInputCapture::Wheel(int32_t delta) { WheelStep(static_cast<int16_t>(delta)); }

void HInputCapture::Touch(TouchPhase phase, int32_t x, int32_t y, uint32_t nowMs) {
  m_touchEcho = kTouchEcho;
  const int32_t pos = Pack(x, y);
  switch (phase) {
    case TOUCH_DOWN:
      PostInputEvent(INPUT_LEFT_DOWN, pos, 0, INPUT_FROM_TOUCH);
      return;
    case TOUCH_MOVE:
      if (pos != 0) PostInputEvent(INPUT_POINTER_ABS, pos, 0, INPUT_FROM_TOUCH);
      return;
    case TOUCH_UP:
      if (m_touchUpSeen && nowMs - m_lastTouchUpMs < kDoubleTapMs)
        PostInputEvent(INPUT_LEFT_DOUBLE, pos, 0, INPUT_FROM_TOUCH);
      m_lastTouchUpMs = nowMs;
      m_touchUpSeen = true;
      PostInputEvent(INPUT_LEFT_UP, pos, 0, INPUT_FROM_TOUCH);
      return;
  }
}

void HInputCapture::PowerBroadcast() { PostInputEvent(INPUT_FUNCTION, 1, kFreezeKey, 0); }

HInputCapture::WheelAction HInputCapture::WheelActionOf(int32_t function, int32_t d) {
  if (function <= 5) return {INPUT_ENCODER, d, 4097 + function};
  if (function <= 18) {
    const int32_t k = 4103 + 2 * (function - 6);
    return {INPUT_FUNCTION, 0, d == 1 ? k : k + 1};
  }
  if (function <= 24) return {INPUT_ENCODER, d, kGainKnob + (function - 19)};
  return {INPUT_ADJUST, 0, 0};
}

void HInputCapture::WheelStep(int32_t amount) {
  const int32_t d = amount > 0 ? -1 : 1;
  const WheelAction a = WheelActionOf(m_wheelFunction, d);
  if (a.type == INPUT_ADJUST) {
    const int32_t v = (g_sliders[kWheelSlider] + 10 * d + 100) % 100;
    g_sliders[kWheelSlider] = static_cast<uint8_t>(v);
  }
  if (a.type == INPUT_FUNCTION)
    PostPanelKey(a.key, a.code);
  else
    PostInputEvent(a.type, a.code, static_cast<int16_t>(a.key), 0);
}

int32_t HInputCapture::CycleWheelFunction(int32_t step) {
  int32_t next = m_wheelFunction + step;
  if (next < 0) next = kWheelFunctions - 1;
  if (next > kWheelFunctions - 1) next = 0;
  m_wheelFunction = next;
  return next;
}

bool HInputCapture::CaptureMouse() {
  m_captured = true;
  return true;
}

bool HInputCapture::ReleaseMouse() {
  m_captured = false;
  return true;
}
