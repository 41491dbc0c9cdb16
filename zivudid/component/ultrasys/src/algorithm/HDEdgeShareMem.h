#pragma once
// The trace edge entries of the spectral display, one per column, written
// by the thread that traces the spectrum and read by the one that draws or
// measures it. Each entry is 16 bytes the image tool gives meaning to; the
// table only keeps them whole under its lock.
#include <cstdint>
#include <memory>

#include "pal/HLock.h"

class HDEdgeShareMem {
 public:
  static constexpr uint32_t kEntryBytes = 16;

  virtual ~HDEdgeShareMem() = default;
  // A new count gives a new, uninitialised table; the same count keeps the
  // entries. Called only while nobody reads.
  void Resize(uint32_t count);
  // Copy entry index out or in (16 bytes); false for an index past the
  // table, which leaves dst and the table as they were.
  bool Get(void* dst, uint32_t index);
  bool Set(const void* src, uint32_t index);
  uint32_t Count() const { return m_count; }

 private:
  HOperationSystem::HLock m_lock;
  std::unique_ptr<uint8_t[]> m_entries;
  uint32_t m_count = 0;
};
