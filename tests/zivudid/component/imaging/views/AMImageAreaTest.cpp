// The anatomical M image area: one indicator per active line, on its
// strip's bottom rows, under the newest sampled column; the M, PW and CW
// areas' one indicator; and the strips' axes.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "FakeCinePlayer.h"
#include "FakeMarkImage.h"
#include "OverlayGeometry.h"
#include "zivudid/component/imaging/image/HAMImg.h"
#include "zivudid/component/imaging/image/HImg.h"
#include "zivudid/component/imaging/views/HAMImageArea.h"
#include "zivudid/component/imaging/views/HTimeLineViews.h"

namespace {

class AMImageAreaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    face.id = 3886;
    face.height = 480;
    face.player = &player;
    // Lines 1 and 2 active, line 0 drawn but not shown in the image.
    face.lines.linesOn = true;
    face.lines.lines[0] = {2, false, 0, nullptr};
    face.lines.lines[1] = {1, true, 0, nullptr};
    face.lines.lines[2] = {2, true, 0, nullptr};
  }
  void Mail(int32_t mailId, uint16_t param) {
    HMessage change(nullptr, 0, mailId, param, 0);
    area.OnMail(change);
  }
  int32_t Left(int32_t line) const { return area.GetIndicator(line)->GetRect().left - area.GetRect().left; }

  FakeAMFace face;
  FakePlayer player;
  HGraphGroup view{nullptr, -1, 0, 0, 1368, 768};
  HAMImageArea area{&view, -1, &face};
};

TEST_F(AMImageAreaTest, IndicatorsSitOnTheBottomOfTheirStrips) {
  Mail(IMG_CHANGE_CINE_CURSOR, 1);
  EXPECT_EQ(area.GetIndicator(0), nullptr);
  ASSERT_NE(area.GetIndicator(1), nullptr);
  ASSERT_NE(area.GetIndicator(2), nullptr);
  // Zoom 1: gap 10, strips of (480 - 10) / 2 = 235.
  EXPECT_EQ(area.GetIndicator(1)->GetRect().Height(), 234);
  EXPECT_EQ(area.GetIndicator(2)->GetRect().Height(), 479);
  const HSinglePtn* triangle = area.GetIndicator(2)->GetPattern();
  EXPECT_EQ(triangle->GetPointCount(), 16);
  const PointSet points = PointsOf(triangle);
  const int32_t x0 = area.GetIndicator(2)->GetRect().left, bottom = area.GetRect().top + 478;
  EXPECT_TRUE(points.count({x0 + 3, bottom - 3}) && points.count({x0, bottom}) && points.count({x0 + 6, bottom}));

  Mail(IMG_CHANGE_CINE_CURSOR, 0);
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(area.GetIndicator(i), nullptr);
}

TEST_F(AMImageAreaTest, TheNewestColumnIsRightAlignedForAShortSweep) {
  struct Case {
    int32_t current, stored;
    int32_t left, movedLeft;  // at current, then ten positions back
  };
  // In a 400-pixel area: the column, three pixels left of it.
  for (const Case& c : {Case{100, 120, 376, 366}, Case{500, 600, 396, 396}, Case{50, 400, 46, 36},
                        Case{400, 400, 396, 386}}) {
    SCOPED_TRACE(c.current);
    player.current = c.current;
    player.count = c.stored;
    Mail(IMG_CHANGE_CINE_CURSOR, 1);
    EXPECT_EQ(Left(1), c.left);
    // A new position moves the indicators only for a shown-frame notice.
    player.current = c.current - 10;
    Mail(HImgIds::kBackendChanged, 1);
    EXPECT_EQ(Left(1), c.left);
    Mail(HImgIds::kBackendChanged, 0);
    EXPECT_EQ(Left(1), c.movedLeft);
    EXPECT_EQ(Left(2), c.movedLeft);
  }
}

TEST_F(AMImageAreaTest, ALineSetChangeRebuildsOnlyWhileFrozen) {
  struct Case {
    bool live;
    bool built;
  };
  for (const Case& c : {Case{true, false}, Case{false, true}}) {
    SCOPED_TRACE(c.live);
    face.live = c.live;
    Mail(HAMImg::kLinesChange, 0);
    EXPECT_EQ(area.GetIndicator(2) != nullptr, c.built);
  }
  // One line left: a single strip of the whole height.
  face.lines.lines[1].state = 0;
  Mail(HAMImg::kLinesChange, 0);
  EXPECT_EQ(area.GetIndicator(1), nullptr);
  EXPECT_EQ(area.GetIndicator(2)->GetRect().Height(), 479);
}

// The M, PW and CW areas: while the frozen trace is reviewed one green
// triangle under the strip stands at the player's column, a trace shorter
// than the area drawn flush right; it follows the shown frame and goes when
// the review ends.
TEST(TimeLineImageArea, TheReviewedTracesColumnIsMarkedUnderTheStrip) {
  FakePlayer player;
  player.current = 50;
  player.count = 100;
  FakeImageFace face;
  face.id = 3741;
  face.player = &player;
  HGraphGroup view{nullptr, -1, 0, 0, 1368, 768};
  const std::vector<std::pair<const char*, std::function<H1DImageArea*()>>> areas = {
      {"M", [&] { return new HMImageArea(&view, -1, &face); }},
      {"PW", [&] { return new HDImageArea(&view, -1, &face); }},
      {"CW", [&] { return new HCwImageArea(&view, -1, &face); }},
  };
  for (const auto& [kind, make] : areas) {
    SCOPED_TRACE(kind);
    std::unique_ptr<H1DImageArea> area(make());
    const auto mail = [&](int32_t mailId, uint16_t param) {
      HMessage change(nullptr, 0, mailId, param, 0);
      area->OnMail(change);
    };
    const auto left = [&] { return area->GetIndicator()->GetRect().left - area->GetRect().left; };
    EXPECT_EQ(area->GetIndicator(), nullptr) << "live: no cursor";
    player.current = 50;
    mail(IMG_CHANGE_CINE_CURSOR, 1);
    ASSERT_NE(area->GetIndicator(), nullptr);
    EXPECT_EQ(area->GetIndicator()->GetRect().Height(), 480);
    const HSinglePtn* triangle = area->GetIndicator()->GetPattern();
    EXPECT_EQ(triangle->GetPointCount(), 16);
    EXPECT_EQ(triangle->GetColor(), 0x00F000u);
    // 640 pixels, 100 frames: column 49 moved right by 540, apex at its middle.
    EXPECT_EQ(left(), 586);
    player.current = 40;
    mail(HImgIds::kBackendChanged, 1);
    EXPECT_EQ(left(), 586) << "not a shown-frame notice";
    mail(HImgIds::kBackendChanged, 0);
    EXPECT_EQ(left(), 576);
    mail(IMG_CHANGE_CINE_CURSOR, 0);
    EXPECT_EQ(area->GetIndicator(), nullptr);
  }
}

TEST(AMStrips, ZoomSetsTheGapAndTheTotalHeight) {
  HAMViewLineSet set;
  set.lines[0] = {1, true, 0, nullptr};
  set.lines[2] = {2, true, 0, nullptr};
  struct Case {
    float zoom;
    int32_t imageHeight;
    int32_t gap, height;
  };
  // At zoom 1 the strips share 480 rows; otherwise the image's height.
  for (const Case& c : {Case{1.0f, 300, 10, 235}, Case{1.5f, 720, 15, 352}, Case{0.5f, 240, 5, 117}}) {
    SCOPED_TRACE(c.zoom);
    const HAMStrips strips = AMStrips(set, c.zoom, c.imageHeight);
    EXPECT_EQ(strips.count, 2);
    EXPECT_EQ(strips.gap, c.gap);
    EXPECT_EQ(strips.height, c.height);
    EXPECT_EQ(strips.index[0], 0);
    EXPECT_EQ(strips.index[1], -1);
    EXPECT_EQ(strips.index[2], 1);
  }
}

}  // namespace

namespace {

// The axes of the strips: a set per active line at its own strip, the depth
// along the line's length, the mark under the current line's strip.
class AMImageAxisTest : public ::testing::Test {
 protected:
  void SetUp() override {
    face.id = 3886;
    face.height = 480;
    face.lines.linesOn = true;
    face.lines.currentLine = 2;
    // Lines 0 and 2 active, 1 drawn but not shown; line 0 of 40 mm.
    face.lines.lines[0] = {2, true, 40.0f, nullptr};
    face.lines.lines[1] = {1, false, 30.0f, nullptr};
    face.lines.lines[2] = {1, true, 0, ends};
  }
  double ends[6] = {0, 10, 0, 70, 0, 40};  // 60 mm down the middle
  FakeAMFace face;
  HGraphGroup view{nullptr, -1, 0, 0, 1368, 768};
};

}  // namespace

TEST_F(AMImageAxisTest, EachActiveLineHasItsAxesAtItsOwnStrip) {
  struct Case {
    const char* what;
    bool depthOnLeft;
  };
  for (const Case& c : {Case{"depth on the right", false}, Case{"depth on the left", true}}) {
    SCOPED_TRACE(c.what);
    HAMImageViewLayout layout;
    layout.timeAxis.placement = c.depthOnLeft;
    HAMImageAxis axis(&view, -1, &face, layout);
    EXPECT_EQ(axis.GetTimeAxis(1), nullptr);
    EXPECT_EQ(axis.GetDepthAxis(1), nullptr);
    // Zoom 1: gap 10, strips of (480 - 10) / 2 = 235.
    const HStripRect first = axis.StripOf(0), second = axis.StripOf(2);
    EXPECT_EQ(first.y, 50);
    EXPECT_EQ(first.height, 235);
    EXPECT_EQ(second.y, 50 + 245);
    EXPECT_EQ(axis.StripOf(1).height, 0);
    for (int32_t line : {0, 2}) {
      SCOPED_TRACE(line);
      const HStripRect s = axis.StripOf(line);
      ASSERT_NE(axis.GetTimeAxis(line), nullptr);
      ASSERT_NE(axis.GetDepthAxis(line), nullptr);
      ASSERT_NE(axis.GetGrid(line), nullptr);
      EXPECT_EQ(axis.GetTimeAxis(line)->GetLine(), s.Bottom() - 4) << "the time ticks inside the strip's bottom";
      EXPECT_EQ(axis.GetDepthAxis(line)->GetLine(), (c.depthOnLeft ? s.x : s.Right()) + 4);
      const HEquidistanceScale& depth = axis.GetDepthAxis(line)->GetScale();
      EXPECT_EQ(depth.firstPixel, s.y);
      EXPECT_EQ(depth.lastPixel, s.Bottom());
      // The model's length, else the distance between the line's ends.
      EXPECT_FLOAT_EQ(depth.pixelsPerUnit, 10.0f * 235 / (line == 0 ? 40.0f : 60.0f));
    }
    // The line under the current line's strip, across it.
    const HSinglePtn* marks = axis.GetStripMarks();
    ASSERT_EQ(marks->GetPointCount(), second.width);
    const PointSet points = PointsOf(marks);
    EXPECT_TRUE(points.count({second.x, second.Bottom()}) && points.count({second.Right(), second.Bottom()}));
  }
}

TEST_F(AMImageAxisTest, ALineChangeLaysTheStripsOutAgain) {
  HAMImageAxis axis(&view, -1, &face, HAMImageViewLayout{});
  face.lines.lines[0].shown = false;
  face.lines.currentLine = 0;
  HMessage change(nullptr, 0, 2363, 0, 0);
  axis.OnMail(change);
  EXPECT_EQ(axis.GetTimeAxis(0), nullptr);
  ASSERT_NE(axis.GetTimeAxis(2), nullptr);
  EXPECT_EQ(axis.StripOf(2).y, 50);
  EXPECT_EQ(axis.StripOf(2).height, 480) << "alone, the strip takes the image";
  EXPECT_EQ(axis.GetStripMarks()->GetPointCount(), 0) << "the current line has no strip";
}

// The strip's colour bar stands while the image shows its parameters, or
// always when the layout does not tie it to them; a change of either comes
// back to the rule.
TEST(AMImageViewBar, TheBarFollowsTheImagesShowingUnlessTheLayoutLeavesItAlone) {
  HAMImg image(nullptr, 3886);
  image.SetLive(true);
  HGraphGroup parent(nullptr, -1, 0, 0, 1368, 768);
  struct Case {
    bool tied, shown, bar;
  };
  for (const Case& c : {Case{true, false, false}, Case{true, true, true}, Case{false, false, true}}) {
    SCOPED_TRACE(std::to_string(c.tied) + " " + std::to_string(c.shown));
    image.SetShown(c.shown);
    HAMImageViewLayout layout;
    layout.colorBar.barItem.visible = true;
    layout.colorBarShown = c.tied;
    HAMImageView view(&parent, -1, layout, 3886);
    view.Update();
    ASSERT_TRUE(view.IsBuilt());
    EXPECT_EQ(view.GetColorLegend() != nullptr, c.bar);
    // The image shown or hidden after all, then the colour kind changed.
    image.SetShown(!c.shown);
    for (const int32_t change : {int32_t{IMG_CHANGE_SHOWN}, AM_COLOUR_KIND_SHOWN}) {
      HMessage mail(nullptr, 0, change, 0, 0);
      view.OnMail(mail);
      EXPECT_EQ(view.GetColorLegend() != nullptr, !c.tied || !c.shown);
    }
  }
}
