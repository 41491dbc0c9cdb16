#include <gtest/gtest.h>

#include "zivudid/component/patient/database/HDBPropertyExp.h"
#include "zivudid/component/patient/database/HPatientTables.h"
#include "zivudid/component/patient/database/HPersistObject.h"
#include "zivudid/component/patient/database/HSqlText.h"

namespace {

TEST(SqlText, CreateTableAndIndexesFromDefinitions) {
  HSqlText basic(&PatientBasicInfo);
  EXPECT_STREQ(basic.BuildCreateTableSql(false, nullptr),
               "CREATE TABLE IF NOT EXISTS PatientBasicInfo (TAG_PatientIndex INTEGER PRIMARY KEY,TAG_PatientID,"
               "TAG_PatientPath,TAG_AnimalNumber,TAG_AnimalSpecies DEFAULT  0 ,TAG_AnimalHost,TAG_PatientsLastName,"
               "TAG_PatientsFirstName,TAG_PatientsMiName,TAG_PatientsSex,TAG_Birth,TAG_OtherPatientID,"
               "TAG_PatientComment,TAG_PatientEthnicGroup,TAG_AnimalBreed DEFAULT '' );");

  const HDBColumnDef columns[] = {DbColumnKey("A", true), DbColumn("B", DB_TYPE_STRING),
                                  DbColumnInt("C", DB_TYPE_INT, 0), DbColumnText("D", ""),
                                  {"E", DB_TYPE_FLOAT, true, 0, "", 1.5f, false, false}};
  const HDBTableDef t = {"T", columns, 5, nullptr, 0, nullptr, nullptr, nullptr, 0, nullptr, nullptr, nullptr, 0};
  HSqlText text(&t);
  EXPECT_STREQ(text.BuildCreateTableSql(true, "main"),
               "CREATE TEMP TABLE IF NOT EXISTS main.T (A INTEGER PRIMARY KEY AUTOINCREMENT,B,C DEFAULT  0 ,"
               "D DEFAULT '' ,E DEFAULT 1.500000 );");
  EXPECT_STREQ(text.BuildAddColumnSql(columns[2], nullptr), "ALTER TABLE T ADD COLUMN C NOT NULL DEFAULT  0 ");
  EXPECT_STREQ(text.BuildAddColumnSql(columns[1], nullptr), "ALTER TABLE T ADD COLUMN B");

  HSqlText files(&ExamFiles);
  EXPECT_STREQ(files.BuildTableIndexSql(0, nullptr),
               "CREATE INDEX IF NOT EXISTS ExamFiles_INDEX ON ExamFiles(TAG_SeriesIndex,TAG_ExamFiles);");
  HSqlText series(&PatientSeriesInfo);
  EXPECT_STREQ(series.BuildTableIndexSql(2, "main"),
               "CREATE INDEX IF NOT EXISTS main.PatientSeriesInfo_INDEX2 ON PatientSeriesInfo(TAG_Operator);");
  EXPECT_STREQ(series.BuildDropIndexSql(1, nullptr), "DROP INDEX IF EXISTS PatientSeriesInfo_INDEX1");
  EXPECT_STREQ(series.BuildCreateIndexSql(0, nullptr, 0, nullptr), "");
  EXPECT_STREQ(HSqlText(&TeleArchivesList).BuildTableIndexSql(0, nullptr), "");
}

TEST(SqlText, InsertAndUpdateNumberParametersByDescriptorPosition) {
  HPatientBasicRecord record;
  HPersistObject object(PatientBasicInfoColumns(), kPatientBasicInfoColumnCount, &record);
  HSqlText text("PatientBasicInfo");
  EXPECT_STREQ(text.BuildInsertSql(object),
               "INSERT INTO PatientBasicInfo (TAG_PatientID,TAG_PatientPath,TAG_PatientsLastName,"
               "TAG_PatientsFirstName,TAG_PatientsMiName,TAG_PatientsSex,TAG_Birth,TAG_OtherPatientID,"
               "TAG_PatientComment,TAG_PatientEthnicGroup,TAG_AnimalNumber,TAG_AnimalSpecies,TAG_AnimalHost,"
               "TAG_AnimalBreed ) VALUES(?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?13,?14,?15);");
  HQueryExpression where(2);
  where.AddAnd(MakeSqlExpression("ROWID=?16"));
  where.AddAnd(MakeCharEqual("TAG_PatientID", "x"));
  EXPECT_STREQ(text.BuildUpdateSql(object, &where),
               "UPDATE PatientBasicInfo SET TAG_PatientsLastName=?4,TAG_PatientsFirstName=?5,TAG_PatientsMiName=?6,"
               "TAG_PatientsSex=?7,TAG_Birth=?8,TAG_OtherPatientID=?9,TAG_PatientComment=?10,"
               "TAG_PatientEthnicGroup=?11,TAG_AnimalNumber=?12,TAG_AnimalSpecies=?13,TAG_AnimalHost=?14,"
               "TAG_AnimalBreed=?15 WHERE ROWID=?16 AND TAG_PatientID=?17");
  EXPECT_EQ(text.GetValueBase(), 17);
  ASSERT_EQ(text.GetValues().size(), 1u);

  object.SetSchema("Hist_DB");
  EXPECT_STREQ(text.BuildSelectObjectSql(object, nullptr, nullptr),
               "SELECT TAG_PatientIndex,TAG_PatientID,TAG_PatientPath,TAG_PatientsLastName,TAG_PatientsFirstName,"
               "TAG_PatientsMiName,TAG_PatientsSex,TAG_Birth,TAG_OtherPatientID,TAG_PatientComment,"
               "TAG_PatientEthnicGroup,TAG_AnimalNumber,TAG_AnimalSpecies,TAG_AnimalHost,TAG_AnimalBreed,rowid FROM "
               "Hist_DB.PatientBasicInfo");

  HDBColumnValue values[] = {{"TAG_ImageNumber", "TAG_ImageNumber+1", true}, {"TAG_Comment", "c", false}};
  HQueryExpression bySeries(1);
  bySeries.AddAnd(MakeIntEqual("TAG_SeriesIndex", 7));
  HSqlText update("PatientSeriesInfo");
  EXPECT_STREQ(update.BuildUpdateValuesSql(values, 2, &bySeries),
               "UPDATE PatientSeriesInfo SET TAG_ImageNumber=TAG_ImageNumber+1,TAG_Comment=?2 WHERE TAG_SeriesIndex=?3");
  EXPECT_EQ(update.BuildUpdateValuesSql(values, 0, nullptr), nullptr);
}

TEST(SqlText, SelectsCopiesAndJoins) {
  HSqlText browse;
  HObjectReader reader(PatientBrowserColumns(), kPatientBrowserColumnCount);
  EXPECT_STREQ(browse.BuildJoinSelectSql(reader, nullptr, nullptr),
               "SELECT TAG_SeriesIndex,TAG_SeriesID,TAG_SeriesDateTime,TAG_ExamType,TAG_ExamMode,TAG_ImageNumber,"
               "TAG_ClipNumber,TAG_ExamStatus,TAG_StoreClientStatus,TAG_IsBackedUp,TAG_SeriesIndex,TAG_StudyIndex,"
               "TAG_StudyID,TAG_PatientsAgeValue,TAG_PatientsAgeUnit,TAG_PatientIndex,TAG_PatientID,"
               "TAG_PatientsLastName,TAG_PatientsFirstName,TAG_PatientsMiName,TAG_PatientsSex FROM ( "
               "main.PatientSeriesInfo   NATURAL JOIN (main.PatientStudyInfo   NATURAL JOIN main.PatientBasicInfo) )");

  // A plain JOIN names the key columns the study shares with the series before it.
  HObjectReader pair(4);
  pair.AddColumn(&PatientSeriesInfo, "TAG_SeriesID", HColumnDescriptor::kNoField, DB_TYPE_STRING);
  pair.AddColumn(&PatientStudyInfo, "TAG_StudyID", HColumnDescriptor::kNoField, DB_TYPE_STRING);
  pair.SetJoinKind(1);
  pair.SetDistinct(true);
  HSqlText joined;
  EXPECT_STREQ(joined.BuildJoinSelectSql(pair, nullptr, nullptr),
               "SELECT DISTINCT TAG_SeriesID,TAG_StudyID FROM  main.PatientSeriesInfo   JOIN main.PatientStudyInfo  "
               "USING(TAG_PatientIndex,TAG_StudyIndex)");

  const char* const columns[] = {"a", "b"};
  const char* const usingColumns[] = {"k"};
  HSqlText explicitJoin;
  EXPECT_STREQ(explicitJoin.BuildExplicitJoinSelectSql(columns, 2, "SELECT * FROM A", nullptr, 3, usingColumns, 1,
                                                       "x", "B", nullptr, nullptr, false),
               "SELECT a,b FROM (SELECT * FROM A) x LEFT JOIN B USING (k) ");

  HQueryExpression where(1);
  where.AddAnd(MakeIntEqual("TAG_SeriesIndex", 3));
  HDBPropertyExp tail(2);
  tail.AddOrderByAsc("Id");
  HSqlText select("ExamFiles");
  EXPECT_STREQ(select.BuildSelectSql("TAG_ExamFiles", &where, &tail, nullptr, nullptr, true),
               "SELECT DISTINCT TAG_ExamFiles FROM ExamFiles WHERE TAG_SeriesIndex=?1 ORDER BY Id ASC");
  EXPECT_STREQ(select.BuildSelectCountSql(nullptr, nullptr, nullptr, "SELECT 1", " s"),
               "SELECT COUNT(*) FROM (SELECT 1) s");
  HSqlText copy("Target");
  EXPECT_STREQ(copy.BuildInsertSelectDefSql(PatientBasicInfo.columns, 3, "Source", nullptr, nullptr),
               "INSERT INTO Target (TAG_PatientID,TAG_PatientPath) SELECT TAG_PatientID,TAG_PatientPath FROM Source");
  EXPECT_STREQ(copy.BuildInsertUnionSql("A", &where, "B", nullptr, nullptr),
               "INSERT INTO Target SELECT * FROM (SELECT * FROM A WHERE TAG_SeriesIndex=?1 UNION SELECT * FROM B) ");

  EXPECT_EQ(NextTableAlias(true), "a0");
  EXPECT_EQ(NextTableAlias(false), "a1");
  for (int i = 0; i < 8; ++i) NextTableAlias(false);
  EXPECT_EQ(NextTableAlias(false), "b0");
}

TEST(SqlText, RefusesWhatIsTooLongOrNotAName) {
  HQueryExpression where(1);
  where.AddAnd(MakeSqlIn("Id", std::string(5000, '1').c_str()));
  HSqlText text("T");
  EXPECT_STREQ(text.BuildDeleteSql(&where, nullptr), "");
  EXPECT_TRUE(text.IsRefused());
  EXPECT_STREQ(text.BuildDeleteSql(nullptr, "main; DROP TABLE T"), "");
  EXPECT_TRUE(text.IsRefused());
  EXPECT_STREQ(text.BuildDeleteSql(nullptr, "main"), "DELETE FROM main.T");
  EXPECT_FALSE(text.IsRefused());
}

TEST(PersistObject, DescriptorsGrowOwnOrShare) {
  HObjectReader reader(4);
  for (int i = 0; i < 3; ++i) reader.AddColumn(&ExamFiles, "c", HColumnDescriptor::kNoField, DB_TYPE_INT);
  EXPECT_EQ(reader.Capacity(), 4);
  reader.AddColumn(&ExamFiles, "d", HColumnDescriptor::kNoField, DB_TYPE_INT);
  EXPECT_EQ(reader.Capacity(), 8);  // grown when count + 1 reached the capacity
  EXPECT_EQ(reader.Count(), 4);

  HPersistObject shared(PatientBasicInfoColumns(), kPatientBasicInfoColumnCount);
  shared.SetRowId(9);
  HPersistObject copy;
  copy = shared;
  EXPECT_EQ(copy.Descriptors(), shared.Descriptors());
  EXPECT_EQ(copy.GetRowId(), 9);
  HObjectReader owner(2);
  owner.AddColumn(&ExamFiles, "x", HColumnDescriptor::kNoField, DB_TYPE_INT);
  HObjectReader ownCopy(1);
  ownCopy.CopyFrom(owner);
  EXPECT_NE(ownCopy.Descriptors(), owner.Descriptors());
  EXPECT_STREQ(ownCopy.Descriptors()[0].name, "x");
  EXPECT_FALSE(copy.SetSchema("a_schema_name_that_is_far_too_long"));
}

}  // namespace
