#pragma once
// The results of the calculation being measured now, read as if they were
// the exam's rows: what a step controller holds, one row per value. Nothing
// is written or deleted through it; patient data are the exam's open now.
#include <memory>
#include <string>
#include <vector>

#include "zivudid/component/measure/HDBMeasManage.h"

class HStepController;

class HControllerDataStrategy : public HDataStrategy {
 public:
  explicit HControllerDataStrategy(HStepController* controller = nullptr) : m_controller(controller) {}
  HStepController* Set(HStepController* controller) { return m_controller = controller; }
  HStepController* GetController() const { return m_controller; }

  // The values of the key's item; a key of one repetition matches the
  // value stored under it, the last (-2) or none (-8) any value.
  bool ReadRows(std::vector<HMeasRowData>& rows) override;
  bool ReadRowsOfScanMode(std::vector<HMeasRowData>& rows) override { return ReadRows(rows); }
  bool WriteRow(const HMeasResultRecord&, bool) override { return false; }
  bool HasCategory(int32_t) override { return false; }
  bool HasRows(const HMeasDBRowKey& key) override;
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
  int32_t GetKind() const override { return KIND_CONTROLLER; }
  bool IsSame(const HDataStrategy& other) const override;
  void RecalculateDependents(const HMeasResultRecord&, int32_t) override {}
  std::unique_ptr<HDataStrategy> Clone() const override {
    return std::make_unique<HControllerDataStrategy>(m_controller);
  }
  bool ReadAllRows(std::vector<HMeasRowData>&) override { return false; }

 private:
  HStepController* m_controller;
};
