// Chinese words at the caret, cut from a run of characters by the pinyin
// dictionary through the finder the edit texts use.
#include <gtest/gtest.h>

#include "DictImage.h"
#include "ImeStandIns.h"
#include "src/kernel/HEnvironmentConfig.h"
#include "support/TempRoot.h"
#include "zivudid/framework/widgets/ime/HChnVocabularyFinder.h"

namespace {
// GBK: 你 C4E3, 好 BAC3, 中 D6D0, 国 B9FA, 人 C8CB; 。 A1A3.
constexpr const char* kCharNi = "\xC4\xE3";
constexpr const char* kCharHao = "\xBA\xC3";
constexpr const char* kCharZhong = "\xD6\xD0";
constexpr const char* kCharGuo = "\xB9\xFA";
constexpr const char* kCharRen = "\xC8\xCB";
constexpr const char* kCharStop = "\xA1\xA3";

struct WordFinder : ::testing::Test {
  WordFinder() {
    ConfigurePinYinMap(root, std::string("guo\t") + kCharGuo + "\r\nhao\t" + kCharHao + "\r\nni\t" + kCharNi +
                                 "\r\nren\t" + kCharRen + "\r\nzhong\t" + kCharZhong + "\r\n");
    map = std::make_unique<PinYinMapScope>();
    HVocabularyFinder::SetDictionaryImage(image.data(), static_cast<int32_t>(image.size()));
    InstallChineseWordFinder();
  }
  ~WordFinder() override {
    HVocabularyFinder::SetDictionaryImage(nullptr, 0);
    HVocabularyFinder::SetChineseStrategyMaker(nullptr);
    map.reset();
    HEnvironmentConfig::Instance().Reset();
  }
  static std::pair<int32_t, int32_t> Word(const std::string& text, int32_t pos) {
    int32_t start = -1, end = -1;
    HVocabularyFinder::Instance().FindWord(text.c_str(), pos, nullptr, start, end);
    return {start, end};
  }
  TempRoot root;
  std::unique_ptr<PinYinMapScope> map;
  // 你好 and 中国人 are words; 中国 and 你好中 are not.
  std::vector<uint8_t> image = MakeDictImage({{"ni", kCharNi}, {"nihao", std::string(kCharNi) + kCharHao},
                                              {"zhongguoren", std::string(kCharZhong) + kCharGuo + kCharRen}});
};
}  // namespace

TEST_F(WordFinder, ChineseRunsAreCutIntoDictionaryWords) {
  const std::string five = std::string(kCharNi) + kCharHao + kCharZhong + kCharGuo + kCharRen;
  const std::string punctuated = std::string(kCharNi) + kCharHao + kCharStop + kCharZhong + kCharGuo;
  const struct {
    std::string text;
    int32_t pos;
    std::pair<int32_t, int32_t> word;
  } cases[] = {
      {five, 3, {2, 5}},  {five, 0, {0, 2}},  {five, 5, {2, 5}},  // after the end: the last character
      {punctuated, 2, {2, 3}},                                     // the full stop alone
      {punctuated, 1, {0, 2}},
      {punctuated, 4, {4, 5}},  // 中国 is no word here: one character each
      {"x " + five, 2, {2, 4}},  // the Latin word and the space are not part of the run
      {"x " + five, 0, {0, 2}},
  };
  for (const auto& c : cases) EXPECT_EQ(Word(c.text, c.pos), c.word) << c.pos;
}

TEST_F(WordFinder, WithoutWordsOrWithoutDictionaryEachCharacterStandsAlone) {
  std::string twelve;
  for (int i = 0; i < 12; ++i) twelve += kCharRen;
  EXPECT_EQ(Word(twelve, 7), std::make_pair(7, 8));
  auto* strategy = dynamic_cast<HChnVocabularyFindStrategy*>(HVocabularyFinder::Instance().GetStrategy());
  ASSERT_NE(strategy, nullptr);
  EXPECT_EQ(strategy->GetSegments().size(), 12u);

  HVocabularyFinder::SetDictionaryImage(nullptr, 0);
  const std::string five = std::string(kCharNi) + kCharHao + kCharZhong + kCharGuo + kCharRen;
  EXPECT_EQ(Word(five, 3), std::make_pair(3, 4));
}
