// The wide view's frame converter: a captured frame's lines come out as the
// B picture would show them, through the image's table and enhancement,
// as the B view shows its picture, measured pixel by pixel against the
// fan's geometry.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "tests/zivudid/application/UltraSys/SysCtrl/DscFixture.h"
#include "zivudid/application/UltraSys/Image/PostProc/HWidesweepDscPc.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgParam.h"

namespace {

// An enhancement library that writes 255 - x over what it is given.
struct Inverting {
  static intptr_t Instance() { return 7; }
  static void Destroy(intptr_t) {}
  static int32_t Enhance(intptr_t, uint8_t* out, const uint8_t* in, int32_t w, int32_t n, const uint8_t*) {
    for (int32_t i = 0; i < w * n; ++i) out[i] = static_cast<uint8_t>(255 - in[i]);
    return 0;
  }
};

class WidesweepDscTest : public DscFixture {
 protected:
  void TearDown() override {
    AuxImaging::HAuxImagePara::Instance().ResetAll();
    DscFixture::TearDown();
  }
};

// The level of sample s of line l: rising across the lines and down them,
// so that each pixel's level tells which line and sample it shows.
double Level(double line, double sample) { return line / 2 + sample / 4; }

TEST_F(WidesweepDscTest, TheFrameIsTheBPictureAsItsViewShowsIt) {
  const DscFan fan = DscFan::Of(DscProbe::Linear);
  fan.Apply(0);
  HDscCoefCtrl::GetInstance()->UpdateArea(0);
  // Lines sent packed, shorter than the 512 bytes the picture's lines are
  // apart.
  constexpr int32_t kDots = 500;
  std::vector<uint8_t> lines(static_cast<size_t>(fan.lines) * kDots);
  for (int32_t l = 0; l < fan.lines; ++l)
    for (int32_t s = 0; s < kDots; ++s)
      lines[static_cast<size_t>(l) * kDots + s] = static_cast<uint8_t>(std::lround(Level(l, s)));
  std::vector<uint8_t> enhanceOn(ENH_BLOCK_BYTES, 0);
  SetEnhBlockInt(enhanceOn.data(), ENH_BLOCK_WIDTH, 4);
  SetEnhBlockInt(enhanceOn.data(), ENH_BLOCK_HEIGHT, 4);
  enhanceOn[ENH_BLOCK_ENABLED] = 1;
  // Each case's view, and the window of the picture it shows: the whole
  // picture, or its middle at the view's aspect (square pixels).
  const struct {
    const char* what;
    bool enhanced;
    int32_t width, height;
    double left, across;
    int32_t lead;  // header bytes before each line's samples
  } cases[] = {
      {"the whole picture", false, DSC_WIDTH, DSC_HEIGHT, 0, DSC_WIDTH, 0},
      {"enhanced", true, DSC_WIDTH, DSC_HEIGHT, 0, DSC_WIDTH, 0},
      {"a smaller view, its rows packed", false, 560, 400, 64, 672, 0},
      {"the view beside the B picture's controls", false, 640, 480, 80, 640, 0},
      {"lines with a header: none of it shows", false, DSC_WIDTH, DSC_HEIGHT, 0, DSC_WIDTH, 8},
  };
  // Where the fan's lines end on the picture.
  const double lastColumn = 399.5 + fan.width / 2;
  AuxImaging::HAuxImagePara& p = AuxImaging::HAuxImagePara::Instance();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    {
      HBeImgParamLock lock(HBeImgParam::GetInstance());
      HBeImgRecord* r = HBeImgParam::GetInstance()->GetRecord(0);
      std::copy(enhanceOn.begin(), enhanceOn.end(), r->enhanceBlock.begin());
      r->enhanceBlock[ENH_BLOCK_ENABLED] = c.enhanced;
      r->imageRect = {0, 0, c.width, c.height};
      std::copy_n(std::array<int32_t, 4>{0, 0, DSC_WIDTH, DSC_HEIGHT}.begin(), 4, r->zoomWindow);
    }
    p.ResetAll();
    p.SetViewRect(0, 0, c.width, c.height, 0);
    p.SetLineRange(0, fan.lines - 1, kDots);
    std::vector<uint8_t> sent = lines;
    if (c.lead > 0) {
      AuxImaging::HAuxImagePara::HScanArea area;
      area.right = c.width - 1, area.bottom = c.height - 1;
      area.lastLine = fan.lines - 1, area.lastSample = kDots - 1, area.lineLead = c.lead;
      ASSERT_TRUE(p.SetScanArea(area));
      // The header's bytes jump from black to white and back.
      for (int32_t l = 0; l < fan.lines; ++l)
        for (int32_t b = 0; b < c.lead; ++b) sent[static_cast<size_t>(l) * kDots + b] = b % 2 ? 0 : 255;
    }
    HWidesweepDscPc dsc(HBEnhanceEntries{&Inverting::Instance, &Inverting::Destroy, &Inverting::Enhance});
    std::vector<uint8_t> image(static_cast<size_t>(c.width) * c.height, 0xEE);
    dsc.Convert(image.data(), sent.data());
    int32_t inside = 0, wrong = 0, lit = 0;
    for (int32_t y = 0; y < c.height; ++y)
      for (int32_t x = 0; x < c.width; ++x) {
        const uint8_t got = image[static_cast<size_t>(y) * c.width + x];
        double line = 0, sample = 0;
        const auto column = static_cast<int32_t>(c.left + x * c.across / c.width);
        const auto row = static_cast<int32_t>(y * static_cast<double>(DSC_HEIGHT) / c.height);
        if (!fan.Inverse(column, row, line, sample)) {
          // Past the lines the frame is black (a column at the lines' edge
          // may still take a line's sample).
          if (got != 0 && column > lastColumn + 1) ++lit;
          continue;
        }
        if (sample > kDots - 2) continue;  // past the samples sent
        ++inside;
        // The samples under a header take the first sample after it.
        const double shown = Level(line, std::max(sample, static_cast<double>(c.lead)));
        const double level = c.enhanced ? 255 - shown : shown;
        if (std::abs(got - level / 2) > 1.0) ++wrong;
      }
    EXPECT_GT(inside, c.width * c.height / 2);
    EXPECT_EQ(wrong, 0) << "of " << inside << " pixels on the lines";
    EXPECT_EQ(lit, 0) << "pixels lit beside the lines";
  }
}

}  // namespace
