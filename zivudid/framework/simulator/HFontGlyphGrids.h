#pragma once
#include <cstdint>

// A glyph as a value. The bitmap is borrowed from the driver or the glyph
// cache. grays 0: one bit per pixel, the most significant bit leftmost;
// otherwise one coverage byte (0-255) per pixel, pitch pixels a row. A
// glyph without rows or pitch draws nothing but still advances the pen.
struct HFontGlyphGrids {
  int16_t advance = 0;
  int16_t height = 0;
  int16_t left = 0;
  int16_t top = 0;
  const uint8_t* bitmap = nullptr;
  int16_t pitch = 0;
  int16_t rows = 0;
  int16_t grays = 0;
};
