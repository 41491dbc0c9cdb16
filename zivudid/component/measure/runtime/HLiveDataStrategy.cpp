/*
 * Passes patient data to and from the exam's open database; without one both calls do nothing.
 */
#include "zivudid/component/measure/runtime/HLiveDataStrategy.h"

void HLiveDataStrategy::SetPatientData(const MeasPatientInfo& info) {
  if (HDBMeasManage* db = MeasExamDatabase()) db->SetPatientData(info);
}

void HLiveDataStrategy::GetPatientData(MeasPatientInfo& info) const {
  if (HDBMeasManage* db = MeasExamDatabase()) db->GetPatientData(info);
}
