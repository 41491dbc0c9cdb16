// The cut drawing tools: the row table's runs against skimage's polygon
// fill, the horizontal stretches and the short outlines, the bit rectangle's
// bounds, and each tool on the tracing pad - what region it hands to the
// cut history (a preview, or a cut at once with full depth), its inside
// flag, when it closes by itself and what ends it without a cut.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "src/kernel/HInputMails.h"
#include "support/RunProgram.h"
#include "zivudid/component/VolumeAlgorithm/screens/HVolumeCutTools.h"
#include "zivudid/framework/simulator/HBitPattern.h"

namespace {
using namespace VolumeCutDraw;
using Runs = std::map<int32_t, std::vector<std::pair<int32_t, int32_t>>>;

Runs RunsOf(const HVolumeCutRegion& region) {
  Runs rows;
  for (size_t i = 0; i < region.rows.size(); ++i) rows[region.rows[i]].push_back(region.runs[i]);
  for (auto& [row, runs] : rows) std::sort(runs.begin(), runs.end());
  return rows;
}

// The rows skimage's polygon fill covers, as runs (last column included).
Runs PythonRuns(const std::vector<HPoint>& points, int32_t width, int32_t height) {
  std::string xs, ys;
  for (const HPoint& p : points) xs += std::to_string(p.x) + ",", ys += std::to_string(p.y) + ",";
  const std::string program = "import numpy;from skimage.draw import polygon\nm=numpy.zeros((" + std::to_string(height) +
                              "," + std::to_string(width) + "),bool);rr,cc=polygon(numpy.array([" + ys +
                              "]),numpy.array([" + xs + "]),m.shape);m[rr,cc]=True\n"
                              "for y in range(m.shape[0]):\n"
                              " r=m[y];x=0\n"
                              " while x<len(r):\n"
                              "  if r[x]:\n"
                              "   e=x\n"
                              "   while e+1<len(r) and r[e+1]:e+=1\n"
                              "   print(y,x,e);x=e+1\n"
                              "  else:x+=1\n";
  const ProgramResult py = RunProgram({"/usr/bin/python3", "-c", program});
  EXPECT_EQ(py.status, 0) << py.out;
  Runs rows;
  std::istringstream in(py.out);
  for (int32_t y = 0, a = 0, b = 0; in >> y >> a >> b;) rows[y].emplace_back(a, b);
  return rows;
}

TEST(CutRows, TheBitRectangleAnswersInsideAndIgnoresWhatLiesOutside) {
  HBitRect bits(3, 2);
  for (int32_t y = 0; y < 2; ++y)
    for (int32_t x = 0; x < 3; ++x) EXPECT_FALSE(bits.Get(x, y));
  bits.Set(2, 1);
  EXPECT_TRUE(bits.Get(2, 1));
  EXPECT_EQ(bits.Row(1), (std::vector<bool>{false, false, true}));
  EXPECT_EQ(bits.Row(0), (std::vector<bool>{false, false, false}));
  bits.Reset(0, 0);
  EXPECT_FALSE(bits.Get(0, 0)) << "a clear bit reset stays clear";
  bits.Clear();
  EXPECT_FALSE(bits.Get(2, 1));
  // Outside: no write, no read of another row's bits.
  for (const auto& [x, y] : {std::pair{3, 0}, std::pair{-1, 1}, std::pair{0, 2}, std::pair{0, -1}}) {
    bits.Set(x, y);
    EXPECT_FALSE(bits.Get(x, y)) << x << "," << y;
  }
  EXPECT_TRUE(bits.Row(2).empty());
  EXPECT_TRUE(bits.Row(-1).empty());
  EXPECT_EQ(bits.Row(1), (std::vector<bool>{false, false, false}));
}

TEST(CutRows, RowRunsAndOutlinesFillTheRowsTheyBound) {
  HVolumeCutRowTable table;
  table.SetOrigin(100, 50);
  EXPECT_LT(table.LastRow(), table.FirstRow()) << "empty";
  table.AddRowRuns(110, 60, 130, 70);
  EXPECT_EQ(table.FirstRow(), 10);
  EXPECT_EQ(table.LastRow(), 20);
  for (int32_t r = 10; r <= 20; ++r) EXPECT_EQ(table.RowAt(r), (std::vector<int32_t>{10, 30})) << r;
  EXPECT_TRUE(table.RowAt(9).empty());
  // Rows beyond the table are not written.
  table.AddRowRuns(110, 50 + HVolumeCutRowTable::kRows - 2, 111, 50 + HVolumeCutRowTable::kRows + 5);
  EXPECT_EQ(table.LastRow(), HVolumeCutRowTable::kRows - 1);
  table.AddRowRuns(110, 0, 120, 40);
  EXPECT_EQ(table.FirstRow(), 10) << "rows above the origin are not the table's";

  // A closed outline, one point a step: 15 points build nothing, 16 do.
  struct Case {
    std::vector<HPoint> outline;
    std::map<int32_t, std::vector<int32_t>> rows;
  } cases[] = {
      // A diamond of 16 points: two sorted columns in each row; the top and
      // the bottom each a single point counted from both sides.
      {{{4, 0}, {5, 1}, {6, 2}, {7, 3}, {8, 4}, {7, 5}, {6, 6}, {5, 7}, {4, 8}, {3, 7}, {2, 6}, {1, 5}, {0, 4}, {1, 3},
        {2, 2}, {3, 1}},
       {{0, {4, 4}}, {1, {3, 5}}, {2, {2, 6}}, {3, {1, 7}}, {4, {0, 8}}, {5, {1, 7}}, {6, {2, 6}}, {7, {3, 5}},
        {8, {4, 4}}}},
      // A horizontal stretch on the right side (row 3, columns 6 to 8) leaves
      // that side one column, its middle; one at the top (row 0, 2 to 4) or
      // the bottom leaves both ends.
      {{{2, 0}, {3, 0}, {4, 0}, {5, 1}, {6, 2}, {6, 3}, {7, 3}, {8, 3}, {8, 4}, {8, 5}, {7, 6}, {6, 6}, {5, 6}, {4, 6},
        {3, 6}, {2, 6}, {1, 5}, {1, 4}, {1, 3}, {1, 2}, {1, 1}},
       {{0, {2, 4}}, {1, {1, 5}}, {2, {1, 6}}, {3, {1, 7}}, {4, {1, 8}}, {5, {1, 8}}, {6, {2, 7}}}},
  };
  for (const Case& c : cases) {
    HVolumeCutRowTable t;
    t.SetOrigin(0, 0);
    for (size_t i = 0; i + 1 < HVolumeCutRowTable::kMinOutline && i < c.outline.size(); ++i)
      t.AddPoint(c.outline[i].x, c.outline[i].y);
    t.FillOutline();
    EXPECT_LT(t.LastRow(), t.FirstRow()) << "15 points built rows";
    for (size_t i = HVolumeCutRowTable::kMinOutline - 1; i < c.outline.size(); ++i)
      t.AddPoint(c.outline[i].x, c.outline[i].y);
    t.FillOutline();
    std::map<int32_t, std::vector<int32_t>> rows;
    for (int32_t r = t.FirstRow(); r <= t.LastRow(); ++r)
      if (!t.RowAt(r).empty()) rows[r] = t.RowAt(r);
    EXPECT_EQ(rows, c.rows);
    EXPECT_EQ(t.FirstRow(), c.rows.begin()->first);
    EXPECT_EQ(t.LastRow(), c.rows.rbegin()->first);
  }
}

// The pad over a 3D view at (40, 30), 200 x 160, with the cut toolkit's
// values and the history's two mails as the pad reaches them.
struct CutPeer : HObject {
  using HObject::HObject;
  int32_t value = 0;
  std::vector<std::pair<int32_t, HVolumeCutRegion>> cuts;
  void OnMail(HMessage& r) override {
    if (r.mailId == HVolumeCutToolkit::kToolMail || r.mailId == HVolumeCutToolkit::kFullDepthMail) r.result = value;
    if ((r.mailId == VolumeCutMail::kPreview || r.mailId == VolumeCutMail::kCutAtOnce) && r.data)
      cuts.emplace_back(r.mailId, *reinterpret_cast<const HVolumeCutRegion*>(r.data));
  }
};

struct CutTools : ::testing::Test {
  static constexpr int32_t kLeft = 40, kTop = 30, kWidth = 200, kHeight = 160;
  CutPeer tool{nullptr, HVolumeCutToolkit::kToolId};
  CutPeer fullDepth{nullptr, HVolumeCutToolkit::kFullDepthId};
  CutPeer history{nullptr, VolumeRenderMail::kRenderTransmitterId};
  HGraphGroup screen{nullptr, -1, 0, 0, 400, 300};
  HVolumeCutTracingPad* pad = nullptr;

  void SetUp() override { pad = new HVolumeCutTracingPad(&screen, -1, nullptr, kLeft, kTop, kWidth, kHeight); }
  void TearDown() override { delete pad; }
  // A pointer mail at a view position, to whoever holds the trackball.
  void Pointer(int32_t mail, int32_t x, int32_t y) {
    HMessage m(nullptr, 0, mail, 0, static_cast<intptr_t>((uint32_t(kTop + y) << 16) | uint16_t(kLeft + x)));
    if (HVolumeCutContour* t = pad->CurrentTool())
      t->RouteMailA(m);
    else
      pad->RouteMailA(m);
  }
  void Move(int32_t x, int32_t y) { Pointer(INPUT_MAIL_MOVE, x, y); }
  void Click(int32_t x, int32_t y) { Pointer(INPUT_MAIL_LEFT_BUTTON, x, y); }
  // A move of the pointer in one-pixel steps, as the trackball gives it.
  void Walk(HPoint from, HPoint to) {
    const int32_t n = std::max(std::abs(to.x - from.x), std::abs(to.y - from.y));
    for (int32_t i = 1; i <= n; ++i)
      Move(from.x + (to.x - from.x) * i / n, from.y + (to.y - from.y) * i / n);
  }
  void Choose(int32_t value) {
    tool.value = value;
    HMessage changed(&tool, 0, kToolChangedMail, 0, value);
    pad->ProcessMail(changed);
  }
};

TEST_F(CutTools, APolygonsRegionIsWhatSkimageFillsInsideItsVertices) {
  struct Case {
    int32_t value;
    std::vector<HPoint> vertices;
  } cases[] = {
      {kInsidePolygon, {{20, 20}, {150, 35}, {90, 130}}},
      // Concave: two runs in the rows of the notch.
      {kOutsidePolygon, {{10, 10}, {180, 10}, {180, 140}, {120, 140}, {95, 40}, {70, 140}, {10, 140}}},
      {kInsidePolygon, {{100, 5}, {130, 70}, {195, 80}, {140, 110}, {160, 155}, {100, 125}, {40, 155}, {60, 110},
                        {5, 80}, {70, 70}}},
  };
  for (const Case& c : cases) {
    Choose(c.value);
    Move(c.vertices[0].x, c.vertices[0].y);
    Click(c.vertices[0].x, c.vertices[0].y);
    ASSERT_EQ(pad->CurrentTool(), pad->Tool(c.value));
    for (size_t i = 1; i < c.vertices.size(); ++i) {
      Walk(c.vertices[i - 1], c.vertices[i]);
      if (i + 1 < c.vertices.size())
        Click(c.vertices[i].x, c.vertices[i].y);
      else
        Pointer(GM_LBUTTON_EXTRA, c.vertices[i].x, c.vertices[i].y);
    }
    ASSERT_EQ(history.cuts.size(), 1U) << "the double click closes the polygon";
    EXPECT_EQ(history.cuts[0].first, VolumeCutMail::kPreview);
    const HVolumeCutRegion& region = history.cuts[0].second;
    EXPECT_EQ(region.inside, c.value == kInsidePolygon ? 1 : 0);
    EXPECT_EQ(pad->CurrentTool(), nullptr) << "the tool closed";
    // The outline's own pixels are inside here; skimage counts a pixel by
    // its centre. Each row has the same runs, their ends a pixel apart at
    // most, but for rows beside a vertex, where a sliver may come or go.
    const Runs ours = RunsOf(region), theirs = PythonRuns(c.vertices, kWidth, kHeight);
    std::set<int32_t> vertexRows;
    for (const HPoint& v : c.vertices)
      for (int32_t d = -1; d <= 1; ++d) vertexRows.insert(v.y + d);
    int32_t checked = 0;
    for (const auto& [row, runs] : theirs) {
      if (vertexRows.count(row)) continue;
      ++checked;
      const auto it = ours.find(row);
      ASSERT_NE(it, ours.end()) << "row " << row;
      ASSERT_EQ(it->second.size(), runs.size()) << "row " << row;
      for (size_t k = 0; k < runs.size(); ++k) {
        EXPECT_NEAR(it->second[k].first, runs[k].first, 1) << "row " << row;
        EXPECT_NEAR(it->second[k].second, runs[k].second, 1) << "row " << row;
      }
    }
    EXPECT_GT(checked, 80);
    for (const auto& [row, runs] : ours) EXPECT_TRUE(theirs.count(row) || vertexRows.count(row)) << "row " << row;
    // From the last row up, right to left within a row.
    for (size_t i = 1; i < region.rows.size(); ++i) {
      EXPECT_GE(region.rows[i - 1], region.rows[i]);
      if (region.rows[i - 1] == region.rows[i]) {
        EXPECT_GT(region.runs[i - 1].first, region.runs[i].first);
      }
    }
    history.cuts.clear();
  }
}

TEST_F(CutTools, ARectangleGivesItsRowsWhicheverWayItIsDragged) {
  Choose(kInsideRect);
  Runs runs[2];
  const std::pair<HPoint, HPoint> drags[] = {{{30, 20}, {80, 60}}, {{80, 60}, {30, 20}}};
  for (int32_t k = 0; k < 2; ++k) {
    Move(drags[k].first.x, drags[k].first.y);
    Click(drags[k].first.x, drags[k].first.y);
    Walk(drags[k].first, drags[k].second);
    Click(drags[k].second.x, drags[k].second.y);
    ASSERT_EQ(history.cuts.size(), size_t(k + 1));
    runs[k] = RunsOf(history.cuts[size_t(k)].second);
  }
  EXPECT_EQ(runs[0], runs[1]);
  ASSERT_EQ(runs[0].size(), 41U);
  EXPECT_EQ(runs[0].begin()->first, 20);
  for (const auto& [row, r] : runs[0]) EXPECT_EQ(r, (std::vector<std::pair<int32_t, int32_t>>{{30, 80}})) << row;
  // With full depth on the cut goes at once, outside tools clear the flag.
  fullDepth.value = 1;
  Choose(kOutsideRect);
  Click(10, 10);
  Walk({10, 10}, {20, 15});
  Click(20, 15);
  ASSERT_EQ(history.cuts.size(), 3U);
  EXPECT_EQ(history.cuts[2].first, VolumeCutMail::kCutAtOnce);
  EXPECT_EQ(history.cuts[2].second.inside, 0);
  // A change of the tool while drawing drops the rectangle; so does a right click.
  Choose(kInsideRect);
  Click(30, 30);
  Walk({30, 30}, {60, 60});
  Choose(kOutsideRect);
  EXPECT_EQ(pad->CurrentTool(), nullptr);
  Click(30, 30);
  Walk({30, 30}, {60, 60});
  Pointer(INPUT_MAIL_RIGHT_BUTTON, 60, 60);
  EXPECT_EQ(pad->CurrentTool(), nullptr);
  EXPECT_EQ(history.cuts.size(), 3U) << "a dropped rectangle cut";
  EXPECT_EQ(pad->Tool(kInsideRect)->Pattern()->GetPointCount(), 0) << "its outline stayed";
}

TEST_F(CutTools, ATracedContourClosesBySelfOnlyAfterLeavingItsStart) {
  Choose(kInsideContour);
  Click(100, 80);
  // Within 15 pixels of the start and back: it goes on.
  Walk({100, 80}, {110, 80});
  Walk({110, 80}, {102, 80});
  ASSERT_NE(pad->CurrentTool(), nullptr) << "closed without going out";
  // Out 16 and back within 4: closed by itself, a contour around rows 80 to 96.
  pad->CurrentTool()->Closed().Raise();
  Click(100, 80);
  Walk({100, 80}, {116, 80});
  Walk({116, 80}, {116, 96});
  Walk({116, 96}, {100, 96});
  Walk({100, 96}, {100, 84});
  ASSERT_EQ(pad->CurrentTool(), nullptr) << "no close by itself";
  ASSERT_EQ(history.cuts.size(), 1U);
  const Runs square = RunsOf(history.cuts[0].second);
  EXPECT_EQ(square.begin()->first, 80);
  EXPECT_EQ(square.rbegin()->first, 96);
  EXPECT_EQ(square.at(88), (std::vector<std::pair<int32_t, int32_t>>{{100, 116}}));
  // A click closes a contour that never went far; too short an outline cuts nothing.
  Click(50, 50);
  Walk({50, 50}, {53, 50});
  Click(53, 50);
  EXPECT_EQ(pad->CurrentTool(), nullptr);
  EXPECT_EQ(history.cuts.size(), 1U) << "an outline of 6 points cut";
  // A polygon double-clicked with one vertex is dropped.
  Choose(kInsidePolygon);
  Click(50, 50);
  Walk({50, 50}, {90, 50});
  Pointer(GM_LBUTTON_EXTRA, 90, 50);
  ASSERT_NE(pad->CurrentTool(), nullptr);
  EXPECT_EQ(static_cast<HVolumeCutPolygon*>(pad->CurrentTool())->Vertices(), 0) << "a single vertex kept";
  EXPECT_EQ(history.cuts.size(), 1U);
}

TEST_F(CutTools, APolygonClosesBySelfBackNearItsStartOnceItHasTwoVertices) {
  Choose(kInsidePolygon);
  Click(50, 50);
  Walk({50, 50}, {90, 50});
  Click(90, 50);
  // One vertex: back at the start it goes on.
  Walk({90, 50}, {52, 50});
  ASSERT_NE(pad->CurrentTool(), nullptr) << "closed with one vertex";
  EXPECT_GT(static_cast<HVolumeCutPolygon*>(pad->CurrentTool())->Rubber()->GetPointCount(), 30) << "no rubber band";
  Walk({52, 50}, {90, 90});
  Click(90, 90);
  Walk({90, 90}, {53, 52});
  ASSERT_EQ(pad->CurrentTool(), nullptr) << "two vertices and back near the start: not closed";
  ASSERT_EQ(history.cuts.size(), 1U);
  // The triangle (50, 50), (90, 50), (90, 90) and the closing point: rows
  // 50 to 90, each from the diagonal to the right side.
  const Runs triangle = RunsOf(history.cuts[0].second);
  EXPECT_EQ(triangle.begin()->first, 50);
  EXPECT_EQ(triangle.rbegin()->first, 90);
  ASSERT_EQ(triangle.at(70).size(), 1U);
  EXPECT_NEAR(triangle.at(70)[0].first, 70, 2);
  EXPECT_EQ(triangle.at(70)[0].second, 90);
}

TEST_F(CutTools, TheErasersRubADiscOnAClickAndTheBandTheyAreMovedAlong) {
  struct Case {
    int32_t value, radius;
  } cases[] = {{kBigRubber, 12}, {kSmallRubber, 5}};
  for (const Case& c : cases) {
    history.cuts.clear();
    Choose(c.value);
    Move(100, 80);
    Click(100, 80);
    Click(100, 80);
    ASSERT_EQ(history.cuts.size(), 1U);
    EXPECT_EQ(history.cuts[0].second.inside, 1);
    const Runs disc = RunsOf(history.cuts[0].second);
    ASSERT_EQ(disc.size(), size_t(2 * c.radius + 1));
    for (const auto& [row, runs] : disc) {
      const int32_t i = row - 80;
      const auto half = static_cast<int32_t>(std::sqrt(float(c.radius * c.radius - i * i) + 0.5F));
      EXPECT_EQ(runs, (std::vector<std::pair<int32_t, int32_t>>{{100 - half, 100 + half}})) << "row " << row;
    }
  }
  // Moved across: the discs at both ends and the band between, each pixel
  // drawn once in the erased colour; at the edge only what lies inside.
  history.cuts.clear();
  Choose(kSmallRubber);
  Click(20, 40);
  Walk({20, 40}, {60, 70});
  Walk({60, 70}, {0, 70});
  Click(0, 70);
  ASSERT_EQ(history.cuts.size(), 1U);
  const Runs band = RunsOf(history.cuts[0].second);
  EXPECT_EQ(band.begin()->first, 35);
  EXPECT_EQ(band.rbegin()->first, 75);
  for (const auto& [row, runs] : band) {
    ASSERT_EQ(runs.size(), 1U) << "a gap in row " << row;
    EXPECT_GE(runs[0].first, 1) << "column 0 is the edge";
  }
  EXPECT_EQ(band.at(70)[0], std::make_pair(1, 65));
  const HSinglePtn* rubbed = pad->Tool(kSmallRubber)->Pattern();
  EXPECT_EQ(rubbed->GetColor(), kErasedColour);
}

TEST_F(CutTools, TheCursorsDrawTheirShapesAtThePointer) {
  HSinglePtn pattern(&screen, -1, 0, 0, 10, 10);
  const auto points = [&] {
    std::set<std::pair<int32_t, int32_t>> out;
    for (int32_t i = 0; i < pattern.GetPointCount(); ++i) out.emplace(pattern.GetPoint(i).x, pattern.GetPoint(i).y);
    return out;
  };
  HVolumeCutCrossCursor cross(&pattern);
  cross.DrawAt(50, 60);
  std::set<std::pair<int32_t, int32_t>> expected;
  for (int32_t k = 0; k < 10; ++k) expected.emplace(45 + k, 60), expected.emplace(50, 55 + k);
  EXPECT_EQ(points(), expected) << "cross";
  EXPECT_EQ(pattern.GetX(), 45);
  HVolumeCutPenCursor pen(&pattern);
  pen.DrawAt(50, 60);
  expected.clear();
  for (int32_t k = 0; k < 10; ++k) expected.emplace(50 + k, 60 + k);
  EXPECT_EQ(points(), expected) << "pen";
  HVolumeCutRectCursor rect(&pattern);
  rect.DrawAt(50, 60);
  EXPECT_EQ(points().size(), 36U) << "rectangle outline";
  HVolumeCutRoundCursor round(&pattern);
  round.DrawAt(50, 60);
  // Radius int(10 * 0.5 + 0.5) - 1 = 4 about the pointer.
  for (const auto& [x, y] : points()) {
    const float d = std::hypot(float(x - 50), float(y - 60));
    EXPECT_NEAR(d, 4.0F, 0.75F) << x << "," << y;
  }
  EXPECT_TRUE(points().count({54, 60}) && points().count({50, 56}));
  round.Erase();
  EXPECT_EQ(pattern.GetPointCount(), 0);
  EXPECT_EQ(round.GetShape(), 22);
}

}  // namespace
