#pragma once
// The node tree of a parsed report template: the program a report walk runs.
// Lists own their nodes; nodes own their lists and style copies. Kinds are
// told apart by their kind names.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "zivudid/component/XmlParser/CSSItemProperty.h"

class HXMLNode {
 public:
  virtual ~HXMLNode() = default;
  virtual std::string GetNodeType() const { return "NormalNode"; }
};

class HXMLNodeList {
 public:
  HXMLNodeList() = default;
  HXMLNodeList(const HXMLNodeList&) = delete;
  HXMLNodeList& operator=(const HXMLNodeList&) = delete;
  virtual ~HXMLNodeList();
  // Takes ownership; none is refused.
  void AddNode(HXMLNode* node);
  HXMLNode* GetNode(int32_t index) const;
  int32_t GetCount() const { return static_cast<int32_t>(m_nodes.size()); }

 private:
  std::vector<HXMLNode*> m_nodes;
};

class HTemplateNodeList : public HXMLNodeList {
 public:
  ~HTemplateNodeList() override;
  HXMLNodeList* GetFunctionList();
  HXMLNodeList* GetTitleFormatList();
  HXMLNodeList* GetHeaderList();
  // Without creating the list (none until first asked for).
  HXMLNodeList* PeekFunctionList() const { return m_functions; }
  HXMLNodeList* PeekTitleFormatList() const { return m_titleFormat; }
  HXMLNodeList* PeekHeaderList() const { return m_header; }

 private:
  HXMLNodeList* m_functions = nullptr;
  HXMLNodeList* m_titleFormat = nullptr;
  HXMLNodeList* m_header = nullptr;
};

class HRowNodeList : public HXMLNode {
 public:
  std::string GetNodeType() const override { return "NormalRow"; }
  HXMLNodeList* GetCellList() { return &m_cells; }
  const HXMLNodeList* GetCellList() const { return &m_cells; }
  int32_t width = 0;
  int32_t height = 0;
  std::string type;
  int32_t rowId = -1;

 private:
  HXMLNodeList m_cells;
};

class HColumnNodeList : public HXMLNode {
 public:
  std::string GetNodeType() const override { return "ColumnList"; }
  HXMLNodeList* GetLineList() { return &m_lines; }
  const HXMLNodeList* GetLineList() const { return &m_lines; }
  void SetStyle(const CSSItemProperty* style);
  const CSSItemProperty* GetStyle() const { return m_style.get(); }
  int32_t width = 0;
  int32_t unused = 0;
  std::string suffix;
  std::string pair;

 private:
  HXMLNodeList m_lines;
  std::unique_ptr<CSSItemProperty> m_style;
};

class HTextNode : public HXMLNode {
 public:
  std::string GetNodeType() const override { return "TextNode"; }
  void SetStyle(const CSSItemProperty* style);
  const CSSItemProperty* GetStyle() const { return m_style.get(); }
  std::string text;
  std::string suffix;
  int32_t kind = 10;
  int32_t width = 0;

 private:
  std::unique_ptr<CSSItemProperty> m_style;
};

class HTagNode : public HXMLNode {
 public:
  explicit HTagNode(std::string name) : m_name(std::move(name)) {}
  std::string GetNodeType() const override = 0;
  const std::string& GetName() const { return m_name; }

 private:
  std::string m_name;
};

class HLoopNode : public HTagNode {
 public:
  using HTagNode::HTagNode;
  std::string GetNodeType() const override { return "LoopNode"; }
  HXMLNodeList* GetBodyList() { return &m_body; }
  const HXMLNodeList* GetBodyList() const { return &m_body; }

 private:
  HXMLNodeList m_body;
};

class HConditionNode : public HTagNode {
 public:
  using HTagNode::HTagNode;
  std::string GetNodeType() const override { return "ConditionNode"; }
  HXMLNodeList* GetBranch(bool branch) { return branch ? &m_then : &m_else; }
  const HXMLNodeList* GetBranch(bool branch) const { return branch ? &m_then : &m_else; }
  HXMLNode* GetBranchNode(int32_t index, bool branch) const { return GetBranch(branch)->GetNode(index); }
  int32_t GetBranchCount(bool branch) const { return GetBranch(branch)->GetCount(); }

 private:
  HXMLNodeList m_then;
  HXMLNodeList m_else;
};

class HFuncDefNode : public HXMLNode {
 public:
  explicit HFuncDefNode(std::string name) : m_name(std::move(name)) {}
  std::string GetNodeType() const override { return "FuncDefNode"; }
  const std::string& GetName() const { return m_name; }
  HXMLNodeList* GetBodyList() { return &m_body; }
  const HXMLNodeList* GetBodyList() const { return &m_body; }

 private:
  std::string m_name;
  HXMLNodeList m_body;
};

class HFuncCallerNode : public HXMLNode {
 public:
  explicit HFuncCallerNode(std::string name) : m_name(std::move(name)) {}
  std::string GetNodeType() const override { return "FuncCallerNode"; }
  const std::string& GetName() const { return m_name; }
  // The template's function list; not owned.
  void SetFunctionList(HXMLNodeList* list) { m_functions = list; }
  HXMLNodeList* GetFunctionList() const { return m_functions; }

 private:
  std::string m_name;
  HXMLNodeList* m_functions = nullptr;
};

class HFormatNode : public HXMLNode {
 public:
  std::string GetNodeType() const override { return "FormatNode"; }
  HXMLNodeList* GetChildList() { return &m_children; }
  const HXMLNodeList* GetChildList() const { return &m_children; }
  int32_t leftMargin = 0;
  std::string rules;
  std::string qualifier;

 private:
  HXMLNodeList m_children;
};

class HGroupNode : public HXMLNode {
 public:
  std::string GetNodeType() const override { return "GroupNode"; }
  HXMLNodeList* GetChildList() { return &m_children; }
  const HXMLNodeList* GetChildList() const { return &m_children; }
  int32_t width = 0;
  int32_t border = 0;
  std::string type = "normal_group";
  double leftMargin = 2.5;
  double rightMargin = 3.5;

 private:
  HXMLNodeList m_children;
};

class HPictureNode : public HXMLNode {
 public:
  explicit HPictureNode(std::string name) : m_name(std::move(name)) {}
  std::string GetNodeType() const override { return "PictureNode"; }
  const std::string& GetName() const { return m_name; }
  int32_t width = 0;

 private:
  std::string m_name;
};

// A readable dump of a whole tree, one node a line, indented by depth: what
// the tests compare against an independent reader of the same file.
std::string DumpTemplate(const HTemplateNodeList& root);
