#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/TempRoot.h"
#include "zivudid/framework/commontool/HIniProfile.h"

namespace {

TEST(IniProfile, FormatRules) {
  TempRoot root;
  std::string longLine = "Long=" + std::string(3000, 'x');
  root.WriteFile("D:\\cfg\\a.ini",
                 "[ First Section ] trailing\r\nA = 1 \r\nk=v=w\r\n;comment=no\r\n[first section]\nB=2\nA=shadowed\n" +
                     longLine + "\n[Other]\nnoEquals\nlast=line");
  HIniProfile p;
  ASSERT_TRUE(p.Load("D:\\cfg\\a.ini"));
  EXPECT_EQ(p.GetSections(), (std::vector<std::string>{"FIRST SECTION", "FIRST SECTION", "OTHER"}));
  EXPECT_EQ(p.GetKeys("first section"), (std::vector<std::string>{"A", "K", "B", "A", "LONG"}));
  EXPECT_STREQ(p.GetValue("FIRST SECTION", "a"), "1");
  EXPECT_STREQ(p.GetValue("first section", "k"), "v=w");
  EXPECT_EQ(std::string(p.GetValue("first section", "long")).size(), 3000u);
  EXPECT_STREQ(p.GetValue("other", "LAST"), "line");
  EXPECT_EQ(p.GetValue("first section", ";comment"), nullptr);

  // A failed load keeps what was loaded; another file name relocates nothing.
  EXPECT_FALSE(p.Load("D:\\cfg\\missing.ini"));
  EXPECT_STREQ(p.GetValue("other", "last"), "line");
  root.WriteFile("D:\\cfg\\b.ini", "[S]\nx=D:\\Data\n");
  ASSERT_TRUE(p.Load("D:\\cfg\\b.ini"));
  EXPECT_STREQ(p.GetValue("S", "x"), "D:\\Data");
}

TEST(IniProfile, BlockBoundariesAndEmptyFiles) {
  TempRoot root;
  // Sizes around the 1024-byte block: a line ending exactly at the boundary,
  // a file that is exactly one block, and an empty file.
  for (int pad : {1014, 1015, 1016, 2038}) {
    std::string body = "[S]\nk=" + std::string(static_cast<size_t>(pad), 'a');
    root.WriteFile("D:\\b.ini", body);
    HIniProfile p;
    ASSERT_TRUE(p.Load("D:\\b.ini"));
    ASSERT_NE(p.GetValue("S", "k"), nullptr) << pad;
    EXPECT_EQ(std::string(p.GetValue("S", "k")).size(), static_cast<size_t>(pad)) << pad;
  }
  // A NUL ends the file wherever it falls: inside a block, on a block's first
  // byte at a line start or inside a line. What follows it (long enough to
  // fill further blocks) is never read.
  for (size_t at : {size_t{100}, size_t{1024}, size_t{2048}}) {
    for (bool midLine : {false, true}) {
      std::string body = "[S]\nk=";
      body += std::string(at - body.size() - 1, 'a');
      body += midLine ? 'a' : '\n';
      ASSERT_EQ(body.size(), at);
      body += std::string(1, '\0') + std::string(1023, 'x') + "\n[After]\nz=1\n" + std::string(3000, ';');
      root.WriteFile("D:\\nul.ini", body);
      HIniProfile p;
      ASSERT_TRUE(p.Load("D:\\nul.ini"));
      EXPECT_EQ(p.GetSections(), std::vector<std::string>{"S"}) << at << " " << midLine;
      ASSERT_NE(p.GetValue("S", "k"), nullptr);
      EXPECT_EQ(std::string(p.GetValue("S", "k")).size(), at - 7 + (midLine ? 1 : 0)) << at;
    }
  }
  root.WriteFile("D:\\e.ini", "");
  HIniProfile empty;
  EXPECT_TRUE(empty.Load("D:\\e.ini"));
  EXPECT_TRUE(empty.GetSections().empty());
}

}  // namespace
