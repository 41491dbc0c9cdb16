// Copying a glyph tree into another: the report document assembled from the
// document its template was laid out into, and a cell copied for measuring.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <typeinfo>

#include "PrintTestSupport.h"
#include "zivudid/component/report/print/HPictureGlyph.h"
#include "zivudid/component/report/print/HReportAssemblingVisitor.h"

namespace {

using namespace printtest;

// A template control glyph: it steers the layout and is never copied.
class ControlGlyph : public HGlyph {
 public:
  ControlGlyph(HGlyphContainer* p, bool loop) : HGlyph(p), isLoop(loop) {}
  // Passes no tag object, so a visitor run over these trees must not look into the pointer it
  // gets.
  void Accept(HGlyphVisitor& v) override {
    if (isLoop)
      v.VisitLoopTag(nullptr);
    else
      v.VisitConditionTag(nullptr);
  }
  bool isLoop;
};

// The tree as text: kinds, attributes that matter and texts, in order.
std::string Describe(const HGlyph* g);

// Calls Describe for each child, which calls back here for containers, so the text nests as the
// tree does.
std::string DescribeChildren(const HGlyphContainer& c) {
  std::string s;
  for (const HGlyph* child : c) s += Describe(child);
  return s;
}

// Derived kinds are tested before their bases: a space cell is also a cell, and cells and
// paragraphs are also containers, so an earlier test for the base would hide them. A null glyph
// gives "-", which is how an empty slot in a table row shows up. A ControlGlyph matches no kind
// and gives "?", so a tag copied by mistake would change the compared text.
std::string Describe(const HGlyph* g) {
  if (!g) return "-";
  if (auto* t = dynamic_cast<const HTextGlyph*>(g))
    return "T(" + t->text + "," + t->doubleByteFont.face + "," + std::to_string(t->colour) + ")";
  if (auto* x = dynamic_cast<const HCombinedTextGlyph*>(g)) return "X(" + Describe(x->first) + Describe(x->second) + ")";
  if (auto* l = dynamic_cast<const HLineGlyph*>(g)) return "L(" + std::to_string(l->lengthPercent) + ")";
  if (dynamic_cast<const HPictureGlyph*>(g)) return "P";
  if (auto* t = dynamic_cast<const HTableGlyph*>(g)) {
    std::string s = "B(" + std::to_string(t->alignment) + (t->newTitle ? ",title" : "") + ")[";
    for (const HTableGlyph::Row& row : t->rows) {
      s += "{";
      for (const HCellGlyph* cell : row) s += Describe(cell);
      s += "}";
    }
    return s + "]";
  }
  if (auto* c = dynamic_cast<const HSpaceCellGlyph*>(g)) return "S(" + c->kind + ")[" + DescribeChildren(*c) + "]";
  // The width is cut to a whole number to keep the text short: 40 percent prints as 40, and a
  // fraction would be lost.
  if (auto* c = dynamic_cast<const HCellGlyph*>(g))
    return "C(" + std::to_string(static_cast<int>(c->widthPercent)) + "," + std::to_string(c->rowSpan) + ")[" +
           DescribeChildren(*c) + "]";
  if (auto* p = dynamic_cast<const HParagraphGlyph*>(g))
    return "G(" + std::to_string(p->alignment) + (p->pageBreakBefore ? ",break" : "") + ")[" +
           DescribeChildren(*p) + "]";
  if (auto* c = dynamic_cast<const HGlyphContainer*>(g)) return "K[" + DescribeChildren(*c) + "]";
  return "?";
}

// With a null parent the caller has to hand the glyph on, as the combined text does with its two
// halves. The colour 0x123456 prints as 1193046 in the descriptions, and the face printed is that
// of the second font, MSYH.
HTextGlyph* Text(HGlyphContainer* parent, const std::string& text) {
  auto* t = new HTextGlyph(parent, Font("Arial", 10), Font("MSYH", 11));
  t->text = text;
  t->colour = 0x123456;
  return t;
}

// A template's document with every kind of glyph, tags among them.
std::unique_ptr<HGlyphDocument> TemplateDocument() {
  auto doc = std::make_unique<HGlyphDocument>();
  // Header and footer have no parent and hang on their own members, so DescribeChildren on the
  // document leaves them out and the test describes them separately.
  doc->header = new HParagraphGlyph(nullptr, GLYPH_ALIGN_CENTRE, 0, 0, 0, 0, 0);
  Text(doc->header, "title");
  doc->footer = new HParagraphGlyph(nullptr, GLYPH_ALIGN_RIGHT, 0, 0, 0, 0, 0);
  Text(doc->footer, "page");
  auto* para = new HParagraphGlyph(doc.get(), GLYPH_ALIGN_RIGHT, 0, 0, 0, 0, 0);
  para->pageBreakBefore = true;
  Text(para, "name");
  new ControlGlyph(para, true);
  new HCombinedTextGlyph(para, Text(nullptr, "12"), Text(nullptr, "mm"));
  new HLineGlyph(doc.get(), 0, 80, 1, 0, 0);
  new ControlGlyph(doc.get(), false);
  auto* table = new HTableGlyph(doc.get(), 0, 0, GLYPH_ALIGN_CENTRE);
  table->newTitle = true;
  // Cells are made without a parent and reach the table through InsertRow.
  auto* cell = new HCellGlyph(nullptr, 40);
  cell->rowSpan = 2;
  Text(new HParagraphGlyph(cell, 0, 0, 0, 0, 0, 0), "in cell");
  auto* inner = new HTableGlyph(cell, 0, 0, 0);
  inner->InsertRow({new HCellGlyph(nullptr, 100)}, -1);
  Text(inner->rows[0][0], "nested");
  auto* space = new HSpaceCellGlyph(nullptr, "to_bottom");
  Text(space, "foot");
  // The null third slot must survive the copy; it is the "-" that ends the row in the expected
  // text.
  table->InsertRow({cell, space, nullptr}, -1);
  auto* group = new HGlyphContainer(doc.get());
  Text(group, "grouped");
  return doc;
}

TEST(ReportAssembling, TheReportMirrorsTheTemplateWithoutItsTagsAndSharesNothingWithIt) {
  auto from = TemplateDocument();
  HGlyphDocument to;
  // The target starts with a header and a text of its own, to show that assembling appends and
  // does not replace.
  to.header = new HParagraphGlyph(nullptr, 0, 0, 0, 0, 0, 0);
  Text(to.header, "own");
  Text(&to, "before");
  HReportAssemblingVisitor::Assemble(*from, to);

  const std::string text = "T(name,MSYH,1193046)";
  // The numbers after G and B are alignments: the right-aligned paragraph gives 1 and the centred
  // table 2. Neither of the template's two tags leaves a "?" here. The cell's 40,2 is its width
  // and row span, and the nested table is copied along with its cell.
  EXPECT_EQ(DescribeChildren(to),
            "T(before,MSYH,1193046)"
            "G(1,break)[" + text + "X(T(12,MSYH,1193046)T(mm,MSYH,1193046))]"
            "L(80)"
            "B(2,title)[{C(40,2)[G(0)[T(in cell,MSYH,1193046)]B(0)[{C(100,1)[T(nested,MSYH,1193046)]}]]"
            "S(to_bottom)[T(foot,MSYH,1193046)]-}]"
            "K[T(grouped,MSYH,1193046)]");
  // Our header keeps its own glyphs first; a footer is made for the template's.
  EXPECT_EQ(Describe(to.header), "G(0)[T(own,MSYH,1193046)T(title,MSYH,1193046)]");
  ASSERT_NE(to.footer, nullptr);
  EXPECT_NE(to.footer, from->footer);
  // The new footer takes over the template's right alignment, 1, while the header above kept its
  // own 0 although the template's is centred.
  EXPECT_EQ(Describe(to.footer), "G(1)[T(page,MSYH,1193046)]");

  // The template goes away and its copy stays whole (the sanitizer sees any
  // glyph the two shared).
  const std::string before = DescribeChildren(to) + Describe(to.header) + Describe(to.footer);
  // The description is taken before this line, so the comparison below reads the copy once the
  // source is destroyed.
  from.reset();
  EXPECT_EQ(DescribeChildren(to) + Describe(to.header) + Describe(to.footer), before);
}

// Makes a factory for a picture known only by its path; the bitmap argument is there to fit
// PictureCase and is ignored. The last four numbers are the left, right, top and bottom margins,
// as the expected values 1, 2, 3, 4 in the test show. Only the pointer to the path is kept, so it
// must outlive the factory, which string literals do.
template <class Kind>
std::function<HPictureGlyph*(const HDIB&)> FileOf(const char* path) {
  return [path](const HDIB&) -> HPictureGlyph* { return new Kind(nullptr, path, 640, 480, 8, 30, 1, 2, 3, 4); };
}

struct PictureCase {
  const char* name;
  std::function<HPictureGlyph*(const HDIB&)> make;
  bool copyPixels;
  // A reference, because type_info cannot be copied; the objects typeid yields last until the
  // program ends.
  const std::type_info& copyType;
  bool copyHasPixels;
};

TEST(ReportAssembling, PicturesAreMadeAnewOfTheKindThatLoadsTheirFile) {
  uint8_t px[2 * 3 * 3];
  // The 18 bytes count from 1 to 18, so a copy left at zero or in another order fails the
  // comparison.
  for (size_t i = 0; i < sizeof px; ++i) px[i] = static_cast<uint8_t>(i + 1);
  const HDIB dib(3, 2, 24, px);
  auto pixels = [](const HDIB& d) -> HPictureGlyph* {
    // This constructor takes only the left and top margins; the other two are set by hand so that
    // every case can share one expected list.
    auto* p = new HPictureGlyph(nullptr, &d, 30, 1, 3);
    p->marginRight = 2;
    p->marginBottom = 4;
    return p;
  };
  const PictureCase cases[] = {
      {"bitmap", FileOf<HBmpPictureGlyph>("D:\\a.jpg"), true, typeid(HBmpPictureGlyph), false},
      {"frames", FileOf<HFrmPictureGlyph>("D:\\a.SFR"), true, typeid(HFrmPictureGlyph), false},
      {"dicom", FileOf<HDcmPictureGlyph>("D:\\a.dcm"), true, typeid(HDcmPictureGlyph), false},
      // A placeholder takes the kind of its file type.
      {"placeholder dicom", FileOf<HPictureGlyph>("D:\\b.Dcm"), true, typeid(HDcmPictureGlyph),
       false},
      {"placeholder frames", FileOf<HPictureGlyph>("D:\\b.mfr"), true, typeid(HFrmPictureGlyph),
       false},
      {"placeholder other", FileOf<HPictureGlyph>("D:\\b.png"), true, typeid(HBmpPictureGlyph),
       false},
      // Rendered pixels have no file: they are copied, or left out for measuring.
      {"pixels", pixels, true, typeid(HPictureGlyph), true},
      {"pixels measured", pixels, false, typeid(HPictureGlyph), false},
  };
  for (const PictureCase& c : cases) {
    SCOPED_TRACE(c.name);
    HParagraphGlyph from(nullptr, 0, 0, 0, 0, 0, 0);
    HPictureGlyph* source = c.make(dib);
    // The factories leave the picture without a parent; attaching it here is what lets
    // CopyChildren find it.
    source->SetParent(&from);
    HParagraphGlyph to(nullptr, 0, 0, 0, 0, 0, 0);
    HReportAssemblingVisitor(&to, c.copyPixels).CopyChildren(from);
    ASSERT_EQ(to.children.size(), 1u);
    auto* copy = static_cast<HPictureGlyph*>(to.children.front());
    ASSERT_NE(copy, source);
    // The glyph is polymorphic, so typeid gives the kind really made, even through a base pointer.
    EXPECT_EQ(typeid(*copy), c.copyType);
    // Size and depth must match even when no pixels come along, so a layout can be measured from
    // the copy: a file picture stays 640, 480 and 8.
    EXPECT_EQ(copy->dib.GetWidth(), source->dib.GetWidth());
    EXPECT_EQ(copy->dib.GetHeight(), source->dib.GetHeight());
    EXPECT_EQ(copy->dib.GetBitCount(), source->dib.GetBitCount());
    EXPECT_EQ((std::vector<double>{copy->widthPercent, copy->marginLeft, copy->marginRight, copy->marginTop,
                                   copy->marginBottom}),
              (std::vector<double>{30, 1, 2, 3, 4}));
    EXPECT_EQ(copy->HasPixels(), c.copyHasPixels);
    if (c.copyHasPixels) {
      // Equal bytes at a different address show that the pixels were duplicated and not shared.
      EXPECT_NE(copy->dib.GetBits(), source->dib.GetBits());
      EXPECT_EQ(std::memcmp(copy->dib.GetBits(), px, sizeof px), 0);
    } else {
      EXPECT_EQ(copy->path, source->path);
    }
  }
}

TEST(ReportAssembling, ACopiedCellKeepsItsKindAndItsContentWithoutParent) {
  HSpaceCellGlyph space(nullptr, "to_bottom");
  space.borderTop = true;
  Text(new HParagraphGlyph(&space, 0, 0, 0, 0, 0, 0), "rest");
  new ControlGlyph(&space, false);
  // The visitor has no target here: CopyCell returns the new cell itself, and the caller owns it.
  std::unique_ptr<HCellGlyph> copy(HReportAssemblingVisitor(nullptr).CopyCell(space));
  EXPECT_EQ(copy->parent, nullptr);
  EXPECT_TRUE(IsToBottomCell(copy.get()));
  EXPECT_TRUE(copy->borderTop);
  EXPECT_EQ(Describe(copy.get()), "S(to_bottom)[G(0)[T(rest,MSYH,1193046)]]");
}

}  // namespace
