/*
 * Implements the re-entrant lock, the list that makes one lock object per key, and the records of
 * cine memories. Page and volume records are turned into 32 little-endian bytes and back field by
 * field, so the layout does not depend on the machine's byte order. HVolumeInfo moves its current
 * position along as volumes come and go.
 */
#include "zivudid/component/ultrasys/src/algorithm/HSyncObject.h"

#include <cstring>

#include "pal/HLock.h"
#include "zivudid/peripheral/file/HByteOrder.h"

HSyncObject::HSyncObject() : m_lock(std::make_unique<HOperationSystem::HLock>()) {}
// Defined here because unique_ptr needs the complete HLock type to destroy it, and the header only
// declares that type.
HSyncObject::~HSyncObject() = default;
void HSyncObject::Lock() { m_lock->Lock(); }
void HSyncObject::Unlock() { m_lock->Unlock(); }

HSyncObjectList::~HSyncObjectList() {
  for (SyncObjectInfo& info : m_list) delete info.sync;
}

HSyncObject* HSyncObjectList::GetSyncObject(int32_t kind, int32_t index) {
  // Held over search and append, so two threads asking for a new key at once get the same object.
  std::lock_guard<std::mutex> guard(m_listLock);
  for (const SyncObjectInfo& info : m_list)
    if (info.kind == kind && info.index == index) return info.sync;
  auto* sync = new HSyncObject;
  m_list.push_back({kind, index, sync});
  return sync;
}

namespace HImgDef {

// The caller provides RECORD_BYTES bytes. The offset goes out low half first: 0x100000002 puts 2
// at byte 8 and 1 at byte 12.
void PageInfo::Encode(uint8_t* out) const {
  PutLE32(out, static_cast<uint32_t>(frameNo));
  PutLE32(out + 4, static_cast<uint32_t>(size));
  PutLE32(out + 8, static_cast<uint32_t>(static_cast<uint64_t>(offset)));
  PutLE32(out + 12, static_cast<uint32_t>(static_cast<uint64_t>(offset) >> 32));
  std::memcpy(out + 16, reserved, sizeof reserved);
}

PageInfo PageInfo::Decode(const uint8_t* in) {
  PageInfo p;
  p.frameNo = static_cast<int32_t>(GetLE32(in));
  p.size = static_cast<int32_t>(GetLE32(in + 4));
  // The high half is widened before the shift, as shifting a 32-bit value by 32 is undefined.
  p.offset = static_cast<int64_t>(static_cast<uint64_t>(GetLE32(in + 8)) | static_cast<uint64_t>(GetLE32(in + 12)) << 32);
  std::memcpy(p.reserved, in + 16, sizeof p.reserved);
  return p;
}

void VolumeInfo::Encode(uint8_t* out) const {
  PutLE32(out, static_cast<uint32_t>(frameCount));
  PutLE32(out + 4, static_cast<uint32_t>(firstFrame));
  PutLE32(out + 8, static_cast<uint32_t>(frameSize));
  PutLE32(out + 12, static_cast<uint32_t>(value));
  std::memcpy(out + 16, reserved, sizeof reserved);
}

VolumeInfo VolumeInfo::Decode(const uint8_t* in) {
  VolumeInfo v;
  v.frameCount = static_cast<int32_t>(GetLE32(in));
  v.firstFrame = static_cast<int32_t>(GetLE32(in + 4));
  v.frameSize = static_cast<int32_t>(GetLE32(in + 8));
  v.value = static_cast<int32_t>(GetLE32(in + 12));
  std::memcpy(v.reserved, in + 16, sizeof v.reserved);
  return v;
}

}  // namespace HImgDef

void HVolumeInfo::Clear() {
  m_volumes.clear();
  m_current = 0;
}

// The newest volume becomes the current one, whatever SetCurrent chose before.
void HVolumeInfo::PushBack(const HImgDef::VolumeInfo& volume) {
  m_volumes.push_back(volume);
  m_current = GetCount() - 1;
}

// Removing the oldest also moves the current position to the newest volume: with 3 volumes it
// becomes 1, with one or none 0.
void HVolumeInfo::PopFront() {
  if (!m_volumes.empty()) m_volumes.pop_front();
  m_current = m_volumes.empty() ? 0 : GetCount() - 1;
}

// Positions outside the list are ignored and the old one stays.
void HVolumeInfo::SetCurrent(int32_t position) {
  if (position >= 0 && position < GetCount()) m_current = position;
}
