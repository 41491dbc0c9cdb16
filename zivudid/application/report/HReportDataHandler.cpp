#include "zivudid/application/report/HReportDataHandler.h"

#include <cmath>
#include <vector>

#include "zivudid/application/report/HReportDataManager.h"
#include "zivudid/component/measure/HDBInterface.h"
#include "zivudid/component/measure/HDBMeasManage.h"
#include "zivudid/component/measure/model/HMeasDefManagerEx.h"
#include "zivudid/component/measure/model/HMeasDefs.h"
#include "zivudid/component/report/presets/HReportTemplate.h"

namespace {
// A text value holds at most this much; a longer typed or appended text is
// cut rather than kept whole in the file and cut at every reading.
constexpr size_t kMaxCommentText = 1024;

// What a backup of a cell without a measured value holds.
constexpr float kNoValueMarker = 1e9f;

bool IsSingleValueCell(int32_t kind) { return kind >= REPORT_CELL_FIRST_VALUE && kind <= REPORT_CELL_THIRD_VALUE; }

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

int32_t HReportDataHandler::ResultNoOfCell(int32_t kind) {
  switch (kind) {
    case 0: return MEAS_RESULT_LAST;
    case 1: return MEAS_RESULT_AVG;
    case 12: return 1;
    case 13: return 2;
    default: return 0;
  }
}

void HReportDataHandler::BackupValue(int32_t item, int32_t kind, HMeasQualifier* q) {
  HDBInterface* source = m_manager ? m_manager->GetDataSource() : nullptr;
  HDBInterface* backup = m_manager ? m_manager->GetBackupSource() : nullptr;
  if (!source || !backup || !IsSingleValueCell(kind) || HasBackup(item, kind, q)) return;
  const int32_t resultNo = ResultNoOfCell(kind);
  HDBFloatData value;
  source->GetFloatData(&value, item, resultNo, q);
  if (!value.IsSet()) {
    const HBaseMeasItemDefEx* def = HMeasDefManagerEx::Instance().FindItemDef(item);
    value.state = 1;
    value.value = kNoValueMarker;
    value.unit = def ? def->GetUnit() : 13000;
  }
  int32_t scanMode = -1;
  source->GetScanMode(&scanMode, item, resultNo, q);
  backup->SetFloatDataEx(&value, item, resultNo, q, source->IsEdited(item, resultNo, q), scanMode);
  backup->ClearRowCache();
}

bool HReportDataHandler::HasBackup(int32_t item, int32_t kind, HMeasQualifier* q) const {
  HDBInterface* backup = m_manager ? m_manager->GetBackupSource() : nullptr;
  return backup && IsSingleValueCell(kind) && backup->HasResult(item, ResultNoOfCell(kind), q);
}

void HReportDataHandler::RestoreValue(int32_t item, int32_t kind, HMeasQualifier* q) {
  HDBInterface* source = m_manager ? m_manager->GetDataSource() : nullptr;
  HDBInterface* backup = m_manager ? m_manager->GetBackupSource() : nullptr;
  if (!source || !HasBackup(item, kind, q)) return;
  const int32_t resultNo = ResultNoOfCell(kind);
  HDBFloatData value;
  backup->GetFloatData(&value, item, resultNo, q);
  int32_t scanMode = -1;
  backup->GetScanMode(&scanMode, item, resultNo, q);
  const bool edited = backup->IsEdited(item, resultNo, q);
  if (std::fabs(value.value - kNoValueMarker) < 0.000001f * kNoValueMarker) {
    // The cell had no value: the typed one goes.
    source->DeleteResult(item, resultNo, q);
  } else {
    source->SetFloatDataEx(&value, item, resultNo, q, edited, scanMode);
  }
  source->ClearRowCache();
}

void HReportDataHandler::DropBackup(int32_t item, int32_t kind, HMeasQualifier* q) {
  if (!HasBackup(item, kind, q)) return;
  HDBInterface* backup = m_manager->GetBackupSource();
  backup->DeleteResult(item, ResultNoOfCell(kind), q);
  backup->ClearRowCache();
}

bool HReportDataHandler::IsEdited(int32_t item, int32_t kind, HMeasQualifier* q) const {
  HDBInterface* source = m_manager ? m_manager->GetDataSource() : nullptr;
  return source && IsSingleValueCell(kind) && source->IsEdited(item, ResultNoOfCell(kind), q);
}
