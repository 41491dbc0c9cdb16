// Colour conversion: velocity codes by phase, interpolation across the
// aliasing edge, power, the blend of the blended maps and the overlay.
#include <vector>

#include "tests/zivudid/application/UltraSys/SysCtrl/DscFixture.h"
#include "zivudid/application/UltraSys/Image/PostProc/HBCDsc.h"

namespace {

constexpr size_t kLinesBytes = DSC_MAX_LINES * DSC_LINE_PITCH;
// A pixel well inside the linear fan's colour window.
constexpr size_t kInside = 100 * DSC_WIDTH + 400;

class ColourDscTest : public DscFixture {
 protected:
  void SetUp() override {
    DscFixture::SetUp();
    DscFan::Of(DscProbe::Linear).Apply(0);
    HDscCoefCtrl::GetInstance()->UpdateArea(0);
    r = Record();
    r->colourWindow = HColourWindow{0, 300, 0.0f, 256.0f};
    r->colourSampleCount = 256;
    r->colourThreshold = 10;
  }
  void Convert(const std::vector<uint8_t>& velocity, const std::vector<uint8_t>& power) {
    dsc.ConvertColour(out1.data(), out2.data(), out3.data(), r, velocity.data(), variance.data(), power.data());
  }
  HBeImgRecord* r = nullptr;
  HBCDsc dsc;
  std::vector<uint8_t> out1 = std::vector<uint8_t>(DSC_PIXELS);
  std::vector<uint8_t> out2 = std::vector<uint8_t>(DSC_PIXELS);
  std::vector<uint8_t> out3 = std::vector<uint8_t>(DSC_PIXELS);
  std::vector<uint8_t> variance = std::vector<uint8_t>(kLinesBytes);
  std::vector<uint8_t> none = std::vector<uint8_t>(kLinesBytes);
};

// Phases -11 .. 10 stay clear with threshold 10; velocity 245 interpolates
// to phase -12 through the lookup tables.
TEST_F(ColourDscTest, VelocityPhaseGivesItsCode) {
  const struct {
    uint8_t velocity;
    uint8_t code;
  } cases[] = {{0, 0}, {10, 0}, {246, 0}, {245, 0x85}, {20, 0xCA}, {236, 0x8A}, {127, 0xFF}, {128, 0xBF}};
  for (const auto& c : cases) {
    Convert(std::vector<uint8_t>(kLinesBytes, c.velocity), none);
    EXPECT_EQ(out1[kInside], c.code) << int{c.velocity};
  }
}

// Neighbouring lines of +120 and -120 meet at the aliasing edge: their
// blend is a velocity near the limit, not a standstill.
TEST_F(ColourDscTest, OppositeVelocitiesBlendAtTheAliasingEdge) {
  std::vector<uint8_t> velocity(kLinesBytes);
  for (size_t l = 0; l < DSC_MAX_LINES; ++l)
    std::fill_n(velocity.begin() + static_cast<ptrdiff_t>(l * DSC_LINE_PITCH), DSC_LINE_PITCH, l % 2 ? uint8_t{136} : uint8_t{120});
  Convert(velocity, none);
  // Column 103 lies about half way between lines 1 and 2.
  const uint8_t code = out1[100 * DSC_WIDTH + 103];
  EXPECT_TRUE((code >= 0xBB && code <= 0xBF) || code >= 0xFC) << int{code};
}

TEST_F(ColourDscTest, WindowWithoutEntriesKeepsThePreviousPicture) {
  std::fill(out1.begin(), out1.end(), uint8_t{0x55});
  r->colourWindow = HColourWindow{0, 1, 0.0f, 256.0f};
  Convert(std::vector<uint8_t>(kLinesBytes, 20), none);
  EXPECT_EQ(out1[kInside], 0x55);
  EXPECT_EQ(dsc.Colour().EntryCount(), 0);
}

TEST_F(ColourDscTest, PowerAboveTheThresholdIsShown) {
  r->powerDisplay = true;
  r->colourThreshold = 50;
  for (const auto& [power, shown] : std::vector<std::pair<uint8_t, uint8_t>>{{200, 72}, {50, 0}, {51, 179}}) {
    Convert(none, std::vector<uint8_t>(kLinesBytes, power));
    EXPECT_EQ(out3[kInside], shown) << int{power};
  }
}

// Flow in one band of samples, once as velocity and once as power: both
// show it at the same pixels, with the colour window starting below the
// lines' first sample.
TEST_F(ColourDscTest, PowerAndVelocityOfTheSameSamplesLandOnTheSamePixels) {
  r->colourWindow = HColourWindow{24, 300, 0.0f, 256.0f};
  r->colourThreshold = 6;
  std::vector<uint8_t> velocity(kLinesBytes, 0), power(kLinesBytes, 0);
  for (size_t l = 0; l < DSC_MAX_LINES; ++l)
    for (size_t k = 120; k < 160; ++k) {
      velocity[l * DSC_LINE_PITCH + k] = 60;
      power[l * DSC_LINE_PITCH + k] = 100;
    }
  r->powerDisplay = false;
  Convert(velocity, none);
  const std::vector<uint8_t> shownVelocity = out1;
  r->powerDisplay = true;
  Convert(none, power);
  int64_t both = 0, velocityOnly = 0, powerOnly = 0;
  for (size_t i = 0; i < out3.size(); ++i) {
    const bool v = shownVelocity[i] != 0, p = out3[i] != 0;
    both += v && p;
    velocityOnly += v && !p;
    powerOnly += p && !v;
  }
  ASSERT_GT(both, 1000) << "no flow shown";
  // The band's edges may round to neighbouring pixels one way or the other.
  EXPECT_LT(velocityOnly + powerOnly, both / 20) << velocityOnly << " " << powerOnly << " of " << both;
}

// Colour replaces the gray pixel only where the priority table lets it over
// that gray: a level's table by the classes of 16 grays darker than
// p x 127 x p; a table set by hand by its own entries, for the flow's
// class (the size of its velocity or power, 0..127, >> 3) and the gray's.
TEST_F(ColourDscTest, PriorityDecidesWhereColourIsLaidOver) {
  const struct {
    float priority;
    uint8_t gray;
    bool coloured;
  } cases[] = {{1.0f, 127, true}, {1.0f, 128, false}, {0.0f, 0, false}, {0.5f, 31, true}, {0.5f, 32, false}};
  for (const auto& c : cases) {
    r->SetColourPriority(c.priority);
    std::fill_n(dsc.Picture(), DSC_PIXELS, uint8_t{200});
    std::fill_n(dsc.SecondPicture(), DSC_PIXELS, c.gray);
    Convert(std::vector<uint8_t>(kLinesBytes, 127), none);
    EXPECT_EQ(dsc.Picture()[kInside], c.coloured ? 0xFF : 200) << c.priority << " " << int{c.gray};
  }
  // Only flow class 12 (sizes 96 to 103: velocity 100, power 200), and only
  // over gray class 12 (192 to 207), whatever the level says.
  r->SetColourPriority(1.0f);
  std::fill(r->priorityLut.begin(), r->priorityLut.end(), uint8_t{0});
  r->priorityLut[static_cast<size_t>(PriorityLutIndex(12, 0, 0, 12))] = 1;
  const struct {
    bool power;
    uint8_t flow, gray;
    bool coloured;
  } table[] = {{false, 100, 200, true}, {false, 100, 100, false}, {false, 127, 200, false},
               {true, 200, 200, true},  {true, 200, 100, false},  {true, 150, 200, false}};
  r->colourThreshold = 50;
  for (const auto& c : table) {
    r->powerDisplay = c.power;
    std::fill_n(dsc.Picture(), DSC_PIXELS, uint8_t{7});
    std::fill_n(dsc.SecondPicture(), DSC_PIXELS, c.gray);
    const std::vector<uint8_t> lines(kLinesBytes, c.flow);
    if (c.power) Convert(none, lines);
    else Convert(lines, none);
    EXPECT_NE(dsc.Picture()[kInside], 0) << "no flow at the pixel";
    EXPECT_EQ(dsc.Picture()[kInside] != 7, c.coloured) << c.power << " " << int{c.flow} << " " << int{c.gray};
  }
}

// Blended maps mix the gray picture into the colour inside each row's span
// and clear the colour pictures outside it.
TEST_F(ColourDscTest, BlendedMapMixesGrayInsideTheSpan) {
  r->powerDisplay = true;
  r->colourThreshold = 50;
  r->colourMapMode = 3;
  r->blendAlpha = 0.5f;
  r->blendBeta = 1.0f;
  r->colourPriority = 0.0f;
  for (auto& span : r->rowSpans) span = HDscRowSpan{300, 500};
  std::fill_n(dsc.Picture(), DSC_PIXELS, uint8_t{100});
  Convert(none, std::vector<uint8_t>(kLinesBytes, 200));
  EXPECT_EQ(out3[kInside], 86);  // 100 x 0.5 + 72 x 0.5
  EXPECT_EQ(out3[100 * DSC_WIDTH + 200], 0);
  EXPECT_EQ(out3[100 * DSC_WIDTH + 501], 0);
}

// A zoomed view re-samples the colour pictures through its zoom entries;
// velocities of opposite sign half a turn apart blend to the aliasing edge.
TEST_F(ColourDscTest, ZoomedBlendResamplesAcrossTheAliasingEdge) {
  r->powerDisplay = false;
  r->colourMapMode = 4;
  r->blendAlpha = 0.0f;
  r->zoomed = true;
  r->colourPriority = 0.0f;
  for (auto& span : r->rowSpans) span = HDscRowSpan{0, 799};
  r->zoomTable.assign(DSC_PIXELS, HZoomEntry{});
  // The pixel at (400, 100) takes the four pixels from (10, 10) in equal
  // parts; the one at (401, 100) takes (20, 10) alone.
  r->zoomTable[kInside] = HZoomEntry{10, 10, 256, 256, 256, 256};
  r->zoomTable[kInside + 1] = HZoomEntry{20, 10, 1024, 0, 0, 0};
  // No colour lines this time: the pictures are filled by hand.
  r->colourWindow = HColourWindow{0, 1, 0.0f, 256.0f};
  const size_t at = 10 * DSC_WIDTH + 10;
  out1[at] = out1[at + 1] = 120;
  out1[at + DSC_WIDTH] = out1[at + DSC_WIDTH + 1] = static_cast<uint8_t>(-120);
  out3[at] = 40;
  out3[at + 1] = 80;
  out2[at] = out2[at + 1] = out2[at + DSC_WIDTH] = out2[at + DSC_WIDTH + 1] = 60;
  out1[10 * DSC_WIDTH + 20] = 33;
  Convert(none, none);
  EXPECT_EQ(out1[kInside], 0x80);  // -128, where a plain average gives 0
  EXPECT_EQ(out2[kInside], 60);
  EXPECT_EQ(out3[kInside], 30);
  EXPECT_EQ(out1[kInside + 1], 33);
  EXPECT_EQ(out1[at], 0);  // no zoom entry of its own
}

}  // namespace
