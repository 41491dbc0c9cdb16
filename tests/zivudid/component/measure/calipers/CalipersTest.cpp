// The calipers on a 200 x 150 headless screen: drawers step through their
// states, the line ruler draws its marks and reports its length by the
// image's scale, the factory makes rulers only for the codes that have one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "src/kernel/HInputMails.h"
#include "src/kernel/HInputQueues.h"
#include "src/kernel/HObject.h"
#include "support/PolygonReference.h"
#include "support/RunProgram.h"
#include "zivudid/component/measure/calipers/HCrossCursor.h"
#include "zivudid/component/measure/calipers/HCrossDrawer.h"
#include "zivudid/component/measure/calipers/HCursorShapeSet.h"
#include "zivudid/component/measure/calipers/HDrawerDepth.h"
#include "zivudid/component/measure/calipers/HDrawerTrace.h"
#include "zivudid/component/measure/calipers/HEllipseDrawer.h"
#include "zivudid/component/measure/calipers/HRuler.h"
#include "zivudid/component/measure/calipers/HRulerCommand.h"
#include "zivudid/component/measure/calipers/HRulerFactory.h"
#include "zivudid/component/measure/calipers/HBasicControllerInterface.h"
#include "zivudid/component/measure/calipers/HTwoAnchorDrawer.h"
#include "zivudid/component/measure/presets/HMeasInterfaces.h"
#include "zivudid/framework/arch/HInputResManager.h"
#include "zivudid/framework/simulator/HPatternManager.h"
#include "zivudid/framework/simulator/HAbstractScreen.h"
#include "zivudid/framework/simulator/HBitPattern.h"
#include "zivudid/framework/simulator/HFrameDevice.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/widgets/HWidget.h"

namespace {

constexpr uint32_t kActive = 0x00ff00, kInactive = 0xffff00;

class FixedView : public HRulerView {
 public:
  HRect region{20, 10, 180, 140};
  float scale = 0.1f;
  float depth = 0.0f;
  int finished = 0;
  HRect GetImageRegion() override { return region; }
  float GetMmPerPixel() override { return scale; }
  float GetDepthFigure() override { return depth; }
  void OnRulerFinished(HRuler*) override { ++finished; }
};

class Listener : public HBasicControllerInterface {
 public:
  std::vector<std::vector<float>> values;
  int complete = 0;
  int resultSets = 0;
  std::vector<std::vector<HRulerValue>> previews;
  void OnRulerValues(const std::vector<float>& v) override { values.push_back(v); }
  void OnResults(const HMeasResultSet&) override { ++resultSets; }
  void OnRulerPreview(const std::vector<HRulerValue>& set) override { previews.push_back(set); }
  void OnRulerFinished() override { ++complete; }
};

class Calipers : public ::testing::Test {
 protected:
  Calipers() {
    ResetObjectIds();
    HLayoutInfoFile::Instance().SetValue("RULER_ACTIVE_RULER_COLOR", static_cast<int32_t>(kActive));
    HLayoutInfoFile::Instance().SetValue("RULER_INACTIVE_RULER_COLOR", static_cast<int32_t>(kInactive));
    root = new HObject(nullptr, 1);
    screen = new HAbstractScreen(root, SCREEN_OBJECT_ID, 0, 0, 200, 150);
    frame = new HFrameDevice(7);
    screen->AttachDevice(frame);
    new HMouseResManager(screen, screen);
    screen->Show();
    screen->Repaint();
  }
  ~Calipers() override {
    delete root;
    delete frame;
    KernelMailQueue().Clear();
    ResetObjectIds();
  }
  HRulerRequest Request(int32_t method) {
    HRulerRequest r;
    r.reference = 7;
    r.methodCode = method;
    r.listener = &listener;
    return r;
  }
  uint32_t Px(HPoint p) {
    screen->Repaint();
    return frame->GetPixel(p.x, p.y) & 0xFFFFFF;
  }
  HObject* root;
  HAbstractScreen* screen;
  HFrameDevice* frame;
  FixedView view;
  Listener listener;
};

// A drawer of n plain states that records what its handler hears.
class Recorder : public IShapeDrawerEventHandler {
 public:
  std::vector<std::string> events;
  void OnDrawerFinished() override { events.push_back("finished"); }
  void OnDrawerBackAtStart(bool beyond) override { events.push_back(beyond ? "beyond" : "at start"); }
  void OnShapeChanged() override { events.push_back("changed"); }
};

class Steps : public HShapeDrawer {
 public:
  // passThrough: state 1 passes the [Set] on to the state after it.
  Steps(IShapeDrawerEventHandler* h, HBitPtnGroup* g, int n, bool passThrough = false)
      : HShapeDrawer(h, g), m_n(n), m_pass(passThrough) {
    Build();
  }
  std::vector<int> sets;

 protected:
  class Step : public HShapeDrawerState {
   public:
    Step(Steps& owner, int index, bool pass) : m_owner(owner), m_index(index), m_pass(pass) {}
    void OnSet(HShapeDrawer& d, int32_t, int32_t) override {
      m_owner.sets.push_back(m_index);
      d.GoToState(Next());
    }
    void OnBack(HShapeDrawer& d, int32_t, int32_t) override { d.GoBackToState(Previous()); }
    bool IsPassThrough() const override { return m_pass; }

   private:
    Steps& m_owner;
    int m_index;
    bool m_pass;
  };
  void CreatePatterns() override { AllocCursorPatterns(1); }
  void CreateStates() override {
    for (int i = 0; i < m_n; ++i) AddState(new Step(*this, i, m_pass && i == 1));
  }

 private:
  int m_n;
  bool m_pass;
};

TEST_F(Calipers, StatesChainInCreationOrderAndTellTheOwnerWhereTheyEnd) {
  auto* group = new HBitPtnGroup(screen, -1, 0, 0, 200, 150);
  Recorder rec;
  Steps one(&rec, group, 1);
  EXPECT_EQ(one.FirstState(), one.LastState()) << "one state is first and last";
  one.Start();
  one.OnSetKey(5, 5);
  EXPECT_EQ(rec.events, std::vector<std::string>{"finished"}) << "its next (none) finishes the drawer";

  Steps nine(&rec, group, 9);
  EXPECT_EQ(nine.StateCount(), HShapeDrawer::kMaxStates) << "a ninth state is not taken";

  rec.events.clear();
  Steps three(&rec, group, 3);
  three.Start();
  three.OnSetKey(1, 1);
  three.OnBack(1, 1);
  EXPECT_EQ(rec.events, (std::vector<std::string>{"changed", "at start"})) << "back to the first state";
  three.OnBack(1, 1);
  EXPECT_EQ(rec.events.back(), "beyond") << "back out of the first state";
  EXPECT_EQ(three.CurrentState(), nullptr);
  three.OnSetKey(1, 1);  // no state: nothing happens
  EXPECT_EQ(three.sets, std::vector<int>{0});

  Steps passing(&rec, group, 4, true);
  passing.Start();
  passing.OnSet(2, 2);
  EXPECT_EQ(passing.sets, (std::vector<int>{0, 1})) << "the pass-through state takes the same point at once";
  passing.Start();
  passing.OnSetKey(2, 2);
  EXPECT_EQ(passing.sets, (std::vector<int>{0, 1, 0})) << "the [Set] key stops at each state";
}

TEST_F(Calipers, TheFixedMarkGrowsOnlyBeyondFifteenPixelsAndLabelsKeepInsideTheGroup) {
  auto* group = new HBitPtnGroup(screen, -1, 10, 10, 100, 60);
  Steps d(nullptr, group, 2);
  d.UpdateNearIndex(HPoint(50, 50), HPoint(65, 35), 0);
  EXPECT_EQ(d.GetDistanceIndex(), 0) << "15 pixels away is near";
  d.UpdateNearIndex(HPoint(50, 50), HPoint(50, 66), 0);
  EXPECT_EQ(d.GetDistanceIndex(), 1) << "16 pixels away is far";

  const HRect g(10, 10, 110, 70);
  struct Case {
    int x, y, lx, ly;
  } cases[] = {
      {10 + 19, 40, 19 + 14, 24},  // too near the left edge: right of the point
      {10 + 20, 40, 0, 24},        // just room on the left
      {60, 11, 30, 2},             // not above the group's top
      {60, 69, 30, 60 - 12},       // not below its bottom
  };
  for (const Case& c : cases) {
    const HPoint p = HShapeDrawer::LabelPosition(g, c.x, c.y);
    EXPECT_EQ(p.x, c.lx) << c.x << "," << c.y;
    EXPECT_EQ(p.y, c.ly) << c.x << "," << c.y;
  }
}

// Two [Set]s draw a line whose length by the scale is the value; the
// finished marks stay on the screen in the inactive colour.
TEST_F(Calipers, TheLineRulerMeasuresTheLineByTheImagesScaleAndLeavesItsMarksInactive) {
  std::unique_ptr<HRuler> ruler(CreateCaliperRuler(screen, &view, Request(1)));
  ASSERT_NE(ruler, nullptr);
  EXPECT_STREQ(ruler->GetClassName(), "HRulerLine");
  EXPECT_EQ(ruler->GetHelpText(), "[Set] Start point");
  ruler->MoveTo(40, 30);
  ruler->SetPoint(40, 30);
  EXPECT_TRUE(ruler->IsStarted());
  EXPECT_EQ(ruler->GetCursor(), HPoint(44, 34)) << "the cursor steps off the point just set";
  EXPECT_EQ(ruler->GetHelpText(), "[Set] End point;[Change] Switch");
  ruler->MoveTo(100, 110);
  ASSERT_FALSE(listener.values.empty()) << "values follow the moving end";
  EXPECT_FLOAT_EQ(listener.values.back()[0], std::hypot(60.0f, 80.0f) * 0.1f);
  EXPECT_EQ(Px(HPoint(40, 30)), kActive) << "the start mark";
  ruler->SetPoint(100, 110);
  ASSERT_TRUE(ruler->IsFinished());
  EXPECT_EQ(listener.complete, 1);
  EXPECT_EQ(view.finished, 1);
  EXPECT_FLOAT_EQ(listener.values.back()[0], 10.0f) << "a 60 by 80 pixel line at 0.1 mm";
  EXPECT_EQ(ruler->GetMarkColor(), kInactive);
  EXPECT_EQ(Px(HPoint(40, 30)), kInactive) << "start mark";
  EXPECT_EQ(Px(HPoint(100, 110)), kInactive) << "end mark";
  EXPECT_EQ(Px(HPoint(41, 31)), kInactive) << "the dotted line's first dot";
  EXPECT_NE(Px(HPoint(43, 34)), kInactive) << "then the gap of about 5 mm";
  const size_t reported = listener.values.size();
  ruler->MoveTo(120, 120);
  ruler->SetPoint(120, 120);
  EXPECT_EQ(listener.values.size(), reported) << "a finished ruler takes no input";
}

// A placement starts a new ruler on an earlier one's points: a point tool
// at the point with the pointer beside it, an ellipse drawn from the first
// point on to the second; a point off the ruler's image (its right and
// bottom edges are off) leaves the ruler waiting where it was.
TEST_F(Calipers, APlacementStartsTheRulerOnItsPointsOnlyOnTheImage) {
  const struct {
    int32_t method;
    std::shared_ptr<HRulerCommand> command;
    bool started;
    HPoint anchor, cursor;
  } cases[] = {
      {1, std::make_shared<HPointLocationCmd>(HPoint(40, 30)), true, {40, 30}, {45, 35}},
      {5, std::make_shared<HEllipseLocationCmd>(HPoint(60, 70), HPoint(140, 70)), true, {60, 70}, {140, 70}},
      {1, std::make_shared<HPointLocationCmd>(HPoint(180, 30)), false, {}, {}},
      {5, std::make_shared<HEllipseLocationCmd>(HPoint(60, 140), HPoint(140, 70)), false, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method);
    std::unique_ptr<HRuler> ruler(CreateCaliperRuler(screen, &view, Request(c.method)));
    ASSERT_NE(ruler, nullptr);
    ruler->MoveTo(100, 100);
    c.command->Apply(*ruler);
    EXPECT_EQ(ruler->IsStarted(), c.started);
    if (!c.started) {
      EXPECT_EQ(ruler->GetCursor(), HPoint(100, 100)) << "untouched";
      continue;
    }
    EXPECT_EQ(ruler->GetCursor(), c.cursor);
    if (c.method != 5) {
      HPoint points[1];
      ASSERT_EQ(ruler->DescribePoints(points, 1), 1);
      EXPECT_EQ(points[0], c.anchor);
      continue;
    }
    // Drawn on to its width, the ellipse is the one set by hand from the
    // same two points.
    std::unique_ptr<HRuler> byHand(CreateCaliperRuler(screen, &view, Request(5)));
    for (HPoint p : {HPoint(60, 70), HPoint(140, 70), HPoint(140, 50)}) {
      byHand->MoveTo(p.x, p.y);
      byHand->SetPoint(p.x, p.y);
      if (p == HPoint(60, 70)) continue;
      ruler->MoveTo(p.x, p.y);
      ruler->SetPoint(p.x, p.y);
    }
    ASSERT_TRUE(ruler->IsFinished());
    EXPECT_EQ(ruler->GetDrawer()->ShapePoints(0), byHand->GetDrawer()->ShapePoints(0));
  }
}

// An unlabelled second caliper draws with the diagonal cross: the trackball
// cursor is that style's mark, two sizes larger while the end is far from
// the start, and the start's mark one size larger meanwhile.
TEST_F(Calipers, TheCursorAndTheFixedMarkTakeTheCalipersStyleAndGrowAwayFromTheStart) {
  HRulerRequest start = Request(1);
  start.group = 2;
  start.label = "";
  std::unique_ptr<HRuler> ruler(CreateCaliperRuler(screen, &view, start));
  ASSERT_NE(ruler, nullptr);
  ASSERT_NE(ruler->GetDrawer()->GetCursorShapes(), nullptr);
  EXPECT_EQ(ruler->GetDrawer()->GetCursorShapes()->GetStyle(), 2);
  auto allActive = [&](int32_t row, int32_t column, HPoint at) {
    for (HPoint p : CursorShapePoints(GetCursorShapePattern(row, column), at))
      if (Px(p) != kActive) return false;
    return true;
  };
  ruler->MoveTo(40, 30);
  ruler->SetPoint(40, 30);
  ruler->MoveTo(80, 30);
  EXPECT_TRUE(allActive(2, 3, HPoint(80, 30))) << "far: the cursor two sizes larger";
  EXPECT_TRUE(allActive(2, 2, HPoint(40, 30))) << "far: the start's mark one size larger";
  ruler->MoveTo(50, 30);
  EXPECT_TRUE(allActive(2, 1, HPoint(50, 30))) << "near: the set's own size";
  EXPECT_NE(Px(HPoint(55, 35)), kActive) << "the larger cursor is gone";
  EXPECT_NE(Px(HPoint(44, 34)), kActive) << "the larger start mark is gone";
  EXPECT_TRUE(allActive(2, 1, HPoint(40, 30)));

  HRulerRequest labelled = Request(1);
  labelled.group = 2;
  labelled.label = "B";
  std::unique_ptr<HRuler> second(CreateCaliperRuler(screen, &view, labelled));
  EXPECT_EQ(second->GetDrawer()->GetCursorShapes()->GetStyle(), 1) << "a labelled caliper: the open plus";
}

// The presets' line option, as the option store answers it.
class LineOption : public HMeasPresetInfoAccessor {
 public:
  explicit LineOption(int32_t keep) : m_keep(keep) {}
  void GetExamReportTemplateId(int32_t, std::string&) override {}
  HReportTemplate* GetReportTemplate(const std::string&) override { return nullptr; }
  void GetReportTemplates(HReportTemplateList&) override {}
  bool SaveReportTemplates(const HReportTemplateList&) override { return false; }
  int32_t GetMeasOption(int32_t code) override { return code == 2 ? m_keep : 1; }

 private:
  int32_t m_keep;
};

// With the presets' line option off, a finished line or vertical distance
// leaves only its marks; on (or without presets) the dashed line stays. The
// profile line keeps its line whatever the option.
TEST_F(Calipers, TheFinishedLineStaysDrawnAsThePresetsLineOptionSays) {
  struct Case {
    int32_t method, option;
    bool kept;
  } cases[] = {{1, 1, true}, {1, 0, false}, {8, 1, true}, {8, 0, false}, {62, 0, true}, {1, -1, true}};
  for (const Case& c : cases) {
    if (c.option >= 0) GetMeasPresetInfoAccessorHolder().Set(new LineOption(c.option));
    std::unique_ptr<HRuler> ruler(CreateCaliperRuler(screen, &view, Request(c.method)));
    GetMeasPresetInfoAccessorHolder().DeleteHeld();
    ASSERT_NE(ruler, nullptr) << c.method;
    ruler->MoveTo(60, 40);
    ruler->SetPoint(60, 40);
    ruler->MoveTo(60, 100);
    EXPECT_FALSE(ruler->GetDrawer()->ShapePoints(0).empty()) << c.method << ": drawn while it moves";
    ruler->SetPoint(60, 100);
    ASSERT_TRUE(ruler->IsFinished()) << c.method;
    EXPECT_EQ(!ruler->GetDrawer()->ShapePoints(0).empty(), c.kept) << c.method << " option " << c.option;
    EXPECT_FALSE(ruler->GetDrawer()->CursorPoints(0).empty()) << "the marks stay";
  }
}

// The ellipse draws its two axes dotted inside the outline unless the
// measurement options turn them off; the outline stays either way.
TEST_F(Calipers, TheEllipsesAxesAreDrawnAsTheOptionsSay) {
  class AxesOption : public LineOption {
   public:
    explicit AxesOption(int32_t axes) : LineOption(1), m_axes(axes) {}
    int32_t GetMeasOption(int32_t code) override { return code == 3 ? m_axes : LineOption::GetMeasOption(code); }

   private:
    int32_t m_axes;
  };
  const struct {
    int32_t option;  // -1: no options
    bool axes;
  } cases[] = {{-1, true}, {1, true}, {0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.option);
    if (c.option >= 0) GetMeasPresetInfoAccessorHolder().Set(new AxesOption(c.option));
    std::unique_ptr<HRuler> ruler(CreateCaliperRuler(screen, &view, Request(5)));
    GetMeasPresetInfoAccessorHolder().DeleteHeld();
    ASSERT_STREQ(ruler->GetClassName(), "HRulerEllipse");
    for (HPoint p : {HPoint(60, 70), HPoint(140, 70)}) {
      ruler->MoveTo(p.x, p.y);
      ruler->SetPoint(p.x, p.y);
    }
    ruler->MoveTo(140, 50);
    ruler->SetPoint(140, 50);
    ASSERT_TRUE(ruler->IsFinished());
    EXPECT_FALSE(ruler->GetDrawer()->ShapePoints(0).empty()) << "the outline";
    EXPECT_EQ(!ruler->GetDrawer()->ShapePoints(1).empty(), c.axes) << "the fixed axis";
    EXPECT_EQ(!ruler->GetDrawer()->ShapePoints(2).empty(), c.axes) << "the axis across";
  }
}

// The [Change] key as it is published (mail 78): a ruler being drawn takes
// it, and it goes no further to the subscriber of before (the measurement
// manager); an idle or a finished ruler leaves it, for the step to be
// skipped.
class ChangeKeyWatcher : public HObject {
 public:
  ChangeKeyWatcher() : HObject(nullptr, HObject::AutoId{}) { SubscribeMail(WN_LEFT_RELEASE, ANY_SENDER); }
  void OnMail(HMessage& m) override { handled.push_back(IsHandled(m)); }
  std::vector<bool> handled;
};

TEST_F(Calipers, ThePublishedChangeKeyIsTakenOnlyWhileARulerIsDrawn) {
  ChangeKeyWatcher manager;
  std::unique_ptr<HRuler> ruler(CreateCaliperRuler(screen, &view, Request(29)));
  ASSERT_NE(ruler, nullptr);
  auto* drawer = static_cast<HTwoAnchorDrawer*>(ruler->GetDrawer());
  HObject key(nullptr, HObject::AutoId{});
  key.PublishMail(WN_LEFT_RELEASE, 0, 0);
  ruler->SetPoint(50, 50);
  ruler->MoveTo(90, 60);
  key.PublishMail(WN_LEFT_RELEASE, 0, 0);
  EXPECT_EQ(drawer->Line().Start(), HPoint(90, 60)) << "the ends switched";
  EXPECT_EQ(ruler->GetCursor(), HPoint(50, 50));
  ruler->SetPoint(70, 70);
  ASSERT_TRUE(ruler->IsFinished());
  key.PublishMail(WN_LEFT_RELEASE, 0, 0);
  EXPECT_EQ(manager.handled, (std::vector<bool>{false, false})) << "idle and finished, not drawn";
}

TEST_F(Calipers, ChangeSwapsTheEndsAndBackStepsOutToIdle) {
  std::unique_ptr<HRuler> ruler(CreateCaliperRuler(screen, &view, Request(29)));
  ASSERT_NE(ruler, nullptr);
  auto* drawer = static_cast<HTwoAnchorDrawer*>(ruler->GetDrawer());
  ruler->SetPoint(50, 50);
  ruler->MoveTo(90, 60);
  ruler->Change();
  EXPECT_EQ(drawer->Line().Start(), HPoint(90, 60));
  EXPECT_EQ(ruler->GetCursor(), HPoint(50, 50)) << "the cursor takes the other end";
  ruler->Change();
  EXPECT_EQ(drawer->Line().Start(), HPoint(50, 50)) << "twice: the first order again";
  ruler->Back();
  EXPECT_FALSE(ruler->IsStarted()) << "back at the start point: idle until a new first [Set]";
  EXPECT_TRUE(drawer->ShapePoints(0).empty()) << "the line is gone";
  EXPECT_EQ(drawer->CurrentState(), drawer->FirstState());
  ruler->SetPoint(30, 30);
  EXPECT_TRUE(ruler->IsStarted());
  EXPECT_EQ(drawer->Line().Start(), HPoint(30, 30)) << "a new start";
  EXPECT_EQ(listener.complete, 0);
}

// The controller hears each [Set] before the drawer, the start once with a
// blank result set, every report as a set of meanings, the step back out of
// the first point, and the end.
class LifeLog : public HBasicControllerInterface {
 public:
  std::vector<std::string> events;
  std::vector<float> lastSet;  // the values of the last reported set
  void OnRulerInput() override { events.push_back("input"); }
  void OnRulerStarted() override { events.push_back("started"); }
  void OnRulerBackAtStart() override { events.push_back("back"); }
  void OnResults(const HMeasResultSet& set) override {
    lastSet.clear();
    for (int32_t i = 0; i < set.GetResultCount(); ++i) {
      float v = 0;
      if (const HMeasResult* r = set.GetResultAt(i)) r->GetFloat(v);
      lastSet.push_back(v);
    }
    events.push_back(set.GetResultCount() == 0 ? "blank" : "results");
  }
  void OnRulerValues(const std::vector<float>&) override {}
  void OnRulerFinished() override { events.push_back("finished"); }
};

TEST_F(Calipers, TheControllerFollowsTheRulersInputStartStepBackAndEnd) {
  LifeLog log;
  HRulerRequest start = Request(1);
  start.listener = &log;
  std::unique_ptr<HRuler> ruler(CreateCaliperRuler(screen, &view, start));
  ASSERT_NE(ruler, nullptr);
  ruler->MoveTo(40, 30);
  EXPECT_TRUE(log.events.empty()) << "a move before the first [Set] starts nothing";
  HMeasResultSet again;
  again.AddResult(new HMeasResultFloat(7.5f, HMeasResult::MEANING_DISTANCE, 3002));
  ruler->ResendResults(again);
  EXPECT_TRUE(log.events.empty()) << "nothing to send again before it is finished";
  ruler->SetPoint(40, 30);
  ASSERT_GE(log.events.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(log.events.begin(), log.events.begin() + 3),
            (std::vector<std::string>{"input", "started", "blank"}));
  ruler->Back();
  EXPECT_EQ(log.events.back(), "back");
  EXPECT_FALSE(ruler->IsStarted());
  log.events.clear();
  ruler->SetPoint(40, 30);
  ruler->MoveTo(100, 110);
  ruler->SetPoint(100, 110);
  ASSERT_TRUE(ruler->IsFinished());
  EXPECT_EQ(log.events.front(), "input");
  EXPECT_EQ(log.events[1], "started") << "started again after the step back";
  EXPECT_EQ(std::count(log.events.begin(), log.events.end(), "input"), 2);
  EXPECT_EQ(log.events.back(), "finished");
  ASSERT_FALSE(log.lastSet.empty());
  EXPECT_FLOAT_EQ(log.lastSet.front(), 10.0f) << "the final set holds the 60 by 80 pixel line at 0.1 mm";
  // A chart's window asks the finished ruler to hand its set on again.
  ruler->ResendResults(again);
  EXPECT_EQ(log.events.back(), "results");
  EXPECT_EQ(log.lastSet, std::vector<float>{7.5f});
}

// A ruler tells its controller how it went when it is deleted; a ruler the
// layer keeps after its controller has gone calls nothing of it (the
// sanitizer build reports a call into the freed controller).
TEST_F(Calipers, ADeletedRulerTellsItsControllerOnlyWhileTheControllerLasts) {
  class Deletions : public LifeLog {
   public:
    explicit Deletions(std::vector<std::string>& out) : out(out) {}
    void OnRulerDeletedFinished() override { out.push_back("deleted finished"); }
    void OnRulerDeletedUnfinished() override { out.push_back("deleted unfinished"); }
    void OnResults(const HMeasResultSet&) override { out.push_back("results"); }
    std::vector<std::string>& out;
  };
  const struct {
    const char* name;
    int points;  // [Set]s before the ruler goes
    bool controllerGoesFirst;
    const char* last;  // what the controller hears last; null: nothing at all
    int trackball;     // the ruler's claim just before it is deleted
  } cases[] = {
      {"never started", 0, false, "deleted unfinished", 0},
      {"started", 1, false, "deleted unfinished", 2},
      {"finished", 2, false, "deleted finished", 0},
      {"finished, its controller gone", 2, true, nullptr, 0},
      {"started, its controller gone", 1, true, nullptr, 0},  // finished without it
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> heard;
    auto controller = std::make_unique<Deletions>(heard);
    HRulerRequest start = Request(1);
    start.listener = controller.get();
    std::unique_ptr<HRuler> ruler(CreateCaliperRuler(screen, &view, start));
    ASSERT_NE(ruler, nullptr);
    const HPoint at[] = {{40, 30}, {100, 110}};
    for (int i = 0; i < c.points; ++i) {
      ruler->MoveTo(at[i].x, at[i].y);
      ruler->SetPoint(at[i].x, at[i].y);
    }
    EXPECT_EQ(ruler->IsFinished(), c.points == 2);
    if (c.controllerGoesFirst) {
      controller.reset();
      heard.clear();
      EXPECT_EQ(ruler->Controller(), nullptr);
      HMeasResultSet again;
      again.AddResult(new HMeasResultFloat(7.5f, HMeasResult::MEANING_DISTANCE, 3002));
      ruler->ResendResults(again);
      ruler->MoveTo(60, 60);
      ruler->SetPoint(60, 60);
    }
    EXPECT_EQ(ruler->TrackballState(), c.trackball);
    HMouseResApplicant other(screen, MOUSE_MANAGER_ID);
    ruler.reset();
    other.Apply(false, false, 1, 1, false, nullptr, false, nullptr, 0);
    EXPECT_EQ(other.Query(RES_TAG_ANY), 2) << "the deleted ruler let the trackball go";
    other.Release(RES_TAG_ANY);
    if (c.last) {
      ASSERT_FALSE(heard.empty());
      EXPECT_EQ(heard.back(), c.last);
      EXPECT_EQ(std::count(heard.begin(), heard.end(), c.last), 1);
    } else {
      EXPECT_TRUE(heard.empty()) << heard.front();
    }
  }
}

// A ruler whose reports while drawn already hold its values sends no final
// set; one that measures what only the finished shape gives, or whose last
// [Set] changed a value, does.
TEST_F(Calipers, TheFinalSetIsSentOnlyWhenItHoldsWhatTheDrawingReportsDidNot) {
  const struct {
    const char* name;
    int32_t method;
    std::vector<int32_t> meanings;
    bool skips;
  } rules[] = {
      {"a line", 1, {15}, true},
      {"an ellipse's area and circumference", 5, {10, 9}, true},
      {"an ellipse asking all its method gives", 5, {}, false},  // a histogram too
      {"a grey profile asked", 62, {15, 16}, false},
      {"a histogram asked", 16, {12}, false},
      {"a grey level asked", 1, {13}, false},
      {"a volume asked", 39, {64}, false},
      {"the other volume", 39, {65}, false},
      {"a grey-level method", 58, {}, false},
      {"the last grey-level method", 61, {}, false},
      {"past the grey-level methods", 62, {15}, true},
      {"below them", 30, {10, 9}, true},
  };
  for (const auto& c : rules) {
    SCOPED_TRACE(c.name);
    HRulerRequest start = Request(c.method);
    start.meanings = c.meanings;
    start.meaningCount = static_cast<int16_t>(c.meanings.size());
    std::unique_ptr<HRuler> ruler(CreateCaliperRuler(screen, &view, start));
    ASSERT_NE(ruler, nullptr);
    EXPECT_EQ(ruler->SkipsFinalResults(), c.skips);
  }
  const struct {
    const char* name;
    HPoint end;       // where the last [Set] lands; the cursor is at (100, 110)
    size_t sets;      // result sets after the last move
    float distance;   // the value the controller holds at the end
  } ends[] = {
      {"on the reported point", {100, 110}, 0, 10.0f},
      {"off it", {160, 110}, 1, 0.1f * std::hypot(120.0f, 80.0f)},
  };
  for (const auto& c : ends) {
    SCOPED_TRACE(c.name);
    LifeLog log;
    HRulerRequest start = Request(1);
    start.listener = &log;
    std::unique_ptr<HRuler> ruler(CreateCaliperRuler(screen, &view, start));
    ruler->MoveTo(40, 30);
    ruler->SetPoint(40, 30);
    ruler->MoveTo(100, 110);
    log.events.clear();
    ruler->SetPoint(c.end.x, c.end.y);
    ASSERT_TRUE(ruler->IsFinished());
    EXPECT_EQ(static_cast<size_t>(std::count(log.events.begin(), log.events.end(), "results")), c.sets);
    ASSERT_FALSE(log.lastSet.empty());
    EXPECT_FLOAT_EQ(log.lastSet.front(), c.distance);
  }
}

// The measured line is dotted: two pixels drawn, then a gap of about 5 mm
// on an image less than 5 cm deep and 10 mm on a deeper one, by the
// image's scale; an image without a scale counts a pixel a millimetre.
TEST_F(Calipers, TheLinesDotsStandAboutFiveOrTenMillimetresApartByTheImagesDepth) {
  const struct {
    float depth, scale;
    int32_t gap;  // pixels skipped between dots
  } cases[] = {{4.5f, 0.2f, 24}, {12.0f, 0.2f, 49}, {5.0f, 0.25f, 39}, {4.9f, 0.25f, 19}, {0.0f, 0.0f, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.depth << " cm at " << c.scale << " mm");
    view.depth = c.depth;
    view.scale = c.scale;
    std::unique_ptr<HRuler> ruler(CreateCaliperRuler(screen, &view, Request(1)));
    ASSERT_NE(ruler, nullptr);
    ruler->MoveTo(25, 50);
    ruler->SetPoint(25, 50);
    ruler->MoveTo(175, 50);
    std::vector<int32_t> starts;  // where each dot begins along the line, off its end marks
    bool lit = false;
    for (int32_t x = 35; x < 165; ++x) {
      const bool on = Px(HPoint(x, 50)) == kActive;
      if (on && !lit) starts.push_back(x);
      lit = on;
    }
    ASSERT_GE(starts.size(), 2u);
    for (size_t i = 1; i < starts.size(); ++i) EXPECT_EQ(starts[i] - starts[i - 1], 2 + c.gap) << starts[i];
  }
}

// A drawer state may keep the cursor on the point once; the ruler's
// default comes back after that one [Set].
TEST_F(Calipers, TheCursorStaysOnAPointOnlyOnceWhenADrawerAsks) {
  std::unique_ptr<HRuler> ruler(CreateCaliperRuler(screen, &view, Request(29)));
  ASSERT_NE(ruler, nullptr);
  ruler->SetNudgeCursor(false);
  EXPECT_FALSE(ruler->ShouldNudgeCursor());
  EXPECT_TRUE(ruler->ShouldNudgeCursor()) << "the default again";
  ruler->SetNudgeCursor(false);
  ruler->MoveTo(50, 50);
  ruler->SetPoint(50, 50);
  EXPECT_EQ(ruler->GetCursor(), HPoint(50, 50));
}

// A touch sets a point without taking the trackball or moving the cursor,
// and on a spectrum only inside its spectral region.
TEST_F(Calipers, ATouchSetsAPointOnlyInsideTheSpectralRegionAndLeavesTheTrackball) {
  class Spectrum : public FixedView {
   public:
    bool IsInSpectralRegion(int32_t x) override { return x >= 60 && x < 180; }
  } spectrum;
  LifeLog log;
  HRulerRequest start = Request(1);
  start.listener = &log;
  std::unique_ptr<HRuler> ruler(CreateCaliperRuler(screen, &spectrum, start));
  ASSERT_NE(ruler, nullptr);
  ruler->SetPointFromPointer(40, 30);
  EXPECT_FALSE(ruler->IsStarted()) << "left of the spectral region";
  EXPECT_TRUE(log.events.empty());
  ruler->MoveTo(90, 30);
  ruler->SetPointFromPointer(90, 30);
  EXPECT_TRUE(ruler->IsStarted());
  EXPECT_EQ(ruler->TrackballState(), 0) << "the trackball is not taken";
  EXPECT_EQ(ruler->GetCursor(), HPoint(90, 30)) << "no step off the point";
  EXPECT_EQ(log.events.front(), "input");
}

TEST_F(Calipers, AnEmptyLineIsZeroAndAnImageWithoutScaleMeasuresZero) {
  view.scale = 0;
  std::unique_ptr<HRuler> ruler(CreateCaliperRuler(screen, &view, Request(64)));
  ASSERT_NE(ruler, nullptr);
  ruler->SetPoint(60, 60);
  ruler->SetPoint(60, 60);
  ASSERT_TRUE(ruler->IsFinished());
  ASSERT_FALSE(listener.values.empty());
  EXPECT_EQ(listener.values.back()[0], 0.0f);
}

TEST_F(Calipers, TheCursorStepsAwayFromAPointJustSetTowardsWhereThereIsRoom) {
  const HRect r(0, 0, 100, 80);
  struct Case {
    HPoint at, to;
  } cases[] = {
      {{50, 40}, {54, 44}},   // room below right
      {{97, 40}, {92, 45}},   // at the right edge: below left
      {{97, 77}, {92, 72}},   // in the bottom right corner: above left
      {{2, 77}, {7, 72}},     // in the bottom left corner: above right
      {{150, 90}, {94, 74}},  // a point outside is first clamped in
  };
  for (const Case& c : cases) EXPECT_EQ(HRuler::NudgedPosition(c.at, r), c.to) << c.at.x << "," << c.at.y;
}

// Two points fix the long axis, the trackball narrows the ellipse from a
// circle, [Set] confirms: 100 by 50 pixels at 0.1 mm.
TEST_F(Calipers, TheEllipseIsAFixedAxisAndAWidthConfirmed) {
  std::unique_ptr<HRuler> ruler(CreateCaliperRuler(screen, &view, Request(5)));
  ASSERT_NE(ruler, nullptr);
  EXPECT_STREQ(ruler->GetClassName(), "HRulerEllipse");
  auto* drawer = static_cast<HEllipseDrawer*>(ruler->GetDrawer());
  EXPECT_EQ(ruler->GetHelpText(), "[Set] Start point of fixed axis");
  EXPECT_EQ(drawer->GetCurrentShape(), nullptr) << "no ellipse before its first point";
  ruler->SetPoint(40, 70);
  EXPECT_EQ(drawer->GetCurrentShape(), &drawer->Ellipse());
  ruler->SetPoint(41, 71);
  EXPECT_EQ(drawer->CurrentState(), drawer->State(1)) << "an axis under 3 pixels is not taken";
  ruler->MoveTo(140, 70);
  EXPECT_EQ(drawer->Ellipse().Axis2().Length(), 100.0f) << "a circle while the end point moves";
  ruler->SetPoint(140, 70);
  EXPECT_EQ(ruler->GetHelpText(), "[Set] Confirm;[Change] Switch");
  EXPECT_EQ(ruler->GetCursor(), HPoint(140, 70)) << "no nudge: the cursor stays on the end point";
  ruler->MoveTo(140, 95);  // down narrows
  EXPECT_EQ(ruler->GetCursor(), HPoint(140, 70)) << "parked on the end point";
  EXPECT_EQ(drawer->Ellipse().Axis2().Length(), 50.0f);
  ruler->MoveTo(150, 70);  // right widens
  ruler->MoveTo(140, 80);  // and down narrows back
  EXPECT_EQ(drawer->Ellipse().Axis2().Length(), 50.0f);
  EXPECT_FALSE(drawer->ShapePoints(0).empty()) << "the outline is drawn";
  EXPECT_FALSE(drawer->ShapePoints(2).empty()) << "the width axis is drawn dotted";
  ruler->SetPoint(140, 70);
  ASSERT_TRUE(ruler->IsFinished());
  EXPECT_EQ(drawer->GetCurrentShape(), &drawer->Ellipse()) << "the finished state keeps it";
  ASSERT_EQ(listener.values.back().size(), 5u) << "Area, Circ, Axis1, Axis2, B-Hist";
  EXPECT_NEAR(listener.values.back()[0], 39.27f, 0.005f) << "mm2";
  EXPECT_NEAR(listener.values.back()[1], 24.84f, 0.005f) << "mm";
  EXPECT_FLOAT_EQ(listener.values.back()[2], 10.0f);
  EXPECT_FLOAT_EQ(listener.values.back()[3], 5.0f);
  EXPECT_TRUE(std::isnan(listener.values.back()[4])) << "no histogram asked of the view";
  EXPECT_EQ(Px(HPoint(40, 70)), kInactive);
}

// What the finished ellipse handed on stands in its result set, one result
// per meaning in its unit, tagged with the request's item; the histogram no
// one asked for has no result.
TEST_F(Calipers, TheEllipsesValuesGoThroughItsResultSet) {
  std::unique_ptr<HRuler> ruler(CreateCaliperRuler(screen, &view, Request(5)));
  ASSERT_NE(ruler, nullptr);
  EXPECT_EQ(ruler->GetResultSet().hasResults, 0);
  ruler->SetPoint(40, 70);
  ruler->MoveTo(140, 70);
  ruler->SetPoint(140, 70);
  ruler->MoveTo(140, 95);
  ruler->SetPoint(140, 70);
  ASSERT_TRUE(ruler->IsFinished());
  const HMeasResultSet& set = ruler->GetResultSet();
  EXPECT_EQ(set.ownerId, 7);
  EXPECT_EQ(set.hasResults, 1);
  EXPECT_EQ(set.GetResultCount(), 4);
  EXPECT_EQ(set.FindResult(12), nullptr);
  const int32_t meanings[] = {10, 9, 7, 8};  // the method's order
  ASSERT_EQ(listener.values.back().size(), 5u);
  for (size_t k = 0; k < std::size(meanings); ++k) {
    const HMeasResult* r = set.FindResult(meanings[k]);
    ASSERT_NE(r, nullptr) << meanings[k];
    float v = 0;
    r->GetFloat(v);
    EXPECT_FLOAT_EQ(v, listener.values.back()[k]) << meanings[k];
    EXPECT_EQ(r->unit, GetDefaultUnit(meanings[k])) << meanings[k];
  }
}

// The circumference is the quadratic-mean approximation; Python's complete
// elliptic integral gives the true perimeter, and the gap stays what that
// approximation is known to give for a 2:1 ellipse.
TEST(EllipseValues, AreaAndCircumferenceAgainstPython) {
  std::vector<HRulerValue> v;
  HRulerEllipse::EllipseValues(100, 50, 0.1f, v);
  auto get = [&](int32_t meaning) {
    for (const HRulerValue& r : v)
      if (r.meaning == meaning) return r.value;
    return NAN;
  };
  const ProgramResult py = RunProgram(
      {"/usr/bin/python3", "-c",
       "import math; from scipy.special import ellipe; a, b = 5.0, 2.5;"
       "print(repr(math.pi / 4 * 10 * 5), repr(math.pi * math.sqrt((10**2 + 5**2) / 2)),"
       " repr(4 * a * ellipe(1 - (b / a) ** 2)))"});
  ASSERT_EQ(py.status, 0) << py.out;
  double area = 0, circ = 0, perimeter = 0;
  ASSERT_EQ(std::sscanf(py.out.c_str(), "%lf %lf %lf", &area, &circ, &perimeter), 3) << py.out;
  EXPECT_NEAR(get(10), area, 1e-4);
  EXPECT_NEAR(get(9), circ, 1e-4);
  const double gap = (get(9) - perimeter) / perimeter;
  EXPECT_NEAR(gap, 0.0254, 0.001) << "the approximation lies about 2.5 % above the true perimeter " << perimeter;
  EXPECT_FLOAT_EQ(get(7), 10.0f);
  EXPECT_FLOAT_EQ(get(8), 5.0f);
}

// A closed trace drawn through the corners of a polygon and finished with
// [Set]: its area is the pixels it encloses, as skimage's polygon fill counts
// them (up to a part of the border pixels, which the outline counts with its
// horizontal runs), and its
// perimeter the sum of its sides, as Python adds them.
TEST_F(Calipers, TheClosedTraceMeasuresTheRegionItEncloses) {
  const std::vector<std::vector<HPoint>> polygons = {
      {{40, 30}, {120, 30}, {120, 100}, {40, 100}},
      {{50, 20}, {160, 60}, {70, 130}},
      {{30, 20}, {150, 20}, {150, 60}, {80, 60}, {80, 120}, {30, 120}},  // concave
  };
  for (const std::vector<HPoint>& corners : polygons) {
    std::unique_ptr<HRuler> ruler(CreateCaliperRuler(screen, &view, Request(6)));
    ASSERT_STREQ(ruler->GetClassName(), "HRulerTrace");
    auto* drawer = static_cast<HDrawerTrace*>(ruler->GetDrawer());
    EXPECT_TRUE(drawer->IsClosed()) << "area and circumference ask for a closed outline";
    EXPECT_EQ(ruler->GetHelpText(), "[Set] Start point");
    EXPECT_EQ(drawer->GetCurrentShape(), nullptr) << "no outline before its first point";
    ruler->MoveTo(corners[0].x, corners[0].y);
    ruler->SetPoint(corners[0].x, corners[0].y);
    EXPECT_EQ(drawer->GetCurrentShape(), &drawer->Trace());
    EXPECT_EQ(ruler->GetCursor(), corners[0]) << "the trace's first point is not nudged away";
    EXPECT_EQ(ruler->GetHelpText(), "[Set] Finish;[Knob] Cancel or redraw");
    for (const HPoint& c : corners) ruler->MoveTo(c.x, c.y);
    ruler->SetPoint(corners.back().x, corners.back().y);
    ASSERT_TRUE(ruler->IsFinished());
    EXPECT_EQ(drawer->Trace().GetLastPoint(), corners[0]) << "joined back to its start";
    const std::vector<float>& v = listener.values.back();
    ASSERT_EQ(v.size(), 4u) << "Area, Circ, Distance, B-Hist";

    const PolygonReference py = PythonPolygon(corners);
    ASSERT_TRUE(py.ok) << py.out;
    const int32_t pixels = py.pixels, perimeter = py.perimeter;
    const float s = view.scale;
    EXPECT_FLOAT_EQ(v[1], static_cast<float>(perimeter) * s) << "circumference";
    EXPECT_FLOAT_EQ(v[2], static_cast<float>(perimeter) * s) << "distance";
    const float area = v[0] / (s * s);
    EXPECT_NEAR(area, static_cast<float>(pixels), 0.3f * static_cast<float>(perimeter) + 2.0f)
        << py.out << " area in pixels " << area;
    EXPECT_TRUE(std::isnan(v[3])) << "no histogram asked of the view";
  }
}

// The drawer's own rules: an outline closes by itself only once it is 16
// pixels long; one point cannot be finished; the knob takes points back,
// drops the whole outline when it runs out, and draws again only what no
// new stroke has replaced; an outline asked only for its length stays open.
TEST_F(Calipers, TheTraceClosesNearItsStartAndTheKnobTakesItBack) {
  auto start = [&](std::vector<int32_t> meanings) {
    HRulerRequest r = Request(6);
    r.meanings = meanings;
    r.meaningCount = static_cast<int16_t>(meanings.size());
    std::unique_ptr<HRuler> ruler(CreateCaliperRuler(screen, &view, r));
    ruler->MoveTo(100, 70);
    ruler->SetPoint(100, 70);
    return ruler;
  };
  {
    auto ruler = start({});
    auto* d = static_cast<HDrawerTrace*>(ruler->GetDrawer());
    ruler->SetPoint(100, 70);
    EXPECT_FALSE(ruler->IsFinished()) << "[Set] on a single point does nothing";
    ruler->MoveTo(104, 70);
    ruler->MoveTo(101, 72);
    EXPECT_FALSE(ruler->IsFinished()) << "a short outline passes its start without closing";
    ruler->MoveTo(101, 90);
    ruler->MoveTo(120, 90);
    ruler->MoveTo(103, 73);
    EXPECT_TRUE(ruler->IsFinished()) << "16 pixels long and back within 6: closed and finished";
    EXPECT_EQ(d->Trace().GetLastPoint(), HPoint(100, 70));
  }
  {
    auto ruler = start({});
    auto* d = static_cast<HDrawerTrace*>(ruler->GetDrawer());
    for (HPoint p : {HPoint(130, 70), HPoint(130, 100), HPoint(150, 100)}) ruler->MoveTo(p.x, p.y);
    ASSERT_EQ(d->Trace().Count(), 4);
    d->OnKnob(-1);
    EXPECT_EQ(d->Trace().Count(), 3);
    EXPECT_EQ(ruler->GetCursor(), HPoint(130, 100)) << "the cursor follows the outline's end";
    d->OnKnob(1);
    EXPECT_EQ(d->Trace().GetLastPoint(), HPoint(150, 100)) << "drawn again";
    d->OnKnob(-1);
    ruler->MoveTo(140, 120);
    d->OnKnob(1);
    EXPECT_EQ(d->Trace().GetLastPoint(), HPoint(140, 120)) << "a new stroke leaves nothing to draw again";
    d->OnKnob(-5);
    EXPECT_EQ(d->Trace().Count(), 0) << "down past two points the outline goes";
    EXPECT_EQ(d->CurrentState(), d->FirstState());
    EXPECT_EQ(ruler->GetCursor(), HPoint(100, 70));
  }
  {
    auto ruler = start({15});
    auto* d = static_cast<HDrawerTrace*>(ruler->GetDrawer());
    EXPECT_FALSE(d->IsClosed());
    ruler->MoveTo(130, 70);
    ruler->MoveTo(130, 110);
    ruler->SetPoint(130, 110);
    ASSERT_TRUE(ruler->IsFinished());
    EXPECT_EQ(d->Trace().GetLastPoint(), HPoint(130, 110)) << "an open outline is not joined";
    EXPECT_FLOAT_EQ(listener.values.back()[2], 70 * view.scale) << "its length";
    EXPECT_TRUE(std::isnan(listener.values.back()[0])) << "no area asked";
  }
  {
    auto ruler = start({});
    auto* d = static_cast<HDrawerTrace*>(ruler->GetDrawer());
    int32_t moves = 0;
    for (int32_t x = 170; !ruler->IsFinished() && moves < 40; ++moves, x = x == 170 ? 30 : 170)
      ruler->MoveTo(x, 20 + moves);
    EXPECT_TRUE(ruler->IsFinished());
    EXPECT_GE(d->Trace().Perimeter(), HDrawerTrace::kLongestTrace) << "a 2000-pixel outline finishes";
  }
}

// Each point of a hand trace draws only its own segment, max(|dx|, |dy|)
// pixels, after those already drawn (and its end pixel); the knob erases
// just the last segment's pixels; a restored outline shows the same pixels.
TEST_F(Calipers, TheTraceDrawsAndErasesOnlyItsLastSegment) {
  std::unique_ptr<HRuler> ruler(CreateCaliperRuler(screen, &view, Request(6)));
  ASSERT_NE(ruler, nullptr);
  auto* d = static_cast<HDrawerTrace*>(ruler->GetDrawer());
  ruler->MoveTo(40, 40);
  ruler->SetPoint(40, 40);
  struct Step {
    HPoint to;
    size_t pixels;  // the pattern's count once the point is in
  } steps[] = {
      {{70, 40}, 31},   // level
      {{70, 80}, 71},   // upright
      {{100, 95}, 101}, // mostly across
      {{90, 120}, 126}, // mostly down, back to the left
  };
  std::vector<std::vector<HPoint>> drawn{d->ShapePoints(0)};
  for (const Step& s : steps) {
    ruler->MoveTo(s.to.x, s.to.y);
    const std::vector<HPoint> now = d->ShapePoints(0);
    EXPECT_EQ(now.size(), s.pixels) << s.to.x << "," << s.to.y;
    ASSERT_GE(now.size(), drawn.back().size());
    EXPECT_TRUE(std::equal(drawn.back().begin(), drawn.back().end(), now.begin())) << "what was drawn stays as it was";
    drawn.push_back(now);
  }
  const HPoint last = drawn[4][drawn[3].size() + 12], before = drawn[3][drawn[2].size() + 12];
  EXPECT_EQ(Px(last), kActive) << "the last segment";
  d->OnKnob(-1);
  EXPECT_EQ(d->ShapePoints(0), drawn[3]) << "only the last segment's pixels go";
  EXPECT_NE(Px(last), kActive);
  EXPECT_EQ(Px(before), kActive) << "the segment before stays on the screen";
  d->OnKnob(1);
  EXPECT_EQ(d->ShapePoints(0), drawn[4]) << "drawn again, the same pixels";

  const auto shapes = ruler->CreatePersistShapes();
  ASSERT_EQ(shapes.size(), 1u);
  std::unique_ptr<HRuler> restored(CreateCaliperRuler(screen, &view, Request(6)));
  restored->RestoreShapes({shapes[0].get()});
  // The stored outline is joined back to its start: its closing segment
  // follows.
  const std::vector<HPoint> again = static_cast<HDrawerTrace*>(restored->GetDrawer())->ShapePoints(0);
  ASSERT_EQ(again.size(), drawn[4].size() + 80) << "from (90, 120) back to (40, 40)";
  EXPECT_TRUE(std::equal(drawn[4].begin(), drawn[4].end(), again.begin()));
}

// The trace holds the knob only while its outline is drawn: the panel's
// turns then take points back and draw them again; before the first point
// and once finished the knob is not the trace's.
TEST_F(Calipers, TheTraceHoldsTheKnobOnlyWhileItsOutlineIsDrawn) {
  new HMultiEncResManager(screen, KNOB_MANAGER_ID);
  HObject panel;
  const auto knob = [&](int32_t steps) {
    panel.SendMail(KNOB_MANAGER_ID, INPUT_MAIL_KNOB_STEP, steps > 0 ? 2 : 3, std::abs(steps));
  };
  std::unique_ptr<HRuler> ruler(CreateCaliperRuler(screen, &view, Request(6)));
  ASSERT_NE(ruler, nullptr);
  auto* d = static_cast<HDrawerTrace*>(ruler->GetDrawer());
  EXPECT_FALSE(d->CurrentState()->HoldsEncoders()) << "before its first point";
  ruler->MoveTo(100, 70);
  ruler->SetPoint(100, 70);
  EXPECT_TRUE(d->CurrentState()->HoldsEncoders());
  for (HPoint p : {HPoint(130, 70), HPoint(130, 100), HPoint(150, 100)}) ruler->MoveTo(p.x, p.y);
  ASSERT_EQ(d->Trace().Count(), 4);
  knob(-1);
  EXPECT_EQ(d->Trace().Count(), 3) << "a turn back takes the last point";
  knob(1);
  EXPECT_EQ(d->Trace().GetLastPoint(), HPoint(150, 100)) << "and forward draws it again";
  ruler->SetPoint(150, 100);
  ASSERT_TRUE(ruler->IsFinished());
  const int32_t count = d->Trace().Count();
  knob(-1);
  EXPECT_EQ(d->Trace().Count(), count) << "the finished outline keeps its points";
  EXPECT_EQ(ruler->KnobState(), 0);
}

// The angle: a first line, then a second one; each [Set] of the first line
// leaves it drawn and hands the input to the second; the values follow both
// and the angle between them is whole degrees, rounded.
TEST_F(Calipers, TheAngleIsTwoLinesDrawnOneAfterTheOther) {
  std::unique_ptr<HRuler> ruler(CreateCaliperRuler(screen, &view, Request(2)));
  ASSERT_NE(ruler, nullptr);
  ASSERT_STREQ(ruler->GetClassName(), "HRulerBiLine");
  auto* biLine = static_cast<HRulerBiLine*>(ruler.get());
  auto* first = static_cast<HTwoAnchorDrawer*>(biLine->Drawer(0));
  auto* second = static_cast<HTwoAnchorDrawer*>(biLine->Drawer(1));
  ruler->MoveTo(40, 30);
  ruler->SetPoint(40, 30);
  ruler->MoveTo(100, 30);
  ruler->SetPoint(100, 30);
  EXPECT_FALSE(ruler->IsFinished()) << "the second line is still to draw";
  EXPECT_EQ(ruler->GetDrawer(), second);
  EXPECT_EQ(ruler->GetHelpText(), "[Set] Start point");
  ASSERT_FALSE(listener.values.empty());
  EXPECT_FLOAT_EQ(listener.values.back()[0], 6.0f);
  EXPECT_TRUE(std::isnan(listener.values.back()[1])) << "no second line yet";
  EXPECT_FALSE(first->ShapePoints(0).empty()) << "the first line stays drawn";

  EXPECT_FALSE(biLine->IsInProgress()) << "before the second line's first point";
  ruler->MoveTo(40, 30);
  ruler->SetPoint(40, 30);
  ruler->MoveTo(70, 70);
  EXPECT_TRUE(biLine->IsInProgress());
  EXPECT_FLOAT_EQ(listener.values.back()[1], 5.0f);
  EXPECT_EQ(listener.values.back()[2], 53.0f) << "atan(40/30) = 53.13 degrees";
  ruler->SetPoint(70, 70);
  ASSERT_TRUE(ruler->IsFinished());
  EXPECT_EQ(listener.complete, 1);
  EXPECT_EQ(view.finished, 1);
  EXPECT_EQ((std::vector<float>{6.0f, 5.0f, 53.0f}), listener.values.back());
  EXPECT_EQ(ruler->GetMarkColor(), kInactive);
  EXPECT_EQ(Px(HPoint(100, 30)), kInactive) << "the first line's end mark";
  EXPECT_EQ(Px(HPoint(70, 70)), kInactive) << "the second line's end mark";
  EXPECT_TRUE(biLine->IsShapeInside(HRect(30, 20, 110, 80)));
  EXPECT_FALSE(biLine->IsShapeInside(HRect(30, 20, 110, 60)));
}

// Backing out of the second line's first point returns to the first line's
// end point; [Change] twice on the second line goes to edit the first one.
TEST_F(Calipers, TheAngleGoesBackFromTheSecondLineToTheFirst) {
  std::unique_ptr<HRuler> ruler(CreateCaliperRuler(screen, &view, Request(2)));
  ASSERT_NE(ruler, nullptr);
  auto* biLine = static_cast<HRulerBiLine*>(ruler.get());
  HShapeDrawer* first = biLine->Drawer(0);
  HShapeDrawer* second = biLine->Drawer(1);
  ruler->SetPoint(40, 30);
  ruler->MoveTo(100, 30);
  ruler->SetPoint(100, 30);
  ASSERT_EQ(ruler->GetDrawer(), second);
  ruler->Back();
  EXPECT_EQ(ruler->GetDrawer(), first) << "back on the first line";
  EXPECT_EQ(ruler->GetCursor(), HPoint(100, 30)) << "at its end point";
  EXPECT_EQ(first->CurrentState(), first->State(1));
  EXPECT_TRUE(ruler->IsStarted());
  ruler->MoveTo(100, 60);
  ruler->SetPoint(100, 60);
  ASSERT_EQ(ruler->GetDrawer(), second) << "the first line's new end";
  EXPECT_FLOAT_EQ(listener.values.back()[0], std::hypot(60.0f, 30.0f) * 0.1f);

  ruler->SetPoint(40, 30);
  ruler->MoveTo(40, 90);
  ruler->Change();
  ruler->Change();
  EXPECT_EQ(biLine->Drawer(0), second) << "the lines changed places";
  EXPECT_EQ(biLine->Drawer(1), first);
  EXPECT_EQ(ruler->GetDrawer(), first) << "the first line is edited";
  EXPECT_EQ(ruler->GetCursor(), HPoint(100, 60));
  ruler->MoveTo(100, 30);
  ruler->SetPoint(100, 30);
  ASSERT_TRUE(ruler->IsFinished());
  EXPECT_EQ(listener.complete, 1);
  ruler->Back();
  EXPECT_TRUE(ruler->IsFinished()) << "a finished ruler takes no input";
}

// A view whose scan starts at the row y = 20 and covers the columns 40 to
// 159 of the image region: a point's depth counts from the skin line
// straight above it.
class SkinLineView : public FixedView {
 public:
  int32_t answers = 0;
  bool answering = true;
  int32_t kind = 0;
  int32_t GetViewKind() override { return kind; }
  int32_t QueryPointOnImage(HPoint* p) override {
    if (!answering) return -1;
    ++answers;
    const bool on = p->x >= 40 && p->x < 160 && p->y >= 20;
    *p = HPoint(p->x, 20);
    return on ? 1 : 0;
  }
};

// The depth follows the cursor before the first [Set], which ends it; off
// the scanned image it has no value; a view that cannot tell leaves the
// last answer and measures from the point itself.
TEST_F(Calipers, TheDepthFollowsTheCursorFromTheSkinLineAndSetEndsIt) {
  SkinLineView skin;
  std::unique_ptr<HRuler> ruler(CreateCaliperRuler(screen, &skin, Request(21)));
  ASSERT_NE(ruler, nullptr);
  ASSERT_STREQ(ruler->GetClassName(), "HRulerDepth");
  auto* drawer = static_cast<HDrawerDepth*>(ruler->GetDrawer());
  EXPECT_EQ(ruler->GetHelpText(), "Move cursor to decide the position to be measured");
  struct Step {
    HPoint to;
    float want;  // the value reported; off the image, none
  } steps[] = {
      {{60, 80}, 6.0f},                      // 60 pixels below the skin line
      {{150, 35}, 1.5f},
      {{30, 90}, HRulerDepth::kOffImage},    // left of the scan
      {{100, 120}, 10.0f},
  };
  for (const Step& s : steps) {
    ruler->MoveTo(s.to.x, s.to.y);
    ASSERT_FALSE(listener.values.empty()) << "shown before any [Set]";
    const float got = listener.values.back()[0];
    if (s.want == HRulerDepth::kOffImage) {
      EXPECT_TRUE(std::isnan(got)) << got;
      std::vector<HRulerValue> set;
      ruler->FillResults(set);
      ASSERT_EQ(set.size(), 1u);
      EXPECT_EQ(set[0].value, HRulerDepth::kOffImage);
      EXPECT_EQ(set[0].meaning, 31);
    } else {
      EXPECT_NEAR(got, s.want, 1e-4f) << s.to.x << "," << s.to.y;
    }
    EXPECT_EQ(drawer->DepthLine(), HLine(HPoint(s.to.x, 20), s.to));
  }
  EXPECT_FALSE(ruler->IsStarted());
  ruler->SetPoint(70, 50);
  ASSERT_TRUE(ruler->IsFinished()) << "one [Set] measures";
  EXPECT_EQ(listener.complete, 1);
  EXPECT_FLOAT_EQ(listener.values.back()[0], 3.0f);
  EXPECT_FALSE(drawer->CursorPoints(0).empty()) << "the mark at the point";
  EXPECT_EQ(Px(HPoint(70, 50)), kInactive);
  const int32_t asked = skin.answers;
  ruler->MoveTo(90, 90);
  EXPECT_EQ(skin.answers, asked) << "a finished depth takes no moves";

  // The record keeps both ends; drawn again it takes no input.
  auto shapes = ruler->CreatePersistShapes();
  ASSERT_EQ(shapes.size(), 1u);
  std::unique_ptr<HRuler> again(CreateCaliperRuler(screen, &skin, Request(21)));
  again->RestoreShapes({shapes[0].get()});
  EXPECT_EQ(static_cast<HDrawerDepth*>(again->GetDrawer())->DepthLine(), HLine(HPoint(70, 20), HPoint(70, 50)));
  EXPECT_TRUE(again->IsFinished());

  SkinLineView silent;
  silent.answering = false;
  std::unique_ptr<HRuler> blind(CreateCaliperRuler(screen, &silent, Request(21)));
  listener.values.clear();
  blind->MoveTo(60, 80);
  auto* blindDrawer = static_cast<HDrawerDepth*>(blind->GetDrawer());
  EXPECT_FALSE(blindDrawer->IsPointOnImage()) << "never told it is on the image";
  EXPECT_EQ(blindDrawer->DepthLine(), HLine(HPoint(60, 80), HPoint(60, 80)));
  ASSERT_FALSE(listener.values.empty());
  EXPECT_TRUE(std::isnan(listener.values.back()[0]));

  // Through the drawers' adapter the owner's answer stands as given: only
  // a yes puts the point on the image, even after an earlier yes.
  GetShapeDrawerInterfaceHolder().Set(new HShapeDrawerInterface);
  SkinLineView fading;
  std::unique_ptr<HRuler> adapted(CreateCaliperRuler(screen, &fading, Request(21)));
  auto* adaptedDrawer = static_cast<HDrawerDepth*>(adapted->GetDrawer());
  adapted->MoveTo(60, 80);
  EXPECT_TRUE(adaptedDrawer->IsPointOnImage());
  EXPECT_EQ(adaptedDrawer->DepthLine(), HLine(HPoint(60, 20), HPoint(60, 80))) << "the owner's rewritten point";
  fading.answering = false;
  adapted->MoveTo(70, 90);
  EXPECT_FALSE(adaptedDrawer->IsPointOnImage()) << "an owner that cannot tell gives no yes";
  EXPECT_EQ(adaptedDrawer->DepthLine(), HLine(HPoint(70, 90), HPoint(70, 90)));
  GetShapeDrawerInterfaceHolder().DeleteHeld();
}

// The two lines' values: lengths by the scale, then the angle when asked,
// else the ratio, and the difference as a share of the longer line.
// The cross: the first line with two [Set]s, then the second line across
// it, placed where it starts and slid longer or shorter; both lengths by the
// image's scale. The second line stays perpendicular whatever the first
// line's direction.
TEST_F(Calipers, TheCrossIsTwoPerpendicularLinesWhateverTheFirstLinesDirection) {
  struct Case {
    const char* name;
    HPoint a, b, second;
  };
  const Case cases[] = {
      {"horizontal", {40, 30}, {100, 30}, {80, 60}},  {"vertical", {60, 20}, {60, 100}, {90, 70}},
      {"45 degrees", {40, 40}, {90, 90}, {80, 50}},   {"steep", {50, 120}, {70, 30}, {80, 90}},
      {"shallow", {30, 60}, {150, 80}, {100, 95}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    listener.values.clear();
    std::unique_ptr<HRuler> ruler(CreateCaliperRuler(screen, &view, Request(15)));
    ASSERT_NE(ruler, nullptr);
    auto* cross = static_cast<HCrossDrawer*>(ruler->GetDrawer());
    auto* rc = static_cast<HRulerCross*>(ruler.get());
    EXPECT_EQ(ruler->GetHelpText(), "[Set] Start point of the first line");
    ruler->MoveTo(c.a.x, c.a.y);
    ruler->SetPoint(c.a.x, c.a.y);
    EXPECT_FALSE(cross->IsSecondLineStarted());
    ruler->MoveTo(c.b.x, c.b.y);
    ruler->SetPoint(c.b.x, c.b.y);
    EXPECT_TRUE(cross->IsSecondLineStarted());
    EXPECT_TRUE(rc->IsInProgress());
    EXPECT_EQ(ruler->GetHelpText(), "[Set] Start point of the second line;[Change] Switch");
    ruler->MoveTo(c.second.x, c.second.y);
    ruler->SetPoint(c.second.x, c.second.y);
    EXPECT_EQ(cross->GetLine(1)->Start(), c.second) << "the second line starts where [Set] put it";
    const float before = cross->GetLine(1)->Length();
    const HPoint at = ruler->GetCursor();
    EXPECT_EQ(at, cross->GetLine(1)->End()) << "the cursor waits on the second line's end";
    ruler->MoveTo(at.x + 3, at.y + 3);
    EXPECT_FLOAT_EQ(cross->GetLine(1)->Length(), before) << "equal steps across and down slide nothing";
    // Single steps one way, then the other: the line keeps its direction
    // through its rounding, and shrinks and grows a pixel a step.
    float lengths[2] = {};
    for (int way = 0; way < 2; ++way) {
      for (int step = 0; step < 5; ++step)
        ruler->MoveTo(ruler->GetCursor().x, ruler->GetCursor().y + (way == 0 ? 1 : -1));
      lengths[way] = cross->GetLine(1)->Length();
    }
    // On the pixel grid a diagonal step is up to the square root of two.
    EXPECT_GE(std::fabs(lengths[0] - before), 3.5f);
    EXPECT_LE(std::fabs(lengths[0] - before), 5.0f * std::sqrt(2.0f) + 0.5f);
    EXPECT_NEAR(lengths[1], before, 1.5f) << "back again";
    for (int step = 0; step < 5; ++step) ruler->MoveTo(ruler->GetCursor().x, ruler->GetCursor().y + 1);
    const HPoint end = ruler->GetCursor();
    ruler->SetPoint(end.x, end.y);
    ASSERT_TRUE(ruler->IsFinished());
    EXPECT_FALSE(rc->IsInProgress());
    EXPECT_EQ(listener.complete, 1);
    listener.complete = 0;

    const HLine first = *cross->GetLine(0), second = *cross->GetLine(1);
    EXPECT_EQ(first, HLine(c.a, c.b));
    const float ux = static_cast<float>(c.b.x - c.a.x), uy = static_cast<float>(c.b.y - c.a.y);
    const float vx = static_cast<float>(second.End().x - second.Start().x);
    const float vy = static_cast<float>(second.End().y - second.Start().y);
    EXPECT_LT(std::fabs(ux * vx + uy * vy) / (first.Length() * second.Length()), 0.04f) << "perpendicular";
    // The second line reaches across the first: its ends lie either side.
    const auto side = [&](HPoint p) { return ux * static_cast<float>(p.y - c.a.y) - uy * static_cast<float>(p.x - c.a.x); };
    EXPECT_LT(side(second.Start()) * side(second.End()), 0.0f);
    ASSERT_FALSE(listener.values.empty());
    EXPECT_EQ(listener.values.back(), (std::vector<float>{first.Length() * 0.1f, second.Length() * 0.1f}));
    EXPECT_EQ(Px(c.a), kInactive) << "the first line's start mark";
    EXPECT_TRUE(rc->IsShapeInside(view.region));
  }
}

// The first line ignores a move that stays near its start and a [Set] on it;
// back from the second line's start collapses it, and the cross measures the
// first line alone again.
TEST_F(Calipers, TheCrossKeepsItsFirstLineUntilItIsMeantAndBackDropsTheSecond) {
  std::unique_ptr<HRuler> ruler(CreateCaliperRuler(screen, &view, Request(15)));
  auto* cross = static_cast<HCrossDrawer*>(ruler->GetDrawer());
  ruler->MoveTo(40, 30);
  ruler->SetPoint(40, 30);
  ruler->MoveTo(44, 33);
  EXPECT_EQ(*cross->GetLine(0), HLine(HPoint(40, 30), HPoint(40, 30))) << "under 6 pixels from the start";
  ruler->SetPoint(40, 30);
  EXPECT_FALSE(cross->IsSecondLineStarted()) << "a [Set] on the start places nothing";
  ruler->MoveTo(100, 30);
  EXPECT_FLOAT_EQ(listener.values.back()[0], 6.0f);
  EXPECT_TRUE(std::isnan(listener.values.back()[1])) << "no second line yet";
  EXPECT_EQ(Px(HPoint(40, 36)), kActive) << "a solid tick across the start";
  ruler->SetPoint(100, 30);
  // Centred on the middle, as long as the first line where the image has
  // room: 20 pixels above the line, so 40 in all.
  EXPECT_EQ(*cross->GetLine(1), HLine(HPoint(74, 54), HPoint(74, 11))) << "after the cursor's step off the point";
  ruler->Back();
  EXPECT_FALSE(cross->IsSecondLineStarted());
  EXPECT_TRUE(cross->GetLine(1)->IsEmpty());
  EXPECT_TRUE(std::isnan(listener.values.back()[1]));
  EXPECT_EQ(ruler->GetCursor(), HPoint(100, 30)) << "back at the first line's end";
  ruler->Change();
  EXPECT_EQ(*cross->GetLine(0), HLine(HPoint(100, 30), HPoint(40, 30))) << "[Change] swaps the ends";
  EXPECT_EQ(ruler->GetCursor(), HPoint(40, 30));
  ruler->Back();
  EXPECT_FALSE(ruler->IsStarted()) << "back beyond the first point: the ruler waits for a new start";
}

// The area cross: the second line starts where the user puts it along the
// first (its foot neither off the first line nor at its ends) and runs
// through the foot as far again; the trackball lengthens it along itself but
// never short of the first line. The ellipse on the two lines gives the
// circumference and the pixels inside by the image's scale.
TEST_F(Calipers, TheAreaCrossKeepsItsSecondLineAcrossTheFirstAndMeasuresItsEllipse) {
  std::unique_ptr<HRuler> ruler(CreateCaliperRuler(screen, &view, Request(16)));
  ASSERT_NE(ruler, nullptr);
  auto* cross = static_cast<HAreaCrossDrawer*>(ruler->GetDrawer());
  ruler->MoveTo(40, 70);
  ruler->SetPoint(40, 70);
  ruler->MoveTo(120, 70);
  ruler->SetPoint(120, 70);
  ASSERT_TRUE(cross->IsSecondLineStarted());
  EXPECT_EQ(ruler->GetHelpText(), "[Set] Start point of the second line;[Change] Switch");
  EXPECT_EQ(cross->GetLine(1)->Start().x, cross->GetLine(1)->End().x) << "across the horizontal first line";
  // The cursor's step off the point already moves the second line's start.
  EXPECT_EQ(cross->GetLine(1)->Length(), 2.0f * static_cast<float>(cross->GetLine(1)->Start().y - 70));
  EXPECT_EQ(cross->GetAreaEllipse().Axis2(), *cross->GetLine(1));

  ruler->MoveTo(60, 90);
  EXPECT_EQ(*cross->GetLine(1), HLine(HPoint(60, 90), HPoint(60, 50))) << "through the foot as far again";
  for (HPoint refused : {HPoint(41, 95), HPoint(130, 80), HPoint(118, 60)}) {
    SCOPED_TRACE(testing::Message() << refused.x << "," << refused.y);
    ruler->MoveTo(refused.x, refused.y);
    EXPECT_EQ(*cross->GetLine(1), HLine(HPoint(60, 90), HPoint(60, 50)));
    EXPECT_EQ(ruler->GetCursor(), HPoint(60, 90)) << "the cursor goes back to the line's start";
  }
  ruler->SetPoint(60, 90);
  EXPECT_EQ(ruler->GetHelpText(), "[Set] End point of the second line;[Change] Switch");
  // Up along the line lengthens it; far down stops it on the first line.
  HPoint at = ruler->GetCursor();
  ruler->MoveTo(at.x, at.y - 5);
  EXPECT_EQ(cross->GetLine(1)->End(), HPoint(60, 45));
  at = ruler->GetCursor();
  ruler->MoveTo(at.x, at.y + 30);
  EXPECT_EQ(cross->GetLine(1)->End(), HPoint(60, 70)) << "never short of the first line";
  at = ruler->GetCursor();
  ruler->MoveTo(at.x + 4, at.y);
  EXPECT_EQ(cross->GetLine(1)->End(), HPoint(60, 70)) << "motion across a vertical line moves nothing";
  ruler->MoveTo(at.x + 4, at.y - 10);
  EXPECT_EQ(cross->GetLine(1)->End(), HPoint(60, 60));
  ruler->SetPoint(ruler->GetCursor().x, ruler->GetCursor().y);
  ASSERT_TRUE(ruler->IsFinished());

  // The quarters of the ellipse: 60 and 20 along the first line from the
  // cross at (60, 70), 10 and 20 across it.
  const double pi = 3.141592653589793;
  const double area = pi / 4 * (60 * 10 + 20 * 10 + 20 * 20 + 60 * 20);
  const double circ = pi / 4 * (std::sqrt(2.0 * (20 * 20 + 20 * 20)) + std::sqrt(2.0 * (20 * 20 + 60 * 60)) +
                                std::sqrt(2.0 * (60 * 60 + 10 * 10)) + std::sqrt(2.0 * (10 * 10 + 20 * 20)));
  ASSERT_FALSE(listener.values.empty());
  const std::vector<float>& v = listener.values.back();
  ASSERT_GE(v.size(), 4u);
  EXPECT_NEAR(v[0], std::trunc(circ) * 0.1, 1e-4) << "Circ";
  // The outline's own pixels count as inside: about half the circumference
  // more than the smooth ellipse's area.
  EXPECT_GE(v[1], area * 0.01) << "Area, by the pixels inside";
  EXPECT_LE(v[1], (area + circ / 2 + 5) * 0.01) << "Area, by the pixels inside";
  EXPECT_FLOAT_EQ(v[2], 8.0f) << "Dist1";
  EXPECT_FLOAT_EQ(v[3], 3.0f) << "Dist2";

  // The image file keeps both lines; a ruler made again from it draws them.
  std::unique_ptr<HShapePersistObject> kept = cross->CreatePersistShape();
  std::unique_ptr<HRuler> again(CreateCaliperRuler(screen, &view, Request(16)));
  again->GetDrawer()->RestoreShape(*kept);
  auto* restored = static_cast<HAreaCrossDrawer*>(again->GetDrawer());
  EXPECT_EQ(*restored->GetLine(0), HLine(HPoint(40, 70), HPoint(120, 70)));
  EXPECT_EQ(*restored->GetLine(1), HLine(HPoint(60, 90), HPoint(60, 60)));
}

TEST(CrossShapes, TheEllipsesRoomTowardsTheNearerEdgesAndMotionAlongALine) {
  const HRect r{20, 10, 180, 140};
  EXPECT_EQ(CrossGeometry::MaxEllipseSemiAxis(r, HPoint(40, 70), HPoint(120, 70)), 60) << "horizontal: to the top";
  EXPECT_EQ(CrossGeometry::MaxEllipseSemiAxis(r, HPoint(150, 20), HPoint(150, 120)), 30) << "vertical: to the right";
  // At 45 degrees with the half axis a = 5·√2: the room X = Y = 10·√2 to
  // the top left edges leaves √(200 − 50) = 12; from the middle towards the
  // bottom right, √(8450 − 200) = 90 below (the right edge would allow 112).
  EXPECT_EQ(CrossGeometry::MaxEllipseSemiAxis(r, HPoint(25, 15), HPoint(35, 25)), 12);
  EXPECT_EQ(CrossGeometry::MaxEllipseSemiAxis(r, HPoint(90, 65), HPoint(110, 85)), 90);
  EXPECT_EQ(CrossGeometry::MaxEllipseSemiAxis(HRect{0, 0, 2000, 2000}, HPoint(990, 990), HPoint(1010, 1010)), 300)
      << "capped";
  const HLine right(HPoint(0, 0), HPoint(10, 2)), left(HPoint(10, 0), HPoint(0, 2)), up(HPoint(0, 10), HPoint(1, 0));
  EXPECT_EQ(CrossGeometry::MotionAlongLine(right, HPoint(5, 5), HPoint(8, 1)), 3);
  EXPECT_EQ(CrossGeometry::MotionAlongLine(left, HPoint(5, 5), HPoint(8, 1)), -3);
  EXPECT_EQ(CrossGeometry::MotionAlongLine(up, HPoint(5, 5), HPoint(8, 1)), 4);
}

TEST(BiLineValues, LengthsAngleRatioAndDifference) {
  const HLine l30(HPoint(0, 0), HPoint(30, 0)), l20(HPoint(0, 0), HPoint(0, 20)), dot(HPoint(5, 5), HPoint(5, 5));
  const HLine l20diag(HPoint(10, 10), HPoint(22, 26));  // 20 px at atan(16/12)
  struct Case {
    const HLine* l1;
    const HLine* l2;
    std::vector<int32_t> asked;
    std::vector<HRulerValue> want;
  } cases[] = {
      {&l30, &l20, {0, 1, 4}, {{0, 3002, 3.0f}, {1, 3002, 2.0f}, {4, 12000, 90.0f}}},
      {&l30, &l20diag, {4}, {{4, 12000, 53.0f}}},
      {&l30, &l20, {0, 1, 5}, {{0, 3002, 3.0f}, {1, 3002, 2.0f}, {5, 13000, 1.5f}}},
      {&l30, &l20, {4, 5}, {{4, 12000, 90.0f}}},  // the angle wins over the ratio
      {&l30, &l20, {6}, {{6, 14000, 100.0f / 3.0f}}},
      {&l30, &dot, {5}, {{5, 13000, HRuler::kNoValue}}},
      {&l30, nullptr, {0, 1, 4}, {{0, 3002, 3.0f}}},
      {nullptr, &l20, {0, 1, 4}, {}},
  };
  for (const Case& c : cases) {
    std::vector<HRulerValue> got;
    HRulerBiLine::BiLineValues(c.l1, c.l2, 0.1f, [&](int32_t m) {
      return std::find(c.asked.begin(), c.asked.end(), m) != c.asked.end();
    }, got);
    ASSERT_EQ(got.size(), c.want.size()) << &c - cases;
    for (size_t k = 0; k < got.size(); ++k) {
      EXPECT_EQ(got[k].meaning, c.want[k].meaning) << &c - cases;
      EXPECT_EQ(got[k].unit, c.want[k].unit) << &c - cases;
      EXPECT_NEAR(got[k].value, c.want[k].value, 1e-4f * std::fabs(c.want[k].value)) << &c - cases;
    }
  }
}

TEST(RulerFactory, CodesGiveTheirRulerClassOrNone) {
  for (int32_t code = -1; code <= 300; ++code) {
    const char* name = RulerClassForCode(code);
    const char* expected = code == 1 || code == 29 || code == 64 ? "HRulerLine"
                           : code == 5                           ? "HRulerEllipse"
                           : code == 6                           ? "HRulerTrace"
                           : code >= 2 && code <= 4              ? "HRulerBiLine"
                           : code == 21                          ? "HRulerDepth"
                           : code == 15                          ? "HRulerCrossDist"
                           : code == 16                          ? "HRulerCrossArea"
                           : code == 18                          ? "HRulerVelo"
                           : code == 20                          ? "HRulerVeloC"
                           : code == 19                          ? "HRulerAcceleration"
                           : code == 32                          ? "HRulerPWTrace"
                           : code == 33                          ? "HRulerSplinePW"
                           : code == 10                          ? "HRulerSlope"
                           : code == 8                           ? "HRulerDistance"
                           : code == 34                          ? "HRulerAutoPWMark"
                           : code == 35                          ? "HRulerMRIntegral"
                           : code == 36                          ? "HRulerMVDct"
                           : code == 37                          ? "HRulerMVPht"
                           : code == 9 || code == 11 || code == 87 ? "HRulerTime"
                           : code == 24 || code == 43            ? "HRulerRI"
                           : code == 25                          ? "HRulerHR"
                           : code == 26                          ? "HRulerBody"
                           : code == 22                          ? "HRulerLMP"
                           : code == 23                          ? "HRulerBBT"
                           : code == 27                          ? "HRulerPSA"
                           : code == 28                          ? "HRulerRAP"
                           : code == 39                          ? "HRulerLVSimpsonTrace"
                           : code == 40                          ? "HRulerLVSimpsonSpline"
                           : code == 88                          ? "HECGHRRuler"
                           : code == 81                          ? "HPISARuler"
                           : code == 17                          ? "HRulerIMT"
                           : code == 14                          ? "HRulerJoint"
                           : code == 77                          ? "HRulerShortAxisAutoDetection"
                           : code == 73                          ? "HRulerDiaVasTrace"
                           : code == 74                          ? "HRulerSyVasTrace"
                           : code == 71                          ? "HRulerDiaEndocardiumTrace"
                           : code == 72                          ? "HRulerSyEndocardiumTrace"
                           : code == 75                          ? "HRulerDiaEndocardiumTrace_tripoints"
                           : code == 76                          ? "HRulerSyEndocardiumTrace_tripoints"
                           : code == 59                          ? "HRulerHistEllipse"
                           : code == 58                          ? "HRulerHistTrace"
                           : code == 62                          ? "HRulerProfileLine"
                           : code == 12 || code == 13            ? "HRulerParallel"
                           : code == 7                           ? "HRulerRectangle"
                           : code == 61                          ? "HRulerHistRectangle"
                           : code == 90                          ? "HRulerSpall"  // "Dist(B)" too, but not a line
                           : code == 30                          ? "HRulerSpline"
                           : code == 31                          ? "HRulerSplineL"
                           : code == 60                          ? "HRulerHistSpline"
                           : code == 83                          ? "HRulerFoldLine"
                           : code == 82                          ? "HIMTRuler"
                                                                 : nullptr;
    if (expected)
      EXPECT_STREQ(name, expected) << code;
    else
      EXPECT_EQ(name, nullptr) << code << " " << (name ? name : "");
  }
}

TEST(CrossCursor, AnglesWrapAndRaysEndOnTheBorder) {
  const HRect r(0, 0, 100, 80);
  HCrossCursor cross(r);
  for (auto [in, out] : {std::pair{-90, 270}, {725, 5}, {360, 0}, {-1, 359}}) {
    cross.SetAngle(in);
    EXPECT_EQ(cross.GetAngle(), out) << in;
  }
  EXPECT_EQ(HCrossCursor::BorderPoint(HPoint(50, 40), 0, r), HPoint(99, 40));
  EXPECT_EQ(HCrossCursor::BorderPoint(HPoint(50, 40), 90, r), HPoint(50, 79));
  EXPECT_EQ(HCrossCursor::BorderPoint(HPoint(50, 40), 180, r), HPoint(0, 40));
  EXPECT_EQ(HCrossCursor::BorderPoint(HPoint(50, 40), 270, r), HPoint(50, 0));
  const HPoint diag = HCrossCursor::BorderPoint(HPoint(50, 40), 45, r);
  EXPECT_EQ(diag.y, 79) << "a 45 degree ray from the middle meets the bottom first";
  // Angle and centre at once: the lines as the two set one after the other.
  HCrossCursor both(r), apart(r);
  both.SetAngleAndCentre(-90, 30, 20);
  apart.SetCentre(30, 20);
  apart.SetAngle(-90);
  EXPECT_EQ(both.GetAngle(), 270);
  EXPECT_EQ(both.GetCentre(), HPoint(30, 20));
  EXPECT_EQ(both.GetFirstLine().Start(), apart.GetFirstLine().Start());
  EXPECT_EQ(both.GetSecondLine().End(), apart.GetSecondLine().End());
}

TEST(CrossCursor, TheGraduationMarksEveryCentimetreAndNothingWithoutAScale) {
  const HImtGraduation mm = ImtGraduation(1.0f);
  EXPECT_EQ(mm.longTicks.size(), 9u);
  EXPECT_EQ(mm.shortTicks.size(), 9u);
  EXPECT_FLOAT_EQ(mm.longTicks.front(), 10.0f);
  EXPECT_FLOAT_EQ(mm.shortTicks.front(), 5.0f);
  for (float scale : {0.0f, -1.0f, NAN, INFINITY, 1e30f}) {
    const HImtGraduation none = ImtGraduation(scale);
    EXPECT_TRUE(none.longTicks.empty() && none.shortTicks.empty()) << scale;
  }
}

class PromptSource : public HShapeDrawerInterface {
 public:
  const char* GetDrawerPrompt(const char* key) override {
    return std::string(key) == "HTwoAnchorDrawerState1 Switch" ? "[Set] End point;[Update] Switch" : nullptr;
  }
};

TEST(ShapeDrawerInterface, AStateTakesTheInstalledPromptForItsKeyElseItsOwn) {
  HTwoAnchorDrawerState1 plain;
  EXPECT_EQ(plain.GetHelpText(), "[Set] End point;[Change] Switch");
  GetShapeDrawerInterfaceHolder().Set(new PromptSource);
  HTwoAnchorDrawerState1 custom;
  HTwoAnchorDrawerState0 unknown;
  GetShapeDrawerInterfaceHolder().DeleteHeld();
  EXPECT_EQ(custom.GetHelpText(), "[Set] End point;[Update] Switch");
  EXPECT_EQ(unknown.GetHelpText(), "[Set] Start point");
}

}  // namespace

namespace {
// A controller whose next item asks for another record.
class NextItem : public Listener {
 public:
  HRulerRequest next;
  void RefillStartRecord(HRulerRequest& record) override {
    record.reference = next.reference;
    record.group = next.group;
    record.label = next.label;
  }
};
}  // namespace

// A ruler not started yet takes its controller's next item: the new
// record's result id and caliper style, and its letter unless the ruler
// had none (then it stays without one and takes its caliper's style);
// once started it keeps its measurement.
TEST_F(Calipers, AnUnstartedRulerTakesItsControllersNextItemAndANoLetterRulerStaysSo) {
  const struct {
    const char* label;
    int32_t nextGroup;
    const char* nextLabel;
    std::string wantLabel;
    int32_t wantStyle;
  } cases[] = {{"", 3, "C", "", 3}, {"A", 3, "C", "C", 1}, {"", 10, "C", "", 2}};
  for (const auto& c : cases) {
    NextItem controller;
    controller.next.reference = 0x10077;
    controller.next.group = c.nextGroup;
    controller.next.label = c.nextLabel;
    HRulerRequest start = Request(1);
    start.listener = &controller;
    start.group = 1;
    start.label = c.label;
    std::unique_ptr<HRuler> ruler(CreateCaliperRuler(screen, &view, start));
    ASSERT_NE(ruler, nullptr);
    ASSERT_TRUE(ruler->ReloadFromController()) << c.label << c.nextGroup;
    EXPECT_EQ(ruler->GetLabel(), c.wantLabel) << c.label << c.nextGroup;
    ASSERT_NE(ruler->GetDrawer()->GetCursorShapes(), nullptr);
    EXPECT_EQ(ruler->GetDrawer()->GetCursorShapes()->GetStyle(), c.wantStyle) << c.label << c.nextGroup;
    EXPECT_EQ(ruler->GetResultSet().ownerId, 0x77);
    ruler->MoveTo(40, 30);
    ruler->SetPoint(40, 30);
    ASSERT_TRUE(ruler->IsStarted());
    EXPECT_FALSE(ruler->ReloadFromController()) << "started";
  }
}

// Before the first [Set] the values follow the cursor: its depth below the
// skin line (none off the scan, nothing on a view without a scan) and "no
// value" for what the measurement asks; with nothing to say nothing is
// sent. The first [Set] leaves the depth behind.
TEST_F(Calipers, BeforeTheFirstSetTheResultsAreTheCursorsDepthAndNoValueForTheRest) {
  const struct {
    const char* name;
    bool scanned;
    int32_t kind;
    HPoint to;
    std::vector<int32_t> meanings;
    float depth;  // NaN: none
    bool heard;
  } cases[] = {
      {"on the scan", true, 0, {60, 80}, {15}, 6.0f, true},
      {"on an M strip", true, 1, {60, 80}, {15}, 6.0f, true},
      {"on an outside image", true, 4, {60, 80}, {15}, NAN, true},
      {"beside the scan", true, 0, {30, 90}, {15}, NAN, true},
      {"no scan", false, 0, {60, 80}, {15}, NAN, true},
      {"nothing asked", false, 0, {60, 80}, {}, NAN, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SkinLineView skin;
    skin.answering = c.scanned;
    skin.kind = c.kind;
    listener.values.clear();
    listener.resultSets = 0;
    HRulerRequest start = Request(1);
    start.meanings = c.meanings;
    std::unique_ptr<HRuler> ruler(CreateCaliperRuler(screen, &skin, start));
    ASSERT_NE(ruler, nullptr);
    ruler->MoveTo(c.to.x, c.to.y);
    EXPECT_EQ(listener.resultSets > 0, c.heard);
    EXPECT_TRUE(listener.values.empty()) << "a preview is no measured value";
    const HMeasResultSet& set = ruler->GetResultSet();
    EXPECT_EQ(set.hasResults, c.heard ? 1 : 0);
    EXPECT_EQ(set.FindResult(15), nullptr) << "asked, but no value yet";
    const HMeasResult* depth = set.FindResult(HMeasResult::MEANING_DEPTH);
    ASSERT_EQ(depth != nullptr, !std::isnan(c.depth));
    if (depth) {
      float v = 0;
      depth->GetFloat(v);
      EXPECT_FLOAT_EQ(v, c.depth);
      EXPECT_EQ(depth->unit, 3002);
    }
    ruler->SetPoint(c.to.x, c.to.y);
    EXPECT_EQ(ruler->GetResultSet().FindResult(HMeasResult::MEANING_DEPTH), nullptr);
  }
}

// A finished distance whose marks left the screen's pattern list is put
// back in it, once however often it is asked, and still shows its marks.
TEST_F(Calipers, MarksTakenOffTheScreensPatternListArePutBackOnce) {
  std::unique_ptr<HRuler> ruler(CreateCaliperRuler(screen, &view, Request(1)));
  ASSERT_NE(ruler, nullptr);
  ruler->MoveTo(40, 30);
  ruler->SetPoint(40, 30);
  ruler->MoveTo(120, 90);
  ruler->SetPoint(120, 90);
  ASSERT_TRUE(ruler->IsFinished());
  // The ruler's mark group, the newest group on the screen.
  HBitPtnGroup* marks = nullptr;
  for (HObject* c = screen->GetFirstChild(); c; c = c->NextSibling() == screen->GetFirstChild() ? nullptr : c->NextSibling())
    if (auto* g = dynamic_cast<HBitPtnGroup*>(c)) marks = g;
  ASSERT_NE(marks, nullptr);
  HPatternManager* patterns = marks->GetPatternManager();
  ASSERT_NE(patterns, nullptr);
  ASSERT_GT(patterns->IndexOfOwner(marks), 0);
  const int32_t entries = patterns->EntryCount();
  marks->DetachFromManager();
  EXPECT_LE(patterns->IndexOfOwner(marks), 0) << "taken off";
  EXPECT_EQ(patterns->EntryCount(), entries - 1);
  ruler->ReattachMarks();
  ruler->ReattachMarks();
  EXPECT_GT(patterns->IndexOfOwner(marks), 0);
  EXPECT_EQ(patterns->EntryCount(), entries) << "once";
  EXPECT_EQ(Px(HPoint(40, 30)), kInactive) << "the start mark";
}

// A finger on the image moves the caliper as the drawer allows: the M
// strip's vertical distance keeps its column once started, and the point is
// handed back so; the values follow the finger only before the first [Set];
// outside the image nothing moves.
TEST_F(Calipers, ATouchMoveIsWrittenBackAsTheDrawerAdjustsItAndShowsTheValuesBeforeTheFirstSet) {
  SkinLineView skin;
  HRulerRequest start = Request(8);
  start.meanings = {15};
  std::unique_ptr<HRuler> ruler(CreateCaliperRuler(screen, &skin, start));
  ASSERT_NE(ruler, nullptr);
  ASSERT_STREQ(ruler->GetClassName(), "HRulerDistance");
  const struct {
    const char* name;
    bool setFirst;
    HPoint to, want;
    bool moved;
    size_t previews;
  } moves[] = {
      {"before the first [Set]", false, {60, 80}, {60, 80}, true, 1},
      {"outside the image", false, {500, 80}, {500, 80}, false, 1},
      {"started: the column stays", true, {90, 100}, {60, 100}, true, 1},
  };
  for (const auto& m : moves) {
    SCOPED_TRACE(m.name);
    if (m.setFirst) ruler->SetPoint(ruler->GetCursor().x, ruler->GetCursor().y);
    int32_t x = m.to.x, y = m.to.y;
    EXPECT_EQ(ruler->PointerMove(x, y), m.moved);
    EXPECT_EQ(HPoint(x, y), m.want);
    if (m.moved) {
      EXPECT_EQ(ruler->GetCursor(), m.want);
    }
    EXPECT_EQ(listener.previews.size(), m.previews);
  }
  EXPECT_FALSE(listener.values.empty()) << "once started the distance follows the finger";
}

// The trackball's moves before the first [Set] hand the controller what the
// cursor stands for, to show and keep nothing of; the screen's hover
// re-check (a move of no distance) is no move and tells it nothing, nor do
// moves after the first [Set].
TEST_F(Calipers, OnlyATrackballStepBeforeTheFirstSetShowsTheControllerTheCursorsValues) {
  SkinLineView skin;
  skin.answering = true;
  HRulerRequest start = Request(1);
  start.meanings = {15};
  std::unique_ptr<HRuler> ruler(CreateCaliperRuler(screen, &skin, start));
  ASSERT_NE(ruler, nullptr);
  const auto step = [&](int16_t dx, int16_t dy) {
    HMessage move;
    move.mailId = INPUT_MAIL_MOVE;
    move.data = static_cast<intptr_t>(static_cast<uint32_t>(static_cast<uint16_t>(dx)) |
                                      (static_cast<uint32_t>(static_cast<uint16_t>(dy)) << 16));
    ruler->HandleMailA(move, 0);
  };
  const struct {
    const char* name;
    int16_t dx, dy;
    size_t previews;
  } moves[] = {{"hover re-check", 0, 0, 0}, {"a step", 3, 2, 1}, {"hover re-check again", 0, 0, 1}, {"another step", -1, 0, 2}};
  for (const auto& m : moves) {
    step(m.dx, m.dy);
    EXPECT_EQ(listener.previews.size(), m.previews) << m.name;
  }
  ASSERT_FALSE(listener.previews.empty());
  const std::vector<HRulerValue>& last = listener.previews.back();
  EXPECT_TRUE(std::any_of(last.begin(), last.end(), [](const HRulerValue& v) { return v.meaning == 31 && v.unit == 3002; }))
      << "the cursor's depth";
  EXPECT_TRUE(std::any_of(last.begin(), last.end(), [](const HRulerValue& v) { return v.meaning == 15 && v.value == HRuler::kNoValue; }))
      << "what the measurement asks, as no value";
  EXPECT_TRUE(listener.values.empty());
  ruler->SetPoint(ruler->GetCursor().x, ruler->GetCursor().y);
  step(4, 4);
  EXPECT_EQ(listener.previews.size(), 2u) << "started";
}
