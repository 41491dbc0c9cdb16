#pragma once
// The values a combining sub-study chose for its combined item, read as if
// they were the exam's rows. A value written through it joins the study's
// data (a last-repetition one also the exam's); nothing is deleted through
// it; patient data are the exam's open now.
#include <memory>
#include <string>
#include <vector>

#include "zivudid/component/measure/HDBMeasManage.h"

class HMeasIntegrateStudy;

class HStudyDataStrategy : public HDataStrategy {
 public:
  explicit HStudyDataStrategy(HMeasIntegrateStudy* study = nullptr) : m_study(study) {}
  void Set(HMeasIntegrateStudy* study) { m_study = study; }
  HMeasIntegrateStudy* GetStudy() const { return m_study; }

  // A key of one repetition matches only that repetition.
  bool ReadRows(std::vector<HMeasRowData>& rows) override;
  bool ReadRowsOfScanMode(std::vector<HMeasRowData>& rows) override;
  bool WriteRow(const HMeasResultRecord& record, bool recalc) override;
  bool HasCategory(int32_t) override { return false; }
  bool HasRows(const HMeasDBRowKey& key) override;
  bool DeleteItemRows(const HMeasDBRowKey&) override { return false; }
  bool DeleteCategoryRows(const HMeasDBRowKey&) override { return false; }
  bool DeleteQualifierRows(const std::string&) override { return false; }
  bool DeleteAllRows() override { return false; }
  bool IsLive() const override { return true; }
  void SetPatientData(const MeasPatientInfo& info) override;
  void GetPatientData(MeasPatientInfo& info) const override;
  int32_t GetSelectMode(int32_t, const std::string&) override { return MEAS_RESULT_LAST; }
  void BeginRecalculation() override {}
  void EndRecalculation() override {}
  void NotifyDependents(int32_t, int32_t, const std::string&) override {}
  int32_t GetKind() const override { return KIND_STUDY; }
  bool IsSame(const HDataStrategy& other) const override;
  void RecalculateDependents(const HMeasResultRecord&, int32_t) override {}
  std::unique_ptr<HDataStrategy> Clone() const override { return std::make_unique<HStudyDataStrategy>(m_study); }
  bool ReadAllRows(std::vector<HMeasRowData>&) override { return false; }

 private:
  HMeasIntegrateStudy* m_study;
};
