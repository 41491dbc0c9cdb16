// The beam line tables and receive delays: the scan range, what the delay RAM
// holds against a time-of-flight model of the array, the colour and PW sets
// behind the B part, the colour timing words, and nothing written for inputs
// that would divide by zero or past a table's end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "tests/zivudid/application/UltraSys/SysCtrl/CtrlField.h"
#include "zivudid/application/UltraSys/SysCtrl/HBeamTxRx.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeRegImage.h"

namespace {

constexpr uint32_t kSentinel = 0xA5A5A5A5u;
constexpr float kPitch = 0.3f, kFocusMm = 5.0f;

// A 128-element linear array, 16 channels, lines -8..7 at one pitch apart.
HBBeamInput Linear() {
  HBBeamInput in;
  HBTimingInput& g = in.geo;
  g.geometry = 0;
  g.depthMm = 60;
  g.soundMmPerUs = 1.54f;
  g.decimation = 1;
  g.elements = 128;
  g.txElements = 16;
  g.pitchMm = kPitch;
  for (HSubFrameGeometry& s : g.sub) s = {60.0f, kPitch, 0.0f, 0.0f, 0.0f};
  in.rx.channels = 16;
  in.rx.focusMm = kFocusMm;
  in.lineFirst = -8;
  in.lineLast = 7;
  in.recvMultiple = 2;
  return in;
}

// The sixteen 9-bit values of a packed five-word group (two header bytes,
// then the values most significant bit first).
std::vector<int32_t> Unpack(const uint32_t* words) {
  uint8_t bytes[20];
  for (int32_t i = 0; i < 20; ++i) bytes[i] = static_cast<uint8_t>(words[i / 4] >> (8 * (i % 4)));
  std::vector<int32_t> values;
  for (int32_t g = 0; g < 2; ++g)
    for (int32_t v = 0; v < 8; ++v) {
      int32_t value = 0;
      for (int32_t b = 9 * v; b < 9 * v + 9; ++b) value = value << 1 | (bytes[2 + 9 * g + b / 8] >> (7 - b % 8) & 1);
      values.push_back(value);
    }
  return values;
}

void Fill(HFeRegImage& image, int32_t block) {
  HFeRegImage::Block& b = image.GetBlock(block);
  std::fill(b.source, b.source + b.words, kSentinel);
}

TEST(BeamTxRxTest, ScanRangeFromTheLineRangeStepAndReceiveMultiple) {
  struct Case {
    int32_t first, last, step, k;
    int32_t start, end, dispFirst, dispLast;
  };
  const Case cases[] = {
      {-8, 7, 1, 2, -8, 8, -9, 8},     // a receive line either side of each transmit line
      {0, 127, 2, 4, 0, 128, -2, 129},
      {0, 9, 3, 1, 3, 8, 3, 7},        // the end is taken a whole step on
      {0, 511, 1, 2, 0, 512, -1, 254},  // at most 256 receive lines
  };
  for (const Case& c : cases) {
    HFeRegImage image;
    HBBeamInput in = Linear();
    in.lineFirst = c.first;
    in.lineLast = c.last;
    in.lineStep = c.step;
    in.recvMultiple = c.k;
    HBBeamResult r;
    ASSERT_TRUE(CalcBScanRange(image, in, &r)) << c.first << ".." << c.last;
    EXPECT_EQ(r.scanStart, c.start);
    EXPECT_EQ(r.scanEnd, c.end);
    EXPECT_EQ(r.dispFirst, c.dispFirst);
    EXPECT_EQ(r.dispLast, c.dispLast);
  }
}

TEST(BeamTxRxTest, CentreLineDelaysFollowTheTimeOfFlightToTheFocus) {
  HFeRegImage image;
  HBBeamInput in = Linear();
  HBBeamResult r;
  ASSERT_TRUE(CalcBScanRange(image, in, &r));
  ASSERT_EQ(r.lines, 17);
  const HDelayQuant& q = r.quant;
  EXPECT_EQ(At(image, 0x812C, 32) >> 16 & 3, static_cast<uint32_t>(q.code));
  EXPECT_EQ(At(image, 0x812D, 8), static_cast<uint32_t>(std::min(q.base, 255)));

  // Line 0 lies at k = 8 of sub-frame 1; 16 channels make five words a line.
  const uint32_t* block = image.GetBlock(30).source;
  std::vector<int32_t> got = Unpack(block + 128 * 5 + 8 * 5);
  // Elements 56..71 straight under the centre line: the delay of each is
  // how much shorter its path to the focus is than the outermost one's.
  const double u = 1.54 * 0.00625;  // mm a clock
  std::vector<double> flight;
  for (int32_t e = 56; e < 72; ++e) {
    const double x = (e - 64 + 0.5) * kPitch;
    flight.push_back(-(std::sqrt(x * x + kFocusMm * kFocusMm) - kFocusMm) / u);
  }
  std::sort(got.begin(), got.end());
  std::sort(flight.begin(), flight.end());
  for (size_t i = 0; i < 16; ++i) {
    const double want = (flight[i] - flight[0]) / q.step;
    EXPECT_NEAR(got[i] - got[0], want, 1.0) << "channel " << i;
  }
  EXPECT_GT(got[15] - got[0], 40) << "the aperture's edges differ by many clocks";
}

TEST(BeamTxRxTest, LineTablesOfAnUnsteeredLinearArray) {
  HFeRegImage image;
  HBBeamInput in = Linear();
  HBBeamResult r;
  ASSERT_TRUE(CalcBScanRange(image, in, &r));
  const uint32_t* ram = image.ScanRam();
  // Sub-frame 1's transmit line k = 8 is line 0: origin x 0, the centre
  // element 63.5 in 1/32, straight down.
  const uint32_t base = 0x400 / 4;
  EXPECT_EQ(ram[base + 8] & 0xFFFF, 0u);
  EXPECT_EQ(ram[0x1000 / 4 + base + 8] & 0xFFFF, 2032u);
  EXPECT_EQ(ram[0x4000 / 4 + base + 8], 32767u << 16);
  // One line on, one pitch on: 0.3 mm is 31.17 clocks, in quarters.
  EXPECT_EQ(ram[base + 9] & 0xFFFF, 125u);
  // Unsteered lines need no receive steering: 1.0 in 1/1024.
  const uint32_t* steer = image.GetBlock(31).source;
  for (int32_t k = 0; k < 18; ++k) EXPECT_EQ(steer[256 + k], 1024u) << k;
  EXPECT_EQ(At(image, 0x813C, 8), 8u) << "16 transmit elements over 2 receive lines";
}

TEST(BeamTxRxTest, InputsThatWouldDivideByZeroWriteNothing) {
  struct Case {
    const char* what;
    void (*spoil)(HBBeamInput&);
  };
  const Case cases[] = {
      {"pitch", [](HBBeamInput& in) { in.geo.pitchMm = 0; }},
      {"sound speed", [](HBBeamInput& in) { in.geo.soundMmPerUs = 0; }},
      {"elements", [](HBBeamInput& in) { in.geo.elements = 0; }},
      {"convex radius", [](HBBeamInput& in) { in.geo.geometry = 1; }},
      {"line spacing", [](HBBeamInput& in) { in.geo.sub[2].spacing = 0; }},
      {"line step", [](HBBeamInput& in) { in.lineStep = 0; }},
  };
  for (const Case& c : cases) {
    HFeRegImage image;
    Fill(image, 30);
    Fill(image, 31);
    HBBeamInput in = Linear();
    c.spoil(in);
    EXPECT_FALSE(CalcBScanRange(image, in)) << c.what;
    EXPECT_EQ(image.GetBlock(30).source[0], kSentinel) << c.what;
    EXPECT_EQ(image.GetBlock(31).source[256], kSentinel) << c.what;
    EXPECT_EQ(image.ScanRam()[0x400 / 4], 0u) << c.what;
  }
}

TEST(BeamTxRxTest, LinesTheArcCannotPlaceAreWrittenAsZero) {
  // A virtual apex farther behind a small arc than its radius leaves the
  // off-centre lines no element: no undefined conversion, no delay.
  HFeRegImage image;
  HBBeamInput in = Linear();
  in.geo.geometry = 1;
  in.geo.radiusMm = 10.0f;
  for (HSubFrameGeometry& s : in.geo.sub) s = {60.0f, 0.03f, 0.0f, 50.0f, 0.0f};
  ASSERT_TRUE(CalcBScanRange(image, in));
  EXPECT_EQ(image.ScanRam()[0x1000 / 4 + 0x400 / 4] & 0xFFFF, 0u) << "the first line's centre element";
}

TEST(BeamTxRxTest, LongScansStayInsideTheirTables) {
  HFeRegImage image;
  Fill(image, 30);
  HBBeamInput in = Linear();
  in.rx.channels = 64;
  in.geo.txElements = 64;
  in.lineFirst = -200;
  in.lineLast = 199;
  uint32_t* ram = image.ScanRam();
  std::fill(ram, ram + 0x6000 / 4, kSentinel);
  HBBeamResult r;
  ASSERT_TRUE(CalcBScanRange(image, in, &r));
  EXPECT_EQ(r.lines, 401);
  // The colour slots behind sub-frame 2 and the colour delays behind the B
  // part keep what they held.
  EXPECT_EQ(ram[0xC00 / 4], kSentinel);
  EXPECT_EQ(ram[(0x2000 + 0xC00) / 4], kSentinel);
  EXPECT_EQ(image.GetBlock(30).source[120 * 64], kSentinel);
  EXPECT_NE(image.GetBlock(30).source[120 * 64 - 1], kSentinel) << "sub-frame 2's last line is packed";
}

TEST(BeamTxRxTest, ColourAndPwDelaysFollowTheBPart) {
  HFeRegImage image;
  Fill(image, 30);
  HColourBeamInput c;
  c.geo = Linear().geo;
  c.rx = Linear().rx;
  c.spacing = kPitch;
  c.txFirst = 0;
  c.txLast = 16;
  c.lineStep = 8;
  c.recvFirst = 2;
  c.recvLast = 14;
  HColourBeamResult r;
  ASSERT_TRUE(CalcColourTxRx(image, c, &r));
  EXPECT_EQ(r.txLines, 5) << "0 to 16 in half steps of 4";
  EXPECT_EQ(r.recvLines, 13);
  const uint32_t* block = image.GetBlock(30).source;
  EXPECT_EQ(block[120 * 16 - 1], kSentinel) << "the B part is left alone";
  EXPECT_NE(block[120 * 16], kSentinel);
  EXPECT_NE(block[120 * 16 + 5 * 4], kSentinel) << "2Y + 1 = 5 lines";
  EXPECT_EQ(block[120 * 16 + 5 * 5], kSentinel);
  EXPECT_NE(At(image, 0x8130, 32), 0u);
  EXPECT_EQ(At(image, 0x8138, 32), 0u) << "colour leaves the PW word";

  // PW: one line, its quantisation in both words; the rest of its part
  // is cleared.
  HZivudidBeamInput d;
  d.geo = c.geo;
  d.rx = c.rx;
  d.spacing = kPitch;
  ASSERT_TRUE(CalcZivudidTxRx(image, d));
  EXPECT_EQ(At(image, 0x8130, 32), At(image, 0x8138, 32));
  EXPECT_EQ(block[120 * 16 + 5], 0u);
  EXPECT_EQ(block[120 * 16 - 1], kSentinel);

  c.lineStep = 1;  // no half step
  EXPECT_FALSE(CalcColourTxRx(image, c));
}

TEST(BeamTxRxTest, ColourTimingWords) {
  // Linear: 30 mm at 1.54 mm/us, decimation 2, factor 1 (used as 2).
  HColourTimingInput in;
  in.geometry = 0;
  in.elements = 128;
  in.txElements = 16;
  in.pitchMm = kPitch;
  in.soundMmPerUs = 1.54f;
  in.decimation = 2;
  in.factor = 1;
  in.spacing = 0.5f;
  in.apexMm = 2.0f;
  in.depthMm = 30.0f;
  in.bDepthMm = 42.0f;
  in.blindByte = 20;
  HFeRegImage image;
  HColourTimingResult r;
  ASSERT_TRUE(CalcColourTiming(image, in, &r));
  // 30 x 2 x 40 / 1.54 / 2 / 2 = 389.6: more than a byte holds.
  EXPECT_EQ(r.receiveStart, 255);
  EXPECT_EQ(At(image, 0x80D0, 18), 10u) << "the blind area, 20 / 2";
  EXPECT_EQ(At(image, 0x80D0, 32) >> 18, 26u) << "ceil(160 / 1.54 / 4)";
  EXPECT_EQ(At(image, 0x80D4, 18), 265u);
  EXPECT_EQ(At(image, 0x80D8, 16), static_cast<uint32_t>(-240) & 0xFFFF) << "-7.5 x 0.5 mm in 1/64";
  EXPECT_EQ(At(image, 0x80DA, 16), 240u);
  EXPECT_EQ(At(image, 0x80E8, 8), 26u) << "42 / 420 x 256";
  EXPECT_EQ(At(image, 0x80E6, 16), 512u);
  EXPECT_EQ(At(image, 0x80E4, 14), 32u);
  EXPECT_EQ(At(image, 0x80AE, 16), 128u) << "the apex in 1/64 mm";
  EXPECT_EQ(At(image, 0x80AC, 16), 0u);
  EXPECT_FLOAT_EQ(r.receiveStartDepth, 20 / 40.0f * 1.54f * 2 * 0.5f);

  for (auto spoil : {+[](HColourTimingInput& v) { v.decimation = 0; }, +[](HColourTimingInput& v) { v.spacing = 0; },
                     +[](HColourTimingInput& v) { v.soundMmPerUs = 0; },
                     +[](HColourTimingInput& v) { v.geometry = 1; }}) {
    HFeRegImage untouched;
    HColourTimingInput bad = in;
    spoil(bad);
    EXPECT_FALSE(CalcColourTiming(untouched, bad));
    EXPECT_EQ(At(untouched, 0x80D8, 32), 0u);
  }
}

TEST(BeamTxRxTest, SubFramesShareTheScanSpan) {
  // 64 elements of span over 129 lines: half a pitch a line; on a 50 mm
  // arc that pitch is an angle; a phased array's span is its angle.
  struct Case {
    int32_t geometry;
    float radius, span, lines, spacing;
  };
  const Case cases[] = {
      {0, 0.0f, 64.0f, 129.0f, 0.15f},       {1, 50.0f, 64.0f, 129.0f, 0.003f}, {2, 0.0f, 1.28f, 129.0f, 0.01f},
      {1, 0.0f, 64.0f, 129.0f, 0.0f},        // a convex array without its radius
      {0, 0.0f, 64.0f, 1.0f, 0.0f},          // one line has no spacing
  };
  for (const Case& c : cases) {
    HBTimingInput array = Linear().geo;
    array.geometry = c.geometry;
    array.radiusMm = c.radius;
    const auto sub = CalcBSubFrameGeometry(array, c.span, c.lines, 2.5f, {0.0f, 0.1f, -0.1f});
    for (size_t z = 0; z < 3; ++z) {
      EXPECT_FLOAT_EQ(sub[z].spacing, c.spacing) << c.geometry << " " << c.lines;
      EXPECT_FLOAT_EQ(sub[z].depthMm, 60.0f);
      EXPECT_FLOAT_EQ(sub[z].apexMm, 2.5f);
    }
    EXPECT_FLOAT_EQ(sub[2].steer, -0.1f);
  }
}

}  // namespace
