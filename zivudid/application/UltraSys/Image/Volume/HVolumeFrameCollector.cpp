/*
 * Cuts a window of lines and samples out of each volume package, stores it as a fixed-size record
 * in a cine partition and groups consecutive records into volumes. A store must first be made by
 * Reset, for scanned slices, or by Load, which fills it from a file and shuts scanned slices out.
 * m_next counts the records written and m_openStart marks where the open volume begins; closing a
 * volume moves the second up to the first. One mutex guards all of this state, and the methods
 * named Locked, Append and CloseVolume expect it to be held.
 */
#include "zivudid/application/UltraSys/Image/Volume/HVolumeFrameCollector.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "pal/HLog.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealCineDevice.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealImgTool.h"
#include "zivudid/component/ultrasys/src/algorithm/thread/HImgWindow.h"
#include "zivudid/peripheral/file/HByteOrder.h"

namespace {
constexpr int32_t kMaxLines = 1024;
constexpr int32_t kMaxSamples = 4096;

// The table's y at position at (in entries), between the two entries
// around it.
template <size_t N>
float Interpolate(const HVolumeAngleEntry (&table)[N], float at) {
  const float clamped = std::clamp(at, 0.0F, static_cast<float>(N - 1));
  // Capped at N - 2 so that entry i + 1 exists: at the last position r becomes 1 and the last
  // entry results. Position 2.25 gives 0.75 of entry 2 plus 0.25 of entry 3, and positions outside
  // the table take the end values.
  const auto i = std::min(static_cast<size_t>(clamped), N - 2);
  const float r = clamped - static_cast<float>(i);
  return (1 - r) * table[i].angle + r * table[i + 1].angle;
}
}  // namespace

float CalibrateVolumeAngle(const HVolumeFePara& c, float angle) {
  if (!c.NonlinearAdjustFlag) return angle;
  const auto centre = static_cast<float>(c.ProbeSplayAngle);
  // The factor 0.2 means one table entry for every 5 units of splay: a centre of 40 with a first
  // index of 30 reads position 2. The position table below has one entry per unit.
  const float splay = Interpolate(c.SplayAngleTable, (centre - static_cast<float>(c.SplayAngleTable[0].index)) * 0.2F);
  const float position = angle - splay * 0.5F - static_cast<float>(c.AnglePositionTable[0].index);
  return Interpolate(c.AnglePositionTable, position) + centre * 0.5F;
}

HVolumeFrameCollector::HVolumeFrameCollector() = default;

HVolumeFrameCollector::~HVolumeFrameCollector() {
  std::lock_guard<std::mutex> guard(m_lock);
  // A partition this thread still holds cannot go: its store must then
  // outlive the collector, or the cine would write into freed memory.
  if (m_ready && !HRealCineDevice::GetInstance().RemovePartition(CINE_KIND_4D, 0))
    new std::vector<uint8_t>(std::move(m_block));
}

int32_t HVolumeFrameCollector::RecordBytesFor(const HVolumeLineWindow& roi) {
  const int32_t lr = roi.lastLine - roi.firstLine, pr = roi.lastSample - roi.firstSample;
  if (roi.firstLine < 0 || roi.firstSample < 0 || lr < 1 || pr < 1 || lr >= kMaxLines || pr >= kMaxSamples) return 0;
  return (pr + 5) * (lr + 1) + kHeaderBytes;
}

bool HVolumeFrameCollector::Reset(const HVolumeLineWindow& roi, bool fourD) {
  std::lock_guard<std::mutex> guard(m_lock);
  return ResetLocked(roi, fourD);
}

bool HVolumeFrameCollector::Remake(const HVolumeLineWindow& roi) {
  std::lock_guard<std::mutex> guard(m_lock);
  return ResetLocked(roi, m_fourD);
}

bool HVolumeFrameCollector::ResetLocked(HVolumeLineWindow roi, bool fourD) {
  // The kind is the sweep's even when no store can be made for its window.
  m_fourD = fourD;
  m_loaded = false;
  const int32_t bytes = RecordBytesFor(roi);
  if (!DropStoreLocked()) return false;
  m_firstSlice = true;
  // The old store is already gone here, so a refused window leaves m_ready false and Submit turns
  // slices away. At least two records must fit, as a volume needs two slices.
  if (bytes == 0 || bytes > kStoreBytes / 2 || !MakeStoreLocked(bytes)) return false;
  m_roi = roi;
  // A copy of the calibration, so a later change of the parameters reaches the angles only with
  // the next reset.
  m_correction = HFeImgParam::GetInstance().m_Volume;
  return true;
}

bool HVolumeFrameCollector::DropStoreLocked() {
  // While the old partition is held it stays, and stays ours: nothing is
  // made over it.
  if (m_ready && !HRealCineDevice::GetInstance().RemovePartition(CINE_KIND_4D, 0)) return false;
  m_ready = false;
  m_closed.clear();
  m_openStart = m_next = 0;
  // -1 means no slice seen yet: the first one then sets the direction without counting as a turn.
  m_direction = m_previous = -1;
  return true;
}

bool HVolumeFrameCollector::MakeStoreLocked(int32_t bytes) {
  // Allocated on first use and kept for later stores, because the partition works directly in this
  // memory.
  if (m_block.empty()) m_block.assign(static_cast<size_t>(kStoreBytes), 0);
  HRealCinePartitionDesc d;
  d.kind = CINE_KIND_4D;
  d.index = 0;
  d.storage = CINE_STORAGE_MEMORY;
  d.totalBytes = kStoreBytes;
  d.frameSize = bytes;
  d.block = m_block.data();
  if (!HRealCineDevice::GetInstance().CreatePartition(d)) return false;
  m_recordBytes = bytes;
  m_ready = true;
  return true;
}

bool HVolumeFrameCollector::Load(const std::vector<std::vector<uint8_t>>& slices,
                                 const std::vector<HImgDef::VolumeInfo>& volumes) {
  std::lock_guard<std::mutex> guard(m_lock);
  if (!DropStoreLocked()) return false;
  m_fourD = true;
  // Set before the checks, so even a refused file keeps scanned slices out until the next reset.
  m_loaded = true;
  const size_t bytes = slices.empty() ? 0 : slices.front().size();
  // The whole sweep in the store at once: none of its slices overwritten.
  if (bytes < static_cast<size_t>(kHeaderBytes) || bytes > static_cast<size_t>(kStoreBytes / 2) ||
      slices.size() > static_cast<size_t>(kStoreBytes) / bytes)
    return false;
  for (const std::vector<uint8_t>& s : slices)
    if (s.size() != bytes) return false;
  for (const HImgDef::VolumeInfo& v : volumes)
    if (v.frameCount < 1 || v.firstFrame < 0 || v.firstFrame > static_cast<int32_t>(slices.size()) - v.frameCount)
      return false;
  if (!MakeStoreLocked(static_cast<int32_t>(bytes))) return false;
  HCineMemoryAccess store(CINE_KIND_4D, 0);
  bool ok = static_cast<bool>(store);
  for (const std::vector<uint8_t>& s : slices) {
    ok = ok && store->WriteFrame(s.data(), m_recordBytes, -1);
    if (ok) ++m_next;
  }
  if (ok)
    for (HImgDef::VolumeInfo v : volumes) {
      // The file counts its slices from 0; the lists use the store's own indices.
      v.firstFrame += store->GetFirstIndex();
      v.frameSize = m_recordBytes;
      if (HVolumeInfo* list = store->GetVolumeInfo()) list->PushBack(v);
      m_closed.push_back(v);
    }
  m_openStart = m_next;
  // A sweep that was only partly written is emptied out again, so no volume refers to missing
  // slices.
  if (!ok) {
    if (store) store->Reset();
    m_closed.clear();
    m_openStart = m_next = 0;
  }
  return ok;
}

void HVolumeFrameCollector::SetListener(Listener listener) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_listener = std::move(listener);
}

bool HVolumeFrameCollector::Submit(const uint8_t* header, const uint8_t* lines, int32_t bytes, int32_t recordBytes,
                                   bool direction, bool end) {
  std::vector<HImgDef::VolumeInfo> closed;
  Listener listener;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    const int32_t lr = m_roi.lastLine - m_roi.firstLine, pr = m_roi.lastSample - m_roi.firstSample;
    // Samples take two bytes each, so an odd line size is rounded down.
    recordBytes &= ~1;
    // The ROI's lines and samples must lie inside what the package holds.
    const int64_t needLines = static_cast<int64_t>(m_roi.lastLine) * recordBytes;
    // Each line starts with 8 bytes, the room of 4 samples, hence the + 4. For the lines, lastLine
    // * recordBytes is enough because lastLine - 1 is the last one read.
    const int64_t sampleEnd = (static_cast<int64_t>(m_roi.lastSample) + 4 + 1) * 2;
    // A file's sweep takes no slice of the scan's.
    if (!m_ready || m_loaded || !header || !lines || recordBytes <= 8 || sampleEnd > recordBytes || needLines > bytes) {
      ++m_refused;
      return false;
    }
    std::vector<uint8_t> record(static_cast<size_t>(m_recordBytes), 0);
    std::memcpy(record.data(), header, 4);
    record[10] = header[16];
    record[11] = header[17];
    record[12] = direction ? 1 : 0;
    record[13] = end ? 1 : 0;
    PutLE32(record.data() + 16, static_cast<uint32_t>(lr + 1));
    PutLE32(record.data() + 20, static_cast<uint32_t>(pr + 1));
    uint8_t* angles = record.data() + kHeaderBytes;
    uint8_t* rows = angles + 4 * (lr + 1);
    bool closeAfter = false;
    for (int32_t i = 0; i <= lr; ++i) {
      // The last line is the ROI's last but one again, so that the record
      // has a row for every line of the window.
      const int32_t line = m_roi.firstLine + (i < lr ? i : lr - 1);
      const uint8_t* r = lines + static_cast<int64_t>(line) * recordBytes;
      if (i == 0) closeAfter = (r[2] & 1) != 0;
      // The low 14 bits hold the angle in steps: 0xC064 masks to 100, which is multiplied by
      // m_angleStep before calibration.
      const float angle =
          CalibrateVolumeAngle(m_correction, m_angleStep * static_cast<float>(GetLE16(r + 4) & 0x3FFF));
      uint32_t bits;
      std::memcpy(&bits, &angle, sizeof bits);
      PutLE32(angles + 4 * i, bits);
      const uint8_t* s = r + (m_roi.firstSample + 4) * 2;
      // Only the first byte of each two-byte sample is kept, so a row takes pr + 1 bytes.
      for (int32_t k = 0; k <= pr; ++k) rows[static_cast<int64_t>(i) * (pr + 1) + k] = s[2 * k];
    }
    // A slice marked as end is accepted but not stored, and it leaves the direction state as it
    // was.
    if (end) return true;
    const size_t closedBefore = m_closed.size();
    const int32_t current = direction ? 1 : 0;
    const int32_t p = m_previous;
    if (p == -1) m_previous = current;
    // A change of direction separates volumes. For directions 0 0 0 1 1 0 without close marks, 4D
    // stores the three slices, closes them at the first 1, drops both 1 slices and starts anew at
    // the last 0. Otherwise the two 1 slices are stored as well and form a volume of their own,
    // closed when the 0 arrives.
    if (p != -1 && current != p) {
      m_previous = current;
      if (m_fourD && p == 1) {
        // Turning back to direction 0 starts the next volume's slices.
        Append(record, false, 1, closeAfter, true);
      } else {
        // In 4D the turning slice belongs to the way back, which is not
        // kept: the volume closes without it.
        Append(record, true, p == 1 ? 1 : 0, closeAfter, !m_fourD);
      }
    } else if (!(m_fourD && current == 1)) {
      Append(record, false, p == 1 ? 1 : 0, closeAfter, true);
    }
    for (size_t i = closedBefore; i < m_closed.size(); ++i) closed.push_back(m_closed[i]);
    listener = m_listener;
  }
  // Called after the lock is released: the mutex is not recursive, so a listener calling back into
  // the collector would otherwise deadlock.
  if (listener)
    for (const auto& v : closed) listener(v);
  return true;
}

void HVolumeFrameCollector::Append(const std::vector<uint8_t>& record, bool closeBefore, int32_t value,
                                   bool closeAfter, bool keep) {
  // Closing before the write leaves this slice to the next volume; closing after it includes the
  // slice in the current one.
  if (closeBefore) CloseVolume(value);
  if (m_firstSlice && m_external == 0) {
    m_firstSlice = false;
    // Posted: the volume cine's lock is held here, and the notice carries
    // nothing the read thread must wait for.
    HRealImgTool::PostToThread(GetImgWindow(IMG_WINDOW_2D), kFirstSliceNotice, 0, 0);
  }
  if (keep) {
    HCineMemoryAccess cine(CINE_KIND_4D, 0);
    // m_next advances only on a successful write, so a failed one adds nothing to the volume's
    // slice count.
    if (cine && cine->WriteFrame(record.data(), static_cast<int32_t>(record.size()), -1)) ++m_next;
  }
  if (closeAfter) CloseVolume(value);
}

bool HVolumeFrameCollector::CloseVolume(int32_t value) {
  HCineMemoryAccess cine(CINE_KIND_4D, 0);
  if (!cine) return false;
  // Slices the ring has overwritten cannot be a volume any more.
  const int32_t first = cine->GetFrameCount() > 0 ? cine->GetFirstIndex() : m_next;
  // With m_openStart at 40 and slice 55 the oldest still held, the open volume has lost its
  // beginning and is given up; the next one starts at m_next.
  if (m_openStart < first) {
    m_openStart = m_next;
    return false;
  }
  const int32_t count = m_next - m_openStart;
  // A single slice makes no volume. It stays in the store but belongs to none.
  if (count < 2) {
    m_openStart = m_next;
    return false;
  }
  HImgDef::VolumeInfo v;
  v.frameCount = count;
  v.firstFrame = m_openStart;
  v.frameSize = m_recordBytes;
  v.value = value;
  if (HVolumeInfo* list = cine->GetVolumeInfo()) list->PushBack(v);
  m_closed.push_back(v);
  m_openStart = m_next;
  TrimLocked(cine->GetVolumeInfo(), first);
  return true;
}

void HVolumeFrameCollector::TrimLocked(HVolumeInfo* list, int32_t firstHeld) {
  // The lists keep the volumes still held, at most the maximum.
  const auto keep = static_cast<size_t>(std::max(m_maxVolumes, 1));
  while (list && list->GetCount() > 0) {
    HImgDef::VolumeInfo oldest;
    list->Get(0, oldest);
    // Goes from oldest to newest and stops at the first volume that may stay. With two allowed,
    // slice 50 the oldest held and volumes starting at 30, 60, 90 and 120, the first goes because
    // it is overwritten and the second because of the count.
    if (oldest.firstFrame >= firstHeld && list->GetCount() <= static_cast<int32_t>(keep)) break;
    list->PopFront();
  }
  while (!m_closed.empty() && (m_closed.front().firstFrame < firstHeld || m_closed.size() > keep))
    m_closed.erase(m_closed.begin());
}

void HVolumeFrameCollector::TrimVolumes() {
  std::lock_guard<std::mutex> guard(m_lock);
  if (!m_ready) return;
  HCineMemoryAccess cine(CINE_KIND_4D, 0);
  if (cine) TrimLocked(cine->GetVolumeInfo(), cine->GetFrameCount() > 0 ? cine->GetFirstIndex() : m_next);
}

void HVolumeFrameCollector::SetMaxVolumes(int32_t volumes) {
  std::lock_guard<std::mutex> guard(m_lock);
  // Never negative, since the clamp in GetPendingSlices needs an upper bound of at least 0.
  // Nothing is trimmed here; a lower limit takes effect at the next close or TrimVolumes.
  m_maxVolumes = std::max(volumes, 0);
}

int32_t HVolumeFrameCollector::GetMaxVolumes() {
  std::lock_guard<std::mutex> guard(m_lock);
  // The limit is reported for the capture values 0 and 1; with others the answer is 0.
  return m_external != 0 && m_external != 1 ? 0 : m_maxVolumes;
}

int32_t HVolumeFrameCollector::GetPendingSlices() {
  std::lock_guard<std::mutex> guard(m_lock);
  if (m_external != 0) return 0;
  return std::clamp(m_next - m_openStart, 0, m_maxVolumes);
}

bool HVolumeFrameCollector::IsSliceAvailable(int32_t index) {
  std::lock_guard<std::mutex> guard(m_lock);
  if (!m_ready) return false;
  HCineMemoryAccess cine(CINE_KIND_4D, 0);
  // The answer can be outdated once the lock is released, as new slices may overwrite old ones;
  // ReadSlice therefore checks the range again.
  return cine && cine->GetFrameCount() > 0 && index >= cine->GetFirstIndex() && index <= cine->GetLastIndex();
}

bool HVolumeFrameCollector::ReadSlice(int32_t index, void* buffer, int32_t size) {
  std::lock_guard<std::mutex> guard(m_lock);
  if (!m_ready || !buffer || size < m_recordBytes) return false;
  HCineMemoryAccess cine(CINE_KIND_4D, 0);
  if (!cine || cine->GetFrameCount() == 0 || index < cine->GetFirstIndex() || index > cine->GetLastIndex())
    return false;
  return cine->ReadFrame(buffer, m_recordBytes, index);
}

void HVolumeFrameCollector::SetExternalCapture(intptr_t capture) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_external = capture;
}

bool HVolumeFrameCollector::Restart() {
  std::lock_guard<std::mutex> guard(m_lock);
  // After a Load this discards the file's slices and makes a store for the window of the last
  // successful Reset or Remake, open to scanned slices again.
  return m_ready && ResetLocked(m_roi, m_fourD);
}

int32_t HVolumeFrameCollector::VolumeCount() {
  std::lock_guard<std::mutex> guard(m_lock);
  return static_cast<int32_t>(m_closed.size());
}

bool HVolumeFrameCollector::GetVolume(int32_t n, HImgDef::VolumeInfo& out) {
  std::lock_guard<std::mutex> guard(m_lock);
  if (m_closed.empty()) {
    out = HImgDef::VolumeInfo{};
    out.firstFrame = -1;
    return false;
  }
  // An index out of range gives the nearest volume, not a failure; only an empty list returns
  // false, with firstFrame at -1.
  n = std::clamp(n, 0, static_cast<int32_t>(m_closed.size()) - 1);
  out = m_closed[static_cast<size_t>(n)];
  return true;
}

HVolumeFrameCollector& ProgramVolumeCollector() {
  // Never deleted, so no destructor runs at process exit while other threads may still use the
  // collector.
  static auto* collector = new HVolumeFrameCollector;
  return *collector;
}

void HVolumeCollectorSink::Take(const uint8_t* subFrame, int32_t length, const HFrameTag& tag) {
  // The base class counts the sub-frame first, so Taken also includes those refused below or by
  // Submit.
  HVolumeSink::Take(subFrame, length, tag);
  if (!subFrame || length <= kSubHeaderBytes) return;
  // The tag's volumeWord serves as the bytes per line, positionBit15 as the sweep direction and
  // positionBit14 as the end mark.
  m_collector.Submit(subFrame, subFrame + kSubHeaderBytes, length - kSubHeaderBytes, tag.volumeWord,
                     tag.positionBit15 != 0, tag.positionBit14 != 0);
}
