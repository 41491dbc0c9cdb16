// The reason a cancelled exam's step gives: the dialog offers the DICOM
// discontinuation reasons, the first chosen at the start, and answers the
// chosen one's code and text when OK is clicked.
#include <gtest/gtest.h>

#include "SetupFixture.h"
#include "zivudid/component/dicom/dicomapp/src/mpps/HDiscontinuationReasonDialog.h"
#include "zivudid/framework/widgets/HComboBox.h"

namespace {

using ReasonDialog = SetupFixture;

TEST_F(ReasonDialog, TheChosenReasonsCodeAndTextAreAnswered) {
  std::string code, meaning;
  WhenShown<HDiscontinuationReasonDialog>([&](HDiscontinuationReasonDialog* d) {
    EXPECT_EQ(d->Reasons()->GetCount(), HDiscontinuationReasonDialog::kReasonCount);
    EXPECT_STREQ(d->GetReasonCode(), "110500");
    ExpectGolden("discontinuation_reason.png", d->GetRect());
    d->Reasons()->SetCurSel(HDiscontinuationReasonDialog::kReasonCount - 1);
    ClickCentre(dynamic_cast<HGraphObject*>(Descendant(d, HDiscontinuationReasonDialog::kOkId)));
  });
  EXPECT_TRUE(AskDiscontinuationReason(code, meaning));
  EXPECT_TRUE(ScriptDone());
  EXPECT_EQ(code, "110524");
  EXPECT_EQ(meaning, "Media Failure");
}

}  // namespace
