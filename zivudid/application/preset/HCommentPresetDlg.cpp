#include "zivudid/application/preset/HCommentPresetDlg.h"

#include <algorithm>
#include <cstring>

#include "zivudid/application/preset/HCommentTableOper.h"
#include "zivudid/application/preset/HExamModeConfigLib.h"
#include "zivudid/application/preset/HExamModeConfigLibServer.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/application/preset/HPresetPageParts.h"
#include "zivudid/application/preset/HSetupPages.h"
#include "zivudid/component/patient/annotation/HAnnotationPresets.h"
#include "zivudid/component/patient/annotation/HCommentData.h"
#include "zivudid/component/patient/annotation/HCommentListView.h"
#include "zivudid/component/patient/annotation/HCommentLib.h"
#include "zivudid/component/presetframework/HDataServerBase.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/widgets/HAbstractItemView.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HEditText.h"
#include "zivudid/framework/widgets/HListView.h"
#include "zivudid/framework/widgets/HWidget.h"

namespace {

constexpr int32_t FUNC_COMMENT_PRESET_PAGE = 0xC0F3;
constexpr int32_t COMMENT_PRESET_PAGE_ID = 0x5E13;
constexpr size_t kNameTextBytes = 63;

HCommentLibDefPool& Libraries() { return HCommentLibDefPool::GetInstance(); }


// The exam mode's own menu library, when it holds a comment.
HCommentLibDef* OwnLibrary(int32_t exam) {
  HCommentLibDef* lib = Libraries().FindById(exam + HCommentLibDefPool::kDefaultOffset);
  return lib && lib->GetType() == 2 && lib->GetRowCount() > 0 ? lib : nullptr;
}

HWidget* MakeCommentPage(HObject* dialog, int32_t pageId, int32_t x, int32_t y) {
  return new HCommentPresetDlg(dialog, pageId, x, y, -1);
}

}  // namespace

HCommentPresetDlg::HCommentPresetDlg(HObject* parent, int32_t objectId, int32_t x, int32_t y, int32_t examMode)
    : HListPresetPage(parent, objectId, x, y),
      m_model(std::make_unique<HCommentDataModel>()),
      m_availableModel(std::make_unique<HCommentDataModel>()) {
  HCtrlAbstractFactory* f = GetDialogFactory(0);
  HPresetPageParts::MakeLabels(this, {{20, 40, 120, "Exam Mode"},
                                      {20, 80, 120, "Comment Library Name"},
                                      {20, 120, 120, "Available Items"},
                                      {370, 120, 121, "Selected Items"}});
  m_examCombo = f->CreateComboBox(this, kExamCombo, 150, 40, 125, 23);
  m_nameEdit = f->CreateEditText(this, kNameEdit, 150, 80, 125, 23);
  m_nameEdit->SetMaxLength(kNameChars);
  m_libraryCombo = f->CreateComboBox(this, kLibraryCombo, 150, 120, 125, 23);
  m_availableList = f->CreateListView(this, kAvailableList, 20, 160, 183, 480);
  const int16_t widths[] = {200};
  const char* titles[] = {""};
  m_availableList->SetHeaderTitles(1, widths, titles);
  // One comment a row, no empty rows after them.
  m_availableOper = std::make_unique<HCommentListViewOper>(m_availableList, 0);
  m_table = std::make_unique<HCommentTableViewOper>(this, kSelectedList, 315, 160, 288, 480);
  m_newComment = f->CreateEditText(this, kNewCommentEdit, 665, 180, 100, 23);
  // The four moves are the table's own (OnOtherClick), not the list's.
  SetControls({kExamCombo, kLibraryCombo, kAvailableList, kSelectedList, kAddSelected, kAddAll, kRemoveSelected,
               kRemoveAll, -1, -2, kApply});
  HPresetPageParts::MakeButtons(this,
                                {{kAddSelected, 217, 280, 90, 38, ">"},
                                 {kAddAll, 217, 340, 90, 38, ">>"},
                                 {kRemoveSelected, 217, 470, 90, 38, "<"},
                                 {kRemoveAll, 217, 530, 90, 38, "<<"},
                                 {kAddComment, 665, 230, 100, 38, "Add  Comment"},
                                 {kMoveUp, 665, 350, 90, 38, "Up#01"},
                                 {kMoveLeft, 618, 400, 90, 38, "Left#03"},
                                 {kMoveRight, 718, 400, 90, 38, "Right_Move"},
                                 {kMoveDown, 665, 450, 90, 38, "Down"},
                                 {kLoadFactory, 20, 664, 130, 45, "Load Factory"},
                                 {kDelete, 364, 664, 130, 45, "Delete"},
                                 {kApply, 672, 664, 130, 45, "Apply"}},
                                m_buttons);

  LoadExamModes(examMode);
}

HCommentPresetDlg::~HCommentPresetDlg() = default;

void HCommentPresetDlg::SelectExamMode(int32_t index) {
  if (index < 0 || index >= static_cast<int32_t>(m_examModes.size())) return;
  m_filling = true;
  if (m_modified && ShowConfirmBoxUi(Translate("Do you want to save?"), Translate("Confirm"), Translate("OK"),
                                     Translate("Cancel")) &&
      !Save()) {
    m_examCombo->SetCurSel(static_cast<int16_t>(m_examIndex));
    m_filling = false;
    return;
  }
  m_modified = false;
  m_examIndex = index;
  m_examCombo->SetCurSel(static_cast<int16_t>(index));
  const int32_t exam = CurrentExamMode();
  m_selected.clear();
  std::string name = m_examNames[static_cast<size_t>(index)] + "Lib";
  if (HCommentLibDef* own = OwnLibrary(exam)) {
    // Two to a row in the library's order; a blank cell stays where it is.
    for (int32_t i = 0; i < own->GetRawCount(); ++i)
      if (const HCommentDef* def = own->GetRawAt(i)) m_selected.push_back(def->GetId());
    if (own->GetName()) name = own->GetName();
  }
  m_nameEdit->SetText(name.substr(0, std::min<size_t>(kNameTextBytes, kNameChars)).c_str());
  FillSelected(-1);
  // The standard libraries that hold comments; the exam mode's own first.
  m_libraries.clear();
  m_libraryCombo->DeleteAllItems();
  const HCommentLibDefPool::ExamLibIterator libs(exam, true);
  int32_t chosen = 0;
  for (int32_t i = 0; i < libs.GetCount(); ++i) {
    HCommentLibDef* lib = libs.GetAt(i);
    if (lib->GetType() != 0) continue;
    if (lib->GetId() == Libraries().GetStandardLibraryOfExamMode(exam)) chosen = static_cast<int32_t>(m_libraries.size());
    m_libraries.push_back(lib->GetId());
    m_libraryCombo->InsertItem(lib->GetName() ? lib->GetName() : "", -1, lib->GetId(), nullptr, 0);
  }
  m_libraryCombo->SetCurSel(static_cast<int16_t>(chosen));
  FillAvailable();
  m_filling = false;
}

void HCommentPresetDlg::FillAvailable() {
  m_available.clear();
  const int32_t pick = m_libraryCombo->GetCurSel();
  if (pick >= 0 && pick < static_cast<int32_t>(m_libraries.size())) {
    const int32_t id = m_libraries[static_cast<size_t>(pick)];
    // The library's comments, then those of its user-defined companion.
    for (int32_t lib : {id, id + HCommentLibDefPool::kUserOffset})
      if (const HCommentLibDef* l = Libraries().FindById(lib))
        for (int32_t r = 0; r < l->GetRowCount(); ++r)
          if (const HCommentDef* def = l->GetRow(r); def && def->GetId() != HCommentDefPool::kBlankId)
            m_available.push_back(def->GetId());
  }
  FillAvailableList(m_available.empty() ? -1 : 0);
  UpdateButtons();
}

void HCommentPresetDlg::FillAvailableList(int32_t selectRow) {
  // The available comments as a working copy the list is filled from.
  HCommentLibDef shown(0, nullptr);
  for (int32_t id : m_available)
    if (HCommentDef* def = HCommentDefPool::GetInstance().FindById(id)) shown.Append(def);
  m_availableModel->LoadLibrary(&shown);
  m_availableOper->Refill(*m_availableModel);
  if (selectRow >= 0 && selectRow < m_availableList->GetItemCount()) m_availableList->SetItemSelected(selectRow, true);
}

void HCommentPresetDlg::FillSelected(int32_t selectCell) {
  m_table->Refresh(m_selected);
  if (selectCell >= 0) m_table->SelectCell(selectCell);
  UpdateButtons();
}

void HCommentPresetDlg::UpdateButtons() {
  const auto enable = [&](int32_t id, bool on) { HPresetPageParts::EnableButton(m_buttons, id, on); };
  const int32_t cells = m_table->GetCellCount(), cell = m_table->GetSelectedCell();
  enable(kAddSelected, !m_available.empty() && m_availableList->HasSelection());
  enable(kAddAll, !m_available.empty());
  const int32_t picked = m_availableList->GetFirstSelectedIndex();
  const HCommentDef* pickedDef =
      picked >= 0 && picked < static_cast<int32_t>(m_available.size())
          ? HCommentDefPool::GetInstance().FindById(m_available[static_cast<size_t>(picked)])
          : nullptr;
  enable(kDelete, pickedDef && pickedDef->IsCustom());
  enable(kRemoveSelected, cells > 2 && cell >= 0);
  enable(kRemoveAll, cells > 2);
  int32_t column = 0, row = 0;
  m_table->GetCellPosition(cell, column, row);
  const int32_t columns = m_table->GetColumnCount(), rows = m_table->GetRowCount();
  enable(kMoveUp, cell >= 0 && row > 0);
  enable(kMoveDown, cell >= 0 && row < rows - 1);
  enable(kMoveLeft, cell >= 0 && column > 0);
  enable(kMoveRight, cell >= 0 && column < columns - 1);
}

void HCommentPresetDlg::RemoveItems(bool all) {
  const int32_t cell = m_table->GetSelectedCell();
  if (all) {
    m_selected.clear();
  } else if (cell >= 0 && cell < static_cast<int32_t>(m_selected.size())) {
    m_selected[static_cast<size_t>(cell)] = HCommentDefPool::kBlankId;
  }
  m_modified = true;
  FillSelected(all ? 0 : cell);
}

void HCommentPresetDlg::AddItems(bool all) {
  const int32_t picked = m_availableList->GetFirstSelectedIndex();
  int32_t cell = -1;
  for (int32_t id : HPresetPageParts::PickedRows(m_availableList, all)) {
    const int32_t at = m_table->AddText(m_selected, id, false);
    if (at >= 0) {
      cell = at;
      m_modified = true;
    }
  }
  // The pick moves on to the next row, to add one after the other.
  if (!all && picked >= 0 && picked + 1 < m_availableList->GetItemCount()) {
    m_availableList->SelectAllItems(false);
    m_availableList->SetItemSelected(picked + 1, true);
  }
  FillSelected(all ? -1 : cell);
}

void HCommentPresetDlg::MoveCell(int32_t button) {
  const int32_t cell = m_table->GetSelectedCell();
  bool moved = false;
  switch (button) {
    case kMoveUp: moved = m_table->MoveUp(cell, m_selected); break;
    case kMoveDown: moved = m_table->MoveDown(cell, m_selected); break;
    case kMoveLeft: moved = m_table->MoveLeft(cell, m_selected); break;
    case kMoveRight: moved = m_table->MoveRight(cell, m_selected); break;
    default: return;
  }
  if (moved) m_modified = true;
  UpdateButtons();
}

HCommentDef* HCommentPresetDlg::FindOrAddCustomComment(const char* text) {
  const int32_t pick = m_libraryCombo->GetCurSel();
  if (!text || !*text || pick < 0 || pick >= static_cast<int32_t>(m_libraries.size())) return nullptr;
  // A comment of that text keeps its id; a new one is the user's, filed
  // with the available library's user-defined companion.
  return m_model->Layer().AddCustomComment(m_libraries[static_cast<size_t>(pick)], text);
}

void HCommentPresetDlg::OnCellTyped(int32_t cell) {
  if (cell < 0 || cell >= m_table->GetCellCount()) return;
  if (m_available.empty()) {
    // Without an available library there is nowhere to file a new text.
    m_table->SetCellText(cell, "");
    return;
  }
  const std::string text = m_table->GetCellText(cell);
  const auto size = static_cast<int32_t>(m_selected.size());
  const int32_t before = cell < size ? m_selected[static_cast<size_t>(cell)] : HCommentDefPool::kBlankId;
  HCommentDefPool& defs = HCommentDefPool::GetInstance();
  const HCommentDef* was = defs.FindById(before);
  if (was && was->GetText() && text == was->GetText()) return;  // unchanged
  int32_t now = HCommentDefPool::kBlankId;
  bool elsewhere = false;
  for (int32_t i = 0; i < size; ++i)
    if (const HCommentDef* d = defs.FindById(m_selected[static_cast<size_t>(i)]);
        i != cell && d && d->GetText() && !text.empty() && text == d->GetText())
      elsewhere = true;
  if (!text.empty() && !elsewhere) {
    if (HCommentDef* def = FindOrAddCustomComment(text.c_str())) now = def->GetId();
  }
  // A text another cell holds already leaves this one blank.
  if (now == HCommentDefPool::kBlankId) m_table->SetCellText(cell, "");
  if (cell >= size) m_selected.resize(static_cast<size_t>(cell) + 1, HCommentDefPool::kBlankId);
  m_selected[static_cast<size_t>(cell)] = now;
  while (!m_selected.empty() && m_selected.back() == HCommentDefPool::kBlankId) m_selected.pop_back();
  m_modified = true;
  m_table->EnsureSpareRow(m_selected);
  FillAvailable();
}

void HCommentPresetDlg::CheckName() {
  const std::string typed = m_nameEdit->GetText() ? m_nameEdit->GetText() : "";
  m_modified = true;
  if (typed.empty()) return;
  const HCommentLibDef* own = m_model->Layer().FirstExamLibrary(CurrentExamMode(), false);
  const HCommentLibDef* existing = m_model->Layer().FindLibraryByName(typed.c_str(), own, true);
  if (!existing) return;
  m_nameArmed = false;
  if (ShowConfirmBoxUi(Translate("Library is existed!Do you want to load the existing library?"), Translate("Confirm"),
                       Translate("OK"), Translate("Cancel"))) {
    // A working copy of that library: its comments, as the page's to apply
    // under this exam mode.
    m_model->LoadLibrary(existing);
    m_selected.clear();
    for (int32_t row = 0; row < m_model->GetRowCount(); ++row) m_selected.push_back(m_model->GetRowId(row));
    FillSelected(-1);
  } else {
    m_nameEdit->SetFocus();
  }
  m_nameArmed = true;
}

void HCommentPresetDlg::OnChildMail(HChildMessage& record) {
  if (!m_filling && m_nameArmed && record.senderId == kNameEdit && record.mailId == WN_TEXT_CHANGED) {
    CheckName();
    return;
  }
  HListPresetPage::OnChildMail(record);
}

void HCommentPresetDlg::OnChildNotify(HChildMessage& record) {
  if (record.mailId == HCommentCellTable::kNotifyCellEdited && record.senderId == kSelectedList) {
    OnCellTyped(static_cast<int32_t>(record.data));
    return;
  }
  HListPresetPage::OnChildNotify(record);
}

void HCommentPresetDlg::AddTypedComment() {
  const std::string text = m_newComment->GetText() ? m_newComment->GetText() : "";
  if (text.empty() || text == " ") return;
  m_newComment->SetText("");
  if (m_available.empty()) return;
  HCommentDefPool& defs = HCommentDefPool::GetInstance();
  for (int32_t id : m_selected)
    if (const HCommentDef* d = defs.FindById(id); d && text == d->GetText()) return;
  HCommentDef* def = FindOrAddCustomComment(text.c_str());
  if (!def) return;
  const int32_t cell = m_table->AddText(m_selected, def->GetId(), false);
  m_modified = true;
  FillSelected(cell);
  FillAvailable();
}

bool HCommentPresetDlg::Save() {
  const int32_t exam = CurrentExamMode();
  const std::string name = m_nameEdit->GetText() ? m_nameEdit->GetText() : "";
  HCommentDataLayer& layer = m_model->Layer();
  HCommentLibDef* lib = layer.SaveUserLibrary(exam, name.empty() ? nullptr : name.c_str());
  if (!lib) {
    ShowErrorBoxUi(Translate("Library name existed!"));
    return false;
  }
  // The cells in order; a blank cell between comments stays where it is.
  std::vector<HCommentDef*> comments;
  for (int32_t id : m_selected)
    if (HCommentDef* d = HCommentDefPool::GetInstance().FindById(id)) comments.push_back(d);
  HCommentDataLayer::SetLibraryComments(*lib, comments);
  // Filed under the exam mode; the shared and the exam mode's comment
  // stores are written.
  layer.AssignLibraryToExam(exam, lib);
  m_modified = false;
  return true;
}

void HCommentPresetDlg::DeleteTypedComment() {
  const int32_t picked = m_availableList->GetFirstSelectedIndex();
  if (picked < 0 || picked >= static_cast<int32_t>(m_available.size())) return;
  const int32_t id = m_available[static_cast<size_t>(picked)];
  HCommentDefPool& defs = HCommentDefPool::GetInstance();
  const HCommentDef* def = defs.FindById(id);
  if (!def || !def->IsCustom()) return;
  m_selected.erase(std::remove(m_selected.begin(), m_selected.end(), id), m_selected.end());
  // Out of the exam libraries and the user-defined companion that files it;
  // the last reference deletes it.
  const int32_t pick = m_libraryCombo->GetCurSel();
  if (pick >= 0 && pick < static_cast<int32_t>(m_libraries.size()))
    m_model->DeleteCustomText(m_libraries[static_cast<size_t>(pick)], id);
  m_modified = true;
  FillSelected(-1);
  FillAvailable();
  // The same place in the list, or its last row.
  FillAvailableList(std::min<int32_t>(picked, static_cast<int32_t>(m_available.size()) - 1));
  UpdateButtons();
}

void HCommentPresetDlg::OnOtherClick(int32_t id) {
  switch (id) {
    case kAddComment: AddTypedComment(); return;
    case kMoveUp:
    case kMoveDown:
    case kMoveLeft:
    case kMoveRight: MoveCell(id); return;
    case kDelete: DeleteTypedComment(); return;
    case kLoadFactory:
      RestoreFactory(COMMENT_PRESET_PROXY_ID, EXAM_MAIL_FACTORY_COMMENT,
                     "This option will cover current data,do you sure continue?");
      return;
    default: return;
  }
}

void RegisterCommentPresetPage() {
  RegisterSetupPage({FUNC_COMMENT_PRESET_PAGE, COMMENT_PRESET_PAGE_ID, "Comment Preset", &MakeCommentPage});
}
