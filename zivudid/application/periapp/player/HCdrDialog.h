#pragma once
// The disc backup ("Burn"): files and folders of a drive collected into a
// burn list against the disc's usable space, then handed to the burn
// manager as one backup job. Folders nested six levels deep do not go onto
// a disc, nor more than the disc holds.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "zivudid/framework/widgets/HBaseDialog.h"

class DialogLayout;

class HComboBox;
class HEditBox;
class HFileTreeView;
class HFolderTreeView;
class HLabel;
class HListView;

class HCdrDialog : public HBaseDialog {
 public:
  enum ControlId : int32_t {
    kBurnList = 32771,
    kTree = 32772,
    kDriveBox = 32777,
    kTotalBox = 32779,
    kUsedBox = 32782,
    kFreeBox = 32786,
  };
  enum ButtonId : int32_t {
    kRemoveButton = 0x4004,
    kAddButton = 0x4005,
    kRemoveAllButton = 0x4007,
    kBackupButton = 0x401E,
    kEraseButton = 0x401F,
  };
  static constexpr int32_t kMaxDepth = 6;

  HCdrDialog(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height, const char* startFolder);
  ~HCdrDialog() override;
  const char* GetClassName() const override { return "HCdrDialog"; }
  void OnMail(HMessage& record) override;
  void OnChildMail(HChildMessage& record) override;

  // Adds a file or folder of the current drive to the burn list (what ">"
  // does with the selected node); false with its message when refused.
  bool AddPath(const std::string& path);
  // The burn list handed to the burn manager ("Backup"); false with the
  // message when it is empty or refused.
  bool Backup();
  std::vector<std::string> GetBurnRows() const;
  int32_t GetUsableMb() const { return m_usableMb; }
  int32_t GetUsedMb() const;
  int32_t GetRemainingMb() const;
  HFileTreeView* GetTree() const { return m_tree; }
  HListView* GetBurnList() const { return m_burnList; }
  HComboBox* GetDriveBox() const { return m_driveBox; }
  const DialogLayout& GetLayout() const { return *m_layout; }
  const std::string& GetDrive() const { return m_drive; }

 private:
  void ReadDiscSpace();
  void UpdateUsed();
  void UpdateButtons();
  void ChooseDrive();
  // Drives came or went: the chooser lists the source drives anew; when the
  // shown drive went, the tree shows the first drive left (none: empty).
  void DrivesChanged();
  // The disc's room read again, and what may be added with it.
  void OnDiscChanged();
  // False (the tree on the failed drive) when the drive cannot be listed.
  bool ShowTree(const std::string& drive);
  void RemoveSelected(bool all);
  void EraseDisc();
  double UsedKb() const;

  std::string m_drive;
  std::string m_drives;
  int32_t m_totalMb = 0;
  int32_t m_usableMb = 0;
  std::vector<double> m_sizes;  // KiB of each burn-list row
  HComboBox* m_driveBox = nullptr;
  HLabel* m_kindLabel = nullptr;
  HFileTreeView* m_tree = nullptr;
  // Lists the chosen drive into the tree: its folders and files.
  std::unique_ptr<HFolderTreeView> m_folderView;
  std::unique_ptr<DialogLayout> m_layout;
  HListView* m_burnList = nullptr;
  HEditBox* m_total = nullptr;
  HEditBox* m_used = nullptr;
  HEditBox* m_free = nullptr;
  std::vector<HWidget*> m_buttons;
};
