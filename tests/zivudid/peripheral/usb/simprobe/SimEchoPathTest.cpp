// The probe's receive path after the phantom: the depth gain and the grey
// curve the front end writes, B in the low halves and M in the high ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "zivudid/peripheral/usb/simprobe/HSimEchoPath.h"
#include "zivudid/peripheral/usb/simprobe/HSimProbe.h"

namespace {

void WriteGain(HSimEchoPath& path, uint32_t b, uint32_t m) {
  for (uint32_t i = 0; i < HSimEchoPath::kEntries; ++i)
    EXPECT_TRUE(path.Write(HSimEchoPath::kGainAddress + 4 * i, b | m << 16));
}

std::vector<uint8_t> Applied(const HSimEchoPath& path, HSimEchoPath::Kind kind, std::vector<uint8_t> echo) {
  path.Apply(kind, echo.data(), static_cast<int32_t>(echo.size()), static_cast<int32_t>(echo.size()));
  return echo;
}

TEST(SimEchoPath, LeavesTheEchoAloneUntilAHalfIsWrittenWithSomethingButZeros) {
  HSimEchoPath path;
  const std::vector<uint8_t> echo = {0, 10, 127, 200, 254};
  EXPECT_EQ(Applied(path, HSimEchoPath::Kind::B, echo), echo);
  // Only the M half computed: the B half of every word is zero.
  WriteGain(path, 0, 2048);
  EXPECT_EQ(Applied(path, HSimEchoPath::Kind::B, echo), echo);
  EXPECT_NE(Applied(path, HSimEchoPath::Kind::M, echo), echo);
  EXPECT_FALSE(path.Write(0xE000, 5)) << "another block";
  EXPECT_FALSE(path.Write(HSimEchoPath::kCurveAddress + 4 * 256, 5)) << "past the curve";
}

TEST(SimEchoPath, GainMovesTheLogSamplesByItsDecibelsAndClipsAtTheEchoRange) {
  struct Case {
    uint32_t entry;
    int32_t shift;  // echo levels: 64 dB over 0..254
    const char* what;
  };
  for (const Case& c : {Case{1024, 0, "unity"}, Case{2048, 24, "+6 dB"}, Case{512, -24, "-6 dB"},
                        Case{10240, 79, "+20 dB"}}) {
    HSimEchoPath path;
    WriteGain(path, c.entry, c.entry);
    for (auto kind : {HSimEchoPath::Kind::B, HSimEchoPath::Kind::M}) {
      const std::vector<uint8_t> out = Applied(path, kind, {0, 100, 250});
      EXPECT_EQ(out[1], 100 + c.shift) << c.what;
      EXPECT_EQ(out[0], c.shift > 0 ? c.shift : 0) << c.what << ": nothing below 0";
      EXPECT_EQ(out[2], c.shift > 0 ? 254 : 250 + c.shift) << c.what << ": 0xFF never an echo";
    }
  }
}

// The pulser's supply word sets how loud the echoes come back: its volts
// (times 1.25, bits 8 to 15) against the 30 V floor the default power gives,
// in the echo's decibels, on top of the depth gain; no echo stays none.
TEST(SimEchoPath, TheSupplyVoltageRaisesEveryEchoByItsDecibels) {
  struct Case {
    uint32_t word;
    int32_t levels;
    double amplitude;
    const char* what;
  };
  const Case cases[] = {{0, 0, 1.0, "never written"},
                        {37u << 8 | 0xB0, 0, 1.0, "30 V, the default"},
                        {62u << 8 | 0x90, 18, 62.0 / 37, "50 V: +4.5 dB"},
                        {75u << 8 | 0x80, 24, 75.0 / 37, "60 V: +6.1 dB"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(HSimProbe::SupplyLevels(c.word), c.levels);
    EXPECT_DOUBLE_EQ(HSimProbe::SupplyAmplitude(c.word), c.amplitude);
    HSimEchoPath path;
    WriteGain(path, 2048, 2048);  // +6 dB besides
    path.SetTransmitLevels(HSimProbe::SupplyLevels(c.word));
    for (auto kind : {HSimEchoPath::Kind::B, HSimEchoPath::Kind::M})
      EXPECT_EQ(Applied(path, kind, {0, 100, 240}), (std::vector<uint8_t>{24, static_cast<uint8_t>(124 + c.levels), 254}));
  }
}

TEST(SimEchoPath, TheGainFollowsDepthAndTheCurveMapsTheLevels) {
  HSimEchoPath path;
  // The second half of the depth 6 dB up.
  for (uint32_t i = 0; i < HSimEchoPath::kEntries; ++i)
    path.Write(HSimEchoPath::kGainAddress + 4 * i, i < 128 ? 1024 : 2048);
  const std::vector<uint8_t> out = Applied(path, HSimEchoPath::Kind::B, std::vector<uint8_t>(8, 100));
  EXPECT_EQ(out, (std::vector<uint8_t>{100, 100, 100, 100, 124, 124, 124, 124}));
  // An inverting curve after the gain, the M half untouched.
  for (uint32_t i = 0; i < HSimEchoPath::kEntries; ++i) path.Write(HSimEchoPath::kCurveAddress + 4 * i, 255 - i);
  EXPECT_EQ(Applied(path, HSimEchoPath::Kind::B, {100, 100, 100, 100, 100, 100, 100, 100}),
            (std::vector<uint8_t>{155, 155, 155, 155, 131, 131, 131, 131}));
  EXPECT_EQ(Applied(path, HSimEchoPath::Kind::M, {0, 254}), (std::vector<uint8_t>{0, 254}));
  // Every sample of a longer line, each level its own, takes the curve at
  // the level its gain made (255 - level, at most 254).
  std::vector<uint8_t> line(37), expected(37);
  for (size_t s = 0; s < line.size(); ++s) {
    line[s] = static_cast<uint8_t>(7 * s);
    const int32_t gained = std::min(254, line[s] + (s * 256 / line.size() >= 128 ? 24 : 0));
    expected[s] = static_cast<uint8_t>(std::min(254, 255 - gained));
  }
  EXPECT_EQ(Applied(path, HSimEchoPath::Kind::B, line), expected);
  // A zero entry silences its depth.
  path.Write(HSimEchoPath::kGainAddress, 0);
  EXPECT_EQ(Applied(path, HSimEchoPath::Kind::B, std::vector<uint8_t>(256, 100))[0], 254) << "black, inverted";
}

// The table spreads over the receive window: samples past it keep the
// deepest entry; a window that does not divide by 256 still gives each
// sample the entry its depth falls in; a table written again takes effect.
TEST(SimEchoPath, SamplesPastTheWindowKeepTheDeepestEntryAndARewrittenTableTakesEffect) {
  HSimEchoPath path;
  for (uint32_t i = 0; i < HSimEchoPath::kEntries; ++i)
    path.Write(HSimEchoPath::kGainAddress + 4 * i, i < 128 ? 1024 : 2048);
  std::vector<uint8_t> echo(8, 100);
  path.Apply(HSimEchoPath::Kind::B, echo.data(), 8, 4);
  EXPECT_EQ(echo, (std::vector<uint8_t>{100, 100, 124, 124, 124, 124, 124, 124}));
  // Three samples: depth entries 0, 85 and 170.
  echo.assign(3, 100);
  path.Apply(HSimEchoPath::Kind::B, echo.data(), 3, 3);
  EXPECT_EQ(echo, (std::vector<uint8_t>{100, 100, 124}));
  WriteGain(path, 512, 1024);
  EXPECT_EQ(Applied(path, HSimEchoPath::Kind::B, {100, 100}), (std::vector<uint8_t>{76, 76}));
  EXPECT_EQ(Applied(path, HSimEchoPath::Kind::M, {100, 255}), (std::vector<uint8_t>{100, 254}));
}

// Every sample takes the entry its depth falls in, s x 256 / span, and
// samples past the span the deepest: checked over windows longer, shorter
// and not dividing by the table, one after the other on one path, against
// what each entry makes of each level (read through a window of exactly
// the table's length, where sample e is entry e).
TEST(SimEchoPath, EachSampleTakesTheEntryItsDepthFallsInAtEveryWindow) {
  HSimEchoPath path;
  for (uint32_t i = 0; i < HSimEchoPath::kEntries; ++i) {
    const uint32_t gain = 300 + 37 * (i % 50), curve = 254 - (i * 7 + 3) % 200;
    path.Write(HSimEchoPath::kGainAddress + 4 * i, gain | gain << 16);
    path.Write(HSimEchoPath::kCurveAddress + 4 * i, curve | curve << 16);
  }
  constexpr int32_t kN = HSimEchoPath::kEntries;
  const auto level = [](int32_t s) { return static_cast<uint8_t>((s * 41 + 5) % 255); };
  std::vector<std::vector<uint8_t>> made(256);  // made[v][e]
  for (int32_t v = 0; v < 256; ++v) made[static_cast<size_t>(v)] = Applied(path, HSimEchoPath::Kind::B, std::vector<uint8_t>(kN, static_cast<uint8_t>(v)));
  struct Case {
    int32_t count, span;
  };
  for (const Case& c : {Case{504, 504}, Case{512, 504}, Case{300, 100}, Case{512, 257}, Case{200, 255},
                        Case{504, 512}, Case{40, 1000}, Case{512, 504}}) {
    std::vector<uint8_t> echo(static_cast<size_t>(c.count));
    for (int32_t s = 0; s < c.count; ++s) echo[static_cast<size_t>(s)] = level(s);
    path.Apply(HSimEchoPath::Kind::B, echo.data(), c.count, c.span);
    for (int32_t s = 0; s < c.count; ++s) {
      const int32_t e = std::min(s * kN / c.span, kN - 1);
      ASSERT_EQ(echo[static_cast<size_t>(s)], made[level(s)][static_cast<size_t>(e)])
          << "count " << c.count << ", span " << c.span << ", sample " << s;
    }
  }
}

// Colour lines: a sample keeps its flow while its power times its depth's
// threshold entry reaches the cut, else it is sent still (no velocity, the
// noise floor's power); a table never written (all zeros) passes
// everything; a table written again with the same words is no change to
// the frames.
TEST(SimEchoPath, ColourSamplesKeepTheirFlowWhilePowerTimesTheirThresholdReachesTheCut) {
  constexpr size_t kN = HSimEchoPath::kEntries;
  const auto line = [](uint8_t velocity, uint8_t power) {
    std::vector<uint8_t> l(2 * kN, velocity);
    std::fill(l.begin() + kN, l.end(), power);
    return l;
  };
  HSimEchoPath path;
  std::vector<uint8_t> l = line(0x30, 200);
  path.ApplyFlow(l.data());
  EXPECT_EQ(l, line(0x30, 200)) << "nothing written yet";

  const uint32_t exact = static_cast<uint32_t>(HSimEchoPath::kFlowCut / 200);  // 200 x exact = the cut
  struct Case {
    uint32_t entry;
    uint8_t power;
    bool keeps;
  };
  for (const Case& c : {Case{exact, 200, true}, Case{exact - 1, 200, false}, Case{exact, 199, false},
                        Case{exact / 2, 254, false}, Case{2 * exact, 100, true}, Case{0xFFFFFFFFu, 1, true},
                        Case{2 * exact, 0, false}}) {
    SCOPED_TRACE(testing::Message() << c.entry << " x " << int{c.power});
    for (uint32_t i = 0; i < kN; ++i) path.Write(HSimEchoPath::kFlowThresholdAddress + 4 * i, c.entry);
    l = line(0x30, c.power);
    path.ApplyFlow(l.data());
    EXPECT_EQ(l, c.keeps ? line(0x30, c.power) : line(0x7F, std::min<uint8_t>(c.power, 1)));
  }
  // By depth: the near half sensitive, the far half not.
  for (uint32_t i = 0; i < kN; ++i) path.Write(HSimEchoPath::kFlowThresholdAddress + 4 * i, i < kN / 2 ? exact : exact / 2);
  l = line(0x30, 200);
  path.ApplyFlow(l.data());
  EXPECT_EQ(l[0], 0x30);
  EXPECT_EQ(l[kN / 2 - 1], 0x30);
  EXPECT_EQ(l[kN / 2], 0x7F);
  EXPECT_EQ(l[kN + kN / 2], 1);
  // A zero entry among written ones keeps no flow at its depth.
  path.Write(HSimEchoPath::kFlowThresholdAddress, 0);
  l = line(0x30, 254);
  path.ApplyFlow(l.data());
  EXPECT_EQ(l[0], 0x7F);
  EXPECT_EQ(l[1], 0x30);
  EXPECT_FALSE(path.Write(HSimEchoPath::kFlowThresholdAddress, 0)) << "the same word again";
  EXPECT_TRUE(path.Write(HSimEchoPath::kFlowThresholdAddress, exact));
  EXPECT_FALSE(path.Write(HSimEchoPath::kFlowThresholdAddress + 4 * kN, 5)) << "past the table (the second one)";
}

}  // namespace
