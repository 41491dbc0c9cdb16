#include "zivudid/peripheral/peripheral/common/src/HPeriPal.h"

#include <cassert>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

PeriPal g_peri_pal;
bool g_Inited = false;
std::mutex g_periPalLock;

int64_t HostTime(int64_t* out) {
  struct timespec ts {};
  clock_gettime(CLOCK_REALTIME, &ts);
  if (out) *out = ts.tv_sec;
  return ts.tv_sec;
}
struct tm* HostLocalTime(const int64_t* t, struct tm* out) {
  if (!t || !out) return nullptr;
  time_t v = static_cast<time_t>(*t);
  return localtime_r(&v, out);
}
struct tm* HostGMTime(const int64_t* t, struct tm* out) {
  if (!t || !out) return nullptr;
  time_t v = static_cast<time_t>(*t);
  return gmtime_r(&v, out);
}
int64_t HostMKTime(struct tm* local) {
  if (!local) return -1;
  local->tm_isdst = 0;
  return static_cast<int64_t>(mktime(local));
}
void HostSleep(uint32_t tenMs) {
  struct timespec ts {};
  ts.tv_sec = tenMs / 100;
  ts.tv_nsec = static_cast<long>(tenMs % 100) * 10000000L;
  while (nanosleep(&ts, &ts) != 0) {
  }
}
int32_t HostCharSize(const char*) { return 1; }
uint16_t HostLocalToUnicode(uint16_t code) { return code & 0xFF; }
uint16_t HostUnicodeToLocal(uint16_t code) { return code < 0x100 ? code : '_'; }
void HostToUnicode(const char* text, uint8_t* out, int32_t capacity, bool bigEndian, int32_t* written) {
  if (written) *written = 0;
  if (!out || capacity <= 0) return;
  std::memset(out, 0, static_cast<size_t>(capacity));
  if (!text) return;
  int32_t n = 0;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p && n + 2 <= capacity - 2; ++p) {
    out[n + (bigEndian ? 0 : 1)] = 0;
    out[n + (bigEndian ? 1 : 0)] = *p;
    n += 2;
  }
  if (written) *written = n;
}
void HostToLocal(const uint8_t* ucs2, int32_t count, bool bigEndian, char* out, int32_t capacity) {
  if (!out || capacity <= 0) return;
  int32_t n = 0;
  for (int32_t i = 0; ucs2 && i + 1 < count && n + 1 < capacity; i += 2) {
    const uint16_t c = bigEndian ? static_cast<uint16_t>(ucs2[i] << 8 | ucs2[i + 1])
                                 : static_cast<uint16_t>(ucs2[i + 1] << 8 | ucs2[i]);
    if (c == 0) break;
    out[n++] = static_cast<char>(HostUnicodeToLocal(c));
  }
  out[n] = 0;
}
const char* HostStrChr(const char* text, char c) { return text ? std::strchr(text, c) : nullptr; }
const char* HostStrRChr(const char* text, char c) { return text ? std::strrchr(text, c) : nullptr; }
bool HostStrLastCh(const char* text, char c) {
  const char* p = HostStrRChr(text, c);
  return p && p[1] == 0;
}
const char* HostStrStr(const char* text, const char* find) { return text && find ? std::strstr(text, find) : nullptr; }
const char* HostStrPbrk(const char* text, const char* set) { return text && set ? std::strpbrk(text, set) : nullptr; }
void HostTrim(char* text) {
  if (!text) return;
  size_t start = 0, len = std::strlen(text);
  while (start < len && text[start] == ' ') ++start;
  while (len > start && text[len - 1] == ' ') --len;
  std::memmove(text, text + start, len - start);
  text[len - start] = 0;
}
void HostUpper(char* text) {
  for (; text && *text; ++text)
    if (*text >= 'a' && *text <= 'z') *text = static_cast<char>(*text - 32);
}
void HostLower(char* text) {
  for (; text && *text; ++text)
    if (*text >= 'A' && *text <= 'Z') *text = static_cast<char>(*text + 32);
}

const PeriPal kHostPal = {HostTime,        HostLocalTime, HostGMTime,    HostMKTime,  HostSleep,
                          HostCharSize,    HostLocalToUnicode, HostUnicodeToLocal, HostToUnicode, HostToLocal,
                          HostStrChr,      HostStrRChr,   HostStrLastCh, HostStrStr,  HostStrPbrk,
                          HostTrim,        HostUpper,     HostLower};

void Check(bool set, const char* name) {
  if (set) return;
  std::fprintf(stderr, "assertion failed: %s\n", name);
  std::abort();
}

}  // namespace

void InstallPeriPal(const PeriPal* table) {
  Check(table != nullptr, "peri_pal");
  std::lock_guard<std::mutex> g(g_periPalLock);
  g_peri_pal = *table;
  Check(g_peri_pal.Time, "g_peri_pal.Time");
  Check(g_peri_pal.LocalTime, "g_peri_pal.LocalTime");
  Check(g_peri_pal.GMTime, "g_peri_pal.GMTime");
  Check(g_peri_pal.MKTime, "g_peri_pal.MKTime");
  Check(g_peri_pal.Sleep, "g_peri_pal.Sleep");
  Check(g_peri_pal.CharSize, "g_peri_pal.CharSize");
  Check(g_peri_pal.LocalToUnicode, "g_peri_pal.LocalToUnicode");
  Check(g_peri_pal.UnicodeToLocal, "g_peri_pal.UnicodeToLocal");
  Check(g_peri_pal.ToUnicodeString, "g_peri_pal.ToUnicodeString");
  Check(g_peri_pal.ToLocalString, "g_peri_pal.ToLocalString");
  Check(g_peri_pal.StrChrLocal, "g_peri_pal.StrChrLocal");
  Check(g_peri_pal.StrRChrLocal, "g_peri_pal.StrRChrLocal");
  Check(g_peri_pal.StrLastChLocal, "g_peri_pal.StrLastChLocal");
  Check(g_peri_pal.StrStrLocal, "g_peri_pal.StrStrLocal");
  Check(g_peri_pal.StrPbrkLocal, "g_peri_pal.StrPbrkLocal");
  Check(g_peri_pal.TrimSpaceLocal, "g_peri_pal.TrimSpaceLocal");
  Check(g_peri_pal.ToUpperCaseLocal, "g_peri_pal.ToUpperCaseLocal");
  Check(g_peri_pal.ToLowerCaseLocal, "g_peri_pal.ToLowerCaseLocal");
  g_Inited = true;
}

const PeriPal& GetPeriPal() {
  Check(g_Inited, "g_Inited");
  return g_peri_pal;
}

bool IsPeriPalInstalled() { return g_Inited; }
const PeriPal& HostPeriPal() { return kHostPal; }
void InstallHostPeriPal() {
  if (!g_Inited) InstallPeriPal(&kHostPal);
}
