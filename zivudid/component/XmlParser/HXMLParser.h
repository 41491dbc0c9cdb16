#pragma once
// Reads one report or worksheet template into its node tree. The file's
// bytes come through the file layer and are parsed in memory: no external
// DTD or entity is ever fetched, and entity expansion is limited, so a
// template cannot make the reader open other files, reach the network or
// grow without bound.
#include <cstdint>
#include <memory>
#include <string>

#include "zivudid/component/XmlParser/CSSItemProperty.h"

class HTemplateNodeList;
class HXMLNodeList;

#include <xercesc/util/XercesDefs.hpp>

XERCES_CPP_NAMESPACE_BEGIN
class XercesDOMParser;
class DOMNode;
class DOMElement;
XERCES_CPP_NAMESPACE_END

class HXMLWorkSheetParser {
 public:
  // Templates beyond this size are refused unread.
  static constexpr int64_t kMaxTemplateBytes = 16 * 1024 * 1024;
  // Entity references a template may expand in all.
  static constexpr uint32_t kEntityExpansionLimit = 1000;

  HXMLWorkSheetParser();
  HXMLWorkSheetParser(const HXMLWorkSheetParser&) = delete;
  HXMLWorkSheetParser& operator=(const HXMLWorkSheetParser&) = delete;
  virtual ~HXMLWorkSheetParser();

  // Reads the file at a system path through the file layer; false when it
  // cannot be read as a template (the template then stays empty).
  bool Parse(const char* path);
  // The same over bytes already in memory.
  bool ParseBytes(const char* bytes, size_t length);
  // Hands the tree over; the reader keeps none.
  HTemplateNodeList* TakeTemplate();

 private:
  using Node = xercesc::DOMNode;
  void ReadDocument();
  void ReadStyle(const xercesc::DOMElement* style);
  void ReadFunction(const xercesc::DOMElement* func);
  const Node* ContentWalk(const Node* first, HXMLNodeList* target);
  const Node* LoopBody(const Node* first, HXMLNodeList* body);
  const Node* ConditionBody(const Node* first, HXMLNodeList* thenList, HXMLNodeList* elseList);
  void ReadTable(const xercesc::DOMElement* table, HXMLNodeList* target);
  void ReadFormat(const xercesc::DOMElement* format, HXMLNodeList* target);
  void ReadRow(const xercesc::DOMElement* row, HXMLNodeList* target);
  void ReadCell(const xercesc::DOMElement* cell, HXMLNodeList* target);
  void ReadColumnLines(const xercesc::DOMElement* element, HXMLNodeList* lines);
  const CSSItemProperty* StyleOf(const std::string& id) const;

  std::unique_ptr<HTemplateNodeList> m_template;
  HXMLNodeList* m_functions = nullptr;
  HXMLNodeList* m_header = nullptr;
  std::unique_ptr<HStyleMap> m_styles;
  std::unique_ptr<xercesc::XercesDOMParser> m_parser;
  // Nesting of the content walk; a template nested beyond it is cut there
  // rather than exhausting the stack.
  int m_depth = 0;
};
