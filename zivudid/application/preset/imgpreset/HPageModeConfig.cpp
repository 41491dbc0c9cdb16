#include "zivudid/application/preset/imgpreset/HPageModeConfig.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "zivudid/application/preset/HExamModeConfigLibServer.h"
#include "zivudid/application/preset/HExamModeStore.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/application/preset/imgpreset/HExamModeNames.h"
#include "zivudid/application/preset/imgpreset/HModePresetDlg.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HListItem.h"
#include "zivudid/framework/widgets/HListView.h"
#include "zivudid/peripheral/file/HFileFind.h"

namespace {

// A click selects only the clicked row.
constexpr int32_t kSingleSelection = 0;
constexpr float kExportShare = 2.0f;
constexpr float kLoadShare = 1.0f;
// Fractions of a bar step the managers reported but the bar has not shown.
float g_exportCarry = 0.0f;
float g_loadCarry = 0.0f;

HExamModeConfigLibServer* Library() { return dynamic_cast<HExamModeConfigLibServer*>(FindObjectById(EXAM_LIBRARY_ID)); }

// The exam-mode manager copies by node position, which a rebuild may change:
// it is asked each time.
int32_t NodePosition(int16_t id) {
  auto* manager = dynamic_cast<HExamModeServerMng*>(FindObjectById(EXAM_MODE_MANAGER_ID));
  return manager ? manager->FindExamModeIndex(id) : -1;
}

}  // namespace

// ------------------------------------------------------------ rename dialog

HPresetRenameDlg::HPresetRenameDlg(HObject* parent, int32_t id, const char* name, int16_t examMode,
                                   std::vector<HExamModeDesc> modes)
    : HInputDlg(parent, id, 362, 307, false, new HExamModeNameVerifier), m_examMode(examMode), m_modes(std::move(modes)) {
  SetTitle(Translate("Rename"));
  SetPrompt(Translate("Please input new name"));
  SetText(name ? name : "");
  UpdateOkButton();
}

void HPresetRenameDlg::OnOK() {
  const char* typed = GetText();
  if (!typed || !*typed) return;
  // The typed text is taken as the name field would hold it.
  char buffer[253];
  std::snprintf(buffer, sizeof buffer, "%s", typed);
  const std::string name = TrimSpaces(std::string(buffer));
  if (name.empty()) return;
  for (char c : name)
    if (!IsExamModeNameChar(c)) {
      ShowErrorBoxUi(Translate("Invalid path or file name string."));
      return;
    }
  std::vector<std::string> others;
  for (const HExamModeDesc& d : m_modes)
    if (d.id != m_examMode) others.emplace_back(d.name);
  if (CheckExamModeName(name, others) == HExamNameCheck::kDuplicate) {
    ShowErrorBoxUi(Translate("ExamMode Name Existed!"));
    return;
  }
  m_name = name;
  SetText(name.c_str());
  HInputDlg::OnOK();
}

// --------------------------------------------------------------------- page

void HPageModeConfig::SetData(HModePresetDlg* panel, ExamModeConfigLib* working) {
  m_panel = panel;
  m_working = working;
}

void HPageModeConfig::CreateContent() {
  HCtrlAbstractFactory* f = GetFactory() ? GetFactory() : GetDialogFactory(0);
  HLabel* info = f->CreateLabel(this, kInfo, 20, 10, 651, 40);
  info->SetText(Translate("Information: Loading or pasting exam presets will overwrite previous presets and can not be "
                          "reverted\n. Exercise caution for this operation."));
  info->Show();
  m_list = f->CreateListView(this, kList, 14, 58, 600, 450);
  m_list->SetFocusIndex(11);
  const int32_t w = m_list->GetWidth() - Layout("MUF_VSCROLLBAR_WIDTH");
  const int16_t widths[] = {static_cast<int16_t>(3 * w / 5), static_cast<int16_t>(2 * w / 5 - 8)};
  const char* titles[] = {Translate("Exam Mode"), Translate("Application")};
  m_list->SetHeaderTitles(2, widths, titles);
  m_list->SetSortable(false);
  m_list->SetSelectionMode(kSingleSelection);
  m_list->Show();
  const struct {
    int32_t id;
    const char* text;
    int32_t x, y, w, focus;
  } kButtons[] = {{kRename, "Rename", 13, 530, 113, 14},   {kCopy, "Copy", 143, 530, 113, 15},
                  {kPaste, "Paste", 273, 530, 113, 16},    {kExport, "Export", 399, 530, 113, 17},
                  {kLoad, "Load", 525, 530, 113, 18},      {kExportAll, "Export All", 651, 530, 113, 19},
                  {kUp, "Up#01", 651, 180, 110, 12},       {kDown, "Down", 651, 298, 110, 13}};
  m_buttons.clear();
  for (const auto& b : kButtons) {
    HButton* button = f->CreateButton(this, b.id, b.x, b.y, b.w, 51);
    button->SetText(Translate(b.text));
    button->SetFocusIndex(b.focus);
    button->Show();
    m_buttons.push_back(button);
  }
  Fill();
}

void HPageModeConfig::ReleaseContent() {
  Commit();
  m_list = nullptr;
  m_buttons.clear();
}

HButton* HPageModeConfig::GetButton(int32_t id) const {
  for (HButton* b : m_buttons)
    if (b->GetObjectId() == id) return b;
  return nullptr;
}

int32_t HPageModeConfig::SelectedRow() const { return m_list ? m_list->GetFirstSelectedIndex() : -1; }

int16_t HPageModeConfig::SelectedId() const {
  const int32_t row = SelectedRow();
  return row >= 0 ? static_cast<int16_t>(m_list->GetItemData(row)) : -1;
}

void HPageModeConfig::Fill() {
  if (!m_list || !m_working) return;
  m_list->DeleteAllItems();
  int32_t currentRow = -1;
  for (const ExamModeRecord* r : m_working->modes) {
    HExamModeDesc d;
    if (SendMail(kModePresetDlgId, MODE_PRESET_MAIL_DESC, static_cast<uint16_t>(r->id), reinterpret_cast<intptr_t>(&d)) != 1)
      continue;
    auto* row = new HListItem(d.name);
    row->SetOwner(m_list);
    auto* name = new HListCell(row);
    name->SetText(d.name);
    row->AddCell(name);
    const bool known = r->application >= 0 && r->application < 10;
    const char* application = known ? Translate(kExamApplications[r->application]) : "";
    if (r->userDefined > 0) {
      auto* cell = new HComboBoxListColumn(row);
      for (const char* a : kExamApplications) cell->AddChoice(Translate(a));
      cell->SetText(application);
      row->AddCell(cell);
    } else {
      auto* cell = new HListCell(row);
      cell->SetText(application);
      row->AddCell(cell);
    }
    row->SetData(d.longName);
    row->SetUserData(d.id);
    if (d.id == m_current) currentRow = m_list->GetItemCount();
    m_list->InsertItem(row, -1);
  }
  if (currentRow < 0 && m_list->GetItemCount() > 0) currentRow = 0;
  if (currentRow >= 0) m_list->SetCurSel(currentRow, true);
  m_list->Refresh(0);
  UpdateButtons();
}

void HPageModeConfig::UpdateButtons() {
  if (!m_list || m_buttons.empty()) return;
  const int32_t row = SelectedRow();
  m_current = SelectedId();
  GetButton(kPaste)->SetEnabled(m_copySource >= 0 && m_current >= 0 && m_copySource != m_current);
  GetButton(kRename)->SetEnabled(m_current >= 0 && m_current < kMaxExamModes && m_current != kImtExamMode);
  GetButton(kUp)->SetEnabled(row > 0);
  GetButton(kDown)->SetEnabled(row >= 0 && row + 1 < m_list->GetItemCount());
}

void HPageModeConfig::Commit() {
  if (!m_list || !m_working) return;
  for (int32_t i = 0; i < m_list->GetItemCount(); ++i) {
    ExamModeRecord* r = m_working->FindExamMode(static_cast<int16_t>(m_list->GetItemData(i)));
    if (!r) continue;
    // A cell that names no application keeps the stored one.
    const int32_t application = ApplicationIndex(m_list->GetItemText(1, i));
    if (application >= 0) r->application = static_cast<int16_t>(application);
    const char* shown = m_list->GetItemText(0, i);
    const std::string name = shown ? shown : "";
    if (name != HModePresetDlg::DefaultName(*r)) std::snprintf(r->userName, sizeof r->userName, "%s", name.c_str());
    else std::memset(r->userName, 0, sizeof r->userName);
  }
  if (m_panel) m_panel->BuildDescList();
}

void HPageModeConfig::Rename() {
  const int32_t row = SelectedRow();
  if (row < 0 || SelectedId() != m_current || !m_panel) return;
  HPresetRenameDlg dialog(this, -1, m_list->GetItemText(0, row), m_current, m_panel->GetDescs());
  if (dialog.DoModal() != DIALOG_OK || !m_list) return;
  const std::string& name = dialog.GetName();
  m_list->SetItemText(0, row, name.c_str());
  m_list->GetItem(row)->SetData(name.c_str());
  m_list->RepaintItemAt(row);
  m_panel->RenameDesc(m_current, name.c_str());
  m_panel->SetModified();
}

void HPageModeConfig::Copy() {
  m_copySource = m_current;
  const int32_t row = SelectedRow();
  if (row >= 0 && SelectedId() == m_current) m_copiedApplication = static_cast<int16_t>(ApplicationIndex(m_list->GetItemText(1, row)));
  UpdateButtons();
}

void HPageModeConfig::Paste() {
  if (m_copySource < 0 || !m_working) return;
  HExamModeConfigLibServer* library = Library();
  ExamModeRecord* working = m_working->FindExamMode(m_current);
  if (!working || !library || !library->Library().FindExamMode(m_current)) {
    ShowMessageBoxUi(Translate("Please choose an exam mode."), Translate("Warning"));
    return;
  }
  const int16_t target = m_current;
  const int16_t application = working->userDefined > 0 ? m_copiedApplication : -1;
  const int32_t positions[2] = {NodePosition(m_copySource), NodePosition(target)};
  if (positions[0] < 0 || positions[1] < 0 ||
      SendMail(EXAM_MODE_MANAGER_ID, MAIL_COPY_EXAM_MODE, 0, reinterpret_cast<intptr_t>(positions)) == 0) {
    ShowMessageBoxUi(Translate("Pasting Failed."), Translate("Warning"));
    return;
  }
  if (application >= 0) {
    working->application = application;
    // The library's own record changes through a copy handed back to it.
    ExamModeConfigLib stored;
    stored.Assign(library->Library());
    if (ExamModeRecord* r = stored.FindExamMode(target)) r->application = application;
    SendMail(EXAM_LIBRARY_ID, MAIL_PRESET_SAVE, 0, reinterpret_cast<intptr_t>(&stored));
    Fill();
  }
  ShowMessageBoxUi(Translate("Pasting finished."), Translate("Information"));
  if (m_panel) m_panel->SetModified();
}

void HPageModeConfig::Move(int32_t step) {
  const int32_t row = SelectedRow();
  const int32_t other = row + step;
  if (!m_list || !m_working || row < 0 || other < 0 || other >= m_list->GetItemCount()) return;
  auto& modes = m_working->modes;
  auto find = [&](int32_t r) {
    const auto id = static_cast<int16_t>(m_list->GetItemData(r));
    return std::find_if(modes.begin(), modes.end(), [id](const ExamModeRecord* m) { return m->id == id; });
  };
  const auto a = find(row), b = find(other);
  if (a == modes.end() || b == modes.end()) return;
  std::iter_swap(a, b);
  m_list->SwapItems(row, other);
  m_list->SetCurSel(other, true);
  m_list->Refresh(0);
  UpdateButtons();
  if (m_panel) m_panel->SetModified();
}

void HPageModeConfig::Export() {
  const std::string path = m_chooser->ChooseFile(false, "Export Data");
  if (path.empty()) return;
  HPresetTransferBar bar(kExportShare, g_exportCarry);
  SavePresetFile(path, EXAM_MODE_MANAGER_ID, MAIL_EXPORT_EXAM_MODE, SelectedId(), bar);
}

void HPageModeConfig::Load() {
  const std::string path = m_chooser->ChooseFile(true, "Load Data");
  if (path.empty()) return;
  if (!HFsObj().IsFileExist(path.c_str())) {
    ShowErrorBoxUi(Translate("Specified file or directory does not exist."));
    return;
  }
  {
    HPresetTransferBar bar(kLoadShare, g_loadCarry);
    if (SendMail(EXAM_MODE_MANAGER_ID, MAIL_IMPORT_EXAM_MODE, static_cast<uint16_t>(SelectedId()),
                 reinterpret_cast<intptr_t>(path.c_str())) == 0)
      ShowErrorBoxUi(Translate("Loading Failed"));
    else bar.Complete();
  }
  if (m_panel) m_panel->SetModified();
}

std::vector<std::string> HPageModeConfig::BatchFileNames(const std::vector<std::string>& names) {
  std::vector<std::string> files;
  std::vector<std::string> plain;
  for (const std::string& n : names) {
    const std::string name = MakePresetFileName(n);
    // The host's file layer finds names regardless of letter case, so two
    // names that differ only in case would land in one file.
    const auto earlier = std::count_if(plain.begin(), plain.end(),
                                       [&](const std::string& p) { return strcasecmp(p.c_str(), name.c_str()) == 0; });
    plain.push_back(name);
    files.push_back((earlier > 0 ? name + std::to_string(earlier + 1) : name) + ".PSD");
  }
  return files;
}

void HPageModeConfig::ExportAll() {
  if (!m_list) return;
  const std::string folder = m_chooser->ChooseFolder("Export Data");
  if (folder.empty()) return;
  std::vector<std::string> names;
  for (int32_t i = 0; i < m_list->GetItemCount(); ++i) {
    const char* text = m_list->GetItemText(0, i);
    names.emplace_back(text ? text : "");
  }
  const std::vector<std::string> fileNames = BatchFileNames(names);
  std::vector<HPresetBatchFile> files;
  for (size_t i = 0; i < names.size(); ++i)
    files.push_back({fileNames[i], names[i], EXAM_MODE_MANAGER_ID, MAIL_EXPORT_EXAM_MODE,
                     static_cast<int32_t>(m_list->GetItemData(static_cast<int32_t>(i)))});
  HPresetTransferBar bar(kExportShare * static_cast<float>(std::max<size_t>(files.size(), 1)), g_exportCarry);
  SavePresetBatch(folder, files, *m_chooser, bar);
}

void HPageModeConfig::OnChildMail(HChildMessage& r) {
  if (r.senderId == kList) {
    UpdateButtons();
    return;
  }
  if (r.mailId == WN_CLICK) {
    switch (r.senderId) {
      case kRename: Rename(); return;
      case kCopy: Copy(); return;
      case kPaste: Paste(); return;
      case kUp: Move(-1); return;
      case kDown: Move(1); return;
      case kExport: Export(); return;
      case kLoad: Load(); return;
      case kExportAll: ExportAll(); return;
      default: break;
    }
  }
  HAbstractPage::OnChildMail(r);
}
