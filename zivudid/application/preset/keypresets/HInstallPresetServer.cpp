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

std::vector<HNetworkAdapterEntry> NetworkAdapterList(const std::string& classFolder) {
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
    try {
      a.index = std::stoi(FirstLine(folder + "/ifindex"));
    } catch (...) {
      a.index = 0;
    }
    a.wireless = Exists(folder + "/wireless") || Exists(folder + "/phy80211");
    a.address = ParseAddress(FirstLine(folder + "/address"));
    list.push_back(std::move(a));
  }
  closedir(d);
  std::stable_sort(list.begin(), list.end(),
                   [](const HNetworkAdapterEntry& x, const HNetworkAdapterEntry& y) { return x.index < y.index; });
  return list;
}

HHardwareAddress FirstWiredAddress(const std::vector<HNetworkAdapterEntry>& adapters) {
  for (const HNetworkAdapterEntry& a : adapters) {
    if (a.wireless) continue;
    HHardwareAddress out{};
    for (size_t i = 0; i < out.size() && i < a.address.size(); ++i) out[i] = a.address[i];
    return out;
  }
  return {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA};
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
