// The B view on a headless screen over a real B image: its depth axis
// follows the picture through rotation, flips and clipping, its parameter
// area shows and follows the B values and lets the pointer in only while
// live, its parts get the view's converters, and the whole screen matches
// its committed frame.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "LinkedBCine.h"
#include "WidgetHarness.h"
#include "graphics/src/HPainterFontAdapter.h"
#include "support/GoldenFrame.h"
#include "zivudid/component/imaging/dispmode/HCoordiConvert.h"
#include "zivudid/component/imaging/image/HBCImg.h"
#include "zivudid/component/imaging/image/HImgQueryProxy.h"
#include "zivudid/component/imaging/views/HBImageArea.h"
#include "zivudid/component/imaging/views/HBImageDecorations.h"
#include "zivudid/component/imaging/views/HBParaArea.h"
#include "zivudid/component/imaging/views/HImageAxes.h"
#include "zivudid/component/imaging/views/HImageViews.h"
#include "zivudid/component/imaging/views/HMarkLines.h"
#include "zivudid/framework/simulator/HBitPattern.h"
#include "zivudid/framework/simulator/HDisplayStartup.h"
#include "zivudid/framework/simulator/HDockGraphGroup.h"
#include "zivudid/framework/simulator/HSdlPresenter.h"

namespace {

constexpr int32_t kConvexImageId = 3737;
constexpr int32_t kConvexViewId = 3762;

// The current B image answers the gray bar with a plain ramp.
class GrayMapSource : public HObject {
 public:
  GrayMapSource() : HObject(nullptr, 3794) {
    for (uint32_t i = 0; i < 256; ++i) map[i] = i << 16 | i << 8 | i;
  }
  void OnMail(HMessage& r) override {
    if (r.mailId == 24988) r.result = reinterpret_cast<intptr_t>(map);
  }
  uint32_t map[256];
};

// A convex image 8 cm deep: 0.2 mm samples, one per pixel, a 40 mm face
// radius and a 1 radian sector, shown at (160, 60) 640 x 480.
void MakeConvex(HBCImg& image) {
  HBCImgParaRec& r = image.GetParaRec();
  r.probeType = 1;
  r.depthScale = 0.2f;
  r.curvature = 200.0f;
  r.lineCount = 129;
  r.linePitch = 1.0f / 128;
  r.depthValue = 8.0f;
  r.bGain = 60;
  r.bDynamic = 90;
  r.frameRate = 24.02f;
  std::strcpy(r.bFreqText, "Gen");
  image.SetImageRect(160, 60, 640, 480);
}

class BImageViewTest : public WidgetHarness {
 protected:
  BImageViewTest() {
    // Value rows and axis labels draw their text in the screen's default
    // font, as the running program binds it.
    HPainter::SetDefaultFont(&painterFont);
    MakeConvex(image);
    image.Unfreeze();
    dock = new HDockGraphGroup(SystemLayer(), -1, 0, 60, 110, 1);
    dock->Show();
    layout.colorBar.barItem.visible = true;
    SetColorBarGeometry(layout.colorBar, 0);
    // Where the single-B screen shows the cine progress once frozen.
    layout.cineBar.Place(400, 550, 240, 20);
    CreateImageView(SystemLayer(), kConvexViewId, layout, kConvexImageId, dock, true);
    Settle();
  }
  HBImageView* View() const { return dynamic_cast<HBImageView*>(FindObjectById(kConvexViewId)); }
  HVerticalAxis* Depth() const { return View()->GetDepthAxis()->GetVerticalAxis(); }
  // A change of the image, as the chief controller delivers it.
  void Change(int32_t mailId, intptr_t data = 0) {
    HMessage m(nullptr, kConvexImageId, mailId, 65, data);
    View()->OnMail(m);
    Settle();
  }
  std::vector<int32_t> LabelledPixels() const {
    std::vector<int32_t> out;
    for (const HAxisTick& t : Depth()->GetScale().ticks)
      if (t.major) out.push_back(t.pixel);
    return out;
  }

  ~BImageViewTest() override { HPainter::SetDefaultFont(nullptr); }

  HPainterFontAdapter painterFont{Font()};
  GrayMapSource grays;
  LinkedBImage image{nullptr, kConvexImageId};
  HBImageViewLayout layout;
  HDockGraphGroup* dock = nullptr;
};

TEST_F(BImageViewTest, TheDepthAxisStartsAtTheFaceAndCountsCentimetresDown) {
  HBImageView* view = View();
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(view->IsBuilt());
  ASSERT_NE(view->GetDepthAxis(), nullptr);
  EXPECT_TRUE(Depth()->IsShownFlag());
  EXPECT_FALSE(view->GetDepthAxis()->GetHorizontalAxis()->IsShownFlag());
  // The face's middle lies one arc height below the top row: 40 mm x
  // (1 - cos 0.5) = 4.9 mm, 24.5 pixels of 0.2 mm.
  const HAxisScale& s = Depth()->GetScale();
  EXPECT_FLOAT_EQ(s.pixelsPerUnit, 50.0f);
  const double arcPixels = 40 * (1 - std::cos(0.5)) / 0.2;
  EXPECT_NEAR(s.firstPixel - s.startValue * 50, 60 + arcPixels, 1.0);
  // Labelled ticks a whole number of the scale's steps apart, all inside
  // the image.
  const std::vector<int32_t> labelled = LabelledPixels();
  ASSERT_GE(labelled.size(), 2u);
  EXPECT_NEAR(labelled[1] - labelled[0], s.interval * s.period * 50, 1.0);
  EXPECT_GE(labelled.front(), 60);
  EXPECT_LE(labelled.back(), 60 + 480 - 1);
  // The axis stands right of the image, inside the screen the layouts know.
  const HRect r = Depth()->GetAxisRect();
  EXPECT_EQ(Depth()->GetLine(), 160 + 640 - 1 + layout.depthAxis.rightOffset);
  EXPECT_LE(r.right, 1280);
  EXPECT_EQ(r.top, 50);
}

TEST_F(BImageViewTest, TheAxisFollowsTheDepthAndFlipsAndHidesOutsideTheImage) {
  struct Case {
    const char* name;
    bool flipY;
    int32_t panY;
    bool shown;
    bool upwards;
  };
  const Case cases[] = {
      {"upright", false, 0, true, false},
      {"upside down", true, 0, true, true},
      // The picture panned wholly below its area: nothing to show.
      {"panned away", false, 600, false, false},
  };
  HScanGeometry* g = const_cast<HScanGeometry*>(View()->GetConverter(HBImageView::CONV_B)->GetGeometry());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Change(1900);
    g->FlipY = c.flipY;
    g->PanY = c.panY;
    View()->GetDepthAxis()->RefreshScale();
    EXPECT_EQ(Depth()->IsShownFlag(), c.shown);
    if (c.shown) {
      EXPECT_EQ(Depth()->GetScale().pixelsPerUnit < 0, c.upwards);
    }
  }
}

TEST_F(BImageViewTest, ATurnedImageGetsAHorizontalDepthScale) {
  HScanGeometry* g = const_cast<HScanGeometry*>(View()->GetConverter(HBImageView::CONV_B)->GetGeometry());
  for (const int32_t rotation : {0, 90, 180, 270}) {
    g->RotationDeg = rotation;
    View()->GetDepthAxis()->RefreshScale();
    const bool across = rotation % 180 != 0;
    EXPECT_EQ(View()->GetDepthAxis()->GetHorizontalAxis()->IsShownFlag(), across) << rotation;
    EXPECT_EQ(Depth()->IsShownFlag(), !across) << rotation;
  }
}

TEST_F(BImageViewTest, ClippedRunsKeepTheirDirection) {
  struct Case {
    double zero, end;
    bool inside;
    int32_t first, last;
    bool positive;
  };
  const Case cases[] = {
      {70, 300, true, 70, 300, true},    {20, 900, true, 60, 539, true},  {900, 20, true, 539, 60, false},
      {10, 50, false, 0, 0, true},       {600, 700, false, 0, 0, true},
  };
  for (const Case& c : cases) {
    HDepthRun run;
    run.zero = c.zero;
    run.end = c.end;
    run.mmPerPixel = 0.2;
    int32_t first = 0, last = 0;
    float perCm = 0;
    ASSERT_EQ(HImageAxis::ClipRun(run, 60, 539, first, last, perCm), c.inside) << c.zero;
    if (!c.inside) continue;
    EXPECT_EQ(first, c.first);
    EXPECT_EQ(last, c.last);
    EXPECT_EQ(perCm > 0, c.positive);
    EXPECT_FLOAT_EQ(std::fabs(perCm), 50.0f);
  }
}

TEST_F(BImageViewTest, TheSpallAxisStaysHiddenUntilAskedAndTellsItsFirstTick) {
  HBSpallAxis* spall = View()->GetSpallAxis();
  ASSERT_NE(spall, nullptr);
  EXPECT_FALSE(spall->GetSpallAxis()->IsShownFlag());
  Change(HBImageView::kSpallToggleMail);
  EXPECT_TRUE(spall->GetSpallAxis()->IsShownFlag());
  ASSERT_NE(spall->GetSpallAxis()->GetMarker(), nullptr);
  EXPECT_EQ(spall->GetSpallAxis()->GetMarker()->GetPointCount(), 17);
  int16_t point[2] = {0, 0};
  Change(HBImageView::kSpallFirstTickMail, reinterpret_cast<intptr_t>(point));
  EXPECT_EQ(point[0], 160 + 320);
  EXPECT_EQ(point[1], spall->GetSpallAxis()->GetScale().firstPixel);
  Change(HBImageView::kSpallToggleMail);
  EXPECT_FALSE(spall->GetSpallAxis()->IsShownFlag());
}

TEST_F(BImageViewTest, TheParameterAreaShowsAndFollowsTheBValues) {
  HBParaArea* area = View()->GetBParaArea();
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(area->GetFrequencyItem()->GetValueText(), "Gen MD");
  EXPECT_EQ(area->GetDepthItem()->GetValueText(), "8.0");
  EXPECT_EQ(area->GetGainItem()->GetValueText(), "60");
  EXPECT_EQ(area->GetDynamicItem()->GetValueText(), "90");
  EXPECT_EQ(area->GetFrameRateItem()->GetValueText(), "25");

  struct Step {
    int32_t mail;
    void (*set)(HBCImgParaRec&);
    HValueItem* (*item)(HBParaArea&);
    const char* shown;
  };
  const Step steps[] = {
      {1892, [](HBCImgParaRec& r) { r.bGain = 61; }, [](HBParaArea& a) -> HValueItem* { return a.GetGainItem(); }, "61"},
      {1888, [](HBCImgParaRec& r) { r.bDynamic = 72; }, [](HBParaArea& a) -> HValueItem* { return a.GetDynamicItem(); },
       "72"},
      {1900, [](HBCImgParaRec& r) { r.depthValue = 12.5f; },
       [](HBParaArea& a) -> HValueItem* { return a.GetDepthItem(); }, "12.5"},
      {1942, [](HBCImgParaRec& r) { r.frameRate = 24.005f; },
       [](HBParaArea& a) -> HValueItem* { return a.GetFrameRateItem(); }, "24"},
      {1942, [](HBCImgParaRec& r) { r.frameRate = 0; },
       [](HBParaArea& a) -> HValueItem* { return a.GetFrameRateItem(); }, "0"},
  };
  for (const Step& s : steps) {
    s.set(image.GetParaRec());
    Change(s.mail);
    EXPECT_EQ(s.item(*area)->GetValueText(), s.shown) << s.mail;
  }
}

// Each row keeps its value clear of its caption and, where there is room,
// inside the row: the values line up at the middle, a long caption pushes
// its value right, a long value moves left as far as the caption allows.
TEST_F(BImageViewTest, ValuesStayClearOfTheirCaptions) {
  HBParaArea* area = View()->GetBParaArea();
  ASSERT_NE(area, nullptr);
  const auto captionEnd = [&](const HValueItem& row) {
    return painterFont.GetTextWidth(row.GetLabel().c_str(), static_cast<int32_t>(row.GetLabel().size())) +
           HValueItem::kCaptionGap;
  };
  const auto valueEnd = [&](const HValueItem& row) {
    const std::string shown = row.ShownValue();
    return row.ValueColumn(&painterFont) + painterFont.GetTextWidth(shown.c_str(), static_cast<int32_t>(shown.size()));
  };
  const HValueItem& gain = *area->GetGainItem();
  EXPECT_EQ(gain.ValueColumn(&painterFont), gain.GetWidth() / 2) << "a short caption keeps the middle";
  const HValueItem& rate = *area->GetFrameRateItem();
  ASSERT_GT(captionEnd(rate), rate.GetWidth() / 2) << "the long caption reaches past the middle";
  EXPECT_EQ(rate.ValueColumn(&painterFont), captionEnd(rate));
  EXPECT_LE(valueEnd(rate), rate.GetWidth());

  HValueItemLayout narrow;
  narrow.Place(0, 0, 60, 22);
  narrow.text = "FrameRate";
  HValueItem row(nullptr, -1, narrow);
  row.SetValueText("123456");
  EXPECT_EQ(row.ValueColumn(&painterFont), captionEnd(row)) << "no room: the caption stays readable";
}

TEST_F(BImageViewTest, OnlyALiveImageLetsThePointerAtItsValues) {
  HBParaArea* area = View()->GetBParaArea();
  auto transparent = [&] {
    return std::vector<bool>{area->IsPointerTransparent(area->GetFrequencyItem()),
                             area->IsPointerTransparent(area->GetDepthItem()),
                             area->IsPointerTransparent(area->GetGainItem()),
                             area->IsPointerTransparent(area->GetDynamicItem())};
  };
  EXPECT_EQ(transparent(), (std::vector<bool>{false, false, false, false}));
  // A locked depth stays out of reach while the others take the pointer.
  HMessage lock(nullptr, 3794, BPARA_CHANGE_DEPTH_LOCK, 65, 1);
  area->OnMail(lock);
  Change(BPARA_CHANGE_LIVE);
  EXPECT_EQ(transparent(), (std::vector<bool>{false, true, false, false}));
  image.Freeze();
  Change(BPARA_CHANGE_LIVE);
  EXPECT_EQ(transparent(), (std::vector<bool>{true, true, true, true}));
}

TEST_F(BImageViewTest, AHiddenRowHasNoItemAndIgnoresItsValue) {
  HBParaAreaSpec spec;
  spec.visible = true;
  spec.gainItem.visible = false;
  HBParaArea area(dock, -1, image.GetQueryProxy(), spec, nullptr);
  EXPECT_EQ(area.GetGainItem(), nullptr);
  HMessage gain(nullptr, kConvexImageId, 1892, 65, 0);
  area.OnMail(gain);
  EXPECT_EQ(HBParaArea::ShownFrameRate(24.02f), 25);
}

TEST_F(BImageViewTest, PartsGetTheViewsConvertersAndMarkImages) {
  HBImageView* view = View();
  struct Ask {
    int32_t code;
    intptr_t data;
    intptr_t expected;
  };
  const Ask asks[] = {
      {VIEW_NOTIFY_B_CONVERT, 0, reinterpret_cast<intptr_t>(view->GetConverter(HBImageView::CONV_B))},
      {VIEW_NOTIFY_COLOR_CONVERT, 0, reinterpret_cast<intptr_t>(view->GetConverter(HBImageView::CONV_COLOR))},
      {VIEW_NOTIFY_MARK_CONVERT, 0, reinterpret_cast<intptr_t>(view->GetConverter(HBImageView::CONV_DOPPLER_LINE))},
      {VIEW_NOTIFY_MARK_CONVERT, 1, reinterpret_cast<intptr_t>(view->GetConverter(HBImageView::CONV_CW_LINE))},
      {VIEW_NOTIFY_MARK_CONVERT, 2, reinterpret_cast<intptr_t>(view->GetConverter(HBImageView::CONV_M_LINE))},
      {VIEW_NOTIFY_MARK_CONVERT, 3, 0},
      {VIEW_NOTIFY_M_IMAGE, 0, layout.markMImageId},
  };
  for (const Ask& a : asks) {
    HChildMessage m{-1, a.code, 0, a.data, 0};
    view->OnChildNotify(m);
    EXPECT_EQ(m.result, a.expected) << a.code << "/" << a.data;
  }
  // The converter sees the image as the record says: a convex fan.
  EXPECT_EQ(view->GetConverter(HBImageView::CONV_B)->GetCoreType(), 0);
}

TEST_F(BImageViewTest, TheTgcCurveComesWithASetValueAndClosesItself) {
  HMessage query(nullptr, kConvexImageId, 1897, 0, 5);  // not a set value: nothing
  View()->OnMail(query);
  EXPECT_EQ(View()->GetTgcGraph(), nullptr);
  HMessage set(nullptr, kConvexImageId, 1897, 'A', 5);
  View()->OnMail(set);
  ASSERT_NE(View()->GetTgcGraph(), nullptr);
  EXPECT_EQ(View()->GetTgcGraph()->GetObjectId(), HSTCGraph::kObjectId);
  HChildMessage close{HSTCGraph::kObjectId, HSTCGraph::kCloseMail, 0, 0, 0};
  View()->OnChildMail(close);
  EXPECT_EQ(View()->GetTgcGraph(), nullptr);
}

// The whole screen as the views draw it around a live B image.
TEST_F(BImageViewTest, TheScreenMatchesItsGoldenFrame) {
  const HRect screen(0, 0, 1368, 768);
  const std::vector<uint32_t> frame = Capture(screen);
  // The depth axis's long ticks stand right of the image's last column.
  const auto at = [&](int32_t x, int32_t y) { return frame[static_cast<size_t>(y) * 1368 + x]; };
  const int32_t line = Depth()->GetLine();
  EXPECT_EQ(at(line, LabelledPixels().front()), AXIS_TICK_COLOR);
  // The lone gray bar runs from the map's brightest entry at its top to the
  // darkest (drawn as the darkest visible colour) at its bottom.
  const HMapBar* bar = View()->GetColorLegend()->GetGrayBar();
  ASSERT_NE(bar, nullptr);
  const HRect& b = bar->GetRect();
  EXPECT_EQ(at(b.left, b.top), 0xFFFFFFu);
  EXPECT_EQ(at(b.right - 1, b.top), 0xFFFFFFu);
  EXPECT_EQ(at(b.left, b.bottom - 1), 0x010101u);
  ExpectGoldenFrame(std::string(HALCYRA_SOURCE_DIR) + "/tests/zivudid/component/imaging/views/golden/single_b.png",
                    frame, 1368, 768);
}

// Frozen, the same screen shows where the review stands in the stored
// frames under the image.
TEST_F(BImageViewTest, TheFrozenScreenShowsTheCineProgressAndMatchesItsGolden) {
  image.Freeze();
  FrozenBCine cine(60, 12);
  LinkedBPlayer player;
  player.Attach(&cine, 0, 0);
  image.SetCinePlayerLink(&player);
  Change(IMG_CHANGE_CINE_CURSOR);
  const HCineProgressGraph* graph = View()->GetCineProgress();
  ASSERT_NE(graph, nullptr);
  EXPECT_EQ(std::string(graph->GetLabel()->GetText()), "12/60");
  const HRect screen(0, 0, 1368, 768);
  const std::vector<uint32_t> frame = Capture(screen);
  ExpectGoldenFrame(std::string(HALCYRA_SOURCE_DIR) + "/tests/zivudid/component/imaging/views/golden/frozen_b.png",
                    frame, 1368, 768);
  image.SetCinePlayerLink(nullptr);
}

// The same screen in the SDL window under a real X server: a screenshot of
// the window taken by another program equals the headless frame.
TEST_F(BImageViewTest, UnderXTheWindowShowsTheHeadlessFrame) {
  if (system("command -v Xvfb >/dev/null 2>&1") != 0) GTEST_SKIP() << "Xvfb is not installed (package xvfb)";
  if (system("/usr/bin/python3 -c 'import PIL' >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "no screenshot tool (package python3-pil)";
  const HRect screen(0, 0, 1368, 768);
  const std::vector<uint32_t> headless = Capture(screen);
  const std::string shot = ::testing::TempDir() + "/bview_under_x.png";
  std::remove(shot.c_str());
  const int status = RunUnderXvfb([&] {
    HSdlPresenter sdl;
    if (!sdl.Create("Halcyra B view under X", 1368, 768)) _exit(2);
    if (!MoveToWindow(&sdl)) _exit(3);
    // The whole screen repainted and presented in the window.
    if (Capture(screen) != headless) _exit(6);
    // Waits for the X server to map and draw the window, not for our code.
    for (int i = 0; i < 200 && sdl.ShownCount() == 0; ++i) sdl.Pump(20);
    if (sdl.ShownCount() == 0) _exit(4);
    // Once more, all of it, now that the window is mapped.
    Screen()->PaintAll();
    PresentNow();
    for (int i = 0; i < 5; ++i) sdl.Pump(20);
    const std::string grab = "from PIL import ImageGrab; ImageGrab.grab(xdisplay='" + std::string(getenv("DISPLAY")) +
                             "', bbox=(0, 0, 1368, 768)).convert('RGB').save('" + shot + "')";
    if (!RunTool({"/usr/bin/python3", "-c", grab})) _exit(5);
    StopDisplay();
    _exit(0);
  });
  ASSERT_EQ(status, 0) << "the window side ended with " << status;
  std::vector<uint32_t> grabbed;
  int32_t w = 0, h = 0;
  ASSERT_TRUE(ReadPngFile(shot, grabbed, w, h));
  ASSERT_EQ(w, 1368);
  ASSERT_EQ(h, 768);
  size_t differ = 0, first = 0;
  for (size_t i = 0; i < grabbed.size(); ++i)
    if (grabbed[i] != headless[i] && differ++ == 0) first = i;
  EXPECT_EQ(differ, 0u) << "the window's screenshot differs first at (" << first % 1368 << ", " << first / 1368
                        << "): " << std::hex << grabbed[first] << " against " << headless[first];
}

}  // namespace
