#pragma once
// "Print job manage": the jobs waiting in every printer's queue, with Delete
// and Restart for the selected one. The monitor's worker collects the jobs
// every 2 seconds and the list is rebuilt from what it reports; an empty
// list tells the print service manager that no job is pending.
#include <cstdint>
#include <vector>

#include "src/kernel/HInterrupt.h"
#include "zivudid/framework/widgets/HBaseDialog.h"

class HButton;
class HListView;
class HPrinterJobMonitor;

class HPrintJobMngDlg : public HBaseDialog, public HInterrupt {
 public:
  static constexpr int32_t kId = 390;
  enum ControlId : int32_t {
    kTitleLabel = 32768,
    kJobList = 32769,
    kOkButton = 32770,
    kRefreshButton = 32771,
    kDeleteButton = 32772,
    kRestartButton = 32773,
  };
  static constexpr uint32_t kRefreshMicroseconds = 2000000;
  enum ListColumn : int32_t { kDocumentColumn = 0, kStatusColumn = 1, kPrinterColumn = 2, kTimeColumn = 3 };

  explicit HPrintJobMngDlg(HObject* parent);
  ~HPrintJobMngDlg() override;
  const char* GetClassName() const override { return "HPrintJobMngDlg"; }
  // The manager's monitor (not owned): its worker starts now and every
  // 2 seconds from now on.
  void Attach(HPrinterJobMonitor* monitor);
  void OnMail(HMessage& record) override;
  void OnChildMail(HChildMessage& record) override;
  void OnInterrupt() override;
  void Show() override;

  HListView* GetList() const { return m_list; }
  HButton* GetButton(int32_t id) const;
  const std::vector<int32_t>& GetJobIds() const { return m_jobIds; }
  int32_t GetSelectedRow() const { return m_selectedRow; }
  // Rebuilds the list from the monitor's last list.
  void Rebuild();
  // Deletes (5) or restarts (4) the selected row's job.
  void ControlSelectedJob(int32_t command);
  // Open job manager dialogs, process-wide.
  static int32_t OpenCount();

 private:
  void SetJobButtonsEnabled(bool enabled);
  int32_t SelectedIndex() const;

  HListView* m_list = nullptr;
  std::vector<HButton*> m_buttons;
  int32_t m_selectedRow = 0;
  std::vector<int32_t> m_jobIds;
  HPrinterJobMonitor* m_monitor = nullptr;
};
