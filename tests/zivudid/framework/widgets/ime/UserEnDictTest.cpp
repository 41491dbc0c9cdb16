/*
 * Checks a word list that is searched through a two-letter index and carries its own use counts.
 * The index file is a 4-byte count and 6-byte rows of key and offset; the word file is a 4-byte
 * size and text in which a space and a 2-byte counter follow the word.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "support/TempRoot.h"
#include "zivudid/framework/widgets/ime/HUserDict.h"

namespace {
constexpr const char* kIndex = "C:\\ime\\en.idx";
constexpr const char* kWords = "C:\\ime\\en.dat";

std::string Le32(int32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }
// A count given by the caller replaces the true number of rows, so a test can claim more than the
// file holds.
std::string Index(const std::vector<std::pair<std::string, int32_t>>& rows, int32_t count = -1) {
  std::string s = Le32(count < 0 ? static_cast<int32_t>(rows.size()) : count);
  for (const auto& [key, pos] : rows) s += key.substr(0, 2) + std::string(2 - std::min<size_t>(2, key.size()), '\0') + Le32(pos);
  return s;
}

struct UserEnDict : ::testing::Test {
  TempRoot root;
};
}  // namespace

TEST_F(UserEnDict, FloorSearchOverTwoLetterKeys) {
  root.WriteFile(kIndex, Index({{"gy", 0}, {"ha", 10}, {"he", 20}, {"hi", 30}, {"zo", 40}}));
  root.WriteFile(kWords, Le32(0));
  HUserEnDict d(kIndex, kWords);
  // The answer is the row with the greatest key not above the first two letters: hz falls back to
  // hi (30), h sorts before ha and gets gy (0), a lies below them all (-1).
  const struct {
    const char* text;
    int32_t pos;
  } cases[] = {{"hel", 20}, {"he", 20}, {"h", 0}, {"zz", 40}, {"zo", 40}, {"a", -1}, {"gy", 0}, {"hz", 30}};
  for (const auto& c : cases) EXPECT_EQ(d.FindPosition(c.text), c.pos) << c.text;
  HUserEnDict empty(nullptr, kWords);
  EXPECT_EQ(empty.FindPosition("he"), -1);
}

TEST_F(UserEnDict, UseCountsRiseSaturateAndAreWrittenOnce) {
  const std::string text = std::string("hello \x02\x00", 8) + std::string("help \xFF\xFF", 7);
  root.WriteFile(kIndex, Index({{"he", 0}}));
  root.WriteFile(kWords, Le32(static_cast<int32_t>(text.size())) + text);
  {
    HUserEnDict d(kIndex, kWords);
    ASSERT_NE(d.GetData(), nullptr);
    // Offsets point at the counter itself: after "hello " that is 6; help starts at 8, so its
    // counter is at 13.
    for (int i = 0; i < 3; ++i) d.IncreaseUse(6);
    d.IncreaseUse(13);
    EXPECT_EQ(d.UseOf(6), 5);
    EXPECT_EQ(d.UseOf(13), 0xFFFF);
    // Calls are noted one by one, 3 + 1, even the one that met a full counter.
    EXPECT_EQ(d.m_vecDirtyCounters.size(), 4u);
    d.Save();
    EXPECT_TRUE(d.m_vecDirtyCounters.empty());
  }
  const std::string saved = root.ReadFile(kWords);
  EXPECT_EQ(saved.size(), 4 + text.size());
  HUserEnDict again(kIndex, kWords);
  EXPECT_EQ(again.UseOf(6), 5);
  EXPECT_EQ(again.UseOf(13), 0xFFFF);
}

TEST_F(UserEnDict, DamagedOrMissingFilesStayInside) {
  HUserEnDict missing(kIndex, kWords);
  EXPECT_EQ(missing.GetData(), nullptr);
  EXPECT_EQ(missing.FindPosition("he"), -1);
  EXPECT_FALSE(root.ReadFile(kIndex).size());  // installed files are never created
  root.WriteFile(kIndex, Index({{"he", 0}}, 100000));
  root.WriteFile(kWords, Le32(1 << 30) + "he \x01");
  HUserEnDict d(kIndex, kWords);
  EXPECT_EQ(d.m_nIndexSize, 1);
  EXPECT_EQ(d.m_nDataSize, 4);
  d.IncreaseUse(3);  // a counter cut by the file's end is not touched
  d.IncreaseUse(-5);
  EXPECT_TRUE(d.m_vecDirtyCounters.empty());
}
