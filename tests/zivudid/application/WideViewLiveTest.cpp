// The wide view in the whole running program on the simulated linear probe:
// the main menu's "Lorvex" row starts the capture display, the probe slides
// while the frames are stitched, frozen the whole panorama stands fitted in
// the B picture's place (numpy's model of the renderer gives the same
// bytes), and the row again goes back to B, which scans again.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "LiveDisplayFixture.h"
#include "support/ImageArea.h"
#include "support/RunProgram.h"
#include "zivudid/application/UltraSys/probedata/HProbeData.h"
#include "zivudid/component/imaging/dispmode/HWideViewModeStates.h"
#include "zivudid/component/imaging/views/HMenuFunctionItems.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealCineDevice.h"
#include "zivudid/component/ultrasys/src/algorithm/widesweep/HWidesweepPara.h"
#include "zivudid/framework/simulator/HDisplayDevice.h"

namespace {

using AuxImaging::HAuxImagePara;

void WithLinearProbe(const TempRoot& root) {
  AppFixture::WithProbeData(root);
  setenv("HALCYRA_SIM_PROBE", "5", 1);
  HProbeDataEntry probe;
  probe.id = 5;
  probe.model = "LA-5 Linear";
  HPodProbeDirectory::GetInstance().SetProbeData({probe});
}

class WideViewLive : public LiveDisplayFixture {
 protected:
  WideViewLive() : LiveDisplayFixture(WithLinearProbe) {}
  ~WideViewLive() override { unsetenv("HALCYRA_SIM_PROBE"); }
  static int32_t BFrames() {
    HCineMemoryAccess cine(CINE_KIND_2D, 0);
    return cine && cine->GetFrameCount() > 0 ? cine->GetLastWritten() + 1 : 0;
  }
};

}  // namespace

TEST_F(WideViewLive, TheMenuRowSweepsAndFrozenThePanoramaStandsFittedInThePicturesPlace) {
  HViewRect rect;
  ExpectBImaging(rect);
  Press(MENU_FUNC_LORVEX);
  ASSERT_EQ(Mode(), HWideViewCaptureMode::kId);
  HAuxImagePara& p = HAuxImagePara::Instance();
  const int32_t vw = p.View(0).width, vh = p.View(0).height, step = p.m_SweepStepPx;
  {
    // The panorama takes the B picture's place on the screen.
    HBeImgParamLock lock(HBeImgParam::GetInstance());
    const HViewRect picture = HBeImgParam::GetInstance()->GetRecord(0)->imageRect;
    EXPECT_EQ(p.View(0).x, picture.left);
    EXPECT_EQ(p.View(0).y, picture.top);
    EXPECT_EQ(vw, picture.Width());
  }
  ASSERT_GT(step, 0);
  // Two seconds of sweep at about 30 frames a second.
  RunFor(2000);
  ToggleFreeze();
  ASSERT_TRUE(Eventually(Frozen));
  int32_t w = 0, h = 0;
  const uint8_t* pano = p.GetImage(w, h);
  ASSERT_NE(pano, nullptr) << "no panorama after the sweep";
  EXPECT_EQ(h, vh - 12) << "the capture region's rows";
  EXPECT_GT(w, vw + 10 * step) << "the panorama grew by fewer than ten frames";
  EXPECT_EQ((w - vw) % step, 0) << "frames not at the sweep's step";
  EXPECT_FALSE(p.m_RealTime);

  // The screen shows the fitted panorama; numpy renders it from the same
  // panorama and the fit.
  const std::vector<uint32_t> layer = ScreenArea::Layer();
  const int32_t width = GetDisplayDevice(0)->GetWidth();
  std::vector<uint8_t> shown(static_cast<size_t>(vw) * vh);
  for (int32_t y = 0; y < vh; ++y)
    for (int32_t x = 0; x < vw; ++x) {
      const uint32_t px = layer[static_cast<size_t>(p.View(0).y + y) * width + p.View(0).x + x];
      ASSERT_EQ(px & 0xFF, (px >> 16) & 0xFF) << "grey at " << x << ", " << y;
      // Through the gray ramp: level k shows as 2k.
      shown[static_cast<size_t>(y) * vw + x] = static_cast<uint8_t>((px & 0xFF) / 2);
    }
  std::ofstream(root.Path() + "/pano.bin", std::ios::binary)
      .write(reinterpret_cast<const char*>(pano), static_cast<std::streamsize>(w) * h);
  std::ofstream(root.Path() + "/shown.bin", std::ios::binary)
      .write(reinterpret_cast<const char*>(shown.data()), static_cast<std::streamsize>(shown.size()));
  const std::string check = R"(
import sys, numpy as np
sys.path.insert(0, sys.argv[1] + "/tests/support")
import wideview_model as m
d, w, h, vw, vh = sys.argv[2], *map(int, sys.argv[3:7])
pano = np.fromfile(d + "/pano.bin", np.uint8).reshape(h, w)
fit = np.float32(min(1.0, min(np.float32(vw) / np.float32(w), np.float32(vh) / np.float32(h))))
view, place = m.render_view(pano, fit, 0, (0, 0), (vw, vh))
shown = np.fromfile(d + "/shown.bin", np.uint8).reshape(vh, vw)
bad = np.count_nonzero(view != shown)
assert bad == 0, "%d pixels on the screen differ from the model" % bad
assert view[place[1] + 5].any() and not view[: max(place[1] - 1, 0)].any()
print("screen ok", fit, place)
)";
  const ProgramResult r = RunProgram({"/usr/bin/python3", "-c", check, HALCYRA_SOURCE_DIR, root.Path(),
                                      std::to_string(w), std::to_string(h), std::to_string(vw), std::to_string(vh)});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("screen ok"), std::string::npos) << r.out;

  // The row again: B, scanning in its picture.
  ToggleFreeze();
  ASSERT_FALSE(Frozen());
  Press(MENU_FUNC_LORVEX);
  ASSERT_EQ(Mode(), 0x1101);
  const int32_t frames = BFrames();
  EXPECT_TRUE(Eventually([&] { return BFrames() > frames + 3; })) << "B does not scan after the wide view";
}
