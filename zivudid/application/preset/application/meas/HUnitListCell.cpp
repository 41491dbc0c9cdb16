/*
 * Shows a unit's name in a list cell and lets the user swap it through a combo box laid over the
 * cell. BeginEdit creates the box, and a choice in it comes back as child mail that leads to
 * EndEdit, which takes the unit over, deletes the box and repaints the row. A non-null m_editor is
 * also the sign that an edit is running.
 */
#include "zivudid/application/preset/application/meas/HUnitListCell.h"

#include <algorithm>
#include <utility>

#include "zivudid/framework/commontool/HUnits.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HListView.h"

namespace {
const char* UnitText(int32_t unit) {
  const char* name = GetUnitName(unit);
  return name ? name : "";
}
}  // namespace

HUnitListCell::HUnitListCell(HListItem* owner, std::vector<int32_t> units, int32_t unit)
    : HListCell(owner), m_unit(unit), m_units(std::move(units)) {
  HListCell::SetText(UnitText(unit));
}

HUnitListCell::~HUnitListCell() { delete m_editor; }

void HUnitListCell::SetUnit(int32_t unit) {
  m_unit = unit;
  HListCell::SetText(UnitText(unit));
}

void HUnitListCell::BeginEdit(int32_t x, int32_t y, int32_t width, int32_t height, const HMessage*) {
  HListView* view = GetListView();
  if (!view || m_editor) return;
  HCtrlAbstractFactory* factory = view->GetFactory() ? view->GetFactory() : HCtrlAbstractFactory::GetFactory(0);
  m_editor = new HUnitComboBox(view, 0, x, y, width, height, factory);
  m_editor->SetDropDownHeight(static_cast<int16_t>(3 * height));
  // A unit the list does not offer opens on the first entry.
  const auto at = std::find(m_units.begin(), m_units.end(), m_unit);
  for (int32_t unit : m_units) m_editor->InsertItem(UnitText(unit), -1, unit, nullptr, 0);
  // The entries went in in m_units order, so the position found is the row: unit 7 in {3, 7, 9}
  // selects row 1.
  m_editor->SetCurSel(static_cast<int16_t>(at == m_units.end() ? 0 : at - m_units.begin()));
  m_editor->Show();
  m_editor->OpenDropDown(true);
}

void HUnitListCell::EndEdit() {
  if (!m_editor) return;
  HUnitComboBox* editor = m_editor;
  // Cleared before the box is used and deleted, so a nested EndEdit returns at once instead of
  // deleting it twice.
  m_editor = nullptr;
  const int16_t chosen = editor->GetCurSel();
  if (chosen >= 0 && chosen < editor->GetCount()) SetUnit(editor->GetItemData(chosen));
  delete editor;
  RepaintRow();
}

bool HUnitListCell::OnChildMail(HChildMessage& record) {
  if (!m_editor || record.mailId != COMBO_MAIL_CHOSEN) return false;
  EndEdit();
  return true;
}
