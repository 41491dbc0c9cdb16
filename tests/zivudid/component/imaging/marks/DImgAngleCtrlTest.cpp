// The spectral images' controllers: angle steps go to the PW image's
// transmitter, turned round over a mirrored B image; an inversion turns the
// base line over only when the spectrum really turned.
#include <gtest/gtest.h>

#include <vector>

#include "tests/zivudid/component/imaging/views/FakeMarkImage.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/component/imaging/marks/HDImgAngleCtrl.h"
#include "zivudid/component/imaging/marks/HECGDisplayCtrl.h"
#include "zivudid/component/ultrasys/src/algorithm/HDispModeInfo.h"

namespace {

struct SentMail {
  int32_t mailId;
  uint16_t param;
  intptr_t data;
  bool operator==(const SentMail&) const = default;
};

// The PW transmitter: keeps an inversion value and notes every mail.
class PwTransmitter : public HObject {
 public:
  PwTransmitter() : HObject(nullptr, HDImgAngleCtrl::kPwTransmitter) {}
  void OnMail(HMessage& r) override {
    log.push_back({r.mailId, r.param, r.data});
    if (r.mailId != HDImgRevertCtrl::kInvertMail) return;
    if ((r.param & 0xFF) == 4) inverted = r.data != 0;
    if ((r.param & 0xFF) == 8) inverted = !inverted;
    r.result = inverted ? 1 : 0;
  }
  std::vector<SentMail> log;
  bool inverted = false;
};

// The current B image, mirrored left to right or not.
class MirroredBImage : public HObject {
 public:
  MirroredBImage() : HObject(nullptr, B_TRANSMITTER_ID) {}
  void OnMail(HMessage& r) override {
    if (r.mailId == IMG_MAIL_QUERY_PROXY) r.result = reinterpret_cast<intptr_t>(static_cast<const HImgQueryProxy*>(&face));
  }
  FakeMarkFace face;
};

TEST(DImgAngleCtrl, StepsGoToThePwImageTurnedRoundOverAMirroredBImage) {
  PwTransmitter pw;
  MirroredBImage b;
  HDImgAngleCtrl ctrl(nullptr);
  const struct {
    bool flipped;
    uint16_t op;
    intptr_t data;
    SentMail sent;
  } cases[] = {
      {false, 0, 0, {24993, 0, 0}},   {true, 0, 0, {24993, 1, 0}},   {true, 2, 3, {24993, 2, -3}},
      {true, 0x103, 2, {24993, 0x103, -2}}, {true, 4, 30, {24993, 4, 30}},
  };
  for (const auto& c : cases) {
    b.face.flipped = c.flipped;
    pw.log.clear();
    ctrl.SendMail(HDImgAngleCtrl::kObjectId, HDImgAngleCtrl::kAngleMail, c.op, c.data);
    ASSERT_EQ(pw.log.size(), 1u);
    EXPECT_EQ(pw.log[0], c.sent) << "flipped " << c.flipped << " op " << c.op;
  }
}

TEST(DImgRevertCtrl, TheBaseLineTurnsOnlyWithTheSpectrum) {
  PwTransmitter pw;
  HDImgRevertCtrl ctrl(nullptr);
  auto turns = [&] {
    int32_t n = 0;
    for (const SentMail& m : pw.log) n += m.mailId == HDImgRevertCtrl::kBaseLineInvertMail ? 1 : 0;
    pw.log.clear();
    return n;
  };
  ctrl.SendMail(HDImgRevertCtrl::kObjectId, HDImgRevertCtrl::kInvertMail, 8, 0);
  EXPECT_TRUE(pw.inverted);
  EXPECT_EQ(turns(), 1);
  ctrl.SendMail(HDImgRevertCtrl::kObjectId, HDImgRevertCtrl::kInvertMail, 4, 1);
  EXPECT_EQ(turns(), 0) << "already inverted";
  EXPECT_EQ(ctrl.SendMail(HDImgRevertCtrl::kObjectId, HDImgRevertCtrl::kInvertMail, 9, 0), 1);
  EXPECT_EQ(turns(), 0) << "a question turns nothing";
}

// Any object under a fixed id that notes the mails it is sent.
class Noting : public HObject {
 public:
  explicit Noting(int32_t id) : HObject(nullptr, id) {}
  void OnMail(HMessage& r) override {
    log.push_back({r.mailId, r.param, r.data});
    if (r.mailId == DISP_MODE_MAIL_RECORD) r.result = reinterpret_cast<intptr_t>(&info);
  }
  std::vector<SentMail> log;
  HDispModeInfo info;
};

// The ECG key: frozen, or live without an ECG strip, it turns the trace over
// through the ECG image's link; live beside a strip it switches ECG scanning.
// The images' display flag comes out under the key's own name.
TEST(ECGDisplayCtrl, APressShowsTheTraceOrSwitchesScanningByTheDisplayMode) {
  Noting context(DISP_MODE_CONTEXT_ID), link(HECGDisplayCtrl::kEcgTransmitter), scan(ECG_SWITCH_ID);
  HECGDisplayCtrl ctrl(nullptr);
  const struct {
    int32_t frozen, ecgStrips;
    bool scanning;
  } cases[] = {{0, 1, true}, {0, 0, false}, {1, 1, false}, {1, 0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "frozen " << c.frozen << " strips " << c.ecgStrips);
    context.info.frozen = c.frozen;
    context.info.activeEcgCount = c.ecgStrips;
    link.log.clear();
    scan.log.clear();
    ctrl.SendMail(HECGDisplayCtrl::kObjectId, HECGDisplayCtrl::kToggleMail, 0, 0);
    const std::vector<SentMail> switched{{ECG_MAIL_SWITCH, 8, 0}};
    const SentMail toggled{HECGDisplayCtrl::kToggleMail, 8, 0}, asked{IMG_MAIL_QUERY_PROXY, 4, 0};
    EXPECT_EQ(scan.log, c.scanning ? switched : std::vector<SentMail>{});
    ASSERT_FALSE(link.log.empty());
    EXPECT_EQ(link.log.front(), c.scanning ? asked : toggled);
  }
  // A question changes nothing; without an ECG image the trace is not shown.
  link.log.clear();
  EXPECT_EQ(ctrl.SendMail(HECGDisplayCtrl::kObjectId, HECGDisplayCtrl::kToggleMail, 9, 0), 0);
  EXPECT_EQ(link.log, (std::vector<SentMail>{{IMG_MAIL_QUERY_PROXY, 4, 0}}));
  // The flag an ECG image publishes is the key's.
  struct Listener : HObject {
    Listener() : HObject(nullptr, AutoId{}) { SubscribeMail(HECGDisplayCtrl::kDisplayValue, HECGDisplayCtrl::kObjectId); }
    void OnMail(HMessage& r) override { heard.push_back(r.data); }
    std::vector<intptr_t> heard;
  } lamp;
  HObject image(nullptr, HECGImg::kFirstObjectId + 2);
  image.PublishMail(HECGDisplayCtrl::kDisplayValue, 65, 1);
  image.PublishMail(HECGDisplayCtrl::kDisplayValue, 65, 0);
  EXPECT_EQ(lamp.heard, (std::vector<intptr_t>{1, 0}));
}

}  // namespace
