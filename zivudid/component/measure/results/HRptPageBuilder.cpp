#include "zivudid/component/measure/results/HRptPageBuilder.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <map>

#include "zivudid/component/measure/HDBInterface.h"
#include "zivudid/component/measure/HMeasPatientValues.h"
#include "zivudid/component/measure/model/HMeasDefManagerEx.h"
#include "zivudid/component/measure/model/HGestation.h"
#include "zivudid/component/measure/model/HMeasDefs.h"
#include "zivudid/component/measure/model/HObMeasStudyDef.h"
#include "zivudid/component/measure/model/HMeasPoolDefEx.h"
#include "zivudid/component/measure/model/HMeasQualifier.h"
#include "zivudid/component/measure/model/HObAuthors.h"
#include "zivudid/component/measure/results/HDBValueFormatter.h"
#include "zivudid/component/measure/results/HReportFindings.h"
#include "zivudid/component/measure/results/HRptFindPageBuilder.h"
#include "zivudid/component/report/presets/HReportItemResolver.h"
#include "zivudid/component/report/presets/HReportItems.h"
#include "zivudid/component/report/presets/HReportTemplate.h"
#include "zivudid/framework/commontool/HTranslate.h"

namespace {

constexpr int32_t kFetusScoreGroup = 8074;
// The value type the fetus score's rows are classed by: per fetus.
constexpr int32_t kFetalValueType = 7;
// The state of a value the user entered or confirmed by hand.
constexpr int32_t kEnteredByHand = 3;

// A measured or calculated operation of the pool (a study is none).
const HBaseMeasOpDef* FindOperation(int32_t id) {
  const HBaseMeasOpDef* op = HMeasPoolDefEx::GetInstance()->FindOpDef(id);
  return op && (op->GetType() & (MEAS_KIND_MEASURE | MEAS_KIND_CALC)) ? op : nullptr;
}

bool NamesStudyOrOperation(int32_t id) {
  const HMeasDefManagerEx& defs = HMeasDefManagerEx::Instance();
  return defs.FindRptStudyDef(id) != nullptr || defs.FindStudyDef(id) != nullptr || FindOperation(id) != nullptr;
}

// The measurement a template item stands for; items made without one carry
// it as their own id.
int32_t MeasIdOf(const HReportItemDataDef& def) { return def.GetMeasId() > 0 ? def.GetMeasId() : def.GetId(); }

bool IsOperationItem(const HReportItemDataDef& def) { return FindOperation(MeasIdOf(def)) != nullptr; }

void AppendOnce(std::vector<int32_t>& ids, int32_t id) {
  if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
}

// The items an operation shows its results in: a measurement's shown
// entries, a calculation's items.
void AppendResultItemIds(const HBaseMeasOpDef& op, std::vector<int32_t>& ids) {
  if (const auto* measure = dynamic_cast<const HMeasOpDef*>(&op)) {
    for (int32_t i = 0; i < measure->GetEntryCount(); ++i)
      if (const HMeasResultEntry* e = measure->GetEntry(i); e && e->enabled) AppendOnce(ids, e->itemId);
  } else if (const auto* calc = dynamic_cast<const HCalcOpDef*>(&op)) {
    for (const auto& [itemId, flag] : calc->items) AppendOnce(ids, itemId);
  }
}

const char* ItemKey(const HBaseMeasItemDefEx& item) {
  const char* key = item.GetIdText();
  return key ? key : "";
}

// The spectral values in the order a report lists them; a key names its
// value by the first of these it contains.
constexpr const char* kSpectralSuffixes[] = {".PV", ".PS",  ".ED",  ".MD", ".TAMAX",  ".PPG",  ".MPG",   ".VTI", ".PI",
                                             ".RI", ".S.D", ".D.S", ".AT", ".DT",     ".TAMEAN", ".MMPG", ".Theta", ".HR"};

// The operation's own result items, its angle, and those of the operations
// made from it, one per spectral suffix in suffix order; items of no
// suffix have no row.
std::vector<int32_t> OperationItemIds(const HBaseMeasOpDef& op) {
  HMeasPoolDefEx* pool = HMeasPoolDefEx::GetInstance();
  std::vector<int32_t> ids;
  AppendResultItemIds(op, ids);
  if (const auto* measure = dynamic_cast<const HMeasOpDef*>(&op)) {
    for (int32_t i = 0; i < measure->GetEntryCount(); ++i) {
      const HMeasResultEntry* e = measure->GetEntry(i);
      const HBaseMeasItemDefEx* item = e ? pool->FindItemDef(e->itemId) : nullptr;
      if (item && std::strstr(ItemKey(*item), ".Theta")) {
        AppendOnce(ids, e->itemId);
        break;
      }
    }
  }
  if (!(op.GetType() & MEAS_KIND_USER)) {
    std::vector<int32_t> refs;
    pool->GetPseudoOpIds(op.GetId(), refs);
    for (int32_t ref : refs)
      if (const HBaseMeasOpDef* r = pool->FindOpDef(ref)) AppendResultItemIds(*r, ids);
  }
  std::vector<int32_t> slots(std::size(kSpectralSuffixes), -1);
  for (int32_t id : ids) {
    const HBaseMeasItemDefEx* item = pool->FindItemDef(id);
    if (!item) continue;
    for (size_t k = 0; k < std::size(kSpectralSuffixes); ++k)
      if (std::strstr(ItemKey(*item), kSpectralSuffixes[k])) {
        slots[k] = id;
        break;
      }
  }
  std::vector<int32_t> ordered;
  for (int32_t id : slots)
    if (id != -1) ordered.push_back(id);
  return ordered;
}

// A side and distance applies to a definition measured at each of its keys.
bool AppliesTo(const HMeasKeyedDef& def, const HReportVariantMap& combination) {
  for (const auto& [key, value] : combination)
    if (def.GetProperty(key) != 1) return false;
  return true;
}

}  // namespace

void FillRptQualifier(const HRptItem& item, HMeasQualifier& q) {
  if (item.HasQualifier(RPT_QUALIFIER_SIDE)) q.SetLoc(item.GetQualifier(RPT_QUALIFIER_SIDE));
  if (item.HasQualifier(RPT_QUALIFIER_DIST)) q.SetDist(item.GetQualifier(RPT_QUALIFIER_DIST));
  if (item.GetQualifier(RPT_QUALIFIER_FETUS) > 0) q.SetFetus(item.GetQualifier(RPT_QUALIFIER_FETUS));
}

HRptPageBuilder::HRptPageBuilder(const HReportTemplate* reportTemplate, HDBInterface* database, int32_t fetus,
                                 int32_t examSelector1, int32_t examSelector2, int32_t examKey)
    : m_database(database),
      m_template(reportTemplate),
      m_fetus(fetus),
      m_examSelector1(examSelector1),
      m_examSelector2(examSelector2),
      m_examKey(examKey) {
  if (m_database) m_database->RefreshCategoryFlags();
}

HRptPageData* HRptPageBuilder::GetPageData() {
  if (!m_database) return nullptr;
  if (m_page) return m_page.get();
  m_page = std::make_unique<HRptPageData>();
  if (IsEmergencyTemplateOf(m_template)) AddEmergencyHeader();
  BuildMeasurementGroups();
  if (m_template && m_template->oaFlag) {
    AddFetalFindings();
    AddFetusScore();
  }
  if (m_template && m_template->ftFlag) AddVascularFindings();
  if (m_template) AddTextSections();
  return m_page.get();
}

std::unique_ptr<HRptPageData> HRptPageBuilder::TakePageData() {
  GetPageData();
  return std::move(m_page);
}

bool HRptPageBuilder::HasValue(int32_t itemId, HMeasQualifier& q, HItemValueRows rows) {
  return m_database->HasItemValue(itemId, &q, rows);
}

void HRptPageBuilder::AddEmergencyHeader() {
  auto header = std::make_unique<HRptGroupData>(RPT_GROUP_EMERGENCY);
  header->AddItem(std::make_unique<HRptItem>(0));
  m_page->AddGroup(std::move(header));
}

void HRptPageBuilder::BuildMeasurementGroups() {
  auto page = std::make_unique<HRptGroupData>(RPT_GROUP_MEASURED);
  const HReportItemDataDef* root = m_template ? m_template->GetReportItemRoot() : nullptr;
  HMeasDefManagerEx& defs = HMeasDefManagerEx::Instance();
  for (int32_t i = 0; root && i < root->GetChildCount(); ++i) {
    const HReportItemDataDef* d = root->GetChild(i);
    HRptGroupData temporary(RPT_GROUP_MEASURED);
    if (d->IsGroup()) {
      const HMeasRptStudyDefEx* study = defs.FindRptStudyDef(d->GetId());
      if (study && AddGenerated(*page, *d, study->GetProperty(MEAS_PROP_PACKAGE), true)) continue;
      AddTemplateGroup(temporary, *d);
      MergeGroupInto(*page, temporary);
    } else if (IsOperationItem(*d)) {
      AddTemplateItem(temporary, *d);
      MergeGroupInto(*page, temporary);
    } else if (const HBaseMeasItemDefEx* m = defs.FindItemDef(MeasIdOf(*d))) {
      if (AddGenerated(*page, *d, m->GetProperty(MEAS_PROP_PACKAGE), true)) continue;
      AddTemplateItem(temporary, *d);
      if (IsObTableItemId(d->GetId())) MoveRowsInto(*page, temporary);
      else MergeGroupInto(*page, temporary);
    }
  }
  m_page->AddGroup(std::move(page));
}

void HRptPageBuilder::AddFetalFindings() {
  for (const HFindGroup& g : HFindItemTool::GetInstance().FetalGroups())
    m_page->AddGroup(MakeFindingGroup(g, g.id, true, [this](HFindRptItem& row) {
      HMeasQualifier q;
      if (m_fetus > 0) {
        q.SetFetus(m_fetus);
        row.SetQualifier(RPT_QUALIFIER_FETUS, m_fetus);
      }
      if (row.HasQualifier(RPT_QUALIFIER_SIDE)) q.SetLoc(row.GetQualifier(RPT_QUALIFIER_SIDE));
      return HasValue(row.GetId(), q, MEAS_ROWS_WITH_LAST);
    }));
}

void HRptPageBuilder::AddVascularFindings() {
  for (const HFindGroup* g : SelectedVascularGroups(*m_template))
    m_page->AddGroup(MakeFindingGroup(*g, g->id, false, [this](HFindRptItem& row) {
      HMeasQualifier q;
      if (row.HasQualifier(RPT_QUALIFIER_SIDE)) q.SetLoc(row.GetQualifier(RPT_QUALIFIER_SIDE));
      return HasValue(row.GetId(), q, MEAS_ROWS_WITH_LAST);
    }));
}

void HRptPageBuilder::AddTextSections() {
  const struct {
    bool on;
    int32_t type, id;
  } sections[] = {{m_template->uwFlag, RPT_GROUP_FINDINGS_TEXT, kReportFindingsId},
                  {m_template->udFlag, RPT_GROUP_PROMPT, kReportPromptsId},
                  {m_template->ntFlag, RPT_GROUP_COMMENTS, kReportCommentsId}};
  for (const auto& s : sections) {
    if (!s.on) continue;
    m_page->AddGroup(MakeTextSection(s.type, s.id));
    // The report screens keep their texts under the template's key: the
    // kind of an emergency or intima-media template, else its own key.
    HDBStrData text;
    m_database->GetStoredText(s.id, &text, m_template->id);
    if (text.state) m_page->hasText = true;
  }
}

void HRptPageBuilder::AddFetusScore() {
  auto group = std::make_unique<HRptGroupData>(RPT_GROUP_FETAL_SCORE);
  group->id = kFetusScoreGroup;
  group->SetName(Translate("Fetus Score"));
  std::vector<int32_t> items;
  GetBppItemIds(items);
  for (int32_t itemId : items) {
    HMeasQualifier q;
    if (m_fetus > 0) q.SetFetus(m_fetus);
    // A score that reaches a report counts as the user's own entry: stored
    // again as entered by hand, so a later automatic pass leaves it alone.
    HDBIntData score;
    m_database->GetIntData(itemId, MEAS_RESULT_LAST, &score, &q);
    if (score.state) {
      score.state = kEnteredByHand;
      m_database->SetIntSlotData(&score, itemId, MEAS_RESULT_LAST, MEAS_SLOT_MAIN, &q);
    }
    // A score is entered once and kept as the item's last result.
    if (!HasValue(itemId, q, MEAS_ROWS_WITH_LAST)) continue;
    auto row = std::make_unique<HMeasRptItem>(itemId);
    row->SetValueKind(kFetalValueType);
    row->SetName(GetBppItemName(itemId));
    group->AddItem(std::move(row));
  }
  m_page->AddGroup(std::move(group));
}

// The tree of the general package generates nothing item by item, nor does
// any tree for an item that is not reported on its own (an age table's
// fetal weight, whose rows its own item brings): such an item stands for
// itself, as the callers' fallback, and keeps its rows.
bool HRptPageBuilder::AddGenerated(HRptGroupData& target, const HReportItemDataDef& def, int32_t category,
                                   bool topLevel) {
  const std::vector<std::unique_ptr<HReportItemDataDef>> generated =
      ExpandReportItemTree(category, MeasIdOf(def), def.GetType());
  if (generated.empty()) return false;
  HMeasDefManagerEx& defs = HMeasDefManagerEx::Instance();
  HRptGroupData temporary(RPT_GROUP_MEASURED);
  size_t added = 0;
  for (const auto& e : generated) {
    // A side or distance the template item names itself picks that copy
    // alone (another item of the template names the other side).
    bool other = false, variant = false;
    for (int32_t key : {RPT_QUALIFIER_SIDE, RPT_QUALIFIER_DIST}) {
      if (def.IsGroup()) break;
      if (!def.HasProperty(key)) {
        variant = variant || e->HasProperty(key);
      } else if (!e->HasProperty(key)) {
        e->AddProperty(key, def.GetProperty(key));
      } else if (e->GetProperty(key) != def.GetProperty(key)) {
        other = true;
      }
    }
    if (other) continue;
    // The template's own name for its measurement stands; the generated
    // copy's is the definition's package-qualified one ("OB Dog CRL" for a
    // row the template calls "CRL"). A side's or distance's copy keeps the
    // name that tells it apart.
    if (!def.IsGroup() && !variant && MeasIdOf(*e) == MeasIdOf(def) && def.GetName() && *def.GetName())
      e->SetName(def.GetName());
    if (topLevel)
      if (const HBaseMeasItemDefEx* m = defs.FindItemDef(MeasIdOf(*e)); m && m->GetProperty(MEAS_PROP_FETUS) != 0)
        e->AddProperty(RPT_QUALIFIER_FETUS, m->GetProperty(MEAS_PROP_FETUS));
    AddTemplateItem(temporary, *e);
    ++added;
  }
  // A merge keeps one entry a template item: the first side's row alone,
  // had the sides of one item not all been moved in.
  if (!def.IsGroup() && (IsObTableItemId(def.GetId()) || added > 1)) MoveRowsInto(target, temporary);
  else MergeGroupInto(target, temporary);
  return true;
}

void HRptPageBuilder::AddTemplateItem(HRptGroupData& target, const HReportItemDataDef& def) {
  if (def.IsGroup()) AddTemplateGroup(target, def);
  else if (IsOperationItem(def)) AddOperationGroups(target, def);
  else AddValueRow(target, def);
}

void HRptPageBuilder::AddTemplateGroup(HRptGroupData& target, const HReportItemDataDef& def) {
  auto group = std::make_unique<HRptGroupData>(RPT_GROUP_MEASURED);
  group->id = def.GetId();
  if (def.GetType() != REPORT_ITEM_GROUP && def.HasProperty(RPT_QUALIFIER_SIDE))
    group->SetQualifier(RPT_QUALIFIER_SIDE, def.GetProperty(RPT_QUALIFIER_SIDE));
  HMeasDefManagerEx& defs = HMeasDefManagerEx::Instance();
  for (int32_t i = 0; i < def.GetChildCount(); ++i) {
    const HReportItemDataDef* child = def.GetChild(i);
    if (child->IsGroup()) {
      const HMeasRptStudyDefEx* study =
          def.GetType() == REPORT_ITEM_GROUP && child->GetType() != REPORT_ITEM_GROUP
              ? defs.FindRptStudyDef(child->GetId())
              : nullptr;
      if (!study || !AddGenerated(*group, *child, study->GetProperty(MEAS_PROP_PACKAGE), false))
        AddTemplateGroup(*group, *child);
      continue;
    }
    // A study's children stand side by side; a folder's take one entry
    // each, the sides of an operation merged into its first group.
    if (def.GetType() != REPORT_ITEM_GROUP) {
      AddTemplateItem(*group, *child);
      continue;
    }
    if (!IsOperationItem(*child))
      if (const HBaseMeasItemDefEx* m = defs.FindItemDef(MeasIdOf(*child));
          m && AddGenerated(*group, *child, m->GetProperty(MEAS_PROP_PACKAGE), false))
        continue;
    HRptGroupData temporary(RPT_GROUP_MEASURED);
    AddTemplateItem(temporary, *child);
    if (IsObTableItemId(child->GetId())) MoveRowsInto(*group, temporary);
    else MergeGroupInto(*group, temporary);
  }
  group->SetName(def.GetName());
  if (group->HasLeafItem()) target.AddItem(std::move(group));
}

void HRptPageBuilder::AddOperationGroups(HRptGroupData& target, const HReportItemDataDef& def) {
  const HBaseMeasOpDef* op = FindOperation(MeasIdOf(def));
  if (!op) return;
  const std::vector<int32_t> ids = OperationItemIds(*op);
  std::vector<HReportVariantMap> combinations;
  GetSideDistanceCombinations(op->GetId(), combinations);
  HMeasPoolDefEx* pool = HMeasPoolDefEx::GetInstance();
  const HReportVariantMap none;
  for (size_t i = 0; i <= combinations.size(); ++i) {
    // First the values kept without a side or distance.
    const HReportVariantMap& combination = i == 0 ? none : combinations[i - 1];
    auto group = std::make_unique<HRptGroupData>(RPT_GROUP_MEASURED);
    group->id = op->GetId();
    std::unique_ptr<HReportItemDataDef> named(CloneReportItemDef(&def));
    if (i > 0 && AppliesTo(*op, combination)) {
      CopyQualifiers(named.get(), combination);
      PrefixSideNames(named.get());
    }
    group->SetName(named->GetName());
    if (auto side = combination.find(RPT_QUALIFIER_SIDE); side != combination.end())
      group->SetQualifier(RPT_QUALIFIER_SIDE, side->second);
    for (int32_t id : ids) {
      const HBaseMeasItemDefEx* item = pool->FindItemDef(id);
      if (!item || std::strcmp(ItemKey(*item), "VAS.ICA.CCAPS") == 0) continue;
      std::unique_ptr<HReportItemDataDef> row(MakeReportItemDef(*item, REPORT_ITEM_MEASURE));
      CopyFurtherProperty(row.get(), *item);
      if (i > 0 && AppliesTo(*item, combination)) CopyQualifiers(row.get(), combination);
      AddValueRow(*group, *row);
    }
    if (group->HasLeafItem()) target.AddItem(std::move(group));
  }
}

void HRptPageBuilder::AddValueRow(HRptGroupData& target, const HReportItemDataDef& def) {
  const int32_t itemId = MeasIdOf(def);
  const HBaseMeasItemDefEx* m = HMeasDefManagerEx::Instance().FindItemDef(itemId);
  if (!m) return;
  // A value stored per fetus is looked up, and read, under the page's fetus.
  bool perFetus = def.HasProperty(RPT_QUALIFIER_FETUS) || m->GetProperty(MEAS_PROP_FETUS) > 0;
  HMeasQualifier q;
  if (def.HasProperty(RPT_QUALIFIER_SIDE)) q.SetLoc(def.GetProperty(RPT_QUALIFIER_SIDE));
  if (def.HasProperty(RPT_QUALIFIER_DIST)) q.SetDist(def.GetProperty(RPT_QUALIFIER_DIST));
  bool present = false;
  if (IsRapItem(m)) {
    // Entered with the patient's data, not measured.
    MeasPatientInfo info;
    m_database->GetPatientData(&info);
    present = info.raPress != -1;
  } else {
    HMeasQualifier fetal = q;
    if (perFetus && m_fetus > 0) fetal.SetFetus(m_fetus);
    present = HasValue(itemId, fetal, MEAS_ROWS_MEASURED);
    // A value stored without a fetus is the first fetus's.
    if (!present && perFetus && m_fetus == 1 && HasValue(itemId, q, MEAS_ROWS_MEASURED)) {
      present = true;
      perFetus = false;
    }
  }
  if (!present) return;
  auto row = std::make_unique<HMeasRptItem>(itemId);
  row->SetValueKind(m->GetProperty(MEAS_PROP_PACKAGE));
  if (IsObTableItemId(itemId)) row->SetKind(RPT_KIND_OB_TABLE);
  if (perFetus) row->SetQualifier(RPT_QUALIFIER_FETUS, m_fetus);
  if (def.HasProperty(RPT_QUALIFIER_SIDE)) row->SetQualifier(RPT_QUALIFIER_SIDE, def.GetProperty(RPT_QUALIFIER_SIDE));
  if (def.HasProperty(RPT_QUALIFIER_DIST)) row->SetQualifier(RPT_QUALIFIER_DIST, def.GetProperty(RPT_QUALIFIER_DIST));
  // The template's own name of the item, else its definition's.
  row->SetName(def.GetName() && *def.GetName() ? def.GetName() : m->GetName());
  target.AddItem(std::move(row));
  if (!IsObTableItemId(itemId)) return;
  HMeasQualifier fetal = q;
  if (perFetus && m_fetus > 0) fetal.SetFetus(m_fetus);
  AddFetalWeightRows(target, itemId, fetal);
}

void HRptPageBuilder::AddFetalWeightRows(HRptGroupData& target, int32_t itemId, HMeasQualifier& q) {
  const bool second = itemId == ConvertToNewMeasId(38032);
  auto age = std::make_unique<HMeasRptItem>(second ? 38041 : 38040);
  age->SetKind(RPT_KIND_OB_TABLE);
  age->SetQualifier(RPT_QUALIFIER_FETUS, m_fetus);
  age->SetName(Translate(second ? "EFW2-GA" : "EFW1-GA"));
  target.AddItem(std::move(age));
  const int32_t clinical = ConvertToNewMeasId(second ? 38035 : 38033);
  const int32_t ultrasound = ConvertToNewMeasId(second ? 38036 : 38034);
  // The percentiles are computed from the weight: an exam whose weight
  // changed since they were last computed would report the old ones, or
  // none at all.
  HMeasResultRecord weight;
  weight.category = kFetalValueType;
  weight.dataId = itemId;
  weight.qualifier = q.GetText();
  m_database->UpdateDerived(weight, MEAS_NOTICE_READ);
  // Both percentiles are read the way the clinical one is chosen to be.
  const int32_t mode = GetReadingMode(clinical, m_database, &q);
  HDBFloatData clinicalValue, ultrasoundValue;
  m_database->GetFloatData(&clinicalValue, clinical, mode, &q);
  m_database->GetFloatData(&ultrasoundValue, ultrasound, mode, &q);
  HMeasPoolDefEx* pool = HMeasPoolDefEx::GetInstance();
  if (const HBaseMeasItemDefEx* def = pool->FindItemDef(clinical); def && clinicalValue.state && clinicalValue.value > 0)
    AddClinicalPercentileRow(target, *def);
  if (const HBaseMeasItemDefEx* def = pool->FindItemDef(ultrasound);
      def && ultrasoundValue.state && ultrasoundValue.value > 0) {
    auto row = std::make_unique<HMeasRptItem>(def->GetId());
    row->SetKind(RPT_KIND_OB_TABLE);
    row->SetQualifier(RPT_QUALIFIER_FETUS, m_fetus);
    row->SetName(def->GetName());
    target.AddItem(std::move(row));
  }
}

void HRptPageBuilder::AddClinicalPercentileRow(HRptGroupData& target, const HBaseMeasItemDefEx& def) {
  auto row = std::make_unique<HMeasRptItem>(def.GetId());
  row->SetKind(RPT_KIND_OB_TABLE);
  row->SetQualifier(RPT_QUALIFIER_FETUS, m_fetus);
  row->SetName(WithGaBasisName(def.GetName() ? def.GetName() : "", GaBasis()).c_str());
  target.AddItem(std::move(row));
}

int32_t HRptPageBuilder::GaBasis() const {
  if (m_examSelector1 > 0 && m_examSelector2 > 0) {
    HMeasPatientData other;
    if (GetPatientDataOfSeries(m_examKey, other)) return other.eddInputType;
  }
  MeasPatientInfo info;
  m_database->GetPatientData(&info);
  return info.eddInputType;
}

void HRptPageBuilder::MergeGroupInto(HRptGroupData& target, HRptGroupData& temporary) {
  std::unique_ptr<HRptItem> first = temporary.DetachItem(0);
  if (!first) return;
  HRptItem* kept = first.get();
  target.AddItem(std::move(first));
  if (kept->GetKind() != RPT_KIND_GROUP) return;
  auto& group = static_cast<HRptGroupData&>(*kept);
  bool merged = false;
  while (std::unique_ptr<HRptItem> other = temporary.DetachItem(0)) {
    if (other->GetKind() != RPT_KIND_GROUP) continue;
    MergeSameGroup(group, static_cast<HRptGroupData&>(*other));
    merged = true;
  }
  if (merged) ReorderByDefinition(group);
}

void HRptPageBuilder::MergeSameGroup(HRptGroupData& first, HRptGroupData& other) {
  if (first.id != other.id || !NamesStudyOrOperation(first.id)) return;
  while (std::unique_ptr<HRptItem> child = other.DetachItem(0)) {
    bool known = false;
    for (const auto& item : first.items) known = known || item->id == child->id;
    if (!known) first.AddItem(std::move(child));
  }
}

void HRptPageBuilder::MoveRowsInto(HRptGroupData& target, HRptGroupData& temporary) {
  while (std::unique_ptr<HRptItem> child = temporary.DetachItem(0)) target.AddItem(std::move(child));
}

void HRptPageBuilder::ReorderByDefinition(HRptGroupData& group) {
  const HMeasRptStudyDefEx* study = HMeasDefManagerEx::Instance().FindRptStudyDef(group.id);
  const HBaseMeasOpDef* op = study ? nullptr : FindOperation(group.id);
  if (!study && !op) return;
  // A study lists its items, a measurement its result entries; a
  // calculation keeps none of the merged rows.
  std::vector<int32_t> order;
  if (study) order = study->ItemIds();
  else if (const auto* measure = dynamic_cast<const HMeasOpDef*>(op))
    for (int32_t i = 0; i < measure->GetEntryCount(); ++i)
      if (const HMeasResultEntry* e = measure->GetEntry(i)) order.push_back(e->itemId);
  std::map<int32_t, std::unique_ptr<HRptItem>> byId;
  while (std::unique_ptr<HRptItem> child = group.DetachItem(0)) byId.emplace(child->id, std::move(child));
  for (int32_t id : order) {
    auto it = byId.find(id);
    if (it == byId.end()) continue;
    group.AddItem(std::move(it->second));
    byId.erase(it);
  }
}
