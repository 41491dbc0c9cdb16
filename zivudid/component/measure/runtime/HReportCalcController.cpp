#include "zivudid/component/measure/runtime/HReportCalcController.h"

#include "src/kernel/HFormulaCalculator.h"
#include "src/kernel/HMail.h"
#include "zivudid/component/measure/HDBInterface.h"
#include "zivudid/component/measure/HDBMeasManage.h"
#include "zivudid/component/measure/model/HMeasDefManagerEx.h"
#include "zivudid/component/measure/model/HMeasDefs.h"
#include "zivudid/component/measure/model/HMeasFormulaEval.h"
#include "zivudid/component/measure/model/HMeasQualifier.h"
#include "zivudid/component/measure/runtime/HMeasController.h"

namespace {
// The state of a value the database keeps as valid.
constexpr int32_t kCalcValueStored = 2;
}  // namespace

HReportCalcController::HReportCalcController() {
  SubscribeMail(MEAS_MAIL_RECALC, ANY_SENDER);
}

HReportCalcController::~HReportCalcController() { UnsubscribeMail(MEAS_MAIL_RECALC, ANY_SENDER); }

void HReportCalcController::OnMail(HMessage& mail) {
  if (mail.mailId != MEAS_MAIL_RECALC || !mail.data) return;
  ComputeRequest(*reinterpret_cast<const HMeasRecalcRequest*>(mail.data));
  MarkHandled(mail);
}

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
  const HFormulaInputSource input = [&](int32_t item, float& value, int32_t& unit) {
    HDBFloatData data;
    db.GetFloatData(&data, item, repetition ? request.resultNo : db.GetSelectMode(item, &qualifier), &qualifier);
    if (data.state != kCalcValueStored) return false;
    value = data.value;
    unit = data.unit;
    return true;
  };
  const float value = EvaluateBoundFormula(*calc, input);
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
