#include "zivudid/component/patient/database/HDBHost.h"

#include <atomic>
#include <ctime>

std::string HDBHost::FormatNow(const char* pattern) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char b[128] = {};
  std::strftime(b, sizeof b, pattern ? pattern : "", &local);
  return b;
}

namespace {
HDBHost g_default;
std::atomic<HDBHost*> g_host{nullptr};
}  // namespace

HDBHost* SetDBHost(HDBHost* host) { return g_host.exchange(host); }

HDBHost& GetDBHost() {
  HDBHost* h = g_host.load();
  return h ? *h : g_default;
}
