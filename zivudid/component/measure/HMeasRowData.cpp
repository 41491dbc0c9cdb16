/*
 * Reads and writes the rows of the measurement table, one row per value slot of an item, qualifier
 * and repetition, and turns their stored text into numbers. Reads go through Select and bound
 * writes through Run; both prepare with PrepareBound and note an error in m_failed. Storing a
 * result picks a repetition through HMeasValueSlots if none is named, replaces the rows of that
 * repetition and then recomputes the average over those that remain. Rows come back in rowid
 * order, and the choice of the newest repetition relies on that.
 */
#include "zivudid/component/measure/HMeasRowData.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "zivudid/component/measure/model/HMeasDefs.h"
#include "zivudid/component/measure/model/HMeasIds.h"
#include "zivudid/component/measure/model/HMeasPoolDefEx.h"
#include "zivudid/component/measure/model/HMeasUnitDisplay.h"
#include "zivudid/component/measure/presets/HChannelMng.h"
#include "zivudid/component/patient/database/HDBSession.h"
#include "zivudid/component/patient/database/HPatientTables.h"
#include "zivudid/framework/commontool/HToolkit.h"
#include "zivudid/framework/commontool/HUnits.h"
#include "zivudid/framework/commontool/pictures/HToolkitValues.h"

namespace {

// The columns a row read takes, by name: the stored layout of the first
// columns belongs to the database layer.
constexpr const char* kRowColumns =
    "TAG_SeriesIndex, Category, Qualifier, DataId, DataGUId, DataItemId, ResultNo, Value, Edit, Unit, DataType, "
    "Valid, ScanMode, MeasGUId, MeasId";

const char* const kIndex0[] = {"DataId", "DataItemId", "Qualifier", "ResultNo"};
const char* const kIndex1[] = {"DataId", "Qualifier"};
const char* const kIndex2[] = {"Category", "ResultNo"};
const char* const* const kIndexes[] = {kIndex0, kIndex1, kIndex2};
// The counts stand in the order of kIndexes. Another index needs its column list, its count here
// and a higher indexCount in MeasTableDef.
const int32_t kIndexCounts[] = {4, 2, 2};

// A LIKE pattern that matches the text anywhere, the text taken literally.
std::string ContainsPattern(const std::string& text) {
  std::string p = "%";
  for (char c : text) {
    // The backslash works only with ESCAPE '\' in the statement, which the callers write.
    // "Fetus_1" becomes "%Fetus\_1%", so the underscore matches only itself.
    if (c == '%' || c == '_' || c == '\\') p += '\\';
    p += c;
  }
  return p + "%";
}

bool IsNumberKind(int32_t type) {
  return type == MEAS_TYPE_FLOAT || type == MEAS_TYPE_INT || type == MEAS_TYPE_DATE || type == MEAS_TYPE_HR ||
         type == MEAS_TYPE_INT2;
}

// from_chars accepts neither leading blanks nor a plus sign, so both are skipped first, and it
// does not depend on the locale as strtod does. What follows the number is ignored, and text that
// holds no number gives 0.
double ParseDouble(const std::string& text) {
  double v = 0;
  const char* b = text.data();
  const char* e = b + text.size();
  while (b < e && *b == ' ') ++b;
  if (b < e && *b == '+') ++b;
  std::from_chars(b, e, v);
  return v;
}

const char* DataGuidOf(int32_t id) {
  const char* uid = GetMeasIdNameMap().FindUid(id);
  // The result is assigned to a std::string, which must not be made from a null pointer.
  return uid ? uid : "";
}
}  // namespace

// ------------------------------------------------------------- values

std::string MeasValueText(const HResultDataItem& item) {
  // The integer kinds are written from integer, not from number, so nothing is lost to float
  // rounding. An unknown kind gives an empty text.
  switch (item.dataType) {
    case MEAS_TYPE_FLOAT: return FormatFloatString(item.number, 7);
    case MEAS_TYPE_INT:
    case MEAS_TYPE_DATE:
    case MEAS_TYPE_HR:
    case MEAS_TYPE_INT2: return std::to_string(item.integer);
    case MEAS_TYPE_INT_ARRAY:
    case MEAS_TYPE_FLOAT_ARRAY:
    case MEAS_TYPE_TEXT: return item.text;
    default: return {};
  }
}

void ParseMeasRowValue(HMeasRowData& row) {
  // Reset first, so text and list rows read as 0 instead of keeping earlier numbers.
  row.number = 0;
  row.integer = 0;
  if (!IsNumberKind(row.dataType)) return;
  // Parsed as a double, which holds every 32-bit integer: "16777217" gives the integer 16777217,
  // while number rounds to 16777216.
  const double v = ParseDouble(row.value);
  row.number = static_cast<float>(v);
  // Integer kinds keep every 32-bit value exactly (a packed date among them).
  const double t = std::trunc(v);
  // The fraction is dropped towards zero, so "-3.7" gives -3. A value that is not finite or does
  // not fit gives 0, because casting it would be undefined.
  row.integer = std::isfinite(t) && t >= -2147483648.0 && t <= 2147483647.0 ? static_cast<int32_t>(t) : 0;
}

// One count for the whole process, 1 until it is set. It is returned by reference, and writing
// through that reference bypasses the limits SetMaxKeptMeasurements applies.
int16_t& MaxKeptMeasurements() {
  static int16_t kept = 1;
  return kept;
}
int32_t GetMaxKeptMeasurements() { return MaxKeptMeasurements(); }
// Clamped before it is narrowed to 16 bits, so 0 becomes 1 and 70000 becomes 3 instead of a
// wrapped number.
void SetMaxKeptMeasurements(int32_t count) { MaxKeptMeasurements() = static_cast<int16_t>(std::clamp(count, 1, 3)); }

void HMeasValueSlots::InitSlots(int32_t capacity) {
  m_capacity = capacity;
  m_used.clear();
}

void HMeasValueSlots::SetSlotCapacity(int32_t capacity) {
  m_capacity = capacity;
  const size_t keep = static_cast<size_t>(std::max(0, capacity));
  // m_used runs from the longest used to the most recent, so the cut is made at the front: 2, 0, 1
  // with capacity 2 leaves 0, 1. A negative capacity counts as 0 and empties the list.
  if (m_used.size() > keep) m_used.erase(m_used.begin(), m_used.end() - static_cast<std::ptrdiff_t>(keep));
}

bool HMeasValueSlots::UseSlot(int32_t number) {
  if (number < 0 || number >= m_capacity) return false;
  // Released first so that a number stands in the list once, and at its end as the most recently
  // used.
  ReleaseSlot(number);
  m_used.push_back(number);
  return true;
}

void HMeasValueSlots::ReleaseSlot(int32_t number) {
  m_used.erase(std::remove(m_used.begin(), m_used.end(), number), m_used.end());
}

int32_t HMeasValueSlots::FirstUnusedSlot() const {
  // A full set is recognised by its count, without searching; otherwise the lowest free number is
  // taken.
  if (Count() >= m_capacity) return -1;
  for (int32_t n = 0; n < m_capacity; ++n)
    if (std::find(m_used.begin(), m_used.end(), n) == m_used.end()) return n;
  return -1;
}

// A free number is preferred to reuse: with capacity 3 and 0 and 2 in use the answer is 1. When
// full is set to true no number was free, and what is returned may already hold a value.
int32_t HMeasValueSlots::NextSlot(bool* full) const {
  const int32_t vacant = FirstUnusedSlot();
  if (full) *full = vacant < 0;
  return vacant >= 0 ? vacant : FirstSlot();
}

// Takes over the definition of HistMeasTable, so the columns of both tables agree, then sets its
// own name and indexes and drops the keys. It is built once, on the first call, and only points to
// the index arrays, which therefore live at namespace scope.
const HDBTableDef& MeasTableDef() {
  static const HDBTableDef def = [] {
    HDBTableDef d = HistMeasTable;
    d.name = kMeasTableName;
    d.keyColumns = nullptr;
    d.keyCount = 0;
    d.keyRelations = nullptr;
    d.indexColumns = kIndexes;
    d.indexCounts = kIndexCounts;
    d.indexCount = 3;
    return d;
  }();
  return def;
}

// --------------------------------------------------------- table access

namespace {
// Statements name only the tables of this fixed list.
const char* const kMeasTables[] = {kMeasTableName, "HistMeasTable"};
}  // namespace

bool IsMeasTableName(const char* table) {
  for (const char* t : kMeasTables)
    if (table && std::strcmp(t, table) == 0) return true;
  return false;
}

// m_table ends up pointing at the list's own text, not at the caller's string, so it does not
// depend on how long that string lives. An unknown or null name leaves it null.
HMeasTableAccess::HMeasTableAccess(HDBSession* session, const char* table) : m_session(session), m_table(nullptr) {
  for (const char* t : kMeasTables)
    if (table && std::strcmp(t, table) == 0) m_table = t;
}

bool HMeasTableAccess::CreateMeasTable() {
  return IsUsable() && m_session->CreateTable(MeasTableDef(), false, nullptr, true, false);
}

// Answers null, with m_failed set, when the statement cannot be prepared. Otherwise the caller has
// to give the statement back through ReleaseStatement, as Run and Select do.
HDBStatement* HMeasTableAccess::PrepareBound(const std::string& sql, const std::vector<Param>& params) {
  HDBManage* engine = m_session->GetEngine();
  // Discards an error left from earlier work, so that the check after execution speaks of this
  // statement alone.
  engine->TakeLastError();
  HDBStatement* s = engine->Prepare(sql.c_str(), -1, true);
  if (!s) {
    m_failed = true;
    return nullptr;
  }
  for (size_t i = 0; i < params.size(); ++i) {
    // Placeholders are counted from 1, the parameters from 0.
    const int32_t at = static_cast<int32_t>(i + 1);
    if (params[i].isText)
      s->BindText(at, params[i].text.c_str());
    else
      s->BindInt(at, params[i].number);
  }
  return s;
}

bool HMeasTableAccess::Run(const std::string& sql, const std::vector<Param>& params) {
  // Without a database nothing was done, and the caller must hear so.
  if (!IsUsable() || !m_session->GetEngine()) {
    m_failed = true;
    return false;
  }
  HDBManage* engine = m_session->GetEngine();
  HDBStatement* s = PrepareBound(sql, params);
  if (!s) return false;
  s->Execute();
  engine->ReleaseStatement(s);
  const bool ok = engine->TakeLastError() == 0;
  // Failures only accumulate here: a later success does not reset m_failed.
  m_failed = m_failed || !ok;
  return ok;
}

// False means no rows as well as an error; only m_failed records the difference.
bool HMeasTableAccess::Select(const std::string& where, const std::vector<Param>& params,
                              std::vector<HMeasRowData>& rows) {
  rows.clear();
  if (!IsUsable() || !m_session->GetEngine()) {
    m_failed = true;
    return false;
  }
  HDBManage* engine = m_session->GetEngine();
  // The condition goes into the statement as it stands, so values belong in params, with a
  // question mark for each.
  const std::string sql = std::string("SELECT ") + kRowColumns + " FROM " + m_table + " WHERE " + where +
                          " ORDER BY rowid;";
  HDBStatement* s = PrepareBound(sql, params);
  if (!s) return false;
  for (HDBRecordSet* r = s->Execute(); r && !r->IsEOF(); r->MoveNext()) {
    HMeasRowData row;
    // The positions are those of kRowColumns; a column inserted there shifts the ones after it,
    // and both have to change together.
    row.seriesIndex = r->GetInt(0, -1);
    row.category = r->GetInt(1, 18);
    row.qualifier = r->GetText(2, "");
    row.dataId = r->GetInt(3, -1);
    row.dataGuid = r->GetText(4, "");
    row.dataItemId = r->GetInt(5, 9);
    row.resultNo = r->GetInt(6, MEAS_RESULT_NONE);
    row.value = r->GetText(7, "");
    row.edit = r->GetInt(8, 0);
    row.unit = r->GetInt(9, 0);
    row.dataType = r->GetInt(10, MEAS_TYPE_NONE);
    row.valid = r->GetInt(11, 0);
    row.scanMode = r->GetInt(12, -1);
    row.measGuid = r->GetText(13, "");
    row.measId = r->GetInt(14, 0);
    // Has to follow the reads of value and dataType, because it parses the one according to the
    // other.
    ParseMeasRowValue(row);
    rows.push_back(std::move(row));
  }
  engine->ReleaseStatement(s);
  if (engine->TakeLastError() != 0) m_failed = true;
  return !rows.empty();
}

bool HMeasTableAccess::SaveRow(const HMeasRowData& r) {
  if (!IsUsable()) return false;
  // A plain insert that replaces nothing, so the methods here delete the old rows before they call
  // it. The fifteen columns, placeholders and parameters match by position and must stay in the
  // same order.
  return Run(std::string("INSERT INTO ") + m_table +
                 " (TAG_SeriesIndex, Category, Qualifier, DataId, DataGUId, DataItemId, ResultNo, Value, Edit, Unit, "
                 "DataType, Valid, ScanMode, MeasGUId, MeasId) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?);",
             {Int(r.seriesIndex), Int(r.category), Text(r.qualifier), Int(r.dataId), Text(r.dataGuid),
              Int(r.dataItemId), Int(r.resultNo), Text(r.value), Int(r.edit), Int(r.unit), Int(r.dataType),
              Int(r.valid), Int(r.scanMode), Text(r.measGuid), Int(r.measId)});
}

namespace {
constexpr int32_t kPictureDataType = MEAS_TYPE_TEXT, kPictureDataItem = 8, kPictureDataId = -1;
// MeasId<>0 belongs to the mark of a picture row; ReplacePictureRows numbers its rows from 1 to
// satisfy it.
constexpr const char* kPictureRowsWhere = "TAG_SeriesIndex=? AND MeasGUId=? AND MeasId<>0 AND DataId=?";
}  // namespace

bool HMeasTableAccess::ReplacePictureRows(int32_t seriesIndex, const std::string& templateKey,
                                          const std::vector<std::string>& paths) {
  if (!IsUsable() || !m_session->GetEngine()) return false;
  HDBManage* engine = m_session->GetEngine();
  // The delete and the inserts run inside a savepoint, so a failure half way brings the earlier
  // pictures back. An empty list of paths just removes them.
  if (engine->Execute("SAVEPOINT report_pictures;") != 0) return false;
  bool ok = Run(std::string("DELETE FROM ") + m_table + " WHERE " + kPictureRowsWhere + ";",
                {Int(seriesIndex), Text(templateKey), Int(kPictureDataId)});
  for (size_t i = 0; ok && i < paths.size(); ++i) {
    HMeasRowData row;
    row.seriesIndex = seriesIndex;
    row.measGuid = templateKey;
    // Keeps the order of the paths: ReadPictureRows sorts by this number.
    row.measId = static_cast<int32_t>(i + 1);
    row.value = paths[i];
    row.dataType = kPictureDataType;
    row.dataItemId = kPictureDataItem;
    row.dataId = kPictureDataId;
    ok = SaveRow(row);
  }
  // ROLLBACK TO undoes the changes but leaves the savepoint open, so the release below is needed
  // after a failure too.
  if (!ok) engine->Execute("ROLLBACK TO report_pictures;");
  // The release stands before ok on purpose: with the operands swapped it would be skipped after a
  // failure and the savepoint would stay open.
  return engine->Execute("RELEASE report_pictures;") == 0 && ok;
}

bool HMeasTableAccess::ReadPictureRows(int32_t seriesIndex, const std::string& templateKey,
                                       std::vector<std::string>& paths) {
  paths.clear();
  std::vector<HMeasRowData> rows;
  if (!Select(std::string(kPictureRowsWhere) + " AND DataType=? AND DataItemId=?",
              {Int(seriesIndex), Text(templateKey), Int(kPictureDataId), Int(kPictureDataType), Int(kPictureDataItem)},
              rows))
    return false;
  // Sorted by the picture number, so the paths come back in the order in which they were given,
  // whatever order the rows are read in.
  std::stable_sort(rows.begin(), rows.end(),
                   [](const HMeasRowData& a, const HMeasRowData& b) { return a.measId < b.measId; });
  for (const HMeasRowData& row : rows) paths.push_back(row.value);
  return true;
}

std::vector<int32_t> HMeasTableAccess::ReadResultNumbers(int32_t dataId, const std::string& qualifier) {
  std::vector<HMeasRowData> rows;
  // Special negative repetitions are included; callers pass the numbers to UseSlot, which refuses
  // those. The rowid order is kept, so the number written last is also used last.
  Select("DataId=? AND DataItemId=0 AND Qualifier=?", {Int(dataId), Text(qualifier)}, rows);
  std::vector<int32_t> numbers;
  for (const HMeasRowData& r : rows) numbers.push_back(r.resultNo);
  return numbers;
}

void HMeasTableAccess::ReplaceResultRows(const HMeasResultRecord& result, int32_t number) {
  // Only the slots the result brings are replaced; other slots of the same repetition keep their
  // rows.
  for (const HResultDataItem& item : result.items) {
    Run(std::string("DELETE FROM ") + m_table + " WHERE DataId=? AND DataItemId=? AND Qualifier=? AND ResultNo=?;",
        {Int(result.dataId), Int(item.dataItemId), Text(result.qualifier), Int(number)});
    HMeasRowData row;
    row.category = result.category;
    row.qualifier = result.qualifier;
    row.dataId = result.dataId;
    row.dataGuid = DataGuidOf(result.dataId);
    row.dataItemId = item.dataItemId;
    row.unit = item.unit;
    row.value = MeasValueText(item);
    row.dataType = item.dataType;
    row.valid = item.valid;
    row.resultNo = number;
    row.edit = result.edit;
    row.scanMode = result.scanMode;
    row.measGuid = result.measGuid;
    row.measId = result.measId;
    SaveRow(row);
  }
}

// Returns the repetition that was written or removed, or MEAS_RESULT_NONE when the table cannot be
// used or a removal names no repetition.
int32_t HMeasTableAccess::StoreResult(const HMeasResultRecord& result, int32_t limit) {
  if (!IsUsable()) return MEAS_RESULT_NONE;
  int32_t n = result.resultNo;
  if (result.store) {
    if (n == MEAS_RESULT_NEXT) {
      // At least one slot, so that a limit of 0 still yields a number. With limit 3 and
      // repetitions 0 and 2 stored the new value becomes 1; with all of them taken, the rows of a
      // used number are replaced.
      HMeasValueSlots slots(std::max(1, limit));
      for (int32_t used : ReadResultNumbers(result.dataId, result.qualifier)) slots.UseSlot(used);
      n = slots.NextSlot();
    }
    ReplaceResultRows(result, n);
    // Special repetitions do not enter the average, so storing one must not recompute it; after a
    // stored average that would replace the very row just written.
    if (n == MEAS_RESULT_AVG || n == MEAS_RESULT_LAST || n < 0) return n;
  } else {
    // A removal needs a definite repetition, and the code for the next one names none.
    if (n == MEAS_RESULT_NEXT) return MEAS_RESULT_NONE;
    // Takes out every slot of the repetition at once, unlike the store branch, which touches only
    // the slots of the result.
    Run(std::string("DELETE FROM ") + m_table + " WHERE DataId=? AND Qualifier=? AND ResultNo=?;",
        {Int(result.dataId), Text(result.qualifier), Int(n)});
    if (n < 0) return n;
  }
  UpdateAverages(result);
  return n;
}

// The average covers slot 0 only. A stored result that brings no item for that slot leaves the
// existing average as it is.
void HMeasTableAccess::UpdateAverages(const HMeasResultRecord& result) {
  bool any = false;
  for (const HResultDataItem& item : result.items)
    if (item.dataItemId == 0) {
      StoreAverage(result, item);
      any = true;
    }
  if (!any && !result.store) {
    // A removed repetition leaves the average of those that remain.
    HResultDataItem main;
    main.dataItemId = 0;
    std::vector<HMeasRowData> rows;
    // The kind of value is taken from a remaining row, because the removed result brings no item
    // to tell it. When nothing remains the kind does not matter: StoreAverage then only deletes.
    if (Select("DataId=? AND DataItemId=0 AND Qualifier=? AND ResultNo>=0", {Int(result.dataId), Text(result.qualifier)},
               rows))
      main.dataType = rows.front().dataType;
    StoreAverage(result, main);
  }
}

void HMeasTableAccess::StoreAverage(const HMeasResultRecord& result, const HResultDataItem& item) {
  std::vector<HMeasRowData> rows;
  Select("DataId=? AND DataItemId=0 AND Qualifier=? AND ResultNo>=0", {Int(result.dataId), Text(result.qualifier)},
         rows);
  const std::string deleteAverage =
      std::string("DELETE FROM ") + m_table + " WHERE DataId=? AND DataItemId=? AND Qualifier=? AND ResultNo=?;";
  // With the last repetition gone the average goes too, or it would outlive its values.
  if (rows.empty()) {
    Run(deleteAverage, {Int(result.dataId), Int(0), Text(result.qualifier), Int(MEAS_RESULT_AVG)});
    return;
  }
  // The first row's unit becomes the unit of the average, and values in other units are converted
  // to it before they are added.
  const int32_t unit = rows.front().unit;
  int32_t count = 0;
  double floatSum = 0;
  int64_t intSum = 0;
  std::vector<double> listSum;
  std::vector<int32_t> listCount;
  std::vector<int32_t> kinds;
  for (const HMeasRowData& r : rows) {
    // Only rows marked 2 count. If there are none, the number and float list kinds end with an
    // empty text and no average row is written.
    if (r.valid != 2) continue;
    if (item.dataType == MEAS_TYPE_FLOAT_ARRAY) {
      std::vector<float> values;
      TextToFloatList(r.value.c_str(), values);
      // The sums grow to the longest list met so far; a shorter list adds only to the elements it
      // has.
      if (values.size() > listSum.size()) {
        listSum.resize(values.size(), 0.0);
        listCount.resize(values.size(), 0);
      }
      for (size_t i = 0; i < values.size(); ++i) {
        listSum[i] += r.unit == unit ? values[i] : ConvertUnit(r.unit, values[i], unit);
        ++listCount[i];
      }
    } else {
      const float v = ConvertUnit(r.unit, r.number, unit);
      if (item.dataType == MEAS_TYPE_FLOAT)
        floatSum += v;
      else
        intSum += static_cast<int64_t>(std::trunc(v));
    }
    kinds.push_back(r.scanMode);
    ++count;
  }
  std::string text;
  switch (item.dataType) {
    case MEAS_TYPE_FLOAT:
      if (count) text = FormatFloatString(floatSum / count, 7);
      break;
    case MEAS_TYPE_INT:
    case MEAS_TYPE_HR:
    case MEAS_TYPE_INT2:
      // Rounded, not truncated: 3, 4 and 4 average to 4.
      if (count) text = std::to_string(static_cast<int64_t>(static_cast<double>(intSum) / count + 0.5));
      break;
    case MEAS_TYPE_FLOAT_ARRAY:
      if (count) {
        // Lists of differing lengths: each element is the mean of the rows
        // that have it.
        std::vector<float> mean(listSum.size());
        // The lists 1, 2, 3 and 3, 4 give 2, 3, 3. No count is 0 here, since the row that
        // lengthened the list also counted in each of its elements.
        for (size_t i = 0; i < mean.size(); ++i) mean[i] = static_cast<float>(listSum[i] / listCount[i]);
        text = FloatListToText(mean);
      }
      break;
    // Kinds for which no mean is computed, such as texts, take the text of the item handed in.
    default: text = MeasValueText(item); break;
  }
  const int32_t scanMode = CombineMeasValueKinds(kinds);
  // Deletes before the test for an empty text, so an outdated average disappears even when no new
  // one can be formed.
  Run(deleteAverage, {Int(result.dataId), Int(0), Text(result.qualifier), Int(MEAS_RESULT_AVG)});
  if (text.empty()) return;
  HMeasRowData avg;
  avg.category = result.category;
  avg.qualifier = result.qualifier;
  avg.dataId = result.dataId;
  avg.dataGuid = DataGuidOf(result.dataId);
  avg.dataItemId = 0;
  avg.unit = unit;
  avg.value = text;
  avg.dataType = item.dataType;
  // A computed mean carries the mark 2, like the rows it was formed from; otherwise the item's own
  // mark is kept.
  avg.valid = count ? 2 : item.valid;
  avg.resultNo = MEAS_RESULT_AVG;
  avg.scanMode = scanMode;
  avg.measId = result.measId;
  SaveRow(avg);
}

bool HMeasTableAccess::DeleteGuidTextRow(int32_t dataId, const std::string& measGuid) {
  return IsUsable() && Run(std::string("DELETE FROM ") + m_table + " WHERE DataId=? AND MeasGUId=? AND DataItemId=8;",
                           {Int(dataId), Text(measGuid)});
}

bool HMeasTableAccess::DeleteAll() { return IsUsable() && Run(std::string("DELETE FROM ") + m_table + ";", {}); }

bool HMeasTableAccess::DeleteItem(int32_t dataId) {
  return IsUsable() && Run(std::string("DELETE FROM ") + m_table + " WHERE DataId=?;", {Int(dataId)});
}

bool HMeasTableAccess::DeleteItemRows(const HMeasDBRowKey& key) {
  if (!IsUsable()) return false;
  // An empty qualifier stands for every qualifier here, not just for rows without one. The
  // settings rows (-3) stay in both cases.
  if (key.qualifier.empty())
    return Run(std::string("DELETE FROM ") + m_table + " WHERE DataId=? AND DataItemId=? AND ResultNo!=-3;",
               {Int(key.dataId), Int(key.dataItemId)});
  return Run(std::string("DELETE FROM ") + m_table + " WHERE DataId=? AND DataItemId=? AND Qualifier=? AND ResultNo!=-3;",
             {Int(key.dataId), Int(key.dataItemId), Text(key.qualifier)});
}

bool HMeasTableAccess::DeleteQualifierRows(const std::string& qualifier) {
  if (!IsUsable()) return false;
  const std::string from = std::string("DELETE FROM ") + m_table + " WHERE ";
  // The three results are kept apart and joined only at the end, so each statement runs even when
  // an earlier one failed.
  const bool a = Run(from + "Qualifier LIKE ? ESCAPE '\\' AND ResultNo!=-3;", {Text(ContainsPattern(qualifier))});
  const bool b = Run(from + "Qualifier NOT LIKE '%Fetus%';", {});
  const bool c = Run(from + "Qualifier='';", {});
  return a && b && c;
}

bool HMeasTableAccess::DeleteCategoryRows(int32_t category, const std::string& qualifier) {
  // Rows of slot 8, the slot that picture paths are also stored under, are spared.
  return IsUsable() && Run(std::string("DELETE FROM ") + m_table +
                               " WHERE Category=? AND Qualifier LIKE ? ESCAPE '\\' AND DataItemId!=8;",
                           {Int(category), Text(ContainsPattern(qualifier))});
}

bool HMeasTableAccess::DeleteGuidRows(const std::string& guid) {
  if (!IsUsable()) return false;
  bool ok = true;
  // Run stands before ok in the condition, so the remaining ids are still deleted after one has
  // failed.
  for (int32_t id : {8053, 8054, 8055})
    ok = Run(std::string("DELETE FROM ") + m_table + " WHERE MeasGUId=? AND DataId=?;", {Text(guid), Int(id)}) && ok;
  return ok;
}

bool HMeasTableAccess::UpdateItemIdByGuid(const std::string& guid, int32_t newId) {
  return IsUsable() &&
         Run(std::string("UPDATE ") + m_table + " SET DataId=? WHERE DataGUId=?;", {Int(newId), Text(guid)});
}

bool HMeasTableAccess::UpdateItemQualifier(int32_t dataId, const std::string& from, const std::string& to) {
  // Repetitions below -1, the settings rows (-3) among them, stay under the old qualifier.
  return IsUsable() && Run(std::string("UPDATE ") + m_table + " SET Qualifier=? WHERE DataId=? AND Qualifier=? AND ResultNo>=-1;",
                           {Text(to), Int(dataId), Text(from)});
}

bool HMeasTableAccess::SelectKey(const HMeasDBRowKey& key, bool byScanMode, std::vector<HMeasRowData>& rows) {
  std::string where = "DataId=? AND Qualifier=?";
  std::vector<Param> params = {Int(key.dataId), Text(key.qualifier)};
  if (byScanMode) {
    where += " AND ScanMode=?";
    // Parameters are bound by position, so each is pushed together with its condition and in the
    // same order.
    params.push_back(Int(key.scanMode));
  }
  // From -3 upwards the code names a repetition as it is stored. Lower codes, such as -6 and -7
  // for smallest and largest, set no condition: all repetitions are read and can be searched for
  // the extreme.
  if (key.resultNo >= MEAS_RESULT_SETTING) {
    where += " AND ResultNo=?";
    params.push_back(Int(key.resultNo));
  }
  return Select(where, params, rows);
}

bool HMeasTableAccess::SelectItemRows(const HMeasDBRowKey& key, std::vector<HMeasRowData>& rows) {
  return SelectKey(key, false, rows);
}

bool HMeasTableAccess::SelectItemScanRows(const HMeasDBRowKey& key, std::vector<HMeasRowData>& rows) {
  return SelectKey(key, true, rows);
}

bool HMeasTableAccess::ReadResolvingLast(const HMeasDBRowKey& key, bool byScanMode, std::vector<HMeasRowData>& rows) {
  // Rows stored under the code itself come first; the newest repetition is worked out only when
  // there are none.
  if (SelectKey(key, byScanMode, rows)) return true;
  if (key.resultNo != MEAS_RESULT_LAST) return false;
  const HBaseMeasItemDefEx* def = HMeasPoolDefEx::GetInstance()->FindItemDef(key.dataId);
  // Only an item defined as measured has repetitions to choose from; an unknown or purely computed
  // one gives no rows.
  if (!def || !(def->GetType() & MEAS_KIND_MEASURE)) return false;
  HMeasValueSlots slots(GetMaxKeptMeasurements());
  // Used in rowid order, so the repetition written last ends up as the last slot. Numbers at or
  // above the kept maximum are refused: with a maximum of 1 only repetition 0 can be found.
  for (int32_t n : ReadResultNumbers(key.dataId, key.qualifier)) slots.UseSlot(n);
  if (slots.LastSlot() < 0) return false;
  HMeasDBRowKey last = key;
  last.resultNo = slots.LastSlot();
  return SelectKey(last, byScanMode, rows);
}

bool HMeasTableAccess::ReadKeyRows(const HMeasDBRowKey& key, std::vector<HMeasRowData>& rows) {
  return ReadResolvingLast(key, false, rows);
}

bool HMeasTableAccess::ReadKeyScanRows(const HMeasDBRowKey& key, std::vector<HMeasRowData>& rows) {
  return ReadResolvingLast(key, true, rows);
}

bool HMeasTableAccess::ReadMainRows(std::vector<HMeasRowData>& rows) {
  return Select("DataItemId=0 AND ResultNo>=-1", {}, rows);
}

bool HMeasTableAccess::ReadRowsAfter(int32_t dataId, std::vector<HMeasRowData>& rows) {
  return Select("DataId>?", {Int(dataId)}, rows);
}

bool HMeasTableAccess::ReadPartRows(int32_t dataItemId, int32_t resultNo, std::vector<HMeasRowData>& rows) {
  return Select("DataItemId=? AND ResultNo=?", {Int(dataItemId), Int(resultNo)}, rows);
}

bool HMeasTableAccess::ReadItemValues(int32_t dataId, std::vector<HMeasRowData>& rows) {
  return Select("DataId=? AND ResultNo>-2", {Int(dataId)}, rows);
}

bool HMeasTableAccess::ReadItemRowsNoQualifier(int32_t dataId, std::vector<HMeasRowData>& rows) {
  return Select("DataId=? AND Qualifier=''", {Int(dataId)}, rows);
}

bool HMeasTableAccess::ReadRowsById(int32_t dataId, const std::string& measGuid, std::vector<HMeasRowData>& rows) {
  // An empty id means no condition on it, not a search for rows whose id is empty.
  if (measGuid.empty()) return Select("DataId=?", {Int(dataId)}, rows);
  return Select("DataId=? AND MeasGUId=?", {Int(dataId), Text(measGuid)}, rows);
}

bool HMeasTableAccess::ReadSettingRow(int32_t dataId, const std::string& qualifier, int32_t dataItemId,
                                      HMeasRowData& row) {
  std::vector<HMeasRowData> rows;
  if (!Select("DataId=? AND Qualifier=? AND ResultNo=-3 AND DataItemId=?",
              {Int(dataId), Text(qualifier), Int(dataItemId)}, rows))
    return false;
  // The first row in rowid order is taken; when there is none, the caller's row is left untouched.
  row = rows.front();
  return true;
}

namespace {
// Keeps the order in which the items first appear; with no rows the list comes back empty.
void DistinctItems(const std::vector<HMeasRowData>& rows, std::vector<int32_t>& ids) {
  ids.clear();
  for (const HMeasRowData& r : rows)
    if (std::find(ids.begin(), ids.end(), r.dataId) == ids.end()) ids.push_back(r.dataId);
}
}  // namespace

void HMeasTableAccess::ReadMeasuredItems(std::vector<int32_t>& ids) {
  std::vector<HMeasRowData> rows;
  Select("ResultNo>=0", {}, rows);
  DistinctItems(rows, ids);
}

void HMeasTableAccess::ReadMeasuredItemsOf(int32_t category, const std::string& qualifier, std::vector<int32_t>& ids) {
  std::vector<HMeasRowData> rows;
  Select("Category=? AND Qualifier=? AND ResultNo>=0", {Int(category), Text(qualifier)}, rows);
  DistinctItems(rows, ids);
}

std::vector<std::string> HMeasTableAccess::ReadQualifiers(int32_t dataId) {
  std::vector<HMeasRowData> rows;
  Select("DataId=? AND ResultNo>=-1", {Int(dataId)}, rows);
  std::vector<std::string> out;
  for (const HMeasRowData& r : rows)
    if (std::find(out.begin(), out.end(), r.qualifier) == out.end()) out.push_back(r.qualifier);
  return out;
}

bool HMeasTableAccess::HasValue(int32_t dataId, const std::string& qualifier, int32_t resultNo) {
  std::vector<HMeasRowData> rows;
  // Without a definite repetition anything above -2 counts, so an item that has only settings rows
  // holds no value.
  if (resultNo == MEAS_RESULT_NONE) return Select("DataId=? AND Qualifier=? AND ResultNo>-2", {Int(dataId), Text(qualifier)}, rows);
  return Select("DataId=? AND Qualifier=? AND ResultNo=?", {Int(dataId), Text(qualifier), Int(resultNo)}, rows);
}

bool HMeasTableAccess::HasCategory(int32_t category) {
  std::vector<HMeasRowData> rows;
  return Select("Category=? AND ResultNo>=-1", {Int(category)}, rows);
}

bool HMeasTableAccess::HasPart(int32_t dataItemId, int32_t resultNo) {
  std::vector<HMeasRowData> rows;
  return Select("DataItemId=? AND ResultNo=?", {Int(dataItemId), Int(resultNo)}, rows);
}

bool HMeasTableAccess::HasMeasurement(int32_t dataId) {
  std::vector<HMeasRowData> rows;
  return Select("DataId=? AND ResultNo>-2", {Int(dataId)}, rows);
}

bool HMeasTableAccess::HasStudyCategory(int32_t patientIndex, int32_t category) {
  std::vector<HMeasRowData> rows;
  // -3 is bound as a number: the columns carry no type, and a text '-3'
  // would never equal the stored integer, so settings rows would count.
  return Select("TAG_PatientIndex=? AND Category=? AND ResultNo!=?",
                {Int(patientIndex), Int(category), Int(MEAS_RESULT_SETTING)}, rows);
}

// A null category means every category, and a null or empty qualifier every qualifier. With mode 1
// the qualifier is a LIKE pattern whose wildcards the caller supplies; any other mode compares it
// exactly. Conditions and parameters grow in step, since binding goes by position.
bool HMeasTableAccess::DeleteStudy(int32_t patientIndex, int32_t studyIndex, const int32_t* category,
                                   const std::string* qualifier, int32_t mode) {
  if (!IsUsable()) return false;
  std::string sql = std::string("DELETE FROM ") + m_table + " WHERE TAG_PatientIndex=? AND TAG_StudyIndex=?";
  std::vector<Param> params = {Int(patientIndex), Int(studyIndex)};
  if (category) {
    sql += " AND Category=?";
    params.push_back(Int(*category));
  }
  // The settings rows stay: -3 bound as a number for the same reason as above.
  sql += " AND ResultNo!=?";
  params.push_back(Int(MEAS_RESULT_SETTING));
  if (qualifier && !qualifier->empty()) {
    sql += mode == 1 ? " AND Qualifier LIKE ?" : " AND Qualifier=?";
    params.push_back(Text(*qualifier));
  }
  return Run(sql + ";", params);
}

bool HMeasTableAccess::DeleteStudyRows(int32_t patientIndex, int32_t studyIndex, const std::string* qualifier,
                                       int32_t mode) {
  return DeleteStudy(patientIndex, studyIndex, nullptr, qualifier, mode);
}

bool HMeasTableAccess::DeleteStudyCategoryRows(int32_t patientIndex, int32_t studyIndex, int32_t category,
                                               const std::string* qualifier, int32_t mode) {
  return DeleteStudy(patientIndex, studyIndex, &category, qualifier, mode);
}

bool HMeasTableAccess::FindExtremeResultNo(int32_t dataId, const std::string& qualifier, int32_t code,
                                           int32_t& resultNo) {
  std::vector<HMeasRowData> all, rows;
  // Read without a condition on the repetition, then reduced to the measured values: slot 0 and a
  // repetition from 0 upwards.
  Select("DataId=? AND Qualifier=?", {Int(dataId), Text(qualifier)}, all);
  for (const HMeasRowData& r : all)
    if (r.resultNo >= 0 && r.dataItemId == 0) rows.push_back(r);
  if (rows.empty()) return false;
  const int32_t unit = rows.front().unit;
  const bool smallest = code == MEAS_RESULT_MIN;
  float best = smallest ? 999999.9f : -99999.9f;
  // The first repetition is the answer when no value passes the range check. With plausible values
  // 3.1 and 3.4 at repetitions 0 and 2, the largest gives 2.
  resultNo = rows.front().resultNo;
  for (const HMeasRowData& r : rows) {
    // Compared in the first row's unit, so rows stored in different units can be ranked against
    // each other.
    const float v = ConvertUnit(r.unit, r.number, unit);
    if (!IsValueInUnitRange(v, unit)) continue;
    if (smallest ? v < best : v > best) {
      best = v;
      resultNo = r.resultNo;
    }
  }
  return true;
}

bool HMeasTableAccess::GetSelectedResultNo(int32_t dataId, const std::string& qualifier, int32_t& resultNo) {
  HMeasRowData setting;
  // Slot 6 of the settings row holds the selection. Without such a row the answer is false and
  // resultNo stays as it was.
  if (!ReadSettingRow(dataId, qualifier, 6, setting)) return false;
  const int32_t code = setting.integer;
  if (code != MEAS_RESULT_MIN && code != MEAS_RESULT_MAX) {
    // A plain repetition number is returned as stored, without a look whether that repetition has
    // rows. Only the codes for smallest and largest are resolved against the present values.
    resultNo = code;
    return true;
  }
  return FindExtremeResultNo(dataId, qualifier, code, resultNo);
}

// Counts repetitions, not items: one item measured twice counts 2. After a failed preparation the
// count is 0, with m_failed set.
int32_t HMeasTableAccess::CountMeasurements() {
  std::vector<HMeasRowData> rows;
  Select("DataItemId=0 AND ResultNo>=0", {}, rows);
  return static_cast<int32_t>(rows.size());
}
