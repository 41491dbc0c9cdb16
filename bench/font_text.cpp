// A screen of text (cached glyphs through the descriptor and the FreeType
// driver) beside FreeType with a glyph cache of the same kind: each glyph is
// rendered once into a bitmap kept by its code, and the text is drawn from
// those bitmaps through the same point sink. That pair is the comparison
// (ours / cached FreeType, same run, turns alternating). FreeType rendering
// every glyph anew is timed too, as what a cache saves; it is not the same
// work, so it has no ratio.
#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <array>
#include <cstring>
#include <vector>

#include "bench/BenchRatio.h"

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

struct Descriptor {
  HFreeTypeFontDriver driver{kFont, 14};
  HFontDescriptor d;
  Descriptor() {
    d.SetNarrowFace(0, &driver);
    d.SetWideFace(0, &driver);
    d.SetNarrowUnicode(true);
    d.SetWideUnicode(true);
  }
  void Screen(FrameExport& frame) {
    for (int i = 0; i < kLines; ++i) d.DrawText(&frame, 4, i * 18, kLine);
  }
};

struct Face {
  FT_Library lib = nullptr;
  FT_Face face = nullptr;
  Face() {
    FT_Init_FreeType(&lib);
    FT_New_Face(lib, kFont, 0, &face);
    FT_Set_Char_Size(face, 0, 14 * 64, 72, 72);
  }
  ~Face() {
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
  }
  int Ascent() const { return static_cast<int>(face->size->metrics.ascender >> 6); }
};

// One rendered glyph as the cache keeps it.
struct CachedGlyph {
  bool loaded = false;
  int left = 0, top = 0, advance = 0;
  unsigned width = 0, rows = 0;
  std::vector<uint8_t> coverage;
};

// FreeType behind a cache by character code: what our descriptor does with
// its glyph cache, done directly.
class CachedFreeType {
 public:
  void Screen(FrameExport& frame) {
    const int ascent = m_face.Ascent();
    for (int i = 0; i < kLines; ++i) {
      int pen = 4;
      for (const char* p = kLine; *p; ++p) {
        const CachedGlyph& g = Glyph(static_cast<unsigned char>(*p));
        const int x0 = pen + g.left, y0 = i * 18 + ascent - g.top;
        for (unsigned r = 0; r < g.rows; ++r)
          for (unsigned c = 0; c < g.width; ++c)
            if (uint8_t v = g.coverage[r * g.width + c]) frame.Put(x0 + static_cast<int>(c), y0 + static_cast<int>(r), v);
        pen += g.advance;
      }
    }
  }

 private:
  const CachedGlyph& Glyph(unsigned char code) {
    CachedGlyph& g = m_glyphs[code];
    if (g.loaded) return g;
    g.loaded = true;
    if (FT_Load_Char(m_face.face, code, FT_LOAD_RENDER) != 0) return g;
    const FT_GlyphSlot slot = m_face.face->glyph;
    const FT_Bitmap& bm = slot->bitmap;
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    g.advance = static_cast<int>(slot->advance.x >> 6);
    g.width = bm.width;
    g.rows = bm.rows;
    g.coverage.resize(static_cast<size_t>(bm.width) * bm.rows);
    for (unsigned r = 0; r < bm.rows; ++r)
      std::memcpy(g.coverage.data() + static_cast<size_t>(r) * bm.width, bm.buffer + static_cast<ptrdiff_t>(r) * bm.pitch,
                  bm.width);
    return g;
  }
  Face m_face;
  std::array<CachedGlyph, 256> m_glyphs;
};

// FreeType loading and rendering every glyph of the text anew.
void UncachedScreen(Face& f, FrameExport& frame) {
  const int ascent = f.Ascent();
  for (int i = 0; i < kLines; ++i) {
    int pen = 4;
    for (const char* p = kLine; *p; ++p) {
      if (FT_Load_Char(f.face, static_cast<unsigned char>(*p), FT_LOAD_RENDER) != 0) continue;
      const FT_Bitmap& bm = f.face->glyph->bitmap;
      int x0 = pen + f.face->glyph->bitmap_left, y0 = i * 18 + ascent - f.face->glyph->bitmap_top;
      for (unsigned r = 0; r < bm.rows; ++r)
        for (unsigned c = 0; c < bm.width; ++c)
          if (uint8_t v = bm.buffer[r * bm.pitch + c]) frame.Put(x0 + static_cast<int>(c), y0 + static_cast<int>(r), v);
      pen += static_cast<int>(f.face->glyph->advance.x >> 6);
    }
  }
}

void BM_DescriptorBesideCachedFreeType(benchmark::State& state) {
  Descriptor ours;
  CachedFreeType reference;
  FrameExport a, b;
  // Both caches are filled before the timing, as on a running screen.
  ours.Screen(a);
  reference.Screen(b);
  benchratio::Alternate(
      state, "descriptor", "cached FreeType",
      [&] {
        ours.Screen(a);
        benchmark::DoNotOptimize(a.pixels.data());
      },
      [&] {
        reference.Screen(b);
        benchmark::DoNotOptimize(b.pixels.data());
      });
  state.SetItemsProcessed(state.iterations() * kLines * static_cast<int64_t>(std::strlen(kLine)));
}
BENCHMARK(BM_DescriptorBesideCachedFreeType);

void BM_FreeTypeUncached(benchmark::State& state) {
  Face face;
  FrameExport frame;
  for (auto _ : state) {
    UncachedScreen(face, frame);
    benchmark::DoNotOptimize(frame.pixels.data());
  }
  state.SetItemsProcessed(state.iterations() * kLines * static_cast<int64_t>(std::strlen(kLine)));
}
BENCHMARK(BM_FreeTypeUncached);

}  // namespace

BENCH_RATIO_MAIN({"descriptor", "cached FreeType", "a screen of text: ours / FreeType with a glyph cache", 0})
