// The component and compatibility tables and the script text helpers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zivudid/component/UpdateFrame/HUpdateTables.h"
#include "zivudid/component/UpdateFrame/HUpdateText.h"

namespace {

// The component table and the compatibility table are single instances shared by the whole
// process, so the fixture fills the first before each test and empties both afterwards. Without
// that teardown, ids set in one test would still be there in the next.
class ComponentTables : public ::testing::Test {
 protected:
  ComponentTables() { AddScannerComponents(); }
  ~ComponentTables() override {
    HComponentTable::Destroy();
    HCompatibilityTable::Instance().Clear();
  }
};

// A lookup takes the lowest id whose code begins with the given text. The empty text begins every
// code, so it yields 0xF000, the first row.
TEST_F(ComponentTables, CodesFindTheirComponentsByPrefixInAscendingIds) {
  const struct {
    const char* code;
    bool found;
    int32_t id;
  } cases[] = {
      {"IMD", true, 0xF0F0}, {"KUG", true, 0xF022}, {"F4D", true, 0xF054}, {"FPD", true, 0xF089},
      {"", true, 0xF000},     // the empty code names the first entry
      {"E", true, 0xF01E},    // a shorter code matches a longer one
      {"IMDX", false, 0},     // a longer one does not
      {"imd", false, 0},      // case counts
      {"XYZ", false, 0},
  };
  for (const auto& c : cases) {
    // No row has the id -7, so a failed lookup that wrote to its output would show.
    int32_t id = -7;
    EXPECT_EQ(HComponentTable::Instance().FindByCode(c.code, id), c.found) << c.code;
    EXPECT_EQ(id, c.found ? c.id : -7) << c.code;
  }
  std::string code = "keep", message = "keep";
  // 0xF0F8 has a compatibility entry but no component row.
  EXPECT_FALSE(HComponentTable::Instance().FindById(0xF0F8, code, message));
  EXPECT_EQ(code + message, "keepkeep");
  // An id already present keeps its first texts.
  HComponentTable::Instance().Add(0xF0F0, "NEW", "new message");
  ASSERT_TRUE(HComponentTable::Instance().FindById(0xF0F0, code, message));
  EXPECT_EQ(code, "IMD");
  EXPECT_EQ(message, "IMAGE compatibility check failed!");
  // A row may have an empty code. The lookup still succeeds and must overwrite the "IMD" left in
  // code by the previous one.
  ASSERT_TRUE(HComponentTable::Instance().FindById(0xF048, code, message));
  EXPECT_EQ(code, "");
  // After Destroy the table starts empty.
  HComponentTable::Destroy();
  int32_t id = 0;
  EXPECT_FALSE(HComponentTable::Instance().FindByCode("IMD", id));
}

// Check compares the installed text for equality with the first count entries of the list, so
// "1.2" does not accept "1.2.0".
TEST_F(ComponentTables, CompatibilityMatchesWholeInstalledTexts) {
  HCompatibilityTable& t = HCompatibilityTable::Instance();
  t.SetValue(0xF022, "1.2");
  // An empty text counts as installed: this id matches "" below, while 0xF054, which has no entry,
  // does not.
  t.SetValue(0xF01F, "");
  t.SetValue(0xF022, "1.2");  // replaced, still once
  const struct {
    int32_t id;
    std::vector<std::string> list;
    int32_t count;
    bool match;
  } cases[] = {
      {0xF022, {"1.1", "1.2"}, 2, true},
      {0xF022, {"1.2.0"}, 1, false},
      {0xF022, {"1.1", "1.2"}, 1, false},  // only the first count texts
      {0xF022, {"1.2"}, 0, false},
      {0xF01F, {"1.0", "", "2.0"}, 3, true},  // an empty installed text matches the empty text
      {0xF01F, {"1.0"}, 1, false},
      {0xF054, {""}, 1, false},  // never set
  };
  for (const auto& c : cases) EXPECT_EQ(t.Check(c.id, c.list, c.count), c.match) << c.id << " " << c.list.size();
  EXPECT_EQ(t.Values().size(), 2u);
  // The values are ordered by id, not by insertion: 0xF01F comes first although 0xF022 was set
  // before it.
  EXPECT_EQ(t.Values().begin()->first, 0xF01F);
}

TEST(UpdateText, LinesEndAtCarriageReturnLineFeedOnly) {
  const struct {
    const char* text;
    std::vector<std::string> lines;
  } cases[] = {
      {"", {}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\r\n\r\nb", {"a", "", "b"}},
      {"a\nb\rc", {"a\nb\rc"}},
  };
  for (const auto& c : cases) {
    HTextLineReader reader(c.text);
    std::vector<std::string> got;
    // A call that returns false must leave line alone, so after the loop it still holds the last
    // line read, or this text if there was none.
    std::string line = "untouched";
    while (reader.NextLine(line)) got.push_back(line);
    EXPECT_EQ(got, c.lines) << c.text;
    EXPECT_EQ(line, c.lines.empty() ? "untouched" : c.lines.back());
    EXPECT_FALSE(reader.NextLine(line));
  }
}

TEST(UpdateText, TrimmingAndCommaFields) {
  std::string t = " \t\v\f\r\n x y \r\n";
  TrimLeft(t);
  EXPECT_EQ(t, "x y \r\n");
  TrimRight(t);
  EXPECT_EQ(t, "x y");
  std::string blank = " \t ";
  TrimLeft(blank);
  EXPECT_EQ(blank, "");
  const struct {
    const char* line;
    int32_t count;
    bool whole;
    std::vector<std::string> fields;
    const char* after;
  } cases[] = {
      {"MON,monitor.MON", 2, true, {"MON", "monitor.MON"}, "MON,monitor.MON,"},
      {"MON", 2, false, {"MON"}, "MON,"},
      {"a,b,c", 2, true, {"a", "b"}, "a,b,c,"},
      {"a,,c,", 3, true, {"a", "", "c"}, "a,,c,"},
      {"a,b", 0, false, {}, "a,b,"},
  };
  for (const auto& c : cases) {
    std::string line = c.line;
    // Fields are appended behind what the vector already holds. The marker is then erased, leaving
    // the new fields to compare.
    std::vector<std::string> fields{"kept"};
    EXPECT_EQ(SplitByComma(line, fields, c.count), c.whole) << c.line;
    fields.erase(fields.begin());
    EXPECT_EQ(fields, c.fields) << c.line;
    // The split also changes its input, adding a closing comma where one is lacking: "a,b" becomes
    // "a,b,", even with a count of 0, while "a,,c," stays as it is.
    EXPECT_EQ(line, c.after);
  }
  uint32_t words[] = {0x11223344u, 0xA0B0C0D0u, 7};
  EXPECT_EQ(SwapBytes32(words, 2), 2);
  EXPECT_EQ(words[0], 0x44332211u);
  EXPECT_EQ(words[1], 0xD0C0B0A0u);
  // The count of 2 stops the swap before the third word.
  EXPECT_EQ(words[2], 7u);
  EXPECT_EQ(SwapBytes32(words, 0), 0);
  EXPECT_EQ(words[0], 0x44332211u);
}

}  // namespace
