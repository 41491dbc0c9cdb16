// B conversion through the published tables, against OpenCV's bilinear
// remap with maps taken straight from each fan's geometry.
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "tests/zivudid/application/UltraSys/SysCtrl/DscFixture.h"
#include "zivudid/application/UltraSys/Image/PostProc/HBCDsc.h"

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
// first are skipped, not taken in their place.
TEST_F(ScanConvertBTest, OnlyDisplayedLinesAreConverted) {
  const DscFan fan = DscFan::Of(DscProbe::Linear);
  HBeImgRecord* r = Publish(fan);
  r->lineRange.firstLine = 100.7f;
  r->lineRange.lastLine = 150.2f;
  const std::vector<uint8_t> out = Convert(r, std::vector<uint8_t>(DSC_MAX_LINES * DSC_LINE_PITCH, 90));
  const double pitch = fan.width / (fan.lines - 1);
  const int32_t firstColumn = static_cast<int32_t>(std::ceil(399.5 - fan.width / 2 + 100 * pitch));
  const int32_t lastColumn = static_cast<int32_t>(std::floor(399.5 - fan.width / 2 + 150 * pitch));
  for (int32_t col = 0; col < DSC_WIDTH; ++col) {
    const bool shown = col >= firstColumn && col <= lastColumn;
    EXPECT_EQ(out[static_cast<size_t>(240 * DSC_WIDTH + col)], shown ? 90 : 0) << col;
  }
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
