// The query/retrieve tables as SQLite holds them: the shell reads back the
// schema our layer wrote, a second creation changes nothing, and a result
// row gets its key from the database.
#include <gtest/gtest.h>

#include <string>

#include "zivudid/component/patient/database/DBTestSupport.h"
#include "zivudid/component/dicom/dicomapp/src/qr/HQRTables.h"
#include "zivudid/component/patient/database/HDBSession.h"
#include "zivudid/component/patient/database/HPersistObject.h"

namespace {

class QRTablesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!ProgramAvailable("sqlite3")) GTEST_SKIP() << "sqlite3 is not installed";
  }
  std::string File() const { return root.Path() + "/qr.db"; }
  TempRoot root;
};

TEST_F(QRTablesTest, TheShellReadsEveryTableAndIndex) {
  {
    HDBSession db(File().c_str());
    ASSERT_TRUE(db.IsOpen());
    ASSERT_TRUE(CreateQRTables(db));
  }
  const std::string schema = Sqlite(File(), ".schema");
  // The table statements exactly as written (the shell shows them as sent).
  for (const char* table :
       {"CREATE TABLE QRTableName (TAG_PatientIndex INTEGER PRIMARY KEY,TAG_PatientID,TAG_PatientLastName,"
        "TAG_PatientFirstName,TAG_PatientsMiName,TAG_PatientsSex,TAG_Birth,TAG_Accession,TAG_ExamDate,"
        "TAG_ScheduledPerformingPhysicianName,TAG_ExamDescription,TAG_StudyID,TAG_ExamTime,TAG_RetrieveStatus,"
        "TAG_StudyInstanceUID);",
        "CREATE TABLE MultiQR (TAG_MultiQR_TreeID,TAG_MultiQR_UID,TAG_MultiQR_ParentUID,TAG_MultiQR_Tag,"
        "TAG_MultiQR_Value);",
        "CREATE TABLE Series_QRTableName (TAG_SeriesIndex INTEGER PRIMARY KEY,TAG_Modality,TAG_SeriesNumber,"
        "TAG_NumOfRefInstances,TAG_StudyInstanceUID,TAG_SeriesInstanceUID);",
        "CREATE TABLE Img_QRTableName (TAG_Img_Index INTEGER PRIMARY KEY,TAG_Img_InstanceNumbers,"
        "TAG_Img_SOPClassUID,TAG_Img_RelatedGeneralSOPClassUID,TAG_Img_SeriesInstanceUID ,TAG_Img_SOPInstanceUID,"
        "TAG_Img_StudyInstanceUID);",
        "CREATE TABLE Img_MultiQR (", "CREATE TABLE Series_MultiQR ("})
    EXPECT_NE(schema.find(table), std::string::npos) << table << "\n" << schema;
  // Index names and counts per table.
  struct Case {
    const char* table;
    int indexes;
  };
  for (const Case& c : {Case{"QRTableName", 9}, Case{"Series_QRTableName", 2}, Case{"Img_QRTableName", 3},
                        Case{"MultiQR", 1}, Case{"Series_MultiQR", 1}, Case{"Img_MultiQR", 1}}) {
    const std::string names = Sqlite(File(), std::string("SELECT name FROM sqlite_master WHERE type='index' AND "
                                                         "tbl_name='") + c.table + "' ORDER BY name;");
    std::string want = std::string(c.table) + "_INDEX\n";
    for (int i = 1; i < c.indexes; ++i) want += std::string(c.table) + "_INDEX" + std::to_string(i) + "\n";
    EXPECT_EQ(names, want) << c.table;
  }
  EXPECT_NE(schema.find("CREATE INDEX QRTableName_INDEX1 ON QRTableName(TAG_PatientLastName,TAG_PatientFirstName,"
                        "TAG_PatientsMiName);"),
            std::string::npos);
  EXPECT_NE(schema.find("CREATE INDEX Img_QRTableName_INDEX1 ON Img_QRTableName(TAG_Img_SeriesInstanceUID );"),
            std::string::npos);
}

TEST_F(QRTablesTest, ASecondCreationChangesNothingAndRowsGetTheirKey) {
  HDBSession db(File().c_str());
  ASSERT_TRUE(CreateQRTables(db));
  const std::string before = Sqlite(File(), ".schema");
  ASSERT_TRUE(CreateQRTables(db));
  EXPECT_EQ(Sqlite(File(), ".schema"), before);

  for (const char* uid : {"1.2.3.1", "1.2.3.2"}) {
    DcmAppStruct::SeriesRecord series;
    series.modality = "US";
    series.seriesInstanceUid = uid;
    HPersistObject row(QRSeriesColumns(), Series_QRTableName.columnCount, &series);
    ASSERT_TRUE(db.SaveObject(&row));
    // The key was not written; the database's row id is put into it.
    EXPECT_EQ(series.key, uid[6] - '0');
  }
  EXPECT_EQ(Sqlite(File(), "SELECT TAG_SeriesIndex, TAG_Modality, TAG_SeriesInstanceUID FROM Series_QRTableName;"),
            "1|US|1.2.3.1\n2|US|1.2.3.2\n");
}

}  // namespace
