#pragma once
// The document a report is laid out from: a passive tree of glyphs
// (paragraphs, text runs, tables of cells, rules and pictures) that the page
// formatting, the preview, the printer output and the RTF export each walk
// with a visitor. Builders pass the parent to every constructor, so children
// keep the order in which they were made; tables own their cells row by row.
//
// Units: indents, spacing and cell paddings in millimetres; line and border
// thicknesses in points; cell, picture and rule widths in percent of the
// text area; colours 0x00RRGGBB; alignment 0 left, 1 right, 2 centre.
#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "graphics/src/HFontManager.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/simulator/HDIB.h"

class HGlyphVisitor;
class HGlyphContainer;
class HTextGlyph;
class HPictureGlyph;
class HLineGlyph;
class HTableGlyph;
class HParagraphGlyph;
class HGlyphDocument;
class HCombinedTextGlyph;
class HLoopTagGlyph;
class HConditionTagGlyph;

constexpr int32_t GLYPH_ALIGN_LEFT = 0;
constexpr int32_t GLYPH_ALIGN_RIGHT = 1;
constexpr int32_t GLYPH_ALIGN_CENTRE = 2;

class HGlyphVisitor {
 public:
  virtual ~HGlyphVisitor() = default;
  virtual void VisitText(HTextGlyph* glyph) = 0;
  virtual void VisitPicture(HPictureGlyph* glyph) = 0;
  virtual void VisitLine(HLineGlyph* glyph) = 0;
  virtual void VisitContainer(HGlyphContainer* container) = 0;
  virtual void VisitTable(HTableGlyph* table) = 0;
  virtual void VisitParagraph(HParagraphGlyph* paragraph) = 0;
  virtual void VisitDocument(HGlyphDocument* document) = 0;
  virtual void VisitLoopTag(HLoopTagGlyph* tag) = 0;
  virtual void VisitConditionTag(HConditionTagGlyph* tag) = 0;
  virtual void VisitCombinedText(HCombinedTextGlyph* glyph) = 0;
};

class HGlyph {
 public:
  // A non-null parent lists the new glyph last among its children.
  explicit HGlyph(HGlyphContainer* parent);
  // Unlinks the glyph from its parent's children.
  virtual ~HGlyph();
  HGlyph(const HGlyph&) = delete;
  HGlyph& operator=(const HGlyph&) = delete;
  // Calls the one visit operation of the glyph's kind; never descends.
  virtual void Accept(HGlyphVisitor& visitor) = 0;

  // Adopts a glyph built without a parent (it must have none).
  void SetParent(HGlyphContainer* container);

  HGlyphContainer* parent = nullptr;
};

class HGlyphContainer : public HGlyph {
 public:
  explicit HGlyphContainer(HGlyphContainer* parent) : HGlyph(parent) {}
  // Deletes every child, depth first, each exactly once.
  ~HGlyphContainer() override;
  void Accept(HGlyphVisitor& visitor) override { visitor.VisitContainer(this); }
  void RemoveChild(HGlyph* glyph);
  std::list<HGlyph*>::const_iterator begin() const { return children.begin(); }
  std::list<HGlyph*>::const_iterator end() const { return children.end(); }

  std::list<HGlyph*> children;

 protected:
  // Deletes the children; subclasses with owned fields of their own call it
  // before releasing those.
  void DeleteChildren();
};

class HParagraphGlyph : public HGlyphContainer {
 public:
  HParagraphGlyph(HGlyphContainer* parent, int32_t alignment, int32_t leftIndent, int32_t rightIndent,
                  int32_t lineSpacing, int32_t spaceBefore, int32_t spaceAfter);
  // Copies the attributes only; the copy starts without children.
  HParagraphGlyph(HGlyphContainer* parent, const HParagraphGlyph& source);
  void Accept(HGlyphVisitor& visitor) override { visitor.VisitParagraph(this); }

  int32_t alignment = GLYPH_ALIGN_LEFT;
  int32_t leftIndent = 0;
  int32_t rightIndent = 0;
  double lineSpacing = 0;
  double spaceBefore = 0;
  double spaceAfter = 0;
  bool pageBreakBefore = false;
};

class HGlyphDocument : public HGlyphContainer {
 public:
  HGlyphDocument() : HGlyphContainer(nullptr) {}
  ~HGlyphDocument() override;
  void Accept(HGlyphVisitor& visitor) override { visitor.VisitDocument(this); }

  // Owned; laid out into the header and footer block of every sheet.
  HParagraphGlyph* header = nullptr;
  HParagraphGlyph* footer = nullptr;
};

class HCellGlyph : public HGlyphContainer {
 public:
  HCellGlyph(HGlyphContainer* parent, double widthPercent);
  // Copies width, spans, border width and flags; no children.
  HCellGlyph(HGlyphContainer* parent, const HCellGlyph& source);
  void Accept(HGlyphVisitor& visitor) override { visitor.VisitContainer(this); }
  virtual std::string GetTypeName() const { return "NormalCell"; }
  void SetBorders(bool left, bool right, bool top, bool bottom);
  void SetAllBorders(bool value) { SetBorders(value, value, value, value); }

  double widthPercent = 0;
  int32_t rowSpan = 1;
  int32_t spanStartRow = 0;
  double borderWidth = 1.0;
  bool borderLeft = false;
  bool borderRight = false;
  bool borderTop = false;
  bool borderBottom = false;
};

// A cell that stretches down towards the foot of the sheet ("to_bottom").
class HSpaceCellGlyph : public HCellGlyph {
 public:
  HSpaceCellGlyph(HGlyphContainer* parent, const std::string& kind);
  HSpaceCellGlyph(HGlyphContainer* parent, const HSpaceCellGlyph& source);
  std::string GetTypeName() const override { return "SpaceCellGlyph"; }
  std::string GetKind() const { return kind; }

  std::string kind;
};

// Whether a cell is a space cell of kind "to_bottom".
bool IsToBottomCell(const HCellGlyph* cell);

class HTextGlyph : public HGlyph {
 public:
  static constexpr int32_t kNoLineLimit = 1024;

  HTextGlyph(HGlyphContainer* parent, const HFontAttribute& font);
  HTextGlyph(HGlyphContainer* parent, const HFontAttribute& singleByte, const HFontAttribute& doubleByte);
  HTextGlyph(HGlyphContainer* parent, const HTextGlyph& source);
  void Accept(HGlyphVisitor& visitor) override { visitor.VisitText(this); }

  std::string text;
  HFontAttribute singleByteFont;
  HFontAttribute doubleByteFont;
  int32_t colour = 0;
  int32_t maxLines = kNoLineLimit;
};

// Two text runs laid out together as one unit.
class HCombinedTextGlyph : public HGlyph {
 public:
  // Takes both runs (made without a parent).
  HCombinedTextGlyph(HGlyphContainer* parent, HTextGlyph* first, HTextGlyph* second);
  HCombinedTextGlyph(HGlyphContainer* parent, const HCombinedTextGlyph& source);
  ~HCombinedTextGlyph() override;
  void Accept(HGlyphVisitor& visitor) override { visitor.VisitCombinedText(this); }

  HTextGlyph* first = nullptr;
  HTextGlyph* second = nullptr;
};

// A horizontal rule; its laid-out height is space above + thickness + space below.
class HLineGlyph : public HGlyph {
 public:
  HLineGlyph(HGlyphContainer* parent, int32_t alignment, int32_t lengthPercent, double thickness, double spaceAbove,
             double spaceBelow);
  HLineGlyph(HGlyphContainer* parent, const HLineGlyph& source);
  void Accept(HGlyphVisitor& visitor) override { visitor.VisitLine(this); }

  int32_t alignment = GLYPH_ALIGN_LEFT;
  int32_t lengthPercent = 100;
  double thickness = 0;
  double spaceAbove = 0;
  double spaceBelow = 0;
};

class HTableGlyph : public HGlyph {
 public:
  using Row = std::vector<HCellGlyph*>;

  // rowCount rows of columnCount empty (null) cells.
  HTableGlyph(HGlyphContainer* parent, int32_t rowCount, int32_t columnCount, int32_t alignment);
  // Copies the attributes; no rows.
  HTableGlyph(HGlyphContainer* parent, const HTableGlyph& source);
  ~HTableGlyph() override;
  void Accept(HGlyphVisitor& visitor) override { visitor.VisitTable(this); }

  // index < 0 appends; otherwise the row goes before row index (0 .. count).
  // The table owns the cells from then on.
  void InsertRow(const Row& row, int32_t index);
  // False when out of range; otherwise replaces (and deletes) the cell there.
  bool SetCell(int32_t row, int32_t column, HCellGlyph* cell);

  std::vector<Row> rows;
  bool outerBorder = false;
  double outerBorderWidth = 0.5;
  int32_t leftIndent = 0;
  int32_t alignment = GLYPH_ALIGN_LEFT;
  double cellPaddingLeft = 2.0;
  double cellPaddingRight = 2.0;
  double cellPaddingTop = 1.0;
  double cellPaddingBottom = 2.0;
  // The first row is a title row, repeated where the table continues.
  bool newTitle = false;
  // The rows are kept together with the last one.
  bool indivisible = false;
};
