#pragma once
// Pinyin as typed: the Mandarin syllables, cutting a run of letters into
// syllables and initials, and the ways a typed piece may match a stored
// syllable (exact, by initial, by fuzzy initial pairs, or a name prefix).
#include <cstdint>
#include <string>
#include <vector>

using HSyllableList = std::vector<std::string>;

// One letter a..z, or ch/sh/zh (ASCII letters in any case).
bool IsInitial(const char* text);
// One of the 409 syllables (ASCII letters in any case).
bool IsSyllable(const char* text);
// Longest match first; stops at the first character that is no letter.
void SplitSyllables(const char* text, HSyllableList& out);

class HPYCompareStrategy {
 public:
  virtual ~HPYCompareStrategy() = default;
  // 0 when the typed piece matches the stored syllable.
  virtual int32_t Compare(const char* piece, const char* syllable) = 0;
};

// The syllable begins with the piece (pattern characters keep their
// meaning), letters compared without case: searching names by initials.
class HPYNameCompare : public HPYCompareStrategy {
 public:
  int32_t Compare(const char* piece, const char* syllable) override;
};

// Initials match every syllable they begin, except that a lone z, s or c
// does not match zh, sh or ch syllables.
class HNaturalPYCompare : public HPYCompareStrategy {
 public:
  int32_t Compare(const char* piece, const char* syllable) override;
};

// As natural, and an initial also matches through its fuzzy partner.
class HFuzzyPYCompare : public HPYCompareStrategy {
 public:
  int32_t Compare(const char* piece, const char* syllable) override;
};

class HPYComparer {
 public:
  explicit HPYComparer(HPYCompareStrategy* strategy) : m_pStrategy(strategy) {}
  virtual ~HPYComparer() { delete m_pStrategy; }
  HPYComparer(const HPYComparer&) = delete;
  HPYComparer& operator=(const HPYComparer&) = delete;
  bool Equal(const HSyllableList& a, const HSyllableList& b) const;
  // 0 on a match; the sign orders typed syllables against sorted keys.
  int32_t Compare(const HSyllableList& a, const HSyllableList& b) const;

 private:
  HPYCompareStrategy* m_pStrategy;
};

class HFuzzyPinYinRules {
 public:
  static const HFuzzyPinYinRules& Instance();
  int32_t FindInitial(const char* text) const;
  int32_t FindFinal(const char* text) const;
  const char* InitialPartner(int32_t i) const;
  const char* FinalPartner(int32_t i) const;
  int32_t InitialKind(const char* text) const;
  int32_t InitialLength(const char* text) const;
};

// Byte-wise comparisons as the dictionaries order their keys.
int32_t CompareBytes(const char* a, const char* b);
int32_t ComparePrefix(const char* a, const char* b, size_t n);
