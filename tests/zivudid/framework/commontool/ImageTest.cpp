/*
 * Checks the image resizers, the pixel converter, the point pictures and a set of value helpers on
 * small generated inputs. The resizers are compared with hand-built sums, with the source pixels,
 * or with each other where a fast and a plain path exist. Point pictures pass through an attached
 * tool that works either on a copy or in the given memory, and the tests read the points back from
 * its array. Results of Zoom belong to the caller, who deletes the bits and then the object, while
 * buffers filled by ZoomInto and CropDIB go back through FreeBuffer.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "zivudid/framework/commontool/pictures/HImageResize.h"
#include "zivudid/framework/commontool/HPointPictureTool.h"
#include "zivudid/framework/commontool/pictures/HToolkitValues.h"

namespace {

// A fixed seed makes the bytes the same on each run, so a failure can be repeated. The unsigned
// arithmetic wraps by definition, and the top byte is used because the low bits of such a
// generator repeat quickly.
std::vector<uint8_t> Noise(size_t n, uint32_t seed = 7) {
  std::vector<uint8_t> v(n);
  for (uint8_t& b : v) {
    seed = seed * 1664525 + 1013904223;
    b = static_cast<uint8_t>(seed >> 24);
  }
  return v;
}

TEST(Lanczos, Kernel) {
  EXPECT_FLOAT_EQ(Lanczos3(0), 1.0f);
  EXPECT_FLOAT_EQ(Lanczos3(3.0f), 0.0f);
  EXPECT_FLOAT_EQ(Lanczos3(3.1f), 0.0f);
  // A tolerance is needed here, since the sine of a rounded pi isn't exactly zero. At 3 and beyond
  // the kernel must be cut to zero.
  EXPECT_NEAR(Lanczos3(1.0f), 0.0f, 1e-6);
  EXPECT_GT(Lanczos3(0.5f), 0.6f);
  EXPECT_LT(Lanczos3(1.5f), 0.0f);
  EXPECT_FLOAT_EQ(Lanczos3(-0.5f), Lanczos3(0.5f));
}

TEST(FilterZoom, SameSizeStillResamplesIntoOneTo255) {
  std::vector<uint8_t> src(16 * 8, 0);
  for (int x = 0; x < 16; ++x) src[static_cast<size_t>(3 * 16 + x)] = 255;  // a white row on black
  // HDIB takes the height before the width, while Zoom takes the target width first. Swapping them
  // would still compile.
  HDIB pic(8, 16, 8, src.data());
  HFilterZoomStrategy plain(false);
  int32_t w = 0, h = 0;
  HDIB* out = plain.Zoom(pic, 16, 8, w, h);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(w, 16);
  EXPECT_EQ(h, 8);
  const uint8_t* px = out->GetBits();
  // Even black areas come out as at least 1, since the filter limits its results to the range 1 to
  // 255.
  for (int i = 0; i < 16 * 8; ++i) ASSERT_GE(px[i], 1);
  EXPECT_LT(px[3 * 16 + 8], 255);  // shifted by half a pixel: no longer a clean row
  EXPECT_GT(px[2 * 16 + 8], 100);  // half of it lands on the row before
  delete[] out->GetBits();
  delete out;
}

TEST(FilterZoom, FastAndPlainPathsAgree) {
  for (int bits : {8, 24, 32}) {
    const int bpp = bits / 8;
    std::vector<uint8_t> src = Noise(static_cast<size_t>(97 * 61 * bpp));
    HDIB pic(61, 97, bits, src.data());
    // The sizes cover shrinking, enlarging, an unchanged size, and a narrower but taller picture.
    for (auto [tw, th] : {std::pair{40, 30}, {150, 90}, {97, 61}, {33, 200}}) {
      HFilterZoomStrategy fast(true), plain(false);
      int32_t w1, h1, w2, h2;
      HDIB* a = fast.Zoom(pic, tw, th, w1, h1);
      HDIB* b = plain.Zoom(pic, tw, th, w2, h2);
      ASSERT_EQ(w1, w2);
      ASSERT_EQ(h1, h2);
      int maxDiff = 0;
      for (int i = 0; i < tw * th; ++i) {
        // The fourth channel is left out of the difference because the two paths fill it
        // differently, as checked below.
        for (int c = 0; c < std::min(bpp, 3); ++c) {
          int d = std::abs(a->GetBits()[i * bpp + c] - b->GetBits()[i * bpp + c]);
          maxDiff = std::max(maxDiff, d);
        }
        if (bpp == 4) {
          EXPECT_EQ(b->GetBits()[i * 4 + 3], 1);  // the plain path writes 1
          EXPECT_GE(a->GetBits()[i * 4 + 3], 1);  // the fast path the filtered fourth channel
        }
      }
      // Rounding ties to even and the approximate reciprocal: one step at most.
      EXPECT_LE(maxDiff, 1) << bits << " bits to " << tw << "x" << th;
      delete[] a->GetBits();
      delete a;
      delete[] b->GetBits();
      delete b;
    }
  }
}

TEST(FilterZoom, ToolRefusesOtherDepthsAndCachesResults) {
  std::vector<uint8_t> src = Noise(10 * 10 * 2);
  HDIB pic(10, 10, 16, src.data());
  HFilterZoomStrategy s;
  int32_t w, h;
  HDIB* out = s.Zoom(pic, 5, 5, w, h);
  // An unsupported depth still yields a picture of the requested size, so the caller has to
  // release it as usual.
  ASSERT_NE(out, nullptr);
  for (int i = 0; i < 5 * 5 * 2; ++i) EXPECT_EQ(out->GetBits()[i], 0);  // nothing written
  delete[] out->GetBits();
  delete out;

  std::vector<uint8_t> rgb = Noise(20 * 10 * 3);
  HColorResizeTool tool(rgb.data(), 20, 10, 24);
  const uint8_t* r1 = tool.Resize(8, 4, 32);
  ASSERT_NE(r1, nullptr);
  // The same request returns the very same pointer, which shows that the stored result is reused.
  EXPECT_EQ(tool.Resize(8, 4, 32), r1);
  EXPECT_EQ(tool.Resize(8, 4, 16), nullptr);
  std::vector<uint8_t> copy(8 * 4 * 4);
  // Neither the 32-bit result nor the refused 16-bit request leaves anything to copy. Only after a
  // 24-bit resize does the copy succeed.
  EXPECT_FALSE(tool.CopyResult(copy.data()));
  ASSERT_NE(tool.Resize(8, 4, 24), nullptr);
  EXPECT_TRUE(tool.CopyResult(copy.data()));
  HGrayResizeTool none(nullptr, 4, 4);
  EXPECT_EQ(none.Resize(2, 2), nullptr);
}

TEST(Linear16Zoom, CopiesAndSmooths) {
  std::vector<uint8_t> src = Noise(12 * 9);
  HDIB pic(9, 12, 8, src.data());
  HLinear16PtsZoomStrategy s;
  int32_t w, h;
  // The target is wider than the source, so this strategy doesn't enlarge: it returns an unchanged
  // copy and reports the source's size.
  HDIB* same = s.Zoom(pic, 20, 9, w, h);
  EXPECT_EQ(w, 12);
  EXPECT_EQ(h, 9);
  EXPECT_TRUE(std::equal(src.begin(), src.end(), same->GetBits()));
  delete[] same->GetBits();
  delete same;
  HDIB* half = s.Zoom(pic, 6, 9, w, h);  // smaller in one dimension only
  ASSERT_EQ(w, 6);
  ASSERT_EQ(h, 9);
  const uint8_t* o = half->GetBits();
  // Row 0, column 2 samples source column 4 with rows Q = P (row 0), R, T.
  auto S = [&](int x, int y) { return static_cast<uint32_t>(src[static_cast<size_t>(y * 12 + x)]); };
  // Eight outer samples weigh 1/16 each and four inner ones 1/8, together 1. On an even area of
  // 200 this gives (1600 >> 4) + (800 >> 3) = 100 + 100 = 200. Both sums are shifted separately,
  // so the expected value must be built the same way to lose the same fractions.
  uint32_t outer = S(4, 0) + S(5, 0) + S(4, 2) + S(5, 2) + S(3, 0) + S(6, 0) + S(3, 1) + S(6, 1);
  uint32_t inner = S(4, 0) + S(5, 0) + S(4, 1) + S(5, 1);
  EXPECT_EQ(o[2], (outer >> 4) + (inner >> 3));
  EXPECT_EQ(o[0], S(0, 0));  // outer columns are copied
  EXPECT_EQ(o[8 * 6 + 5], S(10, 8));
  // The last rows use the sampled row itself below.
  uint32_t o2 = S(4, 7) + S(5, 7) + S(4, 8) + S(5, 8) + S(3, 8) + S(6, 8) + S(3, 8) + S(6, 8);
  // For row 8 the row above is 7, and both rows below fall back to 8 itself, so its samples count
  // repeatedly.
  uint32_t i2 = S(4, 8) + S(5, 8) + S(4, 8) + S(5, 8);
  EXPECT_EQ(o[8 * 6 + 2], (o2 >> 4) + (i2 >> 3));
  delete[] half->GetBits();
  delete half;
}

TEST(SimpleZoom, KeepsTheAspect) {
  std::vector<uint8_t> src = Noise(400 * 300 * 3);
  HDIB pic(300, 400, 24, src.data());
  HSimpleZoomStrategy s;
  HLargeBuffer buf;
  int32_t w, h;
  // The 400 x 300 picture is fitted into 100 x 100 by its width: a factor of 4 gives 100 x 75.
  s.ZoomInto(buf, pic, 100, 100, w, h);
  EXPECT_EQ(w, 100);
  EXPECT_EQ(h, 75);
  EXPECT_EQ(buf.inUse, 1);
  const auto* o = static_cast<const uint8_t*>(buf.data);
  // With that factor target pixel (7, 10) is source pixel (28, 40) taken over unchanged. The final
  // 1 picks the middle colour byte.
  EXPECT_EQ(o[(10 * 100 + 7) * 3 + 1], src[(40 * 400 + 28) * 3 + 1]);
  FreeBuffer(buf);
  s.ZoomInto(buf, pic, 0, 50, w, h);
  EXPECT_EQ(w, 0);
  FreeBuffer(buf);
}

TEST(PixelConverter, SwapsAndRowSizes) {
  HPixelConverter c;
  uint8_t p32[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  c.SwapRedBlue(2, 1, 32, p32);
  // At 32 bits all four bytes of a pixel are reversed, not just two of them exchanged.
  EXPECT_EQ(std::vector<uint8_t>(p32, p32 + 8), (std::vector<uint8_t>{4, 3, 2, 1, 8, 7, 6, 5}));
  // The marker 9s stand in the padding and must stay put, which fails if rows are taken to follow
  // each other without gaps.
  uint8_t p24[16] = {1, 2, 3, 4, 5, 6, 9, 9, 10, 11, 12, 13, 14, 15, 9, 9};  // rows of 6 bytes + 2 padding
  c.SwapRedBlue(2, 2, 24, p24);
  EXPECT_EQ(std::vector<uint8_t>(p24, p24 + 16),
            (std::vector<uint8_t>{3, 2, 1, 6, 5, 4, 9, 9, 12, 11, 10, 15, 14, 13, 9, 9}));
  // The result covers all rows: 3 pixels take 9 bytes, padded to 12, times 2 rows.
  EXPECT_EQ(HPixelConverter::RowBytes(3, 2, 24), 24);
  EXPECT_EQ(HPixelConverter::RowPadding(3, 24), 3);
  EXPECT_EQ(HPixelConverter::RowPadding(4, 24), 0);
  uint32_t d[3];
  HPixelConverter::FillDwords(d, 0xABCDEF, 3);
  EXPECT_EQ(d[2], 0xABCDEFu);
}

// The first element is the number of points, and the x, y pairs start at index 8 after the header.
std::vector<std::pair<int16_t, int16_t>> PointsOf(const int16_t* p) {
  std::vector<std::pair<int16_t, int16_t>> v;
  for (int i = 0; i < p[0]; ++i) v.emplace_back(p[8 + 2 * i], p[9 + 2 * i]);
  return v;
}

TEST(PointPicture, MirrorsOffsetAndClip) {
  auto pic = PointPicture::Make(10, 4, {{0, 0}, {9, 3}, {5, 1}});
  HPointPictureTool t;
  t.AttachCopy(pic.data());
  t.MirrorX();
  // With width 10 each x becomes 9 - x, and the order of the points is kept.
  EXPECT_EQ(PointsOf(t.Working()), (std::vector<std::pair<int16_t, int16_t>>{{9, 0}, {0, 3}, {4, 1}}));
  t.MirrorY();
  t.Offset(-5, 0);
  t.Clip();
  // After the second mirror the points are (9,3), (0,0) and (4,2). Moving them left by 5 leaves
  // only the first inside the picture, at (4,3).
  EXPECT_EQ(PointsOf(t.Working()), (std::vector<std::pair<int16_t, int16_t>>{{4, 3}}));
  EXPECT_EQ(pic[8], 0);  // the source is untouched
  auto mask = HPointPictureTool::ToMask(pic.data());
  // The mask has one byte per pixel, row by row, so point (5,1) is at 1 * 10 + 5.
  EXPECT_EQ(mask[1 * 10 + 5], 1);
  EXPECT_EQ(mask[0], 1);
  EXPECT_EQ(mask[1], 0);
}

TEST(PointPicture, ShrinkWithRecentre) {
  auto pic = PointPicture::Make(32, 32, {{0, 0}, {31, 31}});
  HPointPictureTool t;
  t.AttachCopy(pic.data());
  t.Scale(0.5f, 16, 16, true);
  EXPECT_EQ(PointPicture::Width(t.Working()), 16);
  // The corner lies 16 left of the old centre. Halved, that is 8 left of the new centre at 8, so
  // it stays in the corner.
  EXPECT_EQ(PointsOf(t.Working())[0], (std::pair<int16_t, int16_t>{0, 0}));
}

TEST(PointPicture, EnlargeDrawsTheMiddleHalf) {
  std::vector<std::pair<int16_t, int16_t>> all;
  for (int16_t y = 0; y < 8; ++y)
    for (int16_t x = 0; x < 8; ++x)
      if (x == y) all.emplace_back(x, y);  // a diagonal
  auto pic = PointPicture::Make(8, 8, all);
  HPointPictureTool t;
  t.AttachCopy(pic.data());
  t.Scale(2.0f, 4, 4, true);
  EXPECT_EQ(PointPicture::Width(t.Working()), 16);
  // Enlarging has to fill the gaps between points, so more of them appear than the eight in the
  // source.
  EXPECT_GT(PointPicture::Count(t.Working()), 8);
  for (auto [x, y] : PointsOf(t.Working())) {
    EXPECT_GE(x, 4);
    EXPECT_LT(x, 12);
    EXPECT_LE(std::abs(x - y), 1);
  }
}

TEST(PointPicture, InPlaceResamplingStaysWithinItsRoom) {
  // Two points attached in place; enlarging would make many more.
  auto pic = PointPicture::Make(20, 20, {{10, 10}, {11, 10}});
  pic.reserve(pic.size());
  HPointPictureTool t;
  // Attach works directly in the picture's own memory, which has room for two points and can't
  // grow, so the count must not rise.
  t.Attach(pic.data());
  t.Scale(4.0f, 10, 10, false);
  EXPECT_EQ(PointPicture::Count(pic.data()), 2);
  t.RotateResampled(45, 10, 10);
  EXPECT_LE(PointPicture::Count(pic.data()), 2);
}

TEST(PointPicture, RotationsOfACross) {
  std::vector<std::pair<int16_t, int16_t>> cross;
  for (int16_t i = 0; i < 9; ++i) {
    cross.emplace_back(i, 4);
    // The centre is already part of the horizontal bar. Adding it twice would spoil the count of 9
    // + 8 = 17.
    if (i != 4) cross.emplace_back(4, i);
  }
  auto pic = PointPicture::Make(9, 9, cross);
  HPointPictureTool t;
  t.AttachCopy(pic.data());
  t.RotateResampled(90, 4, 4);
  // A quarter turn about the centre maps the cross onto itself, so no point may be lost or
  // doubled.
  EXPECT_EQ(PointPicture::Count(t.Working()), 17);
  HPointPictureTool r;
  r.AttachCopy(pic.data());
  r.Rotate(90, 4, 4);
  auto pts = PointsOf(r.Working());
  EXPECT_EQ(pts[0], (std::pair<int16_t, int16_t>{4, 0}));  // (0,4) turns to (4,0)
}

TEST(ToolkitValues, BodySurface) {
  EXPECT_NEAR(CalcBodySurfaceArea(10, 8000, 0), 0.5239f, 1e-4);
  // The second argument is the unit: 10000 in unit 8001 equals 10 in unit 8000. A negative amount
  // or an unknown formula number gives -1.
  EXPECT_NEAR(CalcBodySurfaceArea(10000, 8001, 0), 0.5239f, 1e-4);
  EXPECT_EQ(CalcBodySurfaceArea(10, 8000, 5), -1);
  EXPECT_EQ(CalcBodySurfaceArea(-1, 8000, 0), -1);
  EXPECT_NEAR(CalcBodySurfaceArea(500, 8000, 2), 5.09f, 1e-4);
  EXPECT_NEAR(CalcBodySurfaceAreaHW(170, 3001, 70, 8000, 1), 1.810f, 1e-3);
  EXPECT_NEAR(CalcBodySurfaceAreaHW(1700, 3002, 70, 8000, 0), 1.854f, 1e-3);
  // Formula 2 exists for the calculation from one measure, but not for the one from two.
  EXPECT_EQ(CalcBodySurfaceAreaHW(170, 3001, 70, 8000, 2), -1);
}

TEST(ToolkitValues, TextsAndTimes) {
  EXPECT_EQ(FloatListToText({}), "0:");
  std::string t = FloatListToText({1.5f, -0.25f});
  EXPECT_EQ(t, "2:1.5000000,-0.2500000,");
  std::vector<float> back;
  TextToFloatList(t.c_str(), back);
  // Exact comparison works because 1.5 and -0.25 have exact binary forms and fit into the seven
  // decimals written.
  EXPECT_EQ(back, (std::vector<float>{1.5f, -0.25f}));
  HDateTime dt;
  MsToDateTime(86400000LL * 3 + 5000, dt);
  // The milliseconds count from day number 0, so three days give day number 3 and not a date near
  // 1970.
  EXPECT_EQ(dt.date.DayNumber(), 3);
  EXPECT_EQ(dt.time.Milliseconds(), 5000);
  EXPECT_EQ(DateTimeToMs(dt), 86400000LL * 3 + 5000);
  // The last argument but one comes first in the result, and null or empty parts bring no
  // separator with them.
  EXPECT_EQ(JoinNames("Ann", nullptr, "Lee", ' '), "Lee Ann");
  EXPECT_EQ(JoinNames("", nullptr, "", ' '), "");
  EXPECT_EQ(JoinNames("A", "B", "C", '^'), "C^A^B");
  char buf[65] = "";
  AppendLimited(buf, "abc...");
  // The dots at the end of the text aren't carried over.
  EXPECT_STREQ(buf, "abc");
  buf[0] = '\0';
  AppendLimited(buf, std::string(70, 'x').c_str());
  // At most 64 characters are kept, which with the terminator fill the 65-byte buffer.
  EXPECT_EQ(std::string(buf), std::string(64, 'x'));
  char name[65];
  HDateTime now(HDate::HDateYMD(2024, 3, 5), HTime::HTimeHMS(14, 7, 9, 0));
  // Both calls write into the same buffer, so the first name must be copied into a string before
  // the second call overwrites it.
  std::string first = MakeUniqueName(name, "IMG", now);
  std::string second = MakeUniqueName(name, "IMG", now);
  EXPECT_NE(first, second);
  EXPECT_EQ(first.substr(0, 3), "IMG");
  // The name ends with the time from the smallest unit up: second 09, minute 07, hour 14, day 05,
  // month 03, year 2024.
  EXPECT_EQ(first.substr(first.size() - 14), "09071405032024");
}

TEST(ToolkitValues, CropClipsToTheSource) {
  std::vector<uint8_t> src = Noise(10 * 6 * 3);
  HDIB pic(6, 10, 24, src.data());
  HDIB out;
  HLargeBuffer buf;
  // The numbers are left, top, right and bottom, with the last two exclusive. Clipped to the
  // source, -5 to 50 becomes 0 to 10, and rows 2 and 3 remain.
  ASSERT_TRUE(CropDIB(pic, -5, 2, 50, 4, out, buf));
  EXPECT_EQ(out.GetWidth(), 10);
  EXPECT_EQ(out.GetHeight(), 2);
  EXPECT_EQ(buf.inUse, 1);
  EXPECT_TRUE(std::equal(out.GetBits(), out.GetBits() + 30, src.begin() + 2 * 30));
  FreeBuffer(buf);
  // Left and right are equal, so the area is empty and the crop is refused.
  EXPECT_FALSE(CropDIB(pic, 5, 5, 5, 9, out, buf));
}

}  // namespace
