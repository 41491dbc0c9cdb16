// The contrast stopwatch's view: shown while its controller says the
// stopwatch runs, with the start's clock time and the minutes and seconds
// since, as the controller tells them.
#include <gtest/gtest.h>

#include "WidgetHarness.h"
#include "zivudid/component/imaging/image/HContrastTimerCtrl.h"
#include "zivudid/component/imaging/views/HContrastTimerView.h"

namespace {

// Both formats drop part seconds, so 59999 ms is still 59 seconds, and negative times count as 0.
// Elapsed minutes do not roll over into hours: 3605000 ms reads 60:05, while the clock form reads
// 01:00:05.
TEST(ContrastTimerView, TheTextsAreTheStartsClockAndTheMinutesSince) {
  struct Case {
    int32_t ms;
    const char* elapsed;
    const char* clock;
  };
  const Case cases[] = {{0, "00:00", "00:00:00"},
                        {59999, "00:59", "00:00:59"},
                        {61000, "01:01", "00:01:01"},
                        {3600000 + 5000, "60:05", "01:00:05"},
                        {-5, "00:00", "00:00:00"}};
  for (const Case& c : cases) {
    char text[16];
    HContrastTimerView::FormatElapsed(c.ms, text);
    EXPECT_STREQ(text, c.elapsed) << c.ms;
    HContrastTimerView::FormatClock(c.ms, text);
    EXPECT_STREQ(text, c.clock) << c.ms;
  }
}

class ContrastTimerViewOnScreen : public WidgetHarness {};

// Every mail goes to the view's fixed object id, as from its controller. For the time mail the
// param selects the meaning of data: 0 carries a pointer to the start record, 2 the elapsed
// milliseconds, so 75500 reads 01:15. The reset mail clears the elapsed text while the view stays
// up, and only the running mail shows or hides it.
TEST_F(ContrastTimerViewOnScreen, ItShowsWhatItsControllerTellsItWhileTheStopwatchRuns) {
  HObject sender{nullptr, HObject::AutoId{}};
  HContrastTimerView& view = *new HContrastTimerView(SystemLayer(), 881, 376, 961);
  EXPECT_FALSE(view.IsShown());
  EXPECT_EQ(view.GetRect().right - view.GetRect().left, 961 - 881 + HContrastTimerView::kLabelWidth);
  const auto send = [&](int32_t mail, uint16_t param, intptr_t data) {
    sender.SendMail(HContrastTimerView::kObjectId, mail, param, data);
  };
  // The second value is the clock time in milliseconds since midnight: 32400000 + 1800000 gives
  // 09:30:00.
  HContrastTimerStart start{2461000, 9 * 3600000 + 30 * 60000};
  send(HContrastTimerCtrl::kViewTimeMail, 0, reinterpret_cast<intptr_t>(&start));
  send(HContrastTimerCtrl::kViewTimeMail, 2, 0);
  send(HContrastTimerCtrl::kViewRunningMail, 0, 1);
  EXPECT_TRUE(view.IsShown());
  EXPECT_STREQ(view.GetStartText(), "09:30:00");
  send(HContrastTimerCtrl::kViewTimeMail, 2, 75500);
  EXPECT_STREQ(view.GetElapsedText(), "01:15");
  send(HContrastTimerCtrl::kViewResetMail, 1, 0);
  EXPECT_STREQ(view.GetElapsedText(), "00:00");
  send(HContrastTimerCtrl::kViewRunningMail, 0, 0);
  EXPECT_FALSE(view.IsShown());
  delete &view;
}

}  // namespace
