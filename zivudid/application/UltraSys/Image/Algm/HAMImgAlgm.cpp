/*
 * Turns pairs of B frames into AM line records and those records into coloured strip columns. The
 * capture loads a build context, prepares bilinear weights, lets the builder sample and blend the
 * two frames, and queues the finished records; the strip's algorithm takes them from that queue
 * and stretches them over the column height. A rebuild sends stored records through the same
 * builder, using the frame pair and weight each record carries. Weights must be prepared for the
 * current points and range before a line is built, and the colour look-ups must be refreshed
 * before a column is coloured.
 */
#include "zivudid/application/UltraSys/Image/Algm/HAMImgAlgm.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "zivudid/component/ultrasys/src/algorithm/HBaseImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealCineDevice.h"
#include "zivudid/peripheral/file/HByteOrder.h"

namespace {
using namespace HAMLine;
constexpr uint8_t kNoFlow = 128;

// The time stamp of a B frame of the source image's display cine (0 when
// it is not there).
uint32_t FrameTimeOf(int32_t sourceImage, int32_t index) {
  // The whole frame is read although the stamp is just its first little-endian word. A result of 0
  // stands for a failed lookup as well as for a frame stamped 0.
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
  // Velocity cannot stay at the zero the memset left: 0 lies 128 away from the no-flow value and
  // would count as the strongest flow when the mask is computed.
  std::memset(record + kVelocityAt, kNoFlow, kMaxPoints);
}

// One layer of n samples over m pixels: each pixel between its two
// samples (the last pixel on the pair before the end), rounded to the
// nearest and held in a byte. A phase layer meets across its wrap: of two
// samples more than half a turn apart the smaller is taken a turn up.
void ResampleLayer(const uint8_t* samples, int32_t n, int32_t m, const std::vector<int32_t>& index,
                   const std::vector<float>& fraction, bool phase, uint8_t* out) {
  for (int32_t j = 0; j < m; ++j) {
    int32_t i = index[static_cast<size_t>(j)];
    if (i + 1 >= n) i = n - 2;
    const float f = fraction[static_cast<size_t>(j)];
    int32_t p = samples[i], q = samples[i + 1];
    // With samples 250 and 10 the gap is 240, so 10 becomes 266; halfway between them is 258,
    // which the mask below brings back to 2. Plain blending would give 130, on the opposite side
    // of the turn.
    if (phase && std::abs(p - q) > 128) (p < q ? p : q) += 256;
    const auto value = static_cast<int32_t>(std::nearbyint((1.0f - f) * static_cast<float>(p) + f * static_cast<float>(q)));
    out[j] = static_cast<uint8_t>(phase ? value & 0xFF : std::clamp(value, 0, 255));
  }
}
}  // namespace

// Fills the context in stages, and the caller must drop it on false because some fields may
// already be set. The cine is opened just long enough to take its frame size, and that access has
// ended before the image parameters are locked.
bool LoadAMBuildContext(HAMBuildContext& c) {
  const HAMSamplingParams::Values v = HAMSamplingParams::GetInstance().Get();
  if (v.review || v.pointCount <= 0 || v.sourceImage < 0) return false;
  c.count = std::min<int32_t>(v.pointCount, HAMSamplingParams::kPoints);
  c.sourceImage = v.sourceImage;
  // The line and its colour points are taken together, as the record
  // holds them at one moment.
  std::array<HAMSamplePoint, HRealAMImgBePara::kDots> line{}, colourLine{};
  HBeImgParam::LockAm(0);
  HBeImgParam::GetAmSampleDotCoord(0, line.data());
  HBeImgParam::GetAmColorSampleCoord(0, colourLine.data());
  HBeImgParam::UnlockAm(0);
  c.points.fill(HAMSamplePoint{});
  std::copy_n(line.begin(), c.count, c.points.begin());
  {
    HCineMemoryAccess cine(CINE_KIND_2D, v.sourceImage);
    if (!cine) return false;
    c.frameSize = cine->GetFrameSize();
  }
  // Provisional line count from the frame size alone, capped at 256. A colour frame also holds the
  // second B copy and the colour lines, so this figure is replaced by the B line count once the
  // colour layout is recognised.
  int32_t lines = std::min((c.frameSize - kFrameHeaderBytes) / kFrameLinePitch, 256);
  int32_t samples = kFrameLinePitch;
  {
    const HBcFePara& fe = HFeImgParam::GetInstance().m_Bc;
    const int32_t bLines = fe.BLineCount, cLines = fe.CLineCount;
    HBeImgParam* block = HBeImgParam::GetInstance();
    HBeImgParamLock lock(block);
    if (const HBeImgRecord* r = block->GetRecord(v.sourceImage)) {
      samples = r->bSamplesPerLine;
      // Only frames of the colour layout carry colour lines; a colour
      // switch the cine has not followed yet leaves the frames grey.
      c.colour = r->colourOn && bLines > 1 && cLines > 0 && bLines <= 256 && cLines <= 256 &&
                 c.frameSize == kFrameHeaderBytes + (2 * bLines + cLines) * kFrameLinePitch;
          if (c.colour) {
        lines = bLines;
        c.colourAt = kFrameHeaderBytes + 2 * bLines * kFrameLinePitch;
        c.colourLines = cLines;
        // Between 257 and 511 colour samples a line has no room for pairs, so it carries one
        // layer: power when the map mode is 2, velocity otherwise. Other sample counts are read as
        // pairs.
        const bool single = r->colourSampleCount > 256 && r->colourSampleCount < 512;
        c.colourLayout = single ? (r->colourMapMode == 2 ? 2 : 1) : 0;
        const HColourWindow& w = r->colourWindow;
        // Sampled strictly inside the box and the lines the frame holds (a
        // line holds 256 samples of a layer; more are not sampled).
        c.colourRange = HAMRange{std::max(w.firstSample, 0), std::min(w.lastSample, kColourLayerPitch - 1),
                                 std::max(w.firstLine, 0.0f), std::min(w.lastLine, static_cast<float>(cLines - 1))};
        c.colourPoints.fill(HAMSamplePoint{});
        std::copy_n(colourLine.begin(), c.count, c.colourPoints.begin());
      }
    }
  }
  // Bilinear sampling reads a line and the one after it, so fewer than two lines leave nothing to
  // sample. The lower clamp of 2 on the samples below serves the same need along the line.
  if (lines < 2) return false;
  c.samplesPerLine = std::clamp(samples, 2, kFrameLinePitch);
  c.firstLine = 0;
  c.lastLine = lines - 1;
  c.range = HAMRange{0, c.samplesPerLine - 1, 0.0f, static_cast<float>(lines - 1)};
  return true;
}

HAMDataBuilder::HAMDataBuilder() = default;

void HAMDataBuilder::PrepareSamplePoints(const HAMSamplePoint* points, int32_t count, const HAMRange& range) {
  Prepare(m_interp, points, count, range);
}

void HAMDataBuilder::PrepareColourPoints(const HAMSamplePoint* points, int32_t count, const HAMRange& range) {
  Prepare(m_colourInterp, points, count, range);
}

// Works out the four weights of each point from its fractional position, scaled so that 128 is
// one. Points outside the range keep whatever weights they had, which does no harm as long as
// sampling is given the same points and range and so skips them too.
void HAMDataBuilder::Prepare(Interps& interp, const HAMSamplePoint* points, int32_t count, const HAMRange& range) {
  const int32_t n = std::clamp(count, 0, kMaxPoints);
  for (int32_t i = 0; i < n; ++i) {
    const float x = points[i].line, y = points[i].sample;
    if (!(x > range.lowLine && y > static_cast<float>(range.lowSample) && x < range.highLine &&
          y < static_cast<float>(range.highSample)))
      continue;
    Interp& r = interp[static_cast<size_t>(i)];
    r.line = std::trunc(x);
    r.sample = static_cast<int16_t>(y);
    const float a = x - r.line, b = y - static_cast<float>(r.sample);
    // At a = 0.5 and b = 0.25 the weights are 48, 48, 16 and 16, adding up to 128. Each is cut
    // down to a whole number, so for other fractions the sum can fall a little short of 128.
    r.w00 = static_cast<uint8_t>((1 - a) * (1 - b) * 128);
    r.w10 = static_cast<uint8_t>(a * (1 - b) * 128);
    r.w01 = static_cast<uint8_t>(b * (1 - a) * 128);
    r.w11 = static_cast<uint8_t>(a * b * 128);
  }
}

void HAMDataBuilder::SampleLine(const uint8_t* data, int32_t stride, const HAMSamplePoint* points, int32_t count,
                                int32_t firstLine, const HAMRange& range, uint8_t* out, uint8_t fill) const {
  Sample(m_interp, data, stride, points, count, firstLine, range, out, fill);
}

void HAMDataBuilder::Sample(const Interps& interp, const uint8_t* data, int32_t stride, const HAMSamplePoint* points,
                            int32_t count, int32_t firstLine, const HAMRange& range, uint8_t* out, uint8_t fill) {
  const int32_t n = std::clamp(count, 0, kMaxPoints);
  for (int32_t k = 0; k < n; ++k) {
    const float x = points[k].line, y = points[k].sample;
    // Being strictly inside the bounds is what keeps the neighbours readable: with a highest
    // sample of 511, y can reach at most index 510, and p[1] is then 511. The same holds for the
    // next line. The negated test also sends a NaN coordinate to the fill value.
    if (!(x > range.lowLine && y > static_cast<float>(range.lowSample) && x < range.highLine &&
          y < static_cast<float>(range.highSample))) {
      out[k] = fill;
      continue;
    }
    const Interp& r = interp[static_cast<size_t>(k)];
    // The data pointer stands at firstLine, so the line number is made relative to it before it is
    // multiplied by the stride.
    const uint8_t* p = data + (static_cast<int32_t>(r.line) - firstLine) * stride + r.sample;
    out[k] = static_cast<uint8_t>((r.w00 * p[0] + r.w10 * p[stride] + r.w01 * p[1] + r.w11 * p[stride + 1]) >> 7);
  }
}

void HAMDataBuilder::SampleColour(const uint8_t* frame, const HAMBuildContext& c, size_t f) {
  const size_t plane = static_cast<size_t>(c.colourLines) * kColourLayerPitch;
  // Two planes, velocity then power, are unpacked from the frame first, so that one sampling
  // routine with a single stride serves all three line layouts.
  m_layer.assign(2 * plane, 0);
  uint8_t* velocity = m_layer.data();
  uint8_t* power = m_layer.data() + plane;
  // The velocity byte is the signed phase step (0 = still): moved up by
  // half a turn, 128 is no flow, and the step's wrap stays a byte's.
  for (int32_t l = 0; l < c.colourLines; ++l) {
    const uint8_t* in = frame + c.colourAt + static_cast<size_t>(l) * kFrameLinePitch;
    uint8_t* v = velocity + static_cast<size_t>(l) * kColourLayerPitch;
    uint8_t* p = power + static_cast<size_t>(l) * kColourLayerPitch;
    for (int32_t k = 0; k < kColourLayerPitch; ++k) {
      const uint8_t a = c.colourLayout == 0 ? in[2 * k] : in[k];
      const uint8_t b = c.colourLayout == 0 ? in[2 * k + 1] : in[k];
      // Flipping the top bit adds half a turn: 0 becomes 128, a step of +1 becomes 129 and a step
      // of -1 (0xFF) becomes 127. Power-only lines have no velocity and get the no-flow value
      // throughout.
      v[k] = c.colourLayout == 2 ? kNoFlow : static_cast<uint8_t>(a ^ 0x80);
      p[k] = c.colourLayout == 1 ? 0 : b;
    }
  }
  std::array<Samples, 3>& out = m_colour[f];
  // The full arrays are set first because sampling writes just the first c.count entries. The
  // third layer is not sampled from the frame and keeps this 0.
  out[0].fill(kNoFlow);
  out[1].fill(0);
  out[2].fill(0);
  const HAMSamplePoint* points = c.colourPoints.data();
  Sample(m_colourInterp, velocity, kColourLayerPitch, points, c.count, 0, c.colourRange, out[0].data(), kNoFlow);
  Sample(m_colourInterp, power, kColourLayerPitch, points, c.count, 0, c.colourRange, out[1].data(), 0);
}

// Checks that both frames of the pair are still in the cine even when their samples are reused, so
// a line is not built from a pair that has left. On false the record is untouched, and the caller
// decides what its sample layers hold.
bool HAMDataBuilder::BuildLine(const HAMSourceRecord& source, uint8_t* record, bool reread,
                               const HAMBuildContext& c) {
  const int32_t size = c.frameSize;
  if (size < kFrameHeaderBytes + 2 * kFrameLinePitch) return false;
  {
    HCineMemoryAccess cine(CINE_KIND_2D, c.sourceImage);
    // A frame size different from the context's means the cine was laid out anew since the context
    // was loaded, and the offsets in it no longer apply.
    if (!cine || cine->GetFrameCount() <= 0 || cine->GetFrameSize() != size) return false;
    const int32_t first = cine->GetFirstIndex(), last = cine->GetLastIndex();
    for (int32_t f : {source.frameA, source.frameB})
      if (f < first || f > last) return false;
    // Both frames are copied under one cine access and sampled after it has ended, which keeps the
    // access short.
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
      const uint8_t* frame = m_frames.data() + f * static_cast<size_t>(size);
      SampleLine(frame + kFrameHeaderBytes, kFrameLinePitch, c.points.data(), c.count, c.firstLine, c.range,
                 m_grey[f].data(), 0);
      if (c.colour) SampleColour(frame, c, f);
    }
    // Remembers whether the kept samples include colour. A later call that reuses them blends the
    // colour layers only if they were really sampled for this pair.
    m_colourRead = c.colour;
  }
  // The weight belongs to the second frame: samples 100 and 200 at weight 0.25 give 125. Fractions
  // are cut off, not rounded.
  const float w = source.weight;
  auto mix = [&](const Samples& a, const Samples& b, uint8_t* out) {
    for (int32_t k = 0; k < c.count; ++k)
      out[k] = static_cast<uint8_t>(static_cast<float>(a[static_cast<size_t>(k)]) * (1.0f - w) +
                                    static_cast<float>(b[static_cast<size_t>(k)]) * w);
  };
  mix(m_grey[0], m_grey[1], record + kGreyAt);
  if (c.colour && m_colourRead) {
    mix(m_colour[0][0], m_colour[1][0], record + kVelocityAt);
    mix(m_colour[0][1], m_colour[1][1], record + kV2At);
    mix(m_colour[0][2], m_colour[1][2], record + kV0At);
  }
  return true;
}

HAMCapture& HAMCapture::GetInstance() {
  static HAMCapture capture;
  return capture;
}

// Waits for a running capture, since Capture holds the same lock from start to end. After passing
// null the caller may therefore release the old queue.
void HAMCapture::SetLineQueue(HTImgBuffer* queue) {
  std::lock_guard<std::mutex> lock(m_lock);
  m_queue = queue;
}

void HAMCapture::ResetPhase() {
  std::lock_guard<std::mutex> lock(m_lock);
  m_phase = 0;
}

// Spreads AM lines over the interval between the two newest frames. The phase is the position of
// the next line in that interval, 0 at the older frame and 1 at the newer, and what reaches past 1
// is carried to the next call. The return value is the number of lines queued.
int32_t HAMCapture::Capture() {
  std::lock_guard<std::mutex> lock(m_lock);
  if (!m_queue) return 0;
  HAMBuildContext c;
  if (!LoadAMBuildContext(c)) return 0;
  const HAMSamplingParams::Values v = HAMSamplingParams::GetInstance().Get();
  const float s = HAMProcessUtil(v.frameRate, v.linePeriod).FramesPerLine();
  // Without a line period no frame would ever be done with.
  if (!(s > 0)) return 0;
  // The phase left over from another period means nothing in this one.
  if (v.linePeriod != m_period) {
    m_period = v.linePeriod;
    m_phase = 0;
  }
  m_builder.PrepareSamplePoints(c.points.data(), c.count, c.range);
  if (c.colour) m_builder.PrepareColourPoints(c.colourPoints.data(), c.count, c.colourRange);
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
  // A lone frame is paired with itself at weight 0, so the first picture gives a line without
  // waiting for a second.
  if (frames == 1) {
    push({FrameTimeOf(c.sourceImage, last), last, last, 0.0f}, true);
    m_phase += s;
    return 1;
  }
  // The next line lies beyond this interval, so one frame step is used up and nothing is queued.
  // At 2.5 frames per line, a line at phase 0 leaves 1.5; the next call lowers it to 0.5, and the
  // one after that queues a line there.
  if (m_phase > 1) {
    m_phase -= 1;
    return 0;
  }
  const uint32_t time = FrameTimeOf(c.sourceImage, last - 1);
  float phase = m_phase;
  bool reread = true;
  int32_t n = 0;
  // At 0.75 frames per line, starting from 0, lines fall at 0 and 0.75; the phase stops at 1.5 and
  // 0.5 is carried over. The next call queues a single line at 0.5 and carries 0.25. Only the
  // first line of a pair reads the cine; the others differ just in weight.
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

// The capture must let go of the queue before its storage is detached, or the thread that captures
// could still write into it.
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

// Maps each pixel to a sample position, split into a whole index and a fraction. For 200 samples
// over 400 pixels the step is 0.5, so pixel 3 lies at 1.5: index 1, fraction 0.5. The length must
// be above 0.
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

// Builds the column in grey first and then paints colour over the pixels the mask allows. False
// means there is no column to fill; with fewer than two sampling points the column is left at zero
// and still counts as done.
bool HAMImgAlgm::LineToColumn(const uint8_t* line, const HImgRect& rect, int32_t) {
  const int32_t n = std::clamp(HAMSamplingParams::GetInstance().GetPointCount(), 0, kMaxPoints);
  const int32_t m = std::clamp(rect.bottom - rect.top, 0, std::min(m_height, kMaxColumn));
  if (!m_column || m <= 0) return false;
  std::fill_n(m_column, m, 0u);
  if (n < 2) return true;
  if (n != m_tableCount || m != m_tableLength) BuildResampleTables(n, m);
  uint8_t* grey = m_columns[0].data();
  ResampleLayer(line + kGreyAt, n, m, m_index, m_fraction, false, grey);
  // Has to come before the grey look-up, since it refreshes the display map as well as the colour
  // switch and tables used below.
  FollowColour(HAMSamplingParams::GetInstance().Get().sourceImage);
  for (int32_t j = 0; j < m; ++j) m_column[j] = m_displayColours[grey[j]];
  if (!m_colourOn) return true;
  ResampleColourLayers(line, n, m);
  ComputeColourMask(m);
  // Layer 1 is velocity and layer 2 is V2, so the kind (0 or 1) picks which of them indexes the
  // colour table.
  const uint8_t* layer = m_columns[static_cast<size_t>(1 + m_colourKind)].data();
  const uint8_t* mask = m_columns[4].data();
  for (int32_t j = 0; j < m; ++j)
    if (mask[j]) m_column[j] = m_colourTable[layer[j]];
  return true;
}

// Copies the picture's values while the parameters are locked and compares and rebuilds after
// releasing them, so the 65536-entry loop does not hold up other users of the lock. While colour
// is off the remembered values stay, and switching it on again with nothing changed needs no
// rebuild.
void HAMImgAlgm::FollowColour(int32_t sourceImage) {
  bool on = false, power = false;
  int32_t threshold = 0;
  float priority = 0;
  std::array<uint32_t, 256> palette{};
  uint32_t stamp = 0;
  {
    HBeImgParam* block = HBeImgParam::GetInstance();
    HBeImgParamLock lock(block);
    // The strip's own display map and colour switch, then the colour of the
    // picture it samples.
    if (const uint32_t* map = HBeImgParam::GetAmColorMap(0)) std::copy_n(map, 256, m_displayColours.begin());
    stamp = HBeImgParam::GetAMColorStamp();
    if (const HBeImgRecord* r = sourceImage >= 0 ? block->GetRecord(sourceImage) : nullptr) {
      on = r->colourOn && HBeImgParam::GetAcmColorOn(0);
      power = r->powerDisplay;
      threshold = r->colourThreshold;
      priority = r->colourPriority;
      palette = r->colourPalette;
    }
  }
  m_colourOn = on;
  if (!on || (stamp == m_stamp && power == m_power && threshold == m_threshold && priority == m_priority &&
              palette == m_palette))
    return;
  m_stamp = stamp;
  m_power = power;
  m_threshold = threshold;
  m_priority = priority;
  m_palette = palette;
  // Power shows layer V2, velocity its own layer.
  m_colourKind = power ? 1 : 0;
  // The codes the picture's colour conversion gives: velocity towards the
  // face from 0xC0 up, away from 0x80 up, by half steps; power from 0x80.
  for (int32_t value = 0; value < 256; ++value) {
    int32_t code = (value + 128) & 0xFF;
    if (!power) {
      const int32_t a = value - 128;
      // Velocity 128 gives 0xC0 and 255 gives 0xFF; on the other side 127 gives 0x80 and 0 gives
      // 0xBF. Each direction thus fills its own 64 codes.
      code = a >= 0 ? 0xC0 + (a >> 1) : 0x80 + ((-1 - a) >> 1);
    }
    m_colourTable[static_cast<size_t>(value)] = palette[static_cast<size_t>(code)];
  }
  // Flow shows where its step is above the threshold (the power above it
  // when power is shown), as in the picture, and only over tissue darker
  // than the picture's priority lets colour over.
  m_colourPriority.assign(65536, 0);
  for (int32_t index = 0; index < 65536; ++index) {
    const int32_t flowStep = index >> 12, v2Step = (index >> 8) & 0xF;
    // The comparison is strict and works in coarse steps: at a velocity threshold of 40, step 5 (5
    // * 8 = 40) stays hidden and step 6 (48) shows. Requiring a step above 0 keeps still tissue
    // uncoloured even at threshold 0.
    const bool flow = power ? v2Step > 0 && v2Step * 16 > threshold : flowStep > 0 && flowStep * 8 > threshold;
    m_colourPriority[static_cast<size_t>(index)] = flow ? 1 : 0;
  }
  for (int32_t g = 0; g < 16; ++g) m_greyPriority[static_cast<size_t>(g)] = ColourOverGrey(priority, g) ? 1 : 0;
}

void HAMImgAlgm::ResampleColourLayers(const uint8_t* line, int32_t n, int32_t m) {
  ResampleLayer(line + kVelocityAt, n, m, m_index, m_fraction, true, m_columns[1].data());
  ResampleLayer(line + kV2At, n, m, m_index, m_fraction, false, m_columns[2].data());
  ResampleLayer(line + kV0At, n, m, m_index, m_fraction, false, m_columns[3].data());
}

// Needs the grey layer and the three colour layers already resampled for the same m pixels. A
// pixel shows colour when both the flow table and the grey table allow it.
void HAMImgAlgm::ComputeColourMask(int32_t m) {
  uint8_t* mask = m_columns[4].data();
  std::fill_n(mask, kMaxColumn, uint8_t{0});
  for (int32_t j = 0; j < m; ++j) {
    // The clamp matters at velocity 0: its distance of 128 would give step 16 and the index 65536,
    // one past the end of the table.
    const int32_t a = std::clamp(std::abs(m_columns[1][static_cast<size_t>(j)] - 128), 0, 127);
    const int32_t v2 = m_columns[2][static_cast<size_t>(j)], v0 = m_columns[3][static_cast<size_t>(j)];
    const int32_t grey = m_columns[0][static_cast<size_t>(j)];
    // Packs four 4-bit steps in the order the table was built with. A distance of 40, V2 of 100,
    // V0 of 0 and grey of 50 give steps 5, 6, 0 and 3, hence 20480 + 1536 + 0 + 3 = 22019.
    const size_t index = static_cast<size_t>((a >> 3) * 4096 + (v2 >> 4) * 256 + (v0 >> 4) * 16 + (grey >> 4));
    mask[j] = static_cast<uint8_t>(m_colourPriority[index] & m_greyPriority[static_cast<size_t>(grey >> 4)] & 1);
  }
}

void HAMImgAlgm::Restart(int32_t serial) {
  ClearStrip();
  ClearAreaStore(HBaseImgParam::GetAmScreenImg(serial));
}

void HAMImgAlgm::NoteLine(HRealCinePartition* memory, int32_t page, int32_t width, int32_t serial) {
  NoteInAreaStore(HBaseImgParam::GetAmScreenImg(serial), memory, page, width);
}

// Rewrites each readable stored line in place. The source part of the record is not changed by the
// builder, so the same lines can be rebuilt again whenever the points move.
void HAMImgAlgm::RebuildCineLines(HRealCinePartition* memory) {
  if (!memory) return;
  HAMBuildContext c;
  if (!LoadAMBuildContext(c)) return;
  m_builder.PrepareSamplePoints(c.points.data(), c.count, c.range);
  if (c.colour) m_builder.PrepareColourPoints(c.colourPoints.data(), c.count, c.colourRange);
  std::vector<uint8_t> line(static_cast<size_t>(kBytes));
  memory->Lock();
  // The line buffer holds exactly one record, so a memory with another frame size is left alone.
  if (memory->GetFrameCount() > 0 && memory->GetFrameSize() == kBytes) {
    HAMSourceRecord previous{};
    const int32_t first = memory->GetFirstIndex(), last = memory->GetLastIndex();
    for (int32_t f = first; f <= last; ++f) {
      if (!memory->ReadFrame(line.data(), kBytes, f)) continue;
      const HAMSourceRecord source = HAMSourceRecord::Read(line.data());
      // Neighbouring lines often come from the same frame pair with different weights; the B
      // frames are read again only where the pair changes.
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
