#pragma once
// The exam's measurement database: an in-memory SQLite database with the
// live measurement table and the exam's history table "TempHistTable" (the
// columns of HistMeasTable), which the patient archive copies into and out
// of the patient database. This is the part the patient manager uses; the
// measurement runtime builds on it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "zivudid/component/patient/database/HDBSession.h"

// The measurement side's patient data of the current exam.
struct MeasPatientInfo {
  int32_t patientIndex = 0;
  int32_t studyIndex = 0;
  int32_t seriesIndex = 0;
  int32_t inputGA = -1;
  int32_t birth = -1;
  int32_t gestation = 1;
  int32_t gravida = 0;
  int32_t para = 0;
  int32_t ectopic = 0;
  int32_t aborta = 0;
  int32_t lmp = -1;
  int32_t sex = 4;
  int32_t species = -1;
  int64_t studyDateTime = 0;
  int32_t examType = 8;
  int32_t examMode = -1;
  float height = -1.0f;
  int32_t heightUnit = 0;
  float weight = -1.0f;
  int32_t weightUnit = 0;
  int32_t ageValue = -1;
  int32_t ageUnit = 0;
  int32_t bpHigh = 0, bpHighUnit = 0, bpLow = 0, bpLowUnit = 0, hr = 0, hrUnit = 0, raPress = 0, raPressUnit = 0;
  float serumPsa = 0.0f;
  int32_t serumPsaUnit = 0;
  float ppsaCoef = 0.0f;
  int32_t ppsaCoefUnit = 0;
  int32_t bpLeftLow = 0, bpLeftLowUnit = 0, bpLeftHigh = 0, bpLeftHighUnit = 0;
  int32_t bpRightLow = 0, bpRightLowUnit = 0, bpRightHigh = 0, bpRightHighUnit = 0;
  int32_t eddInputDate = -1;
  int32_t eddInputType = 0;
  int32_t bsaFormulaMode = 0;
  std::string patientId, operatorName, user, lastName, firstName, middleName, host, animalNumber, comment, refPhy,
      accession, description, primaryIndications, secondaryIndications, cpt4Code, cpt4Description;
};

// One measured value.
struct HMeasValueRecord {
  int32_t category = 0;
  int32_t studyId = 0;
  int32_t measId = 0;
  int32_t dataId = 0;
  int32_t resultNo = 0;
  std::string qualifier;
  std::string value;
  int32_t unit = 0;
  int32_t dataType = 0;
};

// The definition of TempHistTable exists once a record has been made.
class HMeasDataRecord {
 public:
  HMeasDataRecord();
  static const HDBTableDef* TempHistTableDef();
};

class HDBMeasManage {
 public:
  static constexpr const char* kHistoryTable = "TempHistTable";

  // Without an engine the manager opens an in-memory database of its own.
  HDBMeasManage(const MeasPatientInfo& info, const char* table, HDBManage* engine);
  ~HDBMeasManage();
  HDBMeasManage(const HDBMeasManage&) = delete;
  HDBMeasManage& operator=(const HDBMeasManage&) = delete;

  HDBMeasManage* GetDataBase(int32_t) { return this; }
  HDBManage* GetEngine() const { return m_engine; }
  const char* GetTableName() const { return m_table.c_str(); }

  void SetPatientInfo(const MeasPatientInfo& info) { m_info = info; }
  const MeasPatientInfo& GetPatientInfo() const { return m_info; }
  // Whether a value was stored since the current exam opened.
  bool IsChanged() const { return m_changed; }
  void SetChanged(bool changed) { m_changed = changed; }

  // A value goes into the live table and into the exam's history table,
  // which is what the archive stores at the end of the exam.
  bool StoreRecord(const HMeasValueRecord& record) { return StoreValue(record, false); }
  bool StoreValue(const HMeasValueRecord& record, bool replace);
  bool DeleteRecord(int32_t dataId);
  // Empties the live table (the measurements taken since the exam opened).
  void ClearMeasurements();
  // Empties the exam's history table: a new exam starts without the rows of
  // the one before.
  void ClearHistory();
  void RefreshExam(bool opening) {}
  void AfterHistoryLoad() {}
  void UpdateForExam(int32_t stateId) {}
  // The values of the exam (its history table).
  int32_t CountValues();
  // The exam's values in the order they were stored.
  std::vector<HMeasValueRecord> ReadValues();

 private:
  std::unique_ptr<HDBSession> m_ownSession;
  HDBManage* m_engine;
  std::unique_ptr<HDBSession> m_session;
  std::string m_table;
  MeasPatientInfo m_info;
  bool m_changed = false;
};
