// The scheduler's parts without a network: a job queue's list operations,
// the routing of each service to its queue, the storage-commitment changer,
// and how the manager applies the reports of its processors.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "../DicomTestSupport.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmNet/DcmParam.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmAppDataManager.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmFileShareData.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmJobProcess.h"

using namespace DcmFrmDataStruct;
using dicomtest::RecordedAssertions;

namespace {

std::unique_ptr<DcmJob> MakeJob(int32_t remote, int32_t local = NoService) {
  auto config = std::make_unique<DcmConfigParam>();
  config->m_RemoteServiceType = remote;
  config->m_serviceKind = local;
  return std::make_unique<DcmJob>(nullptr, std::move(config));
}

// Every state a job went through, in order.
class States : public DcmInfoNotify {
 public:
  void OnJobInfo(const DcmJobInfo& info) override {
    if (info.interest == JobInfoState) seen.push_back(info.state);
  }
  std::vector<int32_t> seen;
};

using JobProcessTest = dicomtest::AssertionRecordingTest;

TEST_F(JobProcessTest, AQueueListsEachJobOnceInOrderAndFindsAndRemovesByIdAndState) {
  auto a = MakeJob(StorageSCP), b = MakeJob(StorageSCP), c = MakeJob(StorageSCP);
  a->SetState(JobSucceeded);
  b->SetState(JobWaiting);
  c->SetState(JobWaiting);
  DcmJobQueue q;
  EXPECT_TRUE(q.AddJob(a.get()));
  EXPECT_TRUE(q.AddJob(b.get()));
  EXPECT_FALSE(q.AddJob(a.get()));
  EXPECT_TRUE(q.AddJob(c.get()));
  EXPECT_FALSE(q.AddJob(nullptr));
  EXPECT_EQ(RecordedAssertions(), std::vector<std::string>{"0 != job"});
  std::vector<DcmJob*> jobs{nullptr};
  q.GetJobs(jobs);
  EXPECT_EQ(jobs, (std::vector<DcmJob*>{nullptr, a.get(), b.get(), c.get()}));
  DcmJob* found = nullptr;
  ASSERT_TRUE(q.FindFirstJobInState(JobWaiting, &found));
  EXPECT_EQ(found, b.get());
  EXPECT_TRUE(q.FindFirstJobInState(JobSucceeded, nullptr));
  EXPECT_FALSE(q.FindFirstJobInState(JobRunning, &found));
  ASSERT_TRUE(q.FindJobByID(c->GetJobID(), &found));
  EXPECT_EQ(found, c.get());
  EXPECT_TRUE(q.RemoveFirstJobInState(JobWaiting));
  EXPECT_TRUE(q.RemoveJobByID(a->GetJobID()));
  EXPECT_FALSE(q.RemoveJobByID(a->GetJobID()));
  EXPECT_FALSE(q.RemoveJob(b.get()));
  jobs.clear();
  q.GetJobs(jobs);
  EXPECT_EQ(jobs, std::vector<DcmJob*>{c.get()});
}

TEST_F(JobProcessTest, EachServiceGoesToTheQueueThatServesItOrToNone) {
  auto manager = DcmJobProcessMngBuilder::Build(0, DcmFrameworkManager::GetInstance(), nullptr);
  ASSERT_NE(manager, nullptr);
  struct Row {
    int32_t remote, local;
    char queue;  // the same letter, the same queue and processor; '-' none
  } rows[] = {
      {StorageSCP, NoService, 'S'},         {15, NoService, 'S'},
      {VerifySCP, NoService, 'U'},          {WorklistSCP, NoService, 'U'},
      {QuerySCP, NoService, 'U'},           {RetrieveSCP, NoService, 'U'},
      {StorageCommitmentSCP, NoService, 'U'}, {StorageCommitmentSCP, StorageCommitmentSCU, 'P'},
      {NoService, IncomingAssociation, 'P'}, {NoService, VerifySCP, 'P'},
      {NoService, StorageSCP, 'P'},         {MediaStorage, NoService, 'M'},
      {PrintSCP, NoService, 'R'},           {MPPSSCP, NoService, 'U'},
      {NoService, NoService, '-'},
  };
  std::map<char, std::pair<DcmJobQueue*, DcmJobProcessor*>> seen;
  for (const Row& r : rows) {
    auto job = MakeJob(r.remote, r.local);
    DcmJobQueue* q = reinterpret_cast<DcmJobQueue*>(1);
    DcmJobProcessor* p = reinterpret_cast<DcmJobProcessor*>(1);
    manager->GetQueueAndProcessor(job.get(), q, p);
    SCOPED_TRACE(std::to_string(r.remote) + "/" + std::to_string(r.local));
    if (r.queue == '-') {
      EXPECT_TRUE(q == nullptr && p == nullptr);
      continue;
    }
    ASSERT_TRUE(q && p);
    auto [it, fresh] = seen.emplace(r.queue, std::make_pair(q, p));
    EXPECT_EQ(it->second, std::make_pair(q, p));
  }
  EXPECT_EQ(seen.size(), 5u);
  std::set<DcmJobQueue*> queues;
  for (auto& [k, v] : seen) queues.insert(v.first);
  EXPECT_EQ(queues.size(), 5u);
  EXPECT_EQ(DcmJobProcessMngBuilder::Build(2, DcmFrameworkManager::GetInstance(), nullptr), nullptr);
  EXPECT_EQ(RecordedAssertions(), std::vector<std::string>{"false"});
}

TEST_F(JobProcessTest, OnlyACommitmentInItsRequestPhaseIsChangedToWaitForItsReport) {
  auto requesting = MakeJob(StorageCommitmentSCP);
  auto changer = DcmJobChangerFactory::CreateChanger(requesting.get());
  ASSERT_NE(changer, nullptr);
  EXPECT_TRUE(changer->Change());
  EXPECT_EQ(requesting->Config().m_serviceKind, StorageCommitmentSCU);
  EXPECT_EQ(DcmJobChangerFactory::CreateChanger(requesting.get()), nullptr);
  auto storage = MakeJob(StorageSCP);
  EXPECT_EQ(DcmJobChangerFactory::CreateChanger(storage.get()), nullptr);
  EXPECT_FALSE(DcmJobSCChanger(nullptr).Change());
}

// The serial manager applies a message inside its write, so each row's
// outcome is there when the call returns. No row hands a job to a processor.
TEST_F(JobProcessTest, TheManagerAppliesEachReportByTheJobsStateAndItsRoute) {
  auto manager = DcmJobProcessMngBuilder::Build(1, DcmFrameworkManager::GetInstance(), nullptr);
  ASSERT_NE(manager, nullptr);
  struct Row {
    const char* name;
    int32_t remote, before, report, after;
  } rows[] = {
      {"success", VerifySCP, JobRunning, MSG_SUCCEEDED, JobSucceeded},
      {"failure", VerifySCP, JobRunning, MSG_FAILED, JobFailed},
      {"second failure report", VerifySCP, JobRunning, MSG_REPORT_ENDED, JobFailed},
      {"cancel answered", VerifySCP, JobCancelling, MSG_CANCELLED, JobCancelled},
      // Decided before the processor saw the cancel: it will not answer it.
      {"failure while cancelling", VerifySCP, JobCancelling, MSG_FAILED, JobCancelled},
      {"failure once cancelled", VerifySCP, JobCancelled, MSG_FAILED, JobCancelled},
      {"success while cancelling", StorageSCP, JobCancelling, MSG_SUCCEEDED, JobSucceeded},
      {"paused", StorageSCP, JobPausing, MSG_PAUSED, JobPaused},
      {"claimed", WorklistSCP, JobPaused, MSG_CLAIMED, JobRunning},
      {"no route", NoService, JobRunning, MSG_SUCCEEDED, JobFailed},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    auto job = MakeJob(r.remote);
    job->SetState(r.before);
    manager->GetPipe()->SendMessage(r.report, job.get());
    EXPECT_EQ(job->GetState(), r.after);
  }
  EXPECT_TRUE(RecordedAssertions().empty());
}

TEST_F(JobProcessTest, CancelPauseAndRetryOfJobsNotInAProcessorsHands) {
  auto manager = DcmJobProcessMngBuilder::Build(1, DcmFrameworkManager::GetInstance(), nullptr);
  ASSERT_NE(manager, nullptr);
  struct Row {
    const char* name;
    int32_t remote, before, message;
    std::vector<int32_t> states;  // what the listener sees after the start
  } rows[] = {
      // The processor answers a cancel of a job it does not hold at once.
      {"cancel waiting", VerifySCP, JobWaiting, MSG_CANCEL, {JobCancelling, JobCancelled}},
      {"cancel finished", StorageSCP, JobSucceeded, MSG_CANCEL, {JobCancelling, JobCancelled}},
      {"cancel cancelled", StorageSCP, JobCancelled, MSG_CANCEL, {}},
      {"cancel unroutable", NoService, JobFailed, MSG_CANCEL, {JobCancelling, JobFailed}},
      {"retry succeeded", StorageSCP, JobSucceeded, MSG_RETRY, {}},
      {"retry unroutable", NoService, JobFailed, MSG_RETRY, {JobWaiting, JobFailed}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    DcmTransaction owner(65536);
    auto config = std::make_unique<DcmConfigParam>();
    config->m_RemoteServiceType = r.remote;
    DcmJob job(&owner, std::move(config));
    job.SetState(r.before);
    States states;
    owner.RegisterNotify(&states, JobInfoState);
    manager->GetPipe()->SendMessage(r.message, &job);
    EXPECT_EQ(states.seen, r.states);
  }
  // A waiting job is paused at once; a running one is asked to pause.
  auto waiting = MakeJob(VerifySCP);
  waiting->SetState(JobWaiting);
  EXPECT_TRUE(manager->Pause(waiting.get()));
  EXPECT_EQ(waiting->GetState(), JobPaused);
  auto done = MakeJob(VerifySCP);
  done->SetState(JobSucceeded);
  EXPECT_FALSE(manager->Pause(done.get()));
  EXPECT_EQ(done->GetState(), JobSucceeded);
}

// Counts what it is told; may unregister itself on the first notification.
class Counting : public DcmInfoNotify {
 public:
  explicit Counting(DcmJob* leaveOnFirst = nullptr) : m_leave(leaveOnFirst) {}
  void OnJobInfo(const DcmJobInfo& info) override {
    kinds.push_back(info.interest);
    if (m_leave) {
      left = m_leave->UnregisterNotify(this);
      m_leave = nullptr;
    }
  }
  std::vector<int32_t> kinds;
  bool left = false;

 private:
  DcmJob* m_leave;
};

// A service looks at its job between its steps: a pause or cancel turns
// whatever the step gave into the status that ends the exchange.
TEST_F(JobProcessTest, AJobsStateDecidesWhetherItsServiceGoesOn) {
  const struct {
    int32_t state;
    const DcmStatus* in;
    const DcmStatus* out;
  } rows[] = {
      {JobRunning, &DCM_NORMAL, &DCM_NORMAL},
      {JobRunning, &DCM_ERR_CONNECT, &DCM_ERR_CONNECT},
      {JobWaiting, &DCM_NORMAL, &DCM_NORMAL},
      {JobSucceeded, &DCM_NORMAL, &DCM_NORMAL},
      {JobPausing, &DCM_NORMAL, &DCM_ERR_JOB_STATE_5},
      {JobPausing, &DCM_ERR_CONNECT, &DCM_ERR_JOB_STATE_5},
      {JobCancelling, &DCM_NORMAL, &DCM_ERR_USER_REJECTION},
      {JobCancelled, &DCM_ERR_CONNECT, &DCM_ERR_USER_REJECTION},
  };
  for (const auto& r : rows) {
    auto job = MakeJob(StorageSCP);
    job->SetState(r.state);
    const DcmStatus* s = r.in;
    DcmServiceProxy::CheckJobState(*job, s);
    EXPECT_EQ(s, r.out) << "state " << r.state;
  }
}

TEST_F(JobProcessTest, AJobTellsEachListenerTheKindsItAskedForAndItsTransaction) {
  DcmTransaction owner(65536);
  Counting transaction;
  owner.RegisterNotify(&transaction, JobInfoAll);
  auto config = std::make_unique<DcmConfigParam>();
  config->m_RemoteServiceType = StorageSCP;
  DcmJob job(&owner, std::move(config));
  Counting both, progress, leaving(&job), never;
  job.RegisterNotify(JobInfoState, &both);
  job.RegisterNotify(JobInfoProgress, &both);
  job.RegisterNotify(JobInfoProgress, &progress);
  job.RegisterNotify(JobInfoState, &leaving);
  EXPECT_FALSE(job.UnregisterNotify(&never));
  job.SetPatientID("P-7");
  job.SetState(JobWaiting);
  job.AddProgress(12.5);
  job.NotifyJobInfo(0);
  job.ResetProgress();
  EXPECT_EQ(both.kinds, (std::vector<int32_t>{JobInfoState, JobInfoProgress, JobInfoProgress}));
  EXPECT_EQ(progress.kinds, (std::vector<int32_t>{JobInfoProgress, JobInfoProgress}));
  EXPECT_EQ(leaving.kinds, std::vector<int32_t>{JobInfoState});
  EXPECT_TRUE(leaving.left);
  // The transaction passes on the kinds its own listeners asked for.
  EXPECT_EQ(transaction.kinds, (std::vector<int32_t>{JobInfoState, JobInfoProgress, JobInfoProgress}));
  DcmJobInfo info;
  job.FillJobInfo(info);
  EXPECT_STREQ(info.GetPatientID(), "P-7");
  EXPECT_EQ(info.GetTransactionID(), owner.GetID());
  EXPECT_EQ(job.GetTransactionID(), owner.GetID());
  EXPECT_EQ(job.GetConfigParam()->m_RemoteServiceType, StorageSCP);
}

}  // namespace

namespace {

DcmRemoteConfig RemoteOf(int32_t type, const char* name) {
  DcmRemoteConfig r;
  r.service.serviceType = type;
  std::snprintf(r.service.serviceName, sizeof(r.service.serviceName), "%s", name);
  std::snprintf(r.associate.aeTitle, sizeof(r.associate.aeTitle), "%s", "PEER");
  return r;
}

DcmLocalConfig LocalOf(const char* title, int32_t type) {
  DcmLocalConfig l;
  std::snprintf(l.associate.aeTitle, sizeof(l.associate.aeTitle), "%s", title);
  l.service.serviceType = type;
  return l;
}

// Every message the pipe holds, without waiting.
std::vector<DcmMessage> Drain(DcmAsyPipe& pipe) {
  pipe.SetTimeout(0);
  std::vector<DcmMessage> out;
  DcmMessage m;
  while (pipe.ReceiveMessage(m)) out.push_back(m);
  return out;
}

}  // namespace

// A commit makes one job per remote service, the request services' jobs
// the kind that outlives its requesting phase, and hands each over through
// the transaction's pipe in the order of the services; once committed,
// only a new local configuration's association parameters still reach the
// jobs.
TEST_F(JobProcessTest, ATransactionHandsEachJobItMadeToItsPipeAndPassesOnLaterLocalParameters) {
  DcmTransaction t(65536);
  EXPECT_FALSE(t.SetPipe(nullptr));
  t.SetLocalConfig(LocalOf("HALSCU", VerifySCP));
  const struct {
    int32_t type;
    const char* name;
    bool requestJob;
  } services[] = {
      {VerifySCP, "echo", true},
      {StorageCommitmentSCP, "commit", true},
      {WorklistSCP, "worklist", true},
      {StorageSCP, "store", false},
  };
  for (const auto& s : services) t.AddRemoteConfig(RemoteOf(s.type, s.name));
  // No remote end offers these: the making stops at the first.
  t.AddRemoteConfig(RemoteOf(IncomingAssociation, "not a remote service"));
  t.AddRemoteConfig(RemoteOf(VerifySCP, "after it"));
  EXPECT_FALSE(t.Commit(nullptr)) << "no pipe yet";
  EXPECT_FALSE(t.HasJobs());
  DcmAsyPipe pipe;
  ASSERT_TRUE(t.SetPipe(&pipe));
  ASSERT_TRUE(t.Commit(nullptr));
  const std::vector<DcmJob*> jobs = t.Jobs();
  ASSERT_EQ(jobs.size(), std::size(services));
  const std::vector<DcmMessage> sent = Drain(pipe);
  ASSERT_EQ(sent.size(), jobs.size());
  for (size_t i = 0; i < jobs.size(); ++i) {
    SCOPED_TRACE(services[i].name);
    EXPECT_EQ(sent[i].type, MSG_NEW_JOB);
    EXPECT_EQ(sent[i].payload, jobs[i]);
    EXPECT_STREQ(jobs[i]->Config().m_serviceName, services[i].name);
    EXPECT_EQ(dynamic_cast<DcmSCJob*>(jobs[i]) != nullptr, services[i].requestJob);
    EXPECT_STREQ(jobs[i]->Config().m_local.aeTitle, "HALSCU");
  }
  EXPECT_FALSE(t.Commit(nullptr)) << "committed once";
  EXPECT_TRUE(Drain(pipe).empty());

  DcmLocalConfig later = LocalOf("NEWTITLE", StorageSCP);
  later.associate.port = 11112;
  t.SetLocalConfig(later);
  DcmTransactionInfo info;
  t.GetTransactionInfo(info);
  ASSERT_NE(info.GetLocalConfig(), nullptr);
  EXPECT_EQ(info.GetLocalConfig()->service.serviceType, VerifySCP) << "the first service stays";
  EXPECT_STREQ(info.GetLocalConfig()->associate.aeTitle, "NEWTITLE");
  for (DcmJob* j : jobs) {
    EXPECT_STREQ(j->Config().m_local.aeTitle, "NEWTITLE");
    EXPECT_EQ(j->Config().m_local.port, 11112);
  }

  // A job given its records once refuses them again.
  EXPECT_FALSE(jobs[0]->SetConfigParam(std::make_unique<DcmConfigParam>()));
  EXPECT_FALSE(jobs[0]->SetMutualParam(nullptr));
  auto stranger = MakeJob(StorageSCP);
  t.DeleteJob(stranger.get());
  EXPECT_EQ(t.Jobs().size(), jobs.size());
  t.DeleteJob(jobs[3]);
  EXPECT_EQ(t.Jobs(), (std::vector<DcmJob*>{jobs[0], jobs[1], jobs[2]}));
  EXPECT_EQ(RecordedAssertions(), (std::vector<std::string>{"0 != pipe", "0 == m_pConfigParam && 0 != config",
                                                            "0 == m_pMutualParam && 0 != mutual"}));
}

// A tree is bound once; at commit it becomes the images (none here: a root
// alone) and goes; the one it refused stays the caller's.
TEST_F(JobProcessTest, ATransactionBindsOneTreeAndMakesItsImagesAtCommit) {
  DcmAppDataManager trees;
  const DcmID first = trees.CreateNode(0, DcmID()), second = trees.CreateNode(0, DcmID());
  DcmAppTree* a = trees.DetachTree(first);
  DcmAppTree* b = trees.DetachTree(second);
  ASSERT_TRUE(a && b);
  DcmTransaction t(65536);
  DcmAsyPipe pipe;
  t.SetPipe(&pipe);
  t.SetLocalConfig(LocalOf("HALSCU", VerifySCP));
  t.AddRemoteConfig(RemoteOf(VerifySCP, "echo"));
  EXPECT_FALSE(t.BindTree(nullptr));
  EXPECT_TRUE(t.BindTree(a));
  EXPECT_FALSE(t.BindTree(b));
  DeleteAppTree(b);
  // Images given beside a bound tree are refused (and go).
  EXPECT_FALSE(t.Commit(new DcmFileShareData(true)));
  ASSERT_TRUE(t.Commit(nullptr));
  ASSERT_NE(t.GetShareData(), nullptr);
  EXPECT_EQ(t.GetShareData()->GetImageNum(), 0);
  EXPECT_EQ(t.Jobs()[0]->GetConfigParam()->m_RemoteServiceType, VerifySCP);
  EXPECT_EQ(Drain(pipe).size(), 1u);
  EXPECT_EQ(RecordedAssertions(), std::vector<std::string>{"0 != tree"});
}

// A request job in its requesting phase is destroyed only once that phase
// has ended; opening the phase twice is a programming error.
TEST_F(JobProcessTest, ARequestJobOutlivesItsRequestingPhase) {
  auto* job = new DcmSCJob(nullptr);
  EXPECT_TRUE(job->IsSCUDone());
  job->SetSCUDone(false);
  job->SetSCUDone(false);
  EXPECT_EQ(RecordedAssertions(), std::vector<std::string>{"false"});
  EXPECT_FALSE(job->IsSCUDone());
  std::atomic<bool> phaseEnded{false}, endedBeforeDestroyed{false};
  std::thread destroyer([&] {
    delete job;
    endedBeforeDestroyed = phaseEnded.load();
  });
  // The destroyer cannot get past the destructor before this.
  phaseEnded = true;
  job->SetSCUDone(true);
  destroyer.join();
  EXPECT_TRUE(endedBeforeDestroyed);
}
