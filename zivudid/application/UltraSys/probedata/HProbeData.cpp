#include "zivudid/application/UltraSys/probedata/HProbeData.h"

#include <algorithm>

HFeParamFacade& HFeParamFacade::GetInstance() {
  static HFeParamFacade instance;
  return instance;
}

void HFeParamFacade::SetProbeData(std::vector<HProbeDataEntry> entries) {
  std::stable_sort(entries.begin(), entries.end(),
                   [](const HProbeDataEntry& a, const HProbeDataEntry& b) { return a.id < b.id; });
  m_entries = std::move(entries);
}

const HProbeDataEntry* HFeParamFacade::FindProbe(int32_t probeId) const {
  for (const HProbeDataEntry& e : m_entries)
    if (e.id == static_cast<int16_t>(probeId)) return &e;
  return nullptr;
}

void GetPodProbeList(std::vector<int32_t>& ids) {
  ids.clear();
  for (const HProbeDataEntry& e : HFeParamFacade::GetInstance().Probes()) ids.push_back(e.id);
}

void GetProbePodPatterns(int32_t probeId, std::vector<int32_t>& patterns) {
  if (const HProbeDataEntry* e = HFeParamFacade::GetInstance().FindProbe(probeId))
    patterns.insert(patterns.end(), e->patterns.begin(), e->patterns.end());
}

std::string GetProbeModelName(int32_t probeId) {
  const HProbeDataEntry* e = HFeParamFacade::GetInstance().FindProbe(probeId);
  if (e && !e->model.empty()) return e->model;
  return "Probe " + std::to_string(static_cast<int16_t>(probeId));
}
