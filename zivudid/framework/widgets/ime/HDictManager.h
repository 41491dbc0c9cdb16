#pragma once
// The system dictionaries of the Chinese input: an image (a 16-bit count,
// an index of 12-byte entries, then text lines "code word word ...\n" in
// code order) read in place, searched by typed code.
#include <cstdint>
#include <string>
#include <vector>

#include "zivudid/framework/widgets/ime/HPinYinSyllable.h"

struct DictIndexEntry {
  char key[8] = {};
  int32_t offset = 0;
};
constexpr int32_t kDictIndexEntrySize = 12;  // key 8 bytes, offset 4 bytes LE

using HWordList = std::vector<std::string>;

class HDictManager {
 public:
  virtual ~HDictManager() = default;
  virtual int32_t FindIndex(const char* code) = 0;
  // Copies the code of the line at the body offset (at most 49 bytes) and
  // a NUL into a buffer of 50 bytes.
  virtual void ReadCode(int32_t lineOffset, char* buffer) = 0;
  // Appends the line's words that are not listed yet; answers the body
  // offset of the LF that ends the line (or the body's end).
  virtual int32_t ReadWords(int32_t lineOffset, HWordList& words) = 0;
};

class HStandardDictManager : public HDictManager {
 public:
  bool Load(const void* image, int32_t size);
  int32_t FindIndex(const char* code) override;
  void ReadCode(int32_t lineOffset, char* buffer) override;
  int32_t ReadWords(int32_t lineOffset, HWordList& words) override;
  // 0 the line matches, < 0 no later line can match, > 0 go on.
  virtual int32_t CompareCode(const HSyllableList& segments, const char* code);

  int32_t CollectCandidates(const HSyllableList& segments, HWordList& candidates);
  void FindWords(const char* code, HWordList& words);
  std::string FindSyllable(const char* typed, const char* character);
  static bool IsFullSyllable(const char* text);

  uint16_t GetIndexCount() const { return m_nIndexCount; }
  int32_t GetBodySize() const { return m_nBodySize; }
  const std::vector<DictIndexEntry>& GetIndex() const { return m_vecIndex; }

 protected:
  // The body offset of the first line of an index entry's block, -1 when
  // the entry points outside the body.
  int32_t BlockStart(int32_t position) const;
  int32_t NextLine(int32_t lineOffset) const;

  uint16_t m_nIndexCount = 0;
  const uint8_t* m_pIndex = nullptr;
  const uint8_t* m_pBody = nullptr;
  int32_t m_nBodySize = 0;
  std::vector<DictIndexEntry> m_vecIndex;
};

// Shape codes: a line matches when its code begins with the typed code.
class HZiXingDictManager : public HStandardDictManager {
 public:
  int32_t CompareCode(const HSyllableList& segments, const char* code) override;
};

// Its index is keyed by the first one or two letters of the codes.
class HWuBiDictManager : public HZiXingDictManager {
 public:
  int32_t FindIndex(const char* code) override;
};

// Pinyin: syllable by syllable, a typed initial matching its syllables.
class HPinYinDictManager : public HStandardDictManager {
 public:
  int32_t CompareCode(const HSyllableList& segments, const char* code) override;
  static void SplitLineCode(const char* code, HSyllableList& out);
};

void SetWuBiDictData(const void* image, int32_t size);
const void* GetWuBiDictData();
int32_t GetWuBiDictSize();

bool IsSingleLetterSyllable(char letter, const char* character);
