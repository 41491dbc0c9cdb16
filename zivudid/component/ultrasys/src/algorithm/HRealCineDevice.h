#pragma once
// The engine's cine memories: one registry of partitions keyed by (kind,
// index), each a ring of frames in a block its creator owns, or a read-only
// view of one section of a saved cine file. Each key has its own sync object;
// every frame operation runs between Lock and Unlock of the partition.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "zivudid/component/ultrasys/src/algorithm/HSyncObject.h"

class HFileInterface;

// Cine kinds used by the engine.
constexpr int32_t CINE_KIND_2D = 1;
constexpr int32_t CINE_KIND_COLOUR = 2;
constexpr int32_t CINE_KIND_M = 3;
constexpr int32_t CINE_KIND_PW = 4;
constexpr int32_t CINE_KIND_CW = 5;
constexpr int32_t CINE_KIND_ECG = 6;
constexpr int32_t CINE_KIND_4D = 8;
constexpr int32_t CINE_KIND_AM = 9;
constexpr int32_t CINE_KIND_PRE_2D = 12;

constexpr uint8_t CINE_STORAGE_MEMORY = 1;
constexpr uint8_t CINE_STORAGE_FILE = 2;
constexpr int32_t CINE_HEADER_BYTES = 96;
constexpr int32_t CINE_PATH_MAX = 259;

// The 96-byte header of one (kind, index) section of a cine file; the
// reserved bytes 64-95 stay as they were read.
struct HRealCineFileHeader {
  int32_t frameCount = 0;
  int32_t volumeCount = 0;
  int64_t totalBytes = 0;
  int64_t dataOffset = 0;
  int64_t pageTableOffset = 0;
  int64_t volumeTableOffset = 0;
  int64_t paramOffset = 0;
  int32_t pageBytes = 0;
  int32_t volumeBytes = 0;
  int32_t paramBytes = 0;
  int32_t frameSize = 0;
  uint8_t raw[CINE_HEADER_BYTES] = {};
  static HRealCineFileHeader Decode(const uint8_t* bytes);
  void Encode(uint8_t* out) const;
};

struct HRealCinePartitionDesc {
  uint8_t kind = 0;
  uint8_t index = 0;
  uint8_t storage = 0;
  int64_t totalBytes = 0;
  int32_t frameSize = 0;
  int32_t frameCapacity = 0;  // informative
  uint8_t* block = nullptr;   // memory: the creator's block
  const char* path = nullptr; // file: the cine file
  const uint8_t* header = nullptr;  // file: the section's 96-byte header
};

class HRealCineBuffer {
 public:
  HRealCineBuffer();
  virtual ~HRealCineBuffer();
  // False when the frame was refused (outside the held range, or larger
  // than its place).
  virtual bool Write(const void* data, int32_t size, int32_t index) = 0;
  virtual bool Read(void* destination, int32_t size, int32_t index) = 0;
  virtual int32_t GetFirstIndex() = 0;
  virtual int32_t GetLastIndex() = 0;
  virtual void Clear() = 0;
  virtual int32_t GetCount() = 0;
  // The newest held frame that appending `size` bytes would push out; -1
  // when it would push out none.
  virtual int32_t NewestDroppedBy(int32_t) const { return -1; }
  HVolumeInfo* GetVolumeInfo() { return m_volumes.get(); }
  HPageInfo* GetPageInfo() { return m_pages.get(); }

 protected:
  std::unique_ptr<HVolumeInfo> m_volumes;
  std::unique_ptr<HPageInfo> m_pages;
};

class HRealCineMemory : public HRealCineBuffer {
 public:
  HRealCineMemory(uint8_t* base, int64_t capacityBytes);
  bool Write(const void* data, int32_t size, int32_t index) override;
  bool Read(void* destination, int32_t size, int32_t index) override;
  int32_t GetFirstIndex() override { return m_first; }
  int32_t GetLastIndex() override { return m_first + m_count - 1; }
  void Clear() override;
  int32_t GetCount() override { return m_count; }
  int32_t NewestDroppedBy(int32_t size) const override;
  bool IsWrapped() const { return m_wrapped; }

 private:
  bool Append(const void* data, int32_t size, int32_t index);
  uint8_t* m_base;
  int64_t m_capacity;
  bool m_wrapped = false;
  int32_t m_first = 0;
  int32_t m_count = 0;
};

class HRealCineFile : public HRealCineBuffer {
 public:
  // file: the opened-for-nothing file object of the image factory (owned);
  // null makes a section whose reads fail.
  HRealCineFile(const char* path, const uint8_t* header, std::unique_ptr<HFileInterface> file);
  ~HRealCineFile() override;
  bool Write(const void*, int32_t, int32_t) override { return false; }
  bool Read(void* destination, int32_t size, int32_t index) override;
  int32_t GetFirstIndex() override { return 0; }
  int32_t GetLastIndex() override { return m_header.frameCount > 0 ? m_header.frameCount - 1 : 0; }
  void Clear() override {}
  int32_t GetCount() override { return m_header.frameCount; }
  const HRealCineFileHeader& Header() const { return m_header; }

 private:
  char m_path[CINE_PATH_MAX + 1] = {};
  HRealCineFileHeader m_header;
  std::unique_ptr<HFileInterface> m_file;
  int64_t m_fileSize = 0;
  // Filled only with records read whole from within the file.
  std::vector<HImgDef::PageInfo> m_pageTable;
};

class HRealCinePartition {
 public:
  HRealCinePartition(const HRealCinePartitionDesc& desc, std::unique_ptr<HRealCineBuffer> buffer, HSyncObject* sync);
  virtual ~HRealCinePartition();
  HRealCinePartition(const HRealCinePartition&) = delete;
  HRealCinePartition& operator=(const HRealCinePartition&) = delete;

  void Lock();
  void Unlock();
  // The operations below expect the caller to hold the lock.
  // index -1 appends with the next running index.
  bool WriteFrame(const void* data, int32_t size, int32_t index);
  // index -1 reads the last written frame.
  bool ReadFrame(void* destination, int32_t size, int32_t index);
  int32_t GetFirstIndex() { return m_buffer->GetFirstIndex(); }
  int32_t GetLastIndex() { return m_buffer->GetLastIndex(); }
  int32_t GetFrameCount() { return m_buffer->GetCount(); }
  int32_t GetFrameSize() const { return m_frameSize; }
  // The size the held frame `index` was written at; -1 when it is not held
  // in memory.
  int32_t HeldFrameSize(int32_t index);
  int32_t GetCapacity() const { return m_capacity; }
  int64_t GetTotalBytes() const { return m_totalBytes; }
  // Where a memory ring's bytes start (null for a file section).
  const uint8_t* GetStart() const { return m_start; }
  int32_t GetLastWritten() const { return m_lastWritten; }
  HVolumeInfo* GetVolumeInfo() { return m_buffer->GetVolumeInfo(); }
  HRealCineBuffer* GetBuffer() { return m_buffer.get(); }
  void Reset();
  // Empties the partition but for its newest frame, which stays readable as
  // the first of a new run (the picture an image stands on while its kind is
  // not scanned). A partition without frames, or not in memory, is reset.
  void KeepNewest();
  // A channel whose image stands frozen while others scan: a new live period
  // or a new scan mode leaves its frames and cut as they are.
  // A reader that must take every frame (a sweep keeping its frames) holds
  // them from `index` on (-1: none held); a writer that must lose none
  // asks first whether its frame would push out one still held. Emptied or
  // re-sized, the partition holds none.
  void HoldFrom(int32_t index) { m_heldFrom = index; }
  bool WouldDropHeld(int32_t size) const;
  void SetStanding(bool on) { m_standing = on; }
  bool IsStanding() const { return m_standing; }
  void SetFrameSize(int32_t size);
  // Empties the partition and gives it `bytes` from `block` (none with a
  // null block) at its frame size; a file section becomes a memory ring.
  void PlaceIn(uint8_t* block, int64_t bytes);
  int32_t GetStorage() const { return m_storage; }
  int32_t GetKind() const { return m_kind; }
  int32_t GetIndex() const { return m_index; }

 private:
  friend class HRealCineDevice;
  std::unique_ptr<HRealCineBuffer> m_buffer;
  HSyncObject* m_sync;
  int64_t m_totalBytes;
  const uint8_t* m_start;
  int32_t m_frameSize;
  int32_t m_lastWritten = 0;
  int32_t m_next = 0;
  int32_t m_capacity;
  int32_t m_storage;
  int32_t m_kind;
  int32_t m_index;
  bool m_standing = false;
  int32_t m_heldFrom = -1;
  // Holds of the partition's lock (changed only by the thread holding it).
  std::atomic<int32_t> m_holds{0};
};

class HRealCineDevice {
 public:
  struct PartitionInfo {
    int32_t kind;
    int32_t index;
    HRealCinePartition* partition;
  };

  static HRealCineDevice& GetInstance();
  virtual ~HRealCineDevice();

  // False for an unknown storage or when a partition of that key exists.
  bool CreatePartition(const HRealCinePartitionDesc& desc);
  // kind -1 every partition, index -1 every partition of the kind. A
  // partition whose lock the calling thread holds is kept (false); one held
  // by another thread is removed once that thread has let it go.
  bool RemovePartition(int32_t kind, int32_t index);
  // The first partition of the kind whose index matches (or -1). The pointer
  // is for callers that also create and remove partitions; others use
  // LockCineMemory.
  HRealCinePartition* GetCineMemory(int32_t kind, int32_t index);
  // As GetCineMemory, and returns the partition locked, so that it cannot
  // be removed before the caller unlocks it; null when there is none.
  HRealCinePartition* LockCineMemory(int32_t kind, int32_t index);
  HSyncObjectList& SyncObjects() { return *m_syncs; }

  // The B and colour frames of the shown B images: one block of each,
  // allocated on first use, cut into n equal shares in area order. Area i's
  // B channel and then its colour channel are emptied and take share i at
  // their frame size. The channels from n on hold nothing, so that none of
  // them overlaps a share in use. n < 1 changes nothing.
  static constexpr int32_t kBcAreas = 4;
  static constexpr int64_t kBBlockBytes = 52428800;
  static constexpr int64_t kColourBlockBytes = 10485760;
  void DivideBcBlocks(int32_t n);
  // How many shares the blocks are cut into now (what new channels take).
  int32_t GetBcShares() const { return m_bcShares.load(); }

 private:
  HRealCineDevice();
  PartitionInfo* FindLocked(int32_t kind, int32_t index);
  bool RemoveKey(int32_t kind, int32_t index);

  std::mutex m_listLock;
  std::vector<PartitionInfo> m_list;
  std::unique_ptr<HSyncObjectList> m_syncs;
  std::mutex m_bcLock;
  std::unique_ptr<uint8_t[]> m_bBlock;
  std::unique_ptr<uint8_t[]> m_colourBlock;
  std::atomic<int32_t> m_bcShares{kBcAreas};
};

// Holds a partition locked for one scope (null when there is none).
class HCineMemoryAccess {
 public:
  HCineMemoryAccess(int32_t kind, int32_t index)
      : m_partition(HRealCineDevice::GetInstance().LockCineMemory(kind, index)) {}
  ~HCineMemoryAccess() {
    if (m_partition) m_partition->Unlock();
  }
  HCineMemoryAccess(const HCineMemoryAccess&) = delete;
  HCineMemoryAccess& operator=(const HCineMemoryAccess&) = delete;
  HRealCinePartition* operator->() const { return m_partition; }
  explicit operator bool() const { return m_partition != nullptr; }
  HRealCinePartition* Get() const { return m_partition; }

 private:
  HRealCinePartition* m_partition;
};
