#pragma once
// Fixed-size open-addressing hash table from NUL-terminated texts to
// pointers. Keys are not stored: an entry keeps three 32-bit hashes of its
// key, and a key is found by comparing those.
#include <cstdint>

#include "zivudid/framework/commontool/HTranslate.h"

class HStringHashTable {
 public:
  struct Entry {
    uint32_t home;
    uint32_t checkA;
    uint32_t checkB;
    const void* value;  // none marks an empty entry
  };

  HStringHashTable();
  ~HStringHashTable();
  HStringHashTable(const HStringHashTable&) = delete;
  HStringHashTable& operator=(const HStringHashTable&) = delete;

  // Sizes the table for n keys (the first listed prime above 1.5 n, else 2n)
  // and empties it; false when no block of that size could be had.
  bool Init(uint32_t n);
  // Keeps the first value of a key; a full table stores nothing.
  void Insert(const char* key, const void* value);
  const void* Find(const char* key) const;
  uint32_t Size() const { return m_size; }

  static uint32_t Hash(const char* key, uint32_t type);

 private:
  HLargeBuffer m_block{};
  bool m_fromPool = false;
  Entry* m_entries = nullptr;
  uint32_t m_size = 0;
  uint32_t m_allocated = 0;
};
