// The box finders: trackball steps become the current factor's mails to the
// box's owner while the finder holds the trackball, the outline's style is
// answered for the finder's own image only, and every change is announced.
#include <gtest/gtest.h>

#include <cstdint>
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
    bool flipped;
    std::vector<RecordedMail> mails;
  } const steps[] = {
      {"inactive", false, 0, 3, -2, false, {}},
      {"dragging", true, 0, 3, -2, false, {{24411, 0, PackStep(3, -2)}}},
      {"no movement", true, 0, 0, 0, false, {}},
      {"dragging a mirrored image", true, 0, 3, -2, true, {{24411, 0, PackStep(-3, -2)}}},
      {"sizing", true, 1, -4, 5, true, {{24412, 0, PackStep(-4, 5)}}},
  };
  for (const Step& s : steps) {
    if (s.active)
      finder->Activate(B_TRANSMITTER_ID);
    else
      finder->Deactivate();
    finder->SelectFactor(s.factor);
    bImage.face.flipped = s.flipped;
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

}  // namespace
