#include "zivudid/application/shellbase/HDeviceInterface.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <new>

const HGuid kPortsClass = {0x4D36E978, 0xE325, 0x11CE, {0xBF, 0xC1, 0x08, 0x00, 0x2B, 0xE1, 0x03, 0x18}};

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The first line of a small sysfs text file, or "".
std::string ReadLineOf(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  if (in) std::getline(in, line);
  while (!line.empty() && (line.back() == '\n' || line.back() == ' ')) line.pop_back();
  return line;
}

bool IsDirectory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

bool HGuid::Parse(const char* text, HGuid& out) {
  if (!text) return false;
  std::string t = text;
  if (t.size() == 38 && t.front() == '{' && t.back() == '}') t = t.substr(1, 36);
  if (t.size() != 36 || t[8] != '-' || t[13] != '-' || t[18] != '-' || t[23] != '-') return false;
  std::string hex;
  for (char c : t)
    if (c != '-') hex += c;
  uint8_t b[16];
  for (int i = 0; i < 16; ++i) {
    int hi = HexValue(hex[2 * i]), lo = HexValue(hex[2 * i + 1]);
    if (hi < 0 || lo < 0) return false;
    b[i] = static_cast<uint8_t>(hi << 4 | lo);
  }
  out.data1 = static_cast<uint32_t>(b[0]) << 24 | static_cast<uint32_t>(b[1]) << 16 | static_cast<uint32_t>(b[2]) << 8 | b[3];
  out.data2 = static_cast<uint16_t>(b[4] << 8 | b[5]);
  out.data3 = static_cast<uint16_t>(b[6] << 8 | b[7]);
  std::memcpy(out.data4, b + 8, 8);
  return true;
}

std::string HGuid::ToString() const {
  char s[40];
  std::snprintf(s, sizeof s, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", data1, data2, data3, data4[0],
                data4[1], data4[2], data4[3], data4[4], data4[5], data4[6], data4[7]);
  return s;
}

bool operator==(const HGuid& a, const HGuid& b) {
  return a.data1 == b.data1 && a.data2 == b.data2 && a.data3 == b.data3 && std::memcmp(a.data4, b.data4, 8) == 0;
}

HDeviceInterfaceTable& HDeviceInterfaceTable::Instance() {
  static HDeviceInterfaceTable table;
  return table;
}

void HDeviceInterfaceTable::Add(const HDeviceInterfaceEntry& entry) {
  HOperationSystem::HLockGuard g(m_lock);
  for (HDeviceInterfaceEntry& e : m_entries)
    if (e.interfaceClass == entry.interfaceClass && e.path == entry.path) {
      e = entry;
      return;
    }
  m_entries.push_back(entry);
}

void HDeviceInterfaceTable::Remove(const HGuid& interfaceClass, const std::string& path) {
  HOperationSystem::HLockGuard g(m_lock);
  m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                 [&](const HDeviceInterfaceEntry& e) {
                                   return e.interfaceClass == interfaceClass && e.path == path;
                                 }),
                  m_entries.end());
}

void HDeviceInterfaceTable::Clear() {
  HOperationSystem::HLockGuard g(m_lock);
  m_entries.clear();
}

void HDeviceInterfaceTable::SetSysfsRoot(const std::string& root) {
  HOperationSystem::HLockGuard g(m_lock);
  m_sysfsRoot = root;
}

std::vector<HDeviceInterfaceEntry> HDeviceInterfaceTable::Present(const HGuid& interfaceClass) {
  HOperationSystem::HLockGuard g(m_lock);
  std::vector<HDeviceInterfaceEntry> out;
  for (const HDeviceInterfaceEntry& e : m_entries)
    if (e.interfaceClass == interfaceClass) out.push_back(e);
  if (interfaceClass == kPortsClass) AddSysfsPorts(out);
  return out;
}

// Serial lines that belong to a device (ttyS with hardware behind it,
// USB-serial bridges), in name order, numbered from 1 after the entered ones.
// A bridge is described by the text of its USB interface or product.
void HDeviceInterfaceTable::AddSysfsPorts(std::vector<HDeviceInterfaceEntry>& out) {
  if (m_sysfsRoot.empty()) return;
  const std::string folder = m_sysfsRoot + "/class/tty";
  DIR* dir = opendir(folder.c_str());
  if (!dir) return;
  std::vector<std::string> names;
  while (dirent* d = readdir(dir)) {
    std::string name = d->d_name;
    if (name == "." || name == ".." || name.find('/') != std::string::npos) continue;
    if (IsDirectory(folder + "/" + name + "/device")) names.push_back(name);
  }
  closedir(dir);
  std::sort(names.begin(), names.end());
  int32_t number = 0;
  for (const HDeviceInterfaceEntry& e : out) number = std::max(number, e.portNumber);
  for (const std::string& name : names) {
    const std::string device = folder + "/" + name + "/device";
    HDeviceInterfaceEntry e;
    e.interfaceClass = kPortsClass;
    e.path = "/dev/" + name;
    for (const char* file : {"/interface", "/../interface", "/../product", "/../../product"}) {
      e.description = ReadLineOf(device + file);
      if (!e.description.empty()) break;
    }
    e.portNumber = ++number;
    out.push_back(e);
  }
}

HDeviceInfoSet::HDeviceInfoSet(const HGuid& interfaceClass, int32_t* error) : m_class(interfaceClass) {
  if (error) *error = kDeviceErrorInvalidParameter;
  try {
    m_devices = HDeviceInterfaceTable::Instance().Present(interfaceClass);
  } catch (const std::bad_alloc&) {
    if (error) *error = kDeviceErrorNotEnoughMemory;
    return;
  }
  m_valid = true;
  if (error) *error = kDeviceErrorNone;
}

HDeviceInterfacePath::HDeviceInterfacePath(const HDeviceInfoSet& set, int32_t index, int32_t* error) {
  if (error) *error = kDeviceErrorInvalidParameter;
  if (!set.IsValid()) return;
  if (index < 0 || index >= static_cast<int32_t>(set.Devices().size())) {
    if (error) *error = kDeviceErrorNoMoreItems;
    return;
  }
  m_entry = &set.Devices()[static_cast<size_t>(index)];
  try {
    m_path = std::make_unique<std::string>(m_entry->path);
  } catch (const std::bad_alloc&) {
    if (error) *error = kDeviceErrorNotEnoughMemory;
    m_entry = nullptr;
    return;
  }
  if (error) *error = kDeviceErrorNone;
}
