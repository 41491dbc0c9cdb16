// The overwrite question of the backup page's transfers: its four answers,
// kept between the runs of one dialog, and the two that answer for the
// rest of the batch.
#include <gtest/gtest.h>

#include "SetupFixture.h"
#include "zivudid/application/preset/keypresets/HFileOverwriteConfirmDlg.h"

namespace {

using OverwriteQuestion = SetupFixture;

TEST_F(OverwriteQuestion, TheDialogKeepsItsAnswerBetweenRuns) {
  HFileOverwriteConfirmDlg dialog(nullptr, -1, 0, 0);
  EXPECT_EQ(dialog.GetResult(), HFileOverwriteConfirmDlg::kYes);
  EXPECT_FALSE(dialog.AnswersAll());
  const struct {
    int32_t button;
    int16_t answer;
    bool all;
  } cases[] = {{HFileOverwriteConfirmDlg::kNoButton, HFileOverwriteConfirmDlg::kNo, false},
               {HFileOverwriteConfirmDlg::kYesButton, HFileOverwriteConfirmDlg::kYes, false},
               {HFileOverwriteConfirmDlg::kYesToAllButton, HFileOverwriteConfirmDlg::kYesToAll, true},
               {HFileOverwriteConfirmDlg::kNoToAllButton, HFileOverwriteConfirmDlg::kNoToAll, true}};
  for (const auto& c : cases) {
    HChildMessage click{c.button, WN_CLICK, 0, 0, 0};
    dialog.OnChildMail(click);
    EXPECT_EQ(dialog.GetResult(), c.answer) << c.button;
    EXPECT_EQ(dialog.AnswersAll(), c.all) << c.button;
  }
  // Another control's mail leaves the answer.
  HChildMessage other{HFileOverwriteConfirmDlg::kLabel, WN_CLICK, 0, 0, 0};
  dialog.OnChildMail(other);
  EXPECT_EQ(dialog.GetResult(), HFileOverwriteConfirmDlg::kNoToAll);
}

}  // namespace
