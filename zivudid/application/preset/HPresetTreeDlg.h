#pragma once
// The Setup screen (object 944): a tree of Setup entries on the left and the
// page area to its right. Choosing an entry closes the shown page (offering
// to save it) and posts the entry's function item, so that the component
// owning the page opens it; the dialog itself keeps no settings. It lives as
// long as Setup lasts and ends Setup when it goes.
#include <cstdint>

#include "zivudid/framework/widgets/HBaseDialog.h"

class HTreeNode;
class HTreeNodeForPreset;
class HTreeView;

constexpr int32_t kSetupTreeViewId = 0x8000;

class HPresetTreeDlg : public HBaseDialog {
 public:
  static constexpr int32_t kWidth = 1024, kHeight = 768, kTreeWidth = 200;

  HPresetTreeDlg(HObject* screen, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
  ~HPresetTreeDlg() override;
  const char* GetClassName() const override { return "HPresetTreeDlg"; }

  void OnMail(HMessage& record) override;
  void OnChildMail(HChildMessage& record) override;
  void OpenEntry(const HTreeNodeForPreset* entry);

  HTreeView* GetTreeView() const { return m_tree; }
  HTreeNode* GetRoot() const { return m_root; }
  bool IsBatchUpdateShown() const { return m_batchUpdate; }

 private:
  void BuildTree();
  void ResetFirstRow();
  void LeaveSetup();

  HTreeView* m_tree = nullptr;
  HTreeNode* m_root = nullptr;
  bool m_batchUpdate = false;
};

// The preset manager's Setup runner: makes the Setup screen and runs it
// modally; the caller deletes it once the loop has returned.
HObject* RunSetupTreeDialog();
// Start-up: the Setup entries' function items and the runner.
void InstallSetupTree();
