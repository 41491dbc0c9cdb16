/*
 * Keeps rows as a tree of items, each owned by the child list it sits in, and turns changes made
 * through the model into mail for its listeners. A call on the model resolves an index to an item,
 * lets the item edit its own lists, then publishes a record of what changed. Building or moving
 * rows directly on items publishes nothing, so a change that views must notice goes through the
 * model. Row removal is announced twice: as a range while the items still exist, and as a count
 * once they are gone. The header item's column count stands for the whole model; a row may hold
 * fewer columns and grows when a value is set.
 */
#include "zivudid/framework/widgets/HTreeModel.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>

// ------------------------------------------------------------------- item

HTreeWidgetItem::HTreeWidgetItem(HTreeWidgetItem* parent) {
  if (!parent) return;
  SetModel(parent->m_model);
  m_parent = parent;
  parent->m_children.push_back(this);
}

// The model comes from the argument, not from the parent, so a caller that gives a parent passes
// that parent's model too.
HTreeWidgetItem::HTreeWidgetItem(HTreeModel* model, HTreeWidgetItem* parent) {
  if (parent) {
    m_parent = parent;
    parent->m_children.push_back(this);
  }
  SetModel(model);
}

// The item does not leave its parent's list here. Deleting one that is still listed would leave a
// dangling pointer behind.
HTreeWidgetItem::~HTreeWidgetItem() { DeleteChildren(); }

const HVariant* HTreeWidgetItem::SortValue(int32_t column) const {
  if (column < 0 || column >= ColumnCount()) return nullptr;
  for (const HWidgetItemData& d : m_columns[static_cast<size_t>(column)])
    if (d.Role() == ROLE_DISPLAY) return &d.Value();
  return nullptr;
}

// A missing value is replaced by one shared default variant, so two items without a value compare
// equal and keep their order. This item's sort column is used for both sides, which is why
// SortItems() first gives all siblings the same column.
bool HTreeWidgetItem::IsLessThan(const HTreeWidgetItem& other) const {
  static const HVariant kMissing;
  const HVariant* a = SortValue(m_sortColumn);
  const HVariant* b = other.SortValue(m_sortColumn);
  return HVariant::SortsBefore(a ? *a : kMissing, b ? *b : kMissing);
}

// Passes the model down the whole subtree, stopping at an item that already has it. An item that
// changes model is resized to the header's column count: it gains empty columns, or loses the
// values past that count. An item filled before it joins therefore needs the header to have its
// columns already.
void HTreeWidgetItem::SetModel(HTreeModel* model) {
  if (model == m_model) return;
  m_model = model;
  if (model && model->HeaderItem()) m_columns.resize(static_cast<size_t>(model->ColumnCount(HModelIndex())));
  for (HTreeWidgetItem* c : m_children) c->SetModel(model);
}

// Leaves out untouched when the column is out of range or holds nothing for the role, so the
// caller sets its default beforehand.
void HTreeWidgetItem::Data(int32_t column, HVariant& out, int32_t role) const {
  if (column < 0 || column >= ColumnCount()) return;
  for (const HWidgetItemData& d : m_columns[static_cast<size_t>(column)])
    if (d.Role() == role) out.Assign(d.Value());
}

void HTreeWidgetItem::SetData(int32_t column, int32_t role, const HVariant& value) {
  if (column < 0) return;
  if (column >= ColumnCount()) {
    // The header grows through the model, so that the new columns are announced. With 2 captions,
    // setting column 4 calls SetColumnCount(5), which inserts 3 columns at position 2. Other items
    // are just resized by the next line, without mail.
    if (m_model && m_model->HeaderItem() == this) m_model->SetColumnCount(column + 1);
    if (column >= ColumnCount()) m_columns.resize(static_cast<size_t>(column) + 1);
  }
  auto& list = m_columns[static_cast<size_t>(column)];
  // An existing entry is overwritten, so a column holds at most one value per role and SortValue()
  // can stop at the first match.
  for (HWidgetItemData& d : list) {
    if (d.Role() == role) {
      d.Value().Assign(value);
      return;
    }
  }
  list.emplace_back(role, value);
}

HTreeWidgetItem* HTreeWidgetItem::Child(int32_t position) const {
  return position >= 0 && position < ChildCount() ? m_children[static_cast<size_t>(position)] : nullptr;
}

int32_t HTreeWidgetItem::IndexOfChild(const HTreeWidgetItem* child) const {
  auto it = std::find(m_children.begin(), m_children.end(), child);
  return it == m_children.end() ? -1 : static_cast<int32_t>(it - m_children.begin());
}

void HTreeWidgetItem::InsertChild(int32_t position, HTreeWidgetItem* child) {
  if (!child || child == this) return;
  child->SetModel(m_model);
  // A child of this item moves within the list: it leaves its place first.
  if (child->m_parent) child->m_parent->TakeChild(child);
  child->m_parent = this;
  // The position is judged after the child has left its old place. Moving A to 1 in A, B, C gives
  // B, A, C; moving it to 2 finds only two items left and appends it, giving B, C, A.
  if (position < 0 || position >= ChildCount()) {
    m_children.push_back(child);
  } else {
    m_children.insert(m_children.begin() + position, child);
  }
}

void HTreeWidgetItem::SetParent(HTreeWidgetItem* parent) {
  if (parent == m_parent) return;
  if (m_parent) m_parent->TakeChild(this);
  m_parent = parent;
}

// Only drops the pointer from the list: the item is not deleted, and its parent pointer stays as
// it was. The caller deletes it or inserts it elsewhere. The -1 that IndexOfChild() gives for a
// stranger is ignored here, so taking an item twice does no harm.
void HTreeWidgetItem::TakeChildAt(int32_t position) {
  if (position < 0 || position >= ChildCount()) return;
  m_children.erase(m_children.begin() + position);
}

void HTreeWidgetItem::RemoveChildren(int32_t first, int32_t count) {
  if (!m_model || first < 0 || count < 1 || first + count > ChildCount()) return;
  // The announcement comes first because it builds indexes from the items' places in the list,
  // which needs them alive and still listed.
  m_model->NotifyItemsRemoving(m_children[static_cast<size_t>(first)],
                               m_children[static_cast<size_t>(first + count - 1)]);
  // Going from last to first keeps the remaining positions valid while the list shrinks.
  for (int32_t i = first + count - 1; i >= first; --i) {
    HTreeWidgetItem* c = m_children[static_cast<size_t>(i)];
    m_children.erase(m_children.begin() + i);
    delete c;
  }
}

// Deletes without any announcement. Each child leaves the list before it is deleted, so the list
// never holds a dead pointer.
void HTreeWidgetItem::DeleteChildren() {
  while (!m_children.empty()) {
    HTreeWidgetItem* c = m_children.front();
    m_children.erase(m_children.begin());
    delete c;
  }
}

void HTreeWidgetItem::InsertColumns(int32_t position, int32_t count) {
  if (count < 1 || position < 0) return;
  // A position past this item's last column is skipped, as there is nothing to shift. An item with
  // 1 column asked to insert at 3 stays as it is, and a later SetData() extends it.
  if (position <= ColumnCount()) m_columns.insert(m_columns.begin() + position, static_cast<size_t>(count), {});
  // Children move their values even where this item holds fewer columns:
  // the root and parents often keep no values at all.
  for (HTreeWidgetItem* c : m_children) c->InsertColumns(position, count);
}

// Affects this item alone, unlike InsertColumns(), which also goes down to the children.
void HTreeWidgetItem::RemoveColumn(int32_t column) {
  if (column < 0 || column >= ColumnCount()) return;
  m_columns.erase(m_columns.begin() + column);
}

// Returns false only for a request that cannot be carried out: no model, a negative column or
// order 0. An item without children counts as sorted. With recursive set, every level below is
// sorted by the same column and sends its own reorder mail.
bool HTreeWidgetItem::SortChildren(int32_t column, int32_t order, bool recursive) {
  if (!m_model || column < 0 || order == 0) return false;
  if (m_children.empty()) return true;
  m_model->SortItems(m_children, column, order);
  if (recursive)
    for (HTreeWidgetItem* c : m_children) c->SortChildren(column, order, recursive);
  return true;
}

// ------------------------------------------------------------------ model

HTreeModel::HTreeModel(HObject* parent)
    : HAbstractModel(parent), m_root(new HTreeWidgetItem()), m_header(new HTreeWidgetItem()) {
  m_root->SetModel(this);
  m_header->SetModel(this);
}

// Deleting the root deletes the rows with it, without mail. After DetachHeaderItem() the header
// pointer is null, so a detached header is not deleted here and belongs to whoever took it.
HTreeModel::~HTreeModel() {
  delete m_root;
  m_root = nullptr;
  delete m_header;
  m_header = nullptr;
}

HTreeWidgetItem* HTreeModel::TargetItem(const HModelIndex& parent) const {
  HTreeWidgetItem* item = ItemFromIndex(parent);
  return item ? item : m_root;
}

HModelIndex HTreeModel::CreateIndex(int32_t row, int32_t column, HTreeWidgetItem* item) {
  if (row < 0 || column < 0) return HModelIndex();
  return HModelIndex(row, column, this, item);
}

// The root, and an item without a parent such as the header, give the invalid index. So does an
// item already taken from its parent's list: its row is then -1, which CreateIndex() refuses.
// Finding the row searches the siblings, so the cost grows with their number.
HModelIndex HTreeModel::IndexFromItem(HTreeWidgetItem* item, int32_t column) {
  if (!item || item == m_root || !item->GetParent()) return HModelIndex();
  return CreateIndex(item->GetParent()->IndexOfChild(item), column, item);
}

bool HTreeModel::HasChildren(const HModelIndex& parent) { return ChildCount(TargetItem(parent)) > 0; }

// The column is checked against the header, so a model without columns gives no valid index here
// even when it has rows.
HModelIndex HTreeModel::Index(int32_t row, int32_t column, const HModelIndex& parent) {
  if (row < 0 || column < 0 || column >= ColumnCount(parent)) return HModelIndex();
  HTreeWidgetItem* child = TargetItem(parent)->Child(row);
  return child ? CreateIndex(row, column, child) : HModelIndex();
}

int32_t HTreeModel::RowCount(const HModelIndex& parent) {
  if (!m_root) return 0;
  return ChildCount(TargetItem(parent));
}

int32_t HTreeModel::ColumnCount(const HModelIndex&) { return m_header ? m_header->ColumnCount() : 0; }

void HTreeModel::Data(const HModelIndex& index, HVariant& out, int32_t role) {
  if (HTreeWidgetItem* item = ItemFromIndex(index)) item->Data(index.Column(), out, role);
}

bool HTreeModel::SetData(const HModelIndex& index, const HVariant& value, int32_t role, bool notify) {
  HTreeWidgetItem* item = ItemFromIndex(index);
  if (!item) return false;
  item->SetData(index.Column(), role, value);
  if (notify) NotifyIndexChanged(index);
  return true;
}

void HTreeModel::HeaderData(HVariant& out, int32_t section, int32_t orientation, int32_t role) {
  if (orientation != 0) return;
  if (m_header) {
    m_header->Data(section, out, role);
  } else if (role == ROLE_DISPLAY) {
    // Twelve characters hold the longest 32-bit number, 11 with its sign, and the end mark.
    // Sections count from 0 and captions from 1, so section 0 reads "1".
    char text[12];
    std::snprintf(text, sizeof text, "%d", static_cast<int>(section + 1));
    out.SetText(text);
  }
}

// A section past the last column adds the missing columns and announces them, through the header
// item's SetData().
bool HTreeModel::SetHeaderData(int32_t section, int32_t orientation, const HVariant& value, int32_t role) {
  if (!m_header || orientation != 0) return false;
  m_header->SetData(section, role, value);
  return true;
}

// A top-level row's parent is the root, for which IndexFromItem() gives the invalid index. Parents
// are always named by column 0.
HModelIndex HTreeModel::Parent(const HModelIndex& index) {
  HTreeWidgetItem* item = ItemFromIndex(index);
  return item ? IndexFromItem(item->GetParent(), 0) : HModelIndex();
}

void HTreeModel::NotifyIndexChanged(const HModelIndex& index) {
  // The mail carries the address of this local copy, so a receiver that needs the index later
  // copies it.
  HModelIndex copy = index;
  PublishMail(MODEL_INDEX_CHANGED, 0, reinterpret_cast<intptr_t>(&copy));
}

// Deletes the rows but keeps the header and its captions. The reset mail goes out last, when the
// tree is already empty.
void HTreeModel::Clear() {
  for (int32_t i = m_root->ChildCount() - 1; i >= 0; --i) {
    HTreeWidgetItem* c = m_root->Child(i);
    m_root->TakeChildAt(i);
    delete c;
  }
  PublishMail(MODEL_RESET, 0, reinterpret_cast<intptr_t>(this));
}

bool HTreeModel::Sort(int32_t column, int32_t order) {
  if (column < 0 || column >= ColumnCount(HModelIndex()) || order == 0) return false;
  // Each parent with children sends its own reorder mail during this call; the single sorted mail
  // follows when all levels are done.
  const bool sorted = m_root->SortChildren(column, order, true);
  if (sorted) PublishMail(MODEL_SORTED, static_cast<uint16_t>(column), reinterpret_cast<intptr_t>(this));
  return sorted;
}

bool HTreeModel::InsertRows(int32_t row, int32_t count, const HModelIndex& parent) {
  // A row equal to the row count appends. Children hang from column 0 only, so a parent index in
  // another column is refused.
  if (count < 1 || row < 0 || row > RowCount(parent) || parent.Column() > 0) return false;
  InsertRowsAt(row, count, TargetItem(parent));
  PublishRowsInserted(row, count, parent);
  return true;
}

bool HTreeModel::RemoveRows(int32_t row, int32_t count, const HModelIndex& parent) {
  if (count < 1 || row < 0 || row + count > RowCount(parent)) return false;
  TargetItem(parent)->RemoveChildren(row, count);
  PublishRowsRemoved(row, count, parent);
  return true;
}

bool HTreeModel::InsertColumns(int32_t column, int32_t count, const HModelIndex& parent) {
  if (count < 1 || column < 0 || column > ColumnCount(parent) || parent.Column() > 0 || !m_header) return false;
  // The captions move with their columns' values. The header grows by
  // itself: growing it through its values would announce the columns a
  // second time.
  m_header->InsertColumns(column, count);
  for (int32_t c = column; c < column + count; ++c) m_header->SetData(c, ROLE_DISPLAY, HVariant(""));
  m_root->InsertColumns(column, count);
  PublishColumnsInserted(column, count, parent);
  return true;
}

void HTreeModel::SetColumnCount(int32_t n) {
  if (n < 0) return;
  if (!m_header) {
    m_header = new HTreeWidgetItem();
    m_header->SetModel(this);
  }
  // Only the header changes here. Rows keep the values of dropped columns, though Index() no
  // longer reaches them, and rows catch up with added columns when a value is set.
  const int32_t c = ColumnCount(HModelIndex());
  if (n == c) return;
  if (c > n) {
    for (int32_t i = c - 1; i >= n; --i) m_header->RemoveColumn(i);
    PublishStructure(MODEL_COLUMNS_REMOVED, n, c - n, HModelIndex(), nullptr);
  } else {
    m_header->InsertColumns(c, n - c);
    PublishStructure(MODEL_COLUMNS_INSERTED, c, n - c, HModelIndex(), nullptr);
  }
}

void HTreeModel::NotifyItemsRemoving(HTreeWidgetItem* first, HTreeWidgetItem* last) {
  if (!first || !last) return;
  // A model without columns still announces its rows: the range keeps
  // column 0 at both corners, so that the views can drop them.
  NotifyRangeRemoving(IndexFromItem(first, 0), IndexFromItem(last, std::max(ColumnCount(HModelIndex()) - 1, 0)));
}

void HTreeModel::InsertRowsAt(int32_t row, int32_t count, HTreeWidgetItem* target) {
  for (int32_t i = 0; i < count; ++i) {
    auto* item = new HTreeWidgetItem();
    target->InsertChild(row + i, item);
  }
}

void HTreeModel::PublishStructure(int32_t mailId, int32_t first, int32_t count, const HModelIndex& parent,
                                  HAbstractModel* model) {
  // The record lives on the stack and is valid only while the mail is being published.
  HModelStructureRecord record{first, count, parent, model};
  PublishMail(mailId, 0, reinterpret_cast<intptr_t>(&record));
}

void HTreeModel::PublishRowsInserted(int32_t first, int32_t count, const HModelIndex& parent) {
  // The invalid index of the top level may name no model, so the record then names this one.
  PublishStructure(MODEL_ROWS_INSERTED, first, count, parent, parent.Model() ? parent.Model() : this);
}

void HTreeModel::PublishRowsRemoved(int32_t first, int32_t count, const HModelIndex& parent) {
  PublishStructure(MODEL_ROWS_REMOVED, first, count, parent, parent.Model() ? parent.Model() : this);
}

void HTreeModel::PublishColumnsInserted(int32_t first, int32_t count, const HModelIndex& parent) {
  PublishStructure(MODEL_COLUMNS_INSERTED, first, count, parent, parent.Model());
}

void HTreeModel::PublishColumnsRemoved(int32_t first, int32_t count, const HModelIndex& parent) {
  PublishStructure(MODEL_COLUMNS_REMOVED, first, count, parent, parent.Model());
}

void HTreeModel::SortItems(std::vector<HTreeWidgetItem*>& children, int32_t column, int32_t order) {
  if (order == 0 || children.empty()) return;
  // The comparison takes no column argument and reads it from the items, so it is stored in them
  // before sorting.
  for (HTreeWidgetItem* c : children) c->SetSortColumn(column);
  // The order before sorting is kept to work out where each row went.
  const std::vector<HTreeWidgetItem*> old = children;
  // Order 1 sorts upwards and -1 downwards. Both sorts are stable, so equal rows keep their order
  // in either direction.
  if (order == 1) {
    std::stable_sort(children.begin(), children.end(),
                     [](const HTreeWidgetItem* a, const HTreeWidgetItem* b) { return a->IsLessThan(*b); });
  } else if (order == -1) {
    std::stable_sort(children.begin(), children.end(),
                     [](const HTreeWidgetItem* a, const HTreeWidgetItem* b) { return a->IsGreaterThan(*b); });
  }
  HModelReorderRecord record;
  record.parent = IndexFromItem(old.front()->GetParent(), 0);
  record.model = this;
  std::unordered_map<const HTreeWidgetItem*, int32_t> position;
  for (size_t i = 0; i < children.size(); ++i) position[children[i]] = static_cast<int32_t>(i);
  record.rowMap.reserve(old.size());
  // The map is indexed by old row and gives the new one. If C, A, B becomes A, B, C, it reads 2,
  // 0, 1. Views can use it to carry row-bound state across the sort.
  for (HTreeWidgetItem* c : old) record.rowMap.push_back(position[c]);
  PublishMail(MODEL_ROWS_REORDERED, 0, reinterpret_cast<intptr_t>(&record));
}
