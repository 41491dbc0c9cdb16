#pragma once
// A folder tree read from the disk lazily: a node lists its folder the first
// time it is expanded. Nodes know their full path by asking their ancestors.
// The patient screens, the demo browser and the file manager select a node
// by path, read the selected node's path and refresh a folder node after
// the disk changed.
#include <cstdint>

#include "zivudid/framework/widgets/HTreeNode.h"
#include "zivudid/framework/widgets/HWidget.h"

class HTreeView;

// Full paths are kept in buffers of this size, cut to one less.
constexpr int32_t kTreePathSize = 256;

// A node of a folder: expandable folders, and plain entries that are not.
class HFolderTreeNode : public HTreeNode {
 public:
  HFolderTreeNode(const char* text, const char* iconName, bool expandable);
  void OnChildNotify(HChildMessage& record) override;
  bool IsLeaf() const override { return !m_expandable; }
  // Expanding a node that was never read reads its folder.
  void SetExpanded(bool expand) override;

  bool IsExpandable() const { return m_expandable; }
  bool IsPopulated() const { return m_populated; }
  void SetPopulated(bool populated) { m_populated = populated; }
  bool IsExpandedFlag() const { return m_expandedFlag; }

 protected:
  // Steps shared by both node classes; false when nothing is to be read.
  bool BeginExpand(bool expand);
  // Adds, through the view, a node per entry that this class lists.
  virtual void AddEntries();

  bool m_expandable;
  bool m_populated = false;
  bool m_expandedFlag = false;
};

// The node of a folder tree that lists sub-folders only.
class HFileTreeNode : public HFolderTreeNode {
 public:
  HFileTreeNode(const char* text, const char* iconName, bool expandable)
      : HFolderTreeNode(text, iconName, expandable) {}
  void SetExpanded(bool expand) override;

 protected:
  void AddEntries() override;
};

class HFileTreeView : public HWidget {
 public:
  HFileTreeView(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
  const char* GetClassName() const override { return "HFileTreeView"; }
  void OnChildMail(HChildMessage& record) override;

  // -1 without a tree view or a path; one trailing backslash is dropped.
  int32_t SetRootPath(const char* path);
  int32_t PopulateNode(HFolderTreeNode* node);
  // 0 when the node of the path (compared without case) was selected.
  int32_t SelectPath(const char* path);
  HTreeNode* GetSelectedNode() const;
  int32_t GetSelectedPath(char* buffer) const;
  // The tree view's expand request: populates when the parameter is 1.
  HChildMessage* OnExpandRequest(HChildMessage* record);
  HTreeView* GetTreeView() const { return m_tree; }

 private:
  HTreeView* m_tree = nullptr;  // in its own scroll view, a child
};

// The node's full path, root text\...\node text, in a buffer of
// kTreePathSize bytes.
void GetNodePath(HTreeNode* node, char* buffer);
// The first node at or below the start whose full path equals the path
// without case; none when nothing matches.
HTreeNode* FindNodeByPath(HTreeNode* start, const char* path);
// Reads the node of the path anew, keeping it expanded or collapsed.
void RefreshFolderNode(HTreeNode* start, const char* path);
HTreeNode* FindChildByName(const char* name, HTreeNode* parent);
bool NodeNameEquals(HTreeNode* node, const char* name);
bool IsExpanded(HTreeNode* node);
bool NeedsPopulate(HTreeNode* node);
void SetPopulated(HTreeNode* node, bool populated);
