#pragma once
// A simulated mechanical volume probe: its motor sweeps the imaging plane
// back and forth while the array fires its lines, so every line carries its
// own motor position. The probe plans a sweep from the splay (degrees), the
// quality (slices a sweep) and its line and sample ranges, samples a seeded
// 3-D phantom (speckled tissue, two bright ellipsoids, an anechoic sphere)
// at each line's position and time (the sphere beats, the first bright
// ellipsoid sways, so that successive 4D volumes show the motion), and sends one volume package (mode 0x80, static
// 3D, or 0x81, 4D) a slice on the clock it is given. A line's status word
// holds its motor position, with bit 15 set while the sweep runs back.
#include <cstdint>
#include <vector>

#include "pal/HMonotonicClock.h"
#include "zivudid/component/VolumeAlgorithm/HVolumeResampler.h"

// The phantom, in the probe's frame (mm): x across the lines, y down from
// the motor's tangent plane, z across the sweep.
class HSimVolumePhantom {
 public:
  struct Ellipsoid {
    double centre[3];
    double radii[3];
    double echo;  // mean echo inside
  };
  // The sphere's beat: its radius swings this share either way over the
  // period; the first bright ellipsoid sways across the lines, there and
  // back over its period.
  static constexpr double kBeatShare = 0.25, kBeatPeriodS = 1.2;
  static constexpr double kSwayMm = 4.0, kSwayPeriodS = 3.0;
  explicit HSimVolumePhantom(uint64_t seed);
  // The echo (0..255) at a point, at rest; the same point always gives
  // the same.
  uint8_t Echo(const double p[3]) const { return Echo(p, 0.0); }
  // The echo at a point a time after the start (seconds): the same point
  // and time always give the same, and time 0 is the rest.
  uint8_t Echo(const double p[3], double seconds) const;
  // A shape as it stands at a time: the sphere's radii beat, the swaying
  // ellipsoid's centre moves across.
  Ellipsoid ShapeAt(size_t index, double seconds) const;
  const std::vector<Ellipsoid>& Shapes() const { return m_shapes; }
  // The anechoic sphere: its centre and radius.
  const Ellipsoid& Sphere() const { return m_shapes.front(); }

 private:
  uint64_t m_seed;
  std::vector<Ellipsoid> m_shapes;
};

struct HSimVolumeProbeConfig {
  uint64_t seed = 7;
  // The phantom moves with the time each line is fired at; still, every
  // sweep sees it at rest.
  bool moving = true;
  HVolumeAcquisition acquisition = [] {
    HVolumeAcquisition a;
    a.lineKind = HVolumeAcquisition::kFan;
    a.lineSpacing = 0.5F;
    a.sampleMm = 0.15F;
    a.apexRadiusMm = 40.0F;
    a.motorRadiusMm = 25.0F;
    return a;
  }();
  int32_t lines = 128;
  int32_t samples = 480;  // even: the line records stay 4-byte aligned
  int32_t linePeriodUs = 50;
  // Degrees a motor count is worth, and the count of the plane straight
  // down.
  float angleStepDeg = 0.01F;
  int32_t centrePosition = 0x2000;
};

class HSimVolumeProbe {
 public:
  static constexpr int32_t kPackageHeaderBytes = 32;
  static constexpr int32_t kLineHeaderBytes = 8;
  // Slices a sweep for the qualities low 2 to high 2.
  static constexpr int32_t kSlicesByQuality[5] = {41, 51, 61, 71, 81};

  HSimVolumeProbe(const HSimVolumeProbeConfig& config, HOperationSystem::HMonotonicClock& clock);

  // Plans the sweep and starts it at the clock's now; fourD picks the
  // package mode. Splay is clamped to 10..75 degrees, quality to 0..4.
  void Start(int32_t splayDeg, int32_t quality, bool fourD);
  // A sweep as the motor's plan gives it: the angle swept, the frames of
  // one way, the time of a frame and the motor's speed at constant speed
  // (degrees a second). A stepped plan holds each frame at its step (the
  // frame angle apart) instead of sweeping through it.
  struct MotorPlan {
    double sweepDeg = 45.0;
    int32_t slices = 61;
    int64_t slicePeriodUs = 6400;
    double degPerSecond = 117.0;
    bool stepped = false;
    double frameDeg = 0.75;
  };
  // The plan's sweep, clamped as the probe can run it (10..75 degrees, 2 to
  // 512 frames, a frame no shorter than a microsecond a line).
  void Start(const MotorPlan& plan, bool fourD);
  bool FollowsPlan() const { return m_planned; }
  const MotorPlan& Plan() const { return m_plan; }
  void Stop();
  bool IsRunning() const { return m_running; }
  // The packages of the slices finished since the last call, oldest first.
  std::vector<std::vector<uint8_t>> TakePackages();
  // The next slice's package once its time has come, else empty: the
  // reader sets the pace, and no slice of the sweep is ever left out.
  std::vector<uint8_t> TakeNextPackage();

  int32_t SlicesPerSweep() const { return m_slices; }
  int64_t SlicePeriodUs() const {
    return m_planned ? m_plan.slicePeriodUs : static_cast<int64_t>(m_config.lines) * m_config.linePeriodUs;
  }
  int64_t SweepPeriodUs() const { return SlicePeriodUs() * m_slices; }
  int32_t LineRecordBytes() const { return kLineHeaderBytes + 2 * m_config.samples; }
  const HSimVolumeProbeConfig& Config() const { return m_config; }
  const HSimVolumePhantom& Phantom() const { return m_phantom; }
  float CentreAngleDeg() const { return m_config.angleStepDeg * static_cast<float>(m_config.centrePosition); }

 private:
  std::vector<uint8_t> MakeSlice(int64_t slice);
  // The motor's offset from the sweep's middle (degrees) at a line of a
  // slice, on the way out.
  double OffsetAt(int64_t sliceInSweep, int32_t line) const;

  HSimVolumeProbeConfig m_config;
  HOperationSystem::HMonotonicClock& m_clock;
  HSimVolumePhantom m_phantom;
  bool m_running = false;
  bool m_fourD = false;
  bool m_planned = false;
  MotorPlan m_plan;
  int32_t m_slices = 61;
  double m_splayDeg = 60.0;
  int64_t m_startUs = 0;
  int64_t m_sent = 0;
};
