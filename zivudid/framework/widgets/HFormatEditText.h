#pragma once
// The formatted single-line edit: a row of fields drawn one after another,
// editable numbers and fixed separators, with one current field that holds
// the cursor. The parent may refuse each move to another field (53).
#include <cstdint>
#include <string>
#include <vector>

#include "zivudid/framework/widgets/HWidget.h"

class HEditTextField;
class HPainter;

class HFormatEditText : public HWidget {
 public:
  HFormatEditText(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
  ~HFormatEditText() override;
  const char* GetClassName() const override { return "HFormatEditText"; }
  int32_t GetKind() const override { return 53; }
  void OnMail(HMessage& record) override;
  void TakeFocus(int32_t code) override;
  void LoseFocus() override;
  void OnKey(HMessage& key) override;
  void OnMouseEnter(HMessage& mail) override;
  void OnMouseLeave() override;
  void OnLButtonDown(HMessage& mail) override;
  void OnLButtonExtra(HMessage& mail) override;
  void OnTouchDown(HMessage& mail) override;
  int32_t GetDrawState() override;

  virtual void InsertField(HEditTextField* field, int32_t index);
  virtual void ReplaceField(HEditTextField* field, int32_t index);
  virtual void PaintFields(HPainter& painter, uint32_t textColour, uint32_t selectionBack, uint32_t selectionText);
  virtual void PaintCaret(HPainter& painter, uint32_t colour);
  virtual int32_t GetCaretX();
  virtual void SelectAllFields(bool on);
  virtual void SetFieldSelection(int32_t index, int32_t a, int32_t b);
  virtual bool DeleteSelection();
  virtual bool OnUpKey() { return false; }
  virtual bool OnDownKey() { return false; }
  virtual bool OnEnterKey() { return false; }
  virtual void NextFieldKey();
  virtual void PrevFieldKey();
  virtual void Copy();
  virtual void Paste();
  virtual bool ClearSelections();
  virtual void OnFieldChanged(int32_t previous) {}
  virtual void OnTextChanged() { NotifyParentAsync(WN_TEXT_CHANGED, 0, 0); }

  void RemoveAllFields();
  HEditTextField* GetField(int32_t index) const;
  int32_t GetFieldIndex(const HEditTextField* field) const;
  int32_t GetFieldCount() const { return static_cast<int32_t>(m_fields.size()); }
  void UpdateCurrentField();
  int32_t NextEditableField(int32_t index) const;
  int32_t NextSelectableField(int32_t index) const;
  int32_t PrevEditableField(int32_t index) const;
  int32_t PrevSelectableField(int32_t index) const;
  int32_t ValidateField(int32_t index) const;
  bool IsBlank() const;
  using HWidget::HitTest;
  bool HitTest(int32_t x, int32_t& index);
  void EnsureCaretVisible();
  bool MoveToField(int32_t target, int32_t cursor, bool ask = true);
  void SetCurrentFieldAtEnd(int32_t index);
  int32_t GetCurrentField() const { return m_current; }
  int32_t GetScrollOffset() const { return m_scroll; }
  bool GetCaretPhase() const { return m_caretPhase; }
  void SetReadOnly(bool on) { m_readOnly = on; }
  std::string JoinedText() const;

 protected:
  void TypeCode(int32_t code);
  void InsertPiece(const char* text);
  void FieldBackspace();
  void FieldDelete();
  void ArrowLeft(bool extend);
  void ArrowRight(bool extend);
  void Press(HMessage& mail, bool wholeField);
  void DropTicks();

  std::vector<HEditTextField*> m_fields;
  std::vector<std::string> m_strings;
  int32_t m_current = -1;
  int16_t m_scroll = 0;
  bool m_readOnly = false;
  bool m_insertMode = true;
  bool m_caretPhase = false;
  bool m_tickSubscribed = false;
};

// The gestational-age edit: weeks "w" days "d".
class HWeekDayEditText : public HFormatEditText {
 public:
  HWeekDayEditText(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
  const char* GetClassName() const override { return "HWeekDayEditText"; }
  int32_t GetWeeks() const { return FieldNumber(0); }
  int32_t GetDays() const { return FieldNumber(2); }

 private:
  int32_t FieldNumber(int32_t index) const;
};
