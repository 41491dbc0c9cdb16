#include "zivudid/peripheral/usb/simprobe/HSimVolumeProbe.h"

#include <algorithm>
#include <cmath>

namespace {
uint64_t VolumeMix(uint64_t x) {
  x += 0x9E3779B97F4A7C15ULL;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
  return x ^ (x >> 31);
}

// The speckle of the cell holding a point: a fixed draw per 0.5 mm cell.
double CellSpeckle(uint64_t seed, const double p[3]) {
  constexpr double kCellMm = 0.5;
  uint64_t h = seed * 0x100000001B3ULL;
  for (int k = 0; k < 3; ++k)
    h = VolumeMix(h ^ static_cast<uint64_t>(static_cast<int64_t>(std::floor(p[k] / kCellMm)) + (1LL << 40)));
  const double u = (static_cast<double>(h >> 11) + 1.0) / 9007199254740992.0;
  return std::sqrt(-2.0 * std::log(u));  // Rayleigh, mean about 1.25
}

void VolPutLE16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

void VolPutLE32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// The package header as the package parser reads it.
void PutPackageHeader(uint8_t* out, uint32_t number, uint8_t mode, uint32_t words, uint16_t volumeWord) {
  std::fill(out, out + HSimVolumeProbe::kPackageHeaderBytes, uint8_t{0});
  VolPutLE32(out, number);
  out[4] = mode;
  VolPutLE32(out + 8, words);
  out[12] = static_cast<uint8_t>(words);
  out[13] = static_cast<uint8_t>(words >> 8);
  out[14] = static_cast<uint8_t>(words >> 16);
  out[15] = 1;  // one sub-frame
  VolPutLE16(out + 16, volumeWord);
  VolPutLE32(out + 20, number);
}
}  // namespace

HSimVolumePhantom::HSimVolumePhantom(uint64_t seed) : m_seed(seed) {
  // The anechoic sphere first; then the bright inclusions.
  m_shapes.push_back({{0.0, 35.0, 0.0}, {9.0, 9.0, 9.0}, 0.0});
  m_shapes.push_back({{-18.0, 22.0, 8.0}, {8.0, 5.0, 6.0}, 210.0});
  m_shapes.push_back({{14.0, 52.0, -10.0}, {6.0, 9.0, 7.0}, 190.0});
}

HSimVolumePhantom::Ellipsoid HSimVolumePhantom::ShapeAt(size_t index, double seconds) const {
  constexpr double kTwoPi = 6.283185307179586;
  Ellipsoid e = m_shapes[index];
  if (seconds == 0.0) return e;
  if (index == 0) {
    const double scale = 1.0 + kBeatShare * std::sin(kTwoPi * seconds / kBeatPeriodS);
    for (double& r : e.radii) r *= scale;
  } else if (index == 1) {
    e.centre[0] += kSwayMm * std::sin(kTwoPi * seconds / kSwayPeriodS);
  }
  return e;
}

uint8_t HSimVolumePhantom::Echo(const double p[3], double seconds) const {
  double mean = 70.0;
  // A swaying shape carries its speckle along with it.
  double at[3] = {p[0], p[1], p[2]};
  for (size_t i = 0; i < m_shapes.size(); ++i) {
    const Ellipsoid e = ShapeAt(i, seconds);
    double d = 0;
    for (int k = 0; k < 3; ++k) d += (p[k] - e.centre[k]) * (p[k] - e.centre[k]) / (e.radii[k] * e.radii[k]);
    if (d <= 1.0) {
      mean = e.echo;
      for (int k = 0; k < 3; ++k) at[k] -= e.centre[k] - m_shapes[i].centre[k];
      break;
    }
  }
  const double v = mean * CellSpeckle(m_seed, at) / 1.25;
  return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

HSimVolumeProbe::HSimVolumeProbe(const HSimVolumeProbeConfig& config, HOperationSystem::HMonotonicClock& clock)
    : m_config(config), m_clock(clock), m_phantom(config.seed) {
  m_config.lines = std::clamp(m_config.lines, 2, 512);
  m_config.samples = std::clamp(m_config.samples / 2 * 2, 2, 2048);
  m_config.linePeriodUs = std::max(m_config.linePeriodUs, 1);
}

void HSimVolumeProbe::Start(int32_t splayDeg, int32_t quality, bool fourD) {
  m_splayDeg = std::clamp(splayDeg, 10, 75);
  m_slices = kSlicesByQuality[std::clamp(quality, 0, 4)];
  m_planned = false;
  m_fourD = fourD;
  m_startUs = m_clock.NowUs();
  m_sent = 0;
  m_running = true;
}

void HSimVolumeProbe::Start(const MotorPlan& plan, bool fourD) {
  m_plan = plan;
  m_plan.sweepDeg = std::clamp(plan.sweepDeg, 10.0, 75.0);
  m_plan.slices = std::clamp(plan.slices, 2, 512);
  m_plan.slicePeriodUs = std::max<int64_t>(plan.slicePeriodUs, m_config.lines);
  m_plan.degPerSecond = std::max(plan.degPerSecond, 0.0);
  m_planned = true;
  m_splayDeg = m_plan.sweepDeg;
  m_slices = m_plan.slices;
  m_fourD = fourD;
  m_startUs = m_clock.NowUs();
  m_sent = 0;
  m_running = true;
}

void HSimVolumeProbe::Stop() { m_running = false; }

double HSimVolumeProbe::OffsetAt(int64_t sliceInSweep, int32_t line) const {
  const double half = m_splayDeg / 2.0;
  const double lineInSlice = static_cast<double>(line) / m_config.lines;
  if (!m_planned) {
    const double along = (static_cast<double>(sliceInSweep) + lineInSlice) / (m_slices - 1);
    return -half + m_splayDeg * std::min(along, 1.0);
  }
  // A stepped motor stands at its frame's step while the frame is fired.
  if (m_plan.stepped) return std::min(-half + m_plan.frameDeg * static_cast<double>(sliceInSweep), half);
  const double seconds =
      (static_cast<double>(sliceInSweep) + lineInSlice) * static_cast<double>(m_plan.slicePeriodUs) / 1e6;
  return std::min(-half + m_plan.degPerSecond * seconds, half);
}

std::vector<std::vector<uint8_t>> HSimVolumeProbe::TakePackages() {
  std::vector<std::vector<uint8_t>> out;
  if (!m_running) return out;
  const int64_t done = (m_clock.NowUs() - m_startUs) / SlicePeriodUs();
  // A host that fell far behind gets the last sweep's worth, not a flood.
  if (done - m_sent > 4LL * m_slices) m_sent = done - 4LL * m_slices;
  for (; m_sent < done; ++m_sent) out.push_back(MakeSlice(m_sent));
  return out;
}

std::vector<uint8_t> HSimVolumeProbe::TakeNextPackage() {
  if (!m_running || (m_clock.NowUs() - m_startUs) / SlicePeriodUs() <= m_sent) return {};
  return MakeSlice(m_sent++);
}

std::vector<uint8_t> HSimVolumeProbe::MakeSlice(int64_t slice) {
  const int32_t L = m_config.lines, S = m_config.samples;
  const int32_t record = LineRecordBytes();
  const int32_t sub = kPackageHeaderBytes + L * record;
  std::vector<uint8_t> package(static_cast<size_t>(kPackageHeaderBytes + sub), 0);
  const auto number = static_cast<uint32_t>(slice);
  const uint8_t mode = m_fourD ? 0x81 : 0x80;
  PutPackageHeader(package.data(), number, mode, static_cast<uint32_t>(sub / 4), static_cast<uint16_t>(record / 4));
  PutPackageHeader(package.data() + kPackageHeaderBytes, number, mode, static_cast<uint32_t>(sub / 4),
                   static_cast<uint16_t>(record / 4));
  // The motor runs at an even pace: down the sweep in one direction, back
  // in the other; each line is fired at its own motor position.
  const int64_t sweep = slice / m_slices;
  const bool back = (sweep % 2) == 1;
  const double centre = CentreAngleDeg();
  uint8_t* lines = package.data() + 2 * kPackageHeaderBytes;
  for (int32_t i = 0; i < L; ++i) {
    const double offset = OffsetAt(slice % m_slices, i);
    const double angle = centre + (back ? -offset : offset);
    const auto position = static_cast<uint32_t>(std::clamp(std::lround(angle / m_config.angleStepDeg), 0L, 0x3FFFL));
    uint8_t* r = lines + static_cast<int64_t>(i) * record;
    VolPutLE16(r, static_cast<uint32_t>(i));
    VolPutLE16(r + 4, position | (back ? 0x8000U : 0U));
    // The angle the host will read back for this line.
    const double read = m_config.angleStepDeg * static_cast<double>(position);
    // The phantom as it stands when the line is fired, on the sweep's own
    // clock: the slices of a sweep come at their period whenever the host
    // reads them, so that a volume always holds the same picture.
    const double seconds =
        m_config.moving
            ? (static_cast<double>(slice) + static_cast<double>(i) / L) * static_cast<double>(SlicePeriodUs()) / 1e6
            : 0.0;
    for (int32_t s = 0; s < S; ++s) {
      double p[3];
      SliceToProbe(m_config.acquisition, L, i, s, read - centre, p);
      VolPutLE16(r + kLineHeaderBytes + 2 * s, m_phantom.Echo(p, seconds));
    }
  }
  return package;
}
