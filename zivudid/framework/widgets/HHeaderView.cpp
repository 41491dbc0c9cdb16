#include "zivudid/framework/widgets/HHeaderView.h"

#include <algorithm>

#include "zivudid/framework/widgets/HAbstractItemView.h"
#include "zivudid/framework/widgets/HAbstractModel.h"

const HHeaderView::USectionSpec& HHeaderView::Section(int32_t logical) const {
  static const USectionSpec kNone;
  return logical >= 0 && logical < Count() ? m_sections[static_cast<size_t>(logical)] : kNone;
}

bool HHeaderView::IsSectionHidden(int32_t logical) const {
  return logical >= 0 && logical < static_cast<int32_t>(m_hidden.size()) && m_hidden[static_cast<size_t>(logical)];
}

void HHeaderView::SetSectionHidden(int32_t logical, bool hidden) {
  if (logical < 0 || logical >= static_cast<int32_t>(m_hidden.size())) return;
  m_hidden[static_cast<size_t>(logical)] = hidden;
}

int32_t HHeaderView::VisibleCount() const {
  return static_cast<int32_t>(std::count(m_hidden.begin(), m_hidden.end(), false));
}

int32_t HHeaderView::LogicalIndex(int32_t visual) const {
  int32_t seen = 0;
  for (size_t i = 0; i < m_hidden.size(); ++i) {
    if (m_hidden[i]) continue;
    if (++seen == visual + 1) return static_cast<int32_t>(i);
  }
  return -1;
}

void HHeaderView::ReorderSections(const std::vector<int32_t>& map) {
  // Only a map within the sections, naming positions below its own length,
  // can be applied; anything else would read outside the copy.
  const auto n = static_cast<int32_t>(map.size());
  if (n > Count()) return;
  for (int32_t m : map)
    if (m < 0 || m >= n) return;
  // The hidden flag travels with its section.
  const std::vector<USectionSpec> copy(m_sections.begin(), m_sections.begin() + n);
  const std::vector<bool> hidden(m_hidden.begin(), m_hidden.begin() + n);
  for (int32_t i = 0; i < n; ++i) {
    const auto from = static_cast<size_t>(map[static_cast<size_t>(i)]);
    m_sections[static_cast<size_t>(i)] = copy[from];
    m_hidden[static_cast<size_t>(i)] = hidden[from];
  }
}

void HHeaderView::InsertSections(int32_t first, int32_t count) {
  if (first < 0 || first > Count() || count < 1) return;
  const USectionSpec model = m_sections.empty() ? USectionSpec{30, 0, 1} : m_sections.back();
  m_sections.insert(m_sections.begin() + first, static_cast<size_t>(count), model);
  m_hidden.insert(m_hidden.begin() + first, static_cast<size_t>(count), false);
}

void HHeaderView::RemoveSections(int32_t first, int32_t count) {
  if (first < 0 || count < 1 || first + count > Count()) return;
  m_sections.erase(m_sections.begin() + first, m_sections.begin() + first + count);
  m_hidden.erase(m_hidden.begin() + first, m_hidden.begin() + first + count);
}

void HHeaderView::ResetSections(int32_t count) {
  count = std::max(count, 0);
  m_sections.assign(static_cast<size_t>(count), USectionSpec{});
  m_hidden.assign(static_cast<size_t>(count), false);
}

bool HHeaderView::SetSectionAlignment(int32_t logical, int32_t value) {
  if (logical < 0 || logical >= Count() || m_sections[static_cast<size_t>(logical)].alignment == value) return false;
  m_sections[static_cast<size_t>(logical)].alignment = value;
  return true;
}

bool HHeaderView::SetSectionOption(int32_t logical, int32_t value) {
  if (logical < 0 || logical >= Count() || m_sections[static_cast<size_t>(logical)].option == value) return false;
  m_sections[static_cast<size_t>(logical)].option = value;
  return true;
}

void HHeaderView::HeaderData(HVariant& out, int32_t section, int32_t orientation, int32_t role) const {
  if (!m_view || !m_view->GetModel()) return;
  m_view->GetModel()->HeaderData(out, section, orientation, role);
}

bool HHeaderView::ResizeSection(int32_t visual, int16_t size) {
  const int32_t logical = LogicalIndex(visual);
  if (logical < 0 || logical >= Count() || size < 0 || m_sections[static_cast<size_t>(logical)].size == size)
    return false;
  m_sections[static_cast<size_t>(logical)].size = size;
  return true;
}
