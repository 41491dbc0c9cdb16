// The scheduler's parts without a network: a job queue's list operations,
// the routing of each service to its queue, the storage-commitment changer,
// and how the manager applies the reports of its processors.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "../DicomTestSupport.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmNet/DcmParam.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmJobProcess.h"

using namespace DcmFrmDataStruct;
using dicomtest::RecordedAssertions;

namespace {

std::unique_ptr<DcmJob> MakeJob(int32_t remote, int32_t local = NoService) {
  auto config = std::make_unique<DcmConfigParam>();
  config->m_serviceType = remote;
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
      {PrintSCP, NoService, '-'},           {MPPSSCP, NoService, '-'},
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
  EXPECT_EQ(seen.size(), 4u);
  std::set<DcmJobQueue*> queues;
  for (auto& [k, v] : seen) queues.insert(v.first);
  EXPECT_EQ(queues.size(), 4u);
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
      {"no route", PrintSCP, JobRunning, MSG_SUCCEEDED, JobFailed},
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
      {"cancel unroutable", PrintSCP, JobFailed, MSG_CANCEL, {JobCancelling, JobFailed}},
      {"retry succeeded", StorageSCP, JobSucceeded, MSG_RETRY, {}},
      {"retry unroutable", PrintSCP, JobFailed, MSG_RETRY, {JobWaiting, JobFailed}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    DcmTransaction owner(DcmFrameworkManager::GetInstance(), 65536);
    auto config = std::make_unique<DcmConfigParam>();
    config->m_serviceType = r.remote;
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
  DcmTransaction owner(DcmFrameworkManager::GetInstance(), 65536);
  Counting transaction;
  owner.RegisterNotify(&transaction, JobInfoAll);
  auto config = std::make_unique<DcmConfigParam>();
  config->m_serviceType = StorageSCP;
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
  EXPECT_EQ(job.GetConfigParam()->m_serviceType, StorageSCP);
}

}  // namespace
