// What the measurement side hands the report screens: the page of groups
// and rows built from an exam's database and a report template, and the
// value texts a report cell shows, over the built-in definitions and an exam
// database in memory. The dog's page is a committed dump.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "support/DogExamInfo.h"
#include "zivudid/component/measure/HDBInterface.h"
#include "zivudid/component/measure/HDBMeasManage.h"
#include "zivudid/component/measure/HMeasParamMng.h"
#include "zivudid/component/measure/HMeasPatientValues.h"
#include "zivudid/component/measure/model/HObMeasStudyDef.h"
#include "zivudid/component/measure/model/HGACalculator.h"
#include "zivudid/component/measure/model/HGestation.h"
#include "zivudid/component/measure/model/HObAuthors.h"
#include "zivudid/component/measure/model/HMeasDefManagerEx.h"
#include "zivudid/component/measure/model/HMeasPoolDefEx.h"
#include "zivudid/component/measure/model/HMeasQualifier.h"
#include "zivudid/component/measure/results/HDBValueFormatter.h"
#include "zivudid/component/measure/results/HRptPageBuilder.h"
#include "zivudid/component/measure/results/HRptPageData.h"
#include "zivudid/component/measure/runtime/HReportCalcController.h"
#include "zivudid/component/report/presets/HReportItems.h"
#include "zivudid/component/report/presets/HReportTemplate.h"
#include "zivudid/framework/commontool/HDateTime.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/commontool/HUnits.h"
#include "zivudid/framework/commontool/pictures/HToolkitValues.h"

namespace {

constexpr int32_t kSacStudy = 109900, kFetusStudy = 109901;  // SID.OB.Dog.Sac, SID.OB.Dog.Fetus
constexpr int32_t kGs = 108942, kCrl = 108937, kHd = 108947, kBd = 108950;
constexpr int32_t kDistance = 100005;   // B.GEN.Distance, in no OB study
constexpr int32_t kHeartRate = 100119;  // M.GEN.Heart.Rate.HR
constexpr int32_t kPlacentaGrade = 100039;
constexpr int32_t kFetusScoreFhr = 8047;
constexpr int32_t kCm = 3001;

HMeasQualifier Fetus(int32_t n) {
  HMeasQualifier q;
  if (n > 0) q.SetFetus(n);
  return q;
}

class ReportPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HMeasPoolDefEx::GetInstance()->FindItemDef(kHd)) LoadBuiltinDefinitions();
    if (!HMeasDefManagerEx::Instance().FindRptStudyDef(kSacStudy)) BuildStandardMeasDefinitions({});
    SetMaxKeptMeasurements(3);
    store.RefreshExam(false);
  }
  void TearDown() override { SetMaxKeptMeasurements(1); }

  void Store(int32_t item, int32_t resultNo, float value, int32_t fetus, int32_t state = 2, int32_t unit = kCm) {
    HDBFloatData v;
    v.state = state;
    v.unit = unit;
    v.value = value;
    HMeasQualifier q = Fetus(fetus);
    ASSERT_TRUE(db.SetFloatData(&v, item, resultNo, fetus > 0 ? &q : nullptr));
  }
  std::string Text(uint32_t type, int32_t item, int32_t fetus = 0, std::string* plain = nullptr) {
    HMeasQualifier q = Fetus(fetus);
    std::string out = "untouched";
    EXPECT_TRUE(HDBValueFormatter(&db, fetus > 0 ? &q : nullptr).FormatValue(type, item, out, plain));
    return out;
  }

  HDBMeasManage store{DogExam(), "MeasTable", nullptr};
  HDBInterface db{&store, -1};
};

// The dog's OB template as the presets make it: each report study a group
// of its items.
std::unique_ptr<HReportTemplate> DogObTemplate() {
  auto t = std::make_unique<HReportTemplate>();
  t->oaFlag = true;  // as the shipped obstetric templates: fetal findings and the fetus score
  for (int32_t study : {kSacStudy, kFetusStudy}) {
    const HMeasRptStudyDefEx* def = HMeasDefManagerEx::Instance().FindRptStudyDef(study);
    EXPECT_NE(def, nullptr) << study;
    if (!def) continue;
    HReportItemDataDef* group =
        t->AddItem(t->GetReportItemRoot(), CreateReportItem(study, def->GetName(), "", REPORT_ITEM_GROUP, 0));
    for (int32_t item : def->ItemIds())
      t->AddItem(group, CreateReportItem(item, HMeasDefManagerEx::Instance().FindItemDef(item)->GetName(), "",
                                         REPORT_ITEM_MEASURE, item));
  }
  return t;
}

// Groups, rows, kinds, qualifiers, and the texts of each row's average,
// unit, GA and due date.
void Dump(HDBInterface& db, const HRptItem& item, int32_t depth, std::ostringstream& out) {
  out << std::string(static_cast<size_t>(depth) * 2, ' ') << item.GetId() << " kind " << item.GetKind() << " \""
      << item.GetName() << "\"";
  for (const auto& [key, value] : item.qualifiers) out << " q" << key << "=" << value;
  if (item.GetKind() == RPT_KIND_GROUP) {
    out << "\n";
    for (const auto& child : static_cast<const HRptGroupData&>(item).items) Dump(db, *child, depth + 1, out);
    return;
  }
  HMeasQualifier q;
  FillRptQualifier(item, q);
  HDBValueFormatter values(&db, &q);
  std::string avg, unit, ga, edd;
  values.FormatValue(RPT_VALUE_AVG, item.GetId(), avg);
  values.FormatUnitText(item.GetId(), unit);
  values.FormatValue(RPT_VALUE_GA, item.GetId(), ga);
  values.FormatValue(RPT_VALUE_DATE, item.GetId(), edd);
  out << " | " << avg << " " << unit << " | " << ga << " | " << edd << "\n";
}

std::string Dump(HDBInterface& db, const HRptPageData& page) {
  std::ostringstream out;
  for (int32_t i = 0; i < page.GetGroupCount(); ++i) {
    out << "group type " << page.GetGroup(i)->type << "\n";
    Dump(db, *page.GetGroup(i), 1, out);
  }
  return out.str();
}

}  // namespace

// ------------------------------------------------------------ value texts

TEST_F(ReportPageTest, EachValueTypeShowsItsStoredValueWithItsUnitsDecimalsAndMarks) {
  ASSERT_NO_FATAL_FAILURE(Store(kDistance, 0, 1.234f, 0));
  ASSERT_NO_FATAL_FAILURE(Store(kDistance, 1, 2.5f, 0));
  // An average not yet accepted carries the mark.
  ASSERT_NO_FATAL_FAILURE(Store(kDistance, MEAS_RESULT_AVG, 12.3456f, 0, 1));
  ASSERT_NO_FATAL_FAILURE(Store(kHd, MEAS_RESULT_NEXT, 2.0f, 1));
  ASSERT_NO_FATAL_FAILURE(Store(kPlacentaGrade, 0, 3.9f, 0));
  ASSERT_NO_FATAL_FAILURE(Store(kBd, 0, GetUnitMaximum(kCm) * 2, 1));
  char due[32] = {};
  FormatPackedDate(PackDate(2026, 4, 3), due, sizeof due, 4, 0);  // the exam's day + 64 - 50
  const struct {
    uint32_t type;
    int32_t item, fetus;
    std::string text;
  } cases[] = {
      {RPT_VALUE_AVG, kDistance, 0, "12.35*"},  {RPT_VALUE_LAST, kDistance, 0, "2.50"},
      {RPT_VALUE_FIRST, kDistance, 0, "1.23"},  {RPT_VALUE_SECOND, kDistance, 0, "2.50"},
      {RPT_VALUE_THIRD, kDistance, 0, ""},      {RPT_VALUE_GA, kHd, 1, "7w1d"},
      {RPT_VALUE_DATE, kHd, 1, due},            {RPT_VALUE_OWN_KIND, kHd, 1, "2.00"},
      {RPT_VALUE_LAST, kPlacentaGrade, 0, "IIb"}, {RPT_VALUE_LAST, kBd, 1, "?"},
      {RPT_VALUE_GA, kDistance, 0, ""},         {RPT_VALUE_LAST, kCrl, 1, ""},
      // Value types that show nothing.
      {2, kDistance, 0, ""}, {3, kDistance, 0, ""}, {5, kDistance, 0, ""}, {7, kDistance, 0, ""},
      {10, kDistance, 0, ""}, {14, kDistance, 0, ""}, {15, kDistance, 0, ""}, {16, kDistance, 0, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Text(c.type, c.item, c.fetus), c.text) << c.type << " of " << c.item;
  EXPECT_NE(std::string(due).find("2026"), std::string::npos) << due;
  std::string plain;
  EXPECT_EQ(Text(RPT_VALUE_AVG, kDistance, 0, &plain), "12.35*");
  EXPECT_EQ(plain, "12.35") << "the bare number has no mark";
}

TEST_F(ReportPageTest, HeartRatesAreNeverMarkedAndValuesPastTheLimitArePlainlyInvalid) {
  HDBIntData rate;
  rate.state = 1;
  rate.unit = 11000;
  rate.value = 120;
  ASSERT_TRUE(db.SetIntSlotData(&rate, kHeartRate, 0, 0, nullptr));
  std::string plain;
  EXPECT_EQ(Text(RPT_VALUE_LAST, kHeartRate, 0, &plain), "120");
  EXPECT_EQ(plain, "120");
  rate.value = 1000000000;
  ASSERT_TRUE(db.SetIntSlotData(&rate, kHeartRate, 0, 0, nullptr));
  EXPECT_EQ(Text(RPT_VALUE_LAST, kHeartRate, 0, &plain), "?");
  EXPECT_EQ(plain, "INVALID_VALUE");
  ASSERT_NO_FATAL_FAILURE(Store(kDistance, 0, 2e9f, 0, 2, 3002));
  EXPECT_EQ(Text(RPT_VALUE_LAST, kDistance, 0, &plain), "?");
  EXPECT_EQ(plain, "INVALID_VALUE");
}

TEST_F(ReportPageTest, TheObDatesLabelSaysItsKindAndIsCutToItsBuffer) {
  const std::string lmp = Translate("LMP");
  const struct {
    int32_t kind;
    bool plain;
    int32_t size;
    std::string label;
  } cases[] = {{0, false, 32, lmp},       {1, false, 32, "IVF"}, {2, false, 32, lmp + "*"}, {3, false, 32, "BBT"},
               {4, false, 32, lmp + "*"}, {5, false, 32, lmp},   {4, true, 32, lmp},        {1, false, 4, "IVF"},
               {1, false, 3, "IV"},       {1, false, 1, ""}};
  for (const auto& c : cases) {
    MeasPatientInfo info = DogExam();
    info.eddInputType = c.kind;
    db.SetPatientData(&info);
    char label[32];
    std::memset(label, 'x', sizeof label);
    GetObDateLabel(&db, label, c.size, c.plain);
    EXPECT_EQ(label, c.label) << c.kind << " in " << c.size;
  }
  char untouched[4] = "abc";
  GetObDateLabel(nullptr, untouched, sizeof untouched, false);
  EXPECT_STREQ(untouched, "abc") << "no database, nothing written";
}

// The age the exam's OB date gives on the exam's day (20 March 2026): by
// its kind, none without a date or for the kind that names none.
TEST_F(ReportPageTest, TheObDateGivesTheAgeOnTheExamsDayByItsKind) {
  const int32_t length = GetGestationDays();
  SetGestationDays(64);  // the dog's
  const struct {
    int32_t kind, date, earlierAge, days;
  } cases[] = {{0, PackDate(2026, 2, 18), -1, 30},  {2, PackDate(2026, 3, 10), 20, 30},
               {5, PackDate(2026, 2, 18), -1, -1}, {0, 0, -1, -1},
               {0, -1, -1, -1}};
  for (const auto& c : cases) {
    MeasPatientInfo info = DogExam();
    info.eddInputType = c.kind;
    info.eddInputDate = c.date;
    info.inputGA = c.earlierAge;
    EXPECT_EQ(GetGestationDaysFromObDate(info), c.days) << c.kind << " " << c.date;
  }
  MeasPatientInfo undated = DogExam();
  undated.studyDateTime = 0;
  undated.eddInputDate = PackDate(2026, 2, 18);
  EXPECT_EQ(GetGestationDaysFromObDate(undated), -1) << "an exam without a date";
  SetGestationDays(length);
}

// The template's averaged age: over the items of the dog's OB template the
// fetus has values of (HD 2.0 cm: 50 days), its text and its due date; a
// age past 280 days has its text but no due date; the summary rows' labels
// say the averaging method.
TEST_F(ReportPageTest, TheTemplatesItemsGiveTheFetussAverageAgeItsTextAndDueDate) {
  const std::unique_ptr<HReportTemplate> dog = DogObTemplate();
  ASSERT_TRUE(IsCompatibleItem(*dog->GetReportItemRoot(), kHd)) << "in a study group";
  EXPECT_FALSE(IsCompatibleItem(*dog->GetReportItemRoot(), kDistance));
  HMeasParamMng& params = *HMeasParamMng::GetInstance();
  const int32_t method = params.GetAgeMethod(), length = GetGestationDays();
  SetGestationDays(64);  // the dog's
  params.SetAgeMethod(HMeasParamMng::kAgeMethodAua);
  std::string text = "untouched", due = "untouched";
  HDBIntData age;
  FormatItemGA(&db, dog.get(), 1, text, &age);
  EXPECT_EQ(age.state, 0);
  EXPECT_EQ(text, "untouched") << "nothing measured";
  ASSERT_NO_FATAL_FAILURE(Store(kHd, MEAS_RESULT_NEXT, 2.0f, 1));
  ASSERT_NO_FATAL_FAILURE(Store(kDistance, 0, 1.0f, 1));
  FormatItemGA(&db, dog.get(), 1, text, &age);
  EXPECT_EQ(age.state, 2);
  EXPECT_EQ(age.unit, 4);
  EXPECT_EQ(age.value, 50);
  EXPECT_EQ(text, "7w1d");
  char want[32] = {};
  FormatPackedDate(PackDate(2026, 4, 3), want, sizeof want, 4, 0);  // the exam's day + 64 - 50
  FormatEddFromItemGA(&db, dog.get(), 1, due, nullptr);
  EXPECT_EQ(due, want);
  age.value = 281;
  due = "untouched";
  FormatEddFromItemGA(&db, dog.get(), 1, due, &age);
  EXPECT_EQ(due, "untouched") << "past 280 days";

  HRptItem composite(100216), summary(ConvertToNewMeasId(38034));
  summary.SetName("US Age");
  std::string label;
  FormatItemLabelWithGAMethod(composite, label);
  EXPECT_EQ(label, Translate("GA"));
  FormatItemLabelWithGAMethod(summary, label);
  EXPECT_EQ(label, std::string("US Age(") + Translate("AUA") + ")");
  params.SetAgeMethod(HMeasParamMng::kAgeMethodCua);
  FormatItemLabelWithGAMethod(summary, label);
  EXPECT_EQ(label, std::string("US Age(") + Translate("CUA") + ")");
  params.SetAgeMethod(method);
  SetGestationDays(length);
}

// An exam of one fetus keeps its values without a fetus: the report
// averages them as the first fetus's age, never as another's.
TEST_F(ReportPageTest, ValuesKeptWithoutAFetusGiveTheFirstFetussAverageAge) {
  const std::unique_ptr<HReportTemplate> dog = DogObTemplate();
  HMeasParamMng& params = *HMeasParamMng::GetInstance();
  const int32_t method = params.GetAgeMethod();
  params.SetAgeMethod(HMeasParamMng::kAgeMethodAua);
  ASSERT_NO_FATAL_FAILURE(Store(kHd, MEAS_RESULT_NEXT, 2.0f, 0));
  const struct {
    int32_t fetus, state, days;
  } cases[] = {{1, 2, 50}, {0, 2, 50}, {2, 0, 0}};
  for (const auto& c : cases) {
    HDBIntData age;
    ReadItemAverageGA(&db, dog.get(), c.fetus, age);
    EXPECT_EQ(age.state, c.state) << "fetus " << c.fetus;
    if (c.state == 2) {
      EXPECT_EQ(age.value, c.days) << "fetus " << c.fetus;
    }
  }
  params.SetAgeMethod(method);
}

// The estimate of a dated value: its age's spread, marked, in weeks and
// days; only once the exam's OB date gives a due date, and only for a
// spread above none and up to 70 days. A user's table of the head gives
// its ages a spread (15 mm: 35 days, 2.5 days either side).
TEST_F(ReportPageTest, AnEstimateShowsTheAgesSpreadOnceTheObDateGivesADueDate) {
  const int32_t length = GetGestationDays();
  SetGestationDays(64);
  HGACalculator calculator(nullptr, 0);
  HCustomObTable table;
  table.tableId = 72;
  table.itemId = ConvertToOldMeasId(kHd);
  std::snprintf(table.name, sizeof table.name, "Spread");
  table.gaHeader.minValue = 10;
  table.gaHeader.maxValue = 20;
  table.gaHeader.valueUnit = 3002;
  table.gaHeader.sdType = 1;
  table.gaHeader.rowCount = 2;
  table.gaRows = {{10, 0, 30, 2}, {20, 0, 40, 3}};
  calculator.Store().Register(table);
  HMeasQualifier a = Fetus(1);
  HDBIntData author;
  author.state = 2;
  author.value = 72;
  ASSERT_TRUE(db.SetIntSlotData(&author, kHd, MEAS_RESULT_SETTING, MEAS_SLOT_GA_AUTHOR, &a));
  ASSERT_NO_FATAL_FAILURE(Store(kHd, MEAS_RESULT_NEXT, 1.5f, 1));
  HDBFloatData spread;
  db.GetGADeviationData(&spread, kHd, HDBValueFormatter(&db, &a).DefaultMode(kHd), &a);
  ASSERT_NE(spread.state, 0);
  ASSERT_EQ(spread.unit, 4) << "days";
  ASSERT_GT(spread.value, 0.0001f);
  ASSERT_LE(spread.value, 70.0f);
  const struct {
    int32_t kind, date;
    bool shown;
  } cases[] = {{5, PackDate(2026, 2, 18), false}, {0, 0, false}, {0, PackDate(2026, 2, 18), true}};
  for (const auto& c : cases) {
    MeasPatientInfo info = DogExam();
    info.eddInputType = c.kind;
    info.eddInputDate = c.date;
    ASSERT_TRUE(db.SetPatientData(&info));
    const std::string want =
        c.shown ? std::string(1, '\x06') + FormatGestationDays(static_cast<int32_t>(spread.value)) : std::string();
    EXPECT_EQ(Text(RPT_VALUE_ESTIMATED, kHd, 1), want) << c.kind << " " << c.date << " spread " << spread.value;
  }
  EXPECT_EQ(Text(RPT_VALUE_ESTIMATED, kDistance, 0), "") << "an undated value";
  SetGestationDays(length);
}

// The kind a row shows: the item's stored choice before its definition's.
TEST_F(ReportPageTest, ResultKindsGoByNameCodeAndTheItemsChoice) {
  const struct {
    const char* name;
    int32_t code;
  } names[] = {{"Last", 0}, {"avg", 1}, {"max", 25}, {"MIN", 26}, {"Median", 1}, {"", 1}};
  for (const auto& n : names) EXPECT_EQ(ResultKindFromName(n.name), n.code) << n.name;
  EXPECT_EQ(ResultKindFromName(nullptr), 1);
  EXPECT_STREQ(ResultKindName(25), Translate("Max"));
  EXPECT_EQ(ResultKindName(2), nullptr);
  EXPECT_EQ(ResultKindMode(26), MEAS_RESULT_MIN);
  EXPECT_EQ(ResultKindMode(7), -1);
  HMeasQualifier a = Fetus(1);
  EXPECT_EQ(GetItemResultKind(kHd, &db, &a), 1) << "HD's definition shows the average";
  EXPECT_EQ(GetItemResultKind(45001, &db, nullptr), 0) << "an item of no definition";
  // A stored choice of the largest value, with two values: the text is the larger.
  ASSERT_NO_FATAL_FAILURE(Store(kHd, MEAS_RESULT_NEXT, 2.0f, 1));
  ASSERT_NO_FATAL_FAILURE(Store(kHd, MEAS_RESULT_NEXT, 2.4f, 1));
  HDBIntData choice;
  choice.state = 2;
  choice.value = MEAS_RESULT_MAX;
  ASSERT_TRUE(db.SetIntSlotData(&choice, kHd, MEAS_RESULT_SETTING, MEAS_SLOT_SELECTION, &a));
  EXPECT_EQ(GetItemResultKind(kHd, &db, &a), 25);
  EXPECT_EQ(Text(RPT_VALUE_OWN_KIND, kHd, 1), "2.40");
}

// The method column: an OB table item names the author chosen for it, any
// other item its GA formula (the one stored, else the preset's); the lists
// a choice is made from; and the estimate, the weight scaled by its
// author's factor.
TEST_F(ReportPageTest, TheMethodNamesTheChosenAuthorOrFormulaAndTheEstimateScalesByTheAuthor) {
  constexpr int32_t kWeight = 100012;  // an OB table item
  HMeasQualifier a = Fetus(1);
  HDBValueFormatter values(&db, &a);
  const auto author = [&](int32_t id) {
    HDBIntData v;
    v.state = 2;
    v.value = id;
    return db.SetIntSlotData(&v, kWeight, MEAS_RESULT_SETTING, MEAS_SLOT_FW_AUTHOR, &a);
  };
  std::string out = "untouched";
  EXPECT_EQ(values.FormatAuthorName(kWeight, out), -1);
  EXPECT_EQ(out, "untouched") << "no author stored";
  values.FormatEstimatedObTableValue(out, kWeight, &a);
  EXPECT_EQ(out, "untouched");
  ASSERT_TRUE(author(63));
  EXPECT_EQ(values.FormatAuthorName(kWeight, out), 2);
  EXPECT_EQ(out, Translate("Hadlock3"));
  EXPECT_EQ(Text(RPT_VALUE_METHOD, kWeight, 1), Translate("Hadlock3"));
  // 1000 g by the third author's 0.148.
  ASSERT_NO_FATAL_FAILURE(Store(kWeight, MEAS_RESULT_AVG, 1000.0f, 1, 2, 8001));
  char weight[64] = {};
  FormatValueWithUnit(148.0f, 8001, 8001, weight, sizeof weight);
  out.clear();
  values.FormatEstimatedObTableValue(out, kWeight, &a);
  EXPECT_EQ(out, std::string("\x06") + weight);
  ASSERT_TRUE(author(66));
  out = "untouched";
  values.FormatEstimatedObTableValue(out, kWeight, &a);
  EXPECT_EQ(out, "untouched") << "an author without a factor estimates nothing";
  ASSERT_TRUE(author(99));
  EXPECT_EQ(values.FormatAuthorName(kWeight, out), -1);
  EXPECT_EQ(out, "") << "an author the table lacks";

  // The dog's HD dates by its species' own formula.
  std::vector<HGAFormulaItem> formulas;
  GetGAFormulaItems(kHd, formulas);
  ASSERT_FALSE(formulas.empty());
  const HGAFormulaItem own = formulas[0];
  EXPECT_NE(own.formulaId, kNoObTable);
  EXPECT_EQ(GetFormulaIdByName(kHd, own.name), own.formulaId);
  EXPECT_EQ(GetFormulaIdByName(kHd, "No such formula"), -1);
  for (int32_t stored : {own.formulaId, 12345}) {
    HDBIntData v;
    v.state = 2;
    v.value = stored;
    ASSERT_TRUE(db.SetIntSlotData(&v, kHd, MEAS_RESULT_SETTING, MEAS_SLOT_GA_AUTHOR, &a));
    out.clear();
    EXPECT_EQ(values.FormatMethodName(kHd, out, false), 0) << stored << ": unknown ones fall back to the preset's";
    EXPECT_EQ(out, own.name);
  }
  EXPECT_EQ(Text(RPT_VALUE_METHOD, kHd, 1), own.name);
  std::vector<HGAFormulaItem> none;
  GetGAFormulaItems(kDistance, none);
  out = "untouched";
  EXPECT_EQ(values.FormatFormulaName(kDistance, out) == -1 && out == "untouched", true) << none.size();

  std::vector<std::string> names = {"left over"};
  EXPECT_EQ(GetAuthorNames(names), 11);
  EXPECT_EQ(names.front(), Translate("Hadlock1"));
  EXPECT_EQ(GetAuthorIdByName(Translate("Shepard")), 65);
  EXPECT_EQ(GetAuthorIdByName("shepard"), -1) << "names compare exactly";
  EXPECT_TRUE(IsMultipleFetusOb(2, 7));
  EXPECT_FALSE(IsMultipleFetusOb(1, 7));
  EXPECT_FALSE(IsMultipleFetusOb(3, 6));
}

TEST(FetusScore, ItsItemsComeInReportOrderWithTheirNames) {
  std::vector<int32_t> ids{1};
  GetBppItemIds(ids);
  EXPECT_EQ(ids, (std::vector<int32_t>{8047, 8048, 8049, 8050, 8046, 8052}));
  const struct {
    int32_t id;
    const char* name;
    bool rated;
  } cases[] = {{8047, "FHR", true}, {8048, "FM", true},   {8049, "FBM", true},        {8050, "FT", true},
               {8046, "AF", true},  {8051, "AF", false}, {8052, "Total Score", false}, {8045, "AF", false}};
  for (const auto& c : cases) {
    EXPECT_STREQ(GetBppItemName(c.id), Translate(c.name)) << c.id;
    EXPECT_EQ(IsBppItem(c.id), c.rated) << c.id;
  }
}

TEST(PlacentaGrade, EachGradeHasItsWordAndOthersNone) {
  const struct {
    int32_t grade;
    const char* word;
  } cases[] = {{-1, ""}, {0, ""}, {1, "I"},  {2, "IIa"}, {3, "IIb"},   {4, "IIc"},
               {5, "IId"}, {6, "III"}, {7, ""}, {8, ""},   {9, "?????"}, {10, ""}};
  for (const auto& c : cases) {
    std::string out = "x";
    EXPECT_TRUE(FormatPlacentaGrade(c.grade, out));
    EXPECT_EQ(out, c.word) << c.grade;
  }
}

// ------------------------------------------------------------ the page

TEST(ReportPageData, APageStoresOnlyGroupsWithEntriesAndGrowsPastFortyNine) {
  HRptPageData page;
  page.AddGroup(std::make_unique<HRptGroupData>(RPT_GROUP_MEASURED));
  EXPECT_EQ(page.GetGroupCount(), 0) << "a group without entries is dropped";
  auto nested = std::make_unique<HRptGroupData>(RPT_GROUP_MEASURED);
  nested->AddItem(std::make_unique<HRptGroupData>(RPT_GROUP_MEASURED));
  EXPECT_FALSE(nested->HasLeafItem());
  page.AddGroup(std::move(nested));
  EXPECT_EQ(page.GetGroupCount(), 1) << "an empty nested group is an entry";
  EXPECT_FALSE(page.HasContent());
  for (int32_t i = 1; i < 49; ++i) {
    auto g = std::make_unique<HRptGroupData>(RPT_GROUP_MEASURED);
    g->AddItem(std::make_unique<HRptItem>(i));
    page.AddGroup(std::move(g));
  }
  EXPECT_EQ(page.GetGroupCount(), 49);
  EXPECT_EQ(page.GetCapacity(), 50);
  auto fiftieth = std::make_unique<HRptGroupData>(RPT_GROUP_MEASURED);
  fiftieth->AddItem(std::make_unique<HMeasRptItem>(kHd));
  page.AddGroup(std::move(fiftieth));
  EXPECT_EQ(page.GetGroupCount(), 50);
  EXPECT_EQ(page.GetCapacity(), 100);
  EXPECT_EQ(page.groups[50], nullptr);
  EXPECT_TRUE(page.HasContent()) << "a measured row is content";

  HRptPageData counts;
  counts.SetEmergencyCounts({{kHd, 0}});
  EXPECT_FALSE(counts.HasContent());
  counts.SetEmergencyCounts({{kHd, 1}});
  EXPECT_TRUE(counts.HasContent());
}

TEST(ReportPageData, EntriesDetachTheirKindsAndFindingsTheirSides) {
  HRptGroupData group(RPT_GROUP_MEASURED);
  group.AddItem(std::make_unique<HRptItem>(7));
  EXPECT_TRUE(group.HasLeafItem());
  EXPECT_FALSE(group.HasContent()) << "a plain entry is a leaf without content";
  group.AddItem(std::make_unique<HMeasRptItem>(kHd));
  EXPECT_TRUE(group.HasContent());
  std::unique_ptr<HRptItem> last = group.DetachItem(1);
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->GetId(), kHd);
  EXPECT_EQ(group.GetItemCount(), 1);
  EXPECT_EQ(group.DetachItem(1), nullptr);

  const struct {
    int32_t item, valueType, kind;
  } kinds[] = {{kHd, 10, RPT_KIND_FETAL_GA}, {kGs, 7, RPT_KIND_FETAL_GA}, {kDistance, 7, RPT_KIND_FETAL},
               {kHd, 1, RPT_KIND_MEAS},      {kHd, 3, RPT_KIND_MEAS}};
  for (const auto& k : kinds) {
    HMeasRptItem row(k.item);
    row.SetValueKind(k.valueType);
    EXPECT_EQ(row.GetKind(), k.kind) << k.item << " type " << k.valueType;
  }
  HRptItem finding(1);
  EXPECT_EQ(finding.SetFindKind(3), 2);
  EXPECT_EQ(finding.GetKind(), RPT_KIND_PLAIN);
  EXPECT_EQ(finding.SetFindKind(7), 1);
  EXPECT_EQ(finding.GetKind(), RPT_KIND_FETAL_GA);

  const struct {
    bool sided;
    int32_t side;
    std::string display;
  } sides[] = {{true, 1, std::string("Cyst(") + Translate("Left") + ")"},
               {true, 2, std::string("Cyst(") + Translate("Right") + ")"},
               {false, 1, "Cyst"},
               {true, 0, "Cyst()"}};
  for (const auto& s : sides) {
    HFindItem item;
    item.id = 9;
    item.name = "Cyst";
    item.sided = s.sided;
    item.side = s.side;
    HFindRptItem row(item);
    EXPECT_EQ(row.GetDisplayText(), s.display);
    EXPECT_EQ(row.GetDisplayText(), s.display) << "built again the same";
  }
}

// The dog's exam: two heads of fetus A, a sac stored without a fetus (the
// first fetus's, dated by its formula: 6 * 1.5 + 20 = 29 days, due 35 days
// after the exam), a body of fetus B, a distance of no study and a fetus
// score; fetus A's page against the committed dump, fetus B's holds the
// body alone.
TEST_F(ReportPageTest, TheDogsPageListsTheTemplatesStudiesWithTheFetussValues) {
  ASSERT_NO_FATAL_FAILURE(Store(kHd, MEAS_RESULT_NEXT, 1.9f, 1));
  ASSERT_NO_FATAL_FAILURE(Store(kHd, MEAS_RESULT_NEXT, 2.1f, 1));
  ASSERT_NO_FATAL_FAILURE(Store(kGs, 0, 1.5f, 0));
  ASSERT_NO_FATAL_FAILURE(Store(kBd, MEAS_RESULT_NEXT, 1.7f, 2));
  ASSERT_NO_FATAL_FAILURE(Store(kDistance, 0, 3.25f, 0));
  HDBIntData score;
  score.state = 2;
  score.value = 2;
  HMeasQualifier a = Fetus(1);
  ASSERT_TRUE(db.SetIntSlotData(&score, kFetusScoreFhr, 0, 0, &a));
  std::unique_ptr<HReportTemplate> t = DogObTemplate();

  EXPECT_EQ(HRptPageBuilder(t.get(), nullptr, 1).GetPageData(), nullptr) << "no database, no page";
  HRptPageBuilder builder(t.get(), &db, 1);
  HRptPageData* page = builder.GetPageData();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(builder.GetPageData(), page) << "asked again, the same page";
  const std::string dump = Dump(db, *page);
  const std::string golden = std::string(HALCYRA_SOURCE_DIR) + "/tests/zivudid/component/measure/results/golden/report_page_dog_ob.txt";
  if (std::getenv("HALCYRA_UPDATE_GOLDEN")) std::ofstream(golden, std::ios::binary) << dump;
  std::ifstream in(golden, std::ios::binary);
  ASSERT_TRUE(in) << golden << "\n" << dump;
  EXPECT_EQ(dump, std::string(std::istreambuf_iterator<char>(in), {}));

  std::unique_ptr<HRptPageData> second = HRptPageBuilder(t.get(), &db, 2).TakePageData();
  ASSERT_NE(second, nullptr);
  ASSERT_EQ(second->GetGroupCount(), 2) << "the body, then the Comments place the template keeps";
  EXPECT_EQ(second->GetGroup(1)->type, RPT_GROUP_COMMENTS);
  const HRptGroupData& measured = *second->GetGroup(0);
  ASSERT_EQ(measured.GetItemCount(), 1);
  const auto& fetus = static_cast<const HRptGroupData&>(*measured.GetRptGroupItem(0));
  EXPECT_EQ(fetus.GetId(), kFetusStudy);
  ASSERT_EQ(fetus.GetItemCount(), 1);
  EXPECT_EQ(fetus.GetRptGroupItem(0)->GetId(), kBd);
  EXPECT_EQ(fetus.GetRptGroupItem(0)->GetQualifier(RPT_QUALIFIER_FETUS), 2);

  HReportTemplate empty;
  empty.ntFlag = false;
  std::unique_ptr<HRptPageData> none = HRptPageBuilder(&empty, &db, 3).TakePageData();
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->GetGroupCount(), 0) << "nothing of fetus C and no items: an empty page";
}

// Scores and findings are entered once and kept as the item's last result,
// as the report's score cells and the findings write them: the page's score
// group finds them under the page's fetus, while the measured rows (and so
// the measurement menu's marks) still ask for repetitions or an average.
TEST_F(ReportPageTest, ScoresKeptAsTheLastResultReachTheFetusScoreGroup) {
  constexpr int32_t kHeartbeatFinding = 8015;  // Cardiac Activity
  HMeasQualifier a = Fetus(1), b = Fetus(2);
  HDBIntData score;
  score.state = 2;
  score.value = 2;
  ASSERT_TRUE(db.SetIntSlotData(&score, kFetusScoreFhr, MEAS_RESULT_LAST, MEAS_SLOT_MAIN, &a));
  HDBStrData finding;
  finding.state = 2;
  finding.value = "Seen";
  ASSERT_TRUE(db.SetStrData(&finding, kHeartbeatFinding, MEAS_RESULT_LAST, &a));
  HDBIntData setting;
  setting.state = 2;
  setting.value = 1;
  ASSERT_TRUE(db.SetIntSlotData(&setting, kHd, MEAS_RESULT_SETTING, MEAS_SLOT_SELECTION, &a));

  const struct {
    int32_t item;
    HMeasQualifier* q;
    bool measured, withLast;
  } cases[] = {{kFetusScoreFhr, &a, false, true},
               {kHeartbeatFinding, &a, false, true},
               {kFetusScoreFhr, &b, false, false},
               {kHd, &a, false, false}};  // a setting row is no value
  for (const auto& c : cases) {
    EXPECT_EQ(db.HasItemValue(c.item, c.q), c.measured) << c.item << " " << c.q->GetText();
    EXPECT_EQ(db.HasItemValue(c.item, c.q, MEAS_ROWS_WITH_LAST), c.withLast) << c.item << " " << c.q->GetText();
  }

  // The fetal findings switch brings the findings and the score; without
  // it neither comes, and the score is not written again.
  HReportTemplate plain, ob;
  ob.oaFlag = true;
  EXPECT_EQ(HRptPageBuilder(&plain, &db, 1).TakePageData()->GetGroupCount(), 1) << "the Comments place alone";
  HDBIntData untouched;
  db.GetIntData(kFetusScoreFhr, MEAS_RESULT_LAST, &untouched, &a);
  EXPECT_EQ(untouched.state, 2);
  const struct {
    int32_t fetus;
    bool scored;
  } pages[] = {{1, true}, {2, false}};
  for (const auto& p : pages) {
    std::unique_ptr<HRptPageData> page = HRptPageBuilder(&ob, &db, p.fetus).TakePageData();
    ASSERT_NE(page, nullptr);
    const HRptGroupData* group = nullptr;
    const HRptGroupData* findings = nullptr;
    for (int32_t i = 0; i < page->GetGroupCount(); ++i) {
      if (page->GetGroup(i)->type == RPT_GROUP_FETAL_SCORE) group = page->GetGroup(i);
      if (page->GetGroup(i)->type == RPT_GROUP_FINDING) findings = page->GetGroup(i);
    }
    ASSERT_EQ(findings != nullptr, p.scored) << "fetus " << p.fetus;
    ASSERT_EQ(group != nullptr, p.scored) << "fetus " << p.fetus;
    if (!group) continue;
    ASSERT_EQ(findings->GetItemCount(), 1);
    EXPECT_EQ(findings->GetRptGroupItem(0)->GetId(), kHeartbeatFinding);
    EXPECT_EQ(findings->GetRptGroupItem(0)->GetKind(), RPT_KIND_FETAL_GA);
    EXPECT_EQ(findings->GetRptGroupItem(0)->GetQualifier(RPT_QUALIFIER_FETUS), p.fetus);
    ASSERT_EQ(group->GetItemCount(), 1);
    EXPECT_EQ(group->GetRptGroupItem(0)->GetId(), kFetusScoreFhr);
  }

  // A score the page lists is stored again as entered by hand, its value
  // kept; a fetus without one gets none written.
  const struct {
    HMeasQualifier* q;
    int32_t state, value;
  } kept[] = {{&a, 3, 2}, {&b, 0, 0}};
  for (const auto& k : kept) {
    HDBIntData read;
    db.GetIntData(kFetusScoreFhr, MEAS_RESULT_LAST, &read, k.q);
    EXPECT_EQ(read.state, k.state) << k.q->GetText();
    if (k.state) {
      EXPECT_EQ(read.value, k.value) << k.q->GetText();
    }
  }
}

// The switches bring the findings the exam keeps and the text places: a
// fetal finding under the page's fetus and its side, a vascular one under
// its side alone (never a fetus) in the groups the mask picks, the texts as
// Findings, Prompt, Comments; a stored empty text still counts as text.
TEST_F(ReportPageTest, TheSwitchesBringTheFindingsTheExamKeepsAndTheTextPlaces) {
  const auto keepFinding = [this](int32_t item, int32_t fetus, int32_t side) {
    HDBStrData text;
    text.state = 2;
    text.value = "Seen";
    HMeasQualifier q = Fetus(fetus);
    if (side > 0) q.SetLoc(side);
    ASSERT_TRUE(db.SetStrData(&text, item, MEAS_RESULT_LAST, &q));
  };
  ASSERT_NO_FATAL_FAILURE(keepFinding(8031, 2, 2));  // Adnexa, right, fetus B
  ASSERT_NO_FATAL_FAILURE(keepFinding(8035, 0, 1));  // CCA plaque, left (group 0)
  ASSERT_NO_FATAL_FAILURE(keepFinding(8043, 0, 2));  // vertebral artery, right (group 4)
  ASSERT_NO_FATAL_FAILURE(keepFinding(8045, 0, 0));  // brachiocephalic, no side (group 6)
  HMeasResultRecord comment;
  comment.dataId = kReportCommentsId;
  comment.qualifier = "VAS";
  comment.resultNo = MEAS_RESULT_SETTING;
  comment.store = true;
  HResultDataItem empty;
  empty.dataItemId = kMeasStoredTextSlot;
  empty.dataType = MEAS_TYPE_TEXT;
  empty.valid = 1;
  comment.items.push_back(empty);
  ASSERT_TRUE(store.WriteRow(comment, false));

  const struct {
    bool fetal, vascular, findings, prompt, comments;
    int32_t mask, fetus;
    const char* key;
    std::string shape;
    bool hasText;
  } cases[] = {
      {false, false, false, false, false, 0, 1, "VAS", "", false},
      {true, false, false, false, false, 0, 2, "OB", "9:8066[8031 L2 F2]", false},
      {true, false, false, false, false, 0, 1, "OB", "", false},
      {false, true, false, false, false, 6, 2, "VAS", "9:8067[8035 L1]", false},
      {false, true, false, false, false, 1, 2, "VAS", "9:8067[8035 L1] 9:8071[8043 L2] 9:8073[8045]", false},
      {false, true, false, false, false, 0, 2, "VAS", "", false},
      {false, false, true, true, true, 0, 1, "GEN", "5:8055[-1] 3:8053[-1] 4:8054[-1]", false},
      {false, false, false, false, true, 0, 1, "VAS", "4:8054[-1]", true},
  };
  for (const auto& c : cases) {
    HReportTemplate t;
    t.oaFlag = c.fetal;
    t.ftFlag = c.vascular;
    t.ftMask = c.mask;
    t.uwFlag = c.findings;
    t.udFlag = c.prompt;
    t.ntFlag = c.comments;
    t.id = c.key;
    std::unique_ptr<HRptPageData> page = HRptPageBuilder(&t, &db, c.fetus).TakePageData();
    ASSERT_NE(page, nullptr);
    std::string shape;
    for (int32_t i = 0; i < page->GetGroupCount(); ++i) {
      const HRptGroupData& g = *page->GetGroup(i);
      if (g.type == RPT_GROUP_FETAL_SCORE || g.type == RPT_GROUP_MEASURED) continue;
      shape += (shape.empty() ? "" : " ") + std::to_string(g.type) + ":" + std::to_string(g.id) + "[";
      for (int32_t r = 0; r < g.GetItemCount(); ++r) {
        const HRptItem& row = *g.GetRptGroupItem(r);
        shape += (r ? " " : "") + std::to_string(row.GetId());
        if (row.HasQualifier(RPT_QUALIFIER_SIDE)) shape += " L" + std::to_string(row.GetQualifier(RPT_QUALIFIER_SIDE));
        if (row.GetQualifier(RPT_QUALIFIER_FETUS) > 0)
          shape += " F" + std::to_string(row.GetQualifier(RPT_QUALIFIER_FETUS));
      }
      shape += "]";
    }
    EXPECT_EQ(shape, c.shape) << c.key << " mask " << c.mask << " fetus " << c.fetus;
    EXPECT_EQ(page->hasText, c.hasText) << c.key;
  }
}

// ------------------------------------------------------------ operations

namespace {

constexpr int32_t kCcaOp = 108308;  // MOPID.VAS.CCA
constexpr int32_t kStenosisStudy = 109414;
constexpr int32_t kCcaPs = 105093, kCcaEd = 105094, kCcaMmpg = 105111, kCcaHr = 105121, kCcaTheta = 105126;

// The carotid operation measured per side and per distance for one case:
// the shipped definitions keep neither on the operation.
class SidedAndDistancedCca {
 public:
  SidedAndDistancedCca() {
    HMeasPoolDefEx* pool = HMeasPoolDefEx::GetInstance();
    m_op = pool->FindOpDef(kCcaOp);
    m_op->SetProperty(MEAS_PROP_LOC, 1);
    m_op->SetProperty(MEAS_PROP_DIST, 1);
    for (int32_t id : {kCcaPs, kCcaEd, kCcaHr, kCcaTheta}) {
      m_items.push_back(pool->FindItemDef(id));
      m_items.back()->SetProperty(MEAS_PROP_DIST, 1);
    }
  }
  ~SidedAndDistancedCca() {
    m_op->RemoveProperty(MEAS_PROP_LOC);
    m_op->RemoveProperty(MEAS_PROP_DIST);
    for (HBaseMeasItemDefEx* item : m_items) item->RemoveProperty(MEAS_PROP_DIST);
  }

 private:
  HBaseMeasOpDef* m_op;
  std::vector<HBaseMeasItemDefEx*> m_items;
};

// Groups and rows with their ids, names and qualifiers, one entry a line.
void Shape(const HRptItem& item, int32_t depth, std::string& out) {
  out += std::string(static_cast<size_t>(depth) * 2, ' ') + std::to_string(item.GetId());
  if (item.GetKind() == RPT_KIND_GROUP) out += std::string(" \"") + item.GetName() + "\"";
  for (const auto& [key, value] : item.qualifiers) out += " q" + std::to_string(key) + "=" + std::to_string(value);
  out += "\n";
  if (item.GetKind() == RPT_KIND_GROUP)
    for (const auto& child : static_cast<const HRptGroupData&>(item).items) Shape(*child, depth + 1, out);
}

}  // namespace

// An operation's values stand in a group per side and distance (Right
// before Left, Prox before Far), after those kept with neither, each row in
// the spectral order (PS, ED, Theta, HR) and only for the operation's shown
// results. A study keeps the groups apart; a template's own entry merges
// them into its first, dropping the items it has and listing the rest in
// the operation's order (HR before Theta).
TEST_F(ReportPageTest, AnOperationsValuesGoInAGroupPerSideAndDistanceInTheSpectralOrder) {
  SidedAndDistancedCca sided;
  const struct {
    int32_t item, loc, dist;
  } stored[] = {{kCcaHr, 2, 3},  {kCcaTheta, 2, 3}, {kCcaEd, 2, 3},   {kCcaPs, 2, 3},
                {kCcaPs, 0, 0},  {kCcaPs, 1, 1},    {kCcaMmpg, 1, 1}};
  for (const auto& s : stored) {
    HDBFloatData v;
    v.state = 2;
    v.unit = 5002;
    v.value = 50.0f;
    HMeasQualifier q;
    if (s.loc) q.SetLoc(s.loc);
    if (s.dist) q.SetDist(s.dist);
    ASSERT_TRUE(db.SetFloatData(&v, s.item, MEAS_RESULT_NEXT, s.loc ? &q : nullptr));
  }
  const std::string ps = std::to_string(kCcaPs), ed = std::to_string(kCcaEd), hr = std::to_string(kCcaHr),
                    theta = std::to_string(kCcaTheta), op = std::to_string(kCcaOp);
  const struct {
    bool inStudy;
    std::string shape;
  } cases[] = {
      {true, "0 \"\"\n  " + std::to_string(kStenosisStudy) + " \"Stenosis\"\n    " + op + " \"CCA\"\n      " + ps + "\n    " +
                 op + " \"Right Prox CCA\" q2=2\n      " + ps + " q2=2 q3=3\n      " + ed + " q2=2 q3=3\n      " +
                 theta + " q2=2 q3=3\n      " + hr + " q2=2 q3=3\n    " + op + " \"Left Far CCA\" q2=1\n      " + ps +
                 " q2=1 q3=1\n"},
      {false, "0 \"\"\n  " + op + " \"CCA\"\n    " + ps + "\n    " + ed + " q2=2 q3=3\n    " + hr + " q2=2 q3=3\n    " +
                  theta + " q2=2 q3=3\n"},
  };
  for (const auto& c : cases) {
    HReportTemplate t;
    HReportItemDataDef* parent = t.GetReportItemRoot();
    if (c.inStudy)
      parent = t.AddItem(parent, CreateReportItem(kStenosisStudy, "Stenosis", "", REPORT_ITEM_MEAS_GROUP, kStenosisStudy));
    t.AddItem(parent, CreateReportItem(kCcaOp, "CCA", "", REPORT_ITEM_MEASURE, kCcaOp));
    std::unique_ptr<HRptPageData> page = HRptPageBuilder(&t, &db, 0).TakePageData();
    ASSERT_NE(page, nullptr);
    ASSERT_GE(page->GetGroupCount(), 1);
    std::string shape;
    Shape(*page->GetGroup(0), 0, shape);
    EXPECT_EQ(shape, c.shape) << (c.inStudy ? "in a study" : "the template's own entry");
  }
}

// A fetal weight is followed by the age it gives, then the clinical
// percentile (named with the exam's GA basis, none for basis 5) and the
// ultrasound one, each only when the exam holds it above 0; all of the
// fetus.
TEST_F(ReportPageTest, AFetalWeightIsFollowedByItsAgeAndThePercentilesTheExamHolds) {
  constexpr int32_t kEfw = 100034;
  const int32_t clinical = ConvertToNewMeasId(38033), ultrasound = ConvertToNewMeasId(38034);
  HMeasPoolDefEx* pool = HMeasPoolDefEx::GetInstance();
  // The weight and its percentiles, kept per fetus, as the OB package
  // defines them (a package these definitions do not load).
  ASSERT_EQ(pool->FindItemDef(kEfw), nullptr);
  ASSERT_EQ(pool->FindItemDef(clinical), nullptr);
  auto* weight = new HMeasItemDefCustomEx(kEfw, "EFW", 8001, -2);
  weight->SetProperty(MEAS_PROP_FETUS, 1);
  ASSERT_TRUE(pool->AddItemDef(weight));
  ASSERT_TRUE(pool->AddItemDef(new HMeasItemDefCustomEx(clinical, "Clinical %ile", 13000, -2)));
  ASSERT_TRUE(pool->AddItemDef(new HMeasItemDefCustomEx(ultrasound, "US %ile", 13000, -2)));
  HReportTemplate t;
  t.AddItem(t.GetReportItemRoot(), CreateReportItem(kEfw, "EFW", "", REPORT_ITEM_MEASURE, kEfw));
  ASSERT_NO_FATAL_FAILURE(Store(kEfw, 0, 500.0f, 1, 2, 8001));
  // The names as the definitions give them (a user's carry their mark).
  const std::string clinicalRow = std::to_string(clinical) + " " + pool->FindItemDef(clinical)->GetName(),
                    ultrasoundRow = std::to_string(ultrasound) + " " + pool->FindItemDef(ultrasound)->GetName();
  const struct {
    float clinical, ultrasound;
    int32_t basis;
    std::string rows;
  } cases[] = {
      {0, 0, 0, "100034 EFW q4=1|38040 EFW1-GA q4=1|"},
      {40, 0, 1, "100034 EFW q4=1|38040 EFW1-GA q4=1|" + clinicalRow + "(IVF) q4=1|"},
      {40, 55, 5, "100034 EFW q4=1|38040 EFW1-GA q4=1|" + clinicalRow + " q4=1|" + ultrasoundRow + " q4=1|"},
  };
  for (const auto& c : cases) {
    ASSERT_NO_FATAL_FAILURE(Store(clinical, 0, c.clinical, 1, 2, 13000));
    ASSERT_NO_FATAL_FAILURE(Store(ultrasound, 0, c.ultrasound, 1, 2, 13000));
    MeasPatientInfo info = DogExam();
    info.eddInputType = c.basis;
    ASSERT_TRUE(db.SetPatientData(&info));
    std::unique_ptr<HRptPageData> page = HRptPageBuilder(&t, &db, 1).TakePageData();
    ASSERT_NE(page, nullptr);
    ASSERT_GE(page->GetGroupCount(), 1);
    std::string rows;
    for (const auto& row : page->GetGroup(0)->items) {
      rows += std::to_string(row->GetId()) + " " + row->GetName();
      for (const auto& [key, value] : row->qualifiers) rows += " q" + std::to_string(key) + "=" + std::to_string(value);
      EXPECT_EQ(row->GetKind(), RPT_KIND_OB_TABLE) << row->GetId();
      rows += "|";
    }
    EXPECT_EQ(rows, c.rows) << c.clinical << " " << c.ultrasound << " basis " << c.basis;
  }

  // Both exam selectors set: the basis is the stored exam's of the key
  // (the current exam's basis is 5, the last case's); a key the archive
  // cannot read leaves the current exam's.
  constexpr int32_t kStoredExam = 77;
  SetMeasPatientRecordBridge({nullptr, nullptr, [](int32_t seriesKey, HMeasPatientData& out) {
                                if (seriesKey != kStoredExam) return false;
                                out.eddInputType = 1;
                                return true;
                              }});
  const struct {
    int32_t selector1, selector2, key;
    std::string name;
  } selectors[] = {{1, 1, kStoredExam, clinicalRow + "(IVF)"},
                   {0, 1, kStoredExam, clinicalRow},
                   {1, 0, kStoredExam, clinicalRow},
                   {2, 3, kStoredExam + 1, clinicalRow}};
  for (const auto& c : selectors) {
    std::unique_ptr<HRptPageData> page =
        HRptPageBuilder(&t, &db, 1, c.selector1, c.selector2, c.key).TakePageData();
    ASSERT_NE(page, nullptr);
    ASSERT_GE(page->GetGroupCount(), 1);
    std::string name;
    for (const auto& row : page->GetGroup(0)->items)
      if (row->GetId() == clinical) name = std::to_string(row->GetId()) + " " + row->GetName();
    EXPECT_EQ(name, c.name) << c.selector1 << " " << c.selector2 << " " << c.key;
  }
  SetMeasPatientRecordBridge({});
  for (int32_t id : {kEfw, clinical, ultrasound}) pool->RemoveItemDef(id);
}

// The percentiles are computed from the weight, and a weight stored while
// no calculator listened (an exam loaded from the archive, a weight edited
// on the worksheet) left them missing or stale: before reading them the
// page has them computed again from the weight the exam holds now.
TEST_F(ReportPageTest, AFetalWeightsPercentileIsComputedFromTheWeightBeforeItIsRead) {
  constexpr int32_t kEfw = 100034;
  const int32_t clinical = ConvertToNewMeasId(38033);
  HMeasPoolDefEx* pool = HMeasPoolDefEx::GetInstance();
  auto* weight = new HMeasItemDefCustomEx(kEfw, "EFW", 8001, -2);
  weight->SetProperty(MEAS_PROP_FETUS, 1);
  weight->SetProperty(MEAS_PROP_PACKAGE, 7);
  ASSERT_TRUE(pool->AddItemDef(weight));
  // A tenth of the weight stands in for the growth table's percentile.
  auto* percentile = new HCalcItemDefCustomEx(clinical, "Clinical %ile");
  percentile->SetProperty(MEAS_PROP_FETUS, 1);
  percentile->SetProperty(MEAS_PROP_PACKAGE, 7);
  auto formula = std::make_unique<HFormulaDefCustomEx>(13000, "W/10");
  HFormulaRef w;
  w.itemId = kEfw;
  w.varName = "W";
  w.high.value = -1;  // no range
  formula->AddVariable(w);
  percentile->SetFormula(std::move(formula));
  ASSERT_TRUE(pool->AddItemDef(percentile));
  HReportTemplate t;
  t.AddItem(t.GetReportItemRoot(), CreateReportItem(kEfw, "EFW", "", REPORT_ITEM_MEASURE, kEfw));
  HMeasQualifier a = Fetus(1);
  const struct {
    float weight, percentile;
  } cases[] = {{500, 50}, {700, 70}};  // never computed; computed from the earlier weight
  for (const auto& c : cases) {
    ASSERT_NO_FATAL_FAILURE(Store(kEfw, 0, c.weight, 1, 2, 8001));
    std::unique_ptr<HRptPageData> page;
    {
      HReportCalcController calculator;
      page = HRptPageBuilder(&t, &db, 1).TakePageData();
    }
    ASSERT_NE(page, nullptr);
    ASSERT_GE(page->GetGroupCount(), 1);
    std::string rows;
    for (const auto& row : page->GetGroup(0)->items) rows += std::to_string(row->GetId()) + "|";
    EXPECT_EQ(rows, "100034|38040|" + std::to_string(clinical) + "|") << c.weight;
    HDBFloatData value;
    db.GetFloatData(&value, clinical, MEAS_RESULT_AVG, &a);
    EXPECT_EQ(value.state, 2) << c.weight;
    EXPECT_FLOAT_EQ(value.value, c.percentile) << c.weight;
  }
  for (int32_t id : {kEfw, clinical}) pool->RemoveItemDef(id);
}

// A template item of a measurement package stands for what that package's
// item tree generates for it: an item measured per side gives its right and
// left rows, both kept (a plain merge keeps a template item's first entry
// only), unless the item names its side. The general package's tree
// generates nothing item by item, so its item stands for itself and keeps
// its row.
TEST_F(ReportPageTest, APackagesItemGivesTheSidesItsTreeGeneratesAndAGeneralItemItself) {
  constexpr int32_t kSided = 45201, kGeneral = 45202, kOtherPackage = 10;
  HMeasPoolDefEx* pool = HMeasPoolDefEx::GetInstance();
  ASSERT_EQ(pool->FindItemDef(kSided), nullptr);
  ASSERT_EQ(pool->FindItemDef(kGeneral), nullptr);
  const struct {
    int32_t id, package;
    const char* name;
  } defs[] = {{kSided, kOtherPackage, "Kidney"}, {kGeneral, MEAS_PACK_GENERAL, "Spleen"}};
  for (const auto& d : defs) {
    auto* def = new HMeasItemDefCustomEx(d.id, d.name, kCm, -2);
    def->SetProperty(MEAS_PROP_PACKAGE, d.package);
    def->SetProperty(MEAS_PROP_LOC, 1);
    ASSERT_TRUE(pool->AddItemDef(def));
  }
  for (int32_t loc : {2, 1}) {
    HDBFloatData v;
    v.state = 2;
    v.unit = kCm;
    v.value = static_cast<float>(loc);
    HMeasQualifier q;
    q.SetLoc(loc);
    ASSERT_TRUE(db.SetFloatData(&v, kSided, MEAS_RESULT_NEXT, &q));
  }
  ASSERT_NO_FATAL_FAILURE(Store(kGeneral, MEAS_RESULT_NEXT, 4.0f, 0));
  const std::string sided = std::to_string(kSided), general = std::to_string(kGeneral);
  const struct {
    int32_t side;  // the template item's own side, 0 for none
    std::string shape;
    std::vector<std::string> names;
  } cases[] = {
      {0, "0 \"\"\n  " + sided + " q2=2\n  " + sided + " q2=1\n  " + general + "\n",
       {Translate("Right"), Translate("Left"), "Spleen"}},
      // An item naming its side picks that side's copy, under its own name.
      {1, "0 \"\"\n  " + sided + " q2=1\n  " + general + "\n", {"Left kidney", "Spleen"}},
  };
  for (const auto& c : cases) {
    HReportTemplate t;
    HReportItemDataDef* item =
        CreateReportItem(kSided, c.side ? "Left kidney" : "Kidney", "", REPORT_ITEM_MEASURE, kSided);
    if (c.side) item->AddProperty(RPT_QUALIFIER_SIDE, c.side);
    t.AddItem(t.GetReportItemRoot(), item);
    t.AddItem(t.GetReportItemRoot(), CreateReportItem(kGeneral, "Spleen", "", REPORT_ITEM_MEASURE, kGeneral));
    std::unique_ptr<HRptPageData> page = HRptPageBuilder(&t, &db, 1).TakePageData();
    ASSERT_NE(page, nullptr);
    ASSERT_GE(page->GetGroupCount(), 1);
    std::string shape;
    Shape(*page->GetGroup(0), 0, shape);
    EXPECT_EQ(shape, c.shape) << c.side;
    const auto& rows = page->GetGroup(0)->items;
    ASSERT_EQ(rows.size(), c.names.size()) << c.side;
    for (size_t i = 0; i < rows.size(); ++i)
      EXPECT_NE(std::string(rows[i]->GetName()).find(c.names[i]), std::string::npos) << rows[i]->GetName();
  }
  for (const auto& d : defs) pool->RemoveItemDef(d.id);
}
