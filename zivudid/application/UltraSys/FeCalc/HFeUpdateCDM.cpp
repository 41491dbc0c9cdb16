// Register-table computations of colour sampling, Zivudid sampling and the
// M line timing. Like the B computations, a value of 0 that would divide
// skips the computation and leaves the old results.
#include <algorithm>
#include <array>
#include <cmath>

#include "zivudid/application/UltraSys/FeCalc/HAutoZivudidScale.h"
#include "zivudid/application/UltraSys/FeCalc/HFeConvert.h"
#include "zivudid/application/UltraSys/FeCalc/HFeImgFacade.h"
#include "zivudid/application/UltraSys/FeCalc/HFeParamCalc.h"
#include "zivudid/application/UltraSys/FeCalc/HFeUpdateFrame.h"
#include "zivudid/application/UltraSys/FeKernel/HFeKernels.h"
#include "zivudid/application/UltraSys/FeCtrl/HFeCtrlParams.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeRegImage.h"
#include "zivudid/application/UltraSys/SysCtrl/FeParaInfo.h"
#include "zivudid/application/UltraSys/SysCtrl/HBeamTiming.h"
#include "zivudid/application/UltraSys/SysCtrl/HFeNotifier.h"
#include "zivudid/application/UltraSys/SysCtrl/HScanTimingState.h"
#include "zivudid/application/UltraSys/probedata/HPodAccess.h"

namespace {
// Samples of the round trip to the displayed depth at the 40-MHz clock,
// after both colour decimation stages.
float ColourSamples(float depth, float c, const HFeRegImage::ScanSetup& s) {
  return depth * 2.0f * 40.0f / c / static_cast<float>(s.cDiv4 + 1) / static_cast<float>(s.cDiv + 1);
}
// What image processing is told of a colour line: 512-point lines between
// 256 and 512 points, else 256.
int32_t ColourPointMode(int32_t points) { return points > 256 && points < 512 ? 512 : 256; }
}  // namespace

int32_t HFeParamCalc::ColourTypeOfMenu(int32_t value) {
  // The menu's colour mode to the colour type: 0 velocity, 1 power, 2 no
  // colour imaging.
  static constexpr int32_t kTypes[] = {2, 0, 1, 0, 1};
  return value >= 0 && value <= 4 ? kTypes[value] : value;
}

void HFeParamCalc::SetCPowerMode(int32_t value) {
  FeParaInfo& p = *m_info;
  p.C_PowerMode = ColourTypeOfMenu(value);
  if (p.C_PowerMode > 1) return;
  GetFeRegImage().SetColourTypeBit(p.C_PowerMode);
  UpdateCFrameCorreCoef();
  UpdateCModuleThreInitTable();
  UpdateCKeyholeThre();
  UpdateMatCInd();
  UpdateCPowerLogCurveTable();
  UpdateCMatrixMultiplyCoef();
  UpdateCImgEnhance();
}

void HFeParamCalc::SetCDispPointRange(int32_t start, int32_t end) {
  FeParaInfo& p = *m_info;
  p.C_DispPointStart = start;
  p.C_DispPointEnd = end;
  const float c = SoundSpeedMmPerUs();
  if (c <= 0) return;
  HFeRegImage::ScanSetup& setup = GetFeRegImage().Setup();
  const float perLine = setup.cPoint512Mode ? 512.0f : 256.0f;
  int32_t down = static_cast<int32_t>(std::ceil(ColourSamples(DisplayDepthMm(), c, setup) / perLine));
  down = std::min(down, IsSixteenChannelCase() ? 16 : 63);
  p.CSSRDown = down;
  HFeCtrlParams::GetInstance().SetCSsrCount(static_cast<uint32_t>(down));
  GetFeRegImage().SetColourControlFlag(setup.cPoint512Mode ? 1 : 0);
  // The displayed colour points as samples of the decimated colour line.
  HCDispRangeInput range;
  range.geometry = PodGetProbeType();
  range.blindByte = PodGetBlindAreaByte(p.C_Freq);
  range.decimation = down;
  range.depthMm = DisplayDepthMm();
  range.soundMmPerUs = c;
  range.factor = setup.cDiv;
  range.r1 = setup.cDiv4;
  range.long512 = GetFeRegImage().GetColourFlagBit6() != 0;
  range.range1023 = p.C_SampPointNum > 512;
  ::SetCDispPointRange(GetFeRegImage(), range, start, end);
}

void HFeParamCalc::UpdateCSSR() {
  FeParaInfo& p = *m_info;
  SetCDispPointRange(p.C_DispPointStart, p.C_DispPointEnd);
  p.C_SampleCountCode = IsSixteenChannelCase() ? p.CSSRDown * 2 + 511 : p.CSSRDown * 4 + 1023;
  GetFeRegImage().Setup().cSsr = p.CSSRDown;
  UpdateCSampPointGap();
  FE_FRAME(UpdateCSSR);
  UpdateCCutbits();
  UpdateCPointMode();
  UpdateCDownSampleCoef();
  // The colour decimation lengthens the colour line.
  UpdateCTxLineNum();
  HFeCtrlParams::GetInstance().SetCSsrSpan(static_cast<uint32_t>(p.C_SampleCountCode));
}

// Called directly, never deferred.
void HFeParamCalc::UpdateCPointMode() {
  HFeImgFacade::GetInstance().SetSampPointGap(ColourPointMode(m_info->C_SampPointNum));
}

void HFeParamCalc::UpdateCSampPointGap() {
  FeParaInfo& p = *m_info;
  const float c = SoundSpeedMmPerUs();
  const float depth = DisplayDepthMm();
  const HFeRegImage::ScanSetup& setup = GetFeRegImage().Setup();
  if (depth != 0 && c > 0 && p.CSSRDown > 0) {
    p.C_SampPointNum = std::min(
        1023, static_cast<int32_t>(std::ceil(ColourSamples(depth, c, setup) / static_cast<float>(p.CSSRDown))));
    HFeCtrlParams::GetInstance().SetCPoint512(p.C_SampPointNum > 512 ? 1u : 0u);
  }
  UpdateCSampGap();
  FE_FRAME(UpdateCSampPointGap);
  UpdateCPointMode();
  HFeImgFacade& f = HFeImgFacade::GetInstance();
  f.SendCSampPointGap16(p.C_SampleGap);
  f.SendCSampPointGap32(p.C_SampleGap);
  UpdateCmDotPerLine();
}

void HFeParamCalc::UpdateCSampGap() {
  FeParaInfo& p = *m_info;
  if (p.CSSRDown == 0) return;
  // Only linear probes receive through a blind area before the first sample.
  const float blind = PodGetProbeType() == 0 ? static_cast<float>(PodGetBlindAreaEntry(p.C_Freq) & 0xFF) : 0.0f;
  p.C_SampleGap = static_cast<int32_t>(std::lround(blind / static_cast<float>(p.CSSRDown) /
                                                   static_cast<float>(GetFeRegImage().Setup().cDiv + 1)));
}

void HFeParamCalc::UpdateCmDotPerLine() {
  FE_FRAME(UpdateCmDotPerLine);
  // Colour M draws the same colour line along its trace. The mode decides,
  // not the engine's mode flags: those are set by a computation that may
  // still wait in the batch.
  if (IsColourMMode(m_info->CurScanMode)) HFeImgFacade::GetInstance().SendCmDotPerLine(m_info->C_SampPointNum);
}

void HFeParamCalc::UpdateCScanCtrl() {
  FeParaInfo& p = *m_info;
  const float timing = PodGetCScanCtrlF30();
  p.C_PacketSize = PodGetCScanCtrlByte(p.PacketSize_Level);
  p.C_EnsembleLines = p.C_PacketSize * p.C_LineSetNum;
  FE_FRAME(UpdateCScanCtrl);
  // The packet size is the firings of a line; the ensemble field counts the
  // lines of a packet, which the colour line numbering sets.
  if (p.C_PacketSize < 1) return;
  HFeRegImage::ScanSetup& setup = GetFeRegImage().Setup();
  setup.cTiming = timing * 1000.0f;
  std::fill(std::begin(setup.cUnitFlags), std::end(setup.cUnitFlags), uint8_t{1});
}

void HFeParamCalc::UpdateCBeamNum() {
  m_info->C_BeamNum = 1;
  FE_FRAME(UpdateCBeamNum);
  m_info->C_LineSetNum = m_info->C_BeamNum;
  UpdateCSampPointGap();
  UpdateCSSR();
  UpdateCDownSampleCoef();
  // The board's colour beam code (beams / 4 - 1) has no field in this
  // register image: with one beam a transmit there is nothing to write.
}

void HFeParamCalc::UpdateCLineSetNum() {
  m_info->C_LineSetNum = m_info->C_BeamNum;
  FE_FRAME(UpdateCLineSetNum);
}

void HFeParamCalc::UpdateCTxLineDis() {
  FeParaInfo& p = *m_info;
  const float density = PodGetLineDensity();
  // Fewer than three lines have no distance between them.
  if (density > 2.0f) {
    const float between = density - 2.0f;
    switch (PodGetProbeType()) {
      case 0:
        // A linear probe's lines stand on its elements.
        if (p.DisplayScale > 0)
          p.C_LineDistance = static_cast<float>(PodGetGenInfoByte46()) * PodGetPitchMm() / between / p.DisplayScale;
        break;
      case 1:
        // A convex probe's lines follow the B lines unless the view is
        // expanded to the probe's whole span.
        p.C_LineDistance = p.Expand_Mode ? PodGetSpan() / between : GetFeRegImage().Setup().bLineSpacing;
        break;
      case 2:
        p.C_LineDistance = PodGetSpan() / between;
        break;
      default:
        break;
    }
  }
  FE_FRAME(UpdateCTxLineDis);
}

void HFeParamCalc::UpdateCCutbits() {
  FE_FRAME(UpdateCCutbits);
  HFeCtrlParams::GetInstance().SetCCutbits(PodGetCCutbits());
}

void HFeParamCalc::UpdateDSSR() {
  FeParaInfo& p = *m_info;
  // CW keeps the pulsed divisor in the record and its own in the register.
  const bool cw = IsCwMode(p.CurScanMode);
  const int32_t n = PodGetDDSFilterWord(cw ? 2 : p.PW_Freq);
  if (!cw) {
    p.D_SSR = n;
    HFeCtrlParams::GetInstance().SetDSsrCount(static_cast<uint32_t>(n));
  }
  p.D_SampleCountCode = IsSixteenChannelCase() ? n * 2 + 639 : n * 4 + 1279;
  HFeCtrlParams::GetInstance().SetDSsrSpan(static_cast<uint32_t>(p.D_SampleCountCode));
  UpdatePwCutbits();
}

void HFeParamCalc::UpdatePwCutbits() {
  FE_FRAME(UpdatePwCutbits);
  HFeCtrlParams::GetInstance().SetPwCutbits(PodGetPwCutbits());
}

void HFeParamCalc::UpdateMPrf() {
  FE_FRAME(UpdateMPrf);
  FeParaInfo& p = *m_info;
  const double r = p.LineRate;
  if (p.CurScanMode != 1 || r <= 0) return;
  // The M group repeats on the first whole power-of-two milliseconds that
  // leaves at least one line period after the group's other lines.
  const double others = (p.M_LineCount - 1) / r;
  double gap = 0.001 - others;
  for (double k = 2; gap < 1.0 / r; k *= 2) gap = k * 0.001 - others;
  HFeRegImage::ScanSetup& setup = GetFeRegImage().Setup();
  setup.mLineGroup = setup.mLineStep = 4;
  // Divided once so that a rate which divides the clock gives its exact period.
  setup.mLinePeriod = static_cast<int32_t>(std::ceil(4e7 / r));
  setup.mFrameGap = static_cast<int32_t>(std::floor(gap * 4e7));
}

void HFeParamCalc::UpdateBMPrf() {
  FeParaInfo& p = *m_info;
  const double r = p.LineRate;
  const int32_t n = p.M_LineCount;
  if (p.CurScanMode != 9 || r <= 0 || n <= 0) return;
  const double span = n * 2 / r * 1000.0;
  double ms = 1;
  while (span > 1 && ms < span) ms *= 2;
  const int32_t frameLines = static_cast<int32_t>(std::floor(ms / 1000.0 * r));
  const int32_t between = frameLines - n;
  p.M_SubFrame = n * static_cast<int32_t>(std::floor(static_cast<double>(between) / n));
  FE_FRAME(UpdateBMPrf);
  HFeRegImage::ScanSetup& setup = GetFeRegImage().Setup();
  setup.mLineGroup = 11;
  setup.mLineStep = HFeImgFacade::GetLinkLineFactor();
  setup.bmFrameLines = frameLines;
  setup.bmBLines = between;
}

bool HFeParamCalc::CalcZivudidTerms(int32_t scaleLevel, ZivudidTerms& t) const {
  const FeParaInfo& p = *m_info;
  return CalcZivudidTermsAt(scaleLevel, (p.PW_GateSize * 0.5f + p.PW_GatePos) * 10.0f, t);
}

bool HFeParamCalc::CalcZivudidTermsAt(int32_t scaleLevel, float gateEndMm, ZivudidTerms& t) const {
  const FeParaInfo& p = *m_info;
  const float c = SoundSpeedMmPerUs();
  if (c <= 0) return false;
  const HFeRegImage::ScanSetup& setup = GetFeRegImage().Setup();
  // Convex probes receive from the first sample on: no blind area.
  const float blind = PodGetProbeType() == 1 ? 0.0f : static_cast<float>(PodGetBlindAreaEntry(p.PW_Freq + 2) & 0xFF);
  t.overhead = static_cast<float>(setup.dSampleDiv) / 4.0f * 38.0f * static_cast<float>(p.D_SSR) / 40.0f +
               blind / 40.0f + 8.0f + 50.0f;
  if (IsSixteenChannelCase()) t.overhead += 50.0f;
  t.gateEnd = gateEndMm;
  t.fScale = static_cast<float>(ScaleVelocity(scaleLevel)) * (p.PW_TxFreqHz / 1e6f * 4.0f) / c;
  float roundTripMm = t.gateEnd;
  t.inFlight = 0;
  if (HprfInForce() && t.fScale > 0) {
    // The echo of the gate comes back while later pulses are already out:
    // only the part of the round trip beyond whole periods of the asked
    // PRF has to fit in one line.
    constexpr int32_t kMostInFlight = 5;
    const float periodMm = c * (1000.0f / t.fScale) / 2.0f;
    t.inFlight = std::min(kMostInFlight, static_cast<int32_t>(std::floor(t.gateEnd / periodMm)));
    roundTripMm -= static_cast<float>(t.inFlight) * periodMm;
  }
  t.lineUs = roundTripMm * 2.0f / c + t.overhead;
  t.fDepth = 1000.0f / t.lineUs;
  return true;
}

void HFeParamCalc::UpdateDPrf() {
  FeParaInfo& p = *m_info;
  if (!IsPwMode(p.CurScanMode)) return;
  FE_FRAME(UpdateDPrf);
  ZivudidTerms t;
  if (!CalcZivudidTerms(p.D_Scale_Level, t)) return;
  const float prf = std::min(t.fDepth, t.fScale);
  // No transmit frequency yet: nothing to time the lines by.
  if (prf <= 0) return;
  p.D_LineOverhead = t.overhead;
  p.PW_GateEnd = t.gateEnd;
  p.D_Prf = prf;
  p.D_Period = 1.0f / (t.lineUs + 12.0f);
  p.D_PrfCode = static_cast<uint32_t>(std::lround(4e7f / prf / 1000.0f));
  p.D_PointCount = 256;
  p.D_InterleaveMode = 0;
  bool changed = std::fabs(m_dPublished.prf - prf) > 0.01f;
  if (p.CurScanMode == 7 || p.CurScanMode == 10) {
    // The spare time of a Zivudid period in seconds, counted in B lines:
    // the PRF is kHz, the limit and the line rate are Hz.
    const double limit = p.D_PrfLimit;
    const double u = limit > 0 ? (1.0 / (static_cast<double>(prf) * 1000.0) - 1.0 / limit) * p.LineRate : 0.0;
    p.D_InterleaveBLines = static_cast<int32_t>(std::lround(u));
    int32_t interleave = 2;
    if (u > 1 && (p.CurScanMode == 10 || PodGetNullScanCount() < static_cast<float>(p.D_InterleaveBLines))) {
      interleave = 1;
      changed = changed || p.D_InterleaveBLines != m_dPublished.bLines ||
                std::fabs(m_dPublished.limit - p.D_PrfLimit) > 0.01f;
    }
    changed = changed || interleave != m_dPublished.interleave;
    p.D_InterleaveMode = interleave;
  }
  if (!changed) return;
  BeginParaChange();
  HScanTimingState& timing = GetScanTimingState();
  timing.dPrfNotified = prf * 1000.0f;
  timing.dInterleaveBLines = p.D_InterleaveMode == 1 ? p.D_InterleaveBLines : 0;
  HFeImgFacade::GetInstance().SetDPrf(prf * 1000.0f);
  HFeRegImage::ScanSetup& setup = GetFeRegImage().Setup();
  setup.dPrfHz = prf * 1000.0f;
  setup.dPeriodValue = p.D_Period * 1000.0f;
  setup.dPrfCode = p.D_PrfCode;
  setup.dPoints = p.D_PointCount;
  HFeImgFacade::GetInstance().SetDPrfIndex(p.D_PointCount);
  UpdatePWGate();
  EndParaChange();
  m_dPublished = {prf, p.D_PrfLimit, p.D_InterleaveBLines, p.D_InterleaveMode};
  timing.dPrfHz = static_cast<int32_t>(prf * 1000.0f + 0.5f);
  HFeNotifier::GetInstance().PublishDPrf(timing.dPrfHz);
}

bool HFeParamCalc::ScalePwPrfBy(float ratio) {
  FeParaInfo& p = *m_info;
  if (!IsPwMode(p.CurScanMode) || !(p.D_Prf > 0) || !(ratio > 0) || !std::isfinite(ratio)) return false;
  const float wanted = p.D_Prf * ratio;
  int32_t level = -1;
  float best = 0;
  for (int32_t i = 0; i < HScanTimingState::kScaleLevels; ++i) {
    ZivudidTerms t;
    if (!CalcZivudidTerms(i, t)) return false;
    const float prf = std::min(t.fDepth, t.fScale);
    // The PRF rises with the level until the gate depth holds it.
    if (prf > best) {
      best = prf;
      level = i;
    }
    if (prf >= wanted * 0.999f) break;
  }
  if (level < 0) return false;
  p.D_Scale_Level = level;
  UpdateDPrf();
  return true;
}

float HFeParamCalc::CalcPwScaleVelocity(int32_t level) const {
  ZivudidTerms t;
  if (!CalcZivudidTerms(level, t)) return 0.0f;
  return std::min(t.fDepth, t.fScale) * 1000.0f;
}

bool HFeParamCalc::StartAutoZivudid() {
  const FeParaInfo& p = *m_info;
  if (!IsPwGateMode(p.CurScanMode)) return false;
  float velocities[HAutoZivudidScale::kLevels];
  for (int32_t level = 0; level < HAutoZivudidScale::kLevels; ++level)
    velocities[HAutoZivudidScale::kLevels - 1 - level] = CalcPwScaleVelocity(level);
  // A press while a run still waits starts it again: its measurement may
  // never come (the live spectrum was stopped meanwhile).
  HAutoZivudidScale& scale = HAutoZivudidScale::GetInstance();
  scale.Clear();
  scale.SetVelocities(velocities, HAutoZivudidScale::kLevels);
  return scale.Start(p.TDI_Mode ? HAutoZivudidScale::kTdiMode : HAutoZivudidScale::kPwMode);
}

void HFeParamCalc::SetPwScale(int32_t level) {
  m_info->D_Scale_Level = std::clamp(level, 0, HScanTimingState::kScaleLevels - 1);
  UpdateDPrf();
}

void HFeParamCalc::SetCwScale(int32_t index) {
  static constexpr std::array<int32_t, kCwScaleSteps> kDividers = {
      5,   10,  16,  20,  24,  26,  30,  36,  42,  50,  60,  70,  80,  88,   100,
      110, 130, 150, 170, 190, 210, 230, 270, 300, 350, 400, 500, 800, 1000, 2000};
  FeParaInfo& p = *m_info;
  // A step from outside the table would read past it.
  p.CW_ScaleIndex = std::clamp(index, 0, kCwScaleSteps - 1);
  const int32_t divider = kDividers[static_cast<size_t>(p.CW_ScaleIndex)];
  // While CW scans, the probe samples at the new rate from the sequence
  // downloaded at the end of the change; otherwise the next CW sequence
  // takes it.
  const bool scanning = IsCwMode(p.CurScanMode);
  if (scanning) BeginParaChange();
  p.CW_Prf = HFeImgFacade::ClockToFreq(divider);
  HFeImgFacade::GetInstance().SetCwScale(divider);
  if (scanning) EndParaChange();
  HFeNotifier::GetInstance().PublishCwPrf(static_cast<int32_t>(p.CW_Prf + 0.5f));
}

void HFeParamCalc::UpdatePWScaleLimit() {
  if (!IsPwMode(m_info->CurScanMode)) return;
  FE_FRAME(UpdatePWScaleLimit);
  ReachPwScaleLevels();
}

void HFeParamCalc::ReachPwScaleLevels() {
  FeParaInfo& p = *m_info;
  const float most = PodGetCScanCtrlF34() * 1000.0f;
  std::array<uint8_t, HScanTimingState::kScaleLevels> reachable{};
  bool limited = false;
  for (int32_t i = 0; i < HScanTimingState::kScaleLevels; ++i) {
    ZivudidTerms t;
    if (!CalcZivudidTerms(i, t)) return;
    const auto needed = static_cast<int32_t>(std::min(t.fScale, t.fDepth) * 1000.0f);
    if (static_cast<float>(needed) < std::floor(std::min(most, t.fDepth * 1000.0f))) {
      reachable[static_cast<size_t>(i)] = 1;
      continue;
    }
    // The limit is the first level whose PRF the gate depth or the probe
    // cannot give. Without high PRF no wider level is given either; with
    // it a wider level may be, one more pulse in flight shortening the
    // line, so each level is marked by what it gets itself.
    if (!limited) p.D_ScaleLimit = i;
    limited = true;
    if (!HprfInForce()) break;
  }
  auto& levels = GetScanTimingState().dLevelReachable;
  levels = reachable;
  // The scale key then steps only over levels the PRF can give, and a scale
  // the gate no longer reaches comes down to one it does.
  HFeNotifier::GetInstance().SetPwScaleLimit(levels.data());
}

void HFeParamCalc::UpdatePWGate() {
  FE_FRAME(UpdatePWGate);
  FeParaInfo& p = *m_info;
  MapPwGate();
  const float gate = GateInForce();
  GetFeRegImage().SetPwGate(gate * 10.0f);
  float depths[16];
  PodGetCurCDFocusRow(depths, p.PW_Freq + 2);
  SetPwFocus(ZivudidFocusForGate(depths, gate));
}

int32_t HFeParamCalc::ZivudidFocusForGate(const float depthsMm[16], float gateCm) {
  for (int32_t i = 0; i < 16; ++i)
    if (gateCm * 10.0f <= depthsMm[i]) return i;
  return 15;
}

void HFeParamCalc::SetPwFocus(int32_t index) {
  m_info->PW_FocusNo = index;
  UpdateDHalfPulse();
  UpdateDEmitAper();
  UpdateZivudidATGC();
  UpdatePwTxFreq();
}

void HFeParamCalc::UpdatePwTxFreq() {
  FE_FRAME(UpdatePwTxFreq);
  FeParaInfo& p = *m_info;
  // One frequency per focus of the Zivudid row: a deeper focus may
  // transmit lower.
  p.PW_TxFreqHz = PodGetPwTxFreq(p.PW_Freq + 2, p.PW_FocusNo) * 1e6f;
  GetFeRegImage().Setup().pwTxFreqHz = p.PW_TxFreqHz;
}

void HFeParamCalc::UpdatePwEmitAngle() {
  FE_FRAME(UpdatePwEmitAngle);
  int32_t pair[2];
  FeKernel::ToQ15SinCos(PodGetDeflectAngle(2, m_info->PW_SteerLevel), pair);
  GetFeRegImage().SetPwAngles(pair);
}
