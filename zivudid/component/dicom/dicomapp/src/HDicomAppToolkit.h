#pragma once
// The one way the DICOM senders and send tasks reach what they need from the
// rest of the program: the configured servers of the DICOM presets and the
// commit of a prepared transaction through the DICOM manager. It keeps no
// state; every answer is read from, or forwarded to, its owner.
#include <cstdint>
#include <string>
#include <vector>

#include "zivudid/component/dicom/dicombase/src/Framework/DcmFrmConfig.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmFramework.h"

class HDicomAppToolkitInterface {
 public:
  virtual ~HDicomAppToolkitInterface() = default;
  // True when a server of the type is on the default list.
  virtual bool HasDefaultServer(int32_t serviceType) = 0;
  virtual void GetLocalConfig(DcmFrmDataStruct::DcmLocalConfig& localConfig) = 0;
  // Appends copies, in the store's order.
  virtual void GetDefaultRemoteConfigs(int32_t serviceType, std::vector<DcmFrmDataStruct::DcmRemoteConfig>& configs) = 0;
  // Appends each server of the type once per given name it carries.
  virtual void GetRemoteConfigsByName(const std::vector<std::string>& names, int32_t serviceType,
                                      std::vector<DcmFrmDataStruct::DcmRemoteConfig>& configs) = 0;
  // Hands the transaction and its images to the DICOM manager, which
  // commits them on the application thread (the images are its from then
  // on, also when the commit is refused). Must be called on the
  // application thread.
  virtual bool CommitTransaction(const DcmFrmDataStruct::DcmID& transactionId, DcmShareData* images) = 0;
  // Appends every configured server name of the type; the count afterwards.
  virtual int32_t ListServerNames(int32_t serviceType, std::vector<std::string>& names) = 0;
};

class HDicomAppToolkit : public HDicomAppToolkitInterface {
 public:
  static HDicomAppToolkit& GetInstance();
  bool HasDefaultServer(int32_t serviceType) override;
  void GetLocalConfig(DcmFrmDataStruct::DcmLocalConfig& localConfig) override;
  void GetDefaultRemoteConfigs(int32_t serviceType, std::vector<DcmFrmDataStruct::DcmRemoteConfig>& configs) override;
  void GetRemoteConfigsByName(const std::vector<std::string>& names, int32_t serviceType,
                              std::vector<DcmFrmDataStruct::DcmRemoteConfig>& configs) override;
  bool CommitTransaction(const DcmFrmDataStruct::DcmID& transactionId, DcmShareData* images) override;
  int32_t ListServerNames(int32_t serviceType, std::vector<std::string>& names) override;

 private:
  HDicomAppToolkit() = default;
};
