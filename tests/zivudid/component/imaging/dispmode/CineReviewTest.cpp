// Review of a frozen cine in B, M/B and PW+B through the cine control: the
// engine's channels hold stamped frames, Freeze enters review, trackball
// counts (through the trackball manager) and the Cine key step and play, and
// every frame shown lands in the trace (golden traces under golden/).
#include <memory>
#include <string>

#include "support/EngineCineChannels.h"
#include "tests/zivudid/component/imaging/dispmode/DispModeFixture.h"
#include "zivudid/application/UltraSys/SysCtrl/UltraImgSysChiefCtrl.h"
#include "zivudid/component/imaging/cine/HCinePlayerCtrl.h"
#include "zivudid/component/imaging/cine/HCineReview.h"
#include "zivudid/component/imaging/image/HBCImg.h"
#include "zivudid/component/imaging/image/HTimeLineImg.h"
#include "zivudid/framework/arch/HInputResManager.h"
#include "zivudid/framework/arch/HMsgManager.h"
#include "zivudid/framework/commontool/HStopwatch.h"

namespace {

constexpr uint32_t kFirstStamp = 1000;
constexpr uint32_t kBStep = 40, kMStep = 4, kPwStep = 10;


std::vector<uint32_t> Stamps(int32_t n, uint32_t step) {
  std::vector<uint32_t> s;
  for (int32_t k = 0; k < n; ++k) s.push_back(kFirstStamp + step * static_cast<uint32_t>(k));
  return s;
}

const char* FamilyName(HCineFamily f) {
  switch (f) {
    case HCineFamily::Bc: return "B";
    case HCineFamily::M: return "M";
    case HCineFamily::Pw: return "PW";
    default: return "other";
  }
}

// Every frame the review shows, as a trace line; the last one by family.
class ShownFrames : public HCinePlayRecorder {
 public:
  explicit ShownFrames(Trace& trace) : m_trace(trace) { HCineInterface::GetInstance().SetPlayRecorder(this); }
  void RecordPlay(HCineFamily family, const HCinePlayEntry& e) override {
    std::string line = std::string("show ") + FamilyName(family) + " frame " + std::to_string(e.frame);
    if (e.index != 0) line += " of " + std::to_string(e.index);
    if (e.left >= 0) line += " window " + std::to_string(e.left) + ".." + std::to_string(e.right);
    m_trace.push_back(line);
    last[family] = e.frame;
  }
  std::map<HCineFamily, int32_t> last;

 private:
  Trace& m_trace;
};

class CineReviewTest : public DispModeTest {
 protected:
  CineReviewTest() {
    SetCommonTimer(&clock);
    HCinemaStateAuto::ResetGate();
    res->TakeBImage(0, &bImage);
    res->TakeMImage(&mImage);
    res->TakePwImage(&pwImage);
    review.AddTimeLine(res->GetMCineStore().GetSlot(0));
    review.AddTimeLine(res->GetPwCinePartition()->GetBound());
    res->GetCineLinkTable()->BindSyncTable(&review.SyncTable(), [this] { review.RebuildSync(); });
    res->GetLinkedCinePlayer()->BindLinked(&review.LinkedPlayer());
    res->GetCinePlayerCtrl()->BindCtrl(ctrl.get());
    res->GetBCCineStore().GetSlot(0)->GetParaRec().frameRate = 1000.0f / kBStep;
  }
  ~CineReviewTest() override {
    res->GetCinePlayerCtrl()->BindCtrl(nullptr);
    ctrl.reset();
    res->GetLinkedCinePlayer()->BindLinked(nullptr);
    res->GetCineLinkTable()->BindSyncTable(nullptr);
    res->TakeBImage(0, nullptr);
    res->TakeMImage(nullptr);
    res->TakePwImage(nullptr);
    SetCommonTimer(nullptr);
  }
  // What the engine holds when the user freezes.
  void Acquired() {
    channels.Add(0, 64, Stamps(30, kBStep));
    channels.Add(0, 512, Stamps(300, kMStep), CINE_KIND_M);
    channels.Add(0, 256, Stamps(120, kPwStep), CINE_KIND_PW);
  }
  void FreezeForReview() {
    HCineInterface::GetInstance().OnFreeze();
    trace.clear();
    trace.push_back("-- freeze");
    Freeze();
    Note();
  }
  // Trackball counts as the manager delivers them, then the review's tick.
  void Trackball(int16_t dx) {
    trace.push_back("-- trackball " + std::to_string(dx));
    context->SendMail(MOUSE_MANAGER_ID, INPUT_MAIL_MOVE, 0, static_cast<uint16_t>(dx));
    if (auto* manual = dynamic_cast<HCinemaStateManual*>(ctrl->GetState())) manual->OnTick();
    Note();
  }
  void CineKey() {
    trace.push_back("-- Cine key");
    const bool playing = context->SendMail(HCinePlayerCtrl::kObjectId, HCineMail::kSpeed, 9, 0) != 0;
    context->SendMail(HCinePlayerCtrl::kObjectId, HCineMail::kPlay, 0, playing ? 0 : 1);
    Note();
  }
  void IdleAfter(uint64_t ms) {
    trace.push_back("-- idle after " + std::to_string(ms) + " ms");
    clock.Advance(ms * 1000);
    context->PublishMail(LOOP_MAIL_IDLE_TICKS, 0, 0);
    Note();
  }
  void Note() { trace.push_back("review state " + std::to_string(ctrl->GetStateNumber())); }
  // The B frame shown belongs to the time of the strip's current line: the
  // last B frame acquired at or before it.
  void ExpectInStep(HCineFamily strip) {
    ASSERT_TRUE(shown.last.count(strip) && shown.last.count(HCineFamily::Bc));
    const int32_t t = Stamp(strip, shown.last[strip]);
    const int32_t b = Stamp(HCineFamily::Bc, shown.last[HCineFamily::Bc]);
    EXPECT_LE(b, t);
    EXPECT_LT(t, b + static_cast<int32_t>(kBStep));
  }
  int32_t Stamp(HCineFamily family, int32_t frame) const {
    const HFrozenRange& r = HCineInterface::GetInstance().GetFrozenRange(family, reviewedIndex);
    return r.frames.at(static_cast<size_t>(frame - r.first)).stamp;
  }

  // The channel index of the pair under review.
  int32_t reviewedIndex = 0;
  HManualCommonTimerImp clock;
  UltraImgSysChiefCtrl chief{nullptr};
  HMouseResManager trackballManager{nullptr, nullptr, MOUSE_MANAGER_ID};
  HMultiEncResManager knobManager{nullptr, KNOB_MANAGER_ID};
  EngineCineChannels channels;
  ShownFrames shown{trace};
  HBCImg bImage{nullptr, 3737};
  HMImg mImage{nullptr};
  HPwImg pwImage{nullptr};
  HCineReview review{nullptr, res->GetBCCineStore(), 1};
  std::unique_ptr<HCinePlayerCtrl> ctrl = std::make_unique<HCinePlayerCtrl>(nullptr, &review.SyncTable());
};

TEST_F(CineReviewTest, BStepsAndPlays) {
  StartLive();
  Acquired();
  FreezeForReview();
  ASSERT_EQ(ctrl->GetStateNumber(), HCinemaState::kManual);
  Trackball(-10);
  Trackball(-30);
  Trackball(12);
  CineKey();
  IdleAfter(90);
  IdleAfter(150);
  CineKey();
  EXPECT_EQ(ctrl->GetStateNumber(), HCinemaState::kManual);
  trace.push_back("-- unfreeze");
  Unfreeze();
  Note();
  EXPECT_EQ(ctrl->GetStateNumber(), HCinemaState::kOff);
  EXPECT_EQ(ctrl->TrackballState(), 0) << "live imaging keeps its cursor";
  ExpectGoldenTrace("review_b.txt");
}

// The cine's frames play at the rate the B image was acquiring at when it
// froze; a partition without a rate never steps while playing.
TEST_F(CineReviewTest, BPlaysAtTheFrameRateTheImageFrozeWith) {
  res->GetBCCineStore().GetSlot(0)->GetParaRec().frameRate = 0.0f;
  bImage.GetParaRec().frameRate = 1000.0f / kBStep;
  StartLive();
  Acquired();
  FreezeForReview();
  EXPECT_FLOAT_EQ(res->GetBCCineStore().GetSlot(0)->GetFramePeriod(), static_cast<float>(kBStep));
  Trackball(-12);
  const int32_t before = shown.last[HCineFamily::Bc];
  CineKey();
  IdleAfter(400);
  EXPECT_NE(shown.last[HCineFamily::Bc], before) << "playing stepped no frame";
}

TEST_F(CineReviewTest, MBReviewKeepsTheTraceAndThePictureInStep) {
  StartLive();
  Mail(25040);
  ASSERT_EQ(Mode(), 0x2001);
  Acquired();
  FreezeForReview();
  ASSERT_EQ(ctrl->GetStateNumber(), HCinemaState::kManual);
  ASSERT_TRUE(review.SyncTable().AreLinked(HCineKind::kM0, HCineKind::kBc0));
  // From the freeze on, before any step, the picture is the trace's and the
  // B player counts in B frames (its cine bar reads "30/30", not "300/30").
  ExpectInStep(HCineFamily::M);
  const auto* bPlayer = dynamic_cast<const HCinePlayer*>(bImage.GetCinePlayer());
  ASSERT_NE(bPlayer, nullptr);
  EXPECT_EQ(bPlayer->GetCurrent(), 30);
  for (int16_t dx : {-20, -25, 7, -40}) {
    Trackball(dx);
    ExpectInStep(HCineFamily::M);
  }
  CineKey();
  for (uint64_t ms : {50, 70, 45}) {
    IdleAfter(ms);
    ExpectInStep(HCineFamily::M);
  }
  CineKey();
  ExpectGoldenTrace("review_mb.txt");
}

TEST_F(CineReviewTest, PwSpectrumStepsAndPlays) {
  StartLive();
  Mail(25042);
  Mail(1314);
  ASSERT_EQ(Mode(), 0x4004);
  Acquired();
  FreezeForReview();
  ASSERT_EQ(ctrl->GetStateNumber(), HCinemaState::kManual);
  Trackball(-15);
  Trackball(6);
  CineKey();
  IdleAfter(100);
  IdleAfter(60);
  CineKey();
  ASSERT_TRUE(shown.last.count(HCineFamily::Pw));
  ExpectGoldenTrace("review_pwb.txt");
}

TEST_F(CineReviewTest, DualMBReviewsTheRightPairInStep) {
  // The right pair's picture and trace, as the program binds them.
  struct RightPair {
    HDispModeRes* res;
    HBCImg b{nullptr, 3738};
    HMImg m{nullptr, HMImg::kSecondObjectId};
    explicit RightPair(HDispModeRes* r) : res(r) {
      res->TakeBImage(1, &b);
      res->TakeMImage(&m, 1);
    }
    ~RightPair() {
      res->TakeBImage(1, nullptr);
      res->TakeMImage(nullptr, 1);
    }
  } right(res);
  review.AddTimeLine(res->GetMCineStore().GetSlot(1));
  res->GetBCCineStore().GetSlot(1)->GetParaRec().frameRate = 1000.0f / kBStep;
  StartLive();
  Mail(25040);
  Mail(25038);
  Mail(25038);
  ASSERT_EQ(Mode(), 0xC005) << "the right pair runs";
  channels.Add(1, 64, Stamps(30, kBStep));
  channels.Add(1, 512, Stamps(300, kMStep), CINE_KIND_M);
  reviewedIndex = 1;
  FreezeForReview();
  ASSERT_EQ(ctrl->GetStateNumber(), HCinemaState::kManual);
  ASSERT_TRUE(review.SyncTable().AreLinked(HCineIndex::kM1, HCineKind::kBc0 + 1));
  ExpectInStep(HCineFamily::M);
  for (int16_t dx : {-20, 9, -35}) {
    Trackball(dx);
    ExpectInStep(HCineFamily::M);
  }
  CineKey();
  for (uint64_t ms : {60, 45}) {
    IdleAfter(ms);
    ExpectInStep(HCineFamily::M);
  }
  CineKey();
  ExpectGoldenTrace("review_dual_mb.txt");
}

TEST_F(CineReviewTest, SingleMReviewKeepsTheBPictureItCameFromInStep) {
  StartLive();
  Mail(25040);
  Acquired();
  FreezeForReview();
  trace.push_back("-- M/B format 3: the trace alone, frozen");
  Mail(2326, 0, 3);
  ASSERT_EQ(Mode(), 0x3000);
  Note();
  // The B picture is hidden, but its cine still follows the trace, so that
  // the way back shows the frame that belongs to the line.
  for (int16_t dx : {-30, 11, -45}) {
    Trackball(dx);
    ExpectInStep(HCineFamily::M);
  }
  CineKey();
  IdleAfter(80);
  ExpectInStep(HCineFamily::M);
  CineKey();
  trace.push_back("-- M key: the linked M/B display");
  Mail(25040);
  EXPECT_EQ(Mode(), 0x2001);
  ExpectGoldenTrace("review_single_m.txt");
}

}  // namespace
