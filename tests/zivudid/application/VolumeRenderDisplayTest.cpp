// The render display in the whole program on the simulated mechanical
// volume probe: the 3D/4D key (F12) shows the live preview, [Update] (F6)
// starts the capture and shows the rendered volume in the imaging area, the trackball turns it (a quick
// working copy, then the full picture once it rests), and the key again
// goes back to B with the area given back to the scan.
#include <algorithm>
#include <gtest/gtest.h>

#include <SDL2/SDL_keycode.h>

#include <cstdlib>

#include "AppFixture.h"
#include "VolumeProbeFixture.h"
#include "zivudid/component/VolumeImaging/HVolumeRenderMails.h"
#include "src/kernel/HInputMails.h"
#include "support/GoldenFrame.h"
#include "zivudid/component/imaging/marks/HMarkControls.h"

namespace {

constexpr int32_t kWidth = 1368, kHeight = 768;
// The imaging area of the single display.
constexpr int32_t kAreaLeft = 160, kAreaTop = 60, kAreaWidth = 640, kAreaHeight = 480;

class VolumeRenderDisplay : public AppFixture {
 protected:
  VolumeRenderDisplay() : AppFixture(Prepare) {}
  ~VolumeRenderDisplay() override { unsetenv("HALCYRA_SIM_PROBE"); }
  static void Prepare(const TempRoot& root) {
    WithShippedDriveC(root);
    WithProbeData(root);
    WithSimulatedVolumeProbe();
  }
  std::vector<uint32_t> Frame() {
    Pump();
    PresentNow();
    std::vector<uint32_t> frame;
    int32_t w = 0, h = 0;
    EXPECT_TRUE(ShippedDrivePresenter().CopyFrame(frame, w, h));
    if (const char* dump = std::getenv("HALCYRA_SCREEN_DUMP"))
      WritePngFile(std::string(dump) + "/volume" + std::to_string(m_dumps++) + ".png", frame.data(), w, h, w);
    return frame;
  }
  // The imaging area's pixels of a frame.
  static std::vector<uint32_t> Area(const std::vector<uint32_t>& frame) {
    std::vector<uint32_t> out;
    for (int32_t y = kAreaTop; y < kAreaTop + kAreaHeight; ++y)
      for (int32_t x = kAreaLeft; x < kAreaLeft + kAreaWidth; ++x) out.push_back(frame[size_t(y) * kWidth + size_t(x)]);
    return out;
  }
  static int32_t Lit(const std::vector<uint32_t>& area) {
    int32_t n = 0;
    for (uint32_t p : area) n += (p & 0xFF) > 40;
    return n;
  }
  // The frame, the clock blanked (it moves on by itself).
  std::vector<uint32_t> Kept() {
    std::vector<uint32_t> frame = Frame();
    for (int32_t y = 0; y < kAreaTop; ++y)
      for (int32_t x = 0; x < kWidth; ++x) frame[size_t(y) * kWidth + size_t(x)] = 0x808080;
    return frame;
  }
  // Renders land on their own thread: the frame is compared once it has
  // become the committed one (or the deadline passed).
  void ExpectGoldenScreen(const char* name) {
    const std::string golden = std::string(HALCYRA_SOURCE_DIR) + "/tests/zivudid/application/golden/" + name;
    std::vector<uint32_t> frame, committed;
    int32_t w = 0, h = 0;
    if (std::getenv("HALCYRA_UPDATE_GOLDEN")) {
      RunFor(1500);
      frame = Kept();
    } else if (ReadPngFile(golden, committed, w, h)) {
      Eventually([&] { frame = Kept(); return frame == committed; }, 60);
      if (frame.size() == committed.size() && frame != committed) {
        // Where they differ says what did not settle.
        int32_t left = kWidth, top = kHeight, right = -1, bottom = -1;
        for (int32_t y = 0; y < kHeight; ++y)
          for (int32_t x = 0; x < kWidth; ++x)
            if (frame[size_t(y) * kWidth + size_t(x)] != committed[size_t(y) * kWidth + size_t(x)]) {
              left = std::min(left, x), top = std::min(top, y), right = std::max(right, x), bottom = std::max(bottom, y);
            }
        ADD_FAILURE() << name << " differs within (" << left << ", " << top << ")-(" << right << ", " << bottom << ")";
      }
    }
    ExpectGoldenFrame(golden, frame, kWidth, kHeight);
  }
  int32_t m_dumps = 0;
};

TEST_F(VolumeRenderDisplay, TheKeyShowsTheVolumeAndTheTrackballTurnsIt) {
  Pump();
  ASSERT_TRUE(Eventually([&] { return Lit(Area(Frame())) > 5000; }, 60)) << "no B scan before";
  const std::vector<uint32_t> scan = Area(Frame());
  Key(SDLK_F12);
  EXPECT_EQ(Mode(), 0x7002) << "the preview";
  Key(SDLK_F6);  // [Update] starts the capture
  EXPECT_EQ(Mode(), 0x7000) << "the render display";
  std::vector<uint32_t> volume;
  ASSERT_TRUE(Eventually([&] { volume = Area(Frame()); return volume != scan; }, 120)) << "no volume shown";
  EXPECT_GT(Lit(volume), 5000) << "the phantom's echoes";
  HObject asker;
  asker.SendMail(MOUSE_MANAGER_ID, INPUT_MAIL_MOVE, 0, PackStep(40, 0));
  std::vector<uint32_t> turned;
  ASSERT_TRUE(Eventually([&] { turned = Area(Frame()); return turned != volume; }, 60)) << "the trackball turned nothing";
  // The full picture once the turn has rested, in each arrangement: the
  // 3D view alone, section C left of it, the three sections round it.
  struct Layout {
    int32_t select;
    const char* golden;
  } layouts[] = {{0, "volume_render_single.png"}, {1, "volume_render_dual.png"}, {2, "volume_render_quad.png"}};
  for (const Layout& l : layouts) {
    asker.SendMail(VolumeRenderMail::kRenderTransmitterId, 24920, 4, l.select);
    if (l.select == 1) asker.SendMail(VolumeRenderMail::kRenderTransmitterId, 24906, 4, 3);
    ExpectGoldenScreen(l.golden);
  }
  Key(SDLK_F12);
  EXPECT_EQ(Mode(), HDispModeContext::kB1) << "back in B";
  ASSERT_TRUE(Eventually([&] { return Area(Frame()) != turned; }, 60)) << "the B scan did not come back";
}

}  // namespace
