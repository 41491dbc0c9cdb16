// Combo boxes on the headless desktop: the entries and the choice they
// keep, the drop-down list and its place on the screen, and choosing with
// the pointer, the keys and typed letters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WidgetHarness.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HListView.h"

namespace {

// Each test drives one combo box, 200 by 30 at (100, 100), either by direct calls or through
// pointer and keys, and then reads the box's state and what its parent panel recorded. The panel
// keeps both posted and sent notices, and Posted and Sent pick them out by code. It is never
// cleared here, so the expected counts are totals since the start of the test.
class ComboBoxTest : public WidgetHarness {
 protected:
  ComboBoxTest() {
    panel = new NoticeRecorder(Screen(), 0, 0, 1368, 768);
    panel->Show();
    box = HCtrlAbstractFactory::GetFactory(0)->CreateComboBox(panel, 0x5001, 100, 100, 200, 30);
    box->Show();
    Settle();
  }
  // An index of -1 appends, so the texts become entries 0, 1, 2 in the order given.
  void Fill(const std::vector<const char*>& texts) {
    for (const char* t : texts) box->InsertItem(t, -1, 0, nullptr, 0);
  }
  // Returns the data of the matching posted notices in the order they arrived, so a test can check
  // which entries were told and not just how many.
  std::vector<intptr_t> Posted(int32_t code) const {
    std::vector<intptr_t> out;
    for (const Notice& n : panel->notices)
      if (n.posted && n.code == code) out.push_back(n.data);
    return out;
  }
  int32_t Sent(int32_t code) const {
    int32_t n = 0;
    for (const Notice& x : panel->notices) n += !x.posted && x.code == code;
    return n;
  }
  // Asks the node for its place at each call, so the click still lands after the box has moved.
  void ClickArrow() {
    HWidget* node = reinterpret_cast<HWidget*>(box->GetClickNode());
    Click(node->GetX() + node->GetWidth() / 2, node->GetY() + node->GetHeight() / 2);
  }
  NoticeRecorder* panel;
  HComboBox* box;
};

TEST_F(ComboBoxTest, AddingAndRemovingEntriesKeepsTheChoiceOnItsEntry) {
  struct Op {
    char kind;  // i insert, d delete, s select
    // For 'i', -1 appends. For 'd' and 's' it is the position at that moment, after the steps
    // before it.
    int16_t index;
  };
  struct Case {
    const char* what;
    std::vector<Op> ops;
    int16_t selection;
    const char* chosen;  // the text of the chosen entry
  };
  // Worked through for the insert at the choice: e0 and e1, choose 1, then e2 goes in at 1. The
  // order is now e0, e2, e1, so the choice must become 2 to stay on e1. Deleting entry 0 of e0,
  // e1, e2 with 2 chosen leaves e1, e2 and the choice 1.
  const Case cases[] = {
      {"appends choose nothing", {{'i', -1}, {'i', -1}, {'i', -1}}, -1, nullptr},
      {"appends after a choice keep it", {{'i', -1}, {'i', -1}, {'s', 1}, {'i', -1}, {'i', -1}}, 1, "e1"},
      {"an insert above the choice shifts it", {{'i', -1}, {'i', -1}, {'s', 1}, {'i', 0}}, 2, "e1"},
      {"an insert at the choice shifts it", {{'i', -1}, {'i', -1}, {'s', 1}, {'i', 1}}, 2, "e1"},
      {"an insert below the choice leaves it", {{'i', -1}, {'i', -1}, {'s', 0}, {'i', 1}}, 0, "e0"},
      {"deleting the chosen first entry chooses none", {{'i', -1}, {'i', -1}, {'s', 0}, {'d', 0}}, -1, nullptr},
      {"deleting above the choice shifts it", {{'i', -1}, {'i', -1}, {'i', -1}, {'s', 2}, {'d', 0}}, 1, "e2"},
  };
  for (const Case& c : cases) {
    // All cases share one box, so a choice that outlived the emptying would spoil the next case.
    box->DeleteAllItems();
    int32_t n = 0;
    for (const Op& op : c.ops) {
      if (op.kind == 'i') {
        // Numbered by order of insertion, not by position, so a text names the same entry wherever
        // it is shifted.
        const std::string text = "e" + std::to_string(n++);
        box->InsertItem(text.c_str(), op.index, 0, nullptr, 0);
      } else if (op.kind == 'd') {
        box->DeleteItem(op.index);
      } else {
        box->SetCurSel(op.index);
      }
    }
    EXPECT_EQ(box->GetCurSel(), c.selection) << c.what;
    if (c.chosen) {
      EXPECT_STREQ(box->GetItemText(box->GetCurSel()), c.chosen) << c.what;
    }
  }
  // The last case left e2 chosen; emptying the box must drop that choice and its text, and
  // refilling must not choose again.
  box->DeleteAllItems();
  Fill({"a", "b"});
  EXPECT_STREQ(box->GetText(), "");  // nothing chosen, nothing shown
}

TEST_F(ComboBoxTest, ChoosingClampsTheIndexAndTellsOnlyChanges) {
  box->SetCurSel(3);  // empty: nothing
  EXPECT_EQ(box->GetCurSel(), -1);
  Fill({"apple", "Banana", "berry"});
  // With three entries the valid range is 0 to 2, so -5 becomes 0 and 9 becomes 2.
  const struct {
    int16_t asked, chosen;
  } cases[] = {{-5, 0}, {9, 2}, {1, 1}, {1, 1}};
  for (const auto& c : cases) {
    box->SetCurSel(c.asked);
    EXPECT_EQ(box->GetCurSel(), c.chosen);
    EXPECT_STREQ(box->GetText(), box->GetItemText(c.chosen));
  }
  // The choice went -1 to 0, 0 to 2 and 2 to 1. The repeated 1 and the call on the empty box
  // changed nothing and sent nothing.
  EXPECT_EQ(Sent(COMBO_NOTIFY_SELECTION), 3);
  // A text that names no entry is ignored in list-only mode, and shown
  // without a choice in editable mode.
  box->SetText("cherry");
  EXPECT_EQ(box->GetCurSel(), 1);
  EXPECT_STREQ(box->GetText(), "Banana");
  box->SetEditable(true);
  EXPECT_STREQ(box->GetText(), "Banana");
  // In editable mode the typed text wins: it replaces "Banana" and the choice falls back to -1.
  box->SetText("cherry");
  EXPECT_EQ(box->GetCurSel(), -1);
  EXPECT_STREQ(box->GetText(), "cherry");
}

TEST_F(ComboBoxTest, TheArrowOpensAListOfAllEntriesAndAClickOnARowCommitsIt) {
  Fill({"apple", "Banana", "berry"});
  ClickArrow();
  ASSERT_TRUE(box->IsDropDownOpen());
  HPopupScrollView* frame = box->GetDropDownFrame();
  HPopupListview* list = box->GetDropDownList();
  EXPECT_EQ(list->GetItemCount(), 3);
  EXPECT_EQ(frame->GetHeight(), 3 * box->GetRowHeight() + 2);
  EXPECT_EQ(frame->GetY(), box->GetY() + box->GetHeight());
  // At least as wide as the box; wider is allowed.
  EXPECT_GE(frame->GetWidth(), box->GetWidth());
  ExpectGolden("combo_open.png", HRect(box->GetX(), box->GetY(), box->GetX() + frame->GetWidth(),
                                       frame->GetY() + frame->GetHeight()));
  // Fetched while the list still exists. Row 2 is "berry", and its rectangle is in the same
  // coordinates that Click takes.
  const HRect row = list->GetItemRect(2);
  Click(row.left + 10, (row.top + row.bottom) / 2);  // the list and its frame are gone after this
  EXPECT_FALSE(box->IsDropDownOpen());
  EXPECT_EQ(box->GetCurSel(), 2);
  EXPECT_STREQ(box->GetText(), "berry");
  EXPECT_EQ(Posted(COMBO_MAIL_OPENING).size(), 1u);
  EXPECT_EQ(Posted(COMBO_MAIL_CHOSEN), std::vector<intptr_t>{2});
  EXPECT_EQ(Posted(COMBO_MAIL_CLOSED).size(), 1u);
  // A press outside an open list closes it without a choice.
  ClickArrow();
  ASSERT_TRUE(box->IsDropDownOpen());
  Click(900, 600);
  EXPECT_FALSE(box->IsDropDownOpen());
  EXPECT_EQ(box->GetCurSel(), 2);
  // Still the one from the row click, as closing from outside posts no further choice.
  EXPECT_EQ(Posted(COMBO_MAIL_CHOSEN).size(), 1u);
}

TEST_F(ComboBoxTest, KeysAndTypedLettersChooseFromTheList) {
  Fill({"apple", "Banana", "berry"});
  box->SetFocus();
  Settle();
  Key(KEY_DOWN);  // opens without choosing
  Settle();
  ASSERT_TRUE(box->IsDropDownOpen());
  EXPECT_EQ(box->GetCurSel(), -1);
  Key(KEY_ENTER);  // nothing highlighted: the first entry
  Settle();
  EXPECT_FALSE(box->IsDropDownOpen());
  EXPECT_EQ(box->GetCurSel(), 0);
  // The first Down only opens the list, at the chosen entry 0. The next two move to 1 and 2, Up
  // goes back to 1, and Enter commits "Banana".
  Key(KEY_DOWN);
  Key(KEY_DOWN);
  Key(KEY_DOWN);
  Key(KEY_UP);
  Key(KEY_ENTER);
  Settle();
  EXPECT_EQ(box->GetCurSel(), 1);
  // The first entry that starts with the letter, in either case.
  Type("b");
  Settle();
  EXPECT_EQ(box->GetCurSel(), 1);
  Type("B");
  Settle();
  // 0 and 1 come from the two Enter keys, the last two from the letters. A second "B" stays on
  // "Banana" instead of going on to "berry", and a commit is posted even when the choice stays the
  // same.
  EXPECT_EQ(Posted(COMBO_MAIL_CHOSEN), (std::vector<intptr_t>{0, 1, 1, 1}));
}

TEST_F(ComboBoxTest, AListThatWouldLeaveTheScreenOpensAboveOrShiftsLeft) {
  const std::vector<const char*> twelve(12, "entry");
  struct Case {
    int32_t x, y;
    int32_t rows;
  };
  // In turn: a box close to the bottom edge, one whose 200 pixels cross the right edge at 1368,
  // and a list with more entries than the ten rows shown at once.
  const Case cases[] = {{100, 700, 3}, {1300, 100, 3}, {100, 100, 12}};
  for (const Case& c : cases) {
    box->DeleteAllItems();
    // MoveBy takes a distance, and the box is still where the case before left it, hence the
    // differences.
    box->MoveBy(c.x - box->GetX(), c.y - box->GetY());
    for (int32_t i = 0; i < c.rows; ++i) box->InsertItem("entry", -1, 0, nullptr, 0);
    box->OpenDropDown(false);
    HPopupScrollView* frame = box->GetDropDownFrame();
    ASSERT_NE(frame, nullptr);
    const int32_t full = c.rows * box->GetRowHeight() + 2;
    EXPECT_EQ(frame->GetHeight(), std::min(full, 10 * box->GetRowHeight() + 2)) << c.rows;
    // Reaching 768 exactly already counts as leaving the screen. For a box at y 700 the list would
    // start at 730, so a frame 40 high ends at 770 and goes above instead, at 700 - 40 - 1 = 659,
    // one pixel clear of the box.
    if (c.y + 30 + frame->GetHeight() >= 768)
      EXPECT_EQ(frame->GetY(), c.y - frame->GetHeight() - 1);
    else
      EXPECT_EQ(frame->GetY(), c.y + 30);
    // A frame at least 200 wide cannot start at 1300; it has to shift left to 1168 or less.
    EXPECT_LE(frame->GetX() + frame->GetWidth(), 1368);
    box->CloseDropDown(false);
  }
}

}  // namespace
