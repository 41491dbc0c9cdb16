// B transmit focusing: the focus times and apertures of the four focal
// zones, the focus offsets of the B and colour lines (0x9400), and the B
// receive down-sampling filter (0xC000); the B line spacing and the
// virtual apex the lines fan out from.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "zivudid/application/UltraSys/FeCalc/HFeImgFacade.h"
#include "zivudid/application/UltraSys/FeCalc/HFeParamCalc.h"
#include "zivudid/application/UltraSys/FeCalc/HFeUpdateFrame.h"
#include "zivudid/application/UltraSys/FeCtrl/HFeCtrlParams.h"
#include "zivudid/application/UltraSys/FeKernel/HFeKernels.h"
#include "zivudid/application/UltraSys/SysCtrl/FeParaInfo.h"
#include "zivudid/application/UltraSys/probedata/HPodAccess.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeRegImage.h"

namespace {
constexpr int32_t kBlockFocusOffsets = 5;  // 0x9400
constexpr int32_t kBlockBDownSample = 12;  // 0xC000
// The focus offset of a line: how far its focus lies from the middle of
// the delay range.
constexpr int32_t kFocusCentre = 128;

void ReadU16(const uint8_t* bytes, uint16_t* out, int32_t n) { std::memcpy(out, bytes, sizeof(uint16_t) * n); }
// One way to a focus depth (tenths of a mm) in 160-MHz clocks.
int32_t FocusClocks(double tenths, double speed) { return FeKernel::NearestD(tenths * 0.1 * 1.6e8 / (speed * 1000.0)); }
uint16_t FocusOffset(float value) {
  return static_cast<uint16_t>(std::max(0, kFocusCentre - static_cast<int32_t>(std::floor(value))));
}
}  // namespace

void HFeParamCalc::UpdateBEmitFocusDepth() {
  FE_FRAME(UpdateBEmitFocusDepth);
  const FeParaInfo& p = *m_info;
  const double speed = PodGetTsi(p.TSI_Level);
  if (speed <= 0) return;
  uint16_t depths[4];
  ReadU16(PodGetBEmitFocusZones(p.B_FocusIndex, p.B_Freq), depths, 4);
  for (int32_t k = 0; k < 4; ++k) GetFeRegImage().Setup().bFocusTimes[k] = FocusClocks(depths[k], speed);
}

void HFeParamCalc::UpdateCEmitFocusDepth() {
  FE_FRAME(UpdateCEmitFocusDepth);
  const FeParaInfo& p = *m_info;
  const double speed = PodGetTsi(p.TSI_Level);
  if (speed <= 0) return;
  HFeRegImage& image = GetFeRegImage();
  const uint16_t tenths = PodGetCDEmitFocus(p.C_Freq, p.CFocusNo);
  image.Setup().cFocusDepth = static_cast<float>(tenths) * 0.1f;
  image.Setup().cFocusTime = FocusClocks(tenths, speed);
  image.SetCEmitFocus(image.Setup().cFocusTime);
}

void HFeParamCalc::UpdateBEmitAper() {
  FE_FRAME(UpdateBEmitAper);
  const FeParaInfo& p = *m_info;
  uint16_t apertures[4];
  ReadU16(PodGetBEmitAperZones(p.B_FocusIndex, p.B_Freq), apertures, 4);
  for (int32_t k = 0; k < 4; ++k) GetFeRegImage().Setup().bApertures[k] = apertures[k];
  HFeCtrlParams::GetInstance().SetBEmitAperBytes(apertures[0] & 0xFFu, apertures[1] & 0xFFu);
}

void HFeParamCalc::ColourFocusOffsets(uint32_t words[32]) const {
  const FeParaInfo& p = *m_info;
  const int32_t kind = PodGetProbeType();
  const int32_t elements = PodGetElementCount();
  const int16_t speed = static_cast<int16_t>(PodGetTsi(p.TSI_Level));
  const float focus = static_cast<float>(PodGetCDEmitFocus(p.C_Freq, p.CFocusNo)) * 0.1f;
  // The active aperture, centred in the middle 32 of the kernel's slots.
  const int32_t active = std::min<int32_t>(PodGetCDEmitAper(p.C_Freq, p.CFocusNo), kColourFocusPairs);
  const float pitch = PodGetPitchMm(), radius = PodGetRadiusMm();
  std::fill(words, words + kColourFocusPairs, 0u);
  if (active < 2 || elements < 2 || speed <= 0 || !(focus > 0.0f) || (kind == 1 && !(radius > 0.0f))) return;
  // Each kind's inputs make the angle the active elements span at the
  // focus: the aperture's width over the focal depth for flat arrays (the
  // phased array's span is its steering, not its width), the share of the
  // arc for convex ones.
  const float last = static_cast<float>(active - 1);
  const float spanBase = kind == 2 ? static_cast<float>(elements - 1) * pitch : PodGetSpan();
  const float factor = kind == 1 ? radius : 1.0f;
  int16_t lateral[64], axial[64];
  FeKernel::CalcEmitDeltaFocus(kind, focus, spanBase, static_cast<uint8_t>(active), elements,
                               static_cast<uint8_t>(active - 1), factor, kind == 1 ? radius : 0.0f, speed,
                               last / focus, lateral, axial);
  constexpr int32_t first = (64 - kColourFocusPairs) / 2;
  for (int32_t i = 0; i < kColourFocusPairs; ++i)
    words[i] = static_cast<uint32_t>(std::abs(axial[first + i])) << 16 |
               static_cast<uint32_t>(std::abs(lateral[first + i]) & 0xFFFF);
}

void HFeParamCalc::UpdateBEmitDeltaFocus() {
  FE_FRAME(UpdateBEmitDeltaFocus);
  const FeParaInfo& p = *m_info;
  HFeRegImage& image = GetFeRegImage();
  uint32_t* words = image.GetBlock(kBlockFocusOffsets).source;
  if (IsBLineMode(p.CurScanMode) || IsMLineMode(p.CurScanMode)) {
    // Only the first entry of each line's offsets is in use: the B focus
    // and the colour focus beside it.
    const uint16_t pair[2] = {FocusOffset(PodGetBEmitDeltaFocus(p.B_FocusIndex, p.B_Freq)),
                              FocusOffset(PodGetCDEmitFocusF640(p.C_Freq))};
    std::fill(words, words + 64, 0u);
    words[0] = static_cast<uint32_t>(pair[1]) << 16 | pair[0];
    image.SetBEmitFocus(pair);
  }
  if (IsColourMode(p.CurScanMode) || IsColourMMode(p.CurScanMode)) ColourFocusOffsets(words + 64);
  // The Zivudid lines take no focus offsets.
  std::fill(words + 96, words + 128, 0u);
  HFeCtrlParams::GetInstance().MarkEmitDeltaFocus();
}

void HFeParamCalc::UpdateBDownSampleCoef() {
  FE_FRAME(UpdateBDownSampleCoef);
  const FeParaInfo& p = *m_info;
  uint16_t taps[256 * 8];
  ReadU16(PodGetBDSFilter(p.DisplayH_Level, p.B_Freq), taps, 256 * 8);
  uint32_t* words = GetFeRegImage().GetBlock(kBlockBDownSample).source;
  // Eight taps an entry, two to a word; the 16-channel board takes the
  // first four of each entry only.
  const int32_t perEntry = IsSixteenChannelCase() ? 2 : 4;
  for (int32_t n = 0; n < 256; ++n) {
    const uint16_t* v = taps + 8 * n;
    const uint32_t entry[4] = {static_cast<uint32_t>(v[1]) << 16 | v[0], static_cast<uint32_t>(v[3]) << 16 | v[2],
                               static_cast<uint32_t>(v[5]) << 16 | v[4], static_cast<uint32_t>(v[7]) << 16 | v[6]};
    std::copy(entry, entry + perEntry, words + perEntry * n);
  }
  HFeCtrlParams::GetInstance().MarkDownSampleCoef();
}

void HFeParamCalc::UpdateBLineSpacing() {
  FE_FRAME(UpdateBLineSpacing);
  FeParaInfo& p = *m_info;
  const float density = PodGetLineDensity();
  // Fewer than three lines have no spacing to speak of.
  if (!(density > 2.0f)) return;
  const float elements = static_cast<float>(PodGetGenInfoByte46()) / (density - 2.0f);
  HFeRegImage::ScanSetup& s = GetFeRegImage().Setup();
  // A linear probe's lines are the elements themselves, so the spacing is
  // theirs on the screen; other probes keep the converter's spacing.
  if (PodGetProbeType() == 0 && p.DisplayScale > 0) s.bLineSpacing = elements * PodGetPitchMm() / p.DisplayScale;
  p.B_LineDistanceCode = static_cast<int32_t>(elements * 1024.0f + 0.5f);
  const int32_t count = p.BRecvLineEnd - p.BRecvLineStart + 1;
  HFeImgFacade::GetInstance().SetBRecvLineRatio(static_cast<float>(count - 1) * s.bLineSpacing);
}

void HFeParamCalc::UpdateVirtualApex() {
  FE_FRAME(UpdateVirtualApex);
  FeParaInfo& p = *m_info;
  HFeRegImage::ScanSetup& s = GetFeRegImage().Setup();
  float offset = 0.0f;
  if (s.steerTableType == 1) {
    offset = s.steerTableApex;
  } else if (s.steerTableType == 2) {
    offset = s.storedApex;
  } else if (s.steerTableType == 0 && p.Expand_Mode) {
    // The expanded view fans the lines out from behind the array: the
    // apex sits where the span's edge lines meet.
    const double t = std::tan(PodGetSpan() / 2.0);
    if (std::isfinite(t) && std::fabs(t) > 1e-6)
      offset = p.VirtualApexBase + static_cast<float>(PodGetGenInfoByte46() * PodGetPitchMm() * 0.5 / t);
  }
  s.apexOffset = offset;
  if (p.DisplayScale > 0) p.VirtualApexPoints = offset / p.DisplayScale;
  UpdatePwEmitAngle();
}
