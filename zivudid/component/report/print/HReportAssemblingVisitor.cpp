/*
 * Copies a glyph tree under a target container and leaves the source as it is. Each visited glyph
 * makes a new one whose constructor receives the current target as parent. Containers, paragraphs
 * and cells then make their copy the target while their own children are visited, so the nesting
 * is repeated level by level.
 */
#include "zivudid/component/report/print/HReportAssemblingVisitor.h"

#include "zivudid/component/report/print/HPictureGlyph.h"

HReportAssemblingVisitor::HReportAssemblingVisitor(HGlyphContainer* target, bool copyPixels)
    : m_target(target), m_copyPixels(copyPixels) {}

// An existing target paragraph keeps its own attributes and only receives the children; a missing
// one is first made from the source's attributes.
void HReportAssemblingVisitor::AssembleParagraph(HParagraphGlyph* from, HParagraphGlyph*& to) {
  if (!from) return;
  if (!to) to = new HParagraphGlyph(nullptr, *from);
  HReportAssemblingVisitor(to).CopyChildren(*from);
}

// Header and footer are copied separately because they are held in their own members and not among
// the children.
void HReportAssemblingVisitor::Assemble(HGlyphDocument& from, HGlyphDocument& to) {
  HReportAssemblingVisitor(&to).CopyChildren(from);
  AssembleParagraph(from.header, to.header);
  AssembleParagraph(from.footer, to.footer);
}

void HReportAssemblingVisitor::CopyChildren(HGlyphContainer& source) {
  for (HGlyph* child : source) child->Accept(*this);
}

// Putting the old target back matters: otherwise the siblings that follow would land inside the
// container just copied.
void HReportAssemblingVisitor::CopyInto(HGlyphContainer* target, HGlyphContainer& source) {
  HGlyphContainer* saved = m_target;
  m_target = target;
  CopyChildren(source);
  m_target = saved;
}

// The copy is made without a parent, so the caller must place it: VisitTable through InsertRow,
// VisitContainer through SetParent. The type name is checked first because the cast relies on it.
HCellGlyph* HReportAssemblingVisitor::CopyCell(HCellGlyph& cell) {
  HCellGlyph* copy = cell.GetTypeName() == "SpaceCellGlyph"
                         ? new HSpaceCellGlyph(nullptr, static_cast<const HSpaceCellGlyph&>(cell))
                         : new HCellGlyph(nullptr, cell);
  CopyInto(copy, cell);
  return copy;
}

void HReportAssemblingVisitor::VisitText(HTextGlyph* g) { new HTextGlyph(m_target, *g); }

void HReportAssemblingVisitor::VisitLine(HLineGlyph* g) { new HLineGlyph(m_target, *g); }

void HReportAssemblingVisitor::VisitCombinedText(HCombinedTextGlyph* g) { new HCombinedTextGlyph(m_target, *g); }

void HReportAssemblingVisitor::VisitParagraph(HParagraphGlyph* p) { CopyInto(new HParagraphGlyph(m_target, *p), *p); }

void HReportAssemblingVisitor::VisitDocument(HGlyphDocument* d) { CopyChildren(*d); }

void HReportAssemblingVisitor::VisitContainer(HGlyphContainer* c) {
  // Cells stand in tables; one met among a container's children keeps its
  // kind all the same.
  if (auto* cell = dynamic_cast<HCellGlyph*>(c)) {
    HCellGlyph* copy = CopyCell(*cell);
    if (m_target) copy->SetParent(m_target);
    return;
  }
  CopyInto(new HGlyphContainer(m_target), *c);
}

void HReportAssemblingVisitor::VisitTable(HTableGlyph* t) {
  auto* copy = new HTableGlyph(m_target, *t);
  for (const HTableGlyph::Row& row : t->rows) {
    HTableGlyph::Row cells;
    cells.reserve(row.size());
    // Empty places stay null, so the cells after them keep their column.
    for (HCellGlyph* cell : row) cells.push_back(cell ? CopyCell(*cell) : nullptr);
    copy->InsertRow(cells, -1);
  }
}

void HReportAssemblingVisitor::VisitPicture(HPictureGlyph* g) {
  if (g->pixelBuffer && m_copyPixels) {
    // This constructor takes only the left and top margins, so the other two are set afterwards.
    auto* copy = new HPictureGlyph(m_target, &g->dib, g->widthPercent, g->marginLeft, g->marginTop);
    copy->marginRight = g->marginRight;
    copy->marginBottom = g->marginBottom;
    return;
  }
  const int32_t w = g->dib.GetWidth(), h = g->dib.GetHeight(), bits = g->dib.GetBitCount();
  // Pixels held in memory but not to be copied: the new glyph gets just the path, the dimensions
  // and the layout.
  if (g->pixelBuffer) {
    new HPictureGlyph(m_target, g->path, w, h, bits, g->widthPercent, g->marginLeft, g->marginRight, g->marginTop,
                      g->marginBottom);
    return;
  }
  // The kind guessed from the path is only a start; the glyph's actual class, where it is one of
  // the three tested, overrules it.
  PictureGlyphKind kind = PictureKindOfFile(g->path);
  if (dynamic_cast<HFrmPictureGlyph*>(g))
    kind = PictureGlyphKind::Frames;
  else if (dynamic_cast<HDcmPictureGlyph*>(g))
    kind = PictureGlyphKind::Dicom;
  else if (dynamic_cast<HBmpPictureGlyph*>(g))
    kind = PictureGlyphKind::Bitmap;
  NewFilePictureGlyph(kind, m_target, g->path, w, h, bits, g->widthPercent, g->marginLeft, g->marginRight,
                      g->marginTop, g->marginBottom);
}
