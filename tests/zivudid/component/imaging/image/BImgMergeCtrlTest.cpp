// The dual-B merge's two rules: which pairs of picture transforms may join,
// and how far each picture moves.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "src/kernel/HObject.h"
#include "src/kernel/HStateMails.h"
#include "support/DispModeRecordAnswer.h"
#include "tests/zivudid/component/imaging/image/ImageFixture.h"
#include "zivudid/application/UltraSys/SysCtrl/HDscCoefParam.h"
#include "zivudid/component/imaging/image/HBCImg.h"
#include "zivudid/component/imaging/image/HBImgMergeCtrl.h"
#include "zivudid/component/imaging/image/HBackendControllers.h"
#include "zivudid/component/imaging/image/HBeGeomTransPara.h"
#include "zivudid/component/ultrasys/src/algorithm/HDispModeInfo.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/application/UltraSys/Para/HDepth.h"
#include "zivudid/application/UltraSys/Para/HParameter.h"
#include "zivudid/application/UltraSys/Para/HScanModePara.h"

namespace {

using Geometry = HBImgMergeCtrl::Geometry;

TEST(BImgMerge, OnlyPicturesStandingAlikeAndUnzoomedJoin) {
  struct Case {
    const char* why;
    Geometry a, b;
    bool matches;
  };
  const Geometry plain{};
  const Case cases[] = {
      {"both plain", plain, plain, true},
      {"both mirrored left to right", {1, 0, true, false}, {1, 0, true, false}, true},
      {"one mirrored", {1, 0, true, false}, plain, false},
      {"one upside down", plain, {1, 0, false, true}, false},
      // A half turn stands as both flips.
      {"a half turn beside both flips", {1, 180, false, false}, {1, 0, true, true}, true},
      {"both half turned", {1, 180, false, false}, {1, 180, false, false}, true},
      {"a half turn beside a plain picture", {1, 180, false, false}, plain, false},
      {"a quarter turn", {1, 90, false, false}, {1, 90, false, false}, false},
      {"three quarters", plain, {1, 270, false, false}, false},
      {"zoomed", {1.2f, 0, false, false}, plain, false},
      {"a zoom within the tolerance", {1.00005f, 0, false, false}, plain, true},
  };
  for (const Case& c : cases) EXPECT_EQ(HBImgMergeCtrl::Matches(c.a, c.b), c.matches) << c.why;
}

TEST(BImgMerge, EachPictureMovesHalfTheGapInwards) {
  struct Case {
    const char* why;
    float spanA, spanB, scanned;
    int32_t view;
    bool apply;
    int32_t first, second;
  };
  const Case cases[] = {
      // 320 - 283 = 37: the halves round away from the middle.
      {"a gap of 37", 100, 100, 283.6f, 320, true, -19, 19},
      {"an even gap", 100, 100, 280, 320, true, -20, 20},
      {"no gap", 100, 100, 320, 320, true, 0, 0},
      {"wider than the view", 100, 100, 321, 320, false, 0, 0},
      {"spans 0.0005 apart still join", 100, 100.0005f, 280, 320, true, -20, 20},
      {"spans 0.002 apart do not", 100, 100.002f, 280, 320, false, 0, 0},
  };
  for (const Case& c : cases) {
    const HBImgMergeCtrl::Shifts s = HBImgMergeCtrl::ShiftsOf(c.spanA, c.spanB, c.scanned, c.view);
    EXPECT_EQ(s.apply, c.apply) << c.why;
    if (!c.apply) continue;
    EXPECT_EQ(s.first, c.first) << c.why;
    EXPECT_EQ(s.second, c.second) << c.why;
  }
}

// The display modes as the controller asks them: the record's code.
using ModeContext = DispModeRecordAnswer;

// The two live B pictures of the first dual layout, each 280 of its view's
// 320 pixels wide: the merge moves them 20 pixels towards each other.
class BImgMergeMails : public ImageFixture {
 protected:
  BImgMergeMails() {
    context.info.modeId = 4625;
    for (int32_t i = 0; i < 2; ++i) StandNarrow(i, kept[i]);
    log.clear();
    TakeChanges();
  }
  ~BImgMergeMails() override {
    for (int32_t i = 0; i < 2; ++i)
      HDscCoefParam::GetInstance()->Area(controllers.GetBImageAt(i)->GetQueryProxy()->GetConversionArea()) = kept[i];
  }
  // B image `index` scans live in the left (even) or right (odd) view of
  // the pair, 280 of its 320 pixels wide; its area as it was goes to keep.
  void StandNarrow(int32_t index, DscAreaParam& keep) {
    HBCImg* image = controllers.GetBImageAt(index);
    image->SetLive(true);
    image->SetImageRect(static_cast<int16_t>(160 + 320 * (index % 2)), 60, 320, 480);
    DscAreaParam& area = HDscCoefParam::GetInstance()->Area(image->GetQueryProxy()->GetConversionArea());
    keep = area;
    area.m_BGeometry = 1;
    area.m_BWidth = 280;
  }
  void Send(int32_t mail, uint16_t param = 0, intptr_t data = 0) { asker.SendMail(HBImgMergeCtrl::kObjectId, mail, param, data); }
  std::vector<int32_t> Shifts() {
    return {controllers.GetBImageAt(0)->GetGeomTrans()->GetShift(), controllers.GetBImageAt(1)->GetGeomTrans()->GetShift()};
  }
  ModeContext context;
  DscAreaParam kept[2];
  HBackendControllers controllers{nullptr};
  HBImgMergeCtrl& merge = *controllers.GetMergeCtrl();
  HObject asker;
  std::vector<std::string> published;
  PublicationLog reports{published, {HBImgMergeCtrl::kChangedMail}};
};

TEST_F(BImgMergeMails, TheSwitchAndTheImagesChangesJoinAndPartThePictures) {
  using V = std::vector<int32_t>;
  Send(HBImgMergeCtrl::kKeyMail, 2);
  EXPECT_TRUE(merge.IsOn());
  EXPECT_EQ(Shifts(), (V{20, -20})) << "the key";
  EXPECT_EQ(published, std::vector<std::string>{"publish 2448(65,1)"});
  // The switch is recorded, and each picture's move for its views.
  const std::vector<std::string> changes = TakeChanges();
  ASSERT_EQ(changes.size(), 3u);
  EXPECT_EQ(changes[0].rfind("3737:2337(0,", 0), 0u) << changes[0];
  EXPECT_EQ(changes[1].rfind("3738:2337(0,", 0), 0u) << changes[1];
  EXPECT_EQ(changes[2], "3935:2448(65,1)");
  // Steered B lines part them; straight again, a scan-mode change joins them.
  controllers.GetBImageAt(1)->GetParaRec().bSteer = 5;
  Send(B_STEER_CHANGED);
  EXPECT_EQ(Shifts(), (V{0, 0})) << "steered";
  controllers.GetBImageAt(1)->GetParaRec().bSteer = 0;
  Send(HScanModePara::kTargetMailId);
  EXPECT_EQ(Shifts(), (V{20, -20})) << "straight again";
  // A depth change parts them; the next change that tries joins them again.
  Send(HDepth::kTargetMailId);
  EXPECT_EQ(Shifts(), (V{0, 0})) << "depth";
  Send(DISP_MODE_CHANGED_MAIL);
  EXPECT_EQ(Shifts(), (V{20, -20})) << "the layout again";
  // Frozen with the switch on; live again with the left picture of another
  // probe: the switch goes off and neither stays moved.
  Send(FREEZE_MAIL_ANNOUNCE, 0, 1);
  controllers.GetBImageAt(0)->GetParaRec().probeType = 1;
  published.clear();
  Send(FREEZE_MAIL_ANNOUNCE, 0, 0);
  EXPECT_FALSE(merge.IsOn());
  EXPECT_EQ(Shifts(), (V{0, 0})) << "two probes";
  EXPECT_EQ(published.back(), "publish 2448(65,0)");
  controllers.GetBImageAt(0)->GetParaRec().probeType = 0;
  // An image file's restore: a set of another op is no restore.
  Send(HBImgMergeCtrl::kRestoreMail, 4, 1);
  EXPECT_FALSE(merge.IsOn());
  Send(HBImgMergeCtrl::kRestoreMail, 65, 1);
  EXPECT_EQ(Shifts(), (V{20, -20})) << "restored";
  // The single layout takes the moves back; so does the start of imaging.
  context.info.modeId = 0x1101;
  Send(DISP_MODE_CHANGED_MAIL);
  EXPECT_EQ(Shifts(), (V{0, 0})) << "single B";
  context.info.modeId = 4625;
  Send(DISP_MODE_CHANGED_MAIL);
  EXPECT_EQ(Shifts(), (V{20, -20}));
  controllers.Reinitialise(1);
  EXPECT_FALSE(merge.IsOn());
  EXPECT_EQ(Shifts(), (V{0, 0})) << "reset";
}


// What keeps the pictures apart, on either side: a picture scanning its
// colour box's width while either has colour on (joined already, that
// parts them), a widened trapezoid scan, a biopsy guide shown. The same
// width without colour joins; with the cause gone the next change joins.
TEST_F(BImgMergeMails, ASameWidthScanInColourATrapezoidOrAGuideKeepsThePicturesApart) {
  using V = std::vector<int32_t>;
  struct Case {
    const char* why;
    void (*set)(HBCImg& picture, HBCImg& other, uint8_t on);
    bool apart;
  };
  const Case cases[] = {
      {"the same width, colour on the other",
       [](HBCImg& p, HBCImg& o, uint8_t on) {
         p.GetParaRec().sameWidth = on;
         o.GetParaRec().colorMode = on;
       },
       true},
      {"the same width and colour",
       [](HBCImg& p, HBCImg&, uint8_t on) {
         p.GetParaRec().sameWidth = on;
         p.GetParaRec().colorMode = on;
       },
       true},
      {"the same width without colour", [](HBCImg& p, HBCImg&, uint8_t on) { p.GetParaRec().sameWidth = on; }, false},
      {"a trapezoid", [](HBCImg& p, HBCImg&, uint8_t on) { p.GetParaRec().trapezia = on; }, true},
      {"a biopsy guide",
       [](HBCImg& p, HBCImg&, uint8_t on) {
         HBCDispParaRec shown = p.GetDispParaRec();
         shown.guideShown = on;
         p.ApplyDispParaRec(shown);
       },
       true},
  };
  for (const Case& c : cases)
    for (int32_t side : {0, 1}) {
      SCOPED_TRACE(std::string(c.why) + (side ? " on the right" : " on the left"));
      HBCImg& picture = *controllers.GetBImageAt(side);
      HBCImg& other = *controllers.GetBImageAt(1 - side);
      c.set(picture, other, 1);
      Send(HBImgMergeCtrl::kKeyMail, ParaOp::kSet, 1);
      EXPECT_EQ(Shifts(), (c.apart ? V{0, 0} : V{20, -20})) << "the key";
      c.set(picture, other, 0);
      Send(DISP_MODE_CHANGED_MAIL);
      EXPECT_EQ(Shifts(), (V{20, -20})) << "the cause gone";
      Send(HBImgMergeCtrl::kKeyMail, ParaOp::kSet, 0);
    }
  // Joined, the same-width scan in colour parts them as it comes.
  Send(HBImgMergeCtrl::kKeyMail, ParaOp::kSet, 1);
  ASSERT_EQ(Shifts(), (V{20, -20}));
  controllers.GetBImageAt(0)->GetParaRec().sameWidth = 1;
  controllers.GetBImageAt(0)->GetParaRec().colorMode = 1;
  Send(B_SAME_WIDTH_CHANGED);
  EXPECT_EQ(Shifts(), (V{0, 0}));
  controllers.GetBImageAt(0)->GetParaRec().sameWidth = 0;
  controllers.GetBImageAt(0)->GetParaRec().colorMode = 0;
}

// The second dual pair (B images 3 and 4) joins in its layouts; going to
// the first pair's layout moves that pair and stands the second still.
TEST_F(BImgMergeMails, TheSecondDualPairJoinsInItsLayoutsAndStandsStillInTheFirsts) {
  using V = std::vector<int32_t>;
  DscAreaParam keptSecond[2];
  for (int32_t i = 0; i < 2; ++i) StandNarrow(2 + i, keptSecond[i]);
  const auto second = [&] {
    return V{controllers.GetBImageAt(2)->GetGeomTrans()->GetShift(), controllers.GetBImageAt(3)->GetGeomTrans()->GetShift()};
  };
  for (int32_t code : {4643, 4644}) {
    SCOPED_TRACE(code);
    context.info.modeId = code;
    Send(DISP_MODE_CHANGED_MAIL);
    Send(HBImgMergeCtrl::kKeyMail, ParaOp::kSet, 1);
    EXPECT_EQ(second(), (V{20, -20}));
    EXPECT_EQ(Shifts(), (V{0, 0})) << "the first pair moves";
    context.info.modeId = 4625;
    Send(DISP_MODE_CHANGED_MAIL);
    EXPECT_EQ(Shifts(), (V{20, -20}));
    EXPECT_EQ(second(), (V{0, 0})) << "the second pair stays moved";
    Send(HBImgMergeCtrl::kKeyMail, ParaOp::kSet, 0);
    EXPECT_EQ(Shifts(), (V{0, 0}));
  }
  for (int32_t i = 0; i < 2; ++i)
    HDscCoefParam::GetInstance()->Area(controllers.GetBImageAt(2 + i)->GetQueryProxy()->GetConversionArea()) =
        keptSecond[i];
}
}  // namespace
