// The B enhancement in the whole running program on the simulated convex
// probe, with the shipped configuration that names the enhancement library:
// its function (the "Purvel" soft key's) steps the level round 0..3; while
// it is on, every B frame the display cine keeps is the library's
// enhancement of the frame as acquired (and the library's result is the
// in-process enhancer's at the level's gain); off, the frames are kept
// byte for byte as acquired.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "AppFixture.h"
#include "zivudid/application/UltraSys/Image/Algm/HBEnhanceProcessor.h"
#include "zivudid/application/UltraSys/Image/Algm/HBImgEnhAlgm.h"
#include "zivudid/application/UltraSys/Para/HBDspPara.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealCineDevice.h"
#include "zivudid/peripheral/usb/libusb/HUsbTransport.h"
#include "zivudid/peripheral/usb/simprobe/HSimProbe.h"

namespace {

constexpr int32_t kEnhanceFunction = 53377;
constexpr size_t kHeader = 32, kLine = 512;

class EnhanceLive : public AppFixture {
 protected:
  EnhanceLive() : AppFixture(WithProbeDataAndProgramFolder) {}
  void SetUp() override {
    Pump();
    ASSERT_EQ(Mode(), 0x1101) << "B imaging";
  }
  static int32_t Level() {
    HObject asker;
    return static_cast<int32_t>(asker.SendMail(HBImgEnhance::kObjectId, HBImgEnhance::kMailId, 9, 0));
  }
  static HBeImgRecord Record() {
    HBeImgParamLock lock(HBeImgParam::GetInstance());
    return *HBeImgParam::GetInstance()->GetRecord(0);
  }
  // The display cine's newest B frame and the acquired frame it was made
  // from (the one with its header), each from the header on.
  struct Pair {
    std::vector<uint8_t> shown, acquired;
  };
  static Pair NewestPair(int32_t imageId) {
    Pair p;
    {
      HCineMemoryAccess cine(CINE_KIND_2D, 0);
      if (!cine || cine->GetFrameCount() == 0) return p;
      p.shown.resize(static_cast<size_t>(cine->GetFrameSize()));
      if (!cine->ReadFrame(p.shown.data(), cine->GetFrameSize(), cine->GetLastIndex())) p.shown.clear();
    }
    HCineMemoryAccess acquisition(CINE_KIND_PRE_2D, imageId);
    if (p.shown.empty() || !acquisition) return p;
    std::vector<uint8_t> frame(static_cast<size_t>(acquisition->GetFrameSize()));
    for (int32_t i = acquisition->GetLastIndex(), n = 0; i >= 0 && n < acquisition->GetFrameCount(); --i, ++n)
      if (acquisition->ReadFrame(frame.data(), acquisition->GetFrameSize(), i) &&
          std::memcmp(frame.data(), p.shown.data(), kHeader) == 0) {
        p.acquired = frame;
        break;
      }
    return p;
  }
  // New frames, then frozen, so that the cines stand still while read.
  // They are counted as the probe's frames the engine took: the cine's own
  // count stops at its length, which a loaded machine's run reached.
  Pair FrozenPair() {
    auto* probe = dynamic_cast<HSimProbe*>(GetUsbTransport());
    EXPECT_NE(probe, nullptr);
    if (!probe) return {};
    const uint32_t before = probe->FramesRead();
    EXPECT_TRUE(Eventually([&] { return probe->FramesRead() > before + 2 && StoredFrames(CINE_KIND_2D) > 0; }))
        << "no frames come";
    ToggleFreeze();
    EXPECT_TRUE(Eventually(Frozen));
    Pair p = NewestPair(Record().imageId);
    ToggleFreeze();
    EXPECT_TRUE(Eventually([] { return !Frozen(); }));
    return p;
  }
};

TEST_F(EnhanceLive, TheFunctionStepsTheLevelAndTheKeptFramesFollowIt) {
  ASSERT_GT(HBEnhanceAlgmDll::LiveInstances(), 0) << "the configured library is not bound";
  ASSERT_EQ(Level(), 0) << "the presets start with the enhancement off";
  const HBeImgRecord R0 = Record();
  EXPECT_EQ(R0.enhanceBlock[ENH_BLOCK_ENABLED], 0);
  const int32_t n = R0.lineRange.last - R0.lineRange.first + 1;
  const int32_t samples = R0.bSamplesPerLine;
  ASSERT_GT(n, 8);

  // Off: kept as acquired, byte for byte.
  Pair off = FrozenPair();
  ASSERT_FALSE(off.acquired.empty()) << "the shown frame's acquired frame is gone";
  EXPECT_EQ(std::memcmp(off.shown.data() + kHeader, off.acquired.data() + kHeader, static_cast<size_t>(n) * kLine), 0);

  PostUiInput(kEnhanceFunction, UI_INC_DEC, 1);
  ASSERT_TRUE(Eventually([] { return Level() == 1; })) << "the function did not step the level";
  EXPECT_EQ(Record().enhanceBlock[ENH_BLOCK_ENABLED], 1);
  Pair on = FrozenPair();
  ASSERT_FALSE(on.acquired.empty());
  // The reference road: the library through a processor of the test's own.
  const HBeImgRecord R1 = Record();
  std::vector<uint8_t> want(on.acquired.begin() + kHeader, on.acquired.begin() + kHeader + n * kLine);
  HBEnhanceProcessor reference;
  ASSERT_TRUE(reference.HasLibrary());
  reference.EnhanceFrame(want.data(), want.data(), n, 0, samples - 1, static_cast<int32_t>(kLine),
                         R1.enhanceBlock.data());
  EXPECT_EQ(std::memcmp(on.shown.data() + kHeader, want.data(), want.size()), 0) << "not the library's enhancement";
  EXPECT_NE(std::memcmp(on.shown.data() + kHeader, on.acquired.data() + kHeader, want.size()), 0)
      << "the enhancement changed nothing";
  // The library is the in-process enhancer at the level's gain, over the
  // columns it takes (a multiple of 4) and the lines (a multiple of 2).
  const int32_t d = samples / 4 * 4, lines = n / 2 * 2;
  std::vector<uint8_t> packed(static_cast<size_t>(d) * static_cast<size_t>(lines));
  for (int32_t l = 0; l < lines; ++l)
    std::memcpy(packed.data() + static_cast<size_t>(l * d), on.acquired.data() + kHeader + l * kLine,
                static_cast<size_t>(d));
  HBImgEnhPara para;
  para.addGradGain = 3.0;
  std::vector<uint8_t> gray(ENH_MAP_BYTES), grad(ENH_MAP_BYTES), enhanced(packed.size());
  CalcEnhGrayMap(para.grayMapGain, gray.data());
  CalcEnhAddGradMap(para.addGradGain, grad.data());
  HBImgEnhAlgm algm;
  ASSERT_TRUE(algm.SetPara(&para, lines, d) && algm.AllocateBuffer() && algm.SetGrayMap(gray.data()) &&
              algm.SetAddGradMap(grad.data()) && algm.SetInput(packed.data()) && algm.EnhanceMain() &&
              algm.GetOutput(enhanced.data()));
  ASSERT_EQ(lines, n) << "an odd line count: the library padded it";
  for (int32_t l = 0; l < lines; ++l) {
    EXPECT_EQ(std::memcmp(on.shown.data() + kHeader + l * kLine, enhanced.data() + static_cast<size_t>(l * d),
                          static_cast<size_t>(d)),
              0)
        << "line " << l;
  }

  // Round through 2 and 3 back to off.
  for (int32_t want = 2; want <= 4; ++want) {
    PostUiInput(kEnhanceFunction, UI_INC_DEC, 1);
    ASSERT_TRUE(Eventually([&] { return Level() == want % 4; })) << "level " << want % 4;
  }
  EXPECT_EQ(Record().enhanceBlock[ENH_BLOCK_ENABLED], 0);
  Pair again = FrozenPair();
  ASSERT_FALSE(again.acquired.empty());
  EXPECT_EQ(std::memcmp(again.shown.data() + kHeader, again.acquired.data() + kHeader, static_cast<size_t>(n) * kLine),
            0)
      << "off is not byte-identical";
}

// In the contrast display the contrast page's "Purvel" sets the library's
// level for the contrast picture while B's stays off; back in B the frames
// are kept as acquired again.
TEST_F(EnhanceLive, InContrastTheLibraryTakesTheContrastEnhancement) {
  constexpr int32_t kContrastKey = 53514, kContrastEnhanceFunction = 53655;
  const auto contrastLevel = [] {
    HObject asker;
    return asker.SendMail(HContrastHemoImgEnhance::kObjectId, HContrastHemoImgEnhance::kMailId, 9, 0);
  };
  PostUiInput(kContrastKey, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([] { return Mode() == 0x9001; }));
  ASSERT_EQ(contrastLevel(), 0) << "the fallback row's";
  PostUiInput(kContrastEnhanceFunction, UI_INC_DEC, 2);
  ASSERT_TRUE(Eventually([&] { return contrastLevel() == 2; })) << "the contrast page's key sets nothing";
  EXPECT_EQ(Level(), 0) << "B's level moved";
  const HBeImgRecord R = Record();
  EXPECT_EQ(R.enhanceBlock[ENH_BLOCK_ENABLED], 1);
  EXPECT_EQ(R.enhanceBlock[ENH_BLOCK_LEVEL], 2);
  const int32_t n = R.lineRange.last - R.lineRange.first + 1;
  Pair on = FrozenPair();
  ASSERT_FALSE(on.acquired.empty()) << "the shown frame's acquired frame is gone";
  EXPECT_NE(std::memcmp(on.shown.data() + kHeader, on.acquired.data() + kHeader, static_cast<size_t>(n) * kLine), 0)
      << "the contrast picture is not enhanced";

  PostUiInput(kContrastKey, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([] { return Mode() == 0x1101; }));
  EXPECT_TRUE(Eventually([] { return Record().enhanceBlock[ENH_BLOCK_ENABLED] == 0; })) << "B takes the contrast level";
  Pair off = FrozenPair();
  ASSERT_FALSE(off.acquired.empty());
  EXPECT_EQ(std::memcmp(off.shown.data() + kHeader, off.acquired.data() + kHeader, static_cast<size_t>(n) * kLine), 0)
      << "B's frames are not kept as acquired";
}

}  // namespace
