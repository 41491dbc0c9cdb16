#pragma once
// A remote viewer's keys and pointer. The viewer's protocol gives key
// symbols (X11's numbering) with down and up, and the pointer as a position
// with a button mask. Its server thread posts them into the presenter's
// queue; the main window's pump takes them and hands them to the window's
// capture, so that they become what the same keys and mouse at the
// scanner's own keyboard would give.
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

struct HRemoteInputRecord {
  enum Kind : uint8_t {
    KEY,
    POINTER,
    // The viewer left: whatever it held down is let go.
    RELEASE_ALL,
  };
  Kind kind = KEY;
  bool down = false;        // KEY
  uint32_t keysym = 0;      // KEY
  int32_t buttons = 0;      // POINTER: bit 0 left, 1 middle, 2 right, 3 wheel up, 4 wheel down
  int32_t x = 0, y = 0;     // POINTER, in frame coordinates
  uint32_t ms = 0;          // when it arrived (a steady clock), for double clicks
};

// Any thread posts, the main thread takes. Bounded: a viewer that sends
// faster than the program takes loses what does not fit.
class HRemoteInputQueue {
 public:
  static constexpr size_t kCapacity = 1024;
  bool Post(const HRemoteInputRecord& record);
  std::vector<HRemoteInputRecord> Take();

 private:
  std::mutex m_mutex;
  std::vector<HRemoteInputRecord> m_records;
};

// Main thread: one viewer's records into the window's capture. It keeps
// what the viewer holds (modifier keys, buttons, the last position).
class HRemoteInputTranslator {
 public:
  // Two left presses closer than this, near each other, are a double click.
  static constexpr uint32_t kDoubleClickMs = 500;
  static constexpr int32_t kDoubleClickSlop = 4;

  void Deliver(const HRemoteInputRecord& record);

 private:
  void Key(uint32_t keysym, bool down);
  void Pointer(int32_t buttons, int32_t x, int32_t y, uint32_t ms);
  void ReleaseAll();

  uint16_t m_held = 0;          // SDL modifier flags of the keys the viewer holds
  uint32_t m_lastDown = 0;      // the key down last, until it comes up (its repeats)
  int32_t m_buttons = 0;
  int32_t m_x = -1, m_y = -1;
  bool m_clickKept = false;     // the last left press can start a double click
  uint32_t m_clickMs = 0;
  int32_t m_clickX = 0, m_clickY = 0;
};
