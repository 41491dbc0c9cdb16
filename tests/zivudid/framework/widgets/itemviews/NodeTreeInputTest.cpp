// The node tree view towards the user: clicks and taps with their mark and
// check-box hits, keys, double clicks, the knob through the real knob
// manager, the mails its parent gets, and what its row painter leaves on the
// screen and in the nodes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WidgetHarness.h"
#include "src/kernel/HResManager.h"
#include "src/kernel/HInputMails.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HEditText.h"
#include "zivudid/framework/widgets/HTreeNode.h"
#include "zivudid/framework/widgets/HTreeView.h"
#include "zivudid/framework/widgets/HViewHeader.h"

namespace {

class NodeTreeInputTest : public WidgetHarness {
 protected:
  // root: a (a1, a2), b [check box], c   -- root and a expanded
  NodeTreeInputTest() {
    parent = new NoticeRecorder(Screen(), 40, 40, 500, 400);
    view = dynamic_cast<HTreeView*>(
        HCtrlAbstractFactory::GetFactory(0)->CreateByKind(parent, 0x7400, 50, 50, 300, 200, 46));
    root = new HTreeNode(nullptr, "root", nullptr, true);
    a = new HTreeNode(root, "a", nullptr, true);
    a1 = new HTreeNode(a, "a1");
    a2 = new HTreeNode(a, "a2");
    b = new HTreeNode(root, "b");
    b->SetHasCheckBox(true);
    c = new HTreeNode(root, "c");
    if (!view) return;
    view->SetRootNode(root);
    parent->Show();
    Settle();
    parent->notices.clear();
  }
  ~NodeTreeInputTest() override { delete parent; }

  // The screen point of a row (counted from the top row), dx pixels into its content.
  int32_t RowY(int32_t row) {
    return view->GetY() + view->GetBorderWidth() + row * view->GetRowHeight() + view->GetRowHeight() / 2;
  }
  void ClickRow(int32_t row, int32_t dx) {
    Click(view->GetX() + dx, RowY(row));
    Settle();
  }
  // The tree mails the parent got since the last call, as "mail:param:node".
  std::string Mails() {
    std::string out;
    for (const Notice& n : parent->notices) {
      if (!n.posted || (n.code != 35 && n.code != 65 && n.code != 66 && n.code != 67)) continue;
      const auto* node = reinterpret_cast<const HTreeNode*>(n.data);
      out += std::to_string(n.code) + ":" + std::to_string(n.param) + ":" + (node ? node->GetText() : "-") + " ";
    }
    parent->notices.clear();
    return out;
  }
  std::string Selected() {
    HTreeNode* s = view->GetSelectedNode();
    return s ? s->GetText() : "-";
  }
  std::string Hovered() { return view->GetHoveredNode() ? view->GetHoveredNode()->GetText() : "-"; }

  NoticeRecorder* parent;
  HTreeView* view;
  HTreeNode *root, *a, *a1, *a2, *b, *c;
};

TEST_F(NodeTreeInputTest, ClicksSelectRowsAndHitMarksAndCheckBoxes) {
  ASSERT_NE(view, nullptr);
  // Rows: root a a1 a2 b c. The painter put a's mark after its indent.
  ASSERT_EQ(a->GetMarkX(), view->GetIndentStep());
  ASSERT_GT(b->GetCheckBoxX(), b->GetMarkX() + TREE_MARK_SIZE);
  const int32_t text = 120;  // right of every mark and check box
  struct Case {
    const char* what;
    int32_t row, dx;
    std::string mails, selected;
  };
  const std::vector<Case> cases = {
      {"the text of a row selects it", 2, text, "65:0:a1 ", "a1"},
      {"the mark collapses a", 1, a->GetMarkX() + 5, "67:0:a 65:0:a ", "a"},
      {"the mark expands a again", 1, a->GetMarkX() + 5, "67:1:a 65:1:a ", "a"},
      {"the text of a check-box row toggles the box", 4, text, "65:0:b ", "b"},
      {"below the last row nothing happens", 7, text, "", "b"},
  };
  for (const Case& k : cases) {
    ClickRow(k.row, k.dx);
    EXPECT_EQ(Mails(), k.mails) << k.what;
    EXPECT_EQ(Selected(), k.selected) << k.what;
  }
  EXPECT_EQ(b->GetCheckState(), TREE_CHECKED);
  EXPECT_TRUE(b->IsFocused());
  EXPECT_TRUE(view->IsFocused());  // a click takes the focus
  ClickRow(4, b->GetCheckBoxX() + 5);  // the box itself toggles it back
  EXPECT_EQ(b->GetCheckState(), TREE_UNCHECKED);
}

TEST_F(NodeTreeInputTest, KeysMoveTheSelectionExpandAndClimb) {
  ASSERT_NE(view, nullptr);
  view->SetFocus();
  Settle();
  EXPECT_TRUE(root->IsFocused());  // the focus frame marks the top row ...
  EXPECT_EQ(Selected(), "-");      // ... without selecting it
  struct Step {
    int32_t key;
    std::string mails, selected;
  };
  const std::vector<Step> steps = {
      {0x91, "65:1:a ", "a"},
      {0x93, "67:0:a ", "a"},              // left collapses an expanded node
      {0x93, "65:1:root ", "root"},        // then climbs to the parent
      {0x93, "67:0:root ", "root"},
      {0x93, "", "root"},                  // the root has nowhere to climb
      {0x92, "67:1:root 65:1:root ", "root"},
      {0x92, "", "root"},                  // already expanded
      {0x91, "65:0:a ", "a"},
      {0x91, "65:0:b ", "b"},
      {0x91, "65:0:c ", "c"},
      {0x91, "65:0:c ", "c"},              // the last row stays, still tells
      {0x90, "65:0:b ", "b"},
  };
  for (size_t i = 0; i < steps.size(); ++i) {
    Key(steps[i].key);
    Settle();
    EXPECT_EQ(Mails(), steps[i].mails) << "step " << i;
    EXPECT_EQ(Selected(), steps[i].selected) << "step " << i;
  }
  EXPECT_TRUE(b->IsFocused());
  EXPECT_FALSE(c->IsFocused());
  auto* other = new HEditText(parent, 0x7403, 400, 300, 80, 20);
  other->SetFocus();  // the frame leaves with the focus, the selection stays
  Settle();
  EXPECT_FALSE(view->IsFocused());
  EXPECT_FALSE(b->IsFocused());
  EXPECT_TRUE(b->IsSelected());
}

TEST_F(NodeTreeInputTest, LeftOnAChildOfTheHiddenRootStays) {
  ASSERT_NE(view, nullptr);
  view->SetShowRoot(false);
  a->SetExpanded(false);
  view->SetTopNode(nullptr);
  view->SetFocus();
  ClickRow(0, 120);
  EXPECT_EQ(Selected(), "a");
  Mails();
  Key(0x93);
  Settle();
  EXPECT_EQ(Mails(), "");
  EXPECT_EQ(Selected(), "a");
  Key(0x90);  // up on the first shown row stays too
  Settle();
  EXPECT_EQ(Selected(), "a");
}

TEST_F(NodeTreeInputTest, DoubleClicksActivateOnlyTheSelectedRow) {
  ASSERT_NE(view, nullptr);
  DoubleClick(view->GetX() + 120, RowY(2));
  Settle();
  EXPECT_EQ(Mails(), "65:0:a1 35:0:- ");  // the press selects the leaf, the second only activates it
  DoubleClick(view->GetX() + 120, RowY(1));
  Settle();
  EXPECT_EQ(Mails(), "65:1:a 67:0:a 35:0:- ");  // a node with children also turns over
  EXPECT_FALSE(a->IsExpanded());

  // The second press on a row that is not selected is a plain click.
  const int32_t x = view->GetX() + 120, y = RowY(3);
  HMessage second(nullptr, 0, GM_LBUTTON_EXTRA, 0, static_cast<intptr_t>(x | (y << 16)));
  view->OnLButtonExtra(second);
  Settle();
  EXPECT_EQ(Mails(), "65:0:c ");
}

TEST_F(NodeTreeInputTest, TheKnobHoversSelectsAndActivatesWhileTheViewHasTheFocus) {
  ASSERT_NE(view, nullptr);
  HObject sender(nullptr, 0x7401);
  const auto turn = [&](int32_t direction) {
    sender.SendMail(11, INPUT_MAIL_KNOB_STEP, static_cast<uint16_t>(direction), 1);
    Settle();
  };
  turn(2);  // the knob is not the view's before it has the focus
  EXPECT_EQ(Hovered(), "-");
  view->SetFocus();
  Settle();
  EXPECT_EQ(view->GetKnobApplicant()->Query(RES_TAG_ANY), 2);
  turn(3);
  EXPECT_EQ(Hovered(), "root");  // the first step hovers the top row
  turn(3);
  EXPECT_EQ(Hovered(), "root");  // nothing above the first row
  turn(2);
  turn(2);
  EXPECT_EQ(Hovered(), "a1");
  turn(3);
  EXPECT_EQ(Hovered(), "a");
  sender.PublishMail(43, 0, 0);  // activation needs the hovered row selected
  Settle();
  EXPECT_EQ(Mails(), "");
  sender.PublishMail(58, 0, 0);
  Settle();
  EXPECT_EQ(Selected(), "a");
  sender.PublishMail(43, 0, 0);
  Settle();
  EXPECT_EQ(Mails(), "65:1:a 35:0:- ");

  view->LoseFocus();
  EXPECT_EQ(view->GetKnobApplicant()->Query(RES_TAG_ANY), 0);
  sender.PublishMail(58, 0, 0);  // no longer heard
  Settle();
  EXPECT_EQ(Mails(), "");
}

TEST_F(NodeTreeInputTest, TheKnobScrollsTheHoveredRowIntoView) {
  ASSERT_NE(view, nullptr);
  for (int i = 0; i < 30; ++i) new HTreeNode(c, ("c" + std::to_string(i)).c_str());
  c->SetExpanded(true);
  view->SetTopNode(nullptr);
  view->SetFocus();
  Settle();
  view->MoveHover(false, 25);
  EXPECT_EQ(Hovered(), "c18");
  int32_t shown = 0;
  bool onScreen = false;
  view->ForEachRowOnScreen([&](HTreeNode* n) {
    ++shown;
    onScreen = onScreen || n == view->GetHoveredNode();
  });
  EXPECT_TRUE(onScreen);
  EXPECT_LT(shown, 25);
}

TEST_F(NodeTreeInputTest, PointerMovesHoverAndLeavingClearsIt) {
  ASSERT_NE(view, nullptr);
  MovePointer(view->GetX() + 100, RowY(3));
  Settle();
  EXPECT_EQ(Hovered(), "a2");
  EXPECT_TRUE(a2->IsHovered());
  MovePointer(view->GetX() + 100, RowY(1));
  Settle();
  EXPECT_EQ(Hovered(), "a");
  EXPECT_FALSE(a2->IsHovered());
  MovePointer(5, 5);
  Settle();
  EXPECT_EQ(Hovered(), "-");
  EXPECT_FALSE(a->IsHovered());
}

TEST_F(NodeTreeInputTest, TheRowsAlternateTheirBackgrounds) {
  ASSERT_NE(view, nullptr);
  const auto odd = static_cast<uint32_t>(HLayoutInfoFile::Instance().GetValue("Odd_ItemBkColor"));
  const auto even = static_cast<uint32_t>(HLayoutInfoFile::Instance().GetValue("Even_ItemBkColor"));
  ASSERT_NE(odd, even);
  const int32_t x = view->GetX() + 290;  // right of every text
  std::vector<uint32_t> backs;
  for (int32_t row = 0; row < 4; ++row) backs.push_back(Capture(HRect{x, RowY(row), x + 1, RowY(row) + 1})[0]);
  EXPECT_EQ(backs, (std::vector<uint32_t>{odd, even, odd, even}));
  ClickRow(1, 120);
  EXPECT_NE(Capture(HRect{x, RowY(1), x + 1, RowY(1) + 1})[0], even);  // the selected row stands out
}

// Iteration walks exactly the rows it names, revealing its ends first.
TEST_F(NodeTreeInputTest, IterationsVisitTheRowsTheyName) {
  ASSERT_NE(view, nullptr);
  const auto texts = [&](auto walk) {
    std::string out;
    walk([&](HTreeNode* n) { out += std::string(n->GetText()) + " "; });
    return out;
  };
  a->SetExpanded(false);
  EXPECT_EQ(texts([&](const HTreeNodeFn& f) { view->ForEachVisible(f); }), "root a b c ");
  EXPECT_EQ(texts([&](const HTreeNodeFn& f) { view->ForEachVisibleBetween(a2, c, f); }), "a2 b ");
  EXPECT_TRUE(a->IsExpanded());  // a2 was revealed
  root->SetExpanded(false);
  EXPECT_EQ(texts([&](const HTreeNodeFn& f) { view->ForEachNode(f); }), "root a a1 a2 b c ");
  EXPECT_EQ(texts([&](const HTreeNodeFn& f) { view->ForEachRowOnScreen(f); }), "root ");
}

class NodeTreeColumnsTest : public NodeTreeInputTest {
 protected:
  NodeTreeColumnsTest() {
    if (!view) return;
    const int16_t widths[] = {100, 60, 60};
    const char* const texts[] = {"Name", "Size", "Date"};
    view->SetColumns(3, widths, texts);
    Settle();
  }
};

TEST_F(NodeTreeColumnsTest, TheHeaderFollowsTheColumnsAndTheSortOrder) {
  ASSERT_NE(view, nullptr);
  ASSERT_NE(view->GetHeader(), nullptr);
  HHeadButton* name = view->GetHeader()->GetHeadButton(0);
  ASSERT_NE(name, nullptr);

  // The column to the right of the last one is empty while they end inside.
  const HRect empty = view->GetEmptyAreaRight();
  EXPECT_EQ(empty.left, 220);
  EXPECT_GT(empty.right, empty.left);
  view->SetScrollOffsets(20, 0);
  EXPECT_EQ(view->GetEmptyAreaRight().left, 200);
  view->ResetHOffset();
  EXPECT_EQ(view->GetHOffset(), 0);

  // A grip's double click fits the column to the widest row.
  HChildMessage fit{0, 108, 0, 1, 0};
  view->FitColumnWidth(fit);
  int32_t widest = 0;
  view->ForEachVisible([&](HTreeNode* n) { widest = std::max(widest, view->RowWidth(n)); });
  EXPECT_EQ(fit.result, widest);
  EXPECT_EQ(view->GetColumnWidth(1), widest);

  // The tooltip of a head button names the order of the last sort.
  HChildMessage tip{0, 58, 0, reinterpret_cast<intptr_t>(name), 0};
  const auto tipText = [&] { return std::string(name->GetToolTipText() ? name->GetToolTipText() : ""); };
  const std::string before = tipText();
  view->OnHeadTipArmed(tip);
  EXPECT_EQ(tipText(), before);  // nothing sorted yet
  view->SortByColumn(0, 0, 0);
  view->OnHeadTipArmed(tip);
  EXPECT_EQ(tipText(), "SortAscend");
  view->SortByColumn(0, 0, 0);
  view->OnHeadTipArmed(tip);
  EXPECT_EQ(tipText(), "SortDescend");

  // A widget placed on a column lives on its head button.
  auto* mark = new HWidget(Screen(), 0x7402, 0, 0, 8, 8, 0);
  view->PlaceOnColumn(mark, 7, 2, 2);
  EXPECT_EQ(mark->GetParent(), Screen());  // no such column
  view->PlaceOnColumn(mark, 1, 2, 2);
  EXPECT_EQ(mark->GetParent(), view->GetHeader()->GetHeadButton(1));
}

TEST_F(NodeTreeColumnsTest, AClickRightOfTheFirstColumnReachesThatColumnsCell) {
  ASSERT_NE(view, nullptr);
  struct Counting : HTreeCell {
    explicit Counting(int32_t* n) : HTreeCell("x"), clicks(n) {}
    void OnClick() override { ++*clicks; }
    int32_t* clicks;
  };
  int32_t size = 0, date = 0;
  a1->AddCell(new Counting(&size));
  a1->AddCell(new Counting(&date));
  const std::vector<std::pair<int32_t, std::vector<int32_t>>> cases = {
      {90, {0, 0}}, {130, {1, 0}}, {200, {1, 1}}, {250, {1, 1}}};  // the last beyond every column
  for (const auto& [dx, counts] : cases) {
    ClickRow(2, dx);
    EXPECT_EQ((std::vector<int32_t>{size, date}), counts) << dx;
  }
}

}  // namespace
