// C-FIND and C-MOVE against DCMTK's dcmqrscp as the archive, moving to our
// own storage SCP.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <fstream>
#include <set>

#include "NetTestSupport.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmULService/DcmQRSCU.h"

namespace {

using nettest::FillRemote;
using nettest::FreePort;
using nettest::OurSCP;
using nettest::Peer;

const char* const kFindStudy = "1.2.840.10008.5.1.4.1.2.2.1";
const char* const kMoveStudy = "1.2.840.10008.5.1.4.1.2.2.2";

// Copies every result it is shown, as the framework's proxies do.
class Collector : public DcmServiceProgressNotifyInterface {
 public:
  const DcmStatus& Notify(DcmULService* service) override {
    DcmDataset* ds = nullptr;
    if (auto* q = dynamic_cast<DcmQuerySCU*>(service)) ds = q->GetResultDataset();
    if (auto* r = dynamic_cast<DcmRetrieveSCU*>(service)) ds = r->GetResultDataset();
    ++calls;
    if (ds) results.emplace_back(*ds);
    return calls > cancelAfter ? DCM_ERR_USER_REJECTION : DCM_NORMAL;
  }
  int calls = 0;
  int cancelAfter = 1000;
  std::vector<DcmDataset> results;
};

using nettest::ListFiles;

class QueryRetrieveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dicomtest::InstallPlatform();
    if (!dicomtest::ToolAvailable("dcmqrscp") || !dicomtest::ToolAvailable("dump2dcm"))
      GTEST_SKIP() << "DCMTK tools are not installed";
    m_host = m_root.Path() + "/D";
    mkdir(m_host.c_str(), 0755);
    mkdir((m_host + "/in").c_str(), 0755);
    mkdir((m_host + "/db").c_str(), 0755);
    m_scp = std::make_unique<OurSCP>("D:\\in");
    m_port = FreePort();
    std::string cfg = m_host + "/qr.cfg";
    std::ofstream(cfg) << "NetworkTCPPort = " << m_port << "\nMaxPDUSize = 16384\nMaxAssociations = 16\n"
                       << "HostTable BEGIN\nhalscp = (HALSCP, 127.0.0.1, " << m_scp->Port() << ")\nHostTable END\n"
                       << "VendorTable BEGIN\nVendorTable END\n"
                       << "AETable BEGIN\nARCHIVE " << m_host << "/db RW (100, 100mb) ANY\nAETable END\n";
    // Forking mode: the single-process mode of some DCMTK releases crashes
    // after the first association.
    m_archive = std::make_unique<Peer>(std::vector<std::string>{"dcmqrscp", "-c", cfg, std::to_string(m_port)},
                                       m_port);
    ASSERT_TRUE(m_archive->Ready());
    for (int i = 1; i <= 3; ++i) Store(i);
  }

  // One study per patient, made by dump2dcm and stored with storescu.
  void Store(int i) {
    std::string n = std::to_string(i);
    std::string dump = m_host + "/s" + n + ".dump", file = m_host + "/s" + n + ".dcm";
    std::ofstream(dump) << "(0008,0016) UI =SecondaryCaptureImageStorage\n"
                        << "(0008,0018) UI [1.2.826.0.1.99.3." << i << "]\n"
                        << "(0008,0020) DA [2024010" << i << "]\n(0008,0030) TM [101010]\n"
                        << "(0008,0050) SH [ACC" << i << "]\n(0008,0060) CS [OT]\n"
                        << "(0010,0010) PN [Dog^No" << i << "]\n(0010,0020) LO [P" << i << "]\n"
                        << "(0020,000d) UI [1.2.826.0.1.99.1." << i << "]\n"
                        << "(0020,000e) UI [1.2.826.0.1.99.2." << i << "]\n"
                        << "(0020,0010) SH [S" << i << "]\n(0020,0011) IS [1]\n(0020,0013) IS [1]\n"
                        << "(0028,0002) US 1\n(0028,0004) CS [MONOCHROME2]\n(0028,0010) US 2\n"
                        << "(0028,0011) US 2\n(0028,0100) US 8\n(0028,0101) US 8\n(0028,0102) US 7\n"
                        << "(0028,0103) US 0\n(7fe0,0010) OB 01\\02\\03\\04\n";
    std::string out;
    ASSERT_EQ(dicomtest::RunTool({"dump2dcm", dump, file}, &out), 0) << out;
    ASSERT_EQ(dicomtest::RunTool({"storescu", "-aec", "ARCHIVE", "127.0.0.1", std::to_string(m_port), file}, &out),
              0)
        << out;
  }

  template <class Scu>
  void Connect(Scu& scu, DcmConfigParam& cfg, const char* sopClass) {
    FillRemote(cfg, "ARCHIVE", m_port);
    ASSERT_TRUE(nettest::Associate(scu, cfg, sopClass));
  }

  const DcmStatus& Find(DcmDataset& keys, Collector& seen) {
    DcmQuerySCU scu;
    DcmConfigParam cfg;
    Connect(scu, cfg, kFindStudy);
    scu.SetSOPClass(kFindStudy);
    scu.SetProgressNotify(&seen);
    const DcmStatus& s = scu.ProcessQueryInfo(keys);
    if (s.IsGood()) EXPECT_EQ(scu.Release(), DCM_NORMAL);
    else scu.Abort();
    return s;
  }

  const DcmStatus& Move(DcmDataset& keys, Collector& seen, std::string* comment = nullptr) {
    DcmRetrieveSCU scu;
    DcmConfigParam cfg;
    Connect(scu, cfg, kMoveStudy);
    scu.SetSOPClass(kMoveStudy);
    scu.SetProgressNotify(&seen);
    scu.SetResponseWait(30);
    scu.SetResponseSlice(10);
    const DcmStatus& s = scu.ProcessRetrieve(keys);
    if (comment) *comment = scu.GetErrorComment();
    if (s.IsGood()) EXPECT_EQ(scu.Release(), DCM_NORMAL);
    else scu.Abort();
    return s;
  }

  TempRoot m_root;
  std::string m_host;
  std::unique_ptr<OurSCP> m_scp;
  uint16_t m_port = 0;
  std::unique_ptr<Peer> m_archive;
};

TEST_F(QueryRetrieveTest, FindReportsEachMatchThroughTheNotifier) {
  DcmDataset keys;
  keys.PutString(0x0008, 0x0052, "STUDY");
  keys.PutString(0x0020, 0x000D, "");
  keys.PutString(0x0010, 0x0020, "");
  Collector seen;
  ASSERT_EQ(Find(keys, seen), DCM_NORMAL);
  EXPECT_EQ(seen.calls, 3);
  std::set<std::string> studies;
  for (const DcmDataset& ds : seen.results) {
    std::string uid;
    EXPECT_TRUE(ds.FindString(0x0020, 0x000D, uid));
    studies.insert(uid);
  }
  EXPECT_EQ(studies, (std::set<std::string>{"1.2.826.0.1.99.1.1", "1.2.826.0.1.99.1.2", "1.2.826.0.1.99.1.3"}));

  // No match: only the final response, and the notifier stays silent.
  DcmDataset none;
  none.PutString(0x0008, 0x0052, "STUDY");
  none.PutString(0x0010, 0x0020, "NOBODY");
  Collector quiet;
  EXPECT_EQ(Find(none, quiet), DCM_NORMAL);
  EXPECT_EQ(quiet.calls, 0);

  // A notifier error cancels the query with that status.
  Collector cancel;
  cancel.cancelAfter = 0;
  EXPECT_EQ(Find(keys, cancel), DCM_ERR_USER_REJECTION);
  EXPECT_EQ(cancel.calls, 1);
}

TEST_F(QueryRetrieveTest, MoveDeliversTheStudyToOurScp) {
  DcmDataset keys;
  keys.PutString(0x0008, 0x0052, "STUDY");
  keys.PutString(0x0020, 0x000D, "1.2.826.0.1.99.1.2");
  keys.PutString(0x0000, 0x0600, "HALSCP");
  Collector seen;
  ASSERT_EQ(Move(keys, seen), DCM_NORMAL);
  // The destination travelled in the command, not in the identifier.
  EXPECT_EQ(keys.FindElement(0x0000, 0x0600), nullptr);
  ASSERT_GE(seen.results.size(), 1u);
  uint16_t completed = 0, failed = 9;
  EXPECT_TRUE(seen.results.back().FindUint16(0x0000, 0x1021, completed));
  seen.results.back().FindUint16(0x0000, 0x1022, failed);
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(failed, 0);
  std::vector<std::string> files = ListFiles(m_host + "/in");
  ASSERT_EQ(files.size(), 1u);
  std::string dump;
  ASSERT_EQ(dicomtest::RunTool({"dcmdump", "+P", "0008,0018", files[0]}, &dump), 0) << dump;
  EXPECT_NE(dump.find("1.2.826.0.1.99.3.2"), std::string::npos) << dump;
}

TEST_F(QueryRetrieveTest, MoveToAnUnknownDestinationFails) {
  DcmDataset keys;
  keys.PutString(0x0008, 0x0052, "STUDY");
  keys.PutString(0x0020, 0x000D, "1.2.826.0.1.99.1.1");
  keys.PutString(0x0000, 0x0600, "NOWHERE");
  Collector seen;
  EXPECT_TRUE(Move(keys, seen).IsError());
  EXPECT_TRUE(ListFiles(m_host + "/in").empty());
}

TEST(QueryRetrieveArguments, IdentifierFaultsAreRefusedBeforeSending) {
  dicomtest::InstallPlatform();
  DcmQuerySCU query;
  DcmDataset noLevel;
  noLevel.PutString(0x0010, 0x0020, "P1");
  EXPECT_EQ(query.ProcessQueryInfo(noLevel), DCM_ERR_INVALID_VALUE);

  DcmRetrieveSCU retrieve;
  DcmDataset noDestination;
  noDestination.PutString(0x0008, 0x0052, "STUDY");
  EXPECT_EQ(retrieve.ProcessRetrieve(noDestination), DCM_ERR_INVALID_VALUE);
  DcmDataset emptyDestination;
  emptyDestination.PutString(0x0008, 0x0052, "STUDY");
  DcmElement* e = nullptr;
  DcmItem::NewDicomElement(DcmTag(0x0000, 0x0600, EVR_AE), e);
  emptyDestination.Insert(e, true);
  EXPECT_EQ(retrieve.ProcessRetrieve(emptyDestination), DCM_ERR_INVALID_VALUE);
}

}  // namespace
