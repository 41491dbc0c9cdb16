#pragma once
// The worksheet's cells over the report's own data handler: a worksheet
// opened from the report writes inside the report's transaction, which only
// the report's OK keeps. The worksheet's own Cancel puts back every cell it
// changed, as it was when the worksheet first wrote it.
#include <cstdint>
#include <map>
#include <string>
#include <tuple>

#include "zivudid/component/report/worksheet/HReportDataHandlerInterface.h"

class HDBInterface;
class HReportDataHandler;

class HWorkSheetDataAdapter : public HReportDataHandlerInterface {
 public:
  // The handler is the report's; it outlives the adapter.
  explicit HWorkSheetDataAdapter(HReportDataHandler* handler) : m_handler(handler) {}

  // The value kinds the report's handler keeps, and the emergency answers;
  // false for names, captions, ages and the other texts of the walk.
  bool GetCellText(int32_t row, int32_t column, const std::string& qualifier, std::string& text) override;
  bool SetCellText(int32_t row, int32_t column, const std::string& qualifier, const std::string& text) override;
  void BackupValue(int32_t row, int32_t column, const std::string& qualifier) override;
  bool HasBackup(int32_t row, int32_t column, const std::string& qualifier) override;
  void RestoreValue(int32_t row, int32_t column, const std::string& qualifier) override;
  void DropBackup(int32_t row, int32_t column, const std::string& qualifier) override;
  bool IsEdited(int32_t row, int32_t column, const std::string& qualifier) override;
  void ClearPageData() override;
  // What the worksheet wrote stays with the report (its OK commits it).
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
  HReportDataHandler* m_handler;
  std::map<Key, Before> m_before;
};
