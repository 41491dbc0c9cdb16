/*
 * Finds wireless adapters, lists their networks, and joins, leaves and scans through an
 * HWlanService. Mails drive it on the one side: OnMail and OnWlanMail set the state and publish
 * status codes. Slow work runs in HWlanThread workers, which report back with WLAN_EVENT_MAIL
 * codes. The service's callback hands its notices to a waiting worker through semaphores and a
 * ring, or posts them as mails when s_Waiting is clear. m_lock guards the interfaces and
 * g_availableLock the published list; where both are held, m_lock is taken first.
 */
#include "zivudid/application/periapp/wlan/HWlanManager.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>
#include <chrono>

#include "pal/HLog.h"
#include "pal/HMonotonicClock.h"
#include "pal/HPALFactory.h"
#include "src/kernel/HEnvironmentConfig.h"
#include "src/kernel/HLoopMails.h"
#include "src/kernel/HPowerIds.h"
#include "src/kernel/HResManager.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/framework/commontool/HTranslate.h"

using HOperationSystem::HEvent;
using HOperationSystem::HSemaphore;

// ------------------------------------------------------------------- ring

void SpinBackoff(int32_t attempt) {
  // Attempts 0 to 511 stay on the processor, 512 to 1023 give up the time slice, and from 1024 on
  // each one sleeps a millisecond, so that a long wait for another thread's commit does not burn a
  // core.
  if (attempt < 512) {
    for (int i = 0; i < 4; ++i) {
#if defined(__x86_64__) || defined(__i386__)
      __builtin_ia32_pause();
#else
      // Emits no processor instruction; it only restrains the compiler's ordering.
      std::atomic_signal_fence(std::memory_order_seq_cst);
#endif
    }
  } else if (attempt < 1024) {
    std::this_thread::yield();
  } else {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

bool PickAutoConnectNetwork(const std::vector<HWlanAvailableNetworkData>& networks, std::string& ssid,
                            std::u16string& profile) {
  // The comparison below is strict and starts from 0: a network of quality 0 is not picked, and of
  // equals the first wins, so 40, 70, 70 gives the first 70. The preferred network is left out
  // because AutoConnect already tries its profile first. When nothing is picked, the outputs keep
  // what the caller put in them.
  uint32_t best = 0;
  bool found = false;
  for (const HWlanAvailableNetworkData& e : networks) {
    if (e.preferred || (e.secured && !e.hasProfile)) continue;
    if (e.signalQuality > best) {
      best = e.signalQuality;
      ssid = e.ssid;
      profile = e.profileName;
      found = true;
    }
  }
  return found;
}

// Each side has a reserve index, which claims a slot, and a commit index, which shows the slot as
// finished to the other side. One slot stays empty to tell full from empty, so a ring of 64 holds
// at most 63 records. A full ring gives false and the record is not stored.
template <typename T, int32_t Capacity>
bool HLockFreeRing<T, Capacity>::Push(const T& record) {
  for (;;) {
    const int32_t w = m_writeReserve.load();
    // Wraps at the end: in a ring of 64, slot 63 is followed by slot 0.
    const int32_t next = (w + 1) % Capacity;
    if (next == m_readCommit.load()) return false;
    int32_t expected = w;
    // A weak exchange may fail even when the value matched; the loop then reads the index anew and
    // tests for a full ring again.
    if (!m_writeReserve.compare_exchange_weak(expected, next)) continue;
    std::atomic_thread_fence(std::memory_order_seq_cst);
    // The slot is claimed but not yet committed, so Pop does not reach it while it is being
    // written.
    m_slots[w] = record;
    std::atomic_thread_fence(std::memory_order_seq_cst);
    // An earlier producer commits first.
    for (int32_t attempt = 0;; ++attempt) {
      // A failed exchange overwrites `expected` with the current index, so it is set again before
      // each attempt.
      expected = w;
      if (m_writeCommit.compare_exchange_weak(expected, next)) return true;
      SpinBackoff(attempt);
    }
  }
}

// The mirror of Push: claim a slot through m_readReserve, copy the record out, then commit in
// claim order. Advancing m_readCommit is what gives the slot back to producers, so it must come
// after the copy.
template <typename T, int32_t Capacity>
bool HLockFreeRing<T, Capacity>::Pop(T& record) {
  for (;;) {
    const int32_t r = m_readReserve.load();
    // Compared with the commit index, not the reserve index: a slot that a producer has claimed
    // but not finished still counts as empty.
    if (r == m_writeCommit.load()) return false;
    const int32_t next = (r + 1) % Capacity;
    int32_t expected = r;
    if (!m_readReserve.compare_exchange_weak(expected, next)) continue;
    std::atomic_thread_fence(std::memory_order_seq_cst);
    record = m_slots[r];
    std::atomic_thread_fence(std::memory_order_seq_cst);
    for (int32_t attempt = 0;; ++attempt) {
      expected = r;
      if (m_readCommit.compare_exchange_weak(expected, next)) return true;
      SpinBackoff(attempt);
    }
  }
}

// The member functions are defined in this source file, so other sources can link only to the
// instantiations made here. A ring of another record type or size needs a line of its own.
template class HLockFreeRing<HWlanConnectRecord, 64>;

// ----------------------------------------------------------- shared state

struct HWlanManager::Shared {
  // Between the manager and its workers: their semaphores, the stop event
  // that wakes every waiter, and what each side is doing.
  HSemaphore s_ConnectedSema{0, INT32_MAX}, s_DisConnectedSema{0, INT32_MAX}, s_ScanSema{0, INT32_MAX};
  HEvent s_StopEvent{false, true};
  // s_Waiting steers the callback: while it is set, connect and disconnect notices go to the
  // semaphores, otherwise they become mails 12 and 11. The other three keep a second action of the
  // same kind from starting beside the first, or tell AutoConnect to stand back.
  std::atomic<bool> s_Waiting{false}, s_Connecting{false}, s_Scanning{false}, s_Disconnecting{false};
  // The callback's memory for dropping repeats.
  std::mutex noticeLock;
  // Guarded by noticeLock together with the last code; the callback drops a notice by comparing
  // with both.
  HDot11Ssid s_LastConnectedSsid;
  int32_t s_LastNotifyCode = -1;
  HLockFreeRing<HWlanConnectRecord, 64> ring;
  // In ticks of 10 ms, as the deadlines below reckon them: 30 s for the join, 40 s for the address
  // and 10 s for the scan.
  std::atomic<int32_t> connectTicks{3000}, addressTicks{4000}, scanTicks{1000};
};

// What a waiting join's thread works on. The waiting side and the thread
// share it, so the cancel event lives until both have ended.
struct HWlanConnectJob {
  HWlanConnectJob(uint32_t i, std::u16string p) : index(i), profile(std::move(p)) {}
  uint32_t index;
  std::u16string profile;
  HEvent cancel{false, true};
};

// An automatic join: the stored profile tried first, then the new one.
struct HWlanAutoConnectJob {
  uint32_t index;
  std::u16string first, second;
};

class HWlanManager::HWlanThread : public HOperationSystem::HTask {
 public:
  explicit HWlanThread(std::function<int32_t()> body) : m_body(std::move(body)) {}
  // The thread has to end before m_body is destroyed, since it runs that function and uses what
  // the function captured.
  ~HWlanThread() override { Terminate(); }
  int32_t Run() override { return m_body(); }

 private:
  std::function<int32_t()> m_body;
};

namespace {
std::mutex g_availableLock;
// The visible networks of the last refresh, in display order.
std::vector<HWlanAvailableNetworkData> s_AvailableNetworks;

constexpr int32_t kDrainStepTicks = 1;
const char* const kProbeFamily1[4] = {"VETP01", "VETP02", "VETP03", "VETP04"};
const char* const kProbeFamily2[3] = {"WLP10", "WLP20", "WLP30"};

// The network of the simulated wireless probe (HALCYRA_PROBE=wlan): open,
// joined before, so that its profile is stored and comes first.
std::unique_ptr<HWlanService> WirelessProbeService() {
  auto sim = std::make_unique<HSimWlanService>();
  HSimWlanService::Network probe;
  probe.ssid = kSimulatedProbeSsid;
  probe.signal = 80;
  probe.address = "192.168.1.20";
  sim->SetNetworks({probe});
  HWlanConnectConfig config;
  config.ssid = HDot11Ssid::From(probe.ssid);
  std::u16string name;
  // Called for the profile name it fills in; the XML it returns goes to the simulated service as
  // the stored profile.
  sim->StoreProfile(HWlanNic::ProfileXml(config, name));
  // The scanner's adapter announces itself as a plugged adapter does: the
  // manager takes it up and joins the stored network.
  PostWlanMail(WLAN_EVENT_MAIL, 9, 0);
  return sim;
}

std::unique_ptr<HWlanService> DefaultService() {
  // The probe's environment variable comes before the settings; then "WlanSimulated" must be
  // exactly "1". Otherwise the host's interfaces are used, with /sys/class/net standing in for an
  // unset or empty folder setting.
  if (WirelessProbeChosen()) return WirelessProbeService();
  const char* simulated = HEnvironmentConfig::Instance().GetValue("WlanSimulated");
  if (simulated && std::string(simulated) == "1") return std::make_unique<HSimWlanService>();
  const char* folder = HEnvironmentConfig::Instance().GetValue("WlanInterfaceFolder");
  return std::make_unique<HHostWlanService>(folder && *folder ? folder : "/sys/class/net");
}

std::string DefaultKey() {
  const char* key = HEnvironmentConfig::Instance().GetValue("WlanDefaultKey");
  // Cut to 63 characters, the same bound that FillConfigFromNetwork keeps when it copies the key
  // into a config.
  return key ? std::string(key).substr(0, 63) : std::string();
}

// Puts one entry that is not disconnected first, then one preferred entry, then the others by
// falling signal. `take` moves at most one entry and does nothing when none fits, for instance
// when the connected network was also the preferred one and has already been moved.
void SortNetworkList(std::vector<HWlanAvailableNetworkData>& list) {
  std::vector<HWlanAvailableNetworkData> sorted;
  auto take = [&](auto pick) {
    auto it = std::find_if(list.begin(), list.end(), pick);
    if (it == list.end()) return;
    sorted.push_back(*it);
    list.erase(it);
  };
  take([](const HWlanAvailableNetworkData& e) { return e.state != WLAN_STATE_DISCONNECTED; });
  take([](const HWlanAvailableNetworkData& e) { return e.preferred; });
  while (!list.empty()) {
    size_t best = 0;
    // Starting from 0 with >= lets entries of quality 0 be chosen too, and of equal entries the
    // later one comes first: a at 50, b at 70 and c at 70 give c, b, a.
    uint32_t quality = 0;
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i].signalQuality >= quality) {
        quality = list[i].signalQuality;
        best = i;
      }
    const HWlanAvailableNetworkData chosen = list[best];
    sorted.push_back(chosen);
    list.erase(std::find_if(list.begin(), list.end(),
                            [&](const HWlanAvailableNetworkData& e) { return e.ssid == chosen.ssid; }));
  }
  list.swap(sorted);
}
}  // namespace

void WlanTrace(const char*) {}

bool WirelessProbeChosen() {
  const char* choice = std::getenv("HALCYRA_PROBE");
  return choice && std::strcmp(choice, "wlan") == 0;
}

bool GetConnectedNetwork(HWlanAvailableNetworkData* out) {
  std::lock_guard<std::mutex> g(g_availableLock);
  // A link with only a self-assigned address counts as connected here. `out` may be null when just
  // the answer is wanted, and stays untouched when there is no such network.
  for (const HWlanAvailableNetworkData& e : s_AvailableNetworks)
    if (e.state == WLAN_STATE_CONNECTED || e.state == 8 || e.state == WLAN_STATE_ADDRESS_RESTRICTED) {
      if (out) *out = e;
      return true;
    }
  return false;
}

// The model names are compared as prefixes, so "VETP02-17" gives 1 and "WLP10x" gives 2. Otherwise
// the first and last characters decide: "*ab*" gives 4 and "+ab+" gives 5. At least three
// characters are needed, so "**" gives 0.
int32_t ClassifyProbeSsid(std::string ssid) {
  for (const char* model : kProbeFamily1)
    if (ssid.compare(0, std::strlen(model), model) == 0) return 1;
  for (const char* model : kProbeFamily2)
    if (ssid.compare(0, std::strlen(model), model) == 0) return 2;
  if (ssid.size() < 3) return 0;
  if (ssid.front() == '*' && ssid.back() == '*') return 4;
  if (ssid.front() == '+' && ssid.back() == '+') return 5;
  return 0;
}

bool IsWirelessConnection(const std::string& adapterName) {
  // The name becomes one component of a path; an empty name, a slash or a dot name would lead to a
  // directory other than that of an adapter.
  if (adapterName.empty() || adapterName.find('/') != std::string::npos || adapterName == "." || adapterName == "..")
    return false;
  const char* folder = HEnvironmentConfig::Instance().GetValue("WlanInterfaceFolder");
  // With an error code the check gives false for a directory it cannot examine, instead of
  // throwing.
  std::error_code ec;
  return std::filesystem::is_directory(
      std::filesystem::path(folder && *folder ? folder : "/sys/class/net") / adapterName / "wireless", ec);
}

void FillConfigFromNetwork(const HWlanNetworkRecord& network, const std::string& defaultKey,
                           HWlanConnectConfig& config) {
  // Reset first, so that no key or setting from an earlier use of the caller's object is carried
  // over.
  config = HWlanConnectConfig{};
  config.ssid = network.ssid;
  config.bssType = network.bssType;
  config.securityEnabled = network.securityEnabled ? 1 : 0;
  config.authAlgorithm = network.authAlgorithm;
  config.cipherAlgorithm = network.cipherAlgorithm;
  config.keyIndex = 0;
  const std::u16string key = WidenBytes(defaultKey.substr(0, 63));
  std::copy(key.begin(), key.end(), config.m_KeyStr);
}

// ------------------------------------------------------------------- nic

HWlanNic::HWlanNic(HWlanService* service, const HWlanInterfaceRecord& record, HWlanManager* manager)
    : m_service(service), m_description(record.description), m_manager(manager) {
  std::memcpy(m_guid, record.guid, sizeof m_guid);
}

void HWlanNic::TakeAdapter(const HWlanAdapterRecord& adapter) {
  m_adapterIndex = adapter.index;
  m_adapterName = adapter.name;
  // Limited to the size of m_address, so the copy below cannot run past it, whatever length the
  // record states.
  m_addressLength = std::min<uint32_t>(adapter.addressLength, sizeof m_address);
  std::memcpy(m_address, adapter.address, m_addressLength);
}

// Builds the list in two passes: the networks with a profile, then those without, leaving out any
// whose SSID already stands there with a profile. A network reported both ways thus appears once,
// as the one with the profile. The old list goes first, so after a service error the list is
// empty.
uint32_t HWlanNic::RefreshNetworks() {
  m_networks.clear();
  std::vector<HWlanNetworkRecord> list;
  const uint32_t error = m_service->GetAvailableNetworkList(m_guid, list);
  if (error != WLAN_OK) return error;
  for (const HWlanNetworkRecord& r : list)
    if (r.hasProfile) m_networks.push_back(r);
  // Fixed before the second pass, so entries without a profile are compared with the profiled ones
  // and not with each other.
  const size_t withProfile = m_networks.size();
  for (const HWlanNetworkRecord& r : list) {
    if (r.hasProfile) continue;
    bool known = false;
    for (size_t i = 0; i < withProfile && !known; ++i) known = m_networks[i].ssid == r.ssid;
    if (!known) m_networks.push_back(r);
  }
  return WLAN_OK;
}

int32_t HWlanNic::FindNetworkBySsid(const std::string& name) const {
  for (size_t i = 0; i < m_networks.size(); ++i) {
    const HDot11Ssid& s = m_networks[i].ssid;
    // An entry with a zero-length SSID is passed over, because a comparison of no bytes would
    // match every name.
    if (s.length != 0 && name.size() >= s.length && std::memcmp(s.bytes, name.data(), s.length) == 0)
      return static_cast<int32_t>(i);
  }
  return -1;
}

bool HWlanNic::IsConnected() const {
  return std::any_of(m_networks.begin(), m_networks.end(), [](const HWlanNetworkRecord& r) { return r.connected; });
}

bool HWlanNic::IsNetworkConnected(const std::string& name) const {
  for (const HWlanNetworkRecord& r : m_networks) {
    const bool same = name.size() >= r.ssid.length && std::memcmp(r.ssid.bytes, name.data(), r.ssid.length) == 0;
    if (same && r.connected) return true;
  }
  return false;
}

bool HWlanNic::GetProfileName(size_t i, std::u16string& name) const {
  // Cleared before the check, so a false result leaves an empty name; RefreshNetworkList relies on
  // that to tell that there is no profile.
  name.clear();
  if (i >= m_networks.size() || !m_networks[i].hasProfile) return false;
  name = m_networks[i].profileName;
  return true;
}

uint32_t HWlanNic::GetProfileList(std::vector<std::u16string>& names) const {
  return m_service->GetProfileList(m_guid, names);
}

// Takes the first name in the order the service gives. That profile is the one marked preferred in
// the list and the one AutoConnect tries first. No profiles and a failed query both give false and
// an empty name.
bool HWlanNic::GetFirstProfileName(std::u16string& name) const {
  std::vector<std::u16string> names;
  name.clear();
  if (GetProfileList(names) != WLAN_OK || names.empty()) return false;
  name = names.front();
  return true;
}

bool HWlanNic::IsFirstProfile(const std::u16string& name) const {
  std::u16string first;
  return GetFirstProfileName(first) && first == name;
}

std::string HWlanNic::GetIpAddressText(bool refresh) {
  // Without a refresh this is the text of the last successful lookup. A refresh finds the adapter
  // by its hardware address; when the query fails or no adapter matches, the earlier text stays
  // and is returned.
  if (!refresh) return m_ip;
  std::vector<HWlanAdapterRecord> adapters;
  if (m_service->GetAdapters(adapters) != WLAN_OK) return m_ip;
  for (const HWlanAdapterRecord& a : adapters)
    if (a.addressLength != 0 && std::memcmp(a.address, m_address, a.addressLength) == 0) {
      m_ip = a.ip;
      m_gateway = a.gateway;
      break;
    }
  return m_ip;
}

uint32_t HWlanNic::GetLinkSpeed() const {
  // Asks the service each time, unlike the address, which is kept; 0 stands for a failed query or
  // an adapter not found.
  std::vector<HWlanAdapterRecord> adapters;
  if (m_service->GetAdapters(adapters) != WLAN_OK) return 0;
  for (const HWlanAdapterRecord& a : adapters)
    if (a.addressLength != 0 && std::memcmp(a.address, m_address, a.addressLength) == 0) return a.speed;
  return 0;
}

// Writes the profile document for a config and gives the profile's name through `profileName`: the
// SSID, with "-adhoc" added for BSS type 2. CreateProfile stores the document, and callers later
// join by that name.
std::u16string HWlanNic::ProfileXml(const HWlanConnectConfig& config, std::u16string& profileName) {
  const std::string ssidText(reinterpret_cast<const char*>(config.ssid.bytes), config.ssid.length);
  std::string hex;
  // Two digits a byte, high half first: 0x4A becomes "4A". The hex form keeps SSID bytes that are
  // not readable text.
  for (uint32_t i = 0; i < config.ssid.length; ++i) {
    static const char digits[] = "0123456789ABCDEF";
    hex += digits[config.ssid.bytes[i] >> 4];
    hex += digits[config.ssid.bytes[i] & 15];
  }
  const bool adhoc = config.bssType == 2, secured = config.securityEnabled != 0;
  profileName = WidenBytes(ssidText) + (adhoc ? u"-adhoc" : u"");
  const char* auth = "open";
  // An algorithm not listed, 1 among them, stays "open"; an unlisted cipher likewise stays "none"
  // below.
  if (secured) switch (config.authAlgorithm) {
      case 2: auth = "shared"; break;
      case 3: auth = "WPA"; break;
      case 4: auth = "WPAPSK"; break;
      case 6: auth = "WPA2"; break;
      case 7: auth = "WPA2PSK"; break;
      default: break;
    }
  const char* cipher = "none";
  if (secured) switch (config.cipherAlgorithm) {
      case 1: case 5: case 0x101: cipher = "WEP"; break;
      case 2: cipher = "TKIP"; break;
      case 4: cipher = "AES"; break;
      default: break;
    }
  // Reads m_KeyStr up to its terminating zero, so the array has to hold one.
  const std::u16string key(config.m_KeyStr);
  std::u16string x;
  auto line = [&x](const std::u16string& text) { x += text + u"\n"; };
  auto ascii = [](const char* text) { return WidenBytes(text); };
  line(u"<?xml version=\"1.0\" ?>");
  line(u"<WLANProfile xmlns=\"http://www.microsoft.com/networking/WLAN/profile/v1\">");
  // Escaped because an SSID may hold characters such as & or <, which would break the document;
  // the key gets the same treatment.
  line(u"<name>" + XmlEscaped(profileName) + u"</name>");
  line(u"<SSIDConfig>");
  line(u"<SSID>");
  line(u"<hex>" + ascii(hex.c_str()) + u"</hex>");
  line(u"<name>" + XmlEscaped(WidenBytes(ssidText)) + u"</name>");
  line(u"</SSID>");
  line(u"<nonBroadcast>false</nonBroadcast>");
  line(u"</SSIDConfig>");
  line(u"<connectionType>" + ascii(adhoc ? "IBSS" : "ESS") + u"</connectionType>");
  line(u"<connectionMode>auto</connectionMode>");
  line(u"<autoSwitch>true</autoSwitch>");
  line(u"<MSM>");
  line(u"<security>");
  line(u"<authEncryption>");
  line(u"<authentication>" + ascii(auth) + u"</authentication>");
  line(u"<encryption>" + ascii(cipher) + u"</encryption>");
  line(u"<useOneX>false</useOneX>");
  line(u"</authEncryption>");
  // Algorithms 1 and 2 carry the key as a network key with its index, 4 and 7 as a pass phrase.
  // Others, such as 3 and 6, get no key element at all.
  if (secured && (config.authAlgorithm == 1 || config.authAlgorithm == 2)) {
    line(u"<sharedKey>");
    line(u"<keyType>networkKey</keyType>");
    line(u"<protected>false</protected>");
    line(u"<keyMaterial>" + XmlEscaped(key) + u"</keyMaterial>");
    line(u"</sharedKey>");
    // A single digit made from the index, which works for 0 to 9; FillConfigFromNetwork sets 0.
    line(u"<keyIndex>" + std::u16string(1, static_cast<char16_t>(u'0' + config.keyIndex)) + u"</keyIndex>");
  }
  if (secured && (config.authAlgorithm == 4 || config.authAlgorithm == 7)) {
    line(u"<sharedKey>");
    line(u"<keyType>passPhrase</keyType>");
    line(u"<protected>false</protected>");
    line(u"<keyMaterial>" + XmlEscaped(key) + u"</keyMaterial>");
    line(u"</sharedKey>");
  }
  line(u"</security>");
  line(u"</MSM>");
  x += u"</WLANProfile>";
  return x;
}

// On success gives the new profile's name and an empty error text; on failure the name is emptied
// and the text holds at most 127 characters of the service's reason, or a fixed text when there is
// none. AutoConnect relies on the emptied name to skip a profile that was not stored.
uint32_t HWlanNic::CreateProfile(const HWlanConnectConfig& config, std::u16string& profileName, std::string& errorText) {
  std::u16string name;
  const std::u16string xml = ProfileXml(config, name);
  uint32_t reason = 0;
  const uint32_t result = m_service->SetProfile(m_guid, xml, true, reason);
  if (result == WLAN_OK) {
    profileName = name;
    errorText.clear();
  } else {
    profileName.clear();
    errorText = m_service->ReasonText(reason).substr(0, 127);
    if (errorText.empty()) errorText = "Unknow Error.";
  }
  return result;
}

// --------------------------------------------------------------- manager

HWlanManager::HWlanManager(std::unique_ptr<HWlanService> service, std::unique_ptr<HWlanLogWatcher> watcher)
    : m_service(service ? std::move(service) : DefaultService()),
      m_shared(std::make_unique<Shared>()),
      m_defaultKey(DefaultKey()),
      m_watcher(watcher ? std::move(watcher) : std::make_unique<HWlanLogWatcher>(this)) {
  // Subscribed before the callback is registered and the watcher started, since both post
  // WLAN_EVENT_MAIL from then on. A service that fails to open does not end the construction; the
  // watcher starts all the same.
  SubscribeMail(LOOP_MAIL_IDLE_TICKS, ANY_SENDER);
  SubscribeMail(WLAN_EVENT_MAIL, ANY_SENDER);
  SubscribeMail(POWER_SAVE_MAIL_BACKGROUND, ANY_SENDER);
  SubscribeMail(POWER_MAIL_SAVE_STATE, ANY_SENDER);
  (void)Init();
  if (!m_watcher->Start()) HLogFormat(HLogLevel::Warning, "WLAN event-log watcher not started");
}

HWlanManager::~HWlanManager() {
  // The order matters: first no more mails and no more callbacks into this object, then the
  // watcher, then the workers, and the service last because workers call it until they end.
  UnsubscribeAllMails();
  m_callbackSet = false;
  m_service->RegisterNotification({});
  // The watcher's thread and every worker end here, before anything they
  // were given goes.
  m_watcher.reset();
  m_shared->s_StopEvent.Set();
  std::vector<std::unique_ptr<HWlanThread>> workers;
  {
    // The workers are moved out under the lock and ended outside it, so the lock is not held while
    // threads are waited for.
    std::lock_guard<std::mutex> g(m_workersLock);
    workers.swap(m_workers);
  }
  // Asked to stop, a worker's waits end at once.
  for (auto& w : workers) w->Terminate();
  workers.clear();
  if (m_open) m_service->Close();
}

uint32_t HWlanManager::OpenClient() {
  // An earlier session is closed first, so opening again does not leave two; after a failure
  // m_open is false and the version 0.
  if (m_open) m_service->Close();
  m_open = false;
  m_version = 0;
  const uint32_t error = m_service->Open(1, m_version);
  if (error != WLAN_OK) {
    m_version = 0;
    return error;
  }
  m_open = true;
  return WLAN_OK;
}

uint32_t HWlanManager::Init() {
  const uint32_t error = OpenClient();
  if (error != WLAN_OK) return error;
  // The callback holds `this`, which is why the destructor registers an empty one before anything
  // else is taken down.
  m_callbackSet = m_service->RegisterNotification([this](const HWlanNotification& n) {
                    WlanNotificationCallback(n);
                  }) == WLAN_OK;
  return WLAN_OK;
}

void HWlanManager::SetWaitLimits(int32_t connect, int32_t address, int32_t scan) {
  // Ticks of 10 ms. A worker reads its limit when it begins to wait, so a new value does not
  // shorten a wait already running.
  m_shared->connectTicks = connect;
  m_shared->addressTicks = address;
  m_shared->scanTicks = scan;
}

void HWlanManager::JoinWorkers() {
  // Takes every worker, not just the one of the latest join, and waits for each up to the limit;
  // one still running then is terminated by its destructor. The caller must not hold m_lock, which
  // the workers need in order to finish.
  std::vector<std::unique_ptr<HWlanThread>> workers;
  {
    std::lock_guard<std::mutex> g(m_workersLock);
    workers.swap(m_workers);
  }
  for (auto& w : workers) w->Wait(HOperationSystem::PAL_TERMINATE_WAIT_TICKS);
}

bool HWlanManager::StartWorker(std::unique_ptr<HWlanThread> worker) {
  std::lock_guard<std::mutex> g(m_workersLock);
  // Finished workers go; the rest are joined by the destructor.
  m_workers.erase(std::remove_if(m_workers.begin(), m_workers.end(), [](auto& w) { return w->IsFinished(); }),
                  m_workers.end());
  // The worker may already run before it is in the list. The lock is held across both steps, so
  // the destructor's swap cannot come between them and miss it. A worker that does not start is
  // destroyed on return.
  if (worker->Resume() != 0) return false;
  m_workers.push_back(std::move(worker));
  return true;
}

void HWlanManager::Publish(int32_t code) { PublishMail(WLAN_STATUS_MAIL, 0, code); }

void HWlanManager::WlanNotificationCallback(const HWlanNotification& n) {
  Shared& s = *m_shared;
  // Callbacks come one at a time through this lock, which also guards the memory of the last
  // notice against ClearLastNotice.
  std::unique_lock<std::mutex> g(s.noticeLock);
  switch (n.code) {
    case WLAN_NOTIFY_SCAN_COMPLETE:
      s.s_ScanSema.Post();
      break;
    case WLAN_NOTIFY_CONNECTION_COMPLETE:
      // Dropped only when it directly follows the same notice for the same SSID. With a scan
      // notice between two of them, the second passes, because s_LastNotifyCode then holds the
      // scan's code.
      if (s.s_LastNotifyCode == WLAN_NOTIFY_CONNECTION_COMPLETE && s.s_LastConnectedSsid == n.ssid) break;
      s.s_LastConnectedSsid = n.ssid;
      if (!s.s_Waiting) {
        PostWlanMail(WLAN_EVENT_MAIL, 12, 0);
      } else {
        // The record goes into the ring before the semaphore is posted, so the thread that wakes
        // finds it there.
        HWlanConnectRecord r;
        r.code = WLAN_NOTIFY_CONNECTION_COMPLETE;
        r.ssid = n.ssid;
        // At most 63 units of the profile name are copied into the record's array.
        const size_t count = std::min<size_t>(n.profileName.size(), 63);
        std::copy(n.profileName.begin(), n.profileName.begin() + static_cast<ptrdiff_t>(count), r.profile);
        (void)s.ring.Push(r);
        s.s_ConnectedSema.Post();
      }
      break;
    case WLAN_NOTIFY_CONNECTION_FAILED:
      PostWlanMail(WLAN_EVENT_MAIL, 3, 0);
      // The lock is released during the pause, so that other notices and ClearLastNotice do not
      // have to wait for it.
      g.unlock();
      HOperationSystem::GetPALFactory().SleepTicks(2);
      g.lock();
      break;
    case WLAN_NOTIFY_DISCONNECTED:
      if (s.s_LastNotifyCode == WLAN_NOTIFY_DISCONNECTED) break;
      if (!s.s_Waiting)
        PostWlanMail(WLAN_EVENT_MAIL, 11, 0);
      else
        s.s_DisConnectedSema.Post();
      break;
    default:
      break;
  }
  // Also set for codes the switch does not handle; only the dropping of repeats depends on it.
  s.s_LastNotifyCode = n.code;
}

// Workers call this before a new attempt. Otherwise joining the same network again would look like
// a repeat, and the callback would drop the notice the worker waits for.
void HWlanManager::ClearLastNotice() {
  std::lock_guard<std::mutex> g(m_shared->noticeLock);
  m_shared->s_LastConnectedSsid = HDot11Ssid{};
  m_shared->s_LastNotifyCode = -1;
}

// Takes away posts left over from an earlier attempt, without blocking for new ones; a left-over
// post would be taken for the answer to the new request.
void HWlanManager::Drain(HSemaphore& semaphore) {
  while (semaphore.Wait(0) == 0) HOperationSystem::GetPALFactory().SleepTicks(kDrainStepTicks);
}

void HWlanManager::DrainRing() {
  HWlanConnectRecord r;
  while (m_shared->ring.Pop(r)) HOperationSystem::GetPALFactory().SleepTicks(kDrainStepTicks);
}

uint32_t HWlanManager::EnumInterfaces() {
  // Rebuilding the array destroys the HWlanNic objects, so a pointer from Interface is good only
  // while this lock is held. When only the adapter query fails, the interfaces stay without
  // adapter data and the result is still WLAN_OK.
  std::lock_guard<std::recursive_mutex> g(m_lock);
  // A worker holds its interface by index and asks the manager for it
  // under this lock, so the array changes only between their uses.
  m_nics.clear();
  std::vector<HWlanInterfaceRecord> list;
  const uint32_t error = m_service->EnumInterfaces(list);
  if (error != WLAN_OK) return error;
  for (const HWlanInterfaceRecord& r : list) m_nics.push_back(std::make_unique<HWlanNic>(m_service.get(), r, this));
  std::vector<HWlanAdapterRecord> adapters;
  if (m_service->GetAdapters(adapters) != WLAN_OK) return WLAN_OK;
  for (auto& nic : m_nics) {
    const std::string guid = FormatGuidText(nic->Guid());
    for (const HWlanAdapterRecord& a : adapters) {
      std::string upper = a.name;
      // The interface's GUID text is searched for within the upper-cased adapter name; the first
      // adapter that contains it is taken. An interface without a match keeps its unset adapter
      // fields.
      std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
      if (upper.find(guid) == std::string::npos) continue;
      nic->TakeAdapter(a);
      break;
    }
  }
  return WLAN_OK;
}

int32_t HWlanManager::RefreshNetworkList(uint32_t index, const char* ssid, int32_t state) {
  // Held for the whole refresh, including the service's calls. The result is 0, -1 without the
  // interface, or the service's error.
  std::lock_guard<std::recursive_mutex> g(m_lock);
  // Readers on other threads (the probe dialog, the monitor) keep seeing the
  // last list while the interface scans: it is replaced whole once the new
  // one is there, and emptied only when no list can be had.
  const auto forget = [] {
    std::lock_guard<std::mutex> a(g_availableLock);
    s_AvailableNetworks.clear();
  };
  HWlanNic* nic = Interface(index);
  if (!nic) {
    forget();
    return -1;
  }
  const uint32_t error = nic->RefreshNetworks();
  if (error != WLAN_OK) {
    forget();
    return static_cast<int32_t>(error);
  }
  std::vector<HWlanAvailableNetworkData> list;
  // Refreshed before the loop, because IsIpRestricted judges by the kept address text.
  const std::string ip = nic->GetIpAddressText(true);
  const uint32_t speed = nic->GetLinkSpeed();
  for (size_t i = 0; i < nic->Networks().size(); ++i) {
    const HWlanNetworkRecord& r = nic->Networks()[i];
    HWlanAvailableNetworkData e;
    e.ipAddress = ip;
    nic->GetProfileName(i, e.profileName);
    e.preferred = !e.profileName.empty() && nic->IsFirstProfile(e.profileName);
    e.secured = r.securityEnabled;
    e.signalQuality = r.signalQuality;
    e.ssid = r.ssid.Text();
    e.linkSpeed = speed;
    e.hasProfile = r.hasProfile;
    // `state` applies just to the network named by `ssid`; with a null `ssid` every state comes
    // from the service's record.
    if (ssid && e.ssid == ssid)
      e.state = state;
    else if (r.connected)
      e.state = IsIpRestricted(index) ? WLAN_STATE_ADDRESS_RESTRICTED : WLAN_STATE_CONNECTED;
    else
      e.state = WLAN_STATE_DISCONNECTED;
    list.push_back(e);
  }
  SortNetworkList(list);
  // Taken only now: `forget` locks the same mutex, which is not recursive, and readers are held up
  // just for the copy.
  std::lock_guard<std::mutex> a(g_availableLock);
  s_AvailableNetworks = list;
  return 0;
}

std::vector<HWlanAvailableNetworkData> HWlanManager::AvailableNetworks() {
  // Returns a copy, so callers can go through it without the lock while a worker replaces the
  // list.
  std::lock_guard<std::mutex> a(g_availableLock);
  return s_AvailableNetworks;
}

bool HWlanManager::IsNetworkConnected(const std::string& ssid, uint32_t index) {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  HWlanNic* nic = Interface(index);
  return nic && nic->IsNetworkConnected(ssid);
}

bool HWlanManager::HasProfile(const std::string& ssid, uint32_t index) {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  HWlanNic* nic = Interface(index);
  if (!nic) return false;
  const int32_t i = nic->FindNetworkBySsid(ssid);
  return i >= 0 && nic->Networks()[static_cast<size_t>(i)].hasProfile;
}

bool HWlanManager::IsIpRestricted(uint32_t index) {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  HWlanNic* nic = Interface(index);
  // 169.254 is the range for self-assigned addresses, used when no address was handed out. The
  // text is the one kept by the last refresh, not a new query.
  return nic && nic->IsConnected() && nic->GetIpAddressText(false).find("169.254") != std::string::npos;
}

void HWlanManager::OnMail(HMessage& record) {
  switch (record.mailId) {
    case LOOP_MAIL_IDLE_TICKS:
      ++m_ticks;
      // Reached once, at the 50th idle mail: the adapters are looked up and a first scan begins.
      // Later, at ticks 600, 1200 and so on, a redisplay is published while an adapter is there
      // but no link is.
      if (m_ticks == 50) {
        (void)EnumInterfaces();
        m_active = InterfaceCount() > 0;
        if (m_active) (void)Scan(0);
      } else if (m_ticks % 600 == 0 && InterfaceCount() > 0 && m_state != WLAN_STATE_CONNECTED) {
        Publish(WLAN_STATUS_REDISPLAY);
      }
      return;
    case POWER_MAIL_SAVE_STATE:
      RestartWlan(0);
      return;
    case POWER_SAVE_MAIL_BACKGROUND:
      return;
    case WLAN_EVENT_MAIL:
      OnWlanMail(record);
      return;
    default:
      HObject::OnMail(record);
  }
}

void HWlanManager::RestartWlan(uint32_t index) {
  if (EnumInterfaces() != WLAN_OK || InterfaceCount() == 0) return;
  m_active = true;
  // The event stays set after an adapter has gone; without this reset the automatic join started
  // below would stop at its first wait.
  m_shared->s_StopEvent.Reset();
  Publish(WLAN_STATUS_ADAPTER);
  (void)AutoConnect(index);
}

void HWlanManager::OnWlanMail(HMessage& record) {
  // The mail's param is the interface index and its data the code. Workers post 0 to 5 and 8, the
  // callback 3, 11 and 12, and the log watcher 6 and 14. A refresh comes before the publication,
  // so receivers that read the list see the new one.
  const auto index = static_cast<uint32_t>(record.param);
  auto refresh = [&] { (void)RefreshNetworkList(index, nullptr, 8); };
  auto clearSsid = [&] {
    std::lock_guard<std::mutex> g(m_shared->noticeLock);
    // Forgetting the SSID alone is enough to let the next connect notice for the same network pass
    // the callback's test for repeats.
    m_shared->s_LastConnectedSsid = HDot11Ssid{};
  };
  switch (record.data) {
    case 0:
    case 11:
      m_state = WLAN_STATE_DISCONNECTED;
      refresh();
      Publish(WLAN_STATUS_DISCONNECTED);
      break;
    case 1:
      m_state = WLAN_STATE_CONNECTED;
      refresh();
      Publish(WLAN_STATUS_CONNECTED);
      break;
    case 2:
    case 13:
      m_state = WLAN_STATE_ASSOCIATED;
      clearSsid();
      break;
    case 3:
    case 4:
    case 7:
      m_state = WLAN_STATE_DISCONNECTED;
      Publish(WLAN_STATUS_FAILED);
      break;
    case 5:
      m_state = WLAN_STATE_ADDRESS_RESTRICTED;
      clearSsid();
      Publish(WLAN_STATUS_LINK_LOCAL);
      break;
    // Both lead to a disconnect of interface 0; the state and the status follow later, when the
    // worker's mail with code 0 arrives.
    case WLAN_CODE_LOG_REFUSED:
    case WLAN_CODE_LOG_LOST:
      (void)Disconnect(0);
      break;
    case 8:
      m_state = WLAN_STATE_SCANNED;
      Publish(WLAN_STATUS_SCANNED);
      break;
    case 9:
      if (!m_active) RestartWlan(index);
      break;
    case 10:
      if (m_active && InterfaceCount() == 0 && EnumInterfaces() == WLAN_OK) {
        m_active = false;
        // Ends an automatic join and any wait for an address that is still running; RestartWlan
        // resets it.
        m_shared->s_StopEvent.Set();
        Publish(WLAN_STATUS_ADAPTER_GONE);
      }
      break;
    case 12:
      m_state = WLAN_STATE_CONNECTED;
      refresh();
      Publish(WLAN_STATUS_JOINED);
      break;
    default:
      break;
  }
}

// Joins by SSID, through the stored profile or one made here from the default key. Gives -1
// without the interface, -11 for an SSID not in the list, the service's error for a refused
// profile, and otherwise what ConnectWithProfile gives.
int32_t HWlanManager::Connect(const std::string& ssid, uint32_t index, bool wait) {
  Shared& s = *m_shared;
  s.s_Connecting = true;
  // Clears s_Connecting on every way out; AutoConnect does nothing while it is set.
  struct Clear {
    std::atomic<bool>& flag;
    ~Clear() { flag = false; }
  } clear{s.s_Connecting};
  std::unique_lock<std::recursive_mutex> g(m_lock);
  HWlanNic* nic = Interface(index);
  if (!nic) return -1;
  const int32_t i = nic->FindNetworkBySsid(ssid);
  if (i < 0) return -11;
  // A copy, because the list may be rebuilt as soon as the lock is released.
  const HWlanNetworkRecord network = nic->Networks()[static_cast<size_t>(i)];
  if (network.hasProfile) {
    // Released before joining: with `wait` the wait screen may run for long, and the worker needs
    // this lock to get on.
    g.unlock();
    return ConnectWithProfile(index, network.profileName, wait);
  }
  HWlanConnectConfig config;
  FillConfigFromNetwork(network, m_defaultKey, config);
  std::u16string profile;
  std::string error;
  const uint32_t created = nic->CreateProfile(config, profile, error);
  if (created != WLAN_OK) {
    HLogFormat(HLogLevel::Warning, "WLAN profile refused: %s", error.c_str());
    return static_cast<int32_t>(created);
  }
  g.unlock();
  const int32_t result = ConnectWithProfile(index, profile, wait);
  // Remembered only for a profile made here, since Disconnect deletes the profile of the
  // remembered SSID. A network that already had one keeps it.
  if (result == 0) SetLastJoinedSsid(ssid);
  return result;
}

int32_t HWlanManager::ConnectWithProfile(uint32_t index, const std::u16string& profile, bool wait) {
  std::unique_lock<std::recursive_mutex> g(m_lock);
  HWlanNic* nic = Interface(index);
  if (!nic) return -1;
  // Without waiting, 0 says just that the request was made; the outcome comes as a notice through
  // the callback.
  if (!wait) {
    (void)m_service->Connect(nic->Guid(), profile);
    return 0;
  }
  g.unlock();
  // Waiting: the connection thread reports by mail 658; the wait screen
  // watches mail 666.
  Shared& s = *m_shared;
  // Set before the worker starts, so that a quick notice goes to the semaphore and not into a
  // mail.
  s.s_Waiting = true;
  auto job = std::make_shared<HWlanConnectJob>(index, profile);
  auto body = [this, job] {
    const int32_t r = ConnectThread(job->index, job->profile, &job->cancel);
    m_shared->s_Waiting = false;
    return r;
  };
  if (!StartWorker(std::make_unique<HWlanThread>(body))) {
    s.s_Waiting = false;
    return -2;
  }
  constexpr intptr_t kGivenUp = 0x4002;
  if (m_waitScreen && m_waitScreen(*this) == kGivenUp) {
    // The worker ends first, so its last mail is posted and s_Waiting is clear before Disconnect
    // begins its own work.
    job->cancel.Set();
    JoinWorkers();
    (void)Disconnect(index);
    return -3;
  }
  return 0;
}

int32_t HWlanManager::ConnectThread(uint32_t index, const std::u16string& profile, HEvent* cancel) {
  Shared& s = *m_shared;
  // All three are emptied before the request goes out, so that what arrives afterwards belongs to
  // this join.
  ClearLastNotice();
  Drain(s.s_ConnectedSema);
  DrainRing();
  // Copied so that the service can be called without the lock and without a pointer into an array
  // that may be rebuilt.
  uint8_t guid[16];
  uint32_t adapter = 0;
  {
    std::lock_guard<std::recursive_mutex> g(m_lock);
    HWlanNic* nic = Interface(index);
    if (!nic) return 1;
    std::memcpy(guid, nic->Guid(), sizeof guid);
    adapter = nic->AdapterIndex();
  }
  (void)m_service->Connect(guid, profile);
  bool joined = false;
  HOperationSystem::HMonotonicClock& clock = HOperationSystem::GetMonotonicClock();
  // One deadline for the whole loop: notices about other profiles use up time but do not extend
  // it.
  const int64_t deadline = clock.NowMs() + int64_t{10} * s.connectTicks;
  while (!joined) {
    const int64_t left = deadline - clock.NowMs();
    if (left <= 0) break;
    HOperationSystem::HWaitable* objects[] = {s.s_ConnectedSema.GetWaitable(), cancel->GetWaitable()};
    int32_t which = -1;
    // The remaining time is rounded up to whole ticks, so 5 ms waits one tick and 25 ms three,
    // never zero.
    if (HOperationSystem::GetPALFactory().WaitForObjects(objects, 2, false, static_cast<int32_t>(left / 10 + 1),
                                                         &which) != 0 ||
        which != 0)
      break;
    HWlanConnectRecord r;
    // A completed join counts only for the profile asked for; for another one the loop goes on
    // waiting.
    joined = s.ring.Pop(r) && r.code == WLAN_NOTIFY_CONNECTION_COMPLETE && std::u16string(r.profile) == profile;
  }
  (void)RefreshNetworkList(index, nullptr, 8);
  const auto param = static_cast<uint16_t>(index);
  if (!joined) {
    PostWlanMail(WLAN_EVENT_MAIL, 3, param);
    return 0;
  }
  PostWlanMail(WLAN_EVENT_MAIL, 2, param);
  HEvent notifier(false, true);
  // Registered before WaitForIpAddress first looks at the adapters, so an address that arrives
  // right after that look still signals.
  m_service->NotifyAddressChange(&notifier);
  std::string address;
  const int32_t got = WaitForIpAddress(&notifier, adapter, cancel, s.addressTicks, address);
  // 0 becomes code 1 (connected), 2 becomes 5 (self-assigned address), and the rest, a time-out, a
  // lost link, a cancel or a stop, becomes 4.
  PostWlanMail(WLAN_EVENT_MAIL, got == 0 ? 1 : got == 2 ? 5 : 4, param);
  // The registration has to end before `notifier`, a local object, goes out of scope.
  m_service->CancelAddressChange(&notifier);
  return 0;
}

int32_t HWlanManager::AutoConnect(uint32_t index) {
  Shared& s = *m_shared;
  // Chooses two profiles, the first stored one and that of the strongest other network, and leaves
  // the joining to a worker. It gives 0 whether or not a join was started. HasProfile locks m_lock
  // again, which works because the mutex is recursive.
  std::unique_lock<std::recursive_mutex> g(m_lock);
  HWlanNic* nic = Interface(index);
  if (!nic || s.s_Connecting) return 0;
  std::u16string first, second;
  (void)nic->GetFirstProfileName(first);
  std::string candidate;
  (void)PickAutoConnectNetwork(AvailableNetworks(), candidate, second);
  if (!candidate.empty() && !HasProfile(candidate, index)) {
    // An interface made anew (the adapter came back) has not read its
    // networks yet; without them the candidate would never be found.
    if (nic->Networks().empty()) (void)nic->RefreshNetworks();
    const int32_t i = nic->FindNetworkBySsid(candidate);
    if (i >= 0) {
      HWlanConnectConfig config;
      FillConfigFromNetwork(nic->Networks()[static_cast<size_t>(i)], m_defaultKey, config);
      std::string error;
      // The new profile goes behind the first one, or to the front when there is none. If it
      // cannot be made, `second` comes back empty and is not tried.
      if (nic->CreateProfile(config, second, error) == WLAN_OK)
        (void)m_service->SetProfilePosition(nic->Guid(), second, first.empty() ? 0 : 1);
    }
  }
  g.unlock();
  if (first.empty() && second.empty()) return 0;
  const HWlanAutoConnectJob job{index, first, second};
  (void)StartWorker(
      std::make_unique<HWlanThread>([this, job] { return AutoConnectThread(job.index, job.first, job.second); }));
  return 0;
}

int32_t HWlanManager::AutoConnectThread(uint32_t index, std::u16string first, std::u16string second) {
  // Tries the first profile, then the second, each with its own wait for the join and for an
  // address. s_Waiting stays set throughout, so every way out has to clear it.
  Shared& s = *m_shared;
  ClearLastNotice();
  Drain(s.s_ConnectedSema);
  Drain(s.s_DisConnectedSema);
  s.s_Waiting = true;
  uint8_t guid[16];
  uint32_t adapter = 0;
  {
    std::lock_guard<std::recursive_mutex> g(m_lock);
    HWlanNic* nic = Interface(index);
    if (!nic) {
      s.s_Waiting = false;
      return 1;
    }
    std::memcpy(guid, nic->Guid(), sizeof guid);
    adapter = nic->AdapterIndex();
  }
  std::u16string current = first.empty() ? second : first;
  (void)m_service->Connect(guid, current);
  const auto param = static_cast<uint16_t>(index);
  for (bool finished = false; !finished;) {
    HOperationSystem::HWaitable* objects[] = {s.s_ConnectedSema.GetWaitable(), s.s_StopEvent.GetWaitable()};
    int32_t which = -1;
    const int32_t waited =
        HOperationSystem::GetPALFactory().WaitForObjects(objects, 2, false, s.connectTicks, &which);
    bool tryNext = waited != 0;
    // The stop event ends the attempt without a mail, as does result 3 from the address wait
    // below.
    if (waited == 0 && which == 1) break;
    if (waited == 0 && which == 0) {
      PostWlanMail(WLAN_EVENT_MAIL, 2, param);
      HEvent notifier(false, true);
      m_service->NotifyAddressChange(&notifier);
      std::string address;
      const int32_t got = WaitForIpAddress(&notifier, adapter, nullptr, s.addressTicks, address);
      m_service->CancelAddressChange(&notifier);
      if (got == 0) {
        PostWlanMail(WLAN_EVENT_MAIL, 1, param);
        finished = true;
      } else if (got == 3) {
        finished = true;
      } else {
        PostWlanMail(WLAN_EVENT_MAIL, got == 2 ? 5 : 4, param);
        tryNext = true;
      }
    }
    if (finished) break;
    // Reached after a time-out or without a usable address. Once `current` is the second profile
    // this test fails, so the loop makes at most two attempts.
    if (tryNext && !second.empty() && second != current) {
      current = second;
      (void)m_service->Connect(guid, current);
      ClearLastNotice();
      Drain(s.s_ConnectedSema);
      Drain(s.s_DisConnectedSema);
      continue;
    }
    finished = true;
  }
  s.s_Waiting = false;
  return 0;
}

int32_t HWlanManager::Disconnect(uint32_t index) {
  Shared& s = *m_shared;
  // The profile that Connect made for this network goes first, even when a disconnect is already
  // running and the call then gives -11.
  if (!m_lastJoinedSsid.empty()) (void)DeleteProfile(m_lastJoinedSsid, index);
  if (s.s_Disconnecting) return -11;
  {
    std::lock_guard<std::recursive_mutex> g(m_lock);
    if (!Interface(index)) return -1;
  }
  s.s_Waiting = true;
  s.s_Disconnecting = true;
  const bool started = StartWorker(std::make_unique<HWlanThread>([this, index] { return DisconnectThread(index); }));
  // Otherwise DisconnectThread clears the flag when it ends; until then further calls are refused.
  if (!started) s.s_Disconnecting = false;
  s.s_Waiting = false;
  return started ? 0 : -11;
}

int32_t HWlanManager::DisconnectThread(uint32_t index) {
  Shared& s = *m_shared;
  ClearLastNotice();
  Drain(s.s_DisConnectedSema);
  DrainRing();
  uint8_t guid[16];
  {
    std::lock_guard<std::recursive_mutex> g(m_lock);
    HWlanNic* nic = Interface(index);
    if (nic) std::memcpy(guid, nic->Guid(), sizeof guid);
    if (!nic) {
      s.s_Disconnecting = false;
      return 1;
    }
  }
  (void)m_service->Disconnect(guid);
  (void)RefreshNetworkList(index, nullptr, 8);
  // Posted whatever the service answered, and after the refresh, so the list is already new when
  // the mail is handled.
  PostWlanMail(WLAN_EVENT_MAIL, 0, static_cast<uint16_t>(index));
  s.s_Disconnecting = false;
  return 0;
}

int32_t HWlanManager::DeleteProfile(const std::string& ssid, uint32_t index) {
  std::unique_lock<std::recursive_mutex> g(m_lock);
  HWlanNic* nic = Interface(index);
  if (!nic) return -1;
  std::u16string profile;
  const int32_t i = nic->FindNetworkBySsid(ssid);
  if (i >= 0) nic->GetProfileName(static_cast<size_t>(i), profile);
  // A network gone from the list: a profile of the manager's own is known
  // by the SSID it was made for.
  if (profile.empty() && i < 0 && ssid == m_lastJoinedSsid) profile = WidenBytes(ssid);
  // Gives -11 when no profile belongs to the SSID; the service is then not asked.
  if (profile.empty()) return -11;
  const auto result = static_cast<int32_t>(m_service->DeleteProfile(nic->Guid(), profile));
  (void)RefreshNetworkList(index, nullptr, 8);
  g.unlock();
  // Published once this function has released m_lock.
  Publish(WLAN_STATUS_REDISPLAY);
  return result;
}

int32_t HWlanManager::Scan(uint32_t index) {
  Shared& s = *m_shared;
  if (s.s_Scanning) return -11;
  {
    std::lock_guard<std::recursive_mutex> g(m_lock);
    if (!Interface(index)) return -1;
  }
  s.s_Waiting = true;
  const std::string text = Translate("Scaning the wireless network,please waiting...");
  // The mail carries a pointer into `text`, which therefore has to live until the help bar has
  // been told to release it.
  SendMail(HELP_BAR_MANAGER_ID, RES_MAIL_APPLY, 1, reinterpret_cast<intptr_t>(text.c_str()));
  s.s_Scanning = true;
  const bool started = StartWorker(std::make_unique<HWlanThread>([this, index] { return ScanThread(index); }));
  // When the worker does start, ScanThread clears the flag itself, so Scan gives -11 until that
  // scan has ended.
  if (!started) s.s_Scanning = false;
  SendMail(HELP_BAR_MANAGER_ID, RES_MAIL_RELEASE, 0, 0);
  s.s_Waiting = false;
  return started ? 0 : -11;
}

int32_t HWlanManager::ScanThread(uint32_t index) {
  Shared& s = *m_shared;
  // Posts and records of earlier scans are removed first; a left-over post would make the old list
  // look like the result of this scan.
  ClearLastNotice();
  while (s.s_ScanSema.Wait(1) == 0) HOperationSystem::GetPALFactory().SleepTicks(kDrainStepTicks);
  DrainRing();
  bool requested = false;
  {
    std::lock_guard<std::recursive_mutex> g(m_lock);
    HWlanNic* nic = Interface(index);
    requested = nic && m_service->Scan(nic->Guid()) == WLAN_OK;
  }
  // A refused request skips the wait. When the completion does not come in time, no mail is posted
  // and the published list stays as it was.
  if (requested && s.s_ScanSema.Wait(s.scanTicks) == 0) {
    (void)RefreshNetworkList(index, nullptr, 8);
    PostWlanMail(WLAN_EVENT_MAIL, 8, static_cast<uint16_t>(index));
  }
  s.s_Scanning = false;
  return 0;
}

int32_t HWlanManager::WaitForIpAddress(HEvent* notifier, uint32_t adapterIndex, HEvent* cancel, int32_t ticks,
                                       std::string& address) {
  Shared& s = *m_shared;
  HOperationSystem::HMonotonicClock& clock = HOperationSystem::GetMonotonicClock();
  const int64_t deadline = clock.NowMs() + int64_t{10} * ticks;
  for (;;) {
    std::vector<HWlanAdapterRecord> adapters;
    if (m_service->GetAdapters(adapters) == WLAN_OK)
      for (const HWlanAdapterRecord& a : adapters)
        if (a.index == adapterIndex && !a.ip.empty() && a.ip != "0.0.0.0") {
          address = a.ip;
          return a.ip.rfind("169.254.", 0) == 0 ? 2 : 0;
        }
    if (clock.NowMs() >= deadline) return 1;
    // Only a disconnect notice that arrives after this point ends the wait below.
    Drain(s.s_DisConnectedSema);
    // The position tells which object woke the thread. Without a cancel event the last entry is
    // null, and only three are passed.
    HOperationSystem::HWaitable* objects[4] = {notifier->GetWaitable(), s.s_DisConnectedSema.GetWaitable(),
                                               s.s_StopEvent.GetWaitable(), cancel ? cancel->GetWaitable() : nullptr};
    int32_t which = -1;
    const int32_t waited =
        HOperationSystem::GetPALFactory().WaitForObjects(objects, cancel ? 4 : 3, false, ticks, &which);
    if (waited == 2) return 1;
    if (waited != 0) return 1;
    // The address table changed: back to the top to read the adapters again.
    if (which == 0) continue;
    if (which == 1) return 1;
    if (which == 2) return 3;
    return 1;
  }
}
