#include "zivudid/component/dicom/dicomapp/src/sender/HBackgroundDicomSender.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>

#include "pal/HMonotonicClock.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmItem.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmLog/DcmStatus.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmFileShareData.h"
#include "zivudid/component/dicom/dicomapp/src/pal/MyDcmPALErr.h"
#include "zivudid/component/dicom/dicomapp/src/sender/HDicomPrintBatch.h"
#include "zivudid/component/dicom/dicomapp/src/sender/HDicomTaskNotifyer.h"
#include "zivudid/component/dicom/dicomapp/src/sender/HStorageCommitment.h"
#include "zivudid/component/patient/HPatTaskInfoRegistry.h"
#include "zivudid/component/patient/HPatientArchives.h"
#include "zivudid/component/patient/HPatientDataUtil.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/commontool/tasks/HFileTool.h"
#include "zivudid/peripheral/file/HFileUtil.h"

namespace {

using DcmFrmDataStruct::DcmID;
using DcmFrmDataStruct::DcmRemoteConfig;

// Whether the request's file i becomes an instance: a cine only with the
// frames its replay gave.
bool Sendable(const HDicomBackgroundTaskParam& r, size_t i) {
  const int32_t type = i < r.types.size() ? r.types[i] : -1;
  if (type == 2) return i < r.cines.size() && r.cines[i] && !r.cines[i]->frames.empty();
  return HDicomExamObjects::HasInstanceKind(type);
}

// Ticks of the platform layer are 10 ms.
constexpr int32_t kTicksPerSecond = 100;
// A send whose jobs report nothing for this long is given up: the peer
// neither answers nor closes, and the framework's own time-outs have passed.
constexpr int32_t kSilentLimitSeconds = 300;


std::string UnknownStatusText(uint16_t status) {
  char text[64];
  std::snprintf(text, sizeof(text), "Storage failed (DICOM error %u)", static_cast<unsigned>(status));
  return text;
}

std::string FailureText(const HDicomSendToNotifyMsg& info) {
  if (info.jobState == DcmFrmDataStruct::JobCancelled) return "Cancelled";
  std::string text = MakeJobErrorText(JobErrorRecord{info.status, info.systemError, info.errorText});
  info.AppendServerComment(text);
  return text;
}

// A task as the process's task status registry keeps it: its state, and
// how many of its servers have ended, in hundredths.
HPAT_TASK_INFO StatusReport(const HDicomSendTask& t) {
  HPAT_TASK_INFO report;
  report.taskNumber = t.registryNumber;
  switch (t.state) {
    case HDicomSendTask::Queued: report.status = HPAT_TASK_INFO::kPending; break;
    case HDicomSendTask::Running: report.status = HPAT_TASK_INFO::kRunning; break;
    case HDicomSendTask::Done: report.status = HPAT_TASK_INFO::kDone; break;
    default: report.status = HPAT_TASK_INFO::kFailed; break;
  }
  int32_t ended = 0;
  std::string why = t.text;
  for (const HDicomSendLeaf& leaf : t.leaves) {
    ended += leaf.state == HDicomSendLeaf::Success || leaf.state == HDicomSendLeaf::Failed;
    if (why.empty() && leaf.state == HDicomSendLeaf::Failed) why = leaf.text;
  }
  report.progressTotal = 100;
  report.progress = t.state == HDicomSendTask::Done ? 100
                    : t.leaves.empty()              ? 0
                                                    : static_cast<int32_t>(ended * 100 / int32_t(t.leaves.size()));
  if (report.status == HPAT_TASK_INFO::kFailed) report.failure = std::make_unique<std::string>(why);
  return report;
}

// A task's state, told through the installed factory's notifier (a
// queued task was registered pending and is told nothing more).
void ReportTaskResult(const HPAT_TASK_INFO& report) {
  HDicomTaskNotifyHandle task(report.taskNumber);
  switch (report.status) {
    case HPAT_TASK_INFO::kRunning: task.SetProgress(report.progress, report.progressTotal); break;
    case HPAT_TASK_INFO::kDone: task.SetFinished(); break;
    case HPAT_TASK_INFO::kFailed: task.SetFailed(report.failure ? report.failure->c_str() : nullptr); break;
    default: break;
  }
}

// The instances of one send, handed to the storage jobs as the worker makes
// them: a job sends the first while the rest are still being written (a
// job that reaches one not made yet waits for it), so making and sending
// overlap. How many will come is known before the first is made.
class HStagedInstances : public DcmFileParameterShareData {
 public:
  HStagedInstances() : DcmFileParameterShareData(std::vector<std::string>()) {}
  // Files that are instances already, before the count is set; those that
  // cannot be read as DICOM are left out.
  void AddReady(const std::vector<std::string>& paths) {
    AddPaths(paths);
    std::lock_guard<std::mutex> hold(m_mutex);
    m_made = DcmFileParameterShareData::GetImageNum();
  }
  // The count the jobs see: those added and `more` still to come.
  void Expect(int32_t more) {
    std::lock_guard<std::mutex> hold(m_mutex);
    m_expected = m_made + more;
  }
  int32_t Expected() {
    std::lock_guard<std::mutex> hold(m_mutex);
    return m_expected;
  }
  // The next instance, made in memory or written as a file; false when it
  // could not be taken, which ends the making.
  bool Add(std::unique_ptr<DcmDataset> instance) { return Added(AddDataset(std::move(instance))); }
  bool Add(const std::string& path) {
    AddPaths({path});
    int32_t made;
    {
      std::lock_guard<std::mutex> hold(m_mutex);
      made = m_made;
    }
    return Added(DcmFileParameterShareData::GetImageNum() == made + 1);
  }
  // No more come: a job waiting for one that was not made is given none
  // and fails. Called on every way out of the making.
  void End() {
    {
      std::lock_guard<std::mutex> hold(m_mutex);
      m_ended = true;
    }
    m_changed.notify_all();
  }

  int32_t GetImageNum() override { return Expected(); }
  DcmDataset* GetImageDataset(int32_t imageIndex) override {
    return WaitFor(imageIndex) ? DcmFileParameterShareData::GetImageDataset(imageIndex) : nullptr;
  }
  bool GetImageFrame(int32_t imageIndex, int32_t frameIndex, uint8_t*& frame, uint32_t& length,
                     const TmpFileShareParam& param) override {
    return WaitFor(imageIndex) &&
           DcmFileParameterShareData::GetImageFrame(imageIndex, frameIndex, frame, length, param);
  }

 private:
  bool Added(bool added) {
    {
      std::lock_guard<std::mutex> hold(m_mutex);
      if (added) ++m_made;
      else m_ended = true;
    }
    m_changed.notify_all();
    return added;
  }
  // Waits until image i is made or no more will be.
  bool WaitFor(int32_t i) {
    std::unique_lock<std::mutex> hold(m_mutex);
    m_changed.wait(hold, [&] { return i < m_made || m_ended; });
    return i >= 0 && i < m_made;
  }

  std::mutex m_mutex;
  std::condition_variable m_changed;
  int32_t m_made = 0, m_expected = 0;
  bool m_ended = false;
};

// The instance requests of the files to make, numbered on from the
// series' last instance.
std::vector<HDicomInstanceRequest> InstanceRequests(const HDicomBackgroundTaskParam& request,
                                                    const std::vector<size_t>& toMake) {
  std::vector<HDicomInstanceRequest> files;
  int32_t number = request.exam.record.series->TAG_MaxImgInstanceNumber;
  for (size_t i : toMake) {
    HDicomInstanceRequest r;
    r.sourcePath = request.files[i];
    r.fileType = request.types[i];
    r.instanceNumber = ++number;
    if (i < request.sopUids.size()) r.sopInstanceUid = request.sopUids[i];
    if (i < request.savedTimes.size()) r.savedAt = request.savedTimes[i];
    if (i < request.cines.size()) r.cine = request.cines[i].get();
    files.push_back(std::move(r));
  }
  return files;
}

// The instances of the files, in order, staged for the jobs that already
// send, for a send a task tree runs: each one made moves the rows through
// the first half of their bars, and look is called before each. 0 when
// every one was made; 1 when the send stopped, as nobody is sent the rest;
// 2 when one could not be made (error says why).
int32_t PrepareImageNodesWithProgress(HBackgroundDicomSender& sender, int32_t taskId,
                                      const HDicomBackgroundTaskParam& request,
                                      const std::vector<HDicomInstanceRequest>& files, HStagedInstances& images,
                                      const std::function<void()>& look, std::string& error) {
  struct Helper : HDicomBackgroundDataSendHelper {
    HBackgroundDicomSender& sender;
    int32_t taskId;
    const HDicomBackgroundTaskParam& request;
    Helper(HBackgroundDicomSender& s, int32_t id, const HDicomBackgroundTaskParam& r)
        : sender(s), taskId(id), request(r) {}
    bool CheckPauseStop() override { return sender.CheckPauseStop(taskId, request); }
    void ReportState(int32_t state, const char*, double progress) override {
      if (state == TASK_ACTIVE) sender.ReportPreparedShare(taskId, progress);
    }
  } helper(sender, taskId, request);
  HDicomBackgroundDataPrepareNotify prepared(&helper);
  prepared.SetCount(static_cast<int32_t>(files.size()));
  int32_t made = 0;
  for (const HDicomInstanceRequest& r : files) {
    if (look) look();
    if (prepared.IsCancelled() || sender.CheckPauseStop(taskId, request)) return 1;
    prepared.SetCurrent(++made);
    std::string why;
    std::unique_ptr<DcmDataset> instance = HDicomExamObjects::MakeInstance(request.exam, r, why);
    if (!instance) {
      error = why;
      return 2;
    }
    // In memory: the framework keeps the pixels in a file of its own, and
    // a copy written here first would only be read back.
    if (!images.Add(std::move(instance))) return 2;
    prepared.NotifyStored();
  }
  return 0;
}

}  // namespace

// The job's status code is the DICOM library's code of its last failure
// (not a DIMSE status): a refused connection is not a refused image. Empty
// for a code the table does not know.
std::string LibraryStatusText(uint16_t status) {
  if (status == 0) return "Connection failed or association aborted";
  const struct {
    const DcmStatus& status;
    const char* text;
  } kTexts[] = {
      {DCM_ERR_CONNECT, "Connection failed"},
      {DCM_ERR_TLS_NOT_VERIFIED, "TLS: the server's certificate could not be verified"},
      {DCM_ERR_TLS_WRONG_HOST, "TLS: the server's certificate is made out to another host"},
      {DCM_ERR_TLS, "TLS: the secure connection could not be made"},
      {DCM_ERR_SOCKET_CREATE, "Connection failed"},
      {DCM_ERR_ASSOCIATION_ABORTED, "Association aborted"},
      {DCM_ERR_SOCKET_IO, "Association aborted"},
      {DCM_ERR_ASSOCIATION_REJECTED, "Association rejected"},
      {DCM_ERR_NO_PRESENTATION_CONTEXT, "Association rejected"},
      {DCM_ERR_TIMEOUT, "Time out"},
  };
  for (const auto& t : kTexts)
    if (t.status.GetCode() == status) return t.text;
  return {};
}

std::string MakeJobErrorText(const JobErrorRecord& record) {
  const std::string library = LibraryStatusText(record.status);
  if (record.errorText == "PAL_FILE_ERROR") {
    // The file layer's message for the platform's number first; the
    // library's text only when the file layer has none.
    const char* file = GetFileErrorText(OsFileErrorCode(record.systemError));
    if (file && *file && std::strcmp(file, Translate("Failed")) != 0) return file;
    return library.empty() ? UnknownStatusText(record.status) : library;
  }
  // The file objects hand over a failure's own message in place of the
  // general text when they have one; it says more than any status.
  if (!record.errorText.empty() && record.errorText != "PAL_SOCKET_ERROR" && record.errorText != "DICOM ERR")
    return record.errorText;
  return library.empty() ? UnknownStatusText(record.status) : library;
}

bool FindConfigByServiceName(const std::string& name, const std::vector<DcmRemoteConfig>& configs,
                             DcmRemoteConfig& found) {
  if (name.empty()) return false;
  for (const DcmRemoteConfig& c : configs)
    if (std::strncmp(c.service.serviceName, name.c_str(), 255) == 0) {
      found = c;
      return true;
    }
  return false;
}

std::vector<size_t> FilterFilesByServers(const std::vector<int32_t>& types, const std::vector<DcmRemoteConfig>& servers,
                                         bool& noStillImage) {
  static const std::vector<int32_t> kStorageFileTypes{1, 2, 16, 17, 0, 14};
  static const std::vector<int32_t> kSingleFrameFileTypes{1, 16, 0, 14};
  bool multiFrame = false;
  for (const DcmRemoteConfig& c : servers) multiFrame = multiFrame || c.service.allowMultiFrame;
  const std::vector<int32_t>& accepted = multiFrame ? kStorageFileTypes : kSingleFrameFileTypes;
  std::vector<size_t> kept;
  noStillImage = true;
  for (size_t i = 0; i < types.size(); ++i) {
    if (std::find(accepted.begin(), accepted.end(), types[i]) == accepted.end()) continue;
    kept.push_back(i);
    if (types[i] != 2 && types[i] != 17) noStillImage = false;
  }
  return kept;
}

bool HBackgroundDicomSender::SelectFiles(HDicomBackgroundTaskParam& request) {
  bool noStill = true;
  const std::vector<size_t> kept = FilterFilesByServers(request.types, request.servers, noStill);
  const auto keep = [&](auto& list) {
    std::remove_reference_t<decltype(list)> chosen;
    for (size_t i : kept)
      if (i < list.size()) chosen.push_back(list[i]);
    list = std::move(chosen);
  };
  // The lists run side by side; the shorter ones keep what they have.
  const size_t files = request.types.size();
  const bool uids = request.sopUids.size() == files, cines = request.cines.size() == files,
             paths = request.files.size() == files, times = request.savedTimes.size() == files;
  keep(request.types);
  if (paths) keep(request.files);
  if (uids) keep(request.sopUids);
  if (times) keep(request.savedTimes);
  if (cines) keep(request.cines);
  // Clips alone go only to the servers that take multi-frame objects.
  if (noStill && !kept.empty())
    request.servers.erase(std::remove_if(request.servers.begin(), request.servers.end(),
                                         [](const DcmRemoteConfig& c) { return !c.service.allowMultiFrame; }),
                          request.servers.end());
  return !request.servers.empty() && (!kept.empty() || files == 0);
}

bool AnyServerWithSR(const std::vector<DcmRemoteConfig>& servers) {
  for (const DcmRemoteConfig& c : servers)
    if (c.service.srEnabled) return true;
  return false;
}

bool HDicomStoragePrintSender::PrintImage(const HDicomBackgroundTaskParam& request) {
  std::vector<DcmRemoteConfig> printers;
  for (const DcmRemoteConfig& c : request.servers)
    if (c.service.serviceType == DcmFrmDataStruct::PrintSCP) printers.push_back(c);
  if (printers.empty()) {
    ShowErrorBox(Translate("Please setup a default dicom server and try again."));
    return false;
  }
  // Every still goes into the film being filled; a clip has no place on a
  // film.
  HDicomExamContext exam = request.exam;
  HDicomExamAttributes::MakeExamUids(exam);
  int32_t number = exam.record.series->TAG_MaxImgInstanceNumber;
  bool added = false;
  for (size_t i = 0; i < request.files.size(); ++i) {
    const int32_t type = i < request.types.size() ? request.types[i] : -1;
    if (!IsPrintableFileType(type)) continue;
    HDicomInstanceRequest image;
    image.sourcePath = request.files[i];
    image.fileType = type;
    image.instanceNumber = ++number;
    if (i < request.sopUids.size()) image.sopInstanceUid = request.sopUids[i];
    if (i < request.savedTimes.size()) image.savedAt = request.savedTimes[i];
    added = HDicomPrintBatch::GetPrintBatch().AddImage(exam, image, request.local, printers) || added;
  }
  return added;
}

HDicomBackgroundTaskParam HBackgroundDicomSender::TakePrintPart(HDicomBackgroundTaskParam& request) {
  HDicomBackgroundTaskParam print;
  const auto isPrint = [](const DcmRemoteConfig& c) { return c.service.serviceType == DcmFrmDataStruct::PrintSCP; };
  for (const DcmRemoteConfig& c : request.servers) {
    if (!isPrint(c)) continue;
    print.servers.push_back(c);
    FillUnsetPrintPage(print.servers.back().service.print);
  }
  request.servers.erase(std::remove_if(request.servers.begin(), request.servers.end(), isPrint), request.servers.end());
  if (print.servers.empty()) return print;
  print.exam = request.exam;
  print.local = request.local;
  print.archiveFolder = request.archiveFolder;
  print.seriesIndex = request.seriesIndex;
  for (size_t i = 0; i < request.files.size() && i < request.types.size(); ++i) {
    if (!IsPrintableFileType(request.types[i])) continue;
    print.files.push_back(request.files[i]);
    print.types.push_back(request.types[i]);
    print.sopUids.push_back(i < request.sopUids.size() ? request.sopUids[i] : std::string());
    print.savedTimes.push_back(i < request.savedTimes.size() ? request.savedTimes[i] : 0);
  }
  if (print.files.empty()) print.servers.clear();
  return print;
}

bool IsPrintableFileType(int32_t type) { return type == 0 || type == 1 || type == 14 || type == 16; }

class HBackgroundDicomSender::Worker : public HOperationSystem::HTask {
 public:
  explicit Worker(HBackgroundDicomSender& owner) : HTask(1 << 20), m_owner(owner) {}
  ~Worker() override { Terminate(); }
  int32_t Run() override { return m_owner.RunWorker(); }
  void OnStopRequested() override { m_owner.m_wake.Set(); }

 private:
  HBackgroundDicomSender& m_owner;
};

HBackgroundDicomSender& HBackgroundDicomSender::GetInstance() {
  static HBackgroundDicomSender instance;
  return instance;
}

HBackgroundDicomSender::HBackgroundDicomSender() {
  HPatTaskInfoRegistry::Instance().SetStateCallback([this](int32_t state) { OnOverallState(state); });
}

HBackgroundDicomSender::~HBackgroundDicomSender() {
  Stop();
  HPatTaskInfoRegistry::Instance().SetStateCallback(nullptr);
}

std::string HBackgroundDicomSender::WorkFolder(int32_t taskId) {
  IDcmFrameworkModule* module = DcmInterfaceFactory::GetInstance().GetFrameworkModule();
  const char* temp = module && module->IsInitialized() ? module->GetTempPath() : nullptr;
  return std::string(temp && *temp ? temp : "C:\\DICOM\\Temp") + "\\Send\\" + std::to_string(taskId);
}

void HBackgroundDicomSender::Start() {
  if (m_running.exchange(true)) return;
  m_worker = std::make_unique<Worker>(*this);
  // The sends are background work: the imaging threads go first.
  m_worker->SetPriority(HOperationSystem::PAL_PRIORITY_BELOW_NORMAL);
  m_worker->Resume();
}

bool HBackgroundDicomSender::Stop() {
  if (!m_running.exchange(false)) return true;
  m_wake.Set();
  bool ended = m_worker->Terminate() == 0 || m_worker->IsFinished();
  m_worker.reset();
  // A send a tree runs on the task worker sees the stop at its next step.
  for (int32_t waited = 0;; waited += 10) {
    {
      HOperationSystem::HLockGuard hold(m_lock);
      if (m_heldRuns == 0) break;
    }
    if (waited >= HOperationSystem::PAL_TERMINATE_WAIT_TICKS) {
      ended = false;
      break;
    }
    m_heldRunEnded.Wait(10);
  }
  std::vector<HPAT_TASK_INFO> reports;
  std::map<int32_t, KeptTransaction> kept;
  {
    HOperationSystem::HLockGuard hold(m_lock);
    // What was still queued is not sent: its tasks say so.
    std::vector<int32_t> queuedIds;
    for (auto& queued : m_queue) queuedIds.push_back(queued.first);
    for (auto& queued : m_retries) queuedIds.push_back(queued.taskId);
    for (auto& held : m_heldSends) queuedIds.push_back(held.first);
    for (auto& held : m_heldRetries) queuedIds.push_back(held.first);
    for (const int32_t id : queuedIds)
      for (HDicomSendTask& t : m_tasks)
        if (t.id == id) {
          t.state = HDicomSendTask::Failed;
          t.text = "Cancelled";
          for (HDicomSendLeaf& leaf : t.leaves)
            if (leaf.state != HDicomSendLeaf::Success) leaf.state = HDicomSendLeaf::Failed;
          reports.push_back(StatusReport(t));
        }
    m_queue.clear();
    m_retries.clear();
    m_heldSends.clear();
    m_heldRetries.clear();
    kept.swap(m_kept);
  }
  // The kept transactions go before the framework they live in.
  for (auto& entry : kept) ReleaseKept(entry.second);
  for (const HPAT_TASK_INFO& report : reports) ReportTaskResult(report);
  return ended;
}

int32_t HBackgroundDicomSender::SendExam(HDicomBackgroundTaskParam request) {
  request.wholeExam = true;
  return Queue(std::move(request));
}

bool HBackgroundDicomSender::PrintExam(const HDicomBackgroundTaskParam& request) {
  for (const DcmRemoteConfig& c : request.servers)
    if (c.service.serviceType == DcmFrmDataStruct::PrintSCP) return PrintImage(request);
  return false;
}

HDicomSendToExamTransProxy::HDicomSendToExamTransProxy(IDcmTransactionCtrl& ctrl, HDicomSendToNotify& notify,
                                                       const HDicomBackgroundTaskParam& request,
                                                       DcmFrmDataStruct::DcmInfoNotify* receiver)
    : HDicomSendToTransProxy(ctrl, notify, request.local, request.servers, receiver) {
  m_commit.servers = request.servers;
  m_commit.local = request.local;
  m_commit.commitments = request.commitments;
  m_commit.exam.device = request.exam.device;
}

void HDicomSendToExamTransProxy::RememberExam(const _DICOM_EXAM_NODE& exam) {
  if (!m_commit.commitments.empty()) m_exam = exam;
}

bool HDicomSendToExamTransProxy::OnStorageDone(const HDicomSendToNotifyMsg& info) {
  // The exam is on the server now: its commitment servers are asked
  // (nothing of it is shown; a commitment marks the series).
  DcmRemoteConfig storage;
  return m_exam && info.serviceType == DcmFrmDataStruct::StorageSCP &&
         FindConfigByServiceName(info.serviceName, m_commit.servers, storage) &&
         HBackgroundDicomSender::RequestStorageCommitment(*m_exam, m_commit.local, storage, m_commit.commitments,
                                                          m_commit);
}

bool HBackgroundDicomSender::RequestStorageCommitment(const _DICOM_EXAM_NODE& exam,
                                                      const DcmFrmDataStruct::DcmLocalConfig& local,
                                                      const DcmRemoteConfig& storage,
                                                      const std::vector<DcmRemoteConfig>& commitments,
                                                      const HDicomBackgroundTaskParam& request) {
  HPatientQueryRecord query;
  query.patientIndex = exam.patientIndex;
  query.studyIndex = exam.studyIndex;
  query.seriesIndex = exam.seriesIndex;
  return RequestCommitmentAfterStore(query, exam.archiveFolder, local, storage, commitments,
                                     request.exam.device.reportKinds, exam.srInstanceUid);
}

bool HBackgroundDicomSender::CancelServer(int32_t taskId, const std::string& server) {
  {
    HOperationSystem::HLockGuard hold(m_lock);
    const auto t = std::find_if(m_tasks.begin(), m_tasks.end(), [&](const HDicomSendTask& task) { return task.id == taskId; });
    if (t == m_tasks.end() || (t->state != HDicomSendTask::Queued && t->state != HDicomSendTask::Running)) return false;
    m_cancels[taskId].insert(server);
  }
  m_wake.Set();
  return true;
}

void HBackgroundDicomSender::ReportPrepareProgress(int32_t taskId, int32_t done, int32_t total) {
  if (total <= 0 || done < 0 || done > total) return;
  ReportPreparedShare(taskId, 0.5 * done / total);
}

void HBackgroundDicomSender::ReportPreparedShare(int32_t taskId, double share) {
  UpdateTask(taskId, [&](HDicomSendTask& t) {
    for (HDicomSendLeaf& leaf : t.leaves)
      if (leaf.state <= HDicomSendLeaf::Running && leaf.progress < share) leaf.progress = share;
  });
}

void HDicomBackgroundDataPrepareNotify::Report(double share) {
  HOperationSystem::HLockGuard hold(m_lock);
  if (!m_helper) return;
  if (m_helper->CheckPauseStop()) Cancel();
  else m_helper->ReportState(TASK_ACTIVE, nullptr, share);
}

void HDicomBackgroundDataPrepareNotify::Notify(int32_t done, int32_t total) {
  const int32_t count = GetCount(), current = GetCurrent();
  if (count <= 0 || total <= 0 || done < 0 || done > total) return;
  double share = 0.5 * done / (double(count) * total);
  if (current > 1) share += 0.5 * (current - 1) / count;
  Report(share);
}

void HDicomBackgroundDataPrepareNotify::NotifyStored() {
  const int32_t count = GetCount(), current = GetCurrent();
  if (count <= 0 || current < 0 || current > count) return;
  Report(0.5 * current / count);
}

bool HBackgroundDicomSender::CheckPauseStop(int32_t taskId, const HDicomBackgroundTaskParam& request) {
  if (!m_running.load()) return true;
  const std::set<std::string> cancelled = CancelsOf(taskId);
  if (cancelled.empty()) return false;
  return std::all_of(request.servers.begin(), request.servers.end(), [&](const DcmRemoteConfig& c) {
    return cancelled.count(c.service.serviceName) != 0;
  });
}

std::set<std::string> HBackgroundDicomSender::CancelsOf(int32_t taskId) {
  HOperationSystem::HLockGuard hold(m_lock);
  const auto it = m_cancels.find(taskId);
  return it == m_cancels.end() ? std::set<std::string>() : it->second;
}

int32_t HBackgroundDicomSender::Queue(HDicomBackgroundTaskParam request) {
  if (!m_running.load() || !SelectFiles(request)) return 0;
  bool any = false;
  for (size_t i = 0; i < request.types.size(); ++i) any = any || Sendable(request, i);
  any = any || request.structuredReport != nullptr;
  if (!any) return 0;
  HDicomSendTask task;
  task.name = request.exam.record.basic->TAG_PatientID;
  // A row per server; the commitments asked after a store show none.
  for (const DcmRemoteConfig& server : request.servers) {
    HDicomSendLeaf leaf;
    leaf.server = server.service.serviceName;
    task.leaves.push_back(leaf);
  }
  const std::vector<std::string> files = request.files;
  const int32_t id = AddTask(std::move(task), files, &request);
  m_wake.Set();
  return id;
}

int32_t HBackgroundDicomSender::AddTask(HDicomSendTask task, const std::vector<std::string>& files,
                                        HDicomBackgroundTaskParam* queued) {
  auto record = std::make_unique<HPAT_TASK_INFO>();
  record->taskNumber = task.registryNumber = HPatTaskInfoRegistry::NewTaskNumber();
  record->text = task.name;
  record->files = files;
  const HPAT_TASK_INFO report = StatusReport(task);
  HPatTaskInfoRegistry::Instance().AddTask(std::move(record));
  int32_t id;
  {
    HOperationSystem::HLockGuard hold(m_lock);
    id = task.id = m_nextId++;
    m_tasks.push_back(std::move(task));
    if (queued && queued->runByTask) m_heldSends.emplace(id, std::move(*queued));
    else if (queued) m_queue.emplace_back(id, std::move(*queued));
  }
  HPatTaskInfoRegistry::Instance().UpdateTask(report);
  return id;
}

int32_t HBackgroundDicomSender::AddPrintTask(const std::string& name, const std::vector<std::string>& printers) {
  HDicomSendTask task;
  task.name = name;
  task.state = HDicomSendTask::Running;
  for (const std::string& printer : printers) {
    HDicomSendLeaf leaf;
    leaf.server = printer;
    leaf.state = HDicomSendLeaf::Running;
    task.leaves.push_back(leaf);
  }
  const int32_t id = AddTask(std::move(task), {}, nullptr);
  // Running from the start: told as the rows of a send under way are.
  UpdateTask(id, [](HDicomSendTask&) {});
  return id;
}

void HBackgroundDicomSender::EndPrintRow(int32_t taskId, size_t row, bool printed, const std::string& why) {
  UpdateTask(taskId, [&](HDicomSendTask& t) {
    if (row >= t.leaves.size()) return;
    t.leaves[row].state = printed ? HDicomSendLeaf::Success : HDicomSendLeaf::Failed;
    t.leaves[row].text = printed ? std::string() : why;
    t.leaves[row].progress = 1;
    bool ended = true, allOk = true;
    for (const HDicomSendLeaf& leaf : t.leaves) {
      ended = ended && (leaf.state == HDicomSendLeaf::Success || leaf.state == HDicomSendLeaf::Failed);
      allOk = allOk && leaf.state == HDicomSendLeaf::Success;
    }
    if (ended) t.state = allOk ? HDicomSendTask::Done : HDicomSendTask::Failed;
  });
}

std::vector<HDicomSendTask> HBackgroundDicomSender::GetTasks() {
  HOperationSystem::HLockGuard hold(m_lock);
  return m_tasks;
}

bool HBackgroundDicomSender::GetTask(int32_t id, HDicomSendTask& task) {
  HOperationSystem::HLockGuard hold(m_lock);
  for (const HDicomSendTask& t : m_tasks)
    if (t.id == id) {
      task = t;
      return true;
    }
  return false;
}

int32_t HBackgroundDicomSender::PendingCount() {
  HOperationSystem::HLockGuard hold(m_lock);
  int32_t count = 0;
  for (const HDicomSendTask& t : m_tasks) count += t.state == HDicomSendTask::Queued || t.state == HDicomSendTask::Running;
  return count;
}

void HBackgroundDicomSender::ClearEndedTasks() {
  std::vector<int32_t> ended;
  std::vector<KeptTransaction> released;
  {
    HOperationSystem::HLockGuard hold(m_lock);
    std::vector<HDicomSendTask> kept;
    for (HDicomSendTask& t : m_tasks)
      if (t.state == HDicomSendTask::Queued || t.state == HDicomSendTask::Running)
        kept.push_back(std::move(t));
      else {
        ended.push_back(t.registryNumber);
        // Nobody can retry its jobs any more.
        const auto k = m_kept.find(t.id);
        if (k != m_kept.end()) {
          released.push_back(std::move(k->second));
          m_kept.erase(k);
        }
      }
    m_tasks = std::move(kept);
  }
  for (KeptTransaction& k : released) ReleaseKept(k);
  HPatTaskInfoRegistry::Instance().RemoveTasks(ended, true);
}

void HBackgroundDicomSender::OnOverallState(int32_t state) {
  HOperationSystem::HLockGuard hold(m_lock);
  if (m_overall.exchange(state) == state || !m_notify) return;
  // Written and handed on under the lock: the last change is what the
  // application thread shows whichever submission it runs, and a notifier
  // taken away is never handed on after.
  m_notify->SetWorkerState(state);
  HTaskMsgManager::Submit(m_notify, false);
}

void HBackgroundDicomSender::SetStateNotify(HTaskMngStateNotify* notify) {
  HOperationSystem::HLockGuard hold(m_lock);
  m_notify = notify;
  if (notify) notify->SetWorkerState(m_overall.load());
}

void HBackgroundDicomSender::UpdateTask(int32_t taskId, const std::function<void(HDicomSendTask&)>& change) {
  std::vector<HPAT_TASK_INFO> reports;
  {
    HOperationSystem::HLockGuard hold(m_lock);
    for (HDicomSendTask& t : m_tasks)
      if (t.id == taskId) {
        change(t);
        reports.push_back(StatusReport(t));
      }
  }
  // Reported outside the lock: the registry's state callback takes it.
  for (const HPAT_TASK_INFO& report : reports) ReportTaskResult(report);
  if (!reports.empty()) m_taskChanged.Set();
}

int32_t HBackgroundDicomSender::ApplyCommitments() {
  std::vector<std::pair<std::string, int32_t>> committed;
  {
    HOperationSystem::HLockGuard hold(m_lock);
    committed.swap(m_committed);
  }
  int32_t marked = 0;
  HPatientArchivesManager* manager = HPatientArchivesManager::Instance();
  for (const auto& [folder, series] : committed) {
    HPatientArchives* archives =
        folder.empty() ? manager->GetCurrentArchives(nullptr) : manager->GetArchivesByPath(folder.c_str(), nullptr);
    if (!archives) continue;
    // From 0 to 1 only: a status already set is not written again.
    int32_t status = -1;
    if (archives->GetStoreClientStatus(series, status) && status == 0)
      marked += archives->SetSeriesStoreClientStatus(series, 1);
    manager->ReleaseArchives(archives);
  }
  return marked;
}

void HBackgroundDicomSender::NoteCommitted(const std::string& archiveFolder, int32_t seriesIndex) {
  HOperationSystem::HLockGuard hold(m_lock);
  m_committed.emplace_back(archiveFolder, seriesIndex);
}

int32_t HBackgroundDicomSender::RunWorker() {
  HOperationSystem::HMonotonicClock& clock = HOperationSystem::GetMonotonicClock();
  while (m_running.load()) {
    std::pair<int32_t, HDicomBackgroundTaskParam> next;
    PendingRetry retry;
    bool have = false, retrying = false;
    int32_t waitTicks = kTicksPerSecond;
    {
      HOperationSystem::HLockGuard hold(m_lock);
      // A retry whose server's interval has passed goes first; the sends
      // queued meanwhile do not wait for the interval.
      const int64_t now = clock.NowMs();
      // One whose every row the user cancelled meanwhile is due at once.
      const auto due = std::find_if(m_retries.begin(), m_retries.end(), [&](const PendingRetry& r) {
        if (r.dueMs <= now) return true;
        const std::set<std::string> cancelled = CancelsOf(r.taskId);
        return std::includes(cancelled.begin(), cancelled.end(), r.servers.begin(), r.servers.end());
      });
      if (due != m_retries.end()) {
        retry = std::move(*due);
        m_retries.erase(due);
        retrying = true;
      } else if (!m_queue.empty()) {
        next = std::move(m_queue.front());
        m_queue.pop_front();
        have = true;
      }
      for (const PendingRetry& r : m_retries)
        waitTicks = std::min<int64_t>(waitTicks, std::max<int64_t>(1, (r.dueMs - now + 9) / 10));
    }
    if (retrying) {
      RunRetry(retry.taskId, retry.servers, {}, retry.automatic);
      continue;
    }
    if (!have) {
      if (m_wake.Wait(waitTicks) == 1 && !m_running.load()) break;
      continue;
    }
    RunSend(next.first, next.second, {});
  }
  return 0;
}

// One server's part of a wait: its job's slot and its row of the task.
class HBackgroundDicomSender::ServerLeaf : public HDicomSendToNotifyLeaf {
 public:
  ServerLeaf(HBackgroundDicomSender& sender, int32_t taskId, size_t row, const std::string& name, JobSlot& slot,
             IDcmJobCtrl& jobs)
      : m_sender(sender), m_taskId(taskId), m_row(row), m_name(name), m_slot(slot), m_jobs(jobs) {}

  void OnNotifyMessage(const HDicomSendToNotifyMsg& info) override {
    if (m_slot.job.IsEmpty()) m_slot.job = info.jobId;
    if (info.reason == DcmFrmDataStruct::JobInfoProgress) {
      // A running job's progress moves its row, not once the user
      // cancelled it.
      double progress = 0;
      if (m_slot.cancelled || !OnJobProgress(info, progress)) return;
      m_sender.UpdateTask(m_taskId, [&](HDicomSendTask& t) {
        if (m_row < t.leaves.size()) t.leaves[m_row].progress = progress;
      });
      return;
    }
    std::string text;
    int32_t state = HDicomSendLeaf::Running;
    if (info.jobState == DcmFrmDataStruct::JobSucceeded) {
      state = HDicomSendLeaf::Success;
    } else if (m_slot.cancelled && info.jobState != DcmFrmDataStruct::JobCancelled) {
      // A cancelled job that failed first is cancelled again: only its end
      // says it is gone.
      m_askAgain = DcmFrmDataStruct::IsFinalJobState(info.jobState);
    } else if (m_slot.cancelled) {
      state = HDicomSendLeaf::Failed;
      text = "Cancelled";
    } else if (DcmFrmDataStruct::IsFinalJobState(info.jobState)) {
      state = HDicomSendLeaf::Failed;
      text = FailureText(info);
    }
    m_slot.state = state;
    m_sender.UpdateTask(m_taskId, [&](HDicomSendTask& t) {
      if (m_row >= t.leaves.size()) return;
      t.leaves[m_row].state = state;
      t.leaves[m_row].text = text;
      t.leaves[m_row].tries = m_slot.tries;
      if (state == HDicomSendLeaf::Success) t.leaves[m_row].progress = 1;
    });
  }

  bool CancelJobIfRequested() override {
    if (m_slot.job.IsEmpty() || (m_slot.cancelled && !m_askAgain)) return false;
    if (m_sender.CancelsOf(m_taskId).count(m_name) == 0) return false;
    m_askAgain = false;
    if (!m_jobs.CancelJob(m_slot.job)) return false;
    m_slot.cancelled = true;
    return true;
  }

 private:
  HBackgroundDicomSender& m_sender;
  int32_t m_taskId;
  size_t m_row;
  std::string m_name;
  JobSlot& m_slot;
  IDcmJobCtrl& m_jobs;
  bool m_askAgain = false;
};

void HBackgroundDicomSender::AssignJobIds(const DcmID& transactionId, const HDicomBackgroundTaskParam& request,
                                          std::vector<JobSlot>& slots) {
  IDcmTransactionQuery* transactions = DcmInterfaceFactory::GetInstance().GetTransactionQuery();
  IDcmJobQuery* jobQuery = DcmInterfaceFactory::GetInstance().GetJobQuery();
  DcmFrmDataStruct::DcmTransactionInfo info;
  if (!transactions || !jobQuery || !transactions->GetTransactionInfo(transactionId, &info)) return;
  for (const DcmID& job : info.GetJobIDs()) {
    DcmFrmDataStruct::DcmJobInfo jobInfo;
    if (!jobQuery->GetJobInfo(job, jobInfo)) continue;
    const std::string name(jobInfo.serviceName, strnlen(jobInfo.serviceName, HDicomSendToNotifyMsg::kMaxServiceName));
    for (size_t i = 0; i < slots.size() && i < request.servers.size(); ++i)
      if (slots[i].job.IsEmpty() && name == request.servers[i].service.serviceName) {
        slots[i].job = job;
        break;
      }
  }
}

void HBackgroundDicomSender::WaitForJobResults(int32_t taskId, const HDicomBackgroundTaskParam& request,
                                               HDicomSendToTransProxy& transaction, HDicomSendToNotify& receiver,
                                               IDcmJobCtrl& jobs, std::vector<JobSlot>& slots,
                                               const std::function<void()>& look) {
  // A leaf per server whose job has yet to end (a retry waits for the jobs
  // it restarted alone).
  std::vector<std::unique_ptr<ServerLeaf>> leaves;
  for (size_t i = 0; i < slots.size() && i < request.servers.size(); ++i) {
    if (slots[i].state == HDicomSendLeaf::Success || slots[i].state == HDicomSendLeaf::Failed) continue;
    const std::string name = request.servers[i].service.serviceName;
    leaves.push_back(std::make_unique<ServerLeaf>(*this, taskId, i, name, slots[i], jobs));
    receiver.AddLeaf(name, leaves.back().get());
  }
  HDicomSendToNotify::WaitHooks hooks;
  hooks.onStorageDone = [&](const HDicomSendToNotifyMsg& info) { transaction.OnStorageDone(info); };
  hooks.keepWaiting = [this] { return m_running.load(); };
  hooks.look = look;
  hooks.silentTicks = kSilentLimitSeconds * kTicksPerSecond;
  receiver.WaitForResult(hooks);
}

void HBackgroundDicomSender::RunSend(int32_t taskId, HDicomBackgroundTaskParam& request,
                                     const std::function<void()>& look) {
  UpdateTask(taskId, [](HDicomSendTask& t) { t.state = HDicomSendTask::Running; });
  const auto fail = [&](const std::string& text) {
    UpdateTask(taskId, [&](HDicomSendTask& t) {
      t.state = HDicomSendTask::Failed;
      t.text = text;
      for (HDicomSendLeaf& leaf : t.leaves)
        if (leaf.state != HDicomSendLeaf::Success) {
          leaf.state = HDicomSendLeaf::Failed;
          if (leaf.text.empty()) leaf.text = text;
        }
    });
  };
  const ForgetCancels forget{*this, taskId};
  // Every row cancelled while the send waited in the queue: nothing is
  // made or sent.
  if (CheckPauseStop(taskId, request)) {
    fail("Cancelled");
    return;
  }
  IDcmFrameworkModule* module = DcmInterfaceFactory::GetInstance().GetFrameworkModule();
  IDcmTransactionCtrl* ctrl = DcmInterfaceFactory::GetInstance().GetTransactionCtrl();
  IDcmJobCtrl* jobs = DcmInterfaceFactory::GetInstance().GetJobCtrl();
  if (!module || !module->IsInitialized() || !ctrl || !jobs) {
    fail("DICOM service not started");
    return;
  }

  // What the send holds, in the order it goes: the files that are
  // instances already, those made from the exam's pictures, then the report
  // (a file of the task's own folder).
  HDicomExamAttributes::MakeExamUids(request.exam);
  const std::string folder = WorkFolder(taskId);
  HFileUtil::DeleteFolder(folder.c_str(), nullptr, nullptr);
  std::vector<std::string> ready;
  std::vector<size_t> toMake;
  for (size_t i = 0; i < request.files.size(); ++i) {
    const int32_t type = i < request.types.size() ? request.types[i] : -1;
    if (!Sendable(request, i)) continue;
    if (type == 16 || type == 17) ready.push_back(request.files[i]);
    else toMake.push_back(i);
  }
  // The report goes beside the images; without one they still go, and the
  // task says why. Made first, so that the count is known.
  std::string reportPath;
  if (request.structuredReport) {
    const std::string path = folder + "\\report.dcm";
    std::string error;
    if (HDicomStructuredReport::WriteInstance(request.exam, *request.structuredReport, path, error))
      reportPath = path;
    else
      UpdateTask(taskId, [&](HDicomSendTask& t) { t.text = error; });
  }
  auto* images = new HStagedInstances();
  images->AddReady(ready);
  images->Expect(static_cast<int32_t>(toMake.size()) + (reportPath.empty() ? 0 : 1));
  const int32_t count = images->Expected();
  UpdateTask(taskId, [&](HDicomSendTask& t) { t.instances = count; });

  // One transaction, a storage job per server; this sender is its
  // registered receiver.
  const std::vector<DcmRemoteConfig>& all = request.servers;
  bool media = !all.empty();
  for (const DcmRemoteConfig& c : all) media = media && c.service.serviceType == DcmFrmDataStruct::MediaStorageSCP;
  // A held send has a receiver of its own: it runs beside the worker's.
  std::unique_ptr<HOperationSystem::HEvent> ownWake;
  std::unique_ptr<HDicomSendToNotify> ownReceiver;
  if (request.runByTask) {
    ownWake = std::make_unique<HOperationSystem::HEvent>(false, true);
    ownReceiver = media ? std::make_unique<HDicomDirInfoNotify>(*ownWake) : std::make_unique<HDicomSendToNotify>(*ownWake);
  }
  HDicomSendToNotify& receiver = ownReceiver ? *ownReceiver : media ? m_mediaReports : m_reports;
  DcmFrmDataStruct::DcmInfoNotify* registered = ownReceiver ? nullptr : this;
  std::unique_ptr<HDicomSendToTransProxy> transaction;
  if (request.wholeExam) {
    auto exam = std::make_unique<HDicomSendToExamTransProxy>(*ctrl, receiver, request, registered);
    _DICOM_EXAM_NODE node;
    node.archiveFolder = request.archiveFolder;
    node.patientIndex = request.exam.record.basic->TAG_PatientIndex;
    node.studyIndex = request.exam.record.study->TAG_StudyIndex;
    node.seriesIndex = request.exam.record.series->TAG_SeriesIndex;
    if (!reportPath.empty()) node.srInstanceUid = request.structuredReport->identity.sopInstanceUid;
    exam->RememberExam(node);
    transaction = std::move(exam);
  } else {
    transaction = std::make_unique<HDicomSendToFileTransProxy>(*ctrl, receiver, request, registered);
  }
  const auto release = [&] {
    transaction->Release();
    HFileUtil::DeleteFolder(folder.c_str(), nullptr, nullptr);
  };
  const bool cancelled = CheckPauseStop(taskId, request);
  const bool configured = transaction->IsConfigured();
  if (count == 0 || cancelled || !transaction->Commit(images)) {
    // A commit takes the instances whether it answers true or not.
    if (count == 0 || cancelled) delete images;
    release();
    fail(count == 0   ? GetTaskErrorText(7)
         : cancelled  ? "Cancelled"
         : !configured ? GetTaskErrorText(5)
                       : GetTaskErrorText(17));
    return;
  }

  // The jobs send while the rest are made. The transaction holds the
  // instances until it is released, which comes after their end.
  std::string making;
  const std::vector<HDicomInstanceRequest> files = InstanceRequests(request, toMake);
  int32_t prepared = 0;
  if (request.runByTask) {
    prepared = PrepareImageNodesWithProgress(*this, taskId, request, files, *images, look, making);
  } else {
    // The sender's own worker: its rows follow the count of files made,
    // and a stop or the rows' cancels end the making after the file under
    // way.
    prepared = HDicomExamObjects::PrepareImageNodes(
        request.exam, files, [&](std::unique_ptr<DcmDataset> made) { return images->Add(std::move(made)); },
        [&](int32_t done, int32_t total, std::atomic<bool>* cancel) {
          if (CheckPauseStop(taskId, request)) cancel->store(true);
          else ReportPrepareProgress(taskId, done, total);
        },
        making);
  }
  if (prepared == 1) making = "Cancelled";
  else if (prepared != 0 && making.empty()) making = GetTaskErrorText(7);
  if (making.empty() && !reportPath.empty() && !images->Add(reportPath)) making = GetTaskErrorText(7);
  images->End();
  if (!making.empty()) {
    // The jobs waiting for what was not made fail at once.
    release();
    fail(making);
    return;
  }

  // Each server's job: its final state, or a retry while tries are left.
  std::vector<JobSlot> slots(all.size());
  AssignJobIds(transaction->GetId(), request, slots);
  WaitForJobResults(taskId, request, *transaction, receiver, *jobs, slots, look);

  KeptTransaction sent;
  sent.taskId = taskId;
  sent.wake = std::move(ownWake);
  sent.receiver = std::move(ownReceiver);
  sent.transaction = std::move(transaction);
  sent.request = std::move(request);
  sent.slots = std::move(slots);
  sent.media = media;
  sent.folder = folder;
  EndWait(std::move(sent), *jobs);
}

void HBackgroundDicomSender::ReleaseKept(KeptTransaction& kept) {
  if (!kept.transaction) return;
  kept.transaction->Release();
  kept.transaction.reset();
  HFileUtil::DeleteFolder(kept.folder.c_str(), nullptr, nullptr);
}

void HBackgroundDicomSender::EndWait(KeptTransaction sent, IDcmJobCtrl& jobs) {
  const int32_t taskId = sent.taskId;
  std::vector<JobSlot>& slots = sent.slots;
  // Whatever did not end here is ended: cancelled, and the task says why.
  const bool stopped = !m_running.load();
  for (size_t i = 0; i < slots.size(); ++i) {
    if (slots[i].state == HDicomSendLeaf::Success || slots[i].state == HDicomSendLeaf::Failed) continue;
    if (!slots[i].job.IsEmpty()) jobs.CancelJob(slots[i].job);
    slots[i].state = HDicomSendLeaf::Failed;
    UpdateTask(taskId, [&](HDicomSendTask& t) {
      t.leaves[i].state = HDicomSendLeaf::Failed;
      t.leaves[i].text = stopped ? "Cancelled" : GetTaskErrorText(15);
    });
  }
  bool allOk = true, retriable = false;
  for (const JobSlot& s : slots) {
    allOk = allOk && s.state == HDicomSendLeaf::Success;
    retriable = retriable || (s.state == HDicomSendLeaf::Failed && !s.cancelled && !s.job.IsEmpty());
  }
  // A send of the sender's own restarts its failed jobs, after their
  // servers' interval, while their Maximum Retries allow, as a user's Retry
  // does (a task tree's retries go through the task manager); the task
  // stays under way until no retry is left.
  PendingRetry again{taskId, {}, true, 0};
  int32_t waitSeconds = 0;
  if (retriable && !stopped && !sent.request.runByTask)
    for (size_t i = 0; i < slots.size() && i < sent.request.servers.size(); ++i) {
      JobSlot& s = slots[i];
      const DcmRemoteConfig& server = sent.request.servers[i];
      if (s.state != HDicomSendLeaf::Failed || s.cancelled || s.job.IsEmpty() || s.tries >= server.service.maxRetries)
        continue;
      ++s.tries;
      again.servers.insert(server.service.serviceName);
      waitSeconds = std::max(waitSeconds, server.service.intervalSeconds);
    }
  if (!again.servers.empty()) {
    UpdateTask(taskId, [&](HDicomSendTask& t) {
      for (size_t i = 0; i < t.leaves.size() && i < slots.size(); ++i)
        if (again.servers.count(t.leaves[i].server) != 0 && slots[i].state == HDicomSendLeaf::Failed) {
          t.leaves[i].state = HDicomSendLeaf::Waiting;
          t.leaves[i].text.clear();
          t.leaves[i].tries = slots[i].tries;
          t.leaves[i].progress = 0;
        }
    });
    again.dueMs = HOperationSystem::GetMonotonicClock().NowMs() + int64_t(std::max(0, waitSeconds)) * 1000;
    {
      HOperationSystem::HLockGuard hold(m_lock);
      m_kept[taskId] = std::move(sent);
      m_retries.push_back(std::move(again));
    }
    m_wake.Set();
    return;
  }
  if (retriable && !stopped) {
    // Kept before the task says it failed: a retry asked at once finds it.
    HOperationSystem::HLockGuard hold(m_lock);
    m_kept[taskId] = std::move(sent);
  } else {
    ReleaseKept(sent);
  }
  UpdateTask(taskId, [&](HDicomSendTask& t) { t.state = allOk ? HDicomSendTask::Done : HDicomSendTask::Failed; });
}

bool HBackgroundDicomSender::HasAnyJob(int32_t taskId) {
  HOperationSystem::HLockGuard hold(m_lock);
  const auto kept = m_kept.find(taskId);
  if (kept == m_kept.end()) return false;
  for (const JobSlot& s : kept->second.slots)
    if (s.state == HDicomSendLeaf::Failed && !s.cancelled && !s.job.IsEmpty()) return true;
  return false;
}

bool HBackgroundDicomSender::RetryServers(int32_t taskId, const std::vector<std::string>& servers) {
  if (!m_running.load() || servers.empty()) return false;
  {
    HOperationSystem::HLockGuard hold(m_lock);
    const auto kept = m_kept.find(taskId);
    if (kept == m_kept.end()) return false;
    // An automatic restart already waits for its interval: the rows it
    // restarts are the ones asked for, and a second would find no
    // transaction left to restart.
    if (std::any_of(m_retries.begin(), m_retries.end(), [&](const PendingRetry& r) { return r.taskId == taskId; }))
      return true;
    std::set<std::string> names(servers.begin(), servers.end());
    if (kept->second.request.runByTask) m_heldRetries[taskId] = std::move(names);
    else m_retries.push_back({taskId, std::move(names), false, 0});
  }
  // Queued again at once: whoever watches the task waits for the retry,
  // not for the outcome it had.
  UpdateTask(taskId, [&](HDicomSendTask& t) {
    t.state = HDicomSendTask::Queued;
    for (HDicomSendLeaf& leaf : t.leaves)
      if (leaf.state == HDicomSendLeaf::Failed &&
          std::find(servers.begin(), servers.end(), leaf.server) != servers.end()) {
        leaf.state = HDicomSendLeaf::Waiting;
        leaf.text.clear();
        leaf.tries = 0;
        leaf.progress = 0;
      }
  });
  m_wake.Set();
  return true;
}

void HBackgroundDicomSender::RunRetry(int32_t taskId, const std::set<std::string>& servers,
                                      const std::function<void()>& look, bool automatic) {
  const ForgetCancels forget{*this, taskId};
  const std::set<std::string> cancelled = CancelsOf(taskId);
  KeptTransaction kept;
  {
    HOperationSystem::HLockGuard hold(m_lock);
    const auto it = m_kept.find(taskId);
    if (it != m_kept.end()) {
      kept = std::move(it->second);
      m_kept.erase(it);
    }
  }
  IDcmJobCtrl* jobs = DcmInterfaceFactory::GetInstance().GetJobCtrl();
  if (!kept.transaction || !jobs) {
    // Cleared meanwhile: the rows say the retry did not run.
    UpdateTask(taskId, [&](HDicomSendTask& t) {
      t.state = HDicomSendTask::Failed;
      for (HDicomSendLeaf& leaf : t.leaves)
        if (leaf.state == HDicomSendLeaf::Waiting) {
          leaf.state = HDicomSendLeaf::Failed;
          leaf.text = "Failed";
        }
    });
    if (kept.transaction) ReleaseKept(kept);
    return;
  }
  UpdateTask(taskId, [](HDicomSendTask& t) { t.state = HDicomSendTask::Running; });
  HDicomSendToNotify& receiver = kept.receiver ? *kept.receiver : kept.media ? m_mediaReports : m_reports;
  kept.transaction->Await();
  const std::vector<DcmRemoteConfig>& all = kept.request.servers;
  for (size_t i = 0; i < kept.slots.size() && i < all.size(); ++i) {
    JobSlot& s = kept.slots[i];
    if (s.state != HDicomSendLeaf::Failed || servers.count(all[i].service.serviceName) == 0) continue;
    // A row cancelled while its restart waited for the interval is not
    // restarted.
    if (cancelled.count(all[i].service.serviceName) != 0) {
      s.cancelled = true;
      UpdateTask(taskId, [&](HDicomSendTask& t) {
        if (i >= t.leaves.size()) return;
        t.leaves[i].state = HDicomSendLeaf::Failed;
        t.leaves[i].text = "Cancelled";
      });
      continue;
    }
    // A retry the user asked for counts its automatic tries from 0 again.
    if (!automatic) s.tries = 0;
    const bool restarted = !s.job.IsEmpty() && jobs->RetryJob(s.job);
    s.state = restarted ? HDicomSendLeaf::Waiting : HDicomSendLeaf::Failed;
    if (!restarted)
      UpdateTask(taskId, [&](HDicomSendTask& t) {
        if (i < t.leaves.size()) {
          t.leaves[i].state = HDicomSendLeaf::Failed;
          t.leaves[i].text = "Failed";
        }
      });
  }
  WaitForJobResults(taskId, kept.request, *kept.transaction, receiver, *jobs, kept.slots, look);
  EndWait(std::move(kept), *jobs);
}

bool HBackgroundDicomSender::RunHeld(int32_t taskId, const std::function<void()>& look) {
  std::optional<HDicomBackgroundTaskParam> send;
  std::optional<std::set<std::string>> retry;
  {
    HOperationSystem::HLockGuard hold(m_lock);
    // Counted under the lock that Stop reads it by: once Stop has seen no
    // run under way, none starts.
    if (!m_running.load()) return false;
    if (const auto r = m_heldRetries.find(taskId); r != m_heldRetries.end()) {
      retry = std::move(r->second);
      m_heldRetries.erase(r);
    } else if (const auto h = m_heldSends.find(taskId); h != m_heldSends.end()) {
      send = std::move(h->second);
      m_heldSends.erase(h);
    } else {
      return false;
    }
    ++m_heldRuns;
  }
  if (retry) RunRetry(taskId, *retry, look);
  else RunSend(taskId, *send, look);
  {
    HOperationSystem::HLockGuard hold(m_lock);
    --m_heldRuns;
  }
  m_heldRunEnded.Set();
  return true;
}

void HBackgroundDicomSender::DropHeld(int32_t taskId) {
  bool send = false, retry = false;
  {
    HOperationSystem::HLockGuard hold(m_lock);
    send = m_heldSends.erase(taskId) != 0;
    retry = m_heldRetries.erase(taskId) != 0;
  }
  if (!send && !retry) return;
  // Nothing of it runs: its rows say so, never "waiting" or "sent".
  UpdateTask(taskId, [&](HDicomSendTask& t) {
    t.state = HDicomSendTask::Failed;
    if (send) t.text = "Cancelled";
    for (HDicomSendLeaf& leaf : t.leaves)
      if (send ? leaf.state != HDicomSendLeaf::Success : leaf.state == HDicomSendLeaf::Waiting) {
        leaf.state = HDicomSendLeaf::Failed;
        leaf.text = send ? "Cancelled" : "Failed";
      }
  });
}
