#include "graphics/src/HGlyphCache.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdlib>
#include <cstring>

UCacheSubSystem& UCacheSubSystem::Instance() {
  // Never destroyed: drivers held by statics of their own (the font library)
  // still remove their glyphs while the program exits, after a function-local
  // cache made later would already be gone.
  static UCacheSubSystem* cache = new UCacheSubSystem;
  return *cache;
}

const HFontGlyphGrids* UCacheSubSystem::FindGlyph(const char* identity, int32_t size, uint32_t glyph) const {
  auto f = m_fonts.find(FontPrep{identity, size});
  if (f == m_fonts.end()) return nullptr;
  auto g = f->second.find(glyph);
  return g == f->second.end() ? nullptr : &g->second.record;
}

void UCacheSubSystem::AddGlyph(const char* identity, int32_t size, uint32_t glyph, const HFontGlyphGrids& record,
                               const uint8_t* buffer, int32_t pitch, int32_t rows, int32_t grayLevels) {
  Entry& e = m_fonts[FontPrep{identity, size}][glyph];
  e.record = record;
  e.record.pitch = static_cast<int16_t>(pitch);
  e.record.rows = static_cast<int16_t>(rows);
  e.record.grays = static_cast<int16_t>(grayLevels);
  int64_t bytes = static_cast<int64_t>(e.record.pitch) * e.record.rows;
  if (bytes >= 1 && buffer) {
    // The overwritten copy, if any, is released here by the assignment.
    e.pixels.assign(buffer, buffer + bytes);
    e.record.bitmap = e.pixels.data();
  } else {
    e.pixels.clear();
    e.record.bitmap = EmptyGlyphBitmap();
  }
}

void UCacheSubSystem::AddGlyph(const char* identity, int32_t size, uint32_t glyph, const HFontGlyphGrids& record,
                               const FT_Bitmap& bm, int32_t grayLevels) {
  // FreeType rows may run bottom-up (negative pitch, the buffer starting with
  // the bottom row); the cache keeps them top-down with a positive pitch.
  int32_t pitch = std::abs(bm.pitch);
  int32_t rows = static_cast<int32_t>(bm.rows);
  if (bm.pitch >= 0 || !bm.buffer) {
    AddGlyph(identity, size, glyph, record, bm.buffer, pitch, rows, grayLevels);
    return;
  }
  std::vector<uint8_t> flipped(static_cast<size_t>(pitch) * rows);
  for (int32_t r = 0; r < rows; ++r)
    std::memcpy(&flipped[static_cast<size_t>(r) * pitch], bm.buffer + static_cast<ptrdiff_t>(rows - 1 - r) * pitch, pitch);
  AddGlyph(identity, size, glyph, record, flipped.data(), pitch, rows, grayLevels);
}

void UCacheSubSystem::RemoveFont(const char* identity, int32_t size) { m_fonts.erase(FontPrep{identity, size}); }

void UCacheSubSystem::RemoveIdentity(const char* identity) {
  auto it = m_fonts.lower_bound(FontPrep{identity, INT32_MIN});
  while (it != m_fonts.end() && it->first.identity == identity) it = m_fonts.erase(it);
}

size_t UCacheSubSystem::GlyphCount() const {
  size_t n = 0;
  for (const auto& f : m_fonts) n += f.second.size();
  return n;
}
