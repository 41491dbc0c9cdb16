/*
 * Keeps the acquisition parameters in one process-wide block and passes changes on to the code
 * that processes the probe's data. The PW and CW records are plain stores, announced through
 * HRealImgCmd with code 4 or 5. The processing blocks are written under m_procLock, and a change
 * count raised afterwards tells the processing to start over. The rate setters do both and work
 * out the quadrature filter length again for the new rate. The compounding geometry has a lock of
 * its own.
 */
#include "zivudid/component/ultrasys/src/algorithm/HFeImgParam.h"

#include <algorithm>
#include <cmath>

#include "zivudid/component/ultrasys/src/algorithm/HImgGlobals.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealImgCmd.h"

HFeImgParam& HFeImgParam::GetInstance() {
  static HFeImgParam block;
  return block;
}

HVolumeFePara::HVolumeFePara() {
  for (int32_t k = 0; k < kSplayEntries; ++k) SplayAngleTable[k] = {5 * k, 5.0f * static_cast<float>(k)};
  for (int32_t i = -50; i <= 50; ++i) AnglePositionTable[i + 50] = {i, static_cast<float>(i)};
}

namespace {
constexpr int16_t kPwChangeCode = 4, kCwChangeCode = 5;

// CW samples at its PRF (kHz) and takes every tenth mean for the spectrum.
void StartCw(HZivudidFePara& cw, HZivudidProcPara& proc) {
  // The record's defaults are PW's, so CW's own values go in after the clearing. The numerator set
  // WallFiltB stays at the default. Only three fields of proc are written here, the others keep
  // what the caller left in them.
  cw = HZivudidFePara{};
  constexpr float kCwWallA[9] = {1.0f, -1.8421f, 0.8903f, 1.0f, -1.6823f, 0.7262f, 1.0f, -1.602f, 0.6439f};
  std::copy(std::begin(kCwWallA), std::end(kCwWallA), cw.WallFiltA);
  std::fill(std::begin(cw.WallFiltBFix), std::end(cw.WallFiltBFix), 0);
  cw.DownSampRate = 10;
  cw.Prf = 96.0f;
  proc.sampleRate = cw.Prf;
  proc.decimation = HFeImgParam::kCwDecimation;
  // At 96 samples per ms and a decimation of 10 the sound has 9.6 values per ms, played twice:
  // 19200 Hz, which gives 79 taps.
  proc.quadratureLength = HFeImgParam::CwQuadratureLength(proc.sampleRate, proc.decimation);
}
}  // namespace

int32_t HFeImgParam::CwAudioDecimation(float samplesPerMs, int32_t decimation) {
  const int32_t d = std::max(decimation, 1);
  // 96 / 10 = 9.6 keeps the 10, while 200 / 10 = 20 is above 16 and gives 50.
  return samplesPerMs / static_cast<float>(d) > 16.0f ? 50 : d;
}

int32_t HFeImgParam::PwAudioDecimation(float samplesPerMs, int32_t decimation) {
  const int32_t d = std::max(decimation, 1);
  return samplesPerMs / static_cast<float>(d) > 16.0f ? 2 : d;
}

int32_t HFeImgParam::QuadratureLength(double soundHz) {
  // Written as a negated comparison so that NaN also ends here.
  if (!(soundHz > 0) || !std::isfinite(soundHz)) return 33;
  // Setting the lowest bit makes an even count odd: 16000 Hz gives 66, then 67. Both clamp limits
  // are odd, so the result stays odd.
  const auto taps = static_cast<int32_t>(std::lround(33.0 * soundHz / 8000.0)) | 1;
  return std::clamp(taps, 33, 299);
}

float HFeImgParam::CwSampleRateHz(int32_t divider) {
  return divider > 0 ? kCwClockHz / static_cast<float>(divider) * static_cast<float>(kCwDecimation) : 0.0f;
}

void HFeImgParam::SetCwScale(int32_t divider) {
  m_Fe.cwScale = divider;
  const float rate = CwSampleRateHz(divider);
  // A divider that names no rate is still kept in m_Fe, but the CW stream goes on at its old rate.
  if (!(rate > 0)) return;
  m_Cw.Prf = rate / 1000.0f;
  ZivudidChanged(kCwChangeCode);
  {
    std::lock_guard<std::mutex> guard(m_procLock);
    m_CwProc.sampleRate = m_Cw.Prf;
    m_CwProc.decimation = kCwDecimation;
    m_CwProc.quadratureLength = CwQuadratureLength(m_CwProc.sampleRate, m_CwProc.decimation);
  }
  // Raised only after the block is complete and unlocked, so processing that sees the new count
  // copies the new rate and filter length together.
  ++m_cwBlockChanges;
}

void HFeImgParam::ZivudidChanged(int16_t code) const {
  // Silent until the constructor has finished setting the start values.
  if (m_bReady) HRealImgCmd::GetInstance().FeParamChanged(code);
}

void HFeImgParam::SetPwPrf(float prfHz) {
  if (!(prfHz > 0) || !std::isfinite(prfHz)) return;
  // The record is stored and announced even for an unchanged PRF; only the restart of the
  // processing below depends on a real change.
  m_Pw.Prf = prfHz / 1000.0f;
  ZivudidChanged(kPwChangeCode);
  {
    std::lock_guard<std::mutex> guard(m_procLock);
    // Nothing to start over for: the stream goes on as it was.
    if (m_PwProc.sampleRate == m_Pw.Prf) return;
    m_PwProc.sampleRate = m_Pw.Prf;
    m_PwProc.quadratureLength = PwQuadratureLength(m_PwProc.sampleRate, m_PwProc.decimation);
  }
  ++m_pwBlockChanges;
}

void HFeImgParam::SetPwSampleGateSize(int32_t size) {
  m_Pw.SampleGateSize = size;
  m_bPwGateChanged = 1;
  ZivudidChanged(kPwChangeCode);
}

namespace {
void StoreWallSet(const float values[9], int32_t n, float (&to)[9], int32_t (&fixed)[9]) {
  // All nine floats are taken whatever n is, while fixed entries from n on keep their old values.
  // For example 0.8641 x 2048 = 1769.68 is stored as 1769.
  std::copy(values, values + 9, to);
  // Truncated toward zero, as the probe's fixed-point filter takes them.
  for (int32_t k = 0; k < std::clamp(n, 0, 9); ++k) fixed[k] = static_cast<int32_t>(values[k] * 2048.0f);
}
}  // namespace

void HFeImgParam::SetPwWallFiltA(const float values[9], int32_t n) {
  // Sends no notice; the one from SetPwWallFiltB covers both sets, so a caller changing both
  // stores this one first. The CW pair works the same way.
  StoreWallSet(values, n, m_Pw.WallFiltA, m_Pw.WallFiltAFix);
}

void HFeImgParam::SetPwWallFiltB(const float values[9], int32_t n) {
  StoreWallSet(values, n, m_Pw.WallFiltB, m_Pw.WallFiltBFix);
  ZivudidChanged(kPwChangeCode);
}

void HFeImgParam::SetPwContinueDotCount(int32_t count) {
  m_Pw.ContinueDotCount = count;
  ZivudidChanged(kPwChangeCode);
}

void HFeImgParam::SetPwBGapDotCount(int32_t count) {
  if (g_bImagingRunning) return;
  m_Pw.BGapDotCount = count;
  ZivudidChanged(kPwChangeCode);
}

void HFeImgParam::SetPwCGapDotCount(int32_t count) {
  if (g_bImagingRunning) return;
  m_Pw.CGapDotCount = count;
  ZivudidChanged(kPwChangeCode);
}

void HFeImgParam::SetCwWallFiltA(const float values[9]) { std::copy(values, values + 9, m_Cw.WallFiltA); }

void HFeImgParam::SetCwWallFiltB(const float values[9]) {
  std::copy(values, values + 9, m_Cw.WallFiltB);
  ZivudidChanged(kCwChangeCode);
}

void HFeImgParam::SetPwGapFillPara(const HGapFillPara& para) {
  {
    std::lock_guard<std::mutex> guard(m_procLock);
    m_GapFill = para;
  }
  ZivudidChanged(kPwChangeCode);
}

HGapFillPara HFeImgParam::CopyGapFill() const {
  std::lock_guard<std::mutex> guard(m_procLock);
  return m_GapFill;
}

bool HFeImgParam::SetWallFilter(HZivudidProcPara& block, std::atomic<uint32_t>& changes, const double a[9],
                                const double b[9]) {
  // The three sections are checked before anything is written, so a refused filter leaves the
  // block untouched. With a1 = -1.8421 and a2 = 0.8903 a section passes, since 1.8421 < 1.8903; a1
  // = -1.9 would be refused.
  for (int32_t s = 0; s < 3; ++s) {
    const double* d = a + 3 * s;
    for (int32_t k = 0; k < 3; ++k)
      if (!std::isfinite(d[k]) || !std::isfinite(b[3 * s + k])) return false;
    // Both poles of 1 + a1 z^-1 + a2 z^-2 inside the unit circle.
    if (!(std::fabs(d[2]) < 1.0 && std::fabs(d[1]) < 1.0 + d[2])) return false;
  }
  {
    std::lock_guard<std::mutex> guard(m_procLock);
    for (int32_t k = 0; k < 9; ++k) {
      block.wallA[k] = static_cast<float>(a[k]);
      block.wallB[k] = static_cast<float>(b[k]);
    }
  }
  ++changes;
  return true;
}

bool HFeImgParam::SetPwWallFilter(const double a[9], const double b[9]) {
  return SetWallFilter(m_PwProc, m_pwBlockChanges, a, b);
}

bool HFeImgParam::SetCwWallFilter(const double a[9], const double b[9]) {
  return SetWallFilter(m_CwProc, m_cwBlockChanges, a, b);
}

bool HFeImgParam::SetWindowLines(HZivudidProcPara& block, std::atomic<uint32_t>& changes, float lines) {
  if (!(lines > 0) || !std::isfinite(lines)) return false;
  {
    std::lock_guard<std::mutex> guard(m_procLock);
    // An unchanged length counts as success but does not raise the count, which would restart the
    // stream for nothing.
    if (block.windowLines == lines) return true;
    block.windowLines = lines;
  }
  ++changes;
  return true;
}

bool HFeImgParam::SetPwWindowLines(float lines) { return SetWindowLines(m_PwProc, m_pwBlockChanges, lines); }

bool HFeImgParam::SetCwWindowLines(float lines) { return SetWindowLines(m_CwProc, m_cwBlockChanges, lines); }

HFeImgParam::HFeImgParam() {
  StartCw(m_Cw, m_CwProc);
  // Raised last, so that notices start only once the CW values are in place. No lock is needed
  // here, because other callers of GetInstance wait until construction ends.
  m_bReady = true;
}

void HFeImgParam::ResetForTests() {
  m_Bc = HBcFePara{};
  m_Pw = HZivudidFePara{};
  m_Cw = HZivudidFePara{};
  // Set field by field, because the atomics in HMFePara rule out assigning a fresh record.
  m_M.ScanDotPerLine = 512;
  m_M.ReadLineCount = 8;
  m_M.LineCoefft = 51;
  m_M.LineUpSpeed = 1;
  m_M.LineUpCount = 0;
  m_M.DisplayDotCount = 0;
  m_Cm = HCmFePara{};
  m_Ecg = HEcgFePara{};
  m_Volume = HVolumeFePara{};
  m_fDepth = 86.0f;
  m_bPwGateChanged = 0;
  m_VolumeRate = 0.0f;
  {
    std::lock_guard<std::mutex> guard(m_procLock);
    m_PwProc = HZivudidProcPara{};
    // Must come before StartCw, which leaves the window, gain and filter sections of the block
    // alone.
    m_CwProc = HZivudidProcPara{};
    StartCw(m_Cw, m_CwProc);
  }
  {
    std::lock_guard<std::mutex> guard(m_procLock);
    m_GapFill = HGapFillPara{};
  }
  m_bDLineChanged = 0;
  m_pwBlockChanges = 0;
  m_cwBlockChanges = 0;
  m_nPacketCount = 0;
  // Called outside the m_procLock scopes; it takes m_compoundLock itself.
  SetCompounding(HBSpatCompPara{}, -1);
  m_bZoom = 0;
  m_Fe = HFeSetupValues{};
}

HZivudidProcPara HFeImgParam::CopyPwProc() const {
  std::lock_guard<std::mutex> guard(m_procLock);
  return m_PwProc;
}

HZivudidProcPara HFeImgParam::CopyCwProc() const {
  std::lock_guard<std::mutex> guard(m_procLock);
  return m_CwProc;
}

void HFeImgParam::SetCompounding(const HBSpatCompPara& para, int32_t probeType) {
  std::lock_guard<std::mutex> guard(m_compoundLock);
  // The geometry and the probe kind change under one lock, so GetCompounding cannot return a
  // geometry paired with another setting's probe kind.
  m_compound = para;
  m_compoundProbe = probeType;
}

int32_t HFeImgParam::GetSpatCompAngleNum() const {
  // Works on a copy, so the type and the angle count belong to the same setting.
  const HBSpatCompPara c = GetCompounding(nullptr);
  return c.m_SpatCompType == 1 ? c.m_nScanAngleNum : 1;
}

HBSpatCompPara HFeImgParam::GetCompounding(int32_t* probeType) const {
  std::lock_guard<std::mutex> guard(m_compoundLock);
  if (probeType) *probeType = m_compoundProbe;
  return m_compound;
}
