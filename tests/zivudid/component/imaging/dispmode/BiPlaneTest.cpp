// The biplane displays: both planes side by side with their settings kept
// in step, one plane at a time, the keys they mask, and the on/off switch
// that follows what is shown.
#include "tests/zivudid/component/imaging/dispmode/DispModeFixture.h"
#include "zivudid/application/UltraSys/Para/HAMOnOff.h"
#include "zivudid/component/imaging/cine/HReviewFileState.h"
#include "zivudid/component/imaging/dispmode/HImgParaBackup.h"
#include "zivudid/component/imaging/image/HImg.h"
#include "zivudid/component/imaging/image/HBCImg.h"

namespace {
constexpr int32_t kPlanesKey = 2466, kPlanesReevaluate = 2455, kPlanesDualKey = 25038, kPlanesMBKey = 25040;
const std::string kPlanesMask = "mail 9 16412 p0 dmask 53275 53281 53572 53270 53279 53274 53428 53429 53559 53455";

// The other plane's image: what the mirrored settings reach it as.
struct PlaneImage : HObject {
  explicit PlaneImage(int32_t id) : HObject(nullptr, id) {}
  void OnMail(HMessage& r) override {
    if (r.mailId != 25018 || !r.data) return;
    const auto* q = reinterpret_cast<const HImgParaQuery*>(r.data);
    got.push_back({q->param, q->mailId, q->data});
    r.result = 77;
  }
  struct Set {
    uint16_t op;
    int32_t mail;
    intptr_t data;
  };
  std::vector<Set> got;
};
}  // namespace

class BiPlaneTest : public DispModeTest {
 protected:
  BiPlaneTest() { sinks[UI_CENTER_ID] = std::make_unique<MailSink>(UI_CENTER_ID, trace); }
  intptr_t Switch(uint8_t op) { return context->SendMail(HRTBIPOnOff::kObjectId, HRTBIPOnOff::kMail, op, 0); }
};

TEST_F(BiPlaneTest, EventTableOfTheBiplaneStates) {
  // Keys the group does not answer reach the root, which ignores them.
  const std::vector<ModeStep> steps = {
      {0xD001, false, kPlanesReevaluate, 0xD002}, {0xD001, true, kPlanesKey, 0xD002}, {0xD001, false, kPlanesMBKey, 0xD001},
      {0xD001, true, kPlanesDualKey, 0xD001},     {0xD002, false, kPlanesReevaluate, 0xD003}, {0xD003, true, kPlanesReevaluate, 0xD002},
      {0xD003, false, kPlanesReevaluate, 0xD002}, {0xD002, false, kPlanesKey, 0xD002}, {0xD003, true, kPlanesKey, 0xD001},
      {0xD002, false, kPlanesDualKey, 0xD002},    {0x1101, false, kPlanesKey, 0xD001}, {0x1102, true, kPlanesKey, 0xD001},
  };
  StartLive();
  ExpectSteps(steps);
}

TEST_F(BiPlaneTest, TheSynchronisedDisplayShowsBothPlanesFromOneCine) {
  StartLive();
  res->GetBCCineMemory()->SetPartitionCount(2);
  trace.clear();
  Mail(kPlanesKey);
  ASSERT_EQ(Mode(), 0xD001);
  // Entered from outside the group, live: one partition of each memory.
  for (HModeCineMemory* m : {res->GetBCCineMemory(), res->GetAMCineMemory(), res->GetEcgCineMemory()})
    EXPECT_EQ(m->GetPartitionCount(), 1);
  HModeCinePartition* part = res->GetBCCineMemory()->GetPartition(0);
  for (HModeImage* image : {res->GetBImg(0), res->GetBImg(1), res->GetZoomNaviImg()})
    EXPECT_EQ(image->GetCineObject(), part) << image->GetName();
  for (const char* line : {"B0.SetDualRole 3", "B1.SetDualRole 4", "ZN.SetDualRole 3", "ZN.FollowImage 3738"})
    EXPECT_TRUE(Contains(trace, line)) << line;
  // The second plane on the left, the first on the right, one ECG strip.
  const int32_t ecg0 = res->GetEcgImg(0)->GetObjectId(), ecg1 = res->GetEcgImg(1)->GetObjectId();
  EXPECT_TRUE(Contains(trace, "publish 2265 p0 layout 17 3738 3737 " + std::to_string(ecg0) + " " +
                                  std::to_string(ecg1) + " 3741"));
  ASSERT_NE(context->GetAnnouncedFormat(), nullptr);
  EXPECT_EQ(context->GetAnnouncedFormat()->activeParamsOnly, 1);
  EXPECT_TRUE(res->GetBImg(0)->IsActive() && res->GetBImg(1)->IsActive());
  EXPECT_FALSE(Contains(trace, "ECG0.SetActive 1")) << "the ECG strip is never switched visible here";
  EXPECT_FALSE(Contains(trace, "mail 3734 24571 p0 d0")) << "the post-processing values are not sent again";
  EXPECT_EQ(res->GetTransmitterPartner(3794), 3737);
  EXPECT_TRUE(Contains(trace, kPlanesMask));
  const HDispModeInfo& info = context->ModeInfo();
  ASSERT_EQ(info.shown2DCount, 2);
  EXPECT_EQ(info.shown2D[0], res->GetBImg(1));
  EXPECT_EQ(info.active2D[0], res->GetBImg(0));

  Freeze();
  // Entered frozen: the planes forget their drawn frame and the review
  // waits; a single-frame file is shown still.
  for (const bool still : {false, true}) {
    GetImgParaBackup().Clear();
    GetReviewFileState().SetKind(still ? HReviewFileState::kSingleFrame : HReviewFileState::kNone);
    context->ChangeMode(0x1101);
    trace.clear();
    Mail(kPlanesKey);
    ASSERT_EQ(Mode(), 0xD001);
    EXPECT_TRUE(Contains(trace, "B1.player.ResetShownFrame"));
    EXPECT_TRUE(Contains(trace, still ? "CineCtrl.EnterOff 1" : "CineCtrl.EnterManual 1")) << still;
  }
  GetReviewFileState().SetKind(HReviewFileState::kNone);
  trace.clear();
  Mail(kPlanesReevaluate);
  EXPECT_EQ(Mode(), 0xD002);
  // Leaving: the mask goes, the roles are taken off, the navigation follows
  // the B transmitter again; the plane entered masks anew and titles itself.
  EXPECT_LT(Position(trace, "mail 9 16413 p0 downer"), Position(trace, "B1.SetDualRole 0"));
  EXPECT_TRUE(Contains(trace, "ZN.FollowImage 3794"));
  EXPECT_TRUE(Contains(trace, "publish 2265 p0 layout 18 3737 " + std::to_string(ecg0) + " 3741 3813 3814"));
  EXPECT_GT(Position(trace, kPlanesMask), Position(trace, "mail 9 16413 p0 downer"));
}

// Back from the contrast display, live: the left plane takes the tissue
// picture's kept display record and the right one the contrast picture's;
// with one of the pair missing neither takes a record of it.
TEST_F(BiPlaneTest, AfterContrastEachPlaneTakesItsOwnRecordOfThePair) {
  // The two planes' pictures, as the program binds them.
  HBCImg right{nullptr, 3737}, left{nullptr, 3738};
  res->TakeBImage(0, &right);
  res->TakeBImage(1, &left);
  const auto grayMap = [&](int32_t i) {
    const auto* b = dynamic_cast<const HBCImg*>(res->GetBImg(i)->GetImage());
    return b ? b->GetDispParaRec().graySelection : -1;
  };
  StartLive();
  for (const bool pair : {true, false}) {
    SCOPED_TRACE(pair ? "the pair kept" : "half the pair kept");
    context->ChangeMode(0x1101);
    HBCDispParaRec own = left.GetDispParaRec();
    own.graySelection = 7;
    for (HBCImg* b : {&left, &right}) b->ApplyDispParaRec(own);
    HImgParaBackup& backup = GetImgParaBackup();
    backup.contrastDisp[0].graySelection = 3;
    backup.contrastDisp[1].graySelection = 5;
    backup.contrast[0].present = 1;
    backup.contrast[1].present = pair ? 1 : 0;
    Mail(kPlanesKey);
    ASSERT_EQ(Mode(), 0xD001);
    EXPECT_EQ(grayMap(1), pair ? 3 : 7) << "the left plane";
    EXPECT_EQ(grayMap(0), pair ? 5 : 7) << "the right plane";
  }
  GetImgParaBackup().Clear();
  context->ChangeMode(0x1101);
  res->TakeBImage(0, nullptr);
  res->TakeBImage(1, nullptr);
}

TEST_F(BiPlaneTest, ASettingOfTheControlledPlaneIsRepeatedOnTheOther) {
  PlaneImage first(3737), second(3738);
  StartLive();
  Mail(kPlanesKey);
  ASSERT_EQ(Mode(), 0xD001);
  HObject* transmitter = FindObjectById(3794);
  ASSERT_NE(transmitter, nullptr);
  transmitter->PublishMail(2261, 79, 1);  // L/R flip on the controlled plane
  transmitter->PublishMail(2337, 79, 5);  // the display transform
  transmitter->PublishMail(2264, 79, 1);  // not a mirrored setting
  ASSERT_EQ(second.got.size(), 2u);
  EXPECT_EQ(second.got[0].op, 4);
  EXPECT_EQ(second.got[0].mail, 24990);
  EXPECT_EQ(second.got[0].data, 1);
  EXPECT_EQ(second.got[1].mail, 2337);
  EXPECT_TRUE(first.got.empty());
  // The other way round once the controls act on the left plane.
  res->SetTransmitterPartner(3794, 3738);
  transmitter->PublishMail(2263, 79, 2);
  ASSERT_EQ(first.got.size(), 1u);
  EXPECT_EQ(first.got[0].mail, 24992);
  // A single plane stands: nothing is mirrored.
  Mail(kPlanesKey);
  ASSERT_EQ(Mode(), 0xD002);
  transmitter->PublishMail(2261, 79, 0);
  EXPECT_EQ(first.got.size() + second.got.size(), 3u);
}

TEST_F(BiPlaneTest, TheSwitchAsksForTheDisplayAndTakesWhatIsShown) {
  Trace changes;
  struct ChangeSink : HObject {
    explicit ChangeSink(Trace& t) : HObject(nullptr, HObject::AutoId{}), out(t) { SubscribeMail(2467, 3944); }
    void OnMail(HMessage& r) override { out.push_back(std::to_string(r.param) + " " + std::to_string(r.data)); }
    Trace& out;
  } sink(changes);
  StartLive();
  EXPECT_EQ(Switch(9), 1) << "on from the start";
  // Steps and toggles ask for the display; its value follows.
  struct Step {
    bool frozen;
    uint8_t op;
    int32_t mode;
    intptr_t value;
  };
  const Step steps[] = {{false, 0, 0xD001, 1}, {false, 1, 0xD002, 0}, {false, 8, 0xD002, 0},
                        {true, 2, 0xD001, 1},  {true, 3, 0xD002, 0}};
  for (const Step& s : steps) {
    root.frozen = s.frozen ? 1 : 0;
    Switch(s.op);
    EXPECT_EQ(Mode(), s.mode) << int(s.op);
    EXPECT_EQ(Switch(9), s.value) << int(s.op);
  }
  EXPECT_EQ(changes, (Trace{"65 0", "65 1", "65 0"}));
}

TEST_F(BiPlaneTest, APlaneReviewsThePartitionOfTheBiplaneCine) {
  StartLive();
  Mail(kPlanesKey);
  Mail(kPlanesReevaluate);
  Mail(kPlanesReevaluate);
  ASSERT_EQ(Mode(), 0xD003);
  HModeImage* second = res->GetBImg(1);
  EXPECT_EQ(second->GetCineObject(), res->GetBCCineMemory()->GetPartition(0));
  Record(res->GetBCCineMemory()->GetPartition(0), 50);
  trace.clear();
  Freeze();
  // The review is entered without playing.
  EXPECT_TRUE(Contains(trace, "CineCtrl.EnterManual 0"));
  EXPECT_FALSE(Contains(trace, "CineCtrl.EnterManual 1"));
  // Unfrozen with the memory split for review: back to the first plane
  // through NullMode.
  res->GetBCCineMemory()->SetPartitionCount(2);
  trace.clear();
  Unfreeze();
  EXPECT_EQ(Mode(), 0xD002);
  EXPECT_TRUE(Contains(trace, "B1.SetDualRole 0"));
  EXPECT_TRUE(Contains(trace, "imaging pause"));
}
