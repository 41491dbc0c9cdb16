// The PW gate in the whole running program on the simulated probe: the
// trackball moves the gate over the B picture, the front end takes it, and
// the spectrum on the screen comes from where it is: the phantom's vessel
// (its lumen some 2 to 3 cm deep where it crosses the convex probe's centre
// line) gives a bright pulsatile spectrum, the still tissue below it only
// noise. The Optimize key measures the vessel's spectrum and sets the PW
// scale and base line from it, and the spectrum follows both. On the
// phased probe in CW+B the trackball moves the CW gate: the front end
// focuses there and the probe receives the gate's time.
#include <gtest/gtest.h>

#include <SDL2/SDL_keycode.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <vector>

#include "AppFixture.h"
#include "UltraSys/ImagingTreeSupport.h"
#include "zivudid/component/measure/presets/HMeasInterfaces.h"
#include "zivudid/component/measure/HTouchMeasButtons.h"
#include "zivudid/component/measure/results/HAssignedResultWindow.h"
#include "zivudid/component/measure/model/HMeasPoolDefEx.h"
#include "zivudid/component/measure/runtime/HAutoCalcController.h"
#include "zivudid/component/measure/runtime/HMeasManager.h"
#include "zivudid/component/measure/HMeasLayer.h"
#include "zivudid/component/measure/HPWAutoCalcEngine.h"
#include "zivudid/application/UltraSys/FeCalc/HAutoZivudidScale.h"
#include "src/kernel/HInputMails.h"
#include "src/kernel/KernelGlue.h"
#include "src/kernel/HResManager.h"
#include "support/ImageArea.h"
#include "zivudid/application/UltraSys/SysCtrl/FeParaInfo.h"
#include "zivudid/application/Gui/TouchScreen/HImgParamTouchPanel.h"
#include "zivudid/application/Gui/TouchScreen/HTouchManager.h"
#include "zivudid/application/HProjectOptionStore.h"
#include "src/kernel/HProjectOption.h"
#include "zivudid/component/imaging/views/HTimeLineViews.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealImgTool.h"
#include "zivudid/application/UltraSys/Para/HTimeLineScanPara.h"
#include "zivudid/component/imaging/marks/HCDDispRange.h"
#include "zivudid/component/imaging/image/HMarkValues.h"
#include "zivudid/component/imaging/image/HTimeLineImg.h"
#include "zivudid/component/imaging/views/HMultiFuncLib.h"
#include "zivudid/component/ultrasys/src/algorithm/HBaseImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealCineDevice.h"
#include "zivudid/framework/arch/HMsgManager.h"
#include "zivudid/framework/simulator/HAbstractScreen.h"
#include "zivudid/framework/simulator/HDisplayDevice.h"
#include "zivudid/framework/simulator/HDisplayStartup.h"
#include "zivudid/framework/simulator/HInputCapture.h"
#include "zivudid/framework/simulator/HPresenter.h"
#include "zivudid/peripheral/usb/libusb/HUsbTransport.h"
#include "zivudid/peripheral/usb/simprobe/HSimPhantom.h"
#include "zivudid/peripheral/usb/simprobe/HSimProbe.h"

namespace {

class PwGate : public AppFixture {
 protected:
  // The spectrum goes to the screen's main layer, which needs a display.
  explicit PwGate(void (*prepare)(const TempRoot& root) = WithProbeData) : AppFixture(prepare) {
    started = StartDisplay(&presenter);
  }
  ~PwGate() override {
    app->ReleaseUiSources();
    if (started) StopDisplay();
  }
  void SetUp() override { ASSERT_TRUE(started); }
  static const HCDDispRange* Range() {
    return dynamic_cast<const HCDDispRange*>(FindObjectById(HCDDispRange::kObjectId));
  }
  // A trackball step of dy pixels as the panel hands it to the pointer
  // manager, which moves the gate at once; one pass of the loop draws it.
  void Trackball(int16_t dy) {
    HObject sender;
    sender.SendMail(MOUSE_MANAGER_ID, INPUT_MAIL_MOVE, 0,
                    static_cast<intptr_t>(static_cast<uint32_t>(static_cast<uint16_t>(dy)) << 16));
    app->RunPass();
  }
  // Trackball steps until the gate's centre is within half a millimetre of
  // depth (cm): steps of ten pixels (the pointer speeds larger ones up),
  // then single pixels. Then the trackball rests until the probe has taken
  // the gate (it holds the gate back while the user moves it).
  void MoveGateTo(float depth) {
    for (int16_t step : {10, 1})
      for (int32_t i = 0; i < 200 && std::fabs(Range()->GetGateDepth() - depth) > 0.05f; ++i) {
        const float before = Range()->GetGateDepth();
        const int16_t dy = depth > before ? step : static_cast<int16_t>(-step);
        Trackball(dy);
        // Past the depth by more than half a step: the finer steps go back.
        if ((Range()->GetGateDepth() - depth) * (before - depth) < 0 && step > 1) break;
      }
    EXPECT_TRUE(Eventually([] { return Range()->GetAdjustState() == HCDDispRange::kIdle; }))
        << "the moved gate never reaches the probe";
  }
  static int32_t PwLines() {
    HCineMemoryAccess cine(CINE_KIND_PW, 0);
    return cine && cine->GetFrameCount() > 0 ? cine->GetLastWritten() + 1 : 0;
  }
  // The share of the spectrum strip's pixels brighter than a dim grey,
  // once the strip has filled with lines taken at the gate where it is.
  float BrightShare() {
    const int32_t sn = HBaseImgParam::GetPwSn(0);
    const HImgRect r = HBaseImgParam::GetPwRect(sn);
    const int32_t lines = PwLines();
    EXPECT_TRUE(Eventually([&] { return PwLines() > lines + (r.right - r.left) + 20; })) << "no spectral lines come";
    const std::vector<uint32_t> layer = ScreenArea::Layer();
    const int32_t width = GetDisplayDevice(0)->GetWidth();
    int64_t bright = 0, all = 0;
    for (int32_t y = r.top; y < r.bottom; ++y)
      for (int32_t x = r.left; x < r.right; ++x, ++all) {
        const uint32_t p = layer[static_cast<size_t>(y) * width + x];
        const uint32_t grey = ((p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF)) / 3;
        if (grey > 60) ++bright;
      }
    return all > 0 ? static_cast<float>(bright) / static_cast<float>(all) : 0.0f;
  }
  // PW with the gate in the vessel, Update, and the spectrum running.
  void RunSpectrumInTheVessel() {
    Key(SDLK_F5);
    ASSERT_EQ(Mode(), 0x4008);
    MoveGateTo(2.4f);
    Key(SDLK_F6);
    ASSERT_EQ(Mode(), 0x4004);
    ASSERT_GT(BrightShare(), 0.02f) << "no flow in the gate";
  }
  HHeadlessPresenter presenter;
  bool started = false;
};

TEST_F(PwGate, TheSpectrumComesFromWhereTheTrackballPutsTheGate) {
  Pump();
  // PW's B side: the trackball holds the gate.
  Key(SDLK_F5);
  ASSERT_EQ(Mode(), 0x4008);
  ASSERT_NE(Range(), nullptr);
  struct Case {
    const char* name;
    float depth;  // cm
  };
  float share[2] = {};
  const Case cases[] = {{"in the vessel", 2.4f}, {"in the tissue below", 3.9f}};
  for (size_t i = 0; i < 2; ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    // First beside the live B picture, then while the spectrum runs.
    const float before = GetFeParaInfo().PW_GatePos;
    MoveGateTo(c.depth);
    ASSERT_NEAR(Range()->GetGateDepth(), c.depth, 0.05f);
    ASSERT_GT(std::fabs(before - c.depth), 0.5f) << "the gate must move to show that the probe follows";
    EXPECT_FLOAT_EQ(GetFeParaInfo().PW_GatePos, Range()->GetGateDepth()) << "the front end's gate";
    EXPECT_FLOAT_EQ(Range()->GatePosParameter().GetValue(), Range()->GetGateDepth()) << "the gate's parameter";
    EXPECT_FLOAT_EQ(GetFeParaInfo().PW_GateSize, Range()->GateSizeParameter().GetValue());
    // Update: the spectrum runs.
    if (Mode() == 0x4008) Key(SDLK_F6);
    ASSERT_EQ(Mode(), 0x4004);
    share[i] = BrightShare();
    std::printf("bright share of the spectrum, gate %s: %.4f\n", c.name, share[i]);
  }
  EXPECT_GT(share[0], 0.02f) << "the vessel's flow shows";
  EXPECT_LT(share[1], share[0] / 4) << "the tissue gives noise, not the flow of the vessel above it";
}

// The gate in the vessel, then the Optimize key while the spectrum runs: the
// scale opens wide, the spectrum is measured on the time-line thread, and
// the scale level and base line the optimisation sets from it are the front
// end's PRF, the spectrum's velocity range and the engine's base line.
TEST_F(PwGate, TheOptimizeKeySetsTheScaleAndBaseLineFromTheVesselsSpectrum) {
  Pump();
  ASSERT_NO_FATAL_FAILURE(RunSpectrumInTheVessel());
  const HAutoZivudidScale& scale = HAutoZivudidScale::GetInstance();
  PostUiInput(IMG_FUNC_OPTIMIZE, UI_CLICK, 0);
  Pump();
  ASSERT_TRUE(scale.Waiting()) << "the key started no optimisation";
  ASSERT_TRUE(Eventually([&] { return !scale.Waiting(); })) << "the measurements never came";
  ASSERT_TRUE(scale.LastSucceeded());
  const FeParaInfo& fe = GetFeParaInfo();
  EXPECT_EQ(fe.D_Scale_Level, scale.LastLevel());
  EXPECT_LT(scale.LastLevel(), HAutoZivudidScale::kLevels - 1) << "the scale stayed opened wide";
  const auto* pw = dynamic_cast<const HPwImg*>(FindObjectById(HPwImg::kObjectId));
  ASSERT_NE(pw, nullptr);
  EXPECT_EQ(pw->GetParaRec().prf, static_cast<int32_t>(fe.D_Prf * 1000.0f + 0.5f)) << "the spectrum's PRF";
  EXPECT_EQ(pw->GetDispParaRec().baseline, scale.LastBaseLine());
  EXPECT_EQ(HBeImgParam::GetPwBaseLine(0), scale.LastBaseLine() * 32) << "the engine draws at the new base line";
  const HVelocityPair range =
      PwVelocityRange(static_cast<float>(pw->GetParaRec().prf), pw->GetParaRec().txFreq, pw->GetDispParaRec().angle,
                      scale.LastBaseLine());
  EXPECT_FLOAT_EQ(pw->GetDispParaRec().velocity[0], range.bottom);
  EXPECT_FLOAT_EQ(pw->GetDispParaRec().velocity[1], range.top);
  EXPECT_GT(BrightShare(), 0.0f) << "the spectrum goes on under the new scale";
}

// A unit with a touch screen: the pad's "Auto Calc" while the spectrum of
// the vessel runs finds its beats, and the cycle's systolic peak and end
// diastole are the phantom's own (its heart's peak velocity as a beam down
// the centre line sees it, at 60 degrees to the flow). This shows that the
// pad reaches the calculation, live and frozen; its accuracy on every probe
// is measured by the live-picture cases. The phantom's flow here stops
// between beats, so its end diastole is noise about the zero line: it is
// checked to lie on the flow's side and low, not to a share of itself.
class PwGateOnTouchScreen : public PwGate {
 protected:
  PwGateOnTouchScreen() : PwGate(&WithTouchScreen) {}
  ~PwGateOnTouchScreen() override { SetProjectOptionNumber(PROJECT_OPTION_TOUCH_SCREEN, 0); }
  static void WithTouchScreen(const TempRoot& root) {
    WithProbeData(root);
    LoadProjectOptions();
    SetProjectOptionNumber(PROJECT_OPTION_TOUCH_SCREEN, 1);
  }
  // A finger down and up at the widget's middle, a second apart from the
  // last, so never a double tap.
  void Tap(HWidget* w) {
    const int32_t x = w->GetX() + w->GetWidth() / 2, y = w->GetY() + w->GetHeight() / 2;
    m_tapMs += 1000;
    WindowInputCapture().Touch(HInputCapture::TOUCH_MOVE, x, y, m_tapMs);
    WindowInputCapture().Touch(HInputCapture::TOUCH_DOWN, x, y, m_tapMs);
    Pump();
    WindowInputCapture().Touch(HInputCapture::TOUCH_UP, x, y, m_tapMs);
    Pump();
  }
  static HWidget* Shown(HWidget* page, const char* text) {
    HObject* found = page->FindChildIfForward(
        [](HObject* child, intptr_t name) {
          auto* w = dynamic_cast<HWidget*>(child);
          return w && w->IsShown() && w->GetText() && std::strcmp(w->GetText(), reinterpret_cast<const char*>(name)) == 0;
        },
        reinterpret_cast<intptr_t>(text));
    return dynamic_cast<HWidget*>(found);
  }
  uint32_t m_tapMs = 0;
};

TEST_F(PwGateOnTouchScreen, ThePadsAutoCalcMeasuresTheVesselsCycle) {
  // The pad opened over live B follows the imaging into PW.
  ASSERT_TRUE(Eventually([] { return StoredFrames(CINE_KIND_2D) > 0; }));
  auto* touch = dynamic_cast<HTouchManager*>(FindObjectById(TOUCH_KEYBOARD_MANAGER_ID));
  ASSERT_NE(touch, nullptr);
  auto* pad = dynamic_cast<HImgParamTouchPanel*>(touch->GetImgParamPanel());
  ASSERT_NE(pad, nullptr);
  ASSERT_NE(touch->GetTouchPadSwitch(), nullptr) << "a touch screen offers the pad";
  Tap(touch->GetTouchPadSwitch());
  ASSERT_TRUE(pad->IsPanelShown());
  ASSERT_NO_FATAL_FAILURE(RunSpectrumInTheVessel());
  ASSERT_TRUE(pad->IsPanelShown());
  HWidget* autoCalc = nullptr;
  ASSERT_TRUE(Eventually([&] { return (autoCalc = Shown(pad->GetPage(0), "Auto Calc")) != nullptr; }))
      << "the pad's PW page has no Auto Calc";
  HRealImgTool* tool = HRealImgTool::GetInstance();
  ASSERT_NE(tool, nullptr);
  ASSERT_FALSE(tool->GetCycleMark(HSpecAutoCalcView::kPwStrip).measured) << "measured before the press";
  // The gate's trackball mode holds the pointer while PW runs; a finger on
  // the pad is the touch screen's and presses the button all the same.
  auto* mouse = dynamic_cast<HResManager*>(FindObjectById(MOUSE_MANAGER_ID));
  ASSERT_NE(mouse, nullptr);
  const ResUserInfo* holder = mouse->GetHolder();
  ASSERT_TRUE(holder && holder->applicant);
  EXPECT_NE(holder->applicant->GetOwner(), static_cast<HObject*>(HMsgManager::Instance()->GetScreen()))
      << "something holds the pointer";
  HMeasImgInterface* images = GetMeasImgInterfaceHolder().Get();
  ASSERT_NE(images, nullptr);
  EXPECT_FALSE(images->IsAutoCalcOn()) << "the measurement side sees the calculation off before the press";
  Tap(autoCalc);
  const HRealDImgBePara* engine = HBeImgParam::GetPwPara(0);
  ASSERT_NE(engine, nullptr);
  ASSERT_TRUE(engine->AutoTraceSwitch) << "the engine's calculation is not on";
  EXPECT_TRUE(images->IsAutoCalcOn()) << "the measurement side sees the spectrum's calculation on";
  ASSERT_TRUE(Eventually([&] { return tool->GetCycleMark(HSpecAutoCalcView::kPwStrip).measured; }))
      << "Auto Calc measured no cycle";
  const HSpecCycleMark mark = tool->GetCycleMark(HSpecAutoCalcView::kPwStrip);
  // The measurement side is handed the cycle the strip shows marked (the
  // strip runs on, so its columns are checked against what it holds).
  HPWAutoTraceSegment segment;
  ASSERT_TRUE(Eventually([&] { return (segment = images->GetAutoTraceSegment()).valid == 1; }))
      << "no marked cycle reached the measurement side";
  EXPECT_EQ(segment.envelopeKind, mark.side);
  EXPECT_GT(segment.sampleCount, 0);
  EXPECT_EQ(segment.sampleCount, segment.end.column - segment.start.column);
  EXPECT_GE(segment.start.column, tool->FirstHeldColumn(HSpecAutoCalcView::kPwStrip));
  EXPECT_EQ(images->GetPeakVelocitySegment().envelopeKind, mark.side == 2 ? 2 : 1);
  // The measurement side draws the cycle it measures over the running
  // strip (whose columns are the spectrum area's pixel columns): a line
  // down the strip at each end, the envelope between them and the peak's
  // mark.
  const int32_t sn = HBaseImgParam::GetPwSn(0);
  const HImgRect strip = HBaseImgParam::GetPwRect(sn);
  EXPECT_EQ(segment.start.x, strip.left + segment.start.column);
  EXPECT_EQ(segment.end.x, strip.left + segment.end.column);
  auto* toMeasure = dynamic_cast<HImg2MeasLayerMsgProcessor*>(FindObjectById(IMG_TO_MEAS_PROCESSOR_ID));
  ASSERT_NE(toMeasure, nullptr);
  // Its half-second refresh runs on the program's 10 ms clock, which the
  // harness moves by hand.
  const HPWAutoCalcEngine& calc = toMeasure->GetEngine();
  const auto lineAt = [&](int32_t shape) {
    const std::vector<HPoint> points = calc.TraceDrawer()->ShapePoints(shape);
    return points.empty() ? -1 : points.front().x;
  };
  EXPECT_TRUE(Eventually([&] {
    for (int32_t tick = 0; tick < 60; ++tick) KernelTickIncrement();
    Pump();
    const HPWAutoTraceSegment now = images->GetAutoTraceSegment();
    return calc.TraceDrawer() && now.valid && lineAt(1) == now.start.x && lineAt(2) == now.end.x &&
           !calc.TraceDrawer()->ShapePoints(0).empty() && !calc.MarkDrawer()->ShapePoints(3).empty();
  })) << "no cycle drawn over the live strip";
  const auto* pw = dynamic_cast<const HPwImg*>(FindObjectById(HPwImg::kObjectId));
  ASSERT_NE(pw, nullptr);
  const double cmPerBin = (pw->GetDispParaRec().velocity[1] - pw->GetDispParaRec().velocity[0]) / 256.0;
  // The phantom's cycle, one millisecond at a time.
  const HSimHeart heart;
  double systole = 0;
  for (double t = 0; t < heart.periodMs; t += 1.0) systole = std::max(systole, heart.PeakVelocity(t));
  const double truePs = 100.0 * HSimPhantom::FlowTowardsFace(systole, 0.0);
  const double trueEd = 100.0 * HSimPhantom::FlowTowardsFace(heart.PeakVelocity(heart.periodMs - 1.0), 0.0);
  const double ps = mark.peak * cmPerBin, ed = mark.endDiastole * cmPerBin;
  std::printf("Auto Calc from the pad: PS %.1f cm/s (phantom %.1f), ED %.1f cm/s (phantom %.1f)\n", ps, truePs, ed,
              trueEd);
  EXPECT_NEAR(ps, truePs, truePs * 0.05) << "systolic peak";
  EXPECT_GE(ed, 0.0);
  EXPECT_LT(ed, trueEd + truePs / 4) << "end diastole";

  // Measuring on the frozen spectrum with the calculation on, the
  // measurement side calculates the marked cycle itself. Freezing replays
  // the strip and its calculation starts over on the replayed lines, so the
  // strip must show more than two heart cycles: the PW-only format's does
  // (the duplex strip's second of lines holds less than two).
  for (int32_t step = 0; step < 3; ++step) PressFunctionKey(*app, IMG_FUNC_PWB_FORMAT);
  ASSERT_EQ(Mode(), 0x400D);
  ASSERT_TRUE(Eventually([&] { return StoredFrames(CINE_KIND_PW) > 3 * static_cast<int32_t>(heart.periodMs / 4); }));
  // A mark needs two cycle starts in one sweep: one marked past the duplex
  // strip's width shows the wider strip holds enough lines to mark again.
  const int32_t duplexColumns = 239;
  ASSERT_TRUE(Eventually([&] {
    const HSpecCycleMark live = tool->GetCycleMark(HSpecAutoCalcView::kPwStrip);
    return live.valid && live.endColumn > duplexColumns;
  })) << "the PW-only strip marked no cycle past the duplex width";
  PostUiInput(IMG_FUNC_FREEZE, UI_CLICK, 0);
  ASSERT_TRUE(Eventually(Frozen));
  // The replay runs on the time-line thread, which a loaded machine can
  // hold back far longer than the live strip needs.
  ASSERT_TRUE(Eventually([&] { return images->GetAutoTraceSegment().valid == 1; }, 120))
      << "the replayed strip marked no cycle";
  Key(SDLK_c, 4);  // Ctrl+C, the calipers
  auto* manager = dynamic_cast<HMeasManager*>(FindObjectById(MEAS_MANAGER_OBJECT_ID));
  ASSERT_NE(manager, nullptr);
  auto* automatic = dynamic_cast<HAutoCalcController*>(manager->GetRoot()->FindChildByKey(kMeasAutocalcId));
  ASSERT_NE(automatic, nullptr);
  HUnivMeasData peak;
  ASSERT_TRUE(Eventually([&] { return automatic->GetDataRecord(100136, peak); })) << "no automatic PS";
  EXPECT_EQ(automatic->Records().size(), 16u) << "15 values and the region's own";
  // The result window shows every group; the automatic one keeps its panel
  // at the top beside the velocity measurement Ctrl+C started, which has
  // the same group id.
  auto* window = dynamic_cast<HAssignedResultWindow*>(FindObjectById(MEAS_RESULT_WINDOW_ID));
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->GetAllGroups());
  EXPECT_TRUE(Eventually([&] { return window->HasAutoCalcPanel(); })) << "the automatic group in the result window";
  const HPWAutoTraceSegment frozen = images->GetAutoTraceSegment();
  EXPECT_NEAR(frozen.sampleCount, heart.periodMs / 4, heart.periodMs / 16) << "one heart cycle of 4-ms lines";
  ASSERT_FALSE(peak.values.empty());
  EXPECT_EQ(peak.values.front().unit, 5002) << "cm/s";
  // The frozen strip's marked beat is the one the freeze lands on: its peak
  // differs from beat to beat by the speckle of the flow's echoes. Its end
  // diastole and lowest velocity lie on the flow's side of the zero line
  // (within a bin's rounding), not on the other side's noise.
  HUnivMeasData end, lowest;
  ASSERT_TRUE(automatic->GetDataRecord(100137, end));
  ASSERT_TRUE(automatic->GetDataRecord(100138, lowest));
  ASSERT_FALSE(end.values.empty());
  ASSERT_FALSE(lowest.values.empty());
  const double frozenPs = peak.values.front().number, frozenEd = end.values.front().number,
               frozenMd = lowest.values.front().number;
  std::printf("Automatic PS, ED, MD on the frozen strip: %g, %g, %g cm/s\n", frozenPs, frozenEd, frozenMd);
  EXPECT_NEAR(frozenPs, truePs, truePs * 0.12) << "the frozen cycle's systolic peak";
  EXPECT_GE(frozenEd, -cmPerBin) << "end diastole";
  EXPECT_LT(frozenEd, trueEd + truePs / 4) << "end diastole";
  EXPECT_GE(frozenMd, -cmPerBin) << "lowest velocity";
  EXPECT_LE(frozenMd, frozenEd) << "lowest velocity";
  HUnivMeasData rate;
  ASSERT_TRUE(automatic->GetDataRecord(100144, rate));
  ASSERT_FALSE(rate.values.empty());
  // The rate is the marked cycle's: its columns at the strip's sweep time;
  // the phantom's own rate bounds it more loosely, as where the cycle starts
  // moves with the noise of its quiet diastole.
  const double msPerColumn = pw->GetParaRec().SweepTime();
  ASSERT_GT(msPerColumn, 0.0);
  std::printf("Automatic HR on the frozen strip: %d bpm over %d columns\n", rate.values.front().integer,
              frozen.sampleCount);
  EXPECT_NEAR(rate.values.front().integer, 60000.0 / (frozen.sampleCount * msPerColumn), 1.0)
      << frozen.sampleCount << " columns of " << msPerColumn << " ms";
  const double beats = 60000.0 / heart.periodMs;
  EXPECT_NEAR(rate.values.front().integer, beats, beats * 0.2) << "the phantom's rate";
}

// The phased probe, which can do CW.
class CwGate : public PwGate {
 protected:
  static constexpr uint8_t kCtrl = 4;
  static constexpr int32_t kCwB = 0x5004;
  CwGate() : PwGate(WithPhasedProbe) {}
  ~CwGate() override { unsetenv("HALCYRA_SIM_PROBE"); }
  // The gate's one-way time the probe holds (control 0x802E, 160-MHz
  // ticks) as a depth.
  static double ProbeGateMm(HSimProbe& probe) {
    return static_cast<double>(probe.CtrlWord(kGateTimeWord) >> 16) * HSimPhantom::kSoundMmPerUs / 160.0;
  }
  static constexpr int32_t kGateTimeWord = 11;
  static float ImageGate() {
    return CwMarkValues(dynamic_cast<const HImg*>(FindObjectById(HCwImg::kObjectId))).gateDepth;
  }
};

TEST_F(CwGate, TheTrackballMovesTheCwGateTheProbeFocusesAndTheCursorShowsIt) {
  auto* probe = dynamic_cast<HSimProbe*>(GetUsbTransport());
  ASSERT_NE(probe, nullptr);
  Pump();
  WindowInputCapture().Character(23, kCtrl, false);
  Pump();
  ASSERT_EQ(Mode(), kCwB) << "CW+B";
  ASSERT_NE(Range(), nullptr);
  ASSERT_TRUE(Eventually([] { return GetFeParaInfo().CW_GatePos > 0.0f; })) << "the front end has no CW gate";
  ASSERT_FLOAT_EQ(GetFeParaInfo().CW_GatePos, Range()->GetCwGateDepth());
  const float start = Range()->GetCwGateDepth();
  const float pwGate = GetFeParaInfo().PW_GatePos;
  for (int16_t dy : {10, 10, 10, -4}) Trackball(dy);
  const float moved = Range()->GetCwGateDepth();
  ASSERT_GT(moved, start + 0.2f) << "the trackball moves the CW gate deeper";
  // The gate reaches the front end once the drag pauses.
  EXPECT_TRUE(Eventually([&] { return GetFeParaInfo().CW_GatePos == moved; }))
      << "the front end's CW gate " << GetFeParaInfo().CW_GatePos << ", the cursor's " << moved;
  EXPECT_FLOAT_EQ(GetFeParaInfo().PW_GatePos, pwGate) << "the PW gate stays";
  // The probe holds the gate's one-way time (within a millimetre of the
  // cursor's depth).
  ASSERT_TRUE(Eventually([&] { return std::fabs(ProbeGateMm(*probe) - moved * 10.0) < 1.0; }))
      << "the probe's gate lies at " << ProbeGateMm(*probe) << " mm, the cursor's at " << moved * 10 << " mm";
  EXPECT_FLOAT_EQ(ImageGate(), moved) << "the cursor's gate";
  for (int16_t dy : {-10, -10, -10, -10, -10}) Trackball(dy);
  const float back = Range()->GetCwGateDepth();
  ASSERT_LT(back, moved - 0.2f);
  EXPECT_TRUE(Eventually([&] { return std::fabs(ProbeGateMm(*probe) - back * 10.0) < 1.0; }))
      << "the probe's gate lies at " << ProbeGateMm(*probe) << " mm, the cursor's at " << back * 10 << " mm";
}

}  // namespace
