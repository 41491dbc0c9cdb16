/*
 * Gives the report preset screens a view of the user's study tree without owning it. New studies
 * are copied in through a temporary manager reference, and names are checked against the groups
 * directly under the root.
 */
#include "zivudid/component/report/presets/HReportCustomStudyList.h"

#include <set>

#include "zivudid/component/report/presets/HReportItemResolver.h"
#include "zivudid/component/report/presets/HReportItems.h"

HReportItemDataDef* HReportCustomStudyList::GetRoot() const { return m_manager ? m_manager->GetRoot() : nullptr; }

bool ReportGroupNameExists(const HReportCustomStudyList* data, const std::string& name) {
  const HReportItemDataDef* root = data ? data->GetRoot() : nullptr;
  if (!root) return false;
  for (int32_t i = 0; i < root->GetChildCount(); ++i)
    if (const HReportItemDataDef* c = root->GetChild(i); c && c->IsGroup() && name == c->GetName()) return true;
  return false;
}

// Only the map's keys count; the names are not used. Without a manager nothing is added.
void HReportCustomStudyList::AddStudies(const HReportItemManager& from, const std::map<int32_t, std::string>& studies) {
  std::set<int32_t> ids;
  for (const auto& entry : studies) ids.insert(entry.first);
  HReportItemManagerRef target;
  target.SetManager(m_manager);
  target.AddItems(from, ids);
}
