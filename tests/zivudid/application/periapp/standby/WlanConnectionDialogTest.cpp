// The dialog shown while a wireless probe's network is joined: its seconds
// countdown follows the idle mails and the six-hundredth ends it with OK;
// the WLAN manager's notices and Cancel end it as each says.
#include <gtest/gtest.h>

#include <string>

#include "WidgetHarness.h"
#include "zivudid/application/periapp/HWlanConnectionDlg.h"
#include "zivudid/application/periapp/wlan/HWlanManager.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"

namespace {

class WlanConnectionDialog : public WidgetHarness {
 protected:
  static std::string CountdownText(HWlanConnectionDlg& d) {
    const char* t = d.Countdown()->GetText();
    return t ? t : "";
  }
};

TEST_F(WlanConnectionDialog, TheCountdownFollowsTheIdleMailsAndTheSixHundredthEndsItWithOk) {
  HWlanConnectionDlg dialog;
  EXPECT_EQ(dialog.GetX(), 392);
  EXPECT_EQ(dialog.GetY(), 286);
  EXPECT_EQ(dialog.GetWidth(), HWlanConnectionDlg::kWidth);
  EXPECT_EQ(dialog.GetHeight(), HWlanConnectionDlg::kHeight);
  EXPECT_EQ(CountdownText(dialog), "") << "nothing before the first idle mail";
  // Idle mails delivered so far -> the countdown's text; none ends it.
  const struct {
    int32_t delivered;
    const char* text;
  } steps[] = {{1, "5 s"}, {100, "5 s"}, {101, "4 s"}, {201, "3 s"}, {301, "2 s"},
               {401, "1 s"}, {501, "1 s"}, {599, "1 s"}};
  int32_t delivered = 0;
  for (const auto& s : steps) {
    Idle(1, s.delivered - delivered);
    delivered = s.delivered;
    EXPECT_EQ(CountdownText(dialog), s.text) << s.delivered;
    EXPECT_EQ(dialog.GetResult(), 0) << s.delivered;
  }
  Idle(1);
  EXPECT_EQ(dialog.GetResult(), DIALOG_OK_ID);
}

TEST_F(WlanConnectionDialog, TheManagersNoticesAndCancelEndItAsEachSays) {
  const struct {
    const char* name;
    intptr_t notice;  // -1: the Cancel button instead
    intptr_t result;
  } cases[] = {{"joined", WLAN_STATUS_CONNECTED, DIALOG_OK_ID},
               {"failed", WLAN_STATUS_FAILED, DIALOG_CANCEL_ID},
               {"adapter gone", WLAN_STATUS_ADAPTER_GONE, DIALOG_CANCEL_ID},
               {"Cancel", -1, DIALOG_CANCEL_ID}};
  bool first = true;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HWlanConnectionDlg dialog;
    Script({[&] {
      Idle(1);
      if (first) ExpectGolden("wlan_connection.png", dialog.GetRect());
      // A redisplay notice and a press elsewhere leave it open.
      App()->PublishMail(WLAN_STATUS_MAIL, 0, WLAN_STATUS_REDISPLAY);
      HChildMessage text{HWlanConnectionDlg::kTextId, WN_CLICK, 0, 0, 0};
      dialog.OnChildMail(text);
      EXPECT_EQ(dialog.GetResult(), 0);
      if (c.notice >= 0) {
        App()->PublishMail(WLAN_STATUS_MAIL, 0, c.notice);
      } else {
        HChildMessage click{HWlanConnectionDlg::kCancelId, WN_CLICK, 0, 0, 0};
        dialog.OnChildMail(click);
      }
    }});
    EXPECT_EQ(dialog.DoModal(), c.result);
    EXPECT_TRUE(ScriptDone());
    first = false;
  }
}

}  // namespace
