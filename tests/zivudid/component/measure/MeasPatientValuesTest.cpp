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

// Sets up exams, writes patient records and item rows into them, and reads the values back by two
// routes. An HDBInterface leads to its own exam; for the pressure functions a null interface means
// the store that the installed accessor hands out, the current exam. Accessors, presets, the
// record bridge and the gestation length are global, so a test installs what it needs before the
// first read and clears it at its end. Small HObject classes answer the mails that the age and
// model flag readers send.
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
  // TearDown runs before the fixture's members are destroyed, so the accessor is out of the global
  // holder while the store it borrows still exists.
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
  // The call passes a number and no unit. The 8 has to replace the 5 in the current exam as well,
  // and the unit set there earlier has to survive.
  ASSERT_TRUE(StorePatientRAP(0, 8, &other));
  ASSERT_TRUE(ReadPatientRAP(0, value, unit, &other));
  EXPECT_EQ(value, 8);
  EXPECT_EQ(current.GetPatientInfo().raPress, 8);
  EXPECT_EQ(current.GetPatientInfo().raPressUnit, kMmHg);  // the unit stays

  // A report cell of the pressure takes it as its value's type allows.
  const auto cell = [](HMeasValue* value) {
    // The record takes ownership of the raw value and is returned by value. Where a cell is used
    // as a temporary, it lives until the end of the full expression, long enough for GetInt or
    // GetDate to copy the result out.
    HReportValueRecord record;
    record.value.reset(value);
    SetReportValueFromPatientData(record, 0);
    return record;
  };
  float f = 0;
  HReportValueRecord asFloat = cell(new HFloatMeasValue(1.5f));
  asFloat.value->GetFloat(&f);
  EXPECT_EQ(f, 8.0f);
  EXPECT_EQ(asFloat.valid, 1);
  int32_t i = 0;
  cell(new HIntMeasValue(3)).value->GetInt(&i);
  EXPECT_EQ(i, 8);
  const HDate day = HDate::HDateYMD(2026, 12, 31);
  HDate kept;
  cell(new HDateMeasValue(day)).value->GetDate(&kept);
  EXPECT_EQ(kept, day) << "another type stays";
  // A stored -1 means no pressure. The write itself succeeds and, with a null interface, goes to
  // the current exam; the next cell then comes out with valid 0.
  ASSERT_TRUE(StorePatientRAP(0, -1, nullptr));
  EXPECT_EQ(cell(new HFloatMeasValue(1.5f)).valid, 0) << "no pressure kept";

  ReleaseMeasDataSourceHolder();
  EXPECT_EQ(GetMeasDataSourceHolder().Get(), nullptr);
  EXPECT_EQ(GetMeasDataStore(), nullptr);
  EXPECT_EQ(cell(new HFloatMeasValue(1.5f)).valid, 0) << "no exam";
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
  // Fetus numbers count from 1 for A, so 3 meets the C row and 1 the A row. There is no fallback
  // to the row without a fetus: fetus 1 gets 0 for the score although an unqualified 2 is stored,
  // and fetus 2, which has no rows, gets 0 twice.
  for (const Case c : {Case{0, 2, 0}, Case{3, 1, 0}, Case{1, 0, 2}, Case{2, 0, 0}}) {
    // No row holds -7, so an item that is not found must be overwritten with 0. Without an
    // interface, as tested below, the list keeps its numbers instead.
    std::vector<std::pair<int32_t, int32_t>> items = {{kScoreItem, -7}, {kOtherScoreItem, -7}};
    ReadItemIntValues(items, &db, c.fetus);
    EXPECT_EQ(items[0].second, c.score) << c.fetus;
    EXPECT_EQ(items[1].second, c.other) << c.fetus;
  }
  std::vector<std::pair<int32_t, int32_t>> untouched = {{kScoreItem, -7}};
  ReadItemIntValues(untouched, nullptr, 0);
  EXPECT_EQ(untouched[0].second, -7);
}

// An exam's interface answers its own patient record; the current exam's
// store answers its rows of a key; a record saved as the accessor's own is
// kept after the current exam took it over.
TEST_F(MeasPatientValues, TheAdaptersReadAnExamsRecordItsRowsAndKeepTheOwnRecordSaved) {
  MeasPatientInfo info = DogExam();
  info.weight = 12.5f;
  stored.SetPatientData(info);
  HDBInterface other(&stored, -1);
  HMeasPatientData record;
  EXPECT_FALSE(ReadFromDatabase(nullptr, record));
  ASSERT_TRUE(ReadFromDatabase(&other, record));
  EXPECT_FLOAT_EQ(record.weight, 12.5f);
  EXPECT_EQ(record.species, info.species);

  // The vector is both question and answer: its entry carries the key, item and repetition code,
  // and after the call it holds the row found for that key.
  std::vector<HMeasRowData> rows(1);
  rows[0].dataId = kScoreItem;
  rows[0].resultNo = MEAS_RESULT_LAST;
  EXPECT_FALSE(ExamOperation4(rows)) << "no accessor, no store";
  GetMeasDataSourceHolder().Install(new StoreAccessor(&current));
  current.RefreshExam(false);
  ASSERT_TRUE(current.WriteRow(OneValueResult(10, kScoreItem, MEAS_RESULT_LAST, 2, 0, "", MEAS_TYPE_INT), true));
  ASSERT_TRUE(current.WriteRow(OneValueResult(10, kOtherScoreItem, MEAS_RESULT_LAST, 1, 0, "", MEAS_TYPE_INT), true));
  ASSERT_TRUE(ExamOperation4(rows));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].dataId, kScoreItem);
  EXPECT_EQ(rows[0].value, "2");
  std::vector<HMeasRowData> none;
  EXPECT_FALSE(ExamOperation4(none)) << "no key";

  std::vector<HMeasPatientData> taken;
  // Of the three callbacks just the middle one is set, which receives a record when it is written.
  // It holds taken by reference, so the bridge is emptied before that vector goes out of scope.
  SetMeasPatientRecordBridge({nullptr, [&](const HMeasPatientData& r) {
                                taken.push_back(r);
                                return true;
                              },
                              nullptr});
  EXPECT_FALSE(ReadArchivePatientInfo(7, record)) << "no archive installed";
  HMeasPatientData mine = record;
  mine.weight = 14.0f;
  ASSERT_TRUE(WritePatientInfo(mine));
  ASSERT_EQ(taken.size(), 1u);
  taken.clear();
  ASSERT_TRUE(SaveOwnPatientData(mine));
  ASSERT_EQ(taken.size(), 1u);
  EXPECT_FLOAT_EQ(taken[0].weight, 14.0f);
  EXPECT_FLOAT_EQ(OwnPatientData().weight, 14.0f);
  SetMeasPatientRecordBridge({});
  // The result and the kept record are separate matters: with an empty bridge the call answers
  // false, yet the own record changes from 14 to 3. A false result does not mean that nothing was
  // kept.
  mine.weight = 3.0f;
  EXPECT_FALSE(SaveOwnPatientData(mine)) << "nobody takes it over";
  EXPECT_FLOAT_EQ(OwnPatientData().weight, 3.0f);
}

// A provider loaded from the exam answers each repetition it holds, the
// reported value for any other index, and nothing for an item not measured;
// a fetus's provider holds that fetus's values only.
TEST_F(MeasPatientValues, AProviderLoadedFromTheExamAnswersItsRepetitionsAndReportedValue) {
  constexpr int32_t kItem = 8047, kMm = 1000;
  current.RefreshExam(false);
  const struct {
    int32_t repetition;
    float value;
    const char* qualifier;
  } rows[] = {{0, 3.0f, ""}, {1, 4.0f, ""}, {MEAS_RESULT_LAST, 4.0f, ""}, {0, 9.0f, "Fetus=B"},
              {MEAS_RESULT_LAST, 9.0f, "Fetus=B"}};
  for (const auto& r : rows)
    ASSERT_TRUE(current.WriteRow(OneValueResult(10, kItem, r.repetition, r.value, kMm, r.qualifier), true));
  HDBInterface db(&current, -1);
  // An index can miss in two ways. Index 2 is a repetition without a value and answers state 0,
  // even though a reported value exists. Indexes 3 and -1 give the reported 4 instead, and index 4
  // gives the reported 9 for fetus B.
  const struct {
    const char* fetus;
    int32_t index;
    int32_t state;
    float value;
  } cases[] = {{"", 0, 2, 3.0f},  {"", 1, 2, 4.0f},  {"", 2, 0, 0.0f},        {"", 3, 2, 4.0f}, {"", -1, 2, 4.0f},
               {"B", 0, 2, 9.0f}, {"B", 1, 0, 0.0f}, {"B", 4, 2, 9.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "fetus " << c.fetus << " index " << c.index);
    HMeasQualifier q;
    if (*c.fetus) q.SetFetus(c.fetus[0] - 'A' + 1);
    const std::unique_ptr<HPatientData> provider = db.LoadPatientData(kItem, *c.fetus ? &q : nullptr);
    ASSERT_NE(provider, nullptr);
    EXPECT_EQ(provider->GetHasData(), 1);
    EXPECT_EQ(provider->GetInfo().GetFetus(), *c.fetus ? 2 : 0);
    HPatientValueRequest request;
    // Starting from -7 shows that the state is written even when nothing is found; value and unit
    // are compared just where the state says there is a value.
    request.state = -7;
    provider->FillRequestByIndex(request, c.index);
    EXPECT_EQ(request.state, c.state);
    if (c.state) {
      EXPECT_FLOAT_EQ(request.value, c.value);
      EXPECT_EQ(request.unit, kMm);
    }
  }
  // An item without rows still gives a provider object, so GetHasData is the way to tell that
  // nothing was measured.
  const std::unique_ptr<HPatientData> none = db.LoadPatientData(kOtherScoreItem, nullptr);
  EXPECT_EQ(none->GetHasData(), 0);
  HPatientValueRequest request;
  none->FillRequestByIndex(request, 3);
  EXPECT_EQ(request.state, 0);
}

TEST(MeasPatientBsa, TheAreaIsSetOnlyFromAWeight) {
  MeasPatientInfo dog = DogExam();
  HDBFloatData bsa;
  // The state starts as set, so the first call has to clear it for the weight of -1; leaving the
  // struct alone would not pass.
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
  // A number of -1 means no value, while the unit beside it is already filled in, so the number
  // and not the unit tells whether something was entered. The gestation 1, the coefficient 0.12
  // and the input type 5 are real starting values.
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
  // The base class gets the calculator's id, and nothing else in the test ties this object to the
  // code that asks for it, so it has to exist before an age is loaded.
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
  // 41.6 becomes 42, but -1.6 becomes -1 and not -2, as adding a half and cutting toward zero
  // gives: -1.1 is cut to -1. That age is invalid and gets no due date even with the preset on.
  // For -1.0 the same sum is -0.5, cut to 0, and the result stays valid without entries.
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
    // The table setting, the age and the result to load carry the same fetus qualifier, so that
    // the age is judged by the table chosen for that fetus.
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
  // 0x80 has its lowest bit clear, so the answer has to be compared with zero as a whole; testing
  // for 1 would miss it.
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
  // The current mode is in the low 16 bits: 0x00070005 & 0xFFFF is 5. The 7 in the upper half has
  // to be cut off, or mode -1 would not lead to the template named for mode 5.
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
    // Starting from a text of its own shows that the output is left alone, not cleared, when no
    // templates are stored.
    std::string text = "kept";
    GetExamReportTemplateName(text, c.mode);
    EXPECT_EQ(text, c.name) << c.mode << (c.any ? "" : " no templates");
  }
  GetMeasPresetInfoAccessorHolder().DeleteHeld();
}

}  // namespace
