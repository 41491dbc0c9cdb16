// What every record kind shares: each one written with a value of its own
// in every written field goes through a real file (large values left in the
// file) and reads back equal; reset gives the kind's defaults.
#include <gtest/gtest.h>

#include "ImgRecordHarness.h"
#include "zivudid/component/imaging/image/HImgParaRecordBC.h"
#include "zivudid/component/imaging/image/HImgParaRecordDop.h"
#include "zivudid/component/imaging/image/HImgParaRecordM.h"
#include "zivudid/peripheral/file/HByteOrder.h"

namespace {

template <typename Record>
void ExpectRoundTrip(const char* kind, int32_t lazyAbove) {
  SCOPED_TRACE(kind);
  Record r;
  FillFields(r);
  Record back;
  ASSERT_TRUE(RoundTripThroughFile(r, back, 1, lazyAbove));
  ExpectFieldsEqual(back, r);
  EXPECT_TRUE(back.IsEqual(r));
}

TEST(AllRecordKinds, RoundTripThroughAFile) {
  for (int32_t lazyAbove : {100000, 300}) {
    SCOPED_TRACE(lazyAbove);
    ExpectRoundTrip<HBCDispParaRec>("B/colour display", lazyAbove);
    ExpectRoundTrip<HAMImgParaRec>("anatomical M image", lazyAbove);
    ExpectRoundTrip<HAMDispParaRec>("anatomical M display", lazyAbove);
    ExpectRoundTrip<HMImgParaRec>("M image", lazyAbove);
    ExpectRoundTrip<HPwImgParaRec>("PW image", lazyAbove);
    ExpectRoundTrip<HCwImgParaRec>("CW image", lazyAbove);
    ExpectRoundTrip<HDopDispParaRec>("Zivudid display", lazyAbove);
    ExpectRoundTrip<HECGImgParaRec>("ECG image", lazyAbove);
    ExpectRoundTrip<HECGDispParaRec>("ECG display", lazyAbove);
  }
  // The M trace block is the one value read from the file when left there.
  HMDispParaRec m;
  FillFields(m);
  HMDispParaRec back;
  ASSERT_TRUE(RoundTripThroughFile(m, back, 1, 1000));
  EXPECT_TRUE(back.IsEqual(m));
}

TEST(AllRecordKinds, ResetDefaults) {
  HAMDispParaRec am;
  FillFields(am);
  am.Reset();
  EXPECT_EQ(am.graySelection, 1);
  EXPECT_EQ(am.grayCurve[255], 0);
  EXPECT_EQ(am.colorFlags[2], 1);
  EXPECT_EQ(am.maps[0].map, 1);
  HMDispParaRec md;
  FillFields(md);
  md.Reset();
  EXPECT_EQ(md.graySelection, 0);
  HMImgParaRec mi;
  FillFields(mi);
  mi.Reset();
  EXPECT_EQ(mi.mPointRange[1], 479);
  EXPECT_EQ(mi.cPointRange[1], 479);
  EXPECT_EQ(mi.value1927, 1);
  HDopDispParaRec dd;
  FillFields(dd);
  dd.Reset();
  EXPECT_TRUE(dd.IsEqual(HDopDispParaRec{}));
  EXPECT_EQ(dd.tdiGrayCurve[255], 0);
  HPwImgParaRec pw;
  FillFields(pw);
  pw.Reset();
  EXPECT_EQ(pw.sweepSpeed, 1);
  EXPECT_EQ(pw.txFreq, 1000000.0f);
}

// The wall filter of a group that holds it only under its old tag, as a
// whole number.
template <typename Record>
float LegacyWallFilter(int32_t legacyTag) {
  HDataSet set(TAG_KIND_INT);
  HElement* g = HImgParaRecord::AddGroup(&set, 1);
  uint8_t seven[4];
  PutLE32(seven, 7);
  AddIntTagValue(seven, 4, legacyTag, g);
  Record r;
  r.ReadElement(&set, 1);
  return r.wallFilterValue;
}

TEST(AllRecordKinds, LegacyWallFilterTags) {
  EXPECT_EQ(LegacyWallFilter<HAMImgParaRec>(29), 7.0f);
  EXPECT_EQ(LegacyWallFilter<HMImgParaRec>(37), 7.0f);
  EXPECT_EQ(LegacyWallFilter<HBCImgParaRec>(63), 7.0f);
}

TEST(AllRecordKinds, SweepTimesStayInTheTable) {
  struct Case {
    int32_t index, millis;
  } cases[] = {{0, 4}, {1, 4}, {2, 8}, {3, 16}, {4, 16}, {-1, 4}, {INT32_MAX, 16}, {INT32_MIN, 4}};
  for (const Case& c : cases) {
    HMImgParaRec m;
    HAMImgParaRec am;
    HECGImgParaRec ecg;
    m.SetByParaId(1981, c.index);
    am.SetByParaId(1981, c.index);
    ecg.SetByParaId(1981, c.index);
    EXPECT_EQ(m.SweepTime(), c.millis) << c.index;
    EXPECT_EQ(am.SweepTime(), c.millis) << c.index;
    EXPECT_EQ(ecg.SweepTime(), c.millis) << c.index;
  }
}

}  // namespace
