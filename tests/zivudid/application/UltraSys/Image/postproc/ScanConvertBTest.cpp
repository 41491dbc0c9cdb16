// B conversion through the published tables, against OpenCV's bilinear
// remap with maps taken straight from each fan's geometry.
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "tests/zivudid/application/UltraSys/SysCtrl/DscFixture.h"
#include "zivudid/application/UltraSys/Image/PostProc/HBCDsc.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgParam.h"

namespace {

class ScanConvertBTest : public DscFixture {
 protected:
  // Publishes the fan's tables for area 0.
  static HBeImgRecord* Publish(const DscFan& fan) {
    fan.Apply(0);
    HDscCoefCtrl::GetInstance()->UpdateArea(0);
    return Record();
  }
  // Smooth synthetic lines, as echo data is after its filters.
  static std::vector<uint8_t> Lines(int32_t lines) {
    std::vector<uint8_t> w(static_cast<size_t>(lines) * DSC_LINE_PITCH);
    for (int32_t l = 0; l < lines; ++l)
      for (int32_t s = 0; s < DSC_LINE_PITCH; ++s)
        w[static_cast<size_t>(l * DSC_LINE_PITCH + s)] =
            static_cast<uint8_t>(128 + 100 * std::sin(l / 9.0) * std::cos(s / 13.0) + 20 * std::sin(s / 3.0));
    return w;
  }
  static std::vector<uint8_t> Convert(HBeImgRecord* r, const std::vector<uint8_t>& lines) {
    HBCDsc dsc;
    std::vector<uint8_t> out(DSC_PIXELS, 7);
    dsc.ScanConvertB(out.data(), lines.data(), r);
    return out;
  }
  // The display pixels the area's unsteered table covers.
  static std::vector<int32_t> Footprint(const HBeImgRecord* r) {
    int64_t n = 0;
    for (int32_t c : r->bLineCounts[0]) n += c;
    std::vector<int32_t> pixels;
    for (int64_t i = 0; i < n; ++i) pixels.push_back(r->bTables[0][static_cast<size_t>(i)].dst);
    return pixels;
  }
};

TEST_F(ScanConvertBTest, MatchesOpenCvRemapOnEveryGeometry) {
  for (DscProbe probe : {DscProbe::Convex, DscProbe::Linear, DscProbe::Phased}) {
    SCOPED_TRACE(static_cast<int>(probe));
    const DscFan fan = DscFan::Of(probe);
    HBeImgRecord* r = Publish(fan);
    const std::vector<uint8_t> lines = Lines(fan.lines);
    const std::vector<uint8_t> ours = Convert(r, lines);

    cv::Mat src(fan.lines, DSC_LINE_PITCH, CV_8UC1, const_cast<uint8_t*>(lines.data()));
    cv::Mat mapX(DSC_HEIGHT, DSC_WIDTH, CV_32FC1, cv::Scalar(-1));
    cv::Mat mapY(DSC_HEIGHT, DSC_WIDTH, CV_32FC1, cv::Scalar(-1));
    for (int32_t row = 0; row < DSC_HEIGHT; ++row)
      for (int32_t col = 0; col < DSC_WIDTH; ++col) {
        double line, sample;
        if (!fan.Inverse(col, row, line, sample)) continue;
        mapX.at<float>(row, col) = static_cast<float>(sample);
        mapY.at<float>(row, col) = static_cast<float>(line);
      }
    cv::Mat reference;
    cv::remap(src, reference, mapX, mapY, cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(0));

    const std::vector<int32_t> footprint = Footprint(r);
    ASSERT_GT(footprint.size(), 100000u);
    size_t close = 0;
    for (int32_t dst : footprint)
      if (std::abs(ours[static_cast<size_t>(dst)] - reference.at<uint8_t>(dst / DSC_WIDTH, dst % DSC_WIDTH)) <= 2) ++close;
    EXPECT_GE(close * 100, footprint.size() * 99) << close << " of " << footprint.size();
    // Outside the fan the picture is cleared.
    EXPECT_EQ(ours[0], 0);
  }
}

TEST_F(ScanConvertBTest, ConstantInputStaysConstant) {
  for (DscProbe probe : {DscProbe::Convex, DscProbe::Linear, DscProbe::Phased}) {
    HBeImgRecord* r = Publish(DscFan::Of(probe));
    const std::vector<uint8_t> out = Convert(r, std::vector<uint8_t>(DSC_MAX_LINES * DSC_LINE_PITCH, 200));
    for (int32_t dst : Footprint(r)) ASSERT_NEAR(out[static_cast<size_t>(dst)], 200, 1) << static_cast<int>(probe) << " " << dst;
  }
}

// Only the displayed lines are converted: entries of the lines before the
// first are skipped, not taken in their place, and a range that starts part
// of the way along a line starts at the next, as a line's entries reach to
// the next line.
TEST_F(ScanConvertBTest, OnlyDisplayedLinesAreConverted) {
  const DscFan fan = DscFan::Of(DscProbe::Linear);
  HBeImgRecord* r = Publish(fan);
  r->lineRange.firstLine = 100.7f;
  r->lineRange.lastLine = 150.2f;
  const std::vector<uint8_t> out = Convert(r, std::vector<uint8_t>(DSC_MAX_LINES * DSC_LINE_PITCH, 90));
  const double pitch = fan.width / (fan.lines - 1);
  const int32_t firstColumn = static_cast<int32_t>(std::ceil(399.5 - fan.width / 2 + 101 * pitch));
  const int32_t lastColumn = static_cast<int32_t>(std::floor(399.5 - fan.width / 2 + 150 * pitch));
  for (int32_t col = 0; col < DSC_WIDTH; ++col) {
    const bool shown = col >= firstColumn && col <= lastColumn;
    EXPECT_EQ(out[static_cast<size_t>(240 * DSC_WIDTH + col)], shown ? 90 : 0) << col;
  }
}

// A published table is converted through the converter's compact copy of
// it; each picture must be the same bytes the table itself gives in its
// own order, for every geometry and line range, and a table published
// again (another fan into the same record) must be taken up at once.
TEST_F(ScanConvertBTest, TheCompactCopyGivesTheTablesOwnBytes) {
  std::vector<uint8_t> lines(DSC_MAX_LINES * DSC_LINE_PITCH);
  uint32_t seed = 12345;
  for (uint8_t& v : lines) v = static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 23);
  const struct {
    DscProbe probe;
    float firstLine, lastLine;  // 0, 0: the whole fan
  } cases[] = {{DscProbe::Convex, 0, 0},       {DscProbe::Linear, 0, 0},         {DscProbe::Phased, 0, 0},
               {DscProbe::Convex, 40.3f, 42.9f}, {DscProbe::Linear, 100.7f, 150.2f}, {DscProbe::Phased, 0, 17},
               {DscProbe::Convex, 0, 0}};
  HBCDsc dsc;  // one converter for all: each case republishes into the same record
  bool strangerWrites = false;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.probe) << " " << c.firstLine << "-" << c.lastLine);
    const DscFan fan = DscFan::Of(c.probe);
    HBeImgRecord* r = Publish(fan);
    if (c.lastLine > 0) {
      r->lineRange.firstLine = c.firstLine;
      r->lineRange.lastLine = c.lastLine;
    }
    ASSERT_NE(r->bTableStamps[0], 0u);
    std::vector<uint8_t> ours(DSC_PIXELS, 7);
    dsc.ScanConvertB(ours.data(), lines.data(), r);
    // The table's own order over the same entries.
    size_t before = 0, count = 0;
    for (int32_t line = 0; line < DSC_MAX_LINES; ++line) {
      const auto n = static_cast<size_t>(r->bLineCounts[0][static_cast<size_t>(line)]);
      if (line < static_cast<int32_t>(std::ceil(r->lineRange.firstLine))) before += n;
      else if (line < static_cast<int32_t>(r->lineRange.lastLine)) count += n;
    }
    std::vector<uint8_t> reference(DSC_PIXELS, 9);
    HBCDsc::ScanConvertTableOrder(reference.data(), lines.data(), r->bTables[0].data() + before, count);
    ASSERT_GT(count, 0u);
    EXPECT_TRUE(ours == reference);
    size_t differing = 0;
    for (size_t i = 0; i < ours.size(); ++i) differing += ours[i] != reference[i];
    EXPECT_EQ(differing, 0u);
    // The converter's own picture, which it does not clear whole again while
    // it holds only the last conversion of a table with the same pixels
    // (every slot holds this fan's table; the frames take them in turn):
    // what the last case's fan or a write from outside left there must be
    // gone all the same.
    strangerWrites = !strangerWrites;
    for (int32_t frame = 0; frame < 2; ++frame) {
      if (frame == 1 && strangerWrites) std::fill_n(dsc.Picture(), DSC_PIXELS, uint8_t{7});
      r->subFrameIndex[0] = frame;
      dsc.ConvertFrame(lines.data(), r);
      EXPECT_TRUE(std::equal(reference.begin(), reference.end(), std::as_const(dsc).Picture())) << "frame " << frame;
    }
    r->subFrameIndex[0] = 0;
  }
}

// A table that names a pixel twice shows the later entry there, as the
// table's own order leaves it; the compact copy must not keep the first.
TEST_F(ScanConvertBTest, APixelNamedTwiceShowsTheLaterEntry) {
  HBeImgRecord* r = Publish(DscFan::Of(DscProbe::Linear));
  const auto entry = [](int32_t dst, uint16_t line, uint16_t sample) {
    DscCoefEntry e;
    e.dst = dst;
    e.line = line;
    e.sample = sample;
    e.w00 = 255;
    return e;
  };
  const std::vector<DscCoefEntry> table = {entry(5, 0, 3), entry(6, 0, 4), entry(5, 1, 3), entry(7, 2, 9)};
  std::array<int32_t, DSC_MAX_LINES> counts{};
  counts[0] = 2;
  counts[1] = 1;
  counts[2] = 1;
  HBeImgParam::GetInstance()->SetBScanTable(0, table.data(), static_cast<int32_t>(table.size()), 0);
  HBeImgParam::GetInstance()->SetBLineCounts(0, counts.data(), 0);
  r->lineRange.firstLine = 0;
  r->lineRange.lastLine = 3;
  std::vector<uint8_t> lines(DSC_MAX_LINES * DSC_LINE_PITCH, 0);
  lines[3] = 10;
  lines[4] = 20;
  lines[DSC_LINE_PITCH + 3] = 30;
  lines[2 * DSC_LINE_PITCH + 9] = 40;
  const std::vector<uint8_t> out = Convert(r, lines);
  EXPECT_EQ(out[5], 30);
  EXPECT_EQ(out[6], 20);
  EXPECT_EQ(out[7], 40);
  EXPECT_EQ(std::count(out.begin(), out.end(), 0), DSC_PIXELS - 3);
}

// Three steering directions: each frame fills the ring slot of its
// sub-frame index and the picture shows the mean of the three.
TEST_F(ScanConvertBTest, ThreeDirectionsShowTheMeanOfTheLastThree) {
  HBeImgRecord* r = Publish(DscFan::Of(DscProbe::Linear));
  r->scanKind = 4;
  HBCDsc dsc;
  std::vector<uint8_t> out(DSC_PIXELS);
  const struct {
    int32_t subFrame;
    uint8_t value;
    int32_t expected;
  } frames[] = {{0, 30, 10}, {1, 60, 30}, {2, 90, 60}, {3, 120, 90}, {4, 0, 70}};
  const int32_t centre = 240 * DSC_WIDTH + 400;
  for (const auto& f : frames) {
    r->subFrameIndex[0] = f.subFrame;
    const std::vector<uint8_t> lines(DSC_MAX_LINES * DSC_LINE_PITCH, f.value);
    dsc.ScanConvertB(out.data(), lines.data(), r);
    EXPECT_EQ(out[centre], f.expected) << f.subFrame;
  }
}

}  // namespace
