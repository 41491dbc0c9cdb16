// Which of the Patient List's ten exam buttons can be pressed: by how many
// rows are chosen, whether the machine's own archive is shown, whether the
// exam running on the machine is among them, and what the archive answers.
#include <gtest/gtest.h>

#include <string>

#include "zivudid/application/patient/HAmbreloDialog.h"

namespace {

// The enabled buttons, by name, in the table's order.
std::string Enabled(const HExamButtonFacts& facts) {
  const struct {
    int32_t id;
    const char* name;
  } kNames[] = {{HAmbreloDialog::kInfoId, "Info"},         {HAmbreloDialog::kDeleteId, "Delete"},
                {HAmbreloDialog::kReportButtonId, "Report"}, {HAmbreloDialog::kSelectAllId, "SelectAll"},
                {HAmbreloDialog::kBackupId, "Backup"},     {HAmbreloDialog::kRestoreId, "Restore"},
                {HAmbreloDialog::kNewExamId, "NewExam"},   {HAmbreloDialog::kReviewId, "Review"},
                {HAmbreloDialog::kActivateId, "Activate"}, {HAmbreloDialog::kContinueId, "Continue"}};
  std::string out;
  const std::vector<HButtonState> states = ExamButtonStates(facts);
  EXPECT_EQ(states.size(), std::size(kNames));
  for (const HButtonState& s : states)
    for (const auto& n : kNames)
      if (n.id == s.id && s.enabled) out += std::string(out.empty() ? "" : " ") + n.name;
  return out;
}

TEST(ExamButtons, EachButtonFollowsItsRule) {
  struct Case {
    const char* what;
    HExamButtonFacts facts;
    const char* enabled;
  };
  // selected, rows, system, active selected, active ID selected, can delete, activate, continue
  const Case cases[] = {
      {"no rows", {0, 0, true, false, false, false, false, false}, ""},
      {"rows, none chosen", {0, 3, true, false, false, false, false, false}, "SelectAll"},
      {"one ended exam of the machine",
       {1, 3, true, false, false, true, true, false},
       "Info Delete Report SelectAll Backup NewExam Review Activate"},
      {"one paused exam of the machine",
       {1, 3, true, false, false, true, false, true},
       "Info Delete Report SelectAll Backup NewExam Review Continue"},
      {"two chosen", {2, 3, true, false, false, true, false, false}, "Delete SelectAll Backup Review"},
      {"the running exam chosen: no backup, no activation",
       {1, 3, true, true, true, false, true, false},
       "Info Report SelectAll NewExam Review"},
      {"another drive: restore, no new exam",
       {1, 3, false, false, false, true, false, false},
       "Info Delete Report SelectAll Backup Restore Review"},
      {"another drive holding the running exam's copy: no restore",
       {1, 3, false, true, true, true, false, false},
       "Info Delete Report SelectAll Backup Review"},
  };
  for (const Case& c : cases) EXPECT_EQ(Enabled(c.facts), c.enabled) << c.what;
}

}  // namespace
