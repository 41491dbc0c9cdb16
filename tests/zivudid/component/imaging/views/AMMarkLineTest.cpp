// The anatomical M sampling lines over the B image: which lines exist in
// which colour, the arrowhead's direction and redraws that start afresh.
#include <gtest/gtest.h>

#include "FakeMarkImage.h"
#include "OverlayGeometry.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/imaging/views/HAnatomicMMarkLines.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"

namespace {

// Answers the anatomical M face query with its face.
class FakeAMImage : public HObject {
 public:
  FakeAMImage() : HObject(nullptr, AM_IMAGE_TRANSMITTER_ID) {}
  void OnMail(HMessage& r) override {
    if (r.mailId == IMG_MAIL_QUERY_PROXY && r.param == IMG_PROXY_AM)
      r.result = reinterpret_cast<intptr_t>(static_cast<const HImgQueryProxy*>(&face));
  }
  FakeAMFace face;
};

// The B image area's place: it answers the B converter.
class AMCanvas : public HGraphGroup {
 public:
  explicit AMCanvas(HCoordiConvert* c) : HGraphGroup(nullptr, -1, 100, 50, 400, 300), convert(c) {}
  void OnChildNotify(HChildMessage& r) override {
    if (r.mailId == 4023) r.result = reinterpret_cast<intptr_t>(convert);
  }
  HCoordiConvert* convert;
};

class AMMarkLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HLayoutInfoFile::Instance().Clear();
    HLayoutInfoFile::Instance().SetValue("Kavrin_MOVE_LINE_COLOR", static_cast<int32_t>(kMoveColour));
    HAMViewLineSet& set = image.face.lines;
    set.linesOn = true;
    set.lines[0] = {1, true, 0, points[0]};
    set.lines[1] = {2, true, 0, points[1]};
    set.lines[2] = {0, false, 0, points[2]};
  }
  void TearDown() override { delete group; }

  struct FreshIds {
    FreshIds() { ResetObjectIds(); }
  } freshIds;
  FakeAMImage image;
  OverlayGeometry geometry{100, 50};
  AMCanvas canvas{&geometry.convert};
  // Ends, then handle, in millimetres: one pixel each; x counts from the
  // area's centre column, 50.5 mm in (so -40.5 is 10 mm from the left).
  double points[3][6] = {{-40.5, 10, -40.5, 60, -30.5, 30},
                         {-10.5, 20, 39.5, 20, 9.5, 25},
                         {-45.5, 5, -0.5, 50, -20.5, 30}};
  HAnatomicMMarkLineGroup* group = new HAnatomicMMarkLineGroup(&canvas, -1, &canvas);
};

TEST_F(AMMarkLineTest, LinesFollowTheirStatesTheSelectedOneOnTop) {
  // An unselected pattern made later would lie above the selected one.
  group->UpdateFromProxy();
  ASSERT_NE(group->GetLine(0), nullptr);
  ASSERT_NE(group->GetLine(1), nullptr);
  EXPECT_EQ(group->GetLine(2), nullptr);
  EXPECT_EQ(group->GetLine(0)->GetPattern()->GetColor(), kMoveColour);
  EXPECT_EQ(group->GetLine(1)->GetPattern()->GetColor(), AM_LINE_COLOR);
  EXPECT_TRUE(group->GetLine(0)->GetPattern()->IsLastChild());

  // The same data again draws the same points, not twice as many.
  const PointSet first = PointsOf(group->GetLine(1)->GetPattern());
  const int32_t count = group->GetLine(1)->GetPattern()->GetPointCount();
  group->UpdateFromProxy();
  EXPECT_EQ(PointsOf(group->GetLine(1)->GetPattern()), first);
  EXPECT_EQ(group->GetLine(1)->GetPattern()->GetPointCount(), count);

  struct Case {
    const char* name;
    bool on, suppressed;
  };
  for (const Case& c : {Case{"suppressed", true, true}, Case{"off", false, false}}) {
    SCOPED_TRACE(c.name);
    image.face.lines.linesOn = c.on;
    image.face.lines.linesSuppressed = c.suppressed;
    group->UpdateFromProxy();
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(group->GetLine(i), nullptr);
    image.face.lines.linesOn = true;
    image.face.lines.linesSuppressed = false;
    group->UpdateFromProxy();
  }
}

TEST_F(AMMarkLineTest, TheArrowheadPointsBackAlongTheLine) {
  EXPECT_NEAR(AMLineAngle({0, 0}, {0, 10}), 90, 1e-5);
  EXPECT_NEAR(AMLineAngle({10, 0}, {0, 10}), 135, 1e-5);
  EXPECT_NEAR(AMLineAngle({0, 0}, {10, 10}), 45, 1e-5);
  group->UpdateFromProxy();
  // Line 0 runs straight down to (110, 110): its strokes come back up six
  // pixels, either side of it; the circle of radius 3 sits on (120, 80).
  const PointSet drawn = PointsOf(group->GetLine(0)->GetPattern());
  int32_t below = 0, aboveLeft = 0, aboveRight = 0;
  for (const auto& [x, y] : drawn) {
    if (y > 110) ++below;
    if (y >= 104 && y < 110 && x < 110) ++aboveLeft;
    if (y >= 104 && y < 110 && x > 110) ++aboveRight;
  }
  EXPECT_EQ(below, 0);
  EXPECT_GT(aboveLeft, 0);
  EXPECT_GT(aboveRight, 0);
  EXPECT_TRUE(drawn.count({117, 80}) && drawn.count({123, 80}) && drawn.count({120, 77}) && drawn.count({120, 83}));
}

}  // namespace
