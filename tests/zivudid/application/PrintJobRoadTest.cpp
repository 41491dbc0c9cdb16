// "Other" -> "Print job manage" in the running program against a real CUPS
// scheduler: the jobs a stopped queue holds are listed with their queue and
// status, the user's Delete takes them out of the scheduler one by one, the
// emptied list disables the job buttons and clears the print service's
// jobs-pending flag, and OK closes the dialog.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "AppFixture.h"
#include "IdleSteps.h"
#include "PointerClick.h"
#include "support/PrivateCupsd.h"
#include "support/TempRoot.h"
#include "zivudid/application/HShellObjects.h"
#include "zivudid/application/periapp/media/HPrintServiceMng.h"
#include "zivudid/application/periapp/print/HPrintJobMngDlg.h"
#include "zivudid/component/imaging/views/HMenuFunctionItems.h"
#include "zivudid/framework/arch/HMsgManager.h"
#include "zivudid/framework/simulator/HInputCapture.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HListView.h"
#include "zivudid/framework/widgets/HMenuSpecs.h"
#include "zivudid/peripheral/Print/localprint/HLocalPrintDC.h"

namespace {

HPrintJobMngDlg* JobDialog() {
  auto* d = dynamic_cast<HPrintJobMngDlg*>(FindObjectById(HPrintJobMngDlg::kId));
  return d && d->IsRunning() ? d : nullptr;
}

// The jobs the scheduler still holds for a queue, as it answers itself.
int ActiveJobs(const PrivateCupsd& cupsd, const char* queue) {
  std::vector<int> ids;
  return cupsd.JobIdsOf(queue, CUPS_WHICHJOBS_ACTIVE, ids) ? static_cast<int>(ids.size()) : -1;
}

using PrintJobRoad = AppFixture;

TEST_F(PrintJobRoad, TheStoppedQueuesJobsAreListedAndDeletedUntilNoneIsPending) {
  PrivateCupsd cupsd;
  if (!cupsd.Running()) GTEST_SKIP() << cupsd.Problem();
  GetPageDeviceSettings().printServer = cupsd.Server();
  HCupsSpooler cups(cupsd.Server());
  root.WriteFile("D:\\page.pdf", "%PDF-1.4\n");
  for (const char* title : {"Report A", "Report B"}) ASSERT_TRUE(cups.Submit("Stopped", root.Host("D:\\page.pdf"), title));
  ASSERT_EQ(ActiveJobs(cupsd, "Stopped"), 2);
  auto* service = dynamic_cast<HPrintServiceMng*>(FindObjectById(HPrintServiceMng::kId));
  ASSERT_NE(service, nullptr);
  // A print left its job notice: jobs are believed to wait.
  ASSERT_TRUE(PostToAppThread(MAIL_PRINT_JOB_NOTICE, PRINT_JOB_NOTICE_PENDING, 1));
  Pump();
  ASSERT_TRUE(service->AreJobsPending());

  // "Print job manage" stands on the "Other" menu.
  PostUiInput(MENU_FUNC_OTHER, UI_CLICK, 0);
  Pump();
  auto* other = dynamic_cast<HOtherMenuMng*>(FindObjectById(1387));
  ASSERT_NE(other, nullptr);
  std::map<int32_t, int32_t> path;
  ASSERT_GE(other->GetSpec()->FindFunctionPath(path, PRINT_JOB_MANAGE_FUNC), 0);

  std::vector<std::string> firstRow;
  bool deleteOffAtEnd = false;
  IdleSteps steps(app, {
      [&] {
        HPrintJobMngDlg* d = JobDialog();
        if (!d || d->GetJobIds().size() != 2) return false;
        for (int32_t c = 0; c < 4; ++c) firstRow.push_back(d->GetList()->GetItemText(c, 0));
        EXPECT_FALSE(d->GetButton(HPrintJobMngDlg::kRefreshButton)->IsShown()) << "the worker refreshes by itself";
        // A second request while it is open opens nothing more.
        HObject asker;
        asker.SendMail(HPrintServiceMng::kId, MAIL_PRINT_JOB_MANAGE, 0, 0);
        EXPECT_EQ(HPrintJobMngDlg::OpenCount(), 1);
        ClickOn(d->GetButton(HPrintJobMngDlg::kDeleteButton)->GetRect());
        return true;
      },
      [&] {
        HPrintJobMngDlg* d = JobDialog();
        if (!d || d->GetJobIds().size() != 1) return false;
        EXPECT_EQ(ActiveJobs(cupsd, "Stopped"), 1);
        ClickOn(d->GetButton(HPrintJobMngDlg::kDeleteButton)->GetRect());
        return true;
      },
      [&] {
        HPrintJobMngDlg* d = JobDialog();
        if (!d || !d->GetJobIds().empty()) return false;
        deleteOffAtEnd = !d->GetButton(HPrintJobMngDlg::kDeleteButton)->IsOwnEnabled() &&
                         !d->GetButton(HPrintJobMngDlg::kRestartButton)->IsOwnEnabled();
        ClickOn(d->GetButton(HPrintJobMngDlg::kOkButton)->GetRect());
        return true;
      },
  }, {HPrintJobMngDlg::kId});
  PostUiInput(PRINT_JOB_MANAGE_FUNC, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([&] { return steps.Done() && !JobDialog(); }));
  ASSERT_EQ(firstRow.size(), 4u);
  EXPECT_TRUE(firstRow[0] == "Report A" || firstRow[0] == "Report B") << firstRow[0];
  EXPECT_EQ(firstRow[1], "Offline - ");
  EXPECT_EQ(firstRow[2], "Stopped");
  EXPECT_EQ(firstRow[3].size(), 20u) << firstRow[3];
  EXPECT_EQ(ActiveJobs(cupsd, "Stopped"), 0);
  EXPECT_TRUE(deleteOffAtEnd) << "no job left to delete or restart";
  Pump();
  EXPECT_FALSE(service->AreJobsPending());
  GetPageDeviceSettings().printServer.clear();
}

}  // namespace
