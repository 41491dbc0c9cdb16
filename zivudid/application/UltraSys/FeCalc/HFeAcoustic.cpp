#include "zivudid/application/UltraSys/FeCalc/HFeAcoustic.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "zivudid/application/UltraSys/SysCtrl/FeParaInfo.h"

double AcousticVoltageFactor(int32_t level) { return std::sqrt((level * 6.0 + 10.0) / 100.0); }

void AcousticPressurePair(uint16_t entry, int32_t voltLevel, double& hi, double& lo) {
  const double v = AcousticVoltageFactor(voltLevel);
  hi = std::max(35.0, (entry >> 8) * v);
  lo = std::max(35.0, (entry & 0xFF) * v);
}

namespace {
struct Shared {
  bool ok;
  double pressure;  // (hi_c + lo_c) / (hi_r + lo_r)
  double focal;     // (a_c / a_r) x (b_r / b_c)
};
Shared SharedTerms(const FeAcousticSetup& cur, const FeAcousticSetup& ref) {
  double hc, lc, hr, lr;
  AcousticPressurePair(cur.pressure, cur.voltLevel, hc, lc);
  AcousticPressurePair(ref.pressure, ref.voltLevel, hr, lr);
  if (cur.freqMHz <= 0 || ref.freqMHz <= 0 || ref.focalA == 0 || cur.focalB == 0) return {false, 0, 0};
  return {true, (hc + lc) / (hr + lr), (cur.focalA / ref.focalA) * (ref.focalB / cur.focalB)};
}
}  // namespace

double AcousticMiRatio(const FeAcousticSetup& cur, const FeAcousticSetup& ref) {
  const Shared s = SharedTerms(cur, ref);
  if (!s.ok) return 1.0;
  return std::min(1.0, std::sqrt(ref.freqMHz / cur.freqMHz) * s.pressure * s.focal);
}

double AcousticTiRatio(const FeAcousticSetup& cur, const FeAcousticSetup& ref) {
  const Shared s = SharedTerms(cur, ref);
  if (!s.ok) return 1.0;
  // A line rate that is not known on both sides drops out of the ratio
  // rather than taking the pressure and frequency terms with it.
  const double rate = cur.linePeriod > 0 && ref.linePeriod > 0 ? ref.linePeriod / cur.linePeriod : 1.0;
  return std::min(1.0, std::sqrt(s.pressure) * std::sqrt(cur.freqMHz / ref.freqMHz) * s.focal * rate);
}

uint16_t NominalAcousticPressure(int32_t depthRow, int32_t freqEntry) {
  const int32_t d = std::clamp(depthRow, 0, 15), f = std::clamp(freqEntry, 0, 15);
  const int32_t hi = std::max(0, 200 - 12 * d - 6 * f), lo = std::max(0, 160 - 10 * d - 5 * f);
  return static_cast<uint16_t>((hi << 8) | lo);
}

FeAcousticSetup AcousticSetupOf(const FeAcousticLevels& levels, double freqMHz) {
  FeAcousticSetup s;
  s.freqMHz = freqMHz;
  s.pressure = NominalAcousticPressure(levels.depthRow, levels.freqEntry);
  s.voltLevel = levels.voltLevel;
  s.focalA = s.focalB = 1.0;
  return s;
}

FeAcousticIndices ScaleAcousticReference(const FeAcousticIndices& ref, const FeAcousticSetup& cur,
                                         const FeAcousticSetup& refSetup) {
  const double mi = AcousticMiRatio(cur, refSetup), ti = AcousticTiRatio(cur, refSetup);
  return {mi * ref.mi, ref.tis * ti, ref.tib * ti};
}

int32_t AcousticLinePeriod(double lineKHz) {
  return lineKHz > 0 ? static_cast<int32_t>(std::ceil(1000.0 / lineKHz * 40.0)) : 0;
}

int32_t AcousticMLinePeriod(int32_t bPeriod) {
  if (bPeriod <= 0) return 0;
  const double lines = 2.0 * std::floor(4000.0 / (bPeriod / 40.0) * 0.5 - 0.5) + 1.0;
  if (lines <= 0) return bPeriod;
  return static_cast<int32_t>(std::lround(4000.0 / lines * 40.0));
}

FeAcousticIndices CombineAcousticBColour(const FeAcousticIndices& b, const FeAcousticIndices& c) {
  return {std::max(b.mi, c.mi), b.tis + c.tis, b.tib + c.tib};
}

FeAcousticIndices CombineAcousticBM(const FeAcousticIndices& b, const FeAcousticIndices& m, int32_t sumFlag) {
  return {std::max(b.mi, m.mi), sumFlag == 1 ? std::max(b.tis, m.tis) : b.tis + m.tis, std::max(b.tib, m.tib)};
}

void ReportAcousticOutput(const FeAcousticIndices& indices) {
  auto atLeast = [](double v) { return static_cast<float>(std::max(0.1, v)); };
  SendAcousticOutput(atLeast(indices.mi), atLeast(indices.tis), atLeast(indices.tib), 0.1f);
}

FeAcousticReference AcousticReferenceOf(const uint8_t record[30]) {
  // A value no measured index can have (not a number, negative, or beyond
  // any transducer's output) is a block the probe does not really carry:
  // it counts as no reference rather than reaching the screen.
  auto f32 = [&](int at) {
    float v;
    std::memcpy(&v, record + at, sizeof v);
    return std::isfinite(v) && v >= 0.0f && v <= kAcousticIndexLimit ? static_cast<double>(v) : 0.0;
  };
  FeAcousticReference r;
  r.indices = {f32(4), f32(26), f32(22)};
  r.sumFlag = record[17];
  return r;
}

bool AcousticIndicesOfMode(int32_t scanMode, FeAcousticReference (*group)(int32_t), FeAcousticIndices& out) {
  return AcousticIndicesOfMode(scanMode, group, nullptr, out);
}

bool AcousticIndicesOfMode(int32_t scanMode, FeAcousticReference (*group)(int32_t),
                           FeAcousticSetup (*current)(int32_t), FeAcousticIndices& out) {
  auto part = [&](int32_t g, int32_t* sumFlag = nullptr) {
    const FeAcousticReference ref = group(g);
    if (sumFlag) *sumFlag = ref.sumFlag;
    const FeAcousticSetup cur = current ? current(g) : FeAcousticSetup{};
    const FeAcousticIndices mi = ScaleAcousticReference(ref.indices, cur, ref.miSetup);
    const FeAcousticIndices ti = ScaleAcousticReference(ref.indices, cur, ref.tiSetup);
    return FeAcousticIndices{mi.mi, ti.tis, ti.tib};
  };
  // The modes the references do not name take the group of the transmit
  // that dominates them, so the screen never keeps the last mode's indices:
  // a PW gate's modes the PW group, colour M the M group, the colour modes
  // the colour pair, the other B modes the B group. CW has no reference.
  switch (scanMode) {
    case 0: case 14: case 15: case 16: case 17: out = part(0); return true;
    case 1: case 3: case 19: case 20: out = part(1); return true;
    case 5: case 7: case 10: case 11: case 12: out = part(6); return true;
    case 2: case 8: case 18: out = CombineAcousticBColour(part(4), part(5)); return true;
    case 9: {
      int32_t sumFlag = 0;
      const FeAcousticIndices b = part(2, &sumFlag);
      out = CombineAcousticBM(b, part(3), sumFlag);
      return true;
    }
    default:
      return false;
  }
}
