#include "zivudid/component/patient/HPatientFileSaveStrategy.h"

#include "zivudid/component/patient/HPatientFileAgent.h"
#include "zivudid/component/patient/HPatientInterfaces.h"
#include "zivudid/component/patient/HPatientManager.h"
#include "zivudid/framework/commontool/tasks/HFileTool.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/framework/commontool/HToolkit.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/simulator/HAbstractScreen.h"

namespace {
constexpr size_t kMaxFolder = 255;
constexpr size_t kMaxPath = 256;
// The image area that screen pictures capture when asked for it alone.
constexpr int32_t kImageArea[4] = {36, 65, 699, 690};

HPatientFileHandlerInterface& Handler() { return GetPatientFileHandler(); }
HObject& Sender() { return *HPatientManager::Instance(); }

void ShowError(HInfoHandlerStrategy* reporter, const char* text) {
  if (reporter) reporter->ShowError(Translate(text));
}

// Shows a status text on the help bar; true when it is shown.
bool ShowStatus(const std::string& text) {
  return Sender().SendMail(HELP_BAR_MANAGER_ID, RES_MAIL_APPLY, 1, reinterpret_cast<intptr_t>(text.c_str())) != 0;
}

void ClearStatus(bool shown) {
  if (shown) Sender().SendMail(HELP_BAR_MANAGER_ID, RES_MAIL_RELEASE, 0, 0);
}

// Hands a query record to the patient application, which owns it from then
// on; without the application nothing would release it.
void PostToPatientApp(int32_t mail, HPatientQueryRecord* record) {
  if (!FindObjectById(kPatientAppObjectId)) {
    delete record;
    return;
  }
  Sender().PostMail(kPatientAppObjectId, mail, 0, reinterpret_cast<intptr_t>(record));
}

HPatientQueryRecord* QueryOf(const HExamFileRequest& request) {
  auto* record = new HPatientQueryRecord;
  record->patientIndex = request.patientIndex;
  record->studyIndex = request.studyIndex;
  record->seriesIndex = request.seriesIndex;
  record->archiveFolder = request.archiveFolder;
  record->files.push_back(request.filePath);
  return record;
}
}  // namespace

bool HPatientFileSaveStrategy::PrepareFileName(HExamFileRequest& request, int32_t type) {
  if ((type == 1 || type == 2) && !GetPatientManagerInterface().IsImagingFrozen())
    GetPatientManagerInterface().OnLiveImageSave();
  if (type == 27) return false;
  char stamp[32];
  MakeUniqueName(stamp, sizeof stamp);
  const std::string name = std::string(stamp) + GetFileTypeExtension(type);
  if (name.size() > 255) return false;
  request.filePath = name;
  m_fileName = name;
  return true;
}

bool HPatientFileSaveStrategy::WriteFile(const int32_t* captureArea, int32_t type, int32_t flags, const char* path,
                                         HInfoHandlerStrategy* reporter) {
  if (type == 1 || type == 2) return Handler().SaveOwnImageFile(captureArea, flags, path);
  int32_t receiver = -1;
  intptr_t second = -1;
  if (!Handler().FindFileFunction(type, 0, receiver, second) || receiver < 0 || second < 0) {
    ShowError(reporter, "File save failed.");
    return false;
  }
  if (type == 0 || type == 14 || type == 23) {
    auto writer = reinterpret_cast<HPatientFileHandlerInterface::Writer>(second);
    const int32_t* r = flags == 1 ? kImageArea : captureArea;
    return writer && writer(path, r[0], r[1], r[2], r[3]);
  }
  return Sender().SendMail(receiver, static_cast<int32_t>(second), 0, reinterpret_cast<intptr_t>(path)) != 0;
}

bool HPatientFileSaveStrategy::SaveLocally(int32_t type, HExamFileRequest& request, int32_t flags,
                                           const int32_t* captureArea, HInfoHandlerStrategy* reporter) {
  HHostArchiveSaveStrategy local;
  local.SetExamTypeText(m_examType.c_str());
  // The caller's value goes on as it came: for a cine it is the live kind,
  // and a frozen cine saved as a recording would not be the cine on screen.
  const bool ok = local.Save(type, request, flags, captureArea, reporter);
  m_fileName = ok ? local.GetFileName() : std::string();
  return ok;
}

bool HHostArchiveSaveStrategy::Save(int32_t type, HExamFileRequest& request, int32_t flags,
                                    const int32_t* captureArea, HInfoHandlerStrategy* reporter) {
  if (!Handler().CanSaveToHostArchive(type)) return false;
  const std::string folder = request.filePath;
  bool ok = folder.size() <= kMaxFolder && PrepareFileName(request, type);
  if (ok) {
    request.filePath = folder + "\\" + m_fileName;
    ok = request.filePath.size() <= kMaxPath;
  }
  if (ok) ok = WriteFile(captureArea, type, flags, request.filePath.c_str(), reporter);
  m_registered = true;
  if (!ok) m_fileName.clear();
  return ok;
}

bool HUSBSaveStrategy::Save(int32_t type, HExamFileRequest& request, int32_t flags, const int32_t* captureArea,
                            HInfoHandlerStrategy* reporter) {
  static bool saving = false;
  if (!Handler().CanSaveToUsb(type) || saving) return false;
  saving = true;
  bool ok = PrepareFileName(request, type);
  const std::string destination = ok ? Handler().GetRemovableDestination() : std::string();
  ok = ok && !destination.empty();
  if (ok && !FolderExists(destination.c_str()) && !CreateFolderPath(destination.c_str())) {
    ShowError(reporter, "Generate folder failed. No enough space or disk is in write-protect.");
    ok = false;
  }
  if (ok) {
    const bool shown = ShowStatus(std::string(Translate("Sending to")) + " " + destination);
    request.filePath = JoinPath(destination, m_fileName);
    ok = WriteFile(captureArea, type, flags, request.filePath.c_str(), reporter);
    m_registered = false;
    ClearStatus(shown);
  }
  saving = false;
  if (!ok) m_fileName.clear();
  return ok;
}

const char* HDcmStorageStrategy::StatusText(int32_t type) const {
  return IsStillImageFileType(type) ? "Sending the single frame image to DICOM storage server..."
                                    : "Sending the multi-frame image to DICOM storage server...";
}

bool HDcmStorageStrategy::Save(int32_t type, HExamFileRequest& request, int32_t flags, const int32_t* captureArea,
                               HInfoHandlerStrategy* reporter) {
  std::vector<std::string> servers;
  HDicomAppInterface::GetInstance()->GetDefaultServers(ServerKind(), servers);
  if (servers.empty()) {
    ShowError(reporter, "Please setup a default dicom server and try again.");
    return false;
  }
  if (!SaveLocally(type, request, flags, captureArea, reporter)) return false;
  const bool shown = ShowStatus(Translate(StatusText(type)));
  if (shown) Sender().SendMail(SCREEN_OBJECT_ID, SCREEN_MAIL_REPAINT_TICK, 0, 0);
  PostToPatientApp(SendMailId(), QueryOf(request));
  m_registered = true;
  ClearStatus(shown);
  return true;
}

bool HNetworkStorageSaveStrategy::Save(int32_t type, HExamFileRequest& request, int32_t flags,
                                       const int32_t* captureArea, HInfoHandlerStrategy* reporter) {
  if (!SaveLocally(type, request, flags, captureArea, reporter)) return false;
  HPatientQueryRecord* record = QueryOf(request);
  record->picture = type == 0 || type == 1 || type == 14;
  record->clip = type == 2 || type == 23;
  PostToPatientApp(3201, record);
  m_registered = true;
  return true;
}
