// The cursors of M and PW over the B picture in the running imaging tree:
// entering M/B or PW+B with the mode keys shows the mode's line over the B
// image with the trackball claimed, and a trackball step through the pointer
// manager moves the line (or the gate) by way of the cursor values.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ImagingTreeSupport.h"
#include "support/ConvexBScan.h"
#include "support/FindBArea.h"
#include "support/SimUsbProbeSession.h"
#include "zivudid/application/UltraSys/FeCalc/HAutoZivudidScale.h"
#include "zivudid/application/UltraSys/SysCtrl/FeParaInfo.h"
#include "zivudid/application/UltraSys/SysCtrl/HDscParamFacade.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/application/UltraSys/UltraSys.h"
#include "zivudid/application/UltraSys/SysCtrl/UltraImgSysChiefCtrl.h"
#include "zivudid/application/UltraSys/UltraSysObjectTreeRoot.h"
#include "zivudid/component/imaging/image/HBCImg.h"
#include "zivudid/component/imaging/image/HTimeLineImg.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealImgCmd.h"
#include "zivudid/component/ultrasys/src/algorithm/HSpecOptimise.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/framework/commontool/HStopwatch.h"
#include "zivudid/component/imaging/marks/HAnatomicMMarkCtrl.h"
#include "src/kernel/HInterrupt.h"
#include "zivudid/component/imaging/marks/HCDDispRange.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/imaging/marks/HMarkControls.h"
#include "zivudid/component/imaging/views/HBImageArea.h"
#include "zivudid/component/imaging/views/HDispModeLayouting.h"
#include "zivudid/component/imaging/views/HImageLayer.h"
#include "zivudid/component/imaging/views/HMultiFuncLib.h"
#include "zivudid/framework/arch/HInputResManager.h"
#include "zivudid/framework/simulator/HLayoutDefaults.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/component/ultrasys/src/algorithm/HAMSamplingParams.h"

namespace {

// Points a line's layers have set.
int32_t LitPoints(const HMarkLine* line) {
  int32_t n = 0;
  for (const HSinglePtn* layer : line->GetLayers()) n += layer->GetPointCount();
  return n;
}

// Every point the line's layers hold, layer after layer.
std::vector<std::pair<int16_t, int16_t>> Drawn(const HMarkLine* line) {
  std::vector<std::pair<int16_t, int16_t>> points;
  for (const HSinglePtn* layer : line->GetLayers())
    for (int32_t i = 0; i < layer->GetPointCount(); ++i) points.emplace_back(layer->GetPoint(i).x, layer->GetPoint(i).y);
  return points;
}

// The imaging presets' choice of the direct mark setting.
class MarkPreset : public HObject {
 public:
  MarkPreset() : HObject(nullptr, 3563) {}
  void OnMail(HMessage& r) override {
    if (r.mailId != 31145 || (r.param & 0xFF) != 24) return;
    *reinterpret_cast<int32_t*>(r.data) = 1;
    r.result = direct ? 1 : 0;
  }
  bool direct = false;
};

class MarkLines : public ::testing::Test, public SimUsbProbeSession {
 protected:
  MarkLines() : SimUsbProbeSession(HSimProbeConfig{}) {
    // The screen's default layout places the images of each mode.
    HLayoutInfoFile::Instance().Apply(&InstallLayoutDefaults);
    KnownProbes({33});
    exams.Give(33, {{21, "Abdomen"}});
    testing::internal::CaptureStdout();
    tree = std::make_unique<UltraSysObjectTreeRoot>(nullptr, UltraSysEngine{}, *clock);
    testing::internal::GetCapturedStdout();
    GiveBAConvexScan();
    layer = std::make_unique<HImageLayer>(nullptr, IMAGE_LAYER_ID);
  }
  // The B image as its parameters describe it, with the front end's line
  // count: each mode change publishes the front end's shown lines again,
  // and a scan of other lines would stretch under them.
  static void GiveBAConvexScan() {
    auto* image = dynamic_cast<HBCImg*>(FindObjectById(3737));
    ASSERT_NE(image, nullptr);
    HBCImgParaRec& r = image->GetParaRec();
    FillConvexBScan(r);
    const int32_t lines = HFeImgParam::GetInstance().m_Bc.BLineCount;
    ASSERT_GT(lines, 1);
    r.lineCount = lines;
    r.linePitch = 1.0f / static_cast<float>(lines - 1);
    r.bLineRange[1] = static_cast<float>(lines - 1);
  }
  ~MarkLines() override {
    layer.reset();
    tree.reset();
    ReleaseImagingTreeState();
    HLayoutInfoFile::Instance().Clear();
  }
  void PressKey(int32_t function) { PressFunctionKey(sender, function); }
  // A mode key (M, PW) from live single B: in the presets' indirect setting
  // its first press shows the key's cursor over the B image, the second
  // enters the mode.
  void PressModeKey(int32_t function) {
    PressKey(function);
    PressKey(function);
  }
  intptr_t Mode() { return sender.SendMail(3803, 25048, 0, 0); }
  // A trackball step as the panel hands it to the pointer manager.
  void Trackball(int16_t dx, int16_t dy) {
    sender.SendMail(MOUSE_MANAGER_ID, INPUT_MAIL_MOVE, 0,
                    static_cast<intptr_t>(static_cast<uint32_t>(static_cast<uint16_t>(dy)) << 16 |
                                          static_cast<uint16_t>(dx)));
  }
  HMarkLine* Line() {
    HBImageArea* area = FindBArea(layer.get());
    return area && area->GetMarkLines() ? area->GetMarkLines()->GetLine() : nullptr;
  }
  const HCDDispRange* Range() const { return dynamic_cast<const HCDDispRange*>(FindObjectById(3646)); }

  FakeExamLibrary exams;
  FakeSystemStore system;
  MarkPreset preset;
  HObject sender;
  HMouseResManager mouse{nullptr, nullptr};
  std::unique_ptr<UltraSysObjectTreeRoot> tree;
  std::unique_ptr<HImageLayer> layer;
};

TEST_F(MarkLines, EachModeShowsItsLineOverTheBPictureAndTheTrackballMovesIt) {
  struct Case {
    const char* name;
    int32_t key, presses;  // PW from B: its cursor first
    intptr_t mode;
    const char* lineClass;
    int16_t dx, dy;
    bool lineMoves, gateMoves;
  };
  const Case cases[] = {
      // "PW" from B: the B side of PW+B, the B image live.
      {"PW+B, sideways", 53279, 2, 0x4008, "HDMarkLine", -6, 0, true, false},
      {"PW+B, down", 53279, 2, 0x4008, "HDMarkLine", 0, 8, false, true},
      {"PW+B, up", 53279, 2, 0x4008, "HDMarkLine", 0, -8, false, true},
      {"M/B, sideways", 53270, 1, 0x2001, "HMMarkLine", 6, 0, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (Mode() != c.mode)
      for (int32_t i = 0; i < c.presses; ++i) PressKey(c.key);
    ASSERT_EQ(Mode(), c.mode);
    HMarkLine* line = Line();
    ASSERT_NE(line, nullptr) << "no line over the B image";
    EXPECT_STREQ(line->GetClassName(), c.lineClass);
    EXPECT_GT(LitPoints(line), 0) << "the line draws nothing";
    // The trackball holds the line: it is drawn in the moving colour.
    EXPECT_EQ(sender.SendMail(CURRENT_MARK_CONTROL_ID, MARK_QUERY_ACTIVATED_MAIL, 0, 0), 1);
    ASSERT_NE(Range(), nullptr);
    const int32_t lineBefore = Range()->GetLine();
    const float gateBefore = Range()->GetGateDepth();
    const auto drawn = Drawn(line);
    Trackball(c.dx, c.dy);
    line = Line();
    ASSERT_NE(line, nullptr);
    EXPECT_NE(Drawn(line), drawn) << "the line is not drawn anew";
    EXPECT_EQ(Range()->GetLine() != lineBefore, c.lineMoves);
    EXPECT_EQ(Range()->GetGateDepth() != gateBefore, c.gateMoves);
    if (c.dx != 0) {
      EXPECT_EQ(Range()->GetLine() > lineBefore, c.dx > 0) << "the line moves the trackball's way";
    }
    if (c.dy != 0) {
      EXPECT_EQ(Range()->GetGateDepth() > gateBefore, c.dy > 0) << "the gate moves the trackball's way";
    }
    // While the trackball moves it the front end keeps the gate it had;
    // once the adjustment settles it takes the cursor's: the probe samples
    // there.
    if (c.gateMoves) {
      EXPECT_FLOAT_EQ(GetFeParaInfo().PW_GatePos, gateBefore) << "held while moving";
    }
    sender.PublishMail(ADJUST_MAIL_FINISHED, 0, 0);
    EXPECT_EQ(Range()->GetAdjustState(), HCDDispRange::kIdle);
    EXPECT_FLOAT_EQ(GetFeParaInfo().PW_GatePos, Range()->GetGateDepth());
    EXPECT_FLOAT_EQ(GetFeParaInfo().PW_GateSize, Range()->GetGateSize());
  }
}

}  // namespace

namespace {

// The cursor layer's points: their smallest and largest x and y.
struct Extent {
  int32_t left = 1 << 30, right = -(1 << 30), top = 1 << 30, bottom = -(1 << 30);
};
Extent CursorExtent(const HMarkLine* line) {
  Extent e;
  const HSinglePtn* cursor = line->GetLayers().front();
  for (int32_t i = 0; i < cursor->GetPointCount(); ++i) {
    const HPatternPoint p = cursor->GetPoint(i);
    e.left = std::min<int32_t>(e.left, p.x);
    e.right = std::max<int32_t>(e.right, p.x);
    e.top = std::min<int32_t>(e.top, p.y);
    e.bottom = std::max<int32_t>(e.bottom, p.y);
  }
  return e;
}

// In PW+B the correction angle's controller sets the PW image's angle, and
// the angle mark appears across the gate on the B picture; the base line
// stepped through the PW image's transmitter reaches the engine.
TEST_F(MarkLines, InPwBTheAngleControllerDrawsTheAngleMarkAndTheBaseLineReachesTheEngine) {
  PressModeKey(53279);
  ASSERT_EQ(Mode(), 0x4008);
  HMarkLine* line = Line();
  ASSERT_NE(line, nullptr);
  const auto angleMark = [&] { return Line()->GetLayers()[HDMarkLine::ANGLE]->GetPointCount(); };
  EXPECT_EQ(angleMark(), 0) << "no angle, no mark";
  constexpr uint16_t kSet = 4, kStepUp = 0;
  sender.SendMail(3940, 24993, kSet, 60);
  const auto* pw = dynamic_cast<const HPwImg*>(FindObjectById(HPwImg::kObjectId));
  ASSERT_NE(pw, nullptr);
  EXPECT_EQ(pw->GetQueryProxy()->GetAngle(), 60);
  EXPECT_GT(angleMark(), 10) << "the angle mark across the gate";
  sender.SendMail(3811, 25069, 2, 0);
  EXPECT_EQ(pw->GetQueryProxy()->GetAngle(), -60) << "quick angle";
  const int32_t level = pw->GetDispParaRec().baseline;
  sender.SendMail(3811, 25193, kStepUp, 0);
  EXPECT_EQ(pw->GetDispParaRec().baseline, level + 1);
  EXPECT_EQ(HBeImgParam::GetPwBaseLine(0), 32 * (level + 1));
  EXPECT_EQ(sender.SendMail(3811, 25193, 9, 0), level + 1) << "asked through the transmitter";
}

// In PW+B the spectrum's trace functions (as the image touch pad presses
// them) switch the curves, their side and the automatic calculation in the
// engine's PW record, which the spectrum's post stage draws with, and step
// the trace detection's sensitivity and smoothing there.
TEST_F(MarkLines, InPwBTheTraceFunctionsReachTheEngine) {
  RegisterImgTouchFunctionItems();
  PressModeKey(53279);
  ASSERT_EQ(Mode(), 0x4008);
  const HRealDImgBePara* r = HBeImgParam::GetPwPara(0);
  ASSERT_NE(r, nullptr);
  struct Case {
    int32_t function;
    const bool HRealDImgBePara::*flag;
  };
  for (const Case& c : {Case{53445, &HRealDImgBePara::MaxVelTrace}, Case{53446, &HRealDImgBePara::AvgVelTrace},
                        Case{53508, &HRealDImgBePara::AutoTraceSwitch}}) {
    SCOPED_TRACE(c.function);
    const bool before = r->*c.flag;
    PressKey(c.function);
    EXPECT_NE(r->*c.flag, before) << "switched";
    PressKey(c.function);
    EXPECT_EQ(r->*c.flag, before) << "and back";
  }
  const int32_t side = r->TraceRng;
  PressKey(53448);
  EXPECT_EQ(r->TraceRng, side % 3 + 1) << "the next side";
  // "Trace Sensitivity" and "Trace Smooth" step the detection's values.
  const double edge = r->NoiseGain;
  PressKey(53423);
  EXPECT_NE(r->NoiseGain, edge);
  const float tap = r->SmoothEdgeCoef[2];
  PressKey(53424);
  EXPECT_NE(r->SmoothEdgeCoef[2], tap);
}

// The one-key optimisation key toggles the tissue equalisation in B; in PW
// it starts the spectrum's measurement (its PW switch toggles and the image
// views hear of it); the proposal the
// measurement reports reaches the PW image's base line and gain, and the
// engine with them. (The scale goes to the front end: this tree has no
// probe data to time a PRF by; ZivudidScaleTest covers it with the data.) A proposal for a
// gate without flow changes nothing; one for a spectrum without a quiet
// region changes only the gain.
TEST_F(MarkLines, TheOptimisationKeyEqualisesBAndAppliesTheMeasuredPwProposal) {
  RegisterImgTouchFunctionItems();
  // In B the key is the tissue equalisation's.
  ASSERT_EQ(GetFeParaInfo().CurScanMode, 0);
  const intptr_t bTeq = sender.SendMail(3697, 24476, 9, 0), pwTeq = sender.SendMail(3701, 24477, 9, 0);
  // The key's lamp, as the views tell the UI centre: lit while the off
  // flag is cleared (kept in the catalogue, as the UI centre does).
  struct LampKeeper : HObject {
    LampKeeper() : HObject(nullptr, UI_CENTER_ID) {}
    void OnMail(HMessage& r) override {
      if (r.mailId != UI_MAIL_SET_OFF || (r.param & 0xFF) != 1 || !r.data) return;
      if (*reinterpret_cast<const int32_t*>(r.data) != IMG_FUNC_OPTIMIZE) return;
      lit = (r.param >> 8) == 0;
      GetFuncItemCatalog().SetItemFlags(IMG_FUNC_OPTIMIZE, FUNC_FLAG_OFF, !lit);
      ++told;
    }
    bool lit = false;
    int32_t told = 0;
  } lamp;
  // Dark, as the views last told a UI centre while the equalisation was
  // off (nothing kept the item's state before this one).
  ASSERT_EQ(bTeq, 0);
  GetFuncItemCatalog().SetItemFlags(IMG_FUNC_OPTIMIZE, FUNC_FLAG_OFF, true);
  PressKey(IMG_FUNC_OPTIMIZE);
  EXPECT_NE(sender.SendMail(3697, 24476, 9, 0), bTeq);
  EXPECT_EQ(sender.SendMail(3701, 24477, 9, 0), pwTeq);
  EXPECT_GT(lamp.told, 0);
  EXPECT_EQ(lamp.lit, bTeq == 0) << "the lamp follows the tissue equalisation";
  PressKey(IMG_FUNC_OPTIMIZE);
  EXPECT_EQ(lamp.lit, bTeq != 0);
  PressModeKey(53279);
  // Update: the spectrum runs.
  PressKey(53251);
  ASSERT_EQ(GetFeParaInfo().CurScanMode, 5) << std::hex << Mode();
  struct Listener : HObject {
    Listener() : HObject(nullptr, AutoId{}) { SubscribeMail(2030, ANY_SENDER); }
    void OnMail(HMessage& r) override { heard += r.mailId == 2030; }
    int32_t heard = 0;
  } views;
  PressKey(IMG_FUNC_OPTIMIZE);
  EXPECT_NE(sender.SendMail(3701, 24477, 9, 0), pwTeq) << "the PW switch, not the B one";
  EXPECT_EQ(sender.SendMail(3697, 24476, 9, 0), bTeq);
  EXPECT_GE(views.heard, 1);
  EXPECT_EQ(lamp.lit, pwTeq == 0) << "the lamp follows the PW optimisation";
  // The key started the scale and base-line optimisation, whose first
  // measurement is the one the PW switch started. It and the live
  // measurement stop here, so that the proposals below reach the PW TEQ's
  // own application.
  EXPECT_TRUE(HAutoZivudidScale::GetInstance().Waiting());
  HAutoZivudidScale::GetInstance().Clear();
  HRealImgCmd::GetInstance().SetZivudidSwitch(false);
  HSpecOptimiseBox::GetInstance().Clear();

  const auto* pw = dynamic_cast<const HPwImg*>(FindObjectById(HPwImg::kObjectId));
  ASSERT_NE(pw, nullptr);
  const HRealDImgBePara* r = HBeImgParam::GetPwPara(0);
  ASSERT_NE(r, nullptr);
  struct Case {
    const char* name;
    HSpecOptimiseProposal proposal;
    bool based, gained;
  };
  HSpecOptimiseProposal wrapped, empty, full;
  wrapped.fromEdges = 1, wrapped.scale = 1250, wrapped.baseLine = 210, wrapped.gain = 12;
  empty.noFlow = 1, empty.scale = 1000, empty.baseLine = 128, empty.gain = 30;
  full.noQuietBin = 1, full.gain = 20;
  for (const Case& c : {Case{"flow that wraps", wrapped, true, true}, Case{"no flow", empty, false, false},
                        Case{"no quiet region", full, false, true}}) {
    SCOPED_TRACE(c.name);
    const int32_t level = pw->GetDispParaRec().baseline;
    const double gain = r->IQSpecGain;
    HSpecOptimiseBox::GetInstance().Put(c.proposal);
    sender.PublishMail(MAIL_SPEC_OPTIMISED, 0, 0);
    if (c.based) {
      EXPECT_EQ(pw->GetDispParaRec().baseline, 7) << "210 is nearest level 7";
      EXPECT_EQ(HBeImgParam::GetPwBaseLine(0), 7 * 32);
    } else {
      EXPECT_EQ(pw->GetDispParaRec().baseline, level);
    }
    if (c.gained)
      EXPECT_DOUBLE_EQ(r->IQSpecGain, HDscParamFacade::PwGainOf(c.proposal.gain));
    else
      EXPECT_DOUBLE_EQ(r->IQSpecGain, gain);
    EXPECT_EQ(sender.SendMail(3701, 24477, 9, 0), 0) << "the report ends the optimisation";
  }
}

TEST_F(MarkLines, TheMLineStartsDownTheMiddleOfTheFanAndLeansTheWayItIsMoved) {
  PressModeKey(53270);
  ASSERT_EQ(Mode(), 0x2001);
  const HMarkImgQuery* b = QueryMarkImage(B_TRANSMITTER_ID);
  ASSERT_NE(b, nullptr);
  HMarkLine* line = Line();
  ASSERT_NE(line, nullptr);
  // The middle line of the symmetric fan is the window's middle column.
  const int32_t middle = b->GetRectX() + b->GetRectWidth() / 2;
  const Extent start = CursorExtent(line);
  EXPECT_LE(start.right - start.left, 1);
  EXPECT_NEAR((start.left + start.right) / 2, middle, 1);
  EXPECT_GE(start.top, b->GetRectY());
  EXPECT_LE(start.bottom, b->GetRectY() + b->GetRectHeight());
  // A step right turns the line right of the middle, deeper further out.
  for (int32_t i = 0; i < 20; ++i) Trackball(10, 0);
  line = Line();
  ASSERT_NE(line, nullptr);
  const Extent moved = CursorExtent(line);
  EXPECT_GT(moved.left, middle);
  EXPECT_GT(moved.right, moved.left + 1) << "a fan's side line is slanted";
}

}  // namespace

namespace {

TEST_F(MarkLines, InSingleBTheCursorShowsAtOnceOnlyInTheDirectSetting) {
  for (bool direct : {false, true}) {
    preset.direct = direct;
    // Enabling the marking picks its strategy anew; the views learn of it
    // at the batch's end.
    {
      HChiefChangeScope batch;
      sender.SendMail(3829, 25199, 0, 0);
    }
    ASSERT_EQ(Mode(), 0x1101);
    HMarkLine* line = Line();
    EXPECT_EQ(line != nullptr, direct) << direct;
    if (line) {
      EXPECT_STREQ(line->GetClassName(), "HDMarkLine");
    }
  }
}

}  // namespace

namespace {

TEST_F(MarkLines, FreezingKeepsTheLineButGivesUpTheTrackballAndItsColour) {
  const auto moving = static_cast<uint32_t>(::Layout("Kavrin_MOVE_LINE_COLOR"));
  ASSERT_NE(moving, MARK_IDLE_COLOR);
  PressModeKey(53270);
  ASSERT_EQ(Mode(), 0x2001);
  struct Step {
    const char* what;
    bool claimed;
    uint32_t colour;
  } const steps[] = {{"live", true, moving}, {"frozen", false, MARK_IDLE_COLOR}, {"live again", true, moving}};
  for (const Step& s : steps) {
    if (s.claimed != (sender.SendMail(CURRENT_MARK_CONTROL_ID, MARK_QUERY_ACTIVATED_MAIL, 0, 0) != 0)) PressKey(53256);
    HMarkLine* line = Line();
    ASSERT_NE(line, nullptr) << s.what << ": the line stays";
    EXPECT_EQ(sender.SendMail(CURRENT_MARK_CONTROL_ID, MARK_QUERY_ACTIVATED_MAIL, 0, 0) != 0, s.claimed) << s.what;
    EXPECT_EQ(line->GetLayers().front()->GetColor(), s.colour) << s.what;
  }
}

}  // namespace

namespace {

TEST_F(MarkLines, TheMFormatStepsGiveTheTraceTheWholeAreaAndBringTheLineBack) {
  RegisterImgTouchFunctionItems();
  PressModeKey(53270);
  ASSERT_EQ(Mode(), 0x2001);
  ASSERT_NE(Line(), nullptr);
  // "Display Format#01" of M beside B: two more splits, then the trace alone.
  for (int32_t step = 0; step < 3; ++step) PressKey(IMG_FUNC_MB_FORMAT);
  EXPECT_EQ(Mode(), 0x3000);
  EXPECT_EQ(FindBArea(layer.get()), nullptr) << "no B picture beside the trace";
  EXPECT_NE(FindObjectById(VIEW_ID_SINGLE_M), nullptr) << "the trace's view fills the area";
  // The next step wraps to the first split: the B picture with its M line.
  PressKey(IMG_FUNC_MB_FORMAT);
  EXPECT_EQ(Mode(), 0x2001);
  HMarkLine* line = Line();
  ASSERT_NE(line, nullptr);
  EXPECT_STREQ(line->GetClassName(), "HMMarkLine");
}

// Halfway between the leftmost and the rightmost point the pattern sets.
int32_t MiddleX(const HSinglePtn* pattern) {
  int32_t left = 1 << 30, right = -(1 << 30);
  for (int32_t i = 0; i < pattern->GetPointCount(); ++i) {
    left = std::min<int32_t>(left, pattern->GetPoint(i).x);
    right = std::max<int32_t>(right, pattern->GetPoint(i).x);
  }
  return (left + right) / 2;
}

// The anatomical M function from live B: anatomical M beside B with the
// middle line over the B picture, edited with the trackball, the back end's
// sampling points following the lines; the function again leaves, and the
// lines go.
TEST_F(MarkLines, AnatomicalMDrawsItsLineOverTheBPictureAndTheTrackballMovesIt) {
  // The program's timers on the test's clock: a moved line reaches the
  // sampling once it stood half a second.
  struct TestClock {
    TestClock() {
      InstallCommonTimer(&clock);
      ServiceTimers();
    }
    ~TestClock() { InstallCommonTimer(nullptr); }
    HManualCommonTimerImp clock;
  } timers;
  const auto settle = [&] {
    timers.clock.Advance(HAnatomicMMarkCtrl::kSettleMicroseconds);
    for (int32_t pass = 0; pass < 16 && ServiceTimers(); ++pass) {
    }
  };
  RegisterImgTouchFunctionItems();
  PressKey(IMG_FUNC_AM);
  ASSERT_EQ(Mode(), 0xA000);
  EXPECT_EQ(sender.SendMail(3898, 25132, 9, 0), 1) << "the switch follows the mode";
  HBImageArea* area = FindBArea(layer.get());
  ASSERT_NE(area, nullptr);
  ASSERT_NE(area->GetAmLines(), nullptr) << "no anatomical M lines over the B image";
  // Only the middle line is on by default, held by the trackball.
  EXPECT_EQ(area->GetAmLines()->GetLine(0), nullptr);
  EXPECT_EQ(area->GetAmLines()->GetLine(2), nullptr);
  const HAnatomicMMarkLine* line = area->GetAmLines()->GetLine(1);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->GetPattern()->GetColor(), static_cast<uint32_t>(::Layout("Kavrin_MOVE_LINE_COLOR")));
  ASSERT_GT(line->GetPattern()->GetPointCount(), 0) << "the line draws nothing";
  // The middle line runs down the middle of the window; a step right moves
  // it right by as many pixels.
  const HMarkImgQuery* b = QueryMarkImage(B_TRANSMITTER_ID);
  ASSERT_NE(b, nullptr);
  const int32_t middle = b->GetRectX() + b->GetRectWidth() / 2;
  EXPECT_NEAR(MiddleX(line->GetPattern()), middle, 2);
  // The middle line lies on one scan line: its 480 points go down it.
  auto points = [] { return HAMSamplingParams::GetInstance().Get().points; };
  const HAMSamplingParams::Points before = points();
  EXPECT_EQ(HAMSamplingParams::GetInstance().Get().pointCount, 480);
  for (size_t i = 1; i < before.size(); ++i) {
    EXPECT_NEAR(before[i].line, before[0].line, 1.0) << i;
    EXPECT_GE(before[i].sample, before[i - 1].sample) << i;
  }
  EXPECT_GT(before.back().sample - before.front().sample, 100) << "the points do not run down the line";
  Trackball(12, 0);
  line = area->GetAmLines()->GetLine(1);
  ASSERT_NE(line, nullptr);
  EXPECT_NEAR(MiddleX(line->GetPattern()), middle + 12, 2);
  EXPECT_NEAR(points()[240].line, before[240].line, 1e-6) << "the points follow the step before it settles";
  settle();
  EXPECT_GT(points()[240].line, before[240].line + 1) << "the points stay where the line was";
  // A step that would take the line out of the scan is not taken.
  Trackball(2000, 0);
  line = area->GetAmLines()->GetLine(1);
  ASSERT_NE(line, nullptr);
  EXPECT_NEAR(MiddleX(line->GetPattern()), middle + 12, 2);
  // The first line switched on is the one edited; the middle one is drawn
  // as a line on and stays where it was.
  const auto moving = static_cast<uint32_t>(::Layout("Kavrin_MOVE_LINE_COLOR"));
  PressKey(IMG_FUNC_AM_LINE_1);
  const HAnatomicMMarkLine* first = area->GetAmLines()->GetLine(0);
  line = area->GetAmLines()->GetLine(1);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(first->GetPattern()->GetColor(), moving);
  EXPECT_EQ(line->GetPattern()->GetColor(), AM_LINE_COLOR);
  // Two lines: 235 points along each, ten gap points between them.
  const HAMSamplingParams::Points two = points();
  EXPECT_LT(two[0].line, two[250].line) << "the first line's points stand left of the middle line's";
  for (size_t i = 235; i < 245; ++i) EXPECT_EQ(two[i].line, -1) << i;
  EXPECT_NE(two[245].line, -1);
  const int32_t firstX = MiddleX(first->GetPattern());
  EXPECT_LT(firstX, middle - 20) << "the first line stands left of the middle";
  // "Display" samples the edited line alone, all 480 points along it; again,
  // both lines.
  PressKey(IMG_FUNC_AM_DISPLAY);
  EXPECT_EQ(sender.SendMail(3891, 2369, 9, 0), 1);
  const HAMSamplingParams::Points alone = points();
  for (size_t i = 235; i < 245; ++i) EXPECT_NE(alone[i].line, -1) << i;
  EXPECT_LT(alone[479].line, two[479].line) << "the middle line is still sampled";
  PressKey(IMG_FUNC_AM_DISPLAY);
  EXPECT_EQ(points()[240].line, -1) << "both lines again, with their gap";
  // A slanted line's chord changes as it moves: only its way is certain.
  Trackball(-8, 0);
  EXPECT_LT(MiddleX(area->GetAmLines()->GetLine(0)->GetPattern()), firstX - 2);
  EXPECT_NEAR(MiddleX(area->GetAmLines()->GetLine(1)->GetPattern()), middle + 12, 2);
  // Off again: the middle line is edited; the last line on stays on.
  PressKey(IMG_FUNC_AM_LINE_1);
  EXPECT_EQ(area->GetAmLines()->GetLine(0), nullptr);
  ASSERT_NE(area->GetAmLines()->GetLine(1), nullptr);
  EXPECT_EQ(area->GetAmLines()->GetLine(1)->GetPattern()->GetColor(), moving);
  PressKey(IMG_FUNC_AM_LINE_2);
  EXPECT_NE(area->GetAmLines()->GetLine(1), nullptr) << "the last line was switched off";
  PressKey(IMG_FUNC_AM);
  EXPECT_EQ(Mode(), 0x2001) << "the function again, live: M/B";
  EXPECT_EQ(sender.SendMail(3898, 25132, 9, 0), 0);
  area = FindBArea(layer.get());
  EXPECT_TRUE(area == nullptr || area->GetAmLines() == nullptr) << "the lines stay after anatomical M";
}

}  // namespace
