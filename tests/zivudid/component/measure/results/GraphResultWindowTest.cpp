// The charts of the curve measurements on a headless desktop: the group
// makes, updates and closes them from the records published as mail 3433,
// their statistics against Python's, the compression of a long curve to the
// chart's width and the chart's picture.
#include <gtest/gtest.h>

#include <memory>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "WidgetHarness.h"
#include "support/RunProgram.h"
#include "zivudid/component/measure/HMeasResultGroup.h"
#include "zivudid/component/measure/HMeasValue.h"
#include "zivudid/component/measure/results/HGraphResultWindow.h"
#include "zivudid/component/measure/results/HKT30GraphResultWindow.h"

namespace {

HMeasGraphResultGroup Record(int32_t id, int32_t type, const std::vector<int32_t>& curve, int16_t place,
                             int16_t show = 1) {
  HMeasGraphResultGroup r;
  r.measurementId = id;
  r.graphType = type;
  if (!curve.empty()) r.value = std::make_unique<HIntArrayMeasValue>(static_cast<int32_t>(curve.size()), curve.data());
  r.place = place;
  r.show = show;
  return r;
}

std::vector<std::string> Values(const HGraphResultWindowBase& chart) {
  std::vector<std::string> out;
  for (const auto& row : chart.LabelRows()) out.push_back(row.second);
  return out;
}

class GraphResultWindowTest : public WidgetHarness {
 protected:
  GraphResultWindowTest() {
    graphs = new HGraphResultWindow(SystemLayer(), GRAPH_RESULT_WINDOW_ID, 0, 0);
    graphs->Show();
  }
  ~GraphResultWindowTest() override { delete graphs; }
  void Publish(const HMeasGraphResultGroup& r) {
    HObject sender;
    sender.PublishMail(MEAS_MAIL_GRAPH_RESULT, 0, reinterpret_cast<intptr_t>(&r));
  }
  HGraphResultWindow* graphs;
};

// Python's statistics of a histogram: N, mean, peak share, standard
// deviation; and the peak share of counts that np.histogram makes of 200
// grey levels, 25 of them one level (12.5 % shows 13 %).
TEST_F(GraphResultWindowTest, AHistogramsStatisticsAreN_MeanPeakShareAndSd) {
  std::vector<int32_t> bins(256);
  for (int32_t i = 0; i < 256; ++i) bins[static_cast<size_t>(i)] = (i * 37) % 11 + (i > 100 && i < 140 ? 40 : 0);
  Publish(Record(3, HMeasGraphResultGroup::kHistogram, bins, 1));
  auto* chart = dynamic_cast<HHistGraphWindow*>(graphs->Chart(0));
  ASSERT_NE(chart, nullptr);
  const ProgramResult py = RunProgram(
      {Python3(), "-c",
       "import numpy as np\n"
       "c=[(i*37)%11+(40 if 100<i<140 else 0) for i in range(256)];n=sum(c);m=sum(i*x for i,x in enumerate(c))/n;"
       "v=sum(i*i*x for i,x in enumerate(c))/n-m*m;print(f'{n} {m:.1f} {max(c)/n*100:.0f}% {v**0.5:.1f}')\n"
       "h,_=np.histogram([10]*25+[100+k%50 for k in range(175)],bins=256,range=(0,256))\n"
       "print(' '.join(map(str,h)));print(f'{h.sum()} {int(h.max()*100/h.sum()+0.5)}%')"});
  ASSERT_EQ(py.status, 0) << py.out;
  std::istringstream lines(py.out);
  std::string stats, counted, expected;
  std::getline(lines, stats);
  std::getline(lines, counted);
  std::getline(lines, expected);
  const std::vector<std::string> v = Values(*chart);
  EXPECT_EQ(v[1] + " " + v[2] + " " + v[3] + " " + v[4], stats);
  EXPECT_EQ(v[0], "1") << "chart 1";
  EXPECT_EQ(chart->SampleCount(), 230) << "256 bins on 230 pixels";
  EXPECT_EQ(chart->GetX(), 200);
  EXPECT_EQ(chart->GetY(), 70);

  // One non-empty bin k of count c: N = c, M = k, all of it the peak, no spread.
  std::vector<int32_t> one(256, 0);
  one[77] = 640;
  Publish(Record(3, HMeasGraphResultGroup::kHistogram, one, 1));
  EXPECT_EQ(graphs->Chart(0), chart) << "the same measurement updates its chart";
  EXPECT_EQ(Values(*chart), (std::vector<std::string>{"1", "640", "77.0", "100%", "0.0"}));
  // Nothing counted: no statistics to show.
  Publish(Record(3, HMeasGraphResultGroup::kHistogram, std::vector<int32_t>(256, 0), 1));
  EXPECT_EQ(Values(*chart), (std::vector<std::string>{"1", "0", "", "", ""}));
  // The counts np.histogram made.
  std::istringstream counts(counted);
  std::vector<int32_t> numpyBins;
  for (int32_t c = 0; counts >> c;) numpyBins.push_back(c);
  ASSERT_EQ(numpyBins.size(), 256u);
  Publish(Record(3, HMeasGraphResultGroup::kHistogram, numpyBins, 1));
  EXPECT_EQ(Values(*chart)[1] + " " + Values(*chart)[3], expected);
  EXPECT_EQ(expected, "200 13%") << "the share rounds half up";
}

TEST_F(GraphResultWindowTest, AProfilesCurveIsCompressedToTheChartsWidthUpToItsLastSample) {
  std::vector<int32_t> line(512, 200);
  line.back() = 255;
  Publish(Record(4, HMeasGraphResultGroup::kProfile, line, 2));
  auto* chart = dynamic_cast<HProfileGraphWindow*>(graphs->Chart(1));
  ASSERT_NE(chart, nullptr);
  EXPECT_EQ(graphs->Chart(0), nullptr);
  EXPECT_EQ(chart->GetX(), 500) << "place 2";
  EXPECT_EQ(Values(*chart), (std::vector<std::string>{"2", "255", "200", "200.1", "2.4"}));
  ASSERT_EQ(chart->SampleCount(), 230);
  const int32_t level = 200 * 77 / 255;  // 200 of 255 on 80 - 3 rows
  for (int32_t i = 0; i < 229; ++i) ASSERT_EQ(chart->Samples()[static_cast<size_t>(i)], level) << i;
  EXPECT_GT(chart->Samples()[229], level) << "the last point ends at the last sample";
  // A curve longer than the buffer is cut at 1024 samples.
  Publish(Record(4, HMeasGraphResultGroup::kProfile, std::vector<int32_t>(1500, 9), 2));
  EXPECT_EQ(Values(*chart)[1], "9");
}

// A close record for a measurement with no chart changes nothing, not even
// the remembered record of its place; one for its chart closes it; a record
// of a third place or of another kind opens nothing.
TEST_F(GraphResultWindowTest, RecordsOpenReplaceAndCloseChartsOfTheirPlace) {
  Publish(Record(1, HMeasGraphResultGroup::kHistogram, {0, 5, 5}, 1));
  ASSERT_NE(graphs->Chart(0), nullptr);
  Publish(Record(9, HMeasGraphResultGroup::kHistogram, {}, 1, 0));
  ASSERT_NE(graphs->Chart(0), nullptr);
  EXPECT_EQ(graphs->Remembered(0).measurementId, 1);
  Publish(Record(2, HMeasGraphResultGroup::kProfile, {10, 20}, 1));
  auto* replaced = dynamic_cast<HProfileGraphWindow*>(graphs->Chart(0));
  ASSERT_NE(replaced, nullptr) << "another measurement's chart takes the place";
  EXPECT_EQ(replaced->GetMeasurementId(), 2);
  Publish(Record(2, HMeasGraphResultGroup::kProfile, {}, 1, 0));
  EXPECT_EQ(graphs->Chart(0), nullptr);
  Publish(Record(5, HMeasGraphResultGroup::kHistogram, {1}, 3));
  Publish(Record(6, 18, {1}, 2));
  EXPECT_EQ(graphs->Chart(0), nullptr);
  EXPECT_EQ(graphs->Chart(1), nullptr);

  // The remembered records are copies: the published value may go.
  auto kept = std::make_unique<HMeasGraphResultGroup>(Record(7, HMeasGraphResultGroup::kHistogram, {3, 4}, 2));
  Publish(*kept);
  kept.reset();
  std::vector<HMeasGraphResultGroup> results;
  graphs->CollectResults(results);
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[0].place, 1);
  ASSERT_NE(results[1].value, nullptr);
  EXPECT_EQ(results[1].value->GetCount(), 2);
  graphs->CloseCharts();
  EXPECT_EQ(graphs->Chart(1), nullptr);
}

// The chart's picture: its background colour, the axes, one bar a bin and
// the texts beside them.
TEST_F(GraphResultWindowTest, TheChartsDrawTheirCurvesAxesAndTexts) {
  graphs->SetChartColour(0x203040);
  std::vector<int32_t> bins(256, 0);
  for (int32_t i = 60; i < 160; ++i) bins[static_cast<size_t>(i)] = 100 - std::abs(110 - i);
  Publish(Record(1, HMeasGraphResultGroup::kHistogram, bins, 1));
  std::vector<int32_t> line(300);
  for (int32_t i = 0; i < 300; ++i) line[static_cast<size_t>(i)] = 40 + (i * 7) % 180;
  Publish(Record(2, HMeasGraphResultGroup::kProfile, line, 2));
  const std::vector<uint32_t> chart = Capture(HRect(200, 70, 430, 150));
  EXPECT_EQ(chart[5], 0x203040u) << "the background";
  EXPECT_EQ(chart[77 * 230 + 0], 0xC8C8C8u) << "the axis";
  const int32_t peakX = static_cast<int32_t>((110 * 230 / 256) * (227.0 / 230) + 3 + 0.5);
  EXPECT_EQ(chart[76 * 230 + static_cast<size_t>(peakX)], 0xFAFAFAu) << "the highest bar";
  ExpectGolden("graph_result_windows.png", HRect(200, 70, 730, 150));
}

// The board family's charts stand low on the screen, their statistics in a
// panel beside each, rebuilt whenever the chart paints; a chart replaced
// takes its panel with it.
class KT30GraphWindowTest : public WidgetHarness {
 protected:
  KT30GraphWindowTest() {
    graphs = new HKT30GraphResultWindow(SystemLayer(), GRAPH_RESULT_WINDOW_ID, 0, 0);
    graphs->Show();
  }
  ~KT30GraphWindowTest() override { delete graphs; }
  void Publish(const HMeasGraphResultGroup& r) {
    HObject sender;
    sender.PublishMail(MEAS_MAIL_GRAPH_RESULT, 0, reinterpret_cast<intptr_t>(&r));
  }
  // The chart paints when the screen takes its picture.
  void Paint(HGraphResultWindowBase* chart) {
    chart->Draw();
    Capture(HRect(chart->GetX(), chart->GetY(), chart->GetX() + chart->GetWidth(), chart->GetY() + chart->GetHeight()));
  }
  static std::vector<std::string> Rows(const HKT30DataResultWindow* panel) {
    std::vector<std::string> out;
    for (const SResultData& r : panel->Rows()) out.push_back(std::string(r.label.data()) + r.value.data());
    return out;
  }
  size_t Children() const {
    size_t n = 0;
    graphs->ForEachChild([](HObject*, intptr_t count) { ++*reinterpret_cast<size_t*>(count); },
                         reinterpret_cast<intptr_t>(&n));
    return n;
  }
  HKT30GraphResultWindow* graphs;
};

TEST_F(KT30GraphWindowTest, EachChartPaintsItsStatisticsIntoAPanelBesideIt) {
  // 200 samples, 25 of them the most frequent grey level: 12.5 % shows 13 %.
  std::vector<int32_t> bins(256, 0);
  bins[10] = 25;
  for (int32_t i = 20; i < 195; ++i) bins[static_cast<size_t>(i)] = 1;
  Publish(Record(1, HMeasGraphResultGroup::kHistogram, bins, 1));
  auto* hist = dynamic_cast<HKT30HistGraphWindow*>(graphs->Chart(0));
  ASSERT_NE(hist, nullptr);
  EXPECT_EQ((std::vector<int32_t>{hist->GetX(), hist->GetY(), hist->GetWidth(), hist->GetHeight()}),
            (std::vector<int32_t>{250, 416, 200, 105}));
  ASSERT_NE(hist->Panel(), nullptr);
  EXPECT_EQ((std::vector<int32_t>{hist->Panel()->GetX(), hist->Panel()->GetY(), hist->Panel()->GetWidth()}),
            (std::vector<int32_t>{140, 416, 105}));
  Paint(hist);
  const std::vector<std::string> rows = Rows(hist->Panel());
  ASSERT_EQ(rows.size(), 4u) << "no chart number row";
  EXPECT_EQ(rows[0], "N:200");
  EXPECT_EQ(rows[2], "MAX:13%");
  Paint(hist);
  EXPECT_EQ(Rows(hist->Panel()).size(), 4u) << "built again, not added to";
  const size_t children = Children();

  // A profile in the same place: the histogram and its panel go first.
  Publish(Record(2, HMeasGraphResultGroup::kProfile, {10, 20, 30}, 1));
  auto* profile = dynamic_cast<HKT30ProfileGraphWindow*>(graphs->Chart(0));
  ASSERT_NE(profile, nullptr);
  EXPECT_EQ(Children(), children);
  Paint(profile);
  EXPECT_EQ(Rows(profile->Panel()), (std::vector<std::string>{"Chart_Label:1", "Gmax:30", "Gmin:10", "Gmean:20.0",
                                                               "Gsd:8.2"}));
  // The second profile's panel stands to its right.
  Publish(Record(3, HMeasGraphResultGroup::kProfile, {5, 5}, 2));
  auto* second = dynamic_cast<HKT30ProfileGraphWindow*>(graphs->Chart(1));
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->Panel()->GetX(), 452);
  // Any other kind makes nothing and keeps what the place holds.
  std::vector<HGraphResultWindow::Placement> places;
  graphs->GetChartPlacements(places);
  EXPECT_EQ(graphs->CreateChart(7, 1, places), second);
  EXPECT_EQ(graphs->Chart(1), second);
}

TEST(KT30DataPanel, ARowKeepsAtMost63BytesOfItsLabel) {
  const SResultData row(std::string(70, 'L'), "1");
  EXPECT_EQ(std::string(row.label.data()), std::string(63, 'L'));
  EXPECT_EQ(std::string(row.value.data()), "1");
}

}  // namespace
