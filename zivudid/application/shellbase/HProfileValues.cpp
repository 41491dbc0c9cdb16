#include "zivudid/application/shellbase/HProfileValues.h"

#include <cstdio>
#include <cstdlib>
#include <limits>

#include "zivudid/framework/commontool/HPrivateProfile.h"

namespace {

constexpr uint32_t kValueChars = 64;

bool ReadText(const char* section, const char* key, const char* path, char (&buffer)[kValueChars]) {
  return GetPrivateProfileText(section, key, "", buffer, kValueChars, path) != 0;
}

}  // namespace

float ReadProfileFloat(const char* section, const char* key, float defaultValue, const char* path) {
  char text[kValueChars] = {};
  if (!ReadText(section, key, path, text)) return defaultValue;
  return static_cast<float>(std::strtod(text, nullptr));
}

int32_t ReadProfileInt(const char* section, const char* key, int32_t defaultValue, const char* path) {
  char text[kValueChars] = {};
  if (!ReadText(section, key, path, text)) return defaultValue;
  // Bounded, so that a number too large for an int cannot overflow it.
  long long v = std::strtoll(text, nullptr, 10);
  if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

bool WriteProfileFloat(const char* section, const char* key, float value, const char* path) {
  char text[32] = {};
  std::snprintf(text, sizeof text, "%f", static_cast<double>(value));
  return WritePrivateProfileText(section, key, text, path);
}

bool WriteProfileInt(const char* section, const char* key, int32_t value, const char* path) {
  char text[16] = {};
  std::snprintf(text, sizeof text, "%i", value);
  return WritePrivateProfileText(section, key, text, path);
}
