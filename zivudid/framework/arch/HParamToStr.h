#pragma once
// Converters that turn a parameter value into the text a menu, tool button
// or parameter display shows. Every text a converter returns is newly
// allocated (new[]) and released by the caller with delete[]. Converters
// keep no state that changes after construction, so displays share them.
#include <cstdint>

class HParamToStr {
 public:
  HParamToStr() = default;
  virtual ~HParamToStr() = default;
  virtual bool IsTextValue() const { return false; }
  virtual bool IsIntValue() const { return true; }
  // The value is a 32-bit number, or for text converters a pointer to a text.
  virtual char* Convert(intptr_t value) const = 0;
  // The same under the name the annotation tools call it by; the caller
  // frees the text with delete[].
  char* ToText(intptr_t value) const { return Convert(value); }
};

// Decimal; empty for the "no value" marker (upper 16 bits exactly 1).
class HIntToStr : public HParamToStr {
 public:
  char* Convert(intptr_t value) const override;
};

// Decimal followed by "%"; empty for the "no value" marker.
class HPercentToStr : public HParamToStr {
 public:
  char* Convert(intptr_t value) const override;
};

// The translated text for true (value not 0) or for false.
class HBoolToStr : public HParamToStr {
 public:
  // Source texts, kept by address (string constants).
  HBoolToStr(const char* trueText, const char* falseText) : m_trueText(trueText), m_falseText(falseText) {}
  char* Convert(intptr_t value) const override;

 private:
  const char* m_trueText;
  const char* m_falseText;
};

// The text at the value's place in a table of texts (not owned, kept by
// address), counted from the first value; an empty text for a place outside
// the table.
class HStrArrayToStr : public HParamToStr {
 public:
  HStrArrayToStr(int32_t count, const char* const* texts, int32_t first = 0)
      : m_count(count), m_texts(texts), m_first(first) {}
  char* Convert(intptr_t value) const override;

 private:
  int32_t m_count;
  const char* const* m_texts;
  int32_t m_first;
};

// The value points to a text: a copy of it, none for none.
class HStrToStr : public HParamToStr {
 public:
  bool IsTextValue() const override { return true; }
  char* Convert(intptr_t value) const override;
};

// Base of the floating-point converters: displays of float values call
// FloatToStr; Convert of an integer answers none.
class HFloatToStr : public HParamToStr {
 public:
  char* Convert(intptr_t value) const override { return nullptr; }
  // "%.1f" of the value, with values above 100000, below 0 or not a number
  // shown as 0; at most 19 characters.
  virtual char* FloatToStr(float value) const;
};
