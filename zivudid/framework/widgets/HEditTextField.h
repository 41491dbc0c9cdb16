#pragma once
// The fields of a formatted edit: editable number fields with a validator
// and an optional placeholder ("yyyy"), and fixed separator texts. With a
// placeholder a field overwrites and deleting puts the placeholder back;
// without one it inserts and removes. Positions count characters.
#include <cstdint>
#include <string>

class HFontDescriptor;
class HPainter;

class HValidator {
 public:
  virtual ~HValidator() = default;
  // 0 invalid, 1 intermediate (may still become valid), 2 acceptable.
  virtual int32_t Validate(const char* text, const char* placeholder) { return 2; }
  virtual bool IsAcceptableInput(const char* text, const char* placeholder) { return true; }
};

// Integers in [min, max], both inclusive.
class HIntValidator : public HValidator {
 public:
  HIntValidator(int32_t min, int32_t max) : m_min(min), m_max(max) {}
  int32_t Validate(const char* text, const char* placeholder) override;
  bool IsAcceptableInput(const char* text, const char* placeholder) override;

 private:
  int32_t m_min;
  int32_t m_max;
};

class HEditTextField {
 public:
  HEditTextField(int32_t width, const char* text, bool literal);
  virtual ~HEditTextField();
  HEditTextField(const HEditTextField&) = delete;
  HEditTextField& operator=(const HEditTextField&) = delete;

  virtual int32_t Paint(HPainter& painter, int32_t x, int32_t y, uint32_t textColour, uint32_t selectionBack,
                        uint32_t selectionText);
  virtual bool InsertChar(char ch);
  virtual bool InsertText(const char* text);
  virtual void DeleteForward();
  virtual void DeleteBackward();
  virtual void MoveLeft(bool extend) { MoveCursor(-1, extend); }
  virtual void MoveRight(bool extend) { MoveCursor(1, extend); }
  virtual void MoveHome(bool extend) { MoveCursor(-m_cursor, extend); }
  virtual std::string GetSelectedText() const;
  virtual std::string GetText() const { return m_value; }
  virtual bool SetCursor(int32_t position);
  virtual void ClearCursor() { m_cursor = -1; }
  virtual bool HasRoom() const { return m_cursor < m_length; }
  virtual bool IsFull() const;
  virtual bool ClearSelection();
  virtual void SetSelection(int32_t a, int32_t b);
  virtual void SelectAll(bool on);
  virtual bool DeleteSelection();
  virtual int32_t Validate();

  void MoveCursor(int32_t delta, bool extend);
  // Takes ownership; none installs a plain validator.
  void SetValidator(HValidator* validator);
  void SetText(const char* text) { m_value = text ? text : ""; }
  const std::string& GetPlaceholder() const { return m_placeholder; }
  int32_t GetCursor() const { return m_cursor; }
  void SetCursorDirect(int32_t cursor) { m_cursor = static_cast<int16_t>(cursor); }
  int32_t GetLength() const { return m_length; }
  int32_t GetSelectionStart() const { return m_selStart; }
  int32_t GetSelectionEnd() const { return m_selEnd; }
  bool IsLiteral() const { return m_literal; }
  bool IsSelectable() const { return m_selectable; }
  void SetSelectable(bool on) { m_selectable = on; }
  bool IsAutoAdvance() const { return m_autoAdvance; }
  bool IsAutoRetreat() const { return m_autoRetreat; }
  void SetFont(HFontDescriptor* font) { m_font = font; }
  HFontDescriptor* GetFont() const { return m_font; }
  int32_t GetCharCount(const char* text) const;
  int32_t CharIndexFromX(int32_t x) const;
  int32_t GetCursorX() const;
  int32_t ValueOffset(int32_t position) const { return Offset(m_value, position); }
  int32_t PlaceholderOffset(int32_t position) const { return Offset(m_placeholder, position); }
  int32_t TextWidth(const std::string& text) const;

 private:
  int32_t Offset(const std::string& text, int32_t position) const;
  int32_t CharLength(const char* p) const;
  bool HasValidSelection() const;
  // Replaces the characters [from, from + n) of the value by those of the
  // placeholder (placeholder fields) or erases them.
  void Blank(int32_t from, int32_t n);

  HValidator* m_validator;
  int16_t m_length;
  HFontDescriptor* m_font;
  std::string m_placeholder;
  std::string m_value;
  bool m_literal;
  bool m_selectable = true;
  int16_t m_cursor = -1;
  bool m_autoAdvance = true;
  bool m_autoRetreat = true;
  int16_t m_selStart = -1;
  int16_t m_selEnd = -1;
};
