/*
 * Runs the patient side of the program: the registration dialog, and the application object that
 * turns mails into exam operations, saves, sends and patient screens. Requests arrive in
 * HPatientApp::OnMail, which works on HPatientManager's current exam and answers through
 * record.result. ShowRegistration opens HPatientInfoInputDialog, whose form and pages edit one
 * HPatientRecord, and hands it to NewExam or UpdateExam. SaveAndDistribute lists the exam's files
 * before and after a save and passes on the new ones. The settings singletons are shared with
 * other code and are read again before a save, since Setup may change them.
 */
#include "zivudid/application/patient/HPatientApp.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <memory>
#include <optional>
#include <string>

#include "zivudid/application/HPatientAppStartup.h"
#include "zivudid/application/patient/HAmbreloDialog.h"
#include "zivudid/application/patient/HDissociativeFileHandler.h"
#include "zivudid/application/patient/HImageListWindow.h"
#include "zivudid/application/patient/HPatientBackupDialogs.h"
#include "zivudid/application/patient/HPatientRecycleDlg.h"
#include "zivudid/application/patient/HPatientTaskMngDlg.h"
#include "zivudid/application/patient/HImgReviewDialog.h"
#include "zivudid/application/patient/HSendToDialog.h"
#include "zivudid/application/patient/HSendToPrinter.h"
#include "zivudid/application/periapp/media/HPrintServiceMng.h"
#include "zivudid/application/periapp/player/HMediaPlayers.h"
#include "zivudid/application/preset/keypresets/HNetworkStoragePreset.h"
#include "zivudid/application/report/HReportScreenHelpers.h"
#include "zivudid/component/dicom/dicomapp/src/sender/HBackgroundDicomSender.h"
#include "zivudid/component/dicom/dicomapp/src/sender/HDicomPrintBatch.h"
#include "zivudid/component/dicom/dicomapp/src/worklist/HWorkListDlg.h"
#include "zivudid/component/patient/HExamState.h"
#include "zivudid/component/patient/HPatientFileSaveStrategy.h"
#include "zivudid/component/measure/presets/HMeasInterfaces.h"
#include "zivudid/component/patient/HPatientManager.h"
#include "zivudid/component/patient/HPatientAppSettings.h"
#include "zivudid/component/dicom/dicomapp/src/HDicomAppToolkit.h"
#include "zivudid/component/Maintenance/HMaintMails.h"
#include "zivudid/application/preset/keypresets/HInstallPresetServer.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/commontool/ui/HInfoHandlerBox.h"
#include "zivudid/application/patient/HPatientTaskWorker.h"

#include "zivudid/component/patient/HExamInfoPages.h"
#include "zivudid/component/patient/HPatientArchives.h"
#include "zivudid/component/patient/HPatientArchivesCheck.h"
#include "zivudid/peripheral/file/HFileError.h"
#include "zivudid/component/patient/HPatientDataUtil.h"
#include "zivudid/component/patient/HPatientInputWidgets.h"
#include "zivudid/component/patient/HPatientVerifiers.h"
#include "zivudid/application/preset/HLocalePresetServer.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/application/preset/HSettingsPresetServers.h"
#include "zivudid/component/patient/HPatientInterfaces.h"
#include "zivudid/framework/commontool/pictures/HToolkitValues.h"
#include "zivudid/framework/widgets/HDateEditCtrl.h"
#include "zivudid/framework/widgets/HEditText.h"
#include "src/kernel/HInputMails.h"
#include "src/kernel/HInterrupt.h"
#include "src/kernel/HPowerIds.h"
#include "src/kernel/KernelGlue.h"
#include "zivudid/component/patient/annotation/HBodyMarkLayer.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/component/patient/HPatientTransfer.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/commontool/tasks/HTaskMng.h"
#include "zivudid/framework/commontool/tasks/HUserConvention.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HCheckBox.h"
#include "zivudid/framework/widgets/HWidget.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HPageCtrl.h"
#include "zivudid/framework/widgets/HToolBar.h"
#include "zivudid/framework/widgets/HTypedListCells.h"

namespace {
// Kind 6 items carry their own mail; this one is published.
constexpr int32_t kItemKind = 6;
constexpr int32_t kPublish = -10;
constexpr int32_t kBodyMarksToImage = 8;
// Server kinds of the DICOM application: storage and print.
constexpr int32_t kDicomStorage = 3, kDicomPrint = 11;
// Sent as the param of a setting's mail; the value comes back as the result of SendMail.
constexpr uint16_t kSettingQuery = 9;
// The whole record copied out of a store.
constexpr uint16_t kRecordFetch = 24;
constexpr int32_t kConfirmEndExamSettingMail = 23570;
constexpr int32_t kUnitSystemSettingMail = MAIL_GENERAL_UNIT_SYSTEM, kBsaFormulaSettingMail = 23568;

// The function buttons the patient side puts on the system tool bar.
const struct {
  int32_t function;
  const char* icon;
  const char* caption;
} kToolButtons[] = {{HTaskMngStateNotifyImp::kTaskManagementItem, "IconTaskManager", "Task Management"}, {36881, "Preset", "Preset"}, {36912, "help", "help"}};

}  // namespace

// ------------------------------------------------------------ task state

const char* HTaskMngStateNotifyImp::IconOf(int32_t state) {
  switch (state) {
    case WORKER_IDLE: return "IconTaskManager";
    case WORKER_WORKING: return "IconTaskManagerNormal";
    case WORKER_IDLE_WITH_FAILURES: return "IconTaskManagerAbnormal";
    default: return "";
  }
}

// The value lives on this function's stack and travels as an address, so whoever hears the mail
// has to take what it needs before PublishMail returns.
void HTaskMngStateNotifyImp::Execute() {
  HToolButtonValue value;
  value.pictureName = IconOf(GetWorkerState());
  value.tipText = Translate("Task Management");
  m_sender.PublishMail(kTaskStateMail, kPictureParam, reinterpret_cast<intptr_t>(&value));
}

// ---------------------------------------------------------------- dialog

namespace {
// The last name takes up to 64 characters when it is the only name field, and 30 when first and
// middle name have fields of their own. OnShow makes the choice.
constexpr int32_t kLastNameLongest = 64, kLastNameShortest = 30, kFirstNameLongest = 30, kIdLongest = 64,
                  kHostLongest = 64;
constexpr int32_t kRegistrationItem = 45059;
// The application used last; the dialog opens on it for a record of none.
int32_t g_lastExamType = EXAM_TYPE_ABD;
// The mails the dialog hears while it runs, and the function items kept
// usable under it (the patient key, the patient list, the two exam events'
// items, the two accepts').
constexpr int32_t kDialogMails[] = {HPatientInfoInputDialog::kAcceptMail, HAmbreloDialog::kPatientListMail,
                                    PROBE_MAIL_KEY_EVENT, HPatientInfoInputDialog::kExamKeyNotice,
                                    MODE_MAIL_B_KEY, PROBE_MAIL_CONNECTION, SAVE_MAIL_STILL};
constexpr int32_t kKeptItems[] = {0xB003, 0xB006, 0xD039, 0xD1F8, 0xD008, 0xD020};

int32_t LanguageCode(HObject* asker) {
  return static_cast<int32_t>(asker->SendMail(LOCALE_STORE_ID, MAIL_LOCALE_LANGUAGE_FIELD, 24, 0));
}

}  // namespace

// Prepares the form but fills no fields; Show does that through OnShow. The record is copied, so
// the caller's own stays as it was and the result has to be fetched with GetRecord.
HPatientInfoInputDialog::HPatientInfoInputDialog(const HPatientRecord* record, const char* folder, int32_t x,
                                                 int32_t y, int32_t width, int32_t height)
    : HBaseDialog(nullptr, kObjectId, x, y, width, height, GetDialogFactory(0)) {
  if (record) m_record = *record;
  // A new patient gets an ID made from the clock when the settings say so.
  m_autoId = SendMail(GENERAL_STORE_ID, kAutoIdSettingMail, kSettingQuery, 0) == 1;
  for (int32_t mail : kDialogMails) SubscribeMail(mail, ANY_SENDER);
  // The patient key stays usable while the dialog runs: it accepts.
  SetModalMailFilter(kKeptItems, static_cast<int32_t>(std::size(kKeptItems)), true);
  BuildExamTypeList();
  m_form.Build(this, LanguageCode(this));
  // The form keeps this pointer, so later code assigns new contents to m_record and the pages go
  // on working on the same object.
  m_form.SetPageRecord(&m_record);
  m_form.unitSystem = SendMail(GENERAL_STORE_ID, kUnitSystemSettingMail, kSettingQuery, 0) == 1 ? 1 : 0;
  m_form.bsaFormula = SendMail(GENERAL_STORE_ID, kBsaFormulaSettingMail, kSettingQuery, 0) == 1 ? 1 : 0;
  m_form.loginInForce = HPatientSessionManager::LoginInForce();
  // A hook for earlier OB data. LoadPreviousObData decides itself whether anything is to be read,
  // so it may be called repeatedly.
  m_form.previousObData = [this] { LoadPreviousObData(); };
  // The dialog base takes presses of these ids as OK and Cancel.
  m_form.ok->SetObjectId(DIALOG_OK_ID);
  m_form.cancel->SetObjectId(DIALOG_CANCEL_ID);
  // The detail view until the user's stored view says otherwise.
  m_form.viewToggle->SetState(false);
  HDate today;
  GetCurrentDate(today);
  const int32_t dateFormat = static_cast<int32_t>(SendMail(LOCALE_STORE_ID, MAIL_LOCALE_DATE_FORMAT, 24, 0));
  // An answer outside 0 to 3, such as 7, becomes format 0, before the birth field is given the
  // format.
  m_form.dateFormat = dateFormat >= 0 && dateFormat <= 3 ? dateFormat : 0;
  m_form.birth->SetFormat(m_form.dateFormat);
  m_form.birth->SetYearRange(today.GetYear() - 120, today.GetYear());
  // pages and captions run in parallel: the entry at a place in one belongs to the same place in
  // the other, so both have to change together.
  HExamInfoPageBase* const pages[] = {new HExamInfoPageABD, new HExamInfoPageOB,  new HExamInfoPageGYN,
                                      new HExamInfoPageCARD, new HExamInfoPageVAS, new HExamInfoPageURO,
                                      new HExamInfoPageSMP, new HExamInfoPagePED};
  const char* const captions[] = {"ABD", "OB", "GYN", "CARD", "VAS", "URO", "SMP", "PED"};
  for (size_t i = 0; i < std::size(pages); ++i) {
    pages[i]->SetHost(&m_form);
    m_form.pages->AddPage(Translate(captions[i]), pages[i]);
  }
  // A record that already has a study time keeps it; only one without is dated now.
  if (m_record.study->TAG_StudyDateTime <= 0) StampNow();
  if (folder && *folder) {
    m_folder = folder;
    HPatientArchives* current = HPatientArchivesManager::Instance()->GetCurrentArchives(nullptr);
    // Tells whether the record comes from the archive in use. OnShow makes a record from any other
    // folder read-only.
    m_currentDatabase = current && current->GetFolder() == m_folder;
    HPatientArchivesManager::Instance()->ReleaseArchives(current);
  }
  // With the ID still to be typed the focus starts there. If a clock-made ID will fill it, or the
  // record has one, it starts at the name.
  SetInitialFocus(IsAnonymousPatientId(m_record.basic->TAG_PatientID.c_str()) && !m_autoId ? m_form.animalId
                                                                                              : m_form.lastName);
}

HPatientInfoInputDialog::~HPatientInfoInputDialog() {
  // Closed while the ID had the focus: the caps lock is the user's again.
  RestoreCapsLock();
  for (int32_t mail : kDialogMails) UnsubscribeMail(mail, ANY_SENDER);
}

// SelectExamPage falls back to the first entry, so the list must not be empty and ABD stands at
// its head.
void HPatientInfoInputDialog::BuildExamTypeList() {
  if (!m_examTypes.empty()) return;
  m_examTypes = {EXAM_TYPE_ABD, EXAM_TYPE_OB,  EXAM_TYPE_GYN, EXAM_TYPE_CARD,
                 EXAM_TYPE_VAS, EXAM_TYPE_URO, EXAM_TYPE_SMP, EXAM_TYPE_PED};
}

// Study and series get the same moment, in local time.
void HPatientInfoInputDialog::StampNow() {
  m_record.study->TAG_StudyDateTime = DateTimeToMs(LocalDateTimeNow());
  m_record.series->TAG_SeriesDateTime = m_record.study->TAG_StudyDateTime;
}

// Runs at each Show and has to end with the form matching m_record. An anonymous record, or one
// typed before and opened again, goes through StartFromAnonymous; any other goes through
// LoadRecord.
void HPatientInfoInputDialog::OnShow() {
  // Exam types VAS, URO and PED stay in m_examTypes though their pages go. GetExamPage answers
  // such a type with the SMP page, and the page shown is the one that gives the type when the
  // fields are collected.
  for (int32_t id : {HExamInfoPageVAS::kPageId, HExamInfoPageURO::kPageId, HExamInfoPagePED::kPageId})
    m_form.pages->RemovePageById(id);
  SetTitle(Translate("Animal Info"));
  m_form.host->SetMaxLength(kHostLongest);
  // Patient Breed Description is a DICOM long string.
  m_form.breed->SetMaxLength(kHostLongest);
  m_form.animalId->SetMaxLength(kIdLongest);
  m_form.animalId->SetVerifier(new HPatientIdVerifier(false));
  // The single name layout has neither a first nor a middle name field, so both are set up under
  // one test.
  if (m_form.firstName) {
    m_form.firstName->SetMaxLength(kFirstNameLongest);
    m_form.firstName->SetVerifier(new HPatientNameVerifier(true));
    m_form.mi->SetMaxLength(1);
    m_form.mi->SetVerifier(new HPatientNameVerifier(true));
  }
  m_form.lastName->SetMaxLength(m_form.firstName ? kLastNameShortest : kLastNameLongest);
  m_form.lastName->SetVerifier(new HPatientNameVerifier(true));
  m_form.birth->ClearDate();
  // A record typed before goes this way even when it has an ID, because it belongs to a
  // registration that is not yet kept.
  if (m_typedAgain || IsAnonymousPatientId(m_record.basic->TAG_PatientID.c_str())) {
    StartFromAnonymous(m_typedAgain);
  } else {
    // A record of another archive is only shown.
    if (!m_folder.empty() && !m_currentDatabase) m_editable = false;
    LoadRecord(m_editable);
  }
  UpdateButtons();
}

void HPatientInfoInputDialog::Show() {
  OnShow();
  HBaseDialog::Show();
  // Showing the dialog shows its children: these stay hidden (the user
  // cannot switch the view; Pause Exam is reached by mail only).
  m_form.viewToggle->Hide();
  m_form.dataInBox->Hide();
  m_form.pauseExam->Hide();
  // Starts at 1, the detail view, so that a setting that was not found or could not be read leaves
  // the pages visible. Only a stored 0 collapses them.
  int32_t stored = 1;
  HUserConvention& settings = GetUserConvention();
  if (m_viewState == 1 && settings.Begin()) {
    const bool found = settings.GetInt(kViewStateKey, stored);
    settings.Commit();
    if (found && stored == 0) CollapseDetails();
  }
  // The base's Show has brought the pages up again, so a dialog shown a second time while
  // collapsed has to hide them here.
  if (m_viewState == 0) m_form.pages->Hide();
  else if (auto* page = dynamic_cast<HExamInfoPageBase*>(m_form.pages->GetCurrentPage())) page->ApplyVisibility();
}

// Takes the pages' height off the dialog and centres the rest in the height it had. With a height
// of 768 and pages of 400 the dialog becomes 368 high and starts at 384 - 184 = 200, which leaves
// 200 below it as well.
void HPatientInfoInputDialog::CollapseDetails() {
  const int32_t whole = GetHeight(), pages = m_form.pages->GetHeight();
  MoveTo(0, whole / 2 - (whole - pages) / 2);
  SetHeight(whole - pages);
  // Where the pages were, within the dialog.
  m_form.buttonRow->MoveTo(m_form.pages->GetX() - GetX(), m_form.pages->GetY() - GetY() + 30);
  m_form.pages->Hide();
  m_viewState = 0;
  // ToggleDetails reads true as collapsed. The state is set here too because a stored view
  // collapses the dialog without a press.
  m_form.viewToggle->SetState(true);
}

// Undoes CollapseDetails: the present height is the small one, so 368 and pages of 400 give 768
// again. m_viewState must be right beforehand, since a second expansion would add the pages'
// height once more.
void HPatientInfoInputDialog::ExpandDetails() {
  const int32_t whole = GetHeight(), pages = m_form.pages->GetHeight();
  MoveTo(0, 0);
  SetHeight(whole + pages);
  m_form.buttonRow->MoveTo(m_form.pages->GetX() - GetX(), m_form.pages->GetY() - GetY() + pages + 20);
  m_form.pages->Show();
  m_viewState = 1;
  m_form.viewToggle->SetState(false);
}

void HPatientInfoInputDialog::ToggleDetails() {
  // The press flipped the toggle already.
  if (m_form.viewToggle->GetState()) CollapseDetails();
  else ExpandDetails();
}

// While the date is typed the age follows it, but only once the date is complete and valid; until
// then the age stays as it was. An empty date field leaves the age alone.
void HPatientInfoInputDialog::OnBirthDateNotify(int32_t kind) {
  if (m_form.birth->IsEmpty()) return;
  if (kind == WN_FOCUS_LOST) {
    int32_t value = -1, unit = kAgeUnitYears;
    m_form.age->GetAge(value, unit);
    // No positive age came from the date, so it is marked for typing over.
    if (value <= 0) m_form.birth->SelectAll();
    return;
  }
  if (kind != WN_FOCUS_GAINED && kind != WN_TEXT_CHANGED) return;
  HDate date;
  if (m_form.birth->GetDate(date) && date.IsValid()) m_form.age->SetBirthDate(PackedDate(date), true);
}

// Brings the age and the current page in line with m_record. It has to run after a record is
// loaded or replaced, and it lets LoadPreviousObData read again.
void HPatientInfoInputDialog::RefreshAgeAndPage() {
  m_obCarryOver = true;
  // A birth date without a stored age: the panel waits for the date's.
  const int32_t value = m_record.study->TAG_PatientsAgeValue;
  // An age of -1 means none stored. The panel is emptied as well when there is a birth date, so
  // that no earlier age stays in view.
  if (m_record.basic->TAG_Birth > 0 && value == -1) m_form.age->SetAge(-1, kAgeUnitYears);
  else m_form.age->SetAge(value, m_record.study->TAG_PatientsAgeUnit);
  auto* page = dynamic_cast<HExamInfoPageBase*>(m_form.pages->GetCurrentPage());
  if (!page) return;
  page->Recompute();
  page->Load();
  page->ApplyVisibility();
}

HExamInfoPageBase* HPatientInfoInputDialog::GetExamPage(int32_t examType) const {
  // Indexed by the number of the exam type, so the order must follow the type values: 0 gives the
  // OB page, 4 and 8 both give ABD. A number outside the table looks for page -1.
  static const int32_t kPageOf[] = {HExamInfoPageOB::kPageId,  HExamInfoPageGYN::kPageId, HExamInfoPageCARD::kPageId,
                                    HExamInfoPageVAS::kPageId, HExamInfoPageABD::kPageId, HExamInfoPageURO::kPageId,
                                    HExamInfoPageSMP::kPageId, HExamInfoPagePED::kPageId, HExamInfoPageABD::kPageId};
  const bool known = examType >= 0 && examType < static_cast<int32_t>(std::size(kPageOf));
  auto* page = dynamic_cast<HExamInfoPageBase*>(m_form.pages->FindPageById(known ? kPageOf[examType] : -1));
  // Reached for an unknown type and for a type whose page was removed on show. Null remains
  // possible, if the SMP page is missing too.
  return page ? page : dynamic_cast<HExamInfoPageBase*>(m_form.pages->FindPageById(HExamInfoPageSMP::kPageId));
}

// Reads the earlier exam once until RefreshAgeAndPage sets the flag again. If no archive can be
// had the flag stays set, and the next call tries again.
void HPatientInfoInputDialog::LoadPreviousObData() {
  if (!m_obCarryOver) return;
  HPatientArchivesManager* manager = HPatientArchivesManager::Instance();
  HPatientArchives* archives =
      m_folder.empty() ? manager->GetCurrentArchives(nullptr) : manager->GetArchivesByPath(m_folder.c_str(), nullptr);
  if (!archives) return;
  HPatientManager::FillObDataFromPreviousExam(archives, m_record);
  m_obCarryOver = false;
  manager->ReleaseArchives(archives);
}

// No type means the one used last; a type outside the list means ABD. Changing the page can touch
// m_record, so callers keep a copy and put it back.
void HPatientInfoInputDialog::SelectExamPage(int32_t examType) {
  if (examType == EXAM_TYPE_NONE) examType = g_lastExamType;
  if (std::find(m_examTypes.begin(), m_examTypes.end(), examType) == m_examTypes.end()) examType = m_examTypes[0];
  if (HExamInfoPageBase* page = GetExamPage(examType)) m_form.pages->SetCurrentPageById(page->GetObjectId());
}

// Copies m_record into the fields and makes out-of-range values showable: a sex outside 0 to 4 is
// shown as entry 4, a species outside its list as entry 0, and a birth date of 0 or less as an
// empty field. The pages are filled by RefreshAgeAndPage instead.
void HPatientInfoInputDialog::ShowRecord() {
  const HPatientBasicRecord& basic = m_record.basic.fields;
  if (IsAnonymousPatientId(basic.TAG_PatientID.c_str())) {
    // The anonymous ID is a marker and not something the user typed, so the field stays empty and
    // takes the focus.
    m_form.animalId->SetText("");
    SetInitialFocus(m_form.animalId);
  } else {
    m_form.animalId->SetText(basic.TAG_PatientID.c_str());
  }
  m_form.sex->SetCurSel(static_cast<int16_t>(basic.TAG_PatientsSex >= 0 && basic.TAG_PatientsSex < 5
                                                 ? basic.TAG_PatientsSex
                                                 : 4));
  m_form.lastName->SetText(basic.TAG_PatientsLastName.c_str());
  if (m_form.firstName) m_form.firstName->SetText(basic.TAG_PatientsFirstName.c_str());
  if (m_form.mi) m_form.mi->SetText(basic.TAG_PatientsMiName.c_str());
  if (basic.TAG_Birth <= 0) m_form.birth->ClearDate();
  else m_form.birth->SetDateValue(basic.TAG_Birth);
  const int32_t species = basic.TAG_AnimalSpecies < 0 || basic.TAG_AnimalSpecies >= HVetSpeciesComboBox::kRowCount
                              ? 0
                              : basic.TAG_AnimalSpecies;
  m_form.species->SetCurSel(static_cast<int16_t>(species));
  m_form.host->SetText(basic.TAG_AnimalHost.c_str());
  m_form.breed->SetText(basic.TAG_AnimalBreed.c_str());
  m_form.age->SetAge(m_record.study->TAG_PatientsAgeValue, m_record.study->TAG_PatientsAgeUnit);
}

// An empty date is accepted, as the field is optional. After a refusal the date is marked and has
// the focus, ready to be typed over.
bool HPatientInfoInputDialog::CheckBirthDate() {
  if (m_form.birth->IsEmpty()) return true;
  HDate birth;
  const HDate exam = DateOfMs(m_record.study->TAG_StudyDateTime);
  // Not after the exam and at most 150 years before it.
  bool ok = m_form.birth->GetDate(birth) && birth.IsValid() && birth < exam;
  if (ok) {
    // For an exam on 10 May 2024 the earliest date is 10 May 1874, which itself still passes. If
    // AddYears gives no date, this limit does not apply.
    const HDate earliest = exam.AddYears(-150);
    ok = earliest.IsNull() || birth >= earliest;
  }
  if (ok) return true;
  GetInfoHandlerBox().ShowError(Translate("Invalid date !"));
  m_form.birth->SelectAll();
  m_form.birth->SetFocus();
  return false;
}

// The date is checked before anything is written, so a refusal here leaves m_record untouched. The
// age is written without judging it; CheckAge does that next.
bool HPatientInfoInputDialog::CollectFields() {
  if (!CheckBirthDate()) return false;
  HPatientBasicRecord& basic = m_record.basic.fields;
  basic.TAG_PatientID = m_form.animalId->GetText();
  basic.TAG_PatientsSex = m_form.sex->GetCurSel();
  // The single name field of the Chinese layout leaves the given and middle
  // names as they came (from a worklist, an archive): a name the dialog
  // does not show is not the user's to lose.
  if (m_form.firstName) basic.TAG_PatientsFirstName = m_form.firstName->GetText();
  if (m_form.mi) basic.TAG_PatientsMiName = m_form.mi->GetText();
  basic.TAG_PatientsLastName = m_form.lastName->GetText();
  // Minus one stands for no birth date, so a date deleted by the user is also removed from the
  // record.
  int32_t birth = -1;
  if (!m_form.birth->IsEmpty()) {
    HDate date;
    if (m_form.birth->GetDate(date) && date.IsValid()) birth = PackedDate(date);
  }
  basic.TAG_Birth = birth;
  int32_t value = -1, unit = kAgeUnitYears;
  m_form.age->GetAge(value, unit);
  m_record.study->TAG_PatientsAgeValue = value;
  m_record.study->TAG_PatientsAgeUnit = unit;
  basic.TAG_AnimalSpecies = m_form.species->GetCurSel();
  basic.TAG_AnimalHost = m_form.host->GetText();
  basic.TAG_AnimalBreed = m_form.breed->GetText();
  return true;
}

bool HPatientInfoInputDialog::CheckAge() {
  int32_t value = -1, unit = kAgeUnitYears;
  const bool read = m_form.age->GetAge(value, unit);
  // A negative value is an age not given and passes. An age that could not be read fails even if
  // the value is negative.
  bool ok = read && (value < 0 || IsAgeWithinLimit(value, unit));
  if (ok) {
    auto* page = dynamic_cast<HExamInfoPageBase*>(m_form.pages->GetCurrentPage());
    // The page's own answer is returned as it is, without the age message below.
    if (page) return page->Validate();
  }
  if (ok) return true;
  GetInfoHandlerBox().ShowError(Translate("Age is invalid!"));
  m_form.age->SetFocus();
  return false;
}

// The gate before a record leaves the dialog: OK, hand-over to pause or cancel, and the still
// saved from an anonymous exam all pass it. On false m_record may already hold the typed fields,
// so callers must test the result and must not send the record.
bool HPatientInfoInputDialog::ValidateAndCollect() {
  if (!CollectFields() || !CheckAge()) return false;
  if (auto* page = dynamic_cast<HExamInfoPageBase*>(m_form.pages->GetCurrentPage())) {
    // Saved and then loaded, so that the page shows what the record now holds.
    page->Save();
    page->Load();
    // The page in view decides the exam type, whatever type the record came with.
    m_record.series->TAG_ExamType = page->GetExamType();
  }
  CompleteExamRecord(m_record);
  return true;
}

// Enables or disables the whole form at once, including the ID, and refreshes the buttons. Code
// that wants one control different, such as a locked ID or no Cancel Exam, has to set it after
// this call. Entries may be null, as some layouts lack the first and middle name.
void HPatientInfoInputDialog::SetFieldsEnabled(bool on) {
  for (HWidget* w : std::initializer_list<HWidget*>{
           m_form.animalIdLabel, m_form.animalId, m_form.birthLabel, m_form.birth, m_form.genderLabel, m_form.sex,
           m_form.ageLabel, m_form.age, m_form.newPatient, m_form.newExam, m_form.ok, m_form.workList, m_form.host,
           m_form.lastName, m_form.lastNameLabel, m_form.firstNameLabel, m_form.firstName, m_form.miLabel, m_form.mi})
    if (w) w->SetEnabled(on);
  SetPagesEditable(on);
  m_editable = on;
  UpdateButtons();
}

void HPatientInfoInputDialog::SetPagesEditable(bool on) {
  // The pages in the control: those removed on show are not touched.
  for (int32_t i = 0; i < m_form.pages->GetPageCount(); ++i)
    if (auto* page = dynamic_cast<HExamInfoPageBase*>(m_form.pages->GetEntry(i)->GetPage())) page->SetEditable(on);
  if (auto* page = dynamic_cast<HExamInfoPageBase*>(m_form.pages->GetCurrentPage())) page->ApplyEditable();
}

// Pause and Cancel need an exam in progress in a record that can be edited. The patient list stays
// reachable from a record that is only shown.
void HPatientInfoInputDialog::UpdateButtons() {
  const bool inProgress = m_record.series->TAG_ExamStatus == EXAM_IN_PROGRESS;
  m_form.newPatient->SetEnabled(m_editable);
  m_form.newExam->SetEnabled(m_editable);
  m_form.workList->SetEnabled(m_editable);
  m_form.pauseExam->SetEnabled(m_editable && inProgress);
  m_form.cancelExam->SetEnabled(m_editable && inProgress);
  m_form.patientList->SetEnabled(true);
}

// Shows a stored record, for editing if allowed. The ID is locked in both cases, because it ties
// the record to an animal the archive knows.
void HPatientInfoInputDialog::LoadRecord(bool editable) {
  HPatientRecord current;
  // Asks the application for the running exam; the answer is written into the local record during
  // the call.
  SendMail(HPatientApp::kObjectId, HPatientApp::kCurrentRecordMail, HPatientApp::kReadRecord,
           reinterpret_cast<intptr_t>(&current));
  // All three indexes must agree. The same animal with another series is a different exam.
  const bool isCurrent = current.basic->TAG_PatientIndex == m_record.basic->TAG_PatientIndex &&
                         current.study->TAG_StudyIndex == m_record.study->TAG_StudyIndex &&
                         current.series->TAG_SeriesIndex == m_record.series->TAG_SeriesIndex;
  // The current exam is edited only while it is in progress.
  if (isCurrent) editable = editable && m_record.series->TAG_ExamStatus == EXAM_IN_PROGRESS;
  // Comes before the fields are filled and the ID is locked, since it would enable the ID with all
  // the others.
  SetFieldsEnabled(editable);
  ShowRecord();
  // A loaded patient keeps its ID.
  m_form.animalId->SetEnabled(false);
  // Whatever the change of page writes into m_record is undone by this copy, so the page is loaded
  // with the record's own values.
  const HPatientRecord kept = m_record;
  SelectExamPage(m_record.series->TAG_ExamType);
  m_record = kept;
  RefreshAgeAndPage();
}

// Opens the form for an animal not yet registered. typed means that the user's earlier entries
// come back after the archive refused them; they keep their ID, and no new one is made.
void HPatientInfoInputDialog::StartFromAnonymous(bool typed) {
  SetFieldsEnabled(true);
  if (m_autoId && !typed) {
    char id[256];
    // If no ID could be made, the anonymous one stays in the record and the field is shown empty.
    if (MakeTimeStampId(id, sizeof id)) m_record.basic->TAG_PatientID = id;
  }
  ShowRecord();
  // An animal the archive knows keeps its ID.
  if (typed) m_form.animalId->SetEnabled(m_record.basic->TAG_PatientIndex <= 0);
  // After ShowRecord, which chooses the ID field for an anonymous record and would otherwise have
  // the last word.
  SetInitialFocus(m_autoId || typed ? m_form.lastName : m_form.animalId);
  // There is no registered exam to cancel or pause yet, whatever status the record carries, so
  // this follows SetFieldsEnabled, which may have enabled both.
  m_form.cancelExam->SetEnabled(false);
  m_form.pauseExam->SetEnabled(false);
  const HPatientRecord kept = m_record;
  SelectExamPage(m_record.series->TAG_ExamType);
  m_record = kept;
  RefreshAgeAndPage();
}

// The animal stays and study and series start from empty records, so their old indexes are gone.
// ShowRegistration sees by the changed indexes that this is another exam and not an edit.
void HPatientInfoInputDialog::PrepareNewExam() {
  m_record.study = HPatientRecord().study;
  m_record.series = HPatientRecord().series;
  StampNow();
  int32_t value = 0, unit = 0;
  HDate today;
  GetCurrentDate(today);
  // The emptied study lost its age, so it is worked out from the birth date as of today. Without a
  // usable birth date the empty record's age stays.
  if (m_record.basic->TAG_Birth > 0 && AgeFromBirthDate(m_record.basic->TAG_Birth, today, value, unit)) {
    m_record.study->TAG_PatientsAgeValue = value;
    m_record.study->TAG_PatientsAgeUnit = unit;
  }
  UpdateButtons();
}

// Replaces the animal first and then, through PrepareNewExam, the study and the series. A
// clock-made ID is put in before ShowRecord, so that the user sees it.
void HPatientInfoInputDialog::PrepareNewPatient() {
  m_record.basic = HPatientRecord().basic;
  SetFieldsEnabled(true);
  if (m_autoId) {
    char id[256];
    if (MakeTimeStampId(id, sizeof id)) m_record.basic->TAG_PatientID = id;
  }
  ShowRecord();
  (m_autoId ? m_form.lastName : m_form.animalId)->SetFocus();
  PrepareNewExam();
}

// Only the answer 1 counts as ended. Callers change m_record after that and not before, so that a
// declined end leaves the dialog as it was.
bool HPatientInfoInputDialog::EndCurrentExam() {
  return SendMail(HPatientApp::kObjectId, HPatientApp::kExamOperationMail, HPatientApp::kOpEnd, 0) == 1;
}

// Runs when the ID field loses the focus. If the default archive knows the ID, the user may take
// over that animal for a new exam; otherwise the typed ID is given up.
void HPatientInfoInputDialog::CheckId() {
  // The user is on the way out with Cancel, so no question is asked.
  if (m_form.cancel->IsFocused()) return;
  const std::string typed = m_form.animalId->GetText();
  // A disabled field holds the ID of an animal already loaded, which would be found and asked
  // about each time.
  if (typed.empty() || m_form.animalId->IsDisabled()) return;
  HPatientArchives* archives = HPatientArchivesManager::Instance()->GetDefaultArchives(nullptr);
  if (!archives) return;
  const int32_t index = archives->FindPatientIndex(typed.c_str());
  if (index < 1) {
    HPatientArchivesManager::Instance()->ReleaseArchives(archives);
    return;
  }
  // Both answers replace what the form held: Cancel starts a new animal, OK loads the stored one.
  m_record.Clear();
  if (!GetInfoHandlerBox().Confirm(Translate(kIdExistsQuestion), Translate("Confirm"), Translate("OK"),
                                   Translate("Cancel"))) {
    HPatientArchivesManager::Instance()->ReleaseArchives(archives);
    // The typed ID is dropped.
    PrepareNewPatient();
    return;
  }
  archives->LoadBasic(index, m_record);
  HPatientArchivesManager::Instance()->ReleaseArchives(archives);
  // LoadBasic brought in just the animal, so the new study and series are made before LoadRecord
  // shows the whole.
  PrepareNewExam();
  LoadRecord(true);
}

void HPatientInfoInputDialog::OnChildMail(HChildMessage& record) {
  if (record.mailId == WN_CLICK) {
    switch (record.senderId) {
      case HPatientInfoForm::kNewPatientId: OnNewPatient(); return;
      case HPatientInfoForm::kNewExamId: OnNewExam(); return;
      case HPatientInfoForm::kPauseExamId: OnPauseExam(); return;
      case HPatientInfoForm::kCancelExamId: OnCancelExam(); return;
      case HPatientInfoForm::kPatientListId: EndDialog(kPatientListResult); return;
      case HPatientInfoForm::kWorkListId: OnWorkList(); return;
      case HPatientInfoForm::kViewToggleId: ToggleDetails(); return;
      default:
        break;
    }
  }
  if (record.senderId == HPatientInfoForm::kBirthId) {
    // All notifications of the birth field end here; the kinds that do not matter are dropped in
    // OnBirthDateNotify.
    OnBirthDateNotify(record.mailId);
    return;
  }
  if (record.senderId == HPatientInfoForm::kAnimalIdId && record.mailId == WN_FOCUS_GAINED) {
    HoldCapsLock();
    return;
  }
  if (record.senderId == HPatientInfoForm::kAnimalIdId && record.mailId == WN_FOCUS_LOST) {
    // The lock goes back first, because CheckId may open a question and reload the form.
    RestoreCapsLock();
    CheckId();
    return;
  }
  HBaseDialog::OnChildMail(record);
}

void HPatientInfoInputDialog::OnNewPatient() {
  // Shown a second time because PrepareNewPatient fills the fields before the study is replaced;
  // the age in view would still be that of the old study.
  if (EndCurrentExam()) PrepareNewPatient(), ShowRecord(), m_changed = true;
}

void HPatientInfoInputDialog::OnNewExam() {
  if (EndCurrentExam()) PrepareNewExam(), m_changed = true;
}

void HPatientInfoInputDialog::OnPauseExam() { HandOverExam(HPatientApp::kOpPause); }

void HPatientInfoInputDialog::OnCancelExam() { HandOverExam(HPatientApp::kOpCancel); }

// Pause and Cancel differ just in the operation sent. The address of m_record is passed, so the
// application must read it during the call. A refusal leaves the form untouched.
void HPatientInfoInputDialog::HandOverExam(uint16_t operation) {
  // The exam goes with what the fields hold; once the application took it,
  // the dialog starts over with a new animal.
  if (ValidateAndCollect() && SendMail(HPatientApp::kObjectId, HPatientApp::kExamOperationMail, operation,
                                       reinterpret_cast<intptr_t>(&m_record)) != 0)
    PrepareNewPatient(), m_changed = true;
}

// Runs the worklist on top of this dialog and takes over the entry chosen there. Leaving the
// worklist any other way changes nothing in the form.
void HPatientInfoInputDialog::OnWorkList() {
  // The patient key must not accept this dialog under the worklist.
  UnsubscribeMail(kAcceptMail, ANY_SENDER);
  auto worklist = std::make_unique<HWorkListDlg>(nullptr, HWorkListDlg::kObjectId, 0, 0);
  // While this is set OnAnonymousSave takes a still but registers nothing from the form
  // underneath.
  m_worklistOpen = true;
  const intptr_t result = worklist->DoModal();
  m_worklistOpen = false;
  SubscribeMail(kAcceptMail, ANY_SENDER);
  HPatientRecord chosen;
  // Receives what the entry scheduled. It moves to m_worklistTrees only after a valid choice, and
  // ShowRegistration reads it from there, so it has to live as long as this dialog.
  auto trees = std::make_unique<HPatientInfoEx>();
  if ((result != DIALOG_OK_ID && result != HWorkListDlg::kStartExamResult) ||
      !worklist->GetSelectedPatient(chosen, trees.get()))
    return;
  m_worklistTrees = std::move(trees);
  // The chosen entry has been copied out, so the worklist closes before any message below appears.
  worklist.reset();
  // Starting at once an exam the archive holds already would file it twice.
  if (result == HWorkListDlg::kStartExamResult && ExamExists(chosen, &GetInfoHandlerBox(), false)) {
    GetInfoHandlerBox().ShowMessage(Translate(kExamExistedText), Translate("Information"));
    return;
  }
  // An animal the archive knows keeps its record; the exam is new.
  HPatientArchives* archives = HPatientArchivesManager::Instance()->GetCurrentArchives(nullptr);
  // 0 without an archive, which then counts as an unknown animal.
  const int32_t known = archives ? archives->FindPatientIndex(chosen.basic->TAG_PatientID.c_str()) : 0;
  HPatientArchivesManager::Instance()->ReleaseArchives(archives);
  // With the stored index the new exam is filed under the existing animal. The ID field is locked
  // for the same reason further down.
  if (known > 0) chosen.basic->TAG_PatientIndex = known;
  m_record = chosen;
  StampNow();
  SetFieldsEnabled(true);
  ShowRecord();
  m_form.animalId->SetEnabled(known <= 0);
  // Guards the entry's values against the change of page, as in LoadRecord.
  const HPatientRecord kept = m_record;
  SelectExamPage(m_record.series->TAG_ExamType);
  m_record = kept;
  RefreshAgeAndPage();
  m_changed = true;
  // Starting at once is the same as pressing OK, checks included: a field that does not pass keeps
  // the dialog open.
  if (result == HWorkListDlg::kStartExamResult) OnOK();
}

// The exam type and the view are remembered only when the record passed, so a cancelled dialog
// leaves both as they were.
void HPatientInfoInputDialog::OnOK() {
  if (!ValidateAndCollect()) return;
  g_lastExamType = m_record.series->TAG_ExamType;
  HUserConvention& settings = GetUserConvention();
  if (settings.Begin()) {
    settings.SetInt(kViewStateKey, m_viewState);
    settings.Commit();
  }
  HBaseDialog::OnOK();
}

// Mails meant for this dialog come first. The published ones follow; they reach it even when it is
// not running and must then be left unmarked, so that the application can act on them.
void HPatientInfoInputDialog::OnMail(HMessage& record) {
  switch (record.mailId) {
    case kWorkListMail:
      // ShowWorklist posts this mail and then opens the dialog, so it is taken here once the
      // dialog runs.
      if (IsRunning() && m_editable) OnWorkList();
      return;
    case HPatientApp::kEndExamMail: OnNewPatient(); return;
    case kPauseExamMail: OnPauseExam(); return;
    case kCancelExamMail: OnCancelExam(); return;
    case DLG_MAIL_CANCEL: OnCancel(); return;
    case kPatientListKeyMail: EndDialog(kPatientListResult); return;
    case HAmbreloDialog::kNewExamMail:
      if (EndCurrentExam()) PrepareNewExam(), m_changed = true;
      return;
    default: break;
  }
  // The rest are published: they are this dialog's only while it runs.
  const bool examKey = record.mailId == PROBE_MAIL_KEY_EVENT || record.mailId == kExamKeyNotice;
  const bool published = examKey || record.mailId == HAmbreloDialog::kPatientListMail ||
                         record.mailId == MODE_MAIL_B_KEY || record.mailId == PROBE_MAIL_CONNECTION ||
                         record.mailId == SAVE_MAIL_STILL;
  if (published) {
    if (!IsRunning()) return;
    if (record.mailId == SAVE_MAIL_STILL) {
      OnAnonymousSave(record);
      return;
    }
    if (examKey) {
      OnExamEvent(record);
      return;
    }
    // Marked so that HPatientApp, which hears the patient list mail too, does not open a second
    // screen.
    MarkHandled(record);
    if (record.mailId == HAmbreloDialog::kPatientListMail) EndDialog(kPatientListResult);
    else OnOK();
    return;
  }
  if (record.mailId == kAcceptMail || record.mailId == DLG_MAIL_CONFIRM) {
    if (!IsRunning()) return;
    MarkHandled(record);
    // An ID of the archive typed but not yet checked: leaving the field
    // asks about it first.
    HPatientArchives* archives = HPatientArchivesManager::Instance()->GetCurrentArchives(nullptr);
    const bool known = archives && !m_form.animalId->IsDisabled() &&
                       archives->FindPatientIndex(m_form.animalId->GetText()) > 0;
    HPatientArchivesManager::Instance()->ReleaseArchives(archives);
    if (known) m_form.lastName->SetFocus();
    else OnOK();
    return;
  }
  HBaseDialog::OnMail(record);
}

// A still is pressed while the registration is open. If the running exam is anonymous, the form is
// registered first and the still goes into that exam.
void HPatientInfoInputDialog::OnAnonymousSave(HMessage& record) {
  if (!m_editable) {
    // A record that is only shown takes no still; the mark keeps the application from saving it
    // elsewhere.
    MarkHandled(record);
    return;
  }
  HPatientRecord current;
  SendMail(HPatientApp::kObjectId, HPatientApp::kCurrentRecordMail, HPatientApp::kReadRecord,
           reinterpret_cast<intptr_t>(&current));
  // A registered exam takes the still as it is.
  if (!IsAnonymousPatientId(current.basic->TAG_PatientID.c_str())) return;
  // From here the still belongs to this dialog, even if the fields do not pass and nothing is
  // saved.
  MarkHandled(record);
  if (m_worklistOpen || !ValidateAndCollect()) return;
  // The application registers the exam and saves the still in this one call. The dialog then ends
  // with Cancel, because an OK would make ShowRegistration register the same record again.
  if (SendMail(HPatientApp::kObjectId, HPatientApp::kStoreAnonymousExamMail, m_examAccepted ? 1 : 0,
               reinterpret_cast<intptr_t>(&m_record)) == 1)
    EndDialog(DIALOG_CANCEL);
}

void HPatientInfoInputDialog::HoldCapsLock() {
  // The user's state is read on the first hold only. On a second gain of focus the query would
  // answer with the lock set here, and the user's state would be lost.
  if (!m_capsHeld) m_capsMemory = SendMail(PANEL_OBJECT_ID, PANEL_MAIL_CAPS_LOCK, PANEL_CAPS_LOCK_QUERY, 0);
  m_capsHeld = true;
  SendMail(PANEL_OBJECT_ID, PANEL_MAIL_CAPS_LOCK, PANEL_CAPS_LOCK_SET, 1);
}

// May be called any number of times; without a hold it does nothing. The destructor relies on
// this.
void HPatientInfoInputDialog::RestoreCapsLock() {
  if (!m_capsHeld) return;
  m_capsHeld = false;
  SendMail(PANEL_OBJECT_ID, PANEL_MAIL_CAPS_LOCK, PANEL_CAPS_LOCK_SET, m_capsMemory);
}

// An exam key ends the registration as OK does, without storing the view setting. If the fields do
// not pass, an editable dialog stays open.
void HPatientInfoInputDialog::OnExamEvent(HMessage& record) {
  // A record only shown goes away first; one that validates still becomes
  // the exam's.
  if (!m_editable) {
    Hide();
    EndDialog(DIALOG_CANCEL);
  }
  MarkHandled(record);
  if (!ValidateAndCollect()) return;
  Hide();
  g_lastExamType = m_record.series->TAG_ExamType;
  EndDialog(DIALOG_OK);
  // OnAnonymousSave passes this on, and StoreAnonymousExam then publishes the exam key event for
  // the new exam.
  m_examAccepted = true;
}

// ------------------------------------------------------------ application

std::string HPatientApp::CurrentExamReportKey::CurrentExamModeKey() {
  // Read at each call, so the template follows the mode of the exam running at that moment.
  HPatientRecord running;
  if (HPatientManager* patients = HPatientManager::Instance()) patients->GetCurrentRecord(running);
  return ExamReportTemplateId(running.series->TAG_ExamMode);
}

// Hooks the patient side into the program: reports, mails, function items, background worker, tool
// bar and thumbnail strip. The destructor takes these back.
HPatientApp::HPatientApp(HObject* parent) : HObject(parent, kObjectId) {
  // The previous toolkit and key source are kept because the destructor puts them back.
  m_previousReportToolkit = SetReportAppToolkit(&m_reportToolkit);
  m_previousReportKey = SetReportTemplateKeySource(&m_reportKey);
  SubscribeMail(HPatientInfoInputDialog::kAcceptMail, ANY_SENDER);
  SubscribeMail(kSaveCineMail, ANY_SENDER);
  SubscribeMail(kSaveStillMail, ANY_SENDER);
  SubscribeMail(kAppExitMail, ANY_SENDER);
  SubscribeMail(POWER_MAIL_OFF, ANY_SENDER);
  for (int32_t mail : {POWER_SAVE_MAIL_VETO, POWER_SAVE_MAIL_BACKGROUND, POWER_MAIL_SAVE_STATE})
    SubscribeMail(mail, ANY_SENDER);
  SubscribeMail(HAmbreloDialog::kPatientListMail, ANY_SENDER);
  SubscribeMail(HAmbreloDialog::kReviewMail, ANY_SENDER);
  // A transfer or the bin removed rows: the bin's item follows what it holds.
  SubscribeMail(PATIENT_MAIL_EXAMS_DELETED, ANY_SENDER);
  SubscribeMail(kExamModeAppliedMail, ANY_SENDER);
  SubscribeMail(kExamModeChangedMail, ANY_SENDER);
  new HDissociativeFileHandler(this);
  new HPatientSessionManager(this);
  HBurnMng::Instance()->AddBurnQueryUser(&m_burnCtrl);
  // The Patient List (Ctrl+O) and the review of the current exam (Ctrl+V)
  // are published for whichever patient screen is open to take first.
  struct Opener {
    int32_t item, mail;
    const char* caption;
  };
  for (const Opener& o : {Opener{HAmbreloDialog::kOwnItem, HAmbreloDialog::kPatientListMail, "Patient List"},
                          Opener{HImgReviewDialog::kOwnItem, HAmbreloDialog::kReviewMail, "Review#01"}}) {
    // An item the catalogue already holds is left as it is, so another receiver set up before
    // keeps it.
    if (GetFuncItemCatalog().Exists(o.item)) continue;
    HFuncItem item;
    item.Set(o.item, kItemKind, 0, kPublish, o.mail, 0, 0, 0, o.caption, 0, "", 0);
    GetFuncItemCatalog().AddItem(item);
  }
  if (!GetFuncItemCatalog().Exists(kEndExamItem)) {
    HFuncItem item;
    item.Set(kEndExamItem, kItemKind, 0, kObjectId, kEndExamMail, 0, 0, 0, "End Exam", 0, "", 0);
    GetFuncItemCatalog().AddItem(item);
  }
  // The save and send functions a panel key can be given; a name the
  // catalogue holds without a receiver gets this object as its receiver.
  for (const SaveFunction& f : kSaveFunctions) {
    // Find fills in the existing item, if there is one, so that its receiver can be judged on the
    // next line.
    HFuncItem item;
    GetFuncItemCatalog().Find(item, f.function);
    if (GetFuncItemCatalog().Exists(f.function) && item.receiver != HFuncItem::kNoReceiver) continue;
    GetFuncItemCatalog().RemoveItem(f.function);
    item.Set(f.function, kItemKind, 0, kObjectId, f.mail, 0, 0, 0, f.name, 0, "", 0);
    GetFuncItemCatalog().AddItem(item);
  }
  if (!GetFuncItemCatalog().Exists(kPatientInfoItem)) {
    HFuncItem item;
    item.Set(kPatientInfoItem, kItemKind, 0, kPublish, HPatientInfoInputDialog::kAcceptMail, 0, 0, 0, "Patient", 0, "",
             0);
    GetFuncItemCatalog().AddItem(item);
  }
  // The button follows its item's state mail and opens "Task Management".
  if (!GetFuncItemCatalog().Exists(HTaskMngStateNotifyImp::kTaskManagementItem)) {
    HFuncItem item;
    item.Set(HTaskMngStateNotifyImp::kTaskManagementItem, kItemKind, 0, kObjectId, kTaskManagementMail,
             HTaskMngStateNotifyImp::kTaskStateMail, 0, 0, "Patient Task Management", 0, "", 0);
    GetFuncItemCatalog().AddItem(item);
  }
  // Background tasks (Send To among them) run on the common worker, one
  // after the other, while the screens stay usable.
  m_taskState = new HTaskMngStateNotifyImp;
  StartPatientTaskWorker(m_taskState);
  // Follows the start of the worker and comes before the first exam operation, which is posted
  // below and needs the settings in place.
  ReadPatientSettings();
  FollowExamCategory();
  // Scanning starts in the anonymous exam, so that what is measured and
  // drawn before an animal is registered is the exam's: kept when the
  // animal is registered, gone with End Exam.
  PostMail(kObjectId, kExamOperationMail, kOpStart, 0);
  if (!GetFuncItemCatalog().Exists(kRecycleBinItem)) {
    HFuncItem item;
    item.Set(kRecycleBinItem, kItemKind, 0, kObjectId, kRecycleBinMail, 0, 0, 0, "Recycle Bin", 0, "", 0);
    GetFuncItemCatalog().AddItem(item);
  }
  // Usable once something is in the bin.
  SendMail(UI_CENTER_ID, UI_MAIL_SET_MASKED, 1, kRecycleBinItem);
  // Background DICOM sends report through the same notifier as the worker, so one tool button
  // shows both.
  HBackgroundDicomSender::GetInstance().SetStateNotify(m_taskState);
  SetSendToPrintJob(&PrintSendToFiles);
  for (const auto& b : kToolButtons) {
    HFuncToolButtonSpec spec(b.function, b.icon, nullptr, Translate(b.caption), -1);
    SendMail(SYS_TOOL_BAR_ID, TOOLBAR_ADD_SPEC, 0, reinterpret_cast<intptr_t>(&spec));
  }
  // Without this layer there is no strip, and GetImageList answers null. Code that refreshes the
  // strip therefore tests for it first.
  if (auto* layer = dynamic_cast<HGraphObject*>(FindObjectById(kParamLayerId))) {
    const HLayoutInfoFile& layout = HLayoutInfoFile::Instance();
    auto* strip = new HImageListWindow(layer, HImageListWindow::kObjectId, layout.GetValue("IMAGE_LIST_POSI_X"),
                                       layout.GetValue("IMAGE_LIST_POSI_Y"), layout.GetValue("IMAGE_LIST_WIDTH"),
                                       layout.GetValue("IMAGE_LIST_HEIGHT"));
    // The program starts on the imaging screen, whose strip it is; Setup
    // disables it while it runs.
    // The strip's Delete removes the chosen files of the current exam.
    strip->SetDeleteAction([](const std::vector<std::string>& paths) {
      // The current exam is looked up when the user presses Delete, not when the action is set, as
      // exams change while the strip stays. Send To below does the same.
      HPatientRecord current;
      HPatientManager::Instance()->GetCurrentRecord(current);
      return DeleteExamFiles(MakeQueryRecord(current), paths);
    });
    // Its Send To sends the chosen files of the current exam.
    strip->SetSendAction([](const std::vector<std::string>& paths) {
      HPatientRecord current;
      HPatientManager::Instance()->GetCurrentRecord(current);
      HPatientArchives* archives = HPatientArchivesManager::Instance()->GetCurrentArchives(nullptr);
      if (!archives) return false;
      HExamNodeData exam;
      exam.TAG_PatientIndex = current.basic->TAG_PatientIndex;
      exam.TAG_StudyIndex = current.study->TAG_StudyIndex;
      exam.TAG_SeriesIndex = current.series->TAG_SeriesIndex;
      exam.TAG_PatientID = current.basic->TAG_PatientID;
      exam.TAG_PatientsLastName = current.basic->TAG_PatientsLastName;
      // Copied out because the archive is released on the next line, before the send starts.
      const std::string folder = archives->GetFolder();
      HPatientArchivesManager::Instance()->ReleaseArchives(archives);
      // Static, so one request object serves all sends from the strip and outlives the press that
      // started them.
      static HSendRequest request;
      return request.SendSelectedFiles({ExamInfoOf(exam, folder, paths)}, &GetInfoHandlerBox());
    });
    strip->Show();
    strip->Refresh(nullptr);
  }
}

// Found by its object id each time; no pointer is stored that could outlast the strip.
HImageListWindow* HPatientApp::GetImageList() const {
  return dynamic_cast<HImageListWindow*>(FindObjectById(HImageListWindow::kObjectId));
}

// Takes down what the constructor set up. The strip goes early, while the function items and the
// worker its actions may lead to still exist.
HPatientApp::~HPatientApp() {
  HBurnMng::Instance()->RemoveBurnQueryUser(&m_burnCtrl);
  SetReportAppToolkit(m_previousReportToolkit);
  SetReportTemplateKeySource(m_previousReportKey);
  delete GetImageList();
  for (const auto& b : kToolButtons) SendMail(SYS_TOOL_BAR_ID, TOOLBAR_REMOVE_KEY, 0, b.function);
  // The sender and the worker both hold the notifier, so it is taken from the one and the other is
  // stopped before the pointer is dropped.
  HBackgroundDicomSender::GetInstance().SetStateNotify(nullptr);
  SetSendToPrintJob(nullptr);
  StopPatientTaskWorker();
  m_taskState = nullptr;
  GetFuncItemCatalog().RemoveItem(HTaskMngStateNotifyImp::kTaskManagementItem);
  UnsubscribeMail(HPatientInfoInputDialog::kAcceptMail, ANY_SENDER);
  UnsubscribeMail(kSaveCineMail, ANY_SENDER);
  UnsubscribeMail(kSaveStillMail, ANY_SENDER);
  UnsubscribeMail(kAppExitMail, ANY_SENDER);
  UnsubscribeMail(POWER_MAIL_OFF, ANY_SENDER);
  for (int32_t mail : {POWER_SAVE_MAIL_VETO, POWER_SAVE_MAIL_BACKGROUND, POWER_MAIL_SAVE_STATE})
    UnsubscribeMail(mail, ANY_SENDER);
  UnsubscribeMail(PATIENT_MAIL_EXAMS_DELETED, ANY_SENDER);
  UnsubscribeMail(HAmbreloDialog::kPatientListMail, ANY_SENDER);
  UnsubscribeMail(HAmbreloDialog::kReviewMail, ANY_SENDER);
  GetFuncItemCatalog().RemoveItem(HAmbreloDialog::kOwnItem);
  GetFuncItemCatalog().RemoveItem(HImgReviewDialog::kOwnItem);
  GetFuncItemCatalog().RemoveItem(kPatientInfoItem);
  GetFuncItemCatalog().RemoveItem(kEndExamItem);
  GetFuncItemCatalog().RemoveItem(kRecycleBinItem);
  for (const SaveFunction& f : kSaveFunctions) GetFuncItemCatalog().RemoveItem(f.function);
  // Cleared only if it is still this program part's prompt; one that somebody else has set since
  // stays.
  if (PatientDataSettings::Instance().restoreConflict == &RecycleConflictPrompt)
    PatientDataSettings::Instance().restoreConflict = nullptr;
}

// Runs the dialog and files its record, either as another exam or as an update of the running one.
// The loop repeats only after an archive refusal, with the typed record shown again; other
// outcomes return the dialog's result.
intptr_t HPatientApp::ShowRegistration() {
  HPatientManager* manager = HPatientManager::Instance();
  const std::string folder = CurrentArchivesFolder();
  // What the user typed into a registration the disk could not keep opens
  // again, until it is kept or the user cancels.
  std::optional<HPatientRecord> typed;
  for (;;) {
    HPatientRecord current;
    manager->GetCurrentRecord(current);
    auto dialog = std::make_unique<HPatientInfoInputDialog>(typed ? &*typed : &current, folder.c_str(), 0, 0,
                                                            HPatientInfoInputDialog::kWidth,
                                                            HPatientInfoInputDialog::kHeight);
    if (typed) dialog->ShowTypedAgain();
    const intptr_t result = dialog->DoModal();
    // Nothing is filed for other results. A still saved during the registration ends the dialog
    // with Cancel for this reason, since its exam is filed already.
    if (result != DIALOG_OK) return result;
    HPatientRecord edited = dialog->GetRecord();
    typed = edited;
    // Read again because the dialog can end, pause or cancel the running exam while it is open.
    manager->GetCurrentRecord(current);
    // Decides between a new exam and an update. If the running exam is 7/3/9 and the edited one
    // too, it is updated. New Exam in the dialog emptied study and series, so 3 and 9 no longer
    // match and another exam starts. An anonymous or ended exam always gives way.
    const bool another = IsAnonymousPatientId(current.basic->TAG_PatientID.c_str()) ||
                         current.series->TAG_ExamStatus != EXAM_IN_PROGRESS ||
                         edited.basic->TAG_PatientIndex != current.basic->TAG_PatientIndex ||
                         edited.study->TAG_StudyIndex != current.study->TAG_StudyIndex ||
                         edited.series->TAG_SeriesIndex != current.series->TAG_SeriesIndex;
    // The disk refused what the user typed: said, and typed again.
    bool refused = false;
    if (another) {
      // The exam shown until now gives way first.
      if (current.series->TAG_ExamStatus == EXAM_IN_PROGRESS &&
          !IsAnonymousPatientId(current.basic->TAG_PatientID.c_str()))
        EndExamWithSettings(EXAM_OP_END_QUIET);
      edited.series->TAG_ExamStatus = EXAM_IN_PROGRESS;
      // An exam from the worklist keeps what its entry scheduled.
      HPatientInfoEx* trees = edited.series->TAG_IsFromWorklist ? dialog->GetWorklistTrees() : nullptr;
      // A refusal for another reason (the exam open elsewhere) is the
      // state's to say and ends the registration.
      refused = !manager->NewExam(&edited, &GetInfoHandlerBox(), trees, EXAM_OP_NEW) && TellArchiveRefusal();
    } else {
      refused = !manager->UpdateExam(&edited, &GetInfoHandlerBox()) && TellArchiveRefusal();
    }
    // Done after a refusal as well, since the previous exam may have ended on the way.
    if (HImageListWindow* strip = GetImageList()) strip->Refresh(nullptr);
    if (!refused) return result;
  }
}

// True when the archive failed to add, whether the user hears it here or was told before. False
// means the failure had another cause, and the registration loop does not repeat. Without an
// archive there is no error to tell.
bool HPatientApp::TellArchiveRefusal() {
  HPatientArchivesManager* manager = HPatientArchivesManager::Instance();
  HPatientArchives* archives = manager->GetDefaultArchives(nullptr);
  // Both answers are read before the archive is released; nothing is asked of it afterwards.
  const int32_t error = archives ? archives->GetLastAddError() : FILE_ERR_NONE;
  const bool told = archives && archives->IsLastAddErrorTold();
  manager->ReleaseArchives(archives);
  if (error != FILE_ERR_NONE && !told) GetInfoHandlerBox().ShowError(HFileErrInfo::GetErrorText(error));
  return error != FILE_ERR_NONE;
}

// Called at the start and again before each save that is handed on, so a change in Setup takes
// effect with the next file.
void HPatientApp::ReadAutoSendSettings() {
  PatientAppSettings& settings = PatientAppSettings::Instance();
  settings.autoPrintAfterSave = Setting(kPrintOnSaveMail);
  settings.autoDicomPrintStill = Setting(kDicomPrintOnSaveMail);
  settings.autoDicomStoreStill = Setting(kDicomStoreOnSaveMail);
  settings.autoDicomStoreCine = Setting(kDicomStoreCineOnSaveMail);
}

// Fills the settings that the patient code reads without asking the stores again. It runs once,
// from the constructor; what may change later is refreshed separately by ReadAutoSendSettings,
// RestoreSaveArea and RefreshExamSettings.
void HPatientApp::ReadPatientSettings() {
  PatientAppSettings& settings = PatientAppSettings::Instance();
  const auto general = [this](int32_t mail) {
    return static_cast<int32_t>(SendMail(GENERAL_STORE_ID, mail, kSettingQuery, 0));
  };
  const auto locale = [this](int32_t mail, uint16_t param) { return SendMail(LOCALE_STORE_ID, mail, param, 0); };
  // Stores answer a text as an address, and 0 means none. It is copied at once, so the settings do
  // not depend on the store's memory.
  const auto text = [](intptr_t answer) { return answer ? std::string(reinterpret_cast<const char*>(answer)) : ""; };
  PatientDataSettings::Instance().temporaryFolder = PatientConfigText("PatTempDir", "D:\\T7\\temporary\\PatientInfo");
  settings.registrationOption = general(kBsaFormulaSettingMail);
  settings.localeSetting51 = static_cast<int32_t>(locale(MAIL_LOCALE_DATE_FORMAT, 24));
  settings.localeSetting23604 = locale(MAIL_LOCALE_TIME_FORMAT, 24) != 0 ? 2 : 0;
  settings.localeSetting24065 = static_cast<int32_t>(locale(MAIL_LOCALE_LANGUAGE_FIELD, 24));
  settings.newExamEntryMode = general(kEntryModeSettingMail);
  // The address may be missing, in which case the machine address text keeps its earlier value.
  if (const auto* mac = reinterpret_cast<const uint8_t*>(
          SendMail(INSTALL_PRESET_SERVER_ID, MAIL_INSTALL_HARDWARE_ADDRESS, 24, 0))) {
    HHardwareAddress address;
    std::memcpy(address.data(), mac, address.size());
    settings.machineAddressText = FormatHardwareAddress(address, "");
  }
  settings.generalSetting23574 = general(kEndExamDicomSendMail) == 1;
  settings.confirmEndExam = general(kConfirmEndExamSettingMail) == 1;
  settings.autoPatientId = general(kQuickExamSettingMail) == 1;
  settings.productWord = "T7";
  settings.srKinds = {0, 1, 2, 3, 4, 5};
  settings.mfrFileType = 2;
  settings.stillFileType = 1;
  settings.clipFileType = 23;
  settings.pictureFileType = 0;
  settings.localeText23610 = text(locale(MAIL_LOCALE_HOSPITAL_NAME, kSettingQuery));
  settings.maintText570 = text(SendMail(MAINTENANCE_SERVER_ID, MAINT_MAIL_MANUFACTURER, MAINT_QUERY_PARAM, 0));
  DcmFrmDataStruct::DcmLocalConfig local;
  HDicomAppToolkit::GetInstance().GetLocalConfig(local);
  // The configuration holds fixed-size arrays. strnlen stops at the array's end, so a value that
  // fills it without a terminator is still read within bounds.
  const auto field = [](const char* text, size_t size) { return std::string(text, strnlen(text, size)); };
  settings.dicomLocalText1 = field(local.associate.aeTitle, sizeof local.associate.aeTitle);
  settings.dicomLocalText2 = field(local.associate.host, sizeof local.associate.host);
  char version[256];
  int32_t length = sizeof version;
  settings.softwareVersion = GetSoftwareVersion(version, length) ? version : "";
  settings.maintText572 = text(SendMail(MAINTENANCE_SERVER_ID, MAINT_MAIL_PRODUCT_NAME, MAINT_QUERY_PARAM, 0));
  settings.localSettingsLoaded = true;
  settings.systemImageSetting = static_cast<int32_t>(SendMail(SYSTEM_STORE_ID, kDefaultSpeciesSettingMail, 24, 0));
  settings.patientDataFolder = PatientDataRoot();
  settings.patientDbDefaultDir = PatientConfigText("PatDBDefaultDir", "");
  settings.patientDbBackupPath = PatientConfigText("PatDBBackupPath", "");
  RestoreSaveArea();
  const HPatientDiskLimits limits = PatientDiskLimits();
  settings.diskDeadLineMB = limits.deadLineMB;
  settings.diskStartWarning = limits.startWarning;
  settings.diskNewExamWarning = limits.newExamWarning;
  ReadAutoSendSettings();
  // Backup and restore ask here about exams the destination holds already.
  PatientDataSettings::Instance().copyConflict = &AskCopyConflict;
  // The bin's restore asks about items that collide with the archive.
  PatientDataSettings::Instance().restoreConflict = &RecycleConflictPrompt;
}

bool HPatientApp::LoginAllows() const {
  // Refused only while login is in force and nobody is logged in.
  return HPatientSessionManager::HasUserSession() || !HPatientSessionManager::LoginInForce();
}

// The file is named by its three indexes, the current archive's folder and its bare name. A full
// path is accepted: "D:\a\7.img" becomes "7.img".
bool HPatientApp::OpenArchivedFile(int32_t patient, int32_t study, int32_t series, const std::string& path) {
  HPatientArchives* archives = HPatientArchivesManager::Instance()->GetCurrentArchives(nullptr);
  HPatientQueryRecord file;
  file.patientIndex = patient;
  file.studyIndex = study;
  file.seriesIndex = series;
  if (archives) file.archiveFolder = archives->GetFolder();
  HPatientArchivesManager::Instance()->ReleaseArchives(archives);
  const size_t cut = path.find_last_of('\\');
  file.fileName = cut == std::string::npos ? path : path.substr(cut + 1);
  const bool opened = HPatientManager::Instance()->OpenExamFile(file, &GetInfoHandlerBox());
  // The strip is refreshed whether or not the file opened, and is given the name of the file asked
  // for.
  if (HImageListWindow* strip = GetImageList()) strip->Refresh(file.fileName.c_str());
  return opened;
}

// Opens the patient list and acts on how it ended. The follow-up work runs while the dialog object
// still exists, because its selection is read from it.
intptr_t HPatientApp::ShowPatientBrowser() {
  if (!LoginAllows()) return 0;
  HAmbreloDialog dialog(0, 0, HAmbreloDialog::kWidth, HAmbreloDialog::kHeight);
  dialog.OpenDataSource();
  const intptr_t result = dialog.DoModal();
  std::vector<std::string> texts;
  dialog.GetResultTexts(texts);
  // The four texts are the patient, study and series indexes and the file. Any other number of
  // texts opens nothing.
  if (result == DIALOG_OK && texts.size() == 4)
    OpenArchivedFile(std::atoi(texts[0].c_str()), std::atoi(texts[1].c_str()), std::atoi(texts[2].c_str()), texts[3]);
  // The names cross here: kActivateResult leads to kOpContinue, and kContinueResult to kOpResume.
  if (result == HAmbreloDialog::kActivateResult || result == HAmbreloDialog::kContinueResult)
    ContinueChosenExam(dialog.GetSelection(), result == HAmbreloDialog::kActivateResult ? kOpContinue : kOpResume);
  return result;
}

// Loads the whole record, because the list holds just a short form of it. If the exam can no
// longer be loaded, nothing is posted.
void HPatientApp::ContinueChosenExam(const HExamNodeData& chosen, uint16_t operation) {
  // The chosen exam as the archive holds it now; the running one has ended.
  auto record = std::make_unique<HPatientRecord>();
  HPatientArchives* archives = HPatientArchivesManager::Instance()->GetCurrentArchives(nullptr);
  const bool loaded = archives && archives->LoadRecord(chosen.TAG_PatientIndex, chosen.TAG_StudyIndex,
                                                       chosen.TAG_SeriesIndex, *record);
  HPatientArchivesManager::Instance()->ReleaseArchives(archives);
  // release gives the record to the mail, and RunExamOperation deletes it when the operation has
  // run. Without a post the unique_ptr deletes it here.
  if (loaded) PostMail(kObjectId, kExamOperationMail, operation, reinterpret_cast<intptr_t>(record.release()));
}

// One bin dialog at a time: a second request while it is open answers 0.
intptr_t HPatientApp::ShowRecycleBin() {
  if (!LoginAllows() || HPatientRecycleDlg::Current()) return 0;
  HPatientArchives* archives = HPatientArchivesManager::Instance()->GetCurrentArchives(nullptr);
  if (!archives || !archives->HasRecycleBin()) return 0;
  HPatientRecord current;
  HPatientManager::Instance()->GetCurrentRecord(current);
  HPatientRecycleDlg dialog(archives, current.basic->TAG_PatientID, current.series->TAG_SeriesID);
  const intptr_t result = dialog.DoModal();
  // Released after DoModal, since the dialog works on this archive while it is open.
  HPatientArchivesManager::Instance()->ReleaseArchives(archives);
  return result;
}

intptr_t HPatientApp::ShowTaskManagement() {
  if (!LoginAllows() || HPatientTaskMngDlg::Current()) return 0;
  HPatientTaskMngDlg dialog;
  return dialog.DoModal();
}

// Reviews the running exam. With no stored exam the request stays empty and the dialog opens
// without thumbnails.
intptr_t HPatientApp::ShowImageReview() {
  if (!LoginAllows()) return 0;
  HPatientRecord current;
  HPatientManager::Instance()->GetCurrentRecord(current);
  HPatientArchivesAccess handle;
  handle.Attach(HPatientArchivesManager::Instance()->GetCurrentArchives(nullptr));
  HReviewRequest request;
  if (!current.basic->TAG_PatientID.empty() && current.series->TAG_SeriesIndex > 0) {
    HExamListSource source(handle.GetArchives());
    // The record belongs to source, so it is copied into the request while source still exists.
    const HExamInfoRecord& exam = source.GetExam(current.series->TAG_SeriesIndex);
    if (exam.TAG_SeriesIndex > 0) request.exams.push_back(exam);
  }
  intptr_t result = DIALOG_CANCEL;
  std::string chosen;
  HExamNodeData exam;
  {
    // In a block of its own, so that the review and its subscriptions to the review and patient
    // list mails are gone before a follow-up screen opens.
    HImgReviewDialog review(request, &handle);
    result = review.DoModal();
    // File and exam are copied out while the dialog exists; GetChosenExam points into the dialog's
    // own list.
    chosen = review.GetChosenFile();
    if (review.GetChosenExam()) exam = *review.GetChosenExam();
  }
  if (result == HImgReviewDialog::kOpenResult && !chosen.empty())
    OpenArchivedFile(exam.TAG_PatientIndex, exam.TAG_StudyIndex, exam.TAG_SeriesIndex, chosen);
  else if (result == HImgReviewDialog::kPatientListResult)
    ShowPatientBrowser();
  else if (result == HImgReviewDialog::kActivateResult)
    ContinueChosenExam(exam, kOpContinue);
  return result;
}

// Only the answer 1 means on. Any other, including 0, counts as off.
bool HPatientApp::Setting(int32_t mail) { return SendMail(GENERAL_STORE_ID, mail, kSettingQuery, 0) == 1; }

// Used wherever an exam ends through this object, so that the send setting and the film are dealt
// with each time. False means the exam goes on and the film is not printed.
bool HPatientApp::EndExamWithSettings(int32_t operation) {
  // The send-at-end setting as it is now: Setup may have changed it since
  // the last exam ended.
  GetExamSettings().sendAtEnd = Setting(kEndExamDicomSendMail);
  if (!HPatientManager::Instance()->EndExam(&GetInfoHandlerBox(), operation)) return false;
  // A film still being filled holds this exam's stills: it prints now, so
  // that the next exam's images never share it.
  HDicomPrintBatch::GetPrintBatch().Flush();
  return true;
}

// Names the running exam and lists its files as they are now. SaveAndDistribute calls it before
// and after a save to find what was added. Without an archive the folder and the list stay empty.
HPatientQueryRecord HPatientApp::FillExamData() {
  HPatientRecord current;
  HPatientManager::Instance()->GetCurrentRecord(current);
  HPatientQueryRecord files = MakeQueryRecord(current);
  HPatientArchives* archives = HPatientArchivesManager::Instance()->GetCurrentArchives(nullptr);
  if (archives) {
    files.archiveFolder = archives->GetFolder();
    archives->GetStudyImageFiles(files, files.files, nullptr);
  }
  HPatientArchivesManager::Instance()->ReleaseArchives(archives);
  return files;
}

namespace {

// The whole screen as the save area while it lives (or until Restore); the
// area the settings chose is back afterwards.
class WholeScreenSaveArea {
 public:
  // The present area is kept first and then overwritten. It must exist before the save that is to
  // take the whole screen.
  WholeScreenSaveArea() {
    std::copy(m_area, m_area + 4, m_kept.begin());
    HRect screen(0, 0, kScreenWidth, kScreenHeight);
    GetImageSaveArea(kWholeScreenFormat, screen);
    m_area[0] = screen.left;
    m_area[1] = screen.top;
    m_area[2] = screen.right;
    m_area[3] = screen.bottom;
  }
  ~WholeScreenSaveArea() { Restore(); }
  WholeScreenSaveArea(const WholeScreenSaveArea&) = delete;
  WholeScreenSaveArea& operator=(const WholeScreenSaveArea&) = delete;
  // Writes the same kept values each time, so the destructor may follow an explicit call.
  void Restore() { std::copy(m_kept.begin(), m_kept.end(), m_area); }

 private:
  // A reference to the array in the exam settings, not a copy: what is written through it is what
  // the next save captures.
  int32_t (&m_area)[4] = GetExamSettings().captureArea;
  std::array<int32_t, 4> m_kept{};
};
}  // namespace

bool HSaveSystemFileToLocal::Save(HInfoHandlerStrategy* reporter) {
  return SaveIntoCurrentExam(m_type, m_value, reporter);
}

bool HSaveNonsystemFileToLocal::Save(HInfoHandlerStrategy* reporter) {
  // Covers just the save itself; the settings' area is put back before the second notice goes out.
  WholeScreenSaveArea whole;
  HObject notice;
  // Sent with 1 before the capture and with 0 afterwards. Both have to go out whatever the save
  // gives, so its result is returned only at the end.
  notice.SendMail(HPhotoView::kId, kCaptureNoticeMail, 0, 1);
  const bool saved = SaveIntoCurrentExam(m_type, 0, reporter);
  whole.Restore();
  notice.SendMail(HPhotoView::kId, kCaptureNoticeMail, 0, 0);
  return saved;
}

// The common path for saves into the exam: refresh the settings, save, then hand the new file to
// DICOM and the printer. The result tells whether the file was saved; a send that fails afterwards
// does not change it.
bool HPatientApp::SaveAndDistribute(HSaveFileToLocal& saver) {
  RefreshExamSettings();
  // Setup may have chosen another save area since the last save.
  RestoreSaveArea();
  // Setup may have changed what saves are handed on to since the start.
  ReadAutoSendSettings();
  const PatientAppSettings& settings = PatientAppSettings::Instance();
  // Has to be taken before the save, as the new file is found by comparison with this list.
  const HPatientQueryRecord before = FillExamData();
  if (!saver.Save(&GetInfoHandlerBox())) return false;
  const int32_t type = saver.GetFileType();
  // Types 0 and 1 go on when any of print, DICOM print or DICOM still storage is set. Type 2
  // depends on the cine storage setting alone: the middle condition lets it through and the last
  // one decides. Other types end here.
  const bool wanted = (type == 0 || type == 1 || type == 2) &&
                      (settings.autoPrintAfterSave || settings.autoDicomPrintStill || settings.autoDicomStoreStill ||
                       type == 2) &&
                      (settings.autoDicomStoreCine || type != 2);
  if (!wanted) return true;
  // The cine is stored; background tasks may start again.
  GetTaskMng()->SetCineStorageRunning(false);
  // Only what this save added goes on: the exam's earlier files were sent
  // (or not) when they were saved.
  HPatientQueryRecord saved = FillExamData();
  // With a and b before the save and a, b and c after it, only c goes on. If nothing was added the
  // list is empty, and both senders below return at once.
  std::vector<std::string> added;
  for (const std::string& path : saved.files)
    if (std::find(before.files.begin(), before.files.end(), path) == before.files.end()) added.push_back(path);
  saved.files = std::move(added);
  AutoSendToDicom(saved, type);
  AutoPrint(saved, type);
  return true;
}

int32_t HPatientApp::GetStillSaveFileType() {
  RestoreSaveArea();
  // Under a dialog or Setup the imaging is not what the user sees: the
  // screen is kept as a picture.
  return HBaseDialog::GetModalCount() > 0 || GetPatientManagerInterface().IsSetupOpen() ? 0 : 1;
}

// Works on the settings' own array through a reference. The area starts with the present edges, is
// adjusted for the choice and then written to both places, so that they agree.
void HPatientApp::SetSaveArea(int32_t choice) {
  // The exam's saves capture the exam settings' area; the patient settings
  // show the same one to their readers.
  int32_t (&capture)[4] = GetExamSettings().captureArea;
  HRect area(capture[0], capture[1], capture[2], capture[3]);
  GetImageSaveArea(choice, area);
  const int32_t chosen[4] = {area.left, area.top, area.right, area.bottom};
  std::copy(chosen, chosen + 4, capture);
  std::copy(chosen, chosen + 4, PatientAppSettings::Instance().saveArea);
}

int32_t HPatientApp::SaveAreaChoice() {
  // The field's own mail answers the result window's layout, which stays
  // the smallest whatever the choice: the record holds what Setup chose.
  if (!FindObjectById(GENERAL_STORE_ID)) return 2;
  // The layout is set to 2 before the store is asked, so a store that fills in nothing gives 2, as
  // does a value outside 0 to 2.
  GeneralPresetRecord general{};
  general.screenLayout = 2;
  HObject asker;
  asker.SendMail(GENERAL_STORE_ID, MAIL_GENERAL_RECORD, kRecordFetch, reinterpret_cast<intptr_t>(&general));
  return general.screenLayout >= 0 && general.screenLayout <= 2 ? general.screenLayout : 2;
}

void HPatientApp::RestoreSaveArea() { SetSaveArea(SaveAreaChoice()); }

int32_t HPatientApp::GetCineSaveFileType() { return 23; }

void HPatientApp::RefreshExamSettings() {
  // Without the settings store (a program without presets) exams start at
  // the first save, as they always have.
  if (FindObjectById(GENERAL_STORE_ID)) GetExamSettings().quickExam = Setting(kQuickExamSettingMail);
}

bool HPatientApp::SaveStillToUsb(int32_t value) {
  // The whole screen goes, whatever area saves into the exam take; the
  // settings' area is back afterwards.
  SetSaveArea(1);
  HUSBSaveStrategy usb;
  const bool saved = HPatientManager::Instance()->SaveToTarget(0, &usb, value, &GetInfoHandlerBox());
  RestoreSaveArea();
  return saved;
}

bool HPatientApp::SaveCineToUsb(int32_t value) {
  // Without a stick no writer runs to say why nothing was written.
  if (GetPatientFileHandler().GetRemovableDestination().empty()) {
    GetInfoHandlerBox().ShowError(Translate("File save failed."));
    return false;
  }
  // The clip goes to the stick alone: the exam keeps no file of it.
  HUSBSaveStrategy usb;
  return HPatientManager::Instance()->SaveToTarget(GetCineSaveFileType(), &usb, value, &GetInfoHandlerBox());
}

// Goes straight to the manager with a strategy that takes care of the destination. The comparison
// of file lists and the automatic print and send of SaveAndDistribute are not part of this path.
bool HPatientApp::SaveWithStrategy(int32_t type, HPatientFileSaveStrategy& strategy, int32_t value) {
  RefreshExamSettings();
  return HPatientManager::Instance()->SaveExamFile(type, &strategy, value, &GetInfoHandlerBox());
}

// Adds to the list it is given. The result tells whether this call found any: two entries before
// and two after give false.
bool HPatientApp::CollectDefaultNetworkStorage(std::vector<HNetworkStoragePresetData>& servers) {
  const size_t before = servers.size();
  for (const HNetworkStoragePresetData& service : QueryNetworkStorageServices())
    if (service.isDefault) servers.push_back(service);
  return servers.size() > before;
}

bool HPatientApp::HasDefaultNetworkStorage() {
  std::vector<HNetworkStoragePresetData> servers;
  return CollectDefaultNetworkStorage(servers);
}

// Takes the record over from the mail. The unique_ptr in the first line makes each early return
// delete it.
void HPatientApp::SendToNetworkStorage(intptr_t data) {
  std::unique_ptr<HPatientQueryRecord> saved(reinterpret_cast<HPatientQueryRecord*>(data));
  if (!saved || saved->files.empty()) return;
  HSendRequest request;
  request.medium = SEND_MEDIUM_NETWORK;
  request.singleType = SEND_TYPE_JPG;
  request.multiType = SEND_TYPE_AVI;
  request.reportType = SEND_TYPE_NONE;
  std::vector<HNetworkStoragePresetData> servers;
  if (!CollectDefaultNetworkStorage(servers)) return;
  for (const HNetworkStoragePresetData& service : servers) request.networkServices.push_back(service.name);
  // Opened by the folder stored in the record and not as the current archive, which may have
  // changed since the file was saved.
  HPatientArchives* archives = HPatientArchivesManager::Instance()->GetArchivesByPath(saved->archiveFolder.c_str(), nullptr);
  HPatientRecord record;
  const bool loaded =
      archives && archives->LoadRecord(saved->patientIndex, saved->studyIndex, saved->seriesIndex, record);
  HPatientArchivesManager::Instance()->ReleaseArchives(archives);
  if (!loaded) return;
  HExamInfoData exam;
  exam.archiveFolder = saved->archiveFolder;
  exam.patientIndex = saved->patientIndex;
  exam.studyIndex = saved->studyIndex;
  exam.seriesIndex = saved->seriesIndex;
  exam.patientId = record.basic->TAG_PatientID;
  exam.studyText = record.study->TAG_StudyID;
  exam.seriesText = record.series->TAG_SeriesID;
  exam.patientName = record.basic->TAG_PatientsLastName;
  exam.examType = record.series->TAG_ExamType;
  exam.examDateTime = record.series->TAG_SeriesDateTime;
  exam.stillCount = saved->picture ? 1 : 0;
  exam.cineCount = saved->clip ? 1 : 0;
  // Only the file just saved goes.
  exam.files = {saved->files.front()};
  // The request is queued, so everything it needs was copied into it and into exam beforehand.
  request.Queue({exam}, &GetInfoHandlerBox());
}

void HPatientApp::ShowWorklist() {
  if (!LoginAllows()) return;
  // The registration opens on the worklist; the entry chosen there fills
  // it, with what the entry scheduled, or starts its exam at once.
  PostMail(HPatientInfoInputDialog::kObjectId, HPatientInfoInputDialog::kWorkListMail, 0, 0);
  // Returns when the dialog has closed, so the worklist mail has to be posted before this call.
  // The dialog takes it once it is running.
  ShowRegistration();
}

void HPatientApp::OpenRegistration(int32_t) {
  if (!LoginAllows()) return;
  ShowRegistration();
}

// The setting chooses registration or worklist; otherwise the operation in mode is run. After End
// Exam mode is kOpNew, which goes out without a record and so starts an anonymous exam.
void HPatientApp::OpenPatientEntry(int32_t mode) {
  switch (SendMail(GENERAL_STORE_ID, kEntryModeSettingMail, kSettingQuery, 0)) {
    case 1: OpenRegistration(1); return;
    case 2: ShowWorklist(); return;
    default: PostMail(kObjectId, kExamOperationMail, static_cast<uint16_t>(mode), 0);
  }
}

// Leaves quietly for cines, for an empty list and when the setting is off. A missing default
// printer is told to the user, as the setting asked for a print.
void HPatientApp::AutoPrint(const HPatientQueryRecord& saved, int32_t type) {
  if ((type != 0 && type != 1) || saved.files.empty() || !PatientAppSettings::Instance().autoPrintAfterSave) return;
  PrintServiceInfo printer;
  if (SendMail(PRINT_SERVICE_ID, MAIL_PRINT_SERVICE_QUERY, PRINT_QUERY_DEFAULT_SERVICE,
               reinterpret_cast<intptr_t>(&printer)) != 1) {
    GetInfoHandlerBox().ShowError(Translate("Fail to get preset parameters of default print service"));
    return;
  }
  // One picture a page across the page's width, sent to the printer as a
  // send-to of the saved files.
  HSendToPrinterSettings settings = PrinterSettingsOf(printer);
  settings.rows = settings.columns = 1;
  settings.alignment = HSendToPrinterSettings::kTop;
  // A twentieth of the paper's width on all four sides: a width of 200 gives margins of 10, at top
  // and bottom as well.
  settings.left = settings.right = settings.top = settings.bottom = printer.paperWidth / 20;
  HSendToExamItem item;
  item.archiveFolder = saved.archiveFolder;
  item.patientIndex = saved.patientIndex;
  item.studyIndex = saved.studyIndex;
  item.examIndex = saved.seriesIndex;
  item.files = saved.files;
  HSendToManagerEx send(SEND_MEDIUM_PRINTER);
  send.SetPrinterSettings(settings);
  // The visitor tells the user itself when the printer fails.
  send.Send({item}, &GetInfoHandlerBox());
}

// Storage and print are independent: a missing storage server is told but does not keep a still
// from being printed. Type 2 goes to storage alone and has its own setting.
void HPatientApp::AutoSendToDicom(const HPatientQueryRecord& saved, int32_t type) {
  const PatientAppSettings& settings = PatientAppSettings::Instance();
  const bool dicomPrint = settings.autoDicomPrintStill, dicomStore = settings.autoDicomStoreStill,
             dicomCine = settings.autoDicomStoreCine;
  if (saved.files.empty() || !(dicomPrint || dicomStore || dicomCine)) return;
  HDicomAppInterface* dicom = HDicomAppInterface::GetInstance();
  std::vector<std::string> servers;
  if (dicomStore || dicomCine) {
    dicom->GetDefaultServers(kDicomStorage, servers);
    // The file stays in the exam; the user is told why it went no further.
    if (servers.empty()) GetInfoHandlerBox().ShowError(Translate(kNoDicomServer));
    else if (dicomStore && type != 2)
      dicom->SendFileToDefaultStorage(saved, &GetInfoHandlerBox());
    else if (dicomCine && type == 2) {
      // The frozen cine memory still holds what was just saved.
      HPatientQueryRecord cine = saved;
      cine.fromLiveCine = true;
      dicom->SendFileToDefaultStorage(cine, &GetInfoHandlerBox());
    }
  }
  if (dicomPrint && type != 2) PrintSavedFile(saved);
}

void HPatientApp::PrintSavedFile(const HPatientQueryRecord& saved) { SendSavedFile(kDicomPrint, saved); }

void HPatientApp::SendSavedFile(int32_t kind, const HPatientQueryRecord& saved) {
  HDicomAppInterface* dicom = HDicomAppInterface::GetInstance();
  // The strategy found the servers before it saved; they may have gone
  // since, and a print that cannot go is said, not dropped.
  bool noServer = false;
  if (kind == kDicomPrint) {
    // noServer separates the two failures. If it is set, the message below is left out; any other
    // failed print is told here.
    if (!dicom->PrintFileToDefaultServer(saved, &GetInfoHandlerBox(), &noServer) && !noServer)
      GetInfoHandlerBox().ShowError(Translate(kDicomPrintUnavailable));
  } else {
    dicom->SendFileToDefaultStorage(saved, &GetInfoHandlerBox());
  }
}

// Runs one exam operation and answers whether it took place. Who owns the record depends on the
// operation, and a caller that adds one has to follow this rule.
bool HPatientApp::RunExamOperation(uint16_t operation, intptr_t data) {
  HPatientManager* manager = HPatientManager::Instance();
  auto* record = reinterpret_cast<HPatientRecord*>(data);
  // Continue, resume and new are posted with a record of the heap, which
  // is this object's from then on.
  std::unique_ptr<HPatientRecord> owned;
  // Pause and Cancel are sent with the address of a dialog's own record, so they must not be
  // deleted here. A mail without a record gives an empty owner.
  if (operation == kOpContinue || operation == kOpResume || operation == kOpNew) owned.reset(record);
  switch (operation) {
    case kOpPause:
      return manager->PauseExam(record, &GetInfoHandlerBox());
    case kOpCancel:
      return manager->CancelExam(record, &GetInfoHandlerBox());
    case kOpContinue:
      return manager->ContinueExam(record, &GetInfoHandlerBox());
    case kOpResume:
      return manager->ResumeExam(record, &GetInfoHandlerBox());
    case kOpNew:
    case kOpStart:
    case kOpAfterReview: {
      // Without a record, or for the start and review operations, this empty record makes the new
      // exam an anonymous one.
      HPatientRecord fresh;
      if (record && operation == kOpNew) fresh = *record;
      const int32_t code = operation == kOpNew ? int32_t{EXAM_OP_NEW} : int32_t{operation};
      // After a failure the refusal is told, and the comma expression still answers false.
      return manager->NewExam(&fresh, &GetInfoHandlerBox(), nullptr, code) || (TellArchiveRefusal(), false);
    }
    case kOpEnd:
      return EndExamWithSettings(EXAM_OP_END_ASKED);
    default:
      return false;
  }
}

// Takes over the category only when it is a real exam type, so g_lastExamType, on which the
// registration opens, does not become "none".
void HPatientApp::FollowExamCategory() {
  const int32_t category = GetPatientManagerInterface().GetCurrentExamType();
  if (category >= EXAM_TYPE_OB && category < EXAM_TYPE_NONE) g_lastExamType = category;
}

bool HPatientApp::UpdateCurrentRecord(HPatientRecord& record) {
  return HPatientManager::Instance()->UpdateExam(&record, &GetInfoHandlerBox());
}

// Follows a change of exam mode. Publishing and category are done even without an exam in
// progress; the record itself is changed only for a running one.
void HPatientApp::FollowExamMode(bool publishRecord, bool refreshCategory) {
  HPatientRecord current;
  HPatientManager::Instance()->GetCurrentRecord(current);
  HPatientManagerInterface& face = GetPatientManagerInterface();
  if (publishRecord) face.PublishPatientRecord(current);
  // The registration opens on the application of the exam mode chosen, so
  // that the animal is registered, and its exam stored, for what it is
  // scanned in.
  if (refreshCategory) FollowExamCategory();
  if (current.series->TAG_ExamStatus != EXAM_IN_PROGRESS) return;
  // Filled with the record's own values first, so an interface that leaves them alone counts as no
  // change.
  int32_t mode = current.series->TAG_ExamMode, probe = current.series->TAG_ProbeId;
  face.GetExamModeAndProbe(mode, probe);
  if (mode == current.series->TAG_ExamMode && probe == current.series->TAG_ProbeId) return;
  current.series->TAG_ExamMode = mode;
  current.series->TAG_ProbeId = probe;
  // Changed together with mode and probe, but only when asked to follow the category; a mode
  // merely applied keeps the type.
  if (refreshCategory) current.series->TAG_ExamType = face.GetCurrentExamType();
  UpdateCurrentRecord(current);
}

// Registers the exam and then saves the still into it. The answer 1 needs both; 0 may also mean
// that the exam was registered and only the still failed.
intptr_t HPatientApp::StoreAnonymousExam(uint16_t param, const HPatientRecord* record) {
  // Changing exams during a save would put the file being written at odds with the exam it belongs
  // to.
  if (IsSavingFile()) {
    GetInfoHandlerBox().ShowMessage(Translate(kSavingRefused), Translate("Warning"));
    return 0;
  }
  HPatientRecord fresh;
  if (record) fresh = *record;
  fresh.series->TAG_ExamStatus = EXAM_IN_PROGRESS;
  if (!HPatientManager::Instance()->NewExam(&fresh, &GetInfoHandlerBox(), nullptr, EXAM_OP_NEW)) return 0;
  if (HImageListWindow* strip = GetImageList()) strip->Refresh(nullptr);
  if (param == 1) PublishMail(PROBE_MAIL_KEY_EVENT, 0, 0);
  // Sent to this object itself, so the still takes the ordinary path through OnMail with login
  // check, body marks and distribution.
  return SendMail(kObjectId, kSaveStillMail, 0, 0) == 1 ? 1 : 0;
}

// Turns repeated power-off requests into steps. With the worker busy and the stage at 1, the first
// request closes the task dialog, the second opens the task list and later ones just refuse; all
// are refused while the work lasts. A request that is not staged closes the dialog and does not
// refuse.
HPowerOffSteps HPowerOffStages::Next(bool staged, bool busy) {
  HPowerOffSteps steps;
  if (staged) {
    if (m_stage == 1) {
      m_stage = 2;
      steps.closeTasks = true;
    } else if (m_stage == 2) {
      m_stage = 3;
      steps.openTasks = busy;
    }
    steps.finishQueued = true;
  } else {
    steps.closeTasks = true;
  }
  steps.refuse = staged && busy;
  return steps;
}

namespace {
// An idle worker ends as soon as the stop wakes it; this many ticks are
// waited for that rather than refusing once more.
constexpr int32_t kIdleStopTicks = 20;
}  // namespace

// A result of 1 refuses the power-off. When nothing refuses it, the burn control is told that the
// program ends.
void HPatientApp::OnPowerOffRequest(HMessage& record) {
  if (m_exiting) {
    UnsubscribeMail(POWER_MAIL_OFF, ANY_SENDER);
    return;
  }
  // The same mail published by others (a probe telling the wireless side it
  // opened) is no power-off.
  if (!record.sender || record.sender->GetObjectId() != POWER_SWITCH_ID) return;
  HTaskMng* tasks = GetTaskMng();
  // A param other than 0 asks for the staged form, in which queued tasks may finish.
  const HPowerOffSteps steps = m_powerOff.Next(record.param != 0, tasks->IsBusy());
  if (steps.closeTasks)
    if (HPatientTaskMngDlg* open = HPatientTaskMngDlg::Current()) open->OnCancel();
  if (steps.openTasks) PostMail(kObjectId, kTaskManagementMail, 0, 0);
  if (steps.refuse) {
    record.result = 1;
    return;
  }
  bool ended = tasks->StopWorker(steps.finishQueued);
  // StopWorker may answer before an idle worker has ended, so it is asked again after each tick,
  // 20 times at most. If the worker becomes busy the loop ends and the power-off is refused.
  for (int32_t tick = 0; !ended && !tasks->IsBusy() && tick < kIdleStopTicks; ++tick) {
    KernelSleepTicks(1);
    ended = tasks->StopWorker(steps.finishQueued);
  }
  // A file half saved would be lost with the power.
  if (!ended || IsSavingFile()) record.result = 1;
  else m_burnCtrl.SetApplicationExiting(true);
}

void HPatientApp::OnStandbyRequest(HMessage& record) {
  // Refused while background work runs (it would stop halfway); no new
  // work starts from the standby's start to its end.
  if (record.data != 1) return;
  // The veto mail only asks and changes nothing. The background mail then closes the door to new
  // tasks, which OnStandbyEnd has to open again.
  if (record.mailId == POWER_SAVE_MAIL_VETO) {
    if (GetTaskMng()->IsBusy()) record.result = 1;
    return;
  }
  GetTaskMng()->SetAddingEnabled(false);
  m_burnCtrl.SetStandby(true);
}

// Undoes both steps of OnStandbyRequest. Without it no background task could be added after a
// standby.
void HPatientApp::OnStandbyEnd() {
  GetTaskMng()->SetAddingEnabled(true);
  m_burnCtrl.SetStandby(false);
}

// The flag lets the clean-up run once however often the mail comes, and tells OnPowerOffRequest to
// stop listening.
void HPatientApp::OnApplicationExit() {
  if (m_exiting) return;
  m_exiting = true;
  m_burnCtrl.SetApplicationExiting(true);
  HHostPatientArchivesCheck::DestroyInstance();
  const PatientDataSettings& settings = PatientDataSettings::Instance();
  // Without a backup folder there is nothing to delete, and the call is not made with an empty
  // path.
  if (!settings.backupFolder.empty())
    DeleteBackupFolder(settings.backupFolder.c_str(), settings.patientDataFolder.c_str());
}

// One branch per mail, and each returns; what is not known here goes to the base. Published mails
// that an open dialog has taken are recognised by IsHandled and left alone. Where a result is set,
// 1 generally stands for done and 0 for not done, except for power mails, where 1 refuses.
void HPatientApp::OnMail(HMessage& record) {
  if (record.mailId == kAppExitMail) {
    OnApplicationExit();
    return;
  }
  if (record.mailId == POWER_MAIL_OFF) {
    OnPowerOffRequest(record);
    return;
  }
  if (record.mailId == POWER_SAVE_MAIL_VETO || record.mailId == POWER_SAVE_MAIL_BACKGROUND) {
    OnStandbyRequest(record);
    return;
  }
  if (record.mailId == POWER_MAIL_SAVE_STATE) {
    OnStandbyEnd();
    return;
  }
  if (record.mailId == HPatientInfoInputDialog::kAcceptMail) {
    // A registration already open takes the key itself.
    if (!IsHandled(record)) ShowRegistration();
    return;
  }
  if (record.mailId == HAmbreloDialog::kPatientListMail) {
    // An open patient screen takes the key itself.
    if (!IsHandled(record)) ShowPatientBrowser();
    return;
  }
  if (record.mailId == HAmbreloDialog::kReviewMail) {
    if (!IsHandled(record)) ShowImageReview();
    return;
  }
  if (record.mailId == kExamOperationMail) {
    record.result = RunExamOperation(record.param, record.data) ? 1 : 0;
    return;
  }
  if (record.mailId == kEndExamMail) {
    // The exam ends; the next one is the anonymous exam until the user
    // registers an animal.
    HPatientRecord ended;
    // Read before the exam ends, because afterwards the manager's current record is no longer that
    // of the ended exam.
    HPatientManager::Instance()->GetCurrentRecord(ended);
    if (EndExamWithSettings(EXAM_OP_END_ASKED)) {
      // After an animal's exam the next one opens as the settings say.
      if (IsAnonymousPatientId(ended.basic->TAG_PatientID.c_str())) PostMail(kObjectId, kExamOperationMail, kOpNew, 0);
      else PostMail(kObjectId, kPatientEntryMail, 0, kOpNew);
      if (HImageListWindow* strip = GetImageList()) strip->Refresh(nullptr);
    }
    return;
  }
  if (record.mailId == kSaveCineMail || record.mailId == kSaveStillMail) {
    // An open registration took the still for the exam it registers.
    if (IsHandled(record)) return;
    // Nobody saves into an exam while login is in force and no user is in.
    if (!LoginAllows()) {
      record.result = 0;
      return;
    }
    // A cine stored from live imaging takes the background worker's place:
    // it waits while a background task runs, and no task starts meanwhile.
    const bool liveCine = record.mailId == kSaveCineMail && record.data == kLiveCineStorage &&
                          SendMail(IMAGING_SYSTEM_ID, MAIL_IMAGING_STOPPED, 0, 0) == 0;
    if (liveCine) {
      if (GetTaskMng()->IsBusy()) {
        GetInfoHandlerBox().ShowMessage(Translate(kBackgroundBusy), Translate("Warning"));
        record.result = 0;
        return;
      }
      // Set before the save and cleared on the way out, so that no background task starts in
      // between.
      GetTaskMng()->SetCineStorageRunning(true);
    }
    // The body marks on screen go with the saved picture.
    SendMail(BODY_MARK_LAYER_MNG_ID, kBodyMarksToImage, 0, 0);
    HSaveSystemFileToLocal saver(record.mailId == kSaveStillMail ? GetStillSaveFileType() : 2,
                                 static_cast<int32_t>(record.data));
    record.result = SaveAndDistribute(saver) ? 1 : 0;
    if (record.mailId == kSaveStillMail) RestoreSaveArea();
    // SaveAndDistribute clears this itself only when a cine is handed on. One that failed, or that
    // no setting sends on, is cleared here; otherwise background tasks would stay blocked.
    if (liveCine) GetTaskMng()->SetCineStorageRunning(false);
    return;
  }
  if (record.mailId == kFullScreenStillMail) {
    if (!LoginAllows()) return;
    // Saved as type 0 with the whole screen as its area, and then handed on like other stills.
    HSaveNonsystemFileToLocal saver(0, static_cast<int32_t>(record.data));
    record.result = SaveAndDistribute(saver) ? 1 : 0;
    return;
  }
  if (record.mailId == kUsbStillMail || record.mailId == kUsbCineMail) {
    if (!LoginAllows()) return;
    SendMail(BODY_MARK_LAYER_MNG_ID, kBodyMarksToImage, 0, 0);
    const int32_t value = static_cast<int32_t>(record.data);
    if (record.mailId == kUsbCineMail) {
      // The clip writer tells the user itself why a clip was not written.
      record.result = SaveCineToUsb(value) ? 1 : 0;
    } else if (!SaveStillToUsb(value)) {
      GetInfoHandlerBox().ShowError(Translate("File save failed."));
    }
    return;
  }
  if (record.mailId == kDicomStoreStillMail || record.mailId == kDicomStoreCineMail) {
    if (!LoginAllows()) return;
    SendMail(BODY_MARK_LAYER_MNG_ID, kBodyMarksToImage, 0, 0);
    // The strategy stores the file and deals with DICOM storage, so this path does not go through
    // SaveAndDistribute.
    HDcmStorageStrategy storage;
    record.result =
        SaveWithStrategy(record.mailId == kDicomStoreStillMail ? 1 : 2, storage, static_cast<int32_t>(record.data));
    return;
  }
  if (record.mailId == kDicomPrintStillMail) {
    if (!LoginAllows()) return;
    HDcmPrintSaveStrategy print;
    record.result = SaveWithStrategy(1, print, static_cast<int32_t>(record.data));
    return;
  }
  if (record.mailId == kNetworkStillMail || record.mailId == kNetworkCineMail) {
    if (!LoginAllows()) return;
    SendMail(BODY_MARK_LAYER_MNG_ID, kBodyMarksToImage, 0, 0);
    // Nothing is saved for a copy that has nowhere to go.
    if (!HasDefaultNetworkStorage()) {
      GetInfoHandlerBox().ShowError(Translate(kNoNetworkServer));
      return;
    }
    HNetworkStorageSaveStrategy network;
    record.result = SaveWithStrategy(record.mailId == kNetworkStillMail ? GetStillSaveFileType() : 2, network,
                                     static_cast<int32_t>(record.data));
    return;
  }
  if (record.mailId == kDicomStoreSavedMail || record.mailId == kDicomPrintSavedMail ||
      record.mailId == kNetworkSavedMail) {
    // The record is this object's from now on, whatever becomes of it.
    if (record.mailId == kNetworkSavedMail) {
      // SendToNetworkStorage deletes the record itself, so it is deleted here only when that call
      // is not made.
      if (LoginAllows()) SendToNetworkStorage(record.data);
      else delete reinterpret_cast<HPatientQueryRecord*>(record.data);
      return;
    }
    // Owned before the login is checked, so a refused request deletes the record as well.
    const std::unique_ptr<HPatientQueryRecord> saved(reinterpret_cast<HPatientQueryRecord*>(record.data));
    if (!saved || !LoginAllows()) return;
    if (record.mailId == kDicomPrintSavedMail) PrintSavedFile(*saved);
    else SendSavedFile(kDicomStorage, *saved);
    return;
  }
  if (record.mailId == kPatientEntryMail) {
    OpenPatientEntry(static_cast<int32_t>(record.data));
    return;
  }
  if (record.mailId == kOpenRegistrationMail) {
    if (!IsHandled(record)) OpenRegistration(0);
    return;
  }
  if (record.mailId == MEDIA_MAIL_REVIEW_CLOSED) {
    // The picture's Exit: the review ends, and with it a reviewed exam
    // that had ended.
    HPatientManager::Instance()->CloseReviewedFile(false, &GetInfoHandlerBox());
    return;
  }
  if (record.mailId == kCurrentRecordMail) {
    // One mail for both directions, told apart by param: reading copies the manager's record into
    // the sender's, storing updates the running exam from it. A read without a record to fill
    // leaves the result as it was.
    auto* data = reinterpret_cast<HPatientRecord*>(record.data);
    if (record.param == kReadRecord && data) {
      HPatientManager::Instance()->GetCurrentRecord(*data);
      record.result = 1;
    } else if (record.param == kStoreRecord) {
      HPatientRecord stored;
      if (data) stored = *data;
      record.result = UpdateCurrentRecord(stored) ? 1 : 0;
    }
    return;
  }
  if (record.mailId == kExamStateMail) {
    record.result = HPatientManager::Instance()->GetStateId();
    return;
  }
  if (record.mailId == kLastOperationMail) {
    record.result = HPatientManager::Instance()->GetLastOperation();
    return;
  }
  if (record.mailId == kEndAndRegisterMail) {
    // The result tells whether the exam ended; the registration is opened in either case.
    record.result = EndExamWithSettings(EXAM_OP_END_ASKED) ? 1 : 0;
    OpenRegistration(1);
    return;
  }
  if (record.mailId == kCloseReviewFrozenMail) {
    HPatientManager::Instance()->CloseReviewedFile(true, &GetInfoHandlerBox());
    record.result = 1;
    return;
  }
  if (record.mailId == kActiveRecordMail) {
    if (auto* data = reinterpret_cast<HPatientRecord*>(record.data)) {
      HPatientManager::Instance()->GetCurrentRecord(*data);
      // The sender sees an exam in progress or an empty record, not the data of one that is paused
      // or ended.
      if (data->series->TAG_ExamStatus != EXAM_IN_PROGRESS) *data = HPatientRecord();
    }
    return;
  }
  if (record.mailId == kCommitDicomMail) {
    // The DICOM side here sends each job as it is queued: no transaction
    // waits for the exam's end.
    record.result = 1;
    return;
  }
  if (record.mailId == kNewExamFromRecordMail) {
    HPatientRecord fresh;
    if (const auto* given = reinterpret_cast<const HPatientRecord*>(record.data)) fresh = *given;
    // The param goes to the manager as the operation code. Without a record an empty one is used.
    record.result = HPatientManager::Instance()->NewExam(&fresh, &GetInfoHandlerBox(), nullptr, record.param) ? 1 : 0;
    return;
  }
  if (record.mailId == kStoreAnonymousExamMail) {
    record.result = StoreAnonymousExam(record.param, reinterpret_cast<const HPatientRecord*>(record.data));
    return;
  }
  if (record.mailId == kExamModeAppliedMail || record.mailId == kExamModeChangedMail) {
    // The two mails ask for different halves: an applied mode publishes the record, a changed mode
    // renews the category.
    FollowExamMode(record.mailId == kExamModeAppliedMail, record.mailId == kExamModeChangedMail);
    return;
  }
  // The measurement side reads and writes the open exam's patient values
  // through its data store.
  if (record.mailId == MEAS_MAIL_EXAM_DATA_STORE) {
    // Cast to HDataBase first, because an address sent as a number loses its type. The receiver
    // has to turn it back into exactly this class, whose address may differ from that of the
    // derived object.
    record.result = reinterpret_cast<intptr_t>(static_cast<HDataBase*>(HPatientManager::Instance()->GetMeasDatabase()));
    return;
  }
  if (record.mailId == kRecycleBinMail) {
    record.result = ShowRecycleBin();
    return;
  }
  if (record.mailId == PATIENT_MAIL_EXAMS_DELETED) {
    const auto* removed = reinterpret_cast<const HPatientTransRequest*>(record.data);
    HPatientArchives* archives = HPatientArchivesManager::Instance()->GetCurrentArchives(nullptr);
    // Rows removed from another archive say nothing about this archive's bin.
    if (removed && archives && removed->folder == archives->GetFolder()) {
      const bool holds = archives->HasRecycleBin() && archives->GetRecycleBin()->HasItems();
      // 1 masks the item and 0 frees it, so Recycle Bin can be used while the bin holds something.
      SendMail(UI_CENTER_ID, UI_MAIL_SET_MASKED, holds ? 0 : 1, kRecycleBinItem);
    }
    return;
  }
  if (record.mailId == kTaskManagementMail) {
    record.result = ShowTaskManagement();
    return;
  }
  if (record.mailId == kOpenExamFileMail) {
    const auto* file = reinterpret_cast<const HPatientQueryRecord*>(record.data);
    // The condition covers both parts: without a file nothing is opened and the answer is 0.
    record.result = file && HPatientManager::Instance()->OpenExamFile(*file, &GetInfoHandlerBox()) ? 1 : 0;
    return;
  }
  HObject::OnMail(record);
}
