#pragma once
// The value-to-text converters of the body-mark and comment tools, and the
// shared converter objects their soft keys, menus and help texts print
// values through. The shared objects are made by one explicit start-up call
// after the language tables are read, never by static initialisers.
#include <cstddef>
#include <cstdint>

#include "zivudid/framework/arch/HParamToStr.h"

// The name of the body-mark library with the value's id; empty for 0 and for
// an id that names no library; at most 63 characters.
class HLibIdToStr : public HParamToStr {
 public:
  static constexpr size_t kMaxChars = 63;
  char* Convert(intptr_t libraryId) const override;
};

// The name of the comment library at the value's place in the current
// exam's menu list (the libraries with comments); empty past its end or
// when there is none; at most 63 characters.
class HLibIndexToStr : public HParamToStr {
 public:
  static constexpr size_t kMaxChars = 63;
  char* Convert(intptr_t index) const override;
};

// "(page/count)" of the body-mark browser, whatever the value; at most 9
// characters (longer texts are cut).
class HLibPageToStr : public HParamToStr {
 public:
  static constexpr size_t kMaxChars = 9;
  char* Convert(intptr_t ignored) const override;
  // page is counted from 1.
  void SetPage(int32_t page, int32_t count) {
    m_page = page;
    m_count = count;
  }
  int32_t Page() const { return m_page; }
  int32_t Count() const { return m_count; }

 private:
  int32_t m_page = 0;
  int32_t m_count = 0;
};

// An on/off text that carries its own value: the translated true or false
// text by the value held, whatever the argument.
class HBoolToStrWithValue : public HBoolToStr {
 public:
  HBoolToStrWithValue(const char* trueText, const char* falseText) : HBoolToStr(trueText, falseText) {}
  char* Convert(intptr_t ignored) const override { return HBoolToStr::Convert(m_value ? 1 : 0); }
  void SetValue(bool on) { m_value = on; }
  bool Value() const { return m_value; }

 private:
  bool m_value = false;
};

// The arrow-size text the comment board reports (a pointer to a text), as
// it stands.
class HCommArrowSizeToStr : public HStrToStr {};

// The comment font size as a word, whatever the value: 0 "Small", 1 "Mid",
// 2 "Big", translated.
class HSizeToStr : public HStrToStr {
 public:
  static constexpr int32_t kSizes = 3;
  explicit HSizeToStr(int32_t index) { SetIndex(index); }
  char* Convert(intptr_t ignored) const override;
  // Taken round into 0..2.
  void SetIndex(int32_t index) { m_index = ((index % kSizes) + kSizes) % kSizes; }
  void Step() { SetIndex(m_index + 1); }
  int32_t Index() const { return m_index; }
  static const char* Word(int32_t index);

 private:
  int32_t m_index = 0;
};

// The shared converters the annotation tools hand to their items.
struct HAnnotationConverters {
  HStrToStr commentText;
  // "Off" for a set value: the key hides what is shown.
  HBoolToStr commentSwitch{"Off", "On"};
  HCommArrowSizeToStr arrowSize;
  HCommArrowSizeToStr fontSize;
  HBoolToStr commentEnglish{"English", "Chinese#02"};
  HLibIdToStr libraryId;
  HLibIndexToStr commentLibraryName;
  HLibPageToStr libraryPage;
  HSizeToStr commentFontSize{1};
};

// Made once, at start-up, after the kernel and the language tables; a later
// call hands back the same objects.
HAnnotationConverters& InstallAnnotationConverters();
// Null before the start-up call.
HAnnotationConverters* AnnotationConverters();
// What a comment key or menu row prints its value with: the sizes the
// board's size words, "ABC Display" whether the comments show, "English"
// which texts the menu offers. Null for a key without a value, or before the
// start-up call.
const HParamToStr* CommentValueConverter(int32_t function);
