#pragma once
// The word at a character of an edit text, for selecting it: a number, a
// Latin word with the spaces after it, or a dictionary word of a Chinese run.
// Positions count characters; the font's codec says how many bytes each one
// takes.
#include <cstdint>
#include <memory>
#include <vector>

class HFontDescriptor;

// [start, end) in characters; kind is the width of the word's characters.
struct SubStringInfo {
  int32_t start = 0;
  int32_t end = 0;
  int16_t kind = 0;
};

class HVocabularyFindStrategy {
 public:
  struct Char {
    uint32_t code;  // a byte, or the character's bytes big-endian
    int32_t width;  // bytes
  };
  virtual ~HVocabularyFindStrategy() = default;
  virtual SubStringInfo Find(const HFontDescriptor* font, const char* text, int32_t pos) = 0;
  virtual int32_t FindStart(const HFontDescriptor* font, const char* text, int32_t pos);
  virtual int32_t FindEnd(const HFontDescriptor* font, const char* text, int32_t pos);
  virtual bool IsDelimiter(uint32_t code) = 0;

  static std::vector<Char> Chars(const HFontDescriptor* font, const char* text);
  static Char CharAt(const HFontDescriptor* font, const char* text, int32_t i);

 protected:
  bool IsWordChar(const Char& c, int32_t width) { return c.code != ' ' && !IsDelimiter(c.code) && c.width == width; }
};

// Bounded by punctuation, digits, spaces and a change of width.
class HEnVocabularyFindStrategy : public HVocabularyFindStrategy {
 public:
  SubStringInfo Find(const HFontDescriptor* font, const char* text, int32_t pos) override;
  bool IsDelimiter(uint32_t code) override;
};

// Digits and periods.
class HNumFindStrategy : public HVocabularyFindStrategy {
 public:
  SubStringInfo Find(const HFontDescriptor* font, const char* text, int32_t pos) override;
  bool IsDelimiter(uint32_t code) override { return !((code >= '0' && code <= '9') || code == '.'); }
};

class HVocabularyFinder {
 public:
  // Chinese words need the pinyin dictionary, which lives above the
  // widgets: start-up installs the maker of that strategy.
  using ChineseStrategyMaker = HVocabularyFindStrategy* (*)();

  static HVocabularyFinder& Instance();
  static void SetDictionaryImage(const void* data, int32_t size);
  static const void* GetDictionaryData();
  static int32_t GetDictionarySize();
  static void SetChineseStrategyMaker(ChineseStrategyMaker maker);

  void FindWord(const char* text, int32_t pos, const HFontDescriptor* font, int32_t& start, int32_t& end);
  HVocabularyFindStrategy* GetStrategy() const { return m_pStrategy.get(); }

 private:
  std::unique_ptr<HVocabularyFindStrategy> m_pStrategy;
};
