// The table item view and its head-button strips on the headless desktop:
// cell geometry with spans and hidden rows, clicks and keys by selection
// mode, sorting by a head button, row sizes and hidden flags that follow
// their rows, and the strips' resizing, arrows and placement.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WidgetHarness.h"
#include "graphics/src/Hfontdesc.h"
#include "zivudid/framework/simulator/HBitPattern.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HHeaderView.h"
#include "zivudid/framework/widgets/HItemSelectionModel.h"
#include "zivudid/framework/widgets/HTableHeader.h"
#include "zivudid/framework/widgets/HTableView.h"
#include "zivudid/framework/widgets/HTreeModel.h"

namespace {

// Builds a table view over a small model and checks how cells, selection, sorting and header
// strips behave together. Each test gets its own model and view, so spans, hidden sections and
// scroll offsets from one cannot reach the next. A test acts on the view by clicks and keys, or on
// the model by inserting and removing rows, then reads the result back by row and column, with
// indexes built anew because rows move.
class TableViewTest : public WidgetHarness {
 protected:
  // Five rows of four columns; column 0 holds 50, 40, 30, 20, 10.
  TableViewTest() {
    model = new HTreeModel(Screen());
    // Labelling section 3 is what gives the model four columns; no other call here sets a column
    // count.
    model->SetHeaderData(3, 0, HVariant("d"), ROLE_DISPLAY);
    model->InsertRows(0, 5, HModelIndex());
    for (int32_t r = 0; r < 5; ++r) {
      HVariant n;
      n.SetInt(50 - 10 * r);
      model->SetData(model->Index(r, 0, HModelIndex()), n, ROLE_DISPLAY, false);
    }
    table = dynamic_cast<HTableView*>(
        HCtrlAbstractFactory::GetFactory(0)->CreateByKind(Screen(), 0x7400, 100, 100, 300, 150, 10));
    EXPECT_NE(table, nullptr);
    table->SetModel(model);
    table->SetRootIndex(HModelIndex());
    dynamic_cast<HGraphObject*>(table->GetParent()->GetParent())->Show();
    Settle();
  }
  ~TableViewTest() override {
    // Deletion starts at the object two levels above the table, the same one the constructor
    // shows. The model goes last, so that it outlives the view's teardown.
    delete table->GetParent()->GetParent();
    delete model;
  }
  HModelIndex At(int32_t r, int32_t c) { return model->Index(r, c, HModelIndex()); }
  HRect Rect(int32_t r, int32_t c) {
    HRect out;
    table->VisualRect(out, At(r, c));
    return out;
  }
  // The point is relative to the table. Modifier 1 extends the selection from the anchor, 4
  // toggles a single cell.
  void ClickCell(int32_t x, int32_t y, int32_t modifier = 0) {
    HMessage down = PointerMail(0x4031, table->GetX() + x, table->GetY() + y, modifier);
    table->OnLButtonDown(down);
  }
  // Selected cells as "row,column".
  std::vector<std::string> Selected() {
    std::vector<std::string> out;
    for (int32_t r = 0; r < 5; ++r)
      for (int32_t c = 0; c < 4; ++c)
        if (table->IsSelected(At(r, c))) out.push_back(std::to_string(r) + "," + std::to_string(c));
    return out;
  }
  int32_t Value(int32_t row) {
    HVariant v;
    model->Data(At(row, 0), v, ROLE_DISPLAY);
    return static_cast<int32_t>(v.Value());
  }

  HTreeModel* model = nullptr;
  HTableView* table = nullptr;
};

TEST_F(TableViewTest, CellsSpanAndHiddenRowsShapeTheGeometry) {
  EXPECT_EQ(table->ColumnWidth(0), 100);
  EXPECT_EQ(table->RowHeight(4), 30);
  EXPECT_EQ(Rect(1, 1), HRect(100, 30, 200, 60));
  table->SetSpan(1, 1, 2, 2);
  EXPECT_EQ(Rect(1, 1), HRect(100, 30, 300, 90));
  EXPECT_TRUE(Rect(2, 2).IsEmpty());  // inside a span, not its first cell
  // The point (250, 70) falls in row 2, column 2, which the span covers, so the hit is reported as
  // the span's first cell.
  EXPECT_EQ(table->IndexAt(table->GetX() + 250, table->GetY() + 70), At(1, 1));
  HSpan span;
  table->SpanAt(span, 0, 0);
  EXPECT_EQ(span, (HSpan{0, 0, 0, 0}));
  table->SetSpan(1, 1, 1, 1);  // removes it
  EXPECT_TRUE(table->Spans().empty());
  EXPECT_EQ(table->GetContentWidth(), 400);
  table->GetVerticalHeader()->SetSectionHidden(0, true);
  // Row 1 moves up to y 0 but keeps its model row number; a hidden row also drops out of the
  // content height.
  EXPECT_EQ(Rect(1, 0), HRect(0, 0, 100, 30));
  EXPECT_EQ(table->GetContentHeight(), 4 * 30);
  EXPECT_EQ(table->IndexAt(table->GetX() + 5, table->GetY() + 5), At(1, 0));
  int32_t dx = 0, dy = 0;
  // Offset 130 passes column 0 (100) and enters column 1 by 30. Offset 40 passes row 1 (30), as
  // row 0 is hidden, and enters row 2 by 10.
  table->SetScrollOffsets(130, 40);
  EXPECT_EQ(table->TopLeftVisibleIndex(dx, dy), At(2, 1));
  EXPECT_EQ(dx, 30);
  EXPECT_EQ(dy, 10);
}

TEST_F(TableViewTest, ClicksSelectCellsSpansAndRangesByMode) {
  table->SetSpan(1, 1, 2, 2);
  ClickCell(150, 45);  // inside the span: all of it, its first cell current
  EXPECT_EQ(table->CurrentIndex(), At(1, 1));
  EXPECT_EQ(Selected(), (std::vector<std::string>{"1,1", "1,2", "2,1", "2,2"}));
  // This plain click at row 0, column 0 sets the anchor. The next lands in row 3, column 2, so 4
  // rows by 3 columns make 12 cells.
  ClickCell(50, 5);
  ClickCell(250, 105, 1);  // from the anchor to the clicked cell
  EXPECT_EQ(Selected().size(), 12u);
  ClickCell(50, 35, 4);  // toggles one cell
  EXPECT_EQ(Selected().size(), 11u);
  // In mode 2 a plain click leaves the other cells selected: it brings back row 1, column 0, which
  // the toggle above removed, so 11 becomes 12.
  table->SetSelectionMode(2);
  ClickCell(50, 35);
  EXPECT_EQ(Selected().size(), 12u);
  ClickCell(50, 200);  // no cell: no current one, the selection stays
  EXPECT_FALSE(table->CurrentIndex().IsValid());
  EXPECT_EQ(Selected().size(), 12u);
}

// A key method returns whether it consumed the key, not whether the current cell moved, so the two
// are checked separately. Tab crosses row ends, while the right key stops there.
TEST_F(TableViewTest, KeysMoveBetweenShownCells) {
  EXPECT_FALSE(table->KeyRight(0));  // no current cell
  table->SetCurrentAndSelect(At(0, 0), SelClear | SelSelect, true);
  EXPECT_TRUE(table->KeyRight(0));
  EXPECT_EQ(table->CurrentIndex(), At(0, 1));
  EXPECT_FALSE(table->KeyRight(1));  // with a modifier
  table->GetHorizontalHeader()->SetSectionHidden(2, true);
  table->GetHorizontalHeader()->SetSectionHidden(3, true);
  EXPECT_TRUE(table->KeyRight(0));  // nothing shown further right: consumed, no move
  EXPECT_EQ(table->CurrentIndex(), At(0, 1));
  table->GetHorizontalHeader()->SetSectionHidden(3, false);
  // Column 2 is still hidden, so End and the backward Tab below both land on column 3.
  EXPECT_TRUE(table->KeyEnd(0));
  EXPECT_EQ(table->CurrentIndex(), At(0, 3));
  EXPECT_TRUE(table->KeyTab(0));  // on to the next row
  EXPECT_EQ(table->CurrentIndex(), At(1, 0));
  EXPECT_TRUE(table->KeyTab(1));
  EXPECT_EQ(table->CurrentIndex(), At(0, 3));
  EXPECT_TRUE(table->KeyHome(0));
  EXPECT_TRUE(table->KeyTab(1));  // backwards from the first cell: consumed
  EXPECT_EQ(table->CurrentIndex(), At(0, 0));
  EXPECT_EQ(Selected(), std::vector<std::string>{"0,0"});
  table->GetVerticalHeader()->SetSectionHidden(1, true);
  EXPECT_TRUE(table->KeyDown(0));
  EXPECT_EQ(table->CurrentIndex(), At(2, 0));
  EXPECT_TRUE(table->GetVOffset() >= 0);
}

TEST_F(TableViewTest, HeadButtonClicksSortAndRowSizesFollowTheirRows) {
  table->CreateHeader(0, 30);
  HHeader* top = table->GetTopHeader();
  ASSERT_NE(top, nullptr);
  ASSERT_EQ(top->Buttons().size(), 4u);
  table->SetRowHeight(0, 50);                            // the row of 50
  table->GetVerticalHeader()->SetSectionHidden(1, true);  // the row of 40
  table->SetCurrentAndSelect(At(3, 0), SelClear | SelSelect, false);  // the row of 20
  HChildMessage click{0x8000, 4, 0, 0, 0};
  std::vector<int32_t> orders;
  // The odd number of clicks matters: the last one sorts ascending, which turns the starting order
  // 50 to 10 upside down. After two clicks the rows would stand where they began, and nothing
  // below could tell following from staying.
  for (int32_t i = 0; i < 3; ++i) {
    top->OnChildMail(click);
    orders.push_back(top->SortOrderOf(0));
  }
  EXPECT_EQ(orders, (std::vector<int32_t>{1, -1, 1}));
  EXPECT_EQ(Value(0), 10);
  EXPECT_EQ(Value(4), 50);
  EXPECT_EQ(table->RowHeight(4), 50);
  EXPECT_TRUE(table->IsRowHidden(3));
  EXPECT_FALSE(table->IsRowHidden(1));
  EXPECT_EQ(table->CurrentIndex().Row(), 1);
  EXPECT_EQ(Selected(), std::vector<std::string>{"1,0"});
  table->SetSortingEnabled(false);
  top->OnChildMail(click);  // answered 0: no arrow anywhere
  EXPECT_EQ(top->SortOrderOf(0), 0);
}

TEST_F(TableViewTest, RowInsertsAndRemovalsMoveTheCurrentCellAndRowSizes) {
  table->SetRowHeight(2, 45);
  table->SetCurrentAndSelect(At(2, 1), SelClear | SelSelect, false);
  model->InsertRows(0, 2, HModelIndex());
  EXPECT_EQ(table->CurrentIndex(), At(4, 1));
  EXPECT_EQ(table->RowHeight(4), 45);
  EXPECT_EQ(Selected(), std::vector<std::string>{"4,1"});
  model->RemoveRows(0, 1, HModelIndex());
  EXPECT_EQ(table->CurrentIndex(), At(3, 1));
  // Six rows are left here (5 + 2 - 1); removing rows 2 and 3 takes the current row 3 with them
  // and leaves 4.
  model->RemoveRows(2, 2, HModelIndex());  // the current row goes
  EXPECT_FALSE(table->CurrentIndex().IsValid());
  EXPECT_EQ(table->GetVerticalHeader()->Count(), 4);
}

TEST_F(TableViewTest, HeaderStripsSitBesideTheGridAndAreReplacedInPlace) {
  auto* port = dynamic_cast<HWidget*>(table->GetParent());
  const int32_t x0 = port->GetX(), y0 = port->GetY(), w0 = port->GetWidth(), h0 = port->GetHeight();
  // The left strip is made before the top one, so it has to move down by 30 when the top strip
  // arrives.
  table->CreateHeader(1, 40);
  table->CreateHeader(0, 30);
  table->CreateHeader(0, 30);  // replaces the first top strip
  HHeader* top = table->GetTopHeader();
  HHeader* left = table->GetLeftHeader();
  ASSERT_TRUE(top && left);
  EXPECT_EQ(port->GetX() - x0, 40);
  EXPECT_EQ(port->GetY() - y0, 30);
  EXPECT_EQ(port->GetWidth(), w0 - 40);
  EXPECT_EQ(port->GetHeight(), h0 - 30);
  EXPECT_EQ(top->GetX() - x0, 40);
  EXPECT_EQ(left->GetY() - y0, 30);
  EXPECT_EQ(table->GetReservedWidth(), 40);
  EXPECT_EQ(table->GetReservedHeight(), 30);
  EXPECT_FALSE(left->IsSortable());
  // The two removals must give back exactly what the strips reserved, or the port misses its saved
  // rectangle.
  table->RemoveHeader(1);
  table->RemoveHeader(0);
  EXPECT_EQ(port->GetX(), x0);
  EXPECT_EQ(port->GetY(), y0);
  EXPECT_EQ(port->GetWidth(), w0);
  EXPECT_EQ(port->GetHeight(), h0);
}

TEST_F(TableViewTest, SectionButtonsResizeWithinTheMinimumAndPlaceTheirArrows) {
  table->CreateHeader(0, 30);
  HHeader* top = table->GetTopHeader();
  const int32_t minimum = table->GetFont() ? table->GetFont()->GetTextExtent("M").width : 8;
  // Dragging a grip: each notice carries the move in its low 16 bits.
  auto drag = [&](int32_t dx) {
    // The move is cut to 16 bits, so -500 travels as 65036 and the strip has to read it as signed
    // again.
    HChildMessage r{0x8000, SN_COLUMN_RESIZED, 0, static_cast<intptr_t>(static_cast<uint16_t>(dx)), 0};
    top->OnChildNotify(r);
    return table->ColumnWidth(0);
  };
  EXPECT_EQ(drag(20), 120);
  EXPECT_EQ(top->Buttons()[1]->GetX() - top->GetX(), 120);
  // Columns of 120 + 3 * 100 = 420 exceed the 300 the table was created with, leaving the filler
  // no room.
  EXPECT_EQ(top->GetFiller()->GetWidth(), 0);  // never below 0
  const int32_t least = drag(-500);
  EXPECT_EQ(least, minimum);
  EXPECT_EQ(drag(-5), least);  // at the minimum, further left does nothing
  EXPECT_EQ(top->Buttons()[1]->GetX() - top->GetX(), least);

  struct Case {
    int32_t width, arrowX;
  };
  HHeadBtn* button = top->Buttons()[2];
  button->SetText("");
  ASSERT_EQ(button->SetSortIndicator(-1), -1);
  // Two pixels more width move the arrow by one, as centring does. SetWidth alone must place it
  // anew, since the indicator was set before.
  for (const Case& c : {Case{8, 0}, Case{10, 1}}) {
    SCOPED_TRACE(c.width);
    button->SetWidth(c.width);
    EXPECT_EQ(button->GetArrow()->GetX() - button->GetX(), c.arrowX);
  }
  // Turning sorting off at the strip also clears the order set directly on one of its buttons.
  top->SetSortable(false);
  EXPECT_EQ(button->GetSortOrder(), 0);
}

}  // namespace
