/*
 * Runs the worklist dialog on the application thread, from the search keys to the exam handed to
 * registration. Query reads the keys, locks the query panel and starts the data layer; the layer's
 * end callback only posts a mail, and QueryEnded then moves the answers into the store and unlocks
 * the panel. ShowResults refills the list from the store, not from the answers directly, so typing
 * in a key narrows the same entries without asking the server. The panel's busy flag ties these
 * steps together: it has to be set before a query starts and cleared before the list is refilled.
 * Transfer and Start Exam both pass through AcceptSelected and differ only in the dialog result.
 */
#include "zivudid/component/dicom/dicomapp/src/worklist/HWorkListDlg.h"

#include "zivudid/component/dicom/dicomapp/src/sender/HDicomTaskTreeAppProvider.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "src/kernel/HInterrupt.h"
#include "src/kernel/HLoopMails.h"
#include "zivudid/application/preset/HDicomPresets.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmItem.h"
#include "zivudid/component/dicom/dicomapp/src/worklist/HDicomDetailDialog.h"
#include "zivudid/component/dicom/dicomapp/src/worklist/HWorkListPatient.h"
#include "zivudid/component/patient/HPatientDataUtil.h"
#include "zivudid/component/patient/HPatientFileSaveStrategy.h"
#include "zivudid/component/patient/HPatientRecord.h"
#include "zivudid/component/patient/HPatientVerifiers.h"
#include "zivudid/framework/arch/HMsgManager.h"
#include "zivudid/framework/commontool/HDateTime.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/commontool/pictures/HToolkitValues.h"
#include "zivudid/framework/commontool/ui/HInfoHandlerBox.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HCheckBox.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HDateEditCtrl.h"
#include "zivudid/framework/widgets/HEditCtrlVerifier.h"
#include "zivudid/framework/widgets/HEditText.h"
#include "zivudid/framework/widgets/HListItem.h"
#include "zivudid/framework/widgets/HListView.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"

namespace {

// Worklist services in the DICOM settings.
constexpr int32_t kWorklistService = 9;

}  // namespace

// The zero padding matters, because the data layer refuses a date that is not eight digits: 5
// March 2024 becomes 20240305. An unfinished or impossible date yields an empty key, which does
// not restrict the search.
std::string EightDigitDate(const HDateEditCtrl* field) {
  HDate date;
  if (field->IsEmpty() || !field->GetDate(date) || !date.IsValid()) return {};
  int32_t y = 0, m = 0, d = 0;
  date.GetYMD(y, m, d);
  char text[16];
  std::snprintf(text, sizeof text, "%04d%02d%02d", y, m, d);
  return text;
}

// Zero and the -1 that PackedOfEightDigits gives for a wrong length both end as an empty cell, so
// callers can chain the two without a check.
std::string PackedDateCell(int32_t packed) {
  if (packed <= 0) return {};
  char text[32];
  FormatPackedDate(packed, text, sizeof text);
  return text;
}

// 20240305 packs to 2024 x 65536 + 3 x 256 + 5 = 132645637. Only the length is checked; eight
// letters parse as zeros and give 0, which PackedDateCell also shows as empty.
int32_t PackedOfEightDigits(const std::string& text) {
  if (text.size() != 8) return -1;
  return (std::atoi(text.substr(0, 4).c_str()) << 16) | (std::atoi(text.substr(4, 2).c_str()) << 8) |
         std::atoi(text.substr(6, 2).c_str());
}

// The query's end and a change of the servers; the keys' requests are sent
// to the dialog itself.
const int32_t HWorkListDlg::kHeardMails[] = {kQueryEndedMail, MAIL_DICOM_SERVICES_CHANGED};

// The panels are built before the subscriptions, so a mail heard early finds them. The data layer
// does not exist until OnInit, which is why the handlers test m_layer.
HWorkListDlg::HWorkListDlg(HObject* parent, int32_t objectId, int32_t x, int32_t y)
    : HBaseDialog(parent, objectId, x, y, kWidth, kHeight, GetDialogFactory(0)) {
  Build();
  for (int32_t mail : kHeardMails) SubscribeMail(mail, ANY_SENDER);
  // A wake-up lost at a full application queue: the next idle turn sees
  // the end.
  SubscribeMail(LOOP_MAIL_IDLE_TICKS, ANY_SENDER);
}

HWorkListDlg::~HWorkListDlg() {
  // Mirrors the constructor's subscriptions; a mail added to kHeardMails is covered in both
  // places.
  for (int32_t mail : kHeardMails) UnsubscribeMail(mail, ANY_SENDER);
  UnsubscribeMail(LOOP_MAIL_IDLE_TICKS, ANY_SENDER);
  // A query still running is cancelled and waited for here.
  m_layer.reset();
}

// The controls are children of the group box, so SetBusy can switch them through the box alone.
// Their ids come from the dialog's enum because HWorkListDlg::OnChildMail tells the senders apart
// by them.
HWorkListQueryPanel::HWorkListQueryPanel(HObject* parent, int32_t panelId, HCtrlAbstractFactory* f)
    : HPanelCtrl(parent, panelId, kX, kY, kWidth, kHeight) {
  using Id = HWorkListDlg::Id;
  box = f->CreateGroupBox(this, Id::kQueryBoxId, 0, 0, kWidth, kHeight);
  box->SetText(Translate("Query"));
  // Labels are 23 high and sit 8 below the top of their 40 high field, which centres them on it: a
  // field at 20 has its middle at 40, its label at 28 has it at 39.5.
  auto label = [&](int32_t labelId, const char* text, int32_t x, int32_t y) {
    HLabel* l = f->CreateLabel(box, labelId, x, y, 140, 23);
    l->SetText(Translate(text));
    return l;
  };
  label(Id::kNameLabelId, "Patient Name", 20, 28);
  name = f->CreateEditText(box, Id::kNameId, 170, 20, 191, 40);
  name->SetMaxLength(64);
  name->SetVerifier(new HQueryPatientNameVerifier);
  label(Id::kIdLabelId, "Animal ID", 400, 28);
  id = f->CreateEditText(box, Id::kIdId, 550, 20, 241, 40);
  id->SetMaxLength(64);
  id->SetVerifier(new HQueryPatientNameVerifier);
  label(Id::kDateLabelId, "Exam Date", 20, 88);
  from = new HDateEditCtrl(box, Id::kDateFromId, 170, 80, 191, 40, 0);
  label(Id::kToLabelId, "To", 400, 88);
  to = new HDateEditCtrl(box, Id::kDateToId, 550, 80, 150, 40, 0);
  label(Id::kServerLabelId, "WorkList Server", 20, 138);
  server = f->CreateComboBox(box, Id::kServerId, 170, 130, 191, 40);
  // The selection's position is used as an index into the server list, so free text would have no
  // server behind it.
  server->SetEditable(false);
  query = f->CreateButton(box, Id::kQueryId, 440, 130, 113, 40);
  query->SetText(Translate("Query"));
  clear = f->CreateButton(box, Id::kClearId, 600, 130, 110, 40);
  clear->SetText(Translate("Clear"));
}

// The accession and the search key pair stay empty and so do not restrict. Query and ShowResults
// both read the keys here, so the server and the stored list are asked for the same thing.
WorkListQueryKeys HWorkListQueryPanel::ReadKeys() const {
  WorkListQueryKeys keys;
  keys.animalId = id->GetText();
  keys.patientName = name->GetText();
  keys.dateFrom = EightDigitDate(from);
  keys.dateTo = EightDigitDate(to);
  return keys;
}

// The dates go back to today rather than to empty, so a cleared panel still restricts the list to
// today's exams.
void HWorkListQueryPanel::Clear() {
  name->SetText("");
  id->SetText("");
  from->SetToday();
  to->SetToday();
}

// The flag does more than grey out the box: Query refuses while it is set, ShowResults leaves the
// list empty, and QueryEnded acts only while it is set.
void HWorkListQueryPanel::SetBusy(bool busy) {
  m_busy = busy;
  box->SetEnabled(!busy);
}

HQueryResultPanel::HQueryResultPanel(HObject* parent, int32_t panelId, HCtrlAbstractFactory* f, HLabel* status)
    : HPanelCtrl(parent, panelId, kX, kY, kWidth, kHeight), m_status(status) {
  using Id = HWorkListDlg::Id;
  list = f->CreateListView(this, Id::kListId, 0, 0, kWidth, 415);
  list->SetSelectionMode(0);
  // Sorting can move rows, so a row's position says nothing about its store entry; the index
  // travels as the item's data.
  list->SetSortable(true);
  // The order of the columns must match the texts that HWorkListToListView::AddRow builds. The
  // widths add up to 850 of the panel's 984.
  const int16_t widths[] = {140, 150, 140, 170, 140, 110};
  const char* titles[] = {Translate("Animal ID"), Translate("Name"),   Translate("Exam Description"),
                          Translate("Exam Date"), Translate("Gender"), Translate("DOB")};
  list->SetHeaderTitles(6, widths, titles);
  startExam = f->CreateButton(this, Id::kStartExamId, 80, 440, 130, 45);
  startExam->SetText(Translate("Start Exam"));
  // Transfer acts as the dialog's OK, Exit as its Cancel.
  transfer = f->CreateButton(this, DIALOG_OK_ID, 310, 440, 130, 45);
  transfer->SetText(Translate("Transfer"));
  showDetail = f->CreateButton(this, Id::kShowDetailId, 540, 440, 130, 45);
  showDetail->SetText(Translate("Show Detail"));
  exit = f->CreateButton(this, DIALOG_CANCEL_ID, 760, 440, 130, 45);
  exit->SetText(Translate("Exit"));
}

void HQueryResultPanel::SetText(const char* text) { m_status->SetText(text); }

// Translates the selected row into the store index held in its item data, so row 0 may well stand
// for entry 7. Callers test for a value above 0.
int32_t HQueryResultPanel::SelectedIndex() const {
  const int32_t row = list->GetFirstSelectedIndex();
  if (row < 0 || row >= list->GetItemCount()) return 0;
  return static_cast<int32_t>(list->GetItemData(row));
}

void HQueryResultPanel::UpdateButtons() {
  const bool chosen = SelectedIndex() > 0;
  startExam->SetEnabled(chosen);
  transfer->SetEnabled(chosen);
  showDetail->SetEnabled(chosen);
}

// The status label must exist before the result panel, which takes it as the target of its
// SetText.
void HWorkListDlg::Build() {
  HCtrlAbstractFactory* f = GetFactory();
  m_queryPanel = new HWorkListQueryPanel(this, kQueryPanelId, f);
  m_status = f->CreateLabel(this, kStatusId, 30, 230, 621, 23);
  m_resultPanel = new HQueryResultPanel(this, kResultPanelId, f, m_status);
}

// OnInit comes after the base class has shown the dialog, since it may put up an error box and
// start a query.
void HWorkListDlg::Show() {
  SetTitle(Translate("WorkList"));
  HBaseDialog::Show();
  OnInit();
}

void HWorkListDlg::OnInit() {
  // The layer (and with it the stored worklist) lives while the dialog
  // does; the query's end comes back as a mail to the application thread.
  // Made by the DICOM application while it is installed; without it the
  // worklist is not available.
  HDicomTaskTreeAppProvider* provider = HDicomTaskTreeAppProvider::Installed();
  // A layer that already exists is kept, and its store with it, when the dialog is shown again.
  if (!m_layer && provider)
    m_layer = provider->CreateWorklistDataLayer(kRecordLimit, [] {
      // This runs on a framework thread, so it captures nothing and touches no dialog state;
      // posting the mail moves the work to the application thread.
      PostToAppThread(kQueryEndedMail, kQueryEndedParam, 0);
    });
  // The dates are set before ShowResults, which reads its conditions from these fields.
  m_queryPanel->from->SetToday();
  m_queryPanel->to->SetToday();
  ShowResults();
  if (!m_layer) {
    // Without a layer LoadServers returns before it would unlock the panel, so the keys stay
    // locked and Query stays refused.
    m_queryPanel->SetBusy(true);
    m_status->SetText(Translate("not available"));
    return;
  }
  if (m_layer->Store().SavedCopySetAside()) GetInfoHandlerBox().ShowError(Translate(kSavedCopySetAsideText));
  LoadServers();
}

// Runs at the start and again when the DICOM services change. The combo box, m_servers and the
// layer's list are filled in the same order, so one index serves all three.
void HWorkListDlg::LoadServers() {
  if (!m_layer) return;
  HDicomPresetCache& presets = HDicomPresetCache::GetInstance();
  m_servers = presets.GetServicesOfType(kWorklistService);
  m_layer->SetServers(m_servers);
  HComboBox* server = m_queryPanel->server;
  server->DeleteAllItems();
  for (const auto& s : m_servers) server->InsertItem(s.service.serviceName, -1, 0, nullptr, 0);
  const auto defaults = presets.GetDefaultServices(kWorklistService);
  // Starts from the first server, or -1 without any, and moves to the one named like the first
  // default. With three servers and a default named like the third, chosen ends as 2; a default
  // that matches none leaves 0, and that first server is then the one asked.
  int16_t chosen = m_servers.empty() ? -1 : 0;
  for (size_t i = 0; i < m_servers.size() && !defaults.empty(); ++i)
    if (std::string(m_servers[i].service.serviceName) == defaults.front().service.serviceName)
      chosen = static_cast<int16_t>(i);
  if (chosen >= 0) server->SetCurSel(chosen);
  // Query does nothing while the panel is busy, so the lock has to go before the default server is
  // asked.
  m_queryPanel->SetBusy(false);
  // The default server is asked at once.
  if (!defaults.empty() && chosen >= 0) Query();
}

// The button, the key mail and LoadServers all come through here, so the conditions for a query
// are tested in this one place.
void HWorkListDlg::Query() {
  HComboBox* server = m_queryPanel->server;
  const int16_t chosen = server->GetCurSel();
  if (!m_layer || m_queryPanel->IsBusy() || chosen < 0 || server->GetCount() == 0 ||
      static_cast<size_t>(chosen) >= m_servers.size())
    return;
  // Busy comes first so that ShowResults empties the list instead of reading the store. The
  // querying text comes last, because ShowResults writes its own count into the same label.
  m_queryPanel->SetBusy(true);
  ShowResults();
  m_status->SetText(Translate(kQueryingText));
  const DcmFrmDataStruct::DcmLocalConfig local = HDicomPresetCache::GetInstance().GetLocalConfig();
  if (!m_layer->Query(m_queryPanel->ReadKeys(), local, static_cast<size_t>(chosen))) {
    // Keys that cannot be sent as typed, or no framework to send them.
    m_queryPanel->SetBusy(false);
    // With the lock lifted, this brings back the stored rows that were cleared for the query.
    ShowResults();
    GetInfoHandlerBox().ShowError(Translate("Worklist server error"));
  }
}

// Called for the end mail and on idle ticks, so it may run several times for one query. Whichever
// call finds the waiting end clears the busy flag, and later ones return at once; an idle tick
// before the end gets -1 and leaves everything as it is.
void HWorkListDlg::QueryEnded() {
  if (!m_layer || !m_queryPanel->IsBusy()) return;
  // What the server answered replaces the store's entries, also after a
  // failure.
  const int32_t state = m_layer->OnJobResult();
  if (state < 0) return;
  // Must precede ShowResults, which skips the store while the panel is busy.
  m_queryPanel->SetBusy(false);
  ShowResults();
  if (state == HWorkListDataLayer::kFailed) GetInfoHandlerBox().ShowError(Translate("Worklist server error"));
  else if (List()->GetItemCount() >= kRecordLimit)
    GetInfoHandlerBox().ShowWarning(Translate("The number of Scheduled exam record has reached the upper limit."));
}

void HWorkListToListView::BeginRows() { m_list->DeleteAllItems(); }

// m_reader is bound to m_row, so the entry's columns are in m_row when this is called.
void HWorkListToListView::AddRow() {
  const std::string name = WorklistDisplayName(m_row);
  // The start date is stored as eight digits and goes through the packed form, so it is shown in
  // the same format as the birth date.
  const std::string examDate = PackedDateCell(PackedOfEightDigits(m_row.TAG_ScheduledProcedureStepStartDate));
  const std::string birth = PackedDateCell(m_row.TAG_Birth);
  const char* texts[] = {m_row.TAG_PatientID.c_str(), name.c_str(), m_row.TAG_ScheduledProcedureStepDescription.c_str(),
                         examDate.c_str(), Translate(SexCodeToText(m_row.TAG_PatientsSex)), birth.c_str()};
  auto* item = new HListItem(6, texts);
  item->SetUserData(static_cast<intptr_t>(m_row.TAG_PatientIndex));
  m_list->InsertItem(item, -1);
  // Starts the next entry from an empty row, so that a column it leaves unset cannot show this
  // entry's value.
  m_row = HWorkListRow();
}

void HWorkListDlg::ShowResults() {
  HListView* list = List();
  // The output empties the list too, but only when the store is queried; while busy or without a
  // layer this line does it.
  list->DeleteAllItems();
  // The stored entries the keys match, in the order of their scheduled start.
  const WorkListSearchConditions conditions = SearchConditionsOf(m_queryPanel->ReadKeys());
  // The filter gets the conditions by address, so they have to outlive the QueryStore call.
  HWorklistPatientFilter filter(&conditions);
  HWorkListToListView output(list);
  // With the year first, the eight digits sort in date order: 20240305 comes before 20240312.
  output.GetProperties()->AddOrderByAsc("TAG_ScheduledProcedureStepStartDate");
  if (!m_queryPanel->IsBusy() && m_layer) m_layer->QueryStore(&filter, &output);
  list->NotifyContentChanged();
  m_resultPanel->SetText((std::to_string(list->GetItemCount()) + " " + Translate(kListedText)).c_str());
  // The first row is selected before UpdateButtons, which enables the buttons by the selection.
  if (list->GetItemCount() > 0) list->SetCurSel(0, true);
  m_resultPanel->UpdateButtons();
}

void HWorkListDlg::Clear() {
  m_queryPanel->Clear();
  ShowResults();
}

// Registration calls this after the dialog has ended, so it relies on the list's selection and the
// layer still being there; the dialog object must not be destroyed before.
bool HWorkListDlg::GetSelectedPatient(HPatientRecord& record, HPatientInfoEx* info) {
  return m_layer && m_layer->LoadItem(SelectedIndex(), record, info);
}

// The texts are returned untranslated and AcceptSelected passes them to Translate, so the trailing
// blanks belong to the lookup text. Codes beyond the last known one get the general message, the
// remaining ones the patient ID message.
const char* HWorkListDlg::InvalidFieldText(int32_t code) {
  switch (code) {
    case VALIDATE_BAD_NAME: return "Name is invalid. ";
    case VALIDATE_BAD_BIRTH_DATE: return "Birthday is invalid. ";
    case VALIDATE_BAD_STUDY_ID: return "Study is invalid. ";
    case VALIDATE_BAD_AGE: return "Age is invalid. ";
    case VALIDATE_BAD_HEIGHT: return "Height is invalid. ";
    case VALIDATE_BAD_WEIGHT: return "Weight is invalid.";
    case VALIDATE_FUTURE_LMP: return "GYN LMP date is invalid.";
    default: return code > VALIDATE_FUTURE_LMP ? "The selected item has invalid data." : "Patient ID is invalid. ";
  }
}

// The checks that can refuse the entry all come before the running exam is asked to end, so a
// refused entry leaves that exam untouched. Each refusal returns false, and the callers then keep
// the dialog open.
bool HWorkListDlg::AcceptSelected() {
  HPatientRecord record;
  if (!GetSelectedPatient(record)) return false;
  const std::string& id = record.basic->TAG_PatientID;
  const std::string& study = record.study->TAG_StudyID;
  // An entry taken into an exam before would file a second exam under the
  // study the server scheduled once.
  if (HWorkListDataLayer::ExamExists(id, study)) {
    GetInfoHandlerBox().ShowError(Translate("The selected item was used."));
    return false;
  }
  // What the server sent must hold as if it had been typed.
  if (!ValidatePatientRecord(record)) {
    // The error code is read right after the failed validation, before another validation could
    // replace it.
    GetInfoHandlerBox().ShowMessage(Translate(InvalidFieldText(GetLastValidationError())), Translate("Warning"));
    return false;
  }
  // The images would join another animal's study.
  if (!HWorkListDataLayer::IsStudyNew(id, study)) {
    GetInfoHandlerBox().ShowError(Translate("Study is invalid. "));
    return false;
  }
  // The exam running now must give way; the patient application may refuse.
  if (SendMail(kPatientAppObjectId, kPatientExamOperationMail, kPatientOpEndExam, 0) != 1) return false;
  // Leaving with an accepted exam does not pass through OnCancel, the other place where the store
  // is saved.
  m_layer->SaveStore();
  return true;
}

void HWorkListDlg::ShowDetail() {
  const int32_t index = SelectedIndex();
  HWorkListRow row;
  HWorkListPatientInfo attributes;
  if (index <= 0 || !m_layer || !m_layer->Store().LoadWorklistEntry(index, row, attributes)) return;
  // Centred on the screen; the worklist stays open under it.
  HDicomDetailDialog detail(this, row, attributes, (kScreenWidth - HDicomDetailDialog::kWidth) / 2,
                            (kScreenHeight - HDicomDetailDialog::kHeight) / 2);
  // While the modal loop runs, OnMail sees this pointer and leaves the key requests alone. It is
  // cleared before detail goes out of scope, so Detail() does not hand out a dangling pointer.
  m_detail = &detail;
  detail.DoModal();
  m_detail = nullptr;
}

void HWorkListDlg::OnOK() {
  if (AcceptSelected()) EndDialog(DIALOG_OK_ID);
}

void HWorkListDlg::OnCancel() {
  if (m_layer) m_layer->SaveStore();
  HBaseDialog::OnCancel();
}

// Transfer and Exit have no case here: they carry the standard OK and Cancel ids and are left to
// the base class.
void HWorkListDlg::OnChildMail(HChildMessage& record) {
  if (record.mailId == WN_CLICK) {
    switch (record.senderId) {
      case kQueryId: Query(); return;
      case kClearId: Clear(); return;
      case kStartExamId:
        // Same checks as Transfer; the separate result tells the caller of DoModal that the exam
        // is to start.
        if (AcceptSelected()) EndDialog(kStartExamResult);
        return;
      case kShowDetailId: ShowDetail(); return;
      default: break;
    }
  }
  if (record.senderId == kListId) {
    if (record.mailId == LV_MAIL_SELECTION) m_resultPanel->UpdateButtons();
    // A double click takes the row like Transfer.
    if (record.mailId == IV_ACTIVATED && SelectedIndex() > 0) OnOK();
  }
  // The list follows the keys over the stored entries, without a query.
  if (record.mailId == WN_TEXT_CHANGED &&
      (record.senderId == kNameId || record.senderId == kIdId || record.senderId == kDateFromId ||
       record.senderId == kDateToId)) {
    // While a query runs this only keeps the list empty, since ShowResults does not read the store
    // then.
    ShowResults();
    return;
  }
  HBaseDialog::OnChildMail(record);
}

void HWorkListDlg::OnMail(HMessage& record) {
  if (record.mailId == kQueryEndedMail || record.mailId == LOOP_MAIL_IDLE_TICKS) {
    // The idle tick is neither marked handled nor ended here; it goes on through the rest of the
    // method to the base class.
    if (record.mailId == kQueryEndedMail) MarkHandled(record);
    QueryEnded();
    if (record.mailId == kQueryEndedMail) return;
  }
  // Under the detail dialog the keys are that dialog's.
  if (IsRunning() && !m_detail) {
    switch (record.mailId) {
      // A notice heard from any sender rather than a request to this dialog, so unlike the key
      // requests it is not marked handled.
      case MAIL_DICOM_SERVICES_CHANGED: LoadServers(); return;
      case kClearMail: MarkHandled(record), Clear(); return;
      case kQueryMail: MarkHandled(record), Query(); return;
      case kStartExamMail:
        MarkHandled(record);
        // A key can be pressed while the button is disabled, so the selection is tested here as
        // well.
        if (SelectedIndex() > 0 && AcceptSelected()) EndDialog(kStartExamResult);
        return;
      case kShowDetailMail: MarkHandled(record), ShowDetail(); return;
      case DLG_MAIL_CONFIRM: MarkHandled(record), OnOK(); return;
      case DLG_MAIL_CANCEL: MarkHandled(record), OnCancel(); return;
      default: break;
    }
  }
  HBaseDialog::OnMail(record);
}
