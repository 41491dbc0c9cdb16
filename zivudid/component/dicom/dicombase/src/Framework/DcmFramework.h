#pragma once
// The DICOM job framework: transactions made by the application, the jobs
// they commit, the queues and processors that run them, and the manager
// that builds and tears it all down. Everything runs on the library's
// platform objects; a message thread (parallel mode) is the only place where
// job states change.
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmULService/DcmStorageCommitmentSCU.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmFrmConfig.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmPipe.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmToolkit.h"

class DcmConfigParam;
class DcmSerialToolkit;
class DcmDataset;
class DcmMutualParam;
class DcmSCP;
class DcmStatus;
class IDcmCriticalSection;
class IDcmEvent;
class IDcmSocket;

namespace DcmFrmDataStruct {
class Data;
class ComplexData;
class Item;

// The identifier of transactions and jobs: 23 digits of local time and a
// process-wide running count, or the empty text.
class DcmID {
 public:
  DcmID() = default;
  static DcmID New();
  // An id read back from a record; a longer text is cut to the id's size.
  static DcmID FromText(const char* text);
  bool IsEmpty() const { return m_id[0] == 0; }
  void Clear() { m_id[0] = 0; }
  const char* c_str() const { return m_id; }
  bool operator==(const DcmID& o) const;
  bool operator!=(const DcmID& o) const { return !(*this == o); }

 private:
  char m_id[24] = {};
};

enum ENUM_JOB_STATE : int32_t {
  JobWaiting = 0, JobRunning = 1, JobSucceeded = 2, JobFailed = 3, JobPaused = 4,
  JobPausing = 5, JobCancelling = 6, JobCancelled = 7, JobIdle = 8,
};

enum SERVICE_TYPE_ENUM : int32_t {
  VerifySCP = 1, StorageSCP = 3, StorageCommitmentSCU = 4, StorageCommitmentSCP = 5, MPPSSCP = 7, WorklistSCP = 9,
  PrintSCP = 11, NoService = 12,
  IncomingAssociation = 21,
  // C-FIND, or C-MOVE when the query keys name a Move Destination.
  QueryRetrieveSCP = 17, QuerySCP = 17, RetrieveSCP = 19,
  // A DICOM file-set written to a medium.
  MediaStorageSCP = 13, MediaStorage = 13,
};

// Text field sizes, terminator included.
constexpr int32_t DCM_AE_TITLE_LENGTH = 17;
constexpr int32_t MAXSTATIONNAMESIZE = 17;
constexpr int32_t DCM_MAX_SERVICENAME_LENGTH = 65;

// What a snapshot reports; a listener registers a mask of these bits.
enum ENUM_JOB_INFOR_REG_INTEREST : int32_t {
  JobInfoState = 1, JobInfoProgress = 2, JobInfoResult = 4, JobInfoAll = -1,
};

// A snapshot of one job. One the framework makes for a notification lends
// the job's results for the call; a copy owns copies of them, so that a
// listener may keep it after the job has gone.
struct DcmJobInfo {
  DcmJobInfo();
  explicit DcmJobInfo(const DcmID& job);
  DcmJobInfo(const DcmJobInfo& o);
  DcmJobInfo& operator=(const DcmJobInfo& o);
  DcmJobInfo(DcmJobInfo&& o) noexcept;
  DcmJobInfo& operator=(DcmJobInfo&& o) noexcept;
  ~DcmJobInfo();

  int32_t interest = 0;  // the one kind of change it reports
  DcmID jobId;
  DcmID transactionId;
  char serviceName[DCM_MAX_SERVICENAME_LENGTH] = {};
  int32_t state = JobIdle;
  char remoteAETitle[DCM_AE_TITLE_LENGTH] = {};
  char patientId[65] = {};
  char patientName[65] = {};
  int32_t remoteServiceType = NoService;
  int32_t localServiceType = NoService;
  uint16_t statusCode = 0;
  // A failed job's error: the platform's text ("PAL_FILE_ERROR",
  // "PAL_SOCKET_ERROR", a file's message) or "DICOM ERR", and its number.
  std::string errorText;
  int32_t errorNumber = 0;
  // The Error Comment the peer returned.
  std::string errorComment;
  double progress = 0;
  // A result report's data sets (a worklist match, a query answer, an
  // instance received).
  std::vector<const DcmDataset*> results;

  void SetState(int32_t s) { state = s; }
  int32_t GetState() const { return state; }
  void SetProgress(double p) { progress = p; }
  double GetProgress() const { return progress; }
  void SetJobID(const DcmID& id) { jobId = id; }
  DcmID GetJobID() const { return jobId; }
  void SetTransactionID(const DcmID& id) { transactionId = id; }
  DcmID GetTransactionID() const { return transactionId; }
  void SetInterest(int32_t i) { interest = i; }
  int32_t GetInterest() const { return interest; }
  // Null changes nothing; a longer text keeps its first 64 characters.
  void SetPatientID(const char* text);
  const char* GetPatientID() const { return patientId; }
  void SetPatientName(const char* text);
  const char* GetPatientName() const { return patientName; }
  // A longer title keeps its first 16 characters.
  void SetAETitle(const char* text);
  const char* GetAETitle() const { return remoteAETitle; }
  void SetRemoteServiceType(int32_t t) { remoteServiceType = t; }
  int32_t GetRemoteServiceType() const { return remoteServiceType; }
  void SetLocalServiceType(int32_t t) { localServiceType = t; }
  int32_t GetLocalServiceType() const { return localServiceType; }
  void SetStatusCode(uint16_t c) { statusCode = c; }
  uint16_t GetStatusCode() const { return statusCode; }
  void SetError(std::string text, int32_t code) {
    errorText = std::move(text);
    errorNumber = code;
  }
  void GetError(std::string& text, int32_t& code) const {
    text = errorText;
    code = errorNumber;
  }
  void SetErrorComment(const std::string& text) { errorComment = text; }
  void GetErrorComment(std::string& text) const { text = errorComment; }
  void SetServiceName(const char* text);
  void GetServiceName(char* out) const;
  // The list is lent: the snapshot keeps the pointers, not the data sets.
  void SetResultList(std::vector<const DcmDataset*> list);
  const std::vector<const DcmDataset*>& GetResultList() const { return results; }

 private:
  void CopyFrom(const DcmJobInfo& o);
  std::vector<std::unique_ptr<DcmDataset>> m_ownedResults;
};

// The snapshot of one transaction: copies of its configurations and its
// jobs' ids in the order it holds them.
class DcmTransactionInfo {
 public:
  DcmTransactionInfo() = default;
  ~DcmTransactionInfo() { Clear(); }
  DcmTransactionInfo(const DcmTransactionInfo&) = delete;
  DcmTransactionInfo& operator=(const DcmTransactionInfo&) = delete;
  void SetJobIDs(const std::vector<DcmID>& ids) { m_jobIds = ids; }
  const std::vector<DcmID>& GetJobIDs() const { return m_jobIds; }
  // Kept once: a second configuration changes nothing.
  void SetLocalConfig(const DcmLocalConfig* config);
  const DcmLocalConfig* GetLocalConfig() const { return m_pLocalConfig.get(); }
  // Appends copies of the given entries, nulls left out.
  void SetRemoteConfigs(const std::vector<const DcmRemoteConfig*>& configs);
  const std::vector<std::unique_ptr<DcmRemoteConfig>>& GetRemoteConfigs() const { return m_vpRemoteConfig; }
  void Clear();

 private:
  std::unique_ptr<DcmLocalConfig> m_pLocalConfig;
  std::vector<std::unique_ptr<DcmRemoteConfig>> m_vpRemoteConfig;
  std::vector<DcmID> m_jobIds;
};

// Job information reaches the application through this callback, on the
// thread that changed the job; the snapshot lives for the call only.
class DcmInfoNotify {
 public:
  virtual ~DcmInfoNotify() = default;
  virtual void OnJobInfo(const DcmJobInfo& info) { (void)info; }
};

// A job's final states: nothing more happens to it.
inline bool IsFinalJobState(int32_t state) {
  return state == JobSucceeded || state == JobFailed || state == JobPaused || state == JobCancelled;
}

}  // namespace DcmFrmDataStruct

class DcmJob;
class DcmTransaction;

// One unit of work for one service and one configuration.
class DcmJob {
 public:
  // Its configuration and status record come later, each once.
  explicit DcmJob(DcmTransaction* owner);
  DcmJob(DcmTransaction* owner, std::unique_ptr<DcmConfigParam> config);
  virtual ~DcmJob();
  DcmJob(const DcmJob&) = delete;
  DcmJob& operator=(const DcmJob&) = delete;
  const DcmFrmDataStruct::DcmID& GetJobID() const { return m_jobId; }
  DcmTransaction* GetTransaction() const { return m_owner; }
  DcmConfigParam& Config() const { return *m_pConfigParam; }
  DcmMutualParam& Mutual() const { return *m_pMutualParam; }
  // Given once: a job that has one, or a null one, is refused.
  bool SetConfigParam(std::unique_ptr<DcmConfigParam> config);
  bool SetMutualParam(std::unique_ptr<DcmMutualParam> mutual);
  // The local end's association parameters (title, address, port, PDU
  // limit) replace the configuration's, for the job's next association.
  // Under the parameter lock, which whoever reads them for an association
  // takes too.
  void SetLocalAssociateParam(const DcmFrmDataStruct::DcmLocalConfig& local);
  IDcmCriticalSection* ParamLock() const { return m_paramLock; }
  int32_t GetState() const;
  // Only the job process manager changes states; every change is announced.
  void SetState(int32_t state);
  void SetProgress(double progress);
  // Hands one answer of a query to the listeners of results.
  void AnnounceResult(const DcmDataset& result);
  // Forgets what an earlier run left: progress, status, error and results.
  void ClearResult();
  void FillJobInfo(DcmFrmDataStruct::DcmJobInfo& info) const;
  DcmConfigParam* GetConfigParam() const { return m_pConfigParam.get(); }
  DcmFrmDataStruct::DcmID GetTransactionID() const;
  void AddProgress(double delta);
  void ResetProgress();
  // The first failure a job reports stays its status code.
  void UpdateStatus(const DcmStatus& status);
  void SetPatientID(const char* text);
  void SetPatientName(const char* text);
  void SetInfoText(const std::string& text);
  // Listeners of this job alone: one registered again gets the union of its
  // interests. They are told before the transaction, on the thread that
  // changed the job, and may unregister themselves while told.
  void RegisterNotify(int32_t interest, DcmFrmDataStruct::DcmInfoNotify* listener);
  bool UnregisterNotify(DcmFrmDataStruct::DcmInfoNotify* listener);
  // Tells the listeners whose interest has a bit of it, and the transaction.
  void NotifyJobInfo(int32_t interest, std::vector<const DcmDataset*> results = {});
  // Set by whoever asks for a cancel; read by the processor between steps.
  bool IsCancelRequested() const;

  // A storage-commitment job has two holders: the requesting processor
  // until its association has ended, and the provider serving the
  // association that carries its event report. Its final state is applied
  // only once neither holds it, so the transaction never goes while one of
  // them still uses the job. Changed under the framework's lock only.
  struct Commitment {
    bool requesting = false;     // the requesting processor holds it
    bool reporting = false;      // a provider has claimed it for its report
    bool awaited = false;        // its report may be claimed
    int32_t pendingFinal = -1;   // the state it ends in once nobody holds it
    int32_t reportOutcome = -1;  // what the report's association ended in
    // Waiting, but not queued until the storage jobs of its transaction have
    // ended: the instances it names must have been sent first.
    bool afterStores = false;
    DcmCommitmentRequest request;
    std::unique_ptr<DcmDataset> report;
  };
  Commitment& CommitmentState() { return m_commitment; }
  // The job holds one reference to its transaction's images until it goes.
  void HoldShareData(DcmShareData* images);
  // The job record ("JOB1"): its service type, its configuration and its
  // status. Only storage and print jobs have one; any other job writes
  // nothing and answers false.
  bool Serialize(DcmSerialToolkit& s) const;
  // A job read from its record, or null when the record does not read.
  static std::unique_ptr<DcmJob> Deserialize(DcmSerialToolkit& s, DcmTransaction* owner);

 private:
  Commitment m_commitment;
  IDcmCriticalSection* m_notifyLock;
  IDcmCriticalSection* m_paramLock;
  std::vector<std::pair<DcmFrmDataStruct::DcmInfoNotify*, int32_t>> m_listeners;
  DcmFrmDataStruct::DcmID m_jobId;
  DcmTransaction* m_owner;
  std::unique_ptr<DcmConfigParam> m_pConfigParam;
  std::unique_ptr<DcmMutualParam> m_pMutualParam;
  DcmShareData* m_share = nullptr;
};

// A verification, storage-commitment or worklist request. A commitment's
// requesting phase may still be closing its association when the job has
// already been handed on to wait for its report; the job is never
// destroyed inside that phase.
class DcmSCJob final : public DcmJob {
 public:
  explicit DcmSCJob(DcmTransaction* owner);
  ~DcmSCJob() override;
  // False opens the requesting phase, true ends it; opening it twice is a
  // programming error.
  void SetSCUDone(bool done);
  bool IsSCUDone() const { return m_scuDone.load(); }

 private:
  IDcmEvent* m_scuDoneEvent;
  std::atomic<bool> m_scuDone{true};
};

// A remote service added to a transaction, with the images sent to it.
struct DcmTransactionNode {
  DcmFrmDataStruct::DcmRemoteConfig remote;
};

class DcmFrameworkManager;

// A service proxy runs one requesting job on its queue's thread, from its
// association to its release, and answers how it went; the queue reports
// that to the framework. The framework's own proxies speak DICOM to the
// job's server. Another maker may stand in for them (set before the
// framework starts), so that the queues can be driven without a network.
class DcmJobTypeChangeInterface {
 public:
  virtual ~DcmJobTypeChangeInterface() = default;
  // A storage-commitment request has been taken by its server: once its
  // association has ended, the job waits for the event report instead of
  // ending. Any other job is left as it is.
  virtual void ChangeJobType(DcmJob* job) = 0;
};

class DcmServiceProxy {
 public:
  virtual ~DcmServiceProxy() = default;
  virtual const DcmStatus& DcmSCUProc(DcmJob& job) = 0;
  // Where a commitment's hand-over is announced; a proxy of another service
  // has no use for it.
  virtual void SetJobTypeChangeInterface(DcmJobTypeChangeInterface* change) { (void)change; }
  // A pausing job turns the status into "job pausing", a cancelling or
  // cancelled one into "job cancelled"; otherwise it stays. Looked at
  // before, after and inside the exchange, so that either ends it (by an
  // abort once associated).
  static void CheckJobState(const DcmJob& job, const DcmStatus*& status);
};
// The proxy for a remote service type, or null when there is none: the job
// then fails.
using DcmServiceProxyMaker = std::unique_ptr<DcmServiceProxy> (*)(int32_t remoteServiceType, void* context);

template <typename T>
class HMultiTree;
class DcmAppTreeNodeData;

// What the application builds and commits: a local configuration and the
// remote configurations its jobs go to.
class DcmTransaction {
 public:
  explicit DcmTransaction(uint32_t pduSize);
  // One read back from the transaction store keeps its id.
  DcmTransaction(uint32_t pduSize, const DcmFrmDataStruct::DcmID& id);
  ~DcmTransaction();
  DcmTransaction(const DcmTransaction&) = delete;
  DcmTransaction& operator=(const DcmTransaction&) = delete;
  const DcmFrmDataStruct::DcmID& GetID() const { return m_id; }
  // Where its jobs are handed over: the job process manager's pipe. A null
  // pipe is refused; without one nothing is committed.
  bool SetPipe(DcmPipe* pipe);
  // The first local configuration is kept whole. A later one changes only
  // the association parameters (title, address, port, PDU limit): its own
  // and those of every job made already, for their next association.
  void SetLocalConfig(const DcmFrmDataStruct::DcmLocalConfig& local);
  void AddRemoteConfig(const DcmFrmDataStruct::DcmRemoteConfig& remote) { m_remotes.push_back(remote); }
  // Takes a detached tree of the application data as its images, made at
  // commit. False (the tree stays the caller's) for a null tree or when one
  // is bound already.
  bool BindTree(HMultiTree<DcmAppTreeNodeData*>* tree);
  // Makes the jobs and hands them to the job process manager: one per remote
  // service (storage jobs send the images), or without remote services one
  // job for the local service. The images are the ones given or, when a
  // tree is bound, those made from it (the tree then goes). The transaction
  // and each job hold a reference to the images.
  bool Commit(DcmShareData* images);
  // Makes the jobs of the configurations; false when none is made.
  bool CreateJob();
  // Deletes one of its jobs (one it does not hold is left alone).
  void DeleteJob(DcmJob* job);
  std::vector<DcmJob*> Jobs() const;
  bool HasJobs() const;
  bool AllJobsFinal() const;
  bool AllJobsCancelled() const;
  // Cleared, then its job ids and copies of its configurations.
  void GetTransactionInfo(DcmFrmDataStruct::DcmTransactionInfo& out) const;
  void OnJobInfo(const DcmFrmDataStruct::DcmJobInfo& info);
  // A listener registered again gets the union of its interests.
  void RegisterNotify(DcmFrmDataStruct::DcmInfoNotify* notify, int32_t interest);
  bool UnregisterNotify(DcmFrmDataStruct::DcmInfoNotify* notify);
  void ClearNotify();
  bool IsReleased() const { return m_released; }
  void MarkReleased() { m_released = true; }
  DcmShareData* GetShareData() const { return m_pShareData; }
  // The search keys a query job sends: set once, before the commit, so
  // that no job ever reads keys that change under it.
  bool SetQueryKeys(std::unique_ptr<DcmDataset> keys);
  const DcmDataset* GetQueryKeys() const;
  // A query or worklist service is among its remote services.
  bool AsksQuestions() const;
  // Its record in the transaction store: "TRNS", whether a local
  // configuration follows (flag) and that configuration, the number of
  // remote configurations (u32) and each of them. Read back into a
  // transaction without configurations.
  bool Save(DcmSerialToolkit& s) const;
  bool Restore(DcmSerialToolkit& s);

 private:
  // One job per remote service, or one for the local service; false when
  // none was made.
  bool CreateJobsForRemoteConfigs();
  bool CreateJobForLocalConfig();
  // The local association parameters as a job uses them: the PDU limit
  // within what the framework's buffer takes.
  DcmFrmDataStruct::DcmAssociateParam LocalAssociate() const;
  std::unique_ptr<DcmConfigParam> MakeLocalJobConfig() const;
  std::unique_ptr<DcmConfigParam> MakeRemoteJobConfig(const DcmFrmDataStruct::DcmRemoteConfig& remote) const;
  // Verification, commitment and worklist requests get a DcmSCJob.
  static std::unique_ptr<DcmJob> MakeJob(DcmTransaction* owner, int32_t remoteServiceType);
  DcmFrmDataStruct::DcmID m_id;
  uint32_t m_pduSize;
  DcmPipe* m_pToProcessMngPipe = nullptr;  // not owned
  std::unique_ptr<DcmFrmDataStruct::DcmLocalConfig> m_pLocalConfig;
  std::vector<DcmFrmDataStruct::DcmRemoteConfig> m_remotes;
  HMultiTree<DcmAppTreeNodeData*>* m_pTree = nullptr;  // bound, owned until commit
  DcmShareData* m_pShareData = nullptr;               // one reference held
  std::unique_ptr<DcmDataset> m_queryKeys;
  std::vector<std::unique_ptr<DcmJob>> m_jobs;
  IDcmCriticalSection* m_lock;
  std::vector<std::pair<DcmFrmDataStruct::DcmInfoNotify*, int32_t>> m_listeners;
  bool m_released = false;
};

// The application's handle on transactions.
class IDcmTransactionCtrl {
 public:
  virtual ~IDcmTransactionCtrl() = default;
  virtual DcmFrmDataStruct::DcmID CreateTransaction(DcmFrmDataStruct::DcmID& id) = 0;
  virtual bool SetLocalConfig(const DcmFrmDataStruct::DcmID& id, const DcmFrmDataStruct::DcmLocalConfig& c) = 0;
  virtual bool AddRemoteConfig(const DcmFrmDataStruct::DcmID& id, const DcmFrmDataStruct::DcmRemoteConfig& c) = 0;
  virtual bool CommitUnbound(const DcmFrmDataStruct::DcmID& id) = 0;
  // Commits the transaction with the images its remote services receive;
  // the framework owns the images from here on, also when the commit fails.
  virtual bool Commit(const DcmFrmDataStruct::DcmID& id, DcmShareData* images) = 0;
  virtual bool Exists(const DcmFrmDataStruct::DcmID& id) = 0;
  virtual bool ReleaseTransaction(const DcmFrmDataStruct::DcmID& id) = 0;
  // The jobs that succeeded are no longer needed: each is cancelled out of
  // its queue (the others carry on). True when the transaction is held.
  virtual bool FinishTransaction(const DcmFrmDataStruct::DcmID& id) = 0;
  // Every kind of change of every job of the transaction.
  bool RegisterNotify(const DcmFrmDataStruct::DcmID& id, DcmFrmDataStruct::DcmInfoNotify* n) {
    return RegisterNotify(id, DcmFrmDataStruct::JobInfoAll, n);
  }
  // The changes whose kind has a bit in the interest mask.
  virtual bool RegisterNotify(const DcmFrmDataStruct::DcmID& id, int32_t interest,
                              DcmFrmDataStruct::DcmInfoNotify* n) = 0;
  virtual bool UnregisterNotify(const DcmFrmDataStruct::DcmID& id, DcmFrmDataStruct::DcmInfoNotify* n) = 0;
};

class IDcmJobCtrl {
 public:
  virtual ~IDcmJobCtrl() = default;
  virtual bool CancelJob(const DcmFrmDataStruct::DcmID& jobId) = 0;
  // Runs a failed job again from the end of its queue; true when the job
  // exists (whether it was failed is the framework's to judge).
  virtual bool RetryJob(const DcmFrmDataStruct::DcmID& jobId) = 0;
};

class DcmTransJobQuery;

class IDcmJobQuery {
 public:
  virtual ~IDcmJobQuery() = default;
  // The jobs of all transactions.
  virtual int32_t GetJobCount() = 0;
  // A cursor over every job's id, the first written; null when there is no
  // job. FindNextJob gives the next, false at the end or for a cursor not
  // handed out; FindClose lets it go.
  virtual DcmTransJobQuery* FindFirstJob(DcmFrmDataStruct::DcmID* out) = 0;
  virtual bool FindNextJob(DcmTransJobQuery* query, DcmFrmDataStruct::DcmID* out) = 0;
  virtual bool FindClose(DcmTransJobQuery* query) = 0;
  virtual std::vector<DcmFrmDataStruct::DcmJobInfo> GetAllJobInfo() = 0;
  virtual bool GetJobInfo(const DcmFrmDataStruct::DcmID& jobId, DcmFrmDataStruct::DcmJobInfo& out) = 0;
  // A copy of the event report a storage-commitment job received (its event
  // type, committed and failed references), or null.
  virtual std::unique_ptr<DcmDataset> GetJobReport(const DcmFrmDataStruct::DcmID& jobId) = 0;
  // A listener of one job, told of the kinds in interest; false for a null
  // listener or an unknown job.
  virtual bool RegisterNotify(const DcmFrmDataStruct::DcmID& jobId, int32_t interest,
                              DcmFrmDataStruct::DcmInfoNotify* listener) = 0;
  virtual bool UnregisterNotify(const DcmFrmDataStruct::DcmID& jobId, DcmFrmDataStruct::DcmInfoNotify* listener) = 0;
};

// The application's walk over transactions.
class IDcmTransactionQuery {
 public:
  virtual ~IDcmTransactionQuery() = default;
  virtual int32_t GetTransactionCount() = 0;
  // A cursor over every transaction's id, the first written; null when
  // there is none.
  virtual DcmTransJobQuery* CreateTransactionQuery(DcmFrmDataStruct::DcmID* out) = 0;
  virtual bool QueryNextTransaction(DcmTransJobQuery* query, DcmFrmDataStruct::DcmID* out) = 0;
  virtual bool ReleaseTransactionQuery(DcmTransJobQuery* query) = 0;
  virtual bool GetTransactionInfo(const DcmFrmDataStruct::DcmID& id, DcmFrmDataStruct::DcmTransactionInfo* out) = 0;
};

class IDcmFrameworkModule {
 public:
  virtual ~IDcmFrameworkModule() = default;
  virtual void Init() = 0;
  virtual void Uninit() = 0;
  virtual bool OpenLog(const char* path, int32_t mode) = 0;
  virtual bool SetLogLevel(uint32_t mask) = 0;
  virtual bool CloseLog() = 0;
  virtual bool SetPduBufferSize(uint32_t size) = 0;
  virtual bool SetRootPath(const char* path) = 0;
  virtual int32_t SetProcessMode(int32_t mode) = 0;
  virtual bool IsInitialized() = 0;
  // The DICOM library's last error code; 0 outside Init..Uninit.
  virtual int32_t GetLastError() = 0;
  virtual const char* GetRootPath() = 0;
  virtual const char* GetTempPath() = 0;
  virtual const char* GetWorkPath() = 0;
  virtual const char* GetMediaTempPath() = 0;
  // The transaction store: false while no store file is set.
  virtual bool SaveTransactions() = 0;
  virtual bool RestoreTransactions() = 0;
  virtual const char* GetVersion() = 0;
  virtual bool SetUidDeviceType(const char* text) = 0;
  virtual bool SetUidSerialNumber(const char* text) = 0;
};

class DcmJobProcessManager;
class DcmTransactionManager;
class DcmJobProxy;
// The node trees a transaction sends, as the application builds them: every
// operation forwards to the framework's application data under one lock of
// its own, so that calls from any thread are atomic with respect to each
// other. A value is never replaced: a tag the node already holds is refused.
class IDcmTransactionData {
 public:
  virtual ~IDcmTransactionData() = default;
  // Level 0 is a new tree's root (empty parent), 1 to 4 patient, study,
  // series, instance; an unknown parent makes nothing (id emptied).
  virtual DcmFrmDataStruct::DcmID CreateNode(DcmFrmDataStruct::DcmID& id, int32_t level,
                                             DcmFrmDataStruct::DcmID parent) = 0;
  virtual bool AttachNode(const DcmFrmDataStruct::DcmID& parent, const DcmFrmDataStruct::DcmID& child) = 0;
  virtual bool DeleteNode(const DcmFrmDataStruct::DcmID& id) = 0;
  // A new empty sequence of the tag, the caller's until it goes to SetData.
  virtual DcmFrmDataStruct::ComplexData* CreateComplexData(uint32_t tag) = 0;
  // Each setter puts a new value of the tag on the node; a node without
  // data (level 0), an unknown node or a tag the node holds already refuses
  // it, and nothing is ever replaced.
  virtual bool SetVoid(const DcmFrmDataStruct::DcmID& id, uint32_t tag) = 0;
  virtual bool SetDoubles(const DcmFrmDataStruct::DcmID& id, uint32_t tag, const std::vector<double>& values) = 0;
  virtual bool SetDouble(const DcmFrmDataStruct::DcmID& id, uint32_t tag, double value) = 0;
  virtual bool SetFloats(const DcmFrmDataStruct::DcmID& id, uint32_t tag, const std::vector<float>& values) = 0;
  virtual bool SetFloat(const DcmFrmDataStruct::DcmID& id, uint32_t tag, float value) = 0;
  virtual bool SetShorts(const DcmFrmDataStruct::DcmID& id, uint32_t tag, const std::vector<int16_t>& values) = 0;
  virtual bool SetShort(const DcmFrmDataStruct::DcmID& id, uint32_t tag, int16_t value) = 0;
  virtual bool SetUShorts(const DcmFrmDataStruct::DcmID& id, uint32_t tag, const std::vector<uint16_t>& values) = 0;
  virtual bool SetUShort(const DcmFrmDataStruct::DcmID& id, uint32_t tag, uint16_t value) = 0;
  virtual bool SetLongs(const DcmFrmDataStruct::DcmID& id, uint32_t tag, const std::vector<int32_t>& values) = 0;
  virtual bool SetLong(const DcmFrmDataStruct::DcmID& id, uint32_t tag, int32_t value) = 0;
  virtual bool SetULongs(const DcmFrmDataStruct::DcmID& id, uint32_t tag, const std::vector<uint32_t>& values) = 0;
  virtual bool SetULong(const DcmFrmDataStruct::DcmID& id, uint32_t tag, uint32_t value) = 0;
  virtual bool SetString(const DcmFrmDataStruct::DcmID& id, uint32_t tag, const char* text) = 0;
  // The node owns the value from here on; a refused one is deleted.
  virtual bool SetData(const DcmFrmDataStruct::DcmID& id, DcmFrmDataStruct::Data* data) = 0;
  virtual bool SetTypes(const DcmFrmDataStruct::DcmID& id, uint32_t tag, const std::vector<uint32_t>& values) = 0;
  virtual bool SetType(const DcmFrmDataStruct::DcmID& id, uint32_t tag, uint32_t value) = 0;
  // Pixel Data from the caller's buffer, not copied: it goes to the node's
  // pixel file at once, and a further call appends to that file.
  virtual bool SetPixelData(const DcmFrmDataStruct::DcmID& id, const uint8_t* bytes, uint32_t count) = 0;
  // Extends the node's raw value of the tag by a copy of the bytes, or puts
  // a new one when the node has none and bytes are given.
  virtual bool AppendRawData(const DcmFrmDataStruct::DcmID& id, uint32_t tag, const uint8_t* bytes,
                             uint32_t count) = 0;
  // The node's value of the tag, still the node's; null when none.
  virtual DcmFrmDataStruct::Data* GetData(const DcmFrmDataStruct::DcmID& id, uint32_t tag) = 0;
  virtual bool NodeExists(const DcmFrmDataStruct::DcmID& id) = 0;
  virtual bool ReservedOperation(int32_t a, int32_t b, int32_t c) = 0;
  // The item that views the node's data set; null for an unknown node.
  virtual DcmFrmDataStruct::Item* GetNodeReference(const DcmFrmDataStruct::DcmID& id) = 0;
};

class DcmAppDataManager;

class DcmFrameworkManager : public IDcmFrameworkModule,
                            public IDcmTransactionCtrl,
                            public IDcmTransactionQuery,
                            public DcmPipeSynMsgProcessor {
 public:
  static constexpr uint32_t kMinPdu = 66560;
  static constexpr uint32_t kMaxPdu = 4202496;
  static DcmFrameworkManager* GetInstance();

  void Init() override;
  void Uninit() override;
  bool OpenLog(const char* path, int32_t mode) override;
  bool SetLogLevel(uint32_t mask) override;
  bool CloseLog() override;
  bool SetPduBufferSize(uint32_t size) override;
  uint32_t GetPduBufferSize() const { return m_pduSize; }
  bool SetRootPath(const char* path) override;
  int32_t SetProcessMode(int32_t mode) override;
  bool IsInitialized() override { return m_initialized; }
  int32_t GetLastError() override;
  const char* GetRootPath() override { return m_root.c_str(); }
  const char* GetTempPath() override { return m_temp.c_str(); }
  const char* GetWorkPath() override { return m_work.c_str(); }
  const char* GetMediaTempPath() override { return m_mediaTemp.c_str(); }
  // Writes every held transaction's configurations into the store file;
  // false when the store is not set, cannot be written, or a transaction's
  // record could not be written (one with a local configuration: that
  // record has no layout).
  bool SaveTransactions() override;
  // Makes the transactions of the store file again (not committed); false
  // when the store is not set, is not a store, or an entry did not read back.
  bool RestoreTransactions() override;
  // Where the store lies (drive-tree paths). The program sets none, so both
  // operations answer false there.
  void SetTransactionStore(const std::string& folder, const std::string& file) {
    m_storeFolder = folder;
    m_storeFile = file;
  }
  const char* GetVersion() override { return "1.0"; }
  bool SetUidDeviceType(const char* text) override;
  bool SetUidSerialNumber(const char* text) override;

  DcmFrmDataStruct::DcmID CreateTransaction(DcmFrmDataStruct::DcmID& id) override;
  bool SetLocalConfig(const DcmFrmDataStruct::DcmID& id, const DcmFrmDataStruct::DcmLocalConfig& c) override;
  bool AddRemoteConfig(const DcmFrmDataStruct::DcmID& id, const DcmFrmDataStruct::DcmRemoteConfig& c) override;
  bool CommitUnbound(const DcmFrmDataStruct::DcmID& id) override;
  bool Commit(const DcmFrmDataStruct::DcmID& id, DcmShareData* images) override;
  // Commits the tree under rootNode of the application data trees: it
  // leaves them and becomes the transaction's images, or, for a query, its
  // search keys.
  bool CommitTree(const DcmFrmDataStruct::DcmID& id, const DcmFrmDataStruct::DcmID& rootNode);
  // Commits a query transaction with its search keys (owned from here, also
  // when the commit fails): its jobs send them and report every answer.
  bool CommitQuery(const DcmFrmDataStruct::DcmID& id, DcmDataset* keys);
  bool Exists(const DcmFrmDataStruct::DcmID& id) override;
  bool ReleaseTransaction(const DcmFrmDataStruct::DcmID& id) override;
  using IDcmTransactionCtrl::RegisterNotify;
  bool RegisterNotify(const DcmFrmDataStruct::DcmID& id, int32_t interest, DcmFrmDataStruct::DcmInfoNotify* n) override;
  bool UnregisterNotify(const DcmFrmDataStruct::DcmID& id, DcmFrmDataStruct::DcmInfoNotify* n) override;

  bool FinishTransaction(const DcmFrmDataStruct::DcmID& id) override;

  // Job control and queries go through the job proxy; these stay for the
  // application layer's own senders.
  bool CancelJob(const DcmFrmDataStruct::DcmID& jobId);
  bool RetryJob(const DcmFrmDataStruct::DcmID& jobId);
  bool GetJobInfo(const DcmFrmDataStruct::DcmID& jobId, DcmFrmDataStruct::DcmJobInfo& out);
  // Null outside Init..Uninit.
  DcmJobProxy* GetJobProxy() const { return m_pJobProxy.get(); }
  DcmToolkit* GetToolkit() const { return m_toolkit.get(); }

  int32_t GetTransactionCount() override;
  DcmTransJobQuery* CreateTransactionQuery(DcmFrmDataStruct::DcmID* out) override;
  bool QueryNextTransaction(DcmTransJobQuery* query, DcmFrmDataStruct::DcmID* out) override;
  bool ReleaseTransactionQuery(DcmTransJobQuery* query) override;
  bool GetTransactionInfo(const DcmFrmDataStruct::DcmID& id, DcmFrmDataStruct::DcmTransactionInfo* out) override;
  // The ids of a transaction's jobs in the order it made them (none for an
  // unknown transaction or one not yet committed).
  std::vector<DcmFrmDataStruct::DcmID> GetJobIDs(const DcmFrmDataStruct::DcmID& transactionId);

  // Used by transactions and processors.
  // Storage commitment: the request is about to leave (its report may come
  // at once); the provider serving a report claims the one job whose request
  // it answers (same transaction UID, sent to the reporting node), or none;
  // the report's association has ended with status s.
  void AwaitReport(DcmJob* job, const DcmCommitmentRequest& request);
  DcmJob* MatchAndClaim(const DcmSCP& scp);
  void EndReport(DcmJob* job, DcmDataset* report, const DcmStatus& s);
  void Post(int32_t id, void* payload);
  // The storage folder of the running storage provider ("" when none runs):
  // where an accepted association's C-STORE requests are written.
  std::string GetStorageProviderPath();
  // The running storage provider's listeners are shown one received
  // instance: its SOP Instance UID and (0041,9000) the file written.
  void AnnounceReceived(const DcmDataset& info);
  // Whether the program keeps a received object: given the announcement's
  // data set, 0 when it does, else the C-STORE failure status its sender
  // is answered with. Set by the application before it provides storage
  // (none: every object is kept); called on the threads that serve
  // associations, so it must be free to run on any.
  using ReceivedCheck = uint16_t (*)(const DcmDataset& info);
  void SetReceivedCheck(ReceivedCheck check) { m_receivedCheck.store(check); }
  uint16_t CheckReceived(const DcmDataset& info) const {
    const ReceivedCheck check = m_receivedCheck.load();
    return check ? check(info) : 0;
  }
  bool IsVerificationProvided();
  // The trees the application builds; exists between Init and Uninit.
  DcmAppDataManager* GetAppDataManager() const { return m_appData; }
  // The application's locked way to those trees; exists as they do.
  IDcmTransactionData* GetTransactionData() const { return m_transactionData.get(); }
  // Puts a maker of proxies in place of the framework's own until the next
  // Uninit (null: the framework's own); false once the framework runs.
  bool SetServiceProxyMaker(DcmServiceProxyMaker maker, void* context);
  bool HasServiceProxyMaker() const { return m_proxyMaker != nullptr; }
  std::unique_ptr<DcmServiceProxy> MakeServiceProxy(int32_t remoteServiceType) const;

 private:
  DcmFrameworkManager();
  static uint32_t MessageThread(void* self);
  // Applies one framework message: on the message thread in parallel mode,
  // on the writer's thread in serial mode.
  void ProcessMessage(const DcmMessage& m) override;
  DcmTransaction* FindTransaction(const DcmFrmDataStruct::DcmID& id);
  DcmJob* FindJob(const DcmFrmDataStruct::DcmID& id);
  bool IsLiveJob(const DcmJob* job);
  void DeleteTransaction(DcmTransaction* t);
  void HandleCommitment(DcmJob* job, int32_t message);
  void Retry(DcmJob* job);
  void SettleCommitment(DcmJob* job);
  void QueueCommitmentsAfterStores(DcmTransaction* t);

  bool m_initialized = false;
  int32_t m_mode = 0;
  uint32_t m_pduSize = kMaxPdu;
  std::string m_root = "d:", m_temp, m_work, m_mediaTemp;
  std::string m_storeFolder, m_storeFile;
  IDcmCriticalSection* m_lock = nullptr;
  IDcmEvent* m_threadEnd = nullptr;
  void* m_FrmThreadHandle = nullptr;
  std::unique_ptr<DcmTransactionManager> m_pTransMng;
  std::unique_ptr<DcmJobProxy> m_pJobProxy;
  std::unique_ptr<DcmToolkit> m_toolkit;
  // Owns the pipe the framework's messages go through.
  std::unique_ptr<DcmJobProcessManager> m_pJobProcessMng;
  DcmAppDataManager* m_appData = nullptr;
  std::unique_ptr<IDcmTransactionData> m_transactionData;
  DcmServiceProxyMaker m_proxyMaker = nullptr;
  void* m_proxyContext = nullptr;
  std::atomic<ReceivedCheck> m_receivedCheck{nullptr};
};

class IDcmFileParse;

// The print management classes a print job proposes for its image box
// colour: the colour or grayscale meta class ("RGB", "MONOCHROME2"; none for
// any other text), then annotation, printer and presentation LUT.
std::vector<const char*> DcmPrintClassesFor(const std::string& photometric);

// The application's way in.
class DcmInterfaceFactory {
 public:
  static DcmInterfaceFactory& GetInstance();
  IDcmFrameworkModule* GetFrameworkModule();
  IDcmTransactionCtrl* GetTransactionCtrl();
  // Null outside Init..Uninit.
  IDcmTransactionData* GetTransactionData();
  IDcmJobCtrl* GetJobCtrl();
  IDcmJobQuery* GetJobQuery();
  IDcmTransactionQuery* GetTransactionQuery();
  // The UID maker and folder tools; null outside Init..Uninit.
  IDcmToolkit* GetToolkit();
  // A new parser of one file (the caller's to delete): type 1 loads it,
  // 0 saves a tree of the framework's application data into it. Null
  // outside Init..Uninit.
  IDcmFileParse* CreateFileParse(const char* path, int32_t type);
};
