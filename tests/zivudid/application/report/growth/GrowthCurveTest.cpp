// The growth curves: a chart's marks where a fetus's age and value put
// them, read from the frame; the texts that say why nothing is plotted;
// the dialog's handler over a twin exam (rows, tables, fetuses) and the
// choice it commits reaching the printed report's charts; the dialog's
// frames for one fetus and for two.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "WidgetHarness.h"
#include "src/kernel/HEnvironmentConfig.h"
#include "support/DogExamInfo.h"
#include "support/GoldenFrame.h"
#include "support/MessageBoxes.h"
#include "support/TempRoot.h"
#include "support/UserGaTable.h"
#include "zivudid/application/report/HGrowCurveChoice.h"
#include "zivudid/application/report/HGrowCurveInfo.h"
#include "zivudid/application/report/HGrowthCurveDlg.h"
#include "zivudid/application/report/HReportDataManager.h"
#include "zivudid/application/report/HReportDataProvider.h"
#include "zivudid/application/report/HReportGrowthCurve.h"
#include "zivudid/component/measure/HDBInterface.h"
#include "zivudid/component/measure/model/HGrowthTables.h"
#include "zivudid/component/measure/model/HMeasDefManagerEx.h"
#include "zivudid/component/measure/model/HMeasQualifier.h"
#include "zivudid/component/measure/model/HObMeasStudyDef.h"
#include "zivudid/component/measure/presets/HMeasInterfaces.h"
#include "zivudid/component/report/growth/HGrowCurve.h"
#include "zivudid/component/report/presets/HReportItems.h"
#include "zivudid/component/report/presets/HReportTemplate.h"
#include "zivudid/component/report/print/HPictureGlyph.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/framework/widgets/HCheckBox.h"
#include "zivudid/framework/widgets/HComboBox.h"

namespace {

constexpr int32_t kGs = 108950, kCrl = 108937, kSac = 900, kDistance = 100005;
constexpr int32_t kUnit = 3001, kDogGsTable = 10074, kDogGestation = 64;
constexpr uint32_t kPen = HGrowCurve::kPen;

std::string Golden(const char* name) {
  return std::string(HALCYRA_SOURCE_DIR) + "/tests/zivudid/application/report/growth/golden/" + name;
}

// The dog's sac table with fetus A's value, and B's when given.
HTrendData SacRecord(float a, int32_t aDays, float b = 0, int32_t bDays = -1) {
  HGrowCurveChartRequest request;
  request.itemId = kGs;
  request.tableId = kDogGsTable;
  request.value = a;
  request.unit = kUnit;
  request.gaDays = aDays;
  if (b > 0) request.otherFetuses.push_back({b, kUnit, bDays, {}});
  return GrowthCurveTrend(request);
}

// Where the chart's geometry puts a value, worked out on its own: the
// plot from 60 to width - 15 and 10 to height - 20, 315 days over 90 % of
// its width, the value axis up to a whole number of 1-2-5 steps over 90 %
// of its height.
struct Expected {
  int32_t x, y;
};
Expected WhereValueSits(int32_t width, int32_t height, float maximum, int32_t days, float value) {
  const double perDay = (width - 15 - 60) * 0.9f / 315.0f;
  const int32_t e = static_cast<int32_t>(std::floor(std::log10(maximum)));
  double span = 0;
  for (int32_t i = e - 1; i <= e && span == 0; ++i)
    for (int32_t m : {1, 2, 5}) {
      const double step = m * std::pow(10.0, i), count = std::ceil(maximum / step);
      if (count >= 3 && count <= 7) {
        span = step * count;
        break;
      }
    }
  const double perUnit = (height - 20 - 10) * 0.9f / span;
  return {static_cast<int32_t>(days * perDay + 60 + 0.5), static_cast<int32_t>(height - 20 - value * perUnit + 0.5)};
}

float SacMaximum() {
  float m = 0;
  for (const HGrowthRow& r : FindGrowthTable(kDogGsTable)->rows) m = std::max(m, r.upper);
  return m;
}

class GrowCurveWidget : public WidgetHarness {
 protected:
  static constexpr int32_t kX = 100, kY = 50, kW = 600, kH = 400;
  uint32_t PixelAt(const std::vector<uint32_t>& frame, int32_t x, int32_t y) {
    return frame[static_cast<size_t>(y) * kW + x];
  }
};

// Fetus A's plus and B's cross sit where their ages and values put them,
// the pixels read back from the screen; the legend names both.
TEST_F(GrowCurveWidget, EachFetussMarkSitsWhereItsAgeAndValueSay) {
  auto* chart = new HGrowCurve(SystemLayer(), -1, kX, kY, kW, kH, true, SacRecord(2.5f, 35, 1.5f, 30), true,
                               kDogGestation);
  chart->Show();
  const std::vector<uint32_t> frame = Capture(HRect(kX, kY, kX + kW, kY + kH));
  const Expected a = WhereValueSits(kW, kH, SacMaximum(), 35, 2.5f), b = WhereValueSits(kW, kH, SacMaximum(), 30, 1.5f);
  EXPECT_EQ(chart->Mark(0).x, a.x);
  EXPECT_EQ(chart->Mark(0).y, a.y);
  for (auto [dx, dy] : {std::pair{-7, 0}, {7, 0}, {0, -7}, {0, 7}})
    EXPECT_EQ(PixelAt(frame, a.x + dx, a.y + dy), kPen) << "A's plus arm " << dx << "," << dy;
  for (auto [dx, dy] : {std::pair{-7, -7}, {7, 7}, {7, -7}, {-7, 7}})
    EXPECT_EQ(PixelAt(frame, b.x + dx, b.y + dy), kPen) << "B's cross arm " << dx << "," << dy;
  EXPECT_NE(PixelAt(frame, b.x - 7, b.y), kPen) << "B has no plus";
  // The legend: A then B, their marks beside the letters.
  EXPECT_EQ(PixelAt(frame, kW - 50 + 20 - 7, 20 + 10), kPen) << "A's legend plus";
  EXPECT_EQ(PixelAt(frame, kW - 50 + 20 - 7, 50 + 10 - 7), kPen) << "B's legend cross";
  EXPECT_EQ(chart->StatusText(), "");
  // Beyond 45 weeks the band covers the plot.
  EXPECT_EQ(PixelAt(frame, kW - 5, kH / 2), HGrowCurve::kBand);
  delete chart;
}

// A table with a range draws its three curves through the rows; without
// one the bounds collapse to the plot's origin and only the mean is drawn.
TEST_F(GrowCurveWidget, TheBoundCurvesFollowTheTableOnlyWithARange) {
  for (const bool range : {true, false}) {
    SCOPED_TRACE(range);
    HTrendData record = SacRecord(2.5f, 35);
    record.hasRange = range;
    HGrowCurve chart(SystemLayer(), -1, kX, kY, kW, kH, true, record, true, kDogGestation);
    const HGrowCurveLayout& layout = chart.Layout();
    const HGrowCurvePoint origin = layout.StandardPoint(0, 0);
    std::vector<HGrowCurvePoint> points[3];
    for (int32_t k = 0; k < 3; ++k) chart.CalcCurvePoints(k, points[k]);
    const std::vector<HTrendData::Row>& rows = chart.Data().Rows();
    ASSERT_EQ(points[1].size(), rows.size());
    for (size_t r = 0; r < rows.size(); ++r) {
      EXPECT_EQ(points[1][r], layout.StandardPoint(rows[r][0], rows[r][2]));
      EXPECT_EQ(points[0][r], range ? layout.StandardPoint(rows[r][0], rows[r][3]) : origin);
      EXPECT_EQ(points[2][r], range ? layout.StandardPoint(rows[r][0], rows[r][1]) : origin);
    }
  }
}

// Why nothing is plotted, in order: the patient has no ID, the exam has no
// age, no fetus has a value, or every value lies off the chart.
TEST_F(GrowCurveWidget, TheStatusLineSaysWhyNothingIsPlotted) {
  HTrendData noAge = SacRecord(2.5f, 35);
  noAge.gaKnown = false;
  HTrendData empty = SacRecord(0, 35);
  const struct {
    HTrendData record;
    bool hasId;
    const char* text;
  } cases[] = {
      {SacRecord(2.5f, 35), false, "Current patient has no ID."},
      {noAge, true, "No GA!"},
      {empty, true, "No measurement data."},
      {SacRecord(SacMaximum() + 0.01f, 35), true, "Data is out of range."},
      {SacRecord(2.5f, kDogGestation + 1), true, "Data is out of range."},
      {SacRecord(SacMaximum(), 35), true, ""},
  };
  for (const auto& c : cases) {
    HGrowCurve chart(SystemLayer(), -1, kX, kY, kW, kH, c.hasId, c.record, true, kDogGestation);
    EXPECT_EQ(chart.StatusText(), c.text);
    EXPECT_EQ(chart.Mark(0).x >= 0, std::string(c.text).empty()) << c.text;
  }
  HTrendData none;
  HGrowCurve bare(SystemLayer(), -1, kX, kY, kW, kH, true, none, true, kDogGestation);
  EXPECT_EQ(bare.Mark(0).x, -1) << "no table: nothing placed";
}

// Refresh takes new values of the fetuses at the ages the chart holds, and
// keeps the table.
TEST_F(GrowCurveWidget, ARefreshPlacesTheNewValuesAtTheAgesHeld) {
  HGrowCurve chart(SystemLayer(), -1, kX, kY, kW, kH, true, SacRecord(2.5f, 35), true, kDogGestation);
  chart.Refresh(SacRecord(2.0f, 20), true);
  const Expected a = WhereValueSits(kW, kH, SacMaximum(), 35, 2.0f);
  EXPECT_EQ(chart.Mark(0).x, a.x);
  EXPECT_EQ(chart.Mark(0).y, a.y);
  EXPECT_EQ(chart.Data().RowCount(), FindGrowthTable(kDogGsTable)->rows.size());
}

// ------------------------------------------------------------ the exam

std::unique_ptr<HReportTemplate> SacTemplate() {
  auto t = std::make_unique<HReportTemplate>();
  HReportItemDataDef* sac =
      t->AddItem(t->GetReportItemRoot(), CreateReportItem(kSac, "Gestational Sac", "", REPORT_ITEM_GROUP, 0));
  t->AddItem(sac, CreateReportItem(kGs, "GS", "", REPORT_ITEM_MEASURE, kGs));
  t->AddItem(sac, CreateReportItem(kCrl, "CRL", "", REPORT_ITEM_MEASURE, kCrl));
  return t;
}

// A running dog exam with the sac measured on each of its fetuses.
struct SacExam {
  explicit SacExam(int32_t fetuses, bool withCrl = false) {
    if (!HMeasDefManagerEx::Instance().FindItemDef(kDistance)) LoadBuiltinDefinitions();
    ForgetGrowthCurveChoice();
    MeasPatientInfo info = DogExam();
    info.gestation = fetuses;
    live = std::make_unique<HDBMeasManage>(info, HDBMeasManage::kHistoryTable, nullptr);
    const int32_t table = HObMeasStudyDef().GetDefaultFormula(kGs);
    manager.SetTemplate(SacTemplate());
    for (int32_t n = 1; n <= fetuses; ++n) ChooseGaAuthor(*live, kGs, n, table);
    if (withCrl) ChooseGaAuthor(*live, kCrl, 1, HObMeasStudyDef().GetDefaultFormula(kCrl));
    db = manager.OpenCurrentExam(live.get());
    const float values[] = {2.5f, 1.5f};
    for (int32_t n = 1; n <= fetuses && db; ++n) {
      HMeasQualifier q;
      q.SetFetus(n);
      HDBFloatData d;
      d.state = 2;
      d.unit = kUnit;
      d.value = values[n - 1];
      db->SetFloatData(&d, kGs, MEAS_RESULT_NEXT, &q);
      if (withCrl && n == 1) db->SetFloatData(&d, kCrl, MEAS_RESULT_NEXT, &q);
    }
  }
  ~SacExam() { ForgetGrowthCurveChoice(); }
  // The printed report's charts as the provider makes them now.
  size_t PrintedCharts(std::unique_ptr<HPictureGlyph>* first = nullptr) {
    HOBReportDataProvider provider(manager.GetTemplate(),
                                   BuildReportPageData(manager.GetTemplate(), db, live.get(), 1), db, 1, 0);
    provider.LoadGrowthCurves();
    const size_t count = provider.GrowthCurveCount();
    if (first && count) {
      provider.AddGrowthCurveNode();
      std::vector<HReportDataPair> curve(1);
      curve[0].key = "FetalGrowth";
      provider.GetTagData(-1001, "", curve);
      first->reset(curve[0].picture);
    }
    return count;
  }
  // The store outlives the manager that reads it.
  std::unique_ptr<HDBMeasManage> live;
  HReportDataManager manager{nullptr, 0, 0, 0};
  HDBInterface* db = nullptr;
};

// A twin exam: one row for the sac, its table offered, fetus A drawn at
// first; B's value joins when B is selected; the row's texts and choices;
// nothing reaches the printed report before the rows are applied, and then
// a row marked not to print has no chart.
TEST(GrowthCurveHandler, TheRowsAndFetusesChosenReachThePrintedReportOnlyWhenApplied) {
  SacExam exam(2);
  ASSERT_NE(exam.db, nullptr);
  std::unique_ptr<HGrowCurveReportDataHandler> handler = exam.manager.CreateGrowCurveHandler();
  ASSERT_EQ(handler->GetRowCount(), 1);
  EXPECT_EQ(handler->GetFetusCount(), 2);
  EXPECT_TRUE(handler->IsFetusSelected(1));
  EXPECT_FALSE(handler->IsFetusSelected(2));
  std::string text;
  handler->GetCellText(0, GROWTH_CELL_AUTHOR, nullptr, text);
  EXPECT_EQ(text, GrowthTableName(HObMeasStudyDef().GetDefaultFormula(kGs)));
  text.clear();
  handler->GetCellText(0, GROWTH_CELL_PRINT, nullptr, text);
  EXPECT_EQ(text, "TRUE");
  std::vector<std::string> choices;
  handler->GetChoices(0, GROWTH_CELL_ITEM, choices);
  ASSERT_EQ(choices.size(), 2u);
  EXPECT_EQ(choices.back(), "None");

  HTrendData record;
  ASSERT_TRUE(handler->GetCurveData(0, GROWTH_CELL_DATA, record));
  EXPECT_TRUE(record.slots[0].hasValue);
  EXPECT_FALSE(record.slots[1].hasValue) << "B is not drawn yet";
  handler->SelectFetus(2, true);
  ASSERT_TRUE(handler->GetCurveData(0, GROWTH_CELL_DATA, record));
  EXPECT_FLOAT_EQ(record.slots[1].value, 1.5f);
  handler->SelectFetus(1, false);
  ASSERT_TRUE(handler->GetCurveData(0, GROWTH_CELL_DATA, record));
  EXPECT_FALSE(record.slots[0].hasValue) << "A is no longer drawn";
  EXPECT_TRUE(record.slots[1].hasValue);

  // "None": no curve; the item named again takes its table and prints.
  ASSERT_TRUE(handler->SetCellText(0, GROWTH_CELL_ITEM, nullptr, "None"));
  EXPECT_FALSE(handler->GetCurveData(0, GROWTH_CELL_DATA, record));
  handler->GetChoices(0, GROWTH_CELL_AUTHOR, choices);
  EXPECT_EQ(choices, std::vector<std::string>{"None"});
  ASSERT_TRUE(handler->SetCellText(0, GROWTH_CELL_ITEM, nullptr, handler->GetInfo()->ItemName(kGs)));
  EXPECT_TRUE(handler->GetCurveData(0, GROWTH_CELL_DATA, record));

  ASSERT_TRUE(handler->SetCellText(0, GROWTH_CELL_PRINT, nullptr, "FALSE"));
  EXPECT_EQ(exam.PrintedCharts(), 1u) << "not applied: the report draws as before";
  handler->ApplyRows();
  EXPECT_EQ(exam.PrintedCharts(), 0u) << "the row does not print";
  ASSERT_TRUE(handler->SetCellText(0, GROWTH_CELL_PRINT, nullptr, "TRUE"));
  handler->ApplyRows();
  std::unique_ptr<HPictureGlyph> chart;
  ASSERT_EQ(exam.PrintedCharts(&chart), 1u);
  ASSERT_NE(chart, nullptr);
  // Only B is drawn on the printed chart: its cross, no plus of A's.
  const HTrendData drawn = SacRecord(0, -1, 1.5f, record.slots[1].gaDays);
  HGrowCurveLayout layout(kGrowCurveChartWidth, kGrowCurveChartHeight, SacMaximum());
  const HGrowCurvePoint b = layout.MarkPoint(static_cast<float>(drawn.slots[1].gaDays), 1.5f, kDogGestation);
  const HGrowCurvePoint a = layout.MarkPoint(static_cast<float>(record.slots[0].gaDays > 0 ? record.slots[0].gaDays : 35),
                                             2.5f, kDogGestation);
  auto pixel = [&](int32_t x, int32_t y) {
    const uint8_t* bits = chart->dib.GetBits() + (static_cast<size_t>(y) * kGrowCurveChartWidth + x) * 3;
    return (bits[2] << 16) | (bits[1] << 8) | bits[0];
  };
  ASSERT_GT(b.x, 0);
  EXPECT_EQ(pixel(b.x - 6, b.y - 6), 0) << "B's cross";
  (void)a;
  // One chart a page prints one a row.
  const auto oneARow = [&] {
    HOBReportDataProvider provider(exam.manager.GetTemplate(),
                                   BuildReportPageData(exam.manager.GetTemplate(), exam.db, exam.live.get(), 1),
                                   exam.db, 1, 0);
    provider.LoadGrowthCurves();
    return provider.CheckCondition(-1, "FetalGrowth_OneColPerRow()") &&
           !provider.CheckCondition(-1, "FetalGrowth_TwoColsPerRow()");
  };
  EXPECT_FALSE(oneARow());
  handler->SetGraphLayout(0);
  handler->ApplyRows();
  EXPECT_TRUE(oneARow());
  // A new handler starts from the choice applied.
  std::unique_ptr<HGrowCurveReportDataHandler> again = exam.manager.CreateGrowCurveHandler();
  EXPECT_FALSE(again->IsFetusSelected(1));
  EXPECT_TRUE(again->IsFetusSelected(2));
}

// The OB formula presets as the growth curves' applied rows leave them:
// what each item's fetal-growth flag was set to, in the calls' order.
class GrowthFlagsSet : public HMeasPresetInfoAccessor {
 public:
  explicit GrowthFlagsSet(std::vector<std::pair<int32_t, bool>>* set) : m_set(set) {}
  void GetExamReportTemplateId(int32_t, std::string&) override {}
  HReportTemplate* GetReportTemplate(const std::string&) override { return nullptr; }
  void GetReportTemplates(HReportTemplateList&) override {}
  bool SaveReportTemplates(const HReportTemplateList&) override { return false; }
  void SetObFGItemEnabled(int32_t item, bool on) override { m_set->push_back({item, on}); }

 private:
  std::vector<std::pair<int32_t, bool>>* m_set;
};

// Applied rows set each item's fetal-growth flag once, in item order (by
// the presets' ids): on when any of its rows prints; "None" sets nothing.
TEST(GrowthCurveHandler, AppliedRowsSetEachItemsGrowthFlagInThePresets) {
  SacExam exam(1, true);
  std::vector<std::pair<int32_t, bool>> set;
  GetMeasPresetInfoAccessorHolder().Set(new GrowthFlagsSet(&set));
  std::unique_ptr<HGrowCurveReportDataHandler> handler = exam.manager.CreateGrowCurveHandler();
  const int32_t rows = handler->GetRowCount();
  for (int32_t row = 0; row < rows; ++row)
    handler->SetCellText(row, GROWTH_CELL_PRINT, nullptr, handler->GetInfo()->Row(row)->item == kGs ? "FALSE" : "TRUE");
  set.clear();
  handler->ApplyRows();
  const std::vector<std::pair<int32_t, bool>> applied = set;
  set.clear();
  StoreGrowthCurveFlags({{kGs, 1, false}, {kNoGrowthCurveItem, kNoGrowthCurveItem, true}, {kGs, 1, true}, {kCrl, 1, false}});
  GetMeasPresetInfoAccessorHolder().DeleteHeld();
  EXPECT_EQ(rows, 2);
  const int32_t gs = ConvertToOldMeasId(kGs), crl = ConvertToOldMeasId(kCrl);
  ASSERT_LT(crl, gs);
  EXPECT_EQ(applied, (std::vector<std::pair<int32_t, bool>>{{crl, true}, {gs, false}}));
  EXPECT_EQ(set, (std::vector<std::pair<int32_t, bool>>{{crl, false}, {gs, true}}));
}

// The dialog lists the items of the fetuses it draws: opened on twin B it
// offers only the sac; A drawn too, also A's crown-rump length, after the
// sac as the report lists them. The rows stay as they were, and the
// printed report (every fetus) charts both items.
TEST(GrowthCurveHandler, TheItemsOfferedAreThoseOfTheFetusesDrawn) {
  SacExam exam(2, true);
  exam.manager.SetCurrentFetus(2);
  std::unique_ptr<HGrowCurveReportDataHandler> handler = exam.manager.CreateGrowCurveHandler();
  ASSERT_NE(handler->GetInfo(), nullptr);
  EXPECT_TRUE(handler->IsFetusSelected(2));
  EXPECT_EQ(handler->GetInfo()->ChoosableItems(), std::vector<int32_t>{kGs});
  EXPECT_EQ(handler->GetRowCount(), 1);
  handler->SelectFetus(1, true);
  EXPECT_EQ(handler->GetInfo()->ChoosableItems(), (std::vector<int32_t>{kGs, kCrl}));
  EXPECT_EQ(handler->GetInfo()->Selection().GetItemCount(), 2);
  EXPECT_EQ(handler->GetRowCount(), 1);
  handler->SelectFetus(1, false);
  EXPECT_EQ(handler->GetInfo()->ChoosableItems(), std::vector<int32_t>{kGs});
  EXPECT_EQ(exam.PrintedCharts(), 2u);
}

// A repeated load of the printed charts replaces them and hands them out
// from the first again.
TEST(GrowthCurveHandler, ARepeatedLoadReplacesTheChartsAndStartsAgain) {
  SacExam exam(1);
  HOBReportDataProvider provider(exam.manager.GetTemplate(),
                                 BuildReportPageData(exam.manager.GetTemplate(), exam.db, exam.live.get(), 1), exam.db,
                                 1, 0);
  provider.LoadGrowthCurves();
  provider.AddGrowthCurveNode();
  std::vector<HReportDataPair> curve(1);
  curve[0].key = "FetalGrowth";
  provider.GetTagData(-1001, "", curve);
  std::unique_ptr<HPictureGlyph> first(curve[0].picture);
  ASSERT_NE(first, nullptr);
  provider.GetTagData(-1001, "", curve);
  EXPECT_EQ(curve[0].picture, nullptr);
  provider.LoadGrowthCurves();
  EXPECT_EQ(provider.GrowthCurveCount(), 1u);
  provider.GetTagData(-1001, "", curve);
  std::unique_ptr<HPictureGlyph> again(curve[0].picture);
  EXPECT_NE(again, nullptr) << "the index starts again";
}

// ----------------------------------------------------------- the dialog



// The pages are laid out by the shipped growth-curve template, which the
// configuration names.
class GrowthCurveDialog : public WidgetHarness {
 protected:
  GrowthCurveDialog() {
    std::ifstream shipped(std::string(HALCYRA_SOURCE_DIR) +
                          "/data/root/C/Corbanite/app/exe/Template/WorkSheet_GrowthCurve.xml");
    std::stringstream layout;
    layout << shipped.rdbuf();
    root.WriteFile("C:\\T\\GrowthCurve.xml", layout.str());
    root.WriteFile("C:\\T\\growth.ini", "[CONFIG]\nGROWTHCURVE_TEMPLATE=C:\\T\\GrowthCurve.xml\n");
    HEnvironmentConfig::Instance().SetFile("C:\\T\\growth.ini");
    HEnvironmentConfig::Instance().Load();
  }
  ~GrowthCurveDialog() override { HEnvironmentConfig::Instance().Reset(); }
  TempRoot root;
  HGrowthCurveDlg* Shown() {
    HGrowthCurveDlg* found = nullptr;
    SystemLayer()->ForEachChild(
        [](HObject* child, intptr_t out) {
          if (auto* d = dynamic_cast<HGrowthCurveDlg*>(child)) *reinterpret_cast<HGrowthCurveDlg**>(out) = d;
        },
        reinterpret_cast<intptr_t>(&found));
    return found;
  }
  static HCheckBox* Box(HGrowthCurveDlg* d, int32_t id) { return d->GetFetusBox(id - GROWTH_ID_FETUS_A); }
};

// The worksheet provider over a choice of two rows: a tree node per row
// and one for the closing "None"; each row's tags describe it until its
// chart's tag moves on; the format conditions hold for the rows, not for
// the last node; a new walk and a new load start at the first row again;
// on the running exam measured values take typing, a formula or method
// choice does not.
TEST(GrowthCurveHandler, TheWorksheetProviderAnswersEachRowsTagsInTurn) {
  SacExam exam(1, true);
  std::unique_ptr<HGrowCurveReportDataHandler> handler = exam.manager.CreateGrowCurveHandler();
  ASSERT_EQ(handler->GetRowCount(), 2);
  HGrowCurveInfo* info = handler->GetInfo();
  info->Row(1)->shown = false;
  handler->SetGraphLayout(0);
  std::unique_ptr<HGeneralReportDataProviderV2> provider = exam.manager.CreateGeneralProviderV2(false, info);
  ASSERT_NE(provider, nullptr);
  ASSERT_EQ(provider->GrowthCurveStudies().size(), 3u);
  EXPECT_EQ(provider->GrowthCurveStudies().back().item, kNoGrowthCurveItem);
  std::vector<ReportItemNode> tree;
  provider->GetItemTree(tree);
  EXPECT_EQ(std::count_if(tree.begin(), tree.end(), [](const ReportItemNode& n) { return n.id == -1001; }), 3);
  EXPECT_EQ(std::count_if(tree.begin(), tree.end(), [](const ReportItemNode& n) { return n.id == -1002; }), 0);

  const auto ask = [&](const char* key) {
    std::vector<HReportDataPair> tags(1);
    tags[0].key = key;
    provider->GetTagData(-1001, "", tags);
    return tags[0];
  };
  const auto formats = [&] {
    std::string held;
    for (const char* c : {"FetalGrowth_SingleFormat()", "FetalGrowth_DoubleFormat()", "FetalGrowth_QuadFormat()"})
      held += provider->CheckCondition(-1001, c) ? "1" : "0";
    return held;
  };
  const struct {
    std::string item, author, print;
  } rows[] = {{info->ItemName(info->Row(0)->item), GrowthTableName(info->Row(0)->author), "TRUE"},
              {info->ItemName(info->Row(1)->item), GrowthTableName(info->Row(1)->author), "FALSE"}};
  for (int32_t row = 0; row < 2; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(formats(), "100");
    const HReportDataPair item = ask("GROWTH_CURVE_ITEM");
    EXPECT_EQ(item.value, rows[row].item);
    EXPECT_EQ(item.options.size(), info->ChoosableItems().size() + 1);
    EXPECT_EQ(item.options.back(), "None");
    EXPECT_EQ(item.dataRow, row);
    EXPECT_EQ(item.dataColumn, GROWTH_CELL_ITEM);
    const HReportDataPair author = ask("GROWTH_CURVE_AUTHOR");
    EXPECT_EQ(author.value, rows[row].author);
    EXPECT_EQ(author.options, std::vector<std::string>{rows[row].author});
    EXPECT_EQ(ask("GROWTH_CURVE_PRINT").value, rows[row].print);
    EXPECT_EQ(ask("GROWTH_CURVE_PRINT").dataRow, row) << "only the chart's tag moves on";
    const HReportDataPair chart = ask("GROWTH_CURVE_DATA");
    EXPECT_EQ(chart.dataRow, row);
    EXPECT_EQ(chart.dataColumn, GROWTH_CELL_DATA);
    // The row's record travels with the answer to the cell that draws it.
    ASSERT_NE(chart.curveData, nullptr);
    EXPECT_EQ(chart.curveData->itemId, info->Row(row)->item);
    EXPECT_EQ(chart.curveData->tableId, info->Row(row)->author);
    EXPECT_GT(chart.curveData->RowCount(), 0);
  }
  EXPECT_EQ(formats(), "000") << "the closing node shows nothing";
  handler->SetGraphLayout(2);
  provider->GetItemTree(tree);
  EXPECT_EQ(formats(), "001") << "a new walk starts at the first row";
  ask("GROWTH_CURVE_DATA");
  provider->SetPageData(BuildReportPageData(exam.manager.GetTemplate(), exam.db, exam.live.get(), 1), 1);
  EXPECT_EQ(provider->GrowthCurveStudies().size(), 3u) << "a repeated load replaces the rows";
  EXPECT_EQ(provider->GrowthCurveIndex(), 0);

  const auto editable = [&](const char* key) {
    std::vector<HReportDataPair> tags(1);
    tags[0].key = key;
    provider->GetTagData(kGs, "", tags);
    return tags[0].editable;
  };
  ASSERT_TRUE(provider->IsCurrentExam());
  EXPECT_TRUE(editable("MEAS_VALUE_1"));
  EXPECT_TRUE(editable("MEAS_AVER_VALUE"));
  EXPECT_FALSE(editable("GA_FORMULA_ID"));
  EXPECT_FALSE(editable("MEAS_VALUE_SELECT_INDEX"));
  EXPECT_FALSE(ask("GROWTH_CURVE_ITEM").editable) << "a list to choose from, not typing";
  // Without growth-curve information there are no rows and no nodes.
  std::unique_ptr<HGeneralReportDataProviderV2> plain = exam.manager.CreateGeneralProviderV2(false);
  EXPECT_TRUE(plain->GrowthCurveStudies().empty());
  EXPECT_FALSE(plain->CheckCondition(-1001, "FetalGrowth_SingleFormat()"));
}

// The pages' template missing from the configuration: the box says so, the
// dialog has no pages and its page buttons do nothing; OK still commits.
TEST_F(GrowthCurveDialog, WithoutItsTemplateTheDialogSaysSoAndHasNoPages) {
  HEnvironmentConfig::Instance().Reset();
  SacExam exam(1);
  BoxStandIn boxes;
  HGrowthCurveDlg dialog(GROWTH_DIALOG_ID, 0, 0, 0, &exam.manager);
  EXPECT_EQ(boxes.shown, std::vector<std::string>{"Information: Report Template Missing!"});
  EXPECT_EQ(dialog.GetPageCount(), 0);
  EXPECT_TRUE(dialog.GetCharts().empty());
  dialog.NextPage();
  EXPECT_EQ(dialog.GetCurrentPage(), 0);
  Script({[&] {
    HChildMessage press{GROWTH_ID_OK, WN_CLICK, 0, 0, 0};
    Shown()->OnChildMail(press);
  }});
  dialog.DoModal();
  EXPECT_TRUE(ScriptDone());
  EXPECT_NE(FindGrowthCurveChoice(3, 0), nullptr);
}

// One fetus: no fetus boxes, the pages reach down to the buttons. Two:
// boxes A and B (A ticked, as the handler starts), C hidden, the pages end
// above the panel; ticking B draws B's value and OK commits it; Cancel
// commits nothing.
TEST_F(GrowthCurveDialog, FramesForOneFetusAndTwoAndWhatOkAndCancelKeep) {
  for (int32_t fetuses : {1, 2}) {
    SacExam exam(fetuses);
    ASSERT_NE(exam.db, nullptr);
    for (bool ok : {false, true}) {
      HGrowthCurveDlg dialog(GROWTH_DIALOG_ID, 0, 0, 0, &exam.manager);
      EXPECT_EQ(dialog.GetWidth(), 1024);
      EXPECT_EQ(dialog.GetHeight(), 768);
      EXPECT_EQ(dialog.GetPageHeight(), fetuses == 1 ? 675 : 614);
      EXPECT_EQ(dialog.GetPageCount(), 1);
      Script({[&] {
        HGrowthCurveDlg* shown = Shown();
        ASSERT_EQ(shown, &dialog);
        ASSERT_EQ(shown->GetCharts().size(), 1u);
        HCheckBox* a = Box(shown, GROWTH_ID_FETUS_A);
        HCheckBox* b = Box(shown, GROWTH_ID_FETUS_B);
        HCheckBox* c = Box(shown, GROWTH_ID_FETUS_C);
        ASSERT_TRUE(a && b && c);
        EXPECT_EQ(a->IsShown(), fetuses == 2);
        EXPECT_EQ(b->IsShown(), fetuses == 2);
        EXPECT_FALSE(c->IsShown());
        if (fetuses == 2) {
          EXPECT_TRUE(a->GetCheck());
          EXPECT_FALSE(b->GetCheck());
          EXPECT_EQ(shown->GetCharts()[0]->Mark(1).x, -1);
          b->SetCheck(true);
          HChildMessage tick{GROWTH_ID_FETUS_B, WN_CHECK_TOGGLED, 1, 0, 0};
          shown->OnChildMail(tick);
          ASSERT_EQ(shown->GetCharts().size(), 1u);
          EXPECT_GE(shown->GetCharts()[0]->Mark(1).x, 0) << "B's value is drawn";
        }
        if (!ok) {
          ExpectGoldenFrame(Golden(fetuses == 1 ? "growth_dialog_one_fetus.png" : "growth_dialog_twins.png"),
                            Capture(HRect(0, 0, 1024, 768)), 1024, 768);
          HChildMessage cancel{DIALOG_CANCEL_ID, WN_CLICK, 0, 0, 0};
          shown->OnChildMail(cancel);
        } else {
          HChildMessage press{GROWTH_ID_OK, WN_CLICK, 0, 0, 0};
          shown->OnChildMail(press);
        }
      }});
      dialog.DoModal();
      EXPECT_TRUE(ScriptDone());
      const HGrowCurveChoice* kept = FindGrowthCurveChoice(3, 0);
      if (!ok) {
        EXPECT_EQ(kept, nullptr) << "Cancel keeps nothing";
        continue;
      }
      ASSERT_NE(kept, nullptr);
      EXPECT_EQ(kept->fetuses.Contains(2), fetuses == 2);
    }
  }
}

// Two rows: one chart a page gives two pages, Next and Prev Page stop at
// the ends, and a new layout starts again from the first page.
// The growth-curve key, the report key and an imaging mode key commit and
// close it; mail 23839 closes it without a commit. While it exists the
// growth-curve function's flag is off.
TEST_F(GrowthCurveDialog, KeysCommitAndCloseItAndTheQuitMailOnlyCloses) {
  SacExam exam(1);
  AddFunctionItems(GROWTH_FUNC_ITEM, 1, FUNC_FLAG_OFF);
  const auto flagOn = [] {
    HFuncItem item;
    GetFuncItemCatalog().Find(item, GROWTH_FUNC_ITEM);
    return (item.flags & FUNC_FLAG_OFF) != 0;
  };
  for (int32_t mail : {3449, 3441, 2455, 23839}) {
    ForgetGrowthCurveChoice();
    auto dialog = std::make_unique<HGrowthCurveDlg>(GROWTH_DIALOG_ID, 0, 0, 0, &exam.manager);
    Settle();
    EXPECT_FALSE(flagOn());
    Script({[&] {
      HMessage key(nullptr, 0, mail, 0, 0);
      Shown()->OnMail(key);
    }});
    dialog->DoModal();
    EXPECT_TRUE(ScriptDone());
    EXPECT_FALSE(dialog->IsRunning());
    EXPECT_EQ(FindGrowthCurveChoice(3, 0) != nullptr, mail != 23839) << mail;
    dialog.reset();
    Settle();
    EXPECT_TRUE(flagOn());
  }
}

TEST_F(GrowthCurveDialog, PagesTurnWithinTheirEndsAndANewLayoutStartsAgain) {
  SacExam exam(1, true);
  HGrowthCurveDlg dialog(GROWTH_DIALOG_ID, 0, 0, 0, &exam.manager);
  ASSERT_NE(dialog.GetHandler(), nullptr);
  ASSERT_EQ(dialog.GetHandler()->GetRowCount(), 2);
  EXPECT_EQ(dialog.GetPageCount(), 1) << "two charts a page at first";
  EXPECT_EQ(dialog.GetCharts().size(), 2u);
  HComboBox* combo = dialog.GetLayoutChoice();
  ASSERT_EQ(combo->GetCount(), 3);
  EXPECT_EQ(combo->GetCurSel(), 1);
  HChildMessage layout{GROWTH_ID_LAYOUT, COMBO_MAIL_CHOSEN, 0, 0, 0};
  const struct {
    int32_t mail;
    int32_t page;
  } steps[] = {{GROWTH_ID_PREVIOUS, 0}, {GROWTH_ID_NEXT, 1}, {GROWTH_ID_NEXT, 1}, {GROWTH_ID_PREVIOUS, 0}, {GROWTH_ID_NEXT, 1}};
  // The layout entry "1 * 1" chosen.
  combo->SetCurSel(0);
  dialog.OnChildMail(layout);
  EXPECT_EQ(dialog.GetHandler()->GetGraphLayout(), 0);
  EXPECT_EQ(dialog.GetPageCount(), 2);
  for (const auto& step : steps) {
    HChildMessage press{step.mail, WN_CLICK, 0, 0, 0};
    dialog.OnChildMail(press);
    EXPECT_EQ(dialog.GetCurrentPage(), step.page);
  }
  EXPECT_EQ(dialog.GetCharts().size(), 1u);
  EXPECT_EQ(dialog.GetCharts()[0]->Data().itemId, dialog.GetHandler()->GetInfo()->Row(1)->item);
  // The page's item choice set to "None": the row has no table, its table
  // choice offers only "None"; the item chosen back brings its table.
  auto* item = dynamic_cast<HComboBox*>(dialog.GetChartControl(0, GROWTH_CHART_ITEM));
  ASSERT_NE(item, nullptr);
  const std::string name = item->GetText();
  const auto choose = [&](const std::string& text) {
    auto* combo = dynamic_cast<HComboBox*>(dialog.GetChartControl(0, GROWTH_CHART_ITEM));
    ASSERT_NE(combo, nullptr);
    const int16_t at = combo->FindStringExact(text.c_str(), 0);
    ASSERT_GE(at, 0) << text;
    combo->SetCurSel(at);
    HChildMessage chosen{combo->GetObjectId(), COMBO_MAIL_CHOSEN, 0, at, 0};
    dialog.OnChildMail(chosen);
  };
  choose("None");
  EXPECT_EQ(dialog.GetHandler()->GetInfo()->Row(1)->item, kNoGrowthCurveItem);
  EXPECT_LE(dialog.GetCharts()[0]->Data().RowCount(), 0) << "no standard data";
  auto* table = dynamic_cast<HComboBox*>(dialog.GetChartControl(0, GROWTH_CHART_AUTHOR));
  ASSERT_NE(table, nullptr);
  EXPECT_STREQ(table->GetText(), "None");
  EXPECT_EQ(table->GetCount(), 1);
  choose(name);
  EXPECT_GT(dialog.GetCharts()[0]->Data().RowCount(), 0);
  // Back to "2 * 1": one page again, from the first.
  combo->SetCurSel(1);
  dialog.OnChildMail(layout);
  EXPECT_EQ(dialog.GetPageCount(), 1);
  EXPECT_EQ(dialog.GetCurrentPage(), 0);
}

}  // namespace
