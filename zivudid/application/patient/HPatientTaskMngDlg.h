#pragma once
// "Task Management": the background tasks that copy, back up, restore and
// send exams, one row per exam, with their progress and state, followed on
// the loop's idle ticks; the user cancels or retries the chosen ones.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "zivudid/framework/widgets/HBaseDialog.h"
#include "zivudid/framework/widgets/HPageCtrl.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"

#include "zivudid/framework/widgets/HItemData.h"

class HBoolButton;
class HButton;
class HCtrlAbstractFactory;
class HLabel;
class HNewTreeView;
class HTaskInfo;
class HTaskObject;
class HTreeModel;
class HTreeWidgetItem;

// The texts of a task row's cells.
std::string TaskProgressText(double progress);
const char* TaskTypeText(int32_t type);
const char* TaskStateText(int32_t state);

class HPatientTaskMngLayout;
class HPatientTaskMngDlg;

// What tells the task pages apart: their ids and the places of their
// controls.
struct HTaskPageSpec {
  int32_t pageId, retryId, selectAllId, cancelId, treeId, detailId;
  int32_t treeX, treeY, treeW, treeH, treeFocus;
  int32_t cancelX, retryX, selectX, buttonY;
  int32_t detailX, detailY, detailW, detailH;
  const char* caption;
};

// A page of the task dialog: one row per task the page takes, with its
// progress and state, followed on the dialog's refreshes; the user cancels
// or retries the chosen rows. The rows are the items of a tree model of the
// page's own (made anew with each load), shown by a tree view that the user
// sorts by its headers. The subclasses decide which tasks a page takes. A
// page has its controls and rows only while it is its page control's current
// page: it builds and loads them when it becomes current and drops them when
// it is left, keeping its column widths.
class HPatientTaskMngTabPage : public HAbstractPage {
 public:
  // A row: its task (not owned) and its item (the model's).
  struct HTaskObjectItem {
    HTaskObject* task;
    HTreeWidgetItem* item;
  };
  // The role under which the status cell also holds the state code.
  static constexpr int32_t kStateRole = ROLE_RECORD;
  static constexpr int32_t kColumnCount = 8;
  // The per-user column widths, one key per column number after it.
  static constexpr const char* kWidthsKey = "TAG_PtTaskTreeViewGUID";

  explicit HPatientTaskMngTabPage(const HTaskPageSpec& spec);
  // Keeps the column widths of a page still current.
  ~HPatientTaskMngTabPage() override;
  // Becoming current: the controls, then the rows.
  void CreateContent() override;
  // Left, taken away or closed: the column widths are kept, then no rows
  // and no model remain; the control deletes the controls next.
  void ReleaseContent() override;
  void OnChildMail(HChildMessage& record) override;
  // A re-sort of the page's model: the row list follows the new order.
  void OnMail(HMessage& record) override;
  const HTaskPageSpec& Spec() const { return m_spec; }
  void SetLayout(HPatientTaskMngLayout* layout) { m_layout = layout; }

  // Every row anew from the task manager's jobs.
  void LoadTasks();
  void SetupTree();
  // The rows of a job's exams (its direct children) that the page takes.
  void AddTaskRows(HTaskObject* task);
  // What changed since the last refresh: rows of tasks that went leave, the
  // others show their state; nothing when the page takes none of them.
  void ApplyChanges(const std::vector<HTaskObject*>& changed);
  // Rows of cancelled tasks (and of tasks the manager no longer holds) leave,
  // each run of adjacent ones together.
  void PurgeCancelledRows();
  virtual void SaveColumnWidths();
  virtual bool AcceptsTaskType(int32_t type) const = 0;
  virtual bool AcceptsTask(HTaskObject* task) const = 0;

  // One index per selected row, in the order the tree gives its cells.
  void GetSelectedRows(std::vector<HModelIndex>& out) const;
  // The selection kept since the last change the tree told of.
  void GetSelection(std::vector<HModelIndex>& out);
  virtual void UpdateButtons();
  void UpdateDetail();
  void ShowDetail(HTaskInfo* info);
  void CancelSelected();
  void RetrySelected();
  void ToggleSelectAll();

  HNewTreeView* GetTree() const { return m_tree; }
  HTreeModel* GetModel() const { return m_model; }
  HButton* GetButton(int32_t id) const;
  HLabel* GetDetail() const { return m_detail; }
  int32_t RowCount() const;
  // A cell's display text; empty off the rows.
  std::string CellText(int32_t row, int32_t column) const;
  // The task of a row; none when the row is not a task's.
  HTaskObject* TaskOfRow(int32_t row) const;
  const std::vector<HTaskObjectItem>& Rows() const { return m_rows; }

 protected:
  // Whether Retry with no row chosen retries every listed task that can be.
  virtual bool RetriesWithoutSelection() const { return false; }
  // Whether any listed task can be retried.
  bool AnyRetryable() const;

 private:
  void FillRow(HTreeWidgetItem* item, HTaskInfo* info);
  // True when a cell showed something else before.
  bool UpdateRow(HTreeWidgetItem* item, HTaskInfo* info);
  std::vector<HTaskObject*> SelectedTasks();
  // The row list in the model's row order (the user may have sorted it).
  void SyncRowList();
  HTaskPageSpec m_spec;
  HPatientTaskMngLayout* m_layout = nullptr;
  HNewTreeView* m_tree = nullptr;
  HTreeModel* m_model = nullptr;
  HLabel* m_detail = nullptr;
  std::vector<HButton*> m_buttons;
  std::map<HTaskObject*, HTreeWidgetItem*> m_rowMap;
  std::vector<HTaskObjectItem> m_rows;
  bool m_selectionDirty = true;
  std::vector<HModelIndex> m_selection;
  HBoolButton* m_selectButton = nullptr;
};

// The page of every task ("Storage Task").
class HStorageTabPage : public HPatientTaskMngTabPage {
 public:
  enum Id : int32_t {
    kPageId = 32770, kRetryId = 32771, kSelectAllId = 32772, kCancelId = 32773, kTreeId = 32774, kDetailId = 32775,
  };
  HStorageTabPage();
  const char* GetClassName() const override { return "HStorageTabPage"; }
  bool AcceptsTaskType(int32_t) const override { return true; }
  bool AcceptsTask(HTaskObject*) const override { return true; }

 protected:
  bool RetriesWithoutSelection() const override { return true; }
};

// Print jobs and their prints ("Print Task").
class HPrintTabPage : public HPatientTaskMngTabPage {
 public:
  enum Id : int32_t {
    kPageId = 32776, kRetryId = 32777, kCancelId = 32778, kSelectAllId = 32779, kTreeId = 32780, kDetailId = 32781,
  };
  HPrintTabPage();
  const char* GetClassName() const override { return "HPrintTabPage"; }
  bool AcceptsTaskType(int32_t type) const override { return type == 4 || type == 10 || type == 12; }
  bool AcceptsTask(HTaskObject* task) const override;

 protected:
  bool RetriesWithoutSelection() const override { return true; }
};

// The media page takes no task: which belong there is not settled, and the
// dialog leaves it out.
class HMediaStoreTabPage : public HPatientTaskMngTabPage {
 public:
  enum Id : int32_t {
    kPageId = 32782, kRetryId = 32783, kCancelId = 32784, kSelectAllId = 32785, kTreeId = 32786, kDetailId = 32787,
  };
  HMediaStoreTabPage();
  const char* GetClassName() const override { return "HMediaStoreTabPage"; }
  bool AcceptsTaskType(int32_t) const override { return false; }
  bool AcceptsTask(HTaskObject*) const override { return false; }
};

// The dialog's layout: its controls and pages, built by the language's
// builder (every language the same).
class HPatientTaskMngLayout {
 public:
  using Builder = void (*)(HPatientTaskMngLayout* layout, HPatientTaskMngDlg* dialog);
  static constexpr int32_t kLanguages = 17;
  HPatientTaskMngLayout();
  static void Build(HPatientTaskMngLayout* layout, HPatientTaskMngDlg* dialog);

  Builder builders[kLanguages];
  HCtrlAbstractFactory* factory;
  HButton* serviceButton = nullptr;
  HButton* exitButton = nullptr;
  HPageCtrl* pageCtrl = nullptr;
  HStorageTabPage* storagePage = nullptr;
  HPrintTabPage* printPage = nullptr;
  HMediaStoreTabPage* mediaPage = nullptr;
  HPatientTaskMngDlg* dialog = nullptr;
  int32_t languageIndex = 0;
};

class HPatientTaskMngDlg : public HBaseDialog {
 public:
  static constexpr int32_t kObjectId = 1375;
  static constexpr int32_t kWidth = 1020, kHeight = 700;
  enum Id : int32_t { kExitId = 32768, kPageCtrlId = 32769, kServiceId = 32788, kExitAppId = 32896 };
  HPatientTaskMngDlg();
  const char* GetClassName() const override { return "HPatientTaskMngDlg"; }
  void OnMail(HMessage& record) override;
  void OnChildMail(HChildMessage& record) override;
  // The changed tasks onto the page; nothing when none changed.
  void RefreshPages();
  // The dialog open now; none when closed.
  static HPatientTaskMngDlg* Current();
  ~HPatientTaskMngDlg() override;
  HStorageTabPage* GetPage() const { return m_layout->storagePage; }
  HPatientTaskMngLayout* GetLayout() const { return m_layout.get(); }
  HButton* GetButton(int32_t id) const;
  // The dialog's own buttons, kept by the layout's build.
  void AddButton(HButton* button) { m_buttons.push_back(button); }

 private:
  std::unique_ptr<HPatientTaskMngLayout> m_layout;
  std::vector<HButton*> m_buttons;
};
