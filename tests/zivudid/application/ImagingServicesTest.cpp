// The small services of the imaging side: image clock, volume key arbiter,
// layout variables and body-mark slots.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/kernel/HInterrupt.h"
#include "src/kernel/HMail.h"
#include "zivudid/application/HImagingLayout.h"
#include "zivudid/application/HImgTimer.h"
#include "zivudid/application/HVolumeKeyArbiter.h"
#include "zivudid/application/UltraSys/Para/HFeHolderManager.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/widgets/HDateTimeCtrl.h"

namespace {

// Notes the mails it receives and answers with its id.
class Receiver : public HObject {
 public:
  // The id is handed to the HObject base, so a test can stand in for a fixed receiver such as
  // VIDEO_OBJECT_ID.
  explicit Receiver(int32_t id) : HObject(nullptr, id) {}
  void OnMail(HMessage& r) override {
    mails.push_back(r.mailId);
    r.result = GetObjectId();
  }
  // Published mails land in the same list as sent ones, so the size of `mails` counts both kinds.
  void OnBroadcast(HMessage& r) override { OnMail(r); }
  std::vector<int32_t> mails;
};

class ImagingServicesTest : public ::testing::Test {
 protected:
  // The tests register objects under fixed ids, so the ids are reset both before and after each
  // test.
  ImagingServicesTest() { ResetObjectIds(); }
  ~ImagingServicesTest() override { ResetObjectIds(); }
};

TEST_F(ImagingServicesTest, TheImageClockFollowsTheSystemClockUnlessHeld) {
  HImgTimer clock(nullptr);
  Receiver listener(500);
  listener.SubscribeMail(CLOCK_MAIL_IMAGING_TIME, ANY_SENDER);
  HObject system;
  HObject asker;

  // Before any refresh a query takes the kernel's current date-time.
  CurrentDateTime() = HDateTime(HDate(2460000), HTime(1000));
  // The answer is a pointer to an HDateTime carried in the integer result. The lambda returns by
  // value, so each call yields a copy that a later tick can't change.
  auto query = [&] {
    return *reinterpret_cast<const HDateTime*>(asker.SendMail(IMAGE_CLOCK_ID, CLOCK_MAIL_ASK_IMAGING, 0x0109, 0));
  };
  EXPECT_EQ(query().date.DayNumber(), 2460000);
  CurrentDateTime() = HDateTime(HDate(2460001), HTime(0));
  EXPECT_EQ(query().date.DayNumber(), 2460000);  // kept until the next tick or set

  HDateTime tick(HDate(2460002), HTime(5000));
  system.PublishMail(CLOCK_MAIL_TIME, 65, reinterpret_cast<intptr_t>(&tick));
  EXPECT_EQ(query().time.Milliseconds(), 5000);
  // Exactly one mail, from the tick: the queries before it, including the one that first fetched
  // the time, published nothing.
  EXPECT_EQ(listener.mails.size(), 1u);

  // The last argument switches the hold: 1 here, 0 further down to release it.
  asker.SendMail(IMAGE_CLOCK_ID, HolderMail::kFreeze, 0, 1);
  HDateTime later(HDate(2460003), HTime(0));
  system.PublishMail(CLOCK_MAIL_TIME, 65, reinterpret_cast<intptr_t>(&later));
  EXPECT_EQ(query().date.DayNumber(), 2460002);  // held: unchanged, nothing published
  EXPECT_EQ(listener.mails.size(), 1u);
  HDateTime stored(HDate(2450000), HTime(42));
  // The same mail id as a query; the 4 in place of 0x0109 makes it a set, with the new time passed
  // by address.
  asker.SendMail(IMAGE_CLOCK_ID, CLOCK_MAIL_ASK_IMAGING, 4, reinterpret_cast<intptr_t>(&stored));
  EXPECT_EQ(query().date.DayNumber(), 2450000);  // a set works while held
  EXPECT_EQ(listener.mails.size(), 2u);

  asker.SendMail(IMAGE_CLOCK_ID, HolderMail::kFreeze, 0, 0);
  system.PublishMail(CLOCK_MAIL_TIME, 65, reinterpret_cast<intptr_t>(&later));
  EXPECT_EQ(query().date.DayNumber(), 2460003);
  listener.UnsubscribeMail(CLOCK_MAIL_IMAGING_TIME, ANY_SENDER);
}

TEST_F(ImagingServicesTest, VolumeKeysGoToTheVideoOnlyWhileItPlays) {
  // Static, so the lambda can read it without a capture.
  static bool playing = false;
  HVolumeKeyArbiter arbiter(nullptr, [] { return playing; });
  Receiver imaging(IMAGING_KEY_ARBITER_ID);
  // On the heap so that it can be destroyed before the test ends.
  auto* video = new Receiver(VIDEO_OBJECT_ID);
  HObject asker;
  struct Case {
    bool playing;
    int32_t mail;
    int32_t receiver;
    // The mail id as it arrives. Only 25243 is rewritten, to 24322, and only on its way to the
    // video; 24322 and 25212 go to the imaging side even during playback.
    int32_t delivered;
  } cases[] = {
      {false, 25243, IMAGING_KEY_ARBITER_ID, 25243}, {false, 25244, IMAGING_KEY_ARBITER_ID, 25244},
      {true, 25243, VIDEO_OBJECT_ID, 24322},         {true, 25244, VIDEO_OBJECT_ID, 25244},
      {true, 24322, IMAGING_KEY_ARBITER_ID, 24322},  {true, 25212, IMAGING_KEY_ARBITER_ID, 25212},
  };
  for (const Case& c : cases) {
    playing = c.playing;
    imaging.mails.clear();
    video->mails.clear();
    // Built by hand rather than sent, because the rewritten mailId has to be read back from the
    // message afterwards.
    HMessage m(&asker, VOLUME_KEY_ARBITER_ID, c.mail, 0, 0);
    arbiter.OnMail(m);
    EXPECT_EQ(m.result, c.receiver) << c.mail;
    EXPECT_EQ(m.mailId, c.delivered) << c.mail;
    EXPECT_EQ((c.receiver == VIDEO_OBJECT_ID ? *video : imaging).mails, std::vector<int32_t>{c.delivered}) << c.mail;
  }
  delete video;  // without a receiver the answer is 0
  // `playing` is still true from the last case, so this key is meant for the video that was just
  // deleted.
  EXPECT_EQ(asker.SendMail(VOLUME_KEY_ARBITER_ID, 25244, 0, 0), 0);
  playing = false;
}

TEST_F(ImagingServicesTest, LayoutVariablesAndBodyMarkSlots) {
  HLayoutInfoFile& table = HLayoutInfoFile::Instance();
  // The table is a shared instance; leftover entries could defeat the missing-key check below.
  table.Clear();
  table.SetValue("SingleBWinStartX", 70000);
  table.SetValue("SinglemGrayLevelBarStartX", 168);
  table.SetValue("Kavrin_B_AXIS_COLOR", 0x00FF8040);
  LoadImagingLayoutVariables();
  // 70000 - 65536 = 4464.
  EXPECT_EQ(ImagingLayout::SingleBWinStartX, 4464);  // the low 16 bits
  EXPECT_EQ(ImagingLayout::SinglemGrayLevelBarStartX, 168);
  EXPECT_EQ(ImagingLayout::CineBarWidth, 0);  // missing key
  // Colours keep more than 16 bits, unlike the coordinate above.
  EXPECT_EQ(ImagingLayout::Kavrin_B_AXIS_COLOR, 0x00FF8040u);
  // No key was set for this one, so its value doesn't come from the table.
  EXPECT_EQ(ImagingLayout::DualMBGrayScaleColors[3], 0x666666u);
  table.Clear();

  struct Slot {
    // A slot of -1 means the pair has none. The slot depends on both values: image 3739 is 2 in
    // layout 2 but 8 in layout 3.
    int32_t layout, image, slot;
  } slots[] = {{1, 0, 0},      {2, 3739, 2},   {2, 3740, 3},   {2, 3817, 4},   {3, 3739, 8},
               {5, 1, 11},     {9, 3813, 15},  {11, 3814, 21}, {17, 0, 27},    {21, 3741, 28},
               {21, 3742, 29}, {21, 3813, -1}, {19, 3737, -1}, {0, 3737, -1},  {22, 3737, -1},
               // The cine compare's own pictures, left and right.
               {2, 3914, 2},   {2, 3915, 3},   {3, 3914, 10}};
  for (const Slot& s : slots) EXPECT_EQ(GetBodyMarkSlot(s.layout, s.image), s.slot) << s.layout << "/" << s.image;

  EXPECT_TRUE(GetItemsBoundingRect(nullptr, 0).IsEmpty());
  const HBodyMarkItemRect items[] = {{100, 100, 0, 30}, {5, 5, 10, 10}, {20, 2, 4, 4}};
  // Items are x, y, width, height. The first has zero width and is skipped, or the bounds would
  // reach out to 100; the second spans 5 to 5 + 10 = 15 both ways.
  EXPECT_EQ(GetItemsBoundingRect(items, 2), HRect(5, 5, 15, 15));
  // The third item pulls the top up to 2 and the right edge out to 20 + 4 = 24; its bottom, 6,
  // stays inside 15.
  EXPECT_EQ(GetItemsBoundingRect(items, 3), HRect(5, 2, 24, 15));
}

}  // namespace
