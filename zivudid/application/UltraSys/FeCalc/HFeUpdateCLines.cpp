// Colour line timing: the colour PRF of the scale level, the fastest line
// rate the depth allows, and how the colour lines are numbered, packed and
// grouped into a frame.
#include <algorithm>
#include <cmath>

#include "src/kernel/HObject.h"
#include "zivudid/application/UltraSys/FeCalc/HFeConvert.h"
#include "zivudid/application/UltraSys/FeCalc/HFeImgFacade.h"
#include "zivudid/application/UltraSys/FeCalc/HFeParamCalc.h"
#include "zivudid/application/UltraSys/FeCalc/HFeUpdateFrame.h"
#include "zivudid/application/UltraSys/FeKernel/HFeKernels.h"
#include "zivudid/application/UltraSys/SysCtrl/FeParaInfo.h"
#include "zivudid/application/UltraSys/SysCtrl/HFeNotifier.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/application/UltraSys/SysCtrl/HScanTimingState.h"
#include "zivudid/application/UltraSys/probedata/HPodAccess.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeRegImage.h"

namespace {
// The fastest colour lines any board takes (kHz).
constexpr float kColourLineRateCap = 12.195122f;
constexpr float kColourLineRateCap16 = 6.25f;
// Probe codes whose front end fires 16 colour lines a packet.
bool SixteenLinePacketProbe(int32_t code) { return code >= 97 && code <= 143; }
// The colour scale parameter takes its new range (top level in the high
// half, lowest in the low half); the colour-M scale follows the level.
}  // namespace

float HFeParamCalc::CalcCPrfLimit() {
  float overhead = m_info->C_LineOverhead;
  const float limit = ColourLineRateLimitAt(DisplayDepthMm(), overhead);
  m_info->C_LineOverhead = overhead;
  return limit;
}

float HFeParamCalc::ColourLineRateLimitAt(float depthMm, float& overhead) const {
  const FeParaInfo& p = *m_info;
  const float c = SoundSpeedMmPerUs();
  if (c <= 0) return 0.0f;
  const HFeRegImage::ScanSetup& s = GetFeRegImage().Setup();
  const float delay = static_cast<float>(PodGetBlindAreaEntry(p.C_Freq) & 0xFF);
  const float d = static_cast<float>(s.cSampleDiv) * 0.25f * 38.0f * static_cast<float>(p.CSSRDown) / 40.0f +
                  delay / 40.0f;
  overhead = d + 50.0f + (PodGetProbeTypeHigh() == 6 ? 50.0f : 0.0f);
  const float f = 1000.0f / (depthMm * 2.0f / c + overhead);
  return std::min(f, IsSixteenChannelCase() ? kColourLineRateCap16 : kColourLineRateCap);
}

float HFeParamCalc::CalcCFrameValue() const {
  const FeParaInfo& p = *m_info;
  const int32_t extra = PodGetCScanCtrlByte(4), lines = PodGetCScanCtrlByte(5), beams = PodGetCScanCtrlByte(6);
  if (beams == 0) return 0.0f;
  const int32_t firings = p.C_PacketSize + extra;
  return p.C_Prf * static_cast<float>(firings) / static_cast<float>((lines + beams - 1) / beams);
}

float HFeParamCalc::FindCScaleForFrameRate() {
  FeParaInfo& p = *m_info;
  const double freq = PodGetFreqCode(p.C_Freq + 6) / 10.0;
  constexpr double kNominalSoundSpeed = 1540.0;
  for (int32_t level = std::max(p.C_Scale_Level, 0); level <= 29; ++level) {
    p.C_Scale_Level = level;
    p.C_Prf = static_cast<float>(HFeImgFacade::ScaleLevelToPrf(level, freq, kNominalSoundSpeed));
    if (CalcCFrameValue() < p.C_Prf) break;
  }
  return p.C_Prf;
}

void HFeParamCalc::UpdateCPrfSetup() {
  FeParaInfo& p = *m_info;
  const double freq = PodGetFreqCode(p.C_Freq + 6) / 10.0;
  const double c = PodGetTsi(p.TSI_Level);
  p.C_Prf = static_cast<float>(HFeImgFacade::ScaleLevelToPrf(p.C_Scale_Level, freq, c));
  p.C_LineRateLimit = CalcCPrfLimit();
  // With PW beside colour, whether a Zivudid period leaves B lines to spare.
  const int32_t spare = p.C_Prf > 0 ? CalcPrfLevel2(p.CurScanMode, p.C_Prf * 1000.0, p.D_PrfLimit, p.LineRate) : 0;
  float maximum = p.C_LineRateLimit;
  if (p.CurScanMode == 8 || spare == 2) {
    const float probe = PodGetCPrfLimit();
    if (probe > 0) maximum = std::min(maximum, probe);
  }
  if (spare == 1) {
    // The colour lines share the Zivudid period: a scale step changes how
    // many periods one colour line waits instead of the line rate.
    maximum = p.C_Prf;
    if (!m_cScaleChanging) {
      const int32_t level = HFeImgFacade::StepScaleLevel(p.C_ScalePrevious, p.C_Scale_Level, freq,
                                                         p.C_LineRateLimit, c, m_cScaleDivider);
      if (level != p.C_Scale_Level) {
        m_cScaleChanging = true;
        SetCScale(level);
        m_cScaleChanging = false;
      }
    }
  } else if (p.CurScanMode == 10 && spare == 0) {
    // Only beside PW does a colour line wait for Zivudid periods: a
    // divider left from there must not slow colour alone.
    p.C_Prf /= static_cast<float>(m_cScaleDivider);
  }
  // The top of the colour scale menu: the fastest level the lines allow;
  // beside PW without B lines to spare, its bottom the slowest level a
  // frame of colour lines still fits.
  p.C_ScaleTop = HFeImgFacade::FindScaleLevelDown(maximum, freq, c);
  const float frame = spare == 2 ? CalcCFrameValue() : 0.0f;
  const int32_t lowest = frame > 0 ? HFeImgFacade::FindScaleLevelUp(frame, freq, c) : 0;
  if ((p.CurScanMode == 8 || p.CurScanMode == 10) && p.C_ScaleTop >= lowest && !m_cScaleChanging) {
    m_cScaleChanging = true;
    HObject sender;
    sender.SendMail(COLOUR_SCALE_ID, COLOUR_SCALE_MAIL_LIMITS, 0,
                    static_cast<intptr_t>(static_cast<uint32_t>(p.C_ScaleTop) << 16 | static_cast<uint32_t>(lowest)));
    SetCScale(p.C_Scale_Level);
    m_cScaleChanging = false;
  }
}

void HFeParamCalc::SetCScale(int32_t level) {
  FeParaInfo& p = *m_info;
  p.C_ScalePrevious = p.C_Scale_Level;
  p.C_Scale_Level = level;
  UpdateCPrf();
  if (p.CM_Scale_Level != level) {
    HObject sender;
    sender.SendMail(COLOUR_M_SCALE_ID, COLOUR_M_SCALE_MAIL, 4, level);
  }
}

void HFeParamCalc::SetCDispLineRange(int32_t first, int32_t last) {
  FeParaInfo& p = *m_info;
  // The box's edge lines are its frame: the colour inside them. The box
  // stands on the picture's lines; its firings start on the transmit line
  // under its first.
  p.C_DispLineStart = first + 1;
  p.C_DispLineEnd = last - 1;
  first = TxLineUnderPictureLine(first);
  last = TxLineUnderPictureLine(last);
  const int32_t n = CalcBLineCount();
  const int32_t h = FeKernel::Nearest(static_cast<float>(n) / 2.0f);
  // Line numbers go out as signed bytes around the centre line.
  p.C_RecvLineStart = std::max(-128, -h);
  p.C_RecvLineEnd = std::min(127, h - 1);
  m_cRecvFirst = n / 2 + p.C_RecvLineStart;
  m_cRecvLast = n / 2 + p.C_RecvLineEnd;
  m_cLineOffset = {first - n / 2, last - n / 2};
  UpdateCTxLineNum();
  HFeImgFacade::GetInstance().SetCDispLines(p.C_RecvLineEnd - p.C_RecvLineStart + 1);
  HFeNotifier::GetInstance().PublishDisplayRange(m_cRecvFirst, m_cRecvLast);
}

void HFeParamCalc::UpdateCTxLineNum() {
  FE_FRAME(UpdateCTxLineNum);
  UpdateCPrfSetup();
  FeParaInfo& p = *m_info;
  HFeRegImage::ScanSetup& s = GetFeRegImage().Setup();
  const float prf = p.C_Prf, rate = p.C_LineRateLimit;
  // Without a PRF or a line rate the colour lines cannot be timed: the old
  // numbering stays.
  if (!(prf > 0) || !(rate > 0)) return;
  const int32_t g = s.cGroupSize >= 9 ? s.cGroupSize : 8;
  const int32_t h = g / 2;
  const int32_t txStart = p.C_RecvLineStart - h + g;
  const int32_t txEnd = p.C_RecvLineEnd - g + 1 + h;
  int32_t k = 4;
  if (s.cDiv4 == 0) k = 16;
  else if (s.cDiv == 1) k = 4;
  else k = s.cModeByte == 8 ? 12 : 4;
  if (SixteenLinePacketProbe(p.ProbeCode)) k = 16;
  // Lines of a packet share its PRF: as many as the line rate takes.
  int32_t t = 0;
  if (prf <= rate) {
    t = static_cast<int32_t>(static_cast<float>(k) * prf);
    if (rate <= static_cast<float>(t)) {
      k = static_cast<int32_t>(std::floor(rate / prf));
      t = static_cast<int32_t>(static_cast<float>(k) * prf);
    }
  } else {
    k = 1;
    t = static_cast<int32_t>(rate);
  }
  // With PW beside colour the spare time of a Zivudid period takes colour
  // lines when it holds more than the probe's null scans.
  int32_t m = 0, w = -1;
  if (p.CurScanMode == 10 && p.D_Prf > 0 && p.D_PrfLimit > 0) {
    const double u = (1.0 / (static_cast<double>(p.D_Prf) * 1000.0) - 1.0 / p.D_PrfLimit) * p.LineRate;
    m = u > 1 ? 1 : (u < 1 ? 2 : 0);
    const int32_t nulls = static_cast<int32_t>(PodGetNullScanCount() + 0.5f);
    if (m == 1 && std::lround(u) > nulls && t > 0) {
      const double period = 1.0 / (static_cast<double>(p.D_Prf) * 1000.0) - 1.0 / p.D_PrfLimit;
      const auto j = static_cast<int32_t>(std::lround(period / (1.0 / (t * 1000.0))));
      if (j > nulls) {
        const int32_t ratio = std::max<int32_t>(1, static_cast<int32_t>(std::lround(p.D_Prf / prf)));
        k = (j - nulls) * ratio;
        w = static_cast<int32_t>(std::ceil(static_cast<double>((g - txStart) + txEnd) / k / g));
        s.cInterleaveRatio = ratio;
        s.cInterleaveSlots = j;
      } else {
        m = 2;
      }
    } else {
      m = 2;
    }
  }
  const int32_t first = p.C_DispLineStart - h;
  const int32_t last = h + (p.C_DispLineEnd - g) + 1;
  const int32_t a = static_cast<int32_t>(std::floor(static_cast<double>(first) / g * 2)) * (g / 2);
  const int32_t kk = std::clamp(k, 1, 16);
  const int32_t rem = ((last - first) % g + g) % g;
  const double f =
      ((std::ceil(static_cast<double>(last + rem) / g * 2) * g * 0.5 + 2 * h - a - 1) / kk) / static_cast<double>(g);
  if (w < 0) {
    // A group counts when a quarter of it or more than eight lines of it
    // are needed.
    w = static_cast<int32_t>(std::floor(f));
    const double frac = f - std::floor(f);
    if (frac >= 0.25 || frac * kk * g > 8) w = static_cast<int32_t>(std::ceil(f));
  }
  p.C_TxLineStart = txStart;
  p.C_TxLineEnd = txEnd;
  p.C_LinesPerPacket = k;
  p.C_LineGroups = w;
  s.cTxFirst = txStart - h;
  s.cTxLast = txEnd - 1 + h;
  s.cTxSpan = w * kk * g;
  s.cDispFirst = p.C_DispLineStart;
  s.cDispLast = p.C_DispLineEnd;
  s.cGroups = w;
  s.cLinesPerPacket = k;
  s.cLineRate = t;
  // The colour words index the lines of a packet in four bits.
  GetFeRegImage().SetCEnsemble(kk);
  // Ensemble steps up to the first display group; a step of 0 counts none.
  s.cEnsembleSteps = 0;
  const int32_t step = s.cEnsembleStep / 2;
  for (int32_t sum = s.cEnsembleBase; step > 0 && sum <= a; sum += step) ++s.cEnsembleSteps;
}

void HFeParamCalc::UpdateCPrf() {
  UpdateCTxLineNum();
  FE_FRAME(UpdateCPrf);
  const float hz = m_info->C_Prf * 1000.0f;
  GetFeRegImage().Setup().cPrfHz = hz;
  GetScanTimingState().cPrfHz = hz;
}

void HFeParamCalc::UpdateNullScanbeforeD() {
  FE_FRAME(UpdateNullScanbeforeD);
  GetFeRegImage().SetNullScanBeforeD(PodGetNullScanCount());
}
