#pragma once
// The font driver interface: one font at one pixel size. A driver maps a
// character code to a glyph index, describes the glyph in a glyph record,
// draws a record through a point sink and reports the font's vertical metrics
// in pixels. Font managers create and own drivers; font descriptors hold two
// (one for one-byte characters, one for two-byte characters).
#include <cstdint>

#include "zivudid/framework/simulator/HFontGlyphGrids.h"

#include "zivudid/framework/simulator/HOutputDevice.h"

class HFontDriver {
 public:
  virtual ~HFontDriver() = default;
  virtual uint32_t GetGlyphIndex(uint32_t code) = 0;
  virtual HFontGlyphGrids& GetGlyph(HFontGlyphGrids& out, uint32_t glyph) = 0;
  virtual void Reserved() {}
  // x is the pen position, y the top of the text line. The four line values
  // are handed on by the descriptor; no driver draws lines.
  virtual void DrawGlyph(HPointExport* target, int32_t x, int32_t y, const HFontGlyphGrids& glyph,
                         int32_t underlinePos, int32_t underlineThickness, int32_t strikePos,
                         int32_t strikeThickness) = 0;
  virtual void SetSize(int32_t width, int32_t height) = 0;
  virtual int32_t GetLineHeight() = 0;
  virtual int32_t GetAscent() = 0;
  virtual int32_t GetDescent() = 0;
  virtual int32_t GetUnderlinePosition() = 0;
  virtual int32_t GetUnderlineThickness() = 0;
  virtual int32_t GetStrikeOutPosition() = 0;
  virtual int32_t GetStrikeOutThickness() = 0;
  // True when codes must be converted to Unicode before GetGlyphIndex.
  virtual bool IsUnicode() = 0;
  // False for a driver whose font file did not open: it draws nothing.
  virtual bool IsOpen() { return true; }
};

// The shared bitmap of glyphs without pixels; never freed.
const uint8_t* EmptyGlyphBitmap();

// Puts a record's pixels through the sink: coverage bytes other than 0 as
// blended points, set bits of one-bit rows as plain points (clip check on).
// columns limits the pixels per row of a one-bit glyph (-1: pitch * 8).
void ExportGlyphPixels(HPointExport* target, int32_t x0, int32_t y0, const uint8_t* bitmap, int32_t pitch,
                       int32_t rows, bool grey, int32_t columns = -1);
