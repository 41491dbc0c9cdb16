/*
 * Draws small pictures pixel by pixel, has them analysed into a shape record (a box, four corner
 * regions and four border widths) and compares that record point by point. The record then goes
 * through a cache keyed by picture name, from which a generator cuts the same corners out of a
 * target rectangle. The last tests fill the cache from pictures the icon library loads from files
 * or has compiled in. Library and cache are shared instances, so the library is reset around each
 * of those tests and the shapes stored here have names of their own.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "IconFiles.h"
#include "support/TempRoot.h"
#include "zivudid/framework/commontool/pictures/HBmpIconFileParser.h"
#include "zivudid/framework/simulator/HBuiltInIcons.h"
#include "zivudid/framework/simulator/HIconLib.h"

#include "zivudid/framework/simulator/HImage.h"
#include "zivudid/framework/simulator/HImageDevice.h"
#include "zivudid/framework/simulator/HImgUiInfo.h"

namespace {
// The first colour marks cut-away pixels and the second the body. The expectations rest on the
// analysis taking the first as transparent.
constexpr uint32_t kClear = 0x010101, kInk = 0x808080;

// A list for the top left corner is enough to shape all four. In a 30 x 10 picture the point {1,
// 0} also clears (28, 0), (1, 9) and (28, 9).
HImage Picture(int32_t w, int32_t h, uint32_t fill, std::initializer_list<std::pair<int, int>> clear = {}) {
  std::vector<uint32_t> px(static_cast<size_t>(w * h), fill);
  for (auto [x, y] : clear) {
    // The point and its mirror images in the other three corners.
    for (int mx : {x, w - 1 - x})
      for (int my : {y, h - 1 - y}) px[static_cast<size_t>(mx + my * w)] = kClear;
  }
  return HImage(w, h, px.data());
}

// Points come out row by row and left to right within a row, so an expected list must be written
// in that order to compare equal. The right and bottom edges of the extents are exclusive.
std::vector<std::pair<int, int>> RegionPoints(const HRegion& r) {
  std::vector<std::pair<int, int>> out;
  const HRect e = r.GetExtents();
  for (int y = e.top; y < e.bottom; ++y)
    for (int x = e.left; x < e.right; ++x)
      if (r.ContainsPoint(x, y)) out.emplace_back(x, y);
  return out;
}
using P = std::vector<std::pair<int, int>>;
}  // namespace

TEST(SkinShape, CornersOfARowWisePictureAreCutAndNormalised) {
  ImgUiInfo info;
  ASSERT_TRUE(AnalyseSkinImage(Picture(30, 10, kInk, {{0, 0}, {1, 0}, {0, 1}}), info));
  EXPECT_EQ(info.boxLeft, 0);
  EXPECT_EQ(info.boxTop, 0);
  EXPECT_EQ(info.boxRight, 30);
  EXPECT_EQ(info.boxBottom, 10);
  EXPECT_EQ(RegionPoints(info.topLeft), (P{{0, 0}, {1, 0}, {0, 1}}));
  // Every corner region counts from its own origin. The cut here is (0, 8), (0, 9) and (1, 9) in
  // the picture, and taking 8 from each y gives the points expected.
  EXPECT_EQ(RegionPoints(info.bottomLeft), (P{{0, 0}, {0, 1}, {1, 1}}));
  EXPECT_EQ(RegionPoints(info.topRight), (P{{0, 0}, {1, 0}, {1, 1}}));
  // Both axes shift here: (29, 8), (28, 9) and (29, 9) less (28, 8) become (1, 0), (0, 1) and (1,
  // 1).
  EXPECT_EQ(RegionPoints(info.bottomRight), (P{{1, 0}, {0, 1}, {1, 1}}));
  // Each border is as wide as the cut reaches: two clear pixels along the outer row and two along
  // the outer column.
  EXPECT_EQ(info.leftBorder, 2);
  EXPECT_EQ(info.rightBorder, 2);
  EXPECT_EQ(info.topBorder, 2);
  EXPECT_EQ(info.bottomBorder, 2);

  // A fully transparent first row moves the box, not the corner regions.
  std::vector<uint32_t> px(30 * 10, kInk);
  for (int x = 0; x < 30; ++x) px[static_cast<size_t>(x)] = kClear;
  // Index 30 is the first pixel of row 1, which becomes the top row of the box. The picture's
  // point (0, 1) is therefore expected back as (0, 0).
  px[30] = kClear;
  ASSERT_TRUE(AnalyseSkinImage(HImage(30, 10, px.data()), info));
  EXPECT_EQ(info.boxTop, 1);
  EXPECT_EQ(RegionPoints(info.topLeft), (P{{0, 0}}));
}

TEST(SkinShape, PlainAndUnusablePictures) {
  ImgUiInfo info;
  // Opaque top corners: a plain rectangle whatever the bottom corners hold.
  std::vector<uint32_t> px(30 * 10, kInk);
  // Index 299 is the bottom right pixel (29, 9). Clearing it must leave the box whole, the borders
  // at zero and its corner region empty.
  px[29 * 1 + 9 * 30] = kClear;
  ASSERT_TRUE(AnalyseSkinImage(HImage(30, 10, px.data()), info));
  EXPECT_EQ(info.boxRight, 30);
  EXPECT_EQ(info.boxBottom, 10);
  EXPECT_EQ(info.leftBorder + info.rightBorder + info.topBorder + info.bottomBorder, 0);
  EXPECT_TRUE(info.bottomRight.IsEmpty());

  // Column-wise pictures need equal top corners; row-wise ones do not.
  auto oddCorners = [](int32_t w, int32_t h) {
    std::vector<uint32_t> p(static_cast<size_t>(w * h), kInk);
    p[0] = kClear;
    // Index w - 1 is the top right pixel, given a colour unlike the top left one. The same two
    // corners then fail in a 10 x 30 picture and pass in a 30 x 10 one.
    p[static_cast<size_t>(w - 1)] = 0x123456;
    return HImage(w, h, p.data());
  };
  ImgUiInfo untouched;
  // No analysis of a picture 10 pixels wide gives 77, so a record written to in spite of the
  // failure would show.
  untouched.boxRight = 77;
  EXPECT_FALSE(AnalyseSkinImage(oddCorners(10, 30), untouched));
  EXPECT_EQ(untouched.boxRight, 77);
  EXPECT_TRUE(AnalyseSkinImage(oddCorners(30, 10), info));
  // A picture without a single opaque pixel has no shape, and neither has a default-built image.
  EXPECT_FALSE(AnalyseSkinImage(Picture(8, 8, kClear), info));
  EXPECT_FALSE(AnalyseSkinImage(HImage(), info));

  // A null, empty or unknown name is answered with false, so the caller has to check the result
  // before using the record.
  EXPECT_FALSE(HImgUiInfoCache::Instance().Lookup(nullptr, info));
  EXPECT_FALSE(HImgUiInfoCache::Instance().Lookup("", info));
  EXPECT_FALSE(HImgUiInfoCache::Instance().Lookup("no-such-skin-picture", info));
}

TEST(ImageRectGenerator, CutsTheSkinCornersFromTheRectangle) {
  HRegion out;
  HImageRectGenerator none;
  // False means that no shape was found, yet the output still receives the whole rectangle.
  EXPECT_FALSE(none.Generate(HRect(1, 2, 5, 6), out));
  EXPECT_EQ(out.GetExtents(), HRect(1, 2, 5, 6));
  HImageRectGenerator missing("no-such-skin-picture");
  EXPECT_FALSE(missing.Generate(HRect(1, 2, 5, 6), out));
  EXPECT_EQ(out.GetExtents(), HRect(1, 2, 5, 6));

  ImgUiInfo info;
  ASSERT_TRUE(AnalyseSkinImage(Picture(20, 10, kInk, {{0, 0}, {1, 0}, {0, 1}}), info));
  // Storing the shape directly means that no picture of this name has to be in the icon library.
  HImgUiInfoCache::Instance().Store("skin-test-rounded", info);
  HImageRectGenerator gen("skin-test-rounded");
  // The target is 40 pixels wide and the picture only 20. The corners keep their pixel size and
  // move to the target's corners instead of stretching with it.
  ASSERT_TRUE(gen.Generate(HRect(100, 50, 140, 60), out));
  int lost = 0;
  for (int y = 50; y < 60; ++y)
    for (int x = 100; x < 140; ++x) lost += !out.ContainsPoint(x, y);
  // Three points at four corners make 12. Together with the twelve points named below, this proves
  // that nothing else was cut.
  EXPECT_EQ(lost, 12);
  for (auto [x, y] : P{{100, 50}, {101, 50}, {100, 51}, {139, 50}, {138, 50}, {139, 51},
                       {100, 59}, {101, 59}, {100, 58}, {139, 59}, {138, 59}, {139, 58}})
    EXPECT_FALSE(out.ContainsPoint(x, y)) << x << "," << y;
  EXPECT_TRUE(out.ContainsPoint(101, 51));

  ImgUiInfo plain;
  ASSERT_TRUE(AnalyseSkinImage(Picture(20, 10, kInk), plain));
  HImgUiInfoCache::Instance().Store("skin-test-plain", plain);
  HImageRectGenerator square("skin-test-plain");
  // A known shape without cut corners returns true, although the region is the same full rectangle
  // that a missing shape leaves with false.
  EXPECT_TRUE(square.Generate(HRect(0, 0, 4, 4), out));
  EXPECT_EQ(out.GetExtents(), HRect(0, 0, 4, 4));
  EXPECT_TRUE(out.ContainsPoint(0, 0));
}

// ------------------------------------------- corner shapes of loaded icons

class SkinIconFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    HIconLib::Instance().Clear();
    HIconLib::Instance().SetParser(new HBmpIconFileParser);
  }
  // Empties the shared library so that one test's pictures do not resolve in the next. Clearing it
  // does not touch the shape cache, so shapes already looked up stay for the rest of the run.
  void TearDown() override {
    HIconLib::Instance().Clear();
    HIconLib::Instance().SetParser(nullptr);
  }
  TempRoot root;
};

TEST_F(SkinIconFixture, CornersComeFromAPictureFileOfTheSkinFolder) {
  // 12 x 6, 24 bits, rows top first: black corners of 2 + 1 pixels.
  const int w = 12, h = 6;
  // A row takes 12 x 3 = 36 bytes, already a multiple of four, so the BMP format needs no padding
  // between rows.
  std::vector<uint8_t> rows;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Distance to the nearer of the top and bottom rows. Rows 0 and 5 lose two pixels at each
      // end, rows 1 and 4 lose one, and rows 2 and 3 none.
      const int edge = std::min(y, h - 1 - y);
      const int cut = edge == 0 ? 2 : edge == 1 ? 1 : 0;
      const bool clear = x < cut || x >= w - cut;
      for (uint8_t b : {uint8_t(0x20), uint8_t(0x40), uint8_t(0x60)}) rows.push_back(clear ? 0 : b);
    }
  ASSERT_TRUE(WriteIconBmp("D:\\Skin\\SkinShapeTestButton.bmp", w, h, 24, rows));
  // The scan has to follow the write. It makes the picture known by its file name without folder
  // or extension, which is the name looked up below.
  HIconLib::Instance().ScanFolder("D:\\Skin\\");

  ImgUiInfo info;
  ASSERT_TRUE(HImgUiInfoCache::Instance().Lookup("SkinShapeTestButton", info));
  EXPECT_EQ(info.boxRight, w);
  EXPECT_EQ(info.boxBottom, h);
  EXPECT_EQ(RegionPoints(info.topLeft), (P{{0, 0}, {1, 0}, {0, 1}}));
  EXPECT_EQ(RegionPoints(info.bottomRight), (P{{1, 0}, {0, 1}, {1, 1}}));
  EXPECT_EQ(info.leftBorder, 2);
  EXPECT_EQ(info.bottomBorder, 2);

  // Cached: the file may go, the shape stays.
  root.WriteFile("D:\\Skin\\SkinShapeTestButton.bmp", "");
  // With the file emptied and the library cleared, only the cache can still answer for this name.
  HIconLib::Instance().Clear();
  ImgUiInfo again;
  ASSERT_TRUE(HImgUiInfoCache::Instance().Lookup("SkinShapeTestButton", again));
  EXPECT_EQ(RegionPoints(again.topLeft), RegionPoints(info.topLeft));

  // A name the library only has the fallback picture for has no shape.
  EXPECT_FALSE(HImgUiInfoCache::Instance().Lookup("SkinShapeTestMissing", info));
}

TEST_F(SkinIconFixture, TheCompiledInPanelAndTheShippedProgressBarHaveRoundCorners) {
  RegisterBuiltinIcons();
  ImgUiInfo panel;
  ASSERT_TRUE(HImgUiInfoCache::Instance().Lookup("RectGenerator_Pic", panel));
  EXPECT_EQ(panel.boxRight, 140);
  EXPECT_EQ(panel.boxBottom, 68);
  // The rows lose 4, 2, 1 and 1 pixels. The longest row and the height of the cut are both 4,
  // which the four borders repeat.
  EXPECT_EQ(RegionPoints(panel.topLeft), (P{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {0, 1}, {1, 1}, {0, 2}, {0, 3}}));
  EXPECT_EQ(panel.leftBorder, 4);
  EXPECT_EQ(panel.topBorder, 4);
  EXPECT_EQ(panel.rightBorder, 4);
  EXPECT_EQ(panel.bottomBorder, 4);

  // The progress pictures as the resource folder ships them.
  for (const char* name : {"StartupProgress_BackGround", "StartupProgress_FrontGround"}) {
    std::ifstream in(std::string(HALCYRA_SOURCE_DIR) + "/data/resources/res/startup/" + name + ".bmp",
                     std::ios::binary);
    // Stops here when the source picture cannot be opened; otherwise an empty file would be
    // written and the lookup would fail with a less clear message.
    ASSERT_TRUE(in) << name;
    root.WriteFile(std::string("C:\\Corbanite\\res\\startup\\") + name + ".bmp",
                   std::string(std::istreambuf_iterator<char>(in), {}));
  }
  HIconLib::Instance().ScanFolder("C:\\Corbanite\\res\\startup\\");
  ImgUiInfo back, front;
  ASSERT_TRUE(HImgUiInfoCache::Instance().Lookup("StartupProgress_BackGround", back));
  // The lookup succeeds and the borders are all zero, so this picture counts as a plain rectangle
  // and not as one without a shape.
  EXPECT_EQ(back.leftBorder + back.rightBorder + back.topBorder + back.bottomBorder, 0);
  ASSERT_TRUE(HImgUiInfoCache::Instance().Lookup("StartupProgress_FrontGround", front));
  EXPECT_EQ(front.boxRight, 64);
  EXPECT_EQ(front.boxBottom, 18);
  EXPECT_EQ(RegionPoints(front.topLeft), (P{{0, 0}, {1, 0}, {2, 0}, {0, 1}, {0, 2}}));
  EXPECT_EQ(front.leftBorder, 3);
  EXPECT_EQ(front.topBorder, 3);
}
