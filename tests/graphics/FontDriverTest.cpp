// The FreeType, Type 1 and grid drivers against FreeType itself and against
// the generated grid data.
#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <vector>
#include <string>

#include "graphics/src/HFreeTypeFontDriver.h"
#include "graphics/src/HGlyphCache.h"
#include "graphics/src/HGridFontManager.h"
#include "graphics/src/HTextSymbols.h"
#include "graphics/src/HPfbFontDriver.h"
#include "graphics/src/Hgridfont.h"
#include "support/ScratchFolder.h"
#include "support/TempRoot.h"
#include "zivudid/framework/simulator/HBitPattern.h"

namespace {

// Checks what the font drivers answer and draw against independent sources: a face opened directly
// with FreeType, byte offsets into the grid data, or bits counted in the glyph bitmap. A test
// usually turns a character code into a glyph index, fills a glyph record from that index, and
// then inspects the record or draws it into a sink that records pixels. The FreeType tests need
// the system fonts at these paths. The glyph cache and the grid font manager are process-wide
// instances shared by the tests, so cache counts are compared with a value taken earlier in the
// same test.
const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* kLiberation = "/usr/share/fonts/truetype/liberation/LiberationSerif-Regular.ttf";
const char* kNimbus = "/usr/share/fonts/type1/urw-base35/NimbusRoman-Regular.t1";

// Records every point a glyph puts, with its coverage (255 for plain points).
class RecordingExport : public HPointExport {
 public:
  void PutPoint(int32_t x, int32_t y, bool) override { points[{x, y}] = 255; }
  void PutCoveragePoint(int32_t x, int32_t y, uint8_t c, bool) override { points[{x, y}] = c; }
  // Ordered by x and then by y, so begin() is the topmost point of the leftmost column. A point
  // put twice overwrites its entry, so size() counts distinct pixels.
  std::map<std::pair<int32_t, int32_t>, int> points;
};

// The same face opened with FreeType directly.
class DirectFace {
 public:
  // A face that does not open leaves the pointer null, which the caller has to test before using
  // it. The library stays open either way and is released by the destructor.
  DirectFace(const char* path, int size) {
    FT_Init_FreeType(&lib);
    if (FT_New_Face(lib, path, 0, &face) == 0) {
      FT_Select_Charmap(face, FT_ENCODING_UNICODE);
      // FreeType takes sizes in 1/64 point, and at 72 dpi one point is one pixel: size 14 is
      // passed as 896 and gives a 14-pixel em. The width of 0 means "same as the height".
      FT_Set_Char_Size(face, 0, size * 64, 72, 72);
    } else {
      face = nullptr;
    }
  }
  // The face belongs to the library, so it is closed first; closing the library first would
  // already have destroyed it.
  ~DirectFace() {
    if (face) FT_Done_Face(face);
    FT_Done_FreeType(lib);
  }
  FT_Library lib;
  FT_Face face;
};

// The parameter is the font path and the size in pixels.
class FreeTypeDriverMetrics : public ::testing::TestWithParam<std::pair<const char*, int>> {};

TEST_P(FreeTypeDriverMetrics, MatchFreeTypeForTheSameFontAndSize) {
  auto [path, size] = GetParam();
  DirectFace ft(path, size);
  ASSERT_NE(ft.face, nullptr);
  HFreeTypeFontDriver d(path, size);
  ASSERT_TRUE(d.IsValid());
  EXPECT_TRUE(d.IsUnicode());
  // These metrics are in 1/64 pixel. Integer division drops the fraction towards zero, so an
  // ascender of 850 counts as 13 pixels.
  const auto& m = ft.face->size->metrics;
  EXPECT_EQ(d.GetAscent(), m.ascender / 64);
  // FreeType gives the descender as a negative number below the baseline; the driver reports the
  // distance as a positive one.
  EXPECT_EQ(d.GetDescent(), -(m.descender / 64));
  EXPECT_EQ(d.GetLineHeight(), m.height / 64);
  EXPECT_EQ(d.GetUnderlinePosition(), (m.height + ft.face->underline_position) / 64);
  EXPECT_EQ(d.GetUnderlineThickness(), ft.face->underline_thickness / 64);
  EXPECT_EQ(d.GetStrikeOutPosition(), (m.height / 64) / 2);
  // Two of the codes lie outside Latin-1, a Cyrillic capital and a Polish letter, so the Unicode
  // map is tested beyond the first 256 codes.
  for (uint16_t ch : {u'A', u'g', u'W', u'\u0416', u'\u0105'}) {
    uint32_t gi = d.GetGlyphIndex(ch);
    ASSERT_EQ(gi, FT_Get_Char_Index(ft.face, ch));
    HFontGlyphGrids rec;
    d.GetGlyph(rec, gi);
    // Load flags of 0 mean FreeType's default hinting. The bitmaps below can agree byte for byte
    // only if the driver's glyph is hinted the same way.
    ASSERT_EQ(FT_Load_Glyph(ft.face, gi, 0), 0);
    EXPECT_EQ(rec.advance, ft.face->glyph->advance.x / 64) << ch;
    EXPECT_EQ(rec.left, ft.face->glyph->metrics.horiBearingX / 64) << ch;
    // The record's top counts down from the ascender line, and the subtraction comes before the
    // division. With an ascender of 832 and a bearing of 650 this is 182 / 64 = 2, whereas
    // dividing each first would give 13 - 10 = 3.
    EXPECT_EQ(rec.top, (m.ascender - ft.face->glyph->metrics.horiBearingY) / 64) << ch;
    EXPECT_EQ(rec.height, size);
    ASSERT_EQ(FT_Render_Glyph(ft.face->glyph, FT_RENDER_MODE_NORMAL), 0);
    const FT_Bitmap& bm = ft.face->glyph->bitmap;
    // Rows and pitch must agree before the memcmp, which reads pitch times rows bytes from both
    // buffers.
    ASSERT_EQ(rec.rows, static_cast<int>(bm.rows));
    ASSERT_EQ(rec.pitch, bm.pitch);
    // 256 marks a bitmap with one coverage byte per pixel; one-bit glyphs report 0, as the PCF
    // test shows.
    EXPECT_EQ(rec.grays, 256);
    EXPECT_EQ(0, std::memcmp(rec.bitmap, bm.buffer, static_cast<size_t>(bm.pitch) * bm.rows)) << ch;
  }
}

INSTANTIATE_TEST_SUITE_P(Fonts, FreeTypeDriverMetrics,
                         ::testing::Values(std::make_pair(kDejaVu, 14), std::make_pair(kDejaVu, 20),
                                           std::make_pair(kLiberation, 16)));

TEST(FreeTypeDriver, GlyphsAreRenderedOnceAndShareTheCache) {
  HFreeTypeFontDriver d(kDejaVu, 15);
  // The cache serves the whole process and may already hold glyphs of other drivers, so only the
  // growth from here on is compared.
  size_t before = UCacheSubSystem::Instance().GlyphCount();
  HFontGlyphGrids a, b, space;
  d.GetGlyph(a, d.GetGlyphIndex('Q'));
  d.GetGlyph(b, d.GetGlyphIndex('Q'));
  EXPECT_EQ(a.bitmap, b.bitmap);  // the second came from the cache
  d.GetGlyph(space, d.GetGlyphIndex(' '));
  // A space has no pixels, so its record points at the shared empty bitmap, but it still carries
  // an advance. It also takes a cache entry: the growth of 2 below is 'Q' and the space.
  EXPECT_EQ(space.bitmap, EmptyGlyphBitmap());
  EXPECT_GT(space.advance, 0);
  EXPECT_EQ(UCacheSubSystem::Instance().GlyphCount(), before + 2);
  {
    HFreeTypeFontDriver other(kDejaVu, 15);  // another identity: nothing shared
    HFontGlyphGrids c;
    other.GetGlyph(c, other.GetGlyphIndex('Q'));
    EXPECT_NE(c.bitmap, a.bitmap);
  }
  EXPECT_EQ(UCacheSubSystem::Instance().GlyphCount(), before + 2);  // its glyphs left with it
}

TEST(FreeTypeDriver, VerticalOffsetMovesEveryGlyph) {
  HFreeTypeFontDriver plain(kDejaVu, 14), moved(kDejaVu, 14);
  moved.SetYOffset(3);
  HFontGlyphGrids a, b;
  plain.GetGlyph(a, plain.GetGlyphIndex('H'));
  moved.GetGlyph(b, moved.GetGlyphIndex('H'));
  // The offset is already in the record's top when GetGlyph returns; DrawGlyph then places the
  // pixels by that field.
  EXPECT_EQ(b.top, a.top + 3);
  RecordingExport ra, rb;
  plain.DrawGlyph(&ra, 10, 20, a, 0, 0, 0, 0);
  moved.DrawGlyph(&rb, 10, 20, b, 0, 0, 0, 0);
  ASSERT_EQ(ra.points.size(), rb.points.size());
  // Both glyphs have the same shape and x, so the first recorded point is the same pixel of 'H' in
  // each and differs only in its row.
  EXPECT_EQ(ra.points.begin()->first.second + 3, rb.points.begin()->first.second);
  // An offset from the font-group file far beyond any real one is still
  // added, wrapping into the record's 16-bit field rather than overflowing.
  HFreeTypeFontDriver far(kDejaVu, 14);
  far.SetYOffset(INT32_MAX);
  HFontGlyphGrids c;
  far.GetGlyph(c, far.GetGlyphIndex('H'));
  // A positive top is needed for the sum below to pass INT32_MAX; with 0 the case would not go
  // beyond 32 bits.
  ASSERT_GT(a.top, 0);
  // The expected value is summed in 64 bits and cut to the low 16. INT32_MAX plus a top of 3 is
  // 0x80000002, whose low half is 2, so the result is one less than the plain top.
  EXPECT_EQ(c.top, static_cast<int16_t>(static_cast<int64_t>(INT32_MAX) + a.top));
}

TEST(FreeTypeDriver, MissingFileAnswersEmptyResults) {
  HFreeTypeFontDriver d("/nonexistent/font.ttf", 14);
  EXPECT_FALSE(d.IsValid());
  EXPECT_EQ(d.GetGlyphIndex('A'), 0u);
  HFontGlyphGrids rec;
  // The index is given directly, since the look-up above can only answer 0 here. The record must
  // still come back empty rather than half filled.
  d.GetGlyph(rec, 36);
  EXPECT_EQ(rec.bitmap, nullptr);
  EXPECT_EQ(rec.advance, 0);
  EXPECT_EQ(d.GetAscent() + d.GetLineHeight() + d.GetUnderlinePosition(), 0);
  RecordingExport r;
  // Drawing a record whose bitmap is null has to be harmless, because callers get such records
  // from a driver without a face.
  d.DrawGlyph(&r, 0, 0, rec, 0, 0, 0, 0);
  EXPECT_TRUE(r.points.empty());
}

TEST(FreeTypeDriver, UnloadableGlyphIsEmptyAndNotCached) {
  HFreeTypeFontDriver d(kDejaVu, 14);
  HFontGlyphGrids good, bad;
  d.GetGlyph(good, d.GetGlyphIndex('A'));
  // Counted after 'A' is in the cache, so any later growth could only come from the glyph that
  // fails to load.
  size_t n = UCacheSubSystem::Instance().GlyphCount();
  d.GetGlyph(bad, 0x7FFFFFF);
  EXPECT_EQ(bad.bitmap, nullptr);
  EXPECT_EQ(bad.advance, 0);
  EXPECT_EQ(UCacheSubSystem::Instance().GlyphCount(), n);
}

// The extension is compared without regard to case, and 4 is the answer for whatever is not
// recognised. A name shorter than an extension, such as "tf", must also end there. A trailing
// ".gz" gives way to the extension before it, so "7x14.pcf.gz" is 1, while "a.gz" has nothing left
// to recognise and is 4.
TEST(FreeTypeDriver, KindsByExtension) {
  EXPECT_EQ(HFreeTypeFontDriver::GetFontKind("a.ttf"), 0);
  EXPECT_EQ(HFreeTypeFontDriver::GetFontKind("a.Ttf"), 0);
  EXPECT_EQ(HFreeTypeFontDriver::GetFontKind("A.PCF"), 1);
  EXPECT_EQ(HFreeTypeFontDriver::GetFontKind("a.bdf"), 2);
  EXPECT_EQ(HFreeTypeFontDriver::GetFontKind("a.pfb"), 3);
  EXPECT_EQ(HFreeTypeFontDriver::GetFontKind("a.otf"), 4);
  EXPECT_EQ(HFreeTypeFontDriver::GetFontKind("tf"), 4);
  EXPECT_EQ(HFreeTypeFontDriver::GetFontKind("7x14.pcf.gz"), 1);
  EXPECT_EQ(HFreeTypeFontDriver::GetFontKind("a.bdf.GZ"), 2);
  EXPECT_EQ(HFreeTypeFontDriver::GetFontKind("a.gz"), 4);
}

// A PCF file (FreeType reads the gzip-compressed Debian copy as well) gives
// one-bit glyphs whose bits match FreeType's own bitmap.
TEST(FreeTypeDriver, PcfGlyphsAreOneBit) {
  const char* pcf = "/usr/share/fonts/X11/misc/7x14.pcf.gz";
  HFreeTypeFontDriver d(pcf, 14);
  ASSERT_TRUE(d.IsValid());
  HFontGlyphGrids rec;
  d.GetGlyph(rec, d.GetGlyphIndex('A'));
  EXPECT_EQ(rec.grays, 0);
  EXPECT_EQ(rec.advance, 7);
  RecordingExport r;
  d.DrawGlyph(&r, 0, 0, rec, 0, 0, 0, 0);
  EXPECT_FALSE(r.points.empty());
  // A one-bit glyph has no partly covered pixels, so no other coverage may turn up.
  for (const auto& [pt, c] : r.points) EXPECT_EQ(c, 255);
}

// Type 1: the code page's code goes through the face's Unicode map, so the
// Russian and Polish letters above 0xA0 find their own glyphs.
TEST(PfbFontDriver, LanguageFacePicksCodePageLetters) {
  const ScratchFolder scratch("hal-pfb");
  const std::filesystem::path dir = scratch.Path();
  // One font is copied under three language file names, so whichever file a driver opens, its
  // glyph indices can be compared with those of the single direct face below.
  for (const char* n : {"PfbTimesRu_Regular.pfb", "PfbTimesPo_Regular.pfb", "PfbTimesEu_Regular.pfb"})
    std::filesystem::copy_file(kNimbus, dir / n, std::filesystem::copy_options::overwrite_existing);
  std::string folder = dir.string() + "/";
  DirectFace ft(kNimbus, 14);
  // Language 7 reads codes as ISO 8859-5, where these letters lie 0x360 below Unicode: 0xB0 +
  // 0x360 = 0x0410 and 0xEF + 0x360 = 0x044F. Language 8 follows ISO 8859-2, and language 3 has
  // the euro sign at 0x80.
  struct Case {
    int language;
    uint16_t code;
    uint32_t unicode;
  } cases[] = {{7, 0xB0, 0x0410}, {7, 0xEF, 0x044F}, {8, 0xB1, 0x0105}, {8, 0xA3, 0x0141}, {3, 0x80, 0x20AC}, {3, 'A', 'A'}};
  for (const Case& c : cases) {
    HPfbFontDriver d(folder.c_str(), 14, c.language);
    uint32_t gi = d.GetGlyphIndex(c.code);
    // FreeType answers 0 for a character the face lacks, so without this check two failed look-ups
    // would pass as equal.
    EXPECT_NE(gi, 0u) << c.language << " " << c.code;
    EXPECT_EQ(gi, FT_Get_Char_Index(ft.face, c.unicode));
    EXPECT_EQ(d.GetSelector(), HPfbFontDriver::kLanguageFace);
    EXPECT_EQ(d.GetLineHeight(), d.GetLanguageFace()->GetAscent());
    // A code too large for one byte has no place in these code pages and answers the fixed glyph
    // 63.
    EXPECT_EQ(d.GetGlyphIndex(0x4E2D), 63u);
  }
}

// A GBK lead byte has 190 trail bytes, 0x40 to 0xFE without 0x7F, and a segment holds 256 glyphs.
// The position is (lead - 0x81) * 190 plus the place of the trail. 0x8282 is 190 + 66 - 1 = 255,
// the last glyph of segment 0, and 0x8283 is 256, which opens segment 1. A lead below 0x81 gives
// -1.
TEST(PfbFontDriver, ChineseSegments) {
  EXPECT_EQ(HPfbFontDriver::SegmentOf(0x8140), 0);
  EXPECT_EQ(HPfbFontDriver::GlyphInSegment(0, 0x8140), 0u);
  EXPECT_EQ(HPfbFontDriver::SegmentOf(0x8282), 0);
  EXPECT_EQ(HPfbFontDriver::GlyphInSegment(0, 0x8282), 255u);
  EXPECT_EQ(HPfbFontDriver::SegmentOf(0x8283), 1);
  EXPECT_EQ(HPfbFontDriver::GlyphInSegment(1, 0x8283), 0u);
  EXPECT_EQ(HPfbFontDriver::SegmentOf(0xA180), 23);
  EXPECT_EQ(HPfbFontDriver::GlyphInSegment(23, 0xA180), 255u);
  EXPECT_EQ(HPfbFontDriver::SegmentOf(0xFEFE), 93);
  EXPECT_EQ(HPfbFontDriver::SegmentOf(0x7F41), -1);
  // Every valid GBK code lands at its own position in its segment.
  int n = 0;
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      // 0x7F is not a trail byte, so it is passed over without advancing n; the codes after it
      // move down by one.
      if (trail == 0x7F) continue;
      uint16_t code = static_cast<uint16_t>(lead << 8 | trail);
      ASSERT_EQ(HPfbFontDriver::SegmentOf(code), n / 256) << std::hex << code;
      ASSERT_EQ(HPfbFontDriver::GlyphInSegment(n / 256, code), static_cast<uint32_t>(n % 256)) << std::hex << code;
      ++n;
    }
  }
  // Missing segment files: glyph 0 of the language face.
  HPfbFontDriver d("/nonexistent/", 14, 13);
  EXPECT_EQ(d.GetGlyphIndex(0xB0A1), 0u);
  EXPECT_EQ(d.GetSelector(), HPfbFontDriver::kLanguageFace);
  HFontGlyphGrids rec;
  d.GetGlyph(rec, 0);
  EXPECT_EQ(rec.bitmap, nullptr);
}

TEST(GridFontDriver, EnglishCellsAndReplacement) {
  std::unique_ptr<HGridFontDriver> d(HGridFontManager::Instance().CreateGridDriver(0, 1));
  ASSERT_TRUE(d);
  const uint8_t* base = HGridFontManager::Instance().GetEntry(0, 1).data;
  HFontGlyphGrids a, big, q;
  // Cells start at code 1, so the index is the code less one: 'A' is 65 and gives 64. At 14 bytes
  // a cell, that is the offset 896 checked below.
  EXPECT_EQ(d->GetGlyphIndex('A'), 64u);
  d->GetGlyph(a, 64);
  EXPECT_EQ(a.bitmap, base + 896);
  EXPECT_EQ(a.advance, 7);
  EXPECT_EQ(a.pitch, 1);
  EXPECT_EQ(a.rows, 14);
  d->GetGlyph(big, d->GetGlyphIndex(256));
  d->GetGlyph(q, d->GetGlyphIndex('?'));
  // Code 256 does not fit a single-byte set, so it shares the cell of '?'. Equal pointers show
  // that it is the same cell, not merely a similar one.
  EXPECT_EQ(big.bitmap, q.bitmap);
  EXPECT_EQ(d->GetStrikeOutPosition(), 7);
  EXPECT_EQ(d->GetLineHeight(), 16);
  EXPECT_EQ(d->GetUnderlinePosition(), 16);
  EXPECT_FALSE(d->IsUnicode());
  // Seven columns a row: the lowest bit of each byte is never drawn.
  static const uint8_t kAll[14] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  HGridFontDriver full(GetGridIndexSingleByte, kAll, 1, 7, 14);
  HFontGlyphGrids f;
  full.GetGlyph(f, 0);
  RecordingExport r;
  full.DrawGlyph(&r, 0, 0, f, 0, 0, 0, 0);
  // Of the 112 bits set in the table only 7 * 14 = 98 may reach the sink.
  EXPECT_EQ(r.points.size(), 7u * 14u);
  // A table shorter than the replacement glyph draws nothing for bad codes.
  HFontGlyphGrids none;
  full.GetGlyph(none, 5);
  RecordingExport r2;
  full.DrawGlyph(&r2, 0, 0, none, 0, 0, 0, 0);
  EXPECT_TRUE(r2.points.empty());
}

// The unit marks the texts hold as control codes (square, cube, degree)
// draw in the English grid set as the Latin-1 characters they stand for,
// not as blank cells: a volume's "cm" shows its cube sign.
TEST(GridFontDriver, SymbolCodesDrawTheirSymbols) {
  std::unique_ptr<HGridFontDriver> d(HGridFontManager::Instance().CreateGridDriver(0, 1));
  ASSERT_TRUE(d);
  // Copies the 14 rows so that cells are compared by content; a control code and its Latin-1 twin
  // need not share an address.
  const auto cell = [&](uint16_t code) {
    HFontGlyphGrids g;
    d->GetGlyph(g, d->GetGlyphIndex(code));
    return std::vector<uint8_t>(g.bitmap, g.bitmap + 14);
  };
  const std::vector<uint8_t> blank(14, 0);
  const struct {
    uint16_t code, latin1;
  } marks[] = {{0x1A, 0xB2}, {0x1B, 0xB3}, {0x0C, 0xB0}, {0x06, 0xB1}, {0x18, 0xD7}};
  for (const auto& m : marks) {
    SCOPED_TRACE(m.code);
    // Checked before the comparison with the Latin-1 cell, because two blank cells would be equal
    // as well.
    EXPECT_NE(cell(m.code), blank);
    EXPECT_EQ(cell(m.code), cell(m.latin1));
  }
  EXPECT_EQ(cell(0x01), blank) << "a control code that is no symbol stays blank";
}

// Symbols the cell fonts lack (the check mark that marks a list's default
// row, the dots, the diagonal arrows, the sex signs) are drawn from the
// symbol fonts, in every language's set.
TEST(GridFontDriver, EverySymbolCodeDrawsInEverySet) {
  for (int32_t language : {0, 1, 4}) {
    std::unique_ptr<HGridFontDriver> d(HGridFontManager::Instance().CreateGridDriver(language, 1));
    ASSERT_TRUE(d);
    for (const HTextSymbol& s : kTextSymbols) {
      HFontGlyphGrids g;
      d->GetGlyph(g, d->GetGlyphIndex(s.code));
      SCOPED_TRACE(testing::Message() << "language " << language << ", code " << s.code);
      EXPECT_NE(std::vector<uint8_t>(g.bitmap, g.bitmap + 14), std::vector<uint8_t>(14, 0));
    }
  }
}

// A sink that batches points (the bit-pattern export) holds every pixel of a
// grid glyph once the glyph is drawn: the driver ends each glyph.
TEST(GridFontDriver, BatchingSinkHoldsEachGlyphOnceDrawn) {
  std::unique_ptr<HGridFontDriver> d(HGridFontManager::Instance().CreateGridDriver(0, 1));
  ASSERT_TRUE(d);
  HSinglePtn pattern(nullptr, 0, 0, 0, 64, 32);
  HBitPatternExport sink(&pattern);
  int32_t expected = 0;
  int32_t pen = 0;
  for (char ch : {'A', 'B'}) {
    HFontGlyphGrids g;
    d->GetGlyph(g, d->GetGlyphIndex(static_cast<uint8_t>(ch)));
    // Counts the set bits within the advance, highest bit first: column 0 is mask 0x80 of a row's
    // first byte, and column 6 is mask 0x02.
    int32_t ink = 0;
    for (int32_t r = 0; r < g.rows; ++r)
      for (int32_t c = 0; c < g.advance; ++c) ink += (g.bitmap[r * g.pitch + c / 8] >> (7 - c % 8)) & 1;
    ASSERT_GT(ink, 0);
    d->DrawGlyph(&sink, pen, 0, g, 0, 0, 0, 0);
    expected += ink;
    // Nothing may still be waiting in the sink after DrawGlyph, otherwise the pattern would lack
    // the glyph's last points.
    EXPECT_EQ(sink.Batched(), 0) << ch;
    EXPECT_EQ(pattern.GetPointCount(), expected) << ch;
    // Moving by the full advance keeps the glyphs apart, so the pattern's point count stays the
    // plain sum of their ink.
    pen += g.advance;
  }
}

TEST(GridFontDriver, ChineseDataFileIsBounded) {
  auto& gm = HGridFontManager::Instance();
  // A Chinese cell is 14 rows of 2 bytes, 28 in all, so 27 bytes cannot be a whole number of
  // glyphs.
  EXPECT_FALSE(gm.LoadGridDataBytes(2, 1, std::vector<uint8_t>(27)));  // not whole glyphs
  TempRoot root;
  std::ifstream in(HAL_GRID_CHINESE_FNT, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(bytes.size(), 94u * 94u * 28u);
  root.WriteFile("C:\\Corbanite\\app\\exe\\GridChinese14.fnt", bytes);
  EXPECT_FALSE(gm.LoadGridDataFile(2, 1, "C:\\Corbanite\\app\\exe\\missing.fnt"));
  ASSERT_TRUE(gm.LoadGridDataFile(2, 1, "C:\\Corbanite\\app\\exe\\GridChinese14.fnt"));
  EXPECT_EQ(gm.GetEntry(2, 1).glyphCount, 94 * 94);
  std::unique_ptr<HGridFontDriver> d(gm.CreateGridDriver(2, 1));
  ASSERT_TRUE(d);
  // The table has 94 cells per lead byte, both bytes counting from 0xA1: (0xB0 - 0xA1) * 94 + 0 =
  // 1410, which at 28 bytes a cell is the offset 39480 below.
  EXPECT_EQ(d->GetGlyphIndex(0xB0A1), 1410u);
  // A lead byte below 0xA1 lies outside the table and answers 0, the same index as the table's
  // true first code, 0xA1A1.
  EXPECT_EQ(d->GetGlyphIndex(0x3041), 0u);
  EXPECT_EQ(d->GetGlyphIndex(0xA1A1), 0u);
  HFontGlyphGrids g, far;
  d->GetGlyph(g, 1410);
  EXPECT_EQ(g.bitmap, gm.GetEntry(2, 1).data + 39480);
  // 0xFFFF indexes past the 8836 loaded glyphs: the replacement, in bounds.
  d->GetGlyph(far, d->GetGlyphIndex(0xFFFF));
  // The raw index would be 94 * 94 + 94 = 8930. Cell 62 is used instead, the same index that '?'
  // has in the English set.
  EXPECT_EQ(far.bitmap, gm.GetEntry(2, 1).data + 62 * 28);
  // The ideograph for "middle" has ink.
  HFontGlyphGrids zhong;
  d->GetGlyph(zhong, d->GetGlyphIndex(0xD6D0));
  RecordingExport r;
  d->DrawGlyph(&r, 0, 0, zhong, 0, 0, 0, 0);
  EXPECT_GT(r.points.size(), 10u);
  EXPECT_EQ(gm.CreateGridDriver(3, 1), nullptr);  // no Japanese data
}

TEST(GridFontManager, FacesPickScriptsAtFourteenPixels) {
  EXPECT_EQ(HGridFontManager::LanguageOfFace("GRID_RUSSIAN"), 1);
  // Face names are matched with their case, and a name that does not match answers 0.
  EXPECT_EQ(HGridFontManager::LanguageOfFace("grid_russian"), 0);
  EXPECT_EQ(HGridFontManager::LanguageOfFace("GRID_POLAND"), 4);
  HFontAttribute a;
  a.face = "GRID_ENGLISH";
  // The grid faces exist at 14 pixels only, so the size of 32 is not followed: the ascent stays 14
  // and the advance 7.
  a.size = 32;
  std::unique_ptr<HFontDriver> d(HGridFontManager::Instance().CreateDriver(a, {}));
  ASSERT_TRUE(d);
  EXPECT_EQ(d->GetAscent(), 14);
  HFontGlyphGrids g;
  d->GetGlyph(g, 0);
  EXPECT_EQ(g.advance, 7);
}

}  // namespace
