/*
 * Copies fixed-size entries in and out of one heap table, checking pointer and index under the
 * lock first.
 */
#include "zivudid/component/ultrasys/src/algorithm/HDEdgeShareMem.h"

#include <cstring>

// A count of 0 frees the table, and Get and Set then refuse whatever index they are given.
void HDEdgeShareMem::Resize(uint32_t count) {
  if (count == m_count) return;
  m_entries.reset(count ? new uint8_t[static_cast<size_t>(count) * kEntryBytes] : nullptr);
  m_count = count;
}

bool HDEdgeShareMem::Get(void* dst, uint32_t index) {
  HOperationSystem::HLockGuard guard(m_lock);
  if (!dst || index >= m_count) return false;
  std::memcpy(dst, m_entries.get() + static_cast<size_t>(index) * kEntryBytes, kEntryBytes);
  return true;
}

bool HDEdgeShareMem::Set(const void* src, uint32_t index) {
  HOperationSystem::HLockGuard guard(m_lock);
  if (!src || index >= m_count) return false;
  std::memcpy(m_entries.get() + static_cast<size_t>(index) * kEntryBytes, src, kEntryBytes);
  return true;
}
