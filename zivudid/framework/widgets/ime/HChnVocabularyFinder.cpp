#include "zivudid/framework/widgets/ime/HChnVocabularyFinder.h"

#include <algorithm>

#include "zivudid/framework/widgets/ime/HPinYinTool.h"

namespace {
constexpr size_t kMaxCandidateBytes = 22;
HVocabularyFindStrategy* MakeChineseStrategy() { return new HChnVocabularyFindStrategy; }
}  // namespace

void InstallChineseWordFinder() { HVocabularyFinder::SetChineseStrategyMaker(&MakeChineseStrategy); }

HChnVocabularyFindStrategy::HChnVocabularyFindStrategy() : m_pDict(new HPinYinDictManager) {
  if (const void* image = HVocabularyFinder::GetDictionaryData())
    m_bDictLoaded = m_pDict->Load(image, HVocabularyFinder::GetDictionarySize());
}

HChnVocabularyFindStrategy::~HChnVocabularyFindStrategy() { delete m_pDict; }

bool HChnVocabularyFindStrategy::IsDelimiter(uint32_t code) {
  if (code < 0x100) return true;
  const uint32_t lead = code >> 8, trail = code & 0xFF;
  return lead >= 0xA1 && lead <= 0xA9 && trail >= 0x40 && trail <= 0xFE;
}

bool HChnVocabularyFindStrategy::IsDictionaryWord(const std::string& word) {
  std::vector<std::string> readings;
  HPinYinTool::GetInstance();
  HPinYinTool::ToAllPinyin(word.c_str(), readings, static_cast<int32_t>(word.size() / 2));
  for (const std::string& reading : readings) {
    m_pDict->FindWords(reading.c_str(), m_vecCandidates);
    if (std::find(m_vecCandidates.begin(), m_vecCandidates.end(), word) != m_vecCandidates.end()) return true;
  }
  return false;
}

void HChnVocabularyFindStrategy::Segment(const std::vector<Char>& chars, const char* text, int32_t start,
                                         int32_t end) {
  m_vecSegments.clear();
  const int32_t longest = std::min(end - start, kLongestWord);
  // Byte offsets of the characters, to cut candidates out of the text.
  std::vector<size_t> offsets(chars.size() + 1, 0);
  for (size_t i = 0; i < chars.size(); ++i) offsets[i + 1] = offsets[i] + static_cast<size_t>(chars[i].width);
  for (int32_t c = start, n = longest; c < end; n = std::min(end - c, longest)) {
    for (; n > 1; --n) {
      std::string word(text + offsets[static_cast<size_t>(c)], offsets[static_cast<size_t>(c + n)] -
                                                                   offsets[static_cast<size_t>(c)]);
      word = word.substr(0, std::min(word.find(' '), kMaxCandidateBytes));
      if (IsDictionaryWord(word)) break;
    }
    m_vecSegments.push_back({c, c + n, 2});
    c += n;
  }
}

SubStringInfo HChnVocabularyFindStrategy::Find(const HFontDescriptor* font, const char* text, int32_t pos) {
  const int32_t s = FindStart(font, text, pos), e = FindEnd(font, text, pos);
  if (!m_bDictLoaded) return {pos, pos + 1, 2};
  Segment(Chars(font, text), text, s, e);
  for (const SubStringInfo& seg : m_vecSegments)
    if (seg.start <= pos && pos < seg.end) return seg;
  return {0, 0, 0};
}
