/*
 * Implements one wireless LAN service interface twice: HHostWlanService drives the host through
 * nmcli and a net folder, while HSimWlanService keeps its adapter, networks and profiles in
 * memory. An interface is named by a 16-byte guid, which each call resolves first; a profile
 * arrives as XML, which ReadProfile takes apart for both. Connect, Disconnect and Scan finish
 * their work before they return and report the outcome through the callback given to
 * RegisterNotification, on the caller's thread. Address changes wake events registered beforehand,
 * each registration serving one change. In both classes m_lock guards the shared state and is
 * released before the callback runs or an event is set.
 */
#include "zivudid/application/periapp/wlan/HWlanService.h"

#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "pal/HTask.h"
#include "zivudid/peripheral/Print/localprint/HHostProgram.h"

// Copies at most sizeof bytes of the text and silently cuts the rest, so a longer name compares
// equal to its own shortened form. The length is kept apart from the bytes, and no terminator is
// written.
HDot11Ssid HDot11Ssid::From(const std::string& text) {
  HDot11Ssid s;
  s.length = static_cast<uint32_t>(std::min<size_t>(text.size(), sizeof s.bytes));
  std::memcpy(s.bytes, text.data(), s.length);
  return s;
}

// Bytes beyond the length take no part in the comparison. The lengths are compared first, which
// also keeps memcmp within what both sides have filled.
bool HDot11Ssid::operator==(const HDot11Ssid& other) const {
  return length == other.length && std::memcmp(bytes, other.bytes, length) == 0;
}

// Prints the bytes in array order, without swapping any group. The text has 32 digits and 4
// dashes, 36 characters and the terminator, which fits the 40 of the buffer. Braces are left to
// the caller, as in GetAdapters.
std::string FormatGuidText(const uint8_t g[16]) {
  char text[40];
  std::snprintf(text, sizeof text, "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", g[0], g[1],
                g[2], g[3], g[4], g[5], g[6], g[7], g[8], g[9], g[10], g[11], g[12], g[13], g[14], g[15]);
  return text;
}

// Maps each byte to the character of the same number, with no UTF-8 decoding, so NarrowChars gives
// the same bytes back. The cast through unsigned char matters: where char is signed, byte 0xC3
// would otherwise become 0xFFC3 instead of 0x00C3.
std::u16string WidenBytes(const std::string& bytes) {
  std::u16string out;
  for (char c : bytes) out.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
  return out;
}

// Reverses WidenBytes. Characters from 256 up have no byte and become '?', so two different names
// made of such characters can narrow to the same text.
std::string NarrowChars(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) out.push_back(c < 256 ? static_cast<char>(c) : '?');
  return out;
}

std::u16string XmlEscaped(const std::u16string& text) {
  std::u16string out;
  for (char16_t c : text) switch (c) {
      case u'&': out += u"&amp;"; break;
      case u'<': out += u"&lt;"; break;
      case u'>': out += u"&gt;"; break;
      case u'"': out += u"&quot;"; break;
      case u'\'': out += u"&apos;"; break;
      default: out.push_back(c);
    }
  return out;
}

// Works in a single pass, so text that comes out of one entity is not read again: "&amp;lt;" gives
// "&lt;", not "<". An ampersand that starts none of the five entities is copied as it stands.
std::u16string XmlUnescaped(const std::u16string& text) {
  static const struct {
    const char16_t* entity;
    char16_t c;
  } named[] = {{u"&amp;", u'&'}, {u"&lt;", u'<'}, {u"&gt;", u'>'}, {u"&quot;", u'"'}, {u"&apos;", u'\''}};
  std::u16string out;
  for (size_t i = 0; i < text.size(); ++i) {
    bool found = false;
    for (const auto& n : named) {
      const std::u16string_view e(n.entity);
      if (text.compare(i, e.size(), e) == 0) {
        out.push_back(n.c);
        // One less than the entity's length, since the loop's own ++i adds the last step.
        i += e.size() - 1;
        found = true;
        break;
      }
    }
    if (!found) out.push_back(text[i]);
  }
  return out;
}

namespace {
// The text between <tag> and </tag>, the first one, its entities read.
std::u16string Element(const std::u16string& xml, const std::string& tag) {
  // The opening tag is matched whole, with its '>', so an element written with attributes is not
  // found. A missing opening or closing tag gives empty text, the same as an empty element.
  const std::u16string open = WidenBytes("<" + tag + ">"), close = WidenBytes("</" + tag + ">");
  const size_t at = xml.find(open);
  if (at == std::u16string::npos) return {};
  const size_t from = at + open.size(), to = xml.find(close, from);
  return to == std::u16string::npos ? std::u16string() : XmlUnescaped(xml.substr(from, to - from));
}

// Reasons a profile is refused.
constexpr uint32_t kReasonInvalid = 1, kReasonSecurity = 2, kReasonKey = 3;

// What a profile XML says of its network.
struct ProfileFields {
  std::u16string name;
  std::string ssid, key, authentication, encryption, connectionType;
  uint32_t keyIndex = 0;
};

// Returns false unless the text holds a WLANProfile element, a profile name and an SSID; other
// fields may stay empty and are judged by the caller.
bool ReadProfile(const std::u16string& xml, ProfileFields& p) {
  // The first name element in the document counts as the profile's, so it has to stand before the
  // SSID block. The SSID's own name is therefore looked up inside the SSID element.
  p.name = Element(xml, "name");
  p.ssid = NarrowChars(Element(Element(xml, "SSID"), "name"));
  p.key = NarrowChars(Element(xml, "keyMaterial"));
  p.authentication = NarrowChars(Element(xml, "authentication"));
  p.encryption = NarrowChars(Element(xml, "encryption"));
  p.connectionType = NarrowChars(Element(xml, "connectionType"));
  const std::string index = NarrowChars(Element(xml, "keyIndex"));
  // Only a single digit from 0 to 3 counts as a key index; an absent, longer or larger value falls
  // back to 0. "2" gives 2, "4" and "12" give 0.
  p.keyIndex = index.size() == 1 && index[0] >= '0' && index[0] <= '3' ? static_cast<uint32_t>(index[0] - '0') : 0;
  // The tag is searched without its '>' because this element may carry attributes, such as a
  // namespace, which Element would not match.
  return !p.name.empty() && !p.ssid.empty() && xml.find(u"<WLANProfile") != std::u16string::npos;
}

// True for empty text as well; the key checks test the length beside it.
bool IsHexText(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isxdigit(c) != 0; });
}
// Accepts 0x20 to 0x7E and so shuts out line breaks. SetProfile depends on that: it writes the key
// into a line of editor commands, where a line break would end the command and start another.
bool IsPrintableAscii(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](unsigned char c) { return c >= 0x20 && c < 0x7F; });
}
// A pass phrase of 8 to 63 printable characters or 64 hexadecimal digits.
bool IsPassPhrase(const std::string& key) {
  return (key.size() >= 8 && key.size() <= 63 && IsPrintableAscii(key)) || (key.size() == 64 && IsHexText(key));
}
// A WEP key of 5 or 13 characters, or 10 or 26 hexadecimal digits.
bool IsWepKey(const std::string& key) {
  return ((key.size() == 5 || key.size() == 13) && IsPrintableAscii(key)) ||
         ((key.size() == 10 || key.size() == 26) && IsHexText(key));
}

// A network the way the platform lists it: once with the first stored
// profile of its SSID (connected there when it is), once more without.
void AppendListed(HWlanNetworkRecord r, const std::vector<std::pair<std::u16string, std::string>>& profiles,
                  std::vector<HWlanNetworkRecord>& out) {
  // The record is held by value because its connected flag changes here. A joined network with a
  // stored profile yields two entries, the first with the profile and connected, the second
  // neither; without a profile it yields one, whose flag is kept.
  for (const auto& [name, ssid] : profiles)
    if (ssid == r.ssid.Text()) {
      HWlanNetworkRecord withProfile = r;
      withProfile.profileName = name;
      withProfile.hasProfile = true;
      out.push_back(withProfile);
      r.connected = false;
      break;
    }
  out.push_back(r);
}

std::string ReasonTextOf(uint32_t reason) {
  switch (reason) {
    case kReasonInvalid: return "The profile is invalid.";
    case kReasonSecurity: return "The network's security is not supported.";
    case kReasonKey: return "The network key is not valid.";
    default: return {};
  }
}

// Ends the text with the first character in `set`.
std::string Before(const std::string& text, const char* set) { return text.substr(0, text.find_first_of(set)); }
}  // namespace

// Splits one line of nmcli's terse output, where ':' separates the fields and a backslash takes
// away the special meaning of the next character. "a\:b:c" gives "a:b" and "c". There is at least
// one field, even for an empty line, and a backslash at the very end is kept as text.
std::vector<std::string> SplitTerseLine(const std::string& line) {
  std::vector<std::string> fields(1);
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '\\' && i + 1 < line.size()) {
      fields.back() += line[++i];
    } else if (c == ':') {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

// Expects the fields in the order GetAvailableNetworkList asks for: in use, SSID, mode, signal,
// security, rate. A change to that nmcli field list has to be made here too, since the fields are
// taken by position.
std::vector<HHostNetwork> ParseHostNetworks(const std::string& output) {
  std::vector<HHostNetwork> networks;
  size_t from = 0;
  while (from < output.size()) {
    size_t to = output.find('\n', from);
    if (to == std::string::npos) to = output.size();
    const std::vector<std::string> f = SplitTerseLine(output.substr(from, to - from));
    from = to + 1;
    // Lines with another number of fields are passed over, as are networks that hide their name,
    // which nmcli lists with an empty SSID.
    if (f.size() != 6 || f[1].empty()) continue;
    HHostNetwork n;
    HWlanNetworkRecord& r = n.record;
    r.ssid = HDot11Ssid::From(f[1]);
    r.bssType = f[2] == "Ad-Hoc" ? 2 : 1;
    uint32_t signal = 0;
    // Clamping at every digit keeps the product from overflowing however long the field is: "250"
    // goes 2, 25, 100. Characters other than digits are skipped.
    for (char c : f[3]) signal = c >= '0' && c <= '9' ? std::min<uint32_t>(signal * 10 + (c - '0'), 100) : signal;
    r.signalQuality = signal;
    const std::string& sec = f[4];
    auto has = [&sec](const char* word) { return sec.find(word) != std::string::npos; };
    r.securityEnabled = !sec.empty() && sec != "--";
    // The order of the tests decides networks that name several methods: "WPA2 802.1X" takes the
    // first branch, and "WPA1 WPA2" counts as WPA2.
    if (has("802.1X")) {
      r.authAlgorithm = 6, r.cipherAlgorithm = 4;
    } else if (has("WPA2") || has("WPA3")) {
      r.authAlgorithm = 7, r.cipherAlgorithm = 4;
    } else if (has("WPA1")) {
      r.authAlgorithm = 4, r.cipherAlgorithm = 2;
    } else if (has("WEP")) {
      r.authAlgorithm = 1, r.cipherAlgorithm = 0x101;
    } else {
      r.securityEnabled = false;
    }
    r.connected = f[0] == "*";
    uint64_t mbits = 0;
    // The limit of 4294 keeps the product with 1000000 within 32 bits, as 4294000000 is below
    // 4294967295. "54 Mbit/s" is cut at the blank and gives 54000000. Only the access point in use
    // carries a rate, the others 0.
    for (char c : Before(f[5], " ")) mbits = c >= '0' && c <= '9' ? std::min<uint64_t>(mbits * 10 + (c - '0'), 4294) : 0;
    n.rate = r.connected ? static_cast<uint32_t>(mbits * 1000000) : 0;
    // Several access points of one network: the network once, with the
    // strongest signal, in use when any of them is.
    auto same = std::find_if(networks.begin(), networks.end(),
                             [&r](const HHostNetwork& e) { return e.record.ssid == r.ssid; });
    // The first line seen of an SSID supplies the mode and the security of the merged entry; later
    // lines can only raise the signal or add the connection and its rate.
    if (same == networks.end()) {
      networks.push_back(n);
      continue;
    }
    same->record.signalQuality = std::max(same->record.signalQuality, r.signalQuality);
    if (r.connected) {
      same->record.connected = true;
      same->rate = n.rate;
    }
  }
  return networks;
}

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

// The last guid byte is the interface's place in the sorted list, counted from 1: with wlan0 and
// wlan1 present, 2 means wlan1. Numbers 0 and beyond the list give an empty name, which the
// callers turn into WLAN_ERROR_NOT_FOUND.
std::string HHostWlanService::NameOf(const uint8_t guid[16]) const {
  const std::vector<std::string> names = InterfaceNames();
  const size_t n = guid[15];
  return n >= 1 && n <= names.size() ? names[n - 1] : std::string();
}

uint32_t HHostWlanService::Open(uint32_t, uint32_t& negotiated) {
  negotiated = 1;
  return WLAN_OK;
}

uint32_t HHostWlanService::RegisterNotification(HWlanNotify notify) {
  std::lock_guard<std::mutex> g(m_lock);
  m_notify = std::move(notify);
  return WLAN_OK;
}

// The callback is copied under the lock and run without it. m_lock is not recursive, so a callback
// that called back into this service would otherwise block on it.
void HHostWlanService::Notify(const HWlanNotification& n) {
  HWlanNotify notify;
  {
    std::lock_guard<std::mutex> g(m_lock);
    notify = m_notify;
  }
  if (notify) notify(n);
}

// Walks the netlink messages packed into one datagram and stops at the first address that was
// added or removed. A header whose length is too small or reaches past the data ends the walk with
// false.
bool HoldsAddressChange(const uint8_t* data, size_t size) {
  size_t at = 0;
  while (size - at >= sizeof(nlmsghdr)) {
    nlmsghdr h;
    // Copied out because the byte buffer gives no promise of alignment for the header.
    std::memcpy(&h, data + at, sizeof h);
    if (h.nlmsg_len < sizeof(nlmsghdr) || h.nlmsg_len > size - at) return false;
    if (h.nlmsg_type == RTM_NEWADDR || h.nlmsg_type == RTM_DELADDR) return true;
    at += NLMSG_ALIGN(h.nlmsg_len);
    // Lengths are rounded up to 4, so the last message may step past the end: 17 bytes left and a
    // length of 17 move on by 20. Without this test the unsigned size - at in the loop condition
    // would wrap to a huge number.
    if (at > size) return false;
  }
  return false;
}

// Joins the kernel's multicast groups for IPv4 and IPv6 address changes, so it needs no request to
// receive them. Returns -1 on failure; otherwise the caller owns the descriptor.
int OpenAddressSocket() {
  const int fd = socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
  if (fd < 0) return -1;
  sockaddr_nl local{};
  local.nl_family = AF_NETLINK;
  local.nl_groups = RTMGRP_IPV4_IFADDR | RTMGRP_IPV6_IFADDR;
  if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// Reads the address socket and sets the service's waiting events at each
// change; bounded waits, so that a stop request is seen.
class HHostWlanService::AddressWatch : public HOperationSystem::HTask {
 public:
  AddressWatch(int fd, HHostWlanService& owner) : m_fd(fd), m_owner(owner) {}
  // The watch owns its descriptor. The thread is ended before the close, since it would otherwise
  // go on polling a number that the system may already have given to another file.
  ~AddressWatch() override {
    Terminate();
    close(m_fd);
  }
  int32_t Run() override {
    std::vector<uint8_t> buffer(16384);
    while (!IsStopRequested()) {
      pollfd p{m_fd, POLLIN, 0};
      // Wakes at least every 100 ms to look at the stop request. A timeout or an interrupting
      // signal just starts the next round, while other poll errors end the thread.
      const int r = poll(&p, 1, 100);
      if (r < 0 && errno != EINTR) return 1;
      if (r <= 0) continue;
      // MSG_DONTWAIT keeps the thread from hanging when the data poll announced is gone again;
      // EAGAIN then leads back to the loop.
      const ssize_t n = recv(m_fd, buffer.data(), buffer.size(), MSG_DONTWAIT);
      if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR && errno != ENOBUFS)) return 1;
      // A lost datagram (ENOBUFS) may have been a change too.
      if ((n < 0 && errno == ENOBUFS) || (n > 0 && HoldsAddressChange(buffer.data(), static_cast<size_t>(n))))
        m_owner.AddressChanged();
    }
    return 0;
  }

 private:
  int m_fd;
  HHostWlanService& m_owner;
};

HHostWlanService::HHostWlanService(std::string sysNet, int addressSocket)
    : m_sysNet(std::move(sysNet)), m_addressSocket(addressSocket) {}

HHostWlanService::~HHostWlanService() {
  // The watch goes first because its thread uses the lock and the event list of this object. It is
  // ended without holding m_lock, which the thread may be waiting for in AddressChanged. The
  // descriptor closed after it is one that no watch has taken over.
  m_watch.reset();
  if (m_addressSocket >= 0) close(m_addressSocket);
}

// Registers an event for the next address change only; to hear of a later one it has to be
// registered again. The service keeps the bare pointer, so the event must outlive its
// registration. The watching thread is started by the first caller and then serves the rest.
void HHostWlanService::NotifyAddressChange(HOperationSystem::HEvent* event) {
  std::lock_guard<std::mutex> g(m_lock);
  m_addressEvents.push_back(event);
  if (m_watch) return;
  const int fd = m_addressSocket == kRouteSocket ? OpenAddressSocket() : m_addressSocket;
  if (fd < 0) return;  // only this service's own joins and leaves are seen
  // From here the AddressWatch closes the descriptor, also when it fails to start and is dropped
  // at once. Keeping the number would make the destructor close it a second time.
  m_addressSocket = -1;
  auto watch = std::make_unique<AddressWatch>(fd, *this);
  if (watch->Resume() == 0) m_watch = std::move(watch);
}

void HHostWlanService::CancelAddressChange(HOperationSystem::HEvent* event) {
  std::lock_guard<std::mutex> g(m_lock);
  // Removes every entry of this event, so registering it twice needs one cancel; an event that is
  // not in the list changes nothing.
  m_addressEvents.erase(std::remove(m_addressEvents.begin(), m_addressEvents.end(), event), m_addressEvents.end());
}

void HHostWlanService::AddressChanged() {
  std::vector<HOperationSystem::HEvent*> events;
  {
    std::lock_guard<std::mutex> g(m_lock);
    // Taking the whole list empties it, which makes each registration good for one change. When
    // the watch and Connect both report the same change, the second finds only events registered
    // in between.
    events.swap(m_addressEvents);
  }
  for (HOperationSystem::HEvent* e : events) e->Set();
}

std::string HHostWlanService::ReasonText(uint32_t reason) { return ReasonTextOf(reason); }

uint32_t HHostWlanService::EnumInterfaces(std::vector<HWlanInterfaceRecord>& out) {
  out.clear();
  const std::vector<std::string> names = InterfaceNames();
  // At most 255 interfaces, because the number has to fit the single guid byte that NameOf reads.
  for (size_t i = 0; i < names.size() && i < 255; ++i) {
    HWlanInterfaceRecord r;
    r.guid[15] = static_cast<uint8_t>(i + 1);
    r.description = WidenBytes(names[i]);
    out.push_back(r);
  }
  return WLAN_OK;
}

// Needs one nmcli run for the list and another for each wireless connection, as the list doesn't
// give the SSID. A connection whose details can't be read or that has no SSID is left out; only a
// failure of the list itself returns false. The sort is stable, so connections of equal priority
// keep nmcli's order.
bool HHostWlanService::Profiles(std::vector<HostProfile>& out) const {
  out.clear();
  const HHostProgramResult list = RunHostProgram({"nmcli", "-t", "-f", "NAME,TYPE", "connection", "show"});
  if (list.status != 0) return false;
  size_t from = 0;
  while (from < list.output.size()) {
    size_t to = list.output.find('\n', from);
    if (to == std::string::npos) to = list.output.size();
    const std::vector<std::string> f = SplitTerseLine(list.output.substr(from, to - from));
    from = to + 1;
    if (f.size() != 2 || f[1] != "802-11-wireless" || f[0].empty()) continue;
    const HHostProgramResult one = RunHostProgram({"nmcli", "-t", "-f",
                                                   "802-11-wireless.ssid,connection.autoconnect-priority",
                                                   "connection", "show", "id", f[0]});
    if (one.status != 0) continue;
    HostProfile p{f[0], {}, 0};
    size_t at = 0;
    while (at < one.output.size()) {
      size_t end = one.output.find('\n', at);
      if (end == std::string::npos) end = one.output.size();
      const std::vector<std::string> v = SplitTerseLine(one.output.substr(at, end - at));
      at = end + 1;
      if (v.size() != 2) continue;
      if (v[0] == "802-11-wireless.ssid") p.ssid = v[1];
      if (v[0] == "connection.autoconnect-priority") {
        char* stop = nullptr;
        const long n = std::strtol(v[1].c_str(), &stop, 10);
        // The value is taken only when the whole field is a number within the limits; otherwise
        // the priority stays at 0.
        if (stop != v[1].c_str() && *stop == '\0' && n >= -kMaxPriority && n <= kMaxPriority)
          p.priority = static_cast<int32_t>(n);
      }
    }
    if (!p.ssid.empty()) out.push_back(std::move(p));
  }
  // The host joins the connection of the highest priority first: that is the
  // order of the profile list.
  std::stable_sort(out.begin(), out.end(),
                   [](const HostProfile& a, const HostProfile& b) { return a.priority > b.priority; });
  return true;
}

// Moves one profile and renumbers the list downward to 0. With A, B, C at 2, 1, 0, moving B to
// position 0 gives B, A, C: B is written as 2 and A as 1, while C keeps its 0 and costs no nmcli
// run.
uint32_t HHostWlanService::SetProfilePosition(const uint8_t guid[16], const std::u16string& name,
                                              uint32_t position) {
  if (NameOf(guid).empty()) return WLAN_ERROR_NOT_FOUND;
  std::vector<HostProfile> profiles;
  if (!Profiles(profiles)) return WLAN_ERROR_GEN_FAILURE;
  const std::string wanted = NarrowChars(name);
  const auto it = std::find_if(profiles.begin(), profiles.end(),
                               [&](const HostProfile& p) { return p.name == wanted; });
  if (it == profiles.end()) return WLAN_ERROR_NOT_FOUND;
  // The first profile gets size - 1 as its priority, so a list of more than kMaxPriority + 1
  // entries can't be numbered.
  if (profiles.size() > static_cast<size_t>(kMaxPriority) + 1) return WLAN_ERROR_INVALID_PARAMETER;
  HostProfile moved = *it;
  profiles.erase(it);
  // The position counts in the list without the moved profile; one past the end puts it last.
  profiles.insert(profiles.begin() + std::min<size_t>(position, profiles.size()), std::move(moved));
  // Priorities count down the list; only those that change are written.
  for (size_t i = 0; i < profiles.size(); ++i) {
    const int32_t priority = static_cast<int32_t>(profiles.size() - 1 - i);
    if (profiles[i].priority == priority) continue;
    if (RunHostProgram({"nmcli", "connection", "modify", "id", profiles[i].name, "connection.autoconnect-priority",
                        std::to_string(priority)})
            .status != 0)
      return WLAN_ERROR_GEN_FAILURE;
  }
  return WLAN_OK;
}

// Reads the list the host already has, without a new scan, which is left to Scan. On an error the
// output stays empty, as it is filled only after both nmcli queries have succeeded.
uint32_t HHostWlanService::GetAvailableNetworkList(const uint8_t guid[16], std::vector<HWlanNetworkRecord>& out) {
  out.clear();
  const std::string dev = NameOf(guid);
  if (dev.empty()) return WLAN_ERROR_NOT_FOUND;
  const HHostProgramResult list = RunHostProgram({"nmcli", "-t", "-f", "IN-USE,SSID,MODE,SIGNAL,SECURITY,RATE",
                                                  "device", "wifi", "list", "--rescan", "no", "ifname", dev});
  if (list.status != 0) return WLAN_ERROR_GEN_FAILURE;
  std::vector<HostProfile> profiles;
  if (!Profiles(profiles)) return WLAN_ERROR_GEN_FAILURE;
  std::vector<std::pair<std::u16string, std::string>> named;
  for (const HostProfile& p : profiles) named.emplace_back(WidenBytes(p.name), p.ssid);
  uint32_t rate = 0;
  for (const HHostNetwork& n : ParseHostNetworks(list.output)) {
    AppendListed(n.record, named, out);
    if (n.record.connected) rate = n.rate;
  }
  // GetAdapters reports this rate as the adapter's speed, so the speed is as recent as the last
  // network list. A list without a joined network stores 0. The lock is taken only now so that it
  // isn't held while nmcli runs.
  std::lock_guard<std::mutex> g(m_lock);
  m_rates[dev] = rate;
  return WLAN_OK;
}

// Checks the whole profile before the host is touched, then removes a connection of the same name,
// adds the new one and sets its key through nmcli's editor. A refused profile gives
// WLAN_ERROR_BAD_PROFILE and a reason for ReasonText; with other errors the reason stays 0.
uint32_t HHostWlanService::SetProfile(const uint8_t guid[16], const std::u16string& xml, bool overwrite,
                                      uint32_t& reason) {
  reason = 0;
  const std::string dev = NameOf(guid);
  if (dev.empty()) return WLAN_ERROR_NOT_FOUND;
  ProfileFields p;
  if (!ReadProfile(xml, p)) {
    reason = kReasonInvalid;
    return WLAN_ERROR_BAD_PROFILE;
  }
  const std::string name = NarrowChars(p.name);
  std::vector<std::string> args = {"nmcli", "connection", "add", "type", "wifi", "con-name", name,
                                   "ifname", dev, "ssid", p.ssid};
  if (p.connectionType == "IBSS") args.insert(args.end(), {"802-11-wireless.mode", "adhoc"});
  // The key goes separately, on nmcli's standard input.
  std::string keyProperty;
  if (p.authentication == "WPAPSK" || p.authentication == "WPA2PSK") {
    if (!IsPassPhrase(p.key)) reason = kReasonKey;
    args.insert(args.end(), {"wifi-sec.key-mgmt", "wpa-psk"});
    keyProperty = "802-11-wireless-security.psk";
  } else if ((p.authentication == "open" || p.authentication == "shared") && p.encryption == "WEP") {
    if (!IsWepKey(p.key)) reason = kReasonKey;
    args.insert(args.end(), {"wifi-sec.key-mgmt", "none", "wifi-sec.auth-alg", p.authentication,
                             "wifi-sec.wep-key-type", "key", "wifi-sec.wep-tx-keyidx", std::to_string(p.keyIndex)});
    keyProperty = "802-11-wireless-security.wep-key" + std::to_string(p.keyIndex);
  } else if (p.authentication != "open" || p.encryption != "none") {
    reason = kReasonSecurity;
  }
  if (reason != 0) return WLAN_ERROR_BAD_PROFILE;

  std::vector<HostProfile> existing;
  if (!Profiles(existing)) return WLAN_ERROR_GEN_FAILURE;
  const bool exists =
      std::any_of(existing.begin(), existing.end(), [&name](const HostProfile& e) { return e.name == name; });
  if (exists && !overwrite) return WLAN_ERROR_INVALID_PARAMETER;
  // NetworkManager allows several connections of one name, so adding without this delete would
  // leave two that "id" could mean.
  if (exists && RunHostProgram({"nmcli", "connection", "delete", "id", name}).status != 0)
    return WLAN_ERROR_GEN_FAILURE;
  if (RunHostProgram(args).status != 0) return WLAN_ERROR_GEN_FAILURE;
  // An open network is complete once it has been added.
  if (keyProperty.empty()) return WLAN_OK;
  // The editor reads its commands from standard input; the key is checked
  // above to be one line of printable characters.
  const std::string commands = "set " + keyProperty + " " + p.key + "\nsave persistent\nquit\n";
  if (RunHostProgram({"nmcli", "connection", "edit", "id", name}, commands).status == 0) return WLAN_OK;
  // Without its key the connection is no profile of ours.
  (void)RunHostProgram({"nmcli", "connection", "delete", "id", name});
  reason = kReasonKey;
  return WLAN_ERROR_BAD_PROFILE;
}

// The guid is only checked: the host's wireless connections are listed for whichever interface is
// asked, highest priority first.
uint32_t HHostWlanService::GetProfileList(const uint8_t guid[16], std::vector<std::u16string>& names) {
  names.clear();
  if (NameOf(guid).empty()) return WLAN_ERROR_NOT_FOUND;
  std::vector<HostProfile> profiles;
  if (!Profiles(profiles)) return WLAN_ERROR_GEN_FAILURE;
  for (const HostProfile& p : profiles) names.push_back(WidenBytes(p.name));
  return WLAN_OK;
}

uint32_t HHostWlanService::DeleteProfile(const uint8_t guid[16], const std::u16string& name) {
  if (NameOf(guid).empty()) return WLAN_ERROR_NOT_FOUND;
  return RunHostProgram({"nmcli", "connection", "delete", "id", NarrowChars(name)}).status == 0 ? WLAN_OK
                                                                                                 : WLAN_ERROR_NOT_FOUND;
}

// WLAN_OK means that the attempt was made, not that it succeeded; success or failure is told by
// the code of the notification. The call blocks while nmcli waits, for up to kJoinWaitSeconds, so
// it belongs on a worker thread.
uint32_t HHostWlanService::Connect(const uint8_t guid[16], const std::u16string& profile) {
  const std::string dev = NameOf(guid);
  if (dev.empty()) return WLAN_ERROR_NOT_FOUND;
  std::vector<HostProfile> profiles;
  if (!Profiles(profiles)) return WLAN_ERROR_GEN_FAILURE;
  const std::string name = NarrowChars(profile);
  auto p = std::find_if(profiles.begin(), profiles.end(), [&name](const HostProfile& e) { return e.name == name; });
  if (p == profiles.end()) return WLAN_ERROR_NOT_FOUND;
  HWlanNotification n;
  n.profileName = profile;
  n.ssid = HDot11Ssid::From(p->ssid);
  // nmcli returns once the link is up with its addresses, or has failed.
  const bool joined = RunHostProgram({"nmcli", "-w", std::to_string(kJoinWaitSeconds), "connection", "up", "id",
                                      name, "ifname", dev})
                          .status == 0;
  n.code = joined ? WLAN_NOTIFY_CONNECTION_COMPLETE : WLAN_NOTIFY_CONNECTION_FAILED;
  Notify(n);
  // Wakes the waiting events even when no address socket could be opened; Disconnect does the
  // same.
  if (joined) AddressChanged();
  return WLAN_OK;
}

// Any failure of nmcli is reported as WLAN_ERROR_NOT_FOUND, and then neither the notification nor
// the address events are sent.
uint32_t HHostWlanService::Disconnect(const uint8_t guid[16]) {
  const std::string name = NameOf(guid);
  if (name.empty()) return WLAN_ERROR_NOT_FOUND;
  if (RunHostProgram({"nmcli", "device", "disconnect", name}).status != 0) return WLAN_ERROR_NOT_FOUND;
  HWlanNotification n;
  n.code = WLAN_NOTIFY_DISCONNECTED;
  Notify(n);
  AddressChanged();
  return WLAN_OK;
}

uint32_t HHostWlanService::Scan(const uint8_t guid[16]) {
  const std::string dev = NameOf(guid);
  if (dev.empty()) return WLAN_ERROR_NOT_FOUND;
  // A forced rescan of the list returns when the scan has ended.
  if (RunHostProgram({"nmcli", "-t", "-f", "SSID", "device", "wifi", "list", "--rescan", "yes", "ifname", dev})
          .status != 0)
    return WLAN_ERROR_GEN_FAILURE;
  HWlanNotification n;
  n.code = WLAN_NOTIFY_SCAN_COMPLETE;
  Notify(n);
  return WLAN_OK;
}

// Builds index, guid and name from the same place in the sorted list as EnumInterfaces, so that
// the two results can be matched. An adapter whose nmcli query fails is still listed, without its
// addresses.
uint32_t HHostWlanService::GetAdapters(std::vector<HWlanAdapterRecord>& out) {
  out.clear();
  const std::vector<std::string> names = InterfaceNames();
  for (size_t i = 0; i < names.size() && i < 255; ++i) {
    uint8_t guid[16] = {};
    guid[15] = static_cast<uint8_t>(i + 1);
    HWlanAdapterRecord a;
    a.index = static_cast<uint32_t>(i + 1);
    a.name = "{" + FormatGuidText(guid) + "}";
    // The hardware address as the net folder gives it, "00:16:3e:5a:1e:01".
    std::string mac;
    std::getline(std::ifstream(std::filesystem::path(m_sysNet) / names[i] / "address"), mac);
    // Each step covers two digits and a colon. A pair that isn't hexadecimal or another separator
    // stops the reading, and anything but six complete bytes sets the length to 0, so a partial
    // address is not passed on.
    for (size_t at = 0; at + 2 <= mac.size() && a.addressLength < 6; at += 3) {
      const std::string pair = mac.substr(at, 2);
      if (!IsHexText(pair) || (at + 2 < mac.size() && mac[at + 2] != ':')) break;
      a.address[a.addressLength++] = static_cast<uint8_t>(std::stoul(pair, nullptr, 16));
    }
    if (a.addressLength != 6) a.addressLength = 0;
    const HHostProgramResult show =
        RunHostProgram({"nmcli", "-t", "-f", "IP4.ADDRESS,IP4.GATEWAY", "device", "show", names[i]});
    size_t from = 0;
    while (show.status == 0 && from < show.output.size()) {
      size_t to = show.output.find('\n', from);
      if (to == std::string::npos) to = show.output.size();
      const std::vector<std::string> f = SplitTerseLine(show.output.substr(from, to - from));
      from = to + 1;
      if (f.size() != 2 || f[1].empty() || f[1] == "--") continue;
      // Only the first IPv4 address is used, without the prefix length behind the slash.
      if (f[0] == "IP4.ADDRESS[1]") a.ip = Before(f[1], "/");
      if (f[0] == "IP4.GATEWAY") a.gateway = f[1];
    }
    // An adapter without an address reports no speed, even if a rate is stored for it.
    if (a.ip != "0.0.0.0") {
      std::lock_guard<std::mutex> g(m_lock);
      a.speed = m_rates[names[i]];
    }
    out.push_back(a);
  }
  return WLAN_OK;
}

// ------------------------------------------------------------- simulated

namespace {
constexpr uint8_t kSimGuid[16] = {0x5A, 0x1E, 0x0B, 0x77, 0x21, 0x04, 0x4C, 0x11,
                                  0x9E, 0x02, 0x00, 0x16, 0x3E, 0x5A, 0x1E, 0x01};
constexpr uint8_t kSimMac[6] = {0x00, 0x16, 0x3E, 0x5A, 0x1E, 0x01};
// The speed uses the unit of the host's rates, where 54 Mbit/s is 54000000.
constexpr uint32_t kSimAdapterIndex = 11, kSimSpeed = 54000000;
}  // namespace

// A wireless probe's open network is in the air, so that the program's
// automatic join has something to join.
HSimWlanService::HSimWlanService() : m_networks{{"VETP01-SIM", 1, false, 1, 0, 70, "", "192.168.50.20"}} {}

// With the adapter taken out, even the right guid fails, so calls on the interface return
// WLAN_ERROR_NOT_FOUND. The callers hold m_lock.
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

// A closed service is an error, while a missing adapter is a success with an empty list. Only this
// method asks for an open service.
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

// The pointer leads into m_networks, so it is good only while the caller holds m_lock.
const HSimWlanService::Network* HSimWlanService::FindNetwork(const std::string& ssid) const {
  for (const Network& n : m_networks)
    if (n.ssid == ssid) return &n;
  return nullptr;
}

uint32_t HSimWlanService::GetAvailableNetworkList(const uint8_t guid[16], std::vector<HWlanNetworkRecord>& out) {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  out.clear();
  if (!IsOurs(guid)) return WLAN_ERROR_NOT_FOUND;
  std::vector<std::pair<std::u16string, std::string>> named;
  for (const Profile& p : m_profiles) named.emplace_back(p.name, p.ssid);
  for (const Network& n : m_networks) {
    HWlanNetworkRecord r;
    r.ssid = HDot11Ssid::From(n.ssid);
    r.bssType = n.bssType;
    r.securityEnabled = n.secured;
    r.authAlgorithm = n.auth;
    r.cipherAlgorithm = n.cipher;
    r.signalQuality = n.signal;
    r.connected = m_connected == n.ssid;
    AppendListed(r, named, out);
  }
  return WLAN_OK;
}

// Stores the XML as given, beside the fields read from it. The key isn't checked here, unlike on
// the host; a wrong one shows when Connect compares it with the network's.
uint32_t HSimWlanService::SetProfile(const uint8_t guid[16], const std::u16string& xml, bool overwrite,
                                     uint32_t& reason) {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  reason = 0;
  if (!IsOurs(guid)) return WLAN_ERROR_NOT_FOUND;
  ProfileFields fields;
  if (!ReadProfile(xml, fields)) {
    reason = kReasonInvalid;
    return WLAN_ERROR_BAD_PROFILE;
  }
  Profile p{fields.name, xml, fields.ssid, fields.key};
  // Recorded before the test for an existing name, so a call refused for lack of overwrite appears
  // in Calls too.
  m_calls.push_back("profile " + NarrowChars(p.name));
  for (Profile& old : m_profiles)
    if (old.name == p.name) {
      if (!overwrite) return WLAN_ERROR_INVALID_PARAMETER;
      // Replaced in place, so the profile keeps its position in the list.
      old = p;
      return WLAN_OK;
    }
  m_profiles.push_back(p);
  return WLAN_OK;
}

// Stores a profile by the same path as a client would, so it needs the adapter present and leaves
// an entry in Calls. An existing profile of that name is replaced.
bool HSimWlanService::StoreProfile(const std::u16string& xml) {
  uint32_t reason = 0;
  return SetProfile(kSimGuid, xml, true, reason) == WLAN_OK;
}

std::string HSimWlanService::ReasonText(uint32_t reason) { return ReasonTextOf(reason); }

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
      // Copied before the erase, which invalidates the iterator. The position counts in the
      // shortened list: moving A to 1 in A, B, C gives B, A, C.
      Profile p = *it;
      m_profiles.erase(it);
      m_profiles.insert(m_profiles.begin() + std::min<size_t>(position, m_profiles.size()), p);
      return WLAN_OK;
    }
  return WLAN_ERROR_NOT_FOUND;
}

// m_lock is recursive here, so the callback could re-enter on this thread even under the lock.
// Calling it unlocked also lets other threads use the service while the callback runs.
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

// An unknown profile is an error of the call; a network that isn't in the air or a key that
// doesn't match is a failed join, told by the notification while the call returns WLAN_OK. A
// failed join leaves the present connection and address as they were.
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
      // A network without an address joins all the same but leaves the adapter at the all-zero
      // address, which plays a link whose address never arrives.
      m_ip = net->address.empty() ? "0.0.0.0" : net->address;
    }
  }
  Notify(n);
  // Outside the block because the events are set without the lock, and after m_ip was written, so
  // that a woken thread reads the new address from GetAdapters.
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
    // Taken before m_connected is cleared, so the notification names the network that was left.
    // With nothing joined it carries an empty SSID, and the call still succeeds.
    n.ssid = HDot11Ssid::From(m_connected);
    m_connected.clear();
    m_ip = "0.0.0.0";
  }
  Notify(n);
  AddressChanged();
  return WLAN_OK;
}

// The networks stay as they are; only the end of the scan is reported, before the call returns.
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

// Works without an open service. Gateway and speed follow the connection, while the address comes
// from the joined network and may still be all zero.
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

// Taking the adapter out ends the connection without a notification, but sets the address events,
// so a thread waiting for an address wakes and can see that the adapter is gone. Profiles and
// networks are kept for its return.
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

// Gives back the text exactly as SetProfile received it, or empty text for an unknown name.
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

// A copy made under the lock, as worker threads may add entries while the caller reads. The
// entries stand in the order in which the calls came.
std::vector<std::string> HSimWlanService::Calls() {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  return m_calls;
}
