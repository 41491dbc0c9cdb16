#include "zivudid/application/report/HReportPrintPageCreateProxy.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <list>

#include "zivudid/application/periapp/media/HPrintServiceMng.h"
#include "zivudid/application/report/HWorkSheetDlg.h"
#include "zivudid/application/preset/HLocalePresetServer.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/component/XmlParser/CSSItemProperty.h"
#include "zivudid/component/report/print/HGlyph.h"
#include "zivudid/component/report/print/HPictureGlyph.h"
#include "zivudid/component/report/template/HXMLNode.h"
#include "src/kernel/HObject.h"
#include "zivudid/peripheral/file/HFileText.h"

namespace {
constexpr int32_t kBottomSpacerKind = 9;
constexpr uint16_t kLanguageField = 24;
constexpr int32_t kPictureWidth = 1024, kPictureHeight = 768, kPictureBits = 24;

std::string UpperExtension(const std::string& path) {
  const size_t dot = path.rfind('.');
  const size_t slash = path.find_last_of("\\/");
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  std::string ext = path.substr(dot);
  for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return ext;
}
}  // namespace

float ReportPrintScale(int32_t w, int32_t h) {
  if (w < 120 || h < 120) return 0.75f;
  if (std::abs(w - 176) <= 9 && std::abs(h - 250) <= 9) return 0.95f;
  return 1.0f;
}

int32_t ReportFontSize(float scale, int32_t styleSize) {
  const float scaled = scale * static_cast<float>(styleSize);
  return static_cast<int32_t>(scaled) + 2;
}

const char* ReportScriptSuffix(int32_t language) {
  switch (language) {
    case 7: return "Cyr";
    case 8:
    case 9: return "CE";
    case 10: return "Tur";
    default: return "";
  }
}

std::vector<std::string> SplitReportTags(const std::string& text) {
  std::vector<std::string> tags;
  size_t from = 0;
  while (true) {
    const size_t open = text.find('$', from);
    if (open == std::string::npos) break;
    const size_t close = text.find('$', open + 1);
    if (close == std::string::npos) {
      tags.push_back(text.substr(open + 1));
      break;
    }
    tags.push_back(text.substr(open + 1, close - open - 1));
    from = close + 1;
  }
  if (tags.empty()) tags.push_back(text);
  return tags;
}

int32_t TakeReportMarker(std::string& tag, char open, char close) {
  const size_t a = tag.find(open);
  const size_t b = tag.find(close);
  if (a == std::string::npos || b == std::string::npos || b < a) return 0;
  const std::string number = tag.substr(a + 1, b - a - 1);
  tag.erase(a, b - a + 1);
  return std::atoi(number.c_str());
}

std::string CutReportText(const std::string& text, int32_t n) {
  if (n <= 0) return text;
  size_t at = 0;
  int32_t count = 0;
  while (at < text.size()) {
    const int32_t size = IsDoubleByteCodePage() ? std::max(1, CharSize(text.c_str() + at)) : 1;
    if (count + size > n) break;
    count += size;
    at += static_cast<size_t>(size);
  }
  if (at >= text.size()) return text;
  return text.substr(0, at) + "...";
}

HReportPrintPageCreateProxy::HReportPrintPageCreateProxy(HReportDataProviderInterface* provider,
                                                         std::string templatePath)
    : HReportLayoutInterface(0, 0), m_templatePath(std::move(templatePath)) {
  m_provider = provider;
  m_printParser = true;
}

HReportPrintPageCreateProxy::~HReportPrintPageCreateProxy() {
  // The parser walks nodes the document does not hold; it goes first.
  m_parser.reset();
}

float HReportPrintPageCreateProxy::QueryPrintScale() {
  HReportPrinterRecord printer;
  HObject sender;
  if (!sender.SendMail(PRINT_SERVICE_ID, MAIL_PRINT_SERVICE_QUERY, PRINT_QUERY_REPORT_PRINTER,
                       reinterpret_cast<intptr_t>(&printer)))
    return 1.0f;
  return ReportPrintScale(printer.paperWidth, printer.paperHeight);
}

int32_t HReportPrintPageCreateProxy::QueryLanguageCode() {
  HObject sender;
  return static_cast<int32_t>(sender.SendMail(LOCALE_STORE_ID, MAIL_LOCALE_LANGUAGE_FIELD, kLanguageField, 0));
}

void HReportPrintPageCreateProxy::BuildDocument() {
  if (m_templatePath.empty()) return;
  m_document = std::make_unique<HGlyphDocument>();
  HReportParser* parser = CreateParser(this, m_templatePath.c_str());
  parser->Parse();
  m_headerMode = true;
  auto* header = new HParagraphGlyph(nullptr, GLYPH_ALIGN_CENTRE, 0, 0, 0, 0, 0);
  header->lineSpacing = 1.0;
  header->spaceBefore = header->spaceAfter = 1.0;
  m_document->header = header;
  parser->ParseHeader();
  m_headerMode = false;
}

void HReportPrintPageCreateProxy::Dispatch(HXMLNodeList* list) {
  for (int32_t i = 0; i < list->GetCount() && !GetParser()->IsStopped(); ++i) GetParser()->HandleNode(list->GetNode(i));
}

HTableGlyph* HReportPrintPageCreateProxy::NewTable(const HGroupNode& groupNode) {
  const HGroupNode* group = &groupNode;
  HGlyphContainer* owner = m_headerMode && m_document->header ? static_cast<HGlyphContainer*>(m_document->header)
                                                               : m_document.get();
  auto* paragraph = new HParagraphGlyph(owner, GLYPH_ALIGN_LEFT, 0, 0, 0, 0, 0);
  paragraph->spaceBefore = paragraph->spaceAfter = 1.0;
  auto* table = new HTableGlyph(paragraph, 0, 0, GLYPH_ALIGN_LEFT);
  table->leftIndent = 0;
  if (QueryPrintScale() >= 0.8f) {
    table->cellPaddingLeft = group->leftMargin;
    table->cellPaddingRight = group->rightMargin;
    table->cellPaddingTop = 0;
    table->cellPaddingBottom = 1.5;
  } else {
    table->cellPaddingLeft = table->cellPaddingRight = 0.5;
    table->cellPaddingTop = 0;
    table->cellPaddingBottom = 0.5;
  }
  if (group->type == "new_title")
    table->newTitle = true;
  else if (group->type == "indivisible_table")
    table->indivisible = true;
  if (group->border > 0) table->outerBorder = true;
  return table;
}

void HReportPrintPageCreateProxy::OnTableNode(HGroupNode* group) {
  if (!m_document) return;
  m_looseTable = nullptr;
  HTableGlyph* table = NewTable(*group);
  m_tables.push_back(table);
  Dispatch(group->GetChildList());
  m_tables.pop_back();
}

void HReportPrintPageCreateProxy::OnBlockNode(HFormatNode* format) {
  m_looseTable = nullptr;
  const int32_t indent = std::max(format->leftMargin, 0);
  m_indent += indent;
  SetQualifier(format->qualifier);
  Dispatch(format->GetChildList());
  m_indent -= indent;
  SetQualifier(std::string());
}

double HReportPrintPageCreateProxy::CellWidth(int32_t width, bool firstContent) const {
  const double w = firstContent && m_indent > 0 ? width - m_indent : width;
  return w * 100.0 / m_rowBasis;
}

// The width of a text, column list or text column cell: the first of the
// row gives up the indent and clears the first-cell flag.
double HReportPrintPageCreateProxy::TakeWidth(int32_t width) {
  const double percent = CellWidth(width, m_firstCell);
  m_firstCell = false;
  return percent;
}

void HReportPrintPageCreateProxy::OnRowNode(HRowNodeList* node) {
  if (!m_document) return;
  // A row outside every table goes to a plain table of its own, shared with
  // the loose rows that follow it.
  if (m_tables.empty() && !m_looseTable) m_looseTable = NewTable(HGroupNode());
  HTableGlyph* table = m_tables.empty() ? m_looseTable : m_tables.back();
  m_firstCell = true;
  m_rowBasis = node->width > 0 ? node->width : 1000;
  Row row;
  if (m_indent > 0) {
    auto* lead = new HCellGlyph(nullptr, m_indent * 100.0 / m_rowBasis);
    lead->spanStartRow = m_rowCounter;
    row.push_back(lead);
  }
  if (node->type == "Prompts" || node->type == "Findings" || node->type == "Comments") {
    AddTextColumns(node, row);
  } else {
    HXMLNodeList* cells = node->GetCellList();
    for (int32_t i = 0; i < cells->GetCount(); ++i) {
      HXMLNode* child = cells->GetNode(i);
      const std::string kind = child->GetNodeType();
      if (kind == "PictureNode") {
        AddPicture(static_cast<HPictureNode*>(child), row);
      } else if (kind == "ColumnList") {
        AddColumnList(static_cast<HColumnNodeList*>(child), row);
      } else {
        HParagraphGlyph* paragraph = nullptr;
        HCellGlyph* cell = nullptr;
        AddContent(child, paragraph, cell, row);
      }
    }
  }
  ++m_rowCounter;
  table->InsertRow(row, -1);
}

void HReportPrintPageCreateProxy::AddContent(HXMLNode* node, HParagraphGlyph*& paragraph, HCellGlyph*& cell,
                                             Row& row) {
  const std::string kind = node->GetNodeType();
  if (kind == "TextNode") {
    AddTextCell(static_cast<HTextNode*>(node), row);
  } else if (kind == "ConditionNode") {
    auto* condition = static_cast<HConditionNode*>(node);
    HXMLNodeList* branch = condition->GetBranch(EvaluateCondition(condition->GetName()));
    for (int32_t i = 0; i < branch->GetCount(); ++i) AddContent(branch->GetNode(i), paragraph, cell, row);
  } else if (kind == "FormatNode") {
    auto* format = static_cast<HFormatNode*>(node);
    // An outer format wins over an inner one.
    const bool sets = GetQualifier().empty();
    if (sets) SetQualifier(format->qualifier);
    HXMLNodeList* children = format->GetChildList();
    for (int32_t i = 0; i < children->GetCount(); ++i) AddContent(children->GetNode(i), paragraph, cell, row);
    if (sets) SetQualifier(std::string());
  } else if (kind == "ColumnList") {
    AddColumnList(static_cast<HColumnNodeList*>(node), row);
  } else if (kind == "FuncCallerNode") {
    auto* caller = static_cast<HFuncCallerNode*>(node);
    HXMLNodeList* functions = caller->GetFunctionList();
    for (int32_t i = 0; functions && i < functions->GetCount(); ++i) {
      auto* def = dynamic_cast<HFuncDefNode*>(functions->GetNode(i));
      if (!def || def->GetName() != caller->GetName()) continue;
      HXMLNodeList* body = def->GetBodyList();
      for (int32_t j = 0; j < body->GetCount(); ++j) AddContent(body->GetNode(j), paragraph, cell, row);
      break;
    }
  } else if (kind == "LoopNode") {
    auto* loop = static_cast<HLoopNode*>(node);
    HXMLNodeList* body = loop->GetBodyList();
    while (!GetParser()->IsStopped() && EvaluateCondition(loop->GetName()))
      for (int32_t i = 0; i < body->GetCount(); ++i) AddContent(body->GetNode(i), paragraph, cell, row);
  }
}

HParagraphGlyph* HReportPrintPageCreateProxy::StyledParagraph(HCellGlyph* cell, const CSSItemProperty* style) {
  if (!style) return nullptr;
  cell->SetBorders(style->borderLeft, style->borderRight, style->borderTop, style->borderBottom);
  cell->borderWidth = style->borderWidth;
  auto* paragraph = new HParagraphGlyph(cell, style->horizontalAlign, 0, 0, 0, 0, 0);
  const double h = style->lineSpacing;
  paragraph->lineSpacing = h;
  switch (style->verticalAlign) {
    case 3:
      paragraph->spaceBefore = 0.1 * h;
      paragraph->spaceAfter = 0.9 * h;
      break;
    case 5:
      paragraph->spaceBefore = 0.9 * h;
      paragraph->spaceAfter = 0.1 * h;
      break;
    default: paragraph->spaceBefore = paragraph->spaceAfter = 0.5 * h;
  }
  return paragraph;
}

void HReportPrintPageCreateProxy::MakeFonts(const CSSItemProperty& style, HFontAttribute& first,
                                            HFontAttribute& second) {
  first = HFontAttribute{};
  first.face = style.fontFamily;
  first.size = ReportFontSize(QueryPrintScale(), style.fontSize);
  first.bold = style.bold;
  first.italic = style.italic;
  first.underline = style.underline;
  first.strikeOut = style.lineThrough;
  first.alias = ReportScriptSuffix(QueryLanguageCode());
  second = first;
  second.face = "MSYH";
  second.alias.clear();
}

std::string HReportPrintPageCreateProxy::Resolve(const std::string& tag, int32_t* sizeChange,
                                                 HPictureGlyph** picture) {
  std::vector<HReportDataPair> pairs(1);
  pairs[0].key = tag;
  FetchValue(pairs);
  if (sizeChange) *sizeChange = pairs[0].fontSizeChange;
  if (picture) *picture = pairs[0].picture;
  return pairs[0].value;
}

void HReportPrintPageCreateProxy::AddTextCell(const HTextNode* node, Row& row) {
  HCellGlyph* cell = node->kind == kBottomSpacerKind ? new HSpaceCellGlyph(nullptr, "to_bottom")
                                                      : new HCellGlyph(nullptr, 0);
  const double width = TakeWidth(node->width);
  if (node->kind != kBottomSpacerKind) cell->widthPercent = width;
  cell->spanStartRow = m_rowCounter;
  if (const CSSItemProperty* style = node->GetStyle()) {
    HParagraphGlyph* paragraph = StyledParagraph(cell, style);
    HFontAttribute first, second;
    MakeFonts(*style, first, second);
    const bool suffixed = !node->suffix.empty();
    if (suffixed) first.bold = second.bold = true;
    for (std::string tag : SplitReportTags(node->text)) {
      const int32_t lines = TakeReportMarker(tag, '[', ']');
      const int32_t cut = TakeReportMarker(tag, '(', ')');
      std::string text = Resolve(tag);
      if (suffixed) text += node->suffix;
      text = CutReportText(text, cut);
      auto* glyph = new HTextGlyph(paragraph, first, second);
      glyph->colour = 0;
      glyph->maxLines = lines > 0 ? lines : HTextGlyph::kNoLineLimit;
      glyph->text = text;
    }
  }
  row.push_back(cell);
}

void HReportPrintPageCreateProxy::AddColumnList(HColumnNodeList* list, Row& row) {
  auto* cell = new HCellGlyph(nullptr, TakeWidth(list->width));
  cell->spanStartRow = m_rowCounter;
  HParagraphGlyph* paragraph = StyledParagraph(cell, list->GetStyle());
  if (paragraph) {
    HXMLNodeList* lines = list->GetLineList();
    for (int32_t i = 0; i < lines->GetCount(); ++i) {
      auto* child = dynamic_cast<HTextNode*>(lines->GetNode(i));
      if (!child) continue;
      const CSSItemProperty* style = child->GetStyle() ? child->GetStyle() : list->GetStyle();
      HFontAttribute first, second;
      MakeFonts(*style, first, second);
      const std::vector<std::string> tags = SplitReportTags(child->text);
      const size_t count = tags.size();
      bool produced = false;
      for (size_t t = 0; t < count; ++t) {
        std::string tag = tags[t];
        const int32_t lineLimit = TakeReportMarker(tag, '[', ']');
        const int32_t cut = TakeReportMarker(tag, '(', ')');
        int32_t change = 0;
        const std::string value = Resolve(tag, &change);
        if (value.empty()) continue;
        HTextGlyph* label = nullptr;
        if (!list->pair.empty() && child->suffix != " ") {
          HFontAttribute boldFirst = first, boldSecond = second;
          boldFirst.bold = boldSecond.bold = true;
          label = new HTextGlyph(count < 2 ? paragraph : nullptr, boldFirst, boldSecond);
          label->text = tag + list->pair;
        }
        first.size += change;
        second.size += change;
        std::string text = value;
        if (t == 0 && !list->suffix.empty()) text += list->suffix;
        text = CutReportText(text, cut);
        const bool combined = label && count > 1;
        auto* glyph = new HTextGlyph(combined ? nullptr : paragraph, first, second);
        glyph->text = text;
        if (lineLimit > 0) glyph->maxLines = lineLimit;
        if (combined) {
          // Made without a parent for combining: the label is not bold then.
          label->singleByteFont.bold = label->doubleByteFont.bold = false;
          new HCombinedTextGlyph(paragraph, label, glyph);
          if (t + 1 < count) (new HTextGlyph(paragraph, first, second))->text = "    ";
        }
        produced = true;
      }
      if (produced && i + 1 < lines->GetCount()) (new HTextGlyph(paragraph, first, second))->text = "\n";
    }
  }
  row.push_back(cell);
}

void HReportPrintPageCreateProxy::AddTextColumns(HRowNodeList* node, Row& row) {
  HXMLNodeList* cells = node->GetCellList();
  for (int32_t i = 0; i < cells->GetCount(); ++i) {
    auto* child = dynamic_cast<HTextNode*>(cells->GetNode(i));
    if (!child) continue;
    auto* cell = new HCellGlyph(nullptr, TakeWidth(child->width));
    cell->spanStartRow = m_rowCounter;
    if (const CSSItemProperty* style = child->GetStyle()) {
      HParagraphGlyph* paragraph = StyledParagraph(cell, style);
      HFontAttribute first, second;
      MakeFonts(*style, first, second);
      const std::string value = Resolve(child->text);
      HFontAttribute boldFirst = first, boldSecond = second;
      boldFirst.bold = boldSecond.bold = true;
      (new HTextGlyph(paragraph, boldFirst, boldSecond))->text = child->text + child->suffix;
      first.bold = second.bold = false;
      (new HTextGlyph(paragraph, first, second))->text = value;
    }
    row.push_back(cell);
  }
}

void HReportPrintPageCreateProxy::AddPicture(const HPictureNode* node, Row& row) {
  // A picture cell neither takes the indent nor clears the first-cell flag.
  auto* cell = new HCellGlyph(nullptr, CellWidth(node->width, false));
  cell->spanStartRow = m_rowCounter;
  auto* paragraph = new HParagraphGlyph(cell, GLYPH_ALIGN_CENTRE, 0, 0, 0, 0, 0);
  paragraph->lineSpacing = 1.0;
  paragraph->spaceBefore = paragraph->spaceAfter = 1.0;
  const std::string& name = node->GetName();
  HPictureGlyph* ready = nullptr;
  const std::string value = Resolve(name, nullptr, &ready);
  if (name == "FetalGrowth" || name == "LOGO") {
    if (ready) {
      ready->SetWidthPercent(cell->widthPercent);
      if (ready->parent) ready->parent->RemoveChild(ready);
      ready->SetParent(paragraph);
    }
  } else if (name == "USPicture") {
    NewReportPictureGlyph(paragraph, value, cell->widthPercent);
  }
  row.push_back(cell);
}

HPictureGlyph* NewReportPictureGlyph(HGlyphContainer* parent, const std::string& path, double widthPercent) {
  // Nominal size until the picture is loaded for drawing.
  const std::string ext = UpperExtension(path);
  if (ext != ".BMP" && ext != ".JPG" && ext != ".TIF" && ext != ".SFR" && ext != ".MFR" && ext != ".DCM")
    return nullptr;
  return NewFilePictureGlyph(PictureKindOfFile(path), parent, path, kPictureWidth, kPictureHeight, kPictureBits,
                             widthPercent, 1.0, 1.0, 0.0, 0.0);
}
