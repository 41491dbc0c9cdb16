// List views on the headless desktop: a few thousand rows in a scroll view
// with a header, scrolled by pages, sorted by column through the header,
// and driven by keys, type-ahead, the knob and the pointer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WidgetHarness.h"
#include "src/kernel/HInputMails.h"
#include "zivudid/framework/widgets/HAbstractItemView.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HDateTimeCtrl.h"
#include "zivudid/framework/widgets/HEditText.h"
#include "zivudid/framework/widgets/HListView.h"

namespace {

class ListViewTest : public WidgetHarness {
 protected:
  static constexpr int32_t kRows = 3000;

  ListViewTest() {
    panel = new NoticeRecorder(Screen(), 100, 100, 800, 500);
    panel->Show();
    list = HCtrlAbstractFactory::GetFactory(0)->CreateListView(panel, 0x5001, 10, 10, 400, 300);
    list->SetSelectionMode(0);
    // Column 0 a name whose order differs from the row order, column 1 a
    // number whose text order differs from its numeric order.
    for (int32_t i = 0; i < kRows; ++i) {
      const std::string name = "row " + std::to_string((i * 7) % kRows + 10000);
      const char* texts[] = {name.c_str()};
      auto* row = new HListItem(1, texts);
      auto* number = new HIntListCell(row);
      number->SetIntValue(kRows - i);
      row->AddCell(number);
      list->InsertItem(row, -1);
    }
    const int16_t widths[] = {200, 150};
    const char* titles[] = {"Name", "Number"};
    list->SetHeaderTitles(2, widths, titles);
    Frame()->Show();
    list->NotifyContentChanged();
    Settle();
  }
  HWidget* Frame() const { return static_cast<HWidget*>(static_cast<HGraphObject*>(list->GetParent())->GetParent()); }
  // Child mails the list sent up, by code: their data in order.
  std::vector<intptr_t> Data(int32_t code) const {
    std::vector<intptr_t> out;
    for (const Notice& n : panel->notices)
      if (n.posted && n.code == code) out.push_back(n.data);
    return out;
  }
  int32_t Current() const { return list->GetItemIndex(list->GetCurrentItem()); }
  std::vector<int32_t> Selected() const {
    std::vector<int32_t> s;
    for (int32_t i = 0; i < list->GetItemCount(); ++i)
      if (list->GetItem(i)->IsSelected()) s.push_back(i);
    return s;
  }
  int32_t RowCentreY(int32_t index) { return list->GetItemRect(index).top + list->GetRowHeight() / 2; }
  NoticeRecorder* panel;
  HListView* list;
};

TEST_F(ListViewTest, PagesScrollByTheRowsThatFitAndStopAtBothEnds) {
  const int32_t page = list->GetFullRowCount();
  ASSERT_GT(page, 3);
  // The header takes its height from the view port: fewer rows than the
  // whole height would hold, and none of them cut.
  EXPECT_LT(page * list->GetRowHeight(), 300 - list->GetHeaderHeight());
  list->PageDown();
  list->PageDown();
  EXPECT_EQ(list->GetTopIndex(), 2 * page);
  list->PageUp();
  EXPECT_EQ(list->GetTopIndex(), page);
  ExpectGolden("list_view.png", Frame()->GetRect());
  list->PageUp();
  list->PageUp();
  EXPECT_EQ(list->GetTopIndex(), 0);
  for (int32_t i = 0; i < kRows; ++i) list->PageDown();
  EXPECT_LE(list->GetTopIndex(), list->GetMaxTopIndex());
  EXPECT_GT(list->GetTopIndex() + page, kRows - 1);  // the last row is on the last page
  // The scroll view hears the new position and the content size.
  Settle();
  EXPECT_EQ(list->GetContentHeight(), kRows * list->GetRowHeight());
}

TEST_F(ListViewTest, HeaderClicksSortByTheirColumnAndTurnTheOrderOnTheSecondClick) {
  HViewHeader* header = list->GetHeader();
  ASSERT_NE(header, nullptr);
  auto clickHead = [&](int32_t column) {
    HButton* b = header->GetHeadButton(column);
    Click(b->GetX() + b->GetWidth() / 2, b->GetY() + b->GetHeight() / 2);
  };
  auto column = [&](int32_t c, int32_t n) {
    std::vector<std::string> t;
    for (int32_t i = 0; i < n; ++i) t.emplace_back(list->GetItemText(c, i));
    return t;
  };
  clickHead(1);
  EXPECT_EQ(list->GetSortColumn(), 1);
  EXPECT_EQ(list->GetSortDirection(), 1);
  // Numbers by value, not by text: 10 after 9.
  EXPECT_EQ(column(1, 11), (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"}));
  clickHead(1);
  EXPECT_EQ(list->GetSortDirection(), -1);
  EXPECT_EQ(list->GetItemText(1, 0), std::to_string(kRows));
  clickHead(0);
  EXPECT_EQ(list->GetSortColumn(), 0);
  EXPECT_EQ(column(0, 3), (std::vector<std::string>{"row 10000", "row 10001", "row 10002"}));
  list->SetSortable(false);
  clickHead(1);
  EXPECT_EQ(list->GetSortColumn(), 0);
}

TEST_F(ListViewTest, KeysMoveTheCurrentRowAndReportEachStep) {
  list->SetFocus();
  Settle();
  struct Step {
    int32_t key;
    int32_t expected;
  };
  const int32_t page = list->GetFullRowCount();
  const Step steps[] = {{KEY_DOWN, 1}, {KEY_DOWN, 2}, {KEY_UP, 1}, {KEY_END, kRows - 1}, {KEY_DOWN, kRows - 1}, {KEY_HOME, 0},
                        {KEY_UP, 0}};
  for (const Step& s : steps) {
    Key(s.key);
    Settle();
    EXPECT_EQ(Current(), s.expected) << "key " << s.key;
    EXPECT_EQ(Selected(), std::vector<int32_t>{s.expected}) << "key " << s.key;
    // The current row is always on screen.
    EXPECT_GE(s.expected, list->GetTopIndex());
    EXPECT_LT(s.expected, list->GetTopIndex() + list->GetVisibleRowCount());
  }
  EXPECT_EQ(Data(IV_CURRENT_ROW), (std::vector<intptr_t>{1, 2, 1, kRows - 1, kRows - 1, 0, 0}));
  Key(KEY_PAGE_DOWN);
  Settle();
  EXPECT_EQ(list->GetTopIndex(), page);
}

TEST_F(ListViewTest, TypeAheadCollectsLettersUntilAPauseStartsAFreshSearch) {
  list->SetFocus();
  Settle();
  // Texts with their case mixed: the search ignores it.
  list->SetItemText(0, 40, "Beta");
  list->SetItemText(0, 41, "bEak");
  list->SetItemText(0, 50, "Cat");
  list->TypeAhead('b');
  EXPECT_EQ(Current(), 40);
  list->TypeAhead('e');
  list->TypeAhead('a');
  list->TypeAhead('K');
  EXPECT_EQ(Current(), 41);
  EXPECT_EQ(list->GetSearchText(), "beaK");
  m_clock.Advance(150000);
  Settle();
  list->TypeAhead('c');
  EXPECT_EQ(list->GetSearchText(), "c");
  EXPECT_EQ(Current(), 50);
}

TEST_F(ListViewTest, TheKnobMovesOnlyTheHighlightAndTheChooseMailSelectsIt) {
  list->SetFocus();
  Settle();
  auto turn = [&](uint16_t direction, intptr_t steps) {
    HMessage m;
    m.mailId = INPUT_MAIL_KNOB_STEP;
    m.param = direction;
    m.data = steps;
    list->OnBroadcast(m);
  };
  // The first step only lights the top row.
  turn(2, 1);
  EXPECT_EQ(list->GetItemIndex(list->GetHotItem()), 0);
  turn(2, 4);
  EXPECT_EQ(list->GetItemIndex(list->GetHotItem()), 4);
  turn(3, 10);
  EXPECT_EQ(list->GetItemIndex(list->GetHotItem()), 0);
  turn(2, 2 * kRows);  // stops at the end, which comes into view
  EXPECT_EQ(list->GetItemIndex(list->GetHotItem()), kRows - 1);
  EXPECT_GT(list->GetTopIndex() + list->GetVisibleRowCount(), kRows - 1);
  EXPECT_TRUE(Selected().empty() || Selected() == std::vector<int32_t>{0});
  App()->PublishMail(INPUT_MAIL_SELECT, 0, 0);
  Settle();
  EXPECT_EQ(Selected(), std::vector<int32_t>{kRows - 1});
  EXPECT_EQ(Data(CLOCK_MAIL_IMAGING_TIME).back(), kRows - 1);
  EXPECT_EQ(Data(IV_CURRENT_ROW).back(), kRows - 1);
  App()->PublishMail(MAIL_KNOB_ACTIVATE, 0, 0);
  Settle();
  EXPECT_EQ(Data(IV_ACTIVATED), std::vector<intptr_t>{kRows - 1});
}

TEST_F(ListViewTest, ClicksSelectByModeAndAClickBesideTheRowsTellsTheLastChoice) {
  const int32_t x = list->GetX() + 20;
  struct Case {
    int32_t mode;
    std::vector<int32_t> clicks;
    std::vector<int32_t> selected;
  };
  const Case cases[] = {
      {0, {2, 4}, {4}},
      {1, {2, 4, 2}, {4}},
      {1, {1, 3}, {1, 3}},
  };
  for (const Case& c : cases) {
    list->SelectAllItems(false);
    list->SetSelectionMode(c.mode);
    for (int32_t row : c.clicks) Click(x, RowCentreY(row));
    EXPECT_EQ(Selected(), c.selected) << "mode " << c.mode;
  }
  // Single mode: a click below the rows reports the still-selected current
  // row, then clears the selection.
  list->SetSelectionMode(0);
  while (list->GetItemCount() > 3) list->RemoveItemAt(3);
  list->NotifyContentChanged();
  Settle();
  Click(x, RowCentreY(1));
  panel->notices.clear();
  Click(x, RowCentreY(2) + 3 * list->GetRowHeight());
  EXPECT_EQ(Data(IV_CLICK_ON_NOTHING), std::vector<intptr_t>{1});
  EXPECT_TRUE(Selected().empty());
}

}  // namespace

namespace {

// A short list whose columns are a check box, a radio button, an edited
// text and a text chosen from a drop-down.
class ListCellTest : public WidgetHarness {
 protected:
  ListCellTest() {
    panel = new NoticeRecorder(Screen(), 100, 100, 800, 500);
    panel->Show();
    list = HCtrlAbstractFactory::GetFactory(0)->CreateListView(panel, 0x5001, 10, 10, 600, 200);
    list->SetSelectionMode(0);
    for (int32_t i = 0; i < 3; ++i) {
      auto* row = new HListItem("row");
      row->SetOwner(list);
      row->AddCell(new HCheckBoxListCell(row, false, "tick"));
      row->AddCell(new HRadioButtonListCell(row, true, 2, "pick"));
      auto* edit = new HEditTextListCell(row, 20);
      edit->SetText(("text " + std::to_string(i)).c_str());
      row->AddCell(edit);
      auto* combo = new HComboBoxListColumn(row);
      for (const char* c : {"left", "right", "both"}) combo->AddChoice(c);
      combo->SetText("right");
      row->AddCell(combo);
      list->InsertItem(row, -1);
    }
    const int16_t widths[] = {80, 80, 200, 150};
    list->SetColumnWidths(4, widths);
    static_cast<HWidget*>(static_cast<HGraphObject*>(list->GetParent())->GetParent())->Show();
    list->Refresh(0);
    Settle();
  }
  void ClickCell(int32_t column, int32_t row) {
    const HRect r = list->GetItemRect(row);
    Click(list->GetX() + list->GetItem(row)->GetCellX(column) + 10, (r.top + r.bottom) / 2);
  }
  template <class T>
  T* Cell(int32_t column, int32_t row) const {
    return dynamic_cast<T*>(list->GetCell(column, row));
  }
  NoticeRecorder* panel;
  HListView* list;
};

TEST_F(ListCellTest, CheckBoxesToggleAloneAndRadioButtonsKeepOneChoicePerColumn) {
  // The radio of the row inserted first starts chosen.
  std::vector<bool> radios;
  for (int32_t r = 0; r < 3; ++r) radios.push_back(Cell<HRadioButtonListCell>(1, r)->IsSelected());
  EXPECT_EQ(radios, (std::vector<bool>{true, false, false}));
  ClickCell(0, 1);
  ClickCell(0, 2);
  ClickCell(0, 2);
  std::vector<bool> ticks;
  for (int32_t r = 0; r < 3; ++r) ticks.push_back(Cell<HCheckBoxListCell>(0, r)->IsChecked());
  EXPECT_EQ(ticks, (std::vector<bool>{false, true, false}));
  ClickCell(1, 2);
  radios.clear();
  for (int32_t r = 0; r < 3; ++r) radios.push_back(Cell<HRadioButtonListCell>(1, r)->IsSelected());
  EXPECT_EQ(radios, (std::vector<bool>{false, false, true}));
}

TEST_F(ListCellTest, EditingCellsPutAControlOverThemselvesAndKeepItsTextWhenTheEditEnds) {
  ClickCell(2, 1);
  HEditText* editor = Cell<HEditTextListCell>(2, 1)->GetEditor();
  ASSERT_NE(editor, nullptr);
  EXPECT_STREQ(editor->GetText(), "text 1");
  editor->SetText("changed");
  ClickCell(0, 0);  // another row: the edit of the first ends
  EXPECT_EQ(Cell<HEditTextListCell>(2, 1)->GetEditor(), nullptr);
  EXPECT_STREQ(list->GetItemText(2, 1), "changed");

  auto* combo = Cell<HComboBoxListColumn>(3, 2);
  ClickCell(3, 2);
  HComboBox* chooser = combo->GetEditor();
  ASSERT_NE(chooser, nullptr);
  EXPECT_TRUE(chooser->IsDropDownOpen());
  EXPECT_EQ(chooser->GetCount(), 3);
  EXPECT_EQ(chooser->GetCurSel(), 1);  // the cell's own text
  chooser->SetCurSel(2);
  list->EndEdit();
  EXPECT_EQ(combo->GetEditor(), nullptr);
  EXPECT_STREQ(list->GetItemText(3, 2), "both");
}

}  // namespace

namespace {

class ThumbnailListTest : public WidgetHarness {
 protected:
  ThumbnailListTest() {
    panel = new NoticeRecorder(Screen(), 100, 100, 800, 500);
    panel->Show();
    list = HCtrlAbstractFactory::GetFactory(0)->CreateListView(panel, 0x5001, 10, 10, 400, 300);
    for (int32_t i = 0; i < 50; ++i) list->InsertItem(new HListItem(("picture " + std::to_string(i)).c_str()), -1);
    list->SetViewMode(LV_MODE_THUMBNAILS);
    static_cast<HWidget*>(static_cast<HGraphObject*>(list->GetParent())->GetParent())->Show();
    list->Refresh(0);
    Settle();
  }
  NoticeRecorder* panel;
  HListView* list;
};

TEST_F(ThumbnailListTest, ThumbnailsWrapIntoRowsThatTheKeysAndClicksFollow) {
  const int32_t perRow = list->GetColumnsPerRow();
  ASSERT_EQ(perRow, list->GetPortWidth() / list->GetThumbWidth());
  ASSERT_GT(perRow, 1);
  EXPECT_EQ(list->GetRowCount(), (50 + perRow - 1) / perRow);
  list->SetFocus();
  Settle();
  struct Step {
    int32_t key;
    int32_t expected;
  };
  const Step steps[] = {{KEY_HOME, 0}, {KEY_RIGHT, 1}, {KEY_DOWN, 1 + perRow}, {KEY_LEFT, perRow}, {KEY_UP, 0}, {KEY_END, 49}};
  for (const Step& s : steps) {
    Key(s.key);
    Settle();
    EXPECT_EQ(list->GetItemIndex(list->GetCurrentItem()), s.expected) << "key " << s.key;
  }
  // A click on the second thumbnail of the first shown row.
  list->SetTopIndex(0);
  list->Refresh(0);
  Settle();
  const HRect r = list->GetItemRect(1);
  Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  EXPECT_EQ(list->GetItemIndex(list->GetCurrentItem()), 1);
  // One strip without wrapping: every thumbnail in one row.
  list->SetWrapThumbnails(false);
  EXPECT_EQ(list->GetRowCount(), 1);
}

}  // namespace
