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

// The fixed vocabulary of findings: the obstetric groups, then the vascular
// ones, built on first use. A finding kept per side stands in its group
// twice, for the right side (2) and then the left (1); one that is not
// carries side -1. The texts are the translation keys: readers translate
// them as they show them.
class HFindItemTool {
 public:
  static HFindItemTool& GetInstance();
  virtual ~HFindItemTool() = default;
  int32_t GetFetalGroupCount() const { return static_cast<int32_t>(m_fetal.size()); }
  int32_t GetVascularGroupCount() const { return static_cast<int32_t>(m_vascular.size()); }
  const HFindGroup& GetFetalGroup(int32_t index) const { return m_fetal[static_cast<size_t>(index)]; }
  const HFindGroup& GetVascularGroup(int32_t index) const { return m_vascular[static_cast<size_t>(index)]; }
  const std::vector<HFindGroup>& FetalGroups() const { return m_fetal; }
  const std::vector<HFindGroup>& VascularGroups() const { return m_vascular; }

 private:
  HFindItemTool();
  std::vector<HFindGroup> m_fetal;
  std::vector<HFindGroup> m_vascular;
};

const std::vector<HFindGroup>& ObFindingTable();
const std::vector<HFindGroup>& VasFindingTable();
// The group of that id; null when the table has none.
const HFindGroup* FindFindingGroup(const std::vector<HFindGroup>& table, int32_t id);
// The finding item of that id in any group (of a finding kept per side, its
// right side's entry); null when the table has none.
const HFindItem* FindFindingItem(const std::vector<HFindGroup>& table, int32_t id);

// The per-fetus value type: the page tells the obstetric findings from the
// vessels' by it.
constexpr int32_t kFetalFindValueType = 7;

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
