#pragma once
// "Reprise" settings: how the demo loop plays (repeated or once, seconds a
// file stays on screen) and what it plays, the demo folder or a list of the
// user's own files and folders kept in the play list file. "Browse Manager"
// leads to the demo folder manager, which fills the demo folder.
#include <cstdint>
#include <string>
#include <vector>

#include "zivudid/framework/widgets/HBaseDialog.h"

class HButton;
class HEditText;
class HGroupBox;
class HListView;

// What the demo loop was last told, for the whole run (not saved).
struct HDemoSettings {
  static constexpr int32_t kRepeat = 1, kNoRepeat = 2;
  static constexpr int32_t kMinInterval = 1, kMaxInterval = 500;
  int32_t repetitionMode = kRepeat;
  uint8_t repeat = 1;
  uint8_t defaultList = 1;  // 1: the demo folder, 0: the custom list
  int32_t interval = 5;     // seconds
};
HDemoSettings& DemoSettings();

// The configured folders and files, with the defaults the dialogs use when
// a key is missing.
std::string DemoFolderPath();
std::string DemoPlayListPath();

// The play list file: one path a line, each closed by LF. Reading keeps
// what stands before the last LF (a last line without one is lost) and
// leaves CRs in the paths; false when the file is missing or empty.
bool ReadPlayListFile(const std::string& path, std::vector<std::string>& entries);
// Creates the missing folders first; false when the file cannot be written.
bool WritePlayListFile(const std::string& path, const std::vector<std::string>& entries);

class HShowcastPlayDlg : public HBaseDialog {
 public:
  static constexpr int32_t kId = 1413;
  enum ControlId : int32_t {
    kContentGroup = 32773,
    kListChoice = 32779,
    kDefaultRadio = 32780,
    kCustomRadio = 32781,
    kList = 32778,
    kBrowseManagerButton = 32782,
    kAddFileButton = 32774,
    kAddCatalogButton = 32775,
    kDeleteButton = 32776,
    kClearButton = 32777,
    kModeGroup = 32783,
    kIntervalLabel = 32785,
    kIntervalEdit = 32786,
    kSecondsLabel = 32784,
    kOptionGroup = 0x8000,
    kRepeatRadio = 32770,
    kNoRepeatRadio = 32769,
    kStartButton = 32771,
    kExitButton = 32772,
  };
  static constexpr char kMediaTypes[] = "ALL|BMP|JPG|AVI|MFR|SFR|DCM|TIF|";

  HShowcastPlayDlg(int32_t x, int32_t y, int32_t width, int32_t height);
  ~HShowcastPlayDlg() override;
  const char* GetClassName() const override { return "HShowcastPlayDlg"; }
  // The dialog while one lives (its id is not unique among all widgets).
  static HShowcastPlayDlg* Current();
  void OnMail(HMessage& record) override;
  void OnChildMail(HChildMessage& record) override;
  void Show() override;
  void Hide() override;
  // "Start" and "Exit".
  void OnOK() override { OnStart(); }
  void OnCancel() override { OnExit(); }

  void OnStart();
  void OnExit();
  void OnAddFile();
  void OnAddCatalog();
  void OnDelete();
  void OnClear();
  void OnBrowseManager();
  // The interval text brought into 1 to 500 once typing ends.
  void CheckInterval();
  void SetIntervalText(int32_t value);

  // What "Start" plays: the demo folder, or the custom list.
  const std::vector<std::string>& GetPlayEntries();
  int32_t GetStartRow() const { return m_startRow; }
  const std::vector<std::string>& GetCustomList() const { return m_custom; }
  // The choosers' start folder when it is a plain "X:" or "X:\..." path
  // without dots; empty otherwise (the chooser starts where it likes).
  std::string GetBrowseFolder() const;
  // "C" and every optical drive D to Z.
  static std::string MakeDriveMask();
  HListView* GetList() const { return m_list; }
  HEditText* GetIntervalEdit() const { return m_intervalEdit; }
  HGroupBox* GetListChoice() const { return m_listChoice; }
  HGroupBox* GetOptionGroup() const { return m_option; }

 private:
  void FillList();
  void LoadPlayList();
  void SavePlayList();
  void ChooseCustom();
  void SetDefaultList(bool on);
  void SetRepetition(int32_t position);
  int32_t IntervalValue() const;

  std::string m_browseFolder;
  std::vector<std::string> m_custom;
  std::vector<std::string> m_defaults;
  int32_t m_startRow = -1;
  std::string m_excluded;
  HGroupBox* m_listChoice = nullptr;
  HGroupBox* m_option = nullptr;
  HListView* m_list = nullptr;
  HEditText* m_intervalEdit = nullptr;
  HButton* m_start = nullptr;
  HButton* m_delete = nullptr;
  HButton* m_clear = nullptr;
  bool m_subscribed = false;
};
