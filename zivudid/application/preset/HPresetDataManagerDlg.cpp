
/*
 * Runs the page that exports, imports and restores preset data by sending mails to the preset
 * manager and the exam mode manager. For a transfer, a click leads to a handler that asks the path
 * chooser for a file or folder, calls BeginTransfer, sends the mail with the path and closes with
 * EndTransfer. The managers report progress to the HPresetTransferBar whose record they were
 * given. Exports meant for a disc are first written to a staging folder and then burnt. Factory
 * restores use no path and no bar.
 */
#include "zivudid/application/preset/HPresetDataManagerDlg.h"

#include <algorithm>
#include <cmath>

#include "src/kernel/HEnvironmentConfig.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/application/preset/HLawTypeSelectDlg.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/application/preset/keypresets/HFileOverwriteConfirmDlg.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/simulator/HScreen.h"
#include "zivudid/framework/widgets/HBaseDialog.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HCheckBox.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HEditBox.h"
#include "zivudid/framework/widgets/HStockDialogs.h"
#include "zivudid/framework/widgets/HWidget.h"
#include "zivudid/peripheral/OpticalDiscFunc/HBurnMng.h"
#include "zivudid/peripheral/file/HDrvSymbol.h"
#include "zivudid/peripheral/file/HFileError.h"
#include "zivudid/peripheral/file/HFileFind.h"
#include "zivudid/peripheral/file/HFileUtil.h"

// One row per category: caption, box id, receiver, import mail, export mail, transfer parameter,
// factory parameter. Measure, Body Mark and Comment share the image mails and differ by receiver
// and by transfer parameter 3, 2 or 1. Row order matters, because m_boxes and the radio buttons
// are matched to it by index.
const HPresetDataManagerDlg::Category HPresetDataManagerDlg::kCategories[6] = {
    {"System Preset", 32777, PRESET_MANAGER_ID, MAIL_IMPORT_SYSTEM, MAIL_EXPORT_SYSTEM, 0, 1},
    {"Image Preset", 32776, PRESET_MANAGER_ID, MAIL_IMPORT_IMAGE, MAIL_EXPORT_IMAGE, 0, 2},
    {"Measure Preset", 32775, EXAM_MODE_MANAGER_ID, MAIL_IMPORT_IMAGE, MAIL_EXPORT_IMAGE, 3, 3},
    {"Body Mark Preset", 32778, EXAM_MODE_MANAGER_ID, MAIL_IMPORT_IMAGE, MAIL_EXPORT_IMAGE, 2, 4},
    {"Comment Preset", 32779, EXAM_MODE_MANAGER_ID, MAIL_IMPORT_IMAGE, MAIL_EXPORT_IMAGE, 1, 5},
    {"Peripheral", 32780, PRESET_MANAGER_ID, MAIL_IMPORT_PERIPHERAL, MAIL_EXPORT_PERIPHERAL, 0, 7},
};

namespace {

constexpr int32_t kLawPermission = 26;
constexpr int32_t kDiscDrive = 4;
constexpr int32_t kRadioIds[6] = {32786, 32787, 32791, 32790, 32789, 32788};

// Shares of the bar the progress callbacks have moved but not yet shown.
float g_exportCarry = 0.0f;
// One carry per direction. It outlives the bar, which holds a reference to it, so a remainder left
// by one transfer is added to the next of that direction.
float g_importCarry = 0.0f;

const char* kSavingFailed = "Saving Failed";

bool OnDisc(const std::string& path) {
  return path.size() > 1 && path[1] == ':' && HDrvSymbol::Instance().GetDriveKind(path[0]) == kDiscDrive;
}

// The staging folder for discs, created; empty when it is not set or cannot be made.
std::string StagingFolder() {
  const char* setting = HEnvironmentConfig::Instance().GetValue("PresetDataBackupDir");
  std::string folder = setting ? setting : "";
  if (folder.empty()) return {};
  HFileUtil util;
  // MakeDirs may answer false, which is accepted as long as the folder is there.
  if (!util.MakeDirs(folder.c_str()) && !HFsObj().IsDirectory(folder.c_str())) return {};
  return folder;
}

// Drops read-only, hidden and system marks, so that a file already at the path can be written
// over.
void ClearAttributes(const std::string& path) { HFsObj().SetAttributes(path.c_str(), 0); }

// Burns the staged files under their final names; any answer but "started"
// shows the file layer's text and drops the staged files.
void Burn(const HBurnList& list) {
  int32_t job = 0;
  const int32_t answer = HBurnMng::Instance()->StartDiscBurn(list, &job, 1);
  // Once the job is accepted the staged files must stay, since it reads them as its sources.
  if (answer == BURN_ACCEPTED) return;
  ShowErrorBoxUi(Translate(HFileErrInfo::GetErrorText(answer)));
  for (const HBurnNode& n : list) HFsObj().DeleteFile(n.source.c_str());
}

}  // namespace

bool IsPresetDiscPath(const std::string& path) { return OnDisc(path); }
std::string PresetStagingFolder() { return StagingFolder(); }

namespace {

// A small dialog that takes a path typed by the user.
class HPathEntryDlg : public HBaseDialog {
 public:
  HPathEntryDlg(const char* title, const char* prompt)
      : HBaseDialog(nullptr, 0, (1368 - 520) / 2, (768 - 200) / 2, 520, 200, GetDialogFactory(0)) {
    CreateChildMailQueue(16);
    SetTitle(Translate(title));
    HCtrlAbstractFactory* f = GetDialogFactory(0);
    HLabel* label = f->CreateLabel(this, 32768, 20, 40, 480, 26);
    label->SetText(Translate(prompt));
    label->Show();
    m_edit = f->CreateEditBox(this, 32769, 20, 75, 480, 30);
    m_edit->Show();
    const struct {
      int32_t id, x;
      const char* text;
    } buttons[] = {{DIALOG_OK_ID, 130, "OK"}, {DIALOG_CANCEL_ID, 277, "Cancel"}};
    for (const auto& b : buttons) {
      HButton* button = f->CreateButton(this, b.id, b.x, 140, 113, 38);
      button->SetText(Translate(b.text));
      button->Show();
    }
    SetInitialFocus(m_edit);
  }
  std::string Run() {
    // Cancel, a null text and an empty text all give an empty string, which the page's handlers
    // take as a wish to stop.
    if (DoModal() != DIALOG_OK || !m_edit->GetText()) return {};
    return m_edit->GetText();
  }

 private:
  HEditBox* m_edit = nullptr;
};

}  // namespace

// Holds the installed chooser in a function static and returns it by reference, so
// SetPresetPathPickers can assign through it. The pointer is not owned; while it is set it must
// stay valid, and null brings back the typed dialogs.
static HPresetPathChooser*& InstalledPickers() {
  static HPresetPathChooser* pickers = nullptr;
  return pickers;
}

void SetPresetPathPickers(HPresetPathChooser* pickers) { InstalledPickers() = pickers; }

std::string HPresetPathDialogs::ChooseFile(bool load, const char* title) {
  if (HPresetPathChooser* pickers = InstalledPickers()) return pickers->ChooseFile(load, title);
  HPathEntryDlg dialog(title, load ? "File to load (.PSD)" : "File to save (.PSD)");
  return dialog.Run();
}

std::string HPresetPathDialogs::ChooseFileOfType(bool load, const char* title, const char* type) {
  if (HPresetPathChooser* pickers = InstalledPickers()) return pickers->ChooseFileOfType(load, title, type);
  const std::string prompt = std::string(load ? "File to load (." : "File to save (.") + (type ? type : "") + ")";
  HPathEntryDlg dialog(title, prompt.c_str());
  return dialog.Run();
}

std::string HPresetPathDialogs::ChooseFolder(const char* title) {
  if (HPresetPathChooser* pickers = InstalledPickers()) return pickers->ChooseFolder(title);
  HPathEntryDlg dialog(title, "Folder");
  std::string folder = dialog.Run();
  while (!folder.empty() && folder.back() == '\\') folder.pop_back();
  return folder;
}

int32_t HPresetPathDialogs::AskOverwrite(const std::string& question) {
  HFileOverwriteConfirmDlg dialog(nullptr, -1, 240, 245);
  dialog.SetPromptText(question.c_str());
  dialog.DoModal();
  return dialog.GetResult();
}

// ------------------------------------------------------------------ page

HPresetDataManagerDlg::HPresetDataManagerDlg(HObject* parent, int32_t id, int32_t x, int32_t y)
    : HPanelCtrl(parent, id, x, y, 640, 480) {
  CreateChildMailQueue(32);
  Build();
  // The index counts from 1, so System Preset is chosen at the start. Build has to run first, as
  // it creates m_radios.
  m_radios->SetCheckedIndex(1);
}

HPresetDataManagerDlg::~HPresetDataManagerDlg() = default;

void HPresetDataManagerDlg::Build() {
  HCtrlAbstractFactory* f = GetDialogFactory(0);
  SetWidth(kWidth);
  SetHeight(kHeight);
  auto show = [](HWidget* w, const char* text) {
    if (text) w->SetText(Translate(text));
    w->Show();
    return w;
  };
  show(f->CreateSplitHLine(this, PDM_SPLIT, 20, 130, 784, 1), nullptr);
  const struct {
    int32_t id, x;
    const char* text;
  } bottom[] = {{PDM_EXPORT_ALL, 42, "Export All"}, {PDM_IMPORT_ALL, 287, "Import All"},
                {PDM_LOAD_FACTORY_ALL, 539, "Load Factory"}};
  for (const auto& b : bottom) m_lockable.push_back(show(f->CreateButton(this, b.id, b.x, 620, 130, 45), b.text));

  HGroupBox* exportGroup = f->CreateGroupBox(this, PDM_EXPORT_GROUP, 40, 150, 300, 420);
  show(exportGroup, "Export");
  m_lockable.push_back(exportGroup);
  show(f->CreateButton(exportGroup, PDM_EXPORT, 150, 360, 100, 38), "Export");
  HGroupBox* boxes = f->CreateGroupBox(exportGroup, PDM_EXPORT_BOXES, 20, 30, 250, 281);
  show(boxes, nullptr);
  const int32_t rows[6] = {20, 60, 100, 140, 180, 225};
  for (size_t i = 0; i < 6; ++i) {
    HCheckBox* box = f->CreateCheckBox(boxes, kCategories[i].boxId, 20, rows[i], 200, 23);
    show(box, kCategories[i].text);
    m_boxes.push_back(box);
  }
  m_selectAll = f->CreateCheckBox(exportGroup, PDM_SELECT_ALL, 40, 330, 200, 23);
  show(m_selectAll, "Select All");

  HGroupBox* importGroup = f->CreateGroupBox(this, PDM_IMPORT_GROUP, 370, 150, 300, 420);
  show(importGroup, "Import");
  m_lockable.push_back(importGroup);
  show(f->CreateButton(importGroup, PDM_LOAD_FACTORY, 30, 360, 113, 38), "Load Factory");
  show(f->CreateButton(importGroup, PDM_IMPORT, 160, 360, 113, 38), "Import");
  m_radios = f->CreateGroupBox(importGroup, PDM_IMPORT_RADIOS, 20, 30, 250, 281);
  show(m_radios, nullptr);
  for (size_t i = 0; i < 6; ++i) {
    const int32_t y = i == 5 ? 225 : 20 + 40 * static_cast<int32_t>(i);
    show(f->CreateRadioButton(m_radios, kRadioIds[i], 20, y, 200, 23), kCategories[i].text);
  }
  m_radios->RebuildList();

  show(f->CreateLabel(this, PDM_HELP_LABEL, 20, 40, 61, 23), "Help:");
  show(f->CreateMultiText(this, PDM_HELP_TEXT, 80, 40, 850, 70),
       "This module is used to save or recover the exam or system setups.\nLoading or recovering factory setups will "
       "overwrite previous data. Exercise caution for this operation.");
}

void HPresetDataManagerDlg::OnChildMail(HChildMessage& r) {
  const int32_t id = r.senderId;
  if (r.mailId == WN_CLICK) {
    switch (id) {
      // Export and the bottom row end here; Load Factory and Import also go on to the base
      // handler.
      case PDM_EXPORT_ALL: OnExportAll(); return;
      case PDM_IMPORT_ALL: OnImportAll(); return;
      case PDM_LOAD_FACTORY_ALL: OnLoadFactoryAll(); return;
      case PDM_EXPORT: OnExport(); return;
      case PDM_LOAD_FACTORY: OnLoadFactoryCategory(); break;
      case PDM_IMPORT: OnImport(); break;
      default: break;
    }
  } else if (r.mailId == WN_CHECK_TOGGLED && id == PDM_SELECT_ALL) {
    for (HCheckBox* box : m_boxes) box->SetCheck(r.param != 0);
  } else if (r.mailId == WN_CHECK_TOGGLED && id >= PDM_EXPORT_ALL && id <= PDM_IMPORT) {
    // Select All mirrors the boxes: with five of six ticked it is cleared, with the sixth it is
    // set.
    m_selectAll->SetCheck(CountTicked() == 6);
    return;
  }
  HPanelCtrl::OnChildMail(r);
}

int32_t HPresetDataManagerDlg::CountTicked() const {
  return static_cast<int32_t>(std::count_if(m_boxes.begin(), m_boxes.end(), [](HCheckBox* b) { return b->GetCheck(); }));
}

// ------------------------------------------------------------- progress

HPresetTransferBar::HPresetTransferBar(float share, float& carry)
    : m_dialog(new HProgressDlg(nullptr, 0, 380, 280, Translate("Please wait..."))), m_share(share), m_carry(carry) {
  m_dialog->SetPosText(kRange);
  m_dialog->Show();
  // Both managers get the address of m_record, and user leads Report back to this bar, so the
  // object must stay in place until the destructor has withdrawn the record. Both are told because
  // a category's receiver may be either.
  m_record.progress = &Report;
  m_record.user = reinterpret_cast<intptr_t>(this);
  HObject asker;
  asker.SendMail(PRESET_MANAGER_ID, MAIL_SET_PROGRESS, 0, reinterpret_cast<intptr_t>(&m_record));
  asker.SendMail(EXAM_MODE_MANAGER_ID, MAIL_SET_PROGRESS, 0, reinterpret_cast<intptr_t>(&m_record));
}

HPresetTransferBar::~HPresetTransferBar() {
  HObject asker;
  // The record is withdrawn before the dialog is deleted, so that no later report reaches a bar
  // that is gone.
  asker.SendMail(PRESET_MANAGER_ID, MAIL_SET_PROGRESS, 0, 0);
  asker.SendMail(EXAM_MODE_MANAGER_ID, MAIL_SET_PROGRESS, 0, 0);
  delete m_dialog;
}

void HPresetTransferBar::Advance(int32_t steps) {
  if (steps <= 0) return;
  const int32_t next = std::min(kRange, m_position + steps);
  // SetPos gets the distance moved, not the new position. At 5 below kRange, a call for 10 steps
  // moves it 5.
  if (next > m_position) m_dialog->SetPos(next - m_position);
  m_position = next;
}

// Turns a manager's report into whole steps. Each call adds done / total / share to the carry, so
// done is counted as new work and not as a running total. With a range of 100, a report of 1 of 8
// at share 2 is 0.0625 of the bar: 6 steps are shown and 0.0025 is carried.
void HPresetTransferBar::Report(int32_t done, int32_t total, intptr_t user) {
  auto* bar = reinterpret_cast<HPresetTransferBar*>(user);
  if (!bar || total <= 0 || bar->m_share <= 0.0f) return;
  const float x = bar->m_carry + static_cast<float>(done) / static_cast<float>(total) / bar->m_share;
  const auto steps = static_cast<int32_t>(std::trunc(x * kRange));
  if (steps <= 0) {
    bar->m_carry = x;
    return;
  }
  bar->m_carry = x - static_cast<float>(steps) / kRange;
  bar->Advance(steps);
}

// A larger share makes each report count for less: 2 halves it. The controls stay off until
// EndTransfer, so each call needs its partner on the way out.
void HPresetDataManagerDlg::BeginTransfer(float share, float& carry) {
  m_bar = std::make_unique<HPresetTransferBar>(share, carry);
  m_position = 0;
  SetControlsEnabled(false);
}

void HPresetDataManagerDlg::EndTransfer() {
  m_position = m_bar ? m_bar->Position() : m_position;
  m_bar.reset();
  SetControlsEnabled(true);
}

void HPresetDataManagerDlg::SetControlsEnabled(bool enabled) {
  for (HWidget* w : m_lockable) w->SetEnabled(enabled);
}

// ---------------------------------------------------------------- export

namespace {

void ShowExportFailure(intptr_t answer) {
  switch (answer) {
    case EXPORT_NO_SPACE: ShowErrorBoxUi(Translate("Operation failed. No enough space. Please clean the disk and retry.")); return;
    case EXPORT_WRITE_PROTECTED: ShowErrorBoxUi(Translate("Operation failed. Disk is in write-protect.")); return;
    default: ShowErrorBoxUi(Translate(kSavingFailed)); return;
  }
}

}  // namespace

// Has the receiver write one preset file, by way of the staging folder when the target is on a
// disc. True means the receiver reported no failure; a burn that is then refused shows its own
// message and does not change the answer.
bool SavePresetFile(const std::string& target, int32_t receiver, int32_t mail, int32_t param, HPresetTransferBar& bar) {
  std::string written = target;
  const bool staged = OnDisc(target);
  if (staged) {
    const std::string folder = StagingFolder();
    if (folder.empty()) {
      ShowErrorBoxUi(Translate(kSavingFailed));
      return false;
    }
    // Joined without a separator, so the PresetDataBackupDir setting has to end in a backslash.
    written = folder + "temp.dat";
    HFsObj fs;
    if (fs.IsFileExist(written.c_str()) && !fs.DeleteFile(written.c_str())) {
      ShowErrorBoxUi(Translate(kSavingFailed));
      return false;
    }
  }
  ClearAttributes(written);
  HObject asker;
  const intptr_t answer =
      asker.SendMail(receiver, mail, static_cast<uint16_t>(param), reinterpret_cast<intptr_t>(written.c_str()));
  if (answer == EXPORT_NO_SPACE || answer == EXPORT_WRITE_PROTECTED || answer == EXPORT_FAILED) {
    ShowExportFailure(answer);
    return false;
  }
  bar.Complete();
  if (staged) Burn({{written, target}});
  return true;
}

// Has several preset files written into one folder. A file that fails is noted and the rest go on,
// while a full or write-protected disk ends the loop. The caller must pass a folder that is not
// empty, because its last character is read.
void SavePresetBatch(const std::string& folder, const std::vector<HPresetBatchFile>& files, HPresetPathChooser& chooser,
                     HPresetTransferBar& bar) {
  const bool staged = OnDisc(folder);
  std::string staging;
  if (staged && (staging = StagingFolder()).empty()) {
    ShowErrorBoxUi(Translate(kSavingFailed));
    return;
  }
  const auto count = static_cast<int32_t>(files.size());
  // On the staging folder nobody is asked: whatever lies there under the same name is overwritten.
  // Elsewhere the first existing file brings up the question.
  int32_t remembered = staged ? HPresetPathChooser::YES_TO_ALL : HPresetPathChooser::YES;
  std::vector<std::string> failed;
  HBurnList burn;
  intptr_t stop = 0;
  bool exported = false;
  const std::string separated = folder.back() == '\\' ? folder : folder + "\\";
  for (const HPresetBatchFile& file : files) {
    if (stop != 0) break;
    const std::string path = (staged ? staging : separated) + file.name;
    HFsObj fs;
    // YES and NO hold for one file, so the next existing file asks again; the TO_ALL answers hold
    // for the rest of the batch.
    if (fs.IsFileExist(path.c_str()) && remembered != HPresetPathChooser::YES_TO_ALL &&
        remembered != HPresetPathChooser::NO_TO_ALL) {
      std::string question = path;
      int32_t bits = 0;
      constexpr int32_t kReadOnlyHiddenSystem = 0x07;
      if (fs.GetAttributes(path.c_str(), bits) && (bits & kReadOnlyHiddenSystem) != 0)
        question += std::string("\n") + Translate("File or directory include read-only, hide or system attribute, Continue?");
      remembered = chooser.AskOverwrite(question);
    }
    // Existence is tested again so that NO_TO_ALL passes over existing files only; new names are
    // still written.
    if (fs.IsFileExist(path.c_str()) &&
        (remembered == HPresetPathChooser::NO || remembered == HPresetPathChooser::NO_TO_ALL)) {
      // A skipped file brings no reports, so its even part is added by hand, a quarter of the
      // range with four files, once an earlier file has been written.
      if (exported && count > 0) bar.Advance(HPresetTransferBar::kRange / count);
      continue;
    }
    ClearAttributes(path);
    HObject asker;
    const intptr_t answer =
        asker.SendMail(file.receiver, file.mail, static_cast<uint16_t>(file.param), reinterpret_cast<intptr_t>(path.c_str()));
    if (answer == EXPORT_FAILED) {
      failed.push_back(file.label);
    } else if (answer == EXPORT_NO_SPACE || answer == EXPORT_WRITE_PROTECTED) {
      stop = answer;
    } else {
      exported = true;
      if (staged) burn.push_back({path, separated + file.name});
    }
  }
  // A stop outranks single failures, and both outrank success. When every file was skipped nothing
  // is shown.
  if (stop != 0) {
    ShowExportFailure(stop);
  } else if (!failed.empty()) {
    if (staged) {
      // One failure cancels the whole burn, so the files staged so far are deleted.
      for (const HBurnNode& n : burn) HFsObj().DeleteFile(n.source.c_str());
      ShowErrorBoxUi(Translate(kSavingFailed));
    } else {
      // "A,B" then a line with the verdict.
      std::string text;
      for (const std::string& f : failed) text += (text.empty() ? "" : ",") + f;
      text += "\n";
      text += Translate(kSavingFailed);
      ShowErrorBoxUi(text.c_str());
    }
  } else if (exported) {
    bar.Complete();
    if (staged) Burn(burn);
  }
}

void HPresetDataManagerDlg::OnExportAll() {
  // Only a user allowed to choose the regulation type is asked for it first.
  if (SendMail(LOGIN_MANAGER_ID, SESSION_MAIL_HAS_RIGHT, 0, kLawPermission) != 0) {
    HLawTypeSelectDlg law;
    law.DoModal();
  }
  const std::string path = m_chooser->ChooseFile(false, "Export Data");
  if (path.empty()) return;
  BeginTransfer(2.0f, g_exportCarry);
  SavePresetFile(path, PRESET_MANAGER_ID, MAIL_EXPORT_ALL, 0, *m_bar);
  EndTransfer();
}

void HPresetDataManagerDlg::OnExport() {
  const int32_t n = CountTicked();
  if (n == 0) {
    ShowMessageBoxUi(Translate("Must select one at least ! "), Translate("Warning"));
    return;
  }
  // One category lets the user name the file; several go to a folder under names made from their
  // captions.
  if (n == 1) ExportOneCategory();
  else ExportCategories(n);
}

void HPresetDataManagerDlg::ExportOneCategory() {
  const std::string path = m_chooser->ChooseFile(false, "Export Data");
  if (path.empty()) return;
  BeginTransfer(2.0f, g_exportCarry);
  const Category* c = nullptr;
  for (size_t i = 0; i < 6 && !c; ++i)
    if (m_boxes[i]->GetCheck()) c = &kCategories[i];
  if (c) SavePresetFile(path, c->receiver, c->exportMail, c->transferParam, *m_bar);
  else ShowErrorBoxUi(Translate(kSavingFailed));
  EndTransfer();
}

// Control codes 0x0E to 0x17 and the listed punctuation become underscores, so A/B:C gives A_B_C.
// Spaces stay, and null gives an empty name.
std::string HPresetDataManagerDlg::MakeFileNameText(const char* label) {
  std::string name = label ? label : "";
  for (char& ch : name) {
    const auto c = static_cast<unsigned char>(ch);
    if ((c >= 0x0E && c <= 0x17) || std::string_view("*+,./:;<=>?[\\]").find(ch) != std::string_view::npos) ch = '_';
  }
  return name;
}

void HPresetDataManagerDlg::ExportCategories(int32_t count) {
  const std::string folder = m_chooser->ChooseFolder("Export Data");
  if (folder.empty()) return;
  std::vector<HPresetBatchFile> files;
  for (size_t i = 0; i < 6; ++i) {
    if (!m_boxes[i]->GetCheck()) continue;
    const Category& c = kCategories[i];
    // Name and label both come from the translated caption, so file names follow the interface
    // language; only the name has characters replaced, as the label is for the failure message.
    files.push_back({MakeFileNameText(Translate(c.text)) + ".PSD", Translate(c.text), c.receiver, c.exportMail,
                     c.transferParam});
  }
  // Three ticked categories give a share of 6, so a report from one file moves the bar a third as
  // far as it would in a single export.
  BeginTransfer(2.0f * static_cast<float>(count), g_exportCarry);
  SavePresetBatch(folder, files, *m_chooser, *m_bar);
  EndTransfer();
}

// ---------------------------------------------------------------- import

void HPresetDataManagerDlg::ImportWith(int32_t receiver, int32_t mail, int32_t param, float share) {
  const std::string path = m_chooser->ChooseFile(true, "Load Data");
  if (path.empty()) return;
  BeginTransfer(share, g_importCarry);
  // The receiver gets the path and loads the file itself. Only IMPORT_DONE fills the bar, and an
  // answer without a case here ends without a message.
  switch (SendMail(receiver, mail, static_cast<uint16_t>(param), reinterpret_cast<intptr_t>(path.c_str()))) {
    case IMPORT_NOT_OPENED: ShowErrorBoxUi(Translate("File is not exist ,Loading Failed!")); break;
    case IMPORT_WRONG_FORMAT:
    case IMPORT_WRONG_KIND: ShowErrorBoxUi(Translate("File is not match, loading failed!")); break;
    case IMPORT_UNPACK_FAILED: ShowErrorBoxUi(Translate("File is destoryed, loading failed!")); break;
    case IMPORT_DONE: m_bar->Complete(); break;
    default: break;
  }
  EndTransfer();
}

void HPresetDataManagerDlg::OnImportAll() { ImportWith(PRESET_MANAGER_ID, MAIL_IMPORT_ALL, 0, 1.0f); }

void HPresetDataManagerDlg::OnImport() {
  const int32_t n = m_radios->GetCheckedIndex();
  // The index counts from 1, so 2 is Image Preset at kCategories[1]; nothing is sent for a value
  // outside 1 to 6.
  if (n < 1 || n > 6) return;
  const Category& c = kCategories[n - 1];
  ImportWith(c.receiver, c.importMail, c.transferParam, 1.0f);
}

// --------------------------------------------------------------- factory

void HPresetDataManagerDlg::RestoreFactory(int32_t receiver, int32_t param) {
  const auto p = static_cast<uint16_t>(param);
  // The same mail goes out twice. With data 0 it only finds out whether factory data exists, so
  // the user is not asked to confirm a restore that cannot be done; with data 1 it restores.
  if (SendMail(receiver, MAIL_RESTORE_FACTORY, p, 0) == RESTORE_NO_FACTORY_DATA) {
    ShowErrorBoxUi(Translate("No Factory Data!"));
    return;
  }
  if (!ShowConfirmBoxUi(Translate("This option will cover current data,are you sure continue?"), Translate("Confirm"),
                        Translate("OK"), Translate("Cancel")))
    return;
  SetControlsEnabled(false);
  switch (SendMail(receiver, MAIL_RESTORE_FACTORY, p, 1)) {
    case RESTORE_FAILED: ShowErrorBoxUi(Translate("Restore Factory Failed!")); break;
    case RESTORE_NO_FACTORY_DATA: ShowErrorBoxUi(Translate("No Factory Data!")); break;
    default: break;
  }
  SetControlsEnabled(true);
}

// Parameter 0 stands for everything; the categories use 1 to 5 and 7.
void HPresetDataManagerDlg::OnLoadFactoryAll() { RestoreFactory(PRESET_MANAGER_ID, 0); }

void HPresetDataManagerDlg::OnLoadFactoryCategory() {
  const int32_t n = m_radios->GetCheckedIndex();
  if (n < 1 || n > 6) return;
  // Uses factoryParam, not transferParam: Body Mark Preset sends 4 here but 2 for a file.
  RestoreFactory(kCategories[n - 1].receiver, kCategories[n - 1].factoryParam);
}

HWidget* MakePresetDataManagerPage(HObject* dialog, int32_t pageId, int32_t x, int32_t y) {
  return new HPresetDataManagerDlg(dialog, pageId, x, y);
}
