#pragma once
// What the front end's exam mode hands the imaging side when it changes,
// and what a stored image brings back: the exam-mode number, the number
// the exam mode's probe-to-pattern map gives for the current probe (the
// key the colour and grey maps are chosen by) and the exam mode's name.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

struct HExamModeRecord {
  static constexpr size_t kNameBytes = 32;
  int32_t examMode = 0;
  intptr_t second = 0;
  // NUL-padded; a name of all 32 bytes has no end.
  char name[kNameBytes] = {};

  void SetName(const std::string& text) {
    std::memset(name, 0, kNameBytes);
    std::memcpy(name, text.data(), text.size() < kNameBytes ? text.size() : kNameBytes);
  }
  std::string Name() const { return std::string(name, strnlen(name, kNameBytes)); }
};
