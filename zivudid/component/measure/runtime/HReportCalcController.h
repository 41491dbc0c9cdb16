#pragma once
// While a report changes an exam's stored values outside any running study
// (a value typed into a stored exam's report, the exam's rows copied for its
// report), the calculations that read them are asked for again by the
// exam's database (mail 3430). This controller, made for the time of one
// such operation, computes each asked item at once from the values of the
// store that asked and writes it there, and takes the request out of the
// hands of later listeners.
#include <cstdint>

#include "src/kernel/HObject.h"

struct HMeasRecalcRequest;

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
