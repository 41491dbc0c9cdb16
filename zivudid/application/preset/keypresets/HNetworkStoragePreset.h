#pragma once
// The network storage services: shared folders on PC servers that exams are
// sent to. The list lives in its own preset file; the share password is kept
// there only in a form that this machine alone turns back into the password.
#include <cstdint>
#include <string>
#include <vector>

#include "zivudid/component/presetframework/HDataServerBase.h"

// The list exchange with the store: data = a std::vector of the records;
// phase 20 sets the list (and saves it), phase 24 gets it.
constexpr int32_t MAIL_NETWORK_STORAGE_LIST = 667;
constexpr int32_t MAIL_NETWORK_STORAGE_PAGE = 668;
constexpr int32_t NETWORK_STORAGE_SET = 20, NETWORK_STORAGE_GET = 24;

struct HNetworkStoragePresetData {
  std::string name;
  std::string device;
  std::string ipAddress;
  std::string userName;
  std::string password;  // plain in memory only
  std::string sharedDirectory;  // the share, then sub-folders after "\"
  bool isDefault = false;
  bool operator==(const HNetworkStoragePresetData&) const = default;
};

// A password as the preset file keeps it, and back. Unprotect takes an
// older file's plain password as it stands; false for a protected form this
// machine cannot open (another machine's key, altered bytes).
std::string ProtectSecret(const std::string& plain);
bool UnprotectSecret(const std::string& stored, std::string& plain);
// The machine's key file (created, readable by its owner only, on first use);
// tests point it into their own drive tree.
void SetMachineKeyFile(const std::string& windowsPath);

class HNetworkStoragePresetServer : public HDataServerBase {
 public:
  // Site data: kept on restore.
  HNetworkStoragePresetServer(HObject* parent, int32_t objectId, int32_t serverId);
  void OnMail(HMessage& record) override;
  bool ReadRecord(HIOBuffer& s, uint32_t tag, uint32_t length) override;
  bool WriteOwnRecords(HIOBuffer& s) override;
  void OnRecordsRead() override {}
  void SetDefaults() override {}
  bool Save() override;
  const std::vector<HNetworkStoragePresetData>& GetServices() const { return m_services; }

 private:
  // The list group's services, up to its end; a cut-short service is dropped.
  bool ReadServiceList(HIOBuffer& s);
  bool ReadService(HIOBuffer& s, HNetworkStoragePresetData& service, bool& complete);
  std::vector<HNetworkStoragePresetData> m_services;
};

// The configured services, as the store answers them (empty without one).
std::vector<HNetworkStoragePresetData> QueryNetworkStorageServices();
