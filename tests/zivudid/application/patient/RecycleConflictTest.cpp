// "Restore Items Confirm" on the headless desktop: the buttons each kind of
// conflict offers, what each answers, the all-box only for an exam that
// exists, the two patients compared when they differ, and a dialog closed
// without an answer stopping the restore.
#include <gtest/gtest.h>

#include <string>

#include "RecycleClashSample.h"
#include "WidgetHarness.h"
#include "zivudid/application/patient/HPatientRecycleDlg.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HCheckBox.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"

namespace {

// Builds conflict dialogs directly from one sample clash and checks what they offer and answer,
// without running a restore. The fixture turns a dialog's visible buttons into one string and
// sends clicks straight to its child-mail handler. One test goes through the four conflict kinds,
// first unanswered and then with a button pressed. The other compares two kinds for the all-box,
// the patient comparison and the button explanation.
class RecycleConflict : public WidgetHarness {
 protected:
  static HRecycleConflictInfo Info() { return SampleRecycleClash(); }
  // Joins the captions of the visible buttons with spaces, in the order of the ids below and not
  // by screen position. The expected strings depend on that order: for an existing exam Yes, No
  // and Continue drop out, which leaves "Overwrite Leave Coalition Cancel".
  static std::string Offered(HRecycleConflictDialog& d) {
    std::string out;
    for (int32_t id : {HRecycleConflictDialog::kOverwriteId, HRecycleConflictDialog::kLeaveId,
                       HRecycleConflictDialog::kYesId, HRecycleConflictDialog::kCoalitionId,
                       HRecycleConflictDialog::kNoId, HRecycleConflictDialog::kContinueId,
                       HRecycleConflictDialog::kCancelId}) {
      HButton* b = d.GetButton(id);
      // Visibility and the button's own enabled flag must agree, so a button that is hidden but
      // still enabled fails here even though the string would look right.
      EXPECT_EQ(b->GetVisibleFlag(), b->IsOwnEnabled()) << id;
      if (b->GetVisibleFlag()) out += std::string(out.empty() ? "" : " ") + b->GetText();
    }
    return out;
  }
  static void Press(HRecycleConflictDialog& d, int32_t id) {
    // The click goes to the dialog and not through the button, so it arrives even when that button
    // is hidden. The dialog itself has to ignore it, which the last row of the press table relies
    // on.
    HChildMessage click{id, WN_CLICK, 0, 0, 0};
    d.OnChildMail(click);
  }
};

TEST_F(RecycleConflict, EachKindOffersItsButtonsAndEachButtonItsAnswer) {
  const struct {
    int32_t kind;
    const char* offered;
    bool allBox;
    const char* itemName;
  } kinds[] = {
      {HRecycleArchives::kExamExists, "Overwrite Leave Coalition Cancel", true, "VET-0001"},
      {HRecycleArchives::kOpenExam, "Continue Cancel", false, "VET-0001"},
      {HRecycleArchives::kPatientDiffers, "Yes#01 No#01 Cancel", false, "VET-0001"},
      {HRecycleArchives::kNoTarget, "Continue Cancel", false, "IMG00.SFR"},
  };
  for (const auto& k : kinds) {
    HRecycleConflictDialog d(k.kind, Info());
    EXPECT_EQ(Offered(d), k.offered) << k.kind;
    EXPECT_EQ(d.IsSameForAll(), false) << k.kind;
    EXPECT_STREQ(d.GetLabel(HRecycleConflictDialog::kPromptId)->GetText(), HRecycleConflictDialog::PromptOf(k.kind));
    // The item named is the patient ID for three kinds, but the file name when there is no target.
    EXPECT_STREQ(d.GetLabel(0x800D)->GetText(), k.itemName) << k.kind;
    EXPECT_EQ(d.GetStrategy(), HRecycleArchives::kAnswerStop) << "closed unanswered: the restore stops";
  }
  // Kind 2 keeps its full-width punctuation.
  EXPECT_EQ(std::string(HRecycleConflictDialog::PromptOf(HRecycleArchives::kPatientDiffers)),
            "This patient has existed, but basic info is not match, restore exam?");

  // Leave for an existing exam and No for a different patient are separate buttons that must give
  // the same answer, kAnswerLeave.
  const struct {
    int32_t kind, button, strategy;
  } presses[] = {
      {HRecycleArchives::kExamExists, HRecycleConflictDialog::kOverwriteId, HRecycleArchives::kAnswerReplace},
      {HRecycleArchives::kExamExists, HRecycleConflictDialog::kLeaveId, HRecycleArchives::kAnswerLeave},
      {HRecycleArchives::kExamExists, HRecycleConflictDialog::kCoalitionId, HRecycleArchives::kAnswerMerge},
      {HRecycleArchives::kPatientDiffers, HRecycleConflictDialog::kYesId, HRecycleArchives::kAnswerRestore},
      {HRecycleArchives::kPatientDiffers, HRecycleConflictDialog::kNoId, HRecycleArchives::kAnswerLeave},
      {HRecycleArchives::kNoTarget, HRecycleConflictDialog::kContinueId, HRecycleArchives::kAnswerContinue},
      {HRecycleArchives::kNoTarget, HRecycleConflictDialog::kCancelId, HRecycleArchives::kAnswerStop},
      // A hidden button answers nothing.
      {HRecycleArchives::kOpenExam, HRecycleConflictDialog::kOverwriteId, HRecycleArchives::kAnswerStop},
  };
  for (const auto& p : presses) {
    // A new dialog for each press keeps an earlier answer from passing for this one.
    HRecycleConflictDialog d(p.kind, Info());
    Press(d, p.button);
    EXPECT_EQ(d.GetStrategy(), p.strategy) << p.kind << " " << p.button;
  }
}

TEST_F(RecycleConflict, OnlyAnExistingExamsAnswerHoldsForAllAndOnlyADifferentPatientIsCompared) {
  HRecycleConflictDialog exists(HRecycleArchives::kExamExists, Info());
  auto* all = dynamic_cast<HCheckBox*>(exists.FindChildById(HRecycleConflictDialog::kSameForAllId));
  ASSERT_NE(all, nullptr);
  all->SetCheck(true);
  EXPECT_TRUE(exists.IsSameForAll());
  EXPECT_FALSE(dynamic_cast<HWidget*>(exists.FindChildById(HRecycleConflictDialog::kCompareId))->IsOwnEnabled());
  EXPECT_EQ(exists.GetLabel(0x8025), nullptr) << "no comparison filled";

  HRecycleConflictDialog differs(HRecycleArchives::kPatientDiffers, Info());
  // The box is ticked here too, yet the answer must stay false: the conflict kind counts as well
  // as the tick.
  dynamic_cast<HCheckBox*>(differs.FindChildById(HRecycleConflictDialog::kSameForAllId))->SetCheck(true);
  EXPECT_FALSE(differs.IsSameForAll());
  EXPECT_TRUE(dynamic_cast<HWidget*>(differs.FindChildById(HRecycleConflictDialog::kCompareId))->IsOwnEnabled());
  // The bin's animal on the left, the list's on the right; no birth, no date.
  EXPECT_STREQ(differs.GetLabel(0x8024)->GetText(), "Rex");
  // The sample packs the birth date as year << 16 | month << 8 | day, so 2020, 4 and 2 must come
  // out with month and day padded to two digits.
  EXPECT_STREQ(differs.GetLabel(0x8022)->GetText(), "2020-04-02");
  EXPECT_STREQ(differs.GetLabel(0x801C)->GetText(), "Rexy");
  // The list's patient has birth 0, which must show as empty text and not as a date made of zeros.
  EXPECT_STREQ(differs.GetLabel(0x801B)->GetText(), "");
  // The pointer over a button explains it; over the dialog, nothing.
  HChildMessage over{HRecycleConflictDialog::kYesId, WN_POINTER_ENTERED, 0, 0, 0};
  // The explanation follows the id in the message, so no real pointer movement is needed.
  differs.OnChildMail(over);
  EXPECT_STREQ(differs.GetLabel(HRecycleConflictDialog::kExplainId)->GetText(), "Restore the exam to this patient");
}

}  // namespace
