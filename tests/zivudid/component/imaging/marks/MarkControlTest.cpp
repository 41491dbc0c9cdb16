// The cursors of the one-dimensional modes: which display modes show them,
// what the mode keys do in each setting, how a trackball step turns into
// steps of the cursor values, and the limits of the PW gate.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "src/kernel/HObject.h"
#include "tests/zivudid/component/imaging/views/FakeMarkImage.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/component/ultrasys/src/algorithm/HDispModeInfo.h"
#include "zivudid/component/imaging/image/HMarkValues.h"
#include "zivudid/component/imaging/image/HTimeLineImg.h"
#include "zivudid/component/imaging/marks/HCDDispRange.h"
#include "zivudid/component/imaging/marks/HDImgAngleCtrl.h"
#include "zivudid/component/imaging/marks/HMarkControls.h"
#include "zivudid/component/imaging/marks/HScanLineMarking.h"
#include "zivudid/framework/arch/HInputResManager.h"

namespace {

struct Mail {
  int32_t receiver, mailId;
  uint16_t param;
  intptr_t data;
  bool operator==(const Mail&) const = default;
};

// Records what an object receives; answers what a test sets.
class Recorder : public HObject {
 public:
  Recorder(int32_t id, std::vector<Mail>& log) : HObject(nullptr, id), m_log(log) {}
  void OnMail(HMessage& r) override {
    m_log.push_back({GetObjectId(), r.mailId, r.param, r.data});
    if (r.mailId == 25047) r.result = reinterpret_cast<intptr_t>(&info);
    if (r.mailId == 25048) r.result = info.modeId;
  }
  HDispModeInfo info;

 private:
  std::vector<Mail>& m_log;
};

// The imaging root's side of the marking: the direct setting.
class Root : public HObject {
 public:
  Root() : HObject(nullptr, 3761) {}
  void OnChildNotify(HChildMessage& r) override {
    if (r.mailId == 4082) r.result = direct ? 1 : 0;
  }
  bool direct = true;
};

class MarkControlTest : public ::testing::Test {
 protected:
  MarkControlTest() { marking->SetProbeTypeSource([this] { return probeType; }); }
  // A display-mode change as the context announces it.
  void ModeChanges(int32_t code) {
    context.info.modeId = code;
    marking->PublishMail(2314, static_cast<uint16_t>(code), 0);
  }
  void Freeze(bool frozen) {
    context.info.frozen = frozen ? 1 : 0;
    marking->PublishMail(2243, 0, frozen ? 1 : 0);
  }
  void Key(int32_t mailId) { sender.SendMail(HScanLineMarking::kObjectId, mailId, 0, 0); }
  // The mails the context and the colour controller got, mode records left out.
  std::vector<int32_t> Sent() {
    std::vector<int32_t> out;
    for (const Mail& m : log)
      if (m.mailId != 25047 && m.mailId != 25048 && m.mailId != 25187 && m.mailId != 25188 && m.mailId != 16450)
        out.push_back(m.mailId);
    log.clear();
    return out;
  }
  HCurrentMarkControl* Control() const { return marking->GetControl(); }

  struct FreshIds {
    FreshIds() { ResetObjectIds(); }
  } freshIds;
  std::vector<Mail> log;
  Recorder context{3803, log}, colour{3805, log};
  HMouseResManager mouse{nullptr, nullptr};
  Root root;
  HObject sender;
  HScanLineMarking* marking = new HScanLineMarking(&root);
  int32_t probeType = 2;  // the phased array, which sends CW
};

TEST(MarkModeGroups, CodesFallIntoTheirGroupsAndStripModesTellTheKind) {
  struct Case {
    int32_t code;
    HMarkModeGroup group;
    int32_t kind;
  } const cases[] = {
      {4353, MARK_GROUP_2D, -1},     {4625, MARK_GROUP_2D, -1},    {5124, MARK_GROUP_2D, -1},
      {24576, MARK_GROUP_2D, -1},    {8193, MARK_GROUP_B1D, 2},    {8196, MARK_GROUP_OTHER, 2},
      {16388, MARK_GROUP_B1D, 0},    {16396, MARK_GROUP_B1D, 0},   {16397, MARK_GROUP_OTHER, -1},
      {20491, MARK_GROUP_B1D, 1},    {20492, MARK_GROUP_OTHER, -1}, {49171, MARK_GROUP_B1D, 2},
      {8192, MARK_GROUP_OTHER, 2},   {-1, MARK_GROUP_OTHER, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MarkModeGroupOf(c.code), c.group) << c.code;
    EXPECT_EQ(MarkKindOfB1D(c.code), c.kind) << c.code;
  }
}

TEST(TrackballTransform, RotatesThenMirrorsAndRoundsAwayFromZero) {
  struct Case {
    bool leftRight, upDown;
    double angle;
    int32_t dx, dy, x, y;
  } const cases[] = {
      {false, false, 0, 3, -2, 3, -2},  {true, false, 0, 3, -2, -3, -2}, {false, true, 0, 3, -2, 3, 2},
      {true, true, 0, 2, 5, -2, -5},    {false, false, 90, 3, 0, 0, -3}, {false, false, 45, 1, 0, 1, -1},
      {true, false, 90, 0, 4, -4, 0},
  };
  for (const Case& c : cases) {
    HTrackballTransform t{c.leftRight, c.upDown, c.angle};
    int32_t x = 0, y = 0;
    t.Map(c.dx, c.dy, x, y);
    EXPECT_EQ(x, c.x) << c.dx << "," << c.dy << " at " << c.angle;
    EXPECT_EQ(y, c.y) << c.dx << "," << c.dy << " at " << c.angle;
  }
}

TEST(GateLimits, TheGateKeepsClearOfTheTopAndTheBottom) {
  // 0.2 mm samples: the top margin is 1.5 samples, 0.03 cm.
  struct Case {
    float centre, length, expected;
  } const cases[] = {
      {5.0f, 1.0f, 5.0f},    // inside
      {0.2f, 1.0f, 0.53f},   // half the gate and the margin below the top
      {7.9f, 1.0f, 7.5f},    // half the gate above the bottom
      {0.0f, 0.0f, 0.03f},   // a point gate still keeps the margin
  };
  for (const Case& c : cases)
    EXPECT_NEAR(HCDDispRange::ClampGate(c.centre, c.length, 0.0f, 8.0f, 0.2f), c.expected, 1e-5) << c.centre;
}

TEST(GateLimits, LengthsSnapToTheTableBetweenItsSmallestAndLargestGate) {
  struct Case {
    float x, expected;
  } const cases[] = {{0.0f, 0.05f}, {0.12f, 0.1f}, {0.13f, 0.15f}, {1.025f, 1.0f}, {1.3f, 1.5f}, {9.0f, 2.0f}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(HCDDispRange::SnapGateSize(c.x), c.expected) << c.x;
}

TEST_F(MarkControlTest, EachKindStepsItsLineAndItsDepthAtTheDisplayRange) {
  std::vector<Mail> steps;
  Recorder range(CD_DISP_RANGE_ID, steps);
  struct Case {
    int32_t kind;
    int16_t dx, dy;
    std::vector<Mail> mails;
  } const cases[] = {
      {MARK_KIND_M, 4, 0, {{3646, 24366, 2, 4}}},
      {MARK_KIND_M, -3, 7, {{3646, 24366, 3, 3}}},
      {MARK_KIND_PW, 2, -5, {{3646, 24370, 2, 2}, {3646, 24371, 3, 5}}},
      {MARK_KIND_PW, 0, 6, {{3646, 24370, 3, 0}, {3646, 24371, 2, 6}}},
      {MARK_KIND_CW, -1, 1, {{3646, 24370, 3, 1}, {3646, 24446, 2, 1}}},
  };
  for (const Case& c : cases) {
    Control()->SwitchKind(c.kind);
    steps.clear();
    sender.SendMail(CURRENT_MARK_CONTROL_ID, MARK_MAIL_MOVE, 0, PackStep(c.dx, c.dy));
    EXPECT_EQ(steps, c.mails) << "kind " << c.kind << " step " << c.dx << "," << c.dy;
  }
  steps.clear();
  sender.SendMail(CURRENT_MARK_CONTROL_ID, MARK_MAIL_MOVE, 0, PackStep(0, 0));
  EXPECT_TRUE(steps.empty()) << "a step of nothing moves nothing";
}

TEST_F(MarkControlTest, InAStripModeTheLineShowsAndHoldsTheTrackballOnlyWhileLive) {
  ModeChanges(0x2001);
  EXPECT_EQ(Control()->GetKind(), MARK_KIND_M);
  EXPECT_TRUE(Control()->IsMarkVisible());
  EXPECT_TRUE(Control()->IsActive());
  EXPECT_EQ(Control()->Get2D(), 0);
  EXPECT_EQ(sender.SendMail(CURRENT_MARK_CONTROL_ID, MARK_QUERY_ACTIVATED_MAIL, 0, 0), 1);
  EXPECT_TRUE(Control()->OwnsTrackball());

  Freeze(true);
  EXPECT_TRUE(Control()->IsMarkVisible()) << "the line stays while frozen";
  EXPECT_FALSE(Control()->IsActive());
  EXPECT_FALSE(Control()->OwnsTrackball());
  Freeze(false);
  EXPECT_TRUE(Control()->IsActive());

  // Switching to PW+B switches the kind and keeps the claim.
  ModeChanges(0x4004);
  EXPECT_EQ(Control()->GetKind(), MARK_KIND_PW);
  EXPECT_TRUE(Control()->IsActive());
  EXPECT_EQ(sender.SendMail(CURRENT_MARK_CONTROL_ID, MARK_QUERY_KIND_MAIL, 0, 0), MARK_KIND_PW);

  // Back to single B with the direct setting: the PW cursor, claimed.
  ModeChanges(4353);
  EXPECT_EQ(Control()->Get2D(), 1);
  EXPECT_TRUE(Control()->IsMarkVisible());
}

TEST_F(MarkControlTest, ModeKeysEnterAtOnceOnlyWhereTheSettingAndTheModeSayTheyMay) {
  struct Step {
    const char* what;
    std::function<void()> act;
    std::vector<int32_t> sent;
    bool visible;
  };
  auto run = [&](bool direct, int32_t code, const std::vector<Step>& steps) {
    root.direct = direct;
    marking->Reset();
    ModeChanges(code);
    Sent();
    for (const Step& s : steps) {
      s.act();
      EXPECT_EQ(Sent(), s.sent) << s.what;
      EXPECT_EQ(Control()->IsMarkVisible(), s.visible) << s.what;
    }
  };
  auto key = [&](int32_t mail) { return [this, mail] { Key(mail); }; };
  // Direct, single B: the PW key enters PW; in dual B it only says so.
  run(true, 4353, {{"PW key in single B", key(25042), {25042}, true}});
  run(true, 4625, {{"PW key in dual B", key(25042), {25052}, true}});
  // Indirect, single B: the first key shows the cursor, the same key again
  // enters; another kind's key switches the cursor without entering.
  run(false, 4353,
      {{"first PW key", key(25042), {25052}, true},
       {"CW key switches", key(25045), {}, true},
       {"CW key again enters", key(25045), {25045}, true},
       {"B key closes", key(2455), {}, false},
       {"update key while closed", key(1314), {}, false},
       {"M key opens", key(25040), {25052}, true},
       {"update key enters", key(1314), {25040}, true},
       {"power key in M passes nothing", key(25044), {}, true},
       {"tissue key in M passes", key(25146), {25146}, true}});
  // Other modes: keys enter, the cursor stays hidden.
  run(true, 16397, {{"M key in single PW", key(25040), {25040}, false}});
  // A probe that cannot send CW shows no CW cursor: the key goes to the
  // display modes as it came, which refuse it.
  probeType = 1;
  run(false, 4353, {{"CW key, convex probe", key(25045), {25045}, false}});
}

TEST_F(MarkControlTest, WhileDisabledOnlyEnablingAndTheModeCodeCount) {
  ModeChanges(4353);
  Key(25200);
  EXPECT_FALSE(marking->IsEnabled());
  Sent();
  Key(25042);
  ModeChanges(0x2001);
  EXPECT_TRUE(Sent().empty());
  EXPECT_EQ(marking->GetCode(), 0x2001) << "the code is kept while disabled";
  EXPECT_FALSE(Control()->IsMarkVisible());
  Key(25199);
  EXPECT_TRUE(marking->IsEnabled());
  EXPECT_TRUE(Control()->IsMarkVisible()) << "enabling picks the strip strategy";
}

// Presets applied with the display mode unchanged: the setting they hold
// picks the strategy at once (the direct one shows the PW cursor in single
// B, the indirect one hides it); a disabled marking stays as it is.
TEST_F(MarkControlTest, AppliedPresetsPickTheStrategyOfTheirSettingInTheSameDisplayMode) {
  root.direct = false;
  ModeChanges(4353);
  ASSERT_EQ(marking->GetStrategy(), marking->GetStrategyOf(MARK_GROUP_2D, false));
  root.direct = true;
  marking->FollowPresets();
  EXPECT_EQ(marking->GetStrategy(), marking->GetStrategyOf(MARK_GROUP_2D, true));
  EXPECT_TRUE(Control()->IsMarkVisible());
  EXPECT_EQ(Control()->GetKind(), MARK_KIND_PW);
  Sent();
  Key(25042);
  EXPECT_EQ(Sent(), std::vector<int32_t>{25042}) << "the PW key enters at once";
  root.direct = false;
  marking->FollowPresets();
  EXPECT_EQ(marking->GetStrategy(), marking->GetStrategyOf(MARK_GROUP_2D, false));
  EXPECT_FALSE(Control()->IsMarkVisible());
  Key(25200);
  root.direct = true;
  marking->FollowPresets();
  EXPECT_FALSE(marking->IsEnabled());
  EXPECT_EQ(marking->GetStrategy(), marking->GetStrategyOf(MARK_GROUP_OTHER, false)) << "disabled, it keeps still";
}

TEST_F(MarkControlTest, TheActiveQueryAnswersOnlyForTheCurrentKindOnTheCurrentBImage) {
  ModeChanges(0x4004);
  // Without a current B image no line is the moving one.
  for (uint16_t kind : {0, 1, 2, 7})
    EXPECT_EQ(sender.SendMail(CURRENT_MARK_CONTROL_ID, MARK_QUERY_IS_ACTIVE_MAIL, kind, 3737), 0) << kind;
  EXPECT_EQ(sender.SendMail(CURRENT_MARK_CONTROL_ID, MARK_MAIL_ANGLE, 0, 0), 0x10000) << "PW has an angle, 0 here";
  Control()->SwitchKind(MARK_KIND_M);
  EXPECT_EQ(sender.SendMail(CURRENT_MARK_CONTROL_ID, MARK_MAIL_ANGLE, 0, 0), 0) << "M has none";
}

// The B view's mark display asks the current control for its parameter
// area: the PW and CW gates have one, made under the asker; the M line none.
TEST_F(MarkControlTest, TheCurrentKindMakesTheParameterAreaTheDisplayAsksFor) {
  HObject asker;
  const HMarkParaAreaRequest request{&asker, 3813, 3814};
  const struct {
    HMarkKind kind;
    const char* area;
  } cases[] = {{MARK_KIND_PW, "HPwMarkParaArea"}, {MARK_KIND_CW, "HCwMarkParaArea"}, {MARK_KIND_M, nullptr}};
  for (const auto& c : cases) {
    Control()->SwitchKind(c.kind);
    auto* area = reinterpret_cast<HObject*>(
        sender.SendMail(CURRENT_MARK_CONTROL_ID, MARK_CREATE_PARA_AREA, 0, reinterpret_cast<intptr_t>(&request)));
    if (!c.area) {
      EXPECT_EQ(area, nullptr) << c.kind;
      continue;
    }
    ASSERT_NE(area, nullptr) << c.kind;
    EXPECT_STREQ(area->GetClassName(), c.area);
    EXPECT_EQ(area->GetParent(), &asker);
    delete area;
  }
  EXPECT_EQ(sender.SendMail(CURRENT_MARK_CONTROL_ID, MARK_CREATE_PARA_AREA, 0, 0), 0) << "no request, no area";
}

// The angle knob steps the PW angle only while the PW cursor shows; a B
// picture mirrored one way (not both) turns the knob's sense round.
TEST_F(MarkControlTest, TheAngleKnobStepsThePwAngleWhileThePwCursorShows) {
  FakeMarkImage b(B_TRANSMITTER_ID);
  Recorder angle{SPECTRAL_ANGLE_CTRL_ID, log};
  auto turn = [&](uint16_t op, intptr_t steps) {
    log.clear();
    sender.PublishMail(ANGLE_KNOB_MAIL, op, steps);
    std::vector<Mail> got;
    for (const Mail& m : log)
      if (m.receiver == SPECTRAL_ANGLE_CTRL_ID) got.push_back(m);
    return got;
  };
  ModeChanges(0x2001);
  EXPECT_TRUE(turn(2, 1).empty()) << "the M cursor has no angle";
  ModeChanges(0x4004);
  const struct {
    bool leftRight, upDown;
    uint16_t op;
    intptr_t steps;
    uint16_t sent;
  } cases[] = {{false, false, 2, 3, 2}, {false, false, 3, 1, 3}, {true, false, 2, 3, 3},
               {false, true, 3, 2, 2},  {true, true, 2, 1, 2}};
  for (const auto& c : cases) {
    b.face.flipped = c.leftRight;
    b.face.upsideDown = c.upDown;
    EXPECT_EQ(turn(c.op, c.steps), (std::vector<Mail>{{SPECTRAL_ANGLE_CTRL_ID, SPECTRAL_ANGLE_MAIL, c.sent, c.steps}}))
        << c.leftRight << c.upDown << " op " << c.op;
  }
  EXPECT_TRUE(turn(4, 30).empty()) << "only steps";
  ModeChanges(0x2001);
  EXPECT_TRUE(turn(2, 1).empty()) << "the PW cursor left";
}

// Through the angle controller and the PW image's transmitter, a knob turn
// is a new correction angle, and the mark over the B picture reads it.
TEST_F(MarkControlTest, TheAngleKnobTurnsThePwImagesAngleAndItsMark) {
  HPwImg pw(nullptr);
  class PwTransmitter : public HObject {
   public:
    explicit PwTransmitter(HPwImg& image) : HObject(nullptr, HDImgAngleCtrl::kPwTransmitter), m_image(image) {}
    void OnMail(HMessage& r) override {
      HImgParaQuery q{r.param, r.mailId, r.data, 0};
      m_image.QueryPara(&q);
      r.result = q.result;
    }

   private:
    HPwImg& m_image;
  } transmitter(pw);
  HDImgAngleCtrl angle(nullptr);
  ModeChanges(0x4004);
  ASSERT_EQ(PwMarkValues(&pw).angle, 0);
  sender.PublishMail(ANGLE_KNOB_MAIL, 2, 5);
  EXPECT_EQ(PwMarkValues(&pw).angle, 5);
  sender.PublishMail(ANGLE_KNOB_MAIL, 3, 25);
  EXPECT_EQ(PwMarkValues(&pw).angle, -20);
}

}  // namespace
