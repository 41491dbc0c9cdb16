#include "zivudid/component/dicom/dicomapp/src/worklist/HWorkListDlg.h"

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

std::string EightDigitDate(const HDateEditCtrl* field) {
  HDate date;
  if (field->IsEmpty() || !field->GetDate(date) || !date.IsValid()) return {};
  int32_t y = 0, m = 0, d = 0;
  date.GetYMD(y, m, d);
  char text[16];
  std::snprintf(text, sizeof text, "%04d%02d%02d", y, m, d);
  return text;
}

std::string PackedDateCell(int32_t packed) {
  if (packed <= 0) return {};
  char text[32];
  FormatPackedDate(packed, text, sizeof text);
  return text;
}

int32_t PackedOfEightDigits(const std::string& text) {
  if (text.size() != 8) return -1;
  return (std::atoi(text.substr(0, 4).c_str()) << 16) | (std::atoi(text.substr(4, 2).c_str()) << 8) |
         std::atoi(text.substr(6, 2).c_str());
}

// The query's end and a change of the servers; the keys' requests are sent
// to the dialog itself.
const int32_t HWorkListDlg::kHeardMails[] = {kQueryEndedMail, MAIL_DICOM_SERVICES_CHANGED};

HWorkListDlg::HWorkListDlg(HObject* parent, int32_t objectId, int32_t x, int32_t y)
    : HBaseDialog(parent, objectId, x, y, kWidth, kHeight, GetDialogFactory(0)) {
  Build();
  for (int32_t mail : kHeardMails) SubscribeMail(mail, ANY_SENDER);
  // A wake-up lost at a full application queue: the next idle turn sees
  // the end.
  SubscribeMail(LOOP_MAIL_IDLE_TICKS, ANY_SENDER);
  m_layer = std::make_unique<HWorkListDataLayer>(kRecordLimit, [] {
    PostToAppThread(kQueryEndedMail, kQueryEndedParam, 0);
  });
}

HWorkListDlg::~HWorkListDlg() {
  for (int32_t mail : kHeardMails) UnsubscribeMail(mail, ANY_SENDER);
  UnsubscribeMail(LOOP_MAIL_IDLE_TICKS, ANY_SENDER);
  // A query still running is cancelled and waited for here.
  m_layer.reset();
}

void HWorkListDlg::Build() {
  HCtrlAbstractFactory* f = GetFactory();
  m_queryBox = f->CreateGroupBox(this, kQueryBoxId, 20, 40, 984, 180);
  m_queryBox->SetText(Translate("Query"));
  auto label = [&](int32_t id, const char* text, int32_t x, int32_t y) {
    HLabel* l = f->CreateLabel(m_queryBox, id, x, y, 140, 23);
    l->SetText(Translate(text));
    return l;
  };
  label(kNameLabelId, "Patient Name", 20, 28);
  m_name = f->CreateEditText(m_queryBox, kNameId, 170, 20, 191, 40);
  m_name->SetMaxLength(64);
  m_name->SetVerifier(new HQueryPatientNameVerifier);
  label(kIdLabelId, "Animal ID", 400, 28);
  m_id = f->CreateEditText(m_queryBox, kIdId, 550, 20, 241, 40);
  m_id->SetMaxLength(64);
  m_id->SetVerifier(new HQueryPatientNameVerifier);
  label(kDateLabelId, "Exam Date", 20, 88);
  m_from = new HDateEditCtrl(m_queryBox, kDateFromId, 170, 80, 191, 40, 0);
  label(kToLabelId, "To", 400, 88);
  m_to = new HDateEditCtrl(m_queryBox, kDateToId, 550, 80, 150, 40, 0);
  label(kServerLabelId, "WorkList Server", 20, 138);
  m_server = f->CreateComboBox(m_queryBox, kServerId, 170, 130, 191, 40);
  m_server->SetEditable(false);
  m_query = f->CreateButton(m_queryBox, kQueryId, 440, 130, 113, 40);
  m_query->SetText(Translate("Query"));
  m_clear = f->CreateButton(m_queryBox, kClearId, 600, 130, 110, 40);
  m_clear->SetText(Translate("Clear"));
  m_status = f->CreateLabel(this, kStatusId, 30, 230, 621, 23);
  m_list = f->CreateListView(this, kListId, 20, 260, 984, 415);
  m_list->SetSelectionMode(0);
  m_list->SetSortable(true);
  const int16_t widths[] = {140, 150, 140, 170, 140, 110};
  const char* titles[] = {Translate("Animal ID"), Translate("Name"),   Translate("Exam Description"),
                          Translate("Exam Date"), Translate("Gender"), Translate("DOB")};
  m_list->SetHeaderTitles(6, widths, titles);
  m_startExam = f->CreateButton(this, kStartExamId, 100, 700, 130, 45);
  m_startExam->SetText(Translate("Start Exam"));
  // Transfer acts as the dialog's OK, Exit as its Cancel.
  m_transfer = f->CreateButton(this, DIALOG_OK_ID, 330, 700, 130, 45);
  m_transfer->SetText(Translate("Transfer"));
  m_showDetail = f->CreateButton(this, kShowDetailId, 560, 700, 130, 45);
  m_showDetail->SetText(Translate("Show Detail"));
  m_exit = f->CreateButton(this, DIALOG_CANCEL_ID, 780, 700, 130, 45);
  m_exit->SetText(Translate("Exit"));
}

void HWorkListDlg::Show() {
  SetTitle(Translate("WorkList"));
  HBaseDialog::Show();
  m_from->SetToday();
  m_to->SetToday();
  ShowResults();
  if (m_layer->Store().SavedCopySetAside()) GetInfoHandlerBox().ShowError(Translate(kSavedCopySetAsideText));
  LoadServers();
}

void HWorkListDlg::LoadServers() {
  HDicomPresetCache& presets = HDicomPresetCache::GetInstance();
  m_servers = presets.GetServicesOfType(kWorklistService);
  m_layer->SetServers(m_servers);
  m_server->DeleteAllItems();
  for (const auto& s : m_servers) m_server->InsertItem(s.service.serviceName, -1, 0, nullptr, 0);
  const auto defaults = presets.GetDefaultServices(kWorklistService);
  int16_t chosen = m_servers.empty() ? -1 : 0;
  for (size_t i = 0; i < m_servers.size() && !defaults.empty(); ++i)
    if (std::string(m_servers[i].service.serviceName) == defaults.front().service.serviceName)
      chosen = static_cast<int16_t>(i);
  if (chosen >= 0) m_server->SetCurSel(chosen);
  m_queryBox->SetEnabled(true);
  // The default server is asked at once.
  if (!defaults.empty() && chosen >= 0) Query();
}

WorkListQueryKeys HWorkListDlg::ReadKeys() const {
  WorkListQueryKeys keys;
  keys.animalId = m_id->GetText();
  keys.patientName = m_name->GetText();
  keys.dateFrom = EightDigitDate(m_from);
  keys.dateTo = EightDigitDate(m_to);
  return keys;
}

void HWorkListDlg::Query() {
  const int16_t chosen = m_server->GetCurSel();
  if (m_busy || chosen < 0 || m_server->GetCount() == 0 || static_cast<size_t>(chosen) >= m_servers.size()) return;
  m_busy = true;
  ShowResults();
  m_status->SetText(Translate(kQueryingText));
  const DcmFrmDataStruct::DcmLocalConfig local = HDicomPresetCache::GetInstance().GetLocalConfig();
  if (!m_layer->Query(ReadKeys(), local, static_cast<size_t>(chosen))) {
    // Keys that cannot be sent as typed, or no framework to send them.
    m_busy = false;
    ShowResults();
    GetInfoHandlerBox().ShowError(Translate("Worklist server error"));
    return;
  }
  m_queryBox->SetEnabled(false);
}

void HWorkListDlg::QueryEnded() {
  if (!m_busy) return;
  // What the server answered replaces the store's entries, also after a
  // failure.
  const int32_t state = m_layer->OnJobResult();
  if (state < 0) return;
  m_busy = false;
  m_queryBox->SetEnabled(true);
  ShowResults();
  if (state == HWorkListDataLayer::kFailed) GetInfoHandlerBox().ShowError(Translate("Worklist server error"));
  else if (m_list->GetItemCount() >= kRecordLimit)
    GetInfoHandlerBox().ShowWarning(Translate("The number of Scheduled exam record has reached the upper limit."));
}

void HWorkListToListView::BeginRows() { m_list->DeleteAllItems(); }

void HWorkListToListView::AddRow() {
  const std::string name = WorklistDisplayName(m_row);
  const std::string examDate = PackedDateCell(PackedOfEightDigits(m_row.TAG_ScheduledProcedureStepStartDate));
  const std::string birth = PackedDateCell(m_row.TAG_Birth);
  const char* texts[] = {m_row.TAG_PatientID.c_str(), name.c_str(), m_row.TAG_ScheduledProcedureStepDescription.c_str(),
                         examDate.c_str(), Translate(SexCodeToText(m_row.TAG_PatientsSex)), birth.c_str()};
  auto* item = new HListItem(6, texts);
  item->SetUserData(static_cast<intptr_t>(m_row.TAG_PatientIndex));
  m_list->InsertItem(item, -1);
  m_row = HWorkListRow();
}

void HWorkListDlg::ShowResults() {
  m_list->DeleteAllItems();
  // The stored entries the keys match, in the order of their scheduled start.
  const WorkListSearchConditions conditions = SearchConditionsOf(ReadKeys());
  HWorklistPatientFilter filter(&conditions);
  HWorkListToListView output(m_list);
  output.GetProperties()->AddOrderByAsc("TAG_ScheduledProcedureStepStartDate");
  if (!m_busy) m_layer->QueryStore(&filter, &output);
  m_list->NotifyContentChanged();
  m_status->SetText((std::to_string(m_list->GetItemCount()) + " " + Translate(kListedText)).c_str());
  if (m_list->GetItemCount() > 0) m_list->SetCurSel(0, true);
  UpdateButtons();
}

void HWorkListDlg::Clear() {
  m_name->SetText("");
  m_id->SetText("");
  m_from->SetToday();
  m_to->SetToday();
  ShowResults();
}

void HWorkListDlg::UpdateButtons() {
  const bool chosen = SelectedIndex() > 0;
  m_startExam->SetEnabled(chosen);
  m_transfer->SetEnabled(chosen);
  m_showDetail->SetEnabled(chosen);
}

int32_t HWorkListDlg::SelectedIndex() const {
  const int32_t row = m_list->GetFirstSelectedIndex();
  if (row < 0 || row >= m_list->GetItemCount()) return 0;
  return static_cast<int32_t>(m_list->GetItemData(row));
}

bool HWorkListDlg::GetSelectedPatient(HPatientRecord& record, HPatientInfoEx* info) {
  return m_layer->LoadItem(SelectedIndex(), record, info);
}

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
  m_layer->SaveStore();
  return true;
}

void HWorkListDlg::ShowDetail() {
  const int32_t index = SelectedIndex();
  HWorkListRow row;
  HWorkListPatientInfo attributes;
  if (index <= 0 || !m_layer->Store().LoadWorklistEntry(index, row, attributes)) return;
  // Centred on the screen; the worklist stays open under it.
  HDicomDetailDialog detail(this, row, attributes, (kScreenWidth - HDicomDetailDialog::kWidth) / 2,
                            (kScreenHeight - HDicomDetailDialog::kHeight) / 2);
  m_detail = &detail;
  detail.DoModal();
  m_detail = nullptr;
}

void HWorkListDlg::OnOK() {
  if (AcceptSelected()) EndDialog(DIALOG_OK_ID);
}

void HWorkListDlg::OnCancel() {
  m_layer->SaveStore();
  HBaseDialog::OnCancel();
}

void HWorkListDlg::OnChildMail(HChildMessage& record) {
  if (record.mailId == WN_CLICK) {
    switch (record.senderId) {
      case kQueryId: Query(); return;
      case kClearId: Clear(); return;
      case kStartExamId:
        if (AcceptSelected()) EndDialog(kStartExamResult);
        return;
      case kShowDetailId: ShowDetail(); return;
      default: break;
    }
  }
  if (record.senderId == kListId) {
    if (record.mailId == LV_MAIL_SELECTION) UpdateButtons();
    // A double click takes the row like Transfer.
    if (record.mailId == IV_ACTIVATED && SelectedIndex() > 0) OnOK();
  }
  // The list follows the keys over the stored entries, without a query.
  if (record.mailId == WN_TEXT_CHANGED &&
      (record.senderId == kNameId || record.senderId == kIdId || record.senderId == kDateFromId ||
       record.senderId == kDateToId)) {
    ShowResults();
    return;
  }
  HBaseDialog::OnChildMail(record);
}

void HWorkListDlg::OnMail(HMessage& record) {
  if (record.mailId == kQueryEndedMail || record.mailId == LOOP_MAIL_IDLE_TICKS) {
    if (record.mailId == kQueryEndedMail) MarkHandled(record);
    QueryEnded();
    if (record.mailId == kQueryEndedMail) return;
  }
  // Under the detail dialog the keys are that dialog's.
  if (IsRunning() && !m_detail) {
    switch (record.mailId) {
      case MAIL_DICOM_SERVICES_CHANGED: LoadServers(); return;
      case kClearMail: MarkHandled(record), Clear(); return;
      case kQueryMail: MarkHandled(record), Query(); return;
      case kStartExamMail:
        MarkHandled(record);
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
