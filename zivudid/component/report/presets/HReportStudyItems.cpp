#include "zivudid/component/report/presets/HReportStudyItems.h"

#include <string>

#include "zivudid/component/measure/model/HMeasDefManagerEx.h"
#include "zivudid/component/measure/model/HMeasDefs.h"
#include "zivudid/component/report/presets/HReportItemResolver.h"
#include "zivudid/framework/commontool/HTranslate.h"

namespace {

// The children of a definition: a report study's items (a nested study
// among them is a group); other definitions have none.
std::vector<const HBaseMeasItemDefEx*> ChildrenOf(const HBaseMeasItemDefEx& def) {
  std::vector<const HBaseMeasItemDefEx*> out;
  if (const HMeasRptStudyDefEx* study = def.GetRptStudyDef())
    for (int32_t id : study->ItemIds())
      if (const HBaseMeasItemDefEx* child = HMeasDefManagerEx::Instance().FindItemDef(id); child && child != &def)
        out.push_back(child);
  return out;
}

bool IsGroupDef(const HBaseMeasItemDefEx& def) { return (def.GetType() & MEAS_KIND_STUDY) != 0; }

// An item of a definition. Its id is the definition's: the report page reads
// a template item's values by that id. The naming flag picks the name with
// the definition's group in front (1) or without it (0); a study names
// itself by its label.
HReportItemDataDef* MakeItem(const HBaseMeasItemDefEx& def, bool qualified, bool byLabel) {
  const char* name = byLabel ? (qualified ? def.GetLabel() : def.GetShortLabel())
                             : (qualified ? def.GetName() : def.GetShortName());
  const bool group = IsGroupDef(def);
  return CreateReportItem(def.GetId(), name, def.GetIdText(), group ? REPORT_ITEM_GROUP : REPORT_ITEM_MEASURE,
                          group ? 0 : def.GetId());
}

void ApplyFilter(HReportItemDataDef* item, const HReportItemFilter& filter, bool nameWithSide) {
  for (const auto& [key, value] : filter) item->AddProperty(key, value);
  if (!nameWithSide) return;
  const char* side = nullptr;
  if (item->HasProperty(REPORT_PROP_SIDE)) {
    const int32_t value = item->GetProperty(REPORT_PROP_SIDE);
    side = value == 1 ? "Left" : value == 2 ? "Right" : nullptr;
  }
  if (side) item->SetName((std::string(item->GetName()) + " " + Translate(side)).c_str());
}

// The report studies of a package in id order.
template <typename Visit>
void ForEachReportStudy(int32_t package, Visit visit) {
  for (const auto& [id, study] : HMeasDefManagerEx::Instance().RptStudies())
    if (study && (package == -1 || study->IsInPackage(package))) visit(*study);
}

}  // namespace

bool IsMarkedForFilter(const HMeasKeyedDef* def, const HReportItemFilter& filter) {
  if (filter.empty()) return true;
  if (!def) return false;
  for (const auto& [key, value] : filter)
    if (!HasIntMapValue(def->Properties(), key) || def->GetProperty(key) != 1) return false;
  return true;
}

HReportItemFilter CollectFilterValues(const HMeasKeyedDef& def, const HReportItemFilter& filter) {
  HReportItemFilter out;
  for (const auto& [key, value] : filter)
    if (HasIntMapValue(def.Properties(), key)) out.emplace(key, value);
  return out;
}

void BuildReportItemTree(HReportItemDataDef* item, const HBaseMeasItemDefEx& def, int32_t flags,
                         const HReportItemFilter& filter) {
  if (IsMarkedForFilter(&def, filter)) ApplyFilter(item, filter, true);
  CopyFurtherProperty(item, def);
  for (const HBaseMeasItemDefEx* child : ChildrenOf(def)) {
    const HReportItemFilter childFilter = CollectFilterValues(*child, filter);
    HReportItemDataDef* made;
    if (IsGroupDef(*child)) {
      made = MakeItem(*child, true, false);
      BuildReportItemTree(made, *child, flags, childFilter);
    } else {
      // Under a group that stands for no measurement the results take their
      // qualified names and their side; under a measurement plain names.
      const bool plain = HasNoMeasurement(*item);
      made = MakeItem(*child, plain, false);
      if (IsMarkedForFilter(child, childFilter)) ApplyFilter(made, childFilter, plain);
      CopyFurtherProperty(made, *child);
    }
    item->AddChild(made);
  }
}

void BuildReportStudyItem(const HBaseMeasItemDefEx& study, int32_t flags, std::vector<HReportItemDataDef*>& out) {
  HReportItemDataDef* item = MakeItem(study, true, true);
  BuildReportItemTree(item, study, flags, {});
  out.push_back(item);
}

void BuildReportStudyItemVariants(const HBaseMeasItemDefEx& study, int32_t flags,
                                  std::vector<HReportItemDataDef*>& out) {
  std::vector<HReportItemFilter> filters;
  GetSideDistanceCombinations(study, filters);
  if (filters.empty()) filters.emplace_back();
  for (const HReportItemFilter& filter : filters) {
    HReportItemDataDef* item = MakeItem(study, true, false);
    BuildReportItemTree(item, study, flags, filter);
    out.push_back(item);
  }
}

void AppendReportStudyItems(int32_t package, int32_t flags, std::vector<HReportItemDataDef*>& out) {
  ForEachReportStudy(package, [&](const HMeasRptStudyDefEx& study) { BuildReportStudyItem(study, flags, out); });
}

void AppendReportStudyItemVariants(int32_t package, int32_t studyId, int32_t flags,
                                   std::vector<HReportItemDataDef*>& out) {
  ForEachReportStudy(package, [&](const HMeasRptStudyDefEx& study) {
    if (study.GetId() == studyId) BuildReportStudyItemVariants(study, flags, out);
  });
}
