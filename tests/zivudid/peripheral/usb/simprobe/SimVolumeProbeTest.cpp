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

}  // namespace
