// The chief controller: batches that nest and deliver once, at the outermost
// close, to observers and as notification mails; deliveries that survive
// handlers running batches of their own; command routing and value queries;
// the listener relay and the queued mails.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "src/kernel/KernelFixture.h"
#include "zivudid/application/UltraSys/SysCtrl/HChangeCollector.h"
#include "zivudid/application/UltraSys/SysCtrl/UltraImgSysChiefCtrl.h"
#include "zivudid/framework/arch/HChangeBatch.h"

namespace {

std::string Describe(const HChangeSet& changes) {
  std::string text;
  for (const auto& [id, c] : changes)
    text += (text.empty() ? "" : " ") + std::to_string(c.GetObjectId()) + "/" + std::to_string(c.GetMessageId()) +
            "=" + std::to_string(c.GetParam()) + "," + std::to_string(c.GetData());
  return "{" + text + "}";
}

class Observer : public HChangeObserver {
 public:
  Observer(std::string name, MailLog& log) : m_name(std::move(name)), m_log(log) {}
  void OnChange(const HChangeSet* changes) override {
    m_log.Add(m_name + Describe(*changes));
    if (action) action();
  }
  std::function<void()> action;

 private:
  std::string m_name;
  MailLog& m_log;
};

void Record(int32_t object, int32_t message, int32_t param, int32_t data) {
  HChangeCollector::Record({object, message, param, data});
}

class ChiefCtrlTest : public KernelTest {
 protected:
  ChiefCtrlTest() {
    for (Observer* o : {&view, &image, &app}) chief->AddObserver(o);
  }
  // An object that notes each mail with whether a batch was open.
  std::unique_ptr<Recorder> Object(int32_t id, const std::string& name) {
    auto r = std::make_unique<Recorder>(nullptr, id, name, &log);
    r->onMail = [this, name](HMessage& m) {
      if (chief->IsChanging()) log.Add(name + ":in batch");
    };
    return r;
  }
  // Subscribes a recorder to a published mail.
  std::unique_ptr<Recorder> Subscriber(int32_t mail, const std::string& name) {
    auto r = Object(0, name);
    r->SubscribeMail(mail, ANY_SENDER);
    return r;
  }
  intptr_t Command(int32_t command, uint16_t param, intptr_t data = 0) {
    HMessage mail(nullptr, 0, command, param, data);
    chief->OnMail(mail);
    return mail.result;
  }

  std::unique_ptr<UltraImgSysChiefCtrl> chief = std::make_unique<UltraImgSysChiefCtrl>(nullptr);
  Observer view{"view", log}, image{"image", log}, app{"app", log};
};

TEST_F(ChiefCtrlTest, NestedBatchesDeliverOnceAtTheOutermostCloseThenNotifyInChangeIdOrder) {
  auto tdi = Subscriber(2481, "tdi");
  auto speed = Subscriber(2483, "speed");
  chief->BeginChange();
  Record(3943, 2459, 65, 1);
  chief->BeginChange();
  Record(3811, 1981, 65, 4);
  Record(3943, 2459, 65, 2);
  Record(4000, 1, 65, 9);  // no row names it
  chief->EndChange();
  EXPECT_TRUE(log.entries.empty());
  chief->EndChange();
  const std::string set = "{3811/1981=65,4 3943/2459=65,2 4000/1=65,9}";
  EXPECT_EQ(log.entries, (std::vector<std::string>{"view" + set, "image" + set, "app" + set, "speed:2483",
                                                   "tdi:2481"}));
  EXPECT_EQ(tdi->last.param, 65);
  EXPECT_EQ(tdi->last.data, 2);
  EXPECT_EQ(tdi->last.sender, chief.get());
  // Until the next batch the collector still describes this one.
  EXPECT_EQ(Describe(*HChangeCollector::GetInstance()->GetChangeSet()), set);

  // A close without an open is ignored and the next batch still delivers.
  log.entries.clear();
  chief->EndChange();
  EXPECT_EQ(chief->GetDepth(), 0);
  Record(1, 1, 0, 0);  // outside any batch: lost at the next open
  { HChiefChangeScope batch; }
  EXPECT_EQ(log.entries, (std::vector<std::string>{"view{}", "image{}", "app{}"}));
}

TEST_F(ChiefCtrlTest, AHandlerThatRunsABatchDuringDeliveryStartsAWholeBatchOfItsOwn) {
  auto tdi = Subscriber(2481, "tdi");
  bool once = true;
  view.action = [&] {
    if (!once) return;
    once = false;
    HChiefChangeScope inner;
    Record(3943, 2459, 65, 30);
    Record(500, 1, 0, 0);
  };
  // The notification's handler runs a batch too; its set is empty.
  tdi->onMail = [&](HMessage&) {
    if (tdi->last.data == 2) HChiefChangeScope again;
  };
  {
    HChiefChangeScope outer;
    Record(3943, 2459, 65, 2);
    Record(3795, 1981, 65, 5);
  }
  const std::string first = "{3795/1981=65,5 3943/2459=65,2}";
  const std::string second = "{500/1=0,0 3943/2459=65,30}";
  EXPECT_EQ(log.entries, (std::vector<std::string>{"view" + first, "view" + second, "image" + second, "app" + second,
                                                   "tdi:2481", "image" + first, "app" + first, "tdi:2481",
                                                   "view{}", "image{}", "app{}"}));
  // The collector describes the batch that ended last.
  EXPECT_EQ(Describe(*HChangeCollector::GetInstance()->GetChangeSet()), "{}");
}

// A timer of the imaging side: its action is one batch of the chief's.
class ActionTimer : public HAsyncTimerForUISC {
 public:
  void OnTimer() override { action(); }
  std::function<void()> action;
};

TEST_F(ChiefCtrlTest, ATimersActionIsOneBatchThatNestsItsOwnAndJoinsAnOpenOne) {
  ActionTimer timer;
  const std::string both = "{3811/1981=65,4 3943/2459=65,1}";
  const struct {
    const char* what;
    std::function<void()> action;
    std::vector<std::string> delivered;
  } cases[] = {
      {"two values, one delivery",
       [] {
         Record(3943, 2459, 65, 1);
         Record(3811, 1981, 65, 4);
       },
       {"view" + both, "image" + both, "app" + both}},
      {"nothing changed: the observers still hear it once", [] {}, {"view{}", "image{}", "app{}"}},
      {"a batch of the action's own",
       [] {
         HChiefChangeScope own;
         Record(3943, 2459, 65, 1);
         { HChiefChangeScope deeper; }
         Record(3811, 1981, 65, 4);
       },
       {"view" + both, "image" + both, "app" + both}},
  };
  for (const auto& c : cases) {
    log.entries.clear();
    timer.action = c.action;
    timer.OnInterrupt();
    EXPECT_EQ(log.entries, c.delivered) << c.what;
    EXPECT_EQ(chief->GetDepth(), 0) << c.what;
  }
  // Fired inside an open batch its changes join that batch.
  log.entries.clear();
  timer.action = [] { Record(3811, 1981, 65, 4); };
  {
    HChiefChangeScope open;
    Record(3943, 2459, 65, 1);
    timer.OnInterrupt();
    EXPECT_TRUE(log.entries.empty());
  }
  EXPECT_EQ(log.entries, (std::vector<std::string>{"view" + both, "image" + both, "app" + both}));
}

// A control holding the trackball or the knob through its imaging-side
// applicant: it notes each event with whether a batch was open, and a move
// or a turn changes two values.
template <class Applicant>
class HeldControl : public HObject {
 public:
  HeldControl(UltraImgSysChiefCtrl& chief, MailLog& log) : HObject(nullptr, 0), m_chief(chief), m_log(log) {}
  void OnBroadcast(HMessage&) override {
    Note("moved");
    Record(3943, 2459, 65, 1);
    Record(3811, 1981, 65, 4);
  }
  void OnMail(HMessage& m) override { Note(m.mailId == RES_MAIL_LOST ? "lost" : "gained"); }
  Applicant applicant{this};

 private:
  void Note(const std::string& what) { m_log.Add(what + (m_chief.IsChanging() ? " in a batch" : "")); }
  UltraImgSysChiefCtrl& m_chief;
  MailLog& m_log;
};
using TrackballControl = HeldControl<HMouseResApplicantForUISC>;
using KnobControl = HeldControl<HEncoderResApplicantForUISC>;

// What the owner of an imaging-side applicant saw of each event, and what
// the observers heard: a move (or turn) that changes two values, then a loss
// to and a gain from another imaging control, a gain with no other holder,
// a loss to and a gain from another kind of holder. No batch stays open.
template <class Applicant>
std::vector<std::string> EventsSeen(UltraImgSysChiefCtrl& chief, MailLog& log, int32_t moveMail) {
  HeldControl<Applicant> held(chief, log), other(chief, log);
  HObject menuOwner(nullptr, 0);
  HMouseResApplicant menu(&menuOwner);
  const std::function<void()> events[] = {
      [&] {
        HMessage move(nullptr, 0, moveMail, 1, 0);
        held.applicant.Forward(move);
      },
      [&] { held.applicant.OnLost(&other.applicant, 1, 2); },
      [&] { held.applicant.OnGained(&other.applicant, 1, 2); },
      [&] { held.applicant.OnGained(nullptr, 0, 2); },
      [&] { held.applicant.OnLost(&menu, 1, 2); },
      [&] { held.applicant.OnGained(&menu, 1, 2); },
  };
  std::vector<std::string> seen;
  for (const auto& event : events) {
    log.entries.clear();
    event();
    std::string text;
    for (const std::string& entry : log.entries) text += (text.empty() ? "" : " ") + entry;
    seen.push_back(text + (chief.GetDepth() != 0 ? " (batch open)" : ""));
  }
  return seen;
}

const std::string kBoth = "{3811/1981=65,4 3943/2459=65,1}";
const std::string kMovedOnce = "moved in a batch view" + kBoth + " image" + kBoth + " app" + kBoth;

TEST_F(ChiefCtrlTest, ATrackballMoveIsOneBatchAndAHandOverBetweenImagingControlsNone) {
  EXPECT_EQ(EventsSeen<HMouseResApplicantForUISC>(*chief, log, 0x4028),
            (std::vector<std::string>{kMovedOnce, "lost", "gained", "gained",
                                      "lost in a batch view{} image{} app{}",
                                      "gained in a batch view{} image{} app{}"}));
}

// A knob's turn reaches the control inside a batch, so the two values it
// changes are delivered once; a loss or gain of the knob, from any holder,
// is a batch of its own too.
TEST_F(ChiefCtrlTest, AKnobTurnIsOneBatchAndSoIsEachLossOrGainOfTheKnob) {
  const std::string lost = "lost in a batch view{} image{} app{}", gained = "gained in a batch view{} image{} app{}";
  EXPECT_EQ(EventsSeen<HEncoderResApplicantForUISC>(*chief, log, 0x400E),
            (std::vector<std::string>{kMovedOnce, lost, gained, gained, lost, gained}));
}

TEST_F(ChiefCtrlTest, ObserversAddedOrRemovedDuringDeliveryChangeTheNextDelivery) {
  Observer late{"late", log};
  view.action = [&] {
    chief->RemoveObserver(&image);
    chief->AddObserver(&late);
    view.action = nullptr;
  };
  { HChiefChangeScope batch; }
  { HChiefChangeScope batch; }
  EXPECT_EQ(log.entries, (std::vector<std::string>{"view{}", "app{}", "view{}", "app{}", "late{}"}));
}

TEST_F(ChiefCtrlTest, CommandsReachTheirTargetInsideABatchAndQueriesWithoutOne) {
  auto tdi = Object(3943, "tdi");
  auto tgc = Object(3572, "tgc");
  tdi->onMail = [&](HMessage& m) {
    m.result = 100 + (m.param & 0xFF);
    if (chief->IsChanging()) log.Add("tdi:in batch");
  };
  struct Case {
    const char* name;
    int32_t command;
    uint16_t param;
    intptr_t result;
    std::vector<std::string> expected;
  };
  const std::vector<std::string> batch = {"view{}", "image{}", "app{}"};
  auto with = [&](std::vector<std::string> first) {
    first.insert(first.end(), batch.begin(), batch.end());
    return first;
  };
  const Case cases[] = {
      {"step up", 25288, 0x0100, 100, with({"tdi:25250", "tdi:in batch"})},
      {"set", 25288, 4, 104, with({"tdi:25250", "tdi:in batch"})},
      {"code 80", 25288, 80, 180, with({"tdi:25250", "tdi:in batch"})},
      {"not forwarded", 25288, 1, 0, {}},
      {"not forwarded either", 25288, 81, 0, {}},
      {"query", 25288, 9, 109, {"tdi:25250"}},
      {"query without a query object", 25299, 9, 0, {}},
      {"no query object, set", 25299, 4, 0, with({"tgc:16411", "tgc:in batch"})},
      {"target that does not exist", 25541, 0, 0, batch},
      {"unknown command", 25540, 0, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log.entries.clear();
    EXPECT_EQ(Command(c.command, c.param), c.result);
    EXPECT_EQ(log.entries, c.expected);
  }
  EXPECT_EQ(tdi->last.param, 9);
}

TEST_F(ChiefCtrlTest, RoutingRowsFillBothTables) {
  const auto& routes = chief->GetRoutes();
  const auto& notes = chief->GetNotifications();
  struct Route {
    int32_t command, targetMail, target, query;
  };
  for (const Route r : {Route{24463, 24463, 3761, 0}, Route{24935, 24935, 3502, 3502}, Route{25241, 25241, 3781, 3781},
                        Route{25288, 25250, 3943, 3943}, Route{25293, 24443, 3673, 3812},
                        Route{25412, 2248, CHIEF_TO_LISTENERS, 0}, Route{25541, 24539, 3790, 3794}}) {
    SCOPED_TRACE(r.command);
    ASSERT_EQ(routes.count(r.command), 1u);
    const auto& pair = routes.at(r.command);
    EXPECT_EQ(pair.targetMail, r.targetMail);
    EXPECT_EQ(pair.target, r.target);
    EXPECT_EQ(pair.query, r.query);
  }
  struct Note {
    int32_t object, message, mail;
  };
  for (const Note n : {Note{3943, 2459, 2481}, Note{3795, 1981, 2482}, Note{3810, 1981, 2486}, Note{0, 1905, 2487},
                       Note{3502, 2230, 2230}, Note{3794, 2043, 2678}, Note{0, 0, 0}}) {
    SCOPED_TRACE(n.mail);
    ASSERT_EQ(notes.count(MakeChangeId(n.object, n.message)), 1u);
    EXPECT_EQ(notes.at(MakeChangeId(n.object, n.message)), n.mail);
  }
  // A later row with the same key replaces the earlier one; no rows, no table.
  const ChiefRouteRow rows[] = {{1, 5, 10, 20, 2, 3}, {1, 6, 11, 20, 4, 3}};
  chief.reset();
  UltraImgSysChiefCtrl small(nullptr, UltraImgSysChiefCtrl::kObjectId, rows, 2);
  EXPECT_EQ(small.GetRoutes().at(1).target, 11);
  EXPECT_EQ(small.GetNotifications().at(MakeChangeId(20, 3)), 6);
  EXPECT_EQ(small.GetRoutes().size(), 1u);
  UltraImgSysChiefCtrl none(nullptr, 3563, rows, 0);
  EXPECT_TRUE(none.GetRoutes().empty());
}

TEST_F(ChiefCtrlTest, ListenersHearRelayedMailsInsideABatchAsLongAsTheyAreRegistered) {
  auto first = Object(5001, "first");
  auto second = Object(5002, "second");
  auto publisher = std::make_unique<HObject>(nullptr, 5003);
  chief->AddListener(5001, 2248);
  chief->AddListener(5002, 2248);
  chief->AddListener(5001, 2248);
  chief->AddListener(5099, 2248);  // resolves to no object
  const std::vector<std::string> batch = {"view{}", "image{}", "app{}"};

  // Command 25412 is re-dispatched as 2248 to the same listeners.
  EXPECT_EQ(Command(25412, 0, 77), 0);
  EXPECT_EQ(log.entries, (std::vector<std::string>{"first:2248", "first:in batch", "second:2248", "second:in batch",
                                                   "first:2248", "first:in batch", "view{}", "image{}", "app{}"}));
  EXPECT_EQ(first->last.data, 77);

  // One removal takes one registration (the first); a handler that removes
  // another listener keeps it from this relay.
  chief->RemoveListener(5001, 2248);
  second->onMail = [&](HMessage&) { chief->RemoveListener(5001, 2248); };
  log.entries.clear();
  publisher->PublishMail(2248, 3, 4);
  EXPECT_EQ(log.entries, (std::vector<std::string>{"second:2248", "view{}", "image{}", "app{}"}));
  EXPECT_EQ(second->last.sender, publisher.get());

  // The last removal withdraws the subscription.
  chief->RemoveListener(5002, 2248);
  chief->RemoveListener(5099, 2248);
  chief->RemoveListener(5001, 2248);  // no longer registered
  log.entries.clear();
  publisher->PublishMail(2248, 3, 4);
  EXPECT_TRUE(log.entries.empty());
  EXPECT_EQ(Command(25412, 0), 0);
  EXPECT_EQ(log.entries, batch);
}

TEST_F(ChiefCtrlTest, QueuedMailsGoAtTheNextCloseBeforeTheChangesAreDelivered) {
  auto mode = Object(5001, "mode");
  auto mark = Object(5002, "mark");
  bool once = true;
  mode->onMail = [&](HMessage&) {
    Record(5001, 3, 0, 1);
    if (once) chief->QueueMail(5002, 11, 0, 0);
    once = false;
  };
  chief->BeginChange();
  chief->BeginChange();
  chief->QueueMail(5001, 10, 1, 2);
  chief->EndChange();
  EXPECT_EQ(log.entries, (std::vector<std::string>{"mode:10", "mark:11", "mark:in batch"}));
  chief->EndChange();
  EXPECT_EQ(log.entries, (std::vector<std::string>{"mode:10", "mark:11", "mark:in batch", "view{5001/3=0,1}", "image{5001/3=0,1}",
                                                   "app{5001/3=0,1}"}));
  // Queued outside any batch: it waits for the next close.
  log.entries.clear();
  chief->QueueMail(5002, 12, 0, 0);
  EXPECT_TRUE(log.entries.empty());
  { HChiefChangeScope batch; }
  EXPECT_EQ(log.entries.front(), "mark:12");
}

}  // namespace
