// The Setup screen: "Setup" from the system menu enters the Setup mode and
// shows the tree with its first page; entries open their pages through their
// function items; leaving asks to save a page with unsaved changes and ends
// the Setup mode; the batch-update page is left by telling maintenance.
#include <gtest/gtest.h>

#include <vector>

#include "SetupFixture.h"
#include "src/kernel/HInputQueues.h"
#include "zivudid/application/preset/HSetupPages.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"

namespace {

// A page that holds unsaved edits and counts its saves.
class EditedPage : public HPanelCtrl {
 public:
  EditedPage(HObject* parent, int32_t id, int32_t x, int32_t y) : HPanelCtrl(parent, id, x, y, 300, 200) {}
  bool HasUnsavedChanges() override { return true; }
  void SaveChanges() override { ++saves; }
  inline static int saves = 0;
};

HWidget* MakeEditedPage(HObject* dialog, int32_t id, int32_t x, int32_t y) { return new EditedPage(dialog, id, x, y); }

constexpr int32_t kEditedFunction = 0x7e01, kEditedPage = 0x7e02;

using SetupTree = SetupFixture;

TEST_F(SetupTree, EntriesFollowTheMachineAndRegisteredPagesStandAboveExit) {
  const std::vector<std::string> withoutAdapter = {
      "System Preset", "Exam Preset", "Image Preset", "DICOM Local Setting", "DICOM Server Setting",
      "DICOM Service Setting", "Network Storage", "BatchUpdate", "Help", "Manage Settings", "Edited", "Exit"};
  RegisterSetupPage({kEditedFunction, kEditedPage, "Edited", &MakeEditedPage});
  for (bool adapter : {false, true}) {
    SCOPED_TRACE(adapter);
    network->adapters.clear();
    if (adapter) network->adapters.push_back({"eth0", "10.0.0.2", "255.255.255.0", "", false, "LAN"});
    auto* dialog = new HPresetTreeDlg(SystemLayer(), SETUP_TREE_DIALOG_ID, 0, 0, 1024, 768);
    std::vector<std::string> expected = withoutAdapter;
    if (adapter) expected.insert(expected.begin() + 3, "Local TCP/IP Setting");
    EXPECT_EQ(Entries(dialog), expected);
    // The first page is up at once, in the page area.
    ASSERT_NE(CurrentSetupPage, nullptr);
    EXPECT_EQ(CurrentSetupPageId, 875);
    EXPECT_EQ(CurrentSetupPage->GetParent(), dialog);
    EXPECT_EQ(CurrentSetupPage->GetX() - dialog->GetX(), 200);
    delete dialog;
    EXPECT_EQ(CurrentSetupPage, nullptr);
    EXPECT_EQ(CurrentSetupPageId, 875);  // the last page opened stays known
  }
}

TEST_F(SetupTree, TheMenuOpensSetupEntriesSwitchPagesAndExitLeavesIt) {
  HWidget* first = nullptr;
  WhenShown<HPresetTreeDlg>([&](HPresetTreeDlg*) {
        EXPECT_EQ(Mail(PRESET_MANAGER_ID, MAIL_SETUP_ACTIVE, 0, 0), 1);
        EXPECT_EQ(CurrentSetupPageId, 875);
        ExpectGolden("setup_tree.png", SetupScreen()->GetRect());
        first = CurrentSetupPage;
        ClickEntry("System Preset");  // the page already shown is not opened again
  });
  Script({
      [&] {
        EXPECT_EQ(CurrentSetupPage, first);
        ClickEntry("Image Preset");
      },
      [&] {
        EXPECT_EQ(CurrentSetupPageId, 843);
        ASSERT_NE(CurrentSetupPage, nullptr);
        EXPECT_EQ(CurrentSetupPage->GetParent(), SetupScreen());
        ClickEntry("Exit");
      },
  });
  PostUiInput(SETUP_FUNC_ENTER, UI_CLICK, 0);
  Settle();
  EXPECT_TRUE(ScriptDone());
  EXPECT_EQ(SetupScreen(), nullptr);
  EXPECT_EQ(CurrentSetupPage, nullptr);
  EXPECT_EQ(Mail(PRESET_MANAGER_ID, MAIL_SETUP_ACTIVE, 0, 0), 0);
  EXPECT_EQ(imagingScreenShown, 1);
  // Setup can be entered again once it has ended.
  WhenShown<HPresetTreeDlg>([&](HPresetTreeDlg*) { Mail(SETUP_TREE_DIALOG_ID, MAIL_END_SETUP, 0, 0); });
  PostUiInput(SETUP_FUNC_ENTER, UI_CLICK, 0);
  Settle();
  EXPECT_TRUE(ScriptDone());
  EXPECT_EQ(Mail(PRESET_MANAGER_ID, MAIL_SETUP_ACTIVE, 0, 0), 0);
}

TEST_F(SetupTree, LeavingOffersToSaveAnEditedPage) {
  RegisterSetupPage({kEditedFunction, kEditedPage, "Edited", &MakeEditedPage});
  const struct {
    intptr_t answer;
    int saves;
  } cases[] = {{DLG_RESULT_OK, 1}, {DLG_RESULT_CANCEL, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.saves);
    EditedPage::saves = 0;
    boxes.boxes.clear();
    boxes.answer = c.answer;
    Script({
        [&] { ClickEntry("Edited"); },
        [&] {
          EXPECT_EQ(CurrentSetupPageId, kEditedPage);
          // Leaving by mail goes the way of the "Exit" entry.
          Mail(SETUP_TREE_DIALOG_ID, MAIL_END_SETUP, 0, 0);
        },
    });
    Mail(PRESET_MANAGER_ID, MAIL_SETUP, 0, 0);
    EXPECT_TRUE(ScriptDone());
    EXPECT_EQ(EditedPage::saves, c.saves);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "Do you want to save?");
    EXPECT_EQ(boxes.boxes[0].caption, "Confirm");
    EXPECT_EQ(Mail(PRESET_MANAGER_ID, MAIL_SETUP_ACTIVE, 0, 0), 0);
  }
}

TEST_F(SetupTree, BatchUpdateOpensOnceAndAnotherEntryLeavesItFirst) {
  auto* maintenance = new MailRecorder(App(), MAINTENANCE_ID);
  Script({
      [&] { ClickEntry("BatchUpdate"); },
      [&] {
        EXPECT_TRUE(SetupScreen()->IsBatchUpdateShown());
        EXPECT_EQ(CurrentSetupPageId, 952);
        ClickEntry("BatchUpdate");
      },
      [&] {
        EXPECT_EQ(CurrentSetupPageId, 952);
        maintenance->mails.clear();
        ClickEntry("Exam Preset");
      },
      [&] {
        EXPECT_EQ(maintenance->mails, std::vector<int32_t>{568});
        EXPECT_FALSE(SetupScreen()->IsBatchUpdateShown());
        EXPECT_EQ(CurrentSetupPageId, 845);
        ClickEntry("Exit");
      },
  });
  Mail(PRESET_MANAGER_ID, MAIL_SETUP, 0, 0);
  EXPECT_TRUE(ScriptDone());
  EXPECT_EQ(Mail(PRESET_MANAGER_ID, MAIL_SETUP_ACTIVE, 0, 0), 0);
}

// The manual's browser is modal over Setup: choosing "Help" runs its opener
// each time, and the page shown stays, neither closed nor offered for saving.
TEST_F(SetupTree, TheHelpEntryOpensTheManualOverThePageShownEachTime) {
  static std::vector<int32_t> pagesUnder;
  pagesUnder.clear();
  SetHelpManualOpener([] { pagesUnder.push_back(CurrentSetupPage ? CurrentSetupPageId : 0); });
  RegisterSetupPage({kEditedFunction, kEditedPage, "Edited", &MakeEditedPage});
  boxes.boxes.clear();
  boxes.answer = DLG_RESULT_CANCEL;
  Script({
      [&] { ClickEntry("Edited"); },
      [&] { ClickEntry("Help"); },
      [&] { ClickEntry("Help"); },
      [&] {
        EXPECT_EQ(CurrentSetupPageId, kEditedPage);
        EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes[0].text;
        ClickEntry("Exit");
      },
  });
  Mail(PRESET_MANAGER_ID, MAIL_SETUP, 0, 0);
  SetHelpManualOpener(nullptr);
  EXPECT_TRUE(ScriptDone());
  EXPECT_EQ(pagesUnder, (std::vector<int32_t>{kEditedPage, kEditedPage}));
}

}  // namespace
