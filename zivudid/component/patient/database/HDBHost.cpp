/*
 * Supplies the default clock and ISO-8859-1 conversions, and holds the process-wide host pointer,
 * falling back to a built-in host when none is installed.
 */
#include "zivudid/component/patient/database/HDBHost.h"

#include <atomic>
#include <ctime>

#include "zivudid/component/patient/database/HDBText.h"

std::string HDBHost::FormatNow(const char* pattern) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char b[128] = {};
  std::strftime(b, sizeof b, pattern ? pattern : "", &local);
  return b;
}

std::string HDBHost::LocalToUtf8(const std::string& text) {
  std::string out;
  // The unsigned byte is its own code point: 0xE9 becomes C3 A9. A signed char would turn negative
  // here.
  for (unsigned char c : text) AppendUtf8(out, c);
  return out;
}

std::string HDBHost::LocalFromUtf8(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    // ReadUtf8 moves i forward; the loop has no step of its own.
    const uint32_t c = ReadUtf8(text, i);
    out += c <= 0xFF ? static_cast<char>(c) : '?';
  }
  return out;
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
