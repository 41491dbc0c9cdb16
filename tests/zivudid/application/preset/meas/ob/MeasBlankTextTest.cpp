// Typed names: trailing spaces dropped, names of spaces alone told apart; a
// tab is no blank.
#include <gtest/gtest.h>

#include <string>

#include "zivudid/application/preset/application/meas/HMeasBlankText.h"

namespace {

// Checks two helpers for typed names against tables of input and expected result:
// TrimTrailingBlanks, which cuts the string in place, and IsBlankOnly.
TEST(MeasBlankText, TrailingSpacesAloneAreCut) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"Abc  ", "Abc"}, {"Abc", "Abc"}, {"A b", "A b"}, {"  Abc", "  Abc"}, {"   ", ""},
      {"", ""},         {"A b ", "A b"}, {"Abc\t ", "Abc\t"}, {"Abc \t", "Abc \t"},
  };
  for (const auto& c : cases) {
    std::string t = c.in;
    TrimTrailingBlanks(t);
    EXPECT_EQ(t, c.out) << '"' << c.in << '"';
  }
}

// An empty name is not blank-only: IsBlankOnly wants at least one space and nothing else, so a tab
// among spaces gives false.
TEST(MeasBlankText, OnlySpacesAreBlank) {
  const struct {
    const char* in;
    bool blank;
  } cases[] = {{"", false}, {"   ", true}, {" ", true}, {" a ", false}, {"\t", false}, {" \t ", false}};
  for (const auto& c : cases) EXPECT_EQ(IsBlankOnly(c.in), c.blank) << '"' << c.in << '"';
}

}  // namespace
