// The item views' looks: which gradient a table cell takes for its flags,
// where its bands and grid fall, and the frame of a scrollable view.
#include <gtest/gtest.h>

#include <string>

#include "PaintTarget.h"
#include "zivudid/application/look/HItemColorSet.h"
#include "zivudid/application/look/HItemViewDelegates.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/widgets/HItemDelegate.h"
#include "zivudid/framework/widgets/HWidget.h"

namespace {

// Every entry solid: upper band 0xE1 .. 0xE3, lower band 0xF1 .. 0xF3 by entry.
HItemColorSet SolidEntries() {
  HLayoutInfoFile& layout = HLayoutInfoFile::Instance();
  const char* const stems[] = {"SelFocus", "SelNonFocus", "Hightlight"};
  for (int32_t i = 0; i < 3; ++i) {
    for (const char* part : {"Beg", "MidUp"})
      layout.SetValue((std::string("ItemBkColor_") + part + "_" + stems[i]).c_str(), 0xE1 + i);
    for (const char* part : {"MidDown", "End"})
      layout.SetValue((std::string("ItemBkColor_") + part + "_" + stems[i]).c_str(), 0xF1 + i);
  }
  return HItemColorSet::Build();
}

TEST(TableLook, CellsTakeTheirGradientByFlagsAndFocus) {
  const HItemColorSet set = SolidEntries();
  constexpr uint32_t kSelected = HItemStyleOption::StateSelected, kCurrent = HItemStyleOption::StateHover,
                     kFocusedCurrent = HItemStyleOption::StateCurrent;
  struct Case {
    uint32_t flags;
    bool focused;
    uint32_t upper;  // 0: the cell is left alone
  } cases[] = {
      {0, true, 0},
      {kSelected, true, 0xE1},
      {kSelected, false, 0xE2},
      {kFocusedCurrent, true, 0xE1},
      {kCurrent, true, 0xE3},
      {kCurrent | kSelected, false, 0xE2},
  };
  for (const Case& c : cases) {
    PaintTarget s(12, 10);
    const HRect cell(1, 1, 9, 9);  // split at row 5
    HTableViewUIDel::PaintCellBack(s.painter, set, cell, c.flags, c.focused);
    const uint32_t lower = c.upper ? c.upper + 0x10 : 0;
    EXPECT_EQ(s.At(1, 1), c.upper) << c.flags << " " << c.focused;
    EXPECT_EQ(s.At(8, 4), c.upper) << c.flags;
    EXPECT_EQ(s.At(9, 4), 0u) << "the upper band stops a column before the lower one";
    EXPECT_EQ(s.At(1, 5), lower) << c.flags;
    EXPECT_EQ(s.At(9, 8), lower) << "the lower band reaches the next cell's first column";
    EXPECT_EQ(s.At(4, 9), 0u);
  }
}

TEST(TableLook, TheGridOutlinesTheCellInsideItsRectangle) {
  PaintTarget s(12, 10);
  HTableViewUIDel::PaintCellGrid(s.painter, HRect(1, 1, 9, 9));
  for (auto [x, y] : {std::pair{1, 1}, std::pair{8, 1}, std::pair{1, 8}, std::pair{8, 8}, std::pair{4, 1}})
    EXPECT_EQ(s.At(x, y), 0x434C75u) << x << "," << y;
  EXPECT_EQ(s.At(9, 4), 0u);
  EXPECT_EQ(s.At(4, 4), 0u);
}

TEST(TableLook, AViewWithoutFrameShowsWhatLiesBelowAlongItsEdges) {
  HTableViewUIDel look;
  HWidget view(nullptr, 0, 0, 0, 8, 6, 10);
  PaintTarget s(8, 6);
  look.BeginPaint(s.painter, &view);
  look.DrawBorder(&view, true, true, true, true);
  for (auto [x, y] : {std::pair{0, 0}, std::pair{6, 0}, std::pair{0, 4}, std::pair{6, 4}, std::pair{3, 4}})
    EXPECT_EQ(s.At(x, y), 0x010101u) << x << "," << y;
  EXPECT_EQ(s.At(7, 0), 0u);
  EXPECT_EQ(s.At(3, 5), 0u);
  EXPECT_EQ(s.At(3, 2), 0u);
}

TEST(NewListLook, ThumbnailFramesShowSelectionCurrencyAndFocus) {
  constexpr uint32_t kSelected = HItemStyleOption::StateSelected, kCurrent = HItemStyleOption::StateHover,
                     kFocusedCurrent = HItemStyleOption::StateCurrent;
  struct Case {
    uint32_t flags;
    bool focused;
    int32_t role;  // 0: the layout's thumbnail highlight
  } cases[] = {
      {0, false, 104},         {0, true, 106},        {kCurrent, false, 105}, {kCurrent, true, 107},
      {kFocusedCurrent, true, 107}, {kSelected, false, 0}, {kSelected | kCurrent, true, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(HNewListViewUIDel::ThumbnailFrameRole(c.flags, c.focused), c.role) << c.flags << " " << c.focused;
}

TEST(NewTreeLook, RowsTakeTheSelectionCurrentOrParityEntry) {
  constexpr uint32_t kSelected = HItemStyleOption::StateSelected, kCurrent = HItemStyleOption::StateHover;
  struct Case {
    uint32_t flags;
    bool focused, even;
    int32_t entry;
  } cases[] = {
      {kSelected, true, true, HItemColorSet::SELECTED_FOCUSED},
      {kSelected | kCurrent, false, false, HItemColorSet::SELECTED_UNFOCUSED},
      {kCurrent, true, false, HItemColorSet::HIGHLIGHTED},
      {0, true, true, HItemColorSet::PLAIN},
      {0, false, false, HItemColorSet::ODD_ROW},
  };
  for (const Case& c : cases)
    EXPECT_EQ(HNewTreeViewUIDel::RowEntry(c.flags, c.focused, c.even), c.entry) << c.flags << c.focused << c.even;
}

}  // namespace
