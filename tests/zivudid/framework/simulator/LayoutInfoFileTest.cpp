// The layout table: case-blind names, numbers that must fit 32 bits, values
// that name other keys, and the layout file overriding the defaults.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/TempRoot.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"

namespace {

class LayoutInfo : public ::testing::Test {
 protected:
  void SetUp() override {
    Table().Clear();
    Table().SetValue("MUF_FUNC_TOOLBAR_POSI_X", 352);
    Table().SetValue("MUF_FOOTER_HEIGHT", 40);
    Table().SetValue("MUF_HEADER_HEIGHT", 60);
  }
  void TearDown() override { Table().Clear(); }
  static HLayoutInfoFile& Table() { return HLayoutInfoFile::Instance(); }
  TempRoot m_root;
};

TEST_F(LayoutInfo, EmptyTableAnswersZeroAndNamesAreCaseBlind) {
  EXPECT_EQ(Table().GetValue("muf_func_toolbar_posi_x"), 352);
  EXPECT_EQ(Table().GetValue("Muf_Func_Toolbar_Posi_X"), 352);
  EXPECT_EQ(Table().GetValue("NEVER_THERE"), 0);
  EXPECT_EQ(Table().GetValue(nullptr), 0);
  Table().Clear();
  EXPECT_EQ(Table().GetValue("MUF_FUNC_TOOLBAR_POSI_X"), 0);
}

TEST_F(LayoutInfo, ParsesValueTexts) {
  struct Case {
    const char* text;
    bool ok;
    int32_t value;
  } cases[] = {
      {"-5", true, -5},
      {"", true, 0},
      {"0", true, 0},
      {"2147483647", true, 2147483647},
      {"-2147483648", true, INT32_MIN},
      {"2147483648", false, 0},
      {"-2147483649", false, 0},
      {"99999999999999999999", false, 0},
      {"MUF_FOOTER_HEIGHT", true, 40},
      {"muf_footer_height", true, 40},
      {"+5", true, 0},   // a name, and no key of that name
      {"0x10", true, 0},
      {"-", true, 0},
      {"12 ", true, 0},
  };
  for (const Case& c : cases) {
    int32_t v = 77;
    EXPECT_EQ(Table().ParseValue(c.text, v), c.ok) << c.text;
    EXPECT_EQ(v, c.ok ? c.value : 77) << c.text;
  }
  int32_t v = 77;
  EXPECT_FALSE(Table().ParseValue(std::string(HLayoutInfoFile::kMaxName + 1, 'A'), v));
  EXPECT_EQ(v, 77);
}

TEST_F(LayoutInfo, FileOverridesDefaultsInFileOrder) {
  m_root.WriteFile("C:\\layout\\layout.ini",
                   "; colours and sizes\n"
                   "[Main]\n"
                   "MUF_HEADER_HEIGHT = MUF_FOOTER_HEIGHT\n"
                   "muf_footer_height=12\n"
                   "NEW_KEY=MUF_FOOTER_HEIGHT\n"
                   "AHEAD=LATER_KEY\n"
                   "BIG=4294967296\n"
                   "no equals sign\n"
                   "[Other]\n"
                   "LATER_KEY=9\n"
                   "MUF_FUNC_TOOLBAR_POSI_X=-7\n"
                   "EMPTY=\n");
  ASSERT_TRUE(Table().Load("C:\\layout\\layout.ini"));
  EXPECT_EQ(Table().GetValue("MUF_HEADER_HEIGHT"), 40);  // the default at that line
  EXPECT_EQ(Table().GetValue("MUF_FOOTER_HEIGHT"), 12);
  EXPECT_EQ(Table().GetValue("NEW_KEY"), 12);
  EXPECT_EQ(Table().GetValue("AHEAD"), 0);  // a later line is not seen
  EXPECT_EQ(Table().GetValue("LATER_KEY"), 9);
  EXPECT_FALSE(Table().HasValue("BIG"));  // overflow: no wrapped value
  EXPECT_EQ(Table().GetValue("MUF_FUNC_TOOLBAR_POSI_X"), -7);
  EXPECT_TRUE(Table().HasValue("EMPTY"));
  EXPECT_EQ(Table().GetValue("EMPTY"), 0);
}

TEST_F(LayoutInfo, SameKeyInTwoSectionsLaterWins) {
  m_root.WriteFile("C:\\layout\\twice.ini", "[A]\nMUF_HEADER_HEIGHT=1\n[B]\nMUF_HEADER_HEIGHT=2\n");
  ASSERT_TRUE(Table().Load("C:\\layout\\twice.ini"));
  EXPECT_EQ(Table().GetValue("MUF_HEADER_HEIGHT"), 2);
}

TEST_F(LayoutInfo, RepeatedKeysAndSectionsTakeTheLaterLine) {
  struct Case {
    const char* name;
    const char* text;
    int32_t header;  // MUF_HEADER_HEIGHT afterwards
    int32_t seen;    // SEEN, a reference made between the two lines
  } cases[] = {
      {"twice in one section", "[A]\nMUF_HEADER_HEIGHT=1\nSEEN=MUF_HEADER_HEIGHT\nMUF_HEADER_HEIGHT=2\n", 2, 1},
      {"a section named again",
       "[A]\nMUF_HEADER_HEIGHT=1\n[B]\nMUF_HEADER_HEIGHT=2\nSEEN=MUF_HEADER_HEIGHT\n[a]\nX=0\n", 2, 2},
      {"a section named again, key in both",
       "[A]\nMUF_HEADER_HEIGHT=1\n[B]\nSEEN=MUF_HEADER_HEIGHT\n[A]\nMUF_HEADER_HEIGHT=3\n", 3, 1},
  };
  for (const Case& c : cases) {
    SetUp();  // each case starts from the fixture's table
    m_root.WriteFile("C:\\layout\\again.ini", c.text);
    ASSERT_TRUE(Table().Load("C:\\layout\\again.ini")) << c.name;
    EXPECT_EQ(Table().GetValue("MUF_HEADER_HEIGHT"), c.header) << c.name;
    EXPECT_EQ(Table().GetValue("SEEN"), c.seen) << c.name;
  }
}

TEST_F(LayoutInfo, UnreadablePathsLeaveTheTable) {
  for (const char* path : {static_cast<const char*>(nullptr), "", "C", "C:\\layout\\missing.ini"}) {
    EXPECT_FALSE(Table().Load(path)) << (path ? path : "null");
    EXPECT_EQ(Table().GetValue("MUF_HEADER_HEIGHT"), 60);
  }
  int calls = 0;
  Table().Apply([&](HLayoutInfoFile& t) {
    ++calls;
    t.SetValue("applied", 3);
  });
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(Table().GetValue("APPLIED"), 3);
}

}  // namespace
