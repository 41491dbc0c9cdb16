#include "zivudid/framework/simulator/HLayoutInfoFile.h"

#include <cstdio>
#include <limits>

#include "zivudid/framework/commontool/HIniProfile.h"

namespace {

std::string KeyOf(const char* name) {
  std::string key(name);
  for (char& c : key)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return key;
}

}  // namespace

int32_t HLayoutInfoFile::GetValue(const char* name) const {
  if (!name || m_values.empty()) return 0;
  auto it = m_values.find(KeyOf(name));
  return it == m_values.end() ? 0 : it->second;
}

bool HLayoutInfoFile::HasValue(const char* name) const { return name && m_values.count(KeyOf(name)) != 0; }

void HLayoutInfoFile::SetValue(const char* name, int32_t value) {
  if (name) m_values[KeyOf(name)] = value;
}

bool HLayoutInfoFile::ParseValue(const std::string& text, int32_t& value) const {
  if (text.empty()) {
    value = 0;
    return true;
  }
  const bool negative = text[0] == '-';
  size_t i = negative ? 1 : 0;
  bool number = i < text.size();
  for (size_t j = i; j < text.size() && number; ++j) number = text[j] >= '0' && text[j] <= '9';
  if (!number) {
    // A reference to a key the table holds at this moment.
    if (text.size() > kMaxName) return false;
    value = GetValue(text.c_str());
    return true;
  }
  // Accumulated as a negative number so that the most negative value fits.
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  int32_t acc = 0;
  for (; i < text.size(); ++i) {
    const int32_t digit = text[i] - '0';
    if (acc < (kMin + digit) / 10) return false;
    acc = acc * 10 - digit;
  }
  if (!negative) {
    if (acc == kMin) return false;
    acc = -acc;
  }
  value = acc;
  return true;
}

bool HLayoutInfoFile::Load(const char* path) {
  if (!path || !path[0] || !path[1]) return false;
  HIniProfile ini;
  if (!ini.Load(path)) return false;
  // Line by line in file order, so that a key written again (in a repeated
  // section or twice in one) takes the later line's value, and a reference
  // sees exactly the lines above it.
  for (const HIniProfile::Section& section : ini.GetSectionList()) {
    for (const HIniProfile::Entry& entry : section.entries) {
      const std::string& key = entry.key;
      if (key.empty() || key.size() > kMaxName) continue;
      int32_t value = 0;
      if (!ParseValue(entry.value, value)) {
        // An unusable value keeps the key's default rather than wrapping.
        std::fprintf(stderr, "Layout: value of %s ignored\n", key.c_str());
        continue;
      }
      SetValue(key.c_str(), value);
    }
  }
  return true;
}
