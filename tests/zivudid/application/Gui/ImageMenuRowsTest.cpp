// The image menu's rows as the catalogue's menu items make them: a
// parameter, a command, a list to choose from and an on/off row each get
// their own row kind; a function the page's menu does not offer, and a
// variable one that stands for nothing now, give no row. A page's layout is
// the store's entry of exactly the asked probe type and state bits.
#include <gtest/gtest.h>

#include <typeinfo>
#include <vector>

#include "zivudid/application/Gui/HKPMGenerator.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/application/preset/keypresets/HImgKPMPreset.h"
#include "zivudid/component/imaging/views/HMultiFuncLib.h"
#include "zivudid/framework/widgets/HMenuSpecs.h"

namespace {

TEST(ImageMenuRows, EachFunctionGivesTheRowItsMenuItemSays) {
  const struct {
    int32_t page, funcId;
    const std::type_info* row;  // none: no row
  } cases[] = {
      {0, 53267, &typeid(HMenuParamItemSpec)},            // frequency
      {0, 53296, &typeid(HOnOffMenuItemSpec)},            // expand mode
      {4, 45137, &typeid(HMenuCmdItemSpec)},              // the spectrum's calculation
      {4, 53396, &typeid(HMenuSelectableParamItemSpec)},  // PW beside B's display format
      {0, 53282, nullptr},  // depth: a soft key of B, no row of its menu
      {0, 53756, nullptr},  // the puncture line, without a biopsy guide
  };
  for (const auto& c : cases) {
    HCascadingMenuSpec menu(nullptr, 18);
    HKPMGenerator::GetInstance().AddMenuRow(c.funcId, c.page, &menu);
    if (!c.row) {
      EXPECT_EQ(menu.GetChildCount(), 0) << c.funcId;
      continue;
    }
    ASSERT_EQ(menu.GetChildCount(), 1) << c.funcId;
    const HMenuElemSpec* row = menu.GetChild(0);
    EXPECT_EQ(typeid(*row), *c.row) << c.funcId;
    const auto* item = dynamic_cast<const HMenuItemSpec*>(row);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetFunctionId(), c.funcId);
    if (const auto* parameter = dynamic_cast<const HMenuParamItemSpec*>(row)) {
      // The row asks the function's own receiver (-20) for the value it shows.
      EXPECT_EQ(parameter->GetParamObjectId(), -20) << c.funcId;
      EXPECT_NE(parameter->GetConverter(), nullptr) << c.funcId;
    }
  }
}

// The key-plus-menu store with two entries of page 0.
class LayoutStore : public HObject {
 public:
  LayoutStore() : HObject(nullptr, IMG_KPM_STORE_ID) {}
  void OnMail(HMessage& record) override {
    if (record.mailId != MAIL_KPM_GET_CONTEXT) return;
    auto* layout = reinterpret_cast<HContextItemsInfo*>(record.data);
    if (layout->context != 0) return;
    HItemSet every;
    every.probeType = 7;
    every.state = 2;
    every.softKeyIds = {53385};
    HItemSet linear;
    linear.probeType = 2;
    linear.state = 1;
    linear.menuIds = {53296};
    linear.softKeyIds = {53267, 53282};
    linear.touchItems.push_back({53267, 1, 0, 2, 1});
    layout->itemSets = {every, linear};
  }
};

TEST(ImageMenuRows, APagesLayoutIsTheStoredEntryOfExactlyTheAskedBits) {
  LayoutStore store;
  const struct {
    int32_t probeBits, freezeBits;
    std::vector<int32_t> softKeys, menu;
  } cases[] = {
      {2, 1, {53267, 53282}, {53296}},
      {7, 2, {53385}, {}},
      // Every probe type's entry answers no single probe type.
      {2, 2, {1}, {}},
      {4, 1, {1}, {}},
  };
  for (const auto& c : cases) {
    HKPMLayoutEntry entry;
    entry.probeTypeBits = c.probeBits;
    entry.freezeBits = c.freezeBits;
    entry.softKeyIds = {1};  // what the caller had stays where nothing matches
    HKPMGenerator::GetInstance().LoadLayout(entry, 0);
    EXPECT_EQ(entry.softKeyIds, c.softKeys) << c.probeBits << "/" << c.freezeBits;
    EXPECT_EQ(entry.menuIds, c.menu) << c.probeBits << "/" << c.freezeBits;
    EXPECT_EQ(entry.probeTypeBits, c.probeBits);
  }
  HKPMLayoutEntry entry;
  entry.probeTypeBits = 2;
  entry.freezeBits = 1;
  HKPMGenerator::GetInstance().LoadLayout(entry, 0);
  ASSERT_EQ(entry.touchCells.size(), 1u);
  EXPECT_EQ(entry.touchCells[0].funcId, 53267);
  EXPECT_EQ(entry.touchCells[0].spanX, 2);
}

}  // namespace
