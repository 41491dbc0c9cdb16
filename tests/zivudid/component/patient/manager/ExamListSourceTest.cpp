// The exams of an archive as the patient screens list them: across the
// three patient tables, newest exam first or in a column's order, a filter's
// condition bound and not written into the statement; rows written with
// sqlite3.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "PatientTestSupport.h"
#include "../../../framework/widgets/ime/ImeStandIns.h"
#include "zivudid/component/patient/HExamListSource.h"
#include "zivudid/framework/commontool/pictures/HToolkitValues.h"

namespace {

// Keeps the listing to exams of one operator.
class UserFilter : public HPatientFilter {
 public:
  explicit UserFilter(std::string user) : m_user(std::move(user)) {}
  HQueryExpression* GetExpression() override {
    m_expression.Clear();
    m_expression.AddAnd(MakeCharEqual("TAG_User", m_user.c_str()), 3);
    return &m_expression;
  }

 private:
  std::string m_user;
};

class ExamListSourceTest : public PatientTest {
 protected:
  void SetUp() override {
    PatientTest::SetUp();
    archives = HPatientArchivesManager::Instance()->GetDefaultArchives(&reporter);
    ASSERT_NE(archives, nullptr);
    // Three patients, four exams: series 3 is the newest, 1 the oldest; B's
    // age is unknown.
    Sql("INSERT INTO PatientBasicInfo (TAG_PatientIndex, TAG_PatientID, TAG_PatientsLastName, TAG_PatientsSex) "
        "VALUES (1, 'A-1', 'Rex', 0), (2, 'B-2', 'Bella', 1), (3, 'C-3', 'Max', 4);"
        "INSERT INTO PatientStudyInfo (TAG_PatientIndex, TAG_StudyIndex, TAG_StudyID, TAG_PatientsAgeValue, "
        "TAG_PatientsAgeUnit) VALUES (1, 1, 'S1', 4, 21003), (2, 2, 'S2', -1, 21003), (3, 3, 'S3', 9, 21002);"
        "INSERT INTO PatientSeriesInfo (TAG_PatientIndex, TAG_StudyIndex, TAG_SeriesIndex, TAG_SeriesID, "
        "TAG_SeriesDateTime, TAG_ImageNumber, TAG_ClipNumber, TAG_ExamType, TAG_User) VALUES "
        "(1, 1, 1, 'E1', " + Ms(2012, 1, 5) + ", 3, 0, 4, 'ann'), (2, 2, 2, 'E2', " + Ms(2012, 3, 1) + ", 1, 2, 0, 'bob'),"
        "(3, 3, 3, 'E3', " + Ms(2012, 5, 30) + ", 0, 1, 2, 'ann'), (1, 1, 4, 'E4', " + Ms(2012, 2, 9) + ", 2, 0, 9, 'O''Neil');");
  }
  void TearDown() override {
    HPatientArchivesManager::Instance()->ReleaseArchives(archives);
    PatientTest::TearDown();
  }
  static std::string Ms(int32_t y, int32_t m, int32_t d) {
    return std::to_string(DateTimeToMs(HDateTime(HDate::HDateYMD(y, m, d), HTime::HTimeHMS(10, 30, 0, 0))));
  }
  HPatientArchives* archives = nullptr;
};

TEST_F(ExamListSourceTest, ListsEveryExamNewestFirstAndReadsOneAcrossTheTables) {
  HExamListSource source(archives);
  EXPECT_EQ(source.QueryByDate(nullptr), (std::vector<int32_t>{3, 2, 4, 1}));
  const HExamNodeData& exam = source.GetExam(2);
  EXPECT_EQ(exam.TAG_PatientID, "B-2");
  EXPECT_EQ(exam.TAG_PatientsLastName, "Bella");
  EXPECT_EQ(exam.TAG_StudyID, "S2");
  EXPECT_EQ(exam.TAG_SeriesID, "E2");
  EXPECT_EQ(exam.TAG_PatientsAgeValue, -1);
  EXPECT_EQ(exam.TAG_ClipNumber, 2);
  EXPECT_EQ(exam.date, HDate::HDateYMD(2012, 3, 1));
  EXPECT_EQ(exam.time, HTime::HTimeHMS(10, 30, 0, 0));
}

// The archive's own listing: an unknown age puts an exam after all others,
// and the filter keeps its condition as it was.
TEST_F(ExamListSourceTest, TheArchiveListsTheFiltersExamsWithUnknownAgesLast) {
  HDBPropertyExp newest(1);
  newest.AddOrderByDesc("TAG_SeriesDateTime");
  std::vector<int32_t> list{7};
  EXPECT_EQ(archives->ListSeriesOfFilter(nullptr, list, &newest, false), 4);
  EXPECT_EQ(list, (std::vector<int32_t>{3, 2, 4, 1}));
  EXPECT_EQ(archives->ListSeriesOfFilter(nullptr, list, &newest, true), 4);
  EXPECT_EQ(list, (std::vector<int32_t>{3, 4, 1, 2}));
  UserFilter ann("ann");
  EXPECT_EQ(archives->ListSeriesOfFilter(&ann, list, &newest, true), 2);
  EXPECT_EQ(list, (std::vector<int32_t>{3, 1}));
  HQueryExpression* kept = ann.HPatientFilter::GetExpression();
  EXPECT_EQ(kept->CountChildren(), 1) << "the age's condition is taken out again";
}

TEST_F(ExamListSourceTest, AMissingExamOrArchiveGivesACleanRecordAndNoRows) {
  HExamListSource source(archives);
  for (int32_t series : {0, -1, 99}) {
    const HExamNodeData& exam = source.GetExam(series);
    EXPECT_EQ(exam.TAG_SeriesIndex, 0) << series;
    EXPECT_EQ(exam.TAG_ExamType, 9);
    EXPECT_EQ(exam.TAG_ExamMode, -1);
    EXPECT_EQ(exam.TAG_PatientsAgeValue, -1);
    EXPECT_EQ(exam.TAG_PatientsAgeUnit, 21003);
    EXPECT_TRUE(exam.TAG_PatientID.empty());
  }
  HExamListSource none(nullptr);
  EXPECT_TRUE(none.QueryByDate(nullptr).empty());
  EXPECT_EQ(none.GetExam(1).TAG_SeriesIndex, 0);
}

TEST_F(ExamListSourceTest, EachOrderSortsByItsColumnBothWays) {
  struct Case {
    int32_t kind, direction;
    std::vector<int32_t> series;
  };
  const Case cases[] = {
      {HExamListSource::kById, -1, {3, 2}},           {HExamListSource::kByName, 1, {2, 3}},
      {HExamListSource::kByDate, 1, {1, 4, 2, 3}},    {HExamListSource::kByDate, -1, {3, 2, 4, 1}},
      {HExamListSource::kByImages, -1, {1, 4, 2, 3}}, {HExamListSource::kByClips, -1, {2, 3}},
      {HExamListSource::kByType, 1, {2, 3, 1, 4}},    {HExamListSource::kBySex, -1, {3, 2}},
      {HExamListSource::kByStatus, 1, {2, 3, 1, 4}},  {HExamListSource::kByStatus, -1, {4, 1, 3, 2}},
      {HExamListSource::kByBackup, -1, {3}},
  };
  // Four exam states and one exam backed up.
  Sql("UPDATE PatientSeriesInfo SET TAG_ExamStatus = CASE TAG_SeriesIndex WHEN 1 THEN 2 WHEN 2 THEN 0 WHEN 3 THEN 1 "
      "ELSE 3 END, TAG_IsBackedUp = (TAG_SeriesIndex = 3);");
  HExamListSource source(archives);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + " " + std::to_string(c.direction));
    std::vector<int32_t> got = source.QuerySorted(nullptr, c.kind, c.direction);
    // Rows with equal keys keep no promised order: only the distinct
    // leaders are compared where the table lists fewer.
    got.resize(c.series.size());
    EXPECT_EQ(got, c.series);
  }
  // Age by unit, then value; the unknown age last both ways.
  const std::vector<int32_t> younger = source.QuerySorted(nullptr, HExamListSource::kByAge, 1);
  ASSERT_EQ(younger.size(), 4u);
  EXPECT_EQ(younger.front(), 3);
  EXPECT_EQ(younger.back(), 2);
  const std::vector<int32_t> older = source.QuerySorted(nullptr, HExamListSource::kByAge, -1);
  ASSERT_EQ(older.size(), 4u);
  EXPECT_EQ(older[2], 3);
  EXPECT_EQ(older.back(), 2);
  // Any other direction: the database's own order, all exams.
  EXPECT_EQ(source.QuerySorted(nullptr, HExamListSource::kByDate, 0).size(), 4u);
  // Both directions of a column are each other's reverse on distinct keys.
  std::vector<int32_t> up = source.QuerySorted(nullptr, HExamListSource::kByDate, 1);
  std::vector<int32_t> down = source.QuerySorted(nullptr, HExamListSource::kByDate, -1);
  EXPECT_EQ(std::vector<int32_t>(up.rbegin(), up.rend()), down);
}

// Names sort by how they read: a Chinese name (GBK 李, "li") between
// "Bella" and "max", and letters without regard to case; the raw bytes
// would put the Chinese name last and the lower-case name after "Bella".
TEST_F(ExamListSourceTest, NamesSortByTheirPinyinReadingsAndLettersWithoutCase) {
  ConfigurePinYinMap(root, "li\t\xC0\xEE\r\nzhang\t\xD5\xC5\r\n");
  PinYinMapScope map;
  Sql("UPDATE PatientBasicInfo SET TAG_PatientsLastName = CASE TAG_PatientIndex WHEN 1 THEN '\xC0\xEE' "
      "WHEN 2 THEN 'Bella' ELSE 'max' END;");
  HExamListSource source(archives);
  // Patient 1 (li) has exams 1 and 4.
  const struct {
    int32_t direction;
    std::vector<int32_t> first, last;
  } kCases[] = {{1, {2}, {3}}, {-1, {3}, {2}}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.direction);
    const std::vector<int32_t> got = source.QuerySorted(nullptr, HExamListSource::kByName, c.direction);
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(std::vector<int32_t>{got.front()}, c.first);
    EXPECT_EQ(std::vector<int32_t>{got.back()}, c.last);
    EXPECT_EQ((std::vector<int32_t>{std::min(got[1], got[2]), std::max(got[1], got[2])}), (std::vector<int32_t>{1, 4}));
  }
  EXPECT_EQ(HPinYinTool::SortKey("\xD5\xC5 Bo"), "zhang bo");
  HEnvironmentConfig::Instance().Reset();
}

TEST_F(ExamListSourceTest, AFilterValueIsBoundSoQuotesAndSqlInNamesSelectOnlyThatName) {
  HExamListSource source(archives);
  struct Case {
    const char* user;
    std::vector<int32_t> series;
  };
  for (const Case& c : {Case{"ann", {3, 1}}, Case{"O'Neil", {4}}, Case{"x' OR '1'='1", {}}, Case{"bob", {2}}}) {
    UserFilter filter(c.user);
    EXPECT_EQ(source.QueryByDate(&filter), c.series) << c.user;
  }
  EXPECT_EQ(Sql("SELECT count(*) FROM PatientSeriesInfo;"), "4\n") << "nothing was changed by a name";
}

}  // namespace
