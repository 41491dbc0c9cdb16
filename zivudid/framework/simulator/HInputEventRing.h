#pragma once
// The input-event ring: every raw input (window keys and pointer, touch,
// panel keys and encoders) becomes a 12-byte record in one process-wide ring
// of 512 slots (511 usable). Producers on any thread post; posting raises
// interrupt line 0x2000 and wakes the application loop, whose control-panel
// object drains the ring into the key queue.
#include <cstdint>

struct HInputEvent {
  int32_t type = 0;
  int32_t code = 0;
  int16_t value = 0;
  uint8_t modifiers = 0;  // bit 0 Shift, bit 1 Alt, bit 2 Ctrl; INPUT_FROM_TOUCH
};
// The modifier bit of the absolute events (types 7 to 12) a touch contact
// made: they go to the touch-screen manager as touch mails, where the
// window's mouse goes to the mouse manager.
constexpr uint8_t INPUT_FROM_TOUCH = 0x80;
static_assert(sizeof(HInputEvent) == 12, "the ring holds 12-byte records");

enum HInputEventType : int32_t {
  INPUT_KEY = 0,
  INPUT_FUNCTION = 1,
  INPUT_ADJUST = 2,
  INPUT_POINTER_REL = 3,
  INPUT_BUTTON_REL = 4,
  INPUT_POINTER_ABS = 7,
  INPUT_LEFT_DOWN = 8,
  INPUT_LEFT_UP = 9,
  INPUT_LEFT_DOUBLE = 10,
  INPUT_TOUCH_EXTRA = 11,
  INPUT_RIGHT_DOWN = 12,
  INPUT_ENCODER = 13,
  // A character beyond ASCII typed on the window's keyboard: its Unicode
  // code point. The application puts it into the code page of its texts,
  // or refuses it where that has no such character.
  INPUT_TEXT = 14,
  // Ctrl+Page Up or Down chose another wheel function: its index (0 to 25),
  // for the application to show which it is.
  INPUT_WHEEL_FUNCTION = 15,
};

constexpr int32_t INPUT_RING_SLOTS = 512;
constexpr uint32_t INPUT_RING_INTERRUPT = 0x2000;

// Any thread. Value 23 posts a UI record instead of an event.
void PostInputEvent(int32_t type, int32_t code, int16_t value, uint8_t modifiers);
// Application thread.
bool PopInputEvent(HInputEvent& out);
bool PopInputEventIfType(HInputEvent& out, int32_t type);
int32_t InputEventCount();
// Drains the ring into key queue 1, merging runs of relative pointer moves
// into one (16-bit wrap-around sums); true when an event was handled.
bool DrainInputRing();
// Empties the ring (tests).
void ResetInputRing();
// Packs a relative move as the ring carries it.
inline int32_t PackRelativeMove(int16_t dx, int16_t dy) {
  return static_cast<int32_t>((static_cast<uint32_t>(static_cast<uint16_t>(dy)) << 16) | static_cast<uint16_t>(dx));
}
