// The simulated probe's raw channel-group data for the gain calibration.
#include <gtest/gtest.h>

#include <vector>

#include "zivudid/peripheral/usb/simprobe/HSimRawChannels.h"

namespace {

double GroupMean(const std::vector<uint8_t>& capture, int32_t group) {
  double sum = 0;
  for (int32_t line = 0; line < HSimRawChannels::kLines; ++line)
    for (int32_t b = 0; b < 16; ++b) sum += capture[static_cast<size_t>(line * 512 + group * 16 + b)];
  return sum / (HSimRawChannels::kLines * 16);
}

TEST(SimRawChannels, CapturesOnlyWhileStoppedAndCarryEachGroupsGain) {
  HSimRawChannels raw(3);
  std::vector<uint8_t> reference(HSimRawChannels::kBytes, 0xEE), signal(HSimRawChannels::kBytes);
  EXPECT_FALSE(raw.Capture(false, reference.data(), reference.size())) << "acquisition runs";
  EXPECT_EQ(reference.front(), 0xEE);
  raw.SetAcquisition(false);
  ASSERT_TRUE(raw.Capture(false, reference.data(), reference.size()));
  ASSERT_TRUE(raw.Capture(true, signal.data(), signal.size()));
  for (int32_t c = 0; c < HSimRawChannels::kGroups; ++c) {
    EXPECT_LT(GroupMean(reference, c), 10.0) << c;
    EXPECT_NEAR(GroupMean(signal, c), HSimRawChannels::kToneLevel * raw.GroupGain(c), 1.0) << c;
  }
  EXPECT_NE(raw.GroupGain(0), raw.GroupGain(1)) << "each group its own receiver";
}

}  // namespace
