/*
 * Computes calculation items outside a running study and finds the step controller whose values a
 * report cell needs. Two listeners subscribe to the same recalculation mail for as long as they
 * live: one computes the item and writes it back to the store that asked, the other queues the
 * item id until its owner collects it. The free functions reach a step controller by mailing a
 * find functor to the measurement manager, and ComputeReportValue feeds that controller's values
 * to a short-lived promptly controller.
 */
#include "zivudid/component/measure/runtime/HReportCalcController.h"

#include "src/kernel/HFormulaCalculator.h"
#include "src/kernel/HMail.h"
#include "zivudid/component/measure/HDBInterface.h"
#include "zivudid/component/measure/HDBMeasManage.h"
#include "zivudid/component/measure/HMeasPatientValues.h"
#include "zivudid/component/measure/model/HMeasDefManagerEx.h"
#include "zivudid/component/measure/model/HMeasDefs.h"
#include "zivudid/component/measure/model/HMeasFormulaEval.h"
#include "zivudid/component/measure/model/HMeasQualifier.h"
#include "zivudid/component/measure/runtime/HControllerDataStrategy.h"
#include "zivudid/component/measure/runtime/HMeasController.h"
#include "zivudid/component/measure/runtime/HMeasControllerDataHandler.h"
#include "zivudid/component/measure/runtime/HMeasRuntimeMails.h"
#include "zivudid/component/measure/runtime/HPromptlyController.h"
#include "zivudid/component/measure/runtime/HStepController.h"

namespace {
// The state of a value the database keeps as valid.
constexpr int32_t kCalcValueStored = 2;
}  // namespace

HReportCalcController::HReportCalcController() {
  SubscribeMail(MEAS_MAIL_RECALC, ANY_SENDER);
}

HReportCalcController::~HReportCalcController() { UnsubscribeMail(MEAS_MAIL_RECALC, ANY_SENDER); }

// The mail is marked handled even when ComputeRequest returns false, so an item that gave no value
// is not passed on either.
void HReportCalcController::OnMail(HMessage& mail) {
  if (mail.mailId != MEAS_MAIL_RECALC || !mail.data) return;
  ComputeRequest(*reinterpret_cast<const HMeasRecalcRequest*>(mail.data));
  MarkHandled(mail);
}

// Reads and the write go through the store of the strategy that asked. With resultNo 2 the inputs
// are read at repetition 2 and the result is written at 2; with a negative number other than
// MEAS_RESULT_AVG each input is read at its own select mode and the result goes to 0.
bool HReportCalcController::ComputeRequest(const HMeasRecalcRequest& request) {
  const auto* calc = dynamic_cast<const HCalcItemDefEx*>(HMeasDefManagerEx::Instance().FindItemDef(request.item));
  HDataBase* store = request.strategy ? request.strategy->GetDataBaseOrNull() : nullptr;
  if (!calc || !store) return false;
  HDBInterface db(store, -1);
  HMeasQualifier qualifier;
  qualifier.SetText(request.qualifier);
  // A calculation of each repetition reads that repetition of its inputs
  // (or their averages); another reads the value each input's selection
  // names and keeps one value.
  const bool repetition = request.resultNo >= 0 || request.resultNo == MEAS_RESULT_AVG;
  // The lambda refers to db, qualifier and request on this stack frame, so it must not outlive the
  // call. An input in any state but kCalcValueStored is reported as absent, whatever number its
  // data carries.
  const HFormulaInputSource input = [&](int32_t item, float& value, int32_t& unit) {
    HDBFloatData data;
    db.GetFloatData(&data, item, repetition ? request.resultNo : db.GetSelectMode(item, &qualifier), &qualifier);
    if (data.state != kCalcValueStored) return false;
    value = data.value;
    unit = data.unit;
    return true;
  };
  const float value = EvaluateBoundFormula(*calc, input);
  // Leaving here writes nothing, so a value stored earlier for the item stays as it was.
  if (IsNoValue(value) || !IsMeasValue(value)) return false;
  HDBFloatData data;
  data.state = kCalcValueStored;
  data.unit = calc->GetUnit();
  data.value = value;
  if (!db.SetFloatData(&data, request.item, repetition ? request.resultNo : 0, &qualifier)) return false;
  ++m_computed;
  return true;
}

HReportSyncController::HReportSyncController() { SubscribeMail(MEAS_MAIL_RECALC, ANY_SENDER); }

HReportSyncController::~HReportSyncController() { UnsubscribeMail(MEAS_MAIL_RECALC, ANY_SENDER); }

// Just the item id is kept, not the qualifier or the repetition. Two requests for one item leave
// two entries.
void HReportSyncController::OnMail(HMessage& mail) {
  if (mail.mailId != MEAS_MAIL_RECALC || !mail.data) return;
  m_items.push_back(reinterpret_cast<const HMeasRecalcRequest*>(mail.data)->item);
}

int32_t HReportSyncController::CollectReportItemIds(std::vector<int32_t>& out) {
  const auto n = static_cast<int32_t>(m_items.size());
  out.insert(out.end(), m_items.begin(), m_items.end());
  m_items.clear();
  return n;
}

namespace {
// Accepts a step controller of the measurement number.
// A number below 0 accepts any.
class HStepOfMeasurementFunctor : public HFindFunctor {
 public:
  explicit HStepOfMeasurementFunctor(int32_t number) : m_number(number) {}
  bool Test(HObject* node) const override {
    const auto* steps = dynamic_cast<const HStepController*>(node);
    return steps && (m_number < 0 || steps->GetNumber() == m_number);
  }

 private:
  int32_t m_number;
};

// The functor travels as an address and lives on this stack frame, so it is valid only until
// SendMail returns. An answer of 0 becomes a null pointer, which dynamic_cast passes through.
HStepController* FindStepController(int32_t number) {
  const HStepOfMeasurementFunctor functor(number);
  HObject asker;
  auto* found = reinterpret_cast<HObject*>(
      asker.SendMail(MEAS_MANAGER_OBJECT_ID, MEAS_MAIL_FIND, 0, reinterpret_cast<intptr_t>(&functor)));
  return dynamic_cast<HStepController*>(found);
}
}  // namespace

// A negative number must be stopped here, because the functor would take it to mean any
// measurement.
HStepController* FindStepControllerOfMeasurement(int32_t measurementId) {
  return measurementId < 0 ? nullptr : FindStepController(measurementId);
}

HStepController* FindMeasurementTakenNow() { return FindStepController(-1); }

void ComputeReportValue(int32_t measurementId, HReportValueRecord& record, int32_t itemId) {
  if (!UsesInputValues(HMeasDefManagerEx::Instance().FindItemDef(itemId))) return;
  HStepController* controller = FindStepControllerOfMeasurement(measurementId);
  if (!controller) {
    record.valid = 0;
    return;
  }
  HMeasQualifier qualifier;
  for (const auto& [slot, value] : record.qualifierSlots) qualifier.SetSlot(slot, value);
  // Declared before promptly, which gets its address through info: locals are destroyed in reverse
  // order, so the strategy outlives its reader.
  HControllerDataStrategy strategy(controller);
  PromptlyCreateInfo info;
  info.key = controller->GetKey();
  info.itemId = itemId;
  info.bindingIndex = record.bindingIndex;
  info.dataIndex = record.bindingIndex;
  info.primary = &strategy;
  // What the measurement does not hold (the typed pressure is an item of
  // the exam here) is read from the exam.
  HDBMeasManage* exam = MeasExamDatabase();
  info.secondary = exam ? exam->GetStrategy() : nullptr;
  info.qualifier = qualifier.GetText();
  info.compute = 1;
  HPromptlyController promptly(nullptr, info);
  // Called directly instead of Run, so the value is computed without being shown or written; it
  // goes into the caller's record alone.
  promptly.EvaluateCalcItems();
  HUnivMeasData computed;
  std::unique_ptr<HMeasValue> value;
  if (promptly.GetDataRecord(itemId, computed) && computed.assigned) value = MakeMeasValue(computed);
  if (value)
    record.value = std::move(value);
  else
    record.valid = 0;
}
