// "Task Management" on the headless desktop over the background-task
// manager (its worker running jobs at once, on this thread): a row per exam
// of a backup or send job and none for other jobs, the cells' texts, the
// detail line of a failed exam, and Retry that runs a failed exam again.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "WidgetHarness.h"
#include "support/TempRoot.h"
#include "src/kernel/HLoopMails.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/application/patient/HPatientApp.h"
#include "zivudid/application/patient/HPatientTaskMngDlg.h"
#include "zivudid/component/patient/HPatientTransfer.h"
#include "zivudid/framework/commontool/tasks/HTaskMng.h"
#include "zivudid/framework/commontool/tasks/HUserConvention.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HItemSelectionModel.h"
#include "zivudid/framework/widgets/HNewTreeView.h"
#include "zivudid/framework/widgets/HTreeModel.h"
#include "zivudid/framework/widgets/HTypedListCells.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"

namespace {

// One exam of a job: it fails as often as it is told, then succeeds.
class ExamTask : public HTaskObject {
 public:
  ExamTask(HTaskObject* parent, const char* id, int failures) : HTaskObject(parent, nullptr), m_failures(failures) {
    auto* info = new HPatientTaskInfo(this, GetCreationTime());
    info->patientId = id;
    info->patientName = std::string("Dog ") + id;
    info->destination = "USB(F:)";
    info->value = 2;
    SetTaskInfo(info);
    SetPermissions(true, false, true);
  }
  bool Execute() override {
    HTaskObject::Execute();
    if (m_failures-- > 0)
      SetState(TASK_FAILED, "Disk full", -1.0, nullptr, false);
    else
      SetState(TASK_SUCCESS, nullptr, 1.0, nullptr, false);
    return true;
  }

 private:
  int m_failures;
};

HTaskObject* Job(int32_t type, std::vector<std::pair<const char*, int>> exams) {
  auto* job = new HTaskObject(nullptr, nullptr);
  job->SetType(type);
  for (const auto& [id, failures] : exams) job->AddChild(new ExamTask(job, id, failures), int32_t(exams.size()), 0.0);
  job->SetPermissionsAndPropagate(true, false, true);
  return job;
}

class TaskManagement : public WidgetHarness {
 protected:
  TaskManagement() {
    // The column widths go to the user's settings file: one of this case's
    // own, since other test programs run beside it and save the dialog's
    // widths into the build tree's file between this case's save and read.
    GetUserConvention().Reopen();
    DestroyTaskMng();
    GetTaskMng()->StartWorker(false, nullptr);
  }
  ~TaskManagement() override {
    GetTaskMng()->StopWorker(false);
    DestroyTaskMng();
  }
  struct ReopenAfterwards {
    ~ReopenAfterwards() { GetUserConvention().Reopen(); }
  } m_reopen;
  TempRoot m_settingsRoot;
  static std::vector<std::string> Row(HPatientTaskMngTabPage* page, int32_t row) {
    std::vector<std::string> cells;
    for (int32_t c = 0; c < HStorageTabPage::kColumnCount - 1; ++c) cells.push_back(page->CellText(row, c));
    return cells;
  }
  // The user's choice of rows as the tree makes it: the selection, then its
  // notice to the page.
  static void Choose(HPatientTaskMngTabPage* page, int32_t row, bool on, bool add = false) {
    HNewTreeView* tree = page->GetTree();
    const HModelIndex index = tree->GetModel()->Index(row, 0, tree->GetRootIndex());
    if (add || !on)
      tree->GetSelectionModel()->Select(index, (on ? SelSelect : SelDeselect) | SelRows);
    else
      tree->SetRowSelected(row, true);
    HChildMessage notice{page->Spec().treeId, TV_ROW_SELECTED, 0, 0, 0};
    page->OnChildMail(notice);
  }
  static void Click(HWidget* parent, int32_t id) {
    HChildMessage click{id, WN_CLICK, 0, 0, 0};
    parent->OnChildMail(click);
  }
};

TEST_F(TaskManagement, RowTextsFollowTheirTables) {
  const struct {
    double progress;
    const char* text;
  } progress[] = {{0.9999995, "100.0%"}, {0.5, "50.0%"}, {0.0, "0.0%"}, {1.0, "100.0%"}};
  for (const auto& p : progress) EXPECT_EQ(TaskProgressText(p.progress), p.text) << p.progress;
  const struct {
    int32_t type;
    const char* text;
  } types[] = {{0, "Backup"}, {1, "Backup"}, {2, "Restore"}, {4, "PtTask Send DCM"}, {5, "PtTask Online DCM Storage"},
               {7, "PtTask DICOMDIR"}, {9, "Send To"}, {10, "PtTask Sendto Printer"}, {11, ""}, {13, ""}, {-1, ""}};
  for (const auto& t : types) EXPECT_STREQ(TaskTypeText(t.type), t.text) << t.type;
  EXPECT_STREQ(TaskStateText(TASK_CANCELING), "Canceling#02");
  EXPECT_STREQ(TaskStateText(3), "Unknown");
}

TEST_F(TaskManagement, ExamsOfJobsAreRowsAndAFailedOneIsRetried) {
  ASSERT_TRUE(GetTaskMng()->AddTask(Job(TRANS_KIND_BACKUP, {{"VET-1", 0}, {"VET-2", 1}}), nullptr));
  // A job of another kind shows no rows of its own.
  ASSERT_TRUE(GetTaskMng()->AddTask(Job(13, {{"VET-9", 0}}), nullptr));
  HPatientTaskMngDlg dialog;
  HStorageTabPage* page = dialog.GetPage();
  ASSERT_EQ(page->RowCount(), 2);
  // The job's children from the last to the first.
  EXPECT_EQ(Row(page, 0), (std::vector<std::string>{"VET-2", "Dog VET-2", "USB(F:)", "0.0%", "Backup", "Failed", "2"}));
  EXPECT_EQ(Row(page, 1),
            (std::vector<std::string>{"VET-1", "Dog VET-1", "USB(F:)", "100.0%", "Backup", "Success#01", "2"}));
  // The status cell also holds the state code.
  HVariant code;
  page->GetModel()->RootItem()->Child(0)->Data(5, code, HPatientTaskMngTabPage::kStateRole);
  EXPECT_EQ(code.Value(), TASK_FAILED);
  // Nothing chosen: Retry takes every failed exam, Cancel nothing.
  EXPECT_TRUE(page->GetButton(HStorageTabPage::kRetryId)->IsOwnEnabled());
  EXPECT_FALSE(page->GetButton(HStorageTabPage::kCancelId)->IsOwnEnabled());
  EXPECT_STREQ(page->GetDetail()->GetText(), "");
  Choose(page, 0, true);
  EXPECT_STREQ(page->GetDetail()->GetText(), "Failed\nDisk full");
  // With the succeeded exam chosen too, nothing can be retried.
  Choose(page, 1, true, true);
  EXPECT_FALSE(page->GetButton(HStorageTabPage::kRetryId)->IsOwnEnabled());
  EXPECT_STREQ(page->GetDetail()->GetText(), "");
  Choose(page, 1, false);
  ASSERT_TRUE(page->GetButton(HStorageTabPage::kRetryId)->IsOwnEnabled());
  Click(page, HStorageTabPage::kRetryId);
  EXPECT_EQ(page->TaskOfRow(0)->GetState(), TASK_SUCCESS) << "run again";
  HMessage tick{};
  tick.mailId = LOOP_MAIL_IDLE_TICKS;
  dialog.OnMail(tick);
  EXPECT_EQ(Row(page, 0)[5], "Success#01");
  EXPECT_EQ(Row(page, 0)[3], "100.0%");
  EXPECT_FALSE(page->GetButton(HStorageTabPage::kRetryId)->IsOwnEnabled());
  // Select All chooses every row, and again none; the button shows the
  // text of its new state before its click reaches the page.
  auto* all = dynamic_cast<HBoolButton*>(page->GetButton(HStorageTabPage::kSelectAllId));
  ASSERT_NE(all, nullptr);
  EXPECT_STREQ(all->GetText(), "Select All");
  for (const auto& [rows, text] : {std::pair{2, "Deselect All"}, std::pair{0, "Select All"}}) {
    all->SetState(!all->GetState());
    Click(page, HStorageTabPage::kSelectAllId);
    EXPECT_EQ(page->GetTree()->SelectedRowCount(), rows);
    EXPECT_STREQ(all->GetText(), text);
  }
}

// A row's new texts are drawn: setting a cell's text alone leaves the old
// one on the screen, so the row showed the progress and state it had when
// the dialog opened.
TEST_F(TaskManagement, ARowWhoseTaskMovesOnIsDrawnAgain) {
  ASSERT_TRUE(GetTaskMng()->AddTask(Job(TRANS_KIND_BACKUP, {{"VET-2", 1}}), nullptr));
  HPatientTaskMngDlg dialog;
  HStorageTabPage* page = dialog.GetPage();
  HNewTreeView* tree = page->GetTree();
  ASSERT_EQ(page->RowCount(), 1);
  dialog.Show();
  Screen()->Repaint();
  ASSERT_TRUE(tree->DirtyRegion().IsEmpty());
  Click(page, HStorageTabPage::kRetryId);
  ASSERT_EQ(Row(page, 0)[5], "Success#01");
  EXPECT_FALSE(tree->DirtyRegion().IsEmpty()) << "the row is not drawn again";
  // A turn that changes nothing draws nothing.
  Screen()->Repaint();
  HMessage tick{};
  tick.mailId = LOOP_MAIL_IDLE_TICKS;
  dialog.OnMail(tick);
  EXPECT_TRUE(tree->DirtyRegion().IsEmpty());
}

// An exam still copying can be cancelled; its row says so until the task
// has ended as cancelled.
class RunningTask : public HTaskObject {
 public:
  explicit RunningTask(HTaskObject* parent, const char* id = "VET-7") : HTaskObject(parent, nullptr) {
    auto* info = new HPatientTaskInfo(this, GetCreationTime());
    info->patientId = id;
    SetTaskInfo(info);
  }
  bool Execute() override {
    HTaskObject::Execute();
    SetState(TASK_ACTIVE, nullptr, 0.5, nullptr, true);
    return true;
  }
};

TEST_F(TaskManagement, ARunningExamIsCancelled) {
  auto* job = new HTaskObject(nullptr, nullptr);
  job->SetType(TRANS_KIND_SEND_TO);
  job->AddChild(new RunningTask(job), 1, 0.0);
  job->SetPermissionsAndPropagate(true, false, true);
  ASSERT_TRUE(GetTaskMng()->AddTask(job, nullptr));
  HPatientTaskMngDlg dialog;
  HStorageTabPage* page = dialog.GetPage();
  ASSERT_EQ(page->RowCount(), 1);
  EXPECT_EQ(Row(page, 0)[3], "50.0%");
  EXPECT_EQ(Row(page, 0)[4], "Send To");
  Choose(page, 0, true);
  ASSERT_TRUE(page->GetButton(HStorageTabPage::kCancelId)->IsOwnEnabled());
  EXPECT_FALSE(page->GetButton(HStorageTabPage::kRetryId)->IsOwnEnabled());
  Click(page, HStorageTabPage::kCancelId);
  EXPECT_EQ(Row(page, 0)[5], "Canceling#02");
  EXPECT_FALSE(page->GetButton(HStorageTabPage::kCancelId)->IsOwnEnabled());
}

// Which rows each page takes from a send-to job of a print and a storage
// exam and a backup job: the storage page every exam, the print page only
// the print, the media page none; a grandchild never has a row.
TEST_F(TaskManagement, EachPageTakesItsOwnTasksRows) {
  auto* send = new HTaskObject(nullptr, nullptr);
  send->SetType(12);
  auto* print = new ExamTask(send, "VET-P", 0);
  print->SetType(4);
  auto* store = new ExamTask(send, "VET-S", 0);
  store->SetType(3);
  store->AddChild(new ExamTask(store, "VET-G", 0), 1, 0.0);
  send->AddChild(print, 2, 0.0);
  send->AddChild(store, 2, 0.0);
  send->SetPermissionsAndPropagate(true, false, true);
  ASSERT_TRUE(GetTaskMng()->AddTask(send, nullptr));
  ASSERT_TRUE(GetTaskMng()->AddTask(Job(TRANS_KIND_BACKUP, {{"VET-B", 0}}), nullptr));
  HPatientTaskMngDlg dialog;
  const auto ids = [](HPatientTaskMngTabPage* page) {
    std::vector<std::string> out;
    for (int32_t row = 0; row < page->RowCount(); ++row) out.push_back(page->CellText(row, 0));
    return out;
  };
  // The other pages in the dialog's page control; each loads its rows as it
  // becomes current.
  HPageCtrl* pages = dialog.GetLayout()->pageCtrl;
  ASSERT_NE(pages, nullptr);
  auto* printPage = new HPrintTabPage;
  auto* mediaPage = new HMediaStoreTabPage;
  pages->AddPage("Print Task", printPage);
  pages->AddPage("Media Storage Task", mediaPage);
  const struct {
    HPatientTaskMngTabPage* page;
    std::vector<std::string> rows;
    bool selectAll, retry;
  } cases[] = {{dialog.GetPage(), {"VET-B", "VET-S", "VET-P"}, true, false},
               {printPage, {"VET-P"}, true, false},
               {mediaPage, {}, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page->GetClassName());
    pages->SetCurrentPage(c.page);
    ASSERT_TRUE(c.page->IsActive());
    EXPECT_EQ(ids(c.page), c.rows);
    EXPECT_EQ(c.page->Rows().size(), c.rows.size());
    EXPECT_EQ(c.page->GetButton(c.page->Spec().selectAllId)->IsOwnEnabled(), c.selectAll);
    EXPECT_EQ(c.page->GetButton(c.page->Spec().retryId)->IsOwnEnabled(), c.retry);
  }
}

// A page that is left has no rows, no model and no controls, and keeps its
// column widths; it is not refreshed while another page is current. When it
// becomes current again it is built anew with the widths and the tasks that
// came meanwhile.
TEST_F(TaskManagement, APageLeftDropsItsRowsAndComesBackWithItsWidthsAndNewTasks) {
  ASSERT_TRUE(GetTaskMng()->AddTask(Job(TRANS_KIND_BACKUP, {{"VET-1", 0}}), nullptr));
  HPatientTaskMngDlg dialog;
  HStorageTabPage* page = dialog.GetPage();
  ASSERT_TRUE(page->IsActive());
  ASSERT_EQ(page->RowCount(), 1);
  HNewTreeView* tree = page->GetTree();
  const auto wider = static_cast<int16_t>(tree->ColumnWidth(2) + 23);
  tree->SetColumnWidth(2, wider);
  HPageCtrl* pages = dialog.GetLayout()->pageCtrl;
  auto* other = new HMediaStoreTabPage;
  pages->AddPage("Media Storage Task", other);
  pages->SetCurrentPage(other);
  EXPECT_FALSE(page->IsActive());
  EXPECT_EQ(page->GetTree(), nullptr);
  EXPECT_EQ(page->GetModel(), nullptr);
  EXPECT_EQ(page->RowCount(), 0);
  EXPECT_TRUE(page->Rows().empty());
  EXPECT_TRUE(page->GraphChildren().empty());
  ASSERT_TRUE(GetTaskMng()->AddTask(Job(TRANS_KIND_RESTORE, {{"VET-2", 0}}), nullptr));
  dialog.RefreshPages();
  EXPECT_EQ(page->RowCount(), 0) << "a page not current follows nothing";
  pages->SetCurrentPage(page);
  ASSERT_NE(page->GetTree(), nullptr);
  EXPECT_EQ(page->GetTree()->ColumnWidth(2), wider);
  std::set<std::string> shown;
  for (int32_t row = 0; row < page->RowCount(); ++row) shown.insert(page->CellText(row, 0));
  EXPECT_EQ(shown, (std::set<std::string>{"VET-1", "VET-2"}));
}

// Only jobs of the kinds that hold exams or servers give their children rows:
// backups, restores, DICOMDIR exports, sends to a folder or disc and DICOM
// send jobs. A storage, print or online-storage task, a print job or a plain
// task given to the manager alone is no row.
TEST_F(TaskManagement, OnlyJobsOfTheListedKindsGiveTheirChildrenRows) {
  const struct {
    int32_t type;
    const char* id;
    bool listed;
  } cases[] = {{0, "T0", true},    {1, "T1", true},    {2, "T2", true},   {3, "T3", false},  {4, "T4", false},
               {5, "T5", false},   {6, "T6", false},   {7, "T7", true},   {8, "T8", true},   {9, "T9", true},
               {10, "T10", false}, {12, "T12", true},  {13, "T13", false}};
  std::set<std::string> expected;
  for (const auto& c : cases) {
    ASSERT_TRUE(GetTaskMng()->AddTask(Job(c.type, {{c.id, 0}}), nullptr));
    if (c.listed) expected.insert(c.id);
  }
  HPatientTaskMngDlg dialog;
  HStorageTabPage* page = dialog.GetPage();
  std::set<std::string> shown;
  for (int32_t row = 0; row < page->RowCount(); ++row) shown.insert(page->CellText(row, 0));
  EXPECT_EQ(shown, expected);
}

// Rows of cancelled exams leave at the next refresh, adjacent ones together,
// also after the list was sorted; the others stay in their order.
TEST_F(TaskManagement, CancelledRowsLeaveAtTheNextRefreshInAnyOrder) {
  auto* job = new HTaskObject(nullptr, nullptr);
  job->SetType(TRANS_KIND_BACKUP);
  for (const char* id : {"VET-1", "VET-2", "VET-3", "VET-4"}) job->AddChild(new RunningTask(job, id), 4, 0.0);
  job->SetPermissionsAndPropagate(true, false, true);
  ASSERT_TRUE(GetTaskMng()->AddTask(job, nullptr));
  HPatientTaskMngDlg dialog;
  HStorageTabPage* page = dialog.GetPage();
  ASSERT_EQ(page->RowCount(), 4);
  // Sorted by ID, as a click on its header sorts: VET-1 first (it was
  // listed last).
  ASSERT_EQ(page->GetTree()->SortByColumn(0, 0, 0), 1);
  ASSERT_EQ(page->CellText(0, 0), "VET-1");
  // Rows 0, 1 and 3 (VET-1, VET-2, VET-4) are cancelled by their tasks: a
  // run of two and one alone, which in the order of the load would be other
  // rows.
  for (int32_t row : {0, 1, 3}) page->TaskOfRow(row)->SetState(TASK_CANCEL, nullptr, 1.0, nullptr, false);
  page->ApplyChanges({page->TaskOfRow(1)});
  std::vector<std::string> left;
  for (int32_t row = 0; row < page->RowCount(); ++row) left.push_back(page->CellText(row, 0));
  EXPECT_EQ(left, (std::vector<std::string>{"VET-3"}));
  ASSERT_EQ(page->Rows().size(), 1u);
  EXPECT_EQ(page->Rows()[0].task, page->TaskOfRow(0));
}

// The page's column widths are the user's: kept when the dialog goes and
// found again by the next one.
TEST_F(TaskManagement, TheColumnWidthsOutliveTheDialog) {
  int16_t first = 0;
  {
    HPatientTaskMngDlg dialog;
    HNewTreeView* tree = dialog.GetPage()->GetTree();
    ASSERT_EQ(tree->ColumnCount(false), HPatientTaskMngTabPage::kColumnCount);
    first = static_cast<int16_t>(tree->ColumnWidth(0) + 17);
    tree->SetColumnWidth(0, first);
  }
  HPatientTaskMngDlg again;
  EXPECT_EQ(again.GetPage()->GetTree()->ColumnWidth(0), first);
}

TEST_F(TaskManagement, WithNoTaskTheDialogOpensEmptyAndAPowerOffWhileIdleClosesIt) {
  HPatientTaskMngDlg dialog;
  EXPECT_EQ(dialog.GetPage()->RowCount(), 0);
  EXPECT_FALSE(dialog.GetPage()->GetButton(HStorageTabPage::kSelectAllId)->IsOwnEnabled());
  EXPECT_FALSE(dialog.GetButton(HPatientTaskMngDlg::kServiceId)->GetVisibleFlag());
  EXPECT_EQ(HPatientTaskMngDlg::Current(), &dialog);
  HMessage power{};
  power.mailId = POWER_MAIL_OFF;
  dialog.OnMail(power);
  EXPECT_EQ(power.result, 1);
}

// The patient side's answers to the power switch, question by question:
// busy work refuses a staged question; the second such refusal opens "Task
// Management", the first closes one; a question that is not staged stops
// at once, never waiting for the queue.
TEST(PowerOffStages, TheSecondStagedRefusalOpensTaskManagementAndTheThirdOnlyRefuses) {
  const struct Step {
    bool staged, busy;
    bool close, open, refuse, finishQueued;
    int32_t stage;
  } runs[][4] = {
      {{true, true, true, false, true, true, 2},
       {true, true, false, true, true, true, 3},
       {true, true, false, false, true, true, 3},
       {true, false, false, false, false, true, 3}},
      // Idle from the start: nothing opens, the worker stops after its queue.
      {{true, false, true, false, false, true, 2},
       {true, false, false, false, false, true, 3},
       {false, true, true, false, false, false, 3},
       {false, false, true, false, false, false, 3}},
  };
  for (const auto& run : runs) {
    HPowerOffStages stages;
    int step = 0;
    for (const Step& s : run) {
      const HPowerOffSteps got = stages.Next(s.staged, s.busy);
      EXPECT_EQ((std::vector<bool>{got.closeTasks, got.openTasks, got.refuse, got.finishQueued}),
                (std::vector<bool>{s.close, s.open, s.refuse, s.finishQueued}))
          << "step " << step;
      EXPECT_EQ(stages.GetStage(), s.stage) << "step " << step;
      ++step;
    }
  }
}

}  // namespace
