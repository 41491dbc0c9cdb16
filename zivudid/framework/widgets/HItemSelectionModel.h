#pragma once
// The selection of one item view: an ordered list of selected indexes that
// changes only through Select with a set of flags. After every change the
// item model publishes the previous selection (mail 102), so every view of
// the model repaints both the old and the new one. Rows the model is about
// to remove leave the selection before their items are deleted.
#include <cstdint>
#include <vector>

#include "src/kernel/HObject.h"
#include "zivudid/framework/widgets/HItemData.h"

struct HModelStructureRecord;
struct HModelReorderRecord;

enum HSelectionFlag : uint32_t {
  SelClear = 0x01,
  SelSelect = 0x02,
  SelDeselect = 0x04,
  SelToggle = 0x08,
  SelRows = 0x20,
  SelColumns = 0x40,
};

// Two corners under one parent; also the record of mail 101.
class HItemSelectionRange {
 public:
  HItemSelectionRange() = default;
  explicit HItemSelectionRange(const HModelIndex& index) : m_topLeft(index), m_bottomRight(index) {}
  HItemSelectionRange(const HModelIndex& topLeft, const HModelIndex& bottomRight)
      : m_topLeft(topLeft), m_bottomRight(bottomRight) {}

  HModelIndex TopLeft() const { return m_topLeft; }
  HModelIndex BottomRight() const { return m_bottomRight; }
  HModelIndex Parent() const { return m_topLeft.Parent(); }
  int32_t Top() const { return m_topLeft.Row(); }
  int32_t Left() const { return m_topLeft.Column(); }
  int32_t Bottom() const { return m_bottomRight.Row(); }
  int32_t Right() const { return m_bottomRight.Column(); }

  bool IsValid() const;
  // Column by column, each from the top row down.
  std::vector<HModelIndex> Indexes() const;
  bool Intersects(const HItemSelectionRange& other) const;
  HItemSelectionRange Intersected(const HItemSelectionRange& other) const;
  std::vector<HItemSelectionRange> Subtract(const HItemSelectionRange& other) const;

 private:
  HModelIndex m_topLeft;
  HModelIndex m_bottomRight;
};

class HAbstractModel;

class HItemSelectionModel : public HObject {
 public:
  HItemSelectionModel(HObject* parent, HAbstractModel* model)
      : HObject(parent, AutoId{}), m_model(model) {}
  ~HItemSelectionModel() override = default;
  const char* GetClassName() const override { return "HItemSelectionModel"; }

  virtual void Select(const HItemSelectionRange& range, uint32_t flags);
  virtual void Select(const HModelIndex& index, uint32_t flags) { Select(HItemSelectionRange(index), flags); }
  // Drops the selected indexes of rows about to be removed, with everything
  // selected below them, and moves the later rows up.
  virtual void OnRangeRemoved(const HItemSelectionRange& range);
  virtual void Reset();

  bool IsSelected(const HModelIndex& index) const;
  void ClearSelection(bool notify);
  void AdjustForInsertedRows(const HModelStructureRecord& record);
  void RemapRows(const HModelReorderRecord& record);
  // Forgets everything without a mail: the model emptied itself.
  void Forget() { m_selection.clear(); }

  HAbstractModel* GetModel() const { return m_model; }
  void SetModel(HAbstractModel* model) { m_model = model; }
  const std::vector<HModelIndex>& Selection() const { return m_selection; }
  const HModelIndex& CurrentIndex() const { return m_current; }

 private:
  // Removes the first equal index; false when there is none.
  bool RemoveIndex(const HModelIndex& index);
  bool Contains(const HModelIndex& index) const;

  HAbstractModel* m_model;
  std::vector<HModelIndex> m_selection;
  HModelIndex m_current;
};
