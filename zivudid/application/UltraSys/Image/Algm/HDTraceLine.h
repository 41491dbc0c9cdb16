#pragma once
// One trace curve drawn column by column: each new value is joined to the
// previous one, the jump split at its midpoint between the old column and
// the new one, so the curve stays connected however far it moves. The mask
// handed out is the previous column's, finished by the new point.
#include <array>
#include <cstdint>

class HDTraceLine {
 public:
  static constexpr int32_t kMaxRows = 1000;

  virtual ~HDTraceLine() = default;
  // Both masks cleared; the curve continues from row (already in rows).
  void Reset(int32_t row);
  // value 0..255 over a column of rows pixels (at most kMaxRows); out gets
  // rows bytes, 1 where the previous column carries the curve.
  void NextColumn(int32_t value, uint8_t* out, int32_t rows);
  int32_t LastRow() const { return m_last; }

 private:
  int32_t m_last = 0;
  std::array<uint8_t, kMaxRows> m_current{};
  std::array<uint8_t, kMaxRows> m_previous{};
};
