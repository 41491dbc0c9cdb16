// The "System Preset" pane in the Setup tree: its five tabs, and the login
// option of its "Admin" page, which asks the session manager for an
// administrator, counts as a change, and reaches "Admin.PSD" only when the
// tree is left with "OK" to "Do you want to save?".
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <memory>
#include <string>

#include "SetupFixture.h"
#include "zivudid/application/preset/HSiteStores.h"
#include "zivudid/application/setup/HLoginDialogs.h"
#include "zivudid/application/setup/HLoginUI.h"
#include "zivudid/application/setup/HSessionManager.h"
#include "zivudid/application/setup/HSystemPresetDlg.h"
#include "zivudid/application/setup/HSystemPresetPages.h"
#include "zivudid/application/setup/HUserAccounts.h"
#include "zivudid/framework/commontool/pictures/HBmpIconFileParser.h"
#include "zivudid/framework/simulator/HIconLib.h"
#include "zivudid/framework/widgets/HCheckBox.h"
#include "zivudid/framework/widgets/HEditText.h"
#include "zivudid/framework/widgets/HListView.h"

namespace {

// Answers each login with the same name and shows no dialog, so a test decides which account a
// session gets by the name it passes to StartSessions.
class NamedLogin : public HLoginUI {
 public:
  explicit NamedLogin(std::string name) : m_name(std::move(name)) {}
  std::string Login() override { return m_name; }

 private:
  std::string m_name;
};

// Sets up the Setup tree together with a session manager whose login is answered by name. The user
// file's path comes from a configuration written into the temporary root, and accounts and roles
// live in global collections that the destructor empties. Tests start the sessions themselves,
// because the stored login option has to be in place before the manager is created.
class SystemPresetPane : public SetupFixture {
 protected:
  SystemPresetPane() {
    // The configuration is written, named and loaded in this order, and before any session manager
    // exists, so that the accounts go to Users.txt below the temporary root.
    root.WriteFile("C:\\Corbanite\\app\\exe\\envconfig.ini", "[CONFIG]\nUSER_COLLECTION_PATH=C:\\T7\\Users.txt\n");
    HEnvironmentConfig::Instance().SetFile("C:\\Corbanite\\app\\exe\\envconfig.ini");
    HEnvironmentConfig::Instance().Load();
    RegisterSystemPresetPage();
  }
  // The manager goes first, while the collections still stand. They are global, so accounts or
  // roles left in them would reach the next test. A test that started no sessions deletes a null
  // pointer, which does nothing.
  ~SystemPresetPane() override {
    delete sessions;
    HUserCollection::Reset();
    HRoleCollection::Instance().Clear();
  }
  // Overwrites the pointer without deleting an earlier manager, so a test that starts sessions
  // again deletes the old one first.
  void StartSessions(const char* loginAs) {
    sessions = new HSessionManager(App(), std::make_unique<NamedLogin>(loginAs));
  }
  static HSystemPresetDlg* Pane() { return dynamic_cast<HSystemPresetDlg*>(CurrentSetupPage); }
  void ClickRect(const HRect& r) { Click((r.left + r.right) / 2, (r.top + r.bottom) / 2); }
  // Asks the admin store itself by mail. The session manager can already require a login while the
  // store still holds the old option, and the tests need to tell the two apart.
  int32_t StoredOption() { return static_cast<int32_t>(Mail(ADMIN_PRESET_ID, MAIL_ADMIN_LOGIN_OPTION, ADMIN_GET, 0)); }

  HSessionManager* sessions = nullptr;
};

TEST_F(SystemPresetPane, SetupOpensOnItsFiveTabsAndLeavesUnchangedWithoutAQuestion) {
  StartSessions("Admin");
  Script({[&] {
            HSystemPresetDlg* pane = Pane();
            ASSERT_NE(pane, nullptr);
            EXPECT_EQ(CurrentSetupPageId, SYSTEM_PRESET_PAGE_ID);
            // Size, page count and first page are checked before the picture, so a wrong layout is
            // reported by its numbers as well.
            EXPECT_EQ(pane->GetWidth(), HSystemPresetDlg::kWidth);
            EXPECT_EQ(pane->GetHeight(), HSystemPresetDlg::kHeight);
            HPageCtrl* pages = pane->GetUI().pageCtrl;
            ASSERT_EQ(pages->GetPageCount(), 5);
            // The picture shows the page that is open at the start, so it must be taken before the
            // tabs are clicked.
            EXPECT_EQ(pages->GetCurrentPage(), pane->GetUI().localePage);
            EXPECT_EQ(pane->GetUI().obFormulaPage->GetObjectId(), 2128);
            ExpectGolden("system_preset_pane.png", pane->GetRect());
            // Through every tab and back: nothing counts as a change.
            for (int32_t i = 4; i >= 0; --i) ClickRect(pages->GetEntry(i)->GetTab()->GetRect());
            // Opening a page fills its controls. If that counted as an edit, leaving would raise
            // the save question that the test rules out at its end.
            EXPECT_FALSE(pane->HasUnsavedChanges());
            Mail(SETUP_TREE_DIALOG_ID, MAIL_END_SETUP, 0, 0);
          }});
  Mail(PRESET_MANAGER_ID, MAIL_SETUP, 0, 0);
  EXPECT_TRUE(ScriptDone());
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(SystemPresetPane, TheLoginOptionIsStoredOnlyWhenLeavingIsAnsweredOK) {
  // An administrator with OK ends with a stored 1. With Cancel the question still comes but 0
  // stays. The operator account is refused, so nothing is changed and no question follows.
  const struct {
    const char* login;
    intptr_t answer;
    bool asked;
    int32_t stored;
  } cases[] = {{"Admin", DLG_RESULT_OK, true, 1}, {"Admin", DLG_RESULT_CANCEL, true, 0}, {"Emergency", DLG_RESULT_OK, false, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.login) + (c.answer == DLG_RESULT_OK ? " OK" : " Cancel"));
    // Each case needs a fresh start: the old manager goes, then the accounts, then the stored
    // option is put back to 0. The new manager comes last so that it finds the login switched off.
    delete sessions;
    HUserCollection::Reset();
    Mail(ADMIN_PRESET_ID, MAIL_ADMIN_LOGIN_OPTION, ADMIN_SET, 0);
    StartSessions(c.login);
    boxes.boxes.clear();
    // The same answer is given to whichever box comes up, the save question or the refusal.
    boxes.answer = c.answer;
    Script({
        [&] {
          HPageCtrl* pages = Pane()->GetUI().pageCtrl;
          ClickRect(pages->GetEntry(4)->GetTab()->GetRect());
        },
        [&] {
          HUserEditorPage* page = Pane()->GetUI().userPage;
          // A failed ASSERT ends this step alone, before the missing check box would be used.
          ASSERT_NE(page->GetCheck(), nullptr);
          EXPECT_FALSE(page->GetCheck()->GetCheck());
          ClickRect(page->GetCheck()->GetRect());
        },
        [&] {
          HUserEditorPage* page = Pane()->GetUI().userPage;
          // An operator's login is refused and the box goes back.
          EXPECT_EQ(page->GetCheck()->GetCheck(), c.asked);
          // The session manager follows the click at once, while the store keeps 0 until the pane
          // is left. This gap is what makes Cancel possible.
          EXPECT_EQ(sessions->IsLoginRequired(), c.asked);
          EXPECT_EQ(StoredOption(), 0);
          Mail(SETUP_TREE_DIALOG_ID, MAIL_END_SETUP, 0, 0);
        },
    });
    Mail(PRESET_MANAGER_ID, MAIL_SETUP, 0, 0);
    EXPECT_TRUE(ScriptDone());
    // The whole list is compared, so a second box or a box of the other kind fails the case too.
    std::vector<std::string> texts;
    for (const auto& b : boxes.boxes) texts.push_back(b.text);
    if (c.asked)
      EXPECT_EQ(texts, std::vector<std::string>{"Do you want to save?"});
    else
      EXPECT_EQ(texts, std::vector<std::string>{"Permission denied! Please login as an Administrator."});
    // Read after Setup has closed, when the answer to the save question has taken effect.
    EXPECT_EQ(StoredOption(), c.stored);
  }
}

// The check box's state pictures as the build packs them: the committed
// skin folder's files, found by the icon library in a folder of the root.
class SystemPresetAdminPage : public SystemPresetPane {
 protected:
  SystemPresetAdminPage() {
    // The pictures come from the source tree, so a change to the skin's check box files also
    // changes what the golden pictures are compared with.
    const std::filesystem::path skin = std::filesystem::path(HALCYRA_SOURCE_DIR) / "data/resources/res/skin";
    for (const auto& entry : std::filesystem::directory_iterator(skin)) {
      const std::string name = entry.path().filename().string();
      // Copies just the files whose names begin with "CheckBox_", which keeps the icon library to
      // the pictures this page needs.
      if (name.rfind("CheckBox_", 0) != 0) continue;
      std::ifstream in(entry.path(), std::ios::binary);
      std::ostringstream bytes;
      bytes << in.rdbuf();
      root.WriteFile("C:\\skin\\" + name, bytes.str());
    }
    // The parser has to be set before the folder is scanned, since the library needs it to read
    // the picture files.
    HIconLib::Instance().SetParser(new HBmpIconFileParser);
    HIconLib::Instance().ScanFolder("C:\\skin\\");
  }
  // The icon library is global. Without clearing it, later tests would draw their check boxes with
  // these pictures and miss their own golden ones.
  ~SystemPresetAdminPage() override {
    HIconLib::Instance().Clear();
    HIconLib::Instance().SetParser(nullptr);
  }
};

TEST_F(SystemPresetAdminPage, TheLoginBoxDrawsItsStateBeforeAndAfterTheClick) {
  StartSessions("Admin");
  // Clicking the box leaves an unsaved change, so the question comes up on leaving and needs an
  // answer.
  boxes.answer = DLG_RESULT_CANCEL;
  Script({
      [&] { ClickRect(Pane()->GetUI().pageCtrl->GetEntry(4)->GetTab()->GetRect()); },
      [&] {
        HCheckBox* box = Pane()->GetUI().userPage->GetCheck();
        // Tells a missing picture apart from a wrong one: without this check both would show up as
        // a golden mismatch.
        ASSERT_NE(box->GetIconImage(), nullptr) << "the unchecked picture is in the skin";
        ExpectGolden("system_preset_admin.png", Pane()->GetRect());
        // The click comes after the first picture is taken, and its effect is looked at in the
        // next step.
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

// The account list of the "Admin" page with the login option on and a
// session of the given account: its rows and the refusals of its buttons.
class AccountScreens : public SystemPresetPane {
 protected:
  // The option is stored as on before the manager is created, so the manager starts with the login
  // required and StartupLogin then opens a session under the given name.
  void LogIn(const char* name) {
    Mail(ADMIN_PRESET_ID, MAIL_ADMIN_LOGIN_OPTION, ADMIN_SET, 1);
    StartSessions(name);
    sessions->StartupLogin();
  }
  // Needs sessions to have been started, because they set up the collection. The ASSERT leaves
  // this helper, not the test that called it.
  static void AddAccount(const char* name, const char* role) {
    ASSERT_TRUE(HUserCollection::Instance().AddUser(HUser(name, "secret77", role, MakeProfilePath(name), false)));
  }
  static HUserEditorPage* Page() { return Pane()->GetUI().userPage; }
  // Finds the row by the name's place in the displayed order, which differs from the order in
  // which accounts were added. The old selection is cleared first, so that a button acts on
  // exactly one account.
  void SelectRow(const std::string& name) {
    const std::vector<std::string> names = Page()->ListedNames();
    const auto at = std::find(names.begin(), names.end(), name);
    ASSERT_NE(at, names.end()) << name;
    Page()->GetList()->SelectAllItems(false);
    Page()->GetList()->SetItemSelected(static_cast<int32_t>(at - names.begin()), true);
  }
  // The button is looked up below the admin page and clicked at its centre, so the page has to be
  // the open one.
  void Press(int32_t button) { ClickCentre(dynamic_cast<HGraphObject*>(SetupFindDescendant(Page(), button))); }
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const auto& b : boxes.boxes) texts.push_back(b.text);
    return texts;
  }
  // The path must match the one the constructor writes into the configuration.
  std::string UserFile() const { return root.ReadFile("C:\\T7\\Users.txt"); }
};

TEST_F(AccountScreens, TheListShowsAdministratorsFirstAndEachButtonRefusesWhatItMayNotDo) {
  LogIn("Admin");
  AddAccount("amy", "Administrator");
  AddAccount("Zed", "Administrator");
  AddAccount("bob", "Operator");
  // No case changes an account, so they can run one after another on the same list, and their
  // refusals come in table order.
  const struct {
    const char* row;  // nullptr: no row selected
    int32_t button;
    const char* refusal;
  } cases[] = {
      {nullptr, HUserEditorPage::kDelete, "Please select an user first!"},
      {nullptr, HUserEditorPage::kChangePassword, "Please select an user first!"},
      {"Admin", HUserEditorPage::kDelete, "Current user could not be deleted!"},
      {"Emergency", HUserEditorPage::kDelete, "Emergency user should not be deleted!"},
      {"Emergency", HUserEditorPage::kChangePassword, "Emergency user should not be edited"},
  };
  std::vector<std::function<void()>> steps = {
      [&] { ClickRect(Pane()->GetUI().pageCtrl->GetEntry(4)->GetTab()->GetRect()); },
      [&] {
        // Administrators come before operators, and within each group names are in byte order,
        // where capitals precede small letters: "Zed" stands before "amy" although it was added
        // later.
        EXPECT_EQ(Page()->ListedNames(), (std::vector<std::string>{"Admin", "Zed", "amy", "Emergency", "bob"}));
        // Column 1 is the role, and row 4 is "bob", the last of the five.
        EXPECT_EQ(std::string(Page()->GetList()->GetItemText(1, 4)), "Operator");
      }};
  for (const auto& c : cases)
    steps.push_back([&] {
      // A case without a row clears the selection explicitly, because the button would otherwise
      // act on whatever an earlier step left selected.
      if (c.row) SelectRow(c.row);
      else Page()->GetList()->SelectAllItems(false);
      Press(c.button);
    });
  std::vector<std::string> refusals;
  for (const auto& c : cases) refusals.push_back(c.refusal);
  // Clearing the boxes here leaves just the delete question for the next step to count.
  steps.push_back([&] {
    EXPECT_EQ(Texts(), refusals);
    boxes.boxes.clear();
    SelectRow("bob");
    Press(HUserEditorPage::kDelete);
  });
  steps.push_back([&] {
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "Are you sure to delete user \"bob\"?");
    EXPECT_EQ(Page()->ListedNames(), (std::vector<std::string>{"Admin", "Zed", "amy", "Emergency"}));
    Mail(SETUP_TREE_DIALOG_ID, MAIL_END_SETUP, 0, 0);
  });
  // Confirms the deletion of "bob". The refusals before it get the same answer, which changes
  // nothing for them.
  boxes.answer = DLG_RESULT_OK;
  Script(steps);
  Mail(PRESET_MANAGER_ID, MAIL_SETUP, 0, 0);
  EXPECT_TRUE(ScriptDone());
  EXPECT_FALSE(HUserCollection::Instance().Exists("bob"));
  // The name with its TAB is how an account's line begins, so this looks for the account and not
  // for the name inside some other text.
  EXPECT_EQ(UserFile().find("bob\t"), std::string::npos);
  EXPECT_NE(UserFile().find("amy\t"), std::string::npos);
}

TEST_F(AccountScreens, AnotherAdministratorKeepsTheDefaultOneAndAnOperatorMayChangeNothing) {
  // The first case is an administrator stopped at the built-in account. The others are an operator
  // stopped at each button, even at Add, which needs no row.
  const struct {
    const char* login;
    const char* row;
    int32_t button;
    const char* refusal;
  } cases[] = {{"Zed", "Admin", HUserEditorPage::kDelete, "Default administrator could not be deleted"},
               {"bob", "Zed", HUserEditorPage::kDelete, "Permission denied!"},
               {"bob", "Zed", HUserEditorPage::kAdd, "Permission denied!"},
               {"bob", "Zed", HUserEditorPage::kChangePassword, "Permission denied!"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.login) + " " + c.row + " " + std::to_string(c.button));
    delete sessions;
    // Set to null after the delete, because the destructor deletes whatever the pointer holds.
    sessions = nullptr;
    // Drops the accounts in memory, while the user file in the root stays. Later passes can read
    // "Zed" and "bob" back from it, hence the checks before adding them.
    HUserCollection::Reset();
    StartSessions("Admin");
    if (!HUserCollection::Instance().Exists("Zed")) AddAccount("Zed", "Administrator");
    if (!HUserCollection::Instance().Exists("bob")) AddAccount("bob", "Operator");
    delete sessions;
    sessions = nullptr;
    // The accounts were prepared under "Admin"; the manager is now replaced by one that logs in as
    // the account being tested.
    LogIn(c.login);
    boxes.boxes.clear();
    Script({[&] { ClickRect(Pane()->GetUI().pageCtrl->GetEntry(4)->GetTab()->GetRect()); },
            [&] {
              SelectRow(c.row);
              Press(c.button);
            },
            [&] { Mail(SETUP_TREE_DIALOG_ID, MAIL_END_SETUP, 0, 0); }});
    Mail(PRESET_MANAGER_ID, MAIL_SETUP, 0, 0);
    EXPECT_TRUE(ScriptDone());
    EXPECT_EQ(Texts(), std::vector<std::string>{c.refusal});
    EXPECT_TRUE(HUserCollection::Instance().Exists(c.row));
  }
}

TEST_F(AccountScreens, ANewAccountPassesEveryCheckBeforeItsHashIsStored) {
  LogIn("Admin");
  AddAccount("Zed", "Administrator");
  // One character more than the 32 that a name may have at most to pass here is enough for a
  // refusal.
  const std::string longName(33, 'n');
  const struct {
    std::string name, password, confirm, refusal;
  } cases[] = {
      {"cara", "12345", "12345", "Password is too short"},
      {"cara", "12345678901234567", "12345678901234567", "Password is too long"},
      {"cara", "", "", "Password should not be empty"},
      {longName, "goodpass1", "goodpass1", "User name is too long"},
      {"Zed", "goodpass1", "goodpass1", "User name has existed !"},
      {"cara", "goodpass1", "goodpass2", "Two passwords are inconsistent!"},
  };
  std::vector<std::function<void()>> steps = {
      [&] { ClickRect(Pane()->GetUI().pageCtrl->GetEntry(4)->GetTab()->GetRect()); },
      [&] { Press(HUserEditorPage::kAdd); }};
  // Add is pressed once, yet seven dialogs are handled: after each refusal the user gets to enter
  // the data again, until the last entry is accepted.
  Script(steps);
  for (const auto& c : cases)
    WhenShown<HAddUserDlg>([&](HAddUserDlg* d) {
      // The fields are filled anew for each case, so nothing carries over from the entry refused
      // before.
      d->NameEdit()->SetText(c.name.c_str());
      d->PasswordEdit()->SetText(c.password.c_str());
      d->ConfirmEdit()->SetText(c.confirm.c_str());
      ClickCentre(dynamic_cast<HGraphObject*>(d->FindChildById(ADD_USER_OK)));
    });
  // A name that differs from an existing one only in case is another account.
  WhenShown<HAddUserDlg>([&](HAddUserDlg* d) {
    d->NameEdit()->SetText("zed");
    d->PasswordEdit()->SetText("goodpass1");
    d->ConfirmEdit()->SetText("goodpass1");
    ClickCentre(dynamic_cast<HGraphObject*>(d->FindChildById(ADD_USER_OK)));
  });
  Script({[&] {
    // The first role offered, "Operator", was left chosen.
    EXPECT_EQ(Page()->ListedNames(), (std::vector<std::string>{"Admin", "Zed", "Emergency", "zed"}));
    Mail(SETUP_TREE_DIALOG_ID, MAIL_END_SETUP, 0, 0);
  }});
  Mail(PRESET_MANAGER_ID, MAIL_SETUP, 0, 0);
  EXPECT_TRUE(ScriptDone());
  std::vector<std::string> refusals;
  for (const auto& c : cases) refusals.push_back(c.refusal);
  // Exactly one box per refused entry, in table order, and none for the accepted one.
  EXPECT_EQ(Texts(), refusals);
  const std::string file = UserFile();
  // The stored value names its scheme, so the password went through the hash before it was
  // written.
  EXPECT_NE(file.find("zed\tPBKDF2-SHA256$"), std::string::npos) << file;
  EXPECT_EQ(file.find("goodpass"), std::string::npos) << "a password in the clear";
  // The refused entries must leave no account behind, not even one in memory.
  EXPECT_FALSE(HUserCollection::Instance().Exists("cara"));
  EXPECT_TRUE(HUserCollection::Instance().CheckPassword("zed", "goodpass1"));
}

TEST(SystemPresetLayouts, ALanguageOutsideTheTableTakesTheOneLayout) {
  // The addresses are compared, so each of these codes has to give the very same layout object and
  // not a copy with equal contents.
  for (int32_t code : {-1, 0, 16, 17, 1000})
    EXPECT_EQ(HSystemPresetUI::LayoutFor(code), &HSystemPresetUI::SetupDialog) << code;
}

}  // namespace

// The modal layer (object 41) is asked for a dialog's companion: kind 1 for
// a dialog, kind 0 for the login and session dialogs; its answer is kept.
class ModalLayerStandIn : public HObject {
 public:
  // Takes object id 41, so the dialogs' question arrives here for as long as the object lives. It
  // must therefore outlive the dialogs under test.
  ModalLayerStandIn() : HObject(nullptr, 41) {}
  void OnMail(HMessage& r) override {
    // Other mails are passed over, so what is recorded is just the questions for a companion.
    if (r.mailId != 16523) return;
    kinds.push_back(r.data);
    // Each question gets an object of its own; a null answer would make the test's check for a
    // companion fail.
    r.result = reinterpret_cast<intptr_t>(new HObject());
  }
  std::vector<intptr_t> kinds;
};

TEST_F(SystemPresetPane, TheModalLayerIsAskedForTheLoginKindOnlyByTheLoginDialogs) {
  ModalLayerStandIn layer;
  // Cases hold a factory instead of a dialog, because each one is asked twice and needs a new
  // dialog both times.
  struct Case {
    std::function<HBaseDialog*()> make;
    intptr_t kind;
  } cases[] = {
      {[] { return new HBaseDialog(nullptr, 61001, 10, 10, 200, 100); }, 1},
      {[] { return new HLoginUserDlg(); }, 0},
      {[] { return new HSessionMngDlg("text"); }, 0},
      {[] { return new HSessionMngDlgLogout("text"); }, 0},
  };
  for (const Case& c : cases) {
    // The older name asks the same way.
    for (void (HBaseDialog::*ask)() : {&HBaseDialog::NotifyModalLayer, &HBaseDialog::CreateCompanion}) {
      // Cleared before the dialog is created, so the single expected entry also shows that
      // creating it asks nothing.
      layer.kinds.clear();
      std::unique_ptr<HBaseDialog> dialog(c.make());
      (dialog.get()->*ask)();
      EXPECT_EQ(layer.kinds, std::vector<intptr_t>{c.kind}) << dialog->GetClassName();
      EXPECT_NE(dialog->GetCompanion(), nullptr);
    }
  }
}
