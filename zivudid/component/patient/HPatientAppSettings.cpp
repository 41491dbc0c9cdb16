/*
 * Holds the one shared settings object and hands out the software version; the object is built at
 * the first Instance() call and lasts until the process ends.
 */
#include "zivudid/component/patient/HPatientAppSettings.h"

#include <cstring>

namespace {
constexpr const char kSoftwareVersion[] = "V2.3.30";
}  // namespace

PatientAppSettings& PatientAppSettings::Instance() {
  static PatientAppSettings settings;
  return settings;
}

bool GetSoftwareVersion(char* buffer, int32_t& length) {
  constexpr int32_t kLength = static_cast<int32_t>(sizeof kSoftwareVersion - 1);
  const bool fits = buffer && buffer != kSoftwareVersion && length > kLength;
  if (fits) {
    std::memcpy(buffer, kSoftwareVersion, kLength);
    buffer[kLength] = '\0';
  }
  length = kLength;
  return fits;
}
