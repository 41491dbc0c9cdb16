#include "zivudid/peripheral/OpticalDiscFunc/isofs/HISOCacheMng.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "zivudid/peripheral/OpticalDiscFunc/Dvdrw/HScsiCmd.h"
#include "zivudid/peripheral/file/HByteOrder.h"
#include "zivudid/peripheral/file/HDrvSymbol.h"

namespace {
constexpr int32_t kSlotCount = 5;

bool DriveAddress(char drive, ScsiAddress& a) {
  int32_t packed = -1;
  if (!HDrvSymbol::Instance().GetDeviceAddress(drive, packed)) return false;
  a = UnpackScsiAddress(static_cast<uint32_t>(packed));
  return true;
}
}  // namespace

HISOCacheMng& HISOCacheMng::GetInstance() {
  static HISOCacheMng* cache = new HISOCacheMng();
  return *cache;
}

bool HISOCacheMng::LoadTracks(char drive) {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  ScsiAddress a;
  if (!DriveAddress(drive, a)) return false;
  uint8_t info[32] = {};
  if (!scsiReadDiscInformation(&a, info)) return false;
  uint32_t t = static_cast<uint32_t>(info[11]) << 8 | info[6];
  if (((info[2] >> 2) & 3) != 3) {
    if (t < 2) return false;
    --t;
  }
  Tracks tracks{drive, {}};
  for (uint32_t n = 1; n <= t; ++n) {
    uint8_t ti[48] = {};
    if (!scsiReadTrackInformation(&a, n, ti)) return false;
    const uint32_t first = GetBE32(ti + 8), size = GetBE32(ti + 24);
    const uint64_t end = static_cast<uint64_t>(first) + size;
    tracks.ranges.push_back({first, static_cast<uint32_t>(std::min<uint64_t>(end, 0xFFFFFFFFu))});
  }
  m_tracks.push_back(tracks);
  if (m_cache.empty()) {
    m_cache.resize(kSlotCount);
    m_data.assign(static_cast<size_t>(kSlotCount) * kSlotBlocks * 2048, 0);
  }
  for (size_t i = 0; i < m_cache.size(); ++i) m_cache[i] = Slot{-1, -1, m_data.data() + i * kSlotBlocks * 2048, 0, 0};
  m_counter = 0;
  return true;
}

bool HISOCacheMng::ReadInto(char drive, uint32_t block, uint32_t count, uint8_t* out) {
  ScsiAddress a;
  if (!DriveAddress(drive, a)) return false;
  ++m_driveReads;
  return scsiRead(&a, block, count, 2048, out) != 0;
}

void HISOCacheMng::Stamp(Slot& s) {
  s.stamp = ++m_counter;
  if (m_counter == std::numeric_limits<int32_t>::max()) {
    // The stamps start again from 1 before the counter could overflow, in
    // the order they had, so the slot filled longest ago still goes first.
    std::vector<Slot*> filled;
    for (Slot& x : m_cache) {
      if (x.drv == -1) x.stamp = 0;
      else filled.push_back(&x);
    }
    std::sort(filled.begin(), filled.end(), [](const Slot* a, const Slot* b) { return a->stamp < b->stamp; });
    m_counter = 0;
    for (Slot* x : filled) x->stamp = ++m_counter;
  }
}

void HISOCacheMng::SeedUseCounter(int32_t value) {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  m_counter = value;
}

bool HISOCacheMng::ReadSector(char drive, uint32_t block, const uint8_t** sector) {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  if (sector) *sector = nullptr;
  if (!sector || m_cache.empty()) return false;
  Slot* hit = nullptr;
  Slot* freeSlot = nullptr;
  Slot* oldest = nullptr;
  for (Slot& s : m_cache) {
    if (s.drv == drive && s.start >= 0 && block >= s.start && block < s.start + kSlotBlocks) {
      hit = &s;
      break;
    }
    if (s.drv == -1) freeSlot = &s;
    else if (!oldest || s.stamp < oldest->stamp) oldest = &s;
  }
  if (hit) {
    const uint32_t k = static_cast<uint32_t>(block - hit->start);
    uint8_t* at = hit->data + static_cast<size_t>(k) * 2048;
    if (!(hit->valid & (1u << (31 - k)))) {
      if (!ReadInto(drive, block, 1, at)) return false;
      hit->valid |= 1u << (31 - k);
      Stamp(*hit);
    }
    *sector = at;
    return true;
  }
  Slot* s = freeSlot ? freeSlot : oldest;
  s->valid = 0;
  const Tracks* tracks = nullptr;
  for (const Tracks& t : m_tracks)
    if (t.drive == drive) {
      tracks = &t;
      break;
    }
  if (!tracks) return false;
  auto it = std::upper_bound(tracks->ranges.begin(), tracks->ranges.end(), block,
                             [](uint32_t b, const Range& r) { return b < r.first; });
  if (it == tracks->ranges.begin()) return false;
  --it;
  if (block >= it->end) return false;
  const uint32_t start = it->first + kSlotBlocks * ((block - it->first) / kSlotBlocks);
  const uint32_t count = std::min<uint32_t>(kSlotBlocks, it->end - start);
  s->drv = drive;
  s->start = start;
  const uint32_t k = block - start;
  if (ReadInto(drive, start, count, s->data)) {
    s->valid = count >= 32 ? 0xFFFFFFFFu : ~(0xFFFFFFFFu >> count);
    Stamp(*s);
    *sector = s->data + static_cast<size_t>(k) * 2048;
    return true;
  }
  if (!ReadInto(drive, block, 1, s->data + static_cast<size_t>(k) * 2048)) return false;
  s->valid |= 1u << (31 - k);
  Stamp(*s);
  *sector = s->data + static_cast<size_t>(k) * 2048;
  return true;
}

void HISOCacheMng::Release(int drive) {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  for (Slot& s : m_cache)
    if (drive == -1 || s.drv == drive) s.drv = -1, s.start = -1, s.stamp = 0, s.valid = 0;
  if (drive == -1) {
    m_tracks.clear();
    m_cache.clear();
    m_data.clear();
    m_data.shrink_to_fit();
  } else {
    for (auto it = m_tracks.begin(); it != m_tracks.end(); ++it)
      if (it->drive == drive) {
        m_tracks.erase(it);
        break;
      }
  }
  m_counter = 0;
}
