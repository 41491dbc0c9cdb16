#pragma once
// The provider of the IMT report: the table of measured vessel sites (a
// row per site, stepped by its last column), the composite mean, the
// comments and the four risk factors; every other tag and condition is the
// general report's.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "zivudid/application/report/HIMTReportRows.h"
#include "zivudid/application/report/HReportDataProvider.h"
#include "zivudid/component/patient/HPatientRecord.h"

// The IMT table's node in the item tree.
constexpr int32_t kIMTTableNodeId = -1000;

class HIMTReportDataProvider final : public HOBReportDataProvider {
 public:
  // The template is the IMT report template creator's (not owned; it
  // outlives the provider), the record the exam's.
  HIMTReportDataProvider(HReportTemplate* reportTemplate, HDBInterface* database, std::vector<std::string> pictures,
                         const HPatientRecord& record);

  void GetTagData(int32_t itemId, const std::string& qualifier, std::vector<HReportDataPair>& tags) override;
  bool CheckCondition(int32_t itemId, const std::string& condition) override;
  void GetItemTree(std::vector<ReportItemNode>& tree) override;
  size_t DataRowCount() const { return m_dataRows.size(); }

 private:
  void FillRowTag(HReportDataPair& tag) const;

  HPatientRecord m_record;
  HIMTReportRowList m_rows;
  bool m_firstReport = true;
  std::vector<const HIMTCommonReportRow*> m_dataRows;
  size_t m_rowCursor = 0;
  const HIMTReportTableLabel* m_tableLabel = nullptr;
  const HIMTFindingReportRow* m_findingRow = nullptr;
  std::vector<ReportItemNode> m_imtTree;
};
