// The simple controls on the headless desktop: the widget base (texts,
// borders, alignment, enabling a subtree, tooltips), buttons and click
// nodes, scroll bars, progress bars, check boxes, radio buttons and group
// boxes, and the formatted week-day edit.
#include <gtest/gtest.h>

#include <string>

#include "WidgetHarness.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HCheckBox.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HEditTextField.h"
#include "zivudid/framework/widgets/HFormatEditText.h"
#include "zivudid/framework/widgets/HScrollBar.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"

namespace {

// Controls are created on a recording panel of 800 by 500, shown, and then worked with simulated
// pointer, keys and idle time. Their notices end up at the panel, where Count adds them up by
// code; a few tests read the operation log or the screen's repaint count instead. Pointer
// positions are worked out from a control's GetX and GetY, not from the numbers it was created
// with. Counts run on through a test unless it clears the panel's notices, so the expected numbers
// are totals.
class ControlsTest : public WidgetHarness {
 protected:
  ControlsTest() {
    panel = new NoticeRecorder(Screen(), 100, 100, 800, 500);
    panel->Show();
    Settle();
  }
  // Hands back the same pointer with its own type, so creating, showing and settling fit in one
  // expression and the control is ready for the pointer.
  template <class T>
  T* Shown(T* w) {
    w->Show();
    Settle();
    return w;
  }
  int32_t Count(int32_t code) const {
    int32_t n = 0;
    for (int32_t c : panel->Codes()) n += c == code;
    return n;
  }
  NoticeRecorder* panel;
};

// ------------------------------------------------------------ widget base

TEST_F(ControlsTest, TextBuffersGrowToTheLongestTextAndNoTextEmptiesThem) {
  HWidget w(panel, 0x7001, 0, 0, 100, 20);
  w.SetText(nullptr);  // never had a text: nothing is stored
  EXPECT_EQ(w.GetText(), nullptr);
  w.SetText("abcdef");
  // Six characters and the terminator. The shorter text and the null that follow keep this buffer.
  EXPECT_EQ(w.GetTextCapacity(), 7);
  w.SetText("ab");
  EXPECT_EQ(w.GetTextCapacity(), 7);
  EXPECT_STREQ(w.GetDisplayText(), "ab");
  w.SetText(nullptr);
  EXPECT_EQ(w.GetTextCapacity(), 7);
  // A widget that once had a text gives an empty string for null, while one that never had a text
  // gives a null pointer.
  EXPECT_STREQ(w.GetText(), "");
  EXPECT_FALSE(w.IsTextCut());
}

TEST_F(ControlsTest, FloatTextsAreBoundedAndTheirDecimalsClamped) {
  HWidget w(panel, 0x7001, 0, 0, 100, 20);
  w.SetTextFloat(1.25f, 1);
  // 1.25 is exact in binary and lies halfway between two results; it goes to the even digit, 1.2
  // and not 1.3.
  EXPECT_STREQ(w.GetText(), "1.2");
  w.SetTextFloat(2.5f, 42);  // more decimals than one digit can name: 9
  EXPECT_STREQ(w.GetText(), "2.500000000");
  // In full this would take 31 digits, a point and three decimals, 35 characters in all.
  w.SetTextFloat(1e30f, 3);  // cut to the 19 characters of the field
  EXPECT_EQ(std::string(w.GetText()).size(), 19u);
  // Negative decimals count as 0, which also drops the point.
  w.SetTextFloat(3.0f, -2);
  EXPECT_STREQ(w.GetText(), "3");
  w.SetTextInt(-12);
  int32_t v = 0;
  EXPECT_TRUE(w.GetTextAsInt(v));
  EXPECT_EQ(v, -12);
}

TEST_F(ControlsTest, BorderAndAlignmentPlaceTheText) {
  HWidget w(panel, 0x7001, 10, 10, 100, 30);
  w.SetBorder(0, 5);
  EXPECT_EQ(w.GetBorderWidth(), 0);
  w.SetText("ab");
  int32_t x = 0, y = 0;
  // Left and top: the text starts 3 pixels in and 2 down from the widget's corner.
  w.SetTextAlign(0, 0);
  w.GetTextOrigin(x, y, "ab");
  EXPECT_EQ(x, w.GetX() + 3);
  EXPECT_EQ(y, w.GetY() + 2);
  w.SetEdgeVisible(0, true);  // a rounded left corner moves the text right by the radius
  w.GetTextOrigin(x, y, "ab");
  EXPECT_EQ(x, w.GetX() + 3 + w.RadiusX());
  // Centred, neither the inset of 3 nor the corner radius counts. A text 20 wide in the 100 wide
  // widget would start at (100 - 20) / 2 = 40.
  w.SetTextAlign(1, 1);
  w.GetTextOrigin(x, y, "ab");
  EXPECT_EQ(x, w.GetX() + (100 - w.GetTextWidth()) / 2);
}

TEST_F(ControlsTest, DisablingAPanelDisablesItsWholeSubtreeAndSwallowsClicks) {
  // The buttons sit one level deeper than the recording panel, so a click has to pass up through
  // this panel to be counted.
  auto* inner = new HPanelCtrl(panel, 0x7002, 10, 10, 300, 100);
  HButton* button = HUltraCtrlFactory4Dlg::Instance()->CreateButton(inner, 0x7003, 10, 10, 80, 30);
  HButton* own = HUltraCtrlFactory4Dlg::Instance()->CreateButton(inner, 0x7004, 100, 10, 80, 30);
  Shown(inner);
  // Disabled on its own first, to show that enabling the parent does not remember this.
  own->SetEnabled(false);
  inner->SetEnabled(false);
  EXPECT_TRUE(button->IsDisabled());
  EXPECT_EQ(button->GetDrawState(), 1);
  Click(button->GetX() + 5, button->GetY() + 5);
  EXPECT_EQ(Count(WN_CLICK), 0);
  inner->SetEnabled(true);
  EXPECT_FALSE(own->IsDisabled());  // re-enabled with the rest
  Click(button->GetX() + 5, button->GetY() + 5);
  // One in total: the click made while the subtree was disabled was dropped, not kept for later.
  EXPECT_EQ(Count(WN_CLICK), 1);
}

TEST_F(ControlsTest, ATooltipShowsAfterItsTimeAndFlipsAtTheScreenEdge) {
  auto* w = Shown(new HWidget(Screen(), 0x7005, 1000, 10, 100, 20));
  w->EnableToolTip(true);
  w->SetToolTipText("first line\nsecond");
  MovePointer(w->GetX() + 50, w->GetY() + 10);
  EXPECT_EQ(w->GetToolTip(), nullptr);
  // Idle takes the ticks per round and the number of rounds.
  Idle(100, 2);  // 200 ticks: more than the time to show
  ASSERT_NE(w->GetToolTip(), nullptr);
  // Height follows the number of lines, here two, and width the longest line, "first line", each
  // with a fixed margin.
  EXPECT_EQ(w->GetToolTipHeight(), 2 * Font()->GetLineHeight() + 4);
  EXPECT_EQ(w->GetToolTipWidth(), HWidget::TextWidth(Font(), "first line") + 8);
  w->SetToolTipPlacement(1);
  w->SetToolTipText("a text that is wide enough to cross the right edge of the screen");
  int32_t x = 0, y = 0;
  w->GetToolTipPosition(x, y);
  // The text is too wide for the room to the right of the widget, so the tip is moved left until
  // it ends exactly at the screen edge.
  EXPECT_EQ(x + w->GetToolTipWidth(), kScreenWidth);
  MovePointer(10, 700);
  EXPECT_FALSE(w->IsHover());
  // Leaving the widget takes the tip away at once, with no idle time in between.
  EXPECT_EQ(w->GetToolTip(), nullptr);
}

TEST_F(ControlsTest, ShiftTabMovesTheFocusBackAndOtherModifiersDoNothing) {
  auto* a = Shown(HUltraCtrlFactory4Dlg::Instance()->CreateButton(panel, 0x7006, 10, 10, 80, 30));
  auto* b = Shown(HUltraCtrlFactory4Dlg::Instance()->CreateButton(panel, 0x7007, 100, 10, 80, 30));
  b->SetFocus();
  Settle();
  // Tab with Ctrl is not taken as a plain Tab, so the focus stays on b.
  Key(KEY_TAB, KEY_MOD_CTRL);
  EXPECT_TRUE(b->IsFocused());
  Key(KEY_TAB, KEY_MOD_SHIFT);
  EXPECT_TRUE(a->IsFocused());
}

// ------------------------------------------------------------------ buttons

TEST_F(ControlsTest, APressThatLeavesTheButtonIsNoClickAndEnterClicksWithoutLog) {
  HButton* button = Shown(HUltraCtrlFactory4Dlg::Instance()->CreateButton(panel, 0x7010, 10, 10, 80, 30));
  button->SetText("Go");
  MovePointer(button->GetX() + 5, button->GetY() + 5);
  LeftDown();
  EXPECT_TRUE(button->IsPressed());
  // Leaving with the button held takes back the press, so the release out here has nothing to
  // click.
  MovePointer(400, 400);
  EXPECT_FALSE(button->IsPressed());
  LeftUp();
  EXPECT_EQ(Count(WN_CLICK), 0);
  // Marks where the log stands, so that the loop looks only at reports that came after this point.
  const size_t logged = Log()->reports.size();
  button->SetFocus();
  Settle();
  Key(KEY_ENTER);
  EXPECT_EQ(Count(WN_CLICK), 1);
  for (size_t i = logged; i < Log()->reports.size(); ++i) EXPECT_NE(Log()->reports[i].first, 15);
  Click(button->GetX() + 5, button->GetY() + 5);
  EXPECT_EQ(Count(WN_CLICK), 2);
  // The pointer click does write report 15, which shows that its absence after Enter is due to the
  // key.
  EXPECT_EQ(Log()->reports.back().first, 15);
}

TEST_F(ControlsTest, AHeldClickNodeRepeatsAfterItsDelayAndClicksOnRelease) {
  HClickNodeT* node = Shown(HUltraCtrlFactory4Dlg::Instance()->CreateClickNode(panel, 0x7011, 10, 10, 30, 30));
  MovePointer(node->GetX() + 5, node->GetY() + 5);
  LeftDown();
  Idle(5, 3);  // 15 ticks: not yet
  Settle();
  EXPECT_EQ(Count(WN_CLICK), 0);
  Idle(5);  // 20: the first repeat
  Settle();
  EXPECT_EQ(Count(WN_CLICK), 1);
  // After the first repeat no further delay applies: each idle round of 5 ticks gives one more, so
  // 1 + 2 = 3.
  Idle(5, 2);
  Settle();
  EXPECT_EQ(Count(WN_CLICK), 3);
  LeftUp();
  // The release is a click of its own on top of the three repeats.
  EXPECT_EQ(Count(WN_CLICK), 4);
  EXPECT_FALSE(node->IsRepeating());
}

// -------------------------------------------------------------- scroll bar

TEST_F(ControlsTest, ScrollBarsClampTheirPositionAndStopAtTheLimits) {
  HHScrollBar* bar = Shown(HUltraCtrlFactory4Dlg::Instance()->CreateHScrollBar(panel, 0x7020, 10, 200, 250, 20));
  EXPECT_FALSE(bar->IsLong());
  // The two end arrows and the thumb; a long bar has two more children.
  EXPECT_EQ(bar->ChildCount(), 3);
  auto* longBar = HUltraCtrlFactory4Dlg::Instance()->CreateHScrollBar(panel, 0x7021, 10, 250, 301, 20);
  EXPECT_EQ(longBar->ChildCount(), 5);
  // A length of exactly 300 is not long yet, while 301 above is. For a vertical bar the height
  // counts.
  auto* notLong = HUltraCtrlFactory4Dlg::Instance()->CreateVScrollBar(panel, 0x7022, 700, 10, 20, 300);
  EXPECT_FALSE(notLong->IsLong());

  bar->SetPosition(80);
  // A range set after the position pulls it in: 80 is above the new maximum of 50.
  bar->SetRange(50, 0);
  EXPECT_EQ(bar->GetPosition(), 50);
  // Drops what was recorded so far, so the counts below belong to the two clicks alone.
  panel->notices.clear();
  HClickNodeT* forward = bar->GetEndForward();
  Click(forward->GetX() + 5, forward->GetY() + 5);  // at the maximum: nothing moves, nothing is told
  EXPECT_EQ(Count(WN_SCROLL_POS), 0);
  HClickNodeT* back = bar->GetEndBack();
  Click(back->GetX() + 5, back->GetY() + 5);
  // One step back from 50, told once.
  EXPECT_EQ(bar->GetPosition(), 49);
  EXPECT_EQ(Count(WN_SCROLL_POS), 1);
}

TEST_F(ControlsTest, AThumbThatFillsItsTrackMovesNothing) {
  // Just room for the shortest thumb between the arrows: no track left.
  HHScrollBar* bar = Shown(HUltraCtrlFactory4Dlg::Instance()->CreateHScrollBar(panel, 0x7023, 10, 200, 60, 20));
  // Brings the thumb and the track up to date before the track length is read.
  bar->UpdateThumb();
  ASSERT_EQ(bar->GetTrackLength(), 0);
  // A drag of the thumb, built by hand and given straight to the bar. With a track of length 0
  // there is nothing to scale the movement against, so the position must stay 0.
  HChildMessage drag;
  drag.senderId = SCROLL_THUMB_ID;
  drag.mailId = WN_CLICK;
  drag.data = 5;
  bar->OnChildMail(drag);
  EXPECT_EQ(bar->GetPosition(), 0);
  // Also called directly: 200 lies beyond the bar's 60 pixels, and still no page is turned.
  bar->OnPageClickAt(bar->GetX() + 200, bar->GetY() + 5);
  EXPECT_EQ(bar->GetPosition(), 0);
}

TEST_F(ControlsTest, DraggingTheThumbReportsEveryFourthMove) {
  HHScrollBar* bar = Shown(HUltraCtrlFactory4Dlg::Instance()->CreateHScrollBar(panel, 0x7024, 10, 200, 250, 20));
  // With 1000 steps on a short track, a few pixels are enough to change the position.
  bar->SetRange(1000, 0);
  bar->UpdateThumb();
  HSlideBlock* thumb = bar->GetThumb();
  MovePointer(thumb->GetX() + 3, thumb->GetY() + 5);
  LeftDown();
  ASSERT_TRUE(thumb->IsDragging());
  const int32_t start = bar->GetPosition();
  // These three moves are held back; the one after the loop is the fourth and brings the position
  // up to date.
  for (int i = 1; i <= 3; ++i) MovePointer(thumb->GetX() + 3 + i, thumb->GetY() + 5);
  EXPECT_EQ(bar->GetPosition(), start);
  MovePointer(PointerXNow() + 20, PointerYNow());
  EXPECT_GT(bar->GetPosition(), start);
  LeftUp();
  EXPECT_FALSE(thumb->IsDragging());
}

// --------------------------------------------------------- static controls

TEST_F(ControlsTest, ProgressMaximumOfZeroCountsAsAHundred) {
  HProgressCtrl* bar = Shown(HUltraCtrlFactory4Dlg::Instance()->CreateProgressCtrl(panel, 0x7030, 10, 10, 200, 16));
  bar->SetRange(0);
  EXPECT_EQ(bar->GetMax(), 100);
  EXPECT_EQ(bar->GetPos(), 0);
  bar->StepBy(3);
  bar->StepBy(-5);
  // 3 - 5 would be -2 and is held at 0; the 150 that follows is held at 100.
  EXPECT_EQ(bar->GetPos(), 0);
  bar->StepBy(150);
  EXPECT_EQ(bar->GetPos(), 100);
  bar->Reset(0);  // no check until the next step: the percentage still divides by 100
  EXPECT_EQ(bar->GetPercent(), 0);
  HRect fill;
  bar->GetBarRect(fill);
  // At 0 percent the filled part has no width.
  EXPECT_EQ(fill.right, fill.left);
}

TEST_F(ControlsTest, StepButtonsTellTheirDirection) {
  auto* updown = Shown(HUltraCtrlFactory4Dlg::Instance()->CreateUpDown(panel, 0x7031, 10, 10, 20, 40));
  auto* leftright = Shown(HUltraCtrlFactory4Dlg::Instance()->CreateLeftRight(panel, 0x7032, 50, 10, 40, 20));
  Click(updown->GetUp()->GetX() + 3, updown->GetUp()->GetY() + 3);
  Click(updown->GetDown()->GetX() + 3, updown->GetDown()->GetY() + 3);
  Click(leftright->GetRight()->GetX() + 3, leftright->GetRight()->GetY() + 3);
  // Keeps only the step notices, since the panel records others as well, and pairs each with its
  // data: 1 for up, 0 for down and for right.
  std::vector<std::pair<int32_t, intptr_t>> steps;
  for (const Notice& n : panel->notices)
    if (n.code == WN_UP_DOWN || n.code == WN_LEFT_RIGHT) steps.push_back({n.code, n.data});
  EXPECT_EQ(steps, (std::vector<std::pair<int32_t, intptr_t>>{{WN_UP_DOWN, 1}, {WN_UP_DOWN, 0}, {WN_LEFT_RIGHT, 0}}));
}

TEST_F(ControlsTest, ColourChangesToTheSameValueDoNotRepaint) {
  auto* w = Shown(new HColorChangableWidget(panel, 0x7033, 10, 10, 50, 20));
  w->SetBackColor(0x123456);
  Settle();
  // Read after the first change has been painted, so any further repaint would come from setting
  // the same value again.
  const int32_t repaints = Screen()->GetRepaintCount();
  w->SetBackColor(0x123456);
  Settle();
  EXPECT_EQ(Screen()->GetRepaintCount(), repaints);
  // Each numbered colour is its own: a new value repaints, the same does not.
  const struct {
    void (HColorChangableWidget::*set)(uint32_t);
    uint32_t (HColorChangableWidget::*get)();
    uint32_t value;
  } colours[] = {{&HColorChangableWidget::SetColour1, &HColorChangableWidget::GetColour1, 0x010203},
                 {&HColorChangableWidget::SetColour2, &HColorChangableWidget::GetColour2, 0x040506},
                 {&HColorChangableWidget::SetColour3, &HColorChangableWidget::GetColour3, 0x070809}};
  for (const auto& c : colours) {
    const int32_t before = Screen()->GetRepaintCount();
    (w->*c.set)(c.value);
    Settle();
    EXPECT_GT(Screen()->GetRepaintCount(), before);
    const int32_t after = Screen()->GetRepaintCount();
    (w->*c.set)(c.value);
    Settle();
    EXPECT_EQ(Screen()->GetRepaintCount(), after);
  }
  // Read back only after all three are set, which shows that none overwrites another. The last two
  // lines show that colours 1 and 2 are the widget's own background and text colours, so 0x123456
  // is gone.
  EXPECT_EQ(w->GetColour1(), 0x010203u);
  EXPECT_EQ(w->GetColour2(), 0x040506u);
  EXPECT_EQ(w->GetColour3(), 0x070809u);
  EXPECT_EQ(w->GetOwnBackColor(), 0x010203u);
  EXPECT_EQ(w->GetOwnTextColor(), 0x040506u);
}

// ---------------------------------------------------- check and radio boxes

TEST_F(ControlsTest, CheckBoxesToggleOnReleaseAndSpaceButNotWhenDisabled) {
  HCheckBox* box = Shown(HUltraCtrlFactory4Dlg::Instance()->CreateCheckBox(panel, 0x7040, 10, 10, 120, 20));
  Click(box->GetX() + 5, box->GetY() + 5);
  EXPECT_TRUE(box->GetCheck());
  EXPECT_EQ(box->GetDrawState(), 10);  // checked and hovered
  // The click has also given the box the focus, so the key reaches it.
  Key(KEY_SPACE);
  EXPECT_FALSE(box->GetCheck());
  box->SetEnabled(false);
  Click(box->GetX() + 5, box->GetY() + 5);
  EXPECT_FALSE(box->GetCheck());
  // The click and the space key; the click on the disabled box adds nothing.
  EXPECT_EQ(Count(WN_CHECK_TOGGLED), 2);
}

TEST_F(ControlsTest, AGroupBoxSelectsOneRadioButtonByFocusIndex) {
  auto* group = new HGroupBox(panel, 0x7050, 10, 10, 300, 150);
  // Created first but given the higher focus index, so that creation order and focus order
  // disagree.
  auto* second = HUltraCtrlFactory4Dlg::Instance()->CreateRadioButton(group, 0x7052, 10, 60, 120, 20);
  auto* first = HUltraCtrlFactory4Dlg::Instance()->CreateRadioButton(group, 0x7051, 10, 30, 120, 20);
  second->SetFocusIndex(5);
  first->SetFocusIndex(1);
  Shown(group);
  // The index is a rank starting at 1 in focus order, not the focus index itself: the buttons with
  // 1 and 5 have ranks 1 and 2. 0 selects none, and a rank past the last is ignored.
  group->SetCheckedIndex(1);
  EXPECT_TRUE(first->IsSelected());
  group->SetCheckedIndex(3);  // only two: nothing changes
  EXPECT_TRUE(first->IsSelected());
  group->SetCheckedIndex(0);
  EXPECT_FALSE(first->IsSelected());
  // Changes made by call are not told; the panel hears only of those made with the pointer.
  EXPECT_EQ(Count(WN_GROUP_CHANGED), 0);

  Click(second->GetX() + 5, second->GetY() + 5);
  EXPECT_TRUE(second->IsSelected());
  EXPECT_FALSE(first->IsSelected());
  EXPECT_EQ(group->GetCheckedIndex(), 2);
  EXPECT_EQ(Count(WN_GROUP_CHANGED), 2);  // the focus change, then the release
  Click(second->GetX() + 5, second->GetY() + 5);
  EXPECT_EQ(Count(WN_GROUP_CHANGED), 3);  // already selected: the release only
  // Moves from rank 2 to rank 1, and the selection goes along with the focus.
  Key(KEY_UP);
  EXPECT_TRUE(first->IsSelected());
  EXPECT_EQ(group->GetCheckedIndex(), 1);
}

// ---------------------------------------------------------- formatted edit

TEST_F(ControlsTest, TheWeekDayEditMovesThroughItsFields) {
  auto* edit = Shown(new HWeekDayEditText(panel, 0x7060, 10, 10, 200, 25));
  // A click on the left half of the "w" goes to the end of the weeks field.
  int32_t x = 0, y = 0;
  // The origin is that of the whole joined text. The weeks field is still empty, so the "w" begins
  // right there and 2 pixels further is its left half.
  edit->GetTextOrigin(x, y, edit->JoinedText().c_str());
  Click(x + 2, edit->GetY() + 10);
  EXPECT_TRUE(edit->IsFocused());
  EXPECT_EQ(edit->GetCurrentField(), 0);
  // The weeks field takes two digits, so the 3 runs over into field 2, the days.
  Type("123");
  EXPECT_EQ(edit->GetField(0)->GetText(), "12");
  EXPECT_EQ(edit->GetField(2)->GetText(), "3");
  EXPECT_EQ(edit->GetWeeks(), 12);
  EXPECT_EQ(edit->GetDays(), 3);
  // Backspace at the start of the days field goes back without deleting.
  Key(KEY_LEFT);
  EXPECT_EQ(edit->GetCurrentField(), 2);
  Key(KEY_BACKSPACE);
  EXPECT_EQ(edit->GetCurrentField(), 0);
  EXPECT_EQ(edit->GetField(0)->GetText(), "12");
}

TEST_F(ControlsTest, AnInvalidDayIsReportedWhenTheFocusLeaves) {
  auto* edit = Shown(new HWeekDayEditText(panel, 0x7061, 10, 10, 200, 25));
  auto* other = Shown(HUltraCtrlFactory4Dlg::Instance()->CreateButton(panel, 0x7062, 10, 60, 80, 30));
  int32_t x = 0, y = 0;
  edit->GetTextOrigin(x, y, edit->JoinedText().c_str());
  Click(x + 2, edit->GetY() + 10);
  Type("1w7");  // the "w" after one week digit moves on to the days
  EXPECT_EQ(edit->GetField(0)->GetText(), "1");
  // The 7 is accepted while typing, because the day is checked only when the edit loses the focus.
  EXPECT_EQ(edit->GetField(2)->GetText(), "7");
  // Moving the focus by call is enough to trigger the check, and the refusal is told once.
  other->SetFocus();
  Settle();
  EXPECT_EQ(Count(WN_INPUT_REFUSED), 1);
}

}  // namespace
