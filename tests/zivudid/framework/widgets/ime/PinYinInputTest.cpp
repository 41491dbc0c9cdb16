// The pinyin engine over a small dictionary image and a real phrase book
// in a temporary drive tree.
#include <gtest/gtest.h>

#include <memory>

#include "DictImage.h"
#include "ImeStandIns.h"
#include "src/kernel/HObject.h"
#include "support/TempRoot.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/widgets/HCommonDlgManager.h"
#include "zivudid/framework/widgets/ime/HPinYinInput.h"

namespace {
// GBK: 你 C4E3, 泥 C4E0, 好 BAC3, 号 BAC5, 你好 C4E3BAC3, 吗 C2F0, 马 C2ED,
// 西 CEF7, 安 B0B2, 西安 CEF7B0B2, 先 CFC8, 中 D6D0.
const std::vector<std::pair<std::string, std::string>> kLines = {
    {"an", "\xB0\xB2"},
    {"hao", "\xBA\xC3 \xBA\xC5"},
    {"ma", "\xC2\xF0 \xC2\xED"},
    {"ni", "\xC4\xE3 \xC4\xE0"},
    {"nihao", "\xC4\xE3\xBA\xC3"},
    {"xi", "\xCE\xF7"},
    {"xi'an", "\xCE\xF7\xB0\xB2"},
    {"xian", "\xCF\xC8"},
    {"zhong", "\xD6\xD0"},
};
constexpr const char* kNi = "\xC4\xE3";
constexpr const char* kNiHao = "\xC4\xE3\xBA\xC3";

struct PinYinInput : ::testing::Test {
  PinYinInput() {
    // Keys by first syllable, as the generator writes them.
    image = MakeDictImage(kLines);
    SetPinYinDictData(image.data(), static_cast<int32_t>(image.size()));
    root.WriteFile("D:\\USERDATA\\keep.txt", "");
  }
  ~PinYinInput() override { SetPinYinDictData(nullptr, 0); }
  std::unique_ptr<HPinYinInput> Engine(bool withUserDict = true) {
    auto e = std::make_unique<HPinYinInput>();
    if (withUserDict) e->SetUserDict(new HUserCnDict("D:\\USERDATA\\IME\\i.dat", "D:\\USERDATA\\IME\\d.dat"));
    return e;
  }
  static void Type(HPinYinInput& e, const char* code) {
    e.SetCode(code);
    e.SplitCode();
    e.Search();
  }
  std::vector<uint8_t> image;
  TempRoot root;
};
}  // namespace

TEST_F(PinYinInput, SegmentsFromTypedCode) {
  auto e = Engine(false);
  const struct {
    const char* code;
    HSyllableList segments;
  } cases[] = {
      {"xian", {"xian"}},
      {"xi'an", {"xi", "an"}},
      {"nihao", {"ni", "hao"}},
      {"'''", {}},
      {"ni'haoMa", {"ni", "Ma"}},
      {"nihaoMa", {"Ma"}},
      {"a'b'c'd'e'f'g'h'j'k'l'm", {"a", "b", "c", "d", "e", "f", "g", "h", "j", "k", "l", "m"}},
      {"a'b'c'd'e'f'g'h'j'k'l'mn'p", {"a", "b", "c", "d", "e", "f", "g", "h", "j", "k", "l", "mn'p"}},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(e->SetCode(c.code));
    e->SplitCode();
    EXPECT_EQ(e->m_vecSegments, c.segments) << c.code;
  }
  EXPECT_FALSE(e->SetCode("ni3"));
  EXPECT_STREQ(e->GetCode(), "a'b'c'd'e'f'g'h'j'k'l'mn'p");
}

TEST_F(PinYinInput, CandidatesForTheLongestRunFirst) {
  auto e = Engine(false);
  Type(*e, "nihao");
  EXPECT_EQ(e->m_vecCandidates, (HWordList{kNiHao, kNi, "\xC4\xE0"}));
  Type(*e, "v");
  EXPECT_TRUE(e->m_vecCandidates.empty());
  Type(*e, "ni'haoMa");
  EXPECT_EQ(e->m_vecCandidates, (HWordList{kNi, "\xC4\xE0"}));
  e->SelectCandidate(0);
  EXPECT_STREQ(e->GetCode(), "Ma");
}

TEST_F(PinYinInput, ALongerWordThanTypedSyllablesConsumesThemAll) {
  auto e = Engine();
  Type(*e, "xian");  // one syllable, whose last word is one character
  EXPECT_FALSE(e->IsLengthMismatch());
  Type(*e, "zhong'ni");  // no two-syllable word: shorter runs are searched
  EXPECT_EQ(e->m_vecCandidates, (HWordList{"\xD6\xD0"}));
  // A dictionary listing a three-character word under two syllables.
  const auto odd = MakeDictImage({{"ni", "\xC4\xE3"}, {"nihao", "\xC4\xE3\xBA\xC3\xC2\xF0"}});
  SetPinYinDictData(odd.data(), static_cast<int32_t>(odd.size()));
  auto f = Engine();
  Type(*f, "nihao");
  EXPECT_TRUE(f->IsLengthMismatch());
  EXPECT_EQ(f->m_vecCandidates.size(), 1u);  // no shorter run was searched
  f->SelectCandidate(5);                     // beyond the list: the last one
  EXPECT_EQ(f->GetCodeLength(), 0);
  f->LearnPhrase();
  EXPECT_EQ(f->m_pUserDict->m_nIndexSize, 0);
}

TEST_F(PinYinInput, TypingNihaoCommitsAndLearnsThePhrase) {
  {
    auto e = Engine();
    Type(*e, "nihao");
    // Choose 你 for ni, then 好 for hao: the phrase is learned under nihao.
    e->SelectCandidate(1);
    EXPECT_STREQ(e->GetCode(), "hao");
    EXPECT_EQ(e->GetConsumedLength(), 2);
    e->SplitCode();
    e->Search();
    EXPECT_EQ(e->m_vecCandidates[0], "\xBA\xC3");
    e->SelectCandidate(0);
    EXPECT_EQ(e->GetCodeLength(), 0);
    e->LearnPhrase();
    e->Reset();
    EXPECT_EQ(e->m_pUserDict->FindPosition("nihao"), 0);
  }  // the engine saves its phrase book as it goes
  auto e = Engine();
  Type(*e, "nihao");
  // The learned phrase leads, listed once although the dictionary has it too.
  EXPECT_EQ(e->m_vecCandidates, (HWordList{kNiHao, kNi, "\xC4\xE0"}));
  // Typed by initials, the key is built from the characters' full syllables.
  Type(*e, "nh");
  EXPECT_EQ(e->m_vecCandidates.front(), kNiHao);
  e->SelectCandidate(0);
  e->LearnPhrase();
  EXPECT_EQ(e->m_pUserDict->m_nIndexSize, 1);
}

TEST_F(PinYinInput, PhraseKeysAndUndo) {
  auto e = Engine();
  EXPECT_EQ(e->BuildPhraseKey("\xD6\xD0", {"zh"}), "zh");
  EXPECT_EQ(e->BuildPhraseKey(kNiHao, {"n", "h"}), "nihao");
  EXPECT_EQ(e->BuildPhraseKey(kNiHao, {"ni", "q"}), "niq");  // no syllable for the second
  EXPECT_EQ(e->BuildPhraseKey("", {}), "");

  Type(*e, "xi'an'ma");
  EXPECT_EQ(e->m_vecCandidates, (HWordList{"\xCE\xF7\xB0\xB2", "\xCE\xF7"}));
  e->SelectCandidate(1);  // 西 for xi
  e->SplitCode();
  e->Search();
  e->SelectCandidate(0);  // 安 for an
  EXPECT_STREQ(e->GetCode(), "ma");
  e->UndoSelection();
  e->UndoSelection();
  EXPECT_STREQ(e->GetCode(), "xianma");  // apostrophes are not restored
  EXPECT_TRUE(e->m_vecChosen.empty());
  EXPECT_TRUE(e->m_dqHistory.empty());
  e->UndoSelection();  // nothing left to undo
  EXPECT_STREQ(e->GetCode(), "xianma");
}

TEST_F(PinYinInput, WithoutDictionaryEachEngineSaysSoAndOffersNothing) {
  RecordApplicationThread();
  WarningBoxes boxes;
  SetPinYinDictData(nullptr, 0);
  for (int i = 0; i < 2; ++i) {
    auto e = Engine();
    Type(*e, "ni");
    EXPECT_TRUE(e->m_vecCandidates.empty());
    EXPECT_EQ(e->m_pSyllableCompare, nullptr);
  }
  EXPECT_EQ(boxes.texts, (std::vector<std::string>{"No IME Data!", "No IME Data!"}));
  SetApplicationThreadId(0);
}
