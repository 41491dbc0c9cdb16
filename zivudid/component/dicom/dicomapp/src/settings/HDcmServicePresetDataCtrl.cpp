/*
 * Holds the edited copies of services, default names and servers, and runs one verification at a
 * time. VerifyService commits a transaction; the framework answers through OnJobInfo on its own
 * thread, which only posts a mail. OnMail takes that mail on the application thread, tells the
 * parent and ends the transaction. A non-empty m_transaction is what marks a verification as
 * running, so each way out has to clear it.
 */
#include "zivudid/component/dicom/dicomapp/src/settings/HDcmServicePresetDataCtrl.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "zivudid/framework/arch/HMsgManager.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/commontool/HTranslate.h"

using namespace DcmFrmDataStruct;

namespace {

DcmFrameworkManager* Framework() { return DcmFrameworkManager::GetInstance(); }

}  // namespace

HDcmServicePresetDataCtrl::HDcmServicePresetDataCtrl(const HDicomTextList& servers, const HDicomServiceList& services,
                                                     const HDicomTextList& defaults, const DcmLocalConfig& local,
                                                     HObject* parent)
    : HObject(parent, HObject::AutoId{}), m_defaults(defaults), m_services(services), m_servers(servers),
      m_local(local) {
  SubscribeMail(kVerifyMail, ANY_SENDER);
}

// Ends a verification still running, which unregisters this object; otherwise the framework could
// call OnJobInfo on an object that is gone.
HDcmServicePresetDataCtrl::~HDcmServicePresetDataCtrl() {
  UnsubscribeMail(kVerifyMail, ANY_SENDER);
  EndVerification();
}

// The record is a copy, so filling in its host does not touch the caller's. The name is compared
// with services of all types, since names are the key for defaults and lookups.
bool HDcmServicePresetDataCtrl::AddService(AppDcmRemoteConfig record) {
  if (!record.service.serviceName[0]) {
    ShowErrorBox(Translate("The added service name should not be empty."));
    return false;
  }
  if (FindService(record.service.serviceName)) {
    ShowErrorBox(Translate("The added service name exists."));
    return false;
  }
  for (size_t i = 0; i + 1 < m_servers.size(); i += 2)
    if (m_servers[i] == record.associate.deviceName) {
      // At most 16 characters and the closing zero are written. The longest dotted IPv4 address
      // has 15, so it fits whole.
      std::snprintf(record.associate.host, 17, "%s", m_servers[i + 1].c_str());
      m_services.push_back(record);
      return true;
    }
  ShowErrorBox(Translate("Can not find the Server."));
  return false;
}

// The name also leaves the default list, so that no default points to a service that no longer
// exists. An unknown name changes nothing among the services.
void HDcmServicePresetDataCtrl::RemoveService(const std::string& serviceName) {
  auto it = std::find_if(m_services.begin(), m_services.end(),
                         [&](const AppDcmRemoteConfig& s) { return serviceName == s.service.serviceName; });
  if (it != m_services.end()) m_services.erase(it);
  if (auto d = std::find(m_defaults.begin(), m_defaults.end(), serviceName); d != m_defaults.end()) m_defaults.erase(d);
}

// Flips each name: a default stops being one, another becomes one. A name listed twice ends where
// it began. Names without a service are skipped, so the defaults do not pick up unknown ones.
void HDcmServicePresetDataCtrl::ToggleDefaultServices(const HDicomTextList& names) {
  for (const std::string& name : names) {
    if (!FindService(name.c_str())) continue;
    if (auto d = std::find(m_defaults.begin(), m_defaults.end(), name); d != m_defaults.end())
      m_defaults.erase(d);
    else
      m_defaults.push_back(name);
  }
}

// Clears out first, unlike GetServicesOfType. The names come in the order of the services, not in
// the order they were made defaults.
void HDcmServicePresetDataCtrl::GetDefaultNamesOfType(int32_t type, HDicomTextList& out) const {
  out.clear();
  for (const AppDcmRemoteConfig& s : m_services)
    if (s.service.serviceType == type)
      for (const std::string& d : m_defaults)
        if (d == s.service.serviceName) out.push_back(d);
}

// Appends to out without clearing it, so pass an empty list to get one type alone.
void HDcmServicePresetDataCtrl::GetServicesOfType(int32_t type, HDicomServiceList& out) const {
  for (const AppDcmRemoteConfig& s : m_services)
    if (s.service.serviceType == type) out.push_back(s);
}

// Points into m_services, so the caller can edit the record in place. Do not keep the pointer
// across adding, removing or replacing services. A null name gives null.
AppDcmRemoteConfig* HDcmServicePresetDataCtrl::FindService(const char* name) {
  if (!name) return nullptr;
  for (AppDcmRemoteConfig& s : m_services)
    if (std::strcmp(s.service.serviceName, name) == 0) return &s;
  return nullptr;
}

// Changes the default list alone; the caller renames the service record itself.
void HDcmServicePresetDataCtrl::RenameDefaultName(const std::string& newName, const std::string& oldName) {
  if (auto d = std::find(m_defaults.begin(), m_defaults.end(), oldName); d != m_defaults.end()) *d = newName;
}

bool HDcmServicePresetDataCtrl::VerifyService(const char* name) {
  if (IsVerifying()) {
    ShowWarningBox(Translate("DICOM service is running"));
    return false;
  }
  if (!name) return false;
  const AppDcmRemoteConfig* found = FindService(name);
  // Nothing to verify: the page only names services of its list.
  if (!found) return true;
  // Verified as it will be used: over TLS when its server asks so.
  DcmRemoteConfig copy = HDicomPresetCache::GetInstance().WithDeviceTls(*found);
  // Changed in the copy alone, so the stored service keeps its real type while the framework runs
  // a verification against the same host, port and title.
  copy.service.serviceType = VerifySCP;
  DcmFrameworkManager* fw = Framework();
  if (!fw) return false;
  DcmID id;
  fw->CreateTransaction(id);
  if (id.IsEmpty()) return false;
  // Set before the transaction is filled in: EndVerification needs it to release a transaction
  // that fails half way, and IsVerifying has to be true by the time a result arrives.
  m_transaction = id;
  // The node as it is in force, not as the page opened it.
  if (!fw->SetLocalConfig(id, HDicomPresetCache::GetInstance().GetLocalConfig()) || !fw->AddRemoteConfig(id, copy) ||
      !fw->RegisterNotify(id, JobInfoState, this) || !fw->CommitUnbound(id)) {
    EndVerification();
    return false;
  }
  m_verifiedName = name;
  return true;
}

void HDcmServicePresetDataCtrl::OnJobInfo(const DcmJobInfo& info) {
  // The framework's thread: only a mail to the application thread.
  const int32_t result = info.state == JobSucceeded ? 1 : info.state == JobFailed ? 0 : info.state == JobCancelled ? -1 : 2;
  // The value 2 stands for states that are not final; they send no mail and the verification stays
  // open. Success gives 1, failure 0, a cancelled job -1.
  if (result != 2) PostToAppThread(kVerifyMail, 1, result);
}

// The subscription takes kVerifyMail from any sender, hence the tests. After the first result
// m_transaction is empty, so a second one is dropped here.
void HDcmServicePresetDataCtrl::OnMail(HMessage& record) {
  if (record.mailId != kVerifyMail || record.param != 1 || !IsVerifying()) return;
  const intptr_t result = record.data;
  // A cancelled verification (-1) sends the parent nothing and just ends. The name goes as a
  // pointer into m_verifiedName, which the next verification overwrites, so a parent that wants to
  // keep it has to copy it.
  if (result == 1 || result == 0)
    NotifyParent(kVerifyMail, static_cast<uint16_t>(result), reinterpret_cast<intptr_t>(m_verifiedName.c_str()));
  // The verification ends with its result, so that the next one can start.
  EndVerification();
}

// Does nothing when no verification runs, so it can be called on each way out. The observer is
// unregistered before the transaction is released, and the id is cleared even without a framework.
void HDcmServicePresetDataCtrl::EndVerification() {
  if (!IsVerifying()) return;
  if (DcmFrameworkManager* fw = Framework()) {
    fw->UnregisterNotify(m_transaction, this);
    fw->ReleaseTransaction(m_transaction);
  }
  m_transaction.Clear();
}
