#include "zivudid/framework/widgets/ime/HDictManager.h"

#include <algorithm>
#include <cstring>

#include "zivudid/peripheral/file/HByteOrder.h"

namespace {
constexpr int32_t kCodeBuffer = 50;
constexpr size_t kCandidateCap = 100;

const void* g_wubiImage = nullptr;
int32_t g_wubiSize = 0;

bool IsListed(const HWordList& words, const std::string& word) {
  return std::find(words.begin(), words.end(), word) != words.end();
}

// Compares a typed syllable with a line syllable: a bare initial compares
// only its own letters.
int32_t CompareTyped(const std::string& typed, const std::string& line) {
  if (IsInitial(typed.c_str())) return ComparePrefix(typed.c_str(), line.c_str(), typed.size());
  return CompareBytes(typed.c_str(), line.c_str());
}
}  // namespace

void SetWuBiDictData(const void* image, int32_t size) {
  g_wubiImage = image;
  g_wubiSize = size;
}
const void* GetWuBiDictData() { return g_wubiImage; }
int32_t GetWuBiDictSize() { return g_wubiSize; }

bool IsSingleLetterSyllable(char letter, const char* character) {
  static const char* const kLists[] = {
      "\xB0\xA2\xB0\xA1\xEB\xE7\xE0\xC4\xEF\xB9\xDF\xB9",
      "\xB6\xEE\xB6\xED\xB6\xF1\xB6\xF6\xB6\xEC\xB6\xF3\xE3\xB5\xB6\xF4\xD8\xAC\xB6\xF0\xB6\xEB\xDF\xC0\xB6\xF2\xB6"
      "\xF5\xB6\xEF\xE6\xB9\xB6\xEA\xE9\xEE\xF2\xA6\xF6\xF9\xEF\xC9\xDA\xCC\xE5\xED\xEF\xB0\xDB\xD1\xEB\xF1\xDC\xC3"
      "\xF0\xCA\xDD\xE0\xDD\xAD",
      "\xDF\xBC",
      "\xE0\xC5",
      "\xC5\xB6\xE0\xDE",
  };
  const char* list = nullptr;
  switch (letter) {
    case 'a': list = kLists[0]; break;
    case 'e': list = kLists[1]; break;
    case 'm': list = kLists[2]; break;
    case 'n': list = kLists[3]; break;
    case 'o': list = kLists[4]; break;
    default: return false;
  }
  return character && *character && std::strstr(list, character) != nullptr;
}

bool HStandardDictManager::Load(const void* image, int32_t size) {
  if (!image) return false;
  const auto* bytes = static_cast<const uint8_t*>(image);
  // A damaged image loads as far as it holds whole index entries.
  size = std::max<int32_t>(size, 0);
  uint16_t count = size >= 2 ? static_cast<uint16_t>(bytes[0] | bytes[1] << 8) : 0;
  const int32_t fits = size >= 2 ? (size - 2) / kDictIndexEntrySize : 0;
  if (count > fits) count = static_cast<uint16_t>(fits);
  m_nIndexCount = count;
  m_pIndex = bytes + std::min<int32_t>(size, 2);
  m_vecIndex.assign(count, DictIndexEntry{});
  for (int32_t i = 0; i < count; ++i) {
    const uint8_t* e = m_pIndex + i * kDictIndexEntrySize;
    std::memcpy(m_vecIndex[i].key, e, 8);
    m_vecIndex[i].key[7] = '\0';  // a key without its NUL ends at 7 bytes
    m_vecIndex[i].offset = static_cast<int32_t>(GetLE32(e + 8));
  }
  m_pBody = m_pIndex + count * kDictIndexEntrySize;
  m_nBodySize = std::max<int32_t>(0, size - count * kDictIndexEntrySize - 2);
  return true;
}

int32_t HStandardDictManager::FindIndex(const char* code) {
  const int32_t n = m_nIndexCount;
  if (n == 0 || !code) return -1;
  const int32_t first = CompareBytes(code, m_vecIndex[0].key);
  const int32_t last = CompareBytes(code, m_vecIndex[n - 1].key);
  if (first != 0 && first == last) return -1;
  int32_t low = 0, high = n - 1, middle = 0, c = 0;
  do {
    middle = (low + high) / 2;
    c = CompareBytes(code, m_vecIndex[middle].key);
    if (c == 0) break;
    if (c < 0)
      high = middle - 1;
    else
      low = middle + 1;
  } while (low <= high);
  int32_t result = (c < 0) ? middle - 1 : middle;
  return std::clamp(result, 0, n - 1);
}

int32_t HStandardDictManager::BlockStart(int32_t position) const {
  if (position < 0 || position >= m_nIndexCount) return -1;
  const int32_t offset = m_vecIndex[position].offset;
  return (offset < 0 || offset >= m_nBodySize) ? -1 : offset;
}

int32_t HStandardDictManager::NextLine(int32_t lineOffset) const {
  int32_t p = lineOffset;
  while (p < m_nBodySize && m_pBody[p] != '\n') ++p;
  return p + 1;
}

void HStandardDictManager::ReadCode(int32_t lineOffset, char* buffer) {
  int32_t n = 0;
  for (int32_t p = lineOffset; p >= 0 && p < m_nBodySize && n < kCodeBuffer - 1; ++p, ++n) {
    const char c = static_cast<char>(m_pBody[p]);
    if (c == ' ' || c == '\n') break;
    buffer[n] = c;
  }
  buffer[n] = '\0';
}

int32_t HStandardDictManager::ReadWords(int32_t lineOffset, HWordList& words) {
  int32_t p = lineOffset;
  while (p < m_nBodySize && m_pBody[p] != ' ' && m_pBody[p] != '\n') ++p;
  // A line without a space after its code has no words.
  if (p >= m_nBodySize || m_pBody[p] == '\n') return p;
  ++p;
  std::string word;
  for (; p < m_nBodySize; ++p) {
    const char c = static_cast<char>(m_pBody[p]);
    if (c == ' ' || c == '\n') {
      if (!IsListed(words, word)) words.push_back(word);
      word.clear();
      if (c == '\n') return p;
    } else {
      word.push_back(c);
    }
  }
  // The last line lacks its LF: its last word still counts.
  if (!word.empty() && !IsListed(words, word)) words.push_back(word);
  return p;
}

int32_t HStandardDictManager::CompareCode(const HSyllableList&, const char*) { return -1; }

int32_t HStandardDictManager::CollectCandidates(const HSyllableList& segments, HWordList& candidates) {
  if (candidates.size() > kCandidateCap) return static_cast<int32_t>(candidates.size());
  if (segments.empty()) return -1;
  int32_t line = BlockStart(FindIndex(segments[0].c_str()));
  if (line < 0) return -1;
  char code[kCodeBuffer];
  for (;;) {
    ReadCode(line, code);
    const int32_t r = CompareCode(segments, code);
    if (r == 0) {
      ReadWords(line, candidates);
      if (candidates.size() > kCandidateCap) return static_cast<int32_t>(candidates.size());
    }
    line = NextLine(line);
    if (line >= m_nBodySize || r < 0) return r;
  }
}

void HStandardDictManager::FindWords(const char* code, HWordList& words) {
  words.clear();
  HSyllableList syllables;
  SplitSyllables(code, syllables);
  if (syllables.empty()) return;
  int32_t line = BlockStart(FindIndex(syllables[0].c_str()));
  if (line < 0) return;
  char lineCode[kCodeBuffer];
  for (; line < m_nBodySize; line = NextLine(line)) {
    ReadCode(line, lineCode);
    const int32_t c = CompareBytes(lineCode, code);
    if (c > 0) return;
    if (c == 0) ReadWords(line, words);
  }
}

std::string HStandardDictManager::FindSyllable(const char* typed, const char* character) {
  if (!typed || !character) return {};
  int32_t line = BlockStart(FindIndex(typed));
  if (line < 0) return {};
  const size_t typedLength = std::strlen(typed);
  if (typedLength == 1 && IsSingleLetterSyllable(typed[0], character)) return typed;
  char code[kCodeBuffer];
  for (; line < m_nBodySize; line = NextLine(line)) {
    ReadCode(line, code);
    const size_t length = std::strlen(code);
    if (length < 2 || length > 6) continue;
    if (ComparePrefix(typed, code, typedLength) < 0) return {};
    HWordList words;
    ReadWords(line, words);
    for (const std::string& w : words) {
      if (w.size() > 2) break;
      if (w.size() == 2 && std::memcmp(w.data(), character, 2) == 0 && std::strlen(character) >= 2) return code;
    }
  }
  return {};
}

bool HStandardDictManager::IsFullSyllable(const char* text) {
  if (!text || std::strlen(text) <= 1) return false;
  return std::strcmp(text, "ch") != 0 && std::strcmp(text, "sh") != 0 && std::strcmp(text, "zh") != 0;
}

int32_t HZiXingDictManager::CompareCode(const HSyllableList& segments, const char* code) {
  if (segments.empty()) return -1;
  return ComparePrefix(segments[0].c_str(), code, segments[0].size());
}

int32_t HWuBiDictManager::FindIndex(const char* code) {
  if (!code || std::strlen(code) <= 2) return HStandardDictManager::FindIndex(code);
  const std::string head(code, 2);
  return HStandardDictManager::FindIndex(head.c_str());
}

void HPinYinDictManager::SplitLineCode(const char* code, HSyllableList& out) {
  out.clear();
  std::string part;
  HSyllableList pieces;
  auto flush = [&] {
    SplitSyllables(part.c_str(), pieces);
    out.insert(out.end(), pieces.begin(), pieces.end());
    part.clear();
  };
  for (const char* p = code; p && *p; ++p) {
    if (*p == '\'')
      flush();
    else
      part.push_back(*p);
  }
  flush();
}

int32_t HPinYinDictManager::CompareCode(const HSyllableList& typed, const char* code) {
  if (typed.empty()) return -1;
  HSyllableList line;
  SplitLineCode(code, line);
  if (line.empty()) return 1;
  const size_t n = typed.size(), m = line.size();
  int32_t r = CompareTyped(typed[0], line[0]);
  if (n >= 2 && !IsInitial(typed[0].c_str()) && r != 0) {
    r = line[0].compare(0, typed[0].size(), typed[0]) == 0
            ? 1
            : ComparePrefix(typed[0].c_str(), line[0].c_str(), typed[0].size());
  }
  if (r != 0) return r;
  if (n == 1) return m == 1 ? 0 : 1;
  if (n > m) return 1;
  int32_t c = 0;
  for (size_t i = 1; i < n && i < m; ++i) {
    c = CompareTyped(typed[i], line[i]);
    if (c != 0) break;
  }
  if (c < 0) return 1;
  if (c > 0) return c;
  return n == m ? 0 : 1;
}
