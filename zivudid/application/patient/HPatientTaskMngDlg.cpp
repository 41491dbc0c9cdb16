#include "zivudid/application/patient/HPatientTaskMngDlg.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <set>

#include "src/kernel/HInterrupt.h"
#include "src/kernel/HLoopMails.h"
#include "src/kernel/HObjectDefault.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/application/patient/HPatientDialogParts.h"
#include "zivudid/component/patient/HPatientTransfer.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/component/ultrasys/src/algorithm/HProbeLink.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/commontool/HDateTime.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/commontool/tasks/HColumnRecorder.h"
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
  GetTaskMng()->GetAllTasks(roots);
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

// ------------------------------------------------------------ the pages

namespace {
constexpr HTaskPageSpec kStorageSpec{HStorageTabPage::kPageId, HStorageTabPage::kRetryId, HStorageTabPage::kSelectAllId,
                                     HStorageTabPage::kCancelId, HStorageTabPage::kTreeId, HStorageTabPage::kDetailId,
                                     20, 20, 941, 351, 2, 180, 420, 640, 470, 20, 400, 761, 51, "Storage Task"};
constexpr HTaskPageSpec kPrintSpec{HPrintTabPage::kPageId, HPrintTabPage::kRetryId, HPrintTabPage::kSelectAllId,
                                   HPrintTabPage::kCancelId, HPrintTabPage::kTreeId, HPrintTabPage::kDetailId,
                                   20, 20, 760, 280, 8, 20, 150, 280, 420, 20, 315, 761, 81, "Print Task"};
constexpr HTaskPageSpec kMediaSpec{HMediaStoreTabPage::kPageId, HMediaStoreTabPage::kRetryId,
                                   HMediaStoreTabPage::kSelectAllId, HMediaStoreTabPage::kCancelId,
                                   HMediaStoreTabPage::kTreeId, HMediaStoreTabPage::kDetailId,
                                   20, 20, 760, 280, 12, 20, 150, 280, 420, 20, 315, 761, 91, "Media Storage Task"};
}  // namespace

HPatientTaskMngTabPage::HPatientTaskMngTabPage(HObject* parent, const HTaskPageSpec& spec, int32_t x, int32_t y,
                                               int32_t w, int32_t h)
    : HPanelCtrl(parent, spec.pageId, x, y, w, h), m_spec(spec) {
  CreateChildMailQueue(16);
  HCtrlAbstractFactory* f = GetDialogFactory(0);
  m_list = f->CreateListView(this, spec.treeId, spec.treeX, spec.treeY, spec.treeW, spec.treeH);
  m_list->SetFocusIndex(spec.treeFocus);
  m_buttons = {MakeShownButton(f, this, spec.cancelId, spec.cancelX, spec.buttonY, 113, 38, "Cancel#01", spec.treeFocus + 1),
               MakeShownButton(f, this, spec.retryId, spec.retryX, spec.buttonY, 113, 38, "Retry", spec.treeFocus + 2),
               MakeShownButton(f, this, spec.selectAllId, spec.selectX, spec.buttonY, 113, 38, "Select All",
                               spec.treeFocus + 3)};
  m_detail = f->CreateLabel(this, spec.detailId, spec.detailX, spec.detailY, spec.detailW, spec.detailH);
  m_detail->SetText("");
  m_detail->Show();
  SetupTree();
}

HPatientTaskMngTabPage::~HPatientTaskMngTabPage() { SaveColumnWidths(); }

void HPatientTaskMngTabPage::SetupTree() {
  const auto l = static_cast<int16_t>((GetWidth() - 90) / 8);
  const int16_t widths[kColumnCount] = {static_cast<int16_t>(l + 25), static_cast<int16_t>(l + 25), l, l,
                                        static_cast<int16_t>(l - 10), static_cast<int16_t>(l - 20),
                                        static_cast<int16_t>(l - 20), static_cast<int16_t>(l + 40)};
  const char* titles[kColumnCount] = {Translate("ID"),      Translate("Name"),   Translate("Destination#02"),
                                      Translate("Progress"), Translate("Type#01"), Translate("Status"),
                                      Translate("Content#01"), Translate("Create Time")};
  m_list->SetHeaderTitles(kColumnCount, widths, titles);
  m_list->SetSortable(true);
  m_list->SetSelectionMode(1);
  HListViewColumns columns(m_list);
  RestoreListLayout(kWidthsKey, columns);
  m_list->Show();
}

void HPatientTaskMngTabPage::SaveColumnWidths() {
  HListViewColumns columns(m_list);
  SaveListLayout(kWidthsKey, columns);
}

HButton* HPatientTaskMngTabPage::GetButton(int32_t id) const { return FindButton(m_buttons, id); }

HTaskObject* HPatientTaskMngTabPage::TaskOfRow(int32_t row) const {
  return m_list->IsValidIndex(row) ? reinterpret_cast<HTaskObject*>(m_list->GetItemData(row)) : nullptr;
}

void HPatientTaskMngTabPage::FillRow(HListItem* item, int32_t row, HTaskInfo* info) {
  HTaskObject* task = info->task;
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
  if (!item) {
    const char* texts[kColumnCount];
    for (int32_t c = 0; c < kColumnCount; ++c) texts[c] = cells[c].c_str();
    item = new HListItem(kColumnCount, texts);
    item->SetUserData(reinterpret_cast<intptr_t>(task));
    m_list->InsertItem(item, -1);
    m_rowMap[task] = item;
    m_rows.push_back({task, item});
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

void HPatientTaskMngTabPage::UpdateRow(int32_t row, HTaskInfo* info) { FillRow(m_list->GetItem(row), row, info); }

void HPatientTaskMngTabPage::AddTaskRows(HTaskObject* task) {
  if (!Listed(task->GetType())) return;
  std::vector<HTaskInfo*> infos;
  task->CollectTaskInfos(infos, kChildLevel);
  for (HTaskInfo* info : infos)
    if (info && info->task && info->state != TASK_CANCEL && AcceptsTask(info->task)) FillRow(nullptr, -1, info);
}

void HPatientTaskMngTabPage::LoadTasks() {
  m_list->DeleteAllItems();
  m_rowMap.clear();
  m_rows.clear();
  std::vector<HTaskObject*> roots;
  GetTaskMng()->GetAllTasks(roots);
  for (HTaskObject* root : roots)
    if (AcceptsTaskType(root->GetType())) AddTaskRows(root);
  m_list->NotifyContentChanged();
  m_selectAllOn = true;
  GetButton(m_spec.selectAllId)->SetText(Translate("Select All"));
  UpdateDetail();
  UpdateButtons();
}

void HPatientTaskMngTabPage::SyncRowList() {
  m_rows.clear();
  for (int32_t row = 0; row < m_list->GetItemCount(); ++row) m_rows.push_back({TaskOfRow(row), m_list->GetItem(row)});
}

void HPatientTaskMngTabPage::PurgeCancelledRows() {
  // A task the manager no longer holds (it deletes cancelled jobs) is never
  // read again: its row goes like a cancelled one.
  const std::set<HTaskObject*> live = LiveTasks();
  SyncRowList();
  std::vector<HTaskObjectItem> kept;
  for (const HTaskObjectItem& r : m_rows) {
    if (live.count(r.task) && r.task->GetState() != TASK_CANCEL) {
      kept.push_back(r);
      continue;
    }
    m_rowMap.erase(r.task);
    m_list->RemoveItem(r.item);
    }
  m_rows = std::move(kept);
}

void HPatientTaskMngTabPage::ApplyChanges(const std::vector<HTaskObject*>& changed) {
  if (changed.empty()) return;
  const std::set<HTaskObject*> live = LiveTasks();
  const bool accepted = std::any_of(changed.begin(), changed.end(), [&](HTaskObject* task) {
    return live.count(task) && AcceptsTaskType(task->GetType()) && task->RefreshInfo();
  });
  if (!accepted) return;
  PurgeCancelledRows();
  // The manager's changes name jobs and exams alike: every row shows its
  // task's state again (a row is found by its index, the list may be sorted).
  for (int32_t row = 0; row < m_list->GetItemCount(); ++row)
    if (HTaskInfo* info = TaskOfRow(row)->RefreshInfo()) UpdateRow(row, info);
  m_list->NotifyContentChanged();
  UpdateDetail();
  UpdateButtons();
}

void HPatientTaskMngTabPage::GetSelectedRows(std::vector<int32_t>& out) const {
  out.clear();
  for (int16_t row : const_cast<HListView*>(m_list)->GetSelectedIndices())
    if (std::find(out.begin(), out.end(), row) == out.end()) out.push_back(row);
}

void HPatientTaskMngTabPage::GetSelection(std::vector<int32_t>& out) {
  // Read from the list on every ask: a selection set without a notice (the
  // list's own keys, a caller choosing rows) must not leave a stale copy
  // that acts on rows no longer chosen.
  GetSelectedRows(m_selection);
  out = m_selection;
}

std::vector<HTaskObject*> HPatientTaskMngTabPage::SelectedTasks() {
  std::vector<int32_t> rows;
  GetSelection(rows);
  std::vector<HTaskObject*> tasks;
  for (int32_t row : rows)
    if (HTaskObject* task = TaskOfRow(row)) tasks.push_back(task);
  return tasks;
}

void HPatientTaskMngTabPage::ShowDetail(HTaskInfo* info) {
  std::string text;
  if (info) {
    text = Translate(TaskStateText(info->state));
    if (info->state == TASK_FAILED) text += "\n" + info->messageText;
  }
  if (std::string(m_detail->GetText() ? m_detail->GetText() : "") != text) m_detail->SetText(text.c_str());
}

void HPatientTaskMngTabPage::UpdateDetail() {
  const std::vector<HTaskObject*> chosen = SelectedTasks();
  ShowDetail(chosen.size() == 1 ? chosen[0]->RefreshInfo() : nullptr);
}

bool HPatientTaskMngTabPage::AnyRetryable() const {
  for (int32_t row = 0; row < m_list->GetItemCount(); ++row)
    if (TaskOfRow(row)->CanRetry(true)) return true;
  return false;
}

void HPatientTaskMngTabPage::UpdateButtons() {
  const std::vector<HTaskObject*> chosen = SelectedTasks();
  bool cancel = !chosen.empty(), retry = !chosen.empty();
  for (HTaskObject* task : chosen) {
    if (!cancel && !retry) break;
    cancel = cancel && task->CanCancel(true);
    retry = retry && task->CanRetry(true);
  }
  if (chosen.empty()) retry = RetriesWithoutSelection() && AnyRetryable();
  const struct {
    int32_t id;
    bool on;
  } states[] = {{m_spec.cancelId, cancel}, {m_spec.retryId, retry}, {m_spec.selectAllId, m_list->GetItemCount() > 0}};
  for (const auto& st : states)
    if (HButton* b = GetButton(st.id); b->IsOwnEnabled() != st.on) b->SetEnabled(st.on);
}

void HPatientTaskMngTabPage::CancelSelected() {
  const std::vector<HTaskObject*> chosen = SelectedTasks();
  for (HTaskObject* task : chosen) task->RequestCancel();
  ApplyChanges(chosen);
  GetButton(m_spec.cancelId)->SetEnabled(false);
}

void HPatientTaskMngTabPage::RetrySelected() {
  HTaskMng* tasks = GetTaskMng();
  if (tasks->IsCineStorageRunning()) {
    ShowMessageBoxUi(Translate("Cine storage is running, please retry later."), Translate("Warning"));
    return;
  }
  std::vector<int32_t> rows;
  GetSelectedRows(rows);
  std::vector<HTaskObject*> chosen;
  for (auto it = rows.rbegin(); it != rows.rend(); ++it)
    if (HTaskObject* task = TaskOfRow(*it)) {
      tasks->QueueRetry(task);
      chosen.push_back(task);
    }
  if (rows.empty() && RetriesWithoutSelection()) {
    SyncRowList();
    for (const HTaskObjectItem& r : m_rows)
      if (r.task->CanRetry(true)) {
        tasks->QueueRetry(r.task);
        chosen.push_back(r.task);
      }
  }
  tasks->SubmitQueued();
  // The rows show the tasks' new state at once (a worker without a thread
  // has even run them by now).
  ApplyChanges(chosen);
  GetButton(m_spec.retryId)->SetEnabled(false);
}

void HPatientTaskMngTabPage::ToggleSelectAll() {
  m_list->SelectAllItems(m_selectAllOn);
  m_selectAllOn = !m_selectAllOn;
  GetButton(m_spec.selectAllId)->SetText(Translate(m_selectAllOn ? "Select All" : "Deselect All"));
  UpdateDetail();
  UpdateButtons();
}

void HPatientTaskMngTabPage::OnChildMail(HChildMessage& record) {
  if (record.mailId == WN_CLICK) {
    HButton* b = GetButton(record.senderId);
    if (b && !b->IsOwnEnabled()) return;
    if (record.senderId == m_spec.cancelId) return CancelSelected();
    if (record.senderId == m_spec.retryId) return RetrySelected();
    if (record.senderId == m_spec.selectAllId) return ToggleSelectAll();
  }
  if (record.senderId == m_spec.treeId) {
      UpdateDetail();
    UpdateButtons();
  }
  HPanelCtrl::OnChildMail(record);
}

HStorageTabPage::HStorageTabPage(HObject* parent, int32_t x, int32_t y, int32_t w, int32_t h)
    : HPatientTaskMngTabPage(parent, kStorageSpec, x, y, w, h) {}

HPrintTabPage::HPrintTabPage(HObject* parent, int32_t x, int32_t y, int32_t w, int32_t h)
    : HPatientTaskMngTabPage(parent, kPrintSpec, x, y, w, h) {}

bool HPrintTabPage::AcceptsTask(HTaskObject* task) const { return task && task->GetType() == 4; }

HMediaStoreTabPage::HMediaStoreTabPage(HObject* parent, int32_t x, int32_t y, int32_t w, int32_t h)
    : HPatientTaskMngTabPage(parent, kMediaSpec, x, y, w, h) {}

// ---------------------------------------------------------- the dialog

HPatientTaskMngLayout::HPatientTaskMngLayout() : factory(GetDialogFactory(0)) {
  for (Builder& b : builders) b = &HPatientTaskMngLayout::Build;
}

void HPatientTaskMngLayout::Build(HPatientTaskMngLayout* layout, HPatientTaskMngDlg* dialog) {
  layout->dialog = dialog;
  HCtrlAbstractFactory* f = layout->factory;
  layout->exitButton = MakeShownButton(f, dialog, HPatientTaskMngDlg::kExitId, 670, 620, 150, 45, "Exit", 7);
  dialog->AddButton(layout->exitButton);
  // One page, shown without its tab: the storage tasks are every task, and
  // the print and media pages, which the dialog would take away again at
  // once, are not made.
  layout->storagePage = new HStorageTabPage(dialog, 20, 30, 981, 561);
  layout->storagePage->SetLayout(layout);
  layout->storagePage->SetFocusIndex(1);
  layout->storagePage->Show();
  layout->storagePage->LoadTasks();
  layout->serviceButton = MakeShownButton(f, dialog, HPatientTaskMngDlg::kServiceId, 20, 610, 150, 45,
                                          "Service Setting", 6);
  layout->serviceButton->SetVisibleFlag(false);
  layout->serviceButton->Hide();
  dialog->AddButton(layout->serviceButton);
}

HPatientTaskMngDlg::HPatientTaskMngDlg()
    : HBaseDialog(nullptr, kObjectId, (kTaskScreenW - kWidth) / 2, (kTaskScreenH - kHeight) / 2, kWidth, kHeight,
                  GetDialogFactory(0)),
      m_layout(std::make_unique<HPatientTaskMngLayout>()) {
  CreateChildMailQueue(16);
  SetTitle(Translate("Task Management"));
  // Every language has the same builder; the first one stands for them.
  m_layout->builders[m_layout->languageIndex](m_layout.get(), this);
  m_buttons.push_back(MakeShownButton(m_layout->factory, this, kExitAppId, 170, 620, 200, 60, "Exit APP", 0));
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
  // Only the storage page is there, and it is the active one.
  for (HPatientTaskMngTabPage* page : {static_cast<HPatientTaskMngTabPage*>(m_layout->mediaPage),
                                       static_cast<HPatientTaskMngTabPage*>(m_layout->storagePage),
                                       static_cast<HPatientTaskMngTabPage*>(m_layout->printPage)})
    if (page) page->ApplyChanges(changed);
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
      HObjectDefault sender;
      sender.SendMail(IMAGING_SYSTEM_ID, IMAGING_MAIL_FREEZE, 1, 1);
      HProbeLink::GetInstance().CloseUsbProbes();
      RaiseInterrupt(kPowerOffLine);
      return;
    }
  }
  HBaseDialog::OnChildMail(record);
}
