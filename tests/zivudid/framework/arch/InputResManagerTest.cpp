/*
 * Drives the pointer, focus, touch, knob and mode resource managers through mails and checks who
 * receives the input. A test lets applicants claim a resource at some priority, sends raw input
 * mails to the manager's id, and compares the text entries that Holder and TestScreen append to
 * one shared log. Take empties that log, so an expectation covers what happened since the previous
 * Take. Time comes from a manual clock, so interval tests advance it and then service the timers
 * themselves. The managers under test besides the mouse manager are built inside the test that
 * needs them.
 */
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "src/kernel/HInterrupt.h"
#include "src/kernel/KernelFixture.h"
#include "src/kernel/HProjectOption.h"
#include "zivudid/framework/arch/HAcceleratorStrategy.h"
#include "src/kernel/HInputMails.h"
#include "zivudid/framework/arch/HInputResManager.h"
#include "zivudid/framework/arch/HMsgManager.h"
#include "zivudid/framework/commontool/HStopwatch.h"
#include "zivudid/framework/simulator/HAbstractScreen.h"
#include "src/kernel/HResourceSpecs.h"

namespace {

// Unpacks a position as the managers pack it: x in the low 16 bits, y in the high 16. The int16_t
// casts bring the sign back, so PackData(-10, 20) prints as "(20,-10)".
std::string XY(intptr_t data) {
  char text[32];
  std::snprintf(text, sizeof text, "(%d,%d)", static_cast<int16_t>(data & 0xFFFF),
                static_cast<int16_t>((data >> 16) & 0xFFFF));
  return text;
}

// The cast matches %x, which takes an unsigned value; eight digits and the terminator fit the 16
// bytes, so a negative id is not cut short.
std::string Hex(int32_t id) {
  char text[16];
  std::snprintf(text, sizeof text, "%x", static_cast<uint32_t>(id));
  return text;
}

// Declared ahead because Holder calls it, while its body needs the complete Holder type for the
// dynamic_cast.
std::string NameOf(const HObject* object);

// A component that holds input resources and records how input reaches it.
class Holder : public HObject {
 public:
  // In the initializer the inner name is the parameter, so the string is moved from the argument
  // into the member of the same name.
  Holder(HObject* parent, int32_t id, std::string name, MailLog* log, bool graph = false)
      : HObject(parent, id), name(std::move(name)), m_log(log), m_graph(graph) {}
  // The three delivery paths get different words in the log: "key" for focus keys and knob steps,
  // "A" for pointer mails and "B" for touch mails. An expectation therefore also proves which
  // virtual method the manager chose.
  void OnBroadcast(HMessage& r) override { Note("key", r); }
  intptr_t RouteMailA(HMessage& r) override {
    Note("A", r);
    return 0;
  }
  intptr_t RouteMailB(HMessage& r) override {
    Note("B", r);
    return 0;
  }
  void OnMail(HMessage& r) override { m_log->Add(name + ":mail " + Hex(r.mailId)); }
  // The first argument is the other claimant's object passed as an integer: the one that took the
  // resource here, the one that gave it up in DelegateCallB.
  void DelegateCallA(intptr_t other, intptr_t, intptr_t) override {
    m_log->Add(name + ":lost to " + NameOf(reinterpret_cast<HObject*>(other)));
  }
  void DelegateCallB(intptr_t other, intptr_t, intptr_t) override {
    m_log->Add(name + ":gained from " + NameOf(reinterpret_cast<HObject*>(other)));
  }
  bool IsGraphObject() const override { return m_graph; }

  std::string name;
  HMessage last;

 private:
  // Keeps a copy of the message so a test can check its sender and receiver after the call. The
  // parameter is written only when it is not zero, which keeps pointer entries short: key 75 gives
  // "A:key 3 p75 (0,0)", a move gives "A:A 4030 (20,-10)".
  void Note(const char* how, HMessage& r) {
    last = r;
    std::string entry = name + ":" + how + " " + Hex(r.mailId);
    if (r.param) entry += " p" + std::to_string(r.param);
    entry += " " + XY(r.data);
    m_log->Add(entry);
  }
  MailLog* m_log;
  bool m_graph;
};

// The cast gives null for a null pointer as well as for an object that is not a Holder, so both
// print as "?".
std::string NameOf(const HObject* object) {
  auto* holder = dynamic_cast<const Holder*>(object);
  return holder ? holder->name : "?";
}

// Notes pointer and touch mails before handing them to the real screen code, so an entry comes
// ahead of whatever the base class logs or triggers while it handles the same mail.
class TestScreen : public HAbstractScreen {
 public:
  TestScreen(HObject* parent, MailLog* log) : HAbstractScreen(parent, 2, 0, 0, 1368, 768), m_log(log) {}
  void OnMail(HMessage& r) override {
    if (r.mailId == INPUT_MAIL_POINTER_ACTIVITY) {
      m_log->Add("screen:activity " + std::to_string(r.data));
    } else if (r.mailId == INPUT_MAIL_ROUTE_POINTER) {
      // The routed message travels by address in the data field, and its receiver is again an
      // object address, so both need casting back before they can be printed.
      auto* routed = reinterpret_cast<HMessage*>(r.data);
      m_log->Add("screen:route " + Hex(routed->mailId) + " " + XY(routed->data) + " for " +
                 NameOf(reinterpret_cast<HObject*>(routed->receiver)));
    } else if (r.mailId >= INPUT_MAIL_TOUCH_FIRST && r.mailId <= INPUT_MAIL_TOUCH_LAST) {
      m_log->Add("screen:touch " + Hex(r.mailId));
    }
    HAbstractScreen::OnMail(r);
  }
  // Does not call the base class, so the pointer target a test has set is not cleared here. Tests
  // that need another target set it themselves.
  void EndPointerInteraction(HObject* target) override { m_log->Add("screen:end " + NameOf(target)); }

 private:
  MailLog* m_log;
};

// Builds a small object tree with a screen, a mouse manager and two possible holders, A and B. The
// constructor body runs when all members exist, which is why the cursor can be given to the screen
// there.
class InputManagerTest : public KernelTest {
 protected:
  InputManagerTest() {
    // From here on time stands still until a test advances the clock, which makes the interval
    // checks exact.
    InstallCommonTimer(&clock);
    InitTimers();
    screen.SetCursor(new HCursor(nullptr, ScreenWidth, ScreenHeight));
  }
  // Puts back the process-wide state that would otherwise leak into the next test: timers, the
  // installed clock, the touch screen option and the remainders kept by the conic strategy. The
  // body runs before the members are destroyed, so the clock is still alive while it is being
  // uninstalled.
  ~InputManagerTest() override {
    StopAllTimers();
    InstallCommonTimer(nullptr);
    HProjectOption::GetInstance().SetNumber(PROJECT_OPTION_TOUCH_SCREEN, 0);
    HConicAcceleratorStrategy::ResetRemainders();
  }
  HCursor& Cursor() { return *screen.GetCursor(); }
  intptr_t Send(int32_t to, int32_t mail, uint16_t param, intptr_t data) {
    return root.SendMail(to, mail, param, data);
  }
  // Takes x first, but PackData wants y first; the swap happens here so that the tests can read as
  // (x, y).
  intptr_t Move(int16_t x, int16_t y) { return Send(MOUSE_MANAGER_ID, INPUT_MAIL_MOVE, 0, PackData(y, x)); }
  // Copies and clears in one step. A bare call without using the result serves to drop entries
  // from the setup.
  std::vector<std::string> Take() {
    auto out = log.entries;
    log.entries.clear();
    return out;
  }

  // The order of these members matters: later ones take the addresses of earlier ones. Destruction
  // runs backwards, so the applicants go before their holders, the holders before the mouse
  // manager, and the clock last.
  HManualCommonTimerImp clock;
  HObject root{nullptr, 1};
  TestScreen screen{&root, &log};
  HMouseResManager mouse{&root, &screen};
  Holder a{&root, 101, "A", &log};
  Holder b{&root, 102, "B", &log};
  HMouseResApplicant appA{&a};
  HMouseResApplicant appB{&b};
};

using Log = std::vector<std::string>;

// --------------------------------------------------------------- pointer

TEST_F(InputManagerTest, ScreenDispatchHolderHandsPointerMailsToTheScreen) {
  Recorder listener(&root, 0, "listener", &log);
  listener.SubscribeMail(INPUT_MAIL_POINTER_DELIVERED, ANY_SENDER);
  // The arguments varied in these tests are the first (absolute positions), the second (dispatch
  // through the screen), the third (tag), the fourth (priority, the higher one wins), the sixth
  // (cursor buttons), the seventh (restore the position) and the last (move interval).
  EXPECT_EQ(appA.Apply(false, true, 0, 2, false, nullptr, false, nullptr, 0), 1);
  EXPECT_EQ(appA.Query(0), 3);
  EXPECT_EQ(Send(MOUSE_MANAGER_ID, INPUT_MAIL_SCREEN_DISPATCH, 0, 0), 1);
  EXPECT_TRUE(Cursor().IsShown());
  Cursor().MoveTo(100, 50);
  Take();

  // The move keeps its relative counts (3,5), while the button mail, sent with zero data, carries
  // the cursor position (100,50). In both cases subscribers hear of the delivery before the screen
  // gets the routed mail, and A itself logs nothing.
  Move(3, 5);
  Send(MOUSE_MANAGER_ID, INPUT_MAIL_LEFT_BUTTON, 0, 0);
  EXPECT_EQ(Take(), (Log{"screen:activity 1", "listener:82", "screen:route 4030 (3,5) for A", "listener:82",
                         "screen:route 4031 (100,50) for A"}));
}

TEST_F(InputManagerTest, HolderGetsRelativeMovesAndAbsoluteClampedButtons) {
  // Each row starts with the cursor at (1360,4). A relative claim gets a move unchanged, but a
  // button as cursor plus counts, clamped to the screen: 1360+20=1380 becomes 1367 and 4-10=-6
  // becomes 0. An absolute claim gets moves converted the same way: 1360-2000 becomes 0 and
  // 4+900=904 becomes 767.
  struct Case {
    bool absolute;
    int32_t mail;
    int16_t x, y;
    std::string delivered;
  } cases[] = {
      {false, INPUT_MAIL_MOVE, 20, -10, "A:A 4030 (20,-10)"},
      {false, INPUT_MAIL_LEFT_BUTTON, 20, -10, "A:A 4031 (1367,0)"},
      {false, INPUT_MAIL_LEFT_BUTTON + 2, 0, 0, "A:A 4033 (1360,4)"},
      {true, INPUT_MAIL_MOVE, -2000, 3, "A:A 4030 (0,7)"},
      {true, INPUT_MAIL_MOVE, 3, 900, "A:A 4030 (1363,767)"},
  };
  for (const Case& c : cases) {
    // Applying again with the same applicant and tag changes the existing claim, so the rows can
    // switch between relative and absolute without a release.
    appA.Apply(c.absolute, false, 0, 2, true, nullptr, false, nullptr, 0);
    Cursor().MoveTo(1360, 4);
    Take();
    Send(MOUSE_MANAGER_ID, c.mail, 0, PackData(c.y, c.x));
    Log got = Take();
    ASSERT_FALSE(got.empty());
    // Looks at the last entry because a move also logs a screen activity entry before the
    // delivery.
    EXPECT_EQ(got.back(), c.delivered);
    // The mail was sent by root to the manager's id; the holder sees no sender and its own address
    // as receiver.
    EXPECT_EQ(a.last.sender, nullptr);
    EXPECT_EQ(a.last.receiver, reinterpret_cast<intptr_t>(&a));
    EXPECT_EQ(Cursor().GetX(), 1360);  // conversion does not move the cursor
  }
}

TEST_F(InputManagerTest, AcceleratorOfTheClaimElseOfTheManagerUnlessTouchScreen) {
  appA.Apply(false, false, 0, 2, true, nullptr, false, nullptr, 0);
  Move(0, 5);
  EXPECT_EQ(a.last.data, PackData(5, 0));  // none installed

  Send(MOUSE_MANAGER_ID, INPUT_MAIL_SET_HOLDER_ACCEL, 0,
       reinterpret_cast<intptr_t>(new HThreeAreaMouseAcceleratorStrategy));
  // Two different strategies are installed so that the checks can tell which one was used; the
  // getter below must answer with the holder's, not with this later one.
  Send(MOUSE_MANAGER_ID, INPUT_MAIL_SET_SCREEN_ACCEL, 0, reinterpret_cast<intptr_t>(new HConicAcceleratorStrategy));
  EXPECT_EQ(Send(MOUSE_MANAGER_ID, INPUT_MAIL_GET_HOLDER_ACCEL, 0, 0),
            reinterpret_cast<intptr_t>(mouse.GetHolderAccelerator()));
  Move(0, 5);
  EXPECT_EQ(XY(a.last.data), "(0,9)");
  Cursor().MoveTo(40, 40);
  Send(MOUSE_MANAGER_ID, INPUT_MAIL_LEFT_BUTTON, 0, 0);  // no counts: nothing to accelerate
  EXPECT_EQ(XY(a.last.data), "(40,40)");

  Send(MOUSE_MANAGER_ID, INPUT_MAIL_HOLDER_ACCEL_LEVEL, 0, 2);
  // The static_cast is valid because the strategy installed above is of exactly this type;
  // installing another kind would require changing this line too.
  EXPECT_EQ(static_cast<HThreeAreaMouseAcceleratorStrategy*>(mouse.GetHolderAccelerator())->GetGain(), 4.0);
  // A replacement deletes the one before (the sanitizer watches).
  Send(MOUSE_MANAGER_ID, INPUT_MAIL_SET_HOLDER_ACCEL, 0,
       reinterpret_cast<intptr_t>(new HThreeAreaMouseAcceleratorStrategy));

  // With the touch screen option on, the same step arrives as (0,5) although the holder
  // accelerator is still installed.
  HProjectOption::GetInstance().SetNumber(PROJECT_OPTION_TOUCH_SCREEN, 1);
  Move(0, 5);
  EXPECT_EQ(XY(a.last.data), "(0,5)");
  HProjectOption::GetInstance().SetNumber(PROJECT_OPTION_TOUCH_SCREEN, 0);

  // A screen-dispatched claim uses the screen accelerator (conic: 12.5 + 2.5).
  appA.Apply(false, true, 0, 2, true, nullptr, false, nullptr, 0);
  Take();
  Move(0, 5);
  EXPECT_EQ(Take().back(), "screen:route 4030 (0,15) for A");

  // A claim that brings its own strategy uses it.
  MouseResUserInfo own;
  // Claims by a direct mail whose data is the address of this record. The manager's three-area
  // strategy turned the same step into (0,9) above, so (0,5) shows that the claim's own strategy
  // comes first.
  own.applicant = &appA;
  own.screenDispatch = false;
  own.accelerator = new HUnchangeMouseAcceleratorStrategy;
  EXPECT_EQ(a.SendMail(MOUSE_MANAGER_ID, RES_MAIL_APPLY, 0, reinterpret_cast<intptr_t>(&own)), 1);
  Move(0, 5);
  EXPECT_EQ(XY(a.last.data), "(0,5)");
}

TEST_F(InputManagerTest, MoveIntervalBatchesMovesOnTheFlushTimer) {
  // The last argument, 40, holds moves back and delivers their sum at each interval: 1+3+2 and
  // 2-1+0 give (6,1). The screen is still told of activity at each of the three moves.
  appA.Apply(false, false, 0, 2, true, nullptr, false, nullptr, 40);
  Take();
  Move(1, 2);
  Move(3, -1);
  Move(2, 0);
  EXPECT_EQ(Take(), (Log{"screen:activity 1", "screen:activity 1", "screen:activity 1"}));

  // The clock counts in microseconds, so this stops one short of 40 ms and the timer must not fire
  // yet; the next single step makes it due.
  clock.Advance(39999);
  EXPECT_FALSE(ServiceTimers());
  clock.Advance(1);
  EXPECT_TRUE(ServiceTimers());
  EXPECT_EQ(Take(), (Log{"A:A 4030 (6,1)"}));
  // The pace holds also when nothing moved.
  clock.Advance(40000);
  EXPECT_TRUE(ServiceTimers());
  EXPECT_EQ(Take(), (Log{"A:A 4030 (0,0)"}));

  // Releasing the claim must also stop its flush timer, or the timer would go on firing with no
  // holder to deliver to.
  appA.Release(0);
  EXPECT_EQ(ActiveTimerCount(), 0);
}

TEST_F(InputManagerTest, RestingPointerHidesTheCursorWhileTheScreenHasATarget) {
  HObject loop(&root, 50);
  appA.Apply(false, false, 0, 2, true, nullptr, false, nullptr, 0);
  ASSERT_TRUE(Cursor().IsShown());
  // The ticks add up to 301 without hiding the cursor, because the screen has no pointer target.
  // Once it has one, a single further tick, 302 in total, hides it.
  loop.PublishMail(LOOP_MAIL_IDLE_TICKS, 0, 200);
  loop.PublishMail(LOOP_MAIL_IDLE_TICKS, 0, 101);
  EXPECT_TRUE(Cursor().IsShown());  // no pointer target
  screen.SetPointerTarget(&b);
  loop.PublishMail(LOOP_MAIL_IDLE_TICKS, 0, 1);
  EXPECT_FALSE(Cursor().IsShown());
  EXPECT_TRUE(mouse.IsHiddenByIdle());
  EXPECT_FALSE(mouse.IsSubscribedToIdle());
  // Having hidden the cursor, the manager no longer listens to idle ticks, so these five are not
  // counted and the total stays at 302.
  loop.PublishMail(LOOP_MAIL_IDLE_TICKS, 0, 5);
  EXPECT_EQ(mouse.GetIdleTicks(), 302);

  // A move undoes all of it: the cursor is shown, the count goes back to zero and the manager
  // subscribes again.
  Move(1, 0);
  EXPECT_TRUE(Cursor().IsShown());
  EXPECT_FALSE(mouse.IsHiddenByIdle());
  EXPECT_TRUE(mouse.IsSubscribedToIdle());
  EXPECT_EQ(mouse.GetIdleTicks(), 0);
}

TEST_F(InputManagerTest, ShowAndHideRequestsOfHolderAndWaitingClaims) {
  appA.Apply(false, false, 0, 2, true, nullptr, false, nullptr, 0);
  appA.ShowCursor(false, 0);
  EXPECT_FALSE(Cursor().IsShown());
  // Elsewhere a move brings back a cursor hidden by idling. Here the holder itself asked for it to
  // be hidden, and a move must not override that wish.
  Move(1, 1);  // the holder no longer wants the cursor: it stays hidden
  EXPECT_FALSE(Cursor().IsShown());
  appA.ShowCursor(true, 0);
  EXPECT_TRUE(Cursor().IsShown());

  // B waits behind A; its wish is stored and applies when it holds.
  appB.Apply(false, false, 0, 1, true, nullptr, false, nullptr, 0);
  appB.ShowCursor(false, 0);
  EXPECT_TRUE(Cursor().IsShown());
  appA.Release(0);
  EXPECT_FALSE(Cursor().IsShown());

  // The parameter must be nonzero for the mail to have an effect. The data then decides, in the
  // inverse sense: 0 shows the cursor and 1 hides it.
  Send(MOUSE_MANAGER_ID, INPUT_MAIL_CURSOR_VISIBILITY, 1, 0);
  EXPECT_TRUE(Cursor().IsShown());
  Send(MOUSE_MANAGER_ID, INPUT_MAIL_CURSOR_VISIBILITY, 0, 1);  // parameter 0: nothing
  EXPECT_TRUE(Cursor().IsShown());
  Send(MOUSE_MANAGER_ID, INPUT_MAIL_CURSOR_VISIBILITY, 1, 1);
  EXPECT_FALSE(Cursor().IsShown());
}

TEST_F(InputManagerTest, LastReleaseHidesTheCursorAndTheFirstClaimShowsIt) {
  appA.Apply(false, true, 0, 2, true, nullptr, false, nullptr, 0);
  EXPECT_TRUE(Cursor().IsShown());
  Take();
  appA.Release(0);
  EXPECT_FALSE(Cursor().IsShown());
  EXPECT_EQ(Take(), (Log{"screen:activity 0"}));  // the tick mail
  appB.Apply(false, false, 0, 2, false, nullptr, false, nullptr, 0);
  EXPECT_TRUE(Cursor().IsShown());
}

TEST_F(InputManagerTest, WaitingClaimStoresItsPositionUntilItRegainsThePointer) {
  appA.Apply(false, false, 0, 2, true, nullptr, true, nullptr, 0);
  Cursor().MoveTo(50, 60);
  Take();
  // Priority 3 beats A's 2, so A loses the pointer but its claim stays and waits.
  appB.Apply(false, false, 0, 3, true, nullptr, false, nullptr, 0);
  EXPECT_EQ(Take(), (Log{"A:lost to B"}));

  // A is waiting, so its request is stored and the cursor stays at x 50. On B's release the cursor
  // goes to this stored (100,200), not back to (50,60), where it was when A lost the pointer.
  appA.SetCursorPosition(100, 200, 0);
  EXPECT_EQ(Cursor().GetX(), 50);
  appB.SetCursorPosition(70, 80, 0);  // the holder moves the cursor at once
  EXPECT_EQ(Cursor().GetX(), 70);

  appB.Release(0);
  EXPECT_EQ(Cursor().GetX(), 100);
  EXPECT_EQ(Cursor().GetY(), 200);
  EXPECT_EQ(Take(), (Log{"A:gained from B", "screen:activity 0", "screen:activity 0"}));
}

TEST_F(InputManagerTest, RestorePositionRemembersWhereTheCursorWasWhenLost) {
  appA.Apply(false, false, 0, 2, true, nullptr, true, nullptr, 0);
  Cursor().MoveTo(11, 22);
  appB.Apply(false, false, 0, 3, true, nullptr, false, nullptr, 0);
  // Moves the cursor away while B holds it. Without the restore flag in A's claim the cursor would
  // have no reason to return to (11,22).
  Cursor().MoveTo(500, 500);
  appB.Release(0);
  EXPECT_EQ(Cursor().GetX(), 11);
  EXPECT_EQ(Cursor().GetY(), 22);
}

TEST_F(InputManagerTest, MailsWithoutHolderAnswerZeroAndChangeNothing) {
  // Needed so that the mode mail below has a manager to answer it; the zero then means that nobody
  // holds a mode.
  HModeResManager modes(&root);
  EXPECT_EQ(Send(MOUSE_MANAGER_ID, INPUT_MAIL_SCREEN_DISPATCH, 0, 0), 0);
  EXPECT_EQ(Send(MODE_MANAGER_ID, RES_MAIL_HOLDS_MODE, 0, 0), 0);
  appA.SetCursorPosition(10, 10, 0);
  appA.ShowCursor(true, 0);
  HCursorInternalStrategy shape(4);
  appA.SetCursorShape(&shape, 0);
  EXPECT_EQ(Cursor().GetX(), ScreenWidth / 2);  // where a new cursor starts
  EXPECT_FALSE(Cursor().IsShown());
  EXPECT_EQ(Cursor().GetStrategy(), Cursor().GetInternalStrategy());
  // Without a holder the move still counts as activity for the screen, but neither it nor the
  // flush leads to a delivery.
  Move(1, 1);
  Send(MOUSE_MANAGER_ID, INPUT_MAIL_FLUSH_MOVES, 0, 0);
  EXPECT_EQ(Take(), (Log{"screen:activity 1"}));

  // A shape request of an applicant without a claim leaves the holder's shape.
  appB.Apply(false, false, 0, 2, true, nullptr, false, nullptr, 0);
  appA.SetCursorShape(&shape, 0);
  EXPECT_EQ(Cursor().GetStrategy(), Cursor().GetInternalStrategy());
}

TEST_F(InputManagerTest, ReleasingTheHolderResetsItsShapeAndEndsTheDrag) {
  // The last argument makes IsGraphObject answer true; A and B answer false.
  Holder g(&root, 103, "G", &log, true);
  HMouseResApplicant appG(&g);
  HCursorInternalStrategy shape(4);
  appG.Apply(false, false, 0, 2, true, nullptr, false, nullptr, 0);
  // The cursor now points at a strategy that lives on this test's stack, while the cursor itself
  // lives as long as the fixture. The release has to put the internal strategy back before the
  // local goes out of scope.
  appG.SetCursorShape(&shape, 0);
  EXPECT_EQ(Cursor().GetStrategy(), &shape);
  screen.SetPointerTarget(&b);
  Take();
  appG.Release(0);
  ASSERT_EQ(Cursor().GetStrategy(), Cursor().GetInternalStrategy());
  EXPECT_EQ(Cursor().GetStrategy()->GetShape(), 13);
  EXPECT_FALSE(Cursor().IsShown());
  EXPECT_EQ(Take(), (Log{"screen:end B", "screen:activity 0"}));
}

TEST_F(InputManagerTest, SwitchFromScreenDispatchEndsTheInteractionOfAnotherTarget) {
  appA.Apply(false, true, 0, 2, true, nullptr, false, nullptr, 0);
  screen.SetPointerTarget(&a);
  Take();
  // The pointer target is A's object and the new holder is B, so the running interaction is ended.
  appB.Apply(false, false, 0, 3, true, nullptr, false, nullptr, 0);
  EXPECT_EQ(Take(), (Log{"screen:end A"}));  // the previous holder is not told
  appB.Release(0);
  EXPECT_EQ(Take(), (Log{"screen:activity 0", "screen:activity 0"}));

  screen.SetPointerTarget(&b);  // the new holder's own object keeps its drag
  appB.Apply(false, false, 0, 3, true, nullptr, false, nullptr, 0);
  EXPECT_EQ(Take(), Log{});
}

class Spec : public HToolButtonSpec {
 public:
  // The copy constructor carries over the applicant and tag stored in the base class, so a clone
  // still names its claim.
  HToolButtonSpec* Clone() const override { return new Spec(*this); }
};

TEST_F(InputManagerTest, CursorButtonsGoToTheCoolBarWithTheirClaim) {
  Recorder coolBar(&root, CURSOR_COOL_BAR_ID, "cool", &log);
  HResourceApplicant* applicant = nullptr;
  int32_t tag = 0;
  // Reads the spec while the mail is being handled and keeps only the applicant and the tag, so
  // the test does not depend on how long the spec behind the data pointer lives.
  coolBar.onMail = [&](HMessage& r) {
    if (r.mailId == INPUT_MAIL_ADD_CURSOR_BUTTONS) {
      auto* spec = reinterpret_cast<HToolButtonSpec*>(r.data);
      applicant = spec->applicant;
      tag = spec->tag;
    } else if (r.mailId == INPUT_MAIL_DROP_CURSOR_BUTTONS) {
      applicant = reinterpret_cast<HResourceApplicant*>(r.data);
    }
  };
  Spec spec;
  // The tag is 16 bits wide and reaches the cool bar as a signed number: 0xFFFE becomes -2. The
  // release must name the same tag to find the claim.
  appA.Apply(false, false, 0xFFFE, 2, true, &spec, false, nullptr, 0);
  EXPECT_EQ(applicant, &appA);
  EXPECT_EQ(tag, -2);
  // Cleared so that the next check can pass only if the drop mail set it again.
  applicant = nullptr;
  appA.Release(0xFFFE);
  EXPECT_EQ(applicant, &appA);
  EXPECT_EQ(Take(), (Log{"cool:56", "cool:57", "screen:activity 0"}));
}

TEST_F(InputManagerTest, FirstActiveClaimSkipsTheScreenAndSuspendedClaims) {
  HMouseResApplicant screenApp(&screen);
  // The answer is the address of a claim record sent back as an integer. The screen's own claim
  // has the higher priority, 5, yet A's is returned; once A is suspended nothing is left and the
  // answer is 0.
  screenApp.Apply(false, true, 0, 5, true, nullptr, false, nullptr, 0);
  appA.Apply(false, false, 0, 2, true, nullptr, false, nullptr, 0);
  auto* claim = reinterpret_cast<ResUserInfo*>(Send(MOUSE_MANAGER_ID, INPUT_MAIL_FIRST_ACTIVE_CLAIM, 0, 0));
  ASSERT_NE(claim, nullptr);
  EXPECT_EQ(claim->applicant, &appA);
  EXPECT_TRUE(appA.SuspendClaim(0));
  EXPECT_EQ(Send(MOUSE_MANAGER_ID, INPUT_MAIL_FIRST_ACTIVE_CLAIM, 0, 0), 0);
}

// ----------------------------------------------------------------- focus

class ImeStub : public HObject {
 public:
  explicit ImeStub(HObject* parent) : HObject(parent, IME_MANAGER_ID) {}
  // Stands in for the input method. A key mail carries the address of the real key message, so
  // changing its parameter in place changes what the focus manager delivers afterwards; the result
  // tells the manager what to do with the key.
  void OnMail(HMessage& r) override {
    if (r.mailId == INPUT_MAIL_KEY) {
      reinterpret_cast<HMessage*>(r.data)->param = rewrittenKey;
      r.result = answer;
    } else if (r.mailId == INPUT_MAIL_ERASE_COUNT) {
      r.result = eraseCount;
    }
  }
  intptr_t answer = 0;
  intptr_t eraseCount = 0;
  uint16_t rewrittenKey = 'K';
};

TEST_F(InputManagerTest, FocusHolderGetsKeysAfterTheInputMethod) {
  HFocusResManager focus(&root);
  ImeStub ime(&root);
  HFocusResApplicant focusA(&a);
  Send(FOCUS_MANAGER_ID, INPUT_MAIL_KEY, 'k', 0);  // no holder: dropped
  EXPECT_EQ(Take(), Log{});
  ASSERT_EQ(focusA.Apply(0, 2), 1);

  // Answer 0 delivers the rewritten key 'K' (75) and ignores the erase count of 5. Answer 1
  // swallows the key. Answer 3 asks for the count and sends that many keys with code 8 first, here
  // three, then the key. Answer 2 delivers the key alone.
  struct Case {
    intptr_t answer;
    intptr_t erase;
    Log delivered;
  } cases[] = {
      {0, 5, {"A:key 3 p75 (0,0)"}},
      {1, 5, {}},
      {3, 3, {"A:key 3 p8 (0,0)", "A:key 3 p8 (0,0)", "A:key 3 p8 (0,0)", "A:key 3 p75 (0,0)"}},
      {2, 0, {"A:key 3 p75 (0,0)"}},
  };
  for (const Case& c : cases) {
    ime.answer = c.answer;
    ime.eraseCount = c.erase;
    Send(FOCUS_MANAGER_ID, INPUT_MAIL_KEY, 'k', 0);
    EXPECT_EQ(Take(), c.delivered) << c.answer;
  }
  Send(FOCUS_MANAGER_ID, INPUT_MAIL_KEY2, 'x', 0);  // the second key mail does not ask the input method
  EXPECT_EQ(Take(), (Log{"A:key 4 p120 (0,0)"}));
  EXPECT_EQ(a.last.sender, nullptr);
  EXPECT_EQ(a.last.receiver, reinterpret_cast<intptr_t>(&a));
}

// ----------------------------------------------------------- touch screen

TEST_F(InputManagerTest, TouchHolderOrScreenReceivesGestures) {
  HTouchScreenResManager touch(&root, &screen);
  HTouchScreenResApplicant touchA(&a);
  Send(TOUCH_MANAGER_ID, INPUT_MAIL_TOUCH_FIRST, 0, 0);
  EXPECT_EQ(Take(), Log{});

  touchA.Apply(false, false, 0, 2, true, nullptr, false, nullptr, 0);
  Take();
  // The same button mail that reaches a mouse holder through RouteMailA arrives here through
  // RouteMailB, with its data unchanged: PackData(3, 4) reads as (4,3).
  Send(TOUCH_MANAGER_ID, INPUT_MAIL_LEFT_BUTTON, 0, PackData(3, 4));
  EXPECT_EQ(Take(), (Log{"A:B 4031 (4,3)"}));

  touchA.Apply(false, true, 0, 2, true, nullptr, false, nullptr, 0);
  Take();
  Send(TOUCH_MANAGER_ID, 0x403b, 0, 0);
  Send(TOUCH_MANAGER_ID, INPUT_MAIL_MOVE, 0, PackData(1, 1));  // only gestures reach the screen
  EXPECT_EQ(Take(), (Log{"screen:touch 403b"}));
}

// ----------------------------------------------------------------- knobs

class ConsumeLarge : public HMultiEncoderDispatchStrategy {
 public:
  HMultiEncoderDispatchStrategy* Clone() const override { return new ConsumeLarge(*this); }
  // True means the step is used up and is not forwarded. It sees the accelerated value: 4 has
  // become 10 and is consumed, while -10 is not above 5 and passes.
  bool Dispatch(HMessage& r) override { return r.data > 5; }
};

TEST_F(InputManagerTest, UnclaimedKnobPostsAUiRecord) {
  HMultiEncResManager knob(&root, KNOB_MANAGER_ID);
  // Both mails carry 3 counts; the parameter gives the direction, 2 for up and 3 for down. The
  // records hold just +1 and -1, so the number of counts is not passed on for an unclaimed knob.
  Send(KNOB_MANAGER_ID, INPUT_MAIL_KNOB_STEP, 2, 3);
  Send(KNOB_MANAGER_ID, INPUT_MAIL_KNOB_STEP, 3, 3);
  HStandardUi ui;
  ASSERT_TRUE(PopUiInput2(ui));
  EXPECT_EQ(ui.itemId, KNOB_UNCLAIMED_ITEM);
  EXPECT_EQ(ui.action, UI_INC_DEC);
  EXPECT_EQ(ui.value, 1);
  ASSERT_TRUE(PopUiInput2(ui));
  EXPECT_EQ(ui.value, -1);
  EXPECT_FALSE(PopUiInput2(ui));
  EXPECT_FALSE(PopUiInput(ui));
  EXPECT_EQ(Take(), Log{});
}

TEST_F(InputManagerTest, KnobStepsAreAcceleratedDispatchedOrForwarded) {
  HMultiEncResManager knob(&root, KNOB_MANAGER_ID);
  HMultiEncResManager knob2(&root, KNOB_MANAGER2_ID);
  HMultiEncoderResApplicant knobA(&a, KNOB_MANAGER_ID);
  HMultiEncoderResApplicant knob2B(&b, KNOB_MANAGER2_ID);
  knobA.Apply(0, 2, new H3AreaMultiEncoderAcceleratorStrategy, new ConsumeLarge);
  knob2B.Apply(0, 2, nullptr, nullptr);

  Send(KNOB_MANAGER_ID, INPUT_MAIL_KNOB_STEP, 2, 1);   // 1 -> 1, forwarded
  Send(KNOB_MANAGER_ID, INPUT_MAIL_KNOB_STEP, 3, -4);  // -4 -> -10, forwarded
  Send(KNOB_MANAGER_ID, INPUT_MAIL_KNOB_STEP, 2, 4);   // 4 -> 10, consumed by the strategy
  Send(KNOB_MANAGER_ID, INPUT_MAIL_KNOB_STEP, 4, 1);   // not a step: dropped
  Send(KNOB_MANAGER2_ID, INPUT_MAIL_KNOB_STEP, 2, 4);  // default: unchanged
  // A knob value is a plain number, but Note prints it as two halves: the upper half of -10 is all
  // ones, hence "(-10,-1)".
  EXPECT_EQ(Take(), (Log{"A:key 400e p2 (1,0)", "A:key 400e p3 (-10,-1)", "B:key 400e p2 (4,0)"}));
  // Knob steps name the manager as sender, unlike pointer and key mails, which arrive with none.
  // This tells a holder of both knobs which one was turned.
  EXPECT_EQ(b.last.sender, &knob2);
  HStandardUi ui;
  EXPECT_FALSE(PopUiInput2(ui));
}

// ------------------------------------------------------------------ mode

class ModeUser : public HRunMode {};

TEST_F(InputManagerTest, ModeManagerAnswersTheHoldersMode) {
  HModeResManager modes(&root);
  ModeUser measure, annotate;
  ASSERT_TRUE(measure.Enter(&a, 7));
  EXPECT_TRUE(measure.IsCurrentMode(7));
  EXPECT_FALSE(measure.IsCurrentMode(3));
  ASSERT_TRUE(annotate.Enter(&b, 3));
  // The question is about the mode that currently holds, not about the object asked: measure
  // entered 7, but answers yes to 3 while annotate is in front. When annotate leaves, 7 holds
  // again.
  EXPECT_TRUE(measure.IsCurrentMode(3));
  annotate.Leave();
  EXPECT_TRUE(measure.IsCurrentMode(7));
  measure.Leave();
  EXPECT_EQ(Send(MODE_MANAGER_ID, RES_MAIL_HOLDS_MODE, 0, 0), 0);
}

}  // namespace
