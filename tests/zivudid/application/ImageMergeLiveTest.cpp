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
#include "zivudid/component/imaging/views/HImageAxes.h"
#include "zivudid/component/imaging/views/HImageViews.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgParam.h"
#include "zivudid/framework/simulator/HBitPattern.h"
#include "zivudid/framework/simulator/HDisplayDevice.h"
#include "zivudid/framework/simulator/HDisplayStartup.h"
#include "zivudid/framework/simulator/HFrameDevice.h"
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
  HBImageView* ViewOf(int32_t i) {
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
    return view;
  }
  // The depth axis's ticks of picture i as the screen shows them: how many
  // of its points are lit on the user interface's layer (which the axes
  // are drawn on), out of how many, and the columns and rows they light.
  struct Ticks {
    int32_t points = 0, lit = 0;
    Columns columns, rows;
  };
  Ticks AxisTicks(int32_t i) {
    HBImageView* view = ViewOf(i);
    const HVerticalAxis* axis = view && view->GetDepthAxis() ? view->GetDepthAxis()->GetVerticalAxis() : nullptr;
    const HSinglePtn* pattern = axis ? axis->GetTickPattern() : nullptr;
    HFrameDevice* device = GetFrameDeviceRegistry().Get(0);
    if (!pattern || !device) return {};
    const int32_t width = GetDisplayDevice(0)->GetWidth(), height = GetDisplayDevice(0)->GetHeight();
    std::vector<uint32_t> layer(static_cast<size_t>(width) * static_cast<size_t>(height));
    device->ReadBlockEx(0, 0, width, height, layer.data(), width);
    Ticks t;
    t.points = pattern->GetPointCount();
    const auto widen = [](Columns& c, int32_t v) {
      c.left = c.left < 0 ? v : std::min(c.left, v);
      c.right = std::max(c.right, v);
    };
    for (int32_t k = 0; k < t.points; ++k) {
      const HPatternPoint p = pattern->GetPoint(k);
      if (p.x < 0 || p.y < 0 || p.x >= width || p.y >= height) continue;
      const uint32_t pixel = layer[static_cast<size_t>(p.y) * width + p.x];
      if ((pixel & 0xFF) < 100 || ((pixel >> 8) & 0xFF) < 100) continue;
      ++t.lit;
      widen(t.columns, p.x);
      widen(t.rows, p.y);
    }
    return t;
  }
  Columns Drawn(int32_t i) {
    HBImageView* view = ViewOf(i);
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
    // Each picture's depth ticks lit on the screen beside it, outside its
    // outer edge and within a few pixels of its view's, on the same rows
    // for the two (one probe, one depth).
    const Ticks ticks[] = {AxisTicks(0), AxisTicks(1)};
    for (int32_t i : {0, 1}) {
      const Ticks& t = ticks[i];
      const char* which = i == 0 ? "the left picture's depth ticks" : "the right picture's depth ticks";
      EXPECT_GT(t.points, 0) << which;
      EXPECT_EQ(t.lit, t.points) << which << " are not all on the screen";
      if (t.lit == 0) continue;
      const HViewRect view = Window(i);
      if (i == 0) {
        EXPECT_LE(t.columns.right, pictures[0].left) << which;
        EXPECT_GE(t.columns.left, view.left - 5) << which;
      } else {
        EXPECT_GE(t.columns.left, pictures[1].right) << which;
        EXPECT_LE(t.columns.right, view.right + 5) << which;
      }
    }
    EXPECT_EQ(ticks[1].rows.left, ticks[0].rows.left) << "the depth ticks stand on other rows";
    EXPECT_EQ(ticks[1].rows.right, ticks[0].rows.right) << "the depth ticks stand on other rows";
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
  const Ticks upright = AxisTicks(0);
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
  // Turned half round, the depth scale is the upright one mirrored about
  // the window's middle: depth 0 on the same sample, the same ticks.
  const Ticks turned = AxisTicks(0);
  EXPECT_EQ(turned.points, upright.points);
  EXPECT_EQ(turned.rows.left, left.top + left.bottom - 1 - upright.rows.right);
  EXPECT_EQ(turned.rows.right, left.top + left.bottom - 1 - upright.rows.left);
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
