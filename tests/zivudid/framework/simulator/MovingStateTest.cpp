// Moving states claim the pointer (or the touch screen) for the dragged
// object and give it back at the end; the outline state drags a grey frame
// and moves the object once when the drag ends. The screen's layers give the
// outline its place above everything else.
#include <gtest/gtest.h>

#include <vector>

#include "src/kernel/HInputQueues.h"
#include "src/kernel/HObject.h"
#include "src/kernel/HResManager.h"
#include "src/kernel/HInputMails.h"
#include "zivudid/framework/arch/HInputResManager.h"
#include "zivudid/framework/simulator/HBitPattern.h"
#include "zivudid/framework/simulator/HCursor.h"
#include "zivudid/framework/simulator/HFrameDevice.h"
#include "zivudid/framework/simulator/HPainter.h"
#include "zivudid/framework/simulator/HScreen.h"

namespace {
constexpr uint32_t kBlue = 0x0000FF;
constexpr uint32_t kGrey = 0xC8C8C8;

intptr_t Point(int32_t x, int32_t y) { return PackData(y, x); }

HMessage Mail(int32_t id, int32_t x, int32_t y) {
  HMessage m;
  m.mailId = id;
  m.data = Point(x, y);
  return m;
}

// An opaque view that leaves its pointer steps to its input state.
class Box : public HRectView {
 public:
  Box(HObject* parent, int32_t x, int32_t y, int32_t w, int32_t h) : HRectView(parent, 0, x, y, w, h) {}
  void Paint(HPainter& p) override {
    p.SetBackColor(kBlue);
    p.FillRect(0, 0, GetWidth() - 1, GetHeight() - 1);
  }
  void AfterStateMove(HMessage&, int32_t) override { ++afterMoves; }
  int afterMoves = 0;
};

// What an arbiter was asked: the requests and the pointer positions handed on.
struct Seen {
  int32_t mail;
  MouseResUserInfo info;
};

class RecordingArbiter : public HResManager {
 public:
  RecordingArbiter(HObject* parent, int32_t id) : HResManager(parent, id) {}
  void OnMail(HMessage& record) override {
    if (record.mailId == RES_MAIL_APPLY || record.mailId == RES_MAIL_CURSOR_POS) {
      if (auto* m = dynamic_cast<const MouseResUserInfo*>(reinterpret_cast<ResUserInfo*>(record.data))) {
        Seen s{record.mailId, {}};
        CopyFields(*m, s.info);
        seen.push_back(s);
      }
    }
    HResManager::OnMail(record);
  }
  int Count(int32_t mail) const {
    int n = 0;
    for (const Seen& s : seen) n += s.mail == mail;
    return n;
  }
  const Seen* Last(int32_t mail) const {
    for (auto it = seen.rbegin(); it != seen.rend(); ++it)
      if (it->mail == mail) return &*it;
    return nullptr;
  }
  std::vector<Seen> seen;

 private:
  static void CopyFields(const MouseResUserInfo& from, MouseResUserInfo& to) {
    to.applicant = from.applicant;
    to.tag = from.tag;
    to.priority = from.priority;
    to.absolute = from.absolute;
    to.screenDispatch = from.screenDispatch;
    to.cursorVisible = from.cursorVisible;
    to.restorePosition = from.restorePosition;
    to.cursorShape = from.cursorShape;
    to.moveInterval = from.moveInterval;
    to.cursorX = from.cursorX;
    to.cursorY = from.cursorY;
    to.toolButtonSpec = nullptr;  // the request keeps its own
  }
};

// Screen 100 x 80 (black) with a group at (10, 10) and, inside it, a blue
// 20 x 10 box at screen (30, 20).
class ScreenFixture : public ::testing::Test {
 protected:
  ScreenFixture() {
    ResetObjectIds();
    root = new HObject(nullptr, 1);
    screen = new HScreen(root, SCREEN_OBJECT_ID, 0, 0, 100, 80);
    frame = new HFrameDevice(7);
    screen->SetCursor(new HCursor(frame, 100, 80));
    screen->AttachDevice(frame);
    group = new HGraphGroup(screen, 0, 10, 10, 80, 60);
    box = new Box(group, 20, 10, 20, 10);
  }
  ~ScreenFixture() override {
    delete root;
    delete frame;
    KernelMailQueue().Clear();
    ResetObjectIds();
  }
  void ShowAll() {
    screen->Show();
    screen->Repaint();
  }
  uint32_t Px(int x, int y) { return frame->GetPixel(x, y); }
  bool Dragging() const { return dynamic_cast<HGraphObjectMovingState*>(box->GetState()) != nullptr; }
  HObject* root;
  HScreen* screen;
  HFrameDevice* frame;
  HGraphGroup* group;
  Box* box;
};

// A grey frame with corners (l, t) and (r, b), inclusive.
void ExpectOutlineAt(HFrameDevice* frame, int32_t l, int32_t t, int32_t r, int32_t b) {
  for (int32_t x = l; x <= r; ++x) {
    EXPECT_EQ(frame->GetPixel(x, t), kGrey) << x << "," << t;
    EXPECT_EQ(frame->GetPixel(x, b), kGrey) << x << "," << b;
  }
  for (int32_t y = t; y <= b; ++y) {
    EXPECT_EQ(frame->GetPixel(l, y), kGrey) << l << "," << y;
    EXPECT_EQ(frame->GetPixel(r, y), kGrey) << r << "," << y;
  }
}
}  // namespace

// ------------------------------------------------------------ applicants

TEST_F(ScreenFixture, TrackballAndTouchDragsApplyWithTheirOwnValuesAndReleaseAtTheEnd) {
  auto* mouse = new RecordingArbiter(screen, 13);
  auto* touch = new RecordingArbiter(screen, 14);
  ShowAll();
  box->SetFocusPolicy(4);  // dialogs ask with 4

  box->SetState(new HGraphObjectRealTimeMovingState(box, HRect(0, 0, 100, 80), false));
  const Seen* a = mouse->Last(RES_MAIL_APPLY);
  ASSERT_NE(a, nullptr);
  EXPECT_FALSE(a->info.absolute);
  EXPECT_FALSE(a->info.screenDispatch);
  EXPECT_EQ(a->info.tag, 10);
  EXPECT_EQ(a->info.priority, 4);
  EXPECT_FALSE(a->info.cursorVisible);
  EXPECT_TRUE(a->info.restorePosition);
  EXPECT_EQ(a->info.cursorShape, nullptr);
  EXPECT_EQ(a->info.moveInterval, 0);
  EXPECT_EQ(a->info.applicant->GetOwner(), box);
  EXPECT_EQ(touch->seen.size(), 0u);
  ASSERT_EQ(mouse->GetClaims().size(), 1u);
  HMessage press = Mail(INPUT_MAIL_LEFT_BUTTON, 1, 1);
  box->OnLButtonDown(press);
  EXPECT_FALSE(Dragging());
  EXPECT_TRUE(mouse->GetClaims().empty());

  box->SetState(new HGraphObjectRealTimeMovingState(box, HRect(0, 0, 100, 80), true));
  const Seen* t = touch->Last(RES_MAIL_APPLY);
  ASSERT_NE(t, nullptr);
  EXPECT_TRUE(t->info.absolute);
  EXPECT_FALSE(t->info.screenDispatch);
  EXPECT_EQ(t->info.tag, 0);
  EXPECT_EQ(t->info.priority, 4);
  EXPECT_TRUE(t->info.cursorVisible);
  EXPECT_TRUE(t->info.restorePosition);
  EXPECT_EQ(t->info.applicant->GetOwner(), box);
  EXPECT_EQ(mouse->Count(RES_MAIL_APPLY), 1);
  ASSERT_EQ(touch->GetClaims().size(), 1u);
  HMessage up = Mail(GM_TOUCH_UP, 1, 1);
  box->OnPointerUp(up);
  EXPECT_FALSE(Dragging());
  EXPECT_TRUE(touch->GetClaims().empty());
}

TEST_F(ScreenFixture, PointerMovesAreHandedToTheArbiterOnlyWhileTheDragHoldsThePointer) {
  auto* mouse = new RecordingArbiter(screen, 13);
  ShowAll();
  box->SetState(new HGraphObjectRealTimeMovingState(box, HRect(0, 0, 100, 80), false));
  auto* state = static_cast<HGraphObjectMovingState*>(box->GetState());

  HMessage move = Mail(INPUT_MAIL_MOVE, 3, -2);
  box->RouteMailA(move);
  ASSERT_EQ(mouse->Count(RES_MAIL_CURSOR_POS), 1);
  const Seen* pos = mouse->Last(RES_MAIL_CURSOR_POS);
  EXPECT_EQ(pos->info.cursorX, 3);
  EXPECT_EQ(pos->info.cursorY, -2);
  EXPECT_EQ(pos->info.tag, 0);
  EXPECT_EQ(box->GetX(), 33);  // and the owner still gets the step, without a hit test
  EXPECT_EQ(box->GetY(), 18);

  HMessage release = Mail(GM_LBUTTON_UP, 3, -2);
  box->RouteMailA(release);
  EXPECT_EQ(mouse->Count(RES_MAIL_CURSOR_POS), 1);  // only moves are handed on

  // Behind the state's back the claim is withdrawn: moves are neither handed
  // on nor do they move the owner, but the owner still sees them.
  state->GetMouseApplicant()->Release(RES_TAG_ANY);
  const int before = box->afterMoves;
  box->RouteMailA(move);
  EXPECT_EQ(mouse->Count(RES_MAIL_CURSOR_POS), 1);
  EXPECT_EQ(box->GetX(), 33);
  EXPECT_EQ(box->afterMoves, before + 1);
}

TEST_F(ScreenFixture, StepsCountOnlyWhileThePointerArbiterNamesTheDragAsHolder) {
  auto* arbiter = new HMouseResManager(screen, screen);
  ShowAll();
  HObject other(nullptr, 0);
  HMouseResApplicant busy(&other, MOUSE_MANAGER_ID);
  ASSERT_EQ(busy.Apply(false, false, 0, 9, false, nullptr, false, nullptr, 0), 1);

  box->SetState(new HGraphObjectRealTimeMovingState(box, HRect(0, 0, 100, 80), false));
  auto* state = static_cast<HGraphObjectMovingState*>(box->GetState());
  EXPECT_EQ(state->GetMouseApplicant()->Query(HGraphObjectMovingState::kMoveTag), 1);
  HMessage step = Mail(INPUT_MAIL_MOVE, 4, 2);
  box->OnMouseMove(step);
  EXPECT_EQ(box->GetX(), 30);
  EXPECT_EQ(box->afterMoves, 1);

  busy.Release(RES_TAG_ANY);  // the drag's claim now holds
  EXPECT_EQ(state->GetMouseApplicant()->Query(HGraphObjectMovingState::kMoveTag), 2);
  // A step as the arbiter delivers it: relative, straight to the owner.
  arbiter->OnMail(step);
  EXPECT_EQ(box->GetX(), 34);
  EXPECT_EQ(box->GetY(), 22);

  HMessage press = Mail(INPUT_MAIL_LEFT_BUTTON, 0, 0);
  arbiter->OnMail(press);
  EXPECT_FALSE(Dragging());
  EXPECT_TRUE(arbiter->GetClaims().empty());
}

// --------------------------------------------------------- outline drag

TEST_F(ScreenFixture, TheOutlineFollowsTheStepsAndTheOwnerMovesOnceWhenTheDragEnds) {
  auto* arbiter = new HMouseResManager(screen, screen);
  screen->CreateLayers();
  ShowAll();
  ASSERT_EQ(Px(30, 20), kBlue);
  HCursor* cursor = screen->GetCursor();
  const int16_t cx = cursor->GetX(), cy = cursor->GetY();

  box->SetState(new HGraphObjectEmulationMovingState(box, HRect(0, 0, 100, 80), false));
  auto* state = static_cast<HGraphObjectEmulationMovingState*>(box->GetState());
  ASSERT_NE(state->GetOutline(), nullptr);
  EXPECT_EQ(state->GetOutline()->GetParent(), GetTopmostGraphObject());
  EXPECT_EQ(state->GetOutline()->GetRect(), HRect(30, 20, 50, 30));
  screen->Repaint();
  ExpectOutlineAt(frame, 30, 20, 49, 29);
  EXPECT_EQ(Px(31, 21), kBlue);  // the box itself is still drawn inside
  EXPECT_EQ(Px(48, 28), kBlue);

  HMessage first = Mail(INPUT_MAIL_MOVE, 5, 3);
  arbiter->OnMail(first);
  HMessage second = Mail(INPUT_MAIL_MOVE, 2, -1);
  arbiter->OnMail(second);
  screen->Repaint();
  EXPECT_EQ(box->GetX(), 30);  // the owner stays put while dragging
  EXPECT_EQ(box->GetY(), 20);
  EXPECT_EQ(state->GetTotalDx(), 7);
  EXPECT_EQ(state->GetTotalDy(), 2);
  EXPECT_EQ(cursor->GetX(), cx + 7);
  EXPECT_EQ(cursor->GetY(), cy + 2);
  ExpectOutlineAt(frame, 37, 22, 56, 31);
  EXPECT_EQ(Px(38, 23), kBlue);
  EXPECT_EQ(Px(30, 20), kBlue);  // the old frame shows the box again
  EXPECT_EQ(Px(49, 29), kBlue);
  EXPECT_EQ(Px(56, 31), kGrey);  // over the black screen beside the box
  EXPECT_EQ(Px(55, 30), 0u);

  HMessage press = Mail(INPUT_MAIL_LEFT_BUTTON, 0, 0);
  arbiter->OnMail(press);
  EXPECT_FALSE(Dragging());
  EXPECT_TRUE(arbiter->GetClaims().empty());
  EXPECT_EQ(box->GetX(), 37);
  EXPECT_EQ(box->GetY(), 22);
  EXPECT_EQ(GetTopmostGraphObject()->GetFirstChild(), nullptr);  // the outline is gone
  screen->Repaint();
  for (int32_t y = 0; y < 80; ++y)
    for (int32_t x = 0; x < 100; ++x) {
      const bool inBox = x >= 37 && x < 57 && y >= 22 && y < 32;
      ASSERT_EQ(Px(x, y), inBox ? kBlue : 0u) << x << "," << y;
    }
}

TEST_F(ScreenFixture, OutlineStepsAreClampedAndTheOwnerLandsWhereTheOutlineWasDropped) {
  new HMouseResManager(screen, screen);
  screen->CreateLayers();
  ShowAll();
  box->SetState(new HGraphObjectEmulationMovingState(box, HRect(10, 10, 60, 50), false));
  HMessage far = Mail(INPUT_MAIL_MOVE, 40, 40);
  box->OnMouseMove(far);
  auto* state = static_cast<HGraphObjectEmulationMovingState*>(box->GetState());
  EXPECT_EQ(state->GetOutline()->GetRect(), HRect(40, 40, 60, 50));
  HMessage back = Mail(INPUT_MAIL_MOVE, -100, 0);
  box->OnMouseMove(back);
  EXPECT_EQ(state->GetOutline()->GetRect(), HRect(10, 40, 30, 50));
  state->OnEndDrag(nullptr);
  EXPECT_FALSE(Dragging());
  EXPECT_EQ(box->GetRect(), HRect(10, 40, 30, 50));
}

TEST_F(ScreenFixture, ATouchOutlineDragCentresOnThePointAndLeavesTheCursorAlone) {
  screen->CreateLayers();
  ShowAll();
  HCursor* cursor = screen->GetCursor();
  const int16_t cx = cursor->GetX(), cy = cursor->GetY();
  box->SetState(new HGraphObjectEmulationMovingState(box, HRect(0, 0, 100, 80), true));
  HMessage touch = Mail(GM_TOUCH_MOVE, 70, 60);
  box->OnTouchMove(touch);
  auto* state = static_cast<HGraphObjectEmulationMovingState*>(box->GetState());
  EXPECT_EQ(state->GetOutline()->GetRect(), HRect(60, 55, 80, 65));
  screen->Repaint();
  ExpectOutlineAt(frame, 60, 55, 79, 64);
  EXPECT_EQ(Px(61, 56), 0u);
  EXPECT_EQ(cursor->GetX(), cx);
  EXPECT_EQ(cursor->GetY(), cy);
  HMessage up = Mail(GM_TOUCH_UP, 70, 60);
  box->OnPointerUp(up);
  EXPECT_EQ(box->GetRect(), HRect(60, 55, 80, 65));
}

struct OutlineParentCase {
  const char* name;
  int32_t screenId;
  bool layers;
  bool inTopmost;  // else in the screen
};

class OutlineParent : public ::testing::TestWithParam<OutlineParentCase> {};

TEST_P(OutlineParent, TheOutlineLiesInTheTopmostLayerOfTheMainScreenElseInTheScreen) {
  const OutlineParentCase& c = GetParam();
  ResetObjectIds();
  auto* root = new HObject(nullptr, 1);
  auto* screen = new HScreen(root, c.screenId, 0, 0, 100, 80);
  auto* owner = new Box(new HGraphGroup(screen, 0, 0, 0, 100, 80), 5, 5, 10, 10);
  if (c.layers) screen->CreateLayers();
  screen->Show();
  owner->SetState(new HGraphObjectEmulationMovingState(owner, HRect(0, 0, 100, 80), true));
  auto* state = static_cast<HGraphObjectEmulationMovingState*>(owner->GetState());
  HObject* expected = c.inTopmost ? static_cast<HObject*>(GetTopmostGraphObject()) : screen;
  EXPECT_EQ(state->GetOutline()->GetParent(), expected);
  EXPECT_EQ(state->GetOutline()->GetColor(), HGraphObjectEmulationMovingState::kOutlineColour);
  EXPECT_EQ(state->GetOutline()->GetPointCount(), 2 * 10 + 2 * 8);
  delete root;
  KernelMailQueue().Clear();
  ResetObjectIds();
}

INSTANTIATE_TEST_SUITE_P(
    EmulationMovingState, OutlineParent,
    ::testing::Values(OutlineParentCase{"MainScreenWithLayers", SCREEN_OBJECT_ID, true, true},
                      OutlineParentCase{"MainScreenWithoutLayers", SCREEN_OBJECT_ID, false, false},
                      OutlineParentCase{"OtherScreen", 3, true, false}),
    [](const ::testing::TestParamInfo<OutlineParentCase>& i) { return std::string(i.param.name); });

// ---------------------------------------------------------------- layers

TEST_F(ScreenFixture, CreateLayersPutsTheSystemThenTheTopmostLayerOnTopOfTheScreen) {
  EXPECT_EQ(GetTopmostGraphObject(), nullptr);
  screen->CreateLayers();
  HObject* sys = FindObjectById(SYSTEM_LAYER_ID);
  HObject* top = FindObjectById(TOPMOST_LAYER_ID);
  ASSERT_NE(sys, nullptr);
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(sys, screen->GetSystemLayer());
  EXPECT_EQ(top, screen->GetTopmostLayer());
  EXPECT_EQ(GetSystemLayer(), sys);
  EXPECT_EQ(GetTopmostGraphObject(), top);
  EXPECT_EQ(screen->GetLastChild(), top);
  EXPECT_EQ(top->PrevSibling(), sys);
  auto* layer = static_cast<HGraphObject*>(top);
  EXPECT_TRUE(layer->IsGroup());
  EXPECT_TRUE(layer->IsMouseTransparent());  // pointer mails reach what lies beneath
  EXPECT_EQ(layer->GetRect(), HRect(0, 0, 1368, 768));

  screen->CreateLayers();  // once only
  EXPECT_EQ(screen->GetLastChild(), top);
  EXPECT_EQ(FindObjectById(TOPMOST_LAYER_ID), top);

  // A pointer mail over an object beneath the layers still finds it.
  ShowAll();
  HMessage over = Mail(INPUT_MAIL_MOVE, 35, 25);
  screen->RouteMailA(over);
  EXPECT_EQ(screen->GetHoverObject(), box);

  delete screen;
  screen = nullptr;
  EXPECT_EQ(GetTopmostGraphObject(), nullptr);
  EXPECT_EQ(GetSystemLayer(), nullptr);
}

// ------------------------------------------------------ pattern regions

TEST_F(ScreenFixture, PatternRegionsAreWhatTheManagerRecordedAndNoneForGroups) {
  ShowAll();
  HRegion recorded;
  box->GetPatternRegion(recorded);
  EXPECT_EQ(recorded, box->VisibleRegion());
  EXPECT_FALSE(recorded.IsEmpty());
  group->PatternRegion().Assign(HRegion(HRect(0, 0, 5, 5)));
  group->GetPatternRegion(recorded);
  EXPECT_TRUE(recorded.IsEmpty());
}

TEST_F(ScreenFixture, DestroyingTheDraggedObjectGivesThePointerBackAndTakesTheOutlineAlong) {
  auto* arbiter = new HMouseResManager(screen, screen);
  screen->CreateLayers();
  ShowAll();
  box->SetState(new HGraphObjectEmulationMovingState(box, HRect(0, 0, 100, 80), false));
  HMessage step = Mail(INPUT_MAIL_MOVE, 5, 5);
  arbiter->OnMail(step);
  ASSERT_NE(GetTopmostGraphObject()->GetFirstChild(), nullptr);
  delete box;
  box = nullptr;
  EXPECT_TRUE(arbiter->GetClaims().empty());
  EXPECT_EQ(GetTopmostGraphObject()->GetFirstChild(), nullptr);
  screen->Repaint();
  EXPECT_EQ(Px(35, 25), 0u);  // neither box nor outline is left on the screen
  EXPECT_EQ(Px(54, 34), 0u);
}
