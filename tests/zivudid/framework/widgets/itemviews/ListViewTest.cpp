// The list view over a tree model on the headless desktop: it shows rows,
// scrolls to the current one, selects by pointer and edits cells in place.
#include <gtest/gtest.h>

#include <string>

#include "WidgetHarness.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HItemDelegate.h"
#include "zivudid/framework/widgets/HItemSelectionModel.h"
#include "zivudid/framework/widgets/HNewListView.h"
#include "zivudid/framework/widgets/HTreeModel.h"

namespace {

class ListViewTest : public WidgetHarness {
 protected:
  ListViewTest() {
    model = new HTreeModel(Screen());
    model->SetHeaderData(0, 0, HVariant("value"), ROLE_DISPLAY);  // one column
    model->InsertRows(0, 40, HModelIndex());
    for (int32_t r = 0; r < 40; ++r) {
      HVariant v;
      v.SetInt(r * 10);
      model->SetData(model->Index(r, 0, HModelIndex()), v, ROLE_DISPLAY, false);
    }
    list = MakeList(0x7200);
  }
  ~ListViewTest() override {
    for (HNewListView* v : {list, second})
      if (v) delete v->GetParent()->GetParent();
    delete model;
  }
  HNewListView* MakeList(int32_t id) {
    auto* view = dynamic_cast<HNewListView*>(
        HCtrlAbstractFactory::GetFactory(0)->CreateByKind(Screen(), id, 100, 100, 300, 200, 48));
    EXPECT_NE(view, nullptr);
    view->SetModel(model);
    view->SetModelColumn(0);
    view->SetItemDelegate(new HItemDelegate);
    dynamic_cast<HGraphObject*>(view->GetParent()->GetParent())->Show();
    Settle();
    return view;
  }
  // The screen point inside a row, as the user would click it.
  void ClickRow(int32_t row) {
    HRect r;
    list->VisualRect(r, model->Index(row, 0, HModelIndex()));
    Click(list->GetX() + r.left + 3, list->GetY() + r.top + 2);
  }
  bool RowFullyShown(int32_t row) {
    HRect r;
    list->VisualRect(r, model->Index(row, 0, HModelIndex()));
    return r.top >= 0 && r.bottom <= list->GetHeight();
  }
  int32_t Value(int32_t row) {
    HVariant v;
    model->Data(model->Index(row, 0, HModelIndex()), v, ROLE_DISPLAY);
    EXPECT_EQ(v.Kind(), VariantInt);
    return static_cast<int32_t>(v.Value());
  }

  HTreeModel* model = nullptr;
  HNewListView* list = nullptr;
  HNewListView* second = nullptr;
};

TEST_F(ListViewTest, ClicksSelectRowsAndKeysScrollTheCurrentRowIntoView) {
  EXPECT_EQ(list->ModelRowCount(), 40);
  EXPECT_TRUE(RowFullyShown(0));
  EXPECT_FALSE(RowFullyShown(39));
  ClickRow(2);
  EXPECT_TRUE(list->IsRowSelected(2));
  EXPECT_EQ(list->GetCurrentRow(), 2);
  ClickRow(4);
  EXPECT_FALSE(list->IsRowSelected(2));  // a plain click replaces the selection
  EXPECT_TRUE(list->IsRowSelected(4));

  for (int32_t i = 0; i < 35; ++i) list->KeyDown(0);
  EXPECT_EQ(list->GetCurrentRow(), 39);
  EXPECT_GT(list->GetVOffset(), 0);
  EXPECT_TRUE(RowFullyShown(39));
  EXPECT_FALSE(RowFullyShown(0));
  list->KeyDown(0);  // the last row stays current
  EXPECT_EQ(list->GetCurrentRow(), 39);
  for (int32_t i = 0; i < 39; ++i) list->KeyUp(0);
  EXPECT_EQ(list->GetCurrentRow(), 0);
  EXPECT_EQ(list->GetVOffset(), 0);
}

TEST_F(ListViewTest, ShowsTheRowsInViewWithTheCurrentSelectedRow) {
  for (int32_t r = 0; r < 40; ++r)
    model->SetData(model->Index(r, 0, HModelIndex()), HVariant(("Study " + std::to_string(r)).c_str()),
                   ROLE_DISPLAY, true);
  list->SelectRow(3, true, true);
  Settle();
  ExpectGolden("listview.png", HRect(100, 100, 400, 300));
  for (int32_t i = 0; i < 30; ++i) list->KeyDown(0);
  Settle();
  ExpectGolden("listview_scrolled.png", HRect(100, 100, 400, 300));
}

TEST_F(ListViewTest, EditsAreWrittenBackInTheCellsKindAndDroppedWithTheirRow) {
  const HModelIndex row3 = model->Index(3, 0, HModelIndex());
  ASSERT_TRUE(list->Edit(row3));
  ASSERT_NE(list->GetEditor(), nullptr);
  EXPECT_STREQ(list->GetEditor()->GetText(), "30");
  list->GetEditor()->SetText("77");
  list->CommitEditor();
  EXPECT_EQ(list->GetEditor(), nullptr);
  EXPECT_EQ(Value(3), 77);

  ASSERT_TRUE(list->Edit(row3));
  list->GetEditor()->SetText("seven");  // not a number: the cell keeps its value
  list->CommitEditor();
  EXPECT_EQ(Value(3), 77);

  // Rows above the edited one go: the edit follows its row.
  ASSERT_TRUE(list->Edit(model->Index(5, 0, HModelIndex())));
  model->RemoveRows(0, 2, HModelIndex());
  EXPECT_EQ(list->GetEditingIndex().Row(), 3);
  list->GetEditor()->SetText("1");
  list->CommitEditor();
  EXPECT_EQ(Value(3), 1);

  // The edited row itself goes: the editor closes and writes nothing.
  ASSERT_TRUE(list->Edit(model->Index(4, 0, HModelIndex())));
  list->GetEditor()->SetText("5");
  model->RemoveRows(3, 2, HModelIndex());
  EXPECT_EQ(list->GetEditor(), nullptr);
  EXPECT_FALSE(list->GetEditingIndex().IsValid());

  // The model empties in the middle of an edit: nothing is written.
  ASSERT_TRUE(list->Edit(model->Index(0, 0, HModelIndex())));
  list->GetEditor()->SetText("9");
  model->Clear();
  EXPECT_EQ(list->GetEditor(), nullptr);
  list->CommitEditor();
  EXPECT_EQ(model->RowCount(HModelIndex()), 0);
  Settle();
}

TEST_F(ListViewTest, EveryViewOfAModelFollowsARemoval) {
  second = MakeList(0x7201);
  list->SelectRow(6, true, true);
  second->SelectRow(7, true, true);
  model->RemoveRows(1, 2, HModelIndex());
  ASSERT_EQ(list->GetSelectionModel()->Selection().size(), 1u);
  ASSERT_EQ(second->GetSelectionModel()->Selection().size(), 1u);
  EXPECT_EQ(list->GetSelectionModel()->Selection()[0].Row(), 4);
  EXPECT_EQ(second->GetSelectionModel()->Selection()[0].Row(), 5);
  EXPECT_TRUE(list->IsRowSelected(4));
  // Removing the selected row empties the selection before the row is gone.
  model->RemoveRows(4, 1, HModelIndex());
  EXPECT_TRUE(list->GetSelectionModel()->Selection().empty());
  EXPECT_EQ(second->GetSelectionModel()->Selection()[0].Row(), 4);
}

}  // namespace
