#include "zivudid/peripheral/peripheral/common/src/HPeriPal.h"

#include <cassert>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include <iconv.h>

#include "zivudid/peripheral/file/HFileText.h"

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
// The multi-byte code page (GB18030) through iconv; a code is its byte, or
// its lead and trail bytes as one big-endian value.
std::mutex g_gbkLock;

uint16_t GbkConvert(const char* to, const char* from, const uint8_t* in, size_t inLength, uint8_t* out,
                    size_t outLength, size_t& written) {
  std::lock_guard<std::mutex> g(g_gbkLock);
  written = 0;
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return 0;
  char* src = reinterpret_cast<char*>(const_cast<uint8_t*>(in));
  char* dst = reinterpret_cast<char*>(out);
  size_t left = inLength, room = outLength;
  const size_t r = iconv(cd, &src, &left, &dst, &room);
  iconv_close(cd);
  if (r == static_cast<size_t>(-1) || left != 0) return 0;
  written = outLength - room;
  return 1;
}

int32_t HostCharSize(const char* text) {
  if (!IsDoubleByteCodePage()) return 1;
  const int n = CharSize(text);
  return n ? n : 1;
}
uint16_t HostLocalToUnicode(uint16_t code) {
  if (!IsDoubleByteCodePage() || code < 0x80) return code & 0xFF;
  const uint8_t in[2] = {static_cast<uint8_t>(code >> 8), static_cast<uint8_t>(code)};
  uint8_t out[4] = {};
  size_t written = 0;
  const bool two = code > 0xFF;
  if (!GbkConvert("UCS-2BE", "GB18030", two ? in : in + 1, two ? 2 : 1, out, sizeof out, written) || written != 2)
    return '_';
  return static_cast<uint16_t>(out[0] << 8 | out[1]);
}
uint16_t HostUnicodeToLocal(uint16_t code) {
  if (!IsDoubleByteCodePage()) return code < 0x100 ? code : '_';
  if (code < 0x80) return code;
  const uint8_t in[2] = {static_cast<uint8_t>(code >> 8), static_cast<uint8_t>(code)};
  uint8_t out[4] = {};
  size_t written = 0;
  if (!GbkConvert("GB18030", "UCS-2BE", in, 2, out, sizeof out, written) || written == 0 || written > 2) return '_';
  return written == 1 ? out[0] : static_cast<uint16_t>(out[0] << 8 | out[1]);
}
void HostToUnicode(const char* text, uint8_t* out, int32_t capacity, bool bigEndian, int32_t* written) {
  if (written) *written = 0;
  if (!out || capacity <= 0) return;
  std::memset(out, 0, static_cast<size_t>(capacity));
  if (!text) return;
  int32_t n = 0;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p && n + 2 <= capacity - 2;) {
    const int32_t size = HostCharSize(reinterpret_cast<const char*>(p));
    // A four-byte character is one unit or a surrogate pair, or "_" where
    // there is no room for both halves.
    uint8_t units[4] = {};
    size_t got = 0;
    if (size == 4 && GbkConvert("UTF-16BE", "GB18030", p, 4, units, sizeof units, got) &&
        n + static_cast<int32_t>(got) <= capacity - 2) {
      for (size_t k = 0; k + 1 < got; k += 2) {
        out[n + (bigEndian ? 0 : 1)] = units[k];
        out[n + (bigEndian ? 1 : 0)] = units[k + 1];
        n += 2;
      }
      p += size;
      continue;
    }
    const uint16_t u = size == 4 ? '_' : HostLocalToUnicode(size == 2 ? static_cast<uint16_t>(p[0] << 8 | p[1]) : p[0]);
    out[n + (bigEndian ? 0 : 1)] = static_cast<uint8_t>(u >> 8);
    out[n + (bigEndian ? 1 : 0)] = static_cast<uint8_t>(u);
    n += 2;
    p += size;
  }
  if (written) *written = n;
}
void HostToLocal(const uint8_t* ucs2, int32_t count, bool bigEndian, char* out, int32_t capacity) {
  if (!out || capacity <= 0) return;
  int32_t n = 0;
  const auto unitAt = [&](int32_t i) {
    return bigEndian ? static_cast<uint16_t>(ucs2[i] << 8 | ucs2[i + 1])
                     : static_cast<uint16_t>(ucs2[i + 1] << 8 | ucs2[i]);
  };
  for (int32_t i = 0; ucs2 && i + 1 < count && n + 1 < capacity; i += 2) {
    const uint16_t c = unitAt(i);
    if (c == 0) break;
    // The multi-byte code page takes a character in one, two or four bytes,
    // one of the supplementary planes from a surrogate pair.
    if (IsDoubleByteCodePage() && c >= 0x80) {
      const bool pair = c >= 0xD800 && c <= 0xDBFF && i + 3 < count;
      const uint16_t low = pair ? unitAt(i + 2) : 0;
      const uint8_t in[4] = {static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c), static_cast<uint8_t>(low >> 8),
                             static_cast<uint8_t>(low)};
      uint8_t bytes[4] = {'_'};
      size_t got = 0;
      if (!GbkConvert("GB18030", "UTF-16BE", in, pair ? 4 : 2, bytes, sizeof bytes, got) || got == 0) {
        bytes[0] = '_';
        got = 1;
      }
      if (n + static_cast<int32_t>(got) >= capacity) break;
      for (size_t k = 0; k < got; ++k) out[n++] = static_cast<char>(bytes[k]);
      if (pair) i += 2;
      continue;
    }
    const uint16_t local = HostUnicodeToLocal(c);
    if (local > 0xFF) {
      if (n + 2 >= capacity) break;
      out[n++] = static_cast<char>(local >> 8);
    }
    out[n++] = static_cast<char>(local);
  }
  out[n] = 0;
}
// The searches step over two-byte characters, whose trail byte may look like
// a separator.
const char* HostStrChr(const char* text, char c) {
  if (!text) return nullptr;
  for (const char* p = text; *p; p += HostCharSize(p))
    if (*p == c && HostCharSize(p) == 1) return p;
  return c == 0 ? text + std::strlen(text) : nullptr;
}
const char* HostStrRChr(const char* text, char c) { return text ? StrRChrLocal(text, c) : nullptr; }
bool HostStrLastCh(const char* text, char c) {
  const char* p = HostStrRChr(text, c);
  return p && p[1] == 0;
}
const char* HostStrStr(const char* text, const char* find) {
  if (!text || !find) return nullptr;
  const size_t n = std::strlen(find);
  for (const char* p = text;; p += HostCharSize(p)) {
    if (std::strncmp(p, find, n) == 0) return p;
    if (!*p) return nullptr;
  }
}
const char* HostStrPbrk(const char* text, const char* set) { return text && set ? StrPbrkLocal(text, set) : nullptr; }
void HostTrim(char* text) {
  if (!text) return;
  size_t start = 0, len = std::strlen(text);
  while (start < len && text[start] == ' ') ++start;
  while (len > start && text[len - 1] == ' ') --len;
  std::memmove(text, text + start, len - start);
  text[len - start] = 0;
}
void HostUpper(char* text) {
  for (; text && *text; text += HostCharSize(text))
    if (*text >= 'a' && *text <= 'z') *text = static_cast<char>(*text - 32);
}
void HostLower(char* text) {
  for (; text && *text; text += HostCharSize(text))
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

int32_t HostZoneMinutes(const struct tm& wall) {
  struct tm probe = wall;
  probe.tm_isdst = -1;
  const time_t t = mktime(&probe);
  struct tm local {};
  if (t == static_cast<time_t>(-1) || !localtime_r(&t, &local)) return 0;
  return static_cast<int32_t>(local.tm_gmtoff / 60);
}
