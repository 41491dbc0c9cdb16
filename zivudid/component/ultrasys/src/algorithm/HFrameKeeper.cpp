/*
 * Keeps up to three records per area in a ring, located by the next slot and the count.
 */
#include "zivudid/component/ultrasys/src/algorithm/HFrameKeeper.h"

HFrameKeeper* HFrameKeeper::ForArea(int32_t area) {
  static HFrameKeeper keepers[kAreas];
  return area >= 0 && area < kAreas ? &keepers[area] : nullptr;
}

void HFrameKeeper::Keep(const uint8_t* record, int32_t size, int32_t frames) {
  if (!record || size <= 0) return;
  if (frames <= 1) Clear();
  m_ring[m_next].assign(record, record + size);
  m_next = (m_next + 1) % 3;
  if (m_count < 3) ++m_count;
}

const std::vector<uint8_t>& HFrameKeeper::Get(int32_t n) const {
  static const std::vector<uint8_t> none;
  if (n < 0 || n >= m_count) return none;
  // Adding 3 avoids a negative index: with 3 kept and m_next 1, n = 0 gives slot 1, the oldest.
  return m_ring[(m_next - m_count + n + 3) % 3];
}
