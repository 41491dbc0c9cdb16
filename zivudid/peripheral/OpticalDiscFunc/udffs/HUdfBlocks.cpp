#include "zivudid/peripheral/OpticalDiscFunc/udffs/HUdfBlocks.h"

#include <cstring>
#include <ctime>
#include <vector>

#include "zivudid/peripheral/file/HByteOrder.h"
#include "zivudid/peripheral/peripheral/common/src/HPeriPal.h"

namespace {

struct CrcTable {
  uint16_t v[256];
  CrcTable() {
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i << 8;
      for (int b = 0; b < 8; ++b) c = (c & 0x8000) ? (c << 1) ^ 0x1021 : c << 1;
      v[i] = static_cast<uint16_t>(c);
    }
  }
};

bool Leap(int32_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

}  // namespace

uint16_t UdfCrc(const uint8_t* data, size_t length) {
  static const CrcTable table;
  uint16_t crc = 0;
  for (size_t i = 0; i < length; ++i)
    crc = static_cast<uint16_t>((crc << 8) ^ table.v[((crc >> 8) ^ data[i]) & 0xFF]);
  return crc;
}

uint8_t UdfTagChecksum(const uint8_t* tag) {
  uint32_t sum = 0;
  for (int i = 0; i < 16; ++i)
    if (i != 4) sum += tag[i];
  return static_cast<uint8_t>(sum);
}

void UdfMakeTag(uint8_t* d, uint16_t ident, uint16_t version, uint32_t location, size_t size) {
  PutLE16(d, ident);
  PutLE16(d + 2, version);
  d[5] = 0;
  PutLE16(d + 6, 1);
  const size_t crcLength = size > 16 ? size - 16 : 0;
  PutLE16(d + 8, UdfCrc(d + 16, crcLength));
  PutLE16(d + 10, static_cast<uint16_t>(crcLength));
  PutLE32(d + 12, location);
  d[4] = UdfTagChecksum(d);
}

bool UdfTagValid(const uint8_t* d, size_t available) {
  if (available < 16 || d[4] != UdfTagChecksum(d)) return false;
  const size_t crcLength = GetLE16(d + 10);
  if (crcLength > 2048 || 16 + crcLength > available) return false;
  return UdfCrc(d + 16, crcLength) == GetLE16(d + 8);
}

void UdfPutTime(uint8_t* p, const HUdfTime& t) {
  PutLE16(p, t.typeZone);
  PutLE16(p + 2, static_cast<uint16_t>(t.year));
  p[4] = t.month;
  p[5] = t.day;
  p[6] = t.hour;
  p[7] = t.minute;
  p[8] = t.second;
  p[9] = t.centi;
  p[10] = t.hundredsMicro;
  p[11] = t.micro;
}

HUdfTime UdfGetTime(const uint8_t* p) {
  HUdfTime t;
  t.typeZone = GetLE16(p);
  t.year = static_cast<int16_t>(GetLE16(p + 2));
  t.month = p[4];
  t.day = p[5];
  t.hour = p[6];
  t.minute = p[7];
  t.second = p[8];
  t.centi = p[9];
  t.hundredsMicro = p[10];
  t.micro = p[11];
  return t;
}

uint16_t UdfZoneValue(int32_t offsetMinutes) {
  return static_cast<uint16_t>(0x1000 | (static_cast<uint32_t>(offsetMinutes) & 0xFFF));
}

bool UdfTimeNow(HUdfTime& out) {
  InstallHostPeriPal();
  const PeriPal& pal = GetPeriPal();
  int64_t now = pal.Time(nullptr);
  struct tm local {};
  if (!pal.LocalTime(&now, &local)) return false;
  HUdfTime a;
  a.year = static_cast<int16_t>(local.tm_year + 1900);
  a.month = static_cast<uint8_t>(local.tm_mon + 1);
  a.day = static_cast<uint8_t>(local.tm_mday);
  a.hour = static_cast<uint8_t>(local.tm_hour);
  a.minute = static_cast<uint8_t>(local.tm_min);
  a.second = static_cast<uint8_t>(local.tm_sec > 59 ? 59 : local.tm_sec);
  // The wall time is the program's clock; readers turn it into Greenwich
  // time by the host's zone, which the program's own zone setting need not be.
  const int32_t minutes = HostZoneMinutes(local);
  if (minutes > 1440 || minutes < -1440) return false;
  a.typeZone = UdfZoneValue(static_cast<int32_t>(minutes));
  out = a;
  return true;
}

int32_t UdfDaysInMonth(int32_t month, int32_t year) {
  if (month == 4 || month == 6 || month == 9 || month == 11) return 30;
  if (month == 2) return Leap(year) ? 29 : 28;
  return 31;
}

bool UdfTimeValid(const HUdfTime& t) {
  uint8_t raw[kUdfTimeSize];
  UdfPutTime(raw, t);
  bool allZero = true;
  for (uint8_t b : raw) allZero = allZero && b == 0;
  if (allZero || (t.typeZone >> 12) != 1) return false;
  int32_t offset = t.typeZone & 0xFFF;
  if (offset & 0x800) offset -= 0x1000;
  if (offset != -2047 && (offset < -1440 || offset > 1440)) return false;
  if (t.year < 1 || t.year > 9999 || t.month < 1 || t.month > 12) return false;
  if (t.day < 1 || t.day > UdfDaysInMonth(t.month, t.year)) return false;
  if (t.hour > 23 || t.minute > 59 || t.second > 59) return false;
  return t.centi < 100 && t.hundredsMicro < 100 && t.micro < 100;
}

bool UdfAddMinutes(HUdfTime& t, int32_t minutes) {
  if (t.year < 1 || t.year > 9999 || t.month < 1 || t.month > 12 || t.hour > 23 || t.minute > 59) return false;
  if (t.day < 1 || t.day > UdfDaysInMonth(t.month, t.year)) return false;
  int64_t total = static_cast<int64_t>(t.hour) * 60 + t.minute + minutes;
  int64_t days = total >= 0 ? total / 1440 : -((-total + 1439) / 1440);
  total -= days * 1440;
  int32_t y = t.year, m = t.month, d = t.day;
  for (; days > 0; --days) {
    if (++d > UdfDaysInMonth(m, y)) {
      d = 1;
      if (++m > 12) {
        m = 1;
        ++y;
      }
    }
  }
  for (; days < 0; ++days) {
    if (--d < 1) {
      if (--m < 1) {
        m = 12;
        --y;
      }
      d = UdfDaysInMonth(m, y);
    }
  }
  if (y < 1 || y > 9999) return false;
  t.year = static_cast<int16_t>(y);
  t.month = static_cast<uint8_t>(m);
  t.day = static_cast<uint8_t>(d);
  t.hour = static_cast<uint8_t>(total / 60);
  t.minute = static_cast<uint8_t>(total % 60);
  return true;
}

size_t UdfLocalToCs0(const std::string& text, uint8_t* out, size_t capacity) {
  if (capacity < 1) return 0;
  InstallHostPeriPal();
  const PeriPal& pal = GetPeriPal();
  out[0] = 16;
  size_t used = 1;
  // UTF-16: a character beyond the first plane is a surrogate pair, which
  // the field holds whole or not at all.
  std::vector<uint8_t> units((text.size() + 1) * 2);
  int32_t bytes = 0;
  pal.ToUnicodeString(text.c_str(), units.data(), static_cast<int32_t>(units.size()), true, &bytes);
  for (size_t i = 0; i + 1 < static_cast<size_t>(bytes);) {
    const uint16_t u = GetBE16(units.data() + i);
    const size_t width = u >= 0xD800 && u <= 0xDBFF ? 4 : 2;
    if (used + width > capacity) break;
    std::memcpy(out + used, units.data() + i, width);
    used += width;
    i += width;
  }
  return used;
}

std::string UdfCs0ToLocal(const uint8_t* id, size_t length) {
  std::string text;
  if (!id || length == 0) return text;
  if (id[0] == 8) {
    for (size_t i = 1; i < length; ++i) text.push_back(static_cast<char>(id[i]));
    return text;
  }
  if (id[0] != 16) return text;
  InstallHostPeriPal();
  // A unit becomes at most two bytes of the code page, a pair at most four.
  std::vector<char> local(length * 2 + 1);
  GetPeriPal().ToLocalString(id + 1, static_cast<int32_t>(length - 1), true, local.data(),
                             static_cast<int32_t>(local.size()));
  text = local.data();
  // The conversion ends at a zero unit; the name keeps it, so that a name
  // with one inside is no name rather than its first part.
  for (size_t i = 1; i + 1 < length; i += 2)
    if (GetBE16(id + i) == 0) return text + '\0';
  return text;
}

void UdfPutDString(uint8_t* field, size_t fieldSize, const std::string& text) {
  std::memset(field, 0, fieldSize);
  if (fieldSize < 2) return;
  const size_t used = text.empty() ? 0 : UdfLocalToCs0(text, field, fieldSize - 1);
  field[fieldSize - 1] = static_cast<uint8_t>(used);
}

std::string UdfGetDString(const uint8_t* field, size_t fieldSize) {
  if (fieldSize < 2) return {};
  size_t used = field[fieldSize - 1];
  if (used > fieldSize - 1) used = fieldSize - 1;
  return UdfCs0ToLocal(field, used);
}

bool UdfNameUsable(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name)
    if (c == '\\' || c == '/' || c == ':' || c == '\0') return false;
  return true;
}

void UdfPutRegid(uint8_t* p, const char* ident, const uint8_t* suffix, size_t suffixLength) {
  std::memset(p, 0, 32);
  // The identifier fills its 23 bytes without a terminator when it is that long.
  std::memcpy(p + 1, ident, strnlen(ident, 23));
  if (suffix) std::memcpy(p + 24, suffix, suffixLength > 8 ? 8 : suffixLength);
}

void UdfPut64(uint8_t* p, uint64_t v) {
  PutLE32(p, static_cast<uint32_t>(v));
  PutLE32(p + 4, static_cast<uint32_t>(v >> 32));
}
uint64_t UdfGet64(const uint8_t* p) { return GetLE32(p) | static_cast<uint64_t>(GetLE32(p + 4)) << 32; }
