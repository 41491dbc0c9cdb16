#pragma once
// A DICOM send as the task screen shows it: a root task per send (a whole
// exam, or chosen files of one) with one leaf per storage server, run on
// the common task worker. The root's finish
// step waits for the background sender's outcome and gives each leaf its
// server's result; a failed leaf that the user retries runs the tree again,
// which sends the exam once more to the failed servers only.
#include <cstdint>
#include <string>
#include <vector>

#include "zivudid/component/dicom/dicomapp/src/sender/HBackgroundDicomSender.h"
#include "zivudid/framework/commontool/tasks/HTaskObject.h"

// Task kinds: the send is a job whose own kind names no column text; each
// server's row is a storage send ("PtTask Send DCM").
constexpr int32_t kDicomSendJobTaskType = 12;
constexpr int32_t kDicomStorageTaskType = 3;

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
// server leaves the others out).
class SendFileSelector {
 public:
  explicit SendFileSelector(const HDicomSendRequest& request) : m_request(request) {}
  int32_t CountForService(const DcmFrmDataStruct::DcmRemoteConfig& service, bool withReport) const;

 private:
  const HDicomSendRequest& m_request;
};

class HDicomSendToTransLeaf : public HDicomNotifyProcessProxy {
 public:
  HDicomSendToTransLeaf(HTaskObject* parent, const std::string& server, const std::string& patientId,
                        const std::string& patientName, int32_t files);
  // The server's row of the send: the request's patient, the files the
  // server is sent.
  HDicomSendToTransLeaf(HTaskObject* parent, const HDicomSendRequest& request,
                        const DcmFrmDataStruct::DcmRemoteConfig& service, bool withReport);
  const std::string& GetServer() const { return m_server; }
  // While the row is cancelling (or the task manager shuts down), asks the
  // sender to cancel its server's job; whether it was asked.
  bool CancelJobIfRequested(int32_t senderTask);

 private:
  std::string m_server;
};

// A storage server's row of a whole exam: the exam's report counts when
// the server asks for one.
class HDicomSendExamStorageTransLeaf : public HDicomSendToTransLeaf {
 public:
  HDicomSendExamStorageTransLeaf(HTaskObject* parent, const HDicomSendRequest& request,
                                 const DcmFrmDataStruct::DcmRemoteConfig& service)
      : HDicomSendToTransLeaf(parent, request, service, true) {}
};
// A server's row of chosen files: no report goes with them.
class HDicomSendFileTransLeaf : public HDicomSendToTransLeaf {
 public:
  HDicomSendFileTransLeaf(HTaskObject* parent, const HDicomSendRequest& request,
                          const DcmFrmDataStruct::DcmRemoteConfig& service, int32_t taskType)
      : HDicomSendToTransLeaf(parent, request, service, false) {
    SetType(taskType);
  }
};
class HDicomSendFileStorageTransLeaf : public HDicomSendFileTransLeaf {
 public:
  HDicomSendFileStorageTransLeaf(HTaskObject* parent, const HDicomSendRequest& request,
                                 const DcmFrmDataStruct::DcmRemoteConfig& service)
      : HDicomSendFileTransLeaf(parent, request, service, kDicomStorageTaskType) {}
};

class HDicomSendToTransObject : public HTaskObject {
 public:
  bool Execute() override;
  void OnChildrenDone() override;
  int32_t GetSenderTask() const { return m_senderTask; }

  // Ticks (10 ms) the finish step waits between looks at the sender.
  static constexpr int32_t kLookTicks = 20;

 protected:
  // The request is kept for a retry; senderTask is the send already queued
  // for it. A leaf per server: a whole exam's rows, or chosen files'.
  HDicomSendToTransObject(const HDicomSendRequest& request, int32_t senderTask, bool wholeExam);

 private:
  HDicomSendRequest m_request;
  int32_t m_senderTask;
  bool m_ranOnce = false;
};

// The send of a whole exam and of chosen files of one, by their rows.
class HDicomSendExamTransObject : public HDicomSendToTransObject {
 public:
  HDicomSendExamTransObject(const HDicomSendRequest& request, int32_t senderTask)
      : HDicomSendToTransObject(request, senderTask, true) {}
};
class HDicomSendFileTransObject : public HDicomSendToTransObject {
 public:
  HDicomSendFileTransObject(const HDicomSendRequest& request, int32_t senderTask)
      : HDicomSendToTransObject(request, senderTask, false) {}
};
