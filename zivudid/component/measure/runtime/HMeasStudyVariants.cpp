#include "zivudid/component/measure/runtime/HMeasStudyVariants.h"

#include <algorithm>

#include "src/kernel/HMail.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/component/measure/HDBInterface.h"
#include "zivudid/component/measure/HDBMeasManage.h"
#include "zivudid/component/measure/model/HMeasDefManagerEx.h"
#include "zivudid/component/measure/model/HMeasDefs.h"
#include "zivudid/component/measure/model/HMeasPoolDefEx.h"
#include "zivudid/component/measure/model/HMeasQualifier.h"
#include "zivudid/component/measure/runtime/HMeasController.h"
#include "zivudid/component/measure/runtime/HMeasRuntimeMails.h"
#include "zivudid/component/measure/runtime/HStudyDataStrategy.h"

namespace {
// The order property of a study whose items are measured one after another.
constexpr int32_t kStepThroughOrder = 3;
// The sub-operations a study's menu walks.
constexpr int32_t kSubOpFilter = 15;
// The Zivudid trace methods.
constexpr int32_t kTraceMethods[] = {48, 65};
// The item read from the exam when a combining study has not measured it.
constexpr int32_t kExamOnlyInput = 110221;

// A sub-operation without a definition counts against the study, while a study with no
// sub-operations passes.
bool SubOperationsAreMeasurements(HMeasStudyDefEx& study) {
  HMeasCompositeOpDef::SubOpIterator it(study, kSubOpFilter, 0);
  while (it.Next()) {
    const HBaseMeasOpDef* sub = it.GetSubOpDef();
    if (!sub || (sub->GetType() & MEAS_KIND_STUDY)) return false;
  }
  return true;
}

std::string NormalQualifier(const std::string& text) {
  HMeasQualifier q;
  q.SetText(text);
  return q.GetText();
}
}  // namespace

HMeasStudy* CreateRunTimeStudy(HMeasControlBaseElement* context, int32_t defId, HMeasDefManagerEx& defs,
                               int32_t studyKind) {
  HBaseMeasOpDef* def = defs.FindDef(defId);
  if (!def) return nullptr;
  const int32_t type = def->GetType();
  if (type & MEAS_KIND_STUDY) {
    auto* study = dynamic_cast<HMeasStudyDefEx*>(def);
    if (def->GetProperty(MEAS_PROP_ORDER) != kStepThroughOrder) return new HMeasStudy(context, defId, studyKind);
    if (study && SubOperationsAreMeasurements(*study)) return new HMeasIntegrateStudy(context, defId, studyKind);
    return new HMeasNextSubStudy(context, defId, studyKind);
  }
  const auto* op = dynamic_cast<const HMeasOpDef*>(def);
  const int32_t method = op ? op->GetMethod() : -1;
  const bool trace = std::find(std::begin(kTraceMethods), std::end(kTraceMethods), method) != std::end(kTraceMethods);
  if (def->GetProperty(MEAS_PROP_SUBMENU) > 0 && !(type & MEAS_KIND_CALC) && (type & MEAS_KIND_MEASURE) && trace)
    return new HPWTraceFakeMeasStudy(context, defId, studyKind);
  return nullptr;
}

// ------------------------------------------------------ step-through study

HMeasNextSubStudy::HMeasNextSubStudy(HMeasControlBaseElement* parent, int32_t studyDefId, int32_t studyKind)
    : HMeasStudy(parent, studyDefId, studyKind) {}

void HMeasNextSubStudy::BuildItemList() {
  HMeasStudy::BuildItemList();
  if (m_list && m_list->Count() > 0) m_list->start = 0;
}

// Disabled entries do not hold the study back. An empty menu counts as measured, so the study then
// leaves after the first finished item.
bool HMeasNextSubStudy::AllItemsMeasured() const {
  if (!m_list) return false;
  for (const HMeasMenuItem& e : m_list->entries)
    if (e.enabled && !m_finished.count(e.itemId)) return false;
  return true;
}

// True means the study has moved on by itself, either by asking to be left or by choosing another
// item.
bool HMeasNextSubStudy::OnControllerFinished(int32_t itemId, const std::vector<HMeasControllerResult>& results) {
  HMeasStudy::OnControllerFinished(itemId, results);
  m_finished.insert(itemId);
  if (!m_list) return false;
  if (AllItemsMeasured()) {
    m_list->selected = -1;
    SendMail(MEAS_MANAGER_OBJECT_ID, MEAS_MAIL_LEAVE_SUBSTUDY, 0, 0);
    return true;
  }
  // The next entry still to measure, after the one just measured first.
  const int32_t at = m_list->FindEntry(itemId);
  const int32_t count = m_list->Count();
  // With 4 entries and index 2 just finished, the steps visit 3, 0, 1 and last 2 itself, which is
  // already in m_finished. If the open entries are all marked skip or of another kind, nothing is
  // chosen and the result is false.
  for (int32_t step = 1; step <= count; ++step) {
    // An item off the menu (the General Distance) is followed by its first entry.
    const HMeasMenuItem& e = m_list->entries[static_cast<size_t>((at + step) % count)];
    if (!e.enabled || e.skip || e.kind != 5 || m_finished.count(e.itemId)) continue;
    SelectItem(e.itemId, e.param);
    return true;
  }
  return false;
}

void HMeasNextSubStudy::LeaveSubStudy() {
  // Forgotten on leaving, so that the next visit steps through the items again.
  m_finished.clear();
  if (m_list) m_list->current = -1;
  HMeasStudy::LeaveSubStudy();
}

// ---------------------------------------------------------- combining study

HMeasIntegrateStudy::HMeasIntegrateStudy(HMeasControlBaseElement* parent, int32_t studyDefId, int32_t studyKind)
    : HMeasNextSubStudy(parent, studyDefId, studyKind), m_strategy(std::make_unique<HStudyDataStrategy>(this)) {}

// Defined here because deleting m_strategy needs the complete type of the strategy.
HMeasIntegrateStudy::~HMeasIntegrateStudy() = default;

HDataStrategy* HMeasIntegrateStudy::GetDataStrategy() const { return m_strategy.get(); }

intptr_t HMeasIntegrateStudy::OnMeasMail(HMessage& mail) {
  if (GetActive() || mail.mailId != MEAS_MAIL_RECALC || !mail.data || !m_controller)
    return HMeasNextSubStudy::OnMeasMail(mail);
  // The controller is to calculate from this study's own records, so the strategy in the shared
  // request is exchanged for that one call. It is put back before OnIncomingResult and before the
  // sender sees the request again.
  auto* request = reinterpret_cast<HMeasRecalcRequest*>(mail.data);
  HDataStrategy* published = request->strategy;
  request->strategy = m_strategy.get();
  m_controller->OnMeasMail(mail);
  request->strategy = published;
  OnIncomingResult(*request);
  return 0;
}

// Groups the records by data id and appends, so the last one in a group is the newest;
// PrepareResults relies on that order. Records not marked for storing are dropped.
void HMeasIntegrateStudy::Keep(const HMeasResultRecord& record) {
  if (!record.store) return;
  auto it = std::find_if(m_data.begin(), m_data.end(), [&](const MeasData& d) { return d.itemId == record.dataId; });
  if (it == m_data.end()) {
    m_data.push_back({});
    // push_back may move the elements, so the iterator is taken anew.
    it = m_data.end() - 1;
    it->itemId = record.dataId;
  }
  it->records.push_back({record, {}});
}

void HMeasIntegrateStudy::AddResults(const std::vector<HMeasResultRecord>& records) {
  for (const HMeasResultRecord& r : records) Keep(r);
}

void HMeasIntegrateStudy::AcceptResult(const HMeasResultRecord& record) {
  if (!record.store) return;
  Keep(record);
  // Intermediate results stay in the study; only the one numbered MEAS_RESULT_LAST is written to
  // the exam, if there is one.
  if (record.resultNo != MEAS_RESULT_LAST) return;
  if (HDBMeasManage* db = MeasExamDatabase()) db->WriteRow(record, false);
}

bool HMeasIntegrateStudy::HasResultFor(const HMeasResultRecord& record) const {
  return std::any_of(m_integrated.begin(), m_integrated.end(),
                     [&](const HMeasResultRecord& r) { return r.dataId == record.dataId; });
}

void HMeasIntegrateStudy::ClearResults() {
  m_data.clear();
  m_integrated.clear();
}

// Chooses one record for each formula input, so that a combined item does not use the same value
// twice while different items may share it. Say an input has the unused values 10, 12 and 14: item
// P takes 14 and marks it, and item Q then takes 14 too. P asking again gets nothing until a new
// value, say 15, arrives. True means that every input was found among the study's own records.
bool HMeasIntegrateStudy::PrepareResults(int32_t itemId) {
  m_integrated.clear();
  const auto* calc = dynamic_cast<const HCalcItemDefEx*>(HMeasPoolDefEx::GetInstance()->FindItemDef(itemId));
  if (!calc || !calc->GetFormula()) return false;
  bool complete = true;
  std::vector<MeasData::Entry*> chosen;
  for (const HFormulaRef& ref : calc->FormulaRefs()) {
    auto data = std::find_if(m_data.begin(), m_data.end(), [&](const MeasData& d) { return d.itemId == ref.itemId; });
    MeasData::Entry* pick = nullptr;
    if (data != m_data.end() && !data->records.empty()) {
      auto& records = data->records;
      // From the newest back to the first one a combined item used.
      size_t i = records.size();
      while (i > 0 && records[i - 1].usedBy.empty()) --i;
      if (i == 0) {
        pick = &records.back();
      } else {
        // This is the newest record already used; those after it are unused. If P has used 14 and
        // 15 has come since, Q still takes 14 and so works from the same measurement as P.
        MeasData::Entry& used = records[i - 1];
        const bool mine = std::find(used.usedBy.begin(), used.usedBy.end(), itemId) != used.usedBy.end();
        if (!mine) pick = &used;
        else if (i < records.size()) pick = &records.back();
      }
    }
    if (pick) {
      // Pointers into m_data hold because no record is added to it before the loop at the end
      // reads them.
      chosen.push_back(pick);
      continue;
    }
    // A value read from the exam below joins m_integrated, but the return stays false and no
    // record is marked.
    complete = false;
    if (ref.itemId != kExamOnlyInput) continue;
    HDBMeasManage* db = MeasExamDatabase();
    if (!db) continue;
    HDBInterface values(db, -1);
    HDBIntData value;
    HMeasQualifier none;
    values.GetIntData(kExamOnlyInput, MEAS_RESULT_LAST, &value, &none);
    if (!value.IsSet()) continue;
    HMeasResultRecord exam;
    exam.dataId = kExamOnlyInput;
    exam.resultNo = MEAS_RESULT_LAST;
    exam.store = true;
    HResultDataItem entry;
    entry.dataItemId = 0;
    entry.unit = value.GetUnit();
    entry.dataType = MEAS_TYPE_HR;
    entry.valid = value.state;
    entry.integer = value.value;
    entry.number = static_cast<float>(value.value);
    exam.items.push_back(entry);
    m_integrated.push_back(exam);
  }
  for (MeasData::Entry* e : chosen) {
    // Marked only when the inputs are complete, so a failed attempt uses nothing up. Its partial
    // selection is still copied to m_integrated.
    if (complete) e->usedBy.push_back(itemId);
    m_integrated.push_back(e->record);
  }
  return complete;
}

// The first row is the request, and the same vector carries the answer: one row for each value of
// the matching record. Without a match the request is put back alone and the result is false.
bool HMeasIntegrateStudy::CollectResults(std::vector<HMeasRowData>& rows, bool matchIndex, bool matchScanMode) const {
  if (rows.empty()) return false;
  // Copied because clear() destroys the row it comes from.
  const HMeasRowData request = rows.front();
  rows.clear();
  const std::string qualifier = NormalQualifier(request.qualifier);
  // Searched from the back, so the record added last wins among several that match. Both
  // qualifiers pass through HMeasQualifier first, so they are compared in the form it writes.
  for (auto it = m_integrated.rbegin(); it != m_integrated.rend(); ++it) {
    const HMeasResultRecord& r = *it;
    if (!r.store || r.dataId != request.dataId || NormalQualifier(r.qualifier) != qualifier) continue;
    if (matchIndex && r.resultNo != request.resultNo) continue;
    // A negative scan mode in the request matches any record.
    if (matchScanMode && request.scanMode >= 0 && r.scanMode != request.scanMode) continue;
    for (const HResultDataItem& v : r.items) {
      HMeasRowData row;
      row.category = r.category;
      row.qualifier = r.qualifier;
      row.dataId = r.dataId;
      row.dataItemId = v.dataItemId;
      row.unit = v.unit;
      row.dataType = v.dataType;
      row.valid = v.valid;
      row.resultNo = r.resultNo;
      row.scanMode = r.scanMode;
      row.number = v.number;
      row.integer = v.integer;
      row.value = MeasValueText(v);
      rows.push_back(row);
    }
    return true;
  }
  rows.push_back(request);
  return false;
}

bool HMeasIntegrateStudy::OnControllerFinished(int32_t itemId, const std::vector<HMeasControllerResult>& results) {
  std::vector<HMeasResultRecord> records;
  for (const HMeasControllerResult& r : results) {
    if (!r.has || !IsMeasValue(r.value)) continue;
    const HBaseMeasItemDefEx* def = HMeasPoolDefEx::GetInstance()->FindItemDef(r.itemId);
    HMeasResultRecord record;
    // An item the pool does not know keeps the record's default category and gets unit 0.
    record.category = def ? def->GetProperty(MEAS_PROP_PACKAGE) : record.category;
    record.dataId = r.itemId;
    record.resultNo = r.entry;
    record.store = true;
    HResultDataItem entry;
    entry.dataItemId = 0;
    entry.unit = def ? def->GetUnit() : 0;
    entry.dataType = MEAS_TYPE_FLOAT;
    entry.valid = 2;
    entry.number = r.value;
    record.items.push_back(entry);
    records.push_back(record);
  }
  // Kept before the base is called, since that may start the next item or ask for the sub-study to
  // be left.
  AddResults(records);
  return HMeasNextSubStudy::OnControllerFinished(itemId, results);
}

// ------------------------------------------------------ trace's stand-in

HPWTraceFakeMeasStudy::HPWTraceFakeMeasStudy(HMeasControlBaseElement* parent, int32_t opDefId, int32_t studyKind)
    : HMeasStudy(parent, opDefId, studyKind) {}

std::vector<int32_t> HPWTraceFakeMeasStudy::CollectItemIds() const {
  std::vector<int32_t> ids;
  HMeasPoolDefEx::GetInstance()->GetLinks(GetKey(), ids);
  return ids;
}

// Builds the list without the base's version. Ids unknown to the pool and repeated ones are left
// out: links 7, 9, 7 give two entries if both items exist.
void HPWTraceFakeMeasStudy::BuildItemList() {
  m_list = std::make_unique<HMeasMenuItemList>();
  m_list->studyKind = m_studyKind;
  m_list->headerKind = 1;
  for (int32_t id : CollectItemIds()) {
    const HBaseMeasItemDefEx* def = HMeasPoolDefEx::GetInstance()->FindItemDef(id);
    if (!def || m_list->FindEntry(id) >= 0) continue;
    HMeasMenuItem e;
    e.text = def->GetName();
    e.itemId = e.defId = id;
    e.enabled = true;
    m_list->entries.push_back(e);
  }
}
