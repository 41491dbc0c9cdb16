// The front end's control registers against the simulated probe: block
// writes, the analog front-end chip's serial words, the run mode and the
// control-word fields of the register image.
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "support/SimUsbProbeSession.h"
#include "zivudid/application/UltraSys/FeCtrl/HFeCtrlParams.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeRegImage.h"

namespace {

// The probe's address of each block of the register image.
constexpr uint32_t kBlockAddress[HFeRegImage::kBlocks] = {
    0x00000, 0x08000, 0x08800, 0x08400, 0x09000, 0x09400, 0x09800, 0x0A800, 0x0AC00, 0x0B000, 0x0B800,
    0x0D800, 0x0C000, 0x0D000, 0x0D400, 0x0DC00, 0x0DE00, 0x0E000, 0x0E400, 0x0E800, 0x0EC00, 0x0F000,
    0x0F400, 0x10000, 0x11000, 0x0F800, 0x0FC00, 0x11400, 0x12000, 0x13000, 0x13400, 0x1D400};

class FeCtrlTest : public ::testing::Test, public SimUsbProbeSession {
 protected:
  FeCtrlTest() : SimUsbProbeSession(HSimProbeConfig{}) {
    EXPECT_TRUE(opened);
    GetFeRegImage().Clear();
    fe.Init();
    logStart = sim.WriteLog().size();
  }
  ~FeCtrlTest() override { GetFeRegImage().Clear(); }
  // What the probe received since the fixture was set up.
  std::vector<HSimProbe::RegisterWrite> Writes() {
    std::vector<HSimProbe::RegisterWrite> log = sim.WriteLog();
    return {log.begin() + static_cast<std::ptrdiff_t>(logStart), log.end()};
  }
  std::vector<uint32_t> AfeWords() { return AfeWordsSince(logStart); }
  HFeCtrlParams& fe = HFeCtrlParams::GetInstance();
  size_t logStart = 0;
};

TEST_F(FeCtrlTest, WriteAllSendsEveryBlockInItsOrderWholeAndClearsOnlyTheComputedFlags) {
  HFeRegImage& image = GetFeRegImage();
  image.GetBlock(3).source[0] = 0xC0FFEE;  // block 1's write carries block 3's first 176 words
  for (int32_t n = 0; n < HFeRegImage::kBlocks; ++n) image.MarkDirty(n);
  ASSERT_TRUE(fe.WriteAll());
  std::vector<HSimProbe::RegisterWrite> log = Writes();
  ASSERT_EQ(log.size() * 4, 116736u) << "blocks 0 to 30, dirty or not";
  size_t at = 0;
  for (int32_t n = 0; n <= 30; ++n) {
    EXPECT_EQ(log[at].address, kBlockAddress[n]) << "block " << n;
    if (n == 1) {
      EXPECT_EQ(log[at + 4].value, 800u) << "control word 4 after Init";
      EXPECT_EQ(log[at + 80].value, 0xC0FFEEu);
    }
    at += image.GetBlock(n).words;
  }
  for (int32_t n = 0; n < HFeRegImage::kBlocks; ++n) {
    const bool kept = (n >= 13 && n <= 16) || n == 20 || (n >= 23 && n <= 28) || n == 31;
    EXPECT_EQ(image.GetBlock(n).dirty, kept ? 1 : 0) << n;
  }
  // Block 31 goes out only when control word 18 bit 14 asks for it.
  image.SetCtrlField(18, 14, 1, 1);
  logStart = sim.WriteLog().size();
  ASSERT_TRUE(fe.WriteAll());
  log = Writes();
  ASSERT_EQ(log.size() * 4, 116736u + 4096u);
  EXPECT_EQ(log[log.size() - 1024].address, 0x1D400u);
}

TEST_F(FeCtrlTest, AFailedWriteIsCarriedUp) {
  sim.SetPlugged(false);
  EXPECT_FALSE(fe.WriteAll());
}

TEST_F(FeCtrlTest, FrontEndChipWordsGoOutInTheirOrder) {
  ASSERT_TRUE(fe.AfeSuspend());
  ASSERT_TRUE(fe.AfeResume());
  ASSERT_TRUE(fe.ProgramAfe(1, 2, 0x0A, 4, 5, 6, 3, 8, 9));
  const std::vector<uint32_t> want = {0x0802, 0xFF01, 0x0800, 0xFF01, 0x1106, 0xFF01, 0x0FA0, 0xFF01,
                                      0x2B04, 0xFF01, 0x120D, 0xFF01, 0x1026, 0xFF01, 0x14C0, 0xFF01,
                                      0x1580, 0xFF01, 0x210A, 0xFF01};
  EXPECT_EQ(AfeWords(), want);
}

TEST_F(FeCtrlTest, RunModesWriteRegisterFifteenAndAStopTakesNoWaitTheProbeDoesNotDeclare) {
  struct Case {
    int32_t mode;
    uint32_t word18;  // bits 4:2 = 4 ask for the short stop
    int32_t runFlag;
    bool running;
  };
  for (const Case& c : {Case{1, 0, 1, true}, Case{0, 0, 0, false}, Case{2, 0, 1, true}, Case{0, 4u << 2, 0, false},
                        Case{1, 0, 1, true}, Case{7, 0, 1, false}}) {
    GetFeRegImage().SetCtrl(18, c.word18);
    const int64_t before = clock->NowMs();
    ASSERT_TRUE(fe.SetRunMode(c.mode)) << c.mode;
    EXPECT_EQ(fe.GetRunFlag(), c.runFlag) << c.mode;
    EXPECT_EQ(sim.IsRunning(), c.running) << c.mode;
    EXPECT_EQ(Writes().back().address, 0x1FC3Cu);
    // The simulated probe stops at once and takes writes without the
    // pause a real controller gets: no time passes on this thread.
    EXPECT_EQ(clock->NowMs() - before, 0) << c.mode;
  }
}

// A probe that declares a settle time after a stop gets exactly that wait,
// and only after a stop.
class FeCtrlSettleTest : public ::testing::Test, public SimUsbProbeSession {
 protected:
  FeCtrlSettleTest() : SimUsbProbeSession(Config()) { EXPECT_TRUE(opened); }
  static HSimProbeConfig Config() {
    HSimProbeConfig config;
    config.stopSettleMs = 7;
    return config;
  }
  HFeCtrlParams& fe = HFeCtrlParams::GetInstance();
};

TEST_F(FeCtrlSettleTest, AStopWaitsTheProbesDeclaredSettleTime) {
  for (const auto& [mode, waitMs] : {std::pair{1, 0}, std::pair{0, 7}, std::pair{2, 0}, std::pair{0, 7}}) {
    const int64_t before = clock->NowMs();
    ASSERT_TRUE(fe.SetRunMode(mode)) << mode;
    EXPECT_EQ(clock->NowMs() - before, waitMs) << mode;
  }
  // A stop without the settle (the caller starts again at once) waits not.
  const int64_t before = clock->NowMs();
  ASSERT_TRUE(fe.SetRunMode(0, false));
  EXPECT_EQ(clock->NowMs() - before, 0);
}

TEST_F(FeCtrlTest, FieldSettersKeepTheOtherBitsAndMarkOnlyWhereTheyShould) {
  using Setter = void (HFeCtrlParams::*)(uint32_t);
  struct Case {
    Setter set;
    uint32_t value;
    int32_t word;
    uint32_t expect;  // over a word of all ones
    bool marks;
  };
  const Case cases[] = {
      {&HFeCtrlParams::SetCtrl0Byte, 0x1234, 0, 0xFFFFFF34, true},
      {&HFeCtrlParams::SetCtrl5Field, 0, 5, 0xFFFFF000, true},
      {&HFeCtrlParams::SetCtrl12Bit16, 2, 12, 0xFFFEFFFF, true},  // only the lowest bit counts
      {&HFeCtrlParams::SetSumCutOff, 0x15, 12, 0xF5FFFFFF, true},
      {&HFeCtrlParams::SetBCutbits, 0x13, 14, 0xFFE7FFFF, true},  // 3 in bits 20:17
      {&HFeCtrlParams::SetBSsrSpan, 0, 14, 0xFFFE003F, true},
      {&HFeCtrlParams::SetDSsrCount, 1, 16, 0xFFFFFFC1, true},
      {&HFeCtrlParams::SetCtrlWord17, 0x5A5A5A5A, 17, 0x5A5A5A5A, true},
      {&HFeCtrlParams::SetPwGateHigh, 0x1234, 44, 0x1234FFFF, false},
      {&HFeCtrlParams::SetCNdrThre2, 7, 48, 7, false},
  };
  HFeRegImage& image = GetFeRegImage();
  for (const Case& c : cases) {
    image.SetCtrl(c.word, 0xFFFFFFFF);
    image.GetBlock(1).dirty = 0;
    std::invoke(c.set, HFeCtrlParams::GetInstance(), c.value);
    EXPECT_EQ(image.Ctrl(c.word), c.expect) << "word " << c.word;
    EXPECT_EQ(image.GetBlock(1).dirty, c.marks ? 1 : 0) << "word " << c.word;
  }
  // Nine halves over words 62 to 66, then bit 16 of word 66 cleared.
  image.SetCtrl(66, 0xFFFFFFFF);
  const uint16_t sup[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  fe.SetBGSup(sup);
  EXPECT_EQ(image.Ctrl(62), 0x00020001u);
  EXPECT_EQ(image.Ctrl(65), 0x00080007u);
  EXPECT_EQ(image.Ctrl(66), 0xFFFE0009u);
  // Init sets its two fields and keeps the rest.
  image.SetCtrl(4, 0xFFFFFFFF);
  image.SetCtrl(9, 0);
  fe.Init();
  EXPECT_EQ(image.Ctrl(4), 0xFFFFF320u);
  EXPECT_EQ(image.Ctrl(9), 800u);
  EXPECT_EQ(fe.GetRegImage(0), &image);
  EXPECT_EQ(fe.GetRegImage(1), nullptr);
}

}  // namespace

namespace {

TEST(FeRegImage, ANewImageHasItsBlockTableAndDefaults) {
  HFeRegImage image;
  for (int32_t n = 0; n < HFeRegImage::kBlocks; ++n) {
    EXPECT_EQ(image.GetBlock(n).address, kBlockAddress[n]) << n;
    EXPECT_EQ(image.GetBlock(n).dirty, 0) << n;
  }
  // Block 1's 256 words run on into block 3's table.
  EXPECT_EQ(image.GetBlock(1).source + HFeRegImage::kControlWords, image.GetBlock(3).source);
  EXPECT_EQ(image.GetBlock(31).words, 1024);
  EXPECT_EQ(image.GetSoundSpeed(), 1540);
  EXPECT_FLOAT_EQ(image.GetFrameRate(), 8.0f);
}

TEST(FeRegImage, ScanParametersLandInTheirControlWordBits) {
  HFeRegImage image;
  struct Mode {
    int32_t code;
    uint32_t cls;
  };
  for (const Mode& m : {Mode{0, 0}, Mode{1, 1}, Mode{5, 4}, Mode{7, 4}, Mode{8, 3}, Mode{9, 2}, Mode{3, 0}}) {
    image.SetCtrl(18, 0xFFFFFFFF);
    image.SetScanMode(m.code);
    EXPECT_EQ(image.Ctrl(18), 0xFFFFFFE3u | m.cls << 2) << m.code;
  }
  image.SetCtrl(11, 0);
  image.SetCEmitFocus(0x1234);
  image.SetPwGate(10.0f);  // 10 mm at 1540 m/s: 1038.96 ticks of the round trip
  EXPECT_EQ(image.Ctrl(11), 1039u << 16 | 0x1234);
  const int32_t angles[2] = {-5, 7};
  image.SetPwAngles(angles);
  EXPECT_EQ(image.Ctrl(41), 7u << 16 | 5u);
  image.SetCEnsemble(8);
  image.SetCExtraCount(3);
  image.SetColourControlFlag(1);
  EXPECT_EQ(image.Ctrl(45), 0x347u);
  EXPECT_EQ(image.GetColourFlagBit6(), 1);
  EXPECT_EQ(image.GetColourFlagBit4(), 0);
  image.SetNullScanBeforeD(2.5f);
  EXPECT_EQ(image.GetNullScanBeforeD(), 3);
}

}  // namespace
