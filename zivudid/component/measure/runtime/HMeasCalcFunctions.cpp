/*
 * Computes a fetal weight percentile and a hip type code for the formula calculator. Both
 * functions read their arguments in reverse order and take a number outside plus or minus 1e15 as
 * missing.
 */
#include "zivudid/component/measure/runtime/HMeasCalcFunctions.h"

#include <cmath>

#include "src/kernel/HObject.h"
#include "zivudid/component/measure/model/HGACalculator.h"
#include "zivudid/component/measure/model/HMeasNormalArea.h"

namespace {
bool IsPresent(float v) { return v > -1e15f && v < 1e15f; }
}  // namespace

// The calculator hands the arguments over last first.
float HEFWPercentileFunc::Compute(const float* values) const {
  const float weight = values[0], table = values[1], ga = values[2];
  HObSizeAtGaRequest request;
  // The table's mean weight at that age; -1 when it has none.
  if (IsPresent(table) && IsPresent(ga)) {
    request.tableId = static_cast<int32_t>(table);
    request.gaDays = static_cast<int32_t>(ga);
    HObject asker;
    if (!asker.SendMail(kGACalculatorId, GA_MAIL_SIZE_AT_GA, 0, reinterpret_cast<intptr_t>(&request))) request.value = -1;
  }
  const float mean = request.value;
  // A table without a weight at that age gives no percentile.
  if (!(mean > 0) || !IsPresent(weight)) return kNoValue;
  const float low = 0.75f * mean - 1e-6f, high = 1.25f * mean + 1e-6f;
  // Weights more than a quarter away from the mean give no percentile. For a mean of 2000 and a
  // weight of 2250, z is 250 / 25 / 10 = 1 and the result 50 + 100 * NormalArea(1).
  if (!(weight > low && weight < high)) return kNoValue;
  // One standard deviation is an eighth of the mean.
  const float z = std::fabs(mean - weight) / ((mean - 0.75f * mean) / 20) / 10;
  const float p = NormalArea(z);
  return weight > mean ? 50 + 100 * p : 50 - 100 * p;
}

bool HGraf::CheckArgs(const float* values) const {
  const float a = values[0], b = values[1], age = values[2];
  return IsPresent(age) && (IsPresent(a) || IsPresent(b));
}

// Angle a picks the band, then b and the age decide within it; 9 is the code when they fit no
// type. With a = 52 and b = 50, an age of 80 gives 2 and an age of 100 gives 3.
float HGraf::Compute(const float* values) const {
  const float a = values[0], b = values[1], age = values[2];
  const bool hasA = IsPresent(a), hasB = IsPresent(b);
  const int band = !hasA ? 5 : a >= 60 ? 1 : a >= 50 ? 2 : a >= 43 ? 3 : 4;
  const int ageClass = !IsPresent(age) ? 3 : age < 90 ? 1 : 2;
  switch (band) {
    case 1: return hasB && b < 77 ? 1 : 9;
    case 2: return ageClass == 1 ? 2 : (ageClass == 2 && hasB && b < 55) ? 3 : 9;
    case 3: return !hasB ? 9 : b > 77 ? 5 : 4;
    case 4: return hasB && b > 77 ? 6 : 9;
    default: return 9;
  }
}

void RegisterMeasCalcFunctions() {
  HFunctionManager& functions = HFunctionManager::GetInstance();
  // A function the manager refuses still belongs to this loop and is deleted here.
  for (HFunctionDef* f : {static_cast<HFunctionDef*>(new HEFWPercentileFunc), static_cast<HFunctionDef*>(new HGraf)})
    if (!functions.AddFunction(f)) delete f;
}
