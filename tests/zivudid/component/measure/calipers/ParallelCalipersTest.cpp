// Parallel lines on the small headless screen: the axis the first point and
// the knob's direction give, the points sliding along it, the gaps between
// them by the image's scale, and the lines kept with the image.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "src/kernel/HInputMails.h"
#include "support/CaliperScreen.h"
#include "zivudid/component/measure/calipers/HParallelDrawer.h"
#include "zivudid/component/measure/calipers/HRulerStore.h"
#include "zivudid/framework/arch/HInputResManager.h"
#include "zivudid/peripheral/file/HDataSet.h"

namespace parallel_calipers {

using namespace ParallelGeometry;

TEST(ParallelGeometry, TicksCrossTheAxisAndPointsSlideTowardsItsStart) {
  EXPECT_EQ(PerpendicularTick(HLine(HPoint(0, 0), HPoint(50, 50)), HPoint(100, 100), 16),
            HLine(HPoint(94, 106), HPoint(105, 95)))
      << "the end is worked out from the rounded start";
  EXPECT_EQ(PerpendicularTick(HLine(HPoint(5, 0), HPoint(5, 90)), HPoint(40, 30), 16),
            HLine(HPoint(32, 30), HPoint(48, 30)));
  EXPECT_EQ(PerpendicularTick(HLine(HPoint(0, 7), HPoint(90, 7)), HPoint(40, 30), 16),
            HLine(HPoint(40, 22), HPoint(40, 38)));
  const struct {
    HLine line;
    HPoint from;
    float d;
    HPoint want;
  } along[] = {
      {HLine(HPoint(10, 140), HPoint(10, 20)), HPoint(10, 20), 30, HPoint(10, 50)},    // start below
      {HLine(HPoint(10, 0), HPoint(10, 90)), HPoint(10, 90), 30, HPoint(10, 60)},      // start above
      {HLine(HPoint(0, 40), HPoint(100, 40)), HPoint(100, 40), 25, HPoint(75, 40)},    // start left
      {HLine(HPoint(0, 0), HPoint(100, 50)), HPoint(100, 50), 22.36068f, HPoint(80, 40)},  // shallow
      {HLine(HPoint(0, 0), HPoint(50, 100)), HPoint(50, 100), 22.36068f, HPoint(40, 80)},  // steep
  };
  for (const auto& c : along) EXPECT_EQ(PointAlongAxis(c.line, c.from, c.d), c.want) << c.want.x << "," << c.want.y;
  const HLine down(HPoint(10, 140), HPoint(10, 20));
  EXPECT_TRUE(IsOnAxisSide(down, HPoint(60, 30)));
  EXPECT_FALSE(IsOnAxisSide(down, HPoint(10, 20))) << "the first point itself";
  EXPECT_FALSE(IsOnAxisSide(down, HPoint(10, 5)));
  std::vector<HPoint> points = {HPoint(10, 20), HPoint(10, 90), HPoint(12, 40), HPoint(9, 60)};
  SortAlongAxis(points);
  EXPECT_EQ(points, (std::vector<HPoint>{HPoint(10, 20), HPoint(12, 40), HPoint(9, 60), HPoint(10, 90)}));
}

class ParallelCalipers : public CaliperScreen {
 protected:
  ParallelCalipers() {
    new HMultiEncResManager(screen, KNOB_MANAGER_ID);
    HParallelDrawer::SetLastDirection(0);
  }
  void Knob(int32_t steps) { panel.SendMail(KNOB_MANAGER_ID, INPUT_MAIL_KNOB_STEP, steps > 0 ? 2 : 3, std::abs(steps)); }
  // A parallel ruler of the method asking for the meanings; it holds the
  // trackball and the knob as the measurement layer gives them.
  std::unique_ptr<HRuler> Ruler(std::vector<int32_t> meanings, int32_t method = 12) {
    HRulerRequest r;
    r.methodCode = method;
    r.meanings = std::move(meanings);
    std::unique_ptr<HRuler> ruler(CreateCaliperRuler(screen, &view, r));
    if (ruler) ruler->AcquireTrackball();
    return ruler;
  }
  static HParallelDrawer* Drawer(HRuler& ruler) { return static_cast<HRulerParallel&>(ruler).Parallel(); }
  static std::vector<HRulerValue> Results(HRuler& ruler) {
    std::vector<HRulerValue> set;
    ruler.FillResults(set);
    return set;
  }
  // The ruler kept with an image and drawn again from it.
  std::unique_ptr<HRuler> KeptAndRestored(const HRuler& ruler) {
    HDataSet stored(TAG_KIND_INT);
    EXPECT_TRUE(WriteRulers({&ruler}, &stored));
    std::vector<std::unique_ptr<HRuler>> back = RestoreRulers(screen, &view, &stored);
    EXPECT_EQ(back.size(), 1u);
    return back.empty() ? nullptr : std::move(back.front());
  }
  static void ExpectSameTicks(HRuler& restored, HRuler& kept) {
    for (int32_t i = 0; i < 5; ++i)
      EXPECT_EQ(Drawer(restored)->ShapePoints(HParallelDrawer::kFirstTickPattern + i),
                Drawer(kept)->ShapePoints(HParallelDrawer::kFirstTickPattern + i))
          << i;
  }
  // Sets the first point, then one point for each pointer position.
  static void Place(HRuler& ruler, HPoint first, const std::vector<HPoint>& pointers) {
    ruler.MoveTo(first.x, first.y);
    ruler.SetPoint(first.x, first.y);
    for (HPoint p : pointers) {
      ruler.MoveTo(p.x, p.y);
      ruler.SetPoint(ruler.GetCursor().x, ruler.GetCursor().y);
    }
  }
  HObject panel;
};

// Lines at y = 20, 50 and 90 over one column: gaps of 30 and 40 pixels,
// 3 and 4 mm at 0.1 mm a pixel; the third point ends a three-line ruler.
// Turned 90 degrees by the knob the lines stand upright and the axis runs
// to the left; a pointer off the axis puts the point on it at the pointer's
// distance.
TEST_F(ParallelCalipers, TheGapsBetweenNeighbouringLinesAlongTheAxis) {
  const struct {
    const char* name;
    int32_t knob;
    HPoint first;
    std::vector<HPoint> pointers;
    std::vector<HPoint> points;
  } cases[] = {
      {"across", 0, HPoint(100, 20), {HPoint(100, 50), HPoint(100, 90)}, {HPoint(100, 20), HPoint(100, 50), HPoint(100, 90)}},
      {"upright", 90, HPoint(150, 60), {HPoint(120, 60), HPoint(94, 102)}, {HPoint(150, 60), HPoint(120, 60), HPoint(80, 60)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<HRuler> ruler = Ruler({0, 1});
    ASSERT_NE(ruler, nullptr);
    ASSERT_STREQ(ruler->GetClassName(), "HRulerParallel");
    EXPECT_EQ(ruler->GetHelpText(), "[Set] First point");
    ASSERT_EQ(Drawer(*ruler)->GetMaximum(), 3);
    // A knob mail carries fewer than 24 steps.
    for (int32_t turned = 0; turned < c.knob; turned += 18) Knob(18);
    EXPECT_EQ(Drawer(*ruler)->GetDirection(), c.knob);
    // The cross's line along the direction follows the cursor, dashed (8
    // pixels drawn, 7 left) from border to border.
    ruler->MoveTo(c.first.x, c.first.y);
    const std::vector<HPoint> cross = Drawer(*ruler)->ShapePoints(HParallelDrawer::kLinePattern);
    ASSERT_FALSE(cross.empty());
    for (HPoint q : cross) EXPECT_EQ(c.knob == 0 ? q.y : q.x, c.knob == 0 ? c.first.y : c.first.x);
    const HRect region = view.GetImageRegion();
    const int32_t across = c.knob == 0 ? region.Width() : region.Height();
    EXPECT_GT(static_cast<int32_t>(cross.size()), across / 2) << "border to border";
    EXPECT_LT(static_cast<int32_t>(cross.size()), across * 10 / 15) << "dashed";
    Place(*ruler, c.first, c.pointers);
    ASSERT_TRUE(ruler->IsFinished());
    EXPECT_EQ(Drawer(*ruler)->GetPoints(), c.points);
    const std::vector<HRulerValue> set = Results(*ruler);
    ASSERT_EQ(set.size(), 2u);
    EXPECT_EQ(set[0].meaning, 0);
    EXPECT_NEAR(set[0].value, 3.0f, 1e-5f);
    EXPECT_EQ(set[1].meaning, 1);
    EXPECT_NEAR(set[1].value, 4.0f, 1e-5f);
    EXPECT_EQ(set[0].unit, 3002);
    for (int32_t i = 0; i < 3; ++i)
      EXPECT_FALSE(Drawer(*ruler)->ShapePoints(HParallelDrawer::kFirstTickPattern + i).empty()) << "tick " << i;
    EXPECT_FALSE(Drawer(*ruler)->ShapePoints(HParallelDrawer::kAxisPattern).empty());
    EXPECT_EQ(HParallelDrawer::LastDirection(), 0) << "the next ruler starts across again";
    Drawer(*ruler)->ShowCross(false);
    EXPECT_TRUE(Drawer(*ruler)->ShapePoints(HParallelDrawer::kLinePattern).empty()) << "the cross cleared";
  }
}

TEST_F(ParallelCalipers, TheOtherSideOfTheFirstPointKeepsThePointOnIt) {
  std::unique_ptr<HRuler> ruler = Ruler({0, 1, 2, 3});
  Place(*ruler, HPoint(100, 60), {});
  EXPECT_EQ(ruler->GetHelpText(), "[Set] Next point;[Change] Switch");
  ruler->MoveTo(100, 80);
  EXPECT_EQ(ruler->GetCursor(), HPoint(100, 80));
  ruler->MoveTo(100, 40);
  EXPECT_EQ(ruler->GetCursor(), HPoint(100, 60)) << "above the first point";
}

// Five points at most; a [Set] again on the last point without a move ends
// the drawing with the points so far, and back takes the last point away.
TEST_F(ParallelCalipers, ARepeatedSetEndsTheDrawingAndBackTakesThePointsAway) {
  std::unique_ptr<HRuler> ruler = Ruler({0, 1, 2, 3});
  ASSERT_EQ(Drawer(*ruler)->GetMaximum(), 5);
  Place(*ruler, HPoint(60, 10), {HPoint(60, 30), HPoint(60, 45)});
  ASSERT_EQ(Drawer(*ruler)->GetPointCount(), 3);
  ruler->Back();
  EXPECT_EQ(Drawer(*ruler)->GetPointCount(), 2);
  EXPECT_EQ(ruler->GetCursor(), HPoint(60, 45)) << "the cursor on the point taken away";
  EXPECT_TRUE(Drawer(*ruler)->ShapePoints(HParallelDrawer::kFirstTickPattern + 2).empty());
  ruler->SetPoint(60, 45);
  ruler->SetPoint(60, 45);
  ASSERT_TRUE(ruler->IsFinished()) << "the same point again";
  EXPECT_EQ(Drawer(*ruler)->GetPointCount(), 3);

  std::unique_ptr<HRuler> two = Ruler({0});
  Place(*two, HPoint(60, 10), {HPoint(60, 30)});
  EXPECT_TRUE(two->IsFinished()) << "two lines end with the second point";

  std::unique_ptr<HRuler> back = Ruler({0, 1});
  Place(*back, HPoint(60, 10), {HPoint(60, 30)});
  back->Back();
  back->Back();
  EXPECT_EQ(back->GetHelpText(), "[Set] First point");
  EXPECT_EQ(Drawer(*back)->GetPointCount(), 0);
}

// Code 13 (the M strip's) keeps the lines across whatever the knob does.
TEST_F(ParallelCalipers, TheMModeLinesDoNotTurn) {
  HParallelDrawer::SetLastDirection(40);
  std::unique_ptr<HRuler> ruler = Ruler({0}, 13);
  ASSERT_STREQ(ruler->GetClassName(), "HRulerParallel");
  EXPECT_EQ(ruler->KnobState(), 0);
  Knob(30);
  EXPECT_EQ(Drawer(*ruler)->GetDirection(), 0);
}

// The lines come back point for point with their gaps; a count beyond five
// lines, a negative or huge count and a point of another length refuse the
// record.
TEST_F(ParallelCalipers, KeptLinesComeBackAndADamagedRecordIsRefused) {
  std::unique_ptr<HRuler> ruler = Ruler({0, 1, 2, 3});
  Place(*ruler, HPoint(100, 20), {HPoint(100, 35), HPoint(100, 60), HPoint(100, 100), HPoint(100, 130)});
  ASSERT_TRUE(ruler->IsFinished());
  std::unique_ptr<HRuler> back = KeptAndRestored(*ruler);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(Drawer(*back)->GetPoints(), Drawer(*ruler)->GetPoints());
  EXPECT_EQ(Drawer(*back)->GetFinish(), Drawer(*ruler)->GetFinish());
  const std::vector<HRulerValue> set = Results(*back);
  ASSERT_EQ(set.size(), 4u);
  const float gaps[] = {1.5f, 2.5f, 4.0f, 3.0f};
  for (size_t i = 0; i < set.size(); ++i) EXPECT_NEAR(set[i].value, gaps[i], 1e-5f) << i;
  ExpectSameTicks(*back, *ruler);

  const auto count = [](int32_t n) {
    const auto u = static_cast<uint32_t>(n);
    return std::vector<uint8_t>{static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8), static_cast<uint8_t>(u >> 16),
                                static_cast<uint8_t>(u >> 24)};
  };
  const struct {
    const char* name;
    int32_t tag;
    std::vector<uint8_t> bytes;
  } damage[] = {{"count -1", 2, count(-1)},          {"count 2^31-1", 2, count(0x7FFFFFFF)},
                {"six points", 2, count(6)},         {"count of 2 bytes", 2, {5, 0}},
                {"a point of 2 bytes", 4, {1, 2}},   {"first point of 8 bytes", 0, {1, 2, 3, 4, 5, 6, 7, 8}}};
  for (const auto& d : damage) {
    SCOPED_TRACE(d.name);
    HDataSet kept(TAG_KIND_INT);
    HPersistParallel shape;
    shape.first = HPoint(-3, 300);
    shape.points = {HPoint(1, 1), HPoint(2, 2), HPoint(3, 3), HPoint(4, 4), HPoint(5, 5)};
    ASSERT_TRUE(shape.WriteTo(&kept, 10));
    HGroupElement* group = FindIntTagGroup(&kept, 10);
    ASSERT_NE(group, nullptr);
    ASSERT_TRUE(group->RemoveChild(HIntIDTag(d.tag)));
    ASSERT_TRUE(AddIntTagValue(d.bytes.data(), static_cast<int32_t>(d.bytes.size()), d.tag, group));
    HPersistParallel read;
    read.points = {HPoint(9, 9)};
    EXPECT_FALSE(read.ReadFrom(&kept, 10));
    EXPECT_EQ(read.points, std::vector<HPoint>{HPoint(9, 9)}) << "nothing half-filled";
  }
}

// Lines touched where the finger lands, off the axis and across it more
// than along it, come back in the order they were kept, on the same axis,
// with the same gaps and ticks.
TEST_F(ParallelCalipers, TouchedLinesComeBackInTheOrderTheyWereKept) {
  std::unique_ptr<HRuler> ruler = Ruler({0, 1, 2, 3});
  for (HPoint p : {HPoint(40, 30), HPoint(100, 30), HPoint(100, 90), HPoint(40, 90), HPoint(70, 60)})
    ruler->SetPointFromPointer(p.x, p.y);
  ASSERT_TRUE(ruler->IsFinished());
  std::unique_ptr<HRuler> back = KeptAndRestored(*ruler);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(Drawer(*back)->GetPoints(), Drawer(*ruler)->GetPoints());
  EXPECT_EQ(Drawer(*back)->GetAxis(), Drawer(*ruler)->GetAxis());
  const std::vector<HRulerValue> kept = Results(*ruler), restored = Results(*back);
  ASSERT_EQ(restored.size(), kept.size());
  for (size_t i = 0; i < kept.size(); ++i) EXPECT_EQ(restored[i].value, kept[i].value) << i;
  ExpectSameTicks(*back, *ruler);
}

}  // namespace parallel_calipers
