#pragma once
// "Exam Config", the exam-mode preset panel's second page, kept only by the
// project switch that keeps the removed preset pages: every exam mode with
// its measurement application, renamed, reordered, its presets pasted onto
// another exam mode, and written to and read back from preset files.
#include <cstdint>
#include <string>
#include <vector>

#include "zivudid/application/preset/HExamModeConfigLib.h"
#include "zivudid/application/preset/HPresetDataManagerDlg.h"
#include "zivudid/application/preset/imgpreset/HExamModeNames.h"
#include "zivudid/framework/widgets/HPageCtrl.h"
#include "zivudid/framework/widgets/HStockDialogs.h"

class HButton;
class HListView;
class HModePresetDlg;

// Asks a new name for an exam mode; OK ends it only with a trimmed name of
// allowed characters that no other exam mode has (letter case aside).
class HPresetRenameDlg : public HInputDlg {
 public:
  HPresetRenameDlg(HObject* parent, int32_t id, const char* name, int16_t examMode, std::vector<HExamModeDesc> modes);
  const char* GetClassName() const override { return "HPresetRenameDlg"; }
  void OnOK() override;
  const std::string& GetName() const { return m_name; }

 private:
  int16_t m_examMode;
  std::vector<HExamModeDesc> m_modes;
  std::string m_name;
};

class HPageModeConfig : public HAbstractPage {
 public:
  enum : int32_t {
    kInfo = 0x800e, kList = 0x800f, kRename = 0x8010, kPaste = 0x8011, kCopy = 0x8012,
    kExport = 0x8013, kLoad = 0x8014, kExportAll = 0x8015, kUp = 0x8016, kDown = 0x8017,
  };
  explicit HPageModeConfig(int32_t id) : HAbstractPage(id) {}
  // The application a text of the application column names (-1 none).
  static int32_t ApplicationIndex(const char* text) { return ExamApplicationIndex(text); }
  const char* GetClassName() const override { return "HPageModeConfig"; }
  void CreateContent() override;
  // Leaving the page keeps its rows' names and applications in the working copy.
  void ReleaseContent() override;
  void OnChildMail(HChildMessage& record) override;

  void SetData(HModePresetDlg* panel, ExamModeConfigLib* working);
  // Where files are chosen; the program's dialogs unless a test sets its own.
  void SetPathChooser(HPresetPathChooser* chooser) { m_chooser = chooser ? chooser : &m_dialogs; }

  void Fill();
  void UpdateButtons();
  // The rows' names (a name other than the default one is the user's) and
  // applications into the working configuration.
  void Commit();
  void Rename();
  void Copy();
  void Paste();
  void Move(int32_t step);
  void Export();
  void Load();
  void ExportAll();

  HListView* GetList() const { return m_list; }
  HButton* GetButton(int32_t id) const;
  int16_t GetCurrent() const { return m_current; }
  int16_t GetCopySource() const { return m_copySource; }

  // The file names of "Export All" for exam-mode names in row order: one
  // plain component each, a later name equal to an earlier one (letter case
  // aside) numbered by how many came before it plus one.
  static std::vector<std::string> BatchFileNames(const std::vector<std::string>& names);

 private:
  int32_t SelectedRow() const;
  int16_t SelectedId() const;

  HModePresetDlg* m_panel = nullptr;
  ExamModeConfigLib* m_working = nullptr;  // the panel's
  HListView* m_list = nullptr;
  std::vector<HButton*> m_buttons;
  int16_t m_current = -1;
  int16_t m_copySource = -1;
  int16_t m_copiedApplication = -1;
  HPresetPathDialogs m_dialogs;
  HPresetPathChooser* m_chooser = &m_dialogs;
};
