#pragma once
// The working copy behind the DICOM service settings: the services, the
// default service names, the server list and the local node as the page
// opened them. The page adds, removes, renames and marks services here and
// checks one with a verification (C-ECHO); its owner stores the copy.
#include <cstdint>
#include <string>
#include <vector>

#include "src/kernel/HObject.h"
#include "zivudid/application/preset/HDicomPresets.h"
#include "zivudid/component/dicom/dicomapp/src/HDcmMng.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmFramework.h"

class HDcmServicePresetDataCtrl : public HObject, public DcmFrmDataStruct::DcmInfoNotify {
 public:
  // Published on the application thread with parameter 1 and the result
  // as data (1 verified, 0 failed, -1 cancelled); the parent then gets it
  // as a child notification with the result as parameter and the verified
  // service's name as data.
  static constexpr int32_t kVerifyMail = DCM_MAIL_RESULT;

  HDcmServicePresetDataCtrl(const HDicomTextList& servers, const HDicomServiceList& services,
                            const HDicomTextList& defaults, const DcmFrmDataStruct::DcmLocalConfig& local,
                            HObject* parent);
  ~HDcmServicePresetDataCtrl() override;
  HDcmServicePresetDataCtrl(const HDcmServicePresetDataCtrl&) = delete;
  HDcmServicePresetDataCtrl& operator=(const HDcmServicePresetDataCtrl&) = delete;
  const char* GetClassName() const override { return "HDcmServicePresetDataCtrl"; }
  void OnMail(HMessage& record) override;
  void OnJobInfo(const DcmFrmDataStruct::DcmJobInfo& info) override;

  // Refuses, with an error box, an empty name, a name any service has and
  // a server that is not listed; takes the server's address otherwise.
  bool AddService(AppDcmRemoteConfig record);
  void RemoveService(const std::string& serviceName);
  void ToggleDefaultServices(const HDicomTextList& names);
  void GetDefaultNamesOfType(int32_t type, HDicomTextList& out) const;
  void GetServicesOfType(int32_t type, HDicomServiceList& out) const;
  AppDcmRemoteConfig* FindService(const char* name);
  void RenameDefaultName(const std::string& newName, const std::string& oldName);
  void SetDefaultNames(const HDicomTextList& names) { m_defaults = names; }
  void SetServers(const HDicomTextList& servers) { m_servers = servers; }
  void SetServices(const HDicomServiceList& services) { m_services = services; }
  const HDicomTextList& GetDefaultNames() const { return m_defaults; }
  const HDicomTextList& GetServers() const { return m_servers; }
  const HDicomServiceList& GetServices() const { return m_services; }
  const DcmFrmDataStruct::DcmLocalConfig& GetLocalConfig() const { return m_local; }
  // Starts a verification of the named service; false while one runs (a
  // box says so) or when the framework cannot take it.
  bool VerifyService(const char* name);
  bool IsVerifying() const { return !m_transaction.IsEmpty(); }
  const std::string& VerifiedServiceName() const { return m_verifiedName; }

 private:
  void EndVerification();

  std::string m_verifiedName;
  HDicomTextList m_defaults;
  HDicomServiceList m_services;
  HDicomTextList m_servers;
  DcmFrmDataStruct::DcmLocalConfig m_local;
  DcmFrmDataStruct::DcmID m_transaction;
};
