#pragma once
// The scanner's wireless LAN client: one manager owns the service, one
// HWlanNic per wireless interface and the list of visible networks that the
// status monitor and the wireless-probe screens show. Joining, leaving and
// scanning run on short-lived worker threads, which report back as mail 658
// through the application queue; the manager answers those on the
// application thread and tells everybody the state as mail 666.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "pal/HEvent.h"
#include "pal/HSemaphore.h"
#include "pal/HTask.h"
#include "src/kernel/HObject.h"
#include "zivudid/application/periapp/wlan/HWlanLogWatcher.h"
#include "zivudid/application/periapp/wlan/HWlanService.h"

constexpr int32_t WLAN_STATUS_MAIL = 666;
// Codes of mail 666.
constexpr int32_t WLAN_STATUS_DISCONNECTED = 0, WLAN_STATUS_CONNECTED = 1, WLAN_STATUS_FAILED = 3,
                  WLAN_STATUS_LINK_LOCAL = 5, WLAN_STATUS_SCANNED = 8, WLAN_STATUS_ADAPTER = 9,
                  WLAN_STATUS_ADAPTER_GONE = 10, WLAN_STATUS_JOINED = 12, WLAN_STATUS_REDISPLAY = 15;
// Manager states.
constexpr int32_t WLAN_STATE_SCANNED = 1, WLAN_STATE_ASSOCIATED = 2, WLAN_STATE_CONNECTED = 3,
                  WLAN_STATE_DISCONNECTED = 5, WLAN_STATE_FETCHING_ADDRESS = 8,
                  WLAN_STATE_ADDRESS_RESTRICTED = 9, WLAN_STATE_UNKNOWN = 10;

class HWlanManager;

// The wait of a lock-free retry, by its attempt: a few processor pauses at
// first, then a yield of the time slice (from 512), then 1 ms (from 1024).
void SpinBackoff(int32_t attempt);

// A bounded ring of fixed-size records for several producers and consumers
// without a lock; it holds at most capacity-1 records.
template <typename T, int32_t Capacity>
class HLockFreeRing {
 public:
  bool Push(const T& record);
  bool Pop(T& record);

 private:
  T m_slots[Capacity];
  std::atomic<int32_t> m_writeReserve{0}, m_writeCommit{0}, m_readReserve{0}, m_readCommit{0};
};

struct HWlanConnectRecord {
  int32_t code = 0;
  HDot11Ssid ssid;
  char16_t profile[64] = {};
};

struct HWlanAvailableNetworkData {
  uint32_t signalQuality = 0;
  uint32_t linkSpeed = 0;
  int32_t state = WLAN_STATE_DISCONNECTED;
  bool preferred = false;
  bool secured = false;
  bool hasProfile = false;
  std::u16string profileName;
  std::string ssid;
  std::string ipAddress;
};

struct HWlanConnectConfig {
  HDot11Ssid ssid;
  int32_t bssType = 1;
  int32_t securityEnabled = 0;
  int32_t authAlgorithm = 1;
  int32_t cipherAlgorithm = 0;
  char16_t m_KeyStr[64] = {};
  int32_t keyIndex = 0;
};

// One wireless interface.
class HWlanNic {
 public:
  HWlanNic(HWlanService* service, const HWlanInterfaceRecord& record, HWlanManager* manager);
  HWlanManager* GetManager() const { return m_manager; }
  const uint8_t* Guid() const { return m_guid; }

  uint32_t RefreshNetworks();
  int32_t FindNetworkBySsid(const std::string& name) const;
  bool IsConnected() const;
  bool IsNetworkConnected(const std::string& name) const;
  bool GetProfileName(size_t i, std::u16string& name) const;
  uint32_t GetProfileList(std::vector<std::u16string>& names) const;
  bool GetFirstProfileName(std::u16string& name) const;
  bool IsFirstProfile(const std::u16string& name) const;
  std::string GetIpAddressText(bool refresh);
  uint32_t GetLinkSpeed() const;
  uint32_t CreateProfile(const HWlanConnectConfig& config, std::u16string& profileName, std::string& errorText);
  // The profile XML CreateProfile stores for a configuration.
  static std::u16string ProfileXml(const HWlanConnectConfig& config, std::u16string& profileName);

  const std::vector<HWlanNetworkRecord>& Networks() const { return m_networks; }
  uint32_t AdapterIndex() const { return m_adapterIndex; }
  void TakeAdapter(const HWlanAdapterRecord& adapter);

 private:
  HWlanService* m_service;
  uint8_t m_guid[16] = {};
  uint32_t m_adapterIndex = 0;
  std::string m_ip = "0.0.0.0", m_gateway = "0.0.0.0", m_adapterName;
  std::u16string m_description;
  uint8_t m_address[8] = {};
  uint32_t m_addressLength = 0;
  std::vector<HWlanNetworkRecord> m_networks;
  HWlanManager* m_manager;
};

// The automatic join's candidate: the strongest entry (strictly stronger
// than those before it, above 0) that is not the preferred one and is open
// or has a stored profile; false when none.
bool PickAutoConnectNetwork(const std::vector<HWlanAvailableNetworkData>& networks, std::string& ssid,
                            std::u16string& profile);
// Fills a configuration from a network record and the default key.
void FillConfigFromNetwork(const HWlanNetworkRecord& network, const std::string& defaultKey, HWlanConnectConfig& config);
// A copy of the first network whose state is 3, 8 or 9; false when none
// (a copy, since worker threads rebuild the list).
bool GetConnectedNetwork(HWlanAvailableNetworkData* out);
// 1 or 2 for the two wireless-probe families' model names, 4 for "*...*",
// 5 for "+...+" (at least 3 characters), else 0.
int32_t ClassifyProbeSsid(std::string ssid);
// Whether the host adapter of that name is a wireless one.
bool IsWirelessConnection(const std::string& adapterName);
void WlanTrace(const char*);
// The simulated wireless probe is chosen (HALCYRA_PROBE=wlan): the WLAN is
// its simulated network, and the program joins it.
bool WirelessProbeChosen();
constexpr char kSimulatedProbeSsid[] = "+VETP-SIM+";

class HWlanManager : public HObject {
 public:
  // Without a service: the simulated one when the setting "WlanSimulated" is
  // 1, else the host's (its interfaces in the folder the setting
  // "WlanInterfaceFolder" names, else /sys/class/net). The watcher is made
  // and started here.
  explicit HWlanManager(std::unique_ptr<HWlanService> service = {}, std::unique_ptr<HWlanLogWatcher> watcher = {});
  ~HWlanManager() override;
  void OnMail(HMessage& record) override;
  void OnWlanMail(HMessage& record);

  uint32_t Init();
  uint32_t EnumInterfaces();
  int32_t RefreshNetworkList(uint32_t index, const char* ssid, int32_t state);
  bool IsNetworkConnected(const std::string& ssid, uint32_t index);
  bool HasProfile(const std::string& ssid, uint32_t index);
  bool IsIpRestricted(uint32_t index);
  bool IsDefaultCallBackSetted() const { return m_callbackSet; }

  int32_t Connect(const std::string& ssid, uint32_t index, bool wait);
  int32_t ConnectWithProfile(uint32_t index, const std::u16string& profile, bool wait);
  int32_t AutoConnect(uint32_t index);
  int32_t Disconnect(uint32_t index);
  int32_t DeleteProfile(const std::string& ssid, uint32_t index);
  int32_t Scan(uint32_t index);

  // What the screens read.
  uint32_t InterfaceCount() const { return static_cast<uint32_t>(m_nics.size()); }
  HWlanNic* Interface(uint32_t index) { return index < m_nics.size() ? m_nics[index].get() : nullptr; }
  int32_t State() const { return m_state; }
  bool IsActive() const { return m_active; }
  std::vector<HWlanAvailableNetworkData> AvailableNetworks();
  void SetLastJoinedSsid(const std::string& ssid) { m_lastJoinedSsid = ssid.substr(0, 32); }
  const std::string& LastJoinedSsid() const { return m_lastJoinedSsid; }
  HWlanLogWatcher* Watcher() { return m_watcher.get(); }
  HWlanService* Service() { return m_service.get(); }
  // The key written into the profiles this manager makes (setting
  // "WlanDefaultKey", 8 ASCII characters).
  void SetDefaultKey(const std::string& key) { m_defaultKey = key.substr(0, 63); }
  // Waits bounds in ticks of 10 ms: connection, address, scan.
  void SetWaitLimits(int32_t connect, int32_t address, int32_t scan);
  // Waits for every worker thread started so far to end (tests; the
  // destructor does it too).
  void JoinWorkers();
  // What a waiting join shows while its thread runs: a modal screen whose
  // answer 0x4002 gives the attempt up (its thread is stopped and the
  // interface disconnected). None: the join returns once its thread runs.
  using WaitScreen = std::function<intptr_t(HWlanManager&)>;
  void SetWaitScreen(WaitScreen screen) { m_waitScreen = std::move(screen); }

  // The worker threads and the address wait, and their shared state.
  struct Shared;
  int32_t WaitForIpAddress(HOperationSystem::HEvent* notifier, uint32_t adapterIndex,
                           HOperationSystem::HEvent* cancel, int32_t ticks, std::string& address);

 private:
  class HWlanThread;
  friend class HWlanThread;
  bool StartWorker(std::unique_ptr<HWlanThread> worker);
  // The service's callback, on the service's thread.
  void WlanNotificationCallback(const HWlanNotification& n);
  // A client of the service, a previous one closed first.
  uint32_t OpenClient();
  void Publish(int32_t code);
  void RestartWlan(uint32_t index);
  int32_t ConnectThread(uint32_t index, const std::u16string& profile, HOperationSystem::HEvent* cancel);
  int32_t AutoConnectThread(uint32_t index, std::u16string first, std::u16string second);
  int32_t DisconnectThread(uint32_t index);
  int32_t ScanThread(uint32_t index);
  void Drain(HOperationSystem::HSemaphore& semaphore);
  void DrainRing();
  void ClearLastNotice();

  std::unique_ptr<HWlanService> m_service;
  bool m_open = false;
  uint32_t m_version = 0;
  std::vector<std::unique_ptr<HWlanNic>> m_nics;
  bool m_callbackSet = false;
  int32_t m_state = WLAN_STATE_UNKNOWN;
  std::recursive_mutex m_lock;
  uint32_t m_ticks = 0;
  bool m_active = false;
  std::unique_ptr<Shared> m_shared;
  std::mutex m_workersLock;
  std::vector<std::unique_ptr<HWlanThread>> m_workers;
  std::string m_lastJoinedSsid;
  WaitScreen m_waitScreen;
  std::string m_defaultKey;
  std::unique_ptr<HWlanLogWatcher> m_watcher;
};
