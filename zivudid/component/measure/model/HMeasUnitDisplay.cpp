#include "zivudid/component/measure/model/HMeasUnitDisplay.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <cstdlib>

#include "zivudid/framework/commontool/HToolkit.h"
#include "zivudid/framework/commontool/HUnits.h"

namespace {
struct Preferred {
  int32_t family, unit;
};
// Non-negative velocities are shown in their own family's cm/s: the unit
// table converts only inside a family, so the signed family's cm/s would
// show every such value as 0.
constexpr Preferred kPreferredAtStart[] = {{3000, 3001},   {2000, 2000},   {6000, 6001},  {10000, 10002},
                                    {5000, 5002},   {17000, 17002}, {15000, 15001}};
// The display units in force, one per family of the table above.
Preferred g_preferred[std::size(kPreferredAtStart)] = {
    kPreferredAtStart[0], kPreferredAtStart[1], kPreferredAtStart[2], kPreferredAtStart[3],
    kPreferredAtStart[4], kPreferredAtStart[5], kPreferredAtStart[6]};
constexpr float kTolerance = 0.000001f;
// The range check's edges, in double: in float the tolerance vanishes next
// to a maximum such as 999.9 cm and the maximum itself would fall outside.
constexpr double kEdgeTolerance = 0.000001;
constexpr float kNoValue = 1e15f;
// Value texts are written into a buffer of this size.
constexpr int32_t kValueTextSize = 10;

void FillDisplay(HUnitValue& v) {
  v.displayValue = ConvertUnit(v.unit, v.value, v.displayUnit);
  v.unitName = GetUnitName(v.displayUnit);
  v.decimals = GetUnitDecimals(v.displayUnit);
}

bool InsideWithTolerance(float v, int32_t unit) {
  const double x = v;
  return FindUnit(unit) && static_cast<double>(GetUnitMinimum(unit)) - kEdgeTolerance < x &&
         x < static_cast<double>(GetUnitMaximum(unit)) + kEdgeTolerance;
}

// Steps shared by the three text writers once the value is converted: the
// no-value magnitude and about nothing; false when the text is settled.
bool NeedsDigits(float shown, std::string& valueText) {
  if (!(std::fabs(shown) < kNoValue)) return false;
  if (std::fabs(shown) < kTolerance) {
    valueText = "0";
    return false;
  }
  return true;
}

float WriteDigits(float shown, int32_t decimals, std::string& valueText) {
  char text[kValueTextSize] = {};
  FormatFloat(shown, decimals, kValueTextSize, text);
  valueText = text;
  return std::strtof(text, nullptr);
}
}  // namespace

void ConvertUnitValue(HUnitValue& v) { FillDisplay(v); }

void ConvertToPreferredUnit(HUnitValue& v) {
  v.displayUnit = GetPreferredUnit(v.unit);
  FillDisplay(v);
}

int32_t SelectUnitByLimits(HUnitValue& v, const int32_t* units, const int32_t* limits, int32_t count) {
  if (!units || !limits || count <= 0) return 0;
  int32_t i = 0;
  while (i < count - 1 && !(static_cast<float>(limits[i]) > ConvertUnit(v.unit, v.value, units[i]))) ++i;
  v.displayUnit = units[i];
  FillDisplay(v);
  return v.decimals;
}

bool SetPreferredUnitOfBase(int32_t family, int32_t unit) {
  if (!FindUnit(unit) || GetUnitBase(unit) != family) return false;
  for (Preferred& p : g_preferred)
    if (p.family == family) {
      p.unit = unit;
      return true;
    }
  return false;
}

void ResetPreferredUnits() { std::copy(std::begin(kPreferredAtStart), std::end(kPreferredAtStart), g_preferred); }

int32_t GetPreferredUnitOfBase(int32_t family) {
  for (const Preferred& p : g_preferred)
    if (p.family == family) return p.unit;
  return 0;
}

int32_t GetPreferredUnit(int32_t unit) {
  const int32_t preferred = GetPreferredUnitOfBase(GetUnitBase(unit));
  return preferred ? preferred : unit;
}

bool IsValueInUnitRange(float value, int32_t unit) {
  const int32_t shown = GetPreferredUnit(unit);
  return InsideWithTolerance(ConvertUnit(unit, value, shown), shown);
}

float FormatPreferredValue(float value, int32_t unit, std::string& unitText, std::string& valueText) {
  const int32_t shownUnit = GetPreferredUnit(unit);
  const float shown = ConvertUnit(unit, value, shownUnit);
  unitText = GetUnitName(shownUnit);
  valueText.clear();
  return NeedsDigits(shown, valueText) ? WriteDigits(shown, GetUnitDecimals(shownUnit), valueText) : 0;
}

float FormatPreferredValueChecked(float value, int32_t unit, std::string& unitText, std::string& valueText,
                                  int32_t decimals) {
  const int32_t shownUnit = GetPreferredUnit(unit);
  const float shown = ConvertUnit(unit, value, shownUnit);
  unitText = GetUnitName(shownUnit);
  valueText.clear();
  if (!NeedsDigits(shown, valueText)) return 0;
  if (!InsideWithTolerance(shown, shownUnit)) {
    valueText = "?";
    return value;
  }
  return WriteDigits(shown, decimals < 0 ? GetUnitDecimals(shownUnit) : decimals, valueText);
}

void FormatValueInUnit(float value, int32_t unit, int32_t target, std::string& unitText, std::string& valueText,
                       bool valid) {
  const float shown = ConvertUnit(unit, value, target);
  unitText = GetUnitName(target);
  valueText.clear();
  if (!valid) {
    valueText = "?";
    return;
  }
  if (!NeedsDigits(shown, valueText)) return;
  if (!FindUnit(target) || shown < GetUnitMinimum(target) || shown > GetUnitMaximum(target)) {
    valueText = "?";
    return;
  }
  WriteDigits(shown, GetUnitDecimals(target), valueText);
}
