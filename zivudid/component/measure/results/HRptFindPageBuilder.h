#pragma once
// The report page of a template without the exam: every finding the
// template's finding switches ask for, and a place for each of its texts.
// No value is read. A short-lived object on the caller's stack. Also the
// pieces the full page builder makes its findings and text places with.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "zivudid/component/measure/results/HRptPageData.h"

struct HFindGroup;
class HReportTemplate;

class HRptFindPageBuilder {
 public:
  explicit HRptFindPageBuilder(const HReportTemplate* reportTemplate) : m_template(reportTemplate) {}

  // The page, built on the first call; the builder keeps it until
  // TakePageData hands it on. A template of no switches gives an empty page.
  HRptPageData* GetPageData();
  std::unique_ptr<HRptPageData> TakePageData();

 private:
  void AddFetalFindings();
  void AddVascularFindings();
  void AddTextSections();

  std::unique_ptr<HRptPageData> m_page;
  const HReportTemplate* m_template;
};

// Whether the vascular findings mask picks the group at that index: bit 0
// picks every group, bit n+1 the group n, round the 32 bits.
bool IsVascularFindingGroupSelected(uint32_t mask, int32_t index);
// The vascular groups of the vocabulary the template's mask picks, in order.
std::vector<const HFindGroup*> SelectedVascularGroups(const HReportTemplate& reportTemplate);
// A findings group of the page (type 9, the given id, the group's title)
// holding a row for each entry that row accepts: it may add qualifiers, and
// answers false for an entry that has no row. Obstetric rows are kind 3.
using HFindingRowFilter = std::function<bool(HFindRptItem& row)>;
std::unique_ptr<HRptGroupData> MakeFindingGroup(const HFindGroup& group, int32_t id, bool fetal,
                                                const HFindingRowFilter& take);
// A text section's group: its item as the id and one placeholder row, -1.
std::unique_ptr<HRptGroupData> MakeTextSection(int32_t type, int32_t itemId);
