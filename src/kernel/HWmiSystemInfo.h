#pragma once
// Facts about the scanner's PC for the maintenance screens: processor,
// board, BIOS, operating system, language and memory. The queries keep their
// management-class names; the answers come from /proc, /sys, /etc/os-release,
// uname and the locale environment of the host.
#include <cstdint>
#include <string>

class HWmiSystemInfo {
 public:
  // root: the folder that stands for "/" (tests use a prepared tree);
  // language: the locale name to report (empty: taken from LC_ALL, LANG).
  explicit HWmiSystemInfo(std::string root = "/", std::string language = std::string());

  bool IsConnected() const { return m_connected; }
  int32_t LastResult() const { return m_lastResult; }

  // Appends every value of the property over all instances, each followed by
  // a tab; true when at least one was appended.
  bool QueryString(const char* cls, const char* property, std::string& out);
  // The last instance's integer value; true when one was read.
  bool QueryInt(const char* cls, const char* property, int64_t& value);

  bool GetProcessorId(std::string& out);
  bool GetBoardSerialNumber(std::string& out);
  bool GetBiosVersion(std::string& out);
  bool GetOsCaption(std::string& out);
  // "Chinese (PRC)", "English (United States)" or "Other".
  std::string GetOsLanguage();
  // Sum of the memory in megabytes, counted in 64 bits; 0 when unknown.
  int64_t GetPhysicalMemoryMB();
  bool GetProcessorName(std::string& out);
  int32_t GetProcessorSpeedMHz();

 private:
  std::string Path(const char* rel) const;
  bool ReadFile(const char* rel, std::string& out) const;
  // One value per physical processor package, of the cpuinfo field given.
  bool CpuField(const char* field, std::string& out) const;

  std::string m_root;
  std::string m_language;
  bool m_connected = false;
  int32_t m_lastResult = 0;
};
