#pragma once
// The panels and rows of the measurement screen's result window: rows that
// take no pointer input and colour their texts as their panel says, panels
// that show intima-media thickness values in millimetres, and the IMT
// operations' panel with a header naming side, operation, angle and wall
// and fixed captions for its rows. Application thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "zivudid/component/measure/results/HResultGroupPanel.h"

// A new row asks its panel (child notice, data the colour) to colour all
// its rows' texts.
constexpr int32_t RESULT_QUERY_ROWS_COLOUR = 26661;

class HAssignedResultRow : public HResultRow {
 public:
  HAssignedResultRow(HObject* parent, int32_t id, int32_t x, int32_t y, const char* key);
  const char* GetClassName() const override { return "HAssignedResultRow"; }
  void OnMouseEnter(HMessage&) override {}
  void OnMouseLeave() override {}
  void OnLButtonDown(HMessage&) override {}
  // The row, its label and its value.
  void SetTextColor(uint32_t colour) override;
};

class HAssignedResultGroupPanel : public HResultGroupPanel {
 public:
  using HResultGroupPanel::HResultGroupPanel;
  const char* GetClassName() const override { return "HAssignedResultGroupPanel"; }
  void OnChildNotify(HChildMessage& record) override;
  void SetRowsColour(uint32_t colour);

 protected:
  // IMT values in millimetres, 3 decimals (lengths 1); others as any panel.
  std::string FormatValue(float value, int32_t unit, const HMeasResultItem* item) override;
  HResultRow* NewRow(const char* key) override { return new HAssignedResultRow(this, -1, 0, 0, key); }
};

class HIMTResultPanel : public HAssignedResultGroupPanel {
 public:
  HIMTResultPanel(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t groupId, int32_t definitionId);
  const char* GetClassName() const override { return "HIMTResultPanel"; }
  void DeleteDockedExcept(const std::vector<HDockWidget*>& keep) override;
  // Item id 0 (the header) first.
  void SortRows(const std::vector<int32_t>& order) override;
  HResultRow* GetHeaderRow() const { return m_header; }
  void BuildHeaderText(const HMeasResultItem& item);

 protected:
  void UpdateRow(Rows& rows, const HMeasResultItem& item) override;
  void SetRowLabel(Rows& rows, const HMeasResultItem& item) override;

 private:
  HResultRow* m_header;  // a child
  int32_t m_definitionId;
};

// Whether the operation is one of the four IMT operations (by key, any
// letter case).
bool IsIMTOperation(int32_t definitionId);
// The IMT marker of the item (".IMT.Max" ... ".IMT.Quality.Index") its key
// text holds, the first in that order; null for other items.
const char* IMTMarkerOf(int32_t itemId);
// The panel the result window makes for a group of the definition.
HResultGroupPanel* CreateAssignedGroupPanel(HObject* parent, int32_t groupId, int32_t definitionId);
