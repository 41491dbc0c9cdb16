#pragma once
// The fetuses a page of obstetric data is about: fetus numbers 1 (A) to 15
// (O) in the order they were added, in a fixed block copied by value.
#include <cstdint>

class FetusNumberSet {
 public:
  static constexpr int32_t kCapacity = 15;
  // The fill of an empty set, and the one the study data rebuilds with.
  static constexpr int32_t kEmpty = -100;
  static constexpr int32_t kRebuilt = -1;

  FetusNumberSet() { Clear(); }
  void Clear() { Fill(kEmpty); }
  void ClearToMinusOne() { Fill(kRebuilt); }
  void CopyFrom(const FetusNumberSet& other) { *this = other; }
  int32_t At(int32_t index) const { return index >= 0 && index < kCapacity ? m_values[index] : kEmpty; }
  int32_t Count() const { return m_count; }
  // False for a member, and for a sixteenth: nothing is written beyond the
  // block.
  bool Add(int32_t value) {
    if (Contains(value) || m_count >= kCapacity) return false;
    m_values[m_count++] = value;
    return true;
  }
  bool Contains(int32_t value) const {
    for (int32_t i = 0; i < m_count; ++i)
      if (m_values[i] == value) return true;
    return false;
  }
  // A set cleared to -1 is not empty by this test.
  bool IsEmpty() const {
    if (m_count > 0) return false;
    for (int32_t v : m_values)
      if (v != kEmpty) return false;
    return true;
  }
  // The members behind it move down; the last slot used keeps its value.
  void Remove(int32_t value) {
    for (int32_t i = 0; i < m_count; ++i)
      if (m_values[i] == value) {
        for (int32_t j = i; j + 1 < m_count; ++j) m_values[j] = m_values[j + 1];
        --m_count;
        return;
      }
  }
  const int32_t* Data() const { return m_values; }

 private:
  void Fill(int32_t value) {
    for (int32_t& v : m_values) v = value;
    m_count = 0;
  }
  int32_t m_values[kCapacity];
  int32_t m_count = 0;
};
