#pragma once
// Copies a glyph tree into another: the report document is assembled from
// the document its template was laid out into, and a table cell is copied
// with its content when its height is measured on its own. Each glyph is
// copied through its copy constructor (attributes only) and the copy's
// content is rebuilt by visiting the source's children, so the source stays
// untouched and the two trees share nothing.
//
// Pictures are made anew from the source's path, of the kind that loads the
// file (a placeholder without a kind gets the kind of its file type), so the
// copy loads its own pixels; a picture rendered into memory (a growth curve)
// has no file behind its path and takes a copy of its pixels instead.
//
// Loop and condition tags steer the template's layout and are resolved when
// the template is laid out; none reaches a document, and a tag met here
// copies nothing.
#include "zivudid/component/report/print/HGlyph.h"

class HReportAssemblingVisitor : public HGlyphVisitor {
 public:
  // Copies go to the end of target's children. Without copyPixels a picture
  // rendered into memory becomes a placeholder of its size (enough for
  // measuring, which never draws it).
  explicit HReportAssemblingVisitor(HGlyphContainer* target, bool copyPixels = true);

  // The body of from goes to the end of to's body, and the glyphs of from's
  // header and footer to the end of to's (made when to has none).
  static void Assemble(HGlyphDocument& from, HGlyphDocument& to);

  // A copy of the cell, of its kind and with its content, without parent.
  HCellGlyph* CopyCell(HCellGlyph& cell);
  // Copies every child of source, in order, under the target.
  void CopyChildren(HGlyphContainer& source);

  void VisitText(HTextGlyph* glyph) override;
  void VisitPicture(HPictureGlyph* glyph) override;
  void VisitLine(HLineGlyph* glyph) override;
  void VisitContainer(HGlyphContainer* container) override;
  void VisitTable(HTableGlyph* table) override;
  void VisitParagraph(HParagraphGlyph* paragraph) override;
  // A document inside a tree brings its body only.
  void VisitDocument(HGlyphDocument* document) override;
  void VisitLoopTag(HLoopTagGlyph*) override {}
  void VisitConditionTag(HConditionTagGlyph*) override {}
  void VisitCombinedText(HCombinedTextGlyph* glyph) override;

 private:
  // Copies source's children under target, then restores the target.
  void CopyInto(HGlyphContainer* target, HGlyphContainer& source);
  static void AssembleParagraph(HParagraphGlyph* from, HParagraphGlyph*& to);

  HGlyphContainer* m_target;
  bool m_copyPixels;
};
