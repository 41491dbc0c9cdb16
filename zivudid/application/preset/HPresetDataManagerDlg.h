#pragma once
// The "Manage Settings" page of the Setup screen (object 869): saves all
// presets or chosen categories to files, loads them back and restores the
// factory presets. It keeps no preset data: every operation is a mail to the
// preset manager or the exam-mode manager, and the page shows the answer.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "zivudid/application/preset/keypresets/HPresetPackage.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"

class HCheckBox;
class HGroupBox;
class HProgressDlg;

enum HPresetDataManagerIds : int32_t {
  PDM_SPLIT = 32768,
  PDM_EXPORT_ALL = 32769,
  PDM_IMPORT_ALL = 32770,
  PDM_LOAD_FACTORY_ALL = 32771,
  PDM_EXPORT_GROUP = 32772,
  PDM_EXPORT = 32773,
  PDM_EXPORT_BOXES = 32774,
  PDM_SELECT_ALL = 32781,
  PDM_IMPORT_GROUP = 32782,
  PDM_LOAD_FACTORY = 32783,
  PDM_IMPORT = 32784,
  PDM_IMPORT_RADIOS = 32785,
  PDM_HELP_LABEL = 32792,
  PDM_HELP_TEXT = 32793,
};

// Where the page's files come from and go to, and the overwrite question.
// The program asks the user; tests answer for them.
class HPresetPathChooser {
 public:
  // Answers of the overwrite question.
  enum Overwrite : int32_t { YES = 0, YES_TO_ALL = 1, NO = 2, NO_TO_ALL = 3 };
  virtual ~HPresetPathChooser() = default;
  // A file to save to or load from; empty when cancelled.
  virtual std::string ChooseFile(bool load, const char* title) = 0;
  // The same for files of another type (an extension such as "OBI").
  virtual std::string ChooseFileOfType(bool load, const char* title, const char*) { return ChooseFile(load, title); }
  // A folder without a trailing backslash; empty when cancelled.
  virtual std::string ChooseFolder(const char* title) = 0;
  virtual int32_t AskOverwrite(const std::string& question) = 0;
};

// Asks with the chooser the program installed (its file and folder
// dialogs), else with a small path dialog; overwriting with the
// confirmation box.
class HPresetPathDialogs : public HPresetPathChooser {
 public:
  std::string ChooseFile(bool load, const char* title) override;
  std::string ChooseFileOfType(bool load, const char* title, const char* type) override;
  std::string ChooseFolder(const char* title) override;
  int32_t AskOverwrite(const std::string& question) override;
};

// The file and folder pickers every preset page asks; null goes back to the
// typed path. The program installs its dialogs here at start.
void SetPresetPathPickers(HPresetPathChooser* pickers);

// Whether a path lies on an optical disc drive, whose files go out through
// the staging folder and a burn job.
bool IsPresetDiscPath(const std::string& path);
// The disc staging folder ("PresetDataBackupDir", with its separator),
// created; empty when it is not set or cannot be made.
std::string PresetStagingFolder();

// A running transfer's "Please wait..." bar of 5000 steps. Both managers
// report to it while it lives: each report moves done / total / share of the
// bar, the part below a whole step carried to the next report.
class HPresetTransferBar {
 public:
  static constexpr int32_t kRange = 5000;
  HPresetTransferBar(float share, float& carry);
  ~HPresetTransferBar();
  HPresetTransferBar(const HPresetTransferBar&) = delete;
  HPresetTransferBar& operator=(const HPresetTransferBar&) = delete;
  void Advance(int32_t steps);
  void Complete() { Advance(kRange); }
  int32_t Position() const { return m_position; }

 private:
  static void Report(int32_t done, int32_t total, intptr_t user);
  HProgressDlg* m_dialog;
  PresetProgressCallback m_record;
  float m_share;
  float& m_carry;
  int32_t m_position = 0;
};

// Writes one preset file with an export mail (its parameter, the target path
// as data); a disc target is written to the staging folder's "temp.dat" and
// burnt under the chosen name. Failures are shown; true when written.
bool SavePresetFile(const std::string& target, int32_t receiver, int32_t mail, int32_t param, HPresetTransferBar& bar);

// One file of a batch written into a folder: its name with the extension,
// the text a failure names, and the export mail that writes it.
struct HPresetBatchFile {
  std::string name;
  std::string label;
  int32_t receiver, mail, param;
};
// Writes the files into the folder, asking the overwrite question for each
// file that is there until the user answers for all of them (a disc folder:
// staged, and never asked); stops at a full or write-protected target.
// Failures are shown.
void SavePresetBatch(const std::string& folder, const std::vector<HPresetBatchFile>& files, HPresetPathChooser& chooser,
                     HPresetTransferBar& bar);

class HPresetDataManagerDlg : public HPanelCtrl {
 public:
  static constexpr int32_t kWidth = 824, kHeight = 738;
  static constexpr int32_t kProgressRange = 5000;

  struct Category {
    const char* text;
    int32_t boxId, receiver, importMail, exportMail, transferParam, factoryParam;
  };
  static const Category kCategories[6];

  HPresetDataManagerDlg(HObject* parent, int32_t id, int32_t x, int32_t y);
  ~HPresetDataManagerDlg() override;
  const char* GetClassName() const override { return "HPresetDataManagerDlg"; }
  void OnChildMail(HChildMessage& record) override;

  void OnExportAll();
  void OnImportAll();
  void OnExport();
  void OnImport();
  void OnLoadFactoryAll();
  void OnLoadFactoryCategory();

  // The chooser the page asks; the page keeps its own by default.
  void SetPathChooser(HPresetPathChooser* chooser) { m_chooser = chooser; }
  HCheckBox* GetCategoryBox(int32_t index) const { return m_boxes[static_cast<size_t>(index)]; }
  HCheckBox* GetSelectAll() const { return m_selectAll; }
  HGroupBox* GetImportChoice() const { return m_radios; }
  bool IsTransferring() const { return m_bar != nullptr; }
  int32_t GetProgressPosition() const { return m_position; }

  // A category's label as a file name: characters that may not stand in one become "_".
  static std::string MakeFileNameText(const char* label);

 private:
  void Build();
  void BeginTransfer(float share, float& carry);
  void EndTransfer();
  void SetControlsEnabled(bool enabled);
  int32_t CountTicked() const;
  void ExportOneCategory();
  void ExportCategories(int32_t count);
  void ImportWith(int32_t receiver, int32_t mail, int32_t param, float share);
  void RestoreFactory(int32_t receiver, int32_t param);

  std::vector<HCheckBox*> m_boxes;
  HCheckBox* m_selectAll = nullptr;
  HGroupBox* m_radios = nullptr;
  std::vector<HWidget*> m_lockable;  // disabled while a transfer runs
  std::unique_ptr<HPresetTransferBar> m_bar;
  int32_t m_position = 0;  // where the last transfer's bar stood
  HPresetPathDialogs m_dialogs;
  HPresetPathChooser* m_chooser = &m_dialogs;
};

// The Setup page factory of the backup page.
HWidget* MakePresetDataManagerPage(HObject* dialog, int32_t pageId, int32_t x, int32_t y);
