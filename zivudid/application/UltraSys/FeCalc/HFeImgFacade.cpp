/*
 * Passes front-end settings on to the parameter objects that hold them and packs image-processing
 * records for the post-parameter transmitter. Many setters store into the shared set-up reached
 * through Fe(), and some also write a second copy that the image side holds, so both must be
 * changed together. The Pack functions only lay out bytes; the matching Send functions call them
 * and transmit the result. The velocity-scale functions share one pair of file-wide limits, so a
 * new range alters the result of later level searches.
 */
#include "zivudid/application/UltraSys/FeCalc/HFeImgFacade.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "zivudid/application/UltraSys/SysCtrl/FeParaInfo.h"
#include "zivudid/component/ultrasys/src/algorithm/HBaseImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HProbeLink.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealImgTool.h"

namespace {

HFeSetupValues& Fe() { return HFeImgParam::GetInstance().m_Fe; }

// A null record reads as zeros, so the Pack functions accept a missing input. The copy takes the
// host's byte order, whereas Put32 writes the low byte first on any host.
uint32_t In32(const uint8_t* in, int32_t at) {
  uint32_t v = 0;
  if (in) std::memcpy(&v, in + at, 4);
  return v;
}
void Put32(uint8_t* out, int32_t at, uint32_t v) {
  for (int32_t i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
// The on/off halfword: 0x0101 for 1, 0x0001 above, and for 0 or below
// only its low byte, as 0.
void PutOnOff(uint8_t* out, int32_t at, int32_t state) {
  // For a state of 0 or below the second byte keeps its old content, which is 0 here because the
  // callers clear their buffer first. A state of 2 writes 1 and 0.
  out[at] = state >= 1 ? 1 : 0;
  if (state >= 1) out[at + 1] = state == 1 ? 1 : 0;
}

// One send to the post-parameter transmitter, inside its change count; list
// 0 goes to the B/colour images, list 1 to the M traces.
void SendRecord(const void* record, int32_t size, int32_t kind, int32_t list = 0) {
  SendPostParaChangeBegin();
  SendPostPara(record, size, list, kind);
  SendPostParaChangeEnd();
}

// Both facade instances use these limits. ScaleLevelToPrf takes their logarithms, so both have to
// be above 0.
double g_velocityLo = 5.0, g_velocityHi = 100.0;

}  // namespace

HFeImgFacade& HFeImgFacade::GetInstance() {
  static HFeImgFacade facade;
  return facade;
}

// A second object of the same class. Settings that go through Fe() or the other singletons are
// still common to both objects.
HFeImgFacade& HFeImgFacade::GetModeInstance() {
  static HFeImgFacade facade;
  return facade;
}

void HFeImgFacade::ClearAllModes() { HFeImgParam::GetInstance().ClearModes(); }
void HFeImgFacade::EnableB() { HFeImgParam::GetInstance().EnableMode(FE_IMG_B); }
void HFeImgFacade::EnableC() { HFeImgParam::GetInstance().EnableMode(FE_IMG_C); }
void HFeImgFacade::EnableM() { HFeImgParam::GetInstance().EnableMode(FE_IMG_M); }
void HFeImgFacade::EnableAm() { HFeImgParam::GetInstance().EnableMode(FE_IMG_AM); }
void HFeImgFacade::EnablePw() { HFeImgParam::GetInstance().EnableMode(FE_IMG_PW); }
void HFeImgFacade::EnableCw() { HFeImgParam::GetInstance().EnableMode(FE_IMG_CW); }
void HFeImgFacade::EnableEcgMode() { HFeImgParam::GetInstance().EnableMode(FE_IMG_ECG); }
void HFeImgFacade::EnableVol1() { HFeImgParam::GetInstance().EnableMode(FE_IMG_VOL1); }
void HFeImgFacade::EnableVol2() { HFeImgParam::GetInstance().EnableMode(FE_IMG_VOL2); }
void HFeImgFacade::EnableCm() { HFeImgParam::GetInstance().EnableMode(FE_IMG_CM); }
void HFeImgFacade::EnableExtraChannel() { Fe().extraChannel = 1; }
void HFeImgFacade::DisableEcgMode() { HFeImgParam::GetInstance().DisableMode(FE_IMG_ECG); }

void HFeImgFacade::SetBFrameCorre(int32_t v) {
  Fe().bFrameCorre = v;
  HFeImgParam::GetInstance().m_Bc.BFrmK = v;
}
void HFeImgFacade::SetBUploadFrameRate(float fps) {
  // The save thread reads it while a cine is saved.
  std::atomic_ref<float>(HFeImgParam::GetInstance().m_Bc.BUploadFrmRate).store(fps > 0.0f ? fps : 0.0f);
}
void HFeImgFacade::SetBRecvLineA(int32_t v) {
  Fe().bRecvLineA = v;
  // The lines the probe sends a frame: the pre-processor assembles that
  // many, and the cine, the scan conversion and the line ranges count them.
  if (v > 0) HFeImgParam::GetInstance().m_Bc.BLineCount = static_cast<uint16_t>(std::min(v, 256));
}
void HFeImgFacade::SetBRecvLineB(int32_t v) { Fe().bRecvLineB = v; }
void HFeImgFacade::SetBRecvLineRatio(float v) { Fe().bRecvLineRatio = v; }
void HFeImgFacade::SetBLinePointsA(int32_t v) { Fe().bLinePointsA = v; }
void HFeImgFacade::SetBLinePointsB(int32_t v) { Fe().bLinePointsB = v; }
void HFeImgFacade::SetCFrameCorre(int32_t v) {
  Fe().cFrameCorre = v;
  HFeImgParam::GetInstance().m_Bc.CFrmK = v;
}
void HFeImgFacade::SetCFrameCorreTable(const uint8_t table[256]) {
  std::memcpy(Fe().cFrameCorreTable, table, sizeof Fe().cFrameCorreTable);
  // The length comes from the set-up's table, so the table in m_Bc must be at least as large.
  std::memcpy(HFeImgParam::GetInstance().m_Bc.CFrmCorreTable, table, sizeof Fe().cFrameCorreTable);
}
void HFeImgFacade::SetSampPointGap(int32_t v) { Fe().sampPointGap = v; }
void HFeImgFacade::SetCDispLines(int32_t v) { Fe().cDispLines = v; }
void HFeImgFacade::SetCDispPoints(int32_t range, int32_t first, int32_t last) {
  HBeImgParam::GetInstance()->SetCDispPointRange(range, first, last);
}
void HFeImgFacade::MarkDLineChanged() { HFeImgParam::GetInstance().m_bDLineChanged = 1; }
void HFeImgFacade::SetZivudidSampleRate(float rate) {
  Fe().zivudidSampleRate = rate;
  HBeImgParam::GetInstance()->SetZivudidSampleRate(rate);
}
void HFeImgFacade::SetCwScale(int32_t v) { HFeImgParam::GetInstance().SetCwScale(v); }
void HFeImgFacade::SetCmUserPrt(int32_t n) {
  // The user's line repetition (ms) is the time line's speed divisor: the
  // strips' sweep follows it, and the ECG reader takes its 48 samples a
  // package in as many groups as the divisor's milliseconds fit in them.
  // A divisor the time line cannot step by leaves both as they are.
  if (!HBaseImgParam::GetInstance()->SetSpeedDiv(n)) return;
  // Reached only once SetSpeedDiv has accepted n. The division drops its remainder, so a divisor
  // of 5 gives 9.
  HFeImgParam::GetInstance().m_Ecg.ReadDotCount = 48 / n;
}
void HFeImgFacade::SetMGain(float gain) { HBeImgParam::GetInstance()->SetMGain(gain); }
void HFeImgFacade::SetMLineCorre(int32_t v) {
  // The M package processor smooths each line with this weight.
  Fe().mLineCorre = static_cast<uint8_t>(v);
  // Passes on the narrowed byte and not v, so both places hold the same weight; 300 would arrive
  // as 44.
  HFeImgParam::GetInstance().m_M.LineCoefft = Fe().mLineCorre;
}
void HFeImgFacade::SetMPrf(int32_t v) { Fe().mPrf = v; }
void HFeImgFacade::SetMLineCount(int32_t v) { Fe().mLineCount = 2 * v; }
void HFeImgFacade::SetMLogTable(const int32_t* table, int32_t count) {
  HBeImgParam::GetInstance()->SetMLogTable(table, count);
}
void HFeImgFacade::SetCtrlTripleA(int32_t v) { Fe().ctrlTriple[0] = v; }
void HFeImgFacade::SetCtrlTripleB(int32_t v) { Fe().ctrlTriple[1] = v; }
void HFeImgFacade::SetCtrlTripleC(int32_t v) { Fe().ctrlTriple[2] = v; }
void HFeImgFacade::SetScanSequenceValue(int32_t v) { Fe().scanSequence = v; }
void HFeImgFacade::SetDPrf(float prf) {
  Fe().dPrf = prf;
  HFeImgParam::GetInstance().SetPwPrf(prf);
  HBeImgParam::GetInstance()->SetZivudidPrf(prf);
}
void HFeImgFacade::SetDPrfIndex(int32_t index) { Fe().dPrfIndex = index; }
void HFeImgFacade::SetPwGateSize(int32_t v) {
  Fe().pwGateSize = v;
  HFeImgParam::GetInstance().SetPwSampleGateSize(v);
}
void HFeImgFacade::SetPwGateRecord(const int32_t record[4]) {
  std::memcpy(Fe().pwGateRecord, record, sizeof Fe().pwGateRecord);
}

void HFeImgFacade::SetPwWallFilter(float cutOff, const int32_t* record18) {
  HBeImgParam::GetInstance()->SetWallFilterCutOff(cutOff);
  // Three sections of six words: the first three of each to list 1, the
  // other three to list 2.
  int32_t a[9] = {}, b[9] = {};
  // Without a record both lists stay zero and are still copied below, so earlier coefficients do
  // not survive the call.
  if (record18)
    for (int32_t s = 0; s < 3; ++s)
      for (int32_t k = 0; k < 3; ++k) {
        // For section 1, source words 6 to 8 go to a[3] to a[5] and words 9 to 11 to b[3] to b[5].
        a[3 * s + k] = record18[6 * s + k];
        b[3 * s + k] = record18[6 * s + 3 + k];
      }
  std::memcpy(Fe().wallFilterB, b, sizeof b);
  std::memcpy(Fe().wallFilterA, a, sizeof a);
}

void HFeImgFacade::SetEndChangeFlag(int32_t on) { Fe().endChange = on ? 1 : 0; }

void HFeImgFacade::PackBSpaceComp(bool flag, const uint8_t* in, uint8_t out[kSpaceCompOut]) {
  std::memset(out, 0, kSpaceCompOut);
  Put32(out, 4, 1);
  Put32(out, 8, flag ? 4 : 0);
  for (int32_t i = 0; i < 3; ++i) Put32(out, 12 + 4 * i, In32(in, 4 * i));
}

void HFeImgFacade::PackBImgEnhance(int32_t state, const uint8_t* in, uint8_t out[kBEnhanceOut]) {
  // Entry i names the input offset whose word goes to output byte 4 * i, so the word at 36 lands
  // at 8. The 27 entries fill bytes 0 to 107 and end right before the on/off halfword at 108; a
  // changed count would break that fit.
  static constexpr int32_t kFrom[] = {4,  8,  36, 40, 12, 16,  20,  24,  28, 32, 72, 84, 88, 92,
                                      44, 48, 52, 56, 76, 80, 96, 108, 100, 104, 60, 64, 68};
  std::memset(out, 0, kBEnhanceOut);
  int32_t at = 0;
  for (int32_t from : kFrom) {
    Put32(out, at, In32(in, from));
    at += 4;
  }
  PutOnOff(out, 108, state);
  // These nine words keep their offsets, so the input is read up to byte 147.
  for (int32_t i = 0; i < 9; ++i) Put32(out, 112 + 4 * i, In32(in, 112 + 4 * i));
}

void HFeImgFacade::PackCImgEnhance(int32_t state, const uint8_t* in, uint8_t out[kCEnhanceOut]) {
  // Offset 16 is absent because that word shrinks to the single byte at 2, which is 1 only when
  // the word is exactly 1.
  static constexpr int32_t kFrom[] = {4, 8, 12, 20, 24, 28, 32};
  std::memset(out, 0, kCEnhanceOut);
  PutOnOff(out, 0, state);
  out[2] = In32(in, 16) == 1 ? 1 : 0;
  int32_t at = 4;
  for (int32_t from : kFrom) {
    Put32(out, at, In32(in, from));
    at += 4;
  }
}

void HFeImgFacade::SendBSpaceComp(bool flag, const uint8_t record[kSpaceCompIn]) {
  // Packed straight into the shared set-up, so the last record sent can still be read there.
  PackBSpaceComp(flag, record, Fe().spaceComp);
  // The transmitter copies it; it needs no change count of its own.
  SendPostPara(Fe().spaceComp, kSpaceCompOut, 0, kKindSpaceComp);
}

void HFeImgFacade::SendBImgEnhance(int32_t state, const uint8_t record[kBEnhanceIn]) {
  uint8_t out[kBEnhanceOut];
  PackBImgEnhance(state, record, out);
  SendRecord(out, kBEnhanceOut, kKindBEnhance);
}

void HFeImgFacade::SendCImgEnhance(int32_t state, const uint8_t record[kCEnhanceIn]) {
  uint8_t out[kCEnhanceOut];
  PackCImgEnhance(state, record, out);
  SendRecord(out, kCEnhanceOut, kKindCEnhance);
  std::memcpy(Fe().cEnhance, out, kCEnhanceOut);
}

void HFeImgFacade::SendCSampPointGap16(int32_t v) {
  // Only the low 16 bits travel, low byte first: 70000 would be sent as 4464.
  const uint8_t out[2] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
  SendRecord(out, 2, kKindCGap16);
}

void HFeImgFacade::SendCSampPointGap32(int32_t v) {
  uint8_t out[4];
  Put32(out, 0, static_cast<uint32_t>(v));
  SendRecord(out, 4, kKindCGap32);
}

void HFeImgFacade::SendCmDotPerLine(int32_t dots) {
  constexpr int32_t kMList = 1, kKindDots = 1;
  const uint8_t out[2] = {static_cast<uint8_t>(dots), static_cast<uint8_t>(dots >> 8)};
  SendRecord(out, 2, kKindDots, kMList);
}

bool HFeImgFacade::MakePostCurves(int32_t set, int16_t out[768]) {
  // Three exponents for each set, one a curve: set 2 uses entries 3 to 5, which are 0.75, 0.8 and
  // 0.8.
  static constexpr float kExponent[12] = {0.75f, 0.85f, 0.85f, 0.75f, 0.8f, 0.8f,
                                          0.725f, 0.75f, 0.75f, 0.7f, 0.7f, 0.7f};
  if (set < 1 || set > 4) return false;
  const float knee = 4.0f;
  for (int32_t k = 0; k < 3; ++k) {
    const float e = kExponent[3 * (set - 1) + k];
    for (int32_t x = 0; x < 256; ++x) {
      const float fx = static_cast<float>(x);
      // Both branches give 4 at the knee, so the curve has no jump there, and the upper one ends
      // at 255 for x = 255. Below the knee values are lowered: x = 2 gives about 1.52. As y is
      // never negative, adding 0.5 before the cast rounds to nearest, and 1.52 is stored as 2.
      const float y = fx <= knee ? std::pow(fx / knee, 1.4f) * knee
                                 : std::pow((fx - knee) / (255.0f - knee), e) * (255.0f - knee) + knee;
      out[256 * k + x] = static_cast<int16_t>(y + 0.5f);
    }
  }
  return true;
}

bool HFeImgFacade::BuildPostCurves(int32_t set) {
  HBeImgParam* be = HBeImgParam::GetInstance();
  if (set == 0) {
    // Set 0 only switches the curves off and loads nothing.
    be->SetPostCurvesInForce(0);
    return true;
  }
  int16_t curves[768];
  if (!MakePostCurves(set, curves)) return false;
  // The curves are loaded before they are put in force, so the switch never turns on an older
  // table. An unknown set has already returned without changing anything.
  be->SetPostCurves(curves);
  be->SetPostCurvesInForce(1);
  return true;
}

bool HFeImgFacade::QueryLineValues(int32_t first, int32_t last, int32_t kind, uint16_t* out) {
  HRealImgTool* tool = HRealImgTool::GetInstance();
  const int32_t n = tool ? tool->GetImageLineCount() : 0;
  if (first < 0 || first > n || last < 0 || last > n || last < first) return false;
  if (kind < 1 || kind > 3) return false;
  for (int32_t line = first; line <= last; ++line) {
    uint8_t record[10] = {};
    tool->ReadLineRecord(line, record);
    // Kinds 1, 2 and 3 pick the halfword at byte 4, 6 or 8 of the record, low byte first. The
    // caller's array needs last - first + 1 entries.
    const int32_t at = 2 + 2 * kind;
    out[line - first] = static_cast<uint16_t>(record[at] | record[at + 1] << 8);
  }
  return true;
}

int32_t HFeImgFacade::GetBaseImageValue() { return HBaseImgParam::GetInstance()->GetSpeedDiv(); }

int32_t HFeImgFacade::GetLinkLineFactor() {
  const int32_t type = HProbeLink::GetInstance().GetLinkType();
  return type == 4 || type == 5 ? 16 : 4;
}

bool HFeImgFacade::SetVelocityRange(double lo, double hi) {
  // Compared before the assignments, which would otherwise make every call look unchanged.
  const bool changed = lo != g_velocityLo || hi != g_velocityHi;
  g_velocityLo = lo;
  g_velocityHi = hi;
  return changed;
}

double HFeImgFacade::ScaleLevelToPrf(int32_t level, double freq, double c) {
  if (c == 0) return 0;
  const double lo = std::log10(g_velocityLo), hi = std::log10(g_velocityHi);
  // Levels 0 to 29 run from the lower limit to the upper in equal ratios. With limits 5 and 100,
  // freq 3 and c 1500, level 0 gives 0.4 and level 29 gives 8. For positive freq and c the result
  // rises with the level, which both searches below rely on.
  const double v = std::pow(10.0, (hi - lo) / 29.0 * level + lo);
  return v / 100.0 * (freq * 4.0) / c * 1000.0;
}

// Finds the highest level that does not exceed prf, or 0 when even the lowest does. With the
// numbers above, a prf of 4 gives level 22 here and 23 from FindScaleLevelUp.
int32_t HFeImgFacade::FindScaleLevelDown(double prf, double freq, double c) {
  for (int32_t i = 29; i >= 0; --i)
    if (ScaleLevelToPrf(i, freq, c) <= prf) return i;
  return 0;
}

int32_t HFeImgFacade::FindScaleLevelUp(double prf, double freq, double c) {
  for (int32_t i = 0; i < 29; ++i)
    if (ScaleLevelToPrf(i, freq, c) >= prf) return i;
  return 29;
}

int32_t HFeImgFacade::StepScaleLevel(int32_t oldLevel, int32_t newLevel, double freq, double lineRate, double c,
                                     int32_t& divider) {
  int32_t k = divider;
  int32_t b = newLevel;
  if (b < oldLevel) {
    // Going down raises the divider by one, and the level follows from the divided line rate, not
    // from newLevel. With the same numbers, a line rate of 8 and divider 1, a step from 29 to 28
    // makes the divider 2, the PRF limit 4 and the level 22.
    ++k;
    b = FindScaleLevelDown(lineRate / k, freq, c);
  } else if (b > oldLevel) {
    // The divider cannot go below 1, so the requested level is taken as it is and the divider
    // stays.
    if (k == 1) return b;
    --k;
    if (k > 0) b = FindScaleLevelDown(lineRate / k, freq, c);
  } else {
    const double prf = ScaleLevelToPrf(b, freq, c);
    // An unchanged level derives the divider afresh, to the nearest whole number: level 22 gives
    // about 3.88, and 8 / 3.88 rounds to 2.
    k = prf > 0 ? static_cast<int32_t>(lineRate / prf + 0.5) : 1;
    if (k < 1) k = 1;
  }
  if (k != 0) divider = k;
  return b;
}

namespace {
int32_t NearestDepth(double target, const float depths[16]) {
  int32_t best = 0;
  double bestDist = 1000.0;
  for (int32_t i = 0; i < 16; ++i) {
    const double d = std::fabs(static_cast<double>(depths[i]) - target);
    // The strict comparison lets the lower index win a tie. Index 0 also stands when no depth lies
    // within 1000 of the target.
    if (d < bestDist) {
      bestDist = d;
      best = i;
    }
  }
  return best;
}
}  // namespace

int32_t HFeImgFacade::PickCFocusIndex(double depth, double span, double pos, int32_t step, const float depths[16]) {
  const double h = span / 10.0 * 0.5;
  // h is half the window and m its centre, both as fractions of the depth. The centre is moved so
  // that the window does not start above 0 or, for h up to 0.5, end below the full depth. Span 5,
  // pos 10 and depth 16 give a window from 4 to 12, and step 5 aims at 8.
  double m = pos / 20.0;
  if (h >= m) m = h;
  else if (m >= 1.0 - h) m = 1.0 - h;
  const double lo = (m - h) * depth;
  // The cap shortens the window, so in deep images the intermediate steps move up as well, not
  // just the last one.
  const double hi = std::min((m + h) * depth, 25.0);
  return NearestDepth(lo + (hi - lo) * step / 10.0, depths);
}

int32_t HFeImgFacade::PickCFocusIndexAtCentre(double depth, double pos, double span, const float depths[16]) {
  double c = pos * depth / 10.0;
  // Unlike in PickCFocusIndex, this half span is in the unit of the depth. Depth 16, pos 9.9 and
  // span 100 give a centre of 15.84, pulled back to 15.5 so that half the span still fits.
  const double d = span / 100.0 * 0.5;
  if (c < d) c = d;
  else if (depth < d + c) c = depth - d;
  return NearestDepth(c, depths);
}

float HFeImgFacade::CalcLineTimeTerm(double a, double b, double c) {
  if (a == 0 || b == 0) return 0.0f;
  return static_cast<float>((1.0 / a - 1.0 / b) * c);
}

float HFeImgFacade::ClockToFreq(int32_t n) { return n == 0 ? 0.0f : HFeImgParam::kCwClockHz / static_cast<float>(n); }

// Writes the bit numbers in ascending order and ignores bits 16 and up. A mask of 0x0A writes 1
// and 3 and answers 2; the entries after the count are left untouched.
int32_t HFeImgFacade::ListSetBits(uint32_t mask, int32_t out[16]) {
  int32_t n = 0;
  for (int32_t i = 0; i < 16; ++i)
    if (mask >> i & 1u) out[n++] = i;
  return n;
}
