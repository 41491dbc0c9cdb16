#include "zivudid/application/UltraSys/probedata/HProbeData.h"

#include <algorithm>

#include "zivudid/application/UltraSys/probedata/HPodAccess.h"

HPodProbeDirectory& HPodProbeDirectory::GetInstance() {
  static HPodProbeDirectory instance;
  return instance;
}

void HPodProbeDirectory::SetProbeData(std::vector<HProbeDataEntry> entries) {
  std::stable_sort(entries.begin(), entries.end(),
                   [](const HProbeDataEntry& a, const HProbeDataEntry& b) { return a.id < b.id; });
  m_entries = std::move(entries);
  m_given = true;
}

void HPodProbeDirectory::UseStore() {
  m_given = false;
  m_read = false;
  m_entries.clear();
}

const std::vector<HProbeDataEntry>& HPodProbeDirectory::Probes() {
  if (!m_given && !m_read) {
    m_read = true;
    HPodFileSys* store = HPodFileSys::GetInstance();
    for (const auto& [id, record] : store->Probes()) {
      HProbeDataEntry e;
      e.id = static_cast<int16_t>(id);
      e.model = ReadTextField(record->m_GenInfo, 47, 16, false);
      store->GetPatternNumbers(id, e.patterns);
      m_entries.push_back(std::move(e));
    }
  }
  return m_entries;
}

const HProbeDataEntry* HPodProbeDirectory::FindProbe(int32_t probeId) {
  for (const HProbeDataEntry& e : Probes())
    if (e.id == static_cast<int16_t>(probeId)) return &e;
  return nullptr;
}

void GetPodProbeList(std::vector<int32_t>& ids) {
  ids.clear();
  for (const HProbeDataEntry& e : HPodProbeDirectory::GetInstance().Probes()) ids.push_back(e.id);
}

void GetProbePodPatterns(int32_t probeId, std::vector<int32_t>& patterns) {
  if (const HProbeDataEntry* e = HPodProbeDirectory::GetInstance().FindProbe(probeId))
    patterns.insert(patterns.end(), e->patterns.begin(), e->patterns.end());
}

std::string GetProbeModelName(int32_t probeId) {
  const HProbeDataEntry* e = HPodProbeDirectory::GetInstance().FindProbe(probeId);
  if (e && !e->model.empty()) return e->model;
  return "Probe " + std::to_string(static_cast<int16_t>(probeId));
}
