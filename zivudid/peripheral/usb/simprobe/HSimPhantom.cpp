#include "zivudid/peripheral/usb/simprobe/HSimPhantom.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kSoundMs = 1540.0;
constexpr double kAttenuationDbPerMm = 0.3;
constexpr int32_t kScatterGroups = 12;
constexpr int32_t kCwScatterGroups = 48;

uint64_t Mix(uint64_t x) {
  x += 0x9E3779B97F4A7C15ULL;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
  return x ^ (x >> 31);
}

// Uniform in (0, 1] from a hash, so that a place always has its speckle.
double HashUniform(uint64_t h) { return (static_cast<double>(Mix(h) >> 11) + 1.0) / 9007199254740992.0; }

double Rayleigh(double u) { return std::sqrt(-2.0 * std::log(u)); }

bool InCircle(double x, double z, double cx, double cz, double r) {
  return (x - cx) * (x - cx) + (z - cz) * (z - cz) <= r * r;
}

void PutLE32(uint8_t* p, uint32_t v) {
  for (int32_t i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

double Wrap(double x) {
  double w = std::fmod(x + 1.0, 2.0);
  if (w < 0) w += 2.0;
  return w - 1.0;
}

}  // namespace

uint64_t HSimRandom::Next() {
  m_state += 0x9E3779B97F4A7C15ULL;
  return Mix(m_state);
}

double HSimRandom::Uniform() { return (static_cast<double>(Next() >> 11) + 1.0) / 9007199254740992.0; }

double HSimRandom::Gaussian() {
  double u1 = Uniform(), u2 = Uniform();
  return std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * kPi * u2);
}

double HSimHeart::Phase(double timeMs) const {
  double p = std::fmod(timeMs, periodMs) / periodMs;
  return p < 0 ? p + 1.0 : p;
}

double HSimHeart::PeakVelocity(double timeMs) const {
  double phi = Phase(timeMs);
  double systole = 0.9 * std::exp(-std::pow((phi - 0.15) / 0.06, 2.0));
  double rise = phi < 0.15 ? phi / 0.15 : 1.0;
  double runOff = 0.25 * rise * std::exp(-std::max(0.0, phi - 0.3) / 0.35);
  return std::max(systole, runOff);
}

double HSimHeart::Contraction(double timeMs) const {
  double phi = Phase(timeMs);
  if (phi >= 0.4) return 0.0;
  double s = std::sin(kPi * phi / 0.4);
  return s * s;
}

HSimPhantom::HSimPhantom(uint64_t seed)
    : m_seed(seed),
      m_field(static_cast<size_t>(kLines) * kFieldSamples),
      m_compressed(m_field.size()),
      m_pw{std::vector<double>(kScatterGroups), 0.0, HSimRandom(seed ^ 0x5057)},
      m_cw{std::vector<double>(kCwScatterGroups), 0.0, HSimRandom(seed ^ 0x4357)} {
  HSimRandom r(seed);
  for (double& p : m_pw.phases) p = 2.0 * kPi * r.Uniform();
  HSimRandom c(seed ^ 0x43574C);
  for (double& p : m_cw.phases) p = 2.0 * kPi * c.Uniform();
  // The PW gate covers the whole profile: velocities spread evenly from 0 to
  // the axis's. The CW line crosses the axis: a scatterer at r of the
  // radius moves at 1 - r^2 of the axis's velocity. Both halves of the chord
  // hear the same velocities; one group for each r keeps two groups of one
  // velocity from cancelling each other for good.
  for (int32_t k = 0; k < kScatterGroups; ++k) m_pwFraction.push_back(k + 0.5);
  for (int32_t k = 0; k < kCwScatterGroups; ++k) {
    const double r = (k + 0.5) / kCwScatterGroups;
    m_cwFraction.push_back(1.0 - r * r);
  }
  BuildField();
}

bool HSimPhantom::SetSampling(double sampleMm, double colourSampleMm) {
  if (!(sampleMm > 0) || !(colourSampleMm > 0) || !std::isfinite(sampleMm) || !std::isfinite(colourSampleMm))
    return false;
  m_colourSampleMm = colourSampleMm;
  if (sampleMm != m_sampleMm) {
    m_sampleMm = sampleMm;
    BuildField();
  }
  return true;
}

bool HSimPhantom::SetLeadBytes(int32_t bytes) {
  if (bytes < 0 || bytes > kHeaderBytes) return false;
  m_leadBytes = bytes;
  return true;
}

void HSimPhantom::BuildField() {
  for (int32_t i = 0; i < kLines; ++i) {
    double x = (i - (kLines - 1) / 2.0) * kPitchMm;
    double vessel = VesselCentreMm(x);
    for (int32_t j = 0; j < kFieldSamples; ++j) {
      double z = j * m_sampleMm;
      double a = Rayleigh(HashUniform(m_seed * 1000003ULL + static_cast<uint64_t>(i) * 4099ULL + static_cast<uint64_t>(j)));
      double dv = std::fabs(z - vessel);
      if (dv < kVesselRadiusMm) a *= 0.05;                 // lumen
      else if (dv < kVesselRadiusMm + 0.8) a *= 3.0;       // walls
      if (InCircle(x, z, -8.0, 45.0, 5.0)) a *= 0.03;     // anechoic cyst
      if (InCircle(x, z, 8.0, 65.0, 6.0)) a *= 3.5;       // bright inclusion
      // Point targets every 10 mm down the centre (only the nearest counts).
      // The receive filter spreads an echo over at least a sample's depth
      // before the samples are taken, so coarse sampling never misses one.
      const int32_t k = static_cast<int32_t>(std::lround(z / 10.0));
      if (k >= 1 && k <= 10 && std::fabs(x) < 1.5) {
        double dz = (z - 10.0 * k) / std::max(0.3, m_sampleMm), dx = x / 0.3;
        a += 40.0 * std::exp(-(dz * dz + dx * dx));
      }
      a *= std::pow(10.0, -kAttenuationDbPerMm * z / 20.0);
      m_field[static_cast<size_t>(i) * kFieldSamples + j] = static_cast<float>(a);
      m_compressed[static_cast<size_t>(i) * kFieldSamples + j] = Compress(a);
    }
  }
}

// 20 log10 over 64 dB into 0..254: 0xFF never appears in an echo sample.
uint8_t HSimPhantom::Compress(double amplitude) {
  double db = 20.0 * std::log10(amplitude + 1e-4);
  double v = (db + 40.0) / 64.0 * 254.0;
  return static_cast<uint8_t>(std::clamp(v, 0.0, 254.0));
}

void HSimPhantom::MakeBFrame(uint8_t* out, uint64_t frameSeed) const {
  // The tissue is still; only the receiver's noise changes from frame to
  // frame, a step or two of grey.
  HSimRandom noise(m_seed ^ Mix(frameSeed));
  for (int32_t i = 0; i < kLines; ++i) {
    uint8_t* line = out + i * kLineBytes;
    std::memset(line, 0, kHeaderBytes);
    // The first byte after the header holds this sample.
    const uint8_t* base = &m_compressed[static_cast<size_t>(i) * kFieldSamples + (kHeaderBytes - m_leadBytes)];
    uint64_t bits = 0;
    for (int32_t j = 0; j < kSamples; ++j) {
      if ((j & 15) == 0) bits = noise.Next();
      int32_t v = base[j] + static_cast<int32_t>(bits & 3) - 1;
      bits >>= 4;
      line[kHeaderBytes + j] = static_cast<uint8_t>(std::clamp(v, 0, 254));
    }
  }
}

void HSimPhantom::MakeColourFrame(uint8_t* out, double timeMs, uint64_t frameSeed) const {
  HSimRandom noise(m_seed ^ Mix(frameSeed * 31 + 7));
  const double vmax = m_heart.PeakVelocity(timeMs);
  const double depthPerSample = m_colourSampleMm;
  for (int32_t i = 0; i < kLines; ++i) {
    uint8_t* line = out + i * kLineBytes;
    double x = (i - (kLines - 1) / 2.0) * kPitchMm;
    double centre = VesselCentreMm(x);
    for (int32_t k = 0; k < 256; ++k) {
      double z = k * depthPerSample;
      double r = std::fabs(z - centre) / kVesselRadiusMm;
      if (r < 1.0) {
        // Parabolic profile; the beams meet the flow at 60 degrees.
        double axial = vmax * (1.0 - r * r) * 0.5 + 0.02 * noise.Gaussian();
        const auto v = static_cast<int32_t>(std::lround(127.0 * Wrap(axial / kNyquistMs)));
        line[k] = static_cast<uint8_t>(0x7F - v);
        line[256 + k] = static_cast<uint8_t>(std::clamp(200.0 * (1.0 - 0.3 * r * r) + 10.0 * noise.Gaussian(), 4.0, 254.0));
      } else {
        line[k] = 0x7F;
        line[256 + k] = static_cast<uint8_t>(1 + noise.Next() % 3);
      }
    }
  }
}

double HSimPhantom::WallDepthMm(double timeMs) const { return 45.0 - 6.0 * m_heart.Contraction(timeMs); }

void HSimPhantom::MakeMLine(uint8_t* out, double timeMs, uint64_t lineSeed) const {
  HSimRandom noise(m_seed ^ Mix(lineSeed * 131 + 3));
  // Beside the point targets of the centre.
  const int32_t centre = kMLine;
  const double wall = WallDepthMm(timeMs);
  const double septum = wall + 12.0 + 3.0 * m_heart.Contraction(timeMs);
  for (int32_t j = 0; j < kLineBytes; ++j) {
    int32_t s = std::min(j, kSamples - 1);
    double z = s * m_sampleMm;
    double a = m_field[static_cast<size_t>(centre) * kFieldSamples + s];
    double dw = (z - wall) / 1.2, ds = (z - septum) / 1.5;
    a += (20.0 * std::exp(-dw * dw) + 12.0 * std::exp(-ds * ds)) * std::pow(10.0, -kAttenuationDbPerMm * z / 20.0);
    out[j] = Compress(a + 0.01 * Rayleigh(noise.Uniform()));
  }
}

void HSimPhantom::MakePwSamples(uint8_t* out, int64_t first, int32_t n, double rateHz) {
  MakeIqSamples(out, first, n, rateHz > 0 ? rateHz : kPrfHz, m_pwFraction, kScatterGroups, m_pw);
}

void HSimPhantom::MakeCwSamples(uint8_t* out, int64_t first, int32_t n, double rateHz) {
  MakeIqSamples(out, first, n, rateHz > 0 ? rateHz : kCwPrfHz, m_cwFraction, 1, m_cw);
}

void HSimPhantom::MakeIqSamples(uint8_t* out, int64_t first, int32_t n, double rateHz,
                                const std::vector<double>& fraction, int32_t divisor, IqStream& stream) const {
  const double step = 1.0 / rateHz;
  const auto groups = static_cast<int32_t>(fraction.size());
  // The same power in the flow whatever the number of groups.
  const double groupAmp = 3000.0 * std::sqrt(static_cast<double>(kScatterGroups) / groups);
  for (int32_t s = 0; s < n; ++s) {
    double tMs = static_cast<double>(first + s) * step * 1000.0;
    double vmax = m_heart.PeakVelocity(tMs);
    double i = 0, q = 0;
    // Each group keeps its phase between samples; the beams meet the flow
    // at 60 degrees, so half of each velocity is seen.
    for (int32_t k = 0; k < groups; ++k) {
      double v = vmax * fraction[static_cast<size_t>(k)] / divisor * 0.5;
      double fd = 2.0 * v * kTransmitHz / kSoundMs;
      double& phase = stream.phases[static_cast<size_t>(k)];
      phase += 2.0 * kPi * fd * step;
      double amp = groupAmp * (1.0 + 0.1 * stream.noise.Gaussian());
      // The probe's demodulation turns I + jQ clockwise for flow towards
      // it: a negative frequency, which the spectrum shows above the base
      // line.
      i += amp * std::cos(phase);
      q -= amp * std::sin(phase);
    }
    // Wall clutter: strong and slow, moving with the heart.
    double clutterHz = 30.0 * std::sin(2.0 * kPi * m_heart.Phase(tMs));
    stream.clutterPhase += 2.0 * kPi * clutterHz * step;
    i += 60000.0 * std::cos(stream.clutterPhase) + 400.0 * stream.noise.Gaussian();
    q += -60000.0 * std::sin(stream.clutterPhase) + 400.0 * stream.noise.Gaussian();
    PutLE32(out + s * 8, static_cast<uint32_t>(static_cast<int32_t>(std::lround(i))));
    PutLE32(out + s * 8 + 4, static_cast<uint32_t>(static_cast<int32_t>(std::lround(q))));
  }
}

std::vector<uint16_t> HSimPhantom::MakeEcgTable() {
  std::vector<uint16_t> t(512);
  const int32_t beat = 256;
  for (int32_t n = 0; n < 512; ++n) {
    double phi = static_cast<double>(n % beat) / beat;
    auto bump = [&](double at, double width, double height) {
      double d = phi - at;
      if (d > 0.5) d -= 1.0;
      if (d < -0.5) d += 1.0;
      return height * std::exp(-(d / width) * (d / width));
    };
    double w = 0x2000 + bump(0.85, 0.03, 0x500) + bump(-0.02, 0.008, -0x600) + bump(0.02, 0.008, -0x900) +
               bump(0.3, 0.05, 0x900);
    t[static_cast<size_t>(n)] = static_cast<uint16_t>(std::clamp(w, 0.0, static_cast<double>(0x3E00)));
    if (n % beat == 0) t[static_cast<size_t>(n)] = 0x3F00;  // the R peak and its marker
  }
  return t;
}
