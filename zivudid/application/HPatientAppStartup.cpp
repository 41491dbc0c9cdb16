#include "zivudid/application/HPatientAppStartup.h"

#include "zivudid/component/patient/HPatientArchivesCheck.h"

#include "src/kernel/HEnvironmentConfig.h"
#include "zivudid/application/patient/HExamListColumns.h"
#include "zivudid/application/preset/keypresets/HNetShare.h"
#include "zivudid/application/periapp/player/HAnimationHandler.h"
#include "zivudid/application/periapp/player/HFileManager.h"
#include "zivudid/application/periapp/player/HMediaPlayers.h"
#include "zivudid/application/report/HCurExamReport.h"
#include "zivudid/application/report/HReportScreenHelpers.h"
#include "zivudid/application/UltraSys/SysCtrl/HFeNotifier.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/application/preset/HExamModeConfigLibServer.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/component/imaging/cine/HOwnFile.h"
#include "zivudid/component/imaging/cine/HSysFileHandler.h"
#include "zivudid/component/measure/presets/HPWParameterServices.h"
#include "zivudid/component/measure/runtime/HMeasMenus.h"
#include "zivudid/component/patient/HPatientArchives.h"
#include "zivudid/component/patient/HPatientFileSaveStrategy.h"
#include "zivudid/component/patient/HPatientInterfaces.h"
#include "zivudid/component/patient/HPatientManager.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/commontool/pictures/HImageFactories.h"
#include "zivudid/framework/simulator/HImage.h"
#include "zivudid/peripheral/file/HDrvSymbol.h"
#include "zivudid/peripheral/file/HFileError.h"
#include "zivudid/application/patient/HPatientApp.h"
#include "zivudid/component/measure/HMeasLayer.h"
#include "zivudid/component/measure/runtime/HMeasRuntimeMails.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {
// The screens' side of the manager interface: notices as published mails.
class HPatientManagerInterfaceImp : public HPatientManagerInterface {
 public:
  void PublishPatientRecord(const HPatientRecord& record) override {
    m_sender.PublishMail(4379, 65, reinterpret_cast<intptr_t>(&record));
  }
  void RequestEndExam() override { m_sender.PublishMail(PATIENT_MAIL_FORMATS_CHANGED, 0, 0); }
  void PublishExamClosing() override { m_sender.PublishMail(1300, 0, 0); }
  void PublishExamClosingToScreens() override { m_sender.PublishMail(3172, 0, 0); }
  void PublishExamQuery() override { m_sender.PublishMail(1313, 0, 0); }
  void PublishPatientRecordDone() override { m_sender.PublishMail(1328, 0, 0); }
  void PublishExamStateChanged() override { m_sender.PublishMail(1329, 0, 0); }
  void PostFetusCount(int32_t count) override { m_sender.PostMail(MEAS_MANAGER_OBJECT_ID, MEAS_MAIL_FETUS_COUNT, 0, count); }
  void RefreshMeasStudy() override { m_sender.SendMail(MEAS_MANAGER_OBJECT_ID, MEAS_MAIL_ASSIGNED_RESULTS, 0, 0); }
  // Posted: the save that asks for it is still under way and would refuse
  // the exam the registration starts.
  void OpenRegistration() override { m_sender.PostMail(PATIENT_APP_OBJECT_ID, HPatientApp::kOpenRegistrationMail, 0, 0); }
  void OpenPatientEntry(int32_t value) override { m_sender.PostMail(PATIENT_APP_OBJECT_ID, HPatientApp::kPatientEntryMail, 0, value); }
  bool IsSetupOpen() override { return m_sender.SendMail(PRESET_MANAGER_ID, MAIL_SETUP_ACTIVE, 0, 0) == 1; }
  bool IsImagingFrozen() override { return m_sender.SendMail(IMAGING_SYSTEM_ID, MAIL_IMAGING_STOPPED, 0, 0) != 0; }
  int32_t UnfreezeImaging() override {
    if (!IsImagingFrozen()) return 0;
    return static_cast<int32_t>(m_sender.SendMail(IMAGING_SYSTEM_ID, IMAGING_MAIL_FREEZE, 0, 0));
  }
  // A new exam's operator: who the login mirror says is logged in.
  const char* GetUserName() override { return HPatientSessionManager::OperatorName(); }
  // The fetus's report by each report template of the exam, beside the path.
  bool ExportExamReportRtf(const char* path, int32_t fetus, HDBMeasManage*, const HPatientRecord& record,
                           HPatientArchives* archives, std::vector<std::string>& written) override {
    HPatientArchivesManager* manager = HPatientArchivesManager::Instance();
    HPatientArchives* from = archives ? archives : manager->GetCurrentArchives(nullptr);
    const bool done = WriteReportRtf(record, from, path, fetus, &written);
    if (!archives) manager->ReleaseArchives(from);
    return done;
  }
  // The application of the exam mode scanned in, as the archive codes exam
  // types; 9 (none) for a mode without one.
  int32_t GetCurrentExamType() override {
    const int32_t mode = MeasCurrentExamMode();
    if (mode < 0) return 9;
    const intptr_t category = m_sender.SendMail(EXAM_LIBRARY_ID, MAIL_EXAM_APPLICATION, 24, static_cast<int16_t>(mode));
    constexpr int32_t kExamTypeOfCategory[] = {4, 0, 1, 2, 6, 5, 3, 7};
    return category >= 0 && category < 8 ? kExamTypeOfCategory[category] : 9;
  }
  // A new exam records the exam mode it is scanned in, which picks its report,
  // and the probe it is scanned with, so that reopening it scans on both again.
  void GetExamModeAndProbe(int32_t& examMode, int32_t& probeId) override {
    const int32_t mode = MeasCurrentExamMode();
    if (mode >= 0) examMode = mode;
    // Without the imaging tree nobody answers for the probe.
    if (!FindObjectById(CURRENT_PROBE_PARAM_ID)) return;
    const intptr_t answer = m_sender.SendMail(CURRENT_PROBE_PARAM_ID, PROBE_MAIL_CURRENT, FeNotice::kOpQuery, 0);
    const auto probe = static_cast<int32_t>(answer & 0xFFFF);
    if (probe > 0) probeId = probe;
  }
  // The probe slots switch as a choice in "Probe & Exam" does, when the
  // probe sits in a slot and offers the exam mode; the switch itself comes
  // by mail after this answer.
  bool SelectExamModeAndProbe(int32_t examMode, int32_t probeId) override {
    if (examMode < 0 || examMode >= 255 || probeId <= 0) return false;
    return m_sender.SendMail(PROBE_SLOTS_ID, FeNotice::kSlotFindProbe, static_cast<uint16_t>(examMode), probeId) != 0;
  }
  bool GetDriveSpace(const char* drive, uint32_t& totalKb, uint32_t& availableKb) override {
    return GetDriveSpaceForReport(drive, totalKb, availableKb);
  }

 private:
  HObject m_sender;
};

HPatientManagerInterfaceImp* g_face = nullptr;

// The writer of the program's own image and cine files for the save
// strategies: the file handler saves frames and application data at the
// path the strategy chose in the exam's folder.
// Writes the screen's rectangle as a picture of the path's type, as the
// user sees it; the photo view makes the capture.
bool WriteScreenPicture(const char* path, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  auto* view = dynamic_cast<HPhotoView*>(FindObjectById(HPhotoView::kId));
  return view && view->SaveScreenArea(path, HRect(left, top, right, bottom));
}

// Writes the frozen cine as an AVI clip; the clip viewer tells the user why
// when it cannot (imaging live, no room).
bool WriteCineClip(const char* path, int32_t, int32_t, int32_t, int32_t) {
  auto* clips = dynamic_cast<HAnimationHandler*>(FindObjectById(HAnimationHandler::kId));
  return clips && clips->SaveCineAsAvi(path);
}

}  // namespace

void BuildFileFuncMap(std::vector<FILE_FUNC_MAP*>& map) {
  const intptr_t mail = FILE_MAIL_HAND_OVER, picture = reinterpret_cast<intptr_t>(&WriteScreenPicture),
                 clip = reinterpret_cast<intptr_t>(&WriteCineClip);
  const FILE_FUNC_MAP rows[] = {
      {0, 260, 1, mail},  {0, 265, 0, picture}, {14, 260, 1, mail}, {14, 265, 0, picture}, {16, 260, 1, mail},
      {16, 256, 0, mail}, {1, 260, 1, mail},    {1, 266, 0, mail},  {2, 260, 1, mail},     {2, 266, 0, mail},
      {23, 259, 0, clip}, {23, 260, 1, mail},   {35, 262, 1, mail}, {0, 263, 1, mail},     {0, 264, 1, mail},
      {0, 261, 1, mail},  {14, 261, 1, mail},   {16, 261, 1, mail}, {1, 261, 1, mail},     {2, 261, 1, mail},
      {23, 261, 1, mail},
  };
  for (const FILE_FUNC_MAP& row : rows) map.push_back(new FILE_FUNC_MAP(row));
}

void ClearFileFuncMap(std::vector<FILE_FUNC_MAP*>& map) {
  for (FILE_FUNC_MAP* row : map) delete row;
  map.clear();
}

bool FindFileFunction(const std::vector<FILE_FUNC_MAP*>& map, int32_t type, int32_t variant, int32_t& command,
                      intptr_t& handler) {
  for (const FILE_FUNC_MAP* row : map) {
    if (row->fileType != type || row->variant != variant) continue;
    command = row->command;
    handler = row->handler;
    return true;
  }
  return false;
}

namespace {
// The display modes a save asks about, by the display-mode id on screen.
enum class DisplayModeKind { Other, Volume, WideView, AnatomicalM };
DisplayModeKind DisplayModeKindOf(int32_t modeId) {
  // The volume's render display, preview and ROI reset; the wide view's
  // capture, reconstruction and frame browsing; the anatomical M modes and
  // their frame modes.
  if (modeId == 0x7000 || modeId == 0x7002 || modeId == 0x7003) return DisplayModeKind::Volume;
  if (modeId >= 0x8000 && modeId <= 0x8002) return DisplayModeKind::WideView;
  if (modeId >= 0xA000 && modeId <= 0xA006) return DisplayModeKind::AnatomicalM;
  return DisplayModeKind::Other;
}

class HPatientFileHandlerInterfaceImp : public HPatientFileHandlerInterface {
 public:
  HPatientFileHandlerInterfaceImp() { BuildFileFuncMap(m_functions); }
  ~HPatientFileHandlerInterfaceImp() override { ClearFileFuncMap(m_functions); }
  HPatientFileHandlerInterfaceImp(const HPatientFileHandlerInterfaceImp&) = delete;
  HPatientFileHandlerInterfaceImp& operator=(const HPatientFileHandlerInterfaceImp&) = delete;
  bool FindFileFunction(int32_t type, int32_t variant, int32_t& command, intptr_t& handler) override {
    return ::FindFileFunction(m_functions, type, variant, command, handler);
  }
  // The program's own files, and the pictures and clips that have writers.
  bool CanSaveToHostArchive(int32_t type) override { return IsOwnFileType(type) || IsWrittenFileType(type); }
  bool IsVolumeDisplayMode() override { return IsDisplayModeOf(DisplayModeKind::Volume); }
  bool IsWideViewMode() override { return IsDisplayModeOf(DisplayModeKind::WideView); }
  bool IsAnatomicalMMode() override { return IsDisplayModeOf(DisplayModeKind::AnatomicalM); }
  bool IsAnonymousPatient() override {
    HPatientRecord current;
    HPatientManager::Instance()->GetCurrentRecord(current);
    return IsAnonymousPatientId(current.basic->TAG_PatientID.c_str());
  }
  // Screen pictures and clips go onto removable media; the program's own
  // image and cine files stay in the exam.
  bool CanSaveToUsb(int32_t type) override { return IsWrittenFileType(type); }
  // The root of the first stick plugged in; none: no destination.
  std::string GetRemovableDestination() override {
    char letter = 0;
    HDrvSymbol& drives = HDrvSymbol::Instance();
    if (!drives.FindFirstDriveOfKind(letter, DRIVE_USB) || !drives.IsMounted(letter)) return {};
    return std::string(1, letter) + ":\\";
  }
  // A stored picture is shown only at a size the screen saves: another
  // size is refused with a message.
  bool CheckPictureSize(const char* path) override {
    auto* view = dynamic_cast<HPhotoView*>(FindObjectById(HPhotoView::kId));
    if (!view || !view->LoadPicture(path) || !view->GetImage()) return false;
    const int32_t w = view->GetImage()->GetWidth(), h = view->GetImage()->GetHeight();
    constexpr int32_t kSizes[][2] = {{640, 480}, {800, 600}, {1368, 768}, {1280, 1024}};
    for (const auto& size : kSizes)
      if (w == size[0] && h == size[1]) return true;
    ShowMessageBox(Translate("Opening failed. Image size error."), Translate("Warning"));
    return false;
  }
  bool SaveOwnImageFile(const int32_t* captureArea, int32_t flags, const char* path) override {
    HSysFileHandler handler(nullptr);
    if (captureArea) handler.SetSaveArea(HRect(captureArea[0], captureArea[1], captureArea[2], captureArea[3]));
    return handler.SaveFile(flags, path);
  }

  bool ConnectNetworkStorage(std::string (&service)[6], const char* drive, std::string& error) override;
  void DisconnectNetworkDrive(const char* drive) override {
    if (NetworkShareClient* client = GetNetShareClient(); client && drive && *drive) client->UnmapShare(drive[0]);
  }

 private:
  bool IsDisplayModeOf(DisplayModeKind kind) {
    return DisplayModeKindOf(static_cast<int32_t>(m_sender.SendMail(DISP_MODE_CONTEXT_ID, DISP_MODE_MAIL_CODE, 0, 0))) ==
           kind;
  }
  static bool IsOwnFileType(int32_t type) { return type == 1 || type == 2; }
  static bool IsWrittenFileType(int32_t type) { return type == 0 || type == 14 || type == 23; }

  // Who shows (variant 1) or writes (variant 0) each file type.
  std::vector<FILE_FUNC_MAP*> m_functions;
  HObject m_sender;
};

bool HPatientFileHandlerInterfaceImp::ConnectNetworkStorage(std::string (&service)[6], const char* drive,
                                                            std::string& error) {
  NetworkShareClient* client = GetNetShareClient();
  if (!client) {
    error = Translate("not available");
    return false;
  }
  return ConnectNetworkShare(*client, service[NET_HOST], service[NET_USER], service[NET_PASSWORD], service[NET_SHARE],
                             drive ? drive : "", service[NET_LOCAL_PATH], error);
}

HPatientFileHandlerInterfaceImp* g_files = nullptr;


// The patient identification a saved file carries: the current exam's.
bool CurrentPatient(HOwnFilePatient& patient) {
  HPatientRecord record;
  HPatientManager::Instance()->GetCurrentRecord(record);
  patient.patientId = record.basic->TAG_PatientID;
  patient.studyId = record.study->TAG_StudyID;
  patient.firstName = record.basic->TAG_PatientsFirstName;
  patient.lastName = record.basic->TAG_PatientsLastName;
  patient.middleName = record.basic->TAG_PatientsMiName;
  patient.accession = record.study->TAG_Accession;
  patient.sex = record.basic->TAG_PatientsSex;
  return true;
}

// The picture of an own file in thumbnails and reports: its cover picture,
// copied into the caller's buffer.
bool ReadOwnFileCover(const char* path, HDIB& picture, HLargeBuffer& pixels) {
  HDibPixelHolder holder;
  if (!HSysFileHandler::ReadCoverPicture(path, picture, holder, 0) || holder.bytes.empty()) return false;
  FreeBuffer(pixels);
  if (!AllocBuffer(pixels, holder.bytes.size())) return false;
  pixels.inUse = 1;
  std::memcpy(pixels.data, holder.bytes.data(), holder.bytes.size());
  picture.SetBits(static_cast<uint8_t*>(pixels.data));
  return true;
}

constexpr int32_t kBackupPagesPerStep = 250, kBackupIntervalSeconds = 60;

}  // namespace

const char* PatientConfigText(const char* key, const char* fallback) {
  const char* value = HEnvironmentConfig::Instance().GetValue(key);
  return value && *value ? value : fallback;
}

const char* PatientDataRoot() {
  return PatientConfigText("PatDBHostPathEx", PatientConfigText("PatDBHostPath", "D:\\T7\\PATIENTDATA"));
}

void StartPatientApplication() {
  HPatientStartupSettings& settings = HPatientManager::StartupSettings();
  settings.patientDataFolder = PatientDataRoot();
  settings.defaultFolder = PatientConfigText("PatDBDefaultDir", "");
  settings.backupFolder = PatientConfigText("PatDBBackupPath", "");
  PatientDataSettings::Instance().temporaryFolder = PatientConfigText("PatTempDir", "D:\\T7\\temporary\\PatientInfo");
  // A save cut short by a crash or power cut left only its temporaries,
  // never a file the database names: they go before anything saves again.
  HOwnFile::ClearStaleSaveFiles(settings.patientDataFolder);
  g_face = new HPatientManagerInterfaceImp;
  SetPatientManagerInterface(g_face);
  InstallOwnFileSaving();
  HPatientManager::Instance();
  HPatientArchives* archives = HPatientArchivesManager::Instance()->GetDefaultArchives(nullptr);
  // Where the configuration asks for it, deleted exams and files wait in
  // the archive's recycle bin until it is emptied.
  if (archives && std::string(PatientConfigText("PatRecycleBin", "0")) == "1") archives->EnableRecycleBin(true);
  // The default database is copied in the background while it changes.
  if (!settings.backupFolder.empty()) {
    HHostPatientArchivesCheck* check = HHostPatientArchivesCheck::GetInstance();
    check->Start(nullptr);
    check->SetPagesPerStep(kBackupPagesPerStep);
    check->SetInterval(kBackupIntervalSeconds);
  }
}

namespace {

// A cine keeps the PW parameters' units and names as they stood at its save.
bool FillPwParameterMap(HOwnFileResultWindow& window) {
  const HPWParameterMapTable* map = HPWParameterMapTable::GetInstance();
  window.map.clear();
  for (int32_t i = 0; i < map->GetCount(); ++i) {
    const char* name = map->GetName(i);
    window.map.push_back({map->GetItemId(i), map->GetUnit(i), name ? name : ""});
  }
  return true;
}

// The map is checked entry by entry by the table: a name the file gave
// without its end within its field, or a unit that is none, is ignored.
void ApplyPwParameterMap(const HOwnFileResultWindow& window) {
  std::vector<HPWParameterMap> stored(window.map.size());
  for (size_t i = 0; i < window.map.size(); ++i) {
    stored[i].itemId = window.map[i].item;
    stored[i].unit = window.map[i].parameter;
    std::memcpy(stored[i].name, window.map[i].name.data(), std::min(window.map[i].name.size(), sizeof stored[i].name));
  }
  HPWParameterMapTable::GetInstance()->ApplyStoredEntries(stored);
}

}  // namespace

void InstallOwnFileSaving() {
  if (!g_files) g_files = new HPatientFileHandlerInterfaceImp;
  SetPatientFileHandler(g_files);
  SetOwnFilePatientSource(&CurrentPatient);
  SetOwnFileResultWindowHandlers(&FillPwParameterMap, &ApplyPwParameterMap);
  HSysImageFactory::SetCoverReader(&ReadOwnFileCover);
}

void RemoveOwnFileSaving() {
  HSysImageFactory::SetCoverReader(nullptr);
  SetOwnFileResultWindowHandlers(nullptr, nullptr);
  SetOwnFilePatientSource(nullptr);
  SetPatientFileHandler(nullptr);
  delete g_files;
  g_files = nullptr;
}

bool SaveIntoCurrentExam(int32_t fileType, int32_t value, HInfoHandlerStrategy* reporter) {
  HHostArchiveSaveStrategy local;
  return HPatientManager::Instance()->SaveExamFile(fileType, &local, value, reporter);
}

void StopPatientApplication() {
  // The database is compacted when at least half of it is unused, and
  // copied when it changed since its last backup; then the copy in progress
  // ends before the archives close.
  CompactAndBackUp(nullptr, false);
  HHostPatientArchivesCheck::DestroyInstance();
  RemoveOwnFileSaving();
  HPatientManager::ReleaseInstance();
  SetPatientManagerInterface(nullptr);
  delete g_face;
  g_face = nullptr;
}
