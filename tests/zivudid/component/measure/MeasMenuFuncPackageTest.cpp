// The measurement menus' pool of function items: its fixed ids, the items
// handed out from the top, and the lookups from a function to what it
// selects and back.
#include <gtest/gtest.h>

#include "zivudid/component/measure/HMeasMenuFuncPackage.h"
#include "zivudid/framework/arch/HUICenter.h"

namespace {

// Checks one pool of 512 items with consecutive ids, filled by index, by slots rising from the
// bottom or by additions falling from the top. Setting an item also puts it in the catalogue that
// GetFuncItemCatalog() returns, so the tests read the result there as well as through the pool's
// lookups. The searches that return an id answer 45057 when nothing matches, while those that
// return an item answer null.
constexpr int32_t kOpenStudy = 26373, kChoice = 26375, kSubItem = 26399, kSelectItem = 26435;

// The default receiver 77 differs from the pool's 2141, so a test can see that setting an item
// replaces it.
HFuncItem Record(int32_t mail, int32_t data, uint16_t param, uint8_t flags = 0, int32_t receiver = 77) {
  HFuncItem item;
  item.Set(5, 21, 0, receiver, mail, 0, data, param, "Row", flags, "", 0);
  return item;
}

class MeasMenuPool : public ::testing::Test {
 protected:
  ~MeasMenuPool() override {
    // The catalogue outlives the fixture, so an item left in it would break the next test that
    // expects id 40961 to be absent.
    for (int32_t i = 0; i < HMeasMenuFuncPackage::kSlots; ++i) GetFuncItemCatalog().RemoveItem(pool.GetIdAt(i));
  }
  HFuncItem Catalogued(int32_t id) {
    HFuncItem item;
    GetFuncItemCatalog().Find(item, id);
    return item;
  }
  HMeasMenuFuncPackage pool;
};

TEST_F(MeasMenuPool, EveryIdOfThePoolIsTheManagersAndNoneSelectsAnythingAtFirst) {
  ASSERT_EQ(pool.items.size(), 512u);
  for (int32_t i = 0; i < 512; ++i) {
    EXPECT_EQ(pool.items[static_cast<size_t>(i)].id, 40961 + i);
    EXPECT_EQ(pool.items[static_cast<size_t>(i)].receiver, 2141);
    EXPECT_EQ(pool.GetIdAt(i), 40961 + i);
  }
  EXPECT_EQ(pool.GetTopId(), 41472);
  // A search for data 0 must not match an item that was never set.
  EXPECT_EQ(pool.FindFuncItem(0), 45057);
  EXPECT_EQ(pool.FindFuncIdByKey(0, 0), 45057);
  EXPECT_EQ(pool.FindFuncIdBySelectData(0), 45057);
  EXPECT_EQ(pool.FindFuncItemByObject(40961), -1);
  EXPECT_EQ(pool.FindItemByData(0), nullptr);
  // Nothing is catalogued until an item is set.
  EXPECT_FALSE(GetFuncItemCatalog().Exists(40961));
}

TEST_F(MeasMenuPool, ASetItemKeepsItsIdGoesToTheManagerAndReplacesTheCataloguesItem) {
  pool.SetItem(Record(kSelectItem, 900, 3, 0x04), 7);
  HFuncItem set = Catalogued(40968);
  EXPECT_EQ(set.id, 40968);
  EXPECT_EQ(set.receiver, 2141);
  // 0x04 goes in and 0x05 comes out, the other bits being kept.
  EXPECT_EQ(set.flags, 0x05) << "flag bit 0 is set";
  EXPECT_EQ(set.mail, kSelectItem);
  EXPECT_EQ(set.data, 900);
  EXPECT_EQ(set.param, 3);
  pool.SetItem(Record(kChoice, 901, 0), 7);
  EXPECT_EQ(Catalogued(40968).data, 901);
  EXPECT_EQ(pool.FindFuncItemByObject(40968), 901);
  // Past the pool nothing is set.
  pool.SetItem(Record(kSelectItem, 902, 0), 512);
  pool.SetItem(Record(kSelectItem, 902, 0), -1);
  EXPECT_EQ(pool.FindFuncItem(902), 45057);
  // 41473 is 40961 + 512, the id that index 512 would have had.
  EXPECT_FALSE(GetFuncItemCatalog().Exists(41473));
}

TEST_F(MeasMenuPool, TheTopHandsOutItsItemsDownwardsUntilItMeetsTheMenusSlots) {
  EXPECT_EQ(pool.AddItem(Record(kSelectItem, 1, 0)), 41472);
  EXPECT_EQ(pool.AddItem(Record(kSelectItem, 2, 0)), 41471);
  EXPECT_EQ(pool.GetLastAddedId(), 41471);
  EXPECT_EQ(pool.GetUsedFromTop(), 2);
  pool.ResetUsedFromTop();
  EXPECT_EQ(pool.GetUsedFromTop(), 0);
  EXPECT_EQ(pool.FindFuncItem(2), 41471) << "a reset keeps the items";
  // Counting restarts at the top, so this overwrites the item holding data 1.
  EXPECT_EQ(pool.AddItem(Record(kSelectItem, 3, 0)), 41472);
  // The menu fills from the bottom; the two never share an item.
  for (int32_t i = 0; i < 500; ++i) {
    HFuncItem row = Record(kSelectItem, 1000 + i, 0);
    ASSERT_EQ(pool.AddSlot(row), 40961 + i);
  }
  int32_t added = 1;
  while (pool.AddItem(Record(kSelectItem, 5000 + added, 0)) != -1) ++added;
  // 512 items less 500 slots leave 12: the one added after the reset and 11 from the loop, whose
  // next call gives -1.
  EXPECT_EQ(added, 12) << "the top stops where the menu's slots end";
  EXPECT_EQ(pool.FindFuncItem(1499), 41460);
  HFuncItem more = Record(kSelectItem, 9, 0);
  EXPECT_EQ(pool.AddSlot(more), -1);
  pool.ResetSlots();
  // Unlike the reset of the top, this one removes the items themselves.
  EXPECT_FALSE(GetFuncItemCatalog().Exists(40961));
  EXPECT_EQ(pool.FindFuncItem(1000), 45057);
}

TEST_F(MeasMenuPool, LookupsFindTheFirstMenuItemOfTheirKeyOrTheirFallback) {
  pool.SetItem(Record(12345, 50, 1), 0);  // not a menu mail
  pool.SetItem(Record(kChoice, 50, 1), 1);
  pool.SetItem(Record(kSubItem, 50, 2), 2);
  pool.SetItem(Record(kOpenStudy, 60, 0), 3);
  pool.SetItem(Record(kSelectItem, 60, 4), 4);
  struct Case {
    int32_t data;
    uint16_t param;
    int32_t byKey;
  } cases[] = {{50, 1, 40962}, {50, 2, 40963}, {50, 9, 40963}, {60, 4, 40965}, {60, 7, 40965}, {70, 0, 45057}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data * 100 + c.param);
    EXPECT_EQ(pool.FindFuncIdByKey(c.data, c.param), c.byKey);
    const HFuncItem* exact = pool.FindFuncItemByKey(c.data, c.param);
    // The exact search has no such fallback, so params 9 and 7 must give null.
    EXPECT_EQ(exact ? exact->id : 45057, c.param == 9 || c.param == 7 ? 45057 : c.byKey);
  }
  EXPECT_EQ(pool.FindFuncItem(50), 40962) << "the item of another mail is no menu item";
  EXPECT_EQ(pool.FindItemByData(60)->id, 40964);
  EXPECT_EQ(pool.FindFuncIdBySelectData(60), 40964);
  // Data 50 is held only by kChoice and kSubItem rows here, which this search does not count.
  EXPECT_EQ(pool.FindFuncIdBySelectData(50), 45057);
  EXPECT_EQ(pool.FindItemByMail(12345, 50)->id, 40961);
  EXPECT_EQ(pool.FindItemByMail(kSelectItem, 50), nullptr);
  EXPECT_EQ(pool.FindFuncItemByObject(40961), -1);
  EXPECT_EQ(pool.FindFuncItemByObject(40965), 60);
  EXPECT_EQ(pool.FindFuncItemByObject(47104), -1);
  pool.SetItemFlags(40965, 0x06);
  // The flags are stored as given: bit 0 stays clear, though SetItem would set it.
  EXPECT_EQ(pool.ItemOf(40965)->flags, 0x06);
}

}  // namespace
