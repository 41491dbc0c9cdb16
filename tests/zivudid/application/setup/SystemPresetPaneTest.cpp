// The "System Preset" pane in the Setup tree: its five tabs, and the login
// option of its "Admin" page, which asks the session manager for an
// administrator, counts as a change, and reaches "Admin.PSD" only when the
// tree is left with "OK" to "Do you want to save?".
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <memory>
#include <string>

#include "SetupFixture.h"
#include "zivudid/application/preset/HSiteStores.h"
#include "zivudid/application/setup/HLoginUI.h"
#include "zivudid/application/setup/HSessionManager.h"
#include "zivudid/application/setup/HSystemPresetDlg.h"
#include "zivudid/application/setup/HUserAccounts.h"
#include "zivudid/framework/commontool/pictures/HBmpIconFileParser.h"
#include "zivudid/framework/simulator/HIconLib.h"
#include "zivudid/framework/widgets/HCheckBox.h"

namespace {

class NamedLogin : public HLoginUI {
 public:
  explicit NamedLogin(std::string name) : m_name(std::move(name)) {}
  std::string Login() override { return m_name; }

 private:
  std::string m_name;
};

class SystemPresetPane : public SetupFixture {
 protected:
  SystemPresetPane() {
    root.WriteFile("C:\\Corbanite\\app\\exe\\envconfig.ini", "[CONFIG]\nUSER_COLLECTION_PATH=C:\\T7\\Users.txt\n");
    HEnvironmentConfig::Instance().SetFile("C:\\Corbanite\\app\\exe\\envconfig.ini");
    HEnvironmentConfig::Instance().Load();
    RegisterSystemPresetPage();
  }
  ~SystemPresetPane() override {
    delete sessions;
    HUserCollection::Reset();
    HRoleCollection::Instance().Clear();
  }
  void StartSessions(const char* loginAs) {
    sessions = new HSessionManager(App(), std::make_unique<NamedLogin>(loginAs));
  }
  static HSystemPresetDlg* Pane() { return dynamic_cast<HSystemPresetDlg*>(CurrentSetupPage); }
  void ClickRect(const HRect& r) { Click((r.left + r.right) / 2, (r.top + r.bottom) / 2); }
  int32_t StoredOption() { return static_cast<int32_t>(Mail(ADMIN_PRESET_ID, MAIL_ADMIN_LOGIN_OPTION, ADMIN_GET, 0)); }

  HSessionManager* sessions = nullptr;
};

TEST_F(SystemPresetPane, SetupOpensOnItsFiveTabsAndLeavesUnchangedWithoutAQuestion) {
  StartSessions("Admin");
  Script({[&] {
            HSystemPresetDlg* pane = Pane();
            ASSERT_NE(pane, nullptr);
            EXPECT_EQ(CurrentSetupPageId, SYSTEM_PRESET_PAGE_ID);
            EXPECT_EQ(pane->GetWidth(), HSystemPresetDlg::kWidth);
            EXPECT_EQ(pane->GetHeight(), HSystemPresetDlg::kHeight);
            HPageCtrl* pages = pane->GetUI().pageCtrl;
            ASSERT_EQ(pages->GetPageCount(), 5);
            EXPECT_EQ(pages->GetCurrentPage(), pane->GetUI().localePage);
            EXPECT_EQ(pane->GetUI().obFormulaPage->GetObjectId(), 2128);
            ExpectGolden("system_preset_pane.png", pane->GetRect());
            // Through every tab and back: nothing counts as a change.
            for (int32_t i = 4; i >= 0; --i) ClickRect(pages->GetEntry(i)->GetTab()->GetRect());
            EXPECT_FALSE(pane->HasUnsavedChanges());
            Mail(SETUP_TREE_DIALOG_ID, MAIL_END_SETUP, 0, 0);
          }});
  Mail(PRESET_MANAGER_ID, MAIL_SETUP, 0, 0);
  EXPECT_TRUE(ScriptDone());
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(SystemPresetPane, TheLoginOptionIsStoredOnlyWhenLeavingIsAnsweredOK) {
  const struct {
    const char* login;
    intptr_t answer;
    bool asked;
    int32_t stored;
  } cases[] = {{"Admin", DLG_RESULT_OK, true, 1}, {"Admin", DLG_RESULT_CANCEL, true, 0}, {"Emergency", DLG_RESULT_OK, false, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.login) + (c.answer == DLG_RESULT_OK ? " OK" : " Cancel"));
    delete sessions;
    HUserCollection::Reset();
    Mail(ADMIN_PRESET_ID, MAIL_ADMIN_LOGIN_OPTION, ADMIN_SET, 0);
    StartSessions(c.login);
    boxes.boxes.clear();
    boxes.answer = c.answer;
    Script({
        [&] {
          HPageCtrl* pages = Pane()->GetUI().pageCtrl;
          ClickRect(pages->GetEntry(4)->GetTab()->GetRect());
        },
        [&] {
          HUserEditorPage* page = Pane()->GetUI().userPage;
          ASSERT_NE(page->GetCheck(), nullptr);
          EXPECT_FALSE(page->GetCheck()->GetCheck());
          ClickRect(page->GetCheck()->GetRect());
        },
        [&] {
          HUserEditorPage* page = Pane()->GetUI().userPage;
          // An operator's login is refused and the box goes back.
          EXPECT_EQ(page->GetCheck()->GetCheck(), c.asked);
          EXPECT_EQ(sessions->IsLoginRequired(), c.asked);
          EXPECT_EQ(StoredOption(), 0);
          Mail(SETUP_TREE_DIALOG_ID, MAIL_END_SETUP, 0, 0);
        },
    });
    Mail(PRESET_MANAGER_ID, MAIL_SETUP, 0, 0);
    EXPECT_TRUE(ScriptDone());
    std::vector<std::string> texts;
    for (const auto& b : boxes.boxes) texts.push_back(b.text);
    if (c.asked)
      EXPECT_EQ(texts, std::vector<std::string>{"Do you want to save?"});
    else
      EXPECT_EQ(texts, std::vector<std::string>{"Permission denied! Please login as an Administrator."});
    EXPECT_EQ(StoredOption(), c.stored);
  }
}

// The check box's state pictures as the build packs them: the committed
// skin folder's files, found by the icon library in a folder of the root.
class SystemPresetAdminPage : public SystemPresetPane {
 protected:
  SystemPresetAdminPage() {
    const std::filesystem::path skin = std::filesystem::path(HALCYRA_SOURCE_DIR) / "data/resources/res/skin";
    for (const auto& entry : std::filesystem::directory_iterator(skin)) {
      const std::string name = entry.path().filename().string();
      if (name.rfind("CheckBox_", 0) != 0) continue;
      std::ifstream in(entry.path(), std::ios::binary);
      std::ostringstream bytes;
      bytes << in.rdbuf();
      root.WriteFile("C:\\skin\\" + name, bytes.str());
    }
    HIconLib::Instance().SetParser(new HBmpIconFileParser);
    HIconLib::Instance().ScanFolder("C:\\skin\\");
  }
  ~SystemPresetAdminPage() override {
    HIconLib::Instance().Clear();
    HIconLib::Instance().SetParser(nullptr);
  }
};

TEST_F(SystemPresetAdminPage, TheLoginBoxDrawsItsStateBeforeAndAfterTheClick) {
  StartSessions("Admin");
  boxes.answer = DLG_RESULT_CANCEL;
  Script({
      [&] { ClickRect(Pane()->GetUI().pageCtrl->GetEntry(4)->GetTab()->GetRect()); },
      [&] {
        HCheckBox* box = Pane()->GetUI().userPage->GetCheck();
        ASSERT_NE(box->GetIconImage(), nullptr) << "the unchecked picture is in the skin";
        ExpectGolden("system_preset_admin.png", Pane()->GetRect());
        ClickRect(box->GetRect());
      },
      [&] {
        HCheckBox* box = Pane()->GetUI().userPage->GetCheck();
        ASSERT_TRUE(box->GetCheck());
        // The pointer is still over the box, so it shows its hovered, checked face.
        ExpectGolden("system_preset_admin_checked.png", Pane()->GetRect());
        Mail(SETUP_TREE_DIALOG_ID, MAIL_END_SETUP, 0, 0);
      },
  });
  Mail(PRESET_MANAGER_ID, MAIL_SETUP, 0, 0);
  EXPECT_TRUE(ScriptDone());
}

TEST(SystemPresetLayouts, ALanguageOutsideTheTableTakesTheOneLayout) {
  for (int32_t code : {-1, 0, 16, 17, 1000})
    EXPECT_EQ(HSystemPresetUI::LayoutFor(code), &HSystemPresetUI::SetupDialog) << code;
}

}  // namespace
