// The job framework end to end: transactions committed by the application
// become jobs in queues that run them against DCMTK's storescp, their states
// move as the framework says, a cancel cuts a running association off, and
// the framework's end leaves no thread behind.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "NetTestSupport.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmFramework.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmFrmData.h"

namespace {

using DcmFrmDataStruct::DcmID;
using DcmFrmDataStruct::DcmJobInfo;
using nettest::FreePort;
using nettest::ListFiles;
using nettest::Peer;
using nettest::TestImages;

// Every job's states in the order they were announced.
class StateLog : public DcmFrmDataStruct::DcmInfoNotify {
 public:
  void OnJobInfo(const DcmJobInfo& info) override {
    std::lock_guard<std::mutex> l(m_lock);
    auto& states = m_states[info.jobId.c_str()];
    if (states.empty() || states.back() != info.state) states.push_back(info.state);
    if (std::find(m_order.begin(), m_order.end(), info.jobId.c_str()) == m_order.end())
      m_order.push_back(info.jobId.c_str());
    m_changed.notify_all();
  }
  // Waits (bounded) until n jobs are in a final state.
  bool WaitFinal(size_t n, std::chrono::seconds limit = std::chrono::seconds(60)) {
    std::unique_lock<std::mutex> l(m_lock);
    return m_changed.wait_for(l, limit, [&] { return CountFinal() >= n; });
  }
  bool WaitState(size_t job, int32_t state, std::chrono::seconds limit = std::chrono::seconds(60)) {
    std::unique_lock<std::mutex> l(m_lock);
    return m_changed.wait_for(l, limit, [&] {
      if (job >= m_order.size()) return false;
      const auto& s = m_states[m_order[job]];
      return std::find(s.begin(), s.end(), state) != s.end();
    });
  }
  std::vector<int32_t> States(size_t job) {
    std::lock_guard<std::mutex> l(m_lock);
    return job < m_order.size() ? m_states[m_order[job]] : std::vector<int32_t>{};
  }

 private:
  size_t CountFinal() {
    size_t n = 0;
    for (auto& [id, s] : m_states)
      if (!s.empty() && DcmFrmDataStruct::IsFinalJobState(s.back())) ++n;
    return n;
  }
  std::mutex m_lock;
  std::condition_variable m_changed;
  std::map<std::string, std::vector<int32_t>> m_states;
  std::vector<std::string> m_order;
};

using nettest::Remote;

class FrameworkTest : public ::testing::TestWithParam<int32_t> {
 protected:
  void SetUp() override {
    dicomtest::InstallPlatform();
    if (!dicomtest::ToolAvailable("storescp")) GTEST_SKIP() << "DCMTK tools are not installed";
    m_threadsBefore = dicomtest::ThreadCount();
    m_framework = DcmFrameworkManager::GetInstance();
    m_framework->SetProcessMode(GetParam());
    m_framework->Init();
    ASSERT_TRUE(m_framework->IsInitialized());
    std::snprintf(m_local.associate.aeTitle, 17, "%s", "HALSCU");
  }
  void TearDown() override {
    if (m_framework && m_framework->IsInitialized()) m_framework->Uninit();
  }
  DcmID Transaction(std::initializer_list<DcmFrmDataStruct::DcmRemoteConfig> remotes) {
    IDcmTransactionCtrl* ctrl = DcmInterfaceFactory::GetInstance().GetTransactionCtrl();
    DcmID id;
    ctrl->CreateTransaction(id);
    EXPECT_FALSE(id.IsEmpty());
    ctrl->SetLocalConfig(id, m_local);
    for (const auto& r : remotes) ctrl->AddRemoteConfig(id, r);
    ctrl->RegisterNotify(id, &m_log);
    return id;
  }
  std::string Folder(const char* name) {
    std::string dir = m_root.Path() + "/" + name;
    mkdir(dir.c_str(), 0755);
    return dir;
  }

  TempRoot m_root;
  DcmFrameworkManager* m_framework = nullptr;
  DcmFrmDataStruct::DcmLocalConfig m_local;
  StateLog m_log;
  int m_threadsBefore = 0;
};

TEST_P(FrameworkTest, OneTransactionStoresToTwoServersAndVerifies) {
  const uint16_t p1 = FreePort(), p2 = FreePort(), closed = FreePort();
  const std::string d1 = Folder("a"), d2 = Folder("b");
  Peer a({"storescp", "-aet", "ARCHIVE", "+xa", "-od", d1, std::to_string(p1)}, p1);
  Peer b({"storescp", "-aet", "MIRROR", "+xa", "-od", d2, std::to_string(p2)}, p2);
  ASSERT_TRUE(a.Ready() && b.Ready());
  IDcmTransactionCtrl* ctrl = DcmInterfaceFactory::GetInstance().GetTransactionCtrl();
  ASSERT_NE(ctrl, nullptr);

  auto* images = new TestImages(3, 64, 48);
  const DcmID store = Transaction({Remote(3, "ARCHIVE", p1, "Store A"), Remote(3, "MIRROR", p2, "Store B")});
  ASSERT_TRUE(ctrl->Commit(store, images));
  // A service no processor serves fails at once.
  const DcmID verify = Transaction({Remote(1, "ARCHIVE", p1, "Verify A"), Remote(1, "NOBODY", closed, "Verify X"),
                                    Remote(9, "ARCHIVE", p1, "Worklist")});
  ASSERT_TRUE(ctrl->CommitUnbound(verify));
  ASSERT_TRUE(m_log.WaitFinal(5));

  std::map<std::string, int32_t> finalState;
  for (const DcmJobInfo& j : DcmInterfaceFactory::GetInstance().GetJobQuery()->GetAllJobInfo())
    finalState[j.serviceName] = j.state;
  EXPECT_EQ(finalState["Store A"], DcmFrmDataStruct::JobSucceeded);
  EXPECT_EQ(finalState["Store B"], DcmFrmDataStruct::JobSucceeded);
  EXPECT_EQ(finalState["Verify A"], DcmFrmDataStruct::JobSucceeded);
  EXPECT_EQ(finalState["Verify X"], DcmFrmDataStruct::JobFailed);
  EXPECT_EQ(finalState["Worklist"], DcmFrmDataStruct::JobFailed);
  // A job runs through waiting and running to its end.
  EXPECT_EQ(m_log.States(0), (std::vector<int32_t>{0, 1, 2}));

  a.Stop();
  b.Stop();
  for (const std::string& dir : {d1, d2}) {
    const auto files = ListFiles(dir);
    ASSERT_EQ(files.size(), 3u) << dir;
    for (const std::string& f : files) {
      std::string out;
      EXPECT_EQ(dicomtest::RunTool({"dcmftest", f}, &out), 0) << out;
    }
  }
  // Released, the transactions go once their jobs are final.
  EXPECT_TRUE(ctrl->ReleaseTransaction(store));
  EXPECT_TRUE(ctrl->ReleaseTransaction(verify));
  EXPECT_FALSE(ctrl->Exists(store));
}

TEST_P(FrameworkTest, ACancelAbortsTheRunningAssociationAndTheNextJobRuns) {
  const uint16_t slow = FreePort(), quick = FreePort();
  const std::string d1 = Folder("slow"), d2 = Folder("quick");
  // The slow peer takes three seconds over every object and then says how
  // its association ended.
  const std::string said = m_root.Path() + "/slow.txt";
  Peer a({"storescp", "-v", "-aet", "SLOW", "--sleep-during", "3", "-od", d1, std::to_string(slow)}, slow, 400, said);
  Peer b({"storescp", "-aet", "QUICK", "-od", d2, std::to_string(quick)}, quick);
  ASSERT_TRUE(a.Ready() && b.Ready());
  IDcmTransactionCtrl* ctrl = DcmInterfaceFactory::GetInstance().GetTransactionCtrl();
  const DcmID t1 = Transaction({Remote(3, "SLOW", slow, "Slow")});
  ASSERT_TRUE(ctrl->Commit(t1, new TestImages(2, 32, 32)));
  const DcmID t2 = Transaction({Remote(3, "QUICK", quick, "Quick")});
  ASSERT_TRUE(ctrl->Commit(t2, new TestImages(1, 32, 32)));
  // What the slow peer has said once it says one of `lines` (bounded wait).
  std::string text;
  auto peerSays = [&](std::initializer_list<const char*> lines) {
    for (int i = 0; i < 3000; ++i) {
      std::ifstream in(said);
      text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      for (const char* line : lines)
        if (text.find(line) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  };
  // The cancel has to meet the association: a job counts as running before
  // it has connected, and on a busy machine its connection comes later.
  ASSERT_TRUE(m_log.WaitState(0, DcmFrmDataStruct::JobRunning));
  ASSERT_TRUE(peerSays({"Association Acknowledged"})) << text;

  DcmJobInfo first;
  for (const DcmJobInfo& j : DcmInterfaceFactory::GetInstance().GetJobQuery()->GetAllJobInfo())
    if (std::string(j.serviceName) == "Slow") first = j;
  ASSERT_TRUE(DcmInterfaceFactory::GetInstance().GetJobCtrl()->CancelJob(first.jobId));
  ASSERT_TRUE(m_log.WaitFinal(2));
  EXPECT_EQ(m_log.States(0), (std::vector<int32_t>{0, 1, 6, 7}));
  EXPECT_EQ(m_log.States(1), (std::vector<int32_t>{0, 1, 2}));
  EXPECT_EQ(ListFiles(d2).size(), 1u);
  // The cut-off association was aborted, not released, and the second
  // object never went. The peer, asleep inside the first object, sees the
  // abort when it reads or finds the connection gone when it answers.
  EXPECT_TRUE(peerSays({"Association Aborted", "aborting association"})) << text;
  EXPECT_EQ(text.find("Association Release"), std::string::npos) << text;
  EXPECT_EQ(text.find("MsgID 2"), std::string::npos) << text;
}

TEST_P(FrameworkTest, ARefusedJobRunsAgainWhenRetriedAndOnlyThen) {
  const uint16_t port = FreePort();
  const std::string dir = Folder("retry");
  IDcmTransactionCtrl* ctrl = DcmInterfaceFactory::GetInstance().GetTransactionCtrl();
  IDcmJobCtrl* jobs = DcmInterfaceFactory::GetInstance().GetJobCtrl();
  DcmJobInfo job;
  {
    Peer refusing({"storescp", "-aet", "ARCHIVE", "--refuse", std::to_string(port)}, port);
    ASSERT_TRUE(refusing.Ready());
    const DcmID t = Transaction({Remote(3, "ARCHIVE", port, "Store")});
    ASSERT_TRUE(ctrl->Commit(t, new TestImages(2, 16, 16)));
    ASSERT_TRUE(m_log.WaitFinal(1));
    job = DcmInterfaceFactory::GetInstance().GetJobQuery()->GetAllJobInfo().at(0);
    ASSERT_EQ(job.state, DcmFrmDataStruct::JobFailed);
  }
  Peer accepting({"storescp", "-aet", "ARCHIVE", "-od", dir, std::to_string(port)}, port);
  ASSERT_TRUE(accepting.Ready());
  ASSERT_TRUE(jobs->RetryJob(job.jobId));
  ASSERT_TRUE(m_log.WaitState(0, DcmFrmDataStruct::JobSucceeded));
  EXPECT_EQ(m_log.States(0), (std::vector<int32_t>{0, 1, 3, 0, 1, 2}));
  DcmJobInfo after;
  ASSERT_TRUE(DcmInterfaceFactory::GetInstance().GetJobQuery()->GetJobInfo(job.jobId, after));
  EXPECT_EQ(after.statusCode, 0) << "the refusal's code outlived the retry";
  EXPECT_EQ(ListFiles(dir).size(), 2u);
  // A job that succeeded is not sent again; an unknown id is no job.
  EXPECT_TRUE(jobs->RetryJob(job.jobId));
  EXPECT_FALSE(jobs->RetryJob(DcmID::New()));
  // Messages are handled in order: once a job committed after the retry
  // has ended, the retry has been handled, and it changed nothing.
  ASSERT_TRUE(ctrl->CommitUnbound(Transaction({Remote(1, "ARCHIVE", port, "Verify")})));
  ASSERT_TRUE(m_log.WaitFinal(2));
  EXPECT_EQ(m_log.States(0), (std::vector<int32_t>{0, 1, 3, 0, 1, 2}));
  EXPECT_EQ(ListFiles(dir).size(), 2u);
}

TEST_P(FrameworkTest, EndingWithWorkQueuedLeavesNoThread) {
  const uint16_t slow = FreePort();
  Peer a({"storescp", "-aet", "SLOW", "--sleep-during", "30", "-od", Folder("s"), std::to_string(slow)}, slow);
  ASSERT_TRUE(a.Ready());
  IDcmTransactionCtrl* ctrl = DcmInterfaceFactory::GetInstance().GetTransactionCtrl();
  for (int i = 0; i < 3; ++i) {
    const DcmID t = Transaction({Remote(3, "SLOW", slow, "Slow")});
    ASSERT_TRUE(ctrl->Commit(t, new TestImages(1, 16, 16)));
  }
  ASSERT_TRUE(m_log.WaitState(0, DcmFrmDataStruct::JobRunning));
  m_framework->Uninit();
  EXPECT_FALSE(m_framework->IsInitialized());
  EXPECT_EQ(DcmInterfaceFactory::GetInstance().GetTransactionCtrl(), nullptr);
  EXPECT_EQ(dicomtest::SettledThreadCount(m_threadsBefore), m_threadsBefore);
}

// A procedure step's record as the one image of a job's data.
class StepRecord : public DcmShareData {
 public:
  int32_t GetImageNum() override { return 1; }
  DcmDataset* GetImageDataset(int32_t i) override {
    if (i != 0) return nullptr;
    auto* ds = new DcmDataset();
    ds->PutString(0x0010, 0x0010, "DOE^REX");
    ds->PutString(0x0040, 0x0252, "IN PROGRESS");
    return ds;
  }
  bool GetImageFrame(int32_t, int32_t, uint8_t*&, uint32_t&, const TmpFileShareParam&) override { return false; }
};

// Print and performed procedure steps are framework services too: a print
// runs in a queue of its own, beside a store that is still sending.
TEST_P(FrameworkTest, APrintAndAProcedureStepRunAsJobsAgainstTheirPeers) {
#if !defined(HAL_PRINT_PEER) || !defined(HAL_MPPS_PEER)
  GTEST_SKIP() << "DCMTK's library is not installed";
#else
  const bool parallel = GetParam() == 0;
  const uint16_t printPort = FreePort(), mppsPort = FreePort(), slow = FreePort();
  const std::string printFolder = Folder("print"), mppsLog = m_root.Path() + "/mpps.log";
  Peer printer({HAL_PRINT_PEER, std::to_string(printPort), "PRINTER", printFolder, "ok"}, printPort);
  Peer mpps({HAL_MPPS_PEER, std::to_string(mppsPort), "MPPS", mppsLog}, mppsPort);
  ASSERT_TRUE(printer.Ready() && mpps.Ready());
  std::unique_ptr<Peer> store;
  IDcmTransactionCtrl* ctrl = DcmInterfaceFactory::GetInstance().GetTransactionCtrl();
  size_t jobs = 0;
  if (parallel) {
    store = std::make_unique<Peer>(
        std::vector<std::string>{"storescp", "-aet", "SLOW", "--sleep-during", "30", "-od", Folder("s"),
                                 std::to_string(slow)},
        slow);
    ASSERT_TRUE(store->Ready());
    ASSERT_TRUE(ctrl->Commit(Transaction({Remote(3, "SLOW", slow, "Slow store")}), new TestImages(1, 16, 16)));
    ASSERT_TRUE(m_log.WaitState(0, DcmFrmDataStruct::JobRunning));
    ++jobs;
  }
  auto print = Remote(DcmFrmDataStruct::PrintSCP, "PRINTER", printPort, "Print");
  print.service.print.m_imageDisplayFormat = "STANDARD\\1,2";
  ASSERT_TRUE(ctrl->Commit(Transaction({print}), new TestImages(3, 8, 8)));
  auto start = Remote(DcmFrmDataStruct::MPPSSCP, "MPPS", mppsPort, "Step start");
  auto end = Remote(DcmFrmDataStruct::MPPSSCP, "MPPS", mppsPort, "Step end");
  // An end names the step it ends; this record names none.
  end.service.secondServiceValue = 1;
  ASSERT_TRUE(ctrl->Commit(Transaction({start, end}), new StepRecord()));
  // A step the peer refuses (it has no status) fails its job.
  ASSERT_TRUE(ctrl->Commit(Transaction({Remote(DcmFrmDataStruct::MPPSSCP, "MPPS", mppsPort, "Step refused")}),
                           new TestImages(1, 8, 8)));
  jobs += 4;
  ASSERT_TRUE(m_log.WaitFinal(jobs - (parallel ? 1 : 0)));

  std::map<std::string, int32_t> finalState;
  for (const DcmJobInfo& j : DcmInterfaceFactory::GetInstance().GetJobQuery()->GetAllJobInfo())
    finalState[j.serviceName] = j.state;
  EXPECT_EQ(finalState["Print"], DcmFrmDataStruct::JobSucceeded);
  EXPECT_EQ(finalState["Step start"], DcmFrmDataStruct::JobSucceeded);
  EXPECT_EQ(finalState["Step end"], DcmFrmDataStruct::JobFailed);
  EXPECT_EQ(finalState["Step refused"], DcmFrmDataStruct::JobFailed);
  // The store is still in its peer's hands.
  if (parallel) {
    EXPECT_EQ(finalState["Slow store"], DcmFrmDataStruct::JobRunning);
  }

  // Three images on films of two boxes: two films, each set and printed.
  std::ifstream printLog(printFolder + "/log");
  std::string line, commands;
  while (std::getline(printLog, line)) commands += (commands.empty() ? "" : " ") + line.substr(0, line.find(' '));
  EXPECT_EQ(commands,
            "N-GET N-CREATE N-CREATE N-SET N-SET N-ACTION N-DELETE N-CREATE N-SET N-ACTION N-DELETE N-DELETE");
  // The start was taken, the status-less step refused; the end never went.
  std::ifstream stepLog(mppsLog);
  std::vector<std::string> steps;
  while (std::getline(stepLog, line)) steps.push_back(line.substr(0, line.find(' ')) + line.substr(line.rfind(' ')));
  EXPECT_EQ(steps, (std::vector<std::string>{"N-CREATE 0000", "N-CREATE 0106"}));
#endif
}

TEST_P(FrameworkTest, AProviderWaitsParkedAndGoesWithItsTransaction) {
  IDcmTransactionCtrl* ctrl = DcmInterfaceFactory::GetInstance().GetTransactionCtrl();
  m_local.service.serviceType = DcmFrmDataStruct::StorageSCP;
  m_local.service.storageFolder = "D:\\received";
  const DcmID provider = Transaction({});
  ASSERT_TRUE(ctrl->CommitUnbound(provider));
  ASSERT_TRUE(m_log.WaitState(0, DcmFrmDataStruct::JobPaused));
  EXPECT_EQ(m_framework->GetStorageProviderPath(), "D:\\received");
  ASSERT_TRUE(ctrl->ReleaseTransaction(provider));
  EXPECT_FALSE(ctrl->Exists(provider));
  // Bounded wait for the message thread to delete it.
  for (int i = 0; i < 2000 && !DcmInterfaceFactory::GetInstance().GetJobQuery()->GetAllJobInfo().empty(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_TRUE(DcmInterfaceFactory::GetInstance().GetJobQuery()->GetAllJobInfo().empty());
  EXPECT_EQ(m_framework->GetStorageProviderPath(), "");
}

// Counts the snapshots it gets, by the kind of change they report.
class KindCount : public DcmFrmDataStruct::DcmInfoNotify {
 public:
  void OnJobInfo(const DcmJobInfo& info) override {
    std::lock_guard<std::mutex> l(m_lock);
    ++m_count[info.interest];
    m_changed.notify_all();
  }
  // Bounded wait for n snapshots of a kind.
  bool WaitFor(int32_t kind, int n) {
    std::unique_lock<std::mutex> l(m_lock);
    return m_changed.wait_for(l, std::chrono::seconds(60), [&] { return m_count[kind] >= n; });
  }
  std::map<int32_t, int> Counts() {
    std::lock_guard<std::mutex> l(m_lock);
    return m_count;
  }

 private:
  std::mutex m_lock;
  std::condition_variable m_changed;
  std::map<int32_t, int> m_count;
};

TEST_P(FrameworkTest, ListenersGetTheKindsTheyAskedForOnce) {
  const uint16_t port = FreePort();
  Peer peer({"storescp", "-aet", "ARCHIVE", "+xa", "-od", Folder("in"), std::to_string(port)}, port);
  ASSERT_TRUE(peer.Ready());
  IDcmTransactionCtrl* ctrl = DcmInterfaceFactory::GetInstance().GetTransactionCtrl();
  KindCount states, both, progress, gone;
  const DcmID id = Transaction({Remote(3, "ARCHIVE", port, "Store")});
  ASSERT_TRUE(ctrl->RegisterNotify(id, DcmFrmDataStruct::JobInfoState, &states));
  // Registered twice: one entry with both interests.
  ASSERT_TRUE(ctrl->RegisterNotify(id, DcmFrmDataStruct::JobInfoState, &both));
  ASSERT_TRUE(ctrl->RegisterNotify(id, DcmFrmDataStruct::JobInfoProgress, &both));
  ASSERT_TRUE(ctrl->RegisterNotify(id, DcmFrmDataStruct::JobInfoProgress, &progress));
  ASSERT_TRUE(ctrl->RegisterNotify(id, DcmFrmDataStruct::JobInfoAll, &gone));
  EXPECT_TRUE(ctrl->UnregisterNotify(id, &gone));
  EXPECT_FALSE(ctrl->UnregisterNotify(id, &gone));
  EXPECT_FALSE(ctrl->RegisterNotify(id, DcmFrmDataStruct::JobInfoAll, nullptr));
  ASSERT_TRUE(ctrl->Commit(id, new TestImages(2, 32, 24)));
  ASSERT_TRUE(m_log.WaitFinal(1));
  EXPECT_EQ(m_log.States(0), (std::vector<int32_t>{0, 1, 2}));
  // The last snapshot reaches the listeners one after the other.
  ASSERT_TRUE(states.WaitFor(DcmFrmDataStruct::JobInfoState, 3));
  ASSERT_TRUE(both.WaitFor(DcmFrmDataStruct::JobInfoState, 3));
  // Waiting, running, succeeded: three state snapshots; progress snapshots
  // reach only those who asked for them, each once.
  const auto s = states.Counts(), b = both.Counts(), p = progress.Counts();
  EXPECT_EQ(s.size(), 1u);
  EXPECT_EQ(s.at(DcmFrmDataStruct::JobInfoState), 3);
  EXPECT_EQ(p.count(DcmFrmDataStruct::JobInfoState), 0u);
  ASSERT_GT(p.count(DcmFrmDataStruct::JobInfoProgress), 0u);
  EXPECT_EQ(b.at(DcmFrmDataStruct::JobInfoState), 3);
  EXPECT_EQ(b.at(DcmFrmDataStruct::JobInfoProgress), p.at(DcmFrmDataStruct::JobInfoProgress));
  EXPECT_TRUE(gone.Counts().empty());
  EXPECT_TRUE(ctrl->ReleaseTransaction(id));
  EXPECT_TRUE(peer.Stop());
}

// Finishing lets the succeeded jobs go (cancelled out of their queues) and
// leaves the others; a listener of one job hears that job only.
TEST_P(FrameworkTest, FinishingATransactionCancelsOnlyItsSucceededJobs) {
  const uint16_t port = FreePort(), nobody = FreePort();
  Peer peer({"storescp", "-aet", "ARCHIVE", std::to_string(port)}, port);
  ASSERT_TRUE(peer.Ready());
  IDcmTransactionCtrl* ctrl = DcmInterfaceFactory::GetInstance().GetTransactionCtrl();
  IDcmJobQuery* jobs = DcmInterfaceFactory::GetInstance().GetJobQuery();
  const DcmID t = Transaction({Remote(1, "ARCHIVE", port, "Verify"), Remote(1, "GONE", nobody, "Gone")});
  ASSERT_TRUE(ctrl->CommitUnbound(t));
  ASSERT_TRUE(m_log.WaitFinal(2));
  ASSERT_EQ(m_log.States(0), (std::vector<int32_t>{0, 1, 2}));
  ASSERT_EQ(m_log.States(1), (std::vector<int32_t>{0, 1, 3}));
  const std::vector<DcmID> ids = m_framework->GetJobIDs(t);
  ASSERT_EQ(ids.size(), 2u);
  StateLog own, other;
  EXPECT_FALSE(jobs->RegisterNotify(ids[0], DcmFrmDataStruct::JobInfoState, nullptr));
  EXPECT_FALSE(jobs->RegisterNotify(DcmID::New(), DcmFrmDataStruct::JobInfoState, &own));
  ASSERT_TRUE(jobs->RegisterNotify(ids[0], DcmFrmDataStruct::JobInfoState, &own));
  ASSERT_TRUE(jobs->RegisterNotify(ids[1], DcmFrmDataStruct::JobInfoState, &other));
  EXPECT_TRUE(jobs->UnregisterNotify(ids[1], &other));
  EXPECT_FALSE(ctrl->FinishTransaction(DcmID::New()));
  ASSERT_TRUE(ctrl->FinishTransaction(t));
  ASSERT_TRUE(own.WaitFinal(1));
  EXPECT_EQ(own.States(0), (std::vector<int32_t>{6, 7}));
  // The job's own listener is told before its transaction's.
  ASSERT_TRUE(m_log.WaitState(0, DcmFrmDataStruct::JobCancelled));
  EXPECT_EQ(m_log.States(0), (std::vector<int32_t>{0, 1, 2, 6, 7}));
  // Messages are handled in order: once a later transaction's job has
  // ended, the finish has been handled, and the failed job kept its state.
  ASSERT_TRUE(ctrl->CommitUnbound(Transaction({Remote(1, "ARCHIVE", port, "Verify")})));
  ASSERT_TRUE(m_log.WaitFinal(3));
  EXPECT_EQ(m_log.States(1), (std::vector<int32_t>{0, 1, 3}));
  EXPECT_TRUE(other.States(0).empty());
  EXPECT_TRUE(ctrl->ReleaseTransaction(t));
}

INSTANTIATE_TEST_SUITE_P(Modes, FrameworkTest, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int32_t>& i) { return i.param == 0 ? "Parallel" : "Serial"; });

TEST(FrameworkSettings, PduBufferAndRootPathAreTakenOnlyBeforeStart) {
  dicomtest::InstallPlatform();
  DcmFrameworkManager* m = DcmFrameworkManager::GetInstance();
  ASSERT_FALSE(m->IsInitialized());
  EXPECT_EQ(DcmInterfaceFactory::GetInstance().GetTransactionCtrl(), nullptr);
  struct Case {
    uint32_t size;
    bool taken;
  };
  for (const Case& c : {Case{66559, false}, Case{66560, true}, Case{4202497, false}, Case{5242880, false},
                        Case{4202496, true}}) {
    const uint32_t before = m->GetPduBufferSize();
    EXPECT_EQ(m->SetPduBufferSize(c.size), c.taken) << c.size;
    EXPECT_EQ(m->GetPduBufferSize(), c.taken ? c.size : before);
  }
  EXPECT_TRUE(m->SetRootPath("D:\\"));
  EXPECT_STREQ(m->GetTempPath(), "D:\\DICOM\\Temp");
  EXPECT_STREQ(m->GetMediaTempPath(), "D:\\DICOM\\Temp");
  EXPECT_STREQ(m->GetWorkPath(), "D:\\DICOM\\Work");
  m->SetProcessMode(0);
  m->Init();
  EXPECT_FALSE(m->SetPduBufferSize(66560));
  EXPECT_FALSE(m->SetRootPath("E:"));
  EXPECT_STREQ(m->GetRootPath(), "D:");
  EXPECT_NE(DcmInterfaceFactory::GetInstance().GetTransactionCtrl(), nullptr);
  m->Uninit();
  EXPECT_TRUE(m->SetRootPath("d:"));
}

// The transaction store is set by nobody in the program, so there it keeps
// nothing; set, it keeps each transaction's configurations across a restart
// (not its jobs). A local configuration has no record layout: that
// transaction is left out and the save says so.
TEST(FrameworkSettings, TheTransactionStoreKeepsRemoteConfigurationsAcrossARestart) {
  dicomtest::InstallPlatform();
  TempRoot root;
  DcmFrameworkManager* m = DcmFrameworkManager::GetInstance();
  m->SetProcessMode(1);
  m->Init();
  EXPECT_FALSE(m->SaveTransactions());
  EXPECT_FALSE(m->RestoreTransactions());
  IDcmTransactionCtrl* ctrl = DcmInterfaceFactory::GetInstance().GetTransactionCtrl();
  DcmID store, verify, local;
  ctrl->CreateTransaction(store);
  auto print = nettest::Remote(DcmFrmDataStruct::PrintSCP, "PRINTER", 104, "Print");
  print.service.print.m_filmSizeID = "A4";
  ctrl->AddRemoteConfig(store, nettest::Remote(3, "ARCHIVE", 11112, "Store A"));
  ctrl->AddRemoteConfig(store, print);
  ctrl->CreateTransaction(verify);
  ctrl->AddRemoteConfig(verify, nettest::Remote(1, "ARCHIVE", 11112, "Verify"));
  ctrl->CreateTransaction(local);
  DcmFrmDataStruct::DcmLocalConfig config;
  ctrl->SetLocalConfig(local, config);
  m->SetTransactionStore("D:\\DICOM\\Store", "Transactions.dat");
  EXPECT_FALSE(m->SaveTransactions());
  m->Uninit();

  m->Init();
  ctrl = DcmInterfaceFactory::GetInstance().GetTransactionCtrl();
  EXPECT_FALSE(ctrl->Exists(store));
  EXPECT_TRUE(m->RestoreTransactions());
  EXPECT_TRUE(ctrl->Exists(store) && ctrl->Exists(verify));
  EXPECT_FALSE(ctrl->Exists(local));
  DcmFrmDataStruct::DcmTransactionInfo info;
  ASSERT_TRUE(DcmInterfaceFactory::GetInstance().GetTransactionQuery()->GetTransactionInfo(store, &info));
  ASSERT_EQ(info.GetRemoteConfigs().size(), 2u);
  EXPECT_STREQ(info.GetRemoteConfigs()[0]->service.serviceName, "Store A");
  EXPECT_EQ(info.GetRemoteConfigs()[0]->associate.port, 11112u);
  EXPECT_EQ(info.GetRemoteConfigs()[1]->service.print.m_filmSizeID, "A4");
  EXPECT_EQ(info.GetLocalConfig(), nullptr);
  // Restored, a transaction runs as one made now: committed, its job is made.
  EXPECT_TRUE(ctrl->CommitUnbound(verify));
  // Held already: not made twice.
  EXPECT_FALSE(m->RestoreTransactions());
  // Anything else in the store's place is not a store.
  root.WriteFile("D:\\DICOM\\Store\\Transactions.dat", std::string("DICM00.00.00 2008.03.11 09:13:1") + '\xff');
  EXPECT_FALSE(m->RestoreTransactions());
  root.WriteFile("D:\\DICOM\\Store\\Transactions.dat",
                 std::string("DICM00.00.00 2008.03.11 09:13:17") + std::string("\xff\xff\xff\x7f", 4));
  EXPECT_FALSE(m->RestoreTransactions());
  m->SetTransactionStore("", "");
  m->Uninit();
}

// Cursors walk the ids there were when they were made; a transaction's
// snapshot copies its configurations and names its jobs; a transaction is
// committed once.
TEST(FrameworkSettings, CursorsWalkTheTransactionAndJobIdsTakenWhenMade) {
  dicomtest::InstallPlatform();
  DcmFrameworkManager* m = DcmFrameworkManager::GetInstance();
  m->SetProcessMode(0);
  m->Init();
  IDcmTransactionQuery* query = DcmInterfaceFactory::GetInstance().GetTransactionQuery();
  IDcmJobQuery* jobs = DcmInterfaceFactory::GetInstance().GetJobQuery();
  ASSERT_TRUE(query && jobs);
  DcmID first;
  EXPECT_EQ(query->CreateTransactionQuery(&first), nullptr);
  EXPECT_TRUE(first.IsEmpty());
  IDcmTransactionCtrl* ctrl = DcmInterfaceFactory::GetInstance().GetTransactionCtrl();
  DcmID ids[3];
  DcmFrmDataStruct::DcmLocalConfig local;
  std::snprintf(local.associate.aeTitle, 17, "%s", "HALSCU");
  for (DcmID& id : ids) {
    ctrl->CreateTransaction(id);
    ctrl->SetLocalConfig(id, local);
  }
  ctrl->AddRemoteConfig(ids[1], Remote(1, "ARCHIVE", 104, "Verify A"));
  ctrl->AddRemoteConfig(ids[1], Remote(1, "MIRROR", 104, "Verify B"));
  EXPECT_EQ(query->GetTransactionCount(), 3);
  DcmID id;
  DcmTransJobQuery* cursor = query->CreateTransactionQuery(&id);
  ASSERT_NE(cursor, nullptr);
  std::vector<std::string> walked{id.c_str()};
  while (query->QueryNextTransaction(cursor, &id)) walked.push_back(id.c_str());
  // A transaction made after the cursor is not in its walk.
  DcmID later;
  ctrl->CreateTransaction(later);
  EXPECT_FALSE(query->QueryNextTransaction(cursor, &id));
  EXPECT_EQ(walked, (std::vector<std::string>{ids[0].c_str(), ids[1].c_str(), ids[2].c_str()}));
  EXPECT_TRUE(query->ReleaseTransactionQuery(cursor));
  EXPECT_FALSE(query->ReleaseTransactionQuery(cursor));

  EXPECT_EQ(jobs->FindFirstJob(&id), nullptr) << "no job before a commit";
  EXPECT_EQ(jobs->GetJobCount(), 0);
  EXPECT_FALSE(DcmInterfaceFactory::GetInstance().GetJobCtrl()->CancelJob(DcmID::New()));
  DcmFrmDataStruct::DcmTransactionInfo info;
  ASSERT_TRUE(query->GetTransactionInfo(ids[1], &info));
  ASSERT_NE(info.GetLocalConfig(), nullptr);
  EXPECT_STREQ(info.GetLocalConfig()->associate.aeTitle, "HALSCU");
  ASSERT_EQ(info.GetRemoteConfigs().size(), 2u);
  EXPECT_STREQ(info.GetRemoteConfigs()[1]->associate.aeTitle, "MIRROR");
  EXPECT_TRUE(info.GetJobIDs().empty());
  EXPECT_FALSE(query->GetTransactionInfo(DcmID::New(), &info));

  // Committed to a closed port, the two verifications are jobs the job
  // cursor walks in order.
  ASSERT_TRUE(ctrl->CommitUnbound(ids[1]));
  // Committed once: a second commit makes no more jobs.
  EXPECT_FALSE(ctrl->CommitUnbound(ids[1]));
  const std::vector<DcmID> made = m->GetJobIDs(ids[1]);
  ASSERT_EQ(made.size(), 2u);
  EXPECT_EQ(jobs->GetJobCount(), 2);
  DcmTransJobQuery* jobCursor = jobs->FindFirstJob(&id);
  ASSERT_NE(jobCursor, nullptr);
  EXPECT_EQ(id, made[0]);
  EXPECT_TRUE(jobs->FindNextJob(jobCursor, &id));
  EXPECT_EQ(id, made[1]);
  EXPECT_FALSE(jobs->FindNextJob(jobCursor, &id));
  // A cursor still open goes with the framework.
  m->Uninit();
  EXPECT_EQ(DcmInterfaceFactory::GetInstance().GetTransactionQuery(), nullptr);
}

// The transaction data interface builds the trees a transaction sends: a
// node only under a node that exists, a value once per tag (never
// replaced), a node deleted with what lies under it; none while the
// framework is not running.
TEST(FrameworkSettings, TransactionDataBuildsNodesAndNeverReplacesAValue) {
  dicomtest::InstallPlatform();
  DcmFrameworkManager* m = DcmFrameworkManager::GetInstance();
  ASSERT_FALSE(m->IsInitialized());
  EXPECT_EQ(DcmInterfaceFactory::GetInstance().GetTransactionData(), nullptr);
  EXPECT_EQ(DcmInterfaceFactory::GetInstance().GetToolkit(), nullptr);
  m->SetProcessMode(0);
  m->Init();
  IDcmTransactionData* data = DcmInterfaceFactory::GetInstance().GetTransactionData();
  ASSERT_NE(data, nullptr);
  // The running framework's toolkit makes UIDs below the root it is given.
  IDcmToolkit* toolkit = DcmInterfaceFactory::GetInstance().GetToolkit();
  ASSERT_NE(toolkit, nullptr);
  char uid[65] = {};
  ASSERT_TRUE(toolkit->GenerateUid(uid, "1.2.3"));
  EXPECT_EQ(std::string(uid).rfind("1.2.3.", 0), 0u) << uid;
  DcmFrmDataStruct::DcmID root, patient, stray;
  data->CreateNode(root, 0, DcmFrmDataStruct::DcmID());
  ASSERT_FALSE(root.IsEmpty());
  data->CreateNode(patient, 1, root);
  ASSERT_TRUE(data->NodeExists(patient));
  DcmFrmDataStruct::DcmID unknown;
  data->CreateNode(unknown, 0, DcmFrmDataStruct::DcmID());
  ASSERT_TRUE(data->DeleteNode(unknown));
  data->CreateNode(stray, 1, unknown);
  EXPECT_TRUE(stray.IsEmpty()) << "no node under a parent that is gone";
  constexpr uint32_t kName = 0x00100010;
  EXPECT_TRUE(data->SetString(patient, kName, "Rex^Dog"));
  EXPECT_FALSE(data->SetString(patient, kName, "Other^Dog"));
  const auto* held = dynamic_cast<const CharPtrDataImpl*>(data->GetData(patient, kName));
  ASSERT_NE(held, nullptr);
  EXPECT_STREQ(static_cast<const char*>(held->GetValue()), "Rex^Dog");
  EXPECT_EQ(data->GetData(patient, 0x00100020), nullptr);
  EXPECT_FALSE(data->SetData(patient, nullptr));
  EXPECT_TRUE(data->DeleteNode(root));
  EXPECT_FALSE(data->NodeExists(patient));
  EXPECT_FALSE(data->SetString(patient, kName, "Rex^Dog"));
  m->Uninit();
  EXPECT_EQ(DcmInterfaceFactory::GetInstance().GetTransactionData(), nullptr);
  EXPECT_EQ(DcmInterfaceFactory::GetInstance().GetToolkit(), nullptr);
}

// Each typed setter puts one value of its kind on the node, the list forms
// every value in order; a second value of a tag is refused, also for raw
// data, which only grows by appending. Pixel Data goes to the node's file
// and a second piece lands behind the first. A sequence made by the
// interface becomes the node's through SetData, and the node's reference
// item views the same data set.
TEST(FrameworkSettings, TransactionDataPutsEachKindOnceAndAppendsRawAndPixelBytes) {
  dicomtest::InstallPlatform();
  TempRoot root;
  DcmFrameworkManager* m = DcmFrameworkManager::GetInstance();
  m->SetProcessMode(0);
  m->Init();
  IDcmTransactionData* data = DcmInterfaceFactory::GetInstance().GetTransactionData();
  ASSERT_NE(data, nullptr);
  DcmID tree, node;
  data->CreateNode(tree, 0, DcmID());
  data->CreateNode(node, 4, tree);
  EXPECT_FALSE(data->SetVoid(tree, 0x00080020)) << "the root holds no data";
  struct Case {
    const char* name;
    uint32_t tag;
    std::function<bool()> set;
    int32_t kind;
    uint32_t size;
  };
  const Case cases[] = {
      {"void", 0x00081111, [&] { return data->SetVoid(node, 0x00081111); }, DcmFrmDataStruct::kVoid, 0},
      {"doubles", 0x00186024, [&] { return data->SetDoubles(node, 0x00186024, {1.5, 2.5}); },
       DcmFrmDataStruct::kDouble, 16},
      {"double", 0x00186026, [&] { return data->SetDouble(node, 0x00186026, 3.0); }, DcmFrmDataStruct::kDouble, 8},
      {"floats", 0x00189219, [&] { return data->SetFloats(node, 0x00189219, {1.f, 2.f, 3.f}); },
       DcmFrmDataStruct::kFloat, 12},
      {"float", 0x0018605A, [&] { return data->SetFloat(node, 0x0018605A, 0.5f); }, DcmFrmDataStruct::kFloat, 4},
      {"shorts", 0x00186020, [&] { return data->SetShorts(node, 0x00186020, {-1, 2}); }, DcmFrmDataStruct::kSShort, 4},
      {"short", 0x00186022, [&] { return data->SetShort(node, 0x00186022, -7); }, DcmFrmDataStruct::kSShort, 2},
      {"ushorts", 0x00280010, [&] { return data->SetUShorts(node, 0x00280010, {480, 1}); },
       DcmFrmDataStruct::kUShort, 4},
      {"ushort", 0x00280011, [&] { return data->SetUShort(node, 0x00280011, 640); }, DcmFrmDataStruct::kUShort, 2},
      {"longs", 0x00186018, [&] { return data->SetLongs(node, 0x00186018, {1, -2, 3}); }, DcmFrmDataStruct::kSLong, 12},
      {"long", 0x0018601A, [&] { return data->SetLong(node, 0x0018601A, -9); }, DcmFrmDataStruct::kSLong, 4},
      {"ulongs", 0x0018601C, [&] { return data->SetULongs(node, 0x0018601C, {4, 5}); }, DcmFrmDataStruct::kULong, 8},
      {"ulong", 0x0018601E, [&] { return data->SetULong(node, 0x0018601E, 6); }, DcmFrmDataStruct::kULong, 4},
      {"types", 0x00209165, [&] { return data->SetTypes(node, 0x00209165, {0x00100010, 0x00100020}); },
       DcmFrmDataStruct::kTypeTag, 8},
      {"type", 0x00209167, [&] { return data->SetType(node, 0x00209167, 0x00080020); }, DcmFrmDataStruct::kTypeTag, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(c.set());
    EXPECT_FALSE(c.set()) << "a tag is given once";
    const DcmFrmDataStruct::Data* held = data->GetData(node, c.tag);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->GetType(), c.kind);
    EXPECT_EQ(held->GetSize(), c.size);
  }
  const auto* longs = dynamic_cast<const SLongDataImpl*>(data->GetData(node, 0x00186018));
  ASSERT_NE(longs, nullptr);
  EXPECT_EQ(longs->Values(), (std::vector<int32_t>{1, -2, 3}));

  constexpr uint32_t kRaw = 0x00291010;
  const uint8_t first[] = {1, 2, 3}, second[] = {4, 5};
  EXPECT_FALSE(data->AppendRawData(node, kRaw, nullptr, 0)) << "nothing to start a raw value with";
  EXPECT_TRUE(data->AppendRawData(node, kRaw, first, 3));
  EXPECT_TRUE(data->AppendRawData(node, kRaw, second, 2));
  const DcmFrmDataStruct::Data* raw = data->GetData(node, kRaw);
  ASSERT_NE(raw, nullptr);
  const auto* bytes = static_cast<const uint8_t*>(raw->GetValue());
  EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + raw->GetSize()), (std::vector<uint8_t>{1, 2, 3, 4, 5}));
  EXPECT_FALSE(data->AppendRawData(node, 0x00186020, first, 3)) << "a value of another kind does not grow";
  EXPECT_FALSE(data->AppendRawData(DcmID::New(), kRaw, first, 3));

  std::vector<uint8_t> pixels(64, 0x11), more(32, 0x22);
  ASSERT_TRUE(data->SetPixelData(node, pixels.data(), static_cast<uint32_t>(pixels.size())));
  ASSERT_TRUE(data->SetPixelData(node, more.data(), static_cast<uint32_t>(more.size())));
  auto* pixel = dynamic_cast<PixelDataImpl*>(data->GetData(node, DcmFrmDataStruct::kPixelDataTag));
  ASSERT_NE(pixel, nullptr);
  ASSERT_EQ(pixel->GetStorageKind(), PixelDataImpl::kInFile);
  std::vector<uint8_t> expected = pixels;
  expected.insert(expected.end(), more.begin(), more.end());
  const std::string file = root.ReadFile(pixel->GetFilePath());
  EXPECT_EQ(std::vector<uint8_t>(file.begin(), file.end()), expected);

  DcmFrmDataStruct::ComplexData* sequence = data->CreateComplexData(0x0040A730);
  ASSERT_NE(sequence, nullptr);
  sequence->AddItem()->AddString(0x0040A040, "TEXT");
  EXPECT_TRUE(data->SetData(node, sequence));
  DcmFrmDataStruct::Item* view = data->GetNodeReference(node);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->FindData(0x0040A730, nullptr), data->GetData(node, 0x0040A730));
  EXPECT_EQ(data->GetNodeReference(DcmID::New()), nullptr);
  EXPECT_TRUE(data->DeleteNode(tree));
  m->Uninit();
}

}  // namespace
