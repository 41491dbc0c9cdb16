#include "zivudid/application/report/HReportFindings.h"

#include <memory>

#include "zivudid/component/measure/HMeasResultGroup.h"
#include "zivudid/component/measure/HMeasValue.h"

const std::vector<HFindGroup>& ObFindingTable() {
  static const std::vector<HFindGroup> table = {
      {8080,
       "Fetal Findings",
       {{8081, "Fetal Heartbeat", false, {"Present", "Absent"}},
        {8082, "Fetal Activity", false, {"Normal", "Reduced", "None"}},
        {8083, "Fetal Position", false, {"Cephalic", "Breech", "Transverse"}}}},
      {8085,
       "Placenta and Fluid",
       {{8086, "Placenta", false, {"Normal", "Thickened", "Separated"}},
        {8087, "Amniotic Fluid", false, {"Normal", "Reduced", "Increased"}}}},
  };
  return table;
}

const std::vector<HFindGroup>& VasFindingTable() {
  static const std::vector<HFindGroup> table = {
      {8090,
       "Vessel Findings",
       {{8091, "Plaque", true, {"None", "Soft", "Calcified"}},
        {8092, "Thrombus", true, {"None", "Partial", "Occlusive"}}}},
  };
  return table;
}

const HFindGroup* FindFindingGroup(const std::vector<HFindGroup>& table, int32_t id) {
  for (const HFindGroup& g : table)
    if (g.id == id) return &g;
  return nullptr;
}

const HFindItem* FindFindingItem(const std::vector<HFindGroup>& table, int32_t id) {
  for (const HFindGroup& g : table)
    for (const HFindItem& item : g.items)
      if (item.id == id) return &item;
  return nullptr;
}

const std::vector<int32_t>& FetalScoreItemIds() {
  static const std::vector<int32_t> ids = {8046, 8047, 8048, 8049, 8050, kFetalScoreTotalId};
  return ids;
}

const char* FetalScoreItemName(int32_t id) {
  switch (id) {
    case 8046: return "Amniotic Fluid Volume";
    case 8047: return "Non-Stress Test";
    case 8048: return "Fetal Movement";
    case 8049: return "Fetal Breathing";
    case 8050: return "Fetal Tone";
    case kFetalScoreTotalId: return "Total Score";
    default: return "";
  }
}

std::string FetalScoreText(int32_t id, int32_t score) {
  // A scored item's text says whether it scored; the total's its band.
  const int32_t flag = id == kFetalScoreTotalId ? score : (score != 0 ? 1 : 0);
  const std::unique_ptr<HMeasValue> text = GetBPPText(id, flag);
  const auto* str = dynamic_cast<const HStrValue*>(text.get());
  return str ? str->Text() : std::string();
}
