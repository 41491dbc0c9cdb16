// The box outline of a scan view finder: its style per finder state (exact
// dashes and corner handles on a small box), the scan shapes it draws for,
// and its redraw on a finder state change.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "FakeMarkImage.h"
#include "OverlayGeometry.h"
#include "zivudid/component/imaging/views/HScanViewFinder.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"

namespace {


// Answers the finder-state question for one image.
class FakeFinder : public HObject {
 public:
  FakeFinder() : HObject(nullptr, COLOR_BOX_FINDER_ID) {}
  void OnMail(HMessage& r) override {
    if (r.mailId == FINDER_STATE_QUERY && r.data == imageId) r.result = state;
  }
  int32_t imageId = 0;
  intptr_t state = 0;
};

class ScanFinderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HLayoutInfoFile::Instance().Clear();
    HLayoutInfoFile::Instance().SetValue("Kavrin_MOVE_LINE_COLOR", static_cast<int32_t>(kMoveColour));
    finder.imageId = image.face.id;
    // The box: lines 2 to 24, samples 3 to 8.
    image.face.colorBox = {2, 24, 3, 8};
  }
  // The owner deletes its finders before its children go.
  void TearDown() override { delete boxFinder; }
  HColorBoxFinder& Finder() {
    if (!boxFinder)
      boxFinder = new HColorBoxFinder(&area, -1, &area, &image.face, &geometry.convert, COLOR_BOX_FINDER_ID);
    return *boxFinder;
  }
  std::vector<std::string> Drawn() { return Picture(PointsOf(Finder().GetPattern()), 100, 50, 27, 11); }

  struct FreshIds {
    FreshIds() { ResetObjectIds(); }
  } freshIds;
  FakeMarkImage image{3737};
  FakeFinder finder;
  OverlayGeometry geometry{100, 50};
  HGraphGroup area{nullptr, -1, 100, 50, 400, 300};
  HColorBoxFinder* boxFinder = nullptr;
};

// The box's outline in each style, over lines 2 to 24 and samples 3 to 8.
struct StylePictures {
  std::vector<std::string> solid = {
      "...........................", "...........................", "...........................",
      "..#######################..", "..#.....................#..", "..#.....................#..",
      "..#.....................#..", "..#.....................#..", "..#######################..",
      "...........................", "..........................."};
  // Moving: 2 on, 1 off with a 2 x 2 pen, so the gaps close.
  std::vector<std::string> moving = {
      "...........................", "...........................", ".########################..",
      ".########################..", ".##....................##..", ".##....................##..",
      ".##....................##..", ".########################..", ".########################..",
      "...........................", "..........................."};
  // Sizing: 4 on, 2 off with a 2 x 2 pen, and a 5 x 5 handle on each corner.
  std::vector<std::string> sizing = {
      "...........................", "#####.................#####", "###########.#####.#######.#",
      "###########.#####.#######.#", "###.#.................###.#", "#####.................#####",
      "#####.................#####", "########.#####.##########.#", "########.#####.##########.#",
      "#...#.................#...#", "#####.................#####"};
  std::vector<std::string> none = std::vector<std::string>(11, std::string(27, '.'));
};

TEST_F(ScanFinderTest, EachFinderStateHasItsStyle) {
  const StylePictures pictures;
  const std::vector<std::string>& solid = pictures.solid;
  const std::vector<std::string>& moving = pictures.moving;
  const std::vector<std::string>& sizing = pictures.sizing;
  struct Case {
    int32_t state;
    uint32_t colour;
    std::vector<std::string> picture;
  };
  const Case cases[] = {
      {0, FINDER_IDLE_COLOR, solid},
      {4, kMoveColour, solid},
      {1, kMoveColour, moving},
      {2, kMoveColour, sizing},
      {3, 0x123456, pictures.none},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    finder.state = c.state;
    Finder().GetPattern()->SetColor(0x123456);
    Finder().Update();
    EXPECT_EQ(Finder().GetPattern()->GetColor(), c.colour);
    EXPECT_EQ(Drawn(), c.picture);
  }
}

// A finder's drawing side whose box is a rectangle on the screen: the same
// styles over the rectangle's corners, each in its own colour, drawn again
// at every change the finder announces and asked for its own image only.
class RectangleFinder : public HImageViewFinderBase {
 public:
  static constexpr HFinderColours kColours{0x111111, 0x222222, 0x333333};
  RectangleFinder(HGraphObject* area, intptr_t image)
      : HImageViewFinderBase(nullptr, -1, area, image, COLOR_BOX_FINDER_ID, kColours) {}

 protected:
  HRect GetBoxRect() const override { return {102, 53, 124, 58}; }
};

TEST_F(ScanFinderTest, ARectangleFinderDrawsEachStyleInItsColourAtEachAnnouncement) {
  const StylePictures pictures;
  struct Case {
    int32_t state;
    uint32_t colour;
    std::vector<std::string> picture;
  };
  const Case cases[] = {
      {0, RectangleFinder::kColours.inactive, pictures.solid}, {1, RectangleFinder::kColours.dragging, pictures.moving},
      {2, RectangleFinder::kColours.sizing, pictures.sizing},  {4, RectangleFinder::kColours.sizing, pictures.solid},
      {3, 0x123456, pictures.none},
  };
  for (const intptr_t user : {static_cast<intptr_t>(image.face.id), intptr_t{9}}) {
    RectangleFinder rectangle(&area, user);
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "state " << c.state << " for " << user);
      finder.state = c.state;
      rectangle.GetPattern()->SetColor(0x123456);
      finder.PublishMail(FINDER_CHANGE_STATE, 0, 0);
      const bool mine = user == image.face.id;
      EXPECT_EQ(rectangle.GetPattern()->GetColor(), mine ? c.colour : RectangleFinder::kColours.inactive);
      EXPECT_EQ(Picture(PointsOf(rectangle.GetPattern()), 100, 50, 27, 11), mine ? c.picture : pictures.solid);
    }
  }
}

TEST_F(ScanFinderTest, OnlyTheScanShapesWithARegionAreDrawn) {
  struct Case {
    int32_t shape;
    bool drawn;
  };
  // 1 linear and 2 trapezoid take four sides; another shape leaves the old
  // drawing as it was.
  for (const Case& c : {Case{1, true}, Case{2, true}, Case{-1, false}, Case{5, false}}) {
    SCOPED_TRACE(c.shape);
    image.face.scanShape = c.shape;
    Finder().GetPattern()->ClearPoints();
    Finder().GetPattern()->AppendPoint(300, 300);
    Finder().Update();
    EXPECT_EQ(PointsOf(Finder().GetPattern()).count({300, 300}), c.drawn ? 0u : 1u);
    EXPECT_EQ(Finder().GetPattern()->GetPointCount() > 1, c.drawn);
  }
}

TEST_F(ScanFinderTest, AFinderStateChangeRedrawsOnlyWhenTheStateDiffers) {
  finder.state = 2;
  Finder().Update();
  HMessage stateChange(nullptr, 0, FINDER_CHANGE_STATE, 65, 0);
  Finder().OnMail(stateChange);  // the state it had at construction
  EXPECT_EQ(Finder().GetFinderState(), 2);
  Finder().GetPattern()->ClearPoints();
  Finder().OnMail(stateChange);
  EXPECT_EQ(Finder().GetPattern()->GetPointCount(), 0) << "an unchanged state redrew";

  finder.state = 0;
  Finder().OnMail(stateChange);
  EXPECT_EQ(Finder().GetFinderState(), 0);
  EXPECT_EQ(Finder().GetPattern()->GetColor(), FINDER_IDLE_COLOR);
  EXPECT_GT(Finder().GetPattern()->GetPointCount(), 0);
  EXPECT_FALSE(Finder().GetPattern()->IsAttached());
}

// A sector box on a phased scan (90 degrees over 65 lines, apex at the
// area's top centre): an annulus sector through the box's corners.
TEST(ArcScanRegion, TheSectorRunsThroughTheBoxCorners) {
  OverlayGeometry fan{100, 50};
  fan.g.ProbeType = 2;
  fan.g.LinearWidth = 0;
  fan.g.SectorAngle = 3.1415926 / 2;
  fan.g.LineCount = 65;
  fan.g.AreaWidth = 400;
  fan.g.LineLast = 64;
  struct Box : HScanRange {
    int32_t GetNearDepth() const override { return 100; }
    int32_t GetFarDepth() const override { return 200; }
    float GetStartLine() const override { return 16; }
    float GetEndLine() const override { return 48; }
  } box;
  HArcScanRegion region;
  region.Build(fan.convert, box);
  UVectorExport sink;
  region.DrawOutline(&sink, 6);
  ASSERT_FALSE(sink.points.empty());
  const HPoint apex = fan.convert.GetOriginPoint();
  PointSet drawn;
  for (HPoint p : sink.points) {
    drawn.insert({p.x, p.y});
    const double r = std::hypot(p.x - apex.x, p.y - apex.y);
    EXPECT_GE(r, 99.0);
    EXPECT_LE(r, 202.0);
    EXPECT_GE(p.y, apex.y + 90) << "the sector opens downwards";
  }
  const HRangeCorners corners = RangeCorners(fan.convert, box);
  for (HPoint c : corners.p) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    bool near = false;
    for (int32_t dx = -1; dx <= 1; ++dx)
      for (int32_t dy = -1; dy <= 1; ++dy) near = near || drawn.count({c.x + dx, c.y + dy});
    EXPECT_TRUE(near);
  }
}

}  // namespace
