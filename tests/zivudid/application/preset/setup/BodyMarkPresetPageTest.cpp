// The body-mark page of Setup: picked from the tree, it composes the exam
// mode's own library from the marks of a standard one, and Apply puts it in
// the pool as library exam mode + 1 and writes it to the exam mode's preset
// file, which the Python reader of table-shaped preset files reads back.
#include <gtest/gtest.h>

#include "SetupFixture.h"
#include "support/RunProgram.h"
#include "zivudid/application/preset/HBodyMarkLibDlgs.h"
#include "zivudid/application/preset/HBodyMarkPresetDlg.h"
#include "zivudid/component/patient/annotation/HPointListPicture.h"
#include "zivudid/application/preset/HExamModeStore.h"
#include "zivudid/component/patient/annotation/HAnnotationPresets.h"
#include "zivudid/component/patient/annotation/HBodyMark.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HEditText.h"
#include "zivudid/framework/widgets/HListView.h"

namespace {

using BodyMarkPresetPage = SetupFixture;

// A click on a row, as the user picks it.
void RowPoint(HListView* list, int32_t row, int32_t& x, int32_t& y) {
  const HRect r = list->GetItemRect(row);
  x = list->GetX() + 40;
  y = (r.top + r.bottom) / 2;
}

std::string ExamPresetPath(TempRoot& root, int32_t exam) {
  auto* manager = dynamic_cast<HExamModeServerMng*>(FindObjectById(EXAM_MODE_MANAGER_ID));
  if (!manager) return "";
  for (int32_t i = 0; HExamModeServer* node = manager->GetNode(i); ++i)
    if (node->GetBodyMarkPresets()->GetExamModeId() == exam) {
      char path[kPresetPathBuffer] = {};
      if (!node->GetBodyMarkPresets()->GetDataFilePath(path, sizeof path)) return "";
      return root.Host(path);
    }
  return "";
}

TEST_F(BodyMarkPresetPage, ApplyStoresTheComposedLibraryAsTheExamModesOwn) {
  RegisterBodyMarkPresetPage();
  HBodyMarkPresetDlg* page = nullptr;
  int32_t exam = -1, first = -1, second = -1;
  Script({
      [&] { ClickEntry("BodyMark Preset"); },
      [&] {
        page = dynamic_cast<HBodyMarkPresetDlg*>(CurrentSetupPage);
        ASSERT_NE(page, nullptr);
        exam = page->CurrentExamMode();
        HListView* available = page->AvailableList();
        ASSERT_GE(available->GetItemCount(), 2);
        first = static_cast<int32_t>(available->GetItem(0)->GetUserData());
        second = static_cast<int32_t>(available->GetItem(1)->GetUserData());
        int32_t x, y;
        RowPoint(available, 0, x, y);
        Click(x, y);
      },
      [&] { ClickCentre(page->Button(HBodyMarkPresetDlg::kAddSelected)); },
      [&] {
        // The same mark again adds nothing; then all of them.
        int32_t x, y;
        RowPoint(page->AvailableList(), 0, x, y);
        Click(x, y);
      },
      [&] { ClickCentre(page->Button(HBodyMarkPresetDlg::kAddSelected)); },
      [&] {
        EXPECT_EQ(page->SelectedItems(), std::vector<int32_t>{first});
        ClickCentre(page->Button(HBodyMarkPresetDlg::kAddAll));
      },
      [&] {
        // The second row moves up and becomes the mark laid first.
        int32_t x, y;
        RowPoint(page->SelectedList(), 1, x, y);
        Click(x, y);
      },
      [&] { ClickCentre(page->Button(HBodyMarkPresetDlg::kMoveUp)); },
      [&] { ClickCentre(page->Button(HBodyMarkPresetDlg::kDefault)); },
      [&] {
        EXPECT_TRUE(page->HasUnsavedChanges());
        page->NameEdit()->SetText("");
        ClickCentre(page->Button(HBodyMarkPresetDlg::kApply));
      },
      [&] {
        // An empty name is refused: nothing is saved.
        EXPECT_TRUE(page->HasUnsavedChanges());
        EXPECT_EQ(HBodyMarkLibPool::Instance().Find(exam + 1), nullptr);
        page->NameEdit()->SetText("Paws");
        ClickCentre(page->Button(HBodyMarkPresetDlg::kApply));
      },
      [&] {
        EXPECT_FALSE(page->HasUnsavedChanges());
        ClickEntry("Exit");
      },
  });
  Mail(PRESET_MANAGER_ID, MAIL_SETUP, 0, 0);
  ASSERT_TRUE(ScriptDone());
  ASSERT_GE(exam, 0);

  auto* own = dynamic_cast<HBodyMarkLibDefDefault*>(HBodyMarkLibPool::Instance().Find(exam + 1));
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(HBodyMarkLibPool::Instance().ExamLibId(exam), exam + 1);
  EXPECT_EQ(own->GetName(), "Paws");
  EXPECT_EQ(own->DefaultBodyMarkId(), second);
  ASSERT_GE(own->RefCount(), 2);
  EXPECT_EQ(own->GetRef(0).id, second);
  EXPECT_EQ(own->GetRef(1).id, first);

  const std::string path = ExamPresetPath(root, exam);
  ProgramResult rows =
      RunProgram({"/usr/bin/python3", HALCYRA_SOURCE_DIR "/tests/tools/meas_psd_reader.py", path}, "", {}, true);
  ASSERT_EQ(rows.status, 0) << rows.out;
  EXPECT_NE(rows.out.find("2053 BMLib 1=" + std::to_string(exam + 1) + " 2=\"Paws\" 3=" + std::to_string(second)),
            std::string::npos)
      << rows.out;
  EXPECT_NE(rows.out.find("2053 Lib2Exm 1=" + std::to_string(exam + 1) + " 2=" + std::to_string(exam)),
            std::string::npos)
      << rows.out;
  HBodyMarkLibPool::Destroy();
  HBodyMarkDefPool::Destroy();
}

// The page's "User-defined" opens the custom library editor: a click picks a
// pictogram (again: none), Export writes the user's marks to a file whose
// header the Python reader checks byte for byte, Delete takes the picked
// mark out of the exam mode's library too, and Load brings it back.
TEST_F(BodyMarkPresetPage, TheCustomEditorExportsDeletesAndLoadsTheUsersMarks) {
  RegisterBodyMarkPresetPage();
  HBodyMarkDefPool& defs = HBodyMarkDefPool::Instance();
  HBodyMarkLibPool& libs = HBodyMarkLibPool::Instance();
  HBodyMarkLibDef* custom = libs.Find(HBodyMarkLibPool::kUserLibraryId);
  ASSERT_NE(custom, nullptr);
  for (auto [id, name] : {std::pair<int16_t, const char*>{10002, "Left paw"}, {10003, "Tail"}}) {
    defs.Add(std::make_unique<HBodyMarkDefCustom>(id, true, 4, 4, 0, HPointListPicture::Make(20, 30, 0, 0, 0), name));
    custom->AddDef(defs.Find(id), -1, true);
  }
  const std::string file = "D:\\marks.bin";
  SetBodyMarkFileChooser([&](bool, const char*) { return file; });
  HBodyMarkPresetDlg* page = nullptr;
  HBodyMarkCustomEditingDlg* editor = nullptr;
  HBodyMarkLibDef* own = nullptr;
  auto cell = [&](int32_t i) { return dynamic_cast<HBodyMarkLibPage*>(editor->Pages()->GetCurrentPage())->Cells()[size_t(i)]; };
  auto enabled = [&](int32_t id) { return editor->Button(id)->IsOwnEnabled(); };
  Script({
      [&] { ClickEntry("BodyMark Preset"); },
      [&] {
        page = dynamic_cast<HBodyMarkPresetDlg*>(CurrentSetupPage);
        ASSERT_NE(page, nullptr);
        own = libs.GetOrCreateExamLib(page->CurrentExamMode(), "Mine", -1);
        own->AddDef(defs.Find(10003), -1, true);
        ClickCentre(page->Button(HBodyMarkPresetDlg::kUserDefined));
      },
      [&] {
        editor = HBodyMarkCustomEditingDlg::Open();
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->CustomLibrary(), HBodyMarkLibPool::kUserLibraryId);
        ASSERT_EQ(dynamic_cast<HBodyMarkLibPage*>(editor->Pages()->GetCurrentPage())->Cells().size(), 2u);
        EXPECT_FALSE(enabled(HBodyMarkCustomEditingDlg::kDelete));
        ClickCentre(cell(1));
      },
      [&] {
        EXPECT_EQ(editor->SelectedIndex(), 1);
        EXPECT_TRUE(enabled(HBodyMarkCustomEditingDlg::kEdit));
        ClickCentre(cell(1));
      },
      [&] {
        EXPECT_EQ(editor->SelectedIndex(), -1) << "a second click deselects";
        EXPECT_FALSE(enabled(HBodyMarkCustomEditingDlg::kDelete));
        ClickCentre(editor->Button(HBodyMarkCustomEditingDlg::kExport));
      },
      [&] { ClickCentre(cell(1)); },
      [&] { ClickCentre(editor->Button(HBodyMarkCustomEditingDlg::kDelete)); },
      [&] {
        EXPECT_EQ(defs.Find(10003), nullptr);
        EXPECT_FALSE(own->ContainsId(10003)) << "gone from the exam mode's library too";
        EXPECT_EQ(custom->RefCount(), 1);
        EXPECT_EQ(dynamic_cast<HBodyMarkLibPage*>(editor->Pages()->GetCurrentPage())->Cells().size(), 1u);
        ClickCentre(editor->Button(HBodyMarkCustomEditingDlg::kLoad));
      },
      [&] {
        // The load made the pools again.
        custom = HBodyMarkLibPool::Instance().Find(HBodyMarkLibPool::kUserLibraryId);
        ASSERT_NE(custom, nullptr);
        EXPECT_EQ(custom->RefCount(), 2);
        EXPECT_EQ(dynamic_cast<HBodyMarkLibPage*>(editor->Pages()->GetCurrentPage())->Cells().size(), 2u);
        ClickCentre(editor->Button(DIALOG_CANCEL_ID));
      },
      [&] {
        EXPECT_EQ(HBodyMarkCustomEditingDlg::Open(), nullptr) << "Return closed it";
        ClickEntry("Exit");
      },
  });
  Mail(PRESET_MANAGER_ID, MAIL_SETUP, 0, 0);
  SetBodyMarkFileChooser(nullptr);
  ASSERT_TRUE(ScriptDone());
  EXPECT_EQ(boxes.boxes.size(), 0u);
  ProgramResult head = RunProgram(
      {"/usr/bin/python3", "-c", "import sys; sys.stdout.write(open(sys.argv[1], 'rb').read(48).hex())", root.Host(file)},
      "", {}, true);
  ASSERT_EQ(head.status, 0) << head.out;
  EXPECT_EQ(head.out, "00000030" "42494e00" "5437" + std::string(36, '0') + "426f64794d61726b204578702e2046696c65" "0000")
      << "offset 48, \"BIN\", \"T7\" and the description, NUL-padded";
  HBodyMarkLibPool::Destroy();
  HBodyMarkDefPool::Destroy();
}

}  // namespace
