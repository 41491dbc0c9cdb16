// The node tree and its view: tri-state checks passed up and down the tree,
// the cells' sort values, the visible order with collapsed levels and a
// hidden root, sorting every level by a column, and the view forgetting
// deleted nodes.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "WidgetHarness.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HTreeNode.h"
#include "zivudid/framework/widgets/HTreeView.h"

namespace {

std::string TextOf(const HTreeNode* n) { return n && n->GetText() ? n->GetText() : "-"; }

// The texts of a node's children, in order.
std::string Children(HTreeNode* node) {
  std::string out;
  for (HObject* c = node->GetFirstChild(); c; c = c->IsLastChild() ? nullptr : c->NextSibling())
    out += TextOf(AsTreeNode(c)) + " ";
  return out;
}

class NodeTreeTest : public WidgetHarness {
 protected:
  // root: a (a1, a2 (a2x)), b, c   -- only the root is expanded
  NodeTreeTest() {
    view = new HTreeView(Screen(), 0x7300, 100, 100, 300, 400);
    root = new HTreeNode(nullptr, "root", nullptr, true);
    a = new HTreeNode(root, "a");
    a1 = new HTreeNode(a, "a1");
    a2 = new HTreeNode(a, "a2");
    a2x = new HTreeNode(a2, "a2x");
    b = new HTreeNode(root, "b");
    c = new HTreeNode(root, "c");
    view->SetRootNode(root);
  }
  ~NodeTreeTest() override { delete view; }

  // The rows in visible order, from the first shown row.
  std::string Rows() {
    std::string out;
    HTreeNode* first = view->IsRootShown() ? root : view->NextVisibleNode(root);
    for (HTreeNode* n = first; n; n = view->NextVisibleNode(n)) out += TextOf(n) + " ";
    return out;
  }
  std::vector<int32_t> States() {
    return {root->GetCheckState(), a->GetCheckState(), a1->GetCheckState(), a2->GetCheckState(),
            a2x->GetCheckState(), b->GetCheckState(),  c->GetCheckState()};
  }

  HTreeView* view;
  HTreeNode *root, *a, *a1, *a2, *a2x, *b, *c;
};

TEST_F(NodeTreeTest, ChecksGoDownToEveryDescendantAndUpAsTheChildrenStand) {
  struct Step {
    const char* what;
    std::function<void()> act;
    std::vector<int32_t> states;  // root, a, a1, a2, a2x, b, c
  };
  const std::vector<Step> steps = {
      {"check the root", [this] { root->SetChecked(true); }, {1, 1, 1, 1, 1, 1, 1}},
      {"uncheck one leaf", [this] { a1->SetChecked(false); }, {2, 2, 0, 1, 1, 1, 1}},
      {"uncheck the other child of a", [this] { a2->SetChecked(false); }, {2, 0, 0, 0, 0, 1, 1}},
      {"check a2 back", [this] { a2->SetChecked(true); }, {2, 2, 0, 1, 1, 1, 1}},
      // a partly checked child keeps its parent partly checked
      {"check a1 back", [this] { a1->SetChecked(true); }, {1, 1, 1, 1, 1, 1, 1}},
      {"toggle a partly checked node", [this] {
         a1->SetChecked(false);
         a->ToggleChecked();
       }, {2, 0, 0, 0, 0, 1, 1}},
      {"uncheck b and c", [this] {
         b->SetChecked(false);
         c->SetChecked(false);
       }, {0, 0, 0, 0, 0, 0, 0}},
      {"only the deepest leaf", [this] { a2x->SetChecked(true); }, {2, 2, 0, 1, 1, 0, 0}},
      {"then every other leaf", [this] {
         a1->SetChecked(true);
         b->SetChecked(true);
         c->SetChecked(true);
       }, {1, 1, 1, 1, 1, 1, 1}},
  };
  for (const Step& s : steps) {
    s.act();
    EXPECT_EQ(States(), s.states) << s.what;
  }
}

TEST_F(NodeTreeTest, APartlyCheckedChildNeverMakesItsParentChecked) {
  a2->SetChecked(true);   // a: a1 0, a2 1 -> 2
  b->SetChecked(true);
  c->SetChecked(true);    // the last to change is a checked one
  EXPECT_EQ(a->GetCheckState(), TREE_PARTLY_CHECKED);
  EXPECT_EQ(root->GetCheckState(), TREE_PARTLY_CHECKED);
}

TEST_F(NodeTreeTest, NodesAddedUnderAShownParentTellItTheirState) {
  auto* parent = new HTreeNode(b, "bb");  // b was a leaf: parent is unchecked
  EXPECT_EQ(parent->GetView(), view);
  auto* first = new HTreeNode(nullptr, "first");
  first->SetChecked(true);
  view->AddNode(parent, first);
  EXPECT_EQ(parent->GetCheckState(), TREE_CHECKED);
  EXPECT_EQ(b->GetCheckState(), TREE_CHECKED);  // passed on up: bb is b's only child
  EXPECT_EQ(root->GetCheckState(), TREE_PARTLY_CHECKED);
  new HTreeNode(parent, "second");  // state 0 under a checked parent
  EXPECT_EQ(parent->GetCheckState(), TREE_PARTLY_CHECKED);
  EXPECT_EQ(b->GetCheckState(), TREE_PARTLY_CHECKED);
}

TEST_F(NodeTreeTest, CellsShowTheirTextAndSortByTheirValues) {
  HIntTreeCell zero(0), negative(-5), unset;
  EXPECT_STREQ(zero.GetText(), "0");
  EXPECT_STREQ(negative.GetText(), "-5");
  EXPECT_STREQ(unset.GetText(), "");
  EXPECT_EQ(unset.GetValue(), -1);
  EXPECT_TRUE(zero.IsGreater(&negative));
  EXPECT_FALSE(negative.IsGreater(&zero));

  HFullTimeTreeCell y2000("x", 2000, 1, 2, 3, 4, 5), y2256("y", 2256, 1, 2, 3, 4, 5), later("z", 2000, 1, 2, 3, 4, 6);
  EXPECT_FALSE(y2000.IsGreater(&y2256));  // only the year's low byte is kept
  EXPECT_FALSE(y2256.IsGreater(&y2000));
  EXPECT_TRUE(later.IsGreater(&y2000));
  HDateTreeCell d1("d", 24, 12, 31), d2("d", 25, 1, 1);
  EXPECT_TRUE(d2.IsGreater(&d1));
  HTimeTreeCell t1("t", 9, 59, 59), t2("t", 10, 0, 0);
  EXPECT_TRUE(t2.IsGreater(&t1));
  EXPECT_FALSE(t1.IsGreater(&t2));
  HTreeCell lower("apple"), upper("BANANA");
  EXPECT_TRUE(upper.IsGreater(&lower));  // letters compare without case

  EXPECT_EQ(a->GetText(1), nullptr);  // no cells: nothing beyond column 0
  a->AddCell(new HIntTreeCell(7));
  EXPECT_STREQ(a->GetText(1), "7");
  EXPECT_EQ(a->GetText(2), nullptr);
}

TEST_F(NodeTreeTest, TheVisibleOrderFollowsExpansionAndTheHiddenRoot) {
  EXPECT_EQ(Rows(), "root a b c ");
  a2x->Reveal();  // expands every ancestor
  EXPECT_TRUE(a->IsExpanded());
  EXPECT_TRUE(a2->IsExpanded());
  EXPECT_EQ(Rows(), "root a a1 a2 a2x b c ");
  EXPECT_EQ(view->CountVisibleRows(), 7);
  EXPECT_EQ(TextOf(view->PrevVisibleNode(b)), "a2x");
  EXPECT_EQ(view->PrevVisibleNode(root), nullptr);
  EXPECT_EQ(view->NextVisibleNode(c), nullptr);  // no wrap back to the root
  a->SetExpanded(false);
  EXPECT_EQ(Rows(), "root a b c ");
  EXPECT_EQ(a2x->GetLevel(), 3);

  root->SetExpanded(false);
  view->SetShowRoot(false);  // hiding the root expands it: its children are the first rows
  EXPECT_TRUE(root->IsExpanded());
  EXPECT_EQ(TextOf(view->GetTopNode()), "a");
  EXPECT_EQ(Rows(), "a b c ");
  EXPECT_EQ(view->PrevVisibleNode(a), nullptr);
  EXPECT_EQ(view->CountVisibleRows(), 3);
  EXPECT_EQ(a2x->GetLevel(), 2);
  EXPECT_EQ(a->GetIndent(), 0);
  view->SetShowRoot(true);
  EXPECT_EQ(view->GetTopNode(), root);

  HTreeView empty(Screen(), 0x7301, 0, 0, 100, 100);
  empty.SetShowRoot(false);
  empty.SetRootNode(new HTreeNode(nullptr, "alone"));
  EXPECT_TRUE(empty.IsEmpty());
}

TEST_F(NodeTreeTest, SortingTurnsRoundOnEachClickAndSortsEveryLevel) {
  // Texts and a number column that orders them differently.
  const std::vector<std::pair<HTreeNode*, int32_t>> values = {{a, 3}, {b, 1}, {c, 2}, {a1, 5}, {a2, 4}};
  for (auto [n, v] : values) n->AddCell(new HIntTreeCell(v));
  b->SetSelectedFlag(true);
  EXPECT_EQ(view->SortByColumn(0, 0, 0), 1);
  EXPECT_EQ(Children(root), "a b c ");
  EXPECT_EQ(view->SortByColumn(0, 0, 0), -1);
  EXPECT_EQ(Children(root), "c b a ");
  EXPECT_EQ(Children(a), "a2 a1 ");  // a collapsed level too
  EXPECT_EQ(view->SortByColumn(1, 0, 0), 1);
  EXPECT_EQ(Children(root), "b c a ");
  EXPECT_EQ(Children(a), "a2 a1 ");
  EXPECT_FALSE(a->IsExpanded());
  EXPECT_EQ(view->GetSelectedNode(), b);
  EXPECT_EQ(view->CountNodes(), 7);
  view->SetSortable(false);
  EXPECT_EQ(view->SortByColumn(1, 0, 0), 0);
}

TEST_F(NodeTreeTest, ASortMailSortsOnlyTheViewThatShowsTheNode) {
  HTreeView other(Screen(), 0x7302, 0, 0, 100, 100);
  auto* otherRoot = new HTreeNode(nullptr, "other", nullptr, true);
  for (const char* t : {"z", "y", "x"}) new HTreeNode(otherRoot, t);
  other.SetRootNode(otherRoot);
  view->SortByColumn(0, 0, 0);
  view->SortByColumn(0, 0, 0);  // this view descends, the other ascends
  other.SortByColumn(0, 0, 0);
  new HTreeNode(root, "d");
  new HTreeNode(otherRoot, "0");
  App()->PublishMail(42, 0, reinterpret_cast<intptr_t>(otherRoot));
  EXPECT_EQ(Children(otherRoot), "0 x y z ");
  EXPECT_EQ(Children(root), "c b a d ");  // another tree's node: left alone
  App()->PublishMail(42, 0, reinterpret_cast<intptr_t>(root));
  EXPECT_EQ(Children(root), "d c b a ");
}

TEST_F(NodeTreeTest, DeletedNodesAreForgottenByTheView) {
  a2x->Reveal();
  view->SetScrollOffsets(0, 0);
  a2->SetSelectedFlag(true);
  view->SetSelectedNodeField(a2);
  EXPECT_EQ(view->GetSelectedNode(), a2);
  view->DeleteSelectedNode();  // its subtree with it
  EXPECT_EQ(view->GetSelectedNode(), nullptr);
  EXPECT_EQ(view->CountNodes(), 5);
  EXPECT_EQ(Rows(), "root a a1 b c ");
  view->DeleteNode(root);
  EXPECT_EQ(view->GetRootNode(), nullptr);
  EXPECT_TRUE(view->IsEmpty());
  EXPECT_EQ(view->CountNodes(), 0);
}

// A long list in a view made by the control factory, inside its scroll view.
class NodeTreeScrollTest : public WidgetHarness {
 protected:
  NodeTreeScrollTest() {
    view = dynamic_cast<HTreeView*>(
        HCtrlAbstractFactory::GetFactory(0)->CreateByKind(Screen(), 0x7310, 100, 100, 300, 200, 46));
    root = new HTreeNode(nullptr, "root", nullptr, true);
    for (int i = 0; i < 30; ++i) {
      char text[8];
      std::snprintf(text, sizeof text, "n%02d", 29 - i);  // reverse order, for sorting
      nodes.push_back(new HTreeNode(root, text));
    }
    if (view) view->SetRootNode(root);
  }
  ~NodeTreeScrollTest() override {
    if (view) delete view->GetParent()->GetParent();
  }
  int32_t Row(HTreeNode* n) {  // counted from the root's row
    int32_t r = 0;
    for (HTreeNode* x = root; x && x != n; x = view->NextVisibleNode(x)) ++r;
    return r;
  }
  // Rows that fit the view port below the border.
  int32_t Fitting() {
    return (dynamic_cast<HGraphObject*>(view->GetParent())->GetHeight() - view->GetBorderWidth()) /
           view->GetRowHeight();
  }
  HTreeView* view;
  HTreeNode* root;
  std::vector<HTreeNode*> nodes;
};

TEST_F(NodeTreeScrollTest, TheTopRowNeverLeavesEmptyRowsBelowTheLast) {
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->GetKind(), 46);
  ASSERT_GT(view->GetRowHeight(), 0);
  ASSERT_LT(Fitting(), 31);
  view->SetTopNode(nodes.back());
  EXPECT_EQ(Row(nodes.back()) - Row(view->GetTopNode()) + 1, Fitting());
  EXPECT_EQ(view->GetVOffset(), Row(view->GetTopNode()) * view->GetRowHeight());

  view->SetTopNode(root);
  EXPECT_EQ(view->GetTopNode(), root);
  EXPECT_TRUE(view->EnsureVisible(nodes[20]));
  EXPECT_EQ(Row(nodes[20]) - Row(view->GetTopNode()), view->GetHeight() / view->GetRowHeight() - 1);
  EXPECT_FALSE(view->EnsureVisible(view->GetTopNode()));
  EXPECT_TRUE(view->EnsureVisible(nodes[1]));
  EXPECT_EQ(view->GetTopNode(), nodes[1]);

  // A tree that fits the view port shows from its first row.
  for (size_t i = 5; i < nodes.size(); ++i) view->DeleteNode(nodes[i]);
  view->SetTopNode(nodes[4]);
  EXPECT_EQ(view->GetTopNode(), root);
}

TEST_F(NodeTreeScrollTest, ScrollOffsetsPickTheTopRowAndSortingKeepsIt) {
  ASSERT_NE(view, nullptr);
  const int32_t rh = view->GetRowHeight();
  view->SetScrollOffsets(-5, 4 * rh);
  EXPECT_EQ(view->GetHOffset(), 0);
  EXPECT_EQ(view->GetTopNode(), nodes[3]);  // the row below the root counts first
  EXPECT_EQ(view->GetVOffset(), 4 * rh);
  EXPECT_EQ(view->SortByColumn(0, 0, 0), 1);
  EXPECT_EQ(view->GetVOffset(), 4 * rh);
  EXPECT_STREQ(view->GetTopNode()->GetText(), "n03");
}

TEST_F(NodeTreeScrollTest, ColumnsPutAHeaderAboveTheViewPortOnce) {
  ASSERT_NE(view, nullptr);
  auto* port = dynamic_cast<HGraphObject*>(view->GetParent());
  const int32_t total = port->GetHeight();
  const int16_t widths[] = {120, 60};
  const char* const texts[] = {"Name", "Size"};
  view->SetColumns(2, widths, texts);
  ASSERT_NE(view->GetHeader(), nullptr);
  EXPECT_TRUE(view->HasHeader());
  EXPECT_EQ(view->GetContentWidth(), 180);
  EXPECT_EQ(port->GetHeight() + view->GetReservedHeight(), total);
  view->SetColumns(2, widths, texts);  // the first header's height comes back first
  EXPECT_EQ(port->GetHeight() + view->GetReservedHeight(), total);
  view->OnColumnResized(0, 1, 90);
  EXPECT_EQ(view->GetContentWidth(), 210);
  view->SetColumns(0, widths, texts);
  EXPECT_EQ(view->GetColumnWidth(1), 90);
}

TEST_F(NodeTreeTest, ASubtreeExpandsAndCollapsesAsAWhole) {
  view->SetSubtreeExpanded(a, true);
  EXPECT_TRUE(a->IsExpanded());
  EXPECT_TRUE(a2->IsExpanded());
  EXPECT_TRUE(a2x->IsExpanded());
  EXPECT_FALSE(b->IsExpanded());  // a sibling is not part of it
  EXPECT_EQ(Rows(), "root a a1 a2 a2x b c ");
  view->SetSubtreeExpanded(root, false);
  EXPECT_FALSE(root->IsExpanded());
  EXPECT_FALSE(a2->IsExpanded());
  EXPECT_FALSE(c->IsExpanded());
  EXPECT_EQ(Rows(), "root ");
}

}  // namespace

namespace {

TEST_F(NodeTreeTest, PresetNodesCopyTheirFunctionItemsAddressing) {
  HFuncItem item;
  item.Set(0x7F01, 6, 0, 0x55, 0x4321, 0x99, 7, 0x1234, "Preset", 0, "", 0);
  GetFuncItemCatalog().AddItem(item);
  auto* known = AddPresetNode(a, "known", 0x8123);
  EXPECT_EQ(known->GetParent(), a);
  EXPECT_EQ(known->GetView(), view);
  EXPECT_EQ(known->GetValue(), 0x8123);
  EXPECT_STREQ(known->GetClassName(), "HTreeNode");  // checks pass through it as through any node
  known->SetFunction(0x7F01);
  EXPECT_EQ((std::vector<int32_t>{known->GetFunctionId(), known->GetReceiverId(), known->GetMailId(),
                                  known->GetItemValue(), known->GetParamHigh()}),
            (std::vector<int32_t>{0x7F01, 0x55, 0x4321, 0x99, 0x12}));
  known->SetFunction(0x7F02);  // unknown: only the id changes
  EXPECT_EQ((std::vector<int32_t>{known->GetFunctionId(), known->GetReceiverId(), known->GetMailId(),
                                  known->GetItemValue(), known->GetParamHigh()}),
            (std::vector<int32_t>{0x7F02, 0x55, 0x4321, 0x99, 0x12}));
  GetFuncItemCatalog().RemoveItem(0x7F01);

  auto* loose = new HTreeNode(nullptr, "loose");
  EXPECT_EQ(AddPresetNode(loose, "kept", 1)->GetParent(), loose);  // no view: still attached
  delete loose;

  // A chain hangs each new node under the previous one.
  HTreeNode* chain = nullptr;
  HTreeNodeForPreset* first = AppendPresetChain(c, "first", chain);
  HTreeNodeForPreset* second = AppendPresetChain(c, "second", chain);
  EXPECT_TRUE(c->IsExpanded());
  EXPECT_EQ(first->GetParent(), c);
  EXPECT_EQ(second->GetParent(), first);
  EXPECT_EQ(chain, second);
}

TEST_F(NodeTreeTest, OnlyAnExpandedNodeWithChildrenShowsTheOpenStudyIcon) {
  struct Case {
    HTreeNode* node;
    bool expand;
    const char* picture;
  };
  for (const Case& k : {Case{a, false, "studyiconclosed"}, Case{b, true, "studyiconclosed"},
                        Case{a1, false, "studyiconclosed"}, Case{a, true, "studyiconopn"}}) {
    k.node->SetExpanded(k.expand);
    UpdateStudyIcon(k.node);
    EXPECT_STREQ(k.node->GetPictureName(), k.picture) << k.node->GetText();
    EXPECT_EQ(k.node->GetPictureValue(), 0x00051428u);
  }
  UpdateStudyIcon(nullptr);
}

}  // namespace
