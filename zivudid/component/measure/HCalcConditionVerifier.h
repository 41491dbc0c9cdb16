#pragma once
// Whether a calculated item may be computed now, and its formula's variables
// filled: every input must have a value (a measured item's row, or a patient
// value), a measured input must lie inside the input's range, and four
// obstetric ratios need the ages of two other items inside a window. An
// input whose value is a sentinel or lies outside its unit's range counts as
// missing: the formula is not computed with it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "zivudid/component/measure/HDBMeasManage.h"

class HDBInterface;
class HFormulaDefEx;
class HMeasQualifier;
class HVarTable;
struct HFormulaRef;

// One window of the obstetric ratios: the input's GA in days.
struct HCalcAgeCondition {
  int32_t item;  // old numbering
  int32_t kind;  // 1: the GA must lie in [min, max]
  float min;
  int32_t minUnit;
  float max;
  int32_t maxUnit;
};

class HCalcConditionVerifier {
 public:
  // The strategies and patient record stay the caller's; either strategy may
  // be null (the secondary is asked when the primary has nothing).
  HCalcConditionVerifier(HDataStrategy* primary, HDataStrategy* secondary, const MeasPatientInfo* patient);
  virtual ~HCalcConditionVerifier();
  HCalcConditionVerifier(const HCalcConditionVerifier&) = delete;
  HCalcConditionVerifier& operator=(const HCalcConditionVerifier&) = delete;

  // Fills every input of the formula and checks the conditions; mode is the
  // selection code of the reads (-8: each input's own selection). The scan
  // modes of the rows used are appended to scanModes.
  bool Verify(HVarTable& table, int32_t category, int32_t item, const HFormulaDefEx& formula, int32_t mode,
              HMeasQualifier* qualifier, std::vector<int32_t>& scanModes);
  // The fetal-weight author ("FORMULA") and ultrasound age ("US_GA") of the
  // fetal-weight items; true and nothing set for any other item.
  bool SetFormulaCode(HVarTable& table, int32_t item, HMeasQualifier* qualifier);

  // The range checks alone (no variable set).
  bool CheckInputRange(const HFormulaRef& input, int32_t category, int32_t mode, HMeasQualifier* qualifier);
  bool CheckInputRanges(int32_t category, const HFormulaDefEx& formula, int32_t mode, HMeasQualifier* qualifier);
  bool CheckInputRangesAndTable(int32_t category, int32_t item, const HFormulaDefEx& formula, int32_t mode,
                                HMeasQualifier* qualifier);
  bool CheckTableCondition(const HCalcAgeCondition& condition, int32_t mode, HMeasQualifier* qualifier);

  bool ReadFromEither(std::vector<HMeasRowData>& rows);
  bool ReadOfScanModeFromEither(std::vector<HMeasRowData>& rows);
  int32_t GetSelectModeOfPrimary(int32_t item, const std::string& qualifier);

  // The variable from the rows read (the last row of slot 0 decides); no
  // row, or a value outside its unit's range: false and the variable unset.
  static bool SetVariableFromRows(HVarTable& table, const char* name, const std::vector<HMeasRowData>& rows,
                                  int32_t unit, std::vector<int32_t>& scanModes);

 private:
  // Steps of one input: a patient value, else the rows of the item.
  bool FillInput(HVarTable* table, const HFormulaRef& input, int32_t category, int32_t mode,
                 HMeasQualifier* qualifier, std::vector<int32_t>* scanModes);
  bool FillPatientInput(HVarTable* table, const HFormulaRef& input, int32_t item);
  bool ReadInputRows(const HFormulaRef& input, int32_t category, int32_t mode, HMeasQualifier* qualifier,
                     std::vector<HMeasRowData>& rows);
  bool CheckAgeTable(int32_t category, int32_t item, int32_t mode, HMeasQualifier* qualifier, bool* inTable);

  HDataStrategy* m_primary;
  HDataStrategy* m_secondary;
  const MeasPatientInfo* m_patient;
  std::unique_ptr<HDBInterface> m_primaryDb;
  std::unique_ptr<HDBInterface> m_secondaryDb;
};
