#pragma once
// A calculation measured in steps: each sub-operation of the calculation is
// one ruler step, started when the one before it is drawn. When the last
// step is drawn the calculation items are evaluated from the measured
// values (a formula's variables are the measured items' labels), shown as
// one result group and written into the exam with the measured values.
// Application thread only.
#include <cstdint>
#include <vector>

#include "zivudid/component/measure/runtime/HMeasController.h"

class HCalcOpDef;

class HStepController : public HBaseMeasController {
 public:
  enum State : int32_t { STATE_IDLE = 0, STATE_RUNNING = 1, STATE_DONE = 2 };

  // The parent is the study.
  HStepController(HMeasControlBaseElement* study, const HCalcOpDef& op, int32_t number);
  ~HStepController() override;

  // Starts the first step; false when there is none or its ruler is refused.
  bool Start() override;
  bool IsStepController() const override { return true; }
  // The calculation's own items; the steps' items are theirs.
  bool BelongsToOperation(int32_t itemId) const override;
  // The current step is drawn: its values are kept and the next step starts
  // (true); after the last one the calculation is evaluated, shown and
  // written (false). Call it once the ruler's own call has returned.
  bool NextStep();
  // [Change] while a step is drawn: that step is left unmeasured and the
  // next one starts (true); false at the last step or before any.
  bool SkipToNextStep();
  // The step being measured; null when none.
  HRulerController* CurrentStep() const { return m_step; }
  int32_t GetState() const { return m_state; }
  // A step past the first replaces nothing: the calculation's first step
  // already made its number's earlier measurement give way.
  void OnChildNotify(HChildMessage& record) override;
  bool HasSteps() const { return !m_ops.empty(); }
  size_t GetStepIndex() const { return m_cursor; }
  // The values of the drawn steps, and the calculated items once done.
  const std::vector<HMeasControllerResult>& MeasuredResults() const { return m_measured; }
  const std::vector<HMeasControllerResult>& CalcResults() const { return m_calc; }

 private:
  bool StartStep();
  void EvaluateCalcItems() override;

  std::vector<int32_t> m_ops;  // the measure operations, one per step
  std::vector<int32_t> m_calcItems;
  std::vector<HMeasControllerResult> m_measured;
  std::vector<HMeasControllerResult> m_calc;
  HRulerController* m_step = nullptr;  // a kernel child
  size_t m_cursor = 0;
  int32_t m_state = STATE_IDLE;
  std::string m_name;
};

// The value of a calculation item's formula with the measured values bound
// to their items' labels; no value (above 1e15) when a variable is unbound
// or the formula gives none.
float EvaluateMeasFormula(const char* formula, const std::vector<HMeasControllerResult>& measured);
