#include "zivudid/component/measure/HGrowCurveSelection.h"

#include <algorithm>

#include "zivudid/component/measure/model/HObMeasStudyDef.h"
#include "zivudid/component/measure/presets/HMeasInterfaces.h"

const std::vector<HGrowCurveItemEntry>& GrowthCurveItemList() {
  static const std::vector<HGrowCurveItemEntry> list = {
      {30000, 110509, "GS"},      {30001, 110513, "CRL"},       {30002, 110514, "BPD"},
      {30004, 110515, "HC"},      {30005, 110516, "AC"},        {30003, 110517, "FL"},
      {30011, 110518, "OFD"},     {30006, 110519, "APAD"},      {30007, 110520, "TAD"},
      {30009, 110521, "FTA"},     {30012, 110522, "THD"},       {30013, 110523, ""},
      {30044, 110524, ""},        {30014, 110525, ""},          {30010, 110526, "HUMERUS"},
      {30016, 110527, "ULNA"},    {30015, 110528, "TIBIA"},     {30045, 110529, "RAD"},
      {30046, 110530, "FIB"},     {30047, 110531, "CLAV"},      {30008, 110532, "TCD, CER"},
      {30017, 110533, ""},        {30048, 110534, ""},          {30049, 110535, ""},
      {30080, 110537, "CIST_MAGNA"}, {38000, 100034, "EFW"},    {38032, 112434, "EFW"},
      {38042, 110603, ""},        {38017, 110392, "MCA_PI"},    {38016, 110391, "MCA_RI"},
      {38013, 110373, "UMB_A_PI"}, {38012, 110372, "UMB_A_RI"},
      // The dog's and the cat's dating items (no older ids: the presets keep
      // them under their own), each with its generated growth table.
      {108937, 108937, "CRL"},    {108942, 108942, "GS"},       {108947, 108947, "HD"},
      {108950, 108950, "BD"},     {108953, 108953, "HD/BD"},    {108972, 108972, "BD"},
      {108974, 108974, "HD"},
  };
  return list;
}

bool IsGrowthCurveItem(int32_t newId) {
  const auto& list = GrowthCurveItemList();
  return std::any_of(list.begin(), list.end(), [&](const HGrowCurveItemEntry& e) { return e.newId == newId; });
}

std::vector<HGrowCurveId> GrowthCurveIdsOf(const std::vector<int32_t>& items) {
  std::vector<HGrowCurveId> out;
  out.reserve(items.size());
  HMeasPresetInfoAccessor* presets = GetMeasPresetInfoAccessorHolder().Get();
  for (int32_t item : items) {
    HGrowCurveId id;
    id.itemId = item;
    // Without the presets a chart draws, as the presets' own default has it.
    id.enabled = true;
    if (presets) {
      const int32_t old = ConvertToOldMeasId(item);
      id.tableId = presets->GetObFGAuthor(old);
      id.enabled = presets->IsObFGItemEnabled(old);
    }
    out.push_back(id);
  }
  return out;
}

int32_t ChartsPerPageOfLayout(int32_t code) { return code == 1 ? 2 : code == 2 ? 4 : 1; }

int32_t GrowthChartLayoutCode() {
  HMeasPresetInfoAccessor* presets = GetMeasPresetInfoAccessorHolder().Get();
  if (!presets) return 1;
  const int32_t code = presets->GetMeasOption(kGrowthChartLayoutOption);
  return code == 1 || code == 2 ? code : 0;
}
