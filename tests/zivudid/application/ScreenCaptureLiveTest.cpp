// The screen capture of the running program, as a full-screen save, the
// cine export and the digital video print take it: the ultrasound picture
// lies on the display's main layer beneath the drawn screen and must show
// in the capture where the user sees it.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "LiveDisplayFixture.h"
#include "support/ImageArea.h"
#include "zivudid/application/periapp/driver/HVideoPrintApp.h"
#include "zivudid/application/periapp/player/HCineExport.h"
#include "zivudid/component/ultrasys/src/algorithm/HImgDisplayRenderer.h"
#include "zivudid/framework/simulator/HDisplayDevice.h"

namespace {

class ScreenCaptureLive : public LiveDisplayFixture {
 protected:
  ScreenCaptureLive() : LiveDisplayFixture(AppFixture::WithProbeData) {}
  void SetUp() override { ExpectBImaging(rect); }
  // Pixels of the B picture's rectangle that are not near black.
  int64_t LitInPicture(const uint32_t* pixels, int32_t width) const {
    int64_t lit = 0;
    for (int32_t y = rect.top; y < rect.bottom; ++y)
      for (int32_t x = rect.left; x < rect.right; ++x) {
        const uint32_t p = pixels[static_cast<size_t>(y) * width + x];
        lit += ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) > 3 * 24;
      }
    return lit;
  }
  // The B picture's lit pixels on the main layer, once a few more pictures
  // came.
  int64_t LitOnLayer() {
    const int64_t drawn = HImgDisplayRenderer::GetInstance()->RenderedCount();
    EXPECT_TRUE(Eventually([&] { return HImgDisplayRenderer::GetInstance()->RenderedCount() > drawn + 3; }));
    return LitInPicture(ScreenArea::Layer().data(), GetDisplayDevice(0)->GetWidth());
  }
  int64_t Area() const { return int64_t(rect.Width()) * rect.Height(); }
  HViewRect rect{};
};

// The program's own video print service reads the screen through its
// protected reader.
struct VideoPrintScreen : HVideoPrintApp {
  static std::vector<uint32_t> Read() {
    std::vector<uint32_t> pixels(size_t{HImageCapture::kScreenWidth} * HImageCapture::kScreenHeight, 0);
    auto* app = dynamic_cast<HVideoPrintApp*>(FindObjectById(kId));
    if (!app) return {};
    void (HVideoPrintApp::*read)(std::vector<uint32_t>&) = &VideoPrintScreen::ReadScreen;
    (app->*read)(pixels);
    return pixels;
  }
};

TEST_F(ScreenCaptureLive, TheCapturedScreenHoldsTheBPicture) {
  const int64_t onLayer = LitOnLayer();
  ASSERT_GT(onLayer, Area() / 20) << "tissue on the main layer";
  HImageCapture capture(nullptr, nullptr);
  capture.Prepare();
  const HImage* image = capture.Capture(0);
  ASSERT_NE(image, nullptr);
  ASSERT_EQ(image->GetWidth(), HImageCapture::kScreenWidth);
  const int64_t captured = LitInPicture(image->GetPixels(), image->GetWidth());
  capture.Release();
  EXPECT_GT(captured, onLayer / 2) << "the picture in the capture: " << captured << " lit pixels, " << onLayer
                                   << " on the main layer, of " << Area();
}

TEST_F(ScreenCaptureLive, TheVideoPrintReadsTheScreenWithTheBPicture) {
  const int64_t onLayer = LitOnLayer();
  ASSERT_GT(onLayer, Area() / 20) << "tissue on the main layer";
  const std::vector<uint32_t> screen = VideoPrintScreen::Read();
  ASSERT_EQ(screen.size(), size_t{HImageCapture::kScreenWidth} * HImageCapture::kScreenHeight) << "the print service";
  const int64_t read = LitInPicture(screen.data(), HImageCapture::kScreenWidth);
  EXPECT_GT(read, onLayer / 2) << "the picture the print reads: " << read << " lit pixels, " << onLayer
                               << " on the main layer, of " << Area();
}

}  // namespace
