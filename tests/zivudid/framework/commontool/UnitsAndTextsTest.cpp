/*
 * Pins down the exact results of free helper functions that convert units, format numbers, and
 * check or rewrite short texts and paths. Each test calls a helper directly and compares the
 * returned value, the text left in a caller's buffer, or both. Many calls share one buffer within
 * a test, so each expectation has to follow its own call at once. Expected texts are compared to
 * the last byte, which fixes rounding, cutting and odd return values as part of the contract. Two
 * settings hold for the whole process, the picture quality and the code page, and the tests that
 * change them put a value back at the end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "zivudid/framework/commontool/HStringUtil.h"
#include "zivudid/framework/commontool/HToolkit.h"
#include "zivudid/component/patient/database/HDBText.h"
#include "zivudid/framework/commontool/HUnits.h"
#include "zivudid/framework/commontool/HWideText.h"
#include "zivudid/peripheral/file/HFileText.h"

namespace {

// The arguments are source unit, value, target unit. An unknown target or one of another quantity
// gives 0, but a source id of zero or less means "no unit" and hands the value back unchanged, so
// 0 and -3 both return 5.
TEST(Units, Conversions) {
  EXPECT_FLOAT_EQ(ConvertUnit(3002, 25, 3001), 2.5f);
  EXPECT_FLOAT_EQ(ConvertUnit(3004, 1, 3002), 304.8f);
  EXPECT_FLOAT_EQ(ConvertUnit(8003, 1, 8001), 453.5924f);
  EXPECT_FLOAT_EQ(ConvertUnit(18000, 5, 6000), 0.0f);  // volumes of two blocks
  EXPECT_FLOAT_EQ(ConvertUnit(3002, 5, 0), 0.0f);
  EXPECT_FLOAT_EQ(ConvertUnit(3002, 5, 3999), 0.0f);
  EXPECT_FLOAT_EQ(ConvertUnit(0, 5, 3001), 5.0f);
  EXPECT_FLOAT_EQ(ConvertUnit(-3, 5, 3001), 5.0f);
  EXPECT_FLOAT_EQ(ConvertUnit(21001, 2, 21000), 14.0f);
  int32_t whole = 0;
  float rest = 0;
  // Twelve of unit 3003 make one of 3004, so 70 splits into 5 whole and 10 left over.
  SplitLengthUnits(3003, 70, 3004, whole, 3003, rest);
  EXPECT_EQ(whole, 5);
  EXPECT_NEAR(rest, 10.0f, 1e-4);
  SplitLengthUnits(8001, 1000, 8003, whole, 8004, rest);  // 1000 g = 2 lbs 3.27 oz
  EXPECT_EQ(whole, 2);
  EXPECT_NEAR(rest, 3.2739f, 1e-3);
  // The whole part of 1e30 does not fit an int32_t, and the call then writes 0. The variable still
  // held 2 from the split before, so the 0 is proof of a write.
  SplitLengthUnits(3002, 1e30f, 3002, whole, 3002, rest);
  EXPECT_EQ(whole, 0);
}

TEST(Units, BasesAndIteration) {
  // Having a convertible partner does not give a unit a base: 21001 converts to 21000 above, yet
  // its base is 0, the same answer as for the unknown id 999.
  EXPECT_EQ(GetUnitBase(21001), 0);
  EXPECT_EQ(GetUnitBase(18001), 18000);
  EXPECT_EQ(GetUnitBase(3004), 3000);
  EXPECT_EQ(GetUnitBase(999), 0);
  EXPECT_EQ(GetUnitBase(17002), 17000);
  EXPECT_TRUE(IsUnitOfBase(3004, 3000));
  EXPECT_FALSE(IsUnitOfBase(4000, 3000));
  // Next must be called before the first Id. The ids come in table order, not sorted by number, so
  // the expected list must keep this order.
  UnitIterator lengths(3000);
  std::vector<int32_t> ids;
  while (lengths.Next()) ids.push_back(lengths.Id());
  EXPECT_EQ(ids, (std::vector<int32_t>{3002, 3001, 3000, 3004, 3003}));
  UnitIterator all;
  int n = 0;
  // Without a base the iterator walks the whole table but leaves out 19000, which is why 68 steps
  // go with a table of 69 entries.
  while (all.Next()) {
    EXPECT_NE(all.Id(), 19000);
    ++n;
  }
  EXPECT_EQ(n, 68);
  EXPECT_EQ(UnitTableSize(), 69);
}

TEST(Units, TextsCarryTheSpecialBytes) {
  char b[32];
  // The value is converted first and then printed with the decimals of the target unit: 25 becomes
  // 2.5 and is shown as 2.50.
  FormatValueWithUnit(25, 3002, 3001, b, sizeof b);
  EXPECT_STREQ(b, "2.50cm");
  // The unit text ends in a control byte directly after the letters, and 1.5 times 10000 is
  // printed without any digit grouping.
  FormatValueWithUnit(1.5f, 2000, 2002, b, sizeof b);
  EXPECT_STREQ(b, "15000.00cm\x1A");
  FormatValueWithUnit(2, 6000, 6001, b, sizeof b);
  EXPECT_STREQ(b, "2000.0mm\x1B");
  FormatValueWithUnit(-45.4f, 12000, 12000, b, sizeof b);
  EXPECT_STREQ(b, "-45\x0C");
  // A size of 6 leaves room for five characters and the terminator, so the text is cut inside the
  // number and the unit is lost.
  FormatValueWithUnit(3, 7000, 7003, b, 6);
  EXPECT_STREQ(b, "0.000");
  EXPECT_STREQ(GetUnitName(4003), "lbs/in\x1A");
  EXPECT_STREQ(GetUnitName(1001), "oz/in\x1B");
  EXPECT_EQ(GetUnitDecimals(2003), 0);
  EXPECT_FLOAT_EQ(GetUnitMinimum(5000), -99.999f);
  EXPECT_FLOAT_EQ(GetUnitMaximum(7003), 0.099999f);
}

TEST(NumberText, FormatFloat) {
  // Halves round away from zero (1.5 gives 2, 0.05 gives 0.1) and carries run into the whole part
  // (0.96 gives 1.0). A negative value that rounds to nothing loses its sign with two decimals,
  // but -0.3 with none keeps it as "-0". Asking for 12 decimals yields ten, and 3e9 shows that the
  // whole part may exceed 32 bits.
  struct Case {
    double v;
    int d;
    const char* text;
  } cases[] = {{2.346, 2, "2.35"},  {-2.346, 2, "-2.35"}, {-0.001, 2, "0.00"}, {0.96, 1, "1.0"},
               {0.05, 1, "0.1"},    {1.5, 0, "2"},        {-0.3, 0, "-0"},     {12, 3, "12.000"},
               {0.0123, 12, "0.0123000000"},              {-0.05, 2, "-0.05"}, {0.001, 3, "0.001"},
               {3e9, 1, "3000000000.0"},                  {-1.0, 2, "-1.00"},  {0.0951, 2, "0.10"}};
  char b[64];
  for (const Case& c : cases) {
    ASSERT_NE(FormatFloat(c.v, c.d, sizeof b, b), nullptr);
    EXPECT_STREQ(b, c.text) << c.v << " " << c.d;
  }
  EXPECT_EQ(FormatFloat(1.0, 2, 0, b), nullptr);
  EXPECT_EQ(FormatFloat(1.0, 2, 4, nullptr), nullptr);
  // Four bytes hold three characters and the terminator: the finished text 123.46 is cut after
  // "123".
  FormatFloat(123.456, 2, 4, b);
  EXPECT_STREQ(b, "123");
  EXPECT_EQ(FormatFloatString(NAN, 2), "nan");
}

TEST(NumberText, SignificantDigits) {
  char b[32];
  // The count covers digits from the first nonzero one. Places beyond it are filled with zeros
  // before the point (12345 gives 12300), and missing digits are padded after it (5.5 gives 5.50).
  EXPECT_STREQ(FormatSignificant(12345, 3, sizeof b, b), "12300");
  EXPECT_STREQ(FormatSignificant(0.012345, 2, sizeof b, b), "0.012");
  EXPECT_STREQ(FormatSignificant(5.5, 3, sizeof b, b), "5.50");
  EXPECT_STREQ(FormatSignificant(-98765, 2, sizeof b, b), "-99000");
  EXPECT_STREQ(FormatSignificant(0.0, 3, sizeof b, b), "0.00");  // zero ends
  EXPECT_STREQ(FormatSignificant(INFINITY, 3, sizeof b, b), "inf");
  EXPECT_STREQ(FormatSmallValue(0.0123, b), "0.01");
  EXPECT_STREQ(FormatSmallValue(0.456, b), "0.46");
  EXPECT_STREQ(FormatSmallValue(7.891, b), "7.89");
  EXPECT_STREQ(FormatSmallValue(123456.0, b), "1230");  // 123000 in at most four characters
  EXPECT_EQ(IntToText(-45), "-45");
}

TEST(Texts, ChecksAndSql) {
  // The checks differ at the edges: null counts as blank but not as all digits, while an empty
  // text passes as all digits because no character speaks against it.
  EXPECT_TRUE(IsBlankText("   "));
  EXPECT_TRUE(IsBlankText(nullptr));
  EXPECT_FALSE(IsBlankText(" a"));
  EXPECT_TRUE(IsAllDigits(""));
  EXPECT_FALSE(IsAllDigits("12a"));
  EXPECT_FALSE(IsAllDigits(nullptr));
  EXPECT_STREQ(SkipBlanks("  x "), "x ");
  // The value travels in params and only a placeholder enters the SQL text, so the quote needs no
  // escaping. Null is bound as an empty string, and a column name that is not a plain identifier
  // gives an empty condition.
  EXPECT_EQ(SqlEqualsText("Name", "O'Brien").text, "Name=?");
  EXPECT_EQ(SqlEqualsText("Name", "O'Brien").params, std::vector<std::string>{"O'Brien"});
  EXPECT_EQ(SqlEqualsText("Name", nullptr).params, std::vector<std::string>{""});
  EXPECT_EQ(SqlEqualsText("Name='x' OR 1", "v").text, "");
  EXPECT_EQ(SqlEqualsInt("Id", -7), "Id=-7");
  char t[32] = "aaa";
  // Inserted text is not searched again, otherwise replacing "a" by "aa" would never end.
  EXPECT_TRUE(ReplaceAll(t, sizeof t, "a", "aa"));
  EXPECT_STREQ(t, "aaaaaa");
  char small[5] = "aaa";
  // The result needs six characters and a terminator. It does not fit in five bytes, so the call
  // fails and leaves the old text whole instead of a half-replaced one.
  EXPECT_FALSE(ReplaceAll(small, sizeof small, "a", "aa"));
  EXPECT_STREQ(small, "aaa");
  // User wildcards turn into SQL ones (* to %, ? to _), while %, _ and ! typed by the user get a !
  // in front. Three escapes lengthen the text from 10 to 13 characters, so the buffer needs spare
  // room.
  char like[64] = "50%_a*?'x!";
  EXPECT_TRUE(PrepareLikePattern(like, sizeof like));
  EXPECT_STREQ(like, "50!%!_a%_'x!!");
  EXPECT_STREQ(GetSpeciesName(2), "Equine");
  EXPECT_EQ(GetSpeciesName(6), nullptr);
}

TEST(Texts, Hex) {
  // In the low-first form the first digit is the low half of the byte: "5A" is 5 + 10 * 16 = 0xA5.
  EXPECT_EQ(HexPairLowFirstToByte("5A"), 0xA5);
  EXPECT_EQ(HexPairLowFirstToByte(nullptr), 0);
  char out[8] = {};
  ByteToHexLowFirst(out, 0x3C);
  // Reading by an explicit length keeps these checks independent of a terminator after the digits.
  EXPECT_EQ(std::string(out, 2), "C3");
  const uint8_t bytes[3] = {0x01, 0xAB, 0xF0};
  BytesToHex(out, bytes, 3);
  EXPECT_EQ(std::string(out, 6), "01ABF0");
  BytesToHexLowFirst(out, bytes, 3);
  EXPECT_EQ(std::string(out, 6), "10BA0F");
  uint8_t back[3];
  HexToBytesLowFirst(out, back, 3);
  EXPECT_EQ(std::memcmp(back, bytes, 3), 0);
  // Null text clears the target: back[1] held 0xAB from the round trip and must now be 0.
  HexToBytesLowFirst(nullptr, back, 3);
  EXPECT_EQ(back[1], 0);
  EXPECT_TRUE(TestBit(0x80000000u, 31));
  // The bit number wraps at 32, so 33 asks for bit 1, which is set in 2.
  EXPECT_TRUE(TestBit(2, 33));
  EXPECT_FALSE(TestBit(2, 0));
  const uint8_t a[3] = {1, 2, 3}, b[3] = {1, 2, 4};
  EXPECT_TRUE(CompareBytesVerbose(a, a, 3));
  EXPECT_FALSE(CompareBytesVerbose(a, b, 3));
}

TEST(StringHelpers, CaseTrimAndCompare) {
  // The copy belongs to the caller and is released with delete[].
  char* d = DupString("Abc");
  ToUpperInPlace(d);
  EXPECT_STREQ(d, "ABC");
  ToLowerInPlace(d);
  EXPECT_STREQ(d, "abc");
  delete[] d;
  EXPECT_EQ(DupString(nullptr), nullptr);
  char t[] = " \t x y \r\n";
  Trim(t);
  EXPECT_STREQ(t, "x y");
  char blanks[] = "    ";
  Trim(blanks);
  EXPECT_STREQ(blanks, "");
  char r[] = "ab  ";
  TrimRight(r);
  EXPECT_STREQ(r, "ab");
  // The result reads like strcmp and not like a bool: 0 means equal, 1 means different, and null
  // differs from a text.
  EXPECT_EQ(EqualsNoCase("ABC", "abc"), 0);
  EXPECT_EQ(EqualsNoCase("AB", "ABC"), 1);
  // "@" (0x40) and "`" (0x60) differ only in the bit that separates upper and lower case letters,
  // and they count as equal although neither is a letter.
  EXPECT_EQ(EqualsNoCase("@", "`"), 0);
  EXPECT_EQ(EqualsNoCase(nullptr, "a"), 1);
  EXPECT_LT(CompareNoCase("abc", "ABD"), 0);
  EXPECT_EQ(CompareNoCase("abc", "ABC"), 0);
  EXPECT_GT(CompareNoCase("abcd", "ABC"), 0);
  // Exactly the given number of characters must be blank. The x in fourth place is not looked at,
  // while in the two-blank text the terminator in third place makes the answer false.
  EXPECT_TRUE(IsBlank("   x", 3));
  EXPECT_FALSE(IsBlank("  ", 3));
  EXPECT_FALSE(IsBlank("", 1));
  EXPECT_TRUE(IsInvalidTextChar(5));
  EXPECT_FALSE(IsInvalidTextChar(9));
  EXPECT_FALSE(IsInvalidTextChar(13));
  EXPECT_TRUE(IsInvalidTextChar(31));
}

TEST(StringHelpers, Decimal) {
  // Twelve bytes are just enough for the longest result, the eleven characters of -2147483648 and
  // the terminator.
  char b[12];
  EXPECT_STREQ(IntToDecimal(0, b), "0");
  EXPECT_STREQ(IntToDecimal(-45, b), "-45");
  EXPECT_STREQ(IntToDecimal(1000000000, b), "1000000000");
  EXPECT_STREQ(IntToDecimal(-2147483647 - 1, b), "-2147483648");
  EXPECT_STREQ(IntToDecimalAt(b, 2147483647), "2147483647");
  EXPECT_EQ(IntToDecimal(1, nullptr), nullptr);
}

TEST(StringHelpers, Paths) {
  char out[64];
  EXPECT_TRUE(ParentPath("C:\\dir\\file.txt", out, sizeof out));
  EXPECT_STREQ(out, "C:\\dir");
  // The cut is made at the last backslash, so a folder written with a trailing one yields itself
  // and has an empty file name part. Without any backslash the call returns false but still copies
  // the text.
  EXPECT_TRUE(ParentPath("C:\\dir\\", out, sizeof out));
  EXPECT_STREQ(out, "C:\\dir");
  EXPECT_FALSE(ParentPath("file.txt", out, sizeof out));
  EXPECT_STREQ(out, "file.txt");
  EXPECT_FALSE(ParentPath("", out, sizeof out));
  EXPECT_TRUE(FileNamePart("C:\\dir\\", out, sizeof out));
  EXPECT_STREQ(out, "");
  EXPECT_TRUE(FileNamePart("C:\\dir\\a.b", out, sizeof out));
  EXPECT_STREQ(out, "a.b");
  // The return value is the index of the last dot. A dot at index 0 starts a name and not an
  // extension, so ".cfg" stays whole.
  EXPECT_EQ(StripExtension("a.b.c", out, sizeof out), 3);
  EXPECT_STREQ(out, "a.b");
  EXPECT_EQ(StripExtension(".cfg", out, sizeof out), 0);
  EXPECT_STREQ(out, ".cfg");
  EXPECT_EQ(StripExtension(nullptr, out, sizeof out), -1);
  EXPECT_EQ(StripExtension("abc.d", out, 3), 3);  // cut to the buffer
  EXPECT_STREQ(out, "ab");
  EXPECT_TRUE(IsDrivePath("C:", false));
  // The flag admits a dot in the last part, as a file name has. A dot in an earlier part is
  // refused even with the flag set.
  EXPECT_TRUE(IsDrivePath("C:\\dir\\a.txt", true));
  EXPECT_FALSE(IsDrivePath("C:\\a.dir\\x", true));
  EXPECT_FALSE(IsDrivePath("C:\\a.dir", false));
  EXPECT_FALSE(IsDrivePath("1:\\a", false));
  // The name may end right after its dots or be padded with blanks to eight characters, as in a
  // FAT directory entry.
  EXPECT_TRUE(IsDotEntry(".", "   "));
  EXPECT_TRUE(IsDotEntry(".       ", "   "));
  EXPECT_FALSE(IsDotEntry(".x      ", "   "));
  EXPECT_TRUE(IsDotDotEntry("..      ", "   "));
  EXPECT_TRUE(IsDotDotEntry("..", "ext"));
  EXPECT_FALSE(IsDotDotEntry(".       ", "   "));
  EXPECT_FALSE(IsDotEntry(nullptr, "   "));
}

TEST(StringHelpers, ProcessWideAccessors) {
  // The setter returns the value it replaces, which lets the test restore the earlier setting and
  // read back its own 2 in one call.
  int32_t before = SetPictureQuality(2);
  EXPECT_EQ(SetPictureQuality(before), 2);
  EXPECT_EQ(GetCtrlFactory(0), nullptr);
  EXPECT_EQ(GetCtrlFactory(1), nullptr);
}

}  // namespace

namespace {

// The system's bytes become UTF-16 in its code page; bytes the code page
// does not hold give no text.
TEST(WideTexts, TheCodePageDecidesAndInvalidBytesGiveNone) {
  // With the single-byte page 0xC4 becomes one character, while the double-byte page joins 0xB6
  // 0xC1 into one. The literal is split before "1" because the hex escape would otherwise swallow
  // that digit.
  const struct {
    bool gbk;
    const char* text;
    std::u16string wide;
    bool converted;
  } cases[] = {
      {false, "A\xC4z", u"A\u00C4z", true},
      {false, "", u"", true},
      {true, "\xB6\xC1" "1", u"\u8BFB" "1", true},
      {true, "\xB6", u"", false},  // half a character
  };
  for (const auto& c : cases) {
    SetDoubleByteCodePage(c.gbk);
    const std::unique_ptr<char16_t[]> wide = ToWide(c.text);
    // Empty input and failed conversion must stay distinct: the first gives an empty string, the
    // second a null pointer.
    EXPECT_EQ(wide != nullptr, c.converted) << c.text;
    if (wide) {
      EXPECT_EQ(std::u16string(wide.get()), c.wide) << c.text;
    }
  }
  // The code page outlives this test, so the single-byte setting is put back for whatever runs
  // next.
  SetDoubleByteCodePage(false);
  EXPECT_EQ(ToWide(nullptr), nullptr);
}

}  // namespace
