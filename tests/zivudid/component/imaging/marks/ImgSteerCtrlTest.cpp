// The steering's controller: the colour box's and the spectrum's steers go
// together unless the setting keeps them apart; turning past straight with
// the auto-invert setting on inverts the colour maps and the spectrum that
// changed with it; a frozen B picture keeps its maps.
#include <gtest/gtest.h>

#include <vector>

#include "tests/zivudid/component/imaging/views/FakeMarkImage.h"
#include "zivudid/application/UltraSys/Para/HParameter.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/component/imaging/marks/HImgSteerCtrl.h"

namespace {

// A steer of -reach..reach in steps of 1, as the parameters answer; a set
// value is taken as it comes, so what the controller sends shows.
class Steer : public HObject {
 public:
  Steer(int32_t id, int32_t mail) : HObject(nullptr, id), m_mail(mail) {}
  void OnMail(HMessage& r) override {
    if (r.mailId != m_mail) return;
    switch (r.param & 0xFF) {
      case ParaOp::kStepUp: value = std::min(value + 1, reach); break;
      case ParaOp::kStepDown: value = std::max(value - 1, -reach); break;
      case ParaOp::kSet: value = static_cast<int32_t>(r.data); break;
      case ParaOp::kMaximum: r.result = reach; return;
      case ParaOp::kMinimum: r.result = -reach; return;
      case ParaOp::kStep: r.result = 1; return;
      default: break;
    }
    r.result = value;
  }
  int32_t value = 0, reach = 2;

 private:
  int32_t m_mail;
};

class Settings : public HObject {
 public:
  Settings() : HObject(nullptr, SYSTEM_STORE_ID) {}
  void OnMail(HMessage& r) override {
    if (r.mailId == HImgSteerCtrl::kIndependentSetting) r.result = independent;
    if (r.mailId == HImgSteerCtrl::kAutoInvertSetting) r.result = autoInvert;
  }
  int32_t independent = 0, autoInvert = 1;
};

// Counts the inversions a fixed object is sent.
class Inverted : public HObject {
 public:
  explicit Inverted(int32_t id) : HObject(nullptr, id) {}
  void OnMail(HMessage& r) override {
    if (r.mailId == IMG_MAIL_QUERY_PROXY) {
      r.result = reinterpret_cast<intptr_t>(static_cast<const HImgQueryProxy*>(&face));
      return;
    }
    if ((r.param & 0xFF) == ParaOp::kToggle) mails.push_back(r.mailId);
  }
  FakeMarkFace face;
  std::vector<int32_t> mails;
};

}  // namespace

TEST(ImgSteerCtrl, TheSteersGoTogetherAndAStraightPassedInvertsWhatChanged) {
  const std::vector<int32_t> maps(std::begin(HImgSteerCtrl::kColourInvertMails), std::end(HImgSteerCtrl::kColourInvertMails));
  const std::vector<int32_t> spectrum{HImgSteerCtrl::kSpectrumInvertMail}, none;
  const struct {
    const char* what;
    int32_t mail, from, otherFrom;
    uint16_t op;
    intptr_t data;
    int32_t independent, autoInvert;
    bool live;
    int32_t colour, pw;
    std::vector<int32_t> bMails, spectrumMails;
  } cases[] = {
      {"colour +2 to -2, linked", 24378, 2, 2, ParaOp::kSet, -2, 0, 1, true, -2, -2, maps, spectrum},
      {"colour +2 to -2, apart", 24378, 2, 2, ParaOp::kSet, -2, 1, 1, true, -2, 2, maps, none},
      {"colour 0 to 1: no sign change", 24378, 0, 0, ParaOp::kStepUp, 0, 0, 1, true, 1, 1, none, none},
      {"colour 0 to -1 without auto-invert", 24378, 0, 0, ParaOp::kStepDown, 0, 0, 0, true, -1, -1, none, none},
      {"PW 1 to -1, linked", 24382, 1, 1, ParaOp::kSet, -1, 0, 1, true, -1, -1, maps, spectrum},
      {"PW 1 to -1, apart", 24382, 1, 1, ParaOp::kSet, -1, 1, 1, true, 1, -1, none, spectrum},
      {"colour at its end: nothing changes", 24378, 2, -1, ParaOp::kStepUp, 0, 0, 1, true, 2, -1, none, none},
      {"a frozen picture keeps its maps", 24378, 1, 1, ParaOp::kStepDown, 0, 0, 1, false, 0, 0, none, none},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Steer colour(HImgSteerCtrl::kColourSteer, 24378), pw(HImgSteerCtrl::kPwSteer, 24382);
    Settings settings;
    Inverted b(B_TRANSMITTER_ID), revert(HImgSteerCtrl::kSpectrumInvertCtrl);
    HImgSteerCtrl ctrl(nullptr);
    settings.independent = c.independent;
    settings.autoInvert = c.autoInvert;
    b.face.live = c.live;
    (c.mail == 24378 ? colour : pw).value = c.from;
    (c.mail == 24378 ? pw : colour).value = c.otherFrom;
    const intptr_t answer = ctrl.SendMail(HImgSteerCtrl::kObjectId, c.mail, c.op, c.data);
    EXPECT_EQ(answer, c.mail == 24378 ? colour.value : pw.value);
    EXPECT_EQ(colour.value, c.colour);
    EXPECT_EQ(pw.value, c.pw);
    EXPECT_EQ(b.mails, c.bMails);
    EXPECT_EQ(revert.mails, c.spectrumMails);
  }
}

TEST(ImgSteerCtrl, AStepPredictsTheValueRoundBothEnds) {
  const struct {
    uint8_t op;
    intptr_t data;
    int32_t current, want;
  } cases[] = {{ParaOp::kStepUp, 0, 1, 2},   {ParaOp::kStepUp, 0, 2, -2},    {ParaOp::kStepDown, 0, -2, 2},
               {ParaOp::kStepUpBy, 3, -2, 1}, {ParaOp::kStepDownBy, 2, 1, -1}, {ParaOp::kSet, -1, 2, -1}};
  for (const auto& c : cases)
    EXPECT_EQ(HImgSteerCtrl::PredictSteer(c.op, c.data, c.current, -2, 2, 1), c.want) << int(c.op) << " from " << c.current;
}

// Leaving the scan zoom, the spectrum can widen before the box does: the
// copy keeps to the box's narrow limits on its own side, where a wrapping
// set would have turned a right steer left.
TEST(ImgSteerCtrl, TheCopyTakesTheOtherSteersEndOnItsSide) {
  for (const int32_t side : {2, -2}) {
    SCOPED_TRACE(side);
    Steer colour(HImgSteerCtrl::kColourSteer, 24378), pw(HImgSteerCtrl::kPwSteer, 24382);
    Settings settings;
    settings.autoInvert = 0;
    HImgSteerCtrl ctrl(nullptr);
    colour.reach = 1;
    ctrl.SendMail(HImgSteerCtrl::kObjectId, 24382, ParaOp::kSet, side);
    EXPECT_EQ(pw.value, side);
    EXPECT_EQ(colour.value, side / 2);
  }
}
