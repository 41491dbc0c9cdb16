#pragma once
// A calculation measured in steps: each sub-operation of the calculation is
// one ruler step, started when the one before it is drawn. When the last
// step is drawn the calculation items are evaluated from the measured
// values (a formula's variables are the measured items' labels), shown as
// one result group and written into the exam with the measured values.
// Application thread only.
#include <cstdint>
#include <memory>
#include <vector>

#include "zivudid/component/measure/HMeasView.h"
#include "zivudid/component/measure/runtime/HMeasController.h"
#include "zivudid/component/measure/runtime/HMeasRuntimeMails.h"

class HCalcOpDef;
class HCalcItemDefEx;
class HResultWindowController;
class HRulerCommand;
struct HMeasRecalcRequest;

// The letter a measurement number shows beside its calipers and results.
inline const char* GetMeasNumberLetter(int32_t number) { return MeasNumberLabel(number); }

class HStepController : public HBaseMeasController {
 public:
  enum State : int32_t { STATE_IDLE = 0, STATE_RUNNING = 1, STATE_DONE = 2 };

  // The parent is the study. composite: the item's own controller (the
  // builder's top one), which keeps result windows.
  HStepController(HMeasControlBaseElement* study, const HCalcOpDef& op, int32_t number, bool composite = true);
  // A measure operation run as its own one step, with the tool chosen for
  // it: the kinds that add to what its ruler does.
  HStepController(HMeasControlBaseElement* study, const HMeasOpDef& op, int32_t number, int32_t tool);
  ~HStepController() override;

  // Starts the first step; false when there is none, its ruler is refused
  // or it waits for the user (a second Start starts it).
  bool Start() override;
  // The current step waits for the user to start its ruler.
  bool HasPendingAutoStart() const override { return m_step && m_step->HasPendingAutoStart(); }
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
  void SetStepState(int32_t state) override { m_state = state; }
  // The step before the current one starts again (its ruler asks anew);
  // at the first step the parent hears of it (26628). True.
  bool PreviousStep();
  // The last step is drawn: the records of the operation are written
  // (unless its first item is a calculation, which is written when
  // evaluated) and handed to the parent (26668), then 26651.
  virtual void OnStepsDone();
  // The item is left: its open ruler goes; gone without anything drawn, its
  // group leaves the window (26624), else it stays open (26625).
  void CloseController();
  // Clears what the request's sender may not carry over from another
  // step (its controller and extra word) and gives it this measurement's
  // fetus.
  virtual void PrepareRulerRequest(HRulerRequest& request);
  bool DropOpenRuler() override;
  bool IsGone() const override;
  bool IsComplete() const override;
  // The step's ruler, as this controller keeps only the current step.
  void CollectRulerInfo(std::vector<HMeasRulerRecord>& list) override;
  bool CanMeasureInViews() const override { return m_step && m_step->CanMeasureInViews(); }
  void FlushRulerResults() override;
  // A calculation request for an item of this measurement (mail 3430): the
  // item is kept by a result window of its own, the previous one for the
  // item replaced; nothing for an item the pool does not know.
  void AddResultWindow(const HMeasRecalcRequest& request);
  // Each result window computes, shows and writes its item; the valid
  // records join this controller's.
  void FlushResultWindows();
  const std::vector<HResultWindowController*>& ResultWindows() const { return m_resultWindows; }
  intptr_t OnMeasMail(HMessage& mail) override;
  bool IsComposite() const { return m_composite; }
  // The calculation item's record: its value entry with the formula's unit
  // and range state (valid only inside some state), the qualifier given.
  void FillCalcRecord(bool valid, HUnivMeasData& record, const HCalcItemDefEx& item, float value, int32_t kind,
                      const std::string& qualifier) const;
  float GetRulerParameter() const { return m_rulerParameter; }
  int32_t GetFetusIndex() const { return m_fetusIndex; }
  size_t GetStepIndex() const { return m_cursor; }
  // Its first step drawn and more to come: a measurement to go on with,
  // not to throw away, when measuring pauses.
  bool IsUnderWay() const { return m_state == STATE_RUNNING && m_cursor > 0; }
  // The current step's request.
  void FillRulerRequest(HRulerRequest& request) override {
    if (m_step) m_step->FillRulerRequest(request);
  }
  // The values of the drawn steps, and the calculated items once done.
  const std::vector<HMeasControllerResult>& MeasuredResults() const { return m_measured; }
  const std::vector<HMeasControllerResult>& CalcResults() const { return m_calc; }

 protected:
  // A measurement of the operation without steps of its own.
  HStepController(HMeasControlBaseElement* parent, int32_t key, int32_t number, std::string name);

 private:
  // A step past the first is armed (its ruler waits for the user), and so
  // is the first when the layer does not start a new ruler at once, unless
  // it is to start now.
  bool StartStep(bool now = false);
  // The current step's ruler controller, not started; false without its
  // operation. An armed one starts on its second Start.
  bool MakeStep(bool armed);
  void EvaluateCalcItems() override;
  // The calculated items become this controller's records.
  void StoreCalcRecords();

  std::vector<int32_t> m_ops;  // the measure operations, one per step
  std::vector<int32_t> m_calcItems;
  std::vector<HMeasControllerResult> m_measured;
  std::vector<HMeasControllerResult> m_calc;
  HRulerController* m_step = nullptr;  // a kernel child
  // Steps left while they were in their own call, deleted at the next step.
  std::vector<std::unique_ptr<HRulerController>> m_retired;
  size_t m_cursor = 0;
  int32_t m_state = STATE_IDLE;
  std::string m_name;
  bool m_composite = true;
  bool m_finishedOnce = true;
  std::vector<HResultWindowController*> m_resultWindows;  // kernel children
  int32_t m_stepTool = 255;  // the steps' tool; 255: each operation's own
  float m_rulerParameter = 0;
  int32_t m_fetusIndex = -1;
};

// The value of a calculation item's formula with the measured values bound
// to their items' labels; no value (above 1e15) when a variable is unbound
// or the formula gives none.
float EvaluateMeasFormula(const char* formula, const std::vector<HMeasControllerResult>& measured);

// The kinds of step controllers the builder picks by the operation's id
// text. Each runs its calculation's steps as the step controller does, with
// what the kind adds.

// Fetal head circumference: its ellipse's placement follows the fetus's
// BPD, so the circumference's own index item reads the BPD's.
class HHCController : public HStepController {
 public:
  using HStepController::HStepController;
  static constexpr int32_t kOwnIndexItem = 112485, kBpdIndexItem = 110515;
  static constexpr const char* kBpdTextId = "MOPID.OB.BPD";
  int32_t LookupValue(int32_t itemId, const std::string& qualifier) override;
  // The new ruler starts on the newest BPD ruler of the same fetus: an
  // ellipse drawn from its first point to its second, a point tool at its
  // first point; other tools, or no such ruler, start where they are.
  void PrepareRulerRequest(HRulerRequest& request) override;
  const HRulerCommand* GetCommand() const { return m_command.get(); }
  int32_t GetFirstPointWord() const { return m_firstPointWord; }

 private:
  std::shared_ptr<const HRulerCommand> m_command;
  int32_t m_firstPointWord = 0;
};

// Grey-level histogram or profile: the result is a chart (mail 3433), not
// rows of the result window.
class HHistProfileController : public HStepController {
 public:
  using HStepController::HStepController;
  // Unless drawn through with option 8 (keep charts) off, the chart goes.
  ~HHistProfileController() override;
  // The chart kind of the operation's method (a calculation's first step's):
  // 5 histogram, 6 profile, else 18.
  int32_t GetGraphKind() const;
  // The first record of the operation holding an integer list is the
  // chart's curve; the record's valid flag shows or hides it.
  void PublishResults() override;
  void AnnounceRemoval() override;
  // The chart windows' call: the items become those of the operation.
  void ResetItemIds(int32_t operationId);

 private:
  // A measure operation run as its own one step: its ruler shows and takes
  // away the chart.
  bool DrawsItsOwnCurve() const;
};

class HHipController : public HStepController {
 public:
  using HStepController::HStepController;
};
class HEFWController : public HStepController {
 public:
  using HStepController::HStepController;
};

// A container of measurements: a calculation request goes to the step
// being measured, not to a result window of its own; its item list is its
// operation's, and nothing is handed on when its steps are done.
class HControllerContainer : public HStepController {
 public:
  HControllerContainer(HMeasControlBaseElement* study, const HCalcOpDef& op, int32_t number, bool composite = true);
  intptr_t OnMeasMail(HMessage& mail) override;
  intptr_t ReportItemIds(int32_t operationId, std::vector<int32_t>& ids) override;
  void OnStepsDone() override {}
};

// The measurement of a saved frame brought back: drawn through, holding a
// ruler controller per ruler it had (kernel children, not owned here).
class HFrmController : public HStepController {
 public:
  static constexpr size_t kRulerRoom = 8;
  HFrmController(HMeasControlBaseElement* parent, const HFrmControllerRecord& record);
  ~HFrmController() override;
  void AddRuler(HRulerController* ruler);
  const std::vector<HRulerController*>& Rulers() const { return m_rulers; }
  // Gone once every ruler is (at once without rulers); finished with one.
  bool IsGone() const override;
  bool IsFinished() const override { return !m_rulers.empty(); }
  bool IsMeasured() const override { return true; }
  bool IsComplete() const override { return true; }
  void CollectRulerInfo(std::vector<HMeasRulerRecord>& list) override;
  // A ruler gone (26624): the whole measurement goes up once all are; its
  // prompts are nobody's.
  void OnChildNotify(HChildMessage& record) override;

 private:
  std::vector<HRulerController*> m_rulers;
};

// Finds the controllers of one operation by its id text (the HC
// measurement looks for the fetus's BPD with it).
class HFindHCFunctor : public HFindFunctor {
 public:
  explicit HFindHCFunctor(std::string textId) : m_textId(std::move(textId)) {}
  bool Test(HObject* node) const override;
  const std::vector<HBaseMeasController*>& Found() const { return m_found; }

 private:
  mutable std::vector<HBaseMeasController*> m_found;
  std::string m_textId;
};
