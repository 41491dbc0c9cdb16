// Verification and storage against DCMTK's echoscu, storescp and storescu,
// and our SCP's behaviour with peers that misbehave.
#include <gtest/gtest.h>

#include <dirent.h>

#include "NetTestSupport.h"
#include <sys/stat.h>

namespace {

using nettest::FillRemote;
using nettest::FreePort;
using nettest::OurSCP;
using nettest::Peer;
using nettest::TestImages;

std::vector<std::string> ListFiles(const std::string& dir) {
  std::vector<std::string> out;
  DIR* d = opendir(dir.c_str());
  if (!d) return out;
  while (dirent* e = readdir(d))
    if (e->d_name[0] != '.') out.push_back(dir + "/" + e->d_name);
  closedir(d);
  return out;
}

class PeerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dicomtest::InstallPlatform();
    if (!dicomtest::ToolAvailable("storescp")) GTEST_SKIP() << "DCMTK tools are not installed";
    m_host = m_root.Path() + "/D";
    mkdir(m_host.c_str(), 0755);
    mkdir((m_host + "/in").c_str(), 0755);
  }
  TempRoot m_root;
  std::string m_host;
};

const DcmStatus& Echo(uint16_t port, const char* aet, uint32_t pdu = 0x4000) {
  DcmVerifySCU scu;
  DcmConfigParam cfg;
  FillRemote(cfg, aet, port, pdu);
  scu.UseOwnPDUBuffer(pdu + 128);
  scu.SetConfig(&cfg);
  const DcmStatus* s = &scu.InitAssocParam(&cfg);
  if (s->IsError()) return *s;
  scu.AddPresentationContexts("1.2.840.10008.1.1");
  s = &scu.Associate();
  if (s->IsError()) {
    scu.CloseConnection();
    return *s;
  }
  s = &scu.DIMSE_echoUser();
  if (s->IsGood()) return scu.Release();
  scu.Abort();
  return *s;
}

TEST_F(PeerTest, EchoToStorescp) {
  uint16_t port = FreePort();
  Peer peer({"storescp", "-aet", "ARCHIVE", "-od", m_host + "/in", std::to_string(port)}, port);
  ASSERT_TRUE(peer.Ready());
  EXPECT_EQ(Echo(port, "ARCHIVE"), DCM_NORMAL);
  EXPECT_TRUE(peer.Stop());
}

TEST_F(PeerTest, ConnectFailureIsReported) {
  uint16_t port = FreePort();  // nobody listens
  EXPECT_EQ(Echo(port, "NOBODY"), DCM_ERR_CONNECT);
}

TEST_F(PeerTest, EchoscuToOurScpAndTitleCheck) {
  OurSCP scp("D:\\in");
  std::string out;
  EXPECT_EQ(dicomtest::RunTool({"echoscu", "-aec", "HALSCP", "127.0.0.1", std::to_string(scp.Port())}, &out), 0)
      << out;
  // A called title that is not ours is rejected.
  EXPECT_NE(dicomtest::RunTool({"echoscu", "-aec", "OTHER", "127.0.0.1", std::to_string(scp.Port())}, &out), 0);
  // Calling titles can be restricted.
  scp.Config().m_allowedCallingAETitles = {"FRIEND"};
  EXPECT_NE(dicomtest::RunTool({"echoscu", "-aet", "STRANGER", "-aec", "HALSCP", "127.0.0.1",
                                std::to_string(scp.Port())}, &out), 0);
  EXPECT_EQ(dicomtest::RunTool({"echoscu", "-aet", "FRIEND", "-aec", "HALSCP", "127.0.0.1",
                                std::to_string(scp.Port())}, &out), 0) << out;
  // And our SCU against our SCP.
  scp.Config().m_allowedCallingAETitles.clear();
  EXPECT_EQ(Echo(scp.Port(), "HALSCP"), DCM_NORMAL);
}

struct StoreCase {
  const char* ts;
  const char* dumpName;
  uint16_t samples, bits;
};

TEST_F(PeerTest, StoreToStorescpInEveryUncompressedSyntax) {
  const StoreCase cases[] = {
      {"1.2.840.10008.1.2", "LittleEndianImplicit", 1, 8},
      {"1.2.840.10008.1.2.1", "LittleEndianExplicit", 3, 8},
      {"1.2.840.10008.1.2.2", "BigEndianExplicit", 1, 16},
  };
  for (const StoreCase& c : cases) {
    SCOPED_TRACE(c.ts);
    std::string dir = m_host + "/in_" + c.dumpName;
    mkdir(dir.c_str(), 0755);
    uint16_t port = FreePort();
    Peer peer({"storescp", "-aet", "ARCHIVE", "+xa", "-od", dir, std::to_string(port)}, port);
    ASSERT_TRUE(peer.Ready());
    DcmStorageSCU scu;
    DcmConfigParam cfg;
    FillRemote(cfg, "ARCHIVE", port);
    cfg.m_transferSyntaxes = {c.ts};
    cfg.m_defaultTransferSyntax = c.ts;
    scu.UseOwnPDUBuffer(0x4000 + 128);
    scu.SetConfig(&cfg);
    ASSERT_EQ(scu.InitAssocParam(&cfg), DCM_NORMAL);
    scu.AddPresentationContexts("1.2.840.10008.5.1.4.1.1.6.1");
    ASSERT_EQ(scu.Associate(), DCM_NORMAL);
    TestImages images(2, 101, 67, c.samples, c.bits);  // odd sizes on purpose
    EXPECT_EQ(scu.ProcessStorage(images, c.ts), DCM_NORMAL);
    EXPECT_EQ(scu.Release(), DCM_NORMAL);
    EXPECT_TRUE(peer.Stop());
    std::vector<std::string> files = ListFiles(dir);
    ASSERT_EQ(files.size(), 2u);
    std::string dump;
    ASSERT_EQ(dicomtest::RunTool({"dcmdump", "+P", "0002,0010", "+P", "0028,0010", "+P", "7fe0,0010", files[0]},
                                 &dump), 0);
    EXPECT_NE(dump.find("101"), std::string::npos) << dump;
    uint32_t bytes = 101u * 67u * c.samples * (c.bits / 8);
    bytes += bytes & 1;
    EXPECT_NE(dump.find("# " + std::to_string(bytes) + ","), std::string::npos) << dump;
  }
}

TEST_F(PeerTest, UnsentClassIsReportedNotSkipped) {
  uint16_t port = FreePort();
  Peer peer({"storescp", "-aet", "ARCHIVE", "-od", m_host + "/in", std::to_string(port)}, port);
  ASSERT_TRUE(peer.Ready());
  DcmStorageSCU scu;
  DcmConfigParam cfg;
  FillRemote(cfg, "ARCHIVE", port);
  scu.UseOwnPDUBuffer(0x4000 + 128);
  scu.SetConfig(&cfg);
  ASSERT_EQ(scu.InitAssocParam(&cfg), DCM_NORMAL);
  scu.AddPresentationContexts("1.2.840.10008.5.1.4.1.1.3.1");
  ASSERT_EQ(scu.Associate(), DCM_NORMAL);
  scu.SetAllowMultiFrame(false);
  TestImages images(1, 8, 8, 1, 8, "1.2.840.10008.5.1.4.1.1.3.1");
  EXPECT_EQ(scu.ProcessStorage(images, "1.2.840.10008.1.2"), DCM_DIMSE_SOP_CLASS_NOT_SUPPORTED);
  scu.Abort();
}

TEST_F(PeerTest, StorescuToOurScpWithSmallAndLargePdus) {
  // A file to send, written by our own SCU through storescp.
  uint16_t port = FreePort();
  std::string src = m_host + "/src";
  mkdir(src.c_str(), 0755);
  {
    Peer peer({"storescp", "-od", src, std::to_string(port)}, port);
    ASSERT_TRUE(peer.Ready());
    DcmStorageSCU scu;
    DcmConfigParam cfg;
    FillRemote(cfg, "ANY", port);
    scu.UseOwnPDUBuffer(0x4000 + 128);
    scu.SetConfig(&cfg);
    ASSERT_EQ(scu.InitAssocParam(&cfg), DCM_NORMAL);
    scu.AddPresentationContexts("1.2.840.10008.5.1.4.1.1.6.1");
    ASSERT_EQ(scu.Associate(), DCM_NORMAL);
    TestImages images(1, 300, 257);
    ASSERT_EQ(scu.ProcessStorage(images, "1.2.840.10008.1.2"), DCM_NORMAL);
    scu.Release();
  }
  std::vector<std::string> files = ListFiles(src);
  ASSERT_EQ(files.size(), 1u);
  OurSCP scp("D:\\in");
  for (const char* pdu : {"4096", "131072"}) {
    std::string out;
    EXPECT_EQ(dicomtest::RunTool({"storescu", "-aec", "HALSCP", "-pdu", pdu, "127.0.0.1",
                                  std::to_string(scp.Port()), files[0]}, &out), 0) << out;
  }
  std::vector<std::string> got = ListFiles(m_host + "/in");
  ASSERT_EQ(got.size(), 2u);  // the second copy takes the "_0" name
  for (const std::string& f : got) {
    std::string a, b;
    ASSERT_EQ(dicomtest::RunTool({"dcmdump", "+P", "7fe0,0010", "+L", f}, &a), 0) << f;
    ASSERT_EQ(dicomtest::RunTool({"dcmdump", "+P", "7fe0,0010", "+L", files[0]}, &b), 0);
    EXPECT_EQ(a, b);
  }
  EXPECT_EQ(scp.Stored(), 2);
  for (const DcmStatus* r : scp.Results()) EXPECT_TRUE(r->IsGood()) << r->GetFullCode();
}

TEST_F(PeerTest, ScpSurvivesGarbageStallsAndDrops) {
  OurSCP scp("D:\\in", "HALSCP", 1);
  auto open = [&] {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(scp.Port());
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)), 0);
    return fd;
  };
  int garbage = open();
  const char junk[] = "GET / HTTP/1.0\r\n\r\n";
  send(garbage, junk, sizeof(junk), MSG_NOSIGNAL);
  int stall = open();  // says nothing at all
  int drop = open();
  const uint8_t header[] = {1, 0, 0, 0, 0x10, 0};  // promises 4096 bytes, sends 2
  send(drop, header, sizeof(header), MSG_NOSIGNAL);
  send(drop, "xx", 2, MSG_NOSIGNAL);
  close(drop);
  // A huge announced length is refused before anything is read.
  int huge = open();
  const uint8_t big[] = {1, 0, 0xFF, 0xFF, 0xFF, 0xFF};
  send(huge, big, sizeof(big), MSG_NOSIGNAL);
  std::string out;
  EXPECT_EQ(dicomtest::RunTool({"echoscu", "-aec", "HALSCP", "127.0.0.1", std::to_string(scp.Port())}, &out), 0)
      << out;
  close(garbage);
  close(stall);
  close(huge);
}

}  // namespace
