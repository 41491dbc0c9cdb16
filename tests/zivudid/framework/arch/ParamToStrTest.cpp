/*
 * Checks the converters that turn a parameter value into display text for integers, percentages,
 * switches, strings and floats. Each conversion returns an array the caller must free, or null for
 * no text, and the Text helper handles both.
 */
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>

#include "zivudid/framework/arch/HParamToStr.h"
#include "zivudid/framework/commontool/HTranslate.h"

namespace {

// Takes ownership of a converter's text; "<none>" stands for no text.
std::string Text(char* text) {
  std::unique_ptr<char[]> owned(text);
  return owned ? std::string(owned.get()) : "<none>";
}

TEST(ParamToStr, NumbersAndTheNoValueMarker) {
  // Values from 65536 to 131071 mean "no value" and give an empty text, not null; the neighbours
  // 65535 and 131072 are ordinary numbers.
  HIntToStr ints;
  HPercentToStr percents;
  struct Case {
    intptr_t value;
    std::string asInt, asPercent;
  } cases[] = {
      {65536, "", ""},
      {131071, "", ""},
      {65540, "", ""},
      {65535, "65535", "65535%"},
      {131072, "131072", "131072%"},
      {-5, "-5", "-5%"},
      {50, "50", "50%"},
      {INT32_MIN, "-2147483648", "-2147483648%"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Text(ints.Convert(c.value)), c.asInt) << c.value;
    EXPECT_EQ(Text(percents.Convert(c.value)), c.asPercent) << c.value;
  }
  EXPECT_FALSE(ints.IsTextValue());
  EXPECT_TRUE(ints.IsIntValue());
}

TEST(ParamToStr, BoolTextsAreTranslated) {
  static const char kLanguage[] = "On\0Ein\0Off\0Aus\0";
  LoadDictionary(kLanguage, sizeof kLanguage - 1);
  HBoolToStr onOff("On", "Off");
  EXPECT_EQ(Text(onOff.Convert(7)), "Ein");
  EXPECT_EQ(Text(onOff.Convert(0)), "Aus");
  EXPECT_EQ(Text(onOff.Convert(-1)), "Ein");
  UnloadLanguage();
  // The same converter now gives the untranslated word, so translation happens at each Convert and
  // not at construction.
  EXPECT_EQ(Text(onOff.Convert(1)), "On");
  HBoolToStr missing(nullptr, "Off");
  EXPECT_EQ(Text(missing.Convert(1)), "<none>");
}

TEST(ParamToStr, TextsAreCopiedAndNoneStaysNone) {
  HStrToStr strings;
  EXPECT_TRUE(strings.IsTextValue());
  char source[] = "Linear";
  char* copy = strings.Convert(reinterpret_cast<intptr_t>(source));
  // Changing the source after the conversion shows that the result is a copy.
  source[0] = 'X';
  EXPECT_EQ(Text(copy), "Linear");
  EXPECT_EQ(Text(strings.Convert(0)), "<none>");
  EXPECT_EQ(Text(strings.Convert(reinterpret_cast<intptr_t>(""))), "");
}

TEST(ParamToStr, FloatsShowOneDecimalWithinRange) {
  HFloatToStr floats;
  // Floats go through FloatToStr; the integer entry point gives no text.
  EXPECT_EQ(Text(floats.Convert(12)), "<none>");
  // The accepted range is 0 to 100000 inclusive, and everything outside it, like NaN, shows as
  // "0.0". 3.25 is exact in binary, and the tie rounds to the even digit, 3.2.
  struct Case {
    float value;
    std::string text;
  } cases[] = {
      {3.25f, "3.2"},  {3.26f, "3.3"},   {0.0f, "0.0"},  {-0.5f, "0.0"},
      {100000.0f, "100000.0"}, {100000.5f, "0.0"}, {1e30f, "0.0"},
  };
  for (const Case& c : cases) EXPECT_EQ(Text(floats.FloatToStr(c.value)), c.text) << c.value;
  EXPECT_EQ(Text(floats.FloatToStr(std::numeric_limits<float>::quiet_NaN())), "0.0");
}

}  // namespace
