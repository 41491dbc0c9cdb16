#include <gtest/gtest.h>

#include <algorithm>

#include "support/FakeClock.h"
#include "zivudid/peripheral/usb/simprobe/HSimVolumeProbe.h"

namespace {


TEST(SimVolumeProbe, PlansItsSweepAndMarksTheWayBackInEveryLineStatus) {
  FakeClock clock;
  HSimVolumeProbeConfig config;
  config.lines = 8;
  config.samples = 16;
  HSimVolumeProbe probe(config, clock);
  probe.Start(200, 9, true);  // clamped: 75 degrees, quality 4
  EXPECT_EQ(probe.SlicesPerSweep(), 81);
  EXPECT_EQ(probe.SweepPeriodUs(), 81LL * 8 * config.linePeriodUs);
  EXPECT_TRUE(probe.TakePackages().empty()) << "nothing before the first slice is done";
  clock.AdvanceUs(probe.SweepPeriodUs() + probe.SlicePeriodUs());
  const auto packages = probe.TakePackages();
  ASSERT_EQ(packages.size(), 82u);
  auto status = [&](size_t slice, int32_t line) {
    const uint8_t* r = packages[slice].data() + 64 + line * probe.LineRecordBytes();
    return static_cast<uint16_t>(r[4] | r[5] << 8);
  };
  EXPECT_EQ(packages[0][4], 0x81);
  EXPECT_EQ(status(0, 0) & 0x8000, 0);
  EXPECT_NE(status(81, 0) & 0x8000, 0) << "the second sweep runs back";
  const double first = (status(0, 0) & 0x3FFF) * config.angleStepDeg - probe.CentreAngleDeg();
  const double last = (status(80, 7) & 0x3FFF) * config.angleStepDeg - probe.CentreAngleDeg();
  EXPECT_NEAR(first, -37.5, 0.02);
  EXPECT_NEAR(last, 37.5, 0.02);
  // The same seed and time give the same bytes.
  FakeClock other;
  HSimVolumeProbe again(config, other);
  again.Start(200, 9, true);
  other.AdvanceUs(probe.SlicePeriodUs());
  EXPECT_EQ(again.TakePackages().front(), packages.front());
}

// A sweep by the motor's plan: its angle, frames, frame time and speed set
// where each line is fired; a stepped plan holds each frame at its step.
TEST(SimVolumeProbe, AMotorPlanSetsTheAngleFramesAndPaceOfTheSweep) {
  const struct {
    HSimVolumeProbe::MotorPlan plan;
    int32_t slices;
    double firstDeg, lastDeg;  // the first slice's first line, the last slice's last line
  } kPlans[] = {
      // 45 degrees at 117 degrees a second, 60 frames of 6.4 ms: the way
      // ends where the motor gets to in 60 frames.
      {{45.0, 60, 6400, 117.0, false, 0}, 60, -22.5, -22.5 + 117.0 * (59 + 7.0 / 8) * 0.0064},
      {{30.0, 40, 12000, 80.0, false, 0}, 40, -15.0, 15.0},  // reaches the end early and waits there
      {{45.0, 60, 14500, 0, true, 0.75}, 60, -22.5, -22.5 + 59 * 0.75},
      {{200.0, 1000, 1, 10.0, false, 0}, 512, -37.5, -37.5 + 10.0 * 511.875 * 8e-6},  // clamped
  };
  for (const auto& k : kPlans) {
    FakeClock clock;
    HSimVolumeProbeConfig config;
    config.lines = 8;
    config.samples = 16;
    HSimVolumeProbe probe(config, clock);
    probe.Start(k.plan, true);
    ASSERT_EQ(probe.SlicesPerSweep(), k.slices);
    EXPECT_EQ(probe.SlicePeriodUs(), std::max<int64_t>(k.plan.slicePeriodUs, config.lines));
    clock.AdvanceUs(probe.SweepPeriodUs());
    const auto packages = probe.TakePackages();
    ASSERT_EQ(static_cast<int32_t>(packages.size()), k.slices);
    auto angle = [&](size_t slice, int32_t line) {
      const uint8_t* r = packages[slice].data() + 64 + line * probe.LineRecordBytes();
      return ((r[4] | r[5] << 8) & 0x3FFF) * config.angleStepDeg - probe.CentreAngleDeg();
    };
    EXPECT_NEAR(angle(0, 0), k.firstDeg, 0.011) << k.plan.sweepDeg;
    EXPECT_NEAR(angle(packages.size() - 1, 7), k.lastDeg, 0.011) << k.plan.sweepDeg;
    if (k.plan.stepped) {
      EXPECT_EQ(angle(1, 0), angle(1, 7)) << "a stepped frame stands still";
    }
  }
}

TEST(SimVolumePhantom, TheSphereIsAnechoicAndTheTissueSpeckled) {
  HSimVolumePhantom phantom(3);
  const auto& s = phantom.Sphere();
  EXPECT_EQ(phantom.Echo(s.centre), 0);
  double p[3] = {s.centre[0] + s.radii[0] + 3, s.centre[1], s.centre[2]};
  int32_t differ = 0, last = -1;
  for (int i = 0; i < 20; ++i) {
    p[1] += 0.7;
    const int32_t v = phantom.Echo(p);
    differ += v != last;
    last = v;
  }
  EXPECT_GT(differ, 10);
}

// The sphere beats and the first bright ellipsoid sways, carrying its
// speckle; time 0 is the rest, and a time always gives the same echo.
TEST(SimVolumePhantom, TheSphereBeatsAndTheInclusionSwaysWithItsSpeckle) {
  HSimVolumePhantom phantom(3);
  const double beatPeak = HSimVolumePhantom::kBeatPeriodS / 4, beatLow = 3 * beatPeak;
  const auto& s = phantom.Sphere();
  // Just outside the sphere at rest, inside it at the beat's peak, and the
  // same at its low.
  const double outside[3] = {s.centre[0] + s.radii[0] * 1.1, s.centre[1], s.centre[2]};
  EXPECT_NE(phantom.Echo(outside, 0.0), 0);
  EXPECT_EQ(phantom.Echo(outside, beatPeak), 0) << "the beating sphere grows over it";
  EXPECT_EQ(phantom.Echo(outside, beatLow), phantom.Echo(outside, 0.0));
  EXPECT_DOUBLE_EQ(phantom.ShapeAt(0, beatPeak).radii[1], s.radii[1] * (1 + HSimVolumePhantom::kBeatShare));
  EXPECT_DOUBLE_EQ(phantom.ShapeAt(0, beatLow).radii[1], s.radii[1] * (1 - HSimVolumePhantom::kBeatShare));
  // The sway's quarter period moves the inclusion across by its reach; its
  // echoes are those it had at rest where it stood then.
  const double swayPeak = HSimVolumePhantom::kSwayPeriodS / 4;
  const auto& e = phantom.Shapes()[1];
  EXPECT_NEAR(phantom.ShapeAt(1, swayPeak).centre[0], e.centre[0] + HSimVolumePhantom::kSwayMm, 1e-9);
  EXPECT_EQ(phantom.ShapeAt(1, swayPeak).centre[1], e.centre[1]);
  int32_t inside = 0;
  for (double dx = -6; dx <= 6; dx += 0.4) {
    const double moved[3] = {e.centre[0] + HSimVolumePhantom::kSwayMm + dx, e.centre[1] + 1, e.centre[2]};
    const double rest[3] = {moved[0] - HSimVolumePhantom::kSwayMm, moved[1], moved[2]};
    EXPECT_EQ(phantom.Echo(moved, swayPeak), phantom.Echo(rest, 0.0)) << dx;
    inside += phantom.Echo(moved, swayPeak) != phantom.Echo(moved, 0.0);
  }
  EXPECT_GT(inside, 5) << "the sway changed nothing where the inclusion went";
  for (double t : {0.0, 0.37, 2.5}) EXPECT_EQ(phantom.Echo(outside, t), phantom.Echo(outside, t)) << t;
}

// Moving, each 4D sweep holds the phantom as it stood while that sweep was
// fired, on the sweep's own clock (however late the host reads it); still,
// every sweep the same way holds the same.
TEST(SimVolumeProbe, AMovingPhantomGivesEachSweepItsOwnVolumeWhenEverItIsRead) {
  for (const bool moving : {true, false}) {
    SCOPED_TRACE(moving ? "moving" : "still");
    HSimVolumeProbeConfig config;
    config.lines = 8;
    config.linePeriodUs = 1000;  // a third of a second a sweep, as the probe's 4D
    config.moving = moving;
    FakeClock clock;
    HSimVolumeProbe probe(config, clock);
    probe.Start(30, 0, true);
    const int32_t slices = probe.SlicesPerSweep();
    clock.AdvanceUs(3 * probe.SweepPeriodUs());
    const auto packages = probe.TakePackages();
    ASSERT_EQ(static_cast<int32_t>(packages.size()), 3 * slices);
    // Sweeps 0 and 2 run the same way over the same positions; their lines
    // (past the numbered headers) differ only by what moved.
    const auto lines = [&](int32_t slice) {
      const std::vector<uint8_t>& p = packages[size_t(slice)];
      return std::vector<uint8_t>(p.begin() + 2 * HSimVolumeProbe::kPackageHeaderBytes, p.end());
    };
    int32_t differ = 0;
    for (int32_t i = 0; i < slices; ++i) differ += lines(i) != lines(2 * slices + i);
    if (moving)
      EXPECT_GT(differ, slices / 4) << "the second volume the same way shows the phantom as the first did";
    else
      EXPECT_EQ(differ, 0);
    // The same sweep read a slice at a time, late and unevenly.
    FakeClock late;
    HSimVolumeProbe again(config, late);
    again.Start(30, 0, true);
    std::vector<std::vector<uint8_t>> read;
    while (static_cast<int32_t>(read.size()) < 3 * slices) {
      late.AdvanceUs(again.SlicePeriodUs() + 1234 * (read.size() % 3));
      for (auto& p : again.TakePackages()) read.push_back(std::move(p));
    }
    read.resize(packages.size());
    EXPECT_TRUE(read == packages) << "the volumes depend on when the host read them";
  }
}

}  // namespace
