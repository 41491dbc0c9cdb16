#include "zivudid/application/report/HReportDataHandler.h"

#include <vector>

#include "zivudid/application/report/HReportDataManager.h"
#include "zivudid/component/measure/HDBMeasManage.h"
#include "zivudid/component/report/presets/HReportTemplate.h"

namespace {
// A text value holds at most this much; a longer typed or appended text is
// cut rather than kept whole in the file and cut at every reading.
constexpr size_t kMaxCommentText = 1024;

bool IsCommentItem(int32_t item) {
  return item == REPORT_ITEM_PROMPT || item == REPORT_ITEM_COMMENTS || item == REPORT_ITEM_FINDINGS;
}
}  // namespace

std::string HReportDataHandler::ReportName() const {
  const HReportTemplate* current = m_manager ? m_manager->GetTemplate() : nullptr;
  return current ? current->id : std::string();
}

bool HReportDataHandler::GetData(int32_t item, int32_t dataType, int32_t index, std::string& out) const {
  out.clear();
  HDBMeasManage* store = m_manager ? m_manager->GetDataStore() : nullptr;
  if (!store || dataType != REPORT_DATA_COMMENT || index != 0 || !IsCommentItem(item)) return false;
  // The texts are no measured values: they are read by their item, which
  // the reading of measured rows leaves out.
  std::vector<HMeasRowData> rows(1);
  rows.front().dataId = item;
  if (!store->ReadRowsById(rows)) return false;
  const std::string name = ReportName();
  for (const HMeasRowData& row : rows)
    if (row.dataId == item && row.dataItemId == REPORT_DATA_COMMENT && row.qualifier == name &&
        row.resultNo == MEAS_RESULT_SETTING) {
      out = row.value;
      return true;
    }
  return true;
}

bool HReportDataHandler::SetData(int32_t item, int32_t dataType, int32_t index, const std::string& text) {
  HDBMeasManage* store = m_manager ? m_manager->GetDataStore() : nullptr;
  if (!store || dataType != REPORT_DATA_COMMENT || index != 0 || !IsCommentItem(item)) return false;
  HMeasResultRecord record;
  record.dataId = item;
  record.qualifier = ReportName();
  record.resultNo = MEAS_RESULT_SETTING;
  record.store = true;
  HResultDataItem value;
  value.dataItemId = REPORT_DATA_COMMENT;
  value.dataType = MEAS_TYPE_TEXT;
  value.valid = 1;
  value.text = text.substr(0, kMaxCommentText);
  record.items.push_back(value);
  return store->WriteRow(record, false);
}

bool HReportDataHandler::Commit() {
  HDBMeasManage* store = m_manager ? m_manager->GetDataStore() : nullptr;
  // An earlier exam's copy goes back over its rows in the archive.
  if (store && store == m_manager->GetHistoryStore()) return m_manager->SaveHistoryExam();
  if (!store || !store->IsInTransaction()) return false;
  return store->Commit();
}
