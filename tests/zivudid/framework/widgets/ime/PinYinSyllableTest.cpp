/*
 * Checks how typed pinyin is cut into pieces and how those pieces are compared with full
 * syllables. Splitting comes first, then the comparison of a single piece under three strategies,
 * then HPYComparer, which applies a strategy across whole lists of pieces. A result of 0 means a
 * match throughout, and otherwise only the sign counts. The last test pins the fuzzy rule tables,
 * whose partners explain the fuzzy matches.
 */
#include <gtest/gtest.h>

#include "zivudid/framework/widgets/ime/HPinYinSyllable.h"

namespace {
HSyllableList Split(const char* text) {
  // The leftover entry proves that SplitSyllables replaces the list: "123" and "" must come back
  // empty.
  HSyllableList out{"stale"};
  SplitSyllables(text, out);
  return out;
}
}  // namespace

TEST(PinYinSyllable, SplitsLongestMatchFirstAndStopsAtANonLetter) {
  // The longest match wins, so "xian" stays one piece instead of xi and an, and "zhs" gives zh and
  // s. Letter case is kept, and "li3" ends at the digit.
  const struct {
    const char* text;
    HSyllableList pieces;
  } cases[] = {
      {"zhangsan", {"zhang", "san"}}, {"zhs", {"zh", "s"}},   {"zs", {"z", "s"}},
      {"xian", {"xian"}},             {"Zhang", {"Zhang"}},    {"li3", {"li"}},
      {"zhuangshuang", {"zhuang", "shuang"}}, {"chuang", {"chuang"}}, {"ang", {"ang"}},
      {"v", {"v"}},                   {"123", {}},             {"", {}},
      {"nihao", {"ni", "hao"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Split(c.text), c.pieces) << c.text;
}

TEST(PinYinSyllable, InitialsAndSyllablesIgnoreLetterCase) {
  for (const char* yes : {"Z", "Ch", "sh", "b"}) EXPECT_TRUE(IsInitial(yes)) << yes;
  for (const char* no : {"zh ", "xh", "", "1"}) EXPECT_FALSE(IsInitial(no)) << no;
  // Both "lv" and "lue" count as syllables, but "lve" does not.
  for (const char* yes : {"ZHUANG", "lv", "lue", "a", "zuo"}) EXPECT_TRUE(IsSyllable(yes)) << yes;
  for (const char* no : {"lve", "ui", "zuoo", "", "zz"}) EXPECT_FALSE(IsSyllable(no)) << no;
}

TEST(PinYinSyllable, StrategiesMatchTypedPiecesAgainstSyllables) {
  HNaturalPYCompare natural;
  HFuzzyPYCompare fuzzy;
  HPYNameCompare name;
  // Natural matching needs the whole initial: "c" fails on chang, whose initial is ch. Fuzzy
  // matching need not work both ways: r accepts lan, but l does not accept ran. By name, a piece
  // is a prefix in any letter case, and '_' stands for one character, so "z_a" fits zha in zhang.
  const struct {
    HPYCompareStrategy* strategy;
    const char* piece;
    const char* syllable;
    bool match;
  } cases[] = {
      {&natural, "c", "chang", false}, {&natural, "ch", "chang", true}, {&natural, "zhang", "zhang", true},
      {&natural, "zhang", "zhan", false}, {&natural, "z", "zang", true},
      {&fuzzy, "s", "shan", true},     {&fuzzy, "sh", "san", true},     {&fuzzy, "f", "hu", true},
      {&fuzzy, "r", "lan", true},      {&fuzzy, "l", "ran", false},    {&fuzzy, "n", "lan", true},
      {&name, "ZH", "zhang", true},    {&name, "zha", "zh", false},    {&name, "z_a", "zhang", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.strategy->Compare(c.piece, c.syllable) == 0, c.match) << c.piece << " / " << c.syllable;
  // Plain string order would put "c" before "chang"; the natural strategy answers above 0.
  EXPECT_GT(natural.Compare("c", "chang"), 0);
  EXPECT_GT(natural.Compare("zhang", "zhan"), 0);
}

TEST(PinYinSyllable, ComparerOrdersTypedSyllablesAgainstKeys) {
  HPYComparer byName(new HPYNameCompare);
  EXPECT_TRUE(byName.Equal({"zh", "s"}, {"zhang", "san"}));
  // Lists of different length are never equal by name, even when the pieces present match.
  EXPECT_FALSE(byName.Equal({"zh"}, {"zhang", "san"}));
  EXPECT_TRUE(byName.Equal({}, {}));

  HPYComparer natural(new HNaturalPYCompare);
  const struct {
    HSyllableList typed, key;
    int sign;
  } cases[] = {
      {{"ni", "hao"}, {"ni", "hao"}, 0},  {{"n", "h"}, {"ni", "hao"}, 0},  {{"ni", "h"}, {"ni", "hao"}, 0},
      {{"ni"}, {"ni", "hao"}, -1},        {{"ni", "hao"}, {"ni"}, 1},      {{"ni"}, {"ma"}, 1},
      {{"ni"}, {"pa"}, -1},               {{"n"}, {"pa"}, -1},             {{"n", "h"}, {"ni", "men"}, 1},
  };
  for (const auto& c : cases) {
    const int32_t r = natural.Compare(c.typed, c.key);
    // Reduces the result to -1, 0 or 1, since its size is not fixed. A failure message reads the
    // first entry of both lists, so no row may have an empty one.
    EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.typed[0] << " vs " << c.key[0];
  }
}

TEST(PinYinSyllable, FuzzyRuleTables) {
  const HFuzzyPinYinRules& rules = HFuzzyPinYinRules::Instance();
  EXPECT_EQ(rules.FindInitial("l"), 6);
  EXPECT_STREQ(rules.InitialPartner(6), "n");
  // Partners are directed: r leads to l, but l leads to n. That is why fuzzy "r" matches lan while
  // "l" does not match ran.
  EXPECT_STREQ(rules.InitialPartner(rules.FindInitial("r")), "l");
  EXPECT_EQ(rules.FindFinal("uang"), 9);
  EXPECT_STREQ(rules.FinalPartner(9), "uan");
  EXPECT_EQ(rules.FindInitial("x"), -1);
  EXPECT_EQ(rules.InitialKind("xh"), 2);
  EXPECT_EQ(rules.InitialKind("b"), 0);
  EXPECT_EQ(rules.InitialKind("z"), 1);
  // Unlike IsInitial, this lookup minds letter case, so "Zh" has no initial here.
  EXPECT_EQ(rules.InitialLength("Zh"), 0);
  EXPECT_EQ(rules.InitialLength("zhang"), 2);
  EXPECT_EQ(rules.InitialLength("b"), 1);
}
