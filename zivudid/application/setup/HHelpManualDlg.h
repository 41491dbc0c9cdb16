#pragma once
// The help manual's browser: the chapters in a tree on the left, the page
// picture on the right, Exit, PageUp and PageDown with the page number
// between them. The manual is the folder "MANUAL_EN" (or "MANUAL_CH" for
// Chinese) in the program's folder; without one, or without a page in it,
// the browser does not open. The help key then shows the short manual the
// program ships, as a text page; without that either, the user is told.
#include <cstdint>
#include <memory>
#include <string>

#include "zivudid/application/setup/HManualInfoList.h"
#include "zivudid/framework/widgets/HBaseDialog.h"
#include "zivudid/framework/widgets/HTreeNode.h"

class HAbstractFullScreen;
class HButton;
class HImage;
class HLabel;
class HTreeView;

// A chapter's node, with the chapter's position in the contents.
class HTreeNodeforManual : public HTreeNode {
 public:
  HTreeNodeforManual(HTreeNode* parent, const char* text, HManualInfoList::Position position)
      : HTreeNode(parent, text, nullptr, false), m_position(position) {}
  HManualInfoList::Position GetPosition() const { return m_position; }

 private:
  HManualInfoList::Position m_position;
};

enum HHelpManualIds : int32_t {
  HELP_TREE = 0x8001,
  HELP_EXIT = 0x8002,
  HELP_PAGE_UP = 0x8003,
  HELP_PAGE_DOWN = 0x8004,
  HELP_PAGE_LABEL = 0x8005,
  HELP_PAGE_VIEW_ID = 0x4356,
};

class HHelpManualTreeDlg : public HBaseDialog {
 public:
  static constexpr int32_t kId = 953;
  HHelpManualTreeDlg(HObject* screen, int32_t id);
  ~HHelpManualTreeDlg() override;
  const char* GetClassName() const override { return "HHelpManualTreeDlg"; }
  void OnMail(HMessage& record) override;
  void OnChildMail(HChildMessage& record) override;
  void OnKey(HMessage& record) override;
  // The manual was found and has pages: the openers run the dialog.
  bool ShouldShow() const { return m_show; }
  const HManualInfoList* GetContents() const { return m_contents.get(); }
  HTreeView* GetTree() const { return m_tree; }
  HLabel* GetPageLabel() const { return m_label; }
  HButton* GetPageUp() const { return m_pageUp; }
  HButton* GetPageDown() const { return m_pageDown; }
  HAbstractFullScreen* GetPageView() const { return m_view; }
  void ShowNode(HTreeNode* node);
  void Turn(bool forward);

 private:
  void CreateControls();
  void LoadManual();
  void BuildTree();
  void ShowCurrentPage();
  void OnPictureLoaded(const HImage* picture);
  HTreeView* m_tree = nullptr;
  HButton* m_exit = nullptr;
  HButton* m_pageUp = nullptr;
  HButton* m_pageDown = nullptr;
  HLabel* m_label = nullptr;
  std::unique_ptr<HManualInfoList> m_contents;
  HTreeNodeforManual* m_root = nullptr;
  HAbstractFullScreen* m_view = nullptr;
  // The page view shows these pixels in place: the browser keeps its copy.
  std::unique_ptr<HImage> m_picture;
  bool m_show = false;
};

// Opens the browser modally when the manual is there (the help item and
// the Setup tree's entry).
void OpenHelpManual();
// The help item and its opener in the UI centre.
void RegisterHelpManualItem();
