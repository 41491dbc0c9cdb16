// The built-in layout values: every key present once, the fixed values the
// interface depends on, a geometry that stays on the 1368 x 768 screen, and
// the layout file overriding them with numbers and references.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

#include "tests/support/TempRoot.h"
#include "zivudid/framework/simulator/HLayoutDefaults.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"

namespace {

std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

class BuiltInLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    Table().Clear();
    Table().Apply(&InstallLayoutDefaults);
  }
  void TearDown() override { Table().Clear(); }
  static HLayoutInfoFile& Table() { return HLayoutInfoFile::Instance(); }
  TempRoot m_root;
};

TEST_F(BuiltInLayout, EveryKeyIsDistinctAndInstalledWithItsValue) {
  const auto table = LayoutDefaults();
  ASSERT_EQ(table.size(), kLayoutDefaultCount);
  ASSERT_EQ(kLayoutDefaultCount, 915u);
  std::set<std::string> keys;
  for (const HLayoutDefault& d : table) {
    ASSERT_NE(d.name, nullptr);
    EXPECT_TRUE(keys.insert(Upper(d.name)).second) << "twice: " << d.name;
    EXPECT_GE(d.value, 0) << d.name;
    EXPECT_TRUE(Table().HasValue(d.name)) << d.name;
    EXPECT_EQ(Table().GetValue(d.name), d.value) << d.name;
  }
  EXPECT_EQ(keys.size(), 915u);
}

TEST_F(BuiltInLayout, FixedValuesOfTheMainScreenKeysAndColours) {
  struct Case {
    const char* key;
    int32_t value;
  } cases[] = {
      {"MUF_FUNC_TOOLBAR_POSI_X", 352},     {"muf_func_toolbar_posi_x", 352},
      {"COLOR_MAIN_LIGHT", 3823991},        {"COLOR_MAIN_HIGHLIGHT", 12175320},
      {"ScanCode_Freeze", 249},             {"ScanCode_Back", 2},
      {"MUF_HSCROLLBAR_HEIGHT", 25},        {"MUF_VSCROLLBAR_WIDTH", 25},
      {"MUF_ClickNodeTBottomMargin", 0},    {"ScrollBar_BlockMargin", 0},
      {"MUF_FOOTER_HEIGHT", 40},            {"MUF_HEADER_HEIGHT", 60},
      {"MUF_DefaultListItemHeight", 24},    {"MENUITEMELEM_DISABLE_FONT_COLOR", 5000268},
      {"RESULTWINDOW_FIX_COLOR", 12175320}, {"KEY_VOLUME_FREQ_HIGH", 800},
      {"MULTIBUTTONBAR_WIDTH", 910},        {"CINEMA__CURSOR_TOOLBAR_MAXWIDTH", 196},
      {"STARTUP_PROGRESS_POSI_Y", 750},     {"STARTUP_PROGRESS_WIDTH", 1368},
  };
  for (const Case& c : cases) EXPECT_EQ(Table().GetValue(c.key), c.value) << c.key;
  // Keys whose values only the layout file gives.
  for (const char* key : {"Widget_Normal_LUBorderColor", "EditText_Normal_Font", "MUF_SCREEN_WIDTH"})
    EXPECT_FALSE(Table().HasValue(key)) << key;
}

// A window of a display format or a position that leaves the screen would be
// clipped or drawn over the panels around the image area.
TEST_F(BuiltInLayout, PositionsAndImageWindowsLieOnTheScreen) {
  const std::regex xKey(".*(_X|StartX|POSI_X)(_[LR])?$"), yKey(".*(_Y|StartY|POSI_Y)(_[LR])?$");
  const std::regex window("(.*)WinStartX(.*)");
  int windows = 0;
  for (const HLayoutDefault& d : LayoutDefaults()) {
    const std::string name = d.name;
    if (std::regex_match(name, xKey)) {
      EXPECT_LT(d.value, 1368) << name;
    }
    if (std::regex_match(name, yKey)) {
      EXPECT_LT(d.value, 768) << name;
    }
    std::smatch m;
    if (!std::regex_match(name, m, window)) continue;
    const std::string w = m[1].str() + "WinWidth" + m[2].str(), h = m[1].str() + "WinHeight" + m[2].str(),
                      y = m[1].str() + "WinStartY" + m[2].str();
    if (!Table().HasValue(w.c_str()) || !Table().HasValue(h.c_str())) continue;
    ++windows;
    EXPECT_GT(Table().GetValue(w.c_str()), 0) << w;
    EXPECT_GT(Table().GetValue(h.c_str()), 0) << h;
    EXPECT_LE(d.value + Table().GetValue(w.c_str()), 1368) << name;
    EXPECT_LE(Table().GetValue(y.c_str()) + Table().GetValue(h.c_str()), 768) << name;
  }
  EXPECT_GE(windows, 30);  // the pairing found the display formats' windows
}

TEST_F(BuiltInLayout, FileValuesOverrideAndReferToBuiltInKeys) {
  m_root.WriteFile("C:\\layout\\product.ini",
                   "[Keys]\n"
                   "ScanCode_Freeze=12\n"
                   "[Sizes]\n"
                   "MUF_HEADER_HEIGHT=MUF_FOOTER_HEIGHT\n"
                   "MUF_VSCROLLBAR_WIDTH=30\n"
                   "MUF_HSCROLLBAR_HEIGHT=muf_vscrollbar_width\n"
                   "Widget_Normal_LUBorderColor=COLOR_MAIN_LIGHT\n"
                   "MUF_MENU_ITEM_HEIGHT=-1\n");
  ASSERT_TRUE(Table().Load("C:\\layout\\product.ini"));
  EXPECT_EQ(Table().GetValue("ScanCode_Freeze"), 12);
  EXPECT_EQ(Table().GetValue("MUF_HEADER_HEIGHT"), 40);  // the built-in footer height
  EXPECT_EQ(Table().GetValue("MUF_VSCROLLBAR_WIDTH"), 30);
  EXPECT_EQ(Table().GetValue("MUF_HSCROLLBAR_HEIGHT"), 30);  // an earlier line of the file
  EXPECT_EQ(Table().GetValue("Widget_Normal_LUBorderColor"), 3823991);
  EXPECT_EQ(Table().GetValue("MUF_MENU_ITEM_HEIGHT"), -1);
  // Keys the file does not name keep their built-in values.
  EXPECT_EQ(Table().GetValue("MUF_FUNC_TOOLBAR_POSI_X"), 352);
  EXPECT_EQ(Table().GetValue("ScanCode_B"), 223);
}

TEST_F(BuiltInLayout, AFileThatCannotBeReadChangesNothing) {
  EXPECT_FALSE(Table().Load("C:\\layout\\absent.ini"));
  m_root.WriteFile("C:\\layout\\folder\\keep.txt", "x");
  EXPECT_FALSE(Table().Load("C:\\layout\\folder"));
  for (const HLayoutDefault& d : LayoutDefaults()) ASSERT_EQ(Table().GetValue(d.name), d.value) << d.name;
}

}  // namespace
