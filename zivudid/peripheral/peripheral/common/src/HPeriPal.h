#pragma once
// The platform services of the peripheral code (time, sleep, local code page
// text), one process-wide table installed once at start-up, so that the disc
// and file-system code runs over whatever platform installs it (tests put a
// hand-driven clock there).
#include <cstdint>
#include <ctime>

struct PeriPal {
  int64_t (*Time)(int64_t* out);
  struct tm* (*LocalTime)(const int64_t* t, struct tm* out);
  struct tm* (*GMTime)(const int64_t* t, struct tm* out);
  int64_t (*MKTime)(struct tm* local);
  void (*Sleep)(uint32_t tenMs);
  int32_t (*CharSize)(const char* text);
  uint16_t (*LocalToUnicode)(uint16_t code);
  uint16_t (*UnicodeToLocal)(uint16_t code);
  // Local text to a zero-filled UCS-2 buffer of (length + 1) * 2 bytes at
  // most capacity; big-endian when the flag is set. Stores the bytes written.
  void (*ToUnicodeString)(const char* text, uint8_t* out, int32_t capacity, bool bigEndian, int32_t* written);
  // UCS-2 bytes (count bytes) to a local text of at most capacity bytes.
  void (*ToLocalString)(const uint8_t* ucs2, int32_t count, bool bigEndian, char* out, int32_t capacity);
  const char* (*StrChrLocal)(const char* text, char c);
  const char* (*StrRChrLocal)(const char* text, char c);
  bool (*StrLastChLocal)(const char* text, char c);
  const char* (*StrStrLocal)(const char* text, const char* find);
  const char* (*StrPbrkLocal)(const char* text, const char* set);
  void (*TrimSpaceLocal)(char* text);
  void (*ToUpperCaseLocal)(char* text);
  void (*ToLowerCaseLocal)(char* text);
};

void InstallPeriPal(const PeriPal* table);
const PeriPal& GetPeriPal();
bool IsPeriPalInstalled();
// The host's table: clock_gettime, localtime_r, mktime, nanosleep and the
// single-byte Western code page (ISO-8859-1, whose codes are UCS-2's).
const PeriPal& HostPeriPal();
// Installs the host table unless a table is installed already.
void InstallHostPeriPal();
// The host's offset from Greenwich, in minutes east, at a local wall time
// (its daylight saving included). The clock a table gives may keep a zone of
// its own; what other systems read a stamp by is the host's.
int32_t HostZoneMinutes(const struct tm& wall);
