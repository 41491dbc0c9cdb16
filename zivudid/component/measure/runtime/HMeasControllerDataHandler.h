#pragma once
// What a controller does to a result record before it stores it (its data
// handler), and how a stored record becomes the value a result row shows.
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "zivudid/component/measure/HMeasRowData.h"
#include "zivudid/component/measure/runtime/HUnivMeasData.h"

class HMeasValue;

// Completes a new record before it is stored; the plain form leaves it.
class HMeasControllerDataHandler {
 public:
  virtual ~HMeasControllerDataHandler() = default;
  virtual void Adjust(HUnivMeasData&) {}
};

// The hip type is measured as a number and shown as its type's text.
class HHIPMeasControllerDataHandler : public HMeasControllerDataHandler {
 public:
  static constexpr int32_t kHipTypeItem = 100039;
  void Adjust(HUnivMeasData& record) override;
};

// An OB size gets the gestational age its table gives (kind 2, days), the
// table's second value (kind 4) and the due date (kind 3, when the age
// gives one). The item's table (its author) comes from the exam's
// database, once per item; without a database, or with no table kept,
// nothing is added.
class HOBMeasControllerDataHandler : public HMeasControllerDataHandler {
 public:
  void Adjust(HUnivMeasData& record) override;
  // The table the exam keeps for the item under the record's qualifier;
  // 10374 for none. Answers stay for the handler's life.
  int32_t AuthorOf(const HUnivMeasData& record);

 private:
  std::map<int32_t, int32_t> m_authors;
};

// Whether an operation's property 1 names an OB package (7, or a
// species' one, 10 to 15).
bool IsObPackageCode(int32_t package);

// The handler an operation's controller keeps: the hip type's for the hip
// operation, the OB one for an operation of an OB package (property 1 is 7
// or 10 to 15), else the plain one.
std::unique_ptr<HMeasControllerDataHandler> CreateMeasControllerDataHandler(int32_t operationId);

// The first value of the kind of a valid record; otherwise the out value's
// kind becomes "none" and false is answered.
bool FindValueEntry(const HUnivMeasData& record, HResultDataItem& out, int32_t kind);
// 18 for no values, 17 for a record with an OB age, 10 for a heart rate,
// else the type of the last main value (18 when none).
int32_t GetValueKind(const HUnivMeasData& record);
// The shown value of the record; null when it has none to show.
std::unique_ptr<HMeasValue> MakeMeasValue(const HUnivMeasData& record);
std::unique_ptr<HMeasValue> MakeMeasValue(const HUnivMeasData& record, int32_t kind);
// The main value as a number, date, list or text; null for other types.
std::unique_ptr<HMeasValue> MakePlainValue(const HUnivMeasData& record);
// The rate from the main value, the cycles from the low 16 bits of the
// second heart-rate value; the last of each kind counts.
std::unique_ptr<HMeasValue> MakeHeartRateValue(const HUnivMeasData& record);
// The shown value of an OB record: its main value with the age (flagged
// when not a valid age), the due date (only with option 7 of the
// measurement presets and a valid age), the second table value (checked
// against 70 only when checkLimit) and, for an OB table item, the
// author's deviation share of the value.
std::unique_ptr<HMeasValue> MakeOBDataValue(const HUnivMeasData& record, bool checkLimit = false);
// The first row of the value kind; otherwise the out row's kind becomes
// "none" and false is answered.
bool FindRowByKind(const std::vector<HMeasRowData>& rows, HMeasRowData& out, int32_t kind);
