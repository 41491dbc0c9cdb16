// Patient values and stored item values as measurement code reads and
// writes them: through an exam's interface or the current exam's store, the
// integer values of a fetus, the body surface area, and the age and due
// date an obstetric report item gives.
#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

#include "src/kernel/HObject.h"
#include "support/DogExamInfo.h"
#include "support/MeasResultRecords.h"
#include "zivudid/component/measure/HDBInterface.h"
#include "zivudid/component/measure/HMeasPatientValues.h"
#include "zivudid/component/measure/HOBResultData.h"
#include "zivudid/component/measure/model/HGACalculator.h"
#include "zivudid/component/measure/model/HGestation.h"
#include "zivudid/component/measure/model/HMeasQualifier.h"
#include "zivudid/framework/commontool/pictures/HToolkitValues.h"

namespace {

constexpr int32_t kScoreItem = 8047, kOtherScoreItem = 8048;
constexpr int32_t kMmHg = 4002;

// The accessor the exam-mode data installs, over a store of the test's.
class StoreAccessor : public HMeasPatientInfoAccessor {
 public:
  explicit StoreAccessor(HDataBase* store) : m_store(store) {}
  HDataBase* GetMeasDataStore() override { return m_store; }

 private:
  HDataBase* m_store;
};

class MeasPatientValues : public ::testing::Test {
 protected:
  void TearDown() override { ReleaseMeasDataSourceHolder(); }
  HDBMeasManage current{DogExam(), "MeasTable", nullptr};
  HDBMeasManage stored{DogExam(), "MeasTable", nullptr};
};

TEST_F(MeasPatientValues, ThePressureGoesWhereItWasReadAndIntoTheCurrentExam) {
  int32_t value = 0, unit = 0;
  EXPECT_FALSE(ReadPatientRAP(0, value, unit, nullptr));  // no accessor, no interface
  GetMeasDataSourceHolder().Install(new StoreAccessor(&current));
  MeasPatientInfo info = DogExam();
  info.raPress = 5;
  info.raPressUnit = kMmHg;
  current.SetPatientData(info);
  ASSERT_TRUE(ReadPatientRAP(0, value, unit, nullptr));
  EXPECT_EQ(value, 5);
  EXPECT_EQ(unit, kMmHg);

  // A stored exam's report writes its own record and the current exam's.
  HDBInterface other(&stored, -1);
  ASSERT_TRUE(StorePatientRAP(0, 8, &other));
  ASSERT_TRUE(ReadPatientRAP(0, value, unit, &other));
  EXPECT_EQ(value, 8);
  EXPECT_EQ(current.GetPatientInfo().raPress, 8);
  EXPECT_EQ(current.GetPatientInfo().raPressUnit, kMmHg);  // the unit stays

  ReleaseMeasDataSourceHolder();
  EXPECT_EQ(GetMeasDataSourceHolder().Get(), nullptr);
  EXPECT_EQ(GetMeasDataStore(), nullptr);
}

TEST_F(MeasPatientValues, IntegerValuesAreReadForTheFetusAskedForOrWithoutOne) {
  current.RefreshExam(false);
  ASSERT_TRUE(current.WriteRow(OneValueResult(10, kScoreItem, MEAS_RESULT_LAST, 2, 0, "", MEAS_TYPE_INT), true));
  ASSERT_TRUE(current.WriteRow(OneValueResult(10, kScoreItem, MEAS_RESULT_LAST, 1, 0, "Fetus=C", MEAS_TYPE_INT), true));
  ASSERT_TRUE(current.WriteRow(OneValueResult(10, kOtherScoreItem, MEAS_RESULT_LAST, 2, 0, "Fetus=A", MEAS_TYPE_INT), true));
  HDBInterface db(&current, -1);
  struct Case {
    int32_t fetus;
    int32_t score, other;
  };
  for (const Case c : {Case{0, 2, 0}, Case{3, 1, 0}, Case{1, 0, 2}, Case{2, 0, 0}}) {
    std::vector<std::pair<int32_t, int32_t>> items = {{kScoreItem, -7}, {kOtherScoreItem, -7}};
    ReadItemIntValues(items, &db, c.fetus);
    EXPECT_EQ(items[0].second, c.score) << c.fetus;
    EXPECT_EQ(items[1].second, c.other) << c.fetus;
  }
  std::vector<std::pair<int32_t, int32_t>> untouched = {{kScoreItem, -7}};
  ReadItemIntValues(untouched, nullptr, 0);
  EXPECT_EQ(untouched[0].second, -7);
}

TEST(MeasPatientBsa, TheAreaIsSetOnlyFromAWeight) {
  MeasPatientInfo dog = DogExam();
  HDBFloatData bsa;
  bsa.state = 2;
  dog.weight = -1;
  ComputeBSAData(bsa, dog);
  EXPECT_FALSE(bsa.IsSet());
  dog.weight = 12;
  dog.weightUnit = 8000;
  ComputeBSAData(bsa, dog);
  ASSERT_TRUE(bsa.IsSet());
  EXPECT_FLOAT_EQ(bsa.value, CalcBodySurfaceArea(12, 8000, 0));
  EXPECT_EQ(bsa.unit, 2000);
}

TEST(MeasPatientData, ANewRecordHoldsNoValueInTheUnitsRegistrationShows) {
  const HMeasPatientData d;
  EXPECT_EQ(d.gestation, 1);
  EXPECT_EQ(d.examMode, -1);
  EXPECT_EQ(std::make_pair(d.height, d.heightUnit), std::make_pair(-1.0f, 3001));
  EXPECT_EQ(std::make_pair(d.weight, d.weightUnit), std::make_pair(-1.0f, 8000));
  EXPECT_EQ(std::make_pair(d.ageValue, d.ageUnit), std::make_pair(-1, 21003));
  EXPECT_EQ(std::make_pair(d.hr, d.hrUnit), std::make_pair(-1, 11000));
  for (const auto& [v, u] : {std::make_pair(d.bpHigh, d.bpHighUnit), std::make_pair(d.raPress, d.raPressUnit),
                             std::make_pair(d.bpRightHigh, d.bpRightHighUnit)}) {
    EXPECT_EQ(v, -1);
    EXPECT_EQ(u, 4002);
  }
  EXPECT_EQ(std::make_pair(d.ppsaCoef, d.ppsaCoefUnit), std::make_pair(0.12f, 22000));
  EXPECT_EQ(std::make_pair(d.eddInputDate, d.eddInputType), std::make_pair(-1, 5));
}

// Answers whether it holds a table as the GA calculator does: yes for one id.
class OneTableCalculator : public HObject {
 public:
  explicit OneTableCalculator(int32_t table) : HObject(nullptr, kGACalculatorId), m_table(table) {}
  void OnMail(HMessage& r) override {
    if (r.mailId == GA_MAIL_HAS_TABLE) r.result = r.data == m_table ? 1 : 0;
  }

 private:
  int32_t m_table;
};

class Presets : public HMeasPresetInfoAccessor {
 public:
  explicit Presets(int32_t showEdd) : m_showEdd(showEdd) {}
  void GetExamReportTemplateId(int32_t, std::string&) override {}
  HReportTemplate* GetReportTemplate(const std::string&) override { return nullptr; }
  void GetReportTemplates(HReportTemplateList&) override {}
  bool SaveReportTemplates(const HReportTemplateList&) override { return false; }
  int32_t GetMeasOption(int32_t code) override { return code == 7 ? m_showEdd : 0; }

 private:
  int32_t m_showEdd;
};

TEST_F(MeasPatientValues, AStoredAgeIsRoundedGivesItsEntryAndADueDateWhenThePresetsShowIt) {
  constexpr int32_t kItem = 108947, kTable = 601;
  OneTableCalculator calculator(kTable);
  const int32_t gestation = GetGestationDays();
  SetGestationDays(GestationDaysForSpecies(0));
  struct Case {
    float stored;
    int32_t table;
    int32_t showEdd;
    bool gaValid;
    std::vector<HOBResultDetail> details;
  };
  const int32_t examDay = PackDate(2026, 3, 20);
  const std::vector<Case> cases = {
      {41.6f, kTable, 0, true, {{2, 1, 4, 42}}},
      {41.6f, kTable, 1, true, {{2, 1, 4, 42}, {0, 2, 13000, double(GetGestationDateFromGA(42, examDay))}}},
      {-1.6f, kTable, 1, false, {{2, 1, 4, -1}}},
      {-1.0f, kTable, 1, true, {}},
      {41.6f, kTable + 1, 1, false, {}},  // a table the calculator does not hold
  };
  for (const Case& c : cases) {
    GetMeasPresetInfoAccessorHolder().Set(new Presets(c.showEdd));
    HDBMeasManage exam{DogExam(), "MeasTable", nullptr};
    exam.RefreshExam(false);
    HMeasQualifier fetus;
    fetus.SetFetus(1);
    ASSERT_TRUE(exam.WriteSettingValue(10, kItem, fetus.GetText(), MEAS_SLOT_GA_AUTHOR, c.table));
    HDBInterface db(&exam, -1);
    ASSERT_TRUE(StoreValidFloat(db, kItem, c.stored, 3001, MEAS_RESULT_NEXT, &fetus));
    HOBResultData r;
    r.itemId = kItem;
    r.qualifier = fetus;
    r.LoadGAResult(db);
    EXPECT_TRUE(r.gestationalAge);
    EXPECT_EQ(r.gaValid, c.gaValid) << c.stored;
    EXPECT_EQ(r.details, c.details) << c.stored << " table " << c.table;
  }
  GetMeasPresetInfoAccessorHolder().DeleteHeld();
  SetGestationDays(gestation);
}

TEST(MeasPatientInfoAccessor, SexCodesHaveTheirTextsAndOthersNone) {
  HMeasPatientInfoAccessor patient;
  const struct {
    int32_t code;
    const char* text;
  } cases[] = {{0, "Male_Vet"}, {1, "Female_Vet"}, {2, "Male_Vet_neutered"}, {3, "Female_Vet_neutered"},
               {4, "Unknown"},  {5, ""},           {-1, ""}};
  for (const auto& c : cases) EXPECT_EQ(patient.SexCodeToText(c.code), c.text) << c.code;
}

// The maintenance server answers its model flag byte.
class ModelFlagServer : public HObject {
 public:
  explicit ModelFlagServer(intptr_t flag) : HObject(nullptr, 270), m_flag(flag) {}
  void OnMail(HMessage& r) override {
    if (r.mailId == 664 && r.param == 9) r.result = m_flag;
  }

 private:
  intptr_t m_flag;
};

TEST(MeasModelConfig, TheFlagIsTheMaintenanceServersAnswerAndOffWithoutIt) {
  EXPECT_FALSE(ModelConfigFlag());
  for (const intptr_t flag : {0, 1, 0x80}) {
    ModelFlagServer server(flag);
    EXPECT_EQ(ModelConfigFlag(), flag != 0) << flag;
  }
}

}  // namespace

namespace {

// Two stored templates, one exam mode (5, the current one) naming the second.
class TemplateStore : public HMeasPresetInfoAccessor {
 public:
  explicit TemplateStore(bool any) : m_any(any) {}
  void GetExamReportTemplateId(int32_t mode, std::string& id) override { id = mode == 5 ? "Second" : ""; }
  HReportTemplate* GetReportTemplate(const std::string&) override { return nullptr; }
  void GetReportTemplates(HReportTemplateList& list) override {
    if (!m_any) return;
    for (const char* id : {"First", "Second"}) {
      auto* t = new HReportTemplate;
      t->id = id;
      list.push_back(t);
    }
  }
  bool SaveReportTemplates(const HReportTemplateList&) override { return false; }
  int32_t QueryExamModeConfigValue() override { return 0x00070005; }

 private:
  bool m_any;
};

TEST(MeasReportTemplateName, TheExamModesTemplateElseTheFirstStoredAndNothingWithoutTemplates) {
  const struct {
    bool any;
    int32_t mode;
    const char* name;
  } cases[] = {{true, 5, "Second"}, {true, -1, "Second"}, {true, 6, "First"}, {false, 6, "kept"}};
  for (const auto& c : cases) {
    GetMeasPresetInfoAccessorHolder().Set(new TemplateStore(c.any));
    std::string text = "kept";
    GetExamReportTemplateName(text, c.mode);
    EXPECT_EQ(text, c.name) << c.mode << (c.any ? "" : " no templates");
  }
  GetMeasPresetInfoAccessorHolder().DeleteHeld();
}

}  // namespace
