// The exam's measurement database: its one table as sqlite3 reads it, the
// repetition numbers by write order, averages, deletes by qualifier, the
// recalculation requests a write sends, and the GA and due date of an
// obstetric value.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "src/kernel/HObject.h"
#include "support/DogExamInfo.h"
#include "support/MeasResultRecords.h"
#include "support/ObAuthorRows.h"
#include "support/RunProgram.h"
#include "support/ScratchFolder.h"
#include "support/UserGaTable.h"
#include "zivudid/component/measure/HDBInterface.h"
#include "zivudid/component/measure/HDBMeasManage.h"
#include "zivudid/component/measure/HMeasParamMng.h"
#include "zivudid/component/measure/model/HGACalculator.h"
#include "zivudid/component/measure/model/HMeasDefManagerEx.h"
#include "zivudid/component/measure/model/HMeasIds.h"
#include "zivudid/component/measure/model/HMeasPoolDefEx.h"
#include "zivudid/component/measure/model/HMeasQualifier.h"
#include "zivudid/component/measure/presets/HMeasPresetStores.h"
#include "zivudid/component/presetframework/HPlainDataServer.h"
#include "zivudid/framework/commontool/HDateTime.h"
#include "zivudid/framework/commontool/pictures/HToolkitValues.h"

namespace {

// Runs the exam's measurement database in memory and checks it from two sides: through its own
// calls and by plain SQL on the same engine. Values go in through WriteRow or HDBInterface, and
// the rows they leave are read back with Query or with the sqlite3 shell on a file copy. ResultNo
// carries meaning: 0 and up are repetitions, -1 is the average kept beside them, -3 is a settings
// row. Each test gets a fresh database, but definitions, the repetition limit and the dependants
// provider are shared by the program, so tear-downs and test ends put them back.
constexpr int32_t kDogHD = 108947;
constexpr int32_t kCm = 3001;

// The fixed 10 is the category of the row, so later tests find these values under category 10 and
// nothing under 11. A test that needs another slot, unit, text or category changes the returned
// record before writing it.
HMeasResultRecord Result(int32_t item, int32_t resultNo, float value, const std::string& qualifier = "",
                         int32_t type = MEAS_TYPE_FLOAT) {
  return OneValueResult(10, item, resultNo, value, kCm, qualifier, type);
}

// Gives one line per row with the columns joined by "|", the form the sqlite3 shell prints, so
// both kinds of expectation read alike. A NULL column prints as nothing and looks the same as an
// empty text.
std::string Query(HDBMeasManage& db, const std::string& sql) {
  std::string out;
  HDBSession session(db.GetEngine(), nullptr);
  session.Execute(sql.c_str(),
                  [](void* arg, int n, char** values, char**) {
                    auto* s = static_cast<std::string*>(arg);
                    for (int i = 0; i < n; ++i) *s += std::string(i ? "|" : "") + (values[i] ? values[i] : "");
                    *s += "\n";
                    // Zero tells SQLite to go on with the next row; another value would abort the
                    // statement after this one.
                    return 0;
                  },
                  &out);
  return out;
}

// A copy of the in-memory database in a file of the folder, for the sqlite3
// shell.
std::string CopyToFile(HDBMeasManage& db, const ScratchFolder& folder, const std::string& name) {
  const std::string path = folder / name;
  HDBSession session(db.GetEngine(), nullptr);
  HDBSession target(path.c_str());
  HDBBackup* b = session.BackupInit(&target, "main", "main");
  EXPECT_NE(b, nullptr);
  // EXPECT_NE lets the function run on, and ASSERT cannot be used in a function that returns a
  // value, so this check keeps a backup that did not start from being stepped.
  if (b) {
    // A page count of -1 copies all remaining pages in one step, so no loop is needed before the
    // backup is finished.
    session.BackupStep(b, -1);
    session.BackupFinish(b);
  }
  return path;
}

// Reads the file copy and not the live database: rows written after CopyToFile do not show here.
std::string Sqlite(const std::string& file, const std::string& sql) {
  return RunProgram({"sqlite3", file, sql}).out;
}

class MeasDatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The definition pool is one instance for the program and outlives a single test, so the
    // built-in definitions are loaded just when the dog's head diameter is not there yet.
    if (!HMeasPoolDefEx::GetInstance()->FindItemDef(kDogHD)) LoadBuiltinDefinitions();
    // Three repetitions, numbers 0 to 2, are what the tests count on when they fill an item, look
    // for a free number or expect three requests for one qualifier.
    SetMaxKeptMeasurements(3);
  }
  void TearDown() override {
    // The limit and the provider belong to the program and not to this database; left as they are,
    // they would reach into the next test.
    SetMaxKeptMeasurements(1);
    SetMeasDependentsProvider(nullptr);
  }
  // Leaves out negative numbers, such as the average's -1, and keeps the order of the read. That
  // order is the order of writing, so {0, 2, 1} means that repetition 1 was written last.
  std::vector<int32_t> Numbers(int32_t item, const std::string& q = "") {
    HDBSession s(db.GetEngine(), nullptr);
    std::vector<int32_t> repetitions;
    for (int32_t n : HMeasTableAccess(&s).ReadResultNumbers(item, q))
      if (n >= 0) repetitions.push_back(n);
    return repetitions;
  }
  // The name passed here does not become the table's name: the schema test finds TempHistTable as
  // the one table.
  HDBMeasManage db{DogExam(), "MeasTable", nullptr};
};

// ---------------------------------------------------------------- schema

TEST_F(MeasDatabaseTest, TheOneTableHasTheHistoryColumnsUntypedWithDefaultsAndThreeIndexes) {
  // Refreshing without notify stores the exam's settings rows and sends no requests, so the schema
  // is looked at with both settings and values in the table.
  db.RefreshExam(false);
  ASSERT_TRUE(db.WriteRow(Result(kDogHD, 0, 2.0f, "Fetus=A"), true));
  const ScratchFolder scratch("meas-schema");
  const std::string file = CopyToFile(db, scratch, "meas-schema.db");
  // The write and the file copy are still checked on a machine without the shell; just the SQL
  // below needs it.
  if (!ProgramAvailable("sqlite3")) GTEST_SKIP() << "sqlite3 is not installed";
  // Every column, in the history table's order, without a declared type.
  EXPECT_EQ(Sqlite(file, "SELECT name, type, quote(dflt_value) FROM pragma_table_info('TempHistTable');"),
            "TAG_PatientIndex||NULL\nTAG_StudyIndex||NULL\nTAG_SeriesIndex||NULL\nCategory||NULL\nStudyId||NULL\n"
            "StudyGUId||NULL\nMeasId||NULL\nMeasGUId||NULL\nQualifier||NULL\nDataId||NULL\nDataGUId||NULL\n"
            "DataItemId||NULL\nResultNo||'0'\nValue||NULL\nEdit||'0'\nUnit||NULL\nDataType||NULL\nValid||'1'\n"
            "ScanMode||NULL\n");
  EXPECT_EQ(Sqlite(file, "SELECT name FROM sqlite_master WHERE type='table' ORDER BY name;"), "TempHistTable\n");
  EXPECT_EQ(Sqlite(file, "SELECT il.name, group_concat(ii.name, ',') FROM pragma_index_list('TempHistTable') il, "
                         "pragma_index_info(il.name) ii GROUP BY il.name ORDER BY il.name;"),
            "TempHistTable_INDEX|DataId,DataItemId,Qualifier,ResultNo\nTempHistTable_INDEX1|DataId,Qualifier\n"
            "TempHistTable_INDEX2|Category,ResultNo\n");
  // The table now holds a value, its average and the settings rows of the refresh. No two of them
  // may share item, slot, qualifier and number, because those four together name a row.
  EXPECT_EQ(Sqlite(file, "SELECT count(*) FROM (SELECT 1 FROM TempHistTable GROUP BY DataId, DataItemId, Qualifier, "
                         "ResultNo HAVING count(*) > 1);"),
            "0\n");
}

// ---------------------------------------------------------- repetitions

TEST_F(MeasDatabaseTest, ANewRepetitionTakesTheLowestFreeNumberElseTheOldestByRowid) {
  // Written 2, 0, 1: the index orders them 0, 1, 2, the table 2, 0, 1.
  for (int32_t n : {2, 0, 1}) ASSERT_TRUE(db.WriteRow(Result(kDogHD, n, 1.0f + n), false));
  // All three numbers are taken, so the write falls on the row with the lowest rowid. That is 2,
  // which was written first, and not 0, which an index would list first. The rewritten row moves
  // to the end, so the next write of this kind takes 0.
  ASSERT_TRUE(db.WriteRow(Result(kDogHD, MEAS_RESULT_NEXT, 9.0f), false));
  EXPECT_EQ(Numbers(kDogHD), (std::vector<int32_t>{0, 1, 2})) << "the oldest, 2, was written again";
  // Float values are stored as text with seven decimals, which is why 9 is compared as 9.0000000.
  EXPECT_EQ(Query(db, "SELECT Value FROM TempHistTable WHERE DataId=108947 AND ResultNo=2 AND DataItemId=0;"),
            "9.0000000\n");
  ASSERT_TRUE(db.WriteRow(Result(kDogHD, MEAS_RESULT_NEXT, 8.0f), false));
  EXPECT_EQ(Query(db, "SELECT Value FROM TempHistTable WHERE DataId=108947 AND ResultNo=0 AND DataItemId=0;"),
            "8.0000000\n");

  // Whatever index the planner takes, the read order is the table's.
  const ScratchFolder scratch("meas-order");
  const std::string file = CopyToFile(db, scratch, "meas-order.db");
  if (!ProgramAvailable("sqlite3")) GTEST_SKIP() << "sqlite3 is not installed";
  for (const char* index : {"TempHistTable_INDEX", "TempHistTable_INDEX1", "TempHistTable_INDEX2"}) {
    SCOPED_TRACE(index);
    // INDEXED BY makes SQLite use the named index or fail, and Category>=0 is in the conditions so
    // that the index on Category can serve too. After the writes 2, 0, 1 and the rewrites of 2 and
    // then 0, the order by rowid is 1, 2, 0.
    EXPECT_EQ(Sqlite(file, std::string("SELECT ResultNo FROM TempHistTable INDEXED BY ") + index +
                               " WHERE DataId=108947 AND DataItemId=0 AND Qualifier='' AND ResultNo>=0 "
                               "AND Category>=0 ORDER BY rowid;"),
              "1\n2\n0\n");
  }
}

TEST_F(MeasDatabaseTest, WithLimitOneEachValueReplacesRepetitionZeroAndAGapIsFilled) {
  SetMaxKeptMeasurements(1);
  // With a limit of 1 the only number to give is 0, so the second value takes the place of the
  // first.
  for (float v : {1.0f, 2.0f}) ASSERT_TRUE(db.WriteRow(Result(kDogHD, MEAS_RESULT_NEXT, v), false));
  EXPECT_EQ(Numbers(kDogHD), std::vector<int32_t>{0});
  SetMaxKeptMeasurements(3);
  // Writing number 2 outright leaves 1 free between 0 and 2. The next write fills that gap and
  // does not replace the oldest, and since it comes last, 1 stands at the end of the expected
  // order.
  ASSERT_TRUE(db.WriteRow(Result(kDogHD, 2, 3.0f), false));
  ASSERT_TRUE(db.WriteRow(Result(kDogHD, MEAS_RESULT_NEXT, 4.0f), false));
  EXPECT_EQ(Numbers(kDogHD), (std::vector<int32_t>{0, 2, 1}));
}

TEST_F(MeasDatabaseTest, AveragesFollowTheRepetitions) {
  struct Case {
    int32_t type;
    std::vector<float> values;
    const char* average;
  } cases[] = {
      {MEAS_TYPE_INT, {3, 4, 4}, "4"},  // rounded: 3.67 is 4
      {MEAS_TYPE_INT, {3, 3, 4}, "3"},
      {MEAS_TYPE_FLOAT, {1.0f, 2.0f}, "1.5000000"},
  };
  int32_t item = 200;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.average);
    // Each case gets an item of its own, 201 to 203, so that no average picks up another case's
    // repetitions.
    ++item;
    for (size_t i = 0; i < c.values.size(); ++i)
      ASSERT_TRUE(db.WriteRow(Result(item, static_cast<int32_t>(i), c.values[i], "", c.type), false));
    EXPECT_EQ(Query(db, "SELECT Value FROM TempHistTable WHERE DataId=" + std::to_string(item) + " AND ResultNo=-1;"),
              std::string(c.average) + "\n");
  }
  // Removing a repetition recomputes the average from those left.
  HMeasResultRecord remove = Result(201, 0, 0);
  // With store off and no items the record names a repetition to remove and not a value to write.
  // Taking 3 out of 3, 4 and 4 leaves 4 and 4, whose average is 4.
  remove.store = false;
  remove.items.clear();
  ASSERT_TRUE(db.WriteRow(remove, false));
  EXPECT_EQ(Query(db, "SELECT Value FROM TempHistTable WHERE DataId=201 AND ResultNo=-1;"), "4\n");
}

// Elements are averaged by position, over the repetitions that have that position and in the first
// one's unit. In the first case 20 and 60 mm count as 2 and 6 cm, giving (1+3+2)/3 = 2 and
// (2+4+6)/3 = 4. In the second the first position gives (4+2+1)/3 = 2.3333333, and the second has
// just the one value 6.
TEST_F(MeasDatabaseTest, ListAveragesGoElementByElementAndScanModesCombineIntoOneKind) {
  struct Row {
    // A stored list is its element count, a colon, and then each element followed by a comma, the
    // last one included.
    const char* list;
    int32_t unit, scanMode;
  };
  struct Case {
    std::vector<Row> rows;
    const char* average;
    // The average row has room for one scan mode, so those of the repetitions are reduced to one
    // number: 0, 3 and 2 give 2; 0, 4 and 1 give 4; 4 with 5 gives -1.
    const char* scanMode;
  } cases[] = {
      {{{"2:1,2,", kCm, 0}, {"2:3,4,", kCm, 3}, {"2:20,60,", 3002, 2}}, "2:2.0000000,4.0000000,", "2"},
      {{{"1:4,", kCm, 0}, {"2:2,6,", kCm, 4}, {"1:1,", kCm, 1}}, "2:2.3333333,6.0000000,", "4"},
      {{{"1:1,", kCm, 4}, {"1:3,", kCm, 5}}, "1:2.0000000,", "-1"},
  };
  int32_t item = 300;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.average);
    ++item;
    for (size_t i = 0; i < c.rows.size(); ++i) {
      HMeasResultRecord r = Result(item, static_cast<int32_t>(i), 0, "", MEAS_TYPE_FLOAT_ARRAY);
      r.items[0].text = c.rows[i].list;
      r.items[0].unit = c.rows[i].unit;
      r.scanMode = c.rows[i].scanMode;
      ASSERT_TRUE(db.WriteRow(r, false));
    }
    EXPECT_EQ(Query(db, "SELECT Value, ScanMode FROM TempHistTable WHERE DataId=" + std::to_string(item) +
                            " AND ResultNo=-1;"),
              std::string(c.average) + "|" + c.scanMode + "\n");
  }
}

TEST_F(MeasDatabaseTest, TheChosenLargestIsTheRepetitionHoldingItComparedInTheFirstUnit) {
  HMeasTableAccess access(nullptr);
  HDBSession session(db.GetEngine(), nullptr);
  // The access was made without a session and has to be given one before its first read.
  access.SetSession(&session);
  int32_t chosen = 99;
  EXPECT_FALSE(access.GetSelectedResultNo(kDogHD, "", chosen)) << "no settings row";
  // Stores which result counts for the item, as an integer in slot 6 of its settings row. A later
  // call replaces the earlier choice, and the reads below follow the new one.
  auto setting = [&](int32_t code) {
    HMeasResultRecord r = Result(kDogHD, MEAS_RESULT_SETTING, static_cast<float>(code), "", MEAS_TYPE_INT);
    r.items[0].dataItemId = 6;
    ASSERT_TRUE(db.WriteRow(r, false));
  };
  setting(MEAS_RESULT_MAX);
  EXPECT_FALSE(access.GetSelectedResultNo(kDogHD, "", chosen)) << "the largest of nothing";
  // In the first repetition's unit, centimetres, these are 2.0, 2.5 and 1.9. Repetition 1 is
  // therefore the largest and repetition 2 the smallest.
  for (const auto& [n, value, unit] : {std::tuple{0, 2.0f, kCm}, std::tuple{1, 25.0f, 3002}, std::tuple{2, 1.9f, kCm}}) {
    HMeasResultRecord r = Result(kDogHD, n, value);
    r.items[0].unit = unit;
    ASSERT_TRUE(db.WriteRow(r, false));
  }
  ASSERT_TRUE(access.GetSelectedResultNo(kDogHD, "", chosen));
  EXPECT_EQ(chosen, 1) << "25 mm is the largest";
  // GetSelectMode gives the repetition that the stored choice leads to, here 1, and not the code
  // for the largest.
  EXPECT_EQ(db.GetSelectMode(kDogHD, ""), 1);
  setting(MEAS_RESULT_MIN);
  ASSERT_TRUE(access.GetSelectedResultNo(kDogHD, "", chosen));
  EXPECT_EQ(chosen, 2);
  setting(MEAS_RESULT_AVG);
  ASSERT_TRUE(access.GetSelectedResultNo(kDogHD, "", chosen));
  // An average is no repetition, so this choice is answered with the average's own row number.
  EXPECT_EQ(chosen, MEAS_RESULT_AVG);
}

TEST_F(MeasDatabaseTest, TheLastRepetitionOfAMeasuredItemIsItsNewestStoredOne) {
  HDBSession session(db.GetEngine(), nullptr);
  HMeasTableAccess access(&session);
  constexpr int32_t kUnknown = 999001;  // no definition: not a measured item
  // Repetition 1 is written before 0, so the newest row is not the one with the highest number. A
  // read that took the highest number as the last would give 6 and not 5.
  for (int32_t item : {kDogHD, kUnknown})
    for (int32_t n : {1, 0}) ASSERT_TRUE(db.WriteRow(Result(item, n, 5.0f + n), false));
  HMeasDBRowKey key;
  key.qualifier = "";
  key.resultNo = MEAS_RESULT_LAST;
  std::vector<HMeasRowData> rows;
  key.dataId = kDogHD;
  ASSERT_TRUE(access.ReadKeyRows(key, rows));
  EXPECT_EQ(rows.front().resultNo, 0) << "written last";
  EXPECT_FLOAT_EQ(rows.front().number, 5.0f);
  EXPECT_FALSE(access.SelectItemRows(key, rows)) << "the plain select takes -2 literally";
  // A scan mode of -1 takes rows of any mode, while 4 has to match and finds none among these
  // rows.
  key.scanMode = -1;
  EXPECT_TRUE(access.ReadKeyScanRows(key, rows));
  key.scanMode = 4;
  EXPECT_FALSE(access.ReadKeyScanRows(key, rows));
  // The word "last" is resolved only for an item that has a definition. This one has none, so the
  // read fails although HasMeasurement finds its rows.
  key.dataId = kUnknown;
  EXPECT_FALSE(access.ReadKeyRows(key, rows));
  EXPECT_TRUE(access.HasMeasurement(kUnknown));
  EXPECT_FALSE(access.HasMeasurement(kUnknown + 1));
  ASSERT_TRUE(access.ReadItemValues(kDogHD, rows));
  EXPECT_EQ(rows.size(), 3u) << "two repetitions and the average";
  ASSERT_TRUE(access.ReadPartRows(0, MEAS_RESULT_AVG, rows));
  EXPECT_EQ(rows.size(), 2u) << "one average per item";
  std::vector<int32_t> ids;
  access.ReadMeasuredItemsOf(10, "", ids);
  EXPECT_EQ(ids, (std::vector<int32_t>{kDogHD, kUnknown}));
  // The list still holds the two ids of the call before, so an empty one also shows that the read
  // clears what it is given.
  access.ReadMeasuredItemsOf(11, "", ids);
  EXPECT_TRUE(ids.empty());
}

TEST_F(MeasDatabaseTest, StudyDeletesKeepSettingsRowsAndOtherStudies) {
  HDBSession session(db.GetEngine(), nullptr);
  // The rows go in by plain SQL so that each can carry its own patient, study and category,
  // settings rows among them.
  const char* insert =
      "INSERT INTO TempHistTable (TAG_PatientIndex, TAG_StudyIndex, Category, Qualifier, DataId, DataItemId, "
      "ResultNo) VALUES (%d, %d, %d, '%s', 1, 0, %d);";
  struct Row {
    int32_t patient, study, category;
    const char* qualifier;
    int32_t resultNo;
  };
  const Row rows[] = {{1, 1, 10, "Fetus=A", 0}, {1, 1, 10, "Fetus=A", -3}, {1, 1, 10, "Fetus=B", 0},
                      {1, 1, 11, "", 0},        {1, 2, 10, "Fetus=A", 0},  {1, 1, 11, "", -3}};
  for (const Row& r : rows) {
    char sql[512];
    std::snprintf(sql, sizeof sql, insert, r.patient, r.study, r.category, r.qualifier, r.resultNo);
    ASSERT_TRUE(session.Execute(sql));
  }
  HMeasTableAccess access(&session);
  auto left = [&] {
    return Query(db, "SELECT TAG_StudyIndex, Category, Qualifier, ResultNo FROM TempHistTable ORDER BY rowid;");
  };
  EXPECT_TRUE(access.HasStudyCategory(1, 11));
  const std::string fetusA = "Fetus=A";
  // With 0 as the last argument the qualifier has to match as it stands. The value of fetus A in
  // study 1 goes; its settings row, fetus B and the same fetus in study 2 stay.
  ASSERT_TRUE(access.DeleteStudyCategoryRows(1, 1, 10, &fetusA, 0));
  EXPECT_EQ(left(), "1|10|Fetus=A|-3\n1|10|Fetus=B|0\n1|11||0\n2|10|Fetus=A|0\n1|11||-3\n");
  const std::string anyFetus = "Fetus=%";
  // With 1 as the last argument the qualifier is a pattern: Fetus=% takes the value of fetus B,
  // but not the category 11 value, whose qualifier is empty.
  ASSERT_TRUE(access.DeleteStudyRows(1, 1, &anyFetus, 1));
  EXPECT_EQ(left(), "1|10|Fetus=A|-3\n1|11||0\n2|10|Fetus=A|0\n1|11||-3\n");
  // Null for the qualifier sets no condition on it, so the last value of study 1 goes too.
  ASSERT_TRUE(access.DeleteStudyRows(1, 1, nullptr, 0));
  EXPECT_EQ(left(), "1|10|Fetus=A|-3\n2|10|Fetus=A|0\n1|11||-3\n") << "settings rows stay";
  EXPECT_FALSE(access.HasStudyCategory(1, 11)) << "a settings row is no value";
}

TEST_F(MeasDatabaseTest, OnlyTheMeasurementTablesCanBeNamed) {
  HDBSession session(db.GetEngine(), nullptr);
  EXPECT_TRUE(HMeasTableAccess(&session, "TempHistTable").IsUsable());
  EXPECT_TRUE(HMeasTableAccess(&session, "HistMeasTable").IsUsable());
  // SQL has no way to bind a table name as a value, so the access takes just the two known names;
  // with another, an empty or a null one it is unusable and DeleteAll fails. The cast gives null
  // the type of the literals, without which the type of the list could not be deduced.
  for (const char* name : {"PatientBasicInfo", "TempHistTable; DROP TABLE TempHistTable", "", static_cast<const char*>(nullptr)}) {
    HMeasTableAccess access(&session, name);
    EXPECT_FALSE(access.IsUsable());
    EXPECT_FALSE(access.DeleteAll());
  }
  ASSERT_TRUE(db.WriteRow(Result(kDogHD, 0, 1.0f), false));
  // One written value brings its average row with it, so the count is 2.
  EXPECT_EQ(Query(db, "SELECT count(*) FROM TempHistTable;"), "2\n");
}

TEST_F(MeasDatabaseTest, AFailedStatementIsReportedByWriteRow) {
  // Without its table the next insert has to fail, and WriteRow must pass that on as false.
  HDBSession(db.GetEngine(), nullptr).Execute("DROP TABLE TempHistTable;");
  EXPECT_FALSE(db.WriteRow(Result(kDogHD, 0, 1.0f), false));
}

// ------------------------------------------------------ report pictures

// A report's pictures replace only its own rows (series and template key,
// bound as values: a key with quotes is just a key), numbered from 1.
TEST_F(MeasDatabaseTest, ReportPictureRowsAreReplacedPerSeriesAndTemplateKey) {
  HDBSession s(db.GetEngine(), nullptr);
  HMeasTableAccess access(&s);
  const std::string quoted = "OB' OR '1'='1";
  ASSERT_TRUE(access.ReplacePictureRows(7, "OB", {"D:\\a.SFR", "D:\\b.SFR"}));
  ASSERT_TRUE(access.ReplacePictureRows(7, quoted, {"D:\\q.SFR"}));
  ASSERT_TRUE(access.ReplacePictureRows(8, "OB", {"D:\\c.SFR"}));
  // The new choice shares two pictures with the old one, in another order and with a new one
  // between them. The read must give exactly this list, not the old rows with something added.
  ASSERT_TRUE(access.ReplacePictureRows(7, "OB", {"D:\\b.SFR", "D:\\d.SFR", "D:\\a.SFR"}));
  const struct {
    int32_t series;
    std::string key;
    std::vector<std::string> pictures;
  } cases[] = {{7, "OB", {"D:\\b.SFR", "D:\\d.SFR", "D:\\a.SFR"}}, {7, quoted, {"D:\\q.SFR"}}, {8, "OB", {"D:\\c.SFR"}}, {9, "OB", {}}};
  for (const auto& c : cases) {
    std::vector<std::string> read;
    // The read answers false where there are no rows, as for series 9, and leaves the list empty.
    EXPECT_EQ(access.ReadPictureRows(c.series, c.key, read), !c.pictures.empty());
    EXPECT_EQ(read, c.pictures) << c.series << " " << c.key;
  }
  // An empty list is a valid choice: it removes the rows of this series and key and still
  // succeeds.
  ASSERT_TRUE(access.ReplacePictureRows(7, "OB", {}));
  std::vector<std::string> read;
  EXPECT_FALSE(access.ReadPictureRows(7, "OB", read));
  EXPECT_TRUE(read.empty());
  EXPECT_EQ(db.CountValues(), 0) << "picture rows are no measured values";
}

// A failing insert in the middle leaves the rows as they were.
TEST_F(MeasDatabaseTest, AFailedPictureRowLeavesTheOldChoice) {
  HDBSession s(db.GetEngine(), nullptr);
  HMeasTableAccess access(&s);
  ASSERT_TRUE(access.ReplacePictureRows(7, "OB", {"D:\\a.SFR"}));
  // The trigger lets the first new picture in and refuses the second. ABORT undoes just the
  // failing statement, so the old picture comes back only if the removal and all inserts are
  // rolled back together.
  ASSERT_TRUE(s.Execute("CREATE TRIGGER refuse BEFORE INSERT ON TempHistTable WHEN NEW.Value = 'D:\\bad.SFR' "
                        "BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
  EXPECT_FALSE(access.ReplacePictureRows(7, "OB", {"D:\\b.SFR", "D:\\bad.SFR"}));
  std::vector<std::string> read;
  // A newly made access reads the table itself, so the answer cannot come from anything the failed
  // call left in the first one.
  EXPECT_TRUE(HMeasTableAccess(&s).ReadPictureRows(7, "OB", read));
  EXPECT_EQ(read, std::vector<std::string>{"D:\\a.SFR"});
}

// --------------------------------------------------------------- deletes

TEST_F(MeasDatabaseTest, DeletingAFetusKeepsItsSettingsAndTheOtherFetusesRows) {
  // The refresh writes the settings rows that the deletes have to spare: five under fetus A, and
  // fifteen for the dog's head diameter, one for each fetus.
  db.RefreshExam(false);
  ASSERT_TRUE(db.WriteRow(Result(kDogHD, 0, 2.0f, "Fetus=A"), false));
  ASSERT_TRUE(db.WriteRow(Result(kDogHD, 0, 2.1f, "Fetus=B"), false));
  ASSERT_TRUE(db.WriteRow(Result(500, 0, 1.0f, "Loc=Left"), false));
  ASSERT_TRUE(db.WriteRow(Result(501, 0, 1.0f, ""), false));
  // A qualifier text is a literal: its % and _ match only themselves.
  ASSERT_TRUE(db.WriteRow(Result(502, 0, 1.0f, "Fetus=C;X_%"), false));
  ASSERT_TRUE(db.DeleteQualifierRows("Fetus=%"));
  EXPECT_EQ(Query(db, "SELECT count(*) FROM TempHistTable WHERE DataId=502;"), "2\n");
  ASSERT_TRUE(db.DeleteQualifierRows("Fetus=A"));
  // Item 500 with Loc=Left and item 501 without a qualifier are gone as well after the two
  // deletes, so these reach beyond the rows that carry the given text. What names another fetus
  // stays.
  EXPECT_EQ(Query(db, "SELECT DISTINCT Qualifier FROM TempHistTable WHERE ResultNo>=-1 ORDER BY Qualifier;"),
            "Fetus=B\nFetus=C;X_%\n");
  EXPECT_EQ(Query(db, "SELECT count(*) FROM TempHistTable WHERE Qualifier='Fetus=A' AND ResultNo=-3;"), "5\n");
  HMeasDBRowKey key;
  key.dataId = kDogHD;
  // The key names an item and a slot but no qualifier, and the value still left under Fetus=B is
  // deleted, while the fifteen settings rows stay.
  key.dataItemId = 0;
  ASSERT_TRUE(db.DeleteItemRows(key));
  EXPECT_EQ(Query(db, "SELECT count(*) FROM TempHistTable WHERE DataId=108947 AND ResultNo>=-1;"), "0\n");
  EXPECT_EQ(Query(db, "SELECT count(*) FROM TempHistTable WHERE DataId=108947 AND ResultNo=-3;"), "15\n");
}

// A stored exam written in another run carries that run's marker: its
// custom items' rows go to the ids their UIDs have now, those whose UID is
// gone are deleted (before anything moves: here onto the id they leave),
// rows without a UID stay; the exam then carries this run's marker and is
// not renumbered again, and none of it counts as a change of the exam.
TEST_F(MeasDatabaseTest, AStoredExamsCustomItemsFollowTheirUidsToTheirIdsOfThisRun) {
  constexpr int32_t kMoved = 100000001, kGone = 100000002, kPlain = 100000003, kNew = 100000002;
  HMeasIdGuidMap& uids = GetMeasIdNameMap();
  ASSERT_TRUE(uids.Add(kMoved, "uid-moved") && uids.Add(kGone, "uid-gone"));
  ASSERT_TRUE(RenewMeasParamUid());
  const std::string before = uids.FindUid(kMeasParamUidId);
  // The values are 1.5, 2.5 and 3.5 for the ids ending in 1, 2 and 3, so a value shows later which
  // row has moved to an id.
  for (int32_t id : {kMoved, kGone, kPlain}) ASSERT_TRUE(db.WriteRow(Result(id, 0, id % 10 + 0.5f), false));
  // Puts the exam under the first run's marker. The changed flag is cleared afterwards, so that
  // the check below speaks for the second renumbering alone.
  db.RemapCustomItemIds();
  db.SetChanged(false);
  // The next run: the moved item's UID now has the id the gone one had.
  ASSERT_TRUE(uids.Remove(kMoved) && uids.Remove(kGone) && uids.Add(kNew, "uid-moved"));
  ASSERT_TRUE(RenewMeasParamUid());
  ASSERT_NE(before, uids.FindUid(kMeasParamUidId));
  // The row with 2.5 has to go before the one with 1.5 takes over its id. In the other order the
  // moved row would sit under the id being deleted and be lost with it.
  db.RemapCustomItemIds();
  EXPECT_EQ(Query(db, "SELECT DataId, DataGUId, Value FROM TempHistTable WHERE DataId>0 AND ResultNo=0 ORDER BY DataId;"),
            "100000002|uid-moved|1.5000000\n100000003||3.5000000\n");
  // The marker is itself a row: it stands under item -10000, and its DataGUId column carries the
  // UID of the run that last renumbered the exam.
  EXPECT_EQ(Query(db, "SELECT DataGUId, DataItemId, ResultNo, Value FROM TempHistTable WHERE DataId=-10000;"),
            std::string(uids.FindUid(kMeasParamUidId)) + "|9|-8|0\n");
  EXPECT_FALSE(db.IsChanged());
  // Up to date: a UID that moves again is not followed until the next run.
  ASSERT_TRUE(uids.Remove(kNew) && uids.Add(kMoved, "uid-moved"));
  db.RemapCustomItemIds();
  EXPECT_EQ(Query(db, "SELECT count(*) FROM TempHistTable WHERE DataId=100000002;"), "2\n");
  // The id map is shared by the program, so the UIDs added here are taken out again.
  uids.Remove(kMoved);
  uids.Remove(kMeasParamUidId);
}

// A value written with the scan mode it was measured in keeps that mode,
// also over a row that had another one.
TEST_F(MeasDatabaseTest, AValueKeepsTheScanModeItIsWrittenWith) {
  HDBInterface dbi(&db, -1);
  HMeasQualifier none;
  HDBFloatData value;
  value.state = 2;
  value.unit = kCm;
  value.value = 1.5f;
  // Both rounds write repetition 0, so the second one goes over a row that carries mode 2 and has
  // to leave 3.
  for (int32_t mode : {2, 3}) {
    ASSERT_TRUE(dbi.SetFloatDataEx(&value, kDogHD, 0, &none, false, mode));
    EXPECT_EQ(Query(db, "SELECT ScanMode FROM TempHistTable WHERE DataId=108947 AND ResultNo=0;"),
              std::to_string(mode) + "\n");
  }
}

TEST_F(MeasDatabaseTest, HeartRatesListsNotesAndTextsReadBackAsWritten) {
  HDBInterface dbi(&db, -1);
  HMeasQualifier none;
  constexpr int32_t kRate = 400;
  struct Case {
    int16_t second;
    int32_t scanMode;
    const char* rows;
  };
  // A second value above 0 is kept in slot 5 of the same repetition, with the same scan mode as
  // the first. With 0 there is no such row. The second case writes over the first, so 120 with 70
  // is what the reads below find.
  for (const Case& c : {Case{0, 3, "0|3\n"}, Case{70, 5, "0|5\n5|5\n"}}) {
    HDBHRData hr;
    hr.state = 2;
    hr.value = 120;
    hr.second = c.second;
    ASSERT_TRUE(dbi.SetHRDataEx(&hr, kRate, 0, &none, true, c.scanMode));
    EXPECT_EQ(Query(db, "SELECT DataItemId, ScanMode FROM TempHistTable WHERE DataId=400 AND ResultNo=0 ORDER BY "
                        "DataItemId;"),
              c.rows);
  }
  HDBIntData second;
  dbi.GetSecondIntData(&second, kRate, 0, &none);
  EXPECT_EQ(second.state, 2);
  EXPECT_EQ(second.value, 70);
  // The heart rates were written with true ahead of the scan mode, and the row reads back as
  // edited.
  EXPECT_TRUE(dbi.IsEdited(kRate, 0, &none));
  EXPECT_TRUE(dbi.HasResultNo(kRate, 0, &none));
  EXPECT_FALSE(dbi.HasResultNo(kRate, 1, &none));

  HDBFloatListData list;
  list.state = 2;
  list.unit = kCm;
  // These numbers have exact binary forms and few decimals, so they survive being stored as text
  // and can be compared for equality.
  list.values = {1.5f, -2.25f, 3.0f};
  ASSERT_TRUE(dbi.SetFloatListData(&list, 401, 0, &none));
  HDBFloatListData back;
  dbi.GetFloatListData(401, 0, &back, &none);
  EXPECT_EQ(back.state, 2);
  EXPECT_EQ(back.unit, kCm);
  EXPECT_EQ(back.values, list.values);

  HDBStrData note;
  note.value = "kept";
  dbi.GetNoteText(&note);
  EXPECT_EQ(note.state, 0);
  EXPECT_EQ(note.value, "kept") << "nothing but the state is written";
  // A note longer than 1024 characters is cut when it is kept: of these 2000, the first 1024 come
  // back and the write still counts as done.
  ASSERT_TRUE(dbi.SetNoteText(std::string(2000, 'n')));
  dbi.GetNoteText(&note);
  EXPECT_NE(note.state, 0);
  EXPECT_EQ(note.value, std::string(1024, 'n'));

  // Both texts go to the same item and are told apart by their GUID alone, so the second must not
  // replace the first.
  for (const char* guid : {"g-1", "g-2"}) {
    HDBStrData text;
    text.state = 2;
    text.value = std::string("text of ") + guid;
    ASSERT_TRUE(dbi.SetGuidText(&text, 402, guid));
  }
  HDBStrData text;
  dbi.GetGuidText(402, 0, &text, "g-2");
  EXPECT_EQ(text.state, 3);
  EXPECT_EQ(text.value, "text of g-2");
  std::string joined;
  // The texts of one item are joined in the order of writing with a line break between them. The
  // result is 3 where texts were found and 0 where the item has none.
  EXPECT_EQ(dbi.GetJoinedText(402, joined), 3);
  EXPECT_EQ(joined, "text of g-1\ntext of g-2");
  EXPECT_EQ(dbi.GetJoinedText(403, joined), 0);
  // Item 100036 keeps a single repetition even though the fixture allows 3, while the head
  // diameter follows the fixture's limit.
  EXPECT_EQ(HDBInterface::GetResultLimit(100036), 1);
  EXPECT_EQ(HDBInterface::GetResultLimit(kDogHD), 3);
}

TEST_F(MeasDatabaseTest, DeletesTakeTheLeftVentricleLengthsDerivedValueAndOnlyTheImtOperations) {
  HDBInterface dbi(&db, -1);
  HMeasQualifier none;
  const int32_t lv = 102658;  // a left-ventricle length: the next id holds what follows from it
  for (int32_t item : {lv, lv + 1, lv + 2}) ASSERT_TRUE(db.WriteRow(Result(item, 0, 3.0f), false));
  // Deleting 102658 takes 102659 with it, because that id holds the value derived from the length.
  // 102660 has nothing to do with it and stays.
  dbi.DeleteItemValues(lv, &none);
  EXPECT_EQ(Query(db, "SELECT DISTINCT DataId FROM TempHistTable ORDER BY DataId;"), std::to_string(lv + 2) + "\n");
  EXPECT_FALSE(dbi.DeleteOpItems(lv, &none)) << "no IMT operation";
  EXPECT_EQ(Query(db, "SELECT count(*) FROM TempHistTable;"), "2\n");

  for (const char* q : {"Fetus=A", "Fetus=B"}) ASSERT_TRUE(db.WriteRow(Result(kDogHD, 0, 2.0f, q), false));
  // The flags are read from the table by this call, so it has to come after the writes. Of the
  // categories 2 to 17, only 10 holds values here.
  dbi.RefreshCategoryFlags();
  for (int32_t c = 2; c <= 17; ++c) EXPECT_EQ(dbi.GetCategoryFlag(c), c == 10) << c;
  HMeasDBRowKey key;
  key.category = 10;
  key.qualifier = "Fetus=B";
  dbi.DeleteCategory(key);
  EXPECT_EQ(Query(db, "SELECT DISTINCT Qualifier FROM TempHistTable WHERE DataId=108947;"), "Fetus=A\n");
}

TEST_F(MeasDatabaseTest, TheExamDateAndTimeAreReplacedInThePatientData) {
  HDBInterface dbi(&db, -1);
  HDBDateTimeData when;
  when.value.date = HDate::HDateYMD(2027, 1, 3);
  when.value.time = HTime::HTimeHMS(14, 5, 6, 0);
  ASSERT_TRUE(dbi.SetExamDateTime(&when));
  HDBDateTimeData back;
  dbi.GetExamDateTime(&back);
  EXPECT_EQ(back.state, 3);
  EXPECT_EQ(back.value.date, when.value.date);
  EXPECT_EQ(back.value.time, when.value.time);
  EXPECT_EQ(PackedExamDate(db.GetPatientInfo()), PackDate(2027, 1, 3));
}

TEST_F(MeasDatabaseTest, UpkeepComparesSettingsReadsCustomRowsAndChecksTheObDate) {
  HMeasResultRecord setting = Result(kDogHD, MEAS_RESULT_SETTING, 61.0f, "Fetus=A", MEAS_TYPE_INT);
  // Slot 7 of a settings row holds the author's number, here 61. A setting counts as the same when
  // item, slot, qualifier and number agree, and each change below breaks one of them.
  setting.items[0].dataItemId = 7;
  EXPECT_FALSE(db.HasSameSetting(setting)) << "not stored yet";
  ASSERT_TRUE(db.WriteRow(setting, false));
  EXPECT_TRUE(db.HasSameSetting(setting));
  HMeasResultRecord other = setting;
  other.items[0].integer = 62;
  EXPECT_FALSE(db.HasSameSetting(other)) << "another author";
  other = setting;
  other.items[0].dataItemId = 1;
  EXPECT_FALSE(db.HasSameSetting(other)) << "another slot";
  other = setting;
  other.qualifier = "Fetus=B";
  EXPECT_FALSE(db.HasSameSetting(other)) << "another fetus";

  for (int32_t item : {500, 900001, 900002}) ASSERT_TRUE(db.WriteRow(Result(item, 0, 1.0f), false));
  std::vector<HMeasRowData> rows;
  ASSERT_TRUE(db.ReadRowsAboveId(rows, 900000));
  std::set<int32_t> ids;
  // Each item comes with a value and an average row, so the set brings the rows down to one id per
  // item.
  for (const HMeasRowData& r : rows) ids.insert(r.dataId);
  EXPECT_EQ(ids, (std::set<int32_t>{900001, 900002}));

  struct Case {
    int32_t kind, date;
    bool valid;
  };
  // With kind 5 the date has to exist, so 30 February 2026 and an empty date of 0 are refused.
  // With kind 0 the same impossible date does not make the patient data invalid.
  for (const Case& c : {Case{5, PackDate(2026, 2, 30), false}, Case{5, PackDate(2026, 2, 28), true},
                        Case{0, PackDate(2026, 2, 30), true}, Case{5, 0, false}}) {
    MeasPatientInfo info = DogExam();
    info.eddInputType = c.kind;
    info.eddInputDate = c.date;
    db.SetPatientInfo(info);
    EXPECT_EQ(db.IsPatientDateValid(), c.valid) << c.kind << " " << c.date;
  }
}

TEST_F(MeasDatabaseTest, TwoOwnDatabasesAreIndependent) {
  // Without a name the database still calls its table TempHistTable. Two databases therefore have
  // tables of the same name, and only separate engines keep their rows apart.
  HDBMeasManage other(DogExam(), nullptr, nullptr);
  ASSERT_TRUE(db.WriteRow(Result(kDogHD, 0, 2.0f), false));
  EXPECT_EQ(other.CountValues(), 0);
  EXPECT_EQ(db.CountValues(), 1);
  EXPECT_STREQ(other.GetTableName(), "TempHistTable");
}

// -------------------------------------------------------- recalculation

struct Request {
  // These are the parts of a request that the tests compare. The strategy it also carries is left
  // out.
  int32_t item, resultNo, selector;
  std::string qualifier;
  bool operator==(const Request& o) const {
    return std::tie(item, resultNo, selector, qualifier) == std::tie(o.item, o.resultNo, o.selector, o.qualifier);
  }
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Request. Without it a failed comparison would print raw bytes.
void PrintTo(const Request& r, std::ostream* os) {
  *os << "{" << r.item << "," << r.resultNo << "," << r.selector << ",\"" << r.qualifier << "\"}";
}

// Records every request; optionally writes a result back, as a calculation
// controller does, which asks again.
class Recorder : public HObject {
 public:
  Recorder() { SubscribeMail(MEAS_MAIL_RECALC, ANY_SENDER); }
  // Takes the subscription back with the same mail and sender as it was made, so that no request
  // is delivered to a recorder that is gone.
  ~Recorder() override { UnsubscribeMail(MEAS_MAIL_RECALC, ANY_SENDER); }
  void OnMail(HMessage& mail) override {
    if (mail.mailId != MEAS_MAIL_RECALC) return HObject::OnMail(mail);
    const auto* r = reinterpret_cast<const HMeasRecalcRequest*>(mail.data);
    // The request is noted before it is answered, because the write below sends further requests
    // from within this call. In the other order the innermost request would stand first. The
    // fields are copied, as the mail holds just the address of the request.
    requests.push_back({r->item, r->resultNo, r->selector, r->qualifier});
    if (writeBack) r->strategy->WriteRow(Result(r->item, 0, 1.0f, r->qualifier), true);
  }
  std::vector<Request> requests;
  bool writeBack = false;
};

class RecalcTest : public MeasDatabaseTest {
 protected:
  void SetUp() override {
    // The fixture's own set-up comes first: it loads the built-in definitions and sets the limit
    // before anything is added to the pool.
    MeasDatabaseTest::SetUp();
    HMeasPoolDefEx& pool = *HMeasPoolDefEx::GetInstance();
    auto* sided = new HCalcItemDefCustomEx(kSided, "Sided");
    sided->SetProperty(MEAS_PROP_PACKAGE, 2);
    // Side and distance are the two slots that split this item, so a change that reaches it
    // without a qualifier has to be asked for each combination of them.
    sided->SetProperty(MEAS_PROP_LOC, 1);
    sided->SetProperty(MEAS_PROP_DIST, 1);
    ASSERT_TRUE(pool.AddItemDef(sided));
    // Stands in for the formulas: what it returns for an item is what has to be computed again
    // when that item changes. 1047 leads to the sided item when the weight changes, and 600 leads
    // to 601 and 602, which both lead back to it.
    SetMeasDependentsProvider([](int32_t item, int32_t) {
      if (item == 1047) return std::vector<int32_t>{kSided};
      if (item == 600) return std::vector<int32_t>{601, 602};
      if (item == 601 || item == 602) return std::vector<int32_t>{600};  // a cycle
      return std::vector<int32_t>{};
    });
  }
  void TearDown() override {
    HMeasPoolDefEx::GetInstance()->RemoveItemDef(kSided);
    MeasDatabaseTest::TearDown();
  }
  static constexpr int32_t kSided = 990001;
  Recorder recorder;
};

TEST_F(RecalcTest, SavingARepetitionAsksEachDependantOnceWithItsFlags) {
  ASSERT_TRUE(db.WriteRow(Result(600, 1, 2.0f, "Fetus=A"), true));
  // The requests carry number -8 and not the saved repetition 1, and they keep the qualifier of
  // the saved value. 601 and 602 lead back to 600, but since the recorder writes no answer, the
  // chain ends here.
  EXPECT_EQ(recorder.requests, (std::vector<Request>{{601, -8, 0, "Fetus=A"}, {602, -8, 0, "Fetus=A"}}));
  // A bracket opened while requests go out has to be closed by the time the write returns, so the
  // count must be back at 0.
  EXPECT_EQ(db.OpenRecalcBrackets(), 0);
  recorder.requests.clear();
  ASSERT_TRUE(db.WriteRow(Result(600, 1, 2.0f), false));
  EXPECT_TRUE(recorder.requests.empty()) << "without notify nothing is asked";
}

// Refreshing the exam asks again only for what computes with an author
// that changed: the first time each author's row is new, for every fetus;
// a second refresh finds every author as stored and asks nothing.
TEST_F(RecalcTest, ARefreshAsksAgainOnlyWhereAFormulaItemsAuthorChanged) {
  // The fetal weight, a formula item that enters the definitions with its
  // author, in the OB package of the exam's species.
  const ObAuthorRows rows;
  // Choosing the author brings item 100034 into the pool, so this has to come before the lookup
  // below.
  GetObAuthorTable().SelectAuthor(61, 100034, true);
  HBaseMeasItemDefEx* weight = HMeasPoolDefEx::GetInstance()->FindItemDef(100034);
  ASSERT_NE(weight, nullptr);
  weight->SetProperty(MEAS_PROP_PACKAGE, 15);
  MeasPatientInfo info = DogExam();
  info.species = 5;
  // This database hides the fixture's one because the species has to be in the patient data it is
  // made with. The recorder hears it too, as it subscribed to any sender.
  HDBMeasManage db(info, nullptr, nullptr);
  db.RefreshExam(true);
  // An item may be asked more than once under a qualifier; the set keeps each pair of item and
  // qualifier once, so that the fetuses can be counted.
  std::set<std::pair<int32_t, std::string>> asked;
  for (const Request& r : recorder.requests) asked.insert({r.item, r.qualifier});
  ASSERT_FALSE(asked.empty()) << "the fetal weight";
  std::set<std::string> fetuses;
  for (const auto& a : asked) fetuses.insert(a.second);
  EXPECT_EQ(fetuses.size(), 15u);
  EXPECT_EQ(db.OpenRecalcBrackets(), 0);
  recorder.requests.clear();
  db.RefreshExam(true);
  EXPECT_TRUE(recorder.requests.empty()) << "every author as stored";
  // In a fresh database each author is new again, so the silence comes from the missing notify and
  // not from authors already stored.
  HDBMeasManage quiet(info, nullptr, nullptr);
  quiet.RefreshExam(false);
  EXPECT_TRUE(recorder.requests.empty()) << "without notify nothing is asked";
  // Both definitions came in with the author and would stay in the shared pool for later tests.
  HMeasPoolDefEx::GetInstance()->RemoveOpDef(100035);
  HMeasPoolDefEx::GetInstance()->RemoveItemDef(100034);
}

TEST_F(RecalcTest, AWeightFromZeroToFiveKilogramsAsksTheSidedItemForEverySideAndDistance) {
  // The weight's dependants are searched where the exam has values.
  HMeasResultRecord cardiac = Result(700, 0, 1.0f);
  // Category 2 is where this exam must have a value for the weight's dependants to be searched
  // there; the sided item was given package 2 for the same reason.
  cardiac.category = 2;
  ASSERT_TRUE(db.WriteRow(cardiac, false));
  MeasPatientInfo info = DogExam();
  info.weight = 0;
  info.weightUnit = 8000;
  db.SetPatientData(info);
  EXPECT_TRUE(recorder.requests.empty()) << "no weight above 0 gives no body surface";
  info.weight = 5;
  db.SetPatientData(info);
  std::vector<Request> expected;
  // The limit is three repetitions, so each qualifier is asked three times in a row with the same
  // content.
  auto all = [&](const std::string& q) {
    for (int i = 0; i < 3; ++i) expected.push_back({kSided, -8, 0, q});
  };
  all("");
  // The item is asked without a qualifier first, then for the two sides, with the distance
  // changing fastest. That makes seven qualifiers and 21 requests.
  for (const char* side : {"Left", "Right"})
    for (const char* dist : {"Far", "Mid", "Near"}) all(std::string("Loc=") + side + ";Dist=" + dist);
  EXPECT_EQ(recorder.requests, expected);
  recorder.requests.clear();
  info.weight = 5.0000001f;
  db.SetPatientData(info);
  EXPECT_TRUE(recorder.requests.empty()) << "a change below 1e-6 is none";
  EXPECT_EQ(db.OpenRecalcBrackets(), 0);
}

TEST_F(RecalcTest, ARebuiltCalculationIsAskedUnderEachQualifierItsSourceHoldsForEveryRepetition) {
  const HBaseMeasItemDefEx* hd = HMeasPoolDefEx::GetInstance()->FindItemDef(kDogHD);
  ASSERT_NE(hd, nullptr);
  constexpr int32_t kTwice = 990002;
  auto* twice = new HCalcItemDefCustomEx(kTwice, "Twice");
  twice->SetProperty(MEAS_PROP_PACKAGE, 2);
  // The formula names the head diameter by its short name. That makes it the source whose stored
  // qualifiers the rebuild goes by.
  twice->SetFormula(std::make_unique<HFormulaDefCustomEx>(3001, (std::string(hd->GetShortName()) + "*2").c_str()));
  ASSERT_TRUE(HMeasPoolDefEx::GetInstance()->AddItemDef(twice));
  for (const char* q : {"Fetus=A", "Fetus=B"}) ASSERT_TRUE(db.WriteRow(Result(kDogHD, 0, 2.0f, q), false));
  ASSERT_TRUE(db.WriteRow(Result(kTwice, 0, 4.0f, "Fetus=C"), false));  // stale: its source is gone
  HMeasResultRecord setting = Result(kTwice, MEAS_RESULT_SETTING, -1.0f, "Fetus=C", MEAS_TYPE_INT);
  setting.items[0].dataItemId = 6;
  ASSERT_TRUE(db.WriteRow(setting, false));
  recorder.requests.clear();
  // Both ids are handed in, but only the formula item is cleared and asked. Its source holds
  // Fetus=A and Fetus=B, which gives two times three requests; the old value under Fetus=C goes
  // and is not asked for.
  db.RebuildCalcItems({kTwice, kDogHD});
  const std::vector<Request> golden = {{kTwice, -8, 0, "Fetus=A"}, {kTwice, -8, 0, "Fetus=A"}, {kTwice, -8, 0, "Fetus=A"},
                                       {kTwice, -8, 0, "Fetus=B"}, {kTwice, -8, 0, "Fetus=B"}, {kTwice, -8, 0, "Fetus=B"}};
  EXPECT_EQ(recorder.requests, golden) << "a measured item is no calculation: it is left alone";
  EXPECT_EQ(Query(db, "SELECT ResultNo FROM TempHistTable WHERE DataId=990002;"), "-3\n") << "settings rows stay";
  EXPECT_EQ(db.OpenRecalcBrackets(), 0);
  HMeasPoolDefEx::GetInstance()->RemoveItemDef(kTwice);
}

// Rebuilding deletes a calculation's values and asks for them again: a
// value no receiver gives back (an input it cannot read) stays as stored,
// one given back replaces it, and one under a qualifier its source no
// longer holds stays gone.
TEST_F(RecalcTest, ARebuildThatGetsNoValueBackKeepsTheStoredOne) {
  const HBaseMeasItemDefEx* hd = HMeasPoolDefEx::GetInstance()->FindItemDef(kDogHD);
  ASSERT_NE(hd, nullptr);
  constexpr int32_t kTwice = 990003;
  auto* twice = new HCalcItemDefCustomEx(kTwice, "Twice");
  twice->SetProperty(MEAS_PROP_PACKAGE, 2);
  twice->SetFormula(std::make_unique<HFormulaDefCustomEx>(3001, (std::string(hd->GetShortName()) + "*2").c_str()));
  ASSERT_TRUE(HMeasPoolDefEx::GetInstance()->AddItemDef(twice));
  ASSERT_TRUE(db.WriteRow(Result(kDogHD, 0, 2.0f, "Fetus=A"), false));
  ASSERT_TRUE(db.WriteRow(Result(kTwice, 0, 4.0f, "Fetus=A"), false));
  ASSERT_TRUE(db.WriteRow(Result(kTwice, 0, 5.0f, "Fetus=C"), false));
  // Ordering by number puts the average, -1, ahead of repetition 0.
  const char* values = "SELECT Qualifier, ResultNo, Value FROM TempHistTable WHERE DataId=990003 AND DataItemId=0 ORDER BY ResultNo;";
  // The recorder does not write back yet, so the 4 under Fetus=A has to return with its average.
  // The 5 under Fetus=C goes for good, because the head diameter has no value there.
  db.RebuildCalcItems({kTwice});
  EXPECT_EQ(Query(db, values), "Fetus=A|-1|4.0000000\nFetus=A|0|4.0000000\n") << "nobody gave it back";
  // From here on each request is answered with the value 1, which takes the place of the stored 4
  // in both the repetition and the average.
  recorder.writeBack = true;
  db.RebuildCalcItems({kTwice});
  EXPECT_EQ(Query(db, values), "Fetus=A|-1|1.0000000\nFetus=A|0|1.0000000\n") << "the receiver's value";
  EXPECT_EQ(db.OpenRecalcBrackets(), 0);
  HMeasPoolDefEx::GetInstance()->RemoveItemDef(kTwice);
}

TEST_F(RecalcTest, AnItemMarkedChangedAsksLikeASavedFirstRepetition) {
  db.NotifyItemChanged(600);
  EXPECT_EQ(recorder.requests, (std::vector<Request>{{601, -8, 0, ""}, {602, -8, 0, ""}}));
  HMeasResultRecord selection;
  // A record whose single item sits in slot 6 is a choice of the result that counts, which the
  // flags below treat differently from a plain record.
  selection.items.resize(1);
  selection.items[0].dataItemId = 6;
  const HMeasResultRecord plain;
  struct Case {
    int32_t resultNo;
    const HMeasResultRecord* record;
    int32_t flags;
  };
  // Repetitions 0, 1 and 2 each have a flag of their own, 256 shifted left by the number: 256, 512
  // and 1024. Number 3 and the average have none. A settings row gives 8 when it holds slot 6 and
  // otherwise 0, and -8 gives 0 even with that slot.
  for (const Case& c : {Case{0, &plain, 256}, Case{1, &plain, 512}, Case{2, &plain, 1024}, Case{3, &plain, 0},
                        Case{-1, &plain, 0}, Case{-3, &plain, 0}, Case{-3, &selection, 8}, Case{-8, &selection, 0}})
    EXPECT_EQ(ResultNoFlags(c.resultNo, *c.record), c.flags) << c.resultNo;
  // A negative age means no age and is passed through unchanged. In unit 21000 the number already
  // counts days, so 40 stays 40.
  EXPECT_EQ(ConvertAgeToDays(-1, 21000), -1);
  EXPECT_EQ(ConvertAgeToDays(40, 21000), 40);
}

// The patient manager's changed items: a dependant whose slots the item has
// is asked under each qualifier its slots span, for every repetition, and
// its own dependants after it under the same qualifier; a dependant split by
// a slot the item lacks is passed over.
TEST_F(RecalcTest, AChangedItemsDependantsAreAskedUnderEveryQualifierTheirSlotsSpan) {
  HMeasPoolDefEx& pool = *HMeasPoolDefEx::GetInstance();
  constexpr int32_t kSource = 990010, kFetal = 990011, kAfter = 990012;
  auto* source = new HCalcItemDefCustomEx(kSource, "Source");
  source->SetProperty(MEAS_PROP_PACKAGE, 2);
  source->SetProperty(MEAS_PROP_FETUS, 1);
  auto* fetal = new HCalcItemDefCustomEx(kFetal, "Fetal");
  fetal->SetProperty(MEAS_PROP_PACKAGE, 2);
  fetal->SetProperty(MEAS_PROP_FETUS, 1);
  auto* after = new HCalcItemDefCustomEx(kAfter, "After");
  after->SetProperty(MEAS_PROP_PACKAGE, 2);
  for (HBaseMeasItemDefEx* def : std::initializer_list<HBaseMeasItemDefEx*>{source, fetal, after})
    ASSERT_TRUE(pool.AddItemDef(def));
  // Replaces the provider from the set-up for this test; the tear-down takes away whichever one is
  // set.
  SetMeasDependentsProvider([](int32_t item, int32_t) {
    if (item == kSource) return std::vector<int32_t>{kSided, kFetal};  // kSided uses side and distance
    if (item == kFetal) return std::vector<int32_t>{kAfter};
    return std::vector<int32_t>{};
  });
  db.NotifyDependentsOfItems({kSource, 424242});
  std::vector<Request> expected;
  for (int32_t f = 1; f <= 15; ++f) {
    HMeasQualifier q;
    q.SetFetus(f);
    // The later item follows the fetal one within each qualifier and takes that qualifier over,
    // although it has no fetus slot itself. Fifteen fetuses, two items and three repetitions make
    // 90 requests, none of them for the sided item.
    for (int32_t item : {kFetal, kAfter})
      for (int i = 0; i < 3; ++i) expected.push_back({item, -8, 0, q.GetText()});
  }
  EXPECT_EQ(recorder.requests, expected) << "an unknown item asks nothing";
  EXPECT_EQ(db.OpenRecalcBrackets(), 0);
  for (int32_t id : {kSource, kFetal, kAfter}) pool.RemoveItemDef(id);
}

TEST_F(MeasDatabaseTest, CategoryItemIdsAndAnotherEngineTakeTheSameTable) {
  // The head diameter is written twice and gets two repetitions, yet the list of items read below
  // may name it just once.
  for (const auto& [item, q] : {std::pair{kDogHD, "Fetus=A"}, std::pair{kDogHD, "Fetus=A"}, std::pair{500, "Fetus=A"},
                                std::pair{501, "Fetus=B"}})
    ASSERT_TRUE(db.WriteRow(Result(item, MEAS_RESULT_NEXT, 1.0f, q), false));
  HMeasDBRowKey key;
  key.category = 10;
  key.qualifier = "Fetus=A";
  std::vector<HMeasRowData> rows;
  ASSERT_TRUE(db.ReadCategoryItemIds(key, rows));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].dataId, kDogHD);
  EXPECT_EQ(rows[1].dataId, 500);
  EXPECT_EQ(rows[0].qualifier, "") << "only the item is filled";
  EXPECT_EQ(db.GetMeasManageFor(3), &db);

  HDBMeasManage other(DogExam(), nullptr, nullptr);
  // From here db writes into the other database's table, which is where the count below finds the
  // value.
  db.SetDatabaseEngine(other.GetEngine());
  ASSERT_TRUE(db.WriteRow(Result(700, 0, 1.0f), false));
  EXPECT_EQ(Query(other, "SELECT count(*) FROM TempHistTable WHERE DataId=700;"), "2\n") << "the value and its average";
  // Also lets go of the other database's engine before that database ends with the test.
  db.SetDatabaseEngine(nullptr);
  EXPECT_FALSE(db.WriteRow(Result(700, 1, 1.0f), false)) << "no engine: the write is reported as failed";
}

TEST_F(RecalcTest, AReceiverThatWritesBackReentersBoundedlyOnACycle) {
  recorder.writeBack = true;
  ASSERT_TRUE(db.WriteRow(Result(600, 0, 2.0f), true));
  // 601 is asked; its answer asks 600, whose answer asks 602 only (601 is
  // on the way already), whose answer would ask 600 again: it is not. Then
  // the same from 602.
  EXPECT_EQ(recorder.requests, (std::vector<Request>{{601, -8, 0, ""}, {600, -8, 0, ""}, {602, -8, 0, ""},
                                                     {602, -8, 0, ""}, {600, -8, 0, ""}, {601, -8, 0, ""}}));
  EXPECT_EQ(db.OpenRecalcBrackets(), 0);
}

// ------------------------------------------------------------- obstetrics

TEST_F(MeasDatabaseTest, DogHeadDiameterTwoCentimetresGivesFiftyDaysAndADueDateFourteenDaysOn) {
  db.RefreshExam(false);
  HDBInterface dbi(&db, -1);
  HMeasQualifier fetus;
  fetus.SetFetus(1);
  ASSERT_TRUE(StoreValidFloat(dbi, kDogHD, 2.0f, kCm, MEAS_RESULT_NEXT, &fetus));
  HDBIntData author, ga;
  dbi.GetGAAuthorData(&author, kDogHD, &fetus);
  EXPECT_EQ(author.state, 2);
  EXPECT_EQ(author.value, 10075);
  // The result that counts for this item and fetus. Age and due date are both asked with this same
  // number, so they belong to one value.
  const int32_t code = dbi.GetSelectMode(kDogHD, &fetus);
  // The age has to be read before the due date, because GetEDDData gives nothing until this
  // interface has worked out the age.
  dbi.GetGAData(&ga, kDogHD, code, &fetus);
  EXPECT_EQ(ga.state, 2);
  EXPECT_EQ(ga.value, 50);
  EXPECT_EQ(ga.unit, kMeasDaysUnit);
  HDBDateData edd;
  dbi.GetEDDData(&edd, kDogHD, code, &fetus);
  ASSERT_EQ(edd.state, 2);
  char text[32];
  // A packed date has the year from bit 16 upward, the month in bits 8 to 15 and the day in the
  // lowest eight.
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", edd.packed >> 16, (edd.packed >> 8) & 0xFF, edd.packed & 0xFF);
  // Works the date out a second time, apart from the code under test: 64 days of gestation less an
  // age of 50 leave 14, and 20 March 2026 plus 14 days is 3 April.
  const ProgramResult py = RunProgram(
      {"/usr/bin/python3", "-c",
       "import datetime;print((datetime.date(2026,3,20)+datetime.timedelta(days=64-50)).isoformat())"});
  EXPECT_EQ(std::string(text) + "\n", py.out);
  EXPECT_EQ(edd.value.DayNumber(), HDate::HDateYMD(2026, 4, 3).DayNumber());
  // Nothing derived is written to the table.
  EXPECT_EQ(Query(db, "SELECT count(*) FROM TempHistTable WHERE DataItemId IN (2, 3, 4);"), "0\n");
}

TEST_F(MeasDatabaseTest, AFetusIsDatedByItsSizesAgesAndTheReferenceDateGivesADueDate) {
  db.RefreshExam(false);
  HDBInterface dbi(&db, -1);
  HMeasQualifier fetus;
  fetus.SetFetus(1);
  HMeasParamMng& params = *HMeasParamMng::GetInstance();
  // The age method is shared by the program, so the one found here is put back once both methods
  // have been tried.
  const int32_t method = params.GetAgeMethod();
  params.SetAgeMethod(HMeasParamMng::kAgeMethodAua);
  HDBIntData age;
  dbi.GetUSAgeData(&age, &fetus);
  EXPECT_EQ(age.state, 0) << "no OB measurement yet";
  EXPECT_FALSE(dbi.HasAnyValidGA(&fetus));
  ASSERT_TRUE(StoreValidFloat(dbi, kDogHD, 2.0f, kCm, MEAS_RESULT_NEXT, &fetus));
  EXPECT_TRUE(dbi.HasAnyValidGA(&fetus));
  std::vector<int32_t> dated;
  // Given two items, the call keeps those that yield an age for this fetus. The unknown id drops
  // out and the head diameter stays.
  dbi.CollectItemsWithGA(&fetus, {999001, kDogHD}, dated);
  EXPECT_EQ(dated, std::vector<int32_t>{kDogHD});
  EXPECT_EQ(dbi.GetUSAgeData(&age, &fetus), 50);
  EXPECT_EQ(age.state, 2);
  EXPECT_EQ(age.unit, kMeasDaysUnit);
  HDBIntData aua;
  EXPECT_EQ(dbi.CalcAUA(&aua, &fetus), 50);
  params.SetAgeMethod(HMeasParamMng::kAgeMethodCua);
  dbi.GetUSAgeData(&age, &fetus);
  EXPECT_EQ(age.state, 0) << "a dog's head dates no composite age";
  params.SetAgeMethod(method);

  // The reference date: an EDD given as such comes back; an LMP gives LMP
  // plus the gestation; kind 5 is none.
  const int32_t days = GetGestationDays();
  // Fixes the gestation so that the expected dates do not depend on what was set before; the old
  // length returns at the end. With 64 days, 8 February 2026 leads to 13 April.
  SetGestationDays(64);
  struct Case {
    int32_t kind, date;
    const char* python;  // the due date, or "" for none
  };
  const Case cases[] = {
      {4, PackDate(2026, 4, 10), "datetime.date(2026,4,10)"},
      {0, PackDate(2026, 2, 8), "datetime.date(2026,2,8)+datetime.timedelta(days=64)"},
      {5, PackDate(2026, 2, 8), ""},
      {0, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    MeasPatientInfo info = DogExam();
    info.eddInputType = c.kind;
    info.eddInputDate = c.date;
    db.SetPatientData(info);
    EXPECT_EQ(dbi.HasValidObEdd(), *c.python != 0);
    if (!*c.python) continue;
    const int32_t edd = GetObEdd(info);
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", edd >> 16, (edd >> 8) & 0xFF, edd & 0xFF);
    EXPECT_EQ(std::string(text) + "\n",
              RunProgram({"/usr/bin/python3", "-c", std::string("import datetime;print(") + c.python + ")"}).out);
  }
  SetGestationDays(days);
}

// The fetal-weight author an exam stored for a switchable formula item
// (fetus A's setting) is the item's author again once the exam's rows are
// loaded; an exam without one leaves the item as it was.
TEST_F(MeasDatabaseTest, AnExamsStoredFetalWeightAuthorIsTakenAgainWhenItsRowsLoad) {
  const ObAuthorRows rows;
  HObAuthorTable& authors = GetObAuthorTable();
  // Looks the item up anew at each call, so a definition replaced by a change of author is seen.
  // The text "(none)" stands for an item that is missing or has no formula.
  auto formula = [] {
    const auto* item = dynamic_cast<const HCalcItemDefEx*>(HMeasPoolDefEx::GetInstance()->FindItemDef(100034));
    return item ? std::string(item->GetFormulaText()) : std::string("(none)");
  };
  // Starts from no chosen author, so an author found after a load must have come from the exam's
  // rows.
  authors.SelectAuthor(-1, 100034, true);
  db.AfterHistoryLoad();
  EXPECT_EQ(authors.GetSelectedAuthor(100034), -1) << "no stored author";
  // The two rounds leave different formulas: 61 brings the text of 100012 and 66 leaves none, so
  // the second also shows that an earlier formula is taken away.
  for (int32_t stored : {61, 66}) {
    HMeasResultRecord setting = Result(100034, MEAS_RESULT_SETTING, static_cast<float>(stored), "Fetus=A", MEAS_TYPE_INT);
    setting.items[0].dataItemId = 7;
    setting.items[0].unit = 13000;
    ASSERT_TRUE(db.WriteRow(setting, false));
    db.AfterHistoryLoad();
    EXPECT_EQ(authors.GetSelectedAuthor(100034), stored);
    EXPECT_EQ(formula(), stored == 61 ? rows.FormulaOf(100012) : "") << stored;
  }
  HMeasPoolDefEx::GetInstance()->RemoveOpDef(100035);
  HMeasPoolDefEx::GetInstance()->RemoveItemDef(100034);
}

TEST_F(MeasDatabaseTest, AnEddIsNotDerivedBeforeItsAgeAndAgesOutsideTheGestationAreNoAges) {
  db.RefreshExam(false);
  HDBInterface dbi(&db, -1);
  HMeasQualifier fetus;
  fetus.SetFetus(2);
  ASSERT_TRUE(StoreValidFloat(dbi, kDogHD, 10.0f, kCm, 0, &fetus));  // 170 days: beyond a dog's 64
  HDBDateData edd;
  dbi.GetEDDData(&edd, kDogHD, 0, &fetus);
  EXPECT_EQ(edd.state, 0) << "no GA was computed yet";
  HDBIntData ga;
  dbi.GetGAData(&ga, kDogHD, 0, &fetus);
  // An age beyond the gestation is marked with state 1 and the value -1, unlike state 0, which
  // means that nothing was found.
  EXPECT_EQ(ga.state, 1);
  EXPECT_EQ(ga.value, -1);
  // The age has been asked for this time, but it is not a usable one, so there is still no due
  // date to derive from it.
  dbi.GetEDDData(&edd, kDogHD, 0, &fetus);
  EXPECT_EQ(edd.state, 0);
}

TEST_F(MeasDatabaseTest, TheRowCacheAsksOncePerItemAndQualifierAndMinMaxSelectAcrossUnits) {
  HDBInterface dbi(&db, -1);
  HDBFloatData v;
  v.state = 2;
  v.unit = kCm;
  v.value = 2.0f;
  ASSERT_TRUE(dbi.SetFloatData(&v, 800, 0, nullptr));
  v.unit = 3002;  // mm
  v.value = 25.0f;
  ASSERT_TRUE(dbi.SetFloatData(&v, 800, 1, nullptr));
  HDBFloatData out;
  // Two reads follow, one with a null qualifier and one with an empty one. They have to count as
  // the same key, so the second is served from the rows already read and the count goes up by one.
  const int32_t before = dbi.QueryCount();
  dbi.GetFloatData(&out, 800, MEAS_RESULT_MAX, nullptr);
  HMeasQualifier empty;
  dbi.GetFloatData(&out, 800, MEAS_RESULT_MAX, &empty);
  EXPECT_EQ(dbi.QueryCount(), before + 1);
  // 25 mm is 2.5 cm and so more than 2 cm. The value comes back in the unit it was stored with.
  EXPECT_EQ(out.unit, 3002);
  EXPECT_FLOAT_EQ(out.value, 25.0f);
  EXPECT_TRUE(dbi.HasResult(800, MEAS_RESULT_MAX, nullptr));
  dbi.GetFloatData(&out, 800, MEAS_RESULT_LAST, nullptr);
  EXPECT_FLOAT_EQ(out.value, 25.0f) << "the one written last";
  // Numbers 0 and 1 are taken and the limit is 3, so 2 is the lowest free one.
  EXPECT_EQ(dbi.GetNextResultNo(800, nullptr), 2);
  HDBFloatData none;
  none.value = 7;
  dbi.GetFloatData(&none, 801, 0, nullptr);
  EXPECT_EQ(none.state, 0);
  EXPECT_FLOAT_EQ(none.value, 7) << "a read that finds nothing leaves the value alone";
}

// A heart rate is one result row; its second value joins it only above 0.
// A repetition removed by number leaves the others and their average.
TEST_F(MeasDatabaseTest, HeartRatesKeepTheirSecondValueOnlyAboveZeroAndRepetitionsGoOneByOne) {
  constexpr int32_t kHeartRate = 100119;  // M.GEN.Heart.Rate.HR
  HDBInterface dbi(&db, -1);
  HDBHRData unfilled;
  EXPECT_EQ(unfilled.state, 0);
  EXPECT_EQ(unfilled.unit, 13000);
  const struct {
    int32_t second;
    size_t rows;
  } cases[] = {{12, 2}, {0, 1}, {-3, 1}};
  for (const auto& c : cases) {
    HDBHRData hr;
    hr.state = 2;
    hr.unit = 11000;
    hr.value = 72;
    hr.second = c.second;
    ASSERT_TRUE(dbi.SetHRData(&hr, kHeartRate, 0, nullptr));
    // Fills the row cache that CachedRows gives out, so it has to be called again after each
    // write. The count below takes the rows of repetition 0 and leaves the average out.
    dbi.ReadItemRows(kHeartRate, nullptr);
    size_t rows = 0;
    for (const HMeasRowData& r : dbi.CachedRows()) rows += r.resultNo == 0;
    EXPECT_EQ(rows, c.rows) << "second value " << c.second;
    // Without this, the second value of the first case could still be counted in the cases that
    // have none.
    dbi.DeleteItem(kHeartRate, nullptr);
  }
  HDBFloatData v;
  v.state = 2;
  v.unit = kCm;
  // The two values get numbers 0 and 1. Removing 0 below leaves 1 under its own number, and the
  // average goes from 2 to 3.
  for (float x : {1.0f, 3.0f}) {
    v.value = x;
    ASSERT_TRUE(dbi.SetFloatData(&v, 800, MEAS_RESULT_NEXT, nullptr));
  }
  EXPECT_EQ(dbi.GetLastStoredResultNo(), 1);
  EXPECT_TRUE(dbi.DeleteResult(800, 0, nullptr));
  EXPECT_EQ(Numbers(800), std::vector<int32_t>{1});
  HDBFloatData avg;
  dbi.GetFloatData(&avg, 800, MEAS_RESULT_AVG, nullptr);
  EXPECT_FLOAT_EQ(avg.value, 3.0f);
  // A number that means "the next free one" does not name a stored repetition, so nothing can be
  // removed by it.
  EXPECT_FALSE(dbi.DeleteResult(800, MEAS_RESULT_NEXT, nullptr)) << "only a repetition by its number";
}

}  // namespace

namespace {

// A user GA table chosen for the dog's head diameter dates the exam's value
// through the calculator, and the OB table store's edits reach the age the
// exam shows: a changed row changes it, a removed GA part leaves no age.
TEST_F(MeasDatabaseTest, TheAgeAnExamShowsFollowsTheObTableStoresEdits) {
  HPresetRootServer root(0x100, "D:\\T7\\Preset\\");
  new HGACalculator(&root, kGACalculatorId);
  // The store has to exist before the first edit, as the mail goes to its id.
  new HObGAFGTablePreSvr(&root, OB_TABLE_STORE_ID, 2051, false);
  HCustomObTable table = SiteGaTable(kDogHD, kFirstUserObTableId + 5);
  HObject editor;
  auto edit = [&](uint16_t kind, const void* data) {
    editor.SendMail(OB_TABLE_STORE_ID, OB_MAIL_EDIT_TABLE, kind, reinterpret_cast<intptr_t>(data));
  };
  // The table must be in the store before it can be chosen as the item's author below.
  edit(OB_EDIT_ADD, &table);

  db.RefreshExam(false);
  HMeasQualifier fetus;
  fetus.SetFetus(1);
  // The exam mode's presets chose the site's table for the item.
  ASSERT_TRUE(ChooseGaAuthor(db, kDogHD, 1, table.tableId));
  {
    HDBInterface dbi(&db, -1);
    HDBFloatData hd;
    hd.state = 2;
    hd.unit = kCm;
    hd.value = 2.0f;
    ASSERT_TRUE(dbi.SetFloatData(&hd, kDogHD, MEAS_RESULT_NEXT, &fetus));
  }
  constexpr int32_t kNoAge = -100;
  // Makes a new interface for each reading, because one interface keeps the rows it has read and
  // could show an age from before an edit.
  auto ageShown = [&] {
    HDBInterface dbi(&db, -1);
    HDBIntData ga;
    dbi.GetGAData(&ga, kDogHD, dbi.GetSelectMode(kDogHD, &fetus), &fetus);
    // The -100 cannot be mistaken for an age, nor for the -1 that a rejected age carries.
    return ga.state == 2 ? ga.value : kNoAge;
  };
  EXPECT_EQ(ageShown(), 40);
  // The 2 cm value is dated by the second row of the table, so changing that row moves the shown
  // age from 40 to 44 without the measurement being written again.
  table.gaRows[1].gaDays = 44;
  edit(OB_EDIT_CHANGE, &table);
  EXPECT_EQ(ageShown(), 44);
  HObTablePartRemoval removal;
  removal.tableId = static_cast<int16_t>(table.tableId);
  removal.part = 1;
  edit(OB_EDIT_REMOVE_PART, &removal);
  EXPECT_EQ(ageShown(), kNoAge);
}

}  // namespace
