// Spectral lines as display columns: turned to the base line, compressed,
// resampled to the area height and placed about the base-line pixel; and a
// tone through both stages lands on the row of its velocity.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "zivudid/application/UltraSys/Image/Algm/HDImgPostprocAlgm.h"
#include "zivudid/application/UltraSys/Image/Algm/ZivudidLineFixture.h"
#include "zivudid/application/UltraSys/SysCtrl/HDscParamFacade.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgParam.h"
#include "zivudid/peripheral/usb/simprobe/HSimPhantom.h"

TEST(SpectralColumn, ZeroVelocityIsTurnedOntoTheBaseLine) {
  float in[256], out[256];
  std::iota(in, in + 256, 0.0f);
  HDImgPostprocAlgm::RotateToBaseLine(in, 128, out);
  EXPECT_TRUE(std::equal(in, in + 256, out));
  HDImgPostprocAlgm::RotateToBaseLine(in, 200, out);
  EXPECT_EQ(out[200], 128.0f);
  EXPECT_EQ(out[0], 184.0f);  // the top 72 bins wrap to the bottom
  EXPECT_EQ(out[71], 255.0f);
  EXPECT_EQ(out[72], 0.0f);
}

TEST(SpectralColumn, DisplayBytesAreTheLogOfTheValue) {
  HPwImgPostprocAlgm algm;  // gain 1, compression 0, 9, 0, 4, 1, 2.5
  struct Case {
    double value;
    int byte;
  };
  // (2 log10 v - 9) x 25.5 + 63.75, clamped.
  for (const Case& c : {Case{0, 0}, Case{-5, 0}, Case{1e3, 0}, Case{1e5, 89}, Case{209714, 105}, Case{209715, 105},
                        Case{1e6, 140}, Case{1e7, 191}, Case{1e30, 255}})
    EXPECT_EQ(algm.DisplayByte(c.value), c.byte) << c.value;
}

TEST(SpectralColumn, ColumnHeightChoosesTheSourceValues) {
  HPwImgPostprocAlgm algm;
  uint8_t bytes[256];
  for (int k = 0; k < 256; ++k) bytes[k] = static_cast<uint8_t>(k % 2 ? 254 : 0);
  uint8_t out[1024];
  struct Case {
    int length, source, first;
  };
  // Up to 195 pixels the pair means, to 320 the bytes themselves.
  for (const Case& c : {Case{196, 128, 127}, Case{197, 256, 0}, Case{321, 256, 0}}) {
    algm.BuildColumnTables(c.length);
    EXPECT_EQ(algm.SourceLength(), c.source) << c.length;
    algm.Resample(bytes, out);
    EXPECT_EQ(out[0], c.first) << c.length;
  }
  // Taller columns come from the real values too, not from an empty source.
  for (int k = 0; k < 256; ++k) bytes[k] = static_cast<uint8_t>(k);
  algm.BuildColumnTables(481);
  EXPECT_EQ(algm.SourceLength(), 384);
  algm.Resample(bytes, out);
  EXPECT_EQ(out[0], 0);
  EXPECT_GE(out[479], 253);
  EXPECT_NEAR(out[240], 128, 1);
  EXPECT_TRUE(std::is_sorted(out, out + 480));
}

TEST(SpectralColumn, TheColumnStandsUprightOrInvertedAboutTheBaseLinePixel) {
  HPwImgPostprocAlgm algm;
  HZivudidDisplayBlock block;
  block.baseLineColour = 0xFFFFFFFF;
  std::vector<uint32_t> c(256), column(257);
  std::iota(c.begin(), c.end(), 0u);
  struct Case {
    int invert, baseLine, k;
    std::vector<std::pair<int, uint32_t>> pixels;
  };
  // 257 rows: one row per bin. Upright the highest bin is at the top.
  for (const Case& t : {Case{0, 128, 128, {{0, 255}, {127, 128}, {129, 127}, {256, 0}}},
                        Case{0, 255, 0, {{1, 255}, {256, 0}}},
                        Case{1, 128, 128, {{0, 0xAA}, {3, 0xAA}, {4, 4}, {127, 127}, {129, 128}, {256, 255}}},
                        Case{1, 255, 256, {{4, 4}, {255, 255}}}}) {
    SCOPED_TRACE(testing::Message() << "invert " << t.invert << " base line " << t.baseLine);
    block.baseLine = t.baseLine;
    block.invert = 0;
    algm.SetDisplayBlock(block);
    std::vector<uint32_t> before(257, 0xAA);
    algm.PlaceColumn(before.data(), 257, column.data());  // what the top rows keep
    block.invert = t.invert;
    algm.SetDisplayBlock(block);
    algm.PlaceColumn(c.data(), 257, column.data());
    EXPECT_EQ(column[t.k], 0xFFFFFFFFu);
    for (const auto& [row, v] : t.pixels) EXPECT_EQ(column[row], v) << "row " << row;
  }
}

class SpectralDisplay : public ZivudidStream {
 protected:
  // The newest spectral line of six lines of the two tones, as the post
  // stage reads it from the ring (empty when none was made).
  static std::vector<uint8_t> ToneLine() {
    Configure(6.4f, 10, 1, 4.0f);
    HPwImgPreprocAlgm pre;
    const auto records = Records(0, 6 * 64, TwoTones);
    if (!pre.ProcessSamples(records.data(), 6 * 64)) return {};
    HTImgBuffer* ring = HImgUpLoadBuffer::GetInstance().GetBuffer(TIMELINE_KIND_PW);
    std::vector<uint8_t> line(HSpectralLine::kBytes);
    bool got = false;
    ring->Lock();
    while (ring->Read(line.data(), 1)) got = true;
    ring->Unlock();
    return got ? line : std::vector<uint8_t>{};
  }
};

TEST_F(SpectralDisplay, ATonesVelocityLandsOnItsRow) {
  HPwImgPostprocAlgm post;
  const std::vector<uint8_t> line = ToneLine();
  ASSERT_FALSE(line.empty());
  // 257 rows, base line in the middle: bin b of the record lands on row
  // 256 - b below it and 255 - b above it.
  ASSERT_TRUE(post.ProcessLine(line.data(), HImgRect{0, 0, 10, 257}, 0, false));
  const uint32_t* column = post.Context().column;
  EXPECT_EQ(column[128], post.DisplayBlock().baseLineColour);
  auto brightest = [&](int from, int to) {
    return static_cast<int>(std::max_element(column + from, column + to) - column);
  };
  EXPECT_NEAR(brightest(129, 257), 256 - 117, 1);  // +10 bins
  EXPECT_NEAR(brightest(0, 128), 255 - 147, 1);    // -20 bins
  // Away from the tones the column is far darker.
  EXPECT_GT(column[256 - 117] & 0xFF, 100u);
  EXPECT_LT((column[256 - 60] & 0xFF) + 40, column[256 - 117] & 0xFF);
  EXPECT_EQ(post.LineCount(), 1);
}

// The simulated vessel's flow comes towards the probe: over a heart beat
// its spectrum stands above the base line, and below it when inverted.
TEST_F(SpectralDisplay, FlowTowardsTheProbeShowsAboveTheBaseLine) {
  constexpr int32_t kSamplesPerLine = 40, kLinesPerBeat = 80, kRows = 257, kBaseRow = 128;
  for (const bool inverted : {false, true}) {
    SCOPED_TRACE(inverted ? "inverted" : "upright");
    Configure(HSimPhantom::kPrfHz / 1000.0f, 10, 1, 4.0f);
    HPwImgPreprocAlgm pre;
    HPwImgPostprocAlgm post;
    HZivudidDisplayBlock block;
    block.invert = inverted ? 1 : 0;
    post.SetDisplayBlock(block);
    HSimPhantom phantom(7);
    std::vector<uint8_t> line;
    // Bright pixels counted away from the wall's slow clutter at the base
    // line; the noise floor stays darker.
    int64_t above = 0, below = 0;
    const auto bright = [](uint32_t pixel) { return (pixel & 0xFF) > 80 ? 1 : 0; };
    for (int32_t l = 0; l < kLinesPerBeat; ++l) {
      if (!VesselLine(pre, phantom, l, kSamplesPerLine, line)) continue;
      ASSERT_TRUE(post.ProcessLine(line.data(), HImgRect{0, 0, 10, kRows}, 0, false));
      const uint32_t* column = post.Context().column;
      for (int32_t y = 4; y < kBaseRow - 16; ++y) above += bright(column[y]);
      for (int32_t y = kBaseRow + 16; y < kRows; ++y) below += bright(column[y]);
    }
    SCOPED_TRACE(testing::Message() << "bright above " << above << ", below " << below);
    EXPECT_GT(inverted ? below : above, 500);
    EXPECT_GT(inverted ? below : above, 4 * (inverted ? above : below));
  }
}

// What the back-end parameters put into the engine's PW record is what the
// next columns are drawn with; a compression set that would divide by zero
// leaves the last good one.
TEST_F(SpectralDisplay, TheEnginesPwRecordGivesTheDisplayValues) {
  HBeImgParam::ResetTimeLineRecords();
  HPwImgPostprocAlgm post;
  HRealDImgBePara* r = HBeImgParam::GetPwPara(0);
  ASSERT_NE(r, nullptr);
  r->BaseLine = 32;
  r->ReverseImg = true;
  r->IQSpecGain = 2.0;
  const float set[6] = {0, 8, 0, 3, 1, 2};
  std::copy_n(set, 6, r->LogCoef);
  post.ReloadDisplayValues();
  EXPECT_EQ(post.DisplayBlock().baseLine, 32);
  EXPECT_EQ(post.DisplayBlock().invert, 1);
  EXPECT_DOUBLE_EQ(post.DisplayBlock().gain, 2.0);
  EXPECT_TRUE(std::equal(set, set + 6, post.DisplayBlock().compression));
  r->LogCoef[5] = 0;
  post.ReloadDisplayValues();
  EXPECT_FLOAT_EQ(post.DisplayBlock().compression[5], 2.0f) << "the last good set stays";
  HBeImgParam::ResetTimeLineRecords();
}

// The colour map the back-end parameters put into the engine's PW record
// colours the next columns: every value's pixel is the map's entry.
TEST_F(SpectralDisplay, TheEnginesColourMapColoursTheColumns) {
  HBeImgParam::ResetTimeLineRecords();
  HPwImgPostprocAlgm post;
  const std::vector<uint8_t> line = ToneLine();
  ASSERT_FALSE(line.empty());
  // Value v shows as red v and blue 255 - v.
  uint32_t map[256];
  for (uint32_t v = 0; v < 256; ++v) map[v] = v << 16 | (255 - v);
  HDscParamFacade::GetInstance()->SetPwColorMap(map);
  post.ReloadDisplayValues();
  ASSERT_TRUE(post.ProcessLine(line.data(), HImgRect{0, 0, 10, 257}, 0, false));
  const uint32_t* column = post.Context().column;
  uint32_t brightest = 0;
  for (int32_t y = 4; y < 257; ++y) {
    if (y == 128) continue;  // the base line
    const uint32_t p = column[y];
    EXPECT_EQ(p, map[p >> 16 & 0xFF]) << "row " << y;
    brightest = std::max(brightest, p >> 16 & 0xFF);
  }
  EXPECT_GT(brightest, 50u) << "the tones show in the map's colours";
  HBeImgParam::ResetTimeLineRecords();
}

TEST(SpectralDisplayRing, ThePostStageOwnsThePwLineRing) {
  HImgUpLoadBuffer& up = HImgUpLoadBuffer::GetInstance();
  up.Unregister(TIMELINE_KIND_PW);
  {
    HPwImgPostprocAlgm a;
    EXPECT_NE(up.GetBuffer(TIMELINE_KIND_PW), nullptr);
  }
  EXPECT_EQ(up.GetBuffer(TIMELINE_KIND_PW), nullptr);
  {
    HPwImgPostprocAlgm b;
  }
  EXPECT_EQ(up.GetBuffer(TIMELINE_KIND_PW), nullptr);
  ASSERT_TRUE(up.Register(TIMELINE_KIND_PW, 200, HSpectralLine::kBytes));
  HTImgBuffer* existing = up.GetBuffer(TIMELINE_KIND_PW);
  {
    HPwImgPostprocAlgm c;
    EXPECT_EQ(up.GetBuffer(TIMELINE_KIND_PW), existing);
  }
  EXPECT_EQ(up.GetBuffer(TIMELINE_KIND_PW), nullptr);
}
