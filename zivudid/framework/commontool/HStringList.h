#pragma once
// Ordered list of owned text copies.
#include <cstdint>
#include <vector>

class HStringList {
 public:
  HStringList() = default;
  HStringList(const HStringList& other) { Assign(other); }
  HStringList& operator=(const HStringList& other) {
    if (this != &other) Assign(other);
    return *this;
  }
  ~HStringList() { Clear(); }

  void Assign(const HStringList& other);
  // Appends a copy; a null text appends a null entry.
  void Add(const char* text);
  // Appends the first n bytes of text (zero bytes past its end) and a NUL.
  void AddN(const char* text, int32_t n);
  const char* GetAt(int32_t i) const;
  // Null entries are equal only to a null text.
  bool Contains(const char* text) const;
  bool RemoveAt(int32_t i);
  void Clear();
  // order 1 ascending by unsigned bytes, anything else descending; null
  // entries sort before every text.
  void Sort(int32_t order);
  int32_t GetCount() const { return static_cast<int32_t>(m_items.size()); }

 private:
  std::vector<char*> m_items;
};
