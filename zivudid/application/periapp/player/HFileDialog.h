#pragma once
// The file dialog of the file manager: a drive chooser, the folders and the
// files of the current folder (the files by the type filter), the name box,
// OK and Cancel. It only ever walks the drives it offers and the folders it
// listed, and the path it gives back names a file of the folder it shows: a
// listed file when loading, a plain checked name when saving. Whatever the
// user picks therefore stays inside the drive tree the dialog offers.
#include <cstdint>
#include <string>
#include <vector>

#include <memory>

#include "zivudid/application/periapp/player/HDrvComboBox.h"
#include "zivudid/framework/widgets/HBaseDialog.h"

class DialogLayout;

class HButton;
class HComboBox;

class HFileOperator;
class HFilesListView;
class HFolderListView;
class HEditBox;
class HLabel;
class HListView;

class HFileDialog : public HBaseDialog {
 public:
  enum ControlId : int32_t {
    kFilterBox = 32769,
    kNameBox = 32771,
    kDriveBox = 32772,
    kFolderLabel = 32776,
    kFolderCount = 32777,
    kFolderList = 32783,
    kFileList = 32784,
    kFileCount = 32785,
  };
  static constexpr size_t kMaxPath = 255;

  // filters: extension entries joined by '|' ("BMP|JPG"; null means "ALL");
  // startFolder: "X:\..." or null for the first drive offered; hiddenDrives:
  // letters of drives not to offer (null: the drives start-up hides; empty
  // offers every mounted drive).
  HFileDialog(int32_t id, int32_t x, int32_t y, bool load, const char* filters, const char* startFolder,
              const char* hiddenDrives);
  ~HFileDialog() override;
  const char* GetClassName() const override { return "HFileDialog"; }
  void OnMail(HMessage& record) override;
  void OnChildMail(HChildMessage& record) override;
  void OnOK() override;

  // The current folder, a backslash and the file name; empty when the
  // folder could not be listed.
  std::string GetFilePathName() const;
  const std::string& GetCurrentFolder() const { return m_folder; }
  const std::string& GetFilter() const { return m_filter; }
  const std::vector<std::string>& GetFilters() const { return m_filters; }
  const std::string& GetDrives() const { return m_drives; }
  const std::vector<std::string>& GetFolderRows() const { return m_folders; }
  const std::vector<std::string>& GetFileRows() const { return m_files; }
  HListView* GetFolderList() const { return m_folderList; }
  HListView* GetFileList() const { return m_fileList; }
  // How the dialog built its controls, and the controls it made.
  const DialogLayout& GetLayout() const { return *m_layout; }
  HDrvComboBox* GetDriveBox() const { return m_driveBox; }
  HComboBox* GetFilterBox() const { return m_filterBox; }
  HEditBox* GetNameBox() const { return m_nameBox; }
  // A command button by its id (New 0x4013, Delete 0x4014, Rename 0x4018 ...).
  HButton* GetCommandButton(int32_t id) const;
  HFileOperator* GetOperator() const { return m_operator.get(); }

  // The type filter list as the dialog reads it: at most 9 entries of at
  // most 8 letters or digits, upper-cased; it stops at the first entry that
  // is anything else. Saving leaves out "ALL".
  static std::vector<std::string> ParseFilters(const char* filters, bool load);

 protected:
  // The disk manager's layout (no name box and type filter, the file
  // operations on a row of buttons under the drive) and the browse
  // dialog's (several files, a type filter, no file operations).
  enum class Layout { kDisk, kBrowse };
  HFileDialog(Layout layout, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height, const char* startFolder,
              const char* hiddenDrives, const char* filters);
  // Enables the file operations, then lets a derived dialog adjust them.
  virtual void SetOpButtonsEnabled(bool enabled);
  bool IsFolderValid() const { return m_valid; }
  const std::string& GetTakenName() const { return m_name; }
  void RunCommand(int32_t buttonId);
  std::vector<HButton*> m_commands;

 private:
  struct ButtonRow {
    int32_t id, x, y, w, h;
    const char* text;
  };
  void CreateButtons(const ButtonRow* rows, size_t count);
  void Start(const char* filters, const char* startFolder, const char* hiddenDrives);
  // Lists the folder into both lists; false (lists unchanged) when it cannot.
  bool ShowFolder(const std::string& folder);
  // The rows' names as the views listed them.
  void TakeRows();
  void EnterRow(int32_t row);
  void TakeFileRow(int32_t row);
  void ChooseDrive();
  void ChooseFilter();
  void WriteStatus();
  void UpdateCommands();
  void DrivesChanged();
  bool IsListedFile(const std::string& name) const;

  bool m_load;
  bool m_valid = false;
  std::string m_folder;
  std::string m_filter;  // empty: every type
  std::vector<std::string> m_filters;
  std::string m_drives;
  std::string m_mask;  // the drives this dialog hides
  std::string m_name;
  std::vector<std::string> m_folders;  // the folder rows, as listed
  std::vector<std::string> m_files;    // the file rows, as listed
  HDrvComboBox* m_driveBox = nullptr;
  std::unique_ptr<DialogLayout> m_layout;
  HComboBox* m_filterBox = nullptr;
  HEditBox* m_nameBox = nullptr;
  HLabel* m_folderLabel = nullptr;
  HLabel* m_folderCount = nullptr;
  HLabel* m_fileCount = nullptr;
  HListView* m_folderList = nullptr;
  HListView* m_fileList = nullptr;
  HLabel* m_kindLabel = nullptr;
  std::unique_ptr<HFileOperator> m_operator;
  std::unique_ptr<HFolderListView> m_folderView;
  std::unique_ptr<HFilesListView> m_fileView;
};
