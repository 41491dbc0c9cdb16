/*
 * Computes a calculation item at once from values already held, without a drawing step, and passes
 * the result on as a data record. Run evaluates, publishes and writes in that order, so the later
 * steps see the record the evaluation stored. A second controller kind withdraws its records when
 * it is destroyed.
 */
#include "zivudid/component/measure/runtime/HPromptlyController.h"

#include <vector>

#include "src/kernel/HFormulaCalculator.h"
#include "zivudid/component/measure/HCalcConditionVerifier.h"
#include "zivudid/component/measure/HDBMeasManage.h"
#include "zivudid/component/measure/HMeasValue.h"
#include "zivudid/component/measure/model/HMeasDefManagerEx.h"
#include "zivudid/component/measure/model/HMeasDefs.h"
#include "zivudid/component/measure/model/HMeasQualifier.h"
#include "zivudid/component/measure/runtime/HMeasControllerDataHandler.h"
#include "zivudid/component/measure/runtime/HMeasRuntimeMails.h"

namespace {
// The base class is constructed before this class's own members, so its share of the creation data
// is copied out by a free function.
ControllerCreateInfo BaseInfo(const PromptlyCreateInfo& info) {
  ControllerCreateInfo base;
  base.key = info.key;
  base.measurementId = info.measurementId;
  base.primary = info.primary;
  base.secondary = info.secondary;
  base.destination = info.destination;
  return base;
}
}  // namespace

HPromptlyController::HPromptlyController(HMeasControlBaseElement* parent, const PromptlyCreateInfo& info)
    : HBaseMeasController(parent, BaseInfo(info)), m_itemId(info.itemId), m_compute(info.compute),
      m_bindingIndex(info.bindingIndex), m_dataIndex(info.dataIndex), m_qualifier(info.qualifier) {}

// Without the compute flag, a calculation definition or a formula, it returns early and stores no
// record.
void HPromptlyController::EvaluateCalcItems() {
  if (!m_compute) return;
  const auto* def = dynamic_cast<const HCalcItemDefEx*>(HMeasDefManagerEx::Instance().FindItemDef(m_itemId));
  if (!def || !def->GetFormula()) return;
  HMeasPatientData patient;
  if (HDataStrategy* primary = GetPrimaryStrategy()) primary->GetPatientData(patient);
  // A qualifier text given at creation wins; otherwise the base class fills one in for the
  // definition.
  HMeasQualifier qualifier;
  if (!m_qualifier.empty())
    qualifier.SetText(m_qualifier);
  else
    FillQualifier(qualifier, def);
  HCalcConditionVerifier verifier(GetPrimaryStrategy(), GetSecondaryStrategy(), &patient);
  HVarTable table;
  std::vector<int32_t> kinds;
  float value = MEAS_NO_VALUE;
  bool valid = false;
  const int32_t variant = def->GetProperty(MEAS_PROP_PACKAGE);
  // The verifier binds the formula's inputs into the table, so evaluation may only follow its
  // success. When the exam fallback fails as well, the value stays MEAS_NO_VALUE and the record is
  // still stored, but unassigned.
  if (verifier.Verify(table, variant, m_itemId, *def->GetFormula(), m_bindingIndex, &qualifier, kinds)) {
    valid = true;
    value = HCalculator().Evaluate(def->GetFormulaText(), table);
  } else if (float exam = 0; ComputeExamCalcItem(m_itemId, exam)) {
    // Inputs the verifier does not find under the item's own package and
    // qualifier (a formula of one package reading another's items) are the
    // values the exam holds, each the one its selection names; the item is
    // kept beside them, under no qualifier.
    valid = true;
    value = exam;
    qualifier = HMeasQualifier();
  }
  HUnivMeasData record;
  record.property1 = variant;
  record.itemId = m_itemId;
  record.entry = m_dataIndex;
  record.operationId = GetKey();
  // The kind of the values the formula read.
  record.recordKind = kinds.empty() ? -1 : kinds.front();
  HResultDataItem v;
  v.dataItemId = MEAS_VALUE_KIND_MAIN;
  v.unit = def->GetFormula()->GetUnit();
  v.number = value;
  v.dataType = MEAS_TYPE_FLOAT;
  // A result that is no measured value is replaced by MEAS_NO_VALUE before the range check, whose
  // state also decides below whether the record counts as assigned.
  v.valid = InItemRange(IsMeasValue(value) ? value : MEAS_NO_VALUE, v.unit, def);
  record.values.push_back(v);
  // No value makes the record not valid even when the inputs were bound.
  record.assigned = valid && v.valid != MEAS_STATE_NO_VALUE;
  record.qualifier = qualifier.GetText();
  // The handler may adjust the record only before it is stored; without a handler it is stored as
  // built.
  if (HMeasControllerDataHandler* handler = GetDataHandler()) handler->Adjust(record);
  StoreResult(record);
}

// The parent decides, and any non-zero answer means yes. The cast is there because the query goes
// through a non-const call.
bool HPromptlyController::BelongsToOperation(int32_t itemId) const {
  return const_cast<HPromptlyController*>(this)->NotifyParent(MEAS_QUERY_BELONGS, 0, itemId) != 0;
}

// Reports success even when the evaluation stored nothing.
bool HPromptlyController::Run() {
  EvaluateCalcItems();
  PublishResults();
  WriteDataRecords(m_compute ? 0 : 1);
  return true;
}

// The records are changed in place and published once more as unassigned, so receivers get the
// withdrawal while the object still exists. An empty list publishes nothing.
HResultWindowController::~HResultWindowController() {
  std::vector<HUnivMeasData>& records = *GetDataRecords();
  if (records.empty()) return;
  for (HUnivMeasData& r : records) r.assigned = 0;
  PublishResults();
}
