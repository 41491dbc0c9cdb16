// The dual-B merge's two rules: which pairs of picture transforms may join,
// and how far each picture moves.
#include <gtest/gtest.h>

#include <cstdint>

#include "zivudid/component/imaging/image/HBImgMergeCtrl.h"

namespace {

using Geometry = HBImgMergeCtrl::Geometry;

TEST(BImgMerge, OnlyPicturesStandingAlikeAndUnzoomedJoin) {
  struct Case {
    const char* why;
    Geometry a, b;
    bool matches;
  };
  const Geometry plain{};
  const Case cases[] = {
      {"both plain", plain, plain, true},
      {"both mirrored left to right", {1, 0, true, false}, {1, 0, true, false}, true},
      {"one mirrored", {1, 0, true, false}, plain, false},
      {"one upside down", plain, {1, 0, false, true}, false},
      // A half turn stands as both flips.
      {"a half turn beside both flips", {1, 180, false, false}, {1, 0, true, true}, true},
      {"both half turned", {1, 180, false, false}, {1, 180, false, false}, true},
      {"a half turn beside a plain picture", {1, 180, false, false}, plain, false},
      {"a quarter turn", {1, 90, false, false}, {1, 90, false, false}, false},
      {"three quarters", plain, {1, 270, false, false}, false},
      {"zoomed", {1.2f, 0, false, false}, plain, false},
      {"a zoom within the tolerance", {1.00005f, 0, false, false}, plain, true},
  };
  for (const Case& c : cases) EXPECT_EQ(HBImgMergeCtrl::Matches(c.a, c.b), c.matches) << c.why;
}

TEST(BImgMerge, EachPictureMovesHalfTheGapInwards) {
  struct Case {
    const char* why;
    float spanA, spanB, scanned;
    int32_t view;
    bool apply;
    int32_t first, second;
  };
  const Case cases[] = {
      // 320 - 283 = 37: the halves round away from the middle.
      {"a gap of 37", 100, 100, 283.6f, 320, true, -19, 19},
      {"an even gap", 100, 100, 280, 320, true, -20, 20},
      {"no gap", 100, 100, 320, 320, true, 0, 0},
      {"wider than the view", 100, 100, 321, 320, false, 0, 0},
      {"spans 0.0005 apart still join", 100, 100.0005f, 280, 320, true, -20, 20},
      {"spans 0.002 apart do not", 100, 100.002f, 280, 320, false, 0, 0},
  };
  for (const Case& c : cases) {
    const HBImgMergeCtrl::Shifts s = HBImgMergeCtrl::ShiftsOf(c.spanA, c.spanB, c.scanned, c.view);
    EXPECT_EQ(s.apply, c.apply) << c.why;
    if (!c.apply) continue;
    EXPECT_EQ(s.first, c.first) << c.why;
    EXPECT_EQ(s.second, c.second) << c.why;
  }
}

}  // namespace
