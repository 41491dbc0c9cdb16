// How a list view answers the user: clicks, double clicks and touch, keys
// and type-ahead, the knob, the published choose/activate mails, the row
// under the pointer, and gaining and losing the focus.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "src/kernel/HResManager.h"
#include "src/kernel/HInputMails.h"
#include "zivudid/framework/commontool/HStringUtil.h"
#include "zivudid/framework/widgets/HAbstractItemView.h"
#include "zivudid/framework/widgets/HDateTimeCtrl.h"
#include "zivudid/framework/widgets/HListView.h"

namespace {
constexpr int32_t kTypeAheadPause = 100000;  // microseconds
}  // namespace

// ----------------------------------------------------------------- focus

void HListView::TakeFocus(int32_t code) {
  ClaimKnob(2);
  HScrollable::TakeFocus(code);
  if (!m_items.empty() && !m_current) {
    const int32_t first = GetFirstSelectedIndex();
    m_current = GetItem(first >= 0 ? first : m_top);
  }
  if (!m_focusRow && m_focused) SetFocusItem(m_current);
}

void HListView::LoseFocus() {
  ReleaseKnob();
  EndEdit();
  HScrollable::LoseFocus();
}

void HListView::ClaimKnob(int32_t mode) {
  if (m_usesKnob) {
    if (!m_knob) m_knob = new HMultiEncoderResApplicant(this);
    m_knob->Apply(0, mode, nullptr, nullptr);
  }
  if (m_wantsKeyMails && !m_keyMailsSubscribed) {
    SubscribeMail(INPUT_MAIL_SELECT, ANY_SENDER);
    SubscribeMail(MAIL_KNOB_ACTIVATE, ANY_SENDER);
    m_keyMailsSubscribed = true;
  }
}

void HListView::ReleaseKnob() {
  if (m_keyMailsSubscribed) {
    UnsubscribeMail(INPUT_MAIL_SELECT, ANY_SENDER);
    UnsubscribeMail(MAIL_KNOB_ACTIVATE, ANY_SENDER);
    m_keyMailsSubscribed = false;
  }
  if (m_usesKnob && m_knob) m_knob->Release(RES_TAG_ANY);
}

// ---------------------------------------------------------------- clicks

int32_t HListView::HitTestPoint(int32_t x, int32_t y) {
  if (m_items.empty()) return -1;
  const int32_t b = GetListBorder();
  x -= m_x;
  y -= m_y;
  if (x <= b || x >= GetWidth() - b || y <= b || y >= GetHeight() - b) return -1;
  if (y - b >= GetRowHeight() * m_strategy->GetVisibleRowLines(this)) return -1;
  return m_strategy->HitTest(this, x, y, b);
}

int32_t HListView::ColumnAt(int32_t x) {
  const int32_t b = GetListBorder();
  const int32_t rx = x - m_x;
  if (rx <= b || m_viewMode != LV_MODE_DETAILS || rx >= GetWidth()) return -1;
  if (m_columnWidths.empty()) return 0;
  int32_t start = b - m_hOffset;
  if (rx < start) return -1;
  for (size_t i = 0; i < m_columnWidths.size(); ++i) {
    if (rx < start + m_columnWidths[i]) return static_cast<int32_t>(i);
    start += m_columnWidths[i];
  }
  return GetColumnCount() - 1;
}

void HListView::OnItemClick(HMessage& mail) {
  const int32_t x = PointerX(mail), y = PointerY(mail);
  const int32_t b = GetListBorder();
  if (y <= m_y + b || x <= m_x + b) return;
  const int32_t hit = HitTestPoint(x, y);
  HListItem* row = GetItem(hit);
  if (m_selectable) {
    if (row) {
      m_current = row;
      NotifyParentAsync(IV_CURRENT_ROW, static_cast<uint16_t>(ColumnAt(x)), hit);
    } else {
      const bool keep = m_selectionMode == 0 && m_current && m_current->IsSelected();
      NotifyParentAsync(IV_CLICK_ON_NOTHING, 0, keep ? GetItemIndex(m_current) : -1);
    }
    if (!row) {
      SelectAllItems(false);
    } else if (m_selectionMode == 0) {
      SelectOnly();
      const int32_t column = ColumnAt(x);
      if (m_viewMode == LV_MODE_DETAILS && m_current->IsValidColumn(column)) {
        HListCell* cell = m_current->GetCell(column);
        m_current->SetActiveCell(cell);
        const int32_t w = m_columnWidths.empty() ? GetWidth() : m_columnWidths[static_cast<size_t>(column)];
        cell->OnClick(m_current->GetCellX(column) - m_hOffset, GetItemY(hit), w, GetRowHeight(), &mail);
      }
    } else if (m_selectionMode == 1) {
      ToggleCurrent();
    } else if (m_selectionMode == 2) {
      if (mail.param == 1) {
        SelectAllItems(false);
        const int32_t from = m_anchor ? GetItemIndex(m_anchor) : m_top;
        const int32_t to = GetItemIndex(m_current);
        for (int32_t i = std::min(from, to); i <= std::max(from, to); ++i) GetItem(i)->SetSelected(true);
      } else if (mail.param == 4) {
        ToggleCurrent();
      } else {
        SelectOnly();
      }
    }
    if (m_current && m_focused) SetFocusItem(m_current);
  }
  if (row && !m_strategy->EnsureVisible(this, hit)) m_strategy->RepaintAll(this);
  SetHotItem(row, true);
}

void HListView::SelectOnly() {
  SelectAllItems(false);
  EndEdit();
  if (m_current) m_current->SetSelected(true);
  m_anchor = m_current;
}

void HListView::ToggleCurrent() {
  if (m_current) m_current->ToggleSelected();
  m_anchor = m_current;
}

void HListView::OnLButtonDown(HMessage& mail) {
  HScrollable::OnLButtonDown(mail);
  OnItemClick(mail);
}

void HListView::DoubleClick(HMessage& mail) {
  NotifyParentAsync(IV_ACTIVATED, 0, m_selectable ? HitTestPoint(PointerX(mail), PointerY(mail)) : -1);
}

void HListView::OnLButtonExtra(HMessage& mail) { DoubleClick(mail); }

void HListView::OnTouchDown(HMessage& mail) {
  // The graph layer hands a double tap to the press handler.
  if (mail.mailId == GM_TOUCH_EXTRA) {
    DoubleClick(mail);
    return;
  }
  HScrollable::OnTouchDown(mail);
}

void HListView::OnPointerUp(HMessage& mail) {
  if (!WasScrolledByDrag()) OnItemClick(mail);
  HScrollable::OnPointerUp(mail);
}

// ---------------------------------------------------- published mails, knob

void HListView::SelectHotItem() {
  if (!m_hot || !m_selectable) return;
  m_current = m_hot;
  NotifyParentAsync(IV_CURRENT_ROW, 0xFFFF, GetItemIndex(m_hot));
  if (m_selectionMode == 1) {
    EndEdit();
    ToggleCurrent();
  } else {
    SelectOnly();
  }
  if (m_focused) SetFocusItem(m_hot);
}

void HListView::StepHot(int32_t direction, int32_t steps) {
  if (m_items.empty() || steps < 1) return;
  if (!m_hot) SetHotItem(m_tooltipRow, true);
  if (!m_hot) {
    SetHotItem(GetItem(m_top), true);
    if (--steps < 1) return;
  }
  const int32_t hot = GetItemIndex(m_hot);
  int32_t target;
  if (direction == 2) {
    target = std::min(hot + steps, GetItemCount() - 1);
  } else if (direction == 3) {
    target = std::max(hot - steps, 0);
  } else {
    return;
  }
  if (target == hot) return;
  SetHotItem(GetItem(target), true);
  SetCurSel(target, false);
}

void HListView::SetHotItem(HListItem* row, bool notify) {
  if (row == m_hot) return;
  if (m_hot) m_hot->SetHover(false);
  if (row) row->SetHover(true);
  m_hot = row;
  if (notify) NotifyParentAsync(CLOCK_MAIL_IMAGING_TIME, 0, row ? GetItemIndex(row) : -1);
}

// ------------------------------------------------------------------ keys

void HListView::MoveCurrent(int32_t delta) {
  if (!m_selectable || delta == 0) return;
  int32_t target;
  if (!m_current) {
    if (m_items.empty()) return;
    target = 0;
  } else {
    target = std::clamp(GetItemIndex(m_current) + delta, 0, GetItemCount() - 1);
  }
  SetCurSel(target, true);
  NotifyParentAsync(IV_CURRENT_ROW, 0xFFFF, target);
}

void HListView::TypeAhead(char ch) {
  if (!m_searchActive) m_searchText.clear();
  m_searchActive = true;
  m_searchText.push_back(ch);
  if (m_items.empty()) return;
  for (size_t i = 0; i < m_items.size(); ++i) {
    HListItem* row = m_items[i];
    const char* text = row->GetCellCount() > 0 ? row->GetCell(0)->GetText() : row->GetName();
    m_searchTimer->Start(kTypeAheadPause, false);
    if (!text || std::strlen(text) < m_searchText.size()) continue;
    const std::string head(text, m_searchText.size());
    if (CompareNoCase(head.c_str(), m_searchText.c_str()) == 0) {
      SetCurSel(static_cast<int32_t>(i), true);
      return;
    }
  }
}

void HListView::OnKey(HMessage& key) {
  if (m_focusedChild) {
    m_focusedChild->OnKey(key);
    return;
  }
  if (key.mailId == MAIL_IME_TEXT || key.mailId == MAIL_OTHER_TEXT) {
    const char* text = reinterpret_cast<const char*>(key.data);
    if (text && *text) TypeAhead(*text);
    return;
  }
  if (key.mailId != INPUT_MAIL_KEY) {
    HScrollable::OnKey(key);
    return;
  }
  const int32_t code = KeyCodeOf(key);
  switch (code) {
    case KEY_BACKSPACE: NotifyParentAsync(LV_MAIL_BACKSPACE_KEY, 0, 0); return;
    case KEY_DELETE: NotifyParentAsync(LV_MAIL_DELETE_KEY, 0, 0); return;
    case KEY_UP: m_strategy->StepLineBack(this); return;
    case KEY_DOWN: m_strategy->StepLineForward(this); return;
    case KEY_RIGHT: m_strategy->StepItemForward(this); return;
    case KEY_LEFT: m_strategy->StepItemBack(this); return;
    case KEY_PAGE_UP: PageUp(); return;
    case KEY_PAGE_DOWN: PageDown(); return;
    case KEY_HOME:
      SetCurSel(0, true);
      NotifyParentAsync(IV_CURRENT_ROW, 1, 0);
      return;
    case KEY_END:
      SetCurSel(GetItemCount() - 1, true);
      NotifyParentAsync(IV_CURRENT_ROW, 1, GetItemCount() - 1);
      return;
    case KEY_SPACE:
      if (m_searchText.empty() && m_focusRow) {
        if (!m_focusRow->IsSelected()) {
          m_focusRow->SetSelected(true);
          m_current = m_focusRow;
        }
        return;
      }
      break;
    default: break;
  }
  if (std::isprint(code) || IsSymbolChar(static_cast<uint8_t>(code))) {
    TypeAhead(static_cast<char>(code));
    return;
  }
  HScrollable::OnKey(key);
}

// --------------------------------------------------------- pointer rows

void HListView::ApplyTooltipFromRow() {
  SetToolTipText(m_tooltipRow ? m_tooltipRow->GetData() : "");
}

void HListView::OnMouseMove(HMessage& mail) {
  HScrollable::OnMouseMove(mail);
  const int32_t x = PointerX(mail), y = PointerY(mail);
  const bool moved = x != m_lastPointerX || y != m_lastPointerY;
  m_lastPointerX = static_cast<int16_t>(x);
  m_lastPointerY = static_cast<int16_t>(y);
  HListItem* row = GetItem(HitTestPoint(x, y));
  if (!row) {
    HideToolTip();
    SetTooltipItem(nullptr);
    SetToolTipText("");
    if (m_hot) {
      m_hot->SetHover(false);
      m_hot = nullptr;
      NotifyParentAsync(CLOCK_MAIL_IMAGING_TIME, 0, -1);
    }
    return;
  }
  if (row != m_tooltipRow) {
    HideToolTip();
    SetTooltipItem(row);
    ApplyTooltipFromRow();
    m_elapsed = 0;
  }
  if (moved) SetHotItem(m_tooltipRow, true);
  // The cell under the pointer, measured from the left border without the
  // horizontal scroll.
  HListCell* cell = nullptr;
  int32_t left = GetListBorder(), width = 0, column = 0;
  for (; column < GetColumnCount(); ++column) {
    width = m_columnWidths[static_cast<size_t>(column)];
    if (width != 0 && x - m_x >= left && x - m_x < left + width) break;
    left += width;
  }
  if (column < GetColumnCount() && row->IsValidColumn(column)) cell = row->GetCell(column);
  if (cell == row->GetHoveredCell()) return;
  if (HListCell* old = row->GetHoveredCell()) old->OnMouseLeave();
  row->SetHoveredCell(cell);
  if (cell) cell->OnMouseEnter(left - GetListBorder(), GetItemY(GetItemIndex(row)), width, GetRowHeight());
}

void HListView::OnMouseEnter(HMessage& mail) {
  HScrollable::OnMouseEnter(mail);
  HListItem* row = GetItem(HitTestPoint(PointerX(mail), PointerY(mail)));
  SetTooltipItem(row);
  if (row != m_hot) {
    if (m_hot) m_hot->SetHover(false);
    if (row) row->SetHover(true);
    m_hot = row;
    NotifyParentAsync(CLOCK_MAIL_IMAGING_TIME, 0, row ? GetItemIndex(row) : -1);
  }
  ApplyTooltipFromRow();
}

void HListView::OnMouseLeave() {
  HScrollable::OnMouseLeave();
  if (m_hot) {
    m_hot->SetHover(false);
    m_hot = nullptr;
    NotifyParentAsync(CLOCK_MAIL_IMAGING_TIME, 0, -1);
  }
  SetTooltipItem(nullptr);
  SetToolTipText("");
}
