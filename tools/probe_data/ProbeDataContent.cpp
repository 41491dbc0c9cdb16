#include "tools/probe_data/ProbeDataContent.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {
// The M line correlation's weights (of 256) of the previous line, levels 0
// to 4: none at 0, then a persistence that shows on the trace.
constexpr uint8_t kMLineWeights[] = {0, 64, 128, 170, 200};

class Bytes {
 public:
  explicit Bytes(uint32_t size) : m_b(size, 0) {}
  void U8(uint32_t at, uint32_t v) {
    if (at < m_b.size()) m_b[at] = static_cast<uint8_t>(v);
  }
  void U16(uint32_t at, uint32_t v) {
    U8(at, v & 0xFF);
    U8(at + 1, (v >> 8) & 0xFF);
  }
  void U32(uint32_t at, uint32_t v) {
    U16(at, v & 0xFFFF);
    U16(at + 2, v >> 16);
  }
  void F32(uint32_t at, float v) {
    uint32_t w;
    std::memcpy(&w, &v, 4);
    U32(at, w);
  }
  void F64(uint32_t at, double v) {
    uint64_t w;
    std::memcpy(&w, &v, 8);
    U32(at, static_cast<uint32_t>(w));
    U32(at + 4, static_cast<uint32_t>(w >> 32));
  }
  void Text(uint32_t at, const char* text, uint32_t width) {
    for (uint32_t i = 0; i < width && text[i]; ++i) U8(at + i, static_cast<uint8_t>(text[i]));
  }
  // A smooth byte ramp over a range, never all zero.
  void Ramp(uint32_t from, uint32_t to, uint32_t seed) {
    for (uint32_t i = from; i < to && i < m_b.size(); ++i) m_b[i] = static_cast<uint8_t>(16 + ((i + seed) * 7) % 96);
  }
  uint32_t Size() const { return static_cast<uint32_t>(m_b.size()); }
  std::vector<uint8_t> Take() { return std::move(m_b); }

 private:
  std::vector<uint8_t> m_b;
};

const std::vector<HProbeModel> kProbes = {
    {5, "LV-5", "LV-5 Linear", 0, 128, 300, 0, 38.4f, 0.5f, 128.0f, {60, 75, 100, 120, 140, 160}, {60, 75},
     {50, 60}, 0, 0, 0, 0},
    {33, "CV-33", "CV-33 Convex", 1, 128, 400, 4000, 1.0f, 1.0f, 128.0f, {25, 35, 50, 40, 50, 60}, {25, 35},
     {25, 30}, 0, 0, 0, 0},
    {115, "PV-115", "PV-115 Array", 2, 64, 250, 0, 1.5708f, 1.0f, 96.0f, {20, 25, 35, 30, 40, 50}, {20, 25},
     {20, 25}, 20, 0, 0, 0},
    // A phased array on a multiplane head, its plane turned to 45 degrees.
    {140, "EV-140", "EV-140 TEE", 2, 64, 200, 0, 1.5708f, 1.0f, 96.0f, {30, 40, 50, 40, 50, 60}, {30, 40},
     {30, 35}, 30, 0, 1, 45},
    // A mechanical volume probe: a convex array on a motor that sweeps its
    // plane (the sweep itself is the probe's own).
    {216, "VV-216", "VV-216 3D4D", 1, 128, 400, 4000, 1.0f, 1.0f, 128.0f, {25, 35, 50, 40, 50, 60}, {25, 35},
     {25, 30}, 0, 0, 0, 0},
    // A biplane probe: two crossed linear arrays of the linear probe's
    // face, which scan their planes by turns.
    {150, "BP-150", "BP-150 BiP", 0, 128, 300, 0, 38.4f, 0.5f, 128.0f, {60, 75, 100, 120, 140, 160}, {60, 75},
     {50, 60}, 0, 0, 0, 0},
};

// Focus depth n of a frequency in tenths of a millimetre.
int32_t FocusTenths(int32_t n) { return 100 + 50 * n; }

void GenInfo(Bytes& b, const HProbeModel& p) {
  b.Text(0, p.name, 12);
  b.F32(16, p.span);
  b.F32(20, p.depthStep * 10.0f * 2.0f);   // shallowest selectable depth (mm)
  b.F32(24, p.depthStep * 10.0f * 31.0f);  // deepest (mm)
  b.F32(28, p.depthStep);
  b.U16(32, p.id);
  b.U16(34, p.elements);
  b.U16(36, p.pitchUm);
  b.U16(38, p.radius100);
  b.U8(40, p.flags);
  b.U8(41, p.planeAngle);
  b.U8(42, 1);
  b.U8(43, p.type);  // board kind 0: the 32-channel front end
  b.U8(44, 120);
  b.U8(46, static_cast<uint32_t>(p.elements));
  b.Text(47, p.model, 16);
  b.F32(59, 1.0f);
  b.Text(63, "sim", 16);
}

void FreqInfo(Bytes& b, const HProbeModel& p) {
  auto entry = [&](int32_t e, uint8_t f10, bool harmonic) {
    // A frequency the probe does not have leaves its entry empty.
    if (f10 == 0) return;
    b.U8(10 * e, f10);
    b.U8(10 * e + 1, harmonic ? 1 : 0);
    char label[16];
    std::snprintf(label, sizeof label, "%s%.1fM", harmonic ? "H" : "", f10 / 10.0);
    b.Text(10 * e + 2, label, 8);
  };
  for (int32_t e = 0; e < 6; ++e) entry(e, p.bFreq10[e], e >= 3);
  for (int32_t e = 0; e < 2; ++e) entry(6 + e, p.cFreq10[e], false);
  for (int32_t e = 0; e < 2; ++e) entry(8 + e, p.dFreq10[e], false);
  if (p.cwFreq10) entry(10, p.cwFreq10, false);
}

void EmitPulseB(Bytes& b, const HProbeModel& p) {
  for (int32_t i = 0; i < 8; ++i)
    for (int32_t j = 0; j < 6; ++j) {
      const double f = p.bFreq10[j] / 10.0;
      const uint32_t half = static_cast<uint32_t>(std::lround(80.0 / (f > 0 ? f : 5.0)));
      for (int32_t zone = 0; zone < 4; ++zone) {
        const uint32_t levels = 384 * i + 64 * j + 16 * zone, durations = 3072 + levels;
        for (int32_t s = 0; s < 4; ++s) {
          b.U8(levels + s, s % 2 ? 0 : 2);
          b.U8(durations + s, half);
        }
        b.U8(6144 + 24 * i + 4 * j + zone, 2);   // steps
        b.U8(6336 + 24 * i + 4 * j + zone, 2 + zone % 2);  // repeats
      }
      for (int32_t k = 0; k < 4; ++k) b.U16(6528 + 48 * i + 8 * j + 2 * k, 50 + k);
    }
}

void EmitPulseCD(Bytes& b, const HProbeModel& p) {
  for (int32_t i = 0; i < 5; ++i)
    for (int32_t j = 0; j < 8; ++j) {
      const uint8_t f10 = i < 2 ? p.cFreq10[i] : (i < 4 ? p.dFreq10[i - 2] : (p.cwFreq10 ? p.cwFreq10 : 20));
      const uint32_t half = static_cast<uint32_t>(std::lround(80.0 / (f10 ? f10 / 10.0 : 5.0)));
      for (int32_t s = 0; s < 4; ++s) {
        b.U8(128 * i + 16 * j + s, s % 2 ? 0 : 2);
        b.U8(640 + 128 * i + 16 * j + s, half);
      }
      b.U8(1280 + 8 * i + j, 2);
      b.U8(1320 + 8 * i + j, 4);
    }
  for (int32_t i = 0; i < 5; ++i)
    // The colour rows' limits lie below the Zivudid rows' (PW, then CW).
    for (int32_t k = 0; k < 30; ++k) b.U16(1360 + 60 * i + 2 * k, 40 + 4 * i);
}

void EmitFocusB(Bytes& b) {
  for (int32_t n = 0; n < 16; ++n)
    for (int32_t c = 0; c < 6; ++c) {
      // Four focal zones, each 15 mm deeper and 8 elements wider.
      for (int32_t k = 0; k < 4; ++k) {
        b.U16(48 * n + 8 * c + 2 * k, FocusTenths(n) + 150 * k);
        b.U16(2304 + 48 * n + 8 * c + 2 * k, 32 + 2 * n + 8 * k);
      }
    }
  for (int32_t i = 0; i < 8; ++i)
    for (int32_t j = 0; j < 6; ++j) b.F32(3072 + 96 * i + 16 * j, 20.0f + 2.0f * i);
}

void EmitFocusCD(Bytes& b, const HProbeModel& p) {
  for (int32_t r = 0; r < 5; ++r)
    for (int32_t n = 0; n < 16; ++n) {
      b.U16(32 * r + 2 * n, FocusTenths(n));
      b.U16(480 + 32 * r + 2 * n, 24 + n);
    }
  for (int32_t i = 0; i < 5; ++i) {
    const uint8_t f10 = i < 2 ? p.cFreq10[i] : (i < 4 ? p.dFreq10[i - 2] : (p.cwFreq10 ? p.cwFreq10 : 20));
    // One transmit frequency per focus, the same for all of them.
    for (int32_t j = 0; j < 16; ++j) b.F32(160 + 64 * i + 4 * j, f10 / 10.0f);
  }
  for (int32_t i = 0; i < 5; ++i) b.F32(640 + 4 * i, 30.0f);
}

void BScanCtrl(Bytes& b, const HProbeModel& p) {
  b.F32(0, 30.0f);  // target frame rate
  b.U8(4, 0);
  b.U8(5, p.rowPoints ? 0x80 : 0);
  b.U8(6, 4);  // four receive lines a transmit, line interval 2
  const float limits[8] = {2.0f, 3.0f, 4.0f, 5.0f, 7.0f, 9.0f, 12.0f, 16.0f};
  const float prf[8] = {12.0f, 10.0f, 8.0f, 7.0f, 5.0f, 4.0f, 3.0f, 2.5f};
  for (int32_t i = 0; i < 8; ++i) {
    b.F32(7 + 4 * i, limits[i]);
    b.F32(39 + 4 * i, prf[i]);
    b.U8(71 + i, 2);
    b.U8(79 + i, 4);
  }
  b.U8(71, 0x82);  // at the first rate the B lines interleave (bit 7)
}

void CScanCtrl(Bytes& b) {
  const uint8_t packets[4] = {8, 10, 12, 16};
  for (int32_t i = 0; i < 4; ++i) b.U8(i, packets[i]);
  b.U8(4, 2);  // extra firings
  b.U8(5, 64);
  b.U8(6, 8);
  b.F32(8, 10.0f);  // fastest colour PRF (kHz)
  b.F32(30, 0.1f);
  b.F32(34, 20.0f);  // maximum Zivudid PRF (kHz)
}

void Atgc(Bytes& b, uint32_t tables, uint32_t values, uint32_t slopeBase, uint32_t count) {
  for (uint32_t t = 0; t < tables; ++t)
    for (uint32_t k = 0; k < values; ++k) b.F32(4 * (t * values + k), 10.0f + 30.0f * k / values + 0.5f * (t % 6));
  for (uint32_t i = 0; i < count; ++i) {
    b.F32(slopeBase + 4 * i, 0.5f);
    b.F32(slopeBase + 4 * count + 4 * i, 55.0f);
  }
}

void DsFilterB(Bytes& b) {
  // Per depth level and B frequency, 256 depth zones of an 8-tap low-pass
  // (Hamming-windowed sinc, Q14) whose band narrows with depth, as the
  // echoes lose their high frequencies.
  for (uint32_t filter = 0; filter < 180; ++filter)
    for (uint32_t n = 0; n < 256; ++n) {
      const double cutoff = 0.45 - 0.25 * n / 255.0 - 0.002 * (filter % 6);
      for (uint32_t k = 0; k < 8; ++k) {
        const double x = k - 3.5;
        const double window = 0.54 - 0.46 * std::cos(2.0 * M_PI * k / 7.0);
        const double tap = 2.0 * cutoff * std::sin(2.0 * M_PI * cutoff * x) / (2.0 * M_PI * cutoff * x) * window;
        b.U16(4096 * filter + 16 * n + 2 * k, static_cast<uint32_t>(static_cast<int32_t>(std::lround(tap * 16384.0))));
      }
    }
  for (int32_t level = 0; level < 30; ++level) b.U16(737280 + 4 * level, 1 + level / 6);
  b.U8(737400, 10);
}

void DsFilterC(Bytes& b) {
  for (int32_t i = 0; i < 2; ++i)
    for (int32_t j = 0; j < 8; ++j) b.F32(32 * i + 4 * j, 2.0f + 0.25f * j);
  b.U8(64, 1);
  b.U8(67, 0);   // taps as designed, not mirrored
  b.U8(68, 31);  // tap limit of each colour frequency
  b.U8(69, 31);
  b.U8(70, 1);   // Hamming window
  b.U8(71, 9);
}

void DsFilterD(Bytes& b) {
  for (int32_t i = 0; i < 3; ++i) b.F32(4 * i, 1.0f + 0.5f * i);
  for (int32_t i = 0; i < 3; ++i) b.U16(12 + 2 * i, 4 + 2 * i);
  // Tap limits of the two PW frequencies and CW, then the window (Hamming).
  b.U8(18, 31);
  b.U8(19, 31);
  b.U8(20, 31);
  b.U8(21, 1);
  b.U8(22, 10);
}

void Curves16(Bytes& b, uint32_t base, uint32_t curves, uint32_t values, double gamma0) {
  for (uint32_t c = 0; c < curves; ++c)
    for (uint32_t i = 0; i < values; ++i) {
      const double g = gamma0 + 0.05 * (c % 15);
      b.U16(base + 2 * (c * values + i), static_cast<uint32_t>(std::lround(std::pow(i / 255.0, g) * 255.0)));
    }
}

// The dynamic-range curves, 15 a set: curve c shows a window of
// 30 + 90 c / 14 dB of the echo (64 dB over its 0..254) around the middle
// grey, so a wider range gives a softer picture, a narrower a harder one.
void DrWindows(Bytes& b, uint32_t base, uint32_t curves) {
  for (uint32_t c = 0; c < curves; ++c) {
    const double db = 30.0 + 90.0 * (c % 15) / 14.0;
    for (uint32_t i = 0; i < 256; ++i) {
      const double v = 127.0 + (static_cast<double>(i) - 127.0) * 64.0 / db;
      b.U16(base + 2 * (c * 256 + i), static_cast<uint32_t>(std::clamp(std::lround(v), 0L, 254L)));
    }
  }
}

void Keyhole(Bytes& b) {
  for (uint32_t i = 0; i < 48; ++i) b.U8(i, 8 + i % 16);
  for (uint32_t i = 0; i < 512; ++i) {
    b.U32(48 + 4 * i, 100 + 2 * i);
    b.U32(2096 + 4 * i, 80 + 2 * i);
  }
  b.F32(4144, 1.5f);
  for (uint32_t t = 0; t < 2; ++t)
    for (uint32_t f = 0; f < 3; ++f)
      for (uint32_t k = 0; k < 30; ++k) b.U32(4148 + 360 * t + 120 * f + 4 * k, 20 + 3 * k + 5 * f);
  for (uint32_t i = 0; i < 256; ++i) b.U16(4868 + 2 * i, i * 4);
  b.U8(5380, 3);
  b.U8(5381, 5);
}

// The colour enhancement sets: 40 records of 56 bytes, one for each
// smoothing level 0..4 of each colour type, frequency and steering. A
// record's first word switches the phase smoothing of the flow, the next
// two give its vertical mean's repetitions and its kernel's level: level 0
// smooths nothing, each level up smooths wider.
void ColourEnhance(Bytes& b) {
  static constexpr uint32_t kRecord = 56;
  static constexpr uint32_t kIterations[5] = {0, 1, 1, 2, 2}, kKernel[5] = {0, 1, 3, 5, 7};
  for (uint32_t r = 0; r * kRecord + kRecord <= b.Size(); ++r) {
    const uint32_t level = r % 5, at = r * kRecord;
    b.U32(at, level > 0 ? 1 : 0);
    b.U32(at + 4, kIterations[level]);
    b.U32(at + 8, kKernel[level]);
    b.U32(at + 12, 3);
    b.U32(at + 16, 0);
  }
}

void Vtptp(Bytes& b) {
  for (uint32_t i = 0; i < 2; ++i)
    for (uint32_t j = 0; j < 5; ++j) {
      b.F32(2 + 60 * i + 12 * j, 0.5f + 0.3f * j);
      b.F32(2 + 60 * i + 12 * j + 4, 0.6f + 0.3f * j);
      b.F32(2 + 60 * i + 12 * j + 8, 0.7f + 0.3f * j);
    }
}

// The seven PW wall filters: each a sixth-order Butterworth high-pass at
// its cut-off (a fraction of the PRF, stored first), as three second-order
// sections (bilinear, pre-warped): a0..a8 (1, a1, a2 per section), then
// b0..b8. The lowest keeps the slow flow and still takes the wall's clutter
// (tens of Hz) out; each level cuts higher.
void WallFilters(Bytes& b) {
  constexpr double kPi = 3.14159265358979323846;
  constexpr double kCutOff[7] = {0.025, 0.035, 0.05, 0.065, 0.08, 0.1, 0.125};
  for (uint32_t k = 0; k < 7; ++k) {
    b.F64(152 * k, kCutOff[k]);
    const double w0 = 2.0 * kPi * kCutOff[k], cw = std::cos(w0);
    for (uint32_t s = 0; s < 3; ++s) {
      // The section's pole pair lies (2s + 1) x 15 degrees from the
      // imaginary axis.
      const double q = 1.0 / (2.0 * std::sin(kPi * (2.0 * s + 1.0) / 12.0));
      const double alpha = std::sin(w0) / (2.0 * q), a0 = 1.0 + alpha;
      const double a[3] = {1.0, -2.0 * cw / a0, (1.0 - alpha) / a0};
      const double bq[3] = {(1.0 + cw) / 2.0 / a0, -(1.0 + cw) / a0, (1.0 + cw) / 2.0 / a0};
      for (uint32_t j = 0; j < 3; ++j) {
        b.F64(152 * k + 8 + 8 * (3 * s + j), a[j]);
        b.F64(152 * k + 8 + 8 * (9 + 3 * s + j), bq[j]);
      }
    }
  }
}

// Receive weight pairs along depth (128 values of the first weight, then
// 128 of the second) in 0..1, for each table; then the depth one entry
// spans (mm) at the end.
void WeightPairs(Bytes& b, uint32_t tables, uint32_t scaleAt) {
  for (uint32_t t = 0; t < tables; ++t)
    for (uint32_t k = 0; k < 128; ++k) {
      // The aperture opens with depth, so the near weights are the smaller.
      b.F32(1024 * t + 4 * k, 0.25f + 0.75f * k / 127.0f - 0.01f * (t % 6));
      b.F32(1024 * t + 512 + 4 * k, 1.0f - 0.5f * k / 127.0f);
    }
  b.F32(scaleAt, 1.0f);
}

// Per B frequency, the dB range of the B gain (low, high), then the dB range
// of the depth-gain sliders, whose middle position is 0 dB.
void BGainRanges(Bytes& b) {
  for (uint32_t f = 0; f < 6; ++f) {
    b.U8(2 * f, static_cast<uint32_t>(-12 - static_cast<int32_t>(f)));
    b.U8(2 * f + 1, 30 + f);
    b.U8(12 + 2 * f, static_cast<uint32_t>(-20));
    b.U8(12 + 2 * f + 1, 20);
  }
}

// The colour priority tables: one bit a point (0 or 1) of the colour write
// decision, indexed by colour value (high byte) and gray level (low seven
// bits); table i lets colour through over brighter tissue as i grows.
void PriorityTables(Bytes& b) {
  for (uint32_t i = 0; i < 3; ++i)
    for (uint32_t e = 0; e < 32768; ++e) {
      const uint32_t colour = e >> 7, gray = e & 0x7F;
      b.U8(18432 + 32768 * i + e, colour * 2 > gray * (4 - i) ? 1 : 0);
    }
}

void PrbImg(Bytes& b, const HProbeModel& p) {
  const int32_t w = 40, h = 30;
  b.U32(0, w);
  b.U32(4, h);
  b.U32(8, 24);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const uint32_t at = 70 + 3 * (y * w + x);
      b.U8(at, 40 + 4 * x);
      b.U8(at + 1, 40 + 5 * y);
      b.U8(at + 2, 60 * p.type + 40);
    }
}

// The measured acoustic references, one row per group (0 B, 1 M, 2 and 3
// B with M, 4 and 5 B with colour, 6 PW) and per probe type (linear,
// convex, phased): MI, TIS, TIB. Authored to lie where such probes lie:
// MI highest on the linear probe's short focus, the thermal indices highest
// in PW, the bone index above the soft-tissue index where the beam stands
// still (M, PW) and below it where it sweeps.
struct AcousticRow {
  float mi, tis, tib;
};
constexpr AcousticRow kAcousticRefs[3][7] = {
    {{1.2f, 0.5f, 0.4f}, {1.1f, 0.2f, 0.6f}, {1.2f, 0.5f, 0.4f}, {1.1f, 0.2f, 0.6f},
     {1.2f, 0.5f, 0.4f}, {0.9f, 0.7f, 0.6f}, {0.8f, 1.0f, 1.9f}},
    {{1.0f, 0.6f, 0.5f}, {0.9f, 0.3f, 0.8f}, {1.0f, 0.6f, 0.5f}, {0.9f, 0.3f, 0.8f},
     {1.0f, 0.6f, 0.5f}, {0.8f, 0.9f, 0.8f}, {0.7f, 1.3f, 2.4f}},
    {{0.9f, 0.8f, 0.7f}, {0.8f, 0.4f, 1.0f}, {0.9f, 0.8f, 0.7f}, {0.8f, 0.4f, 1.0f},
     {0.9f, 0.8f, 0.7f}, {0.7f, 1.1f, 1.0f}, {0.6f, 1.6f, 2.9f}},
};

// The set-up a group was measured in, as both blocks store it: frequency,
// depth and voltage levels and a fourth level, each plus one.
void AcousticSetup(Bytes& b, uint32_t g) {
  b.U8(0 + g, 1);
  b.U8(7 + g, 4);
  b.U8(42 + g, 16);
  b.U8(49 + g, 1);
}

// MIPara: per group the set-up and the reference MI at 14.
void MiPara(Bytes& b, const HProbeModel& p) {
  for (uint32_t g = 0; g < 7; ++g) {
    AcousticSetup(b, g);
    b.F32(14 + 4 * g, kAcousticRefs[p.type % 3][g].mi);
    b.F32(56 + 4 * g, 0.0f);
  }
}

// TIPara: the same set-up bytes, TIS at 14, the gate depth (cm) at 63, TIB
// at 91, and the switch that takes the larger TIS in B with M.
void TiPara(Bytes& b, const HProbeModel& p) {
  for (uint32_t g = 0; g < 7; ++g) {
    const AcousticRow& r = kAcousticRefs[p.type % 3][g];
    AcousticSetup(b, g);
    b.F32(14 + 4 * g, r.tis);
    b.F32(63 + 4 * g, g == 6 ? 3.0f : 0.0f);
    b.F32(91 + 4 * g, r.tib);
  }
  b.U32(119, 0);
}

// The biopsy brackets of the plain linear and convex arrays: three records
// of 505 bytes (present, name, linked calibration, nine channels of a
// present byte and three factors: value, lower, upper, step, adjustable).
// Each has a bracket of one channel and one of three; the other probes have
// none.
void Brackets(Bytes& b, const HProbeModel& p) {
  if (p.id != 5 && p.id != 33) return;
  struct Factor {
    float value, lower, upper, step;
    uint8_t adjustable;
  };
  struct Bracket {
    const char* name;
    uint32_t linked;
    std::vector<float> angles;
  };
  const bool linear = p.type == 0;
  const std::vector<Bracket> brackets = {
      {linear ? "LB-1 Single" : "CB-1 Single", 0, {linear ? 45.0f : 10.0f}},
      {linear ? "LB-3 Multi" : "CB-3 Multi", 1, linear ? std::vector<float>{30, 45, 60} : std::vector<float>{5, 10, 15}},
  };
  constexpr uint32_t kRecord = 505, kChannelsAt = 37, kChannel = 52, kFactor = 17;
  for (uint32_t r = 0; r < brackets.size(); ++r) {
    const Bracket& k = brackets[r];
    const uint32_t at = r * kRecord;
    b.U8(at, 1);
    b.Text(at + 1, k.name, 32);
    b.U32(at + 33, k.linked);
    for (uint32_t c = 0; c < k.angles.size(); ++c) {
      const uint32_t ch = at + kChannelsAt + c * kChannel;
      const float a = k.angles[c];
      const Factor factors[3] = {
          {0.0f, -10.0f, 10.0f, 0.5f, 1},              // lateral offset, mm
          {linear ? 0.0f : 2.0f, 0.0f, 20.0f, 0.5f, 0},  // depth of the bracket's pivot, mm
          {a, a - 15.0f, a + 15.0f, 0.5f, 1},            // angle, degrees
      };
      b.U8(ch, 1);
      for (uint32_t f = 0; f < 3; ++f) {
        const uint32_t fa = ch + 1 + f * kFactor;
        b.F32(fa, factors[f].value);
        b.F32(fa + 4, factors[f].lower);
        b.F32(fa + 8, factors[f].upper);
        b.F32(fa + 12, factors[f].step);
        b.U8(fa + 16, factors[f].adjustable);
      }
    }
  }
}

}  // namespace

const std::vector<HProbeModel>& ShippedProbes() { return kProbes; }

std::vector<uint8_t> MakeBlockBytes(uint16_t blockId, uint32_t size, const HProbeModel* probe) {
  const HProbeModel& p = probe ? *probe : kProbes[0];
  // The picture has its own size: its header says how much follows.
  Bytes b(blockId == 1 ? 70 + 40 * 30 * 3 : size);
  b.Ramp(0, b.Size(), blockId);
  switch (blockId) {
    case 0: b = Bytes(size); GenInfo(b, p); break;
    case 1: PrbImg(b, p); break;
    case 2: b.F32(0, p.lineDensity); break;
    case 4: b = Bytes(size); FreqInfo(b, p); break;
    case 5: b.U16(0, 1540); b.U16(2, 1480); b.U16(4, 1510); b.U16(6, 1570); break;
    case 6: {
      b = Bytes(size);
      // Rows B, colour and PW: a linear array steers each 15 degrees either
      // way; a convex array steers its B lines 8 degrees (its fan turns),
      // not its colour or PW lines.
      for (int32_t k = 0; k < 3; ++k) {
        const float steer = p.type == 0 ? 0.2618f : (p.type == 1 && k == 0 ? 0.13962634f : 0.0f);
        b.F32(4 * (3 * k + 0), -steer);
        b.F32(4 * (3 * k + 1), 0.0f);
        b.F32(4 * (3 * k + 2), steer);
      }
      break;
    }
    case 257: b = Bytes(size); EmitPulseB(b, p); break;
    case 258: b = Bytes(size); EmitFocusB(b); break;
    case 259: b = Bytes(size); EmitPulseCD(b, p); break;
    case 260: b = Bytes(size); EmitFocusCD(b, p); break;
    case 261: b.U8(0, 1); break;
    case 512: b = Bytes(size); Atgc(b, 48, 1024, 196608, 192); break;
    case 513: b = Bytes(size); Atgc(b, 80, 256, 81920, 5); break;
    case 514: for (uint32_t i = 0; i < 9; ++i) b.U8(i, i < 2 ? 1 : i); break;
    case 771: b = Bytes(size); Curves16(b, 0, 11, 256, 0.8); b.U8(5632, 1); b.U8(5633, 2); break;
    case 773: b = Bytes(size); for (uint32_t i = 0; i < 6; ++i) b.U8(4 * i, 20); for (uint32_t i = 24; i < 29; ++i) b.U8(i, 10); break;
    case 774: b.U8(0, 8); break;
    case 1024: b = Bytes(size); Curves16(b, 0, 48, 1024, 0.5); break;
    case 1028: b = Bytes(size); Curves16(b, 0, 10, 1024, 0.5); break;
    case 1025: b = Bytes(size); DsFilterB(b); break;
    case 1026: b = Bytes(size); DsFilterC(b); break;
    case 1027: b = Bytes(size); DsFilterD(b); break;
    case 1280: b.U8(0, 3); b.U8(1, 4); b.U8(2, 5); break;
    case 1282: b = Bytes(size); WeightPairs(b, 6, 6144); break;
    case 1283: b = Bytes(size); BGainRanges(b); break;
    case 1285: b = Bytes(size); for (uint32_t i = 0; i < 8; ++i) b.F32(4 * i, 0.2f + 0.1f * i); for (uint32_t i = 32; i < 37; ++i) b.U8(i, kMLineWeights[i - 32]); break;
    case 1289: b = Bytes(size); DrWindows(b, 0, 180); break;
    case 1293: b = Bytes(size); for (uint32_t i = 0; i < 6; ++i) b.F32(4 * i, 1.0f + 0.1f * i); DrWindows(b, 24, 90); break;
    case 1297: b = Bytes(size); for (uint32_t i = 0; i < 45; ++i) b.U16(2 * i, 100 + 10 * i); break;
    case 1298: b = Bytes(size); for (uint32_t i = 0; i < 384; ++i) b.F32(4 * i, 0.5f + 0.001f * (i % 100)); break;
    case 1299: b = Bytes(size); WeightPairs(b, 48, 49152); break;
    case 1536: for (uint32_t i = 0; i < 6; ++i) b.U8(i, i % 3); b.U8(6, 1); break;
    case 1537: b = Bytes(size); b.U32(0, 100); b.U32(4, 200); b.U32(8, 300); break;
    case 1538: b.U8(0, 20); b.U8(1, 1); break;
    case 1539: b = Bytes(size); Keyhole(b); break;
    case 1541: b = Bytes(size); Vtptp(b); break;
    case 1547: ColourEnhance(b); break;
    case 1795: b = Bytes(size); WallFilters(b); break;
    case 1544: b.U8(0, 1); break;  // the second priority table
    case 2053: PriorityTables(b); break;
    case 4096: case 65286: b = Bytes(size); BScanCtrl(b, p); break;
    case 4098: b = Bytes(size); CScanCtrl(b); break;
    case 65281: b = Bytes(size); if (probe) Brackets(b, *probe); break;
    case 65282: b = Bytes(size); MiPara(b, p); break;
    case 65283: b = Bytes(size); TiPara(b, p); break;
    case 4100: b = Bytes(size); b.U16(0, 100); b.U16(2, 200); b.U16(4, 300); b.U16(6, 400); b.U16(8, 500); break;
    default: break;
  }
  return b.Take();
}
