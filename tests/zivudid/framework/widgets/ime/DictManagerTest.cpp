#include <gtest/gtest.h>

#include "DictImage.h"
#include "zivudid/framework/widgets/ime/HDictManager.h"

namespace {
// GBK: 你 C4E3, 泥 C4E0, 好 BAC3, 号 BAC5, 你好 C4E3BAC3, 中 D6D0, 国 B9FA,
// 张 D5C5, 啊 B0A1, 不 B2BB.
const std::vector<std::pair<std::string, std::string>> kPinYin = {
    {"a", "\xB0\xA1"},
    {"bu", "\xB2\xBB"},
    {"hao", "\xBA\xC3 \xBA\xC5"},
    {"ni", "\xC4\xE3 \xC4\xE0"},
    {"ni'hao", "\xC4\xE3\xBA\xC3"},
    {"nian", "\xC4\xEA"},
    {"zha", "\xD4\xFD"},
    {"zhang", "\xD5\xC5"},
    {"zhong", "\xD6\xD0"},
    {"zhong'guo", "\xD6\xD0\xB9\xFA"},
    {"zhuo", "\xD7\xBF"},
    {"zi", "\xD7\xD3"},
};

struct PinYinDict : ::testing::Test {
  void SetUp() override {
    image = MakeDictImage(kPinYin);
    ASSERT_TRUE(dict.Load(image.data(), static_cast<int32_t>(image.size())));
  }
  HWordList Candidates(HSyllableList typed) {
    HWordList words;
    dict.CollectCandidates(typed, words);
    return words;
  }
  std::vector<uint8_t> image;
  HPinYinDictManager dict;
};
}  // namespace

TEST_F(PinYinDict, FindsTheBlockOfTheGreatestKeyNotAboveTheCode) {
  EXPECT_EQ(dict.FindIndex("a"), 0);    // the first key
  EXPECT_EQ(dict.FindIndex("zi"), dict.GetIndexCount() - 1);  // the last key
  EXPECT_EQ(dict.FindIndex("0"), -1);   // before the first key
  EXPECT_EQ(dict.FindIndex("zz"), -1);  // after the last key
  EXPECT_STREQ(dict.GetIndex()[dict.FindIndex("ni'x")].key, "ni");  // between two keys
  EXPECT_STREQ(dict.GetIndex()[dict.FindIndex("nh")].key, "hao");
}

TEST_F(PinYinDict, CandidatesMatchSyllableCountAndInitials) {
  EXPECT_EQ(Candidates({"ni", "hao"}), (HWordList{"\xC4\xE3\xBA\xC3"}));
  EXPECT_EQ(Candidates({"ni"}), (HWordList{"\xC4\xE3", "\xC4\xE0"}));
  EXPECT_EQ(Candidates({"zh", "g"}), (HWordList{"\xD6\xD0\xB9\xFA"}));
  // A bare initial matches the one-syllable lines it begins, not longer ones.
  EXPECT_EQ(Candidates({"zh"}), (HWordList{"\xD4\xFD", "\xD5\xC5", "\xD6\xD0", "\xD7\xBF"}));
  EXPECT_TRUE(Candidates({"zz"}).empty());
  EXPECT_TRUE(Candidates({}).empty());
}

TEST_F(PinYinDict, CandidateListIsCappedAndWordsAreListedOnce) {
  HWordList full(101, "x");
  EXPECT_EQ(dict.CollectCandidates({"ni"}, full), 101);
  EXPECT_EQ(full.size(), 101u);
  HWordList words{"\xC4\xE0"};
  dict.CollectCandidates({"ni"}, words);
  EXPECT_EQ(words, (HWordList{"\xC4\xE0", "\xC4\xE3"}));
}

TEST_F(PinYinDict, ExactWordsAndSyllablesOfACharacter) {
  HWordList words{"old"};
  dict.FindWords("ni'hao", words);
  EXPECT_EQ(words, (HWordList{"\xC4\xE3\xBA\xC3"}));
  dict.FindWords("nihao", words);
  EXPECT_TRUE(words.empty());  // the line's code is written with its apostrophe
  EXPECT_EQ(dict.FindSyllable("a", "\xB0\xA1"), "a");
  EXPECT_EQ(dict.FindSyllable("b", "\xB2\xBB"), "bu");
  EXPECT_EQ(dict.FindSyllable("h", "\xBA\xC5"), "hao");
  EXPECT_EQ(dict.FindSyllable("n", "\xD6\xD0"), "");
  for (const char* no : {"", "z", "ch", "sh", "zh"}) EXPECT_FALSE(HStandardDictManager::IsFullSyllable(no)) << no;
  for (const char* yes : {"zi", "chi", "an"}) EXPECT_TRUE(HStandardDictManager::IsFullSyllable(yes)) << yes;
}

TEST(DictManager, ShapeCodesAreFoundByTheirFirstTwoLetters) {
  const auto image = MakeDictImage({{"gg", "A"}, {"ggll", "B"}, {"ggtt", "C"}, {"gh", "D"}, {"ghtt", "E"}}, 2);
  HWuBiDictManager dict;
  ASSERT_TRUE(dict.Load(image.data(), static_cast<int32_t>(image.size())));
  HWordList words;
  dict.CollectCandidates({"ggt"}, words);
  EXPECT_EQ(words, (HWordList{"C"}));
  words.clear();
  dict.CollectCandidates({"gg"}, words);
  EXPECT_EQ(words, (HWordList{"A", "B", "C"}));
}

TEST(DictManager, DamagedOrEmptyImagesFindNothingAndStayInside) {
  HPinYinDictManager dict;
  EXPECT_FALSE(dict.Load(nullptr, 10));
  const uint8_t empty[2] = {0, 0};
  ASSERT_TRUE(dict.Load(empty, 2));
  HWordList words;
  EXPECT_EQ(dict.CollectCandidates({"ni"}, words), -1);

  // Claims more entries than it holds, an offset past the body, a key
  // without its NUL and a last line without LF.
  std::vector<uint8_t> image = MakeDictImage({{"ni", "\xC4\xE3"}, {"zhong", "\xD6\xD0"}});
  image[0] = 0xFF;
  ASSERT_TRUE(dict.Load(image.data(), static_cast<int32_t>(image.size())));
  EXPECT_LE(dict.GetIndexCount(), (image.size() - 2) / 12);
  dict.CollectCandidates({"ni"}, words);

  image = MakeDictImage({{"ni", "\xC4\xE3"}, {"zhong", "\xD6\xD0"}});
  PutLE32(image.data() + 2 + 12 + 8, 100000);
  for (int i = 0; i < 8; ++i) image[2 + i] = 'n';
  image.pop_back();  // the final LF
  ASSERT_TRUE(dict.Load(image.data(), static_cast<int32_t>(image.size())));
  words.clear();
  EXPECT_EQ(dict.CollectCandidates({"zhong"}, words), -1);
  EXPECT_TRUE(words.empty());
  // The damaged block is reached from the one before it.
  EXPECT_EQ(dict.FindSyllable("zh", "\xD6\xD0"), "zhong");
}
