// The standby dialog on the screen: centred with its two buttons, run
// modally, "Shutdown" ends it with its code and presses the power key for
// the power switch, "Cancel" only ends it.
#include <gtest/gtest.h>

#include "WidgetHarness.h"
#include "zivudid/application/periapp/HStandbyDlg.h"

namespace {

class PowerKey : public HObject {
 public:
  explicit PowerKey(HObject* parent) : HObject(parent, 351) {}
  void OnMail(HMessage& r) override { presses += r.mailId == 77; }
  int presses = 0;
};

class StandbyDialog : public WidgetHarness {
 protected:
  // The dialog the modal loop runs, found on the system layer.
  HStandbyDlg* Shown() {
    HStandbyDlg* found = nullptr;
    SystemLayer()->ForEachChild(
        [](HObject* child, intptr_t out) {
          if (auto* d = dynamic_cast<HStandbyDlg*>(child)) *reinterpret_cast<HStandbyDlg**>(out) = d;
        },
        reinterpret_cast<intptr_t>(&found));
    return found;
  }
};

TEST_F(StandbyDialog, ShutdownEndsItAndPressesThePowerKeyCancelOnlyEndsIt) {
  PowerKey power(App());
  struct Case {
    int32_t button;
    int presses;
  } cases[] = {{STANDBY_SHUTDOWN, 1}, {STANDBY_CANCEL, 0}};
  for (const Case& c : cases) {
    power.presses = 0;
    HStandbyDlg dialog;
    EXPECT_EQ(dialog.GetWidth(), HStandbyDlg::kWidth);
    EXPECT_EQ(dialog.GetHeight(), HStandbyDlg::kHeight);
    EXPECT_EQ(dialog.GetX(), (1368 - HStandbyDlg::kWidth) / 2);
    EXPECT_EQ(dialog.GetY(), (768 - HStandbyDlg::kHeight) / 2);
    Script({[&] {
      HStandbyDlg* shown = Shown();
      ASSERT_EQ(shown, &dialog);
      HChildMessage click{c.button, WN_CLICK, 0, 0, 0};
      shown->OnChildMail(click);
    }});
    EXPECT_EQ(dialog.DoModal(), c.button);
    EXPECT_TRUE(ScriptDone());
    EXPECT_EQ(power.presses, c.presses) << c.button;
  }
}

}  // namespace
