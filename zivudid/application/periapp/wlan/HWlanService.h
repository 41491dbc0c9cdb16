#pragma once
// The wireless client service the WLAN manager talks to: interfaces, the
// networks each one sees, stored profiles, connect, disconnect, scan,
// notifications, and the IP side (adapters with their addresses, an
// address-change notice). HHostWlanService is the host's (its wireless
// interfaces from sysfs, the rest through nmcli). HSimWlanService is a simulated one
// with networks in the air, profiles that join them and addresses that
// come with a connection, for machines without a WLAN adapter and for tests.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "pal/HEvent.h"

constexpr uint32_t WLAN_OK = 0;
constexpr uint32_t WLAN_ERROR_NOT_FOUND = 1168;
constexpr uint32_t WLAN_ERROR_NOT_SUPPORTED = 50;
constexpr uint32_t WLAN_ERROR_INVALID_PARAMETER = 87;
constexpr uint32_t WLAN_ERROR_BAD_PROFILE = 1206;
// The host's network manager failed.
constexpr uint32_t WLAN_ERROR_GEN_FAILURE = 31;

// An SSID: up to 32 bytes and their count.
struct HDot11Ssid {
  uint32_t length = 0;
  uint8_t bytes[32] = {};
  // The first 32 bytes of the text.
  static HDot11Ssid From(const std::string& text);
  std::string Text() const { return std::string(reinterpret_cast<const char*>(bytes), length); }
  bool operator==(const HDot11Ssid& other) const;
};

// A network an interface sees.
struct HWlanNetworkRecord {
  std::u16string profileName;
  HDot11Ssid ssid;
  int32_t bssType = 1;  // 1 infrastructure, 2 independent
  bool securityEnabled = false;
  int32_t authAlgorithm = 1;    // 1 open, 2 shared, 3 WPA, 4 WPA-PSK, 6 WPA2, 7 WPA2-PSK
  int32_t cipherAlgorithm = 0;  // 0 none, 1 WEP-40, 2 TKIP, 4 CCMP, 5 WEP-104, 0x101 WEP
  uint32_t signalQuality = 0;   // 0 to 100
  bool connected = false;
  bool hasProfile = false;
};

struct HWlanInterfaceRecord {
  uint8_t guid[16] = {};
  std::u16string description;
};

// An adapter of the IP configuration.
struct HWlanAdapterRecord {
  uint32_t index = 0;
  std::string name;  // holds the interface's GUID text in braces
  uint8_t address[8] = {};
  uint32_t addressLength = 0;
  std::string ip = "0.0.0.0", gateway = "0.0.0.0";
  uint32_t speed = 0;  // bits per second
};

constexpr int32_t WLAN_NOTIFY_SCAN_COMPLETE = 7, WLAN_NOTIFY_CONNECTION_COMPLETE = 10,
                  WLAN_NOTIFY_CONNECTION_FAILED = 11, WLAN_NOTIFY_DISCONNECTED = 21;
struct HWlanNotification {
  int32_t code = 0;
  HDot11Ssid ssid;
  std::u16string profileName;
};
using HWlanNotify = std::function<void(const HWlanNotification&)>;

// The interface GUID as 8-4-4-4-12 upper-case hexadecimal digits, no braces.
std::string FormatGuidText(const uint8_t guid[16]);
// Each byte one character.
std::u16string WidenBytes(const std::string& bytes);
// Characters below 256 as bytes, others as '?'.
std::string NarrowChars(const std::u16string& text);
// Text as an XML element's content: & < > " ' as their entities, so that a
// network's name or key never ends the element or the document.
std::u16string XmlEscaped(const std::u16string& text);
// The five named entities back as their characters; anything else stays.
std::u16string XmlUnescaped(const std::u16string& text);

class HWlanService {
 public:
  virtual ~HWlanService() = default;
  virtual uint32_t Open(uint32_t clientVersion, uint32_t& negotiated) = 0;
  virtual void Close() = 0;
  // An empty function unregisters.
  virtual uint32_t RegisterNotification(HWlanNotify notify) = 0;
  virtual uint32_t EnumInterfaces(std::vector<HWlanInterfaceRecord>& out) = 0;
  virtual uint32_t GetAvailableNetworkList(const uint8_t guid[16], std::vector<HWlanNetworkRecord>& out) = 0;
  virtual uint32_t SetProfile(const uint8_t guid[16], const std::u16string& xml, bool overwrite, uint32_t& reason) = 0;
  virtual uint32_t GetProfileList(const uint8_t guid[16], std::vector<std::u16string>& names) = 0;
  virtual uint32_t DeleteProfile(const uint8_t guid[16], const std::u16string& name) = 0;
  virtual uint32_t SetProfilePosition(const uint8_t guid[16], const std::u16string& name, uint32_t position) = 0;
  virtual uint32_t Connect(const uint8_t guid[16], const std::u16string& profile) = 0;
  virtual uint32_t Disconnect(const uint8_t guid[16]) = 0;
  virtual uint32_t Scan(const uint8_t guid[16]) = 0;
  virtual uint32_t GetAdapters(std::vector<HWlanAdapterRecord>& out) = 0;
  // Sets the event at the next change of any address (once); Cancel forgets it.
  virtual void NotifyAddressChange(HOperationSystem::HEvent* event) = 0;
  virtual void CancelAddressChange(HOperationSystem::HEvent* event) = 0;
  // The text of a profile's refusal reason; empty when there is none.
  virtual std::string ReasonText(uint32_t) { return {}; }
};

// The fields of one line of nmcli's terse output: split at ':', with "\:"
// and "\\" standing for the characters themselves.
std::vector<std::string> SplitTerseLine(const std::string& line);

// A network as nmcli lists it, one record per SSID (the strongest of its
// access points); `rate` is the in-use one's rate in bits per second.
struct HHostNetwork {
  HWlanNetworkRecord record;
  uint32_t rate = 0;
};
// The networks of "nmcli -t -f IN-USE,SSID,MODE,SIGNAL,SECURITY,RATE device
// wifi list"; hidden ones (no SSID) are left out.
std::vector<HHostNetwork> ParseHostNetworks(const std::string& output);

// True when a datagram of the kernel's route socket tells of an address
// added or removed; the messages' lengths are checked against the bytes.
bool HoldsAddressChange(const uint8_t* data, size_t size);
// A route socket joined to the address groups (IPv4 and IPv6); -1 on failure.
int OpenAddressSocket();

// The host: interfaces with a wireless part under the net folder (GUIDs made
// from their names); networks, profiles, joining, leaving and scanning by
// nmcli (an argument vector; a key goes to nmcli on its standard input,
// never on a command line). Profiles are the host's Wi-Fi connections; the
// profile XML the manager writes becomes one, its key stored with it.
// Notifications come at the end of each call on the calling thread, as
// nmcli waits for the outcome.
class HHostWlanService : public HWlanService {
 public:
  // `addressSocket` tells of the host's address changes (default: the
  // kernel's route socket, opened when the first waiter registers); the
  // service owns it.
  static constexpr int kRouteSocket = -2;
  explicit HHostWlanService(std::string sysNet = "/sys/class/net", int addressSocket = kRouteSocket);
  ~HHostWlanService() override;
  uint32_t Open(uint32_t, uint32_t& negotiated) override;
  void Close() override {}
  uint32_t RegisterNotification(HWlanNotify notify) override;
  uint32_t EnumInterfaces(std::vector<HWlanInterfaceRecord>& out) override;
  uint32_t GetAvailableNetworkList(const uint8_t guid[16], std::vector<HWlanNetworkRecord>& out) override;
  uint32_t SetProfile(const uint8_t guid[16], const std::u16string& xml, bool overwrite, uint32_t& reason) override;
  uint32_t GetProfileList(const uint8_t guid[16], std::vector<std::u16string>& names) override;
  uint32_t DeleteProfile(const uint8_t guid[16], const std::u16string& name) override;
  // The position is the host's join order: the connections' autoconnect
  // priorities are rewritten to count down the list.
  uint32_t SetProfilePosition(const uint8_t guid[16], const std::u16string& name, uint32_t position) override;
  uint32_t Connect(const uint8_t guid[16], const std::u16string& profile) override;
  uint32_t Disconnect(const uint8_t guid[16]) override;
  uint32_t Scan(const uint8_t guid[16]) override;
  uint32_t GetAdapters(std::vector<HWlanAdapterRecord>& out) override;
  // Set at the next address change of the host (any interface, whoever
  // made it) and after each join or leave of this service's.
  void NotifyAddressChange(HOperationSystem::HEvent* event) override;
  void CancelAddressChange(HOperationSystem::HEvent* event) override;
  std::string ReasonText(uint32_t reason) override;

  // The interface names, sorted; the GUID of the n-th is n+1 in its last byte.
  std::vector<std::string> InterfaceNames() const;
  // Seconds nmcli may wait for a join.
  static constexpr int32_t kJoinWaitSeconds = 30;

 private:
  struct HostProfile {
    std::string name, ssid;
    int32_t priority = 0;  // the host's autoconnect priority
  };
  static constexpr int32_t kMaxPriority = 999;
  std::string NameOf(const uint8_t guid[16]) const;
  bool Profiles(std::vector<HostProfile>& out) const;
  void Notify(const HWlanNotification& n);
  void AddressChanged();

  std::string m_sysNet;
  std::mutex m_lock;
  HWlanNotify m_notify;
  std::vector<HOperationSystem::HEvent*> m_addressEvents;
  std::map<std::string, uint32_t> m_rates;  // interface -> in-use rate
  int m_addressSocket;
  class AddressWatch;
  // Last: it ends before the rest of the service goes.
  std::unique_ptr<AddressWatch> m_watch;
};

// A simulated service. Interfaces and networks are set by its owner;
// profiles are the XML texts stored with SetProfile (their <name>, SSID
// name and key material read back). Connect joins the profile's network
// when it is in the air and its key is the network's; notifications come at
// once on the calling thread, and the adapter takes the network's address.
// It starts with one open network of a wireless probe, "VETP01-SIM".
class HSimWlanService : public HWlanService {
 public:
  struct Network {
    std::string ssid;
    int32_t bssType = 1;
    bool secured = false;
    int32_t auth = 1, cipher = 0;
    uint32_t signal = 50;
    std::string key;       // what a profile's key material must be
    std::string address;   // the address a connection gets; empty: none
  };
  HSimWlanService();
  uint32_t Open(uint32_t clientVersion, uint32_t& negotiated) override;
  void Close() override;
  uint32_t RegisterNotification(HWlanNotify notify) override;
  uint32_t EnumInterfaces(std::vector<HWlanInterfaceRecord>& out) override;
  uint32_t GetAvailableNetworkList(const uint8_t guid[16], std::vector<HWlanNetworkRecord>& out) override;
  uint32_t SetProfile(const uint8_t guid[16], const std::u16string& xml, bool overwrite, uint32_t& reason) override;
  uint32_t GetProfileList(const uint8_t guid[16], std::vector<std::u16string>& names) override;
  uint32_t DeleteProfile(const uint8_t guid[16], const std::u16string& name) override;
  uint32_t SetProfilePosition(const uint8_t guid[16], const std::u16string& name, uint32_t position) override;
  uint32_t Connect(const uint8_t guid[16], const std::u16string& profile) override;
  uint32_t Disconnect(const uint8_t guid[16]) override;
  uint32_t Scan(const uint8_t guid[16]) override;
  uint32_t GetAdapters(std::vector<HWlanAdapterRecord>& out) override;
  void NotifyAddressChange(HOperationSystem::HEvent* event) override;
  void CancelAddressChange(HOperationSystem::HEvent* event) override;
  std::string ReasonText(uint32_t reason) override;

  // The owner's side.
  void SetAdapterPresent(bool present);
  void SetNetworks(const std::vector<Network>& networks);
  void SetFailOpen(bool fail) { m_failOpen = fail; }
  // A profile stored before the client opened (as the host keeps those it
  // joined); false when its XML is not one.
  bool StoreProfile(const std::u16string& xml);
  // A notification as the service would send it on its own.
  void Announce(const HWlanNotification& n) { Notify(n); }
  // Profiles stored, in order, and the XML of one.
  std::vector<std::string> ProfileNames();
  std::u16string ProfileXml(const std::string& name);
  std::string ConnectedSsid();
  std::vector<std::string> Calls();

 private:
  struct Profile {
    std::u16string name, xml;
    std::string ssid, key;
  };
  void Notify(const HWlanNotification& n);
  void AddressChanged();
  const Network* FindNetwork(const std::string& ssid) const;
  bool IsOurs(const uint8_t guid[16]) const;

  std::recursive_mutex m_lock;
  bool m_present = true, m_open = false, m_failOpen = false;
  std::vector<Network> m_networks;
  std::vector<Profile> m_profiles;
  std::string m_connected, m_ip = "0.0.0.0";
  HWlanNotify m_notify;
  std::vector<HOperationSystem::HEvent*> m_addressEvents;
  std::vector<std::string> m_calls;
};
