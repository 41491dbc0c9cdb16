#include "zivudid/framework/widgets/HEditBox.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "graphics/src/HPainterFontAdapter.h"
#include "src/kernel/HResManager.h"
#include "src/kernel/HInputMails.h"
#include "zivudid/framework/arch/HMsgManager.h"
#include "zivudid/framework/commontool/HClipboard.h"
#include "zivudid/framework/commontool/HStringUtil.h"
#include "zivudid/framework/commontool/HToolkit.h"
#include "zivudid/framework/simulator/HColorRoleLib.h"
#include "zivudid/framework/simulator/HPainter.h"
#include "zivudid/framework/widgets/HEditCtrlVerifier.h"
#include "zivudid/framework/widgets/HEditText.h"

namespace {
HGraphObject* GraphParent(HObject* o) { return o && o->IsGraphObject() ? static_cast<HGraphObject*>(o) : nullptr; }
int32_t ParentWidth(HObject* p) { return GraphParent(p) ? GraphParent(p)->GetWidth() : 0; }
int32_t ParentHeight(HObject* p) { return GraphParent(p) ? GraphParent(p)->GetHeight() : 0; }
bool IsWhite(uint8_t b) { return b == ' ' || (b >= 9 && b <= 13); }
}  // namespace

// ------------------------------------------------------------- custom edit

HCustomEdit::HCustomEdit(HObject* parent, int32_t id)
    : HScrollable(parent, id, 0, 0, ParentWidth(parent), ParentHeight(parent)) {}

void HCustomEdit::SetReadOnly(bool on) {
  if (on == m_readOnly) return;
  m_readOnly = on;
  RepaintWidget();
}

void HCustomEdit::LoseFocus() {
  NotifyParentAsync(WN_FOCUS_LOST, 0, 0);
  HScrollable::LoseFocus();
  NotifyParentData(WN_FOCUS_LOST, 0);
}

void HCustomEdit::OnKey(HMessage& key) {
  m_elapsed = 0;
  if (key.mailId == INPUT_MAIL_KEY) {
    if (!HandleKey(KeyCodeOf(key), KeyModifiersOf(key))) HScrollable::OnKey(key);
    return;
  }
  if (key.mailId == MAIL_IME_TEXT || key.mailId == MAIL_OTHER_TEXT) {
    const bool deleted = DeleteSelection();
    if (!deleted && !m_insertMode) DeleteForward();
    InsertText(reinterpret_cast<const char*>(key.data));
    return;
  }
  HScrollable::OnKey(key);
}

bool HCustomEdit::HandleKey(int32_t code, int32_t modifiers) {
  auto move = [&](void (HCustomEdit::*op)()) {
    if (modifiers == 0) {
      ClearSelection();
    } else if (modifiers == KEY_MOD_SHIFT) {
      BeginSelection();
    }
    (this->*op)();
    return true;
  };
  switch (code) {
    case KEY_BACKSPACE:
      if (!DeleteSelection()) DeleteBackward();
      return true;
    case KEY_TAB:
      return false;
    case KEY_INSERT:
      m_insertMode = !m_insertMode;
      return true;
    case KEY_ENTER:
      DeleteSelection();
      InsertNewLine();
      return true;
    case 'c':
      if (modifiers == KEY_MOD_CTRL) {
        Copy();
        return false;
      }
      return HandleChar(code);
    case 'v':
      if (modifiers == KEY_MOD_CTRL) {
        Paste();
        return false;
      }
      return HandleChar(code);
    case KEY_DELETE:
      if (!DeleteSelection()) DeleteForward();
      return true;
    case KEY_UP: return move(&HCustomEdit::MoveCaretUp);
    case KEY_DOWN: return move(&HCustomEdit::MoveCaretDown);
    case KEY_RIGHT: return move(&HCustomEdit::MoveCaretRight);
    case KEY_LEFT: return move(&HCustomEdit::MoveCaretLeft);
    case KEY_PAGE_UP: return move(&HCustomEdit::PageUp);
    case KEY_PAGE_DOWN: return move(&HCustomEdit::PageDown);
    case KEY_HOME: return move(&HCustomEdit::MoveCaretHome);
    case KEY_END: return move(&HCustomEdit::MoveCaretEnd);
    default:
      return HandleChar(code);
  }
}

bool HCustomEdit::HandleChar(int32_t code) {
  if (!IsSymbolChar(static_cast<uint8_t>(code)) && !(code >= 32 && code <= 126)) return false;
  const bool deleted = DeleteSelection();
  if (!deleted && !m_insertMode) DeleteForward();
  const char piece[2] = {static_cast<char>(code), 0};
  InsertText(piece);
  return true;
}

// ---------------------------------------------------------------- edit box

HEditBox::HEditBox(HObject* parent, int32_t id) : HCustomEdit(parent, id), m_mouse(new HMouseResApplicant(this, 13)) {
  const int32_t lh = std::max(1, LineHeight());
  // A box too low for one row still keeps one, so that editing has a place.
  m_capacity = std::max(1, (GetHeight() - 2 * m_borderWidth - 12) / lh);
  m_width = GetWidth() - 2 * RadiusX() - 2;
  m_rows.assign(static_cast<size_t>(m_capacity), ViewRow{});
  SetCursorShape(5);
  SetFocusable();
  SetText("");
  SetBorder(3, 1);
  SetFocusPolicy(4);
}

HEditBox::~HEditBox() {
  if (m_ticking) UnsubscribeMail(LOOP_MAIL_IDLE_TICKS, ANY_SENDER);
  delete m_verifier;
  delete m_mouse;
}

HEditCtrlVerifier* HEditBox::SetVerifier(HEditCtrlVerifier* verifier) {
  delete m_verifier;
  m_verifier = verifier ? verifier : new HEditCtrlVerifier;
  return m_verifier;
}

int32_t HEditBox::CharLength(const char* p) const {
  if (!*p) return 0;
  return m_font ? m_font->GetCodec()->CharLength(p) : 1;
}

int32_t HEditBox::CharWidth(const char* p) const { return m_font && m_font->IsBound() ? m_font->GetCharExtent(p).width : 0; }

// ------------------------------------------------------------------ layout

HEditBox::Rows HEditBox::LayoutParagraph(const std::string& text) const {
  const int32_t lh = LineHeight();
  const int32_t space = CharWidth(" ");
  const uint32_t length = static_cast<uint32_t>(text.size());
  Rows rows{Row{0, length, lh, space}};
  int32_t x = 0, breakX = 0;
  uint32_t breakAt = 0;
  bool afterSpace = false, afterScript = false;
  int32_t previous = 0;
  for (uint32_t p = 0; p < length;) {
    const int32_t n = std::max(1, CharLength(text.c_str() + p));
    const uint32_t next = p + static_cast<uint32_t>(n);
    if (previous != 0 && n != previous) {
      breakAt = p;
      breakX = x;
      afterScript = true;
    }
    previous = n;
    int32_t w = CharWidth(text.c_str() + p);
    if (w == 0) w = space;
    x += w;
    const auto b = static_cast<uint8_t>(text[p]);
    int32_t cls = 1;
    if (n == 1) cls = !IsWhite(b) && ((b >= 33 && b <= 126) || IsSymbolChar(b)) ? 2 : 0;
    if (cls == 0) {
      breakAt = next;
      breakX = x;
      afterSpace = true;
    }
    if (x > m_width) {
      uint32_t at = p;
      if (cls == 2 && (afterSpace || afterScript)) {
        at = breakAt;
        x -= breakX;
        afterSpace = afterScript = false;
      } else {
        x = w;
        if (cls != 2) afterSpace = false;
      }
      rows.back().end = at;
      rows.push_back(Row{at, length, lh, space});
    }
    p = next;
  }
  return rows;
}

void HEditBox::Relayout(uint32_t paragraph) { m_paragraphs[paragraph] = LayoutParagraph(m_lines[paragraph]); }

int32_t HEditBox::GetRowCount(int32_t paragraph) const {
  return static_cast<int32_t>(m_paragraphs[static_cast<size_t>(paragraph)].size());
}

bool HEditBox::NextRow(Pos& row) const {
  if (row.offset + 1 < m_paragraphs[row.paragraph].size()) {
    ++row.offset;
    return true;
  }
  if (row.paragraph + 1 < m_paragraphs.size()) {
    row = {row.paragraph + 1, 0};
    return true;
  }
  return false;
}

bool HEditBox::PrevRow(Pos& row) const {
  if (row.offset > 0) {
    --row.offset;
    return true;
  }
  if (row.paragraph > 0) {
    row.paragraph -= 1;
    row.offset = static_cast<uint32_t>(m_paragraphs[row.paragraph].size() - 1);
    return true;
  }
  return false;
}

uint32_t HEditBox::RowOfOffset(uint32_t paragraph, uint32_t offset) const {
  const Rows& rows = m_paragraphs[paragraph];
  for (uint32_t r = 0; r < rows.size(); ++r)
    if (rows[r].start <= offset && offset <= rows[r].end) return r;
  return static_cast<uint32_t>(rows.size() - 1);
}

void HEditBox::FillView() {
  const int32_t previous = m_count;
  Pos s = m_caret, e = m_anchor;
  if (e < s) std::swap(s, e);
  Pos row = m_top;  // offset = row index here
  int32_t i = 0;
  if (row.paragraph < m_paragraphs.size()) {
    for (;;) {
      const Row& r = m_paragraphs[row.paragraph][row.offset];
      ViewRow v{row.paragraph, r.start, r.end, 0, 0, false};
      if (m_selecting) {
        const Pos rowStart{row.paragraph, r.start}, rowEnd{row.paragraph, r.end};
        if (!(rowEnd < s)) {
          v.selStart = s < rowStart ? 0 : (s.paragraph == row.paragraph ? s.offset - r.start : 0);
          if (e < rowStart) {
            v.selEnd = 0;
          } else if (e.paragraph == row.paragraph && e.offset <= r.end) {
            v.selEnd = e.offset - r.start;
          } else {
            v.selEnd = r.end - r.start;
          }
          if (v.selEnd < v.selStart) v.selEnd = v.selStart;
        }
      }
      ViewRow& slot = m_rows[static_cast<size_t>(i)];
      if (i >= m_count || !slot.Same(v)) {
        v.dirty = true;
        slot = v;
      }
      if (i >= m_count) m_count = i + 1;
      if (++i >= m_capacity) {
        m_count = m_capacity;
        return;
      }
      if (!NextRow(row)) break;
    }
  }
  for (int32_t k = i; k < previous && k < m_capacity; ++k) {
    ViewRow& slot = m_rows[static_cast<size_t>(k)];
    if (!slot.Same(ViewRow{})) {
      slot = ViewRow{};
      slot.dirty = true;
    }
  }
  m_count = i;
}

void HEditBox::ScrollRowToBottom(Pos row) {
  m_top = row;
  for (int32_t k = 0; k < m_capacity - 1; ++k)
    if (!PrevRow(m_top)) break;
  FillView();
}

int32_t HEditBox::FindViewRow(Pos at) const {
  for (int32_t i = 0; i < m_count; ++i) {
    const ViewRow& v = m_rows[static_cast<size_t>(i)];
    if (v.paragraph == at.paragraph && v.start <= at.offset && at.offset <= v.end) return i;
  }
  return -1;
}

int32_t HEditBox::TextWidthTo(uint32_t paragraph, uint32_t start, uint32_t offset) const {
  const std::string& t = m_lines[paragraph];
  if (offset <= start) return 0;
  return TextWidth(m_font, t.c_str() + start, static_cast<int32_t>(std::min<size_t>(offset, t.size()) - start));
}

uint32_t HEditBox::CharAtX(uint32_t paragraph, uint32_t start, uint32_t end, int32_t x) const {
  const std::string& t = m_lines[paragraph];
  int32_t sum = 0;
  uint32_t p = start;
  while (p < end) {
    const int32_t w = CharWidth(t.c_str() + p);
    if (sum + w / 2 > x) return p;
    const uint32_t next = p + static_cast<uint32_t>(std::max(1, CharLength(t.c_str() + p)));
    if (x < sum + w) return next;
    sum += w;
    p = next;
  }
  return end;
}

// ------------------------------------------------------------------- caret

void HEditBox::SetCaretPos(int32_t x, int32_t y) {
  if (x == m_caretX && y == m_caretY) return;
  const int32_t lh = LineHeight();
  auto rect = [&](int32_t cx, int32_t cy) {
    return HRect(m_x + OriginX() + cx, m_y + OriginY() + cy, m_x + OriginX() + cx + 1, m_y + OriginY() + cy + lh);
  };
  InvalidateRect(rect(m_caretX, m_caretY));
  m_caretX = x;
  m_caretY = y;
  InvalidateRect(rect(m_caretX, m_caretY));
}

void HEditBox::UpdateCaret() {
  const int32_t row = FindViewRow(m_caret);
  const int32_t lh = LineHeight();
  if (row < 0) {
    SetCaretPos(TextWidthTo(m_caret.paragraph, m_paragraphs[m_caret.paragraph][RowOfOffset(m_caret.paragraph, m_caret.offset)].start, m_caret.offset), -lh);
    return;
  }
  const ViewRow& v = m_rows[static_cast<size_t>(row)];
  SetCaretPos(TextWidthTo(v.paragraph, v.start, m_caret.offset), row * lh);
}

void HEditBox::GetCaretOffset(int32_t& x, int32_t& y) {
  x = OriginX() + m_caretX;
  y = OriginY() + m_caretY;
}

void HEditBox::KeepCaretVisible() {
  const Pos row{m_caret.paragraph, RowOfOffset(m_caret.paragraph, m_caret.offset)};
  if (m_count < m_capacity) {
    ScrollRowToBottom(row);
    return;
  }
  const ViewRow& first = m_rows[0];
  const ViewRow& last = m_rows[static_cast<size_t>(m_count - 1)];
  if (m_caret < Pos{first.paragraph, first.start}) {
    m_top = row;
    FillView();
  } else if (Pos{last.paragraph, last.end} < m_caret) {
    ScrollRowToBottom(row);
  }
}

void HEditBox::SetCaretFromPoint(int32_t x, int32_t y) {
  const int32_t lh = std::max(1, LineHeight());
  x -= OriginX();
  y -= OriginY();
  for (int32_t guard = 0; y < -(lh / 2) && guard < 10000; ++guard) {
    const Pos before = m_top;
    MoveCaretUp();
    y += lh;
    if (m_top == before) break;
  }
  for (int32_t guard = 0; y > lh / 2 + m_count * lh && guard < 10000; ++guard) {
    const Pos before = m_top;
    MoveCaretDown();
    y -= lh;
    if (m_top == before) break;
  }
  if (m_count == 0) return;
  const int32_t row = std::clamp(y / lh, 0, m_count - 1);
  const ViewRow& v = m_rows[static_cast<size_t>(row)];
  m_caret = {v.paragraph, CharAtX(v.paragraph, v.start, v.end, x)};
  if (!m_selecting) m_anchor = m_caret;
  if (m_selecting) {
    FillView();
    RepaintDirtyRows();
  }
  SetCaretPos(TextWidthTo(v.paragraph, v.start, m_caret.offset), row * lh);
}

// ------------------------------------------------------------------ paint

void HEditBox::RepaintDirtyRows() {
  const int32_t lh = LineHeight();
  for (int32_t i = 0; i < m_capacity; ++i) {
    ViewRow& v = m_rows[static_cast<size_t>(i)];
    if (!v.dirty) continue;
    const int32_t top = m_y + OriginY() + i * lh;
    InvalidateRect(HRect(m_rect.left + OriginX(), top, m_rect.right - OriginX(), top + lh));
    v.dirty = false;
  }
}

void HEditBox::InvalidateTextArea() {
  HRect r(m_rect.left + OriginX(), m_rect.top + OriginY(), m_rect.right - OriginX(), m_rect.bottom - OriginY());
  if (r.Width() > 0 && r.Height() > 0) InvalidateRect(r);
}

void HEditBox::PaintText(HPainter& painter, uint32_t colour) {
  if (!m_font || !m_font->IsBound()) return;
  HPainterFontAdapter font(m_font);
  HPainterFont* saved = painter.GetFont();
  painter.SetFont(&font);
  const HColorGroup* g = HColorRoleLib::Instance().GetGroup(0);
  painter.SetBackColor(g ? g->GetColor(m_focused ? 86 : 87) : 0x3060A0);
  const int32_t lh = LineHeight(), ox = OriginX(), oy = OriginY();
  for (int32_t i = 0; i < m_count; ++i) {
    const ViewRow& v = m_rows[static_cast<size_t>(i)];
    const int32_t y = oy + i * lh;
    HRegion row(HRect(painter.OriginX() + ox, painter.OriginY() + y, painter.OriginX() + GetWidth() - ox,
                      painter.OriginY() + y + lh));
    if (painter.GetClipRegion() && row.Intersected(*painter.GetClipRegion()).IsEmpty()) continue;
    const char* t = m_lines[v.paragraph].c_str();
    auto run = [&](uint32_t from, uint32_t to, int32_t& x) {
      if (to <= from) return;
      painter.DrawText(x, y, t + from, static_cast<int32_t>(to - from));
      x += TextWidth(m_font, t + from, static_cast<int32_t>(to - from));
    };
    int32_t x = ox;
    if (v.selStart < v.selEnd) {
      painter.SetColor(colour);
      run(v.start, v.start + v.selStart, x);
      const int32_t w = TextWidth(m_font, t + v.start + v.selStart, static_cast<int32_t>(v.selEnd - v.selStart));
      painter.FillRect(x, y, x + w - 1, y + lh - 2);
      painter.SetColor(g ? g->GetColor(88) : 0xFFFFFF);
      run(v.start + v.selStart, v.start + v.selEnd, x);
      painter.SetColor(colour);
      run(v.start + v.selEnd, v.end, x);
    } else {
      painter.SetColor(colour);
      run(v.start, v.end, x);
    }
  }
  painter.SetFont(saved);
}

void HEditBox::PaintCaret(HPainter& painter, uint32_t colour) {
  if (!m_caretShown || m_caretY < 0) return;
  painter.SetColor(colour);
  painter.DrawVLine(OriginX() + m_caretX, OriginY() + m_caretY, OriginY() + m_caretY + LineHeight() - 1);
}

int32_t HEditBox::GetDrawState() {
  if (IsDisabled()) return 1;
  if (m_readOnly) return 5;
  if (m_focused) return 4;
  if (IsMouseOver()) return 2;
  return 0;
}

// ------------------------------------------------------------- whole text

void HEditBox::Changed() {
  FillView();
  RepaintDirtyRows();
  m_textStale = true;
  NotifyParentAsync(WN_CONTENT_SIZE, 0, 0);
  NotifyParentAsync(WN_SCROLL_STATE, 0, 0);
}

void HEditBox::PostScroll(Pos before) {
  if (!(m_top == before)) NotifyParentAsync(WN_SCROLL_STATE, 0, 0);
}

void HEditBox::SetText(const char* text) {
  ClearSelection();
  m_lines.clear();
  m_paragraphs.clear();
  const std::string all = text ? text : "";
  size_t start = 0;
  for (;;) {
    const size_t nl = all.find('\n', start);
    m_lines.push_back(all.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
    m_paragraphs.push_back(LayoutParagraph(m_lines.back()));
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  m_caret = m_anchor = m_top = Pos{};
  m_length = static_cast<int32_t>(all.size());
  FillView();
  SetCaretPos(0, 0);
  Changed();
}

const char* HEditBox::GetText() {
  if (m_textStale || !m_text) {
    std::string joined;
    for (size_t i = 0; i < m_lines.size(); ++i) {
      if (i) joined += '\n';
      joined += m_lines[i];
    }
    delete[] m_text;
    m_text = new char[joined.size() + 1];
    std::memcpy(m_text, joined.c_str(), joined.size() + 1);
    m_textStale = false;
  }
  return m_text;
}

void HEditBox::AppendParagraph(const char* text) {
  const std::string t = text ? text : "";
  // The appended bytes, and the break a new paragraph adds, count toward the
  // length, so that the byte limit holds for what the console appends too.
  const bool intoEmptyLast = !m_lines.empty() && m_lines.back().empty();
  const int32_t added = static_cast<int32_t>(t.size()) + (intoEmptyLast ? 0 : 1);
  if (m_maxLength && m_maxLength < static_cast<uint32_t>(m_length + static_cast<int32_t>(t.size()))) return;
  if (m_maxLines && m_lines.size() + 1 > m_maxLines) return;
  ClearSelection();
  if (intoEmptyLast) {
    m_lines.back() = t;
  } else {
    m_lines.push_back(t);
    m_paragraphs.emplace_back();
  }
  const uint32_t p = static_cast<uint32_t>(m_lines.size() - 1);
  Relayout(p);
  m_length += added;
  ScrollRowToBottom(Pos{p, static_cast<uint32_t>(m_paragraphs[p].size() - 1)});
  Changed();
  SetCaretFromPoint(GetWidth(), GetHeight());
}

std::string HEditBox::GetSelectedText() const {
  if (!m_selecting || m_caret == m_anchor) return "";
  Pos s = m_caret, e = m_anchor;
  if (e < s) std::swap(s, e);
  std::string out;
  for (uint32_t p = s.paragraph; p <= e.paragraph; ++p) {
    const std::string& t = m_lines[p];
    const size_t a = p == s.paragraph ? s.offset : 0;
    const size_t b = p == e.paragraph ? e.offset : t.size();
    out += t.substr(a, b - a);
    if (p != e.paragraph) out += '\n';
  }
  return out;
}

// ---------------------------------------------------------------- editing

void HEditBox::DocInsert(const std::string& text) {
  if (m_lines.empty()) {
    m_lines.emplace_back();
    m_paragraphs.emplace_back();
    m_caret = Pos{};
  }
  const uint32_t p = m_caret.paragraph;
  const size_t nl = text.find('\n');
  if (nl == std::string::npos) {
    m_lines[p].insert(m_caret.offset, text);
    m_caret.offset += static_cast<uint32_t>(text.size());
    Relayout(p);
    return;
  }
  const std::string tail = m_lines[p].substr(m_caret.offset);
  m_lines[p].resize(m_caret.offset);
  m_lines[p] += text.substr(0, nl);
  Relayout(p);
  uint32_t at = p;
  size_t start = nl + 1;
  for (;;) {
    const size_t next = text.find('\n', start);
    ++at;
    m_lines.insert(m_lines.begin() + at, text.substr(start, next == std::string::npos ? std::string::npos : next - start));
    m_paragraphs.insert(m_paragraphs.begin() + at, Rows{});
    Relayout(at);
    if (next == std::string::npos) break;
    start = next + 1;
  }
  m_caret = Pos{at, 0};
  m_lines[at] += tail;
  Relayout(at);
}

void HEditBox::MarkCaretRowsDirty(uint32_t fromOffset) {
  for (int32_t i = 0; i < m_count; ++i) {
    ViewRow& v = m_rows[static_cast<size_t>(i)];
    if (v.paragraph == m_caret.paragraph && v.end >= fromOffset) v.dirty = true;
  }
}

void HEditBox::InsertText(const char* text) {
  if (m_readOnly || !text) return;
  if (m_verifier && !m_verifier->IsTextValid(text)) {
    NotifyParentAsync(WN_INPUT_REFUSED, 0, 0);
    return;
  }
  m_caretShown = true;
  m_elapsed = 0;
  const std::string t = text;
  const int32_t n = static_cast<int32_t>(t.size());
  if (m_maxLength && m_maxLength < static_cast<uint32_t>(m_length + n)) {
    NotifyParentData(WN_INPUT_TOO_LONG, 0);
    return;
  }
  if (m_maxLines) {
    const auto k = static_cast<uint32_t>(std::count(t.begin(), t.end(), '\n'));
    if (m_maxLines < m_lines.size() + k) {
      NotifyParentData(WN_INPUT_TOO_LONG, 0);
      return;
    }
  }
  // A refused paragraph puts everything back as it was before the insertion:
  // text, caret, anchor, length and the view.
  const std::vector<std::string> lines = m_lines;
  const std::vector<Rows> paragraphs = m_paragraphs;
  const Pos caret = m_caret, anchor = m_anchor, top = m_top;
  const int32_t length = m_length;
  const uint32_t p = m_caret.paragraph, began = m_caret.offset;
  DocInsert(t);
  m_length += n;
  FillView();
  if (m_verifier && !m_verifier->Verify(m_lines[p].c_str())) {
    m_lines = lines;
    m_paragraphs = paragraphs;
    m_caret = caret;
    m_anchor = anchor;
    m_top = top;
    m_length = length;
    FillView();
    RepaintDirtyRows();
    UpdateCaret();
    NotifyParentAsync(WN_INPUT_REFUSED, 0, 0);
    return;
  }
  KeepCaretVisible();
  MarkCaretRowsDirty(began);
  UpdateCaret();
  RepaintDirtyRows();
  NotifyParentAsync(WN_CONTENT_SIZE, 0, 0);
  NotifyParentAsync(WN_SCROLL_STATE, 0, 0);
  m_textStale = true;
}

uint32_t HEditBox::DeleteChars(uint32_t m) {
  uint32_t removed = 0;
  const uint32_t p = m_caret.paragraph;
  while (m > 0) {
    std::string& line = m_lines[p];
    const uint32_t behind = static_cast<uint32_t>(line.size()) - m_caret.offset;
    if (behind >= m) {
      line.erase(m_caret.offset, m);
      removed += m;
      m = 0;
      break;
    }
    line.resize(m_caret.offset);
    removed += behind;
    m -= behind;
    if (p + 1 >= m_lines.size()) break;
    line += m_lines[p + 1];
    m_lines.erase(m_lines.begin() + p + 1);
    m_paragraphs.erase(m_paragraphs.begin() + p + 1);
    ++removed;
    --m;
  }
  Relayout(p);
  return removed;
}

void HEditBox::DeleteForward() {
  if (m_readOnly || m_lines.empty()) return;
  const std::string& line = m_lines[m_caret.paragraph];
  const uint32_t m = m_caret.offset < line.size() ? static_cast<uint32_t>(CharLength(line.c_str() + m_caret.offset)) : 1;
  m_length -= static_cast<int32_t>(DeleteChars(m));
  FillView();
  KeepCaretVisible();
  if (m_caret.paragraph + 1 == m_lines.size() && m_caret.offset == m_lines.back().size())
    ScrollRowToBottom(Pos{m_caret.paragraph, RowOfOffset(m_caret.paragraph, m_caret.offset)});
  MarkCaretRowsDirty(m_caret.offset);
  UpdateCaret();
  Changed();
}

bool HEditBox::MoveLeft() {
  if (m_caret.offset == 0) {
    if (m_caret.paragraph == 0) return false;
    m_caret.paragraph -= 1;
    m_caret.offset = static_cast<uint32_t>(m_lines[m_caret.paragraph].size());
    return true;
  }
  const std::string& t = m_lines[m_caret.paragraph];
  uint32_t p = 0, last = 0;
  while (p < m_caret.offset) {
    last = p;
    p += static_cast<uint32_t>(std::max(1, CharLength(t.c_str() + p)));
  }
  m_caret.offset = last;
  return true;
}

bool HEditBox::MoveRight() {
  const std::string& t = m_lines[m_caret.paragraph];
  if (m_caret.offset >= t.size()) {
    if (m_caret.paragraph + 1 >= m_lines.size()) return false;
    m_caret = {m_caret.paragraph + 1, 0};
    return true;
  }
  m_caret.offset += static_cast<uint32_t>(std::max(1, CharLength(t.c_str() + m_caret.offset)));
  return true;
}

void HEditBox::DeleteBackward() {
  if (m_readOnly) return;
  if (MoveLeft()) DeleteForward();
  m_textStale = true;
}

bool HEditBox::DeleteSelection() {
  if (m_readOnly || !m_selecting || m_caret == m_anchor) return false;
  Pos s = m_caret, e = m_anchor;
  if (e < s) std::swap(s, e);
  uint32_t count = 0;
  for (uint32_t p = s.paragraph; p <= e.paragraph; ++p) {
    const uint32_t a = p == s.paragraph ? s.offset : 0;
    const uint32_t b = p == e.paragraph ? e.offset : static_cast<uint32_t>(m_lines[p].size());
    count += b - a + (p != e.paragraph ? 1 : 0);
  }
  m_caret = s;
  const Pos caretRow{s.paragraph, RowOfOffset(s.paragraph, s.offset)};
  if (caretRow < m_top) m_top = caretRow;
  const uint32_t removed = DeleteChars(count);
  if (removed == 0) return false;
  m_length -= static_cast<int32_t>(removed);
  ClearSelection();
  FillView();
  KeepCaretVisible();
  UpdateCaret();
  Changed();
  return true;
}

// --------------------------------------------------------------- movement

void HEditBox::FollowCaret(Pos before) {
  const Pos row{m_caret.paragraph, RowOfOffset(m_caret.paragraph, m_caret.offset)};
  if (m_count > 0 && m_caret < Pos{m_rows[0].paragraph, m_rows[0].start}) {
    m_top = row;
  } else {
    const ViewRow& last = m_rows[static_cast<size_t>(std::max(0, m_count - 1))];
    if (Pos{last.paragraph, last.end} < m_caret) ScrollRowToBottom(row);
  }
  FillView();
  RepaintDirtyRows();
  UpdateCaret();
  PostScroll(before);
}

void HEditBox::MoveCaretLeft() {
  const Pos before = m_top;
  if (MoveLeft()) FollowCaret(before);
}

void HEditBox::MoveCaretRight() {
  const Pos before = m_top;
  if (MoveRight()) FollowCaret(before);
}

void HEditBox::MoveCaretHome() {
  if (m_caret.offset == 0) return;
  const Pos before = m_top;
  m_caret.offset = 0;
  FollowCaret(before);
}

void HEditBox::MoveCaretEnd() {
  const auto end = static_cast<uint32_t>(m_lines[m_caret.paragraph].size());
  if (m_caret.offset == end) return;
  const Pos before = m_top;
  m_caret.offset = end;
  FollowCaret(before);
}

void HEditBox::MoveCaretUp() {
  const int32_t lh = LineHeight();
  int32_t target = 0;
  if (m_caretY <= 0) {
    Pos row{m_caret.paragraph, RowOfOffset(m_caret.paragraph, m_caret.offset)};
    if (!PrevRow(row)) return;
    m_top = row;
    FillView();
    RepaintDirtyRows();
    NotifyParentAsync(WN_SCROLL_STATE, 0, 0);
    target = 0;
  } else {
    target = std::max(0, m_caretY - lh);
  }
  SetCaretFromPoint(m_caretX + OriginX(), target + OriginY());
}

void HEditBox::MoveCaretDown() {
  const int32_t lh = LineHeight();
  int32_t target = m_caretY;
  if (m_caretY >= (m_count - 1) * lh) {
    Pos row{m_caret.paragraph, RowOfOffset(m_caret.paragraph, m_caret.offset)};
    if (!NextRow(row)) return;
    const Pos before = m_top;
    ScrollRowToBottom(row);
    RepaintDirtyRows();
    PostScroll(before);
    target = std::min(m_count - 1, FindViewRow(Pos{row.paragraph, m_paragraphs[row.paragraph][row.offset].start})) * lh;
  } else {
    target = m_caretY + lh;
  }
  target = std::min(target, m_count * lh + lh / 2);
  SetCaretFromPoint(m_caretX + OriginX(), target + OriginY());
}

void HEditBox::PageUp() {
  if (m_caretY > 0) {
    SetCaretFromPoint(m_caretX + OriginX(), OriginY());
    return;
  }
  if (m_count < m_capacity) return;
  const Pos before = m_top;
  for (int32_t k = 0; k < m_capacity; ++k)
    if (!PrevRow(m_top)) break;
  if (m_top == before) return;
  FillView();
  NotifyParentAsync(WN_SCROLL_STATE, 0, 0);
  RepaintDirtyRows();
  SetCaretFromPoint(m_caretX + OriginX(), m_caretY + OriginY());
}

void HEditBox::PageDown() {
  const int32_t lh = LineHeight();
  if (m_caretY < (m_count - 1) * lh) {
    SetCaretFromPoint(m_caretX + OriginX(), GetHeight());
    return;
  }
  if (m_count < m_capacity) return;
  const ViewRow& last = m_rows[static_cast<size_t>(m_count - 1)];
  Pos row{last.paragraph, RowOfOffset(last.paragraph, last.start)};
  for (int32_t k = 0; k < m_capacity; ++k)
    if (!NextRow(row)) break;
  const Pos before = m_top;
  ScrollRowToBottom(row);
  if (m_top == before) return;
  NotifyParentAsync(WN_SCROLL_STATE, 0, 0);
  RepaintDirtyRows();
  SetCaretFromPoint(m_caretX + OriginX(), m_caretY + OriginY());
}

// -------------------------------------------------------------- selection

void HEditBox::BeginSelection() {
  if (m_selecting) return;
  m_selecting = true;
  m_anchor = m_caret;
}

void HEditBox::ClearSelection() {
  if (!m_selecting) return;
  m_selecting = false;
  FillView();
  RepaintDirtyRows();
}

void HEditBox::Copy() {
  const std::string text = GetSelectedText();
  if (text.empty()) return;
  HStorableText item(text.c_str());
  HClipboard::GetInstance().Copy(item);
}

void HEditBox::Paste() {
  if (m_readOnly) return;
  HStorableText item;
  if (!HClipboard::GetInstance().Paste(item)) return;
  const std::string text = item.GetText();
  DeleteSelection();
  InsertText(text.c_str());
}

// ---------------------------------------------------------- scroll metrics

int32_t HEditBox::GetContentHeight() {
  int32_t rows = 0;
  for (const Rows& r : m_paragraphs) rows += static_cast<int32_t>(r.size());
  return rows * LineHeight() + m_borderWidth + 6;
}

int32_t HEditBox::GetVOffset() {
  int32_t sum = 0;
  Pos row{0, 0};
  if (m_paragraphs.empty()) return 0;
  while (row.paragraph < m_top.paragraph || (row.paragraph == m_top.paragraph && row.offset < m_top.offset)) {
    sum += m_paragraphs[row.paragraph][row.offset].height;
    if (!NextRow(row)) break;
  }
  return sum;
}

void HEditBox::SetScrollOffsets(int32_t, int32_t v) {
  ClearSelection();
  Pos row{0, 0};
  int32_t sum = 0;
  for (;;) {
    if (sum >= v) break;
    sum += m_paragraphs[row.paragraph][row.offset].height;
    Pos next = row;
    if (!NextRow(next)) break;
    row = next;
  }
  m_top = row;
  FillView();
  RepaintDirtyRows();
  SetCaretFromPoint(OriginX() + m_caretX, OriginY() + m_caretY);
}

// ------------------------------------------------------------ focus, blink

void HEditBox::OnMail(HMessage& record) {
  if (record.mailId == LOOP_MAIL_IDLE_TICKS) {
    m_elapsed += static_cast<int32_t>(record.data);
    if (m_focused && m_elapsed > m_blinkPeriod) {
      m_caretShown = !m_caretShown;
      InvalidateRect(HRect(m_x + OriginX() + m_caretX, m_y + OriginY() + m_caretY, m_x + OriginX() + m_caretX + 1,
                           m_y + OriginY() + m_caretY + LineHeight()));
      m_elapsed = 0;
    }
    return;
  }
  if (record.mailId == RES_MAIL_LOST && record.data == 13) {
    m_mouse->Release(0);
    if (m_dragging) {
      int16_t x = 0, y = 0;
      int32_t cw = 0, ch = 0;
      GetMouseInfo(x, y, cw, ch);
      SetCaretFromPoint(x - m_x, y - m_y);
      if (m_caret == m_anchor) m_selecting = false;
    }
    return;
  }
  HCustomEdit::OnMail(record);
}

void HEditBox::TakeFocus(int32_t code) {
  HCustomEdit::TakeFocus(code);
  if (!m_focused) return;
  if (!m_ticking) m_ticking = SubscribeMail(LOOP_MAIL_IDLE_TICKS, ANY_SENDER);
  m_elapsed = 0;
  m_caretShown = true;
}

void HEditBox::LoseFocus() {
  HCustomEdit::LoseFocus();
  if (!m_focused && m_ticking) {
    UnsubscribeMail(LOOP_MAIL_IDLE_TICKS, ANY_SENDER);
    m_ticking = false;
  }
  ClearSelection();
  SendTouchKeyboard(0, 0);
}

// ---------------------------------------------------------- pointer, touch

void HEditBox::StartDrag(HMessage& mail, bool touch) {
  ClearSelection();
  m_dragging = true;
  if (!touch) m_mouse->Apply(true, false, 0, GetFocusPolicy(), true, nullptr, true, nullptr, 0);
  SetCaretFromPoint(PointerX(mail) - m_x, PointerY(mail) - m_y);
  if (!m_selecting && m_focused) BeginSelection();
  SendTouchKeyboard(1, m_y);
}

void HEditBox::EndDrag() {
  if (m_caret == m_anchor) m_selecting = false;
}

void HEditBox::OnLButtonDown(HMessage& mail) {
  if (IsDisabled()) return;
  HCustomEdit::OnLButtonDown(mail);
  StartDrag(mail, false);
}

void HEditBox::OnMouseMove(HMessage& mail) {
  if (m_dragging) {
    SetCaretFromPoint(PointerX(mail) - m_x, PointerY(mail) - m_y);
    if (m_mouse->Query(RES_TAG_ANY) != 0) m_mouse->ApplySimple(PointerX(mail), PointerY(mail), 0);
  }
  HCustomEdit::OnMouseMove(mail);
}

void HEditBox::OnLButtonUp(HMessage& mail) {
  m_mouse->Release(0);
  if (m_dragging) SetCaretFromPoint(PointerX(mail) - m_x, PointerY(mail) - m_y);
  EndDrag();
  m_dragging = false;
  HCustomEdit::OnLButtonUp(mail);
}

void HEditBox::OnLButtonExtra(HMessage& mail) {
  if (IsDisabled()) return;
  ClearSelection();
  if (!m_selecting && m_focused) BeginSelection();
  const std::string& t = m_lines[m_caret.paragraph];
  HCharsetCodec* codec = m_font ? m_font->GetCodec() : HCharsetCodecRegistry::Instance().GetCodec();
  const int32_t index = codec->CountChars(t.c_str(), static_cast<int32_t>(m_caret.offset));
  int32_t first = 0, end = 0;
  HVocabularyFinder::Instance().FindWord(t.c_str(), index, m_font, first, end);
  auto offsetOf = [&](int32_t chars) {
    const char* p = t.c_str();
    for (int32_t i = 0; i < chars && *p; ++i) p = codec->Next(p);
    return static_cast<uint32_t>(p - t.c_str());
  };
  m_anchor = {m_caret.paragraph, offsetOf(first)};
  m_caret = {m_caret.paragraph, offsetOf(end)};
  if (m_selecting) {
    KeepCaretVisible();
    UpdateCaret();
    FillView();
    RepaintDirtyRows();
  }
}

void HEditBox::OnMouseEnter(HMessage& mail) {
  HCustomEdit::OnMouseEnter(mail);
  if (!IsDisabled() && !m_readOnly && !m_focused) InvalidateTextArea();
  if (!IsDisabled() && !m_focused && m_focusable && m_focusOnHover) {
    SetFocus();
    SetCaretFromPoint(PointerX(mail) - m_x, PointerY(mail) - m_y);
  }
}

void HEditBox::OnMouseLeave() {
  m_dragging = false;
  HCustomEdit::OnMouseLeave();
  if (!IsDisabled() && !m_readOnly && !m_focused) InvalidateTextArea();
}

void HEditBox::OnTouchDown(HMessage& mail) {
  if (IsDisabled()) return;
  HCustomEdit::OnTouchDown(mail);
  StartDrag(mail, true);
}

void HEditBox::OnTouchMove(HMessage& mail) {
  if (m_dragging) SetCaretFromPoint(PointerX(mail) - m_x, PointerY(mail) - m_y);
  HCustomEdit::OnTouchMove(mail);
}

void HEditBox::OnPointerUp(HMessage& mail) {
  if (m_dragging) SetCaretFromPoint(PointerX(mail) - m_x, PointerY(mail) - m_y);
  EndDrag();
  m_dragging = false;
  HCustomEdit::OnPointerUp(mail);
}
