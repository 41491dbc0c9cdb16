/*
 * Reads processor, clock and SIMD data once, when GetPCInformation first builds its object, while
 * load and memory figures change just when their Update methods are called. UpdateCpuLoad works on
 * differences, so it keeps the previous counters between calls. The log object is likewise built
 * on first use and settles its path then.
 */
#include "zivudid/framework/simulator/HPCInformation.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "src/kernel/HEnvironmentConfig.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

int32_t HPCInformation::SimdLevelFrom(uint32_t ecx, uint32_t edx) {
  // Newest level first, as a processor reports the older bits too: ecx 0x00180201 has bits 20, 19,
  // 9 and 0 set and gives 402.
  if (ecx & ((1u << 20) | (1u << 19))) return (ecx & (1u << 20)) ? 402 : 401;
  if (ecx & ((1u << 9) | 1u)) return (ecx & (1u << 9)) ? 301 : 300;
  if (edx & ((1u << 26) | (1u << 25))) return (edx & (1u << 26)) ? 200 : 100;
  return 0;
}

HPCInformation::HPCInformation() {
  long n = sysconf(_SC_NPROCESSORS_ONLN);
  if (n > 0) m_logicalCpuCount = static_cast<int32_t>(n);
  if (FILE* f = std::fopen("/proc/cpuinfo", "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, f)) {
      double mhz = 0;
      if (std::strncmp(line, "cpu MHz", 7) == 0 && std::sscanf(std::strchr(line, ':') + 1, "%lf", &mhz) == 1) {
        m_clockMHz = static_cast<uint32_t>(mhz);
        break;
      }
    }
    std::fclose(f);
  }
#if defined(__x86_64__) || defined(__i386__)
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (__get_cpuid(1, &a, &b, &c, &d)) m_simd = SimdLevelFrom(c, d);
#endif
}

bool HPCInformation::UpdateCpuLoad() {
  FILE* f = std::fopen("/proc/stat", "r");
  if (!f) return false;
  unsigned long long user = 0, nice = 0, sys = 0, idle = 0, iow = 0, irq = 0, sirq = 0;
  int got = std::fscanf(f, "cpu %llu %llu %llu %llu %llu %llu %llu", &user, &nice, &sys, &idle, &iow, &irq, &sirq);
  std::fclose(f);
  // The first four counters are required; later ones that are absent stay 0.
  if (got < 4) return false;
  uint64_t idleTotal = idle + iow;
  uint64_t busy = user + nice + sys + irq + sirq + idleTotal;  // like kernel time, includes idle
  // If idle grows by 50 while the total grows by 200, the load is 1 - 50/200 = 0.75. The first
  // call measures from zero counters, and an unchanged total keeps the old load instead of
  // dividing by zero.
  if (busy != m_prevBusy) m_cpuLoad = 1.0 - double(idleTotal - m_prevIdle) / double(busy - m_prevBusy);
  m_prevIdle = idleTotal;
  m_prevBusy = busy;
  return true;
}

bool HPCInformation::UpdateMemoryStatus() {
  long pages = sysconf(_SC_PHYS_PAGES), avail = sysconf(_SC_AVPHYS_PAGES), size = sysconf(_SC_PAGESIZE);
  if (pages > 0 && size > 0) m_totalKB = static_cast<uint32_t>((uint64_t(pages) * uint64_t(size)) >> 10);
  if (avail > 0 && size > 0) m_availKB = static_cast<uint32_t>((uint64_t(avail) * uint64_t(size)) >> 10);
  return true;
}

HPCInformation& GetPCInformation() {
  static HPCInformation info;
  return info;
}

HSimulatorLog::HSimulatorLog() {
  const char* dir = HEnvironmentConfig::Instance().GetValue("SystemLogDir");
  m_path = dir && *dir ? std::string(dir) + "simulator_log.txt" : std::string("D:\\simulator_log.txt");
}

HSimulatorLog& GetSimulatorLog() {
  static HSimulatorLog log;
  return log;
}
