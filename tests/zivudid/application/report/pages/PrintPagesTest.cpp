// The report's print pages from a template read from a file: tables, rows
// and cells sized by the rows' width basis and the open indent, tags split,
// marked and cut, styles scaled by the paper, and the tables' flags and
// margins.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "support/TempRoot.h"
#include "zivudid/application/report/HReportPrintPageCreateProxy.h"
#include "zivudid/component/report/print/HGlyph.h"
#include "zivudid/component/report/print/HPictureGlyph.h"

namespace {

// Answers every tag with "<tag>" unless told otherwise; knows one condition.
class TagProvider : public HReportDataProviderInterface {
 public:
  // The answer depends on the key alone. The qualifier is only logged with it, as "key|qualifier".
  // A key without an entry in values answers with its own name in angle brackets, so an expected
  // text such as "<A>" shows which tag it came from and can't be mistaken for a label.
  void GetTagData(int32_t, const std::string& qualifier, std::vector<HReportDataPair>& tags) override {
    for (HReportDataPair& tag : tags) {
      asked.push_back(tag.key + (qualifier.empty() ? "" : "|" + qualifier));
      auto it = values.find(tag.key);
      tag.value = it != values.end() ? it->second : "<" + tag.key + ">";
      // Only this key asks for another font size, so a test opts in by naming the tag in its
      // template.
      if (tag.key == "Big") tag.fontSizeChange = 4;
    }
  }
  // The condition arrives without the # signs of the template and has to match to the letter.
  // Another text, such as "No()", is false.
  bool CheckCondition(int32_t, const std::string& condition) override { return condition == "Yes()"; }

  std::map<std::string, std::string> values;
  std::vector<std::string> asked;
};

// Paper of a chosen scale instead of the report printer's.
class Pages : public HReportPrintPageCreateProxy {
 public:
  Pages(HReportDataProviderInterface* provider, const std::string& path, float scale)
      : HReportPrintPageCreateProxy(provider, path), m_scale(scale) {}

 protected:
  float QueryPrintScale() override { return m_scale; }
  int32_t QueryLanguageCode() override { return 7; }

 private:
  float m_scale;
};

// Two styles that differ in what the tests check: s is 10pt, normal, right-aligned with a bottom
// border, t is 20pt and bold. A cell that names neither has no style to take.
const char* const kStyle =
    "<head><style type=\"text/css\"><!--\n"
    "#s {font-family: \"Arial\", Times, serif; font-size: 10pt; font-weight: normal; border-bottom-style: solid; "
    "text-align: right; vertical-align: top; }\n"
    "#t {font-family: \"Arial\"; font-size: 20pt; font-weight: bold; }\n"
    "--></style></head>";

class PrintPages : public ::testing::Test {
 protected:
  // The file has to be written before the pages read it. The header argument follows the body and
  // must bring its own <header> tags. Each call replaces the Pages object of the call before, so
  // Tables() has to be taken again after it, as the margins test does for each paper.
  HGlyphDocument* Build(const std::string& body, float scale = 1.0f, const std::string& header = "") {
    root.WriteFile("D:\\T\\page.xml", std::string("<?xml version=\"1.0\"?><html>") + kStyle + "<body>" + body +
                                          "</body>" + header + "</html>");
    pages = std::make_unique<Pages>(&provider, "D:\\T\\page.xml", scale);
    pages->BuildDocument();
    return pages->GetDocument();
  }
  // The tables of the document's body, in order.
  std::vector<HTableGlyph*> Tables() const {
    // The document's direct children are taken to be paragraphs without a check. Glyphs in them
    // that are not tables are passed over. The document's header is not walked, so its tables
    // don't count here.
    std::vector<HTableGlyph*> tables;
    for (HGlyph* p : *pages->GetDocument())
      for (HGlyph* t : *static_cast<HParagraphGlyph*>(p))
        if (auto* table = dynamic_cast<HTableGlyph*>(t)) tables.push_back(table);
    return tables;
  }
  static std::vector<double> Widths(const HTableGlyph::Row& row) {
    std::vector<double> widths;
    for (HCellGlyph* cell : row) widths.push_back(cell->widthPercent);
    return widths;
  }
  // The texts of a cell's runs, combined runs as "label+value".
  static std::vector<std::string> Texts(const HCellGlyph* cell) {
    // Glyphs other than the two text kinds, pictures among them, add nothing, so an empty result
    // means that there are no text runs, not that the cell has no children.
    std::vector<std::string> texts;
    for (HGlyph* p : *cell)
      for (HGlyph* g : *static_cast<HParagraphGlyph*>(p)) {
        if (auto* text = dynamic_cast<HTextGlyph*>(g)) texts.push_back(text->text);
        if (auto* both = dynamic_cast<HCombinedTextGlyph*>(g)) texts.push_back(both->first->text + "+" + both->second->text);
      }
    return texts;
  }
  // The cell needs at least one paragraph and that paragraph at least one glyph, as front() of an
  // empty list is undefined. The result is null when the first glyph is something other than a
  // plain text run, a combined run for instance.
  static const HTextGlyph* FirstRun(const HCellGlyph* cell) {
    return dynamic_cast<const HTextGlyph*>(static_cast<HParagraphGlyph*>(cell->children.front())->children.front());
  }

  // Members are destroyed in reverse order, so the pages go first, while the provider they point
  // to and the file root still exist. Keep pages last.
  TempRoot root;
  TagProvider provider;
  std::unique_ptr<Pages> pages;
};

TEST(PrintPageTexts, TagsMarkersCutsAndFontSizes) {
  // Dollar signs pair up around a tag and the text outside a pair is dropped: "Name $PatientName$"
  // gives only PatientName. A last dollar without a partner takes the rest of the text as its tag.
  // Text without a dollar is one tag as a whole.
  const struct {
    const char* text;
    std::vector<std::string> tags;
  } splits[] = {
      {"Name $PatientName$", {"PatientName"}},
      {"$A$$B$", {"A", "B"}},
      {"before $rest of it", {"rest of it"}},
      {"$A$ and $B", {"A", "B"}},
      {"plain", {"plain"}},
  };
  for (const auto& c : splits) EXPECT_EQ(SplitReportTags(c.text), c.tags) << c.text;

  // A complete marker is cut out and what follows it stays: "Name[3]x" gives 3 and leaves "Namex".
  // One without a number gives 0 but is cut out too. Without a closing sign after the opening one,
  // the result is 0 and the tag stays as it was.
  const struct {
    const char* tag;
    char open, close;
    int32_t n;
    const char* left;
  } markers[] = {{"Name(20)", '(', ')', 20, "Name"}, {"Name[3]x", '[', ']', 3, "Namex"}, {"Name(x)", '(', ')', 0, "Name"},
                 {"Name(20", '(', ')', 0, "Name(20"}, {"Na)me(2", '(', ')', 0, "Na)me(2"}};
  for (const auto& c : markers) {
    // TakeReportMarker shortens the string it is given, so it works on a copy and both its result
    // and what is left can be checked.
    std::string tag = c.tag;
    EXPECT_EQ(TakeReportMarker(tag, c.open, c.close), c.n) << c.tag;
    EXPECT_EQ(tag, c.left) << c.tag;
  }

  // The limit counts the characters kept, not the dots: 30 cut to 20 gives 23 characters in all. A
  // text exactly as long as the limit is left alone, and a limit of zero or below means no limit.
  const std::string thirty(30, 'x');
  EXPECT_EQ(CutReportText(thirty, 20), std::string(20, 'x') + "...");
  EXPECT_EQ(CutReportText(thirty, 30), thirty);
  EXPECT_EQ(CutReportText(thirty, 0), thirty);
  EXPECT_EQ(CutReportText(thirty, -4), thirty);

  // Paper width and height, the style's size and the points expected. The last two rows stand on
  // either side of a step: 185 x 259 still gives 11, while 186 x 250 gives 12 although it is
  // lower.
  const struct {
    int32_t w, h, size, points;
  } fonts[] = {{180, 255, 10, 11}, {180, 255, 20, 21}, {100, 297, 10, 9}, {210, 297, 10, 12}, {185, 259, 10, 11},
               {186, 250, 10, 12}};
  for (const auto& c : fonts)
    EXPECT_EQ(ReportFontSize(ReportPrintScale(c.w, c.h), c.size), c.points) << c.w << " x " << c.h;
}

TEST_F(PrintPages, RowWidthsFollowTheBasisAndTheOpenIndent) {
  // A row's cells are measured against 1000 unless the row has a width of its own. The format
  // element opens an indent of 100 for the two rows inside it.
  Build("<table rules=\"groups\">"
        "<tr><td type=\"TEXT\" id=\"s\" width=\"250\">@A@</td><td type=\"TEXT\" id=\"s\" width=\"750\">@B@</td></tr>"
        "<format leftmargin=\"100\">"
        "<tr><td type=\"TEXT\" id=\"s\" width=\"500\">@C@</td><td type=\"TEXT\" id=\"s\" width=\"500\">@D@</td></tr>"
        "<tr><td width=\"300\"><img name=\"USPicture\"/></td><td type=\"TEXT\" id=\"s\" width=\"600\">@E@</td></tr>"
        "</format>"
        "<tr width=\"500\"><td type=\"TEXT\" id=\"s\" width=\"100\">@F@</td></tr>"
        "</table>");
  const std::vector<HTableGlyph*> tables = Tables();
  ASSERT_EQ(tables.size(), 1u);
  const std::vector<HTableGlyph::Row>& rows = tables[0]->rows;
  ASSERT_EQ(rows.size(), 4u);
  // 250 and 750 of 1000.
  EXPECT_EQ(Widths(rows[0]), (std::vector<double>{25, 75}));
  // The indent of 100 becomes a leading cell of 10 percent and is taken from the first text cell,
  // (500 - 100) / 1000 = 40, so the row still adds up to 100.
  EXPECT_EQ(Widths(rows[1]), (std::vector<double>{10, 40, 50})) << "the leading cell and the shortened first";
  // The picture keeps its 300, so the indent comes off the text cell after it: (600 - 100) / 1000
  // = 50.
  EXPECT_EQ(Widths(rows[2]), (std::vector<double>{10, 30, 50})) << "a picture is never the shortened cell";
  // This row's basis is its own 500, so 100 makes 20 percent. The indent was closed before it,
  // hence no leading cell.
  EXPECT_EQ(Widths(rows[3]), (std::vector<double>{20}));
  for (size_t r = 0; r < rows.size(); ++r)
    for (HCellGlyph* cell : rows[r]) EXPECT_EQ(cell->spanStartRow, static_cast<int32_t>(r));
  // Index 0 is the indent's empty cell, so the row's first text stands at index 1.
  EXPECT_EQ(Texts(rows[1][1]), std::vector<std::string>{"<C>"});
  EXPECT_TRUE(Texts(rows[1][0]).empty());
}

TEST_F(PrintPages, CellTextsAreTheirTagsResolvedMarkedCutAndStyled) {
  provider.values["Long"] = std::string(30, 'L');
  Build("<table rules=\"groups\">"
        "<tr><td type=\"TEXT\" id=\"s\" width=\"500\">@Word $A$$B$@</td>"
        "<td type=\"TEXT\" id=\"t\" width=\"300\" suffix=\":\">@$Long(20)[2]$@</td>"
        "<td type=\"TEXT\" width=\"200\">@Unstyled@</td></tr>"
        "<tr><!-- begin_if #No()# --><td type=\"TEXT\" id=\"s\" width=\"100\">@Hidden@</td><!-- end_if -->"
        "<!-- begin_if #Yes()# --><td type=\"TEXT\" id=\"s\" width=\"100\">@Shown@</td><!-- end_if --></tr>"
        "</table>",
        0.95f);
  // The vector from Tables() is a temporary, but the rows belong to the table glyph, so the
  // reference stays good while these pages are kept.
  const std::vector<HTableGlyph::Row>& rows = Tables().at(0)->rows;
  ASSERT_EQ(rows.size(), 2u);
  ASSERT_EQ(rows[0].size(), 3u);
  EXPECT_EQ(Texts(rows[0][0]), (std::vector<std::string>{"<A>", "<B>"}));
  // The suffix is added before the cut: 30 letters and ":" make 31 characters, of which 20 stay,
  // followed by the dots.
  EXPECT_EQ(Texts(rows[0][1]), std::vector<std::string>{std::string(20, 'L') + "..."}) << "the suffix is cut too";
  EXPECT_TRUE(rows[0][2]->children.empty()) << "a cell without a style stays empty";

  const HCellGlyph* styled = rows[0][0];
  EXPECT_TRUE(styled->borderBottom);
  EXPECT_FALSE(styled->borderTop);
  const auto* paragraph = static_cast<const HParagraphGlyph*>(styled->children.front());
  EXPECT_EQ(paragraph->alignment, GLYPH_ALIGN_RIGHT);
  const HTextGlyph* run = FirstRun(styled);
  EXPECT_EQ(run->singleByteFont.size, 11) << "B5: int(0.95 x 10) + 2";
  EXPECT_EQ(run->singleByteFont.face, "Arial");
  EXPECT_EQ(run->singleByteFont.alias, "Cyr");
  EXPECT_EQ(run->doubleByteFont.face, "MSYH");
  EXPECT_EQ(run->doubleByteFont.alias, "");
  EXPECT_FALSE(run->singleByteFont.bold);
  const HTextGlyph* suffixed = FirstRun(rows[0][1]);
  // The same rule as for the first cell: 0.95 x 20 = 19, and 2 more.
  EXPECT_EQ(suffixed->singleByteFont.size, 21);
  EXPECT_TRUE(suffixed->singleByteFont.bold);
  // The "[2]" of the tag ends up here as the line limit and leaves no trace in the text.
  EXPECT_EQ(suffixed->maxLines, 2);

  ASSERT_EQ(rows[1].size(), 1u) << "a false condition without else adds no cell";
  EXPECT_EQ(Texts(rows[1][0]), std::vector<std::string>{"<Shown>"});
}

TEST_F(PrintPages, TablesTakeTheirKindsFlagsBordersAndThePapersMargins) {
  const std::string body =
      "<table rules=\"groups\" type=\"new_title\" leftmargin=\"4\"><tr><td type=\"TEXT\" id=\"s\">@A@</td></tr></table>"
      "<table rules=\"groups\" type=\"indivisible_table\" border=\"1\"></table>"
      "<table rules=\"groups\"><tr><td type=\"TEXT\" id=\"s\">@B@</td></tr></table>";
  // The two larger scales share one set of paddings. At 0.75 left, right and bottom are all 0.5,
  // although the first table's leftmargin is still 4.
  const struct {
    float scale;
    double left, right, top, bottom;
  } papers[] = {{1.0f, 4, 3.5, 0, 1.5}, {0.95f, 4, 3.5, 0, 1.5}, {0.75f, 0.5, 0.5, 0, 0.5}};
  for (const auto& paper : papers) {
    SCOPED_TRACE(paper.scale);
    Build(body, paper.scale);
    const std::vector<HTableGlyph*> tables = Tables();
    ASSERT_EQ(tables.size(), 3u) << "a table without rows is laid out too";
    EXPECT_TRUE(tables[0]->newTitle);
    EXPECT_FALSE(tables[0]->indivisible);
    EXPECT_FALSE(tables[0]->outerBorder);
    EXPECT_TRUE(tables[1]->indivisible);
    EXPECT_TRUE(tables[1]->outerBorder);
    EXPECT_TRUE(tables[1]->rows.empty());
    EXPECT_FALSE(tables[2]->newTitle || tables[2]->indivisible);
    EXPECT_EQ(tables[0]->cellPaddingLeft, paper.left);
    EXPECT_EQ(tables[0]->cellPaddingRight, paper.right);
    EXPECT_EQ(tables[0]->cellPaddingTop, paper.top);
    EXPECT_EQ(tables[0]->cellPaddingBottom, paper.bottom);
    // The first table holds row 0 and the second none, so the third table's only row is number 1
    // and not 0.
    EXPECT_EQ(tables[2]->rows.at(0).at(0)->spanStartRow, 1) << "rows are counted over the document";
  }
}

TEST_F(PrintPages, ColumnListsLabelTheirValuesAndDropEmptyOnes) {
  // An empty value drops its whole line: the label "Empty: " and the line break that would go with
  // it are absent from the expected texts.
  provider.values["Empty"] = "";
  Build("<table rules=\"groups\"><tr><td type=\"TEXT\" id=\"s\" width=\"1000\" pair=\": \" suffix=\" cm\">"
        "<div id=\"s\">$One$</div><div id=\"s\">$Empty$</div><div id=\"s\">$Two$$Big$</div><div id=\"t\">$Last$</div>"
        "</td></tr></table>");
  const std::vector<HTableGlyph::Row>& rows = Tables().at(0)->rows;
  ASSERT_EQ(rows.size(), 1u);
  ASSERT_EQ(rows[0].size(), 1u);
  // A line with one tag gives label and value as separate runs. A line with two gives a combined
  // run for each, with four spaces between them. Here Two gets the suffix and Big does not.
  EXPECT_EQ(Texts(rows[0][0]), (std::vector<std::string>{"One: ", "<One> cm", "\n", "Two: +<Two> cm", "    ",
                                                          "Big: +<Big>", "\n", "Last: ", "<Last> cm"}));
}

TEST_F(PrintPages, LooseRowsShareAPlainTableAndTheHeaderPartGoesToTheHeader) {
  Build("<tr><td type=\"TEXT\" id=\"s\" width=\"500\">@A@</td></tr><tr><td type=\"TEXT\" id=\"s\">@B@</td></tr>",
        1.0f, "<header><table rules=\"groups\"><tr><td type=\"TEXT\" id=\"s\">@H@</td></tr></table></header>");
  const std::vector<HTableGlyph*> tables = Tables();
  // Both loose rows went into one table. The header's table isn't counted, as Tables() walks only
  // the body.
  ASSERT_EQ(tables.size(), 1u);
  EXPECT_EQ(tables[0]->rows.size(), 2u);
  HGlyphDocument* document = pages->GetDocument();
  ASSERT_NE(document->header, nullptr);
  EXPECT_EQ(document->header->alignment, GLYPH_ALIGN_CENTRE);

  // An empty template path builds nothing.
  Pages none(&provider, "", 1.0f);
  none.BuildDocument();
  EXPECT_EQ(none.GetDocument(), nullptr);
}

}  // namespace
