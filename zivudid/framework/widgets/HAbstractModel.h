#pragma once
// The interface every item view, delegate and selection model reads and
// changes data through: rows under a parent index, columns, values by role,
// header values and the structural operations. Changes are told by published
// mails whose records lie on the publisher's stack; every view subscribes to
// them from any sender and keeps the ones that name its own model.
#include <cstdint>
#include <vector>

#include "src/kernel/HObject.h"
#include "zivudid/framework/widgets/HItemData.h"

// Mails a model publishes, the model as sender.
enum HModelMail : int32_t {
  MODEL_ROWS_INSERTED = 96,     // structure record
  MODEL_ROWS_REMOVED = 97,      // structure record
  MODEL_SORTED = 98,            // param: the column; data: the model
  MODEL_ROWS_REORDERED = 99,    // reorder record
  MODEL_INDEX_CHANGED = 100,    // data: the index
  MODEL_RANGE_REMOVING = 101,   // data: two indexes (a selection range)
  MODEL_INDEXES_CHANGED = 102,  // list record
  MODEL_RESET = 103,            // data: the model
  MODEL_DESTROYED = 104,        // data: the model
  MODEL_COLUMNS_INSERTED = 110, // structure record
  MODEL_COLUMNS_REMOVED = 111,  // structure record
};

struct HModelStructureRecord {
  int32_t first = 0;
  int32_t count = 0;
  HModelIndex parent;
  // Rows: the parent's model, else the publisher. Columns: the parent's
  // model, none at the top level.
  HAbstractModel* model = nullptr;
};

struct HModelReorderRecord {
  HModelIndex parent;
  // For every old row, in old order, its new row.
  std::vector<int32_t> rowMap;
  HAbstractModel* model = nullptr;
};

struct HModelListRecord {
  std::vector<HModelIndex> indexes;
  HAbstractModel* model = nullptr;
};

class HAbstractModel : public HObject {
 public:
  explicit HAbstractModel(HObject* parent) : HObject(parent, AutoId{}) {}
  // Publishes the destruction notice; the derived model's data is gone by
  // then, so receivers only forget the model.
  ~HAbstractModel() override;
  const char* GetClassName() const override { return "HAbstractModel"; }

  virtual bool HasChildren(const HModelIndex& parent);
  virtual HModelIndex Index(int32_t row, int32_t column, const HModelIndex& parent) = 0;
  virtual int32_t RowCount(const HModelIndex& parent) = 0;
  virtual int32_t ColumnCount(const HModelIndex& parent) = 0;
  // A view laying out its visible rows announces them between these two.
  virtual void BeginVisibleRows() {}
  virtual void EndVisibleRows() {}
  virtual void RowVisible(const HModelIndex& index) {}
  virtual void Data(const HModelIndex& index, HVariant& out, int32_t role) = 0;
  virtual bool SetData(const HModelIndex& index, const HVariant& value, int32_t role, bool notify) = 0;
  // Orientation 0 is the horizontal header, the only one the views use.
  virtual void HeaderData(HVariant& out, int32_t section, int32_t orientation, int32_t role) = 0;
  virtual bool SetHeaderData(int32_t section, int32_t orientation, const HVariant& value, int32_t role) = 0;
  virtual HModelIndex Parent(const HModelIndex& index) = 0;
  virtual bool ReservedQuery(int32_t a, int32_t b, int32_t c, int32_t d) { return false; }
  virtual void NotifyIndexChanged(const HModelIndex& index) = 0;
  virtual void Clear() {}
  virtual void NotifyIndexesChanged(const std::vector<HModelIndex>& indexes);
  virtual bool Sort(int32_t column, int32_t order) = 0;
  virtual const char* GetSourceName() { return nullptr; }
  // Published just before rows are deleted, while they can still be read.
  virtual void NotifyRangeRemoving(const HModelIndex& topLeft, const HModelIndex& bottomRight);
};
