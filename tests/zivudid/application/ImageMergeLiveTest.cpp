// The "Image Merge" key in the whole running program on the simulated
// linear probe: in the dual-B layout the two pictures, each narrower than
// its view at this depth, move towards each other until their inner edges
// meet on the screen, the standing partner as well as the scanning one. A
// mirrored picture parts them and mirrored back joins them again; a freeze
// keeps the switch; the key again, or the single layout, puts each picture
// back in the middle of its view.
#include <gtest/gtest.h>

#include <SDL2/SDL_keycode.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "AppFixture.h"
#include "support/ImageArea.h"
#include "zivudid/component/imaging/image/HBCImg.h"
#include "zivudid/component/imaging/image/HBImgMergeCtrl.h"
#include "zivudid/component/imaging/image/HBackendControllers.h"
#include "zivudid/component/imaging/image/HBeGeomTransPara.h"
#include "zivudid/component/imaging/dispmode/HCoordiConvert.h"
#include "zivudid/component/imaging/views/HImageViews.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgParam.h"
#include "zivudid/framework/simulator/HDisplayDevice.h"
#include "zivudid/framework/simulator/HDisplayStartup.h"
#include "zivudid/framework/simulator/HPresenter.h"

namespace {

constexpr int32_t kMergeItem = 53724;
// The B menu's "Rotation": the scanning picture a quarter turn a step.
constexpr int32_t kRotationItem = 53319;

class ImageMergeLive : public AppFixture {
 protected:
  static constexpr uint8_t kCtrl = 4;
  ImageMergeLive() : AppFixture(WithLinearProbe) { started = StartDisplay(&presenter); }
  ~ImageMergeLive() override {
    app->ReleaseUiSources();
    if (started) StopDisplay();
    unsetenv("HALCYRA_SIM_PROBE");
  }
  void SetUp() override { ASSERT_TRUE(started); }
  static HViewRect Window(int32_t area) {
    HBeImgParamLock lock(HBeImgParam::GetInstance());
    return HBeImgParam::GetInstance()->GetRecord(area)->imageRect;
  }
  static int64_t Rendered() { return HImgDisplayRenderer::GetInstance()->RenderedCount(); }
  // The first and last columns of the window that hold the picture (echo in
  // a quarter of its rows at least), once a few more pictures came.
  struct Columns {
    int32_t left = -1, right = -1;
    int32_t Width() const { return right - left + 1; }
  };
  std::vector<Columns> Pictures() {
    const int64_t drawn = Rendered();
    EXPECT_TRUE(Eventually([&] { return Rendered() > drawn + 3; })) << "no pictures come";
    Pump();
    const std::vector<uint32_t> layer = ScreenArea::Layer();
    const int32_t width = GetDisplayDevice(0)->GetWidth();
    std::vector<Columns> out;
    for (int32_t area : {0, 1}) {
      const HViewRect r = Window(area);
      Columns c;
      for (int32_t x = r.left; x < r.right; ++x) {
        int32_t lit = 0;
        for (int32_t y = r.top; y < r.bottom; ++y) lit += (layer[static_cast<size_t>(y) * width + x] & 0xFF) > 8;
        if (lit * 4 < r.Height()) continue;
        if (c.left < 0) c.left = x;
        c.right = x;
      }
      out.push_back(c);
    }
    return out;
  }
  static HBackendControllers* Backend() {
    return dynamic_cast<HBackendControllers*>(FindObjectById(HBackendControllers::kObjectId));
  }
  static int32_t Shift(int32_t i) { return Backend()->GetBImageAt(i)->GetGeomTrans()->GetShift(); }
  // Where the view of B image i draws its first and last line at the top:
  // what is drawn over the picture (axes, marks, boxes) stands there.
  Columns Drawn(int32_t i) {
    const int32_t id = HBackendControllers::kFirstBImageId + i;
    HBImageView* view = nullptr;
    std::function<void(HObject*)> find = [&](HObject* o) {
      if (auto* v = dynamic_cast<HBImageView*>(o); v && v->GetImgId() == id && v->IsShown()) view = v;
      HObject* first = o->GetFirstChild();
      for (HObject* c = first; c && !view; c = c->NextSibling()) {
        find(c);
        if (c->NextSibling() == first) break;
      }
    };
    find(app);
    HCoordiConvert* c = view ? view->GetConverter(HBImageView::CONV_B) : nullptr;
    if (!c || !c->GetGeometry()) return {};
    double x0 = 0, x1 = 0, y = 0;
    c->ScanToScreen(0.0, 0.0, &x0, &y);
    c->ScanToScreen(c->GetGeometry()->LineCount - 1.0, 0.0, &x1, &y);
    return {static_cast<int32_t>(std::lround(std::min(x0, x1))), static_cast<int32_t>(std::lround(std::max(x0, x1)))};
  }
  // The overlays of each picture stand where it is: the right one's view,
  // made while its picture stood empty, as well as the left one's.
  void ExpectOverlaysOn(const std::vector<Columns>& pictures) {
    for (int32_t i : {0, 1}) {
      const Columns d = Drawn(i);
      const char* which = i == 0 ? "the left picture's overlays" : "the right picture's overlays";
      EXPECT_NEAR(d.left, pictures[static_cast<size_t>(i)].left, 2) << which;
      EXPECT_NEAR(d.right, pictures[static_cast<size_t>(i)].right, 2) << which;
    }
  }
  HHeadlessPresenter presenter;
  bool started = false;
};

TEST_F(ImageMergeLive, TheKeyJoinsTheDualPicturesOnTheScreenAndPartsThemAgain) {
  Pump();
  ASSERT_EQ(Mode(), 0x1101);
  // Deep enough that the probe's width stands narrower than half the screen.
  for (int32_t i = 0; i < 6; ++i) Key(SDLK_PERIOD, kCtrl);
  Key(SDLK_d, kCtrl);
  Key(SDLK_d, kCtrl);
  ASSERT_EQ(Mode(), 0x1212) << "2B, the right picture scanning, the left standing";
  HBImgMergeCtrl* merge = Backend()->GetMergeCtrl();
  ASSERT_NE(merge, nullptr);
  const std::vector<Columns> apart = Pictures();
  const HViewRect left = Window(0), right = Window(1);
  ASSERT_EQ(left.right, right.left) << "the two views stand side by side";
  for (const Columns& c : apart) ASSERT_LT(c.Width(), left.Width() - 10) << "no gap to close";
  ASSERT_GT(right.left - apart[0].right + apart[1].left - right.left, 10) << "the pictures stand apart";
  ExpectOverlaysOn(apart);
  const auto joined = [&](const char* when) {
    SCOPED_TRACE(when);
    const std::vector<Columns> now = Pictures();
    // Each keeps its width, the left one reaching its view's right edge
    // and the right one starting at its view's left: one wide picture.
    EXPECT_NEAR(now[0].Width(), apart[0].Width(), 1);
    EXPECT_NEAR(now[1].Width(), apart[1].Width(), 1);
    EXPECT_GE(now[0].right, left.right - 2) << "the left picture ends at " << now[0].right;
    EXPECT_LE(now[1].left, right.left + 1) << "the right picture starts at " << now[1].left;
    EXPECT_GT(Shift(0), 0);
    EXPECT_LT(Shift(1), 0);
    ExpectOverlaysOn(now);
  };
  const auto parted = [&](const char* when) {
    SCOPED_TRACE(when);
    const std::vector<Columns> now = Pictures();
    for (size_t i = 0; i < now.size(); ++i) {
      EXPECT_NEAR(now[i].left, apart[i].left, 1) << "picture " << i;
      EXPECT_NEAR(now[i].right, apart[i].right, 1) << "picture " << i;
    }
    EXPECT_EQ(Shift(0), 0);
    EXPECT_EQ(Shift(1), 0);
  };

  PostUiInput(kMergeItem, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([&] { return merge->IsOn(); })) << "the key does not reach the switch";
  joined("merged");
  // The scanning picture mirrored left to right no longer continues the
  // other: they part, and join again once it is mirrored back.
  Key(SDLK_BACKSLASH, kCtrl);
  parted("one picture mirrored");
  EXPECT_TRUE(merge->IsOn()) << "a mismatch parts the pictures, it leaves the switch";
  Key(SDLK_BACKSLASH, kCtrl);
  joined("mirrored back");
  // Turned half round, the scanning picture no longer continues the other;
  // the other turned too, they join again, their overlays on them.
  for (int32_t step = 0; step < 2; ++step) PostUiInput(kRotationItem, UI_INC_DEC, 1);
  parted("one picture turned");
  Key(SDLK_d, kCtrl);
  for (int32_t step = 0; step < 2; ++step) PostUiInput(kRotationItem, UI_INC_DEC, 1);
  joined("both turned");
  for (int32_t step = 0; step < 2; ++step) PostUiInput(kRotationItem, UI_INC_DEC, 1);
  Key(SDLK_d, kCtrl);
  for (int32_t step = 0; step < 2; ++step) PostUiInput(kRotationItem, UI_INC_DEC, 1);
  joined("both upright again");
  ToggleFreeze();
  ASSERT_TRUE(Frozen());
  ToggleFreeze();
  ASSERT_FALSE(Frozen());
  EXPECT_TRUE(merge->IsOn()) << "the switch does not outlive a freeze";
  joined("after a freeze");
  PostUiInput(kMergeItem, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([&] { return !merge->IsOn(); }));
  parted("merge off");
  // Merged again, the single layout takes the moves back: its picture
  // stands in the middle of its window.
  PostUiInput(kMergeItem, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([&] { return merge->IsMerged(); }));
  Key(SDLK_F1);
  ASSERT_EQ(Mode(), 0x1101);
  EXPECT_EQ(Shift(0), 0) << "the single picture stands off its window's middle";
  EXPECT_EQ(Shift(1), 0);
}

}  // namespace
