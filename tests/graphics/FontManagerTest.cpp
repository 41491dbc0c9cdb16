// Font descriptor, font-group file, font manager, catalogue scan and the
// curve helpers.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>

#include "graphics/src/HCurveHelpers.h"
#include "graphics/src/HFTFontManager.h"
#include "graphics/src/HFontCatalogue.h"
#include "graphics/src/HFontConfig.h"
#include "graphics/src/HGridFontManager.h"
#include "graphics/src/Hfontdesc.h"
#include "support/TempRoot.h"

namespace {

// A fixed-advance face that counts its glyph requests: narrow 7 wide,
// wide 14 wide, line height 16.
class StubDriver : public HFontDriver {
 public:
  explicit StubDriver(int16_t advance, bool unicode = false) : m_advance(advance), m_unicode(unicode) {}
  // The glyph index is the code itself. lastCode keeps its low 16 bits, so a test can see which
  // code the descriptor asked for after any substitution.
  uint32_t GetGlyphIndex(uint32_t code) override {
    lastCode = code;
    return code;
  }
  HFontGlyphGrids& GetGlyph(HFontGlyphGrids& out, uint32_t glyph) override {
    // The caller may pass a record that still holds an earlier glyph; resetting it leaves only the
    // advance and height set, with no bitmap.
    out = HFontGlyphGrids{};
    out.advance = m_advance;
    out.height = 14;
    return out;
  }
  // Notes just the pen position and never touches the sink, which is why the tests can draw with a
  // null one.
  void DrawGlyph(HPointExport*, int32_t x, int32_t, const HFontGlyphGrids&, int32_t, int32_t, int32_t,
                 int32_t) override {
    drawnAt.push_back(x);
  }
  void SetSize(int32_t, int32_t) override {}
  int32_t GetLineHeight() override { return 16; }
  int32_t GetAscent() override { return 12; }
  int32_t GetDescent() override { return 2; }
  int32_t GetUnderlinePosition() override { return 14; }
  int32_t GetUnderlineThickness() override { return 1; }
  int32_t GetStrikeOutPosition() override { return 7; }
  int32_t GetStrikeOutThickness() override { return 1; }
  bool IsUnicode() override { return m_unicode; }
  uint16_t lastCode = 0;
  std::vector<int32_t> drawnAt;

 private:
  int16_t m_advance;
  bool m_unicode;
};

class Descriptor : public ::testing::Test {
 protected:
  void SetUp() override {
    d.SetNarrowFace(0, &narrow);
    d.SetWideFace(1, &wide);
    d.SetCodec(&gbk);
  }
  // The descriptor is given plain pointers to the codec and the faces. They are declared before
  // it, so they are destroyed after it.
  HGB18030Codec gbk;
  StubDriver narrow{7}, wide{14};
  HFontDescriptor d;
};

TEST_F(Descriptor, MeasuresEachCharacterWithItsWidthClass) {
  // 'a' and 'b' are one byte each and use the narrow face; 0xB9 0xFA is one GBK character and uses
  // the wide one.
  HTextExtent e = d.GetTextExtent("ab\xB9\xFA");
  EXPECT_EQ(e.width, 7 + 7 + 14);
  // The text height is 14, not the face's line height of 16.
  EXPECT_EQ(e.height, 14);
  EXPECT_EQ(d.GetTextExtent(static_cast<const char*>(nullptr)).width, 0);
  EXPECT_EQ(d.GetTextExtent("ab\xB9\xFA", 3).width, 28);  // a wide char starting in range counts whole
  HISO8859_2Codec latin2;
  d.SetCodec(&latin2);
  EXPECT_EQ(d.GetTextExtent("ab\xB9\xFA").width, 28);  // single-byte codec: never the wide face
}

TEST_F(Descriptor, DrawSkipsLineBreaksAndTabsDrawAsSpaces) {
  StubDriver* n = &narrow;
  HTextExtent e = d.DrawText(nullptr, 100, 0, "A\nB");
  // The line break is neither drawn nor given any width: 'B' follows 'A' at 100 + 7.
  EXPECT_EQ(e.width, 14);
  EXPECT_EQ(n->drawnAt, (std::vector<int32_t>{100, 107}));
  d.DrawText(nullptr, 0, 0, "\t");
  EXPECT_EQ(n->lastCode, 32);
  d.GetTextExtent("\t");
  // Only drawing turns a tab into a space (32); measuring asks the face for code 9 unchanged.
  EXPECT_EQ(n->lastCode, 9);
  EXPECT_EQ(d.DrawText(nullptr, 0, 0, "").width, 0);
}

TEST_F(Descriptor, MeasureWrapped) {
  int16_t w, h;
  // The arguments are the line width, the height limit, the text and the gap between lines. The
  // height is 16 per line plus the gap between neighbours, and even empty text counts as one line.
  // A closing line break opens another line, so "A\n" gives 2 * 16 + 2 = 34.
  d.MeasureWrapped(100, 1000, "", 2, w, h);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 16);
  d.MeasureWrapped(100, 1000, "A\n", 2, w, h);
  EXPECT_EQ(w, 7);
  EXPECT_EQ(h, 2 * 16 + 2);
  d.MeasureWrapped(100, 1000, "\n\n", 2, w, h);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 3 * 16 + 2 * 2);
  // "abcd efgh" in 40 pixels: the second word wraps.
  d.MeasureWrapped(40, 1000, "abcd efgh", 0, w, h);
  // The space stays on the first line and counts in its width: five characters of 7 make 35.
  EXPECT_EQ(w, 35);
  EXPECT_EQ(h, 32);
  // A word wider than the line splits by characters; one character wider
  // than the line still gets a line of its own and the loop ends.
  d.MeasureWrapped(20, 1000, "abcdef", 0, w, h);
  // Two characters of 7 fit into 20 pixels and a third would need 21, so six letters make three
  // lines of 14.
  EXPECT_EQ(w, 14);
  EXPECT_EQ(h, 48);
  d.MeasureWrapped(3, 1000, "ab", 0, w, h);
  EXPECT_EQ(w, 7);
  EXPECT_EQ(h, 32);
  // Stops once the next line's top lies below the height.
  d.MeasureWrapped(7, 20, "aaaaaaaa", 0, w, h);
  // Eight one-letter lines would need 128. Measuring ends at three, so the result can still exceed
  // the limit passed in: 48 against 20.
  EXPECT_EQ(h, 32 + 16);
}

TEST_F(Descriptor, UnicodeFacesGetDisplayCodes) {
  StubDriver uni(7, true);
  d.SetNarrowFace(0, &uni);
  d.SetNarrowUnicode(true);
  // A Unicode face cannot be asked for the text's own control codes, so 0x07 is turned into
  // U+2264, the less-or-equal sign, before the look-up.
  d.GetGlyph("\x07");
  EXPECT_EQ(uni.lastCode, 0x2264);
  EXPECT_EQ(d.GetGlyph("\n").advance, 0);
}

TEST(DescriptorUnbound, ReportsAndDrawsNothing) {
  HFontDescriptor d;
  EXPECT_EQ(d.GetTextExtent("abc").width, 0);
  EXPECT_EQ(d.GetGlyph("a").advance, 0);
  // -1 stands for "no face bound", so it cannot be mistaken for a font id.
  EXPECT_EQ(d.GetNarrowId(), -1);
  EXPECT_FALSE(d.HasUnderline());
}

TEST(FontConfig, ParsesGroupLines) {
  std::string name;
  HFontAttribute n, w;
  ASSERT_TRUE(HFontConfig::ParseLine(
      "System,{GRID_ENGLISH,14,1,0,0,0,0,0,0},{GRID_SIM_CHINESE,14,1,0,0,0,0,0,0},{0}\r\n", name, n, w));
  EXPECT_EQ(name, "System");
  EXPECT_EQ(n.face, "GRID_ENGLISH");
  EXPECT_TRUE(n.bold);
  EXPECT_FALSE(n.italic);
  EXPECT_EQ(w.face, "GRID_SIM_CHINESE");
  EXPECT_TRUE(n.offsetGiven);
  // A flag of "00" reads as off and "x" as on. The offset is the sum of three numbers: the last
  // field of each face, 1 and 2, and the closing group, 3.
  ASSERT_TRUE(HFontConfig::ParseLine("Menu,{Arial,16,00,x,,1,0,0,1},{SimSun,16,1,0,0,0,0,0,2},{3}", name, n, w));
  EXPECT_FALSE(n.bold);
  EXPECT_TRUE(n.italic);
  EXPECT_TRUE(n.underline);
  EXPECT_EQ(n.offset, 1 + 2 + 3);
  EXPECT_TRUE(n.offsetGiven);
  // With a single face in the line the wide font is a copy of the narrow one. As the closing group
  // is absent, offsetGiven stays false, which tells a missing offset from a written 0.
  ASSERT_TRUE(HFontConfig::ParseLine("One,{Arial,12,0,0,0,0,0,0,0}", name, n, w));
  EXPECT_EQ(w, n);
  EXPECT_FALSE(n.offsetGiven);
  EXPECT_FALSE(HFontConfig::ParseLine("no group here", name, n, w));
  // A line cut off before its closing brace still parses, and a size too large for 32 bits stops
  // at INT32_MAX instead of wrapping.
  EXPECT_EQ(HFontConfig::ParseLine("A,{F,99999999999999,1", name, n, w), true);
  EXPECT_EQ(n.size, INT32_MAX);
}

TEST(FontConfig, FileSkipsHeaderAndLaterLinesWin) {
  TempRoot root;
  root.WriteFile("C:\\cfg\\FontGroup.txt",
                 "comment\nthis is a FontConfig file\nOne,{Arial,12,0,0,0,0,0,0,0}\n"
                 "one,{Tahoma,11,0,0,0,0,0,0,0}\nOne,{Times,20,1,0,0,0,0,0,0}\n");
  HFontConfig& cfg = HFontConfig::Instance();
  // The configuration is one shared instance, so groups left by another test are dropped first,
  // and this test's own at the end.
  cfg.Clear();
  cfg.Load("C:\\cfg\\FontGroup.txt");
  // Group names are case-sensitive: "One" and "one" are two groups, and the third line replaces
  // the first instead of adding to it. The two heading lines add nothing.
  EXPECT_EQ(cfg.GroupCount(), 2u);
  EXPECT_EQ(cfg.GetEnglishFont("One").face, "Times");
  EXPECT_EQ(cfg.GetEnglishFont("one").face, "Tahoma");
  HFontAttribute def = cfg.GetChineseFont("Nowhere");
  EXPECT_EQ(def.face, "GRID_SIM_CHINESE");
  EXPECT_EQ(def.size, 14);
  EXPECT_TRUE(def.bold);
  cfg.Load("C:\\cfg\\missing.txt");
  // A file that cannot be read leaves the groups loaded before it in place.
  EXPECT_EQ(cfg.GroupCount(), 2u);
  cfg.Clear();
}

// A manager over a hand-made library whose factory makes stub faces.
class TestManager : public HFontManager {
 public:
  // Arial has size 0 and serves any size, while the grid face is fixed at 14 and bold. The tests
  // below know them as library entries 0 and 1.
  TestManager() {
    m_library[{"Arial", "", 0, false, false, false}] = "arial.ttf";
    m_library[{"GRID_ENGLISH", "", 14, true, false, true}] = "";
  }
  // Counting the calls shows whether a request was served by an existing driver or made a new one.
  HFontDriver* CreateDriver(HFontAttribute a, FontLibParam) override {
    ++created;
    lastSize = a.size;
    return new StubDriver(7);
  }
  int created = 0;
  int lastSize = 0;
};

TEST(FontManager, SharesDriversAndCountsReferences) {
  TestManager m;
  HFontDescriptor a, b;
  HFontAttribute req;
  req.face = "arial";  // case does not matter
  req.size = 12;
  EXPECT_TRUE(m.LoadFont(req, &a));
  EXPECT_TRUE(m.LoadFont(req, &b));
  EXPECT_EQ(m.created, 1);
  int32_t id = a.GetNarrowId();
  EXPECT_EQ(id, b.GetWideId());
  // A single font request binds the driver as both the narrow and the wide face, so each
  // descriptor holds two references and two descriptors hold four.
  EXPECT_EQ(m.GetCount(id), 4);
  EXPECT_EQ(a.GetHeight(), 14);
  m.ReleaseFont(&a);
  EXPECT_EQ(m.GetCount(id), 2);
  m.ReleaseFont(&b);
  EXPECT_EQ(m.GetCount(id), 0);
  // A driver nobody refers to stays loaded for later requests; it goes only when a purge removes
  // it, and Purge returns how many went.
  EXPECT_TRUE(m.IsLoaded(id));
  EXPECT_EQ(m.Purge(-5), 1);
  EXPECT_FALSE(m.IsLoaded(id));
}

TEST(FontManager, DistanceRulesAndIds) {
  TestManager m;
  HFontAttribute a;
  a.face = "GRID_ENGLISH";
  a.size = 16;
  a.bold = true;
  EXPECT_EQ(m.LoadFontLib(a, a, nullptr), 1);  // fixed-size entry at distance 2
  a.size = 17;
  EXPECT_EQ(m.LoadFontLib(a, a, nullptr), 1);
  // Kind 0 turns the request down although the face and the distance of 3 are the same as before.
  a.kind = 0;
  EXPECT_EQ(m.LoadFontLib(a, a, nullptr), -1);
  HFontAttribute o;
  o.offset = -3;
  // The mask covers bits 5 to 9 of the id: the offset's size starts at bit 5, and bit 9 is set for
  // a positive offset. So -3 gives 96 and +3 gives 96 + 512 = 608.
  EXPECT_EQ(HFontManager::ComposeFontId(0, o) & 0x3E0, 3 << 5);
  o.offset = 3;
  EXPECT_EQ(HFontManager::ComposeFontId(0, o) & 0x3E0, (3 << 5) | (1 << 9));
  HFontAttribute s;
  s.face = kScaledFaceName;
  s.size = 20;
  // Changes the request in place: size 20 becomes 26, and paramA is set along with it.
  HFontManager::AdjustScaledFace(s);
  EXPECT_EQ(s.size, 26);
  EXPECT_EQ(s.paramA, 17);
}

// Sizes and offsets reach the manager from the font-group file unchecked;
// the most extreme values still give a distance, an id and a load.
TEST(FontManager, ExtremeRequestsStayDefined) {
  struct Case {
    const char* face;
    int32_t size;
    int32_t offset;
    int32_t index;  // library entry matched; a distance beyond 65535 matches nothing
  };
  const Case cases[] = {
      {"GRID_ENGLISH", INT32_MIN, 0, -1},
      {"GRID_ENGLISH", INT32_MAX, INT32_MIN, -1},
      {"GRID_ENGLISH", 14 + 65534, 0, 1},  // bold differs too: 65535, the last distance that matches
      {"Arial", 12, INT32_MIN, 0},
      {"Arial", 12, INT32_MAX, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.face) + " " + std::to_string(c.size) + " " + std::to_string(c.offset));
    TestManager m;
    HFontAttribute a;
    a.face = c.face;
    a.size = c.size;
    a.offset = c.offset;
    a.kind = 2;  // fixed-size entries first
    EXPECT_EQ(m.LoadFontLib(a, a, nullptr), c.index);
    const int32_t id = m.MakeFontId(a);
    // The sign bit must be right even for INT32_MIN, which has no positive counterpart in 32 bits.
    EXPECT_EQ((id >> 9) & 1, c.offset > 0 ? 1 : 0);
    HFontDescriptor d;
    // The load succeeds exactly in the cases where a library entry matched.
    EXPECT_EQ(m.LoadFont(a, &d), c.index != -1);
    if (c.index != -1) { EXPECT_EQ(d.GetNarrowId(), id); }
  }
  HFontAttribute scaled;
  scaled.face = kScaledFaceName;
  scaled.size = INT32_MAX;
  HFontManager::AdjustScaledFace(scaled);
  // Scaling would push the size past 32 bits, so it stays at the largest value instead of turning
  // negative.
  EXPECT_EQ(scaled.size, INT32_MAX);
}

TEST(FontManager, MissingFaceFallsBackToDefaultGroup) {
  TestManager m;
  HFontDescriptor d;
  HFontAttribute a;
  a.face = "NoSuchFace";
  EXPECT_FALSE(m.LoadFont(a, &d));
  EXPECT_EQ(m.created, 0);
  // BindPair with a wide id that has no driver binds the narrow one twice.
  HFontAttribute arial;
  arial.face = "Arial";
  // Without a descriptor the driver is still created and kept under its id, which is all that
  // BindPair needs.
  m.LoadFont(arial, nullptr);
  int32_t id = m.MakeFontId(arial);
  m.BindPair(id, 12345, &d);
  EXPECT_EQ(d.GetWideId(), id);
  EXPECT_EQ(d.GetWideFace(), d.GetNarrowFace());
}

// A wide face whose file does not open draws nothing: the pair falls back
// to the narrow face for two-byte characters, and no offset is measured on it.
TEST(FTFontManager, AWideFaceThatDoesNotOpenFallsBackToTheNarrowOne) {
  TempRoot root;
  std::ifstream dejavu("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
  root.WriteFile("C:\\fonts\\DEJAVU_REGULAR.TTF", std::string(std::istreambuf_iterator<char>(dejavu), {}));
  root.WriteFile("C:\\fonts\\BROKEN_REGULAR.TTF", "not a font file at all");
  HFTFontManager m("C:\\fonts");
  HFontAttribute narrow, wide;
  narrow.face = "DEJAVU";
  wide.face = "BROKEN";
  narrow.size = wide.size = 14;
  HFontDescriptor d;
  EXPECT_EQ(m.LoadFontPair(narrow, wide, &d), 0);
  ASSERT_NE(d.GetNarrowFace(), nullptr);
  EXPECT_EQ(d.GetWideFace(), d.GetNarrowFace());
  EXPECT_EQ(d.GetWideId(), d.GetNarrowId());
  // The text is one two-byte character, which would go to the wide face; a width above 0 shows
  // that the narrow face really answers for it.
  EXPECT_GT(d.GetTextExtent("\xD6\xD0").width, 0);
  m.ReleaseFont(&d);
}

TEST(FontManager, PurgesUnusedDriversAtFifty) {
  TestManager m;
  // The size is part of what tells drivers apart, so this asks for 60 different ones. No
  // descriptor is bound, so none of them is in use and the manager is free to drop them.
  for (int size = 1; size <= 60; ++size) {
    HFontAttribute a;
    a.face = "Arial";
    a.size = size;
    m.LoadFont(a, nullptr);
  }
  EXPECT_LE(m.CachedCount(), 50u);
}

// A catalogue look-up key: entries are found by name alone.
HFontManager::FontLibParam Key(const char* name) {
  HFontManager::FontLibParam k;
  k.name = name;
  return k;
}

TEST(FontCatalogue, ScansProgramFolder) {
  TempRoot root;
  root.WriteFile("C:\\fonts\\SIMSUN_REGULAR.TTF", "x");
  root.WriteFile("C:\\fonts\\TIMES_BOLDITALIC.ttf", "x");
  root.WriteFile("C:\\fonts\\NOUNDERSCORE.ttf", "x");
  root.WriteFile("C:\\fonts\\ARIAL_BOLD.txt", "x");
  root.WriteFile("C:\\fonts\\pfb\\TIMES_REGULAR.PFB\\PfbTimesEu_Regular.pfb", "x");
  HFontManager::Library lib;
  ASSERT_TRUE(BuildFontCatalogue("C:\\fonts", lib));
  std::set<std::string> names;
  for (const auto& [k, p] : lib) names.insert(k.name);
  // The file without an underscore and the one ending in .txt are left out. The four grid faces
  // are listed although the folder has no files for them.
  EXPECT_EQ(names, (std::set<std::string>{"GRID_ENGLISH", "GRID_POLAND", "GRID_RUSSIAN", "GRID_SIM_CHINESE",
                                          "SIMSUN", "TIMES"}));
  auto simsun = lib.find(Key("SIMSUN"));
  // The alias is the Chinese name of the face in GBK, two characters of two bytes each.
  EXPECT_EQ(simsun->first.alias, "\xCB\xCE\xCC\xE5");
  EXPECT_EQ(simsun->second, "C:\\fonts\\SIMSUN_REGULAR.TTF");
  auto times = lib.find(Key("TIMES"));
  // Entries are found by name, so the later TIMES folder replaces only the path. The key, with the
  // bold and italic flags from TIMES_BOLDITALIC.ttf, stays as first entered.
  EXPECT_TRUE(times->first.bold);
  EXPECT_TRUE(times->first.italic);
  EXPECT_EQ(times->second, "C:\\fonts\\pfb\\TIMES_REGULAR.PFB\\");  // the Type 1 folder came last
  EXPECT_EQ(lib.find(Key("GRID_ENGLISH"))->first.size, 14);
  HFontManager::Library only;
  // A folder path of 257 characters is refused, yet the grid faces are still entered, so the
  // library is usable after a failed scan.
  EXPECT_FALSE(BuildFontCatalogue(std::string(257, 'a').c_str(), only));
  EXPECT_EQ(only.size(), 4u);
  EXPECT_TRUE(IsBoldStyle("TIMES_Bold.pcf"));
  EXPECT_FALSE(IsItalicStyle("TIMES_Bold.pcf"));
  // With nothing before the underscore there is no face name, and the style is not recognised.
  EXPECT_FALSE(IsBoldStyle("_BOLD.ttf"));
}

// End to end: the font-group faces through the catalogue and the grid
// manager, metrics as the drivers report them.
TEST(FTFontManager, GridFacesThroughTheCatalogue) {
  // Without a folder there are no font files to find, so the request has to be met by the built-in
  // grid faces.
  HFTFontManager m(nullptr);
  HFontDescriptor d;
  HFontAttribute a = HFontConfig::NarrowDefault();
  ASSERT_TRUE(m.LoadFont(a, &d));
  ASSERT_NE(d.GetNarrowFace(), nullptr);
  EXPECT_EQ(d.GetHeight(), 14);
  EXPECT_EQ(d.GetTextExtent("Hello").width, 35);
}

TEST(CurveHelpers, QuadrantPoints) {
  // The function allocates the array and the caller frees it; the points are copied out first so
  // they can be compared as pairs.
  auto run = [](int a, int b) {
    HCurvePoint* p = nullptr;
    int n = GetQuadrantPoints(a, b, &p);
    std::vector<std::pair<int, int>> v;
    for (int i = 0; i < n; ++i) v.emplace_back(p[i].x, p[i].y);
    delete[] p;
    return v;
  };
  using V = std::vector<std::pair<int, int>>;
  // The points run from the top of the curve, (0, b), to its right end, (a, 0), without gaps. At x
  // = 2 on radius 5 the true height is 4.58, and the point is put at 5. A width of 0 leaves a
  // straight vertical line.
  EXPECT_EQ(run(5, 5), (V{{0, 5}, {1, 5}, {2, 5}, {3, 4}, {4, 3}, {5, 2}, {5, 1}, {5, 0}}));
  EXPECT_EQ(run(8, 4), (V{{0, 4}, {1, 4}, {2, 4}, {3, 4}, {4, 3}, {5, 3}, {6, 3}, {7, 2}, {8, 1}, {8, 0}}));
  EXPECT_EQ(run(0, 3), (V{{0, 3}, {0, 2}, {0, 1}, {0, 0}}));
}

TEST(CurveHelpers, SplatAndSamples) {
  double x[] = {2.5}, y[] = {3.0};
  HCurvePoint* p = nullptr;
  uint8_t* c = nullptr;
  // Each sample is spread over the four pixels around it. 2.5 lies halfway between columns 2 and
  // 3, so each gets half of 255, cut to 127; 3.0 lies exactly on row 3, so row 4 gets 0.
  ASSERT_EQ(SplatPoints(x, y, 1, &p, &c, true), 4);
  EXPECT_EQ(p[0], (HCurvePoint{2, 3}));
  EXPECT_EQ(p[1], (HCurvePoint{3, 3}));
  EXPECT_EQ(p[2], (HCurvePoint{2, 4}));
  EXPECT_EQ(c[0], 127);
  EXPECT_EQ(c[1], 127);
  EXPECT_EQ(c[2], 0);
  delete[] p;
  delete[] c;
  double x2[] = {1.0, 1.0}, y2[] = {1.0, 1.0};
  // Two samples on the same spot share their four pixels, hence 4 points and not 8. The coverage
  // stays at 255, where a plain 8-bit sum of 510 would wrap to 254.
  ASSERT_EQ(SplatPoints(x2, y2, 2, &p, &c, true), 4);
  EXPECT_EQ(c[0], 255);
  delete[] p;
  delete[] c;
  double *xs = nullptr, *ys = nullptr;
  // With both axes 0 there is nothing to sample, and the output pointers are left null.
  EXPECT_EQ(BuildQuarterSineTable(0, 0, &xs, &ys), 0);
  EXPECT_EQ(xs, nullptr);
  ASSERT_EQ(BuildQuarterSineTable(3, 5, &xs, &ys), 8);
  EXPECT_DOUBLE_EQ(xs[0], 0.0);
  EXPECT_NEAR(ys[0], 5.0, 0.01);
  delete[] xs;
  delete[] ys;
  float ctl[] = {0, 1, 0};
  // Degree 2 takes three control values, weighted 0.25, 0.5 and 0.25 at the middle: 0.5 * 1 = 0.5.
  EXPECT_FLOAT_EQ(EvaluateBezier(2, ctl, 0.5f), 0.5f);
  float out[5];
  EXPECT_EQ(SampleBezier(2, 4, ctl, out), 2);
  // Four steps write five samples, both ends included, so the buffer needs one more place than the
  // step count. The last sample is the last control value.
  EXPECT_FLOAT_EQ(out[4], 0.0f);
  EXPECT_EQ(SampleBezier(2, -1, ctl, out), -1);
}

}  // namespace
