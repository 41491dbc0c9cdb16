/*
 * Runs the query/retrieve screen of the DICOM application together with the modal question shown
 * when an incoming study collides with a local one. The dialog turns the key fields into a search
 * request and hands it, or the selected studies, to the shared query/retrieve control. It then
 * waits for that control's reports, which arrive while idle mail makes the dialog poll the
 * control. Query reports go to a small nested listener and retrieve reports to the dialog itself,
 * so each kind resets its own busy flag. Both lists are rebuilt from the control's stored results,
 * and only when the selected source matches the server name saved at the last query. Each list
 * item carries an index into a row vector kept beside its list, so items and vector must be
 * replaced together.
 */
#include "zivudid/component/dicom/dicomapp/src/qr/HQRDlg.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "src/kernel/HLoopMails.h"
#include "zivudid/application/preset/HDicomPresets.h"
#include "zivudid/component/dicom/dicomapp/src/HDcmMng.h"
#include "zivudid/component/dicom/dicomapp/src/qr/HDataSetParse.h"
#include "zivudid/component/dicom/dicomapp/src/qr/HQRArchives.h"
#include "zivudid/component/dicom/dicomapp/src/worklist/HWorkListDlg.h"
#include "zivudid/component/patient/HPatientDataUtil.h"
#include "zivudid/component/patient/HPatientRecord.h"
#include "zivudid/component/patient/HPatientVerifiers.h"
#include "zivudid/framework/commontool/HDateTime.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/commontool/pictures/HToolkitValues.h"
#include "zivudid/framework/commontool/tasks/HFileTool.h"
#include "zivudid/framework/commontool/ui/HInfoHandlerBox.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HCheckBox.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HDateEditCtrl.h"
#include "zivudid/framework/widgets/HEditText.h"
#include "zivudid/framework/widgets/HListItem.h"
#include "zivudid/framework/widgets/HListView.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"
#include "zivudid/peripheral/file/HHostPath.h"

using namespace DcmAppStruct;
using namespace DcmFrmDataStruct;

namespace {

// Type used to look up the servers offered as sources. StartRetrieve replaces it with
// kRetrieveService in its own copy of the chosen server.
constexpr int32_t kQueryRetrieveService = 17;
constexpr int32_t kStudyRootModel = 1;
constexpr int32_t kRetrieveService = 19;
constexpr int32_t kRetrieveResponseWait = 900;
// The order is significant: the combo index selects the editor in ShowKeyKind and the value read
// in GetSearchKeys, with 1 as the date, 2 as the choice list and anything else as free text.
const char* const kKeyKinds[] = {"Study ID", "Birthday", "Gender"};
// Index 2, "Unknown", is the preset choice both in Build and after the key kind changes, so
// reordering these entries moves that default.
const char* const kKeyChoices[] = {"Male", "Female", "Unknown"};

// An eight-digit DICOM date as the lists show dates.
std::string DateText(const std::string& eight) {
  // A date that fails the check becomes an empty cell instead of being unpacked.
  const std::string checked = CheckedDicomDate(eight);
  return checked.empty() ? std::string() : PackedDateCell(PackedOfEightDigits(checked));
}

// Cuts a DICOM time into a display time: "093015.25" gives "09:30:15" and "0930" gives "09:30".
// Fewer than four characters give an empty string, which also keeps the substr calls within range.
std::string TimeText(const std::string& dicom) {
  if (dicom.size() < 4) return {};
  return dicom.substr(0, 2) + ":" + dicom.substr(2, 2) + (dicom.size() >= 6 ? ":" + dicom.substr(4, 2) : "");
}

std::string NameText(const QueryResult& r) {
  return JoinNames(r.lastName.c_str(), r.firstName.c_str(), r.middleName.c_str(), ',');
}

std::string ServerFilePath() { return JoinPath(PatientDataSettings::Instance().temporaryFolder, HQRDlg::kServerFile); }

}  // namespace

// ------------------------------------------------------------ conflict

HRetrieveConflictDlg::HRetrieveConflictDlg(HObject* parent, const QueryResult& local, const QueryResult& incoming,
                                           int32_t x, int32_t y)
    : HBaseDialog(parent, 0, x, y, kWidth, kHeight, GetDialogFactory(0)) {
  HCtrlAbstractFactory* f = GetFactory();
  HGroupBox* prompt = f->CreateGroupBox(this, 30650, 40, 30, 771, 101);
  prompt->SetText(Translate("Operation prompt information"));
  f->CreateLabel(prompt, 30651, 30, 30, 731, 31)
      ->SetText(Translate("Patient List already has an exam, and the UID is the same as that of patient(source)."));
  f->CreateLabel(prompt, 30652, 30, 60, 731, 31)->SetText(Translate("Do you want to overwrite this exam?"));
  // Fill places its boxes by hand over the area of this group, using the same 40 and 150 origin,
  // so moving the group means changing Fill as well.
  m_compare = f->CreateGroupBox(this, 30653, 40, 150, 771, 348);
  m_compare->SetText(Translate("Patient Basic Info Compare"));
  // Fill uses ids from group + 1 to group + 6 for captions and group + 10 to group + 15 for
  // values, here 30661 to 30666 and 30670 to 30675. The second side starts at 30680, so the two
  // ranges do not meet.
  Fill(30660, 30, "Patient List", local);
  Fill(30680, 400, "Patient(Source)", incoming);
  // The ids are consecutive in the order of the answers, because OnChildMail derives the result
  // from the distance to kYesId.
  const struct {
    int32_t id, x;
    const char* text;
  } buttons[] = {{kYesId, 310, "Yes#01"}, {kAllId, 440, "All"}, {kNoId, 570, "No#01"}, {kCancelAllId, 700, "Cancel"}};
  for (const auto& b : buttons) f->CreateButton(this, b.id, b.x, 517, 113, 38)->SetText(Translate(b.text));
}

void HRetrieveConflictDlg::Fill(int32_t group, int32_t x, const char* title, const QueryResult& r) {
  HCtrlAbstractFactory* f = GetFactory();
  // Beside the compare group, not inside it: a group drawn in a group
  // repeats its caption.
  HGroupBox* box = f->CreateGroupBox(this, group, 40 + x, 150 + 37, 341, 281);
  box->SetText(Translate(title));
  // Must stay in step with the captions below: both arrays are read with the same index and both
  // need six entries.
  const std::string values[] = {r.patientId, NameText(r), Translate(SexCodeToText(r.sex)), r.birthDate, r.examDate,
                                r.examTime};
  const char* const captions[] = {"Patient ID", "Patient Name", "Gender", "DOB", "Exam Date", "Exam Time"};
  for (int32_t i = 0; i < 6; ++i) {
    f->CreateLabel(box, group + 1 + i, 10, 40 + 40 * i, 115, 20)->SetText(Translate(captions[i]));
    f->CreateLabel(box, group + 10 + i, i == 0 ? 129 : 130, 40 + 40 * i, 201, 20)->SetText(values[i].c_str());
  }
}

void HRetrieveConflictDlg::OnChildMail(HChildMessage& record) {
  if (record.mailId == WN_CLICK && record.senderId >= kYesId && record.senderId <= kCancelAllId) {
    // Turns the button into the answer: kNoId is 30642, and 30642 - 30640 gives 2, skip this
    // study.
    EndDialog(record.senderId - kYesId);
    return;
  }
  HBaseDialog::OnChildMail(record);
}

intptr_t ShowRetrieveConflict(HObject* owner, const QueryResult& local, const QueryResult& incoming) {
  // Centres the box on a 1368 by 768 area: (1368 - 850) / 2 = 259 and (768 - 580) / 2 = 94.
  HRetrieveConflictDlg dlg(owner, local, incoming, (1368 - HRetrieveConflictDlg::kWidth) / 2,
                           (768 - HRetrieveConflictDlg::kHeight) / 2);
  return dlg.DoModal();
}

// ------------------------------------------------------------ the screen

HQRDlg::HQRDlg(HObject* parent, int32_t x, int32_t y)
    : HBaseDialog(parent, kObjectId, x, y, kWidth, kHeight, GetDialogFactory(0)) {
  // The reply to this mail is an address carried as an integer. The DcmID behind it is copied at
  // once, and a zero reply yields a default DcmID instead of a dereference.
  HQueryRetrieveCtrl::SetStorageFinder([this] {
    const intptr_t id = SendMail(HDcmMng::kObjectId, DCM_MAIL_QR_TRANSACTION, 0, 0);
    return id ? *reinterpret_cast<const DcmID*>(id) : DcmID();
  });
  // The control and the widgets must exist before the idle subscriptions below, since the idle
  // branch of OnMail uses m_ctrl without a null check and the reports it brings in touch the
  // widgets.
  m_ctrl = HQueryRetrieveCtrl::Instance();
  Build();
  SubscribeMail(MAIL_DICOM_SERVICES_CHANGED, ANY_SENDER);
  // Every idle pass, and the timer's: the reports of the framework's
  // threads are taken on this thread.
  SubscribeMail(LOOP_MAIL_IDLE, ANY_SENDER);
  SubscribeMail(LOOP_MAIL_IDLE_TICKS, ANY_SENDER);
}

HQRDlg::~HQRDlg() {
  // Unsubscribing comes before the release so that no further idle mail makes OnMail poll a
  // control that has been given up.
  UnsubscribeMail(MAIL_DICOM_SERVICES_CHANGED, ANY_SENDER);
  UnsubscribeMail(LOOP_MAIL_IDLE, ANY_SENDER);
  UnsubscribeMail(LOOP_MAIL_IDLE_TICKS, ANY_SENDER);
  // The control goes with its senders; its store is saved.
  HQueryRetrieveCtrl::Release();
}

void HQRDlg::Build() {
  HCtrlAbstractFactory* f = GetFactory();
  HGroupBox* servers = f->CreateGroupBox(this, kServerBoxId, 20, 40, 280, 168);
  servers->SetText(Translate("Server and Service"));
  f->CreateLabel(servers, kSourceLabelId, 20, 30, 110, 23)->SetText(Translate("Source"));
  m_source = f->CreateComboBox(servers, kSourceId, 135, 30, 131, 24);
  m_source->SetEditable(false);
  f->CreateLabel(servers, kDestLabelId, 20, 110, 110, 23)->SetText(Translate("Destination#03"));
  m_dest = f->CreateComboBox(servers, kDestId, 135, 110, 131, 24);
  m_dest->SetEditable(false);
  // The destination is fixed to this one entry; StartRetrieve accordingly passes the local
  // configuration from the preset cache.
  m_dest->InsertItem(Translate("Local Host"), -1, 0, nullptr, 0);
  m_dest->SetCurSel(0);
  m_queryBox = f->CreateGroupBox(this, kQueryBoxId, 320, 40, 684, 168);
  m_queryBox->SetText(Translate("Query"));
  auto label = [&](int32_t id, const char* text, int32_t x, int32_t y, int32_t w) {
    f->CreateLabel(m_queryBox, id, x, y, w, 23)->SetText(Translate(text));
  };
  label(kIdLabelId, "Patient ID", 20, 30, 90);
  m_id = f->CreateEditText(m_queryBox, kIdId, 120, 30, 190, 23);
  m_id->SetMaxLength(64);
  label(kNameLabelId, "Patient Name", 360, 30, 101);
  m_name = f->CreateEditText(m_queryBox, kNameId, 473, 30, 191, 23);
  m_name->SetMaxLength(64);
  m_name->SetVerifier(new HQueryPatientNameVerifier);
  label(kAccessionLabelId, "Accession #", 20, 68, 90);
  m_accession = f->CreateEditText(m_queryBox, kAccessionId, 120, 68, 121, 23);
  m_accession->SetMaxLength(16);
  label(kDateLabelId, "Exam Date", 270, 68, 81);
  m_from = new HDateEditCtrl(m_queryBox, kDateFromId, 363, 68, 131, 23, 0);
  label(kToLabelId, "To", 505, 68, 21);
  m_to = new HDateEditCtrl(m_queryBox, kDateToId, 533, 68, 131, 23, 0);
  label(kKeyLabelId, "Search Key", 20, 106, 90);
  m_keyKind = f->CreateComboBox(m_queryBox, kKeyKindId, 120, 106, 121, 24);
  m_keyKind->SetEditable(false);
  for (const char* k : kKeyKinds) m_keyKind->InsertItem(Translate(k), -1, 0, nullptr, 0);
  m_keyKind->SetCurSel(0);
  // The three value editors share the position 260, 106. ShowKeyKind keeps one of them visible, so
  // any new editor placed here has to be hidden there too.
  m_keyText = f->CreateEditText(m_queryBox, kKeyTextId, 260, 106, 121, 23);
  m_keyText->SetMaxLength(16);
  m_keyDate = new HDateEditCtrl(m_queryBox, kKeyDateId, 260, 106, 141, 23, 0);
  m_keyChoice = f->CreateComboBox(m_queryBox, kKeyChoiceId, 260, 106, 121, 24);
  m_keyChoice->SetEditable(false);
  for (const char* c : kKeyChoices) m_keyChoice->InsertItem(Translate(c), -1, 0, nullptr, 0);
  m_keyChoice->SetCurSel(2);
  m_query = f->CreateButton(m_queryBox, kQueryId, 421, 110, 113, 38);
  m_query->SetText(Translate("Query"));
  f->CreateButton(m_queryBox, kClearId, 551, 110, 113, 38)->SetText(Translate("Clear"));

  auto* source = f->CreatePanelCtrl(this, kSourceTitleId - 1, 20, 217, 991, 258);
  f->CreateLabel(source, kSourceTitleId, 10, 0, 191, 23)->SetText(Translate("Patient(Source)"));
  m_status = f->CreateLabel(source, kStatusId, 210, 0, 611, 23);
  m_sourceList = f->CreateListView(source, kSourceListId, 0, 30, 984, 170);
  m_sourceList->SetSelectionMode(1);  // several rows
  m_sourceList->SetSortable(true);
  {
    // Column order must match the order in which FillList pushes its texts. The widths add up to
    // 961 within a list 984 wide.
    const int16_t widths[] = {121, 161, 145, 185, 161, 90, 98};
    const char* titles[] = {Translate("Animal ID"),      Translate("Name"),   Translate("Accession #"),
                            Translate("Exam Description"), Translate("Exam Date/Time"), Translate("Gender"),
                            Translate("DOB")};
    m_sourceList->SetHeaderTitles(7, widths, titles);
  }
  m_selectAll = f->CreateButton(source, kSelectAllId, 0, 211, 113, 38);
  m_selectAll->SetText(Translate("Select All"));
  m_deselectAll = f->CreateButton(source, kDeselectAllId, 130, 211, 113, 38);
  m_deselectAll->SetText(Translate("Deselect All"));
  m_retrieve = f->CreateButton(source, kRetrieveId, 260, 211, 113, 38);
  m_retrieve->SetText(Translate("Retrieve"));
  f->CreateButton(source, kCancelId, 870, 211, 113, 38)->SetText(Translate("Cancel"));
  m_progress = f->CreateProgressCtrl(source, kProgressId, 550, 221, 311, 18);
  m_progress->SetRange(100);

  auto* dest = f->CreatePanelCtrl(this, kDestTitleId - 1, 20, 476, 991, 210);
  f->CreateLabel(dest, kDestTitleId, 10, 0, 241, 23)->SetText(Translate("Patient(Destination)"));
  m_destList = f->CreateListView(dest, kDestListId, 0, 30, 984, 170);
  m_destList->SetSelectionMode(0);
  m_destList->SetSortable(true);
  {
    // One column more than the source list: the content column sits between the exam date and the
    // gender, exactly where FillList inserts the status when withStatus is true. These widths add
    // up to 961 as well.
    const int16_t widths[] = {121, 161, 121, 161, 161, 81, 81, 74};
    const char* titles[] = {Translate("Animal ID"),      Translate("Name"),       Translate("Accession #"),
                            Translate("Exam Description"), Translate("Exam Date/Time"), Translate("Content#01"),
                            Translate("Gender"),         Translate("DOB")};
    m_destList->SetHeaderTitles(8, widths, titles);
  }
  m_exit = f->CreateButton(this, kExitId, 780, 700, 130, 45);
  m_exit->SetText(Translate("Exit"));
}

void HQRDlg::Show() {
  SetTitle(Translate("Query/Retrieve"));
  HBaseDialog::Show();
  FillServers();
  // FillServers does these two steps itself when it finds servers; repeating them here covers an
  // empty server list, where it leaves the keys and lists alone.
  ClearKeys();
  RefillLists();
}

void HQRDlg::FillServers() {
  // A running query keeps its server list and selection, so a change of the presets does not
  // rebuild the combo under it.
  if (m_querying) return;
  HDicomPresetCache& presets = HDicomPresetCache::GetInstance();
  // m_servers runs parallel to the combo items filled below; SelectedSource and ChosenServer use
  // the combo index directly as an index into it.
  m_servers = presets.GetServicesOfType(kQueryRetrieveService);
  const auto defaults = presets.GetDefaultServices(kQueryRetrieveService);
  m_source->DeleteAllItems();
  for (const auto& s : m_servers) m_source->InsertItem(s.service.serviceName, -1, 0, nullptr, 0);
  // Without a configured default the first server is taken. With one, the entry of the same name
  // wins: for servers A, B, C and default B the result is 1. A default that is not in the list
  // leaves -1, and then no selection is set here.
  int16_t chosen = m_servers.empty() ? -1 : 0;
  if (!defaults.empty()) {
    chosen = -1;
    for (size_t i = 0; i < m_servers.size(); ++i)
      if (std::string(m_servers[i].service.serviceName) == defaults.front().service.serviceName) {
        chosen = static_cast<int16_t>(i);
        break;
      }
  }
  if (chosen >= 0) m_source->SetCurSel(chosen);
  if (!m_servers.empty()) {
    ClearKeys();
    RefillLists();
  }
}

void HQRDlg::ClearKeys() {
  m_id->SetText("");
  m_name->SetText("");
  m_accession->SetText("");
  m_keyText->SetText("");
  m_from->ClearDate();
  m_to->ClearDate();
  // Kind 0 brings back the free text editor. The gender choice needs no reset here, because it is
  // read for kind 2 alone and OnChildMail resets it when the kind changes.
  m_keyKind->SetCurSel(0);
  m_keyDate->ClearDate();
  ShowKeyKind();
}

void HQRDlg::ShowKeyKind() {
  const int16_t kind = m_keyKind->GetCurSel();
  // All three are hidden first, so the previous editor cannot remain on top of the new one. An
  // index of -1 falls through to the text editor.
  m_keyDate->Hide();
  m_keyChoice->Hide();
  m_keyText->Hide();
  if (kind == 1) m_keyDate->Show();
  else if (kind == 2) m_keyChoice->Show();
  else m_keyText->Show();
}

SearchKeyWords HQRDlg::GetSearchKeys() const {
  // Collects the keys for both a new query and the filtering of stored results. Edit fields that
  // return a null text count as empty.
  SearchKeyWords k;
  k.patientId = m_id->GetText() ? m_id->GetText() : "";
  k.patientName = m_name->GetText() ? m_name->GetText() : "";
  // DICOM separates name components with a caret, so "Doe,John" is searched as "Doe^John".
  for (char& c : k.patientName)
    if (c == ',') c = '^';
  k.accessionNumber = m_accession->GetText() ? m_accession->GetText() : "";
  k.dateFrom = EightDigitDate(m_from);
  k.dateTo = EightDigitDate(m_to);
  const int16_t kind = m_keyKind->GetCurSel();
  // The key is passed on by its translated caption, not its index, and the gender value below is
  // likewise the text shown in the combo.
  if (kind >= 0 && kind < 3) k.furtherKeyName = Translate(kKeyKinds[kind]);
  if (kind == 1) k.furtherKeyValue = EightDigitDate(m_keyDate);
  else if (kind == 2) k.furtherKeyValue = m_keyChoice->GetCurSel() >= 0 ? m_keyChoice->GetItemText(m_keyChoice->GetCurSel()) : "";
  else k.furtherKeyValue = m_keyText->GetText() ? m_keyText->GetText() : "";
  return k;
}

std::string HQRDlg::SelectedSource() const {
  const int16_t chosen = m_source->GetCurSel();
  // With nothing selected the name is empty, which IsLastQueryServer rejects, so the lists then
  // come out empty.
  if (chosen < 0 || static_cast<size_t>(chosen) >= m_servers.size()) return {};
  return m_servers[static_cast<size_t>(chosen)].service.serviceName;
}

void HQRDlg::FillList(HListView* list, const std::vector<QueryResult>& rows, bool withStatus,
                      std::vector<QueryResult>& kept) {
  list->DeleteAllItems();
  // The copy and the items are renewed together, so the index stored in each item refers to this
  // very set of rows.
  kept = rows;
  for (size_t i = 0; i < rows.size(); ++i) {
    const QueryResult& r = rows[i];
    const std::string name = NameText(r);
    const std::string when = DateText(r.examDate) + (r.examTime.empty() ? "" : " " + TimeText(r.examTime));
    const std::string status = std::to_string(r.retrieveStatus);
    const std::string birth = DateText(r.birthDate);
    // The vector holds bare pointers, so the formatted texts live in named strings that outlast
    // the construction of the item.
    std::vector<const char*> texts = {r.patientId.c_str(), name.c_str(), r.accessionNumber.c_str(),
                                      r.examDescription.c_str(), when.c_str()};
    if (withStatus) texts.push_back(status.c_str());
    texts.push_back(Translate(SexCodeToText(r.sex)));
    texts.push_back(birth.c_str());
    auto* item = new HListItem(static_cast<int32_t>(texts.size()), texts.data());
    // The user data is the index in the kept rows, not the visible position. The lists are
    // sortable, so readers must go through GetItemData to reach the right study.
    item->SetUserData(static_cast<intptr_t>(i));
    item->SetOwner(list);
    list->InsertItem(item, -1);
  }
  list->NotifyContentChanged();
  list->Refresh(0);
}

void HQRDlg::RefillLists() {
  const SearchKeyWords keys = GetSearchKeys();
  // Stored results belong to the server queried last; with another source selected both lists are
  // emptied instead of showing studies under the wrong server.
  const bool shown = IsLastQueryServer(SelectedSource());
  std::vector<QueryResult> rows;
  if (shown) m_ctrl->GetQueryResults(keys, rows);
  FillList(m_sourceList, rows, false, m_sourceRows);
  m_status->SetText((std::to_string(m_sourceList->GetItemCount()) + " " + Translate("records are listed")).c_str());
  m_sourceList->SelectAllItems(false);
  rows.clear();
  // The search keys narrow the source list but not this one, as the call takes no keys.
  if (shown) m_ctrl->GetRetrievedResults(rows);
  FillList(m_destList, rows, true, m_destRows);
  if (m_destList->GetItemCount() > 0) m_destList->SetCurSel(0, true);
  // The flag is set when a query ends normally and cleared before the warning, so the message
  // appears once per query and not on each keystroke that refills the lists. The test is true from
  // 10000 listed rows upwards.
  if (m_queryFinished) {
    m_queryFinished = false;
    if (m_sourceList->GetItemCount() > kRecordLimit - 1)
      GetInfoHandlerBox().ShowWarning(Translate("The number of exam record has reached the upper limit."));
  }
  UpdateButtons();
}

void HQRDlg::UpdateButtons() {
  // Needs rows to act on and no retrieve in progress. Callers that change either must call this
  // afterwards.
  const bool usable = m_sourceList->GetItemCount() > 0 && !m_retrieving;
  m_selectAll->SetEnabled(usable);
  m_deselectAll->SetEnabled(usable);
  m_retrieve->SetEnabled(usable);
}

void HQRDlg::SetProgress(int32_t percent) {
  // Callers pass the total progress, not an increment, so the bar is reset before it is advanced
  // by the whole percentage.
  m_progress->Reset(100);
  m_progress->StepBy(percent);
  m_progress->RefreshBar();
}

bool HQRDlg::ChosenServer(DcmRemoteConfig& remote) const {
  const int16_t chosen = m_source->GetCurSel();
  if (chosen < 0 || static_cast<size_t>(chosen) >= m_servers.size()) return false;
  // The caller gets a copy, so the changes made to it here and in StartRetrieve do not reach
  // m_servers.
  remote = m_servers[static_cast<size_t>(chosen)];
  remote.service.secondServiceValue = kStudyRootModel;
  return true;
}

void HQRDlg::StartQuery() {
  if (m_querying) return;
  DcmRemoteConfig remote;
  if (!ChosenServer(remote)) {
    GetInfoHandlerBox().ShowWarning(Translate("Please select a server first."));
    return;
  }
  m_status->SetText(Translate("Querying,please wait"));
  // Items and row vectors are cleared together, so no item is left pointing at a row that is gone.
  m_sourceList->DeleteAllItems();
  m_destList->DeleteAllItems();
  m_sourceRows.clear();
  m_destRows.clear();
  m_selectAll->SetEnabled(false);
  m_deselectAll->SetEnabled(false);
  m_retrieve->SetEnabled(false);
  // The busy state, the listener and the saved server name are all in place before Query is
  // called. The name matters most: RefillLists compares against it when the report arrives and
  // would otherwise show nothing for a newly chosen server.
  m_querying = true;
  m_queryBox->SetEnabled(false);
  m_ctrl->SetQueryNotify(&m_queryNotify);
  SaveLastQueryServer(SelectedSource());
  m_ctrl->Query(GetSearchKeys(), HDicomPresetCache::GetInstance().GetLocalConfig(), remote);
}

intptr_t HQRDlg::QueryNotify::OnQRNotify(int32_t event, intptr_t, intptr_t) {
  // The Cancel button serves queries and retrieves alike, so a cancel report with no query running
  // is dropped here. Every other event ends the query state.
  if (event == kCancelled && !m_dlg.m_querying) return 1;
  m_dlg.m_querying = false;
  m_dlg.m_queryBox->SetEnabled(true);
  if (event == kFailed) GetInfoHandlerBox().ShowWarning(Translate("The remote server error."));
  // Must precede RefillLists, which consumes the flag. Failed and cancelled queries leave it unset
  // and so give no limit warning.
  if (event == kEnded) m_dlg.m_queryFinished = true;
  m_dlg.RefillLists();
  return 1;
}

void HQRDlg::StartRetrieve() {
  if (m_retrieving) return;
  DcmRemoteConfig remote;
  if (!ChosenServer(remote)) {
    GetInfoHandlerBox().ShowWarning(Translate("Please select a server first."));
    return;
  }
  std::vector<QueryResult> studies;
  // Maps each selected row through its item data to the stored study and copies it, so the request
  // does not depend on later refills of the list.
  for (int16_t row : m_sourceList->GetSelectedIndices()) {
    const intptr_t at = m_sourceList->GetItemData(row);
    if (at >= 0 && static_cast<size_t>(at) < m_sourceRows.size()) studies.push_back(m_sourceRows[static_cast<size_t>(at)]);
  }
  if (studies.empty()) {
    GetInfoHandlerBox().ShowWarning(Translate("Please select patient records!"));
    return;
  }
  SetProgress(0);
  m_queryBox->SetEnabled(false);
  // Set before UpdateButtons, which reads it to disable selecting and retrieving.
  m_retrieving = true;
  UpdateButtons();
  // The entry came from the query service list, so the copy is switched to the retrieve service
  // and given its response wait before it is used.
  remote.service.serviceType = kRetrieveService;
  remote.service.fourthTiming = kRetrieveResponseWait;
  m_ctrl->SetRetrieveNotify(this);
  m_ctrl->Retrieve(studies, HDicomPresetCache::GetInstance().GetLocalConfig(), remote);
}

void HQRDlg::EndRetrieve() {
  m_queryBox->SetEnabled(true);
  // Cleared before UpdateButtons; in the other order the buttons would stay disabled although the
  // source list has rows.
  m_retrieving = false;
  UpdateButtons();
  SetProgress(0);
}

intptr_t HQRDlg::OnQRNotify(int32_t event, intptr_t first, intptr_t second) {
  switch (event) {
    case kFailed:
      GetInfoHandlerBox().ShowWarning(Translate("The remote server error."));
      // The lists are refilled while m_retrieving is still set; EndRetrieve then enables the
      // buttons according to the new row count.
      RefillLists();
      EndRetrieve();
      return 1;
    case kEnded:
      SetProgress(100);
      RefillLists();
      EndRetrieve();
      return 1;
    case kProgress:
      // first is the total and second the part done: 3 and 1 give 33, the fraction being cut off.
      // A total of zero is skipped to avoid the division.
      if (first > 0) SetProgress(static_cast<int32_t>(static_cast<double>(second) / static_cast<double>(first) * 100));
      return 1;
    case kConflict:
      // Both arguments carry addresses of QueryResult records that have to stay valid until the
      // modal question is answered. The answer, 0 to 3, goes back to the control as the return
      // value.
      return ShowRetrieveConflict(this, *reinterpret_cast<const QueryResult*>(first),
                                  *reinterpret_cast<const QueryResult*>(second));
    case kCancelled:
      if (m_retrieving) {
        RefillLists();
        EndRetrieve();
      } else {
        // No retrieve is running, so the lists and buttons need no change and only the bar is
        // cleared.
        SetProgress(0);
      }
      return 1;
    case kImageFiled:
      // During a retrieve the refill is left to the closing report; refilling for each image would
      // rebuild both lists and drop the user's selection every time.
      if (!m_retrieving) RefillLists();
      return 1;
    default: return 1;
  }
}

void HQRDlg::GetPickedStudy(std::string& patientId, std::string& studyUid) const {
  // Both strings are empty until a row of the retrieved list has been activated.
  patientId = m_pickedId;
  studyUid = m_pickedUid;
}

void HQRDlg::SaveLastQueryServer(const std::string& name) {
  // The folder is created first if needed. If that or the path conversion fails nothing is
  // written, and an older saved name stays in force.
  if (!CreateFolderPath(PatientDataSettings::Instance().temporaryFolder.c_str())) return;
  std::string host;
  if (HHostPath::ToHost(ServerFilePath(), host)) std::ofstream(host, std::ios::binary | std::ios::trunc) << name;
}

bool HQRDlg::IsLastQueryServer(const std::string& name) {
  std::string host;
  if (!HHostPath::ToHost(ServerFilePath(), host)) return false;
  std::ifstream in(host, std::ios::binary);
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration. A file that cannot be opened simply yields an empty string.
  const std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The emptiness test matters when no source is selected: an empty name would otherwise match a
  // missing or empty file. The rest is an exact comparison of the whole content, so a trailing
  // newline in the file would break the match.
  return !saved.empty() && saved == name;
}

void HQRDlg::OnCancel() {
  // Running work is told to stop before the dialog ends. The Exit button and the dialog's cancel
  // mail both come through here.
  m_ctrl->Cancel();
  EndDialog(kClosedResult);
}

void HQRDlg::OnChildMail(HChildMessage& record) {
  if (record.mailId == WN_CLICK) {
    switch (record.senderId) {
      case kQueryId: StartQuery(); return;
      case kClearId:
        ClearKeys();
        RefillLists();
        return;
      case kSelectAllId:
        m_sourceList->SelectAllItems(true);
        m_sourceList->RepaintAll();
        return;
      case kDeselectAllId:
        m_sourceList->SelectAllItems(false);
        m_sourceList->RepaintAll();
        return;
      case kRetrieveId: StartRetrieve(); return;
      case kCancelId: m_ctrl->Cancel(); return;
      case kExitId: OnCancel(); return;
      default: break;
    }
  }
  // Activating a retrieved study closes the screen with it picked, which is refused while a
  // retrieve is still running.
  if (record.senderId == kDestListId && record.mailId == IV_ACTIVATED && !m_retrieving) {
    const int32_t row = m_destList->GetFirstSelectedIndex();
    if (row >= 0) {
      const intptr_t at = m_destList->GetItemData(row);
      if (at >= 0 && static_cast<size_t>(at) < m_destRows.size()) {
        // The ids are copied into members before the dialog ends, so the caller can fetch them
        // with GetPickedStudy.
        m_pickedId = m_destRows[static_cast<size_t>(at)].patientId;
        m_pickedUid = m_destRows[static_cast<size_t>(at)].studyInstanceUid;
        EndDialog(kPickedResult);
        return;
      }
    }
  }
  if (record.mailId == COMBO_NOTIFY_SELECTION || record.mailId == WN_TEXT_CHANGED) {
    if (record.senderId == kKeyKindId) {
      // A value entered for one kind must not be searched under another, so all three editors are
      // reset before the matching one is shown.
      m_keyDate->ClearDate();
      m_keyText->SetText("");
      m_keyChoice->SetCurSel(2);
      ShowKeyKind();
    }
    if (record.senderId == kSourceId) ClearKeys();
    // The range test relies on the order of the enum: 30602 to 30620 spans the source combo and
    // all key fields. A new key field needs an id inside this range for the lists to follow it.
    if (record.senderId >= kSourceId && record.senderId <= kKeyChoiceId) {
      RefillLists();
      return;
    }
  }
  HBaseDialog::OnChildMail(record);
}

void HQRDlg::OnMail(HMessage& record) {
  if (record.mailId == LOOP_MAIL_IDLE || record.mailId == LOOP_MAIL_IDLE_TICKS) {
    // Polled ahead of the IsRunning test below, so reports are collected whether or not the dialog
    // is running. The mail still goes on to the base class.
    m_ctrl->Poll();
    HBaseDialog::OnMail(record);
    return;
  }
  if (IsRunning()) {
    switch (record.mailId) {
      // Unlike the key mails below, this one is a subscribed announcement and is not marked as
      // handled.
      case MAIL_DICOM_SERVICES_CHANGED: FillServers(); return;
      case kCancelMail: MarkHandled(record), m_ctrl->Cancel(); return;
      case kQueryMail: MarkHandled(record), StartQuery(); return;
      case kClearMail: MarkHandled(record), ClearKeys(), RefillLists(); return;
      case kSelectAllMail: MarkHandled(record), m_sourceList->SelectAllItems(true), m_sourceList->RepaintAll(); return;
      case kDeselectAllMail:
        MarkHandled(record), m_sourceList->SelectAllItems(false), m_sourceList->RepaintAll();
        return;
      case kRetrieveMail: MarkHandled(record), StartRetrieve(); return;
      case DLG_MAIL_CANCEL: MarkHandled(record), OnCancel(); return;
      default: break;
    }
  }
  HBaseDialog::OnMail(record);
}
