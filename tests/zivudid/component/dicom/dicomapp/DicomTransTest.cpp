// A transaction object against DCMTK's peers: the framework's reports,
// made on its threads, reach the object's hooks only at the application
// loop's idle pass; a finished job is cancelled, which ends it (state 7) and
// lets the transaction go; a query keeps no more answers than its limit.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <mutex>
#include <thread>

#include "QRArchivePeer.h"
#include "src/kernel/HLoopMails.h"
#include "support/TempRoot.h"
#include "zivudid/component/dicom/dicomapp/src/HDicomTrans.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmItem.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmAppDataManager.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmShareDataBuilder.h"

namespace {

using namespace DcmFrmDataStruct;

// Records what the hooks were given, and the states the framework reported
// (on its threads) in their order.
class RecordingTrans : public HDicomTrans {
 public:
  explicit RecordingTrans(int32_t limit) : HDicomTrans(limit) {}
  void OnJobInfo(const DcmJobInfo& info) override {
    if (info.interest == JobInfoState) {
      std::lock_guard<std::mutex> l(m_lock);
      if (states.empty() || states.back() != info.state) states.push_back(info.state);
    }
    HDicomTrans::OnJobInfo(info);
  }
  std::vector<int32_t> States() {
    std::lock_guard<std::mutex> l(m_lock);
    return states;
  }
  bool Reported(int32_t state) {
    std::lock_guard<std::mutex> l(m_lock);
    return std::find(states.begin(), states.end(), state) != states.end();
  }
  // Files to send: named in the patient level, as the senders do.
  std::vector<std::string> files;
  // Search keys, given to a chain of one node per level below the root.
  std::vector<std::pair<uint32_t, const char*>> keys;
  int succeeded = 0, failed = 0, resultCalls = 0, ends = 0;
  std::vector<std::string> studies;
  bool onlyOnTheLoop = true;

 protected:
  void BuildRequest(const DcmID& root) override {
    DcmAppDataManager* tree = DcmFrameworkManager::GetInstance()->GetAppDataManager();
    if (!keys.empty()) {
      DcmID level = root;
      for (int32_t type = 1; type <= 4; ++type) level = tree->CreateNode(type, level);
      for (const auto& [tag, value] : keys) {
        auto* data = new CharPtrDataImpl(tag, value);
        if (!tree->AddData(level, data)) delete data;
      }
    }
    if (files.empty()) return;
    const DcmID patient = tree->CreateNode(1, root);
    ComplexDataImpl* list = tree->CreateComplexData(DcmShareDataBuilder::kFilePathSequence);
    for (const std::string& f : files) list->AddItem()->AddString(DcmShareDataBuilder::kFilePath, f.c_str());
    tree->AddData(patient, list);
  }
  void OnJobSucceeded() override { Hook(succeeded); }
  void OnJobFailed() override { Hook(failed); }
  void OnResults(DcmResultSets& results) override {
    Hook(resultCalls);
    for (auto& r : results) {
      std::string uid;
      if (r && r->FindString(0x0020, 0x000D, uid)) studies.push_back(uid);
    }
    // One kept: the object must not delete what was taken.
    if (!results.empty()) m_kept = std::move(results.front());
  }
  void OnTransactionEnd() override { Hook(ends); }

 private:
  void Hook(int& count) {
    ++count;
    onlyOnTheLoop = onlyOnTheLoop && std::this_thread::get_id() == m_loop;
  }
  std::thread::id m_loop = std::this_thread::get_id();
  std::unique_ptr<DcmDataset> m_kept;
  std::mutex m_lock;
  std::vector<int32_t> states;
};

DcmRemoteConfig Remote(int32_t type, const char* aet, uint16_t port) { return nettest::Remote(type, aet, port, aet); }

class DicomTransTest : public ::testing::TestWithParam<int32_t> {
 protected:
  void SetUp() override {
    dicomtest::InstallPlatform();
    for (const char* tool : {"storescp", "dcmqrscp", "dump2dcm", "storescu"})
      if (!dicomtest::ToolAvailable(tool)) GTEST_SKIP() << "DCMTK tools are not installed";
    m_framework = DcmFrameworkManager::GetInstance();
    m_framework->SetProcessMode(GetParam());
    m_framework->Init();
    ASSERT_TRUE(m_framework->IsInitialized());
    std::snprintf(m_local.associate.aeTitle, 17, "%s", "HALSCU");
    mkdir((m_root.Path() + "/D").c_str(), 0755);
  }
  void TearDown() override {
    if (m_framework && m_framework->IsInitialized()) m_framework->Uninit();
  }
  // The application loop's idle passes until done holds (bounded).
  template <class Done>
  bool IdleUntil(Done done) {
    HObject loop;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      loop.PublishMail(LOOP_MAIL_LONG_IDLE, 0, 0);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }
  // An archive of n studies of one image each; their files lie on drive D.
  std::unique_ptr<qrtest::ArchivePeer> Archive(int n) {
    auto archive = std::make_unique<qrtest::ArchivePeer>(m_root.Path() + "/D/archive",
                                                         std::vector<std::pair<std::string, uint16_t>>{});
    EXPECT_TRUE(archive->Ready());
    for (int i = 0; i < n; ++i) {
      const std::string s = std::to_string(i + 1);
      EXPECT_TRUE(archive->Store({"P" + s, "Dog^" + s, "1.2.7." + s, "1.2.7." + s + ".1", "1.2.7." + s + ".1.1", "US"}));
    }
    return archive;
  }

  // A storescp called "STORE" that writes what it receives into folder.
  static std::unique_ptr<nettest::Peer> StoreServer(uint16_t port, const std::string& folder) {
    mkdir(folder.c_str(), 0755);
    return std::make_unique<nettest::Peer>(
        std::vector<std::string>{"storescp", "-aet", "STORE", "-od", folder, std::to_string(port)}, port);
  }

  TempRoot m_root;
  DcmFrameworkManager* m_framework = nullptr;
  DcmLocalConfig m_local;
};

TEST_P(DicomTransTest, EachOutcomeReachesItsHookThenTheJobEndsAndItsTransactionGoes) {
  auto archive = Archive(2);
  const uint16_t port = nettest::FreePort();
  const std::string received = m_root.Path() + "/received";
  auto accepting = StoreServer(port, received);
  ASSERT_TRUE(accepting->Ready());
  const uint16_t refusingPort = nettest::FreePort();
  nettest::Peer refusing({"storescp", "-aet", "STORE", "--refuse", std::to_string(refusingPort)}, refusingPort);
  ASSERT_TRUE(refusing.Ready());
  // Files received count over the cases, in their order.
  struct Case {
    const char* name;
    DcmRemoteConfig remote;
    std::vector<std::string> files;
    int succeeded, failed;
    size_t filesReceived;
  } cases[] = {
      {"echo", Remote(VerifySCP, "STORE", port), {}, 1, 0, 0},
      {"store", Remote(StorageSCP, "STORE", port), {"D:\\archive\\i0.dcm", "D:\\archive\\i1.dcm"}, 1, 0, 2},
      {"refused", Remote(StorageSCP, "STORE", refusingPort), {"D:\\archive\\i0.dcm"}, 0, 1, 2},
      {"nothing to store", Remote(StorageSCP, "STORE", port), {}, 0, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingTrans trans(10);
    trans.files = c.files;
    ASSERT_TRUE(trans.RunTransaction(m_local, {c.remote}));
    const DcmID id = trans.GetTransactionId();
    ASSERT_TRUE(IdleUntil([&] { return trans.ends > 0; }));
    EXPECT_EQ(trans.succeeded, c.succeeded);
    EXPECT_EQ(trans.failed, c.failed);
    EXPECT_EQ(trans.ends, 1);
    EXPECT_EQ(trans.resultCalls, 0);
    EXPECT_TRUE(trans.onlyOnTheLoop);
    const std::vector<int32_t> states = trans.States();
    // Ended by a cancel after its outcome: cancelling, then cancelled.
    ASSERT_GE(states.size(), 3u);
    EXPECT_EQ(states.back(), JobCancelled);
    EXPECT_EQ(states[states.size() - 2], JobCancelling);
    EXPECT_EQ(states[states.size() - 3], c.succeeded ? JobSucceeded : JobFailed);
    EXPECT_TRUE(trans.GetTransactionId().IsEmpty());
    EXPECT_TRUE(IdleUntil([&] { return m_framework->GetJobIDs(id).empty(); })) << "the transaction stayed";
    EXPECT_EQ(nettest::ListFiles(received).size(), c.filesReceived);
  }
}

TEST_P(DicomTransTest, ATransactionOfTwoJobsEndsOnceWithTheLastOfThem) {
  auto archive = Archive(2);
  const uint16_t port = nettest::FreePort();
  const std::string received = m_root.Path() + "/received";
  auto accepting = StoreServer(port, received);
  ASSERT_TRUE(accepting->Ready());
  RecordingTrans trans(0);
  trans.files = {"D:\\archive\\i0.dcm", "D:\\archive\\i1.dcm"};
  ASSERT_TRUE(trans.RunTransaction(m_local, {Remote(StorageSCP, "STORE", port), Remote(VerifySCP, "STORE", port)}));
  const DcmID id = trans.GetTransactionId();
  ASSERT_TRUE(IdleUntil([&] { return trans.ends > 0; }));
  // The first job's end cut nothing off: both succeeded, and the end came
  // once, with the last.
  EXPECT_EQ(trans.succeeded, 2);
  EXPECT_EQ(trans.failed, 0);
  EXPECT_TRUE(IdleUntil([&] { return m_framework->GetJobIDs(id).empty(); }));
  EXPECT_EQ(trans.ends, 1);
  EXPECT_EQ(nettest::ListFiles(received).size(), 2u);
}

TEST_P(DicomTransTest, AQueryKeepsItsLimitOfAnswersCancelsOnceAndHandsThemOverOnce) {
  auto archive = Archive(25);
  RecordingTrans trans(10);
  trans.keys = {{0x00080052, "STUDY"}, {0x0020000D, ""}, {0x00100020, ""}};
  ASSERT_TRUE(trans.RunTransaction(m_local, {Remote(QueryRetrieveSCP, "ARCHIVE", archive->Port())}));
  ASSERT_TRUE(IdleUntil([&] { return trans.ends > 0; }));
  EXPECT_EQ(trans.resultCalls, 1);
  ASSERT_EQ(trans.studies.size(), 10u);
  for (const std::string& uid : trans.studies) EXPECT_EQ(uid.rfind("1.2.7.", 0), 0u) << uid;
  const std::vector<int32_t> states = trans.States();
  // Cut off while it ran, or ended after its last answer: either way it
  // ends once.
  EXPECT_EQ(std::count(states.begin(), states.end(), JobCancelled), 1);
  EXPECT_EQ(states.back(), JobCancelled);
  EXPECT_EQ(trans.ends, 1);
  EXPECT_TRUE(trans.onlyOnTheLoop);
}

TEST_P(DicomTransTest, AnObjectGoneBeforeItsReportsWereTakenLeavesNoTransaction) {
  auto archive = Archive(12);
  DcmID id;
  {
    RecordingTrans never(0);
    // Stopping an object that never ran does nothing.
    never.StopTransaction();
    EXPECT_TRUE(never.GetTransactionId().IsEmpty());

    RecordingTrans trans(5);
    trans.keys = {{0x00080052, "STUDY"}, {0x0020000D, ""}};
    ASSERT_TRUE(trans.RunTransaction(m_local, {Remote(QueryRetrieveSCP, "ARCHIVE", archive->Port())}));
    id = trans.GetTransactionId();
    // Its answers and end are queued, never taken: the loop does not pass.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!trans.Reported(JobSucceeded) && !trans.Reported(JobCancelling) &&
           std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(trans.ends, 0);
  }
  EXPECT_TRUE(IdleUntil([&] { return m_framework->GetJobIDs(id).empty(); })) << "the transaction stayed";
}

INSTANTIATE_TEST_SUITE_P(Modes, DicomTransTest, ::testing::Values(0, 1), [](const auto& info) {
  return info.param == 0 ? std::string("Parallel") : std::string("Serial");
});

}  // namespace
