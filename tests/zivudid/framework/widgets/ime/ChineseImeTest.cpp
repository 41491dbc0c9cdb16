// The Chinese input method over a scripted engine, with a stand-in for the
// bar control that records the bar requests and keeps the caret.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "ImeStandIns.h"
#include "src/kernel/HObject.h"
#include "zivudid/framework/widgets/ime/HChineseIme.h"

namespace {
// Candidates are set by the test; a choice consumes one letter per
// character, as pinyin initials would.
class ScriptedInput : public HChineseInput {
 public:
  ScriptedInput() { m_bDataReady = true; }
  int32_t GetInputType() override { return 1; }
  void SplitCode() override {
    m_vecSegments.clear();
    for (const char* p = GetCode(); *p; ++p) m_vecSegments.emplace_back(1, *p);
  }
  int32_t Search() override {
    m_vecCandidates = m_vecSegments.empty() ? HWordList{} : words;
    return 0;
  }
  int32_t SelectCandidate(int32_t index) override {
    const std::string w = m_vecCandidates[static_cast<size_t>(index)];
    m_vecChosen.push_back(w);
    const size_t m = std::min(w.size() / 2, m_vecSegments.size());
    m_dqHistory.emplace_back(m_vecSegments.begin(), m_vecSegments.begin() + static_cast<std::ptrdiff_t>(m));
    std::string rest;
    for (size_t i = m; i < m_vecSegments.size(); ++i) rest += m_vecSegments[i];
    SetCode(rest.c_str());
    return 1;
  }
  void LearnPhrase() override { ++learned; }
  bool IsValidCode(const char*) override { return true; }
  HWordList words;
  int learned = 0;
};

struct ChineseIme : ::testing::Test {
  ChineseIme() {
    ime = new HChineseIme(&bar, -1);
    input = new ScriptedInput;
    ime->SetInput(input);
    bar.codeLength = [this] { return input->GetCodeLength(); };
  }
  ~ChineseIme() override { delete ime; }
  int32_t Key(uint16_t param) {
    HMessage key{};
    key.mailId = 3;
    key.param = param;
    return ime->ProcessKey(key);
  }
  void TypeText(const char* text) {
    for (const char* p = text; *p; ++p) Key(static_cast<uint16_t>(*p));
  }
  BarStandIn bar;
  HChineseIme* ime;
  ScriptedInput* input;
};

const std::string kA = "\xB0\xA1", kB = "\xB0\xA2";
}  // namespace

TEST_F(ChineseIme, CandidatesArePagedByCountAndWidth) {
  const struct {
    size_t count, bytes;
    std::vector<int32_t> pageSizes;
  } cases[] = {
      {6, 4, {5, 1}},        // five two-character words fill a page: 5 x 7 = 35
      {5, 18, {2, 2, 1}},    // two take 42, a third would make 63
      {2, 70, {1, 1}},       // too wide for any line: a page each, never dropped
      {600, 2, std::vector<int32_t>(120, 5)},  // far past fifty pages
  };
  for (const auto& c : cases) {
    input->words.assign(c.count, std::string(c.bytes, '\xB0'));
    Key(27);  // nothing composed: reaches the widget
    TypeText("ab");
    EXPECT_EQ(ime->GetPageCount(), static_cast<int32_t>(c.pageSizes.size())) << c.bytes;
    ime->Close();
  }
  input->words = {kA, kB, "\xB0\xA3", "\xB0\xA4", "\xB0\xA5", "\xB0\xA6", "\xB0\xA7", "\xB0\xA8", "\xB0\xA9",
                  "\xB0\xAA", "\xB0\xAB"};
  TypeText("ab");
  EXPECT_EQ(bar.line, " 1." + kA + " 2." + kB + " 3.\xB0\xA3 4.\xB0\xA4 5.\xB0\xA5  [1/3]");
  EXPECT_EQ(Key(']'), 1);
  EXPECT_EQ(bar.line.substr(bar.line.size() - 7), "  [2/3]");
  EXPECT_EQ(Key('2'), 1);  // the second of page 2: the seventh candidate
  EXPECT_EQ(input->m_vecChosen, HWordList{"\xB0\xA7"});
  EXPECT_EQ(Key('9'), 1);  // names no candidate: nothing happens
  EXPECT_EQ(input->m_vecChosen.size(), 1u);
}

TEST_F(ChineseIme, SpaceChoosesAndAFinishedPhraseIsCommittedAndLearned) {
  input->words = {kA + kB, kA};
  EXPECT_EQ(Key('1'), 0);  // not a letter, nothing composed
  TypeText("ab");
  EXPECT_TRUE(bar.open);
  EXPECT_EQ(bar.composition, "ab");
  EXPECT_EQ(Key(' '), 2);
  EXPECT_STREQ(ime->GetResult(), (kA + kB).c_str());
  EXPECT_EQ(input->learned, 1);
  EXPECT_FALSE(bar.open);
  EXPECT_EQ(input->GetCodeLength(), 0);
}

TEST_F(ChineseIme, EnterTypesTheCompositionAsShown) {
  input->words = {kA};
  TypeText("abc");
  EXPECT_EQ(Key('1'), 1);  // 啊 for a; b and c stay
  EXPECT_EQ(bar.composition, kA + "bc");
  EXPECT_EQ(Key(13), 2);
  EXPECT_EQ(std::string(ime->GetResult()), kA + "bc");
  EXPECT_EQ(input->learned, 0);
}

TEST_F(ChineseIme, BackspaceAndLeftAtTheFirstLetterUndoTheLastChoice) {
  input->words = {kA};
  TypeText("abc");
  Key('1');
  EXPECT_EQ(bar.caret, 2);
  Key(147);
  Key(147);
  EXPECT_EQ(bar.caret, 0);
  Key(147);  // at the first letter with a word chosen: undo
  EXPECT_TRUE(input->m_vecChosen.empty());
  EXPECT_STREQ(input->GetCode(), "abc");
  EXPECT_EQ(bar.caret, 1);  // still in front of b and c
  Key('1');
  bar.caret = 0;
  Key(8);
  EXPECT_STREQ(input->GetCode(), "abc");
  // Deleting every letter with nothing chosen ends the composition.
  bar.caret = 3;
  Key(8);
  Key(8);
  Key(8);
  EXPECT_EQ(input->GetCodeLength(), 0);
  EXPECT_FALSE(bar.open);
  EXPECT_EQ(Key('['), 0);  // paging keys reach the widget when idle
}

TEST_F(ChineseIme, CapsLockLeftAltAndLength) {
  ime->PublishMail(32, 1, 0);  // published by the panel
  EXPECT_EQ(Key('a'), 0);
  ime->PublishMail(32, 0, 0);
  EXPECT_EQ(Key(0x1000 | 'A'), 1);
  input->words = {kA};
  for (int i = 0; i < 40; ++i) Key('a');
  EXPECT_EQ(input->GetCodeLength(), 31);  // a 32nd letter is ignored
  EXPECT_EQ(ime->GetType(), 1);
  ime->SetInput(nullptr);
  EXPECT_EQ(ime->GetType(), 17);
  EXPECT_EQ(Key('a'), 1);  // no engine: swallowed
}
