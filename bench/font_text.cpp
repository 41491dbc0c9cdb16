// A screen of text (cached glyphs through the descriptor and the FreeType
// driver) against FreeType loading and rendering the same text directly.
#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstring>
#include <vector>

#include "graphics/src/HFreeTypeFontDriver.h"
#include "graphics/src/Hfontdesc.h"

namespace {

const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* kLine = "Depth 16 cm  Gain 52 dB  Frequency 7.5 MHz  Frame rate 32 Hz  Power 100%";
constexpr int kW = 1368, kH = 768, kLines = 40;

// Blends coverage into a 32-bit frame, as the screen's point sink does.
class FrameExport : public HPointExport {
 public:
  FrameExport() : pixels(kW * kH) {}
  void PutPoint(int32_t x, int32_t y, bool) override { Put(x, y, 255); }
  void PutCoveragePoint(int32_t x, int32_t y, uint8_t c, bool) override { Put(x, y, c); }
  void Put(int32_t x, int32_t y, uint8_t c) {
    if (x < 0 || y < 0 || x >= kW || y >= kH) return;
    uint32_t& p = pixels[y * kW + x];
    p = (p & 0xFF) < c ? 0x010101u * c : p;
  }
  std::vector<uint32_t> pixels;
};

void CachedDescriptor(benchmark::State& state) {
  HFreeTypeFontDriver driver(kFont, 14);
  HFontDescriptor d;
  d.SetNarrowFace(0, &driver);
  d.SetWideFace(0, &driver);
  d.SetNarrowUnicode(true);
  d.SetWideUnicode(true);
  FrameExport frame;
  for (auto _ : state) {
    for (int i = 0; i < kLines; ++i) d.DrawText(&frame, 4, i * 18, kLine);
    benchmark::DoNotOptimize(frame.pixels.data());
  }
  state.SetItemsProcessed(state.iterations() * kLines * std::strlen(kLine));
}
BENCHMARK(CachedDescriptor);

void FreeTypeDirect(benchmark::State& state) {
  FT_Library lib;
  FT_Face face;
  FT_Init_FreeType(&lib);
  FT_New_Face(lib, kFont, 0, &face);
  FT_Set_Char_Size(face, 0, 14 * 64, 72, 72);
  FrameExport frame;
  for (auto _ : state) {
    for (int i = 0; i < kLines; ++i) {
      int pen = 4;
      for (const char* p = kLine; *p; ++p) {
        if (FT_Load_Char(face, static_cast<unsigned char>(*p), FT_LOAD_RENDER) != 0) continue;
        const FT_Bitmap& bm = face->glyph->bitmap;
        int x0 = pen + face->glyph->bitmap_left, y0 = i * 18 + (face->size->metrics.ascender >> 6) - face->glyph->bitmap_top;
        for (unsigned r = 0; r < bm.rows; ++r)
          for (unsigned c = 0; c < bm.width; ++c)
            if (uint8_t v = bm.buffer[r * bm.pitch + c]) frame.Put(x0 + c, y0 + r, v);
        pen += face->glyph->advance.x >> 6;
      }
    }
    benchmark::DoNotOptimize(frame.pixels.data());
  }
  state.SetItemsProcessed(state.iterations() * kLines * std::strlen(kLine));
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
}
BENCHMARK(FreeTypeDirect);

}  // namespace

BENCHMARK_MAIN();
