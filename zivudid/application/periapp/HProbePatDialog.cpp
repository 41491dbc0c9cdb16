/*
 * Runs the modal dialog that joins patient entry with the choice of probe and exam mode, in a USB
 * and a wireless form. The shared base builds the widgets and moves patient data between them and
 * m_record, while the two derived dialogs fill the probe list from their own manager and load the
 * exam modes of the probe shown. Child mails go to the patient page first, then to the probe page,
 * then to HBaseDialog. A derived constructor has to call BuildProbePage before the dialog runs,
 * since the probe handlers use those widgets unchecked. After the dialog ends,
 * FinishProbePatDialog turns its result into a probe switch request and a new or updated exam.
 */
#include "zivudid/application/periapp/HProbePatDialog.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "src/kernel/HDeviceMails.h"
#include "src/kernel/HInputMails.h"
#include "src/kernel/HInputQueues.h"
#include "src/kernel/HPowerIds.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/application/UltraSys/SysCtrl/HFeNotifier.h"
#include "zivudid/application/periapp/usbprobe/HProbeCodeTable.h"
#include "zivudid/application/periapp/usbprobe/HUsbProbeMng.h"
#include "zivudid/application/periapp/usbprobe/HWUsbProbe.h"
#include "zivudid/application/periapp/wlan/HWlanManager.h"
#include "zivudid/application/patient/HExamListColumns.h"
#include "zivudid/application/preset/HExamModeConfigLibServer.h"
#include "zivudid/application/preset/HLocalePresetServer.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/application/setup/HSessionManager.h"
#include "zivudid/application/setup/HSetupObjects.h"
#include "zivudid/application/setup/HUserAccounts.h"
#include "zivudid/component/dicom/dicomapp/src/worklist/HWorkListDlg.h"
#include "zivudid/component/patient/HExamState.h"
#include "zivudid/component/patient/HPatientAppSettings.h"
#include "zivudid/component/patient/HPatientArchives.h"
#include "zivudid/component/patient/HPatientDataUtil.h"
#include "zivudid/component/patient/HPatientFileSaveStrategy.h"
#include "zivudid/component/patient/HPatientInputWidgets.h"
#include "zivudid/component/patient/HPatientManager.h"
#include "zivudid/component/patient/HPatientVerifiers.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/commontool/pictures/HToolkitValues.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/commontool/tasks/HUserConvention.h"
#include "zivudid/framework/commontool/ui/HInfoHandlerBox.h"
#include "zivudid/component/ultrasys/src/algorithm/HProbeLink.h"
#include "zivudid/framework/simulator/HIconLib.h"
#include "zivudid/framework/simulator/HImage.h"
#include "zivudid/framework/widgets/HAbstractItemView.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HCheckBox.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HDateEditCtrl.h"
#include "zivudid/framework/widgets/HEditText.h"
#include "zivudid/framework/widgets/HListView.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"

namespace {
constexpr int32_t kListChange = IV_CURRENT_ROW, kListActivated = IV_ACTIVATED, kDropDownClosed = 20;
constexpr uint16_t kSettingQuery = 9;
// Probe parameters this dialog writes: the dialog is up (2), the exam
// flow (3), the exam mode (76), the active head (169).
constexpr uint16_t kParamDialog = 2, kParamFlow = 3, kParamExamMode = 76, kParamHead = 169;
constexpr uint16_t kOpMayStart = kPatientOpEndExam, kOpCancelExam = 2, kOpCancelled = 5;
constexpr int32_t kPatientListItem = 0xB006;
constexpr int32_t kKeptItems[] = {0xB003, 0xB006, 0xD039, 0xD1F8, 0xD008, 0xD020};
// The USB page follows the host's device arrivals and removals. (The
// main window's confirmation of the other system is no mail here: 108 is
// the power-save question in this program; the dialog mail DLG_MAIL_OK
// confirms instead.)
constexpr int32_t kMails[] = {DEVICE_MAIL_ARRIVAL, DEVICE_MAIL_REMOVAL};

// One widget of a layout table: its id, its rectangle and a caption that is still untranslated. On
// the probe page x counts from kPageLeft, on the patient page from the box that holds the widget.
struct Place {
  int32_t id, x, y, w, h;
  const char* text;
};

// The login manager answers with a pointer to the user as the mail's result. Null means nobody is
// logged in and gives an empty name.
std::string LoggedInUserName(HObject* asker) {
  const auto* user = reinterpret_cast<const HUser*>(asker->SendMail(LOGIN_MANAGER_ID, SESSION_MAIL_CURRENT_USER, 0, 0));
  return user ? user->GetName() : std::string();
}
}  // namespace

HProbePatDialogBase::HProbePatDialogBase(HObject* parent, int32_t id, int32_t createdWidth,
                                         const HPatientRecord* record, const char* folder)
    : HBaseDialog(parent, id, 0, 0, kWidth, kHeight, true, GetDialogFactory(0)),
      m_extendedInfo(std::make_unique<HPatientInfoEx>()) {
  // Made at its final size, without a title bar: it cannot be dragged and
  // has no title.
  (void)createdWidth;
  // The widgets have to exist before InitPatientPage, which sets the date format, the sex and the
  // first focus on them. The probe page is left to the derived constructors, whose titles and
  // columns differ.
  BuildPatientPage();
  InitPatientPage(record, folder);
}

HProbePatDialogBase::~HProbePatDialogBase() = default;

// Filling the pages waits until here because the derived constructor has finished by now and the
// probe page's widgets exist.
void HProbePatDialogBase::OnModalStart() {
  SetupPatientPage();
  StartProbePage();
  HBaseDialog::OnModalStart();
}

// ---- the probe page ------------------------------------------------------

void HProbePatDialogBase::BuildProbePage(const char* listTitle, const char* const* columns, int16_t firstWidth) {
  HCtrlAbstractFactory* f = GetDialogFactory(0);
  const auto at = [](int32_t x) { return kPageLeft + x; };
  // The centre picture and the two head buttons share the same area and stand in for each other:
  // the centre for a probe with one head, the pair for a probe with two. The dialog starts with
  // the centre, and the pair stays hidden and disabled until a two-head probe is found.
  m_centre = f->CreateButton(this, kCentrePictureId, at(240), 20, 200, 150);
  m_centre->Show();
  const int32_t headX[2] = {80, 320};
  for (int32_t i = 0; i < 2; ++i) {
    // The ids run on from kLeftHeadId, and the click handlers look for kRightHeadId, so that
    // constant has to stay kLeftHeadId + 1.
    m_heads[i] = f->CreateButton(this, kLeftHeadId + i, at(headX[i]), 20, 200, 150);
    m_heads[i]->SetEnabled(false);
    m_heads[i]->Hide();
  }
  for (const Place& p : {Place{kProbeTitleId, 50, 185, 180, 31, listTitle},
                         Place{kExamTitleId, 570, 85, 150, 31, "Exam Mode"}}) {
    HLabel* label = f->CreateLabel(this, p.id, at(p.x), p.y, p.w, p.h);
    label->SetText(Translate(p.text));
    label->Show();
  }
  m_status = f->CreateLabel(this, kStatusId, at(50), 566, 500, 21);
  m_status->Show();
  m_probeList = f->CreateListView(this, kProbeListId, at(50), 230, 500, 320);
  m_probeList->SetViewMode(LV_MODE_DETAILS);
  // The middle column takes what the list's width leaves beyond 500, at
  // least 150.
  constexpr int32_t kListWidth = 500;
  // With a list width of 500 this is max(150, 0) = 150. The USB columns then take 150 + 150 + 100
  // = 400 and the wireless ones 230 + 150 + 100 = 480, both inside the list.
  const auto middle = static_cast<int16_t>(std::max(150, kListWidth - 500));
  const int16_t widths[] = {firstWidth, middle, 100};
  const char* titles[] = {Translate(columns[0]), Translate(columns[1]), Translate(columns[2])};
  m_probeList->SetHeaderTitles(3, widths, titles);
  m_probeList->Show();
  m_examList = f->CreateListView(this, kExamListId, at(560), 120, 160, 490);
  m_examList->SetViewMode(LV_MODE_DETAILS);
  const int16_t examWidth = 160;
  m_examList->SetColumnWidths(1, &examWidth);
  m_examList->Show();
  for (const Place& p : {Place{kRefreshId, 50, 620, 150, 50, "Refresh"}, Place{kConnectId, 300, 620, 150, 50, "Connect"},
                         Place{kOkId, 500, 620, 150, 50, "OK"}}) {
    HButton* b = f->CreateButton(this, p.id, at(p.x), p.y, p.w, p.h);
    b->SetText(Translate(p.text));
    b->Show();
    // Connect is kept in a member because its caption and its enabled state follow the selected
    // row. The other two buttons are recognised by id alone.
    if (p.id == kConnectId) m_connect = b;
  }
}

// The repaint is immediate because callers announce a wait and then connect or disconnect within
// the same handler. Without it the text could not appear until that work was over.
void HProbePatDialogBase::SetStatus(const char* text) {
  m_status->SetText(Translate(text));
  m_status->RepaintNow();
}

// The connection state is read back from the text of the status column. The cell therefore has to
// be filled through the same Translate("Connected") as here, and a change of that wording in one
// place alone would make each row count as unconnected. A bad row index or a missing cell gives
// false.
bool HProbePatDialogBase::IsRowConnected(int32_t row) const {
  if (!m_probeList->IsValidIndex(row)) return false;
  const char* status = m_probeList->GetItemText(2, row);
  return status && std::strcmp(status, Translate("Connected")) == 0;
}

// Empties the list in any case and refills it when there are modes and addNew is set. A probe
// without modes so leaves an empty list, which ConfirmExamRow reports as false.
void HProbePatDialogBase::FillExamModeList(HListView* list, const std::vector<HExamModeDesc>& modes, bool addNew) {
  if (!list) return;
  list->DeleteAllItems();
  if (!modes.empty() && addNew) {
    for (const HExamModeDesc& mode : modes) {
      bool carried = false;
      // Ids already in the list are skipped: modes 3, 5, 3 give the two rows 3 and 5, and the
      // first name met is the one shown.
      for (int32_t i = 0; i < list->GetItemCount() && !carried; ++i) carried = list->GetItemData(i) == mode.id;
      if (carried) continue;
      // The name fields are fixed arrays that may be full without a terminator, so their length is
      // bounded by the array's size.
      const std::string name(mode.name, strnlen(mode.name, sizeof mode.name));
      const char* cells[] = {name.c_str()};
      auto* row = new HListItem(1, cells);
      row->SetUserData(mode.id);
      row->SetData(std::string(mode.longName, strnlen(mode.longName, sizeof mode.longName)).c_str());
      list->InsertItem(row, -1);
    }
    // The probe's default exam mode is the first: it carries the marker.
    std::string first = list->GetItemText(0, 0);
    first += "  \x19";
    list->SetItemText(0, 0, first.c_str());
  }
  list->Refresh(0);
}

// Makes the probe the selected one and shows its exam modes. A probe id of zero or less changes
// nothing, neither the list nor the selection, which callers use when the probe is not yet known.
// The exam library fills the local vector through the address in the mail, so the answer has to be
// complete when SendMail returns.
void HProbePatDialogBase::LoadExamModes(int32_t probe) {
  if (probe <= 0) return;
  m_selectedProbe = probe;
  std::vector<HExamModeDesc> modes;
  SendMail(EXAM_LIBRARY_ID, MAIL_EXAM_PROBE_MODES, static_cast<uint16_t>(probe), reinterpret_cast<intptr_t>(&modes));
  FillExamModeList(m_examList, modes, true);
  if (!modes.empty()) m_chosenExam = modes.front().id;
}

// Slot 0 is the centre picture, 1 the left head and 2 the right head. Without a name or an icon it
// returns false and the button keeps its former picture and text.
bool HProbePatDialogBase::SetProbePicture(int32_t slot, const char* modelName) {
  if (!modelName || !*modelName) return false;
  HImage* icon = HIconLib::Instance().GetIcon(modelName, true);
  if (!icon) return false;
  HButton* button = slot == 0 ? m_centre : m_heads[slot == 1 ? 0 : 1];
  // Centres the icon: an icon 120 wide on the 200 wide button starts at x = 40. The same image is
  // set for each button state, so the picture does not change while the button is pressed or
  // disabled.
  const auto x = static_cast<int16_t>((button->GetWidth() - icon->GetWidth()) / 2);
  for (int32_t state = 0; state < HButton::kStates; ++state) button->SetIconImage(icon, x, 0x10101, state);
  button->SetText(modelName);
  return true;
}

// Without a selected row the first one counts, which is the probe's default exam mode. The result
// is false for an empty list, and exam is then left untouched.
bool HProbePatDialogBase::ConfirmExamRow(int32_t& exam) const {
  if (m_examList->GetItemCount() == 0) return false;
  int32_t row = m_examList->GetFirstSelectedIndex();
  if (row < 0) row = 0;
  exam = static_cast<int32_t>(m_examList->GetItemData(row));
  return true;
}

// The value travels by address, in a local that lives for this call alone. It therefore has to go
// by SendMail; with PostMail the receiver would read the address after the local is gone.
void HProbePatDialogBase::WriteProbeParameter(uint16_t code, int32_t value) {
  int32_t byte = value;
  SendMail(WIRELESS_PROBE_ID, MAIL_PROBE_PARAMETER, code, reinterpret_cast<intptr_t>(&byte));
}

void HProbePatDialogBase::OnOK() { HBaseDialog::OnOK(); }

void HProbePatDialogBase::OnChildMail(HChildMessage& record) {
  if (OnPatientChildMail(record)) return;
  if (OnProbeChildMail(record)) return;
  HBaseDialog::OnChildMail(record);
}

// ---- the patient page ----------------------------------------------------

void HProbePatDialogBase::BuildPatientPage() {
  HCtrlAbstractFactory* f = GetDialogFactory(0);
  m_patientBox = f->CreateGroupBox(this, kPatientBoxId, 30, 100, 600, 400);
  m_patientBox->SetFocusIndex(1);
  m_patientBox->Show();
  static const Place kLabels[] = {
      {kAnimalIdLabelId, 20, 120, 100, 23, "Animal ID"}, {kBirthLabelId, 20, 200, 100, 23, "DOB"},
      {kGenderLabelId, 320, 120, 100, 23, "Gender"},     {kAgeLabelId, 340, 200, 100, 23, "Age"},
      {kFirstNameLabelId, 20, 40, 100, 23, "First Name"}, {kLastNameLabelId, 320, 40, 100, 23, "Last Name"},
      {kSpeciesLabelId, 20, 280, 100, 31, "Animal"},     {kHostLabelId, 320, 280, 100, 30, "Host"},
  };
  for (const Place& p : kLabels) {
    HLabel* label = f->CreateLabel(m_patientBox, p.id, p.x, p.y, p.w, p.h);
    label->SetText(Translate(p.text));
    label->Show();
    // The species and host labels stay as they are when fields are locked.
    if (p.id != kSpeciesLabelId && p.id != kHostLabelId) m_fieldLabels.push_back(label);
  }
  m_firstName = f->CreateEditText(m_patientBox, kFirstNameId, 130, 30, 180, 40);
  m_lastName = f->CreateEditText(m_patientBox, kLastNameId, 420, 30, 180, 40);
  m_animalId = f->CreateEditText(m_patientBox, kAnimalIdId, 130, 110, 180, 40);
  m_sex = new HGenderComboBox(m_patientBox, kSexId, 420, 110, 180, 40);
  m_birth = new HDateEditCtrl(m_patientBox, kBirthId, 130, 190, 200, 40, 0);
  m_age = new HAgeInputPanel(m_patientBox, kAgeId, 420, 190, 191, 40, true);
  m_species = new HVetSpeciesComboBox(m_patientBox, kSpeciesId, 130, 270, 180, 40);
  m_host = f->CreateEditText(m_patientBox, kHostId, 420, 270, 180, 40);
  // The names take focus places 2 and 3, place 4 stays unused, and the fields from the animal ID
  // to the species take 5 to 9. The box itself has 1 and the button bar goes on from 10. The host
  // field is given no place here.
  int32_t tab = 2;
  for (HWidget* w : std::initializer_list<HWidget*>{m_firstName, m_lastName}) w->SetFocusIndex(tab++);
  tab = 5;
  for (HWidget* w : std::initializer_list<HWidget*>{m_animalId, m_sex, m_birth, m_age, m_species})
    w->SetFocusIndex(tab++);
  for (HWidget* w : std::initializer_list<HWidget*>{m_firstName, m_lastName, m_animalId, m_sex, m_birth, m_age,
                                                    m_species, m_host})
    w->Show();
  HGroupBox* bar = f->CreateGroupBox(this, kButtonBarId, 15, 45, 600, 44);
  bar->SetBorder(0, 0);
  bar->Show();
  // The slot is the address of the member that receives the button, so one table both lays out the
  // bar and fills the members the enable logic uses later.
  struct Bar {
    int32_t id, x, tab;
    const char* text;
    HButton** slot;
  };
  const Bar buttons[] = {{kNewPatientId, 15, 10, "New Patient", &m_newPatient},
                         {kNewExamId, 129, 11, "New Exam", &m_newExam},
                         {kCancelExamId, 243, 12, "Cancel Exam", &m_cancelExam},
                         {kPatientListId, 357, 13, "Patient List", &m_patientList},
                         {kWorkListId, 471, 18, "WorkList", &m_workList}};
  for (const Bar& b : buttons) {
    HButton* made = f->CreateButton(bar, b.id, b.x, 0, 104, 44);
    made->SetText(Translate(b.text));
    made->SetFocusIndex(b.tab);
    made->Show();
    *b.slot = made;
  }
}

// Works on a copy of the caller's record, so edits reach the outside through the dialog's own
// record after it closes. Here the settings and the focus are prepared; the name, ID, date and age
// widgets are filled by SetupPatientPage when the dialog starts.
void HProbePatDialogBase::InitPatientPage(const HPatientRecord* record, const char* folder) {
  if (record) m_record = *record;
  m_editable = true;
  m_buttonsFlag = true;
  m_autoId = SendMail(GENERAL_STORE_ID, kAutoIdSettingMail, kSettingQuery, 0) == 1;
  SetModalMailFilter(kKeptItems, static_cast<int32_t>(std::size(kKeptItems)), true);
  m_birth->SetFormat(static_cast<int32_t>(SendMail(LOCALE_STORE_ID, MAIL_LOCALE_DATE_FORMAT, 24, 0)));
  const HDate today = LocalDateTimeNow().date;
  // The years offered reach back 120 years: in 2024 they run from 1904 to 2024. CheckBirthDate has
  // a wider limit of its own, 150 years before the exam.
  m_birth->SetYearRange(today.GetYear() - 120, today.GetYear());
  m_workList->SetEnabled(true);
  m_workList->Show();
  // A record without a study time gets the present one, because CheckBirthDate compares the birth
  // date with the date of the study.
  if (m_record.study->TAG_StudyDateTime <= 0) StampNow();
  m_sex->SetCurSel(static_cast<int16_t>(m_record.basic->TAG_PatientsSex));
  m_folder = folder ? folder : "";
  HPatientArchivesManager* archives = HPatientArchivesManager::Instance();
  HPatientArchives* current = archives->GetCurrentArchives(nullptr);
  // True when the caller named a folder and it is the one of the current archive. SetupPatientPage
  // lets an existing patient be edited on this condition only, so a null or empty folder opens
  // such a record locked.
  m_archiveFlag = current && !m_folder.empty() && current->GetFolder() == m_folder;
  archives->ReleaseArchives(current);
  // The page state is 1 unless a stored value of 0 says otherwise; a missing key counts as 1. When
  // Begin fails, the member keeps the value it has.
  int32_t stored = 1;
  HUserConvention& settings = GetUserConvention();
  if (settings.Begin()) {
    const bool found = settings.GetInt(kPageStateKey, stored);
    settings.Commit();
    m_pageState = !found || stored != 0 ? 1 : 0;
  }
  // Typing starts at the first field the user has to fill: the last name when the ID is generated,
  // otherwise the ID. For a known patient the last name gets the focus if it can be edited.
  if (IsAnonymousPatientId(m_record.basic->TAG_PatientID.c_str()))
    SetInitialFocus(m_autoId ? m_lastName : m_animalId);
  else if (!m_lastName->IsDisabled())
    SetInitialFocus(m_lastName);
}

void HProbePatDialogBase::SetupPatientPage() {
  m_host->SetMaxLength(64);
  m_animalId->SetVerifier(new HPatientIdVerifier(false));
  for (HEditText* name : {m_firstName, m_lastName}) {
    name->SetVerifier(new HPatientNameVerifier(true));
    name->SetMaxLength(30);
  }
  m_birth->ClearDate();
  // The anonymous ID stands for no patient yet, so the page starts a new one. A real ID is shown
  // as it is and stays editable only if its archive is the current one.
  if (IsAnonymousPatientId(m_record.basic->TAG_PatientID.c_str())) {
    StartNewPatient();
  } else {
    m_editable = m_archiveFlag && m_editable;
    ReloadPage(m_editable);
  }
  UpdatePatientButtons();
}

// Study and series get the very same moment, taken once, so the two times of an exam cannot differ
// by the time between two clock readings.
void HProbePatDialogBase::StampNow() {
  m_record.study->TAG_StudyDateTime = DateTimeToMs(LocalDateTimeNow());
  m_record.series->TAG_SeriesDateTime = m_record.study->TAG_StudyDateTime;
}

// Copies the record into the widgets; CollectRecord is the way back. The anonymous ID is shown as
// an empty field, so the user never sees or edits the placeholder. The age is left out, because
// ShowAgeFromRecord may have to compute it.
void HProbePatDialogBase::ShowRecord() {
  const HPatientBasicRecord& basic = m_record.basic.fields;
  if (IsAnonymousPatientId(basic.TAG_PatientID.c_str())) {
    m_animalId->SetText("");
    SetInitialFocus(m_animalId);
  } else {
    m_animalId->SetText(basic.TAG_PatientID.c_str());
    if (!m_lastName->IsDisabled()) SetInitialFocus(m_lastName);
  }
  // Values outside 0 to 4 select row 4: both -1 and 7 end there.
  m_sex->SetCurSel(static_cast<int16_t>(basic.TAG_PatientsSex >= 0 && basic.TAG_PatientsSex < 5 ? basic.TAG_PatientsSex
                                                                                              : 4));
  m_lastName->SetText(basic.TAG_PatientsLastName.c_str());
  m_firstName->SetText(basic.TAG_PatientsFirstName.c_str());
  if (basic.TAG_Birth <= 0) m_birth->ClearDate();
  else m_birth->SetDateValue(basic.TAG_Birth);
  int32_t species = basic.TAG_AnimalSpecies;
  // A negative species means none was recorded, and the system store is asked for the default.
  // Whatever comes out is checked against the row count, and anything outside it falls back to row
  // 0, so SetCurSel gets a valid row.
  if (species < 0) species = static_cast<int32_t>(SendMail(SYSTEM_STORE_ID, kDefaultSpeciesSettingMail, 24, 0));
  if (species < 0 || species >= HVetSpeciesComboBox::kRowCount) species = 0;
  m_species->SetCurSel(static_cast<int16_t>(species));
  m_host->SetText(basic.TAG_AnimalHost.c_str());
}

// An age stored with the study wins. It is computed from the birth date only when the stored value
// is -1 and the birth date is known, and then into locals: the record itself changes when
// CollectRecord reads the panel.
void HProbePatDialogBase::ShowAgeFromRecord() {
  int32_t value = m_record.study->TAG_PatientsAgeValue, unit = m_record.study->TAG_PatientsAgeUnit;
  if (m_record.basic->TAG_Birth > 0 && value == -1) ComputeAgeFromBirth(m_record.basic->TAG_Birth, &value, &unit);
  m_age->SetAge(value, unit);
}

// Shows m_record and decides whether it can be edited. The exam counts as the running one when the
// patient, study and series indices all match the current record. For that exam editing also needs
// the status in progress, so a call with true on a running record that has ended still locks the
// page. Any other exam follows the caller's flag.
void HProbePatDialogBase::ReloadPage(bool editable) {
  HPatientRecord current;
  SendMail(kPatientAppObjectId, PATIENT_MAIL_CURRENT_RECORD, kSettingQuery, reinterpret_cast<intptr_t>(&current));
  const bool sameExam = current.basic->TAG_PatientIndex == m_record.basic->TAG_PatientIndex &&
                        current.study->TAG_StudyIndex == m_record.study->TAG_StudyIndex &&
                        current.series->TAG_SeriesIndex == m_record.series->TAG_SeriesIndex;
  const bool on = sameExam ? editable && m_record.series->TAG_ExamStatus == EXAM_IN_PROGRESS : editable;
  // This comes first because it switches the ID field with the others and recomputes the Cancel
  // button. The lines after it then set Cancel by the exam status alone and lock the ID again; in
  // the other order both would be overwritten.
  EnablePatientFields(on);
  m_cancelExam->SetEnabled(m_record.series->TAG_ExamStatus == EXAM_IN_PROGRESS);
  ShowRecord();
  // An existing patient keeps its ID.
  m_animalId->SetEnabled(false);
  ShowAgeFromRecord();
}

// Switches the fields and their labels together and keeps the state in m_editable, which
// UpdatePatientButtons reads, so the member is set before that call. The species box is not in the
// list and keeps its state.
void HProbePatDialogBase::EnablePatientFields(bool on) {
  for (HWidget* w : m_fieldLabels) w->SetEnabled(on);
  for (HWidget* w : std::initializer_list<HWidget*>{m_animalId, m_birth, m_sex, m_age, m_firstName, m_lastName,
                                                    m_host, m_newPatient, m_newExam, m_workList})
    w->SetEnabled(on);
  m_editable = on;
  UpdatePatientButtons();
}

// New Patient, New Exam and WorkList need both the buttons flag and an editable page, and Cancel
// Exam needs an exam in progress as well. Patient List follows the flag alone, so the user can
// leave a locked record for another one.
void HProbePatDialogBase::UpdatePatientButtons() {
  const bool e = m_buttonsFlag && m_editable;
  for (HButton* b : {m_newPatient, m_newExam, m_workList}) b->SetEnabled(e);
  m_cancelExam->SetEnabled(e && m_record.series->TAG_ExamStatus == EXAM_IN_PROGRESS);
  m_patientList->SetEnabled(m_buttonsFlag);
}

// Prepares the page when the dialog opens without a patient. The generated ID is put into the
// record before ShowRecord, which would otherwise show an empty field. If no ID can be made, the
// record keeps the one it had. An operator already in the record is kept; the logged-in user fills
// an empty one.
void HProbePatDialogBase::StartNewPatient() {
  EnablePatientFields(true);
  if (m_autoId) {
    char id[256];
    if (MakeTimeStampId(id, sizeof id)) m_record.basic->TAG_PatientID = id;
    SetInitialFocus(m_lastName);
  } else {
    SetInitialFocus(m_animalId);
  }
  if (m_record.series->TAG_Operator.empty()) m_record.series->TAG_Operator = LoggedInUserName(this);
  ShowRecord();
  m_cancelExam->SetEnabled(false);
  ShowAgeFromRecord();
}

// Replaces the study and series parts with fresh ones and keeps the patient. The fresh parts have
// lost the time, the operator and the age, so these are set again; the operator is always the
// logged-in user here, unlike in StartNewPatient. The age is written into the record, because it
// belongs to the study and not to the patient.
void HProbePatDialogBase::ResetForNewExam() {
  const HPatientRecord fresh;
  m_record.study = fresh.study;
  m_record.series = fresh.series;
  m_cancelExam->SetEnabled(m_record.series->TAG_ExamStatus == EXAM_IN_PROGRESS);
  StampNow();
  m_record.series->TAG_Operator = LoggedInUserName(this);
  if (m_record.basic->TAG_Birth > 0)
    ComputeAgeFromBirth(m_record.basic->TAG_Birth, &m_record.study->TAG_PatientsAgeValue,
                      &m_record.study->TAG_PatientsAgeUnit);
  ShowAgeFromRecord();
}

// Replaces the patient part and leaves study and series to ResetForNewExam. The dialog is already
// running when this is called, so the focus is moved directly instead of being set as the initial
// one.
void HProbePatDialogBase::ResetForNewPatient() {
  const HPatientRecord fresh;
  m_record.basic = fresh.basic;
  EnablePatientFields(true);
  if (m_autoId) {
    char id[256];
    if (MakeTimeStampId(id, sizeof id)) m_record.basic->TAG_PatientID = id;
    m_lastName->SetFocus();
  } else {
    m_animalId->SetFocus();
  }
  ShowRecord();
  ResetForNewExam();
}

// An empty field passes, as the birth date is optional. Otherwise the date has to be valid and lie
// before the day of the exam, at most 150 years back: for an exam on 10 May 2024 the range runs
// from 10 May 1874 to 9 May 2024, both included. A null lower limit is not applied. A refused date
// is cleared and the field gets the focus.
bool HProbePatDialogBase::CheckBirthDate() {
  if (m_birth->IsEmpty()) return true;
  HDate birth;
  const HDate exam = DateOfMs(m_record.study->TAG_StudyDateTime);
  bool ok = m_birth->GetDate(birth) && birth.IsValid() && birth < exam;
  if (ok) {
    const HDate earliest = exam.AddYears(-150);
    ok = earliest.IsNull() || birth >= earliest;
  }
  if (ok) return true;
  GetInfoHandlerBox().ShowError(Translate("Invalid date !"));
  m_birth->ClearDate();
  m_birth->SetFocus();
  return false;
}

bool HProbePatDialogBase::CheckAge() {
  int32_t value = -1, unit = kAgeUnitYears;
  // An age that cannot be read counts as not given. The value -1 then passes the check below, so
  // only an age actually entered can be refused.
  if (!m_age->GetAge(value, unit)) value = -1, unit = kAgeUnitYears;
  if (value < 0 || IsAgeWithinLimit(value, unit)) return true;
  GetInfoHandlerBox().ShowError(Translate("Age is invalid!"));
  m_age->SetFocus();
  return false;
}

// Writes the widgets into the record. The birth date is checked first, so a refused date leaves
// the record untouched. The middle name is cleared because the page has no field for it. Unknown
// birth dates and ages are stored as -1, which ShowRecord and ShowAgeFromRecord understand as
// missing.
bool HProbePatDialogBase::CollectRecord() {
  if (!CheckBirthDate()) return false;
  HPatientBasicRecord& basic = m_record.basic.fields;
  basic.TAG_PatientID = m_animalId->GetText();
  basic.TAG_PatientsSex = m_sex->GetCurSel();
  basic.TAG_PatientsFirstName = m_firstName->GetText();
  basic.TAG_PatientsLastName = m_lastName->GetText();
  basic.TAG_PatientsMiName.clear();
  int32_t birth = -1;
  HDate date;
  if (!m_birth->IsEmpty() && m_birth->GetDate(date) && date.IsValid()) birth = PackedDate(date);
  basic.TAG_Birth = birth;
  int32_t value = -1, unit = kAgeUnitYears;
  if (!m_age->GetAge(value, unit)) value = -1;
  m_record.study->TAG_PatientsAgeValue = value;
  m_record.study->TAG_PatientsAgeUnit = unit;
  basic.TAG_AnimalSpecies = m_species->GetCurSel();
  basic.TAG_AnimalHost = m_host->GetText();
  return true;
}

// The age is checked after the record has been collected, so a refused age leaves the record
// already changed. The next attempt collects it again.
bool HProbePatDialogBase::ValidateAndComplete() {
  if (!CollectRecord() || !CheckAge()) return false;
  CompleteExamRecord(m_record);
  return true;
}

// Validates the page, notes the exam mode in the series and saves the page state. It neither files
// the patient nor ends the dialog: the caller does the closing, and FinishProbePatDialog files the
// record. False means the page was refused and the dialog has to stay open.
bool HProbePatDialogBase::StorePatientAndClose(int32_t examMode) {
  if (!ValidateAndComplete()) return false;
  m_record.series->TAG_ExamType = examMode;
  HUserConvention& settings = GetUserConvention();
  if (settings.Begin()) {
    settings.SetInt(kPageStateKey, m_pageState);
    settings.Commit();
  }
  return true;
}

// True means the mail is used up; false passes it on to the probe page and then to the base
// dialog. The buttons react to clicks and let their other notifications through.
bool HProbePatDialogBase::OnPatientChildMail(HChildMessage& record) {
  const int32_t kind = record.mailId;
  switch (record.senderId) {
    case kNewPatientId:
    case kNewExamId:
      if (kind != WN_CLICK) return false;
      // The patient application has the say on whether a new patient or exam may begin now, and
      // any answer other than 1 leaves the page as it is.
      if (SendMail(kPatientAppObjectId, kPatientExamOperationMail, kOpMayStart, 0) == 1) {
        if (record.senderId == kNewPatientId) ResetForNewPatient();
        else ResetForNewExam();
      }
      return true;
    case kCancelExamId:
      if (kind != WN_CLICK) return false;
      // The page is collected first, so the record sent with the cancellation holds what the
      // widgets show. It goes by address. The page is emptied only after the patient application
      // has answered with a value other than 0.
      if (ValidateAndComplete() &&
          SendMail(kPatientAppObjectId, kPatientExamOperationMail, kOpCancelExam, reinterpret_cast<intptr_t>(&m_record)))
        ResetForNewPatient();
      return true;
    case kPatientListId:
      if (kind != WN_CLICK) return false;
      // The list is not opened from inside this dialog. The result tells FinishProbePatDialog to
      // request it once the dialog has closed.
      EndDialog(kPatientListResult);
      return true;
    case kWorkListId:
      if (kind != WN_CLICK) return false;
      RunWorkList();
      return true;
    case kBirthId:
      // The age follows the birth date while it is being typed. An empty field leaves the age
      // alone, so an age entered by hand survives.
      if (kind == WN_TEXT_CHANGED || kind == WN_FOCUS_GAINED) {
        int32_t packed = 0;
        if (!m_birth->IsEmpty() && m_birth->GetDateValue(packed)) m_age->SetBirthDate(packed, true);
        return true;
      }
      if (kind == WN_FOCUS_LOST) {
        int32_t value = -1, unit = kAgeUnitYears;
        // On leaving the field, a birth date stays only if the age panel holds a value above 0;
        // otherwise the date is cleared.
        const bool aged = m_age->GetAge(value, unit) && value > 0;
        if (!aged && !m_birth->IsEmpty()) m_birth->ClearDate();
        return true;
      }
      return false;
    case kAnimalIdId:
      if (kind == WN_FOCUS_GAINED) {
        // Caps Lock is switched on while the ID is typed, and the earlier state is saved for the
        // loss of focus, which puts it back. The query has to come before the set, or the saved
        // state would always be on.
        m_savedCaps = SendMail(PANEL_OBJECT_ID, PANEL_MAIL_CAPS_LOCK, PANEL_CAPS_LOCK_QUERY, 0);
        SendMail(PANEL_OBJECT_ID, PANEL_MAIL_CAPS_LOCK, PANEL_CAPS_LOCK_SET, 1);
        return true;
      }
      if (kind == WN_FOCUS_LOST) {
        SendMail(PANEL_OBJECT_ID, PANEL_MAIL_CAPS_LOCK, PANEL_CAPS_LOCK_SET, m_savedCaps);
        HPatientArchivesManager* manager = HPatientArchivesManager::Instance();
        HPatientArchives* archives = manager->GetDefaultArchives(nullptr);
        // A disabled field belongs to a patient already loaded, so there is nothing to look up. An
        // index above 0 means the archive holds the typed ID.
        if (archives && !m_animalId->IsDisabled()) {
          const int32_t index = archives->FindPatientIndex(m_animalId->GetText());
          if (index > 0) {
            m_record.Clear();
            if (ShowConfirmBoxUi(Translate("The ID existed, load data?"), Translate("Confirm"), Translate("OK"),
                                 Translate("Cancel"))) {
              archives->LoadBasic(index, m_record);
              // LoadBasic brought the patient, and this adds a fresh study and series. It has to
              // run before ReloadPage, which shows the record and decides by its indices and exam
              // status what can be edited.
              ResetForNewExam();
              ReloadPage(true);
            } else {
              ResetForNewPatient();
            }
          }
        }
        // Balances GetDefaultArchives above, whether or not the ID was looked up or found.
        manager->ReleaseArchives(archives);
        return true;
      }
      return false;
    default:
      return false;
  }
}

// The record is copied, so the worklist can be gone by now. The extended info is marked as present
// for the later NewExam call. StampNow comes last, because the copy brought the entry's own study
// time and the exam counts from now.
void HProbePatDialogBase::TakeWorkListEntry(const HPatientRecord& chosen, const HPatientInfoEx& info) {
  m_record = chosen;
  *m_extendedInfo = info;
  m_hasExtendedInfo = true;
  StampNow();
}

void HProbePatDialogBase::RunWorkList() {
  // The keys that close a dialog close the worklist only, while it runs.
  UnsubscribeMail(INPUT_MAIL_CLOSE, ANY_SENDER);
  auto worklist = std::make_unique<HWorkListDlg>(nullptr, HWorkListDlg::kObjectId, 0, 0);
  const intptr_t result = worklist->DoModal();
  // Subscribed again right after the inner dialog ends, ahead of the early returns below;
  // otherwise the closing keys would no longer reach this dialog.
  SubscribeMail(INPUT_MAIL_CLOSE, ANY_SENDER);
  HPatientRecord chosen;
  HPatientInfoEx info;
  // The selection is copied out while the worklist still exists, as it is destroyed just below.
  const bool taken = (result == DIALOG_OK || result == HWorkListDlg::kStartExamResult) &&
                     worklist->GetSelectedPatient(chosen, &info);
  worklist.reset();
  // OK in the worklist loads the entry into the page and lets the user go on editing here. The
  // start-exam result closes this dialog as well.
  if (result == DIALOG_OK) {
    if (!taken) return;
    TakeWorkListEntry(chosen, info);
    // Set before ReloadPage, which reads the status to enable Cancel Exam and, for the current
    // exam, the fields.
    m_record.series->TAG_ExamStatus = EXAM_IN_PROGRESS;
    ReloadPage(true);
    return;
  }
  if (result != HWorkListDlg::kStartExamResult) return;
  if (taken) {
    // Starting an exam the archive holds already would file it twice.
    if (ExamExists(chosen, &GetInfoHandlerBox(), false)) {
      GetInfoHandlerBox().ShowWarning(Translate("The exam of the patient has already existed!"));
      return;
    }
    TakeWorkListEntry(chosen, info);
    m_record.series->TAG_SeriesNumber = "1";
  }
  // Calls the base class directly and so passes by the derived OnOK: no exam mode is confirmed and
  // the page's fields are not collected, so the worklist's record is taken as it stands.
  HBaseDialog::OnOK();
}

// ---- the USB dialog ------------------------------------------------------

HSUsbProbePatDialog::HSUsbProbePatDialog(HObject* parent, int32_t, int32_t, const HPatientRecord* record,
                                         const char* folder)
    : HProbePatDialogBase(parent, kObjectId, 900, record, folder) {
  static const char* const kColumns[] = {"Probe Model", "ID", "Status"};
  BuildProbePage("All Probe", kColumns, 150);
  HCtrlAbstractFactory* f = GetDialogFactory(0);
  m_count = f->CreateLabel(this, kCountId, kPageLeft + 530, 205, 60, 31);
  m_count->Show();
  m_aging = f->CreateButton(this, kAgingId, kPageLeft + 610, 680, 150, 50);
  // The button stays hidden and disabled until the centre picture has been clicked kAgingClicks
  // times.
  m_aging->SetText("AG");
  m_aging->SetEnabled(false);
  m_aging->Hide();
  // Subscribed last, because a device mail leads to RefreshProbeList, which needs the widgets made
  // above.
  for (int32_t mail : kMails) SubscribeMail(mail, ANY_SENDER);
}

HSUsbProbePatDialog::~HSUsbProbePatDialog() {
  for (int32_t mail : kMails) UnsubscribeMail(mail, ANY_SENDER);
}

bool HSUsbProbePatDialog::IsTwoHeadProbe() const { return m_heads8[3] == 1; }

// Rebuilds the rows from the USB manager, selects one and shows its state, which also loads the
// exam modes. Connecting, switching heads and device mails all end here, so the page is brought up
// to date in one place.
void HSUsbProbePatDialog::RefreshProbeList() {
  m_connect->SetEnabled(false);
  m_probeList->DeleteAllItems();
  HUsbProbeMng* manager = HUsbProbeMng::Instance();
  manager->BuildProbeList();
  // A reference into the manager's own list: it has to be taken after BuildProbeList, and nothing
  // in the loop below may rebuild that list. The row number equals the index in it, which the
  // calls by row rely on.
  const std::vector<HUsbAvailableData>& probes = manager->GetProbeList();
  if (probes.empty()) {
    SetStatus("NO Usb Probe");
    return;
  }
  int32_t preselect = 0;
  bool lastConnected = false;
  for (size_t i = 0; i < probes.size(); ++i) {
    const HUsbAvailableData& entry = probes[i];
    char id[32];
    std::snprintf(id, sizeof id, "%u", static_cast<unsigned>(entry.descriptor->StoredProbeId()));
    const char* status = entry.open == 0 ? "Disconnected" : entry.open == 1 ? "Connected" : entry.open == 2 ? "Idle" : "";
    lastConnected = entry.open == 1;
    if (lastConnected) m_connected = true;
    const char* cells[] = {entry.name.c_str(), id, *status ? Translate(status) : ""};
    m_probeList->InsertItem(new HListItem(3, cells), -1);
    // The probe last connected from this dialog is selected again after a rebuild; without a match
    // it is row 0.
    if (entry.name == m_remembered) preselect = static_cast<int32_t>(i);
  }
  if (!m_probeList->IsValidIndex(preselect)) {
    SetStatus("NO USB probe");
    return;
  }
  m_probeList->SetFocus();
  m_probeList->SetCurSel(preselect, false);
  const char* idCell = m_probeList->GetItemText(1, preselect);
  if (idCell && *idCell) {
    ShowProbeState(preselect);
    m_probeList->Refresh(0);
    m_probeList->SetItemSelected(preselect, true);
    SetStatus(lastConnected ? "Connect successfully" : "Please select the Usb probe to connect!");
  }
  if (probes.size() > 1) m_count->SetText(std::to_string(probes.size()).c_str());
}

void HSUsbProbePatDialog::ShowProbeState(int32_t row) {
  HUsbProbeMng* manager = HUsbProbeMng::Instance();
  int32_t probe = manager->GetEntryProbeId(row);
  int32_t word = 0;
  manager->GetHeadInfo(&word);
  uint8_t heads[4];
  // Splits the word from its lowest byte up: the two heads' probe ids, the active head, and the
  // two-head flag. For example 0x01010305 gives 5, 3, 1, 1: a two-head probe with ids 5 and 3
  // whose second head is active, so the exam modes of probe 3 are loaded.
  for (int32_t i = 0; i < 4; ++i) heads[i] = static_cast<uint8_t>(static_cast<uint32_t>(word) >> (8 * i));
  if (heads[3] == 1) {
    std::memcpy(m_heads8, heads, sizeof heads);
    for (int32_t i = 0; i < 2; ++i) {
      m_heads[i]->SetEnabled(true);
      m_heads[i]->Show();
      SetProbePicture(1 + i, ProbeModelNameById(heads[i]));
      m_heads[i]->SetText(heads[2] == i ? Translate("Active") : "");
    }
    m_centre->SetEnabled(false);
    m_centre->Hide();
    probe = heads[heads[2] == 1 ? 1 : 0];
  } else {
    for (HButton* head : m_heads) {
      head->SetEnabled(false);
      head->Hide();
    }
    m_centre->SetEnabled(true);
    m_centre->Show();
    if (m_probeList->IsValidIndex(row)) SetProbePicture(0, ProbeModelNameById(static_cast<uint8_t>(probe)));
  }
  m_connect->SetEnabled(true);
  m_connect->SetText(Translate(manager->IsEntryOpen(row) ? "Disconnect" : "Connect"));
  m_centre->RepaintNow();
  LoadExamModes(probe);
}

// Opens or closes the selected probe, depending on what the manager says about it and not on the
// row's text. The list is then rebuilt, so the row shows the state the manager really reached.
void HSUsbProbePatDialog::ToggleConnection() {
  const int32_t row = m_probeList->GetFirstSelectedIndex();
  if (m_probeList->IsValidIndex(row)) {
    HUsbProbeMng* manager = HUsbProbeMng::Instance();
    const std::string name = m_probeList->GetItemText(0, row);
    if (manager->IsEntryOpen(row)) {
      SetStatus("Disconnecting usb probe,please waiting\xE2\x80\xA6");
      manager->SelectProbe(row, name.c_str(), 0);
      m_connected = false;
      m_selectedProbe = 0;
      m_centre->RepaintNow();
    } else {
      SetStatus("Connecting usb probe,please waiting...");
      // Remembered before the rebuild at the end, which uses the name to find this probe's row
      // again.
      m_remembered = name;
      manager->SelectProbe(row, name.c_str(), 1);
      m_connected = true;
      // A USB probe in use leaves the wireless probe's network.
      if (auto* wlan = dynamic_cast<HWlanMonitor*>(FindObjectById(WLAN_MONITOR_ID)))
        if (wlan->Manager()->State() == WLAN_STATE_CONNECTED) wlan->Manager()->Disconnect(0);
    }
  }
  SetStatus("Please select the usb probe to connect!");
  RefreshProbeList();
}

// m_heads8 holds the two probe ids at 0 and 1, so the head number is also the index of its probe.
// The refresh then reads the heads anew and marks the active one.
void HSUsbProbePatDialog::SwitchHead(int32_t head) {
  WriteProbeParameter(kParamHead, head);
  m_selectedProbe = m_heads8[head];
  RefreshProbeList();
}

void HSUsbProbePatDialog::RunProbeAging() {
  HUsbProbeMng* manager = HUsbProbeMng::Instance();
  const std::vector<HUsbAvailableData>& probes = manager->GetProbeList();
  if (probes.empty()) {
    SetStatus("NO Usb Probe");
    return;
  }
  // Static because the posted mail carries the array's address and can be read after this call has
  // returned.
  static std::array<int32_t, 3> switchRecord;
  for (size_t i = 0; i < probes.size(); ++i) {
    const auto index = static_cast<int32_t>(i);
    const int32_t probe = manager->GetEntryProbeId(index);
    // Closes the probe and opens it again, one after the other down the list, with the status line
    // counting from 1.
    manager->SelectProbe(index, "", 0);
    manager->SelectProbe(index, "", 1);
    if (HProbeLink::GetInstance().GetLinkType() == 4) {
      switchRecord = {0, probe, 0};
      PostMail(CHIEF_CTRL_ID, FeNotice::kProbeExamRequest, 0, reinterpret_cast<intptr_t>(switchRecord.data()));
    }
    char text[32];
    std::snprintf(text, sizeof text, "%d : Probe Aging", index + 1);
    m_status->SetText(text);
    m_status->RepaintNow();
  }
}

bool HSUsbProbePatDialog::OnProbeChildMail(HChildMessage& record) {
  const int32_t kind = record.mailId;
  // Tested before the sender, so it applies to this notification from any child whose mail the
  // patient page passed on.
  if (kind == kDropDownClosed) {
    m_connect->SetEnabled(false);
    return true;
  }
  if (record.senderId == kProbeListId) {
    // Moving the selection just shows the row's probe. Activating the row connects or disconnects
    // it, like the Connect button.
    if (kind == kListChange) ShowProbeState(m_probeList->GetFirstSelectedIndex());
    else if (kind == kListActivated) ToggleConnection();
    else return false;
    return true;
  }
  if (kind != WN_CLICK) return false;
  switch (record.senderId) {
    case kCentrePictureId:
      // The equality makes the button appear at exactly that click; later clicks change nothing
      // more.
      if (++m_pictureClicks == kAgingClicks) {
        m_aging->Show();
        m_aging->SetEnabled(true);
      }
      return true;
    case kConnectId: ToggleConnection(); return true;
    case kRefreshId:
      SetStatus("Scaning the usb device,please waiting...");
      RefreshProbeList();
      return true;
    case kOkId: OnOK(); return true;
    case kAgingId: RunProbeAging(); return true;
    case kLeftHeadId: SwitchHead(0); return true;
    case kRightHeadId: SwitchHead(1); return true;
    default: return false;
  }
}

void HSUsbProbePatDialog::OnMail(HMessage& record) {
  switch (record.mailId) {
    case DEVICE_MAIL_ARRIVAL:
    case DEVICE_MAIL_REMOVAL:
      // Device mails with another param are used up here without a refresh.
      if (record.param == 0) RefreshProbeList();
      return;
    default: HBaseDialog::OnMail(record);
  }
}

// With a connected row selected, the patient page has to pass validation, and a refusal keeps the
// dialog open. With no exam mode to choose or no connected row, the dialog closes without
// collecting the page.
void HSUsbProbePatDialog::OnOK() {
  int32_t exam = 0;
  if (!ConfirmExamRow(exam)) {
    HBaseDialog::OnOK();
    return;
  }
  const int32_t row = m_probeList->GetFirstSelectedIndex();
  if (m_probeList->IsValidIndex(row)) {
    if (IsRowConnected(row)) {
      m_chosenExam = exam;
      if (HProbeLink::GetInstance().GetLinkType() == 3) WriteProbeParameter(kParamExamMode, exam);
      const bool stored = StorePatientAndClose(exam);
      // Sent before the result is looked at, so a two-head probe gets 255 in place of a head
      // number even when the page is refused and the dialog stays open.
      if (IsTwoHeadProbe()) WriteProbeParameter(kParamHead, 255);
      if (!stored) return;
    } else if (IsTwoHeadProbe()) {
      WriteProbeParameter(kParamHead, 255);
    }
  }
  HBaseDialog::OnOK();
}

// ---- the wireless dialog -------------------------------------------------

namespace {
// Probe parameters the wireless page reads and writes: its probe id (1),
// its heads (200: two-head flag, head 1, head 2, active head), the joined
// flow (3: 130 and 132 after a join), the link's kind (101).
constexpr uint16_t kParamProbeId = 1, kParamHeads = 200, kParamLinkKind = 101;
constexpr int32_t kJoinedFlow[] = {130, 132};
// The wireless page follows the WLAN manager's events and the probe's
// head changes; it reads the heads every so many idle mails.
constexpr int32_t kWlanMails[] = {LOOP_MAIL_IDLE_TICKS, WLAN_STATUS_MAIL, MAIL_PROBE_HEADS_CHANGED};
constexpr const char* kNoneProbe = "NoneProbe";
// Counted across the dialog's openings, as the probe is polled by the
// program and not by one dialog.
int32_t g_idleMails = 0;

}  // namespace

// The bands are 0 to 33, 34 to 66 and 67 to 100 for pictures 1, 2 and 3. Values above 100 are no
// percentage and get picture 0; that test has to come first, or 150 would be shown as the best
// signal.
const char* WirelessSignalPicture(uint32_t quality) {
  if (quality > 100) return "Wireless_probe_signal_quality_0.bmp";
  if (quality >= 67) return "Wireless_probe_signal_quality_3.bmp";
  if (quality >= 34) return "Wireless_probe_signal_quality_2.bmp";
  return "Wireless_probe_signal_quality_1.bmp";
}

HWlanProbePatDialog::HWlanProbePatDialog(HObject* parent, uint32_t index, HWlanManager* manager,
                                         const HPatientRecord* record, const char* folder)
    : HProbePatDialogBase(parent, kObjectId, 1360, record, folder), m_index(index), m_manager(manager) {
  static const char* const kColumns[] = {"Probe SSID", "Signal Quality", "Status"};
  BuildProbePage("Wireless Probe List:", kColumns, 230);
  // Subscribed after the page is built, because these mails refresh the list and the head
  // pictures.
  for (int32_t mail : kWlanMails) SubscribeMail(mail, ANY_SENDER);
}

HWlanProbePatDialog::~HWlanProbePatDialog() {
  for (int32_t mail : kWlanMails) UnsubscribeMail(mail, ANY_SENDER);
}

// Shows the networks already known at once and then starts a scan. Status mails from the WLAN
// manager refresh the list later on.
void HWlanProbePatDialog::StartProbePage() {
  RefreshNetworkList(nullptr);
  if (m_manager) (void)m_manager->Scan(m_index);
}

// Rebuilds the rows from the manager's networks; a missing manager counts as no networks. If
// connectedSsid is given, that network is shown as connected whatever state the manager reports.
void HWlanProbePatDialog::RefreshNetworkList(const char* connectedSsid) {
  m_connect->SetEnabled(false);
  m_probeList->DeleteAllItems();
  const std::vector<HWlanAvailableNetworkData> networks =
      m_manager ? m_manager->AvailableNetworks() : std::vector<HWlanAvailableNetworkData>{};
  if (networks.empty()) {
    SetStatus("NO wireless probe network");
    return;
  }
  int32_t preselect = 0;
  bool shownConnected = false;
  for (const HWlanAvailableNetworkData& network : networks) {
    // Networks that are not a probe's get no row, so a row number is no index into the manager's
    // list. That is why the rest of the page identifies a network by its SSID.
    if (ClassifyProbeSsid(network.ssid) == 0) continue;
    int32_t state = network.state;
    if (connectedSsid && network.ssid == connectedSsid) state = WLAN_STATE_CONNECTED;
    const char* status = "";
    if (state == WLAN_STATE_CONNECTED) {
      // One probe is joined at a time: a second row in that state is not.
      status = shownConnected ? "Disconnected" : "Connected";
      shownConnected = true;
      m_connected = true;
    } else if (state == WLAN_STATE_DISCONNECTED) {
      status = "Disconnected";
    } else if (state == WLAN_STATE_FETCHING_ADDRESS) {
      status = "Fetching IP address";
    } else if (state == WLAN_STATE_ADDRESS_RESTRICTED) {
      status = "IP restricted";
    }
    const char* cells[] = {network.ssid.c_str(), "", *status ? Translate(status) : ""};
    auto* row = new HListItem(3, cells);
    row->GetCell(1)->SetIcon(WirelessSignalPicture(network.signalQuality), 0);
    // Read before the insertion, the item count is the index this row is about to get: with two
    // rows present the third gets 2.
    if (network.ssid == m_remembered) preselect = m_probeList->GetItemCount();
    m_probeList->InsertItem(row, -1);
  }
  // Also reached when networks were found but none of them belongs to a probe.
  if (!m_probeList->IsValidIndex(preselect)) {
    SetStatus("NO wireless probe network");
    return;
  }
  m_probeList->SetFocus();
  m_probeList->SetCurSel(preselect, false);
  const std::string ssid = m_probeList->GetItemText(0, preselect);
  if (ssid.empty()) return;
  ShowNetworkState(ssid);
  m_probeList->Refresh(0);
  m_probeList->SetItemSelected(preselect, true);
  SetStatus(shownConnected ? "Connect successfully" : "Please select the wireless probe to connect!");
  // With no connected row this passes 0, which clears the pictures, the connection flag and the
  // selected probe.
  PollProbeHeads(shownConnected ? 1 : 0);
}

void HWlanProbePatDialog::ShowNetworkState(const std::string& ssid) {
  m_connect->SetEnabled(true);
  const bool joined = m_manager && m_manager->IsNetworkConnected(ssid, m_index);
  m_connect->SetText(Translate(joined ? "Disconnect" : "Connect"));
  // The two families' networks tell their probe by name; the others say
  // it once joined (the head poll).
  int32_t probe = 0;
  switch (ClassifyProbeSsid(ssid)) {
    case 1:
      SetProbePicture(0, "ConProbe");
      probe = 2;
      break;
    case 2:
      SetProbePicture(0, "LineProbe");
      probe = 3;
      break;
    default:
      break;
  }
  m_centre->RepaintNow();
  // For the families without a fixed probe this passes 0, which leaves the exam list as it is
  // until the heads have been read.
  LoadExamModes(probe);
}

// Resets more than the pictures: with m_connected false the head polls stop reading the probe, and
// with no selected probe ConfirmProbeSelection refuses.
void HWlanProbePatDialog::ShowNoProbe() {
  for (int32_t slot = 0; slot < 3; ++slot) SetProbePicture(slot, kNoneProbe);
  m_connected = false;
  m_selectedProbe = 0;
}

void HWlanProbePatDialog::ToggleConnection() {
  const int32_t row = m_probeList->GetFirstSelectedIndex();
  if (!m_manager || !m_probeList->IsValidIndex(row)) {
    SetStatus("Please select the wireless probe to connect!");
    return;
  }
  const std::string ssid = m_probeList->GetItemText(0, row);
  HProbeLink& link = HProbeLink::GetInstance();
  if (m_manager->IsNetworkConnected(ssid, m_index)) {
    SetStatus("Disconnecting wirless probe,please waiting\xE2\x80\xA6");
    const int32_t left = m_manager->Disconnect(m_index);
    ShowNoProbe();
    m_centre->RepaintNow();
    if (left != 0) SetStatus("Please select the wireless probe to connect!");
    return;
  }
  SetStatus("Connecting wirless probe,please waiting...");
  // Remembered before the attempt, so a list refresh during or after it comes back to this row,
  // even if the connection fails.
  m_remembered = ssid;
  if (m_manager->Connect(ssid, m_index, true) != 0) {
    SetStatus("Please select the wireless probe to connect!");
    return;
  }
  PollProbeHeads(1);
  SetStatus("Connect successfully");
  m_connected = true;
  for (int32_t flow : kJoinedFlow) WriteProbeParameter(kParamFlow, flow);
  // The probe link is the wireless one now: USB probes let it go.
  if (HProbeLink::IsUsbLink(link.GetLinkType()))
    if (HUsbProbeMng* usb = HUsbProbeMng::Instance()) usb->ResetProbes();
  // The link type is replaced only now, because the USB test above needs the former type to know
  // whether USB probes have to be released.
  if (ClassifyProbeSsid(ssid) == 5) {
    link.SetLinkType(5);
  } else {
    link.SetLinkType(2);
    int32_t kind = 0;
    SendMail(WIRELESS_PROBE_ID, MAIL_PROBE_READ, kParamLinkKind, reinterpret_cast<intptr_t>(&kind));
  }
}

// Reads the heads from the probe and shows them; 0 for active means that no probe is joined.
// Without a connection it returns at once, so the idle mails can call it at any time.
void HWlanProbePatDialog::PollProbeHeads(int32_t active) {
  if (active == 0) {
    ShowNoProbe();
    return;
  }
  if (!m_connected) return;
  // Starts as zeros, so bytes the probe's side does not fill read as a probe with one head. The
  // order is flag, head 1, head 2, active head, unlike the USB head word. For example 1, 5, 3, 0
  // shows both heads, marks the first as active and loads the modes of probe 5.
  uint8_t heads[4] = {};
  SendMail(WIRELESS_PROBE_ID, MAIL_PROBE_READ, kParamHeads, reinterpret_cast<intptr_t>(heads));
  m_twoHeads = heads[0], m_head1 = heads[1], m_head2 = heads[2], m_activeHead = heads[3];
  if (m_twoHeads == 1) {
    const int32_t ids[2] = {m_head1, m_head2};
    for (int32_t i = 0; i < 2; ++i) {
      m_heads[i]->SetEnabled(true);
      m_heads[i]->Show();
      SetProbePicture(1 + i, ProbeModelNameById(static_cast<uint8_t>(ids[i])));
      m_heads[i]->SetText(m_activeHead == i ? Translate("Active") : "");
    }
    m_centre->SetEnabled(false);
    m_centre->Hide();
    LoadExamModes(ids[m_activeHead == 1 ? 1 : 0]);
    return;
  }
  for (HButton* head : m_heads) {
    head->SetEnabled(false);
    head->Hide();
  }
  m_centre->SetEnabled(true);
  m_centre->Show();
  int32_t probe = 0;
  SendMail(WIRELESS_PROBE_ID, MAIL_PROBE_READ, kParamProbeId, reinterpret_cast<intptr_t>(&probe));
  if (probe == 0) {
    SetProbePicture(0, kNoneProbe);
    m_selectedProbe = 0;
  } else if (probe != m_selectedProbe) {
    SetProbePicture(0, ProbeModelNameById(static_cast<uint8_t>(probe)));
    m_centre->RepaintNow();
    LoadExamModes(probe);
  }
}

void HWlanProbePatDialog::SwitchHead(int32_t head) {
  // The probe says the change; the next head poll shows it.
  WriteProbeParameter(kParamHead, head);
}

// Needs a valid row, a known probe and the row shown as connected. The exam mode is written to the
// probe only when all three hold.
bool HWlanProbePatDialog::ConfirmProbeSelection(int32_t exam) {
  const int32_t row = m_probeList->GetFirstSelectedIndex();
  if (!m_probeList->IsValidIndex(row) || m_selectedProbe == 0 || !IsRowConnected(row)) return false;
  m_chosenExam = exam;
  WriteProbeParameter(kParamExamMode, exam);
  return true;
}

void HWlanProbePatDialog::OnOK() {
  int32_t exam = 0;
  // The order matters: the first call fills exam, the second sends it to the probe, and the page
  // is validated only after both succeed. A refused page alone keeps the dialog open; a missing
  // exam mode or probe closes it without collecting the page.
  if (ConfirmExamRow(exam) && ConfirmProbeSelection(exam) && !StorePatientAndClose(exam)) return;
  HBaseDialog::OnOK();
}

bool HWlanProbePatDialog::OnProbeChildMail(HChildMessage& record) {
  const int32_t kind = record.mailId;
  if (kind == kDropDownClosed) {
    m_connect->SetEnabled(false);
    return true;
  }
  if (record.senderId == kProbeListId) {
    if (kind == kListChange) {
      const int32_t row = m_probeList->GetFirstSelectedIndex();
      if (m_probeList->IsValidIndex(row)) ShowNetworkState(m_probeList->GetItemText(0, row));
    } else if (kind == kListActivated) {
      ToggleConnection();
    } else {
      return false;
    }
    return true;
  }
  if (kind != WN_CLICK) return false;
  switch (record.senderId) {
    case kCentrePictureId: return true;
    case kConnectId: ToggleConnection(); return true;
    case kRefreshId:
      SetStatus("Scaning the wireless network,please waiting...");
      // Starts the scan and returns; the rows change when the WLAN manager's status mail arrives.
      if (m_manager) (void)m_manager->Scan(m_index);
      return true;
    case kOkId: OnOK(); return true;
    case kLeftHeadId: SwitchHead(0); return true;
    case kRightHeadId: SwitchHead(1); return true;
    default: return false;
  }
}

void HWlanProbePatDialog::OnMail(HMessage& record) {
  switch (record.mailId) {
    case LOOP_MAIL_IDLE_TICKS:
      // Thins out the polls: if kHeadPollEvery were 10, the mails numbered 0, 10, 20 and so on
      // would poll.
      if (g_idleMails++ % kHeadPollEvery == 0) PollProbeHeads(1);
      return;
    case WLAN_STATUS_MAIL:
      // Losing the adapter acts like the OK button, so a refused patient page still keeps the
      // dialog open.
      if (record.data == WLAN_STATUS_ADAPTER_GONE) OnOK();
      else RefreshNetworkList(nullptr);
      return;
    case MAIL_PROBE_HEADS_CHANGED:
      // The mail carries the two-head flag. While connected, the poll that follows reads it again
      // together with the heads.
      m_twoHeads = static_cast<int32_t>(record.param);
      PollProbeHeads(1);
      return;
    default: HBaseDialog::OnMail(record);
  }
}

// ---- the openers ---------------------------------------------------------

bool CheckOperatorSession() { return HPatientSessionManager::HasUserSession(); }

// Acts on the dialog's result after it has closed. On OK the probe switch is posted first and then
// the exam is filed, which also happens when no probe was chosen. Any result other than OK, cancel
// or the patient list does nothing.
void FinishProbePatDialog(HObject* opener, const HProbePatDialogBase& dialog, intptr_t result, bool wireless) {
  if (result == DIALOG_OK) {
    const HProbePatDialogBase::Selection chosen = dialog.GetProbeSelection();
    // The switch request outlives this call: the controller reads it later.
    static std::array<int32_t, 3> switchRecord;
    if (chosen.probe != 0) {
      switchRecord = {0, chosen.probe, chosen.exam};
      opener->PostMail(CHIEF_CTRL_ID, FeNotice::kProbeExamRequest, 0, reinterpret_cast<intptr_t>(switchRecord.data()));
      if (wireless && chosen.twoHead == 1) {
        int32_t both = 255;
        opener->SendMail(WIRELESS_PROBE_ID, MAIL_PROBE_PARAMETER, kParamHead, reinterpret_cast<intptr_t>(&both));
      }
    }
    int32_t flow = 128;
    opener->SendMail(WIRELESS_PROBE_ID, MAIL_PROBE_PARAMETER, kParamFlow, reinterpret_cast<intptr_t>(&flow));
    HPatientManager* manager = HPatientManager::Instance();
    // The dialog is const here, so its record is copied and the status below is set on the copy.
    HPatientRecord edited = dialog.GetRecord(), current;
    manager->GetCurrentRecord(current);
    // The edited record updates the current exam only if a real patient is current and the
    // patient, study and series indices all agree. Patient 7, study 2 against a current patient 7,
    // study 1 is therefore a new exam.
    const bool another = IsAnonymousPatientId(current.basic->TAG_PatientID.c_str()) ||
                         edited.basic->TAG_PatientIndex != current.basic->TAG_PatientIndex ||
                         edited.study->TAG_StudyIndex != current.study->TAG_StudyIndex ||
                         edited.series->TAG_SeriesIndex != current.series->TAG_SeriesIndex;
    if (another) {
      edited.series->TAG_ExamStatus = EXAM_IN_PROGRESS;
      manager->NewExam(&edited, &GetInfoHandlerBox(), dialog.GetExtendedInfo(), EXAM_OP_NEW);
    } else {
      manager->UpdateExam(&edited, &GetInfoHandlerBox());
    }
  } else if (result == DIALOG_CANCEL) {
    opener->PostMail(kPatientAppObjectId, kPatientExamOperationMail, kOpCancelled, 0);
  } else if (result == HProbePatDialogBase::kPatientListResult) {
    // Posted as if the Patient List key had been used, so the list opens through its normal path
    // after this call.
    PostUiInput(kPatientListItem, 2, 0);
  }
}

void RunUsbProbePatDialog(HObject* opener) {
  if (!CheckOperatorSession()) return;
  HPatientRecord current;
  HPatientManager::Instance()->GetCurrentRecord(current);
  // An empty folder is passed on as null, and the dialog then treats the record as not belonging
  // to the current archive.
  const std::string folder = CurrentArchivesFolder();
  // A top-level dialog: the opener is no window to lie inside.
  HSUsbProbePatDialog dialog(nullptr, 0, 0, &current, folder.empty() ? nullptr : folder.c_str());
  dialog.SetButtonsFlag(true);
  // The flag brackets DoModal and is cleared before the result is handled. FinishProbePatDialog
  // has to run while the dialog object still exists, as it reads the record and the selection from
  // it.
  HProbeLink::GetInstance().SetDialogOpen(1);
  const intptr_t result = dialog.DoModal();
  HProbeLink::GetInstance().SetDialogOpen(0);
  FinishProbePatDialog(opener, dialog, result, false);
}
