#pragma once
// The rings of fixed-size blocks that carry time-line lines from their
// producers to the time-line thread, and the registry of strip tracks and
// display counters of the Zivudid and ECG drawing.
#include <cstdint>
#include <map>

#include "zivudid/component/ultrasys/src/algorithm/HSyncObject.h"

// A ring of blocks over memory its owner keeps. The caller takes the lock
// around every call but Attach on a ring nobody else sees yet. There is no
// full flag: writing capacity blocks without a read makes it read as empty.
class HTImgBuffer {
 public:
  HTImgBuffer() = default;
  virtual ~HTImgBuffer() = default;
  HTImgBuffer(const HTImgBuffer&) = delete;
  HTImgBuffer& operator=(const HTImgBuffer&) = delete;

  void Attach(uint8_t* data, int32_t totalBytes, int32_t blockSize);
  void Reset();
  int32_t Available() const;
  // False (nothing changes) when fewer than n blocks are there.
  bool Read(void* destination, int32_t n);
  // Overwrites unread blocks in its way; n above the capacity is refused.
  bool Write(const void* source, int32_t n);
  void Lock() { m_sync.Lock(); }
  void Unlock() { m_sync.Unlock(); }
  uint8_t* BlockAddress(int32_t i) const { return m_data + static_cast<intptr_t>(i) * m_blockSize; }
  int32_t Capacity() const { return m_capacity; }
  int32_t BlockSize() const { return m_blockSize; }
  int32_t ReadIndex() const { return m_read; }
  int32_t WriteIndex() const { return m_write; }
  int32_t Fill() const { return m_fill; }

 private:
  uint8_t* m_data = nullptr;
  int32_t m_capacity = 0;
  int32_t m_blockSize = 0;
  int32_t m_read = 0;
  int32_t m_write = 0;
  int32_t m_fill = 0;
  HSyncObject m_sync;
};

// Strip positions of the PW (table 0), CW (1) and ECG (4) display records,
// one track per record keyed by the record's serial number, and per-source
// display counters. Used by the time-line thread and by the shared imaging
// parameters when records come and go.
class HTrackRegistry {
 public:
  static constexpr int32_t kTables = 5;
  static constexpr int32_t kSources = 4;
  struct TWinParam {
    int32_t position = 0;
    int32_t limit = 0;
  };

  static HTrackRegistry& GetInstance();
  int32_t NextFrame(int32_t table, int32_t source);
  int32_t LastFrame(int32_t table, int32_t source);
  void SetFrame(int32_t table, int32_t source, int32_t value);
  void AddTrack(int32_t table, int32_t serial);
  void RemoveTrack(int32_t table, int32_t serial);
  int32_t TrackCount(int32_t table);
  // The old position; the position then moves on and wraps at the limit.
  // -1 for a track that does not exist.
  int32_t Advance(int32_t table, int32_t serial);
  int32_t GetPosition(int32_t table, int32_t serial);
  void SetPosition(int32_t table, int32_t serial, int32_t value);
  void SetLimit(int32_t table, int32_t serial, int32_t value);
  // Every display counter and track position of the table back to 0, as a
  // restarted stream begins again at its first line.
  void ResetTable(int32_t table);
  // Back to the state of a new registry (tests).
  void Clear();

 private:
  HTrackRegistry() = default;
  TWinParam* Find(int32_t table, int32_t serial);
  int32_t* Counter(int32_t table, int32_t source);

  std::mutex m_lock;
  int32_t m_counters[kTables][kSources] = {};
  std::map<int32_t, TWinParam> m_tracks[kTables];
};
