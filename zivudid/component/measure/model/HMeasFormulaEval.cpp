#include "zivudid/component/measure/model/HMeasFormulaEval.h"

#include <cmath>

#include "src/kernel/HFormulaCalculator.h"
#include "zivudid/component/measure/model/HMeasDefs.h"
#include "zivudid/framework/commontool/HUnits.h"

float EvaluateFormulaText(const char* formula, const HVarTable& table) {
  if (!formula || !*formula) return kNoValue;
  HCalculator calculator;
  const float value = calculator.Evaluate(formula, table);
  return std::isfinite(value) ? value : kNoValue;
}

float EvaluateBoundFormula(const HCalcItemDefEx& item, const HFormulaInputSource& input) {
  const HFormulaDefEx* formula = item.GetFormula();
  if (!formula || formula->GetVariableCount() == 0 || !input) return kNoValue;
  HVarTable table;
  for (HFormulaVariableIterator it(*formula); it.Next();) {
    const HFormulaRef& ref = *it.Current();
    float value = 0;
    int32_t unit = 0;
    if (!input(ref.itemId, value, unit) || !std::isfinite(value) || IsNoValue(value) || value <= -kMeasNoLimit)
      return kNoValue;
    if (ref.unit > 0 && unit > 0) value = ConvertUnit(unit, value, ref.unit);
    const float low = ConvertUnit(ref.low.unit, ref.low.value, ref.unit);
    const float high = ConvertUnit(ref.high.unit, ref.high.value, ref.unit);
    // A negative maximum, or a minimum above the maximum, defines no range:
    // the input is taken as it is.
    const bool ranged = high >= 0 && low <= high;
    if (ranged && (value < low - 1e-6f || value > high + 1e-6f)) return kNoValue;
    if (table.SetValue(ref.varName.c_str(), value) < 0) return kNoValue;
  }
  return EvaluateFormulaText(formula->GetText(), table);
}
