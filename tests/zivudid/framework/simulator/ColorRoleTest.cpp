// The colour roles of the three styles: fixed colours, roles keyed to the
// layout table, and the roles where the styles differ.
#include <gtest/gtest.h>

#include "zivudid/framework/simulator/HColorRoleLib.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"

namespace {

// The layout table and the colour library are single shared instances, so both are emptied after
// each test. Otherwise values set by one test would still be read by the next.
class ColorRoles : public ::testing::Test {
 protected:
  void TearDown() override {
    HLayoutInfoFile::Instance().Clear();
    HColorRoleLib::Instance().ResetGroups(HColorRoleLib::kRoleCount);
  }
};

TEST_F(ColorRoles, FreshGroupsReadZeroAndOutOfRangeIsHarmless) {
  // A group of 401 holds roles 0 to 400, so 401 is the first index past the end. Writes outside
  // the range are dropped and reads there give 0.
  HColorGroup g(401);
  for (int32_t role = 0; role < 401; ++role) ASSERT_EQ(g.GetColor(role), 0u) << role;
  g.SetColor(401, 7);
  g.SetColor(-1, 7);
  EXPECT_EQ(g.GetColor(401), 0u);
  EXPECT_EQ(g.GetColor(-1), 0u);

  HColorRoleLib& lib = HColorRoleLib::Instance();
  lib.ResetGroups(401);
  lib.SetColor(2, 5, 0x123456);
  EXPECT_EQ(lib.GetGroup(2)->GetColor(5), 0x123456u);
  EXPECT_EQ(lib.GetColor(5, 1), 0u);  // the other styles keep theirs
  EXPECT_EQ(lib.GetColor(5, 0), 0u);
  lib.ResetGroups(401);
  EXPECT_NE(lib.GetGroup(2), nullptr);
  EXPECT_EQ(lib.GetColor(5, 2), 0u);
  EXPECT_EQ(lib.GetGroup(3), nullptr);
  EXPECT_EQ(lib.GetColor(0, -1), 0u);
}

TEST_F(ColorRoles, TwoPassesFollowTheLayoutTable) {
  HLayoutInfoFile& layout = HLayoutInfoFile::Instance();
  HColorRoleLib& lib = HColorRoleLib::Instance();
  layout.Clear();
  // With an empty table the roles keyed to it read 0, while fixed ones such as role 5 already have
  // their colour. The second call must then replace those zeros with the values set in between.
  InstallColorRoles();  // before any layout value exists
  EXPECT_EQ(lib.GetColor(1, 0), 0u);
  EXPECT_EQ(lib.GetColor(8, 0), 0u);
  EXPECT_EQ(lib.GetColor(5, 0), 0x010101u);

  layout.SetValue("COLOR_MAIN_LIGHT", 3823991);
  layout.SetValue("COLOR_MAIN_HIGHLIGHT", 12175320);
  layout.SetValue("WIDGET_NORMAL_FONT_COLOR", 0xABCDEF);
  layout.SetValue("RESULTWINDOW_FIX_COLOR", 0x102030);
  InstallColorRoles();
  // Styles 0 and 2 take role 1 from COLOR_MAIN_LIGHT, but style 1 has a fixed colour there and
  // ignores the table.
  EXPECT_EQ(lib.GetColor(1, 0), 3823991u);
  EXPECT_EQ(lib.GetColor(1, 1), 5000836u);
  EXPECT_EQ(lib.GetColor(1, 2), 3823991u);
  EXPECT_EQ(lib.GetColor(2, 0), 12175320u);
  EXPECT_EQ(lib.GetColor(3, 1), 5928082u);
  EXPECT_EQ(lib.GetColor(4, 2), 12175320u);
  for (int32_t style = 0; style < 3; ++style) {
    EXPECT_EQ(lib.GetColor(8, style), 0xABCDEFu);
    EXPECT_EQ(lib.GetColor(397, style), 0x102030u);
    EXPECT_EQ(lib.GetColor(399, style), 0x00FF00u);
    EXPECT_EQ(lib.GetColor(118, style), lib.GetGroup(style)->GetColor(118));
    EXPECT_EQ(lib.GetColor(118, style), 0x010101u);
    for (int32_t role : {82, 83, 84, 89, 115, 129, 130, 131, 156, 157, 158, 159, 400})
      EXPECT_EQ(lib.GetColor(role, style), 0u) << role;
  }
  // Beyond role 4 the styles agree.
  for (int32_t role = 5; role < HColorRoleLib::kRoleCount; ++role) {
    // Style 0 is the reference for both others, so two equal comparisons prove that the three
    // agree.
    ASSERT_EQ(lib.GetColor(role, 1), lib.GetColor(role, 0)) << role;
    ASSERT_EQ(lib.GetColor(role, 2), lib.GetColor(role, 0)) << role;
  }
}

}  // namespace
