#include "zivudid/application/UltraSys/Image/Algm/HAMImgAlgm.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "zivudid/component/ultrasys/src/algorithm/HBaseImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealCineDevice.h"
#include "zivudid/peripheral/file/HByteOrder.h"

namespace {
using namespace HAMLine;
constexpr uint8_t kNoFlow = 128;

// The time stamp of a B frame of the source image's display cine (0 when
// it is not there).
uint32_t FrameTimeOf(int32_t sourceImage, int32_t index) {
  uint8_t header[kFrameHeaderBytes] = {};
  HCineMemoryAccess cine(CINE_KIND_2D, sourceImage);
  if (!cine || cine->GetFrameSize() < kFrameHeaderBytes) return 0;
  std::vector<uint8_t> frame(static_cast<size_t>(cine->GetFrameSize()));
  if (!cine->ReadFrame(frame.data(), cine->GetFrameSize(), index)) return 0;
  std::memcpy(header, frame.data(), sizeof header);
  return GetLE32(header);
}

// A record before sampling: its header's time, its source, colour layers
// at their fills.
void BeginRecord(uint8_t* record, const HAMSourceRecord& source) {
  std::memset(record, 0, kBytes);
  PutLE32(record, source.time);
  source.Write(record);
  std::memset(record + kVelocityAt, kNoFlow, kMaxPoints);
}
}  // namespace

void HAMSourceRecord::Write(uint8_t* record) const {
  uint8_t* p = record + kSourceAt;
  PutLE32(p, time);
  PutLE32(p + 4, static_cast<uint32_t>(frameA));
  PutLE32(p + 8, static_cast<uint32_t>(frameB));
  uint32_t bits = 0;
  std::memcpy(&bits, &weight, 4);
  PutLE32(p + 12, bits);
}

HAMSourceRecord HAMSourceRecord::Read(const uint8_t* record) {
  const uint8_t* p = record + kSourceAt;
  HAMSourceRecord r;
  r.time = GetLE32(p);
  r.frameA = static_cast<int32_t>(GetLE32(p + 4));
  r.frameB = static_cast<int32_t>(GetLE32(p + 8));
  const uint32_t bits = GetLE32(p + 12);
  std::memcpy(&r.weight, &bits, 4);
  return r;
}

bool LoadAMBuildContext(HAMBuildContext& c) {
  const HAMSamplingParams::Values v = HAMSamplingParams::GetInstance().Get();
  if (v.review || v.pointCount <= 0 || v.sourceImage < 0) return false;
  c.count = std::min<int32_t>(v.pointCount, HAMSamplingParams::kPoints);
  c.sourceImage = v.sourceImage;
  c.points.fill(HAMSamplePoint{});
  std::copy_n(v.points.begin(), c.count, c.points.begin());
  {
    HCineMemoryAccess cine(CINE_KIND_2D, v.sourceImage);
    if (!cine) return false;
    c.frameSize = cine->GetFrameSize();
  }
  const int32_t lines = std::min((c.frameSize - kFrameHeaderBytes) / kFrameLinePitch, 256);
  if (lines < 2) return false;
  int32_t samples = kFrameLinePitch;
  {
    HBeImgParam* block = HBeImgParam::GetInstance();
    HBeImgParamLock lock(block);
    if (const HBeImgRecord* r = block->GetRecord(v.sourceImage)) samples = r->bSamplesPerLine;
  }
  c.samplesPerLine = std::clamp(samples, 2, kFrameLinePitch);
  c.firstLine = 0;
  c.lastLine = lines - 1;
  c.range = HAMRange{0, c.samplesPerLine - 1, 0.0f, static_cast<float>(lines - 1)};
  return true;
}

float HAMProcessUtil::FramesPerLine() const { return m_frameRate * static_cast<float>(m_period) / 1000.0f; }

int32_t HAMProcessUtil::LineCountForFrames(int32_t frames) const {
  const float s = FramesPerLine();
  if (frames <= 0 || !(s > 0)) return 0;
  return static_cast<int32_t>(static_cast<float>(frames - 1) / s + 0.001f) + 1;
}

int32_t HAMProcessUtil::BuildFramePairs(int32_t f0, int32_t f1, int32_t l0, int32_t l1, const FrameTime& timeOf,
                                        std::vector<HAMSourceRecord>& records) const {
  records.clear();
  const uint32_t span = static_cast<uint32_t>(l1) - static_cast<uint32_t>(l0);
  if (span >= 0x7FFFFFFFu) return 0;
  if (f0 == f1) {
    records.push_back({timeOf(f0), f0, f0, 0.0f});
    return 1;
  }
  if (f1 < f0) return 0;
  const float s = FramesPerLine();
  for (int32_t i = l0; i <= l1; ++i) {
    const float g = s * static_cast<float>(i) + static_cast<float>(f0);
    int32_t a = static_cast<int32_t>(g), b = a + 1;
    if (a >= f1) a = b = f1;
    const float w = g - static_cast<float>(a);
    uint32_t t = 0;
    if (i == l0)
      t = timeOf(a);
    else if (i == l1)
      t = timeOf(b);
    else
      t = static_cast<uint32_t>((1.0f - w) * static_cast<float>(timeOf(a)) + w * static_cast<float>(timeOf(b)));
    if (!records.empty() && t < records.back().time) t = records.back().time;
    records.push_back({t, a, b, w});
  }
  return static_cast<int32_t>(records.size());
}

HAMDataBuilder::HAMDataBuilder() = default;

void HAMDataBuilder::PrepareSamplePoints(const HAMSamplePoint* points, int32_t count, const HAMRange& range) {
  const int32_t n = std::clamp(count, 0, kMaxPoints);
  for (int32_t i = 0; i < n; ++i) {
    const float x = points[i].line, y = points[i].sample;
    if (!(x > range.lowLine && y > static_cast<float>(range.lowSample) && x < range.highLine &&
          y < static_cast<float>(range.highSample)))
      continue;
    Interp& r = m_interp[static_cast<size_t>(i)];
    r.line = std::trunc(x);
    r.sample = static_cast<int16_t>(y);
    const float a = x - r.line, b = y - static_cast<float>(r.sample);
    r.w00 = static_cast<uint8_t>((1 - a) * (1 - b) * 128);
    r.w10 = static_cast<uint8_t>(a * (1 - b) * 128);
    r.w01 = static_cast<uint8_t>(b * (1 - a) * 128);
    r.w11 = static_cast<uint8_t>(a * b * 128);
  }
}

void HAMDataBuilder::SampleLine(const uint8_t* data, int32_t stride, const HAMSamplePoint* points, int32_t count,
                                int32_t firstLine, const HAMRange& range, uint8_t* out, uint8_t fill) const {
  const int32_t n = std::clamp(count, 0, kMaxPoints);
  for (int32_t k = 0; k < n; ++k) {
    const float x = points[k].line, y = points[k].sample;
    if (!(x > range.lowLine && y > static_cast<float>(range.lowSample) && x < range.highLine &&
          y < static_cast<float>(range.highSample))) {
      out[k] = fill;
      continue;
    }
    const Interp& r = m_interp[static_cast<size_t>(k)];
    const uint8_t* p = data + (static_cast<int32_t>(r.line) - firstLine) * stride + r.sample;
    out[k] = static_cast<uint8_t>((r.w00 * p[0] + r.w10 * p[stride] + r.w01 * p[1] + r.w11 * p[stride + 1]) >> 7);
  }
}

bool HAMDataBuilder::BuildLine(const HAMSourceRecord& source, uint8_t* record, bool reread,
                               const HAMBuildContext& c) {
  const int32_t size = c.frameSize;
  if (size < kFrameHeaderBytes + 2 * kFrameLinePitch) return false;
  {
    HCineMemoryAccess cine(CINE_KIND_2D, c.sourceImage);
    if (!cine || cine->GetFrameCount() <= 0 || cine->GetFrameSize() != size) return false;
    const int32_t first = cine->GetFirstIndex(), last = cine->GetLastIndex();
    for (int32_t f : {source.frameA, source.frameB})
      if (f < first || f > last) return false;
    if (reread) {
      m_frames.resize(2 * static_cast<size_t>(size));
      if (!cine->ReadFrame(m_frames.data(), size, source.frameA) ||
          !cine->ReadFrame(m_frames.data() + size, size, source.frameB))
        return false;
    }
  }
  if (reread) {
    for (size_t f = 0; f < 2; ++f) {
      m_grey[f].fill(0);
      SampleLine(m_frames.data() + f * static_cast<size_t>(size) + kFrameHeaderBytes, kFrameLinePitch,
                 c.points.data(), c.count, c.firstLine, c.range, m_grey[f].data(), 0);
    }
  }
  const float w = source.weight;
  uint8_t* grey = record + kGreyAt;
  for (int32_t k = 0; k < c.count; ++k)
    grey[k] = static_cast<uint8_t>(static_cast<float>(m_grey[0][static_cast<size_t>(k)]) * (1.0f - w) +
                                   static_cast<float>(m_grey[1][static_cast<size_t>(k)]) * w);
  return true;
}

HAMCapture& HAMCapture::GetInstance() {
  static HAMCapture capture;
  return capture;
}

void HAMCapture::SetLineQueue(HTImgBuffer* queue) {
  std::lock_guard<std::mutex> lock(m_lock);
  m_queue = queue;
}

void HAMCapture::ResetPhase() {
  std::lock_guard<std::mutex> lock(m_lock);
  m_phase = 0;
}

int32_t HAMCapture::Capture() {
  std::lock_guard<std::mutex> lock(m_lock);
  if (!m_queue) return 0;
  HAMBuildContext c;
  if (!LoadAMBuildContext(c)) return 0;
  const HAMSamplingParams::Values v = HAMSamplingParams::GetInstance().Get();
  const float s = HAMProcessUtil(v.frameRate, v.linePeriod).FramesPerLine();
  // Without a line period no frame would ever be done with.
  if (!(s > 0)) return 0;
  m_builder.PrepareSamplePoints(c.points.data(), c.count, c.range);
  int32_t last = 0, frames = 0;
  {
    HCineMemoryAccess cine(CINE_KIND_2D, c.sourceImage);
    if (!cine) return 0;
    last = cine->GetLastIndex();
    frames = cine->GetFrameCount();
  }
  std::vector<uint8_t> line(static_cast<size_t>(kBytes));
  auto push = [&](const HAMSourceRecord& source, bool reread) {
    BeginRecord(line.data(), source);
    // A pair already gone is queued with its samples at their fills.
    m_builder.BuildLine(source, line.data(), reread, c);
    m_queue->Lock();
    m_queue->Write(line.data(), 1);
    m_queue->Unlock();
  };
  if (frames <= 0) return 0;
  if (frames == 1) {
    push({FrameTimeOf(c.sourceImage, last), last, last, 0.0f}, true);
    m_phase += s;
    return 1;
  }
  if (m_phase > 1) {
    m_phase -= 1;
    return 0;
  }
  const uint32_t time = FrameTimeOf(c.sourceImage, last - 1);
  float phase = m_phase;
  bool reread = true;
  int32_t n = 0;
  while (phase <= 1) {
    push({time, last - 1, last, phase}, reread);
    reread = false;
    phase += s;
    ++n;
  }
  m_phase = phase - 1;
  return n;
}

HAMImgAlgm::HAMImgAlgm() : m_storage(static_cast<size_t>(kQueueLines) * kBytes) {
  for (int32_t i = 0; i < kQueueLines; ++i) std::memset(m_storage.data() + static_cast<size_t>(i) * kBytes, 0, kHeaderBytes);
  m_lineSource.Attach(m_storage.data(), static_cast<int32_t>(m_storage.size()), kBytes);
  HAMCapture::GetInstance().SetLineQueue(&m_lineSource);
}

HAMImgAlgm::~HAMImgAlgm() {
  HAMCapture::GetInstance().SetLineQueue(nullptr);
  m_lineSource.Attach(nullptr, 0, 0);
}

void HAMImgAlgm::Start(int32_t speedDiv) {
  m_speedDiv = speedDiv;
  ResetLineSource();
  m_sweepColumn = 0;
}

bool HAMImgAlgm::TakeLine(uint8_t* destination, int32_t) {
  m_lineSource.Lock();
  const bool got = m_lineSource.Read(destination, 1);
  m_lineSource.Unlock();
  return got;
}

void HAMImgAlgm::BuildResampleTables(int32_t count, int32_t length) {
  m_tableCount = count;
  m_tableLength = length;
  m_fraction.assign(static_cast<size_t>(length), 0.0f);
  m_index.assign(static_cast<size_t>(length), 0);
  const float step = static_cast<float>(count) / static_cast<float>(length);
  for (int32_t i = 0; i < length; ++i) {
    const float x = step * static_cast<float>(i);
    m_index[static_cast<size_t>(i)] = static_cast<int32_t>(x);
    m_fraction[static_cast<size_t>(i)] = x - std::trunc(x);
  }
}

bool HAMImgAlgm::LineToColumn(const uint8_t* line, const HImgRect& rect, int32_t) {
  const int32_t n = std::clamp(HAMSamplingParams::GetInstance().GetPointCount(), 0, kMaxPoints);
  const int32_t m = std::clamp(rect.bottom - rect.top, 0, std::min(m_height, kMaxColumn));
  if (!m_column || m <= 0) return false;
  std::fill_n(m_column, m, 0u);
  if (n < 2) return true;
  if (n != m_tableCount || m != m_tableLength) BuildResampleTables(n, m);
  const uint8_t* g = line + kGreyAt;
  for (int32_t j = 0; j < m; ++j) {
    int32_t i = m_index[static_cast<size_t>(j)];
    if (i + 1 >= n) i = n - 2;
    const float f = m_fraction[static_cast<size_t>(j)];
    const float value = (1.0f - f) * static_cast<float>(g[i]) + f * static_cast<float>(g[i + 1]);
    const auto grey = static_cast<uint32_t>(std::clamp(static_cast<int32_t>(std::nearbyint(value)), 0, 255));
    m_column[j] = grey * 0x010101u;
  }
  return true;
}

void HAMImgAlgm::Restart(int32_t serial) {
  ClearStrip();
  ClearAreaStore(HBaseImgParam::GetAmScreenImg(serial));
}

void HAMImgAlgm::NoteLine(HRealCinePartition* memory, int32_t page, int32_t width, int32_t serial) {
  NoteInAreaStore(HBaseImgParam::GetAmScreenImg(serial), memory, page, width);
}

void HAMImgAlgm::RebuildCineLines(HRealCinePartition* memory) {
  if (!memory) return;
  HAMBuildContext c;
  if (!LoadAMBuildContext(c)) return;
  m_builder.PrepareSamplePoints(c.points.data(), c.count, c.range);
  std::vector<uint8_t> line(static_cast<size_t>(kBytes));
  memory->Lock();
  if (memory->GetFrameCount() > 0 && memory->GetFrameSize() == kBytes) {
    HAMSourceRecord previous{};
    const int32_t first = memory->GetFirstIndex(), last = memory->GetLastIndex();
    for (int32_t f = first; f <= last; ++f) {
      if (!memory->ReadFrame(line.data(), kBytes, f)) continue;
      const HAMSourceRecord source = HAMSourceRecord::Read(line.data());
      const bool reread = f == first || source.frameA != previous.frameA || source.frameB != previous.frameB;
      previous = source;
      // A line whose frames have left the B cine cannot follow the moved
      // lines: it shows nothing rather than the trace of where they were.
      if (!m_builder.BuildLine(source, line.data(), reread, c)) std::memset(line.data() + kGreyAt, 0, kMaxPoints);
      memory->WriteFrame(line.data(), kBytes, f);
    }
  }
  memory->Unlock();
}
