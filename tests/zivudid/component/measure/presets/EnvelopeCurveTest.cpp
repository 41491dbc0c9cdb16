// The curve through a spectral envelope: each run between two columns split
// at its midpoint, the first column's marks standing at the second's x,
// heights past the baseline one row further out, the start row handed back
// in the first code; nothing written past the caller's room.
#include <gtest/gtest.h>

#include <vector>

#include "zivudid/component/measure/presets/HMeasInterfaces.h"

namespace {

struct Case {
  const char* name;
  std::vector<int16_t> codes;
  int32_t top, bottom, baseline;
  bool inverted;
  int32_t capacity;
  std::vector<HPoint> want;
  int16_t startRow;
};

TEST(EnvelopeCurve, RunsSplitAtTheirMidpointsAndMappedToRows) {
  const Case cases[] = {
      {"rising", {10, 20}, 0, 257, 0, false, 16,
       {{101, 245}, {101, 244}, {101, 243}, {101, 242}, {101, 241}, {101, 240}, {101, 235}}, 245},
      {"falling", {20, 10}, 0, 257, 0, false, 16, {{101, 239}, {101, 238}, {101, 237}, {101, 236}, {101, 235}, {101, 245}},
       235},
      {"level", {10, 10}, 0, 257, 0, false, 16, {{101, 245}, {101, 245}}, 245},
      {"across the baseline", {127, 130}, 0, 257, 128, false, 16, {{101, 129}, {101, 128}, {101, 125}}, 129},
      {"inverted", {10, 20}, 10, 267, 0, true, 16,
       {{101, 20}, {101, 21}, {101, 22}, {101, 23}, {101, 24}, {101, 25}, {101, 30}}, 20},
      {"a leading sample without a code", {-1, 10, 20}, 0, 257, 0, false, 16,
       {{102, 245}, {102, 244}, {102, 243}, {102, 242}, {102, 241}, {102, 240}, {102, 235}}, 245},
      {"no more room than three points", {10, 20}, 0, 257, 0, false, 3, {{101, 245}, {101, 244}, {101, 243}}, 245},
  };
  HShapeDrawerInterface drawer;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<int16_t> xs;
    for (size_t i = 0; i < c.codes.size(); ++i) xs.push_back(static_cast<int16_t>(100 + i));
    std::vector<int16_t> codes = c.codes;
    // One sentinel past the room given.
    std::vector<HPoint> points(static_cast<size_t>(c.capacity) + 1, HPoint(-7, -7));
    HEnvelopeCurveArgs args;
    args.xs = xs.data();
    args.codes = codes.data();
    args.count = static_cast<int32_t>(codes.size());
    args.points = points.data();
    args.capacity = c.capacity;
    args.baselineCode = c.baseline;
    args.areaTop = c.top;
    args.areaBottom = c.bottom;
    args.inverted = c.inverted;
    drawer.RasteriseTrace(args);
    ASSERT_EQ(args.count, static_cast<int32_t>(c.want.size()));
    EXPECT_EQ(std::vector<HPoint>(points.begin(), points.begin() + args.count), c.want);
    EXPECT_EQ(points[static_cast<size_t>(c.capacity)], HPoint(-7, -7)) << "nothing past the room";
    EXPECT_EQ(codes[0], c.startRow);
  }
}

// No samples, an area one row high, or no sample with a code: nothing is
// written and the count and codes stay.
TEST(EnvelopeCurve, NothingToDrawLeavesEverythingAsItWas) {
  const struct {
    const char* name;
    std::vector<int16_t> codes;
    int32_t count, bottom;
  } cases[] = {
      {"no samples", {10, 20}, 0, 257},
      {"one row high", {10, 20}, 2, 1},
      {"every code negative", {-1, -5}, 2, 257},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int16_t xs[2] = {1, 2};
    std::vector<int16_t> codes = c.codes;
    HPoint points[4];
    HEnvelopeCurveArgs args;
    args.xs = xs;
    args.codes = codes.data();
    args.count = c.count;
    args.points = points;
    args.capacity = 4;
    args.areaBottom = c.bottom;
    BuildEnvelopeCurvePoints(args);
    EXPECT_EQ(args.count, c.count);
    EXPECT_EQ(codes, c.codes);
    EXPECT_EQ(points[0], HPoint());
  }
}

}  // namespace
