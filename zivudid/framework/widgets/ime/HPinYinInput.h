#pragma once
// The pinyin engine: typed letters become syllables; candidates come for
// the longest run of leading syllables first, learned phrases ahead of the
// system dictionary's words; a finished phrase is learned under its pinyin.
#include "zivudid/framework/widgets/ime/HChineseInput.h"

class HPinYinInput : public HChineseInput {
 public:
  HPinYinInput();
  ~HPinYinInput() override;

  int32_t GetInputType() override { return 1; }
  void SplitCode() override;
  int32_t Search() override;
  int32_t SelectCandidate(int32_t index) override;
  void LearnPhrase() override;
  bool IsValidCode(const char* text) override;

  std::string BuildPhraseKey(const std::string& phrase, const HSyllableList& syllables);
  bool IsLengthMismatch() const { return m_bLengthMismatch; }

  HPinYinDictManager* m_pDictManager = nullptr;
  HPYComparer* m_pSyllableCompare = nullptr;
  HSyllableList m_vecLastSegments;
  bool m_bLengthMismatch = false;

 private:
  bool SegmentsChanged() const;
  bool SearchKey(const HSyllableList& key);
  HWordList FindUserWords(const HSyllableList& key);
  std::vector<int32_t> FindUserEntries(const HSyllableList& key);
  HWordList ReadUserWords(const std::vector<int32_t>& heads);
};

// The pinyin dictionary image, handed over once at start-up.
void SetPinYinDictData(const void* image, int32_t size);
