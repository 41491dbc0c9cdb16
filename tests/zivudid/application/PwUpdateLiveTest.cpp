// PW from live single B in the whole running program, on a screen: the PW
// key shows the gate over the B picture, and one press of Update starts the
// scrolling spectrum with its velocity axis beside it.
#include <gtest/gtest.h>

#include <SDL2/SDL_keycode.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "LiveDisplayFixture.h"
#include "support/ImageArea.h"
#include "zivudid/application/UltraSys/SysCtrl/FeParaInfo.h"
#include "zivudid/component/imaging/marks/HMarkControls.h"
#include "zivudid/component/imaging/marks/HScanLineMarking.h"
#include "zivudid/component/imaging/views/HImageAxes.h"
#include "zivudid/component/imaging/views/HTimeLineViews.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealCineDevice.h"

namespace {

class PwUpdateLive : public LiveDisplayFixture {
 protected:
  PwUpdateLive() : LiveDisplayFixture(WithProbeData) {}
  static HPwImageView* Spectrum() { return dynamic_cast<HPwImageView*>(FindObjectById(VIEW_ID_TRACE)); }
  static int32_t PwLines() {
    HCineMemoryAccess cine(CINE_KIND_PW, 0);
    return cine && cine->GetFrameCount() > 0 ? cine->GetLastWritten() + 1 : 0;
  }
};

TEST_F(PwUpdateLive, OnePwKeyShowsTheGateAndOneUpdateStartsTheSpectrumWithItsAxis) {
  HViewRect picture;
  ASSERT_NO_FATAL_FAILURE(ExpectBImaging(picture));
  Key(SDLK_F5);
  auto* marking = dynamic_cast<HScanLineMarking*>(FindObjectById(HScanLineMarking::kObjectId));
  ASSERT_TRUE(marking && marking->GetControl());
  EXPECT_EQ(Mode(), 0x1101) << "the PW key entered PW at once";
  EXPECT_TRUE(marking->GetControl()->IsMarkVisible()) << "no gate over the B picture";
  EXPECT_EQ(marking->GetControl()->GetKind(), MARK_KIND_PW);
  const std::vector<uint32_t> before = ScreenArea::UiLayer();

  Key(SDLK_F6);
  ASSERT_TRUE(Eventually([] { return Mode() == 0x4004; })) << std::hex << Mode();
  EXPECT_TRUE(Eventually([] { return GetFeParaInfo().CurScanMode == 5; })) << "the front end scans no spectrum";
  HPwImageView* view = Spectrum();
  ASSERT_NE(view, nullptr) << "no spectrum view";
  // The spectrum scrolls in: its strip on the screen fills with lines.
  const int32_t lines = PwLines();
  ASSERT_TRUE(Eventually([&] { return PwLines() > lines + 20; })) << "no spectral lines come";
  const HRect strip = view->GetRect();
  ASSERT_GT(strip.Width(), 0);
  EXPECT_TRUE(Eventually([&] {
    const std::vector<uint32_t> shown = ScreenArea::Cut(ScreenArea::Layer(), strip);
    return std::count_if(shown.begin(), shown.end(), [](uint32_t p) { return (p & 0xFFFFFF) != 0; }) > 500;
  })) << "the spectrum's strip stays black";
  // Its velocity axis stands beside it, drawn where nothing was drawn
  // while the gate waited over B.
  ASSERT_NE(view->GetAxis(), nullptr);
  const HVerticalAxis* axis = view->GetAxis()->GetValueAxis();
  ASSERT_NE(axis, nullptr) << "no velocity axis";
  EXPECT_TRUE(axis->IsShownFlag());
  ASSERT_NE(axis->GetLabelPattern(), nullptr);
  EXPECT_GT(axis->GetLabelPattern()->GetPointCount(), 0) << "the axis has no numbers";
  const HRect drawn = axis->GetAxisRect();
  ASSERT_GT(drawn.Width(), 0);
  EXPECT_TRUE(Eventually([&] { return ScreenArea::Cut(ScreenArea::UiLayer(), drawn) != ScreenArea::Cut(before, drawn); }))
      << "the axis is not on the screen";
}

}  // namespace
