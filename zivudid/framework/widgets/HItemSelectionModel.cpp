#include "zivudid/framework/widgets/HItemSelectionModel.h"

#include <algorithm>

#include "zivudid/framework/simulator/HRegion.h"
#include "zivudid/framework/widgets/HAbstractModel.h"

// ------------------------------------------------------------------ range

bool HItemSelectionRange::IsValid() const {
  return m_topLeft.IsValid() && m_bottomRight.IsValid() && m_topLeft.Parent() == m_bottomRight.Parent() &&
         m_bottomRight.Row() >= m_topLeft.Row() && m_bottomRight.Column() >= m_topLeft.Column();
}

std::vector<HModelIndex> HItemSelectionRange::Indexes() const {
  std::vector<HModelIndex> out;
  if (!IsValid()) return out;
  HAbstractModel* model = m_topLeft.Model();
  const HModelIndex parent = Parent();
  for (int32_t c = Left(); c <= Right(); ++c)
    for (int32_t r = Top(); r <= Bottom(); ++r) out.push_back(model->Index(r, c, parent));
  return out;
}

bool HItemSelectionRange::Intersects(const HItemSelectionRange& other) const {
  if (!IsValid() || !other.IsValid() || Parent() != other.Parent()) return false;
  const bool rows = (Top() <= other.Top() && other.Top() <= Bottom()) || (other.Top() <= Top() && Top() <= other.Bottom());
  const bool columns =
      (Left() <= other.Left() && other.Left() <= Right()) || (other.Left() <= Left() && Left() <= other.Right());
  return rows && columns;
}

HItemSelectionRange HItemSelectionRange::Intersected(const HItemSelectionRange& other) const {
  HAbstractModel* model = m_topLeft.Model();
  if (!model || model != other.m_topLeft.Model()) return {};
  const HModelIndex parent = other.Parent();
  if (Parent() != parent) return {};
  HItemSelectionRange r(model->Index(std::max(Top(), other.Top()), std::max(Left(), other.Left()), parent),
                        model->Index(std::min(Bottom(), other.Bottom()), std::min(Right(), other.Right()), parent));
  return r.IsValid() ? r : HItemSelectionRange();
}

std::vector<HItemSelectionRange> HItemSelectionRange::Subtract(const HItemSelectionRange& other) const {
  std::vector<HItemSelectionRange> out;
  HAbstractModel* model = m_topLeft.Model();
  if (!model || model != other.m_topLeft.Model()) return out;
  const HModelIndex parent = Parent();
  if (parent != other.Parent()) return out;
  // Rows and columns as a rectangle in cells, so that the region arithmetic
  // of the graphics layer cuts the range into bands.
  HRegion mine(HRect(Left(), Top(), Right() + 1, Bottom() + 1));
  const HRegion theirs(HRect(other.Left(), other.Top(), other.Right() + 1, other.Bottom() + 1));
  for (const HRect& r : mine.Subtracted(theirs).Rects())
    out.emplace_back(model->Index(r.top, r.left, parent), model->Index(r.bottom - 1, r.right - 1, parent));
  return out;
}

// -------------------------------------------------------- selection model

bool HItemSelectionModel::Contains(const HModelIndex& index) const {
  return std::find(m_selection.begin(), m_selection.end(), index) != m_selection.end();
}

bool HItemSelectionModel::RemoveIndex(const HModelIndex& index) {
  auto it = std::find(m_selection.begin(), m_selection.end(), index);
  if (it == m_selection.end()) return false;
  m_selection.erase(it);
  return true;
}

void HItemSelectionModel::Select(const HItemSelectionRange& range, uint32_t flags) {
  if (flags == 0) return;
  const std::vector<HModelIndex> previous = m_selection;
  if (flags & SelClear) m_selection.clear();
  HItemSelectionRange widened = range;
  // Widening needs the model for the other end of the row or column.
  if (m_model && (flags & (SelRows | SelColumns))) {
    const HModelIndex tl = range.TopLeft(), br = range.BottomRight();
    const HModelIndex p = tl.Parent();
    if (flags & SelRows)
      widened = HItemSelectionRange(m_model->Index(tl.Row(), 0, p),
                                    m_model->Index(br.Row(), m_model->ColumnCount(p) - 1, p));
    if (flags & SelColumns)
      widened = HItemSelectionRange(m_model->Index(0, tl.Column(), p),
                                    m_model->Index(m_model->RowCount(p) - 1, br.Column(), p));
  }
  const std::vector<HModelIndex> list = widened.Indexes();
  if (flags & SelSelect) {
    if (m_selection.empty()) {
      m_selection = list;
    } else {
      for (const HModelIndex& i : list)
        if (!Contains(i)) m_selection.push_back(i);
    }
  }
  if (flags & SelDeselect)
    for (const HModelIndex& i : list) RemoveIndex(i);
  if (flags & SelToggle)
    for (const HModelIndex& i : list)
      if (!RemoveIndex(i)) m_selection.push_back(i);
  if (m_model) m_model->NotifyIndexesChanged(previous);
}

void HItemSelectionModel::OnRangeRemoved(const HItemSelectionRange& range) {
  if (!range.IsValid() || range.TopLeft().Model() != m_model) return;
  const HModelIndex parent = range.Parent();
  const int32_t top = range.Top(), bottom = range.Bottom();
  // A row leaves with every column and everything below it: an index whose
  // own row, or the row of one of its ancestors, lies in the range under
  // the range's parent names an item about to be deleted.
  auto removed = [&](const HModelIndex& index) {
    for (HModelIndex at = index; at.IsValid();) {
      HModelIndex up = at.Parent();
      if (up == parent && at.Row() >= top && at.Row() <= bottom) return true;
      at = up;
    }
    return false;
  };
  std::erase_if(m_selection, removed);
  const int32_t rows = bottom - top + 1, columns = range.Right() - range.Left() + 1;
  for (HModelIndex& s : m_selection) {
    if (s.Parent() != parent) continue;
    if (s.Row() > bottom) s.SetRow(s.Row() - rows);
    if (s.Column() > range.Right()) s.SetColumn(s.Column() - columns);
  }
}

void HItemSelectionModel::Reset() {
  m_selection.clear();
  m_current = HModelIndex();
  m_model = nullptr;
}

bool HItemSelectionModel::IsSelected(const HModelIndex& index) const {
  return index.Model() == m_model && Contains(index);
}

void HItemSelectionModel::ClearSelection(bool notify) {
  if (m_selection.empty()) return;
  if (notify && m_model) m_model->NotifyIndexesChanged(m_selection);
  m_selection.clear();
}

void HItemSelectionModel::AdjustForInsertedRows(const HModelStructureRecord& record) {
  if (record.model != m_model) return;
  for (HModelIndex& s : m_selection)
    if (s.Parent() == record.parent && s.Row() >= record.first) s.SetRow(s.Row() + record.count);
}

void HItemSelectionModel::RemapRows(const HModelReorderRecord& record) {
  const auto n = static_cast<int32_t>(record.rowMap.size());
  for (HModelIndex& s : m_selection)
    if (s.Parent() == record.parent && s.Row() >= 0 && s.Row() < n) s.SetRow(record.rowMap[static_cast<size_t>(s.Row())]);
}
