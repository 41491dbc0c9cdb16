#pragma once
// The DICOM settings: the local node (object 4240, "Dicom_Preset_Local.PSD"),
// the remote services, devices and default services (object 4241,
// "Dicom_Preset.PSD"), and the process-wide cache through which the DICOM
// application, also on its worker threads, reads and changes them. Integers
// in these files are big-endian.
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "src/kernel/KernelGlue.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmFrmConfig.h"
#include "zivudid/component/presetframework/HDataServerBase.h"

struct AppDcmRemoteConfig : DcmFrmDataStruct::DcmRemoteConfig {
  AppDcmRemoteConfig() { service.print.m_ConfigParam.photometricInterpretion.clear(); }
  int32_t own = 0;  // copied with the record, not stored
};

using HDicomServiceList = std::vector<AppDcmRemoteConfig>;
using HDicomTextList = std::vector<std::string>;
// Each server device's TLS, by device name; its files as the system's paths.
using HDicomDeviceTls = std::map<std::string, DcmTlsSettings>;
// The pair mail 0x7902 carries: services, then default service names.
using HDicomServicePair = std::pair<HDicomServiceList*, HDicomTextList*>;

enum HDicomMail : int32_t {
  MAIL_DICOM_LOCAL = 0x7900,
  MAIL_DICOM_DEVICES = 0x7901,
  MAIL_DICOM_SERVICES = 0x7902,
  // Published once the services or their defaults were stored: screens
  // that list servers read them again.
  MAIL_DICOM_SERVICES_CHANGED = 4241,
};

// The nine print value lists; files store a text by its index in its list.
enum HPrintValueList : int32_t {
  LIST_PHOTOMETRIC, LIST_ORIENTATION, LIST_FILM_SIZE, LIST_DISPLAY_FORMAT, LIST_MEDIUM,
  LIST_DESTINATION, LIST_PRIORITY, LIST_MAGNIFICATION, LIST_TRIM, LIST_COUNT,
};

// A log file name is a plain name inside the log folder.
bool IsPlainLogFileName(const std::string& name);

class HDicomLocalServer : public HDataServerBase {
 public:
  HDicomLocalServer(HObject* parent, int32_t objectId, int32_t serverId);
  void OnMail(HMessage& record) override;
  bool ReadRecord(HIOBuffer& s, uint32_t tag, uint32_t length) override;
  bool WriteOwnRecords(HIOBuffer& s) override;
  void OnBlockRead() override {}
  void SetDefaults() override {}
  int32_t IsFactoryState() const { return m_factoryState; }
  const DcmFrmDataStruct::DcmLocalConfig& Config() const { return m_config; }

 private:
  DcmFrmDataStruct::DcmLocalConfig m_config;
  int32_t m_factoryState = 1;
};

class HDicomServer : public HDataServerBase {
 public:
  HDicomServer(HObject* parent, int32_t objectId, int32_t serverId);
  void OnMail(HMessage& record) override;
  bool ReadRecord(HIOBuffer& s, uint32_t tag, uint32_t length) override;
  bool WriteOwnRecords(HIOBuffer& s) override;
  void OnBlockRead() override {}
  void SetDefaults() override {}
  const HDicomServiceList& Services() const { return m_services; }
  const HDicomTextList& Defaults() const { return m_defaults; }
  const HDicomTextList& Devices() const { return m_devices; }
  const std::map<int32_t, const char*>& ValueList(HPrintValueList which) const { return m_lists[which]; }

 private:
  void InitValueLists();
  bool ReadDeviceGroup(HIOBuffer& s, HDicomDeviceTls& tls);
  bool ReadServiceGroup(HIOBuffer& s);
  int32_t IndexOf(HPrintValueList which, const std::string& text) const;
  std::string TextOf(HPrintValueList which, int32_t index) const;

  HDicomServiceList m_services;
  HDicomTextList m_defaults;
  HDicomTextList m_devices;
  std::map<int32_t, const char*> m_lists[LIST_COUNT];
};

class HDicomPresetCache {
 public:
  static HDicomPresetCache& GetInstance();

  HDicomServiceList GetServerList();
  std::vector<DcmFrmDataStruct::DcmRemoteConfig> GetServicesOfType(int32_t type);
  std::vector<DcmFrmDataStruct::DcmRemoteConfig> GetDefaultServices(int32_t type);
  std::vector<DcmFrmDataStruct::DcmRemoteConfig> GetServicesByName(const HDicomTextList& names, int32_t type);
  HDicomTextList GetDevices();
  HDicomDeviceTls GetDeviceTls();
  // A service's copy with its device's TLS, the files as host paths (a
  // path that does not map stays unusable, so the handshake fails). The
  // getters of services give them so.
  DcmFrmDataStruct::DcmRemoteConfig WithDeviceTls(const DcmFrmDataStruct::DcmRemoteConfig& service);
  // Kept here; stored with the next change of the devices.
  void SetDeviceTls(const HDicomDeviceTls& tls);
  HDicomTextList GetDefaultServiceNames();
  DcmFrmDataStruct::DcmLocalConfig GetLocalConfig();
  int32_t GetPrinterPresetValue();
  bool IsDefaultService(const DcmFrmDataStruct::DcmRemoteConfig& service);

  void SetServerList(const HDicomServiceList& list);
  void SetDefaultServiceNames(const HDicomTextList& names);
  void SetDevices(const HDicomTextList& devices);
  void SetLocalConfig(const DcmFrmDataStruct::DcmLocalConfig& config);

  void ChangeLocalConfig(const DcmFrmDataStruct::DcmLocalConfig& config);
  void ChangeDevices(const HDicomTextList& devices);
  void ChangeServerList(const HDicomServiceList& list);
  void SetServiceSettings(const HDicomServiceList& list, const HDicomTextList& names);
  void RefreshPrinterValue();

 private:
  HDicomPresetCache();
  bool LocalConfigDiffers(const DcmFrmDataStruct::DcmLocalConfig& config) const;
  void PruneDefaultServiceNames();
  void WriteServices();
  static void PublishServicesChanged();

  HDicomServiceList m_services;
  DcmFrmDataStruct::DcmLocalConfig m_local;
  DcmFrmDataStruct::DcmRemoteConfig WithTls(const DcmFrmDataStruct::DcmRemoteConfig& service) const;

  HDicomTextList m_devices;
  HDicomDeviceTls m_deviceTls;
  HDicomTextList m_defaults;
  KernelLock m_lock;
  int32_t m_printerValue = 0;
};

// The DICOM side knows the cache by this name.
using HDcmPresetCache = HDicomPresetCache;
