// The flip and zoom keys of the PC keyboard in the whole running program on
// the simulated probe: Ctrl+\ mirrors the live B picture on the screen left
// to right, Ctrl+' top to bottom, and Ctrl+Z zooms it about its middle and,
// pressed again, shows the whole picture again; while zoomed the trackball
// pans the picture, which follows the hand.
#include <gtest/gtest.h>

#include <SDL2/SDL_keycode.h>

#include <cmath>
#include <cstdint>
#include <algorithm>
#include <tuple>
#include <utility>
#include <cstdlib>
#include <functional>
#include <vector>

#include "AppFixture.h"
#include "MeasureSteps.h"
#include "support/FindBArea.h"
#include "support/GoldenFrame.h"
#include "support/ImageArea.h"
#include "zivudid/application/UltraSys/FeCalc/HFeParamCalc.h"
#include "zivudid/application/UltraSys/FeCalc/HFeParamFacade.h"
#include "zivudid/application/UltraSys/HProbeSlotManager.h"
#include "zivudid/application/UltraSys/Para/HBDispLineRange.h"
#include "zivudid/application/UltraSys/Para/HScanZoom.h"
#include "zivudid/application/UltraSys/SysCtrl/HDscCoefParam.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/application/preset/imgpreset/HExamImgDlg.h"
#include "zivudid/application/preset/imgpreset/HPresetPageBase.h"
#include "zivudid/component/imaging/image/HBCImg.h"
#include "zivudid/component/imaging/image/HBeGeomTransPara.h"
#include "zivudid/component/imaging/image/HImgQueryProxy.h"
#include "zivudid/component/imaging/dispmode/HCoordiConvert.h"
#include "zivudid/component/imaging/dispmode/HScanGeometryFill.h"
#include "zivudid/component/imaging/marks/HImgZoomCtrl.h"
#include "zivudid/component/imaging/marks/HViewFinding.h"
#include "zivudid/component/imaging/views/HViewImgQuery.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/component/imaging/views/HColorZoomParaAreas.h"
#include "zivudid/component/imaging/views/HBImageDecorations.h"
#include "zivudid/component/imaging/views/HDispModeLayouting.h"
#include "zivudid/component/imaging/views/HImageAxes.h"
#include "zivudid/component/imaging/views/HImageViews.h"
#include "zivudid/component/imaging/views/HParamViewItems.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgParam.h"
#include "zivudid/framework/simulator/HDisplayDevice.h"
#include "zivudid/framework/simulator/HDisplayStartup.h"
#include "zivudid/framework/simulator/HInputCapture.h"
#include "zivudid/framework/simulator/HPresenter.h"
#include "zivudid/framework/widgets/HCheckBox.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"
#include "zivudid/peripheral/usb/libusb/HUsbTransport.h"
#include "zivudid/peripheral/usb/simprobe/HSimProbe.h"

namespace {

// The imaging root's probe and exam switch: data {slot, probe, exam}.
constexpr int32_t kSwitchProbeAndExam = 24463;
// The B page's left/right and up/down flips: "Left"/"Right" and "Up"/"Down",
// the first of each pair upright.
constexpr int32_t kLeftRightGroup = 32804, kUpDownGroup = 32801;

HGroupBox* FindGroupBox(HObject* in, int32_t id) {
  for (HObject* c = in->GetFirstChild(); c; c = c->NextSibling() == in->GetFirstChild() ? nullptr : c->NextSibling()) {
    if (auto* group = dynamic_cast<HGroupBox*>(c); group && c->GetObjectId() == id) return group;
    if (HGroupBox* deeper = FindGroupBox(c, id)) return deeper;
  }
  return nullptr;
}

// The B page's flips set (or, with recordCurrent, taken by "Record
// Current" and checked to be these) and applied.
void ApplyFlips(bool recordCurrent, int32_t leftRight, int32_t upDown) {
  HExamImgDlg panel(nullptr, kImgPresetDlgId, 200, 0, -1, -1);
  HPresetPageBase* page = panel.CurrentPage();
  ASSERT_NE(page, nullptr);
  HGroupBox* lr = FindGroupBox(page, kLeftRightGroup);
  HGroupBox* ud = FindGroupBox(page, kUpDownGroup);
  ASSERT_NE(lr, nullptr);
  ASSERT_NE(ud, nullptr);
  if (recordCurrent) {
    panel.RecordCurrent();
    EXPECT_EQ(lr->GetCheckedIndex(), leftRight) << "the page's left/right";
    EXPECT_EQ(ud->GetCheckedIndex(), upDown) << "the page's up/down";
  } else {
    lr->SetCheckedIndex(leftRight);
    ud->SetCheckedIndex(upDown);
  }
  panel.Apply();
}

// The probe in use chosen again: its exam starts again.
void ChooseProbeAgain() {
  const auto* slots = dynamic_cast<const HProbeSlotManager*>(FindObjectById(HProbeSlotManager::kObjectId));
  ASSERT_NE(slots, nullptr);
  int32_t same[3] = {slots->CurrentSlot(), slots->CurrentProbe(), slots->CurrentExam()};
  HObject().SendMail(IMAGING_SYSTEM_ID, kSwitchProbeAndExam, 0, reinterpret_cast<intptr_t>(same));
}

class FlipZoomKeys : public AppFixture {
 protected:
  static constexpr uint8_t kCtrl = 4;
  static constexpr int32_t kRotationItem = 53319;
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
  // The single-B picture's window, its size and the picture shown there.
  struct Shown {
    HViewRect rect;
    int32_t w, h;
    std::vector<uint32_t> picture;
  };
  Shown UprightPicture() {
    const HViewRect r = Record().imageRect;
    return {r, r.Width(), r.Height(), r.Width() > 0 ? Picture(r) : std::vector<uint32_t>{}};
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
  // Mean grey difference of b against a turned a quarter about the
  // window's middle (clockwise on the screen, or the other way), over the
  // part of the window where both lie.
  static double TurnedDifference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int32_t w, int32_t h,
                                 bool clockwise) {
    const double cx = (w - 1) / 2.0, cy = (h - 1) / 2.0;
    double sum = 0;
    int32_t n = 0;
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) {
        const double dx = x - cx, dy = y - cy;
        const auto sx = static_cast<int32_t>(std::lround(clockwise ? cx + dy : cx - dy));
        const auto sy = static_cast<int32_t>(std::lround(clockwise ? cy - dx : cy + dx));
        if (sx < 0 || sx >= w || sy < 0 || sy >= h) continue;
        sum += std::abs(static_cast<int32_t>(a[static_cast<size_t>(sy) * w + sx] & 0xFF) -
                        static_cast<int32_t>(b[static_cast<size_t>(y) * w + x] & 0xFF));
        ++n;
      }
    return n > 0 ? sum / n : 1e9;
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
  // The focus mark beside the picture stands at the focus's depth as the
  // picture shows it: upside down, it mirrors with the picture.
  auto focusY = [this] {
    const HBImageView* view = FindFirstOf<HBImageView>(app);
    const HSinglePtn* mark = view && view->GetFocusMark() ? view->GetFocusMark()->GetMark(0) : nullptr;
    double y = 0;
    for (int32_t i = 0; mark && mark->IsShown() && i < mark->GetPointCount(); ++i) y += mark->GetPoint(i).y;
    return mark && mark->IsShown() && mark->GetPointCount() > 0 ? y / mark->GetPointCount() : -1.0;
  };
  const double middle = (r.top + r.bottom - 1) / 2.0, focus = focusY();
  ASSERT_GT(focus, 0) << "no focus mark";
  ASSERT_GT(std::fabs(focus - middle), 10) << "a focus in the middle mirrors onto itself";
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
    EXPECT_NEAR(focusY() - middle, c.v ? middle - focus : focus - middle, 3) << "the focus mark";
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
  // "Rotation" turns the picture a quarter a step: one step turns it
  // clockwise about the window's middle at the same scale; a step back by
  // two turns it the other way, and one more brings it upright.
  {
    const struct {
      const char* name;
      int32_t step, quarters;
      bool clockwise;
    } quarters[] = {{"a quarter", 1, 1, true}, {"three quarters", -2, 3, false}};
    for (const auto& q : quarters) {
      SCOPED_TRACE(q.name);
      PostUiInput(kRotationItem, UI_INC_DEC, q.step);
      ASSERT_TRUE(Eventually([&] {
        return (std::lround(Record().rotation / (3.1415926 / 2)) % 4 + 4) % 4 == q.quarters;
      })) << "the engine's turn: " << Record().rotation;
      const std::vector<uint32_t> shown = Picture(r);
      const double turned = TurnedDifference(plain, shown, w, h, q.clockwise);
      EXPECT_LT(turned * 3, Difference(plain, shown, w, h, false, false)) << "the picture is not turned";
      EXPECT_LT(turned * 3, TurnedDifference(plain, shown, w, h, !q.clockwise)) << "turned the wrong way";
    }
    PostUiInput(kRotationItem, UI_INC_DEC, 1);
    ASSERT_TRUE(Eventually([&] { return std::lround(Record().rotation / (3.1415926 / 2)) % 4 == 0; }))
        << Record().rotation;
  }
  // Two steps show it upside down and mirrored, with the focus mark at the
  // turned depth; two more bring the plain picture back.
  {
    const struct {
      const char* name;
      int32_t degrees;
      bool turned;
    } turns[] = {{"half a turn", 180, true}, {"a whole turn", 0, false}};
    for (const auto& t : turns) {
      SCOPED_TRACE(t.name);
      for (int32_t step = 0; step < 2; ++step) PostUiInput(kRotationItem, UI_INC_DEC, 1);
      // The engine turns by radians.
      ASSERT_TRUE(Eventually([&] { return std::lround(Record().rotation / (3.1415926 / 2)) == t.degrees / 90; }))
          << "the engine's turn: " << Record().rotation;
      const std::vector<uint32_t> shown = Picture(r);
      EXPECT_NEAR(focusY() - middle, t.turned ? middle - focus : focus - middle, 3) << "the focus mark";
      const double turned = Difference(plain, shown, w, h, t.turned, t.turned);
      if (t.turned)
        EXPECT_LT(turned * 3, Difference(plain, shown, w, h, false, false)) << "the picture is not turned";
      else
        EXPECT_LT(turned, 8.0);
    }
  }
  // Zoom: the picture's middle fills the window at 1.2 times.
  Key(SDLK_z, kCtrl);
  ASSERT_TRUE(Eventually([&] { return Record().zoomWindow[2] - Record().zoomWindow[0] < DSC_WIDTH; }));
  const HBeImgRecord zoomed = Record();
  EXPECT_NEAR(zoomed.zoomWindow[2] - zoomed.zoomWindow[0], DSC_WIDTH / 1.2, 2);
  EXPECT_NEAR(zoomed.zoomWindow[3] - zoomed.zoomWindow[1], DSC_HEIGHT / 1.2, 2);
  EXPECT_GT(Difference(plain, Picture(r), w, h, false, false), 8.0) << "the zoomed picture differs";
  // The value column shows the factor, as the screen draws it.
  auto zoomRow = [&]() -> const HValueItem* {
    const HBImageView* view = FindFirstOf<HBImageView>(app);
    return view && view->GetZoomParaArea() ? view->GetZoomParaArea()->GetZoomItem() : nullptr;
  };
  ASSERT_TRUE(Eventually([&] { return zoomRow() && zoomRow()->IsShown(); })) << "no zoom row";
  EXPECT_EQ(zoomRow()->GetValueText(), "1.2");
  const HRect row = zoomRow()->GetRect();
  Pump();
  const std::vector<uint32_t> ui = ScreenArea::UiLayer();
  const int32_t pitch = GetDisplayDevice(0)->GetWidth();
  std::vector<uint32_t> drawn;
  for (int32_t y = row.top; y < row.bottom; ++y)
    for (int32_t x = row.left; x < row.right; ++x) drawn.push_back(ui[static_cast<size_t>(y) * pitch + x]);
  ExpectGoldenFrame(AppGoldenPath("zoom_row.png"), drawn, row.Width(), row.Height());
  Key(SDLK_z, kCtrl);
  ASSERT_TRUE(Eventually([&] { return Record().zoomWindow[2] - Record().zoomWindow[0] == DSC_WIDTH; }));
  EXPECT_LT(Difference(plain, Picture(r), w, h, false, false), 8.0);
  EXPECT_TRUE(Eventually([&] { return zoomRow() == nullptr; })) << "the zoom row stays at 1.0";

  // The scan zoom chosen in the settings: the key shows the box, which the
  // trackball moves; the next press scans the box alone and the picture
  // shows it filled out; the third scans the whole field again.
  HObject asker;
  asker.SendMail(SYSTEM_STORE_ID, HImgZoomCtrl::kZoomModeMail, ParaOp::kSet, 1);
  auto boxLines = [&] { return static_cast<uint32_t>(asker.SendMail(HScanZoom::kObjectId, HScanZoom::kBoxLinesMail, 0, 0)); };
  auto scanZoomOn = [&] { return asker.SendMail(HScanZoom::kObjectId, HScanZoom::kMailId, ParaOp::kQuery, 0) != 0; };
  const auto* zoomCtrl = dynamic_cast<const HImgZoomCtrl*>(FindObjectById(HImgZoomCtrl::kObjectId));
  ASSERT_NE(zoomCtrl, nullptr);
  Key(SDLK_z, kCtrl);
  ASSERT_TRUE(Eventually([&] { return zoomCtrl->IsBoxShown(); })) << "no box";
  EXPECT_FALSE(scanZoomOn());
  EXPECT_EQ(Record().zoomWindow[2] - Record().zoomWindow[0], DSC_WIDTH) << "the display zoom stays off";
  const uint32_t placed = boxLines();
  WindowInputCapture().CaptureMouse();
  for (int32_t i = 0; i < 4; ++i) {
    WindowInputCapture().MouseMoveBy(-2, 0);
    Pump();
  }
  ASSERT_TRUE(Eventually([&] { return static_cast<int16_t>(boxLines() & 0xFFFF) < static_cast<int16_t>(placed & 0xFFFF); }))
      << "the trackball moves the box left";
  const uint32_t lines = boxLines();
  EXPECT_EQ((lines >> 16) - (lines & 0xFFFF), (placed >> 16) - (placed & 0xFFFF)) << "its width kept";
  Key(SDLK_z, kCtrl);
  ASSERT_TRUE(Eventually([&] { return scanZoomOn() && Record().zoomWindow[2] - Record().zoomWindow[0] < DSC_WIDTH; }))
      << "no scan zoom";
  EXPECT_FALSE(zoomCtrl->IsBoxShown());
  // The rounded frame stands around the thumbnail's place, the display
  // zoom's brackets and finder stay away.
  auto* scanView = dynamic_cast<HScanZoomImageView*>(FindObjectById(SCAN_ZOOM_VIEW_ID));
  auto* postView = dynamic_cast<HPostZoomImageView*>(FindObjectById(POST_ZOOM_VIEW_ID));
  ASSERT_TRUE(scanView && postView);
  ASSERT_TRUE(Eventually([&] { return scanView->IsZoomShown() && scanView->IsShown(); })) << "no rounded frame";
  EXPECT_FALSE(postView->IsZoomShown());
  Pump();
  {
    const HRect t = HPostZoomImageView::Thumbnail();
    const std::vector<uint32_t> ui = ScreenArea::UiLayer();
    const int32_t pitch = GetDisplayDevice(0)->GetWidth();
    auto at = [&](int32_t x, int32_t y) { return ui[static_cast<size_t>(y) * pitch + x] & 0xFFFFFF; };
    constexpr uint32_t kFrame = HScanZoomImageView::kFrameColour;
    const int32_t c = HScanZoomImageView::kCornerRadius, midX = (t.left + t.right) / 2, midY = (t.top + t.bottom) / 2;
    EXPECT_EQ(at(t.left, midY), kFrame);
    EXPECT_EQ(at(t.right - 1, midY), kFrame);
    EXPECT_EQ(at(midX, t.top - c), kFrame);
    EXPECT_EQ(at(midX, t.bottom - 1 + c), kFrame);
    // Rounded: the square corner stays bare, the arc passes inside it.
    EXPECT_NE(at(t.left, t.top - c), kFrame);
    EXPECT_NE(at(t.right - 1, t.bottom - 1 + c), kFrame);
    int32_t arc = 0;
    for (int32_t y = t.top - c; y < t.top; ++y)
      for (int32_t x = t.left; x < t.left + c; ++x) arc += at(x, y) == kFrame ? 1 : 0;
    EXPECT_GE(arc, c) << "no top-left arc";
  }
  // Inside the frame the whole field in small and the box on it: the box's
  // outline lies inside the field's rows and columns.
  struct Extent {
    int32_t left = INT32_MAX, top = INT32_MAX, right = INT32_MIN, bottom = INT32_MIN, points = 0;
  };
  auto extentOf = [](const HSinglePtn* p) {
    Extent e;
    for (int32_t i = 0; p && i < p->GetPointCount(); ++i) {
      const HPatternPoint q = p->GetPoint(i);
      e.left = std::min<int32_t>(e.left, q.x);
      e.right = std::max<int32_t>(e.right, q.x);
      e.top = std::min<int32_t>(e.top, q.y);
      e.bottom = std::max<int32_t>(e.bottom, q.y);
      ++e.points;
    }
    return e;
  };
  auto boxOutline = [&] {
    return extentOf(scanView->GetBoxFinder() ? scanView->GetBoxFinder()->GetPattern() : nullptr);
  };
  const HRect thumb = HPostZoomImageView::Thumbnail();
  const Extent field = extentOf(scanView->GetField());
  ASSERT_GT(field.points, 100) << "no field on the thumbnail";
  EXPECT_GE(field.top, thumb.top);
  EXPECT_LT(field.bottom, thumb.bottom);
  EXPECT_GT(field.bottom - field.top, thumb.Height() / 2) << "the field is not the whole depth";
  const Extent navBox = boxOutline();
  ASSERT_GT(navBox.points, 20) << "no box on the thumbnail";
  EXPECT_GE(navBox.left, field.left);
  EXPECT_LE(navBox.right, field.right);
  EXPECT_GE(navBox.top, field.top);
  EXPECT_LE(navBox.bottom, field.bottom);
  EXPECT_LT(navBox.right - navBox.left, field.right - field.left) << "the box is the whole field";
  {
    // On the screen: the field's colour at its outline, the box's at its.
    const std::vector<uint32_t> ui = ScreenArea::UiLayer();
    const int32_t pitch = GetDisplayDevice(0)->GetWidth();
    auto shownIn = [&](const HSinglePtn* p, uint32_t colour) {
      int32_t in = 0;
      for (int32_t i = 0; i < p->GetPointCount(); ++i) {
        const HPatternPoint q = p->GetPoint(i);
        in += (ui[static_cast<size_t>(q.y) * pitch + q.x] & 0xFFFFFF) == (colour & 0xFFFFFF) ? 1 : 0;
      }
      return in;
    };
    // Where the box lies on the field's outline, the box is drawn.
    EXPECT_GT(shownIn(scanView->GetField(), HScanZoomImageView::kFieldColour) * 2, field.points);
    const HSinglePtn* outline = scanView->GetBoxFinder()->GetPattern();
    EXPECT_EQ(shownIn(outline, outline->GetColor()), navBox.points);
    // The thumbnail in its rounded frame, the box where the trackball left it
    // (the picture under them is the live phantom's, left out here).
    const HRect& v = scanView->GetRect();
    HPicture* picture = scanView->GetKeptPicture();
    ASSERT_NE(picture, nullptr) << "no picture on the thumbnail";
    picture->Hide();
    Pump();
    const std::vector<uint32_t> bare = ScreenArea::UiLayer();
    picture->Show();
    Pump();
    std::vector<uint32_t> framed;
    for (int32_t y = v.top; y < v.bottom; ++y)
      for (int32_t x = v.left; x < v.right; ++x) framed.push_back(bare[static_cast<size_t>(y) * pitch + x]);
    ExpectGoldenFrame(AppGoldenPath("scan_zoom_navigation.png"), framed, v.Width(), v.Height());
  }
  // Under them the last picture of the whole field from before the zoom, in
  // small: read back through the thumbnail's scale (the whole picture's
  // height into the thumbnail's, the middles one over the other) it is the
  // plain picture, read upside down it is not; it stands while the zoomed
  // picture runs on.
  const auto thumbnailPixels = [&] {
    const std::vector<uint32_t> ui = ScreenArea::UiLayer();
    const int32_t pitch = GetDisplayDevice(0)->GetWidth();
    std::vector<uint32_t> out;
    for (int32_t y = thumb.top; y < thumb.bottom; ++y)
      for (int32_t x = thumb.left; x < thumb.right; ++x) out.push_back(ui[static_cast<size_t>(y) * pitch + x] & 0xFFFFFF);
    return out;
  };
  {
    // The picture shown again above is drawn at a later pass of the loop
    // on a loaded machine: wait for the screen to carry it.
    const auto drawnShare = [&] {
      const std::vector<uint32_t> now = thumbnailPixels();
      const std::vector<uint32_t>& k = scanView->GetKeptPixels();
      int64_t in = 0, on = 0;
      for (size_t i = 0; i < now.size() && i < k.size(); ++i)
        if ((k[i] & 0xFFFFFF) != 0) {
          ++in;
          on += now[i] == (k[i] & 0xFFFFFF);
        }
      return in > 0 && on * 10 > in * 9;
    };
    EXPECT_TRUE(Eventually(drawnShare));
    const std::vector<uint32_t> shown = thumbnailPixels();
    const std::vector<uint32_t>& kept = scanView->GetKeptPixels();
    ASSERT_EQ(kept.size(), shown.size());
    const double scale = static_cast<double>(h) / thumb.Height();
    int64_t inField = 0, drawn = 0;
    double same = 0, upsideDown = 0;
    for (int32_t y = 0; y < thumb.Height(); ++y)
      for (int32_t x = 0; x < thumb.Width(); ++x) {
        const size_t i = static_cast<size_t>(y) * thumb.Width() + x;
        if ((kept[i] & 0xFFFFFF) == 0) continue;
        ++inField;
        if (shown[i] != (kept[i] & 0xFFFFFF)) continue;  // under the outlines
        ++drawn;
        const auto px = static_cast<int32_t>(w / 2.0 + (x + 0.5 - thumb.Width() / 2.0) * scale);
        const auto py = static_cast<int32_t>((y + 0.5) * scale);
        if (px < 0 || px >= w || py < 0 || py >= h) continue;
        const auto grey = [&](int32_t gx, int32_t gy) { return static_cast<int32_t>(plain[static_cast<size_t>(gy) * w + gx] & 0xFF); };
        same += std::abs(static_cast<int32_t>(shown[i] & 0xFF) - grey(px, py));
        upsideDown += std::abs(static_cast<int32_t>(shown[i] & 0xFF) - grey(px, h - 1 - py));
      }
    EXPECT_GT(inField, static_cast<int64_t>(shown.size()) / 4) << "the whole field is not in the thumbnail";
    EXPECT_GT(drawn * 10, inField * 9) << "the picture is not on the screen";
    EXPECT_LT(same * 4, upsideDown) << "read through the thumbnail " << same / drawn << ", upside down " << upsideDown / drawn;
    Picture(r);
    EXPECT_TRUE(thumbnailPixels() == shown) << "the thumbnail follows the zoomed picture";
  }
  // The front end is told to scan the box alone.
  EXPECT_TRUE(HFeParamFacade::GetZoomView().on);
  EXPECT_EQ(HFeParamFacade::GetZoomView().lines, boxLines());
  // The probe fires the frame's lines from the box's first line to its
  // last, as many as across the whole face and so closer together.
  auto* probe = dynamic_cast<HSimProbe*>(GetUsbTransport());
  ASSERT_NE(probe, nullptr);
  const int32_t faceLines = HFeParamFacade::GetBLineCount();
  ASSERT_GT(faceLines, 2);
  const auto lineAcross = [&](uint32_t sixteenths) { return sixteenths / 16.0 / (faceLines - 1); };
  const double boxFirst = lineAcross(boxLines() & 0xFFFF), boxLast = lineAcross(boxLines() >> 16);
  ASSERT_GT(boxLast - boxFirst, 0.1);
  ASSERT_LT(boxLast - boxFirst, 0.9) << "the box is the whole face";
  const auto firedOnBox = [&] {
    const HSimProbe::FiredLines f = probe->LastFiredLines();
    return std::fabs(f.first - boxFirst) < 1e-3 && std::fabs(f.last - boxLast) < 1e-3;
  };
  EXPECT_TRUE(Eventually(firedOnBox)) << "fired from " << probe->LastFiredLines().first << " to "
                                      << probe->LastFiredLines().last << " of the face, the box "
                                      << boxFirst << " to " << boxLast;
  EXPECT_EQ(probe->LastFiredLines().count, faceLines);
  // The "Line Density" key steps round its levels while zoomed; the B
  // lines shown and the front end's zoomed lines stay the box's at each.
  for (int32_t press = 0; press < 4; ++press) {
    const intptr_t density = asker.SendMail(FeNotice::kBDispDensity, FeNotice::kBDispDensityMail, ParaOp::kQuery, 0);
    PostUiInput(53331, UI_INC_DEC, 1);
    ASSERT_TRUE(Eventually([&] {
      return asker.SendMail(FeNotice::kBDispDensity, FeNotice::kBDispDensityMail, ParaOp::kQuery, 0) != density;
    })) << "the key leaves the density at " << density;
    SCOPED_TRACE(testing::Message() << "line density from " << density);
    EXPECT_EQ(static_cast<uint32_t>(
                  asker.SendMail(HBDispLineRange::kObjectId, HBDispLineRange::kMailId, ParaOp::kQuery, 0)),
              boxLines());
    EXPECT_EQ(HFeParamFacade::GetZoomView().lines, boxLines());
    EXPECT_TRUE(scanZoomOn());
  }
  // The picture is the box of the whole picture spread out: read back
  // through the window the converter shows, the whole picture's structures
  // (a block's mean grey) match it far better than read straight. Pixel by
  // pixel they do not: the box's frames fire as many lines as the whole
  // face's, closer together, and the speckle between the whole picture's
  // lines is the box's own, finer across the lines than the whole
  // picture's there spread out. Around the box, where the whole picture
  // shows tissue, the probe sent nothing.
  const HBeImgRecord scanZoomed = Record();
  const double factor = static_cast<double>(DSC_WIDTH) / (scanZoomed.zoomWindow[2] - scanZoomed.zoomWindow[0]);
  EXPECT_GT(factor, 1.2);
  EXPECT_NEAR((scanZoomed.zoomWindow[3] - scanZoomed.zoomWindow[1]) * factor, DSC_HEIGHT, 2) << "proportions kept";
  const std::vector<uint32_t> boxShown = Picture(r);
  const auto grey = [&](const std::vector<uint32_t>& p, int32_t gx, int32_t gy) {
    return static_cast<int32_t>(p[static_cast<size_t>(gy) * w + gx] & 0xFF);
  };
  // The whole picture at the place the box's pixel shows.
  std::vector<uint32_t> spreadOut(boxShown.size());
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const double sx = (scanZoomed.zoomWindow[0] + (x + 0.5) / w * DSC_WIDTH / factor) * w / DSC_WIDTH;
      const double sy = (scanZoomed.zoomWindow[1] + (y + 0.5) / h * DSC_HEIGHT / factor) * h / DSC_HEIGHT;
      const int32_t px = std::clamp(static_cast<int32_t>(sx), 0, w - 1), py = std::clamp(static_cast<int32_t>(sy), 0, h - 1);
      spreadOut[static_cast<size_t>(y) * w + x] = plain[static_cast<size_t>(py) * w + px];
    }
  int64_t unscanned = 0, all = 0;
  for (int32_t y = 0; y < h; y += 2)
    for (int32_t x = 0; x < w; x += 2, ++all)
      unscanned += grey(boxShown, x, y) == 0 && grey(spreadOut, x, y) > 20 ? 1 : 0;
  EXPECT_GT(unscanned, all / 100) << "tissue around the box came back";
  // Blocks wide enough to hold several of the fan's speckle, which is as
  // coarse as its beam.
  constexpr int32_t kBlock = 32;
  double spread = 0, straight = 0;
  int64_t blocks = 0, inBlocks = 0;
  for (int32_t by = 0; by + kBlock <= h; by += kBlock)
    for (int32_t bx = 0; bx + kBlock <= w; bx += kBlock) {
      double shown = 0, whole = 0, same = 0;
      int32_t n = 0;
      for (int32_t y = by; y < by + kBlock; ++y)
        for (int32_t x = bx; x < bx + kBlock; ++x) {
          // Scanned in both, and in the whole picture straight.
          if (grey(boxShown, x, y) == 0 || grey(spreadOut, x, y) == 0 || grey(plain, x, y) == 0) continue;
          shown += grey(boxShown, x, y);
          whole += grey(spreadOut, x, y);
          same += grey(plain, x, y);
          ++n;
        }
      ++blocks;
      if (n < kBlock * kBlock * 9 / 10) continue;
      spread += std::fabs(shown - whole) / n;
      straight += std::fabs(shown - same) / n;
      ++inBlocks;
    }
  ASSERT_GT(inBlocks, blocks / 8);
  EXPECT_LT(spread * 3, straight) << "spread " << spread / inBlocks << ", straight " << straight / inBlocks;
  // Across: the grey from one pixel to the next beside it.
  const auto across = [&](const std::vector<uint32_t>& p) {
    double sum = 0;
    int64_t n = 0;
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x + 1 < w; ++x) {
        if (grey(boxShown, x, y) == 0 || grey(boxShown, x + 1, y) == 0 || grey(spreadOut, x, y) == 0 ||
            grey(spreadOut, x + 1, y) == 0)
          continue;
        sum += std::abs(grey(p, x + 1, y) - grey(p, x, y));
        ++n;
      }
    return n > 0 ? sum / n : 0.0;
  };
  EXPECT_GT(across(boxShown), 1.2 * across(spreadOut)) << "the box's picture is no finer than the whole one spread out";
  // While zoomed the trackball still moves the box, which goes out once the
  // moves pause.
  const uint32_t zoomedLines = boxLines();
  for (int32_t i = 0; i < 3; ++i) {
    WindowInputCapture().MouseMoveBy(2, 0);
    Pump();
  }
  ASSERT_TRUE(Eventually([&] { return boxLines() != zoomedLines && HFeParamFacade::GetZoomView().lines == boxLines(); }))
      << "the moved box is not applied";
  // The thumbnail's box follows right, its lines kept, the field stays. On
  // the fan the same lines lie wider across the screen the nearer the
  // middle they come: a move of the convex probe's 128 lines turns the box
  // by a few of them.
  EXPECT_TRUE(Eventually([&] { return boxOutline().left > navBox.left; })) << "the thumbnail's box stays";
  EXPECT_EQ((boxLines() >> 16) - (boxLines() & 0xFFFF), (zoomedLines >> 16) - (zoomedLines & 0xFFFF));
  EXPECT_NEAR(boxOutline().right - boxOutline().left, navBox.right - navBox.left, (navBox.right - navBox.left) / 20.0);
  EXPECT_EQ(extentOf(scanView->GetField()).left, field.left);
  Key(SDLK_z, kCtrl);
  ASSERT_TRUE(Eventually([&] { return !scanZoomOn() && Record().zoomWindow[2] - Record().zoomWindow[0] == DSC_WIDTH; }));
  EXPECT_FALSE(HFeParamFacade::GetZoomView().on);
  EXPECT_TRUE(Eventually([&] {
    const HSimProbe::FiredLines f = probe->LastFiredLines();
    return f.first == 0 && f.last == 1 && f.count == faceLines;
  })) << "the probe fires across the box alone still";
  EXPECT_TRUE(Eventually([&] { return !scanView->IsZoomShown() && !scanView->IsShown() && !scanView->GetFrame(); }))
      << "the rounded frame stays";
  EXPECT_FALSE(scanView->GetField() || scanView->GetBoxFinder() || scanView->GetKeptPicture()) << "the thumbnail stays";
  EXPECT_LT(Difference(plain, Picture(r), w, h, false, false), 8.0) << "the whole field again";
  // A probe and exam switch starts imaging over: the box the key showed
  // goes, so the next press shows it again rather than scanning it.
  Key(SDLK_z, kCtrl);
  ASSERT_TRUE(Eventually([&] { return zoomCtrl->IsBoxShown(); })) << "no box";
  {
    const auto* slots = dynamic_cast<const HProbeSlotManager*>(FindObjectById(HProbeSlotManager::kObjectId));
    ASSERT_NE(slots, nullptr);
    int32_t same[3] = {slots->CurrentSlot(), slots->CurrentProbe(), slots->CurrentExam()};
    asker.SendMail(IMAGING_SYSTEM_ID, kSwitchProbeAndExam, 0, reinterpret_cast<intptr_t>(same));
  }
  EXPECT_TRUE(Eventually([&] { return !zoomCtrl->IsBoxShown(); })) << "the box outlives the switch";
  Key(SDLK_z, kCtrl);
  EXPECT_TRUE(Eventually([&] { return zoomCtrl->IsBoxShown(); }));
  EXPECT_FALSE(scanZoomOn()) << "the key scans a box the switch took away";
  Key(SDLK_z, kCtrl);
  ASSERT_TRUE(Eventually(scanZoomOn));
  Key(SDLK_z, kCtrl);
  ASSERT_TRUE(Eventually([&] { return !scanZoomOn(); }));
  asker.SendMail(SYSTEM_STORE_ID, HImgZoomCtrl::kZoomModeMail, ParaOp::kSet, 0);
}

// The B page's left/right and up/down flips, applied, are how the probe's
// picture stands when its exam starts again (the probe chosen again here):
// mirrored both ways on the screen, the keys starting from there; set back,
// it stands upright.
TEST_F(FlipZoomKeys, TheBPagesFlipsAreHowThePictureStandsWhenTheExamStartsAgain) {
  Pump();
  ASSERT_EQ(Mode(), 0x1101);
  const auto [r, w, h, plain] = UprightPicture();
  ASSERT_GT(w, 0);
  const auto flip = [](int32_t mail) { return HObject().SendMail(B_TRANSMITTER_ID, mail, ParaOp::kQuery, 0); };
  ApplyFlips(false, 2, 2);
  ChooseProbeAgain();
  ASSERT_TRUE(Eventually([] { return Record().mirrorH != 0 && Record().mirrorV != 0; })) << "the engine's flips";
  const std::vector<uint32_t> shown = Picture(r);
  const double mirrored = Difference(plain, shown, w, h, true, true), straight = Difference(plain, shown, w, h, false, false);
  EXPECT_LT(mirrored * 3, straight) << "mirrored " << mirrored << ", straight " << straight;
  EXPECT_EQ(flip(24990), 1);
  EXPECT_EQ(flip(24991), 1);
  // The key turns the preset's flip back.
  Key(SDLK_BACKSLASH, kCtrl);
  EXPECT_TRUE(Eventually([] { return Record().mirrorH == 0 && Record().mirrorV != 0; }));
  ApplyFlips(false, 1, 1);
  ChooseProbeAgain();
  ASSERT_TRUE(Eventually([] { return Record().mirrorH == 0 && Record().mirrorV == 0; }));
  EXPECT_LT(Difference(plain, Picture(r), w, h, false, false), 8.0) << "upright again";
  EXPECT_EQ(flip(24990), 0);
}

// "Record Current" takes the picture's flips as the key left them: the B
// page shows them, and applied they are how the picture stands when the
// exam starts again, though the key set it upright meanwhile.
TEST_F(FlipZoomKeys, RecordCurrentTakesThePicturesFlips) {
  Pump();
  ASSERT_EQ(Mode(), 0x1101);
  const auto [r, w, h, plain] = UprightPicture();
  ASSERT_GT(w, 0);
  Key(SDLK_BACKSLASH, kCtrl);
  ASSERT_TRUE(Eventually([] { return Record().mirrorH != 0 && Record().mirrorV == 0; })) << "the key's flip";
  ApplyFlips(true, 2, 1);
  Key(SDLK_BACKSLASH, kCtrl);
  ASSERT_TRUE(Eventually([] { return Record().mirrorH == 0; })) << "upright by the key";
  ChooseProbeAgain();
  ASSERT_TRUE(Eventually([] { return Record().mirrorH != 0 && Record().mirrorV == 0; })) << "the recorded flip";
  const std::vector<uint32_t> shown = Picture(r);
  const double mirrored = Difference(plain, shown, w, h, true, false), straight = Difference(plain, shown, w, h, false, false);
  EXPECT_LT(mirrored * 3, straight) << "mirrored " << mirrored << ", straight " << straight;
  // Upright again for the exams after.
  ApplyFlips(false, 1, 1);
  ChooseProbeAgain();
  EXPECT_TRUE(Eventually([] { return Record().mirrorH == 0 && Record().mirrorV == 0; }));
}

// Zoomed, the trackball rolled right and down moves the window over the
// scan image left and up, so the picture on the screen moves right and down
// with the hand, and the knob steps the zoom; unzoomed the trackball pans
// nothing.
// What is drawn over the picture is placed with the B geometry: zoomed and
// panned, a screen pixel taken back through it to the body and out through
// the unzoomed geometry lands on the same tissue in the unzoomed picture,
// as the speckle shows, where the unzoomed geometry's own pixel does not.
TEST_F(FlipZoomKeys, TheOverlaysGeometryFollowsTheZoomedAndPannedPicture) {
  Pump();
  ASSERT_EQ(Mode(), 0x1101);
  const HViewRect r = Record().imageRect;
  const int32_t w = r.Width(), h = r.Height();
  const auto geometry = [] {
    HScanGeometry g;
    auto* view = dynamic_cast<HBImageView*>(FindObjectById(VIEW_ID_SINGLE_B));
    if (view && view->GetBProxy()) FillScanGeometry(view->GetBProxy(), &g);
    return g;
  };
  ASSERT_TRUE(Eventually([&] { return geometry().PixelsPerSample > 0; }));
  HScanGeometry unzoomedGeometry = geometry();
  const std::vector<uint32_t> unzoomed = Picture(r);
  // Mean grey difference of the shown picture against the unzoomed one read
  // where the given geometry's pixels lie in it, over the middle of the
  // window (every third pixel each way).
  const auto difference = [&](const std::vector<uint32_t>& shown, HScanGeometry g) {
    HCoordiConvert from(&g), to(&unzoomedGeometry);
    double sum = 0;
    int64_t n = 0;
    for (int32_t y = h / 4; y < 3 * h / 4; y += 3)
      for (int32_t x = w / 4; x < 3 * w / 4; x += 3) {
        double px = 0, py = 0, ux = 0, uy = 0;
        from.ScreenToPhysical(x + r.left, y + r.top, &px, &py);
        to.PhysicalToScreen(px, py, &ux, &uy);
        const auto ix = static_cast<int32_t>(std::lround(ux)) - r.left;
        const auto iy = static_cast<int32_t>(std::lround(uy)) - r.top;
        if (ix < 0 || ix >= w || iy < 0 || iy >= h) continue;
        sum += std::abs(static_cast<int32_t>(shown[static_cast<size_t>(y) * w + x] & 0xFF) -
                        static_cast<int32_t>(unzoomed[static_cast<size_t>(iy) * w + ix] & 0xFF));
        ++n;
      }
    return n > 0 ? sum / static_cast<double>(n) : 1e9;
  };
  // A pan moves by whole samples and the zoomed picture is resampled: it
  // lies within a pixel of the geometry's, not on it, and matches far
  // better there than where the geometry before the change lies.
  Key(SDLK_z, kCtrl);
  ASSERT_TRUE(Eventually([&] { return Record().zoomWindow[3] - Record().zoomWindow[1] < DSC_HEIGHT; }));
  ASSERT_TRUE(Eventually([&] { return geometry().Zoom > 1.0; })) << "the geometry zooms with the picture";
  const std::vector<uint32_t> zoomed = Picture(r);
  EXPECT_GT(difference(zoomed, unzoomedGeometry), 2.5 * difference(zoomed, geometry())) << "the picture is magnified";
  WindowInputCapture().CaptureMouse();
  const HBeImgRecord before = Record();
  const HScanGeometry zoomedGeometry = geometry();
  for (int32_t i = 0; i < 10; ++i) {
    WindowInputCapture().MouseMoveBy(3, 2);
    Pump();
  }
  ASSERT_TRUE(Eventually([&] { return Record().zoomWindow[1] < before.zoomWindow[1]; }));
  ASSERT_TRUE(Eventually([&] { return geometry().PanY != zoomedGeometry.PanY; })) << "the geometry pans";
  const std::vector<uint32_t> panned = Picture(r);
  EXPECT_GT(difference(panned, zoomedGeometry), 2.5 * difference(panned, geometry())) << "the picture moved";
  Key(SDLK_z, kCtrl);
}

TEST_F(FlipZoomKeys, TheTrackballPansTheZoomedPicture) {
  Pump();
  ASSERT_EQ(Mode(), 0x1101);
  const HViewRect r = Record().imageRect;
  const int32_t w = r.Width(), h = r.Height();
  Key(SDLK_z, kCtrl);
  ASSERT_TRUE(Eventually([&] { return Record().zoomWindow[2] - Record().zoomWindow[0] < DSC_WIDTH; }));
  const HBeImgRecord before = Record();
  const std::vector<uint32_t> zoomed = Picture(r);
  WindowInputCapture().CaptureMouse();
  for (int32_t i = 0; i < 10; ++i) {
    WindowInputCapture().MouseMoveBy(3, 2);
    Pump();
  }
  ASSERT_TRUE(Eventually([&] { return Record().zoomWindow[0] < before.zoomWindow[0]; })) << "the window moves left";
  const HBeImgRecord after = Record();
  EXPECT_LT(after.zoomWindow[1], before.zoomWindow[1]) << "and up";
  EXPECT_EQ(after.zoomWindow[2] - after.zoomWindow[0], before.zoomWindow[2] - before.zoomWindow[0]) << "same zoom";
  // On the screen the panned picture is the zoomed one moved right and
  // down: the best of the shifts matches it nearly as well as the picture
  // matches itself, where it stood it does not.
  const std::vector<uint32_t> panned = Picture(r);
  // Every third pixel each way is enough to tell the shifts apart.
  auto shifted = [&](int32_t ox, int32_t oy) {
    double sum = 0;
    int64_t n = 0;
    for (int32_t y = std::max(0, oy); y < h + std::min(0, oy); y += 3)
      for (int32_t x = std::max(0, ox); x < w + std::min(0, ox); x += 3, ++n)
        sum += std::abs(static_cast<int32_t>(panned[static_cast<size_t>(y) * w + x] & 0xFF) -
                        static_cast<int32_t>(zoomed[static_cast<size_t>(y - oy) * w + (x - ox)] & 0xFF));
    return n ? sum / static_cast<double>(n) : 0.0;
  };
  double best = shifted(0, 0);
  int32_t bx = 0, by = 0;
  for (int32_t oy = -20; oy <= 20; ++oy)
    for (int32_t ox = -20; ox <= 20; ++ox)
      if (const double d = shifted(ox, oy); d < best) {
        best = d;
        bx = ox;
        by = oy;
      }
  EXPECT_GT(bx, 0) << "right";
  EXPECT_GT(by, 0) << "down";
  EXPECT_LT(best * 2, shifted(0, 0)) << "moved " << bx << "," << by;

  // The knob (the wheel's first function) steps the zoom: towards the user
  // closer, away back out.
  ASSERT_EQ(WindowInputCapture().WheelFunction(), 0);
  const int32_t width = after.zoomWindow[2] - after.zoomWindow[0];
  WindowInputCapture().Wheel(-120);
  Pump();
  ASSERT_TRUE(Eventually([&] { return Record().zoomWindow[2] - Record().zoomWindow[0] < width; })) << "closer";
  WindowInputCapture().Wheel(120);
  Pump();
  ASSERT_TRUE(Eventually([&] { return Record().zoomWindow[2] - Record().zoomWindow[0] == width; })) << "back";

  // Unzoomed the trackball is given back and nothing pans.
  Key(SDLK_z, kCtrl);
  ASSERT_TRUE(Eventually([&] { return Record().zoomWindow[2] - Record().zoomWindow[0] == DSC_WIDTH; }));
  WindowInputCapture().MouseMoveBy(5, 5);
  Pump();
  EXPECT_EQ(Record().zoomWindow[0], 0);
  EXPECT_EQ(Record().zoomWindow[1], 0);
}

}  // namespace

namespace {

// Zoomed, the navigation view stands over the thumbnail's place: corner
// brackets around it and the finder of the part of the picture the zoomed
// display shows, published for the picture's cutting; beneath them the
// navigation picture shows the whole picture small, a quarter of the
// unzoomed picture's pixels each way. A pan moves the finder with the
// window, and unzoomed the view and the picture go.
TEST_F(FlipZoomKeys, TheZoomedPictureShowsWhereItStandsOnTheNavigationView) {
  Pump();
  auto* view = dynamic_cast<HPostZoomImageView*>(FindObjectById(POST_ZOOM_VIEW_ID));
  ASSERT_NE(view, nullptr);
  EXPECT_FALSE(view->IsZoomShown()) << "a navigation view before the zoom";
  const HRect thumbnail = HPostZoomImageView::Thumbnail();
  const HViewRect bWindow = Record().imageRect;
  const HViewRect naviWindow{thumbnail.left, thumbnail.top, thumbnail.right, thumbnail.bottom};
  ASSERT_TRUE(bWindow.left >= naviWindow.right || bWindow.bottom <= naviWindow.top) << "the thumbnail lies on the picture";
  auto lit = [](const std::vector<uint32_t>& pixels) {
    return std::count_if(pixels.begin(), pixels.end(), [](uint32_t p) { return (p & 0xFFFFFF) != 0; });
  };
  const std::vector<uint32_t> whole = Picture(bWindow);
  EXPECT_EQ(lit(Picture(naviWindow)), 0) << "a navigation picture before the zoom";
  Key(SDLK_z, kCtrl);
  ASSERT_TRUE(Eventually([&] { return Record().zoomWindow[2] - Record().zoomWindow[0] < DSC_WIDTH; }));
  ASSERT_TRUE(Eventually([&] { return view->IsZoomShown() && view->IsShown(); })) << "no navigation view";
  // About the picture's middle at 1.2 times: a quarter of the picture's
  // units a pixel, so a finder of the zoomed part's height.
  auto zoomedHeight = [] {
    const HPostZoomImageView::FinderRect g = HPostZoomImageView::PublishedFinder();
    return std::abs(g.bottom - g.top + 1 - DSC_HEIGHT / 1.2 / 4) <= 1.5;
  };
  ASSERT_TRUE(Eventually(zoomedHeight)) << "no finder published";
  {
    // Mean grey difference of the navigation picture against the unzoomed
    // picture read at every fourth pixel from (ox, oy): where it matches,
    // it matches far better than one thumbnail pixel or half of one off.
    const std::vector<uint32_t> navigation = Picture(naviWindow);
    const int32_t w = bWindow.Width(), h = bWindow.Height(), sw = naviWindow.Width(), sh = naviWindow.Height();
    auto against = [&](int32_t ox, int32_t oy) {
      double sum = 0;
      int64_t n = 0;
      for (int32_t y = 0; y < sh; ++y)
        for (int32_t x = 0; x < sw; ++x) {
          const int32_t wx = 4 * x + ox, wy = 4 * y + oy;
          if (wx < 0 || wy < 0 || wx >= w || wy >= h) continue;
          sum += std::abs(static_cast<int32_t>(navigation[static_cast<size_t>(y) * sw + x] & 0xFF) -
                          static_cast<int32_t>(whole[static_cast<size_t>(wy) * w + wx] & 0xFF));
          ++n;
        }
      return n ? sum / static_cast<double>(n) : 1e9;
    };
    EXPECT_GT(lit(navigation), sw * sh / 4) << "no navigation picture";
    const double there = against(0, 0);
    for (const auto& [ox, oy] : {std::pair{4, 0}, {-4, 0}, {0, 4}, {0, -4}, {2, 2}, {-2, -2}})
      EXPECT_LT(there * 4, against(ox, oy)) << "the navigation picture is the whole one moved " << ox << "," << oy;
  }
  // Unzoomed the B view's columns are the thumbnail's (the navigation
  // picture above): 1.2 times closer it shows the middle of them, a 1.2th
  // of their width, not the window's wider part beyond the view.
  const HPostZoomImageView::FinderRect f = HPostZoomImageView::PublishedFinder();
  const int32_t windowLeft = Record().zoomWindow[0];
  EXPECT_NEAR((f.left + f.right) / 2.0, (thumbnail.left + thumbnail.right - 1) / 2.0, 1.0);
  EXPECT_NEAR((f.top + f.bottom) / 2.0, (thumbnail.top + thumbnail.bottom - 1) / 2.0, 1.0);
  EXPECT_NEAR(f.right - f.left + 1, thumbnail.Width() / 1.2, 1.5) << "the finder is not the part the view shows";
  EXPECT_GT(view->GetFinder()->GetPointCount(), 2 * (f.right - f.left));
  Pump();
  const HRect shown = view->GetRect();
  const std::vector<uint32_t> ui = ScreenArea::UiLayer();
  const int32_t pitch = GetDisplayDevice(0)->GetWidth();
  std::vector<uint32_t> drawn;
  for (int32_t y = shown.top; y < shown.bottom; ++y)
    for (int32_t x = shown.left; x < shown.right; ++x) drawn.push_back(ui[static_cast<size_t>(y) * pitch + x]);
  ExpectGoldenFrame(AppGoldenPath("zoom_navigation.png"), drawn, shown.Width(), shown.Height());

  WindowInputCapture().CaptureMouse();
  for (int32_t i = 0; i < 10; ++i) {
    WindowInputCapture().MouseMoveBy(3, 2);
    Pump();
  }
  ASSERT_TRUE(Eventually([&] { return Record().zoomWindow[0] < 60; })) << "the window does not move";
  // The finder moves with the window, a pixel for four of its units.
  EXPECT_TRUE(Eventually([&] {
    return std::abs(HPostZoomImageView::PublishedFinder().left - f.left - (Record().zoomWindow[0] - windowLeft) / 4.0) <= 1;
  })) << "the finder stays where the window was";
  EXPECT_LT(HPostZoomImageView::PublishedFinder().left, f.left);

  Key(SDLK_z, kCtrl);
  ASSERT_TRUE(Eventually([&] { return Record().zoomWindow[2] - Record().zoomWindow[0] == DSC_WIDTH; }));
  EXPECT_TRUE(Eventually([&] { return !view->IsZoomShown() && !view->IsShown(); })) << "the view stays unzoomed";
  EXPECT_EQ(lit(Picture(naviWindow)), 0) << "the navigation picture stays unzoomed";
}

}  // namespace

namespace {

// The zoom as the user follows it beside the picture: the zoom key's lamp,
// the navigation picture, the trackball and the controller's answers.
class ZoomEvents : public FlipZoomKeys {
 protected:
  static bool Lamp() {
    HFuncItem item;
    GetFuncItemCatalog().Find(item, HImgZoomCtrl::kZoomItem);
    return (item.flags & FUNC_FLAG_OFF) == 0;
  }
  static bool Zoomed() { return Record().zoomWindow[2] - Record().zoomWindow[0] < DSC_WIDTH; }
  static const HImgZoomCtrl* Ctrl() { return dynamic_cast<const HImgZoomCtrl*>(FindObjectById(HImgZoomCtrl::kObjectId)); }
  static const HBCZoomNaviImg* Navigation() {
    return dynamic_cast<const HBCZoomNaviImg*>(FindObjectById(HBCZoomNaviImg::kObjectId));
  }
  static const HViewFindingBase* BoxFinder() {
    return dynamic_cast<const HViewFindingBase*>(FindObjectById(ZOOM_BOX_FINDER_ID));
  }
  static intptr_t Ask(int32_t mail) { return HObject().SendMail(HImgZoomCtrl::kObjectId, mail, 0, 0); }
  static uint64_t Downloads() { return HFeParamCalc::GetInstance()->GetDownloadCount(); }
  static bool ScanZoomOn() { return HObject().SendMail(HScanZoom::kObjectId, HScanZoom::kMailId, ParaOp::kQuery, 0) != 0; }
  // Each place that shows the display zoom shows it, or none does.
  void ExpectDisplayZoom(bool on, const char* when) {
    SCOPED_TRACE(when);
    EXPECT_TRUE(Eventually([&] { return Zoomed() == on; })) << "the picture";
    EXPECT_EQ(Lamp(), on) << "the zoom key's lamp";
    EXPECT_EQ(Navigation()->IsActive(), on) << "the navigation picture";
    EXPECT_EQ(Ctrl()->GetRes()->IsTrackballHeld(), on) << "the trackball";
    EXPECT_EQ(Ask(HImgZoomCtrl::kDisplayZoomQuery), on ? 1 : 0);
    EXPECT_EQ(Ask(HImgZoomCtrl::kAnyZoomQuery), on ? 1 : 0);
    EXPECT_EQ(Ask(HImgZoomCtrl::kScanZoomQuery), 0);
  }
};

// The display zoom lights the zoom key and shows the whole picture in the
// navigation thumbnail while the trackball pans; Esc ends it all. Frozen
// and live again the zoom keeps the trackball; another display without
// the zoom gives it back, and in the display where the zoom stood it takes
// it again.
TEST_F(ZoomEvents, EscAFreezeAndTheDisplaysLeadTheDisplayZoom) {
  Pump();
  ASSERT_EQ(Mode(), 0x1101);
  ASSERT_TRUE(Ctrl() && Navigation() && BoxFinder()) << "the zoom's objects are not in the program";
  ExpectDisplayZoom(false, "at the start");
  const uint64_t downloads = Downloads();
  Key(SDLK_z, kCtrl);
  ExpectDisplayZoom(true, "the zoom key");
  EXPECT_EQ(Downloads(), downloads) << "the display zoom reaches the front end";
  Key(SDLK_ESCAPE);
  ExpectDisplayZoom(false, "Esc");
  // Esc without a zoom leaves the next press its zoom.
  Key(SDLK_ESCAPE);
  Key(SDLK_z, kCtrl);
  ExpectDisplayZoom(true, "the zoom key again");

  ToggleFreeze();
  ASSERT_TRUE(Frozen());
  EXPECT_TRUE(Zoomed()) << "the frozen picture keeps its zoom";
  EXPECT_TRUE(Lamp());
  // A caliper on the zoomed picture takes the trackball: Esc ends the
  // caliper and leaves the zoom.
  auto caliper = [] {
    const HMeasManager* m = RunningMeasManager();
    return m && m->CurrentStateIndex() == HMeasManager::STATE_CALIPER;
  };
  Key(SDLK_c, kCtrl);
  ASSERT_TRUE(Eventually(caliper)) << "no caliper";
  EXPECT_FALSE(Ctrl()->GetRes()->IsTrackballHeld());
  Key(SDLK_ESCAPE);
  ASSERT_TRUE(Eventually([&] { return !caliper(); }));
  EXPECT_TRUE(Zoomed()) << "Esc ended the zoom under the caliper";
  EXPECT_TRUE(Lamp());
  ToggleFreeze();
  ASSERT_FALSE(Frozen());
  ExpectDisplayZoom(true, "live again");
  const int32_t left = Record().zoomWindow[0];
  WindowInputCapture().CaptureMouse();
  for (int32_t i = 0; i < 5; ++i) {
    WindowInputCapture().MouseMoveBy(3, 0);
    Pump();
  }
  EXPECT_TRUE(Eventually([&] { return Record().zoomWindow[0] < left; })) << "the trackball no longer pans";

  // M/B and back: whatever the B picture of each display shows, the lamp,
  // the thumbnail and the trackball show the same.
  // M/B's key twice: its cursor over the B picture first.
  for (const auto& [key, presses, mode] : {std::tuple{SDLK_F2, 2, 0x2001}, {SDLK_F1, 1, 0x1101}}) {
    for (int32_t i = 0; i < presses; ++i) Key(key);
    ASSERT_TRUE(Eventually([&, m = mode] { return Mode() == m; }));
    Pump();
    SCOPED_TRACE(testing::Message() << "display " << std::hex << mode);
    const auto* b = dynamic_cast<const HBCImgQueryProxy*>(ImgQueryProxyOf(QueryViewImage(B_TRANSMITTER_ID, IMG_PROXY_OWN)));
    ASSERT_NE(b, nullptr);
    ExpectDisplayZoom(b->IsDisplayZoomed(), "the display changed");
  }
  // A probe and exam switch starts imaging over: whatever zoom the picture
  // keeps, the lamp, the thumbnail and the trackball keep with it.
  if (!Zoomed()) Key(SDLK_z, kCtrl);
  ASSERT_TRUE(Eventually(Zoomed));
  {
    const auto* slots = dynamic_cast<const HProbeSlotManager*>(FindObjectById(HProbeSlotManager::kObjectId));
    ASSERT_NE(slots, nullptr);
    int32_t same[3] = {slots->CurrentSlot(), slots->CurrentProbe(), slots->CurrentExam()};
    HObject().SendMail(IMAGING_SYSTEM_ID, kSwitchProbeAndExam, 0, reinterpret_cast<intptr_t>(same));
    Pump();
    const auto* b = dynamic_cast<const HBCImgQueryProxy*>(ImgQueryProxyOf(QueryViewImage(B_TRANSMITTER_ID, IMG_PROXY_OWN)));
    ASSERT_NE(b, nullptr);
    ExpectDisplayZoom(b->IsDisplayZoomed(), "the probe switch");
  }
  if (Zoomed()) Key(SDLK_z, kCtrl);
  ExpectDisplayZoom(false, "the end");
}

// With the scan zoom chosen, a freeze, Esc, another display and the colour
// key each take the box away with its trackball, so the next press shows it again; Esc
// ends the scan zoom the box started, and the front end scans the whole
// field again.
TEST_F(ZoomEvents, AFreezeEscAndADisplayChangeEndTheZoomBox) {
  Pump();
  ASSERT_EQ(Mode(), 0x1101);
  HObject asker;
  asker.SendMail(SYSTEM_STORE_ID, HImgZoomCtrl::kZoomModeMail, ParaOp::kSet, 1);
  auto boxShown = [&](bool on) {
    return Ctrl()->IsBoxShown() == on && BoxFinder()->IsActive() == on;
  };
  // Each ends the box; what follows it brings the live single B back.
  const struct {
    const char* name;
    std::function<void()> end, back;
  } enders[] = {{"a freeze", [&] { ToggleFreeze(); }, [&] { ToggleFreeze(); }},
                {"Esc", [&] { Key(SDLK_ESCAPE); }, [] {}},
                {"M/B", [&] { MKeysToMB(); }, [&] { Key(SDLK_F1); }},
                {"colour", [&] { Key(SDLK_F3); }, [&] { Key(SDLK_F3); }}};
  for (const auto& e : enders) {
    SCOPED_TRACE(e.name);
    Key(SDLK_z, kCtrl);
    ASSERT_TRUE(Eventually([&] { return boxShown(true); })) << "no box";
    EXPECT_FALSE(Lamp()) << "the box alone lights the key";
    e.end();
    ASSERT_TRUE(Eventually([&] { return boxShown(false); })) << "the box stays";
    EXPECT_FALSE(ScanZoomOn());
    e.back();
    ASSERT_FALSE(Frozen());
    ASSERT_TRUE(Eventually([] { return Mode() == 0x1101; }));
    EXPECT_TRUE(boxShown(false)) << "the box comes back by itself";
    EXPECT_FALSE(HFeParamFacade::GetZoomView().on);
  }
  // The box scanned: the key is lit and the front end scans the box; Esc
  // scans the whole field again and puts the box and the lamp out.
  Key(SDLK_z, kCtrl);
  ASSERT_TRUE(Eventually([&] { return boxShown(true); }));
  const uint64_t downloads = Downloads();
  Key(SDLK_z, kCtrl);
  ASSERT_TRUE(Eventually([] { return ScanZoomOn() && Zoomed() && HFeParamFacade::GetZoomView().on; })) << "no scan zoom";
  EXPECT_EQ(Downloads() - downloads, 1u) << "the box reaches the front end in one write";
  EXPECT_TRUE(Lamp());
  EXPECT_EQ(Ask(HImgZoomCtrl::kScanZoomQuery), 1);
  EXPECT_EQ(Ask(HImgZoomCtrl::kAnyZoomQuery), 1);
  EXPECT_FALSE(Navigation()->IsActive()) << "the display zoom's thumbnail over the scan zoom's";
  Key(SDLK_ESCAPE);
  EXPECT_TRUE(Eventually([] { return !ScanZoomOn() && !Zoomed(); })) << "Esc leaves the scan zoom";
  EXPECT_FALSE(HFeParamFacade::GetZoomView().on) << "the front end still scans the box";
  EXPECT_TRUE(boxShown(false));
  EXPECT_FALSE(Lamp());
  EXPECT_EQ(Ask(HImgZoomCtrl::kAnyZoomQuery), 0);
  asker.SendMail(SYSTEM_STORE_ID, HImgZoomCtrl::kZoomModeMail, ParaOp::kSet, 0);
}

// A scan zoom box drawn small: the front end scans it and the picture
// shows the window around it, at most four times enlarged; the display
// zoom then brings the box out to fill the picture, the zoom step at or
// below what the picture holds, with the box in the middle. The depth axis
// counts the pixels a centimetre the picture shows, the trackball stays
// the box's, and the key that ends the scan zoom ends its zoom too.
TEST_F(ZoomEvents, ASmallScanZoomBoxIsBroughtOutToFillThePicture) {
  Pump();
  ASSERT_EQ(Mode(), 0x1101);
  HObject asker;
  const auto pixelsPerCm = [] {
    const auto* v = dynamic_cast<const HBImageView*>(FindObjectById(VIEW_ID_SINGLE_B));
    return v && v->GetDepthAxis() && v->GetDepthAxis()->GetVerticalAxis()
               ? v->GetDepthAxis()->GetVerticalAxis()->GetScale().pixelsPerUnit
               : 0.0;
  };
  const auto zoomIndex = [&] {
    return asker.SendMail(B_TRANSMITTER_ID, HBeGeomTransPara::kZoomIndexMail, ParaOp::kQuery, 0);
  };
  const auto boxWindow = [] {
    HBeImgParamLock lock(HBeImgParam::GetInstance());
    const int32_t* w = HDscCoefParam::GetInstance()->Area(0).m_ScanWindow;
    return std::vector<int32_t>(w, w + 4);
  };
  ASSERT_TRUE(Eventually([&] { return pixelsPerCm() > 0; })) << "no depth axis";
  const double unzoomed = pixelsPerCm();
  asker.SendMail(SYSTEM_STORE_ID, HImgZoomCtrl::kZoomModeMail, ParaOp::kSet, 1);
  Key(SDLK_z, kCtrl);
  ASSERT_TRUE(Eventually([&] { return Ctrl()->IsBoxShown(); })) << "no box";
  // Drawn in as far as it goes, as the box's size finder draws it.
  for (int32_t i = 0; i < 60; ++i) {
    constexpr int16_t kIn = -4;
    asker.SendMail(HScanZoom::kObjectId, HScanZoom::kResizeMail, 0,
                   static_cast<intptr_t>(static_cast<uint32_t>(static_cast<uint16_t>(kIn)) << 16 |
                                         static_cast<uint16_t>(kIn)));
  }
  Key(SDLK_z, kCtrl);
  ASSERT_TRUE(Eventually([] { return ScanZoomOn() && HFeParamFacade::GetZoomView().on; })) << "no scan zoom";
  std::vector<int32_t> window;
  ASSERT_TRUE(Eventually([&] {
    window = boxWindow();
    return window[2] > window[0] && window[2] - window[0] < DSC_WIDTH;
  })) << "the picture does not show the box's window";
  const double boxFactor = static_cast<double>(DSC_HEIGHT) / (window[3] - window[1]);
  EXPECT_NEAR(boxFactor, 4.0, 0.1) << "the box is no small one";
  // The display zoom over it: a step of the table, more than the box's
  // window alone.
  ASSERT_TRUE(Eventually([&] { return zoomIndex() > 1; })) << "the zoom stays at step " << zoomIndex();
  const double step = HBeGeomTransPara::ZoomOfIndex(static_cast<int32_t>(zoomIndex()));
  EXPECT_TRUE(Eventually([&] {
    const HBeImgRecord r = Record();
    return std::fabs(r.zoomWindow[2] - r.zoomWindow[0] - (window[2] - window[0]) / step) <= 1.5;
  })) << "the engine shows " << Record().zoomWindow[2] - Record().zoomWindow[0] << " of the box window's "
      << window[2] - window[0] << " columns at " << step;
  // The box in the middle: the window shown lies inside the box's window.
  const HBeImgRecord r = Record();
  EXPECT_GE(r.zoomWindow[0], window[0]);
  EXPECT_LE(r.zoomWindow[2], window[2]);
  EXPECT_GE(r.zoomWindow[1], window[1]);
  EXPECT_LE(r.zoomWindow[3], window[3]);
  // On the screen the scanned box spreads over most of the picture: the
  // probe sends nothing around it, and its echoes reach across most of the
  // picture's columns and down most of its rows (drawn in the box's window
  // alone, a quarter of them at most).
  {
    const HViewRect pr = r.imageRect;
    const std::vector<uint32_t> shown = Picture(pr);
    const int32_t w = pr.Width(), h = pr.Height();
    std::vector<int32_t> columns(static_cast<size_t>(w)), rows(static_cast<size_t>(h));
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x)
        if ((shown[static_cast<size_t>(y) * w + x] & 0xFF) > 20) ++columns[static_cast<size_t>(x)], ++rows[static_cast<size_t>(y)];
    const auto reached = [](const std::vector<int32_t>& lit) {
      return std::count_if(lit.begin(), lit.end(), [](int32_t n) { return n >= 3; });
    };
    EXPECT_GT(reached(columns) * 10, w * 6) << reached(columns) << " of " << w << " columns show the box";
    EXPECT_GT(reached(rows) * 10, h * 8) << reached(rows) << " of " << h << " rows show the box";
  }
  // The depth axis beside the picture counts the pixels a centimetre it
  // shows: the box's window enlarged, and the zoom over it.
  EXPECT_TRUE(Eventually([&] {
    return std::fabs(pixelsPerCm() - unzoomed * boxFactor * step) < 0.02 * unzoomed * boxFactor * step;
  })) << pixelsPerCm() << " pixels a centimetre, " << unzoomed << " unzoomed, the box's window " << boxFactor
      << " times and the zoom " << step;
  EXPECT_EQ(Ask(HImgZoomCtrl::kScanZoomQuery), 1);
  EXPECT_EQ(Ask(HImgZoomCtrl::kDisplayZoomQuery), 0) << "the scan zoom's own zoom counts as a display zoom";
  EXPECT_FALSE(Ctrl()->GetRes()->IsTrackballHeld()) << "the zoom took the box's trackball";
  EXPECT_FALSE(Navigation()->IsActive()) << "the display zoom's thumbnail over the scan zoom's";
  // The key ends the scan zoom, and its zoom with it.
  Key(SDLK_z, kCtrl);
  ASSERT_TRUE(Eventually([] { return !ScanZoomOn(); }));
  EXPECT_TRUE(Eventually([] { return !Zoomed(); })) << "the zoom outlives the scan zoom";
  EXPECT_EQ(zoomIndex(), 0);
  EXPECT_TRUE(Eventually([&] { return std::fabs(pixelsPerCm() - unzoomed) < 0.01 * unzoomed; }))
      << pixelsPerCm() << " pixels a centimetre, " << unzoomed << " unzoomed";
  asker.SendMail(SYSTEM_STORE_ID, HImgZoomCtrl::kZoomModeMail, ParaOp::kSet, 0);
}

}  // namespace
