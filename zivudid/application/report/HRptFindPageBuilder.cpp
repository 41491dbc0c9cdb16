/*
 * Builds a report page from a template's switches alone, without reading exam values. The first
 * request fills the page in a fixed order, fetal findings, vascular findings, then text sections,
 * and later requests return the same page. Handing the page over empties the builder, so a further
 * request builds a new one.
 */
#include "zivudid/application/report/HRptFindPageBuilder.h"

#include "zivudid/application/report/HReportDataProvider.h"
#include "zivudid/application/report/HReportFindings.h"
#include "zivudid/component/report/presets/HReportTemplate.h"

namespace {
// A group of every finding of a group of the vocabulary.
std::unique_ptr<HRptGroupData> EveryFindingOf(const HFindGroup& g, int32_t id, bool fetal) {
  auto group = std::make_unique<HRptGroupData>(RPT_GROUP_FINDING);
  group->id = id;
  group->SetName(g.name);
  for (const HFindItem& item : g.items) {
    auto row = std::make_unique<HFindRptItem>(item);
    if (fetal) row->SetFindKind(kFetalFindValueType);
    group->AddItem(std::move(row));
  }
  return group;
}
}  // namespace

bool IsVascularFindingGroupSelected(uint32_t mask, int32_t index) {
  if (mask & 1u) return true;
  // Group 0 tests bit 1 and group 30 tests bit 31. The remainder keeps the shift within 0 to 31,
  // as a shift by 32 or more would be undefined; group 32 therefore shares bit 1 with group 0.
  const uint32_t bit = static_cast<uint32_t>(index + 1) % 32u;
  return (mask >> bit) & 1u;
}

HRptPageData* HRptFindPageBuilder::GetPageData() {
  if (m_page) return m_page.get();
  m_page = std::make_unique<HRptPageData>();
  // The page already exists here, so a null template gives an empty page, and the section builders
  // below can use the template without a check.
  if (!m_template) return m_page.get();
  if (m_template->oaFlag) AddFetalFindings();
  if (m_template->ftFlag) AddVascularFindings();
  AddTextSections();
  return m_page.get();
}

std::unique_ptr<HRptPageData> HRptFindPageBuilder::TakePageData() {
  // Makes sure there is a page to hand over even if none was asked for before.
  GetPageData();
  return std::move(m_page);
}

void HRptFindPageBuilder::AddFetalFindings() {
  // Without a value to look a finding up by, the group keeps no id.
  for (const HFindGroup& g : HFindItemTool::GetInstance().FetalGroups()) m_page->AddGroup(EveryFindingOf(g, 0, true));
}

void HRptFindPageBuilder::AddVascularFindings() {
  const std::vector<HFindGroup>& groups = HFindItemTool::GetInstance().VascularGroups();
  for (size_t n = 0; n < groups.size(); ++n)
    if (IsVascularFindingGroupSelected(static_cast<uint32_t>(m_template->ftMask), static_cast<int32_t>(n)))
      m_page->AddGroup(EveryFindingOf(groups[n], groups[n].id, false));
}

void HRptFindPageBuilder::AddTextSections() {
  const struct {
    bool on;
    int32_t type, id;
  } sections[] = {{m_template->udFlag, RPT_GROUP_PROMPT, kReportPromptsId},
                  {m_template->uwFlag, RPT_GROUP_FINDINGS_TEXT, kReportFindingsId},
                  {m_template->ntFlag, RPT_GROUP_COMMENTS, kReportCommentsId}};
  for (const auto& s : sections) {
    if (!s.on) continue;
    auto group = std::make_unique<HRptGroupData>(s.type);
    group->id = s.id;
    // One item without a finding number holds the place of the text; the group's type and id tell
    // which text it is.
    group->AddItem(std::make_unique<HRptItem>(-1));
    m_page->AddGroup(std::move(group));
  }
}
