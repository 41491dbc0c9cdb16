/*
 * Holds the process-wide cine data pointer, which is stored and loaded atomically without taking
 * ownership, and implements reads and seeks over a file's own copy of its bytes.
 */
#include "zivudid/component/ultrasys/src/algorithm/HFileInterface.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace {
std::atomic<HCineDataInterface*> g_cineData{nullptr};
}

HCineDataInterface* GetCineDataInterface() { return g_cineData.load(std::memory_order_acquire); }
void SetCineDataInterface(HCineDataInterface* cineData) { g_cineData.store(cineData, std::memory_order_release); }

HByteFile::HByteFile(const uint8_t* data, size_t size, bool opens) : m_bytes(data, data + size), m_opens(opens) {}

int32_t HByteFile::Read(void* buffer, int32_t length) {
  if (!buffer || length < 0) return -1;
  // Seek allows positions past the end, so n can be negative: 10 bytes at position 12 give -2, and
  // the read returns 0.
  int64_t n = std::min<int64_t>(length, static_cast<int64_t>(m_bytes.size()) - m_pos);
  if (n <= 0) return 0;
  std::memcpy(buffer, m_bytes.data() + m_pos, static_cast<size_t>(n));
  m_pos += n;
  return static_cast<int32_t>(n);
}

int64_t HByteFile::Seek(int64_t offset, int32_t origin) {
  int64_t base = origin == 1 ? m_pos : (origin == 2 ? static_cast<int64_t>(m_bytes.size()) : 0);
  // A refused seek leaves m_pos as it was.
  if (origin < 0 || origin > 2 || offset < -base) return -1;
  m_pos = base + offset;
  return m_pos;
}
