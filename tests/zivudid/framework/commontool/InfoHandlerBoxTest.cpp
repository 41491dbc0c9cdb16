/*
 * Drives HInfoHandlerBox through an application object and a dialog manager, with presenters that
 * record calls in place of real dialogs. The answer stored in the presenter decides what Confirm
 * returns, and the recorded lines show which calls reached the screen side.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/kernel/HInputQueues.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/commontool/ui/HInfoHandlerBox.h"
#include "zivudid/framework/widgets/HCommonDlgManager.h"

namespace {

class Recording : public HCommonDlgPresenter {
 public:
  intptr_t ShowBox(Kind kind, const char* icon, const char* caption, const MUFBoxInfo& info) override {
    shown.push_back(std::string(caption ? caption : "") + "|" + (info.GetText() ? info.GetText() : ""));
    return answer;
  }
  std::vector<std::string> shown;
  intptr_t answer = DLG_RESULT_OK;
};

class WaitingLog : public HWaitingPresenter {
 public:
  void Show(const char* text, const char* caption) override { log.push_back(std::string("show ") + caption + "|" + text); }
  void Hide() override { log.push_back("hide"); }
  std::vector<std::string> log;
};

TEST(InfoHandlerBox, ShowsBoxesAndOneWaitingBoxAtATime) {
  ResetObjectIds();
  RecordApplicationThread();
  struct ModalOk : HObject {
    using HObject::HObject;
    void OnMail(HMessage& r) override {
      if (r.mailId == 0x400a && r.param == 9) r.result = 1;
    }
  };
  auto* app = new ModalOk(nullptr, 1);
  auto* dialogs = new HCommonDlgManager(app);
  Recording presenter;
  dialogs->SetPresenter(&presenter);

  HInfoHandlerBox box;
  EXPECT_TRUE(box.Confirm("Delete the exam?", "Confirm", "Yes", "No"));
  // With 0x4002 in place of DLG_RESULT_OK, the same question now returns false.
  presenter.answer = 0x4002;
  EXPECT_FALSE(box.Confirm("Delete the exam?", "Confirm", "Yes", "No"));
  EXPECT_FALSE(box.Confirm("Delete the exam?", nullptr, "Yes", "No"));  // a missing text: no box
  box.ShowMessage("Done", nullptr);  // no box either
  box.ShowError("Disk full");
  // Counts the two complete Confirm calls and ShowError.
  EXPECT_EQ(presenter.shown.size(), 3u);

  WaitingLog waiting;
  HWaitingDlgHolder::SetPresenter(&waiting);
  box.ShowWait("Copying...", "Export");
  box.ShowWait("Burning...", "Export");  // replaces the first
  EXPECT_TRUE(box.IsWaiting());
  box.CloseWait();
  box.CloseWait();
  // The second ShowWait hides the first box before showing its own, and the repeated CloseWait
  // adds no second hide.
  EXPECT_EQ(waiting.log, (std::vector<std::string>{"show Export|Copying...", "hide", "show Export|Burning...", "hide"}));
  // The holder keeps a pointer to a local object, so it is cleared before the test returns.
  HWaitingDlgHolder::SetPresenter(nullptr);
  delete app;
  ResetObjectIds();
}

}  // namespace
