#pragma once
// Mails of the panel and pointer input that the UI centre, the input managers
// and the logical panels route to the holder of a resource, and the fixed
// ids of those managers. Graph objects, widgets, parameters and states in
// every layer above the kernel answer them, so the numbers live here and
// nowhere else.
#include <cstdint>

// Published by the "Update Mode" key; body-mark mode steps its library on it.
constexpr int32_t UPDATE_MODE_KEY_MAIL = 1314;
constexpr int32_t KNOB_MANAGER_ID = 11;
constexpr int32_t KNOB_MANAGER2_ID = 863;
constexpr int32_t FOCUS_MANAGER_ID = 12;
constexpr int32_t MOUSE_MANAGER_ID = 13;
constexpr int32_t TOUCH_MANAGER_ID = 14;
constexpr int32_t MODE_MANAGER_ID = 27;
constexpr int32_t IME_MANAGER_ID = 5;
// The input-method manager's own mails: the system language changed (data:
// its code), English, pass-through, its input method's type (17: none), an
// option (parameter 0 toggles the input, 9 asks the type, any other sets
// the data), and its input on or off (data, either mail).
constexpr int32_t IME_MAIL_SET_LANGUAGE = 26;
constexpr int32_t IME_MAIL_ENGLISH = 27;
constexpr int32_t IME_MAIL_PASS_THROUGH = 28;
constexpr int32_t IME_MAIL_TYPE = 29;
constexpr int32_t IME_MAIL_OPTION = 0x4022;
constexpr int32_t IME_MAIL_ENABLE = 0x4071;
constexpr int32_t IME_MAIL_ENABLE2 = 0x408d;
// The close broadcast, and the same mail sent to the input-method manager
// alone: the input method drops what it composes, a running dialog cancels,
// a shown picture or player closes, a reviewed cine leaves its review and a
// menu's parameter row under the pointer steps down. One number, so that
// every one of them hears the same key.
constexpr int32_t INPUT_MAIL_CLOSE = 8;
// The select broadcast: a running dialog keeps it, a scrolling view or combo
// box under the pointer chooses its hot row, the current menu row runs or
// edits, the cursor bar and the main view settle who takes the pointer.
constexpr int32_t INPUT_MAIL_SELECT = 58;
// A second close broadcast: the TGC panel hides, and the parameter soft key
// under the pointer steps down as on a right click (as the close broadcast
// steps a menu's parameter row down).
constexpr int32_t INPUT_MAIL_CLOSE2 = 112;
constexpr int32_t CURSOR_COOL_BAR_ID = 25;
// The cursor's tool bar: a right click (select) or a left click (the next
// button) on the button under the pointer.
constexpr int32_t CURSOR_BAR_MAIL_SELECT = 0x4044;
constexpr int32_t CURSOR_BAR_MAIL_NEXT = 0x4045;

enum HInputMail : int32_t {
  INPUT_MAIL_KEY = 3,
  INPUT_MAIL_KEY2 = 4,
  INPUT_MAIL_ERASE_COUNT = 30,
  INPUT_MAIL_ADD_CURSOR_BUTTONS = 56,
  INPUT_MAIL_DROP_CURSOR_BUTTONS = 57,
  INPUT_MAIL_POINTER_DELIVERED = 82,
  INPUT_MAIL_SCREEN_DISPATCH = 0x43,
  INPUT_MAIL_KNOB_STEP = 0x400e,
  INPUT_MAIL_POINTER_ACTIVITY = 0x4020,
  INPUT_MAIL_ROUTE_POINTER = 0x402a,
  INPUT_MAIL_MOVE = 0x4030,
  INPUT_MAIL_LEFT_BUTTON = 0x4031,
  INPUT_MAIL_RIGHT_BUTTON = 0x4035,
  INPUT_MAIL_TOUCH_FIRST = 0x4039,
  // A touch screen's zoom step: op 2 closer, 3 back, the steps in the data.
  INPUT_MAIL_TOUCH_STEP = 0x403d,
  INPUT_MAIL_TOUCH_LAST = 0x403e,
  INPUT_MAIL_FIRST_ACTIVE_CLAIM = 0x4058,
  INPUT_MAIL_GET_SCREEN_ACCEL = 0x4083,
  INPUT_MAIL_SET_SCREEN_ACCEL = 0x4084,
  INPUT_MAIL_GET_HOLDER_ACCEL = 0x4085,
  INPUT_MAIL_SET_HOLDER_ACCEL = 0x4086,
  INPUT_MAIL_SCREEN_ACCEL_LEVEL = 0x4087,
  INPUT_MAIL_HOLDER_ACCEL_LEVEL = 0x4088,
  INPUT_MAIL_FLUSH_MOVES = 0x4089,
  INPUT_MAIL_CURSOR_VISIBILITY = 0x4095,
  // A character typed on the window for the holder of the focus: the data
  // is its code in the code page of the texts (one byte, or two for a
  // double-byte character), or minus its Unicode code point where the code
  // page has no such character.
  INPUT_MAIL_TYPED_TEXT = 0x40F1,
};

enum HPanelMail : int32_t {
  PANEL_MAIL_SET_TARGET = 15,
  PANEL_MAIL_RELEASE_TARGET = 16,
  PANEL_MAIL_TARGET_RECORD = 17,
  PANEL_MAIL_ADD_KEY_MAP = 18,
  PANEL_MAIL_REMOVE_KEY_MAP = 19,
  // Published with the caps lock state (data 1 on), for the touch keyboard.
  PANEL_MAIL_CAPS_LOCK_STATE = 32,
  PANEL_MAIL_STARTED = 517,
  // The caps lock state: parameter PANEL_CAPS_LOCK_QUERY answers it (1 on),
  // any other sets it from the data.
  PANEL_MAIL_CAPS_LOCK = 16514,
  // Answer mails: data points to the answer's bytes (one for answer 3,
  // five for answer 2); result 1 when the panel gave them.
  PANEL_MAIL_ANSWER_3 = 563,
  PANEL_MAIL_ANSWER_2 = 564,
  // Published with each panel input that the power-save controller lets
  // through, before it is handled (data: the input's record, its type
  // first): a still picture on screen counts the keys that act on it.
  PANEL_MAIL_INPUT_ANNOUNCE = 591,
  PANEL_MAIL_RESYNC = 615,
  PANEL_MAIL_PUMP = 0x404c,
  PANEL_MAIL_SWALLOW = 0x4054,
  PANEL_MAIL_LOOKUP_KEY = 0x50c3,
  PANEL_MAIL_SET_KEY_ITEM = 0x50ed,
  // The depth knob turned a step down or up, as a parameter that steps the
  // depth asks it: the panel posts the knob's key.
  PANEL_MAIL_DEPTH_DOWN = 20490,
  PANEL_MAIL_DEPTH_UP = 20491,
  PANEL_MAIL_LEVEL = 20718,
  PANEL_MAIL_SLIDER_BLOCK = 24321,
};

constexpr int32_t PANEL_OBJECT_ID = 10;
constexpr uint16_t PANEL_CAPS_LOCK_QUERY = 9, PANEL_CAPS_LOCK_SET = 4;
// The function the panel's TGC sliders report their positions through.
constexpr int32_t PANEL_FUNC_TGC_SLIDERS = 53507;
