// The image menu's rows as the catalogue's menu items make them: a
// parameter, a command, a list to choose from and an on/off row each get
// their own row kind; a function the page's menu does not offer, and a
// variable one that stands for nothing now, give no row.
#include <gtest/gtest.h>

#include <typeinfo>

#include "zivudid/application/Gui/HKPMGenerator.h"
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

}  // namespace
