/*
 * Each value completes the held mask, which is copied out, and starts the mask held for the next
 * call.
 */
#include "zivudid/application/UltraSys/Image/Algm/HDTraceLine.h"

#include <algorithm>

void HDTraceLine::Reset(int32_t row) {
  m_current.fill(0);
  m_previous.fill(0);
  m_last = std::clamp(row, 0, kMaxRows - 1);
}

void HDTraceLine::NextColumn(int32_t value, uint8_t* out, int32_t rows) {
  rows = std::clamp(rows, 0, kMaxRows);
  if (rows == 0) return;
  const int32_t r = std::clamp(rows * std::clamp(value, 0, 255) / 256, 0, rows - 1);
  // A column shorter than the last one pulls the old row inside it.
  const int32_t p = std::min(m_last, rows - 1);
  const int32_t mid = (p + r) / 2;
  const auto mark = [](std::array<uint8_t, kMaxRows>& mask, int32_t from, int32_t to) {
    for (int32_t i = from; i <= to; ++i) mask[static_cast<size_t>(i)] = 1;
  };
  // With p 10 and r 15, mid is 12: rows 10 to 12 finish the old column and 13 to 15 start the new
  // one.
  if (p < r) {
    mark(m_previous, p, mid);
    mark(m_current, mid + 1, r);
  } else if (r < p) {
    mark(m_current, r, mid);
    mark(m_previous, mid + 1, p);
  } else {
    m_previous[static_cast<size_t>(r)] = m_current[static_cast<size_t>(r)] = 1;
  }
  m_last = r;
  std::copy_n(m_previous.begin(), rows, out);
  m_previous = m_current;
  m_current.fill(0);
}
