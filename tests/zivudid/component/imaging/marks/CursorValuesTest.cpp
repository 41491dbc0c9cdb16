// The cursor values: set once the current B image has a scan, stepped within
// the scan's lines and depths, and handed to the images that draw them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <vector>

#include "src/kernel/HInterrupt.h"
#include "src/kernel/HObject.h"
#include "support/ConvexBScan.h"
#include "zivudid/application/UltraSys/Para/HCScanPara.h"
#include "zivudid/application/UltraSys/Para/HParameter.h"
#include "zivudid/application/UltraSys/Para/HScanModePara.h"
#include "zivudid/application/UltraSys/SysCtrl/FeParaInfo.h"
#include "zivudid/component/imaging/image/HBCImg.h"
#include "zivudid/component/imaging/marks/HCDDispRange.h"
#include "zivudid/component/imaging/marks/HMarkControls.h"
#include "zivudid/component/imaging/views/HViewImgQuery.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/component/ultrasys/src/algorithm/HProbeLink.h"
#include "zivudid/framework/commontool/HStopwatch.h"

namespace {

// The current B image's transmitter: hands out the image's own proxy.
class BTransmitter : public HObject {
 public:
  explicit BTransmitter(const HBCImg* image) : HObject(nullptr, B_TRANSMITTER_ID), m_image(image) {}
  void OnMail(HMessage& r) override {
    if (r.mailId == IMG_MAIL_QUERY_PROXY && scanned)
      r.result = reinterpret_cast<intptr_t>(static_cast<const HImgQueryProxy*>(m_image->GetQueryProxy()));
  }
  bool scanned = true;

 private:
  const HBCImg* m_image;
};

// A time-line image of a kind that keeps what it is sent.
class StripImage : public HImg {
 public:
  StripImage(int32_t id, int32_t type) : HImg(nullptr, id), m_type(type) {}
  int32_t GetImgType() const override { return m_type; }
  void SetParaValue(HImgParaValue* v) override { last[v->paraId] = v->value; }
  void ClearDisplay() override {}
  void ApplyChildParameters() override {}
  void ApplyImageRect(int32_t, int32_t, int32_t, int32_t) override {}
  void ApplyActive(bool) override {}
  std::map<int32_t, intptr_t> last;

 private:
  int32_t m_type;
};

class CursorValuesTest : public ::testing::Test {
 protected:
  CursorValuesTest() {
    FillConvexBScan(b.GetParaRec());
    b.SetImageRect(160, 60, 640, 480);
  }
  void Step(int32_t mail, uint16_t op, intptr_t count) { sender.SendMail(HCDDispRange::kObjectId, mail, op, count); }

  struct FreshIds {
    FreshIds() { ResetObjectIds(); }
  } freshIds;
  HBCImg b{nullptr, 3737};
  BTransmitter transmitter{&b};
  HObject sender, context{nullptr, DISP_MODE_CONTEXT_ID};
  HCDDispRange range{nullptr};
};

TEST_F(CursorValuesTest, TheLineStepsInTheScansStepsAndStaysBetweenItsFirstAndLastLine) {
  // 129 lines: the step is 128 / 50 = 2 sixteenths; the line starts in the middle.
  struct Case {
    uint16_t op;
    intptr_t count;
    int32_t line;
  } const cases[] = {{2, 3, 1024 + 6}, {3, 1, 1024 + 4}, {2, 100000, 2048}, {3, 5000, 0}, {3, 1, 0}, {9, 7, 0}};
  for (const Case& c : cases) {
    Step(MARK_STEP_M_LINE, c.op, c.count);
    EXPECT_EQ(range.GetLine(), c.line) << c.op << " by " << c.count;
    EXPECT_FLOAT_EQ(b.GetParaRec().scanLineDepth, static_cast<float>(range.GetLine()) / 16) << "the B image keeps it";
  }
  EXPECT_EQ(sender.SendMail(HCDDispRange::kObjectId, MARK_STEP_D_LINE, 9, 0), 0) << "op 9 answers the line";
}

TEST_F(CursorValuesTest, TheGateStepsByScreenPixelsAndKeepsClearOfTheScansEnds) {
  StripImage pw(3813, 2);
  // 8 cm deep, 0.2 mm a pixel: the gate starts at 4 cm, 1 cm long.
  struct Case {
    uint16_t op;
    intptr_t pixels;
    float depth;
  } const cases[] = {{2, 10, 4.2f}, {3, 30, 3.6f}, {3, 1000, 0.53f}, {2, 10000, 7.5f}};
  for (const Case& c : cases) {
    Step(MARK_STEP_PW_GATE, c.op, c.pixels);
    EXPECT_NEAR(range.GetGateDepth(), c.depth, 1e-4) << c.op << " by " << c.pixels;
    ASSERT_TRUE(pw.last.count(1917));
    EXPECT_NEAR(*reinterpret_cast<const float*>(pw.last[1917]), c.depth, 1e-4) << "the PW image is sent it";
  }
  EXPECT_FLOAT_EQ(range.GetGateSize(), 1.0f);
}

// The CW gate keeps the middle of the field shown until the trackball
// places it, whatever field the B image had when the values were first set;
// once placed it stays through a depth change that keeps it inside, and
// starts again at mid-depth on another probe.
TEST_F(CursorValuesTest, TheCwGateKeepsMidDepthUntilPlacedAndStaysOnItsProbe) {
  StripImage cw(3814, 3);
  auto changeMode = [&] { context.PublishMail(DISP_MODE_CHANGED_MAIL, 0, 0); };
  auto sent = [&] {
    return cw.last.count(1984) ? *reinterpret_cast<const float*>(cw.last[1984]) : -1.0f;
  };
  auto deepen = [&](float mmPerSample) {
    b.GetParaRec().depthScale = mmPerSample;
    b.GetParaRec().depthValue = mmPerSample * 40;
  };
  b.SetLive(true);  // a mode change sets the cursors of live imaging
  changeMode();
  ASSERT_TRUE(range.IsSet());
  EXPECT_NEAR(range.GetCwGateDepth(), 4.0f, 1e-4) << "mid-depth of 8 cm";
  // Twice as deep before the user touched it: the middle of the new field.
  deepen(0.4f);
  changeMode();
  EXPECT_NEAR(range.GetCwGateDepth(), 8.0f, 1e-4);
  EXPECT_NEAR(sent(), 8.0f, 1e-4) << "the CW image is sent it";
  // Ten pixels deeper.
  Step(MARK_STEP_CW_GATE, 2, 10);
  const float placed = range.GetCwGateDepth();
  EXPECT_GT(placed, 8.0f);
  deepen(0.3f);
  changeMode();
  EXPECT_NEAR(range.GetCwGateDepth(), placed, 1e-4) << "inside 12 cm: where the user put it";
  // Another probe's field: the middle again.
  b.GetParaRec().probeId = 115;
  changeMode();
  EXPECT_NEAR(range.GetCwGateDepth(), 6.0f, 1e-4);
  // The PW gate was never the CW gate's.
  EXPECT_NEAR(range.GetGateDepth(), 4.0f, 1e-4);
}

// The exam's preset puts the CW gate at its tenths of the depth shown (the
// image preset proxy answers the default-value query of its mail).
class CwGatePreset : public HObject {
 public:
  CwGatePreset() : HObject(nullptr, IMG_PRESET_PROXY_ID) {}
  void OnMail(HMessage& record) override {
    if (record.mailId != 24325 || (record.param & 0xFF) != ParaOp::kDefaultQuery) return;
    *reinterpret_cast<int32_t*>(record.data) = 1;
    record.result = tenths;
  }
  intptr_t tenths = 3;
};

TEST_F(CursorValuesTest, TheCwGateStartsAtThePresetsTenthsOfTheDepthInsideTheField) {
  CwGatePreset preset;
  StripImage cw(3814, 3);
  auto changeMode = [&] { context.PublishMail(DISP_MODE_CHANGED_MAIL, 0, 0); };
  b.SetLive(true);
  changeMode();
  ASSERT_TRUE(range.IsSet());
  EXPECT_NEAR(range.GetCwGateDepth(), 2.4f, 1e-4) << "three tenths of 8 cm";
  // Twice as deep before the user touched it: three tenths of the new field.
  b.GetParaRec().depthScale = 0.4f;
  b.GetParaRec().depthValue = 16.0f;
  changeMode();
  EXPECT_NEAR(range.GetCwGateDepth(), 4.8f, 1e-4);
  ASSERT_TRUE(cw.last.count(1984));
  EXPECT_NEAR(*reinterpret_cast<const float*>(cw.last[1984]), 4.8f, 1e-4) << "the CW image is sent it";
  // A preset beyond the field keeps the gate inside it.
  preset.tenths = 12;
  changeMode();
  EXPECT_LE(range.GetCwGateDepth(), 16.0f);
  EXPECT_GT(range.GetCwGateDepth(), 15.0f);
}

TEST_F(CursorValuesTest, NothingIsSetOrSentBeforeTheBImageHasAScan) {
  StripImage m(3741, 1);
  transmitter.scanned = false;
  Step(MARK_STEP_M_LINE, 2, 5);
  context.PublishMail(DISP_MODE_CHANGED_MAIL, 0, 0);
  EXPECT_FALSE(range.IsSet());
  EXPECT_TRUE(m.last.empty());
  transmitter.scanned = true;
  Step(MARK_STEP_M_LINE, 2, 5);
  EXPECT_TRUE(range.IsSet());
  EXPECT_EQ(m.last[1912], range.GetLine()) << "the M image takes the line as the B image does";
}

// Every adjust state the cursors' owner announces.
class AdjustStates : public HObject {
 public:
  AdjustStates() { SubscribeMail(HCDDispRange::kAdjustStateMail, ANY_SENDER); }
  void OnMail(HMessage& r) override {
    if (r.mailId == HCDDispRange::kAdjustStateMail) seen.push_back(static_cast<int32_t>(r.data));
  }
  std::vector<int32_t> seen;
};

class CursorAdjustTest : public CursorValuesTest {
 protected:
  CursorAdjustTest() {
    InstallCommonTimer(&clock);
    InitTimers();
    b.SetLive(true);
    context.PublishMail(DISP_MODE_CHANGED_MAIL, 0, 0);
  }
  ~CursorAdjustTest() override {
    StopAllTimers();
    InstallCommonTimer(nullptr);
  }
  // One pass of the loop's timers after the clock moved.
  void Pass(uint64_t us) {
    clock.Advance(us);
    ServiceTimers();
  }
  static float ProbeGate() { return GetFeParaInfo().PW_GatePos; }
  HManualCommonTimerImp clock;
  StripImage pw{3813, 2};
  AdjustStates states;
};

// A drag of two seconds, a step every 100 ms: the PW image follows every
// step, the probe keeps the gate it had until 500 ms after the last step and
// then takes the last one; the owner announces adjusting, settling and idle
// once each.
TEST_F(CursorAdjustTest, TheProbeTakesTheDraggedGateOnceTheDragPauses) {
  ASSERT_TRUE(range.IsSet());
  const float before = range.GetGateDepth();
  ASSERT_NEAR(ProbeGate(), before, 1e-5) << "a mode change sets the probe's gate at once";
  for (int32_t i = 0; i < 20; ++i) {
    Step(MARK_STEP_PW_GATE, MARK_OP_STEP_UP, 1);
    ASSERT_NEAR(*reinterpret_cast<const float*>(pw.last[1917]), range.GetGateDepth(), 1e-6);
    Pass(100000);
    ASSERT_NEAR(ProbeGate(), before, 1e-5) << "held while dragging, step " << i;
    ASSERT_EQ(range.GetAdjustState(), HCDDispRange::kAdjusting);
  }
  EXPECT_GT(range.GetGateDepth(), before + 0.03f);
  for (int32_t i = 0; i < 3; ++i) Pass(100000);
  EXPECT_NEAR(ProbeGate(), before, 1e-5) << "400 ms after the last step";
  Pass(100000);
  EXPECT_NEAR(ProbeGate(), range.GetGateDepth(), 1e-5) << "500 ms after it";
  EXPECT_EQ(range.GetAdjustState(), HCDDispRange::kIdle);
  EXPECT_EQ(states.seen, (std::vector<int32_t>{0, 1, 2}));
  EXPECT_EQ(sender.SendMail(HCDDispRange::kObjectId, HCDDispRange::kAdjustStateMail, 9, 0), HCDDispRange::kIdle);
  Pass(600000);
  EXPECT_EQ(states.seen.size(), 3u) << "the timer ended with the adjustment";
}

// Mail 2003 during a drag hands the held values to the probe at once; in
// the idle state it does nothing. A mode change ends a drag as well.
TEST_F(CursorAdjustTest, AFinishedAdjustmentOrAModeChangeSettlesTheDragAtOnce) {
  ASSERT_TRUE(range.IsSet());
  sender.PublishMail(ADJUST_MAIL_FINISHED, 0, 0);
  EXPECT_TRUE(states.seen.empty()) << "idle: nothing to settle";
  Step(MARK_STEP_PW_GATE, MARK_OP_STEP_DOWN, 40);
  EXPECT_EQ(sender.SendMail(HCDDispRange::kObjectId, HCDDispRange::kAdjustStateMail, 9, 0),
            HCDDispRange::kAdjusting);
  ASSERT_GT(std::fabs(ProbeGate() - range.GetGateDepth()), 0.05f);
  sender.PublishMail(ADJUST_MAIL_FINISHED, 0, 0);
  EXPECT_NEAR(ProbeGate(), range.GetGateDepth(), 1e-5);
  EXPECT_EQ(states.seen, (std::vector<int32_t>{0, 1, 2}));
  Step(MARK_STEP_PW_GATE, MARK_OP_STEP_UP, 40);
  ASSERT_EQ(range.GetAdjustState(), HCDDispRange::kAdjusting);
  context.PublishMail(DISP_MODE_CHANGED_MAIL, 0, 0);
  EXPECT_EQ(range.GetAdjustState(), HCDDispRange::kIdle);
  EXPECT_NEAR(ProbeGate(), range.GetGateDepth(), 1e-5) << "the new mode's gate is not held";
  // The CW gate is held with the others and released by the same settle.
  const float cwBefore = GetFeParaInfo().CW_GatePos;
  Step(MARK_STEP_CW_GATE, MARK_OP_STEP_UP, 40);
  ASSERT_GT(std::fabs(range.GetCwGateDepth() - cwBefore), 0.05f);
  EXPECT_FLOAT_EQ(GetFeParaInfo().CW_GatePos, cwBefore) << "held while dragging";
  sender.PublishMail(ADJUST_MAIL_FINISHED, 0, 0);
  EXPECT_FLOAT_EQ(GetFeParaInfo().CW_GatePos, range.GetCwGateDepth());
}


// The colour box finder's steps move and resize the box: the front end takes
// the box once the drag pauses; on the USB probe 49 the colour display is
// suspended (1969) at the first step and resumed (1968) when the box is
// applied, on other probes neither is published.
TEST_F(CursorAdjustTest, TheFindersStepsMoveTheColourBoxAndProbe49SuspendsColourMeanwhile) {
  ASSERT_TRUE(range.IsSet());
  struct Suspends : HObject {
    Suspends() {
      SubscribeMail(HCDDispRange::kColourSuspendedMail, ANY_SENDER);
      SubscribeMail(HCDDispRange::kColourResumedMail, ANY_SENDER);
    }
    void OnMail(HMessage& r) override { seen.push_back(r.mailId); }
    std::vector<int32_t> seen;
  } suspends;
  const auto step = [&](int32_t mail, int16_t lateral, int16_t depth) {
    sender.SendMail(HCDDispRange::kObjectId, mail, 0,
                    static_cast<intptr_t>(static_cast<uint32_t>(static_cast<uint16_t>(depth)) << 16 |
                                          static_cast<uint16_t>(lateral)));
  };
  FeParaInfo& info = GetFeParaInfo();
  const int32_t code = info.ProbeCode;
  struct Case {
    const char* name;
    int32_t link, probe;
    std::vector<int32_t> published;
  } cases[] = {
      {"USB probe 49", 4, 49, {1969, 1968}},
      {"another USB probe", 4, 50, {}},
      {"probe 49 without USB", 2, 49, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HProbeLink::GetInstance().SetLinkType(0);
    HProbeLink::GetInstance().SetLinkType(c.link);
    info.ProbeCode = c.probe;
    suspends.seen.clear();
    const HCDispLineRange& lines = range.LineRangeParameter();
    const HCDispPointRange& points = range.PointRangeParameter();
    const int32_t applied = info.C_DispLineStart;
    step(HCDDispRange::kMoveBoxMail, 3, 0);
    step(HCDDispRange::kMoveBoxMail, 2, 10);
    step(HCDDispRange::kResizeBoxMail, 0, 5);
    const float first = lines.First();
    EXPECT_EQ(points.Last() - points.First() + 1 >= HCDispPointRange::kMinimumPoints, true);
    EXPECT_EQ(range.GetAdjustState(), HCDDispRange::kAdjusting);
    EXPECT_EQ(info.C_DispLineStart, applied) << "held while dragging";
    EXPECT_EQ(suspends.seen, c.published.empty() ? c.published : std::vector<int32_t>{1969});
    for (int32_t i = 0; i < 5; ++i) Pass(100000);
    EXPECT_EQ(range.GetAdjustState(), HCDDispRange::kIdle);
    EXPECT_EQ(info.C_DispLineStart, static_cast<int32_t>(std::lround(first)) + 1) << "the box's first line";
    EXPECT_EQ(info.C_DispPointStart, points.First());
    EXPECT_EQ(info.C_DispPointEnd, points.Last());
    EXPECT_EQ(suspends.seen, c.published);
  }
  HProbeLink::GetInstance().SetLinkType(0);
  info.ProbeCode = code;
}

// The exam's preset gives tissue Doppler a box of its own: three tenths of
// the lines wide, two tenths of the points high.
class TissueBoxPreset : public HObject {
 public:
  TissueBoxPreset() : HObject(nullptr, IMG_PRESET_PROXY_ID) {}
  void OnMail(HMessage& record) override {
    if ((record.param & 0xFF) != ParaOp::kDefaultQuery) return;
    if (record.mailId != HCDispLineRange::kTissueWidthPresetMail &&
        record.mailId != HCDispPointRange::kTissueHeightPresetMail)
      return;
    *reinterpret_cast<int32_t*>(record.data) = 1;
    record.result = record.mailId == HCDispLineRange::kTissueWidthPresetMail ? 3 : 2;
  }
};

// Colour flow and tissue Doppler (the front end's colour mode) each keep
// their own colour box: tissue Doppler starts at its preset's box, not at
// the one moved in colour flow, and each mode brings back the box it was
// left with, which the front end then scans.
TEST_F(CursorAdjustTest, EachColourModeKeepsItsOwnBoxAndTheFrontEndScansIt) {
  ASSERT_TRUE(range.IsSet());
  TissueBoxPreset preset;
  HFeColorMode colourMode(nullptr);
  const FeParaInfo& info = GetFeParaInfo();
  const auto setMode = [&](int32_t main, int32_t kind) {
    int32_t record[4] = {main, kind, -1, -1};
    sender.SendMail(HFeColorMode::kObjectId, ColorModeMail::kBlock, ParaOp::kSet, reinterpret_cast<intptr_t>(record));
    Pass(100000);
  };
  const auto moveBox = [&](int16_t lateral, int16_t depth) {
    sender.SendMail(HCDDispRange::kObjectId, HCDDispRange::kMoveBoxMail, 0,
                    static_cast<intptr_t>(static_cast<uint32_t>(static_cast<uint16_t>(depth)) << 16 |
                                          static_cast<uint16_t>(lateral)));
    for (int32_t i = 0; i < 6; ++i) Pass(100000);
    ASSERT_EQ(range.GetAdjustState(), HCDDispRange::kIdle);
  };
  using Box = std::vector<int32_t>;
  const auto scanned = [&] {
    return Box{info.C_DispLineStart, info.C_DispLineEnd, info.C_DispPointStart, info.C_DispPointEnd};
  };
  const HCDispPointRange& points = range.PointRangeParameter();
  setMode(0, 1);
  moveBox(3, 20);
  const Box flow = scanned();
  ASSERT_EQ(flow[2], points.First()) << "the front end scans the moved box";

  setMode(1, 3);
  const Box tissueStart = scanned();
  EXPECT_NE(tissueStart, flow) << "tissue Doppler does not take colour flow's moved box";
  EXPECT_LT(tissueStart[1] - tissueStart[0], flow[1] - flow[0]) << "three tenths of the lines, not half";
  const int32_t tissuePoints = HCDispPointRange::DefaultBox(points.GetImage(), 0.2f, 0.5f);
  EXPECT_EQ(tissueStart[2], tissuePoints & 0xFFFF) << "the tissue preset's two tenths";
  EXPECT_EQ(tissueStart[3], tissuePoints >> 16);
  moveBox(-4, -10);
  const Box tissue = scanned();
  ASSERT_NE(tissue, tissueStart);

  setMode(0, 1);
  EXPECT_EQ(scanned(), flow) << "colour flow's box comes back";
  setMode(1, 3);
  EXPECT_EQ(scanned(), tissue) << "and tissue Doppler's";
  // Colour off and on again in the same mode keeps that mode's box.
  setMode(0, 0);
  setMode(0, 1);
  EXPECT_EQ(scanned(), flow);
  // The mode alone changed, the colour kind kept.
  setMode(1, -1);
  EXPECT_EQ(scanned(), tissue);
}

// The scan mode as the cursors' owner asks for it.
class ScanModeAnswer : public HObject {
 public:
  ScanModeAnswer() : HObject(nullptr, SCAN_MODE_PARAMETER_ID) {}
  void OnMail(HMessage& r) override {
    if (r.mailId == SCAN_MODE_MAIL) r.result = mode;
  }
  int32_t mode = 0;
};

// In PW with colour, with the trackball on the PW mark, the box and the D
// line follow each other (on this convex probe the box keeps its edge four
// lines past the line): the line dragged past the box's right edge takes
// the box along, its width kept, and the front end takes the box once the
// drag pauses; the box dragged back past the line takes the line to its
// edge. Two marks held at once change nothing; colour off ends the link.
TEST_F(CursorAdjustTest, InPwWithColourTheBoxAndTheDLineFollowEachOther) {
  ASSERT_TRUE(range.IsSet());
  ScanModeAnswer scanMode;
  const auto kind = [&] { return sender.SendMail(HCDDispRange::kObjectId, HCDDispRange::kLinkKindMail, 9, 0); };
  const auto pwMark = [&](int32_t param, bool held) {
    sender.SendMail(HCDDispRange::kObjectId, MARK_ZIVUDID_ACTIVE_MAIL, static_cast<uint16_t>(param), held);
  };
  pwMark(2, true);
  EXPECT_EQ(kind(), CD_LINK_NONE) << "PW without colour";
  scanMode.mode = HCDDispRange::kPwColourScanMode;
  sender.PublishMail(HScanModePara::kTargetMailId, 65, scanMode.mode);
  ASSERT_EQ(kind(), CD_LINK_PW_GATE);

  const HCDispLineRange& box = range.LineRangeParameter();
  FeParaInfo& info = GetFeParaInfo();
  const float width = box.Last() - box.First();
  const int32_t applied = info.C_DispLineStart;
  ASSERT_GT(width, 4.0f);
  ASSERT_LT(range.GetLine(), box.Last() * 16) << "the line starts inside the box";
  const float past = box.Last() + 10;
  for (int32_t i = 0; i < 200 && static_cast<float>(range.GetLine()) / 16 < past; ++i)
    Step(MARK_STEP_D_LINE, MARK_OP_STEP_UP, 8);
  const float line = static_cast<float>(range.GetLine()) / 16;
  ASSERT_GE(line, past);
  EXPECT_NEAR(box.Last(), line + 4, 1.0 / 16) << "the box's edge a margin past the line";
  EXPECT_NEAR(box.Last() - box.First(), width, 1.0 / 16);
  EXPECT_EQ(info.C_DispLineStart, applied) << "held while dragging";
  for (int32_t i = 0; i < 5; ++i) Pass(100000);
  EXPECT_EQ(range.GetAdjustState(), HCDDispRange::kIdle);
  EXPECT_EQ(info.C_DispLineStart, static_cast<int32_t>(std::lround(box.First())) + 1) << "applied once it pauses";

  sender.SendMail(HCDDispRange::kObjectId, HCDDispRange::kMoveBoxMail, 0, static_cast<uint16_t>(int16_t{-20}));
  ASSERT_LT(box.Last(), line) << "the box moved left past the line";
  EXPECT_EQ(range.GetLine(), static_cast<int32_t>(box.Last() * 16)) << "the line comes to the box's edge";

  pwMark(3, true);
  EXPECT_EQ(kind(), CD_LINK_PW_GATE) << "two marks at once";
  pwMark(3, false);
  scanMode.mode = 7;
  sender.PublishMail(HScanModePara::kTargetMailId, 65, scanMode.mode);
  EXPECT_EQ(kind(), CD_LINK_NONE) << "colour off";
  pwMark(2, false);
}

}  // namespace
