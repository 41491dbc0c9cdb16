#pragma once
// The two functions the measurement run time adds to the formula
// calculator: "EFWP" (gestational age, growth table, weight), the percentile
// of a fetal weight in the table's weights at that age, and "GRAF" (age,
// angle b, angle a), the hip type code of the two angles.
#include "src/kernel/HFormulaCalculator.h"

class HEFWPercentileFunc : public HFunctionDef {
 public:
  HEFWPercentileFunc() : HFunctionDef("EFWP", 3) {}
  bool CheckArgs(const float*) const override { return true; }
  float Compute(const float* values) const override;
};

class HGraf : public HFunctionDef {
 public:
  HGraf() : HFunctionDef("GRAF", 3) {}
  // The age and at least one of the angles.
  bool CheckArgs(const float* values) const override;
  float Compute(const float* values) const override;
};

// Adds both to the calculator's functions, once.
void RegisterMeasCalcFunctions();
