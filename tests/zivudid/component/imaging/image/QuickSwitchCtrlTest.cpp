// The "Dual Probe" key's controller against a real set of back-end
// controllers and stand-ins for the display, the imaging root, the probe
// slots and the current-probe parameter: when the key does nothing, when it
// only shows the other picture and thaws, when it hands its record to the
// root; and when a thaw gives the kept state back.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "src/kernel/HObject.h"
#include "zivudid/component/ultrasys/src/algorithm/HDispModeInfo.h"
#include "tests/zivudid/component/imaging/image/ImageFixture.h"
#include "zivudid/application/UltraSys/Para/HFeHolderManager.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/component/imaging/image/H2PQuickSwitchCtrl.h"
#include "zivudid/component/imaging/image/HBCImg.h"
#include "zivudid/component/imaging/image/HBackendControllers.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"

namespace {

constexpr int32_t kConvex = 33, kLinear = 5;

// An object under a fixed id that notes every mail and child notice it gets
// ("id:mail(param)") and answers through its function.
class SwitchPeer : public HObject {
 public:
  SwitchPeer(int32_t id, std::vector<std::string>& log, std::function<intptr_t(const HMessage&)> answer = {})
      : HObject(nullptr, id), m_log(log), m_answer(std::move(answer)) {}
  void OnMail(HMessage& r) override {
    Note(r.mailId, r.param, r.data);
    if (m_answer) r.result = m_answer(r);
  }
  void OnChildNotify(HChildMessage& r) override {
    Note(r.mailId, r.param, r.data);
    lastData = r.data;
  }
  intptr_t lastData = 0;

 private:
  void Note(int32_t mail, int32_t param, intptr_t data) {
    char line[64];
    std::snprintf(line, sizeof line, "%d:%d(%d,%s)", GetObjectId(), mail, param, data == 0 ? "0" : "data");
    m_log.push_back(line);
  }
  std::vector<std::string>& m_log;
  std::function<intptr_t(const HMessage&)> m_answer;
};

class QuickSwitchMails : public ImageFixture {
 protected:
  QuickSwitchMails() {
    H2PQuickSwitchCtrl::SetEnvironment({[this] { return reviewing; }, [this] { return slots; }});
    info.modeId = 0x1211;
    for (int32_t i = 0; i < 2; ++i) Image(i).SetShown(true);
    Image(0).SetCurrent(true);
  }
  ~QuickSwitchMails() override { H2PQuickSwitchCtrl::SetEnvironment({}); }
  HBCImg& Image(int32_t i) { return *controllers.GetBImageAt(i); }
  std::vector<std::string> PressKey() {
    sent.clear();
    asker.PublishMail(H2PQuickSwitchCtrl::kKeyMail, 0, 0);
    return sent;
  }
  intptr_t Thaw(intptr_t data = 0) {
    return asker.SendMail(H2PQuickSwitchCtrl::kObjectId, HolderMail::kFreeze, 0, data);
  }
  // A live switch: the root takes the record and leaves it with the picture
  // it left, made with probe.
  void SwitchLeaving(int32_t probe) {
    const bool was = frozen;
    frozen = false;
    leftBehind = probe;
    PressKey();
    frozen = was;
    ASSERT_EQ(quick.Record().probe, probe);
  }
  // Picture i stands, made with probe.
  void Stands(int32_t i, int32_t probe) {
    Image(i).SetLive(false);
    Image(i).KeepProbe(probe);
  }

  std::vector<std::string> sent;
  bool reviewing = false, frozen = false;
  std::array<int32_t, 3> slots{kConvex, kLinear, 0};
  std::set<int32_t> inSlots{kConvex, kLinear};
  int32_t current = kConvex, leftBehind = 0;
  HDispModeInfo info;
  SwitchPeer display{DISP_MODE_CONTEXT_ID, sent, [this](const HMessage& r) -> intptr_t {
                 return r.mailId == DISP_MODE_MAIL_RECORD ? reinterpret_cast<intptr_t>(&info) : 0;
               }};
  SwitchPeer root{IMAGING_SYSTEM_ID, sent, [this](const HMessage& r) -> intptr_t {
              if (r.mailId == IMAGING_MAIL_FROZEN_QUERY) return frozen ? 1 : 0;
              if (r.mailId == H2PQuickSwitchCtrl::kKeyMail && r.data)
                reinterpret_cast<HImageStateRecord*>(r.data)->probe = leftBehind;
              return 0;
            }};
  SwitchPeer probeSlots{PROBE_SLOTS_ID, sent, [this](const HMessage& r) -> intptr_t {
                    return inSlots.count(static_cast<int32_t>(r.data)) ? 1 : 0;
                  }};
  SwitchPeer probeParam{CURRENT_PROBE_PARAM_ID, sent, [this](const HMessage&) -> intptr_t { return current; }};
  SwitchPeer parent{1, sent};
  HBackendControllers controllers{&parent};
  H2PQuickSwitchCtrl& quick = *controllers.GetQuickSwitch();
  HObject asker;
};

using Lines = std::vector<std::string>;

TEST_F(QuickSwitchMails, TheKeyActsOnlyInTheBLayoutsWithTwoDifferentProbes) {
  struct Case {
    const char* why;
    int32_t mode;
    std::array<int32_t, 3> slots;
    bool reviewing;
    bool acts;
  };
  const Case cases[] = {
      {"dual B, the left picture scanning", 0x1211, {kConvex, kLinear, 0}, false, true},
      {"dual B, the right one", 0x1212, {0, kConvex, kLinear}, false, true},
      {"single B", 0x1101, {kConvex, 0, kLinear}, false, true},
      {"the second single B picture", 0x1102, {kConvex, kLinear, 0}, false, true},
      {"the second dual pair", 0x1223, {kConvex, kLinear, 0}, false, false},
      {"quad", 0x1301, {kConvex, kLinear, 0}, false, false},
      {"one probe", 0x1211, {kConvex, 0, 0}, false, false},
      {"the same probe twice", 0x1211, {kConvex, kConvex, 0}, false, false},
      {"a file under review", 0x1211, {kConvex, kLinear, 0}, true, false},
  };
  for (const Case& c : cases) {
    info.modeId = c.mode;
    slots = c.slots;
    reviewing = c.reviewing;
    const Lines expected = c.acts ? Lines{"3761:24973(0,0)", "3761:2437(0,data)"} : Lines{};
    // The display's record is asked first whenever the review lets it.
    Lines got = PressKey();
    std::erase(got, "3803:25047(0,0)");
    EXPECT_EQ(got, expected) << c.why;
  }
}

TEST_F(QuickSwitchMails, FrozenOnTheKeptProbesPictureTheKeyShowsTheOtherAndThaws) {
  SwitchLeaving(kConvex);
  frozen = true;
  // The picture shown stands with the kept probe, still in its slot.
  Stands(0, kConvex);
  Lines got = PressKey();
  EXPECT_EQ(got, (Lines{"3803:25047(0,0)", "3761:24973(0,0)", "3663:24334(0,data)", "3803:25038(0,0)",
                        "3761:24972(0,0)"}));
  info.modeId = 0x1101;
  got = PressKey();
  EXPECT_EQ(got.at(3), "3803:2455(0,0)") << "the single layout's B key";
  // Another picture's probe, or the kept probe gone from its slot: the
  // root switches with the record.
  info.modeId = 0x1211;
  Stands(0, kLinear);
  EXPECT_EQ(PressKey().back(), "3761:2437(0,data)") << "another probe";
  Stands(0, kConvex);
  inSlots = {kLinear};
  slots = {kLinear, 0, 99};
  EXPECT_EQ(PressKey().back(), "3761:2437(0,data)") << "unplugged";
}

TEST_F(QuickSwitchMails, AThawGivesTheKeptStateBackOnlyToThePictureOfTheKeptProbe) {
  EXPECT_EQ(Thaw(), 0) << "nothing kept";
  SwitchLeaving(kConvex);
  struct Case {
    const char* why;
    int32_t mode;
    int32_t left, right;  // the probes the pictures stand with
    bool enabled;
    intptr_t data;
    intptr_t restores;
  };
  const Case cases[] = {
      {"single B on the kept probe", 0x1101, kConvex, kLinear, true, 0, 1},
      {"dual B, both pictures of the kept probe", 0x1211, kConvex, kConvex, true, 0, 1},
      {"dual B, the other picture of another probe", 0x1211, kConvex, kLinear, true, 0, 0},
      {"a picture of another probe", 0x1101, kLinear, kLinear, true, 0, 0},
      {"switched off", 0x1101, kConvex, kLinear, false, 0, 0},
      {"a freeze, not a thaw", 0x1101, kConvex, kLinear, true, 1, 0},
      {"quad", 0x1301, kConvex, kConvex, true, 0, 0},
  };
  for (const Case& c : cases) {
    info.modeId = c.mode;
    Stands(0, c.left);
    Stands(1, c.right);
    asker.SendMail(H2PQuickSwitchCtrl::kObjectId, H2PQuickSwitchCtrl::kEnableMail, 0, c.enabled ? 1 : 0);
    sent.clear();
    EXPECT_EQ(Thaw(c.data), c.restores) << c.why;
    const bool notified = std::find(sent.begin(), sent.end(), "1:4049(0,data)") != sent.end();
    EXPECT_EQ(notified, c.restores != 0) << c.why;
    if (notified) {
      EXPECT_EQ(parent.lastData, reinterpret_cast<intptr_t>(&quick.Record())) << c.why;
    }
  }
  // A return to live keeps the record; a probe or exam start forgets it.
  asker.SendMail(H2PQuickSwitchCtrl::kObjectId, H2PQuickSwitchCtrl::kEnableMail, 0, 1);
  info.modeId = 0x1101;
  Stands(0, kConvex);
  controllers.Reinitialise(0);
  EXPECT_EQ(Thaw(), 1);
  controllers.Reinitialise(1);
  EXPECT_EQ(Thaw(), 0);
}

// A picture names the probe in use while it scans and keeps the one it
// scanned with once it stands, whatever the probe switches to then.
TEST_F(QuickSwitchMails, APictureKeepsTheProbeItScannedWith) {
  HBCImg& image = Image(0);
  image.SetLive(true);
  EXPECT_EQ(image.GetProbe(), kConvex);
  current = kLinear;
  EXPECT_EQ(image.GetProbe(), kLinear) << "scanning";
  image.SetLive(false);
  current = kConvex;
  EXPECT_EQ(image.GetProbe(), kLinear) << "standing";
  EXPECT_EQ(Image(1).GetProbe(), 0) << "never scanned";
}

}  // namespace
