#pragma once
// What the patient screens' exam lists share: the exam that is current in
// them, by its three keys (0: none), and the list's own handling of its
// view's row events.
#include <cstdint>
#include <string>
#include <vector>

#include "src/kernel/HObject.h"
#include "zivudid/component/patient/HExamListSource.h"

// The exams chosen in a list, as the image review takes them: records that
// stay the list's, and the keys of the current one among them.
struct HExamSelection {
  std::vector<const HExamNodeData*> exams;
  int32_t patient = 0, study = 0, series = 0;
  std::string text;
};

class HPatientStudyViewMng : public HObject {
 public:
  explicit HPatientStudyViewMng(HObject* parent) : HObject(parent, AutoId{}) {}
  const char* GetClassName() const override { return "HPatientStudyViewMng"; }
  // True when the list took the event (a row event code).
  virtual bool HandleUiEvent(int32_t code) = 0;

  int32_t GetCurrentPatient() const { return m_patient; }
  int32_t GetCurrentStudy() const { return m_study; }
  int32_t GetCurrentSeries() const { return m_series; }

 protected:
  void SetCurrent(int32_t patient, int32_t study, int32_t series) {
    m_patient = patient;
    m_study = study;
    m_series = series;
  }
  int32_t m_patient = 0, m_study = 0, m_series = 0;
};
