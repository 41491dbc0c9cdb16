/*
 * Turns probe shape, scan lines and focus settings into the numbers the front end works with:
 * element coordinates, line origins and directions, region borders, line spacing and channel
 * delays. Lengths are divided by the distance covered in one clock, c / 1000 times the clock
 * period, so geometry and delays share one unit. Element positions packed by ElementPositionWord,
 * and a line's Q15 direction, quarter-clock origin and centre element, are in the form
 * CalcChannelDelays reads back. Kind 1 is the curved array; kinds 0 and 2 have their elements on a
 * flat line but differ in some of the formulas.
 */
#include <algorithm>
#include <cmath>
#include <cstring>

#include "zivudid/application/UltraSys/FeKernel/HFeKernels.h"

namespace FeKernel {

namespace {

float Sin(float a) { return static_cast<float>(std::sin(static_cast<double>(a))); }
float Cos(float a) { return static_cast<float>(std::cos(static_cast<double>(a))); }
float Tan(float a) { return static_cast<float>(std::tan(static_cast<double>(a))); }
float Asin(float a) { return static_cast<float>(std::asin(static_cast<double>(a))); }
float Atan(float a) { return static_cast<float>(std::atan(static_cast<double>(a))); }
float Sqrt(float a) { return static_cast<float>(std::sqrt(static_cast<double>(a))); }
float CeilF(float a) { return std::ceil(a); }

// These maps take an aperture slot to a channel; CalcChannelDelays picks one by channelKind and,
// for some kinds, by aperture. Within a map every value must be distinct, or one element would
// overwrite another's selection, and below 64, the size of that selection.
constexpr uint8_t kMap16A[16] = {7, 15, 8, 0, 9, 1, 10, 5, 11, 6, 12, 4, 13, 3, 14, 2};
constexpr uint8_t kMap16B[16] = {15, 7, 0, 8, 1, 9, 5, 10, 6, 11, 4, 12, 3, 13, 2, 14};
constexpr uint8_t kMap32[32] = {15, 0, 14, 1, 13, 2, 12, 3, 11, 4, 10, 5, 9, 6, 8, 7,
                                16, 31, 17, 30, 18, 29, 19, 28, 20, 27, 21, 26, 22, 25, 23, 24};
constexpr uint8_t kMap32Small[32] = {20, 12, 19, 11, 21, 13, 18, 10, 22, 14, 17, 9, 23, 15, 16, 8,
                                     24, 0,  31, 4,  25, 1,  30, 5,  26, 2,  29, 6, 27, 3,  28, 7};
constexpr uint8_t kMap64[64] = {36, 28, 35, 27, 37, 29, 34, 26, 38, 30, 33, 25, 39, 31, 32, 24, 40, 16, 47, 20, 41, 17,
                                46, 21, 42, 18, 45, 22, 43, 19, 44, 23, 7,  60, 3,  59, 6,  61, 2,  58, 5,  62, 1,  57,
                                4,  63, 0,  56, 8,  48, 15, 55, 9,  49, 14, 54, 10, 50, 13, 53, 11, 51, 12, 52};
constexpr uint8_t kMapWide16[16] = {7, 8, 6, 9, 5, 10, 4, 11, 3, 12, 2, 13, 1, 14, 0, 15};
constexpr uint8_t kMapWide32[32] = {31, 23, 30, 22, 29, 21, 28, 20, 27, 16, 26, 17, 25, 18, 24, 19,
                                    7,  8,  6,  9,  5,  10, 4,  11, 3,  12, 2,  13, 1,  14, 0,  15};

}  // namespace

int32_t Nearest(float v) { return static_cast<int32_t>(NearestF(v)); }
int32_t NearestD(double v) { return static_cast<int32_t>(v >= 0 ? v + 0.5 : v - 0.5); }

int32_t ToQ15(float s) {
  const float v = s > 0 ? s * 32768.0f + 0.5f : s * 32768.0f - 0.5f;
  // Only the top needs the limit: 1.0 becomes 32768, one past a signed 16-bit value, while -1.0
  // becomes -32768 and fits.
  return std::min<int32_t>(static_cast<int32_t>(v), 32767);
}

void CalcElementPositions(int32_t kind, int16_t n, float pitch, float radius, int16_t c, float* xz) {
  if (n <= 0 || !xz || (kind != 0 && kind != 1 && kind != 2)) return;
  const float u = (static_cast<float>(c) / 1000.0f) * kClockUs;
  // With the half added below, an even n lies symmetrically about the axis: n = 128 runs from
  // -63.5 to 63.5 pitches.
  const int32_t first = -(n >> 1);
  for (int32_t i = 0; i < n; ++i) {
    const float k = static_cast<float>(first + i);
    if (kind == 1) {
      // pitch / radius is the angle between neighbours on the arc. The axial zero is the arc's
      // top, so z is negative towards both ends.
      const float a = (k + 0.5f) * pitch / radius;
      xz[2 * i] = Sin(a) * radius / u;
      xz[2 * i + 1] = (Cos(a) - 1.0f) * radius / u;
    } else {
      xz[2 * i] = (k + 0.5f) * pitch / u;
      xz[2 * i + 1] = 0.0f;
    }
  }
}

bool AdjustBScanRange(int32_t first, int32_t last, uint8_t k, int32_t step, int32_t& start, int32_t& end) {
  if (step <= 0) return false;
  // Nothing here holds the result inside the probe's lines: first 0, k 8 and step 1 give start -3.
  // An odd k loses its half, so 5 widens by 2.
  start = step + first - k / 2;
  end = last + k / 2 - step + 1;
  end += ((end - start) % step + step) % step;
  return true;
}

// The masks keep the low 16 bits in two's complement, and CalcChannelDelays restores the sign
// through int16_t: z = -1.5 is stored as -6, or 0xFFFA. Coordinates therefore have to stay within
// about 8191 clocks either way.
uint32_t ElementPositionWord(float x, float z) {
  return (static_cast<uint32_t>(Nearest(4.0f * x)) & 0xFFFFu) | (static_cast<uint32_t>(Nearest(4.0f * z)) & 0xFFFFu) << 16;
}

void CalcEmitDeltaFocus(int32_t kind, float depth, float b, uint8_t m, int32_t elements, uint8_t e, float f, float g,
                        int16_t c, float l, int16_t* p, int16_t* q) {
  std::memset(p, 0, 64 * sizeof(int16_t));
  std::memset(q, 0, 64 * sizeof(int16_t));
  // The tables are cleared before this test, so a single element, like an unknown kind below,
  // yields all-zero offsets; n1 would otherwise be a zero divisor.
  if (elements <= 1) return;
  const float u = (static_cast<float>(c) / 1000.0f) * kClockUs;
  const float n1 = static_cast<float>(elements - 1);
  float s;
  // s is the whole angle spanned by the active entries. For kind 2 it narrows as depth grows; for
  // kind 1 it depends on g instead.
  if (kind == 0) s = b * l / n1;
  else if (kind == 1) s = (b * f / g) * static_cast<float>(e) / n1;
  else if (kind == 2) s = (b * f / depth) * static_cast<float>(e) / n1;
  else return;
  // The m active entries sit in the middle of the 64: m = 32 fills 16 to 47, and m = 0 fills none.
  // The window needs m to be at most 64.
  const int32_t s0 = Nearest((64.0f - m) / 2.0f), s1 = Nearest((64.0f + m) / 2.0f);
  for (int32_t i = 0; s0 + i < s1 && s0 + i < 64; ++i) {
    // A single active element sits on the axis.
    const float a = m > 1 ? static_cast<float>(i) * s / static_cast<float>(m - 1) - s / 2.0f : 0.0f;
    // The points lie on an arc of radius depth + g whose centre is g behind the surface. The axial
    // table holds the difference from the on-axis depth, with both terms rounded before
    // subtracting.
    p[s0 + i] = static_cast<int16_t>(Nearest(Sin(a) * (depth + g) / u));
    q[s0 + i] = static_cast<int16_t>(Nearest((Cos(a) * (depth + g) - g) / u) - Nearest(depth / u));
  }
}

void ToQ15SinCos(float angle, int32_t out[2]) {
  out[0] = ToQ15(Sin(angle));
  out[1] = ToQ15(Cos(angle));
}

// The secant is how much longer a slanted path is than its depth: at 60 degrees it is 2. An
// unsteered flat array uses the one angle a0 for every line.
float CalcLineSecant(int32_t kind, int32_t line, int32_t steered, float d, float a0, float e) {
  const float a = (kind == 1 || steered == 1) ? (static_cast<float>(line) + 0.5f) * d - e - a0 : a0;
  return 1.0f / Cos(a);
}

// Fills 320 columns of one image half, outermost first, with the number of rows above the start of
// the scanned region. The image is 420 rows high, so 420 marks a column the scan does not reach. P
// is the size of one pixel, and column i lies at x = (319.5 - i) * P.
void CalcScanRegionStart(int32_t kind, int16_t n, float p, float r, int32_t L, float d, float g, float h,
                         uint16_t* V, int32_t steered, float l1, float l2, float l3) {
  const float t = l1 * l2 / l3;
  auto put = [&](int32_t i, float value, float P) {
    float v = CeilF(value / P);
    if (!(v <= 420.0f)) v = 420.0f;  // NaN and beyond: no echo
    if (v < 0.0f) v = 0.0f;
    V[i] = static_cast<uint16_t>(v);
  };
  if (kind == 1) {
    const float w = p / r;
    const float s = (1.0f - Cos(static_cast<float>(n - 1) * 0.5f * w)) * r;
    // The curved array's image also holds the height s by which the arc's middle stands above its
    // ends, so the pixel grows to fit s + h into 420 rows.
    const float P = (s + h) / 420.0f;
    const float R1 = t + r;
    const float ce = Cos(static_cast<float>(n - 1) * w * 0.5f) * r;
    if (steered != 1) {
      const float b = static_cast<float>(n - 1) * w * 0.5f * static_cast<float>(L - 6) / static_cast<float>(L);
      for (int32_t i = 0; i < 320; ++i) {
        const float x = P * (319.5f - static_cast<float>(i));
        // Inside the sector the border is the arc of radius R1; outside, it is the sector's
        // straight edge at angle b. Subtracting Cos(b) * r moves the result to the image's top.
        const float z = x <= R1 * Sin(b) ? Sqrt(R1 * R1 - x * x) : x * Cos(b) / Sin(b);
        put(i, z - Cos(b) * r, P);
      }
    } else {
      const float qa = (static_cast<float>(L / 2) - 0.5f - 3.0f) * d;
      const float k = Cos(qa) / Sin(qa);
      const float v = ce - Cos(qa) * g;
      const float j = v / R1;
      // The edge line z = k * x + v meets the circle of radius R1 at x = es * R1, the positive
      // root of the quadratic divided by R1. The test in the loop switches there from arc to edge.
      const float es = (Sqrt(k * k + 1.0f - j * j) - k * j) / (k * k + 1.0f);
      for (int32_t i = 0; i < 320; ++i) {
        const float x = P * (319.5f - static_cast<float>(i));
        const float z = x <= es * R1 ? Sqrt(R1 * R1 - x * x) : x * k + v;
        put(i, z - ce, P);
      }
    }
    return;
  }
  const float P = h / 420.0f;
  for (int32_t i = 0; i < 320; ++i) {
    const float x = P * (319.5f - static_cast<float>(i));
    if (kind == 0 && steered != 1) {
      const float edge = (static_cast<float>(n / 2) - 0.5f) * p * static_cast<float>(L - 10) / static_cast<float>(L);
      // Unsteered flat lines run parallel, so a column is covered from the first row or not at
      // all.
      V[i] = x <= edge ? 0 : 420;
    } else if (kind == 0) {
      const float b = (static_cast<float>(L / 2) - 0.5f - 10.0f) * d;
      const float T0 = t + g;
      // Up to Tan(b) * T0 the region starts at a constant depth; further out the slanted edge
      // decides.
      const float z = Tan(b) * T0 < x ? x * Cos(b) / Sin(b) : T0;
      put(i, z - T0, P);
    } else if (steered != 1) {
      V[i] = x <= ((static_cast<float>(n) * 0.5f - 0.5f) - 6.0f) * p ? 0 : 420;
    } else {
      const float b = ((static_cast<float>(L) * 0.5f - 0.5f) - 6.0f) * d;
      if (x <= (t + r) * Sin(b)) V[i] = 0;
      else put(i, x * Cos(b) / Sin(b) - Cos(b) * r + (r - g), P);
    }
  }
}

float CalcSteerOffset(int16_t m, float pitch, float a, float R, float S, int32_t expanded, float f, int32_t mode) {
  const float H = static_cast<float>(m) * pitch * 0.5f;
  float fp;
  // The depth has 100 as its upper limit here but as its lower limit in the expanded case: f = 60
  // is used as 60 here and as 100 there, f = 150 as 100 and 150.
  if (!expanded) {
    fp = f <= 100.0f ? f : 100.0f;
    // Being quadratic in Sin(a), this term does not depend on the steering direction.
    const float B = Sin(a) * Sin(a) * fp / Cos(a);
    return std::fabs(Sin(-a) * H) + B;
  }
  fp = f >= 100.0f ? f : 100.0f;
  const float B = Sin(a) * Sin(a) * fp / Cos(a);
  if (mode == 1) {
    const float r = 1.0f - Sin(S / 2.0f - static_cast<float>(m - 1) * pitch / R * 0.5f) / Sin(S / 2.0f);
    return std::fabs(std::fabs(Sin(-a) * r * pitch * static_cast<float>(m) * 0.5f) + B);
  }
  return 2.0f * std::fabs(Sin(S * 0.5f - Atan(H / R)) * (std::fabs(Sin(-a) * H) + B));
}

// The aperture part of CalcSteerOffset without its depth term. The expanded result keeps its sign
// and turns negative once Atan(H / R) exceeds half the span, whereas CalcSteerOffset returns a
// magnitude.
float CalcApertureOffset(int16_t m, float pitch, float a, float R, float S, int32_t expanded) {
  const float H = static_cast<float>(m) * pitch * 0.5f;
  if (!expanded) return std::fabs(Sin(-a) * H);
  return Sin(S * 0.5f - Atan(H / R)) * std::fabs(Sin(-a) * H);
}

float CalcScaledApexDepth(int32_t kind, float p, int16_t n, float R, uint8_t m, int32_t expanded, float S, float h,
                          float o) {
  float share = 1.0f;
  // Without positive angles the share stays 1; a tiny positive h gives 0, and above that it is h /
  // S, so 0.1 of 0.5 gives 0.2.
  if (!(h <= 0.0f || S <= 0.0f)) share = static_cast<double>(h) <= 0.017453292519943295 ? 0.0f : h / S;
  if (kind == 1) {
    if (!expanded) return R - o;
    return (1.0f - Sin(S / 2.0f - static_cast<float>(m) * p / R * 0.5f) / Sin(S / 2.0f)) * (share * R) - o;
  }
  if (!expanded) return 0.0f;
  // This is the height of a triangle on half the array's width whose apex angle is S / 2: 128
  // elements at pitch 0.3 with Tan(S / 2) = 0.5 give 38.4 at share 1.
  return share * p * static_cast<float>(n) * 0.5f / Tan(S * 0.5f) - o;
}

// Spreads the span over L - 2 intervals and adds a part for the steering spread t. With L of 2 or
// less, an unknown kind or a zero divisor in rest, the result is previous, so callers must pass a
// usable value there.
float CalcLineSpacing(int32_t kind, float a, float p, float R, int32_t L, uint8_t m, int32_t flag, float f, float* half,
                      float g, float h, float previous) {
  const float A = std::fabs(h);
  // The limit A takes over once g reaches five times R, where 1.2 * g / (R + g) becomes 1.
  const float T = std::min(A, 1.2f * A * g / (R + g));
  const float G = std::min(g, 100.0f);
  float t = 0.0f, spacing = previous;
  const bool ok = L > 2;
  if (kind == 0 || kind == 2) {
    if (flag == 1) {
      t = T;
      if (ok) spacing = f / static_cast<float>(L - 2) + t / static_cast<float>(L - 1);
    } else {
      t = std::fabs(Sin(h)) * G;
      if (ok) spacing = static_cast<float>(m) * p / static_cast<float>(L - 2) + t / static_cast<float>(L - 1);
    }
  } else if (kind == 1) {
    t = T;
    if (flag == 1) {
      if (ok) spacing = f / static_cast<float>(L - 2) + t / static_cast<float>(L - 1);
    } else {
      // The lines left when one in a is taken away: L = 128 and a = 4 leave 96. With a = 1 none
      // are left, and previous is kept.
      const float rest = static_cast<float>(L) - std::floor(static_cast<float>(L) / a);
      if (ok && rest != 0.0f) spacing = static_cast<float>(m) / static_cast<float>(L - 2) * (p / R) + t / rest;
    }
  }
  // The half spread takes the sign of h, while the spacing uses only magnitudes.
  if (half) *half = h >= 0 ? t * 0.5f : -t * 0.5f;
  return spacing;
}

// CalcLineSpacing without the steering spread. Any nonzero flag selects the f branch here, while
// that function does so for 1 alone.
float CalcLineSpacingPlain(int32_t kind, float p, float R, int32_t L, uint8_t m, int32_t flag, float f, float previous) {
  if (L <= 2) return previous;
  const float l2 = static_cast<float>(L - 2);
  if (kind == 0 || kind == 2) return flag ? f / l2 : static_cast<float>(m) * p / l2;
  if (kind == 1) return flag ? f / l2 : static_cast<float>(m) / l2 * (p / R);
  return previous;
}

namespace {

struct ConvexTerms {
  float D, B, r;
};

// Finds where a line leaving the virtual apex at angle a, D behind the surface, crosses the
// element arc of radius V. The lateral position X solves X * X + B * X + C = 0, and callers take
// (r - B) / 2.
ConvexTerms Convex(float a, float b, float V, float R, float o) {
  ConvexTerms t;
  t.D = R + o;
  t.B = (Cos(a - b) * V - t.D * Cos(a)) * Sin(a) * 2.0f;
  const float disc = t.B * t.B - (t.D - Cos(b) * V * 2.0f) * Sin(a) * Sin(a) * t.D * 4.0f;
  t.r = Sqrt(disc);
  // The root takes the sign of a, so the crossing lies on the line's own side of the axis.
  if (a < 0) t.r = -t.r;
  return t;
}

}  // namespace

HLineGeometry CalcLineGeometry(float T, int16_t c, int32_t kind, int16_t n, int32_t k, float p, float V,
                               int32_t steered, float d, float R, float o, float b, float a0) {
  HLineGeometry g;
  const float u = (static_cast<float>(c) / 1000.0f) * T;
  float a = 0.0f, x, z, e;
  if (kind == 1) {
    a = static_cast<float>(k) * d - a0;
    x = Sin(a) * R;
    z = (Cos(a) - 1.0f) * R - o;
    const ConvexTerms t = Convex(a, b, V, R, o);
    // Asin gives the crossing's angle on the arc, turned by b; V / p converts that angle into a
    // number of elements from the middle.
    e = (Asin(Sin(b) + (t.r - t.B) * 0.5f / V) - b) * (V / p);
  } else if (!steered) {
    // Here a stays 0, so the direction is straight down and steering shows only in the origin,
    // which moves along a surface tilted by b.
    x = (static_cast<float>(k) * d - a0) * Cos(b);
    z = -Tan(b) * x;
    e = x / Cos(b) / p;
  } else {
    a = static_cast<float>(k) * d - a0;
    x = Sin(a) * R;
    z = (Cos(a) - 1.0f) * R - o;
    e = ((R + o) * Sin(a) * Cos(b) / Cos(a - b)) / p / Cos(b);
  }
  // Moves from an offset about the middle to an element index: 0 becomes 63.5 for n = 128.
  e += static_cast<float>(n - 1) * 0.5f;
  e = std::clamp(e, 0.0f, static_cast<float>(n));
  g.centre = e;
  g.centre2 = n == 80 ? std::clamp(e, 7.0f, 71.0f) : e;
  ToQ15SinCos(a, g.direction);
  g.x = x / u * 4.0f;
  g.z = z / u * 4.0f;
  return g;
}

HLineGeometry CalcHalfLineGeometry(HHalfLine which, float divisor, float T, int16_t c, int32_t kind, int16_t n,
                                   int32_t k, float p, float V, int32_t steered, float d, float R, float o, float b,
                                   float a0, int32_t w) {
  HLineGeometry g;
  const float u = (static_cast<float>(c) / 1000.0f) * T;
  // Angles are taken half a step further than in CalcLineGeometry, so each line lies in the middle
  // of its interval.
  const float lineAngle = (static_cast<float>(k) + 0.5f) * d - a0;
  float a = 0.0f, x, z, e, path = 0.0f;
  if (kind == 1) {
    a = lineAngle;
    x = Sin(a) * R;
    z = (Cos(a) - 1.0f) * R - o;
    const ConvexTerms t = Convex(a, b, V, R, o);
    e = (Asin(Sin(b) + (t.r - t.B) * 0.5f / V) - b) * (V / p);
    // For D the origin moves from the apex circle to the crossing on the element surface, and path
    // keeps the distance between the two. At a = 0 the division by Tan(a) has no value, so Z is
    // set to 0.
    if (which == HHalfLine::D) {
      const float X = (t.r - t.B) * 0.5f;
      const float Z = a != 0.0f ? X / Tan(a) - t.D : 0.0f;
      path = Sqrt((X - x) * (X - x) + (Z - z) * (Z - z));
      x = X;
      z = Z;
      e = (Asin(Sin(b) + X / V) - b) * (V / p);
    }
  } else if (!steered) {
    x = lineAngle * Cos(b);
    z = -Tan(b) * x;
    e = x / Cos(b) / p;
  } else {
    a = lineAngle;
    x = Sin(a) * R;
    z = (Cos(a) - 1.0f) * R - o;
    e = ((R + o) * Sin(a) * Cos(b) / Cos(a - b)) / p / Cos(b);
    if (which == HHalfLine::D) {
      const float D = R + o;
      const float X = D * Sin(a) * Cos(b) / Cos(a - b);
      const float Z = a != 0.0f ? X / Tan(a) - D : 0.0f;
      path = Sqrt((X - x) * (X - x) + (Z - z) * (Z - z));
      x = X;
      z = Z;
      e = X / p / Cos(b);
    }
  }
  e += static_cast<float>(n - 1) * 0.5f;
  g.centre = std::clamp(e, 0.0f, static_cast<float>(n - 1));
  ToQ15SinCos(a, g.direction);
  g.x = x / u * 4.0f;
  g.z = z / u * 4.0f;
  // Path there and back in clocks, reduced by divisor, by 4 and by w + 1: path 0.77 at 0.009625
  // per clock is 160 clocks, so 20 for divisor 1 and w = 1. A zero divisor gives 0.
  g.path = which == HHalfLine::D && divisor != 0.0f ? path * 2.0f / u / divisor * 0.25f / static_cast<float>(w + 1)
                                                     : 0.0f;
  return g;
}

// Chooses the channel map, places the aperture around the centre element, assigns an element to
// each channel, then turns each element's distance to the focus into a delay. The mask is written
// before the delays, and a refusal leaves the delays untouched.
bool CalcChannelDelays(const HChannelDelayInput& in, float* delays, uint32_t mask[4]) {
  const int32_t A = in.aperture;
  const uint8_t* table = nullptr;
  int32_t tableSize = 0, shift = 0;
  if (in.channelKind < 16) {
    table = in.channelKind == 2 ? nullptr : (in.channelKind == 1 ? kMap16A : kMap16B);
    tableSize = 16;
  } else if (in.channelKind < 32) {
    table = kMap32;
    tableSize = 32;
    shift = 64 - in.elements / 2;
  } else if (in.channelKind < 48) {
    table = A < 33 ? kMap32Small : kMap64;
    tableSize = A < 33 ? 32 : 64;
    shift = 64 - in.elements / 2;
  } else {
    table = A < 17 ? kMapWide16 : kMapWide32;
    tableSize = A < 17 ? 16 : 32;
    shift = 64 - in.elements / 2;
  }
  // An aperture larger than its channel table is not one the scan set-up
  // passes: refused, nothing written.
  if (A <= 0 || A > tableSize || !delays || !in.positions) return false;
  uint8_t map[64] = {};
  for (int32_t i = 0; i < A; ++i) map[i] = table ? table[i] : static_cast<uint8_t>(i);

  const float cT = (static_cast<float>(in.c) / 1000.0f) * in.T;
  const bool far = in.focusIndex > 95;
  // F is signed: index 96 gives 9 focus steps, 131 a quarter step, while index 64 gives minus one
  // step, a focus on the other side of the origin.
  const float F = (far ? static_cast<float>(132 - in.focusIndex) * in.focusStep * 0.25f
                       : -(static_cast<float>(in.focusIndex) * in.focusStep) / 64.0f) / cT;
  const int32_t Ap = std::min(in.apertureLimit, A);
  const int32_t C = Nearest(in.centre + 0.5f);
  int32_t lo, hi;
  // The window slides inwards at the probe's ends instead of shrinking. With 128 elements and Ap =
  // 32, C = 64 gives 48 to 79, C = 10 gives 0 to 31 and C = 120 gives 96 to 127.
  if (Ap / 2 > C) {
    lo = 0;
    hi = Ap - 1;
  } else if (C + Ap / 2 <= in.elements) {
    lo = static_cast<int32_t>(static_cast<float>(C) - static_cast<float>(Ap) * 0.5f);
    hi = static_cast<int32_t>(static_cast<float>(C) + static_cast<float>(Ap) * 0.5f - 1.0f);
  } else {
    lo = in.elements - Ap;
    hi = in.elements - 1;
  }
  std::memset(mask, 0, 4 * sizeof(uint32_t));
  int32_t selection[64];
  std::fill(selection, selection + 64, -1);
  for (int32_t j = lo; j < lo + A; ++j) {
    // Taking A consecutive elements modulo A visits each slot exactly once. The second modulo
    // keeps the index positive when shift is negative, as it is for more than 129 elements.
    const int32_t idx = ((shift + j) % A + A) % A;
    const int32_t ch = map[idx];
    if (ch >= 64) return false;
    if (j > hi) {
      // Channels beyond the limited aperture borrow the last element's position but get no mask
      // bit, so their delay is defined while they stay switched off.
      selection[ch] = hi;
    } else {
      selection[ch] = j;
      // C counts from 1, so a nonzero centreOnly leaves only element C - 1 in the mask.
      if (in.centreOnly == 0 || j + 1 == C) mask[ch / 16] |= 1u << (ch % 16);
    }
  }
  // The focus is the line's origin, brought back from quarter clocks, plus F along the Q15
  // direction.
  const float fx = static_cast<float>(in.direction[0]) / 32768.0f * F + in.x / 4.0f;
  const float fz = static_cast<float>(in.direction[1]) / 32768.0f * F + in.z / 4.0f;
  const float sh = Sin(in.steer), chs = Cos(in.steer);
  for (int32_t i = 0; i < A; ++i) {
    const int32_t element = selection[i];
    float ex = 0.0f, ez = 0.0f;
    if (element >= 0 && element < in.positionCount) {
      const uint32_t word = in.positions[element];
      ez = static_cast<float>(static_cast<int16_t>(word >> 16));
      ex = static_cast<float>(static_cast<int16_t>(word & 0xFFFF));
    }
    // Rotates the element by the steering angle and scales quarter clocks to clocks before
    // measuring the distance.
    const float dx = (ez * sh + ex * chs) * 0.25f - fx;
    const float dz = (ez * chs - ex * sh) * 0.25f - fz;
    float r = Sqrt(dx * dx + dz * dz);
    // The distance takes the sign of F, so r - F is the path difference for a focus on either
    // side, and it vanishes for an element exactly F away.
    if (!far) r = -r;
    const float delay = in.ceiling - (r - F);
    delays[i] = delay < 0.0f ? 0.0f : delay;
  }
  return true;
}

// Packs two groups of eight 9-bit values, highest bit first, into nine bytes each, after two
// header bytes. Values must lie in 0 to 511, or their extra bits would add into the neighbour's.
void PackNineBitWords(int32_t H, const int32_t v[16], int32_t out[20]) {
  out[0] = H >> 8;
  out[1] = H & 0xFF;
  for (int32_t g = 0; g < 2; ++g)
    for (int32_t i = 0; i <= 8; ++i) {
      int32_t byte;
      if (i == 0) {
        byte = v[8 * g] >> 1;
      } else if (i == 8) {
        byte = v[8 * g + 7] & 0xFF;
      } else {
        const int32_t a = v[8 * g + i - 1], b = v[8 * g + i];
        // The low i bits of the previous value fill the top of the byte, and the high 8 - i bits
        // of the next one follow: 511 then 0 gives 0xFF, 0x80.
        byte = ((a & ((1 << i) - 1)) << (8 - i)) + (b >> (i + 1));
      }
      out[2 + 9 * g + i] = byte & 0xFF;
    }
}

}  // namespace FeKernel
