#pragma once
// The text style a template's style sheet gives a cell, and the small text
// readers the template reader shares: style rules, directive arguments, cell
// data tags and cell kinds.
#include <cstdint>
#include <map>
#include <string>

struct CSSItemProperty {
  std::string fontFamily = "Arial";
  int32_t fontSize = 10;
  bool italic = false;
  bool bold = false;
  bool underline = false;
  bool lineThrough = false;
  bool borderLeft = false;
  bool borderRight = false;
  bool borderTop = false;
  bool borderBottom = false;
  double borderWidth = 1.0;
  int32_t horizontalAlign = 0;  // 0 left, 1 right, 2 center
  int32_t verticalAlign = 4;    // 3 top, 4 middle, 5 bottom
  double lineSpacing = 0.0;     // millimetres
  double reserved[4] = {1.0, 1.0, 1.0, 1.0};
};

using HStyleMap = std::map<std::string, CSSItemProperty>;

// Every rule of one style comment, added to map unless its selector is
// already there (the first rule of a selector counts).
void ReadStyleRules(const std::string& text, HStyleMap& map);
// The declarations of one rule read over the defaults.
CSSItemProperty ReadStyleDeclarations(const std::string& declarations);
// The text between the first two '#' ("" when fewer).
std::string DirectiveArgument(const std::string& comment);
// The text between the first two '@' ("" when fewer).
std::string CellDataTag(const std::string& text);
// The code of a cell's "type" text; 10 for anything not known.
int32_t CellKind(const std::string& type);

// Numbers of attribute texts, in the C locale: leading blanks, a sign and
// the digits that follow; 0 when no digits lead.
int32_t TemplateInteger(const std::string& text);
double TemplateDecimal(const std::string& text);
