// The box finders: trackball steps become the current factor's mails to the
// box's owner while the finder holds the trackball, the outline's style is
// answered for the finder's own image only, and every change is announced.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>

#include "src/kernel/HObject.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/component/imaging/marks/HMarkControls.h"
#include "zivudid/component/imaging/marks/HViewFinding.h"
#include "zivudid/component/imaging/views/FakeMarkImage.h"
#include "zivudid/component/imaging/views/HImageViews.h"
#include "zivudid/component/imaging/views/HScanViewFinder.h"
#include "zivudid/framework/arch/HInputResManager.h"

namespace {

// Counts the finder's announcements.
class Announcements : public HObject {
 public:
  Announcements() : HObject(nullptr, -1) { SubscribeMail(FINDER_CHANGE_STATE, COLOR_BOX_FINDER_ID); }
  ~Announcements() override { UnsubscribeMail(FINDER_CHANGE_STATE, COLOR_BOX_FINDER_ID); }
  void OnMail(HMessage& r) override { count += r.mailId == FINDER_CHANGE_STATE; }
  int32_t count = 0;
};

class ViewFindingTest : public ::testing::Test {
 protected:
  struct FreshIds {
    FreshIds() { ResetObjectIds(); }
  } freshIds;
  HMouseResManager mouse{nullptr, nullptr};
  FakeMarkImage bImage{B_TRANSMITTER_ID}, other{3738};
  MailLog owner{CD_DISP_RANGE_ID};
  HObject sender;
  Announcements announced;
  HImageViewFinding* finder = CreateBoxFinder(nullptr, COLOR_BOX_FINDER_ID);

  ~ViewFindingTest() override { delete finder; }
  void Trackball(int16_t dx, int16_t dy) {
    sender.SendMail(MOUSE_MANAGER_ID, INPUT_MAIL_MOVE, 0, PackStep(dx, dy));
  }
  intptr_t Style(int32_t image) { return sender.SendMail(COLOR_BOX_FINDER_ID, FINDER_STATE_QUERY, 0, image); }
};

TEST_F(ViewFindingTest, StepsGoToTheCurrentFactorsOwnerOnlyWhileTheFinderHoldsTheTrackball) {
  struct Step {
    const char* what;
    bool active;
    uint16_t factor;
    int16_t dx, dy;
    bool flipped, upsideDown;
    int32_t rotation;
    std::vector<RecordedMail> mails;
  } const steps[] = {
      {"inactive", false, 0, 3, -2, false, false, 0, {}},
      {"dragging", true, 0, 3, -2, false, false, 0, {{24411, 0, PackStep(3, -2)}}},
      {"no movement", true, 0, 0, 0, false, false, 0, {}},
      {"dragging a mirrored image", true, 0, 3, -2, true, false, 0, {{24411, 0, PackStep(-3, -2)}}},
      {"dragging an upside-down image", true, 0, 3, -2, false, true, 0, {{24411, 0, PackStep(3, 2)}}},
      {"dragging an image turned both ways", true, 0, 3, -2, true, true, 0, {{24411, 0, PackStep(-3, 2)}}},
      // Turned a quarter clockwise, the hand's right goes up the scan's depth
      // and its down on along the lines; half a turn reverses both. Sizing
      // on a picture lying turned swaps the hand's axes.
      {"dragging an image turned a quarter", true, 0, 3, -2, false, false, 90, {{24411, 0, PackStep(-2, -3)}}},
      {"dragging an image turned three quarters", true, 0, 3, -2, false, false, 270, {{24411, 0, PackStep(2, 3)}}},
      {"dragging an image turned half", true, 0, 3, -2, false, false, 180, {{24411, 0, PackStep(-3, 2)}}},
      {"dragging a mirrored image turned a quarter", true, 0, 3, -2, true, false, 90, {{24411, 0, PackStep(2, -3)}}},
      {"sizing", true, 1, -4, 5, true, true, 0, {{24412, 0, PackStep(-4, 5)}}},
      {"sizing an image turned a quarter", true, 1, -4, 5, false, false, 90, {{24412, 0, PackStep(5, -4)}}},
      {"sizing an image turned half", true, 1, -4, 5, false, false, 180, {{24412, 0, PackStep(-4, 5)}}},
  };
  for (const Step& s : steps) {
    if (s.active)
      finder->Activate(B_TRANSMITTER_ID);
    else
      finder->Deactivate();
    finder->SelectFactor(s.factor);
    bImage.face.flipped = s.flipped;
    bImage.face.upsideDown = s.upsideDown;
    bImage.face.rotation = s.rotation;
    owner.mails.clear();
    Trackball(s.dx, s.dy);
    EXPECT_EQ(owner.mails, s.mails) << s.what;
  }
}

TEST_F(ViewFindingTest, TheStyleIsAnsweredForTheFindersImageWhileItHoldsTheTrackball) {
  EXPECT_EQ(Style(B_TRANSMITTER_ID), 0) << "inactive";
  finder->Activate(B_TRANSMITTER_ID);
  EXPECT_EQ(Style(B_TRANSMITTER_ID), 1);
  EXPECT_EQ(Style(other.GetObjectId()), 0) << "another image";
  finder->SelectFactor(1);
  EXPECT_EQ(Style(B_TRANSMITTER_ID), 2);
  finder->Deactivate();
  EXPECT_EQ(Style(B_TRANSMITTER_ID), 0);
}

TEST_F(ViewFindingTest, ChangesAreAnnouncedOnceAndAnUnchangedActivationNotAtAll) {
  finder->Activate(B_TRANSMITTER_ID);
  EXPECT_EQ(announced.count, 1);
  finder->Activate(B_TRANSMITTER_ID);
  EXPECT_EQ(announced.count, 1) << "same target while holding";
  sender.SendMail(COLOR_BOX_FINDER_ID, FINDER_MAIL_SELECT, 1, 0);
  EXPECT_EQ(announced.count, 2);
  EXPECT_EQ(finder->GetFactorIndex(), 1);
  finder->Deactivate();
  finder->Deactivate();
  EXPECT_EQ(announced.count, 3) << "a second deactivation changes nothing";
}

TEST_F(ViewFindingTest, AStepMailMovesTheBoxWithoutTheTrackballAndSelectsPositionWhenIdle) {
  finder->SelectFactor(1);
  sender.SendMail(COLOR_BOX_FINDER_ID, HBImageView::kDragMail, 0, PackStep(0, 4));
  EXPECT_EQ(owner.mails, (std::vector<RecordedMail>{{24411, 0, PackStep(0, 4)}}));
  EXPECT_EQ(finder->GetFactorIndex(), 0);
}

// A factor with three speeds moves the box along the three-area curve of
// its own while it holds the trackball: slow steps lose ground, those
// between the bounds grow linearly to gain x upper at the upper bound, fast
// ones grow with the square. A negative speed leaves the pointer manager's
// curve (none here: the steps pass as they come).
TEST_F(ViewFindingTest, AFactorsSpeedsAccelerateTheTrackballWhileItHoldsIt) {
  struct Case {
    const char* what;
    double speed[3];
    int16_t dx;
    double delivered;  // worked out from the curve's pieces
  } const cases[] = {
      {"between the bounds", {1, 15, 4}, 10, 1 + 9.0 * (4 * 15 - 1) / (15 - 1)},
      {"above the upper bound", {1, 15, 4}, 20, 20.0 * 20 * 4 / 15},
      {"below the lower bound", {5, 15, 2}, 3, 3.0 * 3 / 5},
      {"a negative speed", {-1, 15, 4}, 10, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HFindingFactor factor{CD_DISP_RANGE_ID, 24411, "SampleFramePosi", 1, nullptr, {}};
    std::copy(std::begin(c.speed), std::end(c.speed), factor.speed);
    finder->SetFindingFactors(&factor, 1);
    finder->Activate(B_TRANSMITTER_ID);
    owner.mails.clear();
    Trackball(c.dx, 0);
    ASSERT_EQ(owner.mails.size(), 1u);
    EXPECT_NEAR(StepX(owner.mails[0].data), c.delivered, 1.0);
    EXPECT_EQ(StepY(owner.mails[0].data), 0);
  }
}

// An owner's word: another object's change is announced, the finder's own
// is not; a value chooses the factor only while the finder is active.
TEST_F(ViewFindingTest, NotificationsAnnounceAndAValueChoosesTheFactorWhileActive) {
  HObject stranger;
  finder->NotifyObject(finder);
  EXPECT_EQ(announced.count, 0) << "the finder's own change";
  finder->NotifyObject(&stranger);
  EXPECT_EQ(announced.count, 1);
  finder->NotifyValue(1);
  EXPECT_EQ(finder->GetFactorIndex(), 0) << "an inactive finder keeps its factor";
  EXPECT_EQ(announced.count, 1);
  finder->Activate(B_TRANSMITTER_ID);
  const int32_t before = announced.count;
  finder->NotifyValue(1);
  EXPECT_EQ(finder->GetFactorIndex(), 1);
  EXPECT_EQ(announced.count, before + 1);
}

}  // namespace
