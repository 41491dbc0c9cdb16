
#include "zivudid/framework/widgets/HFormatEditText.h"

#include <algorithm>

#include "graphics/src/HPainterFontAdapter.h"
#include "src/kernel/HInputMails.h"
#include "zivudid/framework/arch/HInputResManager.h"
#include "zivudid/framework/arch/HMsgManager.h"
#include "zivudid/framework/commontool/HClipboard.h"
#include "zivudid/framework/commontool/HStringUtil.h"
#include "zivudid/framework/commontool/HToolkit.h"
#include "zivudid/framework/simulator/HPainter.h"
#include "zivudid/framework/widgets/HEditTextField.h"

namespace {
bool IsNavigationCode(int32_t code) {
  return code == GN_FOCUS_NEXT || code == GN_FOCUS_PREV || code == GN_FOCUS_LEFT || code == GN_FOCUS_RIGHT ||
         code == GN_FOCUS_UP || code == GN_FOCUS_DOWN;
}
}  // namespace

HFormatEditText::HFormatEditText(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height)
    : HWidget(parent, id, x, y, width, height) {
  SetBorder(3, 1);
  SetCursorShape(5);
  SetFocusable();
  UpdateCurrentField();
}

HFormatEditText::~HFormatEditText() {
  DropTicks();
  RemoveAllFields();
}

void HFormatEditText::DropTicks() {
  if (m_tickSubscribed) UnsubscribeMail(LOOP_MAIL_IDLE_TICKS, ANY_SENDER);
  m_tickSubscribed = false;
}

// ------------------------------------------------------------------ fields

void HFormatEditText::InsertField(HEditTextField* field, int32_t index) {
  if (!field) return;
  field->SetFont(m_font);
  if (index < 0 || index >= GetFieldCount()) {
    m_fields.push_back(field);
  } else {
    m_fields.insert(m_fields.begin() + index, field);
  }
}

void HFormatEditText::ReplaceField(HEditTextField* field, int32_t index) {
  if (index < 0 || index >= GetFieldCount()) return;
  delete m_fields[static_cast<size_t>(index)];
  if (field) {
    field->SetFont(m_font);
    m_fields[static_cast<size_t>(index)] = field;
  } else {
    m_fields.erase(m_fields.begin() + index);
  }
}

void HFormatEditText::RemoveAllFields() {
  for (HEditTextField* f : m_fields) delete f;
  m_fields.clear();
}

HEditTextField* HFormatEditText::GetField(int32_t index) const {
  return index >= 0 && index < GetFieldCount() ? m_fields[static_cast<size_t>(index)] : nullptr;
}

int32_t HFormatEditText::GetFieldIndex(const HEditTextField* field) const {
  auto it = std::find(m_fields.begin(), m_fields.end(), field);
  return it == m_fields.end() ? -1 : static_cast<int32_t>(it - m_fields.begin());
}

void HFormatEditText::UpdateCurrentField() {
  m_current = NextSelectableField(-1);
}

int32_t HFormatEditText::NextEditableField(int32_t index) const {
  for (int32_t i = index + 1; i < GetFieldCount(); ++i)
    if (!m_fields[static_cast<size_t>(i)]->IsLiteral() && m_fields[static_cast<size_t>(i)]->GetLength() > 0) return i;
  return -1;
}

int32_t HFormatEditText::NextSelectableField(int32_t index) const {
  for (int32_t i = index + 1; i < GetFieldCount(); ++i)
    if (m_fields[static_cast<size_t>(i)]->IsSelectable()) return i;
  return -1;
}

int32_t HFormatEditText::PrevEditableField(int32_t index) const {
  for (int32_t i = std::min(index, GetFieldCount()) - 1; i >= 0; --i)
    if (!m_fields[static_cast<size_t>(i)]->IsLiteral()) return i;
  return -1;
}

int32_t HFormatEditText::PrevSelectableField(int32_t index) const {
  for (int32_t i = std::min(index, GetFieldCount()) - 1; i >= 0; --i)
    if (m_fields[static_cast<size_t>(i)]->IsSelectable()) return i;
  return -1;
}

int32_t HFormatEditText::ValidateField(int32_t index) const {
  HEditTextField* f = GetField(index);
  return f ? f->Validate() : 0;
}

bool HFormatEditText::IsBlank() const {
  // The separators are the same text in a blank text as in a full one.
  for (HEditTextField* f : m_fields)
    if (!f->IsLiteral() && f->GetText() != f->GetPlaceholder()) return false;
  return true;
}

std::string HFormatEditText::JoinedText() const {
  std::string s;
  for (HEditTextField* f : m_fields) s += f->GetText();
  return s;
}

bool HFormatEditText::MoveToField(int32_t target, int32_t cursor, bool ask) {
  if (!GetField(target)) return false;
  if (ask && NotifyParentData(WN_FIELD_CHANGE, m_current) != 0) return false;
  const int32_t old = m_current;
  if (HEditTextField* f = GetField(old)) f->ClearCursor();
  m_current = target;
  m_fields[static_cast<size_t>(target)]->SetCursor(cursor);
  OnFieldChanged(old);
  return true;
}

void HFormatEditText::SetCurrentFieldAtEnd(int32_t index) {
  HEditTextField* f = GetField(index);
  if (!f) return;
  m_current = index;
  f->SetCursor(f->GetCharCount(f->GetText().c_str()));
}

// --------------------------------------------------------------- selection

void HFormatEditText::SelectAllFields(bool on) {
  for (HEditTextField* f : m_fields) f->SelectAll(on);
  RepaintWidget();
}

void HFormatEditText::SetFieldSelection(int32_t index, int32_t a, int32_t b) {
  if (HEditTextField* f = GetField(index)) f->SetSelection(a, b);
  RepaintWidget();
}

bool HFormatEditText::ClearSelections() {
  bool any = false;
  for (HEditTextField* f : m_fields) any = f->ClearSelection() || any;
  if (any) RepaintWidget();
  return any;
}

bool HFormatEditText::DeleteSelection() {
  if (m_readOnly) return false;
  int32_t first = -1, start = 0;
  for (int32_t i = 0; i < GetFieldCount(); ++i) {
    HEditTextField* f = m_fields[static_cast<size_t>(i)];
    const int32_t s = f->GetSelectionStart();
    if (f->DeleteSelection() && first < 0) {
      first = i;
      start = s;
    }
  }
  if (first < 0) return false;
  if (HEditTextField* old = GetField(m_current)) old->ClearCursor();
  m_current = first;
  m_fields[static_cast<size_t>(first)]->SetCursorDirect(start);
  OnTextChanged();
  EnsureCaretVisible();
  RepaintWidget();
  return true;
}

void HFormatEditText::Copy() {
  std::string text;
  for (HEditTextField* f : m_fields) text += f->GetSelectedText();
  HStorableText item(text.c_str());
  HClipboard::GetInstance().Copy(item);
}

void HFormatEditText::Paste() {
  if (m_current < 0 || m_readOnly) return;
  HStorableText item;
  if (!HClipboard::GetInstance().Paste(item)) return;
  const std::string text = item.GetText();
  if (text.empty()) return;
  DeleteSelection();
  InsertPiece(text.c_str());
}

// ----------------------------------------------------------------- editing

void HFormatEditText::InsertPiece(const char* text) {
  if (!text || m_readOnly) return;
  HEditTextField* f = GetField(m_current);
  if (!f) return;
  if (f->IsLiteral()) {
    const int32_t next = NextEditableField(m_current);
    if (next < 0 || !MoveToField(next, 0)) return;
  }
  HCharsetCodec* codec = m_font ? m_font->GetCodec() : HCharsetCodecRegistry::Instance().GetCodec();
  for (const char* p = text; *p; p = codec->Next(p)) {
    f = GetField(m_current);
    if (f->IsFull()) {
      const int32_t next = NextEditableField(m_current);
      if (next < 0 || !MoveToField(next, 0)) break;
      f = GetField(m_current);
    }
    const std::string one(p, static_cast<size_t>(codec->CharLength(p)));
    if (!f->InsertText(one.c_str())) break;
  }
  OnTextChanged();
  EnsureCaretVisible();
}

void HFormatEditText::TypeCode(int32_t code) {
  if (!((code >= 32 && code <= 126) || IsSymbolChar(static_cast<uint8_t>(code)))) return;
  DeleteSelection();
  if (!m_insertMode) FieldDelete();
  if (m_readOnly) return;
  // Into a blank text, wherever the caret stands, the first character goes
  // to the first field: a date is typed from its year on.
  if (IsBlank())
    if (const int32_t first = NextEditableField(-1); first >= 0 && first != m_current) MoveToField(first, 0, false);
  HEditTextField* f = GetField(m_current);
  if (!f) return;
  if (IsBlank()) f->SetCursorDirect(0);
  if (!f->HasRoom() || f->IsLiteral()) {
    const int32_t next = NextEditableField(m_current);
    if (next < 0 || !MoveToField(next, 0)) return;
    f = GetField(m_current);
  }
  // A field filled moves the caret past the separator after it by itself,
  // so the separator typed next (as "2021/05/14" types it) is already
  // behind the caret and changes nothing.
  if (HEditTextField* before = GetField(m_current - 1); before && f->GetCursor() == 0 && before->IsLiteral() &&
                                                        before->GetText() == std::string(1, static_cast<char>(code))) {
    EnsureCaretVisible();
    RepaintWidget();
    return;
  }
  if (f->InsertChar(static_cast<char>(code))) {
    OnTextChanged();
    if (!f->HasRoom() && f->IsAutoAdvance()) {
      const int32_t next = NextEditableField(m_current);
      if (next >= 0) MoveToField(next, 0);
    }
  } else if (HEditTextField* after = GetField(m_current + 1);
             after && after->IsLiteral() && after->GetText() == std::string(1, static_cast<char>(code))) {
    // Typing a separator jumps over it to the next field.
    const int32_t next = NextEditableField(m_current);
    if (next >= 0) MoveToField(next, 0, false);
  }
  EnsureCaretVisible();
  RepaintWidget();
}

void HFormatEditText::FieldBackspace() {
  if (m_readOnly) return;
  HEditTextField* f = GetField(m_current);
  if (!f) return;
  if (f->GetCursor() == 0 || f->IsLiteral()) {
    const int32_t prev = PrevEditableField(m_current);
    if (prev >= 0) {
      HEditTextField* p = GetField(prev);
      MoveToField(prev, p->GetCharCount(p->GetText().c_str()));
    }
  } else {
    f->DeleteBackward();
    OnTextChanged();
    if (f->GetCursor() == 0 && f->IsAutoRetreat()) {
      const int32_t prev = PrevEditableField(m_current);
      if (prev >= 0) {
        HEditTextField* p = GetField(prev);
        MoveToField(prev, p->GetCharCount(p->GetText().c_str()));
      }
    }
  }
  EnsureCaretVisible();
}

void HFormatEditText::FieldDelete() {
  if (m_readOnly) return;
  HEditTextField* f = GetField(m_current);
  if (!f) return;
  if (f->IsFull() || f->IsLiteral()) {
    const int32_t next = NextEditableField(m_current);
    if (next < 0 || !MoveToField(next, 0)) return;
    f = GetField(m_current);
  }
  f->DeleteForward();
  OnTextChanged();
  if (f->IsFull() && f->IsAutoAdvance()) {
    const int32_t next = NextEditableField(m_current);
    if (next >= 0) MoveToField(next, 0);
  }
  EnsureCaretVisible();
}

void HFormatEditText::ArrowLeft(bool extend) {
  HEditTextField* f = GetField(m_current);
  if (!f) return;
  if (f->GetCursor() > 0 && f->IsSelectable()) {
    f->MoveLeft(extend);
  } else {
    const int32_t prev = PrevSelectableField(m_current);
    if (prev >= 0) {
      HEditTextField* p = GetField(prev);
      MoveToField(prev, p->GetCharCount(p->GetText().c_str()));
    }
  }
}

void HFormatEditText::ArrowRight(bool extend) {
  HEditTextField* f = GetField(m_current);
  if (!f) return;
  if (!f->IsFull()) {
    f->MoveRight(extend);
  } else {
    const int32_t next = NextSelectableField(m_current);
    if (next >= 0) MoveToField(next, 0);
  }
}

void HFormatEditText::NextFieldKey() {
  ClearSelections();
  const int32_t next = NextEditableField(m_current);
  if (next < 0) {
    HMessage tab(this, 0, INPUT_MAIL_KEY, KEY_TAB, 0);
    HWidget::OnKey(tab);
    return;
  }
  MoveToField(next, 0, false);
  HEditTextField* f = GetField(next);
  f->SetSelection(0, f->GetCharCount(f->GetText().c_str()));
  RepaintWidget();
}

void HFormatEditText::PrevFieldKey() {
  ClearSelections();
  const int32_t prev = PrevEditableField(m_current);
  if (prev < 0) {
    HMessage tab(this, 0, INPUT_MAIL_KEY, static_cast<uint16_t>((KEY_MOD_SHIFT << 8) | KEY_TAB), 0);
    HWidget::OnKey(tab);
    return;
  }
  MoveToField(prev, 0, false);
  HEditTextField* f = GetField(prev);
  f->SetSelection(0, f->GetCharCount(f->GetText().c_str()));
  RepaintWidget();
}

void HFormatEditText::OnKey(HMessage& key) {
  if (key.mailId == MAIL_IME_TEXT || key.mailId == MAIL_OTHER_TEXT) {
    DeleteSelection();
    if (!m_insertMode) FieldDelete();
    InsertPiece(reinterpret_cast<const char*>(key.data));
    RepaintWidget();
    return;
  }
  if (key.mailId != INPUT_MAIL_KEY) {
    HWidget::OnKey(key);
    return;
  }
  const int32_t code = KeyCodeOf(key), mods = KeyModifiersOf(key);
  const bool shift = mods == KEY_MOD_SHIFT;
  switch (code) {
    case KEY_BACKSPACE:
      if (!DeleteSelection()) FieldBackspace();
      break;
    case KEY_DELETE:
      if (!DeleteSelection()) FieldDelete();
      break;
    case KEY_TAB:
      if (shift) {
        PrevFieldKey();
      } else {
        NextFieldKey();
      }
      return;
    case KEY_INSERT:
      m_insertMode = !m_insertMode;
      return;
    case KEY_ENTER:
      if (!OnEnterKey()) NotifyParent(GN_FOCUS_NEXT, 0, 0);
      return;
    case KEY_UP:
      if (!OnUpKey()) HWidget::OnKey(key);
      return;
    case KEY_DOWN:
      if (!OnDownKey()) HWidget::OnKey(key);
      return;
    case KEY_LEFT:
    case KEY_RIGHT:
      if (shift || !ClearSelections()) {
        if (code == KEY_LEFT) {
          ArrowLeft(shift);
        } else {
          ArrowRight(shift);
        }
      }
      break;
    case KEY_HOME:
    case KEY_END: {
      if (!shift) ClearSelections();
      if (code == KEY_HOME) {
        while (HEditTextField* f = GetField(m_current)) {
          f->MoveHome(shift);
          const int32_t prev = PrevSelectableField(m_current);
          if (prev < 0 || !MoveToField(prev, 0)) break;
        }
        m_scroll = 0;
      } else {
        while (HEditTextField* f = GetField(m_current)) {
          f->MoveCursor(f->GetLength(), shift);
          const int32_t next = NextSelectableField(m_current);
          if (next < 0) break;
          HEditTextField* n = GetField(next);
          if (!MoveToField(next, n->GetCharCount(n->GetText().c_str()))) break;
        }
      }
      break;
    }
    case 'c':
    case 'v':
      if (mods == KEY_MOD_CTRL) {
        if (code == 'c') {
          Copy();
        } else {
          Paste();
        }
        break;
      }
      TypeCode(code);
      break;
    default:
      TypeCode(code);
      break;
  }
  EnsureCaretVisible();
  RepaintWidget();
}

// ----------------------------------------------------------- caret, paint

int32_t HFormatEditText::GetCaretX() {
  const std::string joined = JoinedText();
  int32_t x = 0, y = 0;
  GetTextOrigin(x, y, joined.c_str());
  x = x - m_x - m_scroll;
  for (int32_t i = 0; i < m_current && i < GetFieldCount(); ++i) x += m_fields[static_cast<size_t>(i)]->TextWidth(m_fields[static_cast<size_t>(i)]->GetText());
  if (HEditTextField* f = GetField(m_current)) x += f->GetCursorX();
  return x;
}

void HFormatEditText::EnsureCaretVisible() {
  const int32_t x = GetCaretX();
  if (x < m_borderWidth + 1) {
    m_scroll = static_cast<int16_t>(std::max(0, m_scroll - (m_borderWidth + 1 - x)));
  } else if (x > GetWidth() - m_borderWidth - 2) {
    m_scroll = static_cast<int16_t>(m_scroll + x - (GetWidth() - m_borderWidth - 2));
  }
  RepaintWidget();
}

void HFormatEditText::PaintFields(HPainter& painter, uint32_t textColour, uint32_t selectionBack,
                                  uint32_t selectionText) {
  if (!m_font || !m_font->IsBound()) return;
  HPainterFontAdapter font(m_font);
  HPainterFont* saved = painter.GetFont();
  painter.SetFont(&font);
  const std::string joined = JoinedText();
  int32_t ox = 0, oy = 0;
  GetTextOrigin(ox, oy, joined.c_str());
  int32_t x = ox - m_x - m_scroll;
  for (HEditTextField* f : m_fields) {
    if (x >= GetWidth()) break;
    const int32_t before = x;
    f->Paint(painter, x, oy - m_y, textColour, selectionBack, selectionText);
    x = before + f->TextWidth(f->GetText());
  }
  painter.SetFont(saved);
}

void HFormatEditText::PaintCaret(HPainter& painter, uint32_t colour) {
  if (!m_focused || !m_caretPhase) return;
  const int32_t h = LineHeight();
  const int32_t top = (GetHeight() - h) / 2;
  painter.SetColor(colour);
  painter.DrawVLine(GetCaretX(), top, top + h - 1);
}

int32_t HFormatEditText::GetDrawState() {
  if (IsDisabled()) return 1;
  if (m_focused || m_hover || m_highlight) return 2;
  return 0;
}

// ------------------------------------------------------------ blink, focus

void HFormatEditText::OnMail(HMessage& record) {
  if (record.mailId == LOOP_MAIL_IDLE_TICKS) {
    if (m_focused) {
      m_elapsed += static_cast<int32_t>(record.data);
      if (m_elapsed >= 50) {
        m_caretPhase = !m_caretPhase;
        RepaintWidget();
        m_elapsed = 0;
      }
    }
    return;
  }
  HWidget::OnMail(record);
}

void HFormatEditText::TakeFocus(int32_t code) {
  HWidget::TakeFocus(code);
  NotifyParentAsync(WN_FOCUS_GAINED, 0, 0);
  if (!m_focused || m_fields.empty()) return;
  if (!m_tickSubscribed) m_tickSubscribed = SubscribeMail(LOOP_MAIL_IDLE_TICKS, ANY_SENDER);
  m_caretPhase = true;
  const int32_t last = GetFieldCount() - 1;
  if (IsNavigationCode(code)) {
    SelectAllFields(true);
    HEditTextField* f = GetField(last);
    m_current = last;
    f->SetCursorDirect(f->GetLength());
    OnFieldChanged(-1);
    EnsureCaretVisible();
  } else if (m_current < 0) {
    m_current = last;
  }
  RepaintWidget();
}

void HFormatEditText::LoseFocus() {
  HWidget::LoseFocus();
  if (!IsBlank()) {
    bool acceptable = true;
    for (int32_t i = 0; i < GetFieldCount(); ++i) acceptable = acceptable && ValidateField(i) == 2;
    if (!acceptable) {
      SelectAllFields(true);
      NotifyParentAsync(WN_INPUT_REFUSED, 0, 0);
    }
  }
  if (!m_focused) {
    NotifyParentAsync(WN_FOCUS_LOST, 0, 0);
    SendMail(IME_MANAGER_ID, INPUT_MAIL_CLOSE, 0, 0);
    ClearSelections();
    DropTicks();
  }
  if (HEditTextField* f = GetField(m_current)) f->ClearCursor();
  m_current = -1;
  SendTouchKeyboard(0, 0);
  RepaintWidget();
}

// ---------------------------------------------------------- pointer, touch

bool HFormatEditText::HitTest(int32_t x, int32_t& index) {
  if (x < 0 || x >= GetWidth() || m_fields.empty()) return false;
  const std::string joined = JoinedText();
  int32_t ox = 0, oy = 0;
  GetTextOrigin(ox, oy, joined.c_str());
  int32_t start = ox - m_x - m_scroll;
  const int32_t count = GetFieldCount();
  if (x < start) {
    m_current = m_fields[0]->IsSelectable() ? 0 : NextSelectableField(0);
    index = 0;
    return m_current >= 0;
  }
  for (int32_t i = 0; i < count; ++i) {
    HEditTextField* f = m_fields[static_cast<size_t>(i)];
    const int32_t w = f->TextWidth(f->GetText());
    if (x < start + w) {
      if (f->IsSelectable()) {
        m_current = i;
        index = f->CharIndexFromX(x - start);
        return true;
      }
      // Over a separator: its left half belongs to the field before, its
      // right half to the one after.
      if (x < start + w / 2) {
        const int32_t prev = PrevSelectableField(i);
        if (prev < 0) return false;
        m_current = prev;
        index = GetField(prev)->GetCharCount(GetField(prev)->GetText().c_str());
      } else {
        const int32_t next = NextSelectableField(i);
        if (next < 0) return false;
        m_current = next;
        index = 0;
      }
      return true;
    }
    start += w;
  }
  const int32_t last = m_fields[static_cast<size_t>(count - 1)]->IsSelectable() ? count - 1 : PrevSelectableField(count - 1);
  if (last < 0) return false;
  m_current = last;
  index = GetField(last)->GetCharCount(GetField(last)->GetText().c_str());
  return true;
}

void HFormatEditText::Press(HMessage& mail, bool wholeField) {
  if (IsDisabled()) return;
  if (HEditTextField* f = GetField(m_current)) f->ClearCursor();
  ClearSelections();
  int32_t index = 0;
  if (HitTest(PointerX(mail) - m_x, index)) {
    const int32_t hit = m_current;
    SetFocus();
    m_current = hit;
    HEditTextField* f = GetField(hit);
    f->SetCursor(index);
    if (wholeField) {
      f->SetCursor(f->GetCharCount(f->GetText().c_str()));
      OnFieldChanged(-1);
      f->SelectAll(true);
    }
    EnsureCaretVisible();
  }
  SendTouchKeyboard(1, m_y);
  RepaintWidget();
}

void HFormatEditText::OnLButtonDown(HMessage& mail) { Press(mail, false); }
void HFormatEditText::OnTouchDown(HMessage& mail) { Press(mail, false); }
void HFormatEditText::OnLButtonExtra(HMessage& mail) { Press(mail, true); }

void HFormatEditText::OnMouseEnter(HMessage& mail) {
  HWidget::OnMouseEnter(mail);
  if (CanTakeFocus() && !m_focused && !m_fields.empty()) {
    SetFocus();
    SelectAllFields(true);
    m_current = GetFieldCount() - 1;
    HEditTextField* f = GetField(m_current);
    f->SetCursorDirect(f->GetLength());
    OnFieldChanged(-1);
    EnsureCaretVisible();
  }
  RepaintWidget();
}

void HFormatEditText::OnMouseLeave() {
  HWidget::OnMouseLeave();
  RepaintWidget();
}

// -------------------------------------------------------------- week, day

HWeekDayEditText::HWeekDayEditText(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height)
    : HFormatEditText(parent, id, x, y, width, height) {
  RemoveAllFields();
  auto* weeks = new HEditTextField(2, "", false);
  weeks->SetValidator(new HIntValidator(0, 52));
  InsertField(weeks, -1);
  auto* w = new HEditTextField(1, "w", true);
  w->SetSelectable(false);
  InsertField(w, -1);
  auto* days = new HEditTextField(1, "", false);
  days->SetValidator(new HIntValidator(0, 6));
  InsertField(days, -1);
  auto* d = new HEditTextField(1, "d", true);
  d->SetSelectable(false);
  InsertField(d, -1);
  UpdateCurrentField();
}

int32_t HWeekDayEditText::FieldNumber(int32_t index) const {
  HEditTextField* f = GetField(index);
  if (!f) return -1;
  int32_t v = 0;
  for (char c : f->GetText()) {
    if (c < '0' || c > '9') return -1;
    v = v * 10 + (c - '0');
  }
  return v;
}
