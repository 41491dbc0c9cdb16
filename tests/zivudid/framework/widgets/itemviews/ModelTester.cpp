#include "ModelTester.h"

#include <algorithm>

#include "zivudid/framework/widgets/HItemSelectionModel.h"
#include "zivudid/framework/widgets/HNewTreeView.h"

namespace {

constexpr int32_t kMails[] = {MODEL_ROWS_INSERTED,   MODEL_ROWS_REMOVED,     MODEL_SORTED,
                              MODEL_ROWS_REORDERED,  MODEL_INDEX_CHANGED,    MODEL_RANGE_REMOVING,
                              MODEL_INDEXES_CHANGED, MODEL_RESET,            MODEL_DESTROYED,
                              MODEL_COLUMNS_INSERTED, MODEL_COLUMNS_REMOVED};

std::string Describe(const HModelIndex& i) {
  return "(" + std::to_string(i.Row()) + "," + std::to_string(i.Column()) + (i.IsValid() ? ")" : " invalid)");
}

// Parent links name column 0 of the parent row.
bool SameRow(const HModelIndex& a, const HModelIndex& b) {
  return a.IsValid() == b.IsValid() && (!a.IsValid() || (a.Row() == b.Row() && a.Item() == b.Item() && a.Model() == b.Model()));
}

}  // namespace

ModelTester::ModelTester(HAbstractModel* model) : HObject(nullptr, AutoId{}), m_model(model) {
  for (int32_t mail : kMails) SubscribeMail(mail, model->GetObjectId());
  CheckAll("at the start");
}

ModelTester::~ModelTester() = default;

void ModelTester::ProcessMail(HMessage& record) {
  ++m_mails;
  if (!m_model) {
    ADD_FAILURE() << "mail " << record.mailId << " after the model's destruction";
    return;
  }
  const std::string when = "after mail " + std::to_string(record.mailId);
  switch (record.mailId) {
    case MODEL_RANGE_REMOVING: {
      const auto& range = *reinterpret_cast<const HItemSelectionRange*>(record.data);
      OnRangeRemoving(range.TopLeft(), range.BottomRight());
      return;  // the rows are still there; the next mail shows the result
    }
    case MODEL_ROWS_REMOVED: {
      const auto& r = *reinterpret_cast<const HModelStructureRecord*>(record.data);
      EXPECT_TRUE(m_removalPending) << "rows removed without an announcement";
      if (m_removalPending) {
        EXPECT_TRUE(SameRow(r.parent, m_removalParent)) << when;
        EXPECT_EQ(r.first, m_removalFirst) << when;
        EXPECT_EQ(r.count, m_removalCount) << when;
        EXPECT_EQ(m_model->RowCount(r.parent), m_rowsBeforeRemoval - r.count) << when;
      }
      m_removalPending = false;
      break;
    }
    case MODEL_ROWS_INSERTED: {
      const auto& r = *reinterpret_cast<const HModelStructureRecord*>(record.data);
      EXPECT_EQ(r.model, m_model) << when;
      EXPECT_GE(r.first, 0) << when;
      EXPECT_LE(r.first + r.count, m_model->RowCount(r.parent)) << when;
      for (int32_t row = r.first; row < r.first + r.count; ++row)
        EXPECT_TRUE(m_model->Index(row, 0, r.parent).IsValid() || m_model->ColumnCount(r.parent) == 0) << when;
      break;
    }
    case MODEL_ROWS_REORDERED: {
      const auto& r = *reinterpret_cast<const HModelReorderRecord*>(record.data);
      std::vector<int32_t> seen = r.rowMap;
      std::sort(seen.begin(), seen.end());
      const int32_t rows = m_model->RowCount(r.parent);
      EXPECT_EQ(static_cast<int32_t>(seen.size()), rows) << "the map covers every row " << when;
      for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], static_cast<int32_t>(i)) << "not a permutation " << when;
      break;
    }
    case MODEL_SORTED:
      if (m_sortOrder != 0) {
        EXPECT_EQ(record.param, m_sortColumn) << when;
        CheckSorted(HModelIndex(), when);
      }
      m_sortOrder = 0;
      break;
    case MODEL_INDEX_CHANGED: {
      const auto& index = *reinterpret_cast<const HModelIndex*>(record.data);
      EXPECT_EQ(index.Model(), m_model) << when;
      const HModelIndex again = m_model->Index(index.Row(), index.Column(), m_model->Parent(index));
      EXPECT_EQ(again, index) << "the changed index is not where it says " << Describe(index);
      break;
    }
    case MODEL_RESET:
      EXPECT_EQ(m_model->RowCount(HModelIndex()), 0) << when;
      break;
    case MODEL_DESTROYED:
      m_model = nullptr;  // nothing may be read any more
      return;
    default: break;
  }
  CheckAll(when.c_str());
}

void ModelTester::OnRangeRemoving(const HModelIndex& topLeft, const HModelIndex& bottomRight) {
  EXPECT_FALSE(m_removalPending) << "a second announcement before the rows went";
  EXPECT_TRUE(topLeft.IsValid() && bottomRight.IsValid()) << "announced corners must name rows";
  EXPECT_EQ(topLeft.Model(), m_model);
  const HModelIndex parent = m_model->Parent(topLeft);
  EXPECT_TRUE(SameRow(parent, m_model->Parent(bottomRight))) << "one parent for both corners";
  const int32_t rows = m_model->RowCount(parent);
  EXPECT_GE(topLeft.Row(), 0);
  EXPECT_LE(topLeft.Row(), bottomRight.Row());
  EXPECT_LT(bottomRight.Row(), rows);
  // The announced rows are still there to read, with all they hold.
  std::set<void*> living;
  for (int32_t row = topLeft.Row(); row <= bottomRight.Row() && row < rows; ++row) {
    const HModelIndex index = m_model->Index(row, 0, parent);
    if (!index.IsValid()) continue;
    HVariant value;
    m_model->Data(index, value, ROLE_DISPLAY);
    value.ToString();
    CheckLevel(index, 1, living, "inside an announced removal");
  }
  m_removalPending = true;
  m_removalParent = parent;
  m_removalFirst = topLeft.Row();
  m_removalCount = bottomRight.Row() - topLeft.Row() + 1;
  m_rowsBeforeRemoval = rows;
}

void ModelTester::CheckAll(const char* when) {
  if (!m_model) return;
  std::set<void*> living;
  CheckLevel(HModelIndex(), 0, living, when);
  CheckSelections(living, when);
}

void ModelTester::CheckLevel(const HModelIndex& parent, int32_t depth, std::set<void*>& living,
                             const std::string& where) {
  ASSERT_LT(depth, 64) << "a cycle in the tree " << where;
  const int32_t rows = m_model->RowCount(parent), columns = m_model->ColumnCount(parent);
  ASSERT_GE(rows, 0) << where;
  ASSERT_GE(columns, 0) << where;
  // Valid exactly inside the counts.
  EXPECT_FALSE(m_model->Index(-1, 0, parent).IsValid()) << where;
  EXPECT_FALSE(m_model->Index(rows, 0, parent).IsValid()) << where;
  EXPECT_FALSE(m_model->Index(0, -1, parent).IsValid()) << where;
  EXPECT_FALSE(m_model->Index(0, columns, parent).IsValid()) << where;
  if (m_model->HasChildren(parent)) {
    EXPECT_GT(rows, 0) << where;
  }
  if (rows > 0 && columns > 0) {
    EXPECT_TRUE(m_model->HasChildren(parent)) << where;
  }
  for (int32_t row = 0; row < rows; ++row) {
    HModelIndex first;
    for (int32_t column = 0; column < columns; ++column) {
      const HModelIndex index = m_model->Index(row, column, parent);
      ASSERT_TRUE(index.IsValid()) << "row " << row << " column " << column << " " << where;
      EXPECT_EQ(index.Row(), row) << where;
      EXPECT_EQ(index.Column(), column) << where;
      EXPECT_EQ(index.Model(), m_model) << where;
      EXPECT_TRUE(SameRow(m_model->Parent(index), parent)) << "parent of " << Describe(index) << " " << where;
      HVariant value;
      m_model->Data(index, value, ROLE_DISPLAY);
      value.ToString();
      if (column == 0) first = index;
      EXPECT_EQ(index.Item(), first.Item()) << "one item per row " << where;
    }
    if (!first.IsValid()) continue;
    EXPECT_TRUE(living.insert(first.Item()).second) << "an item in two places " << where;
    CheckLevel(first, depth + 1, living, where);
  }
}

void ModelTester::CheckSorted(const HModelIndex& parent, const std::string& where) {
  const int32_t rows = m_model->RowCount(parent);
  HVariant previous;
  for (int32_t row = 0; row < rows; ++row) {
    const HModelIndex index = m_model->Index(row, m_sortColumn, parent);
    HVariant value;
    m_model->Data(index, value, ROLE_DISPLAY);
    if (row > 0) {
      const bool outOfOrder = m_sortOrder == 1 ? HVariant::SortsBefore(value, previous) : HVariant::SortsBefore(previous, value);
      EXPECT_FALSE(outOfOrder) << "row " << row << " out of order " << where;
    }
    previous.Clear();
    previous.Assign(value);
    CheckSorted(m_model->Index(row, 0, parent), where);
  }
}

void ModelTester::CheckSelections(const std::set<void*>& living, const std::string& where) {
  for (HItemSelectionModel* selection : m_selections) {
    if (selection->GetModel() != m_model) continue;
    for (const HModelIndex& s : selection->Selection()) {
      ASSERT_TRUE(living.count(s.Item())) << "a selection names a dead item " << Describe(s) << " " << where;
      const HModelIndex here = m_model->Index(s.Row(), s.Column(), m_model->Parent(s));
      EXPECT_EQ(here, s) << "a selected index is not where it says " << Describe(s) << " " << where;
    }
  }
}

namespace {

// Checks the block of rows laid out for the children of parent from
// position at on; answers the position after the block.
int32_t CheckChildren(HNewTreeView& view, const HModelIndex& parent, int32_t level, int32_t at,
                      const std::string& where) {
  HAbstractModel* model = view.GetModel();
  const int32_t n = model->HasChildren(parent) ? model->RowCount(parent) : 0;
  for (int32_t k = 0; k < n; ++k) {
    if (view.IsRowHidden(k, parent)) continue;
    const HTreeViewItem item = view.ItemAt(at);
    const HModelIndex expected = model->Index(k, 0, parent);
    if (!(item.index.IsValid() && item.index.Row() == k && item.index.Item() == expected.Item())) {
      ADD_FAILURE() << where << ": row " << at << " is not child " << k << " of its parent";
      return view.RowCount();
    }
    EXPECT_EQ(item.level, level) << where << ": level of row " << at;
    const int32_t next = item.expanded ? CheckChildren(view, expected, level + 1, at + 1, where) : at + 1;
    EXPECT_EQ(item.descendants, next - at - 1) << where << ": descendants of row " << at;
    at = next;
  }
  return at;
}

}  // namespace

void CheckTreeViewRows(HNewTreeView& view, const std::string& where) {
  for (int32_t r : {view.GetCurrentRow(), view.GetHoverRow(), view.GetAnchorRow()}) {
    EXPECT_GE(r, -1) << where;
    EXPECT_LT(r, view.RowCount()) << where;
  }
  if (!view.GetModel()) return;
  EXPECT_EQ(CheckChildren(view, view.GetRootIndex(), 0, 0, where), view.RowCount()) << where << ": rows left over";
}
