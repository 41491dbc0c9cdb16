// The key arbiter's scale rows: the scale knob reaches the scale of the
// scan mode, the CW scale with its direction turned (its steps run from the
// highest pulse rate down); the PW and CW scales' own mails have their
// direction reversed as whole parameters; the steer controls reach the
// steering one step a turn, turned where the screen shows the picture
// mirrored; other components' redirections take their mails first.
// Stand-ins take the scan-mode question and record what the
// scales receive.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "zivudid/application/UltraSys/HGainKeyArbiter.h"
#include "zivudid/application/UltraSys/HKeyArbiter.h"
#include "zivudid/component/imaging/dispmode/HCoordiConvert.h"
#include "zivudid/component/VolumeAlgorithm/screens/HVolumeRenderKeyPad.h"
#include "zivudid/component/VolumeImaging/HVolumeRenderMails.h"
#include "zivudid/component/imaging/views/HMarkActivation.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/application/UltraSys/Para/HScanModePara.h"

namespace {

struct Received {
  int32_t receiver, mail;
  uint16_t param;
  intptr_t data;
  bool operator==(const Received&) const = default;
};

// Answers the scan-mode question with the mode a case sets.
class ScanMode : public HObject {
 public:
  ScanMode() : HObject(nullptr, HScanModePara::kObjectId) {}
  void OnMail(HMessage& record) override {
    if (record.mailId == HScanModePara::kMailId && (record.param & 0xFF) == 9) record.result = mode;
  }
  int32_t mode = 0;
};

// A scale: records its mails and answers with its own id.
class Scale : public HObject {
 public:
  Scale(int32_t id, std::vector<Received>& log) : HObject(nullptr, id), m_log(log) {}
  void OnMail(HMessage& record) override {
    m_log.push_back({GetObjectId(), record.mailId, record.param, record.data});
    record.result = GetObjectId();
  }

 private:
  std::vector<Received>& m_log;
};

class KeyArbiterTest : public testing::Test {
 protected:
  intptr_t Send(int32_t mail, uint16_t param, intptr_t data) {
    HObject sender;
    return sender.SendMail(HKeyArbiter::kObjectId, mail, param, data);
  }

  std::vector<Received> log;
  ScanMode scanMode;
  HKeyArbiter arbiter{nullptr};
  Scale colour{HKeyArbiter::kColourScale, log}, cw{HKeyArbiter::kCwScale, log}, pw{HKeyArbiter::kPwScale, log},
      colourM{HKeyArbiter::kColourMScale, log};
};

TEST_F(KeyArbiterTest, TheScaleKnobStepsTheScaleOfTheScanMode) {
  struct Case {
    int32_t scanMode;
    uint16_t param;
    std::vector<Received> expected;
  };
  const Case cases[] = {
      {2, 2, {{3625, 24400, 2, 1}}},
      {8, 3, {{3625, 24400, 3, 1}}},
      // The CW scale counts its steps the other way: up becomes down.
      {4, 2, {{3674, 24444, 3, 1}}},
      {4, 0x0103, {{3674, 24444, 0x0102, 1}}},
      {4, 4, {{3674, 24444, 4, 1}}},
      {5, 2, {{3587, 24369, 2, 1}}},
      {7, 3, {{3587, 24369, 3, 1}}},
      {10, 2, {{3587, 24369, 2, 1}}},
      {12, 2, {{3587, 24369, 2, 1}}},
      {19, 2, {{3712, 24489, 2, 1}}},
      {20, 3, {{3712, 24489, 3, 1}}},
      // B and M have no scale.
      {0, 2, {}},
      {1, 2, {}},
      {9, 2, {}},
  };
  for (const Case& c : cases) {
    log.clear();
    scanMode.mode = c.scanMode;
    EXPECT_EQ(Send(HKeyArbiter::kScaleKnobMail, c.param, 1), 0) << "the knob's result is not stored";
    EXPECT_EQ(log, c.expected) << "scan mode " << c.scanMode << ", param " << c.param;
  }
}

TEST_F(KeyArbiterTest, TheSpectralScalesMailsGoToTheirScaleWithTheDirectionReversed) {
  struct Case {
    int32_t mail;
    uint16_t param, forwarded;
  };
  const Case cases[] = {
      {24369, 0, 1}, {24369, 2, 1}, {24369, 1, 0}, {24369, 3, 0},
      // Other operations, and steps with a high byte, pass as they are.
      {24369, 4, 4}, {24369, 9, 9}, {24369, 0x0102, 0x0102},
      {24444, 0, 1}, {24444, 2, 1}, {24444, 1, 0}, {24444, 3, 0}, {24444, 4, 4},
  };
  scanMode.mode = 0;
  for (const Case& c : cases) {
    log.clear();
    const int32_t scale = c.mail == 24369 ? 3587 : 3674;
    EXPECT_EQ(Send(c.mail, c.param, 5), scale) << "the scale's answer is the caller's";
    EXPECT_EQ(log, (std::vector<Received>{{scale, c.mail, c.forwarded, 5}})) << c.mail << ", param " << c.param;
  }
}

// The steer controls step one level a turn and reach the steering under
// their own mail; the steering's answer is the caller's. No B picture here:
// the direction stays.
TEST_F(KeyArbiterTest, TheSteerControlsReachTheSteeringOneStepATurn) {
  Scale steering{HKeyArbiter::kSteerCtrl, log};
  for (const int32_t mail : {24378, 24382, 24396})
    for (const auto& [param, forwarded] : std::vector<std::pair<uint16_t, uint16_t>>{
             {0, 0}, {1, 1}, {2, 0}, {3, 1}, {0x0102, 0x0100}, {4, 4}, {9, 9}}) {
      log.clear();
      EXPECT_EQ(Send(mail, param, 3), HKeyArbiter::kSteerCtrl);
      EXPECT_EQ(log, (std::vector<Received>{{HKeyArbiter::kSteerCtrl, mail, forwarded, 3}})) << mail << ", " << param;
    }
}

// A step follows the screen where the picture lies on its side: there the
// step up is the one that moves the steered line's far end up the screen
// (turned a quarter one way the steer's +10 moves it down, so the step
// turns; the other way, or mirrored as well, up). Upright, mirrored or
// upside down, the steer moves it across and the step stays; so it does
// without a B picture or over a scan that cannot be converted.
TEST(KeyArbiterSteer, AStepTurnsWhereThePictureOnItsSideShowsTheLineMovingDown) {
  HScanGeometry linear;
  linear.ProbeType = 0;
  linear.LinearWidth = 38;
  linear.AreaWidth = 640;
  linear.AreaHeight = 480;
  linear.Zoom = 1;
  linear.PixelsPerSample = 1;
  linear.ImageScale = 1;
  linear.WidthExpansion = 1;
  linear.SampleSpacing = 0.1;
  linear.LineCount = 128;
  linear.LineLast = 127;
  linear.SampleLast = 479;
  const auto placed = [&](uint8_t flipX, uint8_t flipY, int32_t rotation) {
    HScanGeometry g = linear;
    g.FlipX = flipX;
    g.FlipY = flipY;
    g.RotationDeg = rotation;
    return g;
  };
  HScanGeometry unconvertible = linear;
  unconvertible.LineCount = 1;
  const struct {
    const char* what;
    HScanGeometry scan;
    uint16_t up, down;  // what a step up and a step down become
  } cases[] = {
      {"upright", placed(0, 0, 0), 0, 1},
      {"mirrored", placed(1, 0, 0), 0, 1},
      {"upside down", placed(0, 1, 0), 0, 1},
      {"half turned", placed(0, 0, 180), 0, 1},
      {"a quarter turned", placed(0, 0, 90), 1, 0},
      {"three quarters turned", placed(0, 0, 270), 0, 1},
      {"a quarter turned and mirrored", placed(1, 0, 90), 0, 1},
      {"a quarter turned upside down", placed(0, 1, 90), 1, 0},
      {"unconvertible", unconvertible, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(HKeyArbiter::SteerParam(0, &c.scan), c.up);
    EXPECT_EQ(HKeyArbiter::SteerParam(1, &c.scan), c.down);
    EXPECT_EQ(HKeyArbiter::SteerParam(2, &c.scan), c.up) << "several steps up are one";
    EXPECT_EQ(HKeyArbiter::SteerParam(0x0103, &c.scan), 0x0100 | c.down) << "the high byte stays";
    EXPECT_EQ(HKeyArbiter::SteerParam(4, &c.scan), 4);
    EXPECT_EQ(HKeyArbiter::SteerParam(9, &c.scan), 9);
  }
  EXPECT_EQ(HKeyArbiter::SteerParam(0, nullptr), 0);
  EXPECT_EQ(HKeyArbiter::SteerParam(3, nullptr), 1);
}

// A registered redirection takes its mail to its receiver under the
// replacement mail, before any rule of the arbiter's; a second one for the
// mail is refused; only its owner removes it; a receiver that goes without
// removing it loses it, and the mail takes the arbiter's own way again.
TEST_F(KeyArbiterTest, ARedirectionHoldsUntilItsOwnerRemovesItOrItsReceiverGoes) {
  constexpr int32_t kRotation = 4711, kOther = 4712;
  HObject owner, stranger;
  Scale rotation{kRotation, log}, other{kOther, log};
  const auto registerFor = [&](int32_t mail, HObject* receiver, int32_t replacement, HObject* by) {
    HKeyArbiter::UReuseSpec spec{mail, receiver, replacement, by};
    return Send(HKeyArbiter::kRegisterReuseMail, 0, reinterpret_cast<intptr_t>(&spec));
  };
  const auto removeFor = [&](int32_t mail, HObject* by) {
    HKeyArbiter::UReuseSpec spec{mail, nullptr, 0, by};
    Send(HKeyArbiter::kRemoveReuseMail, 0, reinterpret_cast<intptr_t>(&spec));
  };
  scanMode.mode = 2;
  EXPECT_EQ(registerFor(2268, &rotation, 24896, &owner), 1);
  EXPECT_EQ(registerFor(2268, &other, 24897, &stranger), 0) << "a second redirection for the mail";
  EXPECT_EQ(Send(2268, 0x0102, 7), kRotation);
  EXPECT_EQ(log, (std::vector<Received>{{kRotation, 24896, 0x0102, 7}})) << "the scale knob went its own way";
  removeFor(2268, &stranger);
  log.clear();
  Send(2268, 0, 1);
  EXPECT_EQ(log, (std::vector<Received>{{kRotation, 24896, 0, 1}})) << "removed by another owner";
  removeFor(2268, &owner);
  log.clear();
  Send(2268, 0, 1);
  EXPECT_EQ(log, (std::vector<Received>{{HKeyArbiter::kColourScale, HKeyArbiter::kColourScaleMail, 0, 1}}));
  // The receiver goes without a word.
  auto gone = std::make_unique<Scale>(4713, log);
  EXPECT_EQ(registerFor(2268, gone.get(), 24895, &owner), 1);
  gone.reset();
  log.clear();
  Send(2268, 0, 1);
  EXPECT_EQ(log, (std::vector<Received>{{HKeyArbiter::kColourScale, HKeyArbiter::kColourScaleMail, 0, 1}}));
  EXPECT_EQ(arbiter.RedirectionCount(), 0u);
  // A receiver without an id could not be told from one that went.
  HObject anonymous;
  EXPECT_EQ(registerFor(2268, &anonymous, 24895, &owner), 0);
  EXPECT_EQ(registerFor(2268, nullptr, 24895, &owner), 0);
}

// While the volume's rotation soft keys are there, the M, Doppler and
// colour gain controls turn the volume about X, Y and Z (and take the knob
// for that axis); when the keys go, the gains are the gains again.
TEST_F(KeyArbiterTest, TheVolumesRotationTakesTheGainControlsOverWhileItLasts) {
  Scale turn{VolumeRenderMail::kRotationOnRenderId, log}, colourGain{3599, log};
  scanMode.mode = 2;
  {
    HVolumeRenderSoftKeyRotation rotation{nullptr};
    EXPECT_EQ(arbiter.RedirectionCount(), 3u);
    Send(24349, 0, 1);
    Send(25206, 1, 1);
    EXPECT_EQ(Send(24383, 2, 3), VolumeRenderMail::kRotationOnRenderId) << "the rotation's answer";
    EXPECT_EQ(log, (std::vector<Received>{{VolumeRenderMail::kRotationOnRenderId, VolumeRenderMail::kRotateXMail, 0, 1},
                                          {VolumeRenderMail::kRotationOnRenderId, VolumeRenderMail::kRotateYMail, 1, 1},
                                          {VolumeRenderMail::kRotationOnRenderId, VolumeRenderMail::kRotateZMail, 2, 3}}));
    EXPECT_EQ(rotation.AxisMail(), VolumeRenderMail::kRotateZMail) << "the knob turns about the last axis";
  }
  EXPECT_EQ(arbiter.RedirectionCount(), 0u);
  log.clear();
  Send(24383, 2, 3);
  EXPECT_EQ(log, (std::vector<Received>{{3599, 24383, 2, 3}}));
}

TEST_F(KeyArbiterTest, OtherMailsReachNoScale) {
  // The colour scale's own mail goes to a scale (KeyArbiterRows); the
  // base-line key belongs to the base-line arbiter.
  for (int32_t mail : {2289, 24489, 1})
    for (int32_t mode : {2, 4, 5}) {
      scanMode.mode = mode;
      Send(mail, 2, 1);
    }
  EXPECT_TRUE(log.empty());
}

}  // namespace

namespace {

// The image menu: its kind as a case sets it.
class MenuKind : public HObject {
 public:
  MenuKind() : HObject(nullptr, IMG_MENU_CTRL_ID) {}
  void OnMail(HMessage& record) override {
    if (record.mailId == MAIL_IMG_MENU_STATE) record.result = kind;
  }
  int32_t kind = 0;
};

// The UI centre: the items the arbiter lit last (the dark ones go).
class Lights : public HObject {
 public:
  Lights() : HObject(nullptr, UI_CENTER_ID) {}
  void OnMail(HMessage& record) override {
    if (record.mailId != UI_MAIL_SET_OFF) return;
    const auto* ids = reinterpret_cast<const int32_t*>(record.data);
    for (int32_t i = 0; i < (record.param & 0xFF); ++i) {
      if (record.param >> 8) lit.push_back(ids[i]);
      else lit.erase(std::remove(lit.begin(), lit.end(), ids[i]), lit.end());
    }
  }
  std::vector<int32_t> lit;
};

class GainArbiterTest : public KeyArbiterTest {
 protected:
  static void ToGain(int32_t mail, uint16_t param, intptr_t data) {
    HObject sender;
    sender.SendMail(HGainKeyArbiter::kObjectId, mail, param, data);
  }
  static void Knob(uint16_t param, intptr_t amount) { ToGain(HGainKeyArbiter::kKnobMail, param, amount); }
  static void Key() { ToGain(HGainKeyArbiter::kKeyMail, 2, 1); }
  MenuKind menu;
  Lights lights;
  Scale bGain{3569, log}, mGain{3570, log}, pwGain{3811, log}, cwGain{3812, log}, colourGain{3599, log}, contrastGain{3708, log};
};

// The knob steps the gain of the image the menu and scan mode name, and
// lights that gain's item.
TEST_F(GainArbiterTest, TheKnobStepsTheGainOfTheScanModesImage) {
  const struct {
    int32_t scanMode, kind;
    Received expected;
    std::vector<int32_t> lit;
  } cases[] = {
      {0, 1, {3569, 24348, 2, 3}, {53285}},
      {8, 7, {3599, 24383, 2, 3}, {53284}},
      {7, 3, {3811, 25206, 2, 3}, {53286}},
      {9, 2, {3570, 24349, 2, 3}, {53288}},
      {4, 5, {3812, 25206, 2, 3}, {53287}},
      // Contrast: the B menu's knob turns the contrast picture's gain.
      {16, 1, {3708, 24551, 2, 3}, {53285}},
      // A kind whose image the scan mode lacks: the scan mode's own gain.
      {8, 3, {3599, 24383, 2, 3}, {53284}},
  };
  for (const auto& c : cases) {
    scanMode.mode = c.scanMode;
    menu.kind = c.kind;
    log.clear();
    Knob(2, 3);
    EXPECT_EQ(log, std::vector<Received>{c.expected}) << c.scanMode << "/" << c.kind;
    EXPECT_EQ(lights.lit, c.lit) << c.scanMode << "/" << c.kind;
  }
  log.clear();
  Knob(2, 0);
  EXPECT_TRUE(log.empty()) << "no amount, no step";
}

// In PW beside B the gain key hands the knob from the PW gain to the B gain
// and back; the choice holds over the knob's turns until the mode changes.
TEST_F(GainArbiterTest, TheGainKeyInPwBesideBSwitchesTheKnobBetweenPwAndB) {
  scanMode.mode = 7;
  menu.kind = 3;
  Knob(2, 1);
  EXPECT_EQ(lights.lit, std::vector<int32_t>{53286});
  const std::vector<int32_t> order = {53285, 3569, 53286, 3811, 53285, 3569};
  for (size_t i = 0; i < order.size(); i += 2) {
    Key();
    EXPECT_EQ(lights.lit, std::vector<int32_t>{order[i]}) << i;
    log.clear();
    Knob(3, 1);
    ASSERT_EQ(log.size(), 1u) << i;
    EXPECT_EQ(log[0].receiver, order[i + 1]) << i;
  }
  // Back in B the knob steps the B gain whatever the key chose before.
  scanMode.mode = 0;
  menu.kind = 1;
  Key();
  log.clear();
  Knob(2, 1);
  EXPECT_EQ(log, (std::vector<Received>{{3569, 24348, 2, 1}}));
}

TEST(GainArbiterKey, NextTargetByScanMode) {
  const struct {
    int32_t scanMode, target, triplexIn, next, triplexOut;
  } cases[] = {
      {7, 3, 0, 1, 0}, {7, 1, 0, 3, 0}, {8, 7, 0, 1, 0}, {8, 1, 0, 7, 0}, {9, 1, 0, 2, 0}, {9, 2, 0, 1, 0},
      {10, 3, 0, 3, 3}, {10, 3, 3, 7, 3}, {10, 7, 3, 1, 3}, {10, 1, 3, 3, 3},
      // A single image: its own gain; CW has no other.
      {0, 2, 0, 1, 0}, {1, 1, 0, 2, 0}, {2, 1, 0, 7, 0}, {5, 1, 0, 3, 0}, {4, 5, 0, 0, 0},
  };
  for (const auto& c : cases) {
    int32_t triplex = c.triplexIn;
    EXPECT_EQ(HGainKeyArbiter::NextTarget(c.scanMode, c.target, triplex), c.next) << c.scanMode << "/" << c.target;
    EXPECT_EQ(triplex, c.triplexOut) << c.scanMode << "/" << c.target;
  }
}

}  // namespace
