#include "zivudid/component/report/template/HXMLNode.h"

#include <cstdio>

HXMLNodeList::~HXMLNodeList() {
  for (HXMLNode* node : m_nodes) delete node;
}

void HXMLNodeList::AddNode(HXMLNode* node) {
  if (node) m_nodes.push_back(node);
}

HXMLNode* HXMLNodeList::GetNode(int32_t index) const {
  if (index < 0 || index >= GetCount()) return nullptr;
  return m_nodes[static_cast<size_t>(index)];
}

HTemplateNodeList::~HTemplateNodeList() {
  delete m_functions;
  delete m_titleFormat;
  delete m_header;
}

HXMLNodeList* HTemplateNodeList::GetFunctionList() {
  if (!m_functions) m_functions = new HXMLNodeList;
  return m_functions;
}

HXMLNodeList* HTemplateNodeList::GetTitleFormatList() {
  if (!m_titleFormat) m_titleFormat = new HXMLNodeList;
  return m_titleFormat;
}

HXMLNodeList* HTemplateNodeList::GetHeaderList() {
  if (!m_header) m_header = new HXMLNodeList;
  return m_header;
}

namespace {
void CopyStyle(std::unique_ptr<CSSItemProperty>& own, const CSSItemProperty* style) {
  if (!style) return;
  if (!own) own = std::make_unique<CSSItemProperty>();
  *own = *style;
}
}  // namespace

void HColumnNodeList::SetStyle(const CSSItemProperty* style) { CopyStyle(m_style, style); }
void HTextNode::SetStyle(const CSSItemProperty* style) { CopyStyle(m_style, style); }

namespace {

std::string Quoted(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c >= 0x7f) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

std::string Number(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%.4f", v);
  return text;
}

std::string Style(const CSSItemProperty* s) {
  if (!s) return "none";
  std::string flags;
  for (bool b : {s->italic, s->bold, s->underline, s->lineThrough, s->borderLeft, s->borderRight, s->borderTop,
                 s->borderBottom})
    flags += b ? '1' : '0';
  return "{" + s->fontFamily + " " + std::to_string(s->fontSize) + " " + flags + " " + Number(s->borderWidth) + " " +
         std::to_string(s->horizontalAlign) + " " + std::to_string(s->verticalAlign) + " " +
         Number(s->lineSpacing) + "}";
}

void DumpList(const HXMLNodeList* list, int depth, std::string& out);

void DumpNode(const HXMLNode* node, int depth, std::string& out) {
  std::string pad(static_cast<size_t>(depth) * 2, ' ');
  std::string kind = node->GetNodeType();
  out += pad + kind;
  if (kind == "NormalRow") {
    auto* n = static_cast<const HRowNodeList*>(node);
    out += " id=" + std::to_string(n->rowId) + " width=" + std::to_string(n->width) +
           " height=" + std::to_string(n->height) + " type=" + Quoted(n->type) + "\n";
    DumpList(n->GetCellList(), depth + 1, out);
  } else if (kind == "ColumnList") {
    auto* n = static_cast<const HColumnNodeList*>(node);
    out += " width=" + std::to_string(n->width) + " suffix=" + Quoted(n->suffix) + " pair=" + Quoted(n->pair) +
           " style=" + Style(n->GetStyle()) + "\n";
    DumpList(n->GetLineList(), depth + 1, out);
  } else if (kind == "TextNode") {
    auto* n = static_cast<const HTextNode*>(node);
    out += " text=" + Quoted(n->text) + " suffix=" + Quoted(n->suffix) + " kind=" + std::to_string(n->kind) +
           " width=" + std::to_string(n->width) + " style=" + Style(n->GetStyle()) + "\n";
  } else if (kind == "LoopNode") {
    auto* n = static_cast<const HLoopNode*>(node);
    out += " name=" + Quoted(n->GetName()) + "\n";
    DumpList(n->GetBodyList(), depth + 1, out);
  } else if (kind == "ConditionNode") {
    auto* n = static_cast<const HConditionNode*>(node);
    out += " name=" + Quoted(n->GetName()) + "\n";
    out += pad + "  then\n";
    DumpList(n->GetBranch(true), depth + 2, out);
    out += pad + "  else\n";
    DumpList(n->GetBranch(false), depth + 2, out);
  } else if (kind == "FuncDefNode") {
    auto* n = static_cast<const HFuncDefNode*>(node);
    out += " name=" + Quoted(n->GetName()) + "\n";
    DumpList(n->GetBodyList(), depth + 1, out);
  } else if (kind == "FuncCallerNode") {
    auto* n = static_cast<const HFuncCallerNode*>(node);
    out += " name=" + Quoted(n->GetName()) + " bound=" + (n->GetFunctionList() ? "1" : "0") + "\n";
  } else if (kind == "FormatNode") {
    auto* n = static_cast<const HFormatNode*>(node);
    out += " leftmargin=" + std::to_string(n->leftMargin) + " rules=" + Quoted(n->rules) +
           " qualifier=" + Quoted(n->qualifier) + "\n";
    DumpList(n->GetChildList(), depth + 1, out);
  } else if (kind == "GroupNode") {
    auto* n = static_cast<const HGroupNode*>(node);
    out += " width=" + std::to_string(n->width) + " border=" + std::to_string(n->border) +
           " type=" + Quoted(n->type) + " left=" + Number(n->leftMargin) + " right=" + Number(n->rightMargin) + "\n";
    DumpList(n->GetChildList(), depth + 1, out);
  } else if (kind == "PictureNode") {
    auto* n = static_cast<const HPictureNode*>(node);
    out += " name=" + Quoted(n->GetName()) + " width=" + std::to_string(n->width) + "\n";
  } else {
    out += "\n";
  }
}

void DumpList(const HXMLNodeList* list, int depth, std::string& out) {
  for (int32_t i = 0; i < list->GetCount(); ++i) DumpNode(list->GetNode(i), depth, out);
}

}  // namespace

std::string DumpTemplate(const HTemplateNodeList& root) {
  std::string out = "[body]\n";
  DumpList(&root, 1, out);
  if (root.PeekHeaderList()) {
    out += "[header]\n";
    DumpList(root.PeekHeaderList(), 1, out);
  }
  if (root.PeekTitleFormatList()) {
    out += "[title_format]\n";
    DumpList(root.PeekTitleFormatList(), 1, out);
  }
  if (root.PeekFunctionList()) {
    out += "[functions]\n";
    DumpList(root.PeekFunctionList(), 1, out);
  }
  return out;
}
