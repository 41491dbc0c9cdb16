#pragma once
// The general model: a tree of items under an invisible root item, and a
// header item whose columns hold the captions and fix the column count.
// Lists and tables are trees of one level. Screens fill it by making items
// and setting values per column and role; views read it only through the
// model interface, which publishes every structural change.
#include <cstdint>
#include <vector>

#include "zivudid/framework/widgets/HAbstractModel.h"

class HTreeModel;

class HTreeWidgetItem {
 public:
  explicit HTreeWidgetItem(HTreeWidgetItem* parent = nullptr);
  HTreeWidgetItem(HTreeModel* model, HTreeWidgetItem* parent);
  // Deletes the children; an item is taken from its parent before it is
  // deleted (every removal path does so).
  virtual ~HTreeWidgetItem();
  HTreeWidgetItem(const HTreeWidgetItem&) = delete;
  HTreeWidgetItem& operator=(const HTreeWidgetItem&) = delete;

  // The order of items sorted by the sort column's display value. It is
  // total, so that sorting a column of mixed or missing values is sound:
  // items without a value there come first.
  virtual bool IsLessThan(const HTreeWidgetItem& other) const;
  virtual bool IsGreaterThan(const HTreeWidgetItem& other) const { return other.IsLessThan(*this); }

  void SetModel(HTreeModel* model);
  HTreeModel* GetModel() const { return m_model; }
  void Data(int32_t column, HVariant& out, int32_t role) const;
  void SetData(int32_t column, int32_t role, const HVariant& value);

  int32_t ChildCount() const { return static_cast<int32_t>(m_children.size()); }
  HTreeWidgetItem* Child(int32_t position) const;
  int32_t IndexOfChild(const HTreeWidgetItem* child) const;
  // Moves the child here from wherever it was; a negative or too large
  // position appends.
  void InsertChild(int32_t position, HTreeWidgetItem* child);
  void AddChild(HTreeWidgetItem* child) { InsertChild(ChildCount(), child); }
  // Leaves the old parent's children; does not join the new parent's.
  void SetParent(HTreeWidgetItem* parent);
  HTreeWidgetItem* GetParent() const { return m_parent; }
  void TakeChildAt(int32_t position);
  void TakeChild(HTreeWidgetItem* child) { TakeChildAt(IndexOfChild(child)); }
  // Announces the children as removed, then deletes them last to first.
  void RemoveChildren(int32_t first, int32_t count);
  void DeleteChildren();
  void InsertColumns(int32_t position, int32_t count);
  void RemoveColumn(int32_t column);
  bool SortChildren(int32_t column, int32_t order, bool recursive);

  int32_t ColumnCount() const { return static_cast<int32_t>(m_columns.size()); }
  int32_t SortColumn() const { return m_sortColumn; }
  void SetSortColumn(int32_t column) { m_sortColumn = column; }
  // The screen's own record for the row; never read or freed here.
  void* GetUserData() const { return m_userData; }
  void SetUserData(void* data) { m_userData = data; }
  std::vector<HTreeWidgetItem*>& Children() { return m_children; }

 private:
  const HVariant* SortValue(int32_t column) const;

  HTreeModel* m_model = nullptr;
  std::vector<HTreeWidgetItem*> m_children;
  std::vector<std::vector<HWidgetItemData>> m_columns;
  HTreeWidgetItem* m_parent = nullptr;
  void* m_userData = nullptr;
  int32_t m_sortColumn = -1;
};

class HTreeModel : public HAbstractModel {
 public:
  explicit HTreeModel(HObject* parent);
  ~HTreeModel() override;
  const char* GetClassName() const override { return "HTreeModel"; }

  bool HasChildren(const HModelIndex& parent) override;
  HModelIndex Index(int32_t row, int32_t column, const HModelIndex& parent) override;
  int32_t RowCount(const HModelIndex& parent) override;
  int32_t ColumnCount(const HModelIndex& parent) override;
  void Data(const HModelIndex& index, HVariant& out, int32_t role) override;
  bool SetData(const HModelIndex& index, const HVariant& value, int32_t role, bool notify) override;
  void HeaderData(HVariant& out, int32_t section, int32_t orientation, int32_t role) override;
  bool SetHeaderData(int32_t section, int32_t orientation, const HVariant& value, int32_t role) override;
  HModelIndex Parent(const HModelIndex& index) override;
  void NotifyIndexChanged(const HModelIndex& index) override;
  void Clear() override;
  bool Sort(int32_t column, int32_t order) override;

  virtual bool InsertRows(int32_t row, int32_t count, const HModelIndex& parent);
  virtual bool RemoveRows(int32_t row, int32_t count, const HModelIndex& parent);
  virtual bool InsertColumns(int32_t column, int32_t count, const HModelIndex& parent);
  virtual void DetachHeaderItem() { m_header = nullptr; }
  virtual int32_t ChildCount(const HTreeWidgetItem* item) const { return item ? item->ChildCount() : 0; }

  HModelIndex CreateIndex(int32_t row, int32_t column, HTreeWidgetItem* item);
  HModelIndex IndexFromItem(HTreeWidgetItem* item, int32_t column);
  HTreeWidgetItem* ItemFromIndex(const HModelIndex& index) const {
    return index.IsValid() ? static_cast<HTreeWidgetItem*>(index.Item()) : nullptr;
  }
  void SetColumnCount(int32_t n);
  void NotifyItemsRemoving(HTreeWidgetItem* first, HTreeWidgetItem* last);
  void InsertRowsAt(int32_t row, int32_t count, HTreeWidgetItem* target);
  void PublishRowsInserted(int32_t first, int32_t count, const HModelIndex& parent);
  void PublishRowsRemoved(int32_t first, int32_t count, const HModelIndex& parent);
  void PublishColumnsInserted(int32_t first, int32_t count, const HModelIndex& parent);
  void PublishColumnsRemoved(int32_t first, int32_t count, const HModelIndex& parent);
  void SortItems(std::vector<HTreeWidgetItem*>& children, int32_t column, int32_t order);

  HTreeWidgetItem* RootItem() const { return m_root; }
  HTreeWidgetItem* HeaderItem() const { return m_header; }

 protected:
  // The item an index names, the root for the invalid index or one
  // without an item.
  HTreeWidgetItem* TargetItem(const HModelIndex& parent) const;

 private:
  void PublishStructure(int32_t mailId, int32_t first, int32_t count, const HModelIndex& parent, HAbstractModel* model);

  HTreeWidgetItem* m_root;
  HTreeWidgetItem* m_header;
};
