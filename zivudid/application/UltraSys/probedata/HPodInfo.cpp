/*
 * Keeps the registry of probes, their patterns and the load state of each mode, and composes the
 * folder path of a pattern and mode. The scan adds a probe's name first, then its patterns, then
 * their states, because patterns and states for an unknown probe are silently ignored. The path
 * table holds no state of its own.
 */
#include "zivudid/application/UltraSys/probedata/HPodInfo.h"

#include <algorithm>

int32_t HPodInfo::HOneProbeInfo::FindPattern(int32_t pattern) const {
  for (size_t i = 0; i < patterns.size(); ++i)
    if (patterns[i].pattern == pattern) return static_cast<int32_t>(i);
  return -1;
}

// The pointer refers into the vector, so it must not be kept across AddProbe, which may move the
// elements.
HPodInfo::HOneProbeInfo* HPodInfo::Find(int32_t probeId) {
  for (HOneProbeInfo& p : m_probes)
    if (p.probeId == probeId) return &p;
  return nullptr;
}

const HPodInfo::HOneProbeInfo* HPodInfo::Find(int32_t probeId) const {
  for (const HOneProbeInfo& p : m_probes)
    if (p.probeId == probeId) return &p;
  return nullptr;
}

// Null only when the probe has no patterns at all. With patterns 0, 1 and 3, asking for 2 gives
// the entry of 0.
const HPodInfo::HPattern* HPodInfo::PatternOf(const HOneProbeInfo& p, int32_t pattern) {
  if (p.patterns.empty()) return nullptr;
  int32_t i = p.FindPattern(pattern);
  return &p.patterns[static_cast<size_t>(i < 0 ? 0 : i)];
}

// Does not check for an existing id. Find returns the first match, so a second entry would stay
// hidden; SetProbeName adds only when the id is new.
void HPodInfo::AddProbe(int32_t probeId, const std::string& name) {
  HOneProbeInfo p;
  p.probeId = probeId;
  p.name = name;
  m_probes.push_back(std::move(p));
}

void HPodInfo::SetProbeName(int32_t probeId, const std::string& name) {
  if (HOneProbeInfo* p = Find(probeId)) p->name = name;
  else AddProbe(probeId, name);
}

std::string HPodInfo::GetProbeName(int32_t probeId) const {
  const HOneProbeInfo* p = Find(probeId);
  return p ? p->name : std::string();
}

void HPodInfo::AddPattern(int32_t probeId, int32_t pattern, int32_t modeCount) {
  HOneProbeInfo* p = Find(probeId);
  // A pattern that is already there keeps its states.
  if (!p || p->FindPattern(pattern) >= 0) return;
  HPattern n;
  n.pattern = pattern;
  n.modeCount = std::max(0, modeCount);
  // The state list always has modeCount elements; the range checks in GetModeState and
  // SetModeState rely on that.
  n.modeStates.assign(static_cast<size_t>(n.modeCount), kUntried);
  p->patterns.push_back(std::move(n));
}

// -1 means an unknown probe, 0 a registered one without patterns.
int32_t HPodInfo::GetPatternCount(int32_t probeId) const {
  const HOneProbeInfo* p = Find(probeId);
  return p ? static_cast<int32_t>(p->patterns.size()) : -1;
}

void HPodInfo::GetPatternNumbers(int32_t probeId, std::vector<int32_t>& numbers) const {
  // Appends in registration order without clearing, so callers should pass an empty list.
  if (const HOneProbeInfo* p = Find(probeId))
    for (const HPattern& n : p->patterns) numbers.push_back(n.pattern);
}

int32_t HPodInfo::GetModeCount(int32_t probeId, int32_t pattern) const {
  const HOneProbeInfo* p = Find(probeId);
  if (!p) return -1;
  const HPattern* n = PatternOf(*p, pattern);
  return n ? n->modeCount : -1;
}

int32_t HPodInfo::GetModeState(int32_t probeId, int32_t pattern, int32_t modeIndex) const {
  const HOneProbeInfo* p = Find(probeId);
  if (!p) return -1;
  const HPattern* n = PatternOf(*p, pattern);
  if (!n || modeIndex < 0 || modeIndex >= n->modeCount) return -1;
  return n->modeStates[static_cast<size_t>(modeIndex)];
}

void HPodInfo::SetModeState(int32_t probeId, int32_t pattern, int32_t modeIndex, bool loads) {
  HOneProbeInfo* p = Find(probeId);
  if (!p) return;
  // The fallback of PatternOf applies to writing too: a state set for a missing pattern lands on
  // the first one, so call AddPattern beforehand.
  auto* n = const_cast<HPattern*>(PatternOf(*p, pattern));
  if (!n || modeIndex < 0 || modeIndex >= n->modeCount) return;
  n->modeStates[static_cast<size_t>(modeIndex)] = loads ? kLoads : kFails;
}

int32_t HPodModeTable::GetProbeKind(int32_t probeId) { return IsVolumeProbeId(probeId) ? 2 : 1; }

bool HPodModeTable::IsVolumeProbeId(int32_t probeId) {
  return probeId == 216 || probeId == 231 || probeId == 232;
}

std::string HPodModeTable::GetPathOfKind(int32_t kind, int32_t pattern, int32_t modeIndex) const {
  static const char* const kFolders[kRows][kModes] = {{"Normal", "Normal", "Normal", "Freehand3D"},
                                                      {"Normal", "TDI", "Normal", "Freehand3D"},
                                                      {"Normal", "4D", "Static3D", "Freehand3D"}};
  // Out-of-range kinds and modes fall back to 0, while the pattern number is used as given. Kind
  // 2, pattern 1, mode 1 gives "pattern1\4D"; mode 7 gives "pattern1\Normal".
  const int32_t row = kind >= 0 && kind < kRows ? kind : 0;
  const int32_t mode = modeIndex >= 0 && modeIndex < kModes ? modeIndex : 0;
  return "pattern" + std::to_string(pattern) + "\\" + kFolders[row][mode];
}
