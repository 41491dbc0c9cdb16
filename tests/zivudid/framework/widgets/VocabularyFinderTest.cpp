// The word at a character, as an edit text selects it: numbers, Latin words
// with the spaces after them, punctuation on its own.
#include <gtest/gtest.h>

#include "zivudid/framework/widgets/HVocabularyFinder.h"

TEST(VocabularyFinder, LatinWordsNumbersAndPunctuation) {
  const struct {
    const char* text;
    int32_t pos, start, end;
  } cases[] = {
      {"foo, bar", 5, 5, 8},      {"foo, bar", 3, 3, 4},  // the comma is a word of its own
      {"foo, bar", 4, 3, 5},                              // the space goes with the comma before it
      {"ab  cd", 0, 0, 4},        {"ab  cd", 2, 0, 4},    {"ab  cd", 3, 0, 4},
      {"(abc  x", 2, 1, 6},       {"(abc  x", 4, 1, 6},
      {"price 12.50 each", 9, 6, 12},                     // a number, with its trailing space
      {"price 12.50 each", 0, 0, 6},
      {"abc123", 1, 0, 3},        {"abc123", 4, 3, 6},    // letters and digits part
      {"hello", 5, 0, 5},                                 // after the last character
      {"a_b^c", 0, 0, 5},                                 // not delimiters
      {"  x", 0, 0, 2},                                   // spaces at the start: only them
      {"", 0, 0, 0},
  };
  for (const auto& c : cases) {
    int32_t start = -1, end = -1;
    HVocabularyFinder::Instance().FindWord(c.text, c.pos, nullptr, start, end);
    EXPECT_EQ(start, c.start) << '"' << c.text << "\" at " << c.pos;
    EXPECT_EQ(end, c.end) << '"' << c.text << "\" at " << c.pos;
  }
}

TEST(VocabularyFinder, ChineseWithoutItsStrategyIsOneCharacterAtATime) {
  HVocabularyFinder::SetChineseStrategyMaker(nullptr);
  // ab, then three GBK characters, then a Latin word.
  const char* text = "ab\xC4\xE3\xBA\xC3\xC2\xF0xy";
  int32_t start = 0, end = 0;
  HVocabularyFinder::Instance().FindWord(text, 3, nullptr, start, end);
  EXPECT_EQ(start, 3);
  EXPECT_EQ(end, 4);
  // The Latin word ends where the wider characters begin.
  HVocabularyFinder::Instance().FindWord(text, 0, nullptr, start, end);
  EXPECT_EQ(end, 2);
  HVocabularyFinder::Instance().FindWord(text, 6, nullptr, start, end);
  EXPECT_EQ(start, 5);
}
