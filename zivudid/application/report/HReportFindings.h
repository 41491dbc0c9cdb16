#pragma once
// The report's finding tables (the obstetric one and the vascular one: groups
// of finding items, each with the choices a user picks its text from) and the
// fetal score's items with their names and score texts.
#include <cstdint>
#include <string>
#include <vector>

#include "zivudid/component/measure/results/HRptPageData.h"

struct HFindGroup {
  int32_t id = 0;
  const char* name = "";
  std::vector<HFindItem> items;
};

const std::vector<HFindGroup>& ObFindingTable();
const std::vector<HFindGroup>& VasFindingTable();
// The group of that id; null when the table has none.
const HFindGroup* FindFindingGroup(const std::vector<HFindGroup>& table, int32_t id);
// The finding item of that id in any group; null when the table has none.
const HFindItem* FindFindingItem(const std::vector<HFindGroup>& table, int32_t id);

// The fetal score: the group, its five scored items and its total.
constexpr int32_t kFetalScoreGroupId = 8074;
constexpr int32_t kFetalScoreTotalId = 8052;
// The scored items and the total, in report order.
const std::vector<int32_t>& FetalScoreItemIds();
// The untranslated name of a scored item or the total; empty for any other id.
const char* FetalScoreItemName(int32_t id);
// The translated text of a score: what the item's score says of the fetus, or
// for the total the risk it gives; empty for any other id.
std::string FetalScoreText(int32_t id, int32_t score);
