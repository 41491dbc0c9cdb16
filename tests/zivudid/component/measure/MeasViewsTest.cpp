// The measurement views over the image areas: which view each area gets and
// keeps, the joint view over matching halves, the values whose change drops
// the calipers, the methods a view takes, and the touch controls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "WidgetHarness.h"
#include "src/kernel/HInputMails.h"
#include "zivudid/component/measure/HMeasGraphicsFile.h"
#include "zivudid/component/measure/HMeasLayer.h"
#include "zivudid/component/measure/HMeasValue.h"
#include "zivudid/component/measure/HTouchMeasButtons.h"
#include "zivudid/component/measure/HMeasView.h"
#include "zivudid/component/measure/presets/HMeasInterfaces.h"
#include "zivudid/framework/simulator/HBitPattern.h"
#include "zivudid/framework/widgets/HWidget.h"
#include "zivudid/peripheral/file/HByteOrder.h"
#include "zivudid/peripheral/file/HDataSet.h"

namespace measviews {

constexpr int32_t kDistB = 1, kDistM = 8, kVel = 18, kColourVel = 20;

HMeasAreaDesc Area(int32_t id, int32_t type, int32_t x, int32_t y = 60, int32_t w = 400, int32_t h = 300) {
  HMeasAreaDesc a;
  a.areaId = id;
  a.type = type;
  a.x = x;
  a.y = y;
  a.width = w;
  a.height = h;
  a.keep = 1;
  return a;
}

HMeasAreaList List(std::vector<HMeasAreaDesc> areas, int32_t layoutKind = 1, int32_t jointAllowed = 0) {
  HMeasAreaList list;
  list.layoutKind = layoutKind;
  list.jointAllowed = jointAllowed;
  for (const HMeasAreaDesc& a : areas) list.entries[list.count++] = a;
  return list;
}

// The published notices of a caliper that went while drawn.
class DropListener : public HObject {
 public:
  explicit DropListener(HObject* parent) : HObject(parent, 0) { SubscribeMail(MEAS_MAIL_RULER_REMOVED, ANY_SENDER); }
  ~DropListener() override { UnsubscribeAllMails(); }
  void OnMail(HMessage& r) override {
    if (r.mailId == MEAS_MAIL_RULER_REMOVED) keys.push_back(static_cast<int32_t>(r.data));
  }
  std::vector<int32_t> keys;
};

// A finished measurement of a number and operation, as a ruler's listener.
class Measurement : public HBasicControllerInterface {
 public:
  Measurement(int32_t number, int32_t operation) : number(number), operation(operation) {}
  void OnRulerValues(const std::vector<float>&) override {}
  void OnRulerFinished() override {}
  bool GetSavedIdentity(int32_t& n, int32_t& op) const override {
    n = number;
    op = operation;
    return true;
  }
  int32_t number, operation;
};

// What the measurement manager is told by the layer. A still's measurement
// coming back (its data the number) is taken over as the runtime does: a
// controller of its number and operation under a key of its own takes each
// ruler the layer restored.
class Manager : public HObject {
 public:
  explicit Manager(HObject* parent) : HObject(parent, MEAS_MANAGER_OBJECT_ID) {}
  void OnMail(HMessage& r) override {
    if (r.mailId == MEAS_MAIL_FRAME_MEASUREMENTS) {
      auto& record = *reinterpret_cast<HFrmControllerRecord*>(r.data);
      mails.emplace_back(r.mailId, record.number);
      operations.push_back(record.operationId);
      for (HMeasRulerRecord& ruler : record.rulers) {
        takers.push_back(std::make_unique<Measurement>(record.number, record.operationId));
        ruler.key = 700 + static_cast<int32_t>(takers.size());
        ruler.owner = takers.back().get();
        taken.push_back(reinterpret_cast<HRuler*>(
            SendMail(MEAS_LAYER_ID, MEAS_LAYER_MAIL_RESTORE_RULER, 0, reinterpret_cast<intptr_t>(&ruler))));
      }
      return;
    }
    mails.emplace_back(r.mailId, r.data);
    if (r.mailId == MEAS_MAIL_STUDY_STATE_TYPE) r.result = stateType;
    if (r.mailId == MEAS_VIEW_MAIL_WAITS_FOR_RULER) r.result = waiting;
  }
  size_t Count(int32_t mail) const {
    return static_cast<size_t>(
        std::count_if(mails.begin(), mails.end(), [mail](const auto& m) { return m.first == mail; }));
  }
  std::vector<std::pair<int32_t, intptr_t>> mails;
  int32_t stateType = 0;
  // The answer to whether the current item waits for its ruler (26403).
  int32_t waiting = 0;
  std::vector<int32_t> operations;
  std::vector<std::unique_ptr<Measurement>> takers;
  std::vector<HRuler*> taken;
};

class MeasViews : public WidgetHarness {
 protected:
  MeasViews() : layer(new HMeasLayer(Screen(), MEAS_LAYER_ID)), drops(App()), manager(App()) {}
  ~MeasViews() override { delete layer; }
  void Measuring() {
    HMessage m(nullptr, 0, MEAS_MAIL_KIND, 0, 0);
    layer->OnMail(m);
  }
  intptr_t Ask(int32_t mail, intptr_t data) {
    HMessage m(nullptr, 0, mail, 0, data);
    layer->OnMail(m);
    return m.result;
  }
  // A distance started on the view as if the pointer were over it.
  HRuler* Started(HMeasView* view, int32_t key, int32_t method = kDistB) {
    HRulerRequest request;
    request.reference = key;
    request.methodCode = method;
    view->SetHoverFlag(true);
    EXPECT_TRUE(view->StartRuler(request));
    view->SetHoverFlag(false);
    return view->GetCurrentRuler();
  }
  HMeasLayer* layer;
  DropListener drops;
  Manager manager;
};

TEST_F(MeasViews, EachAreaGetsTheViewOfItsKindOnlyWhileMeasuringOrForced) {
  HMeasAreaDesc colour = Area(2, HMeasAreaDesc::kB, 420);
  colour.b.colourMode = 3;
  HMeasAreaDesc volume = Area(6, HMeasAreaDesc::kVolume, 0, 400);
  volume.v.ready = 1;
  const HMeasAreaList list = List({Area(1, HMeasAreaDesc::kB, 0), colour, Area(3, HMeasAreaDesc::kM, 0, 400),
                                   Area(4, HMeasAreaDesc::kSpectrum, 420, 400)});
  EXPECT_FALSE(layer->SyncViews(list, false)) << "not measuring";
  EXPECT_FALSE(layer->HasAnyView());
  Measuring();
  EXPECT_TRUE(layer->SyncViews(list, false));
  struct Case {
    int32_t slot;
    const char* cls;
    int32_t kind;
  } cases[] = {{0, "HBMeasView", 0}, {1, "HBMeasView", 2}, {2, "HMMeasView", 1}, {3, "HDMeasView", 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slot);
    ASSERT_NE(layer->GetView(c.slot), nullptr);
    EXPECT_STREQ(layer->GetView(c.slot)->GetClassName(), c.cls);
    EXPECT_EQ(layer->GetView(c.slot)->GetMeasKind(), c.kind);
  }
  EXPECT_EQ(Ask(MEAS_MAIL_VIEW_MASK, 0), 0b1111);
  EXPECT_EQ(Ask(MEAS_LAYER_MAIL_VIEW_TAKES_METHOD, kVel), 1);
  // Volume views are never made by the synchronisation; other types none.
  HMeasAreaDesc odd = Area(7, 9, 0);
  HMeasView* before = layer->GetView(0);
  EXPECT_FALSE(layer->SyncViews(List({Area(1, HMeasAreaDesc::kB, 0), volume, odd}), true));
  EXPECT_EQ(layer->GetView(0), before) << "a fitting view stays";
  // A changed rectangle gives the area a new view.
  EXPECT_TRUE(layer->SyncViews(List({Area(1, HMeasAreaDesc::kB, 0, 60, 380)}), false));
  EXPECT_EQ(layer->GetView(0)->GetViewRect().right, 380);
  // Both rectangles degenerate: the view fits.
  layer->OnAreasReplaced(List({}));
  EXPECT_TRUE(layer->SyncViews(List({Area(8, HMeasAreaDesc::kM, 5, 5, 0, 10)}), false));
  HMeasView* flat = layer->GetView(0);
  EXPECT_FALSE(layer->SyncViews(List({Area(8, HMeasAreaDesc::kM, 5, 5, 30, 0)}), false));
  EXPECT_EQ(layer->GetView(0), flat);
  // Not measuring: an area whose view no longer fits is left without one.
  HMessage off(nullptr, 0, MEAS_LAYER_MAIL_OFF, 0, 0);
  layer->OnMail(off);
  EXPECT_FALSE(layer->SyncViews(List({Area(8, HMeasAreaDesc::kSpectrum, 5, 5, 30, 0)}), false));
  EXPECT_FALSE(layer->HasAnyView());
}

TEST_F(MeasViews, MatchingHalvesOfADualLayoutShareAJointViewAndADifferenceEndsIt) {
  Measuring();
  struct Case {
    const char* what;
    void (*change)(HMeasAreaDesc& right);
    bool joint;
  } cases[] = {
      {"equal geometry", [](HMeasAreaDesc&) {}, true},
      {"height", [](HMeasAreaDesc& r) { r.height = 299; }, false},
      {"y", [](HMeasAreaDesc& r) { r.y = 61; }, false},
      {"scale within 1e-6", [](HMeasAreaDesc& r) { r.b.pixelScale += 5e-7f; }, true},
      {"scale by 1e-5", [](HMeasAreaDesc& r) { r.b.pixelScale += 1e-5f; }, false},
      {"rotation", [](HMeasAreaDesc& r) { r.b.rotation = 180; }, false},
      {"colour", [](HMeasAreaDesc& r) { r.b.colourMode = 1; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HMeasAreaDesc left = Area(1, HMeasAreaDesc::kB, 500), right = Area(2, HMeasAreaDesc::kB, 100);
    c.change(right);
    const HMeasAreaList list = List({left, right}, 2, 1);
    layer->SyncViews(list, false);
    layer->UpdateJointView(list);
    EXPECT_EQ(layer->IsJointViewActive(), c.joint);
    EXPECT_EQ(layer->GetJointView() != nullptr, c.joint);
    if (c.joint) {
      // The second area lies left: the joint view runs from its left edge.
      const HRect& r = layer->GetJointView()->GetViewRect();
      EXPECT_EQ(r.left, 100);
      EXPECT_EQ(r.right, 900);
      EXPECT_EQ(r.top, 60);
      EXPECT_EQ(r.bottom, 360);
      EXPECT_EQ(layer->GetJointView()->GetAreaId(), 1) << "the reference half's area";
      EXPECT_EQ(layer->ViewAt(450, 100), layer->GetJointView());
      HRect rects[2];
      EXPECT_EQ(Ask(MEAS_LAYER_MAIL_HALF_RECTS, reinterpret_cast<intptr_t>(rects)), 1);
      EXPECT_EQ(rects[0].left, 500);
      EXPECT_EQ(rects[1].left, 100);
    } else {
      HRect rects[2] = {};
      EXPECT_EQ(Ask(MEAS_LAYER_MAIL_HALF_RECTS, reinterpret_cast<intptr_t>(rects)), 0);
      EXPECT_EQ(rects[0].left, 0) << "nothing written";
    }
    layer->OnAreasReplaced(List({}));
    EXPECT_FALSE(layer->HasAnyView());
  }
  // Two halves with the same left edge: the first is the left one.
  HMeasAreaDesc a = Area(1, HMeasAreaDesc::kB, 100, 60, 300), b = Area(2, HMeasAreaDesc::kB, 100, 60, 500);
  const HMeasAreaList list = List({a, b}, 2, 1);
  layer->SyncViews(list, false);
  layer->UpdateJointView(list);
  ASSERT_NE(layer->GetJointView(), nullptr);
  EXPECT_EQ(layer->GetJointView()->GetViewRect().right, 600);
  EXPECT_EQ(layer->GetJointView()->GetViewRect().bottom, 360);
  // Joint measuring not allowed: none.
  layer->UpdateJointView(List({a, b}, 2, 0));
  EXPECT_EQ(layer->GetJointView(), nullptr);
}

TEST_F(MeasViews, AChangedValueTheCalipersStandOnDropsThemAndTellsTheOneBeingDrawn) {
  Measuring();
  HMeasAreaDesc area = Area(1, HMeasAreaDesc::kB, 0);
  layer->SyncViews(List({area}), false);
  HMeasView* view = layer->GetView(0);
  struct Case {
    const char* what;
    void (*change)(HMeasAreaDesc& a);
    bool drops;
  } cases[] = {
      {"scale by less than 1e-6", [](HMeasAreaDesc& a) { a.b.pixelScale += 5e-7f; }, false},
      {"scale", [](HMeasAreaDesc& a) { a.b.pixelScale += 0.01f; }, true},
      {"display flag A", [](HMeasAreaDesc& a) { a.b.flagA = 1; }, true},
      {"display flag B", [](HMeasAreaDesc& a) { a.b.flagB = 1; }, true},
      {"rotation", [](HMeasAreaDesc& a) { a.b.rotation = 180; }, true},
      {"word E", [](HMeasAreaDesc& a) { a.b.wordE = 3; }, true},
      {"offset", [](HMeasAreaDesc& a) { a.b.offset = 4.0f; }, false},
      {"scan shape", [](HMeasAreaDesc& a) { a.b.scanShape = 2; }, false},
      {"goes live", [](HMeasAreaDesc& a) { a.frozen = false; }, false},
      {"freezes", [](HMeasAreaDesc& a) { a.frozen = true; }, true},
  };
  int32_t key = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    view->ClearRulers(true);
    HRuler* ruler = Started(view, ++key);
    ASSERT_NE(ruler, nullptr);
    drops.keys.clear();
    c.change(area);
    view->ApplyArea(area);
    EXPECT_EQ(view->HasCurrentRuler(), !c.drops);
    EXPECT_EQ(view->Rulers().size(), c.drops ? 0u : 1u);
    EXPECT_EQ(drops.keys, c.drops ? std::vector<int32_t>{key} : std::vector<int32_t>{});
  }
  EXPECT_TRUE(MeasRulerList().size() <= 1u);
  // What the calipers ask of their view follows the area: upside down
  // (display flag B) and rotated.
  EXPECT_TRUE(view->Geometry()->IsImageFlipped());
  EXPECT_TRUE(view->Geometry()->IsImageRotated());
}

TEST_F(MeasViews, AViewTakesTheMethodsOfItsKindAndNamesTheDistanceOfItsImage) {
  Measuring();
  HMeasAreaDesc colour = Area(2, HMeasAreaDesc::kB, 420);
  colour.b.colourMode = 1;
  layer->SyncViews(List({Area(1, HMeasAreaDesc::kB, 0), colour, Area(3, HMeasAreaDesc::kM, 0, 400),
                         Area(4, HMeasAreaDesc::kSpectrum, 420, 400)}),
                   false);
  struct Case {
    int32_t slot;
    bool distB, distM, vel, colourVel;
    int32_t code38, code42;
  } cases[] = {{0, true, false, false, false, 1, 12},
               {1, true, false, false, true, 1, 12},
               {2, false, true, false, false, 8, 13},
               {3, false, false, true, false, 38, 42}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slot);
    HMeasView* v = layer->GetView(c.slot);
    EXPECT_EQ(v->AcceptsMethod(kDistB), c.distB);
    EXPECT_EQ(v->AcceptsMethod(kDistM), c.distM);
    EXPECT_EQ(v->AcceptsMethod(kVel), c.vel);
    EXPECT_EQ(v->AcceptsMethod(kColourVel), c.colourVel);
    EXPECT_FALSE(v->AcceptsMethod(-77)) << "not in the method table";
    EXPECT_EQ(v->ResolveMethodCode(38), c.code38);
    EXPECT_EQ(v->ResolveMethodCode(42), c.code42);
  }
  // A refused method leaves no caliper; a view without a kind takes none.
  HRulerRequest vel;
  vel.methodCode = kVel;
  layer->GetView(0)->SetHoverFlag(true);
  EXPECT_FALSE(layer->GetView(0)->StartRuler(vel));
  EXPECT_EQ(layer->GetView(0)->GetState(), 0);
  layer->GetView(0)->SetKind(MEAS_VIEW_NONE);
  EXPECT_FALSE(layer->GetView(0)->AcceptsMethod(kDistB));
  // Results only: no view starts a caliper.
  layer->GetView(1)->EnterMeasure();
  layer->GetView(1)->LeaveMeasure();
  HRulerRequest dist;
  dist.methodCode = kDistB;
  layer->GetView(1)->SetHoverFlag(true);
  EXPECT_FALSE(layer->GetView(1)->StartRuler(dist));
  EXPECT_EQ(layer->GetView(1)->GetState(), 2);
}

TEST_F(MeasViews, TurningColourBackToGreyDropsOnlyTheColourCalipersAndTellsTheManager) {
  Measuring();
  HMeasAreaDesc area = Area(1, HMeasAreaDesc::kB, 0);
  area.b.colourMode = 3;
  layer->SyncViews(List({area}), false);
  HMeasView* view = layer->GetView(0);
  ASSERT_EQ(view->GetMeasKind(), MEAS_VIEW_COLOUR_B);
  ASSERT_NE(Started(view, 8, kColourVel), nullptr);
  manager.mails.clear();
  area.b.colourMode = 0;
  layer->OnLayoutChanged(List({area}), 1);
  EXPECT_EQ(layer->GetView(0), view) << "the view is kept";
  EXPECT_EQ(view->GetMeasKind(), MEAS_VIEW_GREY_B);
  EXPECT_FALSE(view->HasCurrentRuler());
  EXPECT_TRUE(view->Rulers().empty());
  EXPECT_EQ(manager.mails, (std::vector<std::pair<int32_t, intptr_t>>{{MEAS_MAIL_END_CONTROLLER, 0},
                                                                      {MEAS_MAIL_REFRESH_MENU, 0}}));
  // A distance is drawn in either: it stays through colour and back.
  HRuler* distance = Started(view, 9);
  ASSERT_NE(distance, nullptr);
  manager.mails.clear();
  area.b.colourMode = 1;
  layer->OnLayoutChanged(List({area}), 1);
  EXPECT_EQ(view->GetMeasKind(), MEAS_VIEW_COLOUR_B);
  area.b.colourMode = 0;
  layer->OnLayoutChanged(List({area}), 1);
  EXPECT_EQ(view->GetMeasKind(), MEAS_VIEW_GREY_B);
  EXPECT_EQ(view->GetCurrentRuler(), distance);
  EXPECT_EQ(manager.mails, (std::vector<std::pair<int32_t, intptr_t>>{{MEAS_MAIL_REFRESH_MENU, 2},
                                                                      {MEAS_MAIL_REFRESH_MENU, 0}}));
}

TEST_F(MeasViews, TheTouchButtonStandsBesideTheTouchAndTheMouseNoticeShowsOrHidesTheControls) {
  Measuring();
  layer->SyncViews(List({Area(1, HMeasAreaDesc::kB, 100, 60, 400, 300)}), false);
  HMeasView* view = layer->GetView(0);
  EXPECT_EQ(layer->GetTouchOwner(), view) << "the newest view";
  ASSERT_NE(view->GetTouchButton(), nullptr);
  view->OnDeviceNotice(0, "mouse");
  EXPECT_TRUE(view->GetTouchMark()->GetVisibleFlag());
  EXPECT_TRUE(view->GetTouchButton()->GetVisibleFlag());
  struct Case {
    int32_t x, y;
    int32_t buttonX, buttonY;
  } cases[] = {
      {200, 200, 110, 85},  // beside, above the touch
      {460, 200, 280, 85},  // near the right edge: to the left
      {200, 90, 110, 30},   // near the top: level with it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x * 1000 + c.y);
    HMessage up = PointerMail(0, c.x, c.y);
    view->OnPointerUp(up);
    int32_t bx = 0, by = 0, mx = 0, my = 0;
    view->GetTouchButton()->GetRelativePosition(bx, by);
    view->GetTouchMark()->GetRelativePosition(mx, my);
    EXPECT_EQ(bx, c.buttonX);
    EXPECT_EQ(by, c.buttonY);
    EXPECT_EQ(mx, c.x - 100);
    EXPECT_EQ(my, c.y - 60);
  }
  // The pad's move goes to the touch owner: the mark moves, clamped to the
  // view, and the data becomes its screen point.
  HMessage move(nullptr, 0, MEAS_LAYER_MAIL_PAD_MOVE, 0,
                static_cast<intptr_t>(static_cast<uint32_t>(static_cast<uint16_t>(-500)) << 16 | 5u));
  layer->OnMail(move);
  int32_t mx = 0, my = 0;
  view->GetTouchMark()->GetRelativePosition(mx, my);
  EXPECT_EQ(mx, 105);
  EXPECT_EQ(my, 0);
  EXPECT_EQ(move.data, static_cast<intptr_t>((60u << 16) | 205u));
  EXPECT_EQ(Ask(MEAS_LAYER_MAIL_PAD_MOVE_FINE, 0), static_cast<intptr_t>((60u << 16) | 205u));
  // A notice for another device, or with a low byte, changes nothing.
  view->OnDeviceNotice(256, "keyboard");
  view->OnDeviceNotice(257, "mouse");
  EXPECT_TRUE(view->GetTouchMark()->GetVisibleFlag());
  view->OnDeviceNotice(256, "mouse");
  EXPECT_FALSE(view->GetTouchMark()->GetVisibleFlag());
  EXPECT_FALSE(view->GetTouchButton()->GetVisibleFlag());
  EXPECT_FALSE(view->GetTouchMark()->IsShown());
  // Without a touch owner the pad's mails do nothing.
  layer->OnAreasReplaced(List({}));
  EXPECT_EQ(layer->GetTouchOwner(), nullptr);
  EXPECT_EQ(Ask(MEAS_LAYER_MAIL_PAD_MOVE_FINE, 0), 0);
}

TEST_F(MeasViews, AReplacementKeepsOnlyTheKeptAreasViewsAndFreezingLeavesNoViewAllLive) {
  Measuring();
  HMeasAreaDesc a = Area(1, HMeasAreaDesc::kB, 0), b = Area(2, HMeasAreaDesc::kB, 500);
  layer->SyncViews(List({a, b}), false);
  HMeasView* first = layer->GetView(0);
  layer->UpdateLiveFlags(List({a, b}));
  EXPECT_TRUE(first->IsAllLive());
  b.frozen = true;
  layer->OnLayoutChanged(List({a, b}), 2);
  EXPECT_FALSE(first->IsAllLive());
  EXPECT_TRUE(layer->GetView(1)->IsFrozen());
  const int32_t unfrozen[] = {2};
  layer->OnImagesUnfrozen(unfrozen, 1);
  EXPECT_FALSE(layer->GetView(1)->IsFrozen());
  EXPECT_TRUE(first->IsAllLive());
  a.current = true;
  layer->OnCurrentImageChanged(List({a}));
  EXPECT_TRUE(first->IsCurrent());
  b.keep = 0;
  layer->OnAreasReplaced(List({a, b}));
  EXPECT_EQ(layer->GetView(0), first);
  ASSERT_NE(layer->GetView(1), nullptr) << "made anew while measuring";
  const HRect bounds = layer->GetViewsBounds();
  EXPECT_EQ(bounds.left, 0);
  EXPECT_EQ(bounds.right, 900);
  int16_t p[2] = {20, 100};
  HChildMessage at;
  at.mailId = MEAS_LAYER_NOTIFY_AREA_AT;
  at.data = reinterpret_cast<intptr_t>(p);
  layer->OnChildNotify(at);
  EXPECT_EQ(at.result, 1);
  p[0] = 950;
  layer->OnChildNotify(at);
  EXPECT_EQ(at.result, 0);
}

TEST_F(MeasViews, ARulerRequestStartsInTheViewThatTakesItsMethodOnlyWhileMeasuring) {
  HMeasAreaDesc b = Area(1, HMeasAreaDesc::kB, 0), m = Area(2, HMeasAreaDesc::kM, 500);
  layer->SyncViews(List({b, m}), true);
  HMeasView* bView = layer->GetView(0);
  HMeasView* mView = layer->GetView(1);
  HRulerRequest request;
  request.reference = 31;
  request.methodCode = kDistM;
  EXPECT_EQ(Ask(MEAS_MAIL_START_RULER, reinterpret_cast<intptr_t>(&request)), 1);
  EXPECT_TRUE(MeasRulerList().empty()) << "not measuring: nothing starts";
  Measuring();
  mView->SetHoverFlag(true);
  EXPECT_EQ(Ask(MEAS_MAIL_START_RULER, reinterpret_cast<intptr_t>(&request)), 1);
  EXPECT_FALSE(bView->HasCurrentRuler());
  ASSERT_TRUE(mView->HasCurrentRuler());
  EXPECT_EQ(mView->GetCurrentRuler()->GetParent(), mView);
  EXPECT_EQ(Ask(MEAS_MAIL_RULER_STATE, 31), 0) << "placed, not started";
  EXPECT_EQ(Ask(MEAS_MAIL_RULER_STATE, 32), 3);
  EXPECT_EQ(Ask(MEAS_LAYER_MAIL_ACTIVE_RULER, 0), reinterpret_cast<intptr_t>(mView->GetCurrentRuler()));
  EXPECT_EQ(Ask(MEAS_LAYER_MAIL_HAS_FINISHED_RULER, 31), 0) << "not finished";
  const int32_t colour[5] = {31, 0, 0, 0, 0x00FF00};
  Ask(MEAS_LAYER_MAIL_RULER_COLOUR, reinterpret_cast<intptr_t>(colour));
  EXPECT_EQ(mView->GetCurrentRuler()->GetMarkColor(), 0x00FF00u);
  // A method no view takes starts nothing, and still answers 1.
  request.reference = 33;
  request.methodCode = kVel;
  EXPECT_EQ(Ask(MEAS_MAIL_START_RULER, reinterpret_cast<intptr_t>(&request)), 1);
  EXPECT_EQ(Ask(MEAS_MAIL_RULER_STATE, 33), 3);
  // The unfinished ruler of the key goes on the layer's word.
  request.reference = 34;
  request.methodCode = kDistM;
  Ask(MEAS_MAIL_START_RULER, reinterpret_cast<intptr_t>(&request));
  ASSERT_EQ(Ask(MEAS_MAIL_RULER_STATE, 34), 0);
  HMessage end(nullptr, 0, MEAS_MAIL_END_RULER, 0, 34);
  layer->OnMail(end);
  EXPECT_EQ(Ask(MEAS_MAIL_RULER_STATE, 34), 3);
  EXPECT_FALSE(mView->HasCurrentRuler());
  EXPECT_EQ(Ask(MEAS_LAYER_MAIL_ACTIVE_RULER, 0), 0);
  EXPECT_EQ(Ask(MEAS_LAYER_MAIL_HAS_RESULT_VIEW, 0), 0) << "no view maker installed here";
}

TEST_F(MeasViews, TheRulersBeingDrawnStopResumeAndGoAsTheJointViewDecides) {
  Measuring();
  HMeasAreaDesc left = Area(1, HMeasAreaDesc::kB, 0), right = Area(2, HMeasAreaDesc::kB, 400);
  const HMeasAreaList dual = List({left, right}, 2, 1);
  layer->SyncViews(dual, false);
  HMeasView* a = layer->GetView(0);
  HMeasView* b = layer->GetView(1);
  EXPECT_FALSE(layer->ResumeCurrentRuler()) << "nothing being drawn";
  ASSERT_NE(Started(b, 41), nullptr);
  EXPECT_TRUE(layer->ViewHasCurrentRuler());
  EXPECT_TRUE(layer->ResumeCurrentRuler());
  // With a joint view only its ruler counts and only its ruler goes.
  layer->UpdateJointView(dual);
  ASSERT_NE(layer->GetJointView(), nullptr);
  EXPECT_FALSE(layer->ViewHasCurrentRuler());
  EXPECT_FALSE(layer->ResumeCurrentRuler());
  layer->DiscardCurrentRulers();
  EXPECT_TRUE(b->HasCurrentRuler()) << "the joint view alone was asked";
  ASSERT_NE(Started(layer->GetJointView(), 42), nullptr);
  ASSERT_NE(Started(a, 43), nullptr);
  layer->DiscardCurrentRulers();
  EXPECT_FALSE(layer->GetJointView()->HasCurrentRuler());
  EXPECT_TRUE(a->HasCurrentRuler());
  // Stopping reaches every view; the plain cursor shows.
  layer->StopCurrentRulers();
  for (HMeasView* v : {a, b, static_cast<HMeasView*>(layer->GetJointView())}) {
    EXPECT_FALSE(v->HasCurrentRuler());
    EXPECT_EQ(v->GetCursorShape(), HMeasView::kCursorPlain);
  }
  EXPECT_TRUE(MeasRulerList().empty());
}

// The picture's own geometry as the application installs it.
class PictureGeometry : public HRulerView {
 public:
  HRect GetImageRegion() override { return HRect(0, 60, 400, 360); }
  float GetMmPerPixel() override { return 0.5f; }
  float GetDepthFigure() override { return 9.0f; }
};

// A distance the trackball draws, started by the layer's request, finished
// by two points.
HRuler* DrawnDistance(HMeasLayer& layer, int32_t key, int32_t group, int16_t y,
                      HBasicControllerInterface* listener = nullptr) {
  HRulerRequest request;
  request.reference = key;
  request.group = group;
  request.listener = listener;
  request.methodCode = kDistB;
  HMessage start(nullptr, 0, MEAS_MAIL_START_RULER, 0, reinterpret_cast<intptr_t>(&request));
  layer.OnMail(start);
  HRuler* ruler = layer.GetCaliper();
  if (!ruler) return nullptr;
  ruler->SetPointFromPointer(100, y);
  ruler->SetPointFromPointer(180, y);
  return ruler;
}

TEST_F(MeasViews, ATrackballRulerMeasuresWithThePicturesGeometryAndItsMarksStayAmongTheLayersResults) {
  layer->SetRulerView(new PictureGeometry);
  Measuring();
  HMeasAreaDesc b = Area(1, HMeasAreaDesc::kB, 0);
  b.b.pixelScale = 0.02f;  // the area's own 0.2 mm a pixel, which the picture overrides
  layer->SyncViews(List({b}), false);
  HMeasView* view = layer->GetView(0);
  ASSERT_NE(view, nullptr);
  HRuler* first = DrawnDistance(*layer, 51, 7, 100);
  ASSERT_NE(first, nullptr) << "the trackball's ruler starts without the pointer over the view";
  EXPECT_EQ(first->GetParent(), view);
  EXPECT_FLOAT_EQ(first->GetMmPerPixel(), 0.5f);
  EXPECT_FLOAT_EQ(first->GetDepthFigure(), 9.0f);
  ASSERT_TRUE(first->IsFinished());
  EXPECT_EQ(layer->GetCaliper(), nullptr) << "nothing is being drawn";
  // The controller that goes ends only what it was drawing.
  HMessage end(nullptr, 0, MEAS_MAIL_END_RULER, 1, 51);
  layer->OnMail(end);
  HRuler* second = DrawnDistance(*layer, 52, 8, 200);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(layer->GetFinishedRulers(), (std::vector<HRuler*>{first, second}));
  EXPECT_EQ(Ask(MEAS_LAYER_MAIL_HAS_FINISHED_RULER, 51), 1);
  EXPECT_EQ(layer->ColourGroupRulers(7, 0x00FF00u), 1);
  EXPECT_EQ(first->GetMarkColor(), 0x00FF00u);
  // Taking back goes to the newest measurement only; the next clear takes the rest.
  EXPECT_TRUE(layer->UndoLastResult());
  EXPECT_EQ(layer->GetFinishedRulers(), (std::vector<HRuler*>{first}));
  EXPECT_EQ(manager.mails.back(), std::make_pair(static_cast<int32_t>(MEAS_MAIL_UNDO_RESULTS), intptr_t{8}));
  layer->ClearRulers();
  EXPECT_TRUE(layer->GetFinishedRulers().empty());
  EXPECT_TRUE(MeasRulerList().empty());
  EXPECT_FALSE(layer->UndoLastResult());
}

TEST_F(MeasViews, TheFrozenAnswerIsTheJointViewsOrTheFirstViewsAndNoneWithoutViews) {
  const auto frozen = [&] {
    HMessage m(nullptr, 0, MEAS_MAIL_FROZEN, 0, 0);
    m.result = -5;
    layer->OnMail(m);
    return m.result;
  };
  EXPECT_EQ(frozen(), -5) << "no view: unanswered";
  Measuring();
  HMeasAreaDesc left = Area(1, HMeasAreaDesc::kB, 0), right = Area(2, HMeasAreaDesc::kB, 400);
  const struct {
    bool leftFrozen, rightFrozen, joint;
    intptr_t answer;
  } cases[] = {{false, false, false, 0}, {true, false, false, 1}, {false, true, false, 0},
               {false, true, true, 1}, {true, true, true, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.leftFrozen << c.rightFrozen << c.joint);
    left.frozen = c.leftFrozen;
    right.frozen = c.rightFrozen;
    const HMeasAreaList dual = List({left, right}, 2, c.joint ? 1 : 0);
    layer->SyncViews(dual, false);
    layer->UpdateJointView(dual);
    ASSERT_EQ(layer->IsJointViewActive(), c.joint);
    EXPECT_EQ(frozen(), c.answer);
  }
}

// The scan lines of a sector whose apex is at (200, 0): a point's line
// starts where the sector's top edge (y 60) crosses the line to the apex.
class SectorImage : public HMeasImgInterface {
 public:
  int32_t IsPointInImage(int32_t image, HPoint* point) override {
    asked.push_back(image);
    if (!point || image == kUnknown) return -1;
    const float t = 60.0f / static_cast<float>(point->y);
    point->x = static_cast<int16_t>(200 + (point->x - 200) * t);
    point->y = 60;
    return 1;
  }
  static constexpr int32_t kUnknown = 9;
  std::vector<int32_t> asked;
};

TEST_F(MeasViews, TheDepthOfAPointIsItsDistanceFromItsScanLinesStartByTheAreasScale) {
  Measuring();
  HMeasAreaDesc b = Area(1, HMeasAreaDesc::kB, 0);
  b.b.pixelScale = 0.02f;  // 0.2 mm a pixel
  layer->SyncViews(List({b}), false);
  auto* view = dynamic_cast<HBMeasView*>(layer->GetView(0));
  ASSERT_NE(view, nullptr);
  const HPoint below(200, 160), aside(300, 120);
  EXPECT_FLOAT_EQ(view->DepthAtPoint(&below), -9999.0f) << "no image interface";
  auto* image = new SectorImage;
  GetMeasImgInterfaceHolder().Set(image);
  EXPECT_FLOAT_EQ(view->DepthAtPoint(nullptr), -9999.0f);
  // Straight below the apex: 100 pixels down the line; aside: from (250, 60).
  EXPECT_NEAR(view->DepthAtPoint(&below), 20.0f, 1e-4);
  EXPECT_NEAR(view->DepthAtPoint(&aside), std::hypot(50.0f, 60.0f) * 0.2f, 1e-3);
  EXPECT_EQ(image->asked.back(), 1) << "the area the layer finds at the point";
  // The rulers' query answers the float's bits.
  HPoint q = below;
  HChildMessage ask;
  ask.mailId = MEAS_VIEW_QUERY_DEPTH;
  ask.data = reinterpret_cast<intptr_t>(&q);
  view->OnChildNotify(ask);
  float depth = 0;
  const auto bits = static_cast<uint32_t>(ask.result);
  std::memcpy(&depth, &bits, sizeof depth);
  EXPECT_NEAR(depth, 20.0f, 1e-4);
  // An area the image side does not know gives no depth.
  layer->OnAreasReplaced(List({}));
  layer->SyncViews(List({Area(SectorImage::kUnknown, HMeasAreaDesc::kB, 0)}), false);
  auto* unknown = dynamic_cast<HBMeasView*>(layer->GetView(0));
  ASSERT_NE(unknown, nullptr);
  EXPECT_FLOAT_EQ(unknown->DepthAtPoint(&below), -9999.0f);
  GetMeasImgInterfaceHolder().Set(nullptr);
}

TEST_F(MeasViews, OnTheJointImageADistanceMayCrossTheHalvesAndOneWithinAHalfGoesToIt) {
  layer->SetRulerView(new PictureGeometry);  // one half's picture: x 0 to 400
  Measuring();
  const HMeasAreaList dual = List({Area(1, HMeasAreaDesc::kB, 0), Area(2, HMeasAreaDesc::kB, 400)}, 2, 1);
  layer->SyncViews(dual, false);
  layer->UpdateJointView(dual);
  HBMeasView* joint = layer->GetJointView();
  ASSERT_NE(joint, nullptr);
  // Only the methods drawn on the plain picture go to the joint view.
  const struct {
    int32_t method;
    bool joint;
  } methods[] = {{kDistB, true}, {17, false}, {22, false}, {kDistM, false}, {999, false}};
  for (const auto& m : methods) {
    SCOPED_TRACE(m.method);
    EXPECT_EQ(MeasMethodAllowsJointImage(m.method), m.joint);
    EXPECT_EQ(layer->TrackballView(m.method) == joint, m.joint);
  }
  HRulerRequest request;
  request.reference = 61;
  request.methodCode = kDistB;
  EXPECT_EQ(Ask(MEAS_MAIL_START_RULER, reinterpret_cast<intptr_t>(&request)), 1);
  HRuler* across = layer->GetCaliper();
  ASSERT_NE(across, nullptr);
  EXPECT_EQ(across->GetParent(), joint);
  EXPECT_EQ(across->GetRegion().right, 800) << "the joint rectangle, not one half's picture";
  across->SetPointFromPointer(300, 100);
  across->SetPointFromPointer(600, 100);
  ASSERT_TRUE(across->IsFinished());
  EXPECT_EQ(across->GetParent(), joint) << "it lies in neither half";
  HMeasRulerRecord spanned;
  spanned.key = 61;
  ASSERT_TRUE(layer->DescribeRuler(&spanned));
  EXPECT_EQ(spanned.areaId, -1) << "the joint view's";
  EXPECT_EQ(std::vector<int16_t>(spanned.points, spanned.points + 4), (std::vector<int16_t>{300, 100, 600, 100}));
  request.reference = 62;
  Ask(MEAS_MAIL_START_RULER, reinterpret_cast<intptr_t>(&request));
  HRuler* within = layer->GetCaliper();
  ASSERT_NE(within, nullptr);
  within->SetPointFromPointer(450, 200);
  within->SetPointFromPointer(700, 200);
  ASSERT_TRUE(within->IsFinished());
  EXPECT_EQ(within->GetParent(), layer->GetView(1)) << "the right half takes it";
  EXPECT_EQ(layer->GetView(1)->Rulers(), std::vector<HRuler*>{within});
  // Its marks stand where they were drawn: the half's origin is 400 to the right.
  EXPECT_EQ(layer->GetFinishedRulers(), (std::vector<HRuler*>{across, within}));
  // Clearing the right half takes only what is its own.
  layer->GetView(1)->ClearRulers(true);
  EXPECT_EQ(layer->GetFinishedRulers(), std::vector<HRuler*>{across});
}

TEST_F(MeasViews, ARulersRecordDrawsItAgainInTheViewOfItsAreaAndTheJointViewsAreaIsMinusOne) {
  Measuring();
  const HMeasAreaList dual = List({Area(1, HMeasAreaDesc::kB, 0), Area(2, HMeasAreaDesc::kB, 400)}, 2, 1);
  layer->SyncViews(dual, false);
  HMeasView* right = layer->GetView(1);
  HRulerRequest request;
  request.reference = 71;
  request.methodCode = kDistB;
  request.label = "C";
  right->SetHoverFlag(true);
  ASSERT_TRUE(right->StartRuler(request));
  right->SetHoverFlag(false);
  HRuler* drawn = right->GetCurrentRuler();
  drawn->SetPointFromPointer(450, 120);
  drawn->SetPointFromPointer(520, 180);
  ASSERT_TRUE(drawn->IsFinished());
  HMeasRulerRecord record;
  record.key = 71;
  EXPECT_EQ(Ask(MEAS_LAYER_MAIL_DESCRIBE_RULER, reinterpret_cast<intptr_t>(&record)), 1);
  EXPECT_EQ(record.areaId, 2);
  EXPECT_EQ(record.methodCode, kDistB);
  EXPECT_EQ(record.labelIndex, 3);
  ASSERT_EQ(record.pointCount, 2);
  EXPECT_EQ(std::vector<int16_t>(record.points, record.points + 4), (std::vector<int16_t>{450, 120, 520, 180}));
  HMeasRulerRecord none;
  none.key = 99;
  EXPECT_EQ(Ask(MEAS_LAYER_MAIL_DESCRIBE_RULER, reinterpret_cast<intptr_t>(&none)), 0);
  // Drawn again from the record: finished, the same letter and points.
  right->ClearRulers(true);
  auto* again = reinterpret_cast<HRuler*>(Ask(MEAS_LAYER_MAIL_RESTORE_RULER, reinterpret_cast<intptr_t>(&record)));
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->GetParent(), right);
  EXPECT_TRUE(again->IsFinished());
  EXPECT_EQ(again->GetLabel(), "C");
  HMeasRulerRecord described;
  described.key = 71;
  ASSERT_TRUE(layer->DescribeRuler(&described));
  EXPECT_EQ(std::vector<int16_t>(described.points, described.points + 4), (std::vector<int16_t>{450, 120, 520, 180}));
  // No view of the area, no record: nothing drawn. A claimed count past the
  // record's eight points reads only those.
  record.areaId = 5;
  EXPECT_EQ(Ask(MEAS_LAYER_MAIL_RESTORE_RULER, reinterpret_cast<intptr_t>(&record)), 0);
  EXPECT_EQ(Ask(MEAS_LAYER_MAIL_RESTORE_RULER, 0), 0);
  record.areaId = 1;
  record.key = 72;
  record.pointCount = 4000;
  auto* clamped = reinterpret_cast<HRuler*>(Ask(MEAS_LAYER_MAIL_RESTORE_RULER, reinterpret_cast<intptr_t>(&record)));
  ASSERT_NE(clamped, nullptr);
  EXPECT_TRUE(clamped->IsFinished());
  // The joint view's rulers are described with area -1 and drawn there again.
  layer->UpdateJointView(dual);
  ASSERT_NE(layer->GetJointView(), nullptr);
  record.areaId = -1;
  record.key = 73;
  record.pointCount = 2;
  record.points[0] = 300;
  record.points[2] = 600;
  HRuler* jointRuler = layer->RestoreRuler(&record);
  ASSERT_NE(jointRuler, nullptr);
  EXPECT_EQ(jointRuler->GetParent(), layer->GetJointView());
  HMeasRulerRecord ofJoint;
  ofJoint.key = 73;
  ASSERT_TRUE(layer->DescribeRuler(&ofJoint));
  EXPECT_EQ(ofJoint.areaId, -1);
}

TEST_F(MeasViews, TheFocusedRequestBringsItsViewUpAndTheCursorIntoTheViewOfItsKind) {
  Measuring();
  HMeasAreaDesc m = Area(3, HMeasAreaDesc::kM, 0, 400, 400, 200);
  HMeasAreaDesc right = Area(2, HMeasAreaDesc::kB, 400);
  right.current = true;
  layer->SyncViews(List({Area(1, HMeasAreaDesc::kB, 0), right, m}), false);
  HMeasView* left = layer->GetView(0);
  HMeasView* b = layer->GetView(1);
  HMeasView* mView = layer->GetView(2);
  const auto topmost = [&] { return dynamic_cast<HGraphObject*>(left->GetParent())->GraphChildren().front(); };
  left->SetCursorShape(HMeasView::kCursorPlain);
  b->SetCursorShape(HMeasView::kCursorPlain);
  Ask(MEAS_MAIL_RULER_METHOD, kDistM);
  EXPECT_EQ(topmost(), mView);
  // The first view that takes the method comes up; among the views of its
  // kind the current one takes the cursor.
  EXPECT_TRUE(layer->FocusViewForRequest(kDistB));
  EXPECT_EQ(topmost(), left);
  EXPECT_EQ(b->GetCursorShape(), HMeasView::kCursorMeasure);
  EXPECT_EQ(left->GetCursorShape(), HMeasView::kCursorPlain);
  EXPECT_FALSE(layer->FocusViewForRequest(999)) << "no view takes an unknown method";
  // On a joint layout the joint view takes a 2-D distance; while it draws
  // one, the cursor stays where it is.
  layer->OnAreasReplaced(List({}));
  const HMeasAreaList dual = List({Area(1, HMeasAreaDesc::kB, 0), right}, 2, 1);
  layer->SyncViews(dual, false);
  layer->UpdateJointView(dual);
  HBMeasView* joint = layer->GetJointView();
  ASSERT_NE(joint, nullptr);
  ASSERT_NE(Started(joint, 81), nullptr);
  joint->SetCursorShape(HMeasView::kCursorPlain);
  EXPECT_TRUE(layer->FocusViewForRequest(kDistB));
  EXPECT_TRUE(joint->HasCurrentRuler());
  EXPECT_EQ(joint->GetCursorShape(), HMeasView::kCursorPlain);
  mView = layer->GetView(1);
  ASSERT_NE(mView, nullptr);
  // Centring the cursor counts the pointer inside, once it is not yet.
  EXPECT_FALSE(mView->IsPointerInside());
  layer->CenterCursorInView(mView, nullptr);
  EXPECT_TRUE(mView->IsPointerInside());
  layer->CenterCursorInView(nullptr, nullptr);
}

// A later step of a calculation waits for the user: the trackball moving the
// pointer over a view without a ruler starts it. The layer tells the
// controllers whether a new ruler starts at once: while the next request
// chooses its view afresh.
TEST_F(MeasViews, APointerMovedOverAViewWithoutARulerStartsTheRulerTheItemWaitsFor) {
  Measuring();
  layer->SyncViews(List({Area(1, HMeasAreaDesc::kB, 100, 60, 400, 300)}), false);
  HMeasView* view = layer->GetView(0);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(Ask(MEAS_VIEW_MAIL_WAITS_FOR_RULER, 0), 0);
  Ask(MEAS_MAIL_LAYER_ALLOW_RULER, 1);
  EXPECT_EQ(Ask(MEAS_VIEW_MAIL_WAITS_FOR_RULER, 0), 1) << "the next ruler chooses its view";
  HRulerRequest request;
  request.reference = 41;
  request.methodCode = kDistB;
  Ask(MEAS_MAIL_START_RULER, reinterpret_cast<intptr_t>(&request));
  EXPECT_EQ(Ask(MEAS_VIEW_MAIL_WAITS_FOR_RULER, 0), 0) << "the request took the choice";
  HMessage end(nullptr, 0, MEAS_MAIL_END_RULER, 0, 41);
  layer->OnMail(end);
  ASSERT_FALSE(view->HasCurrentRuler());

  // The pointer enters at (200, 200), then moves as the table says.
  HMessage enter = PointerMail(0, 200, 200);
  view->OnMouseEnter(enter);
  struct Case {
    int32_t waiting;
    int32_t x, y;
    size_t starts;
  } cases[] = {
      {1, 200, 200, 0},  // the entry point again (a hover check): no move
      {0, 230, 200, 0},  // nothing waits
      {1, 250, 210, 1},  // a step waits: the move starts it
      {1, 250, 210, 0},  // the same point again
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x * 1000 + c.y);
    manager.waiting = c.waiting;
    manager.mails.clear();
    HMessage move = PointerMail(0, c.x, c.y);
    view->OnMouseMove(move);
    Settle();
    EXPECT_EQ(manager.Count(MEAS_VIEW_MAIL_START_WAITING), c.starts);
  }
  // A ruler being drawn takes the moves itself.
  ASSERT_NE(Started(view, 42), nullptr);
  manager.mails.clear();
  HMessage drawing = PointerMail(0, 300, 220);
  view->OnMouseMove(drawing);
  Settle();
  EXPECT_EQ(manager.Count(MEAS_VIEW_MAIL_START_WAITING), 0u);
  EXPECT_EQ(manager.Count(MEAS_VIEW_MAIL_WAITS_FOR_RULER), 0u);
  // Finished, its marks (as large as the image) are a drawing: a move the
  // screen routes passes them to the view, so the next step can start.
  HRuler* drawn = view->GetCurrentRuler();
  ASSERT_NE(drawn, nullptr);
  drawn->SetPointFromPointer(300, 220);
  drawn->SetPointFromPointer(340, 240);
  ASSERT_TRUE(drawn->IsFinished());
  ASSERT_FALSE(view->HasCurrentRuler());
  layer->Show();
  manager.waiting = 1;
  manager.mails.clear();
  for (int32_t x : {320, 330}) {
    HMessage routed = PointerMail(INPUT_MAIL_MOVE, x, 230);
    Screen()->RouteMailA(routed);
  }
  Settle();
  EXPECT_EQ(manager.Count(MEAS_VIEW_MAIL_START_WAITING), 1u);
}

// Clear takes a measurement's calipers back together, walking a copy of
// the list: a caliper whose measurement, told its first one went, takes it
// along first is not met again.
TEST_F(MeasViews, ClearSurvivesAMeasurementTakingItsOtherCaliperAlong) {
  Measuring();
  layer->SyncViews(List({Area(1, HMeasAreaDesc::kB, 0)}), false);
  HMeasView* view = layer->GetView(0);
  ASSERT_NE(view, nullptr);
  struct TakesOther : Measurement {
    using Measurement::Measurement;
    void OnRulerDeletedFinished() override {
      if (HMeasView* v = std::exchange(view, nullptr)) v->RemoveRuler(other, true);
    }
    HMeasView* view = nullptr;
    int32_t other = 0;
  } first(4, 9001), second(4, 9001);
  const auto drawn = [&](int32_t key, HBasicControllerInterface* listener) {
    HRulerRequest request;
    request.reference = key;
    request.group = 4;
    request.methodCode = kDistB;
    request.listener = listener;
    view->SetHoverFlag(true);
    EXPECT_TRUE(view->StartRuler(request));
    view->SetHoverFlag(false);
    HRuler* r = view->GetCurrentRuler();
    if (r) {
      r->SetPointFromPointer(100, static_cast<int16_t>(key));
      r->SetPointFromPointer(180, static_cast<int16_t>(key));
    }
    return r;
  };
  ASSERT_NE(drawn(61, &first), nullptr);
  ASSERT_NE(drawn(62, &second), nullptr);
  ASSERT_EQ(layer->GetFinishedRulers().size(), 2u);
  first.view = view;
  first.other = 62;
  EXPECT_TRUE(layer->UndoLastResult());
  EXPECT_TRUE(layer->GetFinishedRulers().empty());
  EXPECT_EQ(first.view, nullptr) << "the first caliper went first";
}

TEST_F(MeasViews, TheUpdateKeyAndTheRulersOwnPauseReachOnlyARulerBeingDrawn) {
  Measuring();
  layer->SyncViews(List({Area(1, HMeasAreaDesc::kB, 0)}), false);
  HMeasView* view = layer->GetView(0);
  const auto advance = [&] {
    HMessage key(nullptr, 0, UPDATE_MODE_KEY_MAIL, 0, 0);
    return layer->OnAdvanceKey(key);
  };
  EXPECT_FALSE(advance()) << "no ruler";
  HRuler* ruler = Started(view, 91);
  ASSERT_NE(ruler, nullptr);
  EXPECT_FALSE(advance()) << "no point set yet";
  ruler->SetPointFromPointer(100, 100);
  EXPECT_TRUE(advance());
  // The ruler's dialog pauses it: the trackball goes and comes back.
  ruler->AcquireTrackball();
  ASSERT_NE(ruler->TrackballState(), 0);
  HChildMessage stop;
  stop.mailId = MEAS_VIEW_NOTIFY_STOP_FOR_RULER;
  view->OnChildNotify(stop);
  EXPECT_EQ(ruler->TrackballState(), 0);
  EXPECT_EQ(view->GetCursorShape(), HMeasView::kCursorPlain);
  HChildMessage resume;
  resume.mailId = MEAS_VIEW_NOTIFY_RESUME_FOR_RULER;
  view->OnChildNotify(resume);
  EXPECT_NE(ruler->TrackballState(), 0);
  layer->ShowResultsOnly();
  EXPECT_FALSE(advance()) << "results only";
}

// A still is reviewed: one without measurements empties the result window,
// as the layer's own reset does; one with result groups hands them to it.
class WindowMails : public HObject {
 public:
  explicit WindowMails(HObject* parent) : HObject(parent, MEAS_RESULT_WINDOW_ID) {}
  void OnMail(HMessage& r) override { mails.emplace_back(r.mailId, r.param); }
  std::vector<std::pair<int32_t, uint16_t>> mails;
};

TEST_F(MeasViews, AStillWithoutMeasurementsEmptiesTheResultWindowAndOneWithGroupsFillsIt) {
  SetMeasResultViewMaker([](HMeasLayer* owner) -> HObject* { return new HObject(owner, 0); });
  WindowMails window(App());
  HDataSet none(TAG_KIND_INT);
  EXPECT_EQ(Ask(MEAS_MAIL_RESTORE_GRAPHICS, reinterpret_cast<intptr_t>(&none)), 0);
  EXPECT_TRUE(window.mails.empty()) << "no window made for it";
  ASSERT_NE(layer->EnsureResultView(), nullptr);
  EXPECT_EQ(Ask(MEAS_MAIL_RESTORE_GRAPHICS, reinterpret_cast<intptr_t>(&none)), 0);
  using Mails = std::vector<std::pair<int32_t, uint16_t>>;
  EXPECT_EQ(window.mails, (Mails{{MEAS_MAIL_LAYER_CLEAR, 0}}));

  std::vector<HMeasResultGroup> groups(1);
  groups[0].id = 1;
  groups[0].valid = 1;
  HMeasResultItem item;
  item.value = std::make_unique<HFloatMeasValue>(2.5f);
  groups[0].items.push_back(std::move(item));
  HDataSet still(TAG_KIND_INT);
  ASSERT_TRUE(HMeasGraphicsFile::Write({}, groups, &still));
  window.mails.clear();
  EXPECT_EQ(Ask(MEAS_MAIL_RESTORE_GRAPHICS, reinterpret_cast<intptr_t>(&still)), 1);
  EXPECT_EQ(window.mails, (Mails{{MEAS_MAIL_RESULT_GROUPS, kShowResultGroups}}));
  SetMeasResultViewMaker(nullptr);
}

// A still saved while the runtime measures on charts keeps what the charts
// show; reopened, the runtime starts over in that mode and the charts get
// their results back. In the common mode the result window's groups are
// kept instead and the charts are not asked.
class Charts : public HObject {
 public:
  explicit Charts(HObject* parent) : HObject(parent, GRAPH_RESULT_WINDOW_ID) {
    SubscribeMail(MEAS_MAIL_GRAPH_RESULT, ANY_SENDER);
  }
  void OnMail(HMessage& r) override {
    if (r.mailId == MEAS_MAIL_GRAPH_RESULT) {
      shown.push_back(*reinterpret_cast<const HMeasGraphResultGroup*>(r.data));
    } else if (r.mailId == MEAS_MAIL_RESULT_GROUPS && r.param == kTakeAssignedResults) {
      ++asked;
      auto* out = reinterpret_cast<std::vector<HMeasGraphResultGroup>*>(r.data);
      HMeasGraphResultGroup hist;
      hist.measurementId = 51;
      hist.graphType = HMeasGraphResultGroup::kHistogram;
      hist.value = std::make_unique<HFloatMeasValue>(7.5f);
      hist.place = 1;
      hist.show = 1;
      out->push_back(hist);
      out->push_back(HMeasGraphResultGroup{});  // the other place, empty
    }
  }
  int asked = 0;
  std::vector<HMeasGraphResultGroup> shown;
};

// Each measurement the still keeps (its number and operation beside the
// key) comes back to the runtime after the mode, and its rulers to the
// controller made for it; on the charts only the measurement a chart's
// result names is kept, not one the charts do not show nor a caliper whose
// measurement has gone.
TEST_F(MeasViews, AStillSavedOnChartsKeepsTheirResultsAndReopensInItsMode) {
  Measuring();
  layer->SyncViews(List({Area(1, HMeasAreaDesc::kB, 0)}), false);
  Measurement charted(51, 9001), other(52, 9002);
  HRuler* ruler = DrawnDistance(*layer, 51, 7, 100, &charted);
  ASSERT_NE(ruler, nullptr);
  ASSERT_TRUE(ruler->IsFinished());
  ASSERT_NE(DrawnDistance(*layer, 52, 8, 150, &other), nullptr);
  ASSERT_NE(DrawnDistance(*layer, 53, 9, 200), nullptr);
  const struct {
    int32_t mode;
    int asked;
    size_t shown;
    int32_t saved;
    std::vector<int32_t> operations;
  } cases[] = {{0, 0, 0, 3, {9001, 9002}}, {1, 1, 1, 1, {9001}}, {2, 1, 1, 1, {9001}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    Charts charts(App());
    manager.stateType = c.mode;
    HDataSet still(TAG_KIND_INT);
    ASSERT_EQ(Ask(MEAS_MAIL_SAVE_GRAPHICS, reinterpret_cast<intptr_t>(&still)), 1);
    EXPECT_EQ(charts.asked, c.asked);
    HGroupElement* top = FindIntTagGroup(&still, HMeasGraphicsFile::kGroup);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(FindIntTagGroup(top, HMeasGraphicsFile::kAssignedResults) != nullptr, c.asked == 1);
    uint8_t count[4] = {};
    ASSERT_TRUE(GetIntTagValue(count, 4, 0, FindIntTagGroup(top, HMeasGraphicsFile::kControllers)));
    EXPECT_EQ(GetLE32(count), static_cast<uint32_t>(c.saved));
    manager.mails.clear();
    manager.operations.clear();
    manager.taken.clear();
    ASSERT_EQ(Ask(MEAS_MAIL_RESTORE_GRAPHICS, reinterpret_cast<intptr_t>(&still)), 1);
    using Sent = std::vector<std::pair<int32_t, intptr_t>>;
    Sent sent{{MEAS_MAIL_RESTART_FROM_LAYER, c.mode}, {MEAS_MAIL_FRAME_MEASUREMENTS, 51}};
    if (c.mode == 0) sent.emplace_back(MEAS_MAIL_FRAME_MEASUREMENTS, 52);
    EXPECT_EQ(manager.mails, sent);
    EXPECT_EQ(manager.operations, c.operations);
    EXPECT_EQ(layer->GetFinishedRulers().size(), static_cast<size_t>(c.saved));
    // The layer's own restored rulers, handed over: no second one drawn.
    ASSERT_EQ(manager.taken.size(), c.operations.size());
    for (size_t i = 0; i < manager.taken.size(); ++i) {
      ASSERT_NE(manager.taken[i], nullptr);
      EXPECT_EQ(manager.taken[i], layer->GetFinishedRulers()[i]);
      EXPECT_EQ(manager.taken[i]->Controller(), manager.takers[manager.takers.size() - manager.taken.size() + i].get());
      EXPECT_GE(manager.taken[i]->GetKey(), 700);
      EXPECT_EQ(Ask(MEAS_MAIL_RULER_STATE, manager.taken[i]->GetKey()), 2) << "its controller's ruler stands finished";
    }
    ASSERT_EQ(charts.shown.size(), c.shown);
    if (c.shown == 0) continue;
    const HMeasGraphResultGroup& back = charts.shown[0];
    EXPECT_EQ(back.measurementId, 51);
    EXPECT_EQ(back.graphType, HMeasGraphResultGroup::kHistogram);
    EXPECT_EQ(back.place, 1);
    float v = 0;
    ASSERT_NE(back.value, nullptr);
    back.value->GetFloat(&v);
    EXPECT_EQ(v, 7.5f);
  }
  EXPECT_EQ(layer->GetFinishedRulers().size(), 1u) << "the reopened still's caliper";
}

// A frozen picture's review on another frame takes what was drawn on that
// area and on the joint picture over both halves, each ruler being drawn
// told; the other half keeps its own.
TEST_F(MeasViews, AReviewOnAnotherFrameDropsThatAreasCalipersAndTheJointViews) {
  Measuring();
  HImg2MeasLayerMsgProcessor images(App(), 2140, layer);
  const HMeasAreaList list = List({Area(1, HMeasAreaDesc::kB, 500), Area(2, HMeasAreaDesc::kB, 100)}, 2, 1);
  layer->SyncViews(list, false);
  layer->UpdateJointView(list);
  ASSERT_NE(layer->GetJointView(), nullptr);
  HMeasView* halves[2] = {layer->GetView(0), layer->GetView(1)};
  ASSERT_TRUE(halves[0] && halves[1]);
  HMeasView* moved = halves[0]->GetAreaId() == 2 ? halves[0] : halves[1];
  HMeasView* kept = moved == halves[0] ? halves[1] : halves[0];
  ASSERT_NE(Started(moved, 301), nullptr);
  ASSERT_NE(Started(kept, 302), nullptr);
  ASSERT_NE(Started(layer->GetJointView(), 303), nullptr);
  drops.keys.clear();
  HObject imaging(App(), 0);
  imaging.PublishMail(APP_IMG_CINE_MOVED, 0, 2);
  EXPECT_FALSE(moved->HasCurrentRuler());
  EXPECT_FALSE(layer->GetJointView()->HasCurrentRuler());
  EXPECT_TRUE(kept->HasCurrentRuler());
  std::sort(drops.keys.begin(), drops.keys.end());
  EXPECT_EQ(drops.keys, (std::vector<int32_t>{301, 303}));
}

}  // namespace measviews
