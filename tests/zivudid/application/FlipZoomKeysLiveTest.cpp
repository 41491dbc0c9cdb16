// The flip and zoom keys of the PC keyboard in the whole running program on
// the simulated probe: Ctrl+\ mirrors the live B picture on the screen left
// to right, Ctrl+' top to bottom, and Ctrl+Z zooms it about its middle and,
// pressed again, shows the whole picture again.
#include <gtest/gtest.h>

#include <SDL2/SDL_keycode.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "AppFixture.h"
#include "support/ImageArea.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgParam.h"
#include "zivudid/framework/simulator/HDisplayDevice.h"
#include "zivudid/framework/simulator/HDisplayStartup.h"
#include "zivudid/framework/simulator/HPresenter.h"

namespace {

class FlipZoomKeys : public AppFixture {
 protected:
  static constexpr uint8_t kCtrl = 4;
  // The picture goes to the screen's main layer, which needs a display.
  FlipZoomKeys() : AppFixture(WithProbeData) { started = StartDisplay(&presenter); }
  ~FlipZoomKeys() override {
    app->ReleaseUiSources();
    if (started) StopDisplay();
  }
  void SetUp() override { ASSERT_TRUE(started); }
  static HBeImgRecord Record() {
    HBeImgParamLock lock(HBeImgParam::GetInstance());
    return *HBeImgParam::GetInstance()->GetRecord(0);
  }
  // The B picture's window on the screen once a few more pictures came.
  std::vector<uint32_t> Picture(const HViewRect& r) {
    const int64_t drawn = Rendered();
    EXPECT_TRUE(Eventually([&] { return Rendered() > drawn + 3; })) << "no pictures come";
    const std::vector<uint32_t> layer = ScreenArea::Layer();
    const int32_t width = GetDisplayDevice(0)->GetWidth();
    std::vector<uint32_t> out;
    for (int32_t y = r.top; y < r.bottom; ++y)
      for (int32_t x = r.left; x < r.right; ++x) out.push_back(layer[static_cast<size_t>(y) * width + x]);
    return out;
  }
  static int64_t Rendered() { return HImgDisplayRenderer::GetInstance()->RenderedCount(); }
  // Mean grey difference of b against a, b read mirrored as asked.
  static double Difference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int32_t w, int32_t h,
                           bool mirrorH, bool mirrorV) {
    double sum = 0;
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) {
        const int32_t sx = mirrorH ? w - 1 - x : x, sy = mirrorV ? h - 1 - y : y;
        sum += std::abs(static_cast<int32_t>(a[static_cast<size_t>(y) * w + x] & 0xFF) -
                        static_cast<int32_t>(b[static_cast<size_t>(sy) * w + sx] & 0xFF));
      }
    return sum / (static_cast<double>(w) * h);
  }
  HHeadlessPresenter presenter;
  bool started = false;
};

TEST_F(FlipZoomKeys, TheKeysMirrorAndZoomTheLivePictureOnTheScreen) {
  Pump();
  ASSERT_EQ(Mode(), 0x1101);
  const HViewRect r = Record().imageRect;
  ASSERT_GT(r.Width(), 0);
  const int32_t w = r.Width(), h = r.Height();
  const std::vector<uint32_t> plain = Picture(r);
  struct Case {
    int32_t key;
    const char* name;
    bool h, v;
  };
  // Each key turns its own flip over; the last undoes the first.
  const Case cases[] = {{SDLK_BACKSLASH, "left/right", true, false},
                        {SDLK_QUOTE, "up/down", true, true},
                        {SDLK_BACKSLASH, "left/right back", false, true},
                        {SDLK_QUOTE, "up/down back", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Key(c.key, kCtrl);
    ASSERT_TRUE(Eventually([&] { return (Record().mirrorH != 0) == c.h && (Record().mirrorV != 0) == c.v; }))
        << "the engine's flips";
    const std::vector<uint32_t> shown = Picture(r);
    // The phantom's speckle and vessel move little between pictures: read
    // mirrored, the picture is the plain one, read straight it is not.
    const double mirrored = Difference(plain, shown, w, h, c.h, c.v);
    if (c.h || c.v) {
      const double straight = Difference(plain, shown, w, h, false, false);
      EXPECT_LT(mirrored * 3, straight) << "mirrored " << mirrored << ", straight " << straight;
    } else {
      EXPECT_LT(mirrored, 8.0);
    }
  }
  // Zoom: the picture's middle fills the window at 1.2 times.
  Key(SDLK_z, kCtrl);
  ASSERT_TRUE(Eventually([&] { return Record().zoomWindow[2] - Record().zoomWindow[0] < DSC_WIDTH; }));
  const HBeImgRecord zoomed = Record();
  EXPECT_NEAR(zoomed.zoomWindow[2] - zoomed.zoomWindow[0], DSC_WIDTH / 1.2, 2);
  EXPECT_NEAR(zoomed.zoomWindow[3] - zoomed.zoomWindow[1], DSC_HEIGHT / 1.2, 2);
  EXPECT_GT(Difference(plain, Picture(r), w, h, false, false), 8.0) << "the zoomed picture differs";
  Key(SDLK_z, kCtrl);
  ASSERT_TRUE(Eventually([&] { return Record().zoomWindow[2] - Record().zoomWindow[0] == DSC_WIDTH; }));
  EXPECT_LT(Difference(plain, Picture(r), w, h, false, false), 8.0);
}

}  // namespace
