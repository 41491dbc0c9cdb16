// Backup in the whole running program: the Patient List's Backup opens
// "Backup Patient Record", whose Backup copies the chosen exams to the USB
// drive as a task of the worker; there sqlite3 reads the same rows but for
// their keys and folders, md5sum the same files, and the machine's own
// exams are marked as backed up. A second backup asks "Copy Conflict",
// whose Overwrite All replaces the drive's exams under their keys.
#include <SDL2/SDL_keycode.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <map>
#include <string>
#include <vector>

#include "AppFixture.h"
#include "src/kernel/HLoopMails.h"
#include "src/kernel/KernelGlue.h"
#include "DialogStepDriver.h"
#include "LoginSteps.h"
#include "UsbStick.h"
#include "support/DicomFileSet.h"
#include "support/GoldenFrame.h"
#include "support/RunProgram.h"
#include "zivudid/application/patient/HAmbreloDialog.h"
#include "zivudid/application/patient/HPatientBackupDialogs.h"
#include "zivudid/application/setup/HUserAccounts.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/application/preset/HSiteStores.h"
#include "zivudid/component/patient/HPatientTransfer.h"
#include "zivudid/component/patient/HPatientArchives.h"
#include "zivudid/framework/commontool/pictures/HToolkitValues.h"
#include "zivudid/framework/commontool/tasks/HTaskMng.h"
#include "zivudid/framework/simulator/HFrameDevice.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/peripheral/OpticalDiscFunc/HBurnMng.h"
#include "zivudid/peripheral/OpticalDiscFunc/HOpticalStartup.h"
#include "zivudid/peripheral/file/HDrvSymbol.h"

namespace patient_backup_test {

namespace fs = std::filesystem;
constexpr const char* kOwnFolder = "D:\\T7\\PATIENTDATA";
// The worker runs at the lowest priority: on a loaded machine (and under
// the sanitizers) a copy may wait long for its turn. A safety net only.
constexpr int32_t kCopyLimit = 180;

HAmbreloDialog* Browser() { return dynamic_cast<HAmbreloDialog*>(FindObjectById(HAmbreloDialog::kObjectId)); }

void Click(HBaseDialog* d, int32_t id) {
  HChildMessage click{id, WN_CLICK, 0, 0, 0};
  d->OnChildMail(click);
}

// The part of the screen a dialog covers.
std::vector<uint32_t> Area(int32_t x, int32_t y, int32_t w, int32_t h) {
  std::vector<uint32_t> frame(size_t(w) * size_t(h));
  if (HFrameDevice* device = GetFrameDeviceRegistry().Get(0)) device->ReadBlockEx(x, y, w, h, frame.data(), w);
  return frame;
}


// Runs an action once, on the first loop tick at which a condition holds
// (inside whatever modal loop runs then). The deadline is a safety net
// only: past it the action runs anyway, and the test fails, instead of
// holding the loop for ever.
class IdleStep : public HObject {
 public:
  IdleStep(HObject* parent, std::function<bool()> ready, std::function<void()> act)
      : HObject(parent, HObject::AutoId{}), m_ready(std::move(ready)), m_act(std::move(act)),
        m_deadline(std::chrono::steady_clock::now() + std::chrono::seconds(kCopyLimit)) {
    SubscribeMail(LOOP_MAIL_IDLE_TICKS, ANY_SENDER);
  }
  ~IdleStep() override { UnsubscribeMail(LOOP_MAIL_IDLE_TICKS, ANY_SENDER); }
  void OnMail(HMessage& mail) override {
    if (mail.mailId != LOOP_MAIL_IDLE_TICKS || !m_act) return;
    const bool late = std::chrono::steady_clock::now() > m_deadline;
    if (!m_ready() && !late) return;
    EXPECT_FALSE(late) << "waited in vain";
    std::function<void()> act = std::move(m_act);
    m_act = nullptr;
    act();
  }

 private:
  std::function<bool()> m_ready;
  std::function<void()> m_act;
  std::chrono::steady_clock::time_point m_deadline;
};

class PatientBackup : public AppFixture {
 protected:
  // The worker's questions and notices are carried out on the loop's tick
  // mails, which the 10-ms timer drives as it does in the program.
  explicit PatientBackup(void (*prepare)(const TempRoot& root) = &WithShippedDriveC)
      : AppFixture(prepare), stick(Usb()), letter(stick.letter) {
    KernelStartDisplayTimer();
    HDriverPanel::SetCapacityQuery(&FixedCapacity);
  }
  // The lists' drive gauges draw the same whatever the host's disks hold.
  static bool FixedCapacity(char, uint32_t& total, uint32_t& available) {
    total = 1000000;
    available = 750000;
    return true;
  }
  ~PatientBackup() override {
    KernelStopDisplayTimer();
    HDriverPanel::SetCapacityQuery(nullptr);
    app->ReleaseUiSources();
    StopDisplay();
    ResourcePackInstance().Unload();
  }

  std::string Usb() const { return root.Path() + "/usbstick"; }
  std::string OwnDb() const { return root.Host(std::string(kOwnFolder) + "\\PATIENTINFO.UDB"); }
  std::string UsbDb() const { return Usb() + "/T7/PATIENTDATA/PATIENTINFO.UDB"; }
  static std::string Sql(const std::string& db, const std::string& command) {
    return fs::exists(db) ? RunProgram({"sqlite3", db, command}).out : "";
  }

  // Three exams of two animals in the machine's archive, each with stills,
  // recorded as the given users' (none by default).
  void ThreeExams(std::vector<std::string> users = {}) {
    users.resize(3);
    HPatientArchives* own = HPatientArchivesManager::Instance()->GetDefaultArchives(nullptr);
    ASSERT_NE(own, nullptr);
    for (int i = 0; i < 3; ++i) {
      const std::string n = std::to_string(i);
      HPatientRecord record;
      record.basic->TAG_PatientID = i < 2 ? "VET-0001" : "VET-0002";
      record.basic->TAG_PatientsLastName = i < 2 ? "Rex" : "Bella";
      record.study->TAG_StudyID = "1.2.826.0.1." + n;
      record.series->TAG_SeriesID = "1.2.826.0.1." + n + ".1";
      record.series->TAG_ExamStatus = 0;
      record.series->TAG_User = users[size_t(i)];
      // Fixed dates: the conflict question shows them.
      const int64_t when = DateTimeToMs(HDateTime(HDate::HDateYMD(2026, 3, 1 + i), HTime::HTimeHMS(9, 15, 0, 0)));
      record.study->TAG_StudyDateTime = when;
      record.series->TAG_SeriesDateTime = when;
      ASSERT_TRUE(own->AddExam(record, nullptr));
      const HPatientQueryRecord key = MakeQueryRecord(record);
      std::string folder;
      ASSERT_TRUE(own->GetSeriesFolder(key, folder));
      for (int f = 0; f < 2; ++f) {
        HExamFileRecord file;
        file.TAG_PatientIndex = key.patientIndex;
        file.TAG_StudyIndex = key.studyIndex;
        file.TAG_SeriesIndex = key.seriesIndex;
        file.TAG_ExamFiles = "IMG" + n + std::to_string(f) + ".SFR";
        file.TAG_ImgType = 1;
        ASSERT_TRUE(own->AddExamFile(file));
        root.WriteFile(folder + "\\" + file.TAG_ExamFiles, "still " + n + std::string(4096 * (f + 1), char('k' + i)));
      }
    }
  }
  // Every still below a host folder by its name, with its md5sum.
  static std::map<std::string, std::string> Stills(const std::string& folder) {
    std::map<std::string, std::string> out;
    if (!fs::exists(folder)) return out;
    for (const auto& e : fs::recursive_directory_iterator(folder))
      if (e.is_regular_file() && e.path().extension() == ".SFR")
        out[e.path().filename()] = RunProgram({"md5sum", e.path().string()}).out.substr(0, 32);
    return out;
  }
  // What a table's rows say, without their keys and folders.
  static std::string Content(const std::string& db, const char* table, const char* order) {
    const std::string columns = Sql(db, std::string("SELECT group_concat(name) FROM pragma_table_info('") + table +
                                            "') WHERE name NOT IN ('TAG_PatientIndex','TAG_StudyIndex',"
                                            "'TAG_SeriesIndex','TAG_ExamFileIndex','TAG_PatientPath','TAG_StudyPath',"
                                            "'TAG_SeriesPath','TAG_IsBackedUp','TAG_StoreClientStatus');");
    return Sql(db, "SELECT " + columns.substr(0, columns.size() - 1) + " FROM " + table + " ORDER BY " + order + ";");
  }
  // The list opened by its key, every exam chosen, Backup pressed, the USB
  // drive chosen in the dialog and its Backup pressed; the list is left
  // once the worker's copy has ended.
  void BackUpEverythingToUsb(std::function<void()> onConflict, int32_t listed = 3) {
    if (!driver)
      driver = std::make_unique<DialogStepDriver>(
          app, std::initializer_list<int32_t>{HAmbreloDialog::kObjectId, HPatientArchiveDlg::kObjectId,
                                              HCopyConflictDialog::kObjectId});
    DialogStepDriver& user = *driver;
    user.ran = false;
    std::vector<HTaskObject*> jobs;
    GetTaskMng()->GetAllTasks(jobs);
    jobsBefore = jobs.size();
    user.OnNextDialog([this, &user, onConflict, listed] {
      HAmbreloDialog* list = Browser();
      ASSERT_NE(list, nullptr);
      ASSERT_EQ(list->GetExamPanel()->RowCount(), listed);
      list->GetExamPanel()->SelectAll(true);
      list->UpdateButtons();
      ASSERT_TRUE(list->GetButton(HAmbreloDialog::kBackupId)->IsOwnEnabled());
      EXPECT_FALSE(list->GetButton(HAmbreloDialog::kRestoreId)->IsOwnEnabled()) << "already the machine's own";
      user.OnNextDialog([this] {
        auto* d = dynamic_cast<HPatientArchiveDlg*>(FindObjectById(HPatientArchiveDlg::kObjectId));
        ASSERT_NE(d, nullptr);
        HComboBox* drives = d->GetDrives();
        int16_t usb = -1;
        for (int16_t i = 0; i < drives->GetCount(); ++i)
          if (drives->GetItemData(i) == (target ? target : letter)) usb = i;
        ASSERT_GE(usb, 0);
        drives->SetCurSel(usb);
        // Backup is offered once the program has read the destination's
        // space (the stick's folder, the disc in the recorder).
        HDriverPanel::SetCapacityQuery(nullptr);
        HChildMessage changed{HPatientArchiveDlg::kDriveComboId, 12, 0, usb, 0};
        d->OnChildMail(changed);
        EXPECT_TRUE(dynamic_cast<HButton*>(d->FindChildById(HPatientArchiveDlg::kBackupId))->IsOwnEnabled());
        d->RepaintNow();
        frames.push_back(Area(488, 274, HPatientArchiveDlg::kWidth, HPatientArchiveDlg::kHeight));
        Click(d, HPatientArchiveDlg::kBackupId);
        HDriverPanel::SetCapacityQuery(&FixedCapacity);
      });
      Click(list, HAmbreloDialog::kBackupId);
      // The copy runs on the worker while the list stays open; a question
      // it asks comes later. The list is left once the copy has ended.
      if (onConflict) user.OnNextDialog(onConflict);
      leaveWhenDone = std::make_unique<IdleStep>(app, [this] { return JobEnded() && (!leaveWhen || leaveWhen()); },
                                                 [this] {
                                                   if (beforeLeaving) beforeLeaving();
                                                   Click(Browser(), HAmbreloDialog::kExitId);
                                                 });
    });
    Key(SDLK_o, kCtrl);
    ASSERT_TRUE(Eventually([&] { return user.ran && Browser() == nullptr; }, kCopyLimit));
    leaveWhenDone.reset();
  }
  // The transfer queued last has ended. (Polling the databases with sqlite3
  // meanwhile would take locks the copy waits for.)
  bool JobEnded() {
    std::vector<HTaskObject*> jobs;
    GetTaskMng()->GetAllTasks(jobs);
    if (jobs.size() <= jobsBefore) return false;
    // Newest first.
    return (jobs.front()->PeekState() & (TASK_SUCCESS | TASK_FAILED | TASK_CANCEL)) != 0;
  }
  // What both archives say once it ended.
  bool TransfersDone() {
    return Sql(OwnDb(), "SELECT count(*) FROM PatientSeriesInfo WHERE TAG_IsBackedUp = 1;") == "3\n" &&
           Sql(UsbDb(), "SELECT count(*) FROM PatientSeriesInfo;") == "3\n";
  }

  UsbStick stick;
  char letter = 0;
  // The drive chosen in the dialog when not the stick.
  char target = 0;
  std::vector<std::vector<uint32_t>> frames;
  size_t jobsBefore = 0;
  std::unique_ptr<IdleStep> leaveWhenDone;
  // The list is left once the copy ended and this holds, after this ran.
  std::function<bool()> leaveWhen;
  std::function<void()> beforeLeaving;
  // Lives on after the list's steps: the conflict question comes later.
  std::unique_ptr<DialogStepDriver> driver;
};

TEST_F(PatientBackup, BackupCopiesTheChosenExamsToTheUsbDriveAndAsksAboutThoseThere) {
  ThreeExams();
  BackUpEverythingToUsb(nullptr);
  ASSERT_TRUE(JobEnded());
  ASSERT_TRUE(TransfersDone());
  ASSERT_EQ(frames.size(), 1u);
  ExpectGoldenFrame(AppGoldenPath("backup_patient_record.png"), frames[0], HPatientArchiveDlg::kWidth,
                    HPatientArchiveDlg::kHeight);
  const struct {
    const char* table;
    const char* order;
  } kTables[] = {{"PatientBasicInfo", "TAG_PatientID"}, {"PatientStudyInfo", "TAG_StudyID"},
                 {"PatientSeriesInfo", "TAG_SeriesID"}, {"ExamFiles", "TAG_ExamFiles"}};
  for (const auto& t : kTables) {
    EXPECT_FALSE(Content(UsbDb(), t.table, t.order).empty()) << t.table;
    EXPECT_EQ(Content(UsbDb(), t.table, t.order), Content(OwnDb(), t.table, t.order)) << t.table;
  }
  const auto own = Stills(root.Host(kOwnFolder));
  EXPECT_EQ(own.size(), 6u);
  EXPECT_EQ(Stills(Usb()), own);

  // Again, with the machine's exams changed since (through the program's
  // own connection, which holds the database): Overwrite All is asked once
  // and brings the new values under the drive's keys.
  const std::string keys = Sql(UsbDb(), "SELECT TAG_SeriesID, TAG_SeriesIndex FROM PatientSeriesInfo ORDER BY 1;");
  ASSERT_TRUE(HPatientArchivesManager::Instance()->GetDefaultArchives(nullptr)->GetSession()->Execute(
      "UPDATE PatientSeriesInfo SET TAG_Operator = 'changed';"));
  int32_t asked = 0;
  BackUpEverythingToUsb([&] {
    ++asked;
    auto* d = dynamic_cast<HCopyConflictDialog*>(FindObjectById(HCopyConflictDialog::kObjectId));
    ASSERT_NE(d, nullptr);
    d->RepaintNow();
    ExpectGoldenFrame(AppGoldenPath("copy_conflict.png"),
                      Area((1368 - HCopyConflictDialog::kWidth) / 2, (768 - HCopyConflictDialog::kHeight) / 2,
                           HCopyConflictDialog::kWidth, HCopyConflictDialog::kHeight),
                      HCopyConflictDialog::kWidth, HCopyConflictDialog::kHeight);
    Click(d, HCopyConflictDialog::kOverwriteAllId);
  });
  ASSERT_TRUE(JobEnded());
  EXPECT_EQ(Sql(UsbDb(), "SELECT count(*) FROM PatientSeriesInfo WHERE TAG_Operator = 'changed';"), "3\n");
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(Sql(UsbDb(), "SELECT TAG_SeriesID, TAG_SeriesIndex FROM PatientSeriesInfo ORDER BY 1;"), keys);
  EXPECT_EQ(Stills(Usb()), own);
  EXPECT_EQ(boxes.shown, std::vector<std::string>{});
}

// Onto a blank CD-R in the recorder: the dialog offers the disc drive, and
// one burn puts the exams' stills and the disc's patient database on the
// disc (isoinfo lists them); the machine's exams count as backed up.
TEST_F(PatientBackup, BackupOntoABlankDiscBurnsTheExamsAndTheirDatabase) {
  if (!ProgramAvailable("isoinfo")) GTEST_SKIP() << "isoinfo missing";
  ThreeExams();
  fs::create_directories(root.Path() + "/disc");
  const std::string image = root.Path() + "/disc/backup.img";
  ASSERT_TRUE(UseSimulatedDisc('E', image, "CD-R"));
  HBurnMng::Instance()->SetDiscFormat(BURN_FORMAT_ISO);
  target = 'E';
  BackUpEverythingToUsb(nullptr);
  ASSERT_TRUE(JobEnded());
  std::vector<HTaskObject*> jobs;
  GetTaskMng()->GetAllTasks(jobs);
  EXPECT_EQ(jobs.front()->PeekState(), TASK_SUCCESS) << jobs.front()->GetMessageText();
  const std::string listed = RunProgram({"isoinfo", "-J", "-l", "-i", image}).out;
  for (const char* name : {"IMG00.SFR", "IMG01.SFR", "IMG10.SFR", "IMG11.SFR", "IMG20.SFR", "IMG21.SFR",
                           "PATIENTINFO.UDB"})
    EXPECT_NE(listed.find(name), std::string::npos) << name << "\n" << listed;
  EXPECT_EQ(Sql(OwnDb(), "SELECT count(*) FROM PatientSeriesInfo WHERE TAG_IsBackedUp = 1;"), "3\n");
  EXPECT_EQ(boxes.shown, std::vector<std::string>{});
  // Each exam is a row of its own onto the disc: its staging, then its burn.
  HTaskObject* job = jobs.front();
  ASSERT_EQ(job->GetChildCount(), 3);
  for (int32_t i = 0; i < 3; ++i) {
    HTaskObject* exam = job->GetChild(i);
    EXPECT_EQ(exam->GetChildCount(), 2) << i;
    EXPECT_EQ(exam->PeekState(), TASK_SUCCESS) << i;
    const auto* row = dynamic_cast<const HPatientTaskInfo*>(exam->GetTaskInfo());
    ASSERT_NE(row, nullptr) << i;
    EXPECT_EQ(row->destination, "Disc Drive(E:)") << i;
  }
}

// The login option and the accounts are stored on a drive C of its own, so
// that no later program starts with them.
class PatientBackupWithLogin : public PatientBackup {
 protected:
  PatientBackupWithLogin() : PatientBackup(&WithShippedDriveC) {}
};

// With login in force, a user without the right to modify patient data
// sees only the exams recorded as his; the list that a backup's end makes
// read again (its Backup column now marked) still keeps to them.
TEST_F(PatientBackupWithLogin, AUserWithoutTheModifyRightSeesOnlyOwnExamsAlsoAfterABackupsRequery) {
  HObject asker;
  asker.SendMail(ADMIN_PRESET_ID, MAIL_ADMIN_LOGIN_OPTION, ADMIN_SET, 1);
  Restart();
  ASSERT_TRUE(HUserCollection::Instance().AddUser(
      HUser("vet1", "secret77", "Operator", MakeProfilePath("vet1"), false)));
  {
    // The start's login listed no such user yet: it is turned down, and
    // the login asked again.
    LoginThroughTheDialog declined(app, "", "");
    ASSERT_TRUE(Eventually([&] { return declined.done; }));
    Pump();
  }
  {
    LoginThroughTheDialog login(app, "vet1", "secret77");
    asker.PostMail(LOGIN_MANAGER_ID, SESSION_MAIL_STARTUP_LOGIN, 0, 0);
    ASSERT_TRUE(Eventually([&] { return login.done; }));
    Pump();
  }
  ASSERT_EQ(HPatientSessionManager::CurrentUser(), "vet1");
  ASSERT_FALSE(HPatientSessionManager::UserMayModify());
  // The program's end gave the stick's letter back: it is put in again.
  UsbStick again(Usb());
  letter = again.letter;
  ThreeExams({"vet1", "boss", "boss"});
  std::vector<std::string> afterRequery;
  leaveWhen = [] { return Browser()->GetExamPanel()->CellText(0, kExamColumnBackup) == "\x19"; };
  beforeLeaving = [&] {
    HPatientExamPanel* panel = Browser()->GetExamPanel();
    for (int32_t r = 0; r < panel->RowCount(); ++r)
      afterRequery.push_back(panel->CellText(r, kExamColumnIdent) + " " + panel->CellText(r, kExamColumnBackup));
  };
  BackUpEverythingToUsb(nullptr, 1);
  EXPECT_EQ(afterRequery, std::vector<std::string>{"VET-0001 \x19"});
  EXPECT_EQ(Sql(UsbDb(), "SELECT TAG_User FROM PatientSeriesInfo;"), "vet1\n");
}

// The exams backed up to the USB drive, browsed there: choosing the drive
// in "Data Source" lists the drive's archive, which the list only reads.
// Nothing that would change it is enabled, a Delete that reaches the list
// all the same is refused with the file layer's text, and the drive's
// database and stills stay as they were (sqlite3, md5sum). When the drive
// leaves, the list shows the machine's own drive again.
TEST_F(PatientBackup, AUsbArchiveIsListedReadOnlyAndTheListReturnsToTheOwnDriveWhenItLeaves) {
  ThreeExams();
  BackUpEverythingToUsb(nullptr);
  ASSERT_TRUE(JobEnded());
  ASSERT_TRUE(TransfersDone());
  const std::string rowsBefore = Content(UsbDb(), "PatientSeriesInfo", "TAG_SeriesID");
  const std::string dbBefore = RunProgram({"md5sum", UsbDb()}).out.substr(0, 32);
  const auto stillsBefore = Stills(Usb());
  boxes.errors.clear();

  struct Seen {
    bool readOnly = false, own = false;
    int32_t rows = -1, rowsAfterRemoval = -1;
    std::map<int32_t, bool> enabled;
  } seen;
  DialogStepDriver user(app, {HAmbreloDialog::kObjectId});
  std::unique_ptr<IdleStep> onUsb, afterRemoval;
  user.OnNextDialog([&] {
    HAmbreloDialog* list = Browser();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->GetShownArchives() && list->GetShownArchives()->IsDefaultArchives());
    HComboBox* drives = list->GetDriverPanel()->GetDrives();
    int16_t usb = -1;
    for (int16_t i = 0; i < drives->GetCount(); ++i)
      if (drives->GetItemData(i) == letter) usb = i;
    ASSERT_GE(usb, 1) << "the USB drive is not offered after the machine's own";
    // As the user's choice in the drop-down reports it.
    drives->SelectAndNotify(usb);
    onUsb = std::make_unique<IdleStep>(
        app, [] { return Browser()->GetShownArchives() && !Browser()->GetShownArchives()->IsDefaultArchives(); },
        [&] {
          HAmbreloDialog* shown = Browser();
          seen.readOnly = shown->GetShownArchives()->IsReadOnly();
          seen.rows = shown->GetExamPanel()->RowCount();
          shown->GetExamPanel()->SelectAll(true);
          shown->UpdateButtons();
          for (int32_t id : {HAmbreloDialog::kDeleteId, HAmbreloDialog::kActivateId, HAmbreloDialog::kContinueId,
                             HAmbreloDialog::kNewExamId, HAmbreloDialog::kRestoreId, HAmbreloDialog::kReviewId})
            seen.enabled[id] = shown->GetButton(id)->IsOwnEnabled();
          // A press that reaches the list all the same.
          Click(shown, HAmbreloDialog::kDeleteId);
          // The stick is pulled: the drive table loses it and says so.
          HDrvSymbol::Instance().SetMounted(letter, false);
          HDrvSymbol::Instance().SetDriveKind(letter, DRIVE_NONE);
          PublishDriveChange(letter, false);
          afterRemoval = std::make_unique<IdleStep>(
              app, [] { return Browser()->GetShownArchives() && Browser()->GetShownArchives()->IsDefaultArchives(); },
              [&] {
                seen.own = true;
                seen.rowsAfterRemoval = Browser()->GetExamPanel()->RowCount();
                Click(Browser(), HAmbreloDialog::kExitId);
              });
        });
  });
  Key(SDLK_o, kCtrl);
  ASSERT_TRUE(Eventually([&] { return user.ran && Browser() == nullptr; }, kCopyLimit));
  onUsb.reset();
  afterRemoval.reset();
  EXPECT_TRUE(seen.readOnly);
  EXPECT_EQ(seen.rows, 3);
  const std::map<int32_t, bool> expected = {
      {HAmbreloDialog::kDeleteId, false},  {HAmbreloDialog::kActivateId, false},
      {HAmbreloDialog::kContinueId, false}, {HAmbreloDialog::kNewExamId, false},
      {HAmbreloDialog::kRestoreId, true},   {HAmbreloDialog::kReviewId, true}};
  EXPECT_EQ(seen.enabled, expected);
  EXPECT_EQ(boxes.errors, std::vector<std::string>{"Operation failed. File or directory is read-only."});
  EXPECT_EQ(Content(UsbDb(), "PatientSeriesInfo", "TAG_SeriesID"), rowsBefore);
  EXPECT_EQ(RunProgram({"md5sum", UsbDb()}).out.substr(0, 32), dbBefore);
  EXPECT_EQ(Stills(Usb()), stillsBefore);
  EXPECT_TRUE(seen.own) << "the list stayed on the drive that left";
  EXPECT_EQ(seen.rowsAfterRemoval, 3);
}

// A stick holding both the archive a backup made and a DICOM file-set: each
// time it is chosen the user is asked which to open, "DICOMDIR" giving the
// file-set's study and "SFR/MFR" the archive's three exams.
TEST_F(PatientBackup, AStickHoldingBothAnArchiveAndADicomDirAsksWhichToOpen) {
  ThreeExams();
  BackUpEverythingToUsb(nullptr);
  ASSERT_TRUE(JobEnded());
  ASSERT_TRUE(TransfersDone());
  std::string why;
  ASSERT_TRUE(MakeDicomFileSet(
      Usb(), {{"IM1", "Tom", "CAT-9", "1.2.826.0.1.3680043.2.1143.73.1", "1.2.826.0.1.3680043.2.1143.73.1.1", "1"}}, 0x40,
      why))
      << why;
  boxes.questions.clear();
  struct Seen {
    bool dicom = false, own = false;
    int32_t dicomRows = -1, ownRows = -1;
  } seen;
  const auto choose = [&](bool usb) {
    HComboBox* drives = Browser()->GetDriverPanel()->GetDrives();
    for (int16_t i = 0; i < drives->GetCount(); ++i)
      if ((drives->GetItemData(i) == letter) == usb) {
        drives->SelectAndNotify(i);
        return;
      }
  };
  const auto shows = [](bool dicom) {
    return [dicom] {
      HPatientArchives* shown = Browser()->GetShownArchives();
      return shown && !shown->IsDefaultArchives() && shown->IsDicomDir() == dicom;
    };
  };
  DialogStepDriver user(app, {HAmbreloDialog::kObjectId});
  std::unique_ptr<IdleStep> asDicom, backHome, asOwn;
  user.OnNextDialog([&] {
    ASSERT_NE(Browser(), nullptr);
    boxes.answer = false;  // the second button
    choose(true);
    asDicom = std::make_unique<IdleStep>(app, shows(true), [&] {
      seen.dicom = true;
      seen.dicomRows = Browser()->GetExamPanel()->RowCount();
      choose(false);
      backHome = std::make_unique<IdleStep>(
          app, [] { return Browser()->GetShownArchives() && Browser()->GetShownArchives()->IsDefaultArchives(); },
          [&] {
            boxes.answer = true;
            choose(true);
            asOwn = std::make_unique<IdleStep>(app, shows(false), [&] {
              seen.own = true;
              seen.ownRows = Browser()->GetExamPanel()->RowCount();
              Click(Browser(), HAmbreloDialog::kExitId);
            });
          });
    });
  });
  Key(SDLK_o, kCtrl);
  ASSERT_TRUE(Eventually([&] { return user.ran && Browser() == nullptr; }, kCopyLimit));
  asDicom.reset();
  backHome.reset();
  asOwn.reset();
  const std::string question =
      "Confirm: There are two kinds of data on the media, SFR/MFR and DICOMDIR. Please confirm one format and open "
      "this file.";
  EXPECT_EQ(boxes.questions, (std::vector<std::string>{question, question}));
  EXPECT_TRUE(seen.dicom);
  EXPECT_EQ(seen.dicomRows, 1);
  EXPECT_TRUE(seen.own);
  EXPECT_EQ(seen.ownRows, 3);
}

}  // namespace patient_backup_test
