#pragma once
// Picks the shared directory of a network storage service: the server's
// shares first; opening one maps it to a free drive letter for as long as
// the dialog is inside it, and its folders are walked, made, deleted and
// renamed as in the file dialogs. OK gives the share and the folders, each
// after a "\".
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "zivudid/framework/widgets/HBaseDialog.h"

class HFileOpHelper;
class HLabel;
class HListView;
class HNetDiskConnection;

class HNetDiskBrowseDlg : public HBaseDialog {
 public:
  enum ControlId : int32_t {
    kPathLabel = 0x8000,
    kPathValue = 0x8002,
    kDirectoriesLabel = 0x8003,
    kDirectories = 0x8009,
    kFiles = 0x800A,
    kFilesLabel = 0x800B,
    kDestinationValue = 0x800D,
    kNew = 0x4013,
    kDelete = 0x4014,
    kRename = 0x4018,
  };
  static constexpr size_t kMaxPath = 255;

  HNetDiskBrowseDlg(int32_t id, int32_t x, int32_t y, HNetDiskConnection& connection);
  ~HNetDiskBrowseDlg() override;
  const char* GetClassName() const override { return "HNetDiskBrowseDlg"; }
  void OnChildMail(HChildMessage& record) override;
  void OnOK() override;

  // The chosen path after OK; none (false) inside a share whose folder
  // could not be listed.
  bool GetChosenPath(std::string& path) const;
  int32_t Depth() const { return m_depth; }
  char DriveLetter() const { return m_drive; }
  const std::string& Path() const { return m_path; }
  const std::string& LocalFolder() const { return m_local; }
  HListView* Directories() const { return m_dirs; }
  HListView* Files() const { return m_files; }
  void OpenEntry();

  // Runs the dialog on the connection (the storage page's browser).
  static bool Browse(HNetDiskConnection& connection, std::string& chosenPath);

 private:
  void ShowShares();
  void RefreshLabels();
  bool ListLocal(const std::string& folder);
  void LeaveShare();
  void RunFileOperation(int32_t buttonId);
  // The single selected share's name; empty without one.
  std::string SelectedShare() const;

  HNetDiskConnection& m_connection;
  std::unique_ptr<HFileOpHelper> m_operations;
  std::vector<std::string> m_shares, m_folderRows, m_fileRows;
  std::string m_path, m_local;
  bool m_valid = false;
  char m_drive = 0;
  int32_t m_depth = 0;
  HLabel* m_destination = nullptr;
  HLabel* m_pathValue = nullptr;
  HLabel* m_dirsLabel = nullptr;
  HLabel* m_filesLabel = nullptr;
  HListView* m_dirs = nullptr;
  HListView* m_files = nullptr;
};
