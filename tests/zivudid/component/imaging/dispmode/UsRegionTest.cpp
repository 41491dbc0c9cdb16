// The ultrasound regions of a screen: which image areas give one, the
// physical scales and reference pixels of B, M and spectral areas, and the
// list as an image file keeps it, read back whole or not at all.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "support/ConvexBScan.h"
#include "src/kernel/HObject.h"
#include "zivudid/component/imaging/dispmode/HCoordiConvert.h"
#include "zivudid/component/ultrasys/src/algorithm/HDispModeInfo.h"
#include "zivudid/component/imaging/dispmode/HModeObjects.h"
#include "zivudid/component/imaging/dispmode/HScanGeometryFill.h"
#include "zivudid/component/imaging/dispmode/HUsRegionCollect.h"
#include "zivudid/component/imaging/image/HAMImg.h"
#include "zivudid/component/imaging/image/HBCImg.h"
#include "zivudid/component/imaging/image/HTimeLineImg.h"
#include "zivudid/component/imaging/image/HUsRegion.h"
#include "zivudid/component/ultrasys/src/algorithm/HAMSamplingParams.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/peripheral/file/HByteOrder.h"
#include "zivudid/peripheral/file/HDataSet.h"

namespace {

struct FreshIds {
  FreshIds() { ResetObjectIds(); }
};

// A PW image whose scale the test sets as a frozen record holds it (the
// image itself derives it from the PRF).
struct FrozenPw : HPwImg {
  using HPwImg::HPwImg;
  HDopDispParaRec& Disp() { return m_dispRec; }
};

class UsRegions : public ::testing::Test {
 protected:
  UsRegions() {
    FillConvexBScan(b.GetParaRec());
    FillConvexBScan(b2.GetParaRec());
    std::strcpy(b.GetParaRec().probeName, "CV-33 Convex probe name");
    b.SetImageRect(160, 60, 640, 480);
    b2.SetImageRect(800, 60, 640, 480);
    bSlot.BindImage(&b);
    b2Slot.BindImage(&b2);
    pwSlot.BindImage(&pw);
    pw.SetImageRect(160, 540, 640, 200);
  }
  // A shown image counts while it is live or has frames to review.
  static void Show(HImg& image) { image.SetLive(true); }

  FreshIds fresh;
  HBCImg b{nullptr, 3737}, b2{nullptr, 3738};
  FrozenPw pw{nullptr};
  HModeImage bSlot{nullptr, "b", 3737, HModeImage::kBC}, b2Slot{nullptr, "b2", 3738, HModeImage::kBC};
  HModeImage pwSlot{nullptr, "pw", HPwImg::kObjectId, HModeImage::kPw};
  HDispModeInfo info;
  HUsRegion regions[kMaxUsRegions];
};

TEST_F(UsRegions, BImagesCountUpToTheFirstWithNothingToShow) {
  info.shown2DCount = 2;
  info.shown2D[0] = &bSlot;
  info.shown2D[1] = &b2Slot;
  Show(b2);
  EXPECT_EQ(CollectUsRegions(info, "ABD", regions, kMaxUsRegions), 0) << "the first B image has nothing to show";
  Show(b);
  ASSERT_EQ(CollectUsRegions(info, "ABD", regions, kMaxUsRegions), 2);
  b2.SetLive(false);
  ASSERT_EQ(CollectUsRegions(info, "ABD", regions, kMaxUsRegions), 1);

  const HUsRegion& r = regions[0];
  EXPECT_EQ(r.spatialFormat, 1);
  EXPECT_EQ(r.dataType, 1);
  EXPECT_EQ(r.flags, 1u);
  EXPECT_EQ(r.minX, 160);
  EXPECT_EQ(r.minY, 60);
  EXPECT_EQ(r.maxX, 799);
  EXPECT_EQ(r.maxY, 539);
  EXPECT_EQ(r.unitsX, 3);
  EXPECT_EQ(r.unitsY, 3);
  EXPECT_STREQ(r.probeName, "CV-33 Convex pro") << "16 characters of the record's probe name";
  EXPECT_STREQ(r.examMode, "ABD");
  // The scale and the scan's top centre as the overlays convert them.
  HScanGeometry g;
  FillScanGeometry(b.GetQueryProxy(), &g);
  HCoordiConvert convert(&g);
  const double mmPerPixel = convert.PixelsToDistance(1.0);
  ASSERT_GT(mmPerPixel, 0);
  EXPECT_DOUBLE_EQ(r.deltaX, mmPerPixel / 10);
  EXPECT_DOUBLE_EQ(r.deltaY, mmPerPixel / 10);
  HPoint top;
  convert.ScanToScreenPoint(64.0, 0.0, &top);
  EXPECT_EQ(r.referenceX, top.x - 160);
  EXPECT_EQ(r.referenceY, top.y - 60);
  // Exact, not whole centimetres: a viewer reads depths from these.
  EXPECT_DOUBLE_EQ(r.referenceValueX, r.referenceX * r.deltaX);
  EXPECT_DOUBLE_EQ(r.referenceValueY, r.referenceY * r.deltaY);
  EXPECT_NE(r.referenceValueX, std::trunc(r.referenceValueX)) << "the fixture's scan centre is no whole centimetre";
}

// A reversed spectrum from -50 to 100 cm/s over 200 rows: 0.75 cm/s a row,
// the zero line 67 rows down.
TEST_F(UsRegions, SpectrumsReferenceRowIsItsZeroLine) {
  pw.Disp().velocity[0] = -50;
  pw.Disp().velocity[1] = 100;
  pw.Disp().reverse = 1;
  Show(pw);
  info.pwShown = 1;
  info.pwImg = &pwSlot;
  ASSERT_EQ(CollectUsRegions(info, "ABD", regions, kMaxUsRegions), 1);
  const HUsRegion& r = regions[0];
  EXPECT_EQ(r.spatialFormat, 3);
  EXPECT_EQ(r.dataType, 3);
  EXPECT_EQ(r.unitsX, 4);
  EXPECT_EQ(r.unitsY, 7);
  EXPECT_DOUBLE_EQ(r.deltaY, 0.75);
  EXPECT_EQ(r.referenceY, 67);
  EXPECT_DOUBLE_EQ(r.referenceValueY, 50.25);
  EXPECT_DOUBLE_EQ(r.deltaX, pw.GetParaRec().SweepTime() / 1000.0);

  info.pwShown = 0;
  EXPECT_EQ(CollectUsRegions(info, "ABD", regions, kMaxUsRegions), 0) << "a spectrum not shown gives none";
}

TEST_F(UsRegions, TheContrastPairCountsWithoutFramesAndIsMarkedAsThePair) {
  info.shown2DCount = 1;
  info.shown2D[0] = &bSlot;
  info.contrastShown = 1;
  info.contrastImg[0] = &bSlot;
  info.contrastImg[1] = &b2Slot;
  ASSERT_EQ(CollectUsRegions(info, "ABD", regions, kMaxUsRegions), 2);
  EXPECT_EQ(regions[0].minX, 160);
  EXPECT_EQ(regions[1].minX, 800);
  EXPECT_EQ(regions[0].pairFlag, 1);
  EXPECT_EQ(regions[1].pairFlag, 1);
}

TEST_F(UsRegions, MoreRegionsThanRoomGiveNoneAtAll) {
  Show(b);
  Show(b2);
  info.shown2DCount = 2;
  info.shown2D[0] = &bSlot;
  info.shown2D[1] = &b2Slot;
  regions[0].minX = 12345;
  EXPECT_EQ(CollectUsRegions(info, "ABD", regions, 1), -1);
  EXPECT_EQ(regions[0].minX, 12345);
}

// Lines 0 and 2 of three on: one region for each, in line order, after the
// B regions, each on its own strip of the strip image (unzoomed: 480 rows
// less a 10-row gap, halved). The largest screens give more regions than
// the eight a list once held, and all are kept.
TEST_F(UsRegions, EachActiveAnatomicLineIsARegionOfItsStripAndBigScreensKeepThemAll) {
  HAMImg am{nullptr};
  am.SetImageRect(800, 60, 400, 480);
  Show(am);
  HModeImage amSlot{nullptr, "am", HAMImg::kObjectId, HModeImage::kAM};
  amSlot.BindImage(&am);
  HAnatomicMMarkModelPack lines(nullptr, 0);
  lines.GetModel(0).SetLine(-5, 10, 5, 50, 0);  // 41.2 mm from its ends
  lines.GetModel(2).SetLine(0, 20, 0, 80, 60);
  lines.GetModel(1).SetLine(0, 20, 0, 70, 50);
  for (int32_t i : {0, 1, 2}) lines.GetModel(i).included = 1;
  lines.GetModel(0).state = 1;
  lines.GetModel(2).state = 2;
  lines.GetModel(1).state = 0;
  HObject sender;
  ASSERT_NE(sender.SendMail(HAMImg::kObjectId, AM_MAIL_APPLY_LINES, 0, reinterpret_cast<intptr_t>(&lines)), 0);

  Show(b);
  info.shown2DCount = 1;
  info.shown2D[0] = &bSlot;
  info.amShown = 1;
  info.amImg = &amSlot;
  ASSERT_EQ(CollectUsRegions(info, "ABD", regions, kMaxUsRegions), 3);
  EXPECT_EQ(regions[0].spatialFormat, 1) << "the B region first";
  const double msPerColumn = HAMSamplingParams::GetInstance().Get().linePeriod;
  struct Row {
    int32_t region, top;
    double mm;
  };
  for (const Row& row : {Row{1, 60, std::hypot(10.0, 40.0)}, Row{2, 60 + 235 + 10, 60.0}}) {
    SCOPED_TRACE(row.region);
    const HUsRegion& r = regions[row.region];
    EXPECT_EQ(r.spatialFormat, 2);
    EXPECT_EQ(r.dataType, 1);
    EXPECT_EQ(r.unitsX, 4);
    EXPECT_EQ(r.unitsY, 3);
    EXPECT_EQ(r.minX, 800);
    EXPECT_EQ(r.maxX, 1199);
    EXPECT_EQ(r.minY, row.top);
    EXPECT_EQ(r.maxY, row.top + 234);
    EXPECT_DOUBLE_EQ(r.deltaX, msPerColumn / 1000);
    EXPECT_NEAR(r.deltaY, row.mm / 235 / 10, 1e-9);
    EXPECT_EQ(r.referenceX, 0);
    EXPECT_EQ(r.referenceY, 0);
    EXPECT_STREQ(r.probeName, "CV-33 Convex pro") << "the B image's probe the lines sample";
  }
  am.SetLive(false);
  EXPECT_EQ(CollectUsRegions(info, "ABD", regions, kMaxUsRegions), 1) << "a strip with nothing to show gives none";

  // Four B pictures, all three lines, the spectrum and the extra B image.
  Show(am);
  pw.Disp().velocity[0] = -50;
  pw.Disp().velocity[1] = 100;
  Show(pw);
  lines.GetModel(1).state = 2;
  ASSERT_NE(sender.SendMail(HAMImg::kObjectId, AM_MAIL_APPLY_LINES, 0, reinterpret_cast<intptr_t>(&lines)), 0);
  info.shown2DCount = 4;
  for (HModeImage*& slot : info.shown2D) slot = &bSlot;
  info.pwShown = 1;
  info.pwImg = &pwSlot;
  info.singleBShown = 1;
  info.singleBImg = &b2Slot;
  Show(b2);
  const int32_t n = CollectUsRegions(info, "ABD", regions, kMaxUsRegions);
  ASSERT_EQ(n, 9);
  EXPECT_EQ(regions[6].minY, 60 + 2 * (153 + 10)) << "three strips of 153 rows";
  HDataSet set{TAG_KIND_INT};
  ASSERT_TRUE(WriteUsRegionList(&set, kUsRegionFileTag, regions, n));
  HUsRegion back[kMaxUsRegions];
  EXPECT_EQ(ReadUsRegions(&set, kUsRegionFileTag, back, kMaxUsRegions, nullptr), 9);
  EXPECT_EQ(back[8].minX, 800) << "the extra B image last";
}

// The list group written and read back; what a file may claim wrongly.
class UsRegionList : public ::testing::Test {
 protected:
  UsRegionList() {
    for (int32_t i = 0; i < 3; ++i) {
      HUsRegion& r = written[i];
      r.spatialFormat = static_cast<uint16_t>(i + 1);
      r.dataType = 1;
      r.flags = 1;
      r.minX = 10 * i;
      r.minY = -3;
      r.maxX = 100 + i;
      r.maxY = 200;
      r.unitsX = 4;
      r.unitsY = 7;
      r.deltaX = 0.0125 * (i + 1);
      r.deltaY = 0.75;
      r.referenceX = -7;
      r.referenceY = 67;
      r.referenceValueX = 1;
      r.referenceValueY = 50;
      std::strcpy(r.probeName, "LV-5");
      std::strcpy(r.examMode, "Cardiac");
      r.pairFlag = static_cast<uint8_t>(i == 2);
    }
  }
  HGroupElement* List() { return FindIntTagGroup(&set, kUsRegionFileTag); }
  HElement* Value(int32_t region, int32_t tag) {
    HGroupElement* g = FindIntTagGroup(List(), region + 2);
    return g ? g->FindChild(HIntIDTag(tag)) : nullptr;
  }
  HUsRegion written[3];
  HDataSet set{TAG_KIND_INT};
  HUsRegion read[kMaxUsRegions];
};

TEST_F(UsRegionList, ReadsBackEveryField) {
  ASSERT_TRUE(WriteUsRegionList(&set, kUsRegionFileTag, written, 3));
  ASSERT_EQ(ReadUsRegions(&set, kUsRegionFileTag, read, kMaxUsRegions, nullptr), 3);
  for (int32_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const HUsRegion &a = written[i], &b = read[i];
    EXPECT_EQ(std::vector<double>({double(b.spatialFormat), double(b.dataType), double(b.flags), double(b.minX),
                                   double(b.minY), double(b.maxX), double(b.maxY), double(b.unitsX), double(b.unitsY),
                                   b.deltaX, b.deltaY, double(b.referenceX), double(b.referenceY), b.referenceValueX,
                                   b.referenceValueY, double(b.pairFlag)}),
              std::vector<double>({double(a.spatialFormat), double(a.dataType), double(a.flags), double(a.minX),
                                   double(a.minY), double(a.maxX), double(a.maxY), double(a.unitsX), double(a.unitsY),
                                   a.deltaX, a.deltaY, double(a.referenceX), double(a.referenceY), a.referenceValueX,
                                   a.referenceValueY, double(a.pairFlag)}));
    EXPECT_STREQ(b.probeName, "LV-5");
    EXPECT_STREQ(b.examMode, "Cardiac");
  }
  // The widths of the fields on file, tags 0 to 18.
  const uint32_t widths[] = {2, 2, 4, 4, 4, 4, 4, 2, 2, 8, 8, 4, 4, 8, 8, 1, 64, 64, 1};
  for (int32_t tag = 0; tag < 19; ++tag) {
    HElement* e = Value(0, tag);
    ASSERT_NE(e, nullptr) << tag;
    EXPECT_EQ(e->GetLength(), widths[tag]) << tag;
  }
}

TEST_F(UsRegionList, AListThatDoesNotReadWholeChangesNothing) {
  ASSERT_TRUE(WriteUsRegionList(&set, kUsRegionFileTag, written, 3));
  read[0].minX = 777;
  // A number of the last region missing: nothing is taken.
  ASSERT_TRUE(FindIntTagGroup(List(), 4)->RemoveChild(HIntIDTag(9)));
  EXPECT_EQ(ReadUsRegions(&set, kUsRegionFileTag, read, kMaxUsRegions, nullptr), 0);
  EXPECT_EQ(read[0].minX, 777);
  // A count claiming more than is there asks for regions that are missing.
  HDataSet other(TAG_KIND_INT);
  ASSERT_TRUE(WriteUsRegionList(&other, kUsRegionFileTag, written, 2));
  uint8_t n[4];
  PutLE32(n, 30000);
  HGroupElement* list = FindIntTagGroup(&other, kUsRegionFileTag);
  ASSERT_TRUE(list->RemoveChild(HIntIDTag(1)));
  ASSERT_TRUE(AddIntTagValue(n, 4, 1, list));
  EXPECT_EQ(ReadUsRegions(&other, kUsRegionFileTag, read, kMaxUsRegions, nullptr), 0);
  EXPECT_EQ(ReadUsRegions(&other, kUsRegionFileTag, read, 2, nullptr), 2) << "the caller's room bounds the read";
  EXPECT_EQ(ReadUsRegions(&other, kUsRegionFileTag + 1, read, 2, nullptr), 0) << "no list";
}

TEST_F(UsRegionList, TextsAlwaysEndInsideTheirFieldsAndTooManyRegionsAreNoList) {
  std::memset(written[0].probeName, 'x', sizeof written[0].probeName);
  ASSERT_TRUE(WriteUsRegionList(&set, kUsRegionFileTag, written, 1));
  ASSERT_EQ(ReadUsRegions(&set, kUsRegionFileTag, read, kMaxUsRegions, nullptr), 1);
  EXPECT_EQ(std::strlen(read[0].probeName), static_cast<size_t>(HUsRegion::kTextBytes - 1));

  HUsRegion many[kMaxUsRegions + 1];
  HDataSet other(TAG_KIND_INT);
  EXPECT_FALSE(WriteUsRegionList(&other, kUsRegionFileTag, many, kMaxUsRegions + 1));
  EXPECT_EQ(FindIntTagGroup(&other, kUsRegionFileTag), nullptr) << "no list stands for the screen";
}

}  // namespace
