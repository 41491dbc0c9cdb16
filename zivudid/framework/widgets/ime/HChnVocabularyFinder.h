#pragma once
// Chinese words at the caret: the run of Chinese characters is cut into
// dictionary words by forward maximum matching against the pinyin
// dictionary, looking each candidate up by its readings.
#include <string>
#include <vector>

#include "zivudid/framework/widgets/HVocabularyFinder.h"
#include "zivudid/framework/widgets/ime/HDictManager.h"

class HChnVocabularyFindStrategy : public HVocabularyFindStrategy {
 public:
  static constexpr int32_t kLongestWord = 10;
  HChnVocabularyFindStrategy();
  ~HChnVocabularyFindStrategy() override;
  SubStringInfo Find(const HFontDescriptor* font, const char* text, int32_t pos) override;
  // One-byte characters and the GBK punctuation and symbol rows.
  bool IsDelimiter(uint32_t code) override;
  bool IsDictionaryWord(const std::string& word);
  const std::vector<SubStringInfo>& GetSegments() const { return m_vecSegments; }

 private:
  void Segment(const std::vector<Char>& chars, const char* text, int32_t start, int32_t end);

  HWordList m_vecCandidates;
  std::vector<SubStringInfo> m_vecSegments;
  HPinYinDictManager* m_pDict;
  bool m_bDictLoaded = false;
};

// Lets the edit texts find Chinese words: hands the finder this strategy.
void InstallChineseWordFinder();
