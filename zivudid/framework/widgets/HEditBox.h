/*
 * Declares a multi-line text editor in two layers: an abstract base with the state and commands
 * any such editor needs, and a box that implements them over stored paragraphs. The box keeps text
 * and wrapped layout apart, and a third list describes the rows on view. Caret, anchor and top of
 * view share one position type, so they can be compared directly. Painting, scrolling and caret
 * placement all work from that shared state.
 */
#pragma once
// The multi-line editor: paragraphs wrapped into rows, a window of visible
// rows with selection marks, the caret kept in view, editing within a byte
// and a paragraph limit, an optional verifier, and the scroll metrics its
// scroll view reads. Positions are (paragraph, byte offset).
#include <cstdint>
#include <string>
#include <vector>

#include "zivudid/framework/widgets/HScrollView.h"

class HEditCtrlVerifier;
class HMouseResApplicant;
class HPainter;

// What every multi-line editor shares: the read-only flag, the length
// limit, insert or overwrite, and the translation of keys into operations.
class HCustomEdit : public HScrollable {
 public:
  HCustomEdit(HObject* parent, int32_t id);
  // Disabling is the same as making read-only. The call goes through the virtual SetReadOnly, so a
  // subclass that overrides that one sees both.
  void SetEnabled(bool enabled) override { SetReadOnly(!enabled); }
  // Read-only is tested first, so state 5 hides whatever state the base would report.
  int32_t GetDrawState() override { return m_readOnly ? 5 : HScrollable::GetDrawState(); }
  void LoseFocus() override;
  void OnKey(HMessage& key) override;

  virtual void SetReadOnly(bool on);
  virtual void SetMaxLength(uint32_t n) { m_maxLength = n; }
  virtual void SetCaretFromPoint(int32_t x, int32_t y) = 0;
  virtual void InsertText(const char* text) = 0;
  virtual void DeleteBackward() = 0;
  virtual void DeleteForward() = 0;
  virtual void MoveCaretLeft() = 0;
  virtual void MoveCaretRight() = 0;
  virtual void MoveCaretUp() = 0;
  virtual void MoveCaretDown() = 0;
  virtual void MoveCaretHome() = 0;
  virtual void MoveCaretEnd() = 0;
  virtual void PageUp() = 0;
  virtual void PageDown() = 0;
  virtual void InsertNewLine() = 0;
  virtual bool DeleteSelection() = 0;
  virtual void BeginSelection() = 0;
  virtual void ClearSelection() = 0;
  // Copy and Paste have empty bodies instead of being pure, so an editor without clipboard support
  // can leave them out and the commands do nothing.
  virtual void Copy() {}
  virtual void Paste() {}
  virtual bool HandleKey(int32_t code, int32_t modifiers);
  virtual bool HandleChar(int32_t code);

  bool IsReadOnly() const { return m_readOnly; }
  bool IsInsertMode() const { return m_insertMode; }
  // Goes through the virtual SetText, so the derived class resets its own state too. Read-only is
  // not tested here.
  void Clear() { SetText(""); }

 protected:
  bool m_readOnly = false;
  uint32_t m_maxLength = 0;
  bool m_insertMode = true;
};

class HEditBox : public HCustomEdit {
 public:
  // A row does not name its paragraph; that follows from the list it is stored in. ViewRow carries
  // the number because rows of several paragraphs stand side by side there.
  struct Row {
    uint32_t start = 0, end = 0;
    int32_t height = 0, spaceWidth = 0;
  };
  struct ViewRow {
    uint32_t paragraph = 0, start = 0, end = 0, selStart = 0, selEnd = 0;
    bool dirty = false;
    // Leaves dirty out, so a row waiting for repaint can still equal its newer version. Only
    // positions are compared: text changed in place within the same range still counts as the
    // same, and needs the dirty flag to be redrawn.
    bool Same(const ViewRow& o) const {
      return paragraph == o.paragraph && start == o.start && end == o.end && selStart == o.selStart &&
             selEnd == o.selEnd;
    }
  };
  struct Pos {
    uint32_t paragraph = 0, offset = 0;
    // The paragraph decides first and the offset only breaks a tie: (1, 9) comes before (2, 0).
    bool operator<(const Pos& o) const {
      return paragraph < o.paragraph || (paragraph == o.paragraph && offset < o.offset);
    }
    bool operator==(const Pos& o) const = default;
  };

  HEditBox(HObject* parent, int32_t id);
  ~HEditBox() override;
  const char* GetClassName() const override { return "HEditBox"; }
  int32_t GetKind() const override { return 19; }
  void OnMail(HMessage& record) override;
  void GetCaretOffset(int32_t& x, int32_t& y) override;
  void TakeFocus(int32_t code) override;
  void LoseFocus() override;
  void OnMouseMove(HMessage& mail) override;
  void OnMouseEnter(HMessage& mail) override;
  void OnMouseLeave() override;
  void OnLButtonDown(HMessage& mail) override;
  void OnLButtonUp(HMessage& mail) override;
  void OnLButtonExtra(HMessage& mail) override;
  void OnTouchDown(HMessage& mail) override;
  void OnTouchMove(HMessage& mail) override;
  void OnPointerUp(HMessage& mail) override;
  int32_t GetDrawState() override;
  void SetText(const char* text) override;
  const char* GetText() override;

  void SetCaretFromPoint(int32_t x, int32_t y) override;
  void InsertText(const char* text) override;
  void DeleteBackward() override;
  void DeleteForward() override;
  void MoveCaretLeft() override;
  void MoveCaretRight() override;
  void MoveCaretUp() override;
  void MoveCaretDown() override;
  void MoveCaretHome() override;
  void MoveCaretEnd() override;
  void PageUp() override;
  void PageDown() override;
  // The line break takes the same path as other inserted text, so whatever checks InsertText makes
  // apply to it as well.
  void InsertNewLine() override { InsertText("\n"); }
  bool DeleteSelection() override;
  void BeginSelection() override;
  void ClearSelection() override;
  void Copy() override;
  void Paste() override;

  int32_t GetVScrollStep() override { return LineHeight(); }
  // A page is the row capacity times the nominal line height: 8 rows of 20 give 160. The heights
  // stored in the single rows play no part.
  int32_t GetVPageStep() override { return m_capacity * LineHeight(); }
  int32_t GetContentHeight() override;
  int32_t GetVScrollPos() override;
  void ScrollTo(int32_t h, int32_t v) override;

  virtual void PaintText(HPainter& painter, uint32_t colour);
  virtual void PaintCaret(HPainter& painter, uint32_t colour);
  virtual void UpdateCaret();

  void AppendParagraph(const char* text);
  // Only stores the limit; text already present is not cut by this call.
  void SetMaxLines(uint32_t n) { m_maxLines = n; }
  HEditCtrlVerifier* SetVerifier(HEditCtrlVerifier* verifier);
  int32_t GetLength() const { return m_length; }
  int32_t GetParagraphCount() const { return static_cast<int32_t>(m_lines.size()); }
  // The index is not checked and must lie from 0 to GetParagraphCount() - 1. The reference points
  // into m_lines, so do not hold it across an edit that adds or removes paragraphs.
  const std::string& GetParagraph(int32_t i) const { return m_lines[static_cast<size_t>(i)]; }
  Pos GetCaret() const { return m_caret; }
  Pos GetAnchor() const { return m_anchor; }
  bool IsSelecting() const { return m_selecting; }
  Pos GetTop() const { return m_top; }
  int32_t GetViewCount() const { return m_count; }
  int32_t GetCapacity() const { return m_capacity; }
  const ViewRow& GetViewRow(int32_t i) const { return m_rows[static_cast<size_t>(i)]; }
  int32_t GetRowCount(int32_t paragraph) const;
  int32_t GetCaretPointX() const { return m_caretX; }
  int32_t GetCaretPointY() const { return m_caretY; }
  bool IsCaretShown() const { return m_caretShown; }
  void SetFocusOnHover(bool on) { m_focusOnHover = on; }
  std::string GetSelectedText() const;
  // The text starts one unit past the corner radius, clear of the rounding: a radius of 4 gives 5.
  // OriginY adds 6 to the border, so a border of 2 gives 8.
  int32_t OriginX() const { return RadiusX() + 1; }
  int32_t OriginY() const { return m_borderWidth + 6; }

 private:
  using Rows = std::vector<Row>;
  // Const and returning by value: it works out the rows without touching the stored layout, which
  // the caller has to replace itself.
  Rows LayoutParagraph(const std::string& text) const;
  void Relayout(uint32_t paragraph);
  void FillView();
  void ScrollRowToBottom(Pos row);
  // The row of a paragraph that holds the offset (a wrap boundary belongs
  // to the upper row).
  uint32_t RowOfOffset(uint32_t paragraph, uint32_t offset) const;
  // The row is passed by reference to a const method, so a step moves the caller's position and
  // leaves m_top and the caret alone.
  bool NextRow(Pos& row) const;
  bool PrevRow(Pos& row) const;
  int32_t FindViewRow(Pos at) const;
  int32_t TextWidthTo(uint32_t paragraph, uint32_t start, uint32_t offset) const;
  uint32_t CharAtX(uint32_t paragraph, uint32_t start, uint32_t end, int32_t x) const;
  void SetCaretPos(int32_t x, int32_t y);
  void KeepCaretVisible();
  void RepaintDirtyRows();
  void InvalidateTextArea();
  void Changed();
  void PostScroll(Pos before);
  // After a caret move: the view follows the caret up or down, then the
  // caret mark and the scroll position are brought up to date.
  void FollowCaret(Pos before);
  void DocInsert(const std::string& text);
  uint32_t DeleteChars(uint32_t m);
  bool MoveLeft();
  bool MoveRight();
  void MarkCaretRowsDirty(uint32_t fromOffset);
  int32_t CharLength(const char* p) const;
  int32_t CharWidth(const char* p) const;
  void StartDrag(HMessage& mail, bool touch);
  void EndDrag();

  // Paragraph i is the text in m_lines[i] and the rows in m_paragraphs[i]. A paragraph added to or
  // removed from one list must be added to or removed from the other.
  std::vector<std::string> m_lines;
  std::vector<Rows> m_paragraphs;
  Pos m_top, m_caret, m_anchor;
  bool m_selecting = false;
  int32_t m_count = 0;
  // m_capacity, m_width and m_mouse have no initialiser here, so the constructor has to set them
  // before anything reads them; GetVPageStep, for one, multiplies by m_capacity.
  int32_t m_capacity;
  int32_t m_width;
  int32_t m_caretX = 0, m_caretY = 0;
  std::vector<ViewRow> m_rows;
  bool m_textStale = false;
  uint32_t m_maxLines = 0;
  int32_t m_length = 0;
  int16_t m_blinkPeriod = 50;
  bool m_caretShown = true;
  bool m_dragging = false;
  HMouseResApplicant* m_mouse;
  bool m_focusOnHover = true;
  HEditCtrlVerifier* m_verifier = nullptr;
  bool m_ticking = false;
};
