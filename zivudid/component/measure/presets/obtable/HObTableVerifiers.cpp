#include "zivudid/component/measure/presets/obtable/HObTableVerifiers.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "zivudid/component/measure/model/HGACalculator.h"
#include "zivudid/component/measure/model/HObTables.h"
#include "zivudid/component/measure/presets/obtable/HObEditorData.h"
#include "zivudid/component/measure/presets/obtable/HObFormulaNameCheckers.h"
#include "zivudid/component/measure/presets/obtable/HObTableCells.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/commontool/HToolkit.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/widgets/HEditText.h"
#include "zivudid/framework/widgets/HListView.h"

namespace {
constexpr double kZero = 0.000001;
constexpr const char* kSdConflict = "SD Type Conflict with sd data";
}  // namespace

HOBTableListCell* HEachRowDataVerifier::Cell(int32_t column, int32_t row) const {
  if (!m_list || column < 0 || row < 0 || row >= m_list->GetItemCount()) return nullptr;
  HListItem* item = m_list->GetItem(row);
  if (!item || !item->IsValidColumn(static_cast<int16_t>(column))) return nullptr;
  return dynamic_cast<HOBTableListCell*>(m_list->GetCell(static_cast<int16_t>(column), row));
}

double HEachRowDataVerifier::Value(int32_t column, int32_t row) const {
  HOBTableListCell* cell = Cell(column, row);
  return cell ? cell->GetValue() : -1;
}

int32_t HEachRowDataVerifier::Rows() const {
  return m_list ? std::clamp(m_rowCount, 0, m_list->GetItemCount()) : 0;
}

bool HEachRowDataVerifier::Fail(const char* message, HOBTableListCell* focus) const {
  ShowWarningBox(message);
  if (focus) focus->Focus();
  return false;
}

bool HEmptyOBTableVerifier::Verify() {
  for (int32_t row = 0; row < Rows(); ++row)
    if (Value(m_column, row) > 0 || Days(m_second, row) >= 0) return true;
  return Fail(Translate("Empty table is not accepted "), nullptr);
}

bool HDataIntegrityVerifier::Verify() {
  for (int32_t row = 0; row < Rows(); ++row) {
    const double v = Value(m_column, row);
    const int16_t ga = Days(m_second, row);
    if (v > 0 && ga < 0) return Fail(Translate("GA requires a value"), Cell(m_second, row));
    if (ga >= 0 && v < 0) return Fail(Translate("Measure value requires a value"), Cell(m_column, row));
  }
  return true;
}

bool HGADataValidVerifier::Verify() {
  for (int32_t row = 0; row < Rows(); ++row)
    if (Days(m_column, row) > 365) return Fail(Translate("GA can't exceed 365"), Cell(m_column, row));
  return true;
}

bool HValueMonotonyVerifier::Verify() {
  double previous = 0;
  for (int32_t row = 0; row < Rows(); ++row) {
    const double v = Value(m_column, row);
    if (v > 0) {
      if (m_equalAllowed ? previous > v : previous >= v)
        return Fail(m_message ? m_message : "", Cell(m_column, row));
      previous = v;
    } else if (v > -kZero && v < kZero) {
      return Fail(Translate("Illegal Input! Formula cannot contain invalid data."), Cell(m_column, row));
    }
  }
  return true;
}

bool HGASdDataVerifier::Verify() {
  if (m_sdType == 0) return true;
  for (int32_t row = 0; row < Rows(); ++row) {
    if (!(Value(1, row) > 0 && Days(3, row) >= 0)) continue;
    if (Days(m_column, row) < 0) return Fail(Translate(kSdConflict), Cell(m_column, row));
    if (Days(m_second, row) < 0) return Fail(Translate(kSdConflict), Cell(m_second, row));
  }
  return true;
}

bool HFGSdDataVerifier::Verify() {
  if (m_sdType == 0) return true;
  for (int32_t row = 0; row < Rows(); ++row) {
    if (!(Value(3, row) > 0 && Days(1, row) >= 0)) continue;
    if (Value(m_column, row) < 0) return Fail(Translate(kSdConflict), Cell(m_column, row));
    if (Value(m_second, row) < 0) return Fail(Translate(kSdConflict), Cell(m_second, row));
  }
  return true;
}

bool HSdLimitVerifier::Verify() {
  for (int32_t row = 0; row < Rows(); ++row) {
    if (!(Value(1, row) > 0 && Days(3, row) >= 0)) continue;
    for (int32_t c = m_column; c <= m_second; c += 2)
      if (Days(c, row) > 70) return Fail(Translate("SD can't be more than 10 weeks"), Cell(c, row));
  }
  return true;
}

bool HDataMagnitudeVerifier::Verify() {
  for (int32_t row = 0; row < Rows(); ++row) {
    const double v = Value(m_column, row);
    HOBTableListCell* lowCell = Cell(m_second, row);
    HOBTableListCell* highCell = Cell(m_third, row);
    const double low = lowCell ? GetValueInUnit(*lowCell, m_unit) : -1;
    const double high = highCell ? GetValueInUnit(*highCell, m_unit) : -1;
    if (!(v > 0 && (low >= 0 || high >= 0))) continue;
    if (v < low || v > high) {
      HOBTableListCell* focus = low > v ? lowCell : v > high ? highCell : Cell(m_column, row);
      return Fail(Translate("Measure value must be more than sd minus and less than sd plus"), focus);
    }
  }
  return true;
}

bool HFormulaNameVerifier::Fail(const char* message) const {
  ShowWarningBox(Translate(message));
  if (m_nameField) m_nameField->SetFocus();
  return false;
}

bool HFormulaNameVerifier::Verify() {
  const char* name = m_nameField ? m_nameField->GetText() : nullptr;
  if (!name || !*name || IsBlankText(name)) return Fail("Please input author name.");
  // A table name has room for 19 characters and its terminator.
  if (std::strlen(name) >= kObTableNameBytes) return Fail("Formula name is too long");
  if (!m_table) return true;
  bool repeated;
  if (m_table->isNew == 1 && m_table->tableId == kNoObAuthorId) {
    HNewAddedFormulaNameChecker checker;
    repeated = checker.IsRepeated(m_table->itemId, m_authorListMail, m_nameListMail, m_table->tableId, name, nullptr);
  } else {
    const std::string old(m_table->name, strnlen(m_table->name, sizeof m_table->name));
    HEditFormulaNameChecker checker;
    repeated =
        checker.IsRepeated(m_table->itemId, m_authorListMail, m_nameListMail, m_table->tableId, name, old.c_str());
  }
  if (repeated) return Fail("Repeated author name!");
  return true;
}

HOBTableVerifierChain BuildGATableChain(HListView* list, HEditText* nameField, const HCustomObTable* table,
                                        int32_t sdType) {
  HOBTableVerifierChain chain;
  chain.emplace_back(new HFormulaNameVerifier(nameField, table, GA_MAIL_LIST_GA_TABLES, OB_PAGE_MAIL_GA_AUTHOR_NAMES));
  chain.emplace_back(new HEmptyOBTableVerifier(list, 1, 3, kObEditorRows));
  chain.emplace_back(new HDataIntegrityVerifier(list, 1, 3, kObEditorRows));
  chain.emplace_back(
      new HValueMonotonyVerifier(list, 1, kObEditorRows, false, Translate("Measure value must be monotone")));
  chain.emplace_back(new HGADataValidVerifier(list, 3, kObEditorRows));
  chain.emplace_back(new HValueMonotonyVerifier(list, 3, kObEditorRows, true, Translate("GA value must be monotone")));
  chain.emplace_back(new HGASdDataVerifier(list, 2, 4, kObEditorRows, sdType));
  chain.emplace_back(new HSdLimitVerifier(list, 2, 4, kObEditorRows));
  return chain;
}

HOBTableVerifierChain BuildFGTableChain(HListView* list, HEditText* nameField, const HCustomObTable* table,
                                        int32_t sdType, UnitType valueUnit) {
  HOBTableVerifierChain chain;
  chain.emplace_back(new HFormulaNameVerifier(nameField, table, GA_MAIL_LIST_GROWTH_TABLES, OB_PAGE_MAIL_FG_AUTHOR_NAMES));
  chain.emplace_back(new HEmptyOBTableVerifier(list, 3, 1, kObEditorRows));
  chain.emplace_back(new HGADataValidVerifier(list, 1, kObEditorRows));
  chain.emplace_back(new HDataIntegrityVerifier(list, 3, 1, kObEditorRows));
  chain.emplace_back(new HFGSdDataVerifier(list, 2, 4, kObEditorRows, sdType));
  if (sdType != 0) chain.emplace_back(new HDataMagnitudeVerifier(list, 3, 2, 4, kObEditorRows, valueUnit));
  return chain;
}

bool RunVerifierChain(const HOBTableVerifierChain& chain) {
  for (const auto& v : chain)
    if (!v->Verify()) return false;
  return true;
}
