/*
 * Turns the B beam set-up, a set of receive delays or a colour display range into fields of the
 * FPGA control image. Each calculation checks its divisors before it writes, works in
 * 40-per-microsecond clocks divided by decimation and receive folds, and hands back through an
 * optional result what the caller needs beside the words. For delays the order matters:
 * QuantiseDelays looks at the whole set first, and the HDelayQuant it returns must then serve both
 * QuantisedDelay and WriteDelayQuant, or the stored delays and the control words disagree. No
 * state is kept here outside the image.
 */
#include "zivudid/application/UltraSys/SysCtrl/HBeamTiming.h"

#include <algorithm>
#include <cmath>

#include "zivudid/component/ultrasys/src/algorithm/HFeRegImage.h"

namespace {
constexpr int32_t kWordReceiveStart = 59;  // 0x80EE, the high half
constexpr double kHalfPi = kBeamQuarterTurn;

void Put(HFeRegImage& image, uint32_t address, int32_t width, int64_t value) { PutCtrl(image, address, width, value); }
int64_t Round(double x) { return BeamRound(x); }
int64_t RoundF(float x) { return BeamRoundF(x); }

// One sub-frame's fields at full width. PutCtrl cuts them on the way out, so negative ones reach
// the image in two's complement.
struct SubFrameWords {
  int64_t a, b, c, d, e, f, g, h;
};
}  // namespace

// The word the field sits in and its first bit.
void PutCtrl(HFeRegImage& image, uint32_t address, int32_t width, int64_t value) {
  // 0x80EE lies 0xEE = 238 bytes past the base: word 59, byte 2, so bit 16. A field has to end
  // inside that one word.
  const auto offset = address - HFeRegImage::kControlBase;
  image.SetCtrlField(static_cast<int32_t>(offset / 4), static_cast<int32_t>(offset % 4) * 8, width,
                     static_cast<uint32_t>(value));
}

bool CalcBTxTiming(HFeRegImage& image, const HBTimingInput& in, HBTimingResult* out) {
  if (in.soundMmPerUs <= 0 || in.decimation <= 0) return false;
  const double c = in.soundMmPerUs;
  const int32_t dec = in.decimation, fold = in.fold2 + 1;
  // Round trip in clocks, then in samples: 37.5 mm at 1.5 mm/us is 2000 clocks, and decimation 4
  // with fold2 = 1 leaves 250 samples.
  const double start = std::ceil(2.0 * in.depthMm * 40.0 / c / dec / fold / (in.fold4 + 1));
  const double cap = in.cap1024 ? 1024.0 : 512.0;
  const bool convex = in.geometry == 1, steered = in.linearFormat == 2, plain = !convex && !steered;
  // Convex arrays receive from the first element's face: no blind area.
  const int32_t blind = in.blindSamples / dec;
  // With blindSamples 40 and decimation 4, a linear array adds 10 to those 250 samples. The result
  // keeps 260 and the control word gets half, 130; without cap1024 the half stops at 255, so it
  // fits a byte.
  const auto rxs = static_cast<int32_t>(std::min((convex ? 0.0 : blind) + start, cap));
  image.SetCtrlField(kWordReceiveStart, 16, 16, static_cast<uint32_t>(std::min(rxs >> 1, in.cap1024 ? 512 : 255)));
  HBTimingResult r;
  r.receiveStart = rxs;
  r.receiveStartDepth = static_cast<float>(in.blindSamples / 40.0 * c * fold * 0.5);
  r.receiveStartSample = in.blindSamples / 40 / dec;

  // The timing sets need the line spacing of sub-frames 0 and 1 and a
  // convex array its radius: without them the words stay as they were.
  const bool geometry = in.sub[0].spacing != 0 && in.sub[1].spacing != 0 && in.sub[2].spacing != 0 &&
                        (!convex || in.radiusMm > 0);
  // All three spacings have to be non-zero because the loop below divides by each sub-frame's psi.
  if (geometry) {
    const double halfM = in.txElements / 2;
    const double h = convex ? (in.elements - 1) / 2.0 * in.pitchMm / in.radiusMm : 0.0;
    // Depth as 256ths of 480 mm: 150 mm gives 80. A convex array adds the drop from the middle of
    // its arc to its end elements, (1 - cos h) times the radius.
    const int64_t startCode =
        convex ? RoundF(static_cast<float>(((1 - std::cos(h)) * in.radiusMm + in.depthMm) / 480.0 * 256.0))
               : RoundF(in.depthMm * 256.0f / 480.0f);
    const float blindMm = static_cast<float>(in.blindSamples) * static_cast<float>(c) / 40.0f * static_cast<float>(fold);
    std::array<SubFrameWords, 3> w{};
    for (size_t z = 0; z < 3; ++z) {
      const HSubFrameGeometry& s = in.sub[z];
      const double psi = std::fabs(s.spacing), theta = s.offset;
      const double ticks = 2.0 * s.depthMm * 40.0 / c / dec / fold;
      SubFrameWords& v = w[z];
      if (convex)
        v.a = static_cast<int64_t>(std::ceil(ticks));
      else if (steered)
        v.a = blind + RoundF(static_cast<float>(ticks));
      else
        v.a = blind;
      v.b = v.a + rxs;
      // Plain linear spacings are millimetres with 6 fraction bits. The other arrays use radians
      // with 14 fraction bits, turned by a quarter turn so that angles either side of the axis
      // stay positive: angle 0 becomes 25736.
      if (plain) {
        v.c = Round(((0.5 - halfM) * psi - theta) * 64.0);
        v.d = Round(((halfM - 0.5) * psi - theta) * 64.0);
        v.e = RoundF(blindMm * 64.0f);
        v.f = RoundF(static_cast<float>(startCode) * -319.5f * 0.25f);
        v.g = Round(256.0 / psi);
        v.h = RoundF(static_cast<float>(psi) * 64.0f);
      } else {
        v.c = Round(((0.5 - halfM) * psi - theta + kHalfPi) * 16384.0);
        v.d = Round(((halfM - 0.5) * psi - theta + kHalfPi) * 16384.0);
        v.e = convex ? static_cast<int64_t>(std::ceil(64.0 * (in.radiusMm * std::cos(h) - (in.radiusMm - s.depthMm))))
                     : RoundF((blindMm + s.depthMm) * 64.0f);
        // Both branches scale alike, a start code of 80 giving -6390; they differ only in rounding
        // from single or double precision.
        v.f = convex ? RoundF(static_cast<float>(startCode) * -319.5f * 0.25f)
                     : Round(static_cast<double>(startCode) * -319.5 * 0.25);
        v.g = Round(64.0 / psi);
        v.h = RoundF(static_cast<float>(psi) * 16384.0f);
      }
    }
    const HSubFrameGeometry& s2 = in.sub[2];
    const float reach = steered ? s2.apexMm + s2.depthMm : in.radiusMm;
    const int64_t sinTerm = plain ? 0 : RoundF(std::sin(s2.steer) * reach * 64.0f);
    const int64_t cosTerm = plain ? RoundF(s2.apexMm * 64.0f) : RoundF((1.0f - std::cos(s2.steer)) * reach * 64.0f);
    // The first set is sub-frame 1's; the second sub-frame 0's, but for
    // its first-line angle, which is sub-frame 2's.
    Put(image, 0x8054, 16, w[1].a);
    Put(image, 0x8056, 16, w[1].b);
    Put(image, 0x8058, 16, w[1].c);
    Put(image, 0x805A, 16, w[1].d);
    Put(image, 0x805C, 18, w[1].f);
    Put(image, 0x8060, 18, w[1].e);
    Put(image, 0x8064, 14, w[1].h);
    Put(image, 0x8066, 16, w[1].g);
    Put(image, 0x8068, 16, w[0].a);
    Put(image, 0x806A, 16, w[0].b);
    Put(image, 0x806C, 16, w[2].c);
    Put(image, 0x806E, 16, w[0].d);
    Put(image, 0x8070, 18, w[0].f);
    Put(image, 0x8074, 18, w[0].e);
    Put(image, 0x8078, 14, w[0].h);
    Put(image, 0x807A, 16, w[0].g);
    Put(image, 0x807C, 8, startCode);
    // The reciprocal of one sample's depth in mm, with 8 fraction bits: decimation 4 at 1.5 mm/us
    // without folding is 0.075 mm, written as 3413.
    Put(image, 0x807E, 16, Round(256.0 / (dec * c / 40.0 * fold * 0.5)));
    Put(image, 0x80A8, 16, sinTerm);
    Put(image, 0x80AA, 16, cosTerm);
    Put(image, 0x8048, 1, plain ? 1 : 0);
    image.SetCtrlField(static_cast<int32_t>((0x8048 - HFeRegImage::kControlBase) / 4), 6, 1, in.geometry == 0 ? 1 : 0);
    r.geometryWritten = true;
  }
  if (out) *out = r;
  return true;
}

HDelayQuant QuantiseDelays(const float* delays, size_t count) {
  HDelayQuant q;
  if (!delays || count == 0) return q;
  const auto [lo, hi] = std::minmax_element(delays, delays + count);
  const float smallest = *lo;
  q.largest = *hi;
  // The factor is 1/512, the reach of 9 bits at step 1. Delays from 300 to 900 spread over 600
  // ticks, a ratio of 1.17, so code 1 and step 2 are chosen.
  const double spread = (static_cast<double>(*hi) - smallest) * 0.001953125;
  q.code = spread > 2 ? 2 : (spread > 1 ? 1 : 0);
  q.step = 1 << q.code;
  // Rounding down keeps the offset at or below the smallest delay: for 300 at step 2 the base is 3
  // and the offset 268. When the base is held at 0 the offset may lie above small delays, which
  // QuantisedDelay then stores as 0.
  q.base = std::max(0, static_cast<int32_t>(std::floor((smallest * 0.5 - 2 - 18.0 * q.step) * 0.0625 / q.step)));
  q.offset = ((16 * q.base + 18) * q.step * 2) + 4;
  return q;
}

uint16_t QuantisedDelay(float delay, const HDelayQuant& q) {
  // In that example delay 900 becomes (900 - 268) / 2 = 316.
  const float v = std::min(511.0f, static_cast<float>(RoundF((delay - static_cast<float>(q.offset)) /
                                                             static_cast<float>(q.step))));
  return v < 0 ? 0 : static_cast<uint16_t>(v);
}

void WriteDelayQuant(HFeRegImage& image, HDelayImage which, const HDelayQuant& q) {
  const auto put = [&image, &q](uint32_t address) {
    Put(image, address + 1, 8, std::min(q.base, 255));
    const auto n = static_cast<int32_t>((address - HFeRegImage::kControlBase) / 4);
    image.SetCtrlField(n, 16, 2, static_cast<uint32_t>(q.code));
    // Limited before writing, since cutting 2048 to 11 bits would leave 0.
    image.SetCtrlField(n, 18, 11, static_cast<uint32_t>(std::min<int64_t>(RoundF(q.largest), 2047)));
  };
  if (which == HDelayImage::kB) put(0x812C);
  if (which != HDelayImage::kB) put(0x8130);
  if (which == HDelayImage::kPw) put(0x8138);
}

bool SetCDispPointRange(HFeRegImage& image, const HCDispRangeInput& in, int32_t minPt, int32_t maxPt,
                        HCDispRange* out) {
  if (in.decimation <= 0 || in.soundMmPerUs <= 0) return false;
  const int32_t cb = static_cast<int32_t>(RoundF(static_cast<float>(in.blindByte) / static_cast<float>(in.decimation)));
  const double l = in.depthMm * 2.0 * 40.0 / in.soundMmPerUs / in.decimation / (in.factor + 1) / (in.r1 + 1);
  // Samples per display point. At 18 mm, 1.5 mm/us and decimation 4 there are 240 samples, so
  // points 100 to 300 become dots 50 to 150.
  const double u = std::ceil(l) / 480.0;
  const double o = in.long512 ? 512 : (in.range1023 ? 1023 : 255);
  const auto dotMin = static_cast<int32_t>(std::min(minPt * u, o));
  const auto dotMax = static_cast<int32_t>(std::min(maxPt * u, o));
  const auto span = static_cast<int32_t>(o) - 1;
  HCDispRange r;
  if (in.geometry == 1) {
    r.minDot = dotMin;
    r.maxDot = std::min(dotMax, dotMin + span);
    Put(image, 0x8114, 16, 0);
    Put(image, 0x8116, 16, 420);
  } else {
    // Off convex arrays the dots move down by the blind area: a blindByte of 40 at decimation 4
    // turns 50..150 into 60..160. The end is limited again after the shift.
    r.minDot = dotMin + cb;
    r.maxDot = std::min(std::min(dotMax, dotMin + span) + cb, static_cast<int32_t>(o));
    r.blindDots = cb;
    Put(image, 0x8114, 16, minPt * 420 / 480);
    Put(image, 0x8116, 16, maxPt * 420 / 480);
  }
  Put(image, 0x8110, 16, r.minDot);
  Put(image, 0x8112, 16, r.maxDot);
  if (out) *out = r;
  return true;
}
