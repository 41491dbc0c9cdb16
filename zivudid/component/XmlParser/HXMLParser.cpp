#include "zivudid/component/XmlParser/HXMLParser.h"

#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/sax/ErrorHandler.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/XMLEntityResolver.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLResourceIdentifier.hpp>

#include <mutex>
#include <string_view>
#include <vector>

#include "zivudid/component/report/template/HXMLNode.h"
#include "zivudid/peripheral/file/HFile.h"

using namespace xercesc;

namespace {

// The library is set up once for the whole run and never torn down: readers
// come and go on the application thread, and a termination between them
// would free what another part of the program may still hold.
void InitialiseXmlLibrary() {
  static std::once_flag once;
  std::call_once(once, [] { XMLPlatformUtils::Initialize("en_US"); });
}

using U16 = std::u16string_view;

U16 View(const XMLCh* text) { return text ? U16(text) : U16(); }

// Each 16-bit unit keeps its low 8 bits.
std::string Narrow(U16 text) {
  std::string out(text.size(), '\0');
  for (size_t i = 0; i < text.size(); ++i) out[i] = static_cast<char>(text[i] & 0xFF);
  return out;
}

bool Contains(U16 text, U16 word) { return text.find(word) != U16::npos; }

// Units beyond ASCII are no digits, blanks or signs for the number readers,
// whatever their low byte says.
std::string NarrowNumber(U16 text) {
  std::string out(text.size(), '\0');
  for (size_t i = 0; i < text.size(); ++i) out[i] = text[i] < 0x80 ? static_cast<char>(text[i]) : '\x01';
  return out;
}

const DOMAttr* Attribute(const DOMElement* e, const char16_t* name) { return e->getAttributeNode(name); }

void ReadText(const DOMElement* e, const char16_t* name, std::string& target) {
  if (const DOMAttr* a = Attribute(e, name)) target = Narrow(View(a->getValue()));
}

void ReadInteger(const DOMElement* e, const char16_t* name, int32_t& target) {
  if (const DOMAttr* a = Attribute(e, name)) target = TemplateInteger(NarrowNumber(View(a->getValue())));
}

void ReadDecimal(const DOMElement* e, const char16_t* name, double& target) {
  if (const DOMAttr* a = Attribute(e, name)) target = TemplateDecimal(NarrowNumber(View(a->getValue())));
}

bool IsName(const DOMNode* node, const char16_t* name) { return View(node->getNodeName()) == U16(name); }

const DOMElement* AsElement(const DOMNode* node) {
  return node && node->getNodeType() == DOMNode::ELEMENT_NODE ? static_cast<const DOMElement*>(node) : nullptr;
}

bool HasVisible(const std::string& text) { return text.find_first_not_of(" \t\n") != std::string::npos; }

// Every entity the template names outside itself is refused, and the
// refusal remembered, so that a template reaching for another file or a
// network address is not read at all.
class RefusingResolver : public XMLEntityResolver {
 public:
  InputSource* resolveEntity(XMLResourceIdentifier*) override {
    refused = true;
    return nullptr;
  }
  bool refused = false;
};

// Counts fatal errors; the library stops at the first and keeps what it
// built up to there.
class CountingErrors : public ErrorHandler {
 public:
  void warning(const SAXParseException&) override {}
  void error(const SAXParseException&) override {}
  void fatalError(const SAXParseException&) override { ++fatal; }
  void resetErrors() override { fatal = 0; }
  int fatal = 0;
};

constexpr int kMaxDepth = 256;

}  // namespace

HXMLWorkSheetParser::HXMLWorkSheetParser() : m_template(std::make_unique<HTemplateNodeList>()) {
  InitialiseXmlLibrary();
  m_parser = std::make_unique<XercesDOMParser>();
  m_parser->setValidationScheme(XercesDOMParser::Val_Never);
  m_parser->setDoNamespaces(false);
  m_parser->setDoSchema(false);
  m_parser->setLoadExternalDTD(false);
  m_parser->setCreateCommentNodes(true);
  m_parser->setIncludeIgnorableWhitespace(true);
  m_parser->setDisableDefaultEntityResolution(true);
}

HXMLWorkSheetParser::~HXMLWorkSheetParser() = default;

HTemplateNodeList* HXMLWorkSheetParser::TakeTemplate() { return m_template.release(); }

bool HXMLWorkSheetParser::Parse(const char* path) {
  if (!path || !*path) return false;
  HFile file;
  if (!file.Open(path, HFile::MODE_READ)) return false;
  int64_t size = file.GetSize();
  if (size < 0 || size > kMaxTemplateBytes) return false;
  std::vector<char> bytes(static_cast<size_t>(size));
  int64_t done = 0;
  while (done < size) {
    int32_t got = file.Read(bytes.data() + done, static_cast<int32_t>(size - done));
    if (got <= 0) return false;
    done += got;
  }
  return ParseBytes(bytes.data(), bytes.size());
}

bool HXMLWorkSheetParser::ParseBytes(const char* bytes, size_t length) {
  if (!m_template) m_template = std::make_unique<HTemplateNodeList>();
  RefusingResolver resolver;
  CountingErrors errors;
  SecurityManager security;
  security.setEntityExpansionLimit(kEntityExpansionLimit);
  m_parser->setXMLEntityResolver(&resolver);
  m_parser->setErrorHandler(&errors);
  m_parser->setSecurityManager(&security);
  bool ok = true;
  try {
    MemBufInputSource source(reinterpret_cast<const XMLByte*>(bytes), length, u"template");
    m_parser->parse(source);
  } catch (const XMLException&) {
    ok = false;
  } catch (const DOMException&) {
    ok = false;
  } catch (const OutOfMemoryException&) {
    ok = false;
  }
  m_parser->setXMLEntityResolver(nullptr);
  m_parser->setErrorHandler(nullptr);
  m_parser->setSecurityManager(nullptr);
  DOMDocument* doc = ok ? m_parser->getDocument() : nullptr;
  // A malformed template is read as far as it goes; one that is no XML at
  // all (no root element), or whose declarations failed (an entity refused
  // or expanded past the limit, an outside DTD), is not read.
  if (doc && !doc->getDocumentElement()) doc = nullptr;
  const DOMDocumentType* doctype = doc ? doc->getDoctype() : nullptr;
  const bool outsideDtd =
      doctype && (!View(doctype->getSystemId()).empty() || !View(doctype->getPublicId()).empty());
  if (!doc || resolver.refused || outsideDtd || (errors.fatal > 0 && doctype)) {
    m_parser->resetDocumentPool();
    return false;
  }
  try {
    ReadDocument();
  } catch (const DOMException&) {
    ok = false;
  }
  m_parser->resetDocumentPool();
  return ok;
}

void HXMLWorkSheetParser::ReadDocument() {
  DOMDocument* doc = m_parser->getDocument();
  DOMNodeList* heads = doc->getElementsByTagName(u"head");
  for (XMLSize_t i = 0; i < heads->getLength(); ++i) {
    if (!m_styles) m_styles = std::make_unique<HStyleMap>();
    for (DOMNode* c = heads->item(i)->getFirstChild(); c; c = c->getNextSibling())
      if (const DOMElement* e = AsElement(c); e && IsName(e, u"style")) ReadStyle(e);
  }
  DOMNodeList* funcs = doc->getElementsByTagName(u"func");
  for (XMLSize_t i = 0; i < funcs->getLength(); ++i) ReadFunction(static_cast<const DOMElement*>(funcs->item(i)));
  DOMNodeList* bodies = doc->getElementsByTagName(u"body");
  for (XMLSize_t i = 0; i < bodies->getLength(); ++i) ContentWalk(bodies->item(i)->getFirstChild(), m_template.get());
  DOMNodeList* headers = doc->getElementsByTagName(u"header");
  for (XMLSize_t i = 0; i < headers->getLength(); ++i) {
    if (!m_header) m_header = m_template->GetHeaderList();
    ContentWalk(headers->item(i)->getFirstChild(), m_header);
  }
}

void HXMLWorkSheetParser::ReadStyle(const DOMElement* style) {
  const DOMNamedNodeMap* attrs = style->getAttributes();
  if (!attrs || attrs->getLength() == 0) return;
  // A style sheet of any other kind is not ours to read.
  const DOMAttr* type = Attribute(style, u"type");
  if (!type || View(type->getValue()) != U16(u"text/css")) return;
  for (DOMNode* c = style->getFirstChild(); c; c = c->getNextSibling())
    if (c->getNodeType() == DOMNode::COMMENT_NODE) ReadStyleRules(Narrow(View(c->getNodeValue())), *m_styles);
}

void HXMLWorkSheetParser::ReadFunction(const DOMElement* func) {
  m_functions = m_template->GetFunctionList();
  std::string id;
  ReadText(func, u"id", id);
  if (id.empty()) return;
  HXMLNodeList* target;
  const DOMAttr* raw = Attribute(func, u"id");
  if (View(raw->getValue()) == U16(u"title_format")) {
    target = m_template->GetTitleFormatList();
  } else {
    auto* def = new HFuncDefNode(id);
    m_functions->AddNode(def);
    target = def->GetBodyList();
  }
  ContentWalk(func->getFirstChild(), target);
}

const DOMNode* HXMLWorkSheetParser::ContentWalk(const DOMNode* node, HXMLNodeList* target) {
  if (m_depth >= kMaxDepth) return nullptr;
  struct Depth {
    int& d;
    explicit Depth(int& x) : d(x) { ++d; }
    ~Depth() { --d; }
  } depth(m_depth);
  for (; node; node = node->getNextSibling()) {
    if (node->getNodeType() == DOMNode::COMMENT_NODE) {
      U16 text = View(node->getNodeValue());
      if (Contains(text, u"begin_while")) {
        auto* loop = new HLoopNode(DirectiveArgument(Narrow(text)));
        target->AddNode(loop);
        node = LoopBody(node->getNextSibling(), loop->GetBodyList());
        if (!node) return nullptr;
      } else if (Contains(text, u"begin_if")) {
        auto* cond = new HConditionNode(DirectiveArgument(Narrow(text)));
        target->AddNode(cond);
        node = ConditionBody(node->getNextSibling(), cond->GetBranch(true), cond->GetBranch(false));
        if (!node) return nullptr;
      } else if (Contains(text, u"begin_call")) {
        auto* call = new HFuncCallerNode(DirectiveArgument(Narrow(text)));
        call->SetFunctionList(m_functions);
        target->AddNode(call);
        if (!Contains(text, u"end_call")) {
          do {
            node = node->getNextSibling();
          } while (node && !Contains(View(node->getNodeValue()), u"end_call"));
          if (!node) return nullptr;
        }
      } else if (Contains(text, u"end_while") || Contains(text, u"else") || Contains(text, u"end_if")) {
        return node;
      }
    } else if (const DOMElement* e = AsElement(node)) {
      if (IsName(e, u"table"))
        ReadTable(e, target);
      else if (IsName(e, u"format"))
        ReadFormat(e, target);
      else if (IsName(e, u"tr"))
        ReadRow(e, target);
      else if (IsName(e, u"td"))
        ReadCell(e, target);
    }
  }
  return nullptr;
}

const DOMNode* HXMLWorkSheetParser::LoopBody(const DOMNode* first, HXMLNodeList* body) {
  while (first) {
    const DOMNode* closing = ContentWalk(first, body);
    if (!closing) return nullptr;
    if (Contains(View(closing->getNodeValue()), u"end_while")) return closing;
    first = closing->getNextSibling();  // a stray "else" or "end_if" is passed over
  }
  return nullptr;
}

const DOMNode* HXMLWorkSheetParser::ConditionBody(const DOMNode* first, HXMLNodeList* thenList,
                                                  HXMLNodeList* elseList) {
  while (first) {
    const DOMNode* closing = ContentWalk(first, thenList);
    if (!closing) return nullptr;
    U16 text = View(closing->getNodeValue());
    if (Contains(text, u"end_if")) return closing;
    if (Contains(text, u"else")) return ContentWalk(closing->getNextSibling(), elseList);
    first = closing->getNextSibling();  // a stray "end_while"
  }
  return nullptr;
}

void HXMLWorkSheetParser::ReadTable(const DOMElement* table, HXMLNodeList* target) {
  int32_t width = 0, border = 0;
  std::string type;
  double left = 2.5, right = 3.5;
  ReadInteger(table, u"width", width);
  ReadText(table, u"type", type);
  ReadInteger(table, u"border", border);
  ReadDecimal(table, u"leftmargin", left);
  ReadDecimal(table, u"rightmaring", right);
  const DOMAttr* rules = Attribute(table, u"rules");
  if (rules && Contains(View(rules->getValue()), u"groups")) {
    auto* group = new HGroupNode;
    group->width = width;
    group->border = border;
    group->leftMargin = left;
    group->rightMargin = right;
    if (!type.empty()) group->type = type;
    target->AddNode(group);
    ContentWalk(table->getFirstChild(), group->GetChildList());
  } else {
    ContentWalk(table->getFirstChild(), target);
  }
}

void HXMLWorkSheetParser::ReadFormat(const DOMElement* format, HXMLNodeList* target) {
  auto* node = new HFormatNode;
  ReadInteger(format, u"leftmargin", node->leftMargin);
  ReadText(format, u"rules", node->rules);
  ReadText(format, u"qualifier", node->qualifier);
  target->AddNode(node);
  ContentWalk(format->getFirstChild(), node->GetChildList());
}

void HXMLWorkSheetParser::ReadRow(const DOMElement* row, HXMLNodeList* target) {
  auto* node = new HRowNodeList;
  ReadInteger(row, u"format_type", node->rowId);
  ReadInteger(row, u"width", node->width);
  ReadInteger(row, u"height", node->height);
  ReadText(row, u"type", node->type);
  target->AddNode(node);
  ContentWalk(row->getFirstChild(), node->GetCellList());
}

const CSSItemProperty* HXMLWorkSheetParser::StyleOf(const std::string& id) const {
  if (!m_styles) return nullptr;
  auto it = m_styles->find(id);
  return it == m_styles->end() ? nullptr : &it->second;
}

void HXMLWorkSheetParser::ReadCell(const DOMElement* cell, HXMLNodeList* target) {
  std::string type, suffix, id, pair;
  int32_t width = 0;
  ReadText(cell, u"type", type);
  ReadInteger(cell, u"width", width);
  ReadText(cell, u"suffix", suffix);
  ReadText(cell, u"id", id);
  ReadText(cell, u"pair", pair);
  const int32_t kind = CellKind(type);
  const CSSItemProperty* style = StyleOf(id);
  for (const DOMNode* c = cell->getFirstChild(); c; c = c->getNextSibling()) {
    if (c->getNodeType() == DOMNode::TEXT_NODE) {
      std::string text = Narrow(View(c->getNodeValue()));
      if (HasVisible(text) || kind == 7 || kind == 9) {
        auto* node = new HTextNode;
        node->text = CellDataTag(text);
        node->suffix = suffix;
        node->kind = kind;
        node->width = width;
        node->SetStyle(style);
        target->AddNode(node);
      }
      continue;
    }
    const DOMElement* e = AsElement(c);
    if (!e) continue;
    if (IsName(e, u"img")) {
      if (const DOMAttr* name = Attribute(e, u"name")) {
        auto* pic = new HPictureNode(Narrow(View(name->getValue())));
        pic->width = width;
        target->AddNode(pic);
      }
    } else if (IsName(e, u"table")) {
      ReadTable(e, target);
    } else if (IsName(e, u"div")) {
      auto* columns = new HColumnNodeList;
      columns->width = width;
      columns->SetStyle(style);
      columns->suffix = suffix;
      columns->pair = pair;
      target->AddNode(columns);
      for (const DOMNode* d = c; d; d = d->getNextSibling())
        if (const DOMElement* de = AsElement(d)) ReadColumnLines(de, columns->GetLineList());
      return;
    }
  }
}

void HXMLWorkSheetParser::ReadColumnLines(const DOMElement* element, HXMLNodeList* lines) {
  for (const DOMNode* c = element->getFirstChild(); c; c = c->getNextSibling()) {
    if (c->getNodeType() != DOMNode::TEXT_NODE) continue;
    std::string id, suffix;
    ReadText(element, u"id", id);
    ReadText(element, u"suffix", suffix);
    std::string text = Narrow(View(c->getNodeValue()));
    auto* line = new HTextNode;
    line->suffix = suffix;
    if (HasVisible(text)) line->text = text;
    line->SetStyle(StyleOf(id));
    lines->AddNode(line);
  }
}
