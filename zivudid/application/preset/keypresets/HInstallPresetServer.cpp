#include "zivudid/application/preset/keypresets/HInstallPresetServer.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace {
HVolumeHardwareQuery g_volumeQuery = nullptr;

std::string FirstLine(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}
bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }
// "aa:bb:cc:dd:ee:ff"; anything else gives no address.
std::vector<uint8_t> ParseAddress(const std::string& text) {
  std::vector<uint8_t> out;
  size_t i = 0;
  while (i + 2 <= text.size() && out.size() < 32) {
    unsigned v = 0;
    if (std::sscanf(text.substr(i, 2).c_str(), "%2x", &v) != 1) return {};
    out.push_back(static_cast<uint8_t>(v));
    i += 2;
    if (i == text.size()) break;
    if (text[i] != ':') return {};
    ++i;
  }
  return out;
}
}  // namespace

std::vector<HNetworkAdapterEntry> GetAdaptersInfo(const std::string& classFolder) {
  std::vector<HNetworkAdapterEntry> list;
  DIR* d = opendir(classFolder.c_str());
  if (!d) return list;
  while (dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    const std::string folder = classFolder + "/" + name;
    // Ethernet-like links only (ARP hardware type 1): no loopback, tunnels
    // or bridges of other kinds.
    if (FirstLine(folder + "/type") != "1") continue;
    HNetworkAdapterEntry a;
    a.name = name;
    a.folder = folder;
    try {
      a.index = std::stoi(FirstLine(folder + "/ifindex"));
    } catch (...) {
      a.index = 0;
    }
    a.address = ParseAddress(FirstLine(folder + "/address"));
    list.push_back(std::move(a));
  }
  closedir(d);
  std::stable_sort(list.begin(), list.end(),
                   [](const HNetworkAdapterEntry& x, const HNetworkAdapterEntry& y) { return x.index < y.index; });
  return list;
}

NetworkAdapterList::NetworkAdapterList(std::string classFolder) : m_classFolder(std::move(classFolder)) { Load(); }

void NetworkAdapterList::Load() {
  m_wired.clear();
  m_wireless.clear();
  for (const HNetworkAdapterEntry& a : GetAdaptersInfo(m_classFolder)) {
    HHardwareAddress address{};
    for (size_t i = 0; i < address.size() && i < a.address.size(); ++i) address[i] = a.address[i];
    (IsWireless(a) ? m_wireless : m_wired).push_back(address);
  }
}

bool NetworkAdapterList::IsWireless(const HNetworkAdapterEntry& adapter) {
  return Exists(adapter.folder + "/wireless") || Exists(adapter.folder + "/phy80211");
}

HHardwareAddress FirstWiredAddress(const NetworkAdapterList& adapters) {
  const std::vector<HHardwareAddress>& wired = adapters.GetWiredAdapters();
  return wired.empty() ? HHardwareAddress{0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA} : wired.front();
}

std::string FormatHardwareAddress(const HHardwareAddress& address, const char* separator) {
  std::string out;
  for (size_t i = 0; i < address.size(); ++i) {
    char b[3];
    std::snprintf(b, sizeof b, "%02X", address[i]);
    if (i) out += separator;
    out += b;
  }
  return out;
}

void SetVolumeHardwareQuery(HVolumeHardwareQuery query) { g_volumeQuery = query; }

HInstallPresetServer::HInstallPresetServer(HObject* parent, int32_t objectId, const std::string& classFolder)
    : HObject(parent, objectId) {
  m_address = FirstWiredAddress(NetworkAdapterList(classFolder));
}

void HInstallPresetServer::OnMail(HMessage& r) {
  const uint8_t phase = r.param & 0xFF;
  switch (r.mailId) {
    case MAIL_INSTALL_HARDWARE_ADDRESS:
      if (phase == 24) r.result = reinterpret_cast<intptr_t>(m_address.data());
      return;
    case MAIL_INSTALL_VOLUME:
      if (phase == 20) m_volume = static_cast<uint32_t>(r.data);
      // The board answers, whatever was set before.
      if (phase == 24) r.result = m_volume = (g_volumeQuery && g_volumeQuery()) ? 1 : 0;
      return;
    case MAIL_INSTALL_PHYSIO:
      if (phase == 20) m_physio = static_cast<uint32_t>(r.data);
      if (phase == 24)
        r.result = m_physio = IsObjectIdRegistered(PHYSIO_FUNC_MONITOR_ID) &&
                                      SendMail(PHYSIO_FUNC_MONITOR_ID, MAIL_PHYSIO_MODULE_PRESENT, 0, 0) != 0
                                  ? 1
                                  : 0;
      return;
    default: HObject::OnMail(r); return;
  }
}
