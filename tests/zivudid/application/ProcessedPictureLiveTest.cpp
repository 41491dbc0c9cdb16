// The processed B picture as the user sees it on the screen, in the whole
// running program: the compound of the steered frames on the simulated
// linear probe, and the enhanced picture on the convex probe with the
// shipped configuration that names the enhancement library. The probe sends
// the same echoes in every frame, so that the frozen picture is the same in
// every run; each is compared with its committed frame and with the picture
// the same echoes give unprocessed, which comes back whole when it is off.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "LiveDisplayFixture.h"
#include "support/GoldenFrame.h"
#include "support/ImageArea.h"
#include "support/StillFrame.h"
#include "zivudid/application/UltraSys/Image/Algm/HBEnhanceProcessor.h"
#include "zivudid/application/UltraSys/Para/HBDspPara.h"
#include "zivudid/peripheral/usb/libusb/HUsbTransport.h"
#include "zivudid/peripheral/usb/simprobe/HSimProbe.h"

namespace {

constexpr int32_t kCompoundFunction = 53492, kEnhanceFunction = 53377;

class ProcessedPicture : public LiveDisplayFixture {
 protected:
  explicit ProcessedPicture(void (*prepare)(const TempRoot&)) : LiveDisplayFixture(prepare) {}
  ~ProcessedPicture() override { unsetenv("HALCYRA_SIM_PROBE"); }
  void SetUp() override {
    ExpectBImaging(rect);
    probe = dynamic_cast<HSimProbe*>(GetUsbTransport());
    ASSERT_NE(probe, nullptr);
    probe->SetStillFrames(true);
  }
  static int32_t Value(int32_t object, int32_t mail) {
    HObject asker;
    return static_cast<int32_t>(asker.SendMail(object, mail, 9, 0));
  }
  static int64_t Rendered() { return HImgDisplayRenderer::GetInstance()->RenderedCount(); }
  // The B picture on the screen, frozen once a second of the probe's frames
  // and the pictures drawn from them came, and live again after it is read.
  // The top rows, where the lines' first samples carry the probe's frame
  // stamps and the enhancement spreads them, are left out: they differ from
  // run to run.
  std::vector<uint32_t> FrozenPicture() {
    const uint32_t frames = probe->FramesRead();
    const int64_t drawn = Rendered();
    EXPECT_TRUE(Eventually([&] { return probe->FramesRead() > frames + 30 && Rendered() > drawn + 30; }))
        << "no pictures come";
    ToggleFreeze();
    EXPECT_TRUE(Eventually(Frozen));
    // The frozen frame as it stands: the 2-D thread draws it in its own time.
    const auto shown = [&] {
      const std::vector<uint32_t> layer = ScreenArea::Layer();
      const int32_t pitch = GetDisplayDevice(0)->GetWidth();
      std::vector<uint32_t> pixels;
      for (int32_t y = rect.top + kStampRows; y < rect.bottom; ++y)
        for (int32_t x = rect.left; x < rect.right; ++x) pixels.push_back(layer[static_cast<size_t>(y) * pitch + x]);
      return pixels;
    };
    StillFrame still;
    EXPECT_TRUE(Eventually([&] { return still.Stands(shown()); })) << "the frozen picture never stands";
    const std::vector<uint32_t> out = still.Frame();
    ToggleFreeze();
    EXPECT_TRUE(Eventually([] { return !Frozen(); }));
    return out;
  }
  // Pixels whose grey differs by more than a step between two pictures.
  static int64_t Changed(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    int64_t n = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
      n += std::abs(static_cast<int32_t>(a[i] & 0xFF) - static_cast<int32_t>(b[i] & 0xFF)) > 1;
    return n;
  }
  // Runs the function until value answers want; the golden of the picture
  // then, which differs from the plain one over much of the picture.
  // tolerance and spare: as the golden frame takes them.
  void ExpectProcessedPicture(int32_t function, int32_t object, int32_t mail, int32_t want, const char* golden,
                              int32_t tolerance, int64_t spare) {
    ASSERT_EQ(Value(object, mail), 0) << "the presets start with it off";
    const std::vector<uint32_t> plain = FrozenPicture();
    ASSERT_FALSE(plain.empty());
    PostUiInput(function, UI_INC_DEC, 1);
    ASSERT_TRUE(Eventually([&] { return Value(object, mail) == want; })) << "the function did not turn it on";
    const std::vector<uint32_t> processed = FrozenPicture();
    ASSERT_EQ(processed.size(), plain.size());
    EXPECT_GT(Changed(plain, processed), static_cast<int64_t>(plain.size() / 10)) << "the picture stayed as it was";
    ExpectGoldenFrame(AppGoldenPath(golden), processed, rect.Width(), rect.Height() - kStampRows, tolerance, spare);
    // Off again, the same echoes give the unprocessed picture, every byte.
    PostUiInput(function, UI_INC_DEC, -1);
    ASSERT_TRUE(Eventually([&] { return Value(object, mail) == 0; })) << "the function did not turn it off";
    const std::vector<uint32_t> off = FrozenPicture();
    EXPECT_EQ(Changed(plain, off), 0) << "off, the picture is not the plain one";
    EXPECT_TRUE(off == plain) << "off, the picture differs by a step somewhere";
  }
  static constexpr int32_t kStampRows = 60;
  HViewRect rect;
  HSimProbe* probe = nullptr;
};

class CompoundedPicture : public ProcessedPicture {
 protected:
  CompoundedPicture() : ProcessedPicture(WithLinearProbe) {}
};

class EnhancedPicture : public ProcessedPicture {
 protected:
  EnhancedPicture() : ProcessedPicture(WithProbeDataAndProgramFolder) {}
};

// Turned on while scanning, the probe's first steered sub-frames may repeat
// an angle before the last one comes: the picture is the same whatever
// order they came in.
TEST_F(CompoundedPicture, TheSteeredFramesCompoundedStandOnTheScreen) {
  ExpectProcessedPicture(kCompoundFunction, HBFrameComp::kObjectId, HBFrameComp::kMailId, 1, "b_compounded.png", 0, 0);
}

TEST_F(EnhancedPicture, TheEnhancedPictureStandsOnTheScreen) {
  ASSERT_GT(HBEnhanceAlgmDll::LiveInstances(), 0) << "the configured library is not bound";
  // The enhancement's structure threshold is the frame's mean gradient, which
  // the frame stamps move: a grey step anywhere, and a few spots more.
  const int64_t spare = static_cast<int64_t>(rect.Width()) * (rect.Height() - kStampRows) / 100;
  ExpectProcessedPicture(kEnhanceFunction, HBImgEnhance::kObjectId, HBImgEnhance::kMailId, 1, "b_enhanced.png", 1,
                         spare);
}

}  // namespace
