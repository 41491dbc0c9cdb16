// The typed-value dialogs as the screen shows them, where the measurement
// opens them: heart rate with its edit, up-down and unit, and RAP with its
// ten already typed.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "WidgetHarness.h"
#include "zivudid/component/measure/calipers/HMeasInputDialogs.h"
#include "zivudid/framework/commontool/HTranslate.h"

namespace {

// With the shipped English texts of the marked keys ("HR#01" reads "HR").
class ValueDialogFrames : public WidgetHarness {
 protected:
  ValueDialogFrames() {
    std::ifstream table(std::string(HALCYRA_SOURCE_DIR) + "/tools/language_files/english.txt");
    for (std::string line; std::getline(table, line);) {
      const size_t tab = line.find('\t');
      if (line.empty() || line[0] == '#' || tab == std::string::npos) continue;
      m_pairs += line.substr(0, tab) + '\0' + line.substr(tab + 1) + '\0';
    }
    LoadDictionary(m_pairs.data(), static_cast<int64_t>(m_pairs.size()));
  }
  ~ValueDialogFrames() override { UnloadLanguage(); }

 private:
  std::string m_pairs;
};

TEST_F(ValueDialogFrames, TheHeartRateAndRapDialogsLookAsRecorded) {
  const HMeasInputDlgPlace hr = HMeasInputDlgPlace::ForKind(0);
  const HMeasInputDlgPlace rap = HMeasInputDlgPlace::ForKind(3);
  const struct {
    const char* golden;
    std::unique_ptr<HBaseDialog> dialog;
  } cases[] = {
      {"meas_input_hr.png", std::make_unique<HHRInputDlg>(nullptr, 0, hr.x, hr.y, hr.width, hr.height)},
      {"meas_input_rap.png", std::make_unique<HRAPInputDlg>(nullptr, 0, rap.x, rap.y, rap.width, rap.height)},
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
