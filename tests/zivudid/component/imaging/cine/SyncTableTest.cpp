/*
 * Checks the cine sync table first in memory, then through a file. The tables are built with
 * evenly rising stamps, so that each expected frame can be worked out by hand. The in-memory tests
 * cover which groups can stand side by side, what a group accepts and how a range on one kind
 * carries over to the kinds linked with it. The file tests write the table into group 6 of a data
 * set, save that, and read it into a second table while the file is still open. Hand-made groups
 * with wrong counts or kinds must be refused and leave the second table empty.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/TempRoot.h"
#include "zivudid/component/imaging/cine/HCineSyncTable.h"
#include "zivudid/peripheral/file/HByteOrder.h"
#include "zivudid/peripheral/file/HDataSet.h"
#include "zivudid/peripheral/file/HDrvSymbol.h"
#include "zivudid/peripheral/file/HFile.h"

namespace {

// Entry i gets the stamp firstStamp + step * i: four entries from 100 in steps of 10 are 100, 110,
// 120 and 130. With n = 0 the table is empty but still has its kind.
std::unique_ptr<HCineFrameTable> Table(int32_t kind, int32_t n, int32_t firstStamp, int32_t step) {
  auto t = std::make_unique<HCineFrameTable>(kind, n);
  for (int32_t i = 0; i < n; ++i) t->Entries()[i] = {firstStamp + step * i, 1, 0, i % 3};
  return t;
}

// Gives each kind four entries with the same stamps. The results of AddTable are not looked at, so
// the kinds must differ and number five at most.
std::unique_ptr<HCineSyncGroup> Group(std::initializer_list<int32_t> kinds) {
  auto g = std::make_unique<HCineSyncGroup>();
  for (int32_t k : kinds) g->AddTable(Table(k, 4, 100, 10));
  return g;
}

TEST(SyncTable, GroupsReplaceEveryGroupTheyOverlap) {
  HCineSyncTable t;
  t.AddGroup(Group({0, 8}));
  t.AddGroup(Group({1, 9}));
  t.AddGroup(Group({2, 4}));
  // Kind 8 overlaps the first group and kind 9 the second, so both go, with kinds 0 and 1 as well.
  // The group of 2 and 4 stays at index 0 and the new one is added at index 1, the value returned.
  EXPECT_EQ(t.AddGroup(Group({8, 9, 5})), 1);
  EXPECT_EQ(t.GetGroupCount(), 2);
  EXPECT_FALSE(t.FindGroup(0));
  EXPECT_TRUE(t.AreLinked(8, 5));
  EXPECT_FALSE(t.AreLinked(8, 2));
  // Two groups stand already, so four more would make six. The table stops at five, and kind 18
  // below finds it full.
  for (int32_t k : {10, 15, 16, 17}) t.AddGroup(Group({k}));
  EXPECT_EQ(t.GetGroupCount(), 5);
  EXPECT_EQ(t.AddGroup(Group({18})), -1) << "a sixth group is not added";
}

TEST(SyncTable, GroupsHoldFiveTablesOfDistinctKinds) {
  HCineSyncGroup g;
  EXPECT_FALSE(g.AddTable(nullptr));
  for (int32_t k : {0, 1, 2, 3}) EXPECT_TRUE(g.AddTable(Table(k, 2, 0, 1)));
  // Refused for its kind although there is still room for a fifth table; kind 9 below is a new
  // kind but finds the group full.
  EXPECT_FALSE(g.AddTable(Table(2, 2, 0, 1)));
  EXPECT_TRUE(g.AddTable(Table(8, 2, 50, 1)));
  EXPECT_FALSE(g.AddTable(Table(9, 2, 0, 1)));
  // Kind 8 was added last, yet it becomes the reference because the four before it are passed
  // over. Its two stamps are 50 and 51.
  g.SetReference();
  EXPECT_EQ(g.GetReferenceFirst().stamp, 50) << "the first table that is not B/colour";
  EXPECT_EQ(g.GetReferenceLast().stamp, 51);
}

TEST(SyncTable, RemovingAKindDissolvesAGroupOfTwo) {
  HCineSyncTable t;
  t.AddGroup(Group({0, 8}));
  t.AddGroup(Group({1, 9, 4}));
  // Kind 0 would be left alone, and one kind links nothing, so its group goes too. Removing 9
  // below still leaves the pair 1 and 4.
  t.RemoveKind(8);
  EXPECT_FALSE(t.FindGroup(0));
  t.RemoveKind(9);
  EXPECT_TRUE(t.AreLinked(1, 4));
  t.RemoveGroupOf(4);
  EXPECT_EQ(t.GetGroupCount(), 0);
}

TEST(SyncTable, StoreRangeMapsTheEndsIntoTheGroupsOtherKinds) {
  HCineSyncTable t;
  auto g = std::make_unique<HCineSyncGroup>();
  g->AddTable(Table(0, 10, 1000, 40));
  g->AddTable(Table(8, 100, 1000, 4));
  t.AddGroup(std::move(g));
  // Frame numbers count from 1: frame 11 is entry 10, at 1000 + 4 * 10 = 1040, and frame 51 is
  // entry 50, at 1200. In kind 0 these stamps belong to entries 1 and 5, hence frames 2 and 6.
  t.StoreRange(8, 11, 51);  // stamps 1040 and 1200
  int32_t first = 0;
  int32_t last = 0;
  t.GetStoredRange(0, first, last);
  EXPECT_EQ(first, 2);
  EXPECT_EQ(last, 6);
  t.StoreRange(5, 3, 7);  // no group: that kind only
  t.GetStoredRange(5, first, last);
  EXPECT_EQ(last, 7);
  t.Clear();
  for (int32_t k = 0; k < HCineSyncTable::RangeCount(); ++k) {
    t.GetStoredRange(k, first, last);
    // The OR of the two is zero just when both are, so one check covers both ends.
    EXPECT_EQ(first | last, 0);
  }
  // Clear has dropped the groups too, so no link is left to map through.
  EXPECT_EQ(t.MapFrame(0, 1, 8, 0, 1), -1);
}

class SyncTableFile : public ::testing::Test {
 protected:
  void SetUp() override { HDrvSymbol::Instance().ResetToHostDefaults(); }
  // Writes the group through a file and reads it back as a loader would,
  // values of lazyFrom bytes or more left in the file.
  bool RoundTrip(HDataSet& written, HCineSyncTable& into, int32_t lazyFrom = kDefaultLazyLoadThreshold) {
    {
      HFile f;
      EXPECT_TRUE(f.Open("D:\\sync.bin", HFile::MODE_CREATE_TRUNCATE));
      EXPECT_TRUE(written.Write(f));
      EXPECT_TRUE(f.Close());
    }
    HDataSet read(TAG_KIND_INT);
    // Has to be set before Read, which decides by it what to load and what to leave in the file.
    read.SetLazyLoadThreshold(lazyFrom);
    HFile f;
    EXPECT_TRUE(f.Open("D:\\sync.bin", HFile::MODE_READ));
    EXPECT_TRUE(read.Read(f));
    // The file is still open here because values left in it are fetched through this handle.
    return into.Read(FindIntTagGroup(&read, 6), &f);
  }
  HGroupElement* Group6(HDataSet& set) {
    HIntIDTag tag(6);
    auto* g = new HGroupElement(TAG_KIND_INT, &tag);
    set.AddChild(g);
    return g;
  }
  TempRoot root;
};

TEST_F(SyncTableFile, RoundTripsRangesGroupsAndTables) {
  HCineSyncTable t;
  t.AddGroup(Group({0, 8, 4}));
  auto g = std::make_unique<HCineSyncGroup>();
  g->AddTable(Table(20, 7, 5, 3));
  // A table without entries must survive the trip as well, kind included.
  g->AddTable(Table(9, 0, 0, 0));
  g->SetReference();
  t.AddGroup(std::move(g));
  t.SetStoredRange(0, 2, 9);
  t.SetStoredRange(22, -1, 4);
  HDataSet set(TAG_KIND_INT);
  ASSERT_TRUE(t.Write(Group6(set)));

  HCineSyncTable back;
  // A leftover range in the target: the comparison of kind 3 holds only if reading overwrites it.
  back.SetStoredRange(3, 1, 1);
  ASSERT_TRUE(RoundTrip(set, back));
  ASSERT_EQ(back.GetGroupCount(), 2);
  for (int32_t k = 0; k < HCineSyncTable::RangeCount(); ++k) {
    int32_t a0 = 0, a1 = 0, b0 = 0, b1 = 0;
    t.GetStoredRange(k, a0, a1);
    back.GetStoredRange(k, b0, b1);
    EXPECT_EQ(a0, b0);
    EXPECT_EQ(a1, b1);
  }
  for (int32_t i = 0; i < 2; ++i) {
    const HCineSyncGroup& a = *t.GetGroup(i);
    const HCineSyncGroup& b = *back.GetGroup(i);
    ASSERT_EQ(a.GetTableCount(), b.GetTableCount());
    EXPECT_EQ(a.GetReferenceLast().stamp, b.GetReferenceLast().stamp);
    for (int32_t j = 0; j < a.GetTableCount(); ++j) {
      ASSERT_EQ(a.GetTable(j)->GetKind(), b.GetTable(j)->GetKind());
      ASSERT_EQ(a.GetTable(j)->GetCount(), b.GetTable(j)->GetCount());
      for (int32_t e = 0; e < a.GetTable(j)->GetCount(); ++e) {
        const HCineFrameEntry& x = a.GetTable(j)->Entries()[e];
        const HCineFrameEntry& y = b.GetTable(j)->Entries()[e];
        EXPECT_EQ((std::vector<int32_t>{x.stamp, x.runLength, x.place, x.value}),
                  (std::vector<int32_t>{y.stamp, y.runLength, y.place, y.value}));
      }
    }
  }
}

// The file handler leaves values of 257 bytes or more in the file, a long
// cine's frame tables among them: they are read from there.
TEST_F(SyncTableFile, ALongCinesTablesAreReadFromTheFile) {
  HCineSyncTable t;
  auto g = std::make_unique<HCineSyncGroup>();
  // An entry takes 16 bytes on file, so 40 of them make 640 and stay in the file, while the 48
  // bytes of the other table are loaded at once.
  g->AddTable(Table(0, 40, 100, 1));
  g->AddTable(Table(8, 3, 100, 1));
  g->SetReference();
  t.AddGroup(std::move(g));
  HDataSet set(TAG_KIND_INT);
  ASSERT_TRUE(t.Write(Group6(set)));
  HCineSyncTable back;
  ASSERT_TRUE(RoundTrip(set, back, 257));
  ASSERT_EQ(back.GetGroupCount(), 1);
  ASSERT_EQ(back.GetGroup(0)->GetTable(0)->GetCount(), 40);
  EXPECT_EQ(back.GetGroup(0)->GetTable(0)->Entries()[39].stamp, 139);
}

TEST_F(SyncTableFile, SavesAtMostFourGroups) {
  HCineSyncTable t;
  // All five groups fit in memory, but the reader refuses a file that claims five, so the writer
  // has to stop at four.
  for (int32_t k : {0, 1, 2, 3, 8}) t.AddGroup(Group({k}));
  HDataSet set(TAG_KIND_INT);
  ASSERT_TRUE(t.Write(Group6(set)));
  HCineSyncTable back;
  ASSERT_TRUE(RoundTrip(set, back));
  EXPECT_EQ(back.GetGroupCount(), 4);
}

// Hand-made group 6 whose one table is spoiled one way or another.
TEST_F(SyncTableFile, RefusesTablesThatNameNoChannelOrDoNotAddUp) {
  struct Case {
    const char* what;
    int32_t groups;
    int32_t tables;
    int32_t kind;
    int32_t entryBytes;
    int32_t count;
  };
  // Two entries of 16 bytes make the sound 32. With 33 bytes the last entry is not whole, and a
  // count of 3 would need 48.
  const Case cases[] = {
      {"sound", 1, 1, 8, 32, 2},           {"kind 12 names no channel", 1, 1, 12, 32, 2},
      {"kind 23", 1, 1, 23, 32, 2},        {"kind -1", 1, 1, -1, 32, 2},
      {"entries not whole", 1, 1, 8, 33, 2}, {"count beyond the entries", 1, 1, 8, 32, 3},
      {"negative count", 1, 1, 8, 32, -1}, {"five groups", 5, 1, 8, 32, 2},
      {"six tables", 1, 6, 8, 32, 2},      {"negative group count", -1, 1, 8, 32, 2},
  };
  for (const Case& c : cases) {
    HDataSet set(TAG_KIND_INT);
    HGroupElement* g6 = Group6(set);
    std::vector<uint8_t> ranges(184, 0);
    AddIntTagValue(ranges.data(), 184, 1, g6);
    uint8_t w[4];
    PutLE32(w, static_cast<uint32_t>(c.groups));
    AddIntTagValue(w, 4, 2, g6);
    HIntIDTag t3(3);
    auto* g = new HGroupElement(TAG_KIND_INT, &t3);
    g6->AddChild(g);
    std::vector<uint8_t> entry(16, 0);
    AddIntTagValue(entry.data(), 16, 1, g);
    AddIntTagValue(entry.data(), 16, 2, g);
    // One group with one table is built whatever the counts claim, so these cases differ from the
    // sound one in a number alone.
    PutLE32(w, static_cast<uint32_t>(c.tables));
    AddIntTagValue(w, 4, 3, g);
    HIntIDTag t4(4);
    auto* tg = new HGroupElement(TAG_KIND_INT, &t4);
    g->AddChild(tg);
    PutLE32(w, static_cast<uint32_t>(c.kind));
    AddIntTagValue(w, 4, 1, tg);
    std::vector<uint8_t> entries(static_cast<size_t>(c.entryBytes), 0);
    AddIntTagValue(entries.data(), c.entryBytes, 2, tg);
    PutLE32(w, static_cast<uint32_t>(c.count));
    AddIntTagValue(w, 4, 3, tg);

    HCineSyncTable back;
    const bool sound = c.what == std::string("sound");
    EXPECT_EQ(RoundTrip(set, back), sound) << c.what;
    // A refused read must leave no half-read group behind.
    EXPECT_EQ(back.GetGroupCount(), sound ? 1 : 0) << c.what;
  }
}

}  // namespace
