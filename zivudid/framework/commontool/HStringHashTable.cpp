#include "zivudid/framework/commontool/HStringHashTable.h"

#include <cstring>
#include <mutex>

namespace {

uint32_t g_constants[1280];

void BuildConstants() {
  static std::once_flag once;
  std::call_once(once, [] {
    uint32_t seed = 0x00100001;
    for (uint32_t i = 0; i < 256; ++i) {
      for (uint32_t r = 0; r < 5; ++r) {
        seed = (seed * 125 + 3) % 0x2AAAAB;
        uint32_t high = seed % 65536;
        seed = (seed * 125 + 3) % 0x2AAAAB;
        uint32_t low = seed % 65536;
        g_constants[r * 256 + i] = high * 65536 + low;
      }
    }
  });
}

const uint32_t kPrimes[] = {10949,    21911,    43853,     87719,     175447,    350899,    701819,
                            1403641,  2807303,  5614657,   11229331,  22458671,  44917381,  89834777,
                            179669557, 359339171, 718678369, 1437356741, 2147483647u};

}  // namespace

HStringHashTable::HStringHashTable() { BuildConstants(); }

HStringHashTable::~HStringHashTable() { FreeBuffer(m_block); }

uint32_t HStringHashTable::Hash(const char* key, uint32_t type) {
  BuildConstants();
  uint32_t s1 = 0x7FED7FED, s2 = 0xEEEEEEEE;
  for (const auto* p = reinterpret_cast<const unsigned char*>(key); *p; ++p) {
    uint32_t b = *p;
    s1 = g_constants[type * 256 + b] ^ (s1 + s2);
    s2 = b + s1 + s2 + (s2 << 5) + 3;
  }
  return s1;
}

bool HStringHashTable::Init(uint32_t n) {
  uint64_t size = 0;
  for (uint32_t p : kPrimes) {
    if (static_cast<double>(p) / static_cast<double>(n) > 1.5) {
      size = p;
      break;
    }
  }
  if (size == 0) size = 2ull * n;
  // More entries than the memory can index are refused, keeping the table
  // empty rather than wrapping its size.
  if (size > 0xFFFFFFFFull || size * sizeof(Entry) > (uint64_t{1} << 40)) {
    m_size = 0;
    return false;
  }
  if (size > m_allocated) {
    FreeBuffer(m_block);
    m_entries = nullptr;
    m_allocated = 0;
    m_size = 0;
    void* block = AllocBuffer(m_block, static_cast<size_t>(size * sizeof(Entry)));
    if (!block) return false;
    m_block.inUse = 1;
    m_fromPool = true;
    m_entries = static_cast<Entry*>(block);
    m_allocated = static_cast<uint32_t>(size);
  }
  m_size = static_cast<uint32_t>(size);
  std::memset(m_entries, 0, static_cast<size_t>(m_size) * sizeof(Entry));
  return true;
}

void HStringHashTable::Insert(const char* key, const void* value) {
  if (m_size == 0 || !key || !value) return;
  const uint32_t home = Hash(key, 0) % m_size, a = Hash(key, 1), b = Hash(key, 2);
  uint32_t i = home;
  for (;;) {
    Entry& e = m_entries[i];
    if (!e.value) {
      e = Entry{home, a, b, value};
      return;
    }
    if (e.home == home && e.checkA == a && e.checkB == b) return;
    i = (i + 1) % m_size;
    if (i == home) return;
  }
}

const void* HStringHashTable::Find(const char* key) const {
  if (m_size == 0 || !key) return nullptr;
  const uint32_t home = Hash(key, 0) % m_size, a = Hash(key, 1), b = Hash(key, 2);
  uint32_t i = home;
  for (;;) {
    const Entry& e = m_entries[i];
    if (!e.value) return nullptr;
    if (e.home == home && e.checkA == a && e.checkB == b) return e.value;
    i = (i + 1) % m_size;
    if (i == home) return nullptr;
  }
}
