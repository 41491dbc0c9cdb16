#pragma once
// While a report changes an exam's stored values outside any running study
// (a value typed into a stored exam's report, the exam's rows copied for its
// report), the calculations that read them are asked for again by the
// exam's database (mail 3430). This controller, made for the time of one
// such operation, computes each asked item at once from the values of the
// store that asked and writes it there, and takes the request out of the
// hands of later listeners.
#include <cstdint>
#include <vector>

#include "src/kernel/HObject.h"

struct HMeasRecalcRequest;
struct HReportValueRecord;
class HStepController;

class HReportCalcController : public HObject {
 public:
  HReportCalcController();
  ~HReportCalcController() override;
  const char* GetClassName() const override { return "HReportCalcController"; }
  void OnMail(HMessage& mail) override;
  // The item of the request from its inputs under the request's qualifier,
  // written for the request's repetition (a plain calculation's one value);
  // false when the item is no calculation or its inputs give no value.
  bool ComputeRequest(const HMeasRecalcRequest& request);
  // How many values were written.
  int32_t ComputedCount() const { return m_computed; }

 private:
  int32_t m_computed = 0;
};

// One edited value written outside any study: while it lives it notes the
// item of every recalculation the write asks for (mail 3430), in order and
// without taking the request from later listeners, so that whoever wrote
// the value recomputes those items itself.
class HReportSyncController : public HObject {
 public:
  HReportSyncController();
  ~HReportSyncController() override;
  const char* GetClassName() const override { return "HReportSyncController"; }
  void OnMail(HMessage& mail) override;
  // Appends the items noted since the last call to out and forgets them;
  // answers how many there were.
  int32_t CollectReportItemIds(std::vector<int32_t>& out);

 private:
  std::vector<int32_t> m_items;
};

// A report cell computed from the measurement being taken now, as the
// report and result screens ask for it: an item that reads a patient value
// or the typed pressure is worked out from the values of the step
// controller of the measurement (its number, as its result group carries
// it), then the exam's values and patient data, under the cell's qualifier
// and at its binding index. Without that controller, or without a value
// from the inputs, the cell does not count. An item that reads none of
// those values is left as it is.
void ComputeReportValue(int32_t measurementId, HReportValueRecord& record, int32_t itemId);
// The step controller the manager (2141) holds for the measurement; null
// when none.
HStepController* FindStepControllerOfMeasurement(int32_t measurementId);
// The step controller of the measurement being taken now (the first the
// manager holds); null when none.
HStepController* FindMeasurementTakenNow();
