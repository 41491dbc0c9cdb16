#pragma once
// The integer layout values of the layout information file, by key name.
// Every key answers 0 until the layout file is loaded or when it is missing.
// The graphics layer fills the table from the file; until then values can be
// set by hand (start-up defaults, tests).
#include <cstdint>
#include <map>
#include <string>

class HLayoutInfoFile {
 public:
  static HLayoutInfoFile& Instance() {
    static HLayoutInfoFile instance;
    return instance;
  }

  int32_t GetValue(const char* name) const {
    if (!name) return 0;
    auto it = m_values.find(name);
    return it == m_values.end() ? 0 : it->second;
  }
  void SetValue(const char* name, int32_t value) {
    if (name) m_values[name] = value;
  }
  void Clear() { m_values.clear(); }

 private:
  HLayoutInfoFile() = default;
  std::map<std::string, int32_t, std::less<>> m_values;
};
