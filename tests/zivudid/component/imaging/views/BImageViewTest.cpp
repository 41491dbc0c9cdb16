// The B view on a headless screen over a real B image: its depth axis
// follows the picture through rotation, flips and clipping, its parameter
// area shows and follows the B values and lets the pointer in only while
// live, its parts get the view's converters, and the whole screen matches
// its committed frame.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "FakeMarkImage.h"
#include "LinkedBCine.h"
#include "WidgetHarness.h"
#include "graphics/src/HPainterFontAdapter.h"
#include "support/FakeClock.h"
#include "support/GoldenFrame.h"
#include "support/ScratchFolder.h"
#include "src/kernel/HInputQueues.h"
#include "zivudid/application/UltraSys/Para/HBDspPara.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/VolumeImaging/HVolumeCapture.h"
#include "zivudid/component/imaging/image/HImg.h"
#include "zivudid/component/imaging/image/HPwBeParams.h"
#include "zivudid/component/imaging/views/HMultiFuncLib.h"
#include "zivudid/framework/arch/HInputResManager.h"
#include "zivudid/component/imaging/dispmode/HCoordiConvert.h"
#include "zivudid/component/imaging/image/HAMImg.h"
#include "zivudid/component/imaging/image/HBCImg.h"
#include "zivudid/component/imaging/image/HImgQueryProxy.h"
#include "zivudid/component/imaging/views/HBImageArea.h"
#include "zivudid/component/imaging/views/HBImageDecorations.h"
#include "zivudid/component/imaging/views/HBParaArea.h"
#include "zivudid/component/imaging/views/HColorZoomParaAreas.h"
#include "zivudid/component/imaging/views/HImageAxes.h"
#include "zivudid/component/imaging/views/HImageViews.h"
#include "zivudid/component/imaging/views/HMarkLines.h"
#include "zivudid/component/imaging/views/HMarkParaAreas.h"
#include "zivudid/component/imaging/views/HVolumeParaAreas.h"
#include "zivudid/component/imaging/views/HParamViewItems.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgParam.h"
#include "zivudid/framework/simulator/HBitPattern.h"
#include "zivudid/framework/simulator/HDisplayStartup.h"
#include "zivudid/framework/simulator/HDockGraphGroup.h"
#include "zivudid/framework/simulator/HSdlPresenter.h"

namespace {

constexpr int32_t kConvexImageId = 3737;
constexpr int32_t kConvexViewId = 3762;

// The current B image answers the gray bar with a plain ramp, and its
// query proxy once a test gives it one.
class GrayMapSource : public HObject {
 public:
  GrayMapSource() : HObject(nullptr, 3794) {
    for (uint32_t i = 0; i < 256; ++i) map[i] = i << 16 | i << 8 | i;
  }
  void OnMail(HMessage& r) override {
    if (r.mailId == 24988) r.result = reinterpret_cast<intptr_t>(map);
    if (r.mailId == IMG_MAIL_QUERY_PROXY) r.result = reinterpret_cast<intptr_t>(proxy);
  }
  uint32_t map[256];
  const HImgQueryProxy* proxy = nullptr;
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
    for (const HEquidistanceScale::HScale& t : Depth()->GetScale().ticks)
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
  const HEquidistanceScale& s = Depth()->GetScale();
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

// Upside down or turned half round, the scale is the upright one mirrored
// about the area's middle row: the same depths on mirrored pixels, depth 0
// (24.5 pixels below the top row, a tie) on the same sample.
TEST_F(BImageViewTest, UpsideDownOrHalfTurnedTheDepthScaleIsTheUprightOneMirrored) {
  HScanGeometry* g = const_cast<HScanGeometry*>(View()->GetConverter(HBImageView::CONV_B)->GetGeometry());
  const auto ticks = [&](bool flipY, int32_t rotation) {
    g->FlipY = flipY;
    g->RotationDeg = rotation;
    View()->GetDepthAxis()->RefreshScale();
    std::vector<std::pair<float, int32_t>> out;
    for (const HEquidistanceScale::HScale& t : Depth()->GetScale().ticks) out.emplace_back(t.value, t.pixel);
    return out;
  };
  auto upright = ticks(false, 0);
  for (auto& [value, pixel] : upright) pixel = 60 + 539 - pixel;
  ASSERT_GE(upright.size(), 2u);
  for (const auto& [flipY, rotation] : {std::pair{true, 0}, std::pair{false, 180}}) {
    const auto mirrored = ticks(flipY, rotation);
    ASSERT_EQ(mirrored.size(), upright.size()) << rotation;
    for (size_t i = 0; i < upright.size(); ++i) {
      EXPECT_NEAR(mirrored[i].first, upright[i].first, 1e-5) << rotation << ", tick " << i;
      EXPECT_EQ(mirrored[i].second, upright[i].second) << rotation << ", tick " << i;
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

// Another image beside the picture (a time-line strip) keeps the depth
// axis out: the labels take the side of the line where fewer would stand in
// it, one side for the whole scale, those still in it are left out, and no
// tick stands in it.
TEST_F(BImageViewTest, TheDepthAxisKeepsClearOfAStripBesideThePicture) {
  HVerticalAxis* axis = Depth();
  const int32_t line = axis->GetLine();
  std::vector<HEquidistanceScale::HScale> labelled;
  for (const HEquidistanceScale::HScale& t : axis->GetScale().ticks)
    if (t.major) labelled.push_back(t);
  ASSERT_GE(labelled.size(), 3u);
  const int32_t lastY = labelled.back().pixel;
  // Label points right and left of the line, and those near the last labelled tick.
  struct Seen {
    int32_t right = 0, left = 0, nearLast = 0;
  };
  auto look = [&] {
    axis->DrawScale();
    Seen seen;
    const HSinglePtn* labels = axis->GetLabelPattern();
    for (int32_t i = 0; i < labels->GetPointCount(); ++i) {
      const HPatternPoint p = labels->GetPoint(i);
      (p.x > line ? seen.right : seen.left)++;
      if (std::abs(p.y - lastY) < 6) ++seen.nearLast;
    }
    return seen;
  };
  struct Case {
    const char* name;
    std::vector<HRect> strips;
    bool right, left, last;
  };
  const Case cases[] = {
      {"nothing beside", {}, true, false, true},
      {"a strip right of the line", {HRect(line + 1, 0, 1368, 768)}, false, true, true},
      // A strip below the last label reaches it on both sides: it alone goes.
      {"a strip across below", {HRect(0, lastY + 1, 1368, 768)}, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    axis->SetKeepClear(c.strips);
    const Seen seen = look();
    EXPECT_EQ(seen.right > 0, c.right);
    EXPECT_EQ(seen.left > 0, c.left);
    EXPECT_EQ(seen.nearLast > 0, c.last);
  }
  // A strip over the line itself: no tick there either.
  const HRect overLine(line - 1, labelled[1].pixel - 2, line + 40, labelled[1].pixel + 3);
  axis->SetKeepClear({overLine});
  axis->DrawScale();
  const HSinglePtn* ticks = axis->GetTickPattern();
  ASSERT_GT(ticks->GetPointCount(), 0);
  for (int32_t i = 0; i < ticks->GetPointCount(); ++i) {
    const HPatternPoint p = ticks->GetPoint(i);
    EXPECT_FALSE(overLine.Overlaps(HRect(p.x, p.y, p.x + 1, p.y + 1))) << p.x << "," << p.y;
  }
  axis->SetKeepClear({});
}

// The strips the depth axis keeps clear of: the images of the layout's
// marks and the anatomical M images, while they are shown beside the
// picture (the picture is at (160, 60), 640 x 480).
TEST_F(BImageViewTest, TheDepthAxisKeepsClearOfTheShownStripsBesideIt) {
  struct Case {
    const char* name;
    int32_t x, y, width, height;
    bool shown;
    bool kept;
  };
  const Case cases[] = {
      {"shown beside", 805, 60, 275, 480, true, true},
      {"shown below", 160, 545, 640, 200, true, true},
      {"not shown", 805, 60, 275, 480, false, false},
      {"over the picture (a stale place)", 485, 60, 275, 480, true, false},
      {"no place", 0, 0, 0, 0, true, false},
  };
  for (const int32_t id : {HAMImg::kObjectId + 1, 3741}) {
    layout.markMImageId = id == 3741 ? 3741 : 0;
    View()->GetDepthAxis()->SetLayout(layout);
    // An image that only has a place and a shown flag.
    struct Strip : HImg {
      using HImg::HImg;
      int32_t GetImgType() const override { return 1; }
      void ClearDisplay() override {}
      void ApplyImageRect(int32_t, int32_t, int32_t, int32_t) override {}
      void ApplyActive(bool) override {}
      void ApplyChildParameters() override {}
    } strip(nullptr, id);
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << id << " " << c.name);
      strip.SetImageRect(static_cast<int16_t>(c.x), static_cast<int16_t>(c.y), static_cast<int16_t>(c.width),
                         static_cast<int16_t>(c.height));
      strip.SetShown(c.shown);
      View()->GetDepthAxis()->RefreshScale();
      ASSERT_EQ(Depth()->GetKeepClear().size(), c.kept ? 1u : 0u);
      if (!c.kept) continue;
      const HRect& r = Depth()->GetKeepClear()[0];
      EXPECT_EQ(std::vector<int32_t>({r.left, r.top, r.right, r.bottom}),
                std::vector<int32_t>({c.x, c.y, c.x + c.width, c.y + c.height}));
    }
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
  const auto gain = [](HBParaArea& a) -> HValueItem* { return a.GetGainItem(); };
  const Step steps[] = {
      {1892, [](HBCImgParaRec& r) { r.bGain = 61; }, [](HBParaArea& a) -> HValueItem* { return a.GetGainItem(); }, "61"},
      // In the contrast scan mode the row shows the contrast gain, and only
      // that one; out of it B's again.
      {1949, [](HBCImgParaRec& r) { r.scanMode = 16, r.hemoGain = 40; }, gain, "40"},
      {2046, [](HBCImgParaRec& r) { r.hemoGain = 45; }, gain, "45"},
      {1892, [](HBCImgParaRec& r) { r.bGain = 62; }, gain, "45"},
      {1949, [](HBCImgParaRec& r) { r.scanMode = 0; }, gain, "62"},
      {2046, [](HBCImgParaRec& r) { r.hemoGain = 50; }, gain, "62"},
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

// Each row fills its caption out with spaces so that the value ends at the
// row's right end, short of it by less than a space; a caption and value
// wider than the row give way at the caption's end.
TEST_F(BImageViewTest, ValuesEndAtTheRightEndOfTheirRows) {
  HBParaArea* area = View()->GetBParaArea();
  ASSERT_NE(area, nullptr);
  const int32_t space = painterFont.GetTextWidth(" ", 1);
  ASSERT_GT(space, 0);
  for (const HValueItem* row : {static_cast<const HValueItem*>(area->GetGainItem()),
                                static_cast<const HValueItem*>(area->GetFrameRateItem()),
                                static_cast<const HValueItem*>(area->GetDepthItem())}) {
    ASSERT_NE(row, nullptr);
    SCOPED_TRACE(row->GetLabel());
    const std::string line = row->ComposedText(&painterFont);
    EXPECT_EQ(line.rfind(row->GetLabel(), 0), 0U) << "'" << line << "': the caption is cut";
    EXPECT_EQ(line.substr(line.size() - row->GetValueText().size()), row->GetValueText());
    const std::string unit = row->GetUnit().empty() ? "" : " " + row->GetUnit();
    const int32_t room = row->GetWidth() - painterFont.GetTextWidth(unit.c_str(), static_cast<int32_t>(unit.size()));
    const int32_t end = painterFont.GetTextWidth(line.c_str(), static_cast<int32_t>(line.size()));
    EXPECT_LE(end, room) << "'" << line << "'";
    EXPECT_GT(end, room - space) << "'" << line << "'";
  }

  HValueItemLayout narrow;
  narrow.Place(0, 0, 60, 22);
  narrow.text = "FrameRate";
  HValueItem row(nullptr, -1, narrow);
  row.SetStringValue("123456");
  const std::string line = row.ComposedText(&painterFont);
  EXPECT_EQ(line.substr(line.size() - 6), "123456") << "no room: the value is shown whole";
  EXPECT_LE(painterFont.GetTextWidth(line.c_str(), static_cast<int32_t>(line.size())), 60) << line;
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
  Change(HImgIds::kLiveChanged);
  EXPECT_EQ(transparent(), (std::vector<bool>{false, true, false, false}));
  // A row being adjusted when the image freezes gives the knob back.
  area->GetGainItem()->BeginAdjust();
  ASSERT_TRUE(area->GetGainItem()->IsAdjusting());
  image.Freeze();
  Change(HImgIds::kLiveChanged);
  EXPECT_EQ(transparent(), (std::vector<bool>{true, true, true, true}));
  EXPECT_FALSE(area->GetGainItem()->IsAdjusting());
  for (const HImageParameterItem* row :
       {area->GetFrequencyItem(), area->GetDepthItem(), area->GetGainItem(), area->GetDynamicItem()})
    EXPECT_TRUE(row->IsMouseTransparent()) << "the pointer passes a frozen image's rows";
  // Unlocked while frozen, the depth stays out of reach.
  HMessage unlock(nullptr, 3794, BPARA_CHANGE_DEPTH_LOCK, 65, 0);
  area->OnMail(unlock);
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

// The curve of the published levels down the image's left edge once they
// moved: shallow levels low at its left, deep ones further right, held for
// its timeout from the last levels, then closed by its view.
TEST_F(BImageViewTest, TheTgcCurveDrawsMovedLevelsAndClosesAfterItsTimeout) {
  const uint8_t start[8] = {127, 127, 127, 127, 127, 127, 127, 127};
  const uint8_t levels[8] = {40, 40, 40, 200, 200, 200, 200, 200};
  Change(1897, reinterpret_cast<intptr_t>(start));
  Change(1897, reinterpret_cast<intptr_t>(start));
  EXPECT_EQ(View()->GetTgcGraph(), nullptr) << "levels the image starts with, or is given again";
  HMessage query(nullptr, kConvexImageId, 1897, 0, reinterpret_cast<intptr_t>(levels));  // not a set value
  View()->OnMail(query);
  EXPECT_EQ(View()->GetTgcGraph(), nullptr);
  Change(1897, reinterpret_cast<intptr_t>(levels));
  const HSTCGraph* graph = View()->GetTgcGraph();
  ASSERT_NE(graph, nullptr);
  EXPECT_EQ(graph->GetObjectId(), HSTCGraph::kObjectId);
  ASSERT_TRUE(graph->IsShown());
  const std::vector<uint8_t>& profile = graph->GetProfile();
  ASSERT_EQ(static_cast<int32_t>(profile.size()), graph->GetHeight() - 3);
  // Eight levels over 477 pixels: one every 59.6, the steps between halved.
  EXPECT_EQ(profile[0], 40);
  EXPECT_EQ(profile[100], 40);
  EXPECT_EQ(profile[190], 200);
  EXPECT_EQ(profile.back(), 200);
  EXPECT_TRUE(std::is_sorted(profile.begin(), profile.end()));
  EXPECT_GT(profile[150], 40);
  EXPECT_LT(profile[150], 200);

  const HRect r = graph->GetRect();
  const std::vector<uint32_t> frame = Capture(r);
  auto at = [&](int32_t x, int32_t y) { return frame[static_cast<size_t>(y) * r.Width() + x] & 0xFFFFFF; };
  EXPECT_EQ(at(40 / 4 + 2, 2 + 60), HSTCGraph::kCurveColour) << "the shallow levels";
  EXPECT_EQ(at(200 / 4 + 2, 2 + 400), HSTCGraph::kCurveColour) << "the deep levels";
  EXPECT_NE(at(200 / 4 + 2, 2 + 60), HSTCGraph::kCurveColour);
  EXPECT_EQ(at(2, 200), HSTCGraph::kAxisColour) << "the depth axis";
  EXPECT_EQ(at(30, 2), HSTCGraph::kAxisColour) << "the level axis";

  // New levels start the timeout again.
  Idle(100);
  Change(1897, reinterpret_cast<intptr_t>(start));
  Idle(100);
  Idle(50);
  Settle();
  ASSERT_NE(View()->GetTgcGraph(), nullptr) << "closed before its timeout";
  Idle(1);
  Settle();
  EXPECT_EQ(View()->GetTgcGraph(), nullptr) << "not closed after its timeout";
}

// Short curves: hardly more pixels than levels puts means between them;
// fewer pixels than levels leaves the profile as it was.
TEST_F(BImageViewTest, AShortTgcCurveSpreadsItsLevelsOrKeepsItsProfile) {
  const uint8_t levels[8] = {0, 10, 20, 30, 40, 50, 60, 70};
  struct Case {
    int32_t height;
    std::vector<uint8_t> profile;
  };
  const Case cases[] = {
      {15, {0, 10, 15, 20, 30, 35, 40, 50, 55, 60, 70, 70}},
      {12, {0, 10, 20, 30, 40, 50, 60, 70, 70}},
      {10, {0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    HSTCGraph graph(SystemLayer(), 10, 10, 66, c.height, true, false, true, HSTCGraph::kTimeoutTicks, levels);
    EXPECT_EQ(graph.GetProfile(), c.profile) << c.height;
  }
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
  const HColorMapBar* bar = View()->GetColorLegend()->GetGrayBar();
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

// B with colour flow: the legend puts the colour map (fastest flow towards
// the probe on top, away at the bottom) left of a narrow gray bar.
TEST_F(BImageViewTest, TheColourScreenShowsTheColourMapBesideTheGrayBar) {
  {
    HBeImgParam* engine = HBeImgParam::GetInstance();
    HBeImgParamLock lock(engine);
    HBeImgRecord* r = engine->GetRecord(image.GetImgIndex());
    ASSERT_NE(r, nullptr);
    for (uint32_t c = 0; c < kColourCodesPerSide; ++c) {
      r->colourPalette[kColourTowardsFirst + c] = (0x80 + 2 * c) << 16 | (2 * c) << 8;
      r->colourPalette[kColourAwayFirst + c] = (2 * c) << 8 | (0x80 + 2 * c);
    }
  }
  image.GetParaRec().colorMode = 1;
  Change(2011, 1);
  const HComboColorBar* legend = View()->GetColorLegend();
  ASSERT_NE(legend->GetColorBar(), nullptr);
  // The screen's layout puts the gray bar right beside the colour bar.
  const HRect colour = legend->GetColorBar()->GetRect();
  const HRect gray = legend->GetGrayBar()->GetRect();
  EXPECT_EQ(gray.left, colour.right);
  EXPECT_EQ(gray.top, colour.top);
  EXPECT_EQ(gray.Height(), colour.Height());
  const HRect screen(0, 0, 1368, 768);
  const std::vector<uint32_t> frame = Capture(screen);
  const auto at = [&](int32_t x, int32_t y) { return frame[static_cast<size_t>(y) * 1368 + x]; };
  EXPECT_EQ(at(colour.left, colour.top), 0xFE7E00u) << "fastest towards on top";
  EXPECT_EQ(at(colour.right - 1, colour.bottom - 1), 0x007EFEu) << "fastest away at the bottom";
  EXPECT_EQ(at(gray.left, gray.top), 0xFFFFFFu);
  ExpectGoldenFrame(std::string(HALCYRA_SOURCE_DIR) + "/tests/zivudid/component/imaging/views/golden/colour_b.png",
                    frame, 1368, 768);

  // Colour off: one gray bar in the room of both again.
  image.GetParaRec().colorMode = 0;
  Change(2011, 0);
  EXPECT_EQ(legend->GetColorBar(), nullptr);
  EXPECT_EQ(legend->GetGrayBar()->GetRect().left, colour.left);
  EXPECT_EQ(legend->GetGrayBar()->GetRect().Width(), colour.Width() + gray.Width());
}

// The same screen in the SDL window under a real X server: a screenshot of
// the window taken by another program equals the headless frame.
TEST_F(BImageViewTest, UnderXTheWindowShowsTheHeadlessFrame) {
  if (system("command -v Xvfb >/dev/null 2>&1") != 0) GTEST_SKIP() << "Xvfb is not installed (package xvfb)";
  if (system("/usr/bin/python3 -c 'import PIL' >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "no screenshot tool (package python3-pil)";
  const HRect screen(0, 0, 1368, 768);
  const std::vector<uint32_t> headless = Capture(screen);
  const ScratchFolder scratch("bview-under-x");
  const std::string shot = scratch / "bview_under_x.png";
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

// An object the view asks or tells: it answers one mail and writes down
// the others as "mail/data".
class Peer : public HObject {
 public:
  Peer(int32_t id, int32_t askedMail = -1) : HObject(nullptr, id), m_asked(askedMail) {}
  void OnMail(HMessage& r) override {
    if (r.mailId == m_asked) {
      r.result = answer;
      return;
    }
    mails.push_back(std::to_string(r.mailId) + "/" + std::to_string(r.data));
  }
  std::vector<std::string> Take() { return std::exchange(mails, {}); }
  intptr_t answer = 0;
  std::vector<std::string> mails;

 private:
  int32_t m_asked;
};

std::string Delta(int32_t dx, int32_t dy) {
  return std::to_string(static_cast<uint32_t>(static_cast<uint16_t>(dx)) | static_cast<uint32_t>(static_cast<uint16_t>(dy)) << 16);
}

// Touches on the image through the touch screen's manager, on a clock the
// test moves.
class BImageTouchTest : public BImageViewTest {
 protected:
  static constexpr int32_t kB = 4353;
  BImageTouchTest() {
    HOperationSystem::InstallMonotonicClock(&clock);
    HBImageView::RestartMoveClock();
    ClearUiInputs();
    image.SetCurrent(true);
    modes.answer = kB;
  }
  ~BImageTouchTest() override { HOperationSystem::InstallMonotonicClock(nullptr); }
  // Sent, not posted: the loop would hand the posted UI records to their
  // functions before the test reads them.
  void Touch(int32_t mail, int32_t x, int32_t y) { App()->SendMail(TOUCH_MANAGER_ID, mail, 0, PackData(y, x)); }
  // Function, action and value of every UI record posted, as "f/a/v".
  static std::vector<std::string> UiRecords() {
    std::vector<std::string> out;
    HStandardUi r;
    while (PopUiInput(r)) out.push_back(std::to_string(r.itemId) + "/" + std::to_string(r.action) + "/" + std::to_string(r.value));
    return out;
  }

  FakeClock clock{1000};
  Peer modes{HBImageView::kDispModeContextId, HBImageView::kDisplayCodeMail};
  Peer marks{CURRENT_MARK_CONTROL_ID, MARK_QUERY_IS_ACTIVE_MAIL};
  Peer softKeys{HBImageView::kSoftKeyBarId};
  Peer finder{HBImageView::kColorFinderId};
  Peer amMarks{HBImageView::kAMMarkControlId};
};

TEST_F(BImageTouchTest, APressTakesTheTouchOnlyWhereAndWhenADragMeansSomething) {
  // The image lies at (160, 60) 640 x 480: columns 160..799, rows 60..539.
  struct Case {
    const char* name;
    int32_t code;
    int32_t colorMode;
    bool current;
    int32_t x, y;
    bool held;
  };
  const Case cases[] = {
      {"plain B: nothing to drag", kB, 0, true, 400, 300, false},
      {"colour box", kB, 1, true, 400, 300, true},
      {"colour box of an image not current", kB, 1, false, 400, 300, false},
      {"mark mode", 8193, 0, true, 400, 300, true},
      {"mark mode, image not current", 8193, 0, false, 400, 300, false},
      {"mode without a current image", 16388, 0, false, 400, 300, true},
      {"anatomical M", 40962, 0, true, 400, 300, true},
      {"top edge", 8193, 0, true, 400, 60, false},
      {"just inside the top edge", 8193, 0, true, 400, 61, true},
      {"bottom edge", 8193, 0, true, 400, 539, false},
      {"just inside the bottom edge", 8193, 0, true, 400, 538, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    modes.answer = c.code;
    image.GetParaRec().colorMode = c.colorMode;
    image.SetCurrent(c.current);
    Touch(GM_TOUCH_DOWN, c.x, c.y);
    EXPECT_EQ(View()->IsTouchHeld(), c.held);
    // Whatever the press on the image did, the soft-key bar hears of it.
    EXPECT_EQ(softKeys.Take(), std::vector<std::string>{"25281/0"});
    Touch(GM_TOUCH_UP, c.x, c.y);
    EXPECT_FALSE(View()->IsTouchHeld());
  }
  // The side edges lie under the bar and the axis: asked of the view itself.
  modes.answer = 8193;
  for (const int32_t x : {160, 161, 798, 799})
    EXPECT_EQ(View()->HitTouchPoint(x, 300), x != 160 && x != 799) << x;
}

TEST_F(BImageTouchTest, MovesPassOncePer100MsAndCarryTheWholeMotion) {
  modes.answer = 8193;
  Touch(GM_TOUCH_DOWN, 300, 200);
  ASSERT_TRUE(View()->IsTouchHeld());
  // The clock starts at the first move, which is held back; so is one 50 ms
  // later. The next one past 100 ms carries the motion of all three.
  Touch(GM_TOUCH_MOVE, 303, 201);
  clock.Advance(50);
  Touch(GM_TOUCH_MOVE, 305, 199);
  EXPECT_TRUE(UiRecords().empty());
  clock.Advance(60);
  Touch(GM_TOUCH_MOVE, 310, 190);
  EXPECT_EQ(UiRecords(), std::vector<std::string>{"53785/5/" + Delta(10, -10)});
  clock.Advance(100);  // not more than 100 ms
  Touch(GM_TOUCH_MOVE, 311, 190);
  EXPECT_TRUE(UiRecords().empty());
  // Released, the view moves nothing more.
  Touch(GM_TOUCH_UP, 311, 190);
  clock.Advance(500);
  Touch(GM_TOUCH_MOVE, 320, 190);
  EXPECT_TRUE(UiRecords().empty());
}

TEST_F(BImageTouchTest, TheDragGoesToWhatTheImageShows) {
  struct Case {
    const char* name;
    int32_t code;
    int32_t colorMode;
    intptr_t markActive;
    std::vector<std::string> ui, finder, amMarks;
  };
  const std::string d = Delta(4, -2);
  const Case cases[] = {
      {"colour box", kB, 1, 0, {}, {"2469/" + d}, {}},
      {"anatomical M line", 40960, 0, 0, {}, {}, {"2469/" + d}},
      {"mark line", 8193, 0, 0, {"53785/5/" + d}, {}, {}},
      // A dragged mark wins over the colour box, and every move passes.
      {"dragged mark", kB, 1, 1, {"53785/5/" + d}, {}, {}},
  };
  grays.proxy = image.GetQueryProxy();
  // The moves clock has begun.
  modes.answer = 8193;
  Touch(GM_TOUCH_DOWN, 300, 200);
  Touch(GM_TOUCH_MOVE, 301, 200);
  Touch(GM_TOUCH_UP, 301, 200);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    modes.answer = c.code;
    image.GetParaRec().colorMode = c.colorMode;
    marks.answer = c.markActive;
    Touch(GM_TOUCH_DOWN, 300, 200);
    ASSERT_TRUE(View()->IsTouchHeld());
    clock.Advance(c.markActive ? 0 : 200);
    Touch(GM_TOUCH_MOVE, 304, 198);
    EXPECT_EQ(UiRecords(), c.ui);
    EXPECT_EQ(finder.Take(), c.finder);
    EXPECT_EQ(amMarks.Take(), c.amMarks);
    Touch(GM_TOUCH_UP, 304, 198);
  }
  grays.proxy = nullptr;
}

TEST_F(BImageTouchTest, APointerPressOnTheImageClosesTheSoftKeyBarsPanel) {
  Click(400, 300);
  EXPECT_EQ(softKeys.Take(), std::vector<std::string>{"25281/0"});
  // Off the image, neither a click nor a touch is the view's.
  Click(1000, 300);
  Touch(GM_TOUCH_DOWN, 1000, 300);
  Touch(GM_TOUCH_UP, 1000, 300);
  EXPECT_TRUE(softKeys.Take().empty());
}

TEST_F(BImageViewTest, TheParameterAreaFollowsTheViewsRule) {
  struct Case {
    const char* name;
    bool showParamAreas;
    int32_t selector;
    bool imageShown;
    bool area;
  };
  const Case cases[] = {
      {"always", true, 0, false, true},
      {"while shown, shown", true, 1, true, true},
      {"while shown, not shown", true, 1, false, false},
      {"no parameter areas", false, 0, true, false},
      {"no parameter areas, selector set", false, 1, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HBImageViewLayout l = layout;
    l.showParamAreas = c.showParamAreas;
    l.bParams.selector = c.selector;
    image.SetShown(!c.imageShown);
    HBImageView view(SystemLayer(), -1, l, kConvexImageId);
    view.DockDecorations(dock);
    // The image's shown flag changes: the view follows it.
    image.SetShown(c.imageShown);
    HMessage shown(nullptr, kConvexImageId, IMG_CHANGE_SHOWN, 65, 0);
    view.OnMail(shown);
    EXPECT_EQ(view.GetBParaArea() != nullptr, c.area);
  }
}

TEST_F(BImageViewTest, TheViewSetsItsValuesTouchableAndItsFooter) {
  HBParaArea* area = View()->GetBParaArea();
  ASSERT_NE(area, nullptr);
  HMessage off(nullptr, 0, HBImageView::kTouchableMail, 0, 0);
  View()->OnMail(off);
  EXPECT_TRUE(area->IsPointerTransparent(area->GetGainItem()));
  HMessage on(nullptr, 0, HBImageView::kTouchableMail, 0, 1);
  View()->OnMail(on);
  EXPECT_FALSE(area->IsPointerTransparent(area->GetGainItem()));
  // The footer row comes (0) and goes (1) with the area's height.
  int32_t heights[2] = {0, 0};
  for (const intptr_t hide : {0, 1}) {
    HChildMessage footer{-1, HBImageView::kFooterNotify, 0, hide, 0};
    View()->OnChildNotify(footer);
    EXPECT_EQ(View()->GetLayout().bParams.hasFooter, hide == 0);
    heights[hide] = area->GetHeight();
    EXPECT_EQ(heights[hide], View()->GetLayout().bParams.totalHeight);
  }
  EXPECT_GT(heights[0], heights[1]);
}

// Two B images: the review follows the one whose player holds more frames,
// the second on a tie.
TEST_F(BImageViewTest, TheTwoBDisplayPicksThePlayerWithMoreFrames) {
  LinkedBImage second{nullptr, HBImageView::kSecondBImageId};
  struct StoringPlayer : LinkedBPlayer {
    void Store(int32_t n) { m_stored = n; }
  };
  StoringPlayer a, b;
  struct Case {
    int32_t first, second;
    bool firstLinked, secondLinked;
    const HCinePlayer* picked;
  };
  const Case cases[] = {
      {5, 3, true, true, &a}, {3, 5, true, true, &b}, {4, 4, true, true, &b},
      {4, 0, true, false, &a}, {0, 4, false, true, &b}, {0, 0, false, false, nullptr},
  };
  for (const Case& c : cases) {
    a.Store(c.first);
    b.Store(c.second);
    image.SetCinePlayerLink(c.firstLinked ? &a : nullptr);
    second.SetCinePlayerLink(c.secondLinked ? &b : nullptr);
    EXPECT_EQ(HBImageView::PickBImage(), c.picked) << c.first << " against " << c.second;
  }
  image.SetCinePlayerLink(nullptr);
  second.SetCinePlayerLink(nullptr);
}

// A second view of the image with the colour and zoom areas described.
class BViewAreasTest : public BImageViewTest {
 protected:
  std::unique_ptr<HBImageView> MakeView(uint8_t markFlag = 0) {
    HBImageViewLayout l = layout;
    l.statusParams.selector = markFlag;
    l.markPwImageId = 7005;
    l.markCwImageId = 7004;
    l.colorParams.visible = true;
    l.statusParams.visible = true;
    auto view = std::make_unique<HBImageView>(SystemLayer(), -1, l, kConvexImageId);
    view->DockDecorations(dock);
    return view;
  }
  static void Send(HBImageView& view, int32_t mailId) {
    HMessage m(nullptr, kConvexImageId, mailId, 65, 0);
    view.OnMail(m);
  }
};

TEST_F(BViewAreasTest, TheVelocityScaleNeverRoundsUpToTheNextWholeNumber) {
  struct Case {
    int32_t colorMode;
    float high, low;
    float shown;
  };
  const Case cases[] = {
      {1, 61.97f, -61.97f, 61.97f}, {1, 120.0f, -123.97f, 123.9f}, {2, 100.96f, 0, 100.9f},
      {1, 100.5f, -3, 100.5f},      {1, 99.97f, 0, 99.97f},         {0, 50, -50, 0},
  };
  HBCImgQueryProxy proxy(&image);
  HColorParaAreaSpec spec;
  spec.visible = true;
  for (const Case& c : cases) {
    image.GetParaRec().colorMode = c.colorMode;
    // The range reaches the display record as the parameter sends it.
    float range[2] = {c.high, c.low};
    HImgParaValue value{2291, 0, reinterpret_cast<intptr_t>(range)};
    image.StoreDispParaValue(&value);
    HColorParaArea area(dock, -1, &proxy, spec, nullptr);
    EXPECT_FLOAT_EQ(area.GetVelocityScale(), c.shown) << c.high << " .. " << c.low;
  }
}

TEST_F(BViewAreasTest, TheColourAreaComesWithColourAndFollowsItsValues) {
  auto view = MakeView();
  EXPECT_EQ(view->GetColorParaArea(), nullptr);
  // Colour comes on: the image set changes and the area is made, captioned
  // by the colour kind.
  struct Kind {
    int32_t mode;
    const char* caption;
  };
  const Kind kinds[] = {{1, "[C]"}, {2, "[P]"}, {3, "[TVI]"}, {4, "[TEI]"}, {7, "[TEI]"}};
  for (const Kind& k : kinds) {
    image.GetParaRec().colorMode = k.mode;
    Send(*view, CPARA_CHANGE_IMAGE_SET);
    ASSERT_NE(view->GetColorParaArea(), nullptr);
    EXPECT_STREQ(view->GetColorParaArea()->GetCaption()->GetText(), k.caption) << k.mode;
  }
  HColorParaArea* area = view->GetColorParaArea();
  image.GetParaRec().cGain = 47;
  Send(*view, CPARA_CHANGE_GAIN);
  EXPECT_EQ(area->GetGainItem()->GetValueText(), "47");
  image.GetParaRec().cWallFilter = 3;
  Send(*view, CPARA_CHANGE_WALL_FILTER);
  EXPECT_EQ(area->GetWallFilterItem()->GetValueText(), "3");
  // Frozen, no row takes the pointer; live again, every row does.
  for (const bool live : {false, true}) {
    live ? image.Unfreeze() : image.Freeze();
    Send(*view, HImgIds::kLiveChanged);
    for (HImageParameterItem* row : {area->GetGainItem(), area->GetFrequencyItem(), area->GetWallFilterItem(),
                                     area->GetScaleItem()})
      EXPECT_EQ(row->IsMouseTransparent(), !live);
  }
  // Colour goes off: so does the area.
  image.GetParaRec().colorMode = 0;
  Send(*view, CPARA_CHANGE_IMAGE_SET);
  EXPECT_EQ(view->GetColorParaArea(), nullptr);
}

// The zoom area stands in the column only while it has a row, and the B
// area gives up its footer for it.
TEST_F(BViewAreasTest, TheZoomAreaComesAndGoesWithItsRows) {
  auto view = MakeView();
  HZoomParaArea* zoom = view->GetZoomParaArea();
  ASSERT_NE(zoom, nullptr);
  EXPECT_FALSE(zoom->IsInColumn());
  struct Step {
    const char* name;
    bool teq, scanZoom;
    int32_t mail;
    bool teqRow, zoomRow;
  };
  const Step steps[] = {
      {"equalisation on", true, false, HBTeq::kTargetMailId, true, false},
      {"zoomed too", true, true, ZPARA_CHANGE_ZOOM, true, true},
      {"equalisation off", false, true, HBTeq::kTargetMailId, false, true},
      {"zoom off", false, false, ZPARA_CHANGE_ZOOM, false, false},
  };
  image.GetParaRec().scanZoomValue = 1.5f;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    image.GetParaRec().bTeq = s.teq;
    image.GetParaRec().scanZoom = s.scanZoom;
    Send(*view, s.mail);
    Settle();
    EXPECT_EQ(zoom->GetTeqItem() != nullptr, s.teqRow);
    EXPECT_EQ(zoom->GetZoomItem() != nullptr, s.zoomRow);
    const bool inColumn = s.teqRow || s.zoomRow;
    EXPECT_EQ(zoom->IsInColumn(), inColumn);
    const auto& docked = dock->Docked();
    EXPECT_EQ(std::find(docked.begin(), docked.end(), zoom) != docked.end(), inColumn);
    EXPECT_EQ(view->GetLayout().bParams.hasFooter, !inColumn);
    if (s.zoomRow) {
      EXPECT_EQ(zoom->GetZoomItem()->GetValueText(), "1.5");
    }
  }
}

// The current mark control, which also makes its kind's parameter area and
// says whether its mark is shown on the B image.
class AreaMakingMarkControl : public FakeMarkControl {
 public:
  void OnMail(HMessage& r) override {
    if (r.mailId == MARK_QUERY_SHOW_LINE) {
      r.result = shown ? 1 : 0;
      return;
    }
    if (r.mailId == MARK_CREATE_PARA_AREA) {
      r.result = reinterpret_cast<intptr_t>(
          CreateMarkParaArea(static_cast<int32_t>(kind), *reinterpret_cast<const HMarkParaAreaRequest*>(r.data)));
      return;
    }
    FakeMarkControl::OnMail(r);
  }
  bool shown = true;
};

TEST_F(BViewAreasTest, TheMarkAreaAndTheAngleFollowTheCurrentMark) {
  AreaMakingMarkControl control;
  FakeMarkImage pw{7005}, cw{7004};
  pw.face.pwAngle = 60;
  cw.face.cwAngle = 30;
  // Without the layout's flag there is neither.
  auto plain = MakeView(0);
  EXPECT_EQ(plain->GetMarkParaShowing(), nullptr);
  EXPECT_EQ(plain->GetAngleItem(), nullptr);
  plain.reset();

  auto view = MakeView(1);
  ASSERT_NE(view->GetMarkParaShowing(), nullptr);
  ASSERT_NE(view->GetAngleItem(), nullptr);
  EXPECT_EQ(view->GetAngleItem()->GetFunctionId(), IMG_TOUCH_ANGLE);
  struct Case {
    int32_t kind;
    const char* areaClass;  // none for the M mark
    const char* angle;
  };
  const Case cases[] = {{MARK_KIND_CW, "HCwMarkParaArea", "30"}, {MARK_KIND_PW, "HPwMarkParaArea", "60"},
                        {MARK_KIND_M, nullptr, "60"}};
  for (const Case& c : cases) {
    control.kind = c.kind;
    Send(*view, CPARA_CHANGE_IMAGE_SET);
    const HParaArea* area = view->GetMarkParaShowing()->GetArea();
    EXPECT_EQ(area ? std::string(area->GetClassName()) : "", c.areaClass ? c.areaClass : "") << c.kind;
    EXPECT_EQ(view->GetAngleItem()->GetValueText(), c.angle) << c.kind;
    if (area) {
      const auto& docked = dock->Docked();
      EXPECT_NE(std::find(docked.begin(), docked.end(), area), docked.end());
    }
  }
  control.kind = MARK_KIND_PW;
  Send(*view, CPARA_CHANGE_IMAGE_SET);
  pw.face.pwAngle = 45;
  Send(*view, HDAngle::kTargetMailId);
  EXPECT_EQ(view->GetAngleItem()->GetValueText(), "45");

  // A mark not shown on this picture (PW off, or another picture of a dual
  // layout) leaves no gate values and no angle row, and its showing again
  // brings both back.
  control.shown = false;
  Send(*view, MARK_MAIL_VISIBLE);
  EXPECT_EQ(view->GetMarkParaShowing()->GetArea(), nullptr);
  EXPECT_FALSE(view->GetAngleItem()->GetVisibleFlag());
  control.shown = true;
  Send(*view, MARK_MAIL_VISIBLE);
  EXPECT_NE(view->GetMarkParaShowing()->GetArea(), nullptr);
  EXPECT_TRUE(view->GetAngleItem()->GetVisibleFlag());
  EXPECT_EQ(view->GetAngleItem()->GetValueText(), "45");
}

// Freezing the image ends a Doppler cursor's hold on it.
TEST_F(BImageViewTest, FreezingTheImageTurnsThePwMarkOff) {
  FakeMarkControl control;
  grays.proxy = image.GetQueryProxy();
  HPwMarkActivationPatch& patch = HPwMarkActivationPatch::Instance();
  patch.Refresh();
  ASSERT_TRUE(patch.GetState());
  image.Freeze();
  Change(HImgIds::kLiveChanged);
  EXPECT_FALSE(patch.GetState());
  grays.proxy = nullptr;
}

// The volume preview's area stands beside the image while the preview
// runs, and the B review cursor is not the view's meanwhile.
TEST_F(BImageViewTest, TheVolumePreviewAreaComesAndGoesWithThePreview) {
  auto send = [&](int32_t mail, intptr_t data) {
    HMessage m(nullptr, VOLUME_PREVIEW_PANEL_ID, mail, 65, data);
    View()->OnMail(m);
  };
  send(VOLUME_CHANGE_PREVIEW_ON, 1234);  // another object's preview
  EXPECT_EQ(View()->GetVolumePreviewParaArea(), nullptr);
  send(VOLUME_CHANGE_PREVIEW_ON, VOLUME_PREVIEW_ID);
  ASSERT_NE(View()->GetVolumePreviewParaArea(), nullptr);
  EXPECT_EQ(View()->GetVolumePreviewParaArea()->GetRowCount(), 6);
  const auto& docked = dock->Docked();
  EXPECT_NE(std::find(docked.begin(), docked.end(), View()->GetVolumePreviewParaArea()), docked.end());
  // Frozen with a cine under review, the cursor shows no progress meanwhile.
  image.Freeze();
  FrozenBCine cine(60, 12);
  LinkedBPlayer player;
  player.Attach(&cine, 0, 0);
  image.SetCinePlayerLink(&player);
  Change(IMG_CHANGE_CINE_CURSOR);
  EXPECT_EQ(View()->GetCineProgress(), nullptr);
  send(VOLUME_CHANGE_PREVIEW_OFF, VOLUME_PREVIEW_ID);
  EXPECT_EQ(View()->GetVolumePreviewParaArea(), nullptr);
  Change(IMG_CHANGE_CINE_CURSOR);
  EXPECT_NE(View()->GetCineProgress(), nullptr);
  image.SetCinePlayerLink(nullptr);
}

// The preview's lines read each value afresh from the preview's
// transmitter: in freehand the sweep's shape takes the quality's line, and
// the angle or range line follows the shape, unit and all.
TEST_F(BImageViewTest, ThePreviewsLinesFollowTheFreehandSweepsShape) {
  struct PreviewValues : HObject {
    std::map<int32_t, intptr_t> values{{VolumePreviewMail::kCaptureMode, 2},   {VolumePreviewMail::kSwingType, 0},
                                       {VolumePreviewMail::kSwingRange, 120},  {VolumePreviewMail::kSwingAngle, 30},
                                       {VolumePreviewMail::kSurfaceA, 55},     {VolumePreviewMail::kSurfaceB, 65}};
    PreviewValues() : HObject(nullptr, VolumeRenderMail::kPreviewTransmitterId) {}
    void OnMail(HMessage& r) override {
      if ((r.param & 0xFF) == 9 && values.count(r.mailId)) r.result = values[r.mailId];
    }
  } preview;
  HMessage on(nullptr, VOLUME_PREVIEW_IMAGE_ID, VOLUME_CHANGE_PREVIEW_ON, 65, VOLUME_PREVIEW_IMAGE_ID);
  View()->OnMail(on);
  HVolumePreviewParaArea* area = View()->GetVolumePreviewParaArea();
  ASSERT_NE(area, nullptr) << "the preview image's own notice";
  auto row = [&](int32_t line) {
    const HValueItem* item = area->GetRow(line);
    return item ? item->GetLabel() + item->GetValueText() + item->GetUnit() : std::string("none");
  };
  const HVolumePreviewParaAreaSpec names;
  EXPECT_EQ(row(0), names.volumeKindNames[2]);
  EXPECT_EQ(row(1), "C 55%");
  EXPECT_EQ(row(3), names.scanShapeNames[0]) << "no quality caption in freehand";
  EXPECT_EQ(row(4), "L 120mm");
  EXPECT_EQ(row(5), "") << "no package without a preset";
  preview.values[VolumePreviewMail::kSwingType] = 1;
  HMessage shape(nullptr, VolumeRenderMail::kPreviewTransmitterId, VolumePreviewMail::kSwingTypeChanged, 65, 1);
  area->OnMail(shape);
  EXPECT_EQ(row(3), names.scanShapeNames[1]);
  EXPECT_EQ(row(4), "A 30\x0c") << "the fan's angle";
  preview.values[VolumePreviewMail::kCaptureMode] = 1;
  preview.values[VolumePreviewMail::kSurfaceB] = 70;
  HMessage surface(nullptr, VolumeRenderMail::kPreviewTransmitterId, VolumePreviewMail::kSurfaceBChanged, 65, 70);
  area->OnMail(surface);
  EXPECT_EQ(row(2), "B 70%");
  EXPECT_EQ(row(0), names.volumeKindNames[2]) << "a texture change leaves the mode's line";
  HMessage off(nullptr, VOLUME_PREVIEW_IMAGE_ID, VOLUME_CHANGE_PREVIEW_OFF, 65, VOLUME_PREVIEW_IMAGE_ID);
  View()->OnMail(off);
  EXPECT_EQ(View()->GetVolumePreviewParaArea(), nullptr);
}

// The rendered volume's lines read the rendered image's query side: the
// captured mode picks the quality or the sweep's shape, the angle or the
// range; the rate shows in 4D only, the zoom only while it is not 100 %; a
// change refreshes the lines it moves.
TEST_F(BImageViewTest, TheRenderedVolumesLinesFollowTheCaptureAndTheZoom) {
  struct Query : IVolumeRenderQuery {
    std::map<int32_t, int32_t> values;
    int32_t mode = 0, zoom = 100, layout = 2, select = 0;
    float rate = 12.5F;
    void GetTextureWords(int32_t (&)[kTextureWords]) const override {}
    int32_t GetRenderSelect() const override { return select; }
    int32_t GetCaptureMode() const override { return mode; }
    int32_t GetLayoutSelect() const override { return layout; }
    int32_t GetViewDirection() const override { return 3; }
    int32_t GetViewRotation() const override { return 0; }
    int32_t GetZoom() const override { return zoom; }
    bool IsRenderValid(int32_t) const override { return true; }
    bool GetRenderRect(int32_t, int32_t (&)[4]) const override { return false; }
    bool QueryValue(int32_t mail, int32_t* out) const override {
      const auto it = values.find(mail);
      if (out) *out = it == values.end() ? 0 : it->second;
      return it != values.end();
    }
    float GetCaptureRate() const override { return rate; }
  } query;
  struct RenderImage : HObject {
    const Query* q;
    // Entry i of view v's colours: tone << 16 | v << 8 | i.
    uint32_t tables[4][256] = {};
    void Tint(uint32_t tone) {
      for (uint32_t v = 0; v < 4; ++v)
        for (uint32_t i = 0; i < 256; ++i) tables[v][i] = tone << 16 | v << 8 | i;
    }
    explicit RenderImage(const Query* query) : HObject(nullptr, VolumeRenderMail::kRenderImageId), q(query) { Tint(0); }
    void OnMail(HMessage& r) override {
      if (r.mailId == IMG_MAIL_QUERY_PROXY && r.param == IVolumeRenderQuery::kProxyKind)
        r.result = reinterpret_cast<intptr_t>(static_cast<const IVolumeRenderQuery*>(q));
      if (r.mailId == IMG_MAIL_CURRENT_MAP && (r.param >> 8) < 4)
        r.result = reinterpret_cast<intptr_t>(tables[r.param >> 8]);
    }
  } renderImage{&query};
  query.values = {{VolumePreviewMail::kSurfaceA, 40},        {VolumePreviewMail::kSurfaceB, 60},
                  {VolumeCaptureMail::kQualityMail, 3},      {VolumeCaptureMail::kSplayMail, 45},
                  {VolumePreviewMail::kSwingType, 0},        {VolumePreviewMail::kSwingAngle, 30},
                  {VolumePreviewMail::kSwingRange, 120},     {VolumeRenderMail::kTextureMode, 3}};
  const HVolumeRenderParaAreaSpec names;
  HVolumeRenderParaArea area(SystemLayer(), -1, names, dock);
  area.Show();
  area.RefreshValues();
  const auto row = [&](int32_t line) {
    const HValueItem* item = area.GetRow(line);
    if (!item) return std::string("none");
    return item->IsShown() ? item->GetLabel() + item->GetValueText() + item->GetUnit() : std::string("hidden");
  };
  EXPECT_EQ(row(0), names.volumeKindNames[0]);
  EXPECT_EQ(row(1), "C 40%");
  EXPECT_EQ(row(2), "B 60%");
  EXPECT_EQ(row(3), "Q " + names.qualityNames[3]);
  EXPECT_EQ(row(4), "A 45\x0c");
  EXPECT_EQ(row(5), HVolumeRenderParaArea::RenderModeText(3));
  EXPECT_EQ(row(6), "") << "a static volume has no rate";
  EXPECT_EQ(row(7), "hidden") << "the zoom at 100 %";
  struct Step {
    int32_t change, mode, swingType, zoom;
    std::vector<std::pair<int32_t, std::string>> lines;
  } steps[] = {
      {VolumeRenderMail::kCapturedModeChanged, 1, 0, 100, {{0, names.volumeKindNames[1]}, {6, "FR 12.5"}}},
      {VolumeRenderMail::kCapturedModeChanged, 2, 0, 100,
       {{0, names.volumeKindNames[2]}, {3, names.scanShapeNames[0]}, {4, "L 120mm"}, {6, ""}}},
      {VolumePreviewMail::kSwingTypeChanged, 2, 1, 100, {{3, names.scanShapeNames[1]}, {4, "A 30\x0c"}}},
      {VolumeRenderMail::kRenderZoomChanged, 2, 1, 150, {{7, "Z 1.5"}, {4, "A 30\x0c"}}},
      {VolumeRenderMail::kRenderZoomChanged, 2, 1, 100, {{7, "hidden"}}},
  };
  for (const Step& st : steps) {
    query.mode = st.mode, query.zoom = st.zoom;
    query.values[VolumePreviewMail::kSwingType] = st.swingType;
    HMessage change(nullptr, VolumeRenderMail::kRenderTransmitterId, st.change, 65, 0);
    area.OnMail(change);
    for (const auto& [line, shown] : st.lines) EXPECT_EQ(row(line), shown) << "change " << st.change << ", line " << line;
  }
  // The zoom's line stays hidden when the area is shown again.
  area.Hide();
  area.Show();
  EXPECT_EQ(row(7), "hidden");
  EXPECT_STREQ(HVolumeRenderParaArea::RenderModeText(4), "");

  // The colour bar beside them: the 3D view's colours in dual and quad,
  // the selected view's alone; asked again on each change that moves them.
  HVolumeRenderPseudoColorBar bar(SystemLayer(), -1, 140, 120, 16, 256);
  bar.Show();
  bar.ReloadShownMap();
  ASSERT_TRUE(bar.HasMap());
  EXPECT_EQ(bar.ShownView(), 0);
  EXPECT_EQ(bar.MapEntry(255), 0x0000FFU);
  struct BarStep {
    int32_t change, layout, select;
    uint32_t tone;
    int32_t view;
  } barSteps[] = {{VolumeRenderMail::kRenderSelectChanged, 2, 3, 0, 0},
                  {VolumeRenderMail::kLayoutSelectChanged, 0, 3, 0, 3},
                  {VolumeRenderMail::kRenderSelectChanged, 0, 1, 0, 1},
                  {VolumeRenderMail::kPseudoColourChanged, 0, 1, 7, 1},
                  {VolumeRenderMail::kArrangementChanged, 1, 1, 7, 0},
                  {VolumeRenderMail::kRenderSelectChanged, 0, 0, 7, 0}};
  for (const BarStep& st : barSteps) {
    query.layout = st.layout, query.select = st.select;
    renderImage.Tint(st.tone);
    HMessage change(nullptr, VolumeRenderMail::kRenderTransmitterId, st.change, 0, 0);
    bar.OnMail(change);
    EXPECT_EQ(bar.ShownView(), st.view) << "change " << st.change;
    EXPECT_EQ(bar.MapEntry(17), st.tone << 16 | uint32_t(st.view) << 8 | 17U) << "change " << st.change;
  }
}

// The TGC curve lies along the image's depth however the image is turned.
TEST_F(BImageViewTest, TheTgcCurveFollowsTheImagesTurn) {
  struct Case {
    int32_t rotation;
    bool flip;
    int32_t width, height, side;
    bool reversed;
  };
  const Case cases[] = {
      {0, false, 66, 480, 1, false},   {90, false, 640, 66, 0, false}, {180, false, 66, 480, 1, true},
      {270, false, 640, 66, 0, true}, {0, true, 66, 480, 1, true},    {180, true, 66, 480, 1, false},
  };
  HScanGeometry* g = const_cast<HScanGeometry*>(View()->GetConverter(HBImageView::CONV_B)->GetGeometry());
  for (const Case& c : cases) {
    g->RotationDeg = c.rotation;
    g->FlipY = c.flip;
    const uint8_t levels[2][8] = {{}, {1}};
    for (const auto& l : levels) {
      HMessage set(nullptr, kConvexImageId, 1897, 'A', reinterpret_cast<intptr_t>(l));
      View()->OnMail(set);
    }
    const HSTCGraph* graph = View()->GetTgcGraph();
    ASSERT_NE(graph, nullptr);
    EXPECT_EQ(graph->GetWidth(), c.width) << c.rotation << c.flip;
    EXPECT_EQ(graph->GetHeight(), c.height) << c.rotation << c.flip;
    EXPECT_EQ(graph->IsVertical(), c.side == 1) << c.rotation << c.flip;
    EXPECT_EQ(graph->IsReversed(), c.reversed) << c.rotation << c.flip;
    HChildMessage close{HSTCGraph::kObjectId, HSTCGraph::kCloseMail, 0, 0, 0};
    View()->OnChildMail(close);
  }
}

// ---------------------------------------------------------------- focus marks

// The focus table's depths (cm) of the set zones, as the record keeps them.
void SetFocus(HBCImg& image, int32_t mask, std::initializer_list<float> depths) {
  HBCImgParaRec& r = image.GetParaRec();
  r.bFocusMask = mask;
  std::memset(r.focusPositions, 0, sizeof r.focusPositions);
  int32_t k = 0;
  for (float d : depths) std::memcpy(&r.focusPositions[k++], &d, sizeof d);
}

// The point of a mark's triangle, and whether it is on the screen.
struct Tip {
  bool shown = false;
  int32_t x = 0, y = 0;
};
Tip TipOf(const HSinglePtn* mark, HFocusMark::Shape shape) {
  Tip t;
  if (!mark || !mark->IsShown() || mark->GetPointCount() == 0) return t;
  t.shown = true;
  HPatternPoint best = mark->GetPoint(0);
  for (int32_t i = 1; i < mark->GetPointCount(); ++i) {
    const HPatternPoint p = mark->GetPoint(i);
    const bool better = shape == HFocusMark::SHAPE_LEFT ? p.x < best.x
                        : shape == HFocusMark::SHAPE_RIGHT ? p.x > best.x
                                                           : p.y > best.y;
    if (better) best = p;
  }
  t.x = best.x;
  t.y = best.y;
  return t;
}

class BFocusMarkTest : public BImageViewTest {
 protected:
  HFocusMark* Marks() const { return View()->GetFocusMark(); }
  // The depth axis's pixel of a depth in centimetres, from its scale.
  double AxisPixel(float cm) const {
    const HEquidistanceScale& s = Depth()->GetScale();
    return s.firstPixel + (cm - s.startValue) * s.pixelsPerUnit;
  }
  int32_t ShownMarks() const {
    int32_t n = 0;
    for (int32_t k = 0; k < HFocusMark::kMaxMarks; ++k)
      if (TipOf(Marks()->GetMark(k), HFocusMark::SHAPE_LEFT).shown) ++n;
    return n;
  }
};

TEST_F(BFocusMarkTest, EachPatternIsATriangleOf49PointsPointingAwayFromItsHotSpot) {
  struct Case {
    HFocusMark::Shape shape;
    int32_t minX, maxX, minY, maxY;  // the cell's points around the hot spot
  };
  const Case cases[] = {
      {HFocusMark::SHAPE_LEFT, -6, 0, -6, 6},
      {HFocusMark::SHAPE_RIGHT, 0, 6, -6, 6},
      {HFocusMark::SHAPE_DOWN, -6, 6, 0, 6},
  };
  for (const Case& c : cases) {
    HSinglePtn probe(SystemLayer(), -1, 300, 300, 16, 16);
    const std::vector<uint8_t> record = HFocusMark::ShapeRecord(c.shape);
    probe.LoadRecord(record.data(), record.size());
    ASSERT_EQ(probe.GetPointCount(), 49) << c.shape;
    int32_t minX = 1 << 20, maxX = -minX, minY = minX, maxY = -minX;
    for (int32_t i = 0; i < 49; ++i) {
      const HPatternPoint p = probe.GetPoint(i);
      minX = std::min<int32_t>(minX, p.x - 300);
      maxX = std::max<int32_t>(maxX, p.x - 300);
      minY = std::min<int32_t>(minY, p.y - 300);
      maxY = std::max<int32_t>(maxY, p.y - 300);
    }
    EXPECT_EQ(minX, c.minX) << c.shape;
    EXPECT_EQ(maxX, c.maxX) << c.shape;
    EXPECT_EQ(minY, c.minY) << c.shape;
    EXPECT_EQ(maxY, c.maxY) << c.shape;
  }
}

TEST_F(BFocusMarkTest, TheMaskChoosesUpToFourMarksAtTheZonesDepths) {
  ASSERT_NE(Marks(), nullptr);
  struct Case {
    const char* name;
    int32_t mask;
    int32_t shown;
  };
  const Case cases[] = {
      {"bits 0, 3, 5, 7 and 9: the count stops at four", 0b1010101001, 4},
      {"one zone", 0b1, 1},
      {"two zones", 0b110, 2},
      {"none: the marks of before are erased", 0, 0},
      {"bits above 15 are no zones", 0x30000, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetFocus(image, c.mask, {1.5f, 3.0f, 4.5f, 6.0f});
    Change(1894, c.mask);
    EXPECT_EQ(ShownMarks(), c.shown);
    // Each mark points left at the depth from the picture's right edge, one depth-axis
    // spacing apart and within a millimetre (5 pixels) of the axis's own
    // pixel of its depth.
    for (int32_t k = 0; k < c.shown; ++k) {
      const Tip t = TipOf(Marks()->GetMark(k), HFocusMark::SHAPE_LEFT);
      EXPECT_EQ(t.x, 160 + 640 - 2 + layout.focusMarks.rightOffset + 20 - 6) << k;
      EXPECT_NEAR(t.y, AxisPixel(1.5f * static_cast<float>(k + 1)), 5.0) << k;
    }
  }
}

TEST_F(BFocusMarkTest, AFocusBeyondTheShownDepthHidesOnlyItsMark) {
  SetFocus(image, 0b11, {2.0f, 9.5f});  // the image is 8 cm deep
  Change(1894, 0b11);
  EXPECT_TRUE(TipOf(Marks()->GetMark(0), HFocusMark::SHAPE_LEFT).shown);
  ASSERT_NE(Marks()->GetMark(1), nullptr);
  EXPECT_FALSE(Marks()->GetMark(1)->IsShown());
  // Back inside: shown again.
  SetFocus(image, 0b11, {2.0f, 7.0f});
  Change(1894, 0b11);
  EXPECT_TRUE(TipOf(Marks()->GetMark(1), HFocusMark::SHAPE_LEFT).shown);
}

TEST_F(BFocusMarkTest, TurnedOrFlippedTheMarksMoveToTheirEdge) {
  SetFocus(image, 0b1, {4.0f});
  Change(1894, 1);
  const Tip upright = TipOf(Marks()->GetMark(0), HFocusMark::SHAPE_LEFT);
  ASSERT_TRUE(upright.shown);

  // The flip flag: the left edge, pointing right, ten pixels further out.
  HFocusMarkSpec spec;
  spec.flip = true;
  Marks()->SetSpec(spec);
  Marks()->UpdateMark();
  const Tip left = TipOf(Marks()->GetMark(0), HFocusMark::SHAPE_RIGHT);
  ASSERT_TRUE(left.shown);
  EXPECT_EQ(left.x, 160 + 1 + layout.focusMarks.leftOffset - 10 + 20 + 6);
  EXPECT_EQ(left.y, upright.y);
  Marks()->SetSpec(HFocusMarkSpec{});

  // Turned a quarter: pointing down from one pixel below the top edge, the
  // depth running across.
  HScanGeometry* g = const_cast<HScanGeometry*>(View()->GetConverter(HBImageView::CONV_B)->GetGeometry());
  g->RotationDeg = 90;
  Marks()->UpdateMark();
  const Tip down = TipOf(Marks()->GetMark(0), HFocusMark::SHAPE_DOWN);
  ASSERT_TRUE(down.shown);
  EXPECT_EQ(down.y, 60 + 1 + layout.focusMarks.topOffset + 6);
  EXPECT_GE(down.x, 160 + 20);
  EXPECT_LE(down.x, 160 + 640 + 20);
  g->RotationDeg = 0;
}

TEST_F(BFocusMarkTest, TheColourFocusMarkComesAndGoesWithColourFlow) {
  HBCImgParaRec& r = image.GetParaRec();
  r.cFocusPosition = 3.0f;
  r.colorMode = 0;
  Change(1923);
  EXPECT_FALSE(TipOf(Marks()->GetColorMark(), HFocusMark::SHAPE_LEFT).shown);
  r.colorMode = 1;
  Change(1923);
  const Tip t = TipOf(Marks()->GetColorMark(), HFocusMark::SHAPE_LEFT);
  ASSERT_TRUE(t.shown);
  EXPECT_NEAR(t.y, AxisPixel(3.0f), 5.0);
  r.colorMode = 0;
  Change(1923);
  EXPECT_FALSE(Marks()->GetColorMark()->IsShown());
}

TEST_F(BFocusMarkTest, FourMarksOnTheScreenMatchTheGoldenFrame) {
  SetFocus(image, 0b1010101001, {1.5f, 3.0f, 4.5f, 6.0f});
  Change(1894, 0b1010101001);
  const HRect screen(0, 0, 1368, 768);
  const std::vector<uint32_t> frame = Capture(screen);
  for (int32_t k = 0; k < 4; ++k) {
    const Tip t = TipOf(Marks()->GetMark(k), HFocusMark::SHAPE_LEFT);
    ASSERT_TRUE(t.shown);
    EXPECT_EQ(frame[static_cast<size_t>(t.y) * 1368 + t.x], HFocusMark::kColour) << k;
  }
  ExpectGoldenFrame(std::string(HALCYRA_SOURCE_DIR) + "/tests/zivudid/component/imaging/views/golden/focus_b.png",
                    frame, 1368, 768);
}

}  // namespace
