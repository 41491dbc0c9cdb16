/*
 * Maps an interface GUID to a kernel module name, reads the first line of that module's sysfs
 * version file and packs it into one 64-bit number. A failure at any step returns false, and
 * version is written only once the whole text has parsed.
 */
#include "zivudid/application/periapp/driver/HDriverVersion.h"

#include <strings.h>

#include <fstream>

namespace {
std::string& SysfsRoot() {
  static std::string root = "/sys";
  return root;
}

const struct {
  const char* guid;
  const char* module;
} kModules[] = {
    {kBackboneInterface, "halcyra_backbone"}, {kMultiFunInterface, "halcyra_mfb"}, {kUsbKeyInterface, "halcyra_usbkey"},
    {kMfdInterface, "halcyra_mfd"},           {kSpdInterface, "halcyra_spd"},
};
}  // namespace

void SetDriverSysfsRoot(const std::string& root) { SysfsRoot() = root; }

std::string DriverModuleOf(const std::string& interfaceGuid) {
  for (const auto& m : kModules)
    if (strcasecmp(m.guid, interfaceGuid.c_str()) == 0) return m.module;
  return {};
}

bool ParseDriverVersion(const std::string& text, uint64_t& version) {
  uint64_t parts[4] = {0, 0, 0, 0};
  size_t count = 0, at = 0;
  for (;;) {
    size_t end = at;
    uint64_t part = 0;
    // Six digits at most are taken, so part can't overflow before the range check; a seventh digit
    // then fails the dot test.
    while (end < text.size() && text[end] >= '0' && text[end] <= '9' && end - at < 6)
      part = part * 10 + static_cast<uint64_t>(text[end++] - '0');
    if (end == at || part > 0xFFFF || count == 4) return false;
    parts[count++] = part;
    if (end == text.size()) break;
    if (text[end] != '.') return false;
    // After a trailing dot, at equals the text's size, so the next round finds no digit and
    // refuses it.
    at = end + 1;
  }
  // "1.2" gives 0x0001000200000000, so versions compare as plain integers.
  version = parts[0] << 48 | parts[1] << 32 | parts[2] << 16 | parts[3];
  return true;
}

bool ReadDriverVersion(const std::string& interfaceGuid, uint64_t& version) {
  const std::string module = DriverModuleOf(interfaceGuid);
  if (module.empty()) return false;
  std::ifstream in(SysfsRoot() + "/module/" + module + "/version");
  std::string line;
  if (!in || !std::getline(in, line)) return false;
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
  return ParseDriverVersion(line, version);
}
