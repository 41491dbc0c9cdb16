// The network storage page: the form's checks in their order, duplicate
// names, "Update#03" keeping the default mark and writing the store at once,
// default marks on several rows, a delete renumbering the rows, the IP edit
// taking only an address's characters, "Ping" and "Browse" through a share
// client (the machine's own login tried when the service's is refused), and
// the page reached from the Setup tree, asking to save when left changed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SetupFixture.h"
#include "zivudid/application/preset/keypresets/HNetShare.h"
#include "zivudid/application/preset/keypresets/HNetworkStoragePage.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HEditText.h"
#include "zivudid/framework/widgets/HListView.h"

namespace {

// A server that refuses every login but the machine's own (empty) one.
class GuestOnlyClient : public HNetShareClient {
 public:
  bool Ping(const std::string& host) override { return host == "10.0.0.9"; }
  int32_t Connect(const std::string& host, const std::string& user, const std::string&) override {
    // An unreachable host is refused before the login is recorded, so `logins` holds just the
    // attempts that got as far as a reachable host.
    if (!Ping(host)) return NET_SHARE_UNREACHABLE;
    logins.push_back(user);
    return user.empty() ? NET_SHARE_OK : NET_SHARE_LOGON_FAILURE;
  }
  int32_t EnumerateShares(const std::string&, std::vector<std::string>& shares) override {
    shares = {"Exams", "Public"};
    // The answer depends on the latest recorded login: none yet, or one with a user name, is
    // refused, and a listing succeeds only after a connect with an empty user. The names are
    // filled in either way, so the return value alone tells success from refusal.
    return logins.empty() || !logins.back().empty() ? NET_SHARE_LOGON_FAILURE : NET_SHARE_OK;
  }
  int32_t MapShare(char, const std::string&, const std::string&) override { return NET_SHARE_OK; }
  int32_t UnmapShare(char) override { return NET_SHARE_OK; }
  std::vector<std::string> logins;
};

// What the page handed to the browser. The "unset" defaults tell a browser that never ran from one
// that was given an empty login.
struct Browsed {
  std::vector<std::string> shares;
  std::string user = "unset", password = "unset";
};
// At namespace scope because FakeBrowser is a free function with no fixture to write into.
Browsed g_browsed;

// Stands in for the user picking a folder: records the connection's shares and login, then accepts
// with a fixed path that the page should copy into the share edit.
bool FakeBrowser(HNetDiskConnection& connection, std::string& chosen) {
  g_browsed = {connection.Shares(), connection.User(), connection.Password()};
  chosen = "Exams\\ward";
  return true;
}

class NetworkStoragePage : public SetupFixture {
 protected:
  // The client and browser hooks outlive a single test, while a test's client is a local of its
  // body. Resetting both keeps the next test from reaching an object that is gone. `page` may
  // still be null here, which delete accepts.
  ~NetworkStoragePage() override {
    delete page;
    SetNetShareClient(nullptr);
    SetNetDiskBrowser(nullptr);
  }
  // Replaces any page opened earlier, so a reference from a previous call is dead after the next
  // one. What the page should load must be in the store beforehand.
  HNetworkStoragePresetDialog& Open() {
    delete page;
    page = new HNetworkStoragePresetDialog(Screen(), HNetworkStoragePresetDialog::kPageId, 200, 0, 1024, 768);
    page->Show();
    Settle();
    return *page;
  }
  // Texts go in the order name, device, IP, user, password, share. Missing trailing ones clear
  // their edit, so nothing is left over from an earlier call. SetText bypasses typing, which is
  // how addresses such as "   " get into the IP edit.
  void Fill(const std::vector<std::string>& texts) {
    HServiceForm& f = page->Form();
    HEditText* edits[] = {f.name, f.device, f.ip, f.user, f.password, f.share};
    for (size_t i = 0; i < 6; ++i) edits[i]->SetText(i < texts.size() ? texts[i].c_str() : "");
  }
  void Press(HButton* button) {
    ClickCentre(button);
    Settle();
  }
  // Selects by a real click, 100 to the right of the list's left edge and halfway down the row: a
  // row from 40 to 60 is clicked at 50.
  void SelectRow(int32_t row) {
    HListView* list = page->Form().list;
    const HRect r = list->GetItemRect(row);
    Click(list->GetX() + 100, (r.top + r.bottom) / 2);
    Settle();
  }
  std::vector<std::string> Column(int32_t column) {
    std::vector<std::string> texts;
    HListView* list = page->Form().list;
    for (int32_t i = 0; i < list->GetItemCount(); ++i) texts.push_back(list->GetItemText(column, i));
    return texts;
  }
  // The mail carries the address of a local vector, so this relies on the store filling it before
  // Mail returns.
  std::vector<HNetworkStoragePresetData> Stored() {
    std::vector<HNetworkStoragePresetData> list;
    Mail(NETWORK_STORAGE_STORE_ID, MAIL_NETWORK_STORAGE_LIST, NETWORK_STORAGE_GET, reinterpret_cast<intptr_t>(&list));
    return list;
  }
  std::string LastBox() { return boxes.boxes.empty() ? "" : boxes.boxes.back().text; }

  // Owned by the fixture and null until Open. The test that goes through the Setup tree leaves it
  // null and uses the page Setup creates.
  HNetworkStoragePresetDialog* page = nullptr;
};

TEST_F(NetworkStoragePage, AddChecksTheFormInOrderAndRefusesOnlyAnExactDuplicateName) {
  Open();
  // Each row passes the checks before the one it names, so the message also proves the order. The
  // first row has every field empty and still reports just the name.
  const struct {
    std::vector<std::string> fields;
    const char* message;
  } cases[] = {
      {{"", "", "", "", "", ""}, "The service name is empty"},
      {{"Ward", "", "10.0.0.7", "", "", "Exams"}, "The destination device is empty"},
      {{"Ward", "Z:", "", "", "", "Exams"}, "The IP address is empty"},
      {{"Ward", "Z:", "   ", "", "", "Exams"}, "Please enter an ip address"},
      {{"Ward", "Z:", "0.1.2.3", "", "", "Exams"}, "Please input valid ip address of server or select one server"},
      {{"Ward", "Z:", "224.0.0.1", "", "", "Exams"}, "Please input valid ip address of server or select one server"},
      {{"Ward", "Z:", "10.0.0.0", "", "", "Exams"}, "Please input valid ip address of server or select one server"},
      {{"Ward", "Z:", "10.0.0.255", "", "", "Exams"}, "Please input valid ip address of server or select one server"},
      {{"Ward", "Z:", "10.0.0.256", "", "", "Exams"}, "Please input valid ip address of server or select one server"},
      {{"Ward", "Z:", "10.0.0.7", "vet", "pw", ""}, "The shared directory is empty"},
      {{"Ward", "Z:", "10.0.0.7", "", "", "Exams\\..\\x"}, "Invalid path or file name string."},
      {{"Ward", "Z:", "10.0.0.7", "", "", "Exams/x"}, "Invalid path or file name string."},
      {{"Ward", "Z:", "10.0.0.7", "", "", "Exams\\"}, "Invalid path or file name string."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    Fill(c.fields);
    // Several neighbouring cases share one message, so the text alone could come from the previous
    // case; the count proves that this press raised its own box.
    const size_t before = boxes.boxes.size();
    Press(page->Form().add);
    ASSERT_EQ(boxes.boxes.size(), before + 1);
    EXPECT_EQ(LastBox(), c.message);
    EXPECT_TRUE(page->Working().empty());
  }
  Fill({"Ward", "Z:", "10.0.0.7", "vet", "s3cret", "Exams\\ward"});
  Press(page->Form().add);
  // The form empties; the row shows neither user nor password.
  EXPECT_EQ(page->Form().name->GetText(), std::string());
  // Only the name repeats; device, address and share differ, so the refusal can come from nothing
  // else. "WARD" below passes because the comparison respects case.
  Fill({"Ward", "Y:", "10.0.0.8", "", "", "Public"});
  Press(page->Form().add);
  EXPECT_EQ(LastBox(), "The added service name exists");
  Fill({"WARD", "Y:", "10.0.0.8", "", "", "Public"});
  Press(page->Form().add);
  EXPECT_EQ(Column(1), (std::vector<std::string>{"Ward", "WARD"}));
  EXPECT_EQ(Column(4), (std::vector<std::string>{"Exams\\ward", "Public"}));
  EXPECT_EQ(Column(5), (std::vector<std::string>{"N", "N"}));
  ASSERT_EQ(page->Working().size(), 2u);
  // The row hides the password, but the working list must still carry it for the store.
  EXPECT_EQ(page->Working()[0].password, "s3cret");
  EXPECT_TRUE(page->IsModified());
  EXPECT_TRUE(Stored().empty());  // nothing reaches the store before Apply
  ExpectGolden("network_storage_rows.png", page->GetRect());
  Press(page->Form().apply);
  EXPECT_FALSE(page->IsModified());
  EXPECT_EQ(Stored(), page->Working());
}

TEST_F(NetworkStoragePage, UpdateKeepsTheDefaultMarkSavesAtOnceAndTouchesNothingWithoutALoadedService) {
  std::vector<HNetworkStoragePresetData> start{{"Ward", "Z:", "10.0.0.7", "vet", "pw", "Exams", false},
                                               {"Lab", "Y:", "10.0.0.8", "", "", "Public", false}};
  // Seeded before Open so that the page starts with these two rows.
  Mail(NETWORK_STORAGE_STORE_ID, MAIL_NETWORK_STORAGE_LIST, NETWORK_STORAGE_SET, reinterpret_cast<intptr_t>(&start));
  Open();
  EXPECT_TRUE(page->Form().update->IsDisabled());  // no row picked yet
  // Nothing loaded: "Update#03" replaces nothing, whatever the form holds.
  Fill({"Other", "X:", "10.0.0.9", "", "", "Share"});
  // Called directly because the button is disabled and a click could not reach it.
  page->ConfigurePanel()->UpdateService();
  EXPECT_EQ(page->Working(), start);
  // Both marked default, then the first loaded (password masked) and updated.
  SelectRow(0);
  Press(page->Form().makeDefault);
  SelectRow(1);
  Press(page->Form().makeDefault);
  // Marking the second row leaves the first one marked.
  EXPECT_EQ(Column(5), (std::vector<std::string>{"Y", "Y"}));
  SelectRow(0);
  EXPECT_FALSE(page->Form().update->IsDisabled());
  EXPECT_EQ(page->EditIndex(), 0);
  // The mask affects display only; GetText still returns the real password.
  EXPECT_EQ(page->Form().password->GetText(), std::string("pw"));
  EXPECT_EQ(page->Form().password->GetMaskChar(), '*');
  page->Form().share->SetText("Exams\\ward");
  // Renaming onto another service's name is a duplicate.
  page->Form().name->SetText("Lab");
  // The refused update leaves the form loaded: below, only the name is put back, and the new share
  // text is still there to be saved.
  Press(page->Form().update);
  EXPECT_EQ(LastBox(), "The added service name exists");
  page->Form().name->SetText("Ward");
  Press(page->Form().update);
  EXPECT_EQ(Column(4), (std::vector<std::string>{"Exams\\ward", "Public"}));
  ASSERT_EQ(Stored().size(), 2u);
  EXPECT_EQ(Stored()[0].sharedDirectory, "Exams\\ward");
  // The form's six edits carry no default mark, so the update has to take it over from the
  // replaced service.
  EXPECT_TRUE(Stored()[0].isDefault);
  EXPECT_EQ(page->Form().name->GetText(), std::string());
  EXPECT_TRUE(page->IsModified());  // until Apply
  // Deleting the service shown in the form empties it and renumbers.
  SelectRow(0);
  Press(page->Form().remove);
  EXPECT_EQ(Column(0), std::vector<std::string>{"1"});
  EXPECT_EQ(Column(1), std::vector<std::string>{"Lab"});
  EXPECT_EQ(page->Form().name->GetText(), std::string());
  EXPECT_EQ(page->EditIndex(), -1);
}

TEST_F(NetworkStoragePage, TheAddressEditTakesOnlyAnAddressAndPingAndBrowseGoThroughTheShareClient) {
  GuestOnlyClient client;
  SetNetShareClient(&client);
  SetNetDiskBrowser(&FakeBrowser);
  Open();
  HServiceForm& f = page->Form();
  Fill({"Ward", "Z:", "", "vet", "wrong", ""});
  ClickCentre(f.ip);
  Type("10a.0.0.9x");
  Settle();
  EXPECT_EQ(f.ip->GetText(), std::string("10.0.0.9"));
  Press(f.ping);
  EXPECT_EQ(f.pingStatus->GetText(), std::string("Connect successfully"));
  ClickCentre(f.ip);
  Key(KEY_END);
  Key(KEY_BACKSPACE);
  Settle();
  EXPECT_EQ(f.pingStatus->GetText(), std::string());  // typing empties the answer
  Type("10");
  Press(f.ping);
  EXPECT_EQ(f.pingStatus->GetText(), std::string("Request timed out"));
  f.ip->SetText("10.0.0.9");
  Press(f.browse);
  // The server lists its shares without a login, so the service's login is
  // neither tried for the listing nor dropped: the browser maps with it.
  EXPECT_EQ(client.logins, (std::vector<std::string>{""}));
  EXPECT_EQ(g_browsed.shares, (std::vector<std::string>{"Exams", "Public"}));
  EXPECT_EQ(g_browsed.user, "vet");
  EXPECT_EQ(g_browsed.password, "wrong");
  EXPECT_EQ(f.share->GetText(), std::string("Exams\\ward"));
  EXPECT_FALSE(f.browse->IsDisabled());
  // An unreachable server: its error, and the edit as it was.
  f.ip->SetText("10.0.0.10");
  Press(f.browse);
  EXPECT_EQ(LastBox(), NetShareErrorText(NET_SHARE_UNREACHABLE));
  EXPECT_FALSE(f.browse->IsDisabled());
}

TEST_F(NetworkStoragePage, TheSetupEntryOpensThePageAndLeavingItChangedAsksToSave) {
  size_t asked = 0;
  // The steps are set up before the setup mail is sent, since the checks after that mail expect
  // them to have run already.
  Script({
      [&] { ClickEntry("Network Storage"); },
      [&] {
        EXPECT_EQ(CurrentSetupPageId, HNetworkStoragePresetDialog::kPageId);
        auto* shown = dynamic_cast<HNetworkStoragePresetDialog*>(CurrentSetupPage);
        // A failed ASSERT leaves only this lambda, so "Exit" would not be clicked.
        ASSERT_NE(shown, nullptr);
        // Changes the working list behind the form's back; that alone must make the page count as
        // changed.
        shown->Working().push_back({"Ward", "Z:", "10.0.0.7", "", "", "Exams", true});
        // Set before "Exit" is clicked, because the question comes up during that click. Answering
        // OK must write the new service to the store.
        boxes.answer = DLG_RESULT_OK;
        asked = boxes.boxes.size();
        ClickEntry("Exit");
      },
  });
  Mail(PRESET_MANAGER_ID, MAIL_SETUP, 0, 0);
  ASSERT_TRUE(ScriptDone());
  ASSERT_EQ(boxes.boxes.size(), asked + 1);
  EXPECT_EQ(boxes.boxes.back().text, "Do you want to save?");
  ASSERT_EQ(Stored().size(), 1u);
  EXPECT_EQ(Stored()[0].name, "Ward");
}

}  // namespace
