// The network disk browser on a real file server: a private smbd on the
// loopback address serves "share" holding a\b. The connection lists the
// share, the dialog maps it to the first free letter as a drive of the
// server's own (every listing, read and write of the letter goes to the
// server), walks a and b and gives "share\a\b"; a wrong password, a server
// that is not there and a share that is not there each say why and leave
// no letter mapped; a storage service's share path is mapped the same way
// for the files sent to it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "NetDiskBrowseSteps.h"
#include "WidgetHarness.h"
#include "support/BoxTexts.h"
#include "support/FreePort.h"
#include "support/PrivateSmbd.h"
#include "support/TempRoot.h"
#include "zivudid/application/periapp/player/HNetDiskBrowseDlg.h"
#include "zivudid/application/preset/keypresets/HNetShare.h"
#include "zivudid/application/preset/keypresets/HSmbShareClient.h"
#include "zivudid/framework/widgets/HAbstractItemView.h"
#include "zivudid/framework/widgets/HListView.h"
#include "zivudid/peripheral/file/HDrvSymbol.h"
#include "zivudid/peripheral/file/HFile.h"
#include "zivudid/peripheral/file/HFileFind.h"

namespace {

namespace fs = std::filesystem;
using netdisk_steps::Dialog;
using netdisk_steps::Open;
using netdisk_steps::Rows;

std::string HostText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool AnyLetterIsNetwork() {
  for (char letter = 'A'; letter <= 'Z'; ++letter)
    if (HDrvSymbol::Instance().GetDriveKind(letter) == DRIVE_NETWORK) return true;
  return false;
}

class NetDiskOnAFileServer : public WidgetHarness {
 protected:
  void SetUp() override {
    if (!PrivateSmbd::Installed()) GTEST_SKIP() << "no file server: smbd or smbclient (packages samba, smbclient) missing";
    ASSERT_TRUE(server.Running()) << server.Problem();
    for (const char* drive : {"/C", "/D"}) fs::create_directories(root.Path() + drive);
  }
  ~NetDiskOnAFileServer() override { HDrvSymbol::Instance().ResetToHostDefaults(); }

  PrivateSmbd server;
  TempRoot root;
  BoxTexts boxes{App()};
  HSmbShareClient client{server.Port(), 5000};
};

TEST_F(NetDiskOnAFileServer, BrowseWalksTheServersShareToAAndBAndItsLetterReadsAndWritesThere) {
  const std::string b = server.ShareFolder() + "/a/b";
  { std::ofstream(b + "/note.txt") << "on the server"; }
  HNetDiskConnection connection(&client);
  connection.SetServer("Z:", "127.0.0.1", server.User(), server.Password());
  ASSERT_TRUE(connection.RefreshShares()) << connection.GetErrorText();
  EXPECT_EQ(connection.Shares(), std::vector<std::string>{"share"});

  std::string path;
  {
    HNetDiskBrowseDlg dialog(8, 0, 0, connection);
    Script({[&] {
      EXPECT_EQ(Rows(Dialog()->Directories()), std::vector<std::string>{"share"});
      Open(0);
      ASSERT_EQ(Dialog()->Depth(), 1) << (boxes.texts.empty() ? "" : boxes.texts.back());
      const char letter = Dialog()->DriveLetter();
      EXPECT_EQ(HDrvSymbol::Instance().GetDriveKind(letter), DRIVE_NETWORK);
      EXPECT_EQ(HDrvSymbol::Instance().GetFsType(letter), Fs_Network);
      EXPECT_EQ(Rows(Dialog()->Directories()), (std::vector<std::string>{"..", "a"}));
      Open(1);
      EXPECT_EQ(Rows(Dialog()->Directories()), (std::vector<std::string>{"..", "b"}));
      Open(1);
      EXPECT_EQ(Dialog()->Path(), "share\\a\\b");
      const std::string here = Dialog()->LocalFolder();
      EXPECT_EQ(here, std::string(1, letter) + ":\\a\\b");
      EXPECT_EQ(Rows(Dialog()->Files()), std::vector<std::string>{"note.txt"});

      // The letter's files are the server's: read, written, made, renamed
      // and deleted there.
      HFile file;
      char text[32] = {};
      ASSERT_TRUE(file.Open((here + "\\note.txt").c_str(), HFile::MODE_READ));
      EXPECT_EQ(file.Read(text, sizeof text - 1), 13);
      EXPECT_STREQ(text, "on the server");
      file.Close();
      ASSERT_TRUE(file.Open((here + "\\report.txt").c_str(), HFile::MODE_CREATE_TRUNCATE));
      EXPECT_EQ(file.Write("from the scanner", 16), 16);
      file.Close();
      EXPECT_EQ(HostText(b + "/report.txt"), "from the scanner");
      HFsObj files;
      EXPECT_TRUE(files.MakeDir((here + "\\ward").c_str()));
      EXPECT_FALSE(files.MakeDir((here + "\\ward").c_str()));
      EXPECT_EQ(files.GetError(), FILE_ERR_EXISTS);
      EXPECT_TRUE(files.Rename((here + "\\report.txt").c_str(), (here + "\\ward\\report.txt").c_str()));
      EXPECT_TRUE(fs::is_regular_file(b + "/ward/report.txt"));
      EXPECT_TRUE(files.IsDirectory((here + "\\ward").c_str()));
      EXPECT_TRUE(files.IsFileExist((here + "\\ward\\report.txt").c_str()));
      EXPECT_TRUE(files.DeleteFile((here + "\\ward\\report.txt").c_str()));
      EXPECT_TRUE(files.RemoveDir((here + "\\ward").c_str()));
      EXPECT_FALSE(fs::exists(b + "/ward"));
      // No name climbs out of the share.
      EXPECT_FALSE(files.IsFileExist((here + "\\..\\..\\..\\smb.conf").c_str()));
      Dialog()->OnOK();
    }});
    EXPECT_EQ(dialog.DoModal(), DIALOG_OK);
    ASSERT_TRUE(dialog.GetChosenPath(path));
  }
  EXPECT_EQ(path, "share\\a\\b");
  EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front();
  // The dialog gone, its letter is a plain letter again.
  EXPECT_FALSE(AnyLetterIsNetwork());
  EXPECT_EQ(HDrvSymbol::Instance().GetFsType('A'), Fs_Win32);
}

TEST_F(NetDiskOnAFileServer, AWrongPasswordNoServerOrNoShareSaysWhyAndMapsNoLetter) {
  HSmbShareClient nobody(FreeLoopbackPort(), 2000);
  const struct {
    HNetShareClient* client;
    std::string password;
    const char* error;
  } cases[] = {
      {&client, server.Password() + "x", "Logon failure: unknown user name or bad password."},
      {&nobody, server.Password(),
       "The network location cannot be reached. For information about network troubleshooting, see Windows Help."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    HNetDiskConnection connection(c.client);
    connection.SetServer("Z:", "127.0.0.1", server.User(), c.password);
    EXPECT_FALSE(connection.RefreshShares());
    EXPECT_EQ(connection.GetErrorText(), c.error);
    EXPECT_TRUE(connection.Shares().empty());
    EXPECT_FALSE(connection.Connect("share", "A:"));
    EXPECT_FALSE(AnyLetterIsNetwork());
  }
  // Logged in, a share the server does not have: its error box, and the
  // dialog stays at the shares.
  HNetDiskConnection connection(&client);
  connection.SetServer("Z:", "127.0.0.1", server.User(), server.Password());
  ASSERT_TRUE(connection.RefreshShares()) << connection.GetErrorText();
  fs::remove_all(server.ShareFolder());
  HNetDiskBrowseDlg dialog(8, 0, 0, connection);
  Script({[&] {
    Open(0);
    EXPECT_EQ(Dialog()->Depth(), 0);
    EXPECT_FALSE(AnyLetterIsNetwork());
    Dialog()->OnCancel();
  }});
  EXPECT_EQ(dialog.DoModal(), DIALOG_CANCEL);
  EXPECT_EQ(boxes.texts, std::vector<std::string>{"The network name cannot be found."});
}

// What the network storage keys and Send To do with a service: its share
// path mapped to its destination letter, a file written there landing in
// the server's folder, and the letter given back.
TEST_F(NetDiskOnAFileServer, AServicesSharePathIsMappedToItsLetterAndFilesWrittenThereReachTheServer) {
  std::string local, error;
  ASSERT_TRUE(ConnectNetworkShare(client, "127.0.0.1", server.User(), server.Password(), "SHARE\\a\\b", "Z:", local,
                                  error))
      << error;
  EXPECT_EQ(local, "Z:\\a\\b");
  {
    HFile file;
    ASSERT_TRUE(file.Open("Z:\\a\\b\\still.jpg", HFile::MODE_CREATE_NEW | HFile::MODE_WRITE));
    EXPECT_EQ(file.Write("\xFF\xD8\xFF", 3), 3);
  }
  EXPECT_EQ(HostText(server.ShareFolder() + "/a/b/still.jpg"), "\xFF\xD8\xFF");
  EXPECT_EQ(client.UnmapShare('Z'), NET_SHARE_OK);
  EXPECT_FALSE(AnyLetterIsNetwork());
  EXPECT_FALSE(ConnectNetworkShare(client, "127.0.0.1", server.User(), server.Password(), "share\\a\\c", "Z:", local,
                                   error));
  EXPECT_EQ(error, "The shared directory does not exist");
  EXPECT_FALSE(AnyLetterIsNetwork());
}

}  // namespace
