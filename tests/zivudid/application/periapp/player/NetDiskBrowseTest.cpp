// The network disk browser over a server that is a host folder: the shares
// at the top (names that are no plain folder name left out), a share mapped
// to the first free letter while the dialog is inside it, ".." going up and
// out, the file operations only inside a share, the directory count without
// "..", and OK giving the share and folders, each after a "\".
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "NetDiskBrowseSteps.h"
#include "WidgetHarness.h"
#include "support/BoxTexts.h"
#include "support/TempRoot.h"
#include "zivudid/application/periapp/player/HFileOpHelper.h"
#include "zivudid/application/periapp/player/HNetDiskBrowseDlg.h"
#include "zivudid/application/preset/keypresets/HNetShare.h"
#include "zivudid/framework/widgets/HAbstractItemView.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HListView.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"
#include "zivudid/peripheral/file/HDrvSymbol.h"

namespace {

namespace fs = std::filesystem;
using netdisk_steps::Dialog;
using netdisk_steps::Open;
using netdisk_steps::Rows;

// Shares listed as the server gives them, odd names included.
class ListedClient : public HFolderShareClient {
 public:
  using HFolderShareClient::HFolderShareClient;
  int32_t EnumerateShares(const std::string& host, std::vector<std::string>& shares) override {
    const int32_t code = HFolderShareClient::EnumerateShares(host, shares);
    shares.push_back("..");
    return code;
  }
};

class NetDiskBrowse : public WidgetHarness {
 protected:
  NetDiskBrowse() : client(root.Path() + "/servers") {
    fs::create_directories(root.Path() + "/servers/10.0.0.7/Exams/ward/2026");
    fs::create_directories(root.Path() + "/C");
    fs::create_directories(root.Path() + "/D");
    fs::create_directories(root.Path() + "/E");
    connection.SetServer("Z:", "10.0.0.7", "", "");
    EXPECT_EQ(connection.GetShares(), nullptr) << "nothing listed yet";
    EXPECT_TRUE(connection.RefreshShares());
  }
  ~NetDiskBrowse() override { HDrvSymbol::Instance().ResetToHostDefaults(); }
  static bool FileButtonsOn() {
    bool on = true;
    for (int32_t id : {HNetDiskBrowseDlg::kNew, HNetDiskBrowseDlg::kDelete, HNetDiskBrowseDlg::kRename})
      on = on && !dynamic_cast<HButton*>(Dialog()->FindChildById(id))->IsDisabled();
    return on;
  }
  static std::string Label(int32_t id) { return dynamic_cast<HLabel*>(Dialog()->FindChildById(id))->GetText(); }

  TempRoot root;
  BoxTexts boxes{App()};
  ListedClient client;
  HNetDiskConnection connection{&client};
};

TEST_F(NetDiskBrowse, WalksAShareOnAFreeLetterAndGivesTheShareAndFolders) {
  HNetDiskBrowseDlg dialog(8, 0, 0, connection);
  Script({[&] {
    EXPECT_EQ(Rows(Dialog()->Directories()), std::vector<std::string>{"Exams"});
    EXPECT_FALSE(FileButtonsOn());
    EXPECT_EQ(Dialog()->DriveLetter(), 'A');
    Open(0);
    EXPECT_EQ(Dialog()->Depth(), 1);
    EXPECT_EQ(HDrvSymbol::Instance().GetDriveKind('A'), DRIVE_NETWORK);
    EXPECT_TRUE(FileButtonsOn());
    EXPECT_EQ(Rows(Dialog()->Directories()), (std::vector<std::string>{"..", "ward"}));
    EXPECT_EQ(Label(HNetDiskBrowseDlg::kDirectoriesLabel), "Directories:1");
    Open(1);
    Open(1);  // "2026"
    EXPECT_EQ(Dialog()->Path(), "Exams\\ward\\2026");
    EXPECT_EQ(Dialog()->LocalFolder(), "A:\\ward\\2026");
    Open(0);  // ".." below the root goes up one folder
    EXPECT_EQ(Dialog()->Path(), "Exams\\ward");
    EXPECT_EQ(Dialog()->LocalFolder(), "A:\\ward");
    EXPECT_EQ(Label(HNetDiskBrowseDlg::kPathValue), "Exams\\ward");
    ExpectGolden("net_disk_browse_ward.png", Dialog()->GetRect());
    Dialog()->Directories()->SetItemSelected(1, true);
    Dialog()->OnOK();
  }});
  EXPECT_EQ(dialog.DoModal(), DIALOG_OK);
  std::string path;
  ASSERT_TRUE(dialog.GetChosenPath(path));
  EXPECT_EQ(path, "Exams\\ward\\2026");
  EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(NetDiskBrowse, OkAtTheShareLevelGivesTheSelectedShareOrNothingAndLeavingUnmaps) {
  for (bool select : {true, false}) {
    HNetDiskBrowseDlg dialog(8, 0, 0, connection);
    Script({[&] {
      if (select) Dialog()->Directories()->SetItemSelected(0, true);
      Dialog()->OnOK();
    }});
    EXPECT_EQ(dialog.DoModal(), DIALOG_OK);
    std::string path = "unset";
    ASSERT_TRUE(dialog.GetChosenPath(path));
    EXPECT_EQ(path, select ? "Exams" : "");
  }
  {
    HNetDiskBrowseDlg dialog(8, 0, 0, connection);
    Script({[&] {
      Open(0);
      Open(0);  // ".." at the share's root: back to the shares, unmapped
      EXPECT_EQ(Dialog()->Depth(), 0);
      EXPECT_NE(HDrvSymbol::Instance().GetDriveKind('A'), DRIVE_NETWORK);
      Open(0);
      EXPECT_EQ(HDrvSymbol::Instance().GetDriveKind('A'), DRIVE_NETWORK);
      Dialog()->OnCancel();
    }});
    EXPECT_EQ(dialog.DoModal(), DIALOG_CANCEL);
  }
  // The dialog gone, the letter is free again.
  EXPECT_NE(HDrvSymbol::Instance().GetDriveKind('A'), DRIVE_NETWORK);
}

TEST(PathComponents, OneStepAlongAPath) {
  const struct {
    const char *path, *name, *after;
  } cases[] = {
      {"A:\\ward\\2026", "..", "A:\\ward"}, {"A:\\ward", ".", "A:\\ward"}, {"Exams", "ward", "Exams\\ward"},
      {"Exams", "..", ""},                     {"A:", "ward", "A:\\ward"},
  };
  for (const auto& c : cases) {
    std::string path = c.path;
    AppendPathComponent(path, c.name);
    EXPECT_EQ(path, c.after) << c.path << " + " << c.name;
  }
}

// A folder that went away while it was listed: opening it says so and
// stays where it is; OK then ends with the folder the dialog is in.
TEST_F(NetDiskBrowse, AFolderGoneSinceItsListingIsRefusedAndOkKeepsTheCurrentFolder) {
  HNetDiskBrowseDlg dialog(8, 0, 0, connection);
  Script({[&] {
    Open(0);
    fs::remove_all(root.Path() + "/servers/10.0.0.7/Exams/ward");
    Open(1);
    EXPECT_EQ(Dialog()->Depth(), 1);
    EXPECT_EQ(Dialog()->LocalFolder(), "A:");
    Dialog()->Directories()->SetItemSelected(1, true);
    Dialog()->OnOK();
  }});
  EXPECT_EQ(dialog.DoModal(), DIALOG_OK);
  std::string path;
  ASSERT_TRUE(dialog.GetChosenPath(path));
  EXPECT_EQ(path, "Exams");
  EXPECT_EQ(boxes.texts, (std::vector<std::string>{"Invalid path or file name string.", "Invalid path or file name string."}));
}

}  // namespace
