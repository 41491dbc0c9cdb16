// The measurement side's image list from the imaging proxy's image set:
// kinds mapped, headers and the spectrum's scale copied, volume images left
// out, and a count from the set never read past its shown items.
#include <gtest/gtest.h>

#include <vector>

#include "zivudid/application/preset/HMeasImgAdapter.h"
#include "zivudid/framework/simulator/HLayoutDefaults.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/simulator/HRegion.h"

namespace {

// Turns one HAppImgSet into the lists the measurement side reads and compares them field by field:
// ConvertImageSet fills an HMeasImageList, DescribeImageAreas an HMeasAreaList. Each of these
// tests fills records inside the set, points set.items at them, sets the count and then converts.
// Because items holds pointers, a record changed later shows up at the next conversion. Header
// derives left from the id, so a position taken from the wrong record is noticed, and it makes
// live and frozen opposites. The last test looks up a rectangle per screen size and needs the
// layout values installed first.
void Header(HAppImgRec& r, int32_t id, bool live) {
  r.imageId = id;
  r.left = 10 * id;
  r.top = 20;
  r.width = 300;
  r.height = 400;
  r.live = live ? 1 : 0;
  r.frozen = live ? 0 : 1;
}

// The volume stands first in items, so leaving it out must also close the gap: items[1] becomes
// images[0], and the spectrum at items[2] becomes images[1].
TEST(MeasImgAdapter, EachImagingKindBecomesItsMeasurementKindAndVolumesAreNotListed) {
  HAppImgSet set;
  Header(set.volume[0], 1, false);
  Header(set.b[0], 2, false);
  Header(set.zivudid, 3, false);
  set.zivudid.type = APP_IMG_REC_PW;
  set.zivudid.scalePerRow = 0.5f;
  set.zivudid.baselineRow = 140;  // a screen row: 120 below the strip's top
  set.zivudid.inverted = 1;
  Header(set.wideView, 5, false);
  set.items[0] = &set.volume[0];
  set.items[1] = &set.b[0];
  set.items[2] = &set.zivudid;
  set.items[3] = &set.wideView;
  set.count = 4;
  set.layout = 9;
  HMeasImageList list;
  ConvertImageSet(set, list);
  // An assertion, not an expectation, because the loop below indexes three images.
  ASSERT_EQ(list.count, 3) << "the volume image is left out";
  EXPECT_EQ(list.extra, 9);
  // In order of the list, not of the set's items. A PW spectrum has sub-kind 4; the CW conversion
  // further down gives 5.
  const struct {
    int32_t id, kind, subKind;
  } expected[] = {{2, HMeasImageInfo::kTwoD, 0}, {3, HMeasImageInfo::kSpectrum, 4}, {5, HMeasImageInfo::kExternal, 0}};
  for (int32_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const HMeasImageInfo& r = list.images[i];
    EXPECT_EQ(r.imageId, expected[i].id);
    EXPECT_EQ(r.kind, expected[i].kind);
    EXPECT_EQ(r.subKind, expected[i].subKind);
    EXPECT_FALSE(r.IsLive());
    // Ids 2, 3 and 5 give 20, 30 and 50.
    EXPECT_EQ(r.x, 10 * expected[i].id);
    EXPECT_EQ(r.width, 300);
    EXPECT_EQ(r.height, 400);
  }
  EXPECT_FLOAT_EQ(list.images[1].velocityPerPixel, 0.5f);
  EXPECT_EQ(list.images[1].baselineRow, 120);
  EXPECT_EQ(list.images[1].inverted, 1);

  set.zivudid.type = APP_IMG_REC_CW;
  // frozen is still 1 from Header, so IsLive has to answer true from the live field even with both
  // set.
  set.zivudid.live = 1;
  // The same list is filled again: the spectrum is still expected at index 1, so a conversion
  // replaces the old entries and does not append to them.
  ConvertImageSet(set, list);
  EXPECT_EQ(list.images[1].subKind, 5);
  EXPECT_TRUE(list.images[1].IsLive());
}

// The areas the measurement views are made over: every kind of the set's
// images, each with the values of its own record, named by its image.
TEST(MeasImgAdapter, EachImageOfTheSetBecomesTheAreaOfItsKindWithItsRecordsValues) {
  HAppImgSet set;
  // The second B record is used and b[0] stays unfilled, so the values have to come from the
  // record the item points to, not from the first one.
  Header(set.b[1], 2, false);
  set.b[1].scanShape = 1;
  set.b[1].pixelScale = 0.025f;
  set.b[1].colorMode = 1;
  set.b[1].display = 1;
  set.b[1].flipV = 1;
  set.b[1].rotation = 90;
  set.b[1].scaled = 1;
  set.b[1].firstPoint = 12;
  set.b[1].lastPoint = 479;
  set.b[1].depthLevel = 5;
  set.b[1].colorHigh = 38.5f;
  set.b[1].colorLow = -38.5f;
  set.b[1].geomOffset = 2.5f;
  // A value at index 255 shows that the copy of the map reaches that far.
  set.b[1].map[255] = 200;
  Header(set.zivudid, 3, true);
  set.zivudid.type = APP_IMG_REC_CW;
  set.zivudid.scalePerRow = 0.5f;
  set.zivudid.baselineRow = 140;
  set.zivudid.minimum = -60.0f;
  set.zivudid.maximum = 80.0f;
  Header(set.wideView, 5, false);
  set.wideView.scale = 0.3f;
  Header(set.volume[2], 6, false);
  set.volume[2].viewFlag = 1;
  set.items[0] = &set.b[1];
  set.items[1] = &set.zivudid;
  set.items[2] = &set.wideView;
  set.items[3] = &set.volume[2];
  set.count = 4;
  HMeasAreaList list;
  DescribeImageAreas(set, list);
  ASSERT_EQ(list.count, 4);
  EXPECT_EQ(list.jointAllowed, 0);
  // Here the volume does get an entry, unlike in ConvertImageSet. The current column is not just
  // the opposite of live: the frozen volume is not current either.
  const struct {
    int32_t id, type;
    bool live, current;
  } expected[] = {{2, HMeasAreaDesc::kB, false, true},
                  {3, HMeasAreaDesc::kSpectrum, true, false},
                  {5, HMeasAreaDesc::kExternal, false, true},
                  {6, HMeasAreaDesc::kVolume, false, false}};
  for (int32_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const HMeasAreaDesc& a = list.entries[i];
    EXPECT_EQ(a.areaId, expected[i].id);
    EXPECT_EQ(a.type, expected[i].type);
    EXPECT_EQ(a.keep, 1);
    EXPECT_EQ(a.live, expected[i].live);
    EXPECT_EQ(a.frozen, !expected[i].live);
    EXPECT_EQ(a.current, expected[i].current);
    EXPECT_EQ(a.x, 10 * expected[i].id);
    EXPECT_EQ(a.y, 20);
    EXPECT_EQ(a.width, 300);
    EXPECT_EQ(a.height, 400);
  }
  EXPECT_EQ(list.entries[0].b.scanShape, 1);
  EXPECT_FLOAT_EQ(list.entries[0].b.pixelScale, 0.025f);
  EXPECT_TRUE(list.entries[0].b.IsColour());
  EXPECT_EQ(list.entries[0].b.flagA, 0) << "not turned left to right";
  EXPECT_EQ(list.entries[0].b.flagB, 1) << "upside down";
  EXPECT_EQ(list.entries[0].b.rotation, 90);
  // A reference into the list, so it has to be read before the next DescribeImageAreas call
  // refills the entries.
  const HMeasAreaDesc::BTail& tail = list.entries[0].b;
  EXPECT_EQ(std::vector<int32_t>({tail.zoomed, tail.wordC, tail.wordD, tail.wordE}),
            std::vector<int32_t>({1, 12, 479, 5}))
      << "zoomed, the samples shown, the depth";
  EXPECT_EQ(std::vector<float>({tail.colour1, tail.colour2, tail.offset}), std::vector<float>({38.5f, -38.5f, 2.5f}))
      << "the colour scale's ends, the offset";
  EXPECT_EQ(tail.block[255], 200) << "the grey map";
  EXPECT_EQ(list.entries[1].d.spectrumKind, 5);
  EXPECT_FLOAT_EQ(list.entries[1].d.velocityScale, 0.5f);
  EXPECT_EQ(list.entries[1].d.baselineRow, 120) << "rows count from the strip's top";
  EXPECT_FLOAT_EQ(list.entries[1].d.minVelocity, -60.0f);
  EXPECT_FLOAT_EQ(list.entries[1].d.maxVelocity, 80.0f);
  EXPECT_FLOAT_EQ(list.entries[2].e.pixelScale, 0.3f);
  EXPECT_EQ(list.entries[3].v.ready, 1);
  EXPECT_EQ(list.entries[3].v.volumeFlag, 1);

  // A B item that is not one of the set's B records keeps the defaults: it
  // is never read as one.
  HAppImgRec stranger(APP_IMG_REC_B);
  Header(stranger, 7, false);
  set.items[0] = &stranger;
  // items[1] still points at the CW spectrum, which makes the second entry.
  set.count = 2;
  DescribeImageAreas(set, list);
  ASSERT_EQ(list.count, 2);
  EXPECT_EQ(list.layoutKind, 2);
  EXPECT_EQ(list.entries[0].areaId, 7);
  // Compared with a freshly built descriptor, so the check holds whatever the default scale is.
  // The id 7 above still comes from the stranger's own header.
  EXPECT_FLOAT_EQ(list.entries[0].b.pixelScale, HMeasAreaDesc().b.pixelScale);

  // A time line gives the M area its depth per pixel, sweep and zoom
  // start; one whose record holds no scale keeps the defaults.
  Header(set.timeLine[1], 8, false);
  // Indices 0, 1 and 3 become depthScale, timeScale and offset; index 2 is not checked here.
  set.timeLine[1].values[0] = 0.04f;
  set.timeLine[1].values[1] = 2.5f;
  set.timeLine[1].values[3] = 12.0f;
  // Only the header is filled, so this record's values stay as the set built them.
  Header(set.timeLine[2], 9, false);
  set.items[0] = &set.timeLine[1];
  set.items[1] = &set.timeLine[2];
  DescribeImageAreas(set, list);
  ASSERT_EQ(list.count, 2);
  EXPECT_EQ(list.entries[0].type, HMeasAreaDesc::kM);
  EXPECT_EQ(std::vector<float>({list.entries[0].m.depthScale, list.entries[0].m.timeScale, list.entries[0].m.offset}),
            std::vector<float>({0.04f, 2.5f, 12.0f}));
  EXPECT_EQ(std::vector<float>({list.entries[1].m.depthScale, list.entries[1].m.timeScale}),
            std::vector<float>({HMeasAreaDesc().m.depthScale, HMeasAreaDesc().m.timeScale}));

  // Only the dual layout's two B images may be measured as one picture.
  set.items[0] = &set.b[0];
  set.items[1] = &set.b[1];
  Header(set.b[0], 1, false);
  // The first row is the allowed case. Each of the others changes one thing in it: the layout, the
  // count, or the second image, which becomes the spectrum.
  const struct {
    int32_t layout, count;
    HAppImgRec* second;
    int32_t joint;
  } layouts[] = {{2, 2, &set.b[1], 1}, {1, 2, &set.b[1], 0}, {2, 1, &set.b[1], 0}, {2, 2, &set.zivudid, 0}};
  for (const auto& c : layouts) {
    SCOPED_TRACE(testing::Message() << c.layout << " " << c.count);
    set.layout = c.layout;
    set.count = c.count;
    set.items[1] = c.second;
    DescribeImageAreas(set, list);
    EXPECT_EQ(list.jointAllowed, c.joint);
  }
}

TEST(MeasImgAdapter, ACountBeyondTheShownItemsOrTheListIsCut) {
  HAppImgSet set;
  for (int32_t i = 0; i < 4; ++i) {
    Header(set.b[i], i + 1, false);
    set.items[i] = &set.b[i];
  }
  set.LinkShown();
  HMeasImageList list;
  // The count is tried far too large, at the full length of items, and at exactly the four images
  // shown; all three must give the same list.
  for (const int32_t count : {1000, HAppImgSet::kItems, 4}) {
    SCOPED_TRACE(count);
    set.count = count;
    ConvertImageSet(set, list);
    EXPECT_EQ(list.count, HMeasImageList::kMaxImages) << "at most four images, never the link groups";
    // The fourth entry is still b[3], so the cut keeps the first four in their order.
    EXPECT_EQ(list.images[3].imageId, 4);
  }
  // The list still holds four images from the loop above, so a count of 0 also shows that an empty
  // set clears it.
  for (const int32_t count : {-5, 0}) {
    set.count = count;
    ConvertImageSet(set, list);
    EXPECT_EQ(list.count, 0) << count;
  }
  set.count = 1;
  // items[0] still points into set.b, yet the image is dropped: the kind is decided by the
  // record's type, not by where the record lies.
  set.b[0].type = 42;
  ConvertImageSet(set, list);
  EXPECT_EQ(list.count, 0) << "an unknown kind is not listed";
}

// The result window's place per screen size, from the shipped layout; an
// unknown size leaves the rectangle as it was.
TEST(MeasImgAdapter, TheResultWindowTakesItsScreenSizesPlaceFromTheLayout) {
  // The layout instance is shared by the whole test program, so the defaults go in only when the
  // key is missing and values already loaded are kept.
  if (!HLayoutInfoFile::Instance().HasValue("MEAS_RESULT_WINDOW_800_600_X")) InstallLayoutDefaults(HLayoutInfoFile::Instance());
  // The rectangles hold edges, not sizes: for size 2, 155 to 795 is 640 wide and 55 to 535 is 480
  // high.
  const struct {
    int32_t size;
    bool known;
    HRect rect;
  } cases[] = {{0, true, {0, 55, 800, 600}},
               {1, true, {0, 55, 1024, 668}},
               {2, true, {155, 55, 795, 535}},
               {3, false, {1, 2, 3, 4}},
               {-1, false, {1, 2, 3, 4}}};
  for (const auto& c : cases) {
    // Built anew for each case, so an unknown size is seen to leave 1, 2, 3, 4 and no earlier
    // result carries over.
    HRect rect(1, 2, 3, 4);
    EXPECT_EQ(ResultWindowRectOfScreen(c.size, rect), c.known) << c.size;
    EXPECT_EQ(std::vector<int32_t>({rect.left, rect.top, rect.right, rect.bottom}),
              std::vector<int32_t>({c.rect.left, c.rect.top, c.rect.right, c.rect.bottom}))
        << c.size;
  }
}

}  // namespace
