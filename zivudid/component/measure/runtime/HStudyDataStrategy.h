#pragma once
// The values a combining sub-study chose for its combined item, read as if
// they were the exam's rows. A value written through it joins the study's
// data (a last-repetition one also the exam's); nothing is deleted through
// it; patient data are the exam's open now.
#include <memory>
#include <string>
#include <vector>

#include "zivudid/component/measure/runtime/HLiveDataStrategy.h"

class HMeasIntegrateStudy;

class HStudyDataStrategy : public HLiveDataStrategy {
 public:
  explicit HStudyDataStrategy(HMeasIntegrateStudy* study = nullptr) : m_study(study) {}
  void Set(HMeasIntegrateStudy* study) { m_study = study; }
  HMeasIntegrateStudy* GetStudy() const { return m_study; }

  // A key of one repetition matches only that repetition.
  bool ReadRows(std::vector<HMeasRowData>& rows) override;
  bool ReadIndexedValues(std::vector<HMeasRowData>& rows) override;
  bool WriteRow(const HMeasResultRecord& record, bool recalc) override;
  bool HasRows(const HMeasDBRowKey& key) override;
  int32_t GetKind() const override { return KIND_STUDY; }
  bool IsSame(const HDataStrategy& other) const override;
  std::unique_ptr<HDataStrategy> Clone() const override { return std::make_unique<HStudyDataStrategy>(m_study); }

 private:
  HMeasIntegrateStudy* m_study;
};
