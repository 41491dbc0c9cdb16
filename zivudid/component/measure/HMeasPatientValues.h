#pragma once
// The patient values and stored item values the measurement code reads and
// writes without knowing the patient manager: through an exam's database
// interface when the caller has one, else through the data store of the
// current exam that the installed patient accessor names.
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "zivudid/component/measure/HMeasValue.h"
#include "zivudid/component/measure/HPatientData.h"
#include "zivudid/component/measure/presets/HMeasInterfaces.h"

class HDBInterface;
struct HDBFloatData;
struct HMeasRowData;

using HMeasDataSourceHolder = HInterfaceHolder<HMeasPatientInfoAccessor>;
// Deletes the installed accessor; the holder is empty again.
void ReleaseMeasDataSourceHolder();
// The installed accessor's data store of the current exam; null without
// either.
HDataBase* GetMeasDataStore();

// The patient record through the interface, else through the data store;
// false when neither is there (the record is left as it was).
bool ReadPatientRecordFrom(HDBInterface* database, MeasResultDesc& record);
bool WritePatientRecord(HDBInterface* database, const MeasResultDesc& record);
// The patient record an exam's interface holds; false without one.
bool ReadFromDatabase(HDBInterface* database, HMeasPatientData& record);
// The current exam's rows of the key the list's first row names (item,
// qualifier, repetition), as its measurement store reads them; false
// without a store or a key.
bool ExamOperation4(std::vector<HMeasRowData>& rows);

// The right atrial pressure and its unit (the item is not read); false
// without a record to read it from.
bool ReadPatientRAP(int32_t item, int32_t& value, int32_t& unit, HDBInterface* database);
// Sets the pressure (its unit stays) where it was read from, and in the
// current exam's own record when that is another.
bool StorePatientRAP(int32_t item, int32_t value, HDBInterface* database);

// A value of a report cell as the report and result screens keep it:
// whether it counts, the qualifier's (slot type, value) pairs it was read
// under, its value and the repetition its inputs are read at.
struct HReportValueRecord {
  uint8_t valid = 1;
  std::vector<std::pair<int32_t, int32_t>> qualifierSlots;
  std::unique_ptr<HMeasValue> value;
  int32_t bindingIndex = 0;
};
// A report cell whose item is the pressure the current exam's patient data
// keep: a float or integer value takes it; none kept (-1, or no exam) and
// the cell does not count. Values of other types stay as they are.
void SetReportValueFromPatientData(HReportValueRecord& record, int32_t itemId);

// Each pair's value becomes the stored integer of its item (the value an
// entry keeps last), for that fetus when fetus is not 0; 0 when none is
// stored. Nothing without a database.
void ReadItemIntValues(std::vector<std::pair<int32_t, int32_t>>& items, HDBInterface* database, int32_t fetus);

// The body surface area from the record's weight and species, in m²
// (unit 2000), set only when above 0.
void ComputeBSAData(HDBFloatData& out, const MeasResultDesc& record);

// The patient manager's records as the measurement package receives them:
// the current exam's, one written back for the current exam to take over,
// and a stored exam's by its series key. The application installs the
// copies (the patient manager lies above this package); without them each
// answers false and the record is left as it was.
struct HMeasPatientRecordBridge {
  std::function<bool(HMeasPatientData&)> readCurrent;
  std::function<bool(const HMeasPatientData&)> writeCurrent;
  std::function<bool(int32_t seriesKey, HMeasPatientData&)> readSeries;
};
void SetMeasPatientRecordBridge(HMeasPatientRecordBridge bridge);
bool GetCurrentPatientData(HMeasPatientData& out);
bool SavePatientData(const HMeasPatientData& record);
// The same through the record the accessor keeps of its own: the record
// stays kept after it is handed on (the last one saved).
bool SaveOwnPatientData(const HMeasPatientData& record);
const HMeasPatientData& OwnPatientData();
bool GetPatientDataOfSeries(int32_t seriesKey, HMeasPatientData& out);
// The accessor's names of the same: a stored exam's record by its series
// key, and the current exam's record written back.
inline bool ReadArchivePatientInfo(int32_t seriesKey, HMeasPatientData& out) {
  return GetPatientDataOfSeries(seriesKey, out);
}
inline bool WritePatientInfo(const HMeasPatientData& record) { return SavePatientData(record); }
