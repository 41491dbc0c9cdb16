#pragma once
// The growth curves of one exam as the growth-curve dialog shows them: a
// row per chart (item, growth table, print flag), the items a row may show,
// the fetuses drawn and the charts per page, with each row's record read
// from the exam's values; and the handler the dialog's pages read and
// write them through.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "zivudid/application/report/HGrowCurveChoice.h"
#include "zivudid/application/report/HReportDataHandler.h"
#include "zivudid/component/measure/HDBMeasManage.h"
#include "zivudid/component/measure/HTrendData.h"

class HDBInterface;
class HOBReportDataProvider;

class HGrowCurveInfo {
 public:
  // Reads the exam through the provider (owned) and works on a copy of the
  // shared growth-curve selection. The exam's earlier choice is taken up;
  // without one the fetus given is the one drawn, joined to those the
  // shared selection holds, and each of their items has a row.
  HGrowCurveInfo(std::unique_ptr<HOBReportDataProvider> provider, int32_t fetus, bool patientHasId);
  ~HGrowCurveInfo();
  HGrowCurveInfo(const HGrowCurveInfo&) = delete;
  HGrowCurveInfo& operator=(const HGrowCurveInfo&) = delete;

  int32_t GetRowCount() const { return static_cast<int32_t>(m_choice.rows.size()); }
  // Null outside the rows.
  HGrowCurveRow* Row(int32_t row);
  const std::vector<int32_t>& ChoosableItems() const { return m_items; }
  // The item's growth tables; none for the item "None".
  std::vector<int32_t> AuthorsOf(int32_t item) const;
  std::string ItemName(int32_t item) const;

  // Fetus numbers 1 to 15; more than 15 are refused. The choosable items
  // follow the fetuses drawn.
  bool SelectFetus(int32_t fetus, bool on);
  bool IsFetusSelected(int32_t fetus) const { return m_choice.fetuses.Contains(fetus); }
  const FetusNumberSet& Fetuses() const { return m_choice.fetuses; }
  int32_t FetusCount() const;
  // 0 one chart a page, 1 two, 2 four; another index is ignored.
  int32_t GetLayout() const { return m_choice.layout; }
  void SetLayout(int32_t layout);

  bool PatientHasId() const { return m_patientHasId; }
  // The exam the rows were read from; none without a provider.
  HDBInterface* GetDatabase() const;
  // The species' gestation length in days.
  int32_t GestationDays() const;
  // The row's record: its table and the values of the fetuses drawn (in
  // their own slots); false for a row of "None" or a table without growth
  // data.
  bool FillTrend(int32_t row, HTrendData& out);
  // The choice becomes the exam's: its printed report draws by it.
  void Commit() const;
  const HGrowCurveChoice& Choice() const { return m_choice; }
  const HGrowCurveSelection& Selection() const { return m_selection; }

 private:
  std::unique_ptr<HOBReportDataProvider> m_provider;
  std::unique_ptr<HGrowCurveProviderReader> m_reader;
  HGrowCurveSelection m_selection;
  MeasPatientInfo m_exam;
  HGrowCurveChoice m_choice;
  std::vector<int32_t> m_items;
  bool m_patientHasId;
};

// The cell kinds of a growth-curve row.
enum HGrowCurveCell : int32_t {
  GROWTH_CELL_ITEM = 32,
  GROWTH_CELL_AUTHOR = 33,
  GROWTH_CELL_PRINT = 34,
  GROWTH_CELL_DATA = 35,
};

// The growth-curve pages' handler: a row's item, table and print flag as
// texts, the tables an item offers, and its chart's record. The row number
// comes in the item argument. Nothing reaches the exam's report until the
// dialog applies the rows.
class HGrowCurveReportDataHandler : public HReportDataHandler {
 public:
  // Without a data source the handler has no rows.
  explicit HGrowCurveReportDataHandler(HReportDataManager* manager);
  ~HGrowCurveReportDataHandler() override;

  // Kind 32 the item's name ("None" for none), 33 the table's name, 34
  // "TRUE" or "FALSE".
  void GetCellText(int32_t row, int32_t kind, HMeasQualifier* q, std::string& text) override;
  // Kind 32: an item named among the choosable ones (else none; "None")
  // with its selected table, printing; 33 a table named among the item's
  // (else none; "None"); 34 prints exactly for "TRUE".
  bool SetCellText(int32_t row, int32_t kind, HMeasQualifier* q, const std::string& text) override;
  // Kind 33: the names of the row's item's tables, or only "None"; kind 32
  // the choosable items' names then "None".
  void GetChoices(int32_t row, int32_t kind, std::vector<std::string>& out);
  // Kind 35: the row's chart record; false for none.
  bool GetCurveData(int32_t row, int32_t kind, HTrendData& out);

  int32_t GetRowCount() const { return m_info ? m_info->GetRowCount() : 0; }
  int32_t GetFetusCount() const { return m_info ? m_info->FetusCount() : 0; }
  void SelectFetus(int32_t fetus, bool on) {
    if (m_info) m_info->SelectFetus(fetus, on);
  }
  bool IsFetusSelected(int32_t fetus) const { return m_info && m_info->IsFetusSelected(fetus); }
  int32_t GetGraphLayout() const { return m_info ? m_info->GetLayout() : 1; }
  void SetGraphLayout(int32_t layout) {
    if (m_info) m_info->SetLayout(layout);
  }
  // The rows, fetuses and layout become the exam's choice.
  void ApplyRows();
  HGrowCurveInfo* GetInfo() const { return m_info.get(); }

 private:
  std::unique_ptr<HGrowCurveInfo> m_info;
};
