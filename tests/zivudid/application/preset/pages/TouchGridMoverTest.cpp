#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PagesFixture.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/application/preset/keypresets/HImgTouchPresetWidget.h"

namespace {

// Pictures of page 0: a letter per cell, a button is the box of its letter.
// A..J are movable buttons, X the fixed next-page key, Z a button that may
// not be displaced; '.' a vacant cell.
int32_t FunctionOf(char c) { return c == 'X' ? 11 : c == 'Z' ? 14 : c - 'A' + 1; }
char LetterOf(int32_t f) { return f == 11 ? 'X' : f == 14 ? 'Z' : static_cast<char>('A' + f - 1); }

HTouchPresetLayout LayoutOf(const std::vector<std::string>& rows) {
  HTouchPresetLayout out;
  for (char c = 'A'; c <= 'Z'; ++c) {
    int32_t x1 = 99, y1 = 99, x2 = -1, y2 = -1;
    for (int32_t r = 0; r < static_cast<int32_t>(rows.size()); ++r)
      for (int32_t col = 0; col < static_cast<int32_t>(rows[r].size()); ++col)
        if (rows[r][col] == c) {
          x1 = std::min(x1, col), y1 = std::min(y1, r), x2 = std::max(x2, col), y2 = std::max(y2, r);
        }
    if (x2 >= 0) out.push_back({FunctionOf(c), 0, x1, y1, x2 - x1 + 1, y2 - y1 + 1});
  }
  return out;
}

std::vector<std::string> PictureOf(const HTouchPresetLayout& layout, size_t rows) {
  std::vector<std::string> out(rows, std::string(kTouchPresetColumns, '.'));
  for (const HTouchPresetEntry& e : layout)
    for (int32_t r = e.row; r < e.row + e.height; ++r)
      for (int32_t c = e.column; c < e.column + e.width; ++c)
        if (e.page == 0 && r < static_cast<int32_t>(rows)) out[r][c] = LetterOf(e.function);
  return out;
}

class TouchGrid : public PagesFixture {
 protected:
  HImgTouchPresetWidget* Grid(const std::vector<std::string>& rows, char pick) {
    grid = new HImgTouchPresetWidget(Screen(), 0x7100, 0, 0, 500, 400);
    grid->SetLayout(LayoutOf(rows));
    for (int32_t r = 0; r < static_cast<int32_t>(rows.size()); ++r) {
      const size_t c = rows[r].find(pick);
      if (pick != '.' && c != std::string::npos) {
        grid->Select(grid->Cell(static_cast<int32_t>(c), r, 0));
        break;
      }
    }
    return grid;
  }
  ~TouchGrid() override { delete grid; }
  void ClickOnCell(HTouchPresetPage& page, int32_t column, int32_t row) {
    HImgTouchPresetWidget* g = page.Grid();
    Click(g->GetX() + column * g->CellWidth() + g->CellWidth() / 2, g->GetY() + row * g->CellHeight() + g->CellHeight() / 2);
  }
  HImgTouchPresetWidget* grid = nullptr;
};

enum Op { kUp, kDown, kLeft, kRight };

TEST_F(TouchGrid, StepsExchangeThePickedButtonWithWhatStandsInItsWay) {
  const struct {
    std::vector<std::string> before;
    char pick;
    Op op;
    bool moved;
    std::vector<std::string> after;
  } cases[] = {
      // Edges of the grid.
      {{"A....", "....."}, 'A', kUp, false, {"A....", "....."}},
      {{"....A", "....."}, 'A', kRight, false, {"....A", "....."}},
      // One exchange of two buttons of the same place and height.
      {{".A...", ".B..."}, 'B', kUp, true, {".B...", ".A..."}},
      {{"AA...", "CC..."}, 'C', kUp, true, {"CC...", "AA..."}},
      // Two different buttons above a wide one: refused.
      {{"AB...", "CC..."}, 'C', kUp, false, {"AB...", "CC..."}},
      // Neighbours of other sizes: two exchanges.
      {{"A....", "A....", "B...."}, 'B', kUp, true, {"B....", "A....", "A...."}},
      {{"B....", "A....", "A...."}, 'B', kDown, true, {"A....", "A....", "B...."}},
      {{"AAB..", "....."}, 'B', kLeft, true, {"BAA..", "....."}},
      {{"BAA..", "....."}, 'B', kRight, true, {"AAB..", "....."}},
      {{"AA...", ".B...", ".B..."}, 'B', kUp, true, {".B...", ".B...", "AA..."}},
      // A button that may not be displaced moves only into vacant cells.
      {{".....", "Z...."}, 'Z', kUp, true, {"Z....", "....."}},
      {{"A....", "Z...."}, 'Z', kUp, false, {"A....", "Z...."}},
      // Nor is it displaced by another.
      {{"Z....", "A...."}, 'A', kUp, false, {"Z....", "A...."}},
      // The fixed key does not move.
      {{".....", "X...."}, 'X', kUp, false, {".....", "X...."}},
  };
  for (const auto& c : cases) {
    Grid(c.before, c.pick);
    bool can = false, moved = false;
    switch (c.op) {
      case kUp: can = grid->CanMoveUp(), moved = can && grid->MoveUp(); break;
      case kDown: can = grid->CanMoveDown(), moved = can && grid->MoveDown(); break;
      case kLeft: can = grid->CanMoveLeft(), moved = can && grid->MoveLeft(); break;
      case kRight: can = grid->CanMoveRight(), moved = can && grid->MoveRight(); break;
    }
    EXPECT_EQ(moved, c.moved) << c.before[0] << "/" << c.before[1] << " " << c.op;
    EXPECT_EQ(PictureOf(grid->GetLayout(), c.after.size()), c.after) << c.before[0] << "/" << c.before[1];
    // The pick follows its button.
    ASSERT_NE(grid->SelectedItem(), nullptr);
    EXPECT_EQ(static_cast<HTouchPresetCell*>(grid->SelectedItem())->function, FunctionOf(c.pick));
    delete grid;
    grid = nullptr;
  }
}

TEST_F(TouchGrid, DropsExchangeDirectlyOrStepTowardsATouchingButton) {
  const struct {
    std::vector<std::string> before;
    char pick;
    int32_t column, row;
    bool moved;
    std::vector<std::string> after;
  } cases[] = {
      // Buttons that do not touch trade places.
      {{"A...B", "....."}, 'A', 4, 0, true, {"B...A", "....."}},
      // A wide button would not fit where the picked one stands.
      {{"....A", ".....", "BB..."}, 'A', 0, 2, false, {"....A", ".....", "BB..."}},
      // Onto a touching button that fits where the picked one stands: a
      // direct exchange.
      {{"AA...", ".B...", ".B..."}, 'B', 0, 0, true, {"B....", "BAA..", "....."}},
      // Onto a cell under a tall button: that button is the target.
      {{".A...", ".A...", ".B...", "....."}, 'B', 1, 1, true, {".B...", ".....", ".A...", ".A..."}},
      // Onto a touching button that cannot take the picked one's place: a
      // step towards it.
      {{".A...", ".A...", ".B...", ".C..."}, 'B', 1, 0, true, {".B...", ".A...", ".A...", ".C..."}},
      // Onto a vacant cell.
      {{"A....", "....."}, 'A', 3, 1, true, {".....", "...A."}},
  };
  for (const auto& c : cases) {
    Grid(c.before, c.pick);
    EXPECT_EQ(grid->MoveItemTo(c.column, c.row, 0), c.moved) << c.before[0];
    EXPECT_EQ(PictureOf(grid->GetLayout(), c.after.size()), c.after) << c.before[0];
    delete grid;
    grid = nullptr;
  }
  // A move that leaves a button on top of another is put back whole.
  Grid({"AA...", "B...."}, 'B');
  HTouchPadBaseItem* picked = grid->SelectedItem();
  EXPECT_FALSE(grid->Guarded([&] { return grid->SwapItems(picked, grid->ItemAt(1, 0, 0)); }));
  EXPECT_EQ(PictureOf(grid->GetLayout(), 2), (std::vector<std::string>{"AA...", "B...."}));
  EXPECT_EQ(grid->SelectedItem(), picked);
  delete grid;
  grid = nullptr;
  // Nothing picked: every operation answers false.
  Grid({"A....", "....."}, '.');
  EXPECT_FALSE(grid->CanMoveDown());
  EXPECT_FALSE(grid->MoveDown());
  EXPECT_FALSE(grid->MoveItemTo(1, 1, 0));
  EXPECT_FALSE(grid->CanPlace(1, 1, 0));
}

TEST(TouchGridItems, TheNeighbourSideLooksAboveAndBelowFirst) {
  struct Item : HTouchPadBaseItem {
    bool IsEmpty() const override { return false; }
    bool CanMove() const override { return true; }
  };
  Item a;
  a.SetPosition(1, 1, 0);
  a.SetSize(2, 2);
  const struct {
    int32_t c, r, w, h, page;
    bool touches;
    int32_t side;
  } cases[] = {{1, 0, 1, 1, 0, true, 1}, {2, 3, 2, 1, 0, true, 2}, {0, 2, 1, 1, 0, true, 3},
               {3, 1, 1, 2, 0, true, 4}, {0, 0, 2, 2, 0, true, 1},  // above and left: above wins
               {4, 4, 1, 1, 0, false, 0}, {1, 0, 1, 1, 1, false, 0}};
  for (const auto& c : cases) {
    Item b;
    b.SetPosition(c.c, c.r, c.page);
    b.SetSize(c.w, c.h);
    int32_t side = -1;
    EXPECT_EQ(a.FindNeighbourSide(b, side), c.touches) << c.c << "," << c.r;
    EXPECT_EQ(side, c.side) << c.c << "," << c.r;
  }
}

TEST_F(TouchGrid, ThePageSavesItsLayoutThroughTheStoreAndTellsARefusedMove) {
  Start();
  {
    HTouchPresetPage page(Screen(), 200, 0);
    page.Show();
    HImgTouchPresetWidget* g = page.Grid();
    // The default layout: "B Mode" spans the first two cells.
    EXPECT_EQ(PictureOf(g->GetLayout(), 2), (std::vector<std::string>{"AABCD", "EFGG."}));
    EXPECT_FALSE(page.HasUnsavedChanges());
    // Click the next-page key: it cannot be picked.
    ClickOnCell(page, 4, 4);
    EXPECT_EQ(g->SelectedItem(), nullptr);
    ClickOnCell(page, 4, 0);  // picks "M Mode"
    ASSERT_NE(g->SelectedItem(), nullptr);
    EXPECT_FALSE(page.Step(TOUCH_PRESET_UP));
    EXPECT_EQ(page.Message(), "Can't move or swap.");
    EXPECT_TRUE(page.Step(TOUCH_PRESET_DOWN));
    EXPECT_EQ(page.Message(), "");
    EXPECT_TRUE(page.HasUnsavedChanges());
    ExpectGolden("touch_preset_page.png", HRect(200, 0, 1368, 700));
    ASSERT_TRUE(page.Save());
    EXPECT_FALSE(page.HasUnsavedChanges());
  }
  Start();
  HTouchPresetPage again(Screen(), 200, 0);
  EXPECT_EQ(PictureOf(again.Grid()->GetLayout(), 3), (std::vector<std::string>{"AABC.", "EFGGD", "HF.I."}));
}

}  // namespace

namespace {

TEST(TouchLayoutStore, KeepsOnlyButtonsInsideTheGridAndApartFromEachOther) {
  const HTouchPresetEntry good{1, 0, 0, 0, 2, 1};
  const struct {
    HTouchPresetEntry entry;
    bool kept;
  } cases[] = {
      {{2, 1, 4, 4, 1, 1}, true},          {{2, 0, 1, 0, 1, 1}, false},  // on top of the first
      {{0, 0, 3, 3, 1, 1}, false},         {{2, 2, 0, 0, 1, 1}, false},  // no function; no such page
      {{2, 0, 4, 0, 2, 1}, false},         {{2, 0, 0, 4, 1, 2}, false},  // past the last column, row
      {{2, 0, 3, 0, 0x7FFFFFFF, 1}, false}, {{2, 0, -1, 1, 1, 1}, false},
      {{2, 0, 2, 2, 0, 1}, false},
  };
  for (const auto& c : cases) {
    const HTouchPresetLayout kept = HImgKPMSubServer::Sanitized({good, c.entry});
    EXPECT_EQ(kept.size(), c.kept ? 2u : 1u) << c.entry.column << "," << c.entry.row << " w" << c.entry.width;
    EXPECT_EQ(kept[0], good);
  }
}

}  // namespace
