#pragma once
// The project options of the unit (ProjectOption.ini, section "Project
// Option"), asked by option number. This holds the cached numbers only; every
// option answers 0 until the shell's store loads or sets it. Option 15,
// "touch screen", switches pointer acceleration off.
#include <cstdint>
#include <string>

constexpr int32_t PROJECT_OPTION_TOUCH_SCREEN = 15;
// The maker's name; "quellmar" selects that maker's layout file.
constexpr int32_t PROJECT_OPTION_MANUFACTURER = 17;

class HProjectOption {
 public:
  static constexpr int32_t kOptionCount = 39;

  static HProjectOption& GetInstance() {
    static HProjectOption instance;
    return instance;
  }
  int32_t GetValue(int32_t option) const { return Valid(option) ? m_values[option] : 0; }
  void SetNumber(int32_t option, int32_t value) {
    if (Valid(option)) m_values[option] = value;
  }
  // Text options: empty until set; at most 63 characters are kept.
  const char* GetString(int32_t option) const { return Valid(option) ? m_texts[option].c_str() : ""; }
  void SetString(int32_t option, const char* text) {
    if (Valid(option)) m_texts[option] = std::string(text ? text : "").substr(0, 63);
  }

 private:
  HProjectOption() = default;
  static bool Valid(int32_t option) { return option >= 0 && option < kOptionCount; }
  int32_t m_values[kOptionCount] = {};
  std::string m_texts[kOptionCount];
};
