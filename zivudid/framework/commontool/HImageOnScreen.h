#pragma once
// One image the display shows, as the imaging side describes it to the
// applications and the measurement side lists it: its area on screen, its
// state and, for a spectrum, its scales. Each side numbers the kinds its
// own way. In memory only; copied by value.
#include <cstdint>

struct HImageOnScreen {
  int32_t source = 0;
  int32_t imageId = 0;
  int32_t kind = 0;
  int32_t x = 0, y = 0, width = 0, height = 0;
  // The second flag is the live flag: the image is not frozen.
  uint8_t flags[3] = {};
  // A 2-D image's variant; a spectrum's kind on the measurement side.
  int32_t subKind = 0;
  // Spectrum only: cm/s per row, ms per column, the zero line's row, the
  // spectrum shown upside down, automatic trace on.
  float velocityPerPixel = 0.0f;
  float timePerPixel = 0.0f;
  int32_t baselineRow = 0;
  uint8_t inverted = 0;
  uint8_t autoTrace = 0;
  bool IsLive() const { return flags[1] != 0; }
};
