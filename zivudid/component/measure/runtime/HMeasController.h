#pragma once
// The leaf of a measurement: a ruler controller asks the measurement layer
// for a ruler of its operation's method, takes the ruler's values as its
// results, shows them (mail 3460) and, when the step is drawn, writes them
// into the exam's measurement database. Application thread only.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "zivudid/component/measure/HMeasRuler.h"
#include "zivudid/component/measure/runtime/HMeasTree.h"

class HDBMeasManage;
class HMeasOpDef;

// The exam database the controllers write to; the application installs it.
using HMeasExamDatabaseSource = HDBMeasManage* (*)();
void SetMeasExamDatabaseSource(HMeasExamDatabaseSource source);
HDBMeasManage* MeasExamDatabase();

// A value as a result: NaN, the infinities and values at or below -1e15
// are no value.
bool IsMeasValue(float value);

class HRulerController : public HMeasControlBaseElement, public HMeasRulerListener {
 public:
  struct Result {
    int32_t itemId;
    int32_t code;
    float value;
    bool has;
  };

  HRulerController(HMeasControlBaseElement* study, const HMeasOpDef& op, int32_t number);
  ~HRulerController() override;
  const char* GetClassName() const override { return "MeasController"; }

  // Asks the layer for the ruler; false when it refuses.
  bool Start();
  void OnRulerValues(const std::vector<float>& values) override;
  void OnRulerComplete() override;

  bool IsLive() const { return m_live; }
  bool IsComplete() const { return m_complete; }
  int32_t GetMethod() const { return m_method; }
  int32_t GetOperationId() const { return GetKey(); }
  const std::vector<Result>& Results() const { return m_results; }
  // The records written when the step completed.
  int32_t CommittedCount() const { return m_committed; }

 private:
  void PublishResults();
  void Commit();

  int32_t m_method;
  int32_t m_number;
  std::string m_name;
  std::vector<Result> m_results;
  bool m_live = false;
  bool m_complete = false;
  int32_t m_committed = 0;
};
