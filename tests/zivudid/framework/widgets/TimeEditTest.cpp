// The time edit on the headless desktop: the fields of each format, reading
// and writing 12- and 24-hour times, stepping with wrap-round by arrows and
// knob, and following a fake system clock until the time is set by hand.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "WidgetHarness.h"
#include "src/kernel/HInterrupt.h"
#include "src/kernel/HInputMails.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HEditText.h"
#include "zivudid/framework/widgets/HEditTextField.h"
#include "zivudid/framework/widgets/HTimeEdit.h"

namespace {

// The system clock object, answering the time of day it is set to.
class FakeClock : public HObject {
 public:
  explicit FakeClock(HObject* parent) : HObject(parent, 19) {}
  void OnMail(HMessage& r) override {
    if (r.mailId == CLOCK_MAIL_GET_TIME) r.result = ms;
  }
  void Set(int32_t h, int32_t m, int32_t s) { ms = ((h * 60 + m) * 60 + s) * 1000; }
  int32_t ms = 0;
};

class TimeEditTest : public WidgetHarness {
 protected:
  TimeEditTest() : clock(App()) { clock.Set(9, 15, 0); }
  HTimeEditCtrl* Make(int32_t format) {
    return new HTimeEditCtrl(Screen(), 0x7400 + format, 100, 100, 160, 24, format);
  }
  // Every field's text, separators included.
  static std::string Fields(HTimeEditCtrl* t) {
    std::string out;
    HTimeEditText* text = t->GetTimeText();
    for (int32_t i = 0; i < text->GetFieldCount(); ++i) out += text->GetField(i)->GetText() + "|";
    return out;
  }
  static std::vector<int32_t> Time(HTimeEditCtrl* t) {
    int32_t h, m, s;
    t->GetTime(h, m, s);
    return {h, m, s};
  }
  FakeClock clock;
};

TEST_F(TimeEditTest, EachFormatShowsAndReadsItsFields) {
  struct Case {
    int32_t format, h, m, s;
    const char* fields;
  };
  const Case cases[] = {
      {0, 0, 30, 0, "00|:|30|:|00|"},     {0, 23, 5, 9, "23|:|05|:|09|"},
      {2, 0, 30, 0, "12|:|30|:|00| |AM|"}, {2, 12, 30, 0, "12|:|30|:|00| |PM|"},
      {4, 13, 1, 2, "01|:|01|:|02| |PM|"}, {1, 11, 59, 59, "AM| |11|:|59|:|59|"},
      {3, 0, 0, 0, "AM| |12|:|00|:|00|"},
  };
  for (const Case& c : cases) {
    HTimeEditCtrl* t = Make(c.format);
    EXPECT_EQ(Time(t), (std::vector<int32_t>{9, 15, 0}));  // made at the clock's time
    t->SetTime(c.h, c.m, c.s);
    EXPECT_EQ(Fields(t), c.fields) << c.format;
    EXPECT_EQ(Time(t), (std::vector<int32_t>{c.h, c.m, c.s})) << c.format;
    int32_t ms = 0;
    EXPECT_TRUE(t->GetTimeMs(ms));
    EXPECT_EQ(ms, ((c.h * 60 + c.m) * 60 + c.s) * 1000);
    delete t;
  }
}

TEST_F(TimeEditTest, FieldsThatAreNotTwoDigitsReadAsMissing) {
  HTimeEditCtrl* t = Make(0);
  t->GetTimeText()->GetField(2)->SetText("7x");
  int32_t h, m, s, ms;
  EXPECT_FALSE(t->GetTime(h, m, s));
  EXPECT_FALSE(t->GetTimeMs(ms));
  t->GetTimeChecked(h, m, s);
  EXPECT_EQ((std::vector<int32_t>{h, m, s}), (std::vector<int32_t>{-1, -1, -1}));
  t->SetFormat(2);  // a missing part becomes 0
  EXPECT_EQ(Fields(t), "09|:|00|:|00| |AM|");
  delete t;
}

TEST_F(TimeEditTest, StepsWrapRoundAndAmPmMovesByTwelveHours) {
  HTimeEditCtrl* t24 = Make(0);
  HTimeEditCtrl* t12 = Make(2);
  for (HTimeEditCtrl* t : {t24, t12}) t->SetTime(23, 0, 0);
  t24->StepHour(1);
  t12->StepHour(1);
  EXPECT_EQ(Fields(t24), "00|:|00|:|00|");
  EXPECT_EQ(Fields(t12), "12|:|00|:|00| |AM|");
  t24->StepMinute(-1);
  EXPECT_EQ(Time(t24), (std::vector<int32_t>{0, 59, 0}));
  t24->StepSecond(-61);
  EXPECT_EQ(Time(t24), (std::vector<int32_t>{0, 59, 59}));
  t12->SetTime(9, 30, 0);
  t12->StepAmPm(2);
  EXPECT_EQ(Time(t12), (std::vector<int32_t>{9, 30, 0}));
  t12->StepAmPm(-1);
  EXPECT_EQ(Time(t12), (std::vector<int32_t>{21, 30, 0}));
  EXPECT_FALSE(t12->IsEditing());
  t12->StepField(t12->FieldIndex(t12->GetTimeText()->Format().AmPmField()), 1);
  EXPECT_EQ(Time(t12), (std::vector<int32_t>{9, 30, 0}));
  EXPECT_TRUE(t12->IsEditing());
  t24->SyncToClock();
  t24->StepField(1, 1);  // a separator: nothing, still following the clock
  EXPECT_FALSE(t24->IsEditing());
  EXPECT_EQ(Time(t24), (std::vector<int32_t>{9, 15, 0}));
  delete t24;
  delete t12;
}

TEST_F(TimeEditTest, TheKnobAndTheArrowsStepTheFocusedField) {
  HTimeEditCtrl* t = Make(1);
  // No field chosen yet: an arrow steps the first one, AM/PM here.
  HChildMessage press{t->GetUpArrow()->GetObjectId(), 7, 0, 0, 0};
  t->OnChildNotify(press);
  EXPECT_EQ(Time(t), (std::vector<int32_t>{21, 15, 0}));
  EXPECT_TRUE(t->IsEditing());

  t->SyncToClock();
  const int32_t minute = t->FieldIndex(t->GetTimeText()->Format().MinuteField());
  t->GetTimeText()->SetCurrentFieldAtEnd(minute);
  HMessage turn(nullptr, 0, INPUT_MAIL_KNOB_STEP, 2, 3);
  t->OnBroadcast(turn);
  EXPECT_EQ(Time(t), (std::vector<int32_t>{9, 18, 0}));
  EXPECT_TRUE(t->IsEditing());
  turn.param = 3;
  turn.data = 20;
  t->OnBroadcast(turn);
  EXPECT_EQ(Time(t), (std::vector<int32_t>{9, 58, 0}));  // minutes wrap without carrying
  HChildMessage touch{t->GetDownArrow()->GetObjectId(), 115, 0, 0, 0};
  t->OnChildNotify(touch);
  EXPECT_EQ(Time(t)[1], 57);
  delete t;
}

TEST_F(TimeEditTest, TheClockIsFollowedUntilTheTimeIsSetFarFromIt) {
  HTimeEditCtrl* t = Make(0);
  const auto tick = [&] { App()->PublishMail(CLOCK_MAIL_TIME, 0, 0); };
  t->SetTime(23, 59, 59);
  clock.Set(0, 0, 0);  // across midnight
  tick();
  EXPECT_EQ(Time(t), (std::vector<int32_t>{0, 0, 0}));
  clock.Set(0, 29, 59);  // 29:59 away
  tick();
  EXPECT_EQ(Time(t), (std::vector<int32_t>{0, 29, 59}));
  EXPECT_FALSE(t->IsEditing());
  t->SetTime(1, 0, 0);
  clock.Set(1, 30, 0);  // 30 minutes: set on purpose
  tick();
  EXPECT_EQ(Time(t), (std::vector<int32_t>{1, 0, 0}));
  EXPECT_TRUE(t->IsEditing());
  clock.Set(1, 0, 1);
  tick();
  EXPECT_EQ(Time(t), (std::vector<int32_t>{1, 0, 0}));
  t->SyncToClock();
  EXPECT_EQ(Time(t), (std::vector<int32_t>{1, 0, 1}));
  App()->PublishMail(TIME_EDIT_MAIL_FORMAT, 0, 2);
  EXPECT_EQ(Fields(t), "01|:|00|:|01| |AM|");
  delete t;
}

// Through the real input managers: the focus holds the knob, the keys and
// the knob step the current field, and losing the focus gives the knob back.
TEST_F(TimeEditTest, TheFocusedControlTakesKeysAndTheKnob) {
  HTimeEditCtrl* t = Make(0);
  auto* other = new HEditText(Screen(), 0x7410, 100, 200, 80, 20);
  HObject sender(nullptr, 0x7411);
  t->Show();
  t->SetFocus();
  Settle();
  t->GetTimeText()->SetCurrentFieldAtEnd(t->FieldIndex(t->GetTimeText()->Format().MinuteField()));
  const std::vector<std::pair<std::function<void()>, std::vector<int32_t>>> steps = {
      {[&] { Key(0x90); }, {9, 16, 0}},
      {[&] { Key(0x91); }, {9, 15, 0}},
      {[&] { Key(0x91); }, {9, 14, 0}},
      {[&] { sender.SendMail(11, INPUT_MAIL_KNOB_STEP, 2, 1); }, {9, 15, 0}},
      {[&] { sender.SendMail(11, INPUT_MAIL_KNOB_STEP, 3, 1); }, {9, 14, 0}},
  };
  for (size_t i = 0; i < steps.size(); ++i) {
    steps[i].first();
    Settle();
    EXPECT_EQ(Time(t), steps[i].second) << "step " << i;
  }
  other->SetFocus();
  Settle();
  sender.SendMail(11, INPUT_MAIL_KNOB_STEP, 2, 1);  // the knob went back with the focus
  Settle();
  EXPECT_EQ(Time(t), (std::vector<int32_t>{9, 14, 0}));
  delete other;
  delete t;
}

}  // namespace
