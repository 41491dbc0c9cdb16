#pragma once
// The report's read and write access to its exam's data: the report's
// comment texts (prompt, comments and findings) kept per report as
// rows of the exam's measurement table, written inside the report's own
// transaction, which only a commit keeps.
#include <cstdint>
#include <string>

class HReportDataManager;

// The data type of the report's comment texts, and their items.
constexpr int32_t REPORT_DATA_COMMENT = 31;
constexpr int32_t REPORT_ITEM_PROMPT = 8053;
constexpr int32_t REPORT_ITEM_COMMENTS = 8054;
constexpr int32_t REPORT_ITEM_FINDINGS = 8055;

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

 private:
  HReportDataManager* m_manager;
};
