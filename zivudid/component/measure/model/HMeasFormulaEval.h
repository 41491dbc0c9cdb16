#pragma once
// Evaluating a calculated item's formula over the items its variables are
// bound to: each variable takes its item's value, converted into the
// variable's unit and inside the variable's limits.
#include <cstdint>
#include <functional>

class HCalcItemDefEx;
class HVarTable;

// The value an item holds and its unit; false when the item has none.
using HFormulaInputSource = std::function<bool(int32_t itemId, float& value, int32_t& unit)>;

// The formula's value; no value (above 1e15) when the item binds no
// variables, an input has no value or lies outside its variable's limits,
// or the formula gives none.
float EvaluateBoundFormula(const HCalcItemDefEx& item, const HFormulaInputSource& input);

// The value of a formula text over a table of variables; no value when the
// calculator gives none or a value that is not finite.
float EvaluateFormulaText(const char* formula, const HVarTable& table);
