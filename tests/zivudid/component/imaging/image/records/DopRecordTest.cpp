// The Zivudid and ECG records beyond the shared rules.
#include <gtest/gtest.h>

#include <cstring>

#include "ImgRecordHarness.h"
#include "zivudid/component/imaging/image/HImgParaRecordDop.h"
#include "zivudid/peripheral/file/HByteOrder.h"

namespace {

// Sets PW, CW, ECG and display records through numeric parameter ids, passing structs as addresses
// cast to intptr_t, then checks the fields that result and what Query hands back. Some results
// depend on earlier calls, so order matters: the PW mode goes in before the frequency index, and a
// wall filter source must be set before a ratio can be taken. The failed read uses a data set held
// in memory, with one element removed.
TEST(PwImgRecord, FrequencyIndexFollowsThePwMode) {
  struct Case {
    int32_t mode;
    intptr_t index;
    int32_t stored;
  } cases[] = {{0, 3, 3}, {1, 3, 1}, {1, 1, 1}, {2, 0, 0}};
  for (const Case& c : cases) {
    HPwImgParaRec r;
    r.SetByParaId(2018, c.mode);
    ASSERT_TRUE(r.SetByParaId(1948, c.index));
    EXPECT_EQ(r.freqIndex, c.stored) << c.mode << " " << c.index;
  }
}

// The "WF" row reads PRF x ratio: the ratio follows the stored filter
// whenever the filter or the PRF changes, and stays without a front end.
TEST(PwImgRecord, WallFilterRatioFollowsTheStoredFilter) {
  HPwImgParaRec r;
  ASSERT_TRUE(r.SetByParaId(1985, 3));
  EXPECT_EQ(r.wallFilterRatio, 0.0f) << "no front end: nothing to take";
  // Kinds other than 4 answer -1, so a request for the wrong kind shows up as a negative ratio;
  // level 2 gives 0.01 x 3 = 0.03.
  SetZivudidWallFilterSource([](int32_t kind, int32_t level) { return kind == 4 ? 0.01f * (level + 1) : -1.0f; });
  const struct {
    int32_t paraId;
    intptr_t value;
    float ratio;
  } steps[] = {{1985, 2, 0.03f}, {1947, 5000, 0.03f}, {1985, 0, 0.01f}};
  // One record runs through all the steps, so the PRF step expects 0.03 again because filter 2 is
  // still stored.
  for (const auto& c : steps) {
    ASSERT_TRUE(r.SetByParaId(c.paraId, c.value)) << c.paraId;
    EXPECT_FLOAT_EQ(r.wallFilterRatio, c.ratio) << c.paraId << " " << c.value;
  }
  EXPECT_EQ(r.prf, 5000);
  EXPECT_EQ(r.filter, 0);
  SetZivudidWallFilterSource(nullptr);
}

TEST(PwImgRecord, HprfGateIsKeptLittleEndianAndAMissingBlockFailsTheRead) {
  HPwImgParaRec r;
  // Floats and bytes end up in one 24-byte block: 2.5 starts at byte 4, and the final 8 sits at 16
  // + 7 = 23.
  HPwHprfGate gate{5, {1.5f, 2.5f, 3.5f, 4.5f}, {1, 2, 3, 4, 5, 6, 7, 8}};
  ASSERT_TRUE(r.SetByParaId(1961, reinterpret_cast<intptr_t>(&gate)));
  EXPECT_EQ(r.hprfFirst, 5);
  EXPECT_EQ(GetLE32(r.hprfBlock + 4), std::bit_cast<uint32_t>(2.5f));
  EXPECT_EQ(r.hprfBlock[23], 8);

  HDataSet set(TAG_KIND_INT);
  ASSERT_TRUE(r.WriteElement(&set, 1));
  ASSERT_TRUE(FindIntTagGroup(&set, 1)->RemoveChild(HIntIDTag(24)));
  HPwImgParaRec back;
  back.hprfBlock[0] = 0x5A;
  EXPECT_FALSE(back.ReadElement(&set, 1));
  EXPECT_EQ(back.hprfBlock[0], 0x5A);
  EXPECT_EQ(back.hprfFirst, 5);
}

TEST(ZivudidImgRecords, QueriesOutsideTheirIdsLeaveOutAlone) {
  HPwImgParaRec pw;
  HCwImgParaRec cw;
  HECGImgParaRec ecg;
  intptr_t out = 1234;
  EXPECT_FALSE(pw.Query(24600, out));
  EXPECT_FALSE(cw.Query(24600, out));
  EXPECT_EQ(out, 1234);
  // Unlike the PW and CW records, the ECG record sets out to -1 when it refuses this id.
  EXPECT_FALSE(ecg.Query(24600, out));
  EXPECT_EQ(out, -1);
  EXPECT_FALSE(ecg.SetByParaId(1981 + 1, 1));

  HMitiRecord miti{{4, 3, 2, 1}, "MI 0.9"};
  ASSERT_TRUE(cw.SetByParaId(1962, reinterpret_cast<intptr_t>(&miti)));
  HMitiRecord copy;
  // For this id out is also an input: it carries the address the record copies to.
  out = reinterpret_cast<intptr_t>(&copy);
  ASSERT_TRUE(cw.Query(24342, out));
  EXPECT_EQ(copy.values[0], 4);
  EXPECT_STREQ(copy.text, "MI 0.9");
  out = 0;
  EXPECT_TRUE(pw.Query(24342, out));  // no place to copy to: nothing happens
}

TEST(DopDispRecord, NormalAndTissueGrayMapsAreApart) {
  HDopDispParaRec r;
  HGrayMapValue gray;
  gray.selection = 2;
  gray.entries[1] = {11, 22, {}};
  std::memset(gray.entries[1].curve, 9, 256);
  ASSERT_TRUE(r.SetByParaId(2421, reinterpret_cast<intptr_t>(&gray)));
  EXPECT_EQ(r.tdiGrayCurve[100], 9);
  EXPECT_EQ(r.grayCurve[100], 0);
  EXPECT_EQ(r.tdiGraySecond, 22);
  ASSERT_TRUE(r.SetByParaId(2436, reinterpret_cast<intptr_t>(&gray)));
  intptr_t out = 0;
  for (int32_t query : {25158, 25204}) {
    ASSERT_TRUE(r.Query(query, out));
    EXPECT_EQ(out, 22) << query;
  }
  // The curve comes back as a pointer into the record itself, so it is valid only while r lives.
  ASSERT_TRUE(r.Query(25202, out));
  EXPECT_EQ(out, reinterpret_cast<intptr_t>(r.grayCurve));
}

}  // namespace
