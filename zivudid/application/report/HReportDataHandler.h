#pragma once
// The report's read and write access to its exam's data: the report's
// comment texts (prompt, comments and findings) kept per report as
// rows of the exam's measurement table, written inside the report's own
// transaction, which only a commit keeps.
#include <cstdint>
#include <string>

class HMeasQualifier;
class HReportDataManager;

// The data type of the report's comment texts, and their items.
constexpr int32_t REPORT_DATA_COMMENT = 31;
constexpr int32_t REPORT_ITEM_PROMPT = 8053;
constexpr int32_t REPORT_ITEM_COMMENTS = 8054;
constexpr int32_t REPORT_ITEM_FINDINGS = 8055;
// The cells of an item's three single measurements.
constexpr int32_t REPORT_CELL_FIRST_VALUE = 11;
constexpr int32_t REPORT_CELL_THIRD_VALUE = 13;

class HReportDataHandler {
 public:
  // The manager is not owned; its template's name keys the texts.
  explicit HReportDataHandler(HReportDataManager* manager) : m_manager(manager) {}
  virtual ~HReportDataHandler() = default;
  HReportDataHandler(const HReportDataHandler&) = delete;
  HReportDataHandler& operator=(const HReportDataHandler&) = delete;

  // False (out emptied) for a data type or index it does not keep, or when
  // the exam's data is not open.
  virtual bool GetData(int32_t item, int32_t dataType, int32_t index, std::string& out) const;
  virtual bool SetData(int32_t item, int32_t dataType, int32_t index, const std::string& text);
  // Keeps what the report wrote: the running exam's transaction is committed.
  // False when nothing could be committed.
  virtual bool Commit();
  // The name the texts are kept under: the report template's key, which a
  // renamed report keeps.
  std::string ReportName() const;
  HReportDataManager* GetManager() const { return m_manager; }

  // The result number a value cell reads: "Last" -2 for kind 0, "Avg" -1
  // for kind 1, 1 and 2 for the second and third single values, else 0.
  static int32_t ResultNoOfCell(int32_t kind);
  // A single value's cell (kinds 11 to 13) as measured, kept in the
  // manager's backup store before its first edit, so that it can be put
  // back; a second backup keeps the first. Other kinds keep none.
  virtual void BackupValue(int32_t item, int32_t kind, HMeasQualifier* q);
  virtual bool HasBackup(int32_t item, int32_t kind, HMeasQualifier* q) const;
  // The value as backed up goes back, with its edit flag and scan mode; a
  // cell that had no value has none again.
  virtual void RestoreValue(int32_t item, int32_t kind, HMeasQualifier* q);
  // The backup is forgotten: the next edit backs the cell up afresh.
  virtual void DropBackup(int32_t item, int32_t kind, HMeasQualifier* q);
  virtual bool IsEdited(int32_t item, int32_t kind, HMeasQualifier* q) const;

 private:
  HReportDataManager* m_manager;
};
