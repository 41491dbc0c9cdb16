/*
 * Keeps a registry of cine partitions and stores their frames, either in a memory ring or as a
 * read-only section of a file. A partition adds running indices, a hold mark and lock counting to
 * its buffer, which does the actual storing. The device finds partitions under m_listLock, but
 * their frames are guarded by a sync object per key, which is taken before m_listLock when both
 * are needed. The hold count lets removal tell a partition in use by its own thread from a free
 * one. DivideBcBlocks re-cuts two shared blocks among the B and colour partitions.
 */
#include "zivudid/component/ultrasys/src/algorithm/HRealCineDevice.h"

#include <algorithm>
#include <cstring>
#include <tuple>
#include <utility>

#include "zivudid/component/ultrasys/src/algorithm/HFileInterface.h"
#include "zivudid/component/ultrasys/src/algorithm/HImgFactory.h"
#include "zivudid/peripheral/file/HByteOrder.h"

namespace {

int64_t GetLE64(const uint8_t* p) {
  // Joined as unsigned halves, low word first, so a set top bit in the low word does not spread
  // into the high one.
  return static_cast<int64_t>(static_cast<uint64_t>(GetLE32(p)) | static_cast<uint64_t>(GetLE32(p + 4)) << 32);
}

void PutLE64(uint8_t* p, int64_t v) {
  PutLE32(p, static_cast<uint32_t>(static_cast<uint64_t>(v)));
  PutLE32(p + 4, static_cast<uint32_t>(static_cast<uint64_t>(v) >> 32));
}

// True when [offset, offset + length) lies inside a file of fileSize bytes;
// every value is checked before it is added, so nothing overflows.
bool FitsInFile(int64_t offset, int64_t length, int64_t fileSize) {
  // A 128-byte file takes 32 bytes at offset 96 but not 33; length 0 at offset 128 still fits.
  return offset >= 0 && length >= 0 && offset <= fileSize && length <= fileSize - offset;
}

}  // namespace

// ------------------------------------------------------------ file header

HRealCineFileHeader HRealCineFileHeader::Decode(const uint8_t* bytes) {
  // Nothing is range-checked here: counts and offsets come out as stored, possibly negative, and
  // HRealCineFile tests them against the file size before using them.
  HRealCineFileHeader h;
  std::memcpy(h.raw, bytes, CINE_HEADER_BYTES);
  h.frameCount = static_cast<int32_t>(GetLE32(bytes));
  h.volumeCount = static_cast<int32_t>(GetLE32(bytes + 4));
  h.totalBytes = GetLE64(bytes + 8);
  h.dataOffset = GetLE64(bytes + 16);
  h.pageTableOffset = GetLE64(bytes + 24);
  h.volumeTableOffset = GetLE64(bytes + 32);
  h.paramOffset = GetLE64(bytes + 40);
  h.pageBytes = static_cast<int32_t>(GetLE32(bytes + 48));
  h.volumeBytes = static_cast<int32_t>(GetLE32(bytes + 52));
  h.paramBytes = static_cast<int32_t>(GetLE32(bytes + 56));
  h.frameSize = static_cast<int32_t>(GetLE32(bytes + 60));
  return h;
}

void HRealCineFileHeader::Encode(uint8_t* out) const {
  // raw goes first: the fields then overwrite bytes 0-63, while 64-95 come out as they were read.
  std::memcpy(out, raw, CINE_HEADER_BYTES);
  PutLE32(out, static_cast<uint32_t>(frameCount));
  PutLE32(out + 4, static_cast<uint32_t>(volumeCount));
  PutLE64(out + 8, totalBytes);
  PutLE64(out + 16, dataOffset);
  PutLE64(out + 24, pageTableOffset);
  PutLE64(out + 32, volumeTableOffset);
  PutLE64(out + 40, paramOffset);
  PutLE32(out + 48, static_cast<uint32_t>(pageBytes));
  PutLE32(out + 52, static_cast<uint32_t>(volumeBytes));
  PutLE32(out + 56, static_cast<uint32_t>(paramBytes));
  PutLE32(out + 60, static_cast<uint32_t>(frameSize));
}

// ----------------------------------------------------------------- buffers

HRealCineBuffer::HRealCineBuffer() : m_volumes(std::make_unique<HVolumeInfo>()), m_pages(std::make_unique<HPageInfo>()) {}
HRealCineBuffer::~HRealCineBuffer() = default;

HRealCineMemory::HRealCineMemory(uint8_t* base, int64_t capacityBytes) : m_base(base), m_capacity(capacityBytes) {}

// Appends the frame that follows the newest, or overwrites a held one in place. With frames 3 to 7
// held, 8 appends, 5 overwrites, and 2 or 9 is refused. An empty ring takes only index 0.
bool HRealCineMemory::Write(const void* data, int32_t size, int32_t index) {
  if (size < 0 || !data) return false;
  if ((m_count == 0 && index == 0) || (m_count > 0 && index == GetLastIndex() + 1)) return Append(data, size, index);
  if (m_count == 0 || index < m_first || index > GetLastIndex()) return false;
  // Held frames are numbered without gaps, so the distance from m_first is the position in the
  // page table.
  const HImgDef::PageInfo& page = m_pages->At(index - m_first);
  // A frame never grows into its neighbour's bytes.
  if (size > page.size) return false;
  std::memcpy(m_base + page.offset, data, static_cast<size_t>(size));
  return true;
}

// Works out where Append would place the frame without changing anything. Example: 100 bytes hold
// frame 2 at 0 and frame 1 at 40, 40 bytes each. The next 40 bytes would start at 40, so the
// answer is 1.
int32_t HRealCineMemory::NewestDroppedBy(int32_t size) const {
  if (!m_base || m_count == 0 || size < 0 || size > m_capacity) return -1;
  const HImgDef::PageInfo& last = m_pages->Back();
  int64_t begin = last.offset + last.size;
  bool wrapped = m_wrapped;
  if (begin + size > m_capacity) {
    begin = 0;
    wrapped = true;
  }
  // Until the ring has wrapped, the bytes behind the newest frame have not been used, so nothing
  // is pushed out.
  if (!wrapped) return -1;
  // As Append drops them: the oldest frames while they share its bytes.
  int32_t dropped = -1;
  for (int32_t k = 0; k < m_count; ++k) {
    const HImgDef::PageInfo& page = m_pages->At(k);
    if (!(page.offset < begin + size && page.offset + page.size > begin)) break;
    dropped = page.frameNo;
  }
  return dropped;
}

bool HRealCineMemory::Append(const void* data, int32_t size, int32_t index) {
  // A ring without a block refuses each frame here, so its count stays 0 and the other methods
  // never reach m_base.
  if (!m_base || size > m_capacity) return false;
  HImgDef::PageInfo page;
  page.frameNo = index;
  page.size = size;
  if (m_count > 0) {
    const HImgDef::PageInfo& last = m_pages->Back();
    page.offset = last.offset + last.size;
    // A frame is not split across the end of the block. With 100 bytes and frames of 40, frame 2
    // would end at 120, so it starts at 0 and takes the place of frame 0. m_wrapped then stays set
    // until Clear.
    if (page.offset + size > m_capacity) {
      page.offset = 0;
      m_wrapped = true;
    }
  }
  m_pages->PushBack(page);
  if (m_wrapped) {
    // Older frames that the new one overlaps go; frames of any size are
    // handled, so no two held frames ever share bytes.
    const int64_t begin = page.offset, end = page.offset + size;
    // The new page is already in the table, so stopping at one entry keeps it from being dropped
    // itself.
    while (m_pages->GetCount() > 1) {
      const HImgDef::PageInfo& front = m_pages->Front();
      bool overlaps = front.offset < end && front.offset + front.size > begin;
      if (!overlaps) break;
      m_pages->PopFront();
    }
  }
  m_count = m_pages->GetCount();
  if (m_count > 0) m_first = m_pages->Front().frameNo;
  if (size > 0) std::memcpy(m_base + page.offset, data, static_cast<size_t>(size));
  return true;
}

bool HRealCineMemory::Read(void* destination, int32_t size, int32_t index) {
  if (m_count == 0 || index < m_first || index > GetLastIndex() || size < 0 || !destination) return false;
  const HImgDef::PageInfo& page = m_pages->At(index - m_first);
  if (page.offset + size > m_capacity) return false;
  std::memcpy(destination, m_base + page.offset, static_cast<size_t>(size));
  return true;
}

// Only the bookkeeping is dropped; the frame bytes stay in the block until overwritten. Numbering
// must start again at 0, the one index Write takes when empty.
void HRealCineMemory::Clear() {
  m_wrapped = false;
  m_first = 0;
  m_count = 0;
  m_pages->Clear();
}

HRealCineFile::HRealCineFile(const char* path, const uint8_t* header, std::unique_ptr<HFileInterface> file)
    : m_file(std::move(file)) {
  // m_path starts zeroed and is one byte longer than the copy limit, so a path cut at the limit is
  // still terminated.
  if (path) std::strncpy(m_path, path, CINE_PATH_MAX);
  if (header) m_header = HRealCineFileHeader::Decode(header);
  // Without an open file the page table stays empty, and Read then refuses every index.
  if (!m_file || !m_file->Open(m_path, IMG_FILE_READ)) return;
  m_fileSize = m_file->GetSize();
  if (m_fileSize < 0) m_fileSize = 0;
  // The declared counts hold only as far as the file really has records.
  if (m_header.frameCount >= 1 && FitsInFile(m_header.pageTableOffset, 0, m_fileSize)) {
    int64_t fit = (m_fileSize - m_header.pageTableOffset) / HImgDef::RECORD_BYTES;
    // With room for 4 records behind the table offset, a declared 10 becomes 4.
    int64_t n = m_header.frameCount < fit ? m_header.frameCount : fit;
    std::vector<uint8_t> bytes(static_cast<size_t>(n) * HImgDef::RECORD_BYTES);
    if (n > 0 && m_file->Seek(m_header.pageTableOffset, 0) == m_header.pageTableOffset &&
        m_file->Read(bytes.data(), static_cast<int32_t>(bytes.size())) == static_cast<int32_t>(bytes.size())) {
      m_pageTable.reserve(static_cast<size_t>(n));
      for (int64_t i = 0; i < n; ++i) m_pageTable.push_back(HImgDef::PageInfo::Decode(&bytes[static_cast<size_t>(i) * 32]));
    }
  }
  // The page table is read in one piece, so a short read leaves it empty and a positive frameCount
  // drops to 0.
  if (m_header.frameCount > static_cast<int32_t>(m_pageTable.size())) m_header.frameCount = static_cast<int32_t>(m_pageTable.size());
  uint8_t record[HImgDef::RECORD_BYTES];
  for (int32_t i = 0; i < m_header.volumeCount; ++i) {
    int64_t at = m_header.volumeTableOffset + static_cast<int64_t>(HImgDef::RECORD_BYTES) * i;
    // Checks the table from its start through record i; i + 1LL is 64-bit, so it cannot overflow.
    // Unlike the page table, volume records are read singly, and those before the first failure
    // are kept.
    if (!FitsInFile(m_header.volumeTableOffset, static_cast<int64_t>(HImgDef::RECORD_BYTES) * (i + 1LL), m_fileSize)) break;
    if (m_file->Seek(at, 0) != at || m_file->Read(record, HImgDef::RECORD_BYTES) != HImgDef::RECORD_BYTES) break;
    m_volumes->PushBack(HImgDef::VolumeInfo::Decode(record));
  }
}

HRealCineFile::~HRealCineFile() {
  if (m_file) m_file->Close();
}

bool HRealCineFile::Read(void* destination, int32_t size, int32_t index) {
  if (!m_file || !destination || index < 0 || index >= static_cast<int32_t>(m_pageTable.size()) || size < 0) return false;
  const HImgDef::PageInfo& page = m_pageTable[static_cast<size_t>(index)];
  // page.offset counts from dataOffset. Each part is checked before the two are added, so the sum
  // cannot overflow. In a 1000-byte file with dataOffset 200, a page at 700 lies at 900, and a
  // read of 100 bytes fits but 101 does not.
  if (!FitsInFile(m_header.dataOffset, 0, m_fileSize) || !FitsInFile(page.offset, 0, m_fileSize - m_header.dataOffset))
    return false;
  int64_t at = m_header.dataOffset + page.offset;
  if (!FitsInFile(at, size, m_fileSize)) return false;
  if (m_file->Seek(at, 0) != at) return false;
  return m_file->Read(destination, size) == size;
}

// --------------------------------------------------------------- partition

HRealCinePartition::HRealCinePartition(const HRealCinePartitionDesc& desc, std::unique_ptr<HRealCineBuffer> buffer,
                                       HSyncObject* sync)
    : m_buffer(std::move(buffer)),
      m_sync(sync),
      m_totalBytes(desc.totalBytes),
      m_start(desc.storage == CINE_STORAGE_MEMORY ? desc.block : nullptr),
      m_frameSize(desc.frameSize),
      m_capacity(desc.frameSize > 0 ? static_cast<int32_t>(desc.totalBytes / desc.frameSize) : 0),
      m_storage(desc.storage),
      m_kind(desc.kind),
      m_index(desc.index) {}

HRealCinePartition::~HRealCinePartition() = default;

void HRealCinePartition::Lock() {
  m_sync->Lock();
  // Counted only once the lock is held, so the count tells RemoveKey about holds of the thread
  // that owns the lock.
  ++m_holds;
}

void HRealCinePartition::Unlock() {
  // Must come before the release: as soon as the sync object is free, another thread may remove
  // and delete this partition.
  --m_holds;
  m_sync->Unlock();
}

bool HRealCinePartition::WriteFrame(const void* data, int32_t size, int32_t index) {
  if (index == -1) {
    // m_next moves on only after success, so a refused frame leaves no gap in the numbering. A
    // write with an explicit index changes neither m_next nor m_lastWritten.
    if (!m_buffer->Write(data, size, m_next)) return false;
    m_lastWritten = m_next;
    ++m_next;
    return true;
  }
  return m_buffer->Write(data, size, index);
}

bool HRealCinePartition::ReadFrame(void* destination, int32_t size, int32_t index) {
  return m_buffer->Read(destination, size, index == -1 ? m_lastWritten : index);
}

void HRealCinePartition::Reset() {
  m_lastWritten = 0;
  m_next = 0;
  m_heldFrom = -1;
  // Goes together with m_next = 0: a ring still holding later frames would refuse the restarted
  // numbering.
  m_buffer->Clear();
}

void HRealCinePartition::KeepNewest() {
  std::vector<uint8_t> newest;
  if (m_storage == CINE_STORAGE_MEMORY && m_buffer->GetCount() > 0) {
    // The copy is taken before Reset, which empties the page table needed to find the frame. With
    // frames 40 to 57 held, 57 comes back as frame 0 and the next append is 1. A newest frame of
    // zero bytes is not kept.
    newest.resize(static_cast<size_t>(std::max(m_buffer->GetPageInfo()->Back().size, 0)));
    if (!m_buffer->Read(newest.data(), static_cast<int32_t>(newest.size()), m_buffer->GetLastIndex())) newest.clear();
  }
  Reset();
  if (!newest.empty()) WriteFrame(newest.data(), static_cast<int32_t>(newest.size()), -1);
}

void HRealCinePartition::SetFrameSize(int32_t size) {
  m_frameSize = size;
  m_capacity = size > 0 ? static_cast<int32_t>(m_totalBytes / size) : 0;
  m_lastWritten = 0;
  m_next = 0;
  m_heldFrom = -1;
}

bool HRealCinePartition::WouldDropHeld(int32_t size) const {
  // The newest dropped index is enough to decide: held from 12, dropping up to 11 is allowed,
  // dropping up to 12 is not.
  return m_heldFrom >= 0 && m_buffer->NewestDroppedBy(size) >= m_heldFrom;
}

int32_t HRealCinePartition::HeldFrameSize(int32_t index) {
  const int32_t first = m_buffer->GetFirstIndex();
  if (m_storage != CINE_STORAGE_MEMORY || m_buffer->GetCount() == 0 || index < first || index > m_buffer->GetLastIndex())
    return -1;
  return m_buffer->GetPageInfo()->At(index - first).size;
}

void HRealCinePartition::PlaceIn(uint8_t* block, int64_t bytes) {
  bytes = block ? std::max<int64_t>(bytes, 0) : 0;
  // Replacing the buffer destroys the old one with its pages and volume records, and closes the
  // file of a file section. The block itself stays owned by the caller and must outlive this use.
  m_buffer = std::make_unique<HRealCineMemory>(block, bytes);
  m_storage = CINE_STORAGE_MEMORY;
  m_totalBytes = bytes;
  m_start = block;
  // Restarts the numbering at 0 and derives the capacity from the new m_totalBytes, so it has to
  // follow the lines above.
  SetFrameSize(m_frameSize);
}

// ------------------------------------------------------------------ device

HRealCineDevice& HRealCineDevice::GetInstance() {
  static HRealCineDevice device;
  return device;
}

HRealCineDevice::HRealCineDevice() : m_syncs(std::make_unique<HSyncObjectList>()) {}

// m_list holds plain pointers, so the partitions are deleted here, while the sync objects they
// point to still exist.
HRealCineDevice::~HRealCineDevice() { RemovePartition(-1, -1); }

// The caller must hold m_listLock, and the result points into m_list, so it is valid only until
// that lock is released. Index -1 gives the earliest created partition of the kind.
HRealCineDevice::PartitionInfo* HRealCineDevice::FindLocked(int32_t kind, int32_t index) {
  for (PartitionInfo& info : m_list)
    if (info.kind == kind && (index == -1 || info.index == index)) return &info;
  return nullptr;
}

bool HRealCineDevice::CreatePartition(const HRealCinePartitionDesc& desc) {
  // The buffer is built before m_listLock is taken, so opening and reading a cine file does not
  // stall lookups. If the key turns out to exist, the buffer is destroyed on return.
  std::unique_ptr<HRealCineBuffer> buffer;
  if (desc.storage == CINE_STORAGE_MEMORY) {
    buffer = std::make_unique<HRealCineMemory>(desc.block, desc.totalBytes);
  } else if (desc.storage == CINE_STORAGE_FILE) {
    std::unique_ptr<HFileInterface> file;
    if (HImgFactory* f = HImgFactory::GetInstance()) file.reset(f->CreateFileInterface(0, 0));
    buffer = std::make_unique<HRealCineFile>(desc.path, desc.header, std::move(file));
  } else {
    return false;
  }
  HSyncObject* sync = m_syncs->GetSyncObject(desc.kind, desc.index);
  std::lock_guard<std::mutex> guard(m_listLock);
  for (const PartitionInfo& info : m_list)
    if (info.kind == desc.kind && info.index == desc.index) return false;
  m_list.push_back({desc.kind, desc.index, new HRealCinePartition(desc, std::move(buffer), sync)});
  return true;
}

HRealCinePartition* HRealCineDevice::GetCineMemory(int32_t kind, int32_t index) {
  std::lock_guard<std::mutex> guard(m_listLock);
  PartitionInfo* info = FindLocked(kind, index);
  return info ? info->partition : nullptr;
}

HRealCinePartition* HRealCineDevice::LockCineMemory(int32_t kind, int32_t index) {
  int32_t exactIndex;
  {
    std::lock_guard<std::mutex> guard(m_listLock);
    PartitionInfo* info = FindLocked(kind, index);
    if (!info) return nullptr;
    // Turns -1 into a real index, as sync objects are kept per exact key. If that partition is
    // gone at the second look, the result is null even when others of the kind exist.
    exactIndex = info->index;
  }
  // The key's sync object outlives every partition of the key; taking it
  // first and looking again under it means no removal can run in between.
  HSyncObject* sync = m_syncs->GetSyncObject(kind, exactIndex);
  // Waited for without m_listLock: its holder may itself need the list, and the two threads would
  // block each other.
  sync->Lock();
  HRealCinePartition* partition = nullptr;
  {
    std::lock_guard<std::mutex> guard(m_listLock);
    if (PartitionInfo* info = FindLocked(kind, exactIndex)) partition = info->partition;
  }
  if (!partition) {
    sync->Unlock();
    return nullptr;
  }
  // Counts the hold directly, since the sync object is already taken; calling Lock would take it
  // twice for the caller's single Unlock.
  ++partition->m_holds;
  return partition;
}

bool HRealCineDevice::RemoveKey(int32_t kind, int32_t index) {
  HSyncObject* sync = m_syncs->GetSyncObject(kind, index);
  // Waits until other threads have let the partition go, and keeps new ones out until the delete
  // below is done.
  HSyncGuard held(*sync);
  HRealCinePartition* victim = nullptr;
  {
    std::lock_guard<std::mutex> guard(m_listLock);
    for (auto it = m_list.begin(); it != m_list.end(); ++it) {
      if (it->kind != kind || it->index != index) continue;
      // Only this thread can hold it now: it is in use by its own caller.
      if (it->partition->m_holds > 0) return false;
      victim = it->partition;
      m_list.erase(it);
      break;
    }
  }
  // Runs outside m_listLock, so closing a file does not hold up the registry. A key no longer
  // listed leaves victim null, and the call still succeeds.
  delete victim;
  return true;
}

void HRealCineDevice::DivideBcBlocks(int32_t n) {
  if (n < 1) return;
  n = std::min(n, kBcAreas);
  // Held to the end, so two divisions cannot mix their shares.
  std::lock_guard<std::mutex> guard(m_bcLock);
  if (!m_bBlock) m_bBlock = std::make_unique<uint8_t[]>(static_cast<size_t>(kBBlockBytes));
  if (!m_colourBlock) m_colourBlock = std::make_unique<uint8_t[]>(static_cast<size_t>(kColourBlockBytes));
  m_bcShares = n;
  for (int32_t i = 0; i < kBcAreas; ++i)
    for (const auto& [kind, block, bytes] : {std::tuple{CINE_KIND_2D, m_bBlock.get(), kBBlockBytes},
                                             std::tuple{CINE_KIND_COLOUR, m_colourBlock.get(), kColourBlockBytes}}) {
      // Rounded down: 52428800 bytes in 3 shares gives 17476266 each, with area 2 starting at
      // 34952532 and the last 2 bytes unused.
      const int64_t share = bytes / n;
      if (HRealCinePartition* cine = LockCineMemory(kind, i)) {
        if (i < n)
          cine->PlaceIn(block + share * i, share);
        else
          cine->PlaceIn(nullptr, 0);
        cine->Unlock();
      }
    }
}

bool HRealCineDevice::RemovePartition(int32_t kind, int32_t index) {
  // The keys are collected first because RemoveKey takes m_listLock itself, which a std::mutex
  // does not allow twice in one thread, and erases from m_list.
  std::vector<std::pair<int32_t, int32_t>> keys;
  {
    std::lock_guard<std::mutex> guard(m_listLock);
    for (const PartitionInfo& info : m_list)
      if (kind == -1 || (info.kind == kind && (index == -1 || info.index == index)))
        keys.emplace_back(info.kind, info.index);
  }
  bool all = true;
  for (const auto& key : keys)
    if (!RemoveKey(key.first, key.second)) all = false;
  return all;
}
