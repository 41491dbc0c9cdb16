// The item views' looks: which gradient a table cell takes for its flags,
// where its bands and grid fall, and the frame of a scrollable view.
#include <gtest/gtest.h>

#include <string>

#include "PaintTarget.h"
#include "zivudid/application/look/HItemColorSet.h"
#include "zivudid/application/look/HItemViewDelegates.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/widgets/HListView.h"
#include "zivudid/framework/widgets/HItemDelegate.h"
#include "zivudid/framework/widgets/HScrollView.h"
#include "zivudid/framework/widgets/HTreeNode.h"
#include "zivudid/framework/widgets/HTreeView.h"
#include "zivudid/framework/widgets/HWidget.h"

namespace {

// Every entry solid: upper band 0xE1 .. 0xE3, lower band 0xF1 .. 0xF3 by entry.
HItemColorSet SolidEntries() {
  // The layout file is one shared instance, so the entries written here stay in place for whatever
  // reads it later in the same process.
  HLayoutInfoFile& layout = HLayoutInfoFile::Instance();
  const char* const stems[] = {"SelFocus", "SelNonFocus", "Hightlight"};
  // The index picks both the stem and its shade: 0 gives SelFocus 0xE1 over 0xF1, 1 gives
  // SelNonFocus 0xE2 over 0xF2, 2 gives Hightlight 0xE3 over 0xF3.
  for (int32_t i = 0; i < 3; ++i) {
    // Both ends of a band get the same colour, so its gradient has no in-between shades and a
    // pixel can be compared exactly wherever it lies in the band.
    for (const char* part : {"Beg", "MidUp"})
      layout.SetValue((std::string("ItemBkColor_") + part + "_" + stems[i]).c_str(), 0xE1 + i);
    for (const char* part : {"MidDown", "End"})
      layout.SetValue((std::string("ItemBkColor_") + part + "_" + stems[i]).c_str(), 0xF1 + i);
  }
  // The set is built last, once all twelve entries are in the layout.
  return HItemColorSet::Build();
}

TEST(TableLook, CellsTakeTheirGradientByFlagsAndFocus) {
  const HItemColorSet set = SolidEntries();
  // Mind the names: kCurrent is the hover bit, while the bit called StateCurrent is
  // kFocusedCurrent. They lead to different gradients, 0xE3 for the first and 0xE1 for the second.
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
  // The last case carries both hover and selection and expects 0xE2, so selection wins over hover.
  for (const Case& c : cases) {
    PaintTarget s(12, 10);
    // Right and bottom are exclusive: the cell covers rows 1 to 8, the upper band 1 to 4 and the
    // lower 5 to 8.
    const HRect cell(1, 1, 9, 9);  // split at row 5
    HTableViewUIDel::PaintCellBack(s.painter, set, cell, c.flags, c.focused);
    // Lower shades lie 0x10 above the upper ones, 0xE1 giving 0xF1. Zero has to stay zero, or an
    // unpainted cell would be expected to show 0x10.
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
  // With an exclusive edge at 9 the outline runs along columns and rows 1 and 8: four corners and
  // a point on the top line.
  for (auto [x, y] : {std::pair{1, 1}, std::pair{8, 1}, std::pair{1, 8}, std::pair{8, 8}, std::pair{4, 1}})
    EXPECT_EQ(s.At(x, y), 0x434C75u) << x << "," << y;
  // Column 9 belongs to the next cell and (4, 4) is the interior; the grid must touch neither,
  // since the cell's background shows there.
  EXPECT_EQ(s.At(9, 4), 0u);
  EXPECT_EQ(s.At(4, 4), 0u);
}

TEST(TableLook, AViewWithoutFrameShowsWhatLiesBelowAlongItsEdges) {
  HTableViewUIDel look;
  HWidget view(nullptr, 0, 0, 0, 8, 6, 10);
  PaintTarget s(8, 6);
  // DrawBorder is given no painter, so BeginPaint has to come first to supply it.
  look.BeginPaint(s.painter, &view);
  look.DrawBorder(&view, true, true, true, true);
  // 0x010101 is the see-through colour. The line's far sides fall on column 6 and row 4 of the 8
  // by 6 view, so column 7 and row 5 stay untouched below.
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
  // Without selection the roles count up from 104: hover adds 1 and focus adds 2, so a focused
  // hovered item gets 104 + 3 = 107. Selection gives 0 with or without focus.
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
  // Selection is decided first, then hover, and parity only for a row with neither. Focus chooses
  // between the two selected entries.
  for (const Case& c : cases)
    EXPECT_EQ(HNewTreeViewUIDel::RowEntry(c.flags, c.focused, c.even), c.entry) << c.flags << c.focused << c.even;
}

TEST(TreeLook, NodePartsTakeTheRoomTheirFirstColumnLeaves) {
  struct Case {
    int32_t c;
    bool checkPicture, icon, checkable;
    // A left or check position of -1 means that the part is not placed.
    HTreeViewUIdel::NodePart part;
  } cases[] = {
      {18, true, true, true, {false, -1, -1, 0}},  // narrower than a tree icon
      {0, true, false, false, {false, -1, -1, 0}},
      {100, true, true, true, {true, 2, 22, 22}},
      {100, false, true, true, {true, 21, 41, 60}},  // no check picture: an icon's room
      {100, true, false, true, {true, -1, 2, 2}},
      {100, false, false, false, {true, -1, -1, 19}},
      {39, false, true, true, {true, -1, -1, 19}},  // no room for the picture: nothing further
      {40, false, true, true, {true, 21, -1, 39}},  // room for the picture, none for the box
  };
  for (const Case& c : cases) {
    // The expected values follow a running offset, starting at 0 with a check picture and at 19
    // without. The icon sits 2 past it and moves it on by 20; the box sits 2 past the new offset.
    // For width 100 without a check picture: icon 19 + 2 = 21, offset 39, box 41, and m ends at 41
    // + 19 = 60.
    const HTreeViewUIdel::NodePart got = HTreeViewUIdel::PlaceNodePart(c.c, 19, 20, c.checkPicture, c.icon, c.checkable);
    EXPECT_EQ(got.shown, c.part.shown) << c.c;
    EXPECT_EQ(got.iconLeft, c.part.iconLeft) << c.c << c.checkPicture << c.icon;
    EXPECT_EQ(got.checkX, c.part.checkX) << c.c << c.checkPicture << c.icon;
    EXPECT_EQ(got.m, c.part.m) << c.c << c.checkPicture << c.icon;
  }
}

TEST(TreeLook, ATreeWithoutRoomForRowsIsFilledSeeThroughWithoutFrame) {
  HTreeViewUIdel look;
  HTreeView tree(nullptr, 0, 0, 0, 12, 8);
  tree.SetRootNode(new HTreeNode(nullptr, "root"));
  PaintTarget s(12, 8);
  look.BeginPaint(s.painter, &tree);
  look.DrawWidget(s.painter, &tree);
  // The points include the outermost corners, (0, 0) and (11, 7), where a frame would show first.
  for (auto [x, y] : {std::pair{0, 0}, std::pair{11, 7}, std::pair{5, 3}, std::pair{10, 6}})
    EXPECT_EQ(s.At(x, y), 0x010101u) << x << "," << y;
}

TEST(TreeLook, PlainRowsAlternateTheLayoutsEvenAndOddColours) {
  HLayoutInfoFile& layout = HLayoutInfoFile::Instance();
  // The row height is set before the tree is created; the sample rows below count on 10 pixels a
  // row.
  layout.SetValue("MUF_DefaultListItemHeight", 10);
  layout.SetValue("Even_ItemBkColor", 0x123456);
  layout.SetValue("Odd_ItemBkColor", 0x654321);
  HScrollView frame(nullptr, 0x8000, 0, 0, 60, 40, nullptr);
  auto* tree = new HTreeView(frame.GetViewPort(), 1, 0, 0, 60, 40);
  frame.GetViewPort()->SetView(tree);
  // The root has to be shown to be row 0, the even one, which makes its child "a" row 1, the odd
  // one.
  tree->SetShowRoot(true);
  auto* root = new HTreeNode(nullptr, "root", nullptr, true);
  new HTreeNode(root, "a");
  tree->SetRootNode(root);
  HTreeViewUIdel look;
  PaintTarget s(60, 40);
  look.BeginPaint(s.painter, tree);
  look.DrawWidget(s.painter, tree);
  // Rows start below the border, so b + 5, b + 15 and b + 25 are the middles of the first, second
  // and would-be third row.
  const int32_t b = tree->GetBorderWidth();
  EXPECT_EQ(s.At(50, b + 5), 0x123456u);
  EXPECT_EQ(s.At(50, b + 15), 0x654321u);
  EXPECT_EQ(s.At(50, b + 25), 0x010101u);  // no third row
}

TEST(ListLook, ReportRowsTakeTheSelectionHighlightOrParityEntry) {
  struct Case {
    bool selected, focused, highlighted;
    int32_t index, entry;
  } cases[] = {
      {true, true, true, 1, HItemColorSet::SELECTED_FOCUSED},
      {true, false, false, 0, HItemColorSet::SELECTED_UNFOCUSED},
      {false, true, true, 3, HItemColorSet::HIGHLIGHTED},
      {false, false, true, 0, HItemColorSet::HIGHLIGHTED},
      {false, true, false, 4, HItemColorSet::PLAIN},
      {false, false, false, 7, HItemColorSet::ODD_ROW},
  };
  // Parity comes from the index here, 4 being plain and 7 odd. A highlight overrides it on either
  // parity, with or without focus, and selection overrides the highlight.
  for (const Case& c : cases)
    EXPECT_EQ(HSkinListViewUIDel::ReportRowEntry(c.selected, c.focused, c.highlighted, c.index), c.entry)
        << c.selected << c.focused << c.highlighted << " " << c.index;
}

TEST(ListLook, CellTextIsPlacedByAlignmentOnlyWhereItFits) {
  struct Case {
    int32_t align, tx, cw, textWidth, at;
  } cases[] = {
      {0, 16, 100, 40, 16},   // left: past the icon
      {1, 0, 100, 40, 30},    // centred in the whole cell
      {1, 20, 100, 40, 40},   // centred in what the icon leaves
      {1, 20, 50, 40, 20},    // too wide to centre
      {2, 0, 100, 40, 57},    // right, three pixels in
      {2, 57, 100, 40, 57},   // exactly three to spare
      {2, 58, 100, 40, 58},   // not enough room: left
  };
  // Centring halves what the icon leaves: 20 + (100 - 20 - 40) / 2 = 40. Right alignment gives 100
  // - 40 - 3 = 57, kept only while it is not left of tx; with tx 58 the text starts at 58.
  for (const Case& c : cases)
    EXPECT_EQ(HSkinListViewUIDel::CellTextOffset(c.align, c.tx, c.cw, c.textWidth), c.at)
        << c.align << " " << c.tx << " " << c.cw;
}

TEST(ListLook, ReportRowsPaintTheirBandsAndLeavePlainRowsSeeThrough) {
  // Called for its writes to the layout; the returned set is dropped because the list is compared
  // with the shared instance.
  SolidEntries();
  const HItemColorSet::Gradient& unfocused = HItemColorSet::Instance().GetGradient(HItemColorSet::SELECTED_UNFOCUSED);
  // If the selected colour equalled the see-through one, the checks below could not tell a
  // selected row from a plain one.
  ASSERT_NE(unfocused.begin, 0x010101u);
  HListView list(nullptr, 1, 0, 0, 80, 60, nullptr);
  for (const char* name : {"a", "b", "c"}) list.InsertItem(new HListItem(name), -1);
  list.SetRowHeight(12);
  // Nothing gives the list the focus, hence the unfocused gradient for row 1.
  list.SetItemSelected(1, true);
  HSkinListViewUIDel look;
  PaintTarget s(80, 60);
  look.BeginPaint(s.painter, &list);
  look.DrawWidget(s.painter, &list);
  // Positions are asked of the list instead of computed from the 12 set above, so the samples
  // follow its own row layout.
  const int32_t rh = list.GetRowHeight(), y1 = list.GetItemY(1);
  EXPECT_EQ(s.At(40, list.GetItemY(0)), 0x010101u);
  EXPECT_EQ(s.At(40, y1), unfocused.begin);
  EXPECT_EQ(s.At(40, y1 + rh / 2 + 1), unfocused.midDown);
  EXPECT_EQ(s.At(40, list.GetItemY(2) + 1), 0x010101u);
  // The frame is drawn over the rows that run to the right edge.
  ASSERT_TRUE(list.HasBorder());
  // In a list 80 wide, column 79 is the frame and column 78 the last where the row's band shows.
  EXPECT_EQ(s.At(78, y1), unfocused.begin);
  EXPECT_EQ(s.At(79, y1), HItemColorSet::Instance().GetFrameColor());
}

TEST(ListLook, ThumbnailsFrameTheSelectedItemAndBadgeEveryItem) {
  // Numbering the roles first lets a pixel tell which style and role painted it.
  NumberRoles();
  HScrollView scroller(nullptr, 0x8000, 0, 0, 200, 80, nullptr);
  auto* view = new HListView(scroller.GetViewPort(), 1, 0, 0, 200, 80, nullptr);
  scroller.GetViewPort()->SetView(view);
  HListView& list = *view;
  list.SetViewMode(LV_MODE_THUMBNAILS);
  list.SetThumbWidth(60);
  list.SetThumbHeight(50);
  for (const char* name : {"a", "b"}) list.InsertItem(new HListItem(name), -1);
  list.SetItemSelected(1, true);
  HSkinListViewUIDel look;
  PaintTarget s(200, 80);
  look.BeginPaint(s.painter, &list);
  look.DrawWidget(s.painter, &list);
  // 25 is half the thumbnail height of 50, so the sample falls on the frame's side, away from its
  // corners.
  const int32_t style = list.GetStyle(), midY = list.GetItemY(1) + 25;
  int32_t back = 0, text = 0, frame = 0;
  // The three arguments are filled in by the call; the frame value is used below as a role number,
  // not as a colour.
  list.GetItemColors(1, back, text, frame);
  EXPECT_EQ(s.At(list.GetItemX(1) + list.GetThumbInsetX(), midY), 0x10000u * static_cast<uint32_t>(style) +
                                                                      static_cast<uint32_t>(frame));
  // The badge's frame sits one pixel outside its picture, in role 113 (the
  // first item's lies under the list's own frame).
  EXPECT_EQ(s.At(list.GetItemX(1) - 1, list.GetItemY(1) + 5), 113u);
}

}  // namespace
