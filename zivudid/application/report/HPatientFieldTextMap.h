#pragma once
// The exam's patient and obstetric data as reports print them, by field key
// ("Patient Name", "LMP GA", "Surface Area", ...). The patient header of the
// report and the report data providers read every such field through this
// one table, so a field prints the same wherever a template names it.
#include <cstdint>
#include <string>

#include "zivudid/component/measure/HDBMeasManage.h"

class HDBInterface;

class PatientFieldTextMap {
 public:
  // Over an exam's database: its patient data are read afresh on each call.
  // unitSystem 1 shows heights and weights in inches and pounds.
  explicit PatientFieldTextMap(const HDBInterface* database, int32_t unitSystem = 0);
  // Over patient data already read.
  explicit PatientFieldTextMap(const MeasPatientInfo& info, int32_t unitSystem = 0);

  // The field's text, empty when the exam holds no value for it; false (and
  // the text untouched) for a key the table does not know, or no database.
  // "INPUT LMP EDD" appends the obstetric date's kind, "(LMP)" ... "(EDD)",
  // to what the text already holds.
  bool GetText(const std::string& key, std::string& text) const;

 private:
  const HDBInterface* m_database = nullptr;
  MeasPatientInfo m_info;
  bool m_hasInfo = false;
  int32_t m_unitSystem = 0;
};

// The measurement side's report items of patient data are this one table.
using HReportPatientItems = PatientFieldTextMap;

// The obstetric dating of an exam by its reference date, at the exam date
// and for the exam's species: the age in days (-1 without a valid one), the
// due date and the LMP-equivalent date (packed, 0 for none).
struct HExamObDating {
  int32_t gaDays = -1;
  int32_t dueDate = 0;
  int32_t lmpDate = 0;
};
HExamObDating DateExamPregnancy(const MeasPatientInfo& info);
