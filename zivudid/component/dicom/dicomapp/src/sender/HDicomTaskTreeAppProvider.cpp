#include "zivudid/component/dicom/dicomapp/src/sender/HDicomTaskTreeAppProvider.h"

#include "zivudid/component/dicom/dicomapp/src/sender/HDcmAppFactory.h"
#include "zivudid/component/dicom/dicomapp/src/sender/HDicomSendToTask.h"
#include "zivudid/component/dicom/dicomapp/src/settings/HDcmPrtTaskErrorDlg.h"
#include "zivudid/framework/commontool/tasks/HTaskMng.h"
#include "zivudid/component/dicom/dicomapp/src/HDcmFile.h"
#include "zivudid/component/dicom/dicomapp/src/HDicomAppToolkit.h"
#include "zivudid/component/dicom/dicomapp/src/mpps/HDiscontinuationReasonDialog.h"
#include "zivudid/component/dicom/dicomapp/src/mpps/HMppsRequests.h"
#include "zivudid/component/dicom/dicomapp/src/mpps/HMppsSender.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <memory>

#include "src/kernel/HEnvironmentConfig.h"
#include "zivudid/application/preset/HDicomPresets.h"
#include "zivudid/component/dicom/dicomapp/src/sender/HBackgroundDicomSender.h"
#include "zivudid/component/dicom/dicomapp/src/sender/HDicomSettingsSnapshot.h"
#include "zivudid/component/dicom/dicomapp/src/sender/HStorageCommitment.h"
#include "zivudid/component/dicom/dicomapp/src/worklist/HWorkListDataLayer.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmItem.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmLog/DcmStatus.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmULService/DcmFileService.h"
#include "zivudid/component/patient/HPatientArchives.h"
#include "zivudid/component/patient/HPatientRecord.h"
#include "zivudid/component/patient/HSendToManagerEx.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/commontool/tasks/HFileTool.h"
#include "zivudid/framework/simulator/HAbstractScreen.h"
#include "zivudid/framework/widgets/HHelpBarResManager.h"
#include "zivudid/peripheral/file/HHostPath.h"

namespace {

constexpr int32_t kStorage = 3;

// A clip has no place on a film: it is left out of a print.
bool IsClipOffFilm(int32_t type) { return type == 2 || type == 17; }

std::unique_ptr<HDicomTaskTreeAppProvider> g_provider;

// The help bar says a cine is being made into DICOM while the replay holds
// the screen, drawn at once since the replay keeps the loop from painting.
class HPreparingMessage {
 public:
  HPreparingMessage() {
    if (ShowHelpBarText(&m_sender, Translate(HDicomTaskTreeAppProvider::kPreparingText)) != 0)
      m_sender.SendMail(SCREEN_OBJECT_ID, SCREEN_MAIL_REPAINT_TICK, 0, 0);
  }
  ~HPreparingMessage() { ClearHelpBarText(&m_sender); }
  HPreparingMessage(const HPreparingMessage&) = delete;
  HPreparingMessage& operator=(const HPreparingMessage&) = delete;

 private:
  HObject m_sender;
};

// The archive's row of a saved file (an empty record when it lists none).
HExamFileRecord SavedFileRecord(HPatientArchives* archives, const HPatientQueryRecord& query,
                                const std::string& path) {
  HExamFileRecord file;
  const size_t slash = path.find_last_of('\\');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  return archives->LoadExamFileRecord(query, name.c_str(), file) ? file : HExamFileRecord();
}

// The SOP instance UID the archive gave a saved file ("" when it has none).
std::string SavedSopUid(HPatientArchives* archives, const HPatientQueryRecord& query, const std::string& path) {
  return SavedFileRecord(archives, query, path).TAG_SOPInstanceUID;
}

}  // namespace

// By its name; a DICOM file, or one whose name says nothing, is read: more
// than one frame makes it a multi-frame object. A file of no known name
// that is no DICOM file stays unknown, and no server is sent it.
int32_t SavedFileType(const std::string& path) {
  const int32_t type = GetFileTypeByExtension(path.c_str());
  if (type != 16 && type != 28) return type;
  std::string frames;
  bool instance = false;
  if (!ReadDicomNumberOfFrames(path.c_str(), frames, &instance) || !instance) return type == 28 ? 28 : 16;
  return std::strtol(frames.c_str(), nullptr, 10) > 1 ? 17 : 16;
}

namespace {

// One saved file of an exam as the instance a send to a server would carry:
// the same record, device values, UIDs and number.
bool ConvertSavedFile(const HPatientQueryRecord& exam, const std::string& source, const std::string& target,
                      std::string& error, HDicomWriteFailure& failure) {
  HPatientArchivesManager* manager = HPatientArchivesManager::Instance();
  HPatientArchives* archives = exam.archiveFolder.empty() ? manager->GetCurrentArchives(nullptr)
                                                          : manager->GetArchivesByPath(exam.archiveFolder.c_str(), nullptr);
  if (!archives) {
    error = "The Study does not exist";
    return false;
  }
  HDicomExamContext context;
  HDicomInstanceRequest request;
  std::vector<std::string> files;
  const bool loaded = LoadPatientRecord(archives, exam, context.record);
  if (loaded) {
    archives->GetStudyImageFiles(exam, files, nullptr);
    const HExamFileRecord saved = SavedFileRecord(archives, exam, source);
    request.sopInstanceUid = saved.TAG_SOPInstanceUID;
    request.savedAt = saved.TAG_ImgSavedDateTime;
  }
  manager->ReleaseArchives(archives);
  if (!loaded) {
    error = "The Study does not exist";
    return false;
  }
  request.sourcePath = source;
  request.fileType = SavedFileType(source);
  request.targetPath = target;
  request.instanceNumber = context.record.series->TAG_MaxImgInstanceNumber + 1 +
                           static_cast<int32_t>(std::find(files.begin(), files.end(), source) - files.begin());
  if (request.fileType != 2 && !HDicomExamObjects::HasInstanceKind(request.fileType)) {
    error = SendConvertErrorText(12);
    return false;
  }
  HDicomSettingsSnapshot::RefreshSettingsSnapshot();
  HDicomSettingsSnapshot::GetSettingsSnapshot(context.device);
  HDicomExamAttributes::MakeExamUids(context);
  if (request.fileType != 2) return HDicomExamObjects::WriteInstance(context, request, error, &failure);
  const HDicomCineReplayer replay = HDicomExamObjects::GetCineReplayer();
  HDicomCineFrames cine;
  {
    const HPreparingMessage preparing;
    if (!replay || !replay(source, cine)) {
      error = SendConvertErrorText(11);
      return false;
    }
  }
  if (cine.frames.empty()) {
    error = SendConvertErrorText(10);
    return false;
  }
  return HDicomExamObjects::WriteCineInstance(context, request, cine, error, &failure);
}

// The send's worker waits while the application thread, which alone reads
// the settings and shows a cine, makes the file.
class HDicomFileConversion : public HTaskMessage {
 public:
  HDicomFileConversion(const HPatientQueryRecord& exam, const std::string& source, const std::string& target)
      : m_exam(exam), m_source(source), m_target(target) {}
  void Execute() override { converted = ConvertSavedFile(m_exam, m_source, m_target, error, failure); }
  bool converted = false;
  std::string error;
  HDicomWriteFailure failure;

 private:
  const HPatientQueryRecord& m_exam;
  const std::string& m_source;
  const std::string& m_target;
};

}  // namespace

bool HDicomTaskTreeAppProvider::ConvertFileToDicom(const HPatientQueryRecord& exam, const std::string& source,
                                                   const std::string& target, std::string& error,
                                                   HDicomWriteFailure& failure) {
  failure = HDicomWriteFailure();
  if (IsApplicationThread()) return ConvertSavedFile(exam, source, target, error, failure);
  HDicomFileConversion conversion(exam, source, target);
  if (!HTaskMsgManager::Submit(&conversion, true) || conversion.GetOutcome() != HTaskMessage::OUTCOME_DONE) {
    error = "Cancelled";
    return false;
  }
  error = conversion.error;
  failure = conversion.failure;
  return conversion.converted;
}

void HDicomTaskTreeAppProvider::Install() {
  if (g_provider) return;
  g_provider = std::make_unique<HDicomTaskTreeAppProvider>();
  SetDicomAppFactory(std::make_shared<HDcmAppFactory>());
  GetDicomAppFactory()->GetBackgroundSender()->Start();
  HDicomAppInterface::SetInstance(g_provider.get());
}

void HDicomTaskTreeAppProvider::Uninstall() {
  if (!g_provider) return;
  if (HDicomAppInterface::GetInstance() == g_provider.get()) HDicomAppInterface::SetInstance(nullptr);
  HBackgroundDicomSender::GetInstance().Stop();
  // The commitment worker ends before the framework it asks: joined, and
  // its queue dropped only then.
  if (!FinishBackgroundServices()) AbortStorageCommitment();
  // After the senders' threads have ended: none of them makes an instance
  // any more.
  ReleaseDicomApp();
  g_provider.reset();
  HDicomSettingsSnapshot::ReleaseSettingsSnapshot();
}

HDicomTaskTreeAppProvider* HDicomTaskTreeAppProvider::Installed() { return g_provider.get(); }

bool HDicomTaskTreeAppProvider::FinishBackgroundServices(int32_t waitTicks) {
  // Its exchanges end before the library they use.
  HMppsSender::DestroyInstance();
  HSCBackgroundSender& commitments = HSCBackgroundSender::GetInstance();
  if (!commitments.StopWorker(waitTicks)) return false;
  commitments.ReleaseWorker();
  return true;
}

void HDicomTaskTreeAppProvider::AbortStorageCommitment() {
  HSCBackgroundSender& commitments = HSCBackgroundSender::GetInstance();
  commitments.AbortWorker();
  commitments.ReleaseWorker();
}

std::unique_ptr<HWorkListDataLayer> HDicomTaskTreeAppProvider::CreateWorklistDataLayer(int32_t limit,
                                                                                    std::function<void()> ended,
                                                                                    std::string storeFolder) {
  return std::make_unique<HWorkListDataLayer>(limit, std::move(ended), std::move(storeFolder));
}

bool HDicomTaskTreeAppProvider::ReportExamEvent(const HPatientRecord& record, int32_t event) {
  return SendMppsToDefaultServers(record, event);
}

bool HDicomTaskTreeAppProvider::SendMppsToDefaultServers(const HPatientRecord& record, int32_t event) {
  // Only with a default MPPS server and the archive open.
  if (!HDicomAppToolkit::GetInstance().HasDefaultServers(7)) return false;
  HPatientArchivesManager* manager = HPatientArchivesManager::Instance();
  HPatientArchives* archives = manager->GetCurrentArchives(nullptr);
  if (!archives) return false;
  HPatientQueryRecord query;
  query.patientIndex = record.basic->TAG_PatientIndex;
  query.studyIndex = record.study->TAG_StudyIndex;
  query.seriesIndex = record.series->TAG_SeriesIndex;
  HPatientInfoEx info;
  archives->LoadRecordTrees(query, info);
  // A cancelled exam's step says why; the user is asked only when a step
  // is there to be discontinued.
  std::string code, meaning;
  if (event == HMppsSender::EXAM_CANCELLED && !record.series->TAG_MPPSSOPInstanceUID.empty() &&
      AskDiscontinuationReason(code, meaning))
    SetDiscontinuationReason(info, code, meaning);
  // The files the exam saved, for the step that ends it.
  std::vector<std::string> paths;
  std::vector<int32_t> types;
  std::vector<HMppsImage> images;
  archives->GetStudyImageFiles(query, paths, &types);
  for (size_t i = 0; i < paths.size() && i < types.size(); ++i)
    images.push_back({types[i], SavedSopUid(archives, query, paths[i])});
  const bool sent = HMppsSender::GetInstance().Send(record, info, event, &images);
  // The performed step's ID stays with the exam; a failure to keep it
  // changes nothing of the request.
  if (sent) archives->SaveExamInfoTrees(info, nullptr);
  manager->ReleaseArchives(archives);
  return sent;
}

bool HDicomTaskTreeAppProvider::ExamHasFiles(const HPatientQueryRecord& query, const std::string& archiveFolder) {
  HPatientArchivesManager* manager = HPatientArchivesManager::Instance();
  HPatientArchives* archives = archiveFolder.empty() ? manager->GetCurrentArchives(nullptr)
                                                     : manager->GetArchivesByPath(archiveFolder.c_str(), nullptr);
  if (!archives) return false;
  std::vector<std::string> files;
  archives->GetStudyImageFiles(query, files, nullptr);
  manager->ReleaseArchives(archives);
  return !files.empty();
}

bool HDicomTaskTreeAppProvider::ExamHasFiles(const HPatientQueryRecord& exam) {
  return !exam.files.empty() || ExamHasFiles(exam, exam.archiveFolder);
}

namespace {
// The box is modal: an ask that comes while it is up adds no second one.
std::atomic<bool> g_noImageFileShown{false};

void SayNoImageFile() {
  if (g_noImageFileShown.exchange(true)) return;
  ShowMessageBox(Translate(HDicomTaskTreeAppProvider::kNoImageFile), Translate("Information"));
  g_noImageFileShown.store(false);
}
}  // namespace

bool HDicomTaskTreeAppProvider::CheckSelectedExams(const std::vector<HPatientQueryRecord>& exams) {
  const auto without = static_cast<size_t>(
      std::count_if(exams.begin(), exams.end(), [](const HPatientQueryRecord& exam) { return !ExamHasFiles(exam); }));
  if (without > 0) SayNoImageFile();
  return without < exams.size();
}

bool HDicomTaskTreeAppProvider::GetDefaultServers(int32_t kind, std::vector<std::string>& servers) {
  servers.clear();
  HDicomAppToolkit::GetInstance().GetDefaultServerNames(kind, servers);
  return !servers.empty();
}

bool HDicomTaskTreeAppProvider::IsMultiFrameDicomFile(const char* path) { return DicomFileNamesItsFrames(path); }

bool HDicomTaskTreeAppProvider::PrepareRequest(const HPatientQueryRecord& query, const std::string& archiveFolder,
                                               HDicomBackgroundTaskParam& request, int32_t* clipsLeftOut) {
  HPatientArchivesManager* manager = HPatientArchivesManager::Instance();
  HPatientArchives* archives = archiveFolder.empty() ? manager->GetCurrentArchives(nullptr)
                                                     : manager->GetArchivesByPath(archiveFolder.c_str(), nullptr);
  if (!archives) return false;
  const bool loaded = LoadPatientRecord(archives, query, request.exam.record);
  // What a worklist entry scheduled goes into every image of the exam.
  if (loaded) archives->LoadRecordTrees(query, request.exam.trees);
  if (loaded && request.files.empty()) archives->GetStudyImageFiles(query, request.files, &request.types);
  if (clipsLeftOut && loaded) {
    std::vector<std::string> stills;
    std::vector<int32_t> types;
    for (size_t i = 0; i < request.files.size() && i < request.types.size(); ++i) {
      if (IsPrintableFileType(request.types[i])) {
        stills.push_back(request.files[i]);
        types.push_back(request.types[i]);
      }
      if (IsClipOffFilm(request.types[i])) ++*clipsLeftOut;
    }
    request.files = std::move(stills);
    request.types = std::move(types);
  }
  // The instances keep the UIDs the archive gave the files, and are dated
  // when the files were saved.
  for (const std::string& path : request.files) {
    const HExamFileRecord saved = loaded ? SavedFileRecord(archives, query, path) : HExamFileRecord();
    request.sopUids.push_back(saved.TAG_SOPInstanceUID);
    request.savedTimes.push_back(saved.TAG_ImgSavedDateTime);
  }
  // The structured report, when a server asks for one, is read here with
  // the exam's measurements and made by the worker. Only a whole exam
  // carries it: chosen files (a save sent as it is made) go alone.
  bool wantsReport = false;
  for (const DcmFrmDataStruct::DcmRemoteConfig& c : request.servers) wantsReport |= c.service.srEnabled;
  if (loaded && wantsReport && request.wholeExam)
    request.structuredReport =
        HDicomStructuredReport::Prepare(*archives, query, request.exam.record, request.types, request.sopUids);
  manager->ReleaseArchives(archives);
  if (!loaded) return false;
  // A cine goes as the program shows it: replayed here, on the application
  // thread, before the send leaves for the worker. A cine that cannot be
  // shown fails the send; one without a save area is left out.
  request.cines.assign(request.files.size(), nullptr);
  // A cine saved just now is taken from the frozen cine memory that still
  // holds it; the file is replayed only when the memory has it no more.
  const HDicomCineReplayer replay = HDicomExamObjects::GetCineReplayer();
  const HDicomCineReplayer live = query.fromLiveCine ? HDicomExamObjects::GetLiveCineCapture() : nullptr;
  for (size_t i = 0; i < request.files.size() && replay; ++i) {
    if (i >= request.types.size() || request.types[i] != 2) continue;
    auto cine = std::make_shared<HDicomCineFrames>();
    const HPreparingMessage preparing;
    if (live && live(request.files[i], *cine)) cine->live = true;
    else if (!replay(request.files[i], *cine)) return false;
    request.cines[i] = std::move(cine);
  }
  request.local = HDicomPresetCache::GetInstance().GetLocalConfig();
  // The device and site values as they stand when the send is asked for.
  HDicomSettingsSnapshot::RefreshSettingsSnapshot();
  HDicomSettingsSnapshot::GetSettingsSnapshot(request.exam.device);
  request.archiveFolder = archiveFolder;
  request.seriesIndex = query.seriesIndex;
  // Each storage server's commitment servers: those that name it, in the
  // order they are configured.
  for (const DcmFrmDataStruct::DcmRemoteConfig& c :
       HDicomPresetCache::GetInstance().GetServicesOfType(DcmFrmDataStruct::StorageCommitmentSCP))
    if (std::any_of(request.servers.begin(), request.servers.end(), [&](const DcmFrmDataStruct::DcmRemoteConfig& store) {
          return !AssociatedCommitmentServices(store, {c}).empty();
        }))
      request.commitments.push_back(c);
  return true;
}

int32_t HDicomTaskTreeAppProvider::QueueWatched(HDicomBackgroundTaskParam request) {
  // The storage servers are sent the request, the printers its stills in
  // a send of their own; the rows are those of the servers the files go to.
  HDicomBackgroundTaskParam print = HBackgroundDicomSender::TakePrintPart(request);
  // Through the installed factory: without it nothing is sent.
  const std::shared_ptr<const HDcmAppFactoryInterface> factory = GetDicomAppFactory();
  HBackgroundDicomSender* sender = factory ? factory->GetBackgroundSender() : nullptr;
  const bool whole = request.wholeExam;
  // The send's rows on the task screen: the common task worker sends it and
  // retries it; without its thread the send would hold up the asker, so no
  // tree is made, and the sender's own worker sends and retries it.
  HTaskMng* tasks = GetTaskMng();
  const bool watched = tasks->HasWorkerThread() && tasks->IsAddingEnabled();
  std::vector<HDicomSendPart> parts;
  for (HDicomBackgroundTaskParam* part : {&request, &print}) {
    if (!sender || part->servers.empty() || !HBackgroundDicomSender::SelectFiles(*part)) continue;
    part->runByTask = watched;
    HDicomBackgroundTaskParam kept = *part;
    const int32_t id = part == &request && whole ? sender->SendExam(std::move(*part)) : sender->SendFiles(std::move(*part));
    if (id != 0) parts.push_back({std::move(kept), id});
  }
  if (parts.empty()) return 0;
  const int32_t first = parts.front().senderTask;
  if (watched) {
    HDicomSendToTransObject* tree =
        whole ? static_cast<HDicomSendToTransObject*>(new HDicomSendExamTransObject(std::move(parts)))
              : new HDicomSendFileTransObject(std::move(parts));
    RunTaskStrategy(tree);
    // Refused, the tree is deleted, and lets go of the sends it held.
    tasks->AddTask(tree, nullptr);
  }
  return first;
}

bool HDicomTaskTreeAppProvider::SendExam(const HPatientQueryRecord& query, const char* archiveFolder) {
  return SendExamToDefaultServers(query, archiveFolder, true);
}

bool HDicomTaskTreeAppProvider::PrintExamOnDefaultPrinters(const HPatientQueryRecord& query, const char* archiveFolder) {
  return SendExamToDefaultServers(query, archiveFolder, false);
}

bool HDicomTaskTreeAppProvider::SendExamToDefaultServers(const HPatientQueryRecord& query, const char* archiveFolder,
                                                         bool withStorage) {
  m_lastTask = 0;
  HDicomBackgroundTaskParam request;
  if (withStorage) HDicomAppToolkit::GetInstance().GetDefaultRemoteConfigs(kStorage, request.servers);
  HDicomAppToolkit::GetInstance().GetDefaultRemoteConfigs(DcmFrmDataStruct::PrintSCP, request.servers);
  request.wholeExam = true;
  const std::string folder = archiveFolder ? archiveFolder : "";
  if (request.servers.empty()) {
    // An exam with images to send and nowhere to send them: the user is
    // told.
    if (ExamHasFiles(query, folder)) ShowErrorBox(Translate(kNoDefaultServer));
    return false;
  }
  if (!PrepareRequest(query, folder, request)) return false;
  m_lastTask = QueueWatched(std::move(request));
  return m_lastTask != 0;
}

// The files' archive types, read from their names (a DICOM file by its
// frames).
void HDicomTaskTreeAppProvider::AddFiles(const std::vector<std::string>& files, HDicomBackgroundTaskParam& request) {
  for (const std::string& path : files) {
    request.files.push_back(path);
    request.types.push_back(SavedFileType(path));
  }
}

bool HDicomTaskTreeAppProvider::SendFilesToServers(int32_t kind, const HPatientQueryRecord& files,
                                                   const std::vector<std::string>& servers) {
  m_lastTask = 0;
  if (files.files.empty()) return false;
  if (kind == DcmFrmDataStruct::PrintSCP) return PrintRecord(files, servers);
  if (kind != kStorage) return false;
  HDicomBackgroundTaskParam request;
  HDicomAppToolkit::GetInstance().GetServersByName(servers, kind, request.servers);
  if (request.servers.empty()) return false;
  AddFiles(files.files, request);
  if (!PrepareRequest(files, files.archiveFolder, request)) return false;
  m_lastTask = QueueWatched(std::move(request));
  return m_lastTask != 0;
}

bool HDicomTaskTreeAppProvider::PrintRecord(const HPatientQueryRecord& record, const std::vector<std::string>& servers) {
  // The stills go to the print sender, which puts them on the film being
  // filled; clips are left out before anything is replayed.
  HDicomBackgroundTaskParam request;
  HDicomAppToolkit::GetInstance().GetServersByName(servers, DcmFrmDataStruct::PrintSCP, request.servers);
  const std::shared_ptr<const HDcmAppFactoryInterface> factory = GetDicomAppFactory();
  HBackgroundDicomSender* sender = factory ? factory->GetBackgroundSender() : nullptr;
  if (!sender) return false;
  if (request.servers.empty()) return sender->PrintImage(request);
  int32_t clips = 0;
  AddFiles(record.files, request);
  if (!PrepareRequest(record, record.archiveFolder, request, &clips) || request.files.empty()) return false;
  // A selection with clips asks whether its stills go alone.
  if (clips > 0 && !ConfirmSingleFramePrint(static_cast<int32_t>(request.files.size()), clips)) return false;
  return sender->PrintImage(request);
}

bool HDicomTaskTreeAppProvider::SendExamsToServers(const std::vector<HPatientQueryRecord>& exams,
                                                   const std::vector<std::string>& storage,
                                                   const std::vector<std::string>& print) {
  m_lastTask = 0;
  // The selection is checked before any exam is prepared: exams without a
  // file are said once and left out.
  if (exams.empty() || !CheckSelectedExams(exams)) return false;
  std::vector<HPatientQueryRecord> withFiles;
  std::copy_if(exams.begin(), exams.end(), std::back_inserter(withFiles),
               [](const HPatientQueryRecord& exam) { return ExamHasFiles(exam); });
  // The printers chosen print the stills of each exam; chosen files with
  // clips among them ask first whether the stills go alone (Cancel leaves
  // the printers out).
  int32_t stills = 0, clips = 0;
  for (const HPatientQueryRecord& exam : withFiles)
    for (const std::string& file : exam.files) {
      const int32_t type = SavedFileType(file);
      stills += IsPrintableFileType(type);
      clips += IsClipOffFilm(type);
    }
  const bool printing = !print.empty() && (clips == 0 || ConfirmSingleFramePrint(stills, clips));
  std::vector<DcmFrmDataStruct::DcmRemoteConfig> servers;
  HDicomAppToolkit::GetInstance().GetServersByName(storage, kStorage, servers);
  if (printing) HDicomAppToolkit::GetInstance().GetServersByName(print, DcmFrmDataStruct::PrintSCP, servers);
  if (servers.empty()) return false;
  if (QueueExams(withFiles, servers, false)) return true;
  // The dialog has closed: without a word the user would take it for a send.
  if (!withFiles.empty()) ShowErrorBox(Translate(kNotQueued));
  return false;
}

bool HDicomTaskTreeAppProvider::QueueExams(const std::vector<HPatientQueryRecord>& exams,
                                           const std::vector<DcmFrmDataStruct::DcmRemoteConfig>& servers,
                                           bool sayEmpty) {
  int32_t queued = 0, empty = 0;
  for (const HPatientQueryRecord& exam : exams) {
    HDicomBackgroundTaskParam request;
    request.servers = servers;
    // Without chosen files the exam goes whole.
    request.wholeExam = exam.files.empty();
    AddFiles(exam.files, request);
    if (!PrepareRequest(exam, exam.archiveFolder, request)) continue;
    if (request.files.empty()) {
      ++empty;
      continue;
    }
    if (const int32_t task = QueueWatched(std::move(request))) {
      m_lastTask = task;
      ++queued;
    }
  }
  if (empty > 0 && sayEmpty) SayNoImageFile();
  return queued > 0;
}

DcmFrmDataStruct::DcmRemoteConfig HDicomTaskTreeAppProvider::MediaConfig(const std::string& target,
                                                                      bool attachViewer) {
  DcmFrmDataStruct::DcmRemoteConfig media;
  media.service.serviceType = DcmFrmDataStruct::MediaStorageSCP;
  std::snprintf(media.service.serviceName, sizeof(media.service.serviceName), "DICOMDIR");
  // The exam's report goes on the medium beside its images.
  media.service.srEnabled = true;
  media.service.maxRetries = 0;
  DcmFrmDataStruct::DcmMediaStorageParam& m = media.service.media;
  m.m_targetPath = target.substr(0, 2);
  std::string host;
  m.m_operationKind = HHostPath::ToHost(m.m_targetPath + "\\DICOMDIR", host) && std::filesystem::is_regular_file(host)
                          ? DcmFrmDataStruct::DcmMediaStorageParam::MEDIA_UPDATE
                          : DcmFrmDataStruct::DcmMediaStorageParam::MEDIA_CREATE;
  const char* config = HEnvironmentConfig::Instance().GetValue("DICOMCONFIG");
  if (config && *config) {
    const std::string folder = std::string(config) + "\\";
    m.m_pdiOption = 1;
    m.m_readmeSource = folder + "README.TXT";
    m.m_indexPageSource = folder + (attachViewer ? "INDEX.HTM" : "INDEXwithoutViewer.HTM");
    if (attachViewer) m.m_extraFolder = folder + "showcase";
  }
  return media;
}

bool HDicomTaskTreeAppProvider::ExportToMedia(const std::vector<HPatientQueryRecord>& exams, const std::string& target,
                                              bool attachViewer) {
  m_lastTask = 0;
  if (exams.empty() || target.size() < 2 || target[1] != ':') return false;
  // A disc that cannot take the file-set says why before anything is queued.
  if (!HDicomAppToolkit::GetInstance().CheckDisc(target[0])) return false;
  return QueueExams(exams, {MediaConfig(target, attachViewer)}, true);
}

bool HDicomTaskTreeAppProvider::GetServerNames(int32_t kind, std::vector<std::string>& servers) {
  servers.clear();
  for (const DcmFrmDataStruct::DcmRemoteConfig& c : HDicomPresetCache::GetInstance().GetServicesOfType(kind))
    servers.push_back(c.service.serviceName);
  return !servers.empty();
}
