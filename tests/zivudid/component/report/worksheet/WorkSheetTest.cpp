// The worksheet engine over a scripted provider and a handler that keeps
// values in a map: where rows land on which page, which cells a row makes,
// the widget ids, and what an edit writes back and shows.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "WidgetHarness.h"
#include "support/TempRoot.h"
#include "zivudid/component/report/template/HReportParser.h"
#include "zivudid/component/report/template/HXMLNode.h"
#include "zivudid/component/report/worksheet/HReportDataHandlerInterface.h"
#include "zivudid/component/report/worksheet/HWorkSheetLayoutCtrl.h"
#include "zivudid/component/report/worksheet/HWorkSheetPageCreateProxy.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/widgets/HCheckBox.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/framework/widgets/HEditText.h"

namespace {

// Every item answers each tag "tag#item"; a tag in the table answers with
// its own row, column, options and editable flag (the item is the data row
// when the table gives -2).
class Provider : public HReportDataProviderInterface {
 public:
  struct Answer {
    int32_t row = -1, column = -1;
    bool editable = false;
    std::vector<std::string> options;
    std::string value;
  };
  void GetTagData(int32_t item, const std::string& qualifier, std::vector<HReportDataPair>& tags) override {
    for (HReportDataPair& t : tags) {
      t.value = t.key + "#" + std::to_string(item);
      auto a = answers.find(t.key);
      if (a == answers.end()) continue;
      t.dataRow = a->second.row == -2 ? item : a->second.row;
      t.dataColumn = a->second.column;
      t.editable = a->second.editable;
      t.options = a->second.options;
      t.qualifier = qualifier;
      if (!a->second.value.empty()) t.value = a->second.value;
    }
  }
  bool CheckCondition(int32_t, const std::string& c) override { return c == "Yes()"; }
  void GetItemTree(std::vector<ReportItemNode>& tree) override {
    tree.clear();
    for (int32_t i = 1; i <= items; ++i) tree.push_back({i, {}});
  }
  int32_t items = 1;
  std::map<std::string, Answer> answers;
};

// Keeps texts by row, column and qualifier; a value written is kept as
// "<text> kept", so a cell shows the handler's form, not the typing.
class Handler : public HReportDataHandlerInterface {
 public:
  using Key = std::tuple<int32_t, int32_t, std::string>;
  bool GetCellText(int32_t r, int32_t c, const std::string& q, std::string& text) override {
    ++reads;
    if (c == kNameColumn) return false;
    auto v = values.find({r, c, q});
    text = v == values.end() ? "" : v->second;
    return true;
  }
  // Names are the walk's: the handler keeps none.
  static constexpr int32_t kNameColumn = 24;
  bool SetCellText(int32_t r, int32_t c, const std::string& q, const std::string& text) override {
    writes.push_back(std::to_string(r) + "/" + std::to_string(c) + "/" + q + "=" + text);
    values[{r, c, q}] = text + " kept";
    edited[{r, c, q}] = true;
    return true;
  }
  void BackupValue(int32_t r, int32_t c, const std::string& q) override { backups[{r, c, q}] = values[{r, c, q}]; }
  bool HasBackup(int32_t r, int32_t c, const std::string& q) override { return backups.count({r, c, q}) > 0; }
  void RestoreValue(int32_t r, int32_t c, const std::string& q) override {
    values[{r, c, q}] = backups[{r, c, q}];
    edited.erase({r, c, q});
  }
  void DropBackup(int32_t r, int32_t c, const std::string& q) override { backups.erase({r, c, q}); }
  bool IsEdited(int32_t r, int32_t c, const std::string& q) override { return edited.count({r, c, q}) > 0; }
  void GetChoices(int32_t r, int32_t, std::vector<std::string>& out) override {
    out = {"choice of " + std::to_string(r) + " after " + std::to_string(++choiceCalls)};
  }
  bool Save() override { return ++saves > 0; }
  std::map<Key, std::string> values, backups;
  std::map<Key, bool> edited;
  std::vector<std::string> writes;
  int32_t reads = 0, saves = 0, choiceCalls = 0;
};

class WorkSheet : public WidgetHarness {
 protected:
  std::string Template(const std::string& body) {
    root.WriteFile("D:\\T\\ws.xml", "<html><body>" + body + "</body></html>");
    return "D:\\T\\ws.xml";
  }
  std::unique_ptr<HGeneralWorkSheetLayoutCtrl> Layout(const std::string& body, int32_t width = 400,
                                                      int32_t height = 300) {
    auto layout = std::make_unique<HGeneralWorkSheetLayoutCtrl>(0, 0, width, height, &provider, &handler, true,
                                                                 Template(body));
    layout->Initialize();
    return layout;
  }
  static std::string Loop(const std::string& rows) {
    return "<!-- begin_while #NextReportItem()# -->" + rows + "<!-- end_while -->";
  }
  static std::string DataRow(int32_t h, const std::string& cells = "<td type=\"LABEL\" width=\"1\">@V@</td>") {
    return "<tr width=\"1\" height=\"" + std::to_string(h) + "\" type=\"data_row\">" + cells + "</tr>";
  }
  static std::string TitleRow(int32_t h, const char* tag = "T") {
    return "<tr width=\"1\" height=\"" + std::to_string(h) + "\" type=\"title_row\"><td type=\"TITLE\" width=\"1\">@" +
           tag + "@</td></tr>";
  }
  // "type@y" for every row of a page.
  static std::vector<std::string> Rows(HWorkSheetRowList* rows) {
    std::vector<std::string> out;
    for (auto& r : *rows) out.push_back(std::string(r->GetTypeName()) + "@" + std::to_string(r->GetY()));
    return out;
  }
  static HWorkSheetGeneralRow* Cells(HWorkSheetRowList* rows, size_t i) {
    return dynamic_cast<HWorkSheetGeneralRow*>(rows->at(i).get());
  }

  TempRoot root;
  Provider provider;
  Handler handler;
};

TEST_F(WorkSheet, DataRowsFillAPageUntilTheNextWouldReachItsFoot) {
  provider.items = 16;
  auto layout = Layout(Loop(DataRow(20)));
  ASSERT_EQ(layout->GetPageCount(), 2);
  HWorkSheetRowList* first = layout->GetPage(0);
  ASSERT_EQ(first->size(), 14u) << "0, 20, ... 260; 280 + 20 reaches 300";
  EXPECT_EQ(first->back()->GetY(), 260);
  HWorkSheetRowList* second = layout->GetPage(1);
  EXPECT_EQ(Rows(second), (std::vector<std::string>{"OBWorkSheetGeneralRow@0", "OBWorkSheetGeneralRow@20"}));
  EXPECT_EQ(Cells(second, 0)->GetColumn(0)->GetText(), "V#15") << "each row was built on its own item";
  EXPECT_EQ(layout->GetPage(2), nullptr);
  EXPECT_EQ(layout->GetPage(-1), nullptr);
}

TEST_F(WorkSheet, ATitleNeverEndsAPageAndALineAtTheFootIsDropped) {
  provider.items = 13;
  // 13 rows of 20 end at 260: a title of 20 there would fit, but no row
  // would fit after it.
  auto titled = Layout(Loop(DataRow(20)) + TitleRow(20));
  ASSERT_EQ(titled->GetPageCount(), 2);
  EXPECT_EQ(Rows(titled->GetPage(1)), (std::vector<std::string>{"NoEditOBWorkSheetGeneralRow@0"}));

  provider.items = 14;
  const std::string line = "<tr width=\"1\" height=\"30\" type=\"line_segment\"></tr>";
  auto lined = Layout(Loop(DataRow(20)) + line + DataRow(20));
  ASSERT_EQ(lined->GetPageCount(), 2);
  EXPECT_EQ(Rows(lined->GetPage(1)), (std::vector<std::string>{"OBWorkSheetGeneralRow@0"}))
      << "the line that did not fit went, the next row opens the page";
  provider.items = 2;
  auto short_ = Layout(Loop(DataRow(20)) + line + DataRow(20));
  EXPECT_EQ(Rows(short_->GetPage(0)), (std::vector<std::string>{"OBWorkSheetGeneralRow@0", "OBWorkSheetGeneralRow@20",
                                                                 "LineSegmentRow@40", "OBWorkSheetGeneralRow@41"}))
      << "a line takes one pixel whatever its row's height";
}

TEST_F(WorkSheet, InsideANewTitleBlockEveryPageStartsWithTheLastTitle) {
  provider.items = 20;
  std::string fixed;
  for (int32_t i = 0; i < 15; ++i) fixed += DataRow(20);
  auto layout = Layout("<format rules=\"new_title\">" + TitleRow(20, "Head") + Loop(DataRow(20)) + "</format>" +
                       "<format>" + TitleRow(20, "Tail") + fixed + "</format>");
  ASSERT_EQ(layout->GetPageCount(), 3);
  HWorkSheetRowList* second = layout->GetPage(1);
  ASSERT_GE(second->size(), 2u);
  EXPECT_EQ(std::string(second->at(0)->GetTypeName()), "NoEditOBWorkSheetGeneralRow");
  EXPECT_EQ(Cells(second, 0)->GetColumn(0)->GetText(), "Head#-1") << "the title copied onto the new page";
  EXPECT_EQ(second->at(1)->GetY(), 20);
  EXPECT_EQ(Cells(second, 8)->GetColumn(0)->GetText(), "Tail#-1");
  EXPECT_EQ(second->at(8)->GetY(), 160);
  // The second block's rows run onto a page of their own without a copy of
  // either title.
  HWorkSheetRowList* last = layout->GetPage(2);
  EXPECT_EQ(std::string(last->at(0)->GetTypeName()), "OBWorkSheetGeneralRow");
  EXPECT_EQ(last->at(0)->GetY(), 0);
}

TEST_F(WorkSheet, CellsShareTheRowByTheirWidthsAndTheFirstTakesTheBlocksIndent) {
  const std::string cells = "<td type=\"LABEL\" width=\"1\">@A@</td><td type=\"LABEL\" width=\"2\">@B@</td>"
                            "<td type=\"LABEL\" width=\"1\">@C@</td>";
  const std::string row = "<tr width=\"4\" height=\"20\" type=\"data_row\">" + cells + "</tr>";
  const struct {
    const char* name;
    std::string body;
    std::vector<int32_t> xw;
  } cases[] = {{"plain", row, {0, 100, 100, 200, 300, 100}},
               {"indented", "<format leftmargin=\"10\">" + row + "</format>", {10, 90, 100, 200, 300, 100}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto layout = Layout(c.body);
    HWorkSheetGeneralRow* r = Cells(layout->GetPage(0), 0);
    ASSERT_EQ(r->GetColumnCount(), 3);
    std::vector<int32_t> xw;
    for (int32_t i = 0; i < 3; ++i) {
      xw.push_back(r->GetColumn(i)->GetX());
      xw.push_back(r->GetColumn(i)->GetWidth());
    }
    EXPECT_EQ(xw, c.xw);
  }
}

TEST_F(WorkSheet, APageNoLongerHeldIsBuiltAgainByAWalkThatStopsAfterIt) {
  provider.items = 40;
  auto layout = Layout(Loop(DataRow(20)));
  ASSERT_EQ(layout->GetPageCount(), 3);
  const std::string firstOfSecond = Cells(layout->GetPage(1), 0)->GetColumn(0)->GetText();
  layout->ClearPages();
  HWorkSheetRowList* again = layout->GetPage(1);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(Cells(again, 0)->GetColumn(0)->GetText(), firstOfSecond);
  EXPECT_EQ(layout->HeldPages(), 2u) << "page 2 was not walked, and the page it opened is not kept half-built";
  HWorkSheetRowList* last = layout->GetPage(2);
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->size(), 12u) << "rows 29 to 40, walked afresh";
  // Fewer items since: a new pagination counts what there is now.
  provider.items = 3;
  layout->Paginate();
  EXPECT_EQ(layout->GetPageCount(), 1);
}

TEST_F(WorkSheet, EachRowKindMakesItsOwnCellsOfEachCellKind) {
  const std::string cells =
      "<td type=\"TITLE\" width=\"1\">@V@</td><td type=\"LABEL\" width=\"1\" suffix=\" cm\">@V@</td>"
      "<td type=\"TEXT\" width=\"1\">@V@</td><td type=\"COMBOBOX\" width=\"1\">@V@</td>"
      "<td type=\"COMBOBOXEX\" width=\"1\">@V@</td><td type=\"CHECKBOX\" width=\"1\">@V@</td>"
      "<td type=\"EDITBOX\" width=\"1\">@V@</td><td type=\"CELL\" width=\"1\">@V@</td>"
      "<td width=\"1\"><img name=\"GROWTH_CURVE_DATA\"/></td><td width=\"1\"><img name=\"OTHER\"/></td>";
  const std::string data = "<tr width=\"10\" height=\"20\" type=\"data_row\">" + cells + "</tr>";
  const std::string title = "<tr width=\"10\" height=\"20\" type=\"title_row\">" + cells + "</tr>";
  const std::string diagnosis = "<tr width=\"10\" height=\"60\" type=\"Findings\">" + cells + "</tr>";
  auto layout = Layout(data + title + diagnosis, 1000, 700);
  HWorkSheetRowList* rows = layout->GetPage(0);
  ASSERT_EQ(rows->size(), 3u);
  auto kinds = [](HWorkSheetGeneralRow* r) {
    std::vector<std::string> out;
    for (int32_t i = 0; i < r->GetColumnCount(); ++i)
      out.push_back(std::string(r->GetColumn(i)->GetTypeName()) + "@" + std::to_string(r->GetColumn(i)->GetX()));
    return out;
  };
  EXPECT_EQ(kinds(Cells(rows, 0)),
            (std::vector<std::string>{"TitleColumn@0", "LabelColumn@100", "EditTextColumn@200", "ComboBoxColumn@300",
                                      "CheckBoxColumn@500", "GrowthCurvePictureColumn@800"}));
  EXPECT_EQ(Cells(rows, 0)->GetColumn(1)->GetText(), "V#-1 cm");
  EXPECT_EQ(kinds(Cells(rows, 1)), (std::vector<std::string>{"TitleColumn@0", "LabelColumn@100", "LabelColumn@200",
                                                             "TitleColumn@300", "TitleColumn@500"}));
  EXPECT_EQ(Cells(rows, 1)->GetColumn(4)->GetText(), Translate("No#01"));
  HWorkSheetGeneralRow* findings = Cells(rows, 2);
  EXPECT_EQ(kinds(findings), (std::vector<std::string>{"TitleColumn@0", "TitleColumn@100", "EditBoxColumn@600"}));
  EXPECT_EQ(findings->GetColumn(0)->GetText(), "V") << "a caption shows the key, not the value or suffix";
  EXPECT_EQ(findings->GetColumn(2)->GetHeight(), 60);
  EXPECT_EQ(findings->GetColumn(2)->GetText(), "V#-1") << "outside a loop no item is current";
}

TEST_F(WorkSheet, AReadOnlyTickShowsYesOnlyForTrueInCapitals) {
  for (const auto& [value, shown] : std::vector<std::pair<std::string, const char*>>{
           {"TRUE", "Yes#01"}, {"true", "No#01"}, {"", "No#01"}}) {
    SCOPED_TRACE(value);
    provider.answers["K"] = {5, 5, false, {}, value};
    if (value.empty()) provider.answers["K"].value.clear();
    auto layout = Layout("<tr width=\"1\" height=\"20\" type=\"title_row\"><td type=\"CHECKBOX\" width=\"1\">@K@</td></tr>");
    HWorkSheetGeneralRow* row = Cells(layout->GetPage(0), 0);
    ASSERT_EQ(row->GetColumnCount(), 1);
    EXPECT_EQ(row->GetColumn(0)->GetText(), value.empty() ? Translate("No#01") : Translate(shown));
    EXPECT_FALSE(row->CommitValue(row->GetColumn(0)->GetX()));
  }
}

TEST_F(WorkSheet, ATitleRowCopiesWholeAndARowWithAnyOtherCellCopiesEmpty) {
  auto layout = Layout(TitleRow(20) + "<tr width=\"2\" height=\"20\" type=\"title_row\"><td type=\"TITLE\" "
                       "width=\"1\">@T@</td><td type=\"LABEL\" width=\"1\">@L@</td></tr>");
  HWorkSheetRowList* rows = layout->GetPage(0);
  auto whole = rows->at(0)->Clone();
  auto empty = rows->at(1)->Clone();
  ASSERT_TRUE(whole && empty);
  EXPECT_EQ(static_cast<HWorkSheetGeneralRow*>(whole.get())->GetColumnCount(), 1);
  EXPECT_EQ(static_cast<HWorkSheetGeneralRow*>(empty.get())->GetColumnCount(), 0);
  EXPECT_EQ(static_cast<HWorkSheetGeneralRow*>(whole.get())->GetHandler(), nullptr);
}

TEST_F(WorkSheet, GroupsStackTheirRowsAndNumberTheirWidgetsAfterTheirFrame) {
  HRowGroup empty(0, 0, 100, 0);
  empty.SetMargin(5);
  EXPECT_EQ(empty.GetHeight(), 10);
  HRowGroup group(0, 0, 400, 0);
  for (int32_t h : {20, 30, 10}) group.GetRows().push_back(std::make_unique<HWorkSheetSpaceRow>(h));
  EXPECT_EQ(group.GetHeight(), 60);
  group.SetPosition(-1, 100);
  std::vector<int32_t> ys;
  for (auto& r : group.GetRows()) ys.push_back(r->GetY());
  EXPECT_EQ(ys, (std::vector<int32_t>{100, 120, 150}));

  // A framed group holding one row of three cells.
  for (int32_t border : {1, 0}) {
    SCOPED_TRACE(border);
    auto layout = Layout("<table rules=\"groups\" border=\"" + std::to_string(border) +
                         "\" type=\"normal_group\"><tr width=\"3\" height=\"20\" type=\"data_row\">"
                         "<td type=\"TITLE\" width=\"1\">@A@</td><td type=\"TITLE\" width=\"1\">@B@</td>"
                         "<td type=\"TITLE\" width=\"1\">@C@</td></tr></table>");
    auto* framed = dynamic_cast<HRowGroup*>(layout->GetPage(0)->at(0).get());
    ASSERT_NE(framed, nullptr);
    EXPECT_EQ(framed->GetHeight(), border ? 30 : 20);
    HPanelCtrl page(SystemLayer(), 0x6100, 0, 0, 400, 300);
    int32_t counter = 0;
    framed->CreateWidgets(&page, counter);
    auto* row = static_cast<HWorkSheetGeneralRow*>(framed->GetRows().at(0).get());
    std::vector<int32_t> ids;
    for (int32_t i = 0; i < 3; ++i) ids.push_back(row->GetColumn(i)->GetControl()->GetObjectId());
    EXPECT_EQ(ids, border ? (std::vector<int32_t>{3, 4, 5}) : (std::vector<int32_t>{2, 3, 4}));
    EXPECT_EQ(counter, border ? 5 : 4);
    EXPECT_EQ(row->GetY(), border ? 5 : 0) << "the rows start below the frame's margin";
  }
}

TEST_F(WorkSheet, AGroupThatDoesNotFitMovesWholeToTheNextPage) {
  provider.items = 12;
  auto layout = Layout(Loop(DataRow(20)) + "<table rules=\"groups\" type=\"normal_group\">" + DataRow(20) +
                       DataRow(20) + DataRow(20) + "</table>");
  ASSERT_EQ(layout->GetPageCount(), 2);
  EXPECT_EQ(layout->GetPage(0)->size(), 12u);
  ASSERT_EQ(layout->GetPage(1)->size(), 1u);
  auto* group = dynamic_cast<HRowGroup*>(layout->GetPage(1)->at(0).get());
  ASSERT_NE(group, nullptr) << "the group opens the next page";
  std::vector<int32_t> ys;
  for (auto& r : group->GetRows()) ys.push_back(r->GetY());
  EXPECT_EQ(ys, (std::vector<int32_t>{0, 20, 40}));
}

TEST_F(WorkSheet, AGrowthCurveGroupRefreshesEveryListAfterItsFirst) {
  provider.answers["L"] = {-2, 3, false, {"one", "two"}, ""};
  const std::string combo = "<td type=\"COMBOBOX\" width=\"1\">@L@</td>";
  auto layout = Layout("<table rules=\"groups\" type=\"growth_curve_group\">" + DataRow(20, combo) +
                       DataRow(20, combo + combo) +
                       "<tr width=\"1\" height=\"20\" type=\"title_row\">" + combo + "</tr></table>");
  auto* group = dynamic_cast<HGrowthCurveRowGroup*>(layout->GetPage(0)->at(0).get());
  ASSERT_NE(group, nullptr);
  group->PrepareCurveCombos();
  auto refresh = [&](size_t row, int32_t column) {
    auto* cell = dynamic_cast<HComboBoxColumn*>(
        static_cast<HWorkSheetGeneralRow*>(group->GetRows().at(row).get())->GetColumn(column));
    return cell ? cell->RefreshesOptions() : false;
  };
  EXPECT_FALSE(refresh(0, 0));
  EXPECT_TRUE(refresh(1, 0));
  EXPECT_TRUE(refresh(1, 1));
  EXPECT_EQ(std::string(group->GetRows().at(2)->GetTypeName()), "NoEditOBWorkSheetGeneralRow");
  EXPECT_EQ(HComboBoxColumn::DropDownHeight(7), 80);
  EXPECT_EQ(HComboBoxColumn::DropDownHeight(2), 40);
}

// The whole road of an edit: the proxy shows the page, a typed value goes
// to the handler under the cell's row, column and qualifier, the cell shows
// the kept form, and every row of the group reads its value again.
TEST_F(WorkSheet, AnEditedCellWritesThroughTheHandlerAndItsGroupReadsAgain) {
  provider.items = 2;
  provider.answers["V"] = {-2, 11, true, {}, ""};
  provider.answers["L"] = {-2, 3, true, {"a", "b"}, ""};
  provider.answers["N"] = {-2, Handler::kNameColumn, false, {}, ""};
  handler.values[{1, 11, "Fetus=A"}] = "2.00";
  handler.values[{2, 11, "Fetus=A"}] = "3.00";
  const std::string row = DataRow(30, "<td type=\"LABEL\" width=\"1\">@N@</td><td type=\"TEXT\" width=\"1\">@V@</td>"
                                      "<td type=\"COMBOBOX\" width=\"1\">@L@</td>");
  HGeneralWorkSheetPageCreateProxy proxy(5, 25, 600, 400, &provider, &handler, true,
                                         Template("<format qualifier=\"Fetus=A\"><table rules=\"groups\" "
                                                  "type=\"growth_curve_group\">" + Loop(row) + "</table></format>"));
  std::vector<int32_t> heard;
  proxy.SetListener([&](int32_t id, HWorkSheetEvent) { heard.push_back(id); });
  const int32_t before = HWorkSheetPageItemCreator::IdCounter();
  proxy.ShowPage(SystemLayer());
  Settle();
  ASSERT_EQ(proxy.GetPageCount(), 1);
  auto* group = dynamic_cast<HRowGroup*>(proxy.GetLayout()->GetPage(0)->at(0).get());
  ASSERT_NE(group, nullptr);
  auto* first = static_cast<HWorkSheetGeneralRow*>(group->GetRows().at(0).get());
  auto* second = static_cast<HWorkSheetGeneralRow*>(group->GetRows().at(1).get());
  auto* edit = dynamic_cast<HEditText*>(first->GetColumn(1)->GetControl());
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->GetObjectId(), before + 3) << "a group's row and the cells before it each took an id";
  EXPECT_EQ(std::string(edit->GetText()), "2.00");
  EXPECT_FALSE(edit->IsDisabled()) << "a value the provider calls editable takes typing";
  EXPECT_EQ(edit->GetParent(), proxy.GetPageWidget());

  edit->SetText("2.4");
  handler.values[{2, 11, "Fetus=A"}] = "3.10 r";
  const int32_t readsBefore = handler.reads;
  ASSERT_TRUE(proxy.CommitValue(edit->GetObjectId()));
  EXPECT_EQ(handler.writes, (std::vector<std::string>{"1/11/Fetus=A=2.4"}));
  EXPECT_EQ(std::string(edit->GetText()), "2.4 kept") << "the cell shows the value as kept";
  EXPECT_EQ(std::string(second->GetColumn(1)->GetControl()->GetText()), "3.10 r")
      << "the group read every row again";
  EXPECT_GT(handler.reads, readsBefore);
  EXPECT_EQ(first->GetColumn(0)->GetText(), "N#1") << "a name the handler does not keep stays as the walk gave it";
  // The second list of the group fetched its options anew.
  auto* list = dynamic_cast<HComboBox*>(second->GetColumn(2)->GetControl());
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->GetCount(), 1);
  EXPECT_EQ(std::string(list->GetItemText(0)).rfind("choice of 2", 0), 0u);
  EXPECT_FALSE(proxy.CommitValue(12345678)) << "no cell owns the id";

  // Restore takes a backup first, then puts it back.
  EXPECT_TRUE(proxy.RestoreValue(edit->GetObjectId()));
  handler.backups[{1, 11, "Fetus=A"}] = "2.00";
  EXPECT_TRUE(proxy.RestoreValue(edit->GetObjectId()));
  EXPECT_EQ(std::string(edit->GetText()), "2.00");

  // A page changed nothing on one page; the page widget's Enter is heard.
  proxy.NextPage(SystemLayer());
  proxy.PrevPage(SystemLayer());
  EXPECT_EQ(proxy.GetCurrentPage(), 0);
  HChildMessage enter{edit->GetObjectId(), GN_FOCUS_NEXT, 0, 0, 0};
  proxy.GetPageWidget()->OnChildNotify(enter);
  EXPECT_EQ(heard, (std::vector<int32_t>{edit->GetObjectId()}));
  EXPECT_TRUE(proxy.Save());
}

TEST_F(WorkSheet, RefreshAfterTheDataShrankShowsTheFirstPageAndIdsKeepGrowing) {
  provider.items = 40;
  HGeneralWorkSheetPageCreateProxy proxy(0, 0, 400, 300, &provider, &handler, true, Template(Loop(DataRow(20))));
  ASSERT_EQ(proxy.GetPageCount(), 3);
  proxy.ShowPage(SystemLayer());
  const int32_t firstShown = Cells(proxy.GetLayout()->GetPage(0), 0)->GetColumn(0)->GetControl()->GetObjectId();
  proxy.NextPage(SystemLayer());
  proxy.NextPage(SystemLayer());
  proxy.NextPage(SystemLayer());
  EXPECT_EQ(proxy.GetCurrentPage(), 2);
  const int32_t later = Cells(proxy.GetLayout()->GetPage(2), 0)->GetColumn(0)->GetControl()->GetObjectId();
  EXPECT_GT(later, firstShown);
  provider.items = 3;
  proxy.Refresh(SystemLayer());
  EXPECT_EQ(proxy.GetPageCount(), 1);
  EXPECT_EQ(proxy.GetCurrentPage(), 0);
  EXPECT_EQ(proxy.GetPageWidget()->GetParent(), SystemLayer());
}

}  // namespace
