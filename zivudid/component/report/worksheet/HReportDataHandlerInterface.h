#pragma once
// What a worksheet cell reads and writes: one value of the exam's report
// data, named by its measurement item (the data row), its cell kind (the
// data column) and its qualifier in text form. The handler behind it owns
// the exam's transaction: Save keeps every write, Discard none.
#include <cstdint>
#include <string>
#include <vector>

class HReportDataHandlerInterface {
 public:
  virtual ~HReportDataHandlerInterface() = default;
  // The value as the report shows it (empty for none); false, and the text
  // left as it was, for a kind of cell whose text the handler does not keep
  // (a name or a caption the walk gave).
  virtual bool GetCellText(int32_t row, int32_t column, const std::string& qualifier, std::string& text) = 0;
  // False when nothing was written.
  virtual bool SetCellText(int32_t row, int32_t column, const std::string& qualifier, const std::string& text) = 0;
  virtual void BackupValue(int32_t row, int32_t column, const std::string& qualifier) = 0;
  virtual bool HasBackup(int32_t row, int32_t column, const std::string& qualifier) = 0;
  virtual void RestoreValue(int32_t row, int32_t column, const std::string& qualifier) = 0;
  virtual void DropBackup(int32_t row, int32_t column, const std::string& qualifier) = 0;
  virtual bool IsEdited(int32_t row, int32_t column, const std::string& qualifier) = 0;
  // The entries a list cell offers now; none by default.
  virtual void GetChoices(int32_t row, int32_t column, std::vector<std::string>& choices) { choices.clear(); }
  // The page's values go (inside the transaction).
  virtual void ClearPageData() {}
  virtual bool Save() = 0;
  virtual void Discard() {}
};
