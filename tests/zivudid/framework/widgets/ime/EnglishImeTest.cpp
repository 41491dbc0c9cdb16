// English completion through the manager, over a word list in a temporary
// drive tree, with a stand-in for the bar control.
#include <gtest/gtest.h>

#include <memory>

#include "support/TempRoot.h"
#include "zivudid/framework/widgets/ime/HEnglishIme.h"

namespace {
constexpr const char* kIndex = "C:\\ime\\en.idx";
constexpr const char* kWords = "C:\\ime\\en.dat";

std::string Le32(int32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }
std::string Entry(const std::string& word, uint16_t use) {
  return word + " " + std::string(reinterpret_cast<const char*>(&use), 2);
}

class Bar : public HObject {
 public:
  Bar() : HObject(nullptr, HObject::AutoId{}) {}
  void OnChildNotify(HChildMessage& r) override {
    if (r.mailId == 83) open = true;
    if (r.mailId == 48) {
      r.result = open ? 1 : 0;
      open = false;
    }
    if (r.mailId == 51) line = r.data ? reinterpret_cast<const char*>(r.data) : "";
  }
  bool open = false;
  std::string line;
};

struct EnglishIme : ::testing::Test {
  // Words under "he" in order, with their use counts.
  void Install(const std::vector<std::pair<std::string, uint16_t>>& words) {
    std::string text = Entry("gym", 0) + Entry("ha", 0);
    const int32_t he = static_cast<int32_t>(text.size());
    for (const auto& [w, use] : words) text += Entry(w, use);
    const int32_t hi = static_cast<int32_t>(text.size());
    text += Entry("hi", 0) + Entry("hit", 4);
    root.WriteFile(kIndex, Le32(4) + "gy" + Le32(0) + "ha" + Le32(6) + "he" + Le32(he) + "hi" + Le32(hi));
    root.WriteFile(kWords, Le32(static_cast<int32_t>(text.size())) + text);
    ime = std::make_unique<HEnglishIme>(&bar, new HUserEnDict(kIndex, kWords));
  }
  int32_t Key(uint16_t param) {
    HMessage key{};
    key.param = param;
    return ime->ProcessKey(key);
  }
  TempRoot root;
  Bar bar;
  std::unique_ptr<HEnglishIme> ime;
};
}  // namespace

TEST_F(EnglishIme, OffersLongerWordsMostUsedFirstAndCountsTheChoice) {
  Install({{"he", 9}, {"hello", 1}, {"helmet", 0}, {"help", 3}});
  EXPECT_EQ(Key('H'), 0);
  EXPECT_EQ(Key('e'), 0);  // letters also reach the widget
  EXPECT_TRUE(bar.open);
  EXPECT_EQ(bar.line, "1. help 2. hello 3. helmet ");
  EXPECT_EQ(Key('2'), 2);
  EXPECT_STREQ(ime->GetResult(), "hello");
  EXPECT_EQ(ime->GetReplaceCount(), 2);  // the two letters typed
  EXPECT_FALSE(bar.open);
  ime.reset();  // saves the counts
  HUserEnDict again(kIndex, kWords);
  const int32_t helloCounter = 6 + 5 + 5 + 6;  // after gym, ha, he and "hello "
  EXPECT_EQ(again.UseOf(helloCounter), 2);
}

TEST_F(EnglishIme, PagesKeepTheTwentySevenMostUsed) {
  std::vector<std::pair<std::string, uint16_t>> words;
  for (int i = 0; i < 40; ++i) words.emplace_back("he" + std::string(1, static_cast<char>('a' + i / 26)) +
                                                       std::string(1, static_cast<char>('a' + i % 26)),
                                                   static_cast<uint16_t>(i));
  Install(words);
  Key('h');
  Key('e');
  EXPECT_EQ(ime->GetResults().size(), 27u);
  EXPECT_EQ(ime->GetResults().front().nUseCount, 39);
  EXPECT_EQ(ime->GetPageCount(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Key(145), 0);
  EXPECT_EQ(ime->GetCurrentPage(), 2);  // Down on the last page stays
  EXPECT_EQ(Key(144), 0);
  EXPECT_EQ(ime->GetCurrentPage(), 1);
}

TEST_F(EnglishIme, OtherKeysEndTheWord) {
  Install({{"hello", 0}, {"help", 0}});
  Key('h');
  Key('e');
  EXPECT_EQ(Key('7'), 0);  // names no shown candidate: reaches the widget
  EXPECT_FALSE(bar.open);
  Key('h');
  EXPECT_EQ(Key(8), 0);  // Backspace after the first letter empties the word
  EXPECT_FALSE(bar.open);
  EXPECT_EQ(ime->GetReplaceCount(), 0);
  EXPECT_EQ(Key(0x1000 | 'A'), 1);
  Key('x');  // nothing under x: searching stops, letters still reach the widget
  EXPECT_EQ(Key('y'), 0);
  EXPECT_TRUE(ime->GetResults().empty());
  EXPECT_EQ(Key(' '), 0);
  EXPECT_EQ(ime->GetType(), 3);
}
