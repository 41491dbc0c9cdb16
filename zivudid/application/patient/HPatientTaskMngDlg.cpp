/*
 * Builds a dialog that lists the task manager's background jobs as rows and lets the user cancel
 * or retry them. The layout creates the pages, and a page fills its tree from the manager's root
 * tasks as soon as it becomes current. From then on idle ticks drive it: the dialog takes the
 * changed tasks and hands them to the active page, which drops dead rows, rewrites changed cells
 * and sets the detail text and buttons again. Rows hold plain task pointers that the manager may
 * delete, so updates first check them against a fresh set of live tasks.
 */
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
#include "zivudid/framework/widgets/HNewTreeView.h"
#include "zivudid/framework/widgets/HTreeModel.h"
#include "zivudid/framework/widgets/HTypedListCells.h"

namespace {
// The screen the dialog is centred on, used for its position in the constructor.
constexpr int32_t kTaskScreenW = 1368, kTaskScreenH = 768;
// The jobs whose exams (or servers) are listed, one row each (their direct
// children): backups, restores, DICOMDIR exports, sends to a folder or disc
// and DICOM send jobs. A task of any other kind standing alone has no row.
constexpr int32_t kListedTypes[] = {0, 1, 2, 7, 8, 9, 12};
// How deep CollectTaskInfos goes below a listed root; AddTaskRows passes it on.
constexpr int32_t kChildLevel = 2;
// The power switch's line, for "Exit APP".
constexpr uint32_t kPowerOffLine = 1u << 31;

// Set at the end of the dialog's construction and cleared by its destructor; null while no dialog
// is open.
HPatientTaskMngDlg* g_openTasks = nullptr;

// Asked about root tasks only. A child's type is not tested here, so a child of a listed job may
// be of a type outside the list.
bool Listed(int32_t type) {
  for (int32_t t : kListedTypes)
    if (t == type) return true;
  return false;
}

// Every task the manager holds now, children included.
void CollectLive(HTaskObject* task, std::set<HTaskObject*>& live) {
  // The insert doubles as the visited test: a task met a second time ends the recursion, so a
  // shared child is walked once.
  if (!task || !live.insert(task).second) return;
  for (int32_t i = 0; i < task->GetChildCount(); ++i) CollectLive(task->GetChild(i), live);
}

// A snapshot to test stored pointers against. Looking a pointer up does not read the task behind
// it, so this works even for a task that has been deleted.
std::set<HTaskObject*> LiveTasks() {
  std::vector<HTaskObject*> roots;
  GetTaskMng()->GetAllTasks(roots);
  std::set<HTaskObject*> live;
  for (HTaskObject* root : roots) CollectLive(root, live);
  return live;
}

}  // namespace

// The fraction as a percentage with one decimal: 0.256 gives "25.6%". A value within a millionth
// of 1, such as 0.9999995, is taken as exactly 1 and gives "100.0%".
std::string TaskProgressText(double progress) {
  if (progress > 0.999999 && progress < 1.000001) progress = 1.0;
  char text[32];
  std::snprintf(text, sizeof text, "%.1f%%", progress * 100.0);
  return text;
}

// Gives a key that RowCells still passes through Translate. Types without a text, 12 among them,
// give an empty string and not null, so the caller need not check.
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

// A key for Translate as well, used by both the Status column and the detail label, so the two
// show the same words. A state outside the list reads "Unknown".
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
// The values are positional, so their order must follow the fields of HTaskPageSpec. The base page
// reads its ids, geometry and focus numbers from here, which is why the page classes need no
// layout code of their own.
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

// Sort notices are taken from any sender because the page's model is replaced at each load; OnMail
// picks out the ones for its own model.
HPatientTaskMngTabPage::HPatientTaskMngTabPage(const HTaskPageSpec& spec) : HAbstractPage(spec.pageId), m_spec(spec) {
  SubscribeMail(MODEL_SORTED, ANY_SENDER);
}

// Content may already have been released when the page was left. A second release is harmless:
// without a tree no widths are saved, and the model pointer is null by then.
HPatientTaskMngTabPage::~HPatientTaskMngTabPage() {
  UnsubscribeMail(MODEL_SORTED, ANY_SENDER);
  ReleaseContent();
}

void HPatientTaskMngTabPage::CreateContent() {
  HCtrlAbstractFactory* f = GetFactory() ? GetFactory() : GetDialogFactory(0);
  const HTaskPageSpec& spec = m_spec;
  m_tree = dynamic_cast<HNewTreeView*>(f->CreateNewTreeView(this, spec.treeId, spec.treeX, spec.treeY, spec.treeW,
                                                            spec.treeH));
  // The tree takes treeFocus and the Cancel, Retry and Select All buttons the next three numbers,
  // so a page needs four free focus numbers in a row.
  m_tree->SetFocusIndex(spec.treeFocus);
  // "Select All" flips between its two texts itself before its click
  // reaches the page.
  m_selectButton = new HBoolButton(this, spec.selectAllId, spec.selectX, spec.buttonY, 113, 38);
  m_selectButton->SetFocusIndex(spec.treeFocus + 3);
  m_selectButton->SetShownFlag(true);
  m_selectButton->Show();
  // The select button goes into the list too, since GetButton finds buttons only there and
  // UpdateButtons looks up all three ids.
  m_buttons = {MakeShownButton(f, this, spec.cancelId, spec.cancelX, spec.buttonY, 113, 38, "Cancel#01", spec.treeFocus + 1),
               MakeShownButton(f, this, spec.retryId, spec.retryX, spec.buttonY, 113, 38, "Retry", spec.treeFocus + 2),
               m_selectButton};
  m_detail = f->CreateLabel(this, spec.detailId, spec.detailX, spec.detailY, spec.detailW, spec.detailH);
  m_detail->SetText("");
  m_detail->Show();
  // Has to come last: loading sets the select button's texts, writes the detail label and looks up
  // the three buttons without a null check.
  LoadTasks();
}

void HPatientTaskMngTabPage::ReleaseContent() {
  // Left for another page or closed with its dialog: the widths are kept
  // either way for the next build.
  SaveColumnWidths();
  // The rows point at items of the model deleted below, and the kept selection holds indexes into
  // it, so all of them are dropped together.
  m_rowMap.clear();
  m_rows.clear();
  m_selection.clear();
  m_selectionDirty = true;
  // The tree lets go of the model before the model goes.
  if (m_tree) m_tree->SetModel(nullptr);
  delete m_model;
  m_model = nullptr;
  m_tree = nullptr;
  m_detail = nullptr;
  m_selectButton = nullptr;
  m_buttons.clear();
}

// Prepares an empty tree for LoadTasks: new model, headers, default widths, then the user's own
// layout. It also puts the select button back to its first state, because a new model starts with
// nothing selected.
void HPatientTaskMngTabPage::SetupTree() {
  m_tree->SetBorder(3, 1);
  // A model of its own for each load; the old one goes once the tree holds
  // the new one.
  HTreeModel* old = m_model;
  m_model = new HTreeModel(this);
  const char* titles[kColumnCount] = {"ID", "Name", "Destination#02", "Progress",
                                      "Type#01", "Status", "Content#01", "Create Time"};
  for (int32_t c = 0; c < kColumnCount; ++c) m_model->SetHeaderData(c, 0, HVariant(Translate(titles[c])), ROLE_DISPLAY);
  m_tree->SetModel(m_model);
  // Rows are inserted under this root index, so AddTaskRows and PurgeCancelledRows both name it as
  // the parent.
  m_tree->SetRootIndex(m_model->IndexFromItem(m_model->RootItem(), 0));
  delete old;
  // An eighth of the page's width less 90, varied per column below. The variations add up to 40,
  // so a page 981 wide gives 111 for each share and 928 for all eight columns.
  const auto l = static_cast<int16_t>((GetWidth() - 90) / 8);
  const int16_t widths[kColumnCount] = {static_cast<int16_t>(l + 25), static_cast<int16_t>(l + 25), l, l,
                                        static_cast<int16_t>(l - 10), static_cast<int16_t>(l - 20),
                                        static_cast<int16_t>(l - 20), static_cast<int16_t>(l + 40)};
  m_tree->SetRootDecorated(false);
  m_tree->CreateHeader(kColumnCount, widths);
  m_tree->SetSortingEnabled(true);
  m_tree->SetSelectionMode(3);
  HTreeViewColumns columns(m_tree);
  // Comes after CreateHeader, so that a kept layout replaces the default widths. The pages use the
  // same key and therefore share one layout.
  RestoreListLayout(kWidthsKey, columns);
  m_tree->Show();
  m_selectButton->SetStateText(Translate("Select All"), true);
  m_selectButton->SetStateText(Translate("Deselect All"), false);
  // True stands for "Select All". The click handler relies on this starting state.
  m_selectButton->SetState(true);
}

void HPatientTaskMngTabPage::SaveColumnWidths() {
  // Without a tree there is nothing to read, as on a second release, and the layout kept earlier
  // stays as it is.
  if (!m_tree) return;
  HTreeViewColumns columns(m_tree);
  SaveListLayout(kWidthsKey, columns);
}

HButton* HPatientTaskMngTabPage::GetButton(int32_t id) const { return FindButton(m_buttons, id); }

int32_t HPatientTaskMngTabPage::RowCount() const { return m_model ? m_model->RootItem()->ChildCount() : 0; }

// For the row as displayed now, after any sorting. No model, no such item and an empty cell all
// give an empty string.
std::string HPatientTaskMngTabPage::CellText(int32_t row, int32_t column) const {
  HTreeWidgetItem* item = m_model ? m_model->RootItem()->Child(row) : nullptr;
  if (!item) return "";
  HVariant value;
  item->Data(column, value, ROLE_DISPLAY);
  return value.IsEmpty() ? "" : value.ToString();
}

// Returns the pointer stored in the row without checking that the manager still holds the task.
HTaskObject* HPatientTaskMngTabPage::TaskOfRow(int32_t row) const {
  HTreeWidgetItem* item = m_model ? m_model->RootItem()->Child(row) : nullptr;
  return item ? static_cast<HTaskObject*>(item->GetUserData()) : nullptr;
}

namespace {
// The cells a row shows for its task's info now.
struct HTaskRowCells {
  std::string texts[HPatientTaskMngTabPage::kColumnCount];
  int32_t state = 0;
  int32_t content = 0;
  HDateTime created;
};

// The one place where a task's info becomes cell texts, used for the first fill and for later
// updates, so the two can't differ. The info must have a task. One that is no HPatientTaskInfo
// leaves ID and Destination empty and shows its status text as the name.
HTaskRowCells RowCells(HTaskInfo* info) {
  HTaskRowCells cells;
  const auto* patient = dynamic_cast<const HPatientTaskInfo*>(info);
  // A row shows its own task's kind: a DICOM send job's rows are storage or
  // print sends, while the job itself is of a kind with no text.
  const int32_t type = info->task->GetType();
  cells.texts[0] = patient ? patient->patientId : "";
  cells.texts[1] = patient ? patient->patientName : info->statusText;
  cells.texts[2] = patient ? patient->destination : "";
  cells.texts[3] = TaskProgressText(info->progress);
  cells.texts[4] = Translate(TaskTypeText(type));
  cells.texts[5] = Translate(TaskStateText(info->state));
  cells.state = info->state;
  cells.content = info->value;
  cells.created = info->creationTime;
  return cells;
}

std::string DisplayText(HTreeWidgetItem* item, int32_t column) {
  HVariant value;
  item->Data(column, value, ROLE_DISPLAY);
  return value.IsEmpty() ? "" : value.ToString();
}

// Writes the text when the cell shows another; true when it did.
bool SetCellText(HTreeWidgetItem* item, int32_t column, const std::string& text) {
  // An equal text is not written again, which lets UpdateRow report only real changes and spares
  // the others a repaint.
  if (DisplayText(item, column) == text) return false;
  item->SetData(column, ROLE_DISPLAY, HVariant(text.c_str()));
  return true;
}
}  // namespace

// Writes each cell without comparing, for a row just inserted. The task pointer put into the user
// data is what TaskOfRow, SelectedTasks and SyncRowList later read back.
void HPatientTaskMngTabPage::FillRow(HTreeWidgetItem* item, HTaskInfo* info) {
  item->SetUserData(info->task);
  const HTaskRowCells cells = RowCells(info);
  for (int32_t c = 0; c <= 5; ++c) item->SetData(c, ROLE_DISPLAY, HVariant(cells.texts[c].c_str()));
  // The raw state sits beside its translated text in the same column, under a role of its own.
  item->SetData(5, kStateRole, HVariant(cells.state));
  item->SetData(6, ROLE_DISPLAY, HVariant(cells.content));
  // Set only here, as UpdateRow leaves the creation time alone. An invalid date leaves the cell
  // empty.
  if (cells.created.date.IsValid())
    item->SetData(7, ROLE_DISPLAY, HVariant(&cells.created, GetDateOrderText(nullptr, 0)));
}

bool HPatientTaskMngTabPage::UpdateRow(HTreeWidgetItem* item, HTaskInfo* info) {
  const HTaskRowCells cells = RowCells(info);
  // In the loop below SetCellText stands to the left of the ||, so it runs for each column. The
  // other way round, the first changed cell would keep the later ones from being written.
  bool changed = false;
  // The manager's changes name jobs and exams alike: every cell that follows
  // the task is compared, not only progress and state.
  for (int32_t c = 0; c <= 5; ++c) changed = SetCellText(item, c, cells.texts[c]) || changed;
  // Written without counting as a change; the text of the same column has already been compared.
  item->SetData(5, kStateRole, HVariant(cells.state));
  if (DisplayText(item, 6) != std::to_string(cells.content)) {
    item->SetData(6, ROLE_DISPLAY, HVariant(cells.content));
    changed = true;
  }
  return changed;
}

// Turns one root job into rows, one per info that CollectTaskInfos returns. The root is judged by
// its type, then each info by its state and by the page's AcceptsTask, so one job can give rows to
// some pages and none to others.
void HPatientTaskMngTabPage::AddTaskRows(HTaskObject* task) {
  if (!Listed(task->GetType())) return;
  std::vector<HTaskInfo*> infos;
  task->CollectTaskInfos(infos, kChildLevel);
  for (HTaskInfo* info : infos) {
    // Cancelled tasks get no row, in line with PurgeCancelledRows, which would remove them at the
    // next change.
    if (!info || !info->task || info->state == TASK_CANCEL || !AcceptsTask(info->task)) continue;
    // The current count is the position after the last row, so the item fetched by the same number
    // below is the one just inserted.
    const int32_t row = m_model->RowCount(m_tree->GetRootIndex());
    if (!m_model->InsertRows(row, 1, m_tree->GetRootIndex())) continue;
    HTreeWidgetItem* item = m_model->RootItem()->Child(row);
    m_rowMap[info->task] = item;
    // The order of m_rows must match the tree's rows: PurgeCancelledRows uses positions in this
    // list as row numbers.
    m_rows.push_back({info->task, item});
    FillRow(item, info);
  }
}

// Rebuilds the whole list from the manager. This is where rows are added; ApplyChanges only
// rewrites or removes them.
void HPatientTaskMngTabPage::LoadTasks() {
  if (!m_tree) return;
  m_selectionDirty = true;
  // Cleared before SetupTree, which deletes the model that owns the items these entries point at.
  m_rowMap.clear();
  m_rows.clear();
  SetupTree();
  std::vector<HTaskObject*> roots;
  GetTaskMng()->GetAllTasks(roots);
  for (HTaskObject* root : roots)
    if (AcceptsTaskType(root->GetType())) AddTaskRows(root);
  UpdateDetail();
  UpdateButtons();
}

// Reads the order back from the model after a sort. The map needs no such step, being keyed by
// task and not by row number.
void HPatientTaskMngTabPage::SyncRowList() {
  m_rows.clear();
  if (!m_model) return;
  for (HTreeWidgetItem* item : m_model->RootItem()->Children())
    m_rows.push_back({static_cast<HTaskObject*>(item->GetUserData()), item});
}

void HPatientTaskMngTabPage::OnMail(HMessage& record) {
  if (record.mailId == MODEL_SORTED) {
    // The mail carries the sorted model's address. A sort in some other model matches no page but
    // its own, and is dropped here without reaching the base class.
    if (m_tree && m_model && record.data == reinterpret_cast<intptr_t>(m_model)) {
      SyncRowList();
      // The cached indexes name rows by their old numbers.
      m_selectionDirty = true;
    }
    return;
  }
  HAbstractPage::OnMail(record);
}

// Removes neighbouring dead rows in one call each. With rows 1, 2 and 4 of six gone, the first run
// is removed as (1, 2); two rows are then missing, so row 4 is removed as (4 - 2, 1).
void HPatientTaskMngTabPage::PurgeCancelledRows() {
  // A task the manager no longer holds (it deletes cancelled jobs) is never
  // read again: its row goes like a cancelled one.
  const std::set<HTaskObject*> live = LiveTasks();
  std::vector<HTaskObjectItem> kept;
  int32_t runStart = -1, runLength = 0, removed = 0;
  const auto removeRun = [&] {
    if (runLength == 0) return;
    m_model->RemoveRows(runStart - removed, runLength, m_tree->GetRootIndex());
    removed += runLength;
    runLength = 0;
    // The remaining rows have moved up, so kept indexes would name the wrong ones.
    m_selectionDirty = true;
  };
  for (size_t i = 0; i < m_rows.size(); ++i) {
    const HTaskObjectItem& r = m_rows[i];
    // The lookup must come first: only a task found in the live set may be asked for its state.
    if (live.count(r.task) && r.task->GetState() != TASK_CANCEL) {
      removeRun();
      kept.push_back(r);
      continue;
    }
    m_rowMap.erase(r.task);
    if (runLength++ == 0) runStart = static_cast<int32_t>(i);
  }
  // A run that reaches the end of the list has no kept row after it to trigger its removal.
  removeRun();
  m_rows = std::move(kept);
}

// Brings the rows up to date if at least one changed task is alive, of a type this page takes and
// has an info. An empty list returns at once, which keeps idle ticks cheap.
void HPatientTaskMngTabPage::ApplyChanges(const std::vector<HTaskObject*>& changed) {
  if (changed.empty() || !m_tree) return;
  const std::set<HTaskObject*> live = LiveTasks();
  // Stops at the first match. The other tasks are not missed, since the loop below refreshes the
  // info of every row.
  const bool accepted = std::any_of(changed.begin(), changed.end(), [&](HTaskObject* task) {
    return live.count(task) && AcceptsTaskType(task->GetType()) && task->RefreshInfo();
  });
  if (!accepted) return;
  // Must run before the loop below, which reads each row's task without asking again whether it
  // still exists.
  PurgeCancelledRows();
  // The manager's changes name jobs and exams alike: every row shows its
  // task's state again, and a row whose cells changed is drawn again.
  for (const HTaskObjectItem& r : m_rows)
    if (HTaskInfo* info = r.task->RefreshInfo(); info && UpdateRow(r.item, info))
      m_tree->RepaintIndex(m_model->IndexFromItem(r.item, 0));
  UpdateDetail();
  UpdateButtons();
}

// Keeps the first index of each row: cells (2,0), (2,1) and (5,0) become two entries, for rows 2
// and 5. Without this a task could be cancelled or queued once per selected cell.
void HPatientTaskMngTabPage::GetSelectedRows(std::vector<HModelIndex>& out) const {
  out.clear();
  for (const HModelIndex& index : m_tree->SelectedIndexes())
    if (std::none_of(out.begin(), out.end(), [&](const HModelIndex& kept) { return kept.Row() == index.Row(); }))
      out.push_back(index);
}

// Answers from a kept copy until something marks it dirty. Code that changes the selection, the
// row order or the model must set m_selectionDirty, or the buttons will act on old rows.
void HPatientTaskMngTabPage::GetSelection(std::vector<HModelIndex>& out) {
  if (m_selectionDirty) {
    GetSelectedRows(m_selection);
    m_selectionDirty = false;
  }
  out = m_selection;
}

std::vector<HTaskObject*> HPatientTaskMngTabPage::SelectedTasks() {
  std::vector<HModelIndex> rows;
  GetSelection(rows);
  std::vector<HTaskObject*> tasks;
  for (const HModelIndex& index : rows)
    if (HTreeWidgetItem* item = m_model->ItemFromIndex(index); item && item->GetUserData())
      tasks.push_back(static_cast<HTaskObject*>(item->GetUserData()));
  return tasks;
}

// Null clears the label. A failed task adds its message on a second line, and the label is set
// only when its text differs.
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
  // Details are shown for exactly one selected row; with none or several the label is emptied.
  ShowDetail(m_tree->SelectedRowCount() == 1 && chosen.size() == 1 ? chosen[0]->RefreshInfo() : nullptr);
}

bool HPatientTaskMngTabPage::AnyRetryable() const {
  for (const HTaskObjectItem& r : m_rows)
    if (r.task->CanRetry(true)) return true;
  return false;
}

// Cancel and Retry are each on only if every chosen task allows it: one task among three that
// can't be cancelled turns Cancel off, while Retry is judged apart.
void HPatientTaskMngTabPage::UpdateButtons() {
  const std::vector<HTaskObject*> chosen = SelectedTasks();
  bool cancel = !chosen.empty(), retry = !chosen.empty();
  for (HTaskObject* task : chosen) {
    if (!cancel && !retry) break;
    cancel = cancel && task->CanCancel(true);
    retry = retry && task->CanRetry(true);
  }
  // With nothing selected, Retry may stand for all rows, if the page permits that and at least one
  // row can be retried. RetrySelected follows the same rule.
  if (chosen.empty()) retry = RetriesWithoutSelection() && AnyRetryable();
  const struct {
    int32_t id;
    bool on;
  } states[] = {{m_spec.cancelId, cancel}, {m_spec.retryId, retry}, {m_spec.selectAllId, RowCount() > 0}};
  for (const auto& st : states)
    if (HButton* b = GetButton(st.id); b->IsOwnEnabled() != st.on) b->SetEnabled(st.on);
}

void HPatientTaskMngTabPage::CancelSelected() {
  const std::vector<HTaskObject*> chosen = SelectedTasks();
  for (HTaskObject* task : chosen) task->RequestCancel();
  // Shows the new states at once instead of at the next idle tick, and drops rows whose tasks are
  // already cancelled or gone.
  ApplyChanges(chosen);
  // After ApplyChanges, whose UpdateButtons may have just switched it on. It stays off until the
  // buttons are next updated, so a second click does not repeat the request.
  GetButton(m_spec.cancelId)->SetEnabled(false);
}

void HPatientTaskMngTabPage::RetrySelected() {
  HTaskMng* tasks = GetTaskMng();
  // Checked before anything is queued, so a refused retry leaves the tasks as they were.
  if (tasks->IsCineStorageRunning()) {
    ShowMessageBoxUi(Translate("Cine storage is running, please retry later."), Translate("Warning"));
    return;
  }
  // The tree's selection as it is now, not the kept one.
  std::vector<HModelIndex> rows;
  GetSelectedRows(rows);
  std::vector<HTaskObject*> chosen;
  for (auto it = rows.rbegin(); it != rows.rend(); ++it)
    if (HTreeWidgetItem* item = m_model->ItemFromIndex(*it); item && item->GetUserData()) {
      auto* task = static_cast<HTaskObject*>(item->GetUserData());
      tasks->QueueRetry(task);
      chosen.push_back(task);
    }
  // Only when no row is selected at all. CanRetry is asked here because these rows were not
  // chosen, and Retry is already on when just one of them qualifies.
  if (rows.empty() && RetriesWithoutSelection())
    for (const HTaskObjectItem& r : m_rows)
      if (r.task->CanRetry(true)) {
        tasks->QueueRetry(r.task);
        chosen.push_back(r.task);
      }
  // Sent once, after the whole batch has been queued.
  tasks->SubmitQueued();
  // The rows show the tasks' new state at once (a worker without a thread
  // has even run them by now).
  ApplyChanges(chosen);
  GetButton(m_spec.retryId)->SetEnabled(false);
}

// The button has already flipped: the first click turns its state from true to false, so SelectAll
// gets true. The next click turns it back and clears the selection.
void HPatientTaskMngTabPage::ToggleSelectAll() {
  m_selectionDirty = true;
  // Off ("Deselect All" shown) after a click that chose every row.
  m_tree->SelectAll(!m_selectButton->GetState());
  UpdateDetail();
  UpdateButtons();
}

void HPatientTaskMngTabPage::OnChildMail(HChildMessage& record) {
  if (record.mailId == WN_CLICK) {
    HButton* b = GetButton(record.senderId);
    // A click from a disabled button is dropped. Senders that are not in the button list give null
    // and go on to the checks below.
    if (b && !b->IsOwnEnabled()) return;
    if (record.senderId == m_spec.cancelId) return CancelSelected();
    if (record.senderId == m_spec.retryId) return RetrySelected();
    if (record.senderId == m_spec.selectAllId) return ToggleSelectAll();
  }
  // The tree's notices of a changed selection.
  const int32_t notice = record.mailId;
  const bool selection = notice == TV_ACTIVATED || notice == TV_ROW_SELECTED || notice == TV_CLICK_BELOW_ROWS;
  if (record.senderId == m_spec.treeId && selection) {
    m_selectionDirty = true;
    UpdateDetail();
    UpdateButtons();
    return;
  }
  HAbstractPage::OnChildMail(record);
}

HStorageTabPage::HStorageTabPage() : HPatientTaskMngTabPage(kStorageSpec) {}

HPrintTabPage::HPrintTabPage() : HPatientTaskMngTabPage(kPrintSpec) {}

// Type 4 is not in kListedTypes, so such a task gets a row only as part of a listed job, never as
// a root of its own.
bool HPrintTabPage::AcceptsTask(HTaskObject* task) const { return task && task->GetType() == 4; }

HMediaStoreTabPage::HMediaStoreTabPage() : HPatientTaskMngTabPage(kMediaSpec) {}

// ---------------------------------------------------------- the dialog

HPatientTaskMngLayout::HPatientTaskMngLayout() : factory(GetDialogFactory(0)) {
  // Every entry gets the same function, so whichever language index the dialog picks, there is a
  // builder to call.
  for (Builder& b : builders) b = &HPatientTaskMngLayout::Build;
}

void HPatientTaskMngLayout::Build(HPatientTaskMngLayout* layout, HPatientTaskMngDlg* dialog) {
  layout->dialog = dialog;
  HCtrlAbstractFactory* f = layout->factory;
  layout->exitButton = MakeShownButton(f, dialog, HPatientTaskMngDlg::kExitId, 670, 620, 150, 45, "Exit", 7);
  dialog->AddButton(layout->exitButton);
  // The three pages go into the page control in their order; the first one
  // added becomes current at once and loads its rows. The print and media
  // pages are taken away again: only the storage page stays, shown without
  // its tab.
  layout->pageCtrl = f->CreatePageCtrl(dialog, HPatientTaskMngDlg::kPageCtrlId, 20, 30, 981, 561);
  layout->pageCtrl->SetFocusIndex(1);
  layout->storagePage = new HStorageTabPage;
  layout->printPage = new HPrintTabPage;
  layout->mediaPage = new HMediaStoreTabPage;
  for (HPatientTaskMngTabPage* page : {static_cast<HPatientTaskMngTabPage*>(layout->storagePage),
                                       static_cast<HPatientTaskMngTabPage*>(layout->printPage),
                                       static_cast<HPatientTaskMngTabPage*>(layout->mediaPage)}) {
    // Before AddPage, because adding the first page makes it current and builds its content right
    // away.
    page->SetLayout(layout);
    layout->pageCtrl->AddPage(Translate(page->Spec().caption), page);
  }
  layout->pageCtrl->RemovePage(layout->mediaPage);
  // RefreshPages tests these pointers, so a page that was taken away must be null.
  layout->mediaPage = nullptr;
  layout->pageCtrl->RemovePage(layout->printPage);
  layout->printPage = nullptr;
  layout->pageCtrl->Show();
  if (HPageTab* tab = layout->pageCtrl->GetCurrentTab()) {
    tab->SetShownFlag(false);
    // Not shown again when the dialog shows its children.
    tab->SetVisibleFlag(false);
    tab->Hide();
  }
  layout->serviceButton = MakeShownButton(f, dialog, HPatientTaskMngDlg::kServiceId, 20, 610, 150, 45,
                                          "Service Setting", 6);
  layout->serviceButton->SetVisibleFlag(false);
  layout->serviceButton->Hide();
  // Hidden, yet still registered: the power-off branch of OnMail looks this button up by id and
  // uses it without a null check.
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
  // These ticks are what keeps the rows current; the destructor ends the subscription.
  SubscribeMail(LOOP_MAIL_IDLE_TICKS, ANY_SENDER);
}

HPatientTaskMngDlg::~HPatientTaskMngDlg() {
  UnsubscribeMail(LOOP_MAIL_IDLE_TICKS, ANY_SENDER);
  // Clears the pointer only if it still names this dialog, so a newer one stays reachable through
  // Current.
  if (g_openTasks == this) g_openTasks = nullptr;
}

HPatientTaskMngDlg* HPatientTaskMngDlg::Current() { return g_openTasks; }

HButton* HPatientTaskMngDlg::GetButton(int32_t id) const { return FindButton(m_buttons, id); }

// The changes are taken from the manager once per tick and the same list is given to each active
// page. Pages set to null by the layout are skipped.
void HPatientTaskMngDlg::RefreshPages() {
  std::vector<HTaskObject*> changed;
  GetTaskMng()->TakeChangedTasks(changed);
  // Only a page that is current has rows to follow.
  for (HPatientTaskMngTabPage* page : {static_cast<HPatientTaskMngTabPage*>(m_layout->mediaPage),
                                       static_cast<HPatientTaskMngTabPage*>(m_layout->storagePage),
                                       static_cast<HPatientTaskMngTabPage*>(m_layout->printPage)})
    if (page && page->IsActive()) page->ApplyChanges(changed);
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
      // Freezes imaging first, then closes the USB probes, and raises the power line last, once
      // both have been asked for. The local object serves only as the mail's sender.
      HObjectDefault sender;
      sender.SendMail(IMAGING_SYSTEM_ID, IMAGING_MAIL_FREEZE, 1, 1);
      HProbeLink::GetInstance().CloseUsbProbes();
      RaiseInterrupt(kPowerOffLine);
      return;
    }
  }
  HBaseDialog::OnChildMail(record);
}
