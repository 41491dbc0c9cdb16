#pragma once
// The numbered choice of measurement applications (packages) a report field
// belongs to, behind the template configuration screen's package list:
// position 0, 1, 2 ... in the measurement model's fixed package order,
// without the general package. Names are translated when the list is built.
#include <cstdint>
#include <map>

#include "zivudid/component/measure/model/HMeasDefManagerEx.h"

struct HReportAppFieldDataDef {
  MEAS_PACK_TYPE packageId = MEAS_PACK_GENERAL;
  // The translated package name, owned by the text table.
  const char* name = nullptr;
};

class ReportAppList {
 public:
  ReportAppList() { Rebuild(); }
  // Enters every package but the general one at the next position; entries
  // already there stay.
  void Rebuild();
  void Reset() {
    Clear();
    Rebuild();
  }
  void Clear() { m_entries.clear(); }
  int32_t GetCount() const { return static_cast<int32_t>(m_entries.size()); }
  // The first position holding the package; 0 when none does.
  int32_t IndexOfPackage(int32_t packageId) const;
  // The general package (1) for a position not in the list.
  int32_t GetPackageId(int32_t position) const;
  // Null for a position not in the list.
  const char* GetPackageName(int32_t position) const;

 private:
  std::map<int32_t, HReportAppFieldDataDef> m_entries;
};
