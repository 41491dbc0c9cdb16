/*
 * Ties the variables of a typed formula to the dialogs' parameters, and computes stored formulas
 * after converting each value to the unit the formula expects. Nothing is kept between calls.
 * Evaluation parses the text again and matches by position: the parser's first name takes
 * itemIds[0] and units[0], the second takes the entries at 1, so a record's items must stand in
 * the order in which the parser lists the names.
 */
#include "zivudid/component/measure/presets/HObFormulaHelpers.h"

#include <cmath>
#include <cstring>
#include <string>

#include "src/kernel/HFormulaCalculator.h"
#include "zivudid/framework/commontool/HStringList.h"
#include "zivudid/framework/commontool/HUnits.h"

namespace {
constexpr size_t kMaxVariableName = 31;

// The text of a formula record, never read past its block.
std::string FormulaText(const HObFormulaExpression& f) { return std::string(f.text, strnlen(f.text, sizeof f.text)); }

void VariableNames(const std::string& text, HStringList& names) {
  HExpressionParser parser;
  parser.GetVariableNames(text.c_str(), names);
}

float Evaluate(const std::string& text, const HVarTable& vars) {
  if (text.empty()) return 0;
  HCalculator calc;
  return calc.Evaluate(text.c_str(), vars);
}
}  // namespace

bool BuildFormulaRefs(bool gaInDays, const std::vector<ParamListItem>& params, const char* text, HFormulaRefs& refs) {
  ClearFormulaRefs(refs);
  if (!text || !*text) return false;
  HExpressionParser parser;
  HStringList names;
  parser.GetVariableNames(text, names);
  if (!parser.IsValid()) return false;
  for (int32_t i = 0; i < names.GetCount(); ++i) {
    const char* var = names.GetAt(i);
    const ParamListItem* param = nullptr;
    for (const ParamListItem& p : params)
      if (std::strncmp(p.name, var, sizeof p.name) == 0) {
        param = &p;
        break;
      }
    if (!param) continue;
    if (std::strlen(var) > kMaxVariableName) return false;
    auto ref = std::make_unique<HFormulaRef>();
    ref->itemId = param->itemId;
    ref->unit = param->itemId == kObGaItemId && gaInDays ? 21000 : param->unit;
    ref->varName = var;
    refs.push_back(std::move(ref));
  }
  // A variable without a parameter was passed over above, so the two counts differ: two names with
  // one match give 1 against 2 and false, with the one reference left in refs.
  return static_cast<int32_t>(refs.size()) == names.GetCount();
}

bool AllRefsAre(const HFormulaRefs& refs, int32_t itemId) {
  for (const auto& r : refs)
    if (r && r->itemId != itemId) return false;
  return true;
}

float EvaluateFormula1(const HObFormulaExpression& f, float x, int32_t unitOfX) {
  const std::string text = FormulaText(f);
  HVarTable vars;
  if (f.variableCount == 1) {
    HStringList names;
    VariableNames(text, names);
    if (names.GetCount() > 0) vars.SetValue(names.GetAt(0), ConvertUnit(unitOfX, x, f.units[0]));
  }
  return Evaluate(text, vars);
}

float EvaluateFormula2(const HObFormulaExpression& f, int16_t ga, int32_t unitOfGa, float x, int32_t unitOfX) {
  if (f.variableCount == 1)
    return f.itemIds[0] == kObGaItemId ? EvaluateFormula1(f, ga, unitOfGa) : EvaluateFormula1(f, x, unitOfX);
  const std::string text = FormulaText(f);
  HVarTable vars;
  if (f.variableCount == 2) {
    HStringList names;
    VariableNames(text, names);
    // If the first item is not the GA, the GA is taken to be the second variable.
    const int gaAt = f.itemIds[0] == kObGaItemId ? 0 : 1;
    const int xAt = 1 - gaAt;
    // The GA goes in as a whole 16-bit count, as the dialogs keep it.
    double g = std::trunc(static_cast<double>(ConvertUnit(unitOfGa, ga, f.units[gaAt])) + 0.5);
    // The limits come before the cast because converting a double outside int16_t's range is
    // undefined. 10.6 became 11 by the rounding above, 40000 becomes 32767, and an infinite or NaN
    // value becomes 0.
    g = std::isfinite(g) ? std::fmin(std::fmax(g, -32768.0), 32767.0) : 0.0;
    if (names.GetCount() > gaAt) vars.SetValue(names.GetAt(gaAt), static_cast<float>(static_cast<int16_t>(g)));
    if (names.GetCount() > xAt) vars.SetValue(names.GetAt(xAt), ConvertUnit(unitOfX, x, f.units[xAt]));
  }
  return Evaluate(text, vars);
}
