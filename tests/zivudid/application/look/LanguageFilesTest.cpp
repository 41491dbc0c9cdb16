// Language files: which file a code picks in the configured folder, and what
// a switch loads, in which order, and what it leaves alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/TempRoot.h"
#include "zivudid/application/look/HLanguageFiles.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/peripheral/file/HFileText.h"
#include "zivudid/peripheral/file/HHostPath.h"

namespace {

TEST(LanguageFiles, CodesPickTheirFilesInTheFolder) {
  LanguageFolder& folder = LanguageFolder::Instance();
  ASSERT_TRUE(folder.SetFolder("D:\\lang\\"));
  struct Case {
    int32_t code;
    const char* maker;
    const char* path;
  } cases[] = {
      {1, "", "D:\\lang\\ustrlib_english.nls"},
      {1, "trevalune medical", "D:\\lang\\trevalune_ustrlib_english.nls"},
      {1, "Trevalune", "D:\\lang\\ustrlib_english.nls"},  // compared case-sensitively
      {4, "trevalune", "D:\\lang\\trevalune_ustrlib_spanish.nls"},
      {2, "trevalune", "D:\\lang\\ustrlib_french.nls"},
      {13, nullptr, "D:\\lang\\ustrlib_chinese.nls"},
      {16, "", "D:\\lang\\ustrlib_swedish.nls"},
      {0, "", ""},
      {17, "", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(folder.FilePath(c.code, c.maker), c.path) << c.code;
}

TEST(LanguageFiles, AFolderWithoutRoomForTheLongestNameIsRefused) {
  LanguageFolder& folder = LanguageFolder::Instance();
  ASSERT_TRUE(folder.SetFolder("C:\\nls"));
  const std::string longest = "\\trevalune_ustrlib_english.nls";
  const std::string fits = "C:\\" + std::string(LanguageFolder::kMaxPath - longest.size() - 3, 'a');
  EXPECT_TRUE(folder.SetFolder(fits));
  EXPECT_EQ(folder.FilePath(1, "trevalune").size(), LanguageFolder::kMaxPath);
  EXPECT_FALSE(folder.SetFolder(fits + "a"));
  EXPECT_EQ(folder.GetFolder(), fits);
  EXPECT_FALSE(folder.SetFolder(""));
}

class LanguageSwitch : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto pair = [](const char* from, const char* to) {
      return std::string(from) + '\0' + to + '\0';
    };
    m_root.WriteFile("C:\\nls\\ustrlib_english.nls", pair("Freeze", "Freeze"));
    m_root.WriteFile("C:\\nls\\ustrlib_chinese.nls", pair("Freeze", "\xB6\xB3\xBD\xE1"));
    m_root.WriteFile("C:\\nls\\ustrlib_french.nls", pair("Freeze", "Geler"));
    LanguageFolder& folder = LanguageFolder::Instance();
    ASSERT_TRUE(folder.SetFolder("C:\\nls"));
    folder.ResetEnglishCache();
    // The cache builder notes the translation it sees while it runs.
    folder.SetEnglishCacheBuilder([this] { m_seen.push_back(Translate("Freeze")); });
    UnloadLanguage();
  }
  void TearDown() override {
    LanguageFolder::Instance().SetEnglishCacheBuilder(nullptr);
    UnloadLanguage();
  }
  TempRoot m_root;
  std::vector<std::string> m_seen;
};

TEST_F(LanguageSwitch, TheFirstSwitchAwayFromEnglishKeepsTheEnglishTextsFirst) {
  ASSERT_TRUE(SetLanguage(13));
  EXPECT_EQ(m_seen, std::vector<std::string>{"Freeze"});
  EXPECT_STREQ(Translate("Freeze"), "\xB6\xB3\xBD\xE1");
  ASSERT_TRUE(SetLanguage(2));
  EXPECT_EQ(m_seen.size(), 1u);  // only the French file this time
  EXPECT_STREQ(Translate("Freeze"), "Geler");
}

// The code page follows the language: Chinese texts are GBK, where the
// trail byte of a character may be a backslash's; a code without a
// language keeps the code page it found.
TEST_F(LanguageSwitch, TheCodePageFollowsTheLanguage) {
  const std::string path = "D:\\\xD6\xD0\x95\x5C.txt";  // the second character's trail byte is 0x5C
  for (auto [code, separator] : {std::pair{13, 2}, {2, 6}, {13, 2}, {17, 2}, {1, 6}, {0, 6}}) {
    SetLanguage(code);
    EXPECT_EQ(StrRChrLocal(path.c_str(), '\\') - path.c_str(), separator) << code;
  }
}

TEST_F(LanguageSwitch, EnglishNeverBuildsTheCacheAndUnknownCodesKeepTheTable) {
  ASSERT_TRUE(SetLanguage(2));
  LanguageFolder::Instance().ResetEnglishCache();
  m_seen.clear();
  ASSERT_TRUE(SetLanguage(1));
  EXPECT_TRUE(m_seen.empty());
  EXPECT_FALSE(LanguageFolder::Instance().HasEnglishCache());
  EXPECT_STREQ(Translate("Freeze"), "Freeze");
  ASSERT_TRUE(SetLanguage(2));
  for (int32_t code : {0, 17, 3}) {  // 3: German has no file here
    EXPECT_FALSE(SetLanguage(code)) << code;
    EXPECT_STREQ(Translate("Freeze"), "Geler") << code;
  }
}

// Every string literal of a source whose text (1 to 60 characters and no
// escape before the mark) ends in "#" and one or two digits ("Far#2"). A hand scan rather than
// a regular expression: std::regex over every source, unoptimised and under
// the sanitizers, took half a minute of this test program's run.
void AddMarkedKeys(const std::string& text, std::set<std::string>& keys) {
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  size_t open = text.find('"');
  while (open != std::string::npos) {
    const size_t close = text.find('"', open + 1);
    if (close == std::string::npos) return;
    const std::string inside = text.substr(open + 1, close - open - 1);
    const size_t n = inside.size();
    const bool twoDigits = n >= 4 && inside[n - 3] == '#' && digit(inside[n - 2]) && digit(inside[n - 1]);
    const bool oneDigit = n >= 3 && inside[n - 2] == '#' && digit(inside[n - 1]);
    const bool marked = n <= 63 && inside.find('\\') == std::string::npos && (twoDigits || oneDigit);
    if (marked) keys.insert(inside);
    // A marked literal is used up with its closing quote; otherwise that
    // quote may open the next one (after an escape, or between literals).
    open = marked ? text.find('"', close + 1) : close;
  }
}

// A key with a "#" and a number is never meant to be read: the shipped
// English file (as the build lays it into the drive tree) gives each such
// key the program's sources use a text without the mark.
TEST(LanguageFiles, TheShippedEnglishFileGivesEveryMarkedKeyOfTheSourcesAPlainText) {
  namespace fs = std::filesystem;
  const std::string previousRoot = HHostPath::Root();
  HHostPath::SetRoot(std::string(HALCYRA_BINARY_DIR) + "/root");
  const bool loaded = LoadLanguageFile("C:\\T7\\app\\exe\\nls\\ustrlib_english.nls");
  HHostPath::SetRoot(previousRoot);
  ASSERT_TRUE(loaded);
  std::set<std::string> keys;
  for (const char* area : {"zivudid", "src", "graphics"}) {
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(HALCYRA_SOURCE_DIR) / area)) {
      const std::string ext = entry.path().extension().string();
      if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
      std::ifstream in(entry.path());
      std::ostringstream text;
      text << in.rdbuf();  // whole, not a character at a time through an iterator
      AddMarkedKeys(text.str(), keys);
    }
  }
  EXPECT_GE(keys.size(), 10u) << "the walk found the sources";
  const std::regex mark("#[0-9]{1,2}$");
  for (const std::string& key : keys) {
    const std::string shown = Translate(key.c_str());
    EXPECT_EQ(shown, std::regex_replace(key, mark, "")) << key;
  }
  UnloadLanguage();
}

}  // namespace
