// The scan-conversion block and frame data of a B/colour image: the
// decision tables one bit an entry, the stored group read back from a file,
// a block taken from one image area and put onto another, and frame data
// kept, compared and stored.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/TempRoot.h"
#include "zivudid/application/UltraSys/SysCtrl/HDscCoefParam.h"
#include "zivudid/component/imaging/image/HPlatDepBCDscParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgParam.h"
#include "zivudid/peripheral/file/HDataSet.h"
#include "zivudid/peripheral/file/HFile.h"

namespace {

// The set written to a file and read back leaving values of more than five
// bytes in the file, as a cine file is read.
struct StoredSet {
  HFile in;
  HDataSet set{TAG_KIND_INT};
  StoredSet(const TempRoot& root, HDataSet& written) {
    HFile out;
    EXPECT_TRUE(out.Open("D:\\block.bin", HFile::MODE_CREATE_TRUNCATE) && written.Write(out) && out.Close());
    EXPECT_TRUE(in.Open("D:\\block.bin", HFile::MODE_READ));
    set.SetLazyLoadThreshold(5);
    EXPECT_TRUE(set.Read(in));
  }
};

std::vector<uint8_t> Entries(int32_t count, int32_t salt) {
  std::vector<uint8_t> v(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) v[static_cast<size_t>(i)] = (i * 7 + salt) % 5 == 0 ? static_cast<uint8_t>(i % 3 + 1) : 0;
  return v;
}
std::vector<uint8_t> AsBits(std::vector<uint8_t> v) {
  for (uint8_t& e : v) e = e ? 1 : 0;
  return v;
}

TEST(PlatDepBCDscParam, TablesPackOneBitAnEntryAndComeBackAsZeroOrOne) {
  const uint8_t entries[8] = {0, 2, 0, 0, 0, 0, 0, 255};
  uint8_t packed = 0xFF;
  HPlatDepBCDscParam::Pack(entries, 8, &packed);
  EXPECT_EQ(packed, 0x82);
  uint8_t back[8];
  HPlatDepBCDscParam::Unpack(&packed, 1, back);
  EXPECT_EQ(std::vector<uint8_t>(back, back + 8), (std::vector<uint8_t>{0, 1, 0, 0, 0, 0, 0, 1}));
}

// Every value comes back from the file, the tables as 0 or 1; the twelve
// elements have their lengths; one of another length fails the load.
TEST(PlatDepBCDscParam, AStoredBlockReadsBackWholeFromItsFile) {
  TempRoot root;
  HPlatDepBCDscParam block;
  block.tableA = Entries(HPlatDepBCDscParam::kTableABytes, 1);
  block.tableB = Entries(HPlatDepBCDscParam::kTableBBytes, 3);
  block.flag1 = 1;
  block.flag2 = 2;
  block.facadeValue = 0.625f;
  block.value2 = -7;
  block.value3 = 9;
  block.byte3 = 3;
  block.byte4 = 4;
  block.byte5 = 250;
  block.bDisplayValue = 1.75f;
  HBePostParams& post = block.post.Values();
  post.value1 = 0x1234;
  post.value9 = 0xBEEF;
  post.block3[0] = 1;
  post.block3[4] = 3;
  post.block2[12] = 0x40;
  HDataSet set(TAG_KIND_INT);
  ASSERT_TRUE(block.Save(&set, 21));
  HElement* group = FindIntTagGroup(&set, 21);
  ASSERT_NE(group, nullptr);
  const uint32_t lengths[] = {8192, 4096, 1, 1, 4, 4, 4, 1, 1, 1, 4};
  for (int32_t tag = 1; tag <= 11; ++tag) {
    HElement* e = group->FindChild(HIntIDTag(tag));
    ASSERT_NE(e, nullptr) << tag;
    EXPECT_EQ(e->GetLength(), lengths[tag - 1]) << tag;
  }
  EXPECT_NE(FindIntTagGroup(group, 12), nullptr) << "the post-processing values' own group";

  StoredSet stored(root, set);
  HPlatDepBCDscParam back;
  ASSERT_TRUE(back.Load(&stored.set, 21, &stored.in));
  EXPECT_EQ(back.tableA, AsBits(block.tableA));
  EXPECT_EQ(back.tableB, AsBits(block.tableB));
  EXPECT_EQ(back.flag1, 1);
  EXPECT_EQ(back.flag2, 2);
  EXPECT_EQ(back.facadeValue, 0.625f);
  EXPECT_EQ(back.value2, -7);
  EXPECT_EQ(back.value3, 9);
  EXPECT_EQ(back.byte3, 3);
  EXPECT_EQ(back.byte4, 4);
  EXPECT_EQ(back.byte5, 250);
  EXPECT_EQ(back.bDisplayValue, 1.75f);
  EXPECT_EQ(back.post.Values().value1, 0x1234);
  EXPECT_EQ(back.post.Values().value9, 0xBEEF);
  EXPECT_EQ(back.post.Values().block3[4], 3);
  EXPECT_EQ(back.post.Values().block2[12], 0x40);
  HPlatDepBCDscParam none;
  EXPECT_FALSE(none.Load(&stored.set, 22, &stored.in)) << "no such group";

  // The facade value stored as two bytes: the load fails.
  group->RemoveChild(HIntIDTag(5));
  const uint8_t two[2] = {1, 2};
  ASSERT_TRUE(AddIntTagValue(two, 2, 5, group));
  StoredSet shortValue(root, set);
  EXPECT_FALSE(none.Load(&shortValue.set, 21, &shortValue.in));
}

// A block taken from one area and put onto another carries the decision
// tables, the facade value and the post-processing values, and has the
// other area's scan-conversion tables rebuilt.
TEST(PlatDepBCDscParam, ABlockTakenFromOneAreaIsPutOntoAnother) {
  HBeImgParam* engine = HBeImgParam::GetInstance();
  const std::vector<uint8_t> a = AsBits(Entries(kPriorityLutBytes, 2)), b = AsBits(Entries(kPriorityIndBytes, 4));
  HBeImgParam::SetDscPriorityLut(0, a.data());
  HBeImgParam::SetDscPriorityInd(0, b.data());
  HDscCoefParam* tables = HDscCoefParam::GetInstance();
  tables->Area(0).m_FacadeValue = 3.5f;
  HBeImgParam::SetDscCUploadDotPerLine(0, 321);
  HBeImgParam::SetDscPostValue9(0, 77);
  HBePostParams::Block3 compound = HBeImgParam::GetDscBSpatCompPara(0);
  compound[4] = 2;
  HBeImgParam::SetDscBSpatCompPara(0, compound.data());
  tables->SetChanged(1, false);
  tables->SetDirty(1, false);

  HPlatDepBCDscParam block;
  block.Capture(0);
  block.Apply(1);
  engine->Lock();
  EXPECT_EQ(std::memcmp(HBeImgParam::GetDscPriorityLut(1), a.data(), a.size()), 0);
  EXPECT_EQ(std::memcmp(HBeImgParam::GetDscPriorityInd(1), b.data(), b.size()), 0);
  engine->Unlock();
  EXPECT_EQ(tables->Area(1).m_FacadeValue, 3.5f);
  EXPECT_EQ(HBeImgParam::GetDscCUploadDotPerLine(1), 321);
  EXPECT_EQ(HBeImgParam::GetDscPostValue9(1), 77);
  EXPECT_EQ(HBeImgParam::GetDscBSpatCompPara(1), compound);
  EXPECT_TRUE(tables->IsChanged(1));
  EXPECT_EQ(tables->Area(1).m_bDirty, 1);
  tables->Reset();
  for (int32_t area : {0, 1}) engine->GetRecord(area)->SetDefaults();
}

TEST(PlatDepBCFrameData, KeepsItsBufferComparesWholeAndReadsBackFromItsFile) {
  std::vector<uint8_t> bytes(40);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 11 + 1);
  HPlatDepBCFrameData data;
  data.Set(bytes.data(), 40);
  const uint8_t* buffer = data.Data();
  data.Set(bytes.data(), 10);
  EXPECT_EQ(data.Data(), buffer) << "a smaller block keeps the buffer";
  EXPECT_EQ(data.Size(), 10);
  HPlatDepBCFrameData longer;
  longer.Set(bytes.data(), 11);
  EXPECT_FALSE(data.Equals(longer)) << "10 and 11 bytes";
  longer.Set(bytes.data(), 10);
  EXPECT_TRUE(data.Equals(longer));

  TempRoot root;
  data.Set(bytes.data(), 40);
  HDataSet set(TAG_KIND_INT);
  ASSERT_TRUE(data.Save(&set, 7));
  StoredSet stored(root, set);
  HPlatDepBCFrameData back;
  ASSERT_TRUE(back.Load(&stored.set, 7, &stored.in));
  EXPECT_TRUE(back.Equals(data));
  EXPECT_FALSE(back.Load(&stored.set, 8, &stored.in));
  EXPECT_EQ(back.Size(), 0) << "a failed load leaves the block empty";
}

}  // namespace
