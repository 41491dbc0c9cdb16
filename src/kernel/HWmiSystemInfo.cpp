/*
 * Answers a small set of WMI-style class and property queries on Linux from text files under proc,
 * sys and etc, all taken relative to a configurable root. The constructor tests once whether the
 * processor listing can be read, and both query methods refuse to work if it could not. Text
 * queries append tab-terminated values to the caller's string, while integer queries set a number.
 * The getters at the end wrap these two queries with fixed names, and some turn the result into a
 * label, a size or a speed. Each query also records its outcome in m_lastResult, so that field
 * describes the latest query alone.
 */
#include "src/kernel/HWmiSystemInfo.h"

#include <sys/utsname.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

namespace {

constexpr int32_t kOk = 0;
constexpr int32_t kFail = static_cast<int32_t>(0x80041002u);  // "not found", COM style: negative

// Blank input gives an empty string, which callers treat as no value present.
std::string Trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return std::string();
  size_t b = s.find_last_not_of(" \t\r\n");
  return s.substr(a, b - a + 1);
}

// Values are kept to 99 characters, as the management texts always were.
void AppendValue(std::string& out, const std::string& value) {
  // The tab closes every value, the last one included, so several can sit in one string and
  // GetPhysicalMemoryMB can split them again.
  out += value.substr(0, 99);
  out += '\t';
}

struct CpuEntry {
  std::map<std::string, std::string> fields;
};

// Builds one entry per blank-line-separated block, which on x86 means one per logical processor. A
// key repeated within a block keeps its last value.
std::vector<CpuEntry> ParseCpuInfo(const std::string& text) {
  std::vector<CpuEntry> cpus;
  std::istringstream in(text);
  std::string line;
  CpuEntry cur;
  while (std::getline(in, line)) {
    if (Trim(line).empty()) {
      if (!cur.fields.empty()) cpus.push_back(cur);
      cur = CpuEntry();
      continue;
    }
    // Splitting at the first colon leaves later colons inside the value.
    size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    cur.fields[Trim(line.substr(0, colon))] = Trim(line.substr(colon + 1));
  }
  // The text may end without a blank line, so the last block is stored here.
  if (!cur.fields.empty()) cpus.push_back(cur);
  return cpus;
}

}  // namespace

HWmiSystemInfo::HWmiSystemInfo(std::string root, std::string language)
    : m_root(std::move(root)), m_language(std::move(language)) {
  // Path only concatenates, so the root must end in a slash. An empty root becomes "/", the value
  // QueryString compares against before it asks the running kernel.
  if (m_root.empty() || m_root.back() != '/') m_root.push_back('/');
  std::string probe;
  m_connected = ReadFile("proc/cpuinfo", probe);
  m_lastResult = m_connected ? kOk : kFail;
}

std::string HWmiSystemInfo::Path(const char* rel) const { return m_root + rel; }

// If the file cannot be opened, out keeps its old content. An empty file still counts as read,
// hence the extra checks for blank text in the callers.
bool HWmiSystemInfo::ReadFile(const char* rel, std::string& out) const {
  std::ifstream f(Path(rel), std::ios::binary);
  if (!f) return false;
  std::ostringstream ss;
  ss << f.rdbuf();
  out = ss.str();
  return true;
}

// Appends one value per physical package, not per logical processor: eight entries sharing two
// physical ids yield two values.
bool HWmiSystemInfo::CpuField(const char* field, std::string& out) const {
  std::string text;
  if (!ReadFile("proc/cpuinfo", text)) return false;
  bool any = false;
  std::map<std::string, bool> seen;
  for (const CpuEntry& c : ParseCpuInfo(text)) {
    auto pkg = c.fields.find("physical id");
    // Entries without a physical id all count as package 0, so together they give a single value.
    std::string key = pkg != c.fields.end() ? pkg->second : "0";
    if (seen[key]) continue;
    seen[key] = true;
    std::string value;
    if (std::strcmp(field, "ProcessorId") == 0) {
      // The processor signature as CPUID leaf 1 reports it in EAX.
      auto num = [&](const char* f) {
        auto it = c.fields.find(f);
        // A missing field becomes -1, which makes the loop pass over this entry rather than build
        // a signature from partial data.
        return it == c.fields.end() ? -1L : std::strtol(it->second.c_str(), nullptr, 10);
      };
      long family = num("cpu family"), model = num("model"), stepping = num("stepping");
      if (family < 0 || model < 0 || stepping < 0) continue;
      // Model is split into two nibbles, and a family above 15 spills into the extended field.
      // Family 6, model 158 (0x9E), stepping 10 gives 000906EA; family 23, model 1, stepping 1
      // gives 00800F11.
      unsigned long eax = static_cast<unsigned long>(stepping & 0xF) |
                          static_cast<unsigned long>(model & 0xF) << 4 |
                          static_cast<unsigned long>(family > 15 ? 15 : family) << 8 |
                          static_cast<unsigned long>((model >> 4) & 0xF) << 16 |
                          static_cast<unsigned long>(family > 15 ? family - 15 : 0) << 20;
      char buf[16];
      std::snprintf(buf, sizeof buf, "%08lX", eax);
      value = buf;
    } else {
      auto it = c.fields.find(field);
      if (it == c.fields.end() || it->second.empty()) continue;
      value = it->second;
    }
    AppendValue(out, value);
    any = true;
  }
  return any;
}

// Appends to out without clearing it, and leaves it untouched on failure. A class and property
// pair not listed here fails like a missing value.
bool HWmiSystemInfo::QueryString(const char* cls, const char* property, std::string& out) {
  if (!m_connected || !cls || !property) {
    m_lastResult = kFail;
    return false;
  }
  std::string c = cls, p = property;
  bool ok = false;
  std::string text;
  if (c == "Win32_Processor" && p == "ProcessorId") {
    ok = CpuField("ProcessorId", out);
  } else if (c == "Win32_Processor" && p == "Name") {
    ok = CpuField("model name", out);
  } else if (c == "Win32_BaseBoard" && p == "SerialNumber") {
    if (ReadFile("sys/class/dmi/id/board_serial", text) && !Trim(text).empty()) {
      AppendValue(out, Trim(text));
      ok = true;
    }
  } else if (c == "Win32_BIOS" && p == "SMBIOSBIOSVersion") {
    if (ReadFile("sys/class/dmi/id/bios_version", text) && !Trim(text).empty()) {
      AppendValue(out, Trim(text));
      ok = true;
    }
  } else if (c == "Win32_OperatingSystem" && p == "Caption") {
    if (ReadFile("etc/os-release", text)) {
      std::istringstream in(text);
      std::string line;
      while (std::getline(in, line)) {
        if (line.rfind("PRETTY_NAME=", 0) != 0) continue;
        std::string v = Trim(line.substr(12));
        if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'')) v = v.substr(1, v.size() - 2);
        if (!v.empty()) {
          AppendValue(out, v);
          ok = true;
        }
        break;
      }
    }
    // uname describes the running kernel, so it can stand in only when the root is the live system
    // and not some other directory tree.
    if (!ok && m_root == "/") {
      utsname u{};
      if (uname(&u) == 0) {
        AppendValue(out, std::string(u.sysname) + " " + u.release);
        ok = true;
      }
    }
  } else if (c == "Win32_PhysicalMemory" && p == "Capacity") {
    int64_t bytes = 0;
    // Installed memory as the kernel's memory blocks count it, else the
    // total it manages.
    if (ReadFile("sys/devices/system/memory/block_size_bytes", text)) {
      // The kernel writes the block size in hexadecimal without a prefix: 8000000 means 134217728
      // bytes, or 128 MiB.
      int64_t block = static_cast<int64_t>(std::strtoull(Trim(text).c_str(), nullptr, 16));
      std::error_code ec;
      for (const auto& entry : std::filesystem::directory_iterator(Path("sys/devices/system/memory"), ec)) {
        std::string name = entry.path().filename().string();
        // Keeps names such as memory32 and skips the directory's other entries, including a bare
        // "memory" of six characters.
        if (block <= 0 || name.rfind("memory", 0) != 0 || name.size() == 6) continue;
        std::string state, rel = "sys/devices/system/memory/" + name + "/online";
        if (ReadFile(rel.c_str(), state) && Trim(state) == "1") bytes += block;
      }
    }
    if (bytes == 0 && ReadFile("proc/meminfo", text)) {
      std::istringstream in(text);
      std::string line;
      while (std::getline(in, line)) {
        if (line.rfind("MemTotal:", 0) == 0) {
          // MemTotal is given in kB; strtoll skips the padding before the number and stops at the
          // unit.
          bytes = static_cast<int64_t>(std::strtoll(line.c_str() + 9, nullptr, 10)) * 1024;
          break;
        }
      }
    }
    if (bytes > 0) {
      AppendValue(out, std::to_string(bytes));
      ok = true;
    }
  }
  m_lastResult = ok ? kOk : kFail;
  return ok;
}

// On failure value is left as the caller set it.
bool HWmiSystemInfo::QueryInt(const char* cls, const char* property, int64_t& value) {
  if (!m_connected || !cls || !property) {
    m_lastResult = kFail;
    return false;
  }
  std::string c = cls, p = property;
  bool ok = false;
  if (c == "Win32_OperatingSystem" && p == "OSLanguage") {
    std::string lang = m_language;
    if (lang.empty()) {
      // This follows the POSIX precedence for message locales, with empty variables passed over.
      for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        if (v && *v) {
          lang = v;
          break;
        }
      }
    }
    if (!lang.empty()) {
      // Matching by prefix accepts an encoding suffix, so zh_CN.UTF-8 gives 2052. These are
      // Windows language identifiers; any other locale gives 0 and still succeeds.
      value = lang.rfind("zh_CN", 0) == 0 ? 2052 : lang.rfind("en_US", 0) == 0 ? 1033 : 0;
      ok = true;
    }
  } else if (c == "Win32_Processor" && p == "CurrentClockSpeed") {
    std::string text;
    if (ReadFile("sys/devices/system/cpu/cpu0/cpufreq/scaling_cur_freq", text) && !Trim(text).empty()) {
      // cpufreq reports kHz, so 2400000 becomes 2400.
      value = std::strtoll(Trim(text).c_str(), nullptr, 10) / 1000;
      ok = true;
    } else if (ReadFile("proc/cpuinfo", text)) {
      for (const CpuEntry& e : ParseCpuInfo(text)) {
        auto it = e.fields.find("cpu MHz");
        if (it != e.fields.end()) {
          // The fraction is cut off, not rounded: 2399.998 becomes 2399.
          value = static_cast<int64_t>(std::strtod(it->second.c_str(), nullptr));
          ok = true;
        }
      }
    }
  }
  m_lastResult = ok ? kOk : kFail;
  return ok;
}

bool HWmiSystemInfo::GetProcessorId(std::string& out) { return QueryString("Win32_Processor", "ProcessorId", out); }
bool HWmiSystemInfo::GetBoardSerialNumber(std::string& out) {
  return QueryString("Win32_BaseBoard", "SerialNumber", out);
}
bool HWmiSystemInfo::GetBiosVersion(std::string& out) { return QueryString("Win32_BIOS", "SMBIOSBIOSVersion", out); }
bool HWmiSystemInfo::GetOsCaption(std::string& out) { return QueryString("Win32_OperatingSystem", "Caption", out); }
bool HWmiSystemInfo::GetProcessorName(std::string& out) { return QueryString("Win32_Processor", "Name", out); }

std::string HWmiSystemInfo::GetOsLanguage() {
  int64_t v = 0;
  if (!QueryInt("Win32_OperatingSystem", "OSLanguage", v)) return "Other";
  if (v == 2052) return "Chinese (PRC)";
  if (v == 1033) return "English (United States)";
  return "Other";
}

int64_t HWmiSystemInfo::GetPhysicalMemoryMB() {
  std::string text;
  if (!QueryString("Win32_PhysicalMemory", "Capacity", text)) return 0;
  int64_t sum = 0;
  std::istringstream in(text);
  std::string piece;
  while (std::getline(in, piece, '\t')) sum += std::strtoll(piece.c_str(), nullptr, 10);
  // Shifting by 20 turns bytes into whole MiB, rounding down: 17179869184 becomes 16384.
  return sum >> 20;
}

// Zero stands for an unknown speed.
int32_t HWmiSystemInfo::GetProcessorSpeedMHz() {
  int64_t v = 0;
  return QueryInt("Win32_Processor", "CurrentClockSpeed", v) ? static_cast<int32_t>(v) : 0;
}
