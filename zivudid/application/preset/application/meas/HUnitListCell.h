#pragma once
// The unit column of the formula editors' variable lists: the cell shows
// the unit a formula takes the variable in, and editing it opens a combo
// box over the cell with the units the variable may take.
#include <cstdint>
#include <vector>

#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/framework/widgets/HListItem.h"

// Its entries carry the unit id as data and the unit's name as text.
class HUnitComboBox : public HComboBox {
 public:
  using HComboBox::HComboBox;
  const char* GetClassName() const override { return "HUnitComboBox"; }
};

class HUnitListCell : public HListCell {
 public:
  HUnitListCell(HListItem* owner, std::vector<int32_t> units, int32_t unit);
  ~HUnitListCell() override;
  void BeginEdit(int32_t x, int32_t y, int32_t width, int32_t height, const HMessage* mail) override;
  // The unit of the entry chosen becomes the cell's; without a choice it
  // stays as it was.
  void EndEdit() override;
  // A choice in the open box ends the edit.
  bool OnChildMail(HChildMessage& record) override;
  int32_t GetUnit() const { return m_unit; }
  void SetUnit(int32_t unit);
  HUnitComboBox* GetEditor() const { return m_editor; }

 private:
  HUnitComboBox* m_editor = nullptr;  // owned while editing
  int32_t m_unit;
  std::vector<int32_t> m_units;
};
