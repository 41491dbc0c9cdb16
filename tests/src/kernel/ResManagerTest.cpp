/*
 * Checks how a resource manager decides between competing claims. Applicants apply, release,
 * suspend and resume; the manager keeps the claims ordered by priority, and the one in front holds
 * the resource. Each change is observed from three sides: the result of the call, the mails to the
 * owners collected in the log, and the publication seen by the watcher. Later tests cover the
 * copies that claims keep of specs and texts, and run modes built on the same claims.
 */
#include "KernelFixture.h"
#include "src/kernel/HResManager.h"
#include "zivudid/framework/arch/HAcceleratorStrategy.h"
#include "src/kernel/HResourceSpecs.h"

namespace {

// Notifications arrive at the owner as mails 0x4040/0x4041 with the manager id.
class Owner : public HObject {
 public:
  // Log entries read as name, event, data and param: "A lost 12/0" comes from manager 12.
  Owner(HObject* parent, std::string name, MailLog* log) : HObject(parent, HObject::AutoId{}), m_name(std::move(name)), m_log(log) {}
  void OnMail(HMessage& r) override {
    if (r.mailId == RES_MAIL_LOST) m_log->Add(m_name + " lost " + std::to_string(r.data) + "/" + std::to_string(r.param));
    if (r.mailId == RES_MAIL_GAINED) m_log->Add(m_name + " gained " + std::to_string(r.data) + "/" + std::to_string(r.param));
  }

 private:
  std::string m_name;
  MailLog* m_log;
};

// Watches mail 64 and notes whose claim holds.
class OwnerWatcher : public HObject {
 public:
  // Subscribes for any sender, so it hears other managers a test creates as well as number 12.
  explicit OwnerWatcher(HObject* parent) : HObject(parent, 0) { SubscribeMail(RES_MAIL_OWNER, ANY_SENDER); }
  void OnMail(HMessage& r) override {
    ++publications;
    // A publication without data means that nobody holds the resource. Only the applicant's
    // address is kept, not the claim record.
    holder = r.data ? reinterpret_cast<ResUserInfo*>(r.data)->applicant : nullptr;
  }
  int publications = 0;
  HResourceApplicant* holder = nullptr;
};

// The order of the members matters. The root comes first because the others hang below it, and the
// owners come before the applicants that refer to them. The applicants are destroyed before the
// root, so they can withdraw their claims while the manager is still there.
class ResManagerTest : public KernelTest {
 protected:
  HObject root{nullptr, 1};
  HResManager* manager = new HResManager(&root, 12);
  OwnerWatcher* watcher = new OwnerWatcher(&root);
  Owner* ownerA = new Owner(&root, "A", &log);
  Owner* ownerB = new Owner(&root, "B", &log);
  HFocusResApplicant a{ownerA};
  HFocusResApplicant b{ownerB};
};

TEST_F(ResManagerTest, LaterEqualPriorityTakesOverAndTheEarlierComesBack) {
  // Apply takes a tag and a priority and returns 1 when the claim holds the resource, 0 when it
  // has to wait. Query returns 0 for no claim, 1 for waiting and 2 for holding.
  EXPECT_EQ(a.Apply(0, 2), 1);
  EXPECT_TRUE(log.entries.empty());  // the requester learns from the result
  EXPECT_EQ(b.Apply(0, 2), 1);
  EXPECT_EQ(log.entries, (std::vector<std::string>{"A lost 12/0"}));
  EXPECT_EQ(a.Query(0), 1);
  EXPECT_EQ(b.Query(0), 2);
  log.entries.clear();
  b.Release(0);
  EXPECT_EQ(log.entries, (std::vector<std::string>{"A gained 12/0"}));
  EXPECT_EQ(watcher->holder, &a);
  EXPECT_EQ(b.Query(0), 0);
}

TEST_F(ResManagerTest, LowerPriorityWaitsSilentlyUntilTheHolderLeaves) {
  a.Apply(0, 5);
  int before = watcher->publications;
  log.entries.clear();
  EXPECT_EQ(b.Apply(0, 1), 0);
  // The unchanged holder is told it gained, naming itself as previous holder.
  EXPECT_EQ(log.entries, (std::vector<std::string>{"A gained 12/0"}));
  // The watcher also hears a publication when the holder stays the same.
  EXPECT_EQ(watcher->publications, before + 1);
  log.entries.clear();
  a.Release(RES_TAG_ANY);
  EXPECT_EQ(log.entries, (std::vector<std::string>{"B gained 12/0"}));
  EXPECT_EQ(watcher->holder, &b);
}

TEST_F(ResManagerTest, ReapplyReplacesAndWildcardReleasesAllTags) {
  a.Apply(1, 2);
  a.Apply(2, 2);
  a.Apply(1, 7);  // same tag: replaced and re-sorted
  // Three requests leave two claims, because tag 1 was used twice. Its new priority 7 puts it
  // ahead of tag 2.
  EXPECT_EQ(manager->GetClaims().size(), 2u);
  EXPECT_EQ(manager->GetClaims().front()->priority, 7);
  a.Release(RES_TAG_ANY);
  EXPECT_TRUE(manager->GetClaims().empty());
  EXPECT_EQ(watcher->holder, nullptr);

  {
    HFocusResApplicant temporary(ownerB);
    temporary.Apply(3, 2);
    temporary.Apply(4, 2);
  }  // a destroyed applicant withdraws its claims
  EXPECT_TRUE(manager->GetClaims().empty());
}

TEST_F(ResManagerTest, SuspensionAndResumption) {
  a.Apply(0, 2);
  // Refused because nobody could take over; here the flag stays clear.
  EXPECT_FALSE(a.SuspendClaim(0));  // the only claim
  EXPECT_FALSE(manager->GetHolder()->suspended);

  b.Apply(0, 1);  // waits behind A
  log.entries.clear();
  // Now B can take over, although its priority 1 is below A's 2: a suspended claim does not
  // compete.
  EXPECT_TRUE(a.SuspendClaim(0));
  EXPECT_EQ(log.entries, (std::vector<std::string>{"B gained 12/0"}));
  EXPECT_EQ(watcher->holder, &b);

  log.entries.clear();
  EXPECT_TRUE(a.ResumeClaim(0));  // higher priority: takes it back
  EXPECT_EQ(log.entries, (std::vector<std::string>{"B lost 12/0"}));
  EXPECT_EQ(watcher->holder, &a);

  // Suspending the holder while the other claim is suspended too: refused,
  // but the holder's flag stays set.
  EXPECT_TRUE(b.SuspendClaim(0));
  EXPECT_FALSE(a.SuspendClaim(0));
  EXPECT_EQ(manager->GetHolder()->applicant, &a);
  EXPECT_TRUE(manager->GetHolder()->suspended);
}

TEST_F(ResManagerTest, ResumingAnEqualPriorityClaimTakesTheResourceBack) {
  a.Apply(0, 2);
  b.Apply(0, 2);  // B holds
  EXPECT_TRUE(a.SuspendClaim(0));
  log.entries.clear();
  // B holds as the later of two equal claims. Resuming puts A in front again, as if it had just
  // applied.
  EXPECT_TRUE(a.ResumeClaim(0));
  EXPECT_EQ(log.entries, (std::vector<std::string>{"B lost 12/0"}));
  EXPECT_EQ(a.Query(0), 2);
}

TEST_F(ResManagerTest, SuspendedRequestToAnIdleManagerIsNotStored) {
  // The last argument marks the claim as suspended. The record is sent as a bare mail and may live
  // on the stack, since the send returns only after the manager has dealt with it.
  ResUserInfo r(&a, 0, 2, true);
  EXPECT_EQ(ownerA->SendMail(12, RES_MAIL_APPLY, 0, reinterpret_cast<intptr_t>(&r)), 0);
  EXPECT_TRUE(manager->GetClaims().empty());
}

TEST_F(ResManagerTest, ClaimsOwnClonesOfTheirStrategiesAndSpecs) {
  // Counts its living instances, copies included, so a clone that is leaked or deleted twice
  // changes the final count.
  struct CountingSpec : HToolButtonSpec {
    explicit CountingSpec(int* live) : live(live) { ++*live; }
    CountingSpec(const CountingSpec& o) : HToolButtonSpec(), live(o.live) { ++*live; }
    ~CountingSpec() override { --*live; }
    HToolButtonSpec* Clone() const override { return new CountingSpec(*this); }
    int* live;
  };
  int live = 0;
  {
    HResManager pointer(&root, 13);
    HMouseResApplicant mouse(ownerA);
    CountingSpec spec(&live);
    EXPECT_EQ(mouse.Apply(false, true, 0, 2, false, &spec, true, nullptr, 40), 1);
    EXPECT_EQ(live, 2);  // the caller's and the manager's clone
    auto* held = static_cast<MouseResUserInfo*>(pointer.GetHolder());
    EXPECT_TRUE(held->cursorVisible);     // forced by screen dispatch
    EXPECT_FALSE(held->restorePosition);  // likewise
    EXPECT_EQ(held->moveInterval, 40);
    mouse.Release(0);
    // Release deletes the manager's clone and leaves the caller's spec, which is the 1 counted
    // here.
    EXPECT_EQ(live, 1);
    // This claim is deliberately not released, so the end of the block has to dispose of its clone
    // too.
    mouse.Apply(false, false, 0, 2, false, &spec, false, nullptr, 0);
  }
  EXPECT_EQ(live, 0);  // the manager's destructor deletes its claims

  HResManager knobs(&root, 11);
  HMultiEncoderResApplicant knob(ownerA, 11);
  EXPECT_EQ(knob.Apply(0, 2, new HMultiEncoderAcceleratorstrategy, new HMultiEncoderDispatchStrategy), 1);
  auto* claim = static_cast<MultiEncoderResUserInfo*>(knobs.GetHolder());
  // Both strategies must have reached the claim that the manager stores.
  EXPECT_NE(claim->accelerator, nullptr);
  EXPECT_NE(claim->dispatch, nullptr);
}

TEST_F(ResManagerTest, RecordsCloneTheirOwnedTexts) {
  MultiButtonResUserInfo mb;
  mb.idCount = 2;
  mb.ids[0] = 5;
  mb.ids[1] = 6;
  // The record owns this buffer. A clone sharing the pointer would free it twice, so the pointers
  // are compared as well as the text.
  mb.name = new char[4]{'a', 'b', 'c', '\0'};
  std::unique_ptr<ResUserInfo> copy(mb.Clone());
  auto* c = static_cast<MultiButtonResUserInfo*>(copy.get());
  EXPECT_NE(c->name, mb.name);
  EXPECT_STREQ(c->name, "abc");
  EXPECT_EQ(c->ids[1], 6);
  // Slots beyond idCount read -10 in the clone too.
  EXPECT_EQ(c->ids[2], -10);

  HelpBarResUserInfo hb;
  hb.SetOwnedText("help");
  std::unique_ptr<ResUserInfo> hc(hb.Clone());
  EXPECT_NE(static_cast<HelpBarResUserInfo*>(hc.get())->text, hb.text);
  EXPECT_STREQ(static_cast<HelpBarResUserInfo*>(hc.get())->text, "help");
}

// Counts the two callbacks, so a test can see whether a mode was really entered or left.
class Mode : public HRunMode {
 public:
  bool OnModeEntered() override {
    ++entered;
    return true;
  }
  void OnModeLeft() override { ++left; }
  int entered = 0;
  int left = 0;
};

TEST_F(ResManagerTest, RunModeRefusedLeavesNoClaim) {
  HResManager modes(&root, 27);
  HModeResApplicant strong(ownerB);
  EXPECT_EQ(strong.Apply(0, 9, 3), 1);
  Mode m;
  EXPECT_EQ(m.Query(), 0);
  // The stronger claim holds manager 27, so entering fails: the callback does not run and the
  // count stays 1. The refused claim is withdrawn, not left waiting.
  EXPECT_FALSE(m.Enter(ownerA, 5));
  EXPECT_EQ(m.entered, 0);
  EXPECT_EQ(modes.GetClaims().size(), 1u);
  strong.Release(RES_TAG_ANY);
  EXPECT_TRUE(m.Enter(ownerA, 5));
  EXPECT_EQ(m.Query(), 2);
  // Leaving runs the callback once and takes the mode's claim away with it.
  m.Leave();
  EXPECT_EQ(m.left, 1);
  EXPECT_TRUE(modes.GetClaims().empty());
}

}  // namespace
