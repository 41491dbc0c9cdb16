// A mode key while frozen in the whole running program on the simulated
// probe: the frozen pictures go over to the other layout for review. What
// the layout before showed must leave the screen, and the frozen B picture
// and strip must stand in the new layout's windows (nothing scans to draw
// them again).
#include <gtest/gtest.h>

#include <SDL2/SDL_keycode.h>

#include <algorithm>
#include <string>
#include <vector>

#include "AppFixture.h"
#include "support/ImageArea.h"
#include "zivudid/component/ultrasys/src/algorithm/HBaseImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealCineDevice.h"
#include "zivudid/framework/simulator/HDisplayDevice.h"
#include "zivudid/framework/simulator/HDisplayStartup.h"
#include "zivudid/framework/simulator/HPresenter.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"

namespace {

class FrozenLayoutSwitch : public AppFixture {
 protected:
  // The pictures go to the screen's main layer, which needs a display.
  FrozenLayoutSwitch() : AppFixture(WithProbeData) { started = StartDisplay(&presenter); }
  ~FrozenLayoutSwitch() override {
    // The views leave the display before it stops.
    app->ReleaseUiSources();
    if (started) StopDisplay();
  }
  void SetUp() override { ASSERT_TRUE(started); }
  static HViewRect LayoutWindow(const std::string& stem) {
    const HLayoutInfoFile& l = HLayoutInfoFile::Instance();
    auto value = [&](const char* what) { return l.GetValue((stem + what).c_str()); };
    const int32_t x = value("StartX"), y = value("StartY");
    return HViewRect{x, y, x + value("Width"), y + value("Height")};
  }
  static HViewRect Picture() {
    HBeImgParamLock lock(HBeImgParam::GetInstance());
    return HBeImgParam::GetInstance()->GetRecord(0)->imageRect;
  }
  // The strip's window while it is shown, else empty.
  static HViewRect Strip(bool m) {
    const int32_t sn = m ? HBaseImgParam::GetInstance()->GetCurMSn() : HBaseImgParam::GetPwSn(0);
    const bool shown = m ? HBaseImgParam::IsMShow(sn) : HBaseImgParam::IsPwShow(sn);
    const HImgRect r = m ? HBaseImgParam::GetMRect(sn) : HBaseImgParam::GetPwRect(sn);
    return shown ? HViewRect{r.left, r.top, r.right, r.bottom} : HViewRect{0, 0, 0, 0};
  }
  static int32_t StoredLines(bool m) { return StoredFrames(m ? CINE_KIND_M : CINE_KIND_PW); }
  // Pixels of the main layer inside rect (and outside the skipped ones)
  // that are not black.
  static int32_t Lit(const HViewRect& rect, const std::vector<HViewRect>& skip = {}) {
    const std::vector<uint32_t> layer = ScreenArea::Layer();
    const int32_t width = GetDisplayDevice(0)->GetWidth();
    auto skipped = [&](int32_t x, int32_t y) {
      return std::any_of(skip.begin(), skip.end(),
                         [&](const HViewRect& s) { return x >= s.left && x < s.right && y >= s.top && y < s.bottom; });
    };
    int32_t lit = 0;
    for (int32_t y = rect.top; y < rect.bottom; ++y)
      for (int32_t x = rect.left; x < rect.right; ++x)
        if (!skipped(x, y) && (layer[static_cast<size_t>(y) * width + x] & 0xFFFFFF) != 0) ++lit;
    return lit;
  }
  // Lit pixels of rect that still hold what they held in before.
  static int32_t Unchanged(const std::vector<uint32_t>& before, const HViewRect& rect) {
    const std::vector<uint32_t> layer = ScreenArea::Layer();
    const size_t width = static_cast<size_t>(GetDisplayDevice(0)->GetWidth());
    int32_t same = 0;
    for (int32_t y = rect.top; y < rect.bottom; ++y)
      for (int32_t x = rect.left; x < rect.right; ++x) {
        const size_t i = static_cast<size_t>(y) * width + static_cast<size_t>(x);
        if ((before[i] & 0xFFFFFF) != 0 && layer[i] == before[i]) ++same;
      }
    return same;
  }
  HHeadlessPresenter presenter;
  bool started = false;
};

// Frozen, the B key shows the B picture alone in the whole B window and the
// time-line key brings the display back: the strip's old place is blank in
// B, and back again the B picture and the strip stand in their windows.
TEST_F(FrozenLayoutSwitch, TheFrozenPicturesFollowTheLayoutBothWays) {
  struct Case {
    const char* name;
    std::vector<int32_t> liveKeys;  // into the time-line display, live
    intptr_t liveMode;
    int32_t backKey;  // back from frozen B
    std::vector<intptr_t> backModes;
    bool m;  // the M strip, else the PW spectrum
  };
  const Case cases[] = {
      {"M/B", {SDLK_F2}, 0x2001, SDLK_F2, {0x2001}, true},
      {"PW+B", {SDLK_F5, SDLK_F6}, 0x4004, SDLK_F5, {0x4004, 0x400C}, false},
  };
  const HViewRect single = LayoutWindow("SingleBWin");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int32_t key : c.liveKeys) Key(key);
    ASSERT_EQ(Mode(), c.liveMode);
    const HViewRect picture = Picture();
    const HViewRect strip = Strip(c.m);
    ASSERT_GT(strip.Width(), 0);
    ASSERT_TRUE(Eventually([&] { return StoredLines(c.m) > strip.Width(); }));
    ToggleFreeze();
    const int32_t lit = Lit(strip);
    ASSERT_GT(lit, 0) << "the frozen strip is not on the screen";
    const std::vector<uint32_t> frozen = ScreenArea::Layer();

    Key(SDLK_F1);
    ASSERT_EQ(Mode(), 0x1101);
    EXPECT_EQ(Picture(), single);
    EXPECT_EQ(Strip(c.m).Width(), 0);
    EXPECT_EQ(Lit(strip, {single}), 0) << "the strip stays beside the B picture";
    EXPECT_GT(Lit(single), 0) << "no frozen B picture in the B window";
    EXPECT_LT(Unchanged(frozen, strip), lit / 20) << "the frozen strip is still on the screen";

    Key(c.backKey);
    EXPECT_NE(std::find(c.backModes.begin(), c.backModes.end(), Mode()), c.backModes.end()) << Mode();
    EXPECT_EQ(Picture(), picture);
    EXPECT_EQ(Strip(c.m), strip);
    EXPECT_GT(Lit(strip), 0) << "the strip is empty";
    EXPECT_GT(Lit(picture), 0) << "no B picture in its window";
    // The B picture drawn at its single-B size would reach beyond its window.
    EXPECT_EQ(Lit(single, {picture, strip}), 0) << "a picture outside the layout's windows";

    ToggleFreeze();
    Key(SDLK_F1);
    ASSERT_EQ(Mode(), 0x1101);
  }
}

}  // namespace
