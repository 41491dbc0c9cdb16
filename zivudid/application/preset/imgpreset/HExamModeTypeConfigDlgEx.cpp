/*
 * Lets the user set an application and a type for each exam mode in a list of combo cells, and
 * sends the result to the exam-mode library. The constructor has the library fill m_descs, and
 * FillRows() makes one row per exam mode from it. The rows hold translated texts and the exam
 * mode's id; CheckAndSave() turns the texts back into indexes, finds each description by that id
 * and mails the whole vector back. m_descs is therefore the working copy, and the library sees no
 * change before OK.
 */
#include "zivudid/application/preset/imgpreset/HExamModeTypeConfigDlgEx.h"

#include <cstring>
#include <string>

#include "zivudid/application/preset/HExamModeConfigLibServer.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/application/preset/imgpreset/HExamModeNames.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HListItem.h"
#include "zivudid/framework/widgets/HListView.h"

namespace {

// The order is the stored value: index 0 goes into userDefined as 0 and index 1 as 1.
constexpr const char* kTypes[] = {"System", "User#01"};
constexpr int32_t kListSelectOne = 1;

// The index of a cell's text among translated names; -1 for none.
template <size_t N>
int32_t IndexOf(const char* text, const char* const (&names)[N]) {
  // A combo cell gives back only the text it shows, so the choice is found by translating each
  // name again and comparing. This works as long as the language is the one the rows were filled
  // in, and as long as no two names translate alike, since the first match wins.
  if (!text || !*text) return -1;
  for (size_t i = 0; i < N; ++i)
    if (std::strcmp(text, Translate(names[i])) == 0) return static_cast<int32_t>(i);
  return -1;
}

}  // namespace

HExamModeTypeConfigDlgEx::HExamModeTypeConfigDlgEx(HObject* parent, int32_t id, int32_t x, int32_t y)
    : HBaseDialog(parent, id, x, y, 640, 480 - Layout("MUF_FOOTER_HEIGHT"), GetDialogFactory(0)) {
  HCtrlAbstractFactory* f = GetDialogFactory(0);
  SetWidth(1024);
  SetHeight(768);
  SetTitle(Translate("Exam Type Configuration"));
  const struct {
    int32_t id;
    const char* text;
    int32_t x;
    int32_t focus;
  } kButtons[] = {{kOk, "OK", 628, 1}, {kCancel, "Cancel", 780, 2}};
  for (const auto& b : kButtons) {
    HButton* button = f->CreateButton(this, b.id, b.x, 700, 130, 45);
    button->SetText(Translate(b.text));
    button->SetFocusIndex(b.focus);
    button->Show();
  }
  m_list = f->CreateListView(this, kList, 20, 40, 984, 635);
  // The library writes into m_descs through the pointer, so this has to come before FillRows().
  SendMail(EXAM_LIBRARY_ID, MAIL_EXAM_LIST_B, 0, reinterpret_cast<intptr_t>(&m_descs));
  // The width left beside the scroll bar is shared out in ninths, 4, 3 and 2, with 8 taken off the
  // last column. For a remaining width of 954 the columns are 424, 318 and 204, which is 946
  // together.
  const int32_t d = m_list->GetWidth() - Layout("MUF_VSCROLLBAR_WIDTH");
  const int16_t widths[] = {static_cast<int16_t>(4 * d / 9), static_cast<int16_t>(3 * d / 9),
                            static_cast<int16_t>(2 * d / 9 - 8)};
  const char* titles[] = {Translate("Exam Mode"), Translate("Application"), Translate("Exam Type")};
  m_list->SetHeaderTitles(3, widths, titles);
  m_list->SetSortable(false);
  m_list->SetSelectionMode(kListSelectOne);
  m_list->Show();
  FillRows();
}

void HExamModeTypeConfigDlgEx::FillRows() {
  // Going through the ids in order sorts the rows by id, whatever the order in m_descs. An id
  // without a description gets no row, and if an id occurs twice the first description is shown.
  for (int16_t id = 0; id < kMaxExamModes; ++id)
    for (const HExamModeDesc& desc : m_descs) {
      if (desc.id != id) continue;
      auto* row = new HListItem(desc.name);
      row->SetOwner(m_list);
      auto* name = new HListCell(row);
      name->SetText(desc.name);
      row->AddCell(name);
      auto* application = new HComboBoxListColumn(row);
      for (const char* a : kExamApplications) application->AddChoice(Translate(a));
      // An application outside 0 to 9 has no name in the table, so its cell stays blank.
      const bool known = desc.application >= 0 && desc.application < 10;
      application->SetText(known ? Translate(kExamApplications[desc.application]) : "");
      row->AddCell(application);
      auto* type = new HComboBoxListColumn(row);
      for (const char* t : kTypes) type->AddChoice(Translate(t));
      // Any positive value counts as the user's: a stored 2 is shown as "User#01" and is saved as
      // 1.
      type->SetText(Translate(kTypes[desc.userDefined > 0 ? 1 : 0]));
      row->AddCell(type);
      row->SetData(desc.longName);
      // The id travels with the row, because a row's place in the list is not its place in
      // m_descs; CheckAndSave() finds the description by it.
      row->SetUserData(desc.id);
      m_list->InsertItem(row, -1);
      break;
    }
  m_list->Refresh(0);
}

bool HExamModeTypeConfigDlgEx::CheckAndSave() {
  bool anyUser = false;
  // The check goes over the whole list before anything is written, so a refused OK leaves m_descs
  // as it was. The loop ends at the first exam mode that is not "System".
  for (int32_t i = 0; i < m_list->GetItemCount() && !anyUser; ++i) {
    const char* type = m_list->GetItemText(2, i);
    anyUser = IndexOf(type, kTypes) != 0;
  }
  if (!anyUser) {
    ShowMessageBoxUi(Translate("Please specify at least one exam mode as user-defined!\n"), Translate("Warning"));
    return false;
  }
  for (int32_t i = 0; i < m_list->GetItemCount(); ++i) {
    const auto id = static_cast<int16_t>(m_list->GetItemData(i));
    for (HExamModeDesc& desc : m_descs) {
      if (desc.id != id) continue;
      // A cell that names nothing keeps what the exam mode had.
      const int32_t application = ExamApplicationIndex(m_list->GetItemText(1, i));
      const int32_t type = IndexOf(m_list->GetItemText(2, i), kTypes);
      if (application >= 0) desc.application = static_cast<int16_t>(application);
      if (type >= 0) desc.userDefined = static_cast<int16_t>(type);
      break;
    }
  }
  SendMail(EXAM_LIBRARY_ID, MAIL_EXAM_SET_TYPES, 0, reinterpret_cast<intptr_t>(&m_descs));
  return true;
}

void HExamModeTypeConfigDlgEx::OnOK() {
  // The base's OK is what ends the dialog; when the check fails it is not called, and the user can
  // correct the list.
  if (CheckAndSave()) HBaseDialog::OnOK();
}

void HExamModeTypeConfigDlgEx::OnChildMail(HChildMessage& r) {
  if (EndByButtons(r, kOk, kCancel)) return;
  HBaseDialog::OnChildMail(r);
}

void RunExamTypeDialog() {
  HExamModeTypeConfigDlgEx dialog(nullptr, HExamModeTypeConfigDlgEx::kId, 0, 0);
  dialog.DoModal();
}
