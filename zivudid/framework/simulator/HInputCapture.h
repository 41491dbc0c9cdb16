#pragma once
// What the main window makes of the host's keyboard, mouse, wheel, touch and
// power messages: the program's own input events, posted into the input ring
// (a few become the freeze input). It sees positions in screen coordinates
// of the program (1368 x 768) and SDL's key symbols; everything runs on the
// window's (main) thread except GetCapsLockState and the slider array reads.
#include <cstdint>

// The key id the PC keyboard's Menu (application) key posts; the PC panel
// binds it to the main menu.
constexpr int32_t WINDOW_MENU_KEY = 4150;
// The key id Ctrl+Enter posts: the [Change] key, which the panels offer
// only as a key the user assigns; the PC panel binds it to "Change".
constexpr int32_t WINDOW_CHANGE_KEY = 4151;
// The key id Ctrl+Shift+G posts: the gray curve of the B image, which the
// panels offer only as a function on a menu.
constexpr int32_t WINDOW_GRAY_CURVE_KEY = 4152;

class HInputCapture {
 public:
  static constexpr int32_t kWheelFunctions = 26;
  // Two taps closer than this are a double click.
  static constexpr uint32_t kDoubleTapMs = 249;
  // Mouse messages the host makes up after a touch contact are swallowed
  // for this many moves.
  static constexpr int32_t kTouchEcho = 3;

  enum Button { BUTTON_LEFT, BUTTON_RIGHT, BUTTON_MIDDLE };
  enum TouchPhase { TOUCH_DOWN, TOUCH_MOVE, TOUCH_UP };

  HInputCapture() = default;

  // mods: bit 0 Shift, bit 1 Alt, bit 2 Ctrl. A key typed with the left Alt
  // key is a system key. A key with Ctrl and Alt held also switches the
  // mouse mode (see TakeMouseModeToggle).
  void KeyDown(int32_t sdlKey, uint8_t mods, bool repeat, bool systemKey);
  // A typed character as a Unicode code point; one beyond ASCII goes on as
  // text (INPUT_TEXT), for the application to put into its code page.
  void Character(uint32_t character, uint8_t mods, bool repeat);

  void ButtonDown(Button button, int32_t x, int32_t y, uint8_t mods, bool doubleClick);
  void ButtonUp(Button button, int32_t x, int32_t y, uint8_t mods);
  // Absolute movement while free.
  void MouseMove(int32_t x, int32_t y);
  // Movement while captured: the host holds its pointer and reports how far
  // it moved, so the mouse acts like a trackball.
  void MouseMoveBy(int32_t dx, int32_t dy);
  void Wheel(int32_t delta);
  void Touch(TouchPhase phase, int32_t x, int32_t y, uint32_t nowMs);
  // Suspend, standby, low battery or resume: refused by the window, and the
  // picture freezes.
  void PowerBroadcast();

  // What a step of a wheel function posts: an encoder step or a panel key
  // (key the encoder or key id, code the step), or the sliders' event.
  struct WheelAction {
    int32_t type = 0;
    int32_t code = 0;
    int32_t key = 0;
  };
  // d is +1 (towards the user) or -1.
  static WheelAction WheelActionOf(int32_t function, int32_t d);
  // One step of the current wheel function: a positive amount (turned away
  // from the user) steps down.
  void WheelStep(int32_t amount);
  int32_t CycleWheelFunction(int32_t step);
  int32_t WheelFunction() const { return m_wheelFunction; }

  bool CaptureMouse();
  bool ReleaseMouse();
  bool IsCaptured() const { return m_captured; }
  // True once a Ctrl+Alt key asked for the other mouse mode (then cleared).
  bool TakeMouseModeToggle();

 private:
  void PostKey(int32_t code);
  void PostPanelKey(int32_t key, int32_t code = 0);

  int32_t m_touchEcho = 1;
  uint32_t m_lastTouchUpMs = 0;
  bool m_touchUpSeen = false;
  int32_t m_charRepeats = 0;
  int32_t m_wheelFunction = 0;
  bool m_captured = false;
  bool m_toggleMouse = false;
};

// The window's capture (main thread).
HInputCapture& WindowInputCapture();
// The Caps Lock state last seen on a Caps Lock key (0 or 1); any thread.
uint8_t GetCapsLockState();
// The 8 slider positions the wheel's last function moves (each 0 to 99,
// 50 at start). The slider event says that they changed; its 32-bit code
// cannot carry the array's address here, so readers take it from here.
// Where the eight sliders stand until they are moved (0..100): the one
// rest position of the window's sliders, the simulated panel's and the key
// port's latched state, so that the depth gain reads the same wherever it
// reads them.
constexpr uint8_t kSliderRestPosition = 50;
uint8_t* GetSliderArray();
// The control panel's second-function key (panel key 124) is held: arrows
// and a few letters become panel keys. Set by the panel, any thread.
void SetPanelSecondFunctionHeld(bool held);
bool IsPanelSecondFunctionHeld();
// Tests: back to the state at start (the window's capture too: mouse mode,
// wheel function, touch echo).
void ResetInputCaptureGlobals();
