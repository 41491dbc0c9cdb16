// The patient key opens the registration dialog, "Animal Info", with the
// application pages in use; the key again accepts it, Cancel leaves it.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "WidgetHarness.h"
#include "support/MessageBoxes.h"
#include "support/TempRoot.h"
#include "zivudid/framework/commontool/tasks/HTaskMng.h"
#include "zivudid/component/patient/HPatientRecord.h"
#include "zivudid/component/patient/HDBHostImp.h"
#include "zivudid/component/patient/HExamState.h"
#include "zivudid/component/patient/HPatientManager.h"
#include "zivudid/component/patient/HPatientArchives.h"
#include "zivudid/component/patient/database/HDBHost.h"
#include "zivudid/peripheral/file/HFile.h"
#include "src/kernel/HInputMails.h"
#include "zivudid/application/HPatientAppStartup.h"
#include "zivudid/component/patient/HPatientAppSettings.h"
#include "src/kernel/HInputQueues.h"
#include "src/kernel/HPowerIds.h"
#include "zivudid/application/patient/HPatientApp.h"
#include "zivudid/application/preset/HSettingsPresetServers.h"
#include "zivudid/application/patient/HAmbreloDialog.h"
#include "zivudid/component/patient/HExamInfoPages.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"
#include "zivudid/framework/widgets/HPageCtrl.h"
#include "zivudid/framework/widgets/HEditText.h"
#include "zivudid/framework/commontool/tasks/HUserConvention.h"

namespace {

class PatientRegistration : public WidgetHarness {
 protected:
  PatientRegistration() : patients(new HPatientApp(App())) {}
  ~PatientRegistration() override { delete patients; }

  static HPatientInfoInputDialog* Dialog() {
    return dynamic_cast<HPatientInfoInputDialog*>(FindObjectById(HPatientInfoInputDialog::kObjectId));
  }
  // A step that waits for the dialog's own loop.
  void WhenShown(std::function<void(HPatientInfoInputDialog*)> act) {
    Script({[this, act] {
      if (HPatientInfoInputDialog* d = Dialog(); d && d->IsRunning()) act(d);
      else WhenShown(act);
    }});
  }
  int DialogsShown() {
    const std::vector<uint16_t> types = Log()->Types();
    return static_cast<int>(std::count(types.begin(), types.end(), 22));
  }

  HPatientApp* patients;
};

TEST_F(PatientRegistration, ThePatientKeyOpensAnimalInfoWithTheApplicationPagesInUseAndAcceptsItAgain) {
  std::vector<std::string> tabs;
  std::vector<int32_t> examPages;
  WhenShown([&](HPatientInfoInputDialog* d) {
    EXPECT_STREQ(d->GetTitle()->GetText(), "Animal Info");
    EXPECT_EQ(d->GetWidth(), HPatientInfoInputDialog::kWidth);
    HPageCtrl* pages = d->GetPageCtrl();
    for (int32_t i = 0; i < pages->GetPageCount(); ++i) tabs.push_back(pages->GetEntry(i)->GetTab()->GetText());
    EXPECT_EQ(pages->GetCurrentPage()->GetObjectId(), HExamInfoPageABD::kPageId);
    // Exam types 0..8 and one outside: a page not offered gives way to SMP.
    for (int32_t type = 0; type <= 9; ++type) examPages.push_back(d->GetExamPage(type)->GetExamType());
    PostUiInput(HPatientApp::kPatientInfoItem, UI_CLICK, 0);
  });
  PostUiInput(HPatientApp::kPatientInfoItem, UI_CLICK, 0);
  Settle();
  EXPECT_TRUE(ScriptDone());
  EXPECT_EQ(tabs, (std::vector<std::string>{"ABD", "OB", "GYN", "CARD", "SMP"}));
  EXPECT_EQ(examPages, (std::vector<int32_t>{EXAM_TYPE_OB, EXAM_TYPE_GYN, EXAM_TYPE_CARD, EXAM_TYPE_SMP, EXAM_TYPE_ABD,
                                             EXAM_TYPE_SMP, EXAM_TYPE_SMP, EXAM_TYPE_SMP, EXAM_TYPE_ABD, EXAM_TYPE_SMP}));
  // The second press accepted the open dialog; it opened no other.
  EXPECT_EQ(Dialog(), nullptr);
  EXPECT_EQ(HBaseDialog::GetModalCount(), 0);
  EXPECT_EQ(DialogsShown(), 1);
}

TEST_F(PatientRegistration, CancelClosesTheDialogAndTheKeyOpensItAgain) {
  for (int round = 0; round < 2; ++round) {
    WhenShown([&](HPatientInfoInputDialog* d) {
      auto* cancel = dynamic_cast<HButton*>(d->FindChildById(DIALOG_CANCEL_ID));
      ASSERT_NE(cancel, nullptr);
      EXPECT_STREQ(cancel->GetText(), "Cancel");
      Click(cancel->GetX() + cancel->GetWidth() / 2, cancel->GetY() + cancel->GetHeight() / 2);
    });
    PostUiInput(HPatientApp::kPatientInfoItem, UI_CLICK, 0);
    Settle();
    EXPECT_TRUE(ScriptDone());
    EXPECT_EQ(Dialog(), nullptr);
  }
  EXPECT_EQ(DialogsShown(), 2);
}

// The user's stored view: none or 1 opens the detail view with the
// application pages, 0 the basic view, half a page control lower and that
// much shorter, without them; OK writes the view back.
TEST_F(PatientRegistration, TheStoredViewChoosesTheBasicOrTheDetailViewAndOkKeepsIt) {
  struct Reopen {
    ~Reopen() { GetUserConvention().Reopen(); }
  } afterwards;
  TempRoot root;
  GetUserConvention().Reopen();
  HUserConvention& settings = GetUserConvention();
  const struct {
    int32_t stored;  // -1: nothing stored
    int32_t view;
  } cases[] = {{-1, 1}, {0, 0}, {1, 1}, {0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    if (c.stored >= 0) {
      ASSERT_TRUE(settings.Begin());
      settings.SetInt(HPatientInfoInputDialog::kViewStateKey, c.stored);
      settings.Commit();
    }
    int32_t view = -1, top = -1, height = -1, pagesHeight = -1;
    bool pagesShown = true;
    WhenShown([&](HPatientInfoInputDialog* d) {
      view = d->GetViewState();
      top = d->GetY();
      height = d->GetHeight();
      pagesHeight = d->GetPageCtrl()->GetHeight();
      pagesShown = d->GetPageCtrl()->IsShown();
      PostUiInput(HPatientApp::kPatientInfoItem, UI_CLICK, 0);
    });
    PostUiInput(HPatientApp::kPatientInfoItem, UI_CLICK, 0);
    Settle();
    ASSERT_TRUE(ScriptDone());
    EXPECT_EQ(view, c.view);
    EXPECT_EQ(pagesShown, c.view == 1);
    const int32_t whole = HPatientInfoInputDialog::kHeight;
    EXPECT_EQ(height, c.view == 1 ? whole : whole - pagesHeight);
    EXPECT_EQ(top, c.view == 1 ? 0 : whole / 2 - (whole - pagesHeight) / 2);
    int32_t written = -1;
    ASSERT_TRUE(settings.Begin());
    EXPECT_TRUE(settings.GetInt(HPatientInfoInputDialog::kViewStateKey, written));
    settings.Commit();
    EXPECT_EQ(written, c.view);
  }
}

// Maintenance's exit mail: the backup folder goes with all it holds; the
// patient data stays.
TEST_F(PatientRegistration, TheExitMailRemovesTheBackupFolderButNotThePatientData) {
  TempRoot root;
  PatientDataSettings& settings = PatientDataSettings::Instance();
  const PatientDataSettings saved = settings;
  settings.patientDataFolder = "D:\\T7\\PATIENTDATA";
  settings.backupFolder = "D:\\T7\\BACKUP";
  root.WriteFile("D:\\T7\\BACKUP\\3\\PATIENTINFO_BAK.UDB", "copy");
  root.WriteFile("D:\\T7\\PATIENTDATA\\PATIENTINFO.UDB", "data");
  EXPECT_FALSE(patients->IsExiting());
  patients->PublishMail(HPatientApp::kAppExitMail, 0, 0);
  Settle();
  EXPECT_TRUE(patients->IsExiting());
  EXPECT_FALSE(std::filesystem::exists(root.Host("D:\\T7\\BACKUP")));
  EXPECT_EQ(root.ReadFile("D:\\T7\\PATIENTDATA\\PATIENTINFO.UDB"), "data");
  settings = saved;
}

// What ends the running dialog besides its buttons: the soft keys' mails
// sent to it and the mails published while it runs. Published ones are
// taken as handled, so the patient list is not opened behind the dialog as
// well; an exam event takes the fields as the exam's.
TEST_F(PatientRegistration, ItsKeysAndThePublishedMailsEndItAsTheirRowSays) {
  const struct {
    int32_t mail;
    bool published;
    intptr_t result;
    bool accepted;
  } rows[] = {
      {DLG_MAIL_CANCEL, false, DIALOG_CANCEL, false},
      {HPatientInfoInputDialog::kPatientListKeyMail, false, HPatientInfoInputDialog::kPatientListResult, false},
      {DLG_MAIL_CONFIRM, false, DIALOG_OK, false},
      {HAmbreloDialog::kPatientListMail, true, HPatientInfoInputDialog::kPatientListResult, false},
      {MODE_MAIL_B_KEY, true, DIALOG_OK, false},
      {PROBE_MAIL_CONNECTION, true, DIALOG_OK, false},
      {PROBE_MAIL_KEY_EVENT, true, DIALOG_OK, true},
      {HPatientInfoInputDialog::kExamKeyNotice, true, DIALOG_OK, true},
  };
  int rounds = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.mail);
    intptr_t result = -1;
    bool running = true, accepted = false;
    HObject sender;
    WhenShown([&](HPatientInfoInputDialog* d) {
      d->GetForm().lastName->SetText("Rex");
      if (row.published) {
        sender.PublishMail(row.mail, 0, 0);
      } else {
        HMessage key{};
        key.mailId = row.mail;
        d->OnMail(key);
      }
      result = d->GetResult();
      running = d->IsRunning();
      accepted = d->IsExamAccepted();
      if (running) d->EndDialog(DIALOG_CANCEL);
    });
    PostUiInput(HPatientApp::kPatientInfoItem, UI_CLICK, 0);
    Settle();
    ASSERT_TRUE(ScriptDone());
    ++rounds;
    EXPECT_FALSE(running);
    EXPECT_EQ(result, row.result);
    EXPECT_EQ(accepted, row.accepted);
    // The Patient List result opens the list after the dialog; never a
    // second screen while it ran.
    EXPECT_EQ(Dialog(), nullptr);
  }
  EXPECT_EQ(HBaseDialog::GetModalCount(), 0);
}

// The version goes only into a buffer that holds it with its end; the
// length says how long it is either way.
TEST(PatientAppSettingsTexts, TheVersionIsCopiedOnlyIntoABufferThatHoldsIt) {
  const struct {
    int32_t length;
    bool given, copied;
    const char* text;
  } rows[] = {{7, true, false, ""}, {8, true, true, "V2.3.30"}, {256, true, true, "V2.3.30"}, {256, false, false, ""}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.length);
    char buffer[256] = {};
    int32_t length = row.length;
    EXPECT_EQ(GetSoftwareVersion(row.given ? buffer : nullptr, length), row.copied);
    EXPECT_EQ(length, 7);
    EXPECT_STREQ(buffer, row.text);
  }
}

// The first row of a type and variant names who shows or writes the file:
// the players get the path by mail, pictures and clips are written by the
// two writer functions; a type without a row leaves the outputs alone.
TEST(FileFunctions, TheFirstRowOfATypeAndVariantNamesItsObjectAndHandler) {
  std::vector<FILE_FUNC_MAP*> map;
  BuildFileFuncMap(map);
  EXPECT_EQ(map.size(), 21u);
  constexpr intptr_t kMail = 31057, kPicture = -1, kClip = -2, kNone = -3;
  intptr_t picture = 0, clip = 0;
  int32_t command = 0;
  ASSERT_TRUE(FindFileFunction(map, 0, 0, command, picture));
  ASSERT_TRUE(FindFileFunction(map, 23, 0, command, clip));
  EXPECT_NE(picture, kMail);
  EXPECT_NE(clip, kMail);
  EXPECT_NE(picture, clip);
  const struct {
    int32_t type, variant, command;
    intptr_t handler;
  } rows[] = {
      {0, 1, 260, kMail},    {0, 0, 265, kPicture}, {14, 0, 265, kPicture}, {16, 1, 260, kMail},
      {16, 0, 256, kMail},   {1, 0, 266, kMail},    {2, 0, 266, kMail},     {23, 0, 259, kClip},
      {23, 1, 260, kMail},   {35, 1, 262, kMail},   {35, 0, -7, kNone},     {42, 1, -7, kNone},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.type) + "/" + std::to_string(row.variant));
    int32_t found = -7;
    intptr_t handler = kNone;
    EXPECT_EQ(FindFileFunction(map, row.type, row.variant, found, handler), row.handler != kNone);
    EXPECT_EQ(found, row.command);
    EXPECT_EQ(handler, row.handler == kPicture ? picture : row.handler == kClip ? clip : row.handler);
  }
  ClearFileFuncMap(map);
  EXPECT_TRUE(map.empty());
}

// The disc writer's answers: in standby from the standby's start to its
// end, exiting after maintenance's exit mail; neither before.
TEST_F(PatientRegistration, TheBurnControlFollowsTheStandbyAndTheExit) {
  const HBurnCtrl& burn = patients->GetBurnCtrl();
  EXPECT_FALSE(burn.IsInStandby());
  EXPECT_FALSE(burn.IsApplicationExiting());
  HObject power;
  EXPECT_EQ(power.PublishMail(POWER_SAVE_MAIL_VETO, 0, 1), 0) << "nothing runs: no refusal";
  EXPECT_FALSE(burn.IsInStandby()) << "asked, not yet in standby";
  power.PublishMail(POWER_SAVE_MAIL_BACKGROUND, 0, 1);
  EXPECT_TRUE(burn.IsInStandby());
  power.PublishMail(POWER_MAIL_SAVE_STATE, 0, 0);
  EXPECT_FALSE(burn.IsInStandby());
  EXPECT_FALSE(burn.IsApplicationExiting());
  TempRoot root;
  PatientDataSettings& settings = PatientDataSettings::Instance();
  const PatientDataSettings saved = settings;
  settings.backupFolder.clear();
  patients->PublishMail(HPatientApp::kAppExitMail, 0, 0);
  EXPECT_TRUE(burn.IsApplicationExiting());
  settings = saved;
}

// A task that holds the background worker until it is let go; the flag is
// shared, so that a test that ends early never leaves it waiting on a
// flag that is gone.
class HeldTask : public HTaskObject {
 public:
  explicit HeldTask(std::shared_ptr<std::atomic<bool>> release)
      : HTaskObject(nullptr, nullptr), m_release(std::move(release)) {
    SetPermissions(true, false, true);
  }
  bool Execute() override {
    HTaskObject::Execute();
    while (!m_release->load()) std::this_thread::yield();
    SetState(TASK_SUCCESS, nullptr, 1.0, nullptr, false);
    return true;
  }

 private:
  std::shared_ptr<std::atomic<bool>> m_release;
};

// A cine stored from live imaging waits while a background task runs: the
// user is told to retry and nothing is saved.
TEST_F(PatientRegistration, ALiveCineIsRefusedWhileABackgroundTaskRuns) {
  BoxStandIn seen;
  auto release = std::make_shared<std::atomic<bool>>(false);
  struct LetGo {
    std::shared_ptr<std::atomic<bool>> flag;
    ~LetGo() { *flag = true; }
  } letGo{release};
  ASSERT_TRUE(GetTaskMng()->AddTask(new HeldTask(release), nullptr));
  const auto busy = [] { return GetTaskMng()->IsBusy(); };
  for (int64_t spin = 0; spin < 50000000 && !busy(); ++spin) std::this_thread::yield();
  ASSERT_TRUE(busy());
  HObject saver;
  EXPECT_EQ(saver.SendMail(HPatientApp::kObjectId, HPatientApp::kSaveCineMail, 0, HPatientApp::kLiveCineStorage), 0);
  EXPECT_EQ(seen.shown, std::vector<std::string>{std::string("Warning: ") + HPatientApp::kBackgroundBusy});
  EXPECT_FALSE(GetTaskMng()->IsCineStorageRunning());
}

// The panel's caps lock as the dialog leaves it: what it asked and set.
class CapsLockPanel : public HObject {
 public:
  explicit CapsLockPanel(intptr_t state) : HObject(nullptr, PANEL_OBJECT_ID), state(state) {}
  void OnMail(HMessage& record) override {
    if (record.mailId != PANEL_MAIL_CAPS_LOCK) return;
    if (record.param == PANEL_CAPS_LOCK_QUERY) {
      record.result = state;
      asked.push_back(-1);
    } else {
      state = record.data;
      asked.push_back(record.data);
    }
  }
  intptr_t state;
  std::vector<intptr_t> asked;  // -1 a question, else the state set
};

// The animal ID is typed in capitals: while it has the focus the panel's
// caps lock is on, and whatever it was before comes back when the focus
// leaves, or when the dialog closes with the focus still there.
TEST_F(PatientRegistration, TheAnimalIdTurnsCapsLockOnWhileFocusedAndGivesTheUsersStateBack) {
  const struct {
    intptr_t before;
    bool leaveField;
  } rows[] = {{0, true}, {1, true}, {0, false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.before) + (row.leaveField ? " leave" : " close"));
    CapsLockPanel panel(row.before);
    intptr_t whileFocused = -7;
    WhenShown([&](HPatientInfoInputDialog* d) {
      d->GetForm().animalId->SetFocus();
      whileFocused = panel.state;
      // Focus moving within the field's own notices asks only once.
      d->GetForm().animalId->SetFocus();
      if (row.leaveField) d->GetForm().lastName->SetFocus();
      d->EndDialog(DIALOG_CANCEL);
    });
    PostUiInput(HPatientApp::kPatientInfoItem, UI_CLICK, 0);
    Settle();
    ASSERT_TRUE(ScriptDone());
    EXPECT_EQ(whileFocused, 1);
    EXPECT_EQ(panel.state, row.before);
    ASSERT_FALSE(panel.asked.empty());
    EXPECT_EQ(panel.asked.front(), -1) << "the state is asked before it is changed";
    EXPECT_EQ(std::count(panel.asked.begin(), panel.asked.end(), -1), 1);
  }
}

// A fresh patient database under a temporary root, behind a new manager.
struct ExamDatabase {
  ExamDatabase() {
    InstallDatabaseHost();
    HPatientManager::ReleaseInstance();
    HPatientManager::StartupSettings().patientDataFolder = "D:\\T7\\PATIENTDATA";
    manager = HPatientManager::Instance();
  }
  ~ExamDatabase() {
    HPatientManager::ReleaseInstance();
    SetDBHost(nullptr);
  }
  TempRoot root;
  HPatientManager* manager = nullptr;
};

// Writes the pictures a save asks for, as the screen's writer would.
class PictureFiles : public HPatientFileHandlerInterface {
 public:
  static bool Write(const char* path, int32_t, int32_t, int32_t, int32_t) {
    HFile f;
    const bool ok = f.Open(path, HFile::MODE_CREATE_TRUNCATE) && f.Write("picture", 7) == 7;
    return f.Close() && ok;
  }
  bool FindFileFunction(int32_t type, int32_t variant, int32_t& command, intptr_t& handler) override {
    if (variant != 0 || (type != 0 && type != 14)) return false;
    command = 1;
    handler = reinterpret_cast<intptr_t>(&Write);
    return true;
  }
  bool CanSaveToHostArchive(int32_t) override { return true; }
};

// A still asked for while the registration runs on the anonymous exam: the
// fields become the exam's record and the still is saved into that exam,
// not into the anonymous one; the dialog then closes. A file save already
// under way refuses it and the dialog stays. A registered exam lets the
// still go by to the usual save.
TEST_F(PatientRegistration, AStillDuringRegistrationOfTheAnonymousExamRegistersItAndSavesIntoIt) {
  PictureFiles files;
  SetPatientFileHandler(&files);
  struct Restore {
    ~Restore() {
      SetSavingFile(false);
      SetPatientFileHandler(nullptr);
    }
  } restore;
  ExamDatabase database;
  HPatientManager* manager = database.manager;
  BoxStandIn seen;
  HObject saveKey;
  const auto examId = [&] {
    HPatientRecord current;
    manager->GetCurrentRecord(current);
    return current.basic->TAG_PatientID;
  };
  const struct {
    bool saving;
    const char* id;
    bool running;
    const char* examId;
  } rows[] = {{true, "BUSY-1", true, ""}, {false, "REX-7", false, "REX-7"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.id);
    SetSavingFile(row.saving);
    intptr_t published = -1;
    bool running = false;
    WhenShown([&](HPatientInfoInputDialog* d) {
      d->GetForm().animalId->SetText(row.id);
      d->GetForm().lastName->SetText("Rex");
      published = saveKey.PublishMail(HPatientApp::kSaveStillMail, 0, 0);
      running = d->IsRunning();
      if (running) d->EndDialog(DIALOG_CANCEL);
    });
    PostUiInput(HPatientApp::kPatientInfoItem, UI_CLICK, 0);
    Settle();
    ASSERT_TRUE(ScriptDone());
    SetSavingFile(false);
    EXPECT_EQ(running, row.running);
    EXPECT_EQ(examId(), row.examId);
    EXPECT_EQ(published, 0) << "the dialog took the still; the published save did not run beside it";
  }
  EXPECT_EQ(seen.shown, std::vector<std::string>{std::string("Warning: ") + HPatientApp::kSavingRefused});
  HPatientRecord current;
  manager->GetCurrentRecord(current);
  EXPECT_EQ(current.series->TAG_ExamStatus, EXAM_IN_PROGRESS);
  // The still went into the registered exam's folder.
  int stills = 0;
  for (const auto& e : std::filesystem::recursive_directory_iterator(database.root.Host("D:\\T7\\PATIENTDATA")))
    if (e.path().extension() == ".BMP") ++stills;
  EXPECT_EQ(stills, 1);
}

// The general settings as far as saves ask them: quick exams on, and the
// save area Setup chose in the record (the field's own mail answers the
// result window's layout, always the smallest).
class LayoutStore : public HObject {
 public:
  LayoutStore() : HObject(nullptr, GENERAL_STORE_ID) {}
  void OnMail(HMessage& record) override {
    if (record.mailId == HPatientApp::kScreenLayoutSettingMail) record.result = 2;
    if (record.mailId == MAIL_GENERAL_RECORD && record.data)
      reinterpret_cast<GeneralPresetRecord*>(record.data)->screenLayout = layout;
    if (record.mailId == HPatientApp::kQuickExamSettingMail) record.result = 1;
  }
  int32_t layout = 1;
};

// Own image files: the area each save captured is kept.
class CapturedAreas : public PictureFiles {
 public:
  bool SaveOwnImageFile(const int32_t* captureArea, int32_t, const char* path) override {
    areas.emplace_back(captureArea, captureArea + 4);
    return Write(path, 0, 0, 0, 0);
  }
  std::vector<std::vector<int32_t>> areas;
};

// Saves capture one of three areas of the screen at its layout position;
// any other choice keeps the area. A still takes the area the settings
// chose, one out of range the 936 x 544 image area.
TEST_F(PatientRegistration, AStillCapturesTheAreaTheSettingsChose) {
  const std::vector<int32_t> wide{0, 0, 1100, 600}, whole{0, 0, 1368, 768}, still{161, 71, 1097, 615};
  const auto area = [] {
    const int32_t* a = GetExamSettings().captureArea;
    const int32_t* b = PatientAppSettings::Instance().saveArea;
    EXPECT_TRUE(std::equal(a, a + 4, b)) << "the settings show the area saves capture";
    return std::vector<int32_t>(a, a + 4);
  };
  const struct {
    int32_t choice;
    std::vector<int32_t> area;
  } rows[] = {{0, wide}, {2, still}, {3, still}, {1, whole}, {-1, whole}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.choice);
    HPatientApp::SetSaveArea(row.choice);
    EXPECT_EQ(area(), row.area);
  }
  CapturedAreas files;
  SetPatientFileHandler(&files);
  struct Restore {
    ~Restore() { SetPatientFileHandler(nullptr); }
  } restore;
  ExamDatabase database;
  LayoutStore store;
  for (int32_t layout : {1, 0, 7}) {
    SCOPED_TRACE(layout);
    store.layout = layout;
    HObject saveKey;
    EXPECT_EQ(saveKey.PublishMail(HPatientApp::kSaveStillMail, 0, 0), 1);
    EXPECT_EQ(area(), layout == 1 ? whole : layout == 0 ? wide : still);
  }
  EXPECT_EQ(files.areas, (std::vector<std::vector<int32_t>>{whole, wide, still}));
}

// An animal found by its ID gets a new exam; its OB page takes the dating
// of the latest earlier exam that has one (one later exam was not dated),
// and an animal whose exams were never dated gets none.
TEST_F(PatientRegistration, TheObPageOfAKnownAnimalsNewExamTakesTheDatingOfItsEarlierExam) {
  ExamDatabase database;
  BoxStandIn boxes;
  HPatientArchivesManager* archives = HPatientArchivesManager::Instance();
  HPatientArchives* own = archives->GetDefaultArchives(nullptr);
  ASSERT_NE(own, nullptr);
  const struct {
    const char* id;
    int32_t day, kind, date, ga, lmp, fetuses;
  } exams[] = {{"OB-1", 1, OB_KIND_PRV, 20260301, 42, 20260118, 2}, {"OB-1", 2, OB_KIND_NONE, -1, -1, -1, 1},
               {"CAT-2", 1, OB_KIND_NONE, -1, -1, -1, 1}};
  for (const auto& exam : exams) {
    HPatientRecord record;
    record.basic->TAG_PatientID = exam.id;
    record.study->TAG_StudyID = std::string(exam.id) + "." + std::to_string(exam.day);
    record.series->TAG_SeriesID = record.study->TAG_StudyID + ".1";
    record.series->TAG_SeriesDateTime = int64_t{exam.day} * 86400000;
    record.series->TAG_EDDInputType = exam.kind;
    record.series->TAG_EDDInputdate = exam.date;
    record.series->TAG_InputGA = exam.ga;
    record.series->TAG_LMP = exam.lmp;
    record.series->TAG_Gestation = exam.fetuses;
    ASSERT_TRUE(own->AddExam(record, nullptr)) << exam.id;
  }
  archives->ReleaseArchives(own);
  const struct {
    const char* id;
    int32_t kind, date, ga, lmp, fetuses;
  } rows[] = {{"OB-1", OB_KIND_PRV, 20260301, 42, 20260118, 2}, {"CAT-2", OB_KIND_NONE, -1, -1, -1, 1}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.id);
    HPatientSeriesRecord shown;
    WhenShown([&](HPatientInfoInputDialog* d) {
      d->GetForm().animalId->SetText(row.id);
      d->GetForm().animalId->SetFocus();
      d->GetForm().lastName->SetFocus();
      // Once the field's leaving was handled.
      Script({[&, d] {
        d->GetPageCtrl()->SetCurrentPageById(HExamInfoPageOB::kPageId);
        shown = d->GetRecord().series.fields;
        d->EndDialog(DIALOG_CANCEL);
      }});
    });
    PostUiInput(HPatientApp::kPatientInfoItem, UI_CLICK, 0);
    Settle();
    ASSERT_TRUE(ScriptDone());
    EXPECT_EQ(shown.TAG_SeriesIndex, 0) << "a new exam";
    EXPECT_EQ(shown.TAG_EDDInputType, row.kind);
    EXPECT_EQ(shown.TAG_EDDInputdate, row.date);
    EXPECT_EQ(shown.TAG_InputGA, row.ga);
    EXPECT_EQ(shown.TAG_LMP, row.lmp);
    EXPECT_EQ(shown.TAG_Gestation, row.fetuses);
  }
  EXPECT_EQ(boxes.questions.size(), 2u) << "each ID was found";
}

// The screens' answers the facade relies on: the exam mode and probe in
// use and the category of that mode; what it published.
class ExamModeFace : public HPatientManagerInterface {
 public:
  void GetExamModeAndProbe(int32_t& examMode, int32_t& probeId) override {
    examMode = mode;
    probeId = probe;
  }
  int32_t GetCurrentExamType() override { return category; }
  void PublishPatientRecord(const HPatientRecord&) override { ++published; }
  int32_t mode = -1, probe = -1, category = 9, published = 0;
};

// The display-mode context's answer to the code question.
class DisplayModeContext : public HObject {
 public:
  DisplayModeContext() : HObject(nullptr, 3803) {}
  void OnMail(HMessage& record) override {
    if (record.mailId == 25048) record.result = code;
  }
  int32_t code = 0;
};

// The questions other parts ask the facade about the current exam, the new
// exam it opens from a record, and the running exam's series following the
// exam mode and probe in use: the probe's mode applied also hands the record
// on; the imaging's mode change also brings the mode's category; an exam
// that is not running keeps its series as it was.
TEST_F(PatientRegistration, TheFacadeAnswersForTheCurrentExamAndItsSeriesFollowsTheExamMode) {
  ExamModeFace face;
  SetPatientManagerInterface(&face);
  InstallOwnFileSaving();
  struct Restore {
    ~Restore() {
      RemoveOwnFileSaving();
      SetPatientManagerInterface(nullptr);
    }
  } restore;
  ExamDatabase database;
  HPatientManager* manager = database.manager;
  HObject asker;
  const auto ask = [&](int32_t mail, uint16_t param = 0, intptr_t data = 0) {
    return asker.SendMail(HPatientApp::kObjectId, mail, param, data);
  };
  HPatientRecord given;
  given.basic->TAG_PatientID = "KIT-3";
  given.basic->TAG_PatientsLastName = "Kit";
  given.series->TAG_ExamStatus = EXAM_IN_PROGRESS;
  EXPECT_EQ(ask(HPatientApp::kNewExamFromRecordMail, HPatientApp::kOpNew, reinterpret_cast<intptr_t>(&given)), 1);
  EXPECT_EQ(given.basic->TAG_PatientID, "KIT-3") << "the sender's record stays as it was";
  EXPECT_EQ(ask(HPatientApp::kExamStateMail), 3);
  EXPECT_EQ(ask(HPatientApp::kLastOperationMail), EXAM_OP_NEW);
  HPatientRecord copy;
  ask(HPatientApp::kActiveRecordMail, 0, reinterpret_cast<intptr_t>(&copy));
  EXPECT_EQ(copy.basic->TAG_PatientID, "KIT-3");
  EXPECT_FALSE(GetPatientFileHandler().IsAnonymousPatient());

  HObject imaging;
  const auto series = [&] {
    HPatientRecord current;
    manager->GetCurrentRecord(current);
    return std::vector<int32_t>{current.series->TAG_ExamMode, current.series->TAG_ProbeId,
                                current.series->TAG_ExamType};
  };
  const int32_t type = series()[2];
  face.mode = 12, face.probe = 4, face.category = 3;
  imaging.PublishMail(HPatientApp::kExamModeAppliedMail, 0, 0);
  EXPECT_EQ(series(), (std::vector<int32_t>{12, 4, type})) << "the applied mode leaves the category";
  // With nothing to store, only the applied mode hands the record on.
  int32_t before = face.published;
  imaging.PublishMail(HPatientApp::kExamModeAppliedMail, 0, 0);
  EXPECT_EQ(face.published - before, 1);
  before = face.published;
  imaging.PublishMail(HPatientApp::kExamModeChangedMail, 0, 0);
  EXPECT_EQ(face.published - before, 0);
  face.mode = 13;
  imaging.PublishMail(HPatientApp::kExamModeChangedMail, 0, 0);
  EXPECT_EQ(series(), (std::vector<int32_t>{13, 4, 3}));
  EXPECT_EQ(ask(HPatientApp::kCloseReviewFrozenMail), 1);
  EXPECT_EQ(ask(HPatientApp::kCommitDicomMail), 1);

  // The exam ends: the active copy is cleared and the series stays.
  ASSERT_EQ(ask(HPatientApp::kExamOperationMail, HPatientApp::kOpEnd), 1);
  EXPECT_EQ(ask(HPatientApp::kLastOperationMail), EXAM_OP_END_ASKED);
  EXPECT_NE(ask(HPatientApp::kExamStateMail), 3);
  ask(HPatientApp::kActiveRecordMail, 0, reinterpret_cast<intptr_t>(&copy));
  EXPECT_EQ(copy.basic->TAG_PatientID, "");
  const std::vector<int32_t> ended = series();
  face.mode = 20, face.probe = 9;
  before = face.published;
  imaging.PublishMail(HPatientApp::kExamModeAppliedMail, 0, 0);
  EXPECT_EQ(series(), ended);
  EXPECT_EQ(face.published - before, 1);
  EXPECT_TRUE(GetPatientFileHandler().IsAnonymousPatient());

  // The display mode on screen, by its code.
  DisplayModeContext context;
  const struct {
    int32_t code;
    bool volume, wide, anatomical;
  } modes[] = {{0x7000, true, false, false}, {0x7001, false, false, false}, {0x7003, true, false, false},
               {0x8000, false, true, false}, {0x8002, false, true, false},  {0x8003, false, false, false},
               {0xA000, false, false, true}, {0xA006, false, false, true},  {0xA007, false, false, false},
               {0, false, false, false}};
  for (const auto& m : modes) {
    SCOPED_TRACE(m.code);
    context.code = m.code;
    EXPECT_EQ(GetPatientFileHandler().IsVolumeDisplayMode(), m.volume);
    EXPECT_EQ(GetPatientFileHandler().IsWideViewMode(), m.wide);
    EXPECT_EQ(GetPatientFileHandler().IsAnatomicalMMode(), m.anatomical);
  }
}

}  // namespace
