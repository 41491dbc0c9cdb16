/*
 * Moves stored measurement results from one operation to another. AssignToGroup first compares the
 * two definitions through the match helpers, then gets a live controller or builds one from the
 * group's rows, tries the fetch on copies, and lets a simple or composite strategy do the move.
 * The move copies records, deletes what the exam held under the source, then writes the copies
 * under the target. The controller's record list is the state shared by these steps, so their
 * order matters. During the move a listener serves recalculation requests for items of the target.
 */
#include "zivudid/component/measure/results/HResultAssign.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "zivudid/component/measure/HDBInterface.h"
#include "zivudid/component/measure/HDBMeasManage.h"
#include "zivudid/component/measure/HMeasDefHelpers.h"
#include "zivudid/component/measure/HMeasLayer.h"
#include "zivudid/component/measure/model/HMeasDefManagerEx.h"
#include "zivudid/component/measure/model/HMeasDefs.h"
#include "zivudid/component/measure/model/HMeasMethods.h"
#include "zivudid/component/measure/model/HMeasPoolDefEx.h"
#include "zivudid/component/measure/model/HMeasQualifier.h"
#include "zivudid/component/measure/results/HResultMails.h"
#include "zivudid/component/measure/runtime/HMeasController.h"
#include "zivudid/component/measure/runtime/HMeasControllerDataHandler.h"
#include "zivudid/component/measure/runtime/HStepController.h"
#include "zivudid/framework/commontool/HUnits.h"

namespace {

// Marks a calculated result, which no method slot fills. ResultItemsOverlap skips such entries on
// its first argument, so there this number can never pass as a real slot match.
constexpr int32_t kAssignNoSlot = 255;
constexpr int32_t kAssignStored = 2;
constexpr int32_t kAssignAllSubOps = 15;
// The mode ends up as a record's entry when no database is at hand to give the next result number;
// see RetargetMeasData.
constexpr int32_t kAssignSimpleMode = MEAS_RESULT_NEXT;
constexpr int32_t kAssignCompositeMode = MEAS_RESULT_LAST;
// A value of this magnitude or more is no value.
constexpr double kAssignNoValue = 1e15;
// Relative calculations one assignment runs at most.
constexpr size_t kAssignMaxDeferred = 100;

HMeasDefManagerEx& AssignDefs() { return HMeasDefManagerEx::Instance(); }

// A null definition has no kind, so callers can pass the outcome of a failed lookup straight in.
bool HasAssignKind(const HBaseMeasOpDef* def, int32_t kind) { return def && (def->GetType() & kind) != 0; }

// A result item of an operation: the item and the method's result that
// fills it (no slot for a calculated one).
struct ResultSlot {
  int32_t item;
  int32_t slot;
  bool enabled;
};

// Gives measured and calculated operations one common shape. A null definition or another type
// fails both casts and yields an empty list, so callers loop without a check of their own.
std::vector<ResultSlot> ResultSlots(const HBaseMeasOpDef* def) {
  std::vector<ResultSlot> out;
  if (const auto* op = dynamic_cast<const HMeasOpDef*>(def)) {
    for (int32_t i = 0; i < op->GetEntryCount(); ++i)
      if (const HMeasResultEntry* e = op->GetEntry(i)) out.push_back({e->itemId, e->code, e->enabled != 0});
  } else if (const auto* calc = dynamic_cast<const HCalcOpDef*>(def)) {
    // The flag beside the item is not read: each listed item of a calculation counts as enabled.
    for (const auto& [item, flag] : calc->items) out.push_back({item, kAssignNoSlot, true});
    // A calculation without an item list stands for its own item, so code that reads the first
    // slot, such as CalcResultUnitsMatch, still finds one.
    if (calc->items.empty() && calc->GetItemId() > 0) out.push_back({calc->GetItemId(), kAssignNoSlot, true});
  }
  return out;
}

// Yields an empty list for null or for an operation that is not composite. The order of the list
// matters: MatchComposite and Travel pair the parts of two operations by their index in it.
std::vector<const HBaseMeasOpDef*> SubOperations(const HBaseMeasOpDef* def) {
  std::vector<const HBaseMeasOpDef*> out;
  // The iterator takes a non-const reference, hence the cast; nothing here changes the definition.
  auto* composite = const_cast<HMeasCompositeOpDef*>(dynamic_cast<const HMeasCompositeOpDef*>(def));
  if (!composite) return out;
  HMeasCompositeOpDef::SubOpIterator it(*composite, kAssignAllSubOps, 0);
  while (it.Next())
    if (const HBaseMeasOpDef* sub = it.GetSubOpDef()) out.push_back(sub);
  return out;
}

float FirstRecordValue(const HUnivMeasData& record) {
  return record.values.empty() ? MEAS_NO_VALUE : record.values.front().number;
}

// Both bounds are exclusive, so 1e15 itself is no value. NaN fails both comparisons and is no
// value either.
bool IsAssignValue(double v) { return v > -kAssignNoValue && v < kAssignNoValue; }

// The number of the key after its first "_".
int32_t ResultItemOfKey(const HMeasResultItem& item) { return ResultKeyItem(item.key.get()); }

}  // namespace

// ---------------------------------------------------------------- helpers

bool OperationContainsItem(const HBaseMeasOpDef* op, int32_t itemId) {
  return op && ContainsOperation(op->GetId(), itemId);
}

// The thousands of a unit code name its family, and families 6 and 18 count as one. For example
// 6010 and 18020 give 6 and 18 and match, while 6010 and 7010 do not. The division truncates
// toward zero, so -1 falls into family 0 and -1002 into family -1.
bool IsSameUnitFamily(int32_t unitA, int32_t unitB) {
  const int32_t a = unitA / 1000, b = unitB / 1000;
  return a == b || (a == 18 && b == 6) || (a == 6 && b == 18);
}

// An unknown item reports unit 0, which IsSameUnitFamily treats as family 0 like any other code
// below 1000.
int32_t GetItemUnit(int32_t itemId) {
  const HBaseMeasItemDefEx* def = HMeasPoolDefEx::GetInstance()->FindItemDef(itemId);
  return def ? def->GetUnit() : 0;
}

// Returns -1 when there is no method: for null, for calculations and for a pseudo operation whose
// reference is not found. A pseudo operation has the method of the operation it refers to, found
// by calling this again on that one.
int32_t GetMethodCode(const HBaseMeasOpDef* def) {
  if (!def) return -1;
  if (HasAssignKind(def, MEAS_KIND_PSEUDO))
    if (const auto* pseudo = dynamic_cast<const HMeasPseudoOpDef*>(def)) {
      const HBaseMeasOpDef* ref = HMeasPoolDefEx::GetInstance()->FindRefOpDef(*pseudo);
      // A pseudo operation that refers to itself ends here with -1 instead of recursing without
      // end.
      return ref && ref != def ? GetMethodCode(ref) : -1;
    }
  const auto* op = dynamic_cast<const HMeasOpDef*>(def);
  return op ? op->GetMethod() : -1;
}

namespace {
std::string MethodGroupName(const HBaseMeasOpDef* def) {
  std::string name;
  const int32_t code = GetMethodCode(def);
  // A negative code leaves the name empty, which MethodGroupsMatch reads as no group for its
  // second argument.
  if (code >= 0) GetMeasToolKind(code, name);
  return name;
}
}  // namespace

bool MethodGroupsMatch(const HBaseMeasOpDef* def, const HBaseMeasOpDef* other) {
  const std::string a = MethodGroupName(def), b = MethodGroupName(other);
  // Must come before the searches below: an empty string is found at position 0 of every string,
  // so an operation without a group would otherwise match anything.
  if (b.empty()) return false;
  // One name contained in the other is enough, in either direction. A group "Area" would match
  // "Area Trace" whichever of the two is the source.
  return a == b || a.find(b) != std::string::npos || b.find(a) != std::string::npos;
}

// True as soon as one enabled pair fits. Two items fit when the same method slot fills them, or
// when both are calculated items of the same unit family. The arguments are not interchangeable:
// entries without a slot are skipped for def but not for other.
bool ResultItemsOverlap(const HBaseMeasOpDef* def, const HBaseMeasOpDef* other) {
  HMeasPoolDefEx* pool = HMeasPoolDefEx::GetInstance();
  for (const ResultSlot& r : ResultSlots(def)) {
    if (!r.enabled || r.slot == kAssignNoSlot) continue;
    for (const ResultSlot& s : ResultSlots(other)) {
      if (!s.enabled) continue;
      bool answer = r.slot == s.slot;
      const HBaseMeasItemDefEx* a = pool->FindItemDef(r.item);
      const HBaseMeasItemDefEx* b = pool->FindItemDef(s.item);
      // This is the only way an entry of other without a slot can fit, since def's entries without
      // one were skipped and the slots can then not be equal.
      if (a && b && (a->GetType() & MEAS_KIND_CALC) && (b->GetType() & MEAS_KIND_CALC))
        answer = answer || IsSameUnitFamily(a->GetUnit(), b->GetUnit());
      if (answer) return true;
    }
  }
  return false;
}

// Compares the first result item of each operation only; further items have no say.
bool CalcResultUnitsMatch(const HBaseMeasOpDef* def, const HBaseMeasOpDef* other) {
  HMeasPoolDefEx* pool = HMeasPoolDefEx::GetInstance();
  const std::vector<ResultSlot> a = ResultSlots(def), b = ResultSlots(other);
  const HBaseMeasItemDefEx* ia = a.empty() ? nullptr : pool->FindItemDef(a.front().item);
  const HBaseMeasItemDefEx* ib = b.empty() ? nullptr : pool->FindItemDef(b.front().item);
  return IsSameUnitFamily(ia ? ia->GetUnit() : -1, ib ? ib->GetUnit() : -1002);
}

namespace {
// A trace of the spectrum, directly or through the operation it refers to.
bool IsZivudidTraceOp(const HBaseMeasOpDef* def) {
  const int32_t code = GetMethodCode(def);
  return code == 48 || code == 65;
}
}  // namespace

// A linked trace takes part through its links as well: def fits when it shares a method group with
// any measured operation the trace is linked to. If none fits, or the property is -1, the trace's
// own group decides.
bool HSimpleItemMatchHelper::IsMethodCompatible(const HBaseMeasOpDef* def, const HBaseMeasOpDef* other) const {
  if (other && IsZivudidTraceOp(other) && other->GetProperty(MEAS_PROP_LINKED) != -1) {
    std::vector<int32_t> linked;
    HMeasPoolDefEx::GetInstance()->GetLinks(other->GetId(), linked);
    for (int32_t id : linked) {
      const HBaseMeasOpDef* op = AssignDefs().FindDef(id);
      if (HasAssignKind(op, MEAS_KIND_MEASURE) && MethodGroupsMatch(def, op)) return true;
    }
  }
  return MethodGroupsMatch(def, other);
}

bool HSimpleItemMatchHelper::Match(const HBaseMeasOpDef* def, const HBaseMeasOpDef* other) const {
  return other && IsMethodCompatible(def, other) && ResultItemsOverlap(def, other);
}

// Applies the test of Match to each measured part of container. Hits are appended, so whatever out
// already holds stays in it.
void HSimpleItemMatchHelper::Collect(const HBaseMeasOpDef* def, const HBaseMeasOpDef* container,
                                     std::vector<const HBaseMeasOpDef*>& out) const {
  for (const HBaseMeasOpDef* d : SubOperations(container))
    if (HasAssignKind(d, MEAS_KIND_MEASURE) && IsMethodCompatible(def, d) && ResultItemsOverlap(def, d)) out.push_back(d);
}

bool HCompositeItemMatchHelper::IsMethodCompatible(const HBaseMeasOpDef* def, const HBaseMeasOpDef* other) const {
  return MethodGroupsMatch(def, other);
}

bool HCompositeItemMatchHelper::Match(const HBaseMeasOpDef* def, const HBaseMeasOpDef* other) const {
  return MatchComposite(def, other);
}

void HCompositeItemMatchHelper::Collect(const HBaseMeasOpDef* def, const HBaseMeasOpDef* container,
                                        std::vector<const HBaseMeasOpDef*>& out) const {
  for (const HBaseMeasOpDef* d : SubOperations(container))
    if (HasAssignKind(d, MEAS_KIND_CALC) && MatchComposite(def, d)) out.push_back(d);
}

// Walks two composites in step and accepts them only if number of parts, unit family of the first
// result and each pair of parts agree. Nested calculations recurse, so a mismatch at any depth
// refuses the whole. An operation that is not composite counts as having 0 parts.
bool HCompositeItemMatchHelper::MatchComposite(const HBaseMeasOpDef* def, const HBaseMeasOpDef* other) const {
  if (!def || !other) return false;
  const int32_t d = def->GetId(), o = other->GetId();
  // Pairs that look alike and are not: their results mean other things.
  if (d >= 100005 && d <= 100008 && o == 111662) return false;
  if (d == 100051 && o == 111661) return false;
  const auto* a = dynamic_cast<const HMeasCompositeOpDef*>(def);
  const auto* b = dynamic_cast<const HMeasCompositeOpDef*>(other);
  if ((a ? a->CountSubOps(true) : 0) != (b ? b->CountSubOps(true) : 0)) return false;
  if (!CalcResultUnitsMatch(def, other)) return false;
  const std::vector<const HBaseMeasOpDef*> da = SubOperations(def), db = SubOperations(other);
  const HSimpleItemMatchHelper simple;
  // Parts are paired by position, the same pairing Travel later uses to move the values. The parts
  // measure, calculation against calculation, measure fail at index 0 even though the sets are
  // equal.
  for (size_t i = 0; i < da.size() && i < db.size(); ++i) {
    const HBaseMeasOpDef* x = da[i];
    const HBaseMeasOpDef* y = db[i];
    if (HasAssignKind(x, MEAS_KIND_MEASURE) && HasAssignKind(y, MEAS_KIND_MEASURE)) {
      if (!simple.IsMethodCompatible(y, x) || !ResultItemsOverlap(x, y)) return false;
    } else if (HasAssignKind(x, MEAS_KIND_CALC) && HasAssignKind(y, MEAS_KIND_CALC)) {
      if (!MatchComposite(x, y)) return false;
    } else {
      // A measured part against a calculated one, or a part of neither kind, never fits.
      return false;
    }
  }
  return true;
}

// ------------------------------------------------------------ controller

HResultRecordController::HResultRecordController(HMeasControlBaseElement* parent, int32_t groupId, int32_t operationId,
                                                 const char* label, int32_t number, HDBMeasManage* database)
    : HMeasControlBaseElement(parent, operationId), m_groupId(groupId), m_operationId(operationId),
      m_label(label ? label : ""), m_number(number), m_database(database) {
  // Takes the item list from the definition right away, so that EvaluateCalcItems knows which
  // items to calculate.
  Rebind(operationId);
}

HResultRecordController::~HResultRecordController() {
  // Assigned records are stored when the controller goes, unless SetWriteBack(false) was called,
  // as CreateController does.
  if (m_writeBack) WriteRecords(1);
}

void HResultRecordController::ReplaceRecords(const std::vector<HUnivMeasData>& records) { m_records = records; }

// Replaces the item list only. The operation number and the records are separate, so a move to
// another operation has to set those too, as AssignOperation does. An unknown operation leaves the
// list empty.
void HResultRecordController::Rebind(int32_t operationId) {
  m_resultItems.clear();
  for (const ResultSlot& r : ResultSlots(AssignDefs().FindDef(operationId))) m_resultItems.push_back(r.item);
}

// A null sub is appended as well and keeps its index, which Travel relies on to pair parts; loops
// over the list therefore test each entry. A sub that already has this parent is not attached
// twice.
void HResultRecordController::AddSubController(HResultRecordController* sub) {
  if (sub && sub->GetParent() != this) sub->SetParent(this);
  m_subs.push_back(sub);
}

// Adds this controller's own rows first, then those of its subs, depth first. Records without a
// value are left out, but unassigned ones are included with shown set to 0.
void HResultRecordController::CollectRows(HMeasResultGroup& group) const {
  for (const HUnivMeasData& r : m_records) {
    if (r.values.empty()) continue;
    HMeasResultItem item = MakeMeasResultItem(r.operationId, r.itemId, FirstRecordValue(r));
    // Carries the assigned flag to the receivers, which is how rows taken away by
    // UnassignControllerData differ from current ones.
    item.shown = r.assigned;
    item.entry = r.entry;
    group.items.push_back(std::move(item));
  }
  for (const HResultRecordController* sub : m_subs)
    if (sub) sub->CollectRows(group);
}

// Publishes the rows of this controller and its subs as one group. The group lives on the stack,
// so the pointer in the mail holds only until this method returns and receivers must copy what
// they keep. Without rows nothing is sent.
void HResultRecordController::RefreshResults() {
  HMeasResultGroup group;
  group.id = m_groupId;
  group.valid = 1;
  group.count = m_number;
  group.owner = this;
  group.word1 = m_operationId;
  const HBaseMeasOpDef* def = AssignDefs().FindDef(m_operationId);
  group.name = std::make_unique<std::string>(def && def->GetName() ? def->GetName() : m_label);
  CollectRows(group);
  if (!group.items.empty()) PublishMail(MEAS_MAIL_RESULTS, 0, reinterpret_cast<intptr_t>(&group));
}

// Stores the assigned records, subs first, and returns how many were stored in the whole tree. A
// controller without a database still lets its subs write. Value types other than FLOAT and HR are
// not stored and not counted.
int32_t HResultRecordController::WriteRecords(int32_t flag) {
  int32_t written = 0;
  for (HResultRecordController* sub : m_subs)
    if (sub) written += sub->WriteRecords(flag);
  if (!m_database) return written;
  HDBInterface db(m_database, -1);
  for (HUnivMeasData& r : m_records) {
    if (!r.assigned || r.values.empty()) continue;
    HMeasQualifier qualifier;
    qualifier.SetText(r.qualifier);
    const HResultDataItem& v = r.values.front();
    // A record that knows its result number is written under that number; a negative entry asks
    // for a new one.
    const int32_t resultNo = r.entry >= 0 ? r.entry : MEAS_RESULT_NEXT;
    bool ok = false;
    if (v.dataType == MEAS_TYPE_FLOAT) {
      HDBFloatData data;
      data.state = kAssignStored;
      data.unit = v.unit;
      data.value = v.number;
      ok = db.SetFloatData(&data, r.itemId, resultNo, &qualifier);
    } else if (v.dataType == MEAS_TYPE_HR) {
      HDBHRData data;
      data.state = kAssignStored;
      data.unit = v.unit;
      data.value = v.integer;
      // The second number of an HR result sits at position 1 of the values, where MakeRecord puts
      // it; it is 0 when there is just one value.
      data.second = static_cast<int16_t>(r.values.size() > 1 ? r.values[1].integer : 0);
      ok = db.SetHRData(&data, r.itemId, resultNo, &qualifier);
    }
    if (!ok) continue;
    // Remembering the number makes a later write hit the same result and lets ForgetStored find
    // it. A record with entry -1 that is stored as result 3 is written as 3 the next time.
    r.entry = db.GetLastStoredResultNo();
    ++written;
  }
  return written;
}

// Deletes one result from the exam by item, result number and qualifier. It needs the record as it
// was stored, so call it before the item or qualifier is changed. A negative entry was not given a
// number and is skipped.
void HResultRecordController::ForgetStored(const HUnivMeasData& record) {
  if (!m_database || record.entry < 0) return;
  HDBInterface db(m_database, -1);
  HMeasQualifier qualifier;
  qualifier.SetText(record.qualifier);
  db.DeleteResult(record.itemId, record.entry, &qualifier);
}

// Recomputes this calculation from the assigned values of its direct subs, in memory rather than
// from the database. The subs must hold their final records before this runs. Results without a
// value are still added, with valid 0; OnChildNotify removes them afterwards.
void HResultRecordController::EvaluateCalcItems() {
  std::vector<HMeasControllerResult> measured;
  for (const HResultRecordController* sub : m_subs)
    if (sub)
      for (const HUnivMeasData& r : sub->Records())
        if (r.assigned && !r.values.empty() && IsAssignValue(FirstRecordValue(r)))
          measured.push_back({r.itemId, 0, FirstRecordValue(r), true});
  const auto* calc = dynamic_cast<const HCalcOpDef*>(AssignDefs().FindDef(m_operationId));
  // Leaves before the clear below, so the records of an operation that is not a calculation
  // survive the call.
  if (!calc) return;
  m_records.clear();
  for (int32_t id : m_resultItems) {
    const auto* item = dynamic_cast<const HCalcItemDefEx*>(AssignDefs().FindItemDef(id));
    // Items whose definition is not a calculated one have no formula and get no record.
    if (!item) continue;
    HUnivMeasData r;
    r.operationId = m_operationId;
    r.itemId = id;
    r.property1 = calc->GetProperty(MEAS_PROP_PACKAGE);
    r.assigned = 1;
    HResultDataItem v;
    v.dataItemId = 0;
    v.unit = item->GetUnit();
    v.dataType = MEAS_TYPE_FLOAT;
    v.number = EvaluateMeasFormula(item->GetFormulaText(), measured);
    v.valid = IsAssignValue(v.number) ? 2 : 0;
    r.values.push_back(v);
    m_records.push_back(std::move(r));
  }
}

// An evaluation request recalculates here, drops empty results, stores the rest and then passes
// the request on to the parent, so nested calculations are brought up to date from the inside out.
// Other messages go to the base class.
void HResultRecordController::OnChildNotify(HChildMessage& record) {
  if (record.mailId == MEAS_QUERY_EVALUATE) {
    EvaluateCalcItems();
    // Calculations without a value are neither kept nor shown.
    HMeasResultAssignStrategy::DropRecordsWithoutValue(m_records);
    // The drop above judges FLOAT and HR records only. Whatever else stays without a usable number
    // is unassigned here, which makes WriteRecords pass over it.
    for (HUnivMeasData& r : m_records)
      if (!IsAssignValue(FirstRecordValue(r))) r.assigned = 0;
    WriteRecords(1);
    record.result = NotifyParent(MEAS_QUERY_EVALUATE, record.param, record.data);
    return;
  }
  HMeasControlBaseElement::OnChildNotify(record);
}

void HResultRecordController::SetGraphicsColour(uint32_t colour) {
  m_colour = colour;
  SendMail(MEAS_LAYER_ID, MEAS_MAIL_GROUP_COLOUR, static_cast<uint16_t>(m_groupId), static_cast<intptr_t>(colour));
}

// ---------------------------------------------------------- group source

int32_t HResultGroupSource::GetGroupNumber() const {
  for (const HMeasResultGroup& g : m_groups)
    if (g.id == m_groupId) return g.count;
  // The number used when the group is not among the source's groups.
  return 1;
}

// Runs to the end of the list, so if an id occurs twice the last group decides. Returns -1 when
// there is none.
int32_t HResultGroupSource::GetDefinitionId() const {
  int32_t id = -1;
  for (const HMeasResultGroup& g : m_groups)
    if (g.id == m_groupId) id = g.word1;
  return id;
}

// Takes the first group with the id. If none has it, out keeps what it held.
void HResultGroupSource::CopyItems(std::vector<HMeasResultItem>& out) const {
  for (const HMeasResultGroup& g : m_groups)
    if (g.id == m_groupId) {
      out = g.items;
      return;
    }
}

// ---------------------------------------------------------------- locator

bool HGroupIdFindFunctor::Test(HObject* node) const {
  // Objects of another type, and null, fail the cast and do not match, so the search can offer any
  // HObject.
  const auto* c = dynamic_cast<const HResultRecordController*>(node);
  return c && c->GetGroupId() == m_groupId;
}

// Asks the manager by mail and reads the reply as a pointer; 0 becomes null, meaning no live
// controller. The cast checks nothing, so whoever answers must return the address of a
// HResultRecordController. The functor is local and must not be kept after the reply.
HResultRecordController* FindControllerByGroupId(int32_t groupId) {
  const HGroupIdFindFunctor functor(groupId);
  HObject asker;
  return reinterpret_cast<HResultRecordController*>(
      asker.SendMail(MEAS_MANAGER_OBJECT_ID, MEAS_MAIL_FIND, 0, reinterpret_cast<intptr_t>(&functor)));
}

// Parts are looked at before def itself. The result is null when the id belongs to neither.
const HBaseMeasOpDef* FindSubOpById(const HBaseMeasOpDef* def, int32_t id) {
  for (const HBaseMeasOpDef* sub : SubOperations(def))
    if (sub->GetId() == id) return sub;
  return def && def->GetId() == id ? def : nullptr;
}

HResultGroupControllerLocator::HResultGroupControllerLocator(const HResultGroupSource& source) : m_source(source) {
  m_source.CopyItems(m_items);
}

// Only a controller built here is kept in m_controller, so a live one found by mail is left alone.
// A built controller without a parent dies with the locator; callers must keep the locator for as
// long as they use it.
HResultGroupControllerLocator::~HResultGroupControllerLocator() {
  if (m_controller && !m_controller->GetParent()) delete m_controller;
}

// A live controller wins, since it holds the current records. Otherwise one is built from the
// group's rows, which needs the definition; without it the answer is null.
HResultRecordController* HResultGroupControllerLocator::FindOrCreateController(const HBaseMeasOpDef* def) {
  if (HResultRecordController* live = FindControllerByGroupId(m_source.GetGroupId())) return live;
  if (!def) return nullptr;
  CreateFromDatabase(def);
  FillValues(def);
  return m_controller;
}

void HResultGroupControllerLocator::CreateFromDatabase(const HBaseMeasOpDef* def) {
  // The top controller must exist first, because it is handed to the subs as their parent.
  m_controller = CreateController(def, nullptr);
  if (HasAssignKind(def, MEAS_KIND_CALC))
    for (const HBaseMeasOpDef* sub : SubOperations(def)) m_controller->AddSubController(CreateController(sub, m_controller));
}

HResultRecordController* HResultGroupControllerLocator::CreateController(const HBaseMeasOpDef* def,
                                                                         HResultRecordController* parent) {
  // Subs share the group id and number of the top controller; the operation id is what tells them
  // apart in FindSubController.
  auto* c = new HResultRecordController(parent, m_source.GetGroupId(), def->GetId(), def->GetLabel(),
                                        m_source.GetGroupNumber(), MeasExamDatabase());
  // Built from what is stored: nothing is written back when it goes.
  c->SetWriteBack(false);
  c->SetStepState(HResultRecordController::STATE_DONE);
  return c;
}

void HResultGroupControllerLocator::FillValues(const HBaseMeasOpDef* def) {
  if (HasAssignKind(def, MEAS_KIND_MEASURE))
    FillSimple(def);
  else if (HasAssignKind(def, MEAS_KIND_CALC))
    FillComposite(def);
}

// Takes each row of the group as a result of def, without comparing the operation in the row's
// key.
void HResultGroupControllerLocator::FillSimple(const HBaseMeasOpDef* def) {
  std::vector<HUnivMeasData> records;
  for (const HMeasResultItem& item : m_items) {
    HUnivMeasData r;
    MakeRecord(def, r, item);
    records.push_back(std::move(r));
  }
  m_controller->ReplaceRecords(records);
}

void HResultGroupControllerLocator::FillComposite(const HBaseMeasOpDef* def) {
  for (const HMeasResultItem& item : m_items) {
    // The operation in the row's key decides which controller gets the record. Rows of operations
    // that are neither def nor one of its parts are skipped; def's own rows find no sub and go to
    // the top controller.
    const HBaseMeasOpDef* owner = FindSubOpById(def, ResultKeyOperation(item.key.get()));
    if (!owner) continue;
    HUnivMeasData r;
    MakeRecord(owner, r, item);
    HResultRecordController* target = FindSubController(owner->GetId());
    (target ? target : m_controller)->ReplaceRecords({r});
  }
}

HResultRecordController* HResultGroupControllerLocator::FindSubController(int32_t operationId) const {
  if (!m_controller) return nullptr;
  for (HResultRecordController* sub : m_controller->SubControllers())
    if (sub && sub->GetOperationId() == operationId) return sub;
  return nullptr;
}

// Returns 0 for no value, 1 for outside the limits and 2 for inside. The limits are converted to
// the value's unit, and a tolerance of 1e-6 keeps rounding from pushing a value on the limit
// outside. With limits 0 to 5, the value 5 gives 2 because 5 > 4.999999, while 5.1 gives 1.
int32_t HResultGroupControllerLocator::ClassifyRange(float value, int32_t unit, float upper, int32_t upperUnit,
                                                     float lower, int32_t lowerUnit) {
  if (static_cast<double>(value) > kAssignNoValue) return 0;
  const double hi = ConvertUnit(upperUnit, upper, unit), lo = ConvertUnit(lowerUnit, lower, unit);
  const double v = value;
  return hi > v - 1e-6 && v > lo - 1e-6 ? 2 : 1;
}

// Turns a stored row into a record of def. Apart from HR, which yields two values, a row yields
// one value; arrays are kept as text and types not handled keep just their type and unit.
void HResultGroupControllerLocator::MakeRecord(const HBaseMeasOpDef* def, HUnivMeasData& record,
                                               const HMeasResultItem& item) {
  record.operationId = def ? def->GetId() : -1;
  record.itemId = ResultItemOfKey(item);
  record.property1 = def ? def->GetProperty(MEAS_PROP_PACKAGE) : -1;
  // Keeps the stored result number, so that ForgetStored can delete the row once the value has
  // moved.
  record.entry = item.entry;
  record.assigned = 1;
  record.values.clear();
  const HMeasValue* value = item.value.get();
  // An age item's value is its measured number with the age beside it.
  std::unique_ptr<HMeasValue> inner;
  if (value && value->type == MEAS_VALUE_OB) {
    value->GetOBData(&inner, nullptr, nullptr, nullptr, nullptr);
    // From here value points into inner, which must therefore live until the switch below is done.
    value = inner.get();
  }
  HResultDataItem v;
  v.dataItemId = 0;
  v.unit = item.unit;
  v.dataType = value ? value->type : MEAS_VALUE_NONE;
  v.valid = 2;
  const HBaseMeasItemDefEx* itemDef = HMeasPoolDefEx::GetInstance()->FindItemDef(record.itemId);
  const auto range = [&](float x) {
    // Without a definition there are no limits to check, so any real value counts as inside.
    if (!itemDef) return static_cast<double>(x) > kAssignNoValue ? 0 : 2;
    const HMeasLimit hi = itemDef->GetMaxValue(), lo = itemDef->GetMinValue();
    // A limit with unit 0 is taken to be in the item's own unit.
    return ClassifyRange(x, item.unit, hi.value, hi.unit ? hi.unit : itemDef->GetUnit(), lo.value,
                         lo.unit ? lo.unit : itemDef->GetUnit());
  };
  switch (v.dataType) {
    case MEAS_VALUE_FLOAT: {
      float f = MEAS_NO_VALUE;
      value->GetFloat(&f);
      v.number = f;
      v.valid = range(f);
      break;
    }
    case MEAS_VALUE_INT_ARRAY: {
      std::vector<int32_t> ints(1024);
      int32_t count = 0;
      value->GetIntArray(&count, ints.data(), static_cast<int32_t>(ints.size()));
      // Each number is followed by a comma, the last one too: 3 and 7 become "3,7,". At most 1024
      // numbers are taken.
      for (int32_t i = 0; i < count && i < 1024; ++i) v.text += std::to_string(ints[static_cast<size_t>(i)]) + ",";
      break;
    }
    case MEAS_VALUE_FLOAT_ARRAY: {
      const int32_t n = value->GetCount();
      std::vector<float> floats(static_cast<size_t>(std::max(0, n)));
      int32_t count = 0;
      value->GetFloatArray(&count, floats.data(), n);
      // The count comes first, then the numbers without a trailing comma: 1.5, 2 and 4 become
      // "3:1.5,2,4".
      v.text = std::to_string(count) + ":";
      for (int32_t i = 0; i < count && i < n; ++i) {
        char text[32];
        std::snprintf(text, sizeof text, "%g", static_cast<double>(floats[static_cast<size_t>(i)]));
        v.text += (i ? "," : "") + std::string(text);
      }
      break;
    }
    case MEAS_VALUE_HR: {
      HRPair hr;
      value->GetHR(&hr);
      v.integer = hr.rate;
      // The rate is stored as a float too, because the range check and FirstRecordValue read
      // number and not integer.
      v.number = static_cast<float>(hr.rate);
      v.valid = range(v.number);
      record.values.push_back(v);
      HResultDataItem second;
      second.dataItemId = MEAS_SLOT_SECOND;
      second.unit = 13000;
      second.dataType = MEAS_VALUE_INT;
      second.integer = static_cast<int16_t>(hr.cycles & 0xFFFF);
      second.number = static_cast<float>(second.integer);
      second.valid = 2;
      record.values.push_back(second);
      // Both values are already in the record; going on to the end would add the first one again.
      return;
    }
    default: break;
  }
  record.values.push_back(v);
}

// ------------------------------------------------------------------ fetch

bool IsItemMatched(const std::vector<HMatchedInfo>& matched, int32_t itemId) {
  return std::any_of(matched.begin(), matched.end(), [itemId](const HMatchedInfo& m) { return m.itemId == itemId; });
}

// Pairs source records with target items in two steps. It works on copies, so records stays
// untouched and CanAssign can use it as a trial. Results are appended to out.
void HSingleItemFetchStrategy::Fetch(const std::vector<HUnivMeasData>& records, std::vector<HUnivMeasData>& out) {
  std::vector<HMatchedInfo> matched;
  CollectSourceData(matched, records);
  DistributeToTarget(matched, out);
}

// Takes for each source item the first record that is assigned, and takes an item listed twice
// only once. Source items without such a record are left out.
void HSingleItemFetchStrategy::CollectSourceData(std::vector<HMatchedInfo>& matched,
                                                 const std::vector<HUnivMeasData>& records) const {
  for (const ResultSlot& s : ResultSlots(m_source)) {
    if (IsItemMatched(matched, s.item)) continue;
    for (const HUnivMeasData& r : records)
      if (r.assigned == 1 && r.itemId == s.item) {
        matched.push_back({0, GetItemUnit(s.item), s.slot, s.item, r});
        break;
      }
  }
}

// Goes through the target's items in order and gives each the first unused source value of the
// same unit family whose slot fits. Target items that find none get no record.
void HSingleItemFetchStrategy::DistributeToTarget(std::vector<HMatchedInfo>& matched,
                                                  std::vector<HUnivMeasData>& out) const {
  for (const ResultSlot& t : ResultSlots(m_target)) {
    const int32_t unit = GetItemUnit(t.item);
    for (HMatchedInfo& m : matched) {
      if (!IsSameUnitFamily(unit, m.unit) || m.used || !IsSameResultSlot(t.slot, m.slot)) continue;
      RetargetMeasData(m_controller, m_target, m.data, t.item, m_mode);
      // A source value is handed out once, so it cannot fill two items of the target.
      m.used = 1;
      out.push_back(m.data);
      break;
    }
  }
}

// Both operations must be of the same kind. A mixed pair adds nothing to out, which CanAssign
// reads as a refusal.
void FetchMeasData(HResultRecordController* controller, const HBaseMeasOpDef* source, const HBaseMeasOpDef* target,
                   const std::vector<HUnivMeasData>& records, std::vector<HUnivMeasData>& out, int32_t mode) {
  if (HasAssignKind(source, MEAS_KIND_MEASURE) && HasAssignKind(target, MEAS_KIND_MEASURE))
    HSingleItemFetchStrategy(controller, source, target, mode).Fetch(records, out);
  else if (HasAssignKind(source, MEAS_KIND_CALC) && HasAssignKind(target, MEAS_KIND_CALC))
    HCompositeItemFetchStrategy(controller, source, target, mode).Fetch(records, out);
}

// Rewrites a copied record in place so that it belongs to the target's item. The source qualifier
// has to be read before it is overwritten, and the new one has to be complete before the next
// result number is asked for, since that number depends on item and qualifier.
void RetargetMeasData(HResultRecordController* controller, const HBaseMeasOpDef* target, HUnivMeasData& record,
                      int32_t itemId, int32_t mode) {
  record.property1 = target ? target->GetProperty(MEAS_PROP_PACKAGE) : -1;
  record.operationId = target ? target->GetId() : -1;
  record.itemId = itemId;
  HMeasQualifier qualifier = ItemQualifier(itemId);
  std::vector<int32_t> asked, measured, kept;
  qualifier.GetSetSlotTypes(asked);
  HMeasQualifier source;
  source.SetText(record.qualifier);
  source.GetSetSlotTypes(measured);
  // Only slot types that the target item has set and the record was measured with are passed on.
  // With 1 and 3 asked and 3 and 5 measured, just 3 is kept.
  for (int32_t type : asked)
    if (std::find(measured.begin(), measured.end(), type) != measured.end()) kept.push_back(type);
  source.FillQualifierSlots(qualifier, kept);
  record.qualifier = qualifier.GetText();
  record.entry = mode;
  // A trial passes no controller, so no database is opened and entry stays at mode.
  if (HDBMeasManage* database = controller ? controller->GetDatabase() : nullptr) {
    HDBInterface db(database, -1);
    record.entry = static_cast<int16_t>(db.GetNextResultNo(itemId, &qualifier));
  }
  if (IsObPackageCode(record.property1)) {
    // The age the source's table gave is not the target's.
    std::erase_if(record.values, [](const HResultDataItem& v) {
      return v.dataItemId == MEAS_VALUE_KIND_GA || v.dataItemId == MEAS_VALUE_KIND_OB_SECOND ||
             v.dataItemId == MEAS_VALUE_KIND_EDD;
    });
    HOBMeasControllerDataHandler().Adjust(record);
    ResetOBDataHandler(controller);
  }
}

void ResetOBDataHandler(HResultRecordController* controller) {
  if (controller) controller->SetDataHandler(std::make_unique<HOBMeasControllerDataHandler>());
}

void HResultRecordController::SetDataHandler(std::unique_ptr<HMeasControllerDataHandler> handler) {
  m_handler = std::move(handler);
}

// ------------------------------------------------------------- strategies

void UnassignControllerData(HResultRecordController* controller, std::vector<HUnivMeasData>& records) {
  for (HUnivMeasData& r : records) {
    r.assigned = 0;
    // The value moves: where it was, the exam forgets it.
    if (controller) controller->ForgetStored(r);
  }
  // The records must still be in the controller here, so that the rows go out with shown 0.
  // Callers clear the list afterwards.
  if (controller) controller->RefreshResults();
}

// True when the item's package is 2 and at least one measured operation produces it with a method
// whose mode mask has the MEAS_MODE_ZIVUDID bit. It scans the pool's operations on each call.
bool IsUnsignedZivudidItem(int32_t itemId) {
  const HBaseMeasItemDefEx* def = HMeasPoolDefEx::GetInstance()->FindItemDef(itemId);
  if (!def || def->GetProperty(MEAS_PROP_PACKAGE) != 2) return false;
  for (const auto& [id, op] : HMeasPoolDefEx::GetInstance()->Ops()) {
    if (!HasAssignKind(op.get(), MEAS_KIND_MEASURE)) continue;
    bool produces = false;
    for (const ResultSlot& r : ResultSlots(op.get())) produces = produces || r.item == itemId;
    if (!produces) continue;
    const MeasMethodRow* row = FindMeasMethod(GetMethodCode(op.get()));
    if (row && (row->modeMask & (1u << MEAS_MODE_ZIVUDID))) return true;
  }
  return false;
}

// Drops the sign of such items, so -0.85 becomes 0.85. Only the first value of a record is
// touched, and only if it is a FLOAT.
void HMeasResultAssignStrategy::RectifyZivudidValues(std::vector<HUnivMeasData>& records) {
  for (HUnivMeasData& r : records)
    if (!r.values.empty() && r.values.front().dataType == MEAS_TYPE_FLOAT && IsUnsignedZivudidItem(r.itemId))
      r.values.front().number = std::fabs(r.values.front().number);
}

// A FLOAT goes when IsAssignValue refuses it, an HR when its integer is the smallest int32_t.
// Records without values or of other types are kept, as there is nothing here to judge them by.
void HMeasResultAssignStrategy::DropRecordsWithoutValue(std::vector<HUnivMeasData>& records) {
  std::vector<HUnivMeasData> kept;
  for (HUnivMeasData& r : records) {
    bool keep = true;
    if (!r.values.empty()) {
      const HResultDataItem& v = r.values.front();
      if (v.dataType == MEAS_TYPE_FLOAT) keep = IsAssignValue(static_cast<double>(v.number));
      else if (v.dataType == MEAS_TYPE_HR) keep = v.integer != std::numeric_limits<int32_t>::min();
    }
    if (keep) kept.push_back(std::move(r));
  }
  records = std::move(kept);
}

// Moves the records of one controller to the target. False means that controller, target or
// records were missing and nothing was changed. A fetch that finds nothing still clears the old
// values and returns true, which is why CanAssign should be asked first.
bool HMeasResultAssignStrategy::AssignOperation(HResultRecordController* controller, const HBaseMeasOpDef* source,
                                                const HBaseMeasOpDef* target, int32_t mode) {
  if (!controller || !target) return false;
  std::vector<HUnivMeasData>& records = controller->Records();
  if (records.empty()) return false;
  std::vector<HUnivMeasData> fetched;
  // The copies must be made before the next two steps, which delete the stored results and empty
  // the list they come from.
  FetchMeasData(controller, source, target, records, fetched, mode);
  UnassignControllerData(controller, records);
  records.clear();
  controller->SetOperationId(target->GetId());
  controller->Rebind(target->GetId());
  controller->ReplaceRecords(fetched);
  // Correcting and filtering come before the write, so the exam and the published rows get only
  // the final values.
  RectifyZivudidValues(controller->Records());
  DropRecordsWithoutValue(controller->Records());
  controller->WriteRecords(1);
  controller->RefreshResults();
  return true;
}

bool HSimpleMeasResultAssignStrategy::Assign(HResultRecordController* controller, const HBaseMeasOpDef* source,
                                             const HBaseMeasOpDef* target) {
  return AssignOperation(controller, source, target, kAssignSimpleMode);
}

bool HSimpleMeasResultAssignStrategy::CanAssign(HResultRecordController* controller, const HBaseMeasOpDef* source,
                                                const HBaseMeasOpDef* target) {
  if (!controller || controller->Records().empty()) return false;
  // A trial on copies: the exam and the controller stay as they are.
  std::vector<HUnivMeasData> scratch;
  // The null controller keeps RetargetMeasData from opening the database and from replacing the
  // data handler.
  FetchMeasData(nullptr, source, target, controller->Records(), scratch, kAssignSimpleMode);
  return !scratch.empty();
}

// Clears only the calculation's own results. The subs keep theirs, because Travel has yet to move
// them.
void HCompositeMeasResultAssignStrategy::ClearControllerData(HResultRecordController* controller) {
  UnassignControllerData(controller, controller->Records());
  controller->Records().clear();
}

// Drops the old calculated results, moves the measured parts one by one, then calculates anew
// under the target's formulas. Calculated values are never carried over from this controller's own
// records.
bool HCompositeMeasResultAssignStrategy::Assign(HResultRecordController* controller, const HBaseMeasOpDef* source,
                                                const HBaseMeasOpDef* target) {
  if (!controller || !target) return false;
  ClearControllerData(controller);
  controller->Rebind(target->GetId());
  HModifyHelper helper(this, controller, source, target, kAssignCompositeMode);
  const bool result = helper.Travel();
  // Has to precede the notice: EvaluateCalcItems looks up the calculation by the controller's
  // operation and would otherwise use the source's.
  controller->SetOperationId(target->GetId());
  HChildMessage notice;
  notice.mailId = MEAS_QUERY_EVALUATE;
  // Called directly, as if a sub had reported new values; this evaluates, stores and informs the
  // parent.
  controller->OnChildNotify(notice);
  controller->RefreshResults();
  return result;
}

// Hands each sub-controller the source and target parts with its own index and stops at the
// shortest of the three lists. Returns what the last executed pair returned, or false if there was
// none.
bool HTravelExeHelper::Travel() {
  std::vector<HResultRecordController*>& subs = m_controller->SubControllers();
  if (subs.empty()) return false;
  const std::vector<const HBaseMeasOpDef*> targets = SubOperations(m_target), sources = SubOperations(m_source);
  bool result = false;
  for (size_t i = 0; i < subs.size() && i < targets.size() && i < sources.size(); ++i)
    if (subs[i]) result = Execute(subs[i], sources[i], targets[i]);
  return result;
}

bool HModifyHelper::Execute(HResultRecordController* sub, const HBaseMeasOpDef* source, const HBaseMeasOpDef* target) {
  return m_strategy->AssignOperation(sub, source, target, m_mode);
}

// Compares definitions only and needs no controller or values, so it can be asked for any possible
// target. Operations of different kinds never fit.
bool CanAssignTo(const HBaseMeasOpDef* source, int32_t targetOpId) {
  const HBaseMeasOpDef* target = AssignDefs().FindDef(targetOpId);
  if (!source || !target) return false;
  if (HasAssignKind(source, MEAS_KIND_MEASURE) && HasAssignKind(target, MEAS_KIND_MEASURE))
    return HSimpleItemMatchHelper().Match(source, target);
  if (HasAssignKind(source, MEAS_KIND_CALC) && HasAssignKind(target, MEAS_KIND_CALC))
    return HCompositeItemMatchHelper().Match(source, target);
  return false;
}

// Unlike CanAssignTo this looks at the actual records: definitions may fit while no assigned
// record is there to move.
bool CanAssignMeasResult(HResultRecordController* controller, const HBaseMeasOpDef* source,
                         const HBaseMeasOpDef* target) {
  if (HasAssignKind(source, MEAS_KIND_MEASURE)) return HSimpleMeasResultAssignStrategy().CanAssign(controller, source, target);
  if (HasAssignKind(source, MEAS_KIND_CALC)) return HCompositeMeasResultAssignStrategy().CanAssign(controller, source, target);
  return false;
}

bool AssignMeasResult(HResultRecordController* controller, const HBaseMeasOpDef* source, const HBaseMeasOpDef* target) {
  // Listens for recalculation requests while the strategies below write. Without a target it gets
  // operation -1.
  auto relative = std::make_unique<HResultAssignValueRelativeCalcController>(controller, target ? target->GetId() : -1);
  bool result = false;
  if (HasAssignKind(source, MEAS_KIND_MEASURE))
    result = HSimpleMeasResultAssignStrategy().Assign(controller, source, target);
  else if (HasAssignKind(source, MEAS_KIND_CALC))
    result = HCompositeMeasResultAssignStrategy().Assign(controller, source, target);
  // Stops listening before the mail below announces the result, and while the controller its
  // calculation hangs on still exists.
  relative.reset();
  HObject sender;
  sender.SendMail(MEAS_MANAGER_OBJECT_ID, MEAS_MAIL_ASSIGNED_RESULTS, 0, target ? target->GetId() : 0);
  return result;
}

// The checks run from cheap to costly: definitions first, then a controller, then a trial fetch.
// The result window is told only after an assignment was attempted.
bool AssignToGroup(const HResultGroupSource& source, const HBaseMeasOpDef* sourceDef, int32_t targetOpId) {
  if (!CanAssignTo(sourceDef, targetOpId)) return false;
  HResultGroupControllerLocator locator(source);
  HResultRecordController* controller = locator.FindOrCreateController(sourceDef);
  const HBaseMeasOpDef* target = AssignDefs().FindDef(targetOpId);
  // A fetch that would take nothing leaves the values where they are.
  if (!controller || !CanAssignMeasResult(controller, sourceDef, target)) return false;
  const bool result = AssignMeasResult(controller, sourceDef, target);
  HObject sender;
  sender.SendMail(MEAS_RESULT_WINDOW_ID, RESULT_MAIL_ASSIGNED, 0, 0);
  return result;
}

// ---------------------------------------------------- relative calculation

HAssignPromptlyCalc::HAssignPromptlyCalc(HResultRecordController* parent, Param param)
    : HObject(parent, HObject::AutoId{}), m_controller(parent), m_param(std::move(param)) {}

// Calculates one item from the assigned values of the controller and its direct subs, and stores
// it in the database of the requesting strategy. Nothing is written if the item has no formula,
// the result is no value or there is no database. The result is not added to the controller's
// records.
void HAssignPromptlyCalc::Evaluate() {
  const auto* item = dynamic_cast<const HCalcItemDefEx*>(AssignDefs().FindItemDef(m_param.itemId));
  if (!item || !m_controller) return;
  std::vector<HMeasControllerResult> measured;
  const auto collect = [&measured](const HResultRecordController& c) {
    for (const HUnivMeasData& r : c.Records())
      if (r.assigned && !r.values.empty() && IsAssignValue(FirstRecordValue(r)))
        measured.push_back({r.itemId, 0, FirstRecordValue(r), true});
  };
  collect(*m_controller);
  for (const HResultRecordController* sub : m_controller->SubControllers())
    if (sub) collect(*sub);
  const float value = EvaluateMeasFormula(item->GetFormulaText(), measured);
  if (!IsAssignValue(value) || !m_param.strategy || !m_param.strategy->GetDataBaseOrNull()) return;
  HDBInterface db(m_param.strategy->GetDataBaseOrNull(), -1);
  HMeasQualifier qualifier;
  qualifier.SetText(m_param.qualifier);
  HDBFloatData data;
  data.state = kAssignStored;
  data.unit = item->GetUnit();
  data.value = value;
  db.SetFloatData(&data, m_param.itemId, MEAS_RESULT_NEXT, &qualifier);
  m_controller->RefreshResults();
}

HResultAssignValueRelativeCalcController::HResultAssignValueRelativeCalcController(HResultRecordController* controller,
                                                                                   int32_t operationId)
    : HObject(nullptr, HObject::AutoId{}), m_controller(controller), m_operationId(operationId) {
  SubscribeMail(MEAS_MAIL_RECALC, ANY_SENDER);
}

// Unsubscribes first, so that no request can arrive while the calculation is being deleted.
HResultAssignValueRelativeCalcController::~HResultAssignValueRelativeCalcController() {
  UnsubscribeAllMails();
  delete m_calc;
}

void HResultAssignValueRelativeCalcController::OnMail(HMessage& record) {
  if (record.mailId != MEAS_MAIL_RECALC || !record.data) return;
  const auto* request = reinterpret_cast<const HMeasRecalcRequest*>(record.data);
  // Mails are taken from any sender, so requests for items outside the target operation are sorted
  // out here.
  if (!OperationContainsItem(AssignDefs().FindDef(m_operationId), request->item)) return;
  // An evaluation writes, and its writes ask again: those wait until it
  // has returned, so that no calculation is deleted while it runs.
  if (m_evaluating) {
    // The request is reached through the mail's pointer, so its fields are put in the queue rather
    // than the pointer. Above the limit further requests are dropped.
    if (m_pending.size() < kAssignMaxDeferred) m_pending.push_back({request->item, request->strategy, request->qualifier});
    return;
  }
  Run(request->item, request->strategy, request->qualifier);
  size_t ran = 0;
  // The limit ends a calculation whose write asks for itself each time: it runs once directly and
  // 100 times from the queue, then the rest is discarded.
  while (!m_pending.empty() && ran++ < kAssignMaxDeferred) {
    // Copied and removed before it runs, because Run can append to m_pending and move its storage.
    const Pending next = m_pending.front();
    m_pending.erase(m_pending.begin());
    Run(next.item, next.strategy, next.qualifier);
  }
  m_pending.clear();
}

void HResultAssignValueRelativeCalcController::Run(int32_t itemId, HDataStrategy* strategy,
                                                   const std::string& qualifier) {
  Recalculate(strategy, qualifier, itemId);
  // There is no calculation when the controller is missing.
  if (!m_calc) return;
  m_evaluating = true;
  m_calc->Evaluate();
  m_evaluating = false;
  ++m_evaluations;
}

// Replaces the previous calculation by one for this item but does not run it; Run does that. It
// must not be called during an evaluation, since it deletes the running object.
void HResultAssignValueRelativeCalcController::Recalculate(HDataStrategy* strategy, const std::string& qualifier,
                                                           int32_t itemId) {
  delete m_calc;
  // Reset before the early return below, so that Run and the destructor do not see a deleted
  // object.
  m_calc = nullptr;
  if (!m_controller) return;
  HAssignPromptlyCalc::Param param;
  param.operationId = m_operationId;
  param.itemId = itemId;
  param.context = m_controller->GetContext();
  param.source = m_controller;
  param.strategy = strategy;
  param.qualifier = qualifier;
  m_calc = new HAssignPromptlyCalc(m_controller, std::move(param));
}
