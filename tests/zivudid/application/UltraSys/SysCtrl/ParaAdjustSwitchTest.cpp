// The imaging function items greyed and released by image kind and by the
// parameters they depend on, and the front end's power switch delay.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "src/kernel/HInterrupt.h"
#include "src/kernel/HObject.h"
#include "zivudid/application/UltraSys/SysCtrl/HFePowerMngBase.h"
#include "zivudid/application/UltraSys/SysCtrl/HParaAdjustSwitch.h"
#include "zivudid/framework/commontool/HStopwatch.h"

namespace {

// An object that logs its mails and answers each mail id as told.
class AdjustPeer : public HObject {
 public:
  explicit AdjustPeer(int32_t id) : HObject(nullptr, id) {}
  // The mail is logged before it is answered, so queries count in the log as well as settings. A
  // mail id without an entry in answers gets 0, which the tests use as the "off" reply.
  void OnMail(HMessage& r) override {
    log.push_back({r.mailId, r.param, r.data});
    auto it = answers.find(r.mailId);
    r.result = it == answers.end() ? 0 : it->second;
  }
  int32_t Count(int32_t mailId) const {
    int32_t n = 0;
    for (const Entry& e : log) n += e.mailId == mailId;
    return n;
  }
  struct Entry {
    int32_t mailId;
    uint16_t param;
    intptr_t data;
  };
  std::map<int32_t, intptr_t> answers;
  std::vector<Entry> log;
};

// The UI centre's item switches, in the order they came.
class AdjustUiCenter : public AdjustPeer {
 public:
  AdjustUiCenter() : AdjustPeer(9) {}
  // "g" greyed, "u" usable, for each item switch in order.
  std::string Trace() const {
    std::string out;
    // Mail 16419 carries the item in its data and the state in its parameter, where any nonzero
    // value means greyed. Other mails to the UI centre are left out of the trace.
    for (const Entry& e : log)
      if (e.mailId == 16419) out += (e.param ? "g" : "u") + std::to_string(e.data) + " ";
    return out;
  }
  // The item's state after the last switch: 1 greyed, 0 usable, -1 never.
  int32_t State(int32_t item) const {
    // The log is searched from its end, so the latest switch of an item decides. An item that was
    // never mailed gives -1, which differs from one that was released.
    for (auto it = log.rbegin(); it != log.rend(); ++it)
      if (it->mailId == 16419 && it->data == item) return it->param ? 1 : 0;
    return -1;
  }
};

class ThreeItemSwitch : public HParaAdjustSwitchBase {
 public:
  ThreeItemSwitch() {
    // Each pair is an item and the mask of image kinds it belongs to. Item 102 has mask 6, so bit
    // 2 or bit 4 selects it; item 100 stands twice, under bit 1 and bit 4.
    m_funcPatterns = {{100, 1}, {101, 2}, {102, 6}, {100, 4}};
    m_specialFuncs = {101, 102};
    m_paraFuncMap = {{7, 102}, {8, 100}, {7, 100}};
  }
  // The decision is written down and no mail is sent, so the tests see which items were decided,
  // in which order and with which scan mode.
  void UpdateFunction(int32_t functionId, int32_t scanMode) override {
    decided += std::to_string(functionId) + "@" + std::to_string(scanMode) + " ";
  }
  std::string decided;
};

class AdjustSwitchBase : public ::testing::Test {
 protected:
  AdjustSwitchBase() { scanModes.answers[24404] = 5; }
  AdjustUiCenter ui;
  AdjustPeer scanModes{3630};
};

TEST_F(AdjustSwitchBase, MasksSelectEveryEntryWithACommonBitInTableOrder) {
  ThreeItemSwitch s;
  struct Case {
    int32_t mask;
    bool grey;
    const char* trace;
  };
  // Mask 6 meets 101 (mask 2), 102 (mask 6) and the second entry of 100 (mask 4), but not its
  // first (mask 1). Mask 0 shares a bit with no entry and sends nothing.
  for (const Case& c : {Case{0, true, ""}, Case{0, false, ""}, Case{1, true, "g100 "}, Case{6, false, "u101 u102 u100 "},
                        Case{4, true, "g102 g100 "}}) {
    ui.log.clear();
    if (c.grey) s.DisableImgFuncs(c.mask);
    else s.EnableImgFuncs(c.mask);
    EXPECT_EQ(ui.Trace(), c.trace) << c.mask;
  }
  // The item listed twice gets both mails; the later wins.
  ui.log.clear();
  s.DisableAllFuncs();
  EXPECT_EQ(ui.Trace(), "g100 g101 g102 g100 ");
  // Bit 4 releases 102 and the second entry of 100, so 100 ends usable although two greying mails
  // came before. 101 has only bit 2 and stays greyed.
  s.EnableImgFuncs(4);
  EXPECT_EQ(ui.State(100), 0);
  EXPECT_EQ(ui.State(101), 1);
}

TEST_F(AdjustSwitchBase, ReDecidingAsksTheScanModeOnceEvenWithNothingToDecide) {
  ThreeItemSwitch s;
  s.OnParaObjectChanged(7);
  EXPECT_EQ(s.decided, "102@5 100@5 ");
  s.decided.clear();
  // No entry depends on 99, so nothing is decided, yet the scan mode is still asked. That is the
  // second of the three queries counted below.
  s.OnParamChanged(99);
  EXPECT_EQ(s.decided, "");
  s.RefreshCurrentImg();
  EXPECT_EQ(s.decided, "101@5 102@5 ");
  EXPECT_EQ(scanModes.Count(24404), 3);

  HParaAdjustSwitchBase empty;
  empty.DisableAllFuncs();
  // A mask of -1 has all bits set, but an empty table has nothing to match. Only the last two
  // calls ask for the scan mode, which takes the count from 3 to 5.
  empty.EnableImgFuncs(-1);
  empty.RefreshCurrentImg();
  empty.OnParaObjectChanged(7);
  EXPECT_EQ(ui.log.size(), 0u);
  EXPECT_EQ(scanModes.Count(24404), 5);
}

// The imaging objects the switch asks, with their answers.
class AdjustSwitch : public AdjustSwitchBase {
 protected:
  AdjustSwitch() {
    // The run state outlives a single switch object, so it is reset before and after each test;
    // otherwise what one test switched on would change the mails the next one sees.
    HParaAdjustSwitch::ResetRunState();
    scanModes.answers[24404] = 0;
  }
  ~AdjustSwitch() override { HParaAdjustSwitch::ResetRunState(); }
  AdjustPeer root{3761}, colour{3668}, zoom{3667}, sameWidth{3606}, ecg{3696}, frameComp{3691}, frameCorre{3568},
      teq{3697};
  HParaAdjustSwitch adjust;
};

TEST_F(AdjustSwitch, TheScanModeAndColourModesChooseTheImageKinds) {
  struct Case {
    int32_t scanMode, bColour, mColour, mask;
  };
  // The mask is a sum of kind bits. Mode 10 with colour mode 2 gives 1 + 8 + 16 = 25, and mode 19
  // takes its 8 from the M colour mode, giving 2 + 8 = 10. Modes 3 and 12, and an unlisted colour
  // mode such as 5, give 0.
  for (const Case& c : {Case{0, 0, 0, 1}, Case{16, 0, 0, 1}, Case{1, 0, 0, 2}, Case{2, 1, 0, 4}, Case{2, 4, 0, 8},
                        Case{4, 0, 0, 32}, Case{5, 0, 0, 16}, Case{7, 0, 0, 17}, Case{8, 3, 0, 5}, Case{9, 2, 0, 3},
                        Case{10, 2, 0, 25}, Case{17, 0, 0, 65}, Case{18, 1, 0, 69}, Case{19, 0, 2, 10},
                        Case{20, 1, 3, 7}, Case{3, 1, 1, 0}, Case{12, 0, 0, 0}, Case{2, 5, 0, 0}})
    EXPECT_EQ(HParaAdjustSwitch::PatternOf(c.scanMode, c.bColour, c.mColour), c.mask) << c.scanMode << "/" << c.bColour;
}

TEST_F(AdjustSwitch, ARefreshReleasesOnlyTheItemsOfTheShownKinds) {
  // PW with colour power: B, PW and power items, not the flow-only ones.
  scanModes.answers[24404] = 10;
  // Scan mode 10 with colour mode 2 gives mask 25, so items that share none of the bits 1, 8 and
  // 16 stay greyed.
  colour.answers[24487] = 2;
  adjust.Refresh();
  EXPECT_EQ(ui.State(53267), 0) << "B";
  EXPECT_EQ(ui.State(53285), -1) << "the gain knob's item is the arbiter's";
  EXPECT_EQ(ui.State(53502), -1) << "one acoustic power for every mode";
  EXPECT_EQ(ui.State(53465), 0) << "PW";
  EXPECT_EQ(ui.State(53283), 0) << "power";
  EXPECT_EQ(ui.State(53467), 0) << "flow or power";
  EXPECT_EQ(ui.State(53464), 1) << "M only";
  EXPECT_EQ(ui.State(53466), 1) << "CW only";
  EXPECT_EQ(ecg.log.at(0).mailId, 25252);
  EXPECT_EQ(ecg.log.at(0).data, 0);

  // Frozen: every item greyed, the special items left alone.
  root.answers[24973] = 1;
  ui.log.clear();
  adjust.Refresh();
  EXPECT_EQ(ui.Count(16419), 72);
  EXPECT_EQ(ui.Trace().find('u'), std::string::npos);
  EXPECT_EQ(ecg.log.back().data, 1);
  // A frozen volume render keeps its own items and decides the special ones.
  adjust.SetVolumeMode(true);
  ui.log.clear();
  adjust.Refresh();
  // More than 72 mails means that the special items were decided on top of the table's own, which
  // the plain freeze above did not do.
  EXPECT_GT(ui.Count(16419), 72);
  EXPECT_EQ(ui.State(53295), 1) << "the focus item outside single B";
  EXPECT_EQ(ui.State(53297), 0) << "no zoom and no same width in the colour box";
}

TEST_F(AdjustSwitch, TheScanZoomGreysDepthAndSwitchesTheSameWidthOff) {
  scanModes.answers[24404] = 0;
  zoom.answers[24452] = 1;
  adjust.OnParaObjectChanged(3667);
  EXPECT_EQ(ui.State(53282), 1);
  EXPECT_EQ(ui.State(53368), 1);
  EXPECT_EQ(ui.State(53297), 1);
  // Asserted, because the next line reads the first log entry. Releasing the zoom later sends no
  // second mail: the same width is switched off but not switched back on.
  ASSERT_EQ(sameWidth.Count(24389), 1);
  EXPECT_EQ(sameWidth.log[0].param, 6);
  zoom.answers[24452] = 0;
  adjust.OnParaObjectChanged(3667);
  EXPECT_EQ(ui.State(53282), 0);
  EXPECT_EQ(ui.State(53368), 0);
  EXPECT_EQ(sameWidth.Count(24389), 1);
}

TEST_F(AdjustSwitch, TheEcgSettingHoldsCompoundingAndCorrelationOnUntilItGoesOff) {
  ecg.answers[24365] = 2;
  // Joins the data of the setting mails (parameter 4) in order, so "10" reads as set to 1 and
  // later to 0, with nothing repeated in between.
  const auto sets = [](const AdjustPeer& o, int32_t mail) {
    std::string out;
    for (const auto& e : o.log)
      if (e.mailId == mail && e.param == 4) out += std::to_string(e.data);
    return out;
  };
  adjust.UpdateSpecialFunc(53492, 0);
  EXPECT_EQ(sets(frameComp, 24535), "1");
  EXPECT_EQ(sets(frameCorre, 24534), "1");
  EXPECT_EQ(ui.Count(16419), 2) << "53492 and 53301 decided once each";
  adjust.UpdateSpecialFunc(53492, 0);
  // The first call gives one "u" for each item. The second finds the hold in place and sends "u"
  // and then "g" for each, so both items end greyed, and no new setting goes to the two parameter
  // objects.
  EXPECT_EQ(ui.Trace(), "u53492 u53301 u53492 g53492 u53301 g53301 ");
  ecg.answers[24365] = 0;
  adjust.UpdateSpecialFunc(53492, 0);
  adjust.UpdateSpecialFunc(53492, 0);
  EXPECT_EQ(sets(frameComp, 24535), "10");
  EXPECT_EQ(sets(frameCorre, 24534), "10");
}

TEST_F(AdjustSwitch, TissueEqualisationMarksItsItemsOnlyWhenItChanges) {
  teq.answers[24476] = 1;
  adjust.UpdateSpecialFunc(53255, 0);
  adjust.UpdateSpecialFunc(53255, 0);
  EXPECT_EQ(ui.Count(16420), 3);
  EXPECT_EQ(ui.log[0].param, 1) << "the flag cleared while it is on";
  // Outside B the mark goes back on 53255 alone, once.
  adjust.UpdateSpecialFunc(53255, 1);
  adjust.UpdateSpecialFunc(53255, 1);
  ASSERT_EQ(ui.Count(16420), 4);
  // 257 is 256 + 1, so the mark is the added 256 over the 1 sent while equalisation was on. Two
  // calls outside B raise the count only from 3 to 4.
  EXPECT_EQ(ui.log.back().param, 257);
  adjust.UpdateSpecialFunc(53293, 0);
  // Deciding 53293 also decides 53294. The marks do not show here, since the trace keeps mail
  // 16419 only.
  EXPECT_EQ(ui.Trace(), "u53293 u53294 ");
}

// The switch delay against a clock moved by hand.
class PowerDelay : public ::testing::Test {
 protected:
  class CountingPowerManager : public HFePowerMngBase {
   public:
    CountingPowerManager() : HFePowerMngBase(nullptr, 3694) {}
    void ApplyPowerState() override { ++applied; }
    int32_t applied = 0;
  };
  PowerDelay() {
    // The manual clock goes in before the timers are initialised, so that they run on it from the
    // start. The teardown goes the other way: timers are stopped first, and then the clock, which
    // dies with the fixture, is taken out.
    InstallCommonTimer(&clock);
    InitTimers();
  }
  ~PowerDelay() override {
    StopAllTimers();
    InstallCommonTimer(nullptr);
  }
  void Pass(uint64_t us) {
    // Advancing only moves the time; an expiry is delivered when the timers are serviced, so both
    // steps are needed.
    clock.Advance(us);
    ServiceTimers();
  }
  HManualCommonTimerImp clock;
};

TEST_F(PowerDelay, AStartWhilePendingRestartsTheFullDelayAndTheStateIsAppliedOnce) {
  CountingPowerManager manager;
  manager.StartSwitchDelay();
  Pass(5000000);
  // The delay is 7 seconds. The second start at 5 s moves the expiry from 7 s to 12 s, so at 10 s
  // the switch is still pending and the next 2 s complete it.
  manager.StartSwitchDelay();
  Pass(5000000);
  EXPECT_EQ(manager.applied, 0);
  EXPECT_TRUE(manager.IsSwitchPending());
  Pass(2000000);
  EXPECT_EQ(manager.applied, 1);
  EXPECT_FALSE(manager.IsSwitchPending());
  Pass(14000000);
  EXPECT_EQ(manager.applied, 1) << "the expiry acts once";

  manager.RestartSwitchDelay();
  manager.CancelSwitchDelay();
  // 8 seconds is longer than the full delay, so a timer that survived the cancel would have fired
  // by now.
  Pass(8000000);
  EXPECT_EQ(manager.applied, 1);
  manager.ApplyNow();
  EXPECT_EQ(manager.applied, 2) << "applying now while idle still applies";
}

TEST_F(PowerDelay, TheBaseAppliesNothingAndADeletedManagerNeverFires) {
  {
    HFePowerMngBase base(nullptr, 3694);
    base.StartSwitchDelay();
    Pass(7000000);
    // The expiry clears the pending state even when the class adds no action of its own.
    EXPECT_FALSE(base.IsSwitchPending());
    EXPECT_EQ(base.GetPowerState(), 0u);
  }
  auto* manager = new CountingPowerManager;
  manager->StartSwitchDelay();
  delete manager;
  // The destructor has to remove the running timer; left behind, it would expire during the 8
  // seconds below and call into a deleted object.
  EXPECT_EQ(ActiveTimerCount(), 0);
  Pass(8000000);
}

}  // namespace
