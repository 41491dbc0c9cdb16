// The tree model, its selections and a list view over it under long random
// runs of inserts, removals, sorts, value changes, selections, edits and
// clears, checked after every change mail by the model tester. Seeded and
// bounded, so that a failure repeats and the run stays short under the
// sanitizers.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "ModelTester.h"
#include "WidgetHarness.h"
#include "zivudid/framework/commontool/HDateTime.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HItemDelegate.h"
#include "zivudid/framework/widgets/HItemSelectionModel.h"
#include "zivudid/framework/widgets/HNewListView.h"
#include "zivudid/framework/widgets/HNewTreeView.h"
#include "zivudid/framework/widgets/HHeaderView.h"
#include "zivudid/framework/widgets/HTableHeader.h"
#include "zivudid/framework/widgets/HTableView.h"
#include "zivudid/framework/widgets/HTreeModel.h"

namespace {

class ModelConsistencyTest : public WidgetHarness {
 protected:
  HNewListView* MakeList(int32_t id) {
    auto* view = dynamic_cast<HNewListView*>(
        HCtrlAbstractFactory::GetFactory(0)->CreateByKind(Screen(), id, 100, 100, 300, 200, 48));
    if (!view) return nullptr;
    view->SetModel(model);
    view->SetModelColumn(0);
    view->SetItemDelegate(new HItemDelegate);
    dynamic_cast<HGraphObject*>(view->GetParent()->GetParent())->Show();
    return view;
  }

  void Build() {
    model = new HTreeModel(Screen());
    model->SetHeaderData(2, 0, HVariant("third"), ROLE_DISPLAY);  // three columns
    // Mails reach the newest subscriber first: the tester comes before the
    // views, so that it checks what they made of each change.
    tester = new ModelTester(model);
    list = MakeList(0x7100);
    ASSERT_NE(list, nullptr);
    // A second view of the same model: every view must see every change.
    second = MakeList(0x7101);
    ASSERT_NE(second, nullptr);
    other = second->GetSelectionModel();
    tester->Watch(list->GetSelectionModel());
    tester->Watch(other);
    tree = dynamic_cast<HNewTreeView*>(
        HCtrlAbstractFactory::GetFactory(0)->CreateByKind(Screen(), 0x7102, 420, 100, 300, 200, 47));
    ASSERT_NE(tree, nullptr);
    tree->SetModel(model);
    tree->SetRootIndex(HModelIndex());
    tree->SetItemDelegate(new HItemDelegate);
    tree->SetSelectionMode(3);
    dynamic_cast<HGraphObject*>(tree->GetParent()->GetParent())->Show();
    tester->Watch(tree->GetSelectionModel());
    table = dynamic_cast<HTableView*>(
        HCtrlAbstractFactory::GetFactory(0)->CreateByKind(Screen(), 0x7103, 100, 320, 300, 150, 10));
    ASSERT_NE(table, nullptr);
    table->SetModel(model);
    table->SetRootIndex(HModelIndex());
    table->CreateHeader(0, 30);
    dynamic_cast<HGraphObject*>(table->GetParent()->GetParent())->Show();
    tester->Watch(table->GetSelectionModel());
  }
  ~ModelConsistencyTest() override { delete tester; }

  int32_t Pick(int32_t low, int32_t high) { return std::uniform_int_distribution<int32_t>(low, high)(rng); }

  // Every row of the model, column 0, depth first; the invalid index for
  // the top level first.
  std::vector<HModelIndex> Parents() {
    std::vector<HModelIndex> out{HModelIndex()};
    for (size_t i = 0; i < out.size(); ++i)
      for (int32_t r = 0; r < model->RowCount(out[i]); ++r) out.push_back(model->Index(r, 0, out[i]));
    return out;
  }

  HVariant RandomValue() {
    HVariant v;
    const HDate date(HDate::kFirstDay + Pick(0, 3));
    const HTime time(Pick(0, 3) * 1000);
    const HDateTime dt(date, time);
    switch (Pick(0, 8)) {
      case 0: v.SetText(std::string(1, static_cast<char>('a' + Pick(0, 4))).c_str()); break;
      case 1: v.SetText2(Pick(0, 1) ? "B" : "b"); break;
      case 2: v.SetInt(Pick(-3, 3)); break;
      case 3: v.SetBool(Pick(0, 1) != 0); break;
      case 4: v = HVariant(&date); break;
      case 5: v = HVariant(&time); break;
      case 6: v.SetDateTime(&dt, 0); break;
      case 7: v.SetThumbnailName(Pick(0, 1) ? "x.MFR" : nullptr); break;
      default: break;  // empty: the cell keeps no value
    }
    return v;
  }

  void Step() {
    const std::vector<HModelIndex> parents = Parents();
    const HModelIndex parent = parents[static_cast<size_t>(Pick(0, static_cast<int32_t>(parents.size()) - 1))];
    const int32_t rows = model->RowCount(parent), columns = model->ColumnCount(parent);
    switch (Pick(0, 13)) {
      case 0:
      case 1: {
        const int32_t at = Pick(0, rows), count = Pick(1, 3);
        ASSERT_TRUE(model->InsertRows(at, count, parent));
        for (int32_t r = at; r < at + count; ++r)
          for (int32_t c = 0; c < columns; ++c)
            if (Pick(0, 3)) model->SetData(model->Index(r, c, parent), RandomValue(), ROLE_DISPLAY, Pick(0, 1) != 0);
        break;
      }
      case 2:
      case 3:
        if (rows > 0) {
          const int32_t first = Pick(0, rows - 1);
          ASSERT_TRUE(model->RemoveRows(first, Pick(1, std::min(3, rows - first)), parent));
        }
        break;
      case 4: {
        const int32_t column = Pick(-1, columns), order = Pick(-1, 1);
        const bool valid = column >= 0 && column < columns && order != 0;
        if (valid) tester->ExpectSort(column, order);
        EXPECT_EQ(model->Sort(column, order), valid);
        break;
      }
      case 5:
        if (rows > 0) model->SetData(model->Index(Pick(0, rows - 1), Pick(0, columns - 1), parent), RandomValue(),
                                     ROLE_DISPLAY, true);
        break;
      case 6:
        if (rows > 0) {
          static const uint32_t kFlags[] = {1, 2, 3, 4, 8, 0x23, 0x24, 0x28, 0x42};
          const int32_t top = Pick(0, rows - 1), bottom = Pick(top, rows - 1);
          const HItemSelectionRange range(model->Index(top, Pick(0, columns - 1), parent),
                                          model->Index(bottom, columns - 1, parent));
          (Pick(0, 1) ? list->GetSelectionModel() : other)->Select(range, kFlags[Pick(0, 8)]);
        }
        break;
      case 7: {
        const int32_t top = model->RowCount(HModelIndex());
        if (top == 0) break;
        const int32_t row = Pick(0, top - 1);
        if (Pick(0, 1)) {
          list->Edit(model->Index(row, 0, HModelIndex()));
          if (auto* editor = list->GetEditor()) editor->SetText(Pick(0, 1) ? "7" : "q");
        } else {
          list->CommitEditor();
        }
        break;
      }
      case 8: {
        const int32_t top = model->RowCount(HModelIndex());
        static const int32_t kModifiers[] = {0, 1, 4};
        list->ClickRow(Pick(-1, top), kModifiers[Pick(0, 2)]);
        if (Pick(0, 3) == 0 && top > 0) list->SetRowHidden(Pick(0, top - 1), Pick(0, 1) != 0);
        if (Pick(0, 1)) list->KeyDown(0);
        break;
      }
      case 9:
        if (Pick(0, 9) == 0) model->Clear();
        break;
      case 10:
        if (Pick(0, 9) == 0) model->InsertColumns(Pick(0, columns), 1, HModelIndex());
        break;
      case 11: TreeStep(); break;
      case 12: TableStep(); break;
      default:
        if (Pick(0, 4) == 0) Settle();
        break;
    }
  }

  // What a user and the screens do to the tree view: open and close rows,
  // hide and show them, click, step, select all, sort by a column.
  void TreeStep() {
    const int32_t rows = tree->RowCount();
    const int32_t row = Pick(-1, rows);
    switch (Pick(0, 7)) {
      case 0: tree->ToggleExpanded(row); break;
      case 1: {
        const HModelIndex index = tree->IndexOfRow(row);
        if (index.IsValid()) tree->SetIndexHidden(model->Index(index.Row(), 0, index.Parent()), Pick(0, 1) != 0, true);
        break;
      }
      case 2: {
        static const int32_t kModifiers[] = {0, 1, 4};
        tree->SetSelectionMode(Pick(0, 3));
        // One pick after the other, so that every compiler draws the same run.
        const int32_t x = Pick(0, 299), y = Pick(0, 199), modifier = kModifiers[Pick(0, 2)];
        HMessage click = PointerMail(0x4031, tree->GetX() + x, tree->GetY() + y, modifier);
        tree->OnLButtonDown(click);
        break;
      }
      case 3: (Pick(0, 1) ? tree->KeyDown(0) : tree->KeyRight(0)); break;
      case 4: (Pick(0, 1) ? tree->KeyUp(0) : tree->KeyLeft(0)); break;
      case 5:
        tree->SelectAll(Pick(0, 1) != 0);
        EXPECT_LE(tree->SelectedRowCount(), tree->RowCount());
        break;
      case 6: {
        const bool up = Pick(0, 1) != 0;
        const int32_t count = Pick(0, 3);
        tree->SetHoverRow(row);
        tree->MoveHover(up, count);
        break;
      }
      default: {
        const int32_t column = Pick(0, model->ColumnCount(HModelIndex()) - 1);
        tester->ExpectSort(column, tree->GetSortOrder() == 1 ? -1 : 1);
        tree->ToggleSort(column);
        break;
      }
    }
  }

  // What a user and the worksheets do to the table: click cells, move with
  // keys, merge cells, hide rows, sort by a head button.
  void TableStep() {
    const int32_t rows = table->VisibleRowCount();
    switch (Pick(0, 5)) {
      case 0: {
        static const int32_t kModifiers[] = {0, 1, 4};
        table->SetSelectionMode(Pick(0, 3));
        // One pick after the other, so that every compiler draws the same run.
        const int32_t x = Pick(0, 299), y = Pick(0, 149), modifier = kModifiers[Pick(0, 2)];
        HMessage click = PointerMail(0x4031, table->GetX() + x, table->GetY() + y, modifier);
        table->OnLButtonDown(click);
        break;
      }
      case 1: {
        using Key = bool (HTableView::*)(int32_t);
        static const Key kKeys[] = {&HTableView::KeyUp,  &HTableView::KeyDown,  &HTableView::KeyLeft,
                                    &HTableView::KeyRight, &HTableView::KeyTab, &HTableView::KeyHome,
                                    &HTableView::KeyEnd, &HTableView::KeyEnter};
        (table->*kKeys[Pick(0, 7)])(Pick(0, 3) == 0 ? 1 : 0);
        break;
      }
      case 2: {
        const int32_t row = Pick(0, std::max(rows, 1)), column = Pick(0, 3), down = Pick(1, 2), across = Pick(1, 2);
        table->SetSpan(row, column, down, across);
        break;
      }
      case 3:
        if (rows > 0) {
          const int32_t row = Pick(0, rows - 1);
          table->GetVerticalHeader()->SetSectionHidden(row, Pick(0, 1) != 0);
        }
        break;
      case 4:
        if (rows > 0) table->SetCurrentAndSelect(model->Index(Pick(0, rows - 1), 0, HModelIndex()), 3, true);
        break;
      default:
        if (HHeader* top = table->GetTopHeader(); top && !top->Buttons().empty()) {
          const int32_t c = Pick(0, static_cast<int32_t>(top->Buttons().size()) - 1);
          if (c < model->ColumnCount(HModelIndex())) {
            tester->ExpectSort(table->GetHorizontalHeader()->LogicalIndex(c), top->SortOrderOf(c) == 1 ? -1 : 1);
            HChildMessage click{0x8000 + c, 4, 0, 0, 0};
            top->OnChildMail(click);
          }
        }
        break;
    }
  }

  void CheckView() {
    const int32_t rows = list->ModelRowCount();
    for (int32_t row : {list->GetCurrentRow(), list->GetHoverRow(), list->GetAnchorRow()}) {
      EXPECT_GE(row, -1);
      EXPECT_LT(row, std::max(rows, 1) + 3);  // rows stay near the model; never garbage
    }
    if (list->GetEditor()) {
      EXPECT_TRUE(list->GetEditingIndex().IsValid());
    }
    CheckTreeViewRows(*tree, "the tree view");
    // The table's row store and current cell follow the model's rows.
    EXPECT_EQ(table->GetVerticalHeader()->Count(), table->VisibleRowCount());
    if (table->CurrentIndex().IsValid()) {
      EXPECT_LT(table->CurrentIndex().Row(), table->VisibleRowCount());
    }
  }

  std::mt19937 rng;
  HTreeModel* model = nullptr;
  HNewListView* list = nullptr;
  HNewListView* second = nullptr;
  HItemSelectionModel* other = nullptr;
  HNewTreeView* tree = nullptr;
  HTableView* table = nullptr;
  ModelTester* tester = nullptr;
};

TEST_F(ModelConsistencyTest, RandomChangesKeepModelSelectionsAndViewConsistent) {
  for (uint32_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    rng.seed(seed);
    Build();
    for (int32_t i = 0; i < 250 && !HasFatalFailure(); ++i) {
      Step();
      tester->CheckAll("after a step");
      CheckView();
    }
    EXPECT_GT(tester->MailCount(), 200);  // the run did change the model
    // The model goes in the middle of an edit: the view forgets it and the
    // editor closes without writing to it.
    if (model->RowCount(HModelIndex()) == 0) model->InsertRows(0, 1, HModelIndex());
    ASSERT_TRUE(list->Edit(model->Index(0, 0, HModelIndex())));
    delete model;
    EXPECT_FALSE(tester->ModelAlive());
    EXPECT_EQ(list->GetModel(), nullptr);
    EXPECT_EQ(list->GetEditor(), nullptr);
    EXPECT_TRUE(list->GetSelectionModel()->Selection().empty());
    delete tester;
    tester = nullptr;
    EXPECT_TRUE(other->Selection().empty());
    EXPECT_EQ(tree->GetModel(), nullptr);
    delete list->GetParent()->GetParent();
    delete second->GetParent()->GetParent();
    delete tree->GetParent()->GetParent();
    delete table->GetParent()->GetParent();
    Settle();
  }
}

}  // namespace
