#pragma once
// What the IMT worksheet's layout shows: a row per single IMT measurement
// of the IMT worksheet's template (side and vessel, angle, wall), and its
// statistics as cells that name where the exam keeps them: the statistic's
// item, the repetition's value cell (the row's id) and the place's
// qualifier, so that a value typed there is the measurement's own.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "zivudid/component/report/template/HReportDataProviderInterface.h"

class HIMTWorkSheetTemplateHorItemDef;
class HReportTemplate;

class HIMTWorkSheetDataProvider final : public HReportDataProviderInterface {
 public:
  // The provider owns the worksheet's template; cells are editable when
  // asked.
  HIMTWorkSheetDataProvider(std::unique_ptr<HReportTemplate> worksheet, bool editable);
  ~HIMTWorkSheetDataProvider() override;
  void GetTagData(int32_t itemId, const std::string& qualifier, std::vector<HReportDataPair>& tags) override;
  bool CheckCondition(int32_t, const std::string&) override { return false; }
  // One node per row, its id the row's position counted from 1 (the rows'
  // own ids repeat from place to place).
  void GetItemTree(std::vector<ReportItemNode>& tree) override;
  size_t RowCount() const;

 private:
  const HIMTWorkSheetTemplateHorItemDef* Row(int32_t nodeId) const;

  std::unique_ptr<HReportTemplate> m_template;
  bool m_editable;
};
