/*
 * Reads and writes the measured values of an exam through a data strategy, with the rows of the
 * latest item or GUID query held in m_cache. A typical getter loads the rows of one item and
 * qualifier, then picks one by result code and slot. Gestational age, its deviation and the due
 * date are worked out on demand and appended to the cached rows, not stored. The value writers
 * fill a record and clear the cache before handing it on, while the deletions clear it afterwards.
 * Row indexes and pointers therefore hold only until the next query or write. Patient getters take
 * a fresh record from the strategy instead.
 */
#include "zivudid/component/measure/HDBInterface.h"

#include <algorithm>
#include <cmath>

#include "zivudid/component/measure/HMeasRowCursor.h"
#include "zivudid/component/measure/HPatientData.h"
#include "zivudid/component/measure/HObDating.h"
#include "src/kernel/HFormulaCalculator.h"
#include "zivudid/component/measure/model/HCompositeGaItems.h"
#include "zivudid/component/measure/model/HGACalculator.h"
#include "zivudid/component/measure/model/HGestation.h"
#include "zivudid/component/measure/model/HMeasPoolDefEx.h"
#include "zivudid/component/measure/HMeasDefaultQualifiers.h"
#include "zivudid/component/measure/model/HMeasQualifier.h"
#include "zivudid/component/measure/model/HObAuthors.h"
#include "zivudid/framework/commontool/HStringList.h"
#include "zivudid/framework/commontool/HUnits.h"
#include "zivudid/framework/commontool/pictures/HToolkitValues.h"

namespace {
// The getters of a single text cut it to this length, and so does the writer of the note.
constexpr size_t kMaxText = 1024;

std::string TextOf(HMeasQualifier* q) { return q ? q->GetText() : std::string(); }
// The key an item's value is kept under: its qualifier with the default
// slots the item carries and the qualifier lacks.
std::string KeyOf(int32_t item, HMeasQualifier* q) { return CompleteQualifierText(item, TextOf(q).c_str()); }

const HBaseMeasItemDefEx* DefOf(int32_t item) { return HMeasPoolDefEx::GetInstance()->FindItemDef(item); }

// Item 113310 joins the single-value items here, which lowers its result limit from 3 to 1.
bool IsSingleResultItem(int32_t item) { return IsSingleValueItem(item) || item == 113310; }

// The item an exam's note is kept under.
constexpr int32_t kNoteItem = 19999;

// A GA that lies inside the gestation length of the exam's species.
bool IsValidGaFor(int32_t ga, int32_t species) { return ga >= 1 && ga <= GestationDaysForSpecies(species); }
}  // namespace

// The second argument is ignored.
HDBInterface::HDBInterface(HDataBase* database, int32_t)
    : m_strategy(std::make_unique<HDataBaseDataStrategy>(database)),
      m_patient(std::make_unique<HPatientBasicInfoData>(0)) {}

HDBInterface::HDBInterface(std::unique_ptr<HDataStrategy> strategy)
    : m_strategy(std::move(strategy)), m_patient(std::make_unique<HPatientBasicInfoData>(0)) {
  // A null strategy is replaced by one over no database, so m_strategy is set after either
  // constructor and the methods use it without a test.
  if (!m_strategy) m_strategy = std::make_unique<HDataBaseDataStrategy>(nullptr);
}

HDBInterface::~HDBInterface() = default;

// ------------------------------------------------------------- cache

void HDBInterface::ClearRowCache() {
  // The key is reset together with the rows; left in place, it would make the next read of the
  // same item answer from an emptied cache.
  m_cache.clear();
  m_cacheKind = CACHE_NONE;
  m_cacheItem = -1;
  m_cacheKey.clear();
}

// Loads the rows of one item and qualifier into m_cache and tells whether there are any. The key
// names no result number, so callers select by code and slot afterwards. Age and due-date rows
// appended later stay with these rows until the cache is cleared.
bool HDBInterface::ReadItemRows(int32_t item, HMeasQualifier* q) {
  const std::string text = KeyOf(item, q);
  // Keyed by the kind of query and its key, not by the first cached row: an
  // item without rows is asked again, and a GUID query never answers for an
  // item query.
  if (m_cacheKind == CACHE_ITEM && m_cacheItem == item && m_cacheKey == text) return !m_cache.empty();
  ClearRowCache();
  HMeasRowData key;
  key.category = GetItemCategory(item);
  key.dataId = item;
  key.qualifier = text;
  // The key goes in as the single row, and the read puts the found rows in its place.
  m_cache.push_back(key);
  ++m_queries;
  const bool found = m_strategy->ReadRows(m_cache);
  // A failed read may leave the key row behind, which would look like a result. The empty cache is
  // then remembered under its key: the same question is answered false without a new query until
  // the cache is cleared.
  if (!found) m_cache.clear();
  m_cacheKind = CACHE_ITEM;
  m_cacheItem = item;
  m_cacheKey = text;
  return found;
}

// The GUID counterpart of ReadItemRows: a null GUID equals an empty one, the middle argument is
// ignored and no qualifier takes part.
bool HDBInterface::ReadGuidRows(int32_t item, int32_t, const char* guid) {
  const std::string text = guid ? guid : "";
  if (m_cacheKind == CACHE_GUID && m_cacheItem == item && m_cacheKey == text) return !m_cache.empty();
  ClearRowCache();
  HMeasRowData key;
  key.dataId = item;
  key.measGuid = text;
  m_cache.push_back(key);
  ++m_queries;
  const bool found = m_strategy->ReadRowsById(m_cache);
  if (!found) m_cache.clear();
  m_cacheKind = CACHE_GUID;
  m_cacheItem = item;
  m_cacheKey = text;
  return found;
}

// Any code but the default passes unchanged. The default survives on a live strategy and becomes
// the last result otherwise.
int32_t HDBInterface::ResolveSelectCode(int32_t code) const {
  if (code != MEAS_RESULT_DEFAULT) return code;
  return m_strategy->IsLive() ? MEAS_RESULT_DEFAULT : MEAS_RESULT_LAST;
}

// Translates a code for the age and due-date getters. An item without a definition has kind 0 and
// is not readable.
int32_t HDBInterface::KindCode(int32_t item, int32_t code, bool* readable) const {
  const HBaseMeasItemDefEx* def = DefOf(item);
  const int32_t kind = def ? def->GetType() : 0;
  *readable = (kind & (MEAS_KIND_MEASURE | MEAS_KIND_CALC)) != 0;
  // An item flagged as both measured and calculated is treated as measured.
  if (kind & MEAS_KIND_MEASURE) return ResolveSelectCode(code);
  return CalcItemCode(code);
}

// Looks only at the rows already cached, so ReadItemRows must have run for the item; a negative
// index means no such row.
int32_t HDBInterface::FindRow(int32_t code, int32_t slot) {
  return HMeasRowCursor(&m_cache).IndexOf(code, slot);
}

// Uses the cursor's own selection instead of IndexOf, again on the cached rows, and gives -1 when
// that finds nothing.
int32_t HDBInterface::SelectRow(int32_t code, int32_t slot) {
  HMeasRowCursor cursor(&m_cache);
  return cursor.FindRow(code, slot) ? cursor.GetPos() : -1;
}

// A row of any slot counts, as long as its result number equals the resolved code.
bool HDBInterface::HasResult(int32_t item, int32_t code, HMeasQualifier* q) {
  if (!ReadItemRows(item, q)) return false;
  const int32_t c = ResolveSelectCode(code);
  return std::any_of(m_cache.begin(), m_cache.end(), [&](const HMeasRowData& r) { return r.resultNo == c; });
}

// Asks the strategy directly and leaves the cache alone. The last result is tried as a second
// step, and just for callers that ask for it.
bool HDBInterface::HasItemValue(int32_t item, HMeasQualifier* q, HItemValueRows rows) {
  HMeasDBRowKey key;
  key.dataId = item;
  key.qualifier = KeyOf(item, q);
  if (m_strategy->HasRows(key)) return true;
  if (rows != MEAS_ROWS_WITH_LAST) return false;
  key.resultNo = MEAS_RESULT_LAST;
  return m_strategy->HasRows(key);
}

// ------------------------------------------------------------- reads

const HMeasRowData* HDBInterface::ReadSelected(HDBData* out, int32_t item, int32_t code, HMeasQualifier* q,
                                               int32_t slot) {
  // The common path of the typed getters. Without a matching row the state becomes 0 and unit and
  // value keep what the caller had in them, so the state has to be checked first.
  const int32_t i = ReadItemRows(item, q) ? SelectRow(ResolveSelectCode(code), slot) : -1;
  if (i < 0) {
    out->state = 0;
    return nullptr;
  }
  // The state is the row's own valid flag, so a row can be found and still report 0.
  out->state = m_cache[i].valid;
  out->unit = m_cache[i].unit;
  // Points into m_cache: the caller must copy what it needs before the next query.
  return &m_cache[i];
}

void HDBInterface::GetFloatData(HDBFloatData* out, int32_t item, int32_t code, HMeasQualifier* q) {
  if (const HMeasRowData* r = ReadSelected(out, item, code, q, MEAS_SLOT_MAIN)) out->value = r->number;
}

void HDBInterface::GetIntDataWithUnit(HDBIntData* out, int32_t item, int32_t code, HMeasQualifier* q) {
  if (const HMeasRowData* r = ReadSelected(out, item, code, q, MEAS_SLOT_MAIN)) out->value = r->integer;
}

void HDBInterface::GetIntData(int32_t item, int32_t code, HDBIntData* out, HMeasQualifier* q) {
  GetIntDataWithUnit(out, item, code, q);
  // Replaces the stored unit by the plain one; GetIntDataWithUnit keeps it.
  if (out->state) out->unit = 13000;
}

void HDBInterface::GetStrData(int32_t item, int32_t code, HDBStrData* out, HMeasQualifier* q) {
  if (const HMeasRowData* r = ReadSelected(out, item, code, q, MEAS_SLOT_MAIN)) {
    out->unit = 13000;
    out->value = r->value.substr(0, kMaxText);
  }
}

// Reads the companion value that SetHRDataEx stores beside the main one.
void HDBInterface::GetSecondIntData(HDBIntData* out, int32_t item, int32_t code, HMeasQualifier* q) {
  if (const HMeasRowData* r = ReadSelected(out, item, code, q, MEAS_SLOT_SECOND)) out->value = r->integer;
}

void HDBInterface::GetFloatListData(int32_t item, int32_t code, HDBFloatListData* out, HMeasQualifier* q) {
  if (const HMeasRowData* r = ReadSelected(out, item, code, q, MEAS_SLOT_MAIN)) {
    // Emptied only once a row is found; on a miss the caller's old list stays.
    out->values.clear();
    ParseValueList(r->value, out->values);
  }
}

// Joins the texts kept under the empty GUID with line breaks: "a" and "b" give "a\nb". Returns 3
// when there were rows, and 0 with out untouched otherwise.
int32_t HDBInterface::GetJoinedText(int32_t item, std::string& out) {
  if (!ReadGuidRows(item, 0, "")) return 0;
  out.clear();
  for (size_t i = 0; i < m_cache.size(); ++i) out += (i ? "\n" : "") + m_cache[i].value;
  return 3;
}

// Takes the first row when the GUID has several.
void HDBInterface::GetGuidText(int32_t item, int32_t ignored, HDBStrData* out, const char* guid) {
  if (!ReadGuidRows(item, ignored, guid)) {
    out->state = 0;
    return;
  }
  out->state = 3;
  out->value = m_cache.front().value.substr(0, kMaxText);
}

// The note is read where SetNoteText keeps it, the item's text row: a read
// of its main value would never find it.
void HDBInterface::GetNoteText(HDBStrData* out) { GetGuidText(kNoteItem, 0, out, nullptr); }

// A direct question to the strategy for one exact result number; neither the cache nor
// ResolveSelectCode is involved.
bool HDBInterface::HasResultNo(int32_t item, int32_t resultNo, HMeasQualifier* q) {
  HMeasDBRowKey key;
  key.dataId = item;
  key.qualifier = KeyOf(item, q);
  key.resultNo = resultNo;
  return m_strategy->HasRows(key);
}

int32_t HDBInterface::GetResultLimit(int32_t item) { return IsSingleResultItem(item) ? 1 : 3; }

// Calculated items know two codes here: the default turns into the last result, and everything
// else into the average.
int32_t HDBInterface::CalcItemCode(int32_t code) { return code == MEAS_RESULT_DEFAULT ? MEAS_RESULT_LAST : MEAS_RESULT_AVG; }

void HDBInterface::GetExamDateTime(HDBDateTimeData* out) const {
  MeasPatientInfo info;
  m_strategy->GetPatientData(info);
  MsToDateTime(info.studyDateTime, out->value);
  out->state = 3;
}

void HDBInterface::GetStoredText(int32_t item, HDBStrData* out, const std::string& groupKey) {
  if (!out) return;
  out->state = 0;
  // The texts are no measured values: they are read by their item, which
  // the reading of measured rows leaves out.
  std::vector<HMeasRowData> rows(1);
  rows.front().dataId = item;
  if (!m_strategy->ReadRowsById(rows)) return;
  // The first valid setting row with the right slot and group key wins. The rows are held locally,
  // so the cached item is not disturbed; without a match the state stays at the 0 set above.
  for (const HMeasRowData& row : rows)
    if (row.dataId == item && row.dataItemId == kMeasStoredTextSlot && row.qualifier == groupKey &&
        row.resultNo == MEAS_RESULT_SETTING && row.valid != 0) {
      out->state = 2;
      out->unit = 13000;
      out->value = row.value.substr(0, kMaxText);
      return;
    }
}

void HDBInterface::GetSelectMethodData(HDBIntData* out, int32_t item, HMeasQualifier* q) {
  if (!ReadItemRows(item, q)) {
    out->state = 0;
    return;
  }
  // The selection method is a row of its own slot among the item's rows, so the query that loads
  // the values brings it along.
  for (const HMeasRowData& r : m_cache)
    if (r.dataItemId == MEAS_SLOT_SELECTION) {
      out->state = 2;
      out->unit = 13000;
      out->value = r.integer;
      return;
    }
  out->state = 0;
}

void HDBInterface::GetScanMode(int32_t* out, int32_t item, int32_t code, HMeasQualifier* q) {
  const int32_t i = ReadItemRows(item, q) ? SelectRow(ResolveSelectCode(code), 0) : -1;
  *out = i < 0 ? -1 : m_cache[i].scanMode;
}

bool HDBInterface::IsEdited(int32_t item, int32_t code, HMeasQualifier* q) {
  if (!ReadItemRows(item, q)) return false;
  // The code is used as given here, without ResolveSelectCode.
  const int32_t i = FindRow(code, 0);
  return i >= 0 && m_cache[i].edit != 0;
}

int32_t HDBInterface::GetDataType(int32_t item, HMeasQualifier* q) {
  if (!ReadItemRows(item, q)) return MEAS_TYPE_NONE;
  // Rows with a result number below MEAS_RESULT_LAST are passed over; the first of the others
  // decides.
  for (const HMeasRowData& r : m_cache)
    if (r.resultNo >= MEAS_RESULT_LAST) return r.dataType;
  return MEAS_TYPE_NONE;
}

int32_t HDBInterface::GetItemCategory(int32_t item) const {
  const HBaseMeasItemDefEx* def = DefOf(item);
  // 18 is the category of an item without a definition.
  return def ? def->GetProperty(MEAS_PROP_PACKAGE) : 18;
}

// Counts from the cached rows, so the item must have been read just before, as the three methods
// below do.
HMeasValueSlots HDBInterface::UsedSlots(int32_t item) {
  HMeasValueSlots slots;
  HMeasRowCursor(&m_cache).CollectIndexes(slots, GetResultLimit(item));
  return slots;
}

// An item without rows starts at result number 0, here and in the two methods below.
int32_t HDBInterface::GetUnusedResultNo(int32_t item, HMeasQualifier* q) {
  return ReadItemRows(item, q) ? UsedSlots(item).FirstUnusedSlot() : 0;
}

int32_t HDBInterface::GetNextResultNo(int32_t item, HMeasQualifier* q) {
  return ReadItemRows(item, q) ? UsedSlots(item).NextSlot() : 0;
}

int32_t HDBInterface::GetLastResultNo(int32_t item, HMeasQualifier* q) {
  return ReadItemRows(item, q) ? UsedSlots(item).LastSlot() : 0;
}

int32_t HDBInterface::GetSelectMode(int32_t item, HMeasQualifier* q) { return m_strategy->GetSelectMode(item, KeyOf(item, q)); }

HDBManage* HDBInterface::GetDatabaseEngine() const { return m_strategy->GetDatabaseEngine(); }

// ----------------------------------------------------------- writers

bool HDBInterface::Write(HMeasResultRecord& record) {
  // Dropped before the write, so that neither the old values nor ages derived from them can answer
  // a later read, whatever the write returns.
  ClearRowCache();
  return m_strategy->WriteRow(record, true);
}

namespace {

// A writer's record: one value of the item under its result number, stored
// while the value's state is set and removed when it is clear.
template <typename Value>
HMeasResultRecord OneValue(int32_t category, int32_t item, int32_t resultNo, HMeasQualifier* q, const Value& value,
                           int32_t slot, int32_t type, HResultDataItem& entry) {
  // The entry goes back through the reference instead of into record.items, because the caller
  // still has to put the value in. Each writer pushes it afterwards; a record passed on without
  // that step would have no item.
  HMeasResultRecord record;
  record.category = category;
  record.dataId = item;
  record.resultNo = resultNo;
  record.store = value.state != 0;
  record.qualifier = KeyOf(item, q);
  entry.dataItemId = slot;
  entry.dataType = type;
  entry.unit = value.unit;
  entry.valid = value.state;
  return record;
}

}  // namespace

bool HDBInterface::SetFloatDataEx(HDBFloatData* value, int32_t item, int32_t resultNo, HMeasQualifier* q, bool edit,
                                  int32_t scanMode) {
  HResultDataItem entry;
  HMeasResultRecord record =
      OneValue(GetItemCategory(item), item, resultNo, q, *value, MEAS_SLOT_MAIN, MEAS_TYPE_FLOAT, entry);
  record.edit = edit ? 1 : 0;
  record.scanMode = scanMode;
  // push_back copies the entry, so the value has to be in place before it.
  entry.number = value->value;
  record.items.push_back(entry);
  return Write(record);
}

bool HDBInterface::SetFloatData(HDBFloatData* value, int32_t item, int32_t resultNo, HMeasQualifier* q) {
  // A plain write is marked as not edited and carries -1 as its scan mode.
  return SetFloatDataEx(value, item, resultNo, q, false, -1);
}

bool HDBInterface::SetIntSlotData(HDBIntData* value, int32_t item, int32_t resultNo, int32_t slot, HMeasQualifier* q) {
  HResultDataItem entry;
  HMeasResultRecord record = OneValue(GetItemCategory(item), item, resultNo, q, *value, slot, MEAS_TYPE_INT, entry);
  entry.integer = value->value;
  // The integer is stored as a float too, so that GetFloatData finds it in the same row.
  entry.number = static_cast<float>(value->value);
  record.items.push_back(entry);
  return Write(record);
}

bool HDBInterface::SetStrData(HDBStrData* value, int32_t item, int32_t resultNo, HMeasQualifier* q) {
  HResultDataItem entry;
  HMeasResultRecord record =
      OneValue(GetItemCategory(item), item, resultNo, q, *value, MEAS_SLOT_MAIN, MEAS_TYPE_TEXT, entry);
  entry.text = value->value;
  record.items.push_back(entry);
  return Write(record);
}

bool HDBInterface::SetHRDataEx(HDBHRData* value, int32_t item, int32_t resultNo, HMeasQualifier* q, bool edit,
                               int32_t scanMode) {
  HResultDataItem entry;
  HMeasResultRecord record =
      OneValue(GetItemCategory(item), item, resultNo, q, *value, MEAS_SLOT_MAIN, MEAS_TYPE_INT, entry);
  record.edit = edit ? 1 : 0;
  record.scanMode = scanMode;
  entry.integer = value->value;
  entry.number = static_cast<float>(value->value);
  record.items.push_back(entry);
  // A second value of zero or less is left out. With 72 and 75 the record holds two items, 72 in
  // the main slot and 75 in the second; with 72 and 0 it holds just the first. The entry is
  // reused, so its type, unit and state are the same for both.
  if (value->second > 0) {
    entry.dataItemId = MEAS_SLOT_SECOND;
    entry.integer = value->second;
    entry.number = static_cast<float>(value->second);
    record.items.push_back(entry);
  }
  return Write(record);
}

bool HDBInterface::SetHRData(HDBHRData* value, int32_t item, int32_t resultNo, HMeasQualifier* q) {
  return SetHRDataEx(value, item, resultNo, q, false, -1);
}

bool HDBInterface::SetFloatListData(HDBFloatListData* value, int32_t item, int32_t resultNo, HMeasQualifier* q) {
  HResultDataItem entry;
  HMeasResultRecord record =
      OneValue(GetItemCategory(item), item, resultNo, q, *value, MEAS_SLOT_MAIN, MEAS_TYPE_FLOAT_ARRAY, entry);
  // The list is kept as text, which GetFloatListData parses back into numbers.
  entry.text = FloatListToText(value->values);
  record.items.push_back(entry);
  return Write(record);
}

bool HDBInterface::SetGuidText(HDBStrData* value, int32_t item, const char* guid) {
  // This path ends in SaveGuidRow and not in Write, so it has to clear the cache itself.
  ClearRowCache();
  HMeasResultRecord record;
  record.category = GetItemCategory(item);
  record.dataId = item;
  record.measGuid = guid ? guid : "";
  record.store = value->state != 0;
  HResultDataItem entry;
  entry.dataItemId = MEAS_SLOT_TEXT;
  entry.dataType = MEAS_TYPE_TEXT;
  entry.unit = value->unit;
  entry.valid = value->state;
  entry.text = value->value;
  record.items.push_back(entry);
  return m_strategy->SaveGuidRow(record);
}

bool HDBInterface::SetNoteText(const std::string& text) {
  HDBStrData note;
  // With the state fixed at 2, an empty text is also passed on as one to store, not as a removal.
  note.state = 2;
  note.unit = 13000;
  note.value = text.substr(0, kMaxText);
  return SetGuidText(&note, kNoteItem, nullptr);
}

bool HDBInterface::DeleteResult(int32_t item, int32_t resultNo, HMeasQualifier* q) {
  // Negative numbers are codes, such as -8 for no selection, and do not name a stored result.
  if (resultNo < 0) return false;
  HMeasResultRecord record;
  record.category = GetItemCategory(item);
  record.dataId = item;
  record.resultNo = resultNo;
  // With store off, the same write path removes the result; no item has to be added.
  record.store = false;
  record.qualifier = KeyOf(item, q);
  return Write(record);
}

int32_t HDBInterface::GetLastStoredResultNo() const { return m_strategy->GetLastStoredResultNo(); }

// Removes the item's main and second values, and for four left-ventricle lengths the value derived
// from them.
void HDBInterface::DeleteItemValues(int32_t item, HMeasQualifier* q) {
  auto remove = [&](int32_t id, int32_t slot) {
    HMeasDBRowKey key;
    key.dataId = id;
    key.dataItemId = slot;
    // Completed for each id anew, since the default slots depend on the item.
    key.qualifier = KeyOf(id, q);
    m_strategy->DeleteItemRows(key);
  };
  remove(item, MEAS_SLOT_MAIN);
  remove(item, MEAS_SLOT_SECOND);
  // The item after a left-ventricle length holds the value derived from it.
  if (const HBaseMeasItemDefEx* def = DefOf(item)) {
    const std::string key = def->GetIdText() ? def->GetIdText() : "";
    for (const char* lv : {".LVLd2i", ".LVLs2i", ".LVLd4i", ".LVLs4i"})
      if (key.find(lv) != std::string::npos) {
        // The derived value sits at the next item number, so the numbering of these pairs must
        // stay adjacent.
        remove(item + 1, MEAS_SLOT_MAIN);
        break;
      }
  }
  ClearRowCache();
}

// Deletes the item together with the dependents listed for it; their own dependents are not
// followed. Returns the number of items handled, not of rows removed.
int32_t HDBInterface::DeleteItem(int32_t item, HMeasQualifier* q) {
  std::vector<int32_t> items = {item};
  // Duplicates are dropped and the list ends at 100 entries, the item itself included: dependents
  // a, b, a make three items in all.
  for (int32_t d : DefaultMeasDependents(item, GetItemCategory(item)))
    if (items.size() < 100 && std::find(items.begin(), items.end(), d) == items.end()) items.push_back(d);
  for (int32_t id : items) DeleteItemValues(id, q);
  return static_cast<int32_t>(items.size());
}

void HDBInterface::DeleteCategory(const HMeasDBRowKey& key) {
  m_strategy->DeleteCategoryRows(key);
  ClearRowCache();
}

void HDBInterface::DeleteMeasurementTexts(const HMeasDBRowKey& key) {
  m_strategy->DeleteGuidRows(key);
  ClearRowCache();
}

void HDBInterface::ClearQualifierData(HMeasQualifier* q) {
  // The text is passed as it is: no item is involved whose default slots could complete it.
  m_strategy->DeleteQualifierRows(TextOf(q));
  ClearRowCache();
}

void HDBInterface::ClearAll() {
  m_strategy->DeleteAllRows();
  ClearRowCache();
}

// --------------------------------------------------------- obstetrics

void HDBInterface::GetGAAuthorData(HDBIntData* out, int32_t item, HMeasQualifier* q) {
  // The author is a setting row in its own slot, loaded with the item's values.
  const int32_t i = ReadItemRows(item, q) ? FindRow(MEAS_RESULT_SETTING, MEAS_SLOT_GA_AUTHOR) : -1;
  if (i < 0) {
    out->state = 0;
    return;
  }
  out->state = 2;
  out->unit = 13000;
  out->value = m_cache[i].integer;
}

void HDBInterface::GetFWAuthorData(HDBIntData* out, int32_t item, HMeasQualifier* q) {
  const int32_t i = ReadItemRows(item, q) ? FindRow(MEAS_RESULT_SETTING, MEAS_SLOT_FW_AUTHOR) : -1;
  if (i < 0) {
    out->state = 0;
    return;
  }
  out->state = 2;
  out->unit = 13000;
  out->value = m_cache[i].integer;
}

int32_t HDBInterface::GetExamDatePacked() const {
  MeasPatientInfo info;
  m_strategy->GetPatientData(info);
  return PackedExamDate(info);
}

// Gives the exam's calendar day without its time. A time of zero or less, or one that makes no
// valid date, gives kPackedNoDate, which callers have to test for.
int32_t PackedExamDate(const MeasPatientInfo& info) {
  if (info.studyDateTime <= 0) return kPackedNoDate;
  HDateTime when;
  MsToDateTime(info.studyDateTime, when);
  if (!when.date.IsValid()) return kPackedNoDate;
  return PackDate(when.date.GetYear(), when.date.GetMonth(), when.date.GetDay());
}

// Works from m_cacheKey, so it must run while the cache still holds the item in question. A key
// that already names a fetus gives -1.
int32_t HDBInterface::FirstFetusAuthor(int32_t item) {
  HMeasQualifier q;
  q.SetText(m_cacheKey);
  if (q.HasFetus()) return -1;
  q.SetFetus(1);
  // A separate list, because the caller goes on working with m_cache.
  std::vector<HMeasRowData> rows(1);
  rows[0].category = GetItemCategory(item);
  rows[0].dataId = item;
  rows[0].qualifier = KeyOf(item, &q);
  if (!m_strategy->ReadRows(rows)) return -1;
  for (const HMeasRowData& r : rows)
    if (r.resultNo == MEAS_RESULT_SETTING && r.dataItemId == MEAS_SLOT_GA_AUTHOR) return r.integer;
  return -1;
}

// Appends an age and a deviation row for the selected value, then the due date. The item's rows
// must be cached and the code already resolved. Without a value or an author nothing is appended,
// and the getters then report state 0.
void HDBInterface::ComputeGa(int32_t item, int32_t code) {
  const int32_t authorRow = FindRow(MEAS_RESULT_SETTING, MEAS_SLOT_GA_AUTHOR);
  const int32_t main = SelectRow(code, 0);
  if (main < 0) return;
  // A value of a per-fetus item stored without a fetus is the first fetus's
  // (the calipers store it so), and is dated by that fetus's formula.
  const int32_t authorId = authorRow >= 0 ? m_cache[authorRow].integer : FirstFetusAuthor(item);
  if (authorId == -1) return;
  MeasPatientInfo info;
  m_strategy->GetPatientData(info);
  // A copy, because appending to m_cache can move its rows and leave a reference dangling.
  const HMeasRowData source = m_cache[main];
  int32_t ga = 0;
  float sd = 0;
  // An author without a table skips the lookup and leaves an age of 0, as distinct from the -1 of
  // a lookup that failed.
  if (authorId != kNoObTable) {
    HObGaRequest request;
    request.itemId = item;
    request.tableId = authorId;
    request.value = source.number;
    request.unit = source.unit;
    // An installed calculator goes first; the built-in tables serve when there is none.
    const bool ok = GetGACalculator() ? GetGACalculator()->LookUpRowGa(request)
                                      : LookUpGaInStore(BuiltinObTableStore(), request, true);
    ga = ok ? request.gaDays : -1;
    sd = request.sd;
    // With a gestation of 280 days, an age of 300 becomes -1, as does an age of 0.
    if (!IsValidGaFor(ga, info.species)) ga = -1;
  }
  HMeasRowCursor cursor(&m_cache);
  cursor.AppendGaRow(source, code, ga);
  cursor.AppendSdRow(source, code, sd);
  DeriveEdd(code);
}

// Adds the due date from an age row that is already cached; it does not compute the age. An
// existing due date is kept, so repeated calls add nothing.
void HDBInterface::DeriveEdd(int32_t code) {
  if (FindRow(code, MEAS_SLOT_EDD) >= 0) return;
  const int32_t gaIndex = FindRow(code, MEAS_SLOT_GA);
  if (gaIndex < 0) return;
  MeasPatientInfo info;
  m_strategy->GetPatientData(info);
  const int32_t ga = m_cache[gaIndex].integer;
  const int32_t examDay = PackedDateToDay(GetExamDatePacked());
  // Neither an exam without a date nor an age of -1 or 0 gives a due date.
  if (!examDay || !IsValidGaFor(ga, info.species)) return;
  // With a gestation of 280 days and an age of 100, the due date lies 180 days after the exam.
  const int32_t edd = DayToPackedDate(examDay + GestationDaysForSpecies(info.species) - ga);
  if (edd == kMeasNoValue) return;
  // The due date carries no unit of its own here.
  const HMeasRowData gaRow = m_cache[gaIndex];
  HMeasRowCursor(&m_cache).AppendEddRow(gaRow, code, edd).unit = 13000;
}

void HDBInterface::GetGAData(HDBIntData* out, int32_t item, int32_t code, HMeasQualifier* q) {
  bool readable = false;
  const int32_t c = KindCode(item, code, &readable);
  if (!readable || !ReadItemRows(item, q)) {
    out->state = 0;
    return;
  }
  // An age row already present, stored or computed earlier, takes precedence over a new
  // computation.
  if (FindRow(c, MEAS_SLOT_GA) < 0) ComputeGa(item, c);
  // Searched again, since ComputeGa may have added the row or returned without one.
  const int32_t i = FindRow(c, MEAS_SLOT_GA);
  if (i < 0 || m_cache[i].valid == 0) {
    out->state = 0;
    return;
  }
  out->value = m_cache[i].integer;
  out->unit = m_cache[i].unit;
  // State 1 means that the value exists but could not be dated, and state 2 that the age can be
  // used. Callers that need a real age test for 2.
  out->state = out->value == -1 ? 1 : 2;
}

void HDBInterface::GetGADeviationData(HDBFloatData* out, int32_t item, int32_t code, HMeasQualifier* q) {
  bool readable = false;
  const int32_t c = KindCode(item, code, &readable);
  if (!readable || !ReadItemRows(item, q)) {
    out->state = 0;
    return;
  }
  if (FindRow(c, MEAS_SLOT_GA_SD) < 0) ComputeGa(item, c);
  const int32_t i = FindRow(c, MEAS_SLOT_GA_SD);
  if (i < 0) {
    out->state = 0;
    return;
  }
  // Unlike the age, the deviation passes on the row's own valid flag as its state.
  out->state = m_cache[i].valid;
  out->unit = m_cache[i].unit;
  out->value = m_cache[i].number;
}

void HDBInterface::GetEDDData(HDBDateData* out, int32_t item, int32_t code, HMeasQualifier* q) {
  bool readable = false;
  const int32_t c = KindCode(item, code, &readable);
  if (!readable || !ReadItemRows(item, q)) {
    out->state = 0;
    return;
  }
  // Relies on an age row already in the cache; without one and without a stored due date the
  // result is state 0.
  DeriveEdd(c);
  const int32_t i = FindRow(c, MEAS_SLOT_EDD);
  if (i < 0 || m_cache[i].valid == 0) {
    out->state = 0;
    return;
  }
  out->state = 2;
  out->unit = m_cache[i].unit;
  out->packed = m_cache[i].integer;
  out->value = HDate(PackedDateToDay(out->packed));
}

// Averages the ages of the items that could be dated, each under its own selection. Returns -1 and
// state 0 when none could, with the value left as it was.
int32_t HDBInterface::CalcAUAFromItems(HDBIntData* out, HMeasQualifier* q, const std::vector<int32_t>& items) {
  int64_t sum = 0;
  int32_t count = 0;
  for (int32_t item : items) {
    // A fetal weight's age is no age of the fetus's size.
    if (IsObTableItemId(item)) continue;
    HDBIntData ga;
    GetGAData(&ga, item, GetSelectMode(item, q), q);
    if (ga.state == 2 && ga.value > 0) {
      sum += ga.value;
      ++count;
    }
  }
  if (!count) {
    out->state = 0;
    return -1;
  }
  out->unit = kMeasDaysUnit;
  // The division drops the fraction: 140 and 141 days give 140.
  out->value = static_cast<int32_t>(sum / count);
  out->state = 2;
  return out->value;
}

// The regressions take their sizes in centimetres.
constexpr int32_t kCentimetreUnit = 3001;

// Sets one variable for each key that can be used and removes the others. What remains in keys is
// what the formula is then chosen by, so list and table have to match on return.
void HDBInterface::FillCUAVariables(HMeasQualifier* q, HStringList& keys, HVarTable& table) {
  // Runs backwards because RemoveAt shifts the entries behind the removed one.
  for (int32_t i = keys.GetCount() - 1; i >= 0; --i) {
    const char* key = keys.GetAt(i);
    const int32_t item = GetCompositeItemId(key);
    bool used = false;
    if (item > 0) {
      HDBIntData author;
      GetGAAuthorData(&author, item, q);
      // One code for both the age and the size, so that the date checked belongs to the size used.
      const int32_t code = GetSelectMode(item, q);
      HDBIntData ga;
      GetGAData(&ga, item, code, q);
      // Each regression holds for sizes dated by its own author only.
      if (ga.state == 2 && IsValidGestationAge(ga.value) && author.state && IsHadlockTable(key, author.value)) {
        HDBFloatData size;
        GetFloatData(&size, item, code, q);
        // A size in any other state, or a variable the table does not accept, leaves the key
        // unused.
        if (size.state == 2)
          used = table.SetValue(GetCompositeItemLabel(key), ConvertUnit(size.unit, size.value, kCentimetreUnit)) >= 0;
      }
    }
    if (!used) keys.RemoveAt(i);
  }
}

namespace {

// Weeks to whole days, rounded half up; -1 for a formula that gave no number.
int32_t CompositeAgeOfKeys(HDBInterface& db, HMeasQualifier* q, HStringList& keys) {
  HVarTable table;
  // Has to come before the formula is chosen, because it reduces the keys to those with a
  // variable.
  db.FillCUAVariables(q, keys, table);
  const char* formula = GetCompositeGaFormula(keys);
  if (!*formula) return -1;
  HCalculator calculator;
  const float weeks = calculator.Evaluate(formula, table);
  // For example, 20.5 weeks are 143.5 days, and adding 0.5 gives 144.
  const double days = static_cast<double>(weeks * 7.0f) + 0.5;
  // Tested before the cast, as converting a NaN or a number outside the int range is undefined in
  // C++.
  if (!std::isfinite(days) || days < INT32_MIN || days > INT32_MAX) return -1;
  return static_cast<int32_t>(days);
}

}  // namespace

// Uses the enabled composite items, where CalcCUAFromItems takes the caller's list.
int32_t HDBInterface::CalcCUA(HMeasQualifier* q) {
  HStringList keys;
  ListEnabledCompositeItems(keys);
  return CompositeAgeOfKeys(*this, q, keys);
}

int32_t HDBInterface::CalcCUAFromItems(HMeasQualifier* q, const std::vector<int32_t>& items) {
  HStringList keys;
  CollectObItemDefs(keys, items);
  return CompositeAgeOfKeys(*this, q, keys);
}

int32_t HDBInterface::GetCUAData(HDBIntData* out, HMeasQualifier* q) {
  const int32_t days = CalcCUA(q);
  out->unit = kMeasDaysUnit;
  out->value = days;
  // -1 gives state 0, a plausible age 2, and any other number 1. The value is written in all three
  // cases.
  out->state = days == -1 ? 0 : IsValidGestationAge(days) ? 2 : 1;
  return days;
}

// ----------------------------------------------------------- patient

void HDBInterface::GetPatientData(MeasPatientInfo* out) const {
  if (out) m_strategy->GetPatientData(*out);
}

bool HDBInterface::SetPatientData(const MeasPatientInfo* info) {
  if (info) m_strategy->SetPatientData(*info);
  // A null record changes nothing and still returns true.
  return true;
}

// Fetches the record again on each call, so the getters below see the latest changes. They share
// this one object, which the next call overwrites.
HPatientBasicInfoData& HDBInterface::Patient() {
  m_strategy->GetPatientData(m_patient->Record());
  return *m_patient;
}

void HDBInterface::GetPatientIdData(HDBStrData* out) { Patient().GetPatientId(*out); }
void HDBInterface::GetPatientNameData(HDBStrData* out) { Patient().GetPatientName(*out); }
void HDBInterface::GetPatientSexData(HDBStrData* out) { Patient().GetPatientSex(*out); }
void HDBInterface::GetBirthDateData(HDBDateData* out) { Patient().GetBirthDate(*out); }
void HDBInterface::GetHeightData(HDBFloatData* out) { Patient().GetHeight(*out); }
void HDBInterface::GetWeightData(HDBFloatData* out) { Patient().GetWeight(*out); }
void HDBInterface::GetBsaData(HDBFloatData* out) { Patient().GetBsa(*out); }
void HDBInterface::GetAgeData(HDBIntData* out) { Patient().GetAge(*out); }
void HDBInterface::GetFetusCountData(HDBIntData* out) { Patient().GetFetusCount(*out); }
void HDBInterface::GetLmpDateData(HDBDateData* out) { Patient().GetLmpDate(*out); }
void HDBInterface::GetLmpEddData(HDBDateData* out) { Patient().GetLmpEdd(*out); }
void HDBInterface::GetLmpGaData(HDBIntData* out) { Patient().GetLmpGa(*out); }
void HDBInterface::GetObKind3DateData(HDBDateData* out) { Patient().GetObKind3Date(*out); }
void HDBInterface::GetObEddData(HDBDateData* out) { Patient().GetObEdd(*out); }
void HDBInterface::GetObGaData(HDBIntData* out) { Patient().GetObGa(*out); }

std::unique_ptr<HPatientDataItem> HDBInterface::CreatePatientDataItem(int32_t item, int32_t value, int32_t fetus) {
  std::unique_ptr<HPatientDataItem> entry;
  // Plain patient fields carry neither category nor fetus; the fetus argument counts just for the
  // other items.
  if (item >= 1024 && item <= 1054)
    entry = std::make_unique<HPatientDataItem>(0);
  else
    entry = std::make_unique<HOBPatientDataItem>(GetItemCategory(item), fetus);
  entry->SetItem(item);
  entry->SetValue(value);
  return entry;
}

// Collects results 0 to 2, the last one and the reported one into the slots, and returns whether
// there was any. Without a value the unit stays 13000.
bool HDBInterface::FillPatientValueSlots(int32_t item, HMeasQualifier* q, HPatientValueSlots& slots, int32_t& unit) {
  unit = 13000;
  bool any = false;
  int32_t repetitions = 0;
  const auto take = [&](int32_t code, int32_t slot) {
    HDBFloatData d;
    GetFloatData(&d, item, code, q);
    if (!d.IsSet()) return false;
    slots.SetSlot(slot, d.value);
    // The latest value taken decides the unit, so the reported result outweighs the repetitions.
    unit = d.unit;
    any = true;
    return true;
  };
  // The count is the highest result found plus one, not the number of values: results 0 and 2
  // without 1 give 3.
  for (int32_t repetition = 0; repetition < 3; ++repetition)
    if (take(repetition, repetition)) repetitions = repetition + 1;
  take(MEAS_RESULT_LAST, HPatientValueSlots::kLastSlot);
  take(MEAS_RESULT_DEFAULT, HPatientValueSlots::kReportedSlot);
  slots.SetRepetitionCount(repetitions);
  return any;
}

namespace {
template <class Provider>
std::unique_ptr<HPatientData> FilledProvider(std::unique_ptr<Provider> provider, HDBInterface& db, int32_t item,
                                             HMeasQualifier* q) {
  int32_t unit = 13000;
  provider->SetItem(item);
  // Filling the slots also determines the unit, so SetUnit has to follow.
  provider->SetHasData(db.FillPatientValueSlots(item, q, provider->Slots(), unit) ? 1 : 0);
  provider->SetUnit(unit);
  return provider;
}
}  // namespace

std::unique_ptr<HPatientData> HDBInterface::LoadPatientData(int32_t item, HMeasQualifier* q) {
  const int32_t category = GetItemCategory(item);
  // A missing qualifier counts as no fetus and leads to the general provider.
  const int32_t fetus = q ? q->GetFetus() : 0;
  if (fetus > 0) return FilledProvider(std::make_unique<HPatientOBMeasData>(category, fetus), *this, item, q);
  return FilledProvider(std::make_unique<HPatientUniversalMeasData>(category), *this, item, q);
}

bool HDBInterface::SetExamDateTime(const HDBDateTimeData* value) {
  MeasPatientInfo info;
  // The whole record is read and written back, so that the other patient fields survive the change
  // of time.
  m_strategy->GetPatientData(info);
  info.studyDateTime = DateTimeToMs(value->value);
  m_strategy->SetPatientData(info);
  return true;
}

void HDBInterface::CommitPatientInfo() {
  m_strategy->Commit(0);
  MeasPatientInfo info;
  m_strategy->GetPatientData(info);
  HDBMeasManage* exam = MeasExamDatabase();
  // The exam database gets the committed record as well, unless there is none or the strategy
  // already works on it.
  if (exam && exam != m_strategy->GetDataBaseOrNull()) exam->SetPatientData(info);
}

void HDBInterface::UpdateDerived(const HMeasResultRecord& record, int32_t code) {
  m_strategy->RecalculateDependents(record, code);
  // The recalculation can change rows of other items, so what is cached may be out of date.
  ClearRowCache();
}

void HDBInterface::RefreshCategoryFlags() {
  // The flags are indexed by the category number itself, so the array has to reach at least 17.
  for (int32_t c = 2; c <= 17; ++c) m_categoryFlags[c] = m_strategy->HasCategory(c);
}

HOBDBInterface::HOBDBInterface(HDataBase* database, int32_t ignored, int32_t fetus)
    : HDBInterface(database, ignored), m_fetus(fetus), m_qualifier(std::make_unique<HMeasQualifier>()) {
  // The qualifier must name the same fetus as m_fetus; SetFetus changes the two together.
  m_qualifier->SetFetus(fetus);
}

HOBDBInterface::~HOBDBInterface() = default;

void HOBDBInterface::SetFetus(int32_t fetus) {
  // The same fetus again keeps the cached rows.
  if (fetus == m_fetus) return;
  m_fetus = fetus;
  m_qualifier->SetFetus(fetus);
  ClearRowCache();
}

std::unique_ptr<HPatientDataItem> HOBDBInterface::CreatePatientDataItem(int32_t item, int32_t value) {
  // Supplies the current fetus, which the base version expects from its caller.
  return HDBInterface::CreatePatientDataItem(item, value, m_fetus);
}
