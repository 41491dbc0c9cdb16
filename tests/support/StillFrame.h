#pragma once
// Whether what a test looks at on the screen has stood still. The screen is
// composed on the display's tick (the wall clock), not in the loop's pass,
// and idle passes come many to a tick: two equal looks in a row were met on
// a loaded machine before a dialog was drawn at all. A look stands once it
// has not changed for 300 ms, several of the display's ticks.
#include <chrono>
#include <cstdint>
#include <utility>
#include <vector>

class StillFrame {
 public:
  // Takes the newest look; true once the looks have agreed for long enough.
  bool Stands(std::vector<uint32_t> look) {
    const auto at = std::chrono::steady_clock::now();
    if (!m_seen || look != m_last) {
      m_last = std::move(look);
      m_since = at;
      m_seen = true;
      return false;
    }
    return at - m_since >= std::chrono::milliseconds(300);
  }
  // The look that stood (the last one taken).
  const std::vector<uint32_t>& Frame() const { return m_last; }

 private:
  std::vector<uint32_t> m_last;
  std::chrono::steady_clock::time_point m_since;
  bool m_seen = false;
};
