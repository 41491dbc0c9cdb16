// Storage commitment against Orthanc: images go in with our storage SCU, the
// commitment request with our commitment SCU, and Orthanc's report comes back
// on a new association to our SCP. The response checks and the matching of a
// report with the node it came from are tested on their own as well.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "NetTestSupport.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmSequenceOfItems.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmNet/DcmCmdSet.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmNet/DcmWire.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmULService/DcmStorageCommitmentSCU.h"

namespace {
using nettest::FillRemote;
using nettest::FreePort;
using nettest::OurSCP;
using nettest::Peer;
using nettest::TestImages;

const char* const kUSImage = "1.2.840.10008.5.1.4.1.1.6.1";

// An archive files instances by study and series: give them both.
class ArchiveImages : public TestImages {
 public:
  using TestImages::TestImages;
  DcmDataset* GetImageDataset(int32_t i) override {
    DcmDataset* ds = TestImages::GetImageDataset(i);
    ds->PutString(0x0020, 0x000D, "1.2.826.0.1.3680043.2.77.600.1");
    ds->PutString(0x0020, 0x000E, "1.2.826.0.1.3680043.2.77.600.1.1");
    return ds;
  }
};

struct Ref {
  std::string sopClass, sopInstance;
};

// The part of the job framework that a commitment needs: the SCU's notifier
// registers the request as the N-ACTION is about to go out, and the SCP's
// notifier takes a report only for a registered request from its node.
class CommitmentJobs : public DcmServiceProgressNotifyInterface {
 public:
  const DcmStatus& Notify(DcmULService* service) override {
    auto* scu = static_cast<DcmStorageCommitmentSCU*>(service);
    std::lock_guard<std::mutex> l(m_lock);
    if (scu->GetNotifyKind() == DcmStorageCommitmentSCU::kNotifyActionSending) {
      m_waiting.push_back(scu->GetRequest());
      m_announced.push_back(scu->GetTransactionUID());
      if (m_onRegister) m_onRegister();
    }
    return DCM_NORMAL;
  }
  // Runs on the requesting thread as each transaction is registered.
  void OnRegister(std::function<void()> f) { m_onRegister = std::move(f); }
  bool Matches(const DcmSCP& scp) {
    std::lock_guard<std::mutex> l(m_lock);
    for (const DcmCommitmentRequest& r : m_waiting)
      if (r.Matches(scp)) return true;
    return false;
  }
  std::vector<std::string> Announced() {
    std::lock_guard<std::mutex> l(m_lock);
    return m_announced;
  }

 private:
  std::mutex m_lock;
  std::vector<DcmCommitmentRequest> m_waiting;
  std::vector<std::string> m_announced;
  std::function<void()> m_onRegister;
};

// A loopback relay between our SCU and the peer that counts the bytes our
// side has written, forwarded or still waiting in the relay's socket, so a
// test can tell whether a request has left.
class Relay {
 public:
  explicit Relay(uint16_t peerPort) : m_peerPort(peerPort) {
    m_listen = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof(a);
    if (bind(m_listen, reinterpret_cast<sockaddr*>(&a), len) == 0 && listen(m_listen, 1) == 0 &&
        getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len) == 0)
      m_port = ntohs(a.sin_port);
    m_thread = std::thread([this] { Run(); });
  }
  ~Relay() {
    m_stop = true;
    m_thread.join();
    for (int fd : {m_listen, m_ours, m_peer})
      if (fd >= 0) close(fd);
  }
  uint16_t Port() const { return m_port; }
  size_t Written() {
    std::lock_guard<std::mutex> l(m_lock);
    int pending = 0;
    if (m_ours >= 0) ioctl(m_ours, FIONREAD, &pending);
    return m_forwarded + static_cast<size_t>(pending);
  }
  // What our side had written when the peer first answered: its association
  // request, as it can send nothing more before the answer.
  size_t WrittenBeforeAnswer() {
    std::lock_guard<std::mutex> l(m_lock);
    return m_beforeAnswer;
  }

 private:
  void Run() {
    pollfd p{m_listen, POLLIN, 0};
    while (!m_stop && poll(&p, 1, 50) == 0) {
    }
    if (m_stop || !(p.revents & POLLIN)) return;
    const int ours = accept(m_listen, nullptr, nullptr);
    const int peer = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(m_peerPort);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(peer, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0) {
      close(peer);
      close(ours);
      return;
    }
    {
      std::lock_guard<std::mutex> l(m_lock);
      m_ours = ours;
      m_peer = peer;
    }
    char buf[16384];
    while (!m_stop) {
      pollfd fds[2] = {{ours, POLLIN, 0}, {peer, POLLIN, 0}};
      if (poll(fds, 2, 50) <= 0) continue;
      if (fds[0].revents) {
        std::unique_lock<std::mutex> l(m_lock);
        const ssize_t n = read(ours, buf, sizeof buf);
        if (n <= 0) break;
        m_forwarded += static_cast<size_t>(n);
        l.unlock();
        if (!WriteAll(peer, buf, n)) break;
      }
      if (fds[1].revents) {
        const ssize_t n = read(peer, buf, sizeof buf);
        if (n <= 0) break;
        {
          std::lock_guard<std::mutex> l(m_lock);
          if (!m_answered) m_beforeAnswer = m_forwarded;
          m_answered = true;
        }
        if (!WriteAll(ours, buf, n)) break;
      }
    }
    shutdown(ours, SHUT_RDWR);
    shutdown(peer, SHUT_RDWR);
  }
  static bool WriteAll(int fd, const char* p, ssize_t n) {
    while (n > 0) {
      const ssize_t w = write(fd, p, static_cast<size_t>(n));
      if (w <= 0) return false;
      p += w;
      n -= w;
    }
    return true;
  }
  uint16_t m_peerPort;
  uint16_t m_port = 0;
  int m_listen = -1, m_ours = -1, m_peer = -1;
  std::atomic<bool> m_stop{false};
  std::mutex m_lock;
  size_t m_forwarded = 0, m_beforeAnswer = 0;
  bool m_answered = false;
  std::thread m_thread;
};

std::vector<Ref> ReadRefs(const DcmDataset& ds, uint16_t element) {
  std::vector<Ref> out;
  auto* sq = dynamic_cast<DcmSequenceOfItems*>(ds.FindElement(0x0008, element));
  if (!sq) return out;
  for (uint32_t i = 0; i < sq->Card(); ++i) {
    Ref r;
    sq->GetItem(i)->FindString(0x0008, 0x1150, r.sopClass);
    sq->GetItem(i)->FindString(0x0008, 0x1155, r.sopInstance);
    out.push_back(r);
  }
  return out;
}

std::unique_ptr<DcmDataset> CommitmentRequest(const std::vector<Ref>& refs, const char* transactionUID = nullptr) {
  auto ds = std::make_unique<DcmDataset>();
  auto* sq = new DcmSequenceOfItems(DcmTag(0x0008, 0x1199), 0);
  for (const Ref& r : refs) {
    auto* item = new DcmItem();
    item->PutString(0x0008, 0x1150, r.sopClass.c_str());
    item->PutString(0x0008, 0x1155, r.sopInstance.c_str());
    sq->Append(item);
  }
  ds->Insert(sq, true);
  if (transactionUID) ds->PutString(0x0008, 0x1195, transactionUID);
  return ds;
}

class OrthancCommitmentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dicomtest::InstallPlatform();
    if (!dicomtest::ToolAvailable("Orthanc")) GTEST_SKIP() << "Orthanc is not installed";
    mkdir((m_root.Path() + "/D").c_str(), 0755);
    mkdir((m_root.Path() + "/D/in").c_str(), 0755);
    m_scp = std::make_unique<OurSCP>("D:\\in", "HALSCU");
    m_scp->SetReportMatcher([this](const DcmSCP& scp) { return m_jobs.Matches(scp); });
  }
  // Orthanc knows our SCU as modality "hal"; reportAs, when given, is the
  // calling AE title it uses towards us instead of its own.
  void StartOrthanc(const std::string& reportAs = "") {
    m_port = FreePort();
    uint16_t http = FreePort();
    std::string store = m_root.Path() + "/orthanc";
    mkdir(store.c_str(), 0755);
    std::string cfg = m_root.Path() + "/orthanc.json";
    std::ofstream out(cfg);
    out << "{\n"
        << "  \"Name\" : \"commitment-test\",\n"
        << "  \"StorageDirectory\" : \"" << store << "\",\n"
        << "  \"IndexDirectory\" : \"" << store << "\",\n"
        << "  \"HttpServerEnabled\" : false,\n"
        << "  \"HttpPort\" : " << http << ",\n"
        << "  \"RemoteAccessAllowed\" : false,\n"
        << "  \"DicomServerEnabled\" : true,\n"
        << "  \"DicomAet\" : \"ARCHIVE\",\n"
        << "  \"DicomPort\" : " << m_port << ",\n"
        << "  \"DicomCheckCalledAet\" : true,\n"
        << "  \"StorageCommitmentReportsSize\" : 10,\n"
        << "  \"DicomModalities\" : {\n"
        << "    \"hal\" : { \"AET\" : \"HALSCU\", \"Host\" : \"127.0.0.1\", \"Port\" : " << m_scp->Port()
        << ", \"AllowStorageCommitment\" : true"
        << (reportAs.empty() ? std::string() : ", \"LocalAet\" : \"" + reportAs + "\"") << " }\n"
        << "  }\n"
        << "}\n";
    out.close();
    // Readiness only bounds how long we wait for the port; a slow start is
    // no reason to skip.
    m_orthanc = std::make_unique<Peer>(std::vector<std::string>{"Orthanc", cfg}, m_port, 6000);
    ASSERT_TRUE(m_orthanc->Ready());
  }
  // Sends n images and answers their references.
  std::vector<Ref> Store(int n) {
    DcmStorageSCU scu;
    DcmConfigParam cfg;
    FillRemote(cfg, "ARCHIVE", m_port);
    scu.UseOwnPDUBuffer(0x4000 + 128);
    scu.SetConfig(&cfg);
    EXPECT_EQ(scu.InitAssocParam(&cfg), DCM_NORMAL);
    scu.AddPresentationContexts(kUSImage);
    EXPECT_EQ(scu.Associate(), DCM_NORMAL);
    ArchiveImages images(n, 16, 12);
    const DcmStatus& s = scu.ProcessStorage(images, "1.2.840.10008.1.2");
    EXPECT_EQ(s, DCM_NORMAL) << s.GetFullCode() << " " << scu.GetErrorComment();
    EXPECT_EQ(scu.Release(), DCM_NORMAL);
    std::vector<Ref> refs;
    for (const std::string& uid : images.m_uids) refs.push_back({kUSImage, uid});
    return refs;
  }
  // port: where the request goes, when not straight to Orthanc.
  const DcmStatus& Commit(const DcmDataset& request, std::string* transactionUID = nullptr, uint16_t port = 0) {
    DcmStorageCommitmentSCU scu;
    DcmConfigParam cfg;
    FillRemote(cfg, "ARCHIVE", port ? port : m_port);
    scu.UseOwnPDUBuffer(0x4000 + 128);
    scu.SetConfig(&cfg);
    EXPECT_EQ(scu.InitAssocParam(&cfg), DCM_NORMAL);
    scu.AddPresentationContexts(DcmStorageCommitmentSCU::kSOPClass);
    const DcmStatus& a = scu.Associate();
    if (a.IsError()) return a;
    scu.SetProgressNotify(&m_jobs);
    const DcmStatus& s = scu.DIMSE_storageCommitUser(request);
    if (transactionUID) *transactionUID = scu.GetTransactionUID();
    if (s.IsGood()) { EXPECT_EQ(scu.Release(), DCM_NORMAL); }
    else scu.Abort();
    return s;
  }
  TempRoot m_root;
  CommitmentJobs m_jobs;
  std::unique_ptr<OurSCP> m_scp;
  std::unique_ptr<Peer> m_orthanc;
  uint16_t m_port = 0;
};

TEST_F(OrthancCommitmentTest, ReportListsCommittedAndMissingInstances) {
  StartOrthanc();
  std::vector<Ref> stored = Store(2);
  char buffer[80] = {};
  Ref missing{kUSImage, DcmUID::GenerateUID(buffer)};
  std::vector<Ref> asked = stored;
  asked.push_back(missing);
  auto request = CommitmentRequest(asked);
  std::string uid;
  ASSERT_EQ(Commit(*request, &uid), DCM_NORMAL);
  // A new transaction UID was made, handed to the framework, and the
  // caller's data set was left as it was.
  EXPECT_FALSE(uid.empty());
  EXPECT_EQ(m_jobs.Announced(), std::vector<std::string>{uid});
  EXPECT_EQ(request->FindElement(0x0008, 0x1195), nullptr);

  // Orthanc reports on its own association; it ends with a release.
  ASSERT_TRUE(m_scp->WaitForResults(1, std::chrono::seconds(60)));
  std::vector<OurSCP::Report> reports = m_scp->ReportRecords();
  ASSERT_EQ(reports.size(), 1u);
  const OurSCP::Report& r = reports[0];
  EXPECT_TRUE(r.taken);
  EXPECT_EQ(r.transactionUID, uid);
  EXPECT_EQ(r.callingAE, "ARCHIVE");
  EXPECT_EQ(r.peerHost, "127.0.0.1");
  ASSERT_NE(r.data, nullptr);
  uint16_t eventType = 0;
  EXPECT_TRUE(r.data->FindUint16(0x0000, 0x1002, eventType));
  EXPECT_EQ(eventType, 2);  // some instances failed
  std::vector<Ref> ok = ReadRefs(*r.data, 0x1199);
  ASSERT_EQ(ok.size(), 2u);
  for (size_t i = 0; i < ok.size(); ++i) {
    EXPECT_EQ(ok[i].sopClass, stored[i].sopClass);
    EXPECT_EQ(ok[i].sopInstance, stored[i].sopInstance);
  }
  std::vector<Ref> failed = ReadRefs(*r.data, 0x1198);
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_EQ(failed[0].sopInstance, missing.sopInstance);
  std::vector<const DcmStatus*> results = m_scp->Results();
  ASSERT_EQ(results.size(), 1u);
  EXPECT_TRUE(results[0]->IsGood()) << results[0]->GetFullCode();
}

TEST_F(OrthancCommitmentTest, GivenTransactionUIDTravelsUnchanged) {
  StartOrthanc();
  std::vector<Ref> stored = Store(1);
  const char* given = "1.2.826.0.1.3680043.2.77.500.1";
  auto request = CommitmentRequest(stored, given);
  std::string uid;
  ASSERT_EQ(Commit(*request, &uid), DCM_NORMAL);
  EXPECT_EQ(uid, given);
  ASSERT_TRUE(m_scp->WaitForResults(1, std::chrono::seconds(60)));
  std::vector<OurSCP::Report> reports = m_scp->ReportRecords();
  ASSERT_EQ(reports.size(), 1u);
  ASSERT_TRUE(reports[0].taken);
  ASSERT_NE(reports[0].data, nullptr);
  EXPECT_EQ(reports[0].transactionUID, given);
  uint16_t eventType = 0;
  EXPECT_TRUE(reports[0].data->FindUint16(0x0000, 0x1002, eventType));
  EXPECT_EQ(eventType, 1);  // all committed
  EXPECT_EQ(ReadRefs(*reports[0].data, 0x1198).size(), 0u);
}

// Orthanc may report on its own association before the requesting thread
// runs again after its send: the wait for the report is armed before any of
// the request has reached the peer.
TEST_F(OrthancCommitmentTest, TheWaitIsArmedBeforeTheRequestLeaves) {
  StartOrthanc();
  std::vector<Ref> stored = Store(1);
  Relay relay(m_port);
  int registered = 0;
  m_jobs.OnRegister([&] {
    ++registered;
    EXPECT_GT(relay.WrittenBeforeAnswer(), 0u);
    EXPECT_EQ(relay.Written(), relay.WrittenBeforeAnswer()) << "the request went out before its registration";
  });
  auto request = CommitmentRequest(stored);
  std::string uid;
  ASSERT_EQ(Commit(*request, &uid, relay.Port()), DCM_NORMAL);
  EXPECT_EQ(registered, 1);
  EXPECT_GT(relay.Written(), relay.WrittenBeforeAnswer());
  ASSERT_TRUE(m_scp->WaitForResults(1, std::chrono::seconds(60)));
  std::vector<OurSCP::Report> reports = m_scp->ReportRecords();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_TRUE(reports[0].taken);
  EXPECT_EQ(reports[0].transactionUID, uid);
}

TEST_F(OrthancCommitmentTest, ReportFromAnotherNodeIsRefused) {
  // Orthanc reports under another AE title: the transaction UID is right,
  // the node is not the one that was asked.
  StartOrthanc("IMPOSTOR");
  std::vector<Ref> stored = Store(1);
  auto request = CommitmentRequest(stored);
  std::string uid;
  ASSERT_EQ(Commit(*request, &uid), DCM_NORMAL);
  ASSERT_TRUE(m_scp->WaitForResults(1, std::chrono::seconds(60)));
  std::vector<OurSCP::Report> reports = m_scp->ReportRecords();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].transactionUID, uid);
  EXPECT_EQ(reports[0].callingAE, "IMPOSTOR");
  EXPECT_FALSE(reports[0].taken);
  EXPECT_TRUE(m_scp->Reports().empty());
  // Refused without a response: the association was aborted.
  std::vector<const DcmStatus*> results = m_scp->Results();
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(*results[0], DCM_ERR_USER_REJECTION);
}

TEST_F(OrthancCommitmentTest, RequestNeedsACommitmentContextAndASaneUID) {
  StartOrthanc();
  std::vector<Ref> stored = Store(1);
  // Only verification negotiated: the request is not put on another
  // SOP class's context.
  DcmStorageCommitmentSCU scu;
  DcmConfigParam cfg;
  FillRemote(cfg, "ARCHIVE", m_port);
  ASSERT_TRUE(nettest::Associate(scu, cfg, "1.2.840.10008.1.1"));
  auto request = CommitmentRequest(stored);
  EXPECT_EQ(scu.DIMSE_storageCommitUser(*request), DCM_ERR_NO_PRESENTATION_CONTEXT);
  EXPECT_EQ(scu.GetStatus(), DCM_ERR_NO_PRESENTATION_CONTEXT);
  scu.Abort();
  // A transaction UID longer than a UID may be is refused, not cut.
  auto tooLong = CommitmentRequest(stored, (std::string(60, '1') + ".2.3.4.5").c_str());
  EXPECT_EQ(Commit(*tooLong), DCM_ERR_INVALID_VALUE);
  EXPECT_TRUE(m_jobs.Announced().empty());
}

// ------------------------------------------------------- without a peer

struct ResponseCase {
  const char* name;
  uint16_t field;
  uint16_t responded;
  bool withStatus;
  uint16_t status;
  const char* comment;
  const DcmStatus* check;
  const DcmStatus* mapped;
};

TEST(StorageCommitmentResponse, ChecksCommandMessageAndStatus) {
  dicomtest::InstallPlatform();
  const ResponseCase cases[] = {
      {"success", 0x8130, 7, true, 0x0000, nullptr, &DCM_NORMAL, &DCM_NORMAL},
      {"event report instead", 0x8100, 7, true, 0x0000, nullptr, &DCM_ERR_INVALID_VALUE, nullptr},
      {"other message", 0x8130, 6, true, 0x0000, nullptr, &DCM_ERR_INVALID_VALUE, nullptr},
      {"no status", 0x8130, 7, false, 0, nullptr, &DCM_ERR_MISSING_COMMAND_ELEMENT, nullptr},
      {"refused with comment", 0x8130, 7, true, 0x0112, "no such object", &DCM_NORMAL, nullptr},
  };
  for (const ResponseCase& c : cases) {
    SCOPED_TRACE(c.name);
    DcmCmdSet rsp;
    if (c.withStatus) {
      DcmCmd::AddResponseHeader(rsp, c.field, c.responded, DIMSE_DATASET_ABSENT, c.status);
    } else {
      DcmCmd::AddUS(rsp, 0x0000, 0x0100, c.field);
      DcmCmd::AddUS(rsp, 0x0000, 0x0120, c.responded);
    }
    if (c.comment) DcmCmd::AddTextElement(rsp, 0x0000, 0x0902, c.comment);
    uint16_t status = 0xFFFF;
    std::string comment;
    bool hasComment = true;
    EXPECT_EQ(DcmStorageCommitmentSCU::CheckNActionResponse(rsp, 7, status, comment, hasComment), *c.check);
    if (c.check == &DCM_NORMAL) {
      EXPECT_EQ(status, c.status);
      if (c.mapped) {
        EXPECT_EQ(DcmMapDimseStatus(status), *c.mapped);
      } else {
        EXPECT_TRUE(DcmMapDimseStatus(status).IsError());
      }
      EXPECT_EQ(hasComment, c.comment != nullptr);
      if (c.comment) { EXPECT_EQ(comment, c.comment); }
    }
  }
}

TEST(StorageCommitmentReportMatch, OnlyTheAskedNodeMayReport) {
  DcmCommitmentRequest asked{"1.2.3.4", "ARCHIVE", "127.0.0.1"};
  struct Case {
    const char* uid;
    const char* ae;
    const char* host;
    bool taken;
  } cases[] = {
      {"1.2.3.4", "ARCHIVE", "127.0.0.1", true},
      {"1.2.3.4", " ARCHIVE  ", "127.0.0.1", true},  // padded as on the wire
      {"1.2.3.5", "ARCHIVE", "127.0.0.1", false},
      {"1.2.3.4", "ARCHIVE2", "127.0.0.1", false},
      {"1.2.3.4", "archive", "127.0.0.1", false},    // AE titles are case sensitive
      {"1.2.3.4", "ARCHIVE", "127.0.0.2", false},
      {"1.2.3.4", "", "127.0.0.1", false},
      {"", "ARCHIVE", "127.0.0.1", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.uid) + "|" + c.ae + "|" + c.host);
    EXPECT_EQ(asked.Matches(c.uid, c.ae, c.host), c.taken);
  }
  // A request that never went out matches nothing.
  DcmCommitmentRequest none;
  EXPECT_FALSE(none.Matches("", "", ""));
  EXPECT_FALSE((DcmCommitmentRequest{"1.2.3.4", "", ""}.Matches("1.2.3.4", "", "")));
}

// The acceptor reads a request's command straight from the PDU buffer; its
// bounds must hold whatever lengths the peer wrote.
TEST(ScpCommandReader, LengthsThatDoNotFitAreRefused) {
  dicomtest::InstallPlatform();
  struct Case {
    const char* name;
    uint32_t pduLength, itemLength;
  } cases[] = {
      {"PDU shorter than a PDV header", 0, 0x043A0000},
      {"PDU of 3 bytes", 3, 0xFFFFFFF0},
      {"item longer than the PDU", 20, 20},
      {"item without context and header", 20, 1},
      {"item of odd length", 20, 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DcmSCP scp;
    scp.UseOwnPDUBuffer(0x4000 + 128);
    DCM_ASSOC_PARAM& a = scp.AssocParam();
    a.receiveLimit = 0x4000 + 64;
    std::vector<uint8_t> pdu(64, 0);
    pdu[0] = 4;
    DcmWire::Put32(pdu.data() + 2, c.pduLength);
    DcmWire::Put32(pdu.data() + 6, c.itemLength);
    pdu[10] = 1;
    pdu[11] = 3;
    std::copy(pdu.begin(), pdu.end(), a.pduBuffer);
    a.bytesInBuffer = static_cast<int32_t>(pdu.size());
    DcmCmdSet cmd;
    uint8_t ctx = 0;
    EXPECT_EQ(scp.ReadCommandFromPDUBuffer(cmd, ctx), DCM_ERR_PROTOCOL);
  }
}

}  // namespace
