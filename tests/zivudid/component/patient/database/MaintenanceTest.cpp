#include <gtest/gtest.h>
#include <signal.h>

#include "DBTestSupport.h"
#include "zivudid/component/patient/database/HDBMaintenance.h"
#include "zivudid/component/patient/database/HPatientTables.h"
#include "zivudid/component/patient/database/HSqliteManage.h"

namespace {

// The patient tables as the archive registers them, and the hook's calls.
class Maintenance : public HDBMaintenance {
 public:
  explicit Maintenance(HDBSession* session) : HDBMaintenance(session) {
    AddPatientDatabaseTables(*this);
    Row().MachineType = "T7";
    Row().FileType = 21;
    Row().FileStrType = ".PID";
  }
  bool UpgradeTable(int32_t oldVersion, int32_t stored, const HDBTableDef& table) override {
    hooked += std::string(table.name) + ":" + std::to_string(stored) + " ";
    if (killIn == table.name) raise(SIGKILL);
    return failIn != table.name;
  }
  std::string hooked;
  std::string failIn;
  std::string killIn;
};

class MaintenanceTest : public DBTest {
 protected:
  std::string Rows() {
    return Sqlite(File("m.db"), "SELECT MachineType, FileType, FileStrType, FileDescription, PatientDBVersion FROM "
                                "PatientDBVersion ORDER BY FileDescription;");
  }
  // A database of version 10010: older columns and a single version row.
  void MakeOldDatabase() {
    Sqlite(File("m.db"),
           "CREATE TABLE PatientDBVersion (MachineType, FileType, FileStrType, FileDescription, PatientDBVersion);"
           "INSERT INTO PatientDBVersion VALUES ('T7', 21, '.PID', 'Patient database', 10010);"
           "CREATE TABLE PatientBasicInfo (TAG_PatientIndex INTEGER PRIMARY KEY, TAG_PatientID, TAG_PatientPath);"
           "INSERT INTO PatientBasicInfo VALUES (1, 'old', 'P1');"
           "PRAGMA user_version = 10010;");
  }
};

TEST_F(MaintenanceTest, CreatesEveryTableWithItsVersionRow) {
  HDBSession db(File("m.db").c_str());
  ASSERT_TRUE(db.CreateTable(PatientBasicInfo));
  Sqlite(File("m.db"), "INSERT INTO PatientBasicInfo (TAG_PatientID) VALUES ('kept');");
  Maintenance m(&db);
  ASSERT_TRUE(m.CreateSchema(kPatientDatabaseVersion));
  EXPECT_EQ(db.GetUserVersion(), kPatientDatabaseVersion);
  EXPECT_EQ(Rows(), "T7|21|.PID|ExamFiles|10120\nT7|21|.PID|HistMeasTable|10020\nT7|21|.PID|PatientBasicInfo|10210\n"
                    "T7|21|.PID|PatientDBVersion|10020\nT7|21|.PID|PatientSeriesInfo|10200\n"
                    "T7|21|.PID|PatientSeriesInfoEx|10050\nT7|21|.PID|PatientStudyInfo|10120\n"
                    "T7|21|.PID|PatientStudyInfoEx|10090\n");
  EXPECT_EQ(Sqlite(File("m.db"), "SELECT TAG_PatientID FROM PatientBasicInfo;"), "kept\n");
  ASSERT_TRUE(m.CreateSchema(kPatientDatabaseVersion));  // again: rows rewritten, not doubled
  EXPECT_EQ(Sqlite(File("m.db"), "SELECT count(*) FROM PatientDBVersion;"), "8\n");

  const HDBTableDef lower = {"patientbasicinfo", nullptr, 0, nullptr, 0, nullptr, nullptr, nullptr, 0,
                             nullptr, nullptr, nullptr, 0};
  EXPECT_EQ(m.GetTableVersion(&lower), 0);
  EXPECT_EQ(m.GetTableVersion(&PatientDBVersion), kVersionTableVersion);
}

TEST_F(MaintenanceTest, UpgradesAnOldDatabaseToTheCurrentVersion) {
  MakeOldDatabase();
  HDBSession db(File("m.db").c_str());
  Maintenance m(&db);
  int32_t stored = 0;
  ASSERT_TRUE(m.CheckTable(nullptr, stored));  // machine type matches
  EXPECT_EQ(stored, 10010);
  int32_t steps = 0;
  m.SetProgress([&](int32_t n) { steps += n; });
  ASSERT_TRUE(m.UpgradeSchema(10010, kPatientDatabaseVersion));
  EXPECT_EQ(steps, 10);
  // The single old row became the version table's own; every table was
  // handed to the hook with no stored version (the missing ones were made).
  EXPECT_EQ(m.hooked, "PatientBasicInfo:0 ");
  EXPECT_EQ(db.GetUserVersion(), kPatientDatabaseVersion);
  EXPECT_EQ(Sqlite(File("m.db"), "SELECT TAG_PatientIndex, TAG_PatientID, TAG_PatientPath, TAG_AnimalSpecies FROM "
                                 "PatientBasicInfo;"),
            "1|old|P1|0\n");
  EXPECT_EQ(Sqlite(File("m.db"), "SELECT count(*) FROM PatientDBVersion;"), "8\n");
  EXPECT_TRUE(db.TableMatchesDescriptor(PatientSeriesInfo));

  // Current now: nothing is hooked, the rows are rewritten.
  Maintenance again(&db);
  ASSERT_TRUE(again.UpgradeSchema(kPatientDatabaseVersion, kPatientDatabaseVersion));
  EXPECT_EQ(again.hooked, "");
  EXPECT_EQ(Sqlite(File("m.db"), "SELECT count(*) FROM PatientDBVersion;"), "8\n");
}

TEST_F(MaintenanceTest, ATableWithoutItsRowTakesTheVersionReadBeforeIt) {
  HDBSession db(File("m.db").c_str());
  Maintenance m(&db);
  ASSERT_TRUE(m.CreateSchema(kPatientDatabaseVersion));
  Sqlite(File("m.db"), "UPDATE PatientDBVersion SET PatientDBVersion = 10000 WHERE FileDescription = 'PatientBasicInfo';"
                       "DELETE FROM PatientDBVersion WHERE FileDescription = 'PatientStudyInfo';");
  Maintenance again(&db);
  ASSERT_TRUE(again.UpgradeSchema(10100, kPatientDatabaseVersion));
  EXPECT_EQ(again.hooked, "PatientBasicInfo:10000 PatientStudyInfo:10000 ");
}

TEST_F(MaintenanceTest, AFailingStepLeavesTheDatabaseAsItWas) {
  MakeOldDatabase();
  const std::string before = Snapshot(File("m.db"));
  {
    HDBSession db(File("m.db").c_str());
    Maintenance m(&db);
    m.failIn = "PatientBasicInfo";
    EXPECT_FALSE(m.UpgradeSchema(10010, kPatientDatabaseVersion));
  }
  EXPECT_EQ(Snapshot(File("m.db")), before);

  // A full disk fails the upgrade the same way.
  {
    HDBSession db(File("m.db").c_str());
    ASSERT_TRUE(db.Execute(("PRAGMA max_page_count = " + std::to_string(db.PageCount() + 1)).c_str()));
    Maintenance m(&db);
    EXPECT_FALSE(m.UpgradeSchema(10010, kPatientDatabaseVersion));
  }
  EXPECT_EQ(Snapshot(File("m.db")), before);

  // So does a kill in the middle of it.
  EXPECT_TRUE(KilledInChild([&] {
    HDBSession db(File("m.db").c_str());
    Maintenance m(&db);
    m.killIn = "PatientBasicInfo";
    m.UpgradeSchema(10010, kPatientDatabaseVersion);
  }));
  EXPECT_EQ(Snapshot(File("m.db")), before);
}

TEST_F(MaintenanceTest, AKillInTheMiddleOfATransactionLosesOnlyThatTransaction) {
  {
    HDBSession db(File("m.db").c_str());
    Maintenance m(&db);
    ASSERT_TRUE(m.CreateSchema(kPatientDatabaseVersion));
  }
  const std::string before = Snapshot(File("m.db"));
  EXPECT_TRUE(KilledInChild([&] {
    HDBSession db(File("m.db").c_str());
    db.BeginTransaction();
    for (int i = 0; i < 500; ++i) db.Execute("INSERT INTO ExamFiles (TAG_ExamFiles) VALUES ('x');");
    db.Execute("DELETE FROM PatientDBVersion;");
    raise(SIGKILL);
  }));
  EXPECT_EQ(Snapshot(File("m.db")), before);
}

// An engine whose compaction fails, as it does on a full disk.
class FailingVacuum : public HSqliteManage {
 public:
  FailingVacuum() : HSqliteManage(nullptr) {}
  int32_t Vacuum() override { return 13; }
};

TEST_F(MaintenanceTest, AFailedCompactionAfterTheCommitIsNoFailedUpgrade) {
  MakeOldDatabase();
  FailingVacuum engine;
  ASSERT_EQ(engine.Open(File("m.db").c_str()), 0);
  HDBSession db(&engine, nullptr);
  Maintenance m(&db);
  EXPECT_TRUE(m.UpgradeSchema(10010, kPatientDatabaseVersion));
  EXPECT_EQ(db.GetUserVersion(), kPatientDatabaseVersion);
}

TEST_F(MaintenanceTest, AnotherMachinesDatabaseIsRefusedWithOneMessage) {
  HDBSession db(File("m.db").c_str());
  {
    Maintenance m(&db);
    m.Row().MachineType = "T9";
    ASSERT_TRUE(m.CreateSchema(kPatientDatabaseVersion));
  }
  Maintenance m(&db);
  m.SetMessage("Patient Database isn't Match The Machine Type,It can't be Used!");
  int32_t stored = 0;
  EXPECT_FALSE(m.CheckTable(nullptr, stored));
  EXPECT_FALSE(m.CheckTable(nullptr, stored));
  ASSERT_EQ(host.warnings.size(), 1u);
  EXPECT_EQ(host.warnings[0], "Patient Database isn't Match The Machine Type,It can't be Used!");
}

TEST_F(MaintenanceTest, PatientTablesKeepTheirDefaultsAndJoin) {
  HDBSession db(File("m.db").c_str());
  Maintenance m(&db);
  ASSERT_TRUE(m.CreateSchema(kPatientDatabaseVersion));
  Sqlite(File("m.db"),
         "INSERT INTO PatientBasicInfo (TAG_PatientIndex, TAG_PatientID, TAG_PatientsSex) VALUES (1, 'A', 1);"
         "INSERT INTO PatientStudyInfo (TAG_PatientIndex, TAG_StudyIndex, TAG_StudyID) VALUES (1, 1, 'S1');"
         "INSERT INTO PatientSeriesInfo (TAG_PatientIndex, TAG_StudyIndex, TAG_SeriesIndex, TAG_SeriesID) "
         "VALUES (1, 1, 1, 'E1'), (1, 1, 2, 'E2');"
         "INSERT INTO HistMeasTable (TAG_SeriesIndex) VALUES (1);");
  EXPECT_EQ(Sqlite(File("m.db"), "SELECT TAG_ImageNumber, TAG_ClipNumber, TAG_MaxImgInstanceNumber, TAG_ExamStatus, "
                                 "TAG_IsFromWorklist, TAG_IsBackedUp, TAG_ExamType, TAG_ExamMode, TAG_ProbeId, "
                                 "TAG_IsMeasChanged, quote(TAG_PrimaryIndications), quote(TAG_SecondaryIndications) "
                                 "FROM PatientSeriesInfo WHERE TAG_SeriesIndex = 1;"),
            "0|0|0|0|0|0|0|0|0|0|''|''\n");
  EXPECT_EQ(Sqlite(File("m.db"), "SELECT Valid, ResultNo, Edit FROM HistMeasTable;"), "1|0|0\n");

  HPatientBrowserRow row;
  HObjectReader browser(PatientBrowserColumns(), kPatientBrowserColumnCount, &row);
  browser.SetOwnCursor(true);
  browser.SetCachedSelect(&PatientBrowserKind().select);
  HQueryExpression all(1);
  std::string seen;
  for (bool more = db.QueryRecords(&all, &browser); more; more = db.QueryRecords(nullptr, &browser))
    seen += row.TAG_SeriesID + "/" + row.TAG_StudyID + "/" + row.TAG_PatientID + std::to_string(row.TAG_PatientsSex) + " ";
  EXPECT_EQ(seen, "E1/S1/A1 E2/S1/A1 ");
}

}  // namespace
