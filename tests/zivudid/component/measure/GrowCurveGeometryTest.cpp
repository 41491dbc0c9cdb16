// Where a growth-curve chart puts things: sizes on a report page, the
// value axis's ticks and labels, and the pixels of marks, against a Python
// model of the same rules in single precision.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "support/RunProgram.h"
#include "zivudid/component/measure/HGrowCurveGeometry.h"

namespace {

TEST(GrowCurveGeometry, ChartsShareTheReportPageByTheirCount) {
  const struct {
    int32_t perPage, width, height;
  } cases[] = {{4, 669, 324}, {2, 1358, 324}, {1, 1358, 668}, {3, 1358, 668}};
  for (const auto& c : cases) {
    const HGrowCurveSize s = GrowCurveChartSize(c.perPage, 1368, 768);
    EXPECT_EQ(s.width, c.width) << c.perPage;
    EXPECT_EQ(s.height, c.height) << c.perPage;
  }
}

TEST(GrowCurveGeometry, TicksTakeThreeToSevenStepsOfOneTwoOrFive) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  const struct {
    float maximum;
    float step;
    int32_t exponent, count;
    std::vector<std::string> labels;
  } cases[] = {
      {100.0f, 20.0f, 1, 5, {"20", "40", "60", "80", "100"}},
      {2.5f, 0.5f, -1, 5, {"0.5", "1.0", "1.5", "2.0", "2.5"}},
      {7.0f, 1.0f, 0, 7, {"1", "2", "3", "4", "5", "6", "7"}},
      {0.33f, 0.05f, -2, 7, {"0.05", "0.10", "0.15", "0.20", "0.25", "0.30", "0.35"}},
      {0.0f, 0, 0, 0, {}},
      {-3.0f, 0, 0, 0, {}},
      {nan, 0, 0, 0, {}},
      {inf, 0, 0, 0, {}},
  };
  for (const auto& c : cases) {
    const HGrowCurveTicks t = GrowCurveTicksFor(c.maximum);
    EXPECT_FLOAT_EQ(t.step, c.step) << c.maximum;
    EXPECT_EQ(t.exponent, c.exponent) << c.maximum;
    EXPECT_EQ(t.count, c.count) << c.maximum;
    std::vector<std::string> labels;
    for (int32_t k = 1; k <= t.count; ++k) labels.push_back(GrowCurveTickLabel(static_cast<float>(k) * t.step, t.step, t.exponent));
    EXPECT_EQ(labels, c.labels) << c.maximum;
  }
  const HGrowCurveLayout none(669, 324, nan);
  EXPECT_EQ(none.PixelsPerUnit(), 0.0f) << "no scale, no value axis";
}

// A dog's HD in two earlier exams and now, on a chart of four a page: the
// marks where the model puts them; values beyond the chart or outside the
// gestation are not drawn; a point far off is clamped to 16 bits.
TEST(GrowCurveGeometry, MarksSitWhereThePythonModelPutsThem) {
  const float maximum = 3.2267f;  // the HD table's greatest upper bound
  const HGrowCurveLayout layout(669, 324, maximum);
  const struct {
    float day, value;
  } marks[] = {{40, 1.3f}, {50, 2.0f}, {58.7f, 2.5f}};
  std::string ours;
  for (const auto& m : marks) {
    const HGrowCurvePoint p = layout.MarkPoint(m.day, m.value, 64);
    ours += std::to_string(p.x) + "," + std::to_string(p.y) + " ";
  }
  char program[1024];
  std::snprintf(program, sizeof program,
                "import math\nfrom numpy import float32 as f\nW,H,M=669,324,f(%.9g)\n"
                "e=math.floor(math.log10(M));step=cnt=0\n"
                "for i in (e-1,e):\n for m in (1,2,5):\n  s=m*10.0**i;c=math.ceil(M/s)\n"
                "  if 3<=c<=7 and not cnt: step,cnt=s,c\n"
                "pd=f(f((W-15-60)*f(0.9))/f(45*7.0));pu=f(f((H-20-10)*f(0.9))/f(cnt*f(step)))\n"
                "out=''\nfor d,v in ((40,1.3),(50,2.0),(58.7,2.5)):\n"
                " v=f(v);x=int(math.trunc(d)*float(pd)+60+0.5);y=int(H-20-float(v)*float(pu)+0.5);out+='%%d,%%d '%%(x,y)\n"
                "print(out,end='')",
                static_cast<double>(maximum));
  const ProgramResult python = RunProgram({"/usr/bin/python3", "-c", program});
  ASSERT_EQ(python.status, 0) << python.out;
  EXPECT_EQ(ours, python.out);

  EXPECT_EQ(layout.MarkPoint(50, 0.0f, 64), HGrowCurvePoint{}) << "no value";
  EXPECT_EQ(layout.MarkPoint(50, 3.3f, 64), HGrowCurvePoint{}) << "beyond the chart";
  EXPECT_EQ(layout.MarkPoint(65, 2.0f, 64), HGrowCurvePoint{}) << "past the gestation";
  EXPECT_EQ(layout.MarkPoint(0, 2.0f, 64), HGrowCurvePoint{}) << "no age";
  EXPECT_EQ(layout.StandardPoint(50, 1e9f).y, -32768) << "clamped";
  EXPECT_EQ(layout.WeekX(0), 60);
  EXPECT_GT(layout.WeekX(45), layout.WeekX(40));
}

}  // namespace
