// The row colours of the item views: where they come from, and the two
// bands a row is filled with.
#include <gtest/gtest.h>

#include "PaintTarget.h"
#include <string>

#include "zivudid/application/look/HItemColorSet.h"
#include "zivudid/framework/simulator/HColorRoleLib.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"

namespace {

// Fills the shared layout file and colour role table, builds an HItemColorSet from them, then
// checks its answers and the pixels of a filled row. Build takes no arguments and reads those two
// shared objects, so the values have to be set before it is called.
TEST(ItemColorSet, EntriesComeFromTheLayoutAndTheDialogGroup) {
  HLayoutInfoFile& layout = HLayoutInfoFile::Instance();
  layout.SetValue("ItemBkColor_Beg_SelFocus", 0x0000A1);
  layout.SetValue("ItemBkColor_End_SelNonFocus", 0x0000B4);
  layout.SetValue("ItemBkColor_MidDown_Hightlight", 0x0000C3);
  HColorRoleLib& roles = HColorRoleLib::Instance();
  roles.ResetGroups(HColorRoleLib::kRoleCount);
  for (int32_t role = 0; role < HColorRoleLib::kRoleCount; ++role) {
    // The two groups get different high digits, so an expected 0x10061 proves both the role, 0x61,
    // and that it came from group 0.
    roles.SetColor(0, role, 0x10000u + role);
    roles.SetColor(1, role, 0x20000u + role);
  }
  const HItemColorSet set = HItemColorSet::Build();
  EXPECT_EQ(set.GetGradient(HItemColorSet::SELECTED_FOCUSED).begin, 0x0000A1u);
  EXPECT_EQ(set.GetGradient(HItemColorSet::SELECTED_UNFOCUSED).end, 0x0000B4u);
  EXPECT_EQ(set.GetGradient(HItemColorSet::HIGHLIGHTED).midDown, 0x0000C3u);
  // No layout value is set for the odd and plain rows here; they answer 0x010101.
  EXPECT_EQ(set.GetGradient(HItemColorSet::ODD_ROW).midUp, 0x010101u);
  EXPECT_EQ(set.GetGradient(HItemColorSet::PLAIN).end, 0x010101u);
  struct Case {
    int32_t entry;
    uint32_t text;
  } cases[] = {{0, 0x10061}, {1, 0x10062}, {2, 0x10063}, {3, 0x10060}, {4, 0x10060}, {9, 0x10060}};
  // Entries 0 to 2 have text roles of their own; 3, 4 and the out-of-range 9 share role 0x60.
  for (const Case& c : cases) EXPECT_EQ(set.GetTextColor(c.entry), c.text) << c.entry;
  EXPECT_EQ(set.GetFrameColor(), 0x1005Eu);
}

TEST(ItemColorSet, RowsSplitIntoTwoBandsAtTheirMiddle) {
  HLayoutInfoFile& layout = HLayoutInfoFile::Instance();
  // The keys are spelled Hightlight, and the lookup depends on that spelling. All four parts are
  // set, so values left by another test cannot leak in, and equal pairs keep each band flat.
  for (const char* part : {"Beg", "MidUp"}) layout.SetValue((std::string("ItemBkColor_") + part + "_Hightlight").c_str(), 0x111111);
  for (const char* part : {"MidDown", "End"}) layout.SetValue((std::string("ItemBkColor_") + part + "_Hightlight").c_str(), 0x222222);
  const HItemColorSet set = HItemColorSet::Build();
  PaintTarget target(6, 12);
  // The bounds are inclusive: columns 1 to 4 and rows 2 to 9. The middle is (2 + 9) / 2 = 5, which
  // still belongs to the upper band.
  set.FillRow(target.painter, HItemColorSet::HIGHLIGHTED, 1, 2, 4, 9);  // split at 5
  EXPECT_EQ(target.At(1, 2), 0x111111u);
  EXPECT_EQ(target.At(4, 5), 0x111111u);
  EXPECT_EQ(target.At(4, 6), 0x222222u);
  EXPECT_EQ(target.At(1, 9), 0x222222u);
  // The last three reads lie just left of, right of and below the row, where nothing may be
  // painted.
  EXPECT_EQ(target.At(0, 5), 0u);
  EXPECT_EQ(target.At(5, 5), 0u);
  EXPECT_EQ(target.At(2, 10), 0u);
}

}  // namespace
