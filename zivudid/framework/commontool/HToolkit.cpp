#include "zivudid/framework/commontool/HToolkit.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "zivudid/framework/commontool/HStringUtil.h"
#include "zivudid/framework/commontool/HTranslate.h"

// ---------------------------------------------------------------- storable

HStorable::HStorable(const char* tag) { std::strncpy(m_tag, tag ? tag : "", 3); }

HStorable::~HStorable() { delete[] m_data; }

void HStorable::SetData(const void* data, uint32_t size) {
  delete[] m_data;
  m_data = nullptr;
  m_size = 0;
  if (!data || size == 0) return;
  m_data = new uint8_t[size];
  std::memcpy(m_data, data, size);
  m_size = size;
}

bool HStorable::SaveTo(HStorableRecord& record) const {
  if (!m_data || !record.data) return false;
  std::memcpy(record.tag, m_tag, sizeof record.tag);
  std::memcpy(record.data, m_data, record.size < m_size ? record.size : m_size);
  return true;
}

bool HStorable::LoadFrom(const HStorableRecord& record) {
  SetData(nullptr, 0);
  if (!record.data || record.size == 0 || std::strncmp(record.tag, m_tag, sizeof m_tag) != 0) return false;
  SetData(record.data, record.size);
  return true;
}

void HStorableText::SetText(const char* text) {
  const size_t n = text ? std::strlen(text) + 1 : 0;
  if (!text || n > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
    SetData(nullptr, 0);
    return;
  }
  SetData(text, static_cast<uint32_t>(n));
}

std::string HStorableText::GetText() const {
  const uint8_t* d = GetData();
  if (!d) return std::string();
  return std::string(reinterpret_cast<const char*>(d), strnlen(reinterpret_cast<const char*>(d), GetSize()));
}

// ------------------------------------------------------------ text checks

bool IsBlankText(const char* text) {
  if (!text) return true;
  for (; *text; ++text)
    if (*text != ' ') return false;
  return true;
}

bool IsAllDigits(const char* text) {
  if (!text) return false;
  for (; *text; ++text)
    if (*text < '0' || *text > '9') return false;
  return true;
}

const char* SkipBlanks(const char* text) {
  if (!text) return nullptr;
  while (*text == ' ') ++text;
  return text;
}

const char* GetSpeciesName(int32_t index) {
  static const char* const kNames[6] = {"Dog", "Cat", "Equine", "Bovine", "Ovine", "Other"};
  if (index < 0 || index > 5) return nullptr;
  return Translate(kNames[index]);
}

// ----------------------------------------------------------- number texts

std::string FormatFloatString(double x, int32_t d) {
  if (d < 0) d = 0;
  if (d > 10) d = 10;
  if (!std::isfinite(x) || std::fabs(x) >= 1e18) {
    // Beyond what the integer part can hold: the C library's form.
    char b[400];
    std::snprintf(b, sizeof b, "%.*f", static_cast<int>(d), x);
    return b;
  }
  const bool negative = x < 0;
  const double v = std::fabs(x);
  const double e = std::pow(10.0, d);
  const auto i = static_cast<int64_t>(v + 0.5 / e);
  std::string frac;
  bool padded = false;
  if (d > 0) {
    frac = ".";
    double r = std::round(std::fabs(v - static_cast<double>(i)) * e) / e;
    while (r > 0.00000001 && 0.1 - r > 0.00000001) {
      frac += '0';
      r *= 10;
    }
    auto n = static_cast<int64_t>((v - static_cast<double>(i)) * e + 0.5);
    if (n > 0) frac += std::to_string(n);
    while (static_cast<int32_t>(frac.size()) - 1 < d) {
      frac += '0';
      padded = true;
    }
  }
  const bool zeroSign = padded && i == 0;
  return std::string(negative && !zeroSign ? "-" : "") + std::to_string(i) + frac;
}

namespace {

char* CopyInto(const std::string& s, int32_t size, char* out) {
  if (!out || size <= 0) return nullptr;
  size_t n = s.size() < static_cast<size_t>(size) - 1 ? s.size() : static_cast<size_t>(size) - 1;
  std::memcpy(out, s.data(), n);
  out[n] = '\0';
  return out;
}

std::string Significant(double x, int32_t n) {
  const double a = std::fabs(x);
  if (!std::isfinite(a)) return FormatFloatString(x, 0);
  // Zero has no leading digit to count from: n - 1 zero decimals.
  if (a == 0) return FormatFloatString(0.0, n - 1);
  if (a >= 1) {
    int32_t k = 0;
    for (double t = a; t >= 1; t /= 10) ++k;
    if (n < k) {
      double p = std::pow(10.0, k - n);
      x = (x < 0 ? -1 : 1) * p * std::trunc(a / p + 0.5);
    }
    return FormatFloatString(x, n >= k ? std::min(n - k, 10) : 0);
  }
  int32_t m = 0;
  for (double t = a; t < 1; t *= 10) ++m;
  return FormatFloatString(x, n + m - 1);
}

}  // namespace

char* FormatFloat(double value, int32_t decimals, int32_t size, char* out) {
  return CopyInto(FormatFloatString(value, decimals), size, out);
}

char* FormatSignificant(double value, int32_t digits, int32_t size, char* out) {
  return CopyInto(Significant(value, digits), size, out);
}

char* FormatSmallValue(double value, char* out) {
  double v = value + 0.000001;
  int32_t digits = v < 0.1 ? 1 : v < 1 ? 2 : 3;
  return CopyInto(Significant(v, digits), 5, out);
}

std::string IntToText(int32_t value) {
  char b[12];
  return IntToDecimal(value, b);
}

// ------------------------------------------------------------- hex texts

namespace {

const char kHex[] = "0123456789ABCDEF";

int HexValue(char c) { return (c >= 'A' && c <= 'F') ? c - 'A' + 10 : c - 48; }

}  // namespace

void ByteToHexLowFirst(char* out, uint8_t byte) {
  if (!out) return;
  out[0] = kHex[byte & 0xF];
  out[1] = kHex[byte >> 4];
}

void BytesToHexLowFirst(char* out, const uint8_t* bytes, int32_t n) {
  if (!out || !bytes) return;
  for (int32_t i = 0; i < n; ++i) ByteToHexLowFirst(out + 2 * i, bytes[i]);
}

void BytesToHex(char* out, const uint8_t* bytes, int32_t n) {
  if (!out || !bytes) return;
  for (int32_t i = 0; i < n; ++i) {
    out[2 * i] = kHex[bytes[i] >> 4];
    out[2 * i + 1] = kHex[bytes[i] & 0xF];
  }
}

uint8_t HexPairLowFirstToByte(const char* two) {
  if (!two) return 0;
  return static_cast<uint8_t>(HexValue(two[0]) + HexValue(two[1]) * 16);
}

void HexToBytesLowFirst(const char* text, uint8_t* out, int32_t n) {
  if (!out) return;
  for (int32_t i = 0; i < n; ++i) out[i] = text ? HexPairLowFirstToByte(text + 2 * i) : 0;
}

bool TestBit(uint32_t value, int32_t bit) { return (value >> (static_cast<uint32_t>(bit) % 32)) & 1u; }

bool CompareBytesVerbose(const uint8_t* origin, const uint8_t* current, int32_t n) {
  for (int32_t i = 0; i < n; ++i) {
    if (origin[i] != current[i]) {
      std::printf("Data is not equal! originstr[%d]=%c,curstr[%d]=%c \r\n", static_cast<int>(i), origin[i],
                  static_cast<int>(i), current[i]);
      return false;
    }
  }
  return true;
}
