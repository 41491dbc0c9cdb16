// The probe slots: which slot, probe and exam a selection gives, what
// applying a choice tells the rest of the system, and the switch requests
// posted to the chief controller.
#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "ImagingTreeSupport.h"
#include "support/SimUsbProbeSession.h"
#include "zivudid/application/UltraSys/FeCalc/HFeParamCalc.h"
#include "zivudid/application/UltraSys/HProbeIntManager.h"
#include "zivudid/application/UltraSys/HProbeSlotManager.h"

namespace {

// Fixture for the slot manager tests. A test sets the slots member to the probes it wants plugged
// in, and the manager gets them through the slot source. Probes 52, 53 and 70 are the known ones,
// each with its own exam list, so an exam id also tells which probe it belongs to, except for the
// name "Abdomen", which both 52 (11) and 53 (22) offer.
class ProbeSlots : public ::testing::Test, public SimUsbProbeSession {
 protected:
  ProbeSlots() : SimUsbProbeSession(HSimProbeConfig{}) {
    KnownProbes({52, 53, 70});
    exams.Give(52, {{11, "Abdomen"}, {12, "Kidney"}});
    exams.Give(53, {{21, "Cardiac"}, {22, "Abdomen"}});
    exams.Give(70, {{31, "Small Parts"}});
    HProbeSlotManager::SetSlotSource([this](HProbeSlotWords& w) { w = slots; });
    manager = std::make_unique<HProbeSlotManager>(nullptr);
    // Drops whatever the setup posted, so that a test counts only its own mails.
    TakePosted();
  }
  ~ProbeSlots() override {
    // The manager goes first, and the slot source is cleared next because its lambda holds this
    // fixture's address and would otherwise outlive it.
    manager.reset();
    HProbeSlotManager::SetSlotSource(nullptr);
    HPodProbeDirectory::GetInstance().UseStore();
    HFeParamCalc::DeleteInstance();
    TakePosted();
  }
  static int32_t CountPosted(const std::vector<HMessage>& posted, int32_t mailId) {
    int32_t n = 0;
    for (const HMessage& m : posted) n += m.mailId == mailId;
    return n;
  }

  // Indices 0 to 2 hold the probe id in that slot, with 0 for an empty one.
  HProbeSlotWords slots{};
  FakeExamLibrary exams;
  FakeSystemStore system;
  MailLog helpBar{17};
  std::unique_ptr<HProbeSlotManager> manager;
};

// One row: the slots and the current state going in, then SelectProbe's return value and the
// choice it fills in. A false result still has a choice to check.
struct SelectCase {
  const char* name;
  HProbeSlotWords slots;
  int32_t currentSlot, currentProbe, currentExam;
  bool result;
  int32_t slot, probe, exam;
};

TEST_F(ProbeSlots, SelectionFollowsTheSlotsTheCurrentProbeAndItsExamList) {
  // Exam 31 belongs to probe 70, so with probe 52 current it falls back to 52's first exam, 11,
  // and the result stays false because the probe itself did not move. In the last row 99 is not a
  // known probe, so slot 1's probe 70 is taken with its first exam, 31.
  const SelectCase cases[] = {
      {"current slot still empty", {0, 52, 0, 1}, 0, 0, 0, false, 0, 0, 0},
      {"probe in another slot", {0, 52, 0, 1}, 1, 0, 0, true, 1, 52, 11},
      {"current probe in place, exam kept", {52, 0, 0, 1}, 0, 52, 12, false, 0, 52, 12},
      {"current probe in place, foreign exam", {52, 0, 0, 1}, 0, 52, 31, false, 0, 52, 11},
      {"current probe gone, found in slot 2", {0, 0, 53, 1}, 0, 53, 21, true, 2, 53, 21},
      {"unknown probe skipped", {99, 70, 0, 1}, 0, 5, 0, true, 1, 70, 31},
  };
  for (const SelectCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A choice that returned true is kept until it is applied, so a manager shared between rows
    // would hand the previous row's choice to the next one.
    manager = std::make_unique<HProbeSlotManager>(nullptr);
    slots = c.slots;
    manager->SetCurrent(c.currentSlot, c.currentProbe, c.currentExam);
    // Starting from -1 shows that the zeros expected in the first row were really written.
    HProbeSlotManager::Choice out{-1, -1, -1};
    EXPECT_EQ(manager->SelectProbe(out), c.result);
    EXPECT_EQ(out.slot, c.slot);
    EXPECT_EQ(out.probe, c.probe);
    EXPECT_EQ(out.exam, c.exam);
  }
}

TEST_F(ProbeSlots, AChoiceIsKeptUntilAppliedAndNothingToChangeIsNeverKept) {
  slots = {0, 52, 0, 1};
  manager->SetCurrent(1, 0, 0);
  HProbeSlotManager::Choice out;
  ASSERT_TRUE(manager->SelectProbe(out));
  slots = {70, 0, 0, 1};  // not looked at while the choice stands
  HProbeSlotManager::Choice again;
  EXPECT_TRUE(manager->SelectProbe(again));
  EXPECT_EQ(again.probe, 52);
  manager->ApplyProbe(out);
  ASSERT_TRUE(manager->SelectProbe(again)) << "the cache went with the apply: the slots are read again";
  EXPECT_EQ(again.probe, 70);

  // Nothing to change: the next call looks again.
  manager = std::make_unique<HProbeSlotManager>(nullptr);
  // Slot 0 already holds probe 52 with exam 11, so the call returns false and keeps nothing; the
  // next call therefore sees probe 53 in slot 1.
  slots = {52, 0, 0, 1};
  manager->SetCurrent(0, 52, 11);
  EXPECT_FALSE(manager->SelectProbe(out));
  slots = {0, 53, 0, 1};
  EXPECT_TRUE(manager->SelectProbe(out));
  EXPECT_EQ(out.probe, 53);
}

TEST_F(ProbeSlots, WithNoValidProbeTheDefaultIsOfferedOnceAndTheWarningPosted) {
  system.defaultProbe = 70;
  slots = {0, 52, 0, 1};
  manager->SetCurrent(1, 0, 0);
  HProbeSlotManager::Choice out;
  ASSERT_TRUE(manager->SelectProbe(out));
  manager->ApplyProbe(out);
  // Empties the queue so that the count of two below covers only what happens once the slots are
  // empty.
  TakePosted();

  slots = {0, 0, 0, 0};
  EXPECT_TRUE(manager->SelectProbe(out)) << "the earlier choice counts once";
  EXPECT_EQ(out.slot, 0);
  EXPECT_EQ(out.probe, 70);
  EXPECT_EQ(out.exam, 31);
  manager->ApplyProbe(out);
  EXPECT_FALSE(manager->SelectProbe(out));
  EXPECT_EQ(out.probe, 70);
  EXPECT_EQ(CountPosted(TakePosted(), 24435), 2);

  system.defaultProbe = 99;  // not in the store: its first probe
  // The default was already offered, so the result is still false, yet the choice is filled in
  // with the store's first probe, 52.
  EXPECT_FALSE(manager->SelectProbe(out));
  EXPECT_EQ(out.probe, 52);
}

TEST_F(ProbeSlots, StartUpPrefersTheDefaultProbeThenAnySlottedOneThenTheStore) {
  struct Case {
    HProbeSlotWords slots;
    int32_t defaultProbe;
    int32_t slot, probe;
  };
  // A slotted default wins over a lower slot: 70 is taken from slot 2 although slot 0 holds 52. If
  // the default is not plugged in, the first known slotted probe is taken, and with none of those
  // the choice names slot 0.
  const Case cases[] = {
      {{52, 0, 70, 1}, 70, 2, 70},
      {{0, 53, 70, 1}, 52, 1, 53},
      {{0, 53, 0, 1}, 0, 1, 53},
      {{0, 0, 0, 0}, 70, 0, 70},
      {{99, 0, 0, 1}, 0, 0, 52},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "default " << c.defaultProbe << " slots " << c.slots[0] << "," << c.slots[1]
                                    << "," << c.slots[2]);
    slots = c.slots;
    system.defaultProbe = c.defaultProbe;
    HProbeSlotManager::Choice out;
    manager->SelectStartupProbe(out);
    EXPECT_EQ(out.slot, c.slot);
    EXPECT_EQ(out.probe, c.probe);
  }
}

TEST_F(ProbeSlots, ApplyingSetsTheCurrentProbeTellsTheWidgetAndClearsTheConnectionNotice) {
  class WidgetTap : public HObject {
   public:
    WidgetTap() : HObject(nullptr, HObject::AutoId{}) { SubscribeMail(3469, ANY_SENDER); }
    void OnMail(HMessage& r) override { seen.push_back(r.data); }
    std::vector<intptr_t> seen;
  } widget;
  MailLog examMode(3586);
  manager->ShowAbnormalConnection(true);
  manager->ShowAbnormalConnection(true);
  EXPECT_EQ(helpBar.Count(16406), 1) << "shown once";

  manager->ApplyProbe({1, 52, 12});
  EXPECT_EQ(helpBar.Count(16407), 1);
  EXPECT_FALSE(manager->IsAbnormalShown());
  manager->ApplyProbe({2, 70, 31});
  EXPECT_EQ(widget.seen, (std::vector<intptr_t>{0, 1}));
  EXPECT_EQ(manager->CurrentSlot(), 2);
  EXPECT_EQ(manager->CurrentProbe(), 70);
  // Each apply sends its own exam, in the order of the calls.
  EXPECT_EQ(examMode.DataOf(24502), (std::vector<intptr_t>{12, 31}));
}

TEST_F(ProbeSlots, SelectingASlotByItsProbeKeepsTheExam) {
  MailLog examMode(3586, 12);
  slots = {52, 0, 53, 1};
  manager->ApplyProbe({0, 52, 12});
  HObject sender;
  sender.SendMail(HProbeSlotManager::kObjectId, 24338, 0, 52);
  EXPECT_EQ(manager->CurrentSlot(), 0) << "the current probe: nothing to do";
  // The mail carries a probe id, not a slot number; the manager finds 53 in slot 2.
  sender.SendMail(HProbeSlotManager::kObjectId, 24338, 0, 53);
  EXPECT_EQ(manager->CurrentSlot(), 2);
  EXPECT_EQ(manager->CurrentProbe(), 53);
  EXPECT_EQ(examMode.Count(24502), 2) << "the one set by the apply, then a query";
  EXPECT_EQ(examMode.mails.back().param, 9);
}

// Applying a choice or selecting a slot opens again a USB probe the
// manager lost; a wireless link is left as it is.
TEST_F(ProbeSlots, ApplyingOrSelectingOpensALostUsbProbeAgain) {
  ASSERT_TRUE(opened);
  HProbeLink& link = HProbeLink::GetInstance();
  link.SetHost(&GetImagingProbeLinkHost());
  struct Case {
    const char* name;
    int32_t linkType;
    bool apply;  // else a slot selected by its probe
    bool reopened;
  };
  const Case cases[] = {{"apply, USB", 4, true, true},
                        {"slot, USB", 4, false, true},
                        {"apply, wireless", 5, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    mng->SelectProbe(0, "", 1);
    // Going through 0 first makes the next call a real change of link type, even when two rows in
    // a row use type 4.
    link.SetLinkType(0);
    link.SetLinkType(c.linkType);
    mng->DropLostProbe();
    // Without this check a probe that was never lost would pass as reopened.
    ASSERT_NE(mng->IsOpened(), 1);
    slots = {52, 53, 0, 1};
    // The apply rows then apply exactly this state, so reopening cannot depend on the choice being
    // a new one.
    manager->SetCurrent(0, 52, 11);
    if (c.apply) {
      manager->ApplyProbe({0, 52, 11});
    } else {
      HObject sender;
      sender.SendMail(HProbeSlotManager::kObjectId, 24338, 0, 53);
    }
    EXPECT_EQ(mng->IsOpened() == 1, c.reopened);
  }
  // The link is a singleton that outlives the test, so its host and type are put back.
  link.SetHost(nullptr);
  link.SetLinkType(0);
}

TEST_F(ProbeSlots, EverySwitchRequestCarriesItsOwnChoice) {
  slots = {52, 53, 0, 1};
  static const char kName[] = "Abdomen";
  HObject sender;
  // With 255 the data is an exam name rather than a probe id, and each slotted probe offering that
  // exam gets a request: 52 with 11 and 53 with 22.
  sender.SendMail(HProbeSlotManager::kObjectId, 24562, 255, reinterpret_cast<intptr_t>(kName));
  EXPECT_EQ(sender.SendMail(HProbeSlotManager::kObjectId, 24562, 31, 70), 0) << "probe 70 is in no slot";
  EXPECT_EQ(sender.SendMail(HProbeSlotManager::kObjectId, 24562, 21, 53), 1);
  std::vector<std::array<int32_t, 3>> carried;
  for (const HMessage& m : TakePosted()) {
    ASSERT_EQ(m.mailId, 24463);
    ASSERT_EQ(m.receiver, 3562);
    // The mail's data points to slot, probe and exam. All requests are sent before any is read, so
    // a buffer shared between them would show the last choice, {1, 53, 21}, three times.
    const auto* c = reinterpret_cast<const int32_t*>(m.data);
    carried.push_back({c[0], c[1], c[2]});
  }
  EXPECT_EQ(carried, (std::vector<std::array<int32_t, 3>>{{0, 52, 11}, {1, 53, 22}, {1, 53, 21}}));
}

}  // namespace
