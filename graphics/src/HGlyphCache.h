#pragma once
// The process-wide cache of rendered FreeType glyphs, per font and pixel
// size. Fonts are identified by the address of their driver's path copy, not
// by the characters, so two drivers on one file share nothing. Used only by
// the thread that draws text.
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "graphics/src/HFontDriver.h"

typedef struct FT_Bitmap_ FT_Bitmap;

class UCacheSubSystem {
 public:
  struct FontPrep {
    const char* identity;
    int32_t size;
    bool operator<(const FontPrep& o) const {
      auto a = reinterpret_cast<uintptr_t>(identity), b = reinterpret_cast<uintptr_t>(o.identity);
      return a != b ? a < b : size < o.size;
    }
  };

  static UCacheSubSystem& Instance();

  const HFontGlyphGrids* FindGlyph(const char* identity, int32_t size, uint32_t glyph) const;
  // Stores a copy of the record with its own copy of the bitmap's bytes;
  // grayLevels 0 marks a one-bit bitmap.
  void AddGlyph(const char* identity, int32_t size, uint32_t glyph, const HFontGlyphGrids& record,
                const uint8_t* buffer, int32_t pitch, int32_t rows, int32_t grayLevels);
  void AddGlyph(const char* identity, int32_t size, uint32_t glyph, const HFontGlyphGrids& record,
                const FT_Bitmap& bitmap, int32_t grayLevels);
  void RemoveFont(const char* identity, int32_t size);
  // Every size of one identity (a driver whose size changed).
  void RemoveIdentity(const char* identity);
  size_t GlyphCount() const;

 private:
  struct Entry {
    HFontGlyphGrids record;
    std::vector<uint8_t> pixels;
  };
  std::map<FontPrep, std::map<uint32_t, Entry>> m_fonts;
};
