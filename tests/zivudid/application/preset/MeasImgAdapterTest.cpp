// The measurement side's image list from the imaging side's description:
// kinds mapped, headers and spectral fields copied, volume images left out,
// and a count from the description never read past its records.
#include <gtest/gtest.h>

#include "zivudid/application/preset/HMeasImgAdapter.h"

namespace {

HImgDescRecord Image(int32_t kind, int32_t id, bool live) {
  HImgDescRecord r;
  r.kind = kind;
  r.imageId = id;
  r.x = 10 * id;
  r.y = 20;
  r.width = 300;
  r.height = 400;
  r.flags[1] = live ? 1 : 0;
  return r;
}

HImgDescription Description(std::initializer_list<HImgDescRecord> images) {
  HImgDescription d;
  for (const HImgDescRecord& r : images) d.images[d.count++] = r;
  return d;
}

TEST(MeasImgAdapter, EachImagingKindBecomesItsMeasurementKindAndVolumesAreNotListed) {
  HImgDescRecord pw = Image(HImgDescRecord::kPw, 3, false);
  pw.velocityPerPixel = 0.5f;
  pw.timePerPixel = 4.0f;
  pw.baselineRow = 120;
  pw.inverted = 1;
  HImgDescription d = Description({Image(HImgDescRecord::kVolume, 1, false), Image(HImgDescRecord::kB, 2, false), pw,
                                   Image(HImgDescRecord::kCw, 4, true), Image(HImgDescRecord::kExternal, 5, false)});
  d.source = 7;
  d.extra = 0x1101;
  HMeasImageList list;
  ConvertImageDescription(d, list);
  ASSERT_EQ(list.count, 4) << "the volume image is left out";
  EXPECT_EQ(list.source, 7);
  EXPECT_EQ(list.extra, 0x1101);
  const struct {
    int32_t id, kind, subKind;
    bool live;
  } expected[] = {{2, HMeasImageInfo::kTwoD, 0, false},
                  {3, HMeasImageInfo::kSpectrum, 4, false},
                  {4, HMeasImageInfo::kSpectrum, 5, true},
                  {5, HMeasImageInfo::kExternal, 0, false}};
  for (int32_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const HMeasImageInfo& r = list.images[i];
    EXPECT_EQ(r.imageId, expected[i].id);
    EXPECT_EQ(r.kind, expected[i].kind);
    EXPECT_EQ(r.subKind, expected[i].subKind);
    EXPECT_EQ(r.IsLive(), expected[i].live);
    EXPECT_EQ(r.x, 10 * expected[i].id);
    EXPECT_EQ(r.width, 300);
    EXPECT_EQ(r.height, 400);
  }
  EXPECT_FLOAT_EQ(list.images[1].velocityPerPixel, 0.5f);
  EXPECT_FLOAT_EQ(list.images[1].timePerPixel, 4.0f);
  EXPECT_EQ(list.images[1].baselineRow, 120);
  EXPECT_EQ(list.images[1].inverted, 1);
}

TEST(MeasImgAdapter, ACountBeyondTheRecordsOrTheListIsCut) {
  HImgDescription d;
  for (int32_t i = 0; i < HImgDescription::kMaxImages; ++i) d.images[i] = Image(HImgDescRecord::kB, i + 1, false);
  HMeasImageList list;
  for (const int32_t count : {1000, HImgDescription::kMaxImages, 6}) {
    SCOPED_TRACE(count);
    d.count = count;
    ConvertImageDescription(d, list);
    EXPECT_EQ(list.count, HMeasImageList::kMaxImages) << "at most four images";
    EXPECT_EQ(list.images[3].imageId, 4);
  }
  for (const int32_t count : {-5, 0}) {
    d.count = count;
    ConvertImageDescription(d, list);
    EXPECT_EQ(list.count, 0) << count;
  }
  d.count = 1;
  d.images[0].kind = 42;
  ConvertImageDescription(d, list);
  EXPECT_EQ(list.count, 0) << "an unknown kind is not listed";
}

}  // namespace
