// Backup, restore and move of exams between patient archives, as sqlite3
// and md5sum see the two trees: the copied rows equal their sources but
// for their keys and folders, the files are byte for byte the same, and an
// exam the destination holds already is overwritten, left or the transfer
// cancelled as the user answers.
#include <atomic>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "PatientTestSupport.h"
#include "zivudid/component/patient/HPatientTransfer.h"
#include "zivudid/framework/commontool/HStopwatch.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/peripheral/OpticalDiscFunc/HBurnMng.h"
#include "zivudid/peripheral/file/HDrvSymbol.h"
#include "zivudid/peripheral/file/HFileFind.h"
#include "zivudid/peripheral/file/HWinFile.h"

namespace {

namespace fs = std::filesystem;
constexpr const char* kUsbFolder = "F:\\T7\\PATIENTDATA";

std::deque<int32_t> g_answers;
std::vector<std::string> g_asked;
int32_t Answer(const char* patientId, const char*) {
  g_asked.emplace_back(patientId ? patientId : "");
  if (g_answers.empty()) return TRANS_CANCEL;
  const int32_t answer = g_answers.front();
  g_answers.pop_front();
  return answer;
}

// Columns that name where a row lives, not what it says.
constexpr const char* kPlaceColumns =
    "'TAG_PatientIndex','TAG_StudyIndex','TAG_SeriesIndex','TAG_ExamFileIndex','TAG_PatientPath','TAG_StudyPath',"
    "'TAG_SeriesPath','TAG_IsBackedUp','TAG_StoreClientStatus','TAG_TreeID'";

class PatientTransfer : public PatientTest {
 protected:
  void SetUp() override {
    PatientTest::SetUp();
    RecordApplicationThread();
    fs::create_directories(root.Host("F:\\"));
    HDrvSymbol::Instance().SetDriveKind('F', DRIVE_USB);
    HDrvSymbol::Instance().SetMounted('F', true);
    PatientDataSettings::Instance().copyConflict = &Answer;
    g_answers.clear();
    g_asked.clear();
    own = HPatientArchivesManager::Instance()->GetDefaultArchives(&reporter);
    ASSERT_NE(own, nullptr);
    for (int i = 0; i < 3; ++i) exams.push_back(AddExam(i));
  }
  void TearDown() override {
    PatientDataSettings::Instance().copyConflict = nullptr;
    HDrvSymbol::Instance().ResetToHostDefaults();
    PatientTest::TearDown();
  }

  // An exam of the machine's archive with files, measurements and
  // key/value rows of its own.
  HExamNodeData AddExam(int i) {
    const std::string n = std::to_string(i);
    HPatientRecord record = Patient(i < 2 ? "DOG-1" : "CAT-2", i < 2 ? "Rex" : "Tom");
    record.study->TAG_StudyID = "1.2." + n;
    record.series->TAG_SeriesID = "1.2." + n + ".1";
    record.series->TAG_Operator = "Dr A";
    EXPECT_TRUE(own->AddExam(record, &reporter));
    const HPatientQueryRecord key = MakeQueryRecord(record);
    std::string folder;
    EXPECT_TRUE(own->GetSeriesFolder(key, folder));
    for (int f = 0; f <= i; ++f) {
      HExamFileRecord file;
      file.TAG_PatientIndex = key.patientIndex;
      file.TAG_StudyIndex = key.studyIndex;
      file.TAG_SeriesIndex = key.seriesIndex;
      file.TAG_ExamFiles = "F" + n + std::to_string(f) + ".SFR";
      file.TAG_ImgType = 1;
      EXPECT_TRUE(own->AddExamFile(file));
      root.WriteFile(folder + "\\" + file.TAG_ExamFiles, "frame " + n + std::string(1000 * (f + 1), char('a' + f)));
    }
    const std::string s = std::to_string(key.seriesIndex), st = std::to_string(key.studyIndex);
    Sql("INSERT INTO HistMeasTable(TAG_PatientIndex,TAG_StudyIndex,TAG_SeriesIndex,DataId,Value) VALUES (" +
        std::to_string(key.patientIndex) + "," + st + "," + s + ",7,'v" + n + "');"
        "INSERT INTO PatientSeriesInfoEx(TAG_TreeID,TAG_UID,TAG_ParentUID,TAG_Tag,TAG_Value) VALUES (" + s +
        ",1,0,5,'series " + n + "');"
        "INSERT INTO PatientStudyInfoEx(TAG_TreeID,TAG_UID,TAG_ParentUID,TAG_Tag,TAG_Value) VALUES (" + st +
        ",1,0,6,'study " + n + "');");
    HExamListSource source(own);
    return source.GetExam(key.seriesIndex);
  }

  HTaskObject* Transfer(const std::vector<HExamNodeData>& chosen, const std::string& from, const std::string& to,
                        bool move) {
    HTaskObject* task = nullptr;
    EXPECT_TRUE(StartPatientTransfer({from, chosen}, to, move, &reporter, &task));
    return task;
  }

  std::string UsbFile() const { return root.Host(std::string(kUsbFolder) + "\\PATIENTINFO.UDB"); }
  // What the rows of a table say, in a stable order, without their places.
  std::string Content(const std::string& db, const std::string& table, const std::string& order) {
    const std::string columns =
        RunProgram({"sqlite3", db,
                    "SELECT group_concat(name) FROM pragma_table_info('" + table + "') WHERE name NOT IN (" +
                        kPlaceColumns + ");"})
            .out;
    return RunProgram({"sqlite3", db, "SELECT " + columns.substr(0, columns.size() - 1) + " FROM " + table +
                                          " ORDER BY " + order + ";"})
        .out;
  }
  static std::string Md5(const std::string& path) {
    const ProgramResult r = RunProgram({"md5sum", path});
    return r.status == 0 ? r.out.substr(0, 32) : "";
  }
  // Every file below the folder by its name, with its md5sum.
  static std::map<std::string, std::string> Files(const std::string& hostFolder) {
    std::map<std::string, std::string> out;
    if (!fs::exists(hostFolder)) return out;
    for (const auto& e : fs::recursive_directory_iterator(hostFolder))
      if (e.is_regular_file() && e.path().extension() == ".SFR") out[e.path().filename()] = Md5(e.path());
    return out;
  }

  HPatientArchives* own = nullptr;
  std::vector<HExamNodeData> exams;
};

const struct {
  const char* table;
  const char* order;
} kTables[] = {{"PatientBasicInfo", "TAG_PatientID"},    {"PatientStudyInfo", "TAG_StudyID"},
               {"PatientSeriesInfo", "TAG_SeriesID"},    {"ExamFiles", "TAG_ExamFiles"},
               {"HistMeasTable", "Value"},               {"PatientStudyInfoEx", "TAG_Value"},
               {"PatientSeriesInfoEx", "TAG_Value"}};

TEST_F(PatientTransfer, ABackupCopiesRowsAndFilesAndMarksTheSource) {
  HTaskObject* task = Transfer(exams, kFolder, kUsbFolder, false);
  EXPECT_EQ(task->GetState(), TASK_SUCCESS) << task->GetMessageText();
  EXPECT_EQ(task->GetType(), TRANS_KIND_BACKUP);
  EXPECT_TRUE(g_asked.empty());
  for (const auto& t : kTables) {
    const std::string copied = Content(UsbFile(), t.table, t.order);
    EXPECT_FALSE(copied.empty()) << t.table;
    EXPECT_EQ(copied, Content(DatabaseFile(), t.table, t.order)) << t.table;
  }
  // Every row points at its own exam's keys in the copy.
  EXPECT_EQ(Sql("SELECT TAG_IsBackedUp FROM PatientSeriesInfo;"), "1\n1\n1\n");
  EXPECT_EQ(RunProgram({"sqlite3", UsbFile(),
                        "SELECT count(*) FROM ExamFiles f JOIN PatientSeriesInfo se USING (TAG_SeriesIndex) "
                        "WHERE se.TAG_StudyIndex = f.TAG_StudyIndex AND se.TAG_PatientIndex = f.TAG_PatientIndex;"
                        "SELECT count(*) FROM PatientBasicInfo; SELECT TAG_IsBackedUp FROM PatientSeriesInfo;"})
                .out,
            "6\n2\n0\n0\n0\n");
  const auto sources = Files(root.Host(kFolder));
  EXPECT_EQ(sources.size(), 6u);
  EXPECT_EQ(Files(root.Host(kUsbFolder)), sources);
  // Restoring the drive's exams into an emptied machine archive brings the
  // same back; the drive's exams stay.
  for (const HExamNodeData& exam : exams) {
    ASSERT_TRUE(own->BeginTransaction());
    ASSERT_TRUE(own->DeleteExam(MakeQueryRecord(exam, kFolder)));
    ASSERT_TRUE(own->EndTransaction(true));
  }
  HPatientArchives* usb = HPatientArchivesManager::Instance()->GetArchivesByPath(kUsbFolder, &reporter);
  ASSERT_NE(usb, nullptr);
  HExamListSource onUsb(usb);
  std::vector<HExamNodeData> back;
  for (int32_t series = 1; series <= 3; ++series) back.push_back(onUsb.GetExam(series));
  HTaskObject* restore = Transfer(back, kUsbFolder, kFolder, false);
  EXPECT_EQ(restore->GetState(), TASK_SUCCESS) << restore->GetMessageText();
  EXPECT_EQ(restore->GetType(), TRANS_KIND_RESTORE);
  EXPECT_EQ(Files(root.Host(kFolder)), sources);
  EXPECT_EQ(Content(DatabaseFile(), "ExamFiles", "TAG_ExamFiles"), Content(UsbFile(), "ExamFiles", "TAG_ExamFiles"));
}

TEST_F(PatientTransfer, AMoveLeavesNothingBehind) {
  HTaskObject* task = Transfer({exams[0], exams[2]}, kFolder, kUsbFolder, true);
  EXPECT_EQ(task->GetState(), TASK_SUCCESS) << task->GetMessageText();
  EXPECT_EQ(Sql("SELECT TAG_SeriesID, TAG_IsBackedUp FROM PatientSeriesInfo; SELECT count(*) FROM ExamFiles;"),
            "1.2.1.1|0\n2\n");
  EXPECT_EQ(Files(root.Host(kFolder)).size(), 2u);
  EXPECT_EQ(Files(root.Host(kUsbFolder)).size(), 4u);
}

TEST_F(PatientTransfer, AnExamTheDestinationHoldsIsOverwrittenLeftOrTheTransferCancelled) {
  ASSERT_EQ(Transfer(exams, kFolder, kUsbFolder, false)->GetState(), TASK_SUCCESS);
  const std::string keys = "SELECT TAG_SeriesID, TAG_SeriesIndex, TAG_StudyIndex, TAG_PatientIndex FROM "
                           "PatientSeriesInfo ORDER BY TAG_SeriesID;";
  const std::string before = RunProgram({"sqlite3", UsbFile(), keys}).out;
  Sql("UPDATE PatientSeriesInfo SET TAG_Operator = 'Dr B';");
  const std::string operators = "SELECT TAG_Operator FROM PatientSeriesInfo ORDER BY TAG_SeriesID;";
  const struct {
    std::deque<int32_t> answers;
    size_t asked;
    const char* operators;
    int32_t cancelledFrom;  // the first exam task that ends cancelled
  } kCases[] = {
      {{TRANS_LEAVE, TRANS_OVERWRITE, TRANS_LEAVE}, 3, "Dr A\nDr B\nDr A\n", 3},
      {{TRANS_OVERWRITE_ALL}, 1, "Dr B\nDr B\nDr B\n", 3},
      {{TRANS_LEAVE_ALL}, 1, "Dr A\nDr A\nDr A\n", 3},
      // Cancel ends this exam and every later one; the first stays copied.
      {{TRANS_OVERWRITE, TRANS_CANCEL}, 2, "Dr B\nDr A\nDr A\n", 1},
      // A question nobody answers overwrites nothing.
      {{}, 1, "Dr A\nDr A\nDr A\n", 0},
  };
  for (const auto& c : kCases) {
    RunProgram({"sqlite3", UsbFile(), "UPDATE PatientSeriesInfo SET TAG_Operator = 'Dr A';"});
    g_answers = c.answers;
    g_asked.clear();
    HTaskObject* task = Transfer(exams, kFolder, kUsbFolder, false);
    // Cancelled exams leave the task list (a wholly cancelled transfer
    // goes with them, so it is not looked at).
    if (c.cancelledFrom > 0) {
      ASSERT_EQ(task->GetChildCount(), c.cancelledFrom) << c.operators;
      for (int32_t i = 0; i < c.cancelledFrom; ++i) EXPECT_EQ(task->GetChildEntry(i).state, TASK_SUCCESS) << i;
    }
    EXPECT_EQ(g_asked.size(), c.asked) << c.operators;
    EXPECT_EQ(RunProgram({"sqlite3", UsbFile(), operators}).out, c.operators);
    // Replaced exams keep their keys; no file is left twice.
    EXPECT_EQ(RunProgram({"sqlite3", UsbFile(), keys}).out, before);
    EXPECT_EQ(Files(root.Host(kUsbFolder)), Files(root.Host(kFolder)));
    EXPECT_EQ(RunProgram({"sqlite3", UsbFile(), "SELECT count(*) FROM ExamFiles; SELECT count(*) FROM HistMeasTable;"
                                                "SELECT count(*) FROM PatientSeriesInfoEx;"})
                  .out,
              "6\n3\n3\n");
  }
  // Without a question registered nothing is overwritten either.
  PatientDataSettings::Instance().copyConflict = nullptr;
  Sql("UPDATE PatientSeriesInfo SET TAG_Operator = 'Dr C';");
  EXPECT_EQ(Transfer(exams, kFolder, kUsbFolder, false)->GetState(), TASK_SUCCESS);
  EXPECT_EQ(RunProgram({"sqlite3", UsbFile(), operators}).out, "Dr A\nDr A\nDr A\n");
}

TEST_F(PatientTransfer, AnExamThatCannotBeCopiedFailsAloneAndLeavesNoFolder) {
  // The exam's source file is missing: that exam fails, the others copy.
  std::string folder;
  ASSERT_TRUE(own->GetSeriesFolder(MakeQueryRecord(exams[1], kFolder), folder));
  fs::remove(root.Host(folder + "\\F10.SFR"));
  HTaskObject* task = Transfer(exams, kFolder, kUsbFolder, false);
  EXPECT_EQ(task->GetState(), TASK_FAILED);
  EXPECT_EQ(task->GetChildEntry(1).state, TASK_FAILED);
  EXPECT_EQ(task->GetChildEntry(2).state, TASK_SUCCESS);
  EXPECT_EQ(RunProgram({"sqlite3", UsbFile(), "SELECT TAG_SeriesID FROM PatientSeriesInfo ORDER BY 1;"}).out,
            "1.2.0.1\n1.2.2.1\n");
  EXPECT_EQ(Files(root.Host(kUsbFolder)).size(), 4u);
  size_t folders = 0;
  for (const auto& e : fs::recursive_directory_iterator(root.Host(kUsbFolder))) folders += e.is_directory();
  // Two patients, two studies, two series.
  EXPECT_EQ(folders, 6u);
}

// A drive whose free space the test sets; the rest is the host's.
struct SizedDrive {
  static inline uint32_t freeKiB = 0;
  class Medium : public HWinFile {
   public:
    bool GetAvailableSpace(const char*, uint32_t& kib) override {
      kib = freeKiB;
      return true;
    }
  };
  static HMediumFile* Create() { return new Medium; }
  SizedDrive(char letter, uint32_t kib) {
    freeKiB = kib;
    HDrvSymbol::Instance().RegisterCreator(Create, 20);
    HDrvSymbol::Instance().SetFsType(letter, 20);
  }
};

// The exams' files take 1, 3 and 6 KiB. An exam that does not fit fails
// with the message and leaves nothing on the drive; a move keeps it at home.
TEST_F(PatientTransfer, AnExamTooBigForTheFreeSpaceFailsAndLosesNothing) {
  const struct {
    uint32_t freeKiB;
    bool move;
    std::vector<int32_t> states;
    const char* copied;
  } cases[] = {
      {0, true, {TASK_FAILED, TASK_FAILED, TASK_FAILED}, ""},
      {3, false, {TASK_SUCCESS, TASK_SUCCESS, TASK_FAILED}, "1.2.0.1\n1.2.1.1\n"},
  };
  const auto home = Files(root.Host(kFolder));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.freeKiB);
    // A folder of its own for each case: the archives stay open by path.
    const std::string to = "F:\\T7\\SPACE" + std::to_string(c.freeKiB);
    SizedDrive drive('F', c.freeKiB);
    HTaskObject* task = Transfer(exams, kFolder, to, c.move);
    std::vector<int32_t> states;
    for (int32_t i = 0; i < 3; ++i) states.push_back(task->GetChildEntry(i).state);
    EXPECT_EQ(states, c.states);
    EXPECT_EQ(task->GetChildEntry(2).child->GetMessageText(), "Destination has not enough space");
    EXPECT_EQ(RunProgram({"sqlite3", root.Host(to + "\\PATIENTINFO.UDB"),
                          "SELECT TAG_SeriesID FROM PatientSeriesInfo ORDER BY 1;"})
                  .out,
              c.copied);
    EXPECT_EQ(Files(root.Host(to)).size(), c.move ? 0u : 3u);
    EXPECT_EQ(Files(root.Host(kFolder)), home) << "the machine's exams stay";
    EXPECT_EQ(Sql("SELECT count(*) FROM PatientSeriesInfo;"), "3\n");
  }
  // On the machine's own drive its reserve is not free: 2 KiB above it fit
  // the first exam, not the second; the total grows exam by exam.
  SizedDrive machine('D', static_cast<uint32_t>(PatientDiskReserveKiB()) + 2);
  uint64_t needed = 0;
  EXPECT_EQ(CheckDestinationSpace(own, MakeQueryRecord(exams[0], kFolder), 'd', needed), nullptr);
  EXPECT_EQ(needed, 1u);
  needed = 0;
  EXPECT_STREQ(CheckDestinationSpace(own, MakeQueryRecord(exams[1], kFolder), 'D', needed),
               "Destination has not enough space");
  EXPECT_EQ(needed, 3u);
}

// Restoring into the machine's own archive when it holds as many patients,
// or exams, as allowed: a warning, and the exam comes back all the same.
TEST_F(PatientTransfer, ARestoreIntoTheMachinesFullArchiveWarnsAndGoesOn) {
  ASSERT_EQ(Transfer({exams[2]}, kFolder, kUsbFolder, false)->GetState(), TASK_SUCCESS);
  HPatientArchives* usb = HPatientArchivesManager::Instance()->GetArchivesByPath(kUsbFolder, &reporter);
  ASSERT_NE(usb, nullptr);
  const HExamNodeData back = HExamListSource(usb).GetExam(1);
  PatientDataSettings& settings = PatientDataSettings::Instance();
  struct PutBack {
    PatientDataSettings& settings;
    const PatientDataSettings saved = settings;
    ~PutBack() { settings = saved; }
  } putBack{settings};
  const struct {
    bool countPatients;
    int32_t patientLimit, examLimit;
    std::vector<std::string> warnings;
  } cases[] = {
      {true, 1, 0, {"The number of patients is too much!\nPlease clean it as soon as possible."}},
      {false, 1, 2, {"The number of exams is too much!\nPlease clean it as soon as possible."}},
      {true, 2, 1, {}},
  };
  for (const auto& c : cases) {
    // The machine holds one patient with two exams when the restore starts.
    ASSERT_TRUE(own->BeginTransaction());
    ASSERT_TRUE(own->DeleteExam(MakeQueryRecord(exams[2], kFolder)));
    ASSERT_TRUE(own->EndTransaction(true));
    settings.countPatients = c.countPatients;
    settings.patientLimit = c.patientLimit;
    settings.examLimit = c.examLimit;
    reporter.warnings.clear();
    HTaskObject* restore = Transfer({back}, kUsbFolder, kFolder, false);
    EXPECT_EQ(restore->GetState(), TASK_SUCCESS) << restore->GetMessageText();
    EXPECT_EQ(reporter.warnings, c.warnings) << c.countPatients << c.patientLimit << c.examLimit;
    exams[2] = HExamListSource(own).GetExam(
        std::stoi(Sql("SELECT TAG_SeriesIndex FROM PatientSeriesInfo WHERE TAG_SeriesID = '1.2.2.1';")));
  }
  HPatientArchivesManager::Instance()->ReleaseArchives(usb);
}

}  // namespace


// Onto a disc: one burn puts the exams' files and the disc's own database
// on it (isoinfo lists them; sqlite3 reads the database the program reads
// off the disc, and each row names a file that is on the disc with the
// source's bytes); the source exams count as backed up once burnt. A later
// backup adds its exam beside those the disc holds, in a session of its
// own, and a move replaces one there. Nothing of the staging stays on the
// hard disk.
TEST_F(PatientTransfer, ABackupOntoADiscBurnsTheExamsWithTheDiscsDatabase) {
  if (!ProgramAvailable("isoinfo")) GTEST_SKIP() << "isoinfo missing";
  BlankDiscInRecorder disc(root.Host("D:\\disc.img"));
  ASSERT_TRUE(disc.inserted);
  const std::string onDisc = "E:\\T7\\PATIENTDATA";
  HTaskObject* first = Transfer({exams[0], exams[1]}, kFolder, onDisc, false);
  EXPECT_EQ(first->GetState(), TASK_SUCCESS) << first->GetMessageText();
  EXPECT_EQ(first->GetType(), TRANS_KIND_DISC);
  const std::string listed = RunPeer({"isoinfo", "-J", "-l", "-i", disc.image});
  for (const char* name : {"F00.SFR", "F10.SFR", "F11.SFR", "PATIENTINFO.UDB"})
    EXPECT_NE(listed.find(name), std::string::npos) << name << "\n" << listed;
  EXPECT_EQ(Sql("SELECT TAG_IsBackedUp FROM PatientSeriesInfo ORDER BY TAG_SeriesIndex;"), "1\n1\n0\n");

  HTaskObject* second = Transfer({exams[2]}, kFolder, onDisc, false);
  EXPECT_EQ(second->GetState(), TASK_SUCCESS) << second->GetMessageText();
  const std::string copy = root.Path() + "/disc.udb";
  std::ofstream(copy, std::ios::binary) << ReadOffDisc(onDisc + "\\PATIENTINFO.UDB");
  EXPECT_EQ(RunProgram({"sqlite3", copy, "SELECT TAG_SeriesID FROM PatientSeriesInfo ORDER BY 1;"}).out,
            "1.2.0.1\n1.2.1.1\n1.2.2.1\n");
  const std::string files =
      RunProgram({"sqlite3", "-separator", "\\", copy,
                  "SELECT st.TAG_StudyPath, se.TAG_SeriesPath, f.TAG_ExamFiles FROM ExamFiles f JOIN PatientSeriesInfo "
                  "se USING (TAG_SeriesIndex) JOIN PatientStudyInfo st ON st.TAG_StudyIndex = se.TAG_StudyIndex;"})
          .out;
  const auto sources = Files(root.Host(kFolder));
  size_t found = 0;
  std::istringstream rows(files);
  for (std::string row; std::getline(rows, row); ++found) {
    const std::string bytes = ReadOffDisc(onDisc + "\\" + row);
    const std::string name = row.substr(row.rfind('\\') + 1);
    const std::string host = root.Path() + "/" + name;
    std::ofstream(host, std::ios::binary) << bytes;
    EXPECT_EQ(Md5(host), sources.at(name)) << row;
  }
  EXPECT_EQ(found, 6u);
  EXPECT_EQ(Sql("SELECT TAG_IsBackedUp FROM PatientSeriesInfo;"), "1\n1\n1\n");

  // Moved onto the disc, an exam it holds already is asked about, replaced
  // there under its keys and taken from the machine once burnt.
  g_answers = {TRANS_OVERWRITE};
  HTaskObject* move = Transfer({exams[0]}, kFolder, onDisc, true);
  EXPECT_EQ(move->GetState(), TASK_SUCCESS) << move->GetMessageText();
  EXPECT_EQ(g_asked, std::vector<std::string>{"DOG-1"});
  EXPECT_EQ(Sql("SELECT TAG_SeriesID FROM PatientSeriesInfo ORDER BY 1;"), "1.2.1.1\n1.2.2.1\n");
  std::ofstream(copy, std::ios::binary | std::ios::trunc) << ReadOffDisc(onDisc + "\\PATIENTINFO.UDB");
  EXPECT_EQ(RunProgram({"sqlite3", copy, "SELECT TAG_SeriesID FROM PatientSeriesInfo ORDER BY 1;"}).out,
            "1.2.0.1\n1.2.1.1\n1.2.2.1\n");
  const fs::path staging = root.Host(std::string(kFolder) + "\\TempCDROMArchives");
  EXPECT_TRUE(!fs::exists(staging) || fs::is_empty(staging));
}

// Onto a disc each exam is a row of its own with two steps, its staging
// and its burn; a staging that fails ends its burn step alike, the other
// exams burn, and the disc's folder hears once that the transfer is done.
TEST_F(PatientTransfer, EachExamOntoADiscIsStagedThenBurntAndAFailedStagingEndsItsBurnStep) {
  BlankDiscInRecorder disc(root.Host("D:\\disc.img"));
  ASSERT_TRUE(disc.inserted);
  std::string folder;
  ASSERT_TRUE(own->GetSeriesFolder(MakeQueryRecord(exams[1], kFolder), folder));
  fs::remove(root.Host(folder + "\\F10.SFR"));
  struct Done : HObject {
    explicit Done(HObject* parent) : HObject(parent, HObject::AutoId{}) {
      SubscribeMail(PATIENT_MAIL_EXAMS_PLACED, ANY_SENDER);
    }
    ~Done() override { UnsubscribeMail(PATIENT_MAIL_EXAMS_PLACED, ANY_SENDER); }
    void ProcessMail(HMessage& record) override {
      const auto* request = reinterpret_cast<const HPatientTransRequest*>(record.data);
      told.push_back(request->folder + ":" + std::to_string(request->exams.size()) + ":" +
                     (request->exams.empty() ? "" : request->exams[0].TAG_SeriesID));
    }
    std::vector<std::string> told;
  } done(manager);
  HTaskObject* task = Transfer({exams[0], exams[1]}, kFolder, "E:\\T7\\PATIENTDATA", false);
  ASSERT_EQ(task->GetChildCount(), 2);
  for (int32_t i = 0; i < 2; ++i) {
    HTaskObject* exam = task->GetChild(i);
    ASSERT_EQ(exam->GetChildCount(), 2) << i;
    EXPECT_FALSE(exam->HasIndependentChildren()) << i;
    auto* row = dynamic_cast<HPatientTaskInfo*>(exam->GetTaskInfo());
    ASSERT_NE(row, nullptr) << i;
    EXPECT_EQ(row->destination, "Disc Drive(E:)") << i;
    EXPECT_EQ(row->patientId, "DOG-1") << i;
  }
  HTaskObject* burnt = task->GetChild(0);
  EXPECT_EQ(burnt->GetState(), TASK_SUCCESS) << burnt->GetMessageText();
  EXPECT_EQ(burnt->GetChild(0)->GetState(), TASK_SUCCESS);
  EXPECT_EQ(burnt->GetChild(1)->GetState(), TASK_SUCCESS);
  HTaskObject* failed = task->GetChild(1);
  EXPECT_EQ(failed->GetChild(0)->GetState(), TASK_FAILED);
  EXPECT_EQ(failed->GetChild(0)->GetMessageText(), std::string("Specified file or directory does not exist."));
  EXPECT_EQ(failed->GetChild(1)->GetState(), TASK_FAILED);
  EXPECT_EQ(task->GetState(), TASK_FAILED);
  EXPECT_EQ(done.told, std::vector<std::string>{"E:\\T7\\PATIENTDATA:1:1.2.0.1"});
  // Only the burnt exam counts as backed up; the failed one is free again.
  EXPECT_EQ(Sql("SELECT TAG_IsBackedUp FROM PatientSeriesInfo ORDER BY TAG_SeriesIndex;"), "1\n0\n0\n");
  int32_t p = 0, st = 0, se = 0;
  EXPECT_TRUE(HPatientArchivesManager::Instance()->FindAndLockExam(own, "DOG-1", "1.2.1", "1.2.1.1", p, st, se));
  HPatientArchivesManager::Instance()->UnlockExam(kFolder, se);
}

// Moved onto a disc, a dozen exams leave the machine once burnt, and the
// screens hear of them ten at a time.
TEST_F(PatientTransfer, ADozenExamsMovedOntoADiscLeaveTheMachineAndAreToldTenAtATime) {
  BlankDiscInRecorder disc(root.Host("D:\\disc.img"));
  ASSERT_TRUE(disc.inserted);
  for (int i = 3; i < 12; ++i) exams.push_back(AddExam(i));
  struct Gone : HObject {
    explicit Gone(HObject* parent) : HObject(parent, HObject::AutoId{}) {
      SubscribeMail(PATIENT_MAIL_EXAMS_DELETED, ANY_SENDER);
    }
    ~Gone() override { UnsubscribeMail(PATIENT_MAIL_EXAMS_DELETED, ANY_SENDER); }
    void ProcessMail(HMessage& record) override {
      sizes.push_back(reinterpret_cast<const HPatientTransRequest*>(record.data)->exams.size());
      // What another reader of the database sees when a portion is told.
      left.push_back(count());
    }
    std::vector<size_t> sizes;
    std::vector<std::string> left;
    std::function<std::string()> count;
  } gone(manager);
  gone.count = [&] { return Sql("SELECT count(*) FROM PatientSeriesInfo;"); };
  HTaskObject* move = Transfer(exams, kFolder, "E:\\T7\\PATIENTDATA", true);
  EXPECT_EQ(move->GetState(), TASK_SUCCESS) << move->GetMessageText();
  EXPECT_EQ(gone.sizes, (std::vector<size_t>{10, 2}));
  EXPECT_EQ(gone.left, (std::vector<std::string>{"0\n", "0\n"})) << "told before the delete was committed";
  EXPECT_EQ(Sql("SELECT count(*) FROM PatientSeriesInfo;"), "0\n");
}

// A writer that never ends the job: the backup gives up after its wait on
// the installed clock (each look at it here is 100 s later), fails every
// exam with "Burn task time out" and leaves the machine's exams as they
// were; the job itself is left to the writer.
TEST_F(PatientTransfer, ABurnThatNeverEndsTimesOutOnTheClock) {
  BlankDiscInRecorder disc(root.Host("D:\\disc.img"));
  ASSERT_TRUE(disc.inserted);
  SteppingTimer clock(100);
  struct Restore {
    ~Restore() {
      InstallCommonTimer(nullptr);
      HBurnMng::Instance()->HoldJobs(false);
      HBurnMng::Instance()->WaitForIdle(HOperationSystem::PAL_WAIT_FOREVER);
    }
  } restore;
  HBurnMng::Instance()->HoldJobs(true);
  InstallCommonTimer(&clock);
  HTaskObject* held = Transfer({exams[0], exams[1]}, kFolder, "E:\\T7\\PATIENTDATA", false);
  InstallCommonTimer(nullptr);
  EXPECT_EQ(held->GetState(), TASK_FAILED);
  EXPECT_EQ(held->GetMessageText(), std::string("Burn task time out"));
  EXPECT_GE(clock.now.load(), static_cast<uint32_t>(kBurnReportWaitTicks / 100));
  EXPECT_EQ(Sql("SELECT TAG_IsBackedUp FROM PatientSeriesInfo;"), "0\n0\n0\n");
  EXPECT_FALSE(HFsObj().IsFileExist("E:\\T7\\PATIENTDATA\\PATIENTINFO.UDB"));
}

// Without a readable disc, or while the writer burns, the backup fails
// with its reason before anything is staged; a burn the writer refuses
// fails the exams staged. The source stays as it was.
TEST_F(PatientTransfer, ABackupOntoADiscNeedsADiscAndAWriterThatTakesTheJob) {
  BlankDiscInRecorder disc(root.Host("D:\\disc.img"));
  ASSERT_TRUE(disc.inserted);
  HBurnMng::Instance()->HoldJobs(true);
  int32_t job = 0;
  root.WriteFile("D:\\other.txt", "other");
  ASSERT_EQ(HBurnMng::Instance()->StartDiscBurn({{"D:\\other.txt", "E:\\other.txt"}}, &job, 0), BURN_ACCEPTED);
  HTaskObject* busy = Transfer({exams[0]}, kFolder, "E:\\T7\\PATIENTDATA", false);
  EXPECT_EQ(busy->GetState(), TASK_FAILED);
  EXPECT_EQ(busy->GetMessageText(), std::string("The disk is burning"));
  HBurnMng::Instance()->StopDiscBurn(job);
  HBurnMng::Instance()->HoldJobs(false);
  ASSERT_EQ(HBurnMng::Instance()->WaitForIdle(HOperationSystem::PAL_WAIT_FOREVER), HOperationSystem::PAL_OK);

  // A burn refused once the machine is going off fails every exam staged;
  // the machine's exams stay as they were and the disc gets nothing.
  ASSERT_TRUE(HBurnMng::Instance()->QueryPowerOff());
  HTaskObject* refused = Transfer({exams[0], exams[1]}, kFolder, "E:\\T7\\PATIENTDATA", false);
  HBurnMng::Instance()->ResetPowerState();
  EXPECT_EQ(refused->GetState(), TASK_FAILED);
  EXPECT_EQ(refused->GetMessageText(), std::string("Commit burn task failed"));
  EXPECT_FALSE(HFsObj().IsFileExist("E:\\T7\\PATIENTDATA\\PATIENTINFO.UDB"));

  HSimMmcDrive::Instance().Unload();
  HDiscStatusMng::GetInstance().SetDiscPresent('E', false);
  HTaskObject* none = Transfer({exams[0]}, kFolder, "E:\\T7\\PATIENTDATA", false);
  EXPECT_EQ(none->GetState(), TASK_FAILED);
  EXPECT_EQ(none->GetMessageText(), std::string("Operation failed. Please insert a disc and retry."));
  EXPECT_EQ(Sql("SELECT TAG_IsBackedUp FROM PatientSeriesInfo;"), "0\n0\n0\n");
  const fs::path staging = root.Host(std::string(kFolder) + "\\TempCDROMArchives");
  EXPECT_TRUE(!fs::exists(staging) || fs::is_empty(staging));
}

// A drive's archive is the patient-data folder's namesake on it, there only
// once a database is; a path is on the default drive by its letter alone.
TEST_F(PatientTransfer, ADrivesArchiveIsThePatientDataFoldersNamesakeOnIt) {
  HPatientArchivesManager* manager = HPatientArchivesManager::Instance();
  EXPECT_EQ(GetArchivesFolderOfDrive('f'), kUsbFolder);
  EXPECT_EQ(manager->GetArchivesOfDrive('F', &reporter), nullptr) << "no database on the stick yet";
  EXPECT_EQ(manager->GetArchivesOfDrive('\0', &reporter), nullptr);
  ASSERT_EQ(Transfer({exams[0]}, kFolder, kUsbFolder, false)->GetState(), TASK_SUCCESS);
  HPatientArchives* usb = manager->GetArchivesOfDrive('F', &reporter);
  ASSERT_NE(usb, nullptr);
  EXPECT_EQ(usb->GetFolder(), kUsbFolder);
  EXPECT_EQ(usb->CountExams(), 1);
  manager->ReleaseArchives(usb);
  const struct {
    const char* path;
    bool onDefault;
  } kPaths[] = {{"D:\\T7\\PATIENTDATA", true}, {"d:\\other", true}, {kUsbFolder, false}, {"", false}};
  for (const auto& c : kPaths) EXPECT_EQ(HPatientArchivesManager::IsOnDefaultDrive(c.path), c.onDefault) << c.path;
}

// Two jobs that want one temporary folder name (a disc's staging folder of
// the same second, an exam's folder of the same moment) each get a folder
// of their own, and neither is handed one that was there before.
TEST_F(PatientTransfer, TwoClaimsOnOneFolderNameGetTwoFolders) {
  const HDateTime when(HDate::HDateYMD(2024, 5, 6), HTime::HTimeHMS(7, 8, 9, 0));
  const std::string first = MakeDiscStagingFolder(when), second = MakeDiscStagingFolder(when);
  ASSERT_FALSE(first.empty());
  ASSERT_FALSE(second.empty());
  EXPECT_NE(first, second);
  EXPECT_EQ(second, first + "_1");
  for (const std::string& folder : {first, second}) EXPECT_TRUE(fs::is_directory(root.Host(folder))) << folder;
  // A folder already there under the next name is passed over, not shared.
  fs::create_directories(root.Host(first + "_2"));
  root.WriteFile(first + "_2\\theirs.txt", "theirs");
  EXPECT_EQ(MakeDiscStagingFolder(when), first + "_3");

  std::vector<std::string> made;
  std::string one, two;
  ASSERT_TRUE(ClaimArchiveFolder("F:\\T7", one, made));
  ASSERT_TRUE(ClaimArchiveFolder("F:\\T7", two, made));
  EXPECT_NE(one, two);
  EXPECT_EQ(made, (std::vector<std::string>{"F:\\T7\\" + one, "F:\\T7\\" + two}));
}
