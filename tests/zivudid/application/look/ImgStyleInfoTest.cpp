// The image style table as read from a style file.
#include <gtest/gtest.h>

#include "support/TempRoot.h"
#include "zivudid/application/look/HImgStyleInfo.h"

namespace {

// Writes small style files, loads them into an HImgStyleInfo and checks the numbers it answers by
// section name. Names are found whatever their case, while sizing values have to match exactly.
// Loading reports success as a bool, and a failed load leaves earlier entries usable. The digit
// parser is also tested directly, since it decides what odd margin text turns into.
TEST(ImgStyleInfo, SectionsGiveTheirSevenNumbersWithTheirDefaults) {
  TempRoot root;
  root.WriteFile("C:\\res\\ImgStyle.ini",
                 "[OnlyTile]\r\nSizingType=Tile\r\n"
                 "[Button_Normal]\nLongRadius=8\nShortRadius=4\nSizingType=TrueSize\n"
                 "MarginLeft=12\nMarginTop=3\nMarginRight=5\nMarginBottom=7\n"
                 "[Negative]\nMarginLeft=-3\nSizingType=tile\n");
  HImgStyleInfo table;
  ASSERT_TRUE(table.Load("C:\\res\\ImgStyle.ini"));
  // Left unset on purpose of the test's flow: GetMargins fills all four by reference, even for a
  // section that names no margins.
  int32_t l, t, r, b;
  EXPECT_EQ(table.GetSizingType("OnlyTile"), HImgStyleInfo::TILE);
  table.GetMargins("onlytile", l, t, r, b);
  EXPECT_EQ(l + t + r + b, 0);
  EXPECT_EQ(table.GetLongRadius("OnlyTile"), 0);

  EXPECT_EQ(table.GetLongRadius("button_normal"), 8);
  EXPECT_EQ(table.GetShortRadius("BUTTON_NORMAL"), 4);
  EXPECT_EQ(table.GetSizingType("Button_Normal"), HImgStyleInfo::TRUE_SIZE);
  table.GetMargins("Button_Normal", l, t, r, b);
  EXPECT_EQ(l, 12);
  EXPECT_EQ(t, 3);
  EXPECT_EQ(r, 5);
  EXPECT_EQ(b, 7);

  // Plain digits only: a sign is not a sign, and the sizing names match exactly.
  table.GetMargins("Negative", l, t, r, b);
  // The minus counts as a digit worth '-' - '0' = -3, so "-3" becomes -3 * 10 + 3 = -27.
  EXPECT_EQ(l, -27);
  EXPECT_EQ(table.GetSizingType("Negative"), HImgStyleInfo::STRETCH);

  // Unknown names answer 0; a second load keeps one entry per section.
  EXPECT_EQ(table.GetSizingType("Missing"), 0);
  ASSERT_TRUE(table.Load("C:\\res\\ImgStyle.ini"));
  EXPECT_EQ(table.GetStyleCount(), 3u);
}

TEST(ImgStyleInfo, AFileThatCannotBeReadKeepsTheTable) {
  TempRoot root;
  root.WriteFile("C:\\res\\ImgStyle.ini", "[A]\nLongRadius=2\n");
  HImgStyleInfo table;
  ASSERT_TRUE(table.Load("C:\\res\\ImgStyle.ini"));
  EXPECT_FALSE(table.Load("C:\\res\\Missing.ini"));
  // A null path is refused with false, like a missing file, and neither failure clears the entry
  // read before.
  EXPECT_FALSE(table.Load(nullptr));
  EXPECT_EQ(table.GetLongRadius("A"), 2);
}

TEST(ImgStyleInfo, DigitsAddTheirCodesWithoutOverflow) {
  // Each character adds its code less '0' after the sum is multiplied by ten, so the trailing
  // space in "1 " gives 10 - 16 = -6. Null and empty text give 0.
  struct Case {
    const char* text;
    int32_t value;
  } cases[] = {{"12", 12}, {"", 0}, {nullptr, 0}, {"-3", -27}, {"1 ", 10 + (' ' - '0')}};
  for (const Case& c : cases) EXPECT_EQ(HImgStyleInfo::ParseDigits(c.text), c.value) << (c.text ? c.text : "null");
  HImgStyleInfo::ParseDigits("99999999999999999999");  // wraps; no undefined arithmetic
}

}  // namespace
