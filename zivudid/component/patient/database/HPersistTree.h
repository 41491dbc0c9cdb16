#pragma once
// A tree of tagged nodes with short lists of typed values, kept in a table
// with one row per node (TAG_TreeID, TAG_UID, TAG_ParentUID, TAG_Tag, then
// the value columns). Owners address values by tag, parent node and value
// index; the session loads and saves the whole tree.
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "zivudid/component/patient/database/HPersistObject.h"

// One typed value. A value answers only to its own kind: the other setters
// do nothing and the other getters give 0 or none.
class HPersistTreeData {
 public:
  explicit HPersistTreeData(int32_t kind = DB_TYPE_NONE) : m_kind(kind) {}
  virtual ~HPersistTreeData() = default;
  virtual void SetBlob(const void* block, int32_t bytes) {}
  virtual void SetString(const char* text) {}
  virtual void SetInt64(int64_t value) {}
  virtual void SetFloat(float value) {}
  virtual void SetInt(int32_t value) {}
  virtual int32_t GetInt() const { return 0; }
  virtual int64_t GetInt64() const { return 0; }
  virtual float GetFloat() const { return 0.0f; }
  virtual const char* GetString() const { return nullptr; }
  virtual const void* GetBlob(int32_t& bytes) const {
    bytes = 0;
    return nullptr;
  }
  int32_t GetKind() const { return m_kind; }
  // A deep copy of a stored kind (2, 8, 32, 64); none for any other kind.
  std::unique_ptr<HPersistTreeData> Clone() const;

 private:
  int32_t m_kind;
};

class HPersistTreeInt64Data : public HPersistTreeData {
 public:
  HPersistTreeInt64Data() : HPersistTreeData(DB_TYPE_INT64) {}
  void SetInt64(int64_t value) override { m_value = value; }
  void SetInt(int32_t value) override { m_value = value; }
  int64_t GetInt64() const override { return m_value; }
  int32_t GetInt() const override { return static_cast<int32_t>(static_cast<uint32_t>(m_value)); }

 private:
  int64_t m_value = 0;
};

class HPersistTreeFloatData : public HPersistTreeData {
 public:
  HPersistTreeFloatData() : HPersistTreeData(DB_TYPE_FLOAT) {}
  void SetFloat(float value) override { m_value = value; }
  float GetFloat() const override { return m_value; }

 private:
  float m_value = 0.0f;
};

class HPersistTreeStringData : public HPersistTreeData {
 public:
  HPersistTreeStringData() : HPersistTreeData(DB_TYPE_CHARS) {}
  void SetString(const char* text) override;
  const char* GetString() const override { return m_set ? m_text.c_str() : nullptr; }

 private:
  std::string m_text;
  bool m_set = false;
};

class HPersistTreeBlobData : public HPersistTreeData {
 public:
  HPersistTreeBlobData() : HPersistTreeData(DB_TYPE_BLOB) {}
  void SetBlob(const void* block, int32_t bytes) override;
  const void* GetBlob(int32_t& bytes) const override;

 private:
  std::vector<uint8_t> m_bytes;
  bool m_set = false;
};

class HPersistTreeNode {
 public:
  HPersistTreeNode(int64_t tag, int32_t uid, int32_t parentUid, int32_t valueCount)
      : m_uid(uid), m_parentUid(parentUid), m_tag(tag), m_valueCount(valueCount) {}
  virtual ~HPersistTreeNode() = default;

  // At an index below the number of values the value there is set (when it
  // has the setter's kind); at the number of values a new value is appended;
  // beyond that nothing happens. SetInt stores a 64-bit value.
  void SetInt(int32_t value, int32_t index) { SetInt64(value, index); }
  void SetInt64(int64_t value, int32_t index);
  void SetFloat(float value, int32_t index);
  void SetString(const char* text, int32_t index);
  void SetBlob(const void* block, int32_t bytes, int32_t index);
  int32_t GetInt(int32_t index) const;
  int64_t GetInt64(int32_t index) const;
  float GetFloat(int32_t index) const;
  const char* GetString(int32_t index) const;
  const void* GetBlob(int32_t& bytes, int32_t index) const;
  int32_t GetValueKind(int32_t index) const;
  const HPersistTreeData* GetValue(int32_t index) const;
  int32_t ValueSlots() const { return static_cast<int32_t>(m_values.size()); }
  HPersistTreeNode* FindChild(int64_t tag) const;
  // Replaces the values by deep copies of the other node's stored values.
  void CopyValues(const HPersistTreeNode& other);

  int32_t GetRowId() const { return m_rowId; }
  void SetRowId(int32_t id) { m_rowId = id; }
  int32_t GetUid() const { return m_uid; }
  void SetUid(int32_t uid) { m_uid = uid; }
  int32_t GetParentUid() const { return m_parentUid; }
  int64_t GetTag() const { return m_tag; }
  int32_t GetValueCount() const { return m_valueCount; }
  std::map<int64_t, HPersistTreeNode*>& Children() { return m_children; }
  const std::map<int64_t, HPersistTreeNode*>& Children() const { return m_children; }

 private:
  template <class Data, class Setter>
  void SetValue(int32_t index, Setter set);

  int32_t m_rowId = 0;
  int32_t m_uid;
  int32_t m_parentUid;
  int64_t m_tag;
  int32_t m_valueCount;
  std::vector<std::unique_ptr<HPersistTreeData>> m_values;
  std::map<int64_t, HPersistTreeNode*> m_children;
};

class HPersistTree : public HPersistObject {
 public:
  HPersistTree(const HColumnDescriptor* descriptors, int32_t count, int32_t valueCount);
  // An empty tree over the source's table, then a copy of the source.
  HPersistTree(const HPersistTree& other);
  HPersistTree& operator=(const HPersistTree& other) {
    CopyFrom(other);
    return *this;
  }
  ~HPersistTree() override { Clear(); }

  void SetColumns(const HColumnDescriptor* descriptors, int32_t count) { SetDescriptors(descriptors, count); }
  void SetTable(const HDBTableDef* table) { m_table = table; }
  const HDBTableDef* GetTable() const { return m_table; }
  const char* TableName() const override { return m_table ? m_table->name : ""; }
  int32_t GetTreeId() const { return m_treeId; }
  void SetTreeId(int32_t id) { m_treeId = id; }
  int32_t GetValueCount() const { return m_valueCount; }
  int32_t GetHighestUid() const { return m_highestUid; }

  HPersistTreeNode* FindNode(int64_t tag, HPersistTreeNode* parent) const;
  HPersistTreeNode* AddNode(int64_t tag, HPersistTreeNode* parent);

  virtual void SetBlob(int64_t tag, const void* block, int32_t bytes, HPersistTreeNode* parent, int32_t index);
  virtual void SetString(int64_t tag, const char* text, HPersistTreeNode* parent, int32_t index);
  virtual void SetInt64(int64_t tag, int64_t value, HPersistTreeNode* parent, int32_t index);
  virtual void SetFloat(int64_t tag, float value, HPersistTreeNode* parent, int32_t index);
  virtual void SetInt(int64_t tag, int32_t value, HPersistTreeNode* parent, int32_t index);
  virtual int32_t GetInt(int64_t tag, HPersistTreeNode* parent, int32_t index) const;
  virtual int64_t GetInt64(int64_t tag, HPersistTreeNode* parent, int32_t index) const;
  virtual float GetFloat(int64_t tag, HPersistTreeNode* parent, int32_t index) const;
  virtual const char* GetString(int64_t tag, HPersistTreeNode* parent, int32_t index) const;
  virtual const void* GetBlob(int64_t tag, int32_t& bytes, HPersistTreeNode* parent, int32_t index) const;
  virtual int32_t GetValueKind(int64_t tag, HPersistTreeNode* parent, int32_t index) const;

  void Clear();
  // Resets the data value of every node (the nodes stay).
  void ClearValues();
  // Appends a loaded node (the session, while reading rows).
  void AppendLoadedNode(std::unique_ptr<HPersistTreeNode> node) { m_nodes.push_back(std::move(node)); }
  // Links the loaded nodes to their parents and raises the UID counter. A
  // damaged table whose parent links loop ends like any other: every node
  // is linked at most once, and nodes whose parent is not reachable stay out
  // of the maps.
  void RebuildLinks();
  void CopyFrom(const HPersistTree& other);

  const std::vector<std::unique_ptr<HPersistTreeNode>>& Nodes() const { return m_nodes; }
  const std::map<int64_t, HPersistTreeNode*>& TopNodes() const { return m_top; }

 private:
  void CopySubtree(const HPersistTreeNode& from, HPersistTreeNode* to);

  const HDBTableDef* m_table = nullptr;
  int32_t m_treeId = 0;
  int32_t m_valueCount;
  int32_t m_highestUid = 0;
  std::map<int64_t, HPersistTreeNode*> m_top;
  std::vector<std::unique_ptr<HPersistTreeNode>> m_nodes;
};
