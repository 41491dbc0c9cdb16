// The background copy of the patient database and what rests on it: a
// read-only copy per weekday that sqlite3 finds whole and equal to the
// database, the file check that finds orphans and missing tables, the
// restore of a dd-damaged database from its copy (at opening, or at the
// next opening when a read found the damage), and the exit's removal of
// the backup folder.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "PatientTestSupport.h"
#include "zivudid/component/patient/HPatientArchivesCheck.h"

namespace {

namespace fs = std::filesystem;
constexpr const char* kBackup = "D:\\T7\\BACKUP";

class DatabaseBackup : public PatientTest {
 public:
  void SetUp() override {
    HPatientManager::StartupSettings().backupFolder = kBackup;
    PatientTest::SetUp();
  }
  void TearDown() override {
    HHostPatientArchivesCheck::DestroyInstance();
    PatientTest::TearDown();
    HPatientManager::StartupSettings().backupFolder.clear();
    PatientDataSettings::Instance().backupFolder.clear();
  }

 protected:
  // A committed exam of a new patient: the default database changed.
  void AddPatient(const char* id) {
    HPatientArchives* archives = HPatientArchivesManager::Instance()->GetDefaultArchives(&reporter);
    ASSERT_NE(archives, nullptr);
    HPatientRecord record = Patient(id, "Rex");
    record.study->TAG_StudyID = GenerateDicomUid();
    record.series->TAG_SeriesID = GenerateDicomUid();
    ASSERT_TRUE(archives->AddExam(record, &reporter));
    HPatientArchivesManager::Instance()->ReleaseArchives(archives);
  }
  std::string Copy(int weekday) const {
    return root.Host(std::string(kBackup) + "\\" + std::to_string(weekday) + "\\PATIENTINFO_BAK.UDB");
  }
  static std::string Shell(const std::string& file, const std::string& command) {
    return RunProgram({"sqlite3", file, command}).out;
  }
  static void SetDay(int32_t year, int32_t month, int32_t day) {
    CurrentDateTime() = HDateTime(HDate::HDateYMD(year, month, day), HTime::HTimeHMS(12, 0, 0, 0));
  }
};

TEST_F(DatabaseBackup, EachWeekdayGetsAReadOnlyCopyThatSqliteFindsWholeAndEqual) {
  HHostPatientArchivesCheck* check = HHostPatientArchivesCheck::GetInstance();
  EXPECT_FALSE(check->BackupPatientDatabase()) << "nothing changed yet";
  AddPatient("VET-1");
  EXPECT_TRUE(check->IsBackupDue()) << "a commit of the default database";
  // Friday 1 June 2012.
  ASSERT_TRUE(check->BackupPatientDatabase());
  EXPECT_FALSE(check->IsBackupDue());
  ASSERT_TRUE(fs::exists(Copy(5)));
  EXPECT_EQ(fs::status(Copy(5)).permissions() &
                (fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write),
            fs::perms::none);
  EXPECT_EQ(Shell(Copy(5), "PRAGMA integrity_check;"), "ok\n");
  EXPECT_EQ(Shell(Copy(5), ".dump"), Shell(DatabaseFile(), ".dump"));
  EXPECT_FALSE(fs::exists(root.Host(std::string(kBackup) + "\\5\\temporary.UDB")));
  const auto written = fs::last_write_time(Copy(5));
  EXPECT_FALSE(check->BackupPatientDatabase()) << "no change since";
  EXPECT_EQ(fs::last_write_time(Copy(5)), written);

  // The read-only copy of the same day is replaced by the newer one.
  AddPatient("VET-2");
  ASSERT_TRUE(check->BackupPatientDatabase());
  EXPECT_EQ(Shell(Copy(5), "SELECT TAG_PatientID FROM PatientBasicInfo ORDER BY 1;"), "VET-1\nVET-2\n");

  // Sunday's folder is 7, Monday's 1; the list starts at today's weekday
  // and goes back.
  for (auto [day, weekday] : {std::pair{3, 7}, std::pair{4, 1}}) {
    SetDay(2012, 6, day);
    AddPatient(("VET-" + std::to_string(day * 10)).c_str());
    ASSERT_TRUE(check->BackupPatientDatabase());
    EXPECT_TRUE(fs::exists(Copy(weekday))) << weekday;
  }
  std::vector<std::string> copies;
  ASSERT_EQ(HHostPatientArchivesCheck::ListPatientDatabaseBackups(copies), 3);
  EXPECT_EQ(copies, (std::vector<std::string>{std::string(kBackup) + "\\1\\PATIENTINFO_BAK.UDB",
                                              std::string(kBackup) + "\\7\\PATIENTINFO_BAK.UDB",
                                              std::string(kBackup) + "\\5\\PATIENTINFO_BAK.UDB"}));
}

// At shut-down the database is compacted once half its pages or more are
// unused, and backed up either way.
TEST_F(DatabaseBackup, ShutDownCompactsOnlyAHalfUnusedDatabaseAndThenCopiesIt) {
  AddPatient("VET-1");
  Shell(DatabaseFile(), "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<400) "
                        "INSERT INTO PatientStudyInfoEx SELECT i, i, 0, 0, hex(randomblob(500)) FROM n;");
  const auto count = [&](const char* pragma) { return std::stoi(Shell(DatabaseFile(), pragma)); };
  Shell(DatabaseFile(), "DELETE FROM PatientStudyInfoEx WHERE TAG_TreeID <= 120;");
  const int32_t unused = count("PRAGMA freelist_count;");
  ASSERT_GT(unused, 0);
  ASSERT_LT(2 * unused, count("PRAGMA page_count;"));
  CompactAndBackUp(&reporter, true);
  EXPECT_EQ(count("PRAGMA freelist_count;"), unused) << "under half unused: left as it is";
  EXPECT_TRUE(fs::exists(Copy(5)));
  EXPECT_EQ(Shell(Copy(5), "SELECT count(*) FROM PatientStudyInfoEx;"), "280\n");

  Shell(DatabaseFile(), "DELETE FROM PatientStudyInfoEx;");
  ASSERT_GE(2 * count("PRAGMA freelist_count;"), count("PRAGMA page_count;"));
  AddPatient("VET-2");
  CompactAndBackUp(&reporter, false);
  EXPECT_EQ(count("PRAGMA freelist_count;"), 0);
  EXPECT_EQ(Shell(DatabaseFile(), "PRAGMA integrity_check;"), "ok\n");
  EXPECT_EQ(Shell(Copy(5), ".dump"), Shell(DatabaseFile(), ".dump"));
}

TEST_F(DatabaseBackup, TheWorkerCopiesOnRequestAndStopsWhenAsked) {
  AddPatient("VET-1");
  HHostPatientArchivesCheck* check = HHostPatientArchivesCheck::GetInstance();
  check->SetPagesPerStep(1);
  check->Start(nullptr);
  check->RequestBackup();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!fs::exists(Copy(5)) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_TRUE(fs::exists(Copy(5)));
  while (check->IsBackupBusy() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(Shell(Copy(5), "SELECT TAG_PatientID FROM PatientBasicInfo;"), "VET-1\n");
  bool ended = check->Stop();
  while (!ended && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ended = check->Stop();  // asking again adds no second stop
  }
  EXPECT_TRUE(ended);
  check->Shutdown();
}

TEST_F(DatabaseBackup, TheFileCheckFindsOrphansAndMissingTablesAndOnlyReportsThem) {
  AddPatient("VET-1");
  HPatientArchivesManager::ReleaseInstance();
  const std::string before = Shell(DatabaseFile(), ".dump");
  std::string fault;
  EXPECT_TRUE(CheckPatientDatabaseFile("D:\\T7\\PATIENTDATA\\PATIENTINFO.UDB", true, &fault)) << fault;
  struct Case {
    const char* sql;
    const char* fault;
  } cases[] = {
      {"INSERT INTO PatientStudyInfo (TAG_PatientIndex, TAG_StudyID) VALUES (99, 'orphan');",
       "a study without its patient"},
      {"INSERT INTO PatientSeriesInfo (TAG_PatientIndex, TAG_StudyIndex, TAG_SeriesID) VALUES (1, 98, 'orphan');",
       "a series without its study"},
      {"DROP TABLE HistMeasTable;", "table HistMeasTable"},
      {"ALTER TABLE ExamFiles ADD COLUMN Extra INTEGER;", "table ExamFiles"},
      {"CREATE TABLE ExamFilesBak (TAG_ExamFileIndex INTEGER PRIMARY KEY);", "recycle tables"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    const std::string file = root.Host("D:\\T7\\CHECK.UDB");
    fs::copy_file(DatabaseFile(), file, fs::copy_options::overwrite_existing);
    ASSERT_EQ(RunProgram({"sqlite3", file, c.sql}).status, 0);
    const std::string damaged = Shell(file, ".dump");
    EXPECT_FALSE(CheckPatientDatabaseFile("D:\\T7\\CHECK.UDB", true, &fault));
    EXPECT_EQ(fault, c.fault);
    EXPECT_EQ(Shell(file, ".dump"), damaged) << "the check changes nothing";
  }
  EXPECT_EQ(Shell(DatabaseFile(), ".dump"), before);
}

TEST_F(DatabaseBackup, ADdDamagedDatabaseIsRestoredFromItsCopyAndTheDamagedFileKept) {
  AddPatient("VET-1");
  ASSERT_TRUE(HHostPatientArchivesCheck::GetInstance()->BackupPatientDatabase());
  AddPatient("VET-2");  // after the copy: lost with the damage
  HPatientManager::ReleaseInstance();
  ASSERT_EQ(RunProgram({"dd", "if=/dev/zero", "of=" + DatabaseFile(), "bs=64", "count=1", "conv=notrunc"}).status, 0);
  const std::string damaged = RunProgram({"md5sum", DatabaseFile()}).out.substr(0, 32);
  manager = HPatientManager::Instance();
  HPatientArchives* archives = HPatientArchivesManager::Instance()->GetDefaultArchives(&reporter);
  ASSERT_NE(archives, nullptr);
  EXPECT_GT(archives->FindPatientIndex("VET-1"), 0);
  EXPECT_EQ(archives->FindPatientIndex("VET-2"), 0);
  const auto* notify = dynamic_cast<HPatientArchivesEventNotify*>(archives->GetSession()->GetEngine()->GetNotify());
  ASSERT_NE(notify, nullptr);
  EXPECT_TRUE(notify->WasDamageHandled()) << "the check after the failed opening mended it";
  HPatientArchivesManager::Instance()->ReleaseArchives(archives);
  EXPECT_EQ(reporter.messages,
            std::vector<std::string>{"The damaged patient database was replaced by its latest backup."});
  EXPECT_TRUE(reporter.errors.empty());
  ASSERT_TRUE(fs::exists(DatabaseFile() + ".damaged"));
  EXPECT_EQ(RunProgram({"md5sum", DatabaseFile() + ".damaged"}).out.substr(0, 32), damaged);
  EXPECT_EQ(Shell(DatabaseFile(), "PRAGMA integrity_check;"), "ok\n");
  EXPECT_TRUE(fs::exists(Copy(5))) << "the copy stays";
}

// No sound copy: the damaged file is kept aside as it was and a new empty
// database, every table at the current version, takes its place.
TEST_F(DatabaseBackup, WithoutASoundCopyADamagedDatabaseIsKeptAsideAndReplacedByAnEmptyOne) {
  AddPatient("VET-1");
  ASSERT_TRUE(HHostPatientArchivesCheck::GetInstance()->BackupPatientDatabase());
  HPatientManager::ReleaseInstance();
  // The day's copy is damaged as well.
  fs::permissions(Copy(5), fs::perms::owner_write, fs::perm_options::add);
  for (const std::string& file : {DatabaseFile(), Copy(5)})
    ASSERT_EQ(RunProgram({"dd", "if=/dev/zero", "of=" + file, "bs=64", "count=1", "conv=notrunc"}).status, 0);
  const std::string damaged = RunProgram({"md5sum", DatabaseFile()}).out.substr(0, 32);
  manager = HPatientManager::Instance();
  // The start's first open has nobody to tell; the first who asks with a
  // reporter is told, once.
  HPatientArchives* archives = HPatientArchivesManager::Instance()->GetDefaultArchives(nullptr);
  ASSERT_NE(archives, nullptr);
  EXPECT_EQ(archives->FindPatientIndex("VET-1"), 0);
  for (int asked = 0; asked < 2; ++asked)
    EXPECT_EQ(HPatientArchivesManager::Instance()->GetDefaultArchives(&reporter), archives);
  HPatientArchivesManager::Instance()->ReleaseArchives(archives);
  EXPECT_EQ(reporter.warnings, std::vector<std::string>{"Warning PDB Damage"});
  EXPECT_EQ(RunProgram({"md5sum", DatabaseFile() + ".damaged"}).out.substr(0, 32), damaged);
  EXPECT_EQ(Shell(DatabaseFile(), "PRAGMA user_version; PRAGMA integrity_check;"), "10210\nok\n");
  std::string fault;
  EXPECT_TRUE(CheckPatientDatabaseFile((std::string(kFolder) + "\\PATIENTINFO.UDB").c_str(), true, &fault)) << fault;
  EXPECT_FALSE(fs::exists(root.Host(std::string(kFolder) + "\\TempCopy.PID")));
}

// A page past the header filled with garbage: the opening reads only the
// header, so its quick check is what finds the damage. With no sound copy
// the damaged file is set aside as it was and the user told, and a new
// database holds every row that still reads from it, whole by sqlite3's own
// check.
TEST_F(DatabaseBackup, APageDamagedPastTheHeaderIsFoundAtOpeningAndWhatStillReadsIsKept) {
  constexpr int kPatients = 60;
  for (int i = 0; i < kPatients; ++i) AddPatient(("VET-" + std::to_string(i)).c_str());
  HPatientManager::ReleaseInstance();
  fs::remove_all(root.Host(kBackup));
  ASSERT_EQ(Shell(DatabaseFile(), "PRAGMA page_size;"), "4096\n");
  {
    std::fstream file(DatabaseFile(), std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(8192);
    std::string garbage(4096, '\0');
    for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<char>((i * 2654435761u) >> 13);
    file.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
    ASSERT_TRUE(file.good());
  }
  ASSERT_NE(Shell(DatabaseFile(), "PRAGMA integrity_check;"), "ok\n");
  const std::string damaged = RunProgram({"md5sum", DatabaseFile()}).out.substr(0, 32);
  manager = HPatientManager::Instance();
  HPatientArchives* archives = HPatientArchivesManager::Instance()->GetDefaultArchives(&reporter);
  ASSERT_NE(archives, nullptr);
  int kept = 0;
  for (int i = 0; i < kPatients; ++i) kept += archives->FindPatientIndex(("VET-" + std::to_string(i)).c_str()) > 0;
  HPatientArchivesManager::Instance()->ReleaseArchives(archives);
  EXPECT_EQ(reporter.warnings,
            std::vector<std::string>{"The patient database was damaged and had no sound backup. What could still be "
                                     "read from it was kept; the damaged file was set aside as PATIENTINFO.UDB.damaged."});
  ASSERT_TRUE(fs::exists(DatabaseFile() + ".damaged"));
  EXPECT_EQ(RunProgram({"md5sum", DatabaseFile() + ".damaged"}).out.substr(0, 32), damaged);
  EXPECT_EQ(Shell(DatabaseFile(), "PRAGMA integrity_check;"), "ok\n");
  // The garbage fell on the patients' only page: their IDs come back from
  // their index, and with them every exam, which sqlite3 reads as well.
  EXPECT_EQ(kept, kPatients);
  EXPECT_EQ(Shell(DatabaseFile(), "SELECT COUNT(*) FROM PatientBasicInfo;"), std::to_string(kept) + "\n");
  EXPECT_EQ(Shell(DatabaseFile(), "SELECT COUNT(*) FROM PatientStudyInfo JOIN PatientSeriesInfo USING (TAG_StudyIndex);"),
            std::to_string(kPatients) + "\n");
  std::string fault;
  EXPECT_TRUE(CheckPatientDatabaseFile((std::string(kFolder) + "\\PATIENTINFO.UDB").c_str(), true, &fault)) << fault;
}

// A folder where the database file belongs: nothing can be kept, and the
// user hears so rather than finding the archive silently empty.
TEST_F(DatabaseBackup, AFolderInTheDatabasesPlaceIsToldAndLeftAsItIs) {
  HPatientManager::ReleaseInstance();
  fs::remove(DatabaseFile());
  fs::create_directories(DatabaseFile());
  manager = HPatientManager::Instance();
  EXPECT_EQ(HPatientArchivesManager::Instance()->GetDefaultArchives(&reporter), nullptr);
  EXPECT_EQ(reporter.errors, std::vector<std::string>{"The patient database cannot be opened: a folder stands in its "
                                                      "place. No patient data can be kept."});
  EXPECT_TRUE(fs::is_directory(DatabaseFile()));
}

// A page of the patients' table zeroed, the header whole: the database
// still opens, a read fails as corrupt, and the next who asks for the
// archive is told and the mark is left; the next opening restores the
// day's copy and keeps the damaged file. A report that finds the file
// whole leaves no mark.
TEST_F(DatabaseBackup, DamageFoundWhileRunningIsRepairedAtTheNextOpening) {
  for (int i = 0; i < 60; ++i) AddPatient(("VET-" + std::to_string(i)).c_str());
  ASSERT_TRUE(HHostPatientArchivesCheck::GetInstance()->BackupPatientDatabase());
  AddPatient("VET-LATE");  // after the copy: lost with the damage
  const std::string mark = root.Host(std::string(kFolder) + "\\PATIENTINFO_log.UDB");
  HPatientArchivesManager* archivesManager = HPatientArchivesManager::Instance();
  HPatientArchives* archives = archivesManager->GetDefaultArchives(&reporter);
  ASSERT_NE(archives, nullptr);
  archives->DamageSeen() = true;
  EXPECT_EQ(archivesManager->GetDefaultArchives(&reporter), archives);
  EXPECT_FALSE(fs::exists(mark)) << "a false alarm";
  EXPECT_TRUE(reporter.warnings.empty());

  // The root pages of the table and of its indexes.
  std::istringstream pages(Shell(DatabaseFile(), "PRAGMA page_size; SELECT rootpage FROM sqlite_master WHERE "
                                                 "tbl_name = 'PatientBasicInfo' AND rootpage > 1;"));
  int page = 0;
  pages >> page;
  // Damaged under the running program (the file's change counter moved on,
  // so that the engine reads its pages again): an opening would find it.
  for (int rootPage = 0; pages >> rootPage;)
    ASSERT_EQ(RunProgram({"dd", "if=/dev/zero", "of=" + DatabaseFile(), "bs=" + std::to_string(page),
                          "seek=" + std::to_string(rootPage - 1), "count=1", "conv=notrunc"})
                  .status,
              0);
  {
    std::fstream file(DatabaseFile(), std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(24);
    file.write("\x7f\x7f\x7f\x7f", 4);
    ASSERT_TRUE(file.good());
  }
  const std::string damaged = RunProgram({"md5sum", DatabaseFile()}).out.substr(0, 32);
  EXPECT_EQ(archives->FindPatientIndex("VET-1"), 0) << "the page cannot be read";
  EXPECT_EQ(HPatientArchivesManager::Instance()->GetDefaultArchives(&reporter), archives);
  EXPECT_TRUE(fs::exists(mark));
  EXPECT_EQ(reporter.warnings, std::vector<std::string>{"The patient database is damaged. It is repaired from its "
                                                        "latest backup when the system starts again."});
  EXPECT_TRUE(reporter.messages.empty());

  HPatientManager::ReleaseInstance();
  manager = HPatientManager::Instance();
  archives = HPatientArchivesManager::Instance()->GetDefaultArchives(&reporter);
  ASSERT_NE(archives, nullptr);
  EXPECT_GT(archives->FindPatientIndex("VET-1"), 0);
  EXPECT_EQ(archives->FindPatientIndex("VET-LATE"), 0);
  EXPECT_EQ(reporter.messages,
            std::vector<std::string>{"The damaged patient database was replaced by its latest backup."});
  EXPECT_FALSE(fs::exists(mark));
  EXPECT_EQ(RunProgram({"md5sum", DatabaseFile() + ".damaged"}).out.substr(0, 32), damaged);
  EXPECT_EQ(Shell(DatabaseFile(), "PRAGMA integrity_check;"), "ok\n");
}

// The reports that start the check: a corrupt file or no database at
// once, an I/O or open failure only when the next report repeats it, a busy
// file or a broken constraint never.
TEST_F(DatabaseBackup, OnlyCorruptionOrARepeatedReadOrOpenFailureStartsTheCheck) {
  HPatientArchives* archives = HPatientArchivesManager::Instance()->GetDefaultArchives(&reporter);
  ASSERT_NE(archives, nullptr);
  HDBEventNotify* notify = archives->GetSession()->GetEngine()->GetNotify();
  const struct {
    std::vector<int32_t> codes;
    bool starts;
  } cases[] = {{{11}, true},     {{26}, true},      {{10}, false},     {{10, 10}, true},     {{14, 14}, true},
               {{10, 14}, false}, {{5, 5}, false}, {{19, 19}, false}, {{10, 5, 10}, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.codes));
    notify->OnError(5, "busy", nullptr);  // nothing repeated before
    archives->DamageSeen() = false;
    for (int32_t code : c.codes) notify->OnError(code, "report", nullptr);
    EXPECT_EQ(archives->DamageSeen().load(), c.starts);
    EXPECT_FALSE(static_cast<HPatientArchivesEventNotify*>(notify)->WasDamageHandled()) << "no check ran yet";
  }
  archives->DamageSeen() = false;
  HPatientArchivesManager::Instance()->ReleaseArchives(archives);
  // The codes that may mean damage at all; a busy or refused statement not.
  for (const auto& [code, damage] : {std::pair{1, true}, std::pair{10, true}, std::pair{11, true},
                                     std::pair{14, true}, std::pair{26, true}, std::pair{5, false},
                                     std::pair{13, false}, std::pair{19, false}})
    EXPECT_EQ(IsDamageResultCode(code), damage) << code;
}

TEST_F(DatabaseBackup, TheBackupFolderGoesAtExitOnlyWhenItIsSafelyApart) {
  const std::string inside = root.Host(std::string(kBackup) + "\\5\\PATIENTINFO_BAK.UDB");
  fs::create_directories(fs::path(inside).parent_path());
  { std::ofstream(inside) << "copy"; }
  const std::string data = root.Host(std::string(kFolder) + "\\keep.txt");
  fs::create_directories(fs::path(data).parent_path());
  { std::ofstream(data) << "keep"; }
  // A link named as the backup folder, to a folder outside.
  const std::string outside = root.Host("E:\\ELSEWHERE\\keep.txt");
  fs::create_directories(fs::path(outside).parent_path());
  { std::ofstream(outside) << "keep"; }
  fs::create_directories(root.Host("D:\\LINKS"));
  fs::create_directory_symlink(fs::path(outside).parent_path(), root.Host("D:\\LINKS\\BACKUP"));
  struct Case {
    const char* folder;
    bool removed;
  } cases[] = {{"", false},           {"D:", false},         {"D:\\", false},
               {"T7\\BACKUP", false}, {kFolder, false},      {"D:\\T7", false},
               {"D:\\T7\\PATIENTDATA\\..\\BACKUP", false},   {"D:\\LINKS\\BACKUP", false},
               {kBackup, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    EXPECT_EQ(DeleteBackupFolder(c.folder, kFolder), c.removed);
  }
  EXPECT_FALSE(fs::exists(inside));
  EXPECT_TRUE(fs::exists(data));
  EXPECT_TRUE(fs::exists(outside));
}

}  // namespace
