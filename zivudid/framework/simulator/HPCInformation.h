#pragma once
// What the display layer needs to know of the machine (processor count, SIMD
// level, load and memory) and the simulator log it reports to.
#include <cstdint>
#include <string>

class HPCInformation {
 public:
  int32_t LogicalCpuCount() const { return m_logicalCpuCount; }
  uint32_t ClockMHz() const { return m_clockMHz; }
  double CpuLoad() const { return m_cpuLoad; }
  uint32_t TotalMemoryKB() const { return m_totalKB; }
  uint32_t AvailableMemoryKB() const { return m_availKB; }
  // 402 SSE4.2, 401 SSE4.1, 301 SSSE3, 300 SSE3, 200 SSE2, 100 SSE, 0 none.
  int32_t SimdLevel() const { return m_simd; }
  bool UpdateCpuLoad();
  bool UpdateMemoryStatus();
  // Level code from CPUID leaf 1 registers.
  static int32_t SimdLevelFrom(uint32_t ecx, uint32_t edx);

 private:
  friend HPCInformation& GetPCInformation();
  HPCInformation();
  int32_t m_logicalCpuCount = 1;
  uint32_t m_clockMHz = 0;
  double m_cpuLoad = 0;
  uint32_t m_totalKB = 0;
  uint32_t m_availKB = 0;
  int32_t m_simd = 0;
  uint64_t m_prevIdle = 0;
  uint64_t m_prevBusy = 0;
};

HPCInformation& GetPCInformation();

// Entries are discarded; the path is kept for whoever wants to read it.
class HSimulatorLog {
 public:
  const std::string& Path() const { return m_path; }
  void Write(const char* sourceFile, int32_t line, const char* text) {}

 private:
  friend HSimulatorLog& GetSimulatorLog();
  HSimulatorLog();
  std::string m_path;
};

HSimulatorLog& GetSimulatorLog();
