#include "zivudid/application/UltraSys/Image/Algm/HDImgPreprocAlgm.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "zivudid/component/ultrasys/src/algorithm/HBaseImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HImgPreProc.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealImgCmd.h"
#include "zivudid/component/ultrasys/src/algorithm/HTImgBuffer.h"
#include "zivudid/peripheral/file/HByteOrder.h"

namespace {
constexpr double kTwoPi = 6.283185307179586;
// Sixth-order low-pass in front of the quadrature split.
constexpr float kLowPassA[9] = {1, -0.74479002f, 0.21647796f, 1, -0.46124959f, 0.53630799f, 1, -0.26109511f, 0.85497379f};
constexpr float kLowPassB[9] = {0.12263208f, 0.22102442f, 0.12263208f, 0.36160791f, 0.35184258f,
                                0.36160791f, 0.62870258f, 0.33647349f, 0.62870258f};
// Copies of the first sample the spectral wall filter settles on per
// priming round, so a new stream does not start with the filter's step.
constexpr int32_t kPrimingSamples = 500;

void PutFloat(uint8_t* p, float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, 4);
  PutLE32(p, bits);
}
}  // namespace

void RunBiquads(float* data, int32_t count, const float* a, const float* b, HBiquadState* state) {
  for (int32_t s = 0; s < 3; ++s) HImgTools::Biquad(data, data, a + 3 * s, b + 3 * s, &state[s], count);
}

HDImgPreprocAlgm::HDImgPreprocAlgm()
    : m_block(static_cast<size_t>(kMaxLineSamples) * kRecordBytes),
      m_i(kMaxLineSamples),
      m_q(kMaxLineSamples),
      m_audioI(kMaxLineSamples),
      m_audioQ(kMaxLineSamples),
      m_outA(HSpectralLine::kMaxAudio),
      m_outB(HSpectralLine::kMaxAudio),
      m_work(HSpectralLine::kMaxAudio + kMaxQuadrature),
      m_record(HSpectralLine::kBytes) {}

HDImgPreprocAlgm::~HDImgPreprocAlgm() = default;

void HDImgPreprocAlgm::ResetState() {
  m_priming = 2;
  m_muted = 0;
  std::fill(std::begin(m_histI), std::end(m_histI), 0.0f);
  std::fill(std::begin(m_histQ), std::end(m_histQ), 0.0f);
  std::fill(std::begin(m_quadHistory), std::end(m_quadHistory), 0.0f);
  std::fill(std::begin(m_delayHistory), std::end(m_delayHistory), 0.0f);
  for (int32_t c = 0; c < 2; ++c)
    for (int32_t s = 0; s < 3; ++s) m_specWall[c][s] = m_audioWall[c][s] = m_lowPass[c][s] = HBiquadState{};
}

void HDImgPreprocAlgm::Initialise() {
  // Read before the block is: a change while it is copied is seen next time.
  m_blockChanges = BlockChanges().load();
  ResetState();
  m_lineCounter = 0;
  m_suppressed = 0;
  m_lastSequence = -1;
  m_period = HBaseImgParam::GetInstance()->GetZivudidLinePeriod();
  BuildWindows();
  m_pendingCapacity = std::min(SamplesForLine() + std::max(m_para.decimation, 1), kMaxLineSamples);
  m_pending.assign(static_cast<size_t>(m_pendingCapacity) * kRecordBytes, 0);
  m_pendingCount = 0;
  // The tables of PW (0) and CW (1) are numbered as the kinds.
  HTrackRegistry::GetInstance().ResetTable(GetKind());
}

void HDImgPreprocAlgm::BuildWindows() {
  m_para = GetParameterBlock();
  // A divisor or decimation of 0 would divide by zero: 1 is no change.
  if (m_para.decimation < 1) m_para.decimation = 1;
  if (m_para.inputDivisor == 0) m_para.inputDivisor = 1;
  const float s = static_cast<float>(m_period) * m_para.sampleRate / static_cast<float>(m_para.decimation);
  for (HWindow& w : m_windows) w = HWindow{};
  if (s > 0 && s < static_cast<float>(kMaxLineSamples)) {
    const auto c = static_cast<int32_t>(s);
    const auto lines = static_cast<int32_t>(std::lround(m_para.windowLines));
    for (int32_t k = 0; k < 2; ++k) {
      HWindow& w = m_windows[k];
      const int32_t per = c + k;
      w.length = std::clamp(per * lines, 64, kBins);
      const double scale = std::sqrt(static_cast<double>(kBins) / w.length);
      for (int32_t i = 0; i < w.length; ++i) {
        // The alternating sign moves zero frequency to the middle bin.
        const double sign = (i & 1) ? -1.0 : 1.0;
        w.coefficients[i] = static_cast<float>((1.0 - std::cos(kTwoPi * i / (w.length - 1))) / 2.0 * scale * sign);
      }
      w.gain = static_cast<float>(std::sqrt(static_cast<double>(w.length)) * 0.3 * 0.0625 + 0.45);
      w.rawSamples = per * m_para.decimation;
    }
  }
  m_quadLength = std::clamp(m_para.quadratureLength, 0, kMaxQuadrature);
  std::fill(std::begin(m_quad), std::end(m_quad), 0.0f);
  const int32_t half = (m_quadLength - 1) / 2;
  for (int32_t i = 0; i < half; ++i) {
    const int32_t pos = 2 * i + 1;
    const int32_t offset = 2 * i - half + 1;
    // With an odd half length the centre tap falls on an odd position: the
    // ideal quadrature response is 0 there, not a division by zero.
    if (offset != 0)
      m_quad[pos] = static_cast<float>((1.0 - std::cos(kTwoPi * pos / m_quadLength)) * 0.3183099 / offset);
  }
}

int32_t HDImgPreprocAlgm::SamplesForLine() const {
  const int32_t d = std::max(m_para.decimation, 1);
  float s = static_cast<float>(m_period) * m_para.sampleRate / static_cast<float>(d);
  if (!(s > 0)) s = 0;
  s = std::min(s, static_cast<float>(kMaxLineSamples));
  const double k = m_lineCounter;
  const auto upper = static_cast<uint64_t>((k + 1) * s);
  const auto lower = static_cast<uint64_t>(k * s);
  uint64_t q = upper - lower;
  q = std::max<uint64_t>({q, static_cast<uint64_t>(s), 2});
  return static_cast<int32_t>(std::min<uint64_t>(q * static_cast<uint64_t>(d), kMaxLineSamples + 1));
}

bool HDImgPreprocAlgm::TakeBlockLength(int32_t* c) {
  *c = SamplesForLine();
  if (*c > m_pendingCapacity) return false;
  if (*c == m_windows[0].rawSamples)
    m_windowInUse = 0;
  else if (*c == m_windows[1].rawSamples)
    m_windowInUse = 1;
  // The sound channels hold 256 values a line.
  return *c > 0 && *c <= kMaxLineSamples && *c / m_para.decimation <= kBins;
}

bool HDImgPreprocAlgm::ProcessSamples(const uint8_t* records, int32_t count) {
  // A new sweep time is a new line period, a new scale a new rate: the
  // blocks, windows and filters start over with it.
  if (HBaseImgParam::GetInstance()->GetZivudidLinePeriod() != m_period || StreamChanged()) Initialise();
  int32_t c = 0;
  if (!TakeBlockLength(&c)) return true;
  HTImgBuffer* queue = GetLineQueue();
  if (!queue) return false;
  if (!records || count < 0) count = 0;
  int32_t used = 0;
  bool stop = false;
  while (!stop && m_pendingCount + (count - used) >= c) {
    const int32_t fromInput = c - m_pendingCount;
    std::memcpy(m_block.data(), m_pending.data(), static_cast<size_t>(m_pendingCount) * kRecordBytes);
    std::memcpy(m_block.data() + static_cast<size_t>(m_pendingCount) * kRecordBytes,
                records + static_cast<size_t>(used) * kRecordBytes, static_cast<size_t>(fromInput) * kRecordBytes);
    used += fromInput;
    m_pendingCount = 0;
    ++m_lineCounter;
    const uint32_t stamp = GetLE32(m_block.data() + 2);

    const float scale = 1.0f / static_cast<float>(m_para.inputDivisor);
    for (int32_t j = 0; j < c; ++j) {
      const uint8_t* r = m_block.data() + static_cast<size_t>(j) * kRecordBytes;
      m_i[j] = static_cast<float>(static_cast<int32_t>(GetLE32(r + 8))) * scale;
      m_q[j] = static_cast<float>(static_cast<int32_t>(GetLE32(r + 12))) * scale;
    }
    const int32_t d = m_para.decimation;
    const int32_t v = GetAudioDecimation();
    int32_t audioCount = 0;
    // The sound's own decimation starts from this block's samples, before
    // the spectral decimation replaces them.
    if (v != d) {
      std::copy_n(m_i.begin(), c, m_audioI.begin());
      std::copy_n(m_q.begin(), c, m_audioQ.begin());
      audioCount = DecimateAudio(m_audioI.data(), m_audioQ.data(), v, c);
    }
    const int32_t n = d > 1 ? DecimateSpectrum(m_i.data(), m_q.data(), d, c) : c;
    if (v == d) {
      std::copy_n(m_i.begin(), n, m_audioI.begin());
      std::copy_n(m_q.begin(), n, m_audioQ.begin());
      audioCount = n;
    }
    audioCount = std::min(audioCount, HSpectralLine::kMaxAudio / 2);

    if (RestartCount(m_block.data(), c) >= 0) {
      ResetState();
      std::fill_n(m_i.begin(), n, 0.0f);
      std::fill_n(m_q.begin(), n, 0.0f);
      std::fill_n(m_audioI.begin(), audioCount, 0.0f);
      std::fill_n(m_audioQ.begin(), audioCount, 0.0f);
    }
    AudioChain(m_audioI.data(), m_audioQ.data(), audioCount, m_outA.data(), m_outB.data());
    const int32_t audioSamples = 2 * audioCount;
    if (m_muted < m_para.mutedBlocks) {
      std::fill_n(m_outA.begin(), audioSamples, 0.0f);
      std::fill_n(m_outB.begin(), audioSamples, 0.0f);
      ++m_muted;
    }
    float spectrum[kBins];
    Spectrum(m_i.data(), m_q.data(), n, spectrum);

    if (static_cast<float>(m_suppressed) < m_para.windowLines * 0.5f) {
      // The first lines come from a half-filled window.
      ++m_suppressed;
      stop = !TakeBlockLength(&c);
      continue;
    }
    const int64_t sequence = static_cast<int64_t>(stamp) > m_lastSequence ? stamp : m_lastSequence + 1;
    m_lastSequence = static_cast<uint32_t>(sequence);
    uint8_t* rec = m_record.data();
    std::memset(rec, 0, m_record.size());
    PutLE32(rec + HSpectralLine::kSequenceOffset, static_cast<uint32_t>(sequence));
    for (int32_t k = 0; k < kBins; ++k) PutFloat(rec + HSpectralLine::kSpectrumOffset + 4 * k, spectrum[k]);
    PutLE32(rec + HSpectralLine::kAudioCountOffset, static_cast<uint32_t>(audioSamples));
    for (int32_t k = 0; k < audioSamples; ++k) {
      PutFloat(rec + HSpectralLine::kAudioAOffset + 4 * k, m_outA[k]);
      PutFloat(rec + HSpectralLine::kAudioBOffset + 4 * k, m_outB[k]);
    }
    const HWindow& w = m_windows[m_windowInUse];
    PutFloat(rec + HSpectralLine::kWindowGainOffset, w.gain);
    PutLE32(rec + HSpectralLine::kWindowLengthOffset, static_cast<uint32_t>(w.length));
    queue->Lock();
    queue->Write(rec, 1);
    queue->Unlock();
    HRealImgCmd::GetInstance().RunTimeLine();
  }
  // The rest waits for the next packet; what the pending buffer cannot hold
  // (only after a refused line length) is dropped.
  const int32_t rest = std::min(count - used, m_pendingCapacity - m_pendingCount);
  if (rest > 0) {
    std::memcpy(m_pending.data() + static_cast<size_t>(m_pendingCount) * kRecordBytes,
                records + static_cast<size_t>(used) * kRecordBytes, static_cast<size_t>(rest) * kRecordBytes);
    m_pendingCount += rest;
  }
  return true;
}

void HDImgPreprocAlgm::AudioChain(float* i, float* q, int32_t n, float* outA, float* outB) {
  RunBiquads(i, n, m_para.wallA, m_para.wallB, m_audioWall[0]);
  RunBiquads(q, n, m_para.wallA, m_para.wallB, m_audioWall[1]);
  DoubleSamples(i, q, n, outA, outB, m_para.audioGain);
  QuadratureSplit(outA, outB, 2 * n);
}

int32_t HDImgPreprocAlgm::Decimate(float* i, float* q, int32_t factor, int32_t count) {
  if (factor < 1) return count;
  const int32_t n = count / factor;
  for (int32_t j = 0; j < n; ++j) {
    float si = 0, sq = 0;
    for (int32_t k = 0; k < factor; ++k) {
      si += i[j * factor + k];
      sq += q[j * factor + k];
    }
    i[j] = si / static_cast<float>(factor);
    q[j] = sq / static_cast<float>(factor);
  }
  return n;
}

int32_t HDImgPreprocAlgm::DecimateWithRest(float* i, float* q, int32_t factor, int32_t count) {
  if (factor < 1 || count <= 0) return 0;
  const int32_t blocks = std::min(count / factor, 255);
  float lastI = 0, lastQ = 0;
  const bool rest = count - blocks * factor > 0;
  if (rest) {
    // The final samples of the input, read before the means overwrite them.
    const int32_t take = std::min(factor, count);
    for (int32_t k = count - take; k < count; ++k) {
      lastI += i[k];
      lastQ += q[k];
    }
    lastI /= static_cast<float>(take);
    lastQ /= static_cast<float>(take);
  }
  Decimate(i, q, factor, blocks * factor);
  if (!rest) return blocks;
  i[blocks] = lastI;
  q[blocks] = lastQ;
  return blocks + 1;
}

void HDImgPreprocAlgm::DoubleSamples(const float* i, const float* q, int32_t count, float* outA, float* outB,
                                     float gain) {
  for (int32_t j = 0; j < count; ++j) {
    outA[2 * j] = outA[2 * j + 1] = i[j] * gain;
    outB[2 * j] = outB[2 * j + 1] = q[j] * gain;
  }
}

void HDImgPreprocAlgm::QuadratureSplit(float* a, float* b, int32_t count) {
  RunBiquads(a, count, kLowPassA, kLowPassB, m_lowPass[0]);
  RunBiquads(b, count, kLowPassA, kLowPassB, m_lowPass[1]);
  const int32_t l = m_quadLength;
  float* ext = m_work.data();
  std::copy_n(m_quadHistory, l, ext);
  std::copy_n(b, count, ext + l);
  for (int32_t j = 0; j < count; ++j) {
    float sum = 0;
    for (int32_t k = 1; k < l; k += 2) sum += m_quad[k] * ext[j + k];
    b[j] = -sum;
  }
  std::copy_n(ext + count, l, m_quadHistory);
  std::copy_n(m_delayHistory, l, ext);
  std::copy_n(a, count, ext + l);
  const int32_t delay = l / 2;
  for (int32_t j = 0; j < count; ++j) a[j] = ext[l + j - delay];
  std::copy_n(ext + count, l, m_delayHistory);
}

void HDImgPreprocAlgm::Spectrum(float* i, float* q, int32_t count, float* spectrum) {
  float* prime = m_work.data();
  while (m_priming > 0) {
    std::fill_n(prime, kPrimingSamples, count > 0 ? i[0] : 0.0f);
    RunBiquads(prime, kPrimingSamples, m_para.wallA, m_para.wallB, m_specWall[0]);
    std::fill_n(prime, kPrimingSamples, count > 0 ? q[0] : 0.0f);
    RunBiquads(prime, kPrimingSamples, m_para.wallA, m_para.wallB, m_specWall[1]);
    --m_priming;
  }
  RunBiquads(i, count, m_para.wallA, m_para.wallB, m_specWall[0]);
  RunBiquads(q, count, m_para.wallA, m_para.wallB, m_specWall[1]);
  if (count >= kBins) {
    std::copy_n(i + count - kBins, kBins, m_histI);
    std::copy_n(q + count - kBins, kBins, m_histQ);
  } else if (count > 0) {
    std::copy(m_histI + count, m_histI + kBins, m_histI);
    std::copy(m_histQ + count, m_histQ + kBins, m_histQ);
    std::copy_n(i, count, m_histI + kBins - count);
    std::copy_n(q, count, m_histQ + kBins - count);
  }
  const HWindow& w = m_windows[m_windowInUse];
  std::complex<double>* in = m_fft.Input();
  std::fill_n(in, kBins, std::complex<double>(0.0, 0.0));
  const int32_t offset = (kBins - w.length) / 2;
  for (int32_t t = 0; t < w.length; ++t) {
    const int32_t h = kBins - w.length + t;
    in[offset + t] = std::complex<double>(static_cast<double>(m_histI[h] * w.coefficients[t]),
                                          static_cast<double>(m_histQ[h] * w.coefficients[t]));
  }
  m_fft.Run();
  const std::complex<double>* out = m_fft.Output();
  // Display order: the highest positive frequency first.
  for (int32_t k = 0; k < kBins; ++k) spectrum[kBins - 1 - k] = static_cast<float>(std::abs(out[k]));
}

HTImgBuffer* HDImgPreprocAlgm::LineRing(int32_t kind) {
  HTImgBuffer* ring = HImgUpLoadBuffer::GetInstance().GetBuffer(kind);
  return ring && ring->BlockSize() == HSpectralLine::kBytes ? ring : nullptr;
}

void HDImgPreprocAlgm::PublishAudioRate() {
  HBeImgParam::GetInstance()->SetZivudidSampleRate(2.0f * m_para.sampleRate /
                                                   static_cast<float>(GetAudioDecimation()));
}

// Settled from the start: only a restart or a disturbance blanks blocks.
HPwImgPreprocAlgm::HPwImgPreprocAlgm() { HDImgPreprocAlgm::Initialise(); }

void HPwImgPreprocAlgm::Initialise() {
  HDImgPreprocAlgm::Initialise();
  PublishAudioRate();
  m_countdown = 10;
}

HTImgBuffer* HPwImgPreprocAlgm::GetLineQueue() { return LineRing(TIMELINE_KIND_PW); }

HZivudidProcPara HPwImgPreprocAlgm::GetParameterBlock() { return HFeImgParam::GetInstance().CopyPwProc(); }

int32_t HPwImgPreprocAlgm::GetAudioDecimation() {
  return HFeImgParam::PwAudioDecimation(m_para.sampleRate, m_para.decimation);
}

const std::atomic<uint32_t>& HPwImgPreprocAlgm::BlockChanges() { return HFeImgParam::GetInstance().m_pwBlockChanges; }

int32_t HPwImgPreprocAlgm::RestartCount(const uint8_t* records, int32_t count) {
  bool disturbed = false;
  for (int32_t j = 0; j < count && !disturbed; ++j) disturbed = (records[static_cast<size_t>(j) * kRecordBytes] & 4) != 0;
  HFeImgParam& fe = HFeImgParam::GetInstance();
  if (disturbed) {
    fe.m_bPwGateChanged = 0;
    m_countdown = 9;
  } else if (fe.m_bPwGateChanged.exchange(0)) {
    m_countdown = 9;
  } else if (m_countdown >= 0) {
    --m_countdown;
  }
  return m_countdown;
}

// ------------------------------------------------------------------ CW

void HWindowDecimator::Setup(int32_t factor) {
  m_k = std::max(factor, 0);
  m_first = true;
  m_window.assign(static_cast<size_t>(2 * m_k), 0.0);
  m_sum = 0;
  for (int32_t t = 0; t < 2 * m_k; ++t) {
    m_window[static_cast<size_t>(t)] = (1.0 - std::cos(kTwoPi * t / (2 * m_k - 1))) / 2.0;
    m_sum += m_window[static_cast<size_t>(t)];
  }
  m_histI.assign(static_cast<size_t>(m_k), 0.0f);
  m_histQ.assign(static_cast<size_t>(m_k), 0.0f);
}

int32_t HWindowDecimator::Run(float* i, float* q, int32_t count, bool withRest) {
  // A window of two points weighs nothing: a factor below 2 leaves the
  // samples as they are.
  const int32_t k = m_k;
  if (k < 2 || !(m_sum > 0)) return count;
  if (count <= 0) return 0;
  if (m_first) {
    std::fill(m_histI.begin(), m_histI.end(), i[0]);
    std::fill(m_histQ.begin(), m_histQ.end(), q[0]);
    m_first = false;
  }
  const auto total = static_cast<size_t>(k + count);
  m_extI.resize(total);
  m_extQ.resize(total);
  std::copy_n(m_histI.begin(), k, m_extI.begin());
  std::copy_n(m_histQ.begin(), k, m_extQ.begin());
  std::copy_n(i, count, m_extI.begin() + k);
  std::copy_n(q, count, m_extQ.begin() + k);
  int32_t whole = count / k;
  if (withRest) whole = std::min(whole, 255);
  for (int32_t j = 0; j < whole; ++j) {
    double si = 0, sq = 0;
    for (int32_t t = 0; t < 2 * k; ++t) {
      const double w = m_window[static_cast<size_t>(t)];
      si += w * m_extI[static_cast<size_t>(j * k + t)];
      sq += w * m_extQ[static_cast<size_t>(j * k + t)];
    }
    i[j] = static_cast<float>(si / m_sum);
    q[j] = static_cast<float>(sq / m_sum);
  }
  int32_t written = whole;
  if (withRest && count - whole * k > 0) {
    const int32_t take = std::min(k, count);
    double si = 0, sq = 0;
    for (size_t t = total - static_cast<size_t>(take); t < total; ++t) {
      si += m_extI[t];
      sq += m_extQ[t];
    }
    i[written] = static_cast<float>(si / take);
    q[written] = static_cast<float>(sq / take);
    ++written;
  }
  std::copy(m_extI.end() - k, m_extI.end(), m_histI.begin());
  std::copy(m_extQ.end() - k, m_extQ.end(), m_histQ.begin());
  return written;
}

HCwImgPreprocAlgm::HCwImgPreprocAlgm() { Initialise(); }

void HCwImgPreprocAlgm::Initialise() {
  HDImgPreprocAlgm::Initialise();
  PublishAudioRate();
  m_countdown = -1;
  m_spectral.Setup(m_para.decimation);
  m_audio.Setup(GetAudioDecimation());
  // The first blocks after a start or a change are silent and blank.
  HFeImgParam::GetInstance().m_bDLineChanged = 1;
}

HTImgBuffer* HCwImgPreprocAlgm::GetLineQueue() { return LineRing(TIMELINE_KIND_CW); }

HZivudidProcPara HCwImgPreprocAlgm::GetParameterBlock() { return HFeImgParam::GetInstance().CopyCwProc(); }

int32_t HCwImgPreprocAlgm::GetAudioDecimation() {
  return HFeImgParam::CwAudioDecimation(m_para.sampleRate, m_para.decimation);
}

const std::atomic<uint32_t>& HCwImgPreprocAlgm::BlockChanges() { return HFeImgParam::GetInstance().m_cwBlockChanges; }

int32_t HCwImgPreprocAlgm::RestartCount(const uint8_t*, int32_t) {
  if (HFeImgParam::GetInstance().m_bDLineChanged.exchange(0))
    m_countdown = 14;
  else if (m_countdown >= 0)
    --m_countdown;
  return m_countdown;
}

int32_t HCwImgPreprocAlgm::DecimateSpectrum(float* i, float* q, int32_t, int32_t count) {
  return m_spectral.Run(i, q, count, false);
}

int32_t HCwImgPreprocAlgm::DecimateAudio(float* i, float* q, int32_t, int32_t count) {
  return m_audio.Run(i, q, count, true);
}
