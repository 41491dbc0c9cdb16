#pragma once
// What the OB formula dialogs need: the variables of a typed formula tied to
// the parameters offered (measurement items and the GA), the evaluation of a
// formula of one or two variables with unit conversion, and which OB table
// ids are the user's own.
#include <cstdint>
#include <memory>
#include <vector>

#include "zivudid/component/measure/model/HMeasDefs.h"
#include "zivudid/component/measure/presets/HMeasPresetStores.h"

// The GA item; its values are days.
constexpr int32_t kObGaItemId = 38038;

// An entry of a dialog's parameter list: the identifier used in formulas.
struct ParamListItem {
  char name[52] = {};
  int32_t unit = 0;
  int32_t itemId = -1;
};

using HFormulaRefs = std::vector<std::unique_ptr<HFormulaRef>>;

// True when every variable of the text names a parameter; a text the parser
// refuses, or a variable of 32 characters or more, is false.
bool BuildFormulaRefs(bool gaInDays, const std::vector<ParamListItem>& params, const char* text, HFormulaRefs& refs);
inline bool BuildFormulaRefsGaDays(const std::vector<ParamListItem>& params, const char* text, HFormulaRefs& refs) {
  return BuildFormulaRefs(true, params, text, refs);
}
inline bool BuildFormulaRefsPlain(const std::vector<ParamListItem>& params, const char* text, HFormulaRefs& refs) {
  return BuildFormulaRefs(false, params, text, refs);
}
inline void ClearFormulaRefs(HFormulaRefs& refs) { refs.clear(); }
// Every reference has the item (true for none).
bool AllRefsAre(const HFormulaRefs& refs, int32_t itemId);

// The formula at x; an empty text gives 0.
float EvaluateFormula1(const HObFormulaExpression& formula, float x, int32_t unitOfX);
// The formula at a GA and a size, each given to the variable it belongs to.
float EvaluateFormula2(const HObFormulaExpression& formula, int16_t ga, int32_t unitOfGa, float x, int32_t unitOfX);

// The user's own OB table ids (and the user's own table, 10374).
inline bool IsCustomObTableId(int32_t id) { return (id >= 72 && id <= 10072) || id == 10374; }
// The same ids as the formula dialogs name them: an author of the user's.
inline bool IsObAuthorId(int32_t id) { return IsCustomObTableId(id); }
// The formula dialogs' names for the two evaluations.
inline float EvaluateFormula(const HObFormulaExpression& formula, float x, int32_t unitOfX) {
  return EvaluateFormula1(formula, x, unitOfX);
}
inline float EvaluateFormulaWithGA(const HObFormulaExpression& formula, int16_t ga, int32_t unitOfGa, float x,
                                   int32_t unitOfX) {
  return EvaluateFormula2(formula, ga, unitOfGa, x, unitOfX);
}
// A variable the formula parser found: its item, unit and name.
struct HMeasDefStructApp {
  using FormulaRefItem = HFormulaRef;
};
