// The heart-rate mark: the red heart while ECG scanning is on, the rate
// beside it when the preset asks for it, frozen it keeps what it shows, the
// state a saved image asks for and a loaded one gives back; it follows the
// changes of the ECG link, the monitor and the display modes as they reach
// it in a change set, and is on the screen only while it shows something.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "WidgetHarness.h"
#include "src/kernel/HPowerIds.h"
#include "zivudid/application/UltraSys/SysCtrl/HChangeObserver.h"
#include "zivudid/application/UltraSys/SysCtrl/HIdentifiableVariant.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/component/imaging/dispmode/HDispModeIds.h"
#include "zivudid/component/imaging/views/HHeartRateMark.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/framework/simulator/HBitPattern.h"

namespace {

// The ECG switch (3669) and the image-preset proxy (3563) as the mark asks
// them: the switch's value, the preset's heart-rate item.
class Answers : public HObject {
 public:
  Answers(int32_t id, int32_t mail) : HObject(nullptr, id), m_mail(mail) {}
  void OnMail(HMessage& r) override {
    if (r.mailId == m_mail) r.result = answer;
  }
  intptr_t answer = 0;

 private:
  int32_t m_mail;
};

class HeartRateMarkTest : public WidgetHarness {
 protected:
  HeartRateMarkTest() { mark = new HHeartRateMark(SystemLayer(), kX, kY, 68, 20); }
  ~HeartRateMarkTest() override { delete mark; }
  // A change as it reaches the mark in a set.
  void Change(int32_t objectId, int32_t messageId, intptr_t data) {
    HChangeSet set;
    const HIdentifiableVariant change(objectId, messageId, 0, data);
    set[change.GetChangeId()] = change;
    HObject sender;
    sender.SendMail(HHeartRateMark::kObjectId, CHANGE_SET_MAIL, 0, reinterpret_cast<intptr_t>(&set));
  }
  void Ecg(bool on) {
    ecgSwitch.answer = on;
    Change(DispModeIds::kEcgTransmitter, HHeartRateMark::kEcgSwitchChange, on);
  }
  void Rate(int32_t bpm) {
    Change(PHYSIO_FUNC_MONITOR_ID, HHeartRateMark::kRateValidChange, bpm > 0);
    Change(PHYSIO_FUNC_MONITOR_ID, HHeartRateMark::kRateChange, bpm);
  }
  void Frozen(bool on) { Change(DISP_MODE_CONTEXT_ID, HHeartRateMark::kFrozenChange, on); }
  intptr_t State() {
    HObject asker;
    return asker.SendMail(HHeartRateMark::kObjectId, HHeartRateMark::kStateMail, 0, 0);
  }
  std::string Text() const { return mark->GetRateText() ? mark->GetRateText()->GetText() : std::string("-"); }
  bool TextShown() const { return mark->GetRateText() && mark->GetRateText()->IsShown(); }

  static constexpr int32_t kX = 732, kY = 28;
  Answers ecgSwitch{ECG_SWITCH_ID, ECG_MAIL_SWITCH};
  Answers preset{IMG_PRESET_PROXY_ID, 31152};
  HHeartRateMark* mark;
};

TEST_F(HeartRateMarkTest, TheHeartComesWithEcgAndTheRateWhenThePresetAsksForIt) {
  EXPECT_EQ(State(), 0);
  EXPECT_FALSE(mark->IsShown()) << "nothing to show, nothing on the screen";

  Ecg(true);
  ASSERT_NE(mark->GetHeart(), nullptr);
  EXPECT_TRUE(mark->IsShown());
  EXPECT_EQ(mark->GetRateText(), nullptr) << "no rate known yet";
  // The heart's 57 points, red, 7 rows below the mark's top.
  const std::vector<uint32_t> shown = Capture(HRect(kX, kY, kX + 16, kY + 23));
  const std::vector<std::pair<int32_t, int32_t>> runs[] = {{{1, 3}, {6, 8}}, {{1, 8}}, {{0, 9}}, {{1, 8}}, {{1, 8}},
                                                           {{2, 7}}, {{3, 7}}, {{3, 6}}, {{4, 5}}, {}};
  int32_t red = 0;
  for (int32_t row = 0; row < 10; ++row)
    for (int32_t x = 0; x < 12; ++x) {
      bool in = false;
      for (const auto& [from, to] : runs[row]) in = in || (x >= from && x <= to);
      const bool isRed = (shown[static_cast<size_t>(row + 7) * 16 + x] & 0xFFFFFF) == HHeartRateMark::kHeartColour;
      EXPECT_EQ(isRed, in) << "row " << row << " column " << x;
      red += isRed;
    }
  EXPECT_EQ(red, 57);
  EXPECT_EQ(State(), 0x10000);

  // A known rate without the preset's item: the heart alone.
  Rate(72);
  EXPECT_EQ(mark->GetRateText(), nullptr);
  preset.answer = 1;
  Rate(7);
  EXPECT_EQ(Text(), "  7 bpm") << "padded to three characters";
  EXPECT_TRUE(TextShown());
  Rate(72);
  EXPECT_EQ(Text(), " 72 bpm");
  EXPECT_EQ(State(), 0x10000 + 72);

  // ECG off takes both away, and the mark off the screen.
  Ecg(false);
  EXPECT_EQ(mark->GetHeart(), nullptr);
  EXPECT_EQ(mark->GetRateText(), nullptr);
  EXPECT_FALSE(mark->IsShown());
  EXPECT_EQ(State(), 0);
}

TEST_F(HeartRateMarkTest, FrozenItKeepsWhatItShowsAndTheEndOfTheFreezeShowsTheNews) {
  preset.answer = 1;
  Ecg(true);
  Rate(60);
  ASSERT_EQ(Text(), " 60 bpm");
  Frozen(true);
  Rate(90);
  Ecg(false);
  EXPECT_NE(mark->GetHeart(), nullptr) << "frozen, the heart stays";
  EXPECT_EQ(Text(), " 60 bpm");
  EXPECT_EQ(mark->GetHeartRate(), 90) << "the value is kept";
  ecgSwitch.answer = 1;
  Frozen(false);
  EXPECT_EQ(Text(), " 90 bpm");
}

// What a loaded image gives back: parameter the heart, data the rate.
TEST_F(HeartRateMarkTest, ARestoredStateShowsWhatTheSavedImageHad) {
  struct Row {
    uint16_t heart;
    intptr_t rate;
    bool heartShown;
    std::string text;
    bool textShown;
    intptr_t state;
  };
  const Row rows[] = {{1, 72, true, " 72 bpm", true, 0x10000 + 72},
                      {0, 88, false, " 88 bpm", true, 88},
                      {1, 0, true, "-", false, 0x10000},
                      {0, -5, false, "-", false, 0}};
  HObject sender;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.rate);
    sender.SendMail(HHeartRateMark::kObjectId, HHeartRateMark::kRestoreMail, r.heart, r.rate);
    EXPECT_EQ(mark->GetHeart() != nullptr, r.heartShown);
    EXPECT_EQ(Text(), r.text);
    EXPECT_EQ(TextShown(), r.textShown);
    EXPECT_EQ(State(), r.state);
  }
  // A rate text made while the rate is 0 exists but is hidden.
  preset.answer = 1;
  ecgSwitch.answer = 1;
  Change(PHYSIO_FUNC_MONITOR_ID, HHeartRateMark::kRateChange, 0);
  Change(PHYSIO_FUNC_MONITOR_ID, HHeartRateMark::kRateValidChange, 1);
  ASSERT_NE(mark->GetRateText(), nullptr);
  EXPECT_FALSE(mark->GetRateText()->IsShown());
  EXPECT_EQ(State(), 0x10000);
}

}  // namespace
