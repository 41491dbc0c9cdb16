// The pictures linked to a report: link rows of a series under a key, in
// the order of their positions, taken only while they name files of the
// series; from the exam's own table or from the patient database's
// history table.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/ScratchFolder.h"
#include "zivudid/component/measure/HLinkedImageFiles.h"
#include "zivudid/component/measure/HMeasRowData.h"
#include "zivudid/component/patient/database/HDBSession.h"

namespace linked_files_test {

constexpr int32_t kSeries = 7;
const HSeriesImageFiles kFiles{"D:\\T7\\USERDATA\\P1\\S7", {"A.jpg", "B.jpg", "C.jpg"}};

void Link(HDBSession& session, const char* table, int32_t series, const char* key, int32_t position,
          const char* name, int32_t dataId = -1) {
  HDBStatement* s = session.GetEngine()->Prepare(
      (std::string("INSERT INTO ") + table +
       " (TAG_SeriesIndex, MeasGUId, DataId, DataItemId, MeasId, Value) VALUES (?,?,?,8,?,?);")
          .c_str(),
      -1, true);
  ASSERT_NE(s, nullptr);
  s->BindInt(1, series);
  s->BindText(2, key);
  s->BindInt(3, dataId);
  s->BindInt(4, position);
  s->BindText(5, name);
  s->Execute();
  session.GetEngine()->ReleaseStatement(s);
}

std::vector<std::string> Paths(std::initializer_list<const char*> names) {
  std::vector<std::string> paths;
  for (const char* n : names) paths.push_back(kFiles.folder + "\\" + n);
  return paths;
}

// Positions 3, 1, 2 naming B, A, C give A, C, B; position 0, another
// series, another key, a row of an item and a file no longer in the
// series are left out; a name linked twice comes twice.
TEST(LinkedImageFiles, TheSeriesFilesLinkedUnderTheKeyComeInTheirPositionsOrder) {
  HDBSession session(":memory:");
  ASSERT_TRUE(HMeasTableAccess(&session).CreateMeasTable());
  const char* table = kMeasTableName;
  Link(session, table, kSeries, "OB", 3, "B.jpg");
  Link(session, table, kSeries, "OB", 1, "A.jpg");
  Link(session, table, kSeries, "OB", 2, "C.jpg");
  Link(session, table, kSeries, "OB", 0, "B.jpg");
  Link(session, table, kSeries, "OB", 4, "gone.jpg");
  Link(session, table, kSeries, "OB", 5, "..\\..\\C.jpg");
  Link(session, table, kSeries + 1, "OB", 6, "A.jpg");
  Link(session, table, kSeries, "CARD", 7, "A.jpg");
  Link(session, table, kSeries, "OB", 8, "A.jpg", 100005);
  std::vector<std::string> out{"kept"};
  EXPECT_EQ(GetLinkedImageFiles(kSeries, out, kFiles, session, "OB", "D:\\T7\\PatientData"), 3);
  std::vector<std::string> want{"kept"};
  for (const std::string& p : Paths({"A.jpg", "C.jpg", "B.jpg"})) want.push_back(p);
  EXPECT_EQ(out, want);
  Link(session, table, kSeries, "OB", 9, "A.jpg");
  out.clear();
  EXPECT_EQ(GetLinkedImageFiles(kSeries, out, kFiles, session, "OB", "D:\\T7\\PatientData"), 4);
  EXPECT_EQ(out, Paths({"A.jpg", "C.jpg", "B.jpg", "A.jpg"}));
  out.clear();
  EXPECT_EQ(GetLinkedImageFiles(0, out, kFiles, session, "OB", ""), 0);
  EXPECT_EQ(GetLinkedImageFiles(kSeries, out, kFiles, session, nullptr, ""), 0) << "a null key is the empty key";
  EXPECT_TRUE(out.empty());
}

// Rows that hold a file's full path (the report's picture panel writes
// them so) name the file by its last part; the path taken is the series
// folder's. A relative path, or a full path to a file not in the series,
// names nothing.
TEST(LinkedImageFiles, AFullPathNamesTheSeriesFileOfItsLastPart) {
  HDBSession session(":memory:");
  ASSERT_TRUE(HMeasTableAccess(&session).CreateMeasTable());
  const char* rows[] = {"E:\\elsewhere\\B.jpg", "sub\\A.jpg", "C:\\Windows\\win.ini", "D:/T7/old/C.jpg", "C.jpg",
                        "A.jpg\\", "1:\\A.jpg"};
  int32_t position = 0;
  for (const char* row : rows) Link(session, kMeasTableName, kSeries, "OB", ++position, row);
  std::vector<std::string> out;
  EXPECT_EQ(GetLinkedImageFiles(kSeries, out, kFiles, session, "OB", ""), 3);
  EXPECT_EQ(out, Paths({"B.jpg", "C.jpg", "C.jpg"}));
}

// A link without a name ends the reading: nothing is taken, the names read
// before it are counted.
TEST(LinkedImageFiles, ALinkWithoutANameEndsTheReading) {
  HDBSession session(":memory:");
  ASSERT_TRUE(HMeasTableAccess(&session).CreateMeasTable());
  Link(session, kMeasTableName, kSeries, "OB", 1, "A.jpg");
  Link(session, kMeasTableName, kSeries, "OB", 2, "B.jpg");
  Link(session, kMeasTableName, kSeries, "OB", 3, "");
  Link(session, kMeasTableName, kSeries, "OB", 4, "C.jpg");
  std::vector<std::string> out;
  EXPECT_EQ(GetLinkedImageFiles(kSeries, out, kFiles, session, "OB", ""), 2);
  EXPECT_TRUE(out.empty());
}

// Over the patient database (its file lies under the patient data root)
// the history table is read, and the exam table's rows are not.
TEST(LinkedImageFiles, ThePatientDatabaseIsReadFromItsHistoryTable) {
  const ScratchFolder scratch("linked-files");
  const std::filesystem::path root = std::filesystem::path(scratch.Path()) / "linked_files_PatientData";
  std::filesystem::create_directories(root);
  {
    HDBSession session((root / "PATIENTINFO.UDB").string().c_str());
    ASSERT_TRUE(session.IsOpen());
    ASSERT_TRUE(HMeasTableAccess(&session).CreateMeasTable());
    ASSERT_TRUE(session.Execute("CREATE TABLE HistMeasTable (TAG_SeriesIndex INTEGER, MeasGUId TEXT, DataId INTEGER, "
                                "DataItemId INTEGER, MeasId INTEGER, Value TEXT);"));
    Link(session, "HistMeasTable", kSeries, "OB", 1, "C.jpg");
    Link(session, kMeasTableName, kSeries, "OB", 1, "A.jpg");
    std::vector<std::string> out;
    EXPECT_EQ(GetLinkedImageFiles(kSeries, out, kFiles, session, "OB", root.string()), 1);
    EXPECT_EQ(out, Paths({"C.jpg"}));
  }
}

}  // namespace linked_files_test
