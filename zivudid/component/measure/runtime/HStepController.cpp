#include "zivudid/component/measure/runtime/HStepController.h"

#include <algorithm>

#include <cmath>

#include "src/kernel/HFormulaCalculator.h"
#include "zivudid/component/measure/model/HMeasDefManagerEx.h"
#include "zivudid/component/measure/model/HMeasDefs.h"
#include "zivudid/component/measure/model/HMeasFormulaEval.h"
#include "zivudid/component/measure/runtime/HMeasRuntimeMails.h"

float EvaluateMeasFormula(const char* formula, const std::vector<HMeasControllerResult>& measured) {
  const HMeasDefManagerEx& defs = HMeasDefManagerEx::Instance();
  HVarTable table;
  for (const HMeasControllerResult& r : measured) {
    const HBaseMeasItemDefEx* def = defs.FindItemDef(r.itemId);
    // A formula names an item by its own label; the label shown carries the
    // item's group before it ("OB Dog PS").
    const char* label = def ? def->GetShortLabel() : nullptr;
    if (r.has && label && *label && table.SetValue(label, r.value) < 0) return kNoValue;
  }
  return EvaluateFormulaText(formula, table);
}

HStepController::HStepController(HMeasControlBaseElement* study, const HCalcOpDef& op, int32_t number)
    : HBaseMeasController(study, op.GetId(), number), m_name(op.GetName() ? op.GetName() : "") {
  const HMeasDefManagerEx& defs = HMeasDefManagerEx::Instance();
  for (int32_t id : op.SubOpIds()) {
    const auto* sub = dynamic_cast<const HMeasOpDef*>(defs.FindDef(id));
    if (sub && (sub->GetType() & MEAS_KIND_MEASURE)) m_ops.push_back(id);
  }
  for (const auto& [item, flag] : op.items) m_calcItems.push_back(item);
  if (m_calcItems.empty() && op.GetItemId() > 0) m_calcItems.push_back(op.GetItemId());
}

HStepController::~HStepController() { delete m_step; }

bool HStepController::StartStep() {
  delete m_step;
  m_step = nullptr;
  const auto* op = dynamic_cast<const HMeasOpDef*>(HMeasDefManagerEx::Instance().FindDef(m_ops[m_cursor]));
  if (!op) return false;
  m_step = new HRulerController(this, *op, m_number);
  m_step->LeaveCalcItems(m_calcItems);
  return m_step->Start();
}

bool HStepController::Start() {
  if (m_ops.empty()) return false;
  m_cursor = 0;
  m_measured.clear();
  m_calc.clear();
  m_state = STATE_RUNNING;
  return StartStep();
}

bool HStepController::NextStep() {
  if (m_state != STATE_RUNNING || !m_step || !m_step->IsComplete()) return m_state == STATE_RUNNING;
  for (const HMeasControllerResult& r : m_step->Results())
    if (r.has) m_measured.push_back(r);
  if (m_cursor + 1 < m_ops.size()) {
    ++m_cursor;
    StartStep();
    return true;
  }
  delete m_step;
  m_step = nullptr;
  m_state = STATE_DONE;
  EvaluateCalcItems();
  TakeRulerResults(m_measured);
  TakeRulerResults(m_calc);
  PublishMeasResults(*this, m_number, m_name, GetKey(), m_calc);
  CommitMeasResults(m_calc);
  NoteMeasCommits(m_number, m_calc);
  if (const std::vector<HMeasControllerResult> computed = UpdateDependentCalcItems(m_calc); !computed.empty()) {
    std::vector<HMeasControllerResult> shown = m_calc;
    shown.insert(shown.end(), computed.begin(), computed.end());
    PublishMeasResults(*this, m_number, m_name, GetKey(), shown);
  }
  ReportStoredEntries(*this, m_number, GetKey(), m_calc);
  return false;
}

bool HStepController::SkipToNextStep() {
  if (m_state != STATE_RUNNING || m_ops.size() < 2 || m_cursor + 1 >= m_ops.size()) return false;
  ++m_cursor;
  StartStep();
  return true;
}

void HStepController::EvaluateCalcItems() {
  m_calc.clear();
  const HMeasDefManagerEx& defs = HMeasDefManagerEx::Instance();
  for (int32_t id : m_calcItems) {
    const auto* item = dynamic_cast<const HCalcItemDefEx*>(defs.FindItemDef(id));
    if (!item) continue;
    // A formula bound to its items reads this calculation's steps first,
    // then what the exam already holds; an unbound one reads the steps by
    // their items' labels.
    const float value = !item->GetFormula() || item->GetFormula()->GetVariableCount() == 0
                            ? EvaluateMeasFormula(item->GetFormulaText(), m_measured)
                            : EvaluateBoundFormula(*item, [this](int32_t input, float& v, int32_t& unit) {
                                for (const HMeasControllerResult& r : m_measured)
                                  if (r.has && r.itemId == input) {
                                    const HBaseMeasItemDefEx* def = HMeasDefManagerEx::Instance().FindItemDef(input);
                                    v = r.value;
                                    unit = def ? def->GetUnit() : 0;
                                    return true;
                                  }
                                return ReadExamItemValue(input, v, unit);
                              });
    // A calculation without a value is kept as an item without one: it is
    // neither shown nor written.
    m_calc.push_back({id, 0, value, !IsNoValue(value) && IsMeasValue(value)});
  }
}

void HStepController::OnChildNotify(HChildMessage& record) {
  if (record.mailId == MEAS_QUERY_REPLACE_EARLIER && m_cursor > 0) return;
  HMeasControlBaseElement::OnChildNotify(record);
}

bool HStepController::BelongsToOperation(int32_t itemId) const {
  return std::find(m_calcItems.begin(), m_calcItems.end(), itemId) != m_calcItems.end();
}
