/*
 * Carries measured values from a ruler to the result windows, the exam's database and the
 * calculated items that read them. A ruler controller asks the measure layer for a ruler, brings
 * its values into the items' units, shows them while they change and, once the ruler is finished,
 * commits them and posts the finish mail. The base controller keeps one record per item for
 * merging, writing and publishing. A measurement's number ties its window rows, its chart and its
 * entries in the commit log together. Committing has to come before noting and reporting, because
 * it fills in the repetition and qualifier that those read.
 */
#include "zivudid/component/measure/runtime/HMeasController.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>

#include "src/kernel/HFormulaCalculator.h"
#include "zivudid/component/measure/HDBInterface.h"
#include "zivudid/component/measure/HDBMeasManage.h"
#include "zivudid/component/measure/HIMTData.h"
#include "zivudid/component/measure/HMeasParamMng.h"
#include "zivudid/component/measure/HMeasLayer.h"
#include "zivudid/component/measure/HMeasResultGroup.h"
#include "zivudid/component/measure/HMeasRowData.h"
#include "zivudid/component/measure/HObDating.h"
#include "zivudid/component/measure/HTouchMeasButtons.h"
#include "zivudid/component/measure/calipers/HRuler.h"
#include "zivudid/component/measure/model/HGACalculator.h"
#include "zivudid/component/measure/model/HGestation.h"
#include "zivudid/component/measure/model/HItemListCache.h"
#include "zivudid/component/measure/model/HMeasDefManagerEx.h"
#include "zivudid/component/measure/model/HMeasDefs.h"
#include "zivudid/component/measure/model/HMeasFormulaEval.h"
#include "zivudid/component/measure/model/HMeasQualifier.h"
#include "zivudid/component/measure/model/HMeasUnitDisplay.h"
#include "zivudid/component/measure/model/HObAuthors.h"
#include "zivudid/component/measure/model/HObMeasStudyDef.h"
#include "zivudid/component/measure/presets/HMeasInterfaces.h"
#include "zivudid/component/measure/runtime/HMeasControllerDataHandler.h"
#include "zivudid/component/measure/runtime/HMeasRuntimeMails.h"
#include "zivudid/component/measure/runtime/HPromptlyController.h"
#include "zivudid/component/measure/runtime/HStepController.h"
#include "zivudid/framework/commontool/HUnits.h"

namespace {
// The state of a database value that is really there; ReadValue and UndoMeasCommits take another
// state as no value.
constexpr int32_t kStoredState = 2;
// The method whose calipers lay a region of interest of a width.
constexpr int32_t kImtRoiMethod = 82;
}  // namespace


// Infinity, NaN and large negative markers fail, but a large positive number such as 1e20 passes.
// InItemRange reports numbers above 1e15 as no value.
bool IsMeasValue(float value) { return std::isfinite(value) && value > -1e15f; }

// The limits may be kept in other units than the value, so both are converted into the value's
// unit first. An upper limit of 10 cm becomes 100 for a value in millimetres: 99 is valid and 101
// lies outside.
int32_t HRangeState(float value, int32_t unit, const HMeasLimit& upper, const HMeasLimit& lower) {
  if (value > 1e15f) return MEAS_STATE_NO_VALUE;
  const float hi = ConvertUnit(upper.unit, upper.value, unit);
  const float lo = ConvertUnit(lower.unit, lower.value, unit);
  return hi > value - 1e-6f && value > lo - 1e-6f ? MEAS_STATE_VALID : MEAS_STATE_OUTSIDE;
}

int32_t InItemRange(float value, int32_t unit, const HBaseMeasItemDefEx* item) {
  if (value > 1e15f) return MEAS_STATE_NO_VALUE;
  // Without a definition there are no limits to break, so a present value counts as valid.
  if (!item) return MEAS_STATE_VALID;
  return HRangeState(value, unit, item->GetMaxValue(), item->GetMinValue());
}

// The destination is cloned, so the controller owns its strategy object and does not depend on the
// caller's. A null destination stays null, and WriteDataRecords then writes nothing.
HBaseMeasController::HBaseMeasController(HMeasControlBaseElement* parent, int32_t key, int32_t number,
                                         const HDataStrategy* destination, int32_t measurementId)
    : HMeasControlBaseElement(parent, key), m_number(number),
      m_destination(destination ? destination->Clone() : nullptr), m_measurementId(measurementId),
      m_handler(CreateMeasControllerDataHandler(key)) {}

HBaseMeasController::HBaseMeasController(HMeasControlBaseElement* parent, const ControllerCreateInfo& info)
    : HMeasControlBaseElement(parent, info.key), m_number(info.number), m_primary(info.primary),
      m_secondary(info.secondary), m_destination(info.destination ? info.destination->Clone() : nullptr),
      m_measurementId(info.measurementId), m_handler(CreateMeasControllerDataHandler(info.key)) {}

HBaseMeasController::~HBaseMeasController() = default;

// m_records holds one record per item id, whatever the repetition or qualifier. The earlier record
// is erased and the new one goes to the end, so storing items 5, 7 and 5 leaves 7 before 5.
void HBaseMeasController::StoreResult(const HUnivMeasData& record) {
  const auto same = std::find_if(m_records.begin(), m_records.end(),
                                 [&](const HUnivMeasData& r) { return r.itemId == record.itemId; });
  if (same != m_records.end()) m_records.erase(same);
  m_records.push_back(record);
}

// Builds a record for each result with an item id of 0 or more, also when it has no usable value:
// that record replaces the item's earlier one too, so an old value does not outlive a new
// measurement without one.
void HBaseMeasController::TakeRulerResults(const std::vector<HMeasControllerResult>& results, int32_t recordKind) {
  const HMeasDefManagerEx& defs = HMeasDefManagerEx::Instance();
  const HBaseMeasOpDef* op = defs.FindDef(GetKey());
  for (const HMeasControllerResult& r : results) {
    if (r.itemId < 0) continue;
    const HBaseMeasItemDefEx* item = defs.FindItemDef(r.itemId);
    HUnivMeasData record;
    record.operationId = GetKey();
    record.itemId = r.itemId;
    record.property1 = op ? op->GetProperty(MEAS_PROP_PACKAGE) : -1;
    HMeasQualifier qualifier;
    FillQualifier(qualifier, item);
    record.qualifier = qualifier.GetText();
    record.entry = r.entry;
    record.recordKind = recordKind;
    HResultDataItem value;
    value.dataItemId = MEAS_VALUE_KIND_MAIN;
    value.dataType = MEAS_TYPE_FLOAT;
    // Controllers keep their values in the item's unit.
    value.unit = item ? item->GetUnit() : 0;
    value.valid = MEAS_STATE_VALID;
    if (r.has && IsMeasValue(r.value)) {
      record.assigned = 1;
      value.number = r.value;
      // The sign is settled before the range check. A value of -35 that is kept as 35 must be
      // judged against the item's limits as 35, not as -35.
      AdjustSign(value.number, recordKind);
      value.valid = InItemRange(value.number, value.unit, item);
    }
    record.values.push_back(value);
    // The handler was chosen by the controller's key and may still change the record, so it runs
    // before StoreResult takes its copy.
    m_handler->Adjust(record);
    StoreResult(record);
  }
}

// The sign goes for record kinds 4 and 5 alone, and there for operations of package 2, or of
// package 1 when the image calls the application type three. The application code is looked up
// while it is unknown and kept afterwards.
void HBaseMeasController::AdjustSign(float& value, int32_t recordKind) {
  if (m_applicationCode == kApplicationUnknown) {
    // The exam mode stands for its application here: no preset gives the
    // modes another code.
    HMeasImgInterface* image = GetMeasImgInterfaceHolder().Get();
    m_applicationCode = image ? image->GetExamModeId() : -1;
  }
  const HBaseMeasOpDef* op = HMeasDefManagerEx::Instance().FindDef(GetKey());
  if (!op || (recordKind != 4 && recordKind != 5)) return;
  const int32_t package = op->GetProperty(MEAS_PROP_PACKAGE);
  HMeasImgInterface* image = GetMeasImgInterfaceHolder().Get();
  const bool absolute = package == 2 || (package == 1 && image && image->IsTypeThree(m_applicationCode));
  if (absolute) value = std::fabs(value);
}

// Detaches the first record of this item and repetition from its stored row: the entry becomes -1
// while the values stay in the controller.
void HBaseMeasController::ForgetDataIndex(const HUnivMeasData& record) {
  for (HUnivMeasData& r : m_records) {
    if (r.itemId != record.itemId || r.entry != record.entry) continue;
    r.entry = -1;
    return;
  }
}

bool HBaseMeasController::GetDataRecord(int32_t itemId, HUnivMeasData& out) const {
  for (const HUnivMeasData& r : m_records) {
    if (r.itemId != itemId) continue;
    out = r;
    return true;
  }
  return false;
}

bool HBaseMeasController::OwnsRecord(int32_t itemId) const {
  return std::any_of(m_records.begin(), m_records.end(), [&](const HUnivMeasData& r) { return r.itemId == itemId; });
}

// The first row is the request, and the vector then takes the answer, one row per value of each
// matching record. Without a match the request is put back and false returned, so the caller finds
// its row again. With matchKind the record kind must equal the requested scan mode too.
bool HBaseMeasController::MergeDataRecords(std::vector<HMeasRowData>& rows, bool matchKind) {
  if (rows.empty()) return false;
  const HMeasRowData request = rows.front();
  rows.clear();
  bool matched = false;
  for (const HUnivMeasData& r : m_records) {
    if (!r.assigned || r.itemId != request.dataId || r.qualifier != request.qualifier) continue;
    if (matchKind && r.recordKind != request.scanMode) continue;
    matched = true;
    for (const HResultDataItem& v : r.values) {
      HMeasRowData row;
      row.category = r.property1;
      row.dataId = r.itemId;
      row.qualifier = r.qualifier;
      row.resultNo = r.entry;
      row.edit = r.extra;
      row.scanMode = r.recordKind;
      row.dataItemId = v.dataItemId;
      row.unit = v.unit;
      row.valid = v.valid;
      row.dataType = v.dataType;
      switch (v.dataType) {
        case MEAS_TYPE_FLOAT:
          row.number = v.number;
          break;
        case MEAS_TYPE_INT:
        case MEAS_TYPE_HR:
        case MEAS_TYPE_INT2:
          row.integer = v.integer;
          row.number = static_cast<float>(v.integer);
          break;
        case MEAS_TYPE_DATE: {
          int32_t year = 0, month = 0, day = 0;
          HDate::JulianDayToYMD(v.integer, year, month, day);
          // The Julian day is packed with the year above bit 16, the month in bits 8 to 15 and the
          // day in the low 8 bits. MakeObValue takes a packed date apart in the same way.
          row.integer = year * 65536 + month * 256 + day;
          break;
        }
        case MEAS_TYPE_INT_ARRAY:
        case MEAS_TYPE_FLOAT_ARRAY:
        case MEAS_TYPE_TEXT:
          row.value = v.text;
          break;
        default:
          break;
      }
      rows.push_back(std::move(row));
    }
  }
  if (!matched) rows.push_back(request);
  return matched;
}

void HBaseMeasController::WriteDataRecords(int32_t mode) {
  if (!m_destination) return;
  const HMeasDefManagerEx& defs = HMeasDefManagerEx::Instance();
  for (const HUnivMeasData& stored : m_records) {
    const HBaseMeasItemDefEx* def = defs.FindItemDef(stored.itemId);
    // Items whose own package is 1 are not written by this path. An item without a definition is
    // written, since nothing tells its package.
    if (def && def->GetProperty(MEAS_PROP_PACKAGE) == 1) continue;
    // The values are thinned out on a copy, as the controller goes on showing the full record.
    HUnivMeasData copy = stored;
    // The OB age, due date and second table value are computed again
    // whenever the value is read.
    std::erase_if(copy.values, [](const HResultDataItem& v) {
      return v.dataItemId == MEAS_VALUE_KIND_GA || v.dataItemId == MEAS_VALUE_KIND_EDD ||
             v.dataItemId == MEAS_VALUE_KIND_OB_SECOND;
    });
    HMeasResultRecord record;
    record.category = copy.property1;
    record.dataId = copy.itemId;
    record.qualifier = copy.qualifier;
    record.resultNo = copy.entry;
    record.scanMode = copy.recordKind;
    // An unassigned record is handed over as well, with store off, and the strategy decides what
    // that means for the row.
    record.store = copy.assigned != 0;
    record.items = copy.values;
    record.measId = copy.operationId;
    m_destination->WriteRow(record, mode != 0);
    const auto* calc = dynamic_cast<const HCalcItemDefEx*>(def);
    // A calculated item with flag 0, stored as repetition 0 and outside its limits by its first
    // value, is written a second time with the same values under repetition -1.
    if (calc && calc->GetCalcFlag() == 0 && copy.assigned && copy.entry == 0 && !copy.values.empty() &&
        copy.values.front().valid == MEAS_STATE_OUTSIDE) {
      record.resultNo = -1;
      m_destination->WriteRow(record, mode != 0);
    }
  }
}

int32_t HBaseMeasController::GetMainValueUnit(const HUnivMeasData& record) {
  for (const HResultDataItem& v : record.values)
    if (v.dataItemId == MEAS_VALUE_KIND_MAIN) return v.unit;
  return 0;
}

namespace {
// Gives 0 inside the item's limits, 1 outside them but still within the unit's range, and 2 beyond
// that range. With limits of 10 to 50 in a unit running from 0 to 100, 30 gives 0, 70 gives 1 and
// 120 gives 2.
int32_t ItemClass(const HBaseMeasItemDefEx* item, float value, int32_t unit) {
  if (InItemRange(value, unit, item) == MEAS_STATE_VALID && value <= 1e15f) return 0;
  if (value > GetUnitOffset(unit) - 1e-6f && value < GetUnitMaximum(unit) + 1e-6f) return 1;
  return 2;
}
}  // namespace

// An unassigned record or one without a main value is class 2. A float or heart rate marked as
// missing gives 0, as do types without a numeric range such as text, because there is no number to
// mark as out of range. A negative heart rate other than the missing marker is 2.
int32_t HBaseMeasController::GetRangeClass(const HUnivMeasData& record) {
  const HResultDataItem* main = nullptr;
  for (const HResultDataItem& v : record.values)
    if (v.dataItemId == MEAS_VALUE_KIND_MAIN) {
      main = &v;
      break;
    }
  if (!main || !record.assigned) return 2;
  const HBaseMeasItemDefEx* item = HMeasDefManagerEx::Instance().FindItemDef(record.itemId);
  switch (main->dataType) {
    case MEAS_TYPE_FLOAT:
      if (!IsMeasValue(main->number) || main->number >= 1e15f) return 0;
      return ItemClass(item, main->number, main->unit);
    case MEAS_TYPE_INT:
      return ItemClass(item, static_cast<float>(main->integer), main->unit);
    case MEAS_TYPE_HR:
      if (main->integer == INT32_MIN) return 0;
      if (main->integer < 0) return 2;
      return ItemClass(item, static_cast<float>(main->integer), main->unit);
    default:
      return 0;
  }
}

void HBaseMeasController::FillQualifier(HMeasQualifier& qualifier, const HBaseMeasItemDefEx* item) const {
  FillCurrentQualifier(qualifier, item);
}

// Fills the slots the item asks for from the current parameters: a property of -1 or 0 means that
// the item does not use the slot. Without an item the qualifier stays as it came.
void FillCurrentQualifier(HMeasQualifier& qualifier, const HBaseMeasItemDefEx* item) {
  if (!item) return;
  const HMeasParamMng* params = HMeasParamMng::GetInstance();
  const auto applies = [&](int32_t key) {
    const int32_t v = item->GetProperty(key);
    return v != -1 && v != 0;
  };
  if (applies(MEAS_PROP_FETUS)) qualifier.SetFetus(params->GetQualifierFetus());
  if (applies(MEAS_PROP_LOC)) qualifier.SetLoc(params->GetSide());
  if (applies(MEAS_PROP_DIST)) qualifier.SetDist(params->GetLocation());
  if (applies(MEAS_PROP_WALL)) qualifier.SetWall(params->GetWall());
  if (applies(MEAS_PROP_ANGLE)) qualifier.SetAngle(params->GetAngle());
}

namespace {
HMeasQualifier WithoutFetus(const HMeasQualifier& qualifier) {
  std::vector<int32_t> slots;
  qualifier.GetSetSlotTypes(slots);
  std::erase(slots, static_cast<int32_t>(QUALIFIER_FETUS));
  HMeasQualifier others;
  qualifier.FillQualifierSlots(others, slots);
  return others;
}
}  // namespace

// Current slots for the item, with the fetus kept when more than one is set in the parameters.
// With a count of 1, an item asking for fetus and side comes back with its side alone.
HMeasQualifier ItemQualifier(int32_t itemId) {
  HMeasQualifier qualifier;
  FillCurrentQualifier(qualifier, HMeasDefManagerEx::Instance().FindItemDef(itemId));
  if (!qualifier.HasFetus() || HMeasParamMng::GetInstance()->GetFetusCount() > 1) return qualifier;
  // One animal has no fetuses to tell apart: its values are kept, shown and
  // reported without one, under their other slots.
  return WithoutFetus(qualifier);
}

// CommitMeasResults, UpdateDependentCalcItems and ReadValue build the database qualifier here, so
// writing and reading meet in the same place. Side, segment, wall and angle are dropped on purpose
// of that key: changing this in one of them would make stored values unfindable for the others.
HMeasQualifier ItemFetusQualifier(int32_t itemId) {
  const HMeasQualifier all = ItemQualifier(itemId);
  HMeasQualifier fetus;
  if (all.HasFetus()) fetus.SetFetus(all.GetFetus());
  return fetus;
}

void HBaseMeasController::GetQualifierProperties(int32_t itemId, std::vector<HMeasResultItemProperty>& out) const {
  QualifierPropertiesOf(ItemQualifier(itemId), out);
}

// A property's type is its position in the slots array: 0 fetus, 1 loc, 2 dist, 3 wall, 4 angle,
// so the order must not change. The fetus count comes from the exam's patient data here, not from
// the parameters as in ItemQualifier; without an exam it is 0 and no fetus is shown.
void QualifierPropertiesOf(HMeasQualifier qualifier, std::vector<HMeasResultItemProperty>& out) {
  int32_t fetusCount = 0;
  if (HDBMeasManage* database = MeasExamDatabase()) {
    MeasPatientInfo info;
    database->GetPatientData(info);
    fetusCount = info.gestation;
  }
  const int32_t slots[] = {fetusCount > 1 ? qualifier.GetFetus() : -1, qualifier.GetLoc(), qualifier.GetDist(),
                           qualifier.GetWall(), qualifier.GetAngle()};
  for (int32_t type = 0; type < 5; ++type)
    if (slots[type] != -1) out.push_back({type, slots[type]});
}

// Returns the repetition number the item's next result would take, not a measured value. The
// answer is kept by item id, including the -1 given while no exam is open.
int32_t HBaseMeasController::LookupValue(int32_t itemId, const std::string& qualifier) {
  if (const auto it = m_indexCache.find(itemId); it != m_indexCache.end()) return it->second;
  int32_t index = -1;
  if (HDBMeasManage* database = MeasExamDatabase()) {
    HDBInterface db(database, -1);
    HMeasQualifier q;
    q.SetText(qualifier);
    // The cast keeps the low 16 bits with their sign, so 0xFFFF comes out as -1.
    index = static_cast<int16_t>(db.GetNextResultNo(itemId, &q));
  }
  m_indexCache[itemId] = index;
  return index;
}

intptr_t HBaseMeasController::ReportItemIds(int32_t, std::vector<int32_t>& ids) {
  return NotifyParent(MEAS_QUERY_ITEM_IDS, 0, reinterpret_cast<intptr_t>(&ids));
}

// An unassigned record still gives a row, with its key and order but no label or value, and its
// shown flag is off.
void HBaseMeasController::BuildResultRow(HMeasResultGroup& group, const HUnivMeasData& record) const {
  group.id = m_number;
  HMeasResultItem row;
  row.key = std::make_unique<std::string>(MakeResultKey(record.operationId, record.itemId));
  row.shown = record.assigned;
  if (record.assigned) {
    GetQualifierProperties(record.itemId, row.properties);
    const HBaseMeasItemDefEx* def = HMeasDefManagerEx::Instance().FindItemDef(record.itemId);
    if (def && def->GetName()) row.label = std::make_unique<std::string>(ShownMeasName(def->GetName()));
    row.kind = GetRangeClass(record);
    row.value = MakeMeasValue(record);
    row.unit = GetMainValueUnit(record);
    row.entry = record.entry;
    row.extra = m_resultFlag;
  }
  row.order = record.itemId;
  group.items.push_back(std::move(row));
}

void HBaseMeasController::PublishResults() {
  HMeasResultGroup group;
  group.id = m_number;
  group.valid = 1;
  group.owner = this;
  group.word1 = GetKey();
  std::vector<int32_t> ids;
  ReportItemIds(GetKey(), ids);
  for (const HUnivMeasData& r : m_records)
    if (BelongsToOperation(r.itemId)) BuildResultRow(group, r);
  // An empty group sends no mail, so what the window shows stays as it is; taking rows down is the
  // work of AnnounceRemoval.
  if (!group.items.empty()) PublishMail(MEAS_MAIL_RESULTS, 0, reinterpret_cast<intptr_t>(&group));
}

// A group without items and with valid at 0 withdraws what stands under this controller's number.
void HBaseMeasController::AnnounceRemoval() {
  HMeasResultGroup group;
  group.id = m_number;
  group.valid = 0;
  group.owner = this;
  group.word1 = GetKey();
  PublishMail(MEAS_MAIL_RESULTS, 0, reinterpret_cast<intptr_t>(&group));
}

int32_t CurrentMeasFetus() {
  const int32_t fetus = HMeasParamMng::GetInstance()->GetFetus();
  // Numbers 1 to 15 stand for a fetus; 0 or 16, for example, come back as -1, none.
  return fetus >= 1 && fetus <= 15 ? fetus : -1;
}

// The chosen tool counts if the method lists it, otherwise the method's effective tool is used.
// Only the low 16 bits of chosen are read: 0x10005 means tool 5, and -1 becomes 65535, which falls
// back unless a method lists that tool.
int32_t MeasRulerMethodOf(const HMeasOpDef& op, int32_t chosen) {
  std::vector<int32_t> tools;
  GetRulerTypesOfMethod(op.GetMethod(), tools);
  const int32_t tool = static_cast<int32_t>(static_cast<uint16_t>(chosen));
  if (std::find(tools.begin(), tools.end(), tool) != tools.end()) return tool;
  return GetEffectiveMethod(op.GetMethod(), op.GetProperty(MEAS_PROP_SECOND_METHOD));
}

HRulerController::HRulerController(HMeasControlBaseElement* parent, const HMeasOpDef& op, int32_t number,
                                   int32_t chosen)
    : HBaseMeasController(parent, op.GetId(), number), m_method(MeasRulerMethodOf(op, chosen)),
      m_name(op.GetName() ? op.GetName() : "") {
  for (int32_t i = 0; i < op.GetEntryCount(); ++i)
    if (const HMeasResultEntry* e = op.GetEntry(i); e && e->enabled) {
      m_results.push_back({e->itemId, e->code, 0, false});
      // A calculated entry gets a result row but no code, as the ruler measures just the codes in
      // m_codes.
      if (e->code != kMeasCalculatedEntry) m_codes.push_back({e->code, e->itemId});
    }
  // The mails are taken from any sender, so OnMail has to compare the object id in their data
  // before acting on them.
  SubscribeMail(MEAS_MAIL_RULER_REMOVED, ANY_SENDER);
  SubscribeMail(MEAS_MAIL_RULER_DELETED, ANY_SENDER);
}

// Takes the codes from the caller instead of the operation's entries. A code without an item id
// above 0 is still measured by the ruler but gets no result row; a skipped code is not measured at
// all.
HRulerController::HRulerController(HMeasControlBaseElement* parent, const HMeasOpDef& op, int32_t number,
                                   int32_t chosen, const std::vector<HRulerCode>& codes)
    : HBaseMeasController(parent, op.GetId(), number), m_method(MeasRulerMethodOf(op, chosen)),
      m_name(op.GetName() ? op.GetName() : "") {
  for (const HRulerCode& c : codes) {
    if (c.code == kSkippedCode) continue;
    m_codes.push_back(c);
    if (c.itemId > 0) m_results.push_back({c.itemId, c.code, 0, false});
  }
  SubscribeMail(MEAS_MAIL_RULER_REMOVED, ANY_SENDER);
  SubscribeMail(MEAS_MAIL_RULER_DELETED, ANY_SENDER);
}

namespace {
HMeasResultGroup MakeGroup(HObject& sender, int32_t number, int32_t operationId);
// Two places for charts: a measurement's number picks one of them.
int16_t ChartPlace(int32_t number) { return static_cast<int16_t>(number >= 1 ? (number - 1) % 2 + 1 : 1); }
}  // namespace

void PublishGraphResult(HObject& sender, int32_t number, int32_t graphType, std::unique_ptr<HMeasValue> value,
                        bool show) {
  HMeasGraphResultGroup record;
  record.measurementId = number;
  record.graphType = graphType;
  record.value = std::move(value);
  record.place = ChartPlace(number);
  record.show = show ? 1 : 0;
  // The record is a local passed by address, so a receiver can read it during the call but must
  // not keep the pointer. A null value with show off takes the chart away.
  sender.PublishMail(MEAS_MAIL_GRAPH_RESULT, 0, reinterpret_cast<intptr_t>(&record));
}

HRulerController::~HRulerController() {
  // The ruler ended below, and a finished one the layer keeps, call nothing
  // of this controller from here on.
  EndRulerLink();
  // The parameter tells the layer whether the measurement was finished. With m_live off the layer
  // has let the ruler go already, or it was ended before, and no second mail goes out.
  if (m_live) SendMail(MEAS_LAYER_ID, MEAS_MAIL_END_RULER, m_complete ? 1 : 0, GetObjectId());
  // A chart goes with a measurement left unfinished; a finished one's stays
  // as its values stay in the result window, until the calipers go. One
  // that never showed a chart leaves alone what an earlier measurement of
  // its number shows.
  if (m_curveShown && !m_complete) PublishGraphResult(*this, m_number, GraphTypeOfMethod(m_method), nullptr, false);
  // So do the values of a measurement left unfinished: the window shows
  // nothing that the exam will not hold.
  if (!m_complete) WithdrawOpenValues();
  UnsubscribeAllMails();
}

void HRulerController::OnRulerDeletedUnfinished() {
  // The layer let the ruler go before it was drawn (a new start, the rulers
  // dropped): what it showed is no measurement. A removal the layer tells
  // of starts the step again after this.
  if (m_live && !m_complete) {
    WithdrawOpenValues();
  } else if (!m_complete) {
    // Dropped by this controller (another item chosen): what the cursor
    // stood for goes all the same.
    if (const std::vector<size_t> dropped = DropPreviewRows(); !dropped.empty()) ShowOpenValues(dropped);
  }
}

void HRulerController::WithdrawOpenValues() {
  // A calculation's step shares its group with the steps before it, which
  // stay; before any step is kept (its first step, or the head's one) the
  // group is this step's alone.
  const auto* steps = dynamic_cast<const HStepController*>(GetParent());
  // Withdraws the whole group when no earlier step can have rows in it: there is no step parent,
  // or the parent is at step 0 and holds no measured results. Otherwise the group also carries
  // other steps' rows.
  if (m_valuesShown && (!steps || (steps->GetStepIndex() == 0 && steps->MeasuredResults().empty()))) {
    HMeasResultGroup gone = MakeGroup(*this, m_number, GetKey());
    gone.valid = 0;
    PublishMail(MEAS_MAIL_RESULTS, 0, reinterpret_cast<intptr_t>(&gone));
  } else if (const std::vector<size_t> dropped = DropPreviewRows(); !dropped.empty()) {
    // Of a shared group only the cursor's rows go.
    PublishMeasResults(*this, m_number, m_name, GetKey(), m_results, {}, dropped);
  }
  m_valuesShown = false;
  m_previewRows.clear();
  // Cleared after the mails, because PublishMeasResults above still reads which rows hold a value
  // and sends those along as shown.
  for (Result& r : m_results) r.has = false;
}

// Both ruler mails must name this controller's object id and be unhandled. The deleted mail is
// passed on to OnRulerDeleted even for a finished measurement; the removed mail counts while the
// ruler is live and unfinished. Other mails go to the base class.
void HRulerController::OnMail(HMessage& record) {
  if (record.mailId == MEAS_MAIL_RULER_DELETED) {
    if (!IsHandled(record) && record.data == GetObjectId()) OnRulerDeleted();
    return;
  }
  if (record.mailId != MEAS_MAIL_RULER_REMOVED) {
    HMeasControlBaseElement::OnMail(record);
    return;
  }
  if (IsHandled(record) || record.data != GetObjectId() || !m_live || m_complete) return;
  MarkHandled(record);
  OnRulerRemoved();
}

void HRulerController::OnRulerRemoved() {
  // The layer has let the ruler go already: nothing to end there.
  m_live = false;
  ClearRulerResults();
  NotifyParent(MEAS_QUERY_RULER_REMOVED, 0, 0);
  // The restart comes last: the parent has by then heard of the cleared results and of the
  // removal, and its answer to the new request can take both into account.
  Start();
}

// The withdrawal runs first, so the results the parent receives by pointer hold no values any
// more. The pointer leads to this controller's own vector, not to a copy.
void HRulerController::ClearRulerResults() {
  WithdrawOpenValues();
  NotifyParent(MEAS_QUERY_RULER_CLEARED, static_cast<uint16_t>(m_results.size()),
               reinterpret_cast<intptr_t>(&m_results));
}

// The parent may refuse by answering 0, and nothing happens then. If the layer still has something
// drawn, the parent is told so and this controller stays as it is; with nothing drawn the request
// means going back a step.
void HRulerController::OnRulerDeleted() {
  if (NotifyParent(MEAS_QUERY_MAY_ACT, 0, reinterpret_cast<intptr_t>(this)) == 0) return;
  constexpr intptr_t kNothingDrawn = 0;
  if (SendMail(MEAS_LAYER_ID, MEAS_MAIL_RULER_STATE, 0, GetObjectId()) != kNothingDrawn) {
    NotifyParent(MEAS_QUERY_DRAWN_RULER_DELETED, 0, 0);
    return;
  }
  // Reset before the parent goes back, so that a controller deleted on the way counts as
  // unfinished and its destructor withdraws its values and chart.
  m_complete = false;
  NotifyParent(MEAS_QUERY_PREVIOUS_STEP, 0, reinterpret_cast<intptr_t>(this));
}

// The flag makes sure the parent hears of the end once per started ruler, and keeps the destructor
// from ending a ruler that has closed already.
void HRulerController::OnRulerClosed() {
  if (!m_live) return;
  m_live = false;
  NotifyParent(MEAS_QUERY_CONTROLLER_GONE, 0, 0);
}

void HRulerController::OnRulerDeletedFinished() { OnRulerClosed(); }

void HRulerController::RequestOperationCheck() { NotifyParent(MEAS_QUERY_CHECK_OPERATION, 0, 0); }

float HRulerController::GetRulerParameter() {
  // Stays 0 when no parent fills it in, which FillRulerRequest reads as no width chosen.
  float value = 0;
  NotifyParent(MEAS_QUERY_RULER_PARAMETER, 0, reinterpret_cast<intptr_t>(&value));
  return value;
}

int32_t HRulerController::GetFetusIndex() {
  return static_cast<int32_t>(NotifyParent(MEAS_QUERY_FETUS_INDEX, 0, 0));
}

// A restored ruler belongs to a finished measurement: both flags are set, so previews and removal
// mails leave its values alone, and the destructor ends it as complete.
void HRulerController::RestoreRuler(const HMeasRulerRecord* savedRuler) {
  m_complete = m_live = true;
  SendMail(MEAS_LAYER_ID, MEAS_LAYER_MAIL_RESTORE_RULER, 0, reinterpret_cast<intptr_t>(savedRuler));
}

void HRulerController::CollectRulerInfo(std::vector<HMeasRulerRecord>& list) {
  HMeasRulerRecord record;
  record.key = GetObjectId();
  record.owner = this;
  if (SendMail(MEAS_LAYER_ID, MEAS_LAYER_MAIL_DESCRIBE_RULER, 0, reinterpret_cast<intptr_t>(&record)) != 0)
    list.push_back(record);
}

bool HRulerController::DropOpenRuler() {
  if (!m_live || m_complete) return false;
  // Cleared before the mail, since OnRulerDeletedUnfinished reads it during the drop to tell the
  // controller's own act from the layer's.
  m_live = false;
  SendMail(MEAS_LAYER_ID, MEAS_MAIL_END_RULER, 0, GetObjectId());
  return true;
}

// The layer answers 3 when it holds no ruler for this object id. The cast is needed because
// SendMail is not const.
bool HRulerController::IsGone() const {
  constexpr intptr_t kNoRuler = 3;
  return const_cast<HRulerController*>(this)->SendMail(MEAS_LAYER_ID, MEAS_MAIL_RULER_STATE, 0, GetObjectId()) ==
         kNoRuler;
}

bool HRulerController::CanMeasureInViews() const {
  return const_cast<HRulerController*>(this)->SendMail(MEAS_LAYER_ID, MEAS_LAYER_MAIL_VIEW_TAKES_METHOD, 0, m_method) !=
         0;
}

void HRulerController::FlushRulerResults() {
  // Values of a finished measurement are in the exam already and stay shown.
  if (!m_complete) ClearRulerResults();
}

bool HRulerController::Restart() {
  ClearRulerResults();
  return Start();
}

void HRulerController::EndLiveRuler() {
  if (!m_live) return;
  m_live = false;
  SendMail(MEAS_LAYER_ID, MEAS_MAIL_END_RULER, m_complete ? 1 : 0, GetObjectId());
}

void HRulerController::OnRulerCurve(int32_t meaning, const std::vector<int32_t>& samples) {
  (void)meaning;
  const int32_t graphType = GraphTypeOfMethod(m_method);
  // A method without a chart type publishes nothing and leaves m_curveShown off, so the destructor
  // sends no chart withdrawal for it either.
  if (graphType == kNoGraphType) return;
  PublishGraphResult(*this, m_number, graphType,
                     std::make_unique<HIntArrayMeasValue>(static_cast<int32_t>(samples.size()), samples.data()), true);
  m_curveShown = true;
}

// Numbers 1 to 8 become A to H; 0 or 9 give an empty label. The texts are static, so the pointer
// may be kept in a ruler request.
const char* MeasNumberLabel(int32_t number) {
  static const char* const kLetters[] = {"A", "B", "C", "D", "E", "F", "G", "H"};
  return number >= 1 && number <= 8 ? kLetters[number - 1] : "";
}

std::string MakeRulerPrompt(const char* text) {
  constexpr size_t kPromptBytes = 256;
  std::string prompt = ":";
  prompt += text ? text : "";
  // The limit counts the leading colon: a text of 300 bytes is cut to a prompt of 255, of which
  // 254 are text. A null text leaves the colon alone.
  if (prompt.size() > kPromptBytes - 1) prompt.resize(kPromptBytes - 1);
  return prompt;
}

void HRulerController::FillRulerRequest(HRulerRequest& request) {
  request.reference = GetObjectId();
  request.methodCode = m_method;
  // This field is 16 bits wide and takes the low 15 bits of the key, so 40000 arrives as 7232; the
  // full key goes in request.operation.
  request.operationId = static_cast<int16_t>(GetKey() & 0x7FFF);
  request.operation = GetKey();
  request.listener = this;
  request.group = m_number;
  request.label = MeasNumberLabel(m_number);
  // The codes kept, in order; the ruler measures those.
  request.meanings.clear();
  for (const HRulerCode& c : m_codes) request.meanings.push_back(c.code);
  request.meaningCount = static_cast<int16_t>(std::min<size_t>(request.meanings.size(), INT16_MAX));
  request.wall = HMeasParamMng::GetInstance()->GetWall();
  // A step's controller gives its own fetus as it prepares the request.
  request.fetus = CurrentMeasFetus();
  // A region's width the measurement's properties chose; a step's own
  // controller holds it for its steps.
  if (m_method == kImtRoiMethod) {
    request.rulerParam = GetRulerParameter();
    // A width of 0 means that the parent had none, and the operation's own definition supplies it.
    if (request.rulerParam == 0)
      if (const auto* op = dynamic_cast<const HMeasOpDef*>(HMeasDefManagerEx::Instance().FindDef(GetKey())))
        request.rulerParam = op->GetRulerParam();
  }
}

bool HRulerController::Start() {
  // Both flags are down while the request is under way, so a removal mail arriving in between is
  // ignored. The -1 below makes the first preview ask again whether another measurement shows this
  // number.
  m_live = m_complete = false;
  m_previewAllowed = -1;
  HRulerRequest request;
  FillRulerRequest(request);
  // The parent sees the request after it has been filled and before the layer does, which lets a
  // step's controller override its fields, such as the fetus.
  NotifyParent(MEAS_QUERY_PREPARE_REQUEST, 0, reinterpret_cast<intptr_t>(&request));
  m_live = SendMail(MEAS_LAYER_ID, MEAS_MAIL_START_RULER, 0, reinterpret_cast<intptr_t>(&request)) != 0;
  if (m_live) NotifyParent(MEAS_QUERY_RULER_STARTED, 0, 0);
  return m_live;
}

// An unfinished measurement has no identity to save: false is returned and both outputs stay
// untouched.
bool HRulerController::GetSavedIdentity(int32_t& number, int32_t& operation) const {
  if (!m_complete) return false;
  number = m_number;
  operation = GetKey();
  return true;
}

void HRulerController::SetNumber(int32_t number, int32_t) {
  m_number = number;
  SendMail(MEAS_LAYER_ID, MEAS_MAIL_REFRESH_RULER, 0, reinterpret_cast<intptr_t>(MeasNumberLabel(number)));
}

void HRulerController::ShowPrompt(const char* text) {
  const std::string prompt = MakeRulerPrompt(text);
  NotifyParent(MEAS_QUERY_PROMPT, 1, reinterpret_cast<intptr_t>(prompt.c_str()));
}

// Answers whether this measurement holds the given stored value, and lets the measurement go if
// so. A flag other than 0 is refused before anything changes.
bool HRulerController::MatchRecord(int32_t itemId, int32_t entry, int32_t flag) {
  const bool held = std::any_of(m_results.begin(), m_results.end(), [&](const Result& r) {
    return r.has && r.itemId == itemId && r.entry == entry;
  });
  if (!held || flag != 0) return false;
  if (m_live) {
    m_live = false;
    SendMail(MEAS_LAYER_ID, MEAS_MAIL_END_RULER, m_complete ? 1 : 0, GetObjectId());
  }
  // All results are let go, not just the matching one, as the ruler that showed them together has
  // ended. The entry -8 stands for no repetition.
  for (Result& r : m_results) {
    r.has = false;
    r.entry = -8;
  }
  // Takes this one value out of the commit log, so a later undo does not look for it in the
  // database.
  MatchMeasCommit(m_number, itemId, entry, 0);
  return true;
}

void HRulerController::ReplaceEarlier() { NotifyParent(MEAS_QUERY_REPLACE_EARLIER, 0, m_number); }

void HRulerController::OnRulerInput() {
  if (!m_complete) ReplaceEarlier();
}

// Takes the cursor's values back and returns the indexes of the rows that lost one. The window is
// not told here: callers pass the indexes on as withdrawn rows, or a stale preview would stay
// visible.
std::vector<size_t> HRulerController::DropPreviewRows() {
  std::vector<size_t> dropped;
  for (size_t i : m_previewRows)
    if (i < m_results.size() && m_results[i].has) m_results[i].has = false, dropped.push_back(i);
  m_previewRows.clear();
  return dropped;
}

void HRulerController::OnRulerPreview(const std::vector<HRulerValue>& set) {
  if (m_complete) return;
  // The window shows a measurement by its number: the cursor of an item
  // measured again stays out of the rows of the measurement it replaces
  // until its first [Set].
  if (m_previewAllowed < 0) m_previewAllowed = OthersShowNumber() ? 0 : 1;
  if (m_previewAllowed == 0) return;
  const std::vector<Result> before = m_results;
  // Starts as the list of previous preview rows and shrinks below as rows get a new value. If rows
  // 0 and 1 were previews and the cursor now gives row 0 alone, dropped ends as 1, and that row is
  // withdrawn.
  std::vector<size_t> dropped = DropPreviewRows();
  for (size_t i = 0; i < m_results.size(); ++i) {
    Result& r = m_results[i];
    // A value the measurement holds already is no cursor's to replace.
    if (r.has || !ValueForEntry(r, set, r.value)) continue;
    r.has = true;
    m_previewRows.push_back(i);
    std::erase(dropped, i);
  }
  // Compared with the rows from before the drop, so a cursor that changes no shown value sends no
  // mail. The number left in a row without a value is ignored.
  const bool same = std::equal(before.begin(), before.end(), m_results.begin(), m_results.end(),
                               [](const Result& a, const Result& b) { return a.has == b.has && (!a.has || a.value == b.value); });
  if (!same) ShowOpenValues(dropped);
}

// Once the ruler is started its cursor no longer stands for a value; the window is told when there
// was a preview to take back.
void HRulerController::OnRulerStarted() {
  if (const std::vector<size_t> dropped = DropPreviewRows(); !dropped.empty()) ShowOpenValues(dropped);
}

void HRulerController::ShowOpenValues(const std::vector<size_t>& dropped) {
  PublishMeasResults(*this, m_number, m_name, GetKey(), m_results, m_previewRows, dropped);
  // Worked out anew, since dropping the previews can leave nothing shown. WithdrawOpenValues then
  // has no whole group to take down.
  m_valuesShown = std::any_of(m_results.begin(), m_results.end(), [](const Result& r) { return r.has; });
}

bool HRulerController::OthersShowNumber() {
  // The window fills the list through the pointer. If it stays empty, the number counts as free
  // and previews are allowed.
  std::vector<HMeasResultGroup> groups;
  SendMail(MEAS_RESULT_WINDOW_ID, MEAS_MAIL_RESULT_GROUPS, kTakeResultGroups, reinterpret_cast<intptr_t>(&groups));
  return std::any_of(groups.begin(), groups.end(), [this](const HMeasResultGroup& g) {
    return g.id == m_number && g.owner != this && !g.items.empty();
  });
}

void HRulerController::OnRulerBackAtStart() {
  if (!m_complete) WithdrawOpenValues();
}

// A value without units (a scripted ruler's) stands in its item's unit.
void HRulerController::OnRulerValues(const std::vector<float>& values) { OnRulerValuesInUnits(values, {}); }

// The method's results in order; each result entry of the operation whose
// code is one of them takes that value, in the item's unit: a caliper
// measures in millimetres, an item may keep centimetres.
void HRulerController::OnRulerValuesInUnits(const std::vector<float>& values, const std::vector<int32_t>& units) {
  // An unknown method gives an empty set, which leaves the entries without values. Values beyond
  // the method's result count are ignored, and a missing unit is passed as 0, which ValueForEntry
  // takes as the item's own unit.
  const MeasMethodRow* row = FindMeasMethod(m_method);
  std::vector<HRulerValue> set;
  for (int32_t k = 0; row && k < row->resultCount && static_cast<size_t>(k) < values.size(); ++k) {
    const size_t i = static_cast<size_t>(k);
    set.push_back({row->results[k].meaning, i < units.size() ? units[i] : 0, values[i]});
  }
  OnRulerValuesByMeaning(set);
}

// The loop runs on after a match, so of several usable values with the entry's code the last one
// wins. Without a match the value stays untouched and false is returned. A caliper's 25 mm for an
// item kept in centimetres becomes 2.5.
bool HRulerController::ValueForEntry(const Result& r, const std::vector<HRulerValue>& set, float& value) const {
  const HBaseMeasItemDefEx* def = HMeasDefManagerEx::Instance().FindItemDef(r.itemId);
  const int32_t itemUnit = def ? def->GetUnit() : 0;
  bool has = false;
  for (const HRulerValue& v : set) {
    if (v.meaning != r.code || !IsMeasValue(v.value) || v.value == HRuler::kNoValue || v.value == HRuler::kOffImage)
      continue;
    // A unit of another kind than the item's is left as measured.
    const bool converts = v.unit > 0 && itemUnit > 0 && GetUnitBase(v.unit) == GetUnitBase(itemUnit);
    value = converts ? ConvertUnit(v.unit, v.value, itemUnit) : v.value;
    has = true;
  }
  return has;
}

void HRulerController::OnRulerValuesByMeaning(const std::vector<HRulerValue>& set) { OnValuesChanged(set); }

void HRulerController::OnValuesChanged(const std::vector<HRulerValue>& set) {
  const std::vector<size_t> dropped = DropPreviewRows();
  // The set replaces what the rows held: an entry that finds no value in it loses its own. A
  // former preview row that gets one now is still listed in dropped, but that list matters just
  // for rows without a value.
  for (Result& r : m_results) r.has = ValueForEntry(r, set, r.value);
  PublishMeasResults(*this, m_number, m_name, GetKey(), m_results, {}, dropped);
  // Unlike in ShowOpenValues, the flag stays on once set, so rows shown earlier can still be
  // withdrawn after a set without values.
  m_valuesShown = m_valuesShown || std::any_of(m_results.begin(), m_results.end(), [](const Result& r) { return r.has; });
}

namespace {
// An estimated fetal weight comes with its author's deviation: that share
// of the weight, or "?" for a weight outside its unit's range. It dates
// nothing.
std::unique_ptr<HMeasValue> MakeFetalWeightValue(const HBaseMeasItemDefEx& def, float value) {
  OBDerivedValue deviation;
  deviation.code = 4;
  deviation.state = 2;
  const float factor = GetObAuthorTable().GetSelectedDeviation(def.GetId());
  // A factor outside these bounds means that there is no deviation, and the state stays 2. A
  // factor of 0.1 on a weight of 2000 gives a deviation of 200, with state 0 or 1 for a weight
  // inside or outside the unit's range.
  if (factor > -1e15f && factor < 1e15f) {
    deviation.value = factor * value;
    deviation.state = IsValueInUnitRange(value, def.GetUnit()) ? 0 : 1;
  }
  OBDerivedValue none;
  none.state = 2;
  OBDateState due;
  due.state = 1;
  const HFloatMeasValue measured(value);
  return std::make_unique<HOBDataValue>(&measured, OBGaPair{0, 2}, due, none, deviation);
}
}  // namespace

std::unique_ptr<HMeasValue> MakeObValue(const HBaseMeasItemDefEx* def, float value) {
  if (def && IsObTableItemId(def->GetId())) return MakeFetalWeightValue(*def, value);
  const int32_t species = def && def->GetIdText() ? SpeciesObTableOfItem(def->GetIdText()) : kNoObTable;
  // Null tells MakeMeasResultItem that the item has no such table and is shown as a plain number.
  if (species == kNoObTable) return nullptr;
  HObGaRequest request;
  request.itemId = def->GetId();
  // The user's table when the presets made one the item's default.
  request.tableId = HObMeasStudyDef().GetDefaultFormula(def->GetId());
  request.value = value;
  request.unit = def->GetUnit();
  HGACalculator* calculator = GetGACalculator();
  // A species' item dates by the gestation of that species (a cat's by 58
  // days, whatever species the exam was left at); an item of a table
  // without one by the exam's.
  int32_t gestation = HMeasParamMng::GetInstance()->GetGestationDays();
  for (const HGAFormulaRow& row : BuiltinGAFormulas())
    if (row.tableId == species && row.days > 0) gestation = row.days;
  // An age has to lie between one day and the full gestation to count; outside that the value is
  // shown undated, with its age and due date in state 1.
  const bool dated = calculator && calculator->LookUpRowGa(request) && request.gaDays >= 1 && request.gaDays <= gestation;
  OBGaPair ga{dated ? request.gaDays : 0, dated ? 0 : 1};
  OBDateState due;
  due.state = 1;
  if (dated) {
    // The days still to go are added to today: with a gestation of 58 days and an age of 40, the
    // due date lies 18 days ahead.
    const int32_t edd = DayToPackedDate(PackedDateToDay(TodayPacked()) + gestation - request.gaDays);
    if (edd != kPackedNoDate && edd != 0) {
      due.date = HDate::HDateYMD(edd >> 16, (edd >> 8) & 0xFF, edd & 0xFF);
      due.state = due.date.IsValid() ? 0 : 1;
    }
  }
  const HFloatMeasValue measured(value);
  // No deviation records: the weight tables give them, not the age.
  OBDerivedValue none;
  none.state = 2;
  return std::make_unique<HOBDataValue>(&measured, ga, due, none, none);
}

HMeasResultItem MakeMeasResultItem(int32_t operationId, int32_t itemId, float value) {
  HMeasResultItem item;
  const HBaseMeasItemDefEx* def = HMeasDefManagerEx::Instance().FindItemDef(itemId);
  item.key = std::make_unique<std::string>(MakeResultKey(operationId, itemId));
  item.shown = 1;
  item.label = std::make_unique<std::string>(def ? ShownMeasName(def->GetName()) : std::string());
  // Range state: 0 inside the item's limits, 1 outside.
  const bool inside = !def || (value >= def->GetMinValue().value && value <= def->GetMaxValue().value);
  item.kind = inside ? 0 : 1;
  // A species GA item shows its age and due date with its value.
  item.value = MakeObValue(def, value);
  if (!item.value) item.value = std::make_unique<HFloatMeasValue>(value);
  item.unit = def ? def->GetUnit() : 0;
  item.order = itemId;
  return item;
}

namespace {
// The owner stored here is what lets OthersShowNumber tell a controller's own rows from another's
// under the same number.
HMeasResultGroup MakeGroup(HObject& sender, int32_t number, int32_t operationId) {
  HMeasResultGroup group;
  group.id = number;
  group.valid = 1;
  group.owner = &sender;
  group.word1 = operationId;
  return group;
}
}  // namespace

// previewRows and withdrawnRows are indexes into results, so they must have been taken from the
// same vector. A row goes out when it holds a value or is withdrawn; other rows are left out, and
// the window keeps what it has for them.
void PublishMeasResults(HObject& sender, int32_t number, const std::string& name, int32_t operationId,
                        const std::vector<HMeasControllerResult>& results, const std::vector<size_t>& previewRows,
                        const std::vector<size_t>& withdrawnRows) {
  HMeasResultGroup group = MakeGroup(sender, number, operationId);
  group.name = std::make_unique<std::string>(name);
  const auto listed = [](const std::vector<size_t>& rows, size_t i) {
    return std::find(rows.begin(), rows.end(), i) != rows.end();
  };
  for (size_t i = 0; i < results.size(); ++i) {
    const HMeasControllerResult& r = results[i];
    if (!r.has && !listed(withdrawnRows, i)) continue;
    group.items.push_back(MakeMeasResultItem(operationId, r.itemId, r.value));
    // A written value shows the fetus it went under, one still measured
    // the current one.
    HMeasQualifier qualifier;
    // Rows written earlier keep the fetus stored with them, even if another one has been chosen
    // since; an empty qualifier text falls back to the current fetus.
    if (r.entry >= 0 && !r.qualifier.empty()) qualifier.SetText(r.qualifier);
    else qualifier = ItemFetusQualifier(r.itemId);
    QualifierPropertiesOf(qualifier, group.items.back().properties);
    group.items.back().preview = listed(previewRows, i) ? 1 : 0;
    // A row not shown takes its earlier value out of the window.
    if (!r.has) group.items.back().shown = 0;
  }
  if (!group.items.empty()) sender.PublishMail(MEAS_MAIL_RESULTS, 0, reinterpret_cast<intptr_t>(&group));
}

// Tells the result window under which repetition each value was stored. It has to follow the
// commit, which sets the entries; a value that was not written keeps a negative entry and is left
// out.
void ReportStoredEntries(HObject& sender, int32_t number, int32_t operationId,
                         const std::vector<HMeasControllerResult>& results) {
  HMeasResultGroup group = MakeGroup(sender, number, operationId);
  for (const HMeasControllerResult& r : results) {
    if (!r.has || r.entry < 0) continue;
    HMeasResultItem item;
    item.key = std::make_unique<std::string>(MakeResultKey(operationId, r.itemId));
    item.entry = r.entry;
    group.items.push_back(std::move(item));
  }
  if (!group.items.empty()) sender.SendMail(MEAS_RESULT_WINDOW_ID, MEAS_MAIL_STORED_ENTRIES, 0, reinterpret_cast<intptr_t>(&group));
}

namespace {
// What an undo needs to find a written value again. The number itself is kept so that a different
// value now in the same place is recognised and spared.
struct HCommittedValue {
  int32_t itemId;
  int32_t entry;
  float value;
  // The qualifier the value went under.
  HMeasQualifier qualifier;
};
// The log lives as long as the program and is keyed by measurement number alone. New commits under
// a number are added to its list until UndoMeasCommits or ForgetMeasCommits clears it.
std::map<int32_t, std::vector<HCommittedValue>>& CommitLog() {
  static std::map<int32_t, std::vector<HCommittedValue>> log;
  return log;
}
}  // namespace

namespace {
HMeasQualifier WrittenQualifier(const HMeasControllerResult& r) {
  HMeasQualifier qualifier;
  qualifier.SetText(r.qualifier);
  return qualifier;
}
}  // namespace

// Call it straight after the commit: an IMT value carries no qualifier of its own, so the current
// side, segment and wall are read here and must still be those it was written under.
void NoteMeasCommits(int32_t number, const std::vector<HMeasControllerResult>& results) {
  std::vector<HCommittedValue>& noted = CommitLog()[number];
  for (const HMeasControllerResult& r : results)
    if (r.has && r.entry >= 0)
      noted.push_back({r.itemId, r.entry, r.value, IsIMTOperationItem(r.itemId) ? CurrentIMTQualifier() : WrittenQualifier(r)});
}

void ForgetMeasCommits(int32_t number) { CommitLog().erase(number); }

namespace {
// What a value of the item kept under qualifier goes under once the exam
// measures a litter (toLitter) or one animal; itself when it stays.
HMeasQualifier LitterQualifier(int32_t itemId, HMeasQualifier qualifier, bool toLitter) {
  // Back to one animal, a value under fetus 1 loses its fetus slot, while one under fetus 2 stays
  // where it is and is not mixed with it.
  if (!toLitter) return qualifier.HasFetus() && qualifier.GetFetus() == 1 ? WithoutFetus(qualifier) : qualifier;
  const HBaseMeasItemDefEx* item = HMeasDefManagerEx::Instance().FindItemDef(itemId);
  const int32_t asks = item ? item->GetProperty(MEAS_PROP_FETUS) : -1;
  // Towards a litter, a value without a fetus goes to fetus 1, provided that the item asks for
  // one. A value that names a fetus already is left alone.
  if (qualifier.HasFetus() || asks == -1 || asks == 0) return qualifier;
  qualifier.SetFetus(1);
  return qualifier;
}
}  // namespace

void MoveSingleAnimalValues(bool toLitter) {
  HDBMeasManage* database = MeasExamDatabase();
  if (!database) return;
  std::vector<HMeasRowData> rows;
  database->ReadAllRows(rows);
  std::set<std::pair<int32_t, std::string>> done;
  for (const HMeasRowData& row : rows) {
    // RequalifyItemValues is given an item and qualifier, not a single row, so one call per pair
    // is enough: three repetitions of an item under the same qualifier lead to one move.
    if (!done.insert({row.dataId, row.qualifier}).second) continue;
    HMeasQualifier from;
    from.SetText(row.qualifier);
    HMeasQualifier to = LitterQualifier(row.dataId, from, toLitter);
    if (to.GetText() != row.qualifier) database->RequalifyItemValues(row.dataId, row.qualifier, to.GetText());
  }
  // A measurement taken back later finds its values where they now are.
  for (auto& entry : CommitLog())
    for (HCommittedValue& v : entry.second)
      if (!IsIMTOperationItem(v.itemId)) v.qualifier = LitterQualifier(v.itemId, v.qualifier, toLitter);
}

// Forgets a logged value and leaves the database alone; the answer tells whether the log held it.
bool MatchMeasCommit(int32_t number, int32_t itemId, int32_t entry, int32_t flag) {
  const auto at = CommitLog().find(number);
  if (flag != 0 || at == CommitLog().end()) return false;
  const size_t before = at->second.size();
  std::erase_if(at->second, [&](const HCommittedValue& v) { return v.itemId == itemId && v.entry == entry; });
  return at->second.size() != before;
}

int32_t UndoMeasCommits(int32_t number) {
  const auto at = CommitLog().find(number);
  if (at == CommitLog().end()) return 0;
  // The list is moved out and its entry erased before the first deletion, so a MatchMeasCommit set
  // off by a deletion cannot change the list being walked. The measurement is forgotten even when
  // no exam is open.
  const std::vector<HCommittedValue> noted = std::move(at->second);
  CommitLog().erase(at);
  HDBMeasManage* database = MeasExamDatabase();
  if (!database) return 0;
  HDBInterface db(database, -1);
  int32_t deleted = 0;
  // The newest repetition first: each one's number stays what it was.
  for (auto v = noted.rbegin(); v != noted.rend(); ++v) {
    HMeasQualifier qualifier = v->qualifier;
    // An item of one value keeps the newest measurement's: a later value
    // in the place stays.
    HDBFloatData stored;
    db.GetFloatData(&stored, v->itemId, v->entry, &qualifier);
    // The table keeps a value as text of seven decimals: read back, it is
    // the noted value to within that text, not bit for bit.
    const float tolerance = 1e-6f * std::max(1.0f, std::fabs(v->value));
    // A value that is gone or has been replaced is skipped and not counted.
    if (stored.state != kStoredState || std::fabs(stored.value - v->value) > tolerance) continue;
    if (db.DeleteResult(v->itemId, v->entry, &qualifier)) ++deleted;
  }
  return deleted;
}

// Writes the results that hold a value and fills in their entry, and outside IMT operations their
// qualifier. A failed write leaves the entry as it was, which is how NoteMeasCommits and
// ReportStoredEntries know to pass over it. Returns the number written.
int32_t CommitMeasResults(std::vector<HMeasControllerResult>& results) {
  HDBMeasManage* database = MeasExamDatabase();
  if (!database) return 0;
  HDBInterface db(database, -1);
  // An IMT operation's values keep the side, segment and wall they were
  // measured at, all under one repetition, the operation's other items
  // held in line beside them.
  HMeasQualifier imt = CurrentIMTQualifier();
  int32_t imtRepetition = -1;
  int32_t written = 0;
  for (HMeasControllerResult& r : results) {
    if (!r.has) continue;
    HDBFloatData data;
    data.state = kStoredState;
    const HBaseMeasItemDefEx* def = HMeasDefManagerEx::Instance().FindItemDef(r.itemId);
    data.unit = def ? def->GetUnit() : 0;
    data.value = r.value;
    if (IsIMTOperationItem(r.itemId)) {
      // Asked once, for the first IMT item, and reused for the rest: if that item's next
      // repetition is 4, the operation's other items go under 4 as well, whatever their own next
      // number would be.
      if (imtRepetition < 0) imtRepetition = db.GetNextResultNo(r.itemId, &imt);
      if (!SetIMTFloatData(db, &data, r.itemId, imtRepetition, &imt, false)) continue;
      r.entry = imtRepetition;
      ++written;
      continue;
    }
    // A litter's values each under the fetus they were measured for.
    HMeasQualifier qualifier = ItemFetusQualifier(r.itemId);
    if (!db.SetFloatData(&data, r.itemId, MEAS_RESULT_NEXT, &qualifier)) continue;
    r.qualifier = qualifier.GetText();
    // Read straight after the write, before the next one changes which repetition was stored last.
    r.entry = db.GetLastStoredResultNo();
    ++written;
  }
  return written;
}

namespace {

// Reads the repetition that the item's select mode picks, under the current fetus. On failure
// value and unit stay untouched.
bool ReadValue(HDBInterface& db, int32_t itemId, float& value, int32_t& unit) {
  HMeasQualifier qualifier = ItemFetusQualifier(itemId);
  HDBFloatData data;
  db.GetFloatData(&data, itemId, db.GetSelectMode(itemId, &qualifier), &qualifier);
  if (data.state != kStoredState) return false;
  value = data.value;
  unit = data.unit;
  return true;
}

// The calculated items to recompute after the written ones, each once and
// after the items it reads.
std::vector<int32_t> DependentCalcItems(const std::vector<HMeasControllerResult>& written) {
  const HMeasDefManagerEx& defs = HMeasDefManagerEx::Instance();
  HItemListCache& cache = GetItemListCache();
  std::vector<int32_t> order;
  std::vector<int32_t> ids(HDepGraph::kSetCapacity + 1);
  for (const HMeasControllerResult& r : written) {
    const HBaseMeasItemDefEx* def = r.has ? defs.FindItemDef(r.itemId) : nullptr;
    if (!def) continue;
    // Built again each time: user calculations come and go with the presets.
    // The fetal weight follows the items it reads from whichever package
    // measured them.
    const int32_t own = def->GetProperty(MEAS_PROP_PACKAGE);
    // The graph of the item's own package is asked first, then the obstetric one, unless they are
    // the same.
    std::vector<int32_t> packages{own};
    if (own != kObFormulaPackage) packages.push_back(kObFormulaPackage);
    for (int32_t package : packages) {
      cache.Find(package);
      if (!cache.GetGraph(package)) cache.Add(package);
      HDepGraph* graph = cache.GetGraph(package);
      if (!graph) continue;
      // The first element of ids receives the count and the items follow from index 1, which is
      // why the buffer has one place more than the capacity. A content of 2, 40, 41 adds items 40
      // and 41.
      graph->TopoOrder(r.itemId, ids.data(), HDepGraph::kSetCapacity);
      const int32_t count = std::min(ids[0], HDepGraph::kSetCapacity);
      for (int32_t i = 1; i <= count; ++i)
        if (std::find(order.begin(), order.end(), ids[static_cast<size_t>(i)]) == order.end())
          order.push_back(ids[static_cast<size_t>(i)]);
    }
  }
  return order;
}

}  // namespace

bool ReadExamItemValue(int32_t itemId, float& value, int32_t& unit) {
  HDBMeasManage* database = MeasExamDatabase();
  if (!database) return false;
  HDBInterface db(database, -1);
  return ReadValue(db, itemId, value, unit);
}

// Values held by the running calculation come before those in the exam, so a formula can be shown
// before its inputs are committed. Held values are in their item's unit, and the first one of an
// input that has a value is taken.
float EvaluateOverHeldValues(const HCalcItemDefEx& item, const std::vector<HMeasControllerResult>& held) {
  return EvaluateBoundFormula(item, [&held](int32_t input, float& v, int32_t& unit) {
    for (const HMeasControllerResult& r : held)
      if (r.has && r.itemId == input) {
        const HBaseMeasItemDefEx* def = HMeasDefManagerEx::Instance().FindItemDef(input);
        v = r.value;
        unit = def ? def->GetUnit() : 0;
        return true;
      }
    return ReadExamItemValue(input, v, unit);
  });
}

// Computes from the exam's values without storing the result. False, with value unchanged, means
// no exam, no calculated item or a formula without a usable result.
bool ComputeExamCalcItem(int32_t itemId, float& value) {
  HDBMeasManage* database = MeasExamDatabase();
  const auto* calc = dynamic_cast<const HCalcItemDefEx*>(HMeasDefManagerEx::Instance().FindItemDef(itemId));
  if (!database || !calc) return false;
  HDBInterface db(database, -1);
  const float computed = EvaluateBoundFormula(
      *calc, [&db](int32_t item, float& v, int32_t& unit) { return ReadValue(db, item, v, unit); });
  if (IsNoValue(computed) || !IsMeasValue(computed)) return false;
  value = computed;
  return true;
}

// Computes and stores the dependent items one after another. Items in left are skipped, and so are
// those whose formula gives no value, which keeps their earlier stored value in place.
std::vector<HMeasControllerResult> UpdateDependentCalcItems(const std::vector<HMeasControllerResult>& written,
                                                            const std::vector<int32_t>& left) {
  std::vector<HMeasControllerResult> computed;
  HDBMeasManage* database = MeasExamDatabase();
  if (!database) return computed;
  HDBInterface db(database, -1);
  const HMeasDefManagerEx& defs = HMeasDefManagerEx::Instance();
  const HFormulaInputSource input = [&db](int32_t item, float& value, int32_t& unit) {
    return ReadValue(db, item, value, unit);
  };
  for (int32_t id : DependentCalcItems(written)) {
    if (std::find(left.begin(), left.end(), id) != left.end()) continue;
    const auto* calc = dynamic_cast<const HCalcItemDefEx*>(defs.FindItemDef(id));
    if (!calc) continue;
    // The inputs are read from the database at this moment, so an item stored in an earlier turn
    // is seen with its new value: if B reads the written A and C reads B, C is computed from the
    // new B.
    const float value = EvaluateBoundFormula(*calc, input);
    if (IsNoValue(value) || !IsMeasValue(value)) continue;
    HDBFloatData data;
    data.state = kStoredState;
    data.unit = calc->GetUnit();
    data.value = value;
    HMeasQualifier qualifier = ItemFetusQualifier(id);
    // One value: a new one replaces what the inputs gave before.
    if (db.SetFloatData(&data, id, 0, &qualifier)) computed.push_back({id, 0, value, true, 0, qualifier.GetText()});
  }
  return computed;
}

namespace {
// Head of a chain of collectors linked through m_outer. The reference lets the constructor and
// destructor set the pointer itself.
HDependentResults*& InnermostDependents() {
  static HDependentResults* innermost = nullptr;
  return innermost;
}
}  // namespace

HDependentResults::HDependentResults(std::vector<int32_t> left)
    : m_outer(InnermostDependents()), m_left(std::move(left)) {
  InnermostDependents() = this;
}

// Gives the place back to the outer collector. Collectors must therefore end in the reverse order
// of their start, as local objects do; otherwise the pointer would lead to one that is gone.
HDependentResults::~HDependentResults() { InnermostDependents() = m_outer; }

// A record goes to the innermost collector alone, and is dropped when none is active.
void HDependentResults::Note(const HUnivMeasData& record) {
  if (HDependentResults* collector = InnermostDependents()) collector->Take(record);
}

// Keeps the latest state per item. A record without a value removes what the item had before, and
// a new value replaces the old one in its place: notes of 5 and then 6 for one item leave a single
// result of 6.
void HDependentResults::Take(const HUnivMeasData& record) {
  if (record.itemId < 0 || std::find(m_left.begin(), m_left.end(), record.itemId) != m_left.end()) return;
  const auto main = std::find_if(record.values.begin(), record.values.end(),
                                 [](const HResultDataItem& v) { return v.dataItemId == MEAS_VALUE_KIND_MAIN; });
  const bool has = record.assigned && main != record.values.end() && IsMeasValue(main->number) &&
                   !IsNoValue(main->number);
  const auto same = std::find_if(m_computed.begin(), m_computed.end(),
                                 [&](const HMeasControllerResult& r) { return r.itemId == record.itemId; });
  if (!has) {
    if (same != m_computed.end()) m_computed.erase(same);
    return;
  }
  if (same != m_computed.end()) {
    same->value = main->number;
    return;
  }
  m_computed.push_back({record.itemId, 0, main->number, true, 0});
}

bool HDependentResults::Has(int32_t itemId) const {
  // Items left out on request count as present, so the loop in CommitMeasResultsWithDependents
  // does not compute them.
  return std::find(m_left.begin(), m_left.end(), itemId) != m_left.end() ||
         std::any_of(m_computed.begin(), m_computed.end(), [&](const HMeasControllerResult& r) { return r.itemId == itemId; });
}

namespace {
// The search begins at the node itself and climbs through its parents; null means that no study is
// above it.
HMeasStudy* OwningStudy(HObject* node) {
  for (; node; node = node->GetParent())
    if (auto* study = dynamic_cast<HMeasStudy*>(node)) return study;
  return nullptr;
}
}  // namespace

// Commits the results and returns the dependent values computed on the way, which the caller may
// show beside its own. The pointer written may be null; otherwise it receives the number of values
// stored.
std::vector<HMeasControllerResult> CommitMeasResultsWithDependents(HObject& writer,
                                                                   std::vector<HMeasControllerResult>& results,
                                                                   const std::vector<int32_t>& left,
                                                                   int32_t* written) {
  // Has to exist before the commit: the writes make the exam ask for dependent items, and their
  // records reach this collector through Note while the commit is still running.
  HDependentResults dependents(left);
  const int32_t n = CommitMeasResults(results);
  if (written) *written = n;
  HDBMeasManage* database = MeasExamDatabase();
  if (!database) return dependents.Computed();
  // The exam asks for the items that name a written one; what reads them in
  // turn, or reads them from another package, is asked for here, in the
  // order the items read each other, each once.
  HMeasStudy* study = OwningStudy(&writer);
  for (int32_t id : DependentCalcItems(results)) {
    // Checked in each turn, because computing one item can bring in others further down the list.
    if (dependents.Has(id)) continue;
    HMeasRecalcRequest request;
    request.item = id;
    request.strategy = database->GetStrategy();
    if (study) {
      study->OnIncomingResult(request);
      continue;
    }
    // No study (a controller on its own): the same controller computes it.
    PromptlyCreateInfo info;
    info.itemId = id;
    info.bindingIndex = MEAS_RESULT_NONE;
    info.dataIndex = 0;
    info.primary = request.strategy;
    info.destination = request.strategy;
    info.compute = 1;
    HPromptlyController promptly(nullptr, info);
    promptly.Run();
    // The controller on its own reports to nobody, so its record is handed to the collector here.
    if (HUnivMeasData record; promptly.GetDataRecord(id, record)) HDependentResults::Note(record);
  }
  return dependents.Computed();
}

bool HRulerController::BelongsToOperation(int32_t itemId) const {
  return std::any_of(m_results.begin(), m_results.end(), [&](const Result& r) { return r.itemId == itemId; });
}

void HRulerController::OnRulerFinished() { OnStepComplete(); }

void HRulerController::OnStepComplete() {
  // Set before the commit, so that a preview or removal mail arriving while it runs leaves the
  // values alone.
  m_complete = true;
  // What the new values complete is computed by the study as the exam asks
  // for it, and shown with them.
  int32_t written = 0;
  const std::vector<HMeasControllerResult> computed =
      CommitMeasResultsWithDependents(*this, m_results, m_leftCalcItems, &written);
  m_committed += written;
  // Needs the entries and qualifiers that the commit above has just filled in.
  NoteMeasCommits(m_number, m_results);
  if (!computed.empty()) {
    // The computed values are added to a copy. m_results keeps the ruler's own rows, which
    // BelongsToOperation and the commit log go by.
    std::vector<HMeasControllerResult> shown = m_results;
    shown.insert(shown.end(), computed.begin(), computed.end());
    PublishMeasResults(*this, m_number, m_name, GetKey(), shown);
  }
  ReportStoredEntries(*this, m_number, GetKey(), m_results);
  TakeRulerResults(m_results);
  // The study goes on once the ruler's call has returned: it deletes this
  // controller then.
  PostMail(MEAS_MANAGER_OBJECT_ID, MEAS_MAIL_FINISHED, 0, 0);
}


// Finds a controller of the operation that has a record for the side chosen now. A controller
// without records does not match, even if its operation does.
bool HMeasControllerFindFunctorById::Test(HObject* node) const {
  const auto* controller = dynamic_cast<const HBaseMeasController*>(node);
  if (!controller || !IsMeasNodeOfClass(node, "MeasController") || controller->GetKey() != m_operationId) return false;
  const int32_t side = HMeasParamMng::GetInstance()->GetSide();
  for (const HUnivMeasData& r : controller->Records()) {
    HMeasQualifier qualifier;
    qualifier.SetText(r.qualifier);
    if (qualifier.GetLoc() == side) return true;
  }
  return false;
}

bool HAutoStartRulerController::Start() {
  // The first call merely uses up the skip and reports that nothing was started; the next one
  // starts the ruler.
  if (m_skipFirstStart) {
    m_skipFirstStart = false;
    return false;
  }
  const bool started = HRulerController::Start();
  // Reset after the attempt whether or not the ruler started.
  m_checkArea = false;
  return started;
}
