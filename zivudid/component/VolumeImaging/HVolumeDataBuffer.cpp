/*
 * Copies the frames of one volume out of cine memory into a single block, and builds the colour
 * table of the section ports. Two paths fill the block: GatherVolumeFrames takes stored slice
 * records, whose frame numbers may wrap round a ring, and GatherCineFrames turns B-mode frames
 * into slices by transposing and flipping them. Both hold the source's lock from the first size
 * query to the last read, and set the counts and shape only once every frame was read. The cine
 * sources keep their partition between Lock and Unlock, so frame sizes and reads are good only in
 * between.
 */
#include "zivudid/component/VolumeImaging/HVolumeDataBuffer.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "zivudid/component/VolumeAlgorithm/HVolumeResampler.h"
#include "zivudid/component/ultrasys/src/algorithm/HBaseImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealCineDevice.h"

namespace {
int32_t GetLE32s(const uint8_t* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                              static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}
}  // namespace

void HCineVolumeFrameStore::Lock() {
  m_partition = HRealCineDevice::GetInstance().LockCineMemory(CINE_KIND_4D, -1);
  // Lines and samples come from the header of the first held frame, so they are read anew under
  // each lock.
  ReadShape();
}

void HCineVolumeFrameStore::Unlock() {
  if (m_partition) m_partition->Unlock();
  m_partition = nullptr;
}

bool HCineVolumeFrameStore::IsFrameHeld(int32_t frame) {
  // Both ends count as held: with first index 40 and last index 49, frames 40 to 49 pass and 50
  // does not.
  return m_partition && m_partition->GetFrameCount() > 0 && frame >= m_partition->GetFirstIndex() &&
         frame <= m_partition->GetLastIndex();
}

int32_t HCineVolumeFrameStore::FrameBytes() { return m_partition ? m_partition->GetFrameSize() : 0; }
int32_t HCineVolumeFrameStore::FrameLines() { return m_lines; }
int32_t HCineVolumeFrameStore::FrameSamples() { return m_samples; }

bool HCineVolumeFrameStore::ReadFrame(int32_t frame, uint8_t* out, int32_t bytes) {
  // The caller's buffer must be exactly one frame long; another size is refused before the
  // partition is asked.
  return m_partition && bytes == m_partition->GetFrameSize() && m_partition->ReadFrame(out, bytes, frame);
}

void HCineVolumeFrameStore::ReadShape() {
  // Cleared first, so that an empty partition, a frame shorter than a header or a failed read
  // leaves no shape from an earlier lock.
  m_lines = m_samples = 0;
  if (!m_partition || m_partition->GetFrameCount() <= 0) return;
  const int32_t size = m_partition->GetFrameSize();
  if (size < HSliceRecords::kHeaderBytes) return;
  std::vector<uint8_t> first(static_cast<size_t>(size));
  if (!m_partition->ReadFrame(first.data(), size, m_partition->GetFirstIndex())) return;
  m_lines = GetLE32s(first.data() + 16);
  m_samples = GetLE32s(first.data() + 20);
}

IVolumeFrameStore& DefaultVolumeFrameStore() {
  static HCineVolumeFrameStore store;
  return store;
}

namespace {
std::atomic<ICineFrameSource*> g_cineSource{nullptr};
}

// Only the pointer is kept, so an installed source must outlive its use here. The returned one
// lets a caller put it back later, and null selects the B-mode frames again.
ICineFrameSource* InstallCineFrameSource(ICineFrameSource* source) { return g_cineSource.exchange(source); }
ICineFrameSource& CineFrameSource() {
  static HBModeCineFrameSource bMode;
  ICineFrameSource* installed = g_cineSource.load();
  return installed ? *installed : bMode;
}

void HBModeCineFrameSource::Lock() {
  m_partition = HRealCineDevice::GetInstance().LockCineMemory(CINE_KIND_PRE_2D, HBaseImgParam::GetInstance()->GetCurBcSn());
}

void HBModeCineFrameSource::Unlock() {
  if (m_partition) m_partition->Unlock();
  m_partition = nullptr;
}

int32_t HBModeCineFrameSource::FrameCount() { return m_partition ? m_partition->GetFrameCount() : 0; }
int32_t HBModeCineFrameSource::FrameCapacity() { return m_partition ? m_partition->GetCapacity() : 0; }
int32_t HBModeCineFrameSource::FrameLines() { return HFeImgParam::GetInstance().m_Bc.BLineCount; }
int32_t HBModeCineFrameSource::FrameSamples() {
  // Capped at the stride because a line stores 512 bytes; GatherCineFrames refuses a source with
  // more samples than stride.
  return std::min<int32_t>(HFeImgParam::GetInstance().m_Bc.BDotInRect, kLineStride);
}
int32_t HBModeCineFrameSource::FrameBytes() { return m_partition ? m_partition->GetFrameSize() : 0; }

bool HBModeCineFrameSource::ReadFrame(int32_t n, uint8_t* out) {
  // With a first index of 40, n = 2 reads frame 42.
  return m_partition && n >= 0 && n < m_partition->GetFrameCount() &&
         m_partition->ReadFrame(out, m_partition->GetFrameSize(), m_partition->GetFirstIndex() + n);
}

bool HVolumeDataBuffer::GatherCineFrames(const HVolumeFrameStatus& frames, ICineFrameSource& source) {
  if (!frames.IsRenderable() || frames.index < 0 || frames.count <= 0) return false;
  source.Lock();
  const int32_t lines = source.FrameLines(), samples = source.FrameSamples(), stride = source.LineStride();
  const int32_t header = source.HeaderBytes(), frameBytes = source.FrameBytes();
  const int64_t slice = static_cast<int64_t>(lines) * samples;
  const int64_t total = slice * frames.count;
  // Every line's samples must lie inside one stored frame.
  const bool fits = lines > 0 && samples > 0 && stride >= samples && header >= 0 &&
                    header + static_cast<int64_t>(lines - 1) * stride + samples <= frameBytes;
  // The last line needs only its samples, not a full stride: 128 lines of 480 samples at stride
  // 512 behind a 32-byte header end at 32 + 127 * 512 + 480 = 65536. Index and count are added in
  // 64 bits so that a large index cannot overflow past the check.
  if (!fits || source.FrameCount() < static_cast<int64_t>(frames.index) + frames.count || total > kMaxBytes) {
    source.Unlock();
    return false;
  }
  // The block only grows, so it may be longer than the current volume; FrameCount times FrameBytes
  // gives the part in use. The limit checked above keeps the total within int32_t.
  if (DataCapacity < total) {
    Data.assign(static_cast<size_t>(total), 0);
    DataCapacity = static_cast<int32_t>(total);
  }
  std::vector<uint8_t> frame(static_cast<size_t>(frameBytes), 0);
  FramesRead.clear();
  for (int32_t u = 0; u < frames.count; ++u) {
    if (!source.ReadFrame(frames.index + u, frame.data())) {
      source.Unlock();
      return false;
    }
    FramesRead.push_back(frames.index + u);
    uint8_t* out = Data.data() + slice * u;
    const uint8_t* in = frame.data() + header;
    // Turns lines into columns with the last sample on top: with 480 samples, row 0 holds sample
    // 479 of every line and row 479 holds sample 0.
    for (int32_t j = 0; j < samples; ++j)
      for (int32_t i = 0; i < lines; ++i)
        out[static_cast<int64_t>(j) * lines + i] = in[static_cast<int64_t>(i) * stride + (samples - 1 - j)];
  }
  source.Unlock();
  FrameCount = frames.count;
  FrameBytes = static_cast<int32_t>(slice);
  LineCount = lines;
  SampleCount = samples;
  return true;
}

bool HVolumeDataBuffer::GatherVolumeFrames(const HVolumeFrameStatus& frames, IVolumeFrameStore& store) {
  if (!frames.IsRenderable() || frames.index < 0 || frames.count <= 0) return false;
  const int32_t ring = frames.limit;
  // More frames than the ring has numbers would gather some of them twice.
  if (ring > 0 && frames.count > ring) return false;
  // With limit 100, index 98 and count 4 the numbers are 98, 99, 0, 1; without a ring they simply
  // count on.
  auto number = [&](int32_t i) { return ring > 0 ? (frames.index + i) % ring : frames.index + i; };
  store.Lock();
  // The first frame and the one read last must both still be held.
  const int32_t last = number(frames.count - 1);
  const int32_t f = store.FrameBytes();
  const int32_t lines = store.FrameLines(), samples = store.FrameSamples();
  HSliceRecords shape;
  shape.lines = lines;
  shape.samples = samples;
  // The bytes a record of this shape takes, where 0 marks an unusable shape; a stored frame may be
  // longer than this but not shorter.
  const int64_t need = shape.NeededBytes();
  const int64_t total = static_cast<int64_t>(frames.count) * f;
  if (!store.IsFrameHeld(number(0)) || !store.IsFrameHeld(last) || need == 0 || f < need || total > kMaxBytes) {
    store.Unlock();
    return false;
  }
  if (DataCapacity < total) {
    Data.assign(static_cast<size_t>(total), 0);
    DataCapacity = static_cast<int32_t>(total);
  }
  if (static_cast<int32_t>(m_scratch.size()) < f) m_scratch.assign(static_cast<size_t>(f), 0);
  FramesRead.clear();
  for (int32_t i = 0; i < frames.count; ++i) {
    const int32_t n = number(i);
    FramesRead.push_back(n);
    if (!store.ReadFrame(n, m_scratch.data(), f)) {
      store.Unlock();
      return false;
    }
    // The engine's record: the header's value, direction and end bytes in
    // their places, the angles and samples as stored.
    uint8_t* record = Data.data() + static_cast<int64_t>(i) * f;
    // The block is reused, so this clears what an earlier volume left in the header. The shape is
    // not copied into the record but passed on in LineCount and SampleCount.
    std::memset(record, 0, HSliceRecords::kHeaderBytes);
    record[6] = m_scratch[10];
    record[7] = m_scratch[11];
    record[8] = m_scratch[12] != 0 ? 1 : 0;
    record[9] = m_scratch[13] != 0 ? 1 : 0;
    std::memcpy(record + HSliceRecords::kHeaderBytes, m_scratch.data() + HSliceRecords::kHeaderBytes,
                static_cast<size_t>(f - HSliceRecords::kHeaderBytes));
  }
  store.Unlock();
  // FrameBytes includes the record header here, whereas GatherCineFrames sets it to lines times
  // samples, with no header.
  FrameCount = frames.count;
  FrameBytes = f;
  LineCount = lines;
  SampleCount = samples;
  return true;
}

HVolumeImagePalette::HVolumeImagePalette() {
  m_settings.BaseTable.resize(256);
  // A grey ramp with equal colour bytes: entry 128 becomes 0x808080.
  for (int32_t i = 0; i < 256; ++i) m_settings.BaseTable[static_cast<size_t>(i)] = i * 0x010101;
  Rebuild();
}

void HVolumeImagePalette::SetSettings(const Settings& settings) {
  // GetSettings hands out this same object, so passing it back skips the copy and only rebuilds.
  if (&settings != &m_settings) m_settings = settings;
  Rebuild();
}

void HVolumeImagePalette::Rebuild() {
  const auto& base = m_settings.BaseTable;
  if (!m_settings.MarkEnabled || m_settings.MarkIndex < 0) {
    m_output = base;
    return;
  }
  const auto n = static_cast<int32_t>(base.size());
  m_output.assign(base.size(), static_cast<int32_t>(m_settings.MarkColour));
  // An index at or past the end, such as 256 with 256 entries, leaves the whole table in the mark
  // colour, entry 0 included.
  if (m_settings.MarkIndex + 1 > n) return;
  // Entry 0 and those from MarkIndex on get their base colour back: with MarkIndex 100, entries 1
  // to 99 stay marked, and with 0 or 1 none does.
  for (int32_t i = 0; i < n; ++i)
    if (i == 0 || i >= m_settings.MarkIndex) m_output[static_cast<size_t>(i)] = base[static_cast<size_t>(i)];
}
