// Depth gain of the B, colour and Zivudid lines: the probe's attenuation curve
// split between the analog stage (its codes, one byte of each 0x8400 word)
// and the digital gain that makes up the rest (a 16-bit half of 0xB000).
#include <cmath>
#include <cstring>

#include "zivudid/application/UltraSys/FeCalc/HFeParamCalc.h"
#include "zivudid/application/UltraSys/FeCalc/HFeUpdateFrame.h"
#include "zivudid/application/UltraSys/FeCtrl/HFeCtrlParams.h"
#include "zivudid/application/UltraSys/FeKernel/HFeKernels.h"
#include "zivudid/application/UltraSys/SysCtrl/FeParaInfo.h"
#include "zivudid/application/UltraSys/probedata/HPodAccess.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeRegImage.h"

namespace {
constexpr int32_t kBlockAtgcCodes = 3;  // 0x8400
constexpr int32_t kBlockAtgcGains = 9;  // 0xB000
// The apodisation columns are symmetric about the middle of 128.
constexpr int32_t kApodOffset = 2032;
// The apodisation-step tables of the colour and Zivudid frequencies follow
// the six B ones.
constexpr int32_t kCdStepTables = 6;

void ReadFloats(const uint8_t* bytes, float out[256]) { std::memcpy(out, bytes, 256 * sizeof(float)); }
}  // namespace

void HFeParamCalc::WriteAtgcPass(const AtgcPass& in, int32_t codeByte, uint32_t gainHalves) const {
  const FeParaInfo& p = *m_info;
  float curve[256], residual[256], extra[256] = {};
  ReadFloats(in.curve, curve);
  // Outside B (and contrast, which fires B's pulses) the lines are shorter
  // pulses that lose less on the way.
  const bool bPulses = p.CurScanMode == 0 || p.CurScanMode == 16;
  const float slope = bPulses ? in.slope : in.slope * 0.7225f;
  uint8_t codes[256];
  FeKernel::SplitAtgcCurve(curve, slope, static_cast<int16_t>(p.ApowerLevel), in.ceiling, codes, residual,
                           p.FeReference);
  if (in.zones) {
    ReadFloats(in.zones, extra);
    for (float& v : extra)
      if (!std::isfinite(v)) v = 0.0f;
  }
  uint16_t steps[256];
  std::memcpy(steps, PodGetApodizeCurve(in.stepTable), sizeof steps);
  uint32_t gains[256];
  FeKernel::BuildAtgcGainTable(PodGetApoCurve(PodGetApodizeByte(in.apodIndex)), kApodOffset, steps, extra, residual,
                               gains);
  HFeRegImage& image = GetFeRegImage();
  uint32_t* byteWords = image.GetBlock(kBlockAtgcCodes).source;
  uint32_t* gainWords = image.GetBlock(kBlockAtgcGains).source + in.gainWord;
  const uint32_t codeMask = 0xFFu << (8 * codeByte);
  for (int32_t i = 0; i < 256; ++i) {
    byteWords[i] = (byteWords[i] & ~codeMask) | static_cast<uint32_t>(codes[i]) << (8 * codeByte);
    const uint32_t g = gains[i] & 0xFFFFu;
    gainWords[i] = (gainWords[i] & ~gainHalves) | ((g << 16 | g) & gainHalves);
  }
}

bool HFeParamCalc::AtgcZonesOn() const {
  // B with colour keeps the lines' gain as the curve gives it, and without
  // the probe's path the zone gains are not in the curve.
  return m_info->CurScanMode != 8 && PodGetScanFlagBit0() != 0;
}

void HFeParamCalc::UpdateBAtgc() {
  FE_FRAME(UpdateBAtgc);
  const FeParaInfo& p = *m_info;
  const uint8_t* curves = PodGetBAtgcCurve(p.SysDepth_Level, p.B_Freq);
  const uint8_t* zones = PodGetBGrayComp(p.SysDepth_Level, p.B_Freq);
  float slopes[4], ceilings[4];
  std::memcpy(slopes, PodGetBAtgcRecA(p.SysDepth_Level, p.B_Freq), sizeof slopes);
  std::memcpy(ceilings, PodGetBAtgcRecB(p.SysDepth_Level, p.B_Freq), sizeof ceilings);
  const bool zonesOn = AtgcZonesOn();
  // The first two of the four depth blocks drive the hardware: their codes
  // take bytes 0 and 1, their gains the two halves of the B part.
  for (int32_t pass = 0; pass < 2; ++pass)
    WriteAtgcPass({curves + 1024 * pass, slopes[pass], ceilings[pass], p.B_Freq,
                   zonesOn ? zones + 1024 * pass : nullptr, 0, 0},
                  pass, pass == 0 ? 0x0000FFFFu : 0xFFFF0000u);
  HFeCtrlParams& fe = HFeCtrlParams::GetInstance();
  fe.MarkAtgcCodes();
  fe.MarkAtgcGains();
}

void HFeParamCalc::UpdateCAtgc() {
  FE_FRAME(UpdateCAtgc);
  const FeParaInfo& p = *m_info;
  WriteAtgcPass({PodGetCDAtgcCurve(p.C_Freq, p.CFocusNo), PodGetCDAtgcValueA(p.C_Freq), PodGetCDAtgcValueB(p.C_Freq),
                 p.C_Freq + kCdStepTables, AtgcZonesOn() ? PodGetCDGrayComp(p.C_Freq) : nullptr},
                2, 0x0000FFFFu);
  HFeCtrlParams& fe = HFeCtrlParams::GetInstance();
  fe.MarkAtgcCodes();
  fe.MarkAtgcGains();
}

void HFeParamCalc::UpdateZivudidATGC() {
  FE_FRAME(UpdateZivudidATGC);
  const FeParaInfo& p = *m_info;
  const int32_t mode = p.CurScanMode;
  const int32_t index = IsCwMode(mode) ? 4 : IsPwMode(mode) ? p.PW_Freq + 2 : 0;
  // The 16-channel board has no colour lines beside Zivudid: both halves.
  const bool both = IsSixteenChannelCase() && IsPwGateMode(mode);
  WriteAtgcPass({PodGetCDAtgcCurve(p.PW_Freq + 2, p.PW_FocusNo), PodGetCDAtgcValueA(index),
                 PodGetCDAtgcValueB(index), index + kCdStepTables, nullptr},
                3, both ? 0xFFFFFFFFu : 0xFFFF0000u);
}
