/*
 * Keeps the measurement rows of one exam in a database table and asks for dependent results to be
 * computed again when a row or a patient value changes. A write passes through WriteRow into the
 * table access; the number it was stored under becomes notice flags, and these decide whether the
 * dependants are looked up and a request is published for each. Receivers may write their results
 * back while a request is still being published, which enters the same path again, so a depth
 * count and a list of running requests, shared by all exams, keep it finite. Upkeep that writes
 * settings or renumbers items restores the exam's changed mark afterwards.
 */
#include "zivudid/component/measure/HDBMeasManage.h"

#include "zivudid/component/measure/HMeasPatientKavrin.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <map>
#include <set>

#include "src/kernel/HObject.h"
#include "zivudid/component/measure/model/HGestation.h"
#include "zivudid/component/measure/model/HMeasIds.h"
#include "zivudid/component/measure/model/HMeasPoolDefEx.h"
#include "zivudid/component/measure/model/HMeasQualifier.h"
#include "zivudid/component/measure/model/HObAuthors.h"
#include "zivudid/component/measure/model/HObMeasStudyDef.h"
#include "zivudid/framework/commontool/HUnits.h"
#include "zivudid/framework/commontool/pictures/HToolkitValues.h"

namespace {
// Empty until a provider is set; Dependents then uses the built-in search.
HMeasDependentsProvider g_dependents;
// Requests in flight on the application thread: a receiver's write-back
// re-enters the walk.
int32_t g_recalcDepth = 0;
// The requests being answered, outermost first: a request already on the
// way is not asked again from inside its own answer (a cycle of formulas).
struct InFlight {
  int32_t item, resultNo;
  std::string qualifier;
  // Compared only as an address, to tell exams apart: the same item and qualifier in another exam
  // is a different request.
  const void* strategy;
};
std::vector<InFlight> g_inFlight;

constexpr int32_t kAgeDaysUnit = 21000;
// Parts of an item's setting rows, beside part 0, which holds a value: 1 is the table, 7 the
// second formula, and 6 the choice of a result, the one setting that makes dependants compute
// again.
constexpr int32_t kObTableSlot = 1;
constexpr int32_t kObAuthorSlot = 7;
// The value slot of the custom-id marker row.
constexpr int32_t kMeasMarkerSlot = 9;
constexpr int32_t kSelectionSlot = 6;

// Patient items and the category their dependants are searched in.
struct PatientCategory {
  int32_t item, category;
};
// RecalculateDependents takes the category from here only when the exam has rows in it; otherwise
// the category of the record stays.
constexpr PatientCategory kPatientCategories[] = {{1027, 4}, {1047, 2}, {1049, 6}, {1050, 6},
                                                  {1051, 2}, {1053, 7}, {1054, 2}};

// The range is wider than the table above: an item without an entry there is still treated as a
// patient item, in the category of its record.
bool IsPatientItem(int32_t item) { return item >= 1024 && item <= 1054; }

HMeasPoolDefEx& Pool() { return *HMeasPoolDefEx::GetInstance(); }

// The qualifier slots an item's definition uses.
struct UsedSlots {
  bool fetus = false, loc = false, dist = false, wall = false, angle = false;
  bool Any() const { return fetus || loc || dist || wall || angle; }
};
// A null definition uses no slots, and DeriveQualifier then hands the source's text on unchanged.
UsedSlots SlotsOf(const HBaseMeasItemDefEx* def) {
  UsedSlots u;
  if (!def) return u;
  u.fetus = def->GetProperty(MEAS_PROP_FETUS) == 1;
  u.loc = def->GetProperty(MEAS_PROP_LOC) == 1;
  u.dist = def->GetProperty(MEAS_PROP_DIST) == 1;
  u.wall = def->GetProperty(MEAS_PROP_WALL) == 1;
  u.angle = def->GetProperty(MEAS_PROP_ANGLE) == 1;
  return u;
}

// The dependant's qualifier: the source's slots that the dependant uses; a
// definition that names no slots keeps the source's qualifier.
std::string DeriveQualifier(const HBaseMeasItemDefEx* def, const std::string& source) {
  const UsedSlots u = SlotsOf(def);
  if (!u.Any()) return source;
  HMeasQualifier from, to;
  from.SetText(source);
  // A slot the dependant uses but the source does not name is left out, not filled with a default.
  // From fetus 2 and side 1, a dependant that uses only the fetus gets fetus 2.
  if (u.fetus && from.HasFetus()) to.SetFetus(from.GetFetus());
  if (u.loc && from.HasLoc()) to.SetLoc(from.GetLoc());
  if (u.dist && from.HasDist()) to.SetDist(from.GetDist());
  if (u.wall && from.HasWall()) to.SetWall(from.GetWall());
  if (u.angle && from.HasAngle()) to.SetAngle(from.GetAngle());
  return to.GetText();
}

std::string FetusQualifier(int32_t fetus) {
  HMeasQualifier q;
  q.SetFetus(fetus);
  return q.GetText();
}

// Every slot the first uses, the second uses too.
bool SlotsWithin(const UsedSlots& a, const UsedSlots& b) {
  // Each pair reads as an implication, so an item without slots fits within any other.
  // NotifyDependentsOfItems uses this to skip dependants that are split more finely than the
  // changed item.
  return (!a.fetus || b.fetus) && (!a.loc || b.loc) && (!a.dist || b.dist) && (!a.wall || b.wall) &&
         (!a.angle || b.angle);
}

// The qualifiers an item's values can be kept under, by the slots it uses:
// each fetus; else each side, within it each distance when used; else each
// distance; else the one without slots.
std::vector<std::string> QualifiersOfSlots(const HBaseMeasItemDefEx* def) {
  const UsedSlots u = SlotsOf(def);
  std::vector<std::string> out;
  if (u.fetus) {
    // The same fifteen fetuses for which RefreshExam writes settings.
    for (int32_t f = 1; f <= 15; ++f) out.push_back(FetusQualifier(f));
    return out;
  }
  // Wall and angle do not multiply the list. Derived from an empty text, the one qualifier
  // returned names no slot.
  if (!u.loc && !u.dist) return {DeriveQualifier(def, "")};
  // An unused slot runs once with 0 and is then not set. Side and distance together give 2 x 3 = 6
  // qualifiers, the side alone 2 and the distance alone 3.
  for (int32_t side = u.loc ? 1 : 0; side <= (u.loc ? 2 : 0); ++side)
    for (int32_t dist = u.dist ? 1 : 0; dist <= (u.dist ? 3 : 0); ++dist) {
      HMeasQualifier q;
      if (side) q.SetLoc(side);
      if (dist) q.SetDist(dist);
      out.push_back(q.GetText());
    }
  return out;
}

// A calculated item whose definition asks for one request per repetition.
bool IsRepetitionCalc(const HBaseMeasItemDefEx* def) {
  return def && (def->GetType() & MEAS_KIND_CALC) && def->GetProperty(MEAS_PROP_MODE_VALUE) == 1;
}

bool IsCalc(const HBaseMeasItemDefEx* def) { return def && (def->GetType() & MEAS_KIND_CALC); }

// Identifiers of a formula text.
std::vector<std::string> FormulaNames(const char* text) {
  std::vector<std::string> names;
  std::string cur;
  // The loop also visits the terminating zero, so that a name at the very end of the text is still
  // stored before the break.
  for (const char* p = text ? text : "";; ++p) {
    // isalnum and isdigit are defined only for values of unsigned char, and a plain char may be
    // negative.
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c && (std::isalnum(c) || c == '_' || c == '.')) {
      cur += static_cast<char>(c);
      continue;
    }
    // A word that starts with a digit is a number, not a name: "OB.BPD*2+0.5" gives only OB.BPD. A
    // name used twice is listed twice.
    if (!cur.empty() && !std::isdigit(static_cast<unsigned char>(cur[0]))) names.push_back(cur);
    cur.clear();
    if (!c) break;
  }
  return names;
}

// Brackets a group of requests; the End runs however the group ends.
class RecalcBracket {
 public:
  explicit RecalcBracket(HDataBase* db) : m_db(db) { m_db->BeginRecalculation(); }
  ~RecalcBracket() { m_db->EndRecalculation(); }
  // A copy would end the recalculation a second time.
  RecalcBracket(const RecalcBracket&) = delete;
  RecalcBracket& operator=(const RecalcBracket&) = delete;

 private:
  HDataBase* m_db;
};
}  // namespace

// WriteRow files each value of these items under result 0 instead of numbering repetitions.
bool IsSingleValueItem(int32_t item) {
  return item == 100036 || item == 100037 || item == 100045 || (item >= 100211 && item <= 100214);
}

// Finds the calculated items of one category that use the item directly. What depends on those in
// turn is not listed here; it is reached when their results are written back.
std::vector<int32_t> DefaultMeasDependents(int32_t item, int32_t category) {
  std::vector<int32_t> out;
  const HBaseMeasItemDefEx* source = Pool().FindItemDef(item);
  for (const auto& [id, def] : Pool().Items()) {
    if (id == item || !IsCalc(def.get()) || def->GetProperty(MEAS_PROP_PACKAGE) != category) continue;
    bool uses = false;
    // A custom formula knows its references by item id. When it names none to this item, the
    // search by short name below still gets its turn.
    if (auto* custom = dynamic_cast<const HCalcItemDefCustomEx*>(def.get()); custom && custom->GetFormula())
      uses = custom->GetFormula()->HasRefTo(item);
    // An item without a definition has no short name to look for, so only custom formulas can be
    // found to use it.
    if (!uses && source) {
      const char* shortName = source->GetShortName();
      // The cast is unchecked and relies on each definition of the calculated kind being an
      // HCalcItemDefEx.
      for (const std::string& n : FormulaNames(static_cast<const HCalcItemDefEx*>(def.get())->GetFormulaText()))
        if (shortName && n == shortName) uses = true;
    }
    if (uses) out.push_back(id);
    if (out.size() >= 100) break;
  }
  return out;
}

// Setting an empty provider brings back the built-in search.
void SetMeasDependentsProvider(HMeasDependentsProvider provider) { g_dependents = std::move(provider); }

// Turns the number a result was stored under into the notice for its dependants. Of the settings
// only a changed choice of result gives one, so writing a table or a formula setting wakes nobody.
// Other numbers give 0.
int32_t ResultNoFlags(int32_t resultNo, const HMeasResultRecord& record) {
  switch (resultNo) {
    case 0: return MEAS_NOTICE_REP0;
    case 1: return MEAS_NOTICE_REP1;
    case 2: return MEAS_NOTICE_REP2;
    case MEAS_RESULT_SETTING:
      return !record.items.empty() && record.items.front().dataItemId == kSelectionSlot ? MEAS_NOTICE_SELECTION : 0;
    default: return 0;
  }
}

// Brings ages in different units onto one scale for comparison. A negative value is an age not
// given and stays -1; otherwise the fraction of a day is cut off.
int64_t ConvertAgeToDays(int32_t value, int32_t unit) {
  if (value < 0) return -1;
  return static_cast<int64_t>(ConvertUnit(unit, static_cast<float>(value), kAgeDaysUnit));
}

HMeasPatientData::HMeasPatientData() {
  constexpr int32_t kCm = 3001, kKg = 8000, kYears = 21003, kMmHg = 4002, kBpm = 11000, kNgPerMl = 1002,
                    kPpsaCoefUnit = 22000, kNoObDate = 5;
  // -1 stands for not entered, since 0 can be a real entry.
  gravida = para = ectopic = aborta = -1;
  examType = -1;
  heightUnit = kCm;
  weightUnit = kKg;
  ageUnit = kYears;
  bpHigh = bpLow = hr = raPress = -1;
  bpHighUnit = bpLowUnit = raPressUnit = kMmHg;
  hrUnit = kBpm;
  serumPsa = -1.0f;
  serumPsaUnit = kNgPerMl;
  // Unlike the fields around it, the coefficient starts with a usable value instead of a mark for
  // not entered.
  ppsaCoef = 0.12f;
  ppsaCoefUnit = kPpsaCoefUnit;
  bpLeftLow = bpLeftHigh = bpRightLow = bpRightHigh = -1;
  bpLeftLowUnit = bpLeftHighUnit = bpRightLowUnit = bpRightHighUnit = kMmHg;
  // With this kind, GetObEdd gives no due date, whatever the date field holds.
  eddInputType = kNoObDate;
}

namespace {
const HMeasDependentsProvider& Dependents() {
  // Wrapped once in a static object, because the function returns a reference that must outlive
  // the call.
  static const HMeasDependentsProvider builtin(&DefaultMeasDependents);
  return g_dependents ? g_dependents : builtin;
}

// The first item a calculation item's formula names that has a definition;
// -1 for none.
int32_t FirstFormulaSource(const HBaseMeasItemDefEx* def) {
  const auto* calc = dynamic_cast<const HCalcItemDefEx*>(def);
  if (!calc) return -1;
  // The names are tried in the order of the formula text, so the first name that belongs to an
  // item wins, not the lowest id. The item itself is passed over in case its formula names it.
  for (const std::string& name : FormulaNames(calc->GetFormulaText()))
    for (const auto& [id, item] : Pool().Items()) {
      const char* shortName = item->GetShortName();
      if (id != def->GetId() && shortName && name == shortName) return id;
    }
  return -1;
}
}  // namespace

// ------------------------------------------------------------ strategy

namespace {
HMeasExamDatabaseSource g_examDatabase = nullptr;
}  // namespace

void SetMeasExamDatabaseSource(HMeasExamDatabaseSource source) { g_examDatabase = source; }
// Null when no source was set; PatientDatabase passes that on, and its callers check for it.
HDBMeasManage* MeasExamDatabase() { return g_examDatabase ? g_examDatabase() : nullptr; }

HDataBase* HDataBaseDataStrategy::PatientDatabase() const {
  // A database that is not live answers with its own patient. A live one, or none, leaves the
  // question to the exam that is open now.
  if (m_database && !m_database->IsLive()) return m_database;
  return MeasExamDatabase();
}

void HDataBaseDataStrategy::GetPatientData(MeasPatientInfo& info) const {
  if (HDataBase* db = PatientDatabase()) db->GetPatientData(info);
}

void HDataBaseDataStrategy::SetPatientData(const MeasPatientInfo& info) {
  if (HDataBase* db = PatientDatabase()) db->SetPatientData(info);
}

// ------------------------------------------------------------ lifecycle

HDBMeasManage::HDBMeasManage(const MeasPatientInfo& info, const char*, HDBManage* engine)
    : m_engine(engine), m_info(info) {
  // Without an engine the exam gets a private database in memory. m_ownSession has to be kept as a
  // member, because m_engine points to the engine it provides.
  if (!m_engine) {
    m_ownSession = std::make_unique<HDBSession>(":memory:");
    m_engine = m_ownSession->GetEngine();
  }
  m_session = std::make_unique<HDBSession>(m_engine, nullptr);
  // Only a new database needs the table; one that already has it keeps its rows.
  if (!m_session->TableExists(kMeasTableName)) HMeasTableAccess(m_session.get()).CreateMeasTable();
  m_strategy = std::make_unique<HDataBaseDataStrategy>(this);
}

HDBMeasManage::~HDBMeasManage() = default;

void HDBMeasManage::SetDatabaseEngine(HDBManage* engine) {
  m_engine = engine;
  // The old session is bound to the former engine and has to be replaced with it. No table is
  // created here, unlike in the constructor, so the new engine must bring its own.
  m_session = std::make_unique<HDBSession>(m_engine, nullptr);
}

// Returns the items only: apart from the id, the rows keep their defaults. The result is false
// when the category has no measured item under the qualifier.
bool HDBMeasManage::ReadCategoryItemIds(const HMeasDBRowKey& key, std::vector<HMeasRowData>& rows) {
  std::vector<int32_t> ids;
  HMeasTableAccess(m_session.get()).ReadMeasuredItemsOf(key.category, key.qualifier, ids);
  rows.clear();
  for (int32_t id : ids) {
    HMeasRowData row;
    row.dataId = id;
    rows.push_back(row);
  }
  return !rows.empty();
}

// ------------------------------------------------------------- writes

bool HDBMeasManage::WriteRow(const HMeasResultRecord& given, bool notify) {
  HMeasResultRecord record = given;
  // Only the value, part 0, is moved to result 0. Settings of these items must keep their own
  // number, or they would be stored as a value.
  if (IsSingleValueItem(record.dataId) && !record.items.empty() && record.items.front().dataItemId == 0)
    record.resultNo = 0;
  HMeasTableAccess access(m_session.get());
  // The number returned may differ from the one asked for, and it is the one that counts for the
  // flags and for m_lastStored.
  const int32_t n = access.StoreResult(record, GetMaxKeptMeasurements());
  // After a failed store nothing is marked as changed and no dependant is asked.
  if (access.Failed()) return false;
  record.resultNo = n;
  if (record.store) m_lastStored = n;
  const int32_t flags = ResultNoFlags(n, record);
  m_changed = true;
  if (flags & 0x708) {
    // Category 0 holds patient values. They are compared as a whole with the previous ones, and
    // this happens even when the caller wants no notices.
    if (record.category == 0)
      OnPatientValuesChanged();
    else if (notify)
      RecalculateDependents(record, flags);
  }
  // The total follows whenever one of its five parts is written, even with notices off, and after
  // the store, so that the sum sees the new part. It is written through WriteRow again under 8052,
  // which lies outside this range, so the recursion ends there.
  if (record.dataId >= 8046 && record.dataId <= 8050) UpdateObScoreTotal(record.qualifier);
  return true;
}

void HDBMeasManage::UpdateObScoreTotal(const std::string& qualifier) {
  HMeasTableAccess access(m_session.get());
  int32_t sum = 0;
  bool all = true;
  // Stops at the first part that has no value, since the total is then incomplete whatever the
  // others hold.
  for (int32_t item = 8046; item <= 8050 && all; ++item) {
    HMeasDBRowKey key;
    key.dataId = item;
    key.qualifier = qualifier;
    key.resultNo = MEAS_RESULT_LAST;
    std::vector<HMeasRowData> rows;
    all = access.ReadKeyRows(key, rows);
    // Takes the first row, which relies on ReadKeyRows returning true only when it found one. The
    // fraction of a part is cut off.
    if (all) sum += static_cast<int32_t>(rows.front().number);
  }
  HMeasResultRecord total;
  total.category = 7;
  total.dataId = 8052;
  total.qualifier = qualifier;
  total.resultNo = MEAS_RESULT_LAST;
  // Only a complete set gives a total to keep: five parts of 2 are stored as a valid 10, but with
  // one of them missing store is off and the validity is 0.
  total.store = all;
  HResultDataItem entry;
  entry.dataItemId = 0;
  entry.dataType = MEAS_TYPE_INT;
  entry.valid = all ? 2 : 0;
  entry.integer = sum;
  entry.number = static_cast<float>(sum);
  total.items.push_back(entry);
  WriteRow(total, true);
}

bool HDBMeasManage::StoreValue(const HMeasValueRecord& r, bool) {
  HMeasResultRecord record;
  record.category = r.category;
  record.dataId = r.dataId;
  record.measId = r.measId;
  record.qualifier = r.qualifier;
  record.resultNo = r.resultNo;
  record.store = true;
  HResultDataItem entry;
  entry.dataItemId = 0;
  entry.unit = r.unit;
  entry.dataType = r.dataType;
  entry.valid = 2;
  entry.text = r.value;
  // The number is parsed from the text by way of a row, so that the record's text and its numeric
  // fields come from one source.
  HMeasRowData parsed;
  parsed.dataType = r.dataType;
  parsed.value = r.value;
  ParseMeasRowValue(parsed);
  entry.number = parsed.number;
  entry.integer = parsed.integer;
  record.items.push_back(entry);
  return WriteRow(record, true);
}

bool HDBMeasManage::DeleteRecord(int32_t dataId) {
  const bool ok = HMeasTableAccess(m_session.get()).DeleteItem(dataId);
  // Keeps an earlier change marked even when this delete fails. Dependants are not asked.
  m_changed = m_changed || ok;
  return ok;
}

bool HDBMeasManage::SaveGuidRow(const HMeasResultRecord& record) {
  HMeasTableAccess access(m_session.get());
  // The former text goes first, so that an item and guid do not gather several of these rows. A
  // record without items saves an empty text.
  access.DeleteGuidTextRow(record.dataId, record.measGuid);
  HMeasRowData row;
  row.dataId = record.dataId;
  row.measGuid = record.measGuid;
  row.dataItemId = 8;
  row.dataType = MEAS_TYPE_TEXT;
  row.value = record.items.empty() ? std::string() : record.items.front().text;
  return access.SaveRow(row) && !access.Failed();
}

bool HDBMeasManage::Commit() {
  // The engine reports success as 0; without an engine the commit counts as failed.
  const bool ok = m_engine && m_engine->Commit() == 0;
  m_changed = true;
  return ok;
}

// -------------------------------------------------------------- reads

bool HDBMeasManage::ReadRows(std::vector<HMeasRowData>& rows) {
  // The first row is the question and the vector also takes the answer, so at least one row must
  // be given. Its fields are copied into a key before the read fills the vector.
  if (rows.empty()) return false;
  HMeasDBRowKey key;
  key.dataId = rows.front().dataId;
  key.qualifier = rows.front().qualifier;
  key.resultNo = rows.front().resultNo;
  return HMeasTableAccess(m_session.get()).ReadKeyRows(key, rows);
}

bool HDBMeasManage::ReadRowsOfScanMode(std::vector<HMeasRowData>& rows) {
  if (rows.empty()) return false;
  HMeasDBRowKey key;
  key.dataId = rows.front().dataId;
  key.qualifier = rows.front().qualifier;
  key.resultNo = rows.front().resultNo;
  // The one difference from ReadRows: the scan mode belongs to the key too.
  key.scanMode = rows.front().scanMode;
  return HMeasTableAccess(m_session.get()).ReadKeyScanRows(key, rows);
}

bool HDBMeasManage::ReadAllRows(std::vector<HMeasRowData>& rows) {
  return HMeasTableAccess(m_session.get()).ReadMainRows(rows);
}

bool HDBMeasManage::ReadRowsById(std::vector<HMeasRowData>& rows) {
  if (rows.empty()) return false;
  const int32_t id = rows.front().dataId;
  // A copy on purpose: a reference into rows would dangle once the read replaces its contents.
  const std::string guid = rows.front().measGuid;
  return HMeasTableAccess(m_session.get()).ReadRowsById(id, guid, rows);
}

bool HDBMeasManage::HasCategory(int32_t category) { return HMeasTableAccess(m_session.get()).HasCategory(category); }

bool HDBMeasManage::HasRows(const HMeasDBRowKey& key) {
  // Only these three fields of the key count; its category, for instance, is ignored here.
  return HMeasTableAccess(m_session.get()).HasValue(key.dataId, key.qualifier, key.resultNo);
}

// Tells which result stands for the item. The exam's stored choice wins; an item that is not
// measured takes the average; otherwise the definition decides. The answer may be a repetition
// number or a selection code, and callers must be ready for both.
int32_t HDBMeasManage::GetSelectMode(int32_t item, const std::string& qualifier) {
  HMeasTableAccess access(m_session.get());
  int32_t chosen = MEAS_RESULT_NONE;
  if (access.GetSelectedResultNo(item, qualifier, chosen)) return chosen;
  const HBaseMeasItemDefEx* def = Pool().FindItemDef(item);
  if (!def || !(def->GetType() & MEAS_KIND_MEASURE)) return MEAS_RESULT_AVG;
  const int32_t code = def->GetValueSelector();
  if (code != MEAS_RESULT_MIN && code != MEAS_RESULT_MAX) return code;
  // Smallest and largest are resolved to the number of the repetition that holds the extreme, here
  // from the rows present. When none is found the code itself is returned.
  return access.FindExtremeResultNo(item, qualifier, code, chosen) ? chosen : code;
}

int32_t HDBMeasManage::CountValues() { return HMeasTableAccess(m_session.get()).CountMeasurements(); }

std::vector<HMeasValueRecord> HDBMeasManage::ReadValues() {
  std::vector<HMeasRowData> rows;
  ReadAllRows(rows);
  std::vector<HMeasValueRecord> out;
  for (const HMeasRowData& r : rows) {
    HMeasValueRecord v;
    v.category = r.category;
    v.measId = r.measId;
    v.dataId = r.dataId;
    v.resultNo = r.resultNo;
    v.qualifier = r.qualifier;
    v.value = r.value;
    v.unit = r.unit;
    v.dataType = r.dataType;
    out.push_back(std::move(v));
  }
  return out;
}

// ------------------------------------------------------------ deletes

bool HDBMeasManage::DeleteQualifierRows(const std::string& qualifier) {
  return HMeasTableAccess(m_session.get()).DeleteQualifierRows(qualifier);
}

bool HDBMeasManage::DeleteAllRows() { return HMeasTableAccess(m_session.get()).DeleteAll(); }

bool HDBMeasManage::DeleteItemRows(const HMeasDBRowKey& key) {
  HMeasTableAccess(m_session.get()).DeleteItemRows(key);
  // True whether or not a row matched. The changed mark is not set here and dependants are not
  // asked.
  return true;
}

bool HDBMeasManage::DeleteCategoryRows(const HMeasDBRowKey& key) {
  HMeasTableAccess(m_session.get()).DeleteCategoryRows(key.category, key.qualifier);
  return true;
}

bool HDBMeasManage::DeleteGuidRows(const HMeasDBRowKey& key) {
  HMeasTableAccess(m_session.get()).DeleteGuidRows(key.measGuid);
  return true;
}

bool HDBMeasManage::DeleteItemsById(std::vector<int32_t> ids) {
  HMeasTableAccess access(m_session.get());
  bool ok = true;
  // The delete stands before the and, so a failure is remembered but does not keep the remaining
  // items from being deleted.
  for (int32_t id : ids) ok = access.DeleteItem(id) && ok;
  return ok;
}

bool HDBMeasManage::RenameItemByGuid(const std::string& guid, int32_t newId) {
  return HMeasTableAccess(m_session.get()).UpdateItemIdByGuid(guid, newId);
}

bool HDBMeasManage::RequalifyItemValues(int32_t dataId, const std::string& from, const std::string& to) {
  HMeasTableAccess access(m_session.get());
  // Two sets of repetitions under one qualifier would number over each other.
  if (access.HasValue(dataId, to, MEAS_RESULT_NONE)) return false;
  if (!access.UpdateItemQualifier(dataId, from, to)) return false;
  m_changed = true;
  return true;
}

// ------------------------------------------------------- patient data

void HDBMeasManage::SetPatientData(const MeasPatientInfo& info) {
  // Set before the comparison, because OnPatientValuesChanged compares m_info with m_previous and
  // receivers asked from there need the new values. m_previous catches up only at the end.
  m_info = info;
  // A patient value that changed within the exam changes its results. The
  // data of a newly taken exam are compared too (its dependants are asked),
  // but taking them is no change of that exam.
  const bool fresh = m_previous.patientIndex == 0;
  // Data of another patient or study replace the old ones without a comparison. For the same exam,
  // and for the first data taken, the comparison comes first in the condition, so that its
  // requests go out even when the mark will not be set.
  if (fresh || (m_previous.patientIndex == info.patientIndex && m_previous.studyIndex == info.studyIndex))
    if (OnPatientValuesChanged() && !fresh) m_changed = true;
  m_previous = m_info;
}

// Compares the patient values with the previous ones, each by what the results depend on, and asks
// the dependants of those that differ. Returns whether there were any.
bool HDBMeasManage::OnPatientValuesChanged() {
  const MeasPatientInfo& a = m_previous;
  const MeasPatientInfo& b = m_info;
  std::vector<int32_t> changed;
  // Compared in days, because value and unit only mean something together.
  if (ConvertAgeToDays(a.ageValue, a.ageUnit) != ConvertAgeToDays(b.ageValue, b.ageUnit)) changed.push_back(1027);
  // The body surface stands for the weight here, as it is what results are computed from. A weight
  // of 0 or less counts as not entered.
  auto bsa = [](const MeasPatientInfo& p, bool& present) {
    present = p.weight > 0;
    return present ? CalcBodySurfaceArea(p.weight, p.weightUnit, p.species) : 0.0f;
  };
  bool pa = false, pb = false;
  const float ba = bsa(a, pa), bb = bsa(b, pb);
  // A weight that appears or disappears is a change in itself; the surfaces are compared only when
  // both exist. The tolerance ignores rounding in the last digits.
  if (pa != pb || (pa && std::fabs(ba - bb) >= 1e-6f)) changed.push_back(1047);
  if (std::fabs(a.serumPsa - b.serumPsa) >= 1e-6f) changed.push_back(1049);
  if (std::fabs(a.ppsaCoef - b.ppsaCoef) >= 1e-6f) changed.push_back(1050);
  if (a.bsaFormulaMode != b.bsaFormulaMode) changed.push_back(1054);
  if (a.raPress != b.raPress) changed.push_back(1051);
  if (a.eddInputDate != b.eddInputDate || a.eddInputType != b.eddInputType || a.inputGA != b.inputGA)
    changed.push_back(1053);
  // Asked only after all comparisons are done: a and b refer to the members, and a receiver that
  // writes back could otherwise alter them halfway.
  for (int32_t item : changed) {
    HMeasResultRecord record;
    record.dataId = item;
    RecalculateDependents(record, MEAS_NOTICE_REP0);
  }
  return !changed.empty();
}

// ------------------------------------------------------ recalculation

std::vector<int32_t> HDBMeasManage::CollectDependents(int32_t item, int32_t category, bool* found) {
  // The dependants of 1054 are looked up under 110221, while its definition is still searched
  // under its own id.
  const int32_t asked = item == 1054 ? 110221 : item;
  const HMeasDependentsProvider& provider = Dependents();
  std::vector<int32_t> list;
  *found = true;
  // An item with a definition is searched in all its packages and the caller's category is
  // ignored. The category counts only for items without one.
  if (const HBaseMeasItemDefEx* def = Pool().FindItemDef(item)) {
    std::set<int32_t> categories;
    def->GetPackageIds(categories);
    if (def->GetProperty(MEAS_PROP_PACKAGE) >= 0) categories.insert(def->GetProperty(MEAS_PROP_PACKAGE));
    // Packages can name the same dependant, so each is taken once, and the list stops at 99
    // entries.
    for (int32_t c : categories)
      for (int32_t d : provider(asked, c))
        if (list.size() < 99 && std::find(list.begin(), list.end(), d) == list.end()) list.push_back(d);
    return list;
  }
  list = provider(asked, category);
  if (list.size() > 100) list.resize(100);
  return list;
}

void HDBMeasManage::Publish(HMeasRecalcRequest& request) {
  // A chain of write-backs that is too deep ends here without a word; the request is dropped.
  if (g_recalcDepth >= kMaxRecalcDepth) return;
  // Breaks cycles. If A uses B and B uses A, a write to B asks A, its answer asks B, and when that
  // answer asks A again the request is found here and dropped.
  for (const InFlight& f : g_inFlight)
    if (f.item == request.item && f.resultNo == request.resultNo && f.qualifier == request.qualifier &&
        f.strategy == request.strategy)
      return;
  ++g_recalcDepth;
  g_inFlight.push_back({request.item, request.resultNo, request.qualifier, request.strategy});
  HObject sender;
  // Relies on the receivers being done when the call returns: the mail carries the address of the
  // caller's request, and both guards are taken back directly afterwards.
  sender.PublishMail(MEAS_MAIL_RECALC, 0, reinterpret_cast<intptr_t>(&request));
  g_inFlight.pop_back();
  --g_recalcDepth;
}

void HDBMeasManage::PublishRecalc(int32_t item, const std::string& qualifier, int32_t flags) {
  const HBaseMeasItemDefEx* def = Pool().FindItemDef(item);
  const bool perRepetition = IsRepetitionCalc(def);
  // An item computed once per repetition does not depend on which repetition is selected.
  if (perRepetition && (flags & MEAS_NOTICE_SELECTION)) return;
  HMeasRecalcRequest request;
  request.item = item;
  request.strategy = m_strategy.get();
  request.qualifier = qualifier;
  if (perRepetition) {
    // One request covers one repetition, so of several flags the lowest counts. Callers that want
    // all three publish once for each flag.
    if (flags & MEAS_NOTICE_REP0) request.resultNo = 0, request.selector = 0;
    else if (flags & MEAS_NOTICE_REP1) request.resultNo = 1, request.selector = 1;
    else if (flags & MEAS_NOTICE_REP2) request.resultNo = 2, request.selector = 2;
    else request.resultNo = MEAS_RESULT_AVG, request.selector = 0;
  }
  Publish(request);
}

void HDBMeasManage::RecalculateDependents(const HMeasResultRecord& record, int32_t flags) {
  const int32_t item = record.dataId;
  int32_t category = record.category;
  // A patient item has no category of measurements of its own, so the table supplies the one whose
  // results use it.
  for (const PatientCategory& p : kPatientCategories)
    if (p.item == item && HasCategory(p.category)) category = p.category;
  bool found = false;
  const std::vector<int32_t> list = CollectDependents(item, category, &found);
  // Returns before the bracket, so that a write without dependants starts no recalculation.
  if (!found || list.empty()) return;
  RecalcBracket bracket(this);
  // A patient value has no qualifier to derive from, so each one a dependant can have is asked for
  // instead.
  if (IsPatientItem(item)) {
    NotifyPatientItem(list, category);
    return;
  }
  for (int32_t d : list) PublishRecalc(d, DeriveQualifier(Pool().FindItemDef(d), record.qualifier), flags);
}

void HDBMeasManage::NotifyPatientItem(const std::vector<int32_t>& list, int32_t category) {
  // An exam without a row in the category has no result the patient value could alter.
  if (!HasCategory(category)) return;
  auto allRepetitions = [&](int32_t d, const std::string& q) {
    for (int32_t f : {MEAS_NOTICE_REP0, MEAS_NOTICE_REP1, MEAS_NOTICE_REP2}) PublishRecalc(d, q, f);
  };
  for (int32_t d : list) {
    const HBaseMeasItemDefEx* def = Pool().FindItemDef(d);
    if (!IsCalc(def)) continue;
    // The value without a qualifier is asked for first, even when the dependant uses slots.
    allRepetitions(d, "");
    // A patient value reaches a distance only through its side.
    const UsedSlots u = SlotsOf(def);
    if (u.dist && !u.loc && !u.fetus) continue;
    // With side and distance in use these are six qualifiers, which with the one above and three
    // repetitions each makes 21 requests.
    for (const std::string& q : QualifiersOfSlots(def)) allRepetitions(d, q);
  }
}

void HDBMeasManage::NotifyDependents(int32_t category, int32_t item, const std::string& qualifier) {
  const HMeasDependentsProvider& provider = Dependents();
  // The item itself is asked first, so that its dependants compute from its new value.
  std::vector<int32_t> list = {item};
  for (int32_t d : provider(item, category))
    if (list.size() <= 100) list.push_back(d);
  RecalcBracket bracket(this);
  for (int32_t d : list) {
    HMeasRecalcRequest request;
    request.item = d;
    request.strategy = m_strategy.get();
    // For an item computed per repetition this request is repetition 0, and the two below complete
    // the three. The qualifier is passed on as it is, unlike in NotifyListDependents.
    request.resultNo = IsRepetitionCalc(Pool().FindItemDef(d)) ? 0 : MEAS_RESULT_NONE;
    request.qualifier = qualifier;
    Publish(request);
    PublishRecalc(d, qualifier, MEAS_NOTICE_REP1);
    PublishRecalc(d, qualifier, MEAS_NOTICE_REP2);
  }
}

// Asks as if the first repetition had been written, without a qualifier or category from the
// caller.
void HDBMeasManage::NotifyItemChanged(int32_t item) {
  HMeasResultRecord record;
  record.dataId = item;
  RecalculateDependents(record, MEAS_NOTICE_REP0);
}

std::vector<std::string> HDBMeasManage::CollectQualifiers(int32_t item) {
  return HMeasTableAccess(m_session.get()).ReadQualifiers(item);
}

// Differs from NotifyDependents in two ways: each dependant gets a qualifier derived from its own
// slots, and no bracket is opened, which is left to the caller.
void HDBMeasManage::NotifyListDependents(int32_t category, int32_t, int32_t item, const std::string& qualifier,
                                         int32_t flags) {
  std::vector<int32_t> list = {item};
  for (int32_t d : Dependents()(item, category))
    if (list.size() <= 100) list.push_back(d);
  for (int32_t d : list) PublishRecalc(d, DeriveQualifier(Pool().FindItemDef(d), qualifier), flags);
}

void HDBMeasManage::RebuildCalcItems(const std::vector<int32_t>& ids) {
  HMeasTableAccess access(m_session.get());
  for (int32_t id : ids) {
    const HBaseMeasItemDefEx* def = Pool().FindItemDef(id);
    if (!IsCalc(def)) continue;
    // The qualifiers come from what the item is computed from: its own rows
    // may be gone already. Without a known source its own rows tell.
    const int32_t source = FirstFormulaSource(def);
    const std::vector<std::string> qualifiers = CollectQualifiers(source >= 0 ? source : id);
    // Read before the delete: this copy is what the values that nobody computes again are restored
    // from.
    std::vector<HMeasRowData> before;
    access.ReadItemValues(id, before);
    HMeasDBRowKey key;
    key.dataId = id;
    // Limits the delete to values; the settings of the item stay, and the new computation can use
    // them.
    key.dataItemId = 0;
    access.DeleteItemRows(key);
    {
      // The inner scope ends the recalculation before the rows are read back below.
      RecalcBracket bracket(this);
      for (const std::string& q : qualifiers)
        for (int32_t f : {MEAS_NOTICE_REP0, MEAS_NOTICE_REP1, MEAS_NOTICE_REP2})
          NotifyListDependents(def->GetProperty(MEAS_PROP_PACKAGE), source, id, q, f);
    }
    // A value asked for again that no receiver could give (an input the
    // receivers cannot read, none listening) stays as stored: rebuilding
    // must not lose it. One under a qualifier its source no longer holds
    // is stale and stays gone.
    std::vector<HMeasRowData> after;
    access.ReadItemValues(id, after);
    for (const HMeasRowData& row : before) {
      if (row.dataItemId != 0 || std::find(qualifiers.begin(), qualifiers.end(), row.qualifier) == qualifiers.end())
        continue;
      // A result counts as given when its qualifier and number are there again, whatever its
      // value. If the source holds only fetus 1, a missing result of fetus 1 is saved back, but an
      // old one of fetus 2 is not.
      const bool given = std::any_of(after.begin(), after.end(), [&](const HMeasRowData& r) {
        return r.dataItemId == 0 && r.qualifier == row.qualifier && r.resultNo == row.resultNo;
      });
      if (!given) access.SaveRow(row);
    }
  }
}

void HDBMeasManage::AfterHistoryLoad() {
  RunMeasHistoryUpkeep(m_info, *this);
  LoadObAuthorSelections();
}

void HDBMeasManage::RebuildAllCalcItems() {
  std::vector<int32_t> ids, calc;
  HMeasTableAccess(m_session.get()).ReadMeasuredItems(ids);
  // Calculated items that have a species table are left out of the rebuild. The ids are gathered
  // first, as the rebuild deletes rows.
  for (int32_t id : ids)
    if (IsCalc(Pool().FindItemDef(id)) && SpeciesObTableOfItem(Pool().FindItemDef(id)->GetIdText()) == kNoObTable)
      calc.push_back(id);
  RebuildCalcItems(calc);
}

// Reaches two levels: the dependants of each item and what depends on those. The items themselves
// are not asked.
void HDBMeasManage::NotifyDependentsOfItems(const std::vector<int32_t>& ids) {
  const HMeasDependentsProvider& provider = Dependents();
  auto dependentsOf = [&](int32_t item, int32_t category) {
    std::vector<int32_t> list = provider(item, category);
    if (list.size() > 100) list.resize(100);
    return list;
  };
  auto allRepetitions = [&](int32_t d, const std::string& q) {
    for (int32_t f : {MEAS_NOTICE_REP0, MEAS_NOTICE_REP1, MEAS_NOTICE_REP2}) PublishRecalc(d, q, f);
  };
  for (int32_t id : ids) {
    const HBaseMeasItemDefEx* def = Pool().FindItemDef(id);
    if (!def) continue;
    const int32_t category = def->GetProperty(MEAS_PROP_PACKAGE);
    // Taken from the item's own package only, unlike in CollectDependents.
    const std::vector<int32_t> dependents = dependentsOf(id, category);
    const UsedSlots mine = SlotsOf(def);
    RecalcBracket bracket(this);
    for (int32_t p : dependents) {
      const HBaseMeasItemDefEx* pdef = Pool().FindItemDef(p);
      // A dependant split by a slot the changed item does not have cannot
      // be told which of its values the change reaches.
      if (!SlotsWithin(SlotsOf(pdef), mine)) continue;
      const std::vector<int32_t> further = dependentsOf(p, category);
      for (const std::string& q : QualifiersOfSlots(pdef)) {
        // A dependant split by fetus gets 15 x 3 = 45 requests. It goes before the second level,
        // whose items compute from its result.
        allRepetitions(p, q);
        for (int32_t d : further) allRepetitions(d, DeriveQualifier(Pool().FindItemDef(d), q));
      }
    }
  }
}

// ------------------------------------------------------- exam refresh

void HDBMeasManage::RefreshExam(bool notify) {
  std::vector<int32_t> categories;
  // A species without a category of its own leaves the exam without these settings.
  if (AddSpeciesCategory(categories, m_info.species) < 0) return;
  const int32_t category = categories.front();
  // Settings rows are the exam's set-up, not a measurement: they do not
  // make the exam count as changed.
  const bool changed = m_changed;
  const HObMeasStudyDef ob;
  // Writes the same value for each fetus that can exist, so one added later finds its setting.
  auto write = [&](int32_t id, int32_t slot, int32_t value) {
    for (int32_t fetus = 1; fetus <= 15; ++fetus) WriteSettingValue(category, id, FetusQualifier(fetus), slot, value);
  };
  // The item's species table or the age formula the presets select; the
  // formula items also carry their second formula, chosen or not.
  std::map<int32_t, int32_t> authors;
  std::vector<int32_t> changedAuthors;
  HMeasTableAccess access(m_session.get());
  for (const auto& [id, def] : Pool().Items()) {
    if (def->GetProperty(MEAS_PROP_PACKAGE) != category) continue;
    const int32_t table = ob.GetDefaultFormula(id);
    if (table != kNoObTable) write(id, kObTableSlot, table);
    if (IsObTableItemIdChecked(id)) {
      const int32_t author = authors[id] = ob.GetSecondFormula(id);
      // A probe with the new second formula for fetus 1. One fetus is enough, since all are
      // written alike.
      HMeasResultRecord first;
      first.dataId = id;
      first.qualifier = FetusQualifier(1);
      first.resultNo = MEAS_RESULT_SETTING;
      HResultDataItem entry;
      entry.dataItemId = kObAuthorSlot;
      entry.dataType = MEAS_TYPE_INT;
      entry.integer = author;
      first.items.push_back(entry);
      // Has to be asked before the write below; afterwards the new value would be compared with
      // itself and no author would ever count as changed.
      if (!HasSameSetting(first)) changedAuthors.push_back(id);
      write(id, kObAuthorSlot, author);
    }
  }
  // The formula items compute with the authors the exam now holds.
  for (const auto& [id, author] : authors) SelectObAuthor(author, id, IsItemEnabledInPreset(id));
  // Put back before the requests, so that results computed again from here on do mark the exam as
  // changed.
  m_changed = changed;
  // What computes with an author that changed computes again, for every
  // fetus.
  if (!notify || changedAuthors.empty()) return;
  RecalcBracket bracket(this);
  for (int32_t id : changedAuthors)
    for (int32_t fetus = 1; fetus <= 15; ++fetus) NotifyDependents(category, id, FetusQualifier(fetus));
}

bool HDBMeasManage::WriteSettingValue(int32_t category, int32_t id, const std::string& qualifier, int32_t slot,
                                      int32_t value) {
  HMeasResultRecord record;
  record.category = category;
  record.dataId = id;
  record.qualifier = qualifier;
  record.resultNo = MEAS_RESULT_SETTING;
  record.store = true;
  HResultDataItem entry;
  entry.dataItemId = slot;
  entry.unit = 13000;
  entry.dataType = MEAS_TYPE_INT;
  entry.valid = 2;
  entry.integer = value;
  entry.number = static_cast<float>(value);
  record.items.push_back(entry);
  // Without notices: a caller that changes what results depend on asks for them itself, as
  // RefreshExam does once all settings are written.
  return WriteRow(record, false);
}

void HDBMeasManage::LoadObAuthorSelections() {
  HObAuthorTable& table = GetObAuthorTable();
  std::vector<int32_t> items;
  table.ListSwitchableItems(items);
  if (items.empty()) return;
  HMeasTableAccess access(m_session.get());
  table.RestoreSelectionsFromExam([&](int32_t item, int32_t& author) {
    HMeasRowData row;
    // Fetus 1 speaks for all, as RefreshExam writes the same author for each. False tells the
    // table that the exam holds no author for the item.
    if (!access.ReadSettingRow(item, FetusQualifier(1), kObAuthorSlot, row)) return false;
    author = row.integer;
    return true;
  });
}

void HDBMeasManage::RemapCustomItemIds() {
  HMeasIdGuidMap& uids = GetMeasIdNameMap();
  const char* marker = uids.FindUid(kMeasParamUidId);
  if (!marker) return;
  HMeasTableAccess access(m_session.get());
  std::vector<HMeasRowData> rows;
  access.ReadItemRowsNoQualifier(kMeasParamUidId, rows);
  // The marker names the id map the exam was last numbered by. If it is the current one, the ids
  // already agree and nothing is read further.
  if (!rows.empty() && rows.front().dataGuid == marker) return;
  // Renumbering is upkeep, not a measurement: the exam does not count as
  // changed by it.
  const bool changed = m_changed;
  // The outdated marker goes first, so that the new one saved at the end is the only one.
  if (!rows.empty()) DeleteItemsById({kMeasParamUidId});
  const int32_t generated = Pool().Generator()->GetGeneratedIdBase();
  const bool marked = !rows.empty();
  rows.clear();
  // One below the first generated id, so that this id is included. Lower ids belong to the fixed
  // catalogue and are not renumbered.
  ReadRowsAboveId(rows, generated - 1);
  // Without custom rows there is nothing to renumber, nor to mark.
  if (rows.empty() && !marked) return;
  std::vector<int32_t> gone;
  std::vector<std::pair<std::string, int32_t>> moved;
  std::set<int32_t> seen;
  for (const HMeasRowData& row : rows) {
    // One row is enough to learn an item's new id, and without a uid there is nothing to look it
    // up by.
    if (!seen.insert(row.dataId).second || row.dataGuid.empty()) continue;
    const int32_t now = uids.FindId(row.dataGuid.c_str());
    if (now == row.dataId) continue;
    // Were the first generated id 1000, an item stored as 1003 whose uid now maps to 1007 would be
    // moved, and one whose uid maps below 1000 is no longer a custom item and is deleted.
    if (now < generated) {
      gone.push_back(row.dataId);
    } else {
      moved.emplace_back(row.dataGuid, now);
    }
  }
  // Deletes first: rows moved onto the id of an item that is gone stay.
  DeleteItemsById(gone);
  // Rows are moved by uid and not by their old id, so two items that trade ids are not merged on
  // the way.
  for (const auto& [guid, id] : moved) RenameItemByGuid(guid, id);
  // Written last: if the work breaks off before this, the current marker is missing and the next
  // call starts again.
  HMeasRowData mark;
  mark.dataId = kMeasParamUidId;
  mark.dataGuid = marker;
  mark.dataItemId = kMeasMarkerSlot;
  mark.resultNo = MEAS_RESULT_NONE;
  mark.dataType = MEAS_TYPE_INT;
  mark.value = "0";
  mark.valid = 1;
  access.SaveRow(mark);
  m_changed = changed;
}

// Tells whether the exam already stores this setting with this value. Only the first entry of the
// record is looked at, and a record without entries matches nothing.
bool HDBMeasManage::HasSameSetting(const HMeasResultRecord& record) {
  if (record.items.empty()) return false;
  HMeasDBRowKey key;
  key.dataId = record.dataId;
  key.qualifier = record.qualifier;
  key.resultNo = record.resultNo;
  std::vector<HMeasRowData> rows;
  HMeasTableAccess(m_session.get()).SelectItemRows(key, rows);
  const HResultDataItem& wanted = record.items.front();
  // Rows hold their value as text, so the wanted value is brought into the same form before
  // comparing.
  const std::string text = MeasValueText(wanted);
  for (const HMeasRowData& r : rows)
    if (r.dataItemId == wanted.dataItemId && r.value == text) return true;
  return false;
}

bool HDBMeasManage::ReadRowsAboveId(std::vector<HMeasRowData>& rows, int32_t bound) {
  return HMeasTableAccess(m_session.get()).ReadRowsAfter(bound, rows);
}

bool HDBMeasManage::IsPatientDateValid() const {
  // The date is packed as year x 65536 + month x 256 + day: 15 March 2020 is 132383503, and the
  // divisions take it apart again.
  const int32_t d = m_info.eddInputDate;
  return !(m_info.eddInputType == 5 && !HDate::IsValidYMD(d / 65536, (d / 256) % 256, d % 256));
}

void HDBMeasManage::EnsureSettingsRows() {
  // One stored table setting is taken as proof that the set-up was done. When it is missing the
  // settings are written without notices, so this call by itself asks for no recalculation.
  if (!HMeasTableAccess(m_session.get()).HasPart(kObTableSlot, MEAS_RESULT_SETTING)) RefreshExam(false);
}
