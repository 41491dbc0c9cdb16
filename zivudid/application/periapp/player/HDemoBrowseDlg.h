#pragma once
// "Demo Browse": the demo folder manager. Pictures and clips picked in the
// tree of a source drive are copied into the demo folder (">"); the demo
// folder's files, its sub-folders' included, are listed by name and deleted
// from it ("<" the selected ones, "<<" all of them).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "zivudid/framework/widgets/HBaseDialog.h"

class HButton;
class HDrvComboBox;
class HFileTreeView;
class HFolderTreeView;
class HListView;
class HTreeNode;

class HDemoBrowseDlg : public HBaseDialog {
 public:
  static constexpr int32_t kId = 1416;
  enum ControlId : int32_t {
    kSourceLabel = 0x8000,
    kDriveBox = 32769,
    kContentsLabel = 32770,
    kAddButton = 32771,
    kDeleteSelectedButton = 32772,
    kDeleteAllButton = 32773,
    kOkButton = 32774,
    kTree = 32775,
    kDemoList = 32776,
  };

  // sourcePath: where the tree starts ("E:\"); excluded: drive letters the
  // chooser does not offer.
  HDemoBrowseDlg(int32_t x, int32_t y, int32_t width, int32_t height, const char* sourcePath, const char* excluded);
  ~HDemoBrowseDlg() override;
  const char* GetClassName() const override { return "HDemoBrowseDlg"; }
  void OnChildMail(HChildMessage& record) override;

  // ">": the selected node's media files into the demo folder.
  void OnAdd();
  void OnDeleteSelected();
  void OnDeleteAll();
  // The demo folder's names listed again.
  void RefreshList();

  const std::string& GetDemoFolder() const { return m_demoFolder; }
  const std::vector<std::string>& GetDemoNames() const { return m_demoNames; }
  const std::string& GetSourcePath() const { return m_sourcePath; }
  HFileTreeView* GetTree() const { return m_tree; }
  HListView* GetDemoList() const { return m_list; }
  HDrvComboBox* GetDriveBox() const { return m_driveBox; }
  HButton* GetButton(int32_t id) const;

 private:
  void Delete(bool all);
  // The files a tree path gives: a folder's media files, or the file itself
  // when it is of a listed type and has a plain name.
  bool Collect(const std::string& path, bool& folder);
  bool ShowTree(const std::string& drive);
  void ChooseDrive();
  void DrivesChanged();
  void NodeSelected();
  void UpdateButtons();
  void RefreshDemoNode();

  HFileTreeView* m_tree = nullptr;
  std::unique_ptr<HFolderTreeView> m_treeView;
  HTreeNode* m_selected = nullptr;
  std::string m_sourcePath;
  std::string m_drive;
  int32_t m_lastIndex = -1;
  std::vector<std::string> m_sources;
  std::vector<std::string> m_demoNames;
  std::vector<std::string> m_types;
  std::string m_demoFolder;
  HDrvComboBox* m_driveBox = nullptr;
  HListView* m_list = nullptr;
  HButton* m_add = nullptr;
  HButton* m_deleteSelected = nullptr;
  HButton* m_deleteAll = nullptr;
};
