// Register-table computations of colour sampling, Zivudid sampling and the
// M line timing. Like the B computations, a value of 0 that would divide
// skips the computation and leaves the old results.
#include <algorithm>
#include <cmath>

#include "zivudid/application/UltraSys/FeCalc/HFeParamCalc.h"
#include "zivudid/application/UltraSys/FeCalc/HFeUpdateFrame.h"
#include "zivudid/application/UltraSys/FeCalc/HFeImgFacade.h"
#include "zivudid/application/UltraSys/FeCtrl/HFeCtrlParams.h"
#include "zivudid/application/UltraSys/HFeRegImage.h"
#include "zivudid/application/UltraSys/HProbeLink.h"
#include "zivudid/application/UltraSys/SysCtrl/FeParaInfo.h"
#include "zivudid/application/UltraSys/probedata/HPodAccess.h"

namespace {
// Samples of the round trip to the displayed depth at the 40-MHz clock,
// after both colour decimation stages.
float ColourSamples(float depth, float c, const HFeRegImage::ScanSetup& s) {
  return depth * 2.0f * 40.0f / c / static_cast<float>(s.cDiv4 + 1) / static_cast<float>(s.cDiv + 1);
}
}  // namespace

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
}

void HFeParamCalc::UpdateCSSR() {
  FeParaInfo& p = *m_info;
  SetCDispPointRange(p.C_DispPointStart, p.C_DispPointEnd);
  p.C_SampleCountCode = IsSixteenChannelCase() ? p.CSSRDown * 2 + 511 : p.CSSRDown * 4 + 1023;
  GetFeRegImage().Setup().cSsr = p.CSSRDown;
  UpdateCSampPointGap();
  FE_FRAME(UpdateCSSR);
  UpdateCCutbits();
  HFeCtrlParams::GetInstance().SetCSsrSpan(static_cast<uint32_t>(p.C_SampleCountCode));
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
    // Only linear probes receive through a blind area before the first sample.
    const float blind = PodGetProbeType() == 0 ? static_cast<float>(PodGetBlindAreaEntry(p.C_Freq) & 0xFF) : 0.0f;
    p.C_SampleGap = static_cast<int32_t>(
        std::lround(blind / static_cast<float>(p.CSSRDown) / static_cast<float>(setup.cDiv + 1)));
  }
  FE_FRAME(UpdateCSampPointGap);
  HFeImgFacade::GetInstance().SetSampPointGap(p.C_SampleGap);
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
  const int32_t link = HProbeLink::GetInstance().GetLinkType();
  HFeRegImage::ScanSetup& setup = GetFeRegImage().Setup();
  setup.mLineGroup = 11;
  setup.mLineStep = link == 4 || link == 5 ? 16 : 4;
  setup.bmFrameLines = frameLines;
  setup.bmBLines = between;
}
