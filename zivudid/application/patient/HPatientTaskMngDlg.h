#pragma once
// "Task Management": the background tasks that copy, back up, restore and
// send exams, one row per exam, with their progress and state, followed on
// the loop's idle ticks; the user cancels or retries the chosen ones.
#include <cstdint>
#include <string>
#include <vector>

#include "zivudid/framework/widgets/HBaseDialog.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"

class HButton;
class HLabel;
class HListView;
class HTaskInfo;
class HTaskObject;

// The texts of a task row's cells.
std::string TaskProgressText(double progress);
const char* TaskTypeText(int32_t type);
const char* TaskStateText(int32_t state);

// The page of every task ("Storage Task"): the rows, the detail line and
// the three buttons.
class HStorageTabPage : public HPanelCtrl {
 public:
  enum Id : int32_t {
    kPageId = 32770, kRetryId = 32771, kSelectAllId = 32772, kCancelId = 32773, kTreeId = 32774, kDetailId = 32775,
  };
  static constexpr int32_t kColumnCount = 8;
  HStorageTabPage(HObject* parent, int32_t x, int32_t y, int32_t w, int32_t h);
  const char* GetClassName() const override { return "HStorageTabPage"; }
  void OnChildMail(HChildMessage& record) override;

  // Every row anew from the task manager's jobs.
  void LoadTasks();
  // What changed since the last call: rows of tasks that went (cancelled,
  // or deleted by the manager) leave, the others show their state.
  void ApplyChanges(const std::vector<HTaskObject*>& changed);
  void UpdateButtons();
  void UpdateDetail();
  void CancelSelected();
  void RetrySelected();
  void ToggleSelectAll();

  HListView* GetList() const { return m_list; }
  HButton* GetButton(int32_t id) const;
  HLabel* GetDetail() const { return m_detail; }
  // The task of a row; none when the row is not a task's.
  HTaskObject* TaskOfRow(int32_t row) const;

 private:
  std::vector<HTaskObject*> SelectedTasks() const;
  void FillRow(int32_t row, HTaskObject* task);
  HListView* m_list = nullptr;
  HLabel* m_detail = nullptr;
  std::vector<HButton*> m_buttons;
  bool m_selectAllOn = true;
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
  HStorageTabPage* GetPage() const { return m_page; }
  HButton* GetButton(int32_t id) const;

 private:
  HStorageTabPage* m_page = nullptr;
  std::vector<HButton*> m_buttons;
};
