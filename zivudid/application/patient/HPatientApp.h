#pragma once
// The patient side's face to the rest of the program: the patient key
// (function 0xB003, published as mail 11) opens the registration dialog,
// "Animal Info", with the animal's fields and the application pages of the
// exam information; the exam operations; saves into the exam handed on as
// the settings ask; the patient screens; the patient side of power-off,
// standby and exit; and its buttons on the system tool bar (task
// management, "Preset", help).
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "src/kernel/HObject.h"
#include "src/kernel/HStateMails.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/application/Gui/HParamLayer.h"
#include "zivudid/application/HZivudidApp.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/application/patient/HImageListWindow.h"
#include "zivudid/application/patient/HPatientInfoForm.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/component/patient/HPatientRecord.h"
#include "zivudid/component/patient/HPatientFileSaveStrategy.h"
#include "zivudid/component/patient/HPatientInterfaces.h"
#include "zivudid/component/report/presets/HReportTemplatePresetServer.h"
#include "zivudid/component/report/template/HReportAppToolkit.h"
#include "zivudid/framework/commontool/tasks/HTaskMngStateNotify.h"
#include "zivudid/framework/widgets/HBaseDialog.h"
#include "zivudid/peripheral/OpticalDiscFunc/HBurnMng.h"

struct HExamNodeData;
class HButton;
class HExamInfoPageBase;
struct HNetworkStoragePresetData;
class HImageListWindow;
class HPageCtrl;

class HPatientInfoInputDialog : public HBaseDialog {
 public:
  static constexpr int32_t kObjectId = 1391;
  static constexpr int32_t kWidth = 1024, kHeight = 768;
  static constexpr int32_t kPageCtrlId = HPatientInfoForm::kPageCtrlId, kOkId = HPatientInfoForm::kOkId,
                           kCancelId = HPatientInfoForm::kCancelId;
  static constexpr int32_t kAcceptMail = 11;
  // Opens the worklist from within the dialog, as its WorkList button does.
  static constexpr int32_t kWorkListMail = 30478;
  // The exam keys while the dialog is up: the exam paused or cancelled with
  // what the fields hold; End Exam (HPatientApp::kEndExamMail) starts a new
  // animal.
  static constexpr int32_t kPauseExamMail = 23865, kCancelExamMail = 23866;
  // The soft keys' accept and cancel (the dialogs' DLG_MAIL_CONFIRM and
  // DLG_MAIL_CANCEL), a new exam for the same animal (the running one ends
  // first, 23821) and the patient list instead of the dialog.
  static constexpr int32_t kPatientListKeyMail = 23822;
  // Published while the dialog runs and taken as handled: the patient list
  // asked for (3171) ends the dialog with Patient List; the B key and a
  // probe connected (2455, 2456) act as OK; the Exam key's two notices
  // (1941 and this one) take the fields as they stand as the exam's.
  static constexpr int32_t kExamKeyNotice = PROBE_MAIL_KEY_EVENT_B;
  static constexpr int32_t kPatientListResult = HPatientInfoForm::kPatientListId;
  static constexpr const char* kIdExistsQuestion = "The ID existed, load data?";
  static constexpr const char* kExamExistedText = "The exam of the patient has already existed!";

  // Edits a copy of the record, which comes from the patient database of
  // the folder (none: the current one). The dialog is always 1024 x 768,
  // whatever size the caller gives.
  HPatientInfoInputDialog(const HPatientRecord* record, const char* folder, int32_t x, int32_t y, int32_t width,
                          int32_t height);
  ~HPatientInfoInputDialog() override;
  const char* GetClassName() const override { return "HPatientInfoInputDialog"; }
  void OnMail(HMessage& record) override;
  void OnChildMail(HChildMessage& record) override;
  void OnOK() override;
  // Offers only the applications in use: the VAS, URO and PED pages go.
  void Show() override;

  HPageCtrl* GetPageCtrl() const { return m_form.pages; }
  const HPatientInfoForm& GetForm() const { return m_form; }
  // The page of an exam type; a page not offered gives way to the SMP page.
  HExamInfoPageBase* GetExamPage(int32_t examType) const;
  const HPatientRecord& GetRecord() const { return m_record; }
  // What the worklist entry taken scheduled, for the exam's trees; null
  // when no entry was taken.
  HPatientInfoEx* GetWorklistTrees() const { return m_worklistTrees.get(); }
  bool IsEditable() const { return m_editable; }
  // An exam event closed the dialog with OK: the caller takes the record
  // as the exam's.
  bool IsExamAccepted() const { return m_examAccepted; }
  // The applications offered, in offer order; the first is where a type
  // not offered lands.
  const std::vector<int32_t>& GetExamTypes() const { return m_examTypes; }
  // Before it shows: false shows the record without letting it change.
  void SetEditingAllowed(bool on) { m_editable = on; }
  // Before it shows: the record given is what the user typed into a
  // registration the disk could not keep, shown again as typed (a new
  // animal's ID stays editable) for the user to try again or cancel.
  void ShowTypedAgain() { m_typedAgain = true; }
  // Widgets to record with every check; false (and the reason shown) when
  // an input is refused.
  bool ValidateAndCollect();
  // The user's view of the dialog, kept per user and written back on OK:
  // 1 the detail view with the application pages, 0 the basic view (no
  // control switches it here: the view toggle stays hidden).
  static constexpr const char* kViewStateKey = "TAG_PatientInfoDialogState";
  int32_t GetViewState() const { return m_viewState; }
  void CollapseDetails();
  void ExpandDetails();

 private:
  void BuildExamTypeList();
  // What showing the dialog does before it is drawn: the pages in use, the
  // fields' limits, the record shown.
  void OnShow();
  // The view toggle pressed: its new state 1 collapses, 0 expands.
  void ToggleDetails();
  // The birth date edited: its age is shown while it changes; leaving it
  // without an age selects its text for another try.
  void OnBirthDateNotify(int32_t kind);
  void OnExamEvent(HMessage& record);
  // A still asked for while the anonymous exam runs: the fields become
  // that exam's record and the still is saved into it.
  void OnAnonymousSave(HMessage& record);
  // The animal ID is typed in capitals: the panel's caps lock is kept
  // aside while the field has the focus and given back when it leaves.
  void HoldCapsLock();
  void RestoreCapsLock();
  void ShowRecord();
  bool CollectFields();
  bool CheckBirthDate();
  bool CheckAge();
  void CheckId();
  // The worklist dialog; its chosen exam fills the fields.
  void OnWorkList();
  // New Patient and New Exam end the running exam first.
  void OnNewPatient();
  void OnNewExam();
  void OnPauseExam();
  void OnCancelExam();
  void HandOverExam(uint16_t operation);
  void LoadRecord(bool editable);
  // typed: the record holds what the user typed already; no ID is made.
  void StartFromAnonymous(bool typed);
  void PrepareNewExam();
  void PrepareNewPatient();
  void SetFieldsEnabled(bool on);
  void SetPagesEditable(bool on);
  void UpdateButtons();
  void SelectExamPage(int32_t examType);
  // The age panel shows the record's age (none while a birth date stands
  // without one) and the current page recomputes and shows the record.
  void RefreshAgeAndPage();
  // The OB and GYN pages, as they load: the record shown takes the
  // obstetric dating of the animal's earlier exam, once per showing.
  void LoadPreviousObData();
  bool EndCurrentExam();
  void StampNow();

  HPatientInfoForm m_form;
  HPatientRecord m_record;
  std::unique_ptr<HPatientInfoEx> m_worklistTrees;
  std::string m_folder;
  bool m_editable = true;
  bool m_currentDatabase = false;
  bool m_changed = false;
  bool m_autoId = false;
  bool m_examAccepted = false;
  bool m_worklistOpen = false;
  bool m_typedAgain = false;
  bool m_capsHeld = false;
  bool m_obCarryOver = false;
  intptr_t m_capsMemory = 0;
  int32_t m_viewState = 1;
  std::vector<int32_t> m_examTypes;
};

// The "Task Management" tool button shows what the background DICOM sends
// are doing: on the application thread, each state the sender handed on
// becomes the button's icon (state mail 648 of its item, parameter 4).
class HTaskMngStateNotifyImp : public HTaskMngStateNotify {
 public:
  static constexpr int32_t kTaskManagementItem = 45131;
  static constexpr int32_t kTaskStateMail = 648;
  static constexpr uint16_t kPictureParam = 4;
  // The icon of a state; "" for a state that has none.
  static const char* IconOf(int32_t state);
  void Execute() override;

 private:
  HObject m_sender;
};

// A save into the current exam, made for SaveAndDistribute: the file's
// type and the value handed on to the file manager (a cine's live kind).
class HSaveFileToLocal {
 public:
  HSaveFileToLocal(int32_t type, int32_t value) : m_type(type), m_value(value) {}
  virtual ~HSaveFileToLocal() = default;
  virtual bool Save(HInfoHandlerStrategy* reporter) = 0;
  int32_t GetFileType() const { return m_type; }

 protected:
  int32_t m_type, m_value;
};

// The program's own file of the screen's save area (or a picture of it).
class HSaveSystemFileToLocal : public HSaveFileToLocal {
 public:
  using HSaveFileToLocal::HSaveFileToLocal;
  bool Save(HInfoHandlerStrategy* reporter) override;
};

// A picture of the whole screen, whatever area saves take otherwise; the
// picture viewer hears before and after the capture (mail 1319).
class HSaveNonsystemFileToLocal : public HSaveFileToLocal {
 public:
  static constexpr int32_t kCaptureNoticeMail = 1319;
  using HSaveFileToLocal::HSaveFileToLocal;
  bool Save(HInfoHandlerStrategy* reporter) override;
};

// The patient side's steps on the power switch's question. A staged
// question (the switch asks again until everyone agrees) moves a stage on:
// the first closes an open "Task Management", the second opens it while
// background tasks run, later ones only answer. Busy work refuses the
// power-off; otherwise the worker is asked to stop, after what is queued
// when staged, at once when not.
struct HPowerOffSteps {
  bool closeTasks = false, openTasks = false, refuse = false, finishQueued = false;
};
class HPowerOffStages {
 public:
  HPowerOffSteps Next(bool staged, bool busy);
  int32_t GetStage() const { return m_stage; }

 private:
  int32_t m_stage = 1;
};

// The patient side's answers to the disc writer: whether the program is
// on its way out and whether the machine is in standby. The writer's
// thread reads them; the application thread sets them. The patient side
// never objects itself: busy work refuses the power-off and the standby
// through their mails.
class HBurnCtrl : public HQueryUser {
 public:
  bool IsApplicationExiting() const { return m_exiting.load(); }
  bool IsInStandby() const { return m_standby.load(); }
  void SetApplicationExiting(bool on) { m_exiting = on; }
  void SetStandby(bool on) { m_standby = on; }
  bool CanPowerOff() override { return true; }
  bool CanStandby() override { return true; }

 private:
  std::atomic<bool> m_exiting{false};
  std::atomic<bool> m_standby{false};
};

class HPatientApp : public HObject {
 public:
  static constexpr int32_t kObjectId = kPatientAppObjectId;
  static constexpr int32_t kPatientInfoItem = 0xB003;
  // "End Exam" (Ctrl+N, Ctrl+P): ends the current exam and opens the next.
  static constexpr int32_t kEndExamItem = 45058;
  static constexpr int32_t kEndExamMail = 23813;
  // The exam operations; parameter the operation, data its record.
  static constexpr int32_t kExamOperationMail = kPatientExamOperationMail;
  static constexpr uint16_t kOpPause = 1, kOpCancel = 2, kOpContinue = 3, kOpResume = 4, kOpNew = 5,
                            kOpEnd = kPatientOpEndExam, kOpStart = 9, kOpAfterReview = 10;
  // A still (1555) or a cine (1554, data the live kind) saved into the
  // current exam; the Save keys publish them.
  static constexpr int32_t kSaveCineMail = SAVE_MAIL_CINE, kSaveStillMail = SAVE_MAIL_STILL;
  // The cine mail's data for a cine stored from live imaging, and what a
  // busy background worker makes it say.
  static constexpr int32_t kLiveCineStorage = 2;
  static constexpr const char* kBackgroundBusy = "Backgroud task is running, please retry later.";
  // A picture of the whole screen onto the USB stick, not into the exam
  // (the header's USB spot sends it).
  static constexpr int32_t kUsbStillMail = PATIENT_MAIL_USB_STILL;
  // The frozen cine as an AVI clip onto the stick (answered 1 when saved).
  static constexpr int32_t kUsbCineMail = PATIENT_MAIL_USB_CINE;
  // A still (25881) or cine (25882) saved into the exam and sent on to the
  // default DICOM storage servers; a still printed on the default DICOM
  // print servers (25883); a still (3202) or cine (3203) saved and copied to
  // the default network storage; a picture of the whole screen saved into
  // the exam and handed on as the settings ask (3184).
  static constexpr int32_t kDicomStoreStillMail = 25881, kDicomStoreCineMail = 25882, kDicomPrintStillMail = 25883,
                           kNetworkStillMail = 3202, kNetworkCineMail = 3203, kFullScreenStillMail = 3184;
  static constexpr const char* kNoNetworkServer = "Please setup a default network storage server and try again.";
  // Shown when a DICOM print server is set but the print cannot be queued:
  // this program has no DICOM print sender yet.
  static constexpr const char* kDicomPrintUnavailable = "DICOM print is not available.";
  // The key functions a panel key can be given in "Key Preset", and the
  // mail each sends here.
  struct SaveFunction {
    int32_t function, mail;
    const char* name;
  };
  static constexpr SaveFunction kSaveFunctions[] = {
      {49271, kUsbStillMail, "Send image to USB disk (S1)"},
      {45117, kUsbCineMail, "Send AVI Cine to USB disk (S2)"},
      {45135, kFullScreenStillMail, "Save Full Screen Image"},
      {45126, kDicomStoreStillMail, "Send SFR to Dicom Storage"},
      {45128, kDicomStoreCineMail, "Send MFR to Dicom Storage"},
      {45127, kDicomPrintStillMail, "Send SFR to Dicom Print"},
      {45166, kNetworkStillMail, "Send Image to Network Storage"},
      {45165, kNetworkCineMail, "Send AVI Cine to Network Storage"},
  };
  // The patient entry after an exam ended (data the entry mode: 5 after
  // End Exam, 10 after the reviewed file of an ended exam was closed), and
  // the registration asked for by the patient manager (a save on the
  // anonymous exam while exams are not started on their own).
  static constexpr int32_t kPatientEntryMail = 3177, kOpenRegistrationMail = 25888;
  // The general setting of how the entry opens: 1 the registration, 2 the
  // worklist, anything else a new exam at once.
  static constexpr int32_t kEntryModeSettingMail = 23569;
  // The general setting that starts an exam on its own at the first save
  // of the anonymous exam.
  static constexpr int32_t kQuickExamSettingMail = 23572;
  static constexpr int32_t kScreenLayoutSettingMail = MAIL_GENERAL_SCREEN_LAYOUT;
  // The current exam's record: parameter 9 copies it into the data's
  // HPatientRecord, parameter 4 stores the data's record as the exam's.
  static constexpr int32_t kCurrentRecordMail = PATIENT_MAIL_CURRENT_RECORD;
  static constexpr uint16_t kReadRecord = 9, kStoreRecord = 4;
  // Opens a file of an exam for review; data an HPatientQueryRecord.
  static constexpr int32_t kOpenExamFileMail = HImageListWindow::kOpenFileMail;
  // A file a DICOM save strategy stored into the exam, to be sent on to the
  // default storage (25875) or print (25876) servers; data a heap
  // HPatientQueryRecord that this object frees. 3201: the same from the
  // network-storage strategy.
  static constexpr int32_t kDicomStoreSavedMail = 25875, kDicomPrintSavedMail = 25876, kNetworkSavedMail = 3201;
  // The general settings that send a saved file on (queried with 9).
  static constexpr int32_t kPrintOnSaveMail = 23591, kDicomStoreOnSaveMail = 23592, kDicomPrintOnSaveMail = 23593,
                           kDicomStoreCineOnSaveMail = 23594;
  // Questions about the current exam: its state (1 empty, 2 anonymous,
  // 3 normal, 4 review, 5 paused) and the last exam operation's code.
  static constexpr int32_t kExamStateMail = 23064, kLastOperationMail = 23065;
  // Ends the current exam and opens the registration for the next.
  static constexpr int32_t kEndAndRegisterMail = 23079;
  // Closes the reviewed file and leaves the imaging frozen (answered 1).
  static constexpr int32_t kCloseReviewFrozenMail = PATIENT_MAIL_CLOSE_REVIEW_FROZEN;
  // Copies the current record into the data's HPatientRecord, cleared
  // when no exam is in progress.
  static constexpr int32_t kActiveRecordMail = 23864;
  // The manager interface's question at the end of an exam: the exam's
  // pending DICOM work committed (answered 1).
  static constexpr int32_t kCommitDicomMail = 3176;
  // Posted to itself: a new exam from a copy of the data's record (none:
  // an empty one), parameter the reason; the data stays the sender's.
  static constexpr int32_t kNewExamFromRecordMail = 3186;
  // The registration dialog stores the anonymous exam under its record
  // (data, the sender's); parameter 1 also tells the exam key's listeners.
  // The still that was asked for is then saved into the new exam.
  static constexpr int32_t kStoreAnonymousExamMail = 23868;
  static constexpr const char* kSavingRefused = "Can not save file again while saving file.";
  // The probe's exam mode applied (1999) or the imaging's exam mode
  // changed (2322): the running exam's series follows the mode and probe.
  static constexpr int32_t kExamModeAppliedMail = PROBE_EXAM_MAIL_APPLIED,
                           kExamModeChangedMail = IMAGE_EXAM_MODE_MAIL_CHANGED;
  // The general setting that sends an exam to storage when it ends.
  static constexpr int32_t kEndExamDicomSendMail = 23574;
  static constexpr const char* kNoDicomServer = HDicomAppInterface::kNoDefaultServer;
  // Published by maintenance before the program exits: the background
  // copy stops and the backup folder goes.
  static constexpr int32_t kAppExitMail = PATIENT_MAIL_USER_DATA_GOES;
  bool IsExiting() const { return m_exiting; }
  const HBurnCtrl& GetBurnCtrl() const { return m_burnCtrl; }
  // The imaging screen's parameter layer, which holds the thumbnail strip.
  static constexpr int32_t kParamLayerId = PARAM_LAYER_ID;
  // Without the imaging screen's layer (a program without a screen) there
  // is no thumbnail strip.
  explicit HPatientApp(HObject* parent);
  ~HPatientApp() override;
  const char* GetClassName() const override { return "HPatientApp"; }
  void OnMail(HMessage& record) override;
  // Runs the registration dialog modally on the current exam and takes
  // the record it gives back: a new exam for another patient, study or
  // series (or after the anonymous exam), else the current exam's record.
  // Answers how the dialog ended.
  intptr_t ShowRegistration();
  // Whether the archive refused the last exam it was given (a full or
  // write-protected disk); says why unless the database layer said so.
  bool TellArchiveRefusal();
  // The strip is a child of the screen's layer and goes with whichever of
  // the two goes first.
  HImageListWindow* GetImageList() const;
  // "Patient List" (Ctrl+O): the archive's exams; a review there may end
  // by opening one file, which is then shown here.
  intptr_t ShowPatientBrowser();
  // The exam the list or the review chose continues (or resumes) as the
  // running exam.
  void ContinueChosenExam(const HExamNodeData& chosen, uint16_t operation);
  // The current exam's images (Ctrl+V).
  intptr_t ShowImageReview();
  // "Recycle Bin" (item 45163, mail 20825): the current archive's bin, at
  // most one at a time; the browser's soft key opens it too.
  static constexpr int32_t kRecycleBinMail = 20825;
  static constexpr int32_t kRecycleBinItem = 45163;
  intptr_t ShowRecycleBin();
  // "Task Management" (item 45131, mail 20814): the background tasks, at
  // most one such dialog at a time; the browser's soft key opens it too.
  static constexpr int32_t kTaskManagementMail = 20814;
  intptr_t ShowTaskManagement();
  // Shows a stored file of an exam of the machine's own archive in review.
  bool OpenArchivedFile(int32_t patient, int32_t study, int32_t series, const std::string& path);

  // Saves capture one of the screen's save areas: 0 the 1100 x 600, 1 the
  // whole screen, 2 the 936 x 544 one, each at its layout position; any
  // other choice keeps the area as it is.
  static void SetSaveArea(int32_t choice);
  // The area the general settings name (Setup's General page); the image
  // area (choice 2) without them.
  static int32_t SaveAreaChoice();
  static void RestoreSaveArea();
 private:
  bool RunExamOperation(uint16_t operation, intptr_t data);
  // Stores the record as the current exam's.
  bool UpdateCurrentRecord(HPatientRecord& record);
  // The page the registration opens on follows the exam mode's application.
  static void FollowExamCategory();
  // The running exam's series takes the exam mode and probe in use; a
  // changed mode also brings its exam category when asked.
  void FollowExamMode(bool publishRecord, bool refreshCategory);
  intptr_t StoreAnonymousExam(uint16_t param, const HPatientRecord* record);
  // Saves into the current exam and hands the new file on as the settings
  // ask; false when the save failed (then nothing is sent).
  bool SaveAndDistribute(HSaveFileToLocal& saver);
  bool SaveStillToUsb(int32_t value);
  bool SaveCineToUsb(int32_t value);
  // Saves into the exam with the strategy, which sends the file on.
  bool SaveWithStrategy(int32_t type, HPatientFileSaveStrategy& strategy, int32_t value);
  // Still saves take a picture of the screen while a dialog covers it; the
  // still's area is the one the general settings name (see SetSaveArea).
  static int32_t GetStillSaveFileType();
  static int32_t GetCineSaveFileType();
  bool HasDefaultNetworkStorage();
  // Appends every default network storage server; false when none.
  bool CollectDefaultNetworkStorage(std::vector<HNetworkStoragePresetData>& servers);
  // The current exam's keys and names with its files as the archive holds
  // them (none without archives).
  static HPatientQueryRecord FillExamData();
  void SendToNetworkStorage(intptr_t data);
  void OpenPatientEntry(int32_t mode);
  void ShowWorklist();
  void OpenRegistration(int32_t mode);
  // The exam's row settings read afresh: Setup may have changed them.
  void RefreshExamSettings();
  void AutoSendToDicom(const HPatientQueryRecord& saved, int32_t type);
  // A saved picture (type 0 or 1) printed on the default print service
  // when the setting asks: one picture a page, the page's width.
  void AutoPrint(const HPatientQueryRecord& saved, int32_t type);
  // Sends the record's files to the kind's default servers; says so when
  // there is none.
  void SendSavedFile(int32_t kind, const HPatientQueryRecord& saved);
  // The saved still on the default DICOM print servers.
  void PrintSavedFile(const HPatientQueryRecord& saved);
  bool Setting(int32_t mail);
  void OnApplicationExit();
  // The switch's question (mail 77): answered 1 while not ready.
  void OnPowerOffRequest(HMessage& record);
  // The standby's question (refused while background work runs), its start
  // (no new work from then on) and its end.
  void OnStandbyRequest(HMessage& record);
  void OnStandbyEnd();
  bool m_exiting = false;
  HBurnCtrl m_burnCtrl;
  HPowerOffStages m_powerOff;
  // The background-task manager's state listener, which it owns once its
  // worker has started; the DICOM sender reports to it as well.
  HTaskMngStateNotifyImp* m_taskState = nullptr;
  // The report screens' template loader while the application exists.
  HReportAppToolkit m_reportToolkit;
  HReportAppToolkitInterface* m_previousReportToolkit = nullptr;
  // The report template stores' current template: the one the running
  // exam's mode names.
  class CurrentExamReportKey : public HReportTemplateKeySource {
   public:
    std::string CurrentExamModeKey() override;
  };
  CurrentExamReportKey m_reportKey;
  HReportTemplateKeySource* m_previousReportKey = nullptr;
  // The patient data's settings this application installs: the questions
  // a copy and the bin's restore ask when they meet what the archive holds.
  void ReadPatientSettings();
  // The four settings that hand a save on, read afresh.
  void ReadAutoSendSettings();
  bool LoginAllows() const;
  // Ends the current exam with the end-of-exam settings read afresh.
  bool EndExamWithSettings(int32_t operation);
};
