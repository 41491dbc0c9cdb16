/*
 * Turns typed letters into syllables and candidates, and stores finished phrases in the user
 * dictionary. SplitCode fills m_vecSegments, Search reads them to fill m_vecCandidates, and
 * SelectCandidate moves the used syllables to m_dqHistory and sets the remaining letters as the
 * new code. LearnPhrase finally joins the chosen words and the history into one entry. The order
 * matters, as each step works on what the one before left in these members. The dictionary image
 * must be set before an engine is constructed, because the constructor loads it.
 */
#include "zivudid/framework/widgets/ime/HPinYinInput.h"

#include <algorithm>
#include <cstring>

#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/commontool/HTranslate.h"

namespace {
constexpr size_t kMaxSegments = 10;
const void* g_pinyinImage = nullptr;
int32_t g_pinyinSize = 0;

// A phrase listed after a shorter one is not seen: learned chains list
// longer phrases first, so the walk may stop early.
bool ContainsUserWord(const HWordList& list, const std::string& phrase) {
  for (const std::string& listed : list) {
    if (listed.size() < phrase.size()) return false;
    if (listed == phrase) return true;
  }
  return false;
}
}  // namespace

// The pointer is stored without copying the image, so the memory must stay valid for engines
// constructed later.
void SetPinYinDictData(const void* image, int32_t size) {
  g_pinyinImage = image;
  g_pinyinSize = size;
}

HPinYinInput::HPinYinInput() {
  m_pDictManager = new HPinYinDictManager;
  m_bDataReady = g_pinyinImage && m_pDictManager->Load(g_pinyinImage, g_pinyinSize);
  // After a failed load m_pSyllableCompare stays null. Search then stops at m_bDataReady, and
  // FindUserEntries checks the pointer itself.
  if (!m_bDataReady) {
    ShowWarningBox(Translate("No IME Data!"));
    return;
  }
  m_pSyllableCompare = new HPYComparer(new HNaturalPYCompare);
}

HPinYinInput::~HPinYinInput() {
  delete m_pSyllableCompare;
  delete m_pDictManager;
}

bool HPinYinInput::IsValidCode(const char* text) {
  // Null and empty text count as valid. The apostrophe is allowed because SplitCode uses it as a
  // syllable border.
  for (const char* p = text; p && *p; ++p) {
    const char c = *p;
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '\'')) return false;
  }
  return true;
}

void HPinYinInput::SplitCode() {
  m_vecLastSegments = m_vecSegments;
  m_vecSegments.clear();
  std::string pending;
  HSyllableList pieces;
  const char* code = GetCode();
  const char* p = code;
  for (; *p; ++p) {
    if ((*p >= 'A' && *p <= 'Z') || m_vecSegments.size() > kMaxSegments) break;
    // The apostrophe forces a border: "xi'an" gives "xi" and "an", while "xian" stays one
    // syllable.
    if (*p == '\'') {
      SplitSyllables(pending.c_str(), pieces);
      m_vecSegments.insert(m_vecSegments.end(), pieces.begin(), pieces.end());
      pending.clear();
    } else {
      pending.push_back(*p);
    }
  }
  // The loop stopped early, at a capital or past the segment limit. The text from that character
  // on becomes one last segment, unsplit.
  if (*p) {
    m_vecSegments.push_back(p);
    return;
  }
  SplitSyllables(pending.c_str(), pieces);
  m_vecSegments.insert(m_vecSegments.end(), pieces.begin(), pieces.end());
}

bool HPinYinInput::SegmentsChanged() const {
  // With fewer than ten segments on either side the answer is always "changed". Otherwise the
  // first ten decide, since Search looks at no more than those.
  if (m_vecLastSegments.size() < kMaxSegments || m_vecSegments.size() < kMaxSegments) return true;
  return !std::equal(m_vecSegments.begin(), m_vecSegments.begin() + kMaxSegments, m_vecLastSegments.begin());
}

int32_t HPinYinInput::Search() {
  // Returning 0 here leaves the candidates of the previous search in place.
  if (!m_bDataReady || !SegmentsChanged()) return 0;
  m_bLengthMismatch = false;
  m_vecCandidates.clear();
  // No syllable starts with these letters, but SplitSyllables accepts a lone one as an initial.
  // Removing them from the member itself keeps SelectCandidate's syllable count in step with the
  // search.
  std::erase_if(m_vecSegments, [](const std::string& s) { return s[0] == 'i' || s[0] == 'u' || s[0] == 'v'; });
  const size_t n = std::min(m_vecSegments.size(), kMaxSegments);
  for (size_t k = n; k >= 1; --k) {
    const HSyllableList key(m_vecSegments.begin(), m_vecSegments.begin() + static_cast<std::ptrdiff_t>(k));
    // Words hold two bytes per character. If the full run has 3 syllables and its last word has 4
    // bytes, 4 / 2 differs from 3: the mismatch is noted and shorter runs are not searched.
    if (SearchKey(key) && n >= 2 && k == n && m_vecCandidates.back().size() / 2 != n) {
      m_bLengthMismatch = true;
      break;
    }
  }
  return static_cast<int32_t>(m_vecCandidates.size());
}

bool HPinYinInput::SearchKey(const HSyllableList& key) {
  const HWordList user = FindUserWords(key);
  HWordList words;
  m_pDictManager->CollectCandidates(key, words);
  if (!user.empty()) {
    for (const std::string& w : user) {
      // A learned word is taken out of the system words first, so that it is listed once, at the
      // front.
      auto it = std::find(words.begin(), words.end(), w);
      if (it != words.end()) words.erase(it);
    }
    words.insert(words.begin(), user.begin(), user.end());
  }
  m_vecCandidates.insert(m_vecCandidates.end(), words.begin(), words.end());
  return !words.empty();
}

HWordList HPinYinInput::FindUserWords(const HSyllableList& key) {
  if (!m_pUserDict) return {};
  return ReadUserWords(FindUserEntries(key));
}

std::vector<int32_t> HPinYinInput::FindUserEntries(const HSyllableList& key) {
  std::vector<int32_t> heads;
  if (!m_pUserDict || !m_pSyllableCompare || m_pUserDict->m_vecIndex.empty() || key.empty()) return heads;
  const auto& index = m_pUserDict->m_vecIndex;
  const char* s = key[0].c_str();
  const int32_t n = static_cast<int32_t>(index.size());
  int32_t start = 0;
  // The index must be sorted by szKey for this search. If the first syllable sorts before the
  // first key, the walk starts at 0.
  if (std::strcmp(s, index[0].szKey) >= 0) {
    int32_t lo = 0, hi = n - 1;
    bool equal = false;
    while (lo <= hi) {
      const int32_t mid = (lo + hi) / 2;
      const int32_t c = std::strcmp(s, index[mid].szKey);
      if (c == 0) {
        equal = true;
        break;
      }
      if (c < 0)
        hi = mid - 1;
      else
        lo = mid + 1;
    }
    // An exact hit walks from the front, so equal keys before mid are seen too. Otherwise hi is
    // the last key below s: "ni" among "ba", "ma", "wo" starts at 1.
    start = equal ? 0 : std::max(hi, 0);
  }
  HSyllableList syllables;
  for (int32_t i = start; i < n; ++i) {
    SplitSyllables(index[i].szKey, syllables);
    const int32_t r = m_pSyllableCompare->Compare(key, syllables);
    if (r == 0) heads.push_back(index[i].nPos);
    // A negative result means the sorted index has passed the place of the key. A positive one
    // only skips this entry.
    if (r < 0) break;
  }
  return heads;
}

HWordList HPinYinInput::ReadUserWords(const std::vector<int32_t>& heads) {
  HWordList result;
  for (int32_t head : heads) {
    for (int32_t unit : m_pUserDict->ChainOf(head)) {
      const char* text = m_pUserDict->m_vecUnits[unit]->szText;
      // The text is a field of 32 bytes holding phrases separated by spaces; the bound, not a
      // terminator, ends the scan.
      for (size_t i = 0; i < 32;) {
        if (text[i] == ' ') {
          ++i;
          continue;
        }
        size_t j = i;
        while (j < 32 && text[j] != ' ') ++j;
        const std::string phrase(text + i, j - i);
        if (!ContainsUserWord(result, phrase)) result.push_back(phrase);
        i = j;
      }
    }
  }
  return result;
}

int32_t HPinYinInput::SelectCandidate(int32_t index) {
  if (m_vecCandidates.empty()) return 1;
  // An index out of range is pulled to the nearest end: with 3 candidates, -1 picks the first and
  // 7 the last.
  const int32_t k = std::clamp(index, 0, static_cast<int32_t>(m_vecCandidates.size()) - 1);
  const std::string& word = m_vecCandidates[k];
  m_vecChosen.push_back(word);
  // One character of two bytes uses up one syllable. For "ni", "hao", "ma" and a word of 4 bytes,
  // two syllables go to the history and "ma" becomes the code.
  size_t m = std::strlen(word.c_str()) / 2;
  if (m_bLengthMismatch && m_vecSegments.size() > 1) m = m_vecSegments.size();
  // A word longer than the typed syllables consumes them all.
  m = std::min(m, m_vecSegments.size());
  m_dqHistory.emplace_back(m_vecSegments.begin(), m_vecSegments.begin() + static_cast<std::ptrdiff_t>(m));
  std::string rest;
  for (size_t i = m; i < m_vecSegments.size(); ++i) rest += m_vecSegments[i];
  SetCode(rest.c_str());
  return 1;
}

void HPinYinInput::LearnPhrase() {
  // After a mismatch characters and syllables do not pair up one to one, which BuildPhraseKey
  // relies on.
  if (!m_pUserDict || m_bLengthMismatch) return;
  std::string phrase;
  for (const std::string& w : m_vecChosen) phrase += w;
  HSyllableList syllables;
  for (const HSyllableList& entry : m_dqHistory) syllables.insert(syllables.end(), entry.begin(), entry.end());
  const std::string key = BuildPhraseKey(phrase, syllables);
  m_pUserDict->AddWord(key.c_str(), phrase.c_str());
}

std::string HPinYinInput::BuildPhraseKey(const std::string& phrase, const HSyllableList& syllables) {
  if (syllables.size() == 1) return syllables[0];
  std::string key;
  for (size_t i = 0; i < syllables.size(); ++i) {
    if (HStandardDictManager::IsFullSyllable(syllables[i].c_str())) {
      key += syllables[i];
      continue;
    }
    // Syllable i belongs to bytes 2i and 2i+1 of the phrase. A phrase too short for it gives an
    // empty character.
    const std::string c = 2 * i + 2 <= phrase.size() ? phrase.substr(2 * i, 2) : std::string();
    const std::string full = m_pDictManager->FindSyllable(syllables[i].c_str(), c.c_str());
    if (!full.empty()) {
      key += full;
    } else {
      // Without a full form the key falls back to the syllables as typed, undoing earlier
      // completions: "zh" completed to "zhong", then a failing "g", gives "zhg". Later syllables
      // are still completed.
      key.clear();
      for (size_t j = 0; j <= i; ++j) key += syllables[j];
    }
  }
  return key;
}
