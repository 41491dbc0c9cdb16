// Storage commitment through the job framework against Orthanc: a storage
// job files the images, a commitment job asks for them, waits parked, and
// ends with the report that Orthanc sends on its own association to our
// accepted-connection jobs. A report the job did not ask that node for is
// refused and the job keeps waiting.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "NetTestSupport.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmSequenceOfItems.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmFramework.h"

namespace {

using DcmFrmDataStruct::DcmID;
using DcmFrmDataStruct::DcmJobInfo;
using nettest::FreePort;
using nettest::Peer;
using nettest::TestImages;

// Images whose instance UIDs are fixed, so that the images a commitment
// job names are the ones stored before (plus any never stored).
class KnownImages : public TestImages {
 public:
  // The base is initialised before m_fixed, so uids.size() is read while the vector is still full;
  // only then is it moved into the member.
  explicit KnownImages(std::vector<std::string> uids)
      : TestImages(static_cast<int>(uids.size()), 16, 12), m_fixed(std::move(uids)) {}
  // Takes the dataset the base makes for image i and replaces its identifying UIDs in place. The
  // index must be below the number of UIDs given to the constructor, since it is used on the
  // vector unchecked.
  DcmDataset* GetImageDataset(int32_t i) override {
    DcmDataset* ds = TestImages::GetImageDataset(i);
    // Tag (0008,0018) is the SOP Instance UID, the one a commitment request names. The study
    // (0020,000D) and series (0020,000E) are constants, so all images of all calls belong to one
    // series.
    ds->PutString(0x0008, 0x0018, m_fixed[static_cast<size_t>(i)].c_str());
    ds->PutString(0x0020, 0x000D, "1.2.826.0.1.3680043.2.77.610.1");
    ds->PutString(0x0020, 0x000E, "1.2.826.0.1.3680043.2.77.610.1.1");
    return ds;
  }

 private:
  std::vector<std::string> m_fixed;
};

// With n at 0 the list is empty, which the fully committed case relies on to expect no failed
// instances.
std::vector<std::string> NewUids(int n) {
  std::vector<std::string> out;
  for (int i = 0; i < n; ++i) {
    // A DICOM UID has at most 64 characters, so 80 bytes leave room for it and the terminator. The
    // string in the list is a copy and outlives this buffer.
    char uid[80] = {};
    out.push_back(DcmUID::GenerateUID(uid));
  }
  return out;
}

// Records what jobs report through the notify interface and lets a test thread block until a
// condition on that record holds. Records are kept by job ID, because one transaction can hold
// several jobs.
class JobStates : public DcmFrmDataStruct::DcmInfoNotify {
 public:
  void OnJobInfo(const DcmJobInfo& info) override {
    std::lock_guard<std::mutex> l(m_lock);
    auto& s = m_states[info.jobId.c_str()];
    // Only the newest state is compared, so repeated notices collapse while a return to an earlier
    // state is kept: 0, 1, 1, 4, 1, 2 is stored as 0, 1, 4, 1, 2.
    if (s.empty() || s.back() != info.state) {
      s.push_back(info.state);
      m_sequence.emplace_back(info.remoteServiceType, info.state);
    }
    // Stored even when the state has not changed, so the other fields of the last info stay
    // current.
    m_last[info.jobId.c_str()] = info;
    m_changed.notify_all();
  }
  // Waits (bounded) until the transaction's job has shown the state.
  bool WaitFor(const DcmID& transaction, int32_t state, std::chrono::seconds limit = std::chrono::seconds(60)) {
    // Searches the whole history, so a state the job has already left still counts. Any job of the
    // transaction will do, and false means the limit ran out.
    std::unique_lock<std::mutex> l(m_lock);
    return m_changed.wait_for(l, limit, [&] {
      for (auto& [id, info] : m_last)
        if (info.transactionId == transaction) {
          // The entry exists for every ID in m_last, because OnJobInfo fills both maps under the
          // same lock.
          const auto& s = m_states[id];
          if (std::find(s.begin(), s.end(), state) != s.end()) return true;
        }
      return false;
    });
  }
  // Waits (bounded) until any job has ended in the state.
  bool WaitAnyEnded(int32_t state, std::chrono::seconds limit = std::chrono::seconds(60)) {
    // Looks only at the latest state of each job, unlike WaitFor. It needs no transaction ID,
    // which suits accepted connections, whose IDs the tests never see.
    std::unique_lock<std::mutex> l(m_lock);
    return m_changed.wait_for(l, limit, [&] {
      for (auto& [id, info] : m_last)
        if (info.state == state) return true;
      return false;
    });
  }
  // Waits (bounded) until the transaction's job of that remote service has
  // ended.
  bool WaitEnded(const DcmID& transaction, int32_t serviceType, std::chrono::seconds limit = std::chrono::seconds(60)) {
    std::unique_lock<std::mutex> l(m_lock);
    // JobPaused is excluded by name, so a parked commitment is never taken for one that has ended.
    return m_changed.wait_for(l, limit, [&] {
      for (auto& [id, info] : m_last)
        if (info.transactionId == transaction && info.remoteServiceType == serviceType &&
            DcmFrmDataStruct::IsFinalJobState(info.state) && info.state != DcmFrmDataStruct::JobPaused)
          return true;
      return false;
    });
  }
  // Returns a copy taken under the lock, or a default DcmJobInfo when nothing matches.
  DcmJobInfo Last(const DcmID& transaction, int32_t serviceType) {
    std::lock_guard<std::mutex> l(m_lock);
    for (auto& [id, info] : m_last)
      if (info.transactionId == transaction && info.remoteServiceType == serviceType) return info;
    return DcmJobInfo();
  }
  // Every state change seen, as (remote service type, state), in order.
  std::vector<std::pair<int32_t, int32_t>> Sequence() {
    std::lock_guard<std::mutex> l(m_lock);
    return m_sequence;
  }
  // Meant for transactions with a single job: with several, the first in job ID order is returned,
  // whatever its service.
  DcmJobInfo Last(const DcmID& transaction) {
    std::lock_guard<std::mutex> l(m_lock);
    for (auto& [id, info] : m_last)
      if (info.transactionId == transaction) return info;
    return DcmJobInfo();
  }
  std::vector<int32_t> States(const DcmID& transaction) {
    std::lock_guard<std::mutex> l(m_lock);
    for (auto& [id, info] : m_last)
      if (info.transactionId == transaction) return m_states[id];
    return {};
  }

 private:
  std::mutex m_lock;
  std::condition_variable m_changed;
  std::map<std::string, std::vector<int32_t>> m_states;
  std::map<std::string, DcmJobInfo> m_last;
  // Keeps the order of changes across different jobs, which the separate histories in m_states
  // cannot show.
  std::vector<std::pair<int32_t, int32_t>> m_sequence;
};

// Collects the Referenced SOP Instance UID (0008,1155) of each item in a sequence of group 0008,
// in item order. An absent element, or one that is not a sequence, gives an empty list.
std::vector<std::string> ReferencedInstances(const DcmDataset& ds, uint16_t element) {
  std::vector<std::string> out;
  auto* sq = dynamic_cast<DcmSequenceOfItems*>(ds.FindElement(0x0008, element));
  for (uint32_t i = 0; sq && i < sq->Card(); ++i) {
    std::string uid;
    sq->GetItem(i)->FindString(0x0008, 0x1155, uid);
    out.push_back(uid);
  }
  return out;
}

// The parameter is the process mode handed to the framework, so each test runs once per mode with
// a fixture of its own.
class FrameworkCommitmentTest : public ::testing::TestWithParam<int32_t> {
 protected:
  void SetUp() override {
    dicomtest::InstallPlatform();
    // Skipping here leaves m_framework and m_listen null, which is why TearDown checks both before
    // using them.
    if (!dicomtest::ToolAvailable("Orthanc")) GTEST_SKIP() << "Orthanc is not installed";
    m_framework = DcmFrameworkManager::GetInstance();
    m_framework->SetProcessMode(GetParam());
    m_framework->Init();
    ASSERT_TRUE(m_framework->IsInitialized());
    // An AE title has at most 16 characters, so 17 includes the terminator.
    std::snprintf(m_local.associate.aeTitle, 17, "%s", "HALSCU");
    m_local.associate.maxPDU = 0x4000;
    // Our side accepts as the program's listener does: each connection
    // becomes an accepted-connection job of its own.
    m_listen = DcmPALFactory()->CreateSocket();
    ASSERT_TRUE(m_listen->Create(1) && m_listen->Listen("127.0.0.1", 0, 4));
    // Port 0 lets the system choose a free port. It must be read back before StartOrthanc, which
    // writes it into the configuration as the address for reports.
    m_ourPort = m_listen->GetLocalPort();
    m_accepter = std::thread([this] {
      // The loop ends when Accept returns null, which TearDown brings about by closing the socket.
      while (IDcmSocket* s = m_listen->Accept(-1)) {
        IDcmTransactionCtrl* ctrl = DcmInterfaceFactory::GetInstance().GetTransactionCtrl();
        DcmID id;
        // Each connection gets its own copy, so the service type and socket set below never reach
        // m_local, which Send uses for outgoing jobs.
        DcmFrmDataStruct::DcmLocalConfig local = m_local;
        local.service.serviceType = DcmFrmDataStruct::IncomingAssociation;
        local.service.connection = s;
        // The chain stops at the first failing step, and the socket is then released here. The
        // observer is registered before the commit so that no early state is missed.
        if (!ctrl || ctrl->CreateTransaction(id).IsEmpty() || !ctrl->SetLocalConfig(id, local) ||
            !ctrl->RegisterNotify(id, &m_incoming) || !ctrl->CommitUnbound(id))
          DcmPALFactory()->ReleaseSocket(s);
      }
    });
  }
  void TearDown() override {
    // Closing comes first, or the join would wait forever on Accept. The socket object is released
    // last, after the thread that used it has gone, and Uninit runs while the observers the jobs
    // point to still exist.
    if (m_listen) m_listen->Close();
    if (m_accepter.joinable()) m_accepter.join();
    m_orthanc.reset();
    if (m_framework && m_framework->IsInitialized()) m_framework->Uninit();
    if (m_listen) DcmPALFactory()->ReleaseSocket(m_listen);
  }
  // reportAs, when given, is the calling AE title Orthanc reports under.
  void StartOrthanc(const std::string& reportAs = "") {
    m_port = FreePort();
    const std::string store = m_root.Path() + "/orthanc";
    mkdir(store.c_str(), 0755);
    const std::string cfg = m_root.Path() + "/orthanc.json";
    std::ofstream out(cfg);
    // Orthanc answers only to ARCHIVE, since the called title is checked, and sends reports to
    // HALSCU at our listening port. LocalAet changes only the title it calls that node under, so
    // our stores and requests to ARCHIVE work either way.
    out << "{ \"Name\" : \"framework-commitment\", \"StorageDirectory\" : \"" << store
        << "\", \"IndexDirectory\" : \"" << store << "\", \"HttpServerEnabled\" : false, \"HttpPort\" : "
        << FreePort() << ", \"RemoteAccessAllowed\" : false, \"DicomServerEnabled\" : true,"
        << " \"DicomAet\" : \"ARCHIVE\", \"DicomPort\" : " << m_port << ", \"DicomCheckCalledAet\" : true,"
        << " \"DicomModalities\" : { \"hal\" : { \"AET\" : \"HALSCU\", \"Host\" : \"127.0.0.1\", \"Port\" : "
        << m_ourPort << ", \"AllowStorageCommitment\" : true"
        << (reportAs.empty() ? std::string() : ", \"LocalAet\" : \"" + reportAs + "\"") << " } } }\n";
    // Closing flushes the text, so the file is complete before Orthanc starts and reads it.
    out.close();
    m_orthanc = std::make_unique<Peer>(std::vector<std::string>{"Orthanc", cfg}, m_port, 6000);
    ASSERT_TRUE(m_orthanc->Ready());
  }
  DcmID Send(int32_t serviceType, const std::vector<std::string>& uids) {
    return Send(std::vector<int32_t>{serviceType}, uids);
  }
  // One transaction with a job for each service, in this order.
  DcmID Send(const std::vector<int32_t>& serviceTypes, const std::vector<std::string>& uids) {
    // The observer is registered before Commit, so the first state is recorded too. The test keeps
    // no pointer to the new KnownImages and does not delete it.
    IDcmTransactionCtrl* ctrl = DcmInterfaceFactory::GetInstance().GetTransactionCtrl();
    DcmID id;
    ctrl->CreateTransaction(id);
    ctrl->SetLocalConfig(id, m_local);
    for (int32_t serviceType : serviceTypes) ctrl->AddRemoteConfig(id, Remote(serviceType));
    ctrl->RegisterNotify(id, &m_states);
    // EXPECT is used because gtest's ASSERT macros return without a value and cannot stand in a
    // function that returns one.
    EXPECT_TRUE(ctrl->Commit(id, new KnownImages(uids)));
    return id;
  }
  // Every service type other than StorageSCP gets the commitment service name. StartOrthanc must
  // have run first, as it sets m_port.
  DcmFrmDataStruct::DcmRemoteConfig Remote(int32_t serviceType) const {
    DcmFrmDataStruct::DcmRemoteConfig r;
    r.service.serviceType = serviceType;
    std::snprintf(r.service.serviceName, sizeof(r.service.serviceName), "%s",
                  serviceType == DcmFrmDataStruct::StorageSCP ? "Store" : "Storage Commitment Service");
    std::snprintf(r.associate.aeTitle, 17, "%s", "ARCHIVE");
    std::snprintf(r.associate.host, 64, "%s", "127.0.0.1");
    r.associate.port = m_port;
    r.associate.maxPDU = 0x4000;
    r.service.fourthTiming = 1;
    return r;
  }
  std::vector<std::string> StoreAll(int n) {
    std::vector<std::string> uids = NewUids(n);
    const DcmID store = Send(DcmFrmDataStruct::StorageSCP, uids);
    // Waiting here means a commitment sent afterwards asks about images Orthanc has already taken.
    EXPECT_TRUE(m_states.WaitFor(store, DcmFrmDataStruct::JobSucceeded));
    return uids;
  }

  TempRoot m_root;
  DcmFrameworkManager* m_framework = nullptr;
  DcmFrmDataStruct::DcmLocalConfig m_local;
  IDcmSocket* m_listen = nullptr;
  uint16_t m_ourPort = 0, m_port = 0;
  std::thread m_accepter;
  std::unique_ptr<Peer> m_orthanc;
  // Jobs sent by the tests report here and accepted connections to m_incoming, so a refused report
  // cannot be mistaken for a failed request.
  JobStates m_states;
  JobStates m_incoming;
};

TEST_P(FrameworkCommitmentTest, TheReportEndsTheJobAndNamesEveryFailedInstance) {
  StartOrthanc();
  const std::vector<std::string> stored = StoreAll(2);
  // (number stored, instances never stored, event type, failed)
  struct Case {
    size_t stored;
    int unknown;
    uint16_t eventType;
  };
  // The first case asks for both stored images and expects event type 1, all committed. The second
  // asks for the first stored image plus one new UID and expects type 2, meaning failures exist,
  // with one UID in each list.
  for (const Case& c : {Case{2, 0, 1}, Case{1, 1, 2}}) {
    std::vector<std::string> asked(stored.begin(), stored.begin() + static_cast<long>(c.stored));
    const std::vector<std::string> unknown = NewUids(c.unknown);
    asked.insert(asked.end(), unknown.begin(), unknown.end());
    const DcmID commit = Send(DcmFrmDataStruct::StorageCommitmentSCP, asked);
    ASSERT_TRUE(m_states.WaitFor(commit, DcmFrmDataStruct::JobSucceeded)) << c.unknown;
    const std::vector<int32_t> states = m_states.States(commit);
    // Waiting, running, then either parked until the report (4, 1, 2) or,
    // when the report beat the requesting association's release, at once.
    EXPECT_TRUE(states == (std::vector<int32_t>{0, 1, 4, 1, 2}) || states == (std::vector<int32_t>{0, 1, 2}))
        << ::testing::PrintToString(states);
    // The report is fetched before the transaction is released, and the unique_ptr makes the test
    // its owner.
    std::unique_ptr<DcmDataset> report =
        DcmInterfaceFactory::GetInstance().GetJobQuery()->GetJobReport(m_states.Last(commit).jobId);
    ASSERT_NE(report, nullptr);
    uint16_t eventType = 0;
    EXPECT_TRUE(report->FindUint16(0x0000, 0x1002, eventType));
    EXPECT_EQ(eventType, c.eventType);
    const std::vector<std::string> committed(stored.begin(), stored.begin() + static_cast<long>(c.stored));
    // Sequence 1199 lists the committed instances and 1198 the failed ones. The vectors are
    // compared whole, so a missing, extra or reordered UID fails the test.
    EXPECT_EQ(ReferencedInstances(*report, 0x1199), committed);
    EXPECT_EQ(ReferencedInstances(*report, 0x1198), unknown);
    EXPECT_TRUE(DcmInterfaceFactory::GetInstance().GetTransactionCtrl()->ReleaseTransaction(commit));
  }
}

TEST_P(FrameworkCommitmentTest, AReportFromAnotherNodeIsRefusedAndTheJobWaitsOn) {
  // Orthanc reports under another AE title: right transaction, wrong node.
  StartOrthanc("IMPOSTOR");
  const std::vector<std::string> stored = StoreAll(1);
  const DcmID commit = Send(DcmFrmDataStruct::StorageCommitmentSCP, stored);
  ASSERT_TRUE(m_states.WaitFor(commit, DcmFrmDataStruct::JobPaused));
  // The association carrying the report is turned down; the job is still
  // parked and has no report.
  ASSERT_TRUE(m_incoming.WaitAnyEnded(DcmFrmDataStruct::JobFailed));
  // The ID is kept now because it is needed after the release. The job is then queried directly,
  // so the check does not rest on the last notice received. Without the preceding wait for the
  // failed connection, it could pass before any report had arrived.
  const DcmID jobId = m_states.Last(commit).jobId;
  DcmJobInfo info;
  ASSERT_TRUE(DcmInterfaceFactory::GetInstance().GetJobQuery()->GetJobInfo(jobId, info));
  EXPECT_EQ(info.state, DcmFrmDataStruct::JobPaused);
  EXPECT_EQ(DcmInterfaceFactory::GetInstance().GetJobQuery()->GetJobReport(jobId), nullptr);
  // A parked job goes with its transaction.
  ASSERT_TRUE(DcmInterfaceFactory::GetInstance().GetTransactionCtrl()->ReleaseTransaction(commit));
  // Bounded wait for the message thread to delete it.
  for (int i = 0; i < 2000 && DcmInterfaceFactory::GetInstance().GetJobQuery()->GetJobInfo(jobId, info); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // The loop above sleeps up to 2000 times for 5 ms, about 10 seconds, and leaves early once the
  // query no longer finds the job.
  EXPECT_FALSE(DcmInterfaceFactory::GetInstance().GetJobQuery()->GetJobInfo(jobId, info));
}

TEST_P(FrameworkCommitmentTest, ACommitmentSentWithItsStoresGoesOutOnlyOnceTheyHaveEnded) {
  StartOrthanc();
  const std::vector<std::string> uids = NewUids(3);
  // The commitment is added first: it still waits for the store.
  const DcmID id = Send({DcmFrmDataStruct::StorageCommitmentSCP, DcmFrmDataStruct::StorageSCP}, uids);
  // The service type matters here: WaitFor on the transaction would already be satisfied by the
  // store's success.
  ASSERT_TRUE(m_states.WaitEnded(id, DcmFrmDataStruct::StorageCommitmentSCP));
  EXPECT_EQ(m_states.Last(id, DcmFrmDataStruct::StorageSCP).state, DcmFrmDataStruct::JobSucceeded);
  EXPECT_EQ(m_states.Last(id, DcmFrmDataStruct::StorageCommitmentSCP).state, DcmFrmDataStruct::JobSucceeded);
  // The commitment started running only after the store had succeeded.
  const auto sequence = m_states.Sequence();
  // Both searches find the first match. A commitment that parks runs twice (1, 4, 1), and it is
  // the first run that must come after the store.
  const auto stored = std::find(sequence.begin(), sequence.end(),
                                std::make_pair(int32_t(DcmFrmDataStruct::StorageSCP), int32_t(DcmFrmDataStruct::JobSucceeded)));
  const auto asked = std::find(sequence.begin(), sequence.end(),
                               std::make_pair(int32_t(DcmFrmDataStruct::StorageCommitmentSCP), int32_t(DcmFrmDataStruct::JobRunning)));
  // Both must be found before positions are compared: a commitment that never ran would sit at the
  // end and pass as later than the store.
  ASSERT_NE(stored, sequence.end());
  ASSERT_NE(asked, sequence.end());
  EXPECT_LT(stored - sequence.begin(), asked - sequence.begin());
  // So Orthanc had every instance when it answered.
  std::unique_ptr<DcmDataset> report = DcmInterfaceFactory::GetInstance().GetJobQuery()->GetJobReport(
      m_states.Last(id, DcmFrmDataStruct::StorageCommitmentSCP).jobId);
  ASSERT_NE(report, nullptr);
  uint16_t eventType = 0;
  EXPECT_TRUE(report->FindUint16(0x0000, 0x1002, eventType));
  EXPECT_EQ(eventType, 1);
  EXPECT_EQ(ReferencedInstances(*report, 0x1199), uids);
  EXPECT_TRUE(DcmInterfaceFactory::GetInstance().GetTransactionCtrl()->ReleaseTransaction(id));
}

// Values 0 and 1 go to SetProcessMode through GetParam; the lambda only supplies the readable
// suffix of each test name.
INSTANTIATE_TEST_SUITE_P(Modes, FrameworkCommitmentTest, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int32_t>& i) { return i.param == 0 ? "Parallel" : "Serial"; });

}  // namespace
