/*
 * Exercises the user's Chinese phrase dictionary and its two files: an index of keys, and 32-byte
 * text units linked into chains. AddWord changes both in memory and marks touched units as dirty,
 * Save writes them out, and a newly opened object must read the same state back. FindPosition
 * gives the number of a key's first unit, from which ChainOf follows the links. The tests also
 * look at the object's fields and at raw file bytes, so they pin the layout on disk.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>

#include "support/TempRoot.h"
#include "zivudid/framework/widgets/ime/HUserDict.h"

namespace {
constexpr const char* kIndex = "D:\\USERDATA\\IME\\cnindex.dat";
constexpr const char* kUnits = "D:\\USERDATA\\IME\\cndict.dat";

struct UserCnDict : ::testing::Test {
  // The input language creates the folders above the dictionary's own.
  UserCnDict() { root.WriteFile("D:\\USERDATA\\keep.txt", ""); }
  TempRoot root;
  std::unique_ptr<HUserCnDict> Open() { return std::make_unique<HUserCnDict>(kIndex, kUnits); }
  // The chain text of a key: its units joined as stored.
  static std::string Chain(HUserCnDict& d, const char* key) {
    std::string text;
    // All 32 bytes are taken because a full unit has no terminator; the bar marks where a unit
    // ends.
    for (int32_t u : d.ChainOf(d.FindPosition(key))) text += std::string(d.m_vecUnits[u]->szText, 32) + "|";
    return text;
  }
  static std::string Padded(const std::string& s) { return s + std::string(32 - s.size(), ' ') + "|"; }
};
}  // namespace

TEST_F(UserCnDict, FirstPhraseMakesOneRecordAndOneUnitOnDisk) {
  auto d = Open();
  d->AddWord("nihao", "\xC4\xE3\xBA\xC3");
  EXPECT_EQ(d->FindPosition("nihao"), 0);
  EXPECT_EQ(d->m_nItemSize, 1);
  EXPECT_EQ(Chain(*d, "nihao"), Padded("\xC4\xE3\xBA\xC3"));
  EXPECT_EQ(d->CountChars(0), 2);
  d->Save();
  const std::string index = root.ReadFile(kIndex), units = root.ReadFile(kUnits);
  // Both files begin with a 4-byte count. A record is 36 key bytes and a 4-byte unit number, so 4
  // + 40; a unit is 32 text bytes and a 4-byte link, so 4 + 36.
  ASSERT_EQ(index.size(), 44u);
  ASSERT_EQ(units.size(), 40u);
  EXPECT_EQ(index.substr(0, 4), std::string("\x01\0\0\0", 4));
  EXPECT_EQ(index.substr(4, 6), std::string("nihao\0", 6));
  EXPECT_EQ(units.substr(4, 4), "\xC4\xE3\xBA\xC3");

  auto again = Open();
  EXPECT_EQ(again->FindPosition("nihao"), 0);
  EXPECT_EQ(Chain(*again, "nihao"), Padded("\xC4\xE3\xBA\xC3"));
}

TEST_F(UserCnDict, LimitsOfKeysAndPhrases) {
  auto d = Open();
  const std::string key35(35, 'a'), key36(36, 'a'), phrase32(32, '\xB0'), phrase33(33, '\xB0');
  d->AddWord(key35.c_str(), "\xB0\xA1");
  d->AddWord(key36.c_str(), "\xB0\xA1");
  d->AddWord("", "\xB0\xA1");
  d->AddWord("ab", phrase33.c_str());
  d->AddWord("ab", "");
  // Just the 35-letter key got in: its terminator fills the 36th byte. A refused phrase leaves no
  // record for ab behind.
  EXPECT_EQ(d->m_nIndexSize, 1);
  d->AddWord("ab", phrase32.c_str());
  EXPECT_EQ(Chain(*d, "ab"), phrase32 + "|");
}

TEST_F(UserCnDict, LearningMovesAPhraseToTheFrontAndGrowsTheChain) {
  auto d = Open();
  d->AddWord("shi", "\xCA\xC7");  // 是
  d->AddWord("shi", "\xCA\xC2");  // 事
  EXPECT_EQ(Chain(*d, "shi"), Padded("\xCA\xC2 \xCA\xC7"));
  // Emptied so that the next call's own mark can be seen.
  d->m_vecDirtyUnits.clear();
  d->AddWord("shi", "\xCA\xC2");  // already first: unchanged, yet rewritten
  EXPECT_EQ(Chain(*d, "shi"), Padded("\xCA\xC2 \xCA\xC7"));
  EXPECT_EQ(d->m_vecDirtyUnits, std::vector<int32_t>{0});
  d->AddWord("shi", "\xCA\xC7");
  EXPECT_EQ(Chain(*d, "shi"), Padded("\xCA\xC7 \xCA\xC2"));
  // A two-character phrase inside a four-character one is a phrase of its own.
  d->AddWord("shi", "\xCA\xC7\xCA\xC2\xCA\xC7\xCA\xC2");
  d->AddWord("shi", "\xCA\xC7\xCA\xC2");
  EXPECT_EQ(Chain(*d, "shi"), Padded("\xCA\xC7\xCA\xC2 \xCA\xC7\xCA\xC2\xCA\xC7\xCA\xC2 \xCA\xC7 \xCA\xC2"));
  // Past 32 bytes the chain takes the next unit number.
  d->AddWord("xi", "\xCE\xF7");
  // xi has taken unit 1, so a chain's numbers need not be consecutive. The text so far is 19
  // bytes; 14 more and a space make 34, which spills into unit 2.
  d->AddWord("shi", "\xB0\xA1\xB0\xA1\xB0\xA1\xB0\xA1\xB0\xA1\xB0\xA1\xB0\xA1");
  const auto chain = d->ChainOf(d->FindPosition("shi"));
  ASSERT_EQ(chain.size(), 2u);
  EXPECT_EQ(chain[1], 2);
  EXPECT_EQ(d->m_nItemSize, 3);
  // Counted over the whole chain without the spaces: 7 + 2 + 4 + 1 + 1.
  EXPECT_EQ(d->CountChars(chain[0]), 15);
}

TEST_F(UserCnDict, KeysStayInOrderAndPrefixKeysAreSeparate) {
  auto d = Open();
  for (const char* key : {"xian", "zhong", "xi", "a", "ni"}) d->AddWord(key, "\xB0\xA1");
  ASSERT_EQ(d->m_vecIndex.size(), 5u);
  const char* expected[] = {"a", "ni", "xi", "xian", "zhong"};
  for (size_t i = 0; i < 5; ++i) EXPECT_STREQ(d->m_vecIndex[i].szKey, expected[i]);
  // This is a unit number, given out in order of adding (xian 0, zhong 1, xi 2), not the place in
  // the sorted index.
  EXPECT_EQ(d->FindPosition("xi"), 2);
  EXPECT_EQ(d->FindPosition("x"), -1);
}

TEST_F(UserCnDict, DamagedFilesLoadAsFarAsValidAndChainsEnd) {
  // Claims 1000 records and units; a unit links to itself, another past the end.
  std::string index("\xE8\x03\0\0", 4), units("\xE8\x03\0\0", 4);
  auto record = [](const std::string& key, int32_t pos) {
    std::string r(40, '\0');
    std::memcpy(r.data(), key.data(), key.size());
    std::memcpy(r.data() + 36, &pos, 4);
    return r;
  };
  auto unit = [](const std::string& text, int32_t next) {
    std::string u(36, ' ');
    std::memcpy(u.data(), text.data(), text.size());
    std::memcpy(u.data() + 32, &next, 4);
    return u;
  };
  // The file's real length decides, not the claimed 1000: the 7 stray bytes do not fill a 40-byte
  // record and are dropped.
  index += record("a", 1) + record("b", 2) + std::string(7, 'x');
  units += unit("\xB0\xA1", 0) + unit("\xB0\xA2", 1) + unit("\xB0\xA3", 99);
  root.WriteFile(kIndex, index);
  root.WriteFile(kUnits, units);
  auto d = Open();
  EXPECT_EQ(d->m_nIndexSize, 2);
  EXPECT_EQ(d->m_nItemSize, 3);
  // A link back to the same unit ends the chain, and so does a link to 99 with three units loaded.
  EXPECT_EQ(d->ChainOf(1), std::vector<int32_t>{1});
  EXPECT_EQ(d->ChainOf(2), std::vector<int32_t>{2});
  EXPECT_EQ(d->CountChars(1), 1);
  d->AddWord("a", "\xB0\xA4");  // promotes into the looping chain without hanging
  EXPECT_EQ(d->CountChars(1), 2);
}

TEST_F(UserCnDict, WithoutPathsNothingTouchesTheDisk) {
  // One null path is enough to make the object invalid, though the other is given.
  HUserCnDict d(nullptr, kUnits);
  EXPECT_FALSE(d.IsValid());
  d.AddWord("ni", "\xC4\xE3");
  d.AddWord("ni", "\xC4\xE3");
  EXPECT_EQ(d.m_nIndexSize, 2);  // lookups answer nothing, so each adds a record
  d.Save();
  EXPECT_EQ(root.ReadFile(kUnits), "");
}

TEST_F(UserCnDict, AFailedSaveIsNotTakenAsSaved) {
  auto d = Open();
  d->AddWord("ni", "\xC4\xE3");
  // The folder gone and a plain file in its place: nothing can be written.
  const std::string folder = root.Host("D:\\USERDATA\\IME");
  std::filesystem::remove_all(folder);
  root.WriteFile("D:\\USERDATA\\IME", "");
  d->Save();
  // After a failure the saved size and the dirty list must still show what is left to write, so
  // that the second Save can complete it.
  EXPECT_NE(d->m_nSavedIndexSize, d->m_nIndexSize);
  EXPECT_FALSE(d->m_vecDirtyUnits.empty());
  std::filesystem::remove(folder);
  std::filesystem::create_directory(folder);
  d->Save();
  EXPECT_EQ(d->m_nSavedIndexSize, d->m_nIndexSize);
  EXPECT_TRUE(d->m_vecDirtyUnits.empty());
  EXPECT_EQ(root.ReadFile(kIndex).size(), 44u);
}
