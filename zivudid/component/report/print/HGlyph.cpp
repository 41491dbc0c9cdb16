/*
 * Builds, copies and tears down the glyph tree. A glyph links itself into its parent's child list
 * when constructed and unlinks itself when destroyed, so deleting a container takes its whole
 * subtree along. Combined runs and table cells sit outside that list: their owner holds plain
 * pointers and deletes them itself. The copy constructors take a new parent and copy attributes,
 * so whoever clones a tree has to rebuild children and table rows separately.
 */
#include "zivudid/component/report/print/HGlyph.h"

#include <algorithm>

HGlyph::HGlyph(HGlyphContainer* p) : parent(p) {
  if (parent) parent->children.push_back(this);
}

HGlyph::~HGlyph() {
  if (parent) parent->RemoveChild(this);
}

// Unlike the constructor, this needs a non-null container. It does not unlink the glyph from an
// earlier parent, which would keep it listed there too.
void HGlyph::SetParent(HGlyphContainer* container) {
  parent = container;
  container->children.push_back(this);
}

HGlyphContainer::~HGlyphContainer() { DeleteChildren(); }

void HGlyphContainer::DeleteChildren() {
  // A child's destructor erases it from this list, so the walk moves on first.
  for (auto it = children.begin(); it != children.end();) {
    HGlyph* child = *it++;
    delete child;
  }
  // Normally empty by now, since each deleted child has unlinked itself through RemoveChild.
  children.clear();
}

// Unlinks without deleting, and ignores a glyph that is not listed. The glyph's own parent pointer
// stays as it was.
void HGlyphContainer::RemoveChild(HGlyph* glyph) {
  auto it = std::find(children.begin(), children.end(), glyph);
  if (it != children.end()) children.erase(it);
}

HParagraphGlyph::HParagraphGlyph(HGlyphContainer* p, int32_t align, int32_t left, int32_t right, int32_t spacing,
                                 int32_t before, int32_t after)
    : HGlyphContainer(p),
      alignment(align),
      leftIndent(left),
      rightIndent(right),
      lineSpacing(spacing),
      spaceBefore(before),
      spaceAfter(after) {}

HParagraphGlyph::HParagraphGlyph(HGlyphContainer* p, const HParagraphGlyph& s)
    : HGlyphContainer(p),
      alignment(s.alignment),
      leftIndent(s.leftIndent),
      rightIndent(s.rightIndent),
      lineSpacing(s.lineSpacing),
      spaceBefore(s.spaceBefore),
      spaceAfter(s.spaceAfter),
      pageBreakBefore(s.pageBreakBefore) {}

HGlyphDocument::~HGlyphDocument() {
  // Header and footer go before the children: if one was built with this document as parent, its
  // destructor takes it off the list, so DeleteChildren does not meet it again.
  delete header;
  header = nullptr;
  delete footer;
  footer = nullptr;
  DeleteChildren();
}

HCellGlyph::HCellGlyph(HGlyphContainer* p, double width) : HGlyphContainer(p), widthPercent(width) {}

HCellGlyph::HCellGlyph(HGlyphContainer* p, const HCellGlyph& s)
    : HGlyphContainer(p),
      widthPercent(s.widthPercent),
      rowSpan(s.rowSpan),
      spanStartRow(s.spanStartRow),
      borderWidth(s.borderWidth),
      borderLeft(s.borderLeft),
      borderRight(s.borderRight),
      borderTop(s.borderTop),
      borderBottom(s.borderBottom) {}

void HCellGlyph::SetBorders(bool left, bool right, bool top, bool bottom) {
  borderLeft = left;
  borderRight = right;
  borderTop = top;
  borderBottom = bottom;
}

HSpaceCellGlyph::HSpaceCellGlyph(HGlyphContainer* p, const std::string& k) : HCellGlyph(p, 100.0), kind(k) {}

HSpaceCellGlyph::HSpaceCellGlyph(HGlyphContainer* p, const HSpaceCellGlyph& s) : HCellGlyph(p, s), kind(s.kind) {}

bool IsToBottomCell(const HCellGlyph* cell) {
  // The type name is tested first because the static_cast below is valid only for a space cell.
  if (!cell || cell->GetTypeName() != "SpaceCellGlyph") return false;
  return static_cast<const HSpaceCellGlyph*>(cell)->kind == "to_bottom";
}

HTextGlyph::HTextGlyph(HGlyphContainer* p, const HFontAttribute& font)
    : HGlyph(p), singleByteFont(font), doubleByteFont(font) {}

HTextGlyph::HTextGlyph(HGlyphContainer* p, const HFontAttribute& single, const HFontAttribute& dbl)
    : HGlyph(p), singleByteFont(single), doubleByteFont(dbl) {}

HTextGlyph::HTextGlyph(HGlyphContainer* p, const HTextGlyph& s)
    : HGlyph(p),
      text(s.text),
      singleByteFont(s.singleByteFont),
      doubleByteFont(s.doubleByteFont),
      colour(s.colour),
      maxLines(s.maxLines) {}

HCombinedTextGlyph::HCombinedTextGlyph(HGlyphContainer* p, HTextGlyph* a, HTextGlyph* b)
    : HGlyph(p), first(a), second(b) {}

HCombinedTextGlyph::HCombinedTextGlyph(HGlyphContainer* p, const HCombinedTextGlyph& s)
    : HGlyph(p),
      first(s.first ? new HTextGlyph(nullptr, *s.first) : nullptr),
      second(s.second ? new HTextGlyph(nullptr, *s.second) : nullptr) {}

HCombinedTextGlyph::~HCombinedTextGlyph() {
  delete first;
  delete second;
}

HLineGlyph::HLineGlyph(HGlyphContainer* p, int32_t align, int32_t length, double thick, double above, double below)
    : HGlyph(p), alignment(align), lengthPercent(length), thickness(thick), spaceAbove(above), spaceBelow(below) {}

HLineGlyph::HLineGlyph(HGlyphContainer* p, const HLineGlyph& s)
    : HGlyph(p),
      alignment(s.alignment),
      lengthPercent(s.lengthPercent),
      thickness(s.thickness),
      spaceAbove(s.spaceAbove),
      spaceBelow(s.spaceBelow) {}

HTableGlyph::HTableGlyph(HGlyphContainer* p, int32_t rowCount, int32_t columnCount, int32_t align)
    : HGlyph(p), alignment(align) {
  // A negative columnCount is raised to 0, as the cast to size_t would otherwise turn it into a
  // huge length; 2 rows of -1 columns give two empty rows.
  for (int32_t r = 0; r < rowCount; ++r) rows.emplace_back(static_cast<size_t>(std::max(columnCount, 0)), nullptr);
}

HTableGlyph::HTableGlyph(HGlyphContainer* p, const HTableGlyph& s)
    : HGlyph(p),
      outerBorder(s.outerBorder),
      outerBorderWidth(s.outerBorderWidth),
      leftIndent(s.leftIndent),
      alignment(s.alignment),
      cellPaddingLeft(s.cellPaddingLeft),
      cellPaddingRight(s.cellPaddingRight),
      cellPaddingTop(s.cellPaddingTop),
      cellPaddingBottom(s.cellPaddingBottom),
      newTitle(s.newTitle),
      indivisible(s.indivisible) {}

HTableGlyph::~HTableGlyph() {
  for (Row& row : rows)
    for (HCellGlyph* cell : row) delete cell;
  rows.clear();
}

void HTableGlyph::InsertRow(const Row& row, int32_t index) {
  if (index < 0) {
    rows.push_back(row);
    return;
  }
  // An index past the end is clamped: with 3 rows, 1 inserts before the second row and 7 appends.
  rows.insert(rows.begin() + std::min<size_t>(static_cast<size_t>(index), rows.size()), row);
}

bool HTableGlyph::SetCell(int32_t row, int32_t column, HCellGlyph* cell) {
  if (row < 0 || column < 0 || static_cast<size_t>(row) >= rows.size()) return false;
  Row& r = rows[static_cast<size_t>(row)];
  // The column is checked against this row's own length, since InsertRow accepts rows of any
  // length. On false the caller still owns the cell.
  if (static_cast<size_t>(column) >= r.size()) return false;
  delete r[static_cast<size_t>(column)];
  r[static_cast<size_t>(column)] = cell;
  return true;
}
