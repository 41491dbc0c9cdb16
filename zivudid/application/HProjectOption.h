#pragma once
// The project options of the unit (ProjectOption.ini, section "Project
// Option"), asked by option number. This holds the cached numbers only; every
// option answers 0 until the shell's store loads or sets it. Option 15,
// "touch screen", switches pointer acceleration off.
#include <cstdint>

constexpr int32_t PROJECT_OPTION_TOUCH_SCREEN = 15;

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

 private:
  HProjectOption() = default;
  static bool Valid(int32_t option) { return option >= 0 && option < kOptionCount; }
  int32_t m_values[kOptionCount] = {};
};
