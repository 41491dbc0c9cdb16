#include "zivudid/application/HPeriPlatform.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <string>

#include "graphics/src/HCharsetCodec.h"
#include "src/kernel/HInterrupt.h"
#include "src/kernel/HObject.h"
#include "src/kernel/KernelGlue.h"
#include "zivudid/application/preset/HLocalePresetServer.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/framework/commontool/HDateFormat.h"
#include "zivudid/peripheral/peripheral/common/src/HPeriPal.h"

namespace {

// The zone the reference time is counted in.
constexpr int32_t kReferenceZone = 25;
constexpr int64_t kDaySeconds = 86400;
// What a character without a counterpart in the other character set
// becomes.
constexpr uint16_t kNoCharacter = '_';

std::recursive_mutex g_lock;
std::unique_ptr<HCharsetCodec> g_codec;
int32_t g_language = 1;
int64_t g_zoneOffset = 0;
struct tm g_calendar {};

// The one code page of the installation's language, as the texts have it.
std::unique_ptr<HCharsetCodec> CodecFor(int32_t language) { return MakeCodecForLanguage(language); }

// Days before each month, in a common and in a leap year; every year that
// divides by 4 counts as a leap year (right from 1901 to 2099).
constexpr int32_t kDaysBefore[2][13] = {{0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365},
                                        {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366}};

int64_t CalendarSeconds(struct tm* r) {
  if (!r) return -1;
  if (r->tm_isdst) std::fprintf(stderr, "assertion failed: !tb->tm_isdst\n");
  int64_t year = r->tm_year + r->tm_mon / 12;
  int64_t month = r->tm_mon % 12;
  if (month < 0) {
    month += 12;
    --year;
  }
  if (year < 69 || year > 139) return -1;
  const int64_t leapDaysBefore = (year - 1) / 4 - 17;
  const int64_t days = (year - 70) * 365 + leapDaysBefore + kDaysBefore[year % 4 == 0][month] + r->tm_mday - 1;
  return ((days * 24 + r->tm_hour) * 60 + r->tm_min) * 60 + r->tm_sec;
}

struct tm* CalendarOf(int64_t t, struct tm* out) {
  if (t < 0) return nullptr;
  constexpr int64_t kGroupDays = 1461;
  int64_t days = t / kDaySeconds;
  const int64_t rest = t % kDaySeconds;
  int64_t year = 70 + days / kGroupDays * 4;
  days %= kGroupDays;
  // 365, 365, 366, 365: the third year of each group is the leap one.
  static constexpr int32_t kYearDays[4] = {365, 365, 366, 365};
  for (int32_t i = 0; i < 4 && days >= kYearDays[i]; ++i) {
    days -= kYearDays[i];
    ++year;
  }
  const int32_t* before = kDaysBefore[year % 4 == 0];
  int32_t month = 0;
  while (month < 11 && days >= before[month + 1]) ++month;
  struct tm& c = g_calendar;
  c = {};
  c.tm_year = static_cast<int>(year);
  c.tm_yday = static_cast<int>(days);
  c.tm_mon = month;
  c.tm_mday = static_cast<int>(days - before[month] + 1);
  c.tm_hour = static_cast<int>(rest / 3600);
  c.tm_min = static_cast<int>(rest / 60 % 60);
  c.tm_sec = static_cast<int>(rest % 60);
  c.tm_wday = static_cast<int>((t / kDaySeconds + 4) % 7);
  c.tm_isdst = 0;
  if (!out) return &c;
  *out = c;
  return out;
}

int64_t PalMKTime(struct tm* record) {
  std::lock_guard<std::recursive_mutex> g(g_lock);
  return CalendarSeconds(record);
}

struct tm* PalGMTime(const int64_t* t, struct tm* out) {
  std::lock_guard<std::recursive_mutex> g(g_lock);
  return t ? CalendarOf(*t, out) : nullptr;
}

struct tm* PalLocalTime(const int64_t* t, struct tm* out) {
  std::lock_guard<std::recursive_mutex> g(g_lock);
  return t ? CalendarOf(*t - g_zoneOffset, out) : nullptr;
}

int64_t PalTime(int64_t* out) {
  int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  GetCurrentYMD(year, month, day);
  GetCurrentHMS(hour, minute, second);
  struct tm now {};
  now.tm_year = year - 1900;
  now.tm_mon = month - 1;
  now.tm_mday = day;
  now.tm_hour = hour;
  now.tm_min = minute;
  now.tm_sec = second;
  std::lock_guard<std::recursive_mutex> g(g_lock);
  // A kernel date out of the calendar's range has no time.
  int64_t t = CalendarSeconds(&now);
  if (t != -1) t += g_zoneOffset;
  if (out) *out = t;
  return t;
}

void PalSleep(uint32_t ticks) { KernelSleepTicks(static_cast<int32_t>(ticks)); }

int32_t Size(const char* p) { return g_codec ? g_codec->CharLength(p) : 0; }

int32_t PalCharSize(const char* p) {
  std::lock_guard<std::recursive_mutex> g(g_lock);
  return p ? Size(p) : 0;
}

uint16_t PalLocalToUnicode(uint16_t code) {
  std::lock_guard<std::recursive_mutex> g(g_lock);
  return g_codec ? static_cast<uint16_t>(g_codec->ToUnicode(code)) : 0;
}

uint16_t PalUnicodeToLocal(uint16_t u) {
  std::lock_guard<std::recursive_mutex> g(g_lock);
  // A code of four bytes does not fit the answer: the character reads as
  // one the code page lacks, as the string conversions would not.
  const uint32_t code = g_codec ? g_codec->FromUnicode(u) : 0;
  return code > 0xFFFF ? 0 : static_cast<uint16_t>(code);
}

// A step over one character: its bytes only when they are all there (the
// codec never counts a terminator in), so that a string's end is never
// stepped over.
int32_t Step(const char* p) { return std::max(1, Size(p)); }

// A code point as UTF-16 units into dst at n; false when there is no room.
bool PutUnits(uint8_t* dst, int32_t dstBytes, int32_t& n, uint32_t u, bool bigEndian) {
  const uint16_t units[2] = {static_cast<uint16_t>(0xD800 + ((u - 0x10000) >> 10)),
                             static_cast<uint16_t>(0xDC00 + ((u - 0x10000) & 0x3FF))};
  const uint16_t single[1] = {static_cast<uint16_t>(u)};
  const uint16_t* put = u > 0xFFFF ? units : single;
  const int32_t count = u > 0xFFFF ? 2 : 1;
  if (n + 2 * count > dstBytes) return false;
  for (int32_t k = 0; k < count; ++k, n += 2) {
    dst[n + (bigEndian ? 0 : 1)] = static_cast<uint8_t>(put[k] >> 8);
    dst[n + (bigEndian ? 1 : 0)] = static_cast<uint8_t>(put[k]);
  }
  return true;
}

void PalToUnicodeString(const char* src, uint8_t* dst, int32_t dstBytes, bool bigEndian, int32_t* outBytes) {
  if (outBytes) *outBytes = 0;
  // A destination too small for the text is refused whole.
  if (!src || !dst || dstBytes <= 0 || static_cast<int64_t>(std::strlen(src) + 1) * 2 > dstBytes) {
    std::fprintf(stderr, "assertion failed: (src_len + 1) * 2 <= uni_str_buf_len\n");
    return;
  }
  std::lock_guard<std::recursive_mutex> g(g_lock);
  std::memset(dst, 0, static_cast<size_t>(dstBytes));
  int32_t n = 0;
  for (const char* p = src; *p;) {
    const auto* b = reinterpret_cast<const uint8_t*>(p);
    const int32_t size = Step(p);
    uint32_t u = b[0];
    if (size > 1 || b[0] >= 0x80) {
      u = g_codec ? g_codec->ToUnicode(g_codec->Decode(p)) : 0;
      // A character the code page does not know would end the name there.
      if (u == 0) u = kNoCharacter;
    }
    // A four-byte character is two units at most: the room for its bytes
    // holds them.
    PutUnits(dst, dstBytes, n, u, bigEndian);
    p += size;
  }
  if (outBytes) *outBytes = n;
}

void PalToLocalString(const uint8_t* src, int32_t srcBytes, bool bigEndian, char* dst, int32_t dstBytes) {
  if (!src || !dst || srcBytes < 0 || dstBytes < srcBytes / 2 + 1) {
    std::fprintf(stderr, "assertion failed: str_buf_len >= (uni_str_len / 2 + 1)\n");
    if (dst && dstBytes > 0) dst[0] = 0;
    return;
  }
  std::lock_guard<std::recursive_mutex> g(g_lock);
  int32_t n = 0;
  const auto unitAt = [&](int32_t i) {
    return bigEndian ? static_cast<uint16_t>(src[i] << 8 | src[i + 1])
                     : static_cast<uint16_t>(src[i + 1] << 8 | src[i]);
  };
  for (int32_t i = 0; i + 1 < srcBytes; i += 2) {
    uint32_t u = unitAt(i);
    // A surrogate pair is one character of the supplementary planes.
    if (u >= 0xD800 && u <= 0xDBFF && i + 3 < srcBytes && unitAt(i + 2) >= 0xDC00 && unitAt(i + 2) <= 0xDFFF) {
      u = 0x10000 + ((u - 0xD800) << 10) + (unitAt(i + 2) - 0xDC00);
      i += 2;
    }
    uint32_t local = u;
    if (u >= 0x80) local = g_codec ? g_codec->FromUnicode(u) : 0;
    // A character the code page does not have would end the text there.
    if (u >= 0x80 && local == 0) local = kNoCharacter;
    std::string bytes;
    HCharsetCodec::AppendCode(bytes, local);
    // Characters of several bytes take more of the room than the size check
    // counted: the text ends where the room does, never inside a character.
    if (n + static_cast<int32_t>(bytes.size()) >= dstBytes) break;
    for (char c : bytes) dst[n++] = c;
  }
  dst[n] = 0;
}

// The single-byte characters of s, in order, until visit says stop.
template <typename Visit>
const char* EachSingle(const char* s, Visit visit) {
  for (const char* p = s; p && *p; p += Step(p))
    if (Size(p) <= 1 && visit(p)) return p;
  return nullptr;
}

const char* PalStrChr(const char* s, char ch) {
  std::lock_guard<std::recursive_mutex> g(g_lock);
  return EachSingle(s, [ch](const char* p) { return *p == ch; });
}

const char* PalStrRChr(const char* s, char ch) {
  std::lock_guard<std::recursive_mutex> g(g_lock);
  const char* last = nullptr;
  EachSingle(s, [&](const char* p) {
    if (*p == ch) last = p;
    return false;
  });
  return last;
}

bool PalStrLastCh(const char* s, char ch) {
  const char* last = PalStrRChr(s, ch);
  return last && last[1] == 0;
}

const char* PalStrStr(const char* s, const char* sub) {
  if (!s || !sub || !*s || !*sub) return nullptr;
  std::lock_guard<std::recursive_mutex> g(g_lock);
  const size_t ls = std::strlen(s), lsub = std::strlen(sub);
  if (ls < lsub) return nullptr;
  if (ls == lsub) return std::strcmp(s, sub) == 0 ? s : nullptr;
  const int32_t firstSize = Size(sub);
  for (const char* p = s; p <= s + (ls - lsub); p += Step(p))
    if (Size(p) == firstSize && std::memcmp(p, sub, lsub) == 0) return p;
  return nullptr;
}

const char* PalStrPbrk(const char* s, const char* set) {
  if (!set) return nullptr;
  std::lock_guard<std::recursive_mutex> g(g_lock);
  return EachSingle(s, [set](const char* p) { return PalStrChr(set, *p) != nullptr; });
}

void PalTrim(char* s) {
  if (!s) return;
  size_t start = 0, length = std::strlen(s);
  while (start < length && s[start] == ' ') ++start;
  while (length > start && s[length - 1] == ' ') --length;
  std::memmove(s, s + start, length - start);
  s[length - start] = 0;
}

void ChangeCase(char* s, char from, char to) {
  std::lock_guard<std::recursive_mutex> g(g_lock);
  for (char* p = s; p && *p; p += Step(p))
    if (Size(p) <= 1 && *p >= from && *p <= from + 25) *p = static_cast<char>(*p - from + to);
}

void PalUpper(char* s) { ChangeCase(s, 'a', 'A'); }
void PalLower(char* s) { ChangeCase(s, 'A', 'a'); }

const PeriPal kPlatform = {PalTime,         PalLocalTime,      PalGMTime,        PalMKTime,  PalSleep,
                           PalCharSize,     PalLocalToUnicode, PalUnicodeToLocal, PalToUnicodeString,
                           PalToLocalString, PalStrChr,        PalStrRChr,       PalStrLastCh, PalStrStr,
                           PalStrPbrk,      PalTrim,           PalUpper,         PalLower};

}  // namespace

void RegisterPlatform() {
  {
    std::lock_guard<std::recursive_mutex> g(g_lock);
    if (!g_codec) g_codec = CodecFor(g_language);
  }
  InstallPeriPal(&kPlatform);
}

void RefreshLocalCharset() {
  std::lock_guard<std::recursive_mutex> g(g_lock);
  g_zoneOffset = 0;
  int32_t language = g_language;
  HObject asker;
  if (const auto* format = reinterpret_cast<const HDateFormat*>(
          asker.SendMail(LOCALE_STORE_ID, MAIL_LOCALE_DATE_FORMAT_OBJECT, 0, 0))) {
    g_zoneOffset = format->ZoneOffset(kReferenceZone);
    language = format->GetLanguage();
  }
  if (language == g_language && g_codec) return;
  g_language = language;
  g_codec = CodecFor(language);
}

void ReleaseLocalCharset() {
  std::lock_guard<std::recursive_mutex> g(g_lock);
  g_codec.reset();
}

int64_t PlatformZoneOffset() {
  std::lock_guard<std::recursive_mutex> g(g_lock);
  return g_zoneOffset;
}

int32_t PlatformLanguage() {
  std::lock_guard<std::recursive_mutex> g(g_lock);
  return g_language;
}
