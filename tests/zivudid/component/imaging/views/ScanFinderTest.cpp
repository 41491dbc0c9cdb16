// The box outline of a scan view finder: its style per finder state (exact
// dashes and corner handles on a small box), the scan shapes it draws for,
// and its redraw on a finder state change.
#include <gtest/gtest.h>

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

TEST_F(ScanFinderTest, EachFinderStateHasItsStyle) {
  const std::vector<std::string> solid = {
      "...........................", "...........................", "...........................",
      "..#######################..", "..#.....................#..", "..#.....................#..",
      "..#.....................#..", "..#.....................#..", "..#######################..",
      "...........................", "..........................."};
  // Moving: 2 on, 1 off with a 2 x 2 pen, so the gaps close.
  const std::vector<std::string> moving = {
      "...........................", "...........................", ".########################..",
      ".########################..", ".##....................##..", ".##....................##..",
      ".##....................##..", ".########################..", ".########################..",
      "...........................", "..........................."};
  // Sizing: 4 on, 2 off with a 2 x 2 pen, and a 5 x 5 handle on each corner.
  const std::vector<std::string> sizing = {
      "...........................", "#####.................#####", "###########.#####.#######.#",
      "###########.#####.#######.#", "###.#.................###.#", "#####.................#####",
      "#####.................#####", "########.#####.##########.#", "########.#####.##########.#",
      "#...#.................#...#", "#####.................#####"};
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
      {3, 0x123456, std::vector<std::string>(11, std::string(27, '.'))},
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

}  // namespace
