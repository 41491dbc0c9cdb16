#pragma once
// The provider of the emergency-medicine reports: their items are choices,
// not measured values. It names each item and its answers, marks the answer
// the exam holds, lays the chosen worksheet's studies out as the item tree
// and answers the rows' column counts; every other tag and condition is the
// general report's.
#include <memory>
#include <string>
#include <vector>

#include "zivudid/application/report/HReportDataProvider.h"

// The cell kind under which a worksheet picks a finding's answer: its text
// is the answer's, stored as the answer's number under the fetus.
constexpr int32_t kEMAnswerCell = 45;

class HEMReportDataProvider final : public HOBReportDataProvider {
 public:
  HEMReportDataProvider(HReportTemplate* reportTemplate, std::unique_ptr<HRptPageData> page, HDBInterface* database,
                        int32_t fetus, std::vector<std::string> pictures, int32_t examKey);

  void GetTagData(int32_t itemId, const std::string& qualifier, std::vector<HReportDataPair>& tags) override;
  bool CheckCondition(int32_t itemId, const std::string& condition) override;
  void GetItemTree(std::vector<ReportItemNode>& tree) override;

  // The studies of a worksheet by its template's key ("EM_FAST", "EM_OB",
  // "EM_ABD", "EM_SF", "EM_VAS"); none for another key.
  static const std::vector<int32_t>& WorksheetStudies(const std::string& kindKey);

 private:
  std::vector<ReportItemNode> m_emTree;
};
