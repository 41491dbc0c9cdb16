#include "zivudid/component/measure/HMeasPatientKavrin.h"

namespace {
HMeasPatientKavrinInterface* g_history = nullptr;
}  // namespace

void SetMeasPatientKavrinInterface(HMeasPatientKavrinInterface* history) { g_history = history; }
HMeasPatientKavrinInterface* GetMeasPatientKavrinInterface() { return g_history; }

void RunMeasHistoryUpkeep(const MeasPatientInfo& patient, HDBMeasManage& database) {
  if (g_history) return g_history->LoadHistory(patient, database);
  database.RemapCustomItemIds();
  database.EnsureSettingsRows();
}
