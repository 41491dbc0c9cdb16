#pragma once
// Turns one report template and one report data provider into the glyph
// document that the report screen previews, prints and writes as RTF: every
// table of the template becomes a table in a paragraph of its own, every row
// a row of cells sized from the row's width basis, and every cell's tags are
// resolved through the provider into text runs in the cell's style.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graphics/src/HFontManager.h"
#include "zivudid/component/report/template/HReportParser.h"

struct CSSItemProperty;
class HCellGlyph;
class HGlyphContainer;
class HGlyphDocument;
class HPictureGlyph;
class HParagraphGlyph;
class HTableGlyph;
class HXMLNode;
class HXMLNodeList;

// A report picture of a saved file under parent, drawn by its file type
// (bitmap, the program's own frames, DICOM); null for another type.
HPictureGlyph* NewReportPictureGlyph(HGlyphContainer* parent, const std::string& path, double widthPercent);

// The report's print scale on paper of that size (millimetres): small paper
// 0.75, B5 0.95, anything else 1.0.
float ReportPrintScale(int32_t paperWidth, int32_t paperHeight);
// A style's point size on the page: the scaled size in single precision,
// truncated, plus 2.
int32_t ReportFontSize(float scale, int32_t styleSize);
// The face suffix of a script for the single-byte font ("Cyr", "CE", "Tur").
const char* ReportScriptSuffix(int32_t languageCode);
// The tags of a cell text: the texts between pairs of '$'; a '$' without its
// partner makes the rest the last tag; a text without '$' is its own tag.
std::vector<std::string> SplitReportTags(const std::string& text);
// Takes the first marker open..close (such as "[12]" or "(20)") out of tag
// and returns its number; 0, and the tag as it was, without a whole marker.
int32_t TakeReportMarker(std::string& tag, char open, char close);
// The first n characters of text followed by "..." when it is longer (a
// two-byte character counts 2 and is never split); n <= 0 keeps it whole.
std::string CutReportText(const std::string& text, int32_t n);

class HReportPrintPageCreateProxy : public HReportLayoutInterface {
 public:
  HReportPrintPageCreateProxy(HReportDataProviderInterface* provider, std::string templatePath);
  ~HReportPrintPageCreateProxy() override;

  // Walks the template's body, then its header part into the document's
  // header paragraph. An empty template path builds nothing.
  void BuildDocument();
  HGlyphDocument* GetDocument() const { return m_document.get(); }
  std::unique_ptr<HGlyphDocument> TakeDocument() { return std::move(m_document); }

  // The parser's callbacks (a table, a row and an indent block) are laid
  // out by the three node operations below.
  void AddGroup(HGroupNode* group) override { OnTableNode(group); }
  void AddRow(HRowNodeList* row) override { OnRowNode(row); }
  void AddFormat(HFormatNode* format) override { OnBlockNode(format); }
  // A table in a paragraph of its own; its rows go into it.
  void OnTableNode(HGroupNode* group);
  // One row of cells in the innermost open table.
  void OnRowNode(HRowNodeList* row);
  // An indent block: its rows are indented and take its number format.
  void OnBlockNode(HFormatNode* format);

 protected:
  // The report printer's paper scale (1.0 without one) and the language code
  // of the fonts' script suffix, asked anew each time.
  virtual float QueryPrintScale();
  virtual int32_t QueryLanguageCode();

 private:
  using Row = std::vector<HCellGlyph*>;
  // A cell's width in per cent of the row; the first content cell of an
  // indented row gives up the indent.
  double CellWidth(int32_t width, bool firstContent) const;
  double TakeWidth(int32_t width);
  void AddContent(HXMLNode* node, HParagraphGlyph*& paragraph, HCellGlyph*& cell, Row& row);
  void AddTextCell(const class HTextNode* node, Row& row);
  void AddColumnList(class HColumnNodeList* list, Row& row);
  void AddTextColumns(HRowNodeList* node, Row& row);
  void AddPicture(const class HPictureNode* node, Row& row);
  HParagraphGlyph* StyledParagraph(HCellGlyph* cell, const CSSItemProperty* style);
  void MakeFonts(const CSSItemProperty& style, HFontAttribute& first, HFontAttribute& second);
  std::string Resolve(const std::string& tag, int32_t* sizeChange = nullptr, class HPictureGlyph** picture = nullptr);
  void Dispatch(HXMLNodeList* list);
  HTableGlyph* NewTable(const HGroupNode& group);

  std::unique_ptr<HGlyphDocument> m_document;
  std::vector<HTableGlyph*> m_tables;
  // The table that rows met outside every table go to, until the next table.
  HTableGlyph* m_looseTable = nullptr;
  std::string m_templatePath;
  std::string m_format;
  int32_t m_indent = 0;
  int32_t m_rowCounter = 0;
  int32_t m_rowBasis = 1000;
  bool m_firstCell = false;
  bool m_headerMode = false;
};
