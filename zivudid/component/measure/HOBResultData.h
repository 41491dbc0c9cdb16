#pragma once
// An obstetric result item of the report: how it loads its value from the
// exam's database, and for the dog's head diameter the age it gives and the
// due date beside it as detail entries.
#include <cstdint>
#include <vector>

#include "zivudid/component/measure/model/HMeasQualifier.h"

class HDBInterface;

// Kinds of detail entry the report's OB cells read: (2, 1, 4) the age in
// days, (0, 2, unit) the due date as a packed date.
struct HOBResultDetail {
  int32_t a = 0, b = 0, c = 0;
  double value = 0;
  bool operator==(const HOBResultDetail&) const = default;
};

class HOBResultData {
 public:
  enum ValueKind : int32_t { kFloat = 0, kInteger = 1 };
  int32_t itemId = 0;
  HMeasQualifier qualifier;
  ValueKind valueKind = kFloat;
  int32_t intValue = 0;
  float floatValue = 0;
  int32_t unit = 0;
  int32_t state = 0;
  bool gestationalAge = false;
  bool gaValid = false;
  std::vector<HOBResultDetail> details;

  // Takes the item's value as the report shows it; nothing for the items
  // the report computes itself.
  void Load(HDBInterface& database);
  // The age the head diameter's stored value gives, when the GA calculator
  // holds the table that dated it, and the due date from the exam date when
  // the measurement presets show it.
  void LoadGAResult(HDBInterface& database);
};
