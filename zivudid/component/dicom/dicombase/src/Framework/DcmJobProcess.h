#pragma once
// The framework's scheduler: queues of committed jobs, the processors that
// serve them, and the job process manager that routes each job to its queue,
// starts the jobs of a queue one at a time in commit order, applies what the
// processors report and carries out cancel, pause and retry. Only the
// manager changes job states.
#include <cstdint>
#include <memory>
#include <vector>

#include "zivudid/component/dicom/dicombase/src/Framework/DcmFramework.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmPipe.h"

class IDcmCriticalSection;

// An ordered list of jobs (not owned), each at most once.
class DcmJobQueue {
 public:
  DcmJobQueue();
  virtual ~DcmJobQueue();
  DcmJobQueue(const DcmJobQueue&) = delete;
  DcmJobQueue& operator=(const DcmJobQueue&) = delete;
  // True when appended; a job already listed is not added again.
  bool AddJob(DcmJob* job);
  bool RemoveJob(DcmJob* job);
  bool RemoveJobByID(const DcmFrmDataStruct::DcmID& id);
  bool RemoveFirstJobInState(int32_t state);
  bool FindJobByID(const DcmFrmDataStruct::DcmID& id, DcmJob** out);
  // The first job in list order in that state; out may be null.
  bool FindFirstJobInState(int32_t state, DcmJob** out);
  // Appends the jobs, in order, to the caller's list.
  void GetJobs(std::vector<DcmJob*>& out);
  void Clear();

 private:
  std::vector<DcmJob*> m_jobs;
  IDcmCriticalSection* m_lock;
};

// Runs the jobs its manager hands it, one at a time on its worker thread,
// and reports each outcome into the manager's pipe.
class DcmJobProcessor : public DcmPipeSynMsgProcessor {
 public:
  ~DcmJobProcessor() override = default;
  // The manager has set the job running: run it.
  virtual bool Process(DcmJob* job) = 0;
  // The job is now cancelling. One it holds is answered (18) when its run
  // ends; any other at once.
  virtual bool Cancel(DcmJob* job, int32_t previousState) = 0;
  virtual bool Pause(DcmJob* job) = 0;
  // Ends the worker: a running exchange is cut off, jobs not yet begun
  // never run.
  virtual void Stop() = 0;
  // How many of its queue's jobs the processor runs at once.
  virtual size_t Capacity() const { return 1; }
};

class DcmJobProcessManager : public DcmPipeSynMsgProcessor {
 public:
  using Operation = bool (DcmJobProcessManager::*)(DcmJob*);
  ~DcmJobProcessManager() override;
  DcmJobProcessManager(const DcmJobProcessManager&) = delete;
  DcmJobProcessManager& operator=(const DcmJobProcessManager&) = delete;

  DcmPipe* GetPipe() const { return m_pToFrameworkThreadPipe.get(); }
  void ProcessMessage(const DcmMessage& message) override;
  // Routing by the job's service types; both null when nothing serves it.
  virtual void GetQueueAndProcessor(DcmJob* job, DcmJobQueue*& queue, DcmJobProcessor*& processor);
  // Queues are searched in their order; the first match wins.
  virtual void FindJob(const DcmFrmDataStruct::DcmID& id, DcmJob*& job);
  virtual void ForEachJob(Operation operation);
  virtual bool RemoveJobFromQueues(DcmJob* job, DcmJobQueue*& queue, DcmJobProcessor*& processor);
  // Walks a copy of the queue's list, so that the operation may change it.
  void ForEachJobInQueue(DcmJobQueue* queue, Operation operation);
  virtual void OnJobStateChanged(DcmJob* job, int32_t state, DcmJobQueue* queue, DcmJobProcessor* processor) = 0;

  int32_t AddJob(DcmJob* job);
  bool Cancel(DcmJob* job);
  bool Pause(DcmJob* job);
  bool Retry(DcmJob* job);
  void CancelJobByID(const DcmFrmDataStruct::DcmID& id);
  void NotifyJobInfoFromProcessor(int32_t type, DcmJob* job);
  // Starts the first waiting job of the queue unless one of it runs or is
  // being cancelled; true when one runs.
  static bool ProcessNextJob(DcmJobQueue* queue, DcmJobProcessor* processor);
  void CancelAll() { ForEachJob(&DcmJobProcessManager::Cancel); }
  void PauseAll() { ForEachJob(&DcmJobProcessManager::Pause); }
  void RetryAll() { ForEachJob(&DcmJobProcessManager::Retry); }
  // A job that has left its processor's hands by a way of its own (a
  // storage commitment parked for its report) leaves its queue, and the
  // queue goes on.
  void LeaveQueue(DcmJob* job);
  // A storage commitment whose request has gone (message 7) is changed to
  // wait for its event report and leaves its queue; false when it was not
  // running or is no such job.
  bool ChangeJob(DcmJob* job);
  // Stops every processor's worker (the manager itself goes later, after
  // the framework thread).
  void StopProcessors();

 protected:
  enum QueueIndex : int32_t {
    kStorageQueue = 0,
    kScuQueue = 1,
    kScpQueue = 2,
    kMediaQueue = 3,
    kPrintQueue = 4,
    kQueueCount = 5
  };
  DcmJobProcessManager() = default;
  // The queues and their processors; the pipe must exist by then.
  void BuildQueues(DcmFrameworkManager* framework);
  // The queue index that serves the job, or -1.
  static int32_t Route(const DcmJob* job);
  // Sets the state; a cancelled job leaves its queue, a waiting one goes to
  // its end; then the queue's next job starts.
  void ApplyState(DcmJob* job, int32_t state, DcmJobQueue* queue, DcmJobProcessor* processor);
  void OnJobFailed(DcmJob* job);
  // Routes the job; one nothing serves fails.
  bool RouteOrFail(DcmJob* job, DcmJobQueue*& queue, DcmJobProcessor*& processor);
  std::unique_ptr<DcmPipe> m_pToFrameworkThreadPipe;
  std::vector<std::unique_ptr<DcmJobQueue>> m_queues;
  std::vector<std::unique_ptr<DcmJobProcessor>> m_processors;  // one per queue, same order
};

// Framework messages are queued for the framework thread, which alone
// applies them.
class DcmJobParallelProcessMng : public DcmJobProcessManager {
 public:
  explicit DcmJobParallelProcessMng(DcmFrameworkManager* framework);
  void OnJobStateChanged(DcmJob* job, int32_t state, DcmJobQueue* queue, DcmJobProcessor* processor) override;
};

// Framework messages are applied at once, on the thread that writes them,
// by the consumer given (the framework manager, which hands this manager
// what is its to do).
class DcmJobSerialProcessMng : public DcmJobProcessManager {
 public:
  DcmJobSerialProcessMng(DcmFrameworkManager* framework, DcmPipeSynMsgProcessor* consumer);
  void OnJobStateChanged(DcmJob* job, int32_t state, DcmJobQueue* queue, DcmJobProcessor* processor) override;
};

class DcmJobProcessMngBuilder {
 public:
  // Mode 0 parallel, 1 serial; null for any other mode.
  static std::unique_ptr<DcmJobProcessManager> Build(int32_t mode, DcmFrameworkManager* framework,
                                                     DcmPipeSynMsgProcessor* serialConsumer);
};

// Turns a job from one phase of its service into the next.
class DcmJobChanger {
 public:
  virtual ~DcmJobChanger() = default;
  virtual bool Change() = 0;
};

// A storage commitment whose request has gone waits for its event report.
class DcmJobSCChanger : public DcmJobChanger {
 public:
  explicit DcmJobSCChanger(DcmJob* job) : m_pJob(job) {}
  ~DcmJobSCChanger() override { m_pJob = nullptr; }
  DcmJobSCChanger(const DcmJobSCChanger&) = delete;
  DcmJobSCChanger& operator=(const DcmJobSCChanger&) = delete;
  bool Change() override;

 private:
  DcmJob* m_pJob;
};

class DcmJobChangerFactory {
 public:
  // A changer for a storage commitment still in its request phase; null for
  // any other job.
  static std::unique_ptr<DcmJobChanger> CreateChanger(DcmJob* job);
};

// The processors the managers build; defined with the services they run.
std::unique_ptr<DcmJobProcessor> MakeSCUJobProcessor(DcmFrameworkManager* framework, DcmPipe* toManager,
                                                     bool storage);
std::unique_ptr<DcmJobProcessor> MakeSCPJobProcessor(DcmFrameworkManager* framework, DcmPipe* toManager);
std::unique_ptr<DcmJobProcessor> MakeMediaStorageJobProcessor(DcmFrameworkManager* framework, DcmPipe* toManager);
