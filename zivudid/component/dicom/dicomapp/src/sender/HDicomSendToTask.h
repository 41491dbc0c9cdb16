#pragma once
// A DICOM send as the task screen shows it: a root task per send (a whole
// exam, or chosen files of one) with one leaf per storage or print server,
// run on the common task worker. The root's finish step runs each of its
// parts through the background sender there (the storage send, and the
// print of the stills, which the framework prints as films of their own),
// or waits for one the sender's own worker sends, and gives each leaf its
// server's result; a failed leaf runs the tree
// again, which restarts the failed servers' jobs only: retried by the user
// from the task screen, or by the task manager itself, after the server's
// interval, while the server's Maximum Retries allow.
#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "zivudid/component/dicom/dicomapp/src/sender/HBackgroundDicomSender.h"
#include "zivudid/framework/commontool/tasks/HTaskObject.h"

// Task kinds: the send is a job whose own kind names no column text; each
// server's row is a storage send ("PtTask Send DCM").
constexpr int32_t kDicomSendJobTaskType = 12;
constexpr int32_t kDicomStorageTaskType = 3;
constexpr int32_t kDicomPrintTaskType = 4;

// A task that stands for one DICOM job: a state change that says why is
// also put on the help bar, "DICOM " before the text.
class HDicomNotifyProcessProxy : public HTaskObject {
 public:
  using HTaskObject::HTaskObject;
  // Any thread; progress -1 counts a step (see HTaskObject::SetState).
  int32_t SetTaskState(int32_t state, const char* text, double progress);
  // The help bar's line for the text: "DICOM " and the text, at most 255
  // characters in all.
  static std::string HelpBarLine(const char* text);
};

// How many files of a send a server's row counts: the stills, the clips
// when the server takes multi-frame objects, and the exam's report when the
// server asks for one and the send carries it (the framework's job for the
// server leaves the others out). A printer is sent the stills alone.
class SendFileSelector {
 public:
  explicit SendFileSelector(const HDicomBackgroundTaskParam& request) : m_request(request) {}
  int32_t CountForService(const DcmFrmDataStruct::DcmRemoteConfig& service, bool withReport) const;

 private:
  const HDicomBackgroundTaskParam& m_request;
};

class HDicomSendToTransLeaf : public HDicomNotifyProcessProxy {
 public:
  HDicomSendToTransLeaf(HTaskObject* parent, const std::string& server, const std::string& patientId,
                        const std::string& patientName, int32_t files);
  // The server's row of the send: the request's patient, the files the
  // server is sent.
  HDicomSendToTransLeaf(HTaskObject* parent, const HDicomBackgroundTaskParam& request,
                        const DcmFrmDataStruct::DcmRemoteConfig& service, bool withReport);
  const std::string& GetServer() const { return m_server; }
  // Which part of the root's send carries the server.
  size_t GetPart() const { return m_part; }
  void SetPart(size_t part) { m_part = part; }
  // While the row is cancelling (or the task manager shuts down), asks the
  // sender to cancel its server's job; whether it was asked.
  bool CancelJobIfRequested(int32_t senderTask);

  // A leaf's retry count as it is to be at its next run: every run of the
  // root starts the counts from 0 (a retry the user asks for is a fresh
  // start), and each leaf that the task manager retries takes its own back.
  struct HSetRetryCount {
    HDicomSendToTransLeaf* leaf;
    int32_t count;
  };
  // Restores the pending retry counts, then runs and registers with the
  // root.
  bool Execute() override;
  // After a run that left the leaf failed: hands it to the task manager for
  // another run while its server's Maximum Retries allow (never while the
  // manager shuts down), counting the try. Whether it was handed over.
  bool ScheduleRetry();
  int32_t GetRetryCount() const { return m_retryCount.load(); }
  void SetRetryCount(int32_t count) { m_retryCount.store(count); }
  // The server's wait before a retry, in seconds.
  int32_t GetRetryInterval() const { return m_retryInterval; }

 private:
  std::string m_server;
  size_t m_part = 0;
  int32_t m_maxRetries = 0;
  int32_t m_retryInterval = 0;
  // Worker thread; read by others.
  std::atomic<int32_t> m_retryCount{0};
  std::vector<HSetRetryCount> m_pendingRetryCounts;  // worker thread
};

// A storage server's row of a whole exam: the exam's report counts when
// the server asks for one.
class HDicomSendExamStorageTransLeaf : public HDicomSendToTransLeaf {
 public:
  HDicomSendExamStorageTransLeaf(HTaskObject* parent, const HDicomBackgroundTaskParam& request,
                                 const DcmFrmDataStruct::DcmRemoteConfig& service)
      : HDicomSendToTransLeaf(parent, request, service, true) {}
};
// A server's row of chosen files: no report goes with them.
class HDicomSendFileTransLeaf : public HDicomSendToTransLeaf {
 public:
  HDicomSendFileTransLeaf(HTaskObject* parent, const HDicomBackgroundTaskParam& request,
                          const DcmFrmDataStruct::DcmRemoteConfig& service, int32_t taskType)
      : HDicomSendToTransLeaf(parent, request, service, false) {
    SetType(taskType);
  }
};
class HDicomSendFileStorageTransLeaf : public HDicomSendFileTransLeaf {
 public:
  HDicomSendFileStorageTransLeaf(HTaskObject* parent, const HDicomBackgroundTaskParam& request,
                                 const DcmFrmDataStruct::DcmRemoteConfig& service)
      : HDicomSendFileTransLeaf(parent, request, service, kDicomStorageTaskType) {}
};
// A print server's row: the stills it prints.
class HDicomSendFileToPrintTransLeaf : public HDicomSendFileTransLeaf {
 public:
  HDicomSendFileToPrintTransLeaf(HTaskObject* parent, const HDicomBackgroundTaskParam& request,
                                 const DcmFrmDataStruct::DcmRemoteConfig& service)
      : HDicomSendFileTransLeaf(parent, request, service, kDicomPrintTaskType) {}
};
class HDicomSendExamToPrintTransLeaf : public HDicomSendToTransLeaf {
 public:
  HDicomSendExamToPrintTransLeaf(HTaskObject* parent, const HDicomBackgroundTaskParam& request,
                                 const DcmFrmDataStruct::DcmRemoteConfig& service)
      : HDicomSendToTransLeaf(parent, request, service, false) {
    SetType(kDicomPrintTaskType);
  }
};

// One part of a send: what the background sender was given, and the task
// it queued for it (0: none).
struct HDicomSendPart {
  HDicomBackgroundTaskParam request;
  int32_t senderTask = 0;
};

class HDicomSendToTransObject : public HTaskObject {
 public:
  ~HDicomSendToTransObject() override;
  bool Execute() override;
  void OnChildrenDone() override;
  // The first part's task (0 when it queued none).
  int32_t GetSenderTask() const { return m_parts.empty() ? 0 : m_parts.front().senderTask; }
  const std::vector<HDicomSendPart>& GetParts() const { return m_parts; }
  // The leaves that run this time, by server (a name already there keeps
  // its first leaf); false for none or an empty name.
  bool RegisterLeaf(const std::string& server, HDicomSendToTransLeaf* leaf);
  // Forgets the last run's leaves, their retry counts set to 0.
  void ResetLeaves();
  // After a run in which a leaf failed: each leaf of the run, last first,
  // schedules its retry, and the task manager queues the tree again once
  // the longest interval of the servers retried has passed.
  void ScheduleRetries(bool failed);
  // Whether a part of the send kept failed jobs in its transaction.
  bool HasAnyJob() const;
  // A run after a retry: the servers of the leaves reset for it get the
  // exam once more. A part that kept failed jobs restarts them in the same
  // transaction; a part that kept none is sent anew. Through the installed
  // factory: once the DICOM application is gone a retry queues nothing.
  void RetryJobs();

  // Ticks (10 ms) the finish step waits between looks at the sender.
  static constexpr int32_t kLookTicks = 20;

 protected:
  // The parts' requests are kept for a retry; each part's task is the send
  // already queued for it. A leaf per server of every part, in order: a
  // whole exam's rows, or chosen files'.
  HDicomSendToTransObject(std::vector<HDicomSendPart> parts, bool wholeExam);

 private:
  // The part's task, waited for: ended when it is done or failed.
  struct Watch {
    HDicomSendTask task;
    bool ended = false;
  };
  void FollowProgress(const std::vector<Watch>& watches);
  std::vector<HDicomSendPart> m_parts;
  bool m_ranOnce = false;
  std::map<std::string, HDicomSendToTransLeaf*> m_leaves;  // worker thread
};

// The send of a whole exam and of chosen files of one, by their rows.
class HDicomSendExamTransObject : public HDicomSendToTransObject {
 public:
  HDicomSendExamTransObject(const HDicomBackgroundTaskParam& request, int32_t senderTask)
      : HDicomSendToTransObject({{request, senderTask}}, true) {}
  explicit HDicomSendExamTransObject(std::vector<HDicomSendPart> parts)
      : HDicomSendToTransObject(std::move(parts), true) {}
};
class HDicomSendFileTransObject : public HDicomSendToTransObject {
 public:
  HDicomSendFileTransObject(const HDicomBackgroundTaskParam& request, int32_t senderTask)
      : HDicomSendToTransObject({{request, senderTask}}, false) {}
  explicit HDicomSendFileTransObject(std::vector<HDicomSendPart> parts)
      : HDicomSendToTransObject(std::move(parts), false) {}
};
