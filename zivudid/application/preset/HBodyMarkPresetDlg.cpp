/*
 * Builds the setup page where a user composes the body-mark library of an exam mode: marks of
 * other libraries on the left, the exam mode's own on the right, and a preview with a movable
 * probe marker. SelectExamMode loads the own library into m_selected, m_hidden, m_placements and
 * m_defaultId; edits change only these members and raise m_modified. Save checks the name, then
 * writes them back to the library pool. AskToSave must run before the exam mode changes or the
 * custom editor opens, because both reload the members. Refilling either list ends in
 * UpdateButtons, which also renews the preview.
 */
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
#include "src/kernel/HInputMails.h"
#include "src/kernel/HResManager.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HEditText.h"
#include "zivudid/framework/widgets/HListItem.h"
#include "zivudid/framework/widgets/HListView.h"
#include "zivudid/framework/widgets/HWidget.h"
#include "zivudid/framework/simulator/HColorRoleLib.h"
#include "zivudid/framework/simulator/HPainter.h"

namespace {

// Told to whoever shows body marks once the page applied its library.
constexpr int32_t BODYMARK_MAIL_PRESET_APPLIED = 3774;
constexpr int32_t FUNC_BODYMARK_PRESET_PAGE = 0xC0F2;
constexpr int32_t BODYMARK_PRESET_PAGE_ID = 0x5E12;


// The rows of a list: the mark column (the default row carries the font's
// mark glyph after six spaces), then the mark's outline.
void FillMarkListWithSelection(HListView* list, const std::vector<int32_t>& ids, int32_t markedId, int32_t selectRow) {
  std::vector<HPresetPageParts::Row> rows;
  // Ids whose definition is no longer in the pool get no row.
  for (int32_t id : ids)
    if (HBodyMarkDefPool::Instance().Find(id))
      rows.push_back({id, {id == markedId ? std::string("      \x19") : std::string()}});
  HPresetPageParts::FillList(list, rows, -1);
  // The outline cell takes its id from the row's user data and not from the position in ids, since
  // a skipped id shifts the rows after it.
  for (int32_t i = 0; i < list->GetItemCount(); ++i) {
    HListItem* row = list->GetItem(i);
    row->AddCell(new HBodyMarkListCell(row, static_cast<int32_t>(row->GetUserData())));
  }
  // The selection waits until the rows have both cells. A row of -1, or any row of an empty list,
  // selects nothing.
  if (selectRow >= 0 && selectRow < list->GetItemCount()) list->SetItemSelected(selectRow, true);
  list->Refresh(0);
}

// The rows without a default mark. The mark column stays, empty, so that
// both lists' columns line up under their shared header.
void FillMarkList(HListView* list, const std::vector<int32_t>& ids) { FillMarkListWithSelection(list, ids, -1, -1); }

// The standard library of the exam mode's application category.
int32_t LibraryOfExamMode(HObject& asker, int32_t exam) {
  // The category is asked for by mail, which is why the function needs an HObject to send from.
  // The answer is then mapped to a library id.
  const auto category = static_cast<int32_t>(
      asker.SendMail(EXAM_LIBRARY_ID, MAIL_EXAM_APPLICATION, 24, static_cast<int16_t>(exam)));
  return BodyMarkLibraryOfCategory(category);
}

HWidget* MakeBodyMarkPage(HObject* dialog, int32_t pageId, int32_t x, int32_t y) {
  return new HBodyMarkPresetDlg(dialog, pageId, x, y, -1);
}

}  // namespace

// The cell keeps the id and not a pointer, so a definition deleted while the list is up leaves no
// dangling reference. The text is empty because Paint draws the outline itself.
HBodyMarkListCell::HBodyMarkListCell(HListItem* owner, int32_t definitionId) : HListCell(owner), m_id(definitionId) {
  SetText("");
}

void HBodyMarkListCell::Paint(int32_t x, int32_t y, int32_t width, HPainter& painter, uint32_t, uint32_t) {
  HBodyMarkDef* def = HBodyMarkDefPool::Instance().Find(m_id);
  // A definition gone from the pool leaves the cell blank.
  if (!def || !GetListView()) return;
  const HPointList& outline = def->GetPicture();
  // Centres the outline: a cell 180 wide with an outline 60 wide gives a shift of 60. An outline
  // wider than the cell gives a negative shift and sticks out on both sides.
  const int32_t shift = (width - HPointListPicture::Width(outline)) / 2;
  painter.SetColor(HColorRoleLib::Instance().GetColor(kColourRole, 0));
  for (int32_t i = 0; i < HPointListPicture::Count(outline); ++i)
    painter.DrawPoint(x + shift + HPointListPicture::X(outline, i), y + HPointListPicture::Y(outline, i));
}

// Sorts by definition id, not by anything visible. Against a cell of another type the answer is
// false.
bool HBodyMarkListCell::IsLess(HListCell* other) {
  auto* mark = dynamic_cast<HBodyMarkListCell*>(other);
  return mark && m_id < mark->m_id;
}

HBodyMarkPresetDlg::HBodyMarkPresetDlg(HObject* parent, int32_t objectId, int32_t x, int32_t y, int32_t examMode)
    : HListPresetPage(parent, objectId, x, y) {
  // Which standard libraries count is asked afresh for each page.
  RefillBodyMarkCategories();
  HCtrlAbstractFactory* f = GetDialogFactory(0);
  HPresetPageParts::MakeLabels(this, {{28, 20, 110, "Exam Mode"},
                                      {28, 60, 110, "BodyMark Lib Name"},
                                      {28, 100, 110, "Available Items"},
                                      {430, 100, 108, "Selected Items"},
                                      {706, 450, 91, "Probe"}});
  m_preview = new HSinglePtn(this, -1, kPreviewX, kPreviewY, HBodyMarkGeometry::kWidth, HBodyMarkGeometry::kHeight);
  m_preview->SetColor(kPreviewColour);
  m_preview->SetMouseTransparent(true);
  m_examCombo = f->CreateComboBox(this, kExamCombo, 148, 20, 120, 23);
  m_nameEdit = f->CreateEditText(this, kNameEdit, 148, 60, 120, 23);
  m_nameEdit->SetMaxLength(kNameChars);
  m_libraryCombo = f->CreateComboBox(this, kLibraryCombo, 148, 100, 120, 23);
  m_availableList = f->CreateListView(this, kAvailableList, 28, 140, 250, 504);
  m_selectedList = f->CreateListView(this, kSelectedList, 420, 140, 250, 504);
  for (HListView* list : {m_availableList, m_selectedList}) {
    // The narrow first column takes the default glyph, the wide one the outline.
    const int16_t widths[] = {60, 180};
    const char* titles[] = {"", ""};
    list->SetHeaderTitles(2, widths, titles);
    list->SetRowHeight(static_cast<int16_t>(kRowHeight));
  }
  // Of the buttons made below, kDefault, kUserDefined and kLoadFactory are left out here; their
  // clicks are handled in OnOtherClick.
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

  // The knob turns the marker while it follows the trackball.
  m_knob = new HMultiEncoderResApplicant(this, 11);
  // Stays last: selecting an exam mode fills the combo boxes and lists and, through UpdateButtons
  // and ShowPreview, uses the button map, the preview and m_knob.
  LoadExamModes(examMode);
}

// The page can close while the marker is still picked up, so the knob is given back before its
// applicant is deleted.
HBodyMarkPresetDlg::~HBodyMarkPresetDlg() {
  m_knob->Release(RES_TAG_ANY);
  delete m_knob;
}

// The combo box index is also the index into m_libraries. Without a valid pick the answer is 0.
int32_t HBodyMarkPresetDlg::ShownLibrary() const {
  const int32_t pick = m_libraryCombo->GetCurSel();
  return pick >= 0 && pick < static_cast<int32_t>(m_libraries.size()) ? m_libraries[static_cast<size_t>(pick)] : 0;
}

// On false, out is left untouched and the caller has to supply a position of its own.
bool HBodyMarkPresetDlg::Placement(int32_t id, BodyMarkRefInLib& out) const {
  auto it = m_placements.find(id);
  if (it == m_placements.end()) return false;
  out = it->second;
  return true;
}

void HBodyMarkPresetDlg::ShowPreview() {
  const int32_t row = m_selectedList->GetFirstSelectedIndex();
  // -1 stands for no mark, both when no row is selected and when the row lies outside m_selected.
  const int32_t id = row >= 0 && row < static_cast<int32_t>(m_selected.size()) ? m_selected[static_cast<size_t>(row)] : -1;
  // The same mark keeps its marker where the trackball has it.
  if (id == m_previewId) return;
  m_previewId = id;
  // The knob is released before its marker goes, and the pointer is cleared because OnBroadcast
  // tests it before turning the marker.
  if (m_marker) {
    m_knob->Release(RES_TAG_ANY);
    m_marker->Hide();
    delete m_marker;
    m_marker = nullptr;
  }
  if (m_preview->IsShown()) m_preview->Erase();
  m_preview->ClearPoints();
  HBodyMarkDef* def = id >= 0 ? HBodyMarkDefPool::Instance().Find(id) : nullptr;
  // Without a mark the preview holds no point (the page's Show would bring
  // a hidden one back).
  if (!def) return;
  // The picture's points are relative to the picture, so the preview's own position is added.
  AppendPicturePoints(m_preview, def->GetPicture(), m_preview->GetX(), m_preview->GetY());
  m_preview->Show();
  if (!def->HasProbe()) return;
  BodyMarkRefInLib at;
  // A mark never placed gets its marker in the middle: a picture 100 wide gives x = (100 - 16) / 2
  // = 42. This is not entered in m_placements, so merely looking at a mark doesn't count as a
  // change; Save works out the same position.
  if (!Placement(id, at)) {
    at.x = static_cast<int16_t>((def->PictureWidth() - 16) / 2);
    at.y = static_cast<int16_t>((def->PictureHeight() - 16) / 2);
    at.angle = def->Angle();
  }
  // Placements are relative to the preview's corner, so the corner is added here and taken off
  // again in MarkerPlaced.
  m_marker = new HProbeCtrl(this, kProbeMarker, kPreviewX + at.x, kPreviewY + at.y, at.angle, m_preview->GetRect(),
                            HBodyMarkDrawingDlg::kMarkerMovingColour, kMarkerPlaced);
  m_marker->Show();
}

void HBodyMarkPresetDlg::MarkerPlaced() {
  // Released before the checks, so that the knob is given back even when there is no marker or
  // mark to record.
  m_knob->Release(RES_TAG_ANY);
  if (!m_marker || m_previewId < 0) return;
  m_marker->SetColor(HBodyMarkDrawingDlg::kMarkerColour);
  // Stores the position relative to the preview: a marker at 742 over a preview at 700 is kept as
  // 42. An earlier placement of the mark is replaced.
  m_placements[m_previewId] = {m_previewId, static_cast<int16_t>(m_marker->GetX() - m_preview->GetX()),
                               static_cast<int16_t>(m_marker->GetY() - m_preview->GetY()), m_marker->GetDirection()};
  m_modified = true;
}

void HBodyMarkPresetDlg::OnChildMail(HChildMessage& record) {
  if (record.mailId == kMarkerPlaced && record.senderId == kProbeMarker) {
    // Picked up: the knob is the marker's until it is put down.
    if (record.param == 1)
      m_knob->Apply(0, 2, nullptr, nullptr);
    else
      MarkerPlaced();
    // The marker's mails end here and don't reach the base class.
    return;
  }
  HListPresetPage::OnChildMail(record);
}

void HBodyMarkPresetDlg::OnBroadcast(HMessage& record) {
  // Knob steps turn the marker only while one is shown; otherwise they go on to the base class.
  if (record.mailId == INPUT_MAIL_KNOB_STEP && m_marker && m_marker->IsShown()) {
    m_marker->Turn(record.param, static_cast<int32_t>(record.data));
    return;
  }
  HListPresetPage::OnBroadcast(record);
}

// True means that the caller may go on, with m_modified now false. False comes only when the user
// chose to save and Save refused the name. Cancel in the box doesn't stop the caller: it drops the
// changes.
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
  // Asked while m_examIndex still names the old exam mode. On a refusal the combo box is set back
  // to it and the edits stay. Both ways out from here on must lower m_filling.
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
  const int32_t ownCategory = LibraryOfExamMode(*this, exam);
  int32_t chosen = 0;
  for (int32_t i = 0; i < list.Count(); ++i) {
    HBodyMarkLibDef* lib = list.At(i);
    // Libraries of kind 2 are not offered. Those that pass go into m_libraries and the combo box
    // together, which keeps their indices equal.
    if (!lib || lib->GetKind() == 2) continue;
    // The size before the push is the index this library is about to get: with two already listed,
    // it is 2. If there is no match, the first library is chosen.
    if (lib->Id() == ownCategory) chosen = static_cast<int32_t>(m_libraries.size());
    m_libraries.push_back(lib->Id());
    m_libraryCombo->InsertItem(lib->GetName().c_str(), -1, lib->Id(), nullptr, 0);
  }
  m_libraryCombo->SetCurSel(static_cast<int16_t>(chosen));
  // Reads the combo box's selection, so it has to follow SetCurSel.
  FillAvailable();

  m_selected.clear();
  m_hidden.clear();
  m_placements.clear();
  m_previewId = kNoPreview;
  std::string name = m_examNames[static_cast<size_t>(index)];
  m_defaultId = -1;
  // An exam mode's own library has the id exam + 1, so exam mode 4 owns library 5. If there is
  // none yet, the lists stay empty and the exam mode's name is proposed.
  if (auto* own = dynamic_cast<HBodyMarkLibDefDefault*>(HBodyMarkLibPool::Instance().Find(exam + 1))) {
    m_defaultId = own->DefaultBodyMarkId();
    if (!own->GetName().empty()) name = own->GetName();
    for (int32_t i = 0; i < own->RefCount(); ++i) {
      const BodyMarkRefInLib ref = own->GetRef(i);
      HBodyMarkDef* def = HBodyMarkDefPool::Instance().Find(ref.id);
      // References to deleted definitions are dropped here, and the next Save leaves them out.
      // Marks of kind 1 are always listed, others only while available. The rest go to m_hidden,
      // so that Save can write them back instead of losing them.
      if (!def) continue;
      (def->GetKind() == 1 || IsBodyMarkDefinitionAvailable(def) ? m_selected : m_hidden).push_back(ref.id);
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
  // Without a valid pick lib is null, the list comes up empty and the add buttons are disabled.
  HBodyMarkLibDef* lib = pick >= 0 && pick < static_cast<int32_t>(m_libraries.size())
                             ? HBodyMarkLibPool::Instance().Find(m_libraries[static_cast<size_t>(pick)])
                             : nullptr;
  for (int32_t i = 0; lib && i < lib->RefCount(); ++i) m_available.push_back(lib->GetRef(i).id);
  FillMarkList(m_availableList, m_available);
  UpdateButtons();
}

void HBodyMarkPresetDlg::FillSelected(int32_t selectRow) {
  FillMarkListWithSelection(m_selectedList, m_selected, m_defaultId, selectRow);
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
  // Row 0 can't move up and the last row can't move down: of three rows, row 2 fails 2 < 3 - 1.
  enable(kMoveUp, first > 0);
  enable(kMoveDown, first >= 0 && first < rows - 1);
  ShowPreview();
}

void HBodyMarkPresetDlg::RemoveItems(bool all) {
  if (all) {
    // Only the listed marks lose their placements; those in m_hidden keep theirs for Save.
    for (int32_t id : m_selected) m_placements.erase(id);
    m_selected.clear();
    m_defaultId = -1;
    m_modified = true;
    FillSelected(-1);
    return;
  }
  std::vector<int16_t> rows = m_selectedList->GetSelectedIndices();
  if (rows.empty()) return;
  // Goes from the last row to the first, because each erase shifts the rows behind it. With rows 1
  // and 3 selected, erasing 1 first would make 3 point at the wrong mark. This relies on the
  // indices being in ascending order.
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
    const int32_t id = m_selected[static_cast<size_t>(*it)];
    m_placements.erase(id);
    if (id == m_defaultId) m_defaultId = -1;
    m_selected.erase(m_selected.begin() + *it);
  }
  m_modified = true;
  // Selects the row that moved up into the gap: removing rows 1 and 3 of five selects row 1.
  // Removing the last of five gives min(4, 3) = 3, and an emptied list gives -1, no selection.
  const int32_t next = std::min<int32_t>(rows.front(), static_cast<int32_t>(m_selected.size()) - 1);
  FillSelected(next);
}

void HBodyMarkPresetDlg::ToggleDefault() {
  const int32_t row = m_selectedList->GetFirstSelectedIndex();
  if (row < 0) return;
  const int32_t id = m_selected[static_cast<size_t>(row)];
  // There is at most one default: choosing another mark replaces it, and choosing the same one
  // again clears it.
  m_defaultId = id == m_defaultId ? -1 : id;
  m_modified = true;
  FillSelected(row);
}

// Both name checks come before the first change to the pool, so a refused save leaves the library
// as it was and m_modified still set.
bool HBodyMarkPresetDlg::Save() {
  const std::string name = m_nameEdit->GetText() ? m_nameEdit->GetText() : "";
  if (name.empty()) {
    ShowWarningBoxUi(Translate("Library name cannot be empty"));
    return false;
  }
  const int32_t exam = CurrentExamMode();
  HBodyMarkLibPool& libs = HBodyMarkLibPool::Instance();
  // The exam mode's own library is passed over, or saving under an unchanged name would be
  // refused.
  for (int32_t i = 0; i < libs.Count(); ++i)
    if (libs.At(i)->Id() != exam + 1 && libs.At(i)->GetName() == name) {
      ShowWarningBoxUi(Translate("Library name existed!"));
      return false;
    }
  auto* lib = static_cast<HBodyMarkLibDefDefault*>(libs.GetOrCreateExamLib(exam, name.c_str(), m_defaultId));
  libs.SetExamLib(exam + 1, exam);
  // The library is rebuilt from the page's members: it is cleared first, then gets its name,
  // default and marks, so that marks removed on the page don't survive in it.
  lib->Clear();
  lib->SetName(name.c_str());
  lib->SetDefaultBodyMarkId(m_defaultId);
  // The hidden marks after the listed ones; one the user listed again
  // stands once.
  std::vector<int32_t> kept = m_selected;
  for (int32_t id : m_hidden)
    if (std::find(kept.begin(), kept.end(), id) == kept.end()) kept.push_back(id);
  for (int32_t id : kept) {
    HBodyMarkDef* def = HBodyMarkDefPool::Instance().Find(id);
    if (!def) continue;
    // The position loaded or last set by the user wins, also for hidden marks, whose placements
    // were read along with the rest.
    if (auto it = m_placements.find(id); it != m_placements.end()) {
      lib->AddDefAt(def, it->second.x, it->second.y, it->second.angle, -1);
    } else {
      // The probe marker in the middle of the picture, pointing its own way.
      lib->AddDefAt(def, static_cast<int16_t>((def->PictureWidth() - 16) / 2),
                    static_cast<int16_t>((def->PictureHeight() - 16) / 2), def->Angle(), -1);
    }
  }
  lib->RebuildVisible();
  // Sent once the library is complete, first to the manager that stores it, then to whoever shows
  // body marks.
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
    // Whether saved or dropped, no change is pending after this, so SelectExamMode below doesn't
    // ask a second time.
    if (!AskToSave()) return;
    HBodyMarkCustomEditingDlg::Run(CurrentExamMode());
    // Marks may have gone from the exam mode's library with their drawings.
    const int32_t pick = m_libraryCombo->GetCurSel();
    SelectExamMode(m_examIndex);
    // SelectExamMode went back to its own choice of library, so the user's earlier pick is
    // restored. The count is checked because the list was rebuilt and may be shorter.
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

// Hands over a function that makes the page; no page is created here.
void RegisterBodyMarkPresetPage() {
  RegisterSetupPage({FUNC_BODYMARK_PRESET_PAGE, BODYMARK_PRESET_PAGE_ID, "BodyMark Preset", &MakeBodyMarkPage});
}

