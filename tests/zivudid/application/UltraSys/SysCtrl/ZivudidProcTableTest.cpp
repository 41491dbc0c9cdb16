// The Zivudid processing table: both sets taken from the probe's blocks,
// both sets saved to and loaded from tagged data sets (also through a file),
// and what a load reports when elements are missing or short.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "support/TempRoot.h"
#include "zivudid/application/UltraSys/SysCtrl/HZivudidProcTable.h"
#include "zivudid/application/UltraSys/probedata/HProbePodSet.h"
#include "zivudid/peripheral/file/HByteOrder.h"
#include "zivudid/peripheral/file/HDataSet.h"
#include "zivudid/peripheral/file/HFile.h"

namespace {
// Word i of every block holds 1000 × block + i as a float.
void FillBlock(HPod& block, int32_t number) {
  std::vector<uint8_t> bytes(block.GetSize());
  for (uint32_t i = 0; i + 4 <= block.GetSize(); i += 4) {
    // Whole numbers of this size are exact in a float, so the checks can compare with plain
    // equality. The value names its source: 3031 is word 31 of block 3.
    const float v = static_cast<float>(1000 * number + static_cast<int32_t>(i / 4));
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    PutLE32(bytes.data() + i, bits);
  }
  ASSERT_TRUE(block.SetData(bytes.data(), block.GetSize()));
}

uint32_t Bits(float v) {
  uint32_t b;
  std::memcpy(&b, &v, 4);
  return b;
}

// Both sets with values that differ everywhere.
void Pattern(HZivudidProcTable& t, uint8_t seed) {
  // Byte i is seed + 7 × i, cut to 8 bits: seed 3 gives 3, 10, 17 and so on. Such bytes can form
  // any float, even one that is not equal to itself, so sets filled this way are compared with
  // memcmp.
  auto* bytes = reinterpret_cast<uint8_t*>(&t);
  for (size_t i = 0; i < sizeof t; ++i) bytes[i] = static_cast<uint8_t>(seed + i * 7);
}
}  // namespace

// The probe gives no CW values of its own: CW, which reads the second set,
// starts from the same ones (an empty CW set would take stand-ins for the
// probe's values).
TEST(ZivudidProcTable, BothSetsAreFilledFromTheProbesBlocks) {
  HProbePodSet pods(1);
  FillBlock(pods.m_DEnvelop, 1);
  FillBlock(pods.m_Denvsmooth, 2);
  FillBlock(pods.m_DPWGain, 3);
  FillBlock(pods.m_Dsoundgain, 4);
  FillBlock(pods.m_DSPCompress, 5);
  FillBlock(pods.m_Dsoundproc, 6);
  FillBlock(pods.m_BackParam, 7);
  // The second set is cleared first, so the comparison at the end can hold only if the fill wrote
  // it as well.
  std::memset(&GetZivudidProcTable()->second, 0, sizeof(HZivudidProcSet));
  FillZivudidProcTable(pods);
  const HZivudidProcSet& s = GetZivudidProcTable()->first;
  // The block holds records of four words, and the curves do not follow the word order: for i = 1,
  // B is word 4, D word 5, C word 6 and A word 7.
  for (int32_t i = 0; i < 6; ++i) {
    EXPECT_EQ(s.envelopeA[i], 1000 + 4 * i + 3);
    EXPECT_EQ(s.envelopeB[i], 1000 + 4 * i);
    EXPECT_EQ(s.envelopeC[i], 1000 + 4 * i + 2);
    EXPECT_EQ(s.envelopeD[i], 1000 + 4 * i + 1);
    EXPECT_EQ(s.compression[i], 5000 + i);
  }
  // The two envelope records: three words from bytes 12 and 108.
  EXPECT_EQ(s.envelopeRecord1[0], Bits(1003));
  EXPECT_EQ(s.envelopeRecord1[2], Bits(1005));
  // Byte 108 is word 27, so the second record reads 1027 to 1029.
  EXPECT_EQ(s.envelopeRecord2[0], Bits(1027));
  EXPECT_EQ(s.envelopeRecord2[2], Bits(1029));
  EXPECT_EQ(s.envelopeSmoothing[14], Bits(2014));
  EXPECT_EQ(s.gainCurve1[30], 3030);
  // Both gain curves lie back to back in one block, 31 words each: the first ends at word 30 and
  // the second begins at word 31.
  EXPECT_EQ(s.gainCurve2[0], 3031);
  EXPECT_EQ(s.gainCurve2[30], 3061);
  EXPECT_EQ(s.audioGain[6], 4006);
  EXPECT_EQ(s.audioProcessing, 6000);
  EXPECT_EQ(s.backEnd0, 7000);
  EXPECT_EQ(s.backEnd2, 7002);
  EXPECT_EQ(s.backEnd3, 7003);
  EXPECT_EQ(std::memcmp(&s, &GetZivudidProcTable()->second, sizeof s), 0) << "the CW set is not the probe's";
}

TEST(ZivudidProcTable, EachSetSavesItsTaggedElementsInOrder) {
  // Every tag of the second set is the first set's tag plus one, at the same place in the list.
  // The order is not numerical: 30 comes before 26 and 28.
  const struct {
    bool first;
    std::vector<int32_t> tags;
  } cases[] = {
      {true, {1, 32, 34, 36, 38, 40, 3, 5, 7, 9, 12, 14, 16, 18, 20, 22, 24, 30, 26, 28}},
      {false, {2, 33, 35, 37, 39, 41, 4, 6, 8, 10, 13, 15, 17, 19, 21, 23, 25, 31, 27, 29}},
  };
  Pattern(*GetZivudidProcTable(), 3);
  for (const auto& c : cases) {
    HDataSet set(TAG_KIND_INT);
    ASSERT_TRUE(c.first ? SaveZivudidProcFirstSet(&set, 1) : SaveZivudidProcSecondSet(&set, 1));
    auto* group = FindIntTagGroup(&set, 1);
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->GetChildCount(), c.tags.size());
    for (size_t i = 0; i < c.tags.size(); ++i) {
      const auto* tag = dynamic_cast<const HIntIDTag*>(group->GetChild(i)->GetTag());
      ASSERT_NE(tag, nullptr);
      EXPECT_TRUE(tag->Equals(HIntIDTag(c.tags[i]))) << "element " << i;
    }
    // Tags 5 and 6 hold the first gain curve of their sets: 31 words of 4 bytes are 124.
    EXPECT_EQ(group->FindChild(HIntIDTag(c.first ? 5 : 6))->GetLength(), 124u) << "31 words";
  }
}

TEST(ZivudidProcTable, BothSetsComeBackThroughAFile) {
  TempRoot root;
  root.WriteFile("E:\\sets\\keep.txt", "");
  HZivudidProcTable saved;
  Pattern(saved, 11);
  *GetZivudidProcTable() = saved;
  {
    HDataSet set(TAG_KIND_INT);
    HIntIDTag pwTag(7), cwTag(8);
    auto* pw = new HGroupElement(TAG_KIND_INT, &pwTag);
    auto* cw = new HGroupElement(TAG_KIND_INT, &cwTag);
    // The data set takes the groups over; nothing in this test deletes them.
    ASSERT_TRUE(set.AddChild(pw));
    ASSERT_TRUE(set.AddChild(cw));
    // Both sets use sub-group 1 without clashing because each lies in its own group, 7 or 8.
    ASSERT_TRUE(SaveZivudidProcFirstSet(pw, 1));
    ASSERT_TRUE(SaveZivudidProcSecondSet(cw, 1));
    // The writer lives in the inner block, so it is gone before the same file is opened for
    // reading.
    HFile out;
    ASSERT_TRUE(out.Open("E:\\sets\\zivudid.dat", HFile::MODE_CREATE_TRUNCATE));
    ASSERT_TRUE(set.Write(out));
  }
  std::memset(GetZivudidProcTable(), 0, sizeof(HZivudidProcTable));
  HFile in;
  ASSERT_TRUE(in.Open("E:\\sets\\zivudid.dat", HFile::MODE_READ));
  HDataSet set(TAG_KIND_INT);
  ASSERT_TRUE(set.Read(in));
  // The loads are handed the file the set was read from, so it stays open until both are done.
  // Sets built in memory pass nullptr instead.
  EXPECT_TRUE(LoadZivudidProcFirstSet(FindIntTagGroup(&set, 7), 1, &in));
  EXPECT_TRUE(LoadZivudidProcSecondSet(FindIntTagGroup(&set, 8), 1, &in));
  // The table was zeroed before the load, so a field left out by either the save or the load shows
  // up here as zeros.
  EXPECT_EQ(std::memcmp(&saved, GetZivudidProcTable(), sizeof saved), 0);
}

TEST(ZivudidProcTable, ALoadReportsMissingOrShortElements) {
  // The sets differ in what they can do without: the first still loads without tags 26 and 28,
  // while the second fails without 27 or 31. A value of the wrong length fails the load like a
  // missing one.
  const struct {
    const char* what;
    bool first;
    std::vector<int32_t> removed;
    int32_t shortTag;  // stored with 4 bytes only (0: none)
    int32_t groupId;   // the sub-group looked for
    bool result;
  } cases[] = {
      {"whole first set", true, {}, 0, 1, true},
      {"first set without the back-end values 0 and 2", true, {26, 28}, 0, 1, true},
      {"second set without back-end value 3", false, {31}, 0, 1, false},
      {"second set without its back-end value 0", false, {27}, 0, 1, false},
      {"a short gain curve", true, {}, 5, 1, false},
      {"no such sub-group", true, {}, 0, 2, false},
  };
  for (const auto& c : cases) {
    Pattern(*GetZivudidProcTable(), 5);
    const HZivudidProcTable saved = *GetZivudidProcTable();
    HDataSet set(TAG_KIND_INT);
    ASSERT_TRUE(c.first ? SaveZivudidProcFirstSet(&set, 1) : SaveZivudidProcSecondSet(&set, 1));
    HElement* group = FindIntTagGroup(&set, 1);
    for (int32_t tag : c.removed) ASSERT_TRUE(group->RemoveChild(HIntIDTag(tag))) << c.what;
    if (c.shortTag) {
      // The full element is taken out first, so the group holds the 4-byte one under this tag and
      // not both.
      ASSERT_TRUE(group->RemoveChild(HIntIDTag(c.shortTag)));
      const uint8_t four[4] = {1, 2, 3, 4};
      ASSERT_TRUE(AddIntTagValue(four, 4, c.shortTag, group));
    }
    // Cleared after saving, so whatever the table holds afterwards came from the load.
    std::memset(GetZivudidProcTable(), 0, sizeof(HZivudidProcTable));
    // These two loaders write straight into the shared table, and a load that returns false may
    // still have changed part of it.
    const bool loaded = c.first ? LoadZivudidProcFirstSet(&set, c.groupId, nullptr)
                                : LoadZivudidProcSecondSet(&set, c.groupId, nullptr);
    EXPECT_EQ(loaded, c.result) << c.what;
    const HZivudidProcSet& got = c.first ? GetZivudidProcTable()->first : GetZivudidProcTable()->second;
    const HZivudidProcSet& want = c.first ? saved.first : saved.second;
    if (c.groupId != 1) {
      EXPECT_EQ(got.envelopeA[0], 0.0f) << "nothing read: " << c.what;
    } else {
      // What was there is read, whatever else is missing.
      EXPECT_EQ(std::memcmp(got.envelopeA, want.envelopeA, sizeof want.envelopeA), 0) << c.what;
    }
    // A set held apart (an image file's copy) is taken only whole.
    HZivudidProcSet held{};
    // A marker in an otherwise empty set: if a failed load wrote anything into held, the
    // comparison with before would show it.
    held.audioProcessing = 9.0f;
    const HZivudidProcSet before = held;
    // Unlike the loaders of the shared table, this one must leave its target untouched when it
    // returns false, so a caller can keep using the old set.
    EXPECT_EQ(LoadZivudidProcSet(held, c.first, &set, c.groupId, nullptr), c.result) << c.what;
    if (!c.result) {
      EXPECT_EQ(std::memcmp(&held, &before, sizeof held), 0) << "a set not read whole is kept: " << c.what;
    } else {
      EXPECT_EQ(std::memcmp(held.gainCurve1, want.gainCurve1, sizeof want.gainCurve1), 0) << c.what;
    }
  }
}
