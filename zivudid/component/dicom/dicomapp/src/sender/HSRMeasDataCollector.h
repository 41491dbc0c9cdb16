#pragma once
// One stored exam's measurement data gathered for its structured report:
// the measured values, the texts kept for the report's finding items, the
// fetal biophysical scores of each fetus and the report's own texts.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "zivudid/component/measure/HDBMeasManage.h"
#include "zivudid/component/measure/HDcmSRMeasInfo.h"

class HDBInterface;
class HPatientArchives;
class HPatientRecord;

// What only the report knows: its finding items (id, and the side they are
// kept for, -1 for none) and the text a fetal score says. The application
// installs it; without it no finding item is gathered and scores carry no
// text.
struct HSRReportVocabulary {
  std::function<std::vector<std::pair<int32_t, int32_t>>()> findingItems;
  std::function<std::string(int32_t item, int32_t score)> scoreText;
};
void SetSRReportVocabulary(HSRReportVocabulary vocabulary);

class HSRMeasDataCollector {
 public:
  HSRMeasDataCollector();
  ~HSRMeasDataCollector();
  HSRMeasDataCollector(const HSRMeasDataCollector&) = delete;
  HSRMeasDataCollector& operator=(const HSRMeasDataCollector&) = delete;

  // Opens the exam's history rows from the archives and appends its
  // records; nothing when the archives keep no exam table or the exam is
  // not there.
  void Collect(HPatientArchives& archives, int32_t patientKey, int32_t studyKey, int32_t seriesKey,
               std::vector<HDcmSRMeasInfo>& out);
  // The same on an exam record already loaded.
  void Collect(HPatientArchives& archives, const HPatientRecord& record, std::vector<HDcmSRMeasInfo>& out);
  // The exam's history rows as they were opened (empty before).
  const std::vector<HMeasRowData>& Rows() const { return m_rows; }
  HDBInterface* Interface() const { return m_interface.get(); }

 private:
  bool Open(HPatientArchives& archives, const HPatientRecord& record);
  void AddTextItem(int32_t item, HMeasQualifier& q, std::vector<HDcmSRMeasInfo>& out);
  void AddScoreItems(int32_t fetus, std::vector<HDcmSRMeasInfo>& out);

  std::unique_ptr<HDBMeasManage> m_manager;
  std::unique_ptr<HDBInterface> m_interface;
  HMeasPatientData m_patient;
  std::vector<HMeasRowData> m_rows;
};
