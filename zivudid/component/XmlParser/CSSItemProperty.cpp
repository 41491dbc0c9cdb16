#include "zivudid/component/XmlParser/CSSItemProperty.h"

#include <locale.h>

#include <climits>
#include <cmath>
#include <cstdlib>

namespace {

locale_t CLocale() {
  static locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
  return c;
}

// The value of a property: its first mention anywhere in the declarations,
// the first ':' after it and the first ';' after that; the value starts one
// blank after the colon. found is false when any of the three is missing,
// so a rule cut short keeps the default rather than reading past its end.
std::string PropertyValue(const std::string& decl, const char* name, bool& found) {
  found = false;
  size_t at = decl.find(name);
  if (at == std::string::npos) return {};
  size_t colon = decl.find(':', at);
  if (colon == std::string::npos) return {};
  size_t semi = decl.find(';', colon);
  if (semi == std::string::npos) return {};
  found = true;
  size_t from = colon + 2;
  if (from >= semi) return {};
  return decl.substr(from, semi - from);
}

// A value in points: the two-letter unit goes only when something stands
// before it, so "pt" alone reads as 0 rather than cutting into nothing.
constexpr double kMostFontPoints = 1000;

double Points(const std::string& value) {
  std::string number = value.size() > 2 ? value.substr(0, value.size() - 2) : value;
  return TemplateDecimal(number);
}

}  // namespace

int32_t TemplateInteger(const std::string& text) {
  long long v = strtoll_l(text.c_str(), nullptr, 10, CLocale());
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(v);
}

double TemplateDecimal(const std::string& text) { return strtod_l(text.c_str(), nullptr, CLocale()); }

CSSItemProperty ReadStyleDeclarations(const std::string& d) {
  CSSItemProperty p;
  bool f = false;
  std::string v = PropertyValue(d, "font-family", f);
  if (f) p.fontFamily = v == "\"Arial\", Times, serif" ? "Arial" : "MSYH";
  v = PropertyValue(d, "font-size", f);
  if (f) {
    // A size no page can print (or no number) leaves the default.
    const double size = Points(v);
    if (std::isfinite(size) && size >= 0 && size <= kMostFontPoints) p.fontSize = static_cast<int32_t>(size);
  }
  v = PropertyValue(d, "font-style", f);
  if (f) p.italic = v != "normal";
  v = PropertyValue(d, "font-weight", f);
  if (f) p.bold = v != "normal";
  v = PropertyValue(d, "text-decoration", f);
  if (f) {
    p.underline = v == "underline";
    p.lineThrough = v == "line-through";
  }
  static const char* const kBorders[4] = {"border-left-style", "border-right-style", "border-top-style",
                                          "border-bottom-style"};
  bool* drawn[4] = {&p.borderLeft, &p.borderRight, &p.borderTop, &p.borderBottom};
  for (int i = 0; i < 4; ++i) {
    v = PropertyValue(d, kBorders[i], f);
    if (f) *drawn[i] = v != "none";
  }
  v = PropertyValue(d, "border-top-width", f);
  if (f) p.borderWidth = Points(v);
  v = PropertyValue(d, "text-align", f);
  if (f) p.horizontalAlign = v == "right" ? 1 : v == "center" ? 2 : 0;
  v = PropertyValue(d, "line-height", f);
  if (f) {
    double points = v == "normal" ? std::trunc(p.fontSize * 0.2) : Points(v);
    p.lineSpacing = points * 25.4 / 72.0;
  }
  v = PropertyValue(d, "vertical-align", f);
  if (f) p.verticalAlign = v == "top" ? 3 : v == "bottom" ? 5 : 4;
  return p;
}

void ReadStyleRules(const std::string& text, HStyleMap& map) {
  size_t pos = 0;
  while (true) {
    size_t hash = text.find('#', pos);
    if (hash == std::string::npos) return;
    size_t open = text.find('{', hash);
    if (open == std::string::npos) return;  // a rule without its brace ends the sheet
    size_t close = text.find('}', open);
    if (close == std::string::npos) return;
    // The character before each brace is the blank the sheet puts there.
    std::string selector = open > hash + 1 ? text.substr(hash + 1, open - 1 - (hash + 1)) : std::string();
    std::string decl = close > open + 1 ? text.substr(open + 1, close - 1 - (open + 1)) : std::string();
    if (map.find(selector) == map.end()) map.emplace(selector, ReadStyleDeclarations(decl));
    pos = close + 1;
  }
}

namespace {
std::string Between(const std::string& text, char mark) {
  size_t a = text.find(mark);
  if (a == std::string::npos) return {};
  size_t b = text.find(mark, a + 1);
  if (b == std::string::npos) return {};
  return text.substr(a + 1, b - a - 1);
}
}  // namespace

std::string DirectiveArgument(const std::string& comment) { return Between(comment, '#'); }
std::string CellDataTag(const std::string& text) { return Between(text, '@'); }

int32_t CellKind(const std::string& type) {
  static const char* const kKinds[] = {"TITLE", "LABEL", "TEXT", "COMBOBOX", "COMBOBOXEX",
                                       "CHECKBOX", "EDITBOX", "SPACE", "CELL", "to_bottom"};
  for (int32_t i = 0; i < 10; ++i)
    if (type == kKinds[i]) return i;
  return 10;
}
