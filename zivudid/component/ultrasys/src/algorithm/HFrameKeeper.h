#pragma once
// The last displayed records of each 2-D image area: one, or the three a
// three-direction scan needs to show its mean again. The 2-D thread keeps
// and reads them; nothing else touches them.
#include <cstdint>
#include <vector>

class HFrameKeeper {
 public:
  static constexpr int32_t kAreas = 8;
  // The keeper of area 0..7; null for any other area.
  static HFrameKeeper* ForArea(int32_t area);

  // Copies the record into the ring; with frames 1 the ring restarts with
  // it, otherwise it holds the last three.
  void Keep(const uint8_t* record, int32_t size, int32_t frames);
  int32_t Count() const { return m_count; }
  // n = 0 is the oldest kept record; empty when there is none.
  const std::vector<uint8_t>& Get(int32_t n) const;
  void Clear() { m_count = m_next = 0; }

 private:
  std::vector<uint8_t> m_ring[3];
  int32_t m_count = 0;
  int32_t m_next = 0;
};
