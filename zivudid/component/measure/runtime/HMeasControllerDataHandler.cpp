/*
 * Completes a measured record before it is stored and turns a stored record back into a value
 * object for display. An operation's id picks the handler, whose Adjust rewrites or appends
 * entries in the record's own value list. The readers further down find those entries again by
 * dataItemId, so the kinds the OB handler appends decide later which value class is built. OB ages
 * and tables come from the exam database and the calculator object, reached by pointer and by
 * mail.
 */
#include "zivudid/component/measure/runtime/HMeasControllerDataHandler.h"

#include <iterator>

#include "zivudid/component/measure/HMeasValue.h"
#include "zivudid/component/measure/HDBInterface.h"
#include "zivudid/component/measure/HDBMeasManage.h"
#include "zivudid/component/measure/HMeasDefHelpers.h"
#include "zivudid/component/measure/model/HGACalculator.h"
#include "zivudid/component/measure/model/HGestation.h"
#include "zivudid/component/measure/model/HMeasDefManagerEx.h"
#include "zivudid/component/measure/model/HMeasDefs.h"
#include "zivudid/component/measure/model/HMeasQualifier.h"
#include "zivudid/component/measure/model/HMeasUnitDisplay.h"
#include "zivudid/component/measure/model/HObAuthors.h"
#include "zivudid/component/measure/presets/HMeasOptionPresetSvr.h"

void HHIPMeasControllerDataHandler::Adjust(HUnivMeasData& record) {
  // Just the first entry is converted, so the hip type has to stand at the front of the list.
  if (!record.assigned || record.values.empty() || record.itemId != kHipTypeItem) return;
  HResultDataItem& entry = record.values.front();
  static const char* const kTypes[] = {nullptr, "I", "IIa", "IIb", "IIc", "IId", "III", nullptr, nullptr, "?????"};
  const int32_t type = entry.integer;
  // Type 3 becomes "IIb". A number outside the table, or one with a null slot such as 7, leaves
  // the text as it was, but the entry still becomes a valid text entry below.
  if (type >= 0 && type < static_cast<int32_t>(std::size(kTypes)) && kTypes[type]) entry.text = kTypes[type];
  entry.valid = MEAS_STATE_VALID;
  entry.dataType = MEAS_TYPE_TEXT;
}

bool IsObPackageCode(int32_t package) { return package == 7 || (package >= 10 && package <= 15); }

std::unique_ptr<HMeasControllerDataHandler> CreateMeasControllerDataHandler(int32_t operationId) {
  // The hip test comes before the definition lookup, so a hip operation gets its handler whatever
  // its package property says. An unknown id yields package -1, which is no OB package, and so the
  // plain handler.
  if (IsHipOperation(operationId)) return std::make_unique<HHIPMeasControllerDataHandler>();
  const HBaseMeasOpDef* op = HMeasDefManagerEx::Instance().FindDef(operationId);
  const int32_t package = op ? op->GetProperty(MEAS_PROP_PACKAGE) : -1;
  if (IsObPackageCode(package)) return std::make_unique<HOBMeasControllerDataHandler>();
  return std::make_unique<HMeasControllerDataHandler>();
}

namespace {
constexpr int32_t kDaysUnit = 4;

// The last entry of the kind wins here, while FirstOfKind stops at the first. The two differ as
// soon as a record holds a kind twice: of two ages, the one appended later counts.
const HResultDataItem* FindKind(const HUnivMeasData& record, int32_t kind) {
  const HResultDataItem* found = nullptr;
  for (const HResultDataItem& v : record.values)
    if (v.dataItemId == kind) found = &v;
  return found;
}
const HResultDataItem* FirstOfKind(const HUnivMeasData& record, int32_t kind) {
  for (const HResultDataItem& v : record.values)
    if (v.dataItemId == kind) return &v;
  return nullptr;
}
}  // namespace

int32_t HOBMeasControllerDataHandler::AuthorOf(const HUnivMeasData& record) {
  if (auto cached = m_authors.find(record.itemId); cached != m_authors.end()) return cached->second;
  int32_t author = kNoObAuthor;
  if (HDBMeasManage* database = MeasExamDatabase()) {
    HMeasQualifier qualifier;
    qualifier.SetText(record.qualifier);
    HDBInterface db(database, 0);
    HDBIntData data;
    db.GetGAAuthorData(&data, record.itemId, &qualifier);
    // State 0 means the database had nothing for the item, so the author stays kNoObAuthor. That
    // answer is cached like a real one, and the lookup is not repeated for the item.
    if (data.state != 0) author = data.value;
  }
  m_authors[record.itemId] = author;
  return author;
}

void HOBMeasControllerDataHandler::Adjust(HUnivMeasData& record) {
  const HResultDataItem* main = FirstOfKind(record, MEAS_VALUE_KIND_MAIN);
  if (!record.assigned || !main) return;
  // The value and unit are copied out now because main points into record.values, and the
  // push_back calls below may move that storage. Do not read main after the first of them. A main
  // value that is neither float nor integer counts as 0.
  const float value = main->dataType == MEAS_TYPE_FLOAT ? main->number
                      : main->dataType == MEAS_TYPE_INT ? static_cast<float>(main->integer)
                                                          : 0.0f;
  const int32_t unit = main->unit;
  const int32_t author = AuthorOf(record);
  if (author == kNoObAuthor) return;
  HObGaRequest request;
  request.itemId = record.itemId;
  request.tableId = author;
  request.value = value;
  request.unit = unit;
  request.gaDays = 0;
  HObject sender;
  // The calculator gets the address of the request and writes its answer into it, so gaDays, sd,
  // hasSd and patientFlag mean something only after this call. Since gaDays was set to 0 before, a
  // request left unanswered leads to no due date.
  sender.SendMail(kGACalculatorId, GA_MAIL_GA_FROM_SIZE, 0, reinterpret_cast<intptr_t>(&request));
  HResultDataItem age;
  age.dataItemId = MEAS_VALUE_KIND_GA;
  age.dataType = MEAS_TYPE_INT;
  age.unit = kDaysUnit;
  age.valid = MEAS_STATE_VALID;
  age.integer = request.gaDays;
  // The age is appended even when it is 0 days. Its presence alone makes GetValueKind answer
  // MEAS_VALUE_OB; whether the age is plausible is judged later, in MakeOBDataValue.
  record.values.push_back(age);
  HResultDataItem second;
  second.dataItemId = MEAS_VALUE_KIND_OB_SECOND;
  second.dataType = MEAS_TYPE_FLOAT;
  second.number = request.sd;
  // Without a table deviation the entry is still appended, but marked outside, which keeps
  // MakeOBDataValue from giving it state 0.
  second.valid = request.hasSd ? MEAS_STATE_VALID : MEAS_STATE_OUTSIDE;
  // Flag 0 means the second value shares the main value's unit, flag 1 that it is in days. Any
  // other flag leaves the entry's default unit.
  if (request.patientFlag == 0) second.unit = unit;
  if (request.patientFlag == 1) second.unit = kDaysUnit;
  record.values.push_back(second);
  // The due date counts from the exam's date (today without one).
  int32_t reference = 0;
  if (HDBMeasManage* database = MeasExamDatabase()) {
    MeasPatientInfo info;
    database->GetPatientData(info);
    if (const int32_t exam = PackedExamDate(info); exam != kPackedNoDate) reference = exam;
  }
  const int32_t date = request.gaDays > 0 ? GetGestationDateFromGA(request.gaDays, reference) : kPackedNoDate;
  if (date == kPackedNoDate || date == 0) return;
  HResultDataItem due;
  due.dataItemId = MEAS_VALUE_KIND_EDD;
  due.dataType = MEAS_TYPE_DATE;
  due.valid = MEAS_STATE_VALID;
  due.integer = date;
  record.values.push_back(due);
}

std::unique_ptr<HMeasValue> MakeOBDataValue(const HUnivMeasData& record, bool checkLimit) {
  std::unique_ptr<HMeasValue> main =
      FindKind(record, MEAS_VALUE_KIND_HR_SECOND) ? MakeHeartRateValue(record) : MakePlainValue(record);
  const HResultDataItem* ageEntry = FindKind(record, MEAS_VALUE_KIND_GA);
  OBGaPair age{ageEntry ? ageEntry->integer : 0, 0};
  const bool validAge = ageEntry && IsValidGestationAge(age.gaDays);
  age.gaFlag = validAge ? 0 : 1;
  OBDerivedValue second;
  second.value = MEAS_NO_VALUE;
  second.code = -1;
  second.state = MEAS_STATE_VALID;
  if (const HResultDataItem* e = FindKind(record, MEAS_VALUE_KIND_OB_SECOND)) {
    second.value = e->dataType == MEAS_TYPE_INT ? static_cast<float>(e->integer) : e->number;
    second.code = kDaysUnit;
    const bool inLimit = second.value > -1e-6f && second.value < 70.000001f;
    // State 0 needs all four conditions at once: a valid age, an entry stored as valid, a caller
    // asking for the check, and a number within the limit.
    second.state = validAge && e->valid == MEAS_STATE_VALID && checkLimit && inLimit ? 0 : MEAS_STATE_VALID;
  }
  OBDateState due;
  due.state = MEAS_STATE_VALID;
  if (const HResultDataItem* e = FindKind(record, MEAS_VALUE_KIND_EDD)) {
    HObject asker;
    constexpr int32_t kShowDueDate = 7;
    if (validAge && asker.SendMail(MEAS_OPTION_STORE_ID, MEAS_PRESET_MAIL_GET_DATA, 0, kShowDueDate) != 0) {
      // The date is packed with the year above bit 16, the month in bits 8 to 15 and the day in
      // the low byte: 0x07E8030F gives 2024, 3, 15.
      due.date = HDate::HDateYMD(e->integer >> 16, (e->integer >> 8) & 0xFF, e->integer & 0xFF);
      due.state = 0;
    }
  }
  OBDerivedValue ratio;
  ratio.value = MEAS_NO_VALUE;
  ratio.code = kDaysUnit;
  ratio.state = MEAS_STATE_VALID;
  const HResultDataItem* mainEntry = FirstOfKind(record, MEAS_VALUE_KIND_MAIN);
  if (IsObTableItemId(record.itemId) && mainEntry) {
    const float factor = GetObAuthorTable().GetSelectedDeviation(record.itemId);
    // A deviation of huge size means the table has none selected; NaN fails both comparisons too,
    // and the ratio then keeps MEAS_NO_VALUE. With a factor of 0.05 and a main value of 200 the
    // ratio is 10.
    if (factor > -1e15f && factor < 1e15f) {
      ratio.value = factor * mainEntry->number;
      ratio.state = IsValueInUnitRange(mainEntry->number, mainEntry->unit) ? 0 : 1;
    }
  }
  const HFloatMeasValue none(MEAS_NO_VALUE);
  // A missing main value is replaced by one holding MEAS_NO_VALUE, so the constructor gets no null
  // pointer. Both objects end with this function, so HOBDataValue must not hold on to the pointer.
  return std::make_unique<HOBDataValue>(main ? main.get() : &none, age, due, second, ratio);
}

bool FindValueEntry(const HUnivMeasData& record, HResultDataItem& out, int32_t kind) {
  if (record.assigned) {
    for (const HResultDataItem& v : record.values) {
      if (v.dataItemId != kind) continue;
      out = v;
      return true;
    }
  }
  // Just the kind is reset; the other fields of out keep what the caller had in them, so test the
  // answer before using them.
  out.dataItemId = MEAS_VALUE_KIND_NONE;
  return false;
}

// An age outranks a heart rate, and a heart rate outranks the main type, whatever the order of the
// entries. A float main value with a second heart-rate entry gives MEAS_VALUE_HR, and adding an
// age makes it MEAS_VALUE_OB. Otherwise the main entry's data type itself serves as the answer.
int32_t GetValueKind(const HUnivMeasData& record) {
  if (record.values.empty()) return MEAS_VALUE_NONE;
  int32_t mainType = MEAS_VALUE_NONE;
  bool heartRate = false;
  for (const HResultDataItem& v : record.values) {
    if (v.dataItemId == MEAS_VALUE_KIND_GA) return MEAS_VALUE_OB;
    if (v.dataItemId == MEAS_VALUE_KIND_HR_SECOND) heartRate = true;
    if (v.dataItemId == MEAS_VALUE_KIND_MAIN) mainType = v.dataType;
  }
  return heartRate ? MEAS_VALUE_HR : mainType;
}

std::unique_ptr<HMeasValue> MakePlainValue(const HUnivMeasData& record) {
  for (const HResultDataItem& v : record.values) {
    // The first main entry decides, even if its type gives null; later ones are not tried. An
    // empty list gives null, whereas an empty text still gives a value.
    if (v.dataItemId != MEAS_VALUE_KIND_MAIN) continue;
    switch (v.dataType) {
      case MEAS_TYPE_FLOAT:
        return std::make_unique<HFloatMeasValue>(v.number);
      case MEAS_TYPE_INT:
        return std::make_unique<HIntMeasValue>(v.integer);
      case MEAS_TYPE_DATE:
        return std::make_unique<HDateMeasValue>(HDate(v.integer));
      case MEAS_TYPE_INT_ARRAY:
        if (v.text.empty()) return nullptr;
        return std::make_unique<HIntArrayMeasValue>(v.text.c_str(), static_cast<int32_t>(v.text.size()));
      case MEAS_TYPE_TEXT:
        return std::make_unique<HStrValue>(v.text.c_str());
      default:
        return nullptr;
    }
  }
  return nullptr;
}

std::unique_ptr<HMeasValue> MakeHeartRateValue(const HUnivMeasData& record) {
  HRPair pair;
  for (const HResultDataItem& v : record.values) {
    if (v.dataItemId == MEAS_VALUE_KIND_MAIN) pair.rate = v.integer;
    if (v.dataItemId == MEAS_VALUE_KIND_HR_SECOND) pair.cycles = v.integer & 0xFFFF;
  }
  return std::make_unique<HHRValueMeasValue>(pair);
}

std::unique_ptr<HMeasValue> MakeMeasValue(const HUnivMeasData& record, int32_t kind) {
  if (kind == MEAS_VALUE_HR) return MakeHeartRateValue(record);
  // The limit check stays off on this path, so the second value does not get state 0 here. A
  // caller who wants it calls MakeOBDataValue directly.
  if (kind == MEAS_VALUE_OB) return MakeOBDataValue(record);
  return MakePlainValue(record);
}

std::unique_ptr<HMeasValue> MakeMeasValue(const HUnivMeasData& record) {
  return MakeMeasValue(record, GetValueKind(record));
}

bool FindRowByKind(const std::vector<HMeasRowData>& rows, HMeasRowData& out, int32_t kind) {
  for (const HMeasRowData& row : rows) {
    if (row.dataItemId != kind) continue;
    out = row;
    return true;
  }
  out.dataItemId = MEAS_VALUE_KIND_NONE;
  return false;
}
