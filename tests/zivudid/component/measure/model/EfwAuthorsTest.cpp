// The estimated fetal weight authors: keys and display names both ways,
// exact bytes only; anything else passes through.
#include <gtest/gtest.h>

#include <string>

#include "zivudid/component/measure/model/HEfwAuthors.h"

namespace {

TEST(EfwAuthors, KeysAndDisplayNamesMapExactlyBothWays) {
  const struct {
    const char* text;
    const char* key;
    const char* display;
  } cases[] = {
      {"Merz2", "Merz2", "Merz2(AC)"},          {"merz2", "merz2", "merz2"},
      {"Merz2(AC)", "Merz2", "Merz2(AC)"},      {"merz2(ac)", "merz2(ac)", "merz2(ac)"},
      {"Hadlock4(AC,FL,HC,BPD)", "Hadlock4", "Hadlock4(AC,FL,HC,BPD)"},
      {"Campbell", "Campbell", "Campbell(AC)"}, {"Nobody", "Nobody", "Nobody"},
  };
  for (const auto& c : cases) {
    EXPECT_STREQ(GetEfwAuthorKey(c.text), c.key) << c.text;
    EXPECT_STREQ(GetEfwAuthorDisplayName(GetEfwAuthorKey(c.text)), c.display) << c.text;
  }
  HEfwAuthorMap map;
  EXPECT_TRUE(map.Names().empty());
  map.Fill();
  ASSERT_EQ(map.Names().size(), 11u);
  EXPECT_STREQ(map.Names().at("Tokyo"), "Tokyo(BPD,APTD,TTD,FL)");
}

}  // namespace
