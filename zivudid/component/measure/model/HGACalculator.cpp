#include "zivudid/component/measure/model/HGACalculator.h"

#include <cmath>

#include "src/kernel/HFormulaCalculator.h"
#include "zivudid/framework/commontool/HUnits.h"

namespace {
HGACalculator* g_calculator = nullptr;
HMeasPatientQuestion g_question = nullptr;
// The table whose value is the combined item's own number, taken as it is.
constexpr int32_t kUnconvertedTable = 10077;
}  // namespace

HGACalculator* GetGACalculator() { return g_calculator; }
void SetGACalculator(HGACalculator* calculator) { g_calculator = calculator; }
void SetMeasPatientQuestion(HMeasPatientQuestion question) { g_question = question; }

void HObTableStore::LoadBuiltinFormulas() {
  const auto& rows = BuiltinGAFormulas();
  m_formulas.insert(m_formulas.end(), rows.begin(), rows.end());
  m_loaded = true;
}

const HGAFormulaRow* HObTableStore::FindFormula(int32_t tableId) const {
  for (const HGAFormulaRow& r : m_formulas)
    if (r.tableId == tableId) return &r;
  return nullptr;
}

HGACalculator::HGACalculator(HObject* parent, int32_t id) : HObject(parent, id) {
  if (!g_calculator) g_calculator = this;
}
HGACalculator::~HGACalculator() {
  if (g_calculator == this) g_calculator = nullptr;
}

bool LookUpGaInStore(const HObTableStore& store, HObGaRequest& r, bool useGaTables) {
  r.patientFlag = useGaTables ? 1 : 0;
  r.gaDays = -1;
  r.sd = 0;
  if (r.tableId == kNoObTable || !store.HasFormulaItems()) return false;
  const HGAFormulaRow* row = store.FindFormula(r.tableId);
  if (!row) {
    r.gaDays = 0;
    return false;
  }
  const float m = r.tableId == kUnconvertedTable ? r.value : ConvertUnit(r.unit, r.value, row->unit);
  HVarTable vars;
  vars.SetValue("M", m);
  HCalculator calc;
  const double ga = std::floor(static_cast<double>(calc.Evaluate(row->formula, vars)) + 0.5);
  // The calculator's no-value marker, a failed logarithm or an age beyond
  // what the 16-bit field holds is no age.
  if (!std::isfinite(ga) || ga < -32768.0 || ga > 32767.0) return false;
  r.gaDays = static_cast<int16_t>(ga);
  return true;
}

const HObTableStore& BuiltinObTableStore() {
  static const HObTableStore store;
  return store;
}

bool HGACalculator::LookUpRowGa(HObGaRequest& r) { return LookUpGaInStore(m_store, r, g_question ? g_question() : true); }

void HGACalculator::OnMail(HMessage& record) {
  switch (record.mailId) {
    case GA_MAIL_LOAD_FORMULAS:
      if (!record.data) m_store.LoadBuiltinFormulas();
      break;
    case GA_MAIL_HAS_TABLE:
      record.result = m_store.FindFormula(static_cast<int32_t>(record.data)) ? 1 : 0;
      break;
    case GA_MAIL_GA_FROM_SIZE:
      if (auto* r = reinterpret_cast<HObGaRequest*>(record.data)) record.result = LookUpRowGa(*r) ? 1 : 0;
      break;
    default: HObject::OnMail(record); break;
  }
}
