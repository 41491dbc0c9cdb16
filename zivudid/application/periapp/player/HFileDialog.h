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

#include "zivudid/framework/widgets/HBaseDialog.h"

class HComboBox;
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
  // letters of drives not to offer (null or empty offers every mounted drive).
  HFileDialog(int32_t id, int32_t x, int32_t y, bool load, const char* filters, const char* startFolder,
              const char* hiddenDrives);
  ~HFileDialog() override;
  const char* GetClassName() const override { return "HFileDialog"; }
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
  HComboBox* GetDriveBox() const { return m_driveBox; }
  HComboBox* GetFilterBox() const { return m_filterBox; }
  HEditBox* GetNameBox() const { return m_nameBox; }

  // The type filter list as the dialog reads it: at most 9 entries of at
  // most 8 letters or digits, upper-cased; it stops at the first entry that
  // is anything else. Saving leaves out "ALL".
  static std::vector<std::string> ParseFilters(const char* filters, bool load);

 private:
  // Lists the folder into both lists; false (lists unchanged) when it cannot.
  bool ShowFolder(const std::string& folder);
  void EnterRow(int32_t row);
  void TakeFileRow(int32_t row);
  void ChooseDrive();
  void ChooseFilter();
  void WriteStatus();
  bool IsListedFile(const std::string& name) const;

  bool m_load;
  bool m_valid = false;
  std::string m_folder;
  std::string m_filter;  // empty: every type
  std::vector<std::string> m_filters;
  std::string m_drives;
  std::string m_name;
  std::vector<std::string> m_folders;  // the folder rows, as listed
  std::vector<std::string> m_files;    // the file rows, as listed
  HComboBox* m_driveBox = nullptr;
  HComboBox* m_filterBox = nullptr;
  HEditBox* m_nameBox = nullptr;
  HLabel* m_folderLabel = nullptr;
  HLabel* m_folderCount = nullptr;
  HLabel* m_fileCount = nullptr;
  HListView* m_folderList = nullptr;
  HListView* m_fileList = nullptr;
};
