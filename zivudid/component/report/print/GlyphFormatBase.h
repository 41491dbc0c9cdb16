#pragma once
// The layout engine of reports. A print visitor walks a glyph document and
// calls the formatter once per glyph; the formatter measures text through
// its measuring device, breaks text into lines and lines into sheets, places
// pictures and rules, lays out table rows and cells, repeats the header and
// footer blocks on every sheet and, at the end, writes the page numbers.
// All lengths are layout units of 1/1200 inch.
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "zivudid/component/report/print/FormatedPage.h"
#include "zivudid/component/report/print/HGlyph.h"

class HGlyphFormatDC;
class PrintVisitorBase;

constexpr int32_t FORMAT_ERR_NONE = 0;
constexpr int32_t FORMAT_ERR_FONT = 1;
constexpr int32_t FORMAT_ERR_PRINTER = 2;

// The language whose double-byte characters end words.
constexpr int32_t FORMAT_LANGUAGE_CHINESE = 13;

class GlyphFormatBase {
 public:
  GlyphFormatBase(HGlyphFormatDC* dc, bool ownsDC);
  virtual ~GlyphFormatBase();
  GlyphFormatBase(const GlyphFormatBase&) = delete;
  GlyphFormatBase& operator=(const GlyphFormatBase&) = delete;

  // Drops every sheet, the templates and the open line and box.
  void Clear();
  void SetPageSize(int32_t width, int32_t height);
  void SetMargins(int32_t left, int32_t right, int32_t top, int32_t bottom);
  void GetMargins(int32_t& left, int32_t& right, int32_t& top, int32_t& bottom) const;
  void GetPageSize(int32_t& width, int32_t& height) const;
  void GetPageMargins(int32_t& left, int32_t& right, int32_t& top, int32_t& bottom) const;
  void BeginDocument(int32_t language, bool resetLists);
  void EndDocument(bool final);
  bool HasError() const { return error != FORMAT_ERR_NONE; }
  // Shows the error's message in an error box and clears it.
  void ShowError();

  // --- content, in document order ---
  void NewLine(int32_t gap);
  void EndLine();
  void NewPage();
  void FinishPage();
  void SetFont(const HFontAttribute& singleByte, const HFontAttribute& doubleByte, int32_t colour);
  void FormatText(const std::string& text, int32_t maxLines);
  void FormatCombinedText(const HTextGlyph* first, const HTextGlyph* second);
  void FormatPicture(int32_t width, int32_t height, int32_t left, int32_t right, int32_t top, int32_t bottom,
                     HPictureGlyph* picture);
  void FormatRule(int32_t length, int32_t thickness, int32_t above, int32_t below, int32_t alignment);

  // --- tables ---
  void OpenRow();
  void BeginRow();
  void BeginCell(int32_t width, int32_t marginLeft, int32_t marginRight, int32_t marginTop, int32_t marginBottom,
                 bool borderLeft, bool borderRight, bool borderTop, bool borderBottom, int32_t widthLeft,
                 int32_t widthRight, int32_t widthTop, int32_t widthBottom, int32_t rowIndex, int32_t cellIndex,
                 int32_t spanStartRow, int32_t spanRowCount, bool recordCell);
  bool EndCell(bool stretch, int32_t reserve);
  void EqualizeColumns(int32_t rowIndex);
  void ReleaseSpans(int32_t rowIndex);
  void ClearColumnStacks() { columnStacks.clear(); }
  void ShiftRowCells();
  void CloseBordersAtBreak();
  bool PlaceRow(PrintVisitorBase* visitor, const HTableGlyph* table, int32_t rowIndex, bool keep);
  // Cuts a row at the foot of the sheet; the lines that do not fit move to
  // the continuation row that is answered (owned by the caller).
  FormatedLogicalPage* SplitRow(FormatedLogicalPage* row, bool topBorder);
  bool HasOpenSpans() const { return !spanCells.empty(); }

  // Measures a run in the font its first character selects; its width, and
  // the run's character widths in measuredWidths.
  int32_t MeasureText(const char* bytes, int32_t length);
  const PageNumberLists& GetPageNumberLists() const { return numberLists; }

  FormatedLogicalPage* headerTemplate = nullptr;
  FormatedLogicalPage* footerTemplate = nullptr;
  int32_t pageCount = 0;
  int32_t headerBottom = 0;
  uint8_t secondPass = 0;
  HGlyphFormatDC* dc = nullptr;
  uint8_t ownsDC = 0;
  int32_t avgCharWidth = 0;
  int32_t textHeight = 0;
  FormatedLinePage* currentLine = nullptr;
  FormatedLogicalPage* currentPage = nullptr;
  FormatedFont currentFont;
  int32_t lineSpacing = 0;
  int32_t sheetWidth = 0, sheetHeight = 0;
  int32_t sheetMarginLeft = 0, sheetMarginRight = 0, sheetMarginTop = 0, sheetMarginBottom = 0;
  int32_t alignment = GLYPH_ALIGN_LEFT;
  uint8_t breakPages = 1;
  int32_t language = 0;
  // Table state.
  std::vector<FormatedLogicalPage*> rowCells;
  std::vector<FormatedLogicalPage*> previousRowCells;
  std::vector<FormatedLogicalPage*> spanCells;
  std::vector<int32_t> spanStartRows;
  std::vector<int32_t> spanRowCounts;
  std::vector<int32_t> spanColumns;
  std::vector<std::vector<FormatedLogicalPage*>> columnStacks;
  std::deque<int32_t> vacantColumns;
  int32_t lastColumn = -1;
  std::vector<FormatedLogicalPage*> pages;
  int32_t error = FORMAT_ERR_NONE;
  FormatedPageBase* headerRow = nullptr;
  std::vector<int32_t> measuredWidths;

  static FormatedFont DefaultFont();

 private:
  int32_t AddTextRun(const char* bytes, int32_t length);
  size_t FindWordEnd(const std::string& text, size_t start) const;
  bool PlaceWord(const std::string& text, size_t start, size_t length, int32_t maxLines, int32_t& breaks);
  void Ellipsize(bool scan);
  // Breaks the line for a wrap; false when the line limit was reached (the
  // text then ends in "...").
  bool Wrap(int32_t maxLines, int32_t& breaks, bool scan);
  void EnsureLine();
  void ApplyPageNumbers();
  int32_t SpanIndex(const FormatedPageBase* cell) const;
  bool SpanEndsIn(int32_t span, int32_t rowIndex) const {
    return rowIndex == spanStartRows[static_cast<size_t>(span)] + spanRowCounts[static_cast<size_t>(span)] - 1;
  }

  PageNumberLists numberLists;
};
