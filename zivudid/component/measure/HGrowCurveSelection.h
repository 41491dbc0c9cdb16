#pragma once
// Which OB items a growth chart can be drawn for, and each chart's curve:
// the item, the fetal-growth table the OB formula presets give it and
// whether the presets draw it; and how many charts a page of them holds.
#include <cstdint>
#include <vector>

struct HGrowCurveItemEntry {
  int32_t oldId;  // the OB formula presets' id
  int32_t newId;  // the measurement item
  const char* shortName;
};

// The human fetal items with a growth standard, then the species' items
// whose growth tables this system ships.
const std::vector<HGrowCurveItemEntry>& GrowthCurveItemList();
bool IsGrowthCurveItem(int32_t newId);

struct HGrowCurveId {
  int32_t itemId = 0;
  int32_t tableId = -1;  // -1: the presets name none
  bool enabled = false;
  bool operator==(const HGrowCurveId&) const = default;
};

// Each item's curve as the OB formula presets keep it, in the items' order.
std::vector<HGrowCurveId> GrowthCurveIdsOf(const std::vector<int32_t>& items);

// The measurement option that lays growth charts out on a page.
constexpr int32_t kGrowthChartLayoutOption = 9;
// 1 two charts a page, 2 four, any other code one.
int32_t ChartsPerPageOfLayout(int32_t code);
// The layout the measurement options give, as 0 (one a page), 1 (two) or
// 2 (four); two a page while nothing answers for them.
int32_t GrowthChartLayoutCode();
