/*
 * Builds a scrolling grid of function keys around a centre pad and edits which key holds which
 * function. Edits pass function ids between keys that keep their places; the buttons themselves
 * are not reordered. A key carries its own selected flag, and the box's m_selected follows it:
 * code changes the flag first and then notifies, and OnChildNotify is where the pointer is set or
 * cleared. Scrolling shifts the keys and the pad by hand, so a row added later has to be placed
 * against the current offsets.
 */
#include "zivudid/application/preset/keypresets/HSoftKeyView.h"

#include <algorithm>

#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/framework/simulator/HPainter.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"

namespace {

constexpr uint32_t kArrowColour = 0x00D0D0D0;

// The pad between the two key groups: a button with four arrowheads, so it
// reads as the direction the move buttons take.
class HSoftKeyPad : public HButton {
 public:
  using HButton::HButton;
  const char* GetClassName() const override { return "HSoftKeyPad"; }
  void Paint(HPainter& painter) override {
    HButton::Paint(painter);
    const int32_t w = GetWidth(), h = GetHeight(), cell = 12;
    // On the 85 x 73 pad the box creates, leftX is 61 / 5 = 12, rightX 85 - 12 - 12 = 61 and midY
    // 61 / 2 = 30, so both side arrowheads keep 12 pixels from their edge.
    const int32_t leftX = (w - 24) / 5, rightX = w - cell - (w - 24) / 5, midY = (h - cell) / 2;
    const int32_t midX = (w - cell) / 2, upY = ((h - cell) / 2 - cell) / 2, downY = h - 9 - 6;
    painter.SetBackColor(kArrowColour);
    // Each arrowhead a filled triangle in its 12 x 12 cell, one line a step.
    for (int32_t i = 0; i < cell / 2; ++i) {
      // The tip is drawn at i = 0 and the line then grows by one pixel at both ends: on that pad
      // from y 35 to 36 at first, and from 30 to 41 at i = 5. The right and lower arrowheads count
      // back from the far side of their cell, which turns their tips outward.
      painter.FillRect(leftX + i * 2, midY + cell / 2 - 1 - i, leftX + i * 2 + 1, midY + cell / 2 + i);
      painter.FillRect(rightX + cell - 2 - i * 2, midY + cell / 2 - 1 - i, rightX + cell - 1 - i * 2,
                       midY + cell / 2 + i);
      painter.FillRect(midX + cell / 2 - 1 - i, upY + i * 2, midX + cell / 2 + i, upY + i * 2 + 1);
      painter.FillRect(midX + cell / 2 - 1 - i, downY + cell - 2 - i * 2, midX + cell / 2 + i, downY + cell - 1 - i * 2);
    }
  }
};

void UseSystemFont(HWidget* w) { w->SetFontGroup("System"); }

}  // namespace

// ------------------------------------------------------------------- keys

HFuncKeyButton::HFuncKeyButton(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t w, int32_t h,
                               int32_t functionId)
    : HButton(parent, id, x, y, w, h) {
  SetBorder(3, 1);
  UseSystemFont(this);
  SetFunction(functionId);
}

void HFuncKeyButton::SetFunction(int32_t id) {
  if (id == 0) {
    // A blanked key reads back as kBlankSoftKeyFunction, not as 0. IsBlank accepts both values.
    m_function = kBlankSoftKeyFunction;
    SetText("");
    SetToolTipText("");
    return;
  }
  if (id == m_function) return;
  // GetFuncItem looks up m_function, so the new id must be stored before the lookup.
  m_function = id;
  HFuncItem item;
  GetFuncItem(item);
  // The catalogue's name as it holds it; an unknown id shows nothing.
  const char* name = item.id == FUNC_ITEM_NOT_FOUND || id == kBlankSoftKeyFunction ? "" : item.name.c_str();
  SetText(name);
  SetToolTipText(name);
}

void HFuncKeyButton::GetFuncItem(HFuncItem& out) const { GetFuncItemCatalog().Find(out, m_function); }

void HFuncKeyButton::MarkSelected(bool selected) {
  m_selected = selected;
  Invalidate();
}

void HFuncKeyButton::SetSelected(bool selected) {
  if (selected == m_selected) return;
  // The flag changes before the notification because the box's OnChildNotify reads it to tell a
  // selection from a deselection.
  m_selected = selected;
  NotifyParent(MAIL_SOFTKEY_SELECTION, selected ? 1 : 0, reinterpret_cast<intptr_t>(this));
  Invalidate();
}

int32_t HFuncKeyButton::GetDrawState() { return m_selected ? 2 : HButton::GetDrawState(); }

void HFuncKeyButton::OnLButtonDown(HMessage& mail) {
  // Pressing a key that holds a function toggles its selection, so a second press deselects it.
  // Pressing a blank key leaves its flag alone and offers it to the box as the place for the
  // selected key's function.
  if (!IsBlank()) {
    m_selected = !m_selected;
    NotifyParent(MAIL_SOFTKEY_SELECTION, m_selected ? 1 : 0, reinterpret_cast<intptr_t>(this));
  } else {
    NotifyParent(MAIL_SOFTKEY_DROPPED, 0, reinterpret_cast<intptr_t>(this));
  }
  HButton::OnLButtonDown(mail);
  Invalidate();
}

// -------------------------------------------------------------------- box

int32_t HSoftKeyViewBox::KeyX(int32_t index) {
  // Columns 1 to 3 start at x 5, 93 and 181, columns 4 to 6 at 357, 445 and 533. The extra 88
  // pixels in the second group leave one column free for the pad.
  const int32_t c = index % kColumns + 1;
  return c <= 3 ? kColumnStep * c - 83 : kColumnStep * c + 5;
}

int32_t HSoftKeyViewBox::KeyY(int32_t index) { return kRowStep * (index / kColumns + 1) - 34; }

HSoftKeyViewBox::HSoftKeyViewBox(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t w, int32_t h)
    : HScrollable(parent, id, x, y, w, h) {
  for (int32_t r = 0; r < kInitialRows; ++r) AppendRowKeys(r);
  // The pad fills the free column beside the first two rows: the third key ends at 181 + 85 = 266
  // and the fourth starts at 357, while 5 + 73 = 78 is also the lower edge of row two (44 + 34).
  m_centre = new HSoftKeyPad(this, -1, 269, 5, 85, 73);
  UseSystemFont(m_centre);
  m_centre->SetText("");
}

HSoftKeyViewBox::~HSoftKeyViewBox() = default;  // the keys are children

HFuncKeyButton* HSoftKeyViewBox::Key(int32_t index) const {
  // An index outside the grid gives null, which SwapWith relies on to ignore a refused move.
  return index >= 0 && index < static_cast<int32_t>(m_keys.size()) ? m_keys[static_cast<size_t>(index)] : nullptr;
}

int32_t HSoftKeyViewBox::IndexOfKey(const HFuncKeyButton* key) const {
  if (!key) return -1;
  auto it = std::find(m_keys.begin(), m_keys.end(), key);
  return it == m_keys.end() ? -1 : static_cast<int32_t>(it - m_keys.begin());
}

void HSoftKeyViewBox::AppendRowKeys(int32_t row) {
  for (int32_t c = 0; c < kColumns; ++c) {
    const int32_t index = row * kColumns + c;
    // KeyX and KeyY give unscrolled places, so the offsets are taken off here. The first key of
    // row 2 (counted from 0) has KeyY 83 and stands at 44 when the box is scrolled down by 39. The
    // keys go to the end of m_keys, so row must equal Rows() at the call.
    auto* key = new HFuncKeyButton(this, -1, KeyX(index) - m_scrollX, KeyY(index) - m_scrollY, HFuncKeyButton::kWidth,
                                   HFuncKeyButton::kHeight, 0);
    m_keys.push_back(key);
    if (IsShown()) key->Show();
  }
}

void HSoftKeyViewBox::RowsChanged() {
  NotifyParentAsync(WN_CONTENT_SIZE, 0, 0);
  NotifyParentAsync(WN_SCROLL_STATE, 0, 0);
  if (IsShown()) {
    Hide();
    Show();
  }
}

void HSoftKeyViewBox::Select(HFuncKeyButton* key) {
  if (!key || key->IsSelected()) return;
  key->m_selected = true;
  key->NotifyParent(MAIL_SOFTKEY_SELECTION, 1, reinterpret_cast<intptr_t>(key));
  key->Invalidate();
}

void HSoftKeyViewBox::OnChildNotify(HChildMessage& record) {
  auto* key = reinterpret_cast<HFuncKeyButton*>(record.data);
  // The pointer is looked up among the keys before it is used, so a record from another child is
  // never read as a key.
  if (record.mailId == MAIL_SOFTKEY_SELECTION && IndexOfKey(key) >= 0) {
    if (key->IsSelected() && key != m_selected) {
      HFuncKeyButton* old = m_selected;
      // This calls back into OnChildNotify for the old key, which clears m_selected in the branch
      // below. The new key is therefore stored only afterwards; stored earlier, it would not match
      // the old key there.
      if (old) old->SetSelected(false);
      m_selected = key;
    } else if (!key->IsSelected() && key == m_selected) {
      m_selected = nullptr;
    }
    NotifyParentAsync(MAIL_SOFTKEY_SELECTION, 0, 0);
    return;
  }
  if (record.mailId == MAIL_SOFTKEY_DROPPED && IndexOfKey(key) >= 0) {
    if (!key->IsBlank() || !m_selected || key == m_selected) return;
    // The function moves to the blank key and the blank id comes back to the selected one.
    // SetSelected then runs the branch above, so the selection follows the function.
    SwapKeyFunctions(m_selected, key);
    key->SetSelected(true);
    NotifyParentAsync(MAIL_SOFTKEY_DROPPED, 0, 0);
    return;
  }
  HScrollable::OnChildNotify(record);
}

void HSoftKeyViewBox::SwapKeyFunctions(HFuncKeyButton* a, HFuncKeyButton* b) {
  if (!a || !b) return;
  const int32_t kept = a->GetFunctionId();
  a->SetFunction(b->GetFunctionId());
  b->SetFunction(kept);
}

void HSoftKeyViewBox::AddFunction(int32_t id) {
  HFuncKeyButton* target = nullptr;
  for (HFuncKeyButton* k : m_keys)
    if (k && k->IsBlank()) {
      target = k;
      break;
    }
  // A new row is tried only when no key is blank. With all 48 keys of eight rows in use AddRow
  // gives null and the function is not added.
  if (!target) target = AddRow();
  if (!target) return;
  target->SetFunction(id);
  Select(target);
}

HFuncKeyButton* HSoftKeyViewBox::AddRow() {
  if (!CanAddRow()) return nullptr;
  const int32_t row = Rows();
  AppendRowKeys(row);
  RowsChanged();
  return Key(row * kColumns);
}

int32_t HSoftKeyViewBox::FindBlankRow() const {
  if (Rows() <= kInitialRows) return 0;
  // The search runs from the bottom, so of several blank rows the lowest is taken. The two initial
  // rows are protected by count, not by place: with three rows, row 1 can be the one returned.
  for (int32_t n = Rows(); n >= 1; --n) {
    bool blank = true;
    for (int32_t c = 0; c < kColumns && blank; ++c) {
      const HFuncKeyButton* k = Key((n - 1) * kColumns + c);
      blank = !k || k->IsBlank();
    }
    if (blank) return n;
  }
  return 0;
}

void HSoftKeyViewBox::RemoveBlankRow() {
  const int32_t n = FindBlankRow();
  if (n == 0) return;
  const auto first = m_keys.begin() + (n - 1) * kColumns;
  // The pointers are copied first because erase invalidates the iterators, and they leave m_keys
  // before the keys are deleted.
  std::vector<HFuncKeyButton*> gone(first, first + kColumns);
  m_keys.erase(first, first + kColumns);
  for (HFuncKeyButton* k : gone) delete k;
  // Keys after the gap move up one row. Removing row 2 of 4 turns the former indexes 12 to 23 into
  // 6 to 17, each 39 pixels higher.
  for (size_t i = static_cast<size_t>((n - 1) * kColumns); i < m_keys.size(); ++i) m_keys[i]->MoveBy(0, -kRowStep);
  RowsChanged();
}

void HSoftKeyViewBox::ClearAll() {
  // Deselecting comes first, since the selected key may stand in a row deleted below and
  // m_selected would then point at a destroyed key.
  if (HFuncKeyButton* s = m_selected) {
    s->m_selected = false;
    s->NotifyParent(MAIL_SOFTKEY_SELECTION, 0, reinterpret_cast<intptr_t>(s));
    s->Invalidate();
  }
  for (HFuncKeyButton* k : m_keys) k->SetFunction(0);
  if (Rows() > kInitialRows) {
    const auto first = m_keys.begin() + kInitialRows * kColumns;
    std::vector<HFuncKeyButton*> gone(first, m_keys.end());
    m_keys.erase(first, m_keys.end());
    for (HFuncKeyButton* k : gone) delete k;
    NotifyParentAsync(WN_CONTENT_SIZE, 0, 0);
    NotifyParentAsync(WN_SCROLL_STATE, 0, 0);
  }
}

void HSoftKeyViewBox::ClearSelectedKey() {
  // The local copy is needed because the notification sets m_selected to null before the final
  // Invalidate.
  HFuncKeyButton* s = m_selected;
  if (!s) return;
  s->SetFunction(0);
  s->m_selected = false;
  s->NotifyParent(MAIL_SOFTKEY_SELECTION, 0, reinterpret_cast<intptr_t>(s));
  s->Invalidate();
}

bool HSoftKeyViewBox::CanMoveUp() const { return m_selected && SelectedIndex() >= kColumns; }
bool HSoftKeyViewBox::CanMoveDown() const { return m_selected && SelectedIndex() / kColumns + 1 < Rows(); }
bool HSoftKeyViewBox::CanMoveLeft() const { return m_selected && SelectedIndex() % kColumns != 0; }
// Only the ends of a row stop a sideways move: index 2 can pass the pad to 3, but 5 cannot wrap to
// 6.
bool HSoftKeyViewBox::CanMoveRight() const { return m_selected && SelectedIndex() % kColumns != kColumns - 1; }

void HSoftKeyViewBox::SwapWith(int32_t target) {
  HFuncKeyButton* to = Key(target);
  if (!m_selected || !to) return;
  const int32_t f = m_selected->GetFunctionId();
  m_selected->SetFunction(to->GetFunctionId());
  to->SetFunction(f);
  Select(to);
}

void HSoftKeyViewBox::SetFunctionIds(std::vector<int32_t>& ids) {
  // Both counts are taken before the loop, as AddRow enlarges m_keys while its bound is being
  // tested. Twenty ids on 12 keys need 8 more, hence two rows and 24 keys.
  const auto keys = static_cast<int32_t>(m_keys.size());
  const auto wanted = static_cast<int32_t>(ids.size());
  // Beyond what eight rows hold the ids cannot be shown; they are dropped
  // from the list when it is written back.
  for (int32_t i = 0; i < CeilDiv(wanted - keys, kColumns); ++i) AddRow();
  for (size_t i = 0; i < ids.size() && i < m_keys.size(); ++i) m_keys[i]->SetFunction(ids[i]);
  // A 0 in the list comes back as the blank id, and the keys of a partly filled new row add blank
  // ids at the end.
  GetFunctionIds(ids);
}

void HSoftKeyViewBox::GetFunctionIds(std::vector<int32_t>& ids) const {
  ids.clear();
  for (const HFuncKeyButton* k : m_keys) ids.push_back(k->GetFunctionId());
}

void HSoftKeyViewBox::SetCentreText(const char* text) {
  if (text && m_centre) m_centre->SetText(text);
}

void HSoftKeyViewBox::SetScrollX(int32_t x) {
  // Children move by the old offset minus the new one, so scrolling from 0 to 88 shifts them 88 to
  // the left. m_scrollX may change only after the last move.
  for (HFuncKeyButton* k : m_keys) k->MoveBy(m_scrollX - x, 0);
  if (m_centre) m_centre->MoveBy(m_scrollX - x, 0);
  m_scrollX = x;
  SetHOffsetField(x);
}

void HSoftKeyViewBox::SetScrollY(int32_t y) {
  for (HFuncKeyButton* k : m_keys) k->MoveBy(0, m_scrollY - y);
  if (m_centre) m_centre->MoveBy(0, m_scrollY - y);
  m_scrollY = y;
  SetVOffsetField(y);
}

void HSoftKeyViewBox::SetScrollOffsets(int32_t x, int32_t y) {
  SetScrollX(x);
  SetScrollY(y);
}

// ---------------------------------------------------------------- control

HSoftKeyViewCtrl::HSoftKeyViewCtrl(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t w, int32_t h)
    : HWidget(parent, id, x, y, w, h) {
  HCtrlAbstractFactory* f = GetDialogFactory(0);
  m_scroll = new HScrollView(this, 0x8000, 0, 0, w, h, f);
  // The box is a child of the view port, so the scroll view has to exist first.
  m_box = new HSoftKeyViewBox(m_scroll->GetViewPort(), -1, 0, 0, w, h);
  m_scroll->GetViewPort()->SetView(m_box);
  m_scroll->SetHScrollBarMode(2);
  m_scroll->SetVScrollBarMode(2);
}
