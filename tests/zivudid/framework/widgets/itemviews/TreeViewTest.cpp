// The tree item view over a tree model on the headless desktop: its laid-out
// rows follow expanding, collapsing, hiding, sorting and the model's row
// changes; its geometry answers rows, marks and cells; keys, clicks and the
// knob move the current and hover rows, select and tell the parent.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ModelTester.h"
#include "WidgetHarness.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HHeaderView.h"
#include "zivudid/framework/widgets/HItemSelectionModel.h"
#include "zivudid/framework/widgets/HNewTreeView.h"
#include "zivudid/framework/widgets/HTreeModel.h"
#include "zivudid/framework/widgets/HViewHeader.h"

namespace {

class TreeViewTest : public WidgetHarness {
 protected:
  // A (A0, A1 (A1a, A1b), A2), B, C (C0); two columns, the second holding
  // numbers that sort the other way round.
  TreeViewTest() {
    model = new HTreeModel(Screen());
    model->SetHeaderData(0, 0, HVariant("name"), ROLE_DISPLAY);
    model->SetHeaderData(1, 0, HVariant("size"), ROLE_DISPLAY);
    const HModelIndex a = Add(HModelIndex(), "A", 3), b = Add(HModelIndex(), "B", 2), c = Add(HModelIndex(), "C", 1);
    (void)b;
    Add(a, "A0", 3);
    const HModelIndex a1 = Add(a, "A1", 2);
    Add(a, "A2", 1);
    Add(a1, "A1a", 1);
    Add(a1, "A1b", 2);
    Add(c, "C0", 1);
    recorder = new NoticeRecorder(Screen(), 0, 0, 600, 500);
    recorder->Show();
    view = dynamic_cast<HNewTreeView*>(
        HCtrlAbstractFactory::GetFactory(0)->CreateByKind(recorder, 0x7300, 100, 100, 300, 24 * 5, 47));
    EXPECT_NE(view, nullptr);
    view->SetModel(model);
    view->SetRootIndex(HModelIndex());
    dynamic_cast<HGraphObject*>(view->GetParent()->GetParent())->Show();
    Settle();
  }
  ~TreeViewTest() override {
    delete recorder;
    delete model;
  }

  HModelIndex Add(const HModelIndex& parent, const char* text, int32_t size) {
    const int32_t row = model->RowCount(parent);
    model->InsertRows(row, 1, parent);
    const HModelIndex index = model->Index(row, 0, parent);
    model->SetData(index, HVariant(text), ROLE_DISPLAY, false);
    HVariant n;
    n.SetInt(size);
    model->SetData(model->Index(row, 1, parent), n, ROLE_DISPLAY, false);
    return index;
  }
  // The laid-out rows as their texts, indented one space per level.
  std::vector<std::string> Rows() {
    std::vector<std::string> out;
    for (int32_t r = 0; r < view->RowCount(); ++r) {
      const HTreeViewItem item = view->ItemAt(r);
      HVariant v;
      model->Data(item.index, v, ROLE_DISPLAY);
      out.push_back(std::string(static_cast<size_t>(item.level), ' ') + v.ToString());
    }
    CheckTreeViewRows(*view, "rows");
    return out;
  }
  int32_t RowNamed(const std::string& text) {
    const std::vector<std::string> rows = Rows();
    for (size_t r = 0; r < rows.size(); ++r)
      if (rows[r].substr(rows[r].find_first_not_of(' ')) == text) return static_cast<int32_t>(r);
    return -1;
  }
  // The screen point of a view point.
  void ClickView(int32_t x, int32_t y, int32_t modifier = 0) {
    HMessage down = PointerMail(0x4031, view->GetX() + x, view->GetY() + y, modifier);
    view->OnLButtonDown(down);
    Settle();
  }
  std::vector<Notice> Posted() {
    std::vector<Notice> out;
    for (const Notice& n : recorder->notices)
      if (n.posted && (n.code == 35 || (n.code >= 65 && n.code <= 67))) out.push_back(n);
    recorder->notices.clear();
    return out;
  }
  std::vector<int32_t> SelectedRows() {
    std::vector<int32_t> out;
    for (int32_t r = 0; r < view->RowCount(); ++r)
      if (view->IsSelected(view->IndexOfRow(r))) out.push_back(r);
    return out;
  }

  HTreeModel* model = nullptr;
  NoticeRecorder* recorder = nullptr;
  HNewTreeView* view = nullptr;
};

TEST_F(TreeViewTest, ExpandingAndCollapsingLayOutThePreOrderOfTheOpenPart) {
  EXPECT_EQ(Rows(), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_TRUE(view->Expand(RowNamed("A")));
  EXPECT_TRUE(view->Expand(RowNamed("A1")));
  EXPECT_TRUE(view->Expand(RowNamed("C")));
  EXPECT_EQ(Rows(), (std::vector<std::string>{"A", " A0", " A1", "  A1a", "  A1b", " A2", "B", "C", " C0"}));
  EXPECT_EQ(view->ItemAt(0).descendants, 5);
  EXPECT_EQ(view->GetContentHeight(), 9 * 24);

  // A row without children is marked expanded and lays nothing out.
  EXPECT_TRUE(view->Expand(RowNamed("B")));
  EXPECT_EQ(view->ItemAt(RowNamed("B")).descendants, 0);
  EXPECT_EQ(view->ToggleExpanded(RowNamed("A1")), -1);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"A", " A0", " A1", " A2", "B", "C", " C0"}));
  view->SetCurrentRow(RowNamed("C0"), false, false, false);
  EXPECT_EQ(view->ToggleExpanded(0), -1);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"A", "B", "C", " C0"}));
  EXPECT_EQ(view->GetCurrentRow(), 3);  // it moved up with its row
  EXPECT_EQ(view->ToggleExpanded(0), 1);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"A", " A0", " A1", " A2", "B", "C", " C0"}));  // A1 stays closed

  for (int32_t outside : {-1, 7}) {
    EXPECT_FALSE(view->Expand(outside));
    EXPECT_FALSE(view->Collapse(outside));
    EXPECT_EQ(view->ToggleExpanded(outside), 0);
  }
}

TEST_F(TreeViewTest, ModelRowChangesMoveLaidOutRowsAndTheCurrentRow) {
  view->Expand(0);
  view->Expand(RowNamed("A1"));
  struct Case {
    const char* name;
    std::function<void()> change;
    std::vector<std::string> rows;
    const char* current;  // the current row's text after the change, or none
  };
  const HModelIndex root;
  const std::vector<Case> cases = {
      {"insert before A1",
       [&] {
         model->InsertRows(1, 1, model->Index(0, 0, root));
         model->SetData(model->Index(1, 0, model->Index(0, 0, root)), HVariant("N"), ROLE_DISPLAY, true);
       },
       {"A", " A0", " N", " A1", "  A1a", "  A1b", " A2", "B", "C"},
       "A1b"},
      {"insert under the collapsed C", [&] { model->InsertRows(0, 2, model->Index(2, 0, root)); },
       {"A", " A0", " N", " A1", "  A1a", "  A1b", " A2", "B", "C"}, "A1b"},
      {"remove A1 with the current row", [&] { model->RemoveRows(2, 1, model->Index(0, 0, root)); },
       {"A", " A0", " N", " A2", "B", "C"}, nullptr},
      {"remove the top-level A", [&] { model->RemoveRows(0, 1, root); }, {"B", "C"}, nullptr},
      {"insert at the top", [&] { model->InsertRows(0, 1, root); }, {"", "B", "C"}, nullptr},
  };
  view->SetCurrentRow(RowNamed("A1b"), false, false, false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.change();
    EXPECT_EQ(Rows(), c.rows);
    if (c.current) {
      EXPECT_EQ(view->GetCurrentRow(), RowNamed(c.current));
    } else {
      EXPECT_EQ(view->GetCurrentRow(), -1);
    }
  }
  // A row right after a removed block moves up with it.
  view->SetCurrentRow(2, false, false, false);
  model->RemoveRows(0, 2, root);
  EXPECT_EQ(Rows(), std::vector<std::string>{"C"});
  EXPECT_EQ(view->GetCurrentRow(), 0);
}

TEST_F(TreeViewTest, HiddenRowsLeaveTheLayoutAndComeBackInPlace) {
  view->Expand(0);
  view->Expand(RowNamed("A1"));
  const HModelIndex a = model->Index(0, 0, HModelIndex());
  view->SetRowHidden(1, a, true, true);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"A", " A0", " A2", "B", "C"}));
  EXPECT_TRUE(view->IsRowHidden(1, a));
  view->SetRowHidden(1, HModelIndex(), true, true);  // a top-level row goes at once
  EXPECT_EQ(Rows(), (std::vector<std::string>{"A", " A0", " A2", "C"}));
  view->SetRowHidden(1, a, false, true);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"A", " A0", " A1", " A2", "C"}));  // collapsed again
  // An insertion above a hidden row moves it; a removal forgets it, so a
  // later row at its place is not hidden.
  model->InsertRows(0, 1, HModelIndex());
  EXPECT_TRUE(view->IsRowHidden(2, HModelIndex()));
  model->RemoveRows(2, 1, HModelIndex());
  EXPECT_TRUE(view->HiddenRows().empty());
  model->InsertRows(2, 1, HModelIndex());
  EXPECT_FALSE(view->IsRowHidden(2, HModelIndex()));
  Rows();
}

TEST_F(TreeViewTest, GeometryAnswersRowsMarksAndCells) {
  view->Expand(0);  // 6 rows of 24 in a view of 120
  ASSERT_EQ(view->GetHeight(), 120);
  struct Hit {
    int32_t y, row;
  };
  for (const Hit& h : {Hit{0, 0}, {23, 0}, {24, 0}, {25, 1}, {119, 4}, {120, -1}, {-1, -1}}) {
    SCOPED_TRACE(h.y);
    EXPECT_EQ(view->RowAtY(h.y), h.row);  // a boundary belongs to the upper row
  }
  EXPECT_EQ(view->RowIndent(0), 20);
  EXPECT_EQ(view->RowIndent(1), 40);
  EXPECT_EQ(view->MarkHit(20 + 5, 10), 0);
  EXPECT_EQ(view->MarkHit(20 + 1, 10), -1);
  EXPECT_EQ(view->MarkHit(40 + 5, 24 + 10), 1);
  HRect edit;
  view->EditRect(edit, model->Index(0, 0, HModelIndex()));
  EXPECT_EQ(edit.left, 20 + 20);

  // Without root decoration top-level rows have no indent and no mark, and
  // are edited over the whole cell.
  view->SetRootDecorated(false);
  EXPECT_EQ(view->RowIndent(0), 0);
  EXPECT_EQ(view->MarkHit(5, 10), -1);
  view->EditRect(edit, model->Index(0, 0, HModelIndex()));
  EXPECT_EQ(edit.left, 0);
  view->SetRootDecorated(true);

  // Scrolling to a row below meets its bottom with the view's; to a row
  // above (or the part-hidden first one) meets its top, never below 0.
  EXPECT_TRUE(view->EnsureRowVisible(5));
  EXPECT_EQ(view->GetVOffset(), 6 * 24 - 120);
  EXPECT_FALSE(view->EnsureRowVisible(3));
  EXPECT_TRUE(view->EnsureRowVisible(0));
  EXPECT_EQ(view->GetVOffset(), 0);
  HRect cell;
  view->CellRect(cell, model->Index(1, 1, model->Index(0, 0, HModelIndex())));
  EXPECT_EQ(cell, HRect(150, 48, 300, 72));
  EXPECT_FALSE(view->IndexAt(view->GetX() + 310, view->GetY() + 5).IsValid());
  EXPECT_EQ(view->IndexAt(view->GetX() + 160, view->GetY() + 30), model->Index(0, 1, model->Index(0, 0, HModelIndex())));
}

TEST_F(TreeViewTest, KeysMoveTheCurrentRowAndOpenOrCloseRows) {
  view->SetSelectionMode(1);
  view->SetCurrentRow(0, true, false, true);
  EXPECT_TRUE(view->KeyUp(0));  // at the first row: nothing
  EXPECT_EQ(view->GetCurrentRow(), 0);
  EXPECT_FALSE(view->KeyUp(1));
  EXPECT_FALSE(view->KeyRight(4));
  EXPECT_TRUE(view->KeyLeft(0));  // a closed top-level row: nothing
  EXPECT_EQ(Rows(), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_TRUE(view->KeyRight(0));  // opens
  EXPECT_EQ(view->RowCount(), 6);
  EXPECT_TRUE(view->KeyRight(0));  // moves into the first child
  EXPECT_EQ(view->GetCurrentRow(), 1);
  EXPECT_TRUE(view->KeyRight(0));  // A0 has no children: nothing
  EXPECT_EQ(view->GetCurrentRow(), 1);
  EXPECT_TRUE(view->KeyDown(0));
  EXPECT_EQ(SelectedRows(), std::vector<int32_t>{2});
  EXPECT_TRUE(view->KeyLeft(0));  // to the parent
  EXPECT_EQ(view->GetCurrentRow(), 0);
  EXPECT_TRUE(view->KeyLeft(0));  // closes it
  EXPECT_EQ(view->RowCount(), 3);
  Settle();
  EXPECT_EQ(Posted().size(), 3u);  // mail 65 for each selecting move
}

TEST_F(TreeViewTest, ClicksToggleMarksSelectByModeAndTellTheParent) {
  view->SetSelectionMode(0);
  ClickView(25, 10);  // the mark of A: opens it, even without selection
  EXPECT_EQ(view->RowCount(), 6);
  EXPECT_EQ(view->GetCurrentRow(), 0);
  std::vector<Notice> posted = Posted();
  ASSERT_EQ(posted.size(), 2u);
  EXPECT_EQ(posted[0].code, 67);
  EXPECT_EQ(posted[0].param, 1);
  EXPECT_EQ(posted[1].code, 65);

  view->SetSelectionMode(3);
  const int32_t x = 100;
  ClickView(x, 24 * 1 + 5);
  ClickView(x, 24 * 3 + 5, 1);  // a range from the anchor
  EXPECT_EQ(SelectedRows(), (std::vector<int32_t>{1, 2, 3}));
  ClickView(x, 24 * 2 + 5, 4);  // toggles one row
  EXPECT_EQ(SelectedRows(), (std::vector<int32_t>{1, 3}));
  EXPECT_EQ(view->SelectedRowCount(), 2);
  Posted();

  // Mode 2 toggles; below the last row the selection clears.
  view->SetSelectionMode(2);
  ClickView(x, 5);
  EXPECT_EQ(SelectedRows(), (std::vector<int32_t>{0, 1, 3}));
  view->Collapse(0);
  ClickView(x, 24 * 3 + 5);
  EXPECT_TRUE(SelectedRows().empty());
  posted = Posted();
  ASSERT_FALSE(posted.empty());
  EXPECT_EQ(posted.back().code, 66);
}

TEST_F(TreeViewTest, SelectAllAndTheRowCountCoverEveryLaidOutRowOnly) {
  view->Expand(0);
  view->Expand(RowNamed("C"));  // the last row is a child
  view->SetRowHidden(2, model->Index(0, 0, HModelIndex()), true, true);  // A2
  view->SetSelectionMode(3);
  view->SelectAll(true);
  EXPECT_EQ(SelectedRows().size(), static_cast<size_t>(view->RowCount()));
  EXPECT_EQ(view->SelectedRowCount(), view->RowCount());
  view->SelectAll(false);
  EXPECT_EQ(view->SelectedRowCount(), 0);
}

TEST_F(TreeViewTest, SortingTogglesTheOrderAndReopensRowsThatKeptTheirPlace) {
  view->Expand(0);
  view->Expand(RowNamed("A1"));
  EXPECT_EQ(view->ToggleSort(1), 1);  // by size, ascending: C, B, A; A1 (2) keeps its place
  EXPECT_EQ(Rows(), (std::vector<std::string>{"C", "B", "A"}));  // A moved: closed
  view->Expand(2);
  view->Expand(RowNamed("A1"));
  EXPECT_EQ(view->ToggleSort(1), -1);  // descending: A first again
  EXPECT_EQ(Rows(), (std::vector<std::string>{"A", "B", "C"}));
  view->Expand(0);
  view->Expand(RowNamed("A1"));
  EXPECT_EQ(view->ToggleSort(0), 1);  // by name: both kept their rows and open again
  EXPECT_EQ(Rows(), (std::vector<std::string>{"A", " A0", " A1", "  A1a", "  A1b", " A2", "B", "C"}));
  view->SetSortingEnabled(false);
  EXPECT_EQ(view->ToggleSort(0), 0);
}

TEST_F(TreeViewTest, AHeaderRowSitsAboveTheViewPortAndIsReplacedInPlace) {
  auto* port = dynamic_cast<HWidget*>(view->GetParent());
  const int32_t portY = port->GetY(), portHeight = port->GetHeight();
  const int16_t widths[] = {120, 80};
  view->CreateHeader(2, widths);
  ASSERT_NE(view->GetHeaderWidget(), nullptr);
  EXPECT_EQ(view->GetReservedHeight(), 31);
  EXPECT_EQ(port->GetY() - portY, 31);
  EXPECT_EQ(port->GetHeight(), portHeight - 31);
  EXPECT_EQ(view->ColumnWidth(0), 120);
  EXPECT_EQ(view->GetContentWidth(), 200);
  view->CreateHeader();
  EXPECT_EQ(port->GetY() - portY, 31);
  EXPECT_EQ(port->GetHeight(), portHeight - 31);
  EXPECT_EQ(view->ColumnCount(false), 2);
  view->SetColumnHidden(1, true);
  EXPECT_EQ(view->ColumnCount(true), 1);
  EXPECT_EQ(view->GetContentWidth(), 120);
}

TEST_F(TreeViewTest, TheKnobMovesTheHoverWithinTheRowsAndSelectsIt) {
  view->Expand(0);  // A A0 A1 A2 B C
  view->SetHoverRow(0);
  view->MoveHover(false, 2);
  EXPECT_EQ(view->GetHoverRow(), 2);
  view->MoveHover(false, 10);
  EXPECT_EQ(view->GetHoverRow(), 5);  // stops at the last row
  view->MoveHover(true, 0);
  EXPECT_EQ(view->GetHoverRow(), 5);
  view->SelectHover();
  EXPECT_EQ(view->GetCurrentRow(), 5);
  EXPECT_EQ(SelectedRows(), std::vector<int32_t>{5});
}

}  // namespace
