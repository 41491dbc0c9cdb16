/*
 * Fills an obstetric result from the exam database, picking the route by item id and definition.
 * Load tries the total score, the report's own items and heart rates in that order, then falls
 * back to a float read. The dog's head diameter leaves that last route for LoadGAResult, which
 * turns the stored number into days of age and detail entries.
 */
#include "zivudid/component/measure/HOBResultData.h"

#include <cstring>

#include "src/kernel/HObject.h"
#include "zivudid/component/measure/HDBInterface.h"
#include "zivudid/component/measure/HMeasRowData.h"
#include "zivudid/component/measure/model/HGACalculator.h"
#include "zivudid/component/measure/model/HGestation.h"
#include "zivudid/component/measure/model/HMeasDefCursors.h"
#include "zivudid/component/measure/model/HMeasPoolDefEx.h"
#include "zivudid/component/measure/presets/HMeasInterfaces.h"
#include "zivudid/framework/commontool/HDateTime.h"

namespace {
constexpr int32_t kTotalScoreItem = 8052;
constexpr int32_t kHeartRateKind = 10;
constexpr int32_t kShowEddOption = 7;
constexpr const char* kDogHeadDiameter = "DOG.OB.Dog.HD.BD";

bool IsComputedByReport(int32_t item) { return item == 1023 || item == 10001 || item == 30022 || item == 30023; }
}  // namespace

void HOBResultData::Load(HDBInterface& database) {
  if (itemId == kTotalScoreItem) {
    valueKind = kInteger;
    HDBIntData v;
    database.GetIntData(itemId, MEAS_RESULT_DEFAULT, &v, &qualifier);
    intValue = v.value;
    state = v.state;
    return;
  }
  // Leaves each field as it was, so valueKind and state keep what they held before the call.
  if (IsComputedByReport(itemId)) return;
  const HBaseMeasItemDefEx* def = HMeasPoolDefEx::GetInstance()->FindItemDef(itemId);
  // An id with no definition skips this test and the name test below, and is read as a plain
  // float.
  if (def && GetOpResultKindBySuffix(*def) == kHeartRateKind) {
    valueKind = kInteger;
    HDBIntData rate;
    database.GetIntDataWithUnit(&rate, itemId, MEAS_RESULT_DEFAULT, &qualifier);
    intValue = rate.value;
    unit = rate.unit;
    state = rate.state;
    return;
  }
  valueKind = kFloat;
  HDBFloatData v;
  database.GetFloatData(&v, itemId, MEAS_RESULT_DEFAULT, &qualifier);
  state = v.state;
  if (def && std::strcmp(def->GetName(), kDogHeadDiameter) == 0) {
    // state is already set; floatValue and unit stay untouched, as the age goes out through
    // details.
    LoadGAResult(database);
    return;
  }
  floatValue = v.value;
  unit = v.unit;
}

void HOBResultData::LoadGAResult(HDBInterface& database) {
  gestationalAge = true;
  // The table the value was dated by.
  HDBIntData table;
  database.GetGAAuthorData(&table, itemId, &qualifier);
  if (!table.IsSet()) return;
  HObject asker;
  if (asker.SendMail(kGACalculatorId, GA_MAIL_HAS_TABLE, 0, table.value) == 0) return;
  HDBFloatData stored;
  database.GetFloatData(&stored, itemId, MEAS_RESULT_DEFAULT, &qualifier);
  if (!stored.IsSet()) return;
  // Rounded to the nearest day, towards zero below it: -1.6 is -1.
  const int32_t days = static_cast<int32_t>(stored.value + 0.5f);
  gaValid = days != -1;
  const bool valid = IsValidGestationAge(days);
  // A stored -1 clears gaValid yet still gets an age entry, but no due date.
  if (valid || days == -1) details.push_back({2, 1, 4, static_cast<double>(days)});
  HMeasPresetInfoAccessor* presets = GetMeasPresetInfoAccessorHolder().Get();
  if (!valid || !presets || presets->GetMeasOption(kShowEddOption) == 0) return;
  HDBDateTimeData exam;
  database.GetExamDateTime(&exam);
  const HDate& d = exam.value.date;
  // Packs the exam date for the gestation model: 5 March 2024 becomes 2024 * 65536 + 3 * 256 + 5 =
  // 132645637.
  const int32_t packed = d.GetYear() * 65536 + d.GetMonth() * 256 + d.GetDay();
  details.push_back({0, 2, exam.unit, static_cast<double>(GetGestationDateFromGA(days, packed))});
}
