#include <gtest/gtest.h>

#include <vector>

#include "zivudid/framework/simulator/HImageDevice.h"
#include "zivudid/framework/simulator/HPainter.h"

namespace {
int CountSet(const HImage& img) {
  int n = 0;
  const uint32_t* p = img.GetPixels();
  for (int32_t i = 0; i < img.GetWidth() * img.GetHeight(); ++i) n += p[i] != 0;
  return n;
}
}  // namespace

TEST(ImageDevice, ColumnAndRowOperationsWriteExactlyTheirPixels) {
  HImage img(1368, 768, nullptr);
  HImageDevice dev(&img, 1368);
  dev.VLine(10, 5, 7, 3);
  EXPECT_EQ(CountSet(img), 3);
  for (int y = 5; y <= 7; ++y) EXPECT_EQ(img.GetPixels()[10 + 1368 * y], 3u);
  // Ends before their starts write nothing.
  dev.HLine(20, 19, 0, 4);
  dev.HLine(20, 10, 0, 4);
  dev.FillRect(20, 0, 19, 5, 4);
  dev.VLine(0, 5, 4, 4);
  dev.WriteSpan(0, 0, 0, nullptr);
  EXPECT_EQ(CountSet(img), 3);
  dev.FillRect(1, 1, 2, 2, 6);
  EXPECT_EQ(CountSet(img), 3 + 4);
  EXPECT_EQ(dev.GetPixel(2, 2), 6u);
}

TEST(ImageDevice, BlocksRoundTripAndTheClipHasNoCursorPart) {
  std::vector<uint32_t> src(8 * 4);
  for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<uint32_t>(i + 1);
  HImage img(8, 4, src.data());
  HImageDevice dev(&img, 8);
  uint32_t buf[6] = {};
  dev.ReadBlock(1, 1, 3, 2, buf);
  const uint32_t want[6] = {10, 11, 12, 18, 19, 20};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(buf[i], want[i]) << i;
  dev.WriteBlock(1, 1, 3, 2, buf);
  EXPECT_EQ(std::vector<uint32_t>(img.GetPixels(), img.GetPixels() + 32), src);
  dev.PutBlockUnderCursor(0, 0, 1, 0, buf, 1, 1, 3);  // (1,1) of the 3-wide block: 19, 20
  EXPECT_EQ(dev.GetPixel(0, 0), 19u);
  EXPECT_EQ(dev.GetPixel(1, 0), 20u);

  HRegion clip(HRect(1, 1, 5, 3)), cursorPart(HRect(0, 0, 2, 2)), open;
  dev.SplitClip(clip, cursorPart, open);
  EXPECT_TRUE(cursorPart.IsEmpty());
  EXPECT_EQ(open.GetExtents(), HRect(1, 1, 5, 3));
}

TEST(ImageDevice, APainterDrawsIntoTheImage) {
  HImage img(6, 4, nullptr);
  HImageDevice dev(&img, 6);
  HRegion clip(HRect(0, 0, 6, 4));
  HPainter p(&dev, nullptr, &clip, 1, 1);
  p.SetBackColor(0x00FF00);
  p.FillRect(0, 0, 10, 10);  // the clip keeps it inside the image
  EXPECT_EQ(CountSet(img), 5 * 3);
  EXPECT_EQ(img.GetPixels()[0], 0u);
  EXPECT_EQ(img.GetPixels()[5 + 6 * 3], 0x00FF00u);
}

// A picture for the paper: a half-covered glyph pixel blends with the paper
// colour the device was made with, whatever the image held there.
TEST(ImageDevice, APrinterLikeDeviceBlendsSoftEdgesAgainstItsPaper) {
  const struct {
    uint32_t paper, pen;
    uint8_t coverage;
    uint32_t expected;
  } cases[] = {
      {0xFFFFFF, 0x000000, 128, 0x7F7F7F},
      {0x000000, 0xFFFFFF, 128, 0x808080},
      {0x808080, 0x404040, 64, 0x707070},  // grey stays grey
      {0x808080, 0x123456, 255, 0x123456},
      {0x808080, 0x123456, 0, 0x00ABCD},   // untouched
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    const uint32_t held[4] = {0x00ABCD, 0x00ABCD, 0x00ABCD, 0x00ABCD};
    HImage img(2, 2, held);
    HPrinterLikeImageDevice dev(&img, 2, c.paper);
    HRegion clip(HRect(0, 0, 2, 2));
    HDevExport* sink = dev.GetPointSink();
    ASSERT_NE(sink, nullptr);
    sink->SetColor(c.pen);
    sink->SetRegion(&clip);
    sink->PutCoveragePoint(1, 1, c.coverage, true);
    EXPECT_EQ(img.GetPixels()[3], c.expected);
    EXPECT_EQ(img.GetPixels()[0], 0x00ABCDu);
  }
}
