/*
 * Leads a measurement through its rulers one operation at a time, then computes, stores and
 * publishes the items that depend on them. A cursor picks the operation, m_step holds its ruler
 * controller, and results gather in m_measured until the last step triggers the calculation into
 * m_calc. Rulers report back through OnChildNotify, which answers itself, asks the parent or falls
 * to the base class. Derived controllers reuse this path to place a head ruler from an earlier BPD
 * one, to publish a curve as a chart, or to hold a saved frame's rulers.
 */
#include "zivudid/component/measure/runtime/HStepController.h"

#include <algorithm>

#include <cmath>
#include <strings.h>

#include "zivudid/component/measure/HMeasResultGroup.h"
#include "zivudid/component/measure/HMeasValue.h"
#include "zivudid/component/measure/presets/HMeasInterfaces.h"

#include "src/kernel/HFormulaCalculator.h"
#include "zivudid/component/measure/calipers/HRuler.h"
#include "zivudid/component/measure/calipers/HRulerCommand.h"
#include "zivudid/component/measure/model/HMeasDefManagerEx.h"
#include "zivudid/component/measure/model/HMeasDefs.h"
#include "zivudid/component/measure/model/HMeasFormulaEval.h"
#include "zivudid/component/measure/model/HMeasQualifier.h"
#include "zivudid/component/measure/runtime/HMeasControllerBuilder.h"
#include "zivudid/component/measure/runtime/HMeasControllerDataHandler.h"
#include "zivudid/component/measure/runtime/HMeasRuntimeMails.h"
#include "zivudid/component/measure/runtime/HPromptlyController.h"

// Results without a value, a definition or a label are left out of the table, so the formula sees
// them as unset variables. If the table refuses a value, the whole formula gives kNoValue instead
// of being worked out from part of its inputs.
float EvaluateMeasFormula(const char* formula, const std::vector<HMeasControllerResult>& measured) {
  const HMeasDefManagerEx& defs = HMeasDefManagerEx::Instance();
  HVarTable table;
  for (const HMeasControllerResult& r : measured) {
    const HBaseMeasItemDefEx* def = defs.FindItemDef(r.itemId);
    // A formula names an item by its own label; the label shown carries the
    // item's group before it ("OB Dog PS").
    const char* label = def ? def->GetShortLabel() : nullptr;
    if (r.has && label && *label && table.SetValue(label, r.value) < 0) return kNoValue;
  }
  return EvaluateFormulaText(formula, table);
}

// Sub-operations that are not of the measure kind get no step. The operation's own item is the
// fallback when its item list is empty. The fetus is read once here, so a later change of the
// current fetus does not touch a measurement already begun.
HStepController::HStepController(HMeasControlBaseElement* study, const HCalcOpDef& op, int32_t number, bool composite)
    : HBaseMeasController(study, op.GetId(), number), m_name(op.GetName() ? op.GetName() : ""),
      m_composite(composite), m_fetusIndex(CurrentMeasFetus()) {
  const HMeasDefManagerEx& defs = HMeasDefManagerEx::Instance();
  for (int32_t id : op.SubOpIds()) {
    const auto* sub = dynamic_cast<const HMeasOpDef*>(defs.FindDef(id));
    if (sub && (sub->GetType() & MEAS_KIND_MEASURE)) m_ops.push_back(id);
  }
  for (const auto& [item, flag] : op.items) m_calcItems.push_back(item);
  if (m_calcItems.empty() && op.GetItemId() > 0) m_calcItems.push_back(op.GetItemId());
}

// One operation makes one step, and m_calcItems stays empty: EvaluateCalcItems then yields
// nothing, and what the measurement gives is its ruler's results.
HStepController::HStepController(HMeasControlBaseElement* parent, const HMeasOpDef& op, int32_t number, int32_t tool)
    : HBaseMeasController(parent, op.GetId(), number), m_ops{op.GetId()}, m_name(op.GetName() ? op.GetName() : ""),
      m_stepTool(tool), m_fetusIndex(CurrentMeasFetus()) {}

HStepController::~HStepController() {
  delete m_step;
  // The windows are kernel children and go with the controller.
  for (HResultWindowController* w : m_resultWindows) delete w;
  m_resultWindows.clear();
}

// Builds the step at the cursor anew. Steps that PreviousStep set aside are let go here, when the
// call they were in is over. With now false, the step at cursor 1 is armed and waits for the user,
// while the one at cursor 0 is armed only if MeasRulerStartsAtOnce says no; with now true nothing
// waits.
bool HStepController::StartStep(bool now) {
  m_retired.clear();
  delete m_step;
  m_step = nullptr;
  // The first step waits as an item's plain ruler does: begun again after
  // a measurement, its ruler comes when the user moves or presses [Set].
  const bool armed = !now && (m_cursor > 0 || !MeasRulerStartsAtOnce(*this));
  return MakeStep(armed) && m_step->Start();
}

// Overwrites m_step without freeing it, so the caller must have deleted or retired the old step
// first. On an operation that is not a measure one it returns false and leaves m_step as it was.
bool HStepController::MakeStep(bool armed) {
  const auto* op = dynamic_cast<const HMeasOpDef*>(HMeasDefManagerEx::Instance().FindDef(m_ops[m_cursor]));
  if (!op) return false;
  std::vector<HRulerCode> codes = HMeasControllerBuilder::RulerCodesOf(*op, MeasRulerMethodOf(*op, m_stepTool));
  if (armed)
    m_step = new HAutoStartRulerController(this, *op, m_number, m_stepTool, std::move(codes));
  else
    m_step = new HRulerController(this, *op, m_number, m_stepTool, std::move(codes));
  // Tells the ruler which items this controller works out itself after the last step.
  m_step->LeaveCalcItems(m_calcItems);
  return true;
}

// Three cases, in this order: a waiting ruler is started, a measurement under way gets its current
// step rebuilt with the results so far kept, and anything else begins again at the first operation
// with the results cleared. The waiting ruler has to be tested first, since the second case would
// delete and remake it.
bool HStepController::Start() {
  if (m_ops.empty()) return false;
  // An armed step's ruler starts now (the user moved or pressed [Set]);
  // under way, a dropped step is asked for again.
  if (m_state == STATE_RUNNING && m_step && m_step->HasPendingAutoStart()) return m_step->Start();
  if (IsUnderWay()) return StartStep(true);
  m_cursor = 0;
  m_measured.clear();
  m_calc.clear();
  m_state = STATE_RUNNING;
  return StartStep();
}

// Returns true while there is still something to measure: a running measurement whose step is
// incomplete answers true and changes nothing. With three operations the first two completed steps
// move the cursor to 1 and 2, and the third goes on to the calculation and returns false.
bool HStepController::NextStep() {
  if (m_state != STATE_RUNNING || !m_step || !m_step->IsComplete()) return m_state == STATE_RUNNING;
  // Copied before the step is deleted, by StartStep or below, because the results belong to it.
  for (const HMeasControllerResult& r : m_step->Results())
    if (r.has) m_measured.push_back(r);
  if (m_cursor + 1 < m_ops.size()) {
    ++m_cursor;
    StartStep();
    return true;
  }
  delete m_step;
  m_step = nullptr;
  m_state = STATE_DONE;
  m_finishedOnce = true;
  // The order matters: m_calc is filled from m_measured here, StoreCalcRecords turns m_calc into
  // records, and OnStepsDone hands the records to the parent.
  EvaluateCalcItems();
  TakeRulerResults(m_measured);
  StoreCalcRecords();
  OnStepsDone();
  if (m_composite) FlushResultWindows();
  PublishMeasResults(*this, m_number, m_name, GetKey(), m_calc);
  const std::vector<HMeasControllerResult> computed = CommitMeasResultsWithDependents(*this, m_calc);
  NoteMeasCommits(m_number, m_calc);
  // When the commit made other items compute, the rows are published a second time with those
  // items after this measurement's own. ReportStoredEntries below still gets the own items alone.
  if (!computed.empty()) {
    std::vector<HMeasControllerResult> shown = m_calc;
    shown.insert(shown.end(), computed.begin(), computed.end());
    PublishMeasResults(*this, m_number, m_name, GetKey(), shown);
  }
  ReportStoredEntries(*this, m_number, GetKey(), m_calc);
  return false;
}

// Moves on without copying the current step's results to m_measured, so the calculation does not
// get them. The last step cannot be skipped: with three operations, cursor 2 is refused because 2
// + 1 is not below 3.
bool HStepController::SkipToNextStep() {
  if (m_state != STATE_RUNNING || m_ops.size() < 2 || m_cursor + 1 >= m_ops.size()) return false;
  ++m_cursor;
  StartStep();
  return true;
}

// Ids that do not resolve to a calculation item are dropped, so m_calc can be shorter than
// m_calcItems.
void HStepController::EvaluateCalcItems() {
  m_calc.clear();
  const HMeasDefManagerEx& defs = HMeasDefManagerEx::Instance();
  for (int32_t id : m_calcItems) {
    const auto* item = dynamic_cast<const HCalcItemDefEx*>(defs.FindItemDef(id));
    if (!item) continue;
    // A formula bound to its items reads this calculation's steps first,
    // then what the exam already holds; an unbound one reads the steps by
    // their items' labels.
    const float value = !item->GetFormula() || item->GetFormula()->GetVariableCount() == 0
                            ? EvaluateMeasFormula(item->GetFormulaText(), m_measured)
                            : EvaluateOverHeldValues(*item, m_measured);
    // A calculation without a value is kept as an item without one: it is
    // neither shown nor written.
    m_calc.push_back({id, 0, value, !IsNoValue(value) && IsMeasValue(value)});
  }
}

// An item without a value gets a record too, holding MEAS_NO_VALUE and not assigned. The data
// handler, if there is one, adjusts the record before it is stored.
void HStepController::StoreCalcRecords() {
  const HMeasDefManagerEx& defs = HMeasDefManagerEx::Instance();
  for (const HMeasControllerResult& r : m_calc) {
    const auto* item = dynamic_cast<const HCalcItemDefEx*>(defs.FindItemDef(r.itemId));
    if (!item) continue;
    HMeasQualifier qualifier;
    FillQualifier(qualifier, item);
    HUnivMeasData record;
    FillCalcRecord(r.has, record, *item, r.has ? r.value : MEAS_NO_VALUE, -1, qualifier.GetText());
    if (HMeasControllerDataHandler* handler = GetDataHandler()) handler->Adjust(record);
    StoreResult(record);
  }
}

// A formula's unit and limits take precedence over the item's own. Being out of range does not by
// itself clear assigned; that takes valid being false or the range check answering
// MEAS_STATE_NO_VALUE.
void HStepController::FillCalcRecord(bool valid, HUnivMeasData& record, const HCalcItemDefEx& item, float value,
                                     int32_t kind, const std::string& qualifier) const {
  record.assigned = valid ? 1 : 0;
  record.property1 = item.GetProperty(MEAS_PROP_PACKAGE);
  record.itemId = item.GetId();
  record.extra = 0;
  record.operationId = GetKey();
  record.recordKind = kind;
  record.entry = -1;
  HResultDataItem v;
  v.dataItemId = MEAS_VALUE_KIND_MAIN;
  v.dataType = MEAS_TYPE_FLOAT;
  v.number = value;
  const HFormulaDefEx* formula = item.GetFormula();
  v.unit = formula ? formula->GetUnit() : item.GetUnit();
  v.valid = formula ? HRangeState(value, v.unit, formula->GetMaxValue(), formula->GetMinValue())
                    : InItemRange(value, v.unit, &item);
  record.values.push_back(v);
  // No value makes the record not valid, whatever was bound.
  record.assigned = record.assigned && v.valid != MEAS_STATE_NO_VALUE ? 1 : 0;
  record.qualifier = qualifier;
}

// At the first step, or when not running, the request goes up to the parent. It returns true in
// either case, so the ruler that asked is told 1 through OnChildNotify.
bool HStepController::PreviousStep() {
  if (m_cursor > 0 && m_state == STATE_RUNNING) {
    --m_cursor;
    // The step asking is still in its own call: it goes once that is over.
    m_retired.emplace_back(m_step);
    m_step = nullptr;
    if (MakeStep(false)) m_step->Start();
  } else {
    NotifyParent(MEAS_QUERY_PREVIOUS_STEP, 0, reinterpret_cast<intptr_t>(this));
  }
  return true;
}

// Records led by a calculation item are not written here, because NextStep commits m_calc itself
// afterwards. The parent gets the address of the live record list, not a copy, and is told that
// the steps are done even when the list is empty.
void HStepController::OnStepsDone() {
  std::vector<HUnivMeasData>& records = *GetDataRecords();
  if (!records.empty()) {
    const HBaseMeasItemDefEx* first = HMeasDefManagerEx::Instance().FindItemDef(records.front().itemId);
    if (!dynamic_cast<const HCalcItemDefEx*>(first)) WriteDataRecords(1);
    NotifyParent(MEAS_QUERY_STEP_RECORDS, 0, reinterpret_cast<intptr_t>(&records));
  }
  NotifyParent(MEAS_QUERY_STEPS_DONE, 0, 0);
}

bool HStepController::DropOpenRuler() {
  return m_state == STATE_RUNNING && m_step && m_step->DropOpenRuler();
}

// Idle, without operations, without a step, or with a step whose ruler has gone: each of these
// counts as gone.
bool HStepController::IsGone() const {
  if (m_state == STATE_IDLE || m_ops.empty()) return true;
  return !m_step || m_step->IsGone();
}

// Past the first operation this answers true even if the current ruler is still open; with three
// operations, cursor 1 is enough. At cursor 0 the step decides, and once it is deleted the state
// does.
bool HStepController::IsComplete() const {
  if (m_cursor > 0) return true;
  if (m_step) return m_step->IsComplete();
  return m_state == STATE_DONE;
}

void HStepController::CollectRulerInfo(std::vector<HMeasRulerRecord>& list) {
  if (m_step) m_step->CollectRulerInfo(list);
}

void HStepController::FlushRulerResults() {
  if (m_step) m_step->FlushRulerResults();
}

// The open ruler is dropped first, since that can change what IsGone answers. The parent hears
// either that the controller has gone or that it stays open.
void HStepController::CloseController() {
  DropOpenRuler();
  if (IsGone()) {
    AnnounceRemoval();
    NotifyParent(MEAS_QUERY_CONTROLLER_GONE, 0, reinterpret_cast<intptr_t>(this));
  } else {
    NotifyParent(MEAS_QUERY_CONTROLLER_OPEN, 0, reinterpret_cast<intptr_t>(this));
  }
}

// Uses the fetus noted at construction, not the one current when the ruler is asked for.
void HStepController::PrepareRulerRequest(HRulerRequest& request) {
  request.controller = nullptr;
  request.auxWord = 0;
  request.fetus = m_fetusIndex;
}

// Keeps at most one window for each item. The earlier one is deleted before the new one is made,
// because its destructor blanks the item's rows and would otherwise wipe what the new one shows.
// For an item without a definition the earlier window still goes and no new one comes.
void HStepController::AddResultWindow(const HMeasRecalcRequest& request) {
  auto same = std::find_if(m_resultWindows.begin(), m_resultWindows.end(),
                           [&](const HResultWindowController* w) { return w->GetItemId() == request.item; });
  if (same != m_resultWindows.end()) {
    delete *same;
    m_resultWindows.erase(same);
  }
  if (!HMeasDefManagerEx::Instance().FindItemDef(request.item)) return;
  PromptlyCreateInfo info;
  info.key = GetKey();
  info.itemId = request.item;
  info.bindingIndex = -2;
  info.dataIndex = -2;
  info.measurementId = GetMeasurementId();
  // Inputs are looked up in this measurement's own values first, then in the store that asked,
  // which is also where the result is sent.
  info.primary = GetPrimaryStrategy();
  info.secondary = request.strategy;
  info.destination = request.strategy;
  info.qualifier = request.qualifier;
  info.compute = 1;
  m_resultWindows.push_back(new HResultWindowController(this, info));
}

// Runs once the steps are done, so each window computes from the finished measurement. The parent
// is told the item before its window runs, and only an assigned record is stored here. The windows
// themselves stay until they are replaced or the controller goes.
void HStepController::FlushResultWindows() {
  for (HResultWindowController* w : m_resultWindows) {
    NotifyParent(MEAS_QUERY_RESULT_WINDOW_ITEM, 0, w->GetItemId());
    w->Run();
    HUnivMeasData record;
    if (w->GetDataRecord(w->GetItemId(), record) && record.assigned) StoreResult(record);
  }
}

// A composite measurement keeps the request as a result window for NextStep to run; one that is
// not composite leaves it to the base class.
intptr_t HStepController::OnMeasMail(HMessage& mail) {
  if (mail.mailId == MEAS_MAIL_RECALC && m_composite && mail.data) {
    AddResultWindow(*reinterpret_cast<const HMeasRecalcRequest*>(mail.data));
    return 0;
  }
  return HBaseMeasController::OnMeasMail(mail);
}

// Cases that return have been dealt with here, while those that break go on to the base element as
// well.
void HStepController::OnChildNotify(HChildMessage& record) {
  switch (record.mailId) {
    case MEAS_QUERY_REPLACE_EARLIER:
      // From the second step on, the ruler belongs to a measurement already begun, so the question
      // is not passed on and record.result stays as it came.
      if (m_cursor > 0) return;
      break;
    case MEAS_QUERY_PREVIOUS_STEP:
      record.result = PreviousStep() ? 1 : 0;
      return;
    case MEAS_QUERY_MAY_ACT:
      // Only the current step's ruler acts, and only while this controller
      // may.
      record.result = reinterpret_cast<HRulerController*>(record.data) == m_step
                          ? NotifyParent(MEAS_QUERY_MAY_ACT, 0, reinterpret_cast<intptr_t>(this))
                          : 0;
      return;
    case MEAS_QUERY_PREPARE_REQUEST:
      if (record.data) PrepareRulerRequest(*reinterpret_cast<HRulerRequest*>(record.data));
      return;
    case MEAS_QUERY_RULER_PARAMETER:
      if (record.data) *reinterpret_cast<float*>(record.data) = m_rulerParameter;
      return;
    case MEAS_QUERY_FETUS_INDEX:
      record.result = m_fetusIndex;
      return;
    case MEAS_QUERY_RULER_STARTED:
      // NextStep does nothing unless the state is running, so a ruler started without Start having
      // been called must set it here.
      if (m_state == STATE_IDLE) m_state = STATE_RUNNING;
      break;
    case MEAS_QUERY_BELONGS:
      record.result = BelongsToOperation(static_cast<int32_t>(record.data)) ? 1 : 0;
      return;
    default:
      break;
  }
  HMeasControlBaseElement::OnChildNotify(record);
}

bool HStepController::BelongsToOperation(int32_t itemId) const {
  return std::find(m_calcItems.begin(), m_calcItems.end(), itemId) != m_calcItems.end();
}

// Recalculation requests go to the current step and not to this controller's own result windows;
// between steps they are answered with 0.
intptr_t HControllerContainer::OnMeasMail(HMessage& mail) {
  if (mail.mailId == MEAS_MAIL_RECALC) return CurrentStep() ? CurrentStep()->OnMeasMail(mail) : 0;
  return HStepController::OnMeasMail(mail);
}

// Leaves m_ops empty, so Start returns false and no step is made; HFrmController is built on it.
HStepController::HStepController(HMeasControlBaseElement* parent, int32_t key, int32_t number, std::string name)
    : HBaseMeasController(parent, key, number), m_name(std::move(name)) {}

// ------------------------------------------------------ head circumference

int32_t HHCController::LookupValue(int32_t itemId, const std::string& qualifier) {
  if (itemId != kOwnIndexItem) return HStepController::LookupValue(itemId, qualifier);
  // The BPD's answer, kept under both items: the exam is read once.
  const int32_t index = HStepController::LookupValue(kBpdIndexItem, qualifier);
  return CacheValue(kOwnIndexItem, qualifier, index);
}

// Looks for a BPD ruler of the same fetus and gives its points to the head's ruler as a starting
// place. The command is reset first, so one from an earlier request is not used again when no
// ruler matches.
void HHCController::PrepareRulerRequest(HRulerRequest& request) {
  HStepController::PrepareRulerRequest(request);
  m_command.reset();
  if (HRulerController* own = CurrentStep()) {
    HFindHCFunctor find(kBpdTextId);
    NotifyParent(MEAS_QUERY_FIND, 0, reinterpret_cast<intptr_t>(&find));
    // A BPD measurement's ruler is the one of its operation, or of its
    // current step's; it counts for the fetus this head is measured for.
    // A finished measurement's controller has gone (its study keeps only
    // the one being measured): its ruler still names the operation and the
    // fetus it measured.
    const HMeasDefManagerEx& defs = HMeasDefManagerEx::Instance();
    const auto measures = [&](const HRuler& ruler) {
      const HBaseMeasOpDef* drawn = ruler.GetOperation() > 0 ? defs.FindDef(ruler.GetOperation()) : nullptr;
      if (drawn && drawn->GetIdText() && strcasecmp(drawn->GetIdText(), kBpdTextId) == 0 &&
          ruler.GetFetus() == GetFetusIndex())
        return true;
      for (HBaseMeasController* bpd : find.Found()) {
        // A controller that is neither a step nor a ruler controller keeps -1 here and its own
        // key.
        int32_t fetus = -1;
        int32_t key = bpd->GetKey();
        if (auto* step = dynamic_cast<HStepController*>(bpd)) {
          fetus = step->GetFetusIndex();
          if (step->CurrentStep()) key = step->CurrentStep()->GetKey();
        } else if (auto* ruler = dynamic_cast<HRulerController*>(bpd)) {
          fetus = ruler->GetFetusIndex();
        }
        // Only the low 15 bits of the key are compared with the ruler's operation id: a key of
        // 0x18005 matches id 5.
        if (fetus == GetFetusIndex() && (key & 0x7FFF) == ruler.GetOperationId()) return true;
      }
      return false;
    };
    const std::vector<HRuler*>& rulers = MeasRulerList();
    // Runs from the end of the list, so the ruler added last wins. If that one describes no points
    // the search ends, and an older ruler is not tried.
    for (auto r = rulers.rbegin(); r != rulers.rend(); ++r) {
      if (!*r || !measures(**r)) continue;
      HPoint points[2];
      const int32_t count = (*r)->DescribePoints(points, 2);
      if (count < 1) break;
      // Method 5 draws an ellipse; 6, 16 and 30 start from one point.
      const int32_t method = own->GetMethod();
      // Method 5 with a single point gets no command, though the point is still packed below.
      if (method == 5 && count >= 2)
        m_command = std::make_shared<HEllipseLocationCmd>(points[0], points[1]);
      else if (method == 6 || method == 16 || method == 30)
        m_command = std::make_shared<HPointLocationCmd>(points[0]);
      // x goes into the low 16 bits and y into the high 16: x 100 and y 50 give 50 * 65536 + 100 =
      // 3276900.
      m_firstPointWord = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint16_t>(points[0].x)) |
                                              static_cast<uint32_t>(static_cast<uint16_t>(points[0].y)) << 16);
      break;
    }
  }
  request.command = m_command;
  request.firstPointWord = m_firstPointWord;
}

// Collects its matches in m_found as a side effect of the test, which is how PrepareRulerRequest
// reads them after the find mail. The id text must match in case here, unlike the ruler's
// comparison there.
bool HFindHCFunctor::Test(HObject* node) const {
  auto* controller = dynamic_cast<HBaseMeasController*>(node);
  if (!controller || !IsMeasNodeOfClass(node, "MeasController")) return false;
  const HBaseMeasOpDef* def = HMeasDefManagerEx::Instance().FindDef(controller->GetKey());
  const char* text = def ? def->GetIdText() : nullptr;
  if (!text || m_textId != text) return false;
  m_found.push_back(controller);
  return true;
}

// ------------------------------------------------------ histogram, profile

int32_t HHistProfileController::GetGraphKind() const {
  const HMeasDefManagerEx& defs = HMeasDefManagerEx::Instance();
  const HBaseMeasOpDef* def = defs.FindDef(GetKey());
  if (const auto* calc = dynamic_cast<const HCalcOpDef*>(def))
    for (int32_t id : calc->SubOpIds())
      if (const auto* sub = dynamic_cast<const HMeasOpDef*>(defs.FindDef(id)); sub && (sub->GetType() & MEAS_KIND_MEASURE))
        return GraphTypeOfMethod(sub->GetMethod());
  // A measure operation of its own: the tool its ruler draws with.
  if (CurrentStep()) return GraphTypeOfMethod(CurrentStep()->GetMethod());
  const auto* op = dynamic_cast<const HMeasOpDef*>(def);
  return GraphTypeOfMethod(op ? MeasRulerMethodOf(*op, 255) : -1);
}

void HHistProfileController::PublishResults() {
  bool valid = false;
  std::unique_ptr<HMeasValue> curve;
  // Stops at the first own record that holds an integer array, and valid is then that record's. If
  // none does, valid is left from the last own record seen, or false when there was none.
  for (const HUnivMeasData& r : Records()) {
    if (!BelongsToOperation(r.itemId)) continue;
    valid = r.assigned != 0;
    std::unique_ptr<HMeasValue> value = MakeMeasValue(r);
    if (value && value->type == MEAS_VALUE_INT_ARRAY) {
      curve = std::move(value);
      break;
    }
  }
  // A measure operation's own ruler shows its curve itself while it is
  // drawn; with no record holding one, that chart stands.
  if (!curve && DrawsItsOwnCurve()) return;
  // No rows for the result window: the chart is the result.
  PublishGraphResult(*this, GetNumber(), GetGraphKind(), std::move(curve), valid);
}

bool HHistProfileController::DrawsItsOwnCurve() const {
  return dynamic_cast<const HMeasOpDef*>(HMeasDefManagerEx::Instance().FindDef(GetKey())) != nullptr;
}

void HHistProfileController::AnnounceRemoval() {
  PublishGraphResult(*this, GetNumber(), GetGraphKind(), nullptr, false);
}

// For an id that is not a calculation operation the list is left empty; the old items do not stay.
void HHistProfileController::ResetItemIds(int32_t operationId) {
  m_itemIds.clear();
  if (const auto* calc = dynamic_cast<const HCalcOpDef*>(HMeasDefManagerEx::Instance().FindDef(operationId)))
    for (const auto& [item, flag] : calc->items) m_itemIds.push_back(item);
}

namespace {
// The measurement option that keeps a chart drawn through on the image.
constexpr int32_t kKeepChartsOption = 8;
}  // namespace

HHistProfileController::~HHistProfileController() {
  const bool keepCharts = GetMeasPresetInfoAccessorHolder().Get() &&
                          GetMeasPresetInfoAccessorHolder().Get()->IsMeasOptionSet(kKeepChartsOption);
  // A measure operation's own ruler takes away the chart it drew, unless
  // drawn through; this controller adds nothing to that (an item begun
  // again under the same number would take the finished one's chart away).
  if (DrawsItsOwnCurve()) return;
  if (!IsComplete() || keepCharts) AnnounceRemoval();
}

// ---------------------------------------------------------------- container

HControllerContainer::HControllerContainer(HMeasControlBaseElement* study, const HCalcOpDef& op, int32_t number,
                                           bool composite)
    : HStepController(study, op, number, composite) {
  for (const auto& [item, flag] : op.items) m_itemIds.push_back(item);
}

// Replaces what ids held, then passes the same vector to the parent, which can change it before
// the caller reads it.
intptr_t HControllerContainer::ReportItemIds(int32_t, std::vector<int32_t>& ids) {
  ids = m_itemIds;
  return NotifyParent(MEAS_QUERY_ITEM_IDS, 0, reinterpret_cast<intptr_t>(&ids));
}

// ------------------------------------------------------------ saved frames

HFrmController::HFrmController(HMeasControlBaseElement* parent, const HFrmControllerRecord& record)
    : HStepController(parent, record.operationId, record.number, record.prompt) {
  m_rulers.reserve(kRulerRoom);
}

// An operation without an id text matches neither name, so no chart is taken away for it.
HFrmController::~HFrmController() {
  const HBaseMeasOpDef* def = HMeasDefManagerEx::Instance().FindDef(GetKey());
  const char* text = def ? def->GetIdText() : nullptr;
  const auto is = [text](const char* name) { return text && strcasecmp(text, name) == 0; };
  // The chart of a frame's curve measurement goes with it.
  if (is("B.MOPID.GEN.B.Hist") || is("B.MOPID.GEN.B.Profile"))
    PublishGraphResult(*this, GetNumber(), kNoGraphType, nullptr, false);
}

// The ruler is made a child of this controller so that its notifications arrive at OnChildNotify
// below. Adding the same ruler twice lists it twice.
void HFrmController::AddRuler(HRulerController* ruler) {
  if (!ruler) return;
  m_rulers.push_back(ruler);
  if (ruler->GetParent() != this) ruler->SetParent(this);
}

// True for an empty list as well, so a frame without rulers counts as gone.
bool HFrmController::IsGone() const {
  return std::all_of(m_rulers.begin(), m_rulers.end(), [](const HRulerController* r) { return r->IsGone(); });
}

void HFrmController::CollectRulerInfo(std::vector<HMeasRulerRecord>& list) {
  for (HRulerController* r : m_rulers) r->CollectRulerInfo(list);
}

void HFrmController::OnChildNotify(HChildMessage& record) {
  switch (record.mailId) {
    // One ruler going is not passed up while others remain: with two of three gone the answer is
    // 0, and the third one's going sets the state to idle and tells the parent.
    case MEAS_QUERY_CONTROLLER_GONE:
      record.result = 0;
      if (IsGone()) {
        SetStepState(STATE_IDLE);
        record.result = NotifyParent(MEAS_QUERY_CONTROLLER_GONE, 1, reinterpret_cast<intptr_t>(this));
      }
      return;
    // Answered with 0 here, so neither the step controller nor the parent sees a prompt from a
    // saved frame's ruler.
    case MEAS_QUERY_PROMPT:
      record.result = 0;
      return;
    default:
      HStepController::OnChildNotify(record);
  }
}
