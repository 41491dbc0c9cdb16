// The MPPS SCU against a test-only SCP built on DCMTK's library, which
// answers N-CREATE and N-SET as the standard describes and logs what arrived.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "NetTestSupport.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmULService/DcmMPPSSCU.h"

namespace {
using nettest::FillRemote;
using nettest::FreePort;
using nettest::Peer;

// One line of the peer's log, split at whitespace by Log() in the order of these fields. A line
// that ends early leaves the later fields at their defaults, so a missing count shows as -1 and
// cannot pass for the 0 the tests expect.
struct LogLine {
  std::string what;
  int messageID = 0;
  std::string uid;
  int commandElements = -1;
  std::string status;
};

// Plays the caller's progress callback: it records the status the service holds at the time of the
// call and returns a verdict the test can choose. RefusedUpdatesReportTheirStatusAndComment shows
// that this verdict becomes the return value of the DIMSE call.
class Answer : public DcmServiceProgressNotifyInterface {
 public:
  const DcmStatus& Notify(DcmULService* service) override {
    // The cast needs a DcmMPPSSCU as the caller. An address is stored, not a copy, so the status
    // must still exist when a test reads it.
    seen.push_back(&static_cast<DcmMPPSSCU*>(service)->GetStatus());
    return *answer;
  }
  std::vector<const DcmStatus*> seen;
  const DcmStatus* answer = &DCM_NORMAL;
};

class MppsPeerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dicomtest::InstallPlatform();
#ifndef HAL_MPPS_PEER
    // Skipping in SetUp() keeps the test body from running, so the port of 0 and the null m_peer
    // are not used.
    GTEST_SKIP() << "DCMTK's library is not installed";
#else
    m_log = m_root.Path() + "/mpps.log";
    m_port = FreePort();
    m_peer = std::make_unique<Peer>(std::vector<std::string>{HAL_MPPS_PEER, std::to_string(m_port), "MPPS", m_log},
                                    m_port);
    ASSERT_TRUE(m_peer->Ready());
#endif
  }
  bool Connect(DcmMPPSSCU& scu) {
    FillRemote(m_cfg, "MPPS", m_port);
    scu.UseOwnPDUBuffer(0x4000 + 128);
    scu.SetConfig(&m_cfg);
    EXPECT_EQ(scu.InitAssocParam(&m_cfg), DCM_NORMAL);
    scu.AddPresentationContexts(DcmMPPSSCU::kSOPClass);
    return scu.Associate() == DCM_NORMAL;
  }
  // Builds the data set for one request. A nonzero uidElement adds the instance UID as a group
  // 0000 element, 0x1000 for a create and 0x1001 for a set; the SCU takes it out again before
  // sending.
  static std::unique_ptr<DcmDataset> Step(const char* state, uint16_t uidElement = 0, const char* uid = nullptr) {
    auto ds = std::make_unique<DcmDataset>();
    ds->PutString(0x0010, 0x0010, "DOE^REX");
    ds->PutString(0x0040, 0x0252, state);
    if (uidElement) ds->PutString(0x0000, uidElement, uid);
    return ds;
  }
  std::vector<LogLine> Log() {
    std::vector<LogLine> out;
    std::ifstream in(m_log);
    std::string line;
    while (std::getline(in, line)) {
      LogLine l;
      std::istringstream(line) >> l.what >> l.messageID >> l.uid >> l.commandElements >> l.status;
      out.push_back(l);
    }
    return out;
  }
  TempRoot m_root;
  std::string m_log;
  uint16_t m_port = 0;
  DcmConfigParam m_cfg;
  // Declared after m_root and so destroyed before it, while the directory with the log still
  // exists.
  std::unique_ptr<Peer> m_peer;
};

TEST_F(MppsPeerTest, CreateThenCompleteOnOneAssociation) {
  DcmMPPSSCU scu;
  Answer answer;
  ASSERT_TRUE(Connect(scu));
  scu.SetProgressNotify(&answer);
  auto create = Step("IN PROGRESS");
  EXPECT_EQ(scu.DIMSE_MPPSCreateUser(*create), DCM_NORMAL);
  std::string uid;
  ASSERT_TRUE(scu.GetResultDataset()->FindString(0x0000, 0x1000, uid));
  // The UID from the create response, (0000,1000), goes back as the requested instance,
  // (0000,1001), which ties the update to the step just created.
  auto set = Step("COMPLETED", 0x1001, uid.c_str());
  EXPECT_EQ(scu.DIMSE_MPPSSetUser(*set), DCM_NORMAL);
  EXPECT_EQ(set->FindElement(0x0000, 0x1001), nullptr);
  EXPECT_EQ(scu.Release(), DCM_NORMAL);
  EXPECT_EQ(answer.seen.size(), 2u);

  std::vector<LogLine> log = Log();
  ASSERT_EQ(log.size(), 2u);
  // A new UID was generated and named back by the peer; no command element
  // travelled inside the data sets; the second request is message 2.
  EXPECT_EQ(log[0].what, "N-CREATE");
  EXPECT_EQ(log[0].messageID, 1);
  EXPECT_EQ(log[0].uid, uid);
  EXPECT_FALSE(uid.empty());
  EXPECT_EQ(log[0].commandElements, 0);
  EXPECT_EQ(log[0].status, "0000");
  EXPECT_EQ(log[1].what, "N-SET");
  EXPECT_EQ(log[1].messageID, 2);
  EXPECT_EQ(log[1].uid, uid);
  EXPECT_EQ(log[1].commandElements, 0);
  EXPECT_EQ(log[1].status, "0000");
}

TEST_F(MppsPeerTest, GivenInstanceUIDIsUsedAndLeavesTheDataSet) {
  DcmMPPSSCU scu;
  ASSERT_TRUE(Connect(scu));
  const char* uid = "1.2.826.0.1.3680043.2.77.1";
  auto create = Step("IN PROGRESS", 0x1000, uid);
  EXPECT_EQ(scu.DIMSE_MPPSCreateUser(*create), DCM_NORMAL);
  EXPECT_EQ(create->FindElement(0x0000, 0x1000), nullptr);
  std::string got;
  EXPECT_TRUE(scu.GetResultDataset()->FindString(0x0000, 0x1000, got));
  EXPECT_EQ(got, uid);
  // The same instance again: the peer refuses the duplicate.
  auto again = Step("IN PROGRESS", 0x1000, uid);
  // No notifier is set here, so the peer's refusal comes back as the return value itself.
  EXPECT_TRUE(scu.DIMSE_MPPSCreateUser(*again).IsError());
  EXPECT_TRUE(scu.GetStatus().IsError());
  scu.Release();
  std::vector<LogLine> log = Log();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].uid, uid);
  EXPECT_EQ(log[0].commandElements, 0);
  EXPECT_EQ(log[1].status, "0111");
}

TEST_F(MppsPeerTest, RefusedUpdatesReportTheirStatusAndComment) {
  DcmMPPSSCU scu;
  Answer answer;
  ASSERT_TRUE(Connect(scu));
  scu.SetProgressNotify(&answer);
  // Without the requested instance nothing is sent.
  auto noUid = Step("COMPLETED");
  EXPECT_EQ(scu.DIMSE_MPPSSetUser(*noUid), DCM_ERR_ILLEGAL_PARAMETER);
  EXPECT_EQ(scu.GetStatus(), DCM_ERR_ILLEGAL_PARAMETER);
  EXPECT_TRUE(answer.seen.empty());
  // An unknown instance.
  auto unknown = Step("COMPLETED", 0x1001, "1.2.3.4.5");
  EXPECT_EQ(scu.DIMSE_MPPSSetUser(*unknown), DCM_NORMAL);  // the notifier's answer
  // The return value above is the notifier's, so the peer's refusal has to be read from the status
  // recorded during the call.
  ASSERT_EQ(answer.seen.size(), 1u);
  EXPECT_TRUE(answer.seen[0]->IsError());
  // A discontinued step may no longer be updated; the peer says why.
  const char* uid = "1.2.826.0.1.3680043.2.77.2";
  auto create = Step("IN PROGRESS", 0x1000, uid);
  ASSERT_EQ(scu.DIMSE_MPPSCreateUser(*create), DCM_NORMAL);
  auto stop = Step("DISCONTINUED", 0x1001, uid);
  ASSERT_EQ(scu.DIMSE_MPPSSetUser(*stop), DCM_NORMAL);
  // Empty after a success, so the text checked below must come from the refused update.
  EXPECT_TRUE(scu.m_errorComment.empty());
  answer.answer = &DCM_ERR_USER_REJECTION;
  auto late = Step("COMPLETED", 0x1001, uid);
  EXPECT_EQ(scu.DIMSE_MPPSSetUser(*late), DCM_ERR_USER_REJECTION);
  EXPECT_TRUE(scu.GetStatus().IsError());
  EXPECT_EQ(scu.m_errorComment, "Performed Procedure Step Object may no longer be updated");
  scu.Release();
  std::vector<LogLine> log = Log();
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[0].status, "0112");
  EXPECT_EQ(log[3].status, "0110");
  // The set rejected locally used up no message ID: the unknown instance was 1, the create 2, the
  // stop 3 and this late update 4.
  EXPECT_EQ(log[3].messageID, 4);
}

}  // namespace
