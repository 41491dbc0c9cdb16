// Both sides of C-ECHO: our verification SCU against a peer that answers with
// a chosen response, and what our SCP logs and sends for echo and for a
// C-STORE it must refuse.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "NetTestSupport.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmNet/DcmCmdSet.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmNet/DcmPDataPDU.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmFrameworkLog.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmFrmDataStruct.h"

namespace {

using nettest::FillRemote;
using nettest::OurSCP;

// The UID of the DICOM Verification SOP class. The client proposes it as its abstract syntax and
// the peer names it as the affected class in its answer.
const char* const kVerification = "1.2.840.10008.1.1";

struct EchoAnswer {
  uint16_t status;
  const char* comment;    // Error Comment (0000,0902), none when null
  uint16_t idOffset;      // added to the request's Message ID in the answer
};

// A peer that accepts one association, answers its C-ECHO-RQ as told and
// then takes the release or abort that follows.
class ScriptedEchoPeer {
 public:
  // The socket listens before the thread starts, so a client can connect as soon as the
  // constructor returns. Port 0 lets the system pick a free port, which is then read back for
  // Port().
  explicit ScriptedEchoPeer(EchoAnswer answer) : m_answer(answer) {
    m_config.UseAllTransferSyntaxes();
    std::snprintf(m_config.m_local.aeTitle, 17, "%s", "HALSCP");
    m_config.m_local.maxPDU = 0x4000;
    m_config.m_remote.maxPDU = 0x4000;
    m_listener = DcmPALFactory()->CreateSocket();
    m_listener->Create(1);
    m_listener->Listen("127.0.0.1", 0, 1);
    m_port = m_listener->GetLocalPort();
    m_thread = std::thread([this] { Serve(); });
  }
  ~ScriptedEchoPeer() {
    // The thread is joined first because Serve still uses m_listener; releasing the socket earlier
    // would pull it from under Accept. If no client ever connects, the join waits until the accept
    // loop runs out.
    m_thread.join();
    DcmPALFactory()->ReleaseSocket(m_listener);
  }
  uint16_t Port() const { return m_port; }

 private:
  void Serve() {
    IDcmSocket* s = nullptr;
    for (int i = 0; i < 200 && !s; ++i) s = m_listener->Accept(50);  // at most 10 s
    if (!s) return;
    DcmSCP scp;
    scp.UseOwnPDUBuffer(0x4000 + 128);
    scp.SetConfig(&m_config);
    scp.SetSocket(s);
    scp.SetReceiveTimeout(5);
    if (scp.InitSCPParam().IsError() || scp.AcceptAssociation().IsError()) return;
    int32_t event = EVT_RECEIVE_FAILED;
    DcmPDataPDU* pdata = scp.GetPDataPDU();
    // One PDU object carries both the request and the answer, so it is reset before each new use.
    pdata->Reset();
    if (scp.WaitForPDU(event).IsError() || scp.StateEvent(event, scp.GetState()).IsError() ||
        !pdata->GetCommandSet()) {
      scp.CloseConnection();
      return;
    }
    // The Message ID and the context ID are taken out now, because the Reset below prepares the
    // same object for the answer.
    uint16_t id = 0;
    DcmCmd::GetMessageID(*pdata->GetCommandSet(), id);
    uint8_t ctx = pdata->GetContextID();
    CEchoRspCmd rsp;
    // With idOffset 1, a request with ID 7 is answered as ID 8, which belongs to no request the
    // client sent. The cast keeps the sum in 16 bits, so 65535 plus 1 becomes 0.
    DcmCmd::AddResponseHeader(rsp, DIMSE_C_ECHO_RSP, static_cast<uint16_t>(id + m_answer.idOffset),
                              DIMSE_DATASET_ABSENT, m_answer.status);
    DcmCmd::AddAffectedSOP(rsp, kVerification, nullptr);
    if (m_answer.comment) DcmCmd::AddTextElement(rsp, 0x0000, 0x0902, m_answer.comment);
    pdata->Reset();
    // rsp is passed by address, so it has to stay in scope until the answer is sent and the object
    // is reset again.
    pdata->AddPDV(&rsp, DcmPDV::PDV_COMMAND, false, true);
    pdata->SetContext(ctx, "1.2.840.10008.1.2");
    scp.StateEvent(EVT_P_DATA_RQ, scp.GetState());
    pdata->Reset();
    // Only a release request gets a reply. After an abort or a failed wait the peer just closes
    // its side.
    if (scp.WaitForPDU(event).IsGood() && scp.StateEvent(event, scp.GetState()).IsGood() &&
        event == EVT_A_RELEASE_RQ_PDU_RCV)
      scp.StateEvent(EVT_A_RELEASE_RSP_LOCAL, scp.GetState());
    scp.CloseConnection();
  }
  EchoAnswer m_answer;
  DcmConfigParam m_config;
  IDcmSocket* m_listener = nullptr;
  uint16_t m_port = 0;
  std::thread m_thread;
};

class CountingNotify : public DcmServiceProgressNotifyInterface {
 public:
  explicit CountingNotify(const DcmStatus& answer) : m_answer(answer) {}
  // The comment is read from the SCU during the call, which proves that it is already set when the
  // notifier runs. Other kinds of service are counted but leave seenComment unchanged.
  const DcmStatus& Notify(DcmULService* service) override {
    ++calls;
    if (auto* v = dynamic_cast<DcmVerifySCU*>(service)) seenComment = v->GetErrorComment();
    return m_answer;
  }
  int calls = 0;
  std::string seenComment;

 private:
  // Held by reference and handed back by Notify, so the status must outlive this object.
  const DcmStatus& m_answer;
};

// An associated verification SCU for the peer on port.
struct EchoClient {
  EchoClient(uint16_t port, const char* aet) {
    FillRemote(cfg, aet, port);
    scu.UseOwnPDUBuffer(0x4000 + 128);
    scu.SetConfig(&cfg);
    // The chain stops at the first step that fails and leaves ok false; tests check ok before they
    // use scu.
    ok = scu.InitAssocParam(&cfg).IsGood() && scu.AddPresentationContexts(kVerification).IsGood() &&
         scu.Associate().IsGood();
  }
  ~EchoClient() {
    // Covers a test that leaves early on a failed assertion while the association is still up, so
    // that the peer is not left waiting for the next PDU.
    if (scu.IsAssociated()) scu.Abort();
    scu.CloseConnection();
  }
  DcmConfigParam cfg;
  DcmVerifySCU scu;
  bool ok = false;
};

class VerificationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dicomtest::InstallPlatform();
    // mkdir makes one level at a time, so D comes before D/in, the folder the SCP test names as
    // D:\in.
    mkdir((m_root.Path() + "/D").c_str(), 0755);
    mkdir((m_root.Path() + "/D/in").c_str(), 0755);
  }
  TempRoot m_root;
};

TEST_F(VerificationTest, EchoAnswersAndTheirComments) {
  // The rows expect a notifier call just where the answer carries a comment. The last row answers
  // with a wrong Message ID, so even its status 0x0000 must end in DCM_ERR_INVALID_VALUE.
  struct Case {
    EchoAnswer answer;
    const DcmStatus* notifierAnswer;
    const DcmStatus* expected;  // null: the mapped DIMSE status
    int notifyCalls;
  } cases[] = {
      {{0x0000, nullptr, 0}, &DCM_NORMAL, &DCM_NORMAL, 0},
      // The notifier's answer does not change the outcome.
      {{0x0000, "Served by a spare node", 0}, &DCM_ERR_USER_REJECTION, &DCM_NORMAL, 1},
      {{0x0211, "Not now", 0}, &DCM_NORMAL, nullptr, 1},
      {{0x0000, nullptr, 1}, &DCM_NORMAL, &DCM_ERR_INVALID_VALUE, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer.status);
    // The peer serves a single association, so each row needs a new one. It is declared before the
    // client and therefore destroyed after it: the client's connection has ended by the time the
    // peer joins its thread.
    ScriptedEchoPeer peer(c.answer);
    EchoClient client(peer.Port(), "HALSCP");
    ASSERT_TRUE(client.ok);
    CountingNotify notify(*c.notifierAnswer);
    client.scu.SetProgressNotify(&notify);
    const DcmStatus& r = client.scu.DIMSE_echoUser();
    const DcmStatus& expected = c.expected ? *c.expected : DcmMapDimseStatus(c.answer.status);
    EXPECT_EQ(r, expected);
    if (!c.expected) {
      EXPECT_TRUE(r.IsError());
    }
    EXPECT_EQ(notify.calls, c.notifyCalls);
    // An answer with a wrong Message ID must leave no comment behind, even if a row gives it one.
    const std::string comment = c.answer.comment && !c.answer.idOffset ? c.answer.comment : "";
    EXPECT_EQ(client.scu.GetErrorComment(), comment);
    if (c.notifyCalls) {
      EXPECT_EQ(notify.seenComment, comment);
    }
    // The association is usable after a good echo and is released in order; after an error it is
    // aborted. Either way the peer's second wait ends.
    if (r.IsGood()) {
      EXPECT_EQ(client.scu.Release(), DCM_NORMAL);
    } else {
      client.scu.Abort();
    }
  }
}

// An association request must name both sides: a blank title is refused
// before anything is sent (storescp, given one, keeps silent until our
// time-out ends the send).
TEST_F(VerificationTest, AnAssociationWithABlankTitleIsRefusedBeforeItIsSent) {
  // A title of spaces alone counts as blank, up to the full 16 characters a title can have, while
  // a leading space before other text is accepted.
  const struct {
    const char* local;
    const char* remote;
    bool accepted;
  } cases[] = {
      {"HALSCU", "HALSCP", true}, {" HALSCU", "HALSCP", true}, {"", "HALSCP", false},
      {"                ", "HALSCP", false}, {"HALSCU", "", false}, {"HALSCU", "  ", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("[") + c.local + "] [" + c.remote + "]");
    DcmConfigParam cfg;
    FillRemote(cfg, c.remote, 104);
    std::snprintf(cfg.m_local.aeTitle, 17, "%s", c.local);
    DcmVerifySCU scu;
    scu.UseOwnPDUBuffer(0x4000 + 128);
    scu.SetConfig(&cfg);
    // The refusal has to come from InitAssocParam itself. Associate is never called here, so
    // nothing needs to listen on port 104.
    EXPECT_EQ(scu.InitAssocParam(&cfg), c.accepted ? DCM_NORMAL : DCM_ERR_ILLEGAL_PARAMETER);
    scu.CloseConnection();
  }
}

TEST_F(VerificationTest, ScpLogsEchoAndRefusesStoreOfUnknownClass) {
  DcmFrameworkLog& log = DcmFrameworkLog::Instance();
  log.Init();
  ASSERT_TRUE(log.Open("D:\\LOGS\\net.log", 1));
  {
    // This scope ends the SCP before the log is released, so its lines are in the file when the
    // text is read.
    OurSCP scp("D:\\in");
    {
      EchoClient client(scp.Port(), "HALSCP");
      ASSERT_TRUE(client.ok);
      EXPECT_EQ(client.scu.DIMSE_echoUser(), DCM_NORMAL);
      EXPECT_EQ(client.scu.Release(), DCM_NORMAL);
    }
    {
      // A C-STORE whose class the SCP does not serve, sent on the
      // verification context: no answer, the association is aborted.
      EchoClient client(scp.Port(), "HALSCP");
      ASSERT_TRUE(client.ok);
      std::string ts = "1.2.840.10008.1.2";
      uint8_t ctx = 0;
      // ctx receives the ID of the context to send on, here the one proposed for Verification with
      // Implicit VR Little Endian.
      ASSERT_EQ(client.scu.FindRequestedContext(ts, ctx, true), DCM_NORMAL);
      CStoreRQCmd cmd;
      DcmCmd::BuildCStoreRQ(cmd, 1, "1.2.826.0.1.99.77", "1.2.826.0.1.99.77.1", 0, 0, nullptr);
      DcmDataset data;
      data.PutString(0x0010, 0x0010, "DOE^JOHN");
      DcmPDataPDU* pdata = client.scu.GetPDataPDU();
      pdata->Reset();
      pdata->AddPDV(&cmd, DcmPDV::PDV_COMMAND, false, true);
      pdata->AddPDV(&data, DcmPDV::PDV_DATASET, false, true);
      pdata->SetContext(ctx, ts.c_str());
      ASSERT_EQ(client.scu.StateEvent(EVT_P_DATA_RQ, client.scu.GetState()), DCM_NORMAL);
      pdata->Reset();
      int32_t event = EVT_RECEIVE_FAILED;
      // The wait succeeds because an abort is a properly received PDU. The error appears only when
      // the event is fed to the state machine below.
      ASSERT_EQ(client.scu.WaitForPDU(event), DCM_NORMAL);
      EXPECT_EQ(event, EVT_A_ABORT_PDU_RCV);
      EXPECT_EQ(client.scu.StateEvent(event, client.scu.GetState()), DCM_ERR_ASSOCIATION_ABORTED);
    }
    // The client can see the abort before the SCP has recorded its result, hence the bounded wait.
    // The associations ran one after the other, so index 0 is the echo and index 1 the refused
    // store.
    ASSERT_TRUE(scp.WaitForResults(2, std::chrono::seconds(10)));
    std::vector<const DcmStatus*> results = scp.Results();
    EXPECT_EQ(*results[1], DCM_ERR_ILLEGAL_PARAMETER);
    EXPECT_EQ(scp.Stored(), 0);
  }
  log.Release();
  std::string text = m_root.ReadFile("D:\\LOGS\\net.log");
  for (const char* line : {"DcmVerifySCU::DIMSE_echoUser, Prepare Cmd Set\n",
                           "DcmVerifySCU::DIMSE_echoUser, Send C-Echo RQ\n",
                           "DcmVerifySCU::DIMSE_echoUser, Receive C-Echo Rsp, Start parse Rsp\n",
                           "DcmSCP::DIMSE_echoProvider, Start processing Echo Request\n",
                           "DcmSCP::DIMSE_echoProvider, Send Echo Rsp\n",
                           "DcmSCP::DIMSE_storeProvider, Start processing Storage Request\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line;
  char ended[128];
  // The code is taken from the status constant, so the check follows its value. The rest,
  // including the spelling "Rquest", must equal the logged text exactly.
  std::snprintf(ended, sizeof(ended), "DcmSCP::DIMSE_storeProvider, Processing Storage Rquest Ended, Code: %d\n",
                DCM_ERR_ILLEGAL_PARAMETER.GetCode());
  EXPECT_NE(text.find(ended), std::string::npos) << text;
}

}  // namespace
