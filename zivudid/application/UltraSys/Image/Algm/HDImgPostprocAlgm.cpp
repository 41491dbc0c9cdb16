#include "zivudid/application/UltraSys/Image/Algm/HDImgPostprocAlgm.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "zivudid/application/UltraSys/Image/Algm/HDImgPreprocAlgm.h"
#include "zivudid/application/UltraSys/SysCtrl/HDSoundOutput.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HImgPreProc.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealDevice.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealImgTool.h"
#include "zivudid/component/ultrasys/src/algorithm/HTImgBeRecords.h"
#include "zivudid/component/ultrasys/src/algorithm/tools/HImgTools.h"
#include "zivudid/peripheral/file/HByteOrder.h"

namespace {
// Weight of the newest value in the spectrum's running smoothers, of 64.
int32_t SmoothingWeight(int32_t windowLength) {
  const double w = (std::sqrt(static_cast<double>(windowLength)) * 0.2 * 0.0625 + 0.45) * 64;
  return std::clamp(static_cast<int32_t>(w), 0, 58);
}

// A forward then a backward running mean over the 256 values, in place.
void RunBothWays(int64_t* v, int64_t newest, int64_t held) {
  v[0] = (newest * v[0]) >> 6;
  for (int32_t i = 1; i < 256; ++i) v[i] = (v[i - 1] * held + newest * v[i]) >> 6;
  v[255] = (newest * v[255]) >> 6;
  for (int32_t i = 254; i >= 0; --i) v[i] = (v[i + 1] * held + newest * v[i]) >> 6;
}

float ReadFloat(const uint8_t* p) {
  const uint32_t bits = GetLE32(p);
  float v;
  std::memcpy(&v, &bits, 4);
  return v;
}

// Records may come back from a cine file: what is no magnitude counts 0.
float Magnitude(float v) { return v >= 0 && v < 1e12f ? v : 0.0f; }

// The trace values the back-end parameters keep in the engine's record; a
// set that the detection cannot work with (never set, a divisor of 0, a
// coefficient past 1) leaves the last good one.
void LoadTraceValues(const HRealDImgBePara& r, HDTraceParams& t) {
  if (UsableTraceThresholds(r) && UsableTraceFactors(r)) {
    const double th[5] = {r.ThSpec, r.NoiseDecayCoef, r.NoiseThresh, r.NoiseUpLimit, r.NoiseGain};
    std::copy_n(th, 5, t.threshold);
    t.band = r.Fn;
    t.scale = r.PrevNoiseInit;
    t.factor[0] = r.PrevNoiseLimit;
    t.factor[1] = r.EdgeDispThreshold;
    std::copy_n(r.DownNoiseSNR, 3, t.ratio);
    std::copy_n(r.DownNoiseCoef, 3, t.divisor);
  }
  t.smoothOn = r.SmoothEdge ? 1 : 0;
  // Taps that would not keep the level leave the last good ones.
  if (UsableTraceTaps(r.SmoothEdgeCoef)) std::copy_n(r.SmoothEdgeCoef, 3, t.taps);
}
}  // namespace

HDImgPostprocAlgm::HDImgPostprocAlgm()
    : m_previous(kMaxColumn, 0),
      m_sound(std::make_unique<HDSoundOutput>()),
      m_audioA(HSpectralLine::kMaxAudio),
      m_audioB(HSpectralLine::kMaxAudio) {
  Initialise(0);
}

HDImgPostprocAlgm::~HDImgPostprocAlgm() = default;

void HDImgPostprocAlgm::FeedAudio(const uint8_t* record) { WriteSound(record); }

bool HDImgPostprocAlgm::WriteSound(const uint8_t* record) {
  if (!record) return false;
  const float rate = HBeImgParam::GetInstance()->GetZivudidSampleRate();
  if (rate > 0 && rate != m_audioRate) SetAudioRate(rate);
  if (m_audioRate <= 0) return false;
  const auto n = static_cast<int32_t>(
      std::min<uint32_t>(GetLE32(record + HSpectralLine::kAudioCountOffset), HSpectralLine::kMaxAudio));
  for (int32_t k = 0; k < n; ++k) {
    m_audioA[static_cast<size_t>(k)] = ReadFloat(record + HSpectralLine::kAudioAOffset + 4 * k);
    m_audioB[static_cast<size_t>(k)] = ReadFloat(record + HSpectralLine::kAudioBOffset + 4 * k);
  }
  const bool audible = m_block.audioOn && !HBeImgParam::GetInstance()->IsZivudidAudioMuted();
  m_sound->WriteSamples(m_audioA.data(), m_audioB.data(), n, audible ? m_block.audioVolume : 0.0f, false, nullptr);
  return true;
}

void HDImgPostprocAlgm::StopAudio() {
  m_sound->Stop();
  m_soundFirst = -1;
}

void HDImgPostprocAlgm::SetAudioRate(float kiloHertz) {
  m_audioRate = kiloHertz;
  m_soundFirst = -1;
  m_sound->Reset(static_cast<int32_t>(kiloHertz * 1000.0f + 0.5f));
}

void HDImgPostprocAlgm::ReplaySound(int32_t soundLine, int32_t lastLine, const LineReader& read) {
  if (!m_block.replaySwitch || soundLine < 0 || soundLine > lastLine || !read) {
    StopAudio();
    return;
  }
  const int32_t lead = kSoundLeadMs / std::max(m_block.calcRate, 1);
  std::vector<uint8_t> line(HSpectralLine::kBytes);
  // A replay that starts, goes back or jumps past what was fed starts its
  // sound over at its position: no sound of lines it did not pass.
  if (m_soundFirst < 0 || soundLine < m_soundFirst || soundLine > m_soundNext + lead) {
    StopAudio();
    m_soundFirst = m_soundNext = soundLine;
  }
  // The lines up to the lead ahead of the position, never past the last.
  const int32_t until = std::min(soundLine + lead, lastLine);
  for (; m_soundNext <= until; ++m_soundNext)
    if (!read(m_soundNext, line.data()) || !WriteSound(line.data())) break;
  m_soundFirst = soundLine;
}

void HDImgPostprocAlgm::Initialise(int32_t) {
  std::fill_n(m_previous.begin(), 250, 0u);
  m_detector.Reset(m_block.trace, m_block.baseLine);
  m_drawer.Reset();
  m_autoCalc.Initial(m_block.calcRate);
  const float* c = m_block.compression;
  m_offset = std::log10(m_block.gain / std::pow(10.0, static_cast<double>(c[1])));
  m_scale = 255.0 / (static_cast<double>(c[5]) * c[3]);
  m_bias = ((1.0 - c[2]) / c[3] + c[2]) * 255.0;
  m_lines = 0;
}

void HDImgPostprocAlgm::RotateToBaseLine(const float* in, int32_t baseLine, float* out) {
  const int32_t shift = ((baseLine - 128) % 256 + 256) % 256;
  for (int32_t i = 0; i < kBins; ++i) out[(i + shift) % kBins] = in[i];
}

void HDImgPostprocAlgm::Smooth(const float* in, int32_t windowLength, int64_t* out) const {
  const int32_t f = SmoothingWeight(windowLength);
  int64_t raw[kBins];
  for (int32_t i = 0; i < kBins; ++i) raw[i] = out[i] = static_cast<int64_t>(in[i]);
  RunBothWays(out, f, 64 - f);
  // Strong peaks keep their shape: the smoother only fills the noise.
  const double limit = static_cast<double>(m_block.traceScale) * m_block.threshold[4];
  for (int32_t i = 0; i < kBins; ++i)
    if (static_cast<double>(out[i]) > limit && out[i] < raw[i]) out[i] = raw[i];
  RunBothWays(out, f + 6, 58 - f);
}

double HDImgPostprocAlgm::ToneReach(int32_t windowLength, double strongest, double level) const {
  if (windowLength < 2 || !(level > 0) || !(strongest > level)) return 0;
  // One frequency in the middle bin, through the window's lobe and the
  // smoother every line takes: the smoother's tails reach further than the
  // lobe, the more so the stronger the flow stands above the threshold.
  constexpr int32_t kMiddle = kBins / 2;
  const double top = std::sqrt(strongest);
  float tone[kBins];
  int64_t out[kBins];
  double scale = 1;
  for (int32_t pass = 0; pass < 2; ++pass) {
    // The second pass so that the smoothed peak is the strongest power.
    for (int32_t i = 0; i < kBins; ++i)
      tone[i] = static_cast<float>(
          std::min(top * scale * std::fabs(HDTraceDetector::HannLobe((i - kMiddle) * windowLength / double{kBins})),
                   static_cast<double>(kMaxMagnitude)));
    Smooth(tone, windowLength, out);
    if (!(out[kMiddle] > 0)) return 0;
    scale *= top / static_cast<double>(out[kMiddle]);
  }
  const auto power = [&](int32_t d) {
    const double m = static_cast<double>(out[kMiddle + d]) * top / static_cast<double>(out[kMiddle]);
    return m * m;
  };
  int32_t d = 0;
  while (kMiddle + d + 1 < kBins && power(d + 1) > level) ++d;
  if (kMiddle + d + 1 >= kBins) return d;
  // Between the last bin above and the first below, on a logarithmic slope.
  const double above = power(d), below = std::max(power(d + 1), 1.0);
  return d + std::clamp(std::log(above / level) / std::log(above / below), 0.0, 1.0);
}

// log10 of 0 .. kLogEntries - 1 (0 for 0): one table for every spectrum
// strip, made when the first one shows a value, not at the start, where
// the PW and CW strips each took milliseconds to make their own before the
// first live picture.
const std::vector<float>& HDImgPostprocAlgm::LogTable() {
  static const std::vector<float> table = [] {
    std::vector<float> t(kLogEntries);
    t[0] = 0;
    for (int32_t i = 1; i < kLogEntries; ++i) t[static_cast<size_t>(i)] = static_cast<float>(std::log10(static_cast<double>(i)));
    return t;
  }();
  return table;
}

uint8_t HDImgPostprocAlgm::DisplayByte(double value) const {
  if (!(value > 0)) return 0;
  const std::vector<float>& logs = LogTable();
  double l;
  if (value <= kLogEntries - 1)
    l = logs[static_cast<size_t>(value)];
  else if (value <= 2097151)
    l = 1 + logs[static_cast<size_t>(value / 10)];
  else
    l = std::log10(value);
  const double d = (2 * l + m_offset) * m_scale + m_bias;
  if (!(d > 0)) return 0;
  return static_cast<uint8_t>(std::min(d, 255.0));
}

void HDImgPostprocAlgm::Compress(const int64_t* in, int32_t windowLength, uint8_t* out) const {
  const double floor = static_cast<double>(m_block.traceScale) * m_block.compression[0];
  int64_t v[kBins];
  for (int32_t i = 0; i < kBins; ++i) {
    double x = static_cast<double>(in[i]);
    if (x < floor) x *= m_block.compression[4];
    v[i] = static_cast<int64_t>(std::clamp(x, -1e15, 1e15));
  }
  const int32_t g = SmoothingWeight(windowLength);
  RunBothWays(v, g, 64 - g);
  for (int32_t i = 0; i < kBins; ++i) out[i] = DisplayByte(static_cast<double>(v[i]));
}

void HDImgPostprocAlgm::BuildColumnTables(int32_t length) {
  m_columnLength = std::clamp(length, 0, kMaxColumn);
  const int32_t n = m_columnLength - 1;
  m_sourceLength = n > 320 ? 384 : n < 196 ? 128 : 256;
  m_fraction.assign(static_cast<size_t>(std::max(n, 0)), 0.0f);
  m_weight.assign(m_fraction.size(), 0);
  m_index.assign(m_fraction.size(), 0);
  HImgTools::PositionTable(m_fraction.data(), m_index.data(), static_cast<float>(m_sourceLength), n);
  for (int32_t i = 0; i < n; ++i) m_weight[i] = static_cast<int32_t>(m_fraction[i] * 1024);
}

void HDImgPostprocAlgm::Resample(const uint8_t* bytes, uint8_t* out) const {
  int32_t s[385];
  const int32_t len = m_sourceLength;
  if (len == 128) {
    for (int32_t k = 0; k < 128; ++k) s[k] = (bytes[2 * k] + bytes[2 * k + 1]) >> 1;
  } else if (len == 256) {
    for (int32_t k = 0; k < 256; ++k) s[k] = bytes[k];
  } else {
    // Tall columns: 384 values interpolated from the 256 real ones.
    for (int32_t k = 0; k < 384; ++k) {
      const int32_t pos = k * 255 * 1024 / 383;
      const int32_t a = pos >> 10, w = pos & 1023;
      const int32_t b = std::min(a + 1, 255);
      s[k] = (bytes[a] * (1024 - w) + bytes[b] * w + 512) >> 10;
    }
  }
  // The last pixel's right neighbour is the last value again.
  s[len] = s[len - 1];
  for (size_t i = 0; i < m_index.size(); ++i) {
    const int32_t k = m_index[i], w = m_weight[i];
    out[i] = static_cast<uint8_t>(std::min(255, (s[k + 1] * w + s[k] * (1024 - w) + 512) >> 10));
  }
}

void HDImgPostprocAlgm::PlaceColumn(const uint32_t* c, int32_t m, uint32_t* column) {
  const double u = (m - 1) / 256.0;
  const int32_t base = std::clamp(m_block.baseLine, 0, 255);
  const double b = base == 255 ? 256.0 : base;
  const bool inverted = m_block.invert != 0;
  const auto k = static_cast<int32_t>(std::nearbyint(inverted ? u * b : (m - 1) - u * b));
  for (int32_t j = 0; j < m; ++j) {
    if (j == k)
      column[j] = m_block.baseLineColour;
    else if (!inverted)
      column[j] = j < k ? c[m - 2 - j] : c[m - 1 - j];
    else if (j < 4)
      column[j] = m_previous[j];  // the top rows keep what was there
    else
      column[j] = j < k ? c[j] : c[j - 1];
  }
  std::copy_n(column, m, m_previous.begin());
}

bool HDImgPostprocAlgm::ProcessLine(const uint8_t* record, const HImgRect& rect, int32_t index, bool) {
  const int32_t m = std::min(rect.bottom - rect.top, kMaxColumn);
  if (!record || m < 2) return true;
  if (m != m_columnLength) BuildColumnTables(m);
  const auto window =
      std::clamp(static_cast<int32_t>(GetLE32(record + HSpectralLine::kWindowLengthOffset)), 1, kBins);
  float spectrum[kBins], turned[kBins];
  for (int32_t i = 0; i < kBins; ++i)
    spectrum[i] = Magnitude(ReadFloat(record + HSpectralLine::kSpectrumOffset + 4 * i));
  RotateToBaseLine(spectrum, m_block.baseLine, turned);
  int64_t smooth[kBins];
  Smooth(turned, window, smooth);
  int64_t power[kBins];
  for (int32_t i = 0; i < kBins; ++i) {
    // Held where the detection's sums over 256 bins stay within 64 bits.
    const int64_t v = std::clamp<int64_t>(smooth[i], 0, kMaxMagnitude);
    power[i] = v * v;
  }
  const auto halfBand = static_cast<int32_t>(std::lround(m_block.trace.band * 128.0f));
  m_detector.SetAnalysisWindow(window);
  m_detector.SetToneReach([this, window](double strongest, double level) { return ToneReach(window, strongest, level); });
  DetectTraces(power, m_trace, halfBand);
  // Only live lines measure the spectrum as it is now.
  if (m_autoOptimise && !m_replayLine) {
    m_teq.AddLine(power, m_trace.value[HDTraceRecord::kUpperPeak], m_trace.value[HDTraceRecord::kLowerPeak],
                  m_block.baseLine, halfBand);
    if (m_teq.Lines() >= kOptimiseLines) {
      m_autoOptimise = false;
      if (m_teq.Evaluate(1.0f, m_block.baseLine, HDSpecTeqProcess::DefaultParams()))
        if (HRealDevice* device = HRealDevice::GetInstance()) device->ReportOptimised();
    }
  }
  uint8_t bytes[kBins];
  Compress(smooth, window, bytes);
  uint8_t values[kMaxColumn];
  Resample(bytes, values);
  uint32_t colours[kMaxColumn];
  for (int32_t i = 0; i < m - 1; ++i) colours[i] = m_block.colourMap[values[i]];
  const int32_t side = TraceSide();
  DrawTraces(m_trace, colours, m - 1);
  PlaceColumn(colours, m, m_context.column);

  // A line that is not replayed is live again: a held cycle is let go.
  if (!m_replayLine && m_autoCalc.IsHeld()) m_autoCalc.Restart(m_block.calcRate);
  m_replayLine = false;
  m_autoCalc.SetEnabled(m_block.autoCalc != 0 && !m_warmingUp);
  m_autoCalc.SetKind(static_cast<int16_t>(GetKind()));
  m_autoCalc.ProcessPeak(m_trace, m_block.baseLine, side, rect.right - rect.left,
                         HTrackRegistry::GetInstance().GetPosition(GetTable(), index));
  if (m_lines < 50) ++m_lines;
  return true;
}

void HDImgPostprocAlgm::DetectTraces(const int64_t* power, HDTraceRecord& trace, int32_t h) {
  m_detector.Detect(power, h, trace);
}

void HDImgPostprocAlgm::DrawTraces(const HDTraceRecord& trace, uint32_t* colours, int32_t n) {
  m_drawer.Draw(trace, m_block.baseLine, TraceSide(), m_block.traceMax != 0, m_block.traceAvg != 0, colours, n);
}

int32_t HDImgPostprocAlgm::TraceSide() const {
  const int32_t side = m_block.traceSide;
  if (m_block.invert != 0 && (side == 1 || side == 2)) return 3 - side;
  return side;
}

void HDImgPostprocAlgm::ReplayRange(int32_t first, int32_t last) {
  m_autoCalc.SetHold(m_block.replaySwitch != 0);
  m_autoCalc.SetHoldRange(first, last);
  // The first replay of a range (or one that went back or changed length)
  // starts over and finds its cycles in the replayed lines; a later one
  // keeps them and moves the mark with the range.
  if (m_block.replaySwitch && m_block.autoCalc)
    m_autoCalc.FollowRange(first, last, m_block.calcRate);
  else
    m_autoCalc.Restart(m_block.calcRate);
}

void HDImgPostprocAlgm::RunOptimisation(int32_t kind, float scale, HDSpecTeqProcess::Params params, int32_t k) {
  if (k != 0) params.noise /= static_cast<float>(k) * static_cast<float>(k);
  const bool proposed = kind == 0 ? m_teq.EvaluateScale(scale, m_block.baseLine, params)
                                  : kind == 1 && m_teq.EvaluateGain(params);
  if (proposed)
    if (HRealDevice* device = HRealDevice::GetInstance()) device->ReportOptimised();
}

void HDImgPostprocAlgm::SetOptimiseSwitch(bool on) {
  m_teq.Clear();
  m_autoOptimise = on;
}

void HDImgPostprocAlgm::WarmUpColumn(const uint8_t* line, const HImgRect& rect, int32_t serial) {
  m_warmingUp = true;
  m_replayLine = true;
  ProcessLine(line, rect, serial, false);
  m_warmingUp = false;
}

void HDImgPostprocAlgm::SetReplayPosition(int32_t line) {
  m_autoCalc.SetHoldPosition(line);
  m_replayLine = true;
}

const HZivudidStripKind kPwStrip{TIMELINE_KIND_PW, TRACK_TABLE_PW, &HBeImgParam::GetPwPara, &HBaseImgParam::GetPwRect,
                                 &HBaseImgParam::GetPwScreenImg};
const HZivudidStripKind kCwStrip{TIMELINE_KIND_CW, TRACK_TABLE_CW, &HBeImgParam::GetCwPara, &HBaseImgParam::GetCwRect,
                                 &HBaseImgParam::GetCwScreenImg};

HZivudidStripPostprocAlgm::HZivudidStripPostprocAlgm(const HZivudidStripKind& kind) : m_kind(kind) {
  // The pre stage writes into this ring; a ring already there is kept.
  HImgUpLoadBuffer::GetInstance().Register(m_kind.kind, 200, HSpectralLine::kBytes);
}

HZivudidStripPostprocAlgm::~HZivudidStripPostprocAlgm() { HImgUpLoadBuffer::GetInstance().Unregister(m_kind.kind); }

int32_t HZivudidStripPostprocAlgm::GetKind() { return m_kind.kind; }
int32_t HZivudidStripPostprocAlgm::GetTable() { return m_kind.table; }

void HZivudidStripPostprocAlgm::LoadDisplayBlock() {
  const HRealDImgBePara* r = m_kind.record(0);
  if (!r) return;
  HBeImgParamLock lock(HBeImgParam::GetInstance());
  std::copy_n(r->ColorMap, 256, m_block.colourMap);
  m_block.invert = r->ReverseImg ? 1 : 0;
  m_block.baseLine = std::clamp(r->BaseLine, 0, 255);
  if (r->IQSpecGain > 0 && std::isfinite(r->IQSpecGain)) m_block.gain = r->IQSpecGain;
  // A set whose contrast or range is 0 would divide by zero in the display
  // mapping: the last good set stays.
  if (r->LogCoef[3] > 0 && r->LogCoef[5] > 0) std::copy_n(r->LogCoef, 6, m_block.compression);
  m_block.traceMax = r->MaxVelTrace ? 1 : 0;
  m_block.traceAvg = r->AvgVelTrace ? 1 : 0;
  m_block.traceSide = r->TraceRng >= 1 && r->TraceRng <= 3 ? r->TraceRng : 1;
  m_block.autoCalc = r->AutoTraceSwitch ? 1 : 0;
  m_block.replaySwitch = r->IsPlayBackSound ? 1 : 0;
  if (r->Speed > 0) m_block.calcRate = r->Speed;
  LoadTraceValues(*r, m_block.trace);
  m_block.audioOn = r->ProcSound ? 1 : 0;
  if (r->SoundGain >= 0 && std::isfinite(r->SoundGain))
    m_block.audioVolume = HZivudidDisplayBlock::kUnitVolume * r->SoundGain;
}

void HZivudidStripPostprocAlgm::ReloadDisplayValues() {
  LoadDisplayBlock();
  Initialise(0);
}

void HZivudidStripPostprocAlgm::ResetArea(int32_t area) {
  Restart(area);
  LoadDisplayBlock();
  Initialise(area);
  const HImgRect r = m_kind.rect(area);
  BuildColumnTables(r.bottom - r.top);
  ClearAreaStore(m_kind.screen(area));
  if (HRealImgTool* tool = HRealImgTool::GetInstance()) tool->ClearColumnTraces(static_cast<int16_t>(GetKind()));
  HTrackRegistry::GetInstance().SetLimit(GetTable(), area, r.right - r.left);
}

void HZivudidStripPostprocAlgm::WriteToStore(HRealCinePartition* memory, int32_t position, int32_t length,
                                             int32_t area) {
  NoteInAreaStore(m_kind.screen(area), memory, position, length);
}
