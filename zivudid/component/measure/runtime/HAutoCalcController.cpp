/*
 * Brings the results of the automatic calculation into the measurement results as one controller.
 * The publisher set in the constructor turns the engine's definitions into records and mails them;
 * OnMail passes that mail to OnAutoResults, which stores and publishes the records or announces
 * their removal. Child queries about item ids are answered from the operation's definition, and
 * writing goes to the exam database through a strategy set for that one call.
 */
#include "zivudid/component/measure/runtime/HAutoCalcController.h"

#include <algorithm>
#include <climits>
#include <memory>

#include "zivudid/component/measure/HDBMeasManage.h"
#include "zivudid/component/measure/HPWAutoCalcEngine.h"
#include "zivudid/component/measure/model/HMeasDefManagerEx.h"
#include "zivudid/component/measure/model/HMeasDefs.h"
#include "zivudid/component/measure/model/HMeasPoolDefEx.h"
#include "zivudid/component/measure/presets/HPWParameterServices.h"
#include "zivudid/component/measure/runtime/HMeasRuntimeMails.h"

namespace {
ControllerCreateInfo AutoCalcCreateInfo() {
  ControllerCreateInfo info;
  info.key = kMeasAutocalcId;
  // The result windows know the automatic group by the measurement id 1.
  info.number = 1;
  info.measurementId = 1;
  return info;
}
}  // namespace

std::vector<int32_t> OperationItemIds(int32_t operationId) {
  std::vector<int32_t> ids;
  const HBaseMeasOpDef* def = HMeasDefManagerEx::Instance().FindDef(operationId);
  // The definition manager is asked first and the pool only when it has none, so a definition in
  // both is taken from the manager.
  if (!def) def = HMeasPoolDefEx::GetInstance()->FindOpDef(operationId);
  if (const auto* op = dynamic_cast<const HMeasOpDef*>(def)) {
    for (int32_t i = 0; i < op->GetEntryCount(); ++i)
      if (const HMeasResultEntry* e = op->GetEntry(i); e && e->itemId > 0) ids.push_back(e->itemId);
  } else if (const auto* calc = dynamic_cast<const HCalcOpDef*>(def)) {
    for (const auto& [item, flag] : calc->items) ids.push_back(item);
    // A calculation that lists no items stands for its own item, if that id is positive. An
    // unknown operation ends with an empty list.
    if (ids.empty() && calc->GetItemId() > 0) ids.push_back(calc->GetItemId());
  }
  return ids;
}

std::vector<HUnivMeasData> AutoCalcRecords(const std::vector<HDAutoCalcDef>& definitions) {
  std::vector<HUnivMeasData> records;
  records.reserve(definitions.size());
  for (const HDAutoCalcDef& d : definitions) {
    HUnivMeasData r;
    r.operationId = kMeasAutocalcId;
    r.itemId = d.itemId;
    r.assigned = d.shown ? 1 : 0;
    r.extra = 0;
    HResultDataItem v;
    v.dataItemId = MEAS_VALUE_KIND_MAIN;
    v.unit = d.unit;
    v.valid = MEAS_STATE_VALID;
    // Heart rate takes two values, the rate first and then the cycle count of 1. A rate of 72.8 is
    // cut to 72. The range test keeps the cast to integer defined; NaN fails both comparisons and
    // so becomes INT32_MIN too.
    if (d.itemId == kAutoCalcHeartRateItem) {
      // The rate with its one cycle.
      v.dataType = MEAS_TYPE_HR;
      // No rate is the integer the range class reads as no value.
      v.integer = d.value > -1e9f && d.value < 1e9f ? static_cast<int32_t>(d.value) : INT32_MIN;
      r.values.push_back(v);
      HResultDataItem cycles;
      cycles.dataItemId = MEAS_VALUE_KIND_HR_SECOND;
      cycles.dataType = MEAS_TYPE_INT;
      cycles.unit = d.unit;
      cycles.valid = MEAS_STATE_VALID;
      cycles.integer = 1;
      r.values.push_back(cycles);
    } else {
      v.dataType = MEAS_TYPE_FLOAT;
      v.number = d.value;
      r.values.push_back(v);
    }
    records.push_back(std::move(r));
  }
  return records;
}

namespace {
void PublishAutoCalcDefinitions(HObject& sender, const std::vector<HDAutoCalcDef>* definitions) {
  if (!definitions) {
    // Null definitions mean a clear: param 0 without data leads OnAutoResults to its removal
    // branch. An empty list is different, as it is mailed with param 1.
    sender.PublishMail(MEAS_MAIL_AUTO_RESULTS, 0, 0);
    return;
  }
  std::vector<HUnivMeasData> records = AutoCalcRecords(*definitions);
  // The mail carries the address of a local vector, which is gone once this function returns; a
  // receiver has to copy whatever it keeps.
  sender.PublishMail(MEAS_MAIL_AUTO_RESULTS, 1, reinterpret_cast<intptr_t>(&records));
}
}  // namespace

HAutoCalcController::HAutoCalcController(HMeasControlBaseElement* root)
    : HBaseMeasController(root, AutoCalcCreateInfo()) {
  SubscribeMail(MEAS_MAIL_AUTO_RESULTS, ANY_SENDER);
  // The engine's results come to this controller as records.
  SetAutoResultsPublisher(&PublishAutoCalcDefinitions);
}

HAutoCalcController::~HAutoCalcController() { UnsubscribeAllMails(); }

void HAutoCalcController::OnMail(HMessage& record) {
  if (record.mailId == MEAS_MAIL_AUTO_RESULTS) {
    OnAutoResults(record);
    return;
  }
  HBaseMeasController::OnMail(record);
}

void HAutoCalcController::OnAutoResults(const HMessage& record) {
  // The key is fixed at creation; the check only guards the records.
  if (GetKey() != kMeasAutocalcId) ClearResults();
  // Both the param and the pointer must be set before the data is read as records. An empty list
  // stores nothing but still publishes.
  if (record.param > 0 && record.data) {
    for (const HUnivMeasData& r : *reinterpret_cast<const std::vector<HUnivMeasData>*>(record.data)) StoreResult(r);
    PublishResults();
    return;
  }
  // The windows know groups by their id alone: a clear while nothing
  // automatic is kept would take the first measurement's group with it.
  if (!Records().empty()) AnnounceRemoval();
}

void HAutoCalcController::WriteDataRecords(int32_t) {
  HDBMeasManage* exam = MeasExamDatabase();
  if (!exam) return;
  // This strategy lives only until the function returns, so the controller is given a clone. The
  // base then writes with 1 whatever argument came in, and the destination is reset afterwards so
  // that later writes do not still go to this exam.
  const HDataBaseDataStrategy onExam(exam);
  SetDestinationStrategy(onExam.Clone());
  HBaseMeasController::WriteDataRecords(1);
  SetDestinationStrategy(nullptr);
}

intptr_t HAutoCalcController::ReportItemIds(int32_t operationId, std::vector<int32_t>& ids) {
  // Replaces what the caller's list held; the returned count is 0 for an unknown operation.
  ids = OperationItemIds(operationId);
  return static_cast<intptr_t>(ids.size());
}

bool HAutoCalcController::BelongsToOperation(int32_t itemId) const {
  // The list is rebuilt from the definition on each call, so no cached copy can go stale.
  const std::vector<int32_t> ids = OperationItemIds(GetKey());
  return std::find(ids.begin(), ids.end(), itemId) != ids.end();
}

void HAutoCalcController::OnChildNotify(HChildMessage& record) {
  switch (record.mailId) {
    case MEAS_QUERY_ITEM_IDS:
      // Here data is the address of the caller's vector, whereas in the membership query below it
      // is the item id itself.
      if (record.data) *reinterpret_cast<std::vector<int32_t>*>(record.data) = OperationItemIds(GetKey());
      return;
    case MEAS_QUERY_BELONGS:
      record.result = BelongsToOperation(static_cast<int32_t>(record.data)) ? 1 : 0;
      return;
    default:
      HBaseMeasController::OnChildNotify(record);
  }
}
