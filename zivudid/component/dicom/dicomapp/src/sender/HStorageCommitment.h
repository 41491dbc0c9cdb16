#pragma once
// Storage commitment after an exam was stored: the commitment services
// that name the storage service are asked, in a transaction of their own,
// to commit every instance the archive lists for the exam's series. The
// answers are followed on a worker of the lowest priority; a report that
// every instance is committed marks the series committed in its archive
// (TAG_StoreClientStatus 1). Nothing is shown to the user.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "pal/HLock.h"
#include "src/kernel/KernelGlue.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmFrmConfig.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmFramework.h"
#include "zivudid/component/dicom/dicomapp/src/HDicomAppToolkit.h"
#include "zivudid/component/patient/HPatientRecord.h"
#include "zivudid/framework/commontool/tasks/HTaskMng.h"

// The commit of a commitment's transaction on the application thread: the
// same hand-over as a store's.
using HSCSyncCommit = HDcmSyncCommit;

// One instance a commitment asks about.
struct SCReference {
  std::string sopClass;  // empty: the item carries no class
  std::string sopInstance;
};

// The class of a stored DICOM file (type 16 single-frame, 17 multi-frame)
// as the file names it, at most 255 characters; a file that cannot be read
// or names none is taken as an ultrasound image or multi-frame by its type.
std::string ReadSopClassOfFile(const std::string& path, int32_t type);
// What the exam's files reference, in the archive's order (paths beside
// the rows), and the structured report last when its UID is given.
std::vector<SCReference> CollectCommitmentReferences(const std::vector<HExamFileRecord>& files,
                                                     const std::vector<std::string>& paths,
                                                     const std::string& reportUid);

// The commitment services that name the storage service as theirs.
std::vector<DcmFrmDataStruct::DcmRemoteConfig> AssociatedCommitmentServices(
    const DcmFrmDataStruct::DcmRemoteConfig& storage, const std::vector<DcmFrmDataStruct::DcmRemoteConfig>& all);

struct SCPendingCommit {
  std::string archiveFolder;  // the archive that holds the exam
  int32_t seriesIndex = 0;
};

// One framework report the worker handles.
struct SCNotifyRecord {
  DcmFrmDataStruct::DcmID transactionId;
  DcmFrmDataStruct::DcmID jobId;
  int32_t jobState = 0;     // 2 succeeded, 3 failed, 7 ended
  int32_t serviceKind = 0;  // 5 for storage commitment
  int32_t eventType = 0;    // Event Type ID of a succeeded commitment; else 0
};

struct HPAT_BACKGROUND_NOTIFY {
  uint8_t stop = 0;  // 1: the worker is to end
  std::unique_ptr<SCNotifyRecord> record;
};

// The request and the framework's side of a commitment; the sender below
// supplies where requests are committed and results go.
class HStorageCommitment : public DcmFrmDataStruct::DcmInfoNotify {
 public:
  HStorageCommitment();
  ~HStorageCommitment() override;
  // On a framework thread: the end states of a job (2, 3, 7) are queued.
  void OnJobInfo(const DcmFrmDataStruct::DcmJobInfo& info) override;

  // Builds the request for the exam's series (as the archive of the folder
  // lists its files) and commits it to the services; false when refused:
  // no service, no archive, an unknown series, an exam running (3) or
  // paused (1), no file, or a build, registration or commit that failed
  // (its transaction released).
  bool RequestCommitment(const HPatientQueryRecord& exam, const std::string& archiveFolder,
                         const std::vector<DcmFrmDataStruct::DcmRemoteConfig>& services,
                         const std::vector<int32_t>& reportKinds, bool includeReport, const std::string& reportUid,
                         const DcmFrmDataStruct::DcmLocalConfig& local);

 protected:
  // Commits the transaction with its references (owned by the framework
  // from here on); false when refused.
  virtual bool Commit(const DcmFrmDataStruct::DcmID& transaction, DcmShareData* references) = 0;
  // Kept before the commit, so that an answer arriving at once finds it.
  virtual void Remember(const DcmFrmDataStruct::DcmID& transaction, const SCPendingCommit& pending) = 0;
  virtual void Forget(const DcmFrmDataStruct::DcmID& transaction) = 0;
  virtual void QueueResult(const DcmFrmDataStruct::DcmJobInfo& info) = 0;
  virtual bool Configure(const DcmFrmDataStruct::DcmID& transaction,
                         const std::vector<DcmFrmDataStruct::DcmRemoteConfig>& services,
                         const DcmFrmDataStruct::DcmLocalConfig& local) = 0;

  HOperationSystem::HLock m_notifyLock;
};

class HSCBackgroundSender;
// After the exam was stored on the storage service: its commitment
// services (those of all that name it) are asked, with the report when the
// storage service takes reports; false when none is or the ask is refused.
bool RequestCommitmentAfterStore(const HPatientQueryRecord& exam, const std::string& archiveFolder,
                                 const DcmFrmDataStruct::DcmLocalConfig& local,
                                 const DcmFrmDataStruct::DcmRemoteConfig& storage,
                                 const std::vector<DcmFrmDataStruct::DcmRemoteConfig>& all,
                                 const std::vector<int32_t>& reportKinds, const std::string& reportUid);

class HSCBackgroundSender : public HStorageCommitment {
 public:
  static HSCBackgroundSender& GetInstance();

  // Starts the worker on first use and asks the services.
  bool Request(const HPatientQueryRecord& exam, const std::string& archiveFolder, const std::string& reportUid,
               const std::vector<int32_t>& reportKinds, const DcmFrmDataStruct::DcmLocalConfig& local,
               const std::vector<DcmFrmDataStruct::DcmRemoteConfig>& services, bool includeReport);

  // Orderly stop: the stop goes before any queued result; waits up to the
  // ticks for the worker and joins it. True when no worker is left.
  bool StopWorker(int32_t waitTicks = 0);
  // Immediate stop: what is queued is dropped unprocessed, the worker is
  // joined.
  void AbortWorker();
  // The queue goes once the worker has ended.
  void ReleaseWorker();

  // One result as the worker handles it (public for the checks).
  void ProcessSCResult(const SCNotifyRecord& record);
  // Whether a commitment of the transaction is still awaited.
  bool IsPending(const DcmFrmDataStruct::DcmID& transaction);
  size_t PendingCount();
  bool IsWorkerRunning() const { return !m_workerEnded.load(); }

 protected:
  bool Commit(const DcmFrmDataStruct::DcmID& transaction, DcmShareData* references) override;
  void Remember(const DcmFrmDataStruct::DcmID& transaction, const SCPendingCommit& pending) override;
  void Forget(const DcmFrmDataStruct::DcmID& transaction) override;
  void QueueResult(const DcmFrmDataStruct::DcmJobInfo& info) override;
  bool Configure(const DcmFrmDataStruct::DcmID& transaction,
                 const std::vector<DcmFrmDataStruct::DcmRemoteConfig>& services,
                 const DcmFrmDataStruct::DcmLocalConfig& local) override;

 private:
  class Worker;
  HSCBackgroundSender();
  ~HSCBackgroundSender() override;
  int32_t SCWorkerProc();
  // Hands the series to the application thread, which owns the archives.
  static void MarkSeriesCommitted(const std::string& archiveFolder, int32_t seriesIndex);

  HOperationSystem::HLock m_lock;  // the pending commitments, the worker and its queue
  std::map<std::string, SCPendingCommit> m_pending;
  // The worker's results; touched under m_lock (its list under its own).
  KernelLock m_queueLock;
  std::unique_ptr<HThreadData<HPAT_BACKGROUND_NOTIFY*>> m_queue;
  // Deletes what the queue still holds, and the queue.
  void DropQueue();
  std::unique_ptr<Worker> m_worker;
  std::atomic<bool> m_stopRequested{false};
  std::atomic<bool> m_workerEnded{true};
  std::atomic<bool> m_abort{false};
};
