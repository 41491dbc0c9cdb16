// Tables through the formatting walk: columns and spans, equal bottoms,
// widths and borders, rows moved to the next sheet with their title row,
// stretch cells, indivisible tables and the measuring of rows.
#include <gtest/gtest.h>

#include "PrintTestSupport.h"

namespace {

using namespace printtest;

constexpr double kTextWidth = (210 - 40) * kLayoutUnitsPerMM;

// A walk over a document whose sheets are short, so that tables spill.
struct ShortSheets {
  explicit ShortSheets(double heightMM = 60) : walk(&doc) {
    walk.SetPageSize(210, heightMM);
    walk.SetMargins(20, 20, 10, 10);
  }
  void Format() { walk.FormatDocument(1); }
  GlyphFormatBase& f() { return *walk.format; }
  int Occurrences(const std::string& text) {
    int n = 0;
    for (const FormatedLogicalPage* p : f().pages) {
      std::string all = SheetText(p);
      for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) ++n;
    }
    return n;
  }
  HGlyphDocument doc;
  FixedWalk walk;
};

void SetTexts(HTableGlyph* t, const std::vector<std::string>& texts) {
  for (size_t r = 0; r < t->rows.size(); ++r)
    static_cast<HTextGlyph*>(t->rows[r][0]->children.front())->text = texts[r];
}

TEST(TableLayout, CellsBesideASpanningCellTakeTheColumnsItLeaves) {
  ShortSheets s(297);
  HTableGlyph* t = AddTable(&s.doc, {{33, 34, 33}, {33, 33}});
  t->rows[0][1]->rowSpan = 2;
  s.Format();
  auto rows = RowsOf(s.f().pages.at(0));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(Cell(rows[1], 0)->x, Cell(rows[0], 0)->x);
  EXPECT_EQ(Cell(rows[1], 1)->x, Cell(rows[0], 2)->x);
  EXPECT_TRUE(Cell(rows[0], 1)->outOfFlow);
}

TEST(TableLayout, ColumnsEndAtOneHeight) {
  ShortSheets s(297);
  HTableGlyph* t = AddTable(&s.doc, {{50, 50}});
  static_cast<HTextGlyph*>(t->rows[0][1]->children.front())->text = "a\nb\nc";
  s.Format();
  const FormatedLogicalPage* row = RowsOf(s.f().pages.at(0)).at(0);
  EXPECT_EQ(Cell(row, 0)->height, Cell(row, 1)->height);
  EXPECT_EQ(row->height, Cell(row, 1)->height);
  EXPECT_GT(Cell(row, 0)->usedHeight, FixedFormatDC::kHeight);
}

TEST(TableLayout, WidthsAndBordersFollowTheTable) {
  ShortSheets s(297);
  HTableGlyph* whole = AddTable(&s.doc, {{50, 50}});
  whole->outerBorder = true;
  whole->outerBorderWidth = 2;
  HTableGlyph* loose = AddTable(&s.doc, {{49.9, 49.9}});
  loose->outerBorder = false;
  s.Format();
  auto rows = RowsOf(s.f().pages.at(0));
  ASSERT_EQ(rows.size(), 2u);
  const int32_t half = static_cast<int32_t>(50 * kTextWidth / 100);
  EXPECT_EQ(Cell(rows[0], 0)->width, half);
  EXPECT_EQ(Cell(rows[0], 1)->width, static_cast<int32_t>(kTextWidth - half));  // the rest of the text width
  EXPECT_EQ(Cell(rows[1], 1)->width, static_cast<int32_t>(49.9 * kTextWidth / 100));
  // 2 pt outside, the cells' own 1 pt inside.
  EXPECT_EQ(Cell(rows[0], 0)->borderWidthLeft, 33);
  EXPECT_EQ(Cell(rows[0], 0)->borderWidthRight, 16);
  EXPECT_TRUE(Cell(rows[0], 0)->borderTop && Cell(rows[0], 1)->borderBottom);
  EXPECT_FALSE(Cell(rows[1], 0)->borderLeft);
}

TEST(TableLayout, TitleRowsOpenEveryFurtherSheetOfTheirTable) {
  ShortSheets s;
  HTableGlyph* t = AddTable(&s.doc, std::vector<std::vector<double>>(8, {100}));
  t->newTitle = true;
  SetTexts(t, {"title", "r1", "r2", "r3", "r4", "r5", "r6", "r7"});
  s.Format();
  ASSERT_GE(s.f().pages.size(), 2u);
  for (size_t p = 1; p < s.f().pages.size(); ++p) {
    auto rows = RowsOf(s.f().pages[p]);
    ASSERT_GE(rows.size(), 2u) << p;
    EXPECT_EQ(SheetText(rows[0]), "title") << p;
    EXPECT_EQ(rows[0]->y, s.f().sheetMarginTop + 150) << p;
    EXPECT_EQ(rows[1]->y, rows[0]->y + rows[0]->height) << p;
  }
}

TEST(TableLayout, ATitleRowNeverStaysAloneAtTheFootOfASheet) {
  bool moved = false;
  for (int filler = 0; filler < 8; ++filler) {
    ShortSheets s;
    std::string lines = "f";
    for (int i = 0; i < filler; ++i) lines += "\nf";
    AddText(&s.doc, lines);
    HTableGlyph* t = AddTable(&s.doc, {{100}, {100}});
    t->newTitle = true;
    SetTexts(t, {"title", "second"});
    s.Format();
    EXPECT_EQ(SheetOf(s.f(), "title"), SheetOf(s.f(), "second")) << filler;
    moved = moved || SheetOf(s.f(), "second") == 1;
  }
  EXPECT_TRUE(moved);
}

TEST(TableLayout, ATitleRowBelongsToItsOwnTableOnly) {
  ShortSheets s;
  HTableGlyph* first = AddTable(&s.doc, {{100}, {100}});
  first->newTitle = true;
  SetTexts(first, {"t1title", "t1row"});
  HTableGlyph* second = AddTable(&s.doc, {{100}, {100}});
  second->newTitle = true;
  SetTexts(second, {"t2title\na\nb\nc", "t2row\na\nb\nc"});
  s.Format();
  EXPECT_EQ(s.Occurrences("t1title"), 1);
  EXPECT_EQ(SheetOf(s.f(), "t1title"), 0);
  EXPECT_EQ(s.Occurrences("t2row"), 1);
}

TEST(TableLayout, AStretchCellWithoutRoomEndsAnOrdinaryTable) {
  ShortSheets s;
  auto* t = new HTableGlyph(&s.doc, 0, 0, 0);
  t->InsertRow({new HSpaceCellGlyph(nullptr, "to_bottom")}, -1);
  HTableGlyph* rest = AddTable(&s.doc, {{100}});
  static_cast<HTextGlyph*>(rest->rows[0][0]->children.front())->text = "r1\na\nb\nc\nd\ne\nf";
  t->InsertRow(rest->rows[0], -1);
  rest->rows.clear();
  s.Format();
  EXPECT_EQ(s.Occurrences("r1"), 0);
}

TEST(TableLayout, AnIndivisibleTableStretchesItsSpaceRowDownToTheLastRow) {
  ShortSheets s;
  auto* t = new HTableGlyph(&s.doc, 0, 0, 0);
  t->indivisible = true;
  t->cellPaddingTop = t->cellPaddingBottom = 0;
  HTableGlyph* texts = AddTable(&s.doc, {{100}, {100}});
  SetTexts(texts, {"first", "last"});
  t->InsertRow(texts->rows[0], -1);
  t->InsertRow({new HSpaceCellGlyph(nullptr, "to_bottom")}, -1);
  t->InsertRow(texts->rows[1], -1);
  texts->rows.clear();
  s.Format();
  ASSERT_EQ(s.f().pages.size(), 1u);
  auto rows = RowsOf(s.f().pages[0]);
  ASSERT_EQ(rows.size(), 3u);
  const FormatedLogicalPage* page = s.f().pages[0];
  const int32_t foot = page->height - page->marginBottom;
  // The last row is measured with the default paddings of 1 and 2 mm.
  const int32_t measured = FixedFormatDC::kHeight + 47 + 94;
  EXPECT_EQ(rows[1]->y + rows[1]->height, foot - static_cast<int32_t>(measured * 1.1));
  EXPECT_EQ(rows[2]->y, rows[1]->y + rows[1]->height);
  EXPECT_EQ(SheetText(rows[2]), "last");
}

TEST(TableLayout, RowsOfAnIndivisibleTableMoveTogether) {
  bool moved = false;
  for (int filler = 0; filler < 8; ++filler) {
    ShortSheets s;
    std::string lines = "f";
    for (int i = 0; i < filler; ++i) lines += "\nf";
    AddText(&s.doc, lines);
    HTableGlyph* t = AddTable(&s.doc, std::vector<std::vector<double>>(5, {100}));
    t->indivisible = true;
    SetTexts(t, {"r0", "r1", "r2", "r3", "r4"});
    s.Format();
    EXPECT_EQ(SheetOf(s.f(), "r0"), SheetOf(s.f(), "r1")) << filler;
    for (const char* r : {"r0", "r1", "r2", "r3", "r4"}) EXPECT_EQ(s.Occurrences(r), 1) << filler << r;
    moved = moved || SheetOf(s.f(), "r0") == 1;
  }
  EXPECT_TRUE(moved);
}

TEST(TableLayout, RowsAreMeasuredWithTheAskersPageSetup) {
  ShortSheets s(297);
  HTableGlyph* t = AddTable(&s.doc, {{100}});
  static_cast<HTextGlyph*>(t->rows[0][0]->children.front())->text =
      "aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj kkkk llll mmmm";
  s.walk.SetMargins(20, 20, 20, 20);
  const int32_t wide = s.walk.MeasureRowHeight(t->rows[0]);
  s.walk.SetMargins(60, 60, 20, 20);
  const int32_t narrow = s.walk.MeasureRowHeight(t->rows[0]);
  EXPECT_EQ(wide, FixedFormatDC::kHeight + 47 + 94);
  EXPECT_GT(narrow, wide);
}

TEST(TableLayout, CellsHoldingPicturesAndTablesAreMeasuredWithThem) {
  ShortSheets s(297);
  auto* cell = new HCellGlyph(nullptr, 100);
  HDIB dib(96, 96, 24, nullptr);
  new HPictureGlyph(cell, "C:\\p.bmp", 96, 96, 24, 0, 0, 0);
  auto* inner = AddTable(cell, {{100}, {100}});
  (void)inner;
  HTableGlyph::Row row{cell};
  const int32_t height = s.walk.MeasureRowHeight(row);
  delete cell;
  // The picture is an inch tall and the table two rows of a line each.
  EXPECT_GE(height, 1200 + 2 * FixedFormatDC::kHeight);
}

}  // namespace
