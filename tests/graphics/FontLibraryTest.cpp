// Start-up of the font library from the shipped configuration: the font
// groups and the Chinese grid glyphs are found where the build lays them out.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "graphics/src/HFontConfig.h"
#include "graphics/src/HFontLibrary.h"
#include "graphics/src/HGridFontManager.h"
#include "graphics/src/Hfontdesc.h"
#include "zivudid/framework/simulator/HPainter.h"
#include "src/kernel/HEnvironmentConfig.h"
#include "tests/support/TempRoot.h"

namespace {

std::string ReadHost(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

constexpr const char* kIni = "C:\\Corbanite\\app\\exe\\envconfig.ini";

class FontLibrary : public ::testing::Test {
 protected:
  void SetUp() override { HEnvironmentConfig::Instance().Reset(); }
  void TearDown() override {
    ExitFontLibrary();
    HEnvironmentConfig::Instance().Reset();
  }
  void LoadConfig(const std::string& ini) {
    m_root.WriteFile(kIni, ini);
    HEnvironmentConfig::Instance().SetFile(kIni);
    HEnvironmentConfig::Instance().Load();
  }
  TempRoot m_root;
};

TEST_F(FontLibrary, ShippedConfigurationFindsTheShippedFiles) {
  // The resource folder is packed as C:\Corbanite; the grid data is laid out
  // in the program folder.
  const std::string source = HALCYRA_SOURCE_DIR;
  m_root.WriteFile("C:\\Corbanite\\res\\font\\FontGroup.txt", ReadHost(source + "/data/resources/res/font/FontGroup.txt"));
  m_root.WriteFile("C:\\Corbanite\\app\\exe\\GridChinese14.fnt", ReadHost(HAL_GRID_CHINESE_FNT));
  LoadConfig(ReadHost(source + "/data/root/C/Corbanite/app/exe/envconfig.ini"));

  HFontLibraryState state = InitFontLibrary();
  EXPECT_TRUE(state.fontGroupsRead);
  EXPECT_TRUE(state.chineseGridLoaded);
  ASSERT_NE(GetFontManager(), nullptr);
  EXPECT_TRUE(HFontConfig::Instance().HasGroup("Menu"));
  EXPECT_EQ(HGridFontManager::Instance().GetEntry(2, 1).glyphCount, 94 * 94);
  ASSERT_NE(GetDefaultFontDescriptor(), nullptr);
  EXPECT_FALSE(GetDefaultFontDescriptor()->IsBound());

  // Setting the language binds it in place to "System", so widgets left on
  // the default font have faces to write with; binding again (a language
  // change) gives the last binding back rather than holding it twice.
  HFontDescriptor* defaultFont = GetDefaultFontDescriptor();
  ASSERT_TRUE(BindDefaultFont());
  EXPECT_EQ(GetDefaultFontDescriptor(), defaultFont);
  EXPECT_GT(defaultFont->GetTextExtent("M").width, 0);
  const int32_t held = GetFontManager()->GetCount(defaultFont->GetNarrowId());
  ASSERT_TRUE(BindDefaultFont());
  EXPECT_EQ(GetFontManager()->GetCount(defaultFont->GetNarrowId()), held);

  // Painters write in the "System" group and notices in "Default" (both grid
  // faces in the shipped file): a capital has width, and both go at exit.
  ASSERT_NE(HPainter::GetDefaultFont(), nullptr);
  ASSERT_NE(GetNoticeFont(), nullptr);
  EXPECT_GT(HPainter::GetDefaultFont()->GetCharWidth("M"), 0);
  EXPECT_GT(GetNoticeFont()->GetLineHeight(), 0);

  // A second start-up keeps the first manager.
  HFontManager* first = GetFontManager();
  InitFontLibrary();
  EXPECT_EQ(GetFontManager(), first);

  ExitFontLibrary();
  EXPECT_EQ(GetFontManager(), nullptr);
  EXPECT_EQ(GetDefaultFontDescriptor(), nullptr);
  EXPECT_FALSE(BindDefaultFont());
  EXPECT_EQ(HPainter::GetDefaultFont(), nullptr);
  EXPECT_EQ(GetNoticeFont(), nullptr);
  EXPECT_FALSE(HFontConfig::Instance().HasGroup("Menu"));
}

TEST_F(FontLibrary, AbsentKeysOrFilesLeaveTheDefaults) {
  struct Case {
    const char* ini;
  } cases[] = {
      {"[CONFIG]\n"},
      {"[CONFIG]\nFONTGROUP=\nFNTDATA_PATH=\n"},
      {"[CONFIG]\nFONTGROUP=C:\\none\\FontGroup.txt\nFNTDATA_PATH=C:\\none\\grid.fnt\n"},
  };
  for (const Case& c : cases) {
    HEnvironmentConfig::Instance().Reset();
    LoadConfig(c.ini);
    HFontLibraryState state = InitFontLibrary();
    EXPECT_FALSE(state.fontGroupsRead) << c.ini;
    EXPECT_FALSE(state.chineseGridLoaded) << c.ini;
    // The manager is there all the same, and groups answer their defaults.
    ASSERT_NE(GetFontManager(), nullptr) << c.ini;
    // The default font still binds, to the manager's own faces.
    EXPECT_TRUE(BindDefaultFont()) << c.ini;
    EXPECT_EQ(HFontConfig::Instance().GetEnglishFont("Menu"), HFontConfig::NarrowDefault()) << c.ini;
    ExitFontLibrary();
  }
}

}  // namespace
