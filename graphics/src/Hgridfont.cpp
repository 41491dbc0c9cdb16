#include "graphics/src/Hgridfont.h"

#include <cassert>

int32_t GetGridIndexSingleByte(uint16_t code) { return static_cast<int32_t>(code) - 1; }

int32_t GetGridIndexGB2312(uint16_t code) {
  int32_t hi = code >> 8, lo = code & 0xFF;
  if (hi < 0xA1 || lo < 0xA1) return 0;
  return (hi - 0xA1) * 94 + (lo - 0xA1);
}

int32_t GetGridIndexJIS(uint16_t code) { return GetGridIndexGB2312(code); }

HGridFontDriver::HGridFontDriver(HGridIndexFunc index, const uint8_t* table, int32_t glyphCount, int32_t cellWidth,
                                 int32_t cellHeight)
    : mGetGridsIndex(index),
      m_table(table),
      m_glyphCount(table ? glyphCount : 0),
      m_cellWidth(cellWidth < 0 ? 0 : (cellWidth > 32 ? 32 : cellWidth)),
      m_cellHeight(cellHeight < 0 ? 0 : (cellHeight > 32 ? 32 : cellHeight)) {}

uint32_t HGridFontDriver::GetGlyphIndex(uint32_t code) {
  assert(mGetGridsIndex && "mGetGridsIndex");
  // The cell fonts hold one- and two-byte characters only.
  if (code > 0xFFFF) return 0;
  return mGetGridsIndex ? static_cast<uint32_t>(mGetGridsIndex(static_cast<uint16_t>(code))) : 0;
}

HFontGlyphGrids& HGridFontDriver::GetGlyph(HFontGlyphGrids& out, uint32_t glyph) {
  out = HFontGlyphGrids{};
  const int32_t pitch = (m_cellWidth + 7) / 8;
  out.advance = static_cast<int16_t>(m_cellWidth);
  out.height = static_cast<int16_t>(m_cellHeight);
  out.rows = static_cast<int16_t>(m_cellHeight);
  out.pitch = static_cast<int16_t>(pitch);
  const int64_t bytesPerGlyph = static_cast<int64_t>(pitch) * m_cellHeight;
  // Indices are signed in the index functions: a negative one is out of range.
  int64_t g = static_cast<int32_t>(glyph);
  if (g < 0 || g >= m_glyphCount) g = 62;
  out.bitmap = g < m_glyphCount ? m_table + g * bytesPerGlyph : EmptyGlyphBitmap();
  return out;
}

void HGridFontDriver::DrawGlyph(HPointExport* target, int32_t x, int32_t y, const HFontGlyphGrids& g, int32_t,
                                int32_t, int32_t, int32_t) {
  ExportGlyphPixels(target, x, y, g.bitmap, g.pitch, g.rows, false, g.advance);
  // Sinks that batch points (the bit-pattern export) hand them on at the end
  // of each glyph, so a glyph is complete in its target once drawn.
  if (target) target->End();
}
