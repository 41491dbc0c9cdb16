#include "zivudid/component/measure/runtime/HMeasControllerDataHandler.h"

#include <iterator>

#include "zivudid/component/measure/HMeasValue.h"
#include "zivudid/component/measure/HMeasDefHelpers.h"

void HHIPMeasControllerDataHandler::Adjust(HUnivMeasData& record) {
  if (!record.assigned || record.values.empty() || record.itemId != kHipTypeItem) return;
  HResultDataItem& entry = record.values.front();
  static const char* const kTypes[] = {nullptr, "I", "IIa", "IIb", "IIc", "IId", "III", nullptr, nullptr, "?????"};
  const int32_t type = entry.integer;
  if (type >= 0 && type < static_cast<int32_t>(std::size(kTypes)) && kTypes[type]) entry.text = kTypes[type];
  entry.valid = MEAS_STATE_VALID;
  entry.dataType = MEAS_TYPE_TEXT;
}

std::unique_ptr<HMeasControllerDataHandler> CreateMeasControllerDataHandler(int32_t operationId) {
  if (IsHipOperation(operationId)) return std::make_unique<HHIPMeasControllerDataHandler>();
  return std::make_unique<HMeasControllerDataHandler>();
}

bool FindValueEntry(const HUnivMeasData& record, HResultDataItem& out, int32_t kind) {
  if (record.assigned) {
    for (const HResultDataItem& v : record.values) {
      if (v.dataItemId != kind) continue;
      out = v;
      return true;
    }
  }
  out.dataItemId = MEAS_VALUE_KIND_NONE;
  return false;
}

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
