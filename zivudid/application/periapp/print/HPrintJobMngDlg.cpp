/*
 * Shows the print jobs a monitor has collected and lets the user delete or restart the selected
 * one. Attach starts the monitor's worker and a timer that starts it again; the worker's notice
 * arrives in OnMail, and Rebuild fills the list from a copy of the jobs. Rows and m_jobIds are
 * filled together, so a row index also finds the job's id. Button clicks come through OnChildMail
 * to ControlSelectedJob, which calls the spooler and asks for a fresh list.
 */
#include "zivudid/application/periapp/print/HPrintJobMngDlg.h"

#include <atomic>
#include <string>

#include "zivudid/application/periapp/print/HPrinterJobMonitor.h"
#include "zivudid/framework/arch/HMsgManager.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HListItem.h"
#include "zivudid/framework/widgets/HListView.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"
#include "zivudid/peripheral/Print/localprint/HLocalPrintDC.h"

namespace {
// The width centres the dialog on the screen: (1368 - 1024) / 2 = 172 from the left edge.
constexpr int32_t kScreenW = 1368, kDialogW = 1024, kDialogH = 768;
std::atomic<int32_t> g_openDialogs{0};
}  // namespace

int32_t HPrintJobMngDlg::OpenCount() { return g_openDialogs.load(); }

HPrintJobMngDlg::HPrintJobMngDlg(HObject* parent)
    : HBaseDialog(parent, kId, (kScreenW - kDialogW) / 2, 0, kDialogW, kDialogH, GetDialogFactory(0)) {
  CreateChildMailQueue(8);
  SetTitle(Translate("Print job manage"));
  HCtrlAbstractFactory* f = GetDialogFactory(0);
  HLabel* label = f->CreateLabel(this, kTitleLabel, 20, 40, 191, 23);
  label->SetText(Translate("Print job manage"));
  label->Show();
  m_list = f->CreateListView(this, kJobList, 20, 78, 984, 597);
  m_list->SetSelectionMode(1);
  // Four equal columns; a list width of 984 gives 246 each.
  const auto quarter = static_cast<int16_t>(m_list->GetWidth() / 4);
  const int16_t widths[] = {quarter, quarter, quarter, quarter};
  const char* titles[] = {Translate("Document Name"), Translate("Status"), Translate("Printer"), Translate("Time Date")};
  m_list->SetHeaderTitles(4, widths, titles);
  m_list->Show();
  const struct {
    int32_t id, x;
    const char* text;
  } buttons[] = {{kOkButton, 780, "OK"},
                 {kRefreshButton, 324, "Refresh jobs"},
                 {kDeleteButton, 20, "Delete"},
                 {kRestartButton, 172, "Restart"}};
  for (const auto& b : buttons) {
    HButton* button = f->CreateButton(this, b.id, b.x, 700, 130, 45);
    button->SetText(Translate(b.text));
    button->Show();
    m_buttons.push_back(button);
  }
  SubscribeMail(MAIL_PRINT_JOB_NOTICE, ANY_SENDER);
  ++g_openDialogs;
  // No row exists yet, so Delete and Restart have nothing to act on until Rebuild or a selection
  // enables them.
  SetJobButtonsEnabled(false);
}

HPrintJobMngDlg::~HPrintJobMngDlg() {
  --g_openDialogs;
  UnsubscribeMail(MAIL_PRINT_JOB_NOTICE, ANY_SENDER);
  // Ends the timer, so that no tick reaches a dialog that is going away. The monitor is left
  // alone, as its worker belongs to it.
  Stop();
}

HButton* HPrintJobMngDlg::GetButton(int32_t id) const {
  for (HButton* b : m_buttons)
    if (b->GetObjectId() == id) return b;
  return nullptr;
}

void HPrintJobMngDlg::Show() {
  HBaseDialog::Show();
  // The worker refreshes the list by itself: "Refresh jobs" stays hidden.
  if (HButton* refresh = GetButton(kRefreshButton)) {
    refresh->SetShownFlag(false);
    refresh->Hide();
  }
}

void HPrintJobMngDlg::SetJobButtonsEnabled(bool enabled) {
  for (int32_t id : {kDeleteButton, kRestartButton})
    if (HButton* b = GetButton(id)) b->SetEnabled(enabled);
}

void HPrintJobMngDlg::Attach(HPrinterJobMonitor* monitor) {
  m_monitor = monitor;
  // A null monitor starts no timer, and Rebuild then shows an empty list.
  if (!m_monitor) return;
  m_monitor->Start();
  Start(kRefreshMicroseconds, false);
}

void HPrintJobMngDlg::OnInterrupt() {
  // Start does nothing while a worker still runs, so a slow spooler makes ticks pass unused
  // instead of piling up workers.
  if (m_monitor) m_monitor->Start();
}

// The current row counts only if it is also selected; otherwise the answer is -1.
int32_t HPrintJobMngDlg::SelectedIndex() const {
  HListItem* row = m_list->GetCurrentItem();
  if (!row || !row->IsSelected()) return -1;
  return m_list->GetItemIndex(row);
}

void HPrintJobMngDlg::Rebuild() {
  m_list->DeleteAllItems();
  m_jobIds.clear();
  if (m_monitor)
    for (const HPrinterJobMonitor::PRINTER_JOB& job : m_monitor->GetJobs()) {
      const char* texts[] = {job.document.c_str(), job.status.c_str(), job.printer.c_str(), job.time.c_str()};
      auto* row = new HListItem(4, texts);
      row->SetOwner(m_list);
      m_list->InsertItem(row, -1);
      m_jobIds.push_back(job.jobId);
    }
  m_list->Refresh(0);
  const auto rows = static_cast<int32_t>(m_jobIds.size());
  if (rows == 0) {
    SetJobButtonsEnabled(false);
    // Nothing waits any more: the manager's jobs-pending flag goes.
    PostToAppThread(MAIL_PRINT_JOB_NOTICE, PRINT_JOB_NOTICE_PENDING, 0);
    return;
  }
  // The selection is kept by position, not by job: with row 4 remembered and 3 rows left, row 2 is
  // selected.
  if (m_selectedRow > rows - 1) m_selectedRow = rows - 1;
  if (m_selectedRow < 0) m_selectedRow = 0;
  m_list->SetCurSel(m_selectedRow, true);
  SetJobButtonsEnabled(SelectedIndex() >= 0);
}

void HPrintJobMngDlg::ControlSelectedJob(int32_t command) {
  const int32_t index = SelectedIndex();
  // The index comes from the list and the id from m_jobIds, so it is checked against the ids
  // before use.
  if (index < 0 || index >= static_cast<int32_t>(m_jobIds.size())) return;
  const char* printer = m_list->GetItemText(kPrinterColumn, index);
  std::string name = printer ? printer : "";
  if (name.size() > 255) name.resize(255);
  // A printer no longer there, or a job already gone, leaves the queues as
  // they are; the next list shows what is there.
  GetPrintSpooler().ControlJob(name, m_jobIds[static_cast<size_t>(index)], command);
  // Asks for a new list at once instead of waiting for the next tick; if a worker is still
  // running, the tick has to do it.
  if (m_monitor) m_monitor->Start();
}

void HPrintJobMngDlg::OnMail(HMessage& record) {
  if (record.mailId == MAIL_PRINT_JOB_NOTICE) {
    // The pending notice that Rebuild posts for an empty list has the same mail id. Rebuilding on
    // that one too would make an empty list post it again without end.
    if (record.param == PRINT_JOB_NOTICE_LIST) Rebuild();
    return;
  }
  HBaseDialog::OnMail(record);
}

void HPrintJobMngDlg::OnChildMail(HChildMessage& record) {
  if (record.senderId == kJobList && record.mailId == LV_MAIL_SELECTION) {
    const auto row = static_cast<int32_t>(record.data);
    // A negative row means that nothing is selected. m_selectedRow keeps its old value, so the
    // next Rebuild selects that position again.
    if (row < 0) {
      SetJobButtonsEnabled(false);
      return;
    }
    m_selectedRow = row;
    SetJobButtonsEnabled(true);
    return;
  }
  if (record.mailId == WN_CLICK) {
    switch (record.senderId) {
      case kDeleteButton:
        ControlSelectedJob(SPOOL_JOB_DELETE);
        return;
      case kRestartButton:
        ControlSelectedJob(SPOOL_JOB_RESTART);
        return;
      case kOkButton:
        EndDialog(DIALOG_OK);
        return;
      default:
        break;
    }
  }
  HBaseDialog::OnChildMail(record);
}
