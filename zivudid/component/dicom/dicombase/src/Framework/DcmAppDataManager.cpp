/*
 * Keeps trees of nodes under construction and finds every node by its id, walking tree after tree,
 * so callers hold ids rather than pointers. CreateNode and AttachNode shape the trees; AddData and
 * FindData go through FindNode to the node's own data set. DetachTree hands a whole tree to its
 * caller, while DeleteNode and the destructor free what is still held. The trees store raw record
 * pointers, so records are deleted separately, before their nodes.
 */
#include "zivudid/component/dicom/dicombase/src/Framework/DcmAppDataManager.h"

#include <algorithm>

#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmLog/DcmAssert.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmDataPathCreator.h"

using DcmFrmDataStruct::Data;
using DcmFrmDataStruct::DcmID;

bool DcmAppTreeNodeData::AddData(Data* data, const std::vector<DcmID>& pathIds) {
  // A node of type 0 takes no data, and FindData answers null for it likewise.
  if (m_NodeType == 0 || !data) return false;
  if (data->GetTag() != DcmFrmDataStruct::kPixelDataTag) return m_dataset.AddData(data);
  auto* incoming = dynamic_cast<PixelDataImpl*>(data);
  if (!incoming) return false;
  if (auto* held = dynamic_cast<PixelDataImpl*>(m_dataset.FindData(DcmFrmDataStruct::kPixelDataTag, nullptr))) {
    const uint8_t* bytes = nullptr;
    uint32_t count = 0;
    incoming->GetData(bytes, count);
    if (!held->SetData(bytes, count, PixelDataImpl::kBorrow)) return false;
    // AddData owns the incoming value once it returns true, and its bytes now belong to the held
    // value. The delete must follow SetData, which takes bytes obtained from incoming.
    delete incoming;
    return true;
  }
  DcmDataPathCreator creator;
  const char* path = creator.CreatePath(pathIds);
  if (!path) return false;
  // The value joins the data set only after its file is written, so a failed write leaves it with
  // the caller.
  if (!incoming->SaveToFile(path)) {
    DcmDataPathCreator::DeletePath(path);
    return false;
  }
  return m_dataset.AddData(incoming);
}

Data* DcmAppTreeNodeData::FindData(uint32_t tag) {
  return m_NodeType == 0 ? nullptr : m_dataset.FindData(tag, nullptr);
}

DcmFrmDataStruct::Item* DcmAppTreeNodeData::GetReferenceItem() {
  // Made on the first request and kept, so later calls return the same item. It views m_dataset
  // and is valid only as long as this node data.
  if (!m_reference) m_reference = std::make_unique<ItemImplReferenceData>(&m_dataset);
  return m_reference.get();
}

// The node data of a node and of every node below it.
static void DeleteRecords(DcmAppTreeNode* node) {
  delete node->record;
  node->record = nullptr;
  if (DcmAppTreeNode* first = node->FirstChild()) {
    // Siblings form a ring, so the walk ends on meeting the first child again; a test for null
    // would never stop it.
    DcmAppTreeNode* c = first;
    do {
      DeleteRecords(c);
      c = c->nextSibling;
    } while (c != first);
  }
}

void DcmAppDataManager::DeleteSubtree(DcmAppTreeNode* pNode) {
  DCM_ASSERT(0 != pNode);
  if (!pNode) return;
  DeleteRecords(pNode);
  DcmAppTree::Erase(pNode);
}

void DeleteAppTree(DcmAppTree* tree) {
  if (!tree) return;
  if (tree->Root()) {
    DeleteRecords(tree->Root());
    DcmAppTree::Erase(tree->Root());
  }
  delete tree;
}

DcmAppDataManager::~DcmAppDataManager() {
  for (DcmAppTree* t : m_trees) DeleteAppTree(t);
}

// Searches each tree in pre-order and returns the first match. Nodes without a record are skipped,
// and an empty id matches nothing.
DcmAppTreeNode* DcmAppDataManager::FindNode(const DcmID& id) const {
  if (id.IsEmpty()) return nullptr;
  for (DcmAppTree* t : m_trees)
    for (DcmAppTreeNode* n = t->Root(); n; n = DcmAppTree::PreOrderNext(n))
      if (n->record && n->record->GetID() == id) return n;
  return nullptr;
}

DcmID DcmAppDataManager::CreateNode(int32_t nodeType, const DcmID& parent) {
  DcmAppTreeNode* above = nullptr;
  if (!parent.IsEmpty()) {
    // The parent is looked up before anything is allocated, so an unknown parent leaves no trace.
    above = FindNode(parent);
    if (!above) return DcmID();
  }
  auto* data = new DcmAppTreeNodeData();
  data->SetNodeType(nodeType);
  auto* node = new DcmAppTreeNode(data);
  if (above)
    DcmAppTree::AppendChild(above, node);
  else
    m_trees.push_back(new DcmAppTree(node));
  return data->GetID();
}

bool DcmAppDataManager::AttachNode(const DcmID& parentId, const DcmID& childId) {
  if (parentId.IsEmpty() || childId.IsEmpty()) return false;
  DcmAppTreeNode* parent = FindNode(parentId);
  DcmAppTreeNode* child = FindNode(childId);
  if (!parent || !child) return false;
  // A node never goes below itself: that would close a cycle.
  for (DcmAppTreeNode* n = parent; n; n = n->parent)
    if (n == child) return false;
  if (child->parent) {
    DcmAppTree::Unlink(child);
  } else {
    // A root has no parent to unlink from; its tree must leave m_trees instead. Only the holder is
    // deleted, as the root node is appended below the new parent.
    DcmAppTree* tree = DetachTree(childId);
    DCM_ASSERT(0 != tree && tree->Root() == child);
    delete tree;
  }
  DcmAppTree::AppendChild(parent, child);
  return true;
}

bool DcmAppDataManager::DeleteNode(const DcmID& id) {
  DcmAppTreeNode* pNode = FindNode(id);
  if (!pNode) return false;
  if (pNode->parent) {
    DeleteSubtree(pNode);
    return true;
  }
  // The tree leaves m_trees before it is destroyed, otherwise the destructor would delete it
  // again.
  DcmAppTree* tree = DetachTree(id);
  DCM_ASSERT(tree && tree->Root() == pNode);
  DeleteAppTree(tree);
  return true;
}

ComplexDataImpl* DcmAppDataManager::CreateComplexData(uint32_t tag) { return new ComplexDataImpl(tag); }

bool DcmAppDataManager::AddData(const DcmID& id, Data* data) {
  DcmAppTreeNode* node = FindNode(id);
  if (!node) return false;
  std::vector<DcmID> path;
  // Walks upward but inserts at the front, so the list runs downward: for a node B below A below R
  // the steps give B, then A B, then R A B. The temporary file's folders follow this order.
  for (DcmAppTreeNode* n = node; n; n = n->parent) path.insert(path.begin(), n->record->GetID());
  return node->record->AddData(data, path);
}

Data* DcmAppDataManager::FindData(const DcmID& id, uint32_t tag) {
  DcmAppTreeNode* node = FindNode(id);
  return node ? node->record->FindData(tag) : nullptr;
}

DcmAppTree* DcmAppDataManager::DetachTree(const DcmID& rootId) {
  for (auto it = m_trees.begin(); it != m_trees.end(); ++it) {
    DcmAppTree* t = *it;
    if (t->Root() && t->Root()->record && t->Root()->record->GetID() == rootId) {
      m_trees.erase(it);
      return t;
    }
  }
  return nullptr;
}

bool DcmAppDataManager::IsNodeExist(const DcmID& id) { return FindNode(id) != nullptr; }

bool DcmAppDataManager::ReservedOperation(int32_t, int32_t, int32_t) {
  DCM_ASSERT(false);
  return true;
}

DcmFrmDataStruct::Item* DcmAppDataManager::GetNodeItem(const DcmID& id) {
  DcmAppTreeNode* node = FindNode(id);
  return node ? node->record->GetReferenceItem() : nullptr;
}
