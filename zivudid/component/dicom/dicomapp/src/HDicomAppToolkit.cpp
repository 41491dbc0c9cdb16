#include "zivudid/component/dicom/dicomapp/src/HDicomAppToolkit.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "src/kernel/HObject.h"
#include "src/kernel/HPowerIds.h"
#include "zivudid/application/preset/HDicomPresets.h"
#include "zivudid/application/preset/HExamModeConfigLibServer.h"
#include "zivudid/application/preset/HNetAdapter.h"
#include "zivudid/application/preset/HPeripheralPresets.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/component/Maintenance/HMaintMails.h"
#include "zivudid/component/Maintenance/HVersionItems.h"
#include "zivudid/component/dicom/dicomapp/src/HDcmMng.h"
#include "zivudid/component/dicom/dicomapp/src/SRToolkit/HDcmSRCreater.h"
#include "zivudid/component/imaging/cine/HOwnFile.h"
#include "zivudid/component/imaging/cine/HSysFileHandler.h"
#include "zivudid/component/imaging/image/HUsRegion.h"
#include "zivudid/peripheral/file/HDataSet.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/component/patient/HPatientManager.h"
#include "zivudid/component/patient/HPatientInterfaces.h"
#include "zivudid/component/patient/HPatientRecord.h"
#include "zivudid/component/patient/HSendToManagerEx.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/component/patient/HPatientAppSettings.h"
#include "zivudid/peripheral/OpticalDiscFunc/HDiscStatusMng.h"
#include "zivudid/peripheral/file/HDrvSymbol.h"

using DcmFrmDataStruct::DcmRemoteConfig;

HDicomAppToolkit& HDicomAppToolkit::GetInstance() {
  static HDicomAppToolkit instance;
  return instance;
}

bool HDicomAppToolkit::HasDefaultServer(int32_t serviceType) {
  return !HDicomPresetCache::GetInstance().GetDefaultServices(serviceType).empty();
}

void HDicomAppToolkit::GetLocalConfig(DcmFrmDataStruct::DcmLocalConfig& localConfig) {
  localConfig = HDicomPresetCache::GetInstance().GetLocalConfig();
}

void HDicomAppToolkit::GetDefaultRemoteConfigs(int32_t serviceType, std::vector<DcmRemoteConfig>& configs) {
  for (const DcmRemoteConfig& c : HDicomPresetCache::GetInstance().GetDefaultServices(serviceType))
    configs.push_back(c);
}

void HDicomAppToolkit::GetDefaultServerNames(int32_t serviceType, std::vector<std::string>& names) {
  for (const DcmRemoteConfig& c : HDicomPresetCache::GetInstance().GetDefaultServices(serviceType))
    names.emplace_back(c.service.serviceName, strnlen(c.service.serviceName, sizeof c.service.serviceName));
}

void HDicomAppToolkit::GetRemoteConfigsByName(const std::vector<std::string>& names, int32_t serviceType,
                                              std::vector<DcmRemoteConfig>& configs) {
  HDicomTextList list(names.begin(), names.end());
  for (const DcmRemoteConfig& c : HDicomPresetCache::GetInstance().GetServicesByName(list, serviceType))
    configs.push_back(c);
}

bool HDicomAppToolkit::CommitTransaction(const DcmFrmDataStruct::DcmID& transactionId, DcmShareData* images) {
  // Without a manager nobody takes the images over: they go here, so that
  // a refused commit never leaves them behind.
  if (!FindObjectById(HDcmMng::kId)) {
    delete images;
    return false;
  }
  HDcmCommitRecord commit{&transactionId, images};
  HObject sender;
  return sender.SendMail(HDcmMng::kId, DCM_MAIL_COMMIT, 0, reinterpret_cast<intptr_t>(&commit)) != 0;
}

void HDcmSyncCommit::Execute() {
  DcmShareData* images = m_images;
  m_images = nullptr;
  m_result = HDicomAppToolkit::GetInstance().CommitTransaction(m_transaction, images);
}

void HDcmSyncCommit::OnNotExecuted() {
  delete m_images;
  m_images = nullptr;
}

bool HDcmSyncCommit::Commit(const DcmFrmDataStruct::DcmID& transactionId, DcmShareData* images) {
  // On the application thread the submission runs it at once.
  HDcmSyncCommit commit(transactionId, images);
  if (!HTaskMsgManager::Submit(&commit, true)) return false;
  return commit.GetOutcome() == HTaskMessage::OUTCOME_DONE && commit.GetResult();
}

int32_t HDicomAppToolkit::ListServerNames(int32_t serviceType, std::vector<std::string>& names) {
  for (const DcmRemoteConfig& c : HDicomPresetCache::GetInstance().GetServicesOfType(serviceType))
    names.push_back(c.service.serviceName);
  return static_cast<int32_t>(names.size());
}

bool SaveAreaOfPicture(int32_t width, int32_t height, HRect& rect) {
  return HSysFileHandler::SaveAreaOfSize(width, height, rect);
}

int32_t HDicomAppToolkit::ReadUltrasoundRegions(const std::string& path, UltrasoundRegion* regions,
                                                int32_t maxRegions) {
  return HOwnFile::ReadUsRegions(path, regions, maxRegions);
}

int32_t HDicomAppToolkit::ReadScreenUltrasoundRegions(UltrasoundRegion* regions, int32_t maxRegions) {
  HDataSet collected(TAG_KIND_INT);
  HObject asker;
  if (!asker.SendMail(DISP_MODE_CONTEXT_ID, DISP_MODE_MAIL_US_REGIONS, 0, reinterpret_cast<intptr_t>(&collected)))
    return 0;
  return ReadUsRegions(&collected, kUsRegionFileTag, regions, std::min(maxRegions, kScreenRegions), nullptr);
}

bool HDicomAppToolkit::CreateStructuredReport(const HDcmSRExamData& exam, const std::string& templateId,
                                              const DcmFrmDataStruct::DcmID& node) {
  return HDcmSRCreater().Create(exam, templateId, node);
}

bool HDicomAppToolkit::DecodeImage(const std::string& path, HOwnFileCover& picture) {
  HOwnFileInfo info;
  if (!HOwnFile::Load(path, info) || !info.hasCover) return false;
  picture = std::move(info.cover);
  return true;
}

bool HDicomAppToolkit::GetSaveArea(const std::string& path, HRect& rect) {
  HOwnFileCover picture;
  if (!DecodeImage(path, picture)) return false;
  SaveAreaOfPicture(picture.width, picture.height, rect);
  return true;
}

bool HDicomAppToolkit::SetMppsSopInstanceUid(int32_t seriesIndex, const char* uid) {
  HPatientManager* manager = HPatientManager::Instance();
  return manager && uid && manager->SetSeriesMppsUid(seriesIndex, uid, nullptr);
}

void HDicomAppToolkit::GetDeviceInfo(HDicomDeviceInfo& record) {
  // The maintenance server's texts, when it runs; the record's own otherwise.
  HObject asker;
  const auto ask = [&asker](int32_t mail) {
    return reinterpret_cast<const char*>(asker.SendMail(MAINTENANCE_SERVER_ID, mail, MAINT_QUERY_PARAM, 0));
  };
  if (FindObjectById(MAINTENANCE_SERVER_ID)) {
    if (const char* text = ask(MAINT_MAIL_MANUFACTURER)) record.manufacturer = text;
    if (const char* text = ask(MAINT_MAIL_PRODUCT_NAME)) record.modelName = text;
  }
  uint8_t mac[6];
  if (HDcmMng::ReadMacAddress(mac)) {
    char hex[13];
    std::snprintf(hex, sizeof(hex), "%02X%02X%02X%02X%02X%02X", mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
    record.serialNumber = hex;
  }
  record.stationName = HNetAdapterMng::GetInstance().StationName();
  // What the patient application read at its start, once it has.
  const PatientAppSettings& settings = PatientAppSettings::Instance();
  if (!settings.machineAddressText.empty()) record.serialNumber = settings.machineAddressText;
  record.softwareVersion = settings.softwareVersion.empty() ? kSystemSoftwareVersion : settings.softwareVersion;
}

void HDicomAppToolkitInterface::FillJobData(HSendToJobData& job) {
  const PatientAppSettings& settings = PatientAppSettings::Instance();
  HSendToEquipment& e = job.equipment;
  e.institution = settings.localeText23610;
  e.machineAddress = settings.machineAddressText;
  e.manufacturer = settings.maintText570;
  e.modelName = settings.maintText572;
  e.localTitle = settings.dicomLocalText1;
  e.localHost = settings.dicomLocalText2;
  e.softwareVersion = settings.softwareVersion;
  e.setting24065 = settings.localeSetting24065;
  e.setting51 = settings.localeSetting51;
  e.setting23604 = settings.localeSetting23604;
  HObject asker;
  // The current exam mode's category, as the exam-mode library answers it.
  const intptr_t mode = asker.SendMail(EXAM_LIBRARY_ID, MAIL_EXAM_CURRENT, 0, 0);
  e.firstCategoryExamMode = asker.SendMail(EXAM_LIBRARY_ID, MAIL_EXAM_APPLICATION, 24, mode) == 1;
  e.reportKinds = settings.srKinds;
}

bool HDicomAppToolkit::CheckDisc(char driveLetter) {
  HDrvSymbol& drives = HDrvSymbol::Instance();
  if (drives.GetDriveKind(driveLetter) != DRIVE_RECORDER) return true;
  const char* message = nullptr;
  switch (HDiscStatusMng::GetInstance().GetDiscStatus(driveLetter)) {
    case DISC_NOT_READY: message = "Operation failed. Please insert a disc and retry."; break;
    case DISC_CLOSED: message = "Finalize Disc#01"; break;
    case DISC_BURNING:
    case DISC_WRITABLE: break;
    default: message = "Unknown error";
  }
  // A disc holding another file system than the one exports are written in
  // cannot take this one; a blank one can.
  // Read from the disc itself: it need not be mounted yet.
  HObject sender;
  const bool udf = sender.SendMail(PRINTER_STORE_ID, MAIL_PERI_DISC_OPTION, 0, 0) == DISC_FS_UDF;
  const int32_t held = HDiscStatusMng::GetInstance().GetFSType(driveLetter);
  if (held != DISC_FS_NONE && held != (udf ? DISC_FS_UDF : DISC_FS_ISO9660)) message = "Unknown Disc";
  if (!message) return true;
  ShowErrorBox(Translate(message));
  return false;
}

const char* HDicomAppToolkit::GetSessionText() { return GetPatientManagerInterface().GetUserName(); }

bool HDicomAppToolkit::ExamTypeToText(int32_t examType, std::string& text) {
  text = GetExamTypeAbbrev(examType);
  return !text.empty();
}
