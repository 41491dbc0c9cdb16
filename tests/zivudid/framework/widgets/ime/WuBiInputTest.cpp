// The WuBi shape-code engine over a small dictionary image, alone and in
// the Chinese input method that hosts it.
#include <gtest/gtest.h>

#include <memory>

#include "DictImage.h"
#include "ImeStandIns.h"
#include "src/kernel/HObject.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/widgets/ime/HChineseIme.h"
#include "zivudid/framework/widgets/ime/HZiXingInput.h"

namespace {
// GBK: 你 C4E3, 们 C3C7, 你们 C4E3C3C7, 人 C8CB, 工 B9A4, 式 CABD.
const std::vector<std::pair<std::string, std::string>> kWuBiLines = {
    {"a", "\xB9\xA4"},          {"aa", "\xCA\xBD"},  {"aaaa", "\xB9\xA4"},       {"w", "\xC8\xCB"},
    {"wq", "\xC4\xE3"},         {"wqi", "\xC4\xE3"}, {"wqiy", "\xC4\xE3"},       {"wu", "\xC3\xC7"},
    {"wuwq", "\xC4\xE3\xC3\xC7"}, {"wun", "\xC3\xC7"}, {"wwww", "\xC8\xCB \xC4\xE3"},
};

struct WuBiInput : ::testing::Test {
  WuBiInput() : image(MakeDictImage(kWuBiLines, 2)) {
    SetWuBiDictData(image.data(), static_cast<int32_t>(image.size()));
  }
  ~WuBiInput() override { SetWuBiDictData(nullptr, 0); }
  // Letters as the host adds them: a letter the code refuses is dropped.
  static void Type(HWuBiInput& e, const char* letters) {
    for (const char* p = letters; *p; ++p) e.SetCode((std::string(e.GetCode()) + *p).c_str());
    e.SplitCode();
    e.Search();
  }
  std::vector<uint8_t> image;
};
}  // namespace

TEST_F(WuBiInput, CodesFindEveryLineThatBeginsWithThem) {
  const struct {
    const char* typed;
    const char* code;
    HWordList candidates;
  } cases[] = {
      {"w", "w", {"\xC8\xCB", "\xC4\xE3", "\xC3\xC7", "\xC4\xE3\xC3\xC7"}},  // each word once, in line order
      {"wu", "wu", {"\xC3\xC7", "\xC4\xE3\xC3\xC7"}},
      {"wqiy", "wqiy", {"\xC4\xE3"}},
      {"wqiyw", "wqiy", {"\xC4\xE3"}},  // a fifth letter is refused
      {"aaa", "aaa", {"\xB9\xA4"}},     // looked up by its first two letters
      {"w1", "w", {"\xC8\xCB", "\xC4\xE3", "\xC3\xC7", "\xC4\xE3\xC3\xC7"}},
      {"xy", "xy", {}},
  };
  for (const auto& c : cases) {
    HWuBiInput e;
    ASSERT_TRUE(e.m_bDataReady);
    Type(e, c.typed);
    EXPECT_STREQ(e.GetCode(), c.code);
    EXPECT_EQ(e.m_vecCandidates, c.candidates) << c.typed;
  }
}

TEST_F(WuBiInput, AChoiceUsesUpTheWholeCode) {
  HWuBiInput e;
  EXPECT_EQ(e.SelectCandidate(0), 0);  // nothing to choose from
  Type(e, "wu");
  EXPECT_EQ(e.SelectCandidate(-1), 0);
  EXPECT_EQ(e.SelectCandidate(99), 1);  // past the end: the last one
  EXPECT_EQ(e.GetCodeLength(), 0);
  EXPECT_TRUE(e.m_vecSegments.empty());
  EXPECT_EQ(e.m_vecChosen, HWordList{"\xC4\xE3\xC3\xC7"});
  ASSERT_EQ(e.m_dqHistory.size(), 1u);
  EXPECT_EQ(e.m_dqHistory.back(), HSyllableList{"wu"});
  e.UndoSelection();
  EXPECT_STREQ(e.GetCode(), "wu");
  EXPECT_TRUE(e.m_vecChosen.empty());
}

TEST_F(WuBiInput, TheHostCommitsASoleFullCodeAndEachChoice) {
  BarStandIn bar;
  HChineseIme ime(&bar, -1);
  auto* engine = new HWuBiInput;
  ime.SetInput(engine);
  bar.codeLength = [engine] { return engine->GetCodeLength(); };
  auto key = [&](char k) {
    HMessage mail{};
    mail.mailId = 3;
    mail.param = static_cast<uint8_t>(k);
    return ime.ProcessKey(mail);
  };
  for (char k : std::string("wqi")) EXPECT_EQ(key(k), 1);
  EXPECT_EQ(key('y'), 2);  // the fourth letter leaves one candidate
  EXPECT_STREQ(ime.GetResult(), "\xC4\xE3");
  for (char k : std::string("ww")) key(k);
  EXPECT_EQ(key('2'), 2);  // one choice, one word
  EXPECT_STREQ(ime.GetResult(), "\xC4\xE3");
  for (char k : std::string("wwww")) key(k);  // two candidates: no commit yet
  EXPECT_EQ(key(' '), 2);
  EXPECT_STREQ(ime.GetResult(), "\xC8\xCB");
}

TEST_F(WuBiInput, WithoutDictionaryItSaysSoAndOffersNothing) {
  RecordApplicationThread();
  WarningBoxes boxes;
  SetWuBiDictData(nullptr, 0);
  HWuBiInput e;
  Type(e, "wq");
  EXPECT_FALSE(e.m_bDataReady);
  EXPECT_TRUE(e.m_vecCandidates.empty());
  EXPECT_EQ(boxes.texts, std::vector<std::string>{"No IME Data!"});
  SetApplicationThreadId(0);
}
