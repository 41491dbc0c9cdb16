/*
 * Shows the report rows that can take a value in a list and lets the user overwrite, restore or
 * clear values through the data handler. The list holds a subset of the rows, so a table built by
 * Refill leads from a list line back to its report row, and whatever acts on the chosen line goes
 * through it. The choice is also remembered by item and qualifier, which lets it survive a refill.
 * Each successful change ends by notifying the parent.
 */
#include "zivudid/application/report/HReportValueEditWidget.h"

#include "zivudid/application/report/HCurExamReport.h"
#include "zivudid/application/report/HDiagnosTemplateTreeView.h"
#include "zivudid/application/report/HReportDataHandler.h"
#include "zivudid/component/measure/model/HMeasQualifier.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/widgets/HAbstractItemView.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HEditText.h"
#include "zivudid/framework/widgets/HListView.h"

namespace {
// A typed value is a number: a few characters more than the widest value.
constexpr uint16_t kMaxTypedLength = 16;
constexpr int32_t kLineHeight = 40;
}  // namespace

HReportValueEditWidget::HReportValueEditWidget(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width,
                                               int32_t height, HReportDataHandler* handler,
                                               const std::vector<HReportValueRow>* rows)
    : HWidget(parent, id, x, y, width, height), m_handler(handler), m_rows(rows) {
  // The typed keys reach the field through the panel.
  SetFocusable();
  HCtrlAbstractFactory* f = HCtrlAbstractFactory::GetFactory(0);
  // The list takes what the field and the buttons leave over: with a height of 400 it is 300 high,
  // the field starts at 310 and the buttons span 354 to 394.
  const int32_t listHeight = height - 2 * kLineHeight - 20;
  m_list = f->CreateListView(this, LIST, 8, 4, width - 16, listHeight);
  m_list->SetViewMode(LV_MODE_DETAILS);
  // A quarter of the usable width, since the item column takes two shares: a width of 440 gives
  // columns of 200, 100 and 100.
  const int16_t third = static_cast<int16_t>((width - 40) / 4);
  const int16_t widths[] = {static_cast<int16_t>(2 * third), third, third};
  const char* titles[] = {Translate("Item"), Translate("Value"), Translate("Unit")};
  m_list->SetColumnWidths(3, widths);
  m_list->SetHeaderTitles(3, widths, titles);
  m_editor = f->CreateEditText(this, VALUE_EDIT, 8, listHeight + 10, width - 16, kLineHeight - 4);
  m_editor->SetMaxLength(kMaxTypedLength);
  // Three buttons with gaps and margins of 8: a width of 440 gives buttons of 136 at 8, 152 and
  // 296.
  const int32_t buttonWidth = (width - 32) / 3, buttonY = listHeight + kLineHeight + 14;
  const struct {
    int32_t id;
    const char* text;
  } buttons[] = {{SET_BUTTON, "Set"}, {RESTORE_BUTTON, "Restore"}, {CLEAR_BUTTON, "Clear"}};
  int32_t left = 8;
  for (const auto& b : buttons) {
    f->CreateButton(this, b.id, left, buttonY, buttonWidth, kLineHeight)->SetText(Translate(b.text));
    left += buttonWidth + 8;
  }
  Refill();
}

void HReportValueEditWidget::Show() {
  HWidget::Show();
  if (m_editor) m_editor->SetFocus();
}

const HReportValueRow* HReportValueEditWidget::Row(int32_t index) const {
  if (!m_rows || index < 0 || index >= static_cast<int32_t>(m_lines.size())) return nullptr;
  const size_t row = m_lines[static_cast<size_t>(index)];
  return row < m_rows->size() ? &(*m_rows)[row] : nullptr;
}

void HReportValueEditWidget::Refill() {
  m_list->DeleteAllItems();
  m_lines.clear();
  // Only rows that show a stored value take one; the ages and due dates
  // they give follow from it.
  for (size_t i = 0; m_rows && i < m_rows->size(); ++i) {
    const HReportValueRow& row = (*m_rows)[i];
    if (row.cellKind < 0) continue;
    // The value as the cell shows it, with the mark of one typed or
    // outside the item's limits.
    std::string value = row.value, shown;
    if (m_handler) {
      HMeasQualifier q;
      q.SetText(row.qualifier);
      m_handler->GetCellText(row.dataId, row.cellKind, &q, shown);
    }
    // The handler's text wins over the row's own, which stays when the handler gives nothing.
    if (!shown.empty()) value = shown;
    const char* cells[] = {row.item.c_str(), value.c_str(), row.unit.c_str()};
    m_list->InsertItem(new HListItem(3, cells), -1);
    m_lines.push_back(i);
  }
  // Line numbers from before the refill mean nothing now, so the choice is looked up again by item
  // and qualifier. If several lines match, the last one is taken; if none does, m_chosen stays -1
  // while the remembered item waits for a later refill.
  m_chosen = -1;
  for (size_t line = 0; line < m_lines.size(); ++line) {
    const HReportValueRow& row = (*m_rows)[m_lines[line]];
    if (row.dataId == m_chosenItem && row.qualifier == m_chosenQualifier) m_chosen = static_cast<int32_t>(line);
  }
  if (m_chosen >= 0) m_list->SetItemSelected(m_chosen, true);
  m_list->Refresh(-1);
}

// An index without a row, such as -1, clears the choice and the remembered item and leaves the
// edit field as it is.
void HReportValueEditWidget::ChooseRow(int32_t index) {
  const HReportValueRow* row = Row(index);
  m_chosen = row ? index : -1;
  m_chosenItem = row ? row->dataId : -1;
  m_chosenQualifier = row ? row->qualifier : std::string();
  m_list->SelectAllItems(false);
  if (!row) return;
  m_list->SetItemSelected(index, true);
  // The field takes the new value: it starts empty.
  m_editor->SetText("");
  m_editor->SetFocus();
}

bool HReportValueEditWidget::SetTypedValue() {
  const HReportValueRow* row = Row(m_chosen);
  if (!row || !m_handler) return false;
  HMeasQualifier q;
  q.SetText(row->qualifier);
  const int32_t item = row->dataId, kind = row->cellKind;
  const std::string typed = m_editor->GetText();
  // The measured value is kept before the first edit only.
  m_handler->BackupValue(item, kind, &q);
  if (!m_handler->SetCellText(item, kind, &q, typed)) {
    // A refused text must not leave a fresh backup behind. If an earlier edit still stands, the
    // backup holds the value measured before it and has to stay.
    if (!m_handler->IsEdited(item, kind, &q)) m_handler->DropBackup(item, kind, &q);
    return false;
  }
  m_editor->SetText("");
  NotifyParent(REPORT_NOTIFY_CONTENT_CHANGED, 0, 0);
  return true;
}

bool HReportValueEditWidget::RestoreValue() {
  const HReportValueRow* row = Row(m_chosen);
  if (!row || !m_handler) return false;
  HMeasQualifier q;
  q.SetText(row->qualifier);
  if (!m_handler->HasBackup(row->dataId, row->cellKind, &q)) return false;
  // Restoring comes before dropping, because the backup is the source of the value.
  m_handler->RestoreValue(row->dataId, row->cellKind, &q);
  m_handler->DropBackup(row->dataId, row->cellKind, &q);
  NotifyParent(REPORT_NOTIFY_CONTENT_CHANGED, 0, 0);
  return true;
}

void HReportValueEditWidget::ClearPage() {
  if (!m_handler) return;
  m_handler->ClearPageData();
  m_editor->SetText("");
  NotifyParent(REPORT_NOTIFY_CONTENT_CHANGED, 0, 0);
}

void HReportValueEditWidget::OnChildMail(HChildMessage& record) {
  switch (record.mailId) {
    case WN_CLICK:
      if (record.senderId == SET_BUTTON) SetTypedValue();
      else if (record.senderId == RESTORE_BUTTON) RestoreValue();
      else if (record.senderId == CLEAR_BUTTON) ClearPage();
      else return HWidget::OnChildMail(record);
      record.result = 1;
      return;
    // Moving to a row and activating it both choose it.
    case IV_CURRENT_ROW:
    case IV_ACTIVATED:
      ChooseRow(m_list->GetFirstSelectedIndex());
      record.result = 1;
      return;
    default: HWidget::OnChildMail(record);
  }
}
