#include <stdlib.h>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <thread>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "PatientTestSupport.h"
#include "support/SqliteShell.h"
#include "zivudid/peripheral/file/HDrvSymbol.h"

namespace {

// The patient database as its tables are defined, written out from the
// definitions of the tables (columns, defaults, keys and indexes).
const char* const kSchema =
    "CREATE TABLE PatientDBVersion (MachineType,FileType,FileStrType,FileDescription,PatientDBVersion);\n"
    "CREATE TABLE PatientBasicInfo (TAG_PatientIndex INTEGER PRIMARY KEY,TAG_PatientID,TAG_PatientPath,"
    "TAG_AnimalNumber,TAG_AnimalSpecies DEFAULT  0 ,TAG_AnimalHost,TAG_PatientsLastName,TAG_PatientsFirstName,"
    "TAG_PatientsMiName,TAG_PatientsSex,TAG_Birth,TAG_OtherPatientID,TAG_PatientComment,TAG_PatientEthnicGroup,TAG_AnimalBreed DEFAULT '' );\n"
    "CREATE INDEX PatientBasicInfo_INDEX ON PatientBasicInfo(TAG_PatientID);\n"
    "CREATE INDEX PatientBasicInfo_INDEX1 ON PatientBasicInfo(TAG_Birth);\n"
    "CREATE TABLE PatientStudyInfo (TAG_PatientIndex,TAG_StudyIndex INTEGER PRIMARY KEY,TAG_StudyDateTime,"
    "TAG_Accession,TAG_Discription,TAG_RefPhy,TAG_StudyID,TAG_PatientsAgeValue,TAG_PatientsAgeUnit,TAG_Height,"
    "TAG_HeightUnit,TAG_Weight,TAG_WeightUnit,TAG_BSAFomulaMode,TAG_IsSmoker DEFAULT  0 ,TAG_IsDiabetes DEFAULT  0 ,"
    "TAG_TotalCholesterol,TAG_TotalCholesterolUnit,TAG_HDLcholesterol,TAG_HDLcholesterolUnit,TAG_StudyPath);\n"
    "CREATE INDEX PatientStudyInfo_INDEX ON PatientStudyInfo(TAG_PatientIndex,TAG_StudyID);\n"
    "CREATE TABLE PatientSeriesInfo (TAG_PatientIndex,TAG_StudyIndex,TAG_SeriesIndex INTEGER PRIMARY KEY,"
    "TAG_SeriesDateTime,TAG_SeriesInstanceUID,TAG_SeriesNumber,TAG_SeriesProtocolName,TAG_Comment,TAG_LMP,"
    "TAG_EDDInputdate,TAG_EDDInputType,TAG_InputGA,TAG_Gestation,TAG_GRAVIDA,TAG_PARA,TAG_Ectopic,TAG_ABORTA,"
    "TAG_RAPress,TAG_RAPressUnit,TAG_BPLow,TAG_BPLowUnit,TAG_BPHigh,TAG_BPHighUnit,TAG_HR,TAG_HRUnit,TAG_BPLeftLow,"
    "TAG_BPLeftLowUnit,TAG_BPLeftHigh,TAG_BPLeftHighUnit,TAG_BPRightLow,TAG_BPRightLowUnit,TAG_BPRightHigh,"
    "TAG_BPRightHighUnit,TAG_SerumPSA,TAG_SerumPSAUnit,TAG_PPSACoef,TAG_PPSACoefUnit,TAG_ReportDiagnose,"
    "TAG_ReportSymp,TAG_ReportComment,TAG_MedicalAlerts,TAG_ContrastAllergies,TAG_PregnancyStatus,"
    "TAG_AdditionalPatientsHistorys,TAG_AdmissionID,TAG_CurPatLocation,TAG_AdmDiagnosisDescription,"
    "TAG_NamesOfIntendedRecipientsOfResults,TAG_PatTransportArrange,TAG_PerfPhy,TAG_Operator,TAG_User,"
    "TAG_RequestingPhysicianName,TAG_RequestingService,TAG_ImagingServReqComments,TAG_Lateralit,TAG_SeriesPath,"
    "TAG_ExamStatus DEFAULT  0 ,TAG_IsFromWorklist DEFAULT  0 ,TAG_IsBackedUp DEFAULT  0 ,TAG_MPPSSOPInstanceUID,"
    "TAG_StoreClientStatus,TAG_CPT4Code,TAG_CPT4Description,TAG_SeriesID,TAG_ExamType DEFAULT  0 ,"
    "TAG_ExamMode DEFAULT  0 ,TAG_ProbeId DEFAULT  0 ,TAG_IsMeasChanged DEFAULT  0 ,TAG_PrimaryIndications DEFAULT '' ,"
    "TAG_SecondaryIndications DEFAULT '' ,TAG_MaxImgInstanceNumber DEFAULT  0 ,TAG_ImageNumber DEFAULT  0 ,"
    "TAG_ClipNumber DEFAULT  0 );\n"
    "CREATE INDEX PatientSeriesInfo_INDEX ON PatientSeriesInfo(TAG_StudyIndex,TAG_SeriesID);\n"
    "CREATE INDEX PatientSeriesInfo_INDEX1 ON PatientSeriesInfo(TAG_SeriesDateTime);\n"
    "CREATE INDEX PatientSeriesInfo_INDEX2 ON PatientSeriesInfo(TAG_Operator);\n"
    "CREATE TABLE PatientStudyInfoEx (TAG_TreeID,TAG_UID,TAG_ParentUID,TAG_Tag,TAG_Value);\n"
    "CREATE INDEX PatientStudyInfoEx_INDEX ON PatientStudyInfoEx(TAG_TreeID);\n"
    "CREATE TABLE PatientSeriesInfoEx (TAG_TreeID,TAG_UID,TAG_ParentUID,TAG_Tag,TAG_Value);\n"
    "CREATE INDEX PatientSeriesInfoEx_INDEX ON PatientSeriesInfoEx(TAG_TreeID);\n"
    "CREATE TABLE ExamFiles (TAG_ExamFileIndex INTEGER PRIMARY KEY,TAG_PatientIndex,TAG_StudyIndex,"
    "TAG_SeriesIndex,TAG_ExamFiles,TAG_ImgType,TAG_ImgSavedDateTime,TAG_ExamFileLength,"
    "TAG_InstanceNumber DEFAULT  0 ,TAG_SOPInstanceUID,TAG_PhotometricInterpretation);\n"
    "CREATE INDEX ExamFiles_INDEX ON ExamFiles(TAG_SeriesIndex,TAG_ExamFiles);\n"
    "CREATE TABLE HistMeasTable (TAG_PatientIndex,TAG_StudyIndex,TAG_SeriesIndex,Category,StudyId,StudyGUId,"
    "MeasId,MeasGUId,Qualifier,DataId,DataGUId,DataItemId,ResultNo DEFAULT  0 ,Value,Edit DEFAULT  0 ,Unit,"
    "DataType,Valid DEFAULT  1 ,ScanMode);\n"
    "CREATE INDEX HistMeasTable_INDEX ON HistMeasTable(TAG_SeriesIndex);\n"
    "CREATE INDEX HistMeasTable_INDEX1 ON HistMeasTable(TAG_PatientIndex,DataId,Qualifier);\n";

// Every table's columns, in order, and every index with its columns: what
// an upgraded database must have, whatever text its rebuilt tables keep.
std::string Shape(PatientTest& t) {
  return t.Sql("SELECT m.name || ':' || group_concat(c.name, ',') FROM sqlite_master m, pragma_table_info(m.name) c "
               "WHERE m.type = 'table' GROUP BY m.name ORDER BY m.name;") +
         t.Sql("SELECT m.name || ':' || group_concat(c.name, ',') FROM sqlite_master m, pragma_index_info(m.name) c "
               "WHERE m.type = 'index' GROUP BY m.name ORDER BY m.name;");
}

TEST_F(PatientTest, ANewDatabaseHasTheDefinedSchema) {
  HPatientArchives* archives = HPatientArchivesManager::Instance()->GetDefaultArchives(&reporter);
  ASSERT_NE(archives, nullptr);
  EXPECT_EQ(Sql(".schema"), kSchema);
  EXPECT_EQ(Sql("PRAGMA user_version;"), "10210\n");
  EXPECT_EQ(Sql("SELECT count(*) FROM PatientDBVersion WHERE MachineType = 'T7' AND FileType = 21;"), "8\n");
  EXPECT_EQ(Sql("PRAGMA integrity_check;"), "ok\n");
}

// Databases as older versions left them: the same patient in each.
struct OldVersion {
  const char* name;
  int32_t version;
  const char* sql;
};

const OldVersion kOldVersions[] = {
    {"10010, one version row and the first columns", 10010,
     "CREATE TABLE PatientDBVersion (MachineType,FileType,FileStrType,FileDescription,PatientDBVersion);"
     "INSERT INTO PatientDBVersion VALUES ('T7',21,'.PID','Patient DB',10010);"
     "CREATE TABLE PatientBasicInfo (TAG_PatientIndex INTEGER PRIMARY KEY,TAG_PatientID,TAG_PatientPath,"
     "TAG_PatientsLastName,TAG_PatientsSex,TAG_Birth);"
     "INSERT INTO PatientBasicInfo VALUES (1,'OLD-1','P1','Rex',0,-1);"
     "CREATE TABLE PatientStudyInfo (TAG_PatientIndex,TAG_StudyIndex INTEGER PRIMARY KEY,TAG_StudyID,TAG_StudyPath);"
     "INSERT INTO PatientStudyInfo VALUES (1,1,'S1','P1\\S1');"
     "CREATE TABLE PatientSeriesInfo (TAG_PatientIndex,TAG_StudyIndex,TAG_SeriesIndex INTEGER PRIMARY KEY,"
     "TAG_SeriesID,TAG_SeriesPath,TAG_ExamStatus);"
     "INSERT INTO PatientSeriesInfo VALUES (1,1,1,'E1','E1',0);"
     "PRAGMA user_version = 10010;"},
    {"10120, per-table rows, the series without its last columns", 10120,
     "CREATE TABLE PatientDBVersion (MachineType,FileType,FileStrType,FileDescription,PatientDBVersion);"
     "INSERT INTO PatientDBVersion VALUES ('T7',21,'.PID','PatientDBVersion',10020),"
     "('T7',21,'.PID','PatientBasicInfo',10120),('T7',21,'.PID','PatientSeriesInfo',10120);"
     "CREATE TABLE PatientBasicInfo (TAG_PatientIndex INTEGER PRIMARY KEY,TAG_PatientID,TAG_PatientPath,"
     "TAG_AnimalNumber,TAG_AnimalSpecies DEFAULT  0 ,TAG_AnimalHost,TAG_PatientsLastName,TAG_PatientsFirstName,"
     "TAG_PatientsMiName,TAG_PatientsSex,TAG_Birth,TAG_OtherPatientID,TAG_PatientComment,TAG_PatientEthnicGroup);"
     "INSERT INTO PatientBasicInfo (TAG_PatientIndex,TAG_PatientID,TAG_PatientPath,TAG_PatientsLastName) "
     "VALUES (1,'OLD-1','P1','Rex');"
     "CREATE INDEX PatientBasicInfo_INDEX ON PatientBasicInfo(TAG_PatientID);"
     "CREATE INDEX PatientBasicInfo_INDEX1 ON PatientBasicInfo(TAG_Birth);"
     "CREATE TABLE PatientSeriesInfo (TAG_PatientIndex,TAG_StudyIndex,TAG_SeriesIndex INTEGER PRIMARY KEY,"
     "TAG_SeriesID,TAG_SeriesPath,TAG_ExamStatus,TAG_ExamType);"
     "INSERT INTO PatientSeriesInfo VALUES (1,1,1,'E1','E1',0,4);"
     "PRAGMA user_version = 10120;"},
};

TEST_F(PatientTest, OlderDatabasesAreUpgradedKeepingTheirRows) {
  // The current shape, from a new database in another folder.
  HPatientArchivesManager::Instance()->GetDefaultArchives(&reporter);
  const std::string current = Shape(*this);
  for (const OldVersion& old : kOldVersions) {
    HPatientManager::ReleaseInstance();
    ASSERT_EQ(unlink(DatabaseFile().c_str()), 0);
    Sql(old.sql);
    manager = HPatientManager::Instance();
    ASSERT_NE(HPatientArchivesManager::Instance()->GetDefaultArchives(&reporter), nullptr) << old.name;
    EXPECT_EQ(Sql("PRAGMA user_version;"), "10210\n") << old.name;
    EXPECT_EQ(Shape(*this), current) << old.name;
    EXPECT_EQ(Sql("SELECT TAG_PatientID, TAG_PatientsLastName, TAG_AnimalSpecies, quote(TAG_AnimalBreed) FROM "
                  "PatientBasicInfo;"),
              "OLD-1|Rex|0|''\n")
        << old.name;
    EXPECT_EQ(Sql("SELECT TAG_SeriesID, TAG_ImageNumber, TAG_PrimaryIndications FROM PatientSeriesInfo;"), "E1|0|\n")
        << old.name;
    EXPECT_EQ(Sql("SELECT count(*) FROM PatientDBVersion;"), "8\n") << old.name;
    EXPECT_EQ(Sql("PRAGMA integrity_check;"), "ok\n");
  }
}

// A stick is never written: its database is browsed through a copy in the
// converted-database cache, named by the file's MD5, an older version
// converted in the copy, and the copy found again by the digest next time.
TEST_F(PatientTest, AnOlderDatabaseOnAStickIsBrowsedThroughItsConvertedCopy) {
  constexpr const char* kStick = "U:\\T7\\PATIENTDATA";
  HDrvSymbol& drives = HDrvSymbol::Instance();
  drives.SetMounted('U', true);
  drives.SetDriveKind('U', DRIVE_USB);
  const std::string file = root.Host(std::string(kStick) + "\\PATIENTINFO.UDB");
  root.WriteFile(std::string(kStick) + "\\x", "");
  ASSERT_EQ(RunProgram({"sqlite3", file, kOldVersions[0].sql}).status, 0);
  const std::string md5 = RunProgram({"md5sum", file}).out.substr(0, 32);
  std::string upper = md5;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  HPatientArchivesManager* archives = HPatientArchivesManager::Instance();
  HPatientArchives* browsed = archives->GetArchivesForBrowsing(kStick, &reporter);
  ASSERT_NE(browsed, nullptr) << (reporter.errors.empty() ? "" : reporter.errors.front());
  EXPECT_TRUE(browsed->IsReadOnly());
  EXPECT_EQ(browsed->GetDatabasePath(), "D:\\T7\\temporary\\PatientInfo\\TeleArchives\\" + upper + ".PID");
  EXPECT_EQ(browsed->CountPatients(), 1);
  EXPECT_EQ(RunProgram({"md5sum", file}).out.substr(0, 32), md5) << "the stick's file is not touched";
  const std::string copy = root.Host(browsed->GetDatabasePath());
  EXPECT_EQ(RunProgram({"sqlite3", copy, "PRAGMA user_version; SELECT TAG_PatientID FROM PatientBasicInfo;"}).out,
            "10210\nOLD-1\n");
  const std::string list = root.Host("D:\\T7\\temporary\\PatientInfo\\TeleArchives\\TeleArchivesList.PID");
  EXPECT_EQ(RunProgram({"sqlite3", list, "SELECT MD5Code, FilePath, FileLength > 0 FROM TeleArchivesList;"}).out,
            upper + "|" + browsed->GetDatabasePath() + "|1\n");
  HPatientQueryRecord key;
  key.patientIndex = key.studyIndex = key.seriesIndex = 1;
  EXPECT_FALSE(browsed->DeleteExamRows(key)) << "a view is not written";
  const std::string cached = browsed->GetDatabasePath();

  // The stick leaves and comes back: the same copy, not converted again.
  const auto made = std::filesystem::last_write_time(copy);
  drives.SetMounted('U', false);
  archives->ReleaseArchives(browsed);
  drives.SetMounted('U', true);
  HPatientArchives* again = archives->GetArchivesForBrowsing(kStick, &reporter);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->GetDatabasePath(), cached);
  EXPECT_EQ(again->CountPatients(), 1);
  EXPECT_EQ(std::filesystem::last_write_time(copy), made);
  EXPECT_EQ(RunProgram({"sqlite3", list, "SELECT count(*) FROM TeleArchivesList;"}).out, "1\n");
  EXPECT_EQ(reporter.errors, std::vector<std::string>{});
  drives.SetDriveKind('U', DRIVE_NONE);
  drives.SetMounted('U', false);
}

// Files written by Python's sqlite3 module as two older versions left them:
// date-times in the eight-byte form under their old names (10015) or
// already 64-bit (10120); the tool prints what the upgrade must leave.
TEST_F(PatientTest, PythonWrittenOlderDatabasesUpgradeTheirTimesAndUsers) {
  const std::string tool = std::string(HALCYRA_SOURCE_DIR) + "/tests/tools/patient_old_databases.py";
  for (const char* version : {"10015", "10120"}) {
    SCOPED_TRACE(version);
    HPatientManager::ReleaseInstance();
    unlink(DatabaseFile().c_str());
    const ProgramResult made = RunProgram({"/usr/bin/python3", tool, version, DatabaseFile()});
    ASSERT_EQ(made.status, 0) << made.out;
    // 1 January 2000, 12:34:56.000.
    ASSERT_NE(made.out.find("PatientStudyInfo|1|211813533296000\n"), std::string::npos);
    manager = HPatientManager::Instance();
    ASSERT_NE(HPatientArchivesManager::Instance()->GetDefaultArchives(&reporter), nullptr);
    EXPECT_EQ(Sql("PRAGMA user_version;"), "10210\n");
    EXPECT_EQ(Sql("SELECT 'PatientStudyInfo', TAG_StudyIndex, TAG_StudyDateTime FROM PatientStudyInfo ORDER BY 2;"
                  "SELECT 'PatientSeriesInfo', TAG_SeriesIndex, TAG_SeriesDateTime FROM PatientSeriesInfo ORDER BY 2;"
                  "SELECT 'ExamFiles', TAG_ExamFileIndex, TAG_ImgSavedDateTime FROM ExamFiles ORDER BY 2;"
                  "SELECT 'User', TAG_SeriesIndex, TAG_User FROM PatientSeriesInfo ORDER BY 2;"),
              made.out);
    EXPECT_EQ(Sql("SELECT count(*) FROM pragma_table_info('PatientStudyInfo') WHERE name = 'StudyTimeStruct';"
                  "SELECT DataId, Value FROM HistMeasTable;"
                  "SELECT count(*) FROM PatientDBVersion;"
                  "SELECT count(*) FROM sqlite_master WHERE name LIKE '%Bak';"
                  "PRAGMA integrity_check;"),
              "0\nBPD|4.5\n8\n0\nok\n");
  }
}

// What the archive's session computes itself, beside the upgrade.
TEST_F(PatientTest, ConvertTimeTakesTheFirstEightBytesAndGivesNullForLess) {
  HPatientArchives* archives = HPatientArchivesManager::Instance()->GetDefaultArchives(&reporter);
  ASSERT_NE(archives, nullptr);
  struct Case {
    const char* argument;
    const char* expected;
  } cases[] = {
      {"x'0025685902B32980'", "211813533296000"}, {"x'0000000000000000'", "0"},
      {"x'0025685902B329807F'", "211813533296000"}, {"x'FFFFFFFFFFFFFFFF'", "-86400001"},
      {"x'00256859'", ""},                         {"NULL", ""},
  };
  for (const Case& c : cases) {
    std::string result;
    auto keep = [](void* out, int count, char** values, char**) {
      *static_cast<std::string*>(out) = count > 0 && values[0] ? values[0] : "";
      return 0;
    };
    ASSERT_TRUE(archives->GetSession()->Execute(("SELECT ConvertTime(" + std::string(c.argument) + ");").c_str(),
                                                keep, &result))
        << c.argument;
    EXPECT_EQ(result, c.expected) << c.argument;
  }
}

TEST_F(PatientTest, NewerAndForeignDatabasesAreRefused) {
  struct Case {
    const char* sql;
    const char* shown;
  } cases[] = {
      {"CREATE TABLE x(a); PRAGMA user_version = 10300;", "Patient Database is Too New,The System Can't Use It!"},
      {"CREATE TABLE x(a); INSERT INTO x VALUES (1); PRAGMA user_version = 25000;", nullptr},
      {"CREATE TABLE PatientDBVersion (MachineType,FileType,FileStrType,FileDescription,PatientDBVersion);"
       "INSERT INTO PatientDBVersion VALUES ('T9',21,'.PID','PatientDBVersion',10020); PRAGMA user_version = 10200;",
       nullptr},
  };
  for (const Case& c : cases) {
    HPatientManager::ReleaseInstance();
    unlink(DatabaseFile().c_str());
    reporter.errors.clear();
    root.WriteFile("D:\\T7\\PATIENTDATA\\x", "");
    Sql(c.sql);
    const std::string before = Sql(".dump");
    manager = HPatientManager::Instance();
    EXPECT_EQ(HPatientArchivesManager::Instance()->GetDefaultArchives(&reporter), nullptr);
    if (c.shown) {
      ASSERT_EQ(reporter.errors.size(), 1u);
      EXPECT_EQ(reporter.errors[0], c.shown);
    }
    EXPECT_EQ(Sql(".dump"), before);
  }
}

// An archive on a USB drive is browsed read-only. Another stick in the
// same drive (another database file in the same folder) is another archive:
// the first one still reads its own stick for whoever holds it.
TEST_F(PatientTest, ABrowsedUsbArchiveIsReadOnlyAndAnotherStickIsAnotherArchive) {
  constexpr const char* kStick = "U:\\T7\\PATIENTDATA";
  HDrvSymbol& drives = HDrvSymbol::Instance();
  drives.SetMounted('U', true);
  drives.SetDriveKind('U', DRIVE_USB);
  root.WriteFile(std::string(kStick) + "\\x", "");
  HPatientArchivesManager* archives = HPatientArchivesManager::Instance();
  // The first stick's archive, as a backup writes it.
  HPatientArchives* writer = archives->GetArchivesByPath(kStick, &reporter);
  ASSERT_NE(writer, nullptr);
  HPatientRecord exam = Patient("USB-1", "Rex");
  exam.study->TAG_StudyID = "1.2.826.0.9.1";
  exam.series->TAG_SeriesID = "1.2.826.0.9.1.1";
  ASSERT_TRUE(writer->AddExam(exam, &reporter));
  HPatientArchives* first = archives->GetArchivesForBrowsing(kStick, &reporter);
  ASSERT_NE(first, nullptr);
  EXPECT_NE(first, writer);
  EXPECT_TRUE(first->IsReadOnly());
  EXPECT_FALSE(writer->IsReadOnly());
  EXPECT_EQ(first->CountPatients(), 1);
  EXPECT_EQ(archives->GetArchivesForBrowsing(kStick, &reporter), first) << "the same stick is opened once";
  // The other stick: a database of no patients in its place.
  const std::string file = root.Host(std::string(kStick) + "\\PATIENTINFO.UDB");
  ASSERT_EQ(RunProgram({"cp", file, file + ".other"}).status, 0);
  ASSERT_EQ(RunProgram({"sqlite3", file + ".other", "DELETE FROM PatientBasicInfo;"}).status, 0);
  ASSERT_EQ(std::rename((file + ".other").c_str(), file.c_str()), 0);
  HPatientArchives* second = archives->GetArchivesForBrowsing(kStick, &reporter);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  EXPECT_TRUE(second->IsReadOnly());
  EXPECT_EQ(second->CountPatients(), 0);
  EXPECT_EQ(first->CountPatients(), 1);
  EXPECT_EQ(reporter.errors, std::vector<std::string>{});
  drives.SetDriveKind('U', DRIVE_NONE);
  drives.SetMounted('U', false);
}

// A name typed in the program (GBK here) is stored as UTF-8, which other
// readers take as it is; rows that older versions wrote in GBK still read.
TEST_F(PatientTest, NamesAreStoredAsUtf8AndOlderRowsReadAsWritten) {
  const std::string name = "\xD5\xC5\xC8\xFD";  // two Chinese characters in GBK
  HPatientRecord exam = Patient("CN-1", name.c_str());
  exam.basic->TAG_AnimalBreed = name;
  ASSERT_TRUE(manager->NewExam(&exam, &reporter, nullptr, EXAM_OP_NEW));
  ASSERT_TRUE(manager->EndExam(&reporter, EXAM_OP_END_QUIET));
  EXPECT_EQ(Sql("SELECT hex(TAG_PatientsLastName), length(TAG_PatientsLastName), hex(TAG_AnimalBreed) FROM "
                "PatientBasicInfo;"),
            "E5BCA0E4B889|2|E5BCA0E4B889\n");
  ProgramResult python = RunProgram({"python3", "-c",
                                     "import sqlite3, sys\n"
                                     "c = sqlite3.connect(sys.argv[1])\n"
                                     "print(c.execute('SELECT TAG_PatientsLastName FROM PatientBasicInfo')"
                                     ".fetchone()[0] == '\\u5f20\\u4e09')\n",
                                     DatabaseFile()});
  EXPECT_EQ(python.out, "True\n");

  HPatientArchives* archives = HPatientArchivesManager::Instance()->GetDefaultArchives(&reporter);
  ASSERT_NE(archives, nullptr);
  for (const char* stored : {"X'E5BCA0E4B889'", "X'D5C5C8FD'"}) {
    Sql(std::string("UPDATE PatientBasicInfo SET TAG_PatientsLastName = CAST(") + stored + " AS TEXT);");
    HPatientRecord read;
    ASSERT_TRUE(archives->LoadRecord(1, 1, 1, read));
    EXPECT_EQ(std::string(read.basic->TAG_PatientsLastName), name) << stored;
    EXPECT_EQ(read.basic->TAG_AnimalBreed, name) << "the breed comes back in the program's bytes";
  }
}

// A file that is no database, and one that another program holds locked:
// each is refused with a message and a line in the database error log, once,
// and the lock is waited for only a short while.
TEST_F(PatientTest, DamagedAndLockedDatabasesAreRefusedWithAMessageAndALogLine) {
  HPatientArchivesManager::Instance()->GetDefaultArchives(&reporter);  // a sound database
  HPatientManager::ReleaseInstance();
  {
    SqliteShell other(DatabaseFile());
    other.Run("BEGIN EXCLUSIVE;");
    manager = HPatientManager::Instance();
    EXPECT_EQ(HPatientArchivesManager::Instance()->GetDefaultArchives(&reporter), nullptr);
    EXPECT_EQ(HPatientArchivesManager::Instance()->GetDefaultArchives(&reporter), nullptr);
    EXPECT_EQ(reporter.errors,
              std::vector<std::string>{"Patient Database is in use by another program, it can't be opened!"});
    EXPECT_NE(root.ReadFile("D:\\sqlite_error.txt").find("PATIENTINFO.UDB: held by another program"),
              std::string::npos);
  }
  // Let go, the same database opens.
  EXPECT_NE(HPatientArchivesManager::Instance()->GetDefaultArchives(&reporter), nullptr);

  HPatientManager::ReleaseInstance();
  reporter.errors.clear();
  const std::string junk(4096, 'x');
  root.WriteFile("D:\\T7\\PATIENTDATA\\PATIENTINFO.UDB", junk);
  manager = HPatientManager::Instance();
  // Without a backup the damaged file goes aside and an empty database
  // takes its place, so that the machine can go on registering animals.
  HPatientArchives* fresh = HPatientArchivesManager::Instance()->GetDefaultArchives(&reporter);
  EXPECT_NE(fresh, nullptr);
  HPatientArchivesManager::Instance()->ReleaseArchives(fresh);
  EXPECT_EQ(reporter.warnings, std::vector<std::string>{"Warning PDB Damage"});
  EXPECT_EQ(reporter.errors, std::vector<std::string>{});
  EXPECT_NE(root.ReadFile("D:\\sqlite_error.txt").find("PATIENTINFO.UDB: damaged (DB_NOTADB[26]"), std::string::npos);
  EXPECT_EQ(root.ReadFile("D:\\T7\\PATIENTDATA\\PATIENTINFO.UDB.damaged"), junk);  // nothing of it is lost
  const std::string db = root.Host("D:\\T7\\PATIENTDATA\\PATIENTINFO.UDB");
  EXPECT_EQ(RunProgram({"sqlite3", db, "PRAGMA user_version; PRAGMA integrity_check; SELECT count(*) FROM "
                                       "PatientBasicInfo; SELECT count(*) FROM sqlite_master WHERE name LIKE '%Bak';"})
                .out,
            "10210\nok\n0\n7\n");
  EXPECT_FALSE(std::filesystem::exists(root.Host("D:\\T7\\PATIENTDATA\\TempCopy.PID")));
}

// The rows name the exam folders and files under the archive's own folder.
// A database from elsewhere whose rows name another place gets none of
// them used: no folder, and no file to show or delete.
TEST_F(PatientTest, PathColumnsThatLeaveTheArchiveFolderAreNotUsed) {
  HPatientArchives* archives = HPatientArchivesManager::Instance()->GetDefaultArchives(&reporter);
  ASSERT_NE(archives, nullptr);
  HPatientRecord record = Patient("VET-PATH");
  ASSERT_TRUE(archives->AddExam(record, &reporter));
  HExamFileRecord file;
  file.TAG_PatientIndex = record.basic->TAG_PatientIndex;
  file.TAG_StudyIndex = record.study->TAG_StudyIndex;
  file.TAG_SeriesIndex = record.series->TAG_SeriesIndex;
  file.TAG_ExamFiles = "A.SFR";
  ASSERT_TRUE(archives->AddExamFile(file));
  const HPatientQueryRecord key = MakeQueryRecord(record);
  std::string folder;
  ASSERT_TRUE(archives->GetSeriesFolder(key, folder));
  EXPECT_EQ(folder, std::string(kFolder) + "\\" + record.study->TAG_StudyPath + "\\" + record.series->TAG_SeriesPath);
  const std::string study = record.study->TAG_StudyPath, series = record.series->TAG_SeriesPath;
  HPatientArchivesManager::Instance()->ReleaseArchives(archives);
  HPatientManager::ReleaseInstance();

  struct Case {
    const char* study;
    const char* series;
  };
  const std::string patient = study.substr(0, study.find('\\'));
  for (const Case& c : {Case{"..\\..", "x"}, Case{"C:\\T7", "x"}, Case{"", "x"}, Case{"P\\S\\deeper", "x"},
                        Case{nullptr, ".."}, Case{nullptr, "C:"}, Case{nullptr, "a/b"}, Case{nullptr, ""}}) {
    const std::string badStudy = c.study ? c.study : study;
    SCOPED_TRACE(badStudy + " | " + c.series);
    Sql("UPDATE PatientStudyInfo SET TAG_StudyPath = '" + badStudy + "'; UPDATE PatientSeriesInfo SET TAG_SeriesPath = '" +
        c.series + "';");
    manager = HPatientManager::Instance();
    archives = HPatientArchivesManager::Instance()->GetDefaultArchives(&reporter);
    ASSERT_NE(archives, nullptr);
    EXPECT_FALSE(archives->GetSeriesFolder(key, folder));
    std::vector<std::string> paths;
    EXPECT_EQ(archives->GetStudyImageFiles(key, paths, nullptr), 0);
    HPatientArchivesManager::Instance()->ReleaseArchives(archives);
    HPatientManager::ReleaseInstance();
  }
  // Sound folders again, but a file name that is a path is passed by.
  Sql("UPDATE PatientStudyInfo SET TAG_StudyPath = '" + study + "'; UPDATE PatientSeriesInfo SET TAG_SeriesPath = '" +
      series + "'; INSERT INTO ExamFiles (TAG_SeriesIndex, TAG_ExamFiles, TAG_InstanceNumber) VALUES (" +
      std::to_string(key.seriesIndex) + ", '..\\..\\PATIENTINFO.UDB', 9);");
  manager = HPatientManager::Instance();
  archives = HPatientArchivesManager::Instance()->GetDefaultArchives(&reporter);
  std::vector<std::string> paths;
  EXPECT_EQ(archives->GetStudyImageFiles(key, paths, nullptr), 1);
  EXPECT_EQ(paths, std::vector<std::string>{folder + "\\A.SFR"});
  HPatientArchivesManager::Instance()->ReleaseArchives(archives);
  EXPECT_FALSE(patient.empty());
}

// Deleting files of an exam: rows and files go together; an exam another
// thread holds keeps them, whatever case that thread named the folder in;
// a path that is not a file of the exam is not deleted.
TEST_F(PatientTest, ExamFilesAreDeletedWithTheirRowsUnlessAnotherThreadHoldsTheExam) {
  HPatientArchives* archives = HPatientArchivesManager::Instance()->GetDefaultArchives(&reporter);
  ASSERT_NE(archives, nullptr);
  HPatientRecord record = Patient("VET-DEL");
  record.study->TAG_StudyID = "1.2.3";
  record.series->TAG_SeriesID = "1.2.3.4";
  ASSERT_TRUE(archives->AddExam(record, &reporter));
  const HPatientQueryRecord key = MakeQueryRecord(record);
  std::string folder;
  ASSERT_TRUE(archives->GetSeriesFolder(key, folder));
  std::vector<std::string> paths;
  for (const char* name : {"A.SFR", "B.SFR", "C.MFR"}) {
    HExamFileRecord file;
    file.TAG_PatientIndex = key.patientIndex;
    file.TAG_StudyIndex = key.studyIndex;
    file.TAG_SeriesIndex = key.seriesIndex;
    file.TAG_ExamFiles = name;
    file.TAG_ImgType = std::string(name).find(".MFR") != std::string::npos ? 2 : 1;
    ASSERT_TRUE(archives->AddExamFile(file));
    paths.push_back(folder + "\\" + name);
    root.WriteFile(paths.back(), "frame");
  }
  const std::string counts = "SELECT TAG_ImageNumber, TAG_ClipNumber FROM PatientSeriesInfo; SELECT count(*) FROM ExamFiles;";
  ASSERT_EQ(Sql(counts), "2|1\n3\n");

  // Another thread holds the exam, through the folder in other letters.
  std::thread([&] {
    HPatientArchives* other = HPatientArchivesManager::Instance()->GetArchivesByPath("d:\\t7\\patientdata", &reporter);
    int32_t p = 0, st = 0, se = 0;
    EXPECT_TRUE(HPatientArchivesManager::Instance()->FindAndLockExam(other, "VET-DEL", "1.2.3", "1.2.3.4", p, st, se));
    HPatientArchivesManager::Instance()->ReleaseArchives(other);
  }).join();
  EXPECT_FALSE(archives->DeleteExamFiles(key, {paths[0]}));
  EXPECT_EQ(Sql(counts), "2|1\n3\n");
  EXPECT_TRUE(std::filesystem::exists(root.Host(paths[0])));
  HPatientArchivesManager::Instance()->UnlockExam(kFolder, key.seriesIndex);

  // Not files of the exam: the database itself, a name that climbs out.
  for (const std::string& outside : {std::string(kFolder) + "\\PATIENTINFO.UDB", folder + "\\..\\A.SFR"})
    EXPECT_FALSE(archives->DeleteExamFiles(key, {outside})) << outside;
  EXPECT_TRUE(std::filesystem::exists(DatabaseFile()));

  EXPECT_TRUE(archives->DeleteExamFiles(key, {}));
  EXPECT_TRUE(archives->DeleteExamFiles(key, {paths[0], paths[2]}));
  EXPECT_EQ(Sql(counts + " SELECT TAG_ExamFiles FROM ExamFiles;"), "1|0\n1\nB.SFR\n");
  EXPECT_FALSE(std::filesystem::exists(root.Host(paths[0])));
  EXPECT_TRUE(std::filesystem::exists(root.Host(paths[1])));
  EXPECT_FALSE(std::filesystem::exists(root.Host(paths[2])));
  HPatientArchivesManager::Instance()->ReleaseArchives(archives);
}

}  // namespace

namespace {
// A file nobody may delete or rename, not even the superuser: the inode's
// immutable flag; a folder without write permission for anyone else. Undone
// when the guard goes, so the temporary tree can be removed.
class Undeletable {
 public:
  explicit Undeletable(const std::string& path) : m_path(path) {
    const int fd = open(path.c_str(), O_RDONLY);
    int flags = 0;
    if (fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
      flags |= FS_IMMUTABLE_FL;
      m_immutable = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    if (fd >= 0) close(fd);
    if (!m_immutable && geteuid() != 0) m_folder = chmod(Parent().c_str(), 0555) == 0;
  }
  ~Undeletable() {
    if (m_immutable) {
      const int fd = open(m_path.c_str(), O_RDONLY);
      int flags = 0;
      if (fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
        flags &= ~FS_IMMUTABLE_FL;
        ioctl(fd, FS_IOC_SETFLAGS, &flags);
      }
      if (fd >= 0) close(fd);
    }
    if (m_folder) chmod(Parent().c_str(), 0755);
  }
  bool Works() const { return m_immutable || m_folder; }

 private:
  std::string Parent() const { return m_path.substr(0, m_path.find_last_of('/')); }
  std::string m_path;
  bool m_immutable = false, m_folder = false;
};

// An exam of the patient with image files of those names in its folder.
HPatientQueryRecord AddExamWithFiles(TempRoot& root, HInfoHandlerStrategy* reporter, HPatientArchives* archives,
                                     HPatientRecord record, const char* study, const std::vector<std::string>& names,
                                     std::string& folder) {
  record.study->TAG_StudyID = study;
  record.series->TAG_SeriesID = std::string(study) + ".1";
  EXPECT_TRUE(archives->AddExam(record, reporter));
  const HPatientQueryRecord key = MakeQueryRecord(record);
  EXPECT_TRUE(archives->GetSeriesFolder(key, folder));
  for (const std::string& name : names) {
    HExamFileRecord file;
    file.TAG_PatientIndex = key.patientIndex;
    file.TAG_StudyIndex = key.studyIndex;
    file.TAG_SeriesIndex = key.seriesIndex;
    file.TAG_ExamFiles = name;
    file.TAG_ImgType = 1;
    EXPECT_TRUE(archives->AddExamFile(file));
    root.WriteFile(folder + "\\" + name, "frame");
  }
  return key;
}
}  // namespace

// Whole exams go in the archive's transaction, each under a savepoint: one
// that cannot go entirely stays as it was (rows and every file), those before
// it are committed with their files gone, and a rollback brings the exams of
// the open transaction back with their files.
TEST_F(PatientTest, WholeExamsAreDeletedEntirelyOrNotAtAll) {
  HPatientArchives* archives = HPatientArchivesManager::Instance()->GetDefaultArchives(&reporter);
  ASSERT_NE(archives, nullptr);
  struct Exam {
    const char* patient;
    const char* study;
    HPatientQueryRecord key;
    std::string folder;
  } exams[] = {{"VET-1", "1.1", {}, {}}, {"VET-1", "1.2", {}, {}}, {"VET-2", "2.1", {}, {}}, {"VET-3", "3.1", {}, {}}};
  for (Exam& e : exams) e.key = AddExamWithFiles(root, &reporter, archives, Patient(e.patient), e.study, {"A.SFR", "B.SFR", "C.MFR"}, e.folder);
  const std::string rows =
      "SELECT p.TAG_PatientID || ':' || group_concat(s.TAG_SeriesID) FROM PatientBasicInfo p JOIN PatientSeriesInfo s "
      "USING (TAG_PatientIndex) GROUP BY p.TAG_PatientIndex ORDER BY 1; SELECT count(*) FROM ExamFiles;"
      "SELECT count(*) FROM PatientStudyInfo;";
  auto files = [&](const Exam& e) {
    std::string names;
    if (std::filesystem::is_directory(root.Host(e.folder)))
      for (const char* n : {"A.SFR", "B.SFR", "C.MFR"})
        names += std::filesystem::exists(root.Host(e.folder + "\\" + n)) ? n : "";
    return names;
  };
  ASSERT_EQ(Sql(rows), "VET-1:1.1.1,1.2.1\nVET-2:2.1.1\nVET-3:3.1.1\n12\n4\n");
  {
    const Undeletable stuck(root.Host(exams[2].folder + "\\B.SFR"));
    if (!stuck.Works()) GTEST_SKIP() << "no way to make a file undeletable here";
    ASSERT_TRUE(archives->BeginTransaction());
    EXPECT_TRUE(archives->DeleteExam(exams[0].key));
    // VET-2's exam has a file that cannot go: it stays whole, and the first
    // deletion is committed.
    EXPECT_FALSE(archives->DeleteExam(exams[2].key));
    EXPECT_EQ(Sql(rows), "VET-1:1.2.1\nVET-2:2.1.1\nVET-3:3.1.1\n9\n3\n");
    EXPECT_EQ(files(exams[0]), "");
    EXPECT_EQ(files(exams[2]), "A.SFRB.SFRC.MFR");
    EXPECT_FALSE(std::filesystem::exists(root.Host(exams[0].folder)));
    // Deleted, then rolled back: rows and files are back.
    EXPECT_TRUE(archives->DeleteExam(exams[3].key));
    EXPECT_EQ(files(exams[3]), "");
    EXPECT_TRUE(archives->EndTransaction(false) == false);
  }
  EXPECT_EQ(Sql(rows), "VET-1:1.2.1\nVET-2:2.1.1\nVET-3:3.1.1\n9\n3\n");
  EXPECT_EQ(files(exams[3]), "A.SFRB.SFRC.MFR");
  EXPECT_FALSE(std::filesystem::exists(root.Host(exams[3].folder + "_bak")));

  // Held by another thread: refused. The last exams of a patient take the
  // study and patient rows with them and leave no folder behind.
  std::thread([&] {
    HPatientArchives* other = HPatientArchivesManager::Instance()->GetArchivesByPath(kFolder, &reporter);
    int32_t p = 0, st = 0, se = 0;
    EXPECT_TRUE(HPatientArchivesManager::Instance()->FindAndLockExam(other, "VET-3", "3.1", "3.1.1", p, st, se));
    HPatientArchivesManager::Instance()->ReleaseArchives(other);
  }).join();
  ASSERT_TRUE(archives->BeginTransaction());
  EXPECT_FALSE(archives->DeleteExam(exams[3].key));
  EXPECT_TRUE(archives->DeleteExam(exams[1].key));
  EXPECT_TRUE(archives->DeleteExam(exams[2].key));
  EXPECT_TRUE(archives->EndTransaction(true));
  HPatientArchivesManager::Instance()->UnlockExam(kFolder, exams[3].key.seriesIndex);
  EXPECT_EQ(Sql(rows + "PRAGMA integrity_check;"), "VET-3:3.1.1\n3\n1\nok\n");
  for (int i : {1, 2}) EXPECT_FALSE(std::filesystem::exists(root.Host(exams[i].folder))) << i;
  EXPECT_EQ(files(exams[3]), "A.SFRB.SFRC.MFR");
  HPatientArchivesManager::Instance()->ReleaseArchives(archives);
}

// With the recycle bin on, deleted exams and files keep their files and move
// their rows into the bin, one item each with rows of its own; deleting items
// for good removes the files, then the rows, and stops at a file that cannot
// go with the items before it gone.
TEST_F(PatientTest, TheRecycleBinKeepsDeletedExamsAndFilesUntilEmptied) {
  HPatientArchives* archives = HPatientArchivesManager::Instance()->GetDefaultArchives(&reporter);
  ASSERT_NE(archives, nullptr);
  HDBSession* session = archives->GetSession();
  // An older layout of the bin's tables: made anew when the bin is switched on.
  ASSERT_TRUE(session->Execute("CREATE TABLE PatientSeriesInfoBak (TAG_SeriesIndex INTEGER PRIMARY KEY)"));
  EXPECT_FALSE(HRecycleArchives::TablesConsistent(session));
  EXPECT_FALSE(archives->HasRecycleBin());
  ASSERT_TRUE(archives->EnableRecycleBin(true));
  EXPECT_TRUE(HRecycleArchives::TablesConsistent(session));
  EXPECT_EQ(Sql("SELECT name FROM pragma_table_info('PatientSeriesInfoBak') ORDER BY cid DESC LIMIT 1;"
                "SELECT name FROM pragma_table_info('ExamFilesBak') ORDER BY cid DESC LIMIT 1;"
                "SELECT count(*) FROM sqlite_master WHERE name LIKE '%Bak' AND type = 'table';"),
            "SeDeleteDateTime\nFileDeleteDateTime\n7\n");

  struct Exam {
    const char* patient;
    const char* study;
    int files;
    HPatientQueryRecord key;
    std::string folder;
  } exams[] = {{"BIN-1", "1.1", 2, {}, {}}, {"BIN-1", "1.2", 0, {}, {}}, {"BIN-2", "2.1", 3, {}, {}}};
  for (Exam& e : exams) {
    std::vector<std::string> names;
    for (int i = 0; i < e.files; ++i) names.push_back("F" + std::to_string(i) + ".SFR");
    e.key = AddExamWithFiles(root, &reporter, archives, Patient(e.patient), e.study, names, e.folder);
  }
  ASSERT_TRUE(archives->BeginTransaction());
  EXPECT_TRUE(archives->DeleteExam(exams[0].key));
  EXPECT_TRUE(archives->DeleteExam(exams[1].key));
  ASSERT_TRUE(archives->EndTransaction(true));
  EXPECT_TRUE(archives->DeleteExamFiles(exams[2].key, {exams[2].folder + "\\F0.SFR", exams[2].folder + "\\F2.SFR"}));

  const std::string state =
      "SELECT group_concat(TAG_PatientID) FROM PatientBasicInfo; SELECT group_concat(TAG_ExamFiles) FROM ExamFiles;"
      "SELECT TAG_ImageNumber FROM PatientSeriesInfo;"
      "SELECT count(*) FROM PatientBasicInfoBak; SELECT count(*) FROM PatientStudyInfoBak;"
      "SELECT s.TAG_SeriesID || ':' || (IFNULL(s.SeDeleteDateTime, 0) > 0) || ':' || IFNULL(f.TAG_ExamFiles, '') || ':' || "
      "(IFNULL(f.FileDeleteDateTime, 0) > 0) FROM PatientSeriesInfoBak s JOIN ExamFilesBak f USING (TAG_SeriesIndex) "
      "ORDER BY f.ROWID;";
  EXPECT_EQ(Sql(state), "BIN-2\nF1.SFR\n1\n4\n4\n1.1.1:1:F0.SFR:0\n1.1.1:1:F1.SFR:0\n1.2.1:1::0\n2.1.1:0:F0.SFR:1\n"
                        "2.1.1:0:F2.SFR:1\n");
  for (const std::string& kept : {exams[0].folder + "\\F0.SFR", exams[2].folder + "\\F0.SFR"})
    EXPECT_TRUE(std::filesystem::exists(root.Host(kept))) << kept;

  // Newest first: the two files, then the exam without files, then the exam.
  std::vector<PatientElement> items;
  archives->GetRecycleBin()->ListItems(items);
  std::string listed;
  for (const PatientElement& e : items)
    listed += e.patientId + "/" + e.seriesId + "/" + (e.fileNames.empty() ? "" : e.fileNames[0]) + " ";
  EXPECT_EQ(listed, "BIN-2/2.1.1/F2.SFR BIN-2/2.1.1/F0.SFR BIN-1/1.2.1/ BIN-1/1.1.1/ ");
  ASSERT_EQ(items.size(), 4u);

  {
    const Undeletable stuck(root.Host(exams[0].folder + "\\F1.SFR"));
    if (!stuck.Works()) GTEST_SKIP() << "no way to make a file undeletable here";
    EXPECT_FALSE(archives->GetRecycleBin()->DeleteItems(items));
    EXPECT_EQ(Sql("SELECT group_concat(TAG_SeriesID) FROM PatientSeriesInfoBak;"), "1.1.1\n");
    EXPECT_FALSE(std::filesystem::exists(root.Host(exams[2].folder + "\\F0.SFR")));
    EXPECT_TRUE(std::filesystem::exists(root.Host(exams[0].folder + "\\F1.SFR")));
  }
  // Switched off: emptied first, files and folders included.
  EXPECT_TRUE(archives->GetRecycleBin()->SetEnabled(false));
  EXPECT_FALSE(archives->HasRecycleBin());
  EXPECT_FALSE(archives->GetRecycleBin()->HasItems());
  EXPECT_FALSE(std::filesystem::exists(root.Host(exams[0].folder)));
  EXPECT_TRUE(std::filesystem::exists(root.Host(exams[2].folder + "\\F1.SFR")));
  EXPECT_EQ(Sql("SELECT count(*) FROM ExamFilesBak; PRAGMA integrity_check;"), "0\nok\n");
  HPatientArchivesManager::Instance()->ReleaseArchives(archives);
}

namespace {
// The rows the bin's screen takes at a time.
constexpr int32_t kBinPageRows = 100;
// The restore's question as a test answers it: every code asked is kept.
int32_t g_restoreAnswer = HRecycleArchives::kAnswerStop;
bool g_restoreAll = false;
std::vector<int32_t> g_restoreCodes;
int32_t AnswerRestore(int32_t code, uint8_t* all) {
  g_restoreCodes.push_back(code);
  *all = g_restoreAll ? 1 : 0;
  return g_restoreAnswer;
}

struct RestoreQuestion {
  RestoreQuestion() {
    g_restoreCodes.clear();
    g_restoreAll = false;
    PatientDataSettings::Instance().restoreConflict = &AnswerRestore;
  }
  ~RestoreQuestion() { PatientDataSettings::Instance().restoreConflict = nullptr; }
};

std::vector<PatientElement> BinItems(HPatientArchives* archives) {
  std::vector<PatientElement> items;
  archives->GetRecycleBin()->ListItems(items);
  return items;
}
}  // namespace

// Items whose animal the archive no longer knows come back without a
// question under new keys, their files where they were; a file goes back
// into its exam, which counts it again; the bin is empty afterwards.
TEST_F(PatientTest, BinItemsOfUnknownAnimalsAndFilesComeBackUnasked) {
  HPatientArchives* archives = HPatientArchivesManager::Instance()->GetDefaultArchives(&reporter);
  ASSERT_NE(archives, nullptr);
  ASSERT_TRUE(archives->EnableRecycleBin(true));
  const RestoreQuestion question;
  std::string folders[3];
  const HPatientQueryRecord a = AddExamWithFiles(root, &reporter, archives, Patient("R-1", "Rex"), "1.1",
                                                 {"F0.SFR", "F1.SFR"}, folders[0]);
  const HPatientQueryRecord b = AddExamWithFiles(root, &reporter, archives, Patient("R-2"), "2.1", {}, folders[1]);
  const HPatientQueryRecord c =
      AddExamWithFiles(root, &reporter, archives, Patient("R-3"), "3.1", {"G0.SFR", "G1.SFR"}, folders[2]);
  const std::string before = Sql("SELECT TAG_PatientID || ':' || TAG_PatientsLastName FROM PatientBasicInfo ORDER BY TAG_PatientID;"
                                 "SELECT group_concat(TAG_ExamFiles) FROM (SELECT TAG_ExamFiles FROM ExamFiles ORDER "
                                 "BY TAG_ExamFiles);");
  ASSERT_TRUE(archives->BeginTransaction());
  ASSERT_TRUE(archives->DeleteExam(a));
  ASSERT_TRUE(archives->DeleteExam(b));
  ASSERT_TRUE(archives->EndTransaction(true));
  ASSERT_TRUE(archives->DeleteExamFiles(c, {folders[2] + "\\G1.SFR"}));
  ASSERT_EQ(Sql("SELECT count(*) FROM PatientSeriesInfo; SELECT TAG_ImageNumber FROM PatientSeriesInfo;"), "1\n1\n");

  std::vector<size_t> restored;
  int32_t steps = 0;
  const std::vector<PatientElement> items = BinItems(archives);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(archives->GetRecycleBin()->RestoreItems(items, [&](size_t i) { restored.push_back(i); }, [&] { ++steps; }),
            HRecycleArchives::kRestored);
  EXPECT_EQ(restored, (std::vector<size_t>{0, 1, 2}));
  EXPECT_EQ(steps, 4);
  EXPECT_TRUE(g_restoreCodes.empty());
  EXPECT_EQ(Sql("SELECT TAG_PatientID || ':' || TAG_PatientsLastName FROM PatientBasicInfo ORDER BY TAG_PatientID;"
                "SELECT group_concat(TAG_ExamFiles) FROM (SELECT TAG_ExamFiles FROM ExamFiles ORDER BY TAG_ExamFiles);"),
            before);
  // Each exam names its own folder again, and its files are there.
  EXPECT_EQ(Sql("SELECT p.TAG_PatientID || ':' || se.TAG_ImageNumber || ':' || st.TAG_StudyPath || '\\' || "
                "se.TAG_SeriesPath FROM PatientSeriesInfo se JOIN PatientStudyInfo st USING (TAG_StudyIndex) JOIN "
                "PatientBasicInfo p ON p.TAG_PatientIndex = se.TAG_PatientIndex ORDER BY p.TAG_PatientID;"),
            "R-1:2:" + folders[0].substr(folders[0].find("PATIENTDATA\\") + 12) + "\nR-2:0:" +
                folders[1].substr(folders[1].find("PATIENTDATA\\") + 12) + "\nR-3:2:" +
                folders[2].substr(folders[2].find("PATIENTDATA\\") + 12) + "\n");
  for (const std::string& file : {folders[0] + "\\F0.SFR", folders[0] + "\\F1.SFR", folders[2] + "\\G1.SFR"})
    EXPECT_EQ(root.ReadFile(file), "frame") << file;
  EXPECT_EQ(Sql("SELECT (SELECT count(*) FROM PatientBasicInfoBak) + (SELECT count(*) FROM ExamFilesBak) + "
                "(SELECT count(*) FROM PatientSeriesInfoBak); PRAGMA integrity_check;"),
            "0\nok\n");
  // Nothing to restore still runs its transaction and fails.
  steps = 0;
  EXPECT_EQ(archives->GetRecycleBin()->RestoreItems({}, nullptr, [&] { ++steps; }), HRecycleArchives::kFailed);
  EXPECT_EQ(steps, 1);
  HPatientArchivesManager::Instance()->ReleaseArchives(archives);
}

// An exam deleted into the bin and registered again: the restore asks, and
// the answer decides what the archive holds afterwards.
TEST_F(PatientTest, ABinExamThatExistsAgainIsRestoredAsTheAnswerSays) {
  HPatientArchives* archives = HPatientArchivesManager::Instance()->GetDefaultArchives(&reporter);
  ASSERT_NE(archives, nullptr);
  ASSERT_TRUE(archives->EnableRecycleBin(true));
  const struct {
    int32_t answer, result;
    const char* files;  // the animal's exams' files afterwards, exam by exam
    int32_t binItems;
  } cases[] = {
      {HRecycleArchives::kAnswerLeave, HRecycleArchives::kSkipped, "N0.SFR", 1},
      {HRecycleArchives::kAnswerStop, HRecycleArchives::kStopped, "N0.SFR", 1},
      {HRecycleArchives::kAnswerReplace, HRecycleArchives::kRestored, "X0.SFR,X1.SFR", 0},
      {HRecycleArchives::kAnswerMerge, HRecycleArchives::kRestored, "N0.SFR,X0.SFR,X1.SFR", 0},
      {HRecycleArchives::kAnswerRestore, HRecycleArchives::kRestored, "N0.SFR|X0.SFR,X1.SFR", 0},
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string id = "C-" + std::to_string(++n), study = std::to_string(n) + ".1";
    SCOPED_TRACE(id);
    std::string oldFolder, newFolder;
    const HPatientQueryRecord old =
        AddExamWithFiles(root, &reporter, archives, Patient(id.c_str()), study.c_str(), {"X0.SFR", "X1.SFR"}, oldFolder);
    ASSERT_TRUE(archives->BeginTransaction());
    ASSERT_TRUE(archives->DeleteExam(old));
    ASSERT_TRUE(archives->EndTransaction(true));
    AddExamWithFiles(root, &reporter, archives, Patient(id.c_str()), study.c_str(), {"N0.SFR"}, newFolder);
    ASSERT_NE(oldFolder, newFolder);
    const RestoreQuestion question;
    g_restoreAnswer = c.answer;
    EXPECT_EQ(archives->GetRecycleBin()->RestoreItems(BinItems(archives), nullptr, nullptr), c.result);
    EXPECT_EQ(g_restoreCodes, std::vector<int32_t>{HRecycleArchives::kExamExists});
    const std::string where = " WHERE p.TAG_PatientID = '" + id + "'";
    EXPECT_EQ(Sql("SELECT group_concat(names, '|') FROM (SELECT group_concat(f.TAG_ExamFiles) AS names FROM "
                  "(SELECT * FROM ExamFiles ORDER BY TAG_ExamFiles) f JOIN PatientBasicInfo p USING "
                  "(TAG_PatientIndex)" + where + " GROUP BY f.TAG_SeriesIndex ORDER BY f.TAG_SeriesIndex);"),
              std::string(c.files) + "\n");
    // Every exam counts exactly the files it lists, and they are on disk.
    EXPECT_EQ(Sql("SELECT count(*) FROM PatientSeriesInfo se JOIN PatientBasicInfo p USING (TAG_PatientIndex)" + where +
                  " AND se.TAG_ImageNumber <> (SELECT count(*) FROM ExamFiles f WHERE f.TAG_SeriesIndex = "
                  "se.TAG_SeriesIndex);"),
              "0\n");
    EXPECT_EQ(static_cast<int32_t>(BinItems(archives).size()), c.binItems);
    EXPECT_EQ(Sql("SELECT count(*) FROM PatientBasicInfo p" + where + ";"), "1\n");
    if (c.answer == HRecycleArchives::kAnswerMerge) {
      for (const char* name : {"X0.SFR", "X1.SFR", "N0.SFR"}) EXPECT_EQ(root.ReadFile(newFolder + "\\" + name), "frame");
      EXPECT_FALSE(std::filesystem::exists(root.Host(oldFolder)));
      // The merged files continue the exam's instance numbers.
      EXPECT_EQ(Sql("SELECT group_concat(TAG_InstanceNumber) FROM (SELECT f.TAG_InstanceNumber FROM ExamFiles f JOIN "
                    "PatientBasicInfo p USING (TAG_PatientIndex)" + where + " ORDER BY f.TAG_InstanceNumber);"),
                "0,1,2\n");
    }
    if (c.answer == HRecycleArchives::kAnswerReplace) {
      EXPECT_FALSE(std::filesystem::exists(root.Host(newFolder)));
      EXPECT_EQ(root.ReadFile(oldFolder + "\\X1.SFR"), "frame");
    }
    // Cleared for the next case.
    archives->GetRecycleBin()->EmptyAll();
  }
  EXPECT_EQ(Sql("PRAGMA integrity_check;"), "ok\n");
  HPatientArchivesManager::Instance()->ReleaseArchives(archives);
}

// Answers kept for all: a merge ticked for all merges the next conflicting
// exam unasked; the open exam is never replaced without asking again.
TEST_F(PatientTest, KeptAnswersHoldForTheRestOfTheRestoreButNotForTheOpenExam) {
  HPatientArchives* archives = HPatientArchivesManager::Instance()->GetDefaultArchives(&reporter);
  ASSERT_NE(archives, nullptr);
  ASSERT_TRUE(archives->EnableRecycleBin(true));
  for (const char* id : {"K-1", "K-2", "K-3"}) {
    std::string folder;
    const HPatientQueryRecord key = AddExamWithFiles(root, &reporter, archives, Patient(id), id, {"X0.SFR"}, folder);
    ASSERT_TRUE(archives->BeginTransaction());
    ASSERT_TRUE(archives->DeleteExam(key));
    ASSERT_TRUE(archives->EndTransaction(true));
    AddExamWithFiles(root, &reporter, archives, Patient(id), id, {"N0.SFR"}, folder);
  }
  {
    const RestoreQuestion question;
    g_restoreAnswer = HRecycleArchives::kAnswerMerge;
    g_restoreAll = true;
    EXPECT_EQ(archives->GetRecycleBin()->RestoreItems(BinItems(archives), nullptr, nullptr), HRecycleArchives::kRestored);
    EXPECT_EQ(g_restoreCodes, std::vector<int32_t>{HRecycleArchives::kExamExists});
    EXPECT_EQ(Sql("SELECT count(*) FROM ExamFiles; SELECT count(*) FROM PatientSeriesInfo;"), "6\n3\n");
  }
  // K-1 is the exam open on the machine: a replace for all asks again for it.
  std::string folder;
  for (const char* id : {"K-1", "K-2"}) {
    ASSERT_TRUE(archives->BeginTransaction());
    HPatientQueryRecord key;
    key.seriesIndex = archives->FindSeriesIndex(archives->FindStudyIndex(archives->FindPatientIndex(id), id),
                                                (std::string(id) + ".1").c_str());
    ASSERT_TRUE(archives->DeleteExam(key));
    ASSERT_TRUE(archives->EndTransaction(true));
    AddExamWithFiles(root, &reporter, archives, Patient(id), id, {"M0.SFR"}, folder);
  }
  archives->GetRecycleBin()->SetActiveExamIds("K-1", "K-1.1");
  const RestoreQuestion question;
  g_restoreAnswer = HRecycleArchives::kAnswerReplace;
  g_restoreAll = true;
  // Newest first: K-2 is asked (and replaced), K-1 asked again as the open exam.
  EXPECT_EQ(archives->GetRecycleBin()->RestoreItems(BinItems(archives), nullptr, nullptr), HRecycleArchives::kRestored);
  EXPECT_EQ(g_restoreCodes, (std::vector<int32_t>{HRecycleArchives::kExamExists, HRecycleArchives::kOpenExam}));
  archives->GetRecycleBin()->SetActiveExamIds("", "");
  HPatientArchivesManager::Instance()->ReleaseArchives(archives);
}

// The bin's screen reads the bin a hundred rows at a time, newest first: a
// bin of 250 items gives 100, 100 and 50 rows, then none.
TEST_F(PatientTest, TheBinIsListedInPagesNewestFirst) {
  HPatientArchives* archives = HPatientArchivesManager::Instance()->GetDefaultArchives(&reporter);
  ASSERT_NE(archives, nullptr);
  ASSERT_TRUE(archives->EnableRecycleBin(true));
  std::string rows = "BEGIN;";
  for (int i = 1; i <= 250; ++i) {
    const std::string n = std::to_string(i);
    rows += "INSERT INTO PatientBasicInfoBak (TAG_PatientIndex, TAG_PatientID, TAG_PatientsLastName) VALUES (" + n +
            ", 'P-" + n + "', 'Dog" + n + "');"
            "INSERT INTO PatientStudyInfoBak (TAG_StudyIndex, TAG_PatientIndex, TAG_StudyID) VALUES (" + n + ", " + n +
            ", 'S-" + n + "');"
            "INSERT INTO PatientSeriesInfoBak (TAG_SeriesIndex, TAG_PatientIndex, TAG_StudyIndex, TAG_SeriesID, "
            "SeDeleteDateTime) VALUES (" + n + ", " + n + ", " + n + ", 'E-" + n + "', " + n + ");"
            "INSERT INTO ExamFilesBak (TAG_PatientIndex, TAG_StudyIndex, TAG_SeriesIndex" +
            std::string(i % 2 ? ", TAG_ExamFiles, FileDeleteDateTime" : "") + ") VALUES (" + n + ", " + n + ", " + n +
            (i % 2 ? ", 'F" + n + ".SFR', " + n : std::string()) + ");";
  }
  Sql(rows + "COMMIT;");
  std::vector<HRecycleItemRecord> entries;
  std::vector<int32_t> pages;
  for (int32_t page; (page = archives->GetRecycleBin()->ListEntries(entries, static_cast<int32_t>(entries.size()),
                                                                    kBinPageRows)) > 0;)
    pages.push_back(page);
  EXPECT_EQ(pages, (std::vector<int32_t>{100, 100, 50}));
  ASSERT_EQ(entries.size(), 250u);
  EXPECT_EQ(entries.front().patientId, "P-250");
  EXPECT_EQ(entries.back().patientId, "P-1");
  // An odd one is a file, an even one an exam.
  EXPECT_FALSE(entries[0].image);
  EXPECT_TRUE(entries[1].image);
  EXPECT_EQ(entries[1].fileNames, std::vector<std::string>{"F249.SFR"});
  EXPECT_EQ(entries[1].deleteTime, 249);
  EXPECT_EQ(entries[1].lastName, "Dog249");
  HPatientArchivesManager::Instance()->ReleaseArchives(archives);
}

// An exam whose animal was registered again under its ID: with the same
// names, sex and birth it joins that animal unasked; with a different name
// the restore asks (code 2) and Yes puts it under the animal the archive
// holds, No leaves it in the bin.
TEST_F(PatientTest, ABinExamOfAnAnimalRegisteredAgainJoinsItOrIsAskedAbout) {
  HPatientArchives* archives = HPatientArchivesManager::Instance()->GetDefaultArchives(&reporter);
  ASSERT_NE(archives, nullptr);
  ASSERT_TRUE(archives->EnableRecycleBin(true));
  const struct {
    const char* id;
    const char* nameAgain;
    int32_t answer;
    std::vector<int32_t> asked;
    const char* exams;  // the animal's exams afterwards
    size_t binItems;
  } cases[] = {
      {"D-1", "Rex", HRecycleArchives::kAnswerLeave, {}, "1\n2\n", 0},
      {"D-2", "Other", HRecycleArchives::kAnswerRestore, {HRecycleArchives::kPatientDiffers}, "1\n2\n", 0},
      {"D-3", "Other", HRecycleArchives::kAnswerLeave, {HRecycleArchives::kPatientDiffers}, "1\n1\n", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    std::string folder;
    const HPatientQueryRecord old =
        AddExamWithFiles(root, &reporter, archives, Patient(c.id, "Rex"), (std::string(c.id) + ".1").c_str(), {"X0.SFR"}, folder);
    ASSERT_TRUE(archives->BeginTransaction());
    ASSERT_TRUE(archives->DeleteExam(old));
    ASSERT_TRUE(archives->EndTransaction(true));
    AddExamWithFiles(root, &reporter, archives, Patient(c.id, c.nameAgain), (std::string(c.id) + ".2").c_str(), {"N0.SFR"},
                     folder);
    const RestoreQuestion question;
    g_restoreAnswer = c.answer;
    archives->GetRecycleBin()->RestoreItems(BinItems(archives), nullptr, nullptr);
    EXPECT_EQ(g_restoreCodes, c.asked);
    const std::string where = "(SELECT TAG_PatientIndex FROM PatientBasicInfo WHERE TAG_PatientID = '" + std::string(c.id) + "')";
    EXPECT_EQ(Sql("SELECT count(*) FROM PatientBasicInfo WHERE TAG_PatientID = '" + std::string(c.id) +
                  "'; SELECT count(*) FROM PatientSeriesInfo WHERE TAG_PatientIndex = " + where + ";"),
              c.exams);
    EXPECT_EQ(BinItems(archives).size(), c.binItems);
    archives->GetRecycleBin()->EmptyAll();
  }
  HPatientArchivesManager::Instance()->ReleaseArchives(archives);
}

namespace {

// A folder counts as a patient-data folder by its database or by the older
// marker "DBFILE.DBF", the names in any case; opened to be written, a
// marked folder gets its database beside the marker, which stays as it was.
TEST_F(PatientTest, TheOlderMarkerFileMakesAFolderAPatientDataFolderInAnyCase) {
  const struct {
    const char* file;
    bool marker, database;
  } cases[] = {{"DBFILE.DBF", true, true},  {"dbfile.dbf", true, true}, {"PATIENTINFO.UDB", false, true},
               {"patientinfo.udb", false, true}, {"DBFILE.BAK", false, false}};
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string folder = "E:\\ARCHIVE" + std::to_string(n++);
    root.WriteFile(folder + "\\" + c.file, "older");
    EXPECT_EQ(HPatientArchivesManager::HasOlderDatabaseMarker(folder), c.marker);
    EXPECT_EQ(HPatientArchivesManager::IsArchivesFolder(folder), c.database);
  }
  RecordingReporter reporter;
  HPatientArchives* archives = HPatientArchivesManager::Instance()->GetArchives("E:\\ARCHIVE1", &reporter);
  ASSERT_NE(archives, nullptr);
  HPatientArchivesManager::Instance()->ReleaseArchives(archives);
  EXPECT_TRUE(std::filesystem::exists(root.Host("E:\\ARCHIVE1\\PATIENTINFO.UDB")));
  EXPECT_EQ(root.ReadFile("E:\\ARCHIVE1\\dbfile.dbf"), "older");
  EXPECT_EQ(RunProgram({"sqlite3", root.Host("E:\\ARCHIVE1\\PATIENTINFO.UDB"), "PRAGMA quick_check;"}).out, "ok\n");
}

}  // namespace
