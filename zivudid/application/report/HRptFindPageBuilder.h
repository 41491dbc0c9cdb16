#pragma once
// The report page of a template without the exam: every finding the
// template's finding switches ask for, and a place for each of its texts.
// No value is read. A short-lived object on the caller's stack.
#include <cstdint>
#include <memory>

#include "zivudid/component/measure/results/HRptPageData.h"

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
