// The PW sample gate in receive samples, the gate's weight in the spectrum
// and the wall filter. A Zivudid sample divisor of 0 (no probe data) maps
// no gate: the old register values stay.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>

#include "zivudid/application/UltraSys/FeCalc/HFeImgFacade.h"
#include "zivudid/application/UltraSys/FeCalc/HFeParamCalc.h"
#include "zivudid/application/UltraSys/FeCalc/HFeParamFacade.h"
#include "zivudid/application/UltraSys/FeCalc/HFeUpdateFrame.h"
#include "zivudid/application/UltraSys/FeCtrl/HFeCtrlParams.h"
#include "zivudid/application/UltraSys/FeKernel/HFeKernels.h"
#include "zivudid/application/UltraSys/SysCtrl/FeParaInfo.h"
#include "zivudid/application/UltraSys/probedata/HPodAccess.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeRegImage.h"

namespace {
constexpr int32_t kScaleLevels = 30;
constexpr int32_t kWallFilters = 7;
// The image side runs the wall filter in fixed point with 11 fraction bits.
constexpr double kWallFilterScale = 2048.0;

uint32_t SampleField(int32_t v) { return static_cast<uint32_t>(std::clamp(v, 0, 0xFFFF)); }
}  // namespace

bool HFeParamCalc::HprfInForce() const {
  const FeParaInfo& p = *m_info;
  return p.CurScanMode == 5 && !p.TDI_Mode && p.HighPrf;
}

float HFeParamCalc::PwGateSizeInForce() const {
  const FeParaInfo& p = *m_info;
  // A level without a size of its own keeps the user's gate: a gate of no
  // length would sample nothing.
  if (HprfInForce() && p.D_Scale_Level >= 0 && p.D_Scale_Level < kScaleLevels &&
      p.PW_HprfGateSize[p.D_Scale_Level] > 0)
    return p.PW_HprfGateSize[p.D_Scale_Level];
  return p.PW_GateSize;
}

bool HFeParamCalc::CalcGateSamples(float size, int32_t& start, int32_t& end) const {
  const FeParaInfo& p = *m_info;
  const HFeRegImage::ScanSetup& setup = GetFeRegImage().Setup();
  const float samples = static_cast<float>(p.D_SSR);
  const float clock = static_cast<float>(setup.dSampleDiv);
  if (samples <= 0 || clock <= 0) return false;
  // The Zivudid path keeps every sample its divisor leaves.
  constexpr float kDecimation = 1.0f;
  const float delay = PodGetProbeType() == 1 ? 0.0f : static_cast<float>(PodGetBlindAreaEntry(p.PW_Freq + 2) & 0xFF);
  const int32_t skipped = FeKernel::Nearest(delay / samples);
  const float centre = p.PW_GatePos - p.VirtualApexBase / 10.0f;
  const auto at = [&](float edge) {
    return FeKernel::Nearest(edge * 2.0f * 10.0f * 4e7f / 1540000.0f * kDecimation / (clock * samples * 0.25f)) +
           skipped;
  };
  start = at(centre - size / 2.0f);
  end = at(centre + size / 2.0f);
  // With several periods in flight the far edge is received in the first.
  if (setup.dHighPrfMultiple > 0 && p.D_PrfLimit > 0) {
    const double period = 4e7 / (static_cast<double>(samples) * p.D_PrfLimit);
    if (period >= 1) {
      const auto back = static_cast<int32_t>(std::floor(end / period) * period);
      start -= back;
      end -= back;
    }
  }
  return true;
}

void HFeParamCalc::MapPwGate() {
  int32_t start = 0, end = 0;
  if (!CalcGateSamples(PwGateSizeInForce(), start, end)) return;
  HFeCtrlParams& fe = HFeCtrlParams::GetInstance();
  fe.SetPwGateLow(SampleField(start));
  fe.SetPwGateHigh(SampleField(end));
}

void HFeParamCalc::UpdatePwGateSize() {
  FE_FRAME(UpdatePwGateSize);
  int32_t start = 0, end = 0;
  if (!CalcGateSamples(PwGateSizeInForce(), start, end) || end < start) return;
  // The spectrum's level follows the gate's sample count; the cut bits
  // have already scaled it down.
  const double weight = std::ceil(std::sqrt(static_cast<double>(end - start + 1)) *
                                  std::ldexp(1.0, 16 - static_cast<int32_t>(PodGetPwCutbits())));
  HFeImgFacade::GetInstance().SetPwGateSize(
      static_cast<int32_t>(std::min(weight, static_cast<double>(std::numeric_limits<int32_t>::max()))));
}

void HFeParamCalc::WallFilterCoefs(const uint8_t* coefs, double a[9], double b[9]) {
  std::memcpy(a, coefs, 9 * sizeof(double));
  std::memcpy(b, coefs + 9 * sizeof(double), 9 * sizeof(double));
}

void HFeParamCalc::WallFilterWords(const uint8_t* coefs, int32_t words[18]) {
  // Two groups of nine: a0..a8, then b0..b8; each of the three sections
  // takes three of each, a before b.
  double groups[2][9];
  WallFilterCoefs(coefs, groups[0], groups[1]);
  for (int32_t section = 0; section < 3; ++section)
    for (int32_t group = 0; group < 2; ++group)
      for (int32_t k = 0; k < 3; ++k) {
        const double v = std::trunc(groups[group][3 * section + k] * kWallFilterScale);
        constexpr double lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
        words[6 * section + 3 * group + k] = std::isnan(v) ? 0 : static_cast<int32_t>(std::clamp(v, lo, hi));
      }
}

void HFeParamCalc::UpdatePwWallFilter() {
  FE_FRAME(UpdatePwWallFilter);
  const int32_t level = m_info->D_WallFilterLevel;
  if (level < 0 || level >= kWallFilters) return;
  const uint8_t* coefs = PodGetWallFilterCoefs(level);
  int32_t words[18];
  WallFilterWords(coefs, words);
  HFeImgFacade::GetInstance().SetPwWallFilter(static_cast<float>(PodGetWallFilterValue(level)), words);
  // The spectrum and the sound are filtered by the same sections.
  double a[9], b[9];
  WallFilterCoefs(coefs, a, b);
  HFeImgParam::GetInstance().SetPwWallFilter(a, b);
}

void HFeParamCalc::SetPwWallFilter(int32_t level) {
  m_info->D_WallFilterLevel = level;
  UpdatePwWallFilter();
}

namespace {
// The CW filters' cut-offs as shares of the CW value rate: the probe keeps
// no CW filters, so these are the front end's own, from a few tens of hertz
// at the usual rates (slow venous flow kept) to the strong filters that
// hold back the valve and wall echoes of a fast jet.
constexpr double kCwWallFilterRatios[HFeParamFacade::kCwWallFilters] = {0.004, 0.008, 0.012, 0.016,
                                                                        0.024, 0.032, 0.048};
}  // namespace

float HFeParamCalc::CwWallFilterRatio(int32_t level) {
  if (level < 0 || level >= HFeParamFacade::kCwWallFilters) return 0.0f;
  return static_cast<float>(kCwWallFilterRatios[level]);
}

bool HFeParamCalc::CwWallFilterSections(double ratio, double a[9], double b[9]) {
  if (!(ratio > 0.0 && ratio < 0.5)) return false;
  // Each section a pole pair of the sixth-order prototype (its Q from the
  // pair's angle), mapped by the bilinear transform with the cut-off
  // prewarped, so that the whole is 3 dB down exactly at the cut-off.
  const double k = std::tan(std::numbers::pi * ratio);
  for (int32_t s = 0; s < 3; ++s) {
    const double q = 1.0 / (2.0 * std::cos(std::numbers::pi * (2 * s + 1) / 12.0));
    const double norm = 1.0 / (1.0 + k / q + k * k);
    a[3 * s] = 1.0;
    a[3 * s + 1] = 2.0 * (k * k - 1.0) * norm;
    a[3 * s + 2] = (1.0 - k / q + k * k) * norm;
    b[3 * s] = norm;
    b[3 * s + 1] = -2.0 * norm;
    b[3 * s + 2] = norm;
  }
  return true;
}

void HFeParamCalc::SetCwWallFilter(int32_t level) {
  if (level < 0 || level >= HFeParamFacade::kCwWallFilters) return;
  m_cwWallFilterLevel = level;
  double a[9], b[9];
  if (CwWallFilterSections(CwWallFilterRatio(level), a, b)) HFeImgParam::GetInstance().SetCwWallFilter(a, b);
}
