
#include "zivudid/component/patient/HPatientFileAgent.h"

#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/component/patient/HPatientArchives.h"
#include "zivudid/component/patient/HPatientFileSaveStrategy.h"
#include "zivudid/component/patient/HPatientInterfaces.h"
#include "zivudid/component/patient/HPatientManager.h"
#include "zivudid/framework/commontool/tasks/HFileTool.h"
#include "zivudid/framework/commontool/HStringUtil.h"
#include "zivudid/framework/commontool/HToolkit.h"
#include "zivudid/framework/commontool/pictures/HToolkitValues.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/peripheral/file/HFile.h"
#include "zivudid/peripheral/file/HFileFind.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"

namespace {

HPatientManagerInterface& Face() { return GetPatientManagerInterface(); }
HPatientArchivesManager& Archives() { return *HPatientArchivesManager::Instance(); }

bool IsPicture(int32_t type) { return type == 0 || type == 14 || type == 42; }
bool IsBmpOrJpeg(int32_t type) { return type == 0 || type == 14; }

// Clears the saving flag on every way out of a save.
struct SavingScope {
  SavingScope() { SetSavingFile(true); }
  ~SavingScope() { SetSavingFile(false); }
};
}  // namespace

// ---------------------------------------------------------- file manager

intptr_t HPatientFileManager::Tell(int32_t type, uint16_t what, const char* path) {
  int32_t receiver = -1;
  intptr_t mail = -1;
  if (!GetPatientFileHandler().FindFileFunction(type, 1, receiver, mail) || receiver < 0 || mail < 0) return 0;
  return SendMail(receiver, static_cast<int32_t>(mail), what, reinterpret_cast<intptr_t>(path));
}

bool HPatientFileManager::OpenFile(int32_t type, const char* path) {
  if (IsPicture(type) && !GetPatientFileHandler().CheckPictureSize(path)) return false;
  if (IsBmpOrJpeg(type) && !Face().IsImagingFrozen()) SendMail(IMAGING_SYSTEM_ID, IMAGING_MAIL_FREEZE, 0, 1);
  if (m_fileShown) Tell(m_shownType, 2, nullptr);
  if (!Tell(type, 1, path)) return false;
  m_shownType = type;
  if (m_displayState == 0 || m_displayState == 2) {
    m_displayState = 0;
    m_fileShown = true;
  }
  return true;
}

bool HPatientFileManager::ShowFileByPath(const char* path) { return OpenFile(GetFileTypeByExtension(path), path); }

void HPatientFileManager::CloseShownFile() {
  if (!m_fileShown) return;
  Tell(m_shownType, 2, nullptr);
  m_displayState = 2;
  m_fileShown = false;
}

void HPatientFileManager::ResetDisplay() {
  CloseShownFile();
  m_displayState = 2;
  m_fileShown = false;
}

// ------------------------------------------------------------------ agent

HPatientFileAgent::HPatientFileAgent() : m_files(std::make_unique<HPatientFileManager>()) {}
HPatientFileAgent::~HPatientFileAgent() = default;

bool HPatientFileAgent::BeginSave(HInfoHandlerStrategy* reporter) {
  // Until the archives are there the data drive may not be either; the
  // save makes both.
  HPatientArchives* archives = Archives().GetDefaultArchives(reporter);
  const bool room = !archives || RefuseIfDiskFull(reporter);
  Archives().ReleaseArchives(archives);
  if (!room) return false;
  if (IsSavingFile()) {
    if (reporter) reporter->ShowWarning(Translate("Can not save file again while saving file."));
    return false;
  }
  return true;
}

bool HPatientFileAgent::EnsureExamForSave(HInfoHandlerStrategy* reporter, bool& refused) {
  HPatientManager* manager = HPatientManager::Instance();
  HPatientRecord current;
  manager->GetCurrentRecord(current);
  if (!IsAnonymousPatientId(current.basic->TAG_PatientID.c_str())) return true;
  refused = Face().IsModalDialogOpen() || Face().IsSetupOpen();
  if (refused) return false;
  // Without quick exams the registration page opens instead.
  refused = !GetExamSettings().quickExam;
  manager->NewAnonymousExam(reporter);
  manager->GetCurrentRecord(current);
  return !IsAnonymousPatientId(current.basic->TAG_PatientID.c_str());
}

bool HPatientFileAgent::PrepareSaveTarget(HExamFileRequest& request, HPatientFileSaveStrategy* strategy,
                                          HInfoHandlerStrategy* reporter, bool& refused) {
  HPatientArchives* archives = Archives().GetDefaultArchives(reporter);
  if (!archives) return false;
  // Only what this save makes is taken back when it fails.
  archives->ForgetCreatedExam();
  bool ok = EnsureExamForSave(reporter, refused);
  HPatientRecord record;
  HPatientManager::Instance()->GetCurrentRecord(record);
  if (ok) {
    strategy->SetExamTypeText(GetExamTypeAbbrev(record.series->TAG_ExamType));
    const int32_t patient = archives->FindPatientIndex(record.basic->TAG_PatientID.c_str());
    const int32_t study = archives->FindStudyIndex(patient, record.study->TAG_StudyID.c_str());
    const int32_t series = archives->FindSeriesIndex(study, record.series->TAG_SeriesID.c_str());
    if (patient <= 0 || study <= 0 || series <= 0) ok = archives->AddExam(record, reporter);
  }
  if (ok) {
    request.archiveFolder = archives->GetFolder();
    request.patientIndex = record.basic->TAG_PatientIndex;
    request.studyIndex = record.study->TAG_StudyIndex;
    request.seriesIndex = record.series->TAG_SeriesIndex;
    HPatientQueryRecord key;
    key.studyIndex = request.studyIndex;
    key.seriesIndex = request.seriesIndex;
    ok = archives->GetSeriesFolder(key, request.filePath);
  }
  Archives().ReleaseArchives(archives);
  return ok;
}

void HPatientFileAgent::TakeBackFailedSave(const HExamFileRequest& request, const HPatientRecord& before,
                                           bool wrote, HInfoHandlerStrategy* reporter) {
  // What a writer left of a file that failed, or of one that could not be
  // registered, is no exam file (a fresh name: nobody else's file).
  if (wrote && !request.filePath.empty()) HFsObj().DeleteFile(request.filePath.c_str());
  HPatientArchives* archives = Archives().GetDefaultArchives(nullptr);
  const bool removed = archives && archives->RemoveCreatedExam(request.seriesIndex);
  Archives().ReleaseArchives(archives);
  HPatientManager* manager = HPatientManager::Instance();
  HPatientRecord current;
  manager->GetCurrentRecord(current);
  // The quick exam started for this save goes with it.
  if (removed && IsAnonymousPatientId(before.basic->TAG_PatientID.c_str()) &&
      !IsAnonymousPatientId(current.basic->TAG_PatientID.c_str()))
    manager->ReturnToAnonymous(before, reporter);
}

bool HPatientFileAgent::SaveExamFile(int32_t type, HPatientFileSaveStrategy* strategy, int32_t flags,
                                     HInfoHandlerStrategy* reporter) {
  if (!strategy || !BeginSave(reporter)) return false;
  bool ok = false;
  {
    SavingScope saving;
    HExamFileRequest request;
    HPatientRecord before;
    HPatientManager::Instance()->GetCurrentRecord(before);
    bool refused = false;
    if (PrepareSaveTarget(request, strategy, reporter, refused)) {
      const bool written = strategy->Save(type, request, flags, GetExamSettings().captureArea, reporter);
      m_files->SetRegister(strategy->WasStored());
      ok = written && (!m_files->GetRegister() || RegisterExamFile(request, type, reporter));
      if (!ok) TakeBackFailedSave(request, before, true, reporter);
    } else {
      TakeBackFailedSave(request, before, false, reporter);
      // An exam or folder the archive could not make (a write-protected or
      // full disk) is told; a save refused while a dialog is open is not.
      if (reporter && !refused)
        reporter->ShowError(Translate("Generate folder failed. No enough space or disk is in write-protect."));
    }
  }
  WarnIfDiskFull(reporter);
  return ok;
}

bool HPatientFileAgent::SaveToTarget(int32_t type, HPatientFileSaveStrategy* strategy, int32_t flags,
                                     HInfoHandlerStrategy* reporter) {
  if (!strategy || !BeginSave(reporter)) return false;
  SavingScope saving;
  HExamFileRequest request;
  return strategy->Save(type, request, flags, GetExamSettings().captureArea, reporter);
}

bool HPatientFileAgent::RegisterExamFile(HExamFileRequest& request, int32_t type, HInfoHandlerStrategy* reporter) {
  HPatientArchives* archives = Archives().GetArchivesByPath(request.archiveFolder.c_str(), reporter);
  if (!archives || !archives->GetExamTable()) return false;
  HExamFileRecord file;
  file.TAG_PatientIndex = request.patientIndex;
  file.TAG_StudyIndex = request.studyIndex;
  file.TAG_SeriesIndex = request.seriesIndex;
  // Names are stored upper-case, as they are looked up.
  file.TAG_ExamFiles = GetFileName(request.filePath.c_str());
  ToUpperInPlace(file.TAG_ExamFiles.data());
  HFile f;
  file.TAG_ExamFileLength = f.Open(request.filePath.c_str(), 0) ? f.GetSize() : 0;
  f.Close();
  file.TAG_ImgType =
      type == 16 && HDicomAppInterface::GetInstance()->IsMultiFrameDicomFile(request.filePath.c_str()) ? 17 : type;
  file.TAG_ImgSavedDateTime = DateTimeToMs(LocalDateTimeNow());
  file.TAG_SOPInstanceUID = GenerateDicomUid();
  const bool ok = archives->AddExamFile(file);
  Archives().ReleaseArchives(archives);
  if (!ok) return false;
  HPatientManager::Instance()->PostMail(MAIL_BROADCAST, PATIENT_MAIL_FILE_SAVED, 0, 0);
  if (Face().IsAutoSendEnabled() && type == 1) {
    HPatientRecord current;
    HPatientManager::Instance()->GetCurrentRecord(current);
    HPatientQueryRecord send;
    send.archiveFolder = request.archiveFolder;
    send.patientIndex = request.patientIndex;
    send.studyIndex = request.studyIndex;
    send.seriesIndex = request.seriesIndex;
    send.fileName = current.basic->TAG_PatientID;
    send.text3 = current.study->TAG_StudyID;
    send.text4 = current.series->TAG_SeriesID;
    send.files.push_back(request.filePath);
    Face().AutoSend(send, Face().GetAutoSendDestination());
  }
  return true;
}

bool HPatientFileAgent::IsCurrentExamFile(const HPatientQueryRecord& file) const {
  HPatientRecord current;
  HPatientManager::Instance()->GetCurrentRecord(current);
  return file.patientIndex == current.basic->TAG_PatientIndex && file.studyIndex == current.study->TAG_StudyIndex &&
         file.seriesIndex == current.series->TAG_SeriesIndex;
}

bool HPatientFileAgent::GetExamFilePath(const HPatientQueryRecord& file, std::string& folder,
                                        HInfoHandlerStrategy* reporter) {
  HPatientArchives* archives = Archives().GetArchivesByPath(file.archiveFolder.c_str(), reporter);
  bool ok = archives && archives->GetSeriesFolder(file, folder);
  if (!ok) {
    Archives().ReleaseArchives(archives);
    Face().NotifyExamStarted();
    return false;
  }
  const int32_t type = GetFileTypeByExtension(file.fileName.c_str());
  if (IsCurrentExamFile(file)) {
    if (type == 1 || type == 2) Face().PublishExamQuery();
    m_openedOtherPicture = false;
  } else {
    m_openedOtherPicture = IsBmpOrJpeg(type);
    HPatientManager* manager = HPatientManager::Instance();
    HPatientRecord record;
    m_switchingToOpen = true;
    ok = manager->EndExam(reporter, EXAM_OP_END_ASKED) && LoadPatientRecord(archives, file, record) &&
         manager->ReviewExam(&record, reporter);
    m_switchingToOpen = false;
  }
  Archives().ReleaseArchives(archives);
  return ok;
}

bool HPatientFileAgent::OpenExamFile(const HPatientQueryRecord& file, HInfoHandlerStrategy* reporter) {
  std::string folder;
  if (!GetExamFilePath(file, folder, reporter)) return false;
  const std::string path = folder + "\\" + file.fileName;
  int32_t type = GetFileTypeByExtension(path.c_str());
  if (type == HPatientFileManager::kNoType) type = 16;
  if (m_files->OpenFile(type, path.c_str())) return true;
  if (reporter) reporter->ShowMessage(Translate("Open file failed."), Translate("Warning"));
  CloseReviewedFile(false, reporter);
  return false;
}

void HPatientFileAgent::CloseFileOfLeftExam() {
  if (m_switchingToOpen || !m_files->IsFileShown()) return;
  m_files->CloseShownFile();
  Face().PublishExamQuery();
  Face().UnfreezeImaging();
}

void HPatientFileAgent::CloseReviewedFile(bool keepFrozen, HInfoHandlerStrategy* reporter) {
  if (!m_files->IsFileShown()) return;
  m_files->CloseShownFile();
  Face().PublishExamQuery();
  HPatientManager* manager = HPatientManager::Instance();
  HPatientRecord current;
  manager->GetCurrentRecord(current);
  if (!IsAnonymousPatientId(current.basic->TAG_PatientID.c_str()) &&
      current.series->TAG_ExamStatus != EXAM_IN_PROGRESS && manager->EndExam(reporter, EXAM_OP_END_ASKED))
    Face().OpenPatientEntry(10);
  // The review over, the imaging runs again unless the caller keeps it
  // frozen.
  if (!keepFrozen) Face().UnfreezeImaging();
}
