#pragma once
// Small numbers handed out from a closed range, one flag per number, so that
// the measurements on screen at one time carry distinct numbers; and the one
// value kind (scan mode) that the parts of a result are stored under.
#include <cstdint>
#include <vector>

class HChannelMng {
 public:
  HChannelMng(int16_t high, int16_t low);
  virtual ~HChannelMng() = default;

  // The lowest available number (not marked taken). With every number taken
  // the answer lies outside the range (low - 1), so that it can never be
  // mistaken for a free one.
  int32_t FindAvailable();
  // False for a number outside the range or already taken.
  bool Acquire(int16_t number);
  // False for a number outside the range or not taken.
  bool Release(int16_t number);
  // Every number available again; answers how many the range holds.
  int32_t Reset();
  int32_t GetNext() const { return m_next; }
  bool IsTaken(int16_t number) const { return Contains(number) && m_flags[Slot(number)] != 0; }

 private:
  bool Contains(int32_t number) const { return number >= m_low && number <= m_high; }
  size_t Slot(int32_t number) const { return static_cast<size_t>(number - m_low); }

  int16_t m_next;
  int16_t m_low;
  int16_t m_high;
  std::vector<uint8_t> m_flags;
};

// The run time's numbers 1 to 6.
HChannelMng& GetMeasChannelMng();
// The graph studies' single number 1 (profiles and histograms).
HChannelMng& GetGraphChannelMng();

// Folds the value kinds of a result's parts: among 0 to 3 the strongest wins
// (1, then 2, then 3, then 0); 4 or 5 overrides them; 4 with 5, a code
// outside 0 to 5 or no code at all gives -1.
int32_t CombineMeasValueKinds(const std::vector<int32_t>& codes);
