// The question a DICOM print of a selection with clips asks: both counts
// as plain numbers (also 0), the dialog at its layout's size in the
// middle of the screen; OK goes on with the stills, Cancel gives up.
#include <gtest/gtest.h>

#include <string>

#include "SetupFixture.h"
#include "zivudid/component/dicom/dicomapp/src/settings/HDcmPrtTaskErrorDlg.h"
#include "zivudid/framework/widgets/HWidget.h"

namespace {

class PrintTaskDialog : public SetupFixture {
 protected:
  static std::string TextOf(HObject* dialog, int32_t id) {
    auto* w = dynamic_cast<HWidget*>(Descendant(dialog, id));
    return w && w->GetText() ? w->GetText() : "<none>";
  }
};

TEST_F(PrintTaskDialog, ShowsBothCountsAndGoesOnOnlyWithOk) {
  struct Case {
    int32_t singles, clips, button;
    bool goesOn;
  } cases[] = {{12, 1, HDcmPrtTaskErrorDlg::kOkId, true}, {0, 3, HDcmPrtTaskErrorDlg::kCancelId, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.singles);
    WhenShown<HDcmPrtTaskErrorDlg>([&](HDcmPrtTaskErrorDlg* d) {
      EXPECT_EQ(d->GetWidth(), HDcmPrtTaskErrorDlg::kWidth);
      EXPECT_EQ(d->GetHeight(), HDcmPrtTaskErrorDlg::kHeight);
      EXPECT_EQ(d->GetX(), (1368 - HDcmPrtTaskErrorDlg::kWidth) / 2);
      EXPECT_EQ(d->GetY(), (768 - HDcmPrtTaskErrorDlg::kHeight) / 2);
      EXPECT_EQ(TextOf(d, HDcmPrtTaskErrorDlg::kSingleCountId), std::to_string(c.singles));
      EXPECT_EQ(TextOf(d, HDcmPrtTaskErrorDlg::kMultiCountId), std::to_string(c.clips));
      if (c.goesOn) ExpectGolden("print_task_confirm.png", d->GetRect());
      ClickCentre(dynamic_cast<HGraphObject*>(Descendant(d, c.button)));
    });
    EXPECT_EQ(ConfirmSingleFramePrint(c.singles, c.clips), c.goesOn);
    EXPECT_TRUE(ScriptDone());
  }
}

}  // namespace
