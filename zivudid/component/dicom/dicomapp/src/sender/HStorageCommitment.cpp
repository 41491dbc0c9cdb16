/*
 * Asks storage commitment servers whether they have taken charge of an exam's stored instances,
 * and marks the exam as committed when they confirm. A request collects class and instance
 * references from the archive, opens a framework transaction, remembers which exam it belongs to
 * and commits it. The answer comes back later through OnJobInfo, which only queues a record; one
 * background worker takes the records and acts on them. The transaction id links an answer to its
 * exam through the pending map. One lock guards that map, the queue pointer and the worker
 * pointer, and the worker must be joined before the queue is dropped.
 */
#include "zivudid/component/dicom/dicomapp/src/sender/HStorageCommitment.h"

#include <algorithm>

#include "pal/HPALTypes.h"
#include "pal/HTask.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmItem.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmLog/DcmStatus.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmULService/DcmFileService.h"
#include "zivudid/component/dicom/dicomapp/src/sender/HBackgroundDicomSender.h"
#include "zivudid/component/patient/HPatientArchives.h"

using DcmFrmDataStruct::DcmID;
using DcmFrmDataStruct::DcmJobInfo;
using DcmFrmDataStruct::DcmLocalConfig;
using DcmFrmDataStruct::DcmRemoteConfig;

namespace {

constexpr const char* kCommitUsImage = "1.2.840.10008.5.1.4.1.1.6.1";
constexpr const char* kCommitUsMultiFrame = "1.2.840.10008.5.1.4.1.1.3.1";
constexpr const char* kCommitSecondaryCapture = "1.2.840.10008.5.1.4.1.1.7";
constexpr const char* kCommitComprehensiveSR = "1.2.840.10008.5.1.4.1.1.88.33";

// The references a commitment job asks about: one class and instance per
// data set, no pixels. The framework makes the request's sequence of them.
class HCommitmentReferences : public DcmShareData {
 public:
  explicit HCommitmentReferences(std::vector<SCReference> references) : m_references(std::move(references)) {}
  int32_t GetImageNum() override { return static_cast<int32_t>(m_references.size()); }
  // Builds a new data set on each call and keeps no pointer to it. It holds just the SOP class UID
  // (0008,0016) and SOP instance UID (0008,0018); an index out of range gives null.
  DcmDataset* GetImageDataset(int32_t i) override {
    if (i < 0 || i >= GetImageNum()) return nullptr;
    auto* ds = new DcmDataset();
    ds->PutString(0x0008, 0x0016, m_references[size_t(i)].sopClass.c_str());
    ds->PutString(0x0008, 0x0018, m_references[size_t(i)].sopInstance.c_str());
    return ds;
  }
  bool GetImageFrame(int32_t, int32_t, uint8_t*&, uint32_t&, const TmpFileShareParam&) override { return false; }

 private:
  std::vector<SCReference> m_references;
};

}  // namespace

// The class written in the file wins. When the path is empty, the read fails or the tag is absent,
// the type decides: 17 gives the multi-frame ultrasound class, anything else the single-frame one.
// The result is cut to 255 characters.
std::string ReadSopClassOfFile(const std::string& path, int32_t type) {
  std::string sopClass;
  DcmMRead reader(path.c_str());
  DcmDataset* read = nullptr;
  if (!path.empty() && reader.Read(read) == DCM_NORMAL && read) read->FindString(0x0008, 0x0016, sopClass);
  if (sopClass.empty()) return type == 17 ? kCommitUsMultiFrame : kCommitUsImage;
  return sopClass.substr(0, 255);
}

// paths runs parallel to files and may be shorter; a missing path falls back to the class by type.
// For example, files of types 1, 2 and 28, each with an instance UID, give two references, and a
// report UID makes it three.
std::vector<SCReference> CollectCommitmentReferences(const std::vector<HExamFileRecord>& files,
                                                     const std::vector<std::string>& paths,
                                                     const std::string& reportUid) {
  std::vector<SCReference> references;
  for (size_t i = 0; i < files.size(); ++i) {
    const int32_t type = files[i].TAG_ImgType;
    std::string sopClass;
    if (type == 0 || type == 14) sopClass = kCommitSecondaryCapture;
    else if (type == 1) sopClass = kCommitUsImage;
    else if (type == 2) sopClass = kCommitUsMultiFrame;
    else if (type == 16 || type == 17) sopClass = ReadSopClassOfFile(i < paths.size() ? paths[i] : "", type);
    // Other files (clips, reports of the archive) are no instance of a
    // send, and the framework asks only about classed instances.
    if (sopClass.empty() || files[i].TAG_SOPInstanceUID.empty()) continue;
    references.push_back({sopClass, files[i].TAG_SOPInstanceUID});
  }
  if (!reportUid.empty()) references.push_back({kCommitComprehensiveSR, reportUid});
  return references;
}

// A commitment server belongs to a storage server when its associated service name equals the
// storage server's name. An unnamed storage server matches nothing, since otherwise it would pair
// with every commitment server whose association is empty.
std::vector<DcmRemoteConfig> AssociatedCommitmentServices(const DcmRemoteConfig& storage,
                                                          const std::vector<DcmRemoteConfig>& all) {
  std::vector<DcmRemoteConfig> services;
  const std::string name = storage.service.serviceName;
  for (const DcmRemoteConfig& c : all)
    if (c.service.serviceType == DcmFrmDataStruct::StorageCommitmentSCP && !name.empty() &&
        name == c.service.associatedStorageService)
      services.push_back(c);
  return services;
}

// False when no commitment server is tied to this storage server, and then the worker is not
// started either. The storage server's srEnabled setting decides whether the report may be
// included.
bool RequestCommitmentAfterStore(const HPatientQueryRecord& exam, const std::string& archiveFolder,
                                 const DcmLocalConfig& local, const DcmRemoteConfig& storage,
                                 const std::vector<DcmRemoteConfig>& all, const std::vector<int32_t>& reportKinds,
                                 const std::string& reportUid) {
  const std::vector<DcmRemoteConfig> services = AssociatedCommitmentServices(storage, all);
  return !services.empty() && HSCBackgroundSender::GetInstance().Request(exam, archiveFolder, reportUid, reportKinds,
                                                                          local, services,
                                                                          storage.service.srEnabled);
}

// ---------------------------------------------------------------- base

HStorageCommitment::HStorageCommitment() = default;
HStorageCommitment::~HStorageCommitment() = default;

// Only final job states pass; progress states are ignored. The notify lock lets one notification
// through at a time, and it is taken before the lock inside QueueResult, so code holding that
// inner lock must not call in here.
void HStorageCommitment::OnJobInfo(const DcmJobInfo& info) {
  if (info.state != DcmFrmDataStruct::JobSucceeded && info.state != DcmFrmDataStruct::JobFailed &&
      info.state != DcmFrmDataStruct::JobCancelled)
    return;
  HOperationSystem::HLockGuard hold(m_notifyLock);
  QueueResult(info);
}

// Runs in two halves: first everything needed is read from the archive, then the transaction is
// built. False means nothing was committed, and each failure after the transaction was created
// releases it again. True means only that the request was handed over; the server's answer arrives
// later.
bool HStorageCommitment::RequestCommitment(const HPatientQueryRecord& exam, const std::string& archiveFolder,
                                           const std::vector<DcmRemoteConfig>& services,
                                           const std::vector<int32_t>& reportKinds, bool includeReport,
                                           const std::string& reportUid, const DcmLocalConfig& local) {
  if (services.empty()) return false;
  HPatientArchivesManager* manager = HPatientArchivesManager::Instance();
  HPatientArchives* archives = archiveFolder.empty() ? manager->GetCurrentArchives(nullptr)
                                                     : manager->GetArchivesByPath(archiveFolder.c_str(), nullptr);
  if (!archives) return false;
  HPatientRecord series;
  std::vector<HExamFileRecord> files;
  std::vector<std::string> paths;
  const bool found = archives->LoadSeries(exam.seriesIndex, series);
  const int32_t status = found ? series.series->TAG_ExamStatus : -1;
  // An exam with status 1 or 3 is refused, and its files are not even listed.
  if (found && status != 3 && status != 1) archives->GetSeriesFileRecords(exam, files, paths);
  // Released before any of the checks that return, so no early exit can keep the archive held. The
  // code below uses only the local copies.
  manager->ReleaseArchives(archives);
  if (!found || status == 3 || status == 1 || files.empty()) return false;
  // The report is referenced only when the caller allows it and the exam's type is among the
  // report kinds.
  const bool withReport = includeReport && std::find(reportKinds.begin(), reportKinds.end(),
                                                     series.series->TAG_ExamType) != reportKinds.end();
  std::vector<SCReference> references = CollectCommitmentReferences(files, paths, withReport ? reportUid : "");
  if (references.empty()) return false;

  IDcmTransactionCtrl* ctrl = DcmInterfaceFactory::GetInstance().GetTransactionCtrl();
  if (!ctrl) return false;
  DcmID transaction;
  ctrl->CreateTransaction(transaction);
  if (transaction.IsEmpty()) return false;
  // Notification is registered before the commit, because an answer could otherwise come with
  // nobody listening. The framework is given this object's pointer, so the object must outlive the
  // transaction.
  if (!Configure(transaction, services, local) ||
      !ctrl->RegisterNotify(transaction, DcmFrmDataStruct::JobInfoState, this)) {
    ctrl->ReleaseTransaction(transaction);
    return false;
  }
  // Entered before the commit: the framework may answer before the commit
  // returns.
  Remember(transaction, {archiveFolder, exam.seriesIndex});
  if (!Commit(transaction, new HCommitmentReferences(std::move(references)))) {
    Forget(transaction);
    ctrl->ReleaseTransaction(transaction);
    return false;
  }
  return true;
}

// ---------------------------------------------------------------- sender

class HSCBackgroundSender::Worker : public HOperationSystem::HTask {
 public:
  explicit Worker(HSCBackgroundSender& owner) : HTask(1 << 18), m_owner(owner) {}
  // The thread is ended in this destructor, while the Worker part of the object still exists; in
  // the base destructor Run would no longer be this class's override.
  ~Worker() override { Terminate(); }
  int32_t Run() override { return m_owner.SCWorkerProc(); }

 private:
  HSCBackgroundSender& m_owner;
};

HSCBackgroundSender& HSCBackgroundSender::GetInstance() {
  static HSCBackgroundSender sender;
  return sender;
}

// The queue is built over this lock in Request, so the lock has to be created beforehand.
HSCBackgroundSender::HSCBackgroundSender() { m_queueLock.Create(); }

HSCBackgroundSender::~HSCBackgroundSender() { AbortWorker(); }

// Starts the worker on first need, then makes the request on the calling thread. The order
// matters: an answer arriving before the queue exists would be dropped. A request that fails
// leaves the worker running for the next one.
bool HSCBackgroundSender::Request(const HPatientQueryRecord& exam, const std::string& archiveFolder,
                                  const std::string& reportUid, const std::vector<int32_t>& reportKinds,
                                  const DcmLocalConfig& local, const std::vector<DcmRemoteConfig>& services,
                                  bool includeReport) {
  {
    HOperationSystem::HLockGuard hold(m_lock);
    // Both must be gone before a new worker starts. While AbortWorker joins the old thread the
    // worker pointer is already empty but the queue remains, which keeps a second worker from
    // starting on it.
    if (!m_queue && !m_worker) {
      m_queue = std::make_unique<HThreadData<HPAT_BACKGROUND_NOTIFY*>>(m_queueLock);
      m_stopRequested = false;
      m_workerEnded = false;
      m_worker = std::make_unique<Worker>(*this);
      // Archive updates wait behind everything the user sees.
      m_worker->SetPriority(HOperationSystem::PAL_PRIORITY_IDLE);
      // The new thread first takes the lock held here, so it cannot look for the queue before this
      // block is finished.
      m_worker->Resume();
    }
  }
  // The configuration and report go with the request as arguments: two
  // requests at once never mix theirs.
  return RequestCommitment(exam, archiveFolder, services, reportKinds, includeReport, reportUid, local);
}

bool HSCBackgroundSender::Configure(const DcmID& transaction, const std::vector<DcmRemoteConfig>& services,
                                    const DcmLocalConfig& local) {
  IDcmTransactionCtrl* ctrl = DcmInterfaceFactory::GetInstance().GetTransactionCtrl();
  return ctrl && ConfigureTransaction(*ctrl, transaction, local, services);
}

bool HSCBackgroundSender::Commit(const DcmID& transaction, DcmShareData* references) {
  return HSCSyncCommit::Commit(transaction, references);
}

void HSCBackgroundSender::Remember(const DcmID& transaction, const SCPendingCommit& pending) {
  HOperationSystem::HLockGuard hold(m_lock);
  m_pending[transaction.c_str()] = pending;
}

void HSCBackgroundSender::Forget(const DcmID& transaction) {
  HOperationSystem::HLockGuard hold(m_lock);
  m_pending.erase(transaction.c_str());
}

bool HSCBackgroundSender::IsPending(const DcmID& transaction) {
  HOperationSystem::HLockGuard hold(m_lock);
  return m_pending.count(transaction.c_str()) != 0;
}

size_t HSCBackgroundSender::PendingCount() {
  HOperationSystem::HLockGuard hold(m_lock);
  return m_pending.size();
}

// Runs on the notifying side, so it only copies what the worker needs and pushes it. Ownership of
// the item passes to the queue on the push; if there is no queue, the unique_ptr frees it.
void HSCBackgroundSender::QueueResult(const DcmJobInfo& info) {
  auto item = std::make_unique<HPAT_BACKGROUND_NOTIFY>();
  item->record = std::make_unique<SCNotifyRecord>();
  SCNotifyRecord& r = *item->record;
  r.transactionId = info.transactionId;
  r.jobId = info.jobId;
  r.jobState = info.state;
  r.serviceKind = info.remoteServiceType;
  // The event type ID (0000,1002) is read now, from the first result that has one, so the queued
  // record need not refer to the framework's data sets.
  if (r.serviceKind == DcmFrmDataStruct::StorageCommitmentSCP && r.jobState == DcmFrmDataStruct::JobSucceeded)
    for (const DcmDataset* ds : info.results) {
      uint16_t type = 0;
      if (ds && ds->FindUint16(0x0000, 0x1002, type)) {
        r.eventType = type;
        break;
      }
    }
  // Without a queue (no worker) the report is dropped.
  HOperationSystem::HLockGuard hold(m_lock);
  if (m_queue) m_queue->Push(item.release());
}

// Success and failure both end by cancelling the job; the pending entry and the transaction are
// let go only in the cancelled branch. Records of other service kinds are ignored.
void HSCBackgroundSender::ProcessSCResult(const SCNotifyRecord& record) {
  if (record.serviceKind != DcmFrmDataStruct::StorageCommitmentSCP) return;
  IDcmJobCtrl* jobs = DcmInterfaceFactory::GetInstance().GetJobCtrl();
  if (record.jobState == DcmFrmDataStruct::JobSucceeded) {
    // 0 means the notification carried no event type, so the job's stored report is asked instead.
    int32_t eventType = record.eventType;
    if (eventType == 0)
      if (IDcmJobQuery* query = DcmInterfaceFactory::GetInstance().GetJobQuery())
        if (std::unique_ptr<DcmDataset> report = query->GetJobReport(record.jobId)) {
          uint16_t type = 0;
          if (report->FindUint16(0x0000, 0x1002, type)) eventType = type;
        }
    SCPendingCommit pending;
    bool found = false;
    {
      // The entry is copied out so that the lock is not held while the exam is marked.
      HOperationSystem::HLockGuard hold(m_lock);
      auto it = m_pending.find(record.transactionId.c_str());
      if (it != m_pending.end()) {
        pending = it->second;
        found = true;
      }
    }
    // In DICOM, event type 1 says all instances were committed and 2 that some failed. With 2 the
    // exam stays unmarked, though the job is still cancelled.
    if (eventType == 1 && found) MarkSeriesCommitted(pending.archiveFolder, pending.seriesIndex);
    if (jobs) jobs->CancelJob(record.jobId);
  } else if (record.jobState == DcmFrmDataStruct::JobFailed) {
    if (jobs) jobs->CancelJob(record.jobId);
  } else if (record.jobState == DcmFrmDataStruct::JobCancelled) {
    Forget(record.transactionId);
    if (IDcmTransactionCtrl* ctrl = DcmInterfaceFactory::GetInstance().GetTransactionCtrl())
      ctrl->ReleaseTransaction(record.transactionId);
  }
}

void HSCBackgroundSender::MarkSeriesCommitted(const std::string& archiveFolder, int32_t seriesIndex) {
  HBackgroundDicomSender::GetInstance().NoteCommitted(archiveFolder, seriesIndex);
}

// The worker's loop: it blocks until an item comes and takes ownership of it. It ends on a stop
// item, on a failed wait or on an abort; a plain stop request without a stop item does not end it.
int32_t HSCBackgroundSender::SCWorkerProc() {
  HThreadData<HPAT_BACKGROUND_NOTIFY*>* queue = nullptr;
  {
    HOperationSystem::HLockGuard hold(m_lock);
    queue = m_queue.get();
  }
  // The queue lives until the worker has been joined.
  while (queue) {
    HPAT_BACKGROUND_NOTIFY* taken = nullptr;
    if (!queue->WaitPop(taken)) break;
    std::unique_ptr<HPAT_BACKGROUND_NOTIFY> item(taken);
    if (!item) continue;
    if (item->stop) break;
    if (m_stopRequested.load() && m_abort.load()) break;
    if (item->record) ProcessSCResult(*item->record);
  }
  // Set on every way out of the loop, as StopWorker relies on this flag and not on the result of
  // its wait.
  m_workerEnded = true;
  return 0;
}

// Asks the worker to end and joins it if it does so in time. False leaves the worker in place, so
// the call can be repeated; a wait of 0 or less only checks. The queue is left for ReleaseWorker.
bool HSCBackgroundSender::StopWorker(int32_t waitTicks) {
  // The worker is started and joined on one thread (the application's), so
  // the pointer taken here stays valid outside the lock, which the worker
  // needs while it ends.
  Worker* running = nullptr;
  {
    HOperationSystem::HLockGuard hold(m_lock);
    running = m_worker.get();
    // The exchange lets only the first call push a stop item, however often the caller asks. It
    // goes to the front, so the worker ends after the item in hand and not after the whole
    // backlog.
    if (running && m_queue && !m_stopRequested.exchange(true)) {
      auto* stop = new HPAT_BACKGROUND_NOTIFY();
      stop->stop = 1;
      m_queue->PushFront(stop);
    }
  }
  if (!running) return true;
  if (!m_workerEnded.load() && waitTicks > 0) running->Wait(waitTicks);
  if (!m_workerEnded.load()) return false;
  std::unique_ptr<Worker> worker;
  {
    HOperationSystem::HLockGuard hold(m_lock);
    worker = std::move(m_worker);
  }
  // The ended flag is set shortly before the thread returns, so the join is still needed. It is
  // done outside the lock.
  worker.reset();
  return true;
}

// Unlike StopWorker this waits without a limit and also drops the queue. With no worker it returns
// at once and leaves any queue untouched.
void HSCBackgroundSender::AbortWorker() {
  std::unique_ptr<Worker> worker;
  {
    HOperationSystem::HLockGuard hold(m_lock);
    if (!m_worker) return;
    m_abort = true;
    m_stopRequested = true;
    if (m_queue) {
      auto* stop = new HPAT_BACKGROUND_NOTIFY();
      stop->stop = 1;
      m_queue->PushFront(stop);
    }
    // Moved out under the lock but destroyed outside it: the worker takes the same lock while
    // handling a result, so joining it with the lock held could deadlock.
    worker = std::move(m_worker);
  }
  // Joined before the queue goes, so that no thread is left with it; what
  // it still held goes unprocessed.
  worker.reset();
  m_workerEnded = true;
  HOperationSystem::HLockGuard hold(m_lock);
  DropQueue();
  // Cleared so that a worker started later does not end on its first item; the stop request flag
  // is reset in Request.
  m_abort = false;
}

// Frees the queue left after a successful StopWorker, which also allows Request to start a new
// worker. It does nothing while a worker is still held.
void HSCBackgroundSender::ReleaseWorker() {
  HOperationSystem::HLockGuard hold(m_lock);
  if (!m_worker) DropQueue();
}

// The caller must hold the lock, with the worker joined. The queue holds raw pointers, so the
// remaining items are deleted one by one before it goes.
void HSCBackgroundSender::DropQueue() {
  if (!m_queue) return;
  for (HPAT_BACKGROUND_NOTIFY* item : m_queue->TakeAll()) delete item;
  m_queue.reset();
}
