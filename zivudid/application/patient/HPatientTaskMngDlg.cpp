#include "zivudid/application/patient/HPatientTaskMngDlg.h"

#include <cmath>
#include <cstdio>
#include <iterator>
#include <set>

#include "src/kernel/HInterrupt.h"
#include "src/kernel/HLoopMails.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/application/patient/HPatientDialogParts.h"
#include "zivudid/component/patient/HPatientTransfer.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/commontool/HDateTime.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/commontool/tasks/HTaskMng.h"
#include "zivudid/framework/commontool/tasks/HTaskObject.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HListItem.h"
#include "zivudid/framework/widgets/HListView.h"

namespace {
constexpr int32_t kTaskScreenW = 1368, kTaskScreenH = 768;
// The jobs whose exams (or servers) are listed, one row each (their direct
// children).
constexpr int32_t kListedTypes[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12};
constexpr int32_t kChildLevel = 2;
// The power switch's line, for "Exit APP".
constexpr uint32_t kPowerOffLine = 1u << 31;

HPatientTaskMngDlg* g_openTasks = nullptr;

bool Listed(int32_t type) {
  for (int32_t t : kListedTypes)
    if (t == type) return true;
  return false;
}

HTaskObject* RootOf(HTaskObject* task) {
  while (task && task->GetParent()) task = task->GetParent();
  return task;
}

// Every task the manager holds now, children included.
void CollectLive(HTaskObject* task, std::set<HTaskObject*>& live) {
  if (!task || !live.insert(task).second) return;
  for (int32_t i = 0; i < task->GetChildCount(); ++i) CollectLive(task->GetChild(i), live);
}

std::set<HTaskObject*> LiveTasks() {
  std::vector<HTaskObject*> roots;
  GetTaskMng()->GetTasks(roots);
  std::set<HTaskObject*> live;
  for (HTaskObject* root : roots) CollectLive(root, live);
  return live;
}

std::string CreationText(const HDateTime& when) {
  if (!when.date.IsValid()) return "";
  char text[96];
  FormatYMDHMS(when.date.GetYear(), when.date.GetMonth(), when.date.GetDay(), when.time.GetHour(),
               when.time.GetMinute(), when.time.GetSecond(), text, sizeof text);
  return text;
}

}  // namespace

std::string TaskProgressText(double progress) {
  if (progress > 0.999999 && progress < 1.000001) progress = 1.0;
  char text[32];
  std::snprintf(text, sizeof text, "%.1f%%", progress * 100.0);
  return text;
}

const char* TaskTypeText(int32_t type) {
  switch (type) {
    case 0:
    case 1: return "Backup";
    case 2: return "Restore";
    case 3:
    case 4:
    case 6: return "PtTask Send DCM";
    case 5: return "PtTask Online DCM Storage";
    case 7: return "PtTask DICOMDIR";
    case 8:
    case 9: return "Send To";
    case 10: return "PtTask Sendto Printer";
    default: return "";
  }
}

const char* TaskStateText(int32_t state) {
  switch (state) {
    case TASK_PENDING: return "Pending";
    case TASK_ACTIVE: return "Active#01";
    case TASK_SUCCESS: return "Success#01";
    case TASK_FAILED: return "Failed";
    case TASK_PAUSED: return "Paused";
    case TASK_PAUSING: return "Pausing";
    case TASK_CANCELING: return "Canceling#02";
    case TASK_CANCEL: return "Cancel";
    default: return "Unknown";
  }
}

// ------------------------------------------------------------ the page

HStorageTabPage::HStorageTabPage(HObject* parent, int32_t x, int32_t y, int32_t w, int32_t h)
    : HPanelCtrl(parent, kPageId, x, y, w, h) {
  CreateChildMailQueue(16);
  HCtrlAbstractFactory* f = GetDialogFactory(0);
  m_list = f->CreateListView(this, kTreeId, 20, 20, 941, 351);
  m_list->SetFocusIndex(2);
  const auto l = static_cast<int16_t>((w - 90) / 8);
  const int16_t widths[kColumnCount] = {static_cast<int16_t>(l + 25), static_cast<int16_t>(l + 25), l, l,
                                        static_cast<int16_t>(l - 10), static_cast<int16_t>(l - 20),
                                        static_cast<int16_t>(l - 20), static_cast<int16_t>(l + 40)};
  const char* titles[kColumnCount] = {Translate("ID"),      Translate("Name"),   Translate("Destination#02"),
                                      Translate("Progress"), Translate("Type#01"), Translate("Status"),
                                      Translate("Content#01"), Translate("Create Time")};
  m_list->SetHeaderTitles(kColumnCount, widths, titles);
  m_list->SetSortable(true);
  m_list->SetSelectionMode(1);
  m_list->Show();
  m_buttons = {MakeShownButton(f, this, kCancelId, 180, 470, 113, 38, "Cancel#01", 3),
               MakeShownButton(f, this, kRetryId, 420, 470, 113, 38, "Retry", 4),
               MakeShownButton(f, this, kSelectAllId, 640, 470, 113, 38, "Select All", 5)};
  m_detail = f->CreateLabel(this, kDetailId, 20, 400, 761, 51);
  m_detail->SetText("");
  m_detail->Show();
}

HButton* HStorageTabPage::GetButton(int32_t id) const { return FindButton(m_buttons, id); }

HTaskObject* HStorageTabPage::TaskOfRow(int32_t row) const {
  return m_list->IsValidIndex(row) ? reinterpret_cast<HTaskObject*>(m_list->GetItemData(row)) : nullptr;
}

void HStorageTabPage::FillRow(int32_t row, HTaskObject* task) {
  HTaskInfo* info = task->RefreshTaskInfo();
  if (!info) return;
  const auto* patient = dynamic_cast<const HPatientTaskInfo*>(info);
  // A row shows its job's kind: the exams of one job are one kind of work.
  const int32_t type = RootOf(task)->GetType();
  const std::string cells[kColumnCount] = {patient ? patient->patientId : "",
                                           patient ? patient->patientName : info->statusText,
                                           patient ? patient->destination : "",
                                           TaskProgressText(info->progress),
                                           Translate(TaskTypeText(type)),
                                           Translate(TaskStateText(info->state)),
                                           std::to_string(info->value),
                                           CreationText(info->creationTime)};
  if (row >= m_list->GetItemCount()) {
    const char* texts[kColumnCount];
    for (int32_t c = 0; c < kColumnCount; ++c) texts[c] = cells[c].c_str();
    auto* item = new HListItem(kColumnCount, texts);
    item->SetUserData(reinterpret_cast<intptr_t>(task));
    m_list->InsertItem(item, -1);
    return;
  }
  bool changed = false;
  for (int32_t c = 0; c < kColumnCount; ++c)
    if (std::string(m_list->GetItemText(c, row) ? m_list->GetItemText(c, row) : "") != cells[c]) {
      m_list->SetItemText(c, row, cells[c].c_str());
      changed = true;
    }
  // A cell's new text is not drawn by itself: without this the row kept
  // showing the progress and state it had when the dialog opened.
  if (changed) m_list->RepaintItemAt(row);
}

void HStorageTabPage::LoadTasks() {
  m_list->DeleteAllItems();
  std::vector<HTaskObject*> roots;
  GetTaskMng()->GetTasks(roots);
  for (HTaskObject* root : roots) {
    if (!Listed(root->GetType())) continue;
    std::vector<HTaskInfo*> infos;
    root->CollectTaskInfos(infos, kChildLevel);
    for (HTaskInfo* info : infos)
      if (info && info->task && info->state != TASK_CANCEL) FillRow(m_list->GetItemCount(), info->task);
  }
  m_list->NotifyContentChanged();
  m_selectAllOn = true;
  GetButton(kSelectAllId)->SetText(Translate("Select All"));
  UpdateDetail();
  UpdateButtons();
}

void HStorageTabPage::ApplyChanges(const std::vector<HTaskObject*>& changed) {
  if (changed.empty()) return;
  // Rows whose task went (cancelled, or taken out by the manager) leave;
  // a task the manager no longer holds is never read again.
  const std::set<HTaskObject*> live = LiveTasks();
  for (int32_t row = m_list->GetItemCount() - 1; row >= 0; --row) {
    HTaskObject* task = TaskOfRow(row);
    if (!live.count(task) || task->GetState() == TASK_CANCEL) m_list->RemoveItemAt(row);
  }
  for (int32_t row = 0; row < m_list->GetItemCount(); ++row) FillRow(row, TaskOfRow(row));
  m_list->NotifyContentChanged();
  UpdateDetail();
  UpdateButtons();
}

std::vector<HTaskObject*> HStorageTabPage::SelectedTasks() const {
  std::vector<HTaskObject*> tasks;
  for (int16_t row : m_list->GetSelectedIndices())
    if (HTaskObject* task = TaskOfRow(row)) tasks.push_back(task);
  return tasks;
}

void HStorageTabPage::UpdateDetail() {
  const std::vector<HTaskObject*> chosen = SelectedTasks();
  std::string text;
  if (chosen.size() == 1)
    if (HTaskInfo* info = chosen[0]->RefreshTaskInfo()) {
      text = Translate(TaskStateText(info->state));
      if (info->state == TASK_FAILED) text += "\n" + info->messageText;
    }
  if (std::string(m_detail->GetText() ? m_detail->GetText() : "") != text) m_detail->SetText(text.c_str());
}

void HStorageTabPage::UpdateButtons() {
  const std::vector<HTaskObject*> chosen = SelectedTasks();
  bool cancel = !chosen.empty(), retry = !chosen.empty();
  for (HTaskObject* task : chosen) {
    cancel = cancel && task->CanCancel(true);
    retry = retry && task->CanRetry(true);
  }
  if (chosen.empty())
    for (int32_t row = 0; row < m_list->GetItemCount() && !retry; ++row) retry = TaskOfRow(row)->CanRetry(true);
  const struct {
    int32_t id;
    bool on;
  } states[] = {{kCancelId, cancel}, {kRetryId, retry}, {kSelectAllId, m_list->GetItemCount() > 0}};
  for (const auto& s : states)
    if (HButton* b = GetButton(s.id); b->IsOwnEnabled() != s.on) b->SetEnabled(s.on);
}

void HStorageTabPage::CancelSelected() {
  const std::vector<HTaskObject*> chosen = SelectedTasks();
  for (HTaskObject* task : chosen) task->RequestCancel();
  ApplyChanges(chosen);
  GetButton(kCancelId)->SetEnabled(false);
}

void HStorageTabPage::RetrySelected() {
  HTaskMng* tasks = GetTaskMng();
  if (tasks->IsCineStorageRunning()) {
    ShowMessageBoxUi(Translate("Cine storage is running, please retry later."), Translate("Warning"));
    return;
  }
  std::vector<HTaskObject*> chosen = SelectedTasks();
  for (auto it = chosen.rbegin(); it != chosen.rend(); ++it) tasks->RetryTask(*it);
  if (chosen.empty())
    for (int32_t row = 0; row < m_list->GetItemCount(); ++row)
      if (HTaskObject* task = TaskOfRow(row); task->CanRetry(true)) {
        tasks->RetryTask(task);
        chosen.push_back(task);
      }
  tasks->SubmitPendingTasks();
  // The rows show the tasks' new state at once (a worker without a thread
  // has even run them by now).
  ApplyChanges(chosen);
  GetButton(kRetryId)->SetEnabled(false);
}

void HStorageTabPage::ToggleSelectAll() {
  m_list->SelectAllItems(m_selectAllOn);
  m_selectAllOn = !m_selectAllOn;
  GetButton(kSelectAllId)->SetText(Translate(m_selectAllOn ? "Select All" : "Deselect All"));
  UpdateDetail();
  UpdateButtons();
}

void HStorageTabPage::OnChildMail(HChildMessage& record) {
  if (record.mailId == WN_CLICK) {
    HButton* b = GetButton(record.senderId);
    if (b && !b->IsOwnEnabled()) return;
    switch (record.senderId) {
      case kCancelId: CancelSelected(); return;
      case kRetryId: RetrySelected(); return;
      case kSelectAllId: ToggleSelectAll(); return;
      default: break;
    }
  }
  if (record.senderId == kTreeId) {
    UpdateDetail();
    UpdateButtons();
  }
  HPanelCtrl::OnChildMail(record);
}

// ---------------------------------------------------------- the dialog

HPatientTaskMngDlg::HPatientTaskMngDlg()
    : HBaseDialog(nullptr, kObjectId, (kTaskScreenW - kWidth) / 2, (kTaskScreenH - kHeight) / 2, kWidth, kHeight,
                  GetDialogFactory(0)) {
  CreateChildMailQueue(16);
  SetTitle(Translate("Task Management"));
  HCtrlAbstractFactory* f = GetDialogFactory(0);
  m_buttons.push_back(MakeShownButton(f, this, kExitId, 670, 620, 150, 45, "Exit", 7));
  // One page, shown without its tab: the storage tasks are every task.
  m_page = new HStorageTabPage(this, 20, 30, 981, 561);
  m_page->SetFocusIndex(1);
  m_page->Show();
  m_page->LoadTasks();
  HButton* service = MakeShownButton(f, this, kServiceId, 20, 610, 150, 45, "Service Setting", 6);
  service->SetVisibleFlag(false);
  service->Hide();
  m_buttons.push_back(service);
  m_buttons.push_back(MakeShownButton(f, this, kExitAppId, 170, 620, 200, 60, "Exit APP", 0));
  g_openTasks = this;
  SubscribeMail(LOOP_MAIL_IDLE_TICKS, ANY_SENDER);
}

HPatientTaskMngDlg::~HPatientTaskMngDlg() {
  UnsubscribeMail(LOOP_MAIL_IDLE_TICKS, ANY_SENDER);
  if (g_openTasks == this) g_openTasks = nullptr;
}

HPatientTaskMngDlg* HPatientTaskMngDlg::Current() { return g_openTasks; }

HButton* HPatientTaskMngDlg::GetButton(int32_t id) const { return FindButton(m_buttons, id); }

void HPatientTaskMngDlg::RefreshPages() {
  std::vector<HTaskObject*> changed;
  GetTaskMng()->TakeChangedTasks(changed);
  m_page->ApplyChanges(changed);
}

void HPatientTaskMngDlg::OnMail(HMessage& record) {
  if (record.mailId == LOOP_MAIL_IDLE_TICKS) {
    RefreshPages();
    return;
  }
  if (record.mailId == POWER_MAIL_OFF) {
    // Work still running keeps the dialog; "Exit APP" is the way out then.
    if (GetTaskMng()->IsBusy()) {
      for (int32_t id : {kServiceId, kExitId}) GetButton(id)->SetEnabled(false);
      return;
    }
    OnCancel();
    record.result = 1;
    return;
  }
  HBaseDialog::OnMail(record);
}

void HPatientTaskMngDlg::OnChildMail(HChildMessage& record) {
  if (record.mailId == WN_CLICK) {
    HButton* b = GetButton(record.senderId);
    if (b && !b->IsOwnEnabled()) return;
    if (record.senderId == kExitId) {
      OnOK();
      return;
    }
    if (record.senderId == kExitAppId) {
      HObject sender;
      sender.SendMail(IMAGING_SYSTEM_ID, IMAGING_MAIL_FREEZE, 1, 1);
      RaiseInterrupt(kPowerOffLine);
      return;
    }
  }
  HBaseDialog::OnChildMail(record);
}
