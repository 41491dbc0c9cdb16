#pragma once
// The single source of gestational ages computed from fetal sizes: the
// built-in formulas of the species, evaluated with the formula calculator.
// A mail object; callers also reach it directly through its holder.
#include <cstdint>
#include <vector>

#include "src/kernel/HObject.h"
#include "zivudid/component/measure/model/HGestation.h"

enum HGACalculatorMail : int32_t {
  // Registers a copy of a user table (null: nothing).
  GA_MAIL_REGISTER_TABLE = 26377,
  // Without data: loads the built-in formulas.
  GA_MAIL_LOAD_FORMULAS = 26389,
  GA_MAIL_HAS_TABLE = 26442,
  GA_MAIL_GA_FROM_SIZE = 26582,
};
constexpr int32_t kGACalculatorId = 2130;

// GA from a size: the item (current numbering), the table, the value in its
// unit; out: the age in days (-1 none), its deviation and two flags.
struct HObGaRequest {
  int32_t itemId = 0;
  int32_t tableId = kNoObTable;
  float value = 0;
  int32_t unit = 0;
  int16_t gaDays = -1;
  float sd = 0;
  uint8_t patientFlag = 0;
  uint8_t hasSd = 0;
};

class HObTableStore {
 public:
  HObTableStore() { LoadBuiltinFormulas(); }
  void LoadBuiltinFormulas();
  bool HasFormulaItems() const { return m_loaded; }
  const HGAFormulaRow* FindFormula(int32_t tableId) const;
  size_t FormulaCount() const { return m_formulas.size(); }

 private:
  std::vector<HGAFormulaRow> m_formulas;
  bool m_loaded = false;
};

// GA from a size by a store's formula: fills gaDays and the flags; true when
// the table answered with a usable age. The yes/no of the patient question
// is the caller's.
bool LookUpGaInStore(const HObTableStore& store, HObGaRequest& request, bool useGaTables);
// The built-in formulas, for readers that run without a calculator object.
const HObTableStore& BuiltinObTableStore();

class HGACalculator : public HObject {
 public:
  explicit HGACalculator(HObject* parent, int32_t id = kGACalculatorId);
  ~HGACalculator() override;
  void OnMail(HMessage& record) override;
  // Fills gaDays and the flags; true when a source answered with a usable age.
  bool LookUpRowGa(HObGaRequest& request);
  HObTableStore& Store() { return m_store; }

 private:
  HObTableStore m_store;
};

// The calculator the measurement side installed; null until then.
HGACalculator* GetGACalculator();
void SetGACalculator(HGACalculator* calculator);

// The patient question the calculator asks (yes: use the GA tables rather
// than the growth tables). Without an answer installed it is yes.
using HMeasPatientQuestion = bool (*)();
void SetMeasPatientQuestion(HMeasPatientQuestion question);
