// Which staged frames the scan sequence hands to the simulated IO as its
// one-dimensional scan frame, by scan mode, and that it never hands over a
// frame before the first or after the last, nor more than the store holds.
#include <gtest/gtest.h>

#include <vector>

#include "zivudid/application/UltraSys/SysCtrl/HMemSimIO.h"
#include "zivudid/application/UltraSys/SysCtrl/HScanSequence.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeRegImage.h"

namespace {

constexpr size_t kFrame = HScanSequence::kFrameWords;
// Left in the store where nothing is handed over.
const std::vector<uint32_t> kMarker = {1, 2, 3};

// A sequence in the given mode whose build is refused (no line step, no
// PRF): the mode stands and the frame count stays at its start, 1.
void Refused(HScanSequence& seq, int32_t mode, int32_t mFrames = 0) {
  HScanSeqInput in;
  in.mode = mode;
  in.bLineStep = 0;
  in.mFrameCount = mFrames;
  seq.Calc(in);
  ASSERT_EQ(seq.Mode(), mode);
}

TEST(ScanFrameTest, SetupScanHandsOverTheFramesOfTheMode) {
  struct Case {
    int32_t mode, mFrames, first, count;
    size_t words;  // 3: nothing handed over, 0: dropped as too large
  };
  const Case cases[] = {
      {1, 0, 0, 1, kFrame},     {1, 0, 0, 2, 2 * kFrame}, {1, 0, 0, 0, 3},  {1, 0, 0, 3, 0},
      {5, 0, 0, 1, kFrame},     {9, 1, 0, 1, kFrame},     {9, 1, 0, 0, 3},  {9, 2, 0, 1, 3},
      {7, 0, 0, 2, kFrame},     {7, 0, 0, 0, 3},          {0, 0, 0, 1, 3},  {1, 0, 2, 2, 3},
  };
  HFeRegImage image;
  for (const Case& c : cases) {
    HScanSequence seq(image);
    Refused(seq, c.mode, c.mFrames);
    HMemSimIO::GetInstance().Store1DScanFrame(kMarker.data(), kMarker.size());
    seq.SetupScan(c.first, c.count);
    EXPECT_EQ(HMemSimIO::GetInstance().ScanFrame1D().size(), c.words)
        << "mode " << c.mode << " frames " << c.first << "+" << c.count << " M " << c.mFrames;
  }
}

TEST(ScanFrameTest, TheFrameHandedOverIsTheStagedOne) {
  HFeRegImage image;
  HScanSequence seq(image);
  HScanSeqInput in;
  in.mode = 5;
  in.zivudidZone = 2;
  EXPECT_FALSE(seq.Calc(in)) << "no PRF";
  HMemSimIO::GetInstance().Store1DScanFrame(kMarker.data(), kMarker.size());
  seq.SetupScan(0, 3);
  EXPECT_TRUE(HMemSimIO::GetInstance().ScanFrame1D().empty()) << "three frames are more than the store holds";
  // Mode 7 hands over the last frame alone: the Zivudid frame C.
  in.mode = 7;
  seq.Calc(in);
  seq.SetupScan(0, 3);
  const std::vector<uint32_t>& f = HMemSimIO::GetInstance().ScanFrame1D();
  ASSERT_EQ(f.size(), kFrame);
  EXPECT_EQ(f[HScanSequence::kSeqStart], 2u * 2 + 0x30) << "the Zivudid line word";
}

TEST(ScanFrameTest, AfterABuildTheFrameCountIsZeroAndNothingIsHandedOver) {
  HFeRegImage image;
  HScanSequence seq(image);
  Refused(seq, 1);
  HMemSimIO::GetInstance().Store1DScanFrame(kMarker.data(), kMarker.size());
  seq.CalcFrameRateSetup();
  EXPECT_EQ(HMemSimIO::GetInstance().ScanFrame1D().size(), kFrame) << "one frame before any build";
  HScanSeqInput in;
  in.mode = 10;  // builds an empty sequence
  ASSERT_TRUE(seq.Calc(in));
  HMemSimIO::GetInstance().Store1DScanFrame(kMarker.data(), kMarker.size());
  seq.CalcFrameRateSetup();
  seq.CalcFrameRate();
  EXPECT_EQ(HMemSimIO::GetInstance().ScanFrame1D(), kMarker);
}

}  // namespace
