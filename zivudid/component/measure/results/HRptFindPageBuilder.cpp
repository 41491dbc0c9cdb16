/*
 * Builds a report page from the finding vocabulary and the template's switches alone. GetPageData
 * creates the page once, then appends fetal findings, vascular findings and text sections in that
 * order. The free functions make single groups and leave the choice of rows to the filter passed
 * in; the builder's own filter accepts every row.
 */
#include "zivudid/component/measure/results/HRptFindPageBuilder.h"

#include "zivudid/component/measure/results/HReportFindings.h"
#include "zivudid/component/report/presets/HReportTemplate.h"

bool IsVascularFindingGroupSelected(uint32_t mask, int32_t index) {
  if (mask & 1u) return true;
  // Index 2 tests bit 3, so a mask of 8 picks it; index 34 wraps round to the same bit.
  const uint32_t bit = static_cast<uint32_t>(index + 1) % 32u;
  return (mask >> bit) & 1u;
}

std::vector<const HFindGroup*> SelectedVascularGroups(const HReportTemplate& reportTemplate) {
  std::vector<const HFindGroup*> picked;
  const std::vector<HFindGroup>& groups = HFindItemTool::GetInstance().VascularGroups();
  for (size_t n = 0; n < groups.size(); ++n)
    if (IsVascularFindingGroupSelected(static_cast<uint32_t>(reportTemplate.ftMask), static_cast<int32_t>(n)))
      picked.push_back(&groups[n]);
  return picked;
}

std::unique_ptr<HRptGroupData> MakeFindingGroup(const HFindGroup& g, int32_t id, bool fetal,
                                                const HFindingRowFilter& take) {
  auto group = std::make_unique<HRptGroupData>(RPT_GROUP_FINDING);
  group->id = id;
  group->SetName(g.name);
  for (const HFindItem& item : g.items) {
    auto row = std::make_unique<HFindRptItem>(item);
    if (fetal) row->SetFindKind(kFetalFindValueType);
    // The filter runs after the kind is set and may still change the row. A refused row is
    // destroyed here, and a group left without rows is still returned.
    if (take(*row)) group->AddItem(std::move(row));
  }
  return group;
}

std::unique_ptr<HRptGroupData> MakeTextSection(int32_t type, int32_t itemId) {
  auto group = std::make_unique<HRptGroupData>(type);
  group->id = itemId;
  group->AddItem(std::make_unique<HRptItem>(-1));
  return group;
}

HRptPageData* HRptFindPageBuilder::GetPageData() {
  if (m_page) return m_page.get();
  m_page = std::make_unique<HRptPageData>();
  // The page must exist before this point: a null template yields an empty page, and the Add
  // methods dereference both pointers unchecked.
  if (!m_template) return m_page.get();
  if (m_template->oaFlag) AddFetalFindings();
  if (m_template->ftFlag) AddVascularFindings();
  AddTextSections();
  return m_page.get();
}

std::unique_ptr<HRptPageData> HRptFindPageBuilder::TakePageData() {
  GetPageData();
  // The move leaves the builder without a page, so a later call builds a new one.
  return std::move(m_page);
}

namespace {
bool EveryFinding(HFindRptItem&) { return true; }
}  // namespace

void HRptFindPageBuilder::AddFetalFindings() {
  // Without a value to look a finding up by, the group keeps no id.
  for (const HFindGroup& g : HFindItemTool::GetInstance().FetalGroups())
    m_page->AddGroup(MakeFindingGroup(g, 0, true, EveryFinding));
}

void HRptFindPageBuilder::AddVascularFindings() {
  for (const HFindGroup* g : SelectedVascularGroups(*m_template))
    m_page->AddGroup(MakeFindingGroup(*g, g->id, false, EveryFinding));
}

void HRptFindPageBuilder::AddTextSections() {
  // The order of this table is the order of the sections on the page.
  const struct {
    bool on;
    int32_t type, id;
  } sections[] = {{m_template->udFlag, RPT_GROUP_PROMPT, kReportPromptsId},
                  {m_template->uwFlag, RPT_GROUP_FINDINGS_TEXT, kReportFindingsId},
                  {m_template->ntFlag, RPT_GROUP_COMMENTS, kReportCommentsId}};
  for (const auto& s : sections)
    if (s.on) m_page->AddGroup(MakeTextSection(s.type, s.id));
}
