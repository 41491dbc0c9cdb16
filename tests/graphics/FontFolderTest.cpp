// The laid-out program folder of the build: catalogue, font groups and every
// driver kind drawing English, Russian, Polish and Chinese text.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>

#include "graphics/src/HFTFontManager.h"
#include "graphics/src/HFontConfig.h"
#include "graphics/src/HGridFontManager.h"
#include "graphics/src/HPfbFontDriver.h"
#include "graphics/src/Hfontdesc.h"
#include "zivudid/peripheral/file/HHostPath.h"

namespace {

// Draws short texts in several languages with the fonts the build lays out, and checks that enough
// distinct pixels and width result. The fixture points the simulated drive at the build's root
// folder and reads the font groups from the source tree. For each case the test sets the language,
// binds a narrow and a wide face to a descriptor, draws into the sink and releases the pair. Root,
// groups and codec are shared by the process, so TearDown puts them back.
class InkExport : public HPointExport {
 public:
  void PutPoint(int32_t x, int32_t y, bool) override { ink.insert({x, y}); }
  std::set<std::pair<int32_t, int32_t>> ink;
};

class FontFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    m_previous = HHostPath::Root();
    HHostPath::SetRoot(std::string(HALCYRA_BINARY_DIR) + "/root");
    std::ifstream in(std::string(HALCYRA_SOURCE_DIR) + "/data/resources/res/font/FontGroup.txt");
    m_groups.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  void TearDown() override {
    HFontConfig::Instance().Clear();
    HCharsetCodecRegistry::Instance().SelectForLanguage(1);
    HHostPath::SetRoot(m_previous);
  }
  std::string m_previous, m_groups;
};

TEST_F(FontFolder, EveryDriverDrawsItsLanguages) {
  HFTFontManager m("C:\\Corbanite\\app\\exe");
  SetFontManager(&m);
  // The "System" group writes Chinese with the grid face, which has no glyphs until this file is
  // loaded.
  ASSERT_TRUE(HGridFontManager::Instance().LoadGridDataFile(2, 1, "C:\\Corbanite\\app\\exe\\GridChinese14.fnt"));
  HFontConfig::Instance().LoadText(m_groups);
  ASSERT_TRUE(HFontConfig::Instance().HasGroup("Menu"));
  struct Case {
    int language;
    const char* group;
    const char* text;
  } cases[] = {
      {1, "System", "Gain \xD6\xD0\xCE\xC4"},   // grid: English and Chinese
      {1, "Menu", "Gain \xD6\xD0\xCE\xC4"},     // TrueType pair
      {7, "Menu", "\xBF\xE0\xD8\xD2\xD5\xE2"},  // Russian in ISO 8859-5
      {8, "Menu", "Za\xBF\xF3\xB3\xE6"},        // Polish in ISO 8859-2
      {7, "System", "\xBF\xE0\xD8\xD2\xD5\xE2"},
  };
  for (const Case& c : cases) {
    m.SetLanguage(c.language);
    HFontDescriptor d;
    m.LoadFontPair(HFontConfig::Instance().GetEnglishFont(c.group), HFontConfig::Instance().GetChineseFont(c.group), &d);
    ASSERT_TRUE(d.IsBound()) << c.group;
    class Both : public InkExport {
     public:
      // Smoothed faces send coverage instead of plain points; both kinds go into the one set, so a
      // pixel counts once however it was put.
      void PutCoveragePoint(int32_t x, int32_t y, uint8_t, bool) override { ink.insert({x, y}); }
    } sink;
    HTextExtent e = d.DrawText(&sink, 0, 0, c.text);
    EXPECT_GT(e.width, 20) << c.group << " " << c.language;
    EXPECT_GT(sink.ink.size(), 40u) << c.group << " " << c.language;
    m.ReleaseFont(&d);
  }
  // The Type 1 folder: Cyrillic codes find Cyrillic glyphs.
  HPfbFontDriver pfb("C:\\Corbanite\\app\\exe\\pfb\\TIMESPFB_REGULAR.PFB\\", 16, 7);
  EXPECT_NE(pfb.GetGlyphIndex(0xB0), 0u);
  // Cyrillic and Latin capital A look alike but are separate glyphs, so equal indices would mean
  // that the code had been taken as Latin.
  EXPECT_NE(pfb.GetGlyphIndex(0xB0), pfb.GetGlyphIndex('A'));
  SetFontManager(nullptr);
}

}  // namespace
