#include "zivudid/application/preset/HBodyMarkPresetDlg.h"

#include <algorithm>
#include <cstring>

#include "zivudid/application/preset/HBodyMarkLibDlgs.h"
#include "zivudid/application/preset/HExamModeConfigLib.h"
#include "zivudid/application/preset/HExamModeConfigLibServer.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/application/preset/HPresetPageParts.h"
#include "zivudid/application/preset/HSetupPages.h"
#include "zivudid/component/presetframework/HDataServerBase.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HEditText.h"
#include "zivudid/framework/widgets/HListItem.h"
#include "zivudid/framework/widgets/HListView.h"
#include "zivudid/framework/widgets/HWidget.h"

namespace {

// The exam-mode store's mails for its body-mark preset, by exam mode (the
// save mail comes with the page's header).
constexpr int32_t EXAM_MAIL_RELOAD_BODYMARK = 27490;
constexpr int32_t EXAM_MAIL_FACTORY_BODYMARK = 27491;
// Told to whoever shows body marks once the page applied its library.
constexpr int32_t BODYMARK_MAIL_PRESET_APPLIED = 3774;
constexpr int32_t FUNC_BODYMARK_PRESET_PAGE = 0xC0F2;
constexpr int32_t BODYMARK_PRESET_PAGE_ID = 0x5E12;


// What a row shows of a definition: the user's name for it, or its
// picture's base name.
std::string RowText(HBodyMarkDef* def) {
  if (def->Name()) return def->Name();
  if (auto* std = dynamic_cast<HBodyMarkDefStd*>(def)) {
    std::string file = std->PictureFile();
    return file.substr(0, file.rfind('.'));
  }
  return std::to_string(def->Id());
}

void FillMarks(HListView* list, const std::vector<int32_t>& ids, int32_t markedId, int32_t selectRow) {
  std::vector<HPresetPageParts::Row> rows;
  for (int32_t id : ids)
    if (HBodyMarkDef* def = HBodyMarkDefPool::Instance().Find(id))
      // The default row carries the font's mark glyph after six spaces.
      rows.push_back({id, {id == markedId ? std::string("      \x19") : std::string(), RowText(def)}});
  HPresetPageParts::FillList(list, rows, selectRow);
}

HWidget* MakeBodyMarkPage(HObject* dialog, int32_t pageId, int32_t x, int32_t y) {
  return new HBodyMarkPresetDlg(dialog, pageId, x, y, -1);
}

}  // namespace

HBodyMarkPresetDlg::HBodyMarkPresetDlg(HObject* parent, int32_t objectId, int32_t x, int32_t y, int32_t examMode)
    : HListPresetPage(parent, objectId, x, y) {
  HCtrlAbstractFactory* f = GetDialogFactory(0);
  HPresetPageParts::MakeLabels(this, {{28, 20, 110, "Exam Mode"},
                                      {28, 60, 110, "BodyMark Lib Name"},
                                      {28, 100, 110, "Available Items"},
                                      {430, 100, 108, "Selected Items"}});
  m_examCombo = f->CreateComboBox(this, kExamCombo, 148, 20, 120, 23);
  m_nameEdit = f->CreateEditText(this, kNameEdit, 148, 60, 120, 23);
  m_nameEdit->SetMaxLength(kNameChars);
  m_libraryCombo = f->CreateComboBox(this, kLibraryCombo, 148, 100, 120, 23);
  m_availableList = f->CreateListView(this, kAvailableList, 28, 140, 250, 504);
  m_selectedList = f->CreateListView(this, kSelectedList, 420, 140, 250, 504);
  for (HListView* list : {m_availableList, m_selectedList}) {
    const int16_t widths[] = {60, 180};
    const char* titles[] = {"", ""};
    list->SetHeaderTitles(2, widths, titles);
  }
  SetControls({kExamCombo, kLibraryCombo, kAvailableList, kSelectedList, kAddSelected, kAddAll, kRemoveSelected,
               kRemoveAll, kMoveUp, kMoveDown, kApply});
  HPresetPageParts::MakeButtons(this,
                                {{kAddSelected, 301, 281, 100, 38, ">"},
                                 {kAddAll, 301, 333, 100, 38, ">>"},
                                 {kRemoveSelected, 301, 465, 100, 38, "<"},
                                 {kRemoveAll, 301, 517, 100, 38, "<<"},
                                 {kDefault, 700, 220, 100, 41, "Default#04"},
                                 {kMoveUp, 700, 281, 100, 38, "Up#01"},
                                 {kMoveDown, 700, 333, 100, 38, "Down"},
                                 {kUserDefined, 28, 664, 130, 45, "User-defined"},
                                 {kLoadFactory, 287, 664, 130, 45, "Load Factory"},
                                 {kApply, 672, 664, 130, 45, "Apply"}},
                                m_buttons);

  LoadExamModes(examMode);
}

bool HBodyMarkPresetDlg::AskToSave() {
  if (!m_modified) return true;
  if (ShowConfirmBoxUi(Translate("Do you want to save?"), Translate("Confirm"), Translate("OK"), Translate("Cancel")))
    return Save();
  // Dropped: the library goes back to what the file holds.
  SendMail(EXAM_MODE_MANAGER_ID, EXAM_MAIL_RELOAD_BODYMARK, static_cast<uint16_t>(CurrentExamMode()), 0);
  m_modified = false;
  return true;
}

void HBodyMarkPresetDlg::SelectExamMode(int32_t index) {
  if (index < 0 || index >= static_cast<int32_t>(m_examModes.size())) return;
  m_filling = true;
  if (!AskToSave()) {
    m_examCombo->SetCurSel(static_cast<int16_t>(m_examIndex));
    m_filling = false;
    return;
  }
  m_examIndex = index;
  m_examCombo->SetCurSel(static_cast<int16_t>(index));
  const int32_t exam = CurrentExamMode();
  // The libraries to pick from: all but the exam mode's own.
  m_libraries.clear();
  m_libraryCombo->DeleteAllItems();
  HBodyMarkLibList list = HBodyMarkLibList::ForExam(exam, false);
  int32_t chosen = 0;
  for (int32_t i = 0; i < list.Count(); ++i) {
    HBodyMarkLibDef* lib = list.At(i);
    if (!lib || lib->GetKind() == 2) continue;
    if (lib->Id() == BodyMarkLibraryOfCategory(0)) chosen = static_cast<int32_t>(m_libraries.size());
    m_libraries.push_back(lib->Id());
    m_libraryCombo->InsertItem(lib->GetName().c_str(), -1, lib->Id(), nullptr, 0);
  }
  m_libraryCombo->SetCurSel(static_cast<int16_t>(chosen));
  FillAvailable();

  m_selected.clear();
  m_placements.clear();
  std::string name = m_examNames[static_cast<size_t>(index)];
  m_defaultId = -1;
  if (auto* own = dynamic_cast<HBodyMarkLibDefDefault*>(HBodyMarkLibPool::Instance().Find(exam + 1))) {
    m_defaultId = own->DefaultBodyMarkId();
    if (!own->GetName().empty()) name = own->GetName();
    for (int32_t i = 0; i < own->RefCount(); ++i) {
      const BodyMarkRefInLib ref = own->GetRef(i);
      if (!HBodyMarkDefPool::Instance().Find(ref.id)) continue;
      m_selected.push_back(ref.id);
      m_placements[ref.id] = ref;
    }
  }
  m_nameEdit->SetText(name.substr(0, kNameChars).c_str());
  FillSelected(-1);
  m_filling = false;
}

void HBodyMarkPresetDlg::FillAvailable() {
  m_available.clear();
  const int32_t pick = m_libraryCombo->GetCurSel();
  HBodyMarkLibDef* lib = pick >= 0 && pick < static_cast<int32_t>(m_libraries.size())
                             ? HBodyMarkLibPool::Instance().Find(m_libraries[static_cast<size_t>(pick)])
                             : nullptr;
  for (int32_t i = 0; lib && i < lib->RefCount(); ++i) m_available.push_back(lib->GetRef(i).id);
  FillMarks(m_availableList, m_available, -1, -1);
  UpdateButtons();
}

void HBodyMarkPresetDlg::FillSelected(int32_t selectRow) {
  FillMarks(m_selectedList, m_selected, m_defaultId, selectRow);
  UpdateButtons();
}

void HBodyMarkPresetDlg::UpdateButtons() {
  const auto enable = [&](int32_t id, bool on) { HPresetPageParts::EnableButton(m_buttons, id, on); };
  const bool available = m_availableList->GetItemCount() > 0;
  const int32_t rows = m_selectedList->GetItemCount();
  const int32_t first = m_selectedList->GetFirstSelectedIndex();
  enable(kAddSelected, available && m_availableList->HasSelection());
  enable(kAddAll, available);
  enable(kRemoveSelected, rows > 0 && first >= 0);
  enable(kRemoveAll, rows > 0);
  enable(kDefault, first >= 0);
  enable(kMoveUp, first > 0);
  enable(kMoveDown, first >= 0 && first < rows - 1);
}

void HBodyMarkPresetDlg::RemoveItems(bool all) {
  if (all) {
    m_selected.clear();
    m_placements.clear();
    m_defaultId = -1;
    m_modified = true;
    FillSelected(-1);
    return;
  }
  std::vector<int16_t> rows = m_selectedList->GetSelectedIndices();
  if (rows.empty()) return;
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
    const int32_t id = m_selected[static_cast<size_t>(*it)];
    m_placements.erase(id);
    if (id == m_defaultId) m_defaultId = -1;
    m_selected.erase(m_selected.begin() + *it);
  }
  m_modified = true;
  const int32_t next = std::min<int32_t>(rows.front(), static_cast<int32_t>(m_selected.size()) - 1);
  FillSelected(next);
}

void HBodyMarkPresetDlg::ToggleDefault() {
  const int32_t row = m_selectedList->GetFirstSelectedIndex();
  if (row < 0) return;
  const int32_t id = m_selected[static_cast<size_t>(row)];
  m_defaultId = id == m_defaultId ? -1 : id;
  m_modified = true;
  FillSelected(row);
}

bool HBodyMarkPresetDlg::Save() {
  const std::string name = m_nameEdit->GetText() ? m_nameEdit->GetText() : "";
  if (name.empty()) {
    ShowWarningBoxUi(Translate("Library name cannot be empty"));
    return false;
  }
  const int32_t exam = CurrentExamMode();
  HBodyMarkLibPool& libs = HBodyMarkLibPool::Instance();
  for (int32_t i = 0; i < libs.Count(); ++i)
    if (libs.At(i)->Id() != exam + 1 && libs.At(i)->GetName() == name) {
      ShowWarningBoxUi(Translate("Library name existed!"));
      return false;
    }
  auto* lib = static_cast<HBodyMarkLibDefDefault*>(libs.GetOrCreateExamLib(exam, name.c_str(), m_defaultId));
  libs.SetExamLib(exam + 1, exam);
  lib->Clear();
  lib->SetName(name.c_str());
  lib->SetDefaultBodyMarkId(m_defaultId);
  for (int32_t id : m_selected) {
    HBodyMarkDef* def = HBodyMarkDefPool::Instance().Find(id);
    if (!def) continue;
    if (auto it = m_placements.find(id); it != m_placements.end()) {
      lib->AddDefAt(def, it->second.x, it->second.y, it->second.angle, -1);
    } else {
      // The probe marker in the middle of the picture, pointing its own way.
      lib->AddDefAt(def, static_cast<int16_t>((def->PictureWidth() - 16) / 2),
                    static_cast<int16_t>((def->PictureHeight() - 16) / 2), def->Angle(), -1);
    }
  }
  lib->RebuildVisible();
  SendMail(EXAM_MODE_MANAGER_ID, EXAM_MAIL_SAVE_BODYMARK, static_cast<uint16_t>(exam), 0);
  PublishMail(BODYMARK_MAIL_PRESET_APPLIED, static_cast<uint16_t>(exam), 0);
  m_modified = false;
  return true;
}

void HBodyMarkPresetDlg::OnOtherClick(int32_t id) {
  if (id == kDefault) {
    ToggleDefault();
    return;
  }
  if (id == kUserDefined) {
    if (!AskToSave()) return;
    HBodyMarkCustomEditingDlg::Run(CurrentExamMode());
    // Marks may have gone from the exam mode's library with their drawings.
    const int32_t pick = m_libraryCombo->GetCurSel();
    SelectExamMode(m_examIndex);
    if (pick >= 0 && pick < m_libraryCombo->GetCount()) {
      m_libraryCombo->SetCurSel(static_cast<int16_t>(pick));
      FillAvailable();
    }
    return;
  }
  if (id == kLoadFactory)
    RestoreFactory(BODYMARK_PRESET_PROXY_ID, EXAM_MAIL_FACTORY_BODYMARK,
                   "This option will cover current data,are you sure continue?");
}

void RegisterBodyMarkPresetPage() {
  RegisterSetupPage({FUNC_BODYMARK_PRESET_PAGE, BODYMARK_PRESET_PAGE_ID, "BodyMark Preset", &MakeBodyMarkPage});
}

