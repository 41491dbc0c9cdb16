#include "zivudid/component/dicom/dicomapp/src/HDicomAppToolkit.h"

#include "src/kernel/HObject.h"
#include "zivudid/application/preset/HDicomPresets.h"
#include "zivudid/component/dicom/dicomapp/src/HDcmMng.h"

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
  for (const DcmRemoteConfig& c : HDicomPresetCache::GetInstance().GetDefaultServices(serviceType)) configs.push_back(c);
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

int32_t HDicomAppToolkit::ListServerNames(int32_t serviceType, std::vector<std::string>& names) {
  for (const DcmRemoteConfig& c : HDicomPresetCache::GetInstance().GetServicesOfType(serviceType))
    names.push_back(c.service.serviceName);
  return static_cast<int32_t>(names.size());
}
