/*
 * Repairs a stored exam's rows in three passes through a temporary manager on the given database's
 * engine.
 */
#include "zivudid/component/measure/runtime/HMeasPatientKavrinInterfaceImp.h"

#include <memory>

#include "zivudid/component/measure/runtime/HReportCalcController.h"

void HMeasPatientKavrinInterfaceImp::LoadHistory(const MeasPatientInfo& patient, HDBMeasManage& database) {
  auto calculator = std::make_unique<HReportCalcController>();
  auto upkeep = std::make_unique<HDBMeasManage>(patient, HDBMeasManage::kHistoryTable, database.GetEngine());
  upkeep->RemapCustomItemIds();
  upkeep->EnsureSettingsRows();
  upkeep->RebuildAllCalcItems();
  // The controller has to live through the rebuild and ends before the manager does.
  calculator.reset();
  upkeep.reset();
}
