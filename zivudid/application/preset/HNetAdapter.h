#pragma once
// The scanner's own network settings: which wired adapter it uses, DHCP or a
// fixed address, mask and gateway, the computer name (also the DICOM station
// name) and the station location. The adapter manager lists the adapters,
// holds the settings in force and applies new ones through a backend; the
// preset store (object 257, "NetAdapterInfo.PSD") keeps them.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "zivudid/component/presetframework/HDataServerBase.h"

constexpr size_t MAX_IP_LENGTH = 17;
constexpr size_t MAX_STATIONNAME_SIZE = 16;
constexpr size_t MAX_LOCATIONNAME_SIZE = 65;
constexpr int32_t MAIL_NET_ADAPTER = 0x5E00;
// Published by the wireless side with its connection state as data.
constexpr int32_t MAIL_WLAN_STATE = 658;
constexpr const char* kNoConnectionName = "Wireless Network Connection";

struct NetAdapterInfo {
  std::string adapterName;
  std::string ipAddress;
  std::string subnetMask;
  std::string gateway;
  bool dhcp = false;
  std::string connectionName;
};

// A dotted IPv4 address: four decimal numbers 0 to 255.
bool IsDottedIPv4(const std::string& text);
// A host name the system can take: 1 to 15 letters, digits and hyphens, not
// starting or ending with a hyphen.
// An adapter name that can stand in a command: letters, digits and ".-_@".
bool IsValidStationName(const std::string& name);
bool IsPlainAdapterName(const std::string& name);

// How the operating system is asked. Commands run from an argument vector,
// never through a shell.
class HNetworkBackend {
 public:
  virtual ~HNetworkBackend() = default;
  // The wired adapters with their current settings, in the system's order.
  virtual std::vector<NetAdapterInfo> ListAdapters() = 0;
  virtual std::string GetHostName() = 0;
  virtual bool SetHostName(const std::string& name) = 0;
  // Starts applying the settings; false when nothing could be started.
  virtual bool StartApply(const NetAdapterInfo& settings, int64_t& process) = 0;
  // Whether the started process has ended, and its exit code when it has.
  virtual bool PollProcess(int64_t process, bool wait, int32_t& exitCode) = 0;
};

// Logs what it would do and changes nothing: the default off the scanner.
class HDryRunNetworkBackend : public HNetworkBackend {
 public:
  std::vector<NetAdapterInfo> ListAdapters() override { return adapters; }
  std::string GetHostName() override { return hostName; }
  bool SetHostName(const std::string& name) override {
    hostName = name;
    return true;
  }
  bool StartApply(const NetAdapterInfo& settings, int64_t& process) override;
  bool PollProcess(int64_t process, bool wait, int32_t& exitCode) override;

  std::vector<NetAdapterInfo> adapters;
  std::string hostName = "ZIVUDID";
  std::vector<std::vector<std::string>> commands;  // the batch commands that would have run
  bool startFails = false;
  bool processEnded = true;
  int32_t exitCode = 0;
};

// Linux: adapters from /sys/class/net and the interface addresses, settings
// by "ip -batch -" fed with the commands on its standard input.
class HIpNetworkBackend : public HNetworkBackend {
 public:
  std::vector<NetAdapterInfo> ListAdapters() override;
  std::string GetHostName() override;
  bool SetHostName(const std::string& name) override;
  bool StartApply(const NetAdapterInfo& settings, int64_t& process) override;
  bool PollProcess(int64_t process, bool wait, int32_t& exitCode) override;
  // The commands for "ip -batch" that apply the settings.
  static std::vector<std::string> BatchCommands(const NetAdapterInfo& settings);
};

class HNetAdapterMng {
 public:
  static HNetAdapterMng& GetInstance();
  // Tests and the platform start-up choose the backend; the manager owns it.
  static void SetBackend(std::unique_ptr<HNetworkBackend> backend);
  static void ResetInstance();

  void RefreshAdapters();
  std::vector<NetAdapterInfo> GetAdapters() const { return m_adapters; }
  NetAdapterInfo GetCurrentSettings() const { return m_current; }
  void SetCurrentSettings(const NetAdapterInfo& info) { m_current = info; }
  int32_t GetCurrentIndex() const { return m_index; }
  // 1 applied or stored, 0 refused (an error box was shown).
  int32_t ApplyNetworkSettings(const NetAdapterInfo& request);
  int64_t GetRunningProcess() const { return m_process; }
  void ClearRunningProcess() { m_process = 0; }
  // What the board monitor does when the process ends: clears it and tells
  // whether it failed. False while it still runs.
  bool PollRunningProcess(bool wait, bool& failed);
  const std::string& StationName() const { return m_stationName; }
  void SetStationName(const std::string& name) { m_stationName = name.substr(0, MAX_STATIONNAME_SIZE); }
  const std::string& StationLocation() const { return m_location; }
  void SetStationLocation(const std::string& text) { m_location = text.substr(0, MAX_LOCATIONNAME_SIZE - 1); }
  HNetworkBackend& Backend() { return *m_backend; }

 private:
  HNetAdapterMng();
  bool StartNetworkShell();

  std::unique_ptr<HNetworkBackend> m_backend;
  std::vector<NetAdapterInfo> m_adapters;
  NetAdapterInfo m_current;
  int64_t m_process = 0;
  int32_t m_index = 0;
  std::string m_stationName;
  std::string m_location;
};

class HNetAdapterDataServer : public HDataServerBase {
 public:
  HNetAdapterDataServer(HObject* parent, int32_t objectId, int32_t serverId);
  void OnMail(HMessage& record) override;
  bool ReadRecord(HIOBuffer& s, uint32_t tag, uint32_t length) override;
  bool WriteOwnRecords(HIOBuffer& s) override;
  void OnBlockRead() override {}
  void SetDefaults() override {}
  const NetAdapterInfo& Stored() const { return m_info; }
  int32_t GetFactoryState() const { return m_factoryState; }

 private:
  NetAdapterInfo m_info;
  int32_t m_factoryState = 1;
};
