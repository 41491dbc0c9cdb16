#include "zivudid/application/periapp/wlan/HWlanService.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "zivudid/peripheral/Print/localprint/HHostProgram.h"

HDot11Ssid HDot11Ssid::From(const std::string& text) {
  HDot11Ssid s;
  s.length = static_cast<uint32_t>(std::min<size_t>(text.size(), sizeof s.bytes));
  std::memcpy(s.bytes, text.data(), s.length);
  return s;
}

bool HDot11Ssid::operator==(const HDot11Ssid& other) const {
  return length == other.length && std::memcmp(bytes, other.bytes, length) == 0;
}

std::string FormatGuidText(const uint8_t g[16]) {
  char text[40];
  std::snprintf(text, sizeof text, "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", g[0], g[1],
                g[2], g[3], g[4], g[5], g[6], g[7], g[8], g[9], g[10], g[11], g[12], g[13], g[14], g[15]);
  return text;
}

std::u16string WidenBytes(const std::string& bytes) {
  std::u16string out;
  for (char c : bytes) out.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
  return out;
}

std::string NarrowChars(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) out.push_back(c < 256 ? static_cast<char>(c) : '?');
  return out;
}

namespace {
// The text between <tag> and </tag>, the first one.
std::u16string Element(const std::u16string& xml, const std::string& tag) {
  const std::u16string open = WidenBytes("<" + tag + ">"), close = WidenBytes("</" + tag + ">");
  const size_t at = xml.find(open);
  if (at == std::u16string::npos) return {};
  const size_t from = at + open.size(), to = xml.find(close, from);
  return to == std::u16string::npos ? std::u16string() : xml.substr(from, to - from);
}
}  // namespace

// ------------------------------------------------------------------ host

std::vector<std::string> HHostWlanService::InterfaceNames() const {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(m_sysNet, ec)) {
    std::error_code wec;
    if (std::filesystem::is_directory(entry.path() / "wireless", wec)) names.push_back(entry.path().filename());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string HHostWlanService::NameOf(const uint8_t guid[16]) const {
  const std::vector<std::string> names = InterfaceNames();
  const size_t n = guid[15];
  return n >= 1 && n <= names.size() ? names[n - 1] : std::string();
}

uint32_t HHostWlanService::Open(uint32_t, uint32_t& negotiated) {
  negotiated = 1;
  return WLAN_OK;
}

uint32_t HHostWlanService::EnumInterfaces(std::vector<HWlanInterfaceRecord>& out) {
  out.clear();
  const std::vector<std::string> names = InterfaceNames();
  for (size_t i = 0; i < names.size() && i < 255; ++i) {
    HWlanInterfaceRecord r;
    r.guid[15] = static_cast<uint8_t>(i + 1);
    r.description = WidenBytes(names[i]);
    out.push_back(r);
  }
  return WLAN_OK;
}

uint32_t HHostWlanService::GetAvailableNetworkList(const uint8_t[16], std::vector<HWlanNetworkRecord>& out) {
  out.clear();
  return WLAN_ERROR_NOT_SUPPORTED;
}

uint32_t HHostWlanService::SetProfile(const uint8_t[16], const std::u16string&, bool, uint32_t& reason) {
  reason = 0;
  return WLAN_ERROR_NOT_SUPPORTED;
}

uint32_t HHostWlanService::GetProfileList(const uint8_t[16], std::vector<std::u16string>& names) {
  names.clear();
  return WLAN_ERROR_NOT_SUPPORTED;
}

uint32_t HHostWlanService::DeleteProfile(const uint8_t guid[16], const std::u16string& name) {
  if (NameOf(guid).empty()) return WLAN_ERROR_NOT_FOUND;
  return RunHostProgram({"nmcli", "connection", "delete", "id", NarrowChars(name)}).status == 0 ? WLAN_OK
                                                                                                 : WLAN_ERROR_NOT_FOUND;
}

uint32_t HHostWlanService::Disconnect(const uint8_t guid[16]) {
  const std::string name = NameOf(guid);
  if (name.empty()) return WLAN_ERROR_NOT_FOUND;
  return RunHostProgram({"nmcli", "device", "disconnect", name}).status == 0 ? WLAN_OK : WLAN_ERROR_NOT_FOUND;
}

uint32_t HHostWlanService::GetAdapters(std::vector<HWlanAdapterRecord>& out) {
  out.clear();
  const std::vector<std::string> names = InterfaceNames();
  for (size_t i = 0; i < names.size() && i < 255; ++i) {
    uint8_t guid[16] = {};
    guid[15] = static_cast<uint8_t>(i + 1);
    HWlanAdapterRecord a;
    a.index = static_cast<uint32_t>(i + 1);
    a.name = "{" + FormatGuidText(guid) + "}";
    out.push_back(a);
  }
  return WLAN_OK;
}

// ------------------------------------------------------------- simulated

namespace {
constexpr uint8_t kSimGuid[16] = {0x5A, 0x1E, 0x0B, 0x77, 0x21, 0x04, 0x4C, 0x11,
                                  0x9E, 0x02, 0x00, 0x16, 0x3E, 0x5A, 0x1E, 0x01};
constexpr uint8_t kSimMac[6] = {0x00, 0x16, 0x3E, 0x5A, 0x1E, 0x01};
constexpr uint32_t kSimAdapterIndex = 11, kSimSpeed = 54000000;
}  // namespace

// A wireless probe's open network is in the air, so that the program's
// automatic join has something to join.
HSimWlanService::HSimWlanService() : m_networks{{"VETP01-SIM", 1, false, 1, 0, 70, "", "192.168.50.20"}} {}

bool HSimWlanService::IsOurs(const uint8_t guid[16]) const {
  return m_present && std::memcmp(guid, kSimGuid, 16) == 0;
}

uint32_t HSimWlanService::Open(uint32_t, uint32_t& negotiated) {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  if (m_failOpen) return WLAN_ERROR_NOT_SUPPORTED;
  m_open = true;
  negotiated = 1;
  return WLAN_OK;
}

void HSimWlanService::Close() {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  m_open = false;
}

uint32_t HSimWlanService::RegisterNotification(HWlanNotify notify) {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  m_notify = std::move(notify);
  return WLAN_OK;
}

uint32_t HSimWlanService::EnumInterfaces(std::vector<HWlanInterfaceRecord>& out) {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  out.clear();
  if (!m_open) return WLAN_ERROR_INVALID_PARAMETER;
  if (!m_present) return WLAN_OK;
  HWlanInterfaceRecord r;
  std::memcpy(r.guid, kSimGuid, 16);
  r.description = u"Simulated Wireless Adapter";
  out.push_back(r);
  return WLAN_OK;
}

const HSimWlanService::Network* HSimWlanService::FindNetwork(const std::string& ssid) const {
  for (const Network& n : m_networks)
    if (n.ssid == ssid) return &n;
  return nullptr;
}

uint32_t HSimWlanService::GetAvailableNetworkList(const uint8_t guid[16], std::vector<HWlanNetworkRecord>& out) {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  out.clear();
  if (!IsOurs(guid)) return WLAN_ERROR_NOT_FOUND;
  // As the platform does: a network with a stored profile once with its
  // profile, and once more without.
  for (const Network& n : m_networks) {
    HWlanNetworkRecord r;
    r.ssid = HDot11Ssid::From(n.ssid);
    r.bssType = n.bssType;
    r.securityEnabled = n.secured;
    r.authAlgorithm = n.auth;
    r.cipherAlgorithm = n.cipher;
    r.signalQuality = n.signal;
    r.connected = m_connected == n.ssid;
    for (const Profile& p : m_profiles)
      if (p.ssid == n.ssid) {
        HWlanNetworkRecord withProfile = r;
        withProfile.profileName = p.name;
        withProfile.hasProfile = true;
        out.push_back(withProfile);
        r.connected = false;
        break;
      }
    out.push_back(r);
  }
  return WLAN_OK;
}

uint32_t HSimWlanService::SetProfile(const uint8_t guid[16], const std::u16string& xml, bool overwrite,
                                     uint32_t& reason) {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  reason = 0;
  if (!IsOurs(guid)) return WLAN_ERROR_NOT_FOUND;
  Profile p;
  p.name = Element(xml, "name");
  p.ssid = NarrowChars(Element(Element(xml, "SSID"), "name"));
  p.key = NarrowChars(Element(xml, "keyMaterial"));
  p.xml = xml;
  if (p.name.empty() || p.ssid.empty() || xml.find(u"<WLANProfile") == std::u16string::npos) {
    reason = 1;
    return WLAN_ERROR_BAD_PROFILE;
  }
  m_calls.push_back("profile " + NarrowChars(p.name));
  for (Profile& old : m_profiles)
    if (old.name == p.name) {
      if (!overwrite) return WLAN_ERROR_INVALID_PARAMETER;
      old = p;
      return WLAN_OK;
    }
  m_profiles.push_back(p);
  return WLAN_OK;
}

std::string HSimWlanService::ReasonText(uint32_t reason) { return reason == 1 ? "The profile is invalid." : ""; }

uint32_t HSimWlanService::GetProfileList(const uint8_t guid[16], std::vector<std::u16string>& names) {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  names.clear();
  if (!IsOurs(guid)) return WLAN_ERROR_NOT_FOUND;
  for (const Profile& p : m_profiles) names.push_back(p.name);
  return WLAN_OK;
}

uint32_t HSimWlanService::DeleteProfile(const uint8_t guid[16], const std::u16string& name) {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  if (!IsOurs(guid)) return WLAN_ERROR_NOT_FOUND;
  m_calls.push_back("delete " + NarrowChars(name));
  for (auto it = m_profiles.begin(); it != m_profiles.end(); ++it)
    if (it->name == name) {
      m_profiles.erase(it);
      return WLAN_OK;
    }
  return WLAN_ERROR_NOT_FOUND;
}

uint32_t HSimWlanService::SetProfilePosition(const uint8_t guid[16], const std::u16string& name, uint32_t position) {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  if (!IsOurs(guid)) return WLAN_ERROR_NOT_FOUND;
  for (auto it = m_profiles.begin(); it != m_profiles.end(); ++it)
    if (it->name == name) {
      Profile p = *it;
      m_profiles.erase(it);
      m_profiles.insert(m_profiles.begin() + std::min<size_t>(position, m_profiles.size()), p);
      return WLAN_OK;
    }
  return WLAN_ERROR_NOT_FOUND;
}

void HSimWlanService::Notify(const HWlanNotification& n) {
  HWlanNotify notify;
  {
    std::lock_guard<std::recursive_mutex> g(m_lock);
    notify = m_notify;
  }
  if (notify) notify(n);
}

void HSimWlanService::AddressChanged() {
  std::vector<HOperationSystem::HEvent*> events;
  {
    std::lock_guard<std::recursive_mutex> g(m_lock);
    events.swap(m_addressEvents);
  }
  for (HOperationSystem::HEvent* e : events) e->Set();
}

uint32_t HSimWlanService::Connect(const uint8_t guid[16], const std::u16string& profile) {
  HWlanNotification n;
  n.profileName = profile;
  {
    std::lock_guard<std::recursive_mutex> g(m_lock);
    if (!IsOurs(guid)) return WLAN_ERROR_NOT_FOUND;
    m_calls.push_back("connect " + NarrowChars(profile));
    const Profile* p = nullptr;
    for (const Profile& q : m_profiles)
      if (q.name == profile) p = &q;
    const Network* net = p ? FindNetwork(p->ssid) : nullptr;
    if (!p) return WLAN_ERROR_NOT_FOUND;
    n.ssid = HDot11Ssid::From(p->ssid);
    if (!net || (net->secured && net->key != p->key)) {
      n.code = WLAN_NOTIFY_CONNECTION_FAILED;
    } else {
      n.code = WLAN_NOTIFY_CONNECTION_COMPLETE;
      m_connected = net->ssid;
      m_ip = net->address.empty() ? "0.0.0.0" : net->address;
    }
  }
  Notify(n);
  if (n.code == WLAN_NOTIFY_CONNECTION_COMPLETE) AddressChanged();
  return WLAN_OK;
}

uint32_t HSimWlanService::Disconnect(const uint8_t guid[16]) {
  HWlanNotification n;
  {
    std::lock_guard<std::recursive_mutex> g(m_lock);
    if (!IsOurs(guid)) return WLAN_ERROR_NOT_FOUND;
    m_calls.push_back("disconnect");
    n.code = WLAN_NOTIFY_DISCONNECTED;
    n.ssid = HDot11Ssid::From(m_connected);
    m_connected.clear();
    m_ip = "0.0.0.0";
  }
  Notify(n);
  AddressChanged();
  return WLAN_OK;
}

uint32_t HSimWlanService::Scan(const uint8_t guid[16]) {
  {
    std::lock_guard<std::recursive_mutex> g(m_lock);
    if (!IsOurs(guid)) return WLAN_ERROR_NOT_FOUND;
    m_calls.push_back("scan");
  }
  HWlanNotification n;
  n.code = WLAN_NOTIFY_SCAN_COMPLETE;
  Notify(n);
  return WLAN_OK;
}

uint32_t HSimWlanService::GetAdapters(std::vector<HWlanAdapterRecord>& out) {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  out.clear();
  if (!m_present) return WLAN_OK;
  HWlanAdapterRecord a;
  a.index = kSimAdapterIndex;
  a.name = "{" + FormatGuidText(kSimGuid) + "}";
  std::memcpy(a.address, kSimMac, sizeof kSimMac);
  a.addressLength = sizeof kSimMac;
  a.ip = m_ip;
  a.gateway = m_connected.empty() ? "0.0.0.0" : "192.168.1.1";
  a.speed = m_connected.empty() ? 0 : kSimSpeed;
  out.push_back(a);
  return WLAN_OK;
}

void HSimWlanService::NotifyAddressChange(HOperationSystem::HEvent* event) {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  m_addressEvents.push_back(event);
}

void HSimWlanService::CancelAddressChange(HOperationSystem::HEvent* event) {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  m_addressEvents.erase(std::remove(m_addressEvents.begin(), m_addressEvents.end(), event), m_addressEvents.end());
}

void HSimWlanService::SetAdapterPresent(bool present) {
  {
    std::lock_guard<std::recursive_mutex> g(m_lock);
    m_present = present;
    if (!present) {
      m_connected.clear();
      m_ip = "0.0.0.0";
    }
  }
  if (!present) AddressChanged();
}

void HSimWlanService::SetNetworks(const std::vector<Network>& networks) {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  m_networks = networks;
}

std::vector<std::string> HSimWlanService::ProfileNames() {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  std::vector<std::string> names;
  for (const Profile& p : m_profiles) names.push_back(NarrowChars(p.name));
  return names;
}

std::u16string HSimWlanService::ProfileXml(const std::string& name) {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  for (const Profile& p : m_profiles)
    if (NarrowChars(p.name) == name) return p.xml;
  return {};
}

std::string HSimWlanService::ConnectedSsid() {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  return m_connected;
}

std::vector<std::string> HSimWlanService::Calls() {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  return m_calls;
}
