/*
 * Stands between the worksheet's cells and three stores: the growth curve handler, the exam's data
 * source for emergency finding answers, and the report's data handler for the rest. Reading and
 * writing test for a growth cell first, then for an answer cell, and otherwise use the report
 * handler. The first write to a cell outside the growth chart records its former state in
 * m_before, which Discard plays back and Save forgets. Growth edits are not recorded there; Save
 * applies them.
 */
#include "zivudid/application/report/HWorkSheetDataAdapter.h"

#include "zivudid/application/report/HEMReportDataProvider.h"
#include "zivudid/application/report/HGrowCurveInfo.h"
#include "zivudid/application/report/HReportDataHandler.h"
#include "zivudid/application/report/HReportDataManager.h"
#include "zivudid/component/measure/HDBInterface.h"
#include "zivudid/component/measure/model/HMeasQualifier.h"
#include "zivudid/component/measure/presets/HEMDefinitions.h"
#include "zivudid/component/report/growth/HGrowCurve.h"
#include "zivudid/component/report/worksheet/HWorkSheetColumn.h"

namespace {
// The cells whose text the report's handlers give: the values and their
// units, the check of a listed item, the fetus's ages and due dates, its
// ultrasound age's method and its name, and the report's texts.
bool KeptKind(int32_t kind) {
  switch (kind) {
    case REPORT_CELL_AVERAGE:
    case REPORT_CELL_CHECK:
    case REPORT_CELL_FIRST_VALUE:
    case REPORT_CELL_FIRST_VALUE + 1:
    case REPORT_CELL_THIRD_VALUE:
    case REPORT_CELL_UNIT:
    case REPORT_CELL_VALUE_AND_UNIT:
    case REPORT_CELL_GA:
    case REPORT_CELL_EDD:
    case REPORT_CELL_AGE_METHOD:
    case REPORT_CELL_US_AGE:
    case REPORT_CELL_EDD_LABEL:
    case REPORT_CELL_US_EDD:
    case REPORT_CELL_FETUS:
    case REPORT_DATA_COMMENT: return true;
    default: return false;
  }
}

HMeasQualifier Qualifier(const std::string& text) {
  HMeasQualifier q;
  q.SetText(text);
  return q;
}
}  // namespace

// Null when the handler or its manager is absent, which makes the answer functions below return
// false.
HDBInterface* HWorkSheetDataAdapter::Source() const {
  return m_handler && m_handler->GetManager() ? m_handler->GetManager()->GetDataSource() : nullptr;
}

bool HWorkSheetDataAdapter::ReadAnswer(int32_t item, const std::string& qualifier, std::string& text) const {
  const HEMDefineData* finding = GetEMDefineData(item);
  HDBInterface* source = Source();
  if (!finding || !source) return false;
  HMeasQualifier q = Qualifier(qualifier);
  HDBIntData value;
  source->GetIntData(item, 0, &value, &q);
  // Stored answers count from 1: with the answers {"Yes", "No"}, a stored 2 gives "No". An unset
  // or out-of-range number leaves text untouched but still returns true, so the caller empties
  // text first.
  if (value.IsSet() && value.value >= 1 && static_cast<size_t>(value.value) <= finding->answers.size())
    text = finding->answers[static_cast<size_t>(value.value - 1)];
  return true;
}

bool HWorkSheetDataAdapter::WriteAnswer(int32_t item, const std::string& qualifier, const std::string& text) {
  const HEMDefineData* finding = GetEMDefineData(item);
  HDBInterface* source = Source();
  if (!finding || !source) return false;
  // An answer the finding does not offer (or none) leaves it unanswered.
  int32_t number = 0;
  // The search runs to the end, so of two equal answers the later one's number is stored.
  for (size_t i = 0; i < finding->answers.size(); ++i)
    if (finding->answers[i] == text) number = static_cast<int32_t>(i + 1);
  HMeasQualifier q = Qualifier(qualifier);
  HDBIntData value;
  value.state = number > 0 ? 2 : 0;
  value.value = number;
  return source->SetIntSlotData(&value, item, 0, MEAS_SLOT_MAIN, &q);
}

// The column alone decides, and only while a growth handler is present; without one the same
// column numbers fall through to the report handler's paths.
bool HWorkSheetDataAdapter::IsGrowthCell(int32_t column) const {
  return m_growth && column >= GROWTH_CELL_ITEM && column <= GROWTH_CELL_DATA;
}

void HWorkSheetDataAdapter::GetChoices(int32_t row, int32_t column, std::vector<std::string>& choices) {
  choices.clear();
  // Other cells offer no choices, and the list comes back empty.
  if (IsGrowthCell(column)) m_growth->GetChoices(row, column, choices);
}

bool HWorkSheetDataAdapter::GetCellText(int32_t row, int32_t column, const std::string& qualifier, std::string& text) {
  if (IsGrowthCell(column)) {
    // The chart's record is no text.
    if (column == GROWTH_CELL_DATA) return false;
    text.clear();
    m_growth->GetCellText(row, column, nullptr, text);
    return true;
  }
  if (!m_handler) return false;
  // The emergency findings' answers share their cell kind with the fetus's
  // name.
  if (column == kEMAnswerCell && GetEMDefineData(row)) {
    text.clear();
    return ReadAnswer(row, qualifier, text);
  }
  // False leaves text as it was. For a kept kind the answer is true even if the handler finds
  // nothing, and text is then empty.
  if (!KeptKind(column)) return false;
  text.clear();
  HMeasQualifier q = Qualifier(qualifier);
  m_handler->GetCellText(row, column, &q, text);
  return true;
}

// A growth cell goes straight to its handler. For others the state before the first edit is
// recorded before anything is written, and once only: after typing 5 and then 7 over a 3, the
// entry still says 3.
bool HWorkSheetDataAdapter::SetCellText(int32_t row, int32_t column, const std::string& qualifier,
                                        const std::string& text) {
  if (IsGrowthCell(column)) return m_growth->SetCellText(row, column, nullptr, text);
  if (!m_handler) return false;
  HMeasQualifier q = Qualifier(qualifier);
  const Key key{row, column, qualifier};
  if (!m_before.count(key)) {
    Before before;
    GetCellText(row, column, qualifier, before.text);
    // A measured value is kept as measured before its first edit, so that
    // the worksheet's Cancel, and the report's Restore, can put it back.
    before.backedUp = !m_handler->HasBackup(row, column, &q);
    if (before.backedUp) m_handler->BackupValue(row, column, &q);
    before.backedUp = before.backedUp && m_handler->HasBackup(row, column, &q);
    m_before.emplace(key, std::move(before));
  }
  if (column == kEMAnswerCell && GetEMDefineData(row)) return WriteAnswer(row, qualifier, text);
  return m_handler->SetCellText(row, column, &q, text);
}

// Growth cells take no part in the backups: the backup calls ignore them, and HasBackup and
// IsEdited answer false.
void HWorkSheetDataAdapter::BackupValue(int32_t row, int32_t column, const std::string& qualifier) {
  if (!m_handler || IsGrowthCell(column)) return;
  HMeasQualifier q = Qualifier(qualifier);
  m_handler->BackupValue(row, column, &q);
}

bool HWorkSheetDataAdapter::HasBackup(int32_t row, int32_t column, const std::string& qualifier) {
  if (!m_handler || IsGrowthCell(column)) return false;
  HMeasQualifier q = Qualifier(qualifier);
  return m_handler->HasBackup(row, column, &q);
}

void HWorkSheetDataAdapter::RestoreValue(int32_t row, int32_t column, const std::string& qualifier) {
  if (!m_handler || IsGrowthCell(column)) return;
  HMeasQualifier q = Qualifier(qualifier);
  m_handler->RestoreValue(row, column, &q);
}

void HWorkSheetDataAdapter::DropBackup(int32_t row, int32_t column, const std::string& qualifier) {
  if (!m_handler || IsGrowthCell(column)) return;
  HMeasQualifier q = Qualifier(qualifier);
  m_handler->DropBackup(row, column, &q);
}

bool HWorkSheetDataAdapter::IsEdited(int32_t row, int32_t column, const std::string& qualifier) {
  if (!m_handler || IsGrowthCell(column)) return false;
  HMeasQualifier q = Qualifier(qualifier);
  return m_handler->IsEdited(row, column, &q);
}

void HWorkSheetDataAdapter::ClearPageData() {
  if (m_handler) m_handler->ClearPageData();
}

bool HWorkSheetDataAdapter::Save() {
  // With the records gone, a later Discard has nothing to undo. The handler's own backups are not
  // dropped, so measured values can still be restored.
  m_before.clear();
  if (m_growth) m_growth->ApplyRows();
  return m_handler != nullptr || m_growth != nullptr;
}

// Puts each cell edited since the last Save or Discard back. An answer is written again by its
// text, and a value this adapter backed up is restored from that backup. A cell whose backup was
// older, missing or dropped meanwhile gets its recorded text, since restoring an older backup
// would also undo edits made before this session.
void HWorkSheetDataAdapter::Discard() {
  if (!m_handler) return;
  for (const auto& [key, before] : m_before) {
    const auto& [row, column, qualifier] = key;
    HMeasQualifier q = Qualifier(qualifier);
    if (column == kEMAnswerCell && GetEMDefineData(row)) {
      WriteAnswer(row, qualifier, before.text);
    } else if (before.backedUp && m_handler->HasBackup(row, column, &q)) {
      m_handler->RestoreValue(row, column, &q);
      // The backup was made for this session's edit, so it goes once the value is back.
      m_handler->DropBackup(row, column, &q);
    } else {
      m_handler->SetCellText(row, column, &q, before.text);
    }
  }
  m_before.clear();
}

void InstallGrowthCurveCells() {
  // The static's initialiser runs once, so repeated calls do not register the factory again.
  static const bool installed = [] {
    SetGrowthCurveCellFactory([](HGraphObject* parent, int32_t id, int32_t x, int32_t y, int32_t width,
                                 int32_t height, bool, int32_t dataRow, int32_t dataColumn,
                                 HReportDataHandlerInterface* handler, const HGrowCurveData* curve) -> HWidget* {
      // The cast gives null for a null handler or one of another class; then, as for any column
      // but the chart's, no widget is made.
      auto* adapter = dynamic_cast<HWorkSheetDataAdapter*>(handler);
      HGrowCurveReportDataHandler* growth = adapter ? adapter->GetGrowthHandler() : nullptr;
      HGrowCurveInfo* info = growth ? growth->GetInfo() : nullptr;
      if (!info || dataColumn != GROWTH_CELL_DATA) return nullptr;
      // A row without a table still shows why nothing is drawn.
      HGrowCurveData record;
      // A curve passed in takes precedence; otherwise the growth handler fills the record for this
      // row.
      if (curve)
        record = *curve;
      else
        growth->GetCurveData(dataRow, dataColumn, record);
      auto* chart =
          new HGrowCurve(parent, id, x, y, width, height, info->PatientHasId(), record, true, info->GestationDays());
      chart->Show();
      return chart;
    });
    return true;
  }();
  (void)installed;
}
