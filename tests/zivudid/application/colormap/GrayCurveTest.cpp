// The gray curve editor's pieces against outside references: the map the
// nine points span against scipy's natural cubic spline, a point's drag
// between its neighbours, and the frozen picture's histogram against numpy.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "src/kernel/HLoopMails.h"
#include "support/RunProgram.h"
#include "support/ScratchFolder.h"
#include "zivudid/application/colormap/HGrayCurveGraphs.h"
#include "zivudid/application/colormap/HGrayMapStore.h"

namespace {

// The dialog's graph: 192 x 192, 256 levels, nine points.
class GrayCurveGraph : public ::testing::Test {
 protected:
  GrayCurveGraph() {
    for (int32_t i = 0; i < 256; ++i) linear[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
    graph.SetMap(linear.data(), kLevels);
  }
  // The handle's notices of one move of point i by (dx, dy) screen pixels.
  void Drag(int32_t i, int32_t dx, int32_t dy) {
    graph.OnGraspNotice(i, GRASP_GRABBED, 0);
    graph.OnGraspNotice(i, GRASP_MOVED,
                        static_cast<intptr_t>(static_cast<uint32_t>(static_cast<uint16_t>(dy)) << 16 |
                                              static_cast<uint16_t>(dx)));
    graph.OnGraspNotice(i, GRASP_RELEASED, 0);
  }
  void Select(int32_t i) {
    graph.OnGraspNotice(i, GRASP_GRABBED, 0);
    graph.OnGraspNotice(i, GRASP_RELEASED, 0);
  }
  static constexpr int32_t kLevels[9] = {0, 32, 64, 96, 128, 160, 192, 224, 255};
  std::array<uint8_t, 256> linear{};
  HGrayTransGraph graph{nullptr, -1, 10, 30, 192, 192, 256, 9};
};

TEST_F(GrayCurveGraph, TheMapFollowsScipysNaturalSplineWithinOneLevel) {
  const std::vector<std::array<int32_t, 9>> outputs = {
      {0, 32, 64, 96, 128, 160, 192, 224, 255},   // linear
      {0, 90, 140, 170, 195, 215, 232, 245, 255},  // a bright gamma
      {0, 5, 12, 30, 128, 220, 240, 250, 255},     // an S curve
      {40, 0, 200, 10, 255, 0, 180, 30, 120},      // wild: overshoots both ends of the range
  };
  for (const auto& out : outputs) {
    for (int32_t i = 0; i < 9; ++i) {
      Select(i);
      graph.SetSelectedY(out[static_cast<size_t>(i)]);
    }
    // The points in the graph's pixels and its size: Python works out the
    // levels and the spline itself.
    std::ostringstream points;
    points << graph.GetUsableWidth() << ' ' << graph.GetMaxHeight();
    for (int32_t i = 0; i < 9; ++i) points << ' ' << graph.GetPointX(i) << ' ' << graph.GetPointY(i);
    const std::string script =
        "import sys\n"
        "import numpy as np\n"
        "from scipy.interpolate import CubicSpline\n"
        "v = [float(t) for t in sys.argv[1].split()]\n"
        "w, h = v[0], v[1]\n"
        "x = np.array(v[2::2]) * 255.0 / (w - 1)\n"
        "y = np.array(v[3::2]) * 255.0 / (h - 1)\n"
        "x[-1] = 255.0\n"
        "s = CubicSpline(x, y, bc_type='natural')(np.arange(256.0))\n"
        "print(' '.join(str(int(min(255.0, max(0.0, t)))) for t in s))\n";
    const ProgramResult run = RunProgram({Python3(), "-c", script, points.str()});
    ASSERT_EQ(run.status, 0) << run.out;
    std::istringstream reference(run.out);
    const std::vector<uint8_t>& map = graph.GetMap();
    int32_t worst = 0;
    for (int32_t level = 0; level < 256; ++level) {
      int32_t expected = -1;
      ASSERT_TRUE(reference >> expected) << level;
      worst = std::max(worst, std::abs(expected - map[static_cast<size_t>(level)]));
    }
    EXPECT_LE(worst, 1) << points.str();
  }
}

TEST_F(GrayCurveGraph, TheEndsMoveOnlyUpAndDownAndNoPointPassesItsNeighbours) {
  struct Case {
    const char* name;
    int32_t point, dx, dy;
    float expectX;  // in the graph's pixels
    float expectDy;
  };
  const float w = static_cast<float>(graph.GetUsableWidth() - 1);
  const Case cases[] = {
      {"the first point keeps level 0", 0, 30, -20, 0.0f, 20.0f},
      {"the last point keeps level 255", 8, -30, 20, w, -20.0f},
      {"right: one pixel short of the next", 4, 500, 0, w * 160.0f / 255.0f - 1.0f, 0.0f},
      {"left: one pixel short of the one before", 4, -500, 0, w * 96.0f / 255.0f + 1.0f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    graph.SetMap(linear.data(), kLevels);
    const float y0 = graph.GetPointY(c.point);
    Drag(c.point, c.dx, c.dy);
    EXPECT_NEAR(graph.GetPointX(c.point), c.expectX, 0.001f);
    EXPECT_NEAR(graph.GetPointY(c.point) - y0, c.expectDy, 0.001f);
    int32_t levels[9];
    graph.GetLevels(levels);
    for (int32_t i = 0; i + 1 < 9; ++i) EXPECT_LT(levels[i], levels[i + 1]) << i;
  }
  // Nothing goes below the bottom or above the top.
  Drag(3, 0, 1000);
  EXPECT_EQ(graph.GetPointY(3), 0.0f);
  Drag(3, 0, -1000);
  EXPECT_EQ(graph.GetPointY(3), static_cast<float>(graph.GetMaxHeight() - 1));
}

TEST_F(GrayCurveGraph, TheRightButtonGivesUpADragAndTheRangeLiesBetweenTheNeighbours) {
  int32_t lo = 0, hi = 0;
  graph.GetSelectedRange(lo, hi);
  EXPECT_EQ(lo, -1) << "nothing selected";
  EXPECT_EQ(hi, -1);
  graph.SetSelectedX(100);  // no point selected: nothing moves
  EXPECT_EQ(graph.GetMap(), std::vector<uint8_t>(linear.begin(), linear.end()));

  graph.OnGraspNotice(2, GRASP_GRABBED, 0);
  const float x0 = graph.GetPointX(2), y0 = graph.GetPointY(2);
  graph.OnGraspNotice(2, GRASP_MOVED, static_cast<intptr_t>(static_cast<uint32_t>(static_cast<uint16_t>(-30)) << 16 | 10));
  EXPECT_FALSE(graph.IsCommitted()) << "a trackball drag reports at the next idle pass";
  EXPECT_NE(graph.GetPointY(2), y0);
  graph.OnGraspNotice(2, GRASP_CANCELLED, 0);
  EXPECT_EQ(graph.GetPointX(2), x0);
  EXPECT_EQ(graph.GetPointY(2), y0);
  EXPECT_FALSE(graph.IsDragging());
  EXPECT_EQ(graph.GetMap(), std::vector<uint8_t>(linear.begin(), linear.end()));

  graph.GetSelectedRange(lo, hi);
  EXPECT_EQ(lo, 33);
  EXPECT_EQ(hi, 95);
  Select(0);
  graph.GetSelectedRange(lo, hi);
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 31);
  Select(8);
  graph.GetSelectedRange(lo, hi);
  EXPECT_EQ(lo, 225);
  EXPECT_EQ(hi, 255);
}

// The store's curves come from the same spline as the graph's.
TEST(GrayCurve, TheStoresCurveIsTheGraphsSpline) {
  const uint8_t x[9] = {0, 20, 64, 100, 128, 170, 200, 230, 255};
  const uint8_t y[9] = {0, 50, 70, 120, 128, 150, 230, 240, 250};
  uint8_t curve[256] = {};
  ASSERT_TRUE(HGrayMapStore::BuildSplineCurve(curve, y, x, 9));
  float fx[9], fy[9];
  for (int32_t i = 0; i < 9; ++i) {
    fx[i] = x[i];
    fy[i] = y[i];
  }
  int16_t values[256] = {};
  ASSERT_TRUE(SampleNaturalSpline(fx, fy, 9, 256, 255, values));
  for (int32_t i = 0; i < 256; ++i) EXPECT_EQ(curve[i], values[i]) << i;
  const float flat[2] = {3, 3};
  EXPECT_FALSE(SampleNaturalSpline(flat, fy, 2, 256, 255, values)) << "x must ascend";
  EXPECT_FALSE(SampleNaturalSpline(fx, fy, 1, 256, 255, values));
}

// A frame of the picture under a level table, and the counts numpy makes of
// it: bincount of the looked-up levels, then 40 log10 c / log10 1.1 rounded.
TEST(GrayCurve, TheHistogramIsNumpysBincountOfTheFrameUnderTheLevels) {
  constexpr int32_t kStride = 1368, kRows = 768;
  std::vector<uint32_t> frame(static_cast<size_t>(kStride) * kRows);
  uint32_t seed = 12345;
  for (uint32_t& p : frame) {
    seed = seed * 1103515245u + 12345u;
    const uint32_t level = (seed >> 16) % 200;  // levels 200..255 never occur
    p = level << 16 | level << 8 | level;
  }
  std::array<uint8_t, 256> levels{};
  for (int32_t i = 0; i < 256; ++i) levels[static_cast<size_t>(i)] = static_cast<uint8_t>(255 - i / 2);
  struct Region {
    int32_t x, y, w, h;
  };
  // Inside the screen, and reaching past its right and bottom edges.
  const Region regions[] = {{160, 60, 640, 480}, {1300, 700, 120, 100}};
  const ScratchFolder scratch("gray-hist");
  const std::string file = scratch / "gray_hist_frame.bin";
  {
    std::ofstream out(file, std::ios::binary);
    for (uint32_t p : frame)
      for (int b = 0; b < 4; ++b) out.put(static_cast<char>((p >> (8 * b)) & 0xFF));
  }
  const std::string script =
      "import sys\n"
      "import numpy as np\n"
      "f = np.fromfile(sys.argv[1], dtype='<u4').reshape(768, 1368)\n"
      "x, y, w, h = (int(t) for t in sys.argv[2:6])\n"
      "lv = np.array([255 - i // 2 for i in range(256)])\n"
      "inside = f[y:min(y + h, 768), x:min(x + w, 1368)] & 0xFF\n"
      "c = np.bincount(lv[inside].ravel(), minlength=256).astype(np.int64)\n"
      "c[0] += w * h - inside.size\n"
      "b = np.log10(np.float32(1.1))\n"
      "out = [int(np.floor(40 * np.log10(n) / b + 0.5)) if n > 0 else 0 for n in c]\n"
      "print(' '.join(map(str, out)))\n";
  for (const Region& r : regions) {
    SCOPED_TRACE(r.x);
    std::array<int32_t, 256> counts{};
    ComputeGrayHistogram(r.x, r.y, r.w, r.h, frame.data(), kStride, kRows, levels.data(), counts);
    const ProgramResult run = RunProgram({Python3(), "-c", script, file, std::to_string(r.x), std::to_string(r.y),
                                          std::to_string(r.w), std::to_string(r.h)});
    ASSERT_EQ(run.status, 0) << run.out;
    std::istringstream reference(run.out);
    for (int32_t i = 0; i < 256; ++i) {
      int32_t expected = -1;
      ASSERT_TRUE(reference >> expected) << i;
      EXPECT_EQ(counts[static_cast<size_t>(i)], expected) << "level " << i;
    }
  }
  // No copy of the picture: the screen's pixels are not counted.
  std::array<int32_t, 256> none{};
  ComputeGrayHistogram(0, 0, 10, 10, nullptr, kStride, kRows, levels.data(), none);
  EXPECT_EQ(none, (std::array<int32_t, 256>{}));
}

}  // namespace

namespace {

// Notes the level lines' reports.
class LevelListener : public HObject {
 public:
  void OnChildNotify(HChildMessage& record) override {
    if (record.mailId == HHistGraphForCurve::kLevelNotice) reports.push_back({record.param, static_cast<int32_t>(record.data)});
  }
  std::vector<std::pair<int32_t, int32_t>> reports;
};

intptr_t Move(int16_t dx) { return static_cast<uint16_t>(dx); }

// The histogram graph's bars stand in proportion to the counts, the last
// column shows level 255 and no further; the level lines move within their
// bounds (start never past end), report each level and a cancel returns the
// line to where it was grabbed.
TEST(GrayHistogramGraph, BarsFollowTheCountsAndTheLevelLinesKeepTheirOrder) {
  LevelListener parent;
  HHistGraphForCurve graph(&parent, 16468, 10, 415, 192, 192);
  const float room = 192 - HHistGraphForCurve::kAxisGap;
  std::array<int32_t, 256> counts{};
  graph.SetHistogram(counts);
  for (int32_t level : {0, 128, 255}) EXPECT_EQ(graph.GetBar(level), 0.0f) << "no counts: an empty graph";
  counts[10] = 50;
  counts[200] = 100;
  graph.SetHistogram(counts);
  EXPECT_FLOAT_EQ(graph.GetBar(200), room);
  EXPECT_FLOAT_EQ(graph.GetBar(10), room / 2);
  EXPECT_EQ(graph.ColumnLevel(191), 255);
  EXPECT_EQ(graph.ColumnLevel(0), 0);

  graph.SetLevels(100, 120);
  const auto lineX = [&](int32_t i) { return graph.GetLine(i)->GetRect().left - graph.GetRect().left; };
  EXPECT_EQ(lineX(0), 192 * 100 / 256);
  graph.OnGraspNotice(0, GRASP_GRABBED, 0);
  graph.OnGraspNotice(0, GRASP_MOVED, Move(50));
  EXPECT_EQ(graph.GetStart(), 120) << "start stops at end";
  graph.OnGraspNotice(0, GRASP_CANCELLED, 0);
  EXPECT_EQ(graph.GetStart(), 100) << "a cancel gives the grabbed level back";
  EXPECT_EQ(lineX(0), 192 * 100 / 256);
  graph.OnGraspNotice(1, GRASP_GRABBED, 0);
  graph.OnGraspNotice(1, GRASP_MOVED, Move(500));
  graph.OnGraspNotice(1, GRASP_RELEASED, 0);
  EXPECT_EQ(graph.GetEnd(), 255);
  EXPECT_EQ(lineX(1), 192 * 255 / 256);
  graph.OnGraspNotice(1, GRASP_MOVED, Move(0));
  EXPECT_EQ(parent.reports, (std::vector<std::pair<int32_t, int32_t>>{{0, 120}, {0, 100}, {1, 255}}))
      << "a move that changes nothing reports nothing";
}

}  // namespace

namespace {
// A graph's parent: the child mails it was posted, delivered as the loop
// would deliver them.
class GraphParent : public HObject {
 public:
  GraphParent() : HObject(nullptr, AutoId{}) { CreateChildMailQueue(8); }
  void OnChildMail(HChildMessage& r) override { values.push_back({r.mailId, r.data}); }
  std::vector<std::pair<int32_t, intptr_t>> Delivered() {
    HMessage broadcast{};
    OnBroadcast(broadcast);
    return std::exchange(values, {});
  }
  std::vector<std::pair<int32_t, intptr_t>> values;
};
}  // namespace

// The rejection curve: nothing below the threshold, the input above it; the
// triangle drags the threshold, a trackball drag reporting at the next idle
// mail, a release at once, a cancel bringing the threshold back.
TEST(GrayRestrainGraph, TheTriangleDragsTheThresholdAndItsValueIsReported) {
  GraphParent parent;
  HGrayRestrainGraph graph(&parent, 16464 + 1, 10, 30, 196, 206);
  const int32_t usable = graph.GetUsableWidth();
  ASSERT_EQ(usable, 186);
  graph.SetValue(128);
  EXPECT_EQ(graph.GetThreshold(), 93) << "rnd(128 x 185 / 255)";
  EXPECT_EQ(graph.GetValue(), 128);
  const auto& points = graph.GetCurvePoints();
  ASSERT_FALSE(points.empty());
  for (const HPatternPoint& p : points) {
    const int32_t i = p.x - 5, up = 205 - p.y;
    EXPECT_EQ(up, i < 93 ? 0 : i) << "column " << i;
  }
  EXPECT_EQ(graph.GetHandle()->GetX() - graph.GetX() + HTriangleGrasp::kWidth / 2, 93 + 5) << "the apex on the threshold";
  const auto move = [&](int16_t dx) {
    graph.OnGraspNotice(GRASP_MOVED, static_cast<uint16_t>(dx));
  };
  graph.OnGraspNotice(GRASP_GRABBED, 0);
  move(20);
  EXPECT_TRUE(parent.Delivered().empty()) << "reported before the idle mail";
  HMessage quiet{};
  quiet.mailId = LOOP_MAIL_IDLE;
  graph.OnMail(quiet);
  const auto dragged = static_cast<intptr_t>(std::lround(113 * 255.0 / 185));
  EXPECT_EQ(parent.Delivered(), (std::vector<std::pair<int32_t, intptr_t>>{{4046, dragged}}));
  graph.SetValue(0);
  EXPECT_EQ(graph.GetThreshold(), 113) << "a value set while dragging";
  move(500);
  EXPECT_EQ(graph.GetThreshold(), usable - 1) << "held inside the graph";
  graph.OnGraspNotice(GRASP_CANCELLED, 0);
  EXPECT_EQ(graph.GetThreshold(), 93) << "cancelled: where the drag began";
  EXPECT_EQ(parent.Delivered(), (std::vector<std::pair<int32_t, intptr_t>>{{4046, 128}}));
  graph.OnGraspNotice(GRASP_GRABBED, 0);
  move(-200);
  graph.OnGraspNotice(GRASP_RELEASED, 0);
  EXPECT_EQ(parent.Delivered(), (std::vector<std::pair<int32_t, intptr_t>>{{4046, 0}}));
}

// The table graph: each column the mean of the entries falling on it.
TEST(GrayTable, EachColumnIsTheMeanOfItsEntries) {
  std::array<uint8_t, 256> table{};
  for (int32_t k = 0; k < 256; ++k) table[static_cast<size_t>(k)] = static_cast<uint8_t>(k % 7 == 0 ? 255 : k / 2);
  const struct {
    int32_t width;
  } cases[] = {{128}, {100}, {256}, {300}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    HGrayTable graph(nullptr, -1, 0, 0, c.width, c.width);
    graph.SetData(table.data());
    std::vector<int32_t> sums(static_cast<size_t>(c.width)), counts(sums.size());
    for (int32_t k = 0; k < 256; ++k) {
      sums[static_cast<size_t>(k * c.width / 256)] += table[static_cast<size_t>(k)];
      ++counts[static_cast<size_t>(k * c.width / 256)];
    }
    const std::vector<int32_t>& columns = graph.GetColumns();
    ASSERT_EQ(columns.size(), sums.size());
    for (size_t i = 0; i < sums.size(); ++i)
      if (counts[i]) EXPECT_EQ(columns[i], sums[i] / counts[i]) << "column " << i;
      else EXPECT_EQ(columns[i], columns[i - 1]) << "column " << i << " takes its neighbour's";
    for (const HPatternPoint& p : graph.GetCurvePoints())
      EXPECT_EQ(p.y, c.width - 1 - columns[static_cast<size_t>(p.x)]);
  }
}
