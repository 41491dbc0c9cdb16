#pragma once
// The single-line edit: one line of text with a blinking caret, a selection,
// horizontal scrolling, insert and overwrite, an optional mask character, a
// read-only flag, a length limit and an input verifier. Indexes count
// characters; the font's codec says how many bytes each one takes.
#include <cstdint>
#include <string>

#include "zivudid/framework/widgets/HVocabularyFinder.h"
#include "zivudid/framework/widgets/HWidget.h"

class HEditCtrlVerifier;
class HMouseResApplicant;
class HTouchScreenResApplicant;
class HPainter;

class HEditText : public HWidget {
 public:
  HEditText(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
            HEditCtrlVerifier* verifier = nullptr);
  ~HEditText() override;

  const char* GetClassName() const override { return "HEditText"; }
  int32_t GetKind() const override { return 8; }
  void OnMail(HMessage& record) override;
  intptr_t RouteMailA(HMessage& record) override;
  void GetCaretOffset(int32_t& x, int32_t& y) override;
  void TakeFocus(int32_t code) override;
  void LoseFocus() override;
  void OnKey(HMessage& key) override;
  void OnMouseMove(HMessage& mail) override;
  void OnMouseEnter(HMessage& mail) override;
  void OnMouseLeave() override;
  void OnLButtonDown(HMessage& mail) override;
  void OnLButtonUp(HMessage& mail) override;
  void OnLButtonExtra(HMessage& mail) override;
  void OnTouchMove(HMessage& mail) override;
  void OnTouchDown(HMessage& mail) override;
  void OnPointerUp(HMessage& mail) override;
  void SetCornerRadiusX(int32_t r) override;
  int32_t GetDrawState() override;
  void SetText(const char* text) override;
  const char* GetText() override { return m_value.c_str(); }
  const char* GetDisplayText() override { return m_displayText ? m_displayText : ""; }
  void SetTextAlign(int32_t horizontal, int32_t vertical) override;
  void GetSkinBitmapName(std::string& out) override;
  void SetTextImpl(const char* text) override;

  virtual void PaintDecoration(HPainter& painter, uint32_t colour) {}
  virtual int32_t CompareText(HWidget* other);
  virtual int32_t GetFirstVisibleOffset();
  virtual void InsertText(const char* piece);
  virtual void InsertChar(char ch);
  virtual void DeleteForward();
  virtual void DeleteBackward();
  virtual bool DeleteSelection();
  virtual void DeleteRange(int32_t from, int32_t to);
  virtual void ClearSelection(int32_t) { m_selectionActive = false; }
  virtual void MoveCaretLeft();
  virtual void MoveCaretRight();
  virtual void HandleKey(HMessage& key);
  virtual bool AcceptKey(int32_t code) { return true; }
  virtual void OnTextChanged() {}
  virtual bool IsCaretStop(int32_t index) { return true; }

  int32_t GetTextLength();
  void SetCaretPos(int32_t index);
  void SelectAll();
  void SetSelection(int32_t anchor, int32_t caret);
  void SetSelectionActive(bool on);
  HEditCtrlVerifier* SetVerifier(HEditCtrlVerifier* verifier);
  HEditCtrlVerifier* GetVerifier() const { return m_verifier; }
  bool VerifyText();
  void TypeText(const char* text);
  void SetStateBitmapName(int32_t state, const char* name);
  void SetActive(bool on);
  void SetCaretBlinking(bool on);
  void GetCaretPoint(int32_t& x, int32_t& y);
  void GetCaretRect(HRect& out);
  void GetTextPointAfter(int32_t& x, int32_t& y, const char* text, int32_t n);
  void PaintText(HPainter& painter, uint32_t textColour, uint32_t selectionColour);
  void Copy();
  void Paste();
  int32_t CharIndexFromX(int32_t x);
  void EnsureCaretVisible();
  void UpdateDisplayText();
  void FitTextEnd();
  void ScrollRangeIntoView(int32_t from, int32_t to);
  void SelectWordAtCaret();
  void InvalidateTextArea();
  int32_t CharOffset(const char* text, int32_t index) const;
  int32_t TextWidthOfChars(const char* text, int32_t n) const;

  int32_t GetCaret() const { return m_caret; }
  int32_t GetAnchor() const { return m_anchor; }
  int32_t GetFirstVisible() const { return m_firstVisible; }
  bool IsSelectionActive() const { return m_selectionActive; }
  bool IsCaretActive() const { return m_caretActive; }
  bool GetCaretPhase() const { return m_caretPhase; }
  bool IsInsertMode() const { return m_insertMode; }
  bool IsDragging() const { return m_dragging; }
  uint16_t GetMaxLength() const { return m_maxLength; }
  void SetMaxLength(uint16_t n) { m_maxLength = n; }
  void SetMaskChar(char c) { m_mask = c; }
  char GetMaskChar() const { return m_mask; }
  void SetReadOnly(bool on) { m_readOnly = on; }
  bool IsReadOnly() const { return m_readOnly; }
  void SetHoverFocus(bool on) { m_hoverFocus = on; }

 protected:
  int32_t CharCount(const char* text) const;
  int32_t CharLengthAt(const char* p) const;
  void SelectionRule(int32_t modifiers);
  void HoverFocus(HMessage& mail);
  void Press(HMessage& mail, bool touch);
  void Release(bool touch);
  void DragTo(int32_t x);
  std::string VisibleText() const;

  int16_t m_blinkPeriod = 50;
  int16_t m_firstVisible = 0;
  bool m_caretActive = false;
  char m_mask = 0;
  std::string m_value;
  HEditCtrlVerifier* m_verifier;
  uint16_t m_maxLength = 0;
  bool m_insertMode = true;
  int32_t m_anchor = 0;
  bool m_selectionActive = false;
  bool m_dragging = false;
  HMouseResApplicant* m_mouse;
  HTouchScreenResApplicant* m_touch;
  bool m_readOnly = false;
  bool m_caretPhase = true;
  std::string m_stateNames[12];
  int16_t m_caret = 0;
  bool m_tickSubscribed = false;
  bool m_hoverFocus = true;
};
