// The clock of the system tool bar and its date-and-time dialog on the
// headless desktop: the caption and the tip in the locale's formats, the
// width the caption needs, and what OK hands the system clock.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "WidgetHarness.h"
#include "src/kernel/HInterrupt.h"
#include "zivudid/application/Gui/HDateAndTimeModifyDialog.h"
#include "zivudid/application/Gui/HSysTimeFuncToolButton.h"
#include "zivudid/component/Maintenance/HLogSysStat.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/widgets/HDateEditCtrl.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"
#include "zivudid/framework/widgets/HSysToolBar.h"
#include "zivudid/framework/widgets/HTimeEdit.h"
#include "zivudid/framework/widgets/HWidgetToolkit.h"

namespace {

// The locale preset's format codes, with the queries it was asked.
class LocaleStub : public HObject {
 public:
  explicit LocaleStub(HObject* parent) : HObject(parent, 268) {}
  void OnMail(HMessage& r) override {
    queries.push_back({r.mailId, r.param});
    if (r.mailId == 23604) r.result = timeFormat;
    if (r.mailId == 51) r.result = dateFormat;
  }
  int32_t timeFormat = 0, dateFormat = 0;
  std::vector<std::pair<int32_t, uint16_t>> queries;
};

// The system clock object with the program's own mail handling; what it
// would write to the machine's clock is recorded instead.
class RecordingClock : public HSysTimer {
 public:
  explicit RecordingClock(HObject* parent) : HSysTimer(parent, 19) {}
  void OnSystemMail(intptr_t) override {}
  void RefreshClock() override {}
  void StartAlarm() override {}
  bool OnAlarm() override { return true; }
  void ReadClock() override {}
  void ApplyClock() override {}
  void ApplyDateTime() override { written.push_back(CurrentDateTime()); }
  std::vector<HDateTime> written;
};

HDateTime At(int32_t y, int32_t mo, int32_t d, int32_t h, int32_t mi, int32_t s) {
  return HDateTime(HDate::HDateYMD(y, mo, d), HTime::HTimeHMS(h, mi, s, 0));
}

class DateTimeTest : public WidgetHarness {
 protected:
  DateTimeTest() : locale(App()), clock(App()) {
    saved = CurrentDateTime();
    CurrentDateTime() = At(2024, 2, 29, 13, 5, 7);
  }
  ~DateTimeTest() override {
    delete bar;
    CurrentDateTime() = saved;
  }
  // The clock on the system tool bar, as the main view puts it there.
  HSysTimeFuncToolButton* MakeClock() {
    bar = CreateSystemToolBar(Screen()->GetTopmostLayer());
    bar->Show();
    AddSystemClock(App());
    Settle();
    return dynamic_cast<HSysTimeFuncToolButton*>(FindObjectById(SYSTIME_BUTTON_ID));
  }
  void Publish(const HDateTime& now) {
    App()->PublishMail(CLOCK_MAIL_TIME, 'A', reinterpret_cast<intptr_t>(&now));
  }
  void ChangeLocale(HSysTimeFuncToolButton* b, int32_t timeFormat, int32_t dateFormat) {
    locale.timeFormat = timeFormat;
    locale.dateFormat = dateFormat;
    App()->SendMail(b->GetObjectId(), SYSTIME_MAIL_LOCALE_CHANGED, 0, 0);
  }
  // The running dialog, a child of the system layer.
  HDateAndTimeModifyDialog* Dialog() {
    for (HGraphObject* g : static_cast<HGraphObject*>(SystemLayer())->GraphChildren())
      if (auto* d = dynamic_cast<HDateAndTimeModifyDialog*>(g)) return d;
    return nullptr;
  }
  // Presses and releases the clock; the steps run inside the dialog's loop.
  void ClickClock(HSysTimeFuncToolButton* b, std::vector<std::function<void()>> steps) {
    MovePointer(b->GetX() + b->GetWidth() / 2, b->GetY() + b->GetHeight() / 2);
    LeftDown();
    Script(std::move(steps));
    LeftUp();
  }
  void ClickOn(HWidget* w) { Click(w->GetX() + w->GetWidth() / 2, w->GetY() + w->GetHeight() / 2); }
  static std::string Tip(HSysTimeFuncToolButton* b) { return b->GetToolTipText() ? b->GetToolTipText() : ""; }
  int DialogsBuilt() const {
    int n = 0;
    for (const auto& q : locale.queries) n += q.first == 51 && q.second == 24;
    return n;
  }

  LocaleStub locale;
  RecordingClock clock;
  HSysToolBar* bar = nullptr;
  HDateTime saved;
};

TEST_F(DateTimeTest, TheCaptionFollowsTheTimeFormatAndTheTipTheDateFormat) {
  HSysTimeFuncToolButton* b = MakeClock();
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->GetParent(), bar);
  Publish(At(2024, 2, 29, 13, 5, 7));
  const struct {
    int32_t timeFormat, dateFormat;
    const char* caption;
    const char* tip;
  } cases[] = {
      {0, 0, "13:05", "2024-02-29"},    {2, 1, "01:05 PM", "02-29-2024"}, {4, 2, "01:05 PM", "29-02-2024"},
      {1, 0, "PM 01:05", "2024-02-29"}, {3, 0, "PM 01:05", "2024-02-29"},
      {9, 3, "PM 01:05", ""},  // an unknown time code keeps the pattern; two-digit years have no tip
  };
  for (const auto& c : cases) {
    ChangeLocale(b, c.timeFormat, c.dateFormat);
    EXPECT_EQ(std::string(b->GetText()), c.caption) << c.timeFormat;
    EXPECT_EQ(Tip(b), c.tip) << c.dateFormat;
  }
  // The end of a settings change reaches it as a broadcast too.
  locale.timeFormat = 0;
  App()->PostMail(MAIL_BROADCAST, SYSTIME_MAIL_LOCALE_CHANGED, 0, 0);
  Settle();
  EXPECT_EQ(std::string(b->GetText()), "13:05");
}

TEST_F(DateTimeTest, TheCaptionChangesWithTheMinuteAndTheTipWithTheDate) {
  HSysTimeFuncToolButton* b = MakeClock();
  ASSERT_NE(b, nullptr);
  const struct {
    HDateTime now;
    const char* caption;
    const char* tip;
  } steps[] = {
      {At(2024, 2, 29, 23, 59, 1), "23:59", "2024-02-29"},
      {At(2024, 2, 29, 23, 59, 58), "23:59", "2024-02-29"},
      {At(2024, 3, 1, 0, 0, 2), "00:00", "2024-03-01"},
      {At(2025, 3, 1, 0, 0, 3), "00:00", "2025-03-01"},  // a new date alone renews the tip
  };
  for (const auto& s : steps) {
    Publish(s.now);
    EXPECT_EQ(std::string(b->GetText()), s.caption);
    EXPECT_EQ(Tip(b), s.tip);
  }
}

TEST_F(DateTimeTest, TheButtonWidensInWholeStepsUntilTheWidestCaptionFits) {
  HSysTimeFuncToolButton* b = MakeClock();
  ASSERT_NE(b, nullptr);
  const int32_t sample = HWidget::TextWidth(b->GetFont(), " 00:00 AM ");
  ASSERT_GT(sample, 30);
  constexpr int32_t kMargin = 4;
  HLayoutInfoFile::Instance().SetValue("MUF_TOOLBUTTON_H_MARGIN", kMargin);
  const struct {
    int32_t base, width;
  } cases[] = {
      {sample, sample},                                  // fits as it is
      {sample - 1, 2 * (sample - 1) + kMargin},          // short by less than a step: one step
      {sample / 3, 3 * (sample / 3) + 2 * kMargin},      // two steps
  };
  for (const auto& c : cases) {
    HLayoutInfoFile::Instance().SetValue("MUF_SYSRES_TOOLBUTTON_WIDTH", c.base);
    ChangeLocale(b, 2, 0);
    EXPECT_EQ(b->GetWidth(), c.width) << c.base;
  }
}

TEST_F(DateTimeTest, OkSetsTheSystemClockAndMovesTheRunningTimeStartByTheChange) {
  const HDateTime start = At(2024, 2, 28, 8, 0, 0);
  const struct {
    bool clearDate;  // an unreadable date keeps today's
    HDate date;
    HTime time;
    HDateTime written;
    HDateTime newStart;
  } cases[] = {
      {false, HDate::HDateYMD(2024, 3, 2), HTime::HTimeHMS(10, 0, 7, 0), At(2024, 3, 2, 10, 0, 7),
       At(2024, 3, 1, 4, 55, 0)},
      {true, HDate::HDateYMD(2030, 1, 1), HTime::HTimeHMS(14, 5, 7, 0), At(2024, 2, 29, 14, 5, 7),
       At(2024, 2, 28, 9, 0, 0)},
  };
  HSysTimeFuncToolButton* b = MakeClock();
  ASSERT_NE(b, nullptr);
  locale.dateFormat = 2;
  for (const auto& c : cases) {
    CurrentDateTime() = At(2024, 2, 29, 13, 5, 7);
    HLogSysStat::SetStartTime(start);
    clock.written.clear();
    std::string hint;
    ClickClock(b, {[&] {
      HDateAndTimeModifyDialog* dialog = Dialog();
      ASSERT_NE(dialog, nullptr);
      hint = dialog->GetForm().dateHint->GetText();
      if (c.clearDate)
        dialog->GetDateEdit()->ClearDate();
      else
        dialog->GetDateEdit()->SetDate(c.date);
      dialog->GetTimeEdit()->SetTime(c.time);
      ClickOn(dialog->GetForm().ok);
    }});
    EXPECT_TRUE(ScriptDone());
    EXPECT_EQ(hint, "( dd/mm/yyyy )");
    ASSERT_EQ(clock.written.size(), 1u);
    EXPECT_EQ(clock.written[0], c.written);
    EXPECT_EQ(HLogSysStat::GetStartTime(), c.newStart);
  }
  EXPECT_EQ(HBaseDialog::GetModalCount(), 0);
}

TEST_F(DateTimeTest, CancelOrADisabledClockLeavesTheSystemClockAlone) {
  HSysTimeFuncToolButton* b = MakeClock();
  ASSERT_NE(b, nullptr);
  ClickClock(b, {[&] {
    ASSERT_NE(Dialog(), nullptr);
    ClickOn(Dialog()->GetForm().cancel);
  }});
  EXPECT_TRUE(ScriptDone());
  EXPECT_EQ(DialogsBuilt(), 1);
  b->SetEnabled(false);
  ClickOn(b);
  EXPECT_EQ(DialogsBuilt(), 1);
  EXPECT_TRUE(clock.written.empty());
}

TEST(DateTimeDialog, EachDateFormatHasItsHint) {
  const char* const hints[] = {"( yyyy/mm/dd )", "( mm/dd/yyyy )", "( dd/mm/yyyy )", "( yy/mm/dd )",
                               "( mm/dd/yy )",   "( dd/mm/yy )",   "",               ""};
  const int32_t codes[] = {0, 1, 2, 3, 4, 5, 6, -1};
  for (size_t i = 0; i < std::size(codes); ++i)
    EXPECT_EQ(std::string(HDateAndTimeModifyDialog::DateHint(codes[i])), hints[i]) << codes[i];
}

TEST(RunningTimeStart, ShiftsCarryAcrossMidnightInBothDirections) {
  const HDateTime saved = HLogSysStat::GetStartTime();
  const struct {
    HDateTime start;
    int32_t days, seconds;
    HDateTime shifted;
  } cases[] = {
      {At(2024, 2, 28, 23, 0, 0), 0, 7200, At(2024, 2, 29, 1, 0, 0)},
      {At(2024, 3, 1, 0, 30, 0), 0, -3600, At(2024, 2, 29, 23, 30, 0)},
      {At(2024, 3, 1, 12, 0, 0), -366, -1, At(2023, 3, 1, 11, 59, 59)},
      {HDateTime(), 5, 5, HDateTime()},  // never set: stays unset
  };
  for (const auto& c : cases) {
    HLogSysStat::SetStartTime(c.start);
    HLogSysStat::ShiftStartTime(c.days, c.seconds);
    EXPECT_EQ(HLogSysStat::GetStartTime(), c.shifted) << c.days << " " << c.seconds;
  }
  HLogSysStat::SetStartTime(saved);
}

}  // namespace
