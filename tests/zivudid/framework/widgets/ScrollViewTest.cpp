// A list's scroll bars on the headless desktop: which bars its scroll view
// shows for how many rows and how wide a column, and how long the vertical
// bar's thumb is and where it stands, once the rows went in with no refresh
// asked for (as a dialog fills its list before its first paint).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "WidgetHarness.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HListView.h"
#include "zivudid/framework/widgets/HScrollBar.h"
#include "zivudid/framework/widgets/HScrollView.h"

namespace {

class ScrollViewTest : public WidgetHarness {
 protected:
  static constexpr int32_t kWidth = 231, kHeight = 151;

  ScrollViewTest() {
    panel = new NoticeRecorder(Screen(), 100, 100, 400, 300);
    panel->Show();
    list = HCtrlAbstractFactory::GetFactory(0)->CreateListView(panel, 0x5001, 10, 10, kWidth, kHeight);
    list->Show();
    Frame()->Show();
    Settle();
  }
  HScrollView* Frame() const {
    return static_cast<HScrollView*>(static_cast<HGraphObject*>(list->GetParent())->GetParent());
  }
  void SetColumn(int32_t width) {
    const int16_t widths[] = {static_cast<int16_t>(width)};
    list->SetColumnWidths(1, widths);
  }
  void AddRows(int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
      const std::string text = "row " + std::to_string(list->GetItemCount());
      const char* cells[] = {text.c_str()};
      list->InsertItem(new HListItem(1, cells), -1);
    }
  }
  // The full width less the list's border: the widest column that fits.
  int32_t Inner() const { return kWidth - 2 * list->GetBorderWidth(); }
  NoticeRecorder* panel;
  HListView* list;
};

TEST_F(ScrollViewTest, TheBarsFollowTheRowsAndTheColumnWidthWithoutARefresh) {
  const int32_t bar = Layout("MUF_VSCROLLBAR_WIDTH");
  struct Case {
    int32_t rows, column;
    bool hBar, vBar;
  };
  // Six rows (144 px) fit the 151 px height alone, not above a horizontal
  // bar; a column as wide as the list fits only while no vertical bar is
  // there.
  const Case cases[] = {
      {5, Inner(), false, false},     {7, Inner(), true, true},     {7, Inner() - bar, false, true},
      {3, Inner() + 40, true, false}, {6, Inner() + 40, true, true}, {6, Inner() - bar, false, false},
      {0, Inner(), false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rows << " rows, a column " << c.column << " wide");
    list->DeleteAllItems();
    Settle();
    SetColumn(c.column);
    AddRows(c.rows);
    Settle();
    if (c.rows > 0) {
      ASSERT_EQ(list->GetRowHeight(), 24);
    }
    EXPECT_EQ(Frame()->GetHScrollBar() != nullptr, c.hBar);
    EXPECT_EQ(Frame()->GetVScrollBar() != nullptr, c.vBar);
    // The view port takes what the bars leave.
    EXPECT_EQ(Frame()->GetViewPort()->GetWidth(), kWidth - (c.vBar ? bar : 0));
    EXPECT_EQ(Frame()->GetViewPort()->GetHeight(), kHeight - (c.hBar ? Layout("MUF_HSCROLLBAR_HEIGHT") : 0));
  }
  // Rows taken out take the bar away again.
  while (list->GetItemCount() > 2) list->RemoveItemAt(0);
  Settle();
  EXPECT_EQ(Frame()->GetVScrollBar(), nullptr);
}

// The thumb stands for the part of the rows in view: its length is the
// track's times the height shown over the rows' height, it starts at the
// track's start on the first row and ends at the track's end on the last.
TEST_F(ScrollViewTest, TheVerticalThumbIsAsLongAsTheShareInViewAndFollowsTheRows) {
  SetColumn(Inner() - Layout("MUF_VSCROLLBAR_WIDTH"));
  for (const int32_t rows : {7, 12, 60}) {
    SCOPED_TRACE(testing::Message() << rows << " rows");
    list->DeleteAllItems();
    AddRows(rows);
    Settle();
    HVScrollBar* v = Frame()->GetVScrollBar();
    ASSERT_NE(v, nullptr);
    ASSERT_EQ(Frame()->GetHScrollBar(), nullptr);
    HSlideBlock* thumb = v->GetThumb();
    ASSERT_TRUE(thumb->IsShown());
    const int32_t trackStart = v->GetY() + v->GetTrackStart(), trackEnd = v->GetEndBack()->GetY();
    const int32_t track = trackEnd - trackStart, contentHeight = rows * list->GetRowHeight();
    EXPECT_NEAR(thumb->GetHeight(), std::max(track * kHeight / contentHeight, 8), 1);
    EXPECT_EQ(thumb->GetY(), trackStart);
    for (int32_t page = 0; page < rows; ++page) list->PageDown();
    Settle();
    EXPECT_EQ(list->GetTopIndex(), list->GetMaxTopIndex());
    EXPECT_NEAR(thumb->GetY() + thumb->GetHeight(), trackEnd, 1);
  }
}

}  // namespace
