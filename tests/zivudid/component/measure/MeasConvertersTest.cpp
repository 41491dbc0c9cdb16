// The measurement side's shared value-to-text converters.
#include <gtest/gtest.h>

#include <string>

#include "zivudid/component/measure/HMeasConverters.h"

namespace {

// Looks up codes in the shared converters and compares the text that comes back, one converter and
// code per case. Codes outside a word list, such as 0, 4 and -1 for the location, must give empty
// text, while the on/off converter takes 5 as On just like 1.
TEST(MeasConverters, EachInstanceGivesItsWordsAndNothingOutsideThem) {
  const HMeasConverters& c = MeasConverters();
  EXPECT_EQ(&c, &MeasConverters()) << "one instance for the program";
  const struct {
    const HParamToStr* converter;
    intptr_t value;
    const char* text;
  } cases[] = {
      {&c.location, 1, "Far"}, {&c.location, 2, "Mid"},  {&c.location, 3, "Prox"}, {&c.location, 0, ""},
      {&c.location, 4, ""},    {&c.location, -1, ""},    {&c.side, 1, "Left"},     {&c.side, 2, "Right"},
      {&c.side, 0, ""},        {&c.side, 3, ""},         {&c.wall, 1, "Near"},     {&c.wall, 2, "Far#2"},
      {&c.wall, 3, ""},        {&c.wall, 0, ""},         {&c.seekScreen, 0, ""},   {&c.seekScreen, 1, ""},
      {&c.seekScreen, 7, ""},  {&c.onOff, 1, "On"},      {&c.onOff, 0, "Off"},     {&c.onOff, 5, "On"},
  };
  for (const auto& k : cases) EXPECT_EQ(ConvertedText(*k.converter, k.value), k.text) << k.value;
  // The text converters copy what they are handed, and give nothing for none.
  const char* word = "Mean";
  // For these two the intptr_t carries the address of a text and not a code. That makes 0 the null
  // pointer, and Convert has to answer it with null, not with an empty string.
  for (const HStrToStr* text : {&c.text, &c.secondText}) {
    EXPECT_EQ(ConvertedText(*text, reinterpret_cast<intptr_t>(word)), "Mean");
    EXPECT_EQ(text->Convert(0), nullptr);
  }
}

}  // namespace
