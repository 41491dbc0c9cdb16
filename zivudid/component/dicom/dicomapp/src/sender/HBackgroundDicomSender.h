#pragma once
// Sends exams and saved files to DICOM storage servers in the background:
// each send makes its files' instances, commits one framework transaction
// with a storage job per server, waits until every job has ended and keeps
// the outcome as a task with one leaf per server. A send that a task tree
// of the task screen holds runs on the common task worker, through the
// tree, which retries its failed servers through the task manager; any
// other send is taken in order by the sender's own worker thread, which
// restarts a failed job, after its server's interval, up to the server's
// Maximum Retries, as the user's Retry restarts it. The task
// list is what the task screen shows; a task whose leaf failed makes the
// task state abnormal until it is cleared.
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "pal/HEvent.h"
#include "pal/HLock.h"
#include "pal/HTask.h"
#include "zivudid/framework/commontool/tasks/HFileProgressNotifyer.h"
#include "zivudid/framework/commontool/tasks/HTaskObject.h"
#include "zivudid/framework/commontool/tasks/HTaskMngStateNotify.h"
#include "zivudid/component/dicom/dicomapp/src/sender/HDicomExamObjects.h"
#include "zivudid/component/dicom/dicomapp/src/sender/HDicomSendToNotify.h"
#include "zivudid/component/dicom/dicomapp/src/sender/HDicomStructuredReport.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmFrmConfig.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmFramework.h"

// What a failed framework job tells of its failure.
struct JobErrorRecord {
  uint16_t status = 0;       // the library's code of the failure
  int32_t systemError = 0;   // the platform's number given with the text
  std::string errorText;     // "PAL_FILE_ERROR", "PAL_SOCKET_ERROR", "DICOM ERR" or a file's message
};
// The text a failed job's row shows: for a file failure the file layer's
// message, else the library's text for the status.
std::string MakeJobErrorText(const JobErrorRecord& record);
// The library's text for the code of a failure it met (a refused
// connection, an aborted association, ...); empty for a code it gives no
// text of.
std::string LibraryStatusText(uint16_t status);

// One server's part of a task.
struct HDicomSendLeaf {
  enum State : int32_t { Waiting = 0, Running = 1, Success = 2, Failed = 3 };
  std::string server;
  int32_t state = Waiting;
  std::string text;  // why it failed; empty otherwise
  int32_t tries = 0;
  double progress = 0;  // the row's share done, 0..1
};

struct HDicomSendTask {
  enum State : int32_t { Queued = 0, Running = 1, Done = 2, Failed = 3 };
  int32_t id = 0;
  std::string name;  // the patient's ID and name
  int32_t state = Queued;
  int32_t instances = 0;
  std::string text;  // why nothing was sent
  std::vector<HDicomSendLeaf> leaves;
  // Its number in the process's task status registry, which keeps its
  // state for the task screens and gives the overall state.
  int32_t registryNumber = 0;
};

// What one send needs, taken on the thread that asks for it.
struct HDicomBackgroundTaskParam {
  HDicomExamContext exam;
  // System paths of the files, with their archive type codes.
  std::vector<std::string> files;
  std::vector<int32_t> types;
  std::vector<std::string> sopUids;  // as the archive lists them (may be shorter)
  // When the archive says each file was saved (its stored milliseconds; 0
  // or missing: not known); the instances carry it as their dates.
  std::vector<int64_t> savedTimes;
  // A cine file's frames, replayed when the send was asked for (by file
  // index; may be shorter). A cine without them is not sent.
  std::vector<std::shared_ptr<const HDicomCineFrames>> cines;
  // The exam's structured report, for the servers that ask for one.
  std::shared_ptr<const HDicomSRRequest> structuredReport;
  DcmFrmDataStruct::DcmLocalConfig local;
  std::vector<DcmFrmDataStruct::DcmRemoteConfig> servers;
  // The commitment servers that name a server of the send. Once a server
  // has stored the whole exam, those naming it are asked, in a transaction
  // of their own, to commit it; a commitment marks the archive's series.
  std::vector<DcmFrmDataStruct::DcmRemoteConfig> commitments;
  std::string archiveFolder;
  int32_t seriesIndex = 0;
  // The exam as a whole, not some chosen files: only then is a commitment
  // asked (it references every file the archive lists for the series).
  bool wholeExam = false;
  // A task tree on the task screen runs the send (RunHeld, on the common
  // task worker) and retries its failed servers through the task manager,
  // which shows the retry: the sender's worker leaves it, and the sender
  // restarts no job of it on its own, keeping the transaction for the
  // tree's retry.
  bool runByTask = false;
};

// The exam a storage transaction carries whole, kept until its jobs have
// ended so that each stored server's commitment finds it.
struct _DICOM_EXAM_NODE {
  std::string archiveFolder;
  int32_t patientIndex = 0;
  int32_t studyIndex = 0;
  int32_t seriesIndex = 0;
  std::string srInstanceUid;  // empty when no report went with the exam
};

// A whole exam's transaction: once a server has stored the exam, the
// commitment servers that name that server are asked, in a transaction of
// their own, to commit it. The exam is kept with the transaction, for as
// long as its jobs may still end (a retry's too).
class HDicomSendToExamTransProxy : public HDicomSendToTransProxy {
 public:
  HDicomSendToExamTransProxy(IDcmTransactionCtrl& ctrl, HDicomSendToNotify& notify,
                             const HDicomBackgroundTaskParam& request, DcmFrmDataStruct::DcmInfoNotify* receiver);
  // Kept before the commit: a server may have stored the exam before the
  // commit has returned.
  void RememberExam(const _DICOM_EXAM_NODE& exam);
  bool OnStorageDone(const HDicomSendToNotifyMsg& message) override;

 private:
  // What the commitments are asked with: the servers, the local node, the
  // commitment servers and the device's report kinds.
  HDicomBackgroundTaskParam m_commit;
  std::optional<_DICOM_EXAM_NODE> m_exam;  // worker thread
};

// Chosen files of an exam: nobody is asked to commit them (a commitment
// references every file the archive lists for the series).
class HDicomSendToFileTransProxy : public HDicomSendToTransProxy {
 public:
  HDicomSendToFileTransProxy(IDcmTransactionCtrl& ctrl, HDicomSendToNotify& notify,
                             const HDicomBackgroundTaskParam& request, DcmFrmDataStruct::DcmInfoNotify* receiver)
      : HDicomSendToTransProxy(ctrl, notify, request.local, request.servers, receiver) {}
};

// The first configuration named so (at most 255 characters compared); false
// for an empty name or none.
bool FindConfigByServiceName(const std::string& name, const std::vector<DcmFrmDataStruct::DcmRemoteConfig>& configs,
                             DcmFrmDataStruct::DcmRemoteConfig& found);
// The files (by index into the types) the servers are sent: clips (2, 17)
// only when one of them allows multi-frame objects; noStillImage when no
// still is among them.
std::vector<size_t> FilterFilesByServers(const std::vector<int32_t>& types,
                                         const std::vector<DcmFrmDataStruct::DcmRemoteConfig>& servers,
                                         bool& noStillImage);
// Whether a saved file of the archive type is a still that can go on a
// film (BMP, own single frame, JPEG, single-frame DICOM).
bool IsPrintableFileType(int32_t type);
// Whether a server of the list takes a structured report.
bool AnyServerWithSR(const std::vector<DcmFrmDataStruct::DcmRemoteConfig>& servers);

// What a background DICOM task's data preparation asks and tells: whether
// it is to stop, and its state with the share of the task prepared (Active,
// 0..0.5; sending fills the rest).
class HDicomBackgroundDataSendHelper {
 public:
  virtual ~HDicomBackgroundDataSendHelper() = default;
  virtual bool CheckPauseStop() = 0;
  virtual void ReportState(int32_t state, const char* text, double progress) = 0;
};

// The preparation of a send's files as the first half of its progress:
// within the current of count files, done of total parts of it. A helper
// that answers stop sets the stop flag instead. Reports are serialised.
class HDicomBackgroundDataPrepareNotify : public HFileProgressNotifyer {
 public:
  explicit HDicomBackgroundDataPrepareNotify(HDicomBackgroundDataSendHelper* helper) : m_helper(helper) {}
  void Notify(int32_t done, int32_t total) override;
  void NotifyStored() override;

 private:
  void Report(double share);
  HOperationSystem::HLock m_lock;
  HDicomBackgroundDataSendHelper* m_helper;  // not owned
};

// What every sender of exams, files and images to storage and print
// servers offers; the framework's job reports reach it as the transactions'
// registered receiver.
class HDicomStoragePrintSender : public DcmFrmDataStruct::DcmInfoNotify {
 public:
  ~HDicomStoragePrintSender() override = default;
  // Kept for a sender that needs one more entry; none does.
  virtual bool ReservedOperation() { return false; }
  // The request's stills into the film being filled for its print
  // servers; false when none is given (after telling the user) or no
  // still was taken.
  virtual bool PrintImage(const HDicomBackgroundTaskParam& request);
  // The request's print servers, when it names any; else false.
  virtual bool PrintExam(const HDicomBackgroundTaskParam& request) = 0;
  // Queued; the send's task id, or 0 when nothing was queued.
  virtual int32_t SendFiles(HDicomBackgroundTaskParam request) = 0;
  virtual int32_t SendExam(HDicomBackgroundTaskParam request) = 0;
  // A transaction of the sender reached the state; 8 (ended) lets go of
  // what was kept for it.
  virtual void OnTransactionState(const std::string& transactionId, int32_t state) {}
};

class HBackgroundDicomSender : public HDicomStoragePrintSender {
 public:
  // Task state as the task button shows it.
  enum Overall : int32_t { Idle = 0, Busy = 1, Abnormal = 2 };

  static HBackgroundDicomSender& GetInstance();

  // Starts the worker (once). Stop asks it to end, wakes it and waits for
  // it; a send under way is cancelled at its next step. Both on the
  // application thread.
  void Start();
  bool Stop();
  bool IsRunning() const { return m_running.load(); }

  // Queues the send (or holds it for the task tree that runs it); its task
  // id, or 0 when it was refused (no server, no file of a kind that is
  // sent, or the sender is not running).
  int32_t Queue(HDicomBackgroundTaskParam request);
  // On the caller's thread (the task worker of the tree that holds it): the
  // task's held send, or its held retry, to its end; look is called between
  // its steps (the tree passes on its rows' cancels and follows their
  // progress there). False when nothing of the task is held or the sender
  // has stopped.
  bool RunHeld(int32_t taskId, const std::function<void()>& look);
  // A tree that will not run what it holds lets go of it: a held send ends
  // "Cancelled", a held retry as the send had ended.
  void DropHeld(int32_t taskId);
  // Leaves in the request the files its servers take (see
  // FilterFilesByServers) and, for clips alone, the servers that take
  // them; false when no server is left or none of its files.
  static bool SelectFiles(HDicomBackgroundTaskParam& request);
  // Takes the print servers out of the request: what they are sent, a
  // request of its own holding the stills alone (a printer takes no clip
  // and no report, and its films are no commitment's business). No still
  // to print: the servers are dropped, and the print request is empty.
  static HDicomBackgroundTaskParam TakePrintPart(HDicomBackgroundTaskParam& request);
  int32_t SendExam(HDicomBackgroundTaskParam request) override;
  int32_t SendFiles(HDicomBackgroundTaskParam request) override { return Queue(std::move(request)); }
  bool PrintExam(const HDicomBackgroundTaskParam& request) override;
  // The framework's reports of the awaited transaction, handed to the
  // worker (any thread).
  void OnJobInfo(const DcmFrmDataStruct::DcmJobInfo& info) override {
    // Only the one that awaits the transaction keeps the report.
    m_reports.OnJobInfo(info);
    m_mediaReports.OnJobInfo(info);
  }
  // Asks the commitment servers that name the storage server to commit the
  // exam; false when none does or the ask was refused.
  static bool RequestStorageCommitment(const _DICOM_EXAM_NODE& exam, const DcmFrmDataStruct::DcmLocalConfig& local,
                                       const DcmFrmDataStruct::DcmRemoteConfig& storage,
                                       const std::vector<DcmFrmDataStruct::DcmRemoteConfig>& commitments,
                                       const HDicomBackgroundTaskParam& request);

  // The user cancelled the server's row: its job is cancelled and its leaf
  // ends "Cancelled" (a job that has stored already stays a success).
  // False when the task has ended or is unknown.
  bool CancelServer(int32_t taskId, const std::string& server);
  // The user retried the servers' rows of an ended send whose framework
  // jobs failed: those jobs are restarted in the transaction kept for them
  // (nothing is made again) and the same task waits for them. False when
  // the task kept no such transaction (a send that failed before its
  // commit, or one cleared): the caller sends anew.
  bool RetryServers(int32_t taskId, const std::vector<std::string>& servers);
  // Whether the task kept a transaction in which a failed job waits to be
  // restarted (RetryServers restarts it; without one a retry sends anew).
  bool HasAnyJob(int32_t taskId);
  // Whether the send should stop making and sending: the sender stops, or
  // the user cancelled the row of every server of the request.
  bool CheckPauseStop(int32_t taskId, const HDicomBackgroundTaskParam& request);
  // done of total instances made: each row still under way shows at least
  // that share of the lower half of its bar (its job's transfer fills the
  // upper half).
  void ReportPrepareProgress(int32_t taskId, int32_t done, int32_t total);
  // The same as a share of the whole row (0..0.5).
  void ReportPreparedShare(int32_t taskId, double share);

  // A film printed beside the queue (by the print batch): a running task
  // of its own with a row per printer, so that the task screen shows it
  // and a refused film leaves it failed. Its id.
  int32_t AddPrintTask(const std::string& name, const std::vector<std::string>& printers);
  // Ends the task's row; the task ends with its last row, failed when any
  // printer did not take the film.
  void EndPrintRow(int32_t taskId, size_t row, bool printed, const std::string& why);

  std::vector<HDicomSendTask> GetTasks();
  bool GetTask(int32_t id, HDicomSendTask& task);
  // Sends queued or running.
  int32_t PendingCount();
  int32_t GetOverallState() const { return m_overall.load(); }
  // Who shows the overall state on the application thread: handed each
  // change (busy once a send is queued until none is left, then abnormal
  // while an ended one failed, else idle) without waiting. Not owned;
  // whoever takes it away withdraws what is still queued of it before
  // freeing it.
  void SetStateNotify(HTaskMngStateNotify* notify);
  // Forgets the ended tasks; the state goes back to idle or busy.
  void ClearEndedTasks();
  // Waits up to the ticks (10 ms each) for a change of any task; false on
  // time-out. One waiter at a time (the task worker watching a send).
  bool WaitForTaskChange(int32_t ticks) { return m_taskChanged.Wait(ticks) == 0; }

  // Marks the series whose commitment was reported whole in their
  // archives; on the application thread, which owns the archives.
  int32_t ApplyCommitments();
  // A series committed, marked at the next ApplyCommitments (any thread).
  void NoteCommitted(const std::string& archiveFolder, int32_t seriesIndex);

  // Where the instances of a task are made.
  static std::string WorkFolder(int32_t taskId);

 private:
  class Worker;
  HBackgroundDicomSender();
  ~HBackgroundDicomSender() override;
  int32_t RunWorker();
  std::set<std::string> CancelsOf(int32_t taskId);
  // What the user cancelled of a send's run is forgotten on every way out
  // of it.
  struct ForgetCancels {
    HBackgroundDicomSender& sender;
    int32_t taskId;
    ~ForgetCancels() {
      HOperationSystem::HLockGuard hold(sender.m_lock);
      sender.m_cancels.erase(taskId);
    }
  };
  void RunSend(int32_t taskId, HDicomBackgroundTaskParam& request, const std::function<void()>& look);
  // Keeps the task and registers it for the task screens (its files with
  // it); a request given is queued under the task's id. The id.
  int32_t AddTask(HDicomSendTask task, const std::vector<std::string>& files, HDicomBackgroundTaskParam* queued);
  // One server's job as the send waits for it.
  struct JobSlot {
    DcmFrmDataStruct::DcmID job;
    int32_t state = HDicomSendLeaf::Waiting;
    int32_t tries = 0;  // automatic restarts made
    bool cancelled = false;  // the user asked; its job is being cancelled
  };
  class ServerLeaf;
  // The committed transaction's jobs, each to the slot of its server (by
  // name): a cancel asked before a job's first report finds it.
  static void AssignJobIds(const DcmFrmDataStruct::DcmID& transactionId, const HDicomBackgroundTaskParam& request,
                           std::vector<JobSlot>& slots);
  // Until every server's job still under way has ended (a cancelled one
  // cancelled), the sender stops or the jobs stay silent too long; the
  // rows follow each report.
  void WaitForJobResults(int32_t taskId, const HDicomBackgroundTaskParam& request, HDicomSendToTransProxy& transaction,
                         HDicomSendToNotify& receiver, IDcmJobCtrl& jobs, std::vector<JobSlot>& slots,
                         const std::function<void()>& look);
  // A committed send's transaction as its wait leaves it: kept while a job
  // failed that a retry may restart, until the task is cleared.
  struct KeptTransaction {
    int32_t taskId = 0;
    // A held send's own receiver of its job reports (none: the sender's),
    // released after the transaction.
    std::unique_ptr<HOperationSystem::HEvent> wake;
    std::unique_ptr<HDicomSendToNotify> receiver;
    std::unique_ptr<HDicomSendToTransProxy> transaction;
    HDicomBackgroundTaskParam request;
    std::vector<JobSlot> slots;
    bool media = false;
    std::string folder;  // the task's work folder
  };
  // After a wait: the jobs that did not end are ended, the transaction kept
  // for a retry or released, and the task's outcome reported.
  void EndWait(KeptTransaction sent, IDcmJobCtrl& jobs);
  // The servers' failed jobs restarted in the kept transaction; a user's
  // retry counts the automatic ones from 0 again.
  void RunRetry(int32_t taskId, const std::set<std::string>& servers, const std::function<void()>& look,
                bool automatic = false);
  void ReleaseKept(KeptTransaction& kept);
  void UpdateTask(int32_t taskId, const std::function<void(HDicomSendTask&)>& change);
  // The registry's overall state of the sends, handed on to the notifier.
  void OnOverallState(int32_t state);

  HOperationSystem::HLock m_lock;
  HOperationSystem::HEvent m_wake{false, true};
  HOperationSystem::HEvent m_taskChanged{false, true};
  std::unique_ptr<Worker> m_worker;
  std::atomic<bool> m_running{false};
  std::atomic<int32_t> m_overall{Idle};
  HTaskMngStateNotify* m_notify = nullptr;  // under m_lock
  std::deque<std::pair<int32_t, HDicomBackgroundTaskParam>> m_queue;
  std::vector<HDicomSendTask> m_tasks;
  int32_t m_nextId = 1;
  // Job reports of the transaction being waited for; they wake the worker.
  HDicomSendToNotify m_reports{m_wake};
  // Those of an export to media.
  HDicomDirInfoNotify m_mediaReports{m_wake};
  // (archive folder, series index) committed and not yet marked.
  std::vector<std::pair<std::string, int32_t>> m_committed;
  // By task id, under m_lock: the transactions kept for a retry, and the
  // retries queued (a task and the servers whose jobs restart).
  std::map<int32_t, KeptTransaction> m_kept;
  struct PendingRetry {
    int32_t taskId = 0;
    std::set<std::string> servers;  // whose jobs restart
    bool automatic = false;
    int64_t dueMs = 0;  // on the process's monotonic clock
  };
  std::deque<PendingRetry> m_retries;
  // By task id, under m_lock: the sends and the retries their trees run,
  // and how many of those runs are under way (Stop waits for them: they
  // use the framework that the sender's owner takes down after it).
  std::map<int32_t, HDicomBackgroundTaskParam> m_heldSends;
  std::map<int32_t, std::set<std::string>> m_heldRetries;
  int32_t m_heldRuns = 0;
  HOperationSystem::HEvent m_heldRunEnded{false, true};
  // By task id, under m_lock: the servers whose rows the user cancelled.
  std::map<int32_t, std::set<std::string>> m_cancels;
};
