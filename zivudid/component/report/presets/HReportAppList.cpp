/*
 * Numbers the measurement packages in the model's order and answers lookups from position to
 * package and back. The map is filled by one walk over the package order, and the lookups only
 * read it.
 */
#include "zivudid/component/report/presets/HReportAppList.h"

#include "zivudid/component/measure/model/HMeasDefManagerEx.h"

void ReportAppList::Rebuild() {
  // Positions count from 0 again: an occupied one keeps its entry.
  int32_t position = 0;
  PackageOrderIterator order(1);
  while (order.Next()) {
    // An occupied position also keeps its old translated name, so a change of language needs
    // Reset, which clears first.
    m_entries.emplace(position, HReportAppFieldDataDef{static_cast<MEAS_PACK_TYPE>(order.GetPackageId()), order.GetPackageName()});
    ++position;
  }
}

int32_t ReportAppList::IndexOfPackage(int32_t packageId) const {
  for (const auto& [position, entry] : m_entries)
    if (entry.packageId == packageId) return position;
  // Position 0 is also a real entry, so a caller can't tell "not found" from the first package by
  // this value.
  return 0;
}

int32_t ReportAppList::GetPackageId(int32_t position) const {
  const auto at = m_entries.find(position);
  return at == m_entries.end() ? MEAS_PACK_GENERAL : at->second.packageId;
}

const char* ReportAppList::GetPackageName(int32_t position) const {
  const auto at = m_entries.find(position);
  return at == m_entries.end() ? nullptr : at->second.name;
}
