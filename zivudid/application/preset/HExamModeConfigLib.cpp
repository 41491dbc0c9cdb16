/*
 * Copies, searches and repairs a library that holds the link between probes and exam modes twice:
 * in each record's probe list and in the probeModes map. Apply hands the library to a validator,
 * whose Run lets the inner validators go first and then calls Repair, unless Check reports that
 * there is nothing to do. Repairs change the library in place, so the order in which a caller
 * applies them shapes the result.
 */
#include "zivudid/application/preset/HExamModeConfigLib.h"

#include <algorithm>

#include "zivudid/application/UltraSys/probedata/HProbeData.h"

void ExamModeConfigLib::Clear() {
  for (ExamModeRecord* r : modes) delete r;
  modes.clear();
  probeModes.clear();
  probeDefaults.clear();
}

void ExamModeConfigLib::Assign(const ExamModeConfigLib& other) {
  if (&other == this) return;
  Clear();
  // The new record shares the shortName and longName pointers, so their text must outlive both
  // libraries.
  for (const ExamModeRecord* r : other.modes) modes.push_back(new ExamModeRecord(*r));
  probeModes = other.probeModes;
  probeDefaults = other.probeDefaults;
}

ExamModeRecord* ExamModeConfigLib::FindExamMode(int16_t id) const {
  for (ExamModeRecord* r : modes)
    if (r && r->id == id) return r;
  return nullptr;
}

bool ExamModeConfigLib::Apply(HExModeDecorator* decorator) {
  if (!decorator) return false;
  decorator->SetLibrary(this);
  return decorator->Run();
}

bool HExModeDecorator::Run() {
  if (m_inner) m_inner->Run();
  if (Check()) return true;
  Repair();
  return true;
}

void HExModeDecorator::SetLibrary(ExamModeConfigLib* library) {
  // Inner validators test and use their own library pointer, so it is set along the whole chain.
  for (HExModeDecorator* d = this; d; d = d->m_inner) d->m_library = library;
}

void HPodVariesValidator::Repair() {
  std::vector<int32_t> probes;
  GetPodProbeList(probes);
  for (int32_t p : probes) {
    auto probe = static_cast<int16_t>(p & 0xFFFF);
    if (!m_library->probeModes.count(probe)) AddProbe(probe);
  }
}

void HPodVariesValidator::AddProbe(int16_t probe) {
  if (!m_library || m_library->probeModes.count(probe)) return;
  std::vector<int16_t> ids;
  for (ExamModeRecord* r : m_library->modes) {
    if (!r) continue;
    r->probes.push_back(probe);
    ids.push_back(r->id);
  }
  m_library->probeModes[probe] = ids;
  // A library without exam modes has no first one to make the default.
  if (!ids.empty() && !m_library->probeDefaults.count(probe)) m_library->probeDefaults[probe] = ids.front();
}

void HExModeVariesValidator::Repair() {
  for (ExamModeRecord* r : m_library->modes) {
    if (!r) continue;
    for (int16_t p : r->probes) {
      // Entries are only added: if probe 5 maps to {0} and exam mode 4 lists it, the entry becomes
      // {0, 4}.
      auto it = m_library->probeModes.find(p);
      if (it == m_library->probeModes.end()) m_library->probeModes[p] = {r->id};
      else if (std::find(it->second.begin(), it->second.end(), r->id) == it->second.end()) it->second.push_back(r->id);
    }
  }
}

// A list {-1, 4, 2} becomes {4, 2} and the default 4, whatever it was before.
void HDefaultExModeValidator::Repair() {
  for (auto& [probe, ids] : m_library->probeModes) {
    ids.erase(std::remove(ids.begin(), ids.end(), static_cast<int16_t>(-1)), ids.end());
    // A probe left without exam modes keeps its default as it was.
    if (!ids.empty()) m_library->probeDefaults[probe] = ids.front();
  }
}

void HProbeExModeMapValidator::Repair() {
  for (const auto& [probe, ids] : m_library->probeModes) {
    for (int16_t m : ids) {
      if (m < 0) continue;
      ExamModeRecord* r = m_library->FindExamMode(m);
      if (r && std::find(r->probes.begin(), r->probes.end(), probe) == r->probes.end()) r->probes.push_back(probe);
    }
  }
}
