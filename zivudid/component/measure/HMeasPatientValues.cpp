/*
 * Reads and writes patient records by two routes: callbacks installed as a bridge, and a
 * measurement database, or the current data store when the caller passes none. The pressure
 * functions use the second route and change a record by reading it whole and writing it back. The
 * rest fetches stored integers per item and works out the body surface area from a record's weight
 * and species.
 */
#include "zivudid/component/measure/HMeasPatientValues.h"

#include "zivudid/component/measure/HDBInterface.h"
#include "zivudid/component/measure/HMeasRowData.h"
#include "zivudid/component/measure/model/HMeasQualifier.h"
#include "zivudid/framework/commontool/pictures/HToolkitValues.h"

namespace {
constexpr int32_t kSquareMetres = 2000;

HMeasPatientRecordBridge& Bridge() {
  static HMeasPatientRecordBridge bridge;
  return bridge;
}
}  // namespace

// Replaces the whole bridge, so a callback left empty in the new one stops answering even if the
// old one had it.
void SetMeasPatientRecordBridge(HMeasPatientRecordBridge bridge) { Bridge() = std::move(bridge); }

// An empty callback tests false, so before a bridge is installed this answers false and leaves out
// untouched.
bool GetCurrentPatientData(HMeasPatientData& out) { return Bridge().readCurrent && Bridge().readCurrent(out); }

bool SavePatientData(const HMeasPatientData& record) { return Bridge().writeCurrent && Bridge().writeCurrent(record); }

namespace {
HMeasPatientData& OwnRecord() {
  static HMeasPatientData own;
  return own;
}
}  // namespace

const HMeasPatientData& OwnPatientData() { return OwnRecord(); }

bool SaveOwnPatientData(const HMeasPatientData& record) {
  // The own copy changes even when the bridge cannot write it; the result speaks only for that
  // write.
  OwnRecord() = record;
  return SavePatientData(OwnRecord());
}

bool GetPatientDataOfSeries(int32_t seriesKey, HMeasPatientData& out) {
  return Bridge().readSeries && Bridge().readSeries(seriesKey, out);
}

void ReleaseMeasDataSourceHolder() { GetMeasDataSourceHolder().DeleteHeld(); }

HDataBase* GetMeasDataStore() {
  HMeasPatientInfoAccessor* accessor = GetMeasDataSourceHolder().Get();
  return accessor ? accessor->GetMeasDataStore() : nullptr;
}

// True means there was a source to ask, not that it held a patient's values. A given database
// takes precedence over the store.
bool ReadPatientRecordFrom(HDBInterface* database, MeasResultDesc& record) {
  if (database) {
    database->GetPatientData(&record);
    return true;
  }
  HDataBase* store = GetMeasDataStore();
  if (!store) return false;
  store->GetPatientData(record);
  return true;
}

bool ReadFromDatabase(HDBInterface* database, HMeasPatientData& record) {
  if (!database) return false;
  database->GetPatientData(&record);
  return true;
}

bool ExamOperation4(std::vector<HMeasRowData>& rows) {
  HDataBase* store = GetMeasDataStore();
  return store && store->ReadRows(rows);
}

bool WritePatientRecord(HDBInterface* database, const MeasResultDesc& record) {
  if (database) return database->SetPatientData(&record);
  HDataBase* store = GetMeasDataStore();
  if (!store) return false;
  // The store's write is not checked, so this route answers true whenever a store exists.
  store->SetPatientData(record);
  return true;
}

bool ReadPatientRAP(int32_t, int32_t& value, int32_t& unit, HDBInterface* database) {
  MeasResultDesc record;
  if (!ReadPatientRecordFrom(database, record)) return false;
  value = record.raPress;
  unit = record.raPressUnit;
  return true;
}

void SetReportValueFromPatientData(HReportValueRecord& record, int32_t itemId) {
  int32_t value = -1, unit = 0;
  // A failed read and a stored -1 are treated alike: both mark the record as not valid. A usable
  // value leaves the valid flag as the caller set it.
  if (!ReadPatientRAP(itemId, value, unit, nullptr)) value = -1;
  if (value == -1) {
    record.valid = 0;
    return;
  }
  if (!record.value) return;
  if (record.value->type == MEAS_VALUE_FLOAT) record.value->SetFloat(static_cast<float>(value));
  if (record.value->type == MEAS_VALUE_INT) record.value->SetInt(value);
}

bool StorePatientRAP(int32_t, int32_t value, HDBInterface* database) {
  MeasResultDesc record;
  // The record is read first so that writing it back keeps its other fields, the pressure's unit
  // among them.
  if (!ReadPatientRecordFrom(database, record)) return false;
  record.raPress = value;
  const bool written = WritePatientRecord(database, record);
  // The current exam keeps the pressure too, when the caller wrote another
  // exam's record (a stored exam's report or worksheet).
  if (database) {
    MeasResultDesc own;
    if (ReadPatientRecordFrom(nullptr, own)) {
      own.raPress = value;
      WritePatientRecord(nullptr, own);
    }
  }
  // Speaks for the caller's target only; whether the copy to the current exam succeeded is not
  // reported.
  return written;
}

void ReadItemIntValues(std::vector<std::pair<int32_t, int32_t>>& items, HDBInterface* database, int32_t fetus) {
  if (!database) return;
  HMeasQualifier q;
  // Fetus 0 leaves the qualifier's fetus at its default.
  if (fetus != 0) q.SetFetus(fetus);
  for (auto& [item, value] : items) {
    // Made anew for each item, so a missing result gives 0 rather than the previous item's value.
    // A caller cannot tell that from a stored 0.
    HDBIntData stored;
    if (database->HasResult(item, MEAS_RESULT_LAST, &q)) database->GetIntData(item, MEAS_RESULT_LAST, &stored, &q);
    value = stored.IsSet() ? stored.value : 0;
  }
}

void ComputeBSAData(HDBFloatData& out, const MeasResultDesc& record) {
  // Cleared first, so each early return hands back an empty value instead of an old area. A weight
  // of 0 passes the first check and is left to the area test.
  out = HDBFloatData();
  if (record.weight < 0) return;
  const float area = CalcBodySurfaceArea(record.weight, record.weightUnit, record.species);
  if (area <= 0) return;
  out.value = area;
  out.unit = kSquareMetres;
  out.state = 2;
}
