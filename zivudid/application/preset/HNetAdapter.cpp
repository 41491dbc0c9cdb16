/*
 * Lists the machine's wired adapters, checks and applies new network settings, and stores those in
 * force. ApplyNetworkSettings looks up the requested adapter and compares the request with the
 * current settings; StartNetworkShell then validates the fields before the backend gets them. The
 * backend starts a process whose id stays in m_process, where 0 means none, and no further one is
 * started until PollRunningProcess has seen it end. The settings then go by mail to the data
 * server, which copies and saves them. When its records are read, the server hands the adapter
 * name and location back to the manager.
 */
#include "zivudid/application/preset/HNetAdapter.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <net/if_arp.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "src/kernel/HEnvironmentConfig.h"
#include "src/kernel/HProgramEnd.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/commontool/HTranslate.h"

extern char** environ;

namespace {

// Holds the backend given to SetBackend until the manager's constructor moves it out. It is empty
// afterwards, so an instance built after a plain reset chooses by the configuration again.
std::unique_ptr<HNetworkBackend>& PendingBackend() {
  static std::unique_ptr<HNetworkBackend> backend;
  return backend;
}

HProgramSlot<HNetAdapterMng>& Instance() {
  static HProgramSlot<HNetAdapterMng> instance;
  return instance;
}

int32_t PrefixOfMask(const std::string& mask) {
  in_addr a{};
  if (!IsDottedIPv4(mask) || inet_pton(AF_INET, mask.c_str(), &a) != 1) return -1;
  const uint32_t inverted = ~ntohl(a.s_addr);
  // Contiguous masks only: the bits below the mask are one run of ones.
  if ((inverted & (inverted + 1)) != 0) return -1;
  return __builtin_popcount(~inverted);
}

}  // namespace

bool IsDottedIPv4(const std::string& text) {
  int parts = 0;
  size_t i = 0;
  // The loop also runs with i at the end of the text, so a trailing dot is refused there as a
  // number without digits. Text ending in a number leaves by the break instead.
  while (i <= text.size()) {
    size_t digits = 0;
    int value = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
      value = value * 10 + (text[i] - '0');
      ++digits;
      ++i;
      // Stopping at the fourth digit also keeps value from overflowing on long input.
      if (digits > 3) return false;
    }
    if (digits == 0 || value > 255) return false;
    ++parts;
    if (i == text.size()) break;
    if (text[i] != '.') return false;
    ++i;
  }
  return parts == 4;
}

bool IsValidStationName(const std::string& name) {
  // The empty test must come first, since front() and back() need at least one character.
  if (name.empty() || name.size() > MAX_STATIONNAME_SIZE - 1 || name.front() == '-' || name.back() == '-') return false;
  return std::all_of(name.begin(), name.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-'; });
}

bool IsPlainAdapterName(const std::string& name) {
  if (name.empty() || name.size() > 64) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_' || c == '@';
  });
}

// ------------------------------------------------------------------ backends

bool HDryRunNetworkBackend::StartApply(const NetAdapterInfo& settings, int64_t& process) {
  if (startFails) return false;
  commands.push_back(HIpNetworkBackend::BatchCommands(settings));
  std::fprintf(stderr, "Network settings (not applied):");
  for (const std::string& c : commands.back()) std::fprintf(stderr, " [ip %s]", c.c_str());
  std::fprintf(stderr, "\n");
  // The batch was just added, so this number is at least 1; the manager reads 0 as no process
  // running.
  process = static_cast<int64_t>(commands.size());
  return true;
}

bool HDryRunNetworkBackend::PollProcess(int64_t, bool, int32_t& code) {
  code = exitCode;
  return processEnded;
}

// The order matters: old addresses go first, and the link must be up with its address set before
// the kernel accepts a default route through the gateway. The mask must already be a valid one, as
// a prefix of -1 would end up in the command. With DHCP only the flush and the link-up are issued.
std::vector<std::string> HIpNetworkBackend::BatchCommands(const NetAdapterInfo& s) {
  const std::string& dev = s.adapterName;
  std::vector<std::string> c{"addr flush dev " + dev};
  if (!s.dhcp) c.push_back("addr add " + s.ipAddress + "/" + std::to_string(PrefixOfMask(s.subnetMask)) + " dev " + dev);
  c.push_back("link set dev " + dev + " up");
  if (!s.dhcp && !s.gateway.empty()) c.push_back("route replace default via " + s.gateway + " dev " + dev);
  return c;
}

std::vector<NetAdapterInfo> HIpNetworkBackend::ListAdapters() {
  // The interfaces of this network namespace come from the kernel's own list
  // (not from /sys, which shows the namespace it was mounted in).
  std::vector<NetAdapterInfo> list;
  ifaddrs* addrs = nullptr;
  if (getifaddrs(&addrs) != 0) return list;
  std::vector<std::pair<uint32_t, std::string>> wired;
  for (ifaddrs* a = addrs; a; a = a->ifa_next) {
    // The packet-family entries carry the hardware type tested below; the same interface appears
    // again under its IP families.
    if (!a->ifa_addr || a->ifa_addr->sa_family != AF_PACKET) continue;
    const auto* link = reinterpret_cast<const sockaddr_ll*>(a->ifa_addr);
    const std::string name = a->ifa_name;
    // Ethernet, and not a wireless device.
    if (link->sll_hatype != ARPHRD_ETHER || name == "lo" || access(("/sys/class/net/" + name + "/wireless").c_str(), F_OK) == 0)
      continue;
    wired.emplace_back(if_nametoindex(name.c_str()), name);
  }
  // Pairs sort by interface index first, which gives the system's order whatever order the
  // kernel's list had.
  std::sort(wired.begin(), wired.end());
  for (const auto& [index, name] : wired) {
    NetAdapterInfo info;
    info.adapterName = name;
    info.connectionName = name;
    list.push_back(info);
  }
  for (ifaddrs* a = addrs; a; a = a->ifa_next) {
    if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET) continue;
    for (NetAdapterInfo& info : list) {
      // The first IPv4 address found for an adapter is kept; further ones on the same adapter are
      // passed over.
      if (info.adapterName != a->ifa_name || !info.ipAddress.empty()) continue;
      char text[INET_ADDRSTRLEN] = {};
      inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(a->ifa_addr)->sin_addr, text, sizeof text);
      info.ipAddress = text;
      if (a->ifa_netmask) {
        inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(a->ifa_netmask)->sin_addr, text, sizeof text);
        info.subnetMask = text;
      }
    }
  }
  freeifaddrs(addrs);
  // Default routes: destination 0, the gateway as a little-endian hex word.
  std::ifstream routes("/proc/net/route");
  std::string line;
  // The first line holds the column titles.
  std::getline(routes, line);
  while (std::getline(routes, line)) {
    std::istringstream in(line);
    std::string iface, dest, gateway;
    in >> iface >> dest >> gateway;
    if (dest != "00000000") continue;
    for (NetAdapterInfo& info : list) {
      if (info.adapterName != iface) continue;
      in_addr a{};
      // The word is the address as it lies in memory, already in network order, so it is stored
      // without a byte swap.
      a.s_addr = static_cast<in_addr_t>(std::strtoul(gateway.c_str(), nullptr, 16));
      char text[INET_ADDRSTRLEN] = {};
      inet_ntop(AF_INET, &a, text, sizeof text);
      info.gateway = text;
    }
  }
  return list;
}

std::string HIpNetworkBackend::GetHostName() {
  // The buffer is zeroed and its last byte withheld from the call, so the name is terminated even
  // when it is cut.
  char name[261] = {};
  gethostname(name, sizeof name - 1);
  return name;
}

bool HIpNetworkBackend::SetHostName(const std::string& name) { return sethostname(name.c_str(), name.size()) == 0; }

// True means only that the process was started and fed. Whether the commands worked shows later in
// the exit code from PollProcess, which must be called to collect the child.
bool HIpNetworkBackend::StartApply(const NetAdapterInfo& settings, int64_t& process) {
  int fds[2];
  if (pipe(fds) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
  // The child must not keep the write end, or it would never see the end of its own input.
  posix_spawn_file_actions_addclose(&actions, fds[1]);
  char ip[] = "ip", batch[] = "-batch", dash[] = "-";
  char* argv[] = {ip, batch, dash, nullptr};
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, "ip", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[0]);
  if (rc != 0) {
    close(fds[1]);
    return false;
  }
  std::string text;
  for (const std::string& c : BatchCommands(settings)) text += c + "\n";
  for (size_t done = 0; done < text.size();) {
    // A write may take only part of the text or be interrupted by a signal, so the loop goes on
    // from what was done.
    const ssize_t n = write(fds[1], text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  // Closing the last write end is the end of input for the batch.
  close(fds[1]);
  process = pid;
  return true;
}

bool HIpNetworkBackend::PollProcess(int64_t process, bool wait, int32_t& exitCode) {
  int status = 0;
  pid_t r;
  do {
    r = waitpid(static_cast<pid_t>(process), &status, wait ? 0 : WNOHANG);
  } while (r < 0 && errno == EINTR);
  // Only a call without waiting gets 0 here, while the child still runs.
  if (r == 0) return false;
  // A child ended by a signal, or one that cannot be waited for, counts as ended with code -1. The
  // manager then reports a failure instead of waiting for it forever.
  exitCode = r < 0 ? -1 : WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return true;
}

// ------------------------------------------------------------------- manager

HNetAdapterMng& HNetAdapterMng::GetInstance() {
  if (!Instance()) Instance().reset(new HNetAdapterMng);
  return *Instance();
}

void HNetAdapterMng::SetBackend(std::unique_ptr<HNetworkBackend> backend) {
  // The old manager goes first; the next GetInstance builds one that takes the pending backend.
  Instance().reset();
  PendingBackend() = std::move(backend);
}

void HNetAdapterMng::ResetInstance() { Instance().reset(); }

HNetAdapterMng::HNetAdapterMng() {
  if (PendingBackend()) {
    m_backend = std::move(PendingBackend());
  } else {
    // Off the scanner the settings are only logged; the configuration asks
    // for the real one.
    const char* which = HEnvironmentConfig::Instance().GetValue("NETWORK_SETTINGS_BACKEND");
    if (which && std::strcmp(which, "ip") == 0) m_backend = std::make_unique<HIpNetworkBackend>();
    else m_backend = std::make_unique<HDryRunNetworkBackend>();
  }
  // The backend must be in place before this point, as both the name and the adapter list come
  // from it.
  m_stationName = m_backend->GetHostName().substr(0, MAX_STATIONNAME_SIZE);
  RefreshAdapters();
}

void HNetAdapterMng::RefreshAdapters() {
  m_adapters = m_backend->ListAdapters();
  for (NetAdapterInfo& a : m_adapters)
    if (a.connectionName.empty()) a.connectionName = kNoConnectionName;
  // With nothing listed the current settings stay as they were.
  if (m_adapters.empty()) return;
  // While a process runs, the current settings are the requested ones and must not be replaced by
  // what the system shows halfway through.
  if (m_process != 0) {
    if (m_index >= 0 && m_index < static_cast<int32_t>(m_adapters.size()) && !m_adapters[static_cast<size_t>(m_index)].dhcp)
      m_adapters[static_cast<size_t>(m_index)].gateway.clear();
    return;
  }
  // The adapter is found again by name, as its position may have changed. An unknown or still
  // empty name falls back to the first adapter.
  auto it = std::find_if(m_adapters.begin(), m_adapters.end(),
                         [&](const NetAdapterInfo& a) { return a.adapterName == m_current.adapterName; });
  m_current = it != m_adapters.end() ? *it : m_adapters.front();
}

// The values are pasted into batch lines, where a blank or line break would form extra words or
// commands, so each one used is checked first. With DHCP the addresses are not used and not
// checked. On false m_process is unchanged and the caller restores the earlier settings.
bool HNetAdapterMng::StartNetworkShell() {
  bool fields = IsPlainAdapterName(m_current.adapterName);
  if (!m_current.dhcp)
    fields = fields && IsDottedIPv4(m_current.ipAddress) && IsDottedIPv4(m_current.subnetMask) &&
             PrefixOfMask(m_current.subnetMask) >= 0 && (m_current.gateway.empty() || IsDottedIPv4(m_current.gateway));
  int64_t process = 0;
  if (fields && m_backend->StartApply(m_current, process)) {
    m_process = process;
    return true;
  }
  ShowMessageBoxUi(Translate("Set IP Address Failed!"), Translate("Warning"));
  return false;
}

// A result of 1 does not mean the system has taken the settings: the started process may still be
// running, and its outcome comes through PollRunningProcess.
int32_t HNetAdapterMng::ApplyNetworkSettings(const NetAdapterInfo& r) {
  const NetAdapterInfo before = m_current;
  // Only a valid name goes to the system as its host name.
  if (IsValidStationName(m_stationName) && m_backend->GetHostName() != m_stationName) m_backend->SetHostName(m_stationName);
  if (!m_adapters.empty()) {
    auto named = std::find_if(m_adapters.begin(), m_adapters.end(),
                              [&](const NetAdapterInfo& a) { return a.adapterName == r.adapterName; });
    // A request for an adapter the system does not list is not applied.
    if (named == m_adapters.end()) {
      ShowErrorBoxUi(Translate("Set IP Address Failed!"));
      return 0;
    }
    // When the adapter changes, the request is compared below with that adapter's listed settings,
    // not with those of the adapter used before.
    if (r.adapterName != m_current.adapterName) {
      m_current = *named;
      m_index = static_cast<int32_t>(named - m_adapters.begin());
    }
    if (!r.dhcp) {
      // The comparison is with the addresses of the last refresh. It is skipped for DHCP, where
      // the request's address is not used.
      for (const NetAdapterInfo& a : m_adapters)
        if (a.adapterName != r.adapterName && !a.dhcp && a.ipAddress == r.ipAddress) {
          ShowErrorBoxUi(Translate("The IP address you have entered for this adapter is already assigned to another "
                                   "adapter on this Machine.Please Check."));
          return 0;
        }
    }
    // The board monitor clears an ended process; until it watches ours, a
    // process that has ended is noticed here.
    bool failed = false;
    PollRunningProcess(false, failed);
    if (m_process != 0) {
      ShowErrorBoxUi(Translate("Last IP setting is in process, please try again later."));
    } else {
      const bool same = r.ipAddress == m_current.ipAddress && r.subnetMask == m_current.subnetMask && r.gateway == m_current.gateway;
      // A process is started when DHCP is switched on or off, or when a fixed address, mask or
      // gateway differs. A request with DHCP on both sides starts none, even if its address fields
      // differ.
      const bool apply = r.dhcp != m_current.dhcp || (!r.dhcp && !same);
      m_current = r;
      if (apply && !StartNetworkShell()) m_current = before;
    }
  }
  // The store keeps and saves the settings in force.
  HObject sender;
  // Parameter 20 makes the store's OnMail copy the settings and save them.
  sender.SendMail(NET_ADAPTER_STORE_ID, MAIL_NET_ADAPTER, 20, reinterpret_cast<intptr_t>(&m_current));
  return 1;
}

bool HNetAdapterMng::PollRunningProcess(bool wait, bool& failed) {
  failed = false;
  if (m_process == 0) return true;
  int32_t code = 0;
  if (!m_backend->PollProcess(m_process, wait, code)) return false;
  failed = code != 0;
  // The id is dropped at once, because a child that has been collected must not be waited for a
  // second time.
  ClearRunningProcess();
  return true;
}

// ------------------------------------------------------------------- store

namespace {
enum NetTag : uint32_t {
  TAG_GROUP = 0x80402E,
  TAG_ADAPTER = 0x80402F,
  TAG_LOCATION = 0x804030,
  TAG_IP = 0x804031,
  TAG_GATEWAY = 0x804032,
  TAG_MASK = 0x804033,
  TAG_DHCP = 0x804034,
  TAG_STATION = 0x804035,
  TAG_FACTORY = 0x804036,
};
constexpr uint32_t kMaxNetText = 256;

bool WriteText(HIOBuffer& s, uint32_t tag, const std::string& text) {
  return WritePresetRecord(s, tag, static_cast<uint32_t>(text.size()), text.data());
}
}  // namespace

HNetAdapterDataServer::HNetAdapterDataServer(HObject* parent, int32_t objectId, int32_t serverId)
    : HDataServerBase(parent, objectId, serverId) {
  SetKeyName("NetADAPTERINFO");
  SetVersion(1);
  SetFileName("NetAdapterInfo.PSD");
  SetListed(true);
  Load();
}

bool HNetAdapterDataServer::WriteOwnRecords(HIOBuffer& s) {
  HNetAdapterMng& m = HNetAdapterMng::GetInstance();
  uint8_t factory[4];
  // The state is written with its high byte first, so the same bytes result on any machine: 1
  // becomes 0, 0, 0, 1.
  factory[0] = static_cast<uint8_t>(m_factoryState >> 24);
  factory[1] = static_cast<uint8_t>(m_factoryState >> 16);
  factory[2] = static_cast<uint8_t>(m_factoryState >> 8);
  factory[3] = static_cast<uint8_t>(m_factoryState);
  const uint8_t dhcp = m_info.dhcp ? 1 : 0;
  return WritePresetGroupStart(s, TAG_GROUP) && WritePresetRecord(s, TAG_FACTORY, 4, factory) &&
         WriteText(s, TAG_ADAPTER, m_info.adapterName) && WriteText(s, TAG_IP, m_info.ipAddress) &&
         WriteText(s, TAG_GATEWAY, m_info.gateway) && WriteText(s, TAG_MASK, m_info.subnetMask) &&
         WritePresetRecord(s, TAG_DHCP, 1, &dhcp) && WriteText(s, TAG_STATION, m.StationName()) &&
         WriteText(s, TAG_LOCATION, m.StationLocation()) && WritePresetEndRecord(s, TAG_GROUP);
}

// From the group only the adapter name and the location are taken back; the other records are
// skipped, and so are texts above kMaxNetText. False means the stream failed before the group's
// end.
bool HNetAdapterDataServer::ReadRecord(HIOBuffer& s, uint32_t tag, uint32_t length) {
  if (tag != TAG_GROUP || length != kPresetGroupLength) return HDataServerBase::ReadRecord(s, tag, length);
  HNetAdapterMng& m = HNetAdapterMng::GetInstance();
  for (;;) {
    uint32_t t, len;
    if (!ReadPresetRecordHeader(s, t, len)) return false;
    // An empty record with the group's own tag closes the group; other empty records are passed
    // over or read as empty text.
    if (len == 0 && t == TAG_GROUP) break;
    if (len == kPresetGroupLength || len > kMaxNetText || (t != TAG_ADAPTER && t != TAG_LOCATION)) {
      if (len != 0 && !SkipPresetRecord(s, len)) return false;
      continue;
    }
    std::string text(len, '\0');
    if (len && !ReadPresetBytes(s, len, text.data())) return false;
    // Cuts the text at its first zero byte, if the record holds one.
    text.resize(strnlen(text.c_str(), len));
    if (t == TAG_ADAPTER) m_info.adapterName = text;
    else m.SetStationLocation(text);
  }
  // The manager now has the stored adapter name, by which RefreshAdapters picks the adapter.
  m.SetCurrentSettings(m_info);
  return true;
}

void HNetAdapterDataServer::OnMail(HMessage& r) {
  if (r.mailId != MAIL_NET_ADAPTER) return HDataServerBase::OnMail(r);
  if (r.param == 20) {
    if (const auto* in = reinterpret_cast<const NetAdapterInfo*>(r.data)) {
      m_info = *in;
      m_factoryState = 0;
      Save();
    }
  } else if (r.param == 24) {
    // The answer points into this object: the receiver must not free it, and later changes show
    // through it.
    r.result = reinterpret_cast<intptr_t>(&m_info);
  }
}
