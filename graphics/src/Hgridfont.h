#pragma once
// The driver of the bitmap grid fonts: fixed cells, one bit per pixel, stored
// back to back; an index function turns a character code into the glyph's
// position. The driver borrows its table and never reads past the glyphs it
// was given: other indices draw the question mark (glyph 62), or nothing when
// the table is shorter than that.
#include <cstdint>

#include "graphics/src/HFontDriver.h"

using HGridIndexFunc = int32_t (*)(uint16_t code);

// code - 1 (code 1 is glyph 0).
int32_t GetGridIndexSingleByte(uint16_t code);
// 94 x 94 row-cell layout from 0xA1A1; 0 for codes outside it.
int32_t GetGridIndexGB2312(uint16_t code);
int32_t GetGridIndexJIS(uint16_t code);

class HGridFontDriver : public HFontDriver {
 public:
  HGridFontDriver(HGridIndexFunc index, const uint8_t* table, int32_t glyphCount, int32_t cellWidth,
                  int32_t cellHeight);

  uint32_t GetGlyphIndex(uint32_t code) override;
  HFontGlyphGrids& GetGlyph(HFontGlyphGrids& out, uint32_t glyph) override;
  void DrawGlyph(HPointExport* target, int32_t x, int32_t y, const HFontGlyphGrids& glyph, int32_t, int32_t,
                 int32_t, int32_t) override;
  void SetSize(int32_t, int32_t) override {}
  int32_t GetLineHeight() override { return m_cellHeight + 2; }
  int32_t GetAscent() override { return m_cellHeight; }
  int32_t GetDescent() override { return 0; }
  int32_t GetUnderlinePosition() override { return m_cellHeight + 2; }
  int32_t GetUnderlineThickness() override { return 1; }
  int32_t GetStrikeOutPosition() override { return static_cast<int32_t>(m_cellHeight * 0.5); }
  int32_t GetStrikeOutThickness() override { return 1; }
  bool IsUnicode() override { return false; }

  int32_t GetGlyphCount() const { return m_glyphCount; }

 private:
  HGridIndexFunc mGetGridsIndex;
  const uint8_t* m_table;
  int32_t m_glyphCount;
  int32_t m_cellWidth;
  int32_t m_cellHeight;
};
