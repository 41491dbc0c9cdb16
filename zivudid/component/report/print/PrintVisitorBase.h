#pragma once
// The formatting walk shared by printing and preview: it keeps the job's
// page setup in millimetres and the settings of the table being laid out,
// walks the glyph tree and drives the formatter, which builds the sheets.
#include <cstdint>
#include <vector>

#include "zivudid/component/report/print/GlyphFormatBase.h"
#include "zivudid/component/report/print/HGlyph.h"

// Millimetres and points to layout units (1/1200 inch), truncating.
constexpr double kLayoutUnitsPerMM = 47.2441;
inline int32_t MMToLayout(double mm) { return static_cast<int32_t>(mm * kLayoutUnitsPerMM); }
inline int32_t PointsToLayout(double pt) { return static_cast<int32_t>(pt * 1200 / 72); }

class PrintVisitorBase : public HGlyphVisitor {
 public:
  // Takes the formatter; the document stays the caller's and may be null.
  PrintVisitorBase(HGlyphDocument* document, GlyphFormatBase* format);
  ~PrintVisitorBase() override;
  PrintVisitorBase(const PrintVisitorBase&) = delete;
  PrintVisitorBase& operator=(const PrintVisitorBase&) = delete;

  void VisitText(HTextGlyph* glyph) override;
  void VisitPicture(HPictureGlyph* glyph) override;
  void VisitLine(HLineGlyph* glyph) override;
  void VisitContainer(HGlyphContainer* container) override;
  void VisitTable(HTableGlyph* table) override;
  void VisitParagraph(HParagraphGlyph* paragraph) override;
  void VisitDocument(HGlyphDocument* document) override;
  void VisitLoopTag(HLoopTagGlyph*) override {}
  void VisitConditionTag(HConditionTagGlyph*) override {}
  void VisitCombinedText(HCombinedTextGlyph* glyph) override;
  virtual bool Print(int32_t language, bool formatFirst) { return true; }

  // Kept only when both are positive.
  void SetPageSize(double widthMM, double heightMM);
  // Ignored when any is negative; stored corrected by the physical offsets.
  void SetMargins(double left, double right, double top, double bottom);
  void FormatDocument(int32_t language);
  // Lays out one table row into the open row box; whether every cell fitted.
  bool FormatRow(const HTableGlyph::Row& row, int32_t rowIndex, int32_t rowCount, int32_t* columnCount,
                 const HTableGlyph::Row& nextRow);
  int32_t MeasureRowHeight(const HTableGlyph::Row& row);
  GlyphFormatBase* GetFormat() const { return format; }

  GlyphFormatBase* format;
  HGlyphDocument* document;
  int32_t resolutionX = 0;
  int32_t resolutionY = 0;
  double pageWidth = 210;
  double pageHeight = 297;
  double marginLeft = 20;
  double marginRight = 20;
  double marginTop = 20;
  double marginBottom = 20;
  double physicalOffsetX = 0;
  double physicalOffsetY = 0;
  uint8_t tableOuterBorder = 1;
  double tableOuterBorderWidth = 1.0;
  int32_t tableAlignment = GLYPH_ALIGN_LEFT;
  int32_t tableIndent = 0;
  double cellPaddingLeft = 2.0;
  double cellPaddingRight = 2.0;
  double cellPaddingTop = 1.0;
  double cellPaddingBottom = 2.0;
  int32_t errorCode = 0;

 protected:
  void FormatRowsInOrder(HTableGlyph* table);
  bool FormatLastTwoRows(HTableGlyph* table);
  void FormatIndivisibleTable(HTableGlyph* table);
  FormatedLogicalPage* CarryRows(std::vector<FormatedLogicalPage*>& held, bool newSheet);
  void StretchToBottom(HTableGlyph* table, FormatedLogicalPage* rowPage, bool topBorder);
  // The row box that becomes the stretched filler when rows had to move.
  FormatedLogicalPage* FillerFor(bool lastFailed, FormatedLogicalPage* beforeLast, FormatedLogicalPage* last);
  // A measuring pass lays stretch cells out as plain cells: measuring the row
  // after a stretch cell must not stretch again, or measuring never ends.
  virtual bool Stretches() const { return true; }
  bool Stopped() const { return !format || format->error != FORMAT_ERR_NONE; }
  double TextWidthMM() const { return pageWidth - marginLeft - marginRight; }

 private:
  void FormatPass(int32_t language);
  void StartCarrySheet();
};

// Trial formatting on the measuring device of another formatter: it measures
// how tall a table cell's content is.
class HVirtualPrintVisitor : public PrintVisitorBase {
 public:
  explicit HVirtualPrintVisitor(GlyphFormatBase* other);
  ~HVirtualPrintVisitor() override;
  int32_t MeasureCellHeight(HCellGlyph* cell);

  void VisitDocument(HGlyphDocument*) override {}

 protected:
  bool Stretches() const override { return false; }
};
