#pragma once
// The display format a mode puts up, as its state announces it with mail
// 2265 and the screen's image layer builds its views from it. In memory
// only: the announcement carries the record's address.
#include <cstdint>

constexpr int32_t DISP_FORMAT_MAIL = 2265;

// Slot 0 is the format code; the others, by format, hold the image ids shown
// (0 where an optional image is absent), the images whose marks a B view
// draws and the layout variant. The two-B formats add two flags.
struct HDispFormatInfo {
  static constexpr int32_t kSlots = 12;
  int32_t slots[kSlots] = {};
  uint8_t activeParamsOnly = 0;
  uint8_t leftActive = 0;
  int32_t Code() const { return slots[0]; }
};
