/*
 * Copies fixed-size blocks into and out of a ring in the caller's memory, and keeps display
 * counters and wrapping strip positions in a registry shared by the process. The ring's methods
 * take no lock themselves: Read and Write move the indices modulo the capacity, and Available
 * derives the unread count from the indices alone. The registry's public methods other than
 * GetInstance hold m_lock for their whole body, and the private Counter and Find rely on that.
 */
#include "zivudid/component/ultrasys/src/algorithm/HTImgBuffer.h"

#include <cstring>

// A tail shorter than one block stays unused: 1000 bytes in blocks of 300 give a capacity of 3. A
// size of zero or less gives capacity 0, on which Read and Write refuse every call, so their
// modulo never divides by 0.
void HTImgBuffer::Attach(uint8_t* data, int32_t totalBytes, int32_t blockSize) {
  m_data = data;
  m_capacity = blockSize > 0 && totalBytes > 0 ? totalBytes / blockSize : 0;
  m_blockSize = blockSize;
  m_read = m_write = m_fill = 0;
}

void HTImgBuffer::Reset() { m_read = m_write = m_fill = 0; }

int32_t HTImgBuffer::Available() const {
  // The difference is negative once the writer has wrapped: with capacity 8, read 6 and write 2 it
  // is -4, giving 4 unread blocks.
  int32_t n = m_write - m_read;
  return n < 0 ? n + m_capacity : n;
}

bool HTImgBuffer::Read(void* destination, int32_t n) {
  if (n <= 0 || m_capacity == 0 || Available() < n) return false;
  auto* dst = static_cast<uint8_t*>(destination);
  // Blocks left before the ring's end: at capacity 8 and read index 6, four blocks come as 6 and
  // 7, then 0 and 1, and the index ends at 2.
  int32_t room = m_capacity - m_read;
  size_t b = static_cast<size_t>(m_blockSize);
  if (room >= n) {
    std::memcpy(dst, BlockAddress(m_read), static_cast<size_t>(n) * b);
  } else {
    std::memcpy(dst, BlockAddress(m_read), static_cast<size_t>(room) * b);
    std::memcpy(dst + static_cast<size_t>(room) * b, m_data, static_cast<size_t>(n - room) * b);
  }
  m_fill -= n;
  m_read = (m_read + n) % m_capacity;
  return true;
}

bool HTImgBuffer::Write(const void* source, int32_t n) {
  if (n <= 0 || n > m_capacity) return false;
  auto* src = static_cast<const uint8_t*>(source);
  int32_t room = m_capacity - m_write;
  size_t b = static_cast<size_t>(m_blockSize);
  if (room >= n) {
    std::memcpy(BlockAddress(m_write), src, static_cast<size_t>(n) * b);
  } else {
    std::memcpy(BlockAddress(m_write), src, static_cast<size_t>(room) * b);
    std::memcpy(m_data, src + static_cast<size_t>(room) * b, static_cast<size_t>(n - room) * b);
  }
  m_fill += n;
  m_write = (m_write + n) % m_capacity;
  return true;
}

HTrackRegistry& HTrackRegistry::GetInstance() {
  static HTrackRegistry registry;
  return registry;
}

int32_t* HTrackRegistry::Counter(int32_t table, int32_t source) {
  // Source -1 shares the counter of source 0.
  if (source == -1) source = 0;
  if (table < 0 || table >= kTables || source < 0 || source >= kSources) return nullptr;
  return &m_counters[table][source];
}

int32_t HTrackRegistry::NextFrame(int32_t table, int32_t source) {
  std::lock_guard<std::mutex> guard(m_lock);
  int32_t* c = Counter(table, source);
  return c ? (*c)++ : 0;
}

int32_t HTrackRegistry::LastFrame(int32_t table, int32_t source) {
  std::lock_guard<std::mutex> guard(m_lock);
  int32_t* c = Counter(table, source);
  // The counter holds the next number, so before the first NextFrame this is -1, the same answer
  // as for a bad table.
  return c ? *c - 1 : -1;
}

void HTrackRegistry::SetFrame(int32_t table, int32_t source, int32_t value) {
  std::lock_guard<std::mutex> guard(m_lock);
  if (int32_t* c = Counter(table, source)) *c = value;
}

HTrackRegistry::TWinParam* HTrackRegistry::Find(int32_t table, int32_t serial) {
  if (table < 0 || table >= kTables) return nullptr;
  auto it = m_tracks[table].find(serial);
  return it == m_tracks[table].end() ? nullptr : &it->second;
}

void HTrackRegistry::AddTrack(int32_t table, int32_t serial) {
  std::lock_guard<std::mutex> guard(m_lock);
  if (table >= 0 && table < kTables) m_tracks[table][serial] = TWinParam{};
}

void HTrackRegistry::RemoveTrack(int32_t table, int32_t serial) {
  std::lock_guard<std::mutex> guard(m_lock);
  if (table >= 0 && table < kTables) m_tracks[table].erase(serial);
}

int32_t HTrackRegistry::TrackCount(int32_t table) {
  std::lock_guard<std::mutex> guard(m_lock);
  return table >= 0 && table < kTables ? static_cast<int32_t>(m_tracks[table].size()) : 0;
}

int32_t HTrackRegistry::Advance(int32_t table, int32_t serial) {
  std::lock_guard<std::mutex> guard(m_lock);
  TWinParam* t = Find(table, serial);
  if (!t) return -1;
  int32_t old = t->position;
  // With limit 3 successive calls return 0, 1, 2, 0; with the initial limit 0 the position stays
  // at 0.
  if (++t->position >= t->limit) t->position = 0;
  return old;
}

int32_t HTrackRegistry::GetPosition(int32_t table, int32_t serial) {
  std::lock_guard<std::mutex> guard(m_lock);
  TWinParam* t = Find(table, serial);
  return t ? t->position : -1;
}

void HTrackRegistry::SetPosition(int32_t table, int32_t serial, int32_t value) {
  std::lock_guard<std::mutex> guard(m_lock);
  if (TWinParam* t = Find(table, serial)) t->position = value;
}

void HTrackRegistry::SetLimit(int32_t table, int32_t serial, int32_t value) {
  std::lock_guard<std::mutex> guard(m_lock);
  if (TWinParam* t = Find(table, serial)) t->limit = value;
}

void HTrackRegistry::ResetTable(int32_t table) {
  std::lock_guard<std::mutex> guard(m_lock);
  if (table < 0 || table >= kTables) return;
  for (int32_t& c : m_counters[table]) c = 0;
  // The tracks and their limits stay, unlike in Clear.
  for (auto& t : m_tracks[table]) t.second.position = 0;
}

void HTrackRegistry::Clear() {
  std::lock_guard<std::mutex> guard(m_lock);
  for (auto& row : m_counters)
    for (int32_t& c : row) c = 0;
  for (auto& t : m_tracks) t.clear();
}
