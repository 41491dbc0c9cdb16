#pragma once
// Measured values made ready for display: each unit family has a fixed unit
// values are shown in (cm for lengths, ms for times, ...), a value is
// checked against the range of the unit it is shown in, and the value and
// unit texts are written the way every screen and report writes them.
#include <cstdint>
#include <string>

// A value in its unit and the form it is shown in.
struct HUnitValue {
  int32_t unit = 0;
  float value = 0;
  int32_t displayUnit = 0;
  float displayValue = 0;
  int32_t decimals = 0;
  const char* unitName = "";  // translated
};

// The display form in the record's display unit.
void ConvertUnitValue(HUnitValue& v);
// The display form in the unit the value's family is shown in.
void ConvertToPreferredUnit(HUnitValue& v);
// The first of the units whose limit lies above the value converted into
// it, else the last; answers the chosen unit's decimals (0 for no units).
int32_t SelectUnitByLimits(HUnitValue& v, const int32_t* units, const int32_t* limits, int32_t count);

// The unit a family (its thousand block) is shown in; 0 for a family
// without one.
int32_t GetPreferredUnitOfBase(int32_t family);
// The unit a family is shown in from now on; refused (false) for a unit
// that is not of the family, or a family without a shown unit.
bool SetPreferredUnitOfBase(int32_t family, int32_t unit);
// The families' shown units as they are before any is chosen.
void ResetPreferredUnits();
// The unit a unit's values are shown in: its family's, else itself.
int32_t GetPreferredUnit(int32_t unit);
// Whether the value lies inside the range of the unit it is shown in.
bool IsValueInUnitRange(float value, int32_t unit);

// The texts of a value shown in its family's unit: no value text for the
// no-value magnitude, "0" for a value of about nothing. Answers the value
// as its text reads back, else 0.
float FormatPreferredValue(float value, int32_t unit, std::string& unitText, std::string& valueText);
// The same with "?" for a value outside the shown unit's range (answering
// the value given) and the decimals given (below 0: the unit's own).
float FormatPreferredValueChecked(float value, int32_t unit, std::string& unitText, std::string& valueText,
                                  int32_t decimals);
// The texts of a value shown in the target unit; "?" for a value marked
// not valid or outside the target's range.
void FormatValueInUnit(float value, int32_t unit, int32_t target, std::string& unitText, std::string& valueText,
                       bool valid);

// Body surface areas are kept in square metres.
constexpr int32_t GetBodySurfaceAreaUnit() { return 2000; }
