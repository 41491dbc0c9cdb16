#pragma once
// The trees of data the application builds before it hands them to the
// framework: a root, nodes for each level below it, one data set in every
// node. A tree stays here while it is built and leaves when it is detached;
// its new holder owns it from then on. Pixel Data added to a node never
// stays in memory: it goes to the node's temporary file, and further Pixel
// Data for the same node is appended to that file. No lock: callers
// serialise their calls.
#include <cstdint>
#include <memory>
#include <vector>

#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/HMultiTree.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmFramework.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmFrmData.h"

// The node types of a tree: 0 the root, 1 to 3 the levels below it, 4 a
// node carrying one image, 5 a node not placed yet.
constexpr int32_t Image_Node = 4;

class DcmAppTreeNodeData {
 public:
  DcmAppTreeNodeData() : m_id(DcmFrmDataStruct::DcmID::New()) {}
  virtual ~DcmAppTreeNodeData() = default;
  DcmAppTreeNodeData(const DcmAppTreeNodeData&) = delete;
  DcmAppTreeNodeData& operator=(const DcmAppTreeNodeData&) = delete;

  virtual DcmFrmDataStruct::DcmID GetID() const { return m_id; }
  virtual void SetID(const DcmFrmDataStruct::DcmID& id) { m_id = id; }
  virtual void SetMark() { m_mark = true; }
  virtual bool IsMarked() const { return m_mark; }
  // On true the node owns the data; on false the caller keeps it.
  // pathIds: the ids of the root down to this node.
  virtual bool AddData(DcmFrmDataStruct::Data* data, const std::vector<DcmFrmDataStruct::DcmID>& pathIds);
  virtual DcmFrmDataStruct::Data* FindData(uint32_t tag);
  virtual DatasetImpl* GetDataset() { return &m_dataset; }
  DcmFrmDataStruct::Item* GetReferenceItem();
  int32_t GetNodeType() const { return m_NodeType; }
  void SetNodeType(int32_t type) { m_NodeType = type; }

 private:
  bool m_mark = false;
  DcmFrmDataStruct::DcmID m_id;
  int32_t m_NodeType = 5;
  // Destroyed before the reference item that views it.
  std::unique_ptr<ItemImplReferenceData> m_reference;
  DatasetImpl m_dataset;
};

using DcmAppTree = HMultiTree<DcmAppTreeNodeData*>;
using DcmAppTreeNode = DcmAppTree::Node;

// Destroys a detached tree: every node's data, then the nodes, then the holder.
void DeleteAppTree(DcmAppTree* tree);

class DcmAppDataManager {
 public:
  DcmAppDataManager() = default;
  virtual ~DcmAppDataManager();
  DcmAppDataManager(const DcmAppDataManager&) = delete;
  DcmAppDataManager& operator=(const DcmAppDataManager&) = delete;

  // An empty parent id starts a new tree; an unknown one gives an empty id.
  virtual DcmFrmDataStruct::DcmID CreateNode(int32_t nodeType, const DcmFrmDataStruct::DcmID& parent);
  // Moves child with its subtree to be parent's last child. Refused when
  // the parent lies in the child's own subtree.
  virtual bool AttachNode(const DcmFrmDataStruct::DcmID& parent, const DcmFrmDataStruct::DcmID& child);
  virtual bool DeleteNode(const DcmFrmDataStruct::DcmID& id);
  virtual ComplexDataImpl* CreateComplexData(uint32_t tag);
  virtual bool AddData(const DcmFrmDataStruct::DcmID& id, DcmFrmDataStruct::Data* data);
  virtual DcmFrmDataStruct::Data* FindData(const DcmFrmDataStruct::DcmID& id, uint32_t tag);
  // The tree whose root has the id leaves the manager; the caller owns it.
  virtual DcmAppTree* DetachTree(const DcmFrmDataStruct::DcmID& rootId);
  virtual bool IsNodeExist(const DcmFrmDataStruct::DcmID& id);
  virtual bool ReservedOperation(int32_t, int32_t, int32_t);
  virtual DcmFrmDataStruct::Item* GetNodeItem(const DcmFrmDataStruct::DcmID& id);

  DcmAppTreeNode* FindNode(const DcmFrmDataStruct::DcmID& id) const;
  size_t GetTreeCount() const { return m_trees.size(); }

 private:
  static void DeleteSubtree(DcmAppTreeNode* node);
  std::vector<DcmAppTree*> m_trees;
};
