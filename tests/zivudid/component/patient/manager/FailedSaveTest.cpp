// A save into the exam either leaves its file with its row, or leaves the
// database and the folder tree as they were: a quick exam started for a
// save that fails goes again, and the folders of new exams are claimed on
// disk, so that two programs adding exams to one database never share one.
#include <sys/stat.h>

#include <filesystem>
#include <set>

#include "PatientTestSupport.h"
#include "support/Unprivileged.h"
#include "zivudid/component/patient/HPatientFileAgent.h"
#include "zivudid/component/patient/HPatientFileSaveStrategy.h"
#include "zivudid/framework/commontool/tasks/HFileTool.h"

namespace {

namespace fs = std::filesystem;

// Every folder and file under the patient data folder but the database's
// own files.
std::set<std::string> Tree(const std::string& host) {
  std::set<std::string> found;
  for (const auto& e : fs::recursive_directory_iterator(host)) {
    const std::string name = e.path().filename().string();
    if (name.rfind("PATIENTINFO.UDB", 0) != 0) found.insert(fs::relative(e.path(), host).string());
  }
  return found;
}

class FailedSave : public PatientTest {
 protected:
  // Rows of the exam tables and the folder tree.
  std::string Rows() {
    return Sql("SELECT count(*) FROM PatientBasicInfo; SELECT count(*) FROM PatientStudyInfo;"
               "SELECT count(*) FROM PatientSeriesInfo; SELECT count(*) FROM ExamFiles;"
               "SELECT count(*) FROM HistMeasTable;");
  }
  std::set<std::string> Folders() { return Tree(root.Host(kFolder)); }
  // The next names (folders, quick-exam IDs) this program's clock and
  // counter give, as another program of the same clock could have taken.
  static std::set<std::string> NextNames(int32_t count) {
    char probe[32];
    MakeUniqueName(probe, sizeof probe);
    const int32_t next = std::stoi(std::string(probe + 14));
    std::set<std::string> names;
    for (int32_t n = 1; n <= count; ++n) {
      char name[32];
      std::snprintf(name, sizeof name, "%.14s%.4d", probe, (next + n) % 10000);
      names.insert(name);
    }
    return names;
  }
};

class FailingFileHandlers : public TestFileHandlers {
 public:
  bool SaveOwnImageFile(const int32_t*, int32_t, const char* path) override {
    // A writer that fails part way leaves its file behind for the caller.
    WriteBytes(path, "half");
    return false;
  }
};

TEST_F(FailedSave, AQuickExamStartedForAFailedSaveIsTakenBack) {
  HHostArchiveSaveStrategy host;
  // The database exists with an earlier exam, so that there is something
  // to keep.
  ASSERT_TRUE(manager->SaveExamFile(1, &host, 0, &reporter));
  ASSERT_TRUE(manager->EndExam(&reporter, EXAM_OP_END_QUIET));
  HPatientRecord anonymous = Patient("");
  ASSERT_TRUE(manager->NewExam(&anonymous, &reporter, nullptr, EXAM_OP_NEW));
  const std::string rows = Rows();
  const std::set<std::string> folders = Folders();
  const HPatientRecord before = Current();

  FailingFileHandlers failing;
  SetPatientFileHandler(&failing);
  for (int32_t type : {1, 2}) {
    SCOPED_TRACE(type);
    EXPECT_FALSE(manager->SaveExamFile(type, &host, 0, &reporter));
    EXPECT_EQ(Rows(), rows);
    EXPECT_EQ(Folders(), folders);
    EXPECT_EQ(Current().basic->TAG_PatientID, before.basic->TAG_PatientID) << "back to the anonymous exam";
    EXPECT_EQ(manager->GetStateId(), 2);
  }
  // The next save that works starts its quick exam as ever.
  SetPatientFileHandler(&files);
  ASSERT_TRUE(manager->SaveExamFile(1, &host, 0, &reporter));
  EXPECT_EQ(Sql("SELECT count(*) FROM PatientSeriesInfo; SELECT count(*) FROM ExamFiles;"), "2\n2\n");
}

TEST_F(FailedSave, AFailedSaveIntoARegisteredExamKeepsTheExam) {
  HHostArchiveSaveStrategy host;
  HPatientRecord exam = Patient("KEEP");
  ASSERT_TRUE(manager->NewExam(&exam, &reporter, nullptr, EXAM_OP_NEW));
  const std::string rows = Rows();
  const std::set<std::string> folders = Folders();
  FailingFileHandlers failing;
  SetPatientFileHandler(&failing);
  EXPECT_FALSE(manager->SaveExamFile(1, &host, 0, &reporter));
  SetPatientFileHandler(&files);
  EXPECT_EQ(Rows(), rows);
  EXPECT_EQ(Folders(), folders) << "the exam's folder stays, the half-written file does not";
  EXPECT_EQ(Current().basic->TAG_PatientID, "KEEP");
}

// Another program of the same clock took the names this one would give
// next: the new exam's folders are others, and nothing of the other
// program's is touched.
TEST_F(FailedSave, NewExamFoldersAreNeverSharedWithAnotherWriter) {
  HPatientArchivesManager::Instance()->GetDefaultArchives(&reporter);
  const std::set<std::string> taken = NextNames(6);
  for (const std::string& name : taken) root.WriteFile(std::string(kFolder) + "\\" + name + "\\OTHER.SFR", name);
  HPatientRecord exam = Patient("MINE");
  ASSERT_TRUE(manager->NewExam(&exam, &reporter, nullptr, EXAM_OP_NEW));
  const std::string patientFolder = Sql("SELECT TAG_PatientPath FROM PatientBasicInfo WHERE TAG_PatientID = 'MINE';");
  ASSERT_FALSE(patientFolder.empty());
  EXPECT_EQ(taken.count(patientFolder.substr(0, patientFolder.size() - 1)), 0u) << patientFolder;
  for (const std::string& name : taken) {
    EXPECT_EQ(root.ReadFile(std::string(kFolder) + "\\" + name + "\\OTHER.SFR"), name);
    size_t entries = 0;
    for (const auto& e : fs::directory_iterator(root.Host(std::string(kFolder) + "\\" + name))) {
      (void)e;
      ++entries;
    }
    EXPECT_EQ(entries, 1u) << name << " holds only the other program's file";
  }
  HHostArchiveSaveStrategy host;
  ASSERT_TRUE(manager->SaveExamFile(1, &host, 0, &reporter));
  EXPECT_EQ(Sql("SELECT count(*) FROM ExamFiles;"), "1\n");
}

// The quick exam's patient ID comes from the same clock and counter: one
// another program already gave its patient is passed by, so that a quick
// exam never files its pictures under another program's patient.
TEST_F(FailedSave, QuickExamIdsAreNeverAnotherProgramsPatients) {
  HPatientArchivesManager::Instance()->GetDefaultArchives(&reporter);
  const std::set<std::string> taken = NextNames(3);
  for (const std::string& id : taken)
    Sql("INSERT INTO PatientBasicInfo (TAG_PatientID, TAG_PatientPath) VALUES ('" + id + "', 'P" + id + "');");
  ASSERT_EQ(Sql("SELECT count(*) FROM PatientBasicInfo;"), "3\n");
  ASSERT_TRUE(manager->NewAnonymousExam(&reporter));
  EXPECT_EQ(taken.count(Current().basic->TAG_PatientID), 0u) << Current().basic->TAG_PatientID;
  EXPECT_EQ(Sql("SELECT count(*) FROM PatientBasicInfo;"), "4\n");
}

// On a write-protected drive a save cannot start its exam: it says so and
// changes nothing.
TEST_F(FailedSave, ASaveOnAWriteProtectedDriveSaysSo) {
  HPatientArchivesManager::Instance()->GetDefaultArchives(&reporter);
  HPatientManager::ReleaseInstance();
  HPatientArchivesManager::ReleaseInstance();
  const std::set<std::string> folders = Folders();
  for (const std::string& path : {root.Path(), root.Host("D:\\"), root.Host("D:\\T7")})
    ASSERT_EQ(chmod(path.c_str(), 0755), 0);
  for (const auto& e : fs::recursive_directory_iterator(root.Host(kFolder)))
    ASSERT_EQ(chmod(e.path().c_str(), e.is_directory() ? 0555 : 0444), 0);
  ASSERT_EQ(chmod(root.Host(kFolder).c_str(), 0555), 0);
  {
    UnprivilegedFiles user;
    manager = HPatientManager::Instance();
    HHostArchiveSaveStrategy host;
    for (int32_t press = 0; press < 2; ++press) EXPECT_FALSE(manager->SaveExamFile(2, &host, 0, &reporter));
    HPatientManager::ReleaseInstance();
    HPatientArchivesManager::ReleaseInstance();
  }
  ASSERT_EQ(chmod(root.Host(kFolder).c_str(), 0755), 0);
  EXPECT_EQ(reporter.errors, std::vector<std::string>(2, "Generate folder failed. No enough space or disk is in "
                                                          "write-protect."));
  EXPECT_EQ(Folders(), folders);
  EXPECT_EQ(Sql("SELECT count(*) FROM PatientBasicInfo;"), "0\n");
  manager = HPatientManager::Instance();
}

}  // namespace

// A reserve larger than the disk leaves no room: the new exam is stored
// with its low-space notice, and a save into it is refused before anything
// is written.
TEST_F(FailedSave, ADataDriveWithNoRoomAboveItsReserveRefusesTheSave) {
  HHostArchiveSaveStrategy host;
  HPatientRecord exam = Patient("ROOM");
  ASSERT_TRUE(manager->NewExam(&exam, &reporter, nullptr, EXAM_OP_NEW));
  EXPECT_TRUE(reporter.messages.empty());
  ASSERT_TRUE(manager->EndExam(&reporter, EXAM_OP_END_QUIET));
  UseConfig("PatDiskDeadLine=100000000\n");
  HPatientRecord next = Patient("FULL");
  ASSERT_TRUE(manager->NewExam(&next, &reporter, nullptr, EXAM_OP_NEW));
  EXPECT_EQ(reporter.messages, std::vector<std::string>{"FreeSpace Less Warning"});
  const std::string rows = Rows();
  const std::set<std::string> folders = Folders();
  EXPECT_FALSE(manager->SaveExamFile(1, &host, 0, &reporter));
  EXPECT_EQ(reporter.errors,
            std::vector<std::string>{"Operation failed. No enough space. Please clean the disk and retry."});
  EXPECT_EQ(Rows(), rows);
  EXPECT_EQ(Folders(), folders);
  HEnvironmentConfig::Instance().Reset();
}
