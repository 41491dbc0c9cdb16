#include <gtest/gtest.h>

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
