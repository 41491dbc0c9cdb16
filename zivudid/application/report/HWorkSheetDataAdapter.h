#pragma once
// The worksheet's cells over the report's own data handler: a worksheet
// opened from the report writes inside the report's transaction, which only
// the report's OK keeps. The worksheet's own Cancel puts back every cell it
// changed, as it was when the worksheet first wrote it. The growth-curve
// rows' cells go to the growth-curve handler, when there is one; what they
// choose becomes the exam's when the worksheet is saved.
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "zivudid/component/report/worksheet/HReportDataHandlerInterface.h"

class HDBInterface;
class HGrowCurveReportDataHandler;
class HReportDataHandler;

class HWorkSheetDataAdapter : public HReportDataHandlerInterface {
 public:
  // The handlers (either may be none) outlive the adapter.
  explicit HWorkSheetDataAdapter(HReportDataHandler* handler, HGrowCurveReportDataHandler* growth = nullptr)
      : m_handler(handler), m_growth(growth) {}
  void SetGrowthHandler(HGrowCurveReportDataHandler* growth) { m_growth = growth; }
  HGrowCurveReportDataHandler* GetGrowthHandler() const { return m_growth; }

  // The value kinds the report's handler keeps, and the emergency answers;
  // false for names, captions, ages and the other texts of the walk.
  bool GetCellText(int32_t row, int32_t column, const std::string& qualifier, std::string& text) override;
  bool SetCellText(int32_t row, int32_t column, const std::string& qualifier, const std::string& text) override;
  void BackupValue(int32_t row, int32_t column, const std::string& qualifier) override;
  bool HasBackup(int32_t row, int32_t column, const std::string& qualifier) override;
  void RestoreValue(int32_t row, int32_t column, const std::string& qualifier) override;
  void DropBackup(int32_t row, int32_t column, const std::string& qualifier) override;
  bool IsEdited(int32_t row, int32_t column, const std::string& qualifier) override;
  // A growth-curve row's item and table lists.
  void GetChoices(int32_t row, int32_t column, std::vector<std::string>& choices) override;
  void ClearPageData() override;
  // What the worksheet wrote stays with the report (its OK commits it); the
  // growth-curve rows become the exam's choice.
  bool Save() override;
  // Every cell the worksheet wrote goes back.
  void Discard() override;
  size_t ChangedCells() const { return m_before.size(); }

 private:
  using Key = std::tuple<int32_t, int32_t, std::string>;
  HDBInterface* Source() const;
  // An emergency finding's answer as its text, and a picked one stored by
  // its number; false for an item that is no finding.
  bool ReadAnswer(int32_t item, const std::string& qualifier, std::string& text) const;
  bool WriteAnswer(int32_t item, const std::string& qualifier, const std::string& text);
  struct Before {
    std::string text;
    // A measured value backed up by the worksheet's first write.
    bool backedUp = false;
  };
  // A cell of a growth-curve row.
  bool IsGrowthCell(int32_t column) const;
  HReportDataHandler* m_handler;
  HGrowCurveReportDataHandler* m_growth;
  std::map<Key, Before> m_before;
};

// Worksheet growth-curve cells draw their row's chart from the growth-curve
// handler behind the page's adapter (once for the run; a page with no
// growth-curve handler keeps such a cell empty).
void InstallGrowthCurveCells();
