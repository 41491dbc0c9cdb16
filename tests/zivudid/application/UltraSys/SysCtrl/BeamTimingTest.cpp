// The B sub-frame timing words, the receive-delay quantisation and the
// colour display range, as the front end reads them from the control words.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/zivudid/application/UltraSys/SysCtrl/CtrlField.h"
#include "zivudid/application/UltraSys/SysCtrl/HBeamTiming.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeRegImage.h"

namespace {

// Masking to the field's width gives a negative expectation its two's complement pattern, so it
// compares equal to the unsigned field: Bits(-252, 16) is 65284. The width must stay below 32, or
// the shift is undefined.
uint32_t Bits(int64_t value, int32_t width) { return static_cast<uint32_t>(value) & ((1u << width) - 1); }

// Only the convex geometry, 1, gets a radius. The sub-frames keep their defaults, so a test that
// wants the geometry words has to give all three a line spacing itself.
HBTimingInput Array(int32_t geometry) {
  HBTimingInput in;
  in.geometry = geometry;
  in.depthMm = 60;
  in.soundMmPerUs = 1.54f;
  in.decimation = 1;
  in.blindSamples = 20;
  in.elements = 128;
  in.txElements = 64;
  in.pitchMm = 0.3f;
  in.radiusMm = geometry == 1 ? 50.0f : 0.0f;
  return in;
}

TEST(BeamTimingTest, ConvexSubFrameWordsPlaceTheLinesOnTheArc) {
  HFeRegImage image;
  HBTimingInput in = Array(1);
  for (HSubFrameGeometry& s : in.sub) s = {60.0f, 0.01f, 0.0f, 0.0f, 0.0f};
  HBTimingResult r;
  ASSERT_TRUE(CalcBTxTiming(image, in, &r));
  ASSERT_TRUE(r.geometryWritten);
  // 60 mm there and back at 1.54 mm/us is 3117 clocks; 64 elements
  // either side of the centre 0.01 rad apart, a quarter turn on.
  EXPECT_EQ(At(image, 0x8054, 16), 3117u);
  // The same 3117 clocks plus the receive start of 512 checked below, so 3629.
  EXPECT_EQ(At(image, 0x8056, 16), 3117u + static_cast<uint32_t>(r.receiveStart));
  // The angle is in 1/16384 rad: a quarter turn is 25736, and the first line lies 31.5 x 0.01 =
  // 0.315 rad, or 5161, before it. The next word is the last line, 5161 after it.
  EXPECT_EQ(At(image, 0x8058, 16), 20575u);
  EXPECT_EQ(At(image, 0x805A, 16), 30897u);
  EXPECT_EQ(At(image, 0x8060, 18), 3611u) << "the arc's sag at the depth, in 1/64 mm";
  EXPECT_EQ(At(image, 0x807C, 8), 34u);
  EXPECT_EQ(At(image, 0x805C, 18), Bits(-2716, 18));
  // The inverse of the line spacing, 64 / 0.01; the word checked next is the spacing itself, 0.01
  // x 16384 = 163.84, rounded.
  EXPECT_EQ(At(image, 0x8066, 16), 6400u);
  EXPECT_EQ(At(image, 0x8064, 14), 164u);
  EXPECT_EQ(At(image, 0x807E, 16), 13299u);
  EXPECT_EQ(At(image, 0x8048, 8) & 0x41u, 0u) << "neither plain nor linear";
  EXPECT_EQ(r.receiveStart, 512) << "held at the short-line cap";
}

TEST(BeamTimingTest, TheSecondSetIsSubFrameZerosButForSubFrameTwosFirstLine) {
  // Plain linear: millimetres, 1/64 mm units; three distinct spacings.
  HFeRegImage image;
  HBTimingInput in = Array(0);
  // The spacings and apexes differ between the sub-frames so that a word taken from the wrong one
  // shows a different number.
  in.sub[0] = {60.0f, 0.25f, 0.0f, 1.0f, 0.0f};
  in.sub[1] = {60.0f, 0.5f, 0.0f, 2.0f, 0.0f};
  in.sub[2] = {60.0f, 0.125f, 0.0f, 3.0f, 0.0f};
  ASSERT_TRUE(CalcBTxTiming(image, in));
  EXPECT_EQ(At(image, 0x8058, 16), Bits(-1008, 16)) << "sub-frame 1: -31.5 x 0.5 mm";
  EXPECT_EQ(At(image, 0x806C, 16), Bits(-252, 16)) << "sub-frame 2: -31.5 x 0.125 mm";
  EXPECT_EQ(At(image, 0x806E, 16), 504u) << "sub-frame 0: 31.5 x 0.25 mm";
  // On a linear array the inverse spacing is 256 / spacing: 256 / 0.5 for sub-frame 1 here, and
  // 256 / 0.25 = 1024 for sub-frame 0 in the second set.
  EXPECT_EQ(At(image, 0x8066, 16), 512u);
  EXPECT_EQ(At(image, 0x807A, 16), 1024u);
  // The spacings themselves in 1/64 mm: 0.5 x 64, then 0.25 x 64 = 16 for sub-frame 0.
  EXPECT_EQ(At(image, 0x8064, 14), 32u);
  EXPECT_EQ(At(image, 0x8078, 14), 16u);
  EXPECT_EQ(At(image, 0x8054, 16), 20u) << "the blind area alone";
  // 3 mm x 64, the only apex of the three that gives 192.
  EXPECT_EQ(At(image, 0x80AA, 16), 192u) << "sub-frame 2's apex";
  EXPECT_EQ(At(image, 0x80A8, 16), 0u);
  EXPECT_EQ(At(image, 0x8048, 8) & 0x41u, 0x41u) << "plain and linear";
}

TEST(BeamTimingTest, WithoutLineSpacingsOnlyTheReceiveStartIsWritten) {
  HFeRegImage image;
  HBTimingInput in = Array(0);
  in.sub[0].spacing = 0.25f;  // sub-frames 1 and 2 have none
  // Control word 21 covers 0x8054 to 0x8057, which the geometry step fills in the tests above. A
  // marker there shows whether that step ran at all.
  image.SetCtrl(21, 0xABCD1234);
  int32_t rxs = 0;
  // The call still succeeds without the geometry, so a true return alone does not mean that the
  // sub-frame words were written; the result's geometryWritten tells that.
  ASSERT_TRUE(CalcBTxTiming(image, in, &rxs));
  EXPECT_EQ(image.Ctrl(21), 0xABCD1234u);
  EXPECT_EQ(rxs, 512);
  EXPECT_EQ(At(image, 0x80EE, 16), 255u);
  // Sound speed is a divisor in the conversion from depth to clocks, so zero fails the whole call
  // rather than only the geometry.
  in.soundMmPerUs = 0;
  EXPECT_FALSE(CalcBTxTiming(image, in, &rxs));
}

TEST(BeamTimingTest, DelaysTakeTheStepTheirSpreadNeedsAndStayInNineBits) {
  struct Case {
    std::vector<float> delays;
    int32_t code, base, offset;
    const char* what;
  };
  // In these rows the offset is 32 x step x base + 36 x step + 4, with the base rounded down. For
  // {1000, 1513} the step is 2: (1000 - 76) / 64 gives base 14, and 14 x 64 + 76 gives 972.
  const Case cases[] = {
      {{1000, 1512}, 0, 30, 1000, "a spread of exactly 512 ticks keeps steps of 1"},
      {{1000, 1513}, 1, 14, 972, "just over: steps of 2"},
      {{1000, 2600}, 2, 6, 916, "over 1024: steps of 4"},
      {{0, 10}, 0, 0, 40, "a base below zero is zero"},
      {{9000, 9100}, 0, 280, 9000, "a base over 255"},
  };
  for (const Case& c : cases) {
    const HDelayQuant q = QuantiseDelays(c.delays.data(), c.delays.size());
    EXPECT_EQ(q.code, c.code) << c.what;
    EXPECT_EQ(q.step, 1 << c.code) << c.what;
    EXPECT_EQ(q.base, c.base) << c.what;
    EXPECT_EQ(q.offset, c.offset) << c.what;
  }
  // The first row has step 1 and offset 1000, so each result below is simply the delay less 1000,
  // rounded and held to 0..511.
  const HDelayQuant q = QuantiseDelays(cases[0].delays.data(), 2);
  EXPECT_EQ(QuantisedDelay(1000, q), 0);
  EXPECT_EQ(QuantisedDelay(1255.5f, q), 256) << "halves away from zero";
  EXPECT_EQ(QuantisedDelay(1512, q), 511) << "held at nine bits";
  EXPECT_EQ(QuantisedDelay(990, q), 0) << "before the offset";
  // No delays still give a step of 1, which keeps the step usable as a divisor.
  EXPECT_EQ(QuantiseDelays(nullptr, 0).step, 1);
}

TEST(BeamTimingTest, EachImageWritesItsOwnDelayWordsKeepingTheirOtherBits) {
  const std::vector<float> big = {9000, 9100};
  const HDelayQuant q = QuantiseDelays(big.data(), big.size());
  struct Case {
    HDelayImage which;
    bool b, colour, pw;
  };
  // PW sets two words, the colour one as well as its own, so a PW write replaces the colour
  // quantisation.
  for (const Case c : {Case{HDelayImage::kB, true, false, false}, Case{HDelayImage::kColour, false, true, false},
                       Case{HDelayImage::kPw, false, true, true}}) {
    HFeRegImage image;
    // The marker sets bits 0 to 7 and 29 to 31, the ones outside the base, code and largest-delay
    // fields, so losing a neighbouring bit changes the word.
    for (int32_t n : {75, 76, 78}) image.SetCtrl(n, 0xE00000A5u);
    WriteDelayQuant(image, c.which, q);
    // Base 280 shows as 255; the largest delay 9100 as 2047.
    const uint32_t written = 0xE00000A5u | 255u << 8 | 0u << 16 | 2047u << 18;
    EXPECT_EQ(image.Ctrl(75), c.b ? written : 0xE00000A5u);
    EXPECT_EQ(image.Ctrl(76), c.colour ? written : 0xE00000A5u);
    EXPECT_EQ(image.Ctrl(78), c.pw ? written : 0xE00000A5u);
  }
}

TEST(BeamTimingTest, ColourDisplayRangeSkipsTheBlindAreaOffTheArc) {
  // 40 mm at 1.54 mm/us and a decimation of 4: 520 samples, 1.083 a point.
  HCDispRangeInput in;
  in.blindByte = 10;
  in.decimation = 4;
  in.depthMm = 40;
  in.soundMmPerUs = 1.54f;
  struct Case {
    int32_t geometry;
    bool long512;
    int32_t minDot, maxDot, blind;
    uint32_t first, last;
  };
  const Case cases[] = {
      {1, false, 10, 255, 0, 0, 420},     // convex: no blind area, the range ends at 255
      {0, false, 13, 255, 3, 8, 350},     // 10 / 4 rounds to 3 blind samples
      {0, true, 13, 436, 3, 8, 350},      // the long range
  };
  // The one input is reused, and each row sets both fields that vary, so no row depends on the one
  // before it.
  for (const Case& c : cases) {
    HFeRegImage image;
    in.geometry = c.geometry;
    in.long512 = c.long512;
    HCDispRange r;
    // Points 10 and 400 scale by 1.083 to 10 and 433 samples, rounded down. Off the arc the 3
    // blind samples are added, giving 13 and 436; the short range then holds the end at 255.
    ASSERT_TRUE(SetCDispPointRange(image, in, 10, 400, &r));
    EXPECT_EQ(r.minDot, c.minDot) << c.geometry << c.long512;
    EXPECT_EQ(r.maxDot, c.maxDot) << c.geometry << c.long512;
    EXPECT_EQ(r.blindDots, c.blind);
    EXPECT_EQ(At(image, 0x8110, 16), static_cast<uint32_t>(c.minDot));
    EXPECT_EQ(At(image, 0x8112, 16), static_cast<uint32_t>(c.maxDot));
    EXPECT_EQ(At(image, 0x8114, 16), c.first);
    EXPECT_EQ(At(image, 0x8116, 16), c.last);
  }
}

}  // namespace
