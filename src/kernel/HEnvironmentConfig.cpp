/*
 * Reads settings from an ini profile, expands their macros once at load time and serves them from
 * a map. SetFile must come before Load, which reads the path it stored; lookups afterwards never
 * touch the file.
 */
#include "src/kernel/HEnvironmentConfig.h"

#include <cstdio>

#include "zivudid/framework/commontool/HIniProfile.h"

HEnvironmentConfig& HEnvironmentConfig::Instance() {
  static HEnvironmentConfig instance;
  return instance;
}

HEnvironmentConfig::HEnvironmentConfig() : m_profile(std::make_unique<HIniProfile>()) {}
// Defined here because destroying the unique_ptr needs the complete HIniProfile, which the header
// only declares.
HEnvironmentConfig::~HEnvironmentConfig() = default;

bool HEnvironmentConfig::SetFile(const char* path) {
  m_path = path ? path : "";
  return true;
}

void HEnvironmentConfig::Load() {
  if (!m_profile->Load(m_path.c_str())) return;
  for (const std::string& key : m_profile->GetKeys("CONFIG")) {
    const char* raw = m_profile->GetValue("CONFIG", key.c_str());
    // Overwrites keys already present and leaves the others, so a second Load merges into the map.
    m_values[key] = ExpandMacros(*m_profile, raw);
  }
}

const char* HEnvironmentConfig::GetValue(const char* name) const {
  if (!name) return nullptr;
  auto it = m_values.find(ToUpperString(name));
  // The pointer refers to the stored string and is valid only until Reset or a Load that assigns
  // this key.
  return it == m_values.end() ? nullptr : it->second.c_str();
}

std::string HEnvironmentConfig::ExpandMacros(const HIniProfile& profile, const char* text) {
  std::string out;
  if (!text) return out;
  std::string s = text;
  size_t i = 0;
  while (i < s.size()) {
    size_t open = s.find('%', i);
    if (open == std::string::npos) {
      out += s.substr(i);
      break;
    }
    out += s.substr(i, open - i);
    // Percent signs pair strictly from left to right. With ROOT set to /opt, "%ROOT%/log" gives
    // "/opt/log"; an unknown name, an empty pair or a lone sign stays as written.
    size_t close = s.find('%', open + 1);
    if (close == std::string::npos) {
      out += s.substr(open);
      break;
    }
    std::string inner = s.substr(open + 1, close - open - 1);
    size_t b = inner.find_first_not_of(" \t");
    size_t e = inner.find_last_not_of(" \t");
    const char* value = nullptr;
    if (b != std::string::npos) value = profile.GetValue("MACROS", inner.substr(b, e - b + 1).c_str());
    // A macro value goes in as written: it is never expanded again, so a
    // macro that names itself cannot loop.
    if (value) out += value;
    else out += s.substr(open, close - open + 1);
    i = close + 1;
  }
  return out;
}

bool IsSecretConfigKey(const std::string& upperKey) {
  // Matches anywhere in the key, so DB_PWD_FILE is masked as well; lower-case keys do not match.
  return upperKey.find("PWD") != std::string::npos || upperKey.find("PASSWORD") != std::string::npos ||
         upperKey.find("SECRET") != std::string::npos;
}

void HEnvironmentConfig::Dump() const {
  std::printf("The map structure in the HEnvironmentConfig is :\n");
  for (const auto& [key, value] : m_values)
    std::printf("%s%s%s", key.c_str(), " => ", IsSecretConfigKey(key) ? "********" : value.c_str());
}

void HEnvironmentConfig::Reset() {
  m_path.clear();
  m_values.clear();
  m_profile = std::make_unique<HIniProfile>();
}
