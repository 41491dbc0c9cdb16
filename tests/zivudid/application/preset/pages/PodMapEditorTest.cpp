#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "PagesFixture.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/application/preset/HExamPodMapDlgEx.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/framework/widgets/HListItem.h"
#include "zivudid/framework/widgets/HListView.h"

namespace {

class PodMapEditor : public PagesFixture {
 protected:
  PodMapEditor() {
    Start();
    // Every exam map holds both probes at their first pattern; exam mode 2
    // gives probe 5 its second one.
    Mail(EXAM_MODE_MANAGER_ID, MAIL_POD_SET, 2, (5 << 16) | 7);
  }
  intptr_t PatternOf(uint16_t examMode, int32_t probe) {
    return Mail(EXAM_MODE_MANAGER_ID, EXAM_MAIL_POD_GET, examMode, probe);
  }
  static std::vector<std::pair<intptr_t, std::string>> Rows(HExamPodMapDlgEx& d) {
    std::vector<std::pair<intptr_t, std::string>> rows;
    for (int32_t i = 0; i < d.GetList()->GetItemCount(); ++i)
      rows.push_back({d.GetList()->GetItem(i)->GetUserData(), d.GetList()->GetItemText(1, i)});
    return rows;
  }
  static void Choose(HExamPodMapDlgEx& d, int32_t row, const char* pattern) {
    d.GetList()->GetItem(row)->GetCell(1)->SetText(pattern);
  }
  void SelectProbe(HExamPodMapDlgEx& d, int16_t index) {
    d.GetProbeBox()->SelectAndNotify(index);
    Settle();
  }
};

TEST_F(PodMapEditor, ListsTheListedExamModesOfTheProbeWithItsPatternNames) {
  HExamPodMapDlgEx d(nullptr);
  EXPECT_EQ(d.GetCurrentProbe(), 5);
  const std::vector<std::pair<intptr_t, std::string>> expected = {
      {0, "Pattern 0"},  {1, "Pattern 0"},  {2, "Pattern 7"},  {4, "Pattern 0"},
      {6, "Pattern 0"},  {10, "Pattern 0"}, {11, "Pattern 0"}, {16, "Pattern 0"},
      {18, "Pattern 0"}, {23, "Pattern 0"}, {24, "Pattern 0"}, {33, "Pattern 0"}};
  EXPECT_EQ(Rows(d), expected);
  // The combo cell offers exactly the probe's patterns, in its order.
  auto* cell = static_cast<HComboBoxListColumn*>(d.GetList()->GetItem(0)->GetCell(1));
  cell->BeginEdit(0, 0, 200, 24, nullptr);
  ASSERT_NE(cell->GetEditor(), nullptr);
  std::vector<std::string> options;
  for (int16_t i = 0; i < cell->GetEditor()->GetCount(); ++i) options.push_back(cell->GetEditor()->GetItemText(i));
  EXPECT_EQ(options, (std::vector<std::string>{"Pattern 3", "Pattern 0", "Pattern 7"}));
  cell->EndEdit();
  EXPECT_EQ(d.FindPodByName("Pattern 99"), 99);
  EXPECT_EQ(d.FindPodByName(""), 0xFFFF);
  EXPECT_EQ(d.FindPodByName("Pattern"), 0xFFFF);
  SelectProbe(d, 1);
  EXPECT_EQ(d.GetCurrentProbe(), 9);
  ASSERT_EQ(d.GetList()->GetItemCount(), 12);
  EXPECT_EQ(Rows(d)[0].second, "Pattern 0");
}

TEST_F(PodMapEditor, OkStoresEveryEditAndTheEditsSurviveARestartWhileCancelStoresNothing) {
  {
    HExamPodMapDlgEx d(nullptr);
    Choose(d, 0, "Pattern 7");  // exam 0, probe 5
    Script({[&] { d.OnCancel(); }});
    EXPECT_EQ(d.DoModal(), DIALOG_CANCEL);
  }
  EXPECT_EQ(PatternOf(0, 5), 0);
  {
    HExamPodMapDlgEx d(nullptr);
    Choose(d, 0, "Pattern 7");
    SelectProbe(d, 1);  // switching collects the rows of probe 5
    Choose(d, 3, "Pattern 2");  // exam 4, probe 9
    Script({[&] {
      HWidget* ok = static_cast<HWidget*>(d.FindChildById(POD_DLG_OK));
      Click(ok->GetX() + ok->GetWidth() / 2, ok->GetY() + ok->GetHeight() / 2);
    }});
    EXPECT_EQ(d.DoModal(), DIALOG_OK);
  }
  Start();
  EXPECT_EQ(PatternOf(0, 5), 7);
  EXPECT_EQ(PatternOf(2, 5), 7);
  EXPECT_EQ(PatternOf(4, 9), 2);
  EXPECT_EQ(PatternOf(4, 5), 0);
  // A name that matches no pattern is stored as none; the next load gives
  // the probe its first pattern back.
  {
    HExamPodMapDlgEx d(nullptr);
    Choose(d, 1, "Pattern X");
    d.OnOK();
  }
  EXPECT_EQ(PatternOf(1, 5), 0);
  Start();
  EXPECT_EQ(PatternOf(1, 5), 3);
  // An exam map file (stored under its short name) that cannot be written:
  // the dialog says so and stays open with the edits.
  std::string locked;
  for (const auto& f : std::filesystem::recursive_directory_iterator(root.Path()))
    if (f.path().filename() == "EMX00Preset4_3.PSD") locked = f.path().string();
  ASSERT_FALSE(locked.empty());
  std::filesystem::permissions(locked, std::filesystem::perms::owner_read);
  HExamPodMapDlgEx d(nullptr);
  d.OnOK();
  EXPECT_EQ(d.Message(), "Save failed!");
  EXPECT_FALSE(d.IsModalLoopDone() && d.GetResult() == DIALOG_OK);
  std::filesystem::permissions(locked, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(PodMapEditor, ExportWritesOneLinePerExamModeAndTakesOnlyCollectedEdits) {
  HExamPodMapDlgEx d(nullptr);
  d.SetExportFolder("D:\\out\\");
  Choose(d, 0, "Pattern 7");  // not collected yet
  ASSERT_TRUE(d.Export());
  const std::string text = root.ReadFile("D:\\out\\C5-2.TXT");
  EXPECT_EQ(text.substr(0, text.find('\r') + 1), "[ABD(0)]::[Pattern 0(0)]\n\r");
  EXPECT_NE(text.find("[GYN(2)]::[Pattern 7(7)]\n\r"), std::string::npos) << text;
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 12);
  EXPECT_EQ(d.Message(), "Export done.");
  // Export All: one file per probe; the folder with or without its
  // trailing backslash gives the same paths; names lose unsafe bytes.
  for (const char* folder : {"D:\\all", "D:\\all\\"}) {
    ASSERT_TRUE(d.ExportAll(folder));
    EXPECT_TRUE(std::filesystem::exists(root.Host("D:\\all\\C5-2.TXT")));
    EXPECT_TRUE(std::filesystem::exists(root.Host("D:\\all\\A_B 2_0.TXT")));
  }
  // A probe no exam map holds gives no file; a folder that cannot be made
  // is told.
  EXPECT_TRUE(d.WriteProbeText(77, "D:\\out\\none.TXT"));
  EXPECT_FALSE(std::filesystem::exists(root.Host("D:\\out\\none.TXT")));
  root.WriteFile("D:\\blocked", "x");
  EXPECT_FALSE(d.ExportAll("D:\\blocked\\sub"));
  EXPECT_EQ(d.Message(), "Export failed!");
}

TEST(PodMapEditorParts, FileNamesLoseTheBytesAHostNameMayNotHold) {
  const struct {
    const char* in;
    const char* out;
    int32_t replaced;
  } cases[] = {{"A/B 2.0", "A_B 2_0", 2}, {"L12-5", "L12-5", 0}, {"a*b+c,d:e;f<g=h>i?j[k\\l]", "a_b_c_d_e_f_g_h_i_j_k_l_", 12},
               {"\x0e\x17\x18", "__\x18", 2}};
  for (const auto& c : cases) {
    std::string out;
    EXPECT_EQ(SanitizeFileName(out, c.in), c.replaced) << c.in;
    EXPECT_EQ(out, c.out);
  }
}

TEST(PodMapEditorParts, MergeRegroupsByProbeAndApplyWritesBack) {
  HExamPodProbeTable table;
  ExamPodMapMergeExam(table, 0, {{5, 3}, {0xFFFF, 0}, {0, 4}, {9, 1}});
  ExamPodMapMergeExam(table, 2, {{5, 7}});
  ExamPodMapMergeExam(table, 2, {{5, 8}});  // the same exam mode again: updated
  ASSERT_EQ(table.size(), 2u);
  ASSERT_NE(ExamPodMapFindProbe(table, 5), nullptr);
  EXPECT_EQ(ExamPodMapFindProbe(table, 5)->size(), 2u);
  EXPECT_EQ(ExamPodMapFindProbe(table, 5)->at(1).pattern, 8);
  EXPECT_EQ(ExamPodMapFindProbe(table, 0), nullptr);
  HExamPodMap map = {{0xFFFF, 0}};
  ExamPodMapApplyToExam(table, 0, map);
  // Probe 5 fills the empty slot; probe 9 finds none and is appended.
  ASSERT_EQ(map.size(), 2u);
  EXPECT_EQ(map[0].probe, 5);
  EXPECT_EQ(map[0].pattern, 3);
  EXPECT_EQ(map[1].probe, 9);
}

TEST_F(PodMapEditor, TheServiceMailRunsTheEditorModallyAndItsFrameHoldsListAndButtons) {
  Script({[&] {
    auto* d = dynamic_cast<HExamPodMapDlgEx*>(FindObjectById(POD_DLG_ID));
    ASSERT_NE(d, nullptr);
    Settle();
    ExpectGolden("pod_map_editor.png", HRect(0, 0, 1024, 768));
    d->OnCancel();
  }});
  // The service function "EOD" sends the mail that opens the editor.
  HFuncItem item;
  GetFuncItemCatalog().Find(item, FUNC_POD_MAP_EDITOR);
  ASSERT_EQ(item.receiver, EXAM_POD_MAP_COMMON_ID);
  Mail(item.receiver, item.mail, item.param, item.data);
  EXPECT_TRUE(ScriptDone());
  EXPECT_EQ(FindObjectById(POD_DLG_ID), nullptr);
}

}  // namespace
