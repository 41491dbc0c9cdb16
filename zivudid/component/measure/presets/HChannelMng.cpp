/*
 * Keeps a flag for each number of a closed range and hands out the lowest free one. Finding and
 * taking are separate steps: FindAvailable marks nothing, so a caller follows it with Acquire and
 * later gives the number back with Release. Two shared instances live for the whole program, and a
 * separate function folds value kinds into one.
 */
#include "zivudid/component/measure/presets/HChannelMng.h"

#include <algorithm>

// The upper bound comes first: (6, 1) gives six flags. A high below low leaves no flags, and then
// no number can be acquired.
HChannelMng::HChannelMng(int16_t high, int16_t low) : m_next(low), m_low(low), m_high(high) {
  const int32_t count = static_cast<int32_t>(high) - low + 1;
  if (count > 0) m_flags.assign(static_cast<size_t>(count), 0);
}

int32_t HChannelMng::FindAvailable() {
  if (m_flags.empty()) return m_next;
  for (int32_t n = m_low; n <= m_high; ++n)
    if (m_flags[Slot(n)] == 0) {
      m_next = static_cast<int16_t>(n);
      return n;
    }
  return static_cast<int32_t>(m_low) - 1;
}

bool HChannelMng::Acquire(int16_t number) {
  if (!Contains(number) || m_flags[Slot(number)] != 0) return false;
  m_flags[Slot(number)] = 1;
  // The next number is a hint that wraps at the top: in 1 to 6, taking 3 gives 4 and taking 6
  // gives 1. It may itself be taken already.
  m_next = number + 1 > m_high ? m_low : static_cast<int16_t>(number + 1);
  return true;
}

bool HChannelMng::Release(int16_t number) {
  if (!Contains(number) || m_flags[Slot(number)] == 0) return false;
  m_flags[Slot(number)] = 0;
  return true;
}

int32_t HChannelMng::Reset() {
  m_next = m_low;
  std::fill(m_flags.begin(), m_flags.end(), uint8_t{0});
  return static_cast<int32_t>(m_flags.size());
}

HChannelMng& GetMeasChannelMng() {
  static HChannelMng channels(6, 1);
  return channels;
}

HChannelMng& GetGraphChannelMng() {
  static HChannelMng channels(1, 1);
  return channels;
}

// The result does not depend on the order of the codes: 2 then 3 stays 2, and 3 then 2 becomes 2.
// Once r is 4 or 5, none of the conditions for 0 to 3 holds, so it stays.
int32_t CombineMeasValueKinds(const std::vector<int32_t>& codes) {
  int32_t r = -1;
  for (int32_t code : codes) {
    switch (code) {
      case 0:
        if (r == -1) r = 0;
        break;
      case 1:
        if (r == -1 || r == 0 || r == 2 || r == 3) r = 1;
        break;
      case 2:
        if (r == -1 || r == 0 || r == 3) r = 2;
        break;
      case 3:
        if (r == -1 || r == 0) r = 3;
        break;
      case 4:
      // For code 4 the sum test looks for an earlier 5, and for code 5 an earlier 4.
      case 5:
        // 4 and 5 exclude each other.
        if (r == 9 - code) return -1;
        r = code;
        break;
      default: return -1;
    }
  }
  return r;
}
