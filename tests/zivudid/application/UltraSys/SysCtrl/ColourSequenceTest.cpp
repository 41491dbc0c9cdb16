// B with colour: the sequence balances B and colour idle slots so that a
// group of B lines and half the colour lines fill a fifteenth of a second,
// and the probe, playing what was written, scans at the frame rate the
// computation reports.
#include <gtest/gtest.h>

#include <vector>

#include "zivudid/application/UltraSys/SysCtrl/HScanSequence.h"
#include "zivudid/application/UltraSys/probedata/PodFixture.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeRegImage.h"
#include "zivudid/component/ultrasys/src/algorithm/HProbeLink.h"
#include "zivudid/peripheral/usb/simprobe/HSimProbe.h"

namespace {

class ColourSequenceTest : public PodFixture {
 protected:
  void SetUp() override {
    PodFixture::SetUp();
    // The linear probe: 30 frames a second, colour null-line base 4, one
    // settling firing before an ensemble.
    WriteProbe("LV-5", Linear(), true);
    ASSERT_FALSE(SelectProbePodSet(5, 0, 0).empty());
    HProbeLink::GetInstance().SetLinkType(0);
    image.Clear();
  }
  void TearDown() override {
    image.Clear();
    PodFixture::TearDown();
  }
  // 128 B lines at interleave 2 (65 entries a group, the last one idle);
  // four colour line groups of two extra firings and an ensemble of 8:
  // 96 colour words a half.
  static HScanSeqInput BColour(double prfKHz) {
    HScanSeqInput in;
    in.mode = 8;
    in.bScanEnd = 127;
    in.lineInterleave = 2;
    in.cLineGroups = 4;
    in.cExtra = 2;
    in.cEnsemble = 8;
    in.cTxLines = 64;
    in.cPrfKHz = prfKHz;
    return in;
  }
  HSimProbe::SequenceTiming Played() {
    std::vector<uint32_t> ctrl(256);
    for (int32_t n = 0; n < 256; ++n) ctrl[static_cast<size_t>(n)] = image.Ctrl(n);
    return HSimProbe::PlaySequence(ctrl.data(), image.ScanRam());
  }

  HFeRegImage image;
};

TEST_F(ColourSequenceTest, TheProbeScansAtTheFrameRateTheBalanceGives) {
  // A = 4000 + 250 ticks. 4 kHz: l = 10000; the B side first takes 249 idle
  // slots (30 frames a second), the colour side 64 (its null-line minimum);
  // the balance moves half of what colour holds beyond the B side,
  // (160 x 10000 - 314 x 4250) / 2 = 132750 ticks, from colour idle (14
  // fewer) to B idle (31 more). 100 kHz: l = 400; colour
  // would need 3235 idle slots, the groups are cut to 2048 slots each and
  // there is nothing left to balance.
  struct Case {
    double prfKHz;
    int32_t l, slots;
    double fps;
    const char* what;
  };
  const Case cases[] = {
      {4.0, 10000, 2 * (65 + 280 + 96 + 50), 4e7 / (4250.0 * (65 + 280) + 10000.0 * (96 + 50)), "balanced"},
      {100.0, 400, 4096, 4e7 / (4250.0 * (65 + 249) + 400.0 * (96 + 1638)), "cut to the table"},
  };
  for (const Case& c : cases) {
    HScanSequence seq(image);
    ASSERT_TRUE(seq.Calc(BColour(c.prfKHz))) << c.what;
    EXPECT_EQ(seq.BEntries(), 130) << c.what;
    EXPECT_EQ(seq.CEntries(), 192) << c.what;
    EXPECT_EQ(seq.PeriodA(), 4250) << c.what;
    EXPECT_EQ(seq.PeriodL(), c.l) << c.what;
    EXPECT_EQ(seq.Slots(), c.slots) << c.what;
    EXPECT_EQ(image.Ctrl(3) & 0xFFFu, static_cast<uint32_t>(c.slots - 1)) << c.what;
    EXPECT_NEAR(image.GetFrameRate(), c.fps, 1e-3) << c.what;
    const HSimProbe::SequenceTiming played = Played();
    EXPECT_EQ(played.slots, c.slots) << c.what;
    EXPECT_EQ(played.bFrames, 2) << "a frame a B group: " << c.what;
    EXPECT_NEAR(played.FramePeriodUs(), 1e6 / image.GetFrameRate(), 0.01) << c.what;
  }
}

TEST_F(ColourSequenceTest, ColourWordsSettleThenFireTheirEnsembleAlongTheLines) {
  HScanSeqInput in = BColour(4.0);
  in.cSteer = 3;
  in.cByte = 1;
  HScanSequence seq(image);
  ASSERT_TRUE(seq.Calc(in));
  const std::vector<uint32_t>& c = seq.StagingB();
  const auto word = [&c](int32_t i) { return c[static_cast<size_t>(HScanSequence::kSeqStart + i)]; };
  // Group 1 of the first half: a settling firing on each of its 8 lines
  // (every second line from line 1; the first opens the colour frame),
  // then two ensemble rounds over the same lines with the round in bit 7;
  // the sub-line index is the line's place in the group.
  EXPECT_EQ(word(0), 0x8000u + 0x70 + 14);
  EXPECT_EQ(word(1), (2u << 24) + (1u << 16) + 0x70 + 14);
  EXPECT_EQ(word(8), 0x20u + 14);
  EXPECT_EQ(word(16 + 7), (14u << 24) + (7u << 16) + 0x20 + 0x80 + 14);
  // Group 2 moves 16 lines on; the second half sits one line to the side
  // of the first and opens its own frame.
  EXPECT_EQ(word(24) >> 24, 16u);
  EXPECT_EQ(word(96), 0x8000u + 0x70 + 14 + (1u << 24));
  EXPECT_EQ(word(96) >> 24, 1u);
  EXPECT_EQ(word(0) >> 24, 0u);

  // The service switch aims every firing at the middle line.
  in.apTest = 1;
  ASSERT_TRUE(seq.Calc(in));
  for (int32_t i = 0; i < seq.CEntries(); ++i) ASSERT_EQ(word(i) >> 24, 31u) << i;
}

TEST_F(ColourSequenceTest, TablesThatWouldOverrunAndMissingPrfs) {
  // Forty colour line groups of ensemble 16 ask for 3840 colour words:
  // the table keeps the 2048 that fit, the sequence the scan RAM's 2048
  // words, and the length register the slots those words hold.
  HScanSeqInput in = BColour(4.0);
  in.cLineGroups = 40;
  in.cEnsemble = 16;
  HScanSequence seq(image);
  ASSERT_TRUE(seq.Calc(in));
  EXPECT_EQ(seq.CEntries(), 2048);
  EXPECT_LE(seq.Slots(), 4096);
  EXPECT_NE(image.ScanRam()[8191], 0u) << "the scan RAM is full";
  EXPECT_EQ(Played().slots, seq.Slots());
  int32_t held = 0;
  for (int32_t i = HScanSequence::kSeqStart; i < HScanSequence::kFrameWords; ++i) {
    const uint32_t w = image.ScanRam()[i];
    held += (w >> 4 & 7) == 4 ? static_cast<int32_t>(w >> 24) + 1 : 1;
  }
  EXPECT_EQ(held, seq.Slots());

  // Without a colour PRF there is no colour period to fire by: no
  // sequence, rather than the B-with-colour one of before.
  EXPECT_TRUE(seq.Calc(BColour(0.0)));
  EXPECT_EQ(seq.Slots(), 0);
  EXPECT_EQ(image.Ctrl(3) & 0xFFFu, 0xFFFu);
}

}  // namespace
