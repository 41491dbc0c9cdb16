// The table of edit cells made by the control factory: cells in a fixed
// grid, the mails about editing, scrolling the current cell into view,
// resizing columns, sorting rows and attaching headers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WidgetHarness.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HEditText.h"
#include "zivudid/framework/widgets/HTable.h"
#include "zivudid/framework/widgets/HViewHeader.h"

namespace {

// A table of edit cells inside a parent that records its notices. Tests shape the grid with Fill
// and then read the mails, the places of cells or a column's texts.
class EditTableTest : public WidgetHarness {
 protected:
  EditTableTest() {
    parent = new NoticeRecorder(Screen(), 20, 20, 600, 400);
    table = HCtrlAbstractFactory::GetFactory(0)->CreateTable(parent, 0x7700, 10, 10, 200, 100);
    parent->Show();
    Settle();
  }
  // Deletes the parent, and the table with it, while the harness is still up, because a derived
  // destructor runs first.
  ~EditTableTest() override { delete parent; }

  // Every column is 100 wide and every row 20 high, and the expected numbers in the tests rest on
  // that. With no columns the vector is empty and data() may be null.
  void Fill(int32_t rows, int32_t columns) {
    const std::vector<int32_t> widths(static_cast<size_t>(columns), 100);
    table->SetTable(rows, columns, widths.data(), 20);
    Settle();
  }
  // Writes each posted notice of interest as code:data and then empties the record, so every call
  // tells only what came since the last one. Call Settle first, or mails still waiting are missed.
  std::string Mails() {
    std::string out;
    for (const Notice& n : parent->notices)
      if (n.posted && (n.code == 17 || n.code == 104 || n.code == 100 || n.code == 84 || n.code == 44))
        out += std::to_string(n.code) + ":" + std::to_string(n.data) + " ";
    parent->notices.clear();
    return out;
  }
  // A cell's place relative to the table.
  std::pair<int32_t, int32_t> Place(int32_t row, int32_t column) {
    // Taking the table's own position away leaves the place inside it. Scrolling moves the cells
    // and not the table, so an origin of 101 puts cell 0 at -101.
    HWidget* c = table->CellAt(row, column);
    return {c->GetX() - table->GetX(), c->GetY() - table->GetY()};
  }
  std::string Column(int32_t column) {
    std::string out;
    // Reads exactly four rows, so the grid must have at least that many. A null text counts as
    // empty.
    for (int32_t r = 0; r < 4; ++r) {
      const char* t = table->CellAt(r, column)->GetText();
      out += std::string(t ? t : "") + "|";
    }
    return out;
  }

  NoticeRecorder* parent;
  HTable* table;
};

TEST_F(EditTableTest, AnEmptyGridHasNoCellsAndNoSteps) {
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->GetKind(), 9);
  // Either count being 0 is enough to leave the grid without cells, steps or height.
  for (auto [rows, columns] : {std::pair{0, 3}, std::pair{4, 0}}) {
    Fill(rows, columns);
    EXPECT_EQ(table->GetCellCount(), 0);
    EXPECT_EQ(table->GetHLineStep(), 0);
    EXPECT_EQ(table->GetVLineStep(), 0);
    EXPECT_EQ(table->GetViewportHeight(), 0);
  }
  Fill(3, 2);
  EXPECT_EQ(table->GetCellCount(), 6);
  EXPECT_EQ(table->GetContentWidth(), 200);
  EXPECT_EQ(table->GetContentHeight(), 60);
  EXPECT_EQ(Place(2, 1), (std::pair<int32_t, int32_t>{100, 40}));
}

TEST_F(EditTableTest, EditingIsToldWhenItStartsAndWhenTheTextChanged) {
  ASSERT_NE(table, nullptr);
  Fill(3, 2);
  // Cells are numbered row by row: with two columns, 1 is row 0, column 1, and 2 is row 1, column
  // 0.
  table->FocusCell(1);
  Settle();
  EXPECT_EQ(Mails(), "17:1 ");
  table->FocusCell(2);  // left unchanged: only the new start
  Settle();
  EXPECT_EQ(Mails(), "17:2 ");
  Type("ab");
  Settle();
  table->FocusCell(3);
  Settle();
  // The change in the cell being left is told first, then the start in the new one. Cell 1 was
  // left without typing, which is why it had no 104.
  EXPECT_EQ(Mails(), "104:2 17:3 ");
  EXPECT_EQ(table->GetEditCell(), 3);
  table->FocusCell(99);  // outside the grid: nothing
  Settle();
  EXPECT_EQ(Mails(), "");

  // A press on the table itself ends the editing and tells which cell it was.
  HMessage press(nullptr, 0, 0x4031, 0, 0);
  // The handler is called directly, so the place given in the message plays no part in finding the
  // cell; 3 is the one that was being edited.
  table->OnLButtonDown(press);
  Settle();
  EXPECT_EQ(Mails(), "100:3 ");
  EXPECT_EQ(table->FindFocusedCell(), -1);
  EXPECT_EQ(table->GetEditCell(), -1);
}

TEST_F(EditTableTest, TheCurrentCellIsScrolledIntoView) {
  ASSERT_NE(table, nullptr);
  Fill(20, 3);  // 300 x 400 of content in a 200 x 100 view
  struct Case {
    const char* what;
    int32_t originX, originY, index;
    int32_t x, y;  // the origin afterwards
  };
  // With three columns, index 32 is row 10, column 2, whose edges are at x 300 and y 220. The
  // view's last pixels are 199 and 99, so the origin becomes 101, 121. A cell above is brought to
  // the top edge: row 2 gives 2 * 20 = 40. When a cell is off to the left and below, only the
  // horizontal origin moves.
  const std::vector<Case> cases = {
      {"right and below", 0, 0, 3 * 10 + 2, 300 - 199, 220 - 99},
      {"only right", 0, 0, 2, 300 - 199, 0},
      {"only below", 0, 0, 3 * 10, 0, 220 - 99},
      {"left and below: only across", 150, 0, 3 * 10, 0, 0},
      {"left and above", 150, 200, 0, 0, 0},
      {"above", 0, 200, 3 * 2, 0, 40},
      {"shown, the last rows lower", 0, 0, 0, 0, 0},
  };
  for (const Case& k : cases) {
    // The result depends on where the table stood before, so the origin is set anew for each case.
    table->SetScrollOffsets(k.originX, k.originY);
    table->SetCurrentCell(k.index);
    EXPECT_EQ(table->GetHOffset(), k.x) << k.what;
    EXPECT_EQ(table->GetVOffset(), k.y) << k.what;
    EXPECT_EQ(Place(0, 0), (std::pair<int32_t, int32_t>{-k.x, -k.y})) << k.what;
  }
  // When every row fits, a shown cell brings the table back to its origin.
  Fill(3, 3);
  // Three rows need 60 of the 100 available. Cell 1 covers x 100 to 200 and is already in view
  // from origin 5, yet the origin still returns to 0.
  table->SetScrollOffsets(5, 0);
  table->SetCurrentCell(1);
  EXPECT_EQ(table->GetHOffset(), 0);
  EXPECT_EQ(Place(0, 0).first, 0);
}

TEST_F(EditTableTest, ResizingAColumnWidensItsCellsAndMovesTheLaterOnes) {
  ASSERT_NE(table, nullptr);
  Fill(3, 3);
  // The second number is the column and the third its new width. Going from 100 to 110 moves
  // column 1 to 110 and column 2 from 200 to 210, in every row.
  table->OnColumnResized(0, 0, 110);
  Settle();
  for (int32_t r = 0; r < 3; ++r) {
    EXPECT_EQ(table->CellAt(r, 0)->GetWidth(), 110);
    EXPECT_EQ(Place(r, 1).first, 110);
    EXPECT_EQ(Place(r, 2).first, 210);
  }
  table->OnColumnResized(0, 7, 50);  // no such column
  EXPECT_EQ(Place(0, 2).first, 210);
}

TEST_F(EditTableTest, RowsSortByAColumnWithEmptyCellsLast) {
  ASSERT_NE(table, nullptr);
  Fill(4, 2);
  const char* names[] = {"beta", "", "Alpha", "gamma"};
  for (int32_t r = 0; r < 4; ++r) {
    table->CellAt(r, 0)->SetText(names[r]);
    // Column 1 holds each row's first position, so after a sort it shows which row went where.
    table->CellAt(r, 1)->SetText(std::to_string(r).c_str());
  }
  table->SortRowsAscending(0);
  EXPECT_EQ(Column(0), "Alpha|beta|gamma||");
  EXPECT_EQ(Column(1), "2|0|3|1|");  // whole rows move
  // Not only the order changes: the cells are also placed anew, so row 3 stands at 3 * 20 = 60.
  EXPECT_EQ(Place(0, 1).second, 0);
  EXPECT_EQ(Place(3, 1).second, 60);
  table->SortRowsDescending(0);
  // The empty cell stays last in descending order too, so this is not the ascending result turned
  // round.
  EXPECT_EQ(Column(0), "gamma|beta|Alpha||");

  for (int32_t r = 0; r < 4; ++r) table->CellAt(r, 1)->SetText("");
  const std::string before = Column(0);
  table->SortRowsAscending(1);  // all empty: nothing moves
  EXPECT_EQ(Column(0), before);
}

TEST_F(EditTableTest, HeadersTakeTheirRoomFromTheViewPort) {
  ASSERT_NE(table, nullptr);
  Fill(3, 2);
  auto* port = dynamic_cast<HGraphObject*>(table->GetParent());
  // The port's place and size are noted before any header exists, because each header takes its
  // share from them.
  const int32_t x = port->GetX(), y = port->GetY(), w = port->GetWidth(), h = port->GetHeight();
  const char* const columns[] = {"Term", "Text"};
  table->SetColumnHeader(columns);
  ASSERT_NE(table->GetColumnHeader(), nullptr);
  const int32_t hh = table->GetReservedHeight();
  EXPECT_GT(hh, 0);
  EXPECT_EQ(port->GetY(), y + hh);
  EXPECT_EQ(port->GetHeight(), h - hh);
  const char* const rows[] = {"1", "2", "3"};
  table->SetRowHeader(rows, 30);
  ASSERT_NE(table->GetRowHeader(), nullptr);
  EXPECT_EQ(table->GetReservedWidth(), 30);
  EXPECT_EQ(port->GetX(), x + 30);
  EXPECT_EQ(port->GetWidth(), w - 30);
  // The two headers leave a corner free: the column header starts 30 to the right of the row
  // header, and the row header starts one header height below the column header.
  EXPECT_EQ(table->GetColumnHeader()->GetX() - table->GetRowHeader()->GetX(), 30);
  EXPECT_EQ(table->GetRowHeader()->GetY() - table->GetColumnHeader()->GetY(), hh);
}

}  // namespace
