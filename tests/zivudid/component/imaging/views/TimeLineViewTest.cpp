// The M and PW views on a headless screen over real M and PW images: the M
// view's depth axis counts centimetres down the trace and its time axis
// follows the sweep; the PW view's velocity axis, zero line, unit and labels
// follow the range the PW image works out from its PRF, turn over with the
// spectrum, and its rows follow the image (angle warning, tissue caption).
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "WidgetHarness.h"
#include "graphics/src/HPainterFontAdapter.h"
#include "zivudid/application/UltraSys/Para/HParameter.h"
#include "zivudid/component/imaging/image/HImgQueryProxy.h"
#include "zivudid/component/imaging/image/HPwBeParams.h"
#include "zivudid/component/imaging/image/HTimeLineImg.h"
#include "zivudid/component/imaging/views/HBImageDecorations.h"
#include "zivudid/component/imaging/views/HColorZoomParaAreas.h"
#include "zivudid/component/imaging/views/HImageViews.h"
#include "zivudid/component/imaging/views/HTimeLineViews.h"
#include "zivudid/framework/arch/HMsgManager.h"
#include "zivudid/framework/simulator/HBitPattern.h"
#include "zivudid/framework/simulator/HDockGraphGroup.h"
#include "zivudid/framework/simulator/HInputEventRing.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"

namespace {

constexpr int32_t kMViewId = 3771, kPwViewId = 3776, kCwViewId = 3818;

class TimeLineViewTest : public WidgetHarness {
 protected:
  TimeLineViewTest() {
    HPainter::SetDefaultFont(&painterFont);
    dock = new HDockGraphGroup(SystemLayer(), -1, 0, 60, 110, 1);
    dock->Show();
  }
  ~TimeLineViewTest() override { HPainter::SetDefaultFont(nullptr); }

  void MakeM(int32_t sweepSpeed, float depthCm, uint8_t timeMark = 0, bool tgcAllowed = false) {
    HMImgParaRec rec;
    rec.sweepSpeed = sweepSpeed;
    rec.depthValue = depthCm;
    rec.mGain = 60;
    rec.mDynamic = 55;
    m.ApplyParaRec(rec);
    HImgParaValue mark{2246, 0, timeMark};
    m.SetDispParaValue(&mark);
    m.SetImageRect(500, 100, 256, 480);
    m.Unfreeze();
    HMImageViewLayout layout;
    layout.mParams.visible = layout.mGainParams.visible = true;
    layout.endFlagB = tgcAllowed;
    CreateImageView(SystemLayer(), kMViewId, layout, HMImg::kObjectId, dock, true);
    Settle();
  }
  void MakePw() {
    HPwImgParaRec rec;
    rec.prf = 4000;
    rec.txFreq = 2e6f;
    rec.sweepSpeed = 2;
    rec.gateSize = 0.2f;
    pw.ApplyParaRec(rec);
    pw.SetImageRect(500, 100, 256, 201);
    pw.Unfreeze();
    HPwImageViewLayout layout;
    // The layouts leave the three scale labels hidden; shown here.
    for (HValueItemLayout* label : {&layout.label1, &layout.label2, &layout.label3}) label->visible = true;
    layout.label1.Place(508, 78, 42, 20);
    layout.label2.Place(551, 78, 42, 20);
    layout.label3.Place(508, 303, 42, 20);
    layout.angleItem.Place(600, 330, 100, 20);
    CreateImageView(SystemLayer(), kPwViewId, layout, HPwImg::kObjectId, dock, true);
    Settle();
  }
  // The CW strip where the PW one would be; its rate gives it a larger
  // velocity range than PW's.
  void MakeCw() {
    HCwImgParaRec rec;
    rec.prf = 9600;
    rec.txFreq = 2e6f;
    rec.sweepSpeed = 2;
    cw.ApplyParaRec(rec);
    cw.SetImageRect(500, 100, 256, 201);
    cw.Unfreeze();
    CreateImageView(SystemLayer(), kCwViewId, HCwImageViewLayout{}, HCwImg::kObjectId, dock, true);
    Settle();
  }
  HMImageView* MView() const { return dynamic_cast<HMImageView*>(FindObjectById(kMViewId)); }
  HPwImageView* PwView() const { return dynamic_cast<HPwImageView*>(FindObjectById(kPwViewId)); }
  HCwImageView* CwView() const { return dynamic_cast<HCwImageView*>(FindObjectById(kCwViewId)); }
  // A change of the image, as the chief controller delivers it.
  void Change(HImageView* view, int32_t mailId, uint16_t operation = 65, intptr_t data = 0) {
    HMessage r(nullptr, view->GetImgId(), mailId, operation, data);
    view->OnMail(r);
    Settle();
  }
  void SetPwDisp(int32_t paraId, intptr_t value) {
    HImgParaValue v{paraId, 0, value};
    pw.SetDispParaValue(&v);
    Change(PwView(), paraId);
  }
  static std::vector<float> MajorValues(const HAxis* axis) {
    std::vector<float> out;
    for (const HEquidistanceScale::HScale& t : axis->GetScale().ticks)
      if (t.major) out.push_back(t.value);
    return out;
  }
  static std::vector<int32_t> MajorPixels(const HAxis* axis) {
    std::vector<int32_t> out;
    for (const HEquidistanceScale::HScale& t : axis->GetScale().ticks)
      if (t.major) out.push_back(t.pixel);
    return out;
  }

  HPainterFontAdapter painterFont{Font()};
  HMImg m{nullptr};
  HPwImg pw{nullptr};
  HCwImg cw{nullptr};
  HDockGraphGroup* dock = nullptr;
};

TEST_F(TimeLineViewTest, MDepthAxisCountsCentimetresDownTheTrace) {
  MakeM(2, 8.0f);
  ASSERT_NE(MView(), nullptr);
  HMImageAxis* axis = MView()->GetAxis();
  ASSERT_NE(axis, nullptr);
  // 8 cm over the unzoomed 480 rows: 60 pixels a centimetre, long ticks
  // every 2 cm on the strip's right edge.
  const HVerticalAxis* depth = axis->GetValueAxis();
  EXPECT_EQ(MajorValues(depth), (std::vector<float>{0, 2, 4, 6}));
  EXPECT_EQ(MajorPixels(depth), (std::vector<int32_t>{100, 220, 340, 460}));
  EXPECT_EQ(depth->GetLine(), 500 + 256 - 1 + 4);
  ASSERT_NE(depth->GetTickPattern(), nullptr);
  EXPECT_GT(depth->GetTickPattern()->GetPointCount(), 0);
}

// The M strip's one focus mark points left from its right edge at the
// focus depth on the depth axis's scale (60 pixels a centimetre here); one
// beyond the trace, or none known, hides it.
TEST_F(TimeLineViewTest, MFocusMarkStandsAtTheFocusDepthOfTheTrace) {
  struct Case {
    float focusCm;
    bool shown;
    int32_t tipY;
  };
  const Case cases[] = {{2.0f, true, 100 + 120}, {5.5f, true, 100 + 330}, {9.0f, false, 0}, {0.0f, false, 0}};
  MakeM(2, 8.0f);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.focusCm);
    HMImgParaRec rec;
    rec.sweepSpeed = 2;
    rec.depthValue = 8.0f;
    rec.focusPosition = c.focusCm;
    m.ApplyParaRec(rec);
    Change(MView(), 1894);
    HFocusMark* marks = MView()->GetFocusMark();
    ASSERT_NE(marks, nullptr);
    EXPECT_TRUE(marks->IsMPlacement());
    const HSinglePtn* mark = marks->GetMark(0);
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->IsShown() && mark->GetPointCount() > 0, c.shown);
    if (!c.shown) continue;
    HPatternPoint tip = mark->GetPoint(0);
    for (int32_t i = 1; i < mark->GetPointCount(); ++i)
      if (mark->GetPoint(i).x < tip.x) tip = mark->GetPoint(i);
    EXPECT_EQ(tip.x, 500 + 256 - 2 + 20 - 6);
    EXPECT_EQ(tip.y, c.tipY);
    // The strip's depth axis puts the same depth on the same row.
    EXPECT_EQ(MView()->GetAxis()->GetValueAxis()->GetScale().firstPixel + static_cast<int32_t>(c.focusCm * 60.0f),
              c.tipY);
  }
}

TEST_F(TimeLineViewTest, MTimeAxisFollowsTheSweepAndTheTimeMarksTheGrid) {
  MakeM(2, 8.0f, 1);
  HMImageAxis* axis = MView()->GetAxis();
  ASSERT_NE(axis, nullptr);
  // Sweep 2: 8 ms a column, long ticks every half second (62.5 columns).
  EXPECT_EQ(MajorPixels(axis->GetTimeAxis()), (std::vector<int32_t>{500, 563, 625, 688, 750}));
  EXPECT_EQ(axis->GetTimeAxis()->GetLine(), 100 + 480 - 1 - 4);
  ASSERT_NE(axis->GetGrid()->GetPattern(), nullptr);
  EXPECT_GT(axis->GetGrid()->GetPattern()->GetPointCount(), 0);
  // Sweep 3: 16 ms a column.
  HImgParaValue speed{1981, 0, 3};
  m.SetParaValue(&speed);
  Change(MView(), 1981);
  EXPECT_EQ(MajorPixels(axis->GetTimeAxis()), (std::vector<int32_t>{500, 531, 563, 594, 625, 656, 688, 719, 750}));
  HImgParaValue off{2246, 0, 0};
  m.SetDispParaValue(&off);
  Change(MView(), 2246);
  EXPECT_EQ(axis->GetGrid()->GetPattern(), nullptr);
}

// The M image's time-mark switch (the touch cell's mail, a stored display
// record) puts the grid over the trace and takes it away.
TEST_F(TimeLineViewTest, TheMTimeMarkSwitchDrawsTheGrid) {
  MakeM(2, 8.0f);
  HMImageAxis* axis = MView()->GetAxis();
  ASSERT_NE(axis, nullptr);
  EXPECT_EQ(axis->GetGrid()->GetPattern(), nullptr) << "off until switched on";
  auto toggle = [&] {
    HMessage r(nullptr, HMImg::kObjectId, HDTimeMark::kM.mailId, ParaOp::kToggle, 0);
    m.OnMail(r);
  };
  auto stored = [&](uint8_t on) {
    HMDispParaRec record = m.GetDispParaRec();
    record.timeMark = on;
    m.ApplyDispParaRec(record);
  };
  struct Case {
    const char* name;
    std::function<void()> step;
    bool on;
  };
  const Case cases[] = {{"toggled on", toggle, true},
                        {"toggled off", toggle, false},
                        {"a record with marks", [&] { stored(1); }, true},
                        {"a record without", [&] { stored(0); }, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.step();
    Change(MView(), HDTimeMark::kM.targetMailId);
    EXPECT_EQ(m.GetTimeMark()->IsOn(), c.on);
    EXPECT_EQ(m.GetDispParaRec().timeMark != 0, c.on);
    if (c.on) {
      ASSERT_NE(axis->GetGrid()->GetPattern(), nullptr);
      EXPECT_GT(axis->GetGrid()->GetPattern()->GetPointCount(), 0);
    } else {
      EXPECT_EQ(axis->GetGrid()->GetPattern(), nullptr);
    }
  }
}

TEST_F(TimeLineViewTest, MRowsFollowTheImage) {
  MakeM(2, 8.0f);
  HMProbeParaArea* probe = MView()->GetProbeParaArea();
  HMParaArea* area = MView()->GetParaArea();
  ASSERT_NE(probe, nullptr);
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(probe->GetDepthItem()->GetValueText(), "8.0");
  EXPECT_EQ(area->GetDepthItem(), nullptr) << "beside a B image the depth is the B area's";
  for (HMParaArea* a : {static_cast<HMParaArea*>(probe), area}) {
    EXPECT_EQ(a->GetGainItem()->GetValueText(), "60");
    EXPECT_EQ(a->GetDynamicItem()->GetValueText(), "55");
    EXPECT_EQ(a->GetSpeedItem()->GetValueText(), "2");
  }
  HImgParaValue gain{1893, 0, 72};
  m.SetParaValue(&gain);
  Change(MView(), 1893);
  EXPECT_EQ(probe->GetGainItem()->GetValueText(), "72");
  EXPECT_EQ(area->GetGainItem()->GetValueText(), "72");
  // The rows take the pointer only while the image is live.
  EXPECT_FALSE(area->IsPointerTransparent(area->GetGainItem()));
  m.Freeze();
  Change(MView(), 2387);
  EXPECT_TRUE(area->IsPointerTransparent(area->GetGainItem()));
  EXPECT_TRUE(probe->IsPointerTransparent(probe->GetDepthItem()));
}

// In colour M the trace's colour values stand beside it: the caption names
// the colour kind, the scale is the pulse rate in kHz the front end's two
// words give, the wall filter in Hz follows from it, and the rows take the
// pointer only while the trace is live. Grey M has no such area.
TEST_F(TimeLineViewTest, ColourMRowsFollowTheTrace) {
  MakeM(2, 8.0f);
  EXPECT_EQ(MView()->GetColorMParaArea(), nullptr) << "grey M";
  HMImgParaRec rec = m.GetParaRec();
  rec.cGain = 12;
  rec.value2014 = 5000;
  rec.value2015 = 2048;
  rec.value1927 = 4;
  rec.wallFilterValue = 0.5f;
  std::snprintf(rec.cFreqText, sizeof rec.cFreqText, "%s", "2.5MHz");
  m.ApplyParaRec(rec);
  const auto colourKind = [&](int32_t kind) {
    HImgParaValue v{MARK_CHANGE_COLOR_M_KIND, 0, kind};
    m.SetDispParaValue(&v);
    Change(MView(), MARK_CHANGE_COLOR_M_KIND);
  };
  colourKind(1);
  HCMParaArea* area = MView()->GetColorMParaArea();
  ASSERT_NE(area, nullptr);
  ASSERT_NE(area->GetCaption(), nullptr);
  EXPECT_STREQ(area->GetCaption()->GetText(), "C");
  ASSERT_NE(area->GetScaleItem(), nullptr);
  EXPECT_EQ(area->GetScaleItem()->GetLabel(), "PRF");
  EXPECT_EQ(area->GetScaleItem()->GetUnit(), "k");
  EXPECT_EQ(area->GetScaleItem()->GetValueText(), "5.0") << "5000 x 2048 / 2048 Hz";
  EXPECT_EQ(area->GetWallFilterItem()->GetValueText(), "4") << "5000 x 0.5 / (4 x 128)";
  EXPECT_EQ(area->GetGainItem()->GetValueText(), "12");
  EXPECT_EQ(area->GetFrequencyItem()->GetValueText(), "2.5MHz");
  EXPECT_EQ(area->GetIPItem(), nullptr) << "the layout hides the processing row";

  // Each front-end word moves the scale and the wall filter with it.
  const struct {
    int32_t paraId, value;
    const char* scale;
    const char* wallFilter;
  } words[] = {{CMPARA_CHANGE_PRF_WORD, 10000, "10.0", "9"}, {CMPARA_CHANGE_PRF_DIVISOR, 4096, "5.0", "4"},
               {CMPARA_CHANGE_PRF_DIVISOR, 0, "0.0", "0"}};
  for (const auto& w : words) {
    HImgParaValue v{w.paraId, 0, w.value};
    m.SetParaValue(&v);
    Change(MView(), w.paraId);
    EXPECT_EQ(area->GetScaleItem()->GetValueText(), w.scale) << w.paraId << " " << w.value;
    EXPECT_EQ(area->GetWallFilterItem()->GetValueText(), w.wallFilter) << w.paraId << " " << w.value;
  }
  HImgParaValue gain{COLOUR_GAIN_MAIL_SHOWN, 0, 20};
  m.SetParaValue(&gain);
  Change(MView(), COLOUR_GAIN_MAIL_SHOWN);
  EXPECT_EQ(area->GetGainItem()->GetValueText(), "20");

  EXPECT_FALSE(area->IsPointerTransparent(area->GetGainItem()));
  m.Freeze();
  Change(MView(), HImgIds::kLiveChanged);
  for (const HImageParameterItem* row : {area->GetGainItem(), area->GetFrequencyItem(), area->GetWallFilterItem(),
                                         area->GetScaleItem()})
    EXPECT_TRUE(area->IsPointerTransparent(row));

  const struct {
    int32_t kind;
    const char* caption;
  } kinds[] = {{2, "P"}, {3, "TVI"}, {4, "TEI"}};
  for (const auto& k : kinds) {
    colourKind(k.kind);
    area = MView()->GetColorMParaArea();
    ASSERT_NE(area, nullptr) << k.kind;
    EXPECT_STREQ(area->GetCaption()->GetText(), k.caption);
  }
  colourKind(0);
  EXPECT_EQ(MView()->GetColorMParaArea(), nullptr) << "back to grey M";
}

TEST_F(TimeLineViewTest, MTgcCurveComesWithAPublishedValueWhereTheLayoutAllowsIt) {
  struct Row {
    bool allowed;
    uint16_t operation;
    bool curve;
  };
  const Row rows[] = {{true, 65, true}, {true, 0, false}, {false, 65, false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.allowed) + " op " + std::to_string(r.operation));
    MakeM(2, 8.0f, 0, r.allowed);
    // The levels the image starts with, then moved ones.
    const uint8_t levels[2][8] = {{}, {1}};
    for (const auto& l : levels) Change(MView(), 1897, r.operation, reinterpret_cast<intptr_t>(l));
    HSTCGraph* graph = MView()->GetTgcGraph();
    ASSERT_EQ(graph != nullptr, r.curve);
    if (graph) {
      EXPECT_EQ(graph->GetRect().left, 500);
      EXPECT_EQ(graph->GetRect().Height(), 480);
      HChildMessage close{HSTCGraph::kObjectId, HSTCGraph::kCloseMail, 0, 0, 0};
      MView()->OnChildMail(close);
      EXPECT_EQ(MView()->GetTgcGraph(), nullptr);
    }
    delete MView();
  }
}

TEST_F(TimeLineViewTest, PwVelocityAxisBaselineUnitAndLabels) {
  MakePw();
  ASSERT_NE(PwView(), nullptr);
  HPwImageAxis* axis = PwView()->GetAxis();
  ASSERT_NE(axis, nullptr);
  // 4 kHz at 2 MHz: +-77 cm/s, zero in the middle row of the strip.
  EXPECT_EQ(axis->GetBaselineY(), 200);
  ASSERT_NE(axis->GetBaseline(), nullptr);
  EXPECT_EQ(axis->GetBaseline()->GetPointCount(), 256);
  ASSERT_NE(axis->GetUnitText(), nullptr);
  EXPECT_GT(axis->GetUnitText()->GetPointCount(), 0);
  for (int32_t i = 0; i < axis->GetUnitText()->GetPointCount(); ++i)
    ASSERT_LT(axis->GetUnitText()->GetPoint(i).y, 200) << "the unit stands above the zero line";
  EXPECT_EQ(MajorValues(axis->GetValueAxis()), (std::vector<float>{-50, 0, 50}));
  EXPECT_TRUE(axis->GetValueAxis()->GetSpec().IsExcluded(200)) << "zero gets no label";
  EXPECT_EQ(axis->GetLabel(0)->GetValueText(), "77.0");
  EXPECT_EQ(axis->GetLabel(1)->GetValueText(), "10.0");
  EXPECT_EQ(axis->GetLabel(2)->GetValueText(), "-77.0");
  // Turned over, the ends and the outer labels swap.
  SetPwDisp(2294, 1);
  EXPECT_EQ(axis->GetValueAxis()->GetScale().firstPixel, 300);
  EXPECT_EQ(axis->GetBaselineY(), 200);
  Change(PwView(), 2292);
  EXPECT_EQ(axis->GetLabel(0)->GetValueText(), "-77.0");
  EXPECT_EQ(axis->GetLabel(2)->GetValueText(), "77.0");
  // The base line at the top: only flow away from the probe, zero at the top.
  SetPwDisp(2294, 0);
  SetPwDisp(2430, 8);
  Change(PwView(), 2292);
  EXPECT_EQ(axis->GetBaselineY(), 100);
  ASSERT_NE(axis->GetUnitText(), nullptr);
  for (int32_t i = 0; i < axis->GetUnitText()->GetPointCount(); ++i)
    ASSERT_GT(axis->GetUnitText()->GetPoint(i).y, 100) << "no room above: the unit goes below";
}

TEST_F(TimeLineViewTest, PwRowsFollowTheImage) {
  MakePw();
  HPwParaArea* area = PwView()->GetParaArea();
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(area->GetVelocityItem()->GetValueText(), "77.0");
  EXPECT_EQ(area->GetGateSizeItem()->GetValueText(), "2.0");
  EXPECT_EQ(std::string(area->GetCaption()->GetText()), "[PW]");
  EXPECT_FALSE(area->IsPointerTransparent(area->GetVelocityItem()));
  EXPECT_TRUE(area->IsPointerTransparent(area->GetGatePosItem())) << "the gate position is shown, not adjusted";
  SetPwDisp(2397, 1);
  area = PwView()->GetParaArea();
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(std::string(area->GetCaption()->GetText()), "[TVD]");

  const HValueItemLayout& item = PwView()->GetLayout().angleItem;
  struct Row {
    int32_t angle;
    const char* shown;
    bool warning;
  };
  const Row rows[] = {{-61, "-61", true}, {60, "60", false}, {61, "61", true}, {-60, "-60", false}, {0, "0", false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.angle);
    SetPwDisp(2264, r.angle);
    HImageParameterItem* angle = PwView()->GetAngleItem();
    ASSERT_NE(angle, nullptr);
    EXPECT_EQ(angle->GetValueText(), r.shown);
    EXPECT_EQ(angle->GetFontColor(), r.warning ? item.activeForeColor : item.foreColor);
  }
}

// The CW strip has the PW strip's axes and its own column; a new pulse rate
// (the CW scale's) widens the axis and shows in the column's PRF row.
TEST_F(TimeLineViewTest, CwAxisAndColumnFollowThePulseRate) {
  MakeCw();
  ASSERT_NE(CwView(), nullptr);
  HCwImageAxis* axis = CwView()->GetAxis();
  HCwParaArea* area = CwView()->GetParaArea();
  ASSERT_NE(axis, nullptr);
  ASSERT_NE(area, nullptr);
  EXPECT_STREQ(axis->GetClassName(), "HCwImageAxis");
  EXPECT_EQ(std::string(area->GetCaption()->GetText()), "CW");
  ASSERT_NE(area->GetPrfItem(), nullptr);
  EXPECT_EQ(area->GetPrfItem()->GetValueText(), "9.6");
  const float top = axis->GetValueAxis()->GetScale().startValue;
  EXPECT_NEAR(top, CwView()->GetCwProxy()->GetVelocityMax(), 0.01f);
  EXPECT_EQ(axis->GetBaselineY(), 200) << "zero in the middle row of the strip";

  HCwImgParaRec rec;
  rec.prf = 16000;
  rec.txFreq = 2e6f;
  rec.sweepSpeed = 2;
  cw.ApplyParaRec(rec);
  Change(CwView(), 1983);
  Change(CwView(), 2292);
  EXPECT_EQ(area->GetPrfItem()->GetValueText(), "16.0");
  EXPECT_NEAR(axis->GetValueAxis()->GetScale().startValue / top, 16000.0f / 9600.0f, 0.01f);
}

// The update button stands in for the panel's update key; a press from any
// other child does nothing.
TEST_F(TimeLineViewTest, PwUpdateButtonPostsTheUpdateKey) {
  MakePw();
  ASSERT_NE(PwView()->GetUpdateButton(), nullptr);
  HInputEvent event{};
  while (PopInputEvent(event)) {
  }
  HChildMessage other{kPwViewId + 1, WN_CLICK, 0, 0, 0};
  PwView()->OnChildMail(other);
  EXPECT_FALSE(PopInputEvent(event));
  HChildMessage press{HPwImageView::kUpdateButtonId, WN_CLICK, 0, 0, 0};
  PwView()->OnChildMail(press);
  ASSERT_TRUE(PopInputEvent(event));
  EXPECT_EQ(event.type, INPUT_FUNCTION);
  EXPECT_EQ(event.code, 0);
  EXPECT_EQ(event.value, 4);
  EXPECT_EQ(event.modifiers, 0);
  EXPECT_FALSE(PopInputEvent(event));
}

// The automatic calculation over the PW strip: the values of the marked
// cycle in the strip's velocity (+-77 cm/s over 256 bins), flow away from
// the probe below zero, nothing before a cycle is measured.
TEST(PwAutoCalcTexts, ValuesInTheStripsVelocity) {
  HSpecCycleMark m;
  m.measured = true;
  m.peak = 100;
  m.endDiastole = 20;
  m.mean = 50;
  m.pulsatility = 1.6;
  m.resistance = 0.8;
  m.lines = 80;
  m.linePeriod = 10;
  HSpecCycleMark away = m;
  away.side = 2;
  HSpecCycleMark none = m;
  none.measured = false;
  const struct {
    const char* name;
    HSpecCycleMark mark;
    float upper, lower;
    std::vector<std::string> rows;
  } cases[] = {
      {"towards", m, 77, -77, {"PS 60.2 cm/s", "ED 12.0 cm/s", "TAMAX 30.1 cm/s", "PI 1.60", "RI 0.80", "HR 75 bpm"}},
      {"away", away, 77, -77, {"PS -60.2 cm/s", "ED -12.0 cm/s", "TAMAX -30.1 cm/s", "PI 1.60", "RI 0.80", "HR 75 bpm"}},
      {"not measured", none, 77, -77, {}},
      {"no range", m, 0, 0, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(HSpecAutoCalcView::ValueTexts(c.mark, c.upper, c.lower), c.rows) << c.name;
}

// What the calculation draws through the image tool comes on the strip with
// the next idle tick: the cycle's two lines, its values, and the live
// marker on the followed trace at the sweep's column; switched off, all of
// it goes.
TEST_F(TimeLineViewTest, PwShowsTheAutomaticCalculationOverTheStrip) {
  HRealImgTool tool;
  HRealImgTool* const installed = HRealImgTool::GetInstance();
  HRealImgTool::Install(&tool);
  MakePw();
  HSpecAutoCalcView* show = PwView()->GetAutoCalcShow();
  ASSERT_NE(show, nullptr);
  EXPECT_EQ(show->GetMarkLines(), nullptr);
  EXPECT_TRUE(show->GetTexts().empty());
  HSpecCycleMark mark;
  mark.valid = mark.measured = true;
  mark.startColumn = 20;
  mark.endColumn = 100;
  mark.peak = 100;
  mark.lines = 80;
  mark.linePeriod = 10;
  tool.DrawCycleMark(4, mark);
  HSpecLiveMarker live;
  live.valid = true;
  live.column = 120;
  live.trace[0] = 228;  // 100 bins above the base line
  tool.DrawLiveMarker(4, live);
  PwView()->PublishMail(LOOP_MAIL_IDLE_TICKS, 0, 2);
  Settle();
  ASSERT_NE(show->GetMarkLines(), nullptr);
  EXPECT_EQ(show->GetMarkLines()->GetPointCount(), 2 * 201);
  EXPECT_EQ(show->GetMarkLines()->GetPoint(0).x, 520);
  EXPECT_EQ(show->GetMarkLines()->GetPoint(1).x, 600);
  ASSERT_FALSE(show->GetTexts().empty());
  EXPECT_EQ(show->GetTexts()[0], "PS 60.2 cm/s");
  ASSERT_NE(show->GetValues(), nullptr);
  EXPECT_GT(show->GetValues()->GetPointCount(), 0);
  ASSERT_NE(show->GetLiveMarker(), nullptr);
  // Zero at row 200, 200 rows for 256 bins: 100 bins up is row 122.
  EXPECT_EQ(show->GetLiveMarker()->GetPoint(0).y, 122);
  EXPECT_EQ(show->GetLiveMarker()->GetPoint(0).x, 620 - 3);
  // Turned over, the same flow stands as far below the zero line.
  SetPwDisp(2294, 1);
  tool.DrawLiveMarker(4, live);
  PwView()->PublishMail(LOOP_MAIL_IDLE_TICKS, 0, 2);
  Settle();
  ASSERT_NE(show->GetLiveMarker(), nullptr);
  EXPECT_EQ(show->GetLiveMarker()->GetPoint(0).y, 278);
  tool.StopAutoTrace(4);
  PwView()->PublishMail(LOOP_MAIL_IDLE_TICKS, 0, 2);
  Settle();
  EXPECT_EQ(show->GetMarkLines(), nullptr);
  EXPECT_EQ(show->GetValues(), nullptr);
  EXPECT_EQ(show->GetLiveMarker(), nullptr);
  HRealImgTool::Install(installed);
}

// The CW view shows the calculation of the CW strip, not the PW strip's,
// in the CW image's own velocity range, and the live marker where that
// strip's trace is.
TEST_F(TimeLineViewTest, CwShowsItsOwnAutomaticCalculationInItsScale) {
  HRealImgTool tool;
  HRealImgTool* const installed = HRealImgTool::GetInstance();
  HRealImgTool::Install(&tool);
  MakeCw();
  ASSERT_NE(CwView(), nullptr);
  HSpecAutoCalcView* show = CwView()->GetAutoCalcShow();
  ASSERT_NE(show, nullptr);
  EXPECT_EQ(show->GetStrip(), HSpecAutoCalcView::kCwStrip);
  const HCwImgQueryProxy* proxy = CwView()->GetCwProxy();
  ASSERT_NE(proxy, nullptr);
  const float upper = proxy->GetVelocityMax(), lower = proxy->GetVelocityMin();
  ASSERT_GT(upper - lower, 0);
  HSpecCycleMark pwMark;
  pwMark.valid = pwMark.measured = true;
  pwMark.startColumn = 10;
  pwMark.endColumn = 50;
  pwMark.peak = 40;
  pwMark.lines = 80;
  pwMark.linePeriod = 10;
  tool.DrawCycleMark(HSpecAutoCalcView::kPwStrip, pwMark);
  CwView()->PublishMail(LOOP_MAIL_IDLE_TICKS, 0, 2);
  Settle();
  EXPECT_EQ(show->GetMarkLines(), nullptr) << "the PW strip's mark";
  EXPECT_TRUE(show->GetTexts().empty());

  HSpecCycleMark mark = pwMark;
  mark.startColumn = 30;
  mark.endColumn = 110;
  mark.peak = 120;
  tool.DrawCycleMark(HSpecAutoCalcView::kCwStrip, mark);
  HSpecLiveMarker live;
  live.valid = true;
  live.column = 40;
  live.trace[0] = 228;
  tool.DrawLiveMarker(HSpecAutoCalcView::kCwStrip, live);
  CwView()->PublishMail(LOOP_MAIL_IDLE_TICKS, 0, 2);
  Settle();
  ASSERT_NE(show->GetMarkLines(), nullptr);
  EXPECT_EQ(show->GetMarkLines()->GetPoint(0).x, 530);
  EXPECT_EQ(show->GetMarkLines()->GetPoint(1).x, 610);
  EXPECT_EQ(show->GetTexts(), HSpecAutoCalcView::ValueTexts(mark, upper, lower));
  // 9.6 kHz at 2 MHz: about +-185 cm/s, so 120 bins are 173.3 cm/s, far past
  // what the PW strip's 4 kHz could show.
  ASSERT_FALSE(show->GetTexts().empty());
  EXPECT_EQ(show->GetTexts()[0], "PS 173.3 cm/s");
  ASSERT_NE(show->GetLiveMarker(), nullptr);
  EXPECT_EQ(show->GetLiveMarker()->GetPoint(0).y, 122);
  // Turned over, the marker stands as far below the zero line.
  HImgParaValue reverse{2294, 0, 1};
  cw.SetDispParaValue(&reverse);
  HMessage changed(nullptr, CwView()->GetImgId(), 2294, 65, 0);
  CwView()->OnMail(changed);
  Settle();
  ASSERT_NE(show->GetLiveMarker(), nullptr);
  EXPECT_EQ(show->GetLiveMarker()->GetPoint(0).y, 278);
  HRealImgTool::Install(installed);
}

}  // namespace
