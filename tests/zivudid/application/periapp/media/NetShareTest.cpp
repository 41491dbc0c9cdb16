// The share client that stands for file servers with host folders, and the
// connection of a network storage service through it: the service's login
// opens a server that asks for one (a wrong password fails with the
// server's own text), the share is matched whatever its case and mapped as
// drive Z:, the local folder is the drive and the share path's sub-folder,
// which must exist; a host text that is no address reaches nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/TempRoot.h"
#include "zivudid/application/preset/keypresets/HNetShare.h"
#include "zivudid/peripheral/file/HDrvSymbol.h"
#include "zivudid/peripheral/file/HHostPath.h"

namespace {

namespace fs = std::filesystem;

class NetShare : public ::testing::Test {
 protected:
  NetShare() : servers(root.Path() + "/servers"), client(servers) {
    fs::create_directories(servers + "/10.0.0.7/Exams/ward");
    fs::create_directories(servers + "/10.0.0.8/Public");
    EXPECT_TRUE(HFolderShareClient::WriteLogin(servers + "/10.0.0.7", "vet", "s3cret!"));
  }
  ~NetShare() override { client.UnmapShare('Z'); }

  TempRoot root;
  std::string servers;
  HFolderShareClient client;
};

TEST_F(NetShare, AServiceConnectsWithItsLoginAsDriveZAndFailsWithTheReasonOtherwise) {
  struct Case {
    const char* what;
    const char *host, *user, *password, *share;
    bool ok;
    const char* result;  // the local folder, or the error text
  } cases[] = {
      {"login and sub-folder", "10.0.0.7", "vet", "s3cret!", "exams\\WARD", true, "z:\\WARD"},
      {"the share alone", "10.0.0.7", "vet", "s3cret!", "EXAMS", true, "z:"},
      {"wrong password", "10.0.0.7", "vet", "wrong", "Exams", false,
       "Logon failure: unknown user name or bad password."},
      {"wrong user", "10.0.0.7", "cat", "s3cret!", "Exams", false, "Logon failure: unknown user name or bad password."},
      {"a server for guests", "10.0.0.8", "anyone", "anything", "public", true, "z:"},
      {"no such sub-folder", "10.0.0.7", "vet", "s3cret!", "Exams\\icu", false, "The shared directory does not exist"},
      {"no such share", "10.0.0.7", "vet", "s3cret!", "Scans", false, "The shared directory does not exist"},
      {"no such server", "10.0.0.9", "vet", "s3cret!", "Exams", false, "Failed to connect the server"},
      {"a host that climbs", "../10.0.0.7", "vet", "s3cret!", "Exams", false, "Failed to connect the server"},
      {"a sub-folder that climbs", "10.0.0.7", "vet", "s3cret!", "Exams\\ward\\..\\..\\..\\10.0.0.8\\Public", false,
       "The shared directory does not exist"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string local, error;
    EXPECT_EQ(ConnectNetworkShare(client, c.host, c.user, c.password, c.share, "z:", local, error), c.ok);
    EXPECT_EQ(c.ok ? local : error, c.result);
    // Mapped only while connected.
    EXPECT_EQ(HDrvSymbol::Instance().GetDriveKind('Z') == DRIVE_NETWORK, c.ok);
    if (c.ok) {
      std::string host;
      ASSERT_TRUE(HHostPath::ToHost("Z:\\probe.txt", host));
      std::ofstream(host) << "here";
      const std::string server = servers + "/" + c.host + "/" + (std::string(c.host) == "10.0.0.7" ? "Exams" : "Public");
      EXPECT_TRUE(fs::exists(server + "/probe.txt"));
      fs::remove(server + "/probe.txt");
    }
    EXPECT_EQ(client.UnmapShare('z'), NET_SHARE_OK);
    EXPECT_NE(HDrvSymbol::Instance().GetDriveKind('Z'), DRIVE_NETWORK);
  }
}

// The server keeps its login as a salted slow hash, its owner's alone.
TEST_F(NetShare, TheServersLoginIsNoPlainPassword) {
  const std::string login = servers + "/10.0.0.7/.login";
  std::ifstream in(login);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text.find("s3cret!"), std::string::npos);
  EXPECT_EQ(fs::status(login).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  std::vector<std::string> shares;
  EXPECT_EQ(client.EnumerateShares("10.0.0.7", shares), NET_SHARE_LOGON_FAILURE);
  EXPECT_EQ(client.MapShare('z', "10.0.0.7", "Exams"), NET_SHARE_LOGON_FAILURE);
}

// The logins a connection tries, in order.
class LoginsSeen : public HFolderShareClient {
 public:
  using HFolderShareClient::HFolderShareClient;
  int32_t Connect(const std::string& host, const std::string& user, const std::string& password) override {
    logins.push_back(user + "/" + password);
    return HFolderShareClient::Connect(host, user, password);
  }
  std::vector<std::string> logins;
};

// The shares are asked for without a login first; the login is tried only
// when the server refuses that, and its refusal is the answer. The letter is
// mapped with the service's login whichever way the shares were listed.
TEST_F(NetShare, SharesAreListedAnonymouslyFirstAndTheLetterIsMappedWithTheLogin) {
  struct Case {
    const char* what;
    const char *host, *password;
    bool listed;
    std::vector<std::string> loginsToList;
    const char* error;
  } cases[] = {
      {"a server for guests, even a wrong password", "10.0.0.8", "wrong", true, {"/"}, ""},
      {"a server that wants the login", "10.0.0.7", "s3cret!", true, {"/", "vet/s3cret!"}, ""},
      {"a wrong password", "10.0.0.7", "wrong", false, {"/", "vet/wrong"},
       "Logon failure: unknown user name or bad password."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LoginsSeen seen(servers);
    HNetDiskConnection connection(&seen);
    connection.SetServer("Z:", c.host, "vet", c.password);
    EXPECT_EQ(connection.RefreshShares(), c.listed);
    EXPECT_EQ(seen.logins, c.loginsToList);
    if (!c.listed) {
      EXPECT_EQ(connection.GetErrorText(), c.error);
      continue;
    }
    ASSERT_EQ(connection.Shares().size(), 1u);
    seen.logins.clear();
    EXPECT_TRUE(connection.Connect(connection.Shares()[0], "Z:"));
    EXPECT_EQ(seen.logins, std::vector<std::string>{std::string("vet/") + c.password});
    EXPECT_EQ(HDrvSymbol::Instance().GetDriveKind('Z'), DRIVE_NETWORK);
    seen.UnmapShare('Z');
  }
}

}  // namespace
