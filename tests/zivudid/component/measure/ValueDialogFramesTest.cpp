// The typed-value dialogs as the screen shows them, where the measurement
// opens them: heart rate with its edit, up-down and unit, and RAP with its
// four pressures and the custom entry holding a pressure typed before.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "EnglishTexts.h"
#include "WidgetHarness.h"
#include "zivudid/component/measure/calipers/HMeasInputDialogs.h"
#include "zivudid/framework/commontool/HTranslate.h"

namespace {

// With the shipped English texts of the marked keys ("HR#01" reads "HR").
class ValueDialogFrames : public WidgetHarness {
 private:
  EnglishTexts m_texts;
};

TEST_F(ValueDialogFrames, TheHeartRateAndRapDialogsLookAsRecorded) {
  const HMeasInputDlgPlace hr = HMeasInputDlgPlace::Centred(HHRMenuInputDlg::kWidth, HHRMenuInputDlg::kHeight);
  const HMeasInputDlgPlace rap =
      HMeasInputDlgPlace::Centred(HRAPMenuInputDlg::kAskedWidth, HRAPMenuInputDlg::kAskedHeight);
  const struct {
    const char* golden;
    std::unique_ptr<HBaseDialog> dialog;
  } cases[] = {
      {"meas_input_hr.png", std::make_unique<HHRMenuInputDlg>(nullptr, 0, hr.x, hr.y, hr.width, hr.height)},
      {"meas_input_rap.png",
       std::make_unique<HRAPMenuInputDlg>(nullptr, rap.x, rap.y, rap.width, rap.height, 10)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.golden);
    HBaseDialog& dialog = *c.dialog;
    Script({[&] {
      ExpectGolden(c.golden, dialog.GetRect());
      dialog.OnCancel();
    }});
    dialog.DoModal();
    EXPECT_TRUE(ScriptDone());
  }
}

}  // namespace
