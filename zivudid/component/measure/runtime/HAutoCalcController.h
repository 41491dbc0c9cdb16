#pragma once
// The results the automatic trace calculation measures without a ruler come
// into the run-time tree here: one controller under the root, which keeps
// them like any controller's records, shows them as the automatic group and
// writes them into the exam's database when asked. Application thread only.
#include <cstdint>
#include <vector>

#include "zivudid/component/measure/runtime/HMeasController.h"

class HAutoCalcController : public HBaseMeasController {
 public:
  explicit HAutoCalcController(HMeasControlBaseElement* root);
  ~HAutoCalcController() override;
  bool Start() override { return false; }

  void OnMail(HMessage& record) override;
  void OnChildNotify(HChildMessage& record) override;
  // Parameter > 0 with a list: each record replaces its item's, then the
  // group is shown; otherwise the group leaves the result windows and the
  // records stay.
  void OnAutoResults(const HMessage& record);
  // Into the exam's database open now; nothing without one.
  void WriteDataRecords(int32_t mode) override;
  // The operation's item ids, with no notification.
  intptr_t ReportItemIds(int32_t operationId, std::vector<int32_t>& ids) override;
  bool BelongsToOperation(int32_t itemId) const override;
};

// The result items of an operation (a measure operation's entries, a
// calculation's own item); empty without a definition.
std::vector<int32_t> OperationItemIds(int32_t operationId);

struct HDAutoCalcDef;
// The automatic heart rate's item: its record carries the rate and one cycle.
constexpr int32_t kAutoCalcHeartRateItem = 100144;
// The engine's items as the automatic operation's records: each shown item
// is valid, every value entry in state 2.
std::vector<HUnivMeasData> AutoCalcRecords(const std::vector<HDAutoCalcDef>& definitions);
