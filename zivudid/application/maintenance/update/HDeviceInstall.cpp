#include "zivudid/application/maintenance/update/HDeviceInstall.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "zivudid/component/UpdateFrame/HUpdateText.h"
#include "zivudid/peripheral/file/HFile.h"

namespace {
std::string& SysfsRoot() {
  static std::string root = "/sys";
  return root;
}

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string Trimmed(std::string s) {
  TrimLeft(s);
  TrimRight(s);
  return s;
}

// The first line of a sysfs attribute, trimmed.
std::string Attribute(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  return Trimmed(line);
}
}  // namespace

void HDeviceInstall::SetSysfsRoot(const std::string& root) { SysfsRoot() = root; }

std::vector<std::string> HDeviceInstall::PresentDevices() {
  std::vector<std::string> ids;
  std::error_code ec;
  const std::filesystem::path folder = std::filesystem::path(SysfsRoot()) / "bus/usb/devices";
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    const std::string vendor = Attribute(entry.path() / "idVendor"), product = Attribute(entry.path() / "idProduct");
    if (vendor.size() == 4 && product.size() == 4) ids.push_back(Upper("USB\\VID_" + vendor + "&PID_" + product));
  }
  std::sort(ids.begin(), ids.end());
  return ids;
}

bool HDeviceInstall::ReadInf() {
  m_lines.clear();
  HFile file;
  if (m_infPath.empty() || !file.Open(m_infPath.c_str(), HFile::MODE_READ)) return false;
  const int64_t size = file.GetSize();
  // An INF file is text of modest size; a larger one is no INF file.
  if (size < 0 || size > (4 << 20)) return false;
  std::string text(static_cast<size_t>(size), '\0');
  const bool ok = size == 0 || file.Read(text.data(), static_cast<int32_t>(size)) == size;
  file.Close();
  size_t at = 0;
  while (ok && at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    m_lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return ok;
}

// From the first line holding "[name]" (as written, comments too) to the
// next line, trimmed and no comment, that holds '['.
std::vector<std::string> HDeviceInstall::Section(const std::string& name, bool* found) {
  std::vector<std::string> lines;
  const std::string bracketed = "[" + name + "]";
  size_t i = 0;
  while (i < m_lines.size() && m_lines[i].find(bracketed) == std::string::npos) ++i;
  *found = i < m_lines.size();
  for (++i; *found && i < m_lines.size(); ++i) {
    const std::string line = Trimmed(m_lines[i]);
    if (line.empty() || line[0] == ';') continue;
    if (line.find('[') != std::string::npos) break;
    lines.push_back(line);
  }
  return lines;
}

bool HDeviceInstall::ReadManufacturerSection(std::vector<std::string>& sections) {
  sections.clear();
  bool found = false;
  for (const std::string& line : Section("Manufacturer", &found)) {
    const size_t eq = line.find('=');
    if (eq != std::string::npos) sections.push_back(Trimmed(line.substr(eq + 1)));
  }
  return found;
}

bool HDeviceInstall::ReadModelSection(const std::string& section, std::vector<std::string>& ids) {
  ids.clear();
  bool found = false;
  for (const std::string& line : Section(section, &found)) {
    const size_t comma = line.find(',');
    if (comma != std::string::npos) ids.push_back(Trimmed(line.substr(comma + 1)));
  }
  return found;
}

std::vector<std::string> HDeviceInstall::InfHardwareIds() {
  std::vector<std::string> all, sections, ids;
  if (!ReadManufacturerSection(sections)) return all;
  for (const std::string& s : sections)
    if (ReadModelSection(s, ids)) all.insert(all.end(), ids.begin(), ids.end());
  return all;
}

bool HDeviceInstall::MatchesInfHardwareId(const std::vector<std::string>& infIds, const std::string& deviceId) {
  const std::string device = Upper(deviceId);
  for (const std::string& id : infIds) {
    const std::string inf = Upper(id);
    if (inf.empty() || device.find(inf) == std::string::npos) continue;
    const size_t n = inf.size();
    if (device.size() <= n || device[n] == '&' || device[n] == '-' || device[n] == '#' || device[n] == '_') return true;
  }
  return false;
}

bool HDeviceInstall::FindExistingDevice(const std::string& hardwareId) {
  const std::string wanted = Upper(hardwareId);
  const std::vector<std::string> present = PresentDevices();
  return std::find(present.begin(), present.end(), wanted) != present.end();
}

void HDeviceInstall::FindInstalledDevice() {
  if (!ReadInf()) return;
  const std::vector<std::string> ids = InfHardwareIds();
  for (const std::string& device : PresentDevices())
    if (MatchesInfHardwareId(ids, device)) {
      m_hardwareId = device;
      return;
    }
}

bool HDeviceInstall::Install() {
  FindInstalledDevice();
  if (m_infPath.empty()) return false;
  if (m_hardwareId.empty() && ReadInf()) {
    std::vector<std::string> sections, ids;
    ReadManufacturerSection(sections);
    for (const std::string& s : sections)
      if (ReadModelSection(s, ids) && !ids.empty()) {
        m_hardwareId = ids.front();
        break;
      }
  }
  if (m_hardwareId.empty()) return false;
  if (FindExistingDevice(m_hardwareId)) return true;
  std::printf("Find Virtual Device!\n");
  if (InstallRootDevice()) return true;
  std::printf("Donot Find Existing Device!\n");
  return false;
}

bool HDeviceInstall::InstallRootDevice() {
  // A device made up for the hardware ID would stand for hardware that is
  // not there; this host makes none, so the driver is not installed.
  return false;
}
