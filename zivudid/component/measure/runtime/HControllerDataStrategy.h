#pragma once
// The results of the calculation being measured now, read as if they were
// the exam's rows: what a step controller holds, one row per value. Nothing
// is written or deleted through it; patient data are the exam's open now.
#include <memory>
#include <string>
#include <vector>

#include "zivudid/component/measure/runtime/HLiveDataStrategy.h"

class HStepController;

class HControllerDataStrategy : public HLiveDataStrategy {
 public:
  explicit HControllerDataStrategy(HStepController* controller = nullptr) : m_controller(controller) {}
  HStepController* Set(HStepController* controller) { return m_controller = controller; }
  HStepController* GetController() const { return m_controller; }

  // The values of the key's item; a key of one repetition matches the
  // value stored under it, the last (-2) or none (-8) any value.
  bool ReadRows(std::vector<HMeasRowData>& rows) override;
  bool ReadIndexedValues(std::vector<HMeasRowData>& rows) override { return ReadRows(rows); }
  bool WriteRow(const HMeasResultRecord&, bool) override { return false; }
  bool HasRows(const HMeasDBRowKey& key) override;
  int32_t GetKind() const override { return KIND_CONTROLLER; }
  bool IsSame(const HDataStrategy& other) const override;
  std::unique_ptr<HDataStrategy> Clone() const override {
    return std::make_unique<HControllerDataStrategy>(m_controller);
  }

 private:
  HStepController* m_controller;
};
