// The scan zoom: its factor, the box's moves and sizes inside the field, the
// B state it keeps while on and gives back, the timer that applies a moved
// box once the moves pause, and the state record it hands over.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "ParaTestSupport.h"
#include "src/kernel/HInterrupt.h"
#include "zivudid/application/UltraSys/FeCalc/HFeParamFacade.h"
#include "zivudid/application/UltraSys/Para/HDepth.h"
#include "zivudid/application/UltraSys/Para/HScanZoom.h"
#include "zivudid/framework/commontool/HStopwatch.h"

namespace {

// A neighbouring parameter: holds a value per mail (op 4 sets, op 69 puts
// the first one back, op 7/6 switch), answers it, and logs every change.
class ValueHolder : public HObject {
 public:
  ValueHolder(int32_t id, std::map<int32_t, intptr_t> values, std::vector<std::string>* log)
      : HObject(nullptr, id), m_values(values), m_first(std::move(values)), m_log(log) {}
  void OnMail(HMessage& r) override {
    const uint8_t op = ParaOpOf(r);
    if (op == ParaOp::kSet || op == ParaOp::kReset || op == ParaOp::kOn || op == ParaOp::kOff) {
      m_values[r.mailId] = op == ParaOp::kSet ? r.data : op == ParaOp::kReset ? m_first[r.mailId] : op == ParaOp::kOn;
      m_log->push_back(std::to_string(GetObjectId()) + ":" + std::to_string(r.mailId) + " op " + std::to_string(op) +
                       " " + std::to_string(m_values[r.mailId]));
    }
    r.result = m_values[r.mailId];
  }
  intptr_t Value(int32_t mail) { return m_values[mail]; }

 private:
  std::map<int32_t, intptr_t> m_values, m_first;
  std::vector<std::string>* m_log;
};

// The depth: level 8 of a table 2..31 cm deep, 10 cm shown.
class FakeDepth : public HObject {
 public:
  FakeDepth() : HObject(nullptr, HDepth::kObjectId) {}
  void OnMail(HMessage& r) override {
    if (ParaOpOf(r) == ParaOp::kQueryAlt) {
      if (auto* out = reinterpret_cast<float*>(r.data)) *out = 10.0f;
      return;
    }
    r.result = 8;
  }
};

constexpr uint32_t Pack(int32_t first, int32_t last) { return static_cast<uint32_t>(last) << 16 | static_cast<uint32_t>(first); }
// The field: 128 lines in sixteenths.
constexpr int32_t kLastLine = 127 * 16;

class ScanZoomTest : public ::testing::Test {
 protected:
  ScanZoomTest() {
    InstallCommonTimer(&clock);
    InitTimers();
  }
  ~ScanZoomTest() override {
    StopAllTimers();
    InstallCommonTimer(nullptr);
    HFeParamFacade::EndZoomView();
  }
  void Pass(uint64_t us) {
    clock.Advance(us);
    ServiceTimers();
  }
  intptr_t Send(int32_t mail, uint8_t op, intptr_t data) { return SendParaMail(zoom, mail, op, data).result; }
  static intptr_t Step(int32_t dx, int32_t dy) {
    return static_cast<intptr_t>(static_cast<uint32_t>(static_cast<uint16_t>(dy)) << 16 | static_cast<uint16_t>(dx));
  }
  HManualCommonTimerImp clock;
  std::vector<std::string> log;
  FakePresetProxy preset;
  FakeDepth depth;
  ValueHolder shownLines{3610, {{24367, static_cast<intptr_t>(Pack(0, kLastLine))}}, &log};
  ValueHolder density{3594, {{24368, 1}}, &log};
  ValueHolder focus{3636, {{24486, 3}, {24405, 2}}, &log};
  ValueHolder bPoints{3657, {{24431, static_cast<intptr_t>(Pack(0, 479))}}, &log};
  ValueHolder mPoints{3683, {{24461, static_cast<intptr_t>(Pack(0, 479))}}, &log};
  ValueHolder mLine{3684, {{24366, 0}}, &log};
  // Same width in force, switched on its own mail.
  ValueHolder sameWidth{3606, {{24433, 1}, {24389, 1}}, &log};
  ChangeWatch parent;
  HScanZoom& zoom = *new HScanZoom(&parent);
};

TEST(ScanZoom, TheFactorIsTheDeepestLevelsScaleThatShowsTheBoxAtMostTwice) {
  // Depth levels k of (k + 2) cm: scale k + 2 in these units.
  float scales[30];
  for (int32_t k = 0; k < 30; ++k) scales[k] = static_cast<float>(k + 2);
  struct Case {
    const char* name;
    int32_t points;
    float level;
    float factor;
  };
  const Case cases[] = {
      {"half the points at 10 cm show as 5 cm", 240, 10.0f, 2.0f},
      {"a quarter is held at twice", 120, 10.0f, 2.0f},
      {"two thirds take the level that holds them", 320, 12.0f, 12.0f / 8.0f},
      {"the whole line is no zoom", 480, 10.0f, 1.0f},
      {"no points no zoom", 0, 10.0f, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FLOAT_EQ(HScanZoom::FactorOf(c.points, c.level, scales, 30), c.factor);
  }
}

TEST_F(ScanZoomTest, MovesAndResizesKeepTheBoxInsideTheField) {
  zoom.ResetToDefault();
  // The default box: the middle 60 % of the lines and of the points.
  const HScanZoom::Box start = zoom.GetBox();
  EXPECT_EQ(start.firstLine, 406);
  EXPECT_EQ(start.lastLine, 1625);
  EXPECT_EQ(start.firstPoint, 96);
  EXPECT_EQ(start.lastPoint, 384);
  struct Case {
    const char* name;
    int32_t mail, dx, dy;
    int32_t firstLine, lastLine, firstPoint, lastPoint;
  };
  // One step is one line (16) across, one point down.
  const Case cases[] = {
      {"a move right by ten lines", HScanZoom::kMoveMail, 10, 4, 566, 1785, 100, 388},
      {"a move past the last line stops there, the width kept", HScanZoom::kMoveMail, 100, 0, 813, kLastLine, 100, 388},
      {"a move past the last point stops there", HScanZoom::kMoveMail, 0, 200, 813, kLastLine, 191, 479},
      {"a wider box past the field is moved back inside it", HScanZoom::kResizeMail, 10, -20, 493, kLastLine, 211, 459},
      {"a resize that would turn the lines inside out is refused",
       HScanZoom::kResizeMail, -100, 0, 493, kLastLine, 211, 459},
      {"a box of fewer than a tenth of the points is widened", HScanZoom::kResizeMail, 0, -110, 493, kLastLine, 311,
       359},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Send(c.mail, 0, Step(c.dx, c.dy));
    const HScanZoom::Box& b = zoom.GetBox();
    EXPECT_EQ(b.firstLine, c.firstLine);
    EXPECT_EQ(b.lastLine, c.lastLine);
    EXPECT_EQ(b.firstPoint, c.firstPoint);
    EXPECT_EQ(b.lastPoint, c.lastPoint);
    EXPECT_EQ(static_cast<uint32_t>(Send(HScanZoom::kBoxLinesMail, 0, 0)), Pack(b.firstLine, b.lastLine));
    EXPECT_EQ(static_cast<uint32_t>(Send(HScanZoom::kBoxPointsMail, 0, 0)), Pack(b.firstPoint, b.lastPoint));
  }
  EXPECT_FALSE(zoom.IsTimerRunning()) << "moves while off apply nothing";
  EXPECT_FALSE(HFeParamFacade::GetZoomView().on);
}

TEST_F(ScanZoomTest, OnScansTheBoxAndKeepsTheBStateThatOffGivesBack) {
  zoom.ResetToDefault();
  log.clear();
  PublishTap offs(HScanZoom::kZoomOffMail);
  Send(HScanZoom::kMailId, ParaOp::kOn, 0);
  const HScanZoom::Box box = zoom.GetBox();
  EXPECT_TRUE(zoom.IsBStateSaved());
  // The lines shown are the box's, the points a picture of them filled
  // out; the M line moves into the box; same width goes off.
  EXPECT_EQ(static_cast<uint32_t>(shownLines.Value(24367)), box.Lines());
  const int32_t last = static_cast<int32_t>(static_cast<float>(box.lastPoint - box.firstPoint + 1) * zoom.GetFactor()) - 1;
  EXPECT_EQ(bPoints.Value(24431), static_cast<intptr_t>(last) << 16);
  EXPECT_EQ(mPoints.Value(24461), static_cast<intptr_t>(last) << 16);
  EXPECT_EQ(mLine.Value(24366), (box.firstLine + box.lastLine) / 2);
  EXPECT_EQ(sameWidth.Value(24389), 0);
  const HFeZoomView& view = HFeParamFacade::GetZoomView();
  EXPECT_TRUE(view.on);
  EXPECT_EQ(view.lines, box.Lines());
  EXPECT_EQ(view.boxPoints, box.Points());
  EXPECT_EQ(view.points, box.lastPoint - box.firstPoint + 1);
  // Start depth: 10 cm in tenths over 479 points, times the first point.
  EXPECT_FLOAT_EQ(zoom.GetStartDepth(), 100.0f / 479.0f * static_cast<float>(box.firstPoint));
  EXPECT_EQ(*reinterpret_cast<const float*>(Send(HScanZoom::kStartDepthMail, 0, 0)), zoom.GetStartDepth());

  // The user changes the focus while zoomed; off puts back what was kept.
  SendParaMail(focus, 24486, ParaOp::kSet, 7);
  Send(HScanZoom::kMailId, ParaOp::kOff, 0);
  EXPECT_FALSE(zoom.IsBStateSaved());
  EXPECT_FALSE(HFeParamFacade::GetZoomView().on);
  EXPECT_EQ(offs.seen.size(), 1u);
  EXPECT_EQ(focus.Value(24486), 3);
  EXPECT_EQ(focus.Value(24405), 2);
  EXPECT_EQ(static_cast<uint32_t>(shownLines.Value(24367)), Pack(0, kLastLine));
  EXPECT_EQ(bPoints.Value(24431), static_cast<intptr_t>(Pack(0, 479))) << "reset";
  EXPECT_EQ(mPoints.Value(24461), static_cast<intptr_t>(Pack(0, 479))) << "reset";
  EXPECT_EQ(sameWidth.Value(24389), 1) << "same width back on";
  EXPECT_FLOAT_EQ(zoom.GetFactor(), 1.0f);
}

TEST_F(ScanZoomTest, ThreeMovesWhileOnAreAppliedOnce300MsAfterTheLast) {
  zoom.ResetToDefault();
  Send(HScanZoom::kMailId, ParaOp::kOn, 0);
  const uint32_t applied = HFeParamFacade::GetZoomView().lines;
  PublishTap moved(HScanZoom::kBoxChangedMail);
  for (int32_t i = 0; i < 3; ++i) {
    Send(HScanZoom::kMoveMail, 0, Step(2, 0));
    Pass(100000);
  }
  EXPECT_EQ(moved.seen.size(), 3u);
  EXPECT_TRUE(zoom.IsTimerRunning());
  EXPECT_EQ(HFeParamFacade::GetZoomView().lines, applied) << "held while the moves go on";
  Pass(199000);
  EXPECT_EQ(HFeParamFacade::GetZoomView().lines, applied) << "299 ms after the last move";
  log.clear();
  Pass(1000);
  EXPECT_FALSE(zoom.IsTimerRunning());
  EXPECT_EQ(HFeParamFacade::GetZoomView().lines, zoom.GetBox().Lines());
  EXPECT_EQ(zoom.GetAppliedBox(), zoom.GetBox());
  EXPECT_EQ(zoom.GetBox().firstLine - static_cast<int16_t>(applied & 0xFFFF), 3 * 2 * 16);
  EXPECT_EQ(std::count(log.begin(), log.end(), "3610:24367 op 4 " + std::to_string(zoom.GetBox().Lines())), 1)
      << "the lines went out once";
  Pass(600000);
  EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& s) { return s.starts_with("3610:24367"); }), 1);
}

TEST_F(ScanZoomTest, TheStateRecordIsCopiedOutAndTakenOver) {
  zoom.ResetToDefault();
  HScanZoom::State out;
  EXPECT_EQ(Send(HScanZoom::kMailId, ParaOp::kValueList, reinterpret_cast<intptr_t>(&out)), 1);
  EXPECT_EQ(out.value, 0);
  EXPECT_EQ(out.box, zoom.GetBox());
  EXPECT_EQ(Send(HScanZoom::kMailId, ParaOp::kValueList, 0), 0) << "no record";
  Send(HScanZoom::kStateMail, 0, 0);
  EXPECT_FALSE(zoom.GetValue()) << "a null record is ignored";
  // A record that is on switches the zoom on with its box at once.
  HScanZoom::State given{1, 2.0f, 20.0f, {1200, 400, 300, 60}};
  Send(HScanZoom::kStateMail, 0, reinterpret_cast<intptr_t>(&given));
  EXPECT_TRUE(zoom.GetValue());
  EXPECT_EQ(zoom.GetBox(), given.box);
  EXPECT_EQ(HFeParamFacade::GetZoomView().lines, given.box.Lines());
  EXPECT_EQ(Send(HScanZoom::kMailId, ParaOp::kValueList, reinterpret_cast<intptr_t>(&out)), 1);
  EXPECT_EQ(out.value, 1);
  EXPECT_EQ(out.box, given.box);
}

}  // namespace
