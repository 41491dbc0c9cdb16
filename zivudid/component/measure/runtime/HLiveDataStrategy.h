#pragma once
// What the sources measured now (a controller, a combining study) answer
// alike: they hold values but no categories, delete nothing, keep no
// selection of their own (the last value), take no part in recalculation,
// and keep the patient data in the exam's database open now.
#include <string>
#include <vector>

#include "zivudid/component/measure/HDBMeasManage.h"

class HLiveDataStrategy : public HDataStrategy {
 public:
  bool HasCategory(int32_t) override { return false; }
  bool DeleteItemRows(const HMeasDBRowKey&) override { return false; }
  bool DeleteCategoryRows(const HMeasDBRowKey&) override { return false; }
  bool DeleteQualifierRows(const std::string&) override { return false; }
  bool DeleteAllRows() override { return false; }
  bool IsLive() const override { return true; }
  void SetPatientData(const MeasPatientInfo& info) override;
  void GetPatientData(MeasPatientInfo& info) const override;
  int32_t GetSelectMode(int32_t, const std::string&) override { return MEAS_RESULT_LAST; }
  void BeginRecalculation() override {}
  void EndRecalculation() override {}
  void NotifyDependents(int32_t, int32_t, const std::string&) override {}
  void RecalculateDependents(const HMeasResultRecord&, int32_t) override {}
  bool ReadAllRows(std::vector<HMeasRowData>&) override { return false; }
};
