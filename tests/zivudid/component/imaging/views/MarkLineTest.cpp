// The M, PW and CW cursors over a B image, on a scan whose lines and samples
// land on pixels one to one (line 20 on column 120, depth d cm on row
// 50 + 10 d, one millimetre per pixel), so each mark's pixels can be named.
#include <gtest/gtest.h>

#include <memory>

#include "FakeMarkImage.h"
#include "OverlayGeometry.h"
#include "zivudid/component/imaging/image/HPwBeParams.h"
#include "zivudid/component/imaging/views/HMarkLines.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"

namespace {

// Ids the four fake images are made with. They must differ, because the fixture keeps all four
// images alive at once.
constexpr int32_t kBId = 3737, kPwId = 3813, kCwId = 3814, kMId = 3741;

// The B view's place for the marks: it answers each mark kind's converter.
class MarkCanvas : public HGraphGroup {
 public:
  // The canvas starts at (100, 50), like the fixture's geometry, so scan line L stands on column
  // 100 + L.
  MarkCanvas() : HGraphGroup(nullptr, -1, 100, 50, 400, 300) {}
  // A null converter goes out as result 0, which is how the tests produce a line without geometry.
  // Other mails leave the result as it came.
  void OnChildNotify(HChildMessage& r) override {
    if (r.mailId == VIEW_NOTIFY_MARK_CONVERT) r.result = reinterpret_cast<intptr_t>(convert);
  }
  HCoordiConvert* convert = nullptr;
};

// Which rows of column x the points cover.
std::set<int32_t> Column(const PointSet& points, int32_t x) {
  std::set<int32_t> rows;
  for (const auto& [px, py] : points)
    if (px == x) rows.insert(py);
  return rows;
}

// Both ends of a run are included, so {50, 65} gives 16 rows. Overlapping runs merge in the set,
// and a run whose end lies before its start adds nothing.
std::set<int32_t> Rows(std::initializer_list<std::pair<int32_t, int32_t>> runs) {
  std::set<int32_t> rows;
  for (auto [from, to] : runs)
    for (int32_t y = from; y <= to; ++y) rows.insert(y);
  return rows;
}

bool Has(const PointSet& points, int32_t x, int32_t y) { return points.count({x, y}) != 0; }

// The canvas only borrows the geometry's converter, and the lines are given the canvas and the
// image faces by address. Tests therefore hold their lines as locals, which go before these
// members do.
class MarkLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HLayoutInfoFile::Instance().Clear();
    HLayoutInfoFile::Instance().SetValue("Kavrin_MOVE_LINE_COLOR", static_cast<int32_t>(kMoveColour));
    canvas.convert = &geometry.convert;
    FakeMarkFace& b = bImage.face;
    b.pixelScale = 1;
    b.sampleSpacing = 1;
    b.depth = 15;
    // The cursor's length follows the sample span and not the depth: samples 0 to 200 give rows 50
    // to 250, while 15 cm of depth would end at row 200.
    b.spanFirst = 0;
    b.spanLast = 200;
    b.storedLine = 20;
    pwImage.face.pwLine = cwImage.face.cwLine = mImage.face.mLine = 40;
    pwImage.face.pwGate = 5;
    pwImage.face.pwSize = 1;
    cwImage.face.cwGate = 5;
    control.activated = false;
  }
  // Lines ask their parent for the converter: put them under the canvas.
  template <class Line>
  Line* MakeUnderCanvas(FakeMarkImage& mark) {
    return new Line(&canvas, -1, &canvas, &bImage.face, &mark.face);
  }

  // Declared before the control and the images, so that the ids are reset before any of them is
  // constructed.
  struct FreshIds {
    FreshIds() { ResetObjectIds(); }
  } freshIds;
  FakeMarkControl control;
  FakeMarkImage bImage{kBId}, pwImage{kPwId}, cwImage{kCwId}, mImage{kMId};
  OverlayGeometry geometry{100, 50};
  MarkCanvas canvas;
};

TEST_F(MarkLineTest, ThePwCursorBreaksOverEveryGateAndBarsCloseThem) {
  pwImage.face.extraGates = {2};
  std::unique_ptr<HDMarkLine> line(MakeUnderCanvas<HDMarkLine>(pwImage));
  const auto& layers = line->GetLayers();
  // Both gates share one layer of top bars and one of bottom bars, so an extra gate adds no layer.
  ASSERT_EQ(layers.size(), 4u);
  // Gates 1.5-2.5 cm and 4.5-5.5 cm, by depth, whatever order they came in.
  EXPECT_EQ(Column(PointsOf(layers[HDMarkLine::CURSOR]), 120), Rows({{50, 65}, {75, 95}, {105, 250}}));
  // 7.5 pixels either side of the line, rounded by the converter.
  const PointSet top = PointsOf(layers[HDMarkLine::GATE_TOP]), bottom = PointsOf(layers[HDMarkLine::GATE_BOTTOM]);
  // 120 - 7.5 and 120 + 7.5 round up to 113 and 128. A bar is thus 16 pixels wide, and the two top
  // bars make the 32 points counted below.
  for (int32_t y : {65, 95}) EXPECT_TRUE(Has(top, 113, y) && Has(top, 128, y) && !Has(top, 112, y) && !Has(top, 129, y));
  for (int32_t y : {75, 105}) EXPECT_TRUE(Has(bottom, 113, y) && Has(bottom, 128, y));
  EXPECT_EQ(top.size(), 32u);
  EXPECT_TRUE(PointsOf(layers[HDMarkLine::ANGLE]).empty()) << "no angle, no angle line";
}

// The line reaches 25 pixels to each side of the centre. For 30 degrees the upper end is at 120 +
// 12.5, column 133, and 100 - 21.65, row 78; the lower end is at 107.5, column 108, and 121.65,
// row 121. The opposite sign swaps the columns and keeps the rows.
TEST_F(MarkLineTest, AngleLinesCrossTheGateCentreMirroredBySign) {
  struct Case {
    int32_t angle;
    std::pair<int32_t, int32_t> from, to;
  };
  // 25 pixels long through (120, 100): e = 21.65, f = 12.5 pixels.
  for (const Case& c : {Case{30, {133, 78}, {108, 121}}, Case{-30, {108, 78}, {133, 121}}}) {
    SCOPED_TRACE(c.angle);
    pwImage.face.pwAngle = c.angle;
    std::unique_ptr<HDMarkLine> line(MakeUnderCanvas<HDMarkLine>(pwImage));
    const PointSet angle = PointsOf(line->GetLayers()[HDMarkLine::ANGLE]);
    EXPECT_TRUE(Has(angle, c.from.first, c.from.second));
    EXPECT_TRUE(Has(angle, c.to.first, c.to.second));
    // The ends average to column 120.5, so either neighbouring column may hold the centre.
    EXPECT_TRUE(Has(angle, 120, 100) || Has(angle, 121, 100));
    // Angle correction alone redraws only its own layer.
    line->GetLayers()[HDMarkLine::CURSOR]->ClearPoints();
    // The cursor layer was emptied by hand just before, so it stays empty only if the mail leaves
    // it alone. The angle layer empties because the angle is now 0.
    pwImage.face.pwAngle = 0;
    HMessage angleChange(nullptr, 0, HDAngle::kTargetMailId, 65, 0);
    line->OnMail(angleChange);
    EXPECT_TRUE(PointsOf(line->GetLayers()[HDMarkLine::ANGLE]).empty());
    EXPECT_TRUE(PointsOf(line->GetLayers()[HDMarkLine::CURSOR]).empty());
  }
}

TEST_F(MarkLineTest, LiveLinesSitWhereTheBImageKeepsThemFrozenOnesWhereTheMarkImageDoes) {
  struct Case {
    bool live;
    int32_t column;
  };
  for (const Case& c : {Case{true, 120}, Case{false, 140}}) {
    SCOPED_TRACE(c.live);
    // Set before the lines are made, since the test sends them no change afterwards.
    bImage.face.live = c.live;
    std::unique_ptr<HDMarkLine> pw(MakeUnderCanvas<HDMarkLine>(pwImage));
    std::unique_ptr<HCWMarkLine> cw(MakeUnderCanvas<HCWMarkLine>(cwImage));
    std::unique_ptr<HMMarkLine> m(MakeUnderCanvas<HMMarkLine>(mImage));
    for (HMarkLine* line : {static_cast<HMarkLine*>(pw.get()), static_cast<HMarkLine*>(cw.get()),
                            static_cast<HMarkLine*>(m.get())}) {
      SCOPED_TRACE(line->GetKind());
      const PointSet cursor = PointsOf(line->GetLayers()[0]);
      ASSERT_FALSE(cursor.empty());
      // The second point is for the M cursor, whose 2 x 2 dots may begin one column to the left
      // and one row above the position.
      EXPECT_TRUE(Has(cursor, c.column, 50) || Has(cursor, c.column - 1, 49));
    }
  }
}

TEST_F(MarkLineTest, TheCwCursorOpensAtTheFocusInsideADiamond) {
  std::unique_ptr<HCWMarkLine> line(MakeUnderCanvas<HCWMarkLine>(cwImage));
  const auto& layers = line->GetLayers();
  ASSERT_EQ(layers.size(), 6u);
  // A gap of 8.5 pixels either side of row 100.
  EXPECT_EQ(Column(PointsOf(layers[HCWMarkLine::CURSOR]), 120), Rows({{50, 91}, {108, 250}}));
  // The edges in layer order: left corner to top, left to bottom, right to top, right to bottom.
  // The top and bottom corners meet the ends of the cursor's gap, rows 91 and 108.
  const std::pair<int32_t, int32_t> ends[4][2] = {
      {{115, 100}, {120, 91}}, {{115, 100}, {120, 108}}, {{126, 100}, {120, 91}}, {{126, 100}, {120, 108}}};
  for (int32_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    // Counting up from DIAMOND_1 needs the four edge layers to stay next to each other in the
    // enum.
    const PointSet edge = PointsOf(layers[static_cast<size_t>(HCWMarkLine::DIAMOND_1 + i)]);
    EXPECT_TRUE(Has(edge, ends[i][0].first, ends[i][0].second) && Has(edge, ends[i][1].first, ends[i][1].second));
  }
}

TEST_F(MarkLineTest, LinesWithoutTheirGeometryDrawNothing) {
  struct Case {
    const char* name;
    bool withConverter;
    int32_t bHeight;
    float bDepth;
  };
  for (const Case& c : {Case{"no converter", false, 300, 15}, Case{"no display height", true, 0, 15},
                        Case{"no depth", true, 300, 0}}) {
    SCOPED_TRACE(c.name);
    canvas.convert = c.withConverter ? &geometry.convert : nullptr;
    bImage.face.height = c.bHeight;
    bImage.face.depth = c.bDepth;
    std::unique_ptr<HDMarkLine> pw(MakeUnderCanvas<HDMarkLine>(pwImage));
    std::unique_ptr<HCWMarkLine> cw(MakeUnderCanvas<HCWMarkLine>(cwImage));
    for (const HMarkLine* line : {static_cast<HMarkLine*>(pw.get()), static_cast<HMarkLine*>(cw.get())})
      for (const HSinglePtn* layer : line->GetLayers()) EXPECT_EQ(layer->GetPointCount(), 0);
  }
  // Without a converter the line waits for one.
  canvas.convert = nullptr;
  // The last case left the depth at 0. With that still in place the M line could be empty for want
  // of depth, and the check would say nothing about the converter.
  bImage.face.height = 300;
  bImage.face.depth = 15;
  std::unique_ptr<HMMarkLine> m(MakeUnderCanvas<HMMarkLine>(mImage));
  EXPECT_EQ(m->GetLayers()[HMMarkLine::CURSOR]->GetPointCount(), 0);
  m->SetCoordiConvert(&geometry.convert);
  EXPECT_GT(m->GetLayers()[HMMarkLine::CURSOR]->GetPointCount(), 0);
}

TEST_F(MarkLineTest, TheMCursorIsDottedAndColourMAddsTheRangeBars) {
  mImage.face.colorMKind = 2;
  mImage.face.rangeFirst = 20;
  mImage.face.rangeLast = 40;
  std::unique_ptr<HMMarkLine> line(MakeUnderCanvas<HMMarkLine>(mImage));
  const PointSet cursor = PointsOf(line->GetLayers()[HMMarkLine::CURSOR]);
  // One 2 x 2 dot every seven rows.
  EXPECT_LT(cursor.size(), 2u * 2u * 201u / 7u + 8u);
  // 201 rows at 4 points every 7 rows make 114 in whole numbers; the margin of 8 allows two dots
  // more or fewer.
  EXPECT_GT(cursor.size(), 2u * 2u * 201u / 7u - 8u);
  // Range samples 20 and 40 lie at 2.05 and 4.05 cm.
  const PointSet start = PointsOf(line->GetLayers()[HMMarkLine::RANGE_START]);
  const PointSet end = PointsOf(line->GetLayers()[HMMarkLine::RANGE_END]);
  EXPECT_TRUE(Has(start, 113, 70) && Has(start, 128, 70));
  EXPECT_TRUE(Has(end, 113, 90) && Has(end, 128, 90));

  // While live, the M image's echo of the stored position is ignored; the B
  // image's own redraws; a colour-M switch off removes the bars.
  mImage.face.colorMKind = 0;
  // Switching the face's colour M off draws nothing by itself, so bars that are still there show
  // that this mail caused no redraw. The two mails differ only in their sender.
  HMessage fromM(&mImage, 0, MARK_CHANGE_M_LINE_STORED, 65, 0);
  line->OnMail(fromM);
  EXPECT_FALSE(PointsOf(line->GetLayers()[HMMarkLine::RANGE_START]).empty());
  HMessage fromB(&bImage, 0, MARK_CHANGE_M_LINE_STORED, 65, 0);
  line->OnMail(fromB);
  EXPECT_TRUE(PointsOf(line->GetLayers()[HMMarkLine::RANGE_START]).empty());
}

TEST_F(MarkLineTest, TheCurrentMarkChangeRecoloursAtOnce) {
  std::unique_ptr<HDMarkLine> pw(MakeUnderCanvas<HDMarkLine>(pwImage));
  std::unique_ptr<HMMarkLine> m(MakeUnderCanvas<HMMarkLine>(mImage));
  struct Case {
    intptr_t kind;
    bool activated;
    uint32_t pwColour, mColour;
  };
  // One message serves all three cases and names no kind, so the lines have to take the new state
  // from the control, which is set before each sending.
  HMessage currentChange(&control, 0, MARK_CHANGE_CURRENT, 65, 0);
  for (const Case& c : {Case{MARK_KIND_PW, true, kMoveColour, MARK_IDLE_COLOR},
                        Case{MARK_KIND_M, true, MARK_IDLE_COLOR, kMoveColour},
                        Case{MARK_KIND_M, false, MARK_IDLE_COLOR, MARK_IDLE_COLOR}}) {
    SCOPED_TRACE(c.kind * 10 + c.activated);
    control.kind = c.kind;
    control.activated = c.activated;
    pw->OnMail(currentChange);
    m->OnMail(currentChange);
    // Each layer must take the colour, including the angle layer, which has no points here.
    for (const HSinglePtn* layer : pw->GetLayers()) EXPECT_EQ(layer->GetColor(), c.pwColour);
    for (const HSinglePtn* layer : m->GetLayers()) EXPECT_EQ(layer->GetColor(), c.mColour);
  }
}

}  // namespace
