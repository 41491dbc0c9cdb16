#pragma once
// The lock of the engine's shared imaging structures (a re-entrant critical
// section), the per-key list of them that the cine device keeps, and the
// frame and volume records of cine memories and cine files.
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

namespace HOperationSystem {
class HLock;
}

class HSyncObject {
 public:
  HSyncObject();
  virtual ~HSyncObject();
  HSyncObject(const HSyncObject&) = delete;
  HSyncObject& operator=(const HSyncObject&) = delete;
  // Waits without time-out; the owning thread may lock again and unlocks as
  // often as it locked.
  void Lock();
  void Unlock();

 private:
  std::unique_ptr<HOperationSystem::HLock> m_lock;
};

// Holds a sync object for one scope.
class HSyncGuard {
 public:
  explicit HSyncGuard(HSyncObject& sync) : m_sync(sync) { m_sync.Lock(); }
  ~HSyncGuard() { m_sync.Unlock(); }
  HSyncGuard(const HSyncGuard&) = delete;
  HSyncGuard& operator=(const HSyncGuard&) = delete;

 private:
  HSyncObject& m_sync;
};

// One sync object per key (kind, index). Objects are never removed before
// the list goes, so a pointer handed out stays valid for the list's life.
class HSyncObjectList {
 public:
  struct SyncObjectInfo {
    int32_t kind;
    int32_t index;
    HSyncObject* sync;
  };
  HSyncObjectList() = default;
  virtual ~HSyncObjectList();
  HSyncObjectList(const HSyncObjectList&) = delete;
  HSyncObjectList& operator=(const HSyncObjectList&) = delete;
  // The object of exactly this key, made and appended on first use.
  HSyncObject* GetSyncObject(int32_t kind, int32_t index);

 private:
  // Lookups come from the imaging threads while control code makes new
  // partitions; the list itself is short.
  std::mutex m_listLock;
  std::vector<SyncObjectInfo> m_list;
};

namespace HImgDef {

constexpr int32_t RECORD_BYTES = 32;

// One frame of a cine memory or file (32 bytes on disk, little-endian).
struct PageInfo {
  int32_t frameNo = 0;
  int32_t size = 0;
  int64_t offset = 0;
  uint8_t reserved[16] = {};
  void Encode(uint8_t* out) const;
  static PageInfo Decode(const uint8_t* in);
};

// One 4-D volume (32 bytes on disk, little-endian).
struct VolumeInfo {
  int32_t frameCount = 0;
  int32_t firstFrame = 0;
  int32_t frameSize = 0;
  int32_t value = 0;
  uint8_t reserved[16] = {};
  void Encode(uint8_t* out) const;
  static VolumeInfo Decode(const uint8_t* in);
};

}  // namespace HImgDef

// The frame records of a cine buffer, oldest first. Used under the owning
// partition's lock.
class HPageInfo {
 public:
  virtual ~HPageInfo() = default;
  void Clear() { m_pages.clear(); }
  int32_t GetCount() const { return static_cast<int32_t>(m_pages.size()); }
  void Get(int32_t position, HImgDef::PageInfo& out) const { out = m_pages[static_cast<size_t>(position)]; }
  const HImgDef::PageInfo& At(int32_t position) const { return m_pages[static_cast<size_t>(position)]; }
  const HImgDef::PageInfo& Front() const { return m_pages.front(); }
  const HImgDef::PageInfo& Back() const { return m_pages.back(); }
  void PushBack(const HImgDef::PageInfo& page) { m_pages.push_back(page); }
  void PopFront() {
    if (!m_pages.empty()) m_pages.pop_front();
  }

 private:
  std::deque<HImgDef::PageInfo> m_pages;
};

// The volume records of a cine buffer, oldest first, with the current one.
class HVolumeInfo {
 public:
  virtual ~HVolumeInfo() = default;
  void Clear();
  int32_t GetCount() const { return static_cast<int32_t>(m_volumes.size()); }
  void Get(int32_t position, HImgDef::VolumeInfo& out) const { out = m_volumes[static_cast<size_t>(position)]; }
  void PushBack(const HImgDef::VolumeInfo& volume);
  void PopFront();
  void SetCurrent(int32_t position);
  int32_t GetCurrent() const { return m_current; }

 private:
  std::deque<HImgDef::VolumeInfo> m_volumes;
  int32_t m_current = 0;
};
