#include "zivudid/peripheral/usb/simprobe/HSimPhantom.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kSoundMs = 1540.0;

uint64_t Mix(uint64_t x) {
  x += 0x9E3779B97F4A7C15ULL;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
  return x ^ (x >> 31);
}

// Uniform in (0, 1] from a hash, so that a place always has its speckle.
double HashUniform(uint64_t h) { return (static_cast<double>(Mix(h) >> 11) + 1.0) / 9007199254740992.0; }

double Rayleigh(double u) { return std::sqrt(-2.0 * std::log(u)); }

// exp(-d2). Beyond d2 = 40 it is below 1e-17, some twelve orders under the
// compression step of the quietest echo it is added to, so the exponential
// (most of an M line's cost, as most samples lie far from wall and septum)
// is not taken there.
double Bell(double d2) { return d2 > 40.0 ? 0.0 : std::exp(-d2); }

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
  double systole = kSystolicPeakMps * std::exp(-std::pow((phi - kSystolicPhase) / kSystolicWidth, 2.0));
  double rise = phi < kSystolicPhase ? phi / kSystolicPhase : 1.0;
  double runOff = diastolicFloor + (kRunOffStartMps - diastolicFloor) * rise *
                                       std::exp(-std::max(0.0, phi - kRunOffPhase) / kRunOffDecay);
  return std::max(systole, runOff);
}

double HSimHeart::Contraction(double timeMs) const {
  double phi = Phase(timeMs);
  if (phi >= 0.4) return 0.0;
  double s = std::sin(kPi * phi / 0.4);
  return s * s;
}

double HSimScanHead::LineAngle(double line) const {
  if (kind == Kind::Linear) return 0.0;
  return (line - (HSimPhantom::kLines - 1) / 2.0) * lineAngle;
}

void HSimScanHead::Origin(double line, double& x, double& z) const {
  const double centred = line - (HSimPhantom::kLines - 1) / 2.0;
  switch (kind) {
    case Kind::Linear:
      x = centred * linePitchMm;
      z = 0.0;
      return;
    case Kind::Convex: {
      // The face is an arc round its centre of curvature, radiusMm above
      // the face's middle.
      const double a = LineAngle(line);
      x = radiusMm * std::sin(a);
      z = radiusMm * (std::cos(a) - 1.0);
      return;
    }
    case Kind::Phased:
      x = 0.0;
      z = 0.0;
      return;
  }
}

void HSimScanHead::Point(double line, double s, double& x, double& z) const {
  Origin(line, x, z);
  const double a = LineAngle(line);
  x += s * std::sin(a);
  z += s * std::cos(a);
}

namespace {

// The vessel axis's direction: down the slope, towards +x.
const double kAxisCos = 1.0 / std::sqrt(1.0 + HSimPhantom::kVesselTilt * HSimPhantom::kVesselTilt);
const double kAxisSin = HSimPhantom::kVesselTilt * kAxisCos;
// The chord a beam straight down cuts through the lumen: the stretch whose
// flow makes the PW and CW streams' reference power.
const double kReferenceChordMm = 2.0 * HSimPhantom::kVesselRadiusMm / kAxisCos;
// What the lumen's blood sends back beside the tissue round it (whose echo,
// and wall clutter, is 1).
constexpr double kLumenEcho = 0.05;

// The echo of speckle a at fromLumen mm out from the lumen's edge: the
// intima, the media, the adventitia, then the tissue's own.
double LayeredWallEcho(double fromLumen, double a) {
  if (fromLumen < HSimPhantom::kIntimaMm) return 1.6 + 0.3 * a;
  if (fromLumen < HSimPhantom::kIntimaMediaMm) return 0.1 * a;
  if (fromLumen < HSimPhantom::kIntimaMediaMm + HSimPhantom::kAdventitiaMm) return 4.0 + 0.5 * a;
  return a;
}

// The phases of a stream's groups start where the seed puts them.
void SeedPhases(std::vector<double>& phases, size_t n, uint64_t seed) {
  HSimRandom r(seed);
  phases.resize(n);
  for (double& p : phases) p = 2.0 * kPi * r.Uniform();
}

// The gate's blood hands over to the next beat's between these phases of
// the beat: after the run-off has settled and well before the end diastole
// the trace measures, slowly enough that the exchange widens no bin.
constexpr double kRenewFrom = 0.45, kRenewTo = 0.65;

// The phase offsets of beat `beat`'s draw of n groups: none in the first
// beat, so that it sounds as the seed's phases alone make it.
void DrawBeatOffsets(std::vector<double>& offsets, size_t n, uint64_t seed, int64_t beat) {
  offsets.assign(n, 0.0);
  if (beat <= 0) return;
  HSimRandom r(seed ^ Mix(static_cast<uint64_t>(beat) * 0x9E3779B1ULL + 0x424C4F44ULL));
  for (double& o : offsets) o = 2.0 * kPi * r.Uniform();
}

}  // namespace

double HSimPhantom::VesselDistanceMm(double xMm, double zMm) {
  return std::fabs((zMm - kVesselDepthMm) * kAxisCos - xMm * kAxisSin);
}

double HSimPhantom::FlowTowardsFace(double v, double beamAngle) {
  // The blood runs up the slope, (-cos, -sin); a beam at angle a runs
  // (sin a, cos a) into the body: towards the face is minus their product.
  return v * (kAxisCos * std::sin(beamAngle) + kAxisSin * std::cos(beamAngle));
}

HSimPhantom::HSimPhantom(uint64_t seed)
    : m_seed(seed),
      m_field(static_cast<size_t>(kLines) * kFieldSamples),
      m_compressed(m_field.size()),
      m_pw(HSimRandom(seed ^ 0x5057)),
      m_cw(HSimRandom(seed ^ 0x4357)) {}

bool HSimPhantom::SetDiastolicFloor(double ms) {
  if (!std::isfinite(ms) || ms < 0.0 || ms > HSimHeart::kRunOffStartMps) return false;
  m_heart.diastolicFloor = ms;
  return true;
}

bool HSimPhantom::SetTransmitAmplitude(double ratio) {
  if (!std::isfinite(ratio) || ratio <= 0.0 || ratio > 16.0) return false;
  m_transmitAmplitude = ratio;
  return true;
}

void HSimPhantom::SetHead(const HSimScanHead& head) {
  m_head = head;
  m_crossing.stale = true;
  m_fieldStale = true;
}

bool HSimPhantom::SetSampling(double sampleMm, double colourSampleMm) {
  if (!(sampleMm > 0) || !(colourSampleMm > 0) || !std::isfinite(sampleMm) || !std::isfinite(colourSampleMm))
    return false;
  m_colourSampleMm = colourSampleMm;
  if (sampleMm != m_sampleMm) {
    m_sampleMm = sampleMm;
    m_fieldStale = true;
  }
  return true;
}

bool HSimPhantom::SetLeadBytes(int32_t bytes) {
  if (bytes < 0 || bytes > kHeaderBytes) return false;
  // Steered lines leave the face where their lead puts them.
  if (bytes != m_leadBytes && m_bSteer != 0.0) m_fieldStale = true;
  m_leadBytes = bytes;
  return true;
}

bool HSimPhantom::SetBeamLines(int32_t lines) {
  if (lines < 2 || lines > kLines) return false;
  if (lines != m_beamLines) m_fieldStale = true;
  m_beamLines = lines;
  return true;
}

bool HSimPhantom::SetBSteer(double radians) {
  if (!std::isfinite(radians) || std::fabs(radians) >= kPi / 2) return false;
  if (radians != m_bSteer) m_fieldStale = true;
  m_bSteer = radians;
  return true;
}

bool HSimPhantom::SetTransmit(double frequencyRatio, double focusMm, double factoryFocusMm) {
  if (!std::isfinite(frequencyRatio) || !(frequencyRatio > 0.0) || frequencyRatio > 16.0) return false;
  if (!std::isfinite(focusMm) || !std::isfinite(factoryFocusMm) || focusMm < 0.0 || factoryFocusMm < 0.0) return false;
  if (frequencyRatio != m_frequencyRatio || focusMm != m_focusMm || factoryFocusMm != m_factoryFocusMm)
    m_fieldStale = true;
  m_frequencyRatio = frequencyRatio;
  m_focusMm = focusMm;
  m_factoryFocusMm = factoryFocusMm;
  return true;
}

double HSimPhantom::FocusWidening(double depthMm) const {
  if (!(m_focusMm > 0.0) || !(m_factoryFocusMm > 0.0) || m_focusMm == m_factoryFocusMm) return 1.0;
  // A focused beam's width grows with the way from its focus, about
  // doubling a depth of field (the focal zone's length) away from it.
  constexpr double kDepthOfFieldMm = 10.0;
  auto spread = [](double offMm) { return std::sqrt(1.0 + 3.0 * (offMm / kDepthOfFieldMm) * (offMm / kDepthOfFieldMm)); };
  return spread(depthMm - m_focusMm) / spread(depthMm - m_factoryFocusMm);
}

bool HSimPhantom::SetMLine(int32_t line) {
  if (line < 0 || line >= kLines) return false;
  m_mLine = line;
  return true;
}

bool HSimPhantom::SetZivudidBeam(const HSimZivudidBeam& beam) {
  const bool finite = std::isfinite(beam.x0) && std::isfinite(beam.z0) && std::isfinite(beam.angle) &&
                      std::isfinite(beam.gateMm) && std::isfinite(beam.gateLengthMm) && std::isfinite(beam.transmitHz);
  if (!finite || !(beam.gateMm > 0) || !(beam.gateLengthMm > 0) || !(beam.transmitHz > 0)) return false;
  m_beam = beam;
  m_pw.stale = m_cw.stale = true;
  return true;
}

double HSimPhantom::EchoAt(double x, double z, double lateralMm, double speckle, int32_t plane) const {
  double a = speckle;
  // The vessel's wall in its layers (the adventitia a few times brighter
  // than the tissue, far below the point targets) where a linear probe
  // looks at it, as it would for an intima-media thickness; the other heads
  // see it echo as the tissue does. Across the second plane (x there is y,
  // at x = 0) the distance from the axis takes y whole.
  const double fromLumen = (plane == 0 ? VesselDistanceMm(x, z) : std::hypot(x, (z - kVesselDepthMm) * kAxisCos)) -
                           kVesselRadiusMm;
  if (fromLumen < 0)
    a *= kLumenEcho;
  else if (m_head.kind == HSimScanHead::Kind::Linear)
    a = LayeredWallEcho(fromLumen, a);
  if (plane == 0 && InCircle(x, z, -8.0, 45.0, 5.0)) a *= 0.03;  // anechoic cyst
  if (plane == 0 && InCircle(x, z, 8.0, 65.0, 6.0)) a *= 3.5;    // bright inclusion
  // Point targets every 10 mm down the middle (only the nearest counts).
  // The receive filter spreads an echo over at least a sample's depth
  // before the samples are taken, and the beam over at least the way
  // between two lines, so coarse sampling never misses one.
  // The beam is as wide as its focus makes it at the depth, that way at
  // the factory focus; a focus near the depth narrows it, but never below
  // the receive's own 0.3 mm, or a point between two lines would be lost.
  const int32_t k = static_cast<int32_t>(std::lround(z / 10.0));
  const double widening = FocusWidening(z);
  if (k >= 1 && k <= 10 && std::fabs(x) < 1.5 + lateralMm * widening) {
    double dz = (z - 10.0 * k) / std::max(0.3, m_sampleMm), dx = x / std::max(0.3, lateralMm * widening);
    a += 40.0 * std::exp(-(dz * dz + dx * dx));
  }
  return a;
}

void HSimPhantom::EnsureField() const {
  if (!m_fieldStale) return;
  BuildField();
  m_fieldStale = false;
  m_crossStale = true;
  m_mSamplesLine = -1;
}

bool HSimPhantom::SetSlideSpan(int32_t span) {
  if (span < 0 || span > 4096) return false;
  // Only a linear head's field is made wider by the span.
  if (span != m_slideSpan && SlidesByLines()) m_fieldStale = true;
  m_slideSpan = span;
  SetSlide(m_slide);
  return true;
}

void HSimPhantom::SetSlide(double at) {
  m_slide = std::isfinite(at) ? std::clamp(at, 0.0, static_cast<double>(m_slideSpan)) : 0.0;
  if (!SlidesByLines() && SlideMm() != m_fieldSlideMm) m_fieldStale = true;
}

double HSimPhantom::SlidePart() const { return SlidesByLines() ? m_slide - std::floor(m_slide) : 0.0; }

double HSimPhantom::SlidePitchMm() const {
  switch (m_head.kind) {
    case HSimScanHead::Kind::Linear:
      return m_head.linePitchMm;
    case HSimScanHead::Kind::Convex:
      return m_head.radiusMm * m_head.lineAngle;
    case HSimScanHead::Kind::Phased:
      break;
  }
  return kPitchMm;
}

void HSimPhantom::BuildField() const { BuildPlane(0, &m_field, m_compressed); }

namespace {

// The pulse's length, how deep a fan's speckle cell is: two samples of a
// 10-cm picture, and the same at every depth and zoom, since the tissue's
// speckle does not change with how finely it is sampled.
constexpr double kPulseMm = 0.4;

// Complex scatter of unit mean power: the amplitudes at the quantiles of a
// Rayleigh draw, each at a phase of its own, picked by a hash.
class ScatterTable {
 public:
  static constexpr int32_t kBits = 12;
  ScatterTable() {
    for (int32_t k = 0; k < (1 << kBits); ++k) {
      const double r = Rayleigh((k + 0.5) / (1 << kBits)) / std::sqrt(2.0);
      const double phase = 2.0 * kPi * HashUniform(static_cast<uint64_t>(k) * 0x2545F4914F6CDD1DULL);
      m_re[static_cast<size_t>(k)] = static_cast<float>(r * std::cos(phase));
      m_im[static_cast<size_t>(k)] = static_cast<float>(r * std::sin(phase));
    }
  }
  void Of(uint64_t hash, double& re, double& im) const {
    const auto k = static_cast<size_t>(Mix(hash) >> (64 - kBits));
    re = m_re[k];
    im = m_im[k];
  }

 private:
  std::array<float, 1 << kBits> m_re{}, m_im{};
};

}  // namespace

double HSimPhantom::SpeckleCellMm(double depthMm) const {
  // The probe's elements lie two of the face's full set of lines apart
  // (128 under 256), and its beam is as wide as the way between them,
  // however many lines it fires: a zoom box's denser lines see the tissue's
  // speckle more finely, not other speckle.
  constexpr double kLinesABeam = 2.0;
  const double reach = m_head.kind == HSimScanHead::Kind::Convex ? m_head.radiusMm + depthMm
                       : m_head.kind == HSimScanHead::Kind::Phased ? depthMm
                                                                   : 0.0;
  const double beam = kLinesABeam * m_head.lineAngle * reach * FocusWidening(depthMm);
  return std::max(kPitchMm, beam);
}

double HSimPhantom::SpeckleAt(double x, double z, uint64_t salt) const {
  if (m_head.kind == HSimScanHead::Kind::Linear) {
    // A linear face's lines stay the tissue's cells apart at every depth:
    // cells of the line pitch across and of the sample depth down, or of
    // the pulse's where a lower frequency's is longer.
    const double cellMm = m_sampleMm * std::max(1.0, SpeckleDepthScale());
    const uint64_t row = m_seed * 1000003ULL + static_cast<uint64_t>(std::lround(z / cellMm));
    const auto cx = static_cast<int64_t>(std::lround(x / kPitchMm + (kLines - 1) / 2.0));
    return Rayleigh(HashUniform((row + static_cast<uint64_t>(cx) * 4099ULL) ^ salt));
  }
  // A fan's beam widens with depth as its lines part, and sums the scatter
  // across its width and along the pulse: the speckle of cells as wide as
  // the beam is there and a pulse deep, blended between the four cells
  // about the place, so that the pattern changes no faster than the probe
  // resolves it and a slid fan finds again the speckle it saw. A
  // needle-thin beam's speckle would differ from line to line at depth and
  // from sample to sample, and a moved fan, whose lines and samples meet
  // the tissue elsewhere, would see other speckle at the same place. The
  // blend keeps the power, so the echo stays Rayleigh.
  static const ScatterTable table;
  const double v = z / (kPulseMm * SpeckleDepthScale()), down = std::floor(v), g = v - down;
  const double u = x / SpeckleCellMm(z), across = std::floor(u), f = u - across;
  const auto r = static_cast<uint64_t>(static_cast<int64_t>(down));
  const auto c = static_cast<uint64_t>(static_cast<int64_t>(across));
  double re = 0, im = 0;
  for (uint64_t k = 0; k < 4; ++k) {
    const double weight = (k & 1 ? f : 1.0 - f) * (k & 2 ? g : 1.0 - g);
    double cellRe, cellIm;
    table.Of((m_seed * 1000003ULL + r + (k >> 1) + (c + (k & 1)) * 4099ULL) ^ salt, cellRe, cellIm);
    re += weight * cellRe;
    im += weight * cellIm;
  }
  const double power = ((1.0 - f) * (1.0 - f) + f * f) * ((1.0 - g) * (1.0 - g) + g * g);
  return std::sqrt(2.0 * (re * re + im * im) / power);
}

void HSimPhantom::BuildPlane(int32_t plane, std::vector<float>* field, std::vector<uint8_t>& compressed) const {
  // The second plane does not slide: the wide view sweeps the first alone.
  const size_t lines = static_cast<size_t>(kLines + (plane == 0 && SlidesByLines() ? m_slideSpan : 0));
  // Any other head is made where the hand holds it.
  const double movedMm = plane == 0 && !SlidesByLines() ? SlideMm() : 0.0;
  if (plane == 0) m_fieldSlideMm = movedMm;
  if (field) field->assign(lines * kFieldSamples, 0.0F);
  compressed.assign(lines * kFieldSamples, 0);
  // The tissue the second plane crosses is other tissue (but for the
  // middle line both share).
  const uint64_t planeSalt = plane == 0 ? 0 : 0x9E3779B97F4A7C15ULL;
  // The echo loses on its way along the line, the same at a sample's depth
  // on every line (worked out once: a sliding convex head is made again
  // for each frame).
  std::array<double, kFieldSamples> fade{};
  for (int32_t j = 0; j < kFieldSamples; ++j)
    fade[static_cast<size_t>(j)] = std::pow(10.0, -AttenuationDbPerMm() * (j * m_sampleMm) / 20.0);
  const double fired = static_cast<double>(kLines - 1) / (m_beamLines - 1);
  for (int32_t i = 0; i < static_cast<int32_t>(lines); ++i) {
    // The line's start and direction, as Point() takes them.
    // The second plane's array is not steered. A steered linear line
    // starts with its first byte, its lead before the face, over its
    // element: it reaches the face that far along the steer, where the
    // image, which lays each line out from its first byte, puts its face
    // sample.
    const double steer = plane == 0 ? m_bSteer : 0.0;
    double ox, oz, angle;
    SteeredLine(i, steer, ox, oz, angle);
    const double across = std::sin(angle), down = std::cos(angle);
    if (m_head.kind == HSimScanHead::Kind::Linear) ox += m_leadBytes * m_sampleMm * std::sin(steer);
    for (int32_t j = 0; j < kFieldSamples; ++j) {
      const double s = j * m_sampleMm;
      const double x = ox + s * across + movedMm, z = oz + s * down;
      // The beam's width here: the way between two lines the probe fires.
      const double lateral = fired * (m_head.kind == HSimScanHead::Kind::Linear    ? m_head.linePitchMm
                                      : m_head.kind == HSimScanHead::Kind::Convex ? m_head.lineAngle * (m_head.radiusMm + s)
                                                                                   : m_head.lineAngle * s);
      const double a = EchoAt(x, z, lateral, SpeckleAt(x, z, planeSalt), plane) * fade[static_cast<size_t>(j)];
      if (field) (*field)[static_cast<size_t>(i) * kFieldSamples + j] = static_cast<float>(a);
      compressed[static_cast<size_t>(i) * kFieldSamples + j] = Compress(a);
    }
  }
}

namespace {

// The noise's sample u = (m + 1) / 2^53 from a word's top 53 bits m.
double UniformOf(uint64_t word) { return (static_cast<double>(word >> 11) + 1.0) / 9007199254740992.0; }

// The tables keep their values as floats, to stay in a processor's first
// cache beside the rest of the line's work: a float is within 2^-24 of its
// value, and the last bit of a logarithm some 1e-16 of it, both well inside
// this slack, so widening by it makes bounds that hold.
constexpr double kSlack = 1.0 / (1 << 22);

// Compress without a logarithm, from a table over the amplitudes where it
// steps (1/128 to 16: below it is 0, above 254). Each binade is cut into
// 128 buckets, 0.8 % wide, while one step of the curve is 2.9 % wide, so a
// bucket holds at most one step: the level at its start, and the amplitude
// at which the next begins (found by halving over the doubles, so the step
// is where Compress itself puts it). Within kSlack of a step, or in a
// bucket where that could not be shown, the answer is "not known" (-1) and
// the caller computes it.
class CompressSteps {
 public:
  static constexpr uint64_t kBucketShift = 45;  // 52 mantissa bits less 7
  CompressSteps() {
    m_first = Bits(kLow) >> kBucketShift;
    const uint64_t end = Bits(kHigh) >> kBucketShift;
    m_buckets.resize(end - m_first);
    for (uint64_t b = m_first; b < end; ++b) {
      const uint64_t lo = b << kBucketShift, hi = ((b + 1) << kBucketShift) - 1;  // the bucket's first and last double
      Bucket& k = m_buckets[b - m_first];
      const int32_t first = HSimPhantom::Compress(Double(lo)), last = HSimPhantom::Compress(Double(hi));
      k.level = first;
      if (last == first) continue;
      if (last != first + 1) {
        k.level = -1;
        continue;
      }
      uint64_t a = lo, z = hi;  // Compress(a) == first, Compress(z) == last
      while (z - a > 1) {
        const uint64_t mid = a + (z - a) / 2;
        (HSimPhantom::Compress(Double(mid)) == first ? a : z) = mid;
      }
      k.step = static_cast<float>(Double(z));
      // A step this near the bucket's edge lies in the neighbour's slack.
      if (k.step * (1.0 - kSlack) <= Double(lo) || k.step * (1.0 + kSlack) >= Double(hi)) k.level = -1;
    }
  }
  // The level of x >= 0, or -1.
  int32_t Level(double x) const {
    if (x < kLow) return 0;
    if (x >= kHigh) return 254;
    const Bucket& k = m_buckets[(Bits(x) >> kBucketShift) - m_first];
    if (k.level < 0) return -1;
    if (x < k.step * (1.0 - kSlack)) return k.level;
    return x > k.step * (1.0 + kSlack) ? k.level + 1 : -1;
  }

 private:
  static constexpr double kLow = 1.0 / 128, kHigh = 16.0;
  struct Bucket {
    float step = HUGE_VALF;  // the next level's first amplitude (none in the bucket: infinite)
    int32_t level = 0;
  };
  static uint64_t Bits(double x) {
    uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
  }
  static double Double(uint64_t b) {
    double x;
    std::memcpy(&x, &b, sizeof x);
    return x;
  }
  uint64_t m_first = 0;
  std::vector<Bucket> m_buckets;
};

// The noise sqrt(-2 ln u) between two bounds without a logarithm: u falls in
// one of 512 buckets of its binade (the 10 binades from 2^-10 to 1), and the
// noise is falling in u, so it lies between its values at the bucket's two
// ends, made once. Smaller u (one in a thousand) and u = 1 are not bounded.
class NoiseBounds {
 public:
  static constexpr int32_t kBinades = 10, kSplit = 512, kSplitBits = 9;
  NoiseBounds() : m_edge(static_cast<size_t>(kBinades) * kSplit + 1) {
    // Edge i of binade k (u from 2^-(k+1) to 2^-k) is 2^-(k+1) (1 + i / 512);
    // edge kSplit of binade k is edge 0 of binade k - 1.
    for (int32_t k = 0; k < kBinades; ++k)
      for (int32_t i = 0; i <= kSplit; ++i) {
        const double u = std::ldexp(1.0 + static_cast<double>(i) / kSplit, -(k + 1));
        m_edge[Index(k, i)] = static_cast<float>(std::sqrt(-2.0 * std::log(u)));
      }
  }
  // False when the word's u is not bounded here.
  bool Bounds(uint64_t word, double& low, double& high) const {
    const uint64_t m = (word >> 11) + 1;  // u x 2^53, 1..2^53
    const int32_t top = 63 - __builtin_clzll(m);  // u in [2^(top-53), 2^(top-52))
    const int32_t k = 52 - top;
    if (k < 0 || k >= kBinades) return false;
    const auto i = static_cast<int32_t>((m >> (top - kSplitBits)) & (kSplit - 1));
    high = static_cast<double>(m_edge[Index(k, i)]) * (1.0 + kSlack);
    low = static_cast<double>(m_edge[Index(k, i + 1)]) * (1.0 - kSlack);
    return true;
  }

 private:
  // Binade k's edges run down from the larger u; stored with u falling.
  static size_t Index(int32_t k, int32_t i) { return static_cast<size_t>(k) * kSplit + static_cast<size_t>(kSplit - i); }
  std::vector<float> m_edge;
};

}  // namespace

uint8_t HSimPhantom::NoisyEcho(double amplitude, uint64_t word) {
  static const CompressSteps steps;
  static const NoiseBounds noise;
  double low, high;
  if (noise.Bounds(word, low, high)) {
    // The sum rounds the same way for every noise between the bounds, so
    // the sample lies between the levels of the two sums.
    const int32_t a = steps.Level(amplitude + 0.01 * low), b = steps.Level(amplitude + 0.01 * high);
    if (a == b && a >= 0) return static_cast<uint8_t>(a);
  }
  return Compress(amplitude + 0.01 * Rayleigh(UniformOf(word)));
}

namespace {

// How far above its tissue an M sample's noise parts reach, relative to it
// (about a tenth of a step of the curve).
constexpr double kEchoSpread = 1e-3;

}  // namespace

void HSimPhantom::EchoByNoisePart(double low, double high, uint8_t* parts) {
  constexpr uint64_t kTop = (uint64_t{1} << 53) - 1;  // the largest of the word's top 53 bits m (u = 1)
  constexpr uint64_t kPart = uint64_t{1} << 45;
  // The computed sample falls as m grows, but for where a logarithm's last
  // bit can move it, a few thousand m either side of a step (x moves by at
  // most 0.01 / (r u) 2^-53 a step of m). So a part whose samples this far
  // outside either end agree holds no step: every word in it gives that.
  // The sample grows with the amplitude (the sum does): the greatest
  // amplitude with the most noise and the least with the least bound all.
  constexpr uint64_t kMargin = uint64_t{1} << 24;
  for (uint64_t p = 0; p < kNoiseParts; ++p) {
    const uint64_t start = p * kPart, end = start + kPart - 1;
    const uint64_t first = (p == 0 ? 0 : start - kMargin) << 11;
    const uint64_t last = (p + 1 == kNoiseParts ? kTop : end + kMargin) << 11;
    const uint8_t v = NoisyEcho(low, last);
    parts[p] = NoisyEcho(high, first) == v ? v : kMixedNoise;
  }
}

uint8_t HSimPhantom::Compress(double amplitude) {
  double db = 20.0 * std::log10(amplitude + 1e-4);
  double v = (db + 40.0) / 64.0 * 254.0;
  return static_cast<uint8_t>(std::clamp(v, 0.0, 254.0));
}

void HSimPhantom::MakeBFrame(uint8_t* out, uint64_t frameSeed, int32_t plane) const {
  // The tissue is still; only the receiver's noise changes from frame to
  // frame, a step or two of grey.
  EnsureField();
  if (plane != 0 && m_crossStale) {
    BuildPlane(1, nullptr, m_crossCompressed);
    m_crossStale = false;
  }
  const std::vector<uint8_t>& tissue = plane == 0 ? m_compressed : m_crossCompressed;
  const auto slide = static_cast<int32_t>(plane == 0 && SlidesByLines() ? std::floor(m_slide) : 0);
  HSimRandom noise(m_seed ^ Mix(frameSeed));
  for (int32_t i = 0; i < kLines; ++i) {
    uint8_t* line = out + i * kLineBytes;
    std::memset(line, 0, kHeaderBytes);
    // The first byte after the header holds this sample.
    const uint8_t* base = &tissue[static_cast<size_t>(i + slide) * kFieldSamples + (kHeaderBytes - m_leadBytes)];
    AddReceiverNoise(line + kHeaderBytes, base, kSamples, noise);
  }
}

// Sixteen samples at a step where the processor has SSE2: adding with a
// ceiling of 255 and then taking 1 away with a floor of 0 is the clip to
// 0..254. Sample by sample, this had been most of the phantom's frame.
void HSimPhantom::AddReceiverNoise(uint8_t* out, const uint8_t* base, int32_t n, HSimRandom& noise) {
  int32_t j = 0;
#if defined(__SSE2__)
  const __m128i nibbles = _mm_set1_epi64x(0x0F0F0F0F0F0F0F0FLL);
  const __m128i low2 = _mm_set1_epi8(3), one = _mm_set1_epi8(1);
  for (; j + 16 <= n; j += 16) {
    const auto bits = static_cast<int64_t>(noise.Next());
    // Nibble k of the word to byte k: the even nibbles and the odd ones
    // side by side, interleaved.
    const __m128i even = _mm_and_si128(_mm_cvtsi64_si128(bits), nibbles);
    const __m128i odd = _mm_and_si128(_mm_srli_epi64(_mm_cvtsi64_si128(bits), 4), nibbles);
    const __m128i add = _mm_and_si128(_mm_unpacklo_epi8(even, odd), low2);
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + j));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + j), _mm_subs_epu8(_mm_adds_epu8(b, add), one));
  }
#endif
  uint64_t bits = 0;
  for (; j < n; ++j) {
    if ((j & 15) == 0) bits = noise.Next();
    const int32_t v = base[j] + static_cast<int32_t>(bits & 3) - 1;
    bits >>= 4;
    out[j] = static_cast<uint8_t>(std::clamp(v, 0, 254));
  }
}

void HSimPhantom::MakeColourCrossing() const {
  ColourCrossing& c = m_crossing;
  c.first.assign(kLines + 1, 0);
  c.inside.clear();
  c.r.clear();
  c.towards.assign(kLines, 0.0);
  for (int32_t i = 0; i < kLines; ++i) {
    c.first[static_cast<size_t>(i)] = static_cast<int32_t>(c.inside.size());
    c.towards[static_cast<size_t>(i)] = FlowTowardsFace(1.0, m_head.LineAngle(i));
    for (int32_t k = 0; k < 256; ++k) {
      double x, z;
      m_head.Point(i, k * m_colourSampleMm, x, z);
      const double r = VesselDistanceMm(x, z) / kVesselRadiusMm;
      if (r >= 1.0) continue;
      c.inside.push_back(static_cast<uint8_t>(k));
      c.r.push_back(r);
    }
  }
  c.first[kLines] = static_cast<int32_t>(c.inside.size());
  c.sampleMm = m_colourSampleMm;
  c.stale = false;
}

void HSimPhantom::MakeColourFrame(uint8_t* out, double timeMs, uint64_t frameSeed, double nyquistMs) const {
  if (m_crossing.stale || m_crossing.sampleMm != m_colourSampleMm) MakeColourCrossing();
  const ColourCrossing& c = m_crossing;
  HSimRandom noise(m_seed ^ Mix(frameSeed * 31 + 7));
  const double vmax = m_heart.PeakVelocity(timeMs);
  // The flow's power on the echoes' scale of levels: the transmit voltage's
  // decibels added to it.
  const double supply = 20.0 * std::log10(m_transmitAmplitude) * kPowerLevelsPerDb;
  for (int32_t i = 0; i < kLines; ++i) {
    uint8_t* line = out + i * kLineBytes;
    // A flow of v is seen along the line as v times what a unit flow is.
    const double towards = c.towards[static_cast<size_t>(i)];
    int32_t next = c.first[static_cast<size_t>(i)];
    const int32_t end = c.first[static_cast<size_t>(i) + 1];
    for (int32_t k = 0; k < 256; ++k) {
      if (next < end && c.inside[static_cast<size_t>(next)] == k) {
        const double r = c.r[static_cast<size_t>(next++)];
        // Parabolic profile, seen along this line.
        const double axial = vmax * (1.0 - r * r) * towards + 0.02 * noise.Gaussian();
        const auto v = static_cast<int32_t>(std::lround(127.0 * Wrap(axial / nyquistMs)));
        line[k] = static_cast<uint8_t>(0x7F - v);
        line[256 + k] = static_cast<uint8_t>(std::clamp(200.0 * (1.0 - 0.3 * r * r) + supply + 10.0 * noise.Gaussian(), 4.0, 254.0));
      } else {
        line[k] = 0x7F;
        line[256 + k] = static_cast<uint8_t>(1 + noise.Next() % 3);
      }
    }
  }
}

double HSimPhantom::WallDepthMm(double timeMs) const { return 45.0 - 6.0 * m_heart.Contraction(timeMs); }

double HSimPhantom::MLineAngle() const { return m_head.LineAngle(m_mLine) + m_bSteer; }

void HSimPhantom::SteeredLine(double line, double steer, double& x, double& z, double& angle) const {
  m_head.Origin(line, x, z);
  angle = m_head.LineAngle(line) + steer;
  if (m_head.kind != HSimScanHead::Kind::Convex || steer == 0.0) return;
  // The fan turned as a whole about the face's middle (the origin).
  const double c = std::cos(steer), s = std::sin(steer);
  const double turnedX = x * c + z * s, turnedZ = z * c - x * s;
  x = turnedX;
  z = turnedZ;
}

void HSimPhantom::EnsureMSamples() const {
  EnsureField();
  const int32_t centre = m_mLine;
  if (m_mSamplesLine != centre) {
    m_mSamples.resize(kLineBytes);
    m_mEchoParts.resize(kLineBytes * kNoiseParts);
    m_mPartsMade = 0;
    for (int32_t j = 0; j < kLineBytes; ++j) {
      int32_t s = std::min(j, kSamples - 1);
      const double along = s * m_sampleMm;
      // Along the B line, steered as the B lines are.
      double x, z, angle;
      SteeredLine(centre, m_bSteer, x, z, angle);
      x += along * std::sin(angle);
      z += along * std::cos(angle);
      MSample& m = m_mSamples[static_cast<size_t>(j)];
      m.z = z;
      m.tissue = m_field[static_cast<size_t>(centre) * kFieldSamples + s];
      // The wall and the septum reach across part of the field, fading over
      // a millimetre at their ends: a line beside them shows still tissue.
      m.reach = std::clamp(x - (kWallLeftMm - 1.0), 0.0, 1.0) * std::clamp(kWallRightMm + 1.0 - x, 0.0, 1.0);
      m.fade = std::pow(10.0, -AttenuationDbPerMm() * along / 20.0);
      m.vessel = VesselDistanceMm(x, z) / kVesselRadiusMm;
      // Most samples lie away from the wall and the septum at each moment:
      // what those add to the tissue there, reach x fade x (20 e^-dw^2 +
      // 12 e^-ds^2), stays below the spread once the lesser squared distance
      // passes ln(32 reach fade / spread), taken one further for the
      // rounding.
      const double spread = kEchoSpread * m.tissue;
      const double most = 32.0 * m.reach * m.fade;
      m.stillBeyond = m.reach <= 0.0 ? -1.0 : spread > 0.0 ? std::log(most / spread) + 1.0 : HUGE_VAL;
    }
    m_mSamplesLine = centre;
  }
}

double HSimPhantom::NyquistMs(double prfHz, double transmitHz) {
  if (!(prfHz > 0) || !(transmitHz > 0) || !std::isfinite(prfHz) || !std::isfinite(transmitHz)) return kNyquistMs;
  return kSoundMs * prfHz / (4.0 * transmitHz);
}

void HSimPhantom::MakeColourMLine(uint8_t* out, double timeMs, uint64_t lineSeed, double nyquistMs) const {
  EnsureMSamples();
  HSimRandom noise(m_seed ^ Mix(lineSeed * 151 + 11));
  const double vmax = m_heart.PeakVelocity(timeMs);
  const double angle = MLineAngle();
  for (int32_t j = 0; j < kLineBytes; ++j) {
    const double r = m_mSamples[static_cast<size_t>(j)].vessel;
    out[j] = 0x7F;
    if (r >= 1.0) continue;
    // The colour frame's parabolic profile, seen along the M line.
    const double axial = FlowTowardsFace(vmax * (1.0 - r * r), angle) + 0.02 * noise.Gaussian();
    out[j] = static_cast<uint8_t>(0x7F - std::lround(127.0 * Wrap(axial / nyquistMs)));
  }
}

void HSimPhantom::MakeMLine(uint8_t* out, double timeMs, uint64_t lineSeed) const {
  EnsureMSamples();
  HSimRandom noise(m_seed ^ Mix(lineSeed * 131 + 3));
  const double wall = WallDepthMm(timeMs);
  const double septum = wall + 12.0 + 3.0 * m_heart.Contraction(timeMs);
  // A few samples' noise parts a line, so that a new line or tissue holds
  // the probe's lines back by no more than a fraction of a millisecond; the
  // samples whose parts are still to come are computed meanwhile.
  constexpr int32_t kPartsALine = 8;
  for (int32_t k = 0; k < kPartsALine && m_mPartsMade < kLineBytes; ++k, ++m_mPartsMade) {
    const double tissue = m_mSamples[static_cast<size_t>(m_mPartsMade)].tissue;
    EchoByNoisePart(tissue, tissue + kEchoSpread * tissue, &m_mEchoParts[static_cast<size_t>(m_mPartsMade) * kNoiseParts]);
  }
  for (int32_t j = 0; j < kLineBytes; ++j) {
    const MSample& m = m_mSamples[static_cast<size_t>(j)];
    const double dw = (m.z - wall) / 1.2, ds = (m.z - septum) / 1.5;
    const uint64_t word = noise.Next();
    if (j < m_mPartsMade && std::min(dw * dw, ds * ds) > m.stillBeyond) {
      const uint8_t known = m_mEchoParts[static_cast<size_t>(j) * kNoiseParts + (word >> 56)];
      if (known != kMixedNoise) {
        out[j] = known;
        continue;
      }
    }
    double a = m.tissue;
    if (m.reach > 0.0) a += m.reach * (20.0 * Bell(dw * dw) + 12.0 * Bell(ds * ds)) * m.fade;
    out[j] = NoisyEcho(a, word);
  }
}

void HSimPhantom::AddGroups(IqStream& stream, double nearMm, double farMm, int32_t groups, double gain) const {
  // Along the beam the distance from the vessel's axis changes linearly:
  // d(s) = d0 + s k.
  const double sa = std::sin(m_beam.angle), ca = std::cos(m_beam.angle);
  const double d0 = (m_beam.z0 - kVesselDepthMm) * kAxisCos - m_beam.x0 * kAxisSin;
  const double k = ca * kAxisCos - sa * kAxisSin;
  double lo = nearMm, hi = farMm;
  if (std::fabs(k) < 1e-12) {
    if (std::fabs(d0) >= kVesselRadiusMm) return;
  } else {
    const double a = (-kVesselRadiusMm - d0) / k, b = (kVesselRadiusMm - d0) / k;
    lo = std::max(lo, std::min(a, b));
    hi = std::min(hi, std::max(a, b));
  }
  if (!(hi > lo)) return;
  // The flow's power grows with the lumen the gate holds; the same power
  // whatever the number of groups.
  const double amp = gain * 3000.0 * std::sqrt(12.0 / groups) * std::sqrt((hi - lo) / kReferenceChordMm);
  const double towards = FlowTowardsFace(1.0, m_beam.angle);
  // Off the middle of their stretches: across the whole lumen no two groups
  // lie as far from the axis, so no two of one velocity cancel for good.
  for (int32_t g = 0; g < groups; ++g) {
    const double s = lo + (g + 0.25) * (hi - lo) / groups;
    const double r = (d0 + s * k) / kVesselRadiusMm;
    stream.fraction.push_back((1.0 - r * r) * towards);
    stream.amplitude.push_back(amp);
  }
}

void HSimPhantom::MakeStreamGroups(IqStream& stream, bool pulsed, double rateHz) const {
  stream.fraction.clear();
  stream.amplitude.clear();
  const double half = m_beam.gateLengthMm / 2.0;
  const double nearMm = pulsed ? m_beam.gateMm - half : 0.0;
  const double farMm = pulsed ? m_beam.gateMm + half : 1000.0;
  if (pulsed) {
    AddGroups(stream, nearMm, farMm, 12, 1.0);
    // The round trip of one pulse period: the echo of the pulse before
    // from that much nearer the face arrives at the gate's time as well.
    const double periodMm = kSoundMmPerUs * 1e6 / (2.0 * rateHz);
    for (int32_t n = 1; n < 16 && nearMm - n * periodMm + 2 * half > 0; ++n)
      AddGroups(stream, std::max(0.0, nearMm - n * periodMm), farMm - n * periodMm, 12, 1.0);
  } else {
    // Both halves of the line's chord hear the same velocities: one group
    // for each distance from the axis (the far half, at twice the power)
    // keeps two groups of one velocity from cancelling each other for good.
    const double k = std::cos(m_beam.angle) * kAxisCos - std::sin(m_beam.angle) * kAxisSin;
    const double d0 = (m_beam.z0 - kVesselDepthMm) * kAxisCos - m_beam.x0 * kAxisSin;
    const double axis = std::fabs(k) > 1e-12 ? std::max(nearMm, -d0 / k) : nearMm;
    AddGroups(stream, axis, farMm, 48, std::sqrt(2.0));
  }
  // Wall clutter: what the tissue in the gate sends back (CW hears the
  // walls and the tissue all along its line).
  double echo = 1.0;
  if (pulsed) {
    echo = 0.0;
    constexpr int32_t kProbes = 16;
    for (int32_t q = 0; q < kProbes; ++q) {
      const double s = nearMm + (q + 0.5) * (farMm - nearMm) / kProbes;
      const double dv = VesselDistanceMm(m_beam.x0 + s * std::sin(m_beam.angle), m_beam.z0 + s * std::cos(m_beam.angle));
      echo += dv < kVesselRadiusMm ? kLumenEcho : 1.0;
    }
    echo = std::min(1.0, echo / kProbes);
  }
  stream.clutter = 60000.0 * echo;
  SeedPhases(stream.phases, stream.fraction.size(), m_seed ^ (pulsed ? 0x50574750ULL : 0x43574C));
  stream.renews = pulsed;
  stream.beat = -1;
  stream.madeForRate = pulsed ? rateHz : 0.0;
  stream.stale = false;
}

void HSimPhantom::MakePwSamples(uint8_t* out, int64_t first, int32_t n, double rateHz) {
  const double rate = rateHz > 0 ? rateHz : kPrfHz;
  if (m_pw.stale || m_pw.madeForRate != rate) MakeStreamGroups(m_pw, true, rate);
  MakeIqSamples(out, first, n, rate, m_pw);
}

void HSimPhantom::MakeCwSamples(uint8_t* out, int64_t first, int32_t n, double rateHz) {
  if (m_cw.stale) MakeStreamGroups(m_cw, false, 0.0);
  MakeIqSamples(out, first, n, rateHz > 0 ? rateHz : kCwPrfHz, m_cw);
}

void HSimPhantom::MakeIqSamples(uint8_t* out, int64_t first, int32_t n, double rateHz, IqStream& stream) const {
  const double step = 1.0 / rateHz;
  const size_t groups = stream.fraction.size();
  const double echo = m_transmitAmplitude;
  for (int32_t s = 0; s < n; ++s) {
    double tMs = static_cast<double>(first + s) * step * 1000.0;
    double vmax = m_heart.PeakVelocity(tMs);
    double i = 0, q = 0;
    // This beat's draw of the gate's blood, handing over to the next one's
    // (weights of constant power) from kRenewFrom to kRenewTo.
    double now = 1.0, next = 0.0;
    if (stream.renews) {
      const double beats = tMs / m_heart.periodMs, whole = std::floor(beats), phi = beats - whole;
      const auto beat = static_cast<int64_t>(whole);
      if (beat != stream.beat) {
        const uint64_t seed = m_seed ^ 0x52454E45ULL;
        DrawBeatOffsets(stream.offset, groups, seed, beat);
        DrawBeatOffsets(stream.nextOffset, groups, seed, beat + 1);
        stream.beat = beat;
      }
      if (phi >= kRenewTo) {
        now = 0.0;
        next = 1.0;
      } else if (phi > kRenewFrom) {
        const double u = 0.5 * kPi * (phi - kRenewFrom) / (kRenewTo - kRenewFrom);
        now = std::cos(u);
        next = std::sin(u);
      }
    }
    // Each group keeps its phase between samples; it moves at its share of
    // the axis's velocity as the beam sees it, shifted at the frequency the
    // probe transmits.
    for (size_t k = 0; k < groups; ++k) {
      double v = vmax * stream.fraction[k];
      double fd = 2.0 * v * m_beam.transmitHz / kSoundMs;
      double& phase = stream.phases[k];
      phase += 2.0 * kPi * fd * step;
      double amp = echo * stream.amplitude[k] * (1.0 + 0.1 * stream.noise.Gaussian());
      double re = 0, im = 0;
      if (now > 0) {
        const double at = stream.renews ? phase + stream.offset[k] : phase;
        re += now * std::cos(at);
        im += now * std::sin(at);
      }
      if (next > 0) {
        re += next * std::cos(phase + stream.nextOffset[k]);
        im += next * std::sin(phase + stream.nextOffset[k]);
      }
      // The probe's demodulation turns I + jQ clockwise for flow towards
      // it: a negative frequency, which the spectrum shows above the base
      // line.
      i += amp * re;
      q -= amp * im;
    }
    // Wall clutter: strong and slow, moving with the heart.
    double clutterHz = 30.0 * std::sin(2.0 * kPi * m_heart.Phase(tMs));
    stream.clutterPhase += 2.0 * kPi * clutterHz * step;
    i += echo * stream.clutter * std::cos(stream.clutterPhase) + 400.0 * stream.noise.Gaussian();
    q += -echo * stream.clutter * std::sin(stream.clutterPhase) + 400.0 * stream.noise.Gaussian();
    PutLE32(out + s * 8, static_cast<uint32_t>(static_cast<int32_t>(std::lround(i))));
    PutLE32(out + s * 8 + 4, static_cast<uint32_t>(static_cast<int32_t>(std::lround(q))));
  }
}

uint16_t HSimPhantom::EcgSample(double phase) {
  auto bump = [phase](double at, double width, double height) {
    double d = phase - at;
    d -= std::floor(d + 0.5);
    return height * std::exp(-(d / width) * (d / width));
  };
  const double v = 300 + bump(-0.15, 0.03, 70) + bump(-0.02, 0.008, -60) + bump(0.0, 0.01, 600) +
                   bump(0.025, 0.008, -110) + bump(0.3, 0.05, 140);
  return static_cast<uint16_t>(std::clamp(std::lround(v), 0L, 1023L));
}

void HSimPhantom::MakeEcgSamples(uint8_t* out, const HSimHeart& heart, int64_t firstUs, int64_t sampleUs, int32_t n,
                                 uint32_t counter, double firstTrigger, double secondTrigger) {
  double before = heart.Phase(static_cast<double>(firstUs - sampleUs) / 1000.0);
  for (int32_t i = 0; i < n; ++i) {
    const double phase = heart.Phase(static_cast<double>(firstUs + i * sampleUs) / 1000.0);
    uint8_t* sample = out + 16 * i;
    std::memset(sample, 0, 16);
    const uint32_t count = counter + static_cast<uint32_t>(i);
    const uint16_t value = EcgSample(phase);
    for (int32_t b = 0; b < 4; ++b) sample[2 + b] = static_cast<uint8_t>(count >> (8 * b));
    // A trigger on the R wave's own sample marks both (5 and 6).
    const uint8_t trigger = HSimHeart::Passed(before, phase, firstTrigger)    ? 1
                            : HSimHeart::Passed(before, phase, secondTrigger) ? 2
                                                                              : 0;
    sample[8] = phase < before ? (trigger != 0 ? static_cast<uint8_t>(4 + trigger) : 3) : trigger;
    sample[12] = static_cast<uint8_t>(value);
    sample[13] = static_cast<uint8_t>(value >> 8);
    before = phase;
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
