#pragma once
// Every transaction of the process: made, found, configured, committed,
// queried and released here, and the id cursors through which the
// application walks transactions and jobs.
#include <cstdint>
#include <memory>
#include <vector>

#include "zivudid/component/dicom/dicombase/src/Framework/DcmFramework.h"

class IDcmCriticalSection;
class IDcmFile;

// A snapshot of ids taken when the cursor is made, walked in order.
class DcmTransJobQuery {
 public:
  explicit DcmTransJobQuery(std::vector<DcmFrmDataStruct::DcmID> ids) : m_ids(std::move(ids)) {}
  virtual ~DcmTransJobQuery() = default;
  bool Next(DcmFrmDataStruct::DcmID* out);

 private:
  std::vector<DcmFrmDataStruct::DcmID> m_ids;
  size_t m_position = 0;
};

class DcmTransactionManager {
 public:
  // Query kinds.
  static constexpr int16_t kTransactionIds = 0, kJobIds = 1;
  // Job control types.
  static constexpr int32_t kCancel = 0, kRetry = 1, kCancelToo = 2;

  // The lock is the framework's (not owned): the framework thread applies
  // job messages under it, so application calls and message handling keep
  // one order.
  // Every transaction made hands its jobs over through the pipe (the job
  // process manager's, not owned).
  DcmTransactionManager(DcmFrameworkManager* framework, IDcmCriticalSection* lock, DcmPipe* pipe);
  virtual ~DcmTransactionManager();
  DcmTransactionManager(const DcmTransactionManager&) = delete;
  DcmTransactionManager& operator=(const DcmTransactionManager&) = delete;

  DcmFrmDataStruct::DcmID Create(DcmFrmDataStruct::DcmID& out, uint32_t pduSize);
  // Its unfinished jobs are cancelled; it is deleted once all are final.
  bool Release(const DcmFrmDataStruct::DcmID& id);
  bool SetLocalConfigAll(const DcmFrmDataStruct::DcmLocalConfig& c);
  bool SetLocalConfig(const DcmFrmDataStruct::DcmID& id, const DcmFrmDataStruct::DcmLocalConfig& c);
  bool AddRemoteConfig(const DcmFrmDataStruct::DcmID& id, const DcmFrmDataStruct::DcmRemoteConfig& c);
  // Binds a detached tree to a transaction that is held, not released and
  // not yet committed; false (the tree stays the caller's) otherwise.
  bool BindTree(const DcmFrmDataStruct::DcmID& id, HMultiTree<DcmAppTreeNodeData*>* tree);
  // Held and not released.
  bool Exists(const DcmFrmDataStruct::DcmID& id);
  int32_t Count();
  int32_t TotalJobCount();
  // A cursor over the ids of every transaction (kind 0) or every job
  // (kind 1), the first id written; null when there is none.
  DcmTransJobQuery* CreateQuery(DcmFrmDataStruct::DcmID* out, int16_t kind);
  bool QueryNext(DcmTransJobQuery* query, DcmFrmDataStruct::DcmID* out);
  bool ReleaseQuery(DcmTransJobQuery* query);
  bool GetJobInfo(const DcmFrmDataStruct::DcmID& jobId, DcmFrmDataStruct::DcmJobInfo* out);
  bool GetTransactionInfo(const DcmFrmDataStruct::DcmID& id, DcmFrmDataStruct::DcmTransactionInfo* out);
  bool RegisterNotify(const DcmFrmDataStruct::DcmID& id, int32_t mask, DcmFrmDataStruct::DcmInfoNotify* n);
  bool UnregisterNotify(const DcmFrmDataStruct::DcmID& id, DcmFrmDataStruct::DcmInfoNotify* n);
  // Posts a cancel (types 0 and 2) or a retry (1) for the job; true when a
  // transaction holds it.
  bool JobCtrl(const DcmFrmDataStruct::DcmID& jobId, int32_t type);
  // The application no longer needs the transaction's succeeded jobs: each
  // is cancelled out of its queue. True when the transaction is held.
  bool Finish(const DcmFrmDataStruct::DcmID& id);
  // A listener of one job (of whichever transaction holds it); false for a
  // null listener or an unknown job.
  bool SetJobNotify(const DcmFrmDataStruct::DcmID& jobId, int32_t mask, DcmFrmDataStruct::DcmInfoNotify* n);
  bool UnsetJobNotify(const DcmFrmDataStruct::DcmID& jobId, DcmFrmDataStruct::DcmInfoNotify* n);
  std::vector<DcmFrmDataStruct::DcmJobInfo> AllJobInfo();
  // A copy of the event report a storage-commitment job received, or null.
  std::unique_ptr<DcmDataset> GetJobReport(const DcmFrmDataStruct::DcmID& jobId);

  DcmTransaction* Find(const DcmFrmDataStruct::DcmID& id);
  DcmJob* FindJob(const DcmFrmDataStruct::DcmID& id);
  bool IsLiveJob(const DcmJob* job);
  const std::vector<std::unique_ptr<DcmTransaction>>& Transactions() const { return m_transactions; }
  // Deletes the transaction now (its jobs have left the queues).
  bool DeleteTrans(DcmTransaction* t);
  // The transaction store's body, from the file's position on: the number
  // of transactions (u32), an index of one entry each (its id, 24 bytes,
  // and the offset of its record, u32; 0xFFFFFFFF when the record could not
  // be written), then the records, each on a 4-byte boundary. False when a
  // record is missing. The restore makes a transaction of every record
  // whose id is not held yet; false when one did not read back.
  bool SaveTransactions(IDcmFile* file, void* handle);
  bool RestoreTransactions(IDcmFile* file, void* handle);

 private:
  DcmFrameworkManager* m_framework;
  IDcmCriticalSection* m_lock;
  DcmPipe* m_pipe;
  std::vector<std::unique_ptr<DcmTransaction>> m_transactions;
  std::vector<std::unique_ptr<DcmTransJobQuery>> m_queries;
};

// The application's door to job control and job queries, answered by the
// transaction manager. It takes no lock of its own: the manager's lock (the
// framework's) already orders every call, and a second lock taken before it
// could meet a listener called back under the framework's lock the other way
// round.
class DcmJobProxy : public IDcmJobCtrl, public IDcmJobQuery {
 public:
  explicit DcmJobProxy(DcmTransactionManager* mng) : m_pTransMng(mng) {}
  bool CancelJob(const DcmFrmDataStruct::DcmID& jobId) override;
  bool RetryJob(const DcmFrmDataStruct::DcmID& jobId) override;
  int32_t GetJobCount() override;
  DcmTransJobQuery* FindFirstJob(DcmFrmDataStruct::DcmID* out) override;
  bool FindNextJob(DcmTransJobQuery* query, DcmFrmDataStruct::DcmID* out) override;
  bool FindClose(DcmTransJobQuery* query) override;
  std::vector<DcmFrmDataStruct::DcmJobInfo> GetAllJobInfo() override;
  bool GetJobInfo(const DcmFrmDataStruct::DcmID& jobId, DcmFrmDataStruct::DcmJobInfo& out) override;
  std::unique_ptr<DcmDataset> GetJobReport(const DcmFrmDataStruct::DcmID& jobId) override;
  bool RegisterNotify(const DcmFrmDataStruct::DcmID& jobId, int32_t interest,
                      DcmFrmDataStruct::DcmInfoNotify* listener) override;
  bool UnregisterNotify(const DcmFrmDataStruct::DcmID& jobId, DcmFrmDataStruct::DcmInfoNotify* listener) override;

 private:
  DcmTransactionManager* m_pTransMng;  // not owned
};

// Both modes delete a transaction once it is released and its jobs are
// final (the message thread in parallel mode, the writer's thread in
// serial mode).
class DcmParallelTransMng : public DcmTransactionManager {
 public:
  using DcmTransactionManager::DcmTransactionManager;
};

class DcmSeriesTransMng : public DcmTransactionManager {
 public:
  using DcmTransactionManager::DcmTransactionManager;
};
