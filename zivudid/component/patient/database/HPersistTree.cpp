/*
 * Keeps a tree of tagged nodes in memory, each with a short list of typed values. m_nodes owns the
 * nodes, while m_top and the child maps hold bare pointers into it, so list and maps must change
 * together. Values are written through AddNode, which creates a missing node, and read through
 * FindNode, which creates nothing and leads to 0 or null. Nodes that come in through
 * AppendLoadedNode can be found only after RebuildLinks has run. UIDs tie children to their
 * parent.
 */
#include "zivudid/component/patient/database/HPersistTree.h"

#include <cstring>
#include <set>

// ------------------------------------------------------------------ values

std::unique_ptr<HPersistTreeData> HPersistTreeData::Clone() const {
  // The setter has to match the kind, since a setter of another kind does nothing. Unset text and
  // blobs come back from their getters as null, which the setters turn into unset again, so the
  // copy keeps the difference between unset and empty.
  switch (m_kind) {
    case DB_TYPE_INT64: {
      auto v = std::make_unique<HPersistTreeInt64Data>();
      v->SetInt64(GetInt64());
      return v;
    }
    case DB_TYPE_FLOAT: {
      auto v = std::make_unique<HPersistTreeFloatData>();
      v->SetFloat(GetFloat());
      return v;
    }
    case DB_TYPE_CHARS: {
      auto v = std::make_unique<HPersistTreeStringData>();
      v->SetString(GetString());
      return v;
    }
    case DB_TYPE_BLOB: {
      auto v = std::make_unique<HPersistTreeBlobData>();
      int32_t bytes = 0;
      const void* block = GetBlob(bytes);
      v->SetBlob(block, bytes);
      return v;
    }
    default:
      return nullptr;
  }
}

void HPersistTreeStringData::SetString(const char* text) {
  m_set = text != nullptr;
  m_text = text ? text : "";
}

void HPersistTreeBlobData::SetBlob(const void* block, int32_t bytes) {
  m_set = block != nullptr;
  m_bytes.clear();
  if (block && bytes > 0) {
    const auto* b = static_cast<const uint8_t*>(block);
    m_bytes.assign(b, b + bytes);
  }
}

const void* HPersistTreeBlobData::GetBlob(int32_t& bytes) const {
  bytes = m_set ? static_cast<int32_t>(m_bytes.size()) : 0;
  if (!m_set) return nullptr;
  // An empty block still answers with an address, so that it reads as set.
  static const uint8_t kEmpty = 0;
  return m_bytes.empty() ? &kEmpty : m_bytes.data();
}

// ------------------------------------------------------------------- node

template <class Data, class Setter>
void HPersistTreeNode::SetValue(int32_t index, Setter set) {
  // The list grows only at its end and so has no gaps: with 2 values, index 1 changes the second,
  // index 2 appends a third and index 3 is ignored. Data decides only the kind of an appended
  // value; an existing one keeps its kind. The bound is the present list length, not m_valueCount.
  if (index < 0) return;
  if (index < ValueSlots()) {
    set(*m_values[index]);
  } else if (index == ValueSlots()) {
    auto v = std::make_unique<Data>();
    set(*v);
    m_values.push_back(std::move(v));
  }
}

void HPersistTreeNode::SetInt64(int64_t value, int32_t index) {
  SetValue<HPersistTreeInt64Data>(index, [&](HPersistTreeData& d) { d.SetInt64(value); });
}
void HPersistTreeNode::SetFloat(float value, int32_t index) {
  SetValue<HPersistTreeFloatData>(index, [&](HPersistTreeData& d) { d.SetFloat(value); });
}
void HPersistTreeNode::SetString(const char* text, int32_t index) {
  SetValue<HPersistTreeStringData>(index, [&](HPersistTreeData& d) { d.SetString(text); });
}
void HPersistTreeNode::SetBlob(const void* block, int32_t bytes, int32_t index) {
  SetValue<HPersistTreeBlobData>(index, [&](HPersistTreeData& d) { d.SetBlob(block, bytes); });
}

const HPersistTreeData* HPersistTreeNode::GetValue(int32_t index) const {
  return index >= 0 && index < ValueSlots() ? m_values[index].get() : nullptr;
}

int32_t HPersistTreeNode::GetInt(int32_t index) const {
  const HPersistTreeData* v = GetValue(index);
  return v ? v->GetInt() : 0;
}
int64_t HPersistTreeNode::GetInt64(int32_t index) const {
  const HPersistTreeData* v = GetValue(index);
  return v ? v->GetInt64() : 0;
}
float HPersistTreeNode::GetFloat(int32_t index) const {
  const HPersistTreeData* v = GetValue(index);
  return v ? v->GetFloat() : 0.0f;
}
const char* HPersistTreeNode::GetString(int32_t index) const {
  const HPersistTreeData* v = GetValue(index);
  return v ? v->GetString() : nullptr;
}
const void* HPersistTreeNode::GetBlob(int32_t& bytes, int32_t index) const {
  const HPersistTreeData* v = GetValue(index);
  bytes = 0;
  return v ? v->GetBlob(bytes) : nullptr;
}
int32_t HPersistTreeNode::GetValueKind(int32_t index) const {
  const HPersistTreeData* v = GetValue(index);
  return v ? v->GetKind() : DB_TYPE_NONE;
}

HPersistTreeNode* HPersistTreeNode::FindChild(int64_t tag) const {
  auto it = m_children.find(tag);
  return it == m_children.end() ? nullptr : it->second;
}

void HPersistTreeNode::CopyValues(const HPersistTreeNode& other) {
  // The list is emptied before the copying, so other must not be this node. Tag, UIDs, row id and
  // children stay as they are.
  m_values.clear();
  for (const auto& v : other.m_values)
    if (v)
      if (auto copy = v->Clone()) m_values.push_back(std::move(copy));
}

// ------------------------------------------------------------------- tree

HPersistTree::HPersistTree(const HColumnDescriptor* descriptors, int32_t count, int32_t valueCount)
    : HPersistObject(descriptors, count), m_valueCount(valueCount) {}

// The base starts empty because HPersistObject cannot be copy-constructed; CopyFrom then brings in
// descriptors and nodes. It does not touch m_table, so the table is taken here.
HPersistTree::HPersistTree(const HPersistTree& other)
    : HPersistObject(nullptr, 0), m_table(other.m_table), m_valueCount(other.m_valueCount) {
  CopyFrom(other);
}

HPersistTreeNode* HPersistTree::FindNode(int64_t tag, HPersistTreeNode* parent) const {
  if (parent) return parent->FindChild(tag);
  auto it = m_top.find(tag);
  return it == m_top.end() ? nullptr : it->second;
}

HPersistTreeNode* HPersistTree::AddNode(int64_t tag, HPersistTreeNode* parent) {
  if (HPersistTreeNode* found = FindNode(tag, parent)) return found;
  // The parent needs its UID before the new node is built, because the node stores it and has no
  // setter for it later. New leaves keep UID 0: in a fresh tree the first node to take a child
  // gets 1, the next one 2.
  if (parent && parent->GetUid() == 0) parent->SetUid(++m_highestUid);
  auto node = std::make_unique<HPersistTreeNode>(tag, 0, parent ? parent->GetUid() : 0, m_valueCount);
  HPersistTreeNode* raw = node.get();
  m_nodes.push_back(std::move(node));
  (parent ? parent->Children() : m_top).emplace(tag, raw);
  return raw;
}

void HPersistTree::SetBlob(int64_t tag, const void* block, int32_t bytes, HPersistTreeNode* parent, int32_t index) {
  // The node is created even when the value is then refused: index 1 on a new tag leaves a node
  // without values, since index 0 has to come first.
  AddNode(tag, parent)->SetBlob(block, bytes, index);
}
void HPersistTree::SetString(int64_t tag, const char* text, HPersistTreeNode* parent, int32_t index) {
  AddNode(tag, parent)->SetString(text, index);
}
void HPersistTree::SetInt64(int64_t tag, int64_t value, HPersistTreeNode* parent, int32_t index) {
  AddNode(tag, parent)->SetInt64(value, index);
}
void HPersistTree::SetFloat(int64_t tag, float value, HPersistTreeNode* parent, int32_t index) {
  AddNode(tag, parent)->SetFloat(value, index);
}
void HPersistTree::SetInt(int64_t tag, int32_t value, HPersistTreeNode* parent, int32_t index) {
  AddNode(tag, parent)->SetInt(value, index);
}

int32_t HPersistTree::GetInt(int64_t tag, HPersistTreeNode* parent, int32_t index) const {
  const HPersistTreeNode* n = FindNode(tag, parent);
  return n ? n->GetInt(index) : 0;
}
int64_t HPersistTree::GetInt64(int64_t tag, HPersistTreeNode* parent, int32_t index) const {
  const HPersistTreeNode* n = FindNode(tag, parent);
  return n ? n->GetInt64(index) : 0;
}
float HPersistTree::GetFloat(int64_t tag, HPersistTreeNode* parent, int32_t index) const {
  const HPersistTreeNode* n = FindNode(tag, parent);
  return n ? n->GetFloat(index) : 0.0f;
}
const char* HPersistTree::GetString(int64_t tag, HPersistTreeNode* parent, int32_t index) const {
  const HPersistTreeNode* n = FindNode(tag, parent);
  return n ? n->GetString(index) : nullptr;
}
const void* HPersistTree::GetBlob(int64_t tag, int32_t& bytes, HPersistTreeNode* parent, int32_t index) const {
  const HPersistTreeNode* n = FindNode(tag, parent);
  bytes = 0;
  return n ? n->GetBlob(bytes, index) : nullptr;
}
int32_t HPersistTree::GetValueKind(int64_t tag, HPersistTreeNode* parent, int32_t index) const {
  const HPersistTreeNode* n = FindNode(tag, parent);
  return n ? n->GetValueKind(index) : DB_TYPE_NONE;
}

void HPersistTree::Clear() {
  // The maps go first because they point into m_nodes. The UID counter and the tree id are kept,
  // so numbering goes on from where it was.
  m_top.clear();
  m_nodes.clear();
}

void HPersistTree::ClearValues() {
  for (auto& node : m_nodes) node->CopyValues(HPersistTreeNode(0, 0, 0, 0));
}

void HPersistTree::RebuildLinks() {
  m_top.clear();
  std::multimap<int32_t, HPersistTreeNode*> byParent;
  for (auto& node : m_nodes) {
    node->Children().clear();
    if (node->GetParentUid() != 0) byParent.emplace(node->GetParentUid(), node.get());
  }
  std::set<int32_t> linked;
  std::vector<HPersistTreeNode*> pending;
  for (auto& node : m_nodes) {
    if (node->GetParentUid() != 0) continue;
    // Parent UID 0 marks a top node. For a repeated tag emplace keeps the first node; a later one
    // stays in m_nodes but not in the map.
    m_top.emplace(node->GetTag(), node.get());
    if (node->GetUid() != 0) pending.push_back(node.get());
  }
  // Each UID's children are linked once; a loop in the parent links meets a
  // UID that was already linked and stops there.
  while (!pending.empty()) {
    HPersistTreeNode* parent = pending.back();
    pending.pop_back();
    if (!linked.insert(parent->GetUid()).second) continue;
    auto range = byParent.equal_range(parent->GetUid());
    for (auto it = range.first; it != range.second; ++it) {
      parent->Children().emplace(it->second->GetTag(), it->second);
      if (it->second->GetUid() != 0) pending.push_back(it->second);
    }
  }
  // The counter is only raised, so that AddNode does not hand out a UID that a loaded node already
  // has: with a counter of 0 and loaded UIDs 2 and 7, the next one is 8.
  for (auto& node : m_nodes)
    if (node->GetUid() > m_highestUid) m_highestUid = node->GetUid();
}

void HPersistTree::CopySubtree(const HPersistTreeNode& from, HPersistTreeNode* to) {
  for (const auto& [tag, child] : from.Children()) {
    HPersistTreeNode* copy = AddNode(tag, to);
    copy->CopyValues(*child);
    CopySubtree(*child, copy);
  }
}

void HPersistTree::CopyFrom(const HPersistTree& other) {
  // Without this, Clear would destroy the source in a self-assignment.
  if (&other == this) return;
  HPersistObject::operator=(other);
  m_treeId = other.m_treeId;
  m_valueCount = other.m_valueCount;
  // Has to be set before nodes are added, because AddNode counts on from it: with a source at 3,
  // the first copied node that takes a child gets UID 4, not the UID of its original.
  m_highestUid = other.m_highestUid;
  Clear();
  // The walk follows the maps, so nodes that RebuildLinks left unlinked are not copied. The row
  // ids of the new nodes stay 0.
  for (const auto& [tag, node] : other.m_top) {
    HPersistTreeNode* copy = AddNode(tag, nullptr);
    copy->CopyValues(*node);
    CopySubtree(*node, copy);
  }
}
