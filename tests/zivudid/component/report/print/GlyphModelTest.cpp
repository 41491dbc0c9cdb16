// The glyph tree: ownership, unlinking, tables, copies, dispatch and the
// loading of picture pixels.
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "PrintTestSupport.h"
#include "support/RunProgram.h"
#include "zivudid/framework/commontool/pictures/HPhotoFile.h"

namespace {

using namespace printtest;

// Counts destructions by name, so that double and missing deletes show.
std::map<std::string, int>& Deaths() {
  // The map lives as long as the process and is shared by the tests here, so a test that counts
  // must clear it first or it also sees the deaths of earlier ones.
  static std::map<std::string, int> d;
  return d;
}

// Hangs itself into the parent through the base constructor, like an ordinary text run, so it must
// be made with new wherever the parent is to delete it.
class CountedText : public HTextGlyph {
 public:
  CountedText(HGlyphContainer* p, std::string n) : HTextGlyph(p, Font("Arial", 10)), name(std::move(n)) {}
  // The first death of a name creates its entry at 0 and raises it to 1. A name that is not in the
  // map has therefore not been destroyed.
  ~CountedText() override { ++Deaths()[name]; }
  std::string name;
};

// Made without a parent, because a table takes its cells through InsertRow or SetCell instead of
// through the constructor.
class CountedCell : public HCellGlyph {
 public:
  CountedCell(std::string n) : HCellGlyph(nullptr, 50), name(std::move(n)) {}
  ~CountedCell() override { ++Deaths()[name]; }
  std::string name;
};

// Records which visit each glyph's Accept calls.
class Recorder : public HGlyphVisitor {
 public:
  // Each visit adds one letter, so the string keeps both the kind and the order of the calls.
  void VisitText(HTextGlyph*) override { seen += "T"; }
  void VisitPicture(HPictureGlyph*) override { seen += "P"; }
  void VisitLine(HLineGlyph*) override { seen += "L"; }
  void VisitContainer(HGlyphContainer*) override { seen += "C"; }
  void VisitTable(HTableGlyph*) override { seen += "B"; }
  void VisitParagraph(HParagraphGlyph*) override { seen += "G"; }
  void VisitDocument(HGlyphDocument*) override { seen += "D"; }
  // Both tag kinds share the question mark. The dispatch test creates neither, so a mark in its
  // result means a wrong dispatch.
  void VisitLoopTag(HLoopTagGlyph*) override { seen += "?"; }
  void VisitConditionTag(HConditionTagGlyph*) override { seen += "?"; }
  void VisitCombinedText(HCombinedTextGlyph*) override { seen += "X"; }
  std::string seen;
};

// The cast is unchecked: every child of the container passed in must be a CountedText.
std::vector<std::string> Names(const HGlyphContainer& c) {
  std::vector<std::string> v;
  for (HGlyph* g : c) v.push_back(static_cast<CountedText*>(g)->name);
  return v;
}

TEST(GlyphTree, DeletingAGlyphUnlinksItAndKeepsTheOthersInOrder) {
  Deaths().clear();
  HParagraphGlyph p(nullptr, 0, 0, 0, 0, 0, 0);
  new CountedText(&p, "a");
  auto* b = new CountedText(&p, "b");
  new CountedText(&p, "c");
  delete b;
  EXPECT_EQ(Names(p), (std::vector<std::string>{"a", "c"}));
  EXPECT_EQ(Deaths()["b"], 1);
}

// The header and footer have no parent, so the document has to reach them through its own fields.
// The text in the cell goes by the longest way, from the document to the table, its row, the cell
// and then the text.
TEST(GlyphTree, DeletingTheDocumentDeletesEveryGlyphOnce) {
  Deaths().clear();
  auto* doc = new HGlyphDocument;
  doc->header = new HParagraphGlyph(nullptr, 0, 0, 0, 0, 0, 0);
  new CountedText(doc->header, "header");
  doc->footer = new HParagraphGlyph(nullptr, 0, 0, 0, 0, 0, 0);
  new CountedText(doc->footer, "footer");
  auto* para = new HParagraphGlyph(doc, 0, 0, 0, 0, 0, 0);
  new CountedText(para, "body");
  auto* table = new HTableGlyph(doc, 0, 0, 0);
  auto* cell = new CountedCell("cell");
  new CountedText(cell, "in-cell");
  // The index -1 appends the row, and from here on the table owns both cells.
  table->InsertRow({cell, new CountedCell("cell2")}, -1);
  delete doc;
  // Comparing whole maps catches a missing name, a count of 2 and an unexpected name in one check.
  EXPECT_EQ(Deaths(), (std::map<std::string, int>{
                          {"header", 1}, {"footer", 1}, {"body", 1}, {"cell", 1}, {"cell2", 1}, {"in-cell", 1}}));
}

TEST(GlyphTree, TableCellsAreSetOnlyInsideTheTable) {
  Deaths().clear();
  // Two rows of three columns, which start as empty slots holding null.
  HTableGlyph t(nullptr, 2, 3, 0);
  ASSERT_EQ(t.rows.size(), 2u);
  for (const auto& row : t.rows) EXPECT_EQ(row, (HTableGlyph::Row{nullptr, nullptr, nullptr}));
  // Valid rows are 0 and 1, valid columns 0 to 2. So {1, 2} is the last slot, while {2, 0} and {0,
  // 3} lie just one step outside.
  struct Case {
    int row, column;
    bool ok;
  } cases[] = {{1, 2, true}, {2, 0, false}, {0, -1, false}, {-1, 0, false}, {0, 3, false}};
  for (const Case& c : cases) {
    auto* cell = new CountedCell("probe");
    const bool ok = t.SetCell(c.row, c.column, cell);
    EXPECT_EQ(ok, c.ok) << c.row << "," << c.column;
    // A refused cell still belongs to the caller and would leak without this delete. An accepted
    // one belongs to the table, and deleting it here would destroy it twice.
    if (!ok) delete cell;
  }
  EXPECT_EQ(Deaths()["probe"], 4);  // the refused ones only
  ASSERT_TRUE(t.SetCell(1, 2, new CountedCell("replacement")));
  EXPECT_EQ(Deaths()["probe"], 5);  // the cell held there went
  // Starts without rows, so the first insert at -1 makes row 0. The second insert at 0 then pushes
  // that row down to index 1.
  HTableGlyph rows(nullptr, 0, 0, 0);
  rows.InsertRow({new CountedCell("second")}, -1);
  rows.InsertRow({new CountedCell("first")}, 0);
  EXPECT_EQ(static_cast<CountedCell*>(rows.rows[0][0])->name, "first");
  EXPECT_EQ(static_cast<CountedCell*>(rows.rows[1][0])->name, "second");
}

TEST(GlyphTree, CopiesTakeAttributesButNoContent) {
  // Must be declared before the copies that hang in it. Locals are destroyed in reverse order, so
  // each copy unlinks itself while the parent still exists. The other way round the parent would
  // try to delete objects on the stack.
  HParagraphGlyph parent(nullptr, 0, 0, 0, 0, 0, 0);
  HCellGlyph cell(nullptr, 33.5);
  cell.rowSpan = 2;
  cell.spanStartRow = 4;
  cell.borderWidth = 1.5;
  cell.SetBorders(true, false, true, false);
  // Gives the source cell a child, so that the empty child list of the copy means something.
  new HTextGlyph(&cell, Font("Arial", 10));
  HCellGlyph copy(&parent, cell);
  EXPECT_EQ(copy.widthPercent, 33.5);
  EXPECT_EQ(copy.rowSpan, 2);
  EXPECT_EQ(copy.spanStartRow, 4);
  EXPECT_EQ(copy.borderWidth, 1.5);
  // The flags differ between left and right and between top and bottom, so mixing up the two sides
  // of a pair would show.
  EXPECT_TRUE(copy.borderLeft && !copy.borderRight && copy.borderTop && !copy.borderBottom);
  EXPECT_TRUE(copy.children.empty());

  HSpaceCellGlyph space(nullptr, "to_bottom");
  HSpaceCellGlyph spaceCopy(nullptr, space);
  EXPECT_EQ(spaceCopy.GetKind(), "to_bottom");
  EXPECT_TRUE(IsToBottomCell(&spaceCopy));
  EXPECT_FALSE(IsToBottomCell(&cell));

  HTextGlyph text(nullptr, Font("Arial", 12), Font("MSYH", 14));
  text.text = "abc";
  text.colour = 0xFF0000;
  text.maxLines = 3;
  // The string counts as an attribute of a text run, unlike the children of a cell, and is
  // therefore copied.
  HTextGlyph textCopy(&parent, text);
  EXPECT_EQ(textCopy.text, "abc");
  EXPECT_EQ(textCopy.doubleByteFont.face, "MSYH");
  EXPECT_EQ(textCopy.colour, 0xFF0000);
  EXPECT_EQ(textCopy.maxLines, 3);
  // The two are the cell copy and the text copy; the space cell copy was given no parent.
  EXPECT_EQ(parent.children.size(), 2u);
}

TEST(GlyphTree, AcceptCallsTheVisitOfTheGlyphsKind) {
  HDIB dib;
  HGlyphDocument doc;
  HGlyphContainer plain(nullptr);
  HCellGlyph cell(nullptr, 10);
  HSpaceCellGlyph space(nullptr, "to_bottom");
  HParagraphGlyph para(nullptr, 0, 0, 0, 0, 0, 0);
  HTextGlyph text(nullptr, Font("Arial", 10));
  HLineGlyph line(nullptr, 0, 100, 1, 0, 0);
  HTableGlyph table(nullptr, 0, 0, 0);
  HPictureGlyph pict(nullptr, &dib, 0, 0, 0);
  HBmpPictureGlyph bmp(nullptr, "C:\\a.bmp", 1, 1, 24, 0, 0, 0);
  HDcmPictureGlyph dcm(nullptr, "C:\\a.dcm", 1, 1, 24, 0, 0, 0);
  HFrmPictureGlyph frm(nullptr, "C:\\a.frm", 1, 1, 24, 0, 0, 0);
  HCombinedTextGlyph combined(nullptr, new HTextGlyph(nullptr, Font("Arial", 10)),
                              new HTextGlyph(nullptr, Font("Arial", 10)));
  Recorder r;
  // The list type is spelled out because the pointers have different types, from which a plain
  // braced list could deduce no common one. The order here fixes the order of the letters expected
  // below.
  for (HGlyph* g : std::initializer_list<HGlyph*>{&doc, &plain, &cell, &space, &para, &text, &line, &table, &pict,
                                                  &bmp, &dcm, &frm, &combined})
    g->Accept(r);
  // Plain containers, cells and space cells share the C, and the four picture kinds share the P.
  // The combined text adds a single X and no T, so Accept does not go on into its two parts.
  EXPECT_EQ(r.seen, "DCCCGTLBPPPPX");
}

// --- pictures ---

TEST(PictureGlyphs, PicturesFromPixelsCopyThemAndAreNamedInTurn) {
  // Two rows of three pixels at three bytes each, 18 bytes with the values 0 to 17.
  uint8_t px[2 * 3 * 3];
  for (size_t i = 0; i < sizeof px; ++i) px[i] = static_cast<uint8_t>(i);
  HDIB dib(3, 2, 24, px);
  HPictureGlyph a(nullptr, &dib, 50, 1, 2);
  HPictureGlyph b(nullptr, &dib, 50, 1, 2);
  // The paths are numbers written as text. Only their difference is checked, since the number the
  // count has reached does not matter.
  EXPECT_EQ(std::stoi(b.path), std::stoi(a.path) + 1);
  ASSERT_TRUE(a.IsUsable());
  EXPECT_NE(a.dib.GetBits(), px);
  EXPECT_EQ(std::memcmp(a.dib.GetBits(), px, sizeof px), 0);
  // The one horizontal margin passed in, 1, applies to both sides; the last argument, 2, is the
  // bottom margin.
  EXPECT_EQ(a.marginLeft, 1);
  EXPECT_EQ(a.marginRight, 1);
  EXPECT_EQ(a.marginBottom, 2);
  EXPECT_TRUE(a.Load());
  EXPECT_TRUE(a.Unload());
  EXPECT_TRUE(a.HasPixels());  // pixels made in memory stay to the end
  // Without a DIB the glyph is still built, but it is empty and not usable.
  HPictureGlyph none(nullptr, nullptr, 0, 0, 0);
  EXPECT_EQ(none.dib.GetWidth(), 0);
  EXPECT_FALSE(none.IsUsable());
}

// A new fixture is built for each test, so files written by one are not left in the root of the
// next.
class PictureFiles : public ::testing::Test {
 protected:
  PictureFiles() { root.WriteFile("D:\\README", ""); }
  TempRoot root;
};

TEST_F(PictureFiles, BmpPicturesLoadOnDemandAndReleaseOnce) {
  std::vector<uint8_t> px(4 * 2 * 3, 0x40);
  HBmpFile writer;
  ASSERT_TRUE(writer.SetPixels(4, 2, 24, px.data()));
  ASSERT_TRUE(writer.Save("D:\\pic.bmp"));
  // The nominal 1368 x 768 differs from the 4 x 2 of the file on purpose, so that the width tells
  // which of the two is in force.
  HBmpPictureGlyph g(nullptr, "D:\\pic.bmp", 1368, 768, 24, 0, 0, 0);
  EXPECT_FALSE(g.HasPixels());
  ASSERT_TRUE(g.Load());
  const uint8_t* first = g.dib.GetBits();
  ASSERT_TRUE(g.Load());  // a second load keeps what is there
  EXPECT_EQ(g.dib.GetBits(), first);
  EXPECT_EQ(g.dib.GetWidth(), 4);  // the true size replaces the nominal one
  // One Unload releases the pixels although Load was called twice: loads are not counted. The
  // width read from the file stays known afterwards.
  EXPECT_TRUE(g.Unload());
  EXPECT_FALSE(g.HasPixels());
  EXPECT_FALSE(g.IsLoaded());
  EXPECT_EQ(g.dib.GetWidth(), 4);
}

// A DICOM picture is decoded by the DICOM reader into its own holder, which
// unloading gives back.
TEST_F(PictureFiles, DicomPicturesLoadTheirFirstFrame) {
  if (!ProgramAvailable("img2dcm")) GTEST_SKIP() << "img2dcm is not installed";
  std::vector<uint8_t> px(6 * 4 * 3);
  // The step of 7 makes neighbouring channels and rows differ, so swapped colours or flipped rows
  // would fail the comparison below. Values wrap at 256: byte 37 is 259 - 256 = 3.
  for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<uint8_t>(i * 7);
  HBmpFile writer;
  ASSERT_TRUE(writer.SetPixels(6, 4, 24, px.data()));
  ASSERT_TRUE(writer.Save("D:\\pic.bmp"));
  // The tool is a separate program that knows no drive letters, so it is given the host paths.
  ASSERT_EQ(RunProgram({"img2dcm", "-i", "BMP", root.Host("D:\\pic.bmp"), root.Host("D:\\pic.dcm")}).status, 0);
  HDcmPictureGlyph g(nullptr, "D:\\pic.dcm", 1368, 768, 24, 0, 0, 0);
  ASSERT_TRUE(g.Load());
  ASSERT_EQ(g.dib.GetWidth(), 6);
  ASSERT_EQ(g.dib.GetHeight(), 4);
  ASSERT_EQ(g.dib.GetBitCount(), 24);
  EXPECT_EQ(std::memcmp(g.dib.GetBits(), px.data(), px.size()), 0);
  EXPECT_TRUE(g.Unload());
  EXPECT_FALSE(g.HasPixels());
}

TEST_F(PictureFiles, PicturesThatCannotLoadHoldNothing) {
  root.WriteFile("D:\\not-a-picture.txt", "hello");
  root.WriteFile("D:\\broken.png", "not png data");
  HBmpPictureGlyph txt(nullptr, "D:\\not-a-picture.txt", 10, 10, 24, 0, 0, 0);
  HBmpPictureGlyph broken(nullptr, "D:\\broken.png", 10, 10, 24, 0, 0, 0);
  HBmpPictureGlyph missing(nullptr, "D:\\missing.jpg", 10, 10, 24, 0, 0, 0);
  HDcmPictureGlyph dcm(nullptr, "D:\\missing.dcm", 10, 10, 24, 0, 0, 0);
  HFrmPictureGlyph frm(nullptr, "D:\\missing.frm", 10, 10, 24, 0, 0, 0);
  // Wrong type, broken content and absent files must end alike: Load returns false and no pixels
  // remain.
  for (HPictureGlyph* g : std::initializer_list<HPictureGlyph*>{&txt, &broken, &missing, &dcm, &frm}) {
    EXPECT_FALSE(g->Load()) << g->path;
    EXPECT_FALSE(g->HasPixels()) << g->path;
  }
  // These two files do exist, so loading can get as far as looking at them. No reader may be left
  // behind when that fails.
  EXPECT_FALSE(txt.HasReader());
  EXPECT_FALSE(broken.HasReader());
}

}  // namespace
