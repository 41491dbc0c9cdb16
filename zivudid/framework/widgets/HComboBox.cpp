#include "zivudid/framework/widgets/HComboBox.h"

#include <algorithm>

HComboBox::HComboBox(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height)
    : HWidget(parent, id, x, y, width, height) {
  SetFocusable();
}

int32_t HComboBox::InsertItem(const char* text, int32_t index, intptr_t data, const char* second, int32_t extra) {
  Item item{text ? text : "", data, second ? second : "", extra};
  if (index < 0 || index > GetCount()) index = GetCount();
  m_items.insert(m_items.begin() + index, item);
  if (m_current >= index) ++m_current;
  return index;
}

void HComboBox::SetCurSel(int32_t index) {
  m_current = index >= 0 && index < GetCount() ? index : -1;
  SetText(m_current >= 0 ? m_items[static_cast<size_t>(m_current)].text.c_str() : "");
  Invalidate(nullptr);
}

const char* HComboBox::GetItemText(int32_t index) const {
  return index >= 0 && index < GetCount() ? m_items[static_cast<size_t>(index)].text.c_str() : nullptr;
}

intptr_t HComboBox::GetItemData(int32_t index) const {
  return index >= 0 && index < GetCount() ? m_items[static_cast<size_t>(index)].data : 0;
}

void HComboBox::SelectByUser(int32_t index) {
  const int32_t before = m_current;
  SetCurSel(index);
  if (m_current != before && m_current >= 0) NotifyParentAsync(WN_SELECTION_CHANGED, 0, m_current);
}

void HComboBox::OnLButtonUp(HMessage& mail) {
  HWidget::OnLButtonUp(mail);
  if (IsDisabled() || m_items.empty()) return;
  SelectByUser((m_current + 1) % GetCount());
}
