#pragma once
// The folder dialog: a drive chooser and the folders of the current folder.
// OK gives the current folder, or the highlighted sub-folder of it; like the
// file dialog it only walks the drives it offers and the folders it listed.
#include <cstdint>
#include <string>
#include <memory>
#include <vector>

#include "zivudid/application/periapp/player/HDrvComboBox.h"
#include "zivudid/framework/widgets/HBaseDialog.h"

class DialogLayout;

class HComboBox;
class HFolderListView;

class HLabel;
class HListView;

class HDirSelDialog : public HBaseDialog {
 public:
  enum ControlId : int32_t {
    kKindLabel = 0x8000,
    kFolderLabel = 32772,
    kDriveBox = 32773,
    kFolderList = 32775,
  };

  // startFolder: "X:\..." or null for the first drive offered; hiddenDrives:
  // letters of drives not to offer (null: the drives start-up hides; empty
  // offers every mounted drive).
  HDirSelDialog(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height, const char* startFolder,
                const char* hiddenDrives);
  ~HDirSelDialog() override;
  const char* GetClassName() const override { return "HDirSelDialog"; }
  void OnMail(HMessage& record) override;
  void OnChildMail(HChildMessage& record) override;
  void OnOK() override;

  // The chosen folder without a trailing backslash; empty when the folder
  // could not be listed.
  std::string GetSelectedPath() const;
  const std::string& GetCurrentFolder() const { return m_folder; }
  const std::string& GetDrives() const { return m_drives; }
  const std::vector<std::string>& GetFolderRows() const { return m_folders; }
  HDrvComboBox* GetDriveBox() const { return m_driveBox; }
  HListView* GetFolderList() const { return m_folderList; }
  const DialogLayout& GetLayout() const { return *m_layout; }

 private:
  bool ShowFolder(const std::string& folder);
  void EnterRow(int32_t row);
  void ChooseDrive();
  void DrivesChanged();
  void WriteStatus();

  bool m_valid = false;
  std::string m_folder;
  std::string m_chosen;
  std::string m_drives;
  std::string m_mask;  // the drives this dialog hides
  std::vector<std::string> m_folders;
  HDrvComboBox* m_driveBox = nullptr;
  HLabel* m_kindLabel = nullptr;
  HLabel* m_folderLabel = nullptr;
  HListView* m_folderList = nullptr;
  std::unique_ptr<HFolderListView> m_folderView;
  std::unique_ptr<DialogLayout> m_layout;
};
