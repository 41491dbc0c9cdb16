/*
 * Runs a single-line text field: stores its text, scrolls it sideways to keep the caret in view,
 * and paints the visible part with its selection. Caret, anchor and m_firstVisible are character
 * indexes, and CharOffset turns them into byte offsets because a character may take several bytes.
 * Typed and pasted text ends in InsertText, which undoes an insertion that the verifier or the
 * length limit refuses. The display text is derived from m_value, so a change of value or scroll
 * has to be followed by UpdateDisplayText. The selection runs between anchor and caret and counts
 * only while m_selectionActive is set.
 */
#include "zivudid/framework/widgets/HEditText.h"

#include <algorithm>
#include <cstring>

#include "src/kernel/HResManager.h"
#include "src/kernel/HInputMails.h"
#include "zivudid/framework/arch/HMsgManager.h"
#include "zivudid/framework/commontool/HClipboard.h"
#include "zivudid/framework/commontool/HStringUtil.h"
#include "zivudid/framework/commontool/HToolkit.h"
#include "zivudid/framework/simulator/HPainter.h"
#include "graphics/src/HPainterFontAdapter.h"
#include "zivudid/framework/widgets/HEditCtrlVerifier.h"

namespace {

constexpr uint16_t kLogFocusGained = 20, kLogFocusLost = 21;
constexpr int32_t kCursorText = 5;

// Character lengths depend on the font's codec, so the same bytes may split differently under
// another font. Without a font the registry's codec is used.
HCharsetCodec* CodecOf(const HFontDescriptor* font) {
  return font ? font->GetCodec() : HCharsetCodecRegistry::Instance().GetCodec();
}

}  // namespace

// ------------------------------------------------------------- edit text

HEditText::HEditText(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                     HEditCtrlVerifier* verifier)
    : HWidget(parent, id, x, y, width, height),
      m_verifier(verifier ? verifier : new HEditCtrlVerifier),
      m_mouse(new HMouseResApplicant(this, 13)),
      m_touch(new HTouchScreenResApplicant(this, 14)) {
  // The length limit follows from the width: 106 wide with a "c" 10 wide gives (106 - 2 - 4) / 10
  // = 10.
  const int32_t advance = TextWidth(m_font, "c");
  // Without a measurable font the field still takes a line of text.
  m_maxLength = static_cast<uint16_t>(advance > 0 ? (width - 2 * 1 - 4) / advance : 255);
  SetBorder(3, 1);
  SetCursorShape(kCursorText);
  // The base version is called on purpose: the override would refresh the display text, which the
  // next line does anyway.
  HWidget::SetTextAlign(0, 1);
  UpdateDisplayText();
  SetFocusable();
  SetFocusPolicy(4);
}

HEditText::~HEditText() {
  UnsubscribeMail(LOOP_MAIL_IDLE_TICKS, ANY_SENDER);
  // The field owns its verifier, including one passed to the constructor. A caller must not delete
  // it or give the same one to two fields; Clone makes a separate one.
  delete m_verifier;
  delete m_mouse;
  delete m_touch;
}

// Gives 0 at the terminator, so a step never runs past the end. Loops that advance by it must test
// *p themselves or they would stand still there.
int32_t HEditText::CharLengthAt(const char* p) const { return *p ? CodecOf(m_font)->CharLength(p) : 0; }

int32_t HEditText::CharCount(const char* text) const {
  int32_t n = 0;
  for (const char* p = text; p && *p; p += CharLengthAt(p)) ++n;
  return n;
}

// Stops at the end of the text, so an index that is too large gives the full byte length, and a
// negative one gives 0. After a two-byte first character, index 1 is offset 2.
int32_t HEditText::CharOffset(const char* text, int32_t index) const {
  const char* p = text;
  for (int32_t i = 0; i < index && *p; ++i) p += CharLengthAt(p);
  return static_cast<int32_t>(p - text);
}

// Gives the width less 1, and -1 for no characters, so that callers adding 1 get the plain width:
// three characters 30 wide give 29 and then 30, none give -1 and then 0.
int32_t HEditText::TextWidthOfChars(const char* text, int32_t n) const {
  if (n <= 0) return -1;
  return TextWidth(m_font, text, CharOffset(text, n)) - 1;
}

int32_t HEditText::GetTextLength() { return CharCount(m_value.c_str()); }

int32_t HEditText::GetFirstVisibleOffset() { return CharOffset(m_value.c_str(), m_firstVisible); }

int32_t HEditText::CompareText(HWidget* other) {
  return CompareNoCase(m_value.c_str(), other && other->GetText() ? other->GetText() : "");
}

std::string HEditText::VisibleText() const {
  // One mask byte stands for each character, not for each byte: 5 characters with 2 scrolled off
  // show 3 marks. The lower bound of 0 covers a scroll position left beyond a shortened text.
  if (m_mask) return std::string(static_cast<size_t>(std::max(0, CharCount(m_value.c_str()) - m_firstVisible)), m_mask);
  return m_value.substr(static_cast<size_t>(CharOffset(m_value.c_str(), m_firstVisible)));
}

// ---------------------------------------------------------- display text

void HEditText::SetTextImpl(const char* text) {
  if (!text) {
    HWidget::SetTextImpl(nullptr);
    InvalidateTextArea();
    return;
  }
  // The count includes the terminator and is capped at 0x7FFF. The buffers must be grown to it
  // before the copy.
  const int32_t n = static_cast<int32_t>(std::min<size_t>(std::strlen(text) + 1, 0x7FFF));
  GrowBuffers(n);
  std::memcpy(m_text, text, n - 1);
  m_text[n - 1] = 0;
  int32_t bytes = n - 1;
  int32_t width = TextWidth(m_font, m_text, bytes);
  m_textWidth = static_cast<int16_t>(width);
  m_textHeight = static_cast<int16_t>(m_font && m_font->IsBound() ? m_font->GetTextExtentN(m_text, bytes).height : 0);
  const int32_t area = GetTextAreaWidth();
  std::vector<int32_t> starts;
  // The starts of all characters are noted first, so the cut below falls between characters and
  // never inside one. The minimum step of 1 keeps the loop moving if a length comes back as 0.
  for (int32_t i = 0; i < bytes; i += std::max(1, CharLengthAt(m_text + i))) starts.push_back(i);
  // Drops one character at a time from the end and measures again: five characters 10 wide in an
  // area of 35 go 50, 40, 30 and leave three. m_text keeps the uncut text; m_displayText gets the
  // shortened one.
  while (width > area && area > 0 && !starts.empty()) {
    bytes = starts.back();
    starts.pop_back();
    width = TextWidth(m_font, m_text, bytes);
  }
  // The loop above is skipped when there is no area, so this case is emptied here.
  if (area <= 0) bytes = 0;
  std::memcpy(m_displayText, m_text, bytes);
  m_displayText[bytes] = 0;
  UpdateTextCut();
  InvalidateTextArea();
}

void HEditText::UpdateDisplayText() {
  // The scrolled and masked view goes into the text buffers, not m_value. Offsets into the display
  // text therefore count from m_firstVisible.
  SetTextImpl(VisibleText().c_str());
  InvalidateTextArea();
}

void HEditText::InvalidateTextArea() {
  const int32_t b = m_borderWidth;
  HRect r(m_rect.left + b, m_rect.top + b, m_rect.right - b, m_rect.bottom - b);
  if (r.Width() > 0 && r.Height() > 0) InvalidateRect(r);
}

// Replaces the value without asking the verifier; VerifyText can be called for that. The caret
// keeps its index if the new text is long enough and otherwise moves to the end, and the selection
// is dropped.
void HEditText::SetText(const char* text) {
  m_value = text ? text : "";
  if (static_cast<int32_t>(m_value.size()) >= m_maxLength)
    m_value.resize(static_cast<size_t>(CharOffset(m_value.c_str(), m_maxLength)));
  m_firstVisible = 0;
  const int32_t count = GetTextLength();
  if (m_caret > count) m_caret = static_cast<int16_t>(count);
  m_anchor = m_caret;
  m_selectionActive = false;
  UpdateDisplayText();
}

void HEditText::SetTextAlign(int32_t horizontal, int32_t vertical) {
  HWidget::SetTextAlign(horizontal, vertical);
  UpdateDisplayText();
}

void HEditText::SetCornerRadiusX(int32_t r) {
  if (r == RadiusX()) return;
  HWidget::SetCornerRadiusX(r);
  UpdateDisplayText();
}

// ----------------------------------------------------------------- caret

void HEditText::GetCaretPoint(int32_t& x, int32_t& y) {
  GetTextOrigin(x, y, GetDisplayText());
  // Measured on the visible text, so a masked field places its caret by the width of the marks. A
  // caret left of m_firstVisible gives a count below 0 and lands on the text origin.
  const std::string visible = VisibleText();
  x += std::max(0, TextWidthOfChars(visible.c_str(), m_caret - m_firstVisible) + 1);
}

void HEditText::GetCaretRect(HRect& out) {
  int32_t x = 0, y = 0;
  GetCaretPoint(x, y);
  out = HRect(x + 1, y, x + 2, y + LineHeight() + 1);
}

void HEditText::GetCaretOffset(int32_t& x, int32_t& y) {
  GetCaretPoint(x, y);
  x -= m_x;
  y -= m_y;
}

void HEditText::GetTextPointAfter(int32_t& x, int32_t& y, const char* text, int32_t n) {
  GetTextOrigin(x, y, text);
  x += std::max(0, TextWidthOfChars(text, n) + 1);
}

void HEditText::SetCaretPos(int32_t index) {
  // An index out of range is ignored, not clamped, and the current position returns early without
  // a refresh. Indexes from 32768 to 65535 would turn negative in the int16_t caret.
  if ((index & 0x8000) || index < 0 || index > GetTextLength() || index == m_caret) return;
  HRect r;
  // The rectangle is worked out from m_caret, so the old one must be invalidated before the caret
  // changes and the new one afterwards.
  GetCaretRect(r);
  InvalidateRect(r);
  m_caret = static_cast<int16_t>(index);
  UpdateDisplayText();
  GetCaretRect(r);
  InvalidateRect(r);
}

void HEditText::EnsureCaretVisible() {
  if (m_value.empty()) {
    m_firstVisible = 0;
    return;
  }
  const int16_t before = m_firstVisible;
  if (m_caret < m_firstVisible) m_firstVisible = m_caret;
  for (;;) {
    int32_t x = 0, y = 0;
    GetCaretPoint(x, y);
    // Scrolls one character at a time until the caret lies inside the area. The second test ends
    // the loop in a field too narrow for even one character, with the caret's character first.
    if (x < m_x - m_borderWidth + GetTextAreaWidth() || m_firstVisible >= m_caret) break;
    ++m_firstVisible;
  }
  // Refreshes only when the scroll moved, so a caller that also changed the text must call
  // UpdateDisplayText itself, as InsertText does.
  if (m_firstVisible != before) UpdateDisplayText();
}

void HEditText::FitTextEnd() {
  const int32_t overflow = TextWidth(m_font, m_value.c_str()) + 2 * m_borderWidth - GetTextAreaWidth();
  m_firstVisible = 0;
  if (overflow <= 0) return;
  int32_t sum = 0;
  // Drops leading characters until the overflow is covered: text 100 wide with a border of 1 in an
  // area of 75 overflows by 27, so three characters 10 wide go. The display text is left for the
  // caller to refresh.
  for (const char* p = m_value.c_str(); *p && sum < overflow; p += CharLengthAt(p)) {
    sum += m_font ? m_font->GetCharExtent(p).width : 0;
    ++m_firstVisible;
  }
}

int32_t HEditText::CharIndexFromX(int32_t x) {
  if (m_value.empty()) return 0;
  int32_t ox = 0, oy = 0;
  GetTextOrigin(ox, oy, GetDisplayText());
  const std::string walk = m_mask ? std::string(static_cast<size_t>(GetTextLength()), m_mask) : m_value;
  // Left of the text this also scrolls: m_firstVisible moves back until x is reached or the text
  // starts, and the nearer character edge wins. The view is then out of date until
  // UpdateDisplayText runs, which DragTo sees to.
  if (x < ox) {
    int32_t start = ox, previous = ox;
    while (m_firstVisible > 0 && start > x) {
      --m_firstVisible;
      previous = start;
      start -= m_font ? m_font->GetCharExtent(walk.c_str() + CharOffset(walk.c_str(), m_firstVisible)).width : 0;
    }
    if (start > x) return m_firstVisible;
    if (previous - x <= x - start) ++m_firstVisible;
    return m_firstVisible;
  }
  const char* p = walk.c_str() + CharOffset(walk.c_str(), m_firstVisible);
  int32_t pos = ox, steps = 0, last = ox;
  while (*p && pos < x) {
    last = pos;
    pos += m_font ? m_font->GetCharExtent(p).width : 0;
    p += CharLengthAt(p);
    ++steps;
    // Characters that the caret may not stand in front of are passed together with the one before
    // them.
    while (*p && !IsCaretStop(m_firstVisible + steps)) {
      pos += m_font ? m_font->GetCharExtent(p).width : 0;
      p += CharLengthAt(p);
      ++steps;
    }
  }
  // Picks the nearer edge. With the origin at 4 and characters 10 wide, x = 17 stops at 24 after
  // two steps; 24 is 7 away and 14 only 3, so one step is taken back.
  if (steps > 0 && pos - x > x - last) --steps;
  return m_firstVisible + steps;
}

void HEditText::ScrollRangeIntoView(int32_t from, int32_t to) {
  const int16_t before = m_firstVisible;
  const int32_t area = GetTextAreaWidth();
  while (m_firstVisible < to &&
         TextWidth(m_font, m_value.c_str() + GetFirstVisibleOffset(),
                   CharOffset(m_value.c_str(), to) - GetFirstVisibleOffset()) > area) {
    ++m_firstVisible;
    UpdateDisplayText();
  }
  // Runs second, so the start of the range wins when the whole range is wider than the area.
  while (m_firstVisible > from) {
    --m_firstVisible;
    UpdateDisplayText();
  }
  // If the view did not move, repainting the range itself is enough; otherwise all the text has
  // shifted.
  if (m_firstVisible == before) {
    int32_t x1 = 0, y = 0, x2 = 0;
    GetTextPointAfter(x1, y, GetDisplayText(), from - m_firstVisible);
    GetTextPointAfter(x2, y, GetDisplayText(), to - m_firstVisible);
    InvalidateRect(HRect(x1, y, x2 + 2, y + LineHeight() + 1));
  } else {
    InvalidateTextArea();
  }
}

// --------------------------------------------------------------- editing

void HEditText::InsertText(const char* piece) {
  if (m_readOnly || !piece) return;
  // The piece is judged alone first and the combined text after insertion, because a piece can be
  // valid by itself and wrong in its place: "-" passes an integer verifier but not in the middle
  // of "12".
  if (!m_verifier->IsTextValid(piece)) {
    NotifyParentAsync(WN_INPUT_REFUSED, 0, 0);
    return;
  }
  if (static_cast<int32_t>(m_value.size()) >= m_maxLength) {
    NotifyParentData(WN_INPUT_TOO_LONG, 0);
    return;
  }
  const std::string copy = m_value;
  m_value.insert(static_cast<size_t>(CharOffset(m_value.c_str(), m_caret)), piece);
  if (!m_verifier->IsTextValid(m_value.c_str())) {
    NotifyParentAsync(WN_INPUT_REFUSED, 0, 0);
    m_value = copy;
    return;
  }
  // A piece that does not fit is refused whole, not shortened: with a limit of 10 bytes and 8 in
  // use, 3 more bytes leave the text as it was.
  if (static_cast<int32_t>(m_value.size()) > m_maxLength) {
    NotifyParentData(WN_INPUT_TOO_LONG, 0);
    m_value = copy;
    return;
  }
  OnTextChanged();
  // Must follow the insertion, since SetCaretPos ignores an index beyond the current length.
  SetCaretPos(m_caret + CharCount(piece));
  EnsureCaretVisible();
  UpdateDisplayText();
}

void HEditText::InsertChar(char ch) {
  const char piece[2] = {ch, 0};
  InsertText(piece);
}

void HEditText::DeleteRange(int32_t from, int32_t to) {
  const int32_t count = GetTextLength();
  // The ends may come in either order, but a range reaching outside the text is ignored as a
  // whole. The caret is left for the caller to move.
  if (m_readOnly || from < 0 || to < 0 || from > count || to > count) return;
  if (from > to) std::swap(from, to);
  const int32_t a = CharOffset(m_value.c_str(), from), b = CharOffset(m_value.c_str(), to);
  m_value.erase(static_cast<size_t>(a), static_cast<size_t>(b - a));
  OnTextChanged();
}

bool HEditText::DeleteSelection() {
  // The false result tells callers that nothing was removed, so they can delete a single character
  // instead.
  if (m_readOnly || !m_selectionActive || m_anchor == m_caret) return false;
  DeleteRange(m_anchor, m_caret);
  // The lower end stays valid after the deletion: "abcdef" with anchor 2 and caret 5 becomes "abf"
  // with the caret at 2. The caret may be past the end until this line.
  SetCaretPos(std::min<int32_t>(m_anchor, m_caret));
  m_selectionActive = false;
  EnsureCaretVisible();
  UpdateDisplayText();
  return true;
}

void HEditText::DeleteBackward() {
  // No read-only test of its own: in a read-only edit the deletion does
  // nothing but the caret still steps left.
  if (m_caret == 0) return;
  DeleteRange(m_caret - 1, m_caret);
  // When the rest of the text no longer fills the area, the view scrolls back to show more of its
  // beginning.
  if (TextWidth(m_font, m_value.c_str() + GetFirstVisibleOffset()) < GetTextAreaWidth()) FitTextEnd();
  SetCaretPos(m_caret - 1);
}

void HEditText::DeleteForward() {
  if (m_readOnly || m_caret >= GetTextLength()) return;
  DeleteRange(m_caret, m_caret + 1);
  if (TextWidth(m_font, m_value.c_str() + GetFirstVisibleOffset()) < GetWidth() - 2 * m_borderWidth) FitTextEnd();
  UpdateDisplayText();
}

void HEditText::MoveCaretLeft() {
  if (m_caret > 0) SetCaretPos(m_caret - 1);
}

void HEditText::MoveCaretRight() {
  if (m_caret < GetTextLength()) SetCaretPos(m_caret + 1);
}

void HEditText::TypeText(const char* text) {
  const bool deleted = DeleteSelection();
  // Overwriting removes one character ahead of the caret, but not when a selection has already
  // made room for the new text.
  if (!m_insertMode && !deleted) DeleteForward();
  InsertText(text);
}

void HEditText::SelectionRule(int32_t modifiers) {
  if (modifiers == 0) {
    m_selectionActive = false;
    InvalidateTextArea();
  } else if (modifiers == KEY_MOD_SHIFT) {
    // Only the first shifted move sets the anchor, and later ones extend from it: from caret 3,
    // two steps right select 3 to 5. This must run before the caret moves. Modifiers other than
    // none or shift alone leave the selection as it is.
    if (!m_selectionActive) m_anchor = m_caret;
    m_selectionActive = true;
    InvalidateTextArea();
  }
}

void HEditText::HandleKey(HMessage& key) {
  const int32_t code = KeyCodeOf(key), mods = KeyModifiersOf(key);
  switch (code) {
    case KEY_BACKSPACE:
      if (!DeleteSelection()) DeleteBackward();
      return;
    case KEY_DELETE:
      if (!DeleteSelection()) DeleteForward();
      return;
    case KEY_TAB:
      HWidget::OnKey(key);
      return;
    case KEY_INSERT:
      m_insertMode = !m_insertMode;
      return;
    case KEY_ENTER:
      if (AcceptKey(KEY_ENTER)) NotifyParent(GN_FOCUS_NEXT, 0, 0);
      return;
    case KEY_UP:
    case KEY_DOWN:
      if (AcceptKey(code)) HWidget::OnKey(key);
      return;
    case KEY_LEFT:
    case KEY_RIGHT:
    case KEY_HOME:
    case KEY_END:
      SelectionRule(mods);
      if (code == KEY_LEFT) MoveCaretLeft();
      if (code == KEY_RIGHT) MoveCaretRight();
      if (code == KEY_HOME) SetCaretPos(0);
      if (code == KEY_END) SetCaretPos(GetTextLength());
      EnsureCaretVisible();
      UpdateDisplayText();
      return;
    case 'c':
      // Without exactly Ctrl the case breaks out of the switch, and the letter is typed below like
      // any other.
      if (mods == KEY_MOD_CTRL) {
        Copy();
        return;
      }
      break;
    case 'v':
      if (mods == KEY_MOD_CTRL) {
        Paste();
        return;
      }
      break;
    default:
      break;
  }
  if ((code >= 32 && code <= 126) || IsSymbolChar(static_cast<uint8_t>(code))) {
    const bool deleted = DeleteSelection();
    if (!m_insertMode && !deleted) DeleteForward();
    // A selection that is active but empty is not cleared by DeleteSelection. If it stayed active,
    // the caret would move off the anchor and the typed character would appear selected.
    m_selectionActive = false;
    InsertChar(static_cast<char>(code));
  }
}

void HEditText::OnKey(HMessage& key) {
  // Comparing the whole value yields one notification per key however the text changed, and none
  // for caret moves or refused input.
  const std::string before = m_value;
  if (key.mailId == INPUT_MAIL_KEY) {
    HandleKey(key);
  } else if (key.mailId == MAIL_IME_TEXT || key.mailId == MAIL_OTHER_TEXT) {
    TypeText(reinterpret_cast<const char*>(key.data));
  } else {
    HWidget::OnKey(key);
  }
  if (m_value != before) NotifyParentAsync(WN_TEXT_CHANGED, 0, 0);
}

// ------------------------------------------------------------- selection

void HEditText::SetSelectionActive(bool on) {
  if (m_value.empty()) return;
  m_selectionActive = on;
  InvalidateTextArea();
}

void HEditText::SelectAll() {
  if (m_value.empty()) return;
  SetSelectionActive(true);
  m_anchor = 0;
  // Does nothing if the caret is already at the end; SetSelectionActive has invalidated the text
  // area for that case.
  SetCaretPos(GetTextLength());
}

void HEditText::SetSelection(int32_t anchor, int32_t caret) {
  if (m_value.empty()) return;
  SetSelectionActive(true);
  // The anchor is stored without a check, so it must lie from 0 to GetTextLength(); a caret out of
  // range is ignored by SetCaretPos.
  m_anchor = anchor;
  SetCaretPos(caret);
}

void HEditText::SelectWordAtCaret() {
  int32_t first = 0, end = 0;
  HVocabularyFinder::Instance().FindWord(m_value.c_str(), m_caret, m_font, first, end);
  m_anchor = first;
  // Sets the caret directly and caps it at the text length. The selection flag is not touched, so
  // the caller has to set it, as OnLButtonExtra does.
  m_caret = static_cast<int16_t>(std::min(end, GetTextLength()));
  UpdateDisplayText();
}

HEditCtrlVerifier* HEditText::SetVerifier(HEditCtrlVerifier* verifier) {
  // The old verifier is deleted before the new one is stored, so never pass the one already in
  // use. Null installs the base verifier, which accepts everything. Text already in the field is
  // not judged again.
  delete m_verifier;
  m_verifier = verifier ? verifier : new HEditCtrlVerifier;
  return m_verifier;
}

bool HEditText::VerifyText() { return m_verifier->Verify(m_value.c_str()); }

// ------------------------------------------------------------- clipboard

void HEditText::Copy() {
  // A masked field keeps its text to itself: a hidden password is never
  // copied out.
  if (m_mask) return;
  if (!m_selectionActive || m_anchor == m_caret) return;
  const int32_t a = CharOffset(m_value.c_str(), std::min<int32_t>(m_anchor, m_caret));
  const int32_t b = CharOffset(m_value.c_str(), std::max<int32_t>(m_anchor, m_caret));
  HStorableText item(m_value.substr(static_cast<size_t>(a), static_cast<size_t>(b - a)).c_str());
  HClipboard::GetInstance().Copy(item);
}

void HEditText::Paste() {
  if (m_readOnly) return;
  HStorableText item;
  if (!HClipboard::GetInstance().Paste(item)) return;
  std::string text = item.GetText();
  const size_t line = text.find('\n');
  if (line != std::string::npos) text.resize(line);
  // Only the first line of the clipboard text is kept. If that leaves nothing, the return comes
  // before DeleteSelection, so the selected text survives.
  if (text.empty()) return;
  DeleteSelection();
  InsertText(text.c_str());
}

// ------------------------------------------------------------ blink/focus

void HEditText::SetCaretBlinking(bool on) {
  // Restarted even when the state does not change, so the current blink phase lasts a full period
  // from here.
  m_elapsed = 0;
  if (on == m_caretActive) return;
  m_caretActive = on;
  if (on) {
    m_caretPhase = true;
    // Remembers whether the subscription succeeded, so a failed one is tried again at the next
    // activation and only a successful one is cancelled.
    if (!m_tickSubscribed) m_tickSubscribed = SubscribeMail(LOOP_MAIL_IDLE_TICKS, ANY_SENDER);
  } else if (m_tickSubscribed) {
    UnsubscribeMail(LOOP_MAIL_IDLE_TICKS, ANY_SENDER);
    m_tickSubscribed = false;
  }
}

void HEditText::SetActive(bool on) {
  SetCaretBlinking(on);
  m_focused = on;
  if (!on) SetSelectionActive(false);
  RepaintWidget();
}

void HEditText::OnMail(HMessage& record) {
  if (record.mailId == LOOP_MAIL_IDLE_TICKS) {
    if (m_caretActive) {
      m_elapsed += static_cast<int32_t>(record.data);
      if (m_elapsed >= m_blinkPeriod) {
        m_caretPhase = !m_caretPhase;
        InvalidateTextArea();
        m_elapsed = 0;
      }
    }
    return;  // no tooltip for an edit
  }
  HWidget::OnMail(record);
}

void HEditText::TakeFocus(int32_t code) {
  m_elapsed = 0;
  if (!m_caretActive) SetCaretBlinking(true);
  NotifyParent(WN_FOCUS_GAINED, 0, 0);
  NotifyParentAsync(WN_FOCUS_GAINED, 0, 0);
  switch (code) {
    // Arriving by focus navigation selects the whole text, with the caret at its end. Other codes
    // keep the caret and anchor.
    case GN_FOCUS_NEXT: case GN_FOCUS_PREV: case GN_FOCUS_LEFT:
    case GN_FOCUS_RIGHT: case GN_FOCUS_UP: case GN_FOCUS_DOWN:
      m_caret = static_cast<int16_t>(GetTextLength());
      m_anchor = 0;
      if (!m_value.empty()) m_selectionActive = true;
      EnsureCaretVisible();
      break;
    default:
      break;
  }
  UpdateDisplayText();
  HWidget::TakeFocus(code);
  LogOperation(kLogFocusGained, GetObjectId());
}

void HEditText::LoseFocus() {
  // A text that fails is only reported: it stays in the field and the focus still leaves.
  if (!m_verifier->Verify(m_value.c_str())) NotifyParentAsync(WN_INPUT_REFUSED, 0, 0);
  SetCaretBlinking(false);
  m_selectionActive = false;
  m_mouse->Release(RES_TAG_ANY);
  m_touch->Release(RES_TAG_ANY);
  NotifyParentAsync(WN_FOCUS_LOST, 0, 0);
  HWidget::LoseFocus();
  NotifyParentData(WN_FOCUS_LOST, reinterpret_cast<intptr_t>(this));
  LogOperation(kLogFocusLost, GetObjectId());
  SendTouchKeyboard(0, 0);
}

// --------------------------------------------------------- pointer, touch

int32_t HEditText::GetDrawState() {
  // The order is the priority: disabled beats focused, and focused beats hover or highlight.
  // GetSkinBitmapName uses the result as an index into m_stateNames.
  if (IsDisabled()) return 1;
  if (GetFocusState() != 0) return 4;
  if (m_hover || m_highlight) return 2;
  return 0;
}

void HEditText::GetSkinBitmapName(std::string& out) {
  const int32_t state = GetDrawState();
  if (state >= 0 && state < 12 && !m_stateNames[state].empty()) {
    out = m_stateNames[state];
    return;
  }
  HWidget::GetSkinBitmapName(out);
}

void HEditText::SetStateBitmapName(int32_t state, const char* name) {
  if (state == 12) {
    // State 12 stands for all the states at once. A null name clears the entry, and the skin
    // lookup then falls back to the base class.
    for (auto& n : m_stateNames) n = name ? name : "";
  } else if (state >= 0 && state < 12) {
    m_stateNames[state] = name ? name : "";
  }
}

void HEditText::Press(HMessage& mail, bool touch) {
  if (IsDisabled()) return;
  m_selectionActive = true;
  m_dragging = true;
  // The caret must be placed before the anchor copies it. The press thus starts an empty
  // selection, which dragging extends by moving the caret alone.
  SetCaretPos(CharIndexFromX(PointerX(mail)));
  m_anchor = m_caret;
  if (touch) {
    m_touch->Apply(true, false, 0, GetFocusPolicy(), true, nullptr, true, nullptr, 0);
  } else {
    m_mouse->Apply(true, false, 0, GetFocusPolicy(), true, nullptr, true, nullptr, 0);
  }
  if (!m_caretActive) SetFocus();
  RepaintWidget();
  SendTouchKeyboard(1, m_y);
}

void HEditText::OnLButtonDown(HMessage& mail) { Press(mail, false); }
void HEditText::OnTouchDown(HMessage& mail) {
  HGraphObject::OnTouchDown(mail);
  Press(mail, true);
}

void HEditText::Release(bool touch) {
  if (!m_dragging || IsDisabled()) return;
  m_dragging = false;
  if (touch) {
    m_touch->Release(RES_TAG_ANY);
  } else {
    m_mouse->Release(RES_TAG_ANY);
  }
  // A press without a drag leaves anchor and caret equal, so the empty selection is switched off.
  if (m_anchor == m_caret) m_selectionActive = false;
  RepaintWidget();
}

void HEditText::OnLButtonUp(HMessage& mail) {
  // Read before Release clears m_dragging, so the base handler hears only of a release whose press
  // began here.
  const bool was = m_dragging && !IsDisabled();
  Release(false);
  if (was) HWidget::OnLButtonUp(mail);
}

void HEditText::OnPointerUp(HMessage& mail) {
  const bool was = m_dragging && !IsDisabled();
  Release(true);
  if (was) HWidget::OnPointerUp(mail);
}

void HEditText::OnLButtonExtra(HMessage& mail) {
  if (IsDisabled()) return;
  m_selectionActive = true;
  // Works from the caret, not from the position in the mail. The flag is set just before because
  // SelectWordAtCaret moves only the two ends.
  SelectWordAtCaret();
  if (m_caretActive) {
    ScrollRangeIntoView(m_anchor, m_caret);
  } else {
    SetFocus();
  }
}

void HEditText::DragTo(int32_t x) {
  const int32_t index = CharIndexFromX(x);
  if (index != m_caret) SetCaretPos(index);
  EnsureCaretVisible();
  // Needed even when the index is unchanged, because CharIndexFromX may have scrolled the view to
  // the left.
  UpdateDisplayText();
  InvalidateTextArea();
}

void HEditText::OnMouseMove(HMessage& mail) {
  HWidget::OnMouseMove(mail);
  if (m_dragging) {
    DragTo(PointerX(mail));
  } else {
    HoverFocus(mail);
  }
}

void HEditText::OnTouchMove(HMessage& mail) {
  HWidget::OnTouchMove(mail);
  if (m_dragging) DragTo(PointerX(mail));
}

void HEditText::HoverFocus(HMessage& mail) {
  if (!IsDisabled() && !m_caretActive && !m_focused && m_hoverFocus && mail.param == 0) {
    SelectAll();
    SetFocus();
  }
}

void HEditText::OnMouseEnter(HMessage& mail) {
  HWidget::OnMouseEnter(mail);
  HoverFocus(mail);
  RepaintWidget();
}

void HEditText::OnMouseLeave() {
  HWidget::OnMouseLeave();
  m_dragging = false;
  if (!IsDisabled() && !m_focused) RepaintWidget();
}

intptr_t HEditText::RouteMailA(HMessage& record) {
  // While the mouse resource is held, each move is first passed on to m_mouse and then routed as
  // usual.
  if (record.mailId == INPUT_MAIL_MOVE && m_mouse->Query(RES_TAG_ANY) != 0)
    m_mouse->ApplySimple(PointerX(record), PointerY(record), 0);
  return HWidget::RouteMailA(record);
}

// ---------------------------------------------------------------- painting

void HEditText::PaintText(HPainter& painter, uint32_t textColour, uint32_t selectionColour) {
  const char* shown = GetDisplayText();
  if (!shown || !*shown || !m_font) return;
  HPainterFontAdapter font(m_font);
  HPainterFont* saved = painter.GetFont();
  // The adapter lives only in this function, so the saved font must be put back before returning;
  // otherwise the painter would keep a pointer to a destroyed object.
  painter.SetFont(&font);
  int32_t x = 0, y = 0;
  GetTextOrigin(x, y, shown);
  x -= m_x;
  y -= m_y;
  int32_t room = GetTextAreaWidth() - (x - 0);
  const int32_t n = static_cast<int32_t>(std::strlen(shown));
  // Each run moves x and room on for the next, so runs must be drawn from left to right.
  auto run = [&](int32_t from, int32_t to, uint32_t colour) {
    if (to <= from || room <= 0) return;
    std::string piece(shown + from, static_cast<size_t>(to - from));
    painter.SetColor(colour);
    const int32_t w = TextWidth(m_font, piece.c_str());
    if (w <= room) {
      painter.DrawText(x, y, piece.c_str(), static_cast<int32_t>(piece.size()));
    } else {
      // Cut at the last character that still fits, without an ellipsis.
      int32_t bytes = 0, sum = 0;
      for (const char* p = piece.c_str(); *p; p += CharLengthAt(p)) {
        const int32_t cw = m_font->GetCharExtent(p).width;
        // With 25 left and characters 10 wide, two are drawn and the third is dropped.
        if (sum + cw > room) break;
        sum += cw;
        bytes = static_cast<int32_t>(p - piece.c_str()) + CharLengthAt(p);
      }
      painter.DrawText(x, y, piece.c_str(), bytes);
    }
    x += w;
    // The full width is taken off even after a cut, which makes room negative and stops the runs
    // that follow.
    room -= w;
  };
  if (m_selectionActive && m_anchor != m_caret) {
    // Selection ends are moved into the visible text and stop at 0: anchor 7 and caret 3 with 5
    // characters scrolled off mark the visible characters from 0 to 2.
    const int32_t s = std::max<int32_t>(std::min<int32_t>(m_anchor, m_caret) - m_firstVisible, 0);
    const int32_t e = std::max<int32_t>(std::max<int32_t>(m_anchor, m_caret) - m_firstVisible, 0);
    const int32_t bs = std::min(CharOffset(shown, s), n), be = std::min(CharOffset(shown, e), n);
    run(0, bs, textColour);
    run(bs, be, selectionColour);
    run(be, n, textColour);
  } else {
    run(0, n, textColour);
  }
  painter.SetFont(saved);
}
