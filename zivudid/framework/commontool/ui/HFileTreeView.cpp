#include "zivudid/framework/commontool/ui/HFileTreeView.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "zivudid/framework/commontool/tasks/HFileTool.h"
#include "zivudid/framework/commontool/HStringUtil.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HTreeView.h"
#include "zivudid/framework/widgets/HTreeViewMail.h"
#include "zivudid/peripheral/file/HFileText.h"

namespace {

constexpr int32_t kTreeNotifyNodePath = 70;
constexpr int32_t kTreeViewKind = 46;
constexpr int32_t kTreeChildMails = 32;
constexpr uint8_t kTreeVolumeLabel = 0x08;
constexpr const char* kTreeFolderIcon = "folder";

bool TreeIsFolderEntry(const HFindRecord& r) { return (r.attribute & FILE_ATTR_DIRECTORY) && !IsDotEntry(r.name); }

// Cuts a path to what a buffer of kTreePathSize holds.
void TreeStorePath(char* buffer, const std::string& path) {
  const size_t n = std::min(path.size(), static_cast<size_t>(kTreePathSize - 1));
  std::memcpy(buffer, path.data(), n);
  buffer[n] = '\0';
}

// The search pattern of the node's folder.
std::string TreeFolderPattern(HTreeNode* node) {
  char path[kTreePathSize];
  GetNodePath(node, path);
  std::string pattern = path;
  if (StrLastChLocal(path) != '\\') pattern += '\\';
  return pattern + "*.*";
}

// Through the view when there is one, so that it lays the node out.
void TreeAddChildNode(HTreeNode* parent, HTreeNode* child) {
  if (parent->GetView()) {
    parent->GetView()->AddNode(parent, child);
  } else {
    child->SetParent(parent);
  }
}

std::vector<HTreeNode*> TreeChildNodes(HTreeNode* node) {
  std::vector<HTreeNode*> out;
  HObject* first = node ? node->GetFirstChild() : nullptr;
  // Siblings form a ring: the walk ends back at the first child.
  for (HObject* c = first; c;) {
    if (HTreeNode* t = AsTreeNode(c)) out.push_back(t);
    c = c->NextSibling();
    if (c == first) break;
  }
  return out;
}

HFolderTreeNode* TreeAsFolderNode(HTreeNode* node) { return dynamic_cast<HFolderTreeNode*>(node); }

}  // namespace

// ------------------------------------------------------------------ nodes

HFolderTreeNode::HFolderTreeNode(const char* text, const char* iconName, bool expandable)
    : HTreeNode(nullptr, text, iconName, false), m_expandable(expandable) {}

void HFolderTreeNode::OnChildNotify(HChildMessage& record) {
  if (record.mailId != kTreeNotifyNodePath) {
    HTreeNode::OnChildNotify(record);
    return;
  }
  // A descendant's path grows by this folder's name and travels on up; the
  // root has no parent and ends it.
  auto* buffer = reinterpret_cast<char*>(record.data);
  const std::string below = buffer;
  TreeStorePath(buffer, std::string(GetText() ? GetText() : "") + "\\" + below);
  NotifyParentData(kTreeNotifyNodePath, record.data);
}

bool HFolderTreeNode::BeginExpand(bool expand) {
  HTreeNode::SetExpanded(expand);
  if (!expand || m_populated) return false;
  m_populated = true;
  return true;
}

void HFolderTreeNode::SetExpanded(bool expand) {
  if (!m_expandable) return;
  m_expandedFlag = expand;
  if (BeginExpand(expand)) AddEntries();
}

void HFolderTreeNode::AddEntries() {
  ForEachFoundEntry(TreeFolderPattern(this).c_str(), [&](const HFindRecord& r) {
    if (TreeIsFolderEntry(r)) {
      TreeAddChildNode(this, new HFolderTreeNode(r.name, kTreeFolderIcon, true));
    } else if (!(r.attribute & (kTreeVolumeLabel | FILE_ATTR_DIRECTORY)) && r.name[0]) {
      TreeAddChildNode(this, new HFolderTreeNode(r.name, nullptr, false));
    }
  });
}

void HFileTreeNode::SetExpanded(bool expand) {
  if (m_expandable && BeginExpand(expand)) AddEntries();
}

void HFileTreeNode::AddEntries() {
  ForEachFoundEntry(TreeFolderPattern(this).c_str(), [&](const HFindRecord& r) {
    if (TreeIsFolderEntry(r)) TreeAddChildNode(this, new HFileTreeNode(r.name, kTreeFolderIcon, true));
  });
}

// ---------------------------------------------------------------- helpers

void GetNodePath(HTreeNode* node, char* buffer) {
  if (!buffer) return;
  buffer[0] = '\0';
  if (!node) return;
  TreeStorePath(buffer, node->GetText() ? node->GetText() : "");
  node->NotifyParentData(kTreeNotifyNodePath, reinterpret_cast<intptr_t>(buffer));
}

HTreeNode* FindNodeByPath(HTreeNode* start, const char* path) {
  if (!start || !path) return nullptr;
  char own[kTreePathSize];
  GetNodePath(start, own);
  if (EqualsNoCase(own, path) == 0) return start;
  for (HTreeNode* child : TreeChildNodes(start))
    if (HTreeNode* found = FindNodeByPath(child, path)) return found;
  return nullptr;
}

void RefreshFolderNode(HTreeNode* start, const char* path) {
  auto* node = TreeAsFolderNode(FindNodeByPath(start, path));
  if (!node) return;
  node->SetPopulated(false);
  // The shown state decides: a file-tree node does not keep a flag of its own.
  const bool wasExpanded = node->IsExpanded();
  if (wasExpanded) node->SetExpanded(false);
  node->DeleteChildren();
  node->SetExpanded(true);
  if (!wasExpanded) node->SetExpanded(false);
}

bool NodeNameEquals(HTreeNode* node, const char* name) {
  return node && name && EqualsNoCase(node->GetText() ? node->GetText() : "", name) == 0;
}

HTreeNode* FindChildByName(const char* name, HTreeNode* parent) {
  for (HTreeNode* child : TreeChildNodes(parent))
    if (NodeNameEquals(child, name)) return child;
  return nullptr;
}

bool IsExpanded(HTreeNode* node) { return node && node->IsExpanded(); }

bool NeedsPopulate(HTreeNode* node) {
  HFolderTreeNode* f = TreeAsFolderNode(node);
  return f && f->IsExpandable() && !f->IsPopulated();
}

void SetPopulated(HTreeNode* node, bool populated) {
  if (HFolderTreeNode* f = TreeAsFolderNode(node)) f->SetPopulated(populated);
}

// -------------------------------------------------------------- tree view

HFileTreeView::HFileTreeView(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height)
    : HWidget(parent, id, x, y, width, height) {
  CreateChildMailQueue(kTreeChildMails);
  SetFocusable();
  m_tree = dynamic_cast<HTreeView*>(
      HCtrlAbstractFactory::GetFactory(0)->CreateByKind(this, -1, 0, 0, width, height, kTreeViewKind));
}

int32_t HFileTreeView::SetRootPath(const char* path) {
  if (!m_tree || !path) return -1;
  std::string text = path;
  if (!text.empty() && StrLastChLocal(text.c_str()) == '\\') text.pop_back();
  delete m_tree->GetRootNode();
  auto* root = new HFileTreeNode(text.c_str(), kTreeFolderIcon, true);
  m_tree->SetRootNode(root);
  root->SetExpanded(true);
  m_tree->SetTopNode(nullptr);
  return 0;
}

int32_t HFileTreeView::PopulateNode(HFolderTreeNode* node) {
  if (!NeedsPopulate(node)) return 0;
  node->SetPopulated(true);
  // Sub-folders only, whatever the node's class: this is a folder tree.
  ForEachFoundEntry(TreeFolderPattern(node).c_str(), [&](const HFindRecord& r) {
    if (TreeIsFolderEntry(r)) TreeAddChildNode(node, new HFileTreeNode(r.name, kTreeFolderIcon, true));
  });
  if (m_tree) m_tree->SetTopNode(nullptr);
  return 0;
}

int32_t HFileTreeView::SelectPath(const char* path) {
  HTreeNode* root = m_tree ? m_tree->GetRootNode() : nullptr;
  if (!root || !path) return -1;
  // Components split at backslashes that are not the second byte of a
  // two-byte character; empty ones count except at the end.
  std::vector<std::string> parts(1);
  for (const char* p = path; *p;) {
    const int size = std::max(CharSize(p), 1);
    if (size == 1 && *p == '\\') {
      parts.emplace_back();
    } else {
      parts.back().append(p, static_cast<size_t>(size));
    }
    p += size;
  }
  if (parts.back().empty()) parts.pop_back();
  HTreeNode* node = root;
  for (size_t i = 1; i < parts.size(); ++i) {
    PopulateNode(TreeAsFolderNode(node));
    node = FindChildByName(parts[i].c_str(), node);
    if (!node) return -1;
  }
  node->Reveal();
  m_tree->SetNodeSelected(node, true);
  m_tree->SetTopNode(nullptr);
  return 0;
}

HTreeNode* HFileTreeView::GetSelectedNode() const { return m_tree ? m_tree->GetSelectedNode() : nullptr; }

int32_t HFileTreeView::GetSelectedPath(char* buffer) const {
  HTreeNode* node = GetSelectedNode();
  if (!node || !buffer) return -1;
  GetNodePath(node, buffer);
  return 0;
}

HChildMessage* HFileTreeView::OnExpandRequest(HChildMessage* record) {
  if (record && record->param == 1) {
    PopulateNode(TreeAsFolderNode(reinterpret_cast<HTreeNode*>(record->data)));
    return nullptr;
  }
  return record;
}

void HFileTreeView::OnChildMail(HChildMessage& record) {
  if (record.mailId == TV_NODE_EXPANDED && record.param == 1)
    PopulateNode(TreeAsFolderNode(reinterpret_cast<HTreeNode*>(record.data)));
  HWidget::OnChildMail(record);
}
