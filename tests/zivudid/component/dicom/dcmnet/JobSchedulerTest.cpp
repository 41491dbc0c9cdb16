// The job framework's scheduling with scripted service proxies in place of
// the network: each service type runs in its queue, one job of a queue at a
// time in commit order, a type no queue or proxy serves fails, and commits,
// cancels and retries from several threads at once leave every job in a
// final state and no thread behind (the threaded tests run these under
// ThreadSanitizer too).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "NetTestSupport.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmLog/DcmStatus.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmNet/DcmParam.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmFramework.h"

namespace {

using DcmFrmDataStruct::DcmID;
using DcmFrmDataStruct::DcmJobInfo;
using nettest::Remote;
using nettest::TestImages;

// What a scripted proxy does with a job, chosen by the job's service name:
// "ok…" succeeds, "fail…" fails, "once…" fails its first run only, "hold…"
// holds its queue until the test lets it go or the job is cancelled,
// "handover…" announces a commitment's hand-over and succeeds.
class Script {
 public:
  static std::unique_ptr<DcmServiceProxy> Make(int32_t type, void* self) {
    auto* script = static_cast<Script*>(self);
    script->Asked(type);
    // The query type has no proxy in these scripts.
    if (type == DcmFrmDataStruct::QueryRetrieveSCP) return nullptr;
    return std::make_unique<Proxy>(*script);
  }

  void Release(const std::string& name) {
    std::lock_guard<std::mutex> l(m_lock);
    m_released.push_back(name);
    m_changed.notify_all();
  }
  // Bounded wait until the job of that name has started n times.
  bool WaitStarted(const std::string& name, int n = 1) {
    std::unique_lock<std::mutex> l(m_lock);
    return m_changed.wait_for(l, std::chrono::seconds(60), [&] { return Runs(name) >= n; });
  }
  std::vector<std::string> Started() {
    std::lock_guard<std::mutex> l(m_lock);
    return m_started;
  }
  std::vector<int32_t> AskedTypes() {
    std::lock_guard<std::mutex> l(m_lock);
    return m_asked;
  }
  // The most jobs of the same queue that ever ran at once.
  int MostAtOnce() {
    std::lock_guard<std::mutex> l(m_lock);
    return m_mostAtOnce;
  }

 private:
  class Proxy : public DcmServiceProxy {
   public:
    explicit Proxy(Script& script) : m_script(script) {}
    const DcmStatus& DcmSCUProc(DcmJob& job) override {
      if (m_change && job.Config().m_serviceName == std::string("handover")) m_change->ChangeJobType(&job);
      return m_script.Run(job);
    }
    void SetJobTypeChangeInterface(DcmJobTypeChangeInterface* change) override { m_change = change; }

   private:
    Script& m_script;
    DcmJobTypeChangeInterface* m_change = nullptr;
  };

  static int QueueOf(int32_t type) {
    return type == DcmFrmDataStruct::StorageSCP ? 1 : type == DcmFrmDataStruct::PrintSCP ? 2 : 0;
  }
  int Runs(const std::string& name) const {
    return static_cast<int>(std::count(m_started.begin(), m_started.end(), name));
  }
  void Asked(int32_t type) {
    std::lock_guard<std::mutex> l(m_lock);
    m_asked.push_back(type);
  }

  const DcmStatus& Run(DcmJob& job) {
    const std::string name = job.Config().m_serviceName;
    const int queue = QueueOf(job.Config().m_RemoteServiceType);
    std::unique_lock<std::mutex> l(m_lock);
    m_started.push_back(name);
    m_mostAtOnce = std::max(m_mostAtOnce, ++m_running[queue]);
    m_changed.notify_all();
    const DcmStatus* outcome = &DCM_NORMAL;
    if (name.rfind("fail", 0) == 0 || (name.rfind("once", 0) == 0 && Runs(name) == 1)) {
      outcome = &DCM_ERR_ILLEGAL_PARAMETER;
    } else if (name.rfind("hold", 0) == 0) {
      // A cancel is seen between steps, as the real proxies see it (bounded).
      for (int i = 0; i < 12000; ++i) {
        if (std::find(m_released.begin(), m_released.end(), name) != m_released.end()) break;
        if (job.IsCancelRequested()) {
          outcome = &DCM_ERR_USER_REJECTION;
          break;
        }
        m_changed.wait_for(l, std::chrono::milliseconds(5));
      }
    }
    --m_running[queue];
    return *outcome;
  }

  std::mutex m_lock;
  std::condition_variable m_changed;
  std::vector<std::string> m_started, m_released;
  std::vector<int32_t> m_asked;
  std::map<int, int> m_running;
  int m_mostAtOnce = 0;
};

// Each job's states in the order announced, by service name.
class StatesByName : public DcmFrmDataStruct::DcmInfoNotify {
 public:
  void OnJobInfo(const DcmJobInfo& info) override {
    std::lock_guard<std::mutex> l(m_lock);
    auto& states = m_states[info.serviceName];
    if (info.interest == DcmFrmDataStruct::JobInfoState) states.push_back(info.state);
    m_changed.notify_all();
  }
  std::vector<int32_t> Of(const std::string& name) {
    std::lock_guard<std::mutex> l(m_lock);
    return m_states[name];
  }
  // Bounded wait until the named job's last state is the one given.
  bool WaitLast(const std::string& name, int32_t state) {
    std::unique_lock<std::mutex> l(m_lock);
    return m_changed.wait_for(l, std::chrono::seconds(60), [&] {
      const auto& s = m_states[name];
      return !s.empty() && s.back() == state;
    });
  }
  // Bounded wait until n jobs have ended as succeeded or cancelled.
  bool WaitEnded(size_t n) {
    std::unique_lock<std::mutex> l(m_lock);
    return m_changed.wait_for(l, std::chrono::seconds(120), [&] {
      size_t ended = 0;
      for (const auto& [name, s] : m_states)
        if (!s.empty() && (s.back() == DcmFrmDataStruct::JobSucceeded || s.back() == DcmFrmDataStruct::JobCancelled))
          ++ended;
      return ended >= n;
    });
  }
  std::map<std::string, std::vector<int32_t>> All() {
    std::lock_guard<std::mutex> l(m_lock);
    return m_states;
  }

 private:
  std::mutex m_lock;
  std::condition_variable m_changed;
  std::map<std::string, std::vector<int32_t>> m_states;
};

class JobSchedulerTest : public ::testing::TestWithParam<int32_t> {
 protected:
  void SetUp() override {
    dicomtest::InstallPlatform();
    m_threadsBefore = dicomtest::ThreadCount();
    m_framework = DcmFrameworkManager::GetInstance();
    m_framework->SetProcessMode(GetParam());
    ASSERT_TRUE(m_framework->SetServiceProxyMaker(&Script::Make, &m_script));
    m_framework->Init();
    ASSERT_TRUE(m_framework->IsInitialized());
    EXPECT_FALSE(m_framework->SetServiceProxyMaker(nullptr, nullptr)) << "changed while the queues run";
    std::snprintf(m_local.associate.aeTitle, 17, "%s", "HALSCU");
  }
  void TearDown() override {
    if (m_framework && m_framework->IsInitialized()) m_framework->Uninit();
    EXPECT_FALSE(m_framework->HasServiceProxyMaker());
  }
  // One transaction with one job of the type, committed; storage sends an image.
  DcmID Commit(int32_t type, const char* name) {
    IDcmTransactionCtrl* ctrl = DcmInterfaceFactory::GetInstance().GetTransactionCtrl();
    DcmID id;
    ctrl->CreateTransaction(id);
    ctrl->SetLocalConfig(id, m_local);
    ctrl->AddRemoteConfig(id, Remote(type, "PEER", 104, name));
    ctrl->RegisterNotify(id, &m_states);
    const bool committed = type == DcmFrmDataStruct::StorageSCP ? ctrl->Commit(id, new TestImages(1, 8, 8))
                                                                  : ctrl->CommitUnbound(id);
    EXPECT_TRUE(committed) << name;
    return id;
  }
  DcmJobInfo JobNamed(const std::string& name) {
    for (const DcmJobInfo& j : DcmInterfaceFactory::GetInstance().GetJobQuery()->GetAllJobInfo())
      if (name == j.serviceName) return j;
    return {};
  }

  Script m_script;
  StatesByName m_states;
  DcmFrameworkManager* m_framework = nullptr;
  DcmFrmDataStruct::DcmLocalConfig m_local;
  int m_threadsBefore = 0;
};

constexpr int32_t kStorage = DcmFrmDataStruct::StorageSCP, kVerify = DcmFrmDataStruct::VerifySCP,
                  kWorklist = DcmFrmDataStruct::WorklistSCP, kQuery = DcmFrmDataStruct::QueryRetrieveSCP;

TEST_P(JobSchedulerTest, EachServiceRunsInItsQueueOneJobAtATimeInCommitOrder) {
  using V = std::vector<int32_t>;
  Commit(kStorage, "hold-store");
  Commit(kStorage, "ok-store");
  Commit(kVerify, "hold-verify");
  Commit(kWorklist, "ok-worklist");
  Commit(kQuery, "query");
  // Print (11) has a queue of its own; a procedure step (7) is one more
  // request.
  Commit(11, "print");
  Commit(7, "mpps");
  // Messages are handled in order: once the last commit is, every one is.
  ASSERT_TRUE(m_states.WaitLast("mpps", DcmFrmDataStruct::JobWaiting));
  // The print runs beside the held store and the held request.
  ASSERT_TRUE(m_states.WaitLast("print", DcmFrmDataStruct::JobSucceeded));
  // Storage and the other requests run side by side, each queue one job.
  ASSERT_TRUE(m_script.WaitStarted("hold-store"));
  ASSERT_TRUE(m_script.WaitStarted("hold-verify"));
  EXPECT_EQ(m_states.Of("ok-store"), V{0});
  EXPECT_EQ(m_states.Of("ok-worklist"), V{0});
  EXPECT_EQ(m_states.Of("print"), (V{0, 1, 2}));
  EXPECT_EQ(m_states.Of("mpps"), V{0});

  m_script.Release("hold-verify");
  // The query's type has no proxy: its job fails as a failed exchange does.
  ASSERT_TRUE(m_states.WaitLast("query", DcmFrmDataStruct::JobFailed));
  EXPECT_EQ(m_states.Of("hold-verify"), (V{0, 1, 2}));
  EXPECT_EQ(m_states.Of("ok-worklist"), (V{0, 1, 2}));
  EXPECT_EQ(m_states.Of("query"), (V{0, 1, 3}));
  EXPECT_EQ(JobNamed("query").statusCode, DCM_ERR_ILLEGAL_PARAMETER.GetCode()) << "reported as failed (17)";
  EXPECT_EQ(m_states.Of("ok-store"), V{0}) << "the held store holds its queue";

  ASSERT_TRUE(m_states.WaitLast("mpps", DcmFrmDataStruct::JobSucceeded));
  EXPECT_EQ(m_states.Of("mpps"), (V{0, 1, 2}));
  m_script.Release("hold-store");
  ASSERT_TRUE(m_states.WaitLast("ok-store", DcmFrmDataStruct::JobSucceeded));
  EXPECT_EQ(m_states.Of("hold-store"), (V{0, 1, 2}));
  // In commit order within each queue; the queues' starts interleave.
  std::vector<std::string> stores, requests;
  for (const std::string& name : m_script.Started())
    if (name != "print") (name.find("store") != std::string::npos ? stores : requests).push_back(name);
  EXPECT_EQ(stores, (std::vector<std::string>{"hold-store", "ok-store"}));
  EXPECT_EQ(requests, (std::vector<std::string>{"hold-verify", "ok-worklist", "mpps"}));
  EXPECT_EQ(m_script.MostAtOnce(), 1);
  // One proxy each for the print and the step.
  const auto asked = m_script.AskedTypes();
  EXPECT_EQ(std::count(asked.begin(), asked.end(), 11), 1);
  EXPECT_EQ(std::count(asked.begin(), asked.end(), 7), 1);
}

// A commitment request waits for its report only when its proxy announced
// that the server took it; a run that succeeds without that fails.
TEST_P(JobSchedulerTest, ACommitmentWaitsForItsReportOnlyAfterItsHandOver) {
  using V = std::vector<int32_t>;
  Commit(DcmFrmDataStruct::StorageCommitmentSCP, "handover");
  Commit(DcmFrmDataStruct::StorageCommitmentSCP, "ok-commit");
  ASSERT_TRUE(m_states.WaitLast("ok-commit", DcmFrmDataStruct::JobFailed));
  ASSERT_TRUE(m_states.WaitLast("handover", DcmFrmDataStruct::JobPaused));
  EXPECT_EQ(m_states.Of("handover"), (V{0, 1, 4}));
  EXPECT_EQ(m_states.Of("ok-commit"), (V{0, 1, 3}));
  // Cancelled while it waits, the parked job ends at once.
  ASSERT_TRUE(DcmInterfaceFactory::GetInstance().GetJobCtrl()->CancelJob(JobNamed("handover").jobId));
  ASSERT_TRUE(m_states.WaitLast("handover", DcmFrmDataStruct::JobCancelled));
}

// Cancels the second job of a transaction as soon as the first one waits:
// before the commit of the second has reached the scheduler in serial mode.
class CancelSecondWhenFirstWaits : public DcmFrmDataStruct::DcmInfoNotify {
 public:
  void OnJobInfo(const DcmJobInfo& info) override {
    if (m_done || info.interest != DcmFrmDataStruct::JobInfoState || info.state != DcmFrmDataStruct::JobWaiting) return;
    const auto ids = DcmFrameworkManager::GetInstance()->GetJobIDs(info.transactionId);
    if (ids.size() != 2 || ids[0] != info.jobId) return;
    m_done = true;
    m_cancelled = DcmInterfaceFactory::GetInstance().GetJobCtrl()->CancelJob(ids[1]);
  }
  std::atomic<bool> m_done{false}, m_cancelled{false};
};

TEST_P(JobSchedulerTest, AJobCancelledBeforeItsCommitIsHandledNeverRuns) {
  IDcmTransactionCtrl* ctrl = DcmInterfaceFactory::GetInstance().GetTransactionCtrl();
  CancelSecondWhenFirstWaits canceller;
  DcmID id;
  ctrl->CreateTransaction(id);
  ctrl->SetLocalConfig(id, m_local);
  ctrl->AddRemoteConfig(id, Remote(kStorage, "PEER", 104, "hold-first"));
  ctrl->AddRemoteConfig(id, Remote(kStorage, "PEER", 104, "ok-second"));
  ctrl->RegisterNotify(id, &m_states);
  ctrl->RegisterNotify(id, DcmFrmDataStruct::JobInfoState, &canceller);
  ASSERT_TRUE(ctrl->Commit(id, new TestImages(1, 8, 8)));
  ASSERT_TRUE(m_script.WaitStarted("hold-first"));
  ASSERT_TRUE(m_states.WaitLast("ok-second", DcmFrmDataStruct::JobCancelled));
  EXPECT_TRUE(canceller.m_cancelled);
  m_script.Release("hold-first");
  ASSERT_TRUE(m_states.WaitLast("hold-first", DcmFrmDataStruct::JobSucceeded));
  // The first job's end would have let the second run; a verification
  // committed after it has ended shows that no run is still to come.
  Commit(kVerify, "ok-after");
  ASSERT_TRUE(m_states.WaitLast("ok-after", DcmFrmDataStruct::JobSucceeded));
  const auto started = m_script.Started();
  EXPECT_EQ(std::count(started.begin(), started.end(), "ok-second"), 0);
  EXPECT_EQ(m_states.Of("ok-second").back(), DcmFrmDataStruct::JobCancelled);
  EXPECT_TRUE(ctrl->UnregisterNotify(id, &canceller));
}

TEST_P(JobSchedulerTest, CommitsCancelsAndRetriesFromSeveralThreadsEndEveryJob) {
  IDcmJobCtrl* jobs = DcmInterfaceFactory::GetInstance().GetJobCtrl();
  constexpr int kThreads = 4, kEach = 9;
  std::vector<std::thread> committers;
  for (int t = 0; t < kThreads; ++t)
    committers.emplace_back([&, t] {
      static const char* const kKinds[] = {"ok", "once", "hold"};
      for (int i = 0; i < kEach; ++i) {
        const std::string name = std::string(kKinds[i % 3]) + "-" + std::to_string(t) + "-" + std::to_string(i);
        Commit((i + t) % 2 ? kStorage : kVerify, name.c_str());
      }
    });
  // Meanwhile another thread ends what needs a hand: it cancels every held
  // job and retries every failed one, whatever their queues are doing.
  std::atomic<bool> done{false};
  std::thread hand([&] {
    while (!done) {
      for (const DcmJobInfo& j : DcmInterfaceFactory::GetInstance().GetJobQuery()->GetAllJobInfo()) {
        const std::string name = j.serviceName;
        if (name.rfind("hold", 0) == 0 && !DcmFrmDataStruct::IsFinalJobState(j.state)) jobs->CancelJob(j.jobId);
        if (j.state == DcmFrmDataStruct::JobFailed) jobs->RetryJob(j.jobId);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  for (auto& c : committers) c.join();
  const bool ended = m_states.WaitEnded(kThreads * kEach);
  done = true;
  hand.join();
  ASSERT_TRUE(ended);
  // Each job ran as its script says: held ones were cancelled waiting or
  // running, those failing once ran again and succeeded.
  for (const auto& [name, s] : m_states.All()) {
    ASSERT_FALSE(s.empty()) << name;
    if (name.rfind("hold", 0) == 0) {
      // Every cancel passes through cancelling until its processor answers:
      // before its commit was handled, while waiting, or cut off running.
      EXPECT_TRUE(s == (std::vector<int32_t>{6, 7}) || s == (std::vector<int32_t>{0, 6, 7}) ||
                  s == (std::vector<int32_t>{0, 1, 6, 7}))
          << name << " " << ::testing::PrintToString(s);
    } else if (name.rfind("once", 0) == 0) {
      EXPECT_EQ(s, (std::vector<int32_t>{0, 1, 3, 0, 1, 2})) << name;
    } else {
      EXPECT_EQ(s, (std::vector<int32_t>{0, 1, 2})) << name;
    }
  }
  EXPECT_EQ(m_script.MostAtOnce(), 1);
  m_framework->Uninit();
  EXPECT_EQ(dicomtest::SettledThreadCount(m_threadsBefore), m_threadsBefore);
}

INSTANTIATE_TEST_SUITE_P(Modes, JobSchedulerTest, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int32_t>& i) { return i.param == 0 ? "Parallel" : "Serial"; });

}  // namespace
