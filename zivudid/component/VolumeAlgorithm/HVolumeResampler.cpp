/*
 * Turns a sweep of slices into a regular voxel grid by working backwards from each voxel. The
 * acquisition geometry first maps points of the slices into the probe's frame to find the box that
 * the sweep fills. Each voxel centre in that box is then taken back to a line, a sample and a
 * motor position, and its value is blended from the two slices on either side. The forward mapping
 * and this inverse must change together, or the picture would bend against its box.
 */
#include "zivudid/component/VolumeAlgorithm/HVolumeResampler.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {
// Counts past these are not a slice any probe makes.
constexpr int32_t kMaxLines = 1024;
constexpr int32_t kMaxSamples = 4096;
constexpr int32_t kMaxFrames = 1024;
}  // namespace

int64_t HSliceRecords::NeededBytes() const {
  // Zero marks an unusable shape. Two lines and two samples are the least that blending between
  // neighbours can work with.
  if (lines < 2 || samples < 2 || lines > kMaxLines || samples > kMaxSamples) return 0;
  return kHeaderBytes + 4LL * lines + static_cast<int64_t>(lines) * samples;
}

float HSliceRecords::Angle(int32_t frame, int32_t line) const {
  const uint8_t* p = data + static_cast<int64_t>(frame) * frameBytes + kHeaderBytes + 4LL * line;
  // Put together byte by byte, lowest first, so the result depends neither on the machine's byte
  // order nor on how the record is aligned.
  const uint32_t bits = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                        static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
  float v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

const uint8_t* HSliceRecords::Row(int32_t frame, int32_t line) const {
  // The angles of all lines come first, then the samples line by line. The 64-bit products keep
  // offsets in long sweeps from overflowing.
  return data + static_cast<int64_t>(frame) * frameBytes + kHeaderBytes + 4LL * lines +
         static_cast<int64_t>(line) * samples;
}

namespace {
// In-plane position (lateral, depth below the face) of a line and sample.
void InPlane(const HVolumeAcquisition& acq, int32_t lines, double line, double sample, double& xp, double& yp) {
  // The middle of the slice, which falls between two lines when their number is even.
  const double c = (lines - 1) * 0.5;
  if (acq.lineKind == HVolumeAcquisition::kFan) {
    const double theta = (line - c) * acq.lineSpacing * kVolumeDegToRad;
    const double r = acq.apexRadiusMm + sample * acq.sampleMm;
    xp = r * std::sin(theta);
    // Depth is measured from the face at its middle, so the outer lines of a fan start at negative
    // depths.
    yp = r * std::cos(theta) - acq.apexRadiusMm;
  } else {
    xp = (line - c) * acq.lineSpacing;
    yp = sample * acq.sampleMm;
  }
}

bool Usable(const HVolumeAcquisition& acq) {
  auto finite = [](float v) { return std::isfinite(v); };
  if (!finite(acq.lineSpacing) || !finite(acq.sampleMm) || !finite(acq.apexRadiusMm) ||
      !finite(acq.motorRadiusMm) || !finite(acq.motorCentreDeg))
    return false;
  // Spacing and sample size are divisors later on, so zero is refused along with negative values.
  if (acq.lineSpacing <= 0 || acq.sampleMm <= 0 || acq.motorRadiusMm < 0) return false;
  if (acq.lineKind == HVolumeAcquisition::kFan && acq.apexRadiusMm <= 0) return false;
  if (acq.sweepKind != HVolumeAcquisition::kTilt && acq.sweepKind != HVolumeAcquisition::kSlide) return false;
  return acq.lineKind == HVolumeAcquisition::kFan || acq.lineKind == HVolumeAcquisition::kLinear;
}
}  // namespace

// On a slide the angle is a distance in mm along z. On a tilt, a motor radius of 40, a depth of 60
// and 30 degrees give rho = 100, hence y = 46.6 and z = 50.
void SliceToProbe(const HVolumeAcquisition& acq, int32_t lines, double line, double sample, double angleDeg,
                  double out[3]) {
  double xp = 0, yp = 0;
  InPlane(acq, lines, line, sample, xp, yp);
  out[0] = xp;
  if (acq.sweepKind == HVolumeAcquisition::kSlide) {
    out[1] = yp;
    out[2] = angleDeg - acq.motorCentreDeg;
    return;
  }
  const double phi = (angleDeg - acq.motorCentreDeg) * kVolumeDegToRad;
  const double rho = acq.motorRadiusMm + yp;
  out[1] = rho * std::cos(phi) - acq.motorRadiusMm;
  out[2] = rho * std::sin(phi);
}

bool ResampleSlices(const HSliceRecords& records, const HVolumeAcquisition& acq, int32_t maxSide, HVolumeGrid& grid) {
  // The distance between records may exceed what a slice needs, but not fall short of it, or a
  // slice would read into the next one.
  const int64_t need = records.NeededBytes();
  if (!records.data || need == 0 || records.frames < 2 || records.frames > kMaxFrames ||
      records.frameBytes < need || !Usable(acq))
    return false;
  maxSide = std::clamp(maxSide, 2, HVolumeGrid::kMaxSide);
  const int32_t L = records.lines;
  const int32_t P = records.samples;
  const int32_t F = records.frames;
  for (int32_t f = 0; f < F; ++f)
    for (int32_t i = 0; i < L; ++i)
      if (!std::isfinite(records.Angle(f, i))) return false;

  // The swept region's box, from the edges of the first and last slice and
  // the extreme angles.
  double lo[3], hi[3];
  for (int k = 0; k < 3; ++k) {
    lo[k] = std::numeric_limits<double>::max();
    hi[k] = std::numeric_limits<double>::lowest();
  }
  double minAngle = records.Angle(0, 0), maxAngle = minAngle;
  for (int32_t f = 0; f < F; ++f)
    for (int32_t i = 0; i < L; ++i) {
      minAngle = std::min(minAngle, static_cast<double>(records.Angle(f, i)));
      maxAngle = std::max(maxAngle, static_cast<double>(records.Angle(f, i)));
    }
  constexpr int kEdgeSteps = 16;
  // Corners alone won't do, since curved slices bulge past them. With 16 steps the middle line is
  // among the points tried, where a fan reaches deepest.
  for (int a = 0; a <= kEdgeSteps; ++a) {
    const double angle = minAngle + (maxAngle - minAngle) * a / kEdgeSteps;
    for (int u = 0; u <= kEdgeSteps; ++u)
      for (int v = 0; v <= kEdgeSteps; ++v) {
        double p[3];
        SliceToProbe(acq, L, (L - 1) * static_cast<double>(u) / kEdgeSteps, (P - 1) * static_cast<double>(v) / kEdgeSteps,
                     angle, p);
        for (int k = 0; k < 3; ++k) {
          lo[k] = std::min(lo[k], p[k]);
          hi[k] = std::max(hi[k], p[k]);
        }
      }
  }
  const double extent = std::max({hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]});
  if (!(extent > 0)) return false;
  // One size serves all three axes, so voxels are cubes: a box of 80 x 60 x 40 mm with 160 voxels
  // at most gives 0.5 mm and 160 x 120 x 80.
  const double voxel = extent / maxSide;
  int32_t n[3];
  for (int k = 0; k < 3; ++k) n[k] = std::clamp(static_cast<int32_t>(std::ceil((hi[k] - lo[k]) / voxel)), 1, maxSide);

  HVolumeGrid out;
  out.Resize(n[0], n[1], n[2]);
  for (int k = 0; k < 3; ++k) {
    out.spacingMm[k] = static_cast<float>(voxel);
    out.originMm[k] = static_cast<float>(lo[k]);
  }
  // The sweep runs one way in a volume; the search wants rising angles.
  const bool rising = records.Angle(F - 1, L / 2) >= records.Angle(0, L / 2);
  // Maps a place in rising order back to the stored slice, so a sweep that ran downwards is read
  // from its end.
  auto frameAt = [&](int32_t k) { return rising ? k : F - 1 - k; };
  // Each line's angles over the slices, rising.
  std::vector<float> lineAngles(static_cast<size_t>(L) * static_cast<size_t>(F));
  // Laid out line by line, so that the angles searched for one voxel lie next to each other.
  for (int32_t i = 0; i < L; ++i)
    for (int32_t k = 0; k < F; ++k) lineAngles[static_cast<size_t>(i) * F + k] = records.Angle(frameAt(k), i);
  const double c = (L - 1) * 0.5;
  const bool slide = acq.sweepKind == HVolumeAcquisition::kSlide;
  for (int32_t z = 0; z < n[2]; ++z) {
    const double z3 = lo[2] + (z + 0.5) * voxel;
    for (int32_t y = 0; y < n[1]; ++y) {
      const double y3 = lo[1] + (y + 0.5) * voxel;
      // Neither the motor position nor the depth in the slice depends on x, so both are found once
      // per row. The tilt is undone by the angle and the distance from the motor axis.
      const double phiDeg = slide ? z3 + acq.motorCentreDeg
                                  : std::atan2(z3, y3 + acq.motorRadiusMm) / kVolumeDegToRad + acq.motorCentreDeg;
      const double yp = slide ? y3 : std::hypot(z3, y3 + acq.motorRadiusMm) - acq.motorRadiusMm;
      uint8_t* row = &out.voxels[out.Index(0, y, z)];
      for (int32_t x = 0; x < n[0]; ++x) {
        const double xp = lo[0] + (x + 0.5) * voxel;
        double line, sample;
        if (acq.lineKind == HVolumeAcquisition::kFan) {
          const double theta = std::atan2(xp, yp + acq.apexRadiusMm);
          line = theta / (acq.lineSpacing * kVolumeDegToRad) + c;
          sample = (std::hypot(xp, yp + acq.apexRadiusMm) - acq.apexRadiusMm) / acq.sampleMm;
        } else {
          line = xp / acq.lineSpacing + c;
          sample = yp / acq.sampleMm;
        }
        // Voxels the sweep didn't reach keep the 0 they got from Resize. The negated form also
        // skips positions that are no number.
        if (!(line >= 0 && line <= L - 1 && sample >= 0 && sample <= P - 1)) continue;
        // Lines have angles of their own, so the search uses those of the nearest line.
        const auto li = static_cast<int32_t>(std::lround(line));
        const float* angles = &lineAngles[static_cast<size_t>(li) * F];
        if (phiDeg < angles[0] || phiDeg > angles[F - 1]) continue;
        const float* it = std::upper_bound(angles, angles + F, static_cast<float>(phiDeg));
        int32_t k1 = static_cast<int32_t>(it - angles);
        // With angles 0, 2, 4 and a position of 3, the search gives k1 = 2 and w = 0.5. At 4 it
        // runs off the end; the clamp brings it back to 2, with w = 1.
        k1 = std::clamp(k1, 1, F - 1);
        const int32_t k0 = k1 - 1;
        const double a0 = angles[k0], a1 = angles[k1];
        // Two slices at the same angle would divide by zero; the first of them is taken alone.
        const double w = a1 > a0 ? std::clamp((phiDeg - a0) / (a1 - a0), 0.0, 1.0) : 0.0;
        // Bilinear in the plane, linear across the two slices.
        const auto i0 = std::min(static_cast<int32_t>(line), L - 2);
        const auto s0 = std::min(static_cast<int32_t>(sample), P - 2);
        const double fi = line - i0, fs = sample - s0;
        auto plane = [&](int32_t frame) {
          const uint8_t* r0 = records.Row(frame, i0);
          const uint8_t* r1 = records.Row(frame, i0 + 1);
          const double a = r0[s0] * (1 - fs) + r0[s0 + 1] * fs;
          const double b = r1[s0] * (1 - fs) + r1[s0 + 1] * fs;
          return a * (1 - fi) + b * fi;
        };
        const double v = plane(frameAt(k0)) * (1 - w) + plane(frameAt(k1)) * w;
        row[x] = static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L));
      }
    }
  }
  // The caller's grid is replaced only here, so a refusal leaves it as it was.
  grid = std::move(out);
  return true;
}
