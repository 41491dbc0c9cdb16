#include "zivudid/application/shellbase/HOsVersion.h"

#include <sys/utsname.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>

std::string GetOsVersionText() {
  utsname name{};
  if (uname(&name) != 0) return "Unknown";
  return std::string(name.sysname) + " " + name.release;
}

std::string GetDeviceSerialNumber(const std::string& netFolder) {
  namespace fs = std::filesystem;
  std::error_code ec;
  std::set<std::string> adapters;
  for (fs::directory_iterator it(netFolder, ec), end; !ec && it != end; it.increment(ec))
    adapters.insert(it->path().filename().string());
  for (const std::string& name : adapters) {
    std::ifstream in(netFolder + "/" + name + "/address");
    std::string address;
    if (!std::getline(in, address)) continue;
    std::string digits;
    for (char c : address)
      if (std::isxdigit(static_cast<unsigned char>(c))) digits += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (digits.size() != 12 || digits == std::string(12, '0')) continue;
    return digits;
  }
  return std::string();
}
