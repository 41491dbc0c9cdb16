// Menu specs and cascading menus: pages with their switchers, rows and
// columns, the current row's navigation and turning the page by its row.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "WidgetHarness.h"
#include "zivudid/framework/arch/HParamToStr.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "src/kernel/HResManager.h"
#include "zivudid/framework/widgets/HMenu.h"
#include "zivudid/framework/widgets/HMenuCmdSelectable.h"
#include "zivudid/framework/widgets/HMenuResManager.h"
#include "zivudid/framework/widgets/HMenuSpecs.h"

namespace {

class MenuTest : public WidgetHarness {
 protected:
  MenuTest() {
    AddFunctionItems(100, 20);
    AddFunctionItems(200, 1);
  }
  // A menu of n command rows (function ids 100, 101, ...), shown on the
  // system layer.
  HCascadingMenu* Build(int32_t n, int32_t rows, int32_t columns = 1) {
    spec = std::make_unique<HCascadingMenuSpec>(nullptr, rows);
    spec->SetColumns(columns);
    for (int32_t i = 0; i < n; ++i) spec->AddElement(new HMenuCustomCmdItemSpec(100 + i, "row"));
    auto* menu = static_cast<HCascadingMenu*>(spec->CreateElement());
    menu->SetParent(SystemLayer());
    menu->SetGeometry(0, 0, 200, -1);
    menu->SetActive(true);
    menu->Show();
    return menu;
  }
  std::unique_ptr<HCascadingMenuSpec> spec;
};

TEST_F(MenuTest, ASwitcherRowFramesThePageOnlyWhenTheChildrenDoNotFit) {
  struct Case {
    int32_t children;
    bool switchers;
  } const cases[] = {{4, false}, {5, true}, {0, false}};
  for (const Case& c : cases) {
    HCascadingMenu* menu = Build(c.children, 4);
    const auto& e = menu->Elements();
    ASSERT_EQ(e.size(), static_cast<size_t>(std::min(c.children, 4) + (c.switchers ? 2 : 0))) << c.children;
    if (c.switchers) {
      // The first page offers only "next", above and below.
      for (HMenuElement* s : {e.front(), e.back()}) {
        auto* switcher = dynamic_cast<HMenuPageSwitcher*>(s);
        ASSERT_NE(switcher, nullptr);
        EXPECT_EQ(switcher->GetPrevious(), nullptr);
        EXPECT_NE(switcher->GetNext(), nullptr);
      }
      EXPECT_EQ(menu->GetRowCount(), 4);  // switchers are not counted rows
    }
    delete menu;
  }
}

TEST_F(MenuTest, TwoColumnsPairTheRowsAndAFullRowElementStandsAlone) {
  spec = std::make_unique<HCascadingMenuSpec>(nullptr, 10);
  spec->SetColumns(2);
  for (int32_t i = 0; i < 3; ++i) spec->AddElement(new HMenuCustomCmdItemSpec(100 + i, "row"));
  spec->AddElement(new HMenuSeparatorSpec);
  for (int32_t i = 3; i < 5; ++i) spec->AddElement(new HMenuCustomCmdItemSpec(100 + i, "row"));
  std::unique_ptr<HCascadingMenu> menu(static_cast<HCascadingMenu*>(spec->CreateElement()));
  menu->SetGeometry(0, 0, 200, -1);
  std::vector<int32_t> ys, xs;
  for (HMenuElement* e : menu->Elements()) {
    ys.push_back(e->GetY());
    xs.push_back(e->GetX());
  }
  const int32_t top = HLayoutInfoFile::Instance().GetValue("MUF_MENU_LAYER_HEADER_INDENT") + menu->GetBorderWidth();
  const int32_t h = HLayoutInfoFile::Instance().GetValue("MUF_MENU_ITEM_HEIGHT");
  // [1, 2], [3], separator, [4, 5]
  EXPECT_EQ(ys, (std::vector<int32_t>{top, top, top + h, top + 2 * h, top + 2 * h + 1, top + 2 * h + 1}));
  EXPECT_EQ(xs[0], xs[2]);
  EXPECT_GT(xs[1], xs[0]);
  EXPECT_EQ(xs[4], xs[0]);
  EXPECT_EQ(xs[5], xs[1]);
}

TEST_F(MenuTest, NavigationWrapsPastStaticAndDisabledRows) {
  spec = std::make_unique<HCascadingMenuSpec>(nullptr, 10);
  spec->AddElement(new HMenuStaticItemSpec("title"));
  for (int32_t i = 0; i < 4; ++i) spec->AddElement(new HMenuCustomCmdItemSpec(100 + i, "row"));
  auto* menu = static_cast<HCascadingMenu*>(spec->CreateElement());
  menu->SetParent(SystemLayer());
  menu->SetActive(true);
  const auto& nav = menu->Navigation();
  ASSERT_EQ(nav.size(), 5u);
  nav[1]->SetEnabled(false);
  EXPECT_EQ(menu->FirstDefaultItem(), nav[2]);
  menu->SetCurrentItem(nav[4]);
  EXPECT_TRUE(static_cast<HMenuItemElem*>(nav[4])->IsCurrent());
  menu->MoveCurrent(1, true, 1);
  EXPECT_EQ(menu->GetCurrentItem(), nav[2]);
  EXPECT_FALSE(static_cast<HMenuItemElem*>(nav[4])->IsCurrent());
  menu->MoveCurrent(-1, true, 2);
  EXPECT_EQ(menu->GetCurrentItem(), nav[3]);
  // A row of another menu is refused.
  HMenuStaticItem stranger(nullptr, -1);
  menu->SetCurrentItem(&stranger);
  EXPECT_EQ(menu->GetCurrentItem(), nav[3]);
  delete menu;
}

TEST_F(MenuTest, TheNextPageRowTurnsThePageAndTheCurrentRowMovesOntoIt) {
  HCascadingMenu* menu = Build(10, 4);
  menu->SetCurrentItem(menu->FirstNavigable(true));
  auto* next = static_cast<HMenuPageSwitcher*>(menu->Elements().back())->GetNext();
  ASSERT_NE(next, nullptr);
  Click(next->GetX() + next->GetWidth() / 2, next->GetY() + next->GetHeight() / 2);
  EXPECT_EQ(menu->GetFirst(), 4);
  auto* top = dynamic_cast<HMenuPageSwitcher*>(menu->Elements().front());
  ASSERT_NE(top, nullptr);
  EXPECT_NE(top->GetPrevious(), nullptr);
  EXPECT_NE(top->GetNext(), nullptr);
  ASSERT_NE(menu->GetCurrentItem(), nullptr);
  EXPECT_EQ(menu->GetCurrentItem()->GetFunctionId(), -10);  // the first row of the page is the page item
  // The last page offers no next page.
  menu->TurnPage(true);
  EXPECT_EQ(menu->GetFirst(), 8);
  menu->TurnPage(true);
  EXPECT_EQ(menu->GetFirst(), 8);
  EXPECT_EQ(static_cast<HMenuPageSwitcher*>(menu->Elements().back())->GetNext(), nullptr);
  delete menu;
}

TEST_F(MenuTest, SpecsCloneWithoutIdsFindByIdBelowThePackageAndPathToAFunction) {
  HCascadingMenuSpec root("root", 40);
  EXPECT_EQ(root.GetRows(), HLayoutInfoFile::Instance().GetValue("MUF_VisibleMenu_MaxNum"));
  root.SetId(7);
  root.SetSignColumn(1);
  auto* inner = new HCascadingMenuSpec("inner", 5);
  inner->AddElement(new HMenuCustomCmdItemSpec(300, "a"));
  inner->AddElement(new HMenuCustomCmdItemSpec(301, "b"));
  auto* first = new HMenuCustomCmdItemSpec(200, "x");
  first->SetId(9);
  root.AddElement(first);
  root.AddElement(inner);
  EXPECT_EQ(first->GetSignColumn(), 1);
  EXPECT_EQ(root.FindSpecById(7), nullptr);
  EXPECT_EQ(root.FindSpecById(9), first);
  std::unique_ptr<HCascadingMenuSpec> copy(root.Clone());
  EXPECT_EQ(copy->FindSpecById(9), nullptr);
  EXPECT_EQ(copy->GetChildCount(), 2);
  EXPECT_STREQ(copy->GetTitle(), "root");
  std::map<int32_t, int32_t> path;
  EXPECT_EQ(copy->FindFunctionPath(path, 301), 1);
  EXPECT_EQ(path, (std::map<int32_t, int32_t>{{0, 1}, {1, 1}}));
  path.clear();
  EXPECT_EQ(copy->FindFunctionPath(path, 999), -1);
  EXPECT_EQ(path[0], -1);
}

}  // namespace

namespace {

// Counts the published menu-changed mails (63): rows shown and the first.
class MenuChangeWatcher : public HObject {
 public:
  explicit MenuChangeWatcher(HObject* parent) : HObject(parent, HObject::AutoId{}) { SubscribeMail(63, -20); }
  void OnMail(HMessage& r) override {
    if (r.mailId == 63) seen.push_back({r.param, r.data});
  }
  std::vector<std::pair<uint16_t, intptr_t>> seen;
};

TEST_F(MenuTest, TheSystemMenuFollowsItsOwnerAndShowsAtHomeOnRequest) {
  auto* manager = dynamic_cast<HMenuResManager*>(FindObjectById(HMenuResManager::kId));
  ASSERT_NE(manager, nullptr);
  MenuChangeWatcher watcher(App());
  HObject a(App(), HObject::AutoId{}), b(App(), HObject::AutoId{});
  HMenuResApplicant first(&a), second(&b);
  HCascadingMenuSpec specA(nullptr, 4), specB(nullptr, 4);
  for (int32_t i = 0; i < 10; ++i) specA.AddElement(new HMenuCustomCmdItemSpec(100 + i, "a"));
  specB.AddElement(new HMenuCustomCmdItemSpec(200, "b"));
  first.ApplyAt(0, &specA, 1, RES_DEFAULT_PRIORITY);
  Settle();
  HCascadingMenu* menu = manager->GetMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->GetParent(), SystemLayer());
  EXPECT_FALSE(menu->IsShown());
  ASSERT_FALSE(watcher.seen.empty());
  EXPECT_EQ(watcher.seen.back(), (std::pair<uint16_t, intptr_t>{4, 100}));
  HObject asker(App(), HObject::AutoId{});
  asker.SendMail(HMenuResManager::kId, MENU_RES_SHOW, 0, 1);
  EXPECT_TRUE(menu->IsShown());
  EXPECT_EQ(asker.SendMail(HMenuResManager::kId, MENU_RES_IS_SHOWN, 0, 0), 1);
  EXPECT_EQ(asker.SendMail(HMenuResManager::kId, MENU_RES_LEFT, 0, 0), HLayoutInfoFile::Instance().GetValue("MUF_MENU_POSI_X"));
  ASSERT_NE(menu->GetCurrentItem(), nullptr);
  EXPECT_EQ(menu->GetCurrentItem()->GetFunctionId(), 100);
  // A page turn goes through the layer, which lays the menu out again and
  // tells the rows now shown.
  menu->TurnPage(true);
  Settle();
  EXPECT_EQ(watcher.seen.back(), (std::pair<uint16_t, intptr_t>{4, 104}));
  // Another owner with a higher claim gets its own menu, still shown.
  second.ApplyAt(0, &specB, 1, RES_DEFAULT_PRIORITY + 1);
  Settle();
  ASSERT_NE(manager->GetMenu(), nullptr);
  EXPECT_NE(manager->GetMenu()->GetFirstVisibleItem(), nullptr);
  EXPECT_EQ(manager->GetMenu()->GetFirstVisibleItem()->GetFunctionId(), 200);
  EXPECT_TRUE(manager->GetMenu()->IsShown());
  second.Release(RES_TAG_ANY);
  first.Release(RES_TAG_ANY);
  Settle();
  EXPECT_EQ(manager->GetMenu(), nullptr);
  EXPECT_EQ(asker.SendMail(HMenuResManager::kId, MENU_RES_IS_SHOWN, 0, 0), 0);
}

// A menu waiting hidden (built before its layer was drawn, or hidden
// again) stays off the screen when the layer is drawn anew.
TEST_F(MenuTest, AHiddenSystemMenuStaysHiddenWhenItsLayerIsDrawnAgain) {
  auto* manager = dynamic_cast<HMenuResManager*>(FindObjectById(HMenuResManager::kId));
  ASSERT_NE(manager, nullptr);
  HObject a(App(), HObject::AutoId{}), asker(App(), HObject::AutoId{});
  HMenuResApplicant claim(&a);
  HCascadingMenuSpec spec(nullptr, 4);
  spec.AddElement(new HMenuCustomCmdItemSpec(100, "a"));
  auto* layer = AsGraphObject(SystemLayer());
  ASSERT_NE(layer, nullptr);
  layer->Hide();
  claim.ApplyAt(0, &spec, 1, RES_DEFAULT_PRIORITY);
  Settle();
  layer->Show();
  Settle();
  ASSERT_NE(manager->GetMenu(), nullptr);
  EXPECT_FALSE(manager->GetMenu()->IsShown()) << "drawn with the layer";
  asker.SendMail(HMenuResManager::kId, MENU_RES_SHOW, 0, 1);
  EXPECT_TRUE(manager->GetMenu()->IsShown());
  asker.SendMail(HMenuResManager::kId, MENU_RES_SHOW, 0, 0);
  layer->Hide();
  layer->Show();
  Settle();
  EXPECT_FALSE(manager->GetMenu()->IsShown()) << "hidden, then drawn with the layer";
  claim.Release(RES_TAG_ANY);
}

}  // namespace

namespace {

TEST_F(MenuTest, AnOpenMenuShowsItsTitleRowsSeparatorAndCurrentRow) {
  spec = std::make_unique<HCascadingMenuSpec>("Menu", 6);
  spec->AddElement(new HMenuCustomCmdItemSpec(100, "First"));
  spec->AddElement(new HMenuCustomCmdItemSpec(101, "Second"));
  spec->AddElement(new HMenuSeparatorSpec);
  spec->AddElement(new HMenuCustomCmdItemSpec(102, "Third"));
  auto* menu = static_cast<HCascadingMenu*>(spec->CreateElement());
  menu->SetParent(SystemLayer());
  menu->SetActive(true);
  menu->Reposition();
  menu->Show();
  menu->SetCurrentItem(menu->FirstDefaultItem());
  ExpectGolden("menu_open.png", HRect{menu->GetX(), menu->GetY(), menu->GetX() + menu->GetWidth(),
                                      menu->GetY() + menu->GetHeight()});
  delete menu;
}

}  // namespace

namespace {

// The parameter behind function 300: answers the value query (op 9 in the
// low byte of the param) and records the values the UI centre sets.
class ModeParameter : public HObject {
 public:
  static constexpr int32_t kId = 7001, kFunction = 300, kMail = 1500, kChangeMail = 1501;
  explicit ModeParameter(HObject* parent, intptr_t value) : HObject(parent, kId), value(value) {
    HFuncItem item;
    item.Set(kFunction, 0, 0, kId, kMail, kChangeMail, 0, 0x0100, "Mode", 0, "", 0);
    GetFuncItemCatalog().AddItem(item);
  }
  void OnMail(HMessage& r) override {
    if (r.mailId != kMail) return HObject::OnMail(r);
    if ((r.param & 0xFF) == 9)
      r.result = value;
    else if (r.param == 4)
      sets.push_back(r.data);
  }
  intptr_t value;
  std::vector<intptr_t> sets;
};

TEST_F(MenuTest, ASingleSelectedRowMarksTheParametersValueAndACellOrASharedRowSetsIt) {
  struct Case {
    intptr_t value;
    int32_t selection;
  } const cases[] = {{20, 1}, {25, -1}};
  const int32_t values[] = {10, 20, 30};
  HIntToStr decimal;
  for (const Case& c : cases) {
    ModeParameter parameter(App(), c.value);
    spec = std::make_unique<HCascadingMenuSpec>(nullptr, 6);
    spec->AddElement(new HSingleSelectedMenuSpec(ModeParameter::kFunction, &decimal, values, 3));
    spec->AddElement(new HMenuShareFuncItemSpec(ModeParameter::kFunction, "Max", 30));
    auto* menu = static_cast<HCascadingMenu*>(spec->CreateElement());
    menu->SetParent(SystemLayer());
    menu->SetGeometry(0, 0, 200, -1);
    menu->SetActive(true);
    menu->Show();
    auto* row = dynamic_cast<HSingleSelectedMenu*>(menu->Elements().at(0));
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(row->Cells().size(), 3u);
    EXPECT_STREQ(row->Cells()[2]->GetText(), "30");
    EXPECT_EQ(row->GetSelection(), c.selection) << c.value;
    // The cells are navigated, the row itself is not.
    EXPECT_EQ(menu->Navigation().front(), row->Cells()[0]);
    // A click marks its cell at once and sets the parameter to its value.
    HSingleSelectedMenuCell* first = row->Cells()[0];
    Click(first->GetX() + first->GetWidth() / 2, first->GetY() + first->GetHeight() / 2);
    EXPECT_EQ(row->GetSelection(), 0);
    EXPECT_TRUE(first->IsSelected());
    // The parameter's announcement moves the mark; a value not offered
    // changes nothing.
    App()->PublishMail(ModeParameter::kChangeMail, 0, 30);
    App()->PublishMail(ModeParameter::kChangeMail, 0, 99);
    Settle();
    EXPECT_EQ(row->GetSelection(), 2);
    EXPECT_FALSE(first->IsSelected());
    // The shared row sets its fixed value.
    HMenuElement* shared = menu->Elements().at(1);
    Click(shared->GetX() + shared->GetWidth() / 2, shared->GetY() + shared->GetHeight() / 2);
    EXPECT_EQ(parameter.sets, (std::vector<intptr_t>{10, 30}));
    // Equal cells; the remainder at the right end belongs to none. The cells
    // follow the row wherever the menu stands.
    for (int32_t menuX : {0, 50}) {
      menu->MoveTo(menuX, 0);
      row->SetWidth(100);
      for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(row->Cells()[static_cast<size_t>(i)]->GetX(), row->GetX() + 33 * i) << menuX;
        EXPECT_EQ(row->Cells()[static_cast<size_t>(i)]->GetWidth(), 33);
      }
    }
    delete menu;
  }
}

}  // namespace

namespace {

TEST_F(MenuTest, AChoiceOfASelectableRowIsKeptInEveryCopyOfItsSpec) {
  const int32_t ids[] = {110, 111, 112};
  HCascadingMenuSpec root(nullptr, 4);
  const char* const names[] = {"one", "two", "three"};
  auto* selectable = new HMenuCmdSelectableItemSpec(ids, 3, "Pick", 500, names, 2);
  root.AddElement(selectable);
  EXPECT_EQ(selectable->GetNames().at(2), "three");
  EXPECT_EQ(selectable->GetListStyle(), 2);
  // Copies keep the group id, and a function of the list becomes the choice.
  std::unique_ptr<HCascadingMenuSpec> copy(root.Clone());
  EXPECT_NE(dynamic_cast<const HMenuCmdSelectableItemSpec*>(copy->FindSpecById(500)), nullptr);
  EXPECT_FALSE(selectable->ContainsFunction(999));
  EXPECT_EQ(selectable->GetSelection(), 0);
  EXPECT_TRUE(selectable->ContainsFunction(112));
  EXPECT_EQ(selectable->GetSelection(), 2);
  selectable->SetSelection(0);

  auto* manager = dynamic_cast<HMenuResManager*>(FindObjectById(HMenuResManager::kId));
  ASSERT_NE(manager, nullptr);
  HObject a(App(), HObject::AutoId{}), b(App(), HObject::AutoId{});
  HMenuResApplicant first(&a), second(&b);
  first.ApplyAt(0, &root, 1, RES_DEFAULT_PRIORITY);
  Settle();
  auto chosen = [&] {
    HMenuElement* row = manager->GetMenu() ? manager->GetMenu()->GetFirstVisibleItem() : nullptr;
    auto* selectable = dynamic_cast<HMenuCmdSelectableItem*>(row);
    return selectable ? selectable->GetChosenFunctionId() : kNoFunction;
  };
  ASSERT_EQ(chosen(), 110);
  // The row's choice, published; a group no spec holds changes nothing.
  App()->PublishMail(MENU_RES_SELECTION_CHOSEN, 1, 500);
  App()->PublishMail(MENU_RES_SELECTION_CHOSEN, 2, 501);
  Settle();
  // The page built again from the manager's copy ...
  manager->GetMenu()->TurnPage(false);
  EXPECT_EQ(chosen(), 111);
  // ... and the menu built again from the owner's copy after another owner.
  HCascadingMenuSpec other(nullptr, 4);
  other.AddElement(new HMenuCustomCmdItemSpec(100, "other"));
  second.ApplyAt(0, &other, 1, RES_DEFAULT_PRIORITY + 1);
  Settle();
  second.Release(RES_TAG_ANY);
  Settle();
  EXPECT_EQ(chosen(), 111);
  EXPECT_EQ(selectable->GetSelection(), 0);  // the applicant's own spec is not the manager's
  first.Release(RES_TAG_ANY);
  Settle();
}

}  // namespace

