// The trackball cursor's marks: the table of eight styles in five sizes,
// the set a ruler chooses from its caliper and the mark-size setting, and
// the cursor a drawer's strategy gives as the moving point goes away from
// the fixed one and comes back.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "zivudid/component/measure/calipers/HCursorShapeSet.h"
#include "zivudid/component/measure/calipers/HShapeDrawer.h"
#include "zivudid/component/measure/model/HMeasMethods.h"
#include "zivudid/component/measure/presets/HMeasInterfaces.h"

namespace {

// Stored points count from the box's top-left corner, while dx and dy count from the cursor point,
// so the negative offset is turned round to convert. In an 8-pixel box the offset is -4, and
// Has(r, 1, 0) looks for the stored point (5, 4).
bool Has(const HCursorShapeRecord& r, int32_t dx, int32_t dy) {
  const int32_t x = -r.xOffset + dx, y = -r.yOffset + dy;
  return std::any_of(r.points.begin(), r.points.end(), [&](HCursorPoint p) { return p.dx == x && p.dy == y; });
}

TEST(CursorShapes, EachShapeLiesInItsBoxAndOnlyTheLargestLeavesTheAimedPixelFree) {
  for (int32_t style = 0; style < HCursorShapeSet::kStyles; ++style)
    for (int32_t size = 0; size < HCursorShapeSet::kSizes; ++size) {
      SCOPED_TRACE(std::to_string(style) + "/" + std::to_string(size));
      const HCursorShapeRecord* r = GetCursorShapePattern(style, size);
      ASSERT_NE(r, nullptr);
      // Sizes 0 to 4 give boxes of 6, 8, 10, 12 and 14 pixels.
      const int32_t box = 6 + 2 * size;
      // Style 1 keeps a 12 by 12 box at every size, and style 5 at size 3 is 12 wide but only 10
      // high. All these sides are even, so halving them for the offsets loses nothing.
      const int32_t w = style == 1 ? 12 : box, h = style == 1 ? 12 : (style == 5 && size == 3 ? 10 : box);
      EXPECT_EQ(r->boxWidth, w);
      EXPECT_EQ(r->boxHeight, h);
      EXPECT_EQ(r->xOffset, -w / 2) << "centred on the cursor point";
      EXPECT_EQ(r->yOffset, -h / 2);
      EXPECT_EQ(r->Colour(), 0x00B400B4u) << "red 180, blue 180";
      ASSERT_FALSE(r->points.empty());
      std::vector<std::pair<int, int>> seen;
      for (HCursorPoint p : r->points) {
        EXPECT_TRUE(p.dx >= 0 && p.dx < w && p.dy >= 0 && p.dy < h) << p.dx << "," << p.dy;
        seen.emplace_back(p.dx, p.dy);
      }
      // adjacent_find compares neighbours only, so a repeated pixel shows up only once the list is
      // sorted.
      std::sort(seen.begin(), seen.end());
      EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end()) << "no pixel twice";
      const bool crossing = style == 0 || style == 2 || style == 3 || style == 4 || style == 7;
      // Style 1 is open at every size and the crossing styles only at size 4; styles 5 and 6 cover
      // the cursor point at all five sizes.
      const bool open = style == 1 || (crossing && size == 4);
      EXPECT_EQ(Has(*r, 0, 0), !open) << "the cursor point";
      if (open) {
        for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) EXPECT_FALSE(Has(*r, dx, dy));
      }
    }
  // One step past either end of the table gives null; the lookup does not fall back to the nearest
  // shape, unlike GetShape further down.
  EXPECT_EQ(GetCursorShapePattern(8, 0), nullptr);
  EXPECT_EQ(GetCursorShapePattern(0, 5), nullptr);
  EXPECT_EQ(GetCursorShapePattern(-1, 0), nullptr);
}

class MarkSize : public HMeasPresetInfoAccessor {
 public:
  explicit MarkSize(int32_t size) : m_size(size) {}
  void GetExamReportTemplateId(int32_t, std::string&) override {}
  HReportTemplate* GetReportTemplate(const std::string&) override { return nullptr; }
  void GetReportTemplates(HReportTemplateList&) override {}
  bool SaveReportTemplates(const HReportTemplateList&) override { return false; }
  // Only option 20 carries the mark size; any other code answers -1.
  int32_t GetMeasOption(int32_t code) override { return code == 20 ? m_size : -1; }

 private:
  int32_t m_size;
};

TEST(CursorShapes, TheSetsColumnFollowsTheMarkSizeAndItsStyleTheUnlabelledCaliper) {
  struct Case {
    // The column runs against the setting: 0 gives 2 and 2 gives 0. The out-of-range 7 also lands
    // on column 0.
    int32_t setting, column;
  } cases[] = {{0, 2}, {1, 1}, {2, 0}, {7, 0}};
  for (const Case& c : cases) {
    GetMeasPresetInfoAccessorHolder().Set(new MarkSize(c.setting));
    std::unique_ptr<HCursorShapeSet> set(CreateRulerCursorShapes(3));
    // The accessor goes before the checks, so the column has to be settled while the set is
    // created. It also leaves the holder empty for the check without presets below.
    GetMeasPresetInfoAccessorHolder().DeleteHeld();
    EXPECT_EQ(set->GetColumn(), c.column) << "setting " << c.setting;
    EXPECT_EQ(set->GetEntry(), GetCursorShapePattern(3, c.column));
    // The highest column here is 2, so the larger shape is at most size 4, the last in the row.
    EXPECT_EQ(set->GetShape(2), GetCursorShapePattern(3, c.column + 2)) << "two sizes larger stays in the row";
  }
  EXPECT_EQ(GetRulerMarkSize(), 1) << "without presets";

  HCursorShapeSet set(2, 1);
  set.SetStyle(6);
  EXPECT_EQ(set.GetEntry(), GetCursorShapePattern(6, 1)) << "another style keeps the column";
  EXPECT_EQ(set.GetShape(9), GetCursorShapePattern(6, 4)) << "held to the largest size";

  HRulerRequest start;
  start.group = 3;
  start.label = "C";
  EXPECT_EQ(GetRulerMarkIndex(start), 1) << "a labelled caliper takes the first style";
  start.label = "";
  EXPECT_EQ(GetRulerMarkIndex(start), 3);
}

// One state: entering it resets the distance index; nothing else.
class OneState : public HShapeDrawer {
 public:
  // Build runs in this constructor's body because virtual calls made there reach the overrides
  // below; made from the base constructor they would not.
  OneState() : HShapeDrawer(nullptr, nullptr) { Build(); }

 protected:
  void CreatePatterns() override {}
  void CreateStates() override { AddState(new HShapeDrawerState); }
};

TEST(CursorShapes, TheStrategyIsMadeTwoSizesLargerAwayFromTheFixedPointAndAgainOnEntering) {
  OneState d;
  d.Start();
  EXPECT_EQ(d.GetCursorMarkShape(), nullptr) << "without a set the ruler keeps its own cross";
  d.SetCursorShapes(new HCursorShapeSet(4, 1));
  d.ApplyCursorStrategy();
  EXPECT_EQ(d.GetCursorMarkShape(), GetCursorShapePattern(4, 1));
  // The points are 16 pixels apart, just over the limit of 15, so the index becomes 1 and the size
  // goes from 1 to 3.
  d.UpdateNearIndex(HPoint(50, 50), HPoint(66, 50), 0);
  EXPECT_EQ(d.GetDistanceIndex(), 1);
  EXPECT_EQ(d.GetCursorMarkShape(), GetCursorShapePattern(4, 3)) << "away: two sizes larger";
  d.UpdateNearIndex(HPoint(50, 50), HPoint(70, 50), 0);
  EXPECT_EQ(d.GetCursorMarkShape(), GetCursorShapePattern(4, 3)) << "still away: unchanged";
  // Both axes differ by exactly 15, which still counts as near. The straight distance is about 21,
  // more than the 20 that was away a step earlier, so it is not what decides.
  d.UpdateNearIndex(HPoint(50, 50), HPoint(65, 35), 0);
  EXPECT_EQ(d.GetCursorMarkShape(), GetCursorShapePattern(4, 1)) << "back within 15 pixels";
  // Going away again gives the second Start an index of 1 to reset.
  d.UpdateNearIndex(HPoint(50, 50), HPoint(66, 50), 0);
  d.Start();
  EXPECT_EQ(d.GetDistanceIndex(), 0) << "entering a state starts near";
  EXPECT_EQ(d.GetCursorMarkShape(), GetCursorShapePattern(4, 1));
}

}  // namespace
