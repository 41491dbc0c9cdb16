// Renders the grid glyph sets from Debian's fonts with FreeType:
//  - the built-in 7 x 14 sets (English and Polish bold, Russian regular) for
//    the codes 1 to 255 of each script's code page, written as C++ arrays;
//  - the 14 x 14 simplified-Chinese set in the GB2312 row-cell order (94 x 94
//    glyphs of 28 bytes), written as a raw data file.
// Rows are one bit per pixel, most significant bit leftmost, (w + 7) / 8
// bytes each. Codes without a character or glyph stay blank.
#include <ft2build.h>
#include FT_FREETYPE_H
#include <iconv.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "graphics/src/HTextSymbols.h"

namespace {

uint32_t ToUnicode(const char* charset, const unsigned char* bytes, size_t n) {
  iconv_t cd = iconv_open("UCS-4LE", charset);
  if (cd == reinterpret_cast<iconv_t>(-1)) return 0;
  char in[4], out[8];
  std::memcpy(in, bytes, n);
  char *ip = in, *op = out;
  size_t il = n, ol = sizeof out;
  uint32_t u = 0;
  if (iconv(cd, &ip, &il, &op, &ol) != static_cast<size_t>(-1) && op - out == 4) {
    u = static_cast<uint8_t>(out[0]) | static_cast<uint8_t>(out[1]) << 8 | static_cast<uint8_t>(out[2]) << 16;
  }
  iconv_close(cd);
  return u;
}

class Renderer {
 public:
  Renderer(FT_Library lib, const char* path, int pixels) {
    if (FT_New_Face(lib, path, 0, &m_face) != 0) {
      std::fprintf(stderr, "cannot open %s\n", path);
      m_face = nullptr;
      return;
    }
    if (m_face->num_fixed_sizes > 0 && !FT_IS_SCALABLE(m_face)) {
      FT_Select_Size(m_face, 0);
    } else {
      FT_Set_Pixel_Sizes(m_face, 0, pixels);
    }
    m_ascent = static_cast<int>(m_face->size->metrics.ascender / 64);
  }
  ~Renderer() {
    if (m_face) FT_Done_Face(m_face);
  }
  bool Ok() const { return m_face != nullptr; }
  int Ascent() const { return m_ascent; }

  // Draws the character into a w x h cell; false when the font lacks it.
  bool Render(uint32_t u, int w, int h, uint8_t* cell, int baseline) {
    int pitch = (w + 7) / 8;
    std::memset(cell, 0, static_cast<size_t>(pitch) * h);
    FT_UInt gi = u ? FT_Get_Char_Index(m_face, u) : 0;
    if (gi == 0) return false;
    if (FT_Load_Glyph(m_face, gi, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME) != 0) return false;
    const FT_GlyphSlot slot = m_face->glyph;
    const FT_Bitmap& bm = slot->bitmap;
    int left = slot->bitmap_left;
    int top = (baseline < 0 ? m_ascent : baseline) - slot->bitmap_top;
    if (static_cast<int>(bm.width) <= w) left = std::max(0, std::min(left, w - static_cast<int>(bm.width)));
    for (unsigned r = 0; r < bm.rows; ++r) {
      int y = top + static_cast<int>(r);
      if (y < 0 || y >= h) continue;
      for (unsigned c = 0; c < bm.width; ++c) {
        int x = left + static_cast<int>(c);
        if (x < 0 || x >= w) continue;
        const uint8_t* row = bm.buffer + static_cast<ptrdiff_t>(r) * bm.pitch;
        bool ink = bm.pixel_mode == FT_PIXEL_MODE_MONO ? (row[c / 8] >> (7 - c % 8)) & 1 : row[c] >= 128;
        if (ink) cell[y * pitch + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
      }
    }
    return true;
  }

 private:
  FT_Face m_face = nullptr;
  int m_ascent = 0;
};

// symbols: fonts that draw, on the cell font's baseline, the symbols the
// cell font lacks (the cell fonts hold no check mark, no filled or open
// dot, no diagonal arrows, no sex signs), tried in turn.
void WriteSet(FILE* f, const char* name, Renderer& r, std::initializer_list<Renderer*> symbols, const char* charset) {
  std::fprintf(f, "static const uint8_t %s[255 * 14] = {\n", name);
  for (int code = 1; code <= 255; ++code) {
    unsigned char b = static_cast<unsigned char>(code);
    // The symbol codes draw their symbols; other control codes draw blank.
    uint32_t u = ShownTextSymbol(ToUnicode(charset, &b, 1));
    if (u < 0x20 || (u >= 0x7F && u < 0xA0)) u = 0;
    uint8_t cell[14];
    if (!r.Render(u, 7, 14, cell, -1) && u != 0 && code < 0x20)
      for (Renderer* s : symbols)
        if (s->Render(u, 7, 14, cell, r.Ascent())) break;
    for (uint8_t v : cell) std::fprintf(f, "0x%02X,", v);
    std::fprintf(f, "\n");
  }
  std::fprintf(f, "};\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 7) {
    std::fprintf(stderr, "usage: %s latin-bold.pcf latin.pcf chinese.ttf symbols.ttf out.inc chinese.fnt\n", argv[0]);
    return 2;
  }
  FT_Library lib;
  if (FT_Init_FreeType(&lib) != 0) return 1;
  int rc = 0;
  {
    Renderer bold(lib, argv[1], 14), regular(lib, argv[2], 14), chinese(lib, argv[3], 14);
    // A monospaced outline font at the size whose advance is the cell's
    // width, and the Chinese font at the same size for what it lacks.
    Renderer symbols(lib, argv[4], 12), chineseSymbols(lib, argv[3], 12);
    if (!bold.Ok() || !regular.Ok() || !chinese.Ok() || !symbols.Ok() || !chineseSymbols.Ok()) {
      rc = 1;
    } else {
      FILE* f = std::fopen(argv[5], "w");
      if (!f) return 1;
      std::fprintf(f, "// Generated by make_grid_fonts from the Debian fonts. Do not edit.\n");
      WriteSet(f, "kGridEnglish7x14", bold, {&symbols, &chineseSymbols}, "ISO-8859-1");
      WriteSet(f, "kGridRussian7x14", regular, {&symbols, &chineseSymbols}, "ISO-8859-5");
      WriteSet(f, "kGridPolish7x14", bold, {&symbols, &chineseSymbols}, "ISO-8859-2");
      if (std::fclose(f) != 0) rc = 1;

      std::vector<uint8_t> data(94 * 94 * 28);
      for (int row = 0; row < 94; ++row) {
        for (int col = 0; col < 94; ++col) {
          unsigned char b[2] = {static_cast<unsigned char>(0xA1 + row), static_cast<unsigned char>(0xA1 + col)};
          uint32_t u = ToUnicode("GB2312", b, 2);
          // 12 of 14 rows above the baseline keeps ideographs inside the cell.
          chinese.Render(u, 14, 14, &data[static_cast<size_t>(row * 94 + col) * 28], 12);
        }
      }
      FILE* g = std::fopen(argv[6], "wb");
      if (!g || std::fwrite(data.data(), 1, data.size(), g) != data.size() || std::fclose(g) != 0) rc = 1;
    }
  }
  FT_Done_FreeType(lib);
  return rc;
}
