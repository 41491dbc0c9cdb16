/*
 * Keeps the installed history object in one program-wide slot and sends each upkeep request to it,
 * or to two steps of the database itself while the slot is empty.
 */
#include "zivudid/component/measure/HMeasPatientKavrin.h"

MeasPatientInterfaceHolder& MeasPatientInterfaceHolder::Instance() {
  static MeasPatientInterfaceHolder holder;
  return holder;
}

void SetMeasPatientKavrinInterface(HMeasPatientKavrinInterface* history) {
  MeasPatientInterfaceHolder::Instance().Set(history);
}
HMeasPatientKavrinInterface* GetMeasPatientKavrinInterface() { return MeasPatientInterfaceHolder::Instance().Get(); }

void RunMeasHistoryUpkeep(const MeasPatientInfo& patient, HDBMeasManage& database) {
  // An installed object replaces both steps below; they do not run after it.
  if (HMeasPatientKavrinInterface* history = GetMeasPatientKavrinInterface())
    return history->LoadHistory(patient, database);
  database.RemapCustomItemIds();
  database.EnsureSettingsRows();
}
