// The spectrum sample's velocity: steps of a 256th of the range from the
// baseline at its middle, the sample's byte wrapping round it.
#include <gtest/gtest.h>

#include "zivudid/component/measure/runtime/HMeasHelpers.h"

namespace {

TEST(SampleToVelocity, EachStepIsA256thOfTheRangeRoundItsBaseline) {
  const float step = 200.0f / 256.0f;
  const struct {
    float minimum, maximum;
    uint8_t sample;
    float velocity;
  } cases[] = {{-100, 100, 128, 0.0f},        {-100, 100, 129, step},      {-100, 100, 127, -step},
               {-100, 100, 0, -100.0f},       {-100, 100, 255, 127 * step}, {0, 200, 128, 0.0f},
               {0, 200, 129, step},           {0, 200, 0, 100.0f},          {0, 200, 127, 255 * step},
               {-50, 150, 64, -50.0f},        {-50, 150, 192, 50.0f}};
  for (const auto& c : cases) {
    float v = -1234.0f;
    ASSERT_TRUE(SampleToVelocity(c.minimum, c.maximum, c.sample, v)) << int(c.sample);
    EXPECT_FLOAT_EQ(v, c.velocity) << c.minimum << ".." << c.maximum << " sample " << int(c.sample);
  }
  float untouched = 5.0f;
  EXPECT_FALSE(SampleToVelocity(10, 10, 3, untouched)) << "an empty range";
  EXPECT_EQ(untouched, 5.0f);
}

}  // namespace
