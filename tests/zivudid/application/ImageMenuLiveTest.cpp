// The imaging screen's keys in the whole running program on the simulated
// probe: the depth keys of the PC keyboard step the depth once for each
// press and each repeat of a held key, and the B image's depth row and its
// depth axis follow; live B puts B imaging's soft keys on the bar with their
// values, a freeze puts the frozen image's keys there and an unfreeze the
// page of live keys the user left, and a soft key steps what it shows.
#include <gtest/gtest.h>

#include <SDL2/SDL_keycode.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <iterator>
#include <thread>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "AppFixture.h"
#include "pal/HMonotonicClock.h"
#include "zivudid/component/imaging/dispmode/HContrastModeStates.h"
#include "zivudid/application/UltraSys/FeCalc/HFeParamFacade.h"
#include "DialogStepDriver.h"
#include "SoftKeyBarProgram.h"
#include "support/GoldenFrame.h"
#include "zivudid/application/Gui/HMeasRulerView.h"
#include "zivudid/application/Gui/HMultiButtonElem.h"
#include "zivudid/application/Gui/HMultiButtonResManager.h"
#include "zivudid/application/Gui/HParamMultiButton.h"
#include "zivudid/application/UltraSys/Para/HBDspPara.h"
#include "zivudid/application/UltraSys/Para/HBFocus.h"
#include "zivudid/application/UltraSys/Para/HAMOnOff.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealCineDevice.h"
#include "zivudid/application/Gui/HParamPanel.h"
#include "zivudid/application/UltraSys/HImgMenuCtrl.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeRegImage.h"
#include "zivudid/component/imaging/image/HBCImg.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/simulator/HFrameDevice.h"
#include "zivudid/application/UltraSys/FeCalc/HFeParamFacade.h"
#include "zivudid/application/UltraSys/SysCtrl/FeParaInfo.h"
#include "support/ImageArea.h"
#include "zivudid/component/imaging/image/HImgQueryProxy.h"
#include "zivudid/component/imaging/image/HPunctureShelf.h"
#include "zivudid/component/imaging/views/HBImageArea.h"
#include "zivudid/component/imaging/views/HPunctureChart.h"
#include "zivudid/component/imaging/views/HBParaArea.h"
#include "zivudid/peripheral/usb/simprobe/HSimProbe.h"
#include "zivudid/peripheral/usb/libusb/HUsbTransport.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealImgTool.h"
#include "zivudid/component/imaging/views/HDispModeLayouting.h"
#include "zivudid/component/imaging/views/HImageAxes.h"
#include "zivudid/component/imaging/views/HImageParameterItem.h"
#include "zivudid/component/imaging/views/HImageViews.h"
#include "zivudid/component/imaging/views/HMultiFuncLib.h"
#include "zivudid/framework/arch/HParamToStr.h"
#include "zivudid/component/imaging/views/HParamViewItems.h"
#include "zivudid/framework/simulator/HBitPattern.h"
#include "zivudid/framework/simulator/HInputCapture.h"
#include "zivudid/component/measure/model/HMeasDefs.h"
#include "zivudid/component/measure/model/HMeasPoolDefEx.h"
#include "zivudid/component/measure/presets/HPWParameterServices.h"
#include "zivudid/component/measure/runtime/HMeasMenus.h"
#include "zivudid/component/measure/runtime/HMeasParamMsgProcessor.h"
#include "zivudid/component/measure/runtime/HPWParameterDlg.h"
#include "zivudid/framework/widgets/HCheckBox.h"

namespace {

class ImageMenuLive : public AppFixture {
 protected:
  static constexpr uint8_t kCtrl = 4;
  ImageMenuLive() : AppFixture(WithProbeData) {}
  static HBImageView* SingleB() { return dynamic_cast<HBImageView*>(FindObjectById(VIEW_ID_SINGLE_B)); }
  // What the B image's depth row shows.
  static std::string DepthRow() {
    HBImageView* view = SingleB();
    HBParaArea* area = view ? view->GetBParaArea() : nullptr;
    HImageParameterItem* row = area ? area->GetDepthItem() : nullptr;
    return row ? row->GetValueText() : std::string();
  }
  // The depth axis's label points, as drawn.
  static std::vector<std::pair<int32_t, int32_t>> DepthLabels() {
    std::vector<std::pair<int32_t, int32_t>> out;
    HBImageView* view = SingleB();
    if (!view || !view->GetDepthAxis()) return out;
    const HSinglePtn* labels = view->GetDepthAxis()->GetVerticalAxis()->GetLabelPattern();
    for (int32_t i = 0; labels && i < labels->GetPointCount(); ++i) {
      const HPatternPoint p = labels->GetPoint(i);
      out.emplace_back(p.x, p.y);
    }
    return out;
  }
};

// Ctrl+. (deeper) and Ctrl+, (shallower), pressed and held: the first press
// and every repeat step the depth level by one, no more, and each step shows
// in the depth row and the axis.
TEST_F(ImageMenuLive, EachPressAndEachRepeatOfADepthKeyStepsTheDepthOnce) {
  ASSERT_TRUE(Eventually([] { return SingleB() && !DepthRow().empty() && !DepthLabels().empty(); }));
  // From the middle of the range, so that no step meets an end.
  for (int32_t i = 0; i < 20; ++i) Key(SDLK_COMMA, kCtrl);
  for (int32_t i = 0; i < 4; ++i) Key(SDLK_PERIOD, kCtrl);
  struct Step {
    int32_t key;
    bool repeat;
    int32_t by;
  };
  const Step steps[] = {{SDLK_PERIOD, false, 1}, {SDLK_PERIOD, true, 1}, {SDLK_PERIOD, true, 1},
                        {SDLK_COMMA, false, -1}, {SDLK_COMMA, true, -1}};
  for (const Step& s : steps) {
    SCOPED_TRACE(std::string(s.key == SDLK_PERIOD ? "deeper" : "shallower") + (s.repeat ? ", repeated" : ""));
    const int32_t level = GetFeParaInfo().DisplayH_Level;
    const std::string row = DepthRow();
    const auto labels = DepthLabels();
    WindowInputCapture().KeyDown(s.key, kCtrl, s.repeat, false);
    Pump();
    EXPECT_EQ(GetFeParaInfo().DisplayH_Level, level + s.by);
    EXPECT_TRUE(Eventually([&] { return DepthRow() != row; })) << "the depth row still shows " << row;
    EXPECT_TRUE(Eventually([&] { return DepthLabels() != labels; })) << "the depth axis stays as it was";
    EXPECT_EQ(GetFeParaInfo().DisplayH_Level, level + s.by) << "more than one step";
  }
}

// A depth step stops the probe and starts it at the new depth; the stop's
// settle time is the probe's to declare, and the simulated probe stops at
// once: the application thread takes no wait between the key and the
// picture at the new depth (a third of a second at every step before).
class SleepRecorder : public HOperationSystem::HMonotonicClock {
 public:
  SleepRecorder() : m_previous(HOperationSystem::InstallMonotonicClock(this)) {}
  ~SleepRecorder() override { HOperationSystem::InstallMonotonicClock(m_previous); }
  int64_t NowMs() override { return Clock().NowMs(); }
  int64_t NowUs() override { return Clock().NowUs(); }
  int32_t SleepMs(int32_t ms) override {
    if (std::this_thread::get_id() == m_thread) {
      std::lock_guard<std::mutex> guard(m_lock);
      m_sleeps.push_back(ms);
    }
    return Clock().SleepMs(ms);
  }
  // The sleeps of at least ms taken on the thread that made the recorder.
  std::vector<int32_t> SleepsOfAtLeast(int32_t ms) {
    std::lock_guard<std::mutex> guard(m_lock);
    std::vector<int32_t> out;
    std::copy_if(m_sleeps.begin(), m_sleeps.end(), std::back_inserter(out), [ms](int32_t s) { return s >= ms; });
    return out;
  }

 private:
  HOperationSystem::HMonotonicClock& Clock() {
    return m_previous ? *m_previous : HOperationSystem::HostMonotonicClock();
  }
  HOperationSystem::HMonotonicClock* m_previous;
  const std::thread::id m_thread = std::this_thread::get_id();
  std::mutex m_lock;
  std::vector<int32_t> m_sleeps;
};

TEST_F(ImageMenuLive, ADepthStepReachesTheNewDepthWithoutAWaitOnTheApplicationThread) {
  ASSERT_TRUE(Eventually([] { return SingleB() && !DepthRow().empty() && !DepthLabels().empty(); }));
  for (int32_t i = 0; i < 20; ++i) Key(SDLK_COMMA, kCtrl);
  ASSERT_TRUE(Eventually([] { return GetFeParaInfo().Scanning == 1; }));
  SleepRecorder recorder;
  for (int32_t step = 0; step < 3; ++step) {
    const int32_t level = GetFeParaInfo().DisplayH_Level;
    const auto labels = DepthLabels();
    Key(SDLK_PERIOD, kCtrl);
    ASSERT_EQ(GetFeParaInfo().DisplayH_Level, level + 1);
    ASSERT_TRUE(Eventually([&] { return DepthLabels() != labels && GetFeParaInfo().Scanning == 1; }))
        << "the picture at the new depth never came";
  }
  EXPECT_EQ(recorder.SleepsOfAtLeast(10), std::vector<int32_t>{}) << "the application thread waited for the probe";
}

// The "FrameRate" row states the rate the probe scans B at, at every depth,
// and a cine's seconds are counted at that rate: a retrospective second
// holds the frames the probe sends in a second.
TEST_F(ImageMenuLive, TheFrameRateRowIsTheRateTheProbeScansBAtAndACinesSecondHoldsIt) {
  ASSERT_TRUE(Eventually([] { return SingleB() && !DepthRow().empty(); }));
  auto* probe = dynamic_cast<HSimProbe*>(GetUsbTransport());
  ASSERT_NE(probe, nullptr);
  const auto rowText = [] {
    HBParaArea* area = SingleB() ? SingleB()->GetBParaArea() : nullptr;
    return area && area->GetFrameRateItem() ? area->GetFrameRateItem()->GetValueText() : std::string();
  };
  std::vector<double> rates;
  for (int32_t step = 0; step < 3; ++step) {
    SCOPED_TRACE("depth level " + std::to_string(GetFeParaInfo().DisplayH_Level));
    // The probe takes the new sequence a little after the step.
    const auto scanned = [&] {
      const double us = probe->Timing().FramePeriodUs();
      return us > 0 ? 1e6 / us : 0.0;
    };
    ASSERT_TRUE(Eventually([&] { return std::fabs(GetFeParaInfo().FrameRate - scanned()) < 0.01 * scanned(); }))
        << "stated " << GetFeParaInfo().FrameRate << ", scanned " << scanned();
    const HSimProbe::SequenceTiming timing = probe->Timing();
    EXPECT_EQ(probe->BFramePeriodUs(), static_cast<int32_t>(std::lround(timing.FramePeriodUs())))
        << "the probe scans B at another period";
    const float stated = GetFeParaInfo().FrameRate;
    const std::string shown = std::to_string(HBParaArea::ShownFrameRate(stated));
    EXPECT_TRUE(Eventually([&] { return rowText() == shown; })) << "the row shows '" << rowText() << "'";
    EXPECT_NEAR(HRealImgTool::GetInstance()->BcFramesInTime(1000), scanned(), 1.0)
        << "a cine's second at " << scanned() << " frames a second";
    rates.push_back(scanned());
    // Deeper: longer lines, no more frames.
    const int32_t level = GetFeParaInfo().DisplayH_Level;
    for (int32_t i = 0; i < 4; ++i) Key(SDLK_PERIOD, kCtrl);
    ASSERT_TRUE(Eventually([&] { return GetFeParaInfo().DisplayH_Level == level + 4; }));
  }
  EXPECT_GT(rates.front(), rates.back()) << "the rate stands still over the depths";
}

// The B image's pixel scale, which the ruler and the measurement's image
// records read, is the picture's own: a centimetre of the depth axis beside
// it spans 10 / scale screen pixels, live, at another depth and frozen; the
// display zoom magnifies the picture and divides the scale.
TEST_F(ImageMenuLive, TheBImagesPixelScaleIsThePicturesAgainstItsDepthAxis) {
  ASSERT_TRUE(Eventually([] { return SingleB() && SingleB()->GetBProxy() && !DepthLabels().empty(); }));
  const auto expectTheAxisScale = [](const char* when) {
    SCOPED_TRACE(when);
    const HBCImgQueryProxy* proxy = SingleB()->GetBProxy();
    const float mmPerPixel = proxy->GetPixelScale();
    ASSERT_GT(mmPerPixel, 0.0f);
    const HEquidistanceScale& axis = SingleB()->GetDepthAxis()->GetVerticalAxis()->GetScale();
    ASSERT_GT(axis.pixelsPerUnit, 0.0f);
    EXPECT_NEAR(10.0f / mmPerPixel, axis.pixelsPerUnit, 0.01f * axis.pixelsPerUnit) << mmPerPixel << " mm a pixel";
    EXPECT_FLOAT_EQ(HBImageRulerView().GetMmPerPixel(), mmPerPixel) << "the ruler measures with it";
  };
  expectTheAxisScale("live");
  const float before = SingleB()->GetBProxy()->GetPixelScale();
  const auto labels = DepthLabels();
  for (int32_t i = 0; i < 2; ++i) Key(SDLK_PERIOD, kCtrl);
  ASSERT_TRUE(Eventually([&] { return DepthLabels() != labels; }));
  EXPECT_GT(SingleB()->GetBProxy()->GetPixelScale(), before) << "deeper, a pixel holds more";
  expectTheAxisScale("deeper");
  // Ctrl+Z shows fewer of the picture's rows over the window: a pixel holds
  // less, as many times less as the engine's zoom window is lower.
  const float unzoomed = SingleB()->GetBProxy()->GetPixelScale();
  const auto zoomRows = [] {
    HBeImgParamLock lock(HBeImgParam::GetInstance());
    const HBeImgRecord* r = HBeImgParam::GetInstance()->GetRecord(0);
    return r->zoomWindow[3] - r->zoomWindow[1];
  };
  Key(SDLK_z, kCtrl);
  ASSERT_TRUE(Eventually([&] { return zoomRows() < DSC_HEIGHT; }));
  EXPECT_NEAR(SingleB()->GetBProxy()->GetPixelScale(), unzoomed * static_cast<float>(zoomRows()) / DSC_HEIGHT,
              0.01f * unzoomed)
      << "zoomed";
  EXPECT_FLOAT_EQ(HBImageRulerView().GetMmPerPixel(), SingleB()->GetBProxy()->GetPixelScale());
  // The depth axis and the marks' geometry are magnified with the picture.
  ASSERT_TRUE(Eventually([] {
    return SingleB()->GetDepthAxis()->GetVerticalAxis()->GetScale().pixelsPerUnit >
           10.0f / SingleB()->GetBProxy()->GetPixelScale() * 0.99f;
  }));
  expectTheAxisScale("zoomed");
  Key(SDLK_z, kCtrl);
  ASSERT_TRUE(Eventually([&] { return zoomRows() == DSC_HEIGHT; }));
  EXPECT_FLOAT_EQ(SingleB()->GetBProxy()->GetPixelScale(), unzoomed);
  ToggleFreeze();
  ASSERT_TRUE(Frozen());
  expectTheAxisScale("frozen");
}

class ImageMenuBar : public SoftKeyBarProgram {
 protected:
  static std::vector<int32_t> FirstShownRow() { return Bar() ? Row(Bar()->GetFirstRow()) : std::vector<int32_t>{}; }
  static HParamMultiButton* KeyOf(int32_t funcId) {
    for (int32_t r = 0; Bar() && r < Bar()->GetRowCount(); ++r)
      for (int32_t c = 0; c < SOFTKEY_COLUMNS; ++c)
        if (HMultiButtonElem* k = Bar()->GetKey(r, c); k && k->GetFunctionId() == funcId)
          return dynamic_cast<HParamMultiButton*>(k);
    return nullptr;
  }
  // The bar's mode tabs shown, in order, the selected one starred.
  static std::string Tabs() {
    std::string named;
    for (HModeTab* t : Bar()->GetTabs())
      if (t->IsShown()) named += std::string(t->IsSelected() ? "*" : "") + (t->GetText() ? t->GetText() : "") + " ";
    return named;
  }
  void ClickTab(const char* caption) {
    HObject asker;
    for (HModeTab* t : Bar()->GetTabs())
      if (t->IsShown() && t->GetText() && std::string(t->GetText()) == caption)
        asker.SendMail(SOFTKEY_BAR_ID, SK_MAIL_TAB_CLICK, static_cast<uint16_t>(t->index), 9);
    Pump();
  }
  static constexpr int32_t kFrequency = 53267, kDepth = 53282, kFocusPosition = 53265;
  // B imaging's first live keys on the convex probe: frequency, frame
  // compounding, focus, dynamic range, grey map, steer; then the switches.
  const std::vector<int32_t> kLiveFirst{kFrequency, 53492, 53265, 53291, 53306, 53268};
  const std::vector<int32_t> kLiveSecond{53296, 53317, 53319, 53377, 53301, 53303};
  // The frozen image's first keys: first and end frame, auto play, save cine, map, compare.
  const std::vector<int32_t> kFrozenFirst{53385, 53386, 53387, 45091, 53469, 53719};
  // The frozen cine's own menu, after the frozen image's first keys: the
  // jumps to the first and last frame, the manual play both ways, measure
  // and save.
  const std::vector<int32_t> kFrozenCineSecond{53733, 53734, 53781, 53782, 44984, 49163};
};

TEST_F(ImageMenuBar, LiveBShowsBImagingsSoftKeysWithTheirValues) {
  ASSERT_TRUE(Eventually([&] { return Row(0) == kLiveFirst; })) << "the bar holds " << ::testing::PrintToString(Row(0));
  EXPECT_EQ(Row(1), kLiveSecond);
  HParamMultiButton* frequency = KeyOf(kFrequency);
  ASSERT_NE(frequency, nullptr);
  EXPECT_TRUE(frequency->GetValueText() && *frequency->GetValueText()) << "the frequency key shows no value";
  // The focus key shows where the first zone stands, counted from 1, and
  // follows it.
  HParamMultiButton* focus = KeyOf(kFocusPosition);
  ASSERT_NE(focus, nullptr);
  auto focusText = [focus] { return std::string(focus->GetValueText() ? focus->GetValueText() : ""); };
  auto firstZone = [] {
    HObject asker;
    return static_cast<int32_t>(asker.SendMail(HBFocus::kObjectId, HBFocus::kFirstZoneMail, ParaOp::kQuery, 0));
  };
  const int32_t zone = firstZone();
  EXPECT_TRUE(Eventually([&] { return focusText() == std::to_string(zone + 1); })) << "the focus key shows " << focusText();
  {
    HObject asker;
    asker.SendMail(HBFocus::kObjectId, HBFocus::kMailId, ParaOp::kSet, zone + 1);
  }
  ASSERT_EQ(firstZone(), zone + 1);
  EXPECT_TRUE(Eventually([&] { return focusText() == std::to_string(zone + 2); })) << "the focus key shows " << focusText();
  {
    HObject asker;
    asker.SendMail(HBFocus::kObjectId, HBFocus::kMailId, ParaOp::kSet, zone);
  }
  ASSERT_TRUE(Eventually([&] { return focusText() == std::to_string(zone + 1); }));
  const std::vector<uint32_t> bar = SettledBarPixels();
  ASSERT_FALSE(bar.empty());
  const HRect r = KeysRect();
  ExpectGoldenFrame(std::string(HALCYRA_SOURCE_DIR) + "/tests/zivudid/application/golden/image_menu_b_live.png", bar,
                    r.Width(), r.Height());
}

TEST_F(ImageMenuBar, FreezeShowsTheFrozenKeysAndUnfreezeThePageLeft) {
  ASSERT_TRUE(Eventually([&] { return Row(0) == kLiveFirst; }));
  // The user turns to the next page of live keys.
  HObject asker;
  asker.SendMail(SOFTKEY_BAR_ID, SK_MAIL_TURN_PAGE, 2, 0);
  Pump();
  const std::vector<int32_t> left = FirstShownRow();
  ASSERT_NE(left, kLiveFirst) << "the page did not turn";
  // What the scan and the freeze decide on the convex probe: live, the
  // trapezoid and the wide view are offered; frozen, the cine compare.
  // The sweep speed has no trace to sweep and the tissue items no phased
  // array.
  const auto offered = [] {
    std::vector<int32_t> ids;
    for (int32_t id : {53296, 53429, 53719, 53361, 53572, 53726})
      if (!GetFuncItemCatalog().IsItemMasked(id)) ids.push_back(id);
    return ids;
  };
  EXPECT_EQ(offered(), (std::vector<int32_t>{53296, 53429})) << "live";
  ToggleFreeze();
  ASSERT_TRUE(Eventually(Frozen));
  EXPECT_TRUE(Eventually([&] { return FirstShownRow() == kFrozenFirst; })) << "no frozen keys";
  EXPECT_EQ(KeyOf(kFrequency), nullptr) << "a live key stays while frozen";
  EXPECT_EQ(offered(), std::vector<int32_t>{53719}) << "frozen";
  ToggleFreeze();
  ASSERT_TRUE(Eventually([] { return !Frozen(); }));
  EXPECT_TRUE(Eventually([&] { return FirstShownRow() == left; })) << "not the page left";
  EXPECT_EQ(Row(0), kLiveFirst);
  EXPECT_EQ(offered(), (std::vector<int32_t>{53296, 53429})) << "live again";
}

// The bar is built for the live probe's kind: on the convex probe live B
// offers the keys of linear and convex probes ("Strovi", "Lorvex") and
// leaves out the linear array's "Image Merge" and the phased array's "TDI".
// Its third row shows the keys closed up over the gap.
TEST_F(ImageMenuBar, LiveBOnTheConvexProbeHoldsTheConvexKeys) {
  constexpr int32_t kStrovi = 53492, kLorvex = 53429, kImageMerge = 53724, kTdi = 53726;
  ASSERT_TRUE(Eventually([&] { return Row(0) == kLiveFirst; }));
  EXPECT_NE(KeyOf(kStrovi), nullptr);
  EXPECT_NE(KeyOf(kLorvex), nullptr);
  EXPECT_EQ(KeyOf(kImageMerge), nullptr) << "a linear array's key on the convex probe";
  EXPECT_EQ(KeyOf(kTdi), nullptr) << "a phased array's key on the convex probe";
  // The third row, where the linear array's key would stand.
  HObject asker;
  for (int32_t turn = 0; turn < 2; ++turn) {
    asker.SendMail(SOFTKEY_BAR_ID, SK_MAIL_TURN_PAGE, 2, 0);
    Pump();
  }
  const std::vector<int32_t> third = Row(2);
  ASSERT_EQ(FirstShownRow(), third) << "the page did not turn";
  EXPECT_EQ(std::count(third.begin(), third.end(), kImageMerge), 0);
  const std::vector<uint32_t> bar = SettledBarPixels();
  ASSERT_FALSE(bar.empty());
  const HRect r = KeysRect();
  ExpectGoldenFrame(std::string(HALCYRA_SOURCE_DIR) + "/tests/zivudid/application/golden/image_menu_b_live_convex_third_row.png",
                    bar, r.Width(), r.Height());
}

// The depth's soft key steps the depth the B image scans at, and shows it.
TEST_F(ImageMenuBar, ADepthSoftKeyStepsTheDepth) {
  ASSERT_TRUE(Eventually([&] { return KeyOf(kDepth) != nullptr; }));
  HParamMultiButton* depth = KeyOf(kDepth);
  // From the middle of the range, so that the step meets no end.
  for (int32_t i = 0; i < 20; ++i) Key(SDLK_COMMA, 4);
  for (int32_t i = 0; i < 4; ++i) Key(SDLK_PERIOD, 4);
  const int32_t level = GetFeParaInfo().DisplayH_Level;
  const std::string shown = depth->GetValueText() ? depth->GetValueText() : "";
  depth->Press(0);
  Pump();
  EXPECT_EQ(GetFeParaInfo().DisplayH_Level, level + 1);
  EXPECT_TRUE(Eventually([&] { return depth->GetValueText() && shown != depth->GetValueText(); }))
      << "the key still shows " << shown;
}

// Page 0's "expand mode" key switches the B scan's expanded (trapezoid)
// view, and its "Frame Average" key steps the B persistence, round from
// the most back to none: the front end takes each press and each key shows
// the value it took.
TEST_F(ImageMenuBar, TheExpandAndFrameAverageKeysStepWhatTheFrontEndTakes) {
  constexpr int32_t kExpand = 53296, kFrameAverage = 53301, kMostPersistence = 7;
  ASSERT_TRUE(Eventually([&] { return KeyOf(kExpand) && KeyOf(kFrameAverage); }));
  HParamMultiButton* expand = KeyOf(kExpand);
  HParamMultiButton* average = KeyOf(kFrameAverage);
  const auto text = [](HParamMultiButton* key) { return std::string(key->GetValueText() ? key->GetValueText() : ""); };
  const auto onOff = [](int32_t on) { return std::string(Translate(on ? "On" : "Off")); };
  ASSERT_TRUE(Eventually([&] { return text(expand) == onOff(GetFeParaInfo().Expand_Mode); }))
      << "the expand key shows " << text(expand);
  const int32_t expanded = GetFeParaInfo().Expand_Mode;
  for (int32_t press = 1; press <= 2; ++press) {
    const int32_t want = (expanded + press) % 2;
    expand->Press(0);
    Pump();
    EXPECT_EQ(GetFeParaInfo().Expand_Mode, want) << "press " << press;
    EXPECT_TRUE(Eventually([&] { return text(expand) == onOff(want); })) << "the expand key shows " << text(expand);
  }
  // The persistence from its most: a press takes it to none, whose weight
  // the front end leaves out, the next to the first level, which it weighs.
  const auto levelShown = [&](int32_t level) {
    return Eventually([&] { return text(average) == std::to_string(level); });
  };
  HObject asker;
  asker.SendMail(HBFrameCorre::kObjectId, HBFrameCorre::kMailId, ParaOp::kSet, kMostPersistence);
  ASSERT_EQ(GetFeParaInfo().B_PersistLevel, kMostPersistence);
  ASSERT_TRUE(levelShown(kMostPersistence)) << "the key shows " << text(average);
  ASSERT_GT(GetFeParaInfo().B_FrameCorre, 0);
  average->Press(0);
  Pump();
  EXPECT_EQ(GetFeParaInfo().B_PersistLevel, 0);
  EXPECT_EQ(GetFeParaInfo().B_FrameCorre, 0) << "no frames weighed together";
  EXPECT_TRUE(levelShown(0)) << "the key shows " << text(average);
  average->Press(0);
  Pump();
  EXPECT_EQ(GetFeParaInfo().B_PersistLevel, 1);
  EXPECT_GT(GetFeParaInfo().B_FrameCorre, 0);
  EXPECT_TRUE(levelShown(1)) << "the key shows " << text(average);
}

// The live B page's keys that had no receiver, each pressed as a user
// would: what follows the press is read where it lands (the front end's
// value, the display mode and the trace it draws), and again after the
// press that undoes it.
TEST_F(ImageMenuBar, TheTunovaAndTiltwayKeysReachWhatTheyControl) {
  const auto amLines = [] {
    HCineMemoryAccess cine(CINE_KIND_AM, 0);
    return cine && cine->GetFrameCount() > 0 ? cine->GetLastWritten() + 1 : 0;
  };
  const auto amOn = [] { return HObject().SendMail(HAMOnOff::kObjectId, HAMOnOff::kMail, ParaOp::kQuery, 0); };
  struct KeyCase {
    const char* name;
    int32_t funcId;
    bool softKey;  // on the bar; else a menu row, reached by its function
    std::function<void()> prepare;
    std::function<bool()> followed;  // after the first press
    std::function<bool()> undone;    // after the second
  };
  int32_t teqBefore = 0, linesAtEntry = -1;
  const std::vector<KeyCase> cases{
      {"Tunova", 53293, false,
       [&] {
         HObject().SendMail(HBTeq::kObjectId, HBTeq::kMailId, ParaOp::kSet, 1);
         Pump();
         teqBefore = GetFeParaInfo().B_TeqAjust;
       },
       [&] { return GetFeParaInfo().B_TeqAjust == (teqBefore + 1) % 9; },
       [&] { return GetFeParaInfo().B_TeqAjust == (teqBefore + 2) % 9; }},
      {"Tiltway M", 53559, true, [] {},
       [&] {
         if (Mode() != 0xA000 || amOn() != 1) return false;
         if (linesAtEntry < 0) linesAtEntry = amLines();
         return amLines() > linesAtEntry + 50;
       },
       // Anatomical M left again: the display modes take it to M beside B.
       [&] { return Mode() == 0x2001 && amOn() == 0; }},
  };
  for (const KeyCase& k : cases) {
    SCOPED_TRACE(k.name);
    ASSERT_EQ(Mode(), 0x1101) << "live B";
    k.prepare();
    const auto press = [&] {
      if (k.softKey) {
        ASSERT_TRUE(Eventually([&] { return KeyOf(k.funcId) != nullptr; })) << "the bar has no key";
        KeyOf(k.funcId)->Press(0);
      } else {
        PostUiInput(k.funcId, UI_CLICK, 0);
      }
      Pump();
    };
    press();
    EXPECT_TRUE(Eventually(k.followed)) << "the first press";
    press();
    EXPECT_TRUE(Eventually(k.undone)) << "the second press; mode " << std::hex << Mode();
  }
}

// Page 0's "B Steer" key steers the B scan: each press steps the steering
// (left, straight, right, round again), the front end sends its level, and
// the key shows the probe's steering angle of that level in whole degrees
// (this convex probe's table steers by 0 degrees each way).
TEST_F(ImageMenuBar, TheSteerSoftKeyStepsTheSteeringTheFrontEndSends) {
  constexpr int32_t kSteer = 53268, kSteerObject = 3637, kSteerMail = 24396;
  auto value = [] {
    HObject asker;
    return static_cast<int32_t>(asker.SendMail(kSteerObject, kSteerMail, 9, 0));
  };
  ASSERT_TRUE(Eventually([&] { return KeyOf(kSteer) != nullptr; }));
  HParamMultiButton* steer = KeyOf(kSteer);
  ASSERT_TRUE(Eventually([&] { return steer->GetValueText() && *steer->GetValueText(); }))
      << "the key shows no value";
  ASSERT_EQ(HFeParamFacade::GetProbeType(), 1) << "the convex probe";
  const auto angle = [](int32_t level) { return std::to_string(level == 0 ? 0 : HFeParamFacade::GetBSteerAngle(level)); };
  const int32_t first = value();
  ASSERT_GE(first, -1);
  ASSERT_LE(first, 1);
  EXPECT_EQ(steer->GetValueText(), angle(first));
  for (int32_t step = 1; step <= 3; ++step) {
    const int32_t want = (first + 1 + step) % 3 - 1;
    steer->Press(0);
    Pump();
    EXPECT_EQ(value(), want);
    EXPECT_EQ(GetFeParaInfo().B_SteerLevel, want + 1) << "the front end's level";
    EXPECT_TRUE(Eventually([&] { return steer->GetValueText() && angle(want) == steer->GetValueText(); }))
        << "the key shows " << (steer->GetValueText() ? steer->GetValueText() : "nothing") << " at level " << want;
  }
  EXPECT_EQ(value(), first) << "round again";
}

// The bar's tabs are the imaging modes the display offers, the current
// one chosen. With colour on, "B" and "C" stand there: each tab shows the
// soft keys of its mode. Frozen, "Freeze" joins them and shows the frozen
// cine's keys; live again, it goes.
TEST_F(ImageMenuBar, TheModeTabsShowTheSoftKeysOfTheirMode) {
  ASSERT_TRUE(Eventually([&] { return Row(0) == kLiveFirst; }));
  auto* menu = dynamic_cast<HImgMenuCtrl*>(FindObjectById(HImgMenuCtrl::kObjectId));
  ASSERT_NE(menu, nullptr);
  const auto tabs = [] { return Tabs(); };
  const auto click = [this](const char* caption) { ClickTab(caption); };
  // Live B alone offers no other mode: no tabs.
  EXPECT_EQ(tabs(), "");
  Key(SDLK_F3);
  ASSERT_TRUE(Eventually([&] { return menu->GetMenuKind() == 7; })) << "no colour menu: " << menu->GetMenuKind() << " in " << Mode() << " " << tabs() << " colour " << [] {
    HBeImgParamLock lock(HBeImgParam::GetInstance());
    return int(HBeImgParam::GetInstance()->GetRecord(0)->colourOn);
  }();
  EXPECT_TRUE(Eventually([&] { return tabs() == "B *C "; })) << tabs();
  const std::vector<int32_t> colourKeys = Row(0);
  ASSERT_FALSE(colourKeys.empty());
  const std::vector<uint32_t> bar = SettledBarPixels();
  ASSERT_FALSE(bar.empty());
  const HRect r = KeysRect();
  ExpectGoldenFrame(AppGoldenPath("image_menu_c_live_tabs.png"), bar, r.Width(), r.Height());
  click("B");
  EXPECT_EQ(menu->GetMenuKind(), 1) << "the B tab";
  EXPECT_TRUE(Eventually([&] { return tabs() == "*B C " && Row(0) != colourKeys; })) << tabs();
  click("C");
  EXPECT_EQ(menu->GetMenuKind(), 7) << "the C tab";
  EXPECT_TRUE(Eventually([&] { return tabs() == "B *C " && Row(0) == colourKeys; })) << tabs();
  // Frozen, the frozen cine's menu is the current one; "C" takes the
  // colour menu's frozen keys and "Freeze" the cine's again. Colour on
  // empties the cine: a freeze before its first colour frame has nothing
  // to review.
  ASSERT_TRUE(UntilLive()) << "no colour frame reached the cine";
  ToggleFreeze();
  ASSERT_TRUE(Eventually(Frozen));
  EXPECT_TRUE(Eventually([&] { return menu->GetMenuKind() == 10 && tabs() == "B C *Freeze "; })) << tabs();
  EXPECT_TRUE(Eventually([&, this] { return Row(1) == kFrozenCineSecond; })) << ::testing::PrintToString(Row(1));
  click("C");
  EXPECT_EQ(menu->GetMenuKind(), 7) << "the C tab";
  EXPECT_TRUE(Eventually([&, this] { return tabs() == "B *C Freeze " && Row(1) != kFrozenCineSecond; })) << tabs();
  click("Freeze");
  EXPECT_EQ(menu->GetMenuKind(), 10) << "the Freeze tab";
  EXPECT_TRUE(Eventually([&, this] { return tabs() == "B C *Freeze " && Row(1) == kFrozenCineSecond; })) << tabs();
  // Live again, the frozen cine's title goes.
  ToggleFreeze();
  ASSERT_TRUE(Eventually([] { return !Frozen(); }));
  EXPECT_TRUE(Eventually([&] { return tabs() == "B *C "; })) << tabs();
}

// Colour's soft keys show their colour values and step them: each key
// reads its parameter through the program's function items, a press steps
// it one level (down from the top), the key shows the new value and the
// front end takes what it drives.
TEST_F(ImageMenuBar, TheColourKeysShowAndStepTheColourValuesTheFrontEndTakes) {
  ASSERT_TRUE(Eventually([&] { return Row(0) == kLiveFirst; }));
  auto* menu = dynamic_cast<HImgMenuCtrl*>(FindObjectById(HImgMenuCtrl::kObjectId));
  ASSERT_NE(menu, nullptr);
  Key(SDLK_F3);
  ASSERT_TRUE(Eventually([&] { return menu->GetMenuKind() == 7; })) << "no colour menu";
  const FeParaInfo& fe = GetFeParaInfo();
  struct ColourKey {
    int32_t funcId, object, mail;
    // What the front end holds of it; none where a step may keep it.
    const int32_t* driven;
    // The query of what the key shows: the value, or the gain's percentage.
    uint16_t shownBy = ParaOp::kQuery;
    // A switch has no range to ask: a press turns it over.
    bool onOff = false;
  };
  const ColourKey keys[] = {
      {53467, 3625, 24400, &fe.C_Scale_Level},  {53456, 3686, 24467, &fe.C_FlowStatus},
      {53483, 3626, 24401, &fe.C_Freq},         {53341, 3591, 24379, &fe.PacketSize_Level},
      {53262, 3643, 24416, nullptr},            {53339, 3641, 24414, &fe.C_SmoothLevel},
      {53340, 3642, 24415, &fe.VTP_Average_Level}, {53284, 3599, 24383, &fe.C_GainLevel, ParaOp::kQueryAlt},
      {53263, 3627, 24384, &fe.V_TH_Level},       {53322, 3595, 24373, &fe.C_Density},
      // The velocity map's base line: the picture's, not the front end's.
      {53491, 3906, 24996, nullptr},
      // On or off; the front end takes nothing of them.
      {53366, 3607, 24390, nullptr, ParaOp::kQuery, true},
      {53368, 3606, 24389, nullptr, ParaOp::kQuery, true},
  };
  HObject asker;
  const auto ask = [&](const ColourKey& k, uint16_t op) {
    return static_cast<int32_t>(asker.SendMail(k.object, k.mail, op, 0));
  };
  for (const ColourKey& k : keys) {
    SCOPED_TRACE(k.funcId);
    HParamMultiButton* key = KeyOf(k.funcId);
    ASSERT_NE(key, nullptr) << "not on colour's bar";
    const auto text = [key] { return std::string(key->GetValueText() ? key->GetValueText() : ""); };
    EXPECT_TRUE(Eventually([&] { return !text().empty(); })) << "the key shows no value";
    const std::string shown = text();
    const int32_t value = ask(k, ParaOp::kQuery), top = k.onOff ? 1 : ask(k, 76), bottom = k.onOff ? 0 : ask(k, 77);
    ASSERT_LT(bottom, top);
    const int32_t before = k.driven ? *k.driven : 0;
    const bool down = value >= top;
    key->Press(down ? 1 : 0);
    Pump();
    EXPECT_EQ(ask(k, ParaOp::kQuery), value + (down ? -1 : 1));
    if (k.driven) {
      EXPECT_NE(*k.driven, before) << "the front end stays at " << before;
    }
    EXPECT_TRUE(Eventually([&] { return !text().empty() && text() != shown; })) << "the key still shows " << shown;
    // What it shows is the value now in force, as the catalogue's converter
    // writes it, not one a step behind.
    const HMultiButtonFuncItem* item = HMultiFuncLib::Instance().FindMButtonItem(k.funcId, 2);
    ASSERT_TRUE(item && item->converter);
    const std::unique_ptr<char[]> now(item->converter->Convert(ask(k, k.shownBy)));
    EXPECT_EQ(text(), now.get());
  }
  // The focus key moves the colour focus within the box.
  HParamMultiButton* focus = KeyOf(53338);
  ASSERT_NE(focus, nullptr);
  const float rate = fe.C_FocusPosition_Rate;
  focus->Press(rate >= 1.0f ? 1 : 0);
  Pump();
  EXPECT_NE(fe.C_FocusPosition_Rate, rate);
  EXPECT_TRUE(focus->GetValueText() && std::string(focus->GetValueText()).find('%') != std::string::npos)
      << (focus->GetValueText() ? focus->GetValueText() : "no value");
}

// PW's "Auto Calc Parameter" soft key opens "Auto Spectrum Calculation" on
// the exam mode's record; what OK keeps is in force for the exam mode and
// in the automatic calculation the spectrum trace fills.
TEST_F(ImageMenuBar, ThePwAutoCalcParameterKeyOpensTheSpectrumResultsAndOkPutsThemInForce) {
  ASSERT_TRUE(Eventually([&] { return Row(0) == kLiveFirst; }));
  PwKeysToPwB();
  ASSERT_TRUE(Eventually([] { return Mode() == 0x4008; })) << "not in PW";
  HMultiButtonElem* key = nullptr;
  ASSERT_TRUE(Eventually([&] {
    for (int32_t r = 0; !key && Bar() && r < Bar()->GetRowCount(); ++r)
      for (int32_t c = 0; !key && c < SOFTKEY_COLUMNS; ++c)
        if (HMultiButtonElem* k = Bar()->GetKey(r, c); k && k->GetFunctionId() == MEAS_PW_PARAMETERS_ITEM) key = k;
    return key != nullptr;
  })) << "no key on PW's bar";
  // Its base line reads from the middle of the base line's range: the
  // preset's middle level reads 0, a step up 1.
  HParamMultiButton* baseLine = KeyOf(53489);
  ASSERT_NE(baseLine, nullptr) << "no base line key on PW's bar";
  const auto level = [] {
    HObject asker;
    return static_cast<int32_t>(asker.SendMail(PW_TRANSMITTER_ID, 25193, 9, 0));
  };
  const auto baseLineText = [&] { return std::string(baseLine->GetValueText() ? baseLine->GetValueText() : ""); };
  ASSERT_EQ(level(), 4) << "the preset's base line";
  EXPECT_TRUE(Eventually([&] { return baseLineText() == "0"; })) << "the key shows " << baseLineText();
  baseLine->Press(0);
  Pump();
  ASSERT_EQ(level(), 5);
  EXPECT_TRUE(Eventually([&] { return baseLineText() == "1"; })) << "the key shows " << baseLineText();
  DialogStepDriver user(app, {HPWParameterDlg::kObjectId});
  constexpr int32_t kRI = 32777;
  user.OnNextDialog([&] {
    auto* d = dynamic_cast<HPWParameterDlg*>(FindObjectById(HPWParameterDlg::kObjectId));
    ASSERT_NE(d, nullptr);
    d->RepaintNow();
    std::vector<uint32_t> frame(size_t(HPWParameterDlg::kWidth) * HPWParameterDlg::kHeight);
    GetFrameDeviceRegistry().Get(0)->ReadBlockEx(HPWParameterDlg::kX, HPWParameterDlg::kY, HPWParameterDlg::kWidth,
                                                 HPWParameterDlg::kHeight, frame.data(), HPWParameterDlg::kWidth);
    ExpectGoldenFrame(AppGoldenPath("pw_parameter_dialog.png"), frame, HPWParameterDlg::kWidth,
                      HPWParameterDlg::kHeight);
    EXPECT_FALSE(d->Box(kRI)->GetCheck());
    d->Box(kRI)->SetCheck(true);
    d->OnOK();
  });
  key->Press(0);
  ASSERT_TRUE(Eventually([&] { return user.ran; })) << "no dialog";
  Pump();
  const int32_t examMode = MeasCurrentExamMode();
  ASSERT_GE(examMode, 0);
  const HPWAutoTraceParameterData* record = nullptr;
  for (const HPWAutoTraceParameterData& r : CurrentPWParameterRecords())
    if (r.examMode == examMode) record = &r;
  ASSERT_NE(record, nullptr) << "nothing in force for exam mode " << examMode;
  EXPECT_EQ(record->RI, 1);
  const auto* autocalc = dynamic_cast<const HMeasOpDef*>(HMeasPoolDefEx::GetInstance()->FindOpDef(kMeasAutocalcId));
  ASSERT_NE(autocalc, nullptr);
  int32_t riCalculated = -1;
  for (int32_t i = 0; i < autocalc->GetEntryCount(); ++i)
    if (autocalc->GetEntry(i)->itemId == 100182) riCalculated = autocalc->GetEntry(i)->enabled;
  EXPECT_EQ(riCalculated, 1) << "the automatic calculation leaves RI out";
}

}  // namespace

// The contrast page's rows reach what they control: the contrast picture's
// look through the relay (its map, tint, gamma and rejection step and the
// picture is drawn through another palette, while the tissue picture's
// value stays), the touch page's rows the tissue picture's look the same
// way (the contrast picture's value stays), and the contrast scan's
// frame-rate limit the front end takes.
// A step down gives back what the step up changed.
TEST_F(ImageMenuBar, TheContrastPagesRowsReachWhatTheyControl) {
  constexpr int32_t kContrastKey = 53514, kRelay = 3905, kFrameLimit = 3709;
  HObject asker;
  const auto ask = [&](int32_t object, int32_t mail) { return asker.SendMail(object, mail, ParaOp::kQuery, 0); };
  const auto set = [&](int32_t object, int32_t mail, intptr_t v) { asker.SendMail(object, mail, ParaOp::kSet, v); };
  // The palette the contrast picture (B image 0) or the tissue picture (its
  // twin) is drawn through.
  const auto paletteOf = [](int32_t image) {
    return [image] {
      auto* b = dynamic_cast<HBCImg*>(FindObjectById(image));
      const uint32_t* colours = b ? b->GrayColours() : nullptr;
      return colours ? std::vector<intptr_t>(colours, colours + 256) : std::vector<intptr_t>{};
    };
  };
  const auto palette = paletteOf(3737), tissuePalette = paletteOf(HBCSyncSlaverImg::kObjectId);
  struct RowCase {
    const char* name;
    int32_t funcId;
    std::function<intptr_t()> value;             // what the row steps
    std::function<std::vector<intptr_t>()> seen;  // what follows it
    std::function<intptr_t()> kept;              // what stays
    std::function<void()> prepare, finish;
  };
  // A request for the contrast picture through the relay; the one before
  // it is the tissue picture's.
  const auto contrast = [&](int32_t mail) { return [&, mail] { return ask(kRelay, mail); }; };
  const auto tissue = [&](int32_t mail) { return [&, mail] { return ask(kRelay, mail - 1); }; };
  const auto nothing = [] {};
  const std::vector<RowCase> cases{
      {"Gray Map", 53633, contrast(25168), palette, tissue(25168), nothing, nothing},
      {"Colorize", 53635, contrast(25170), palette, tissue(25170), nothing, nothing},
      // The tint's map is drawn while the tint is on.
      {"Colorize Map", 53637, contrast(25172), palette, tissue(25172), [&] { set(kRelay, 25170, 1); },
       [&] { set(kRelay, 25170, 0); }},
      {"gamma", 53643, contrast(25176), palette, tissue(25176), nothing, nothing},
      {"Gray Rejection", 53650, contrast(25178), palette, tissue(25178), nothing, nothing},
      // The touch page's rows for the tissue picture beside.
      {"tissue Gray Map", 53632, tissue(25168), tissuePalette, contrast(25168), nothing, nothing},
      {"tissue Colorize", 53634, tissue(25170), tissuePalette, contrast(25170), nothing, nothing},
      {"tissue Colorize Map", 53636, tissue(25172), tissuePalette, contrast(25172), [&] { set(kRelay, 25169, 1); },
       [&] { set(kRelay, 25169, 0); }},
      {"tissue gamma", 53640, tissue(25176), tissuePalette, contrast(25176), nothing, nothing},
      {"tissue Gray Rejection", 53649, tissue(25178), tissuePalette, contrast(25178), nothing, nothing},
      {"Max FR", 53555, [&] { return ask(kFrameLimit, 24481); },
       [] { return std::vector<intptr_t>{std::lround(GetFeRegImage().GetMaxFrameRate())}; },
       [] { return intptr_t{0}; }, nothing, nothing},
  };
  ASSERT_EQ(Mode(), 0x1101) << "live B";
  EXPECT_GT(GetFeRegImage().GetMaxFrameRate(), 1000.0f) << "B has a frame-rate limit";
  PostUiInput(kContrastKey, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([] { return Mode() == 0x9001; })) << std::hex << Mode();
  for (const RowCase& c : cases) {
    SCOPED_TRACE(c.name);
    c.prepare();
    Pump();
    const intptr_t value = c.value(), kept = c.kept();
    const std::vector<intptr_t> seen = c.seen();
    ASSERT_FALSE(seen.empty());
    PostUiInput(c.funcId, UI_INC_DEC, 1);
    EXPECT_TRUE(Eventually([&] { return c.value() != value && c.seen() != seen; }))
        << "the step up: " << value << " -> " << c.value();
    EXPECT_EQ(c.kept(), kept);
    PostUiInput(c.funcId, UI_INC_DEC, -1);
    EXPECT_TRUE(Eventually([&] { return c.value() == value && c.seen() == seen; }))
        << "the step down: " << c.value() << " for " << value;
    c.finish();
  }
  EXPECT_TRUE(Eventually([] { return GetFeRegImage().GetMaxFrameRate() > 1000.0f; }));
  // Out of contrast the limit is given up, whatever the row was left at.
  PostUiInput(53555, UI_INC_DEC, 2);
  EXPECT_TRUE(Eventually([] { return std::lround(GetFeRegImage().GetMaxFrameRate()) == 15; }));
  PostUiInput(kContrastKey, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([] { return Mode() == 0x1101; })) << std::hex << Mode();
  EXPECT_TRUE(Eventually([] { return GetFeRegImage().GetMaxFrameRate() > 1000.0f; })) << "B keeps the contrast limit";
}

// Frozen, the contrast display offers its time-intensity review as a tab
// of the bar: the tab turns the two pictures to the review, which shows no
// keys and no tabs, and live again they are the contrast display's once
// more.
TEST_F(ImageMenuBar, TheTicTabTurnsTheFrozenContrastPicturesToTheirReview) {
  constexpr int32_t kContrastKey = 53514;
  ASSERT_EQ(Mode(), 0x1101) << "live B";
  PostUiInput(kContrastKey, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([] { return Mode() == HContrastMode::kId; })) << std::hex << Mode();
  EXPECT_EQ(Tabs().find("TIC"), std::string::npos) << "live: " << Tabs();
  ASSERT_TRUE(UntilLive()) << "no contrast frame reached the cine";
  ToggleFreeze();
  ASSERT_TRUE(Eventually(Frozen));
  ASSERT_TRUE(Eventually([] { return Tabs() == "*Freeze TIC "; })) << Tabs();
  ClickTab("TIC");
  ASSERT_TRUE(Eventually([] { return Mode() == HContrastTICMode::kId; })) << std::hex << Mode();
  // The review has no keys of its own: the bar is let go, its tabs too.
  EXPECT_TRUE(Eventually([] { return Tabs().empty(); })) << Tabs();
  ToggleFreeze();
  ASSERT_TRUE(Eventually([] { return !Frozen() && Mode() == HContrastMode::kId; })) << std::hex << Mode();
  PostUiInput(kContrastKey, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([] { return Mode() == 0x1101; })) << std::hex << Mode();
  // Frozen B has no review to offer.
  ToggleFreeze();
  ASSERT_TRUE(Eventually(Frozen));
  EXPECT_TRUE(Eventually([] { return Bar() && Tabs().find("TIC") == std::string::npos; })) << Tabs();
}

// The keys of what cannot run beside the contrast pictures are given no
// effect while a contrast display stands, live, frozen and in the TIC
// review: the 3D/4D key leaves the frozen pictures as they are. Out of
// contrast the keys are as live B had them.
TEST_F(ImageMenuBar, TheContrastDisplaysTakeNoKeyOfWhatCannotRunBesideThem) {
  constexpr int32_t kContrastKey = 53514, kVolumeKey = 53428;
  const int32_t items[] = {0xD01B, 0xD021, 0xD144, 0xD016, 0xD01F, 0xD01A, kVolumeKey, 0xD0B5, 0xD137, 0xD0CF};
  const auto maskedItems = [&] {
    std::vector<int32_t> masked;
    for (int32_t item : items)
      if (GetFuncItemCatalog().IsItemMasked(item)) masked.push_back(item);
    return masked;
  };
  const std::vector<int32_t> all(std::begin(items), std::end(items));
  // What live B on this probe does not offer of them (TDI, THI).
  const std::vector<int32_t> inB = maskedItems();
  ASSERT_LT(inB.size(), all.size()) << ::testing::PrintToString(inB);
  PostUiInput(kContrastKey, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([] { return Mode() == HContrastMode::kId; })) << std::hex << Mode();
  EXPECT_TRUE(Eventually([&] { return maskedItems() == all; })) << "live: " << ::testing::PrintToString(maskedItems());
  ASSERT_TRUE(UntilLive()) << "no contrast frame reached the cine";
  ToggleFreeze();
  ASSERT_TRUE(Eventually(Frozen));
  EXPECT_EQ(maskedItems(), all) << "frozen";
  Key(SDLK_F12);
  for (int32_t i = 0; i < 10; ++i) Pump();
  EXPECT_EQ(Mode(), HContrastMode::kId) << "the 3D/4D key reached the frozen contrast display: " << std::hex << Mode();
  EXPECT_TRUE(Frozen());
  ASSERT_TRUE(Eventually([] { return Tabs() == "*Freeze TIC "; })) << Tabs();
  ClickTab("TIC");
  ASSERT_TRUE(Eventually([] { return Mode() == HContrastTICMode::kId; })) << std::hex << Mode();
  EXPECT_EQ(maskedItems(), all) << "in the review";
  ToggleFreeze();
  ASSERT_TRUE(Eventually([] { return !Frozen() && Mode() == HContrastMode::kId; })) << std::hex << Mode();
  PostUiInput(kContrastKey, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([] { return Mode() == 0x1101; })) << std::hex << Mode();
  EXPECT_TRUE(Eventually([&] { return maskedItems() == inB; })) << ::testing::PrintToString(maskedItems());
}

// The tissue picture beside the contrast picture is mirrored with it: its
// own values (what the marks and scales over its window read) take the
// flip the user gives the contrast picture, and lose it with it.
TEST_F(ImageMenuBar, TheTissuePictureIsMirroredWithTheContrastPicture) {
  constexpr int32_t kContrastKey = 53514, kContrastPicture = 3737, kTissuePicture = HBCSyncSlaverImg::kObjectId;
  constexpr int32_t kFlipH = 24990;
  const auto flipOf = [](int32_t image) -> intptr_t {
    if (!FindObjectById(image)) return -1;
    HObject asker;
    HImgParaQuery query{ParaOp::kQuery, kFlipH, 0, 0};
    asker.SendMail(image, IMG_MAIL_QUERY, 0, reinterpret_cast<intptr_t>(&query));
    return query.result;
  };
  PostUiInput(kContrastKey, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([] { return Mode() == HContrastMode::kId; })) << std::hex << Mode();
  ASSERT_TRUE(Eventually([&] { return flipOf(kTissuePicture) == 0; })) << flipOf(kTissuePicture);
  ASSERT_EQ(flipOf(kContrastPicture), 0);
  for (const intptr_t flipped : {1, 0}) {
    SCOPED_TRACE(flipped);
    Key(SDLK_BACKSLASH, kCtrl);
    ASSERT_TRUE(Eventually([&] { return flipOf(kContrastPicture) == flipped; })) << "the key did not flip the picture";
    EXPECT_TRUE(Eventually([&] { return flipOf(kTissuePicture) == flipped; })) << flipOf(kTissuePicture);
  }
  PostUiInput(kContrastKey, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([] { return Mode() == 0x1101; })) << std::hex << Mode();
}

namespace {

// On the convex probe, whose two brackets are one of a single channel and
// one of three, live B's fourth row offers "Biopsy Kit" from the start.
// Each press takes the next kit, round: the single bracket shows its one
// guide row over the picture, "All" the three channels' rows, each channel
// its own row, and "Off" takes the guide away again.
TEST_F(ImageMenuBar, TheBiopsyKitKeyStepsTheGuideThroughTheProbesBracketsAndChannels) {
  constexpr int32_t kBiopsyKit = 53756;
  ASSERT_TRUE(Eventually([&] { return Row(0) == kLiveFirst; }));
  HParamMultiButton* kit = KeyOf(kBiopsyKit);
  ASSERT_NE(kit, nullptr) << "no Biopsy Kit key; the fourth row holds " << ::testing::PrintToString(Row(3));
  const auto* shelf = dynamic_cast<const HPunctureShelf*>(FindObjectById(HPunctureShelf::kObjectId));
  ASSERT_NE(shelf, nullptr);
  const auto text = [kit] { return std::string(kit->GetValueText() ? kit->GetValueText() : ""); };
  const auto rows = []() -> std::vector<int32_t> {
    auto* view = dynamic_cast<HBImageView*>(FindObjectById(VIEW_ID_SINGLE_B));
    auto* area = view ? dynamic_cast<HBImageArea*>(view->GetImageArea()) : nullptr;
    const HPunctureChart* chart = area ? area->GetPunctureChart() : nullptr;
    std::vector<int32_t> channels;
    if (chart)
      for (const auto& line : chart->GetLines()) channels.push_back(line.first);
    return channels;
  };
  const auto guidePixels = [this] {
    Pump();
    int64_t n = 0;
    for (const uint32_t p : ScreenArea::UiLayer()) n += (p & 0xFFFFFF) == HPunctureChart::kColour;
    return n;
  };
  EXPECT_FALSE(shelf->IsShown());
  EXPECT_EQ(guidePixels(), 0);
  const struct {
    const char* text;
    int32_t bracket;
    std::vector<int32_t> rows;  // the guide's rows by channel; none: no guide
  } steps[] = {
      {"CB-1 Single", 0, {0}},  {"All", 1, {0, 1, 2}}, {"CB-3 Multi/A", 1, {0}}, {"CB-3 Multi/B", 1, {1}},
      {"CB-3 Multi/C", 1, {2}}, {"Off", 1, {}},        {"CB-1 Single", 0, {0}},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.text);
    kit->Press(0);
    Pump();
    EXPECT_TRUE(Eventually([&] { return text() == step.text; })) << "the key shows " << text();
    EXPECT_EQ(shelf->GetCurrent().bracketIndex, step.bracket);
    EXPECT_EQ(shelf->IsShown(), !step.rows.empty());
    EXPECT_EQ(rows(), step.rows);
    if (step.rows.empty()) {
      EXPECT_EQ(guidePixels(), 0);
    } else {
      EXPECT_GT(guidePixels(), 0);
    }
  }
  // The image menu's kit list sets a choice outright: the second channel.
  PostUiInput(kBiopsyKit, UI_SET_VALUE, 4);
  Pump();
  EXPECT_TRUE(Eventually([&] { return text() == "CB-3 Multi/B"; })) << "the key shows " << text();
  EXPECT_EQ(shelf->GetCurrent().bracketIndex, 1);
  EXPECT_EQ(rows(), std::vector<int32_t>{1});
}

}  // namespace
