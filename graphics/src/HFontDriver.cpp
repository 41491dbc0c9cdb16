/*
 * Sends glyph bitmaps to a point sink row by row, as one coverage byte or one bit per pixel, and
 * supplies a shared all-zero bitmap.
 */
#include "graphics/src/HFontDriver.h"

namespace {
// Large enough to stand in for any grid cell (32 x 32 one-bit pixels).
const uint8_t kEmpty[256] = {};
}  // namespace

const uint8_t* EmptyGlyphBitmap() { return kEmpty; }

void ExportGlyphPixels(HPointExport* target, int32_t x0, int32_t y0, const uint8_t* bitmap, int32_t pitch,
                       int32_t rows, bool grey, int32_t columns) {
  if (!target || !bitmap || pitch <= 0 || rows <= 0) return;
  for (int32_t r = 0; r < rows; ++r) {
    const uint8_t* row = bitmap + static_cast<intptr_t>(r) * pitch;
    if (grey) {
      for (int32_t c = 0; c < pitch; ++c)
        if (row[c] != 0) target->PutCoveragePoint(x0 + c, y0 + r, row[c], true);
    } else {
      int32_t n = columns < 0 ? pitch * 8 : columns;
      // The leftmost pixel is the top bit: column 10 is byte 1, mask 0x20. The pitch test stops a
      // large column count from running into the next row.
      for (int32_t c = 0; c < n && c / 8 < pitch; ++c)
        if (row[c / 8] & (0x80 >> (c % 8))) target->PutPoint(x0 + c, y0 + r, true);
    }
  }
}
