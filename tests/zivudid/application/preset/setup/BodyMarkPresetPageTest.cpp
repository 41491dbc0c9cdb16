// The body-mark page of Setup: picked from the tree, it composes the exam
// mode's own library from the marks of a standard one, and Apply puts it in
// the pool as library exam mode + 1 and writes it to the exam mode's preset
// file, which the Python reader of table-shaped preset files reads back.
#include <gtest/gtest.h>

#include <cstdio>

#include "SetupFixture.h"
#include "support/RunProgram.h"
#include "zivudid/application/preset/HBodyMarkDrawingDlg.h"
#include "zivudid/application/preset/HBodyMarkLibDlgs.h"
#include "zivudid/application/preset/HBodyMarkPresetDlg.h"
#include "zivudid/application/preset/HPresetDataManagerDlg.h"
#include "zivudid/component/patient/annotation/HPointListPicture.h"
#include "zivudid/application/preset/HExamModeStore.h"
#include "zivudid/component/patient/annotation/HAnnotationPresets.h"
#include "zivudid/component/patient/annotation/HBodyMark.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/framework/simulator/HColorRoleLib.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HCheckBox.h"
#include "zivudid/framework/widgets/HEditText.h"
#include "zivudid/framework/widgets/HListView.h"
#include "zivudid/framework/widgets/HScrollBar.h"
#include "src/kernel/HEnvironmentConfig.h"
#include "zivudid/peripheral/OpticalDiscFunc/DiscFixture.h"
#include "zivudid/peripheral/OpticalDiscFunc/HBurnMng.h"
#include "zivudid/peripheral/file/HFile.h"
#include "zivudid/peripheral/file/HFileFind.h"

namespace {

using BodyMarkPresetPage = SetupFixture;

// A click on a row, as the user picks it.
void RowPoint(HListView* list, int32_t row, int32_t& x, int32_t& y) {
  // The vertical middle comes straight from the row's rectangle, while x is counted from the
  // list's own left edge. The 40 pixels in keep the click inside the row and off its border.
  const HRect r = list->GetItemRect(row);
  x = list->GetX() + 40;
  y = (r.top + r.bottom) / 2;
}

// The exam mode's body-mark preset file as the program names it, or its
// factory copy.
std::string ExamPresetFile(int32_t exam, bool factory = false) {
  // An absent manager, or an object of another type under that id, gives the empty string. A
  // failed path lookup and an unlisted exam mode give the same, so callers have one value to test
  // for.
  auto* manager = dynamic_cast<HExamModeServerMng*>(FindObjectById(EXAM_MODE_MANAGER_ID));
  if (!manager) return "";
  // The nodes are read by index until GetNode answers null, so the loop needs no count. The first
  // node whose body-mark store carries the wanted exam mode decides the result.
  for (int32_t i = 0; HExamModeServer* node = manager->GetNode(i); ++i)
    if (node->GetBodyMarkPresets()->GetExamModeId() == exam) {
      char path[kPresetPathBuffer] = {};
      HDataServerBase* store = node->GetBodyMarkPresets();
      // The flag picks between two calls that fill the same buffer. It is a local array, so sizeof
      // gives its full capacity here, and the text is copied into the returned string before the
      // buffer goes out of scope.
      if (!(factory ? store->GetFactoryFilePath(path, sizeof path) : store->GetDataFilePath(path, sizeof path)))
        return "";
      return path;
    }
  return "";
}

std::string ExamPresetPath(TempRoot& root, int32_t exam) {
  // The program's name for the file is a drive path, which the host's tools cannot open, so it is
  // mapped through the temporary root. An empty name stays empty instead of being mapped to some
  // place in that root.
  const std::string file = ExamPresetFile(exam);
  return file.empty() ? "" : root.Host(file);
}

// The steps run while the Setup mail further down is being handled, and they share the locals by
// reference: the second step fills page, exam, first and second, and the checks after the mail use
// them. A click and the check of its effect stand in different steps, so the input is handled in
// between. An ASSERT inside a step leaves only that step's lambda, not the test.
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
        // Two marks are the least that can show a change of order, and both rows are read just
        // below.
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
        // One entry after two additions of the same row shows that a duplicate is dropped. Adding
        // all then keeps this mark in front: the list goes from [first] to [first, second, ...].
        EXPECT_EQ(page->SelectedItems(), std::vector<int32_t>{first});
        ClickCentre(page->Button(HBodyMarkPresetDlg::kAddAll));
      },
      [&] {
        // The second row moves up and becomes the mark laid first.
        int32_t x, y;
        // Row 1 holds the mark called second. Moving it up gives [second, first, ...], and the row
        // stays picked, so the Default click in the step after next applies to that same mark
        // without another click on the list.
        RowPoint(page->SelectedList(), 1, x, y);
        Click(x, y);
      },
      [&] { ClickCentre(page->Button(HBodyMarkPresetDlg::kMoveUp)); },
      [&] { ClickCentre(page->Button(HBodyMarkPresetDlg::kDefault)); },
      [&] {
        EXPECT_TRUE(page->HasUnsavedChanges());
        // The name is emptied only after the list was changed, so the refused Apply has something
        // to lose: the page must still report unsaved changes afterwards.
        page->NameEdit()->SetText("");
        ClickCentre(page->Button(HBodyMarkPresetDlg::kApply));
      },
      [&] {
        // An empty name is refused: nothing is saved.
        EXPECT_TRUE(page->HasUnsavedChanges());
        // The exam mode's library would have the id exam + 1. Its absence from the pool shows that
        // the refusal came before anything was created, not only before the file was written.
        EXPECT_EQ(HBodyMarkLibPool::Instance().Find(exam + 1), nullptr);
        page->NameEdit()->SetText("Paws");
        ClickCentre(page->Button(HBodyMarkPresetDlg::kApply));
      },
      [&] {
        EXPECT_FALSE(page->HasUnsavedChanges());
        ClickEntry("Exit");
      },
  });
  // This call opens Setup and comes back once the script has clicked Exit. Everything after it
  // sees the finished state, and ScriptDone tells whether all steps were reached.
  Mail(PRESET_MANAGER_ID, MAIL_SETUP, 0, 0);
  ASSERT_TRUE(ScriptDone());
  // The value is still -1 if the page never opened. Without this stop the checks below would look
  // for library 0, which is -1 + 1, and report a misleading failure.
  ASSERT_GE(exam, 0);

  auto* own = dynamic_cast<HBodyMarkLibDefDefault*>(HBodyMarkLibPool::Instance().Find(exam + 1));
  ASSERT_NE(own, nullptr);
  // The pool keeps two things that must agree: the library under its id and the link from exam
  // mode to library. For exam mode 0 both must name library 1.
  EXPECT_EQ(HBodyMarkLibPool::Instance().ExamLibId(exam), exam + 1);
  EXPECT_EQ(own->GetName(), "Paws");
  EXPECT_EQ(own->DefaultBodyMarkId(), second);
  ASSERT_GE(own->RefCount(), 2);
  // References keep the order of the page's list, so the moved mark comes first and the mark added
  // first comes second.
  EXPECT_EQ(own->GetRef(0).id, second);
  EXPECT_EQ(own->GetRef(1).id, first);

  const std::string path = ExamPresetPath(root, exam);
  // The file is read by a separate program, not by the code that wrote it, so a mistake shared by
  // the writer and its own reader would still show up.
  ProgramResult rows =
      RunProgram({"/usr/bin/python3", HALCYRA_SOURCE_DIR "/tests/tools/meas_psd_reader.py", path}, "", {}, true);
  ASSERT_EQ(rows.status, 0) << rows.out;
  // Field 1 is the library id, 2 its name and 3 the default mark. With exam mode 0 the row must
  // contain 1=1, 2="Paws" and the id of the mark that was moved up.
  EXPECT_NE(rows.out.find("2053 BMLib 1=" + std::to_string(exam + 1) + " 2=\"Paws\" 3=" + std::to_string(second)),
            std::string::npos)
      << rows.out;
  // The link is a row of its own: field 1 is the library, field 2 the exam mode, so for exam mode
  // 0 it reads 1=1 2=0.
  EXPECT_NE(rows.out.find("2053 Lib2Exm 1=" + std::to_string(exam + 1) + " 2=" + std::to_string(exam)),
            std::string::npos)
      << rows.out;
  // Both pools are shared by the whole process. Each test in this file ends by destroying them,
  // libraries before marks, so that the marks and libraries it made do not reach the next test.
  HBodyMarkLibPool::Destroy();
  HBodyMarkDefPool::Destroy();
}

// The page's "User-defined" opens the custom library editor: a click picks a
// pictogram (again: none), Export writes the user's marks to a file whose
// header the Python reader checks byte for byte, Delete takes the picked
// mark out of the exam mode's library too, and Load brings it back.
TEST_F(BodyMarkPresetPage, TheCustomEditorExportsDeletesAndLoadsTheUsersMarks) {
  RegisterBodyMarkPresetPage();
  // These references, and the library pointers taken from them, serve only up to the Load click.
  // Load makes the pools again, so the step after it goes through Instance() anew and no later
  // line uses defs, libs or own.
  HBodyMarkDefPool& defs = HBodyMarkDefPool::Instance();
  HBodyMarkLibPool& libs = HBodyMarkLibPool::Instance();
  HBodyMarkLibDef* custom = libs.Find(HBodyMarkLibPool::kUserLibraryId);
  ASSERT_NE(custom, nullptr);
  for (auto [id, name] : {std::pair<int16_t, const char*>{10002, "Left paw"}, {10003, "Tail"}}) {
    // The mark goes into the pool first, because the library is given the pointer that the pool's
    // Find returns. The unique_ptr hands the mark over to the pool.
    defs.Add(std::make_unique<HBodyMarkDefCustom>(id, true, 4, 4, 0, HPointListPicture::Make(20, 30, 0, 0, 0), name));
    custom->AddDef(defs.Find(id), -1, true);
  }
  const std::string file = "D:\\marks.bin";
  // The chooser ignores its arguments and names one file for both Export and Load, so Load reads
  // what Export wrote. It captures a local by reference and therefore has to be taken out again
  // before the test ends.
  SetBodyMarkFileChooser([&](bool, const char*) { return file; });
  HBodyMarkPresetDlg* page = nullptr;
  HBodyMarkCustomEditingDlg* editor = nullptr;
  HBodyMarkLibDef* own = nullptr;
  // The current page and its cells are fetched at every call. A pointer kept across steps would
  // not do, since Delete and Load change the set of cells.
  auto cell = [&](int32_t i) { return dynamic_cast<HBodyMarkLibPage*>(editor->Pages()->GetCurrentPage())->Cells()[size_t(i)]; };
  auto enabled = [&](int32_t id) { return editor->Button(id)->IsOwnEnabled(); };
  Script({
      [&] { ClickEntry("BodyMark Preset"); },
      [&] {
        page = dynamic_cast<HBodyMarkPresetDlg*>(CurrentSetupPage);
        ASSERT_NE(page, nullptr);
        // The second mark is placed in the exam mode's library as well, so that deleting it in the
        // editor can be seen to reach beyond the user library.
        own = libs.GetOrCreateExamLib(page->CurrentExamMode(), "Mine", -1);
        own->AddDef(defs.Find(10003), -1, true);
        ClickCentre(page->Button(HBodyMarkPresetDlg::kUserDefined));
      },
      [&] {
        editor = HBodyMarkCustomEditingDlg::Open();
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->CustomLibrary(), HBodyMarkLibPool::kUserLibraryId);
        ASSERT_EQ(dynamic_cast<HBodyMarkLibPage*>(editor->Pages()->GetCurrentPage())->Cells().size(), 2u);
        // Delete and Edit depend on a picked cell. Nothing is picked when the editor opens, so
        // Delete starts disabled.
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
        // Nothing is picked at this point, so the export cannot depend on a selection. That both
        // marks went into the file shows later, when Load raises the count from 1 to 2 again.
        ClickCentre(editor->Button(HBodyMarkCustomEditingDlg::kExport));
      },
      [&] { ClickCentre(cell(1)); },
      [&] { ClickCentre(editor->Button(HBodyMarkCustomEditingDlg::kDelete)); },
      [&] {
        // The picked cell was index 1, mark 10003. It must be gone from the pool, from the exam
        // mode's library and from the user library, which keeps only 10002, and the page must show
        // one cell fewer.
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
  // The installed chooser refers to a local of this test, so it is removed before that local goes
  // out of scope.
  SetBodyMarkFileChooser(nullptr);
  ASSERT_TRUE(ScriptDone());
  EXPECT_EQ(boxes.boxes.size(), 0u);
  // The header contains NUL bytes, which would be awkward in captured text, so the script prints
  // its first 48 bytes as hexadecimal digits.
  ProgramResult head = RunProgram(
      {"/usr/bin/python3", "-c", "import sys; sys.stdout.write(open(sys.argv[1], 'rb').read(48).hex())", root.Host(file)},
      "", {}, true);
  ASSERT_EQ(head.status, 0) << head.out;
  // Adjacent literals are joined before the + applies. The pieces are 4 + 4 + 2 + 18 + 18 + 2 = 48
  // bytes, or 96 digits. The first four bytes hold 0x30 = 48, the offset, with the highest byte
  // first. The 36 zeros are 18 bytes of padding, which bring the two bytes before them to a
  // 20-byte field, and the last two bytes fill up the description to 20 as well.
  EXPECT_EQ(head.out, "00000030" "42494e00" "5437" + std::string(36, '0') + "426f64794d61726b204578702e2046696c65" "0000")
      << "offset 48, \"BIN\", \"T7\" and the description, NUL-padded";
  HBodyMarkLibPool::Destroy();
  HBodyMarkDefPool::Destroy();
}

// Export onto the disc in the simulated writer behind E: goes by a burn job
// from the staging folder: the disc then holds the same bytes as an export
// to the data drive, and the staged file stays for the job.
TEST_F(BodyMarkPresetPage, TheCustomEditorExportsOntoADiscThroughABurnJob) {
  // The staging folder is a setting, so the file has to exist and be named to the configuration
  // before Load reads it. The value deliberately has no trailing backslash, which a check further
  // down relies on.
  root.WriteFile("C:\\Corbanite\\app\\exe\\envconfig.ini", "[CONFIG]\nPresetDataBackupDir=D:\\Stage\n");
  HEnvironmentConfig::Instance().SetFile("C:\\Corbanite\\app\\exe\\envconfig.ini");
  HEnvironmentConfig::Instance().Load();
  // The blank disc is an image file under the temporary root, reached as drive E:. The burn
  // manager is then told to record on that same drive, so both letters must agree.
  ASSERT_TRUE(UseSimulatedDisc('E', root.Host("D:\\disc.img"), "CD-R"));
  HBurnMng::Instance()->SetRecorderDrive('E');
  HDiscStatusMng::GetInstance().SetPollPause(0);
  RegisterBodyMarkPresetPage();
  HBodyMarkDefPool::Instance().Add(
      std::make_unique<HBodyMarkDefCustom>(10002, true, 4, 4, 0, HPointListPicture::Make(20, 30, 0, 0, 0), "Paw"));
  HBodyMarkLibPool::Instance().Find(HBodyMarkLibPool::kUserLibraryId)->AddDef(HBodyMarkDefPool::Instance().Find(10002), -1, true);
  // The answers are used up in order: the first export goes to the disc, the second to the data
  // drive. The list covers exactly two calls, and taking the front of an empty vector is not
  // allowed, so a third export would need a third entry.
  std::vector<std::string> files = {"E:\\marks.bin", "D:\\marks.bin"};
  SetBodyMarkFileChooser([&](bool, const char*) {
    const std::string f = files.front();
    files.erase(files.begin());
    return f;
  });
  HBodyMarkPresetDlg* page = nullptr;
  HBodyMarkCustomEditingDlg* editor = nullptr;
  Script({
      [&] { ClickEntry("BodyMark Preset"); },
      [&] {
        page = dynamic_cast<HBodyMarkPresetDlg*>(CurrentSetupPage);
        ASSERT_NE(page, nullptr);
        ClickCentre(page->Button(HBodyMarkPresetDlg::kUserDefined));
      },
      [&] {
        editor = HBodyMarkCustomEditingDlg::Open();
        ASSERT_NE(editor, nullptr);
        ClickCentre(editor->Button(HBodyMarkCustomEditingDlg::kExport));
      },
      [&] { ClickCentre(editor->Button(HBodyMarkCustomEditingDlg::kExport)); },
      [&] { ClickCentre(editor->Button(DIALOG_CANCEL_ID)); },
      [&] { ClickEntry("Exit"); },
  });
  Mail(PRESET_MANAGER_ID, MAIL_SETUP, 0, 0);
  SetBodyMarkFileChooser(nullptr);
  ASSERT_TRUE(ScriptDone());
  // The streamed text is evaluated only when the check fails, that is, when there is at least one
  // box, so index 0 exists whenever it is read.
  EXPECT_EQ(boxes.boxes.size(), 0u) << boxes.boxes[0].text;
  // The burn job may still be running after Setup has closed. Both the disc's content and the
  // removal of the staged copy are settled only once the manager is idle.
  ASSERT_EQ(HBurnMng::Instance()->WaitForIdle(HOperationSystem::PAL_WAIT_FOREVER), HOperationSystem::PAL_OK);
  const char* stage = HEnvironmentConfig::Instance().GetValue("PresetDataBackupDir");
  ASSERT_NE(stage, nullptr);
  // With a value of D:\Stage, the staged copy is D:\Stage\temp.dat. If the setting ended in a
  // backslash, the test would no longer show that the staging adds the separator itself.
  ASSERT_NE(std::string(stage).back(), '\\') << "the setting lacks the separator the staging adds";
  EXPECT_FALSE(HFsObj().IsFileExist((std::string(stage) + "\\temp.dat").c_str())) << "the job deletes its staged copy";
  HFile onDisc;
  // The disc is read back through the program's own file layer, since E: is no host folder. The
  // bytes are then put into a plain host file, because the comparing tool can open only those.
  ASSERT_TRUE(onDisc.Open("E:\\marks.bin", HFile::MODE_READ));
  std::string bytes(static_cast<size_t>(onDisc.GetSize()), '\0');
  ASSERT_EQ(onDisc.Read(bytes.data(), static_cast<int32_t>(bytes.size())), static_cast<int32_t>(bytes.size()));
  onDisc.Close();
  const std::string copy = root.Host("D:\\disc-copy.bin");
  {
    // The file has to be closed before the comparison starts, otherwise part of the data could
    // still sit in the stream's buffer.
    std::FILE* out = std::fopen(copy.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
  }
  // The header alone takes 48 bytes. More than that shows the file carries marks too, so the
  // comparison below is not one of two bare headers.
  EXPECT_GT(bytes.size(), 48u);
  EXPECT_EQ(RunProgram({"/usr/bin/cmp", copy, root.Host("D:\\marks.bin")}, "", {}, true).status, 0)
      << "the disc holds what the data drive's export holds";
  // The simulated drive, its transport and the drive letters are state outside the fixture, so
  // they are put back here before the pools go.
  HISOFile::ReleaseAll();
  HSimMmcDrive::Instance().Unload();
  resetScsiTransport();
  HDrvSymbol::Instance().ResetToHostDefaults();
  HBodyMarkLibPool::Destroy();
  HBodyMarkDefPool::Destroy();
}

// Add in the custom editor, then New, draws a mark from nothing: a pen
// stroke that passes one cell twice sets it once, two mirrorings and four
// quarter turns give the same points back, the probe marker is carried by
// the trackball and turned by the knob, and OK makes the first user mark,
// 10002, which the common store writes. Edit draws on that mark again: the
// eraser takes a point away.
TEST_F(BodyMarkPresetPage, AddAndEditDrawTheUsersMarkCellByCell) {
  RegisterBodyMarkPresetPage();
  HBodyMarkPresetDlg* page = nullptr;
  HBodyMarkCustomEditingDlg* editor = nullptr;
  HBodyMarkDrawingDlg* drawing = nullptr;
  using Cells = std::vector<std::pair<int32_t, int32_t>>;
  // Mirroring and turning may change the order in which points are stored. Sorting by x, then y,
  // makes two pictures comparable as sets, and the expected lists below must be written in that
  // order.
  auto points = [&] {
    Cells out;
    const HPointList& p = drawing->Canvas()->Result();
    for (int32_t i = 0; i < HPointListPicture::Count(p); ++i)
      out.push_back({HPointListPicture::X(p, i), HPointListPicture::Y(p, i)});
    std::sort(out.begin(), out.end());
    return out;
  };
  // The middle of a grid cell on the screen.
  auto cell = [&](int32_t gx, int32_t gy, int32_t& x, int32_t& y) {
    // A grid cell becomes a screen point by taking off the scrolled-out cells, multiplying by the
    // cell size and adding half a cell. With a cell size of 18 and ViewX 14, column 20 lies (20 -
    // 14) * 18 + 9 = 117 pixels right of the canvas edge.
    HBodyMarkDrawingCtrl* c = drawing->Canvas();
    x = c->GetX() + (gx - c->ViewX()) * c->CellSize() + c->CellSize() / 2;
    y = c->GetY() + (gy - c->ViewY()) * c->CellSize() + c->CellSize() / 2;
  };
  auto moveTo = [&](int32_t gx, int32_t gy) {
    int32_t x, y;
    cell(gx, gy, x, y);
    MovePointer(x, y);
  };
  auto button = [&](int32_t id) { ClickCentre(drawing->Button(id)); };
  int32_t markerX = 0, markerY = 0, previewX = 0, previewY = 0;
  Cells drawn;
  std::vector<std::function<void()>> steps = {
      [&] { ClickEntry("BodyMark Preset"); },
      [&] {
        page = dynamic_cast<HBodyMarkPresetDlg*>(CurrentSetupPage);
        ASSERT_NE(page, nullptr);
        ClickCentre(page->Button(HBodyMarkPresetDlg::kUserDefined));
      },
      [&] {
        editor = HBodyMarkCustomEditingDlg::Open();
        ASSERT_NE(editor, nullptr);
        ClickCentre(editor->Button(HBodyMarkCustomEditingDlg::kAdd));
      },
      [&] {
        auto* view = ShownDialog<HBodyMarkLibViewDlg>();
        ASSERT_NE(view, nullptr);
        ClickCentre(view->Button(HBodyMarkLibViewDlg::kNew));
      },
      [&] {
        // The variable is set again when Edit opens a dialog later on. The helper lambdas read it
        // at each call and so follow whichever dialog is current.
        drawing = HBodyMarkDrawingDlg::Open();
        ASSERT_NE(drawing, nullptr);
        EXPECT_EQ(drawing->Canvas()->CellSize(), 9);
        EXPECT_TRUE(points().empty()) << "New starts blank";
        EXPECT_EQ(drawing->IconColour(HBodyMarkDrawingDlg::kPenButton), HBodyMarkDrawingDlg::kCurrentIcon);
        // The pointer is brought to the first cell before the button goes down in the next step,
        // so the stroke starts there and not where the New button was clicked.
        moveTo(10, 20);
      },
      [&] { LeftDown(); },
      [&] { moveTo(11, 20); },
      [&] { moveTo(12, 21); },
      [&] { moveTo(11, 20); },
      [&] { LeftUp(); },
      [&] {
        drawn = points();
        EXPECT_EQ(drawn, (Cells{{10, 20}, {11, 20}, {12, 21}})) << "the cell passed twice is set once";
        // The pointer rests on cell (11, 20), and the text counts from 1, which gives 12 and 21.
        // It is a coincidence that these are also the zero-based numbers of a drawn cell.
        EXPECT_STREQ(drawing->CellText(), "( 12,21 )");
        // The canvas fills the set cells, the preview shows the points at
        // real size.
        auto pixel = [&](int32_t x, int32_t y) { return Capture(HRect(x, y, x + 1, y + 1)).at(0) & 0xFFFFFF; };
        int32_t x = 0, y = 0;
        cell(10, 20, x, y);  // left of the pointer, which rests on (11, 20)
        // The captured pixel is cut to its lower 24 bits, so only the colour is compared. A set
        // cell must have the point colour and an untouched one must be black.
        EXPECT_EQ(pixel(x, y), HBodyMarkDrawingCtrl::kPointColour);
        cell(30, 40, x, y);
        EXPECT_EQ(pixel(x, y), 0u);
        drawing->PreviewCorner(x, y);
        // On the preview one grid cell is one pixel, so the cell (11, 20) is found 11 right and 20
        // down from the corner.
        EXPECT_EQ(pixel(x + 11, y + 20), 0xFFFFFFu);
        EXPECT_NE(pixel(x + 30, y + 40), 0xFFFFFFu);
        button(HBodyMarkDrawingDlg::kMirrorLeftRight);
      },
      [&] {
        // The grid is 56 cells wide, so a column x lands on 55 - x: 10, 11 and 12 become 45, 44
        // and 43, while the rows stay. Sorted by x, the former last point now comes first.
        EXPECT_EQ(points(), (Cells{{43, 21}, {44, 20}, {45, 20}}));
        button(HBodyMarkDrawingDlg::kMirrorLeftRight);
      },
      [&] { button(HBodyMarkDrawingDlg::kRotate); },
      [&] {
        // One turn must change the picture. Otherwise the comparison after four turns would also
        // pass if the button did nothing.
        EXPECT_NE(points(), drawn);
        button(HBodyMarkDrawingDlg::kRotate);
      },
      [&] { button(HBodyMarkDrawingDlg::kRotate); },
      [&] { button(HBodyMarkDrawingDlg::kRotate); },
      [&] {
        EXPECT_EQ(points(), drawn) << "two mirrorings and four quarter turns";
        button(HBodyMarkDrawingDlg::kZoomIn);
      },
      [&] {
        EXPECT_EQ(drawing->Canvas()->CellSize(), 18);
        // With cells twice as large, half the grid fits: 28 of 56 columns and 35 of 70 rows. The
        // view is centred on it, (56 - 28) / 2 = 14 and (70 - 35) / 2 = 17 after the fraction is
        // dropped.
        EXPECT_EQ(drawing->Canvas()->ViewX(), 14);
        EXPECT_EQ(drawing->Canvas()->ViewY(), 17);
        EXPECT_FALSE(drawing->Button(HBodyMarkDrawingDlg::kZoomIn)->IsOwnEnabled());
        EXPECT_EQ(drawing->IconColour(HBodyMarkDrawingDlg::kZoomIn), HBodyMarkDrawingDlg::kDisabledIcon);
        ClickCentre(drawing->ProbeBox());
      },
      [&] {
        ASSERT_NE(drawing->Marker(), nullptr);
        EXPECT_TRUE(drawing->Marker()->IsShown());
        // The first click on the marker picks it up. From then on it follows the trackball and the
        // knob until the button is released in a later step.
        ClickCentre(drawing->Marker());
      },
      [&] {
        EXPECT_FALSE(drawing->Marker()->IsIdle());
        // The trackball carries it; steps are relative while it follows.
        markerX = drawing->Marker()->GetX();
        markerY = drawing->Marker()->GetY();
        App()->PostMail(MOUSE_MANAGER_ID, INPUT_MAIL_MOVE, 0, PackData(-6, 5));
        App()->PostMail(KNOB_MANAGER_ID, INPUT_MAIL_KNOB_STEP, 2, 30);
      },
      [&] {
        // The posted 30 steps go past a full turn, so the direction wraps round to 6 instead of
        // reading 30.
        EXPECT_EQ(drawing->Marker()->GetDirection(), 6) << "30 steps on from 0";
        EXPECT_NE(drawing->Marker()->GetX(), markerX);
        // The position is taken again after the move. The exact travel is not fixed by the test,
        // so the saved mark is compared with where the marker really ended up.
        markerX = drawing->Marker()->GetX();
        markerY = drawing->Marker()->GetY();
        PressButton(INPUT_MAIL_LEFT_BUTTON, GM_LBUTTON_UP);
      },
      [&] {
        EXPECT_TRUE(drawing->Marker()->IsIdle());
        App()->PostMail(KNOB_MANAGER_ID, INPUT_MAIL_KNOB_STEP, 2, 3);
      },
      [&] {
        EXPECT_EQ(drawing->Marker()->GetDirection(), 6) << "a placed marker does not turn";
        // The corner has to be read while the dialog is still open, because OK closes it and the
        // saved probe position is checked relative to this point.
        drawing->PreviewCorner(previewX, previewY);
        ClickCentre(Descendant(drawing, DIALOG_OK_ID));
      },
      [&] {
        HBodyMarkDef* made = HBodyMarkDefPool::Instance().Find(HBodyMarkDefPool::kFirstCustomId);
        ASSERT_NE(made, nullptr) << "the first drawn mark";
        EXPECT_TRUE(HBodyMarkLibPool::Instance().Find(HBodyMarkLibPool::kUserLibraryId)->Contains(made));
        EXPECT_EQ(HPointListPicture::Count(made->GetPicture()), 3);
        EXPECT_EQ(HPointListPicture::Width(made->GetPicture()), 56);
        EXPECT_EQ(HPointListPicture::Height(made->GetPicture()), 70);
        EXPECT_TRUE(made->HasProbe());
        EXPECT_EQ(made->Angle(), 6);
        int16_t px = 0, py = 0;
        made->ProbePosition(px, py);
        // The mark stores the probe's place relative to the picture, not to the screen, hence the
        // difference between marker and preview corner.
        EXPECT_EQ(px, markerX - previewX) << "where the trackball left the marker on the preview";
        EXPECT_EQ(py, markerY - previewY);
        ASSERT_EQ(dynamic_cast<HBodyMarkLibPage*>(editor->Pages()->GetCurrentPage())->Cells().size(), 1u);
        ClickCentre(dynamic_cast<HBodyMarkLibPage*>(editor->Pages()->GetCurrentPage())->Cells()[0]);
      },
      [&] {
        EXPECT_EQ(editor->SelectedIndex(), 0);
        // A click beside the cells clears the selection.
        HGraphObject* page = editor->Pages()->GetCurrentPage();
        // With a single cell on the page, a point in the middle and 20 pixels above the lower edge
        // is clear of it.
        Click(page->GetX() + page->GetWidth() / 2, page->GetY() + page->GetHeight() - 20);
      },
      [&] {
        // Inside this step page means the library page and hides the outer variable of the same
        // name, which is the preset page.
        auto* page = dynamic_cast<HBodyMarkLibPage*>(editor->Pages()->GetCurrentPage());
        EXPECT_EQ(editor->SelectedIndex(), -1);
        EXPECT_FALSE(page->Cells()[0]->IsSelected());
        EXPECT_FALSE(editor->Button(HBodyMarkCustomEditingDlg::kEdit)->IsOwnEnabled());
        EXPECT_EQ(page->Cells()[0]->GetBorderStyle(), 0) << "the pointer is not over it";
        HGraphObject* c = page->Cells()[0];
        MovePointer(c->GetX() + c->GetWidth() / 2, c->GetY() + c->GetHeight() / 2);
      },
      [&] {
        auto* c = dynamic_cast<HBodyMarkLibPage*>(editor->Pages()->GetCurrentPage())->Cells()[0];
        // Hovering and selecting are separate states: the border style changes under the pointer
        // while the cell stays unselected until it is clicked.
        EXPECT_EQ(c->GetBorderStyle(), 3) << "the pointer over it draws its border";
        EXPECT_FALSE(c->IsSelected());
        ClickCentre(c);
      },
      [&] { ClickCentre(editor->Button(HBodyMarkCustomEditingDlg::kEdit)); },
      [&] {
        drawing = HBodyMarkDrawingDlg::Open();
        ASSERT_NE(drawing, nullptr);
        EXPECT_EQ(points(), drawn) << "Edit draws on the mark's own picture";
        EXPECT_TRUE(drawing->ProbeBox()->GetCheck());
        button(HBodyMarkDrawingDlg::kEraserButton);
      },
      [&] {
        EXPECT_EQ(drawing->IconColour(HBodyMarkDrawingDlg::kEraserButton), HBodyMarkDrawingDlg::kCurrentIcon);
        EXPECT_EQ(drawing->IconColour(HBodyMarkDrawingDlg::kPenButton), HBodyMarkDrawingDlg::kIdleIcon);
        moveTo(11, 20);
      },
      [&] { LeftDown(); },
      [&] { LeftUp(); },
      [&] {
        EXPECT_EQ(points(), (Cells{{10, 20}, {12, 21}}));
        ClickCentre(Descendant(drawing, DIALOG_OK_ID));
      },
      [&] {
        // The count falls from 3 to 2 under the same id, and the next free id is still 10003, so
        // Edit replaced the picture of the existing mark.
        EXPECT_EQ(HPointListPicture::Count(HBodyMarkDefPool::Instance().Find(10002)->GetPicture()), 2);
        EXPECT_EQ(HBodyMarkDefPool::Instance().NextCustomId(), 10003) << "Edit makes no new mark";
        ClickCentre(editor->Button(DIALOG_CANCEL_ID));
      },
      [&] { ClickEntry("Exit"); },
  };
  Script(steps);
  Mail(PRESET_MANAGER_ID, MAIL_SETUP, 0, 0);
  ASSERT_TRUE(ScriptDone());
  EXPECT_EQ(boxes.boxes.size(), 0u);
  // The mail answers with the store's address as an integer, which is turned back into a pointer.
  // An answer of zero becomes null and is stopped by the check below.
  HDataServerBase* store = reinterpret_cast<HDataServerBase*>(Mail(BODYMARK_COMMON_PRESET_ID, MAIL_PRESET_SERVER_ADDRESS, 0, 0));
  ASSERT_NE(store, nullptr);
  char path[kPresetPathBuffer] = {};
  ASSERT_TRUE(store->GetDataFilePath(path, sizeof path));
  ProgramResult rows = RunProgram(
      {"/usr/bin/python3", HALCYRA_SOURCE_DIR "/tests/tools/meas_psd_reader.py", root.Host(path)}, "", {}, true);
  ASSERT_EQ(rows.status, 0) << rows.out;
  EXPECT_NE(rows.out.find("2053 BM 1=10002"), std::string::npos) << rows.out;
  HBodyMarkLibPool::Destroy();
  HBodyMarkDefPool::Destroy();
}

// Load Factory brings back the exam mode's library as its factory file
// holds it; the page then counts as changed until Apply.
TEST_F(BodyMarkPresetPage, LoadFactoryBringsBackTheFactoryLibrary) {
  RegisterBodyMarkPresetPage();
  HBodyMarkPresetDlg* page = nullptr;
  std::vector<int32_t> factory;
  auto addFirst = [&] {
    // The row is measured when the lambda runs, not when it is defined, because page is filled
    // only by the second step.
    const HRect r = page->AvailableList()->GetItemRect(0);
    Click(page->AvailableList()->GetX() + 40, (r.top + r.bottom) / 2);
  };
  Script({
      [&] { ClickEntry("BodyMark Preset"); },
      [&] {
        page = dynamic_cast<HBodyMarkPresetDlg*>(CurrentSetupPage);
        ASSERT_NE(page, nullptr);
        addFirst();
      },
      [&] { ClickCentre(page->Button(HBodyMarkPresetDlg::kAddSelected)); },
      [&] { ClickCentre(page->Button(HBodyMarkPresetDlg::kApply)); },
      [&] {
        // This one-mark list is the state the test later expects back. It is noted after Apply,
        // once the preset file holds the same.
        factory = page->SelectedItems();
        ASSERT_EQ(factory.size(), 1u);
        const std::string current = ExamPresetFile(page->CurrentExamMode());
        ASSERT_FALSE(current.empty());
        // The freshly written preset file is copied over the factory one, so the factory content
        // is known. The copy has to be made before the second Apply, which overwrites the current
        // file with the full list.
        root.WriteFile(ExamPresetFile(page->CurrentExamMode(), true), root.ReadFile(current));
        ClickCentre(page->Button(HBodyMarkPresetDlg::kAddAll));
      },
      [&] { ClickCentre(page->Button(HBodyMarkPresetDlg::kApply)); },
      [&] {
        // The page must differ from the factory state before loading it, or a Load Factory that
        // did nothing would pass too.
        ASSERT_GT(page->SelectedItems().size(), 1u);
        ClickCentre(page->Button(HBodyMarkPresetDlg::kLoadFactory));
      },
      [&] {
        EXPECT_EQ(page->SelectedItems(), factory);
        // Loading changes only what the page shows. The exam mode's library and file follow with
        // the next Apply, so the page has to report the change.
        EXPECT_TRUE(page->HasUnsavedChanges());
        ClickCentre(page->Button(HBodyMarkPresetDlg::kApply));
      },
      [&] { ClickEntry("Exit"); },
  });
  Mail(PRESET_MANAGER_ID, MAIL_SETUP, 0, 0);
  ASSERT_TRUE(ScriptDone());
  HBodyMarkLibPool::Destroy();
  HBodyMarkDefPool::Destroy();
}

// A library of more marks than the tab holds scrolls: the scroll bar
// brings the last row into view, where a click picks its mark.
TEST_F(BodyMarkPresetPage, TheCustomEditorScrollsALibraryLongerThanItsTab) {
  RegisterBodyMarkPresetPage();
  HBodyMarkDefPool& defs = HBodyMarkDefPool::Instance();
  HBodyMarkLibDef* custom = HBodyMarkLibPool::Instance().Find(HBodyMarkLibPool::kUserLibraryId);
  ASSERT_NE(custom, nullptr);
  constexpr int32_t kMarks = 50;
  // The ids run from 10002 to 10051, in the order of the cells, so the last cell is index 49.
  for (int16_t i = 0; i < kMarks; ++i) {
    HPointList picture = HPointListPicture::Make(20, 30, 1, 255, -1);
    // This single point at (10, 15) is what lastPoint looks for. The two offsets there must stay
    // equal to these numbers.
    HPointListPicture::AddPoint(picture, 10, 15);
    defs.Add(std::make_unique<HBodyMarkDefCustom>(static_cast<int16_t>(10002 + i), false, 0, 0, 0, picture, nullptr));
    custom->AddDef(defs.Find(10002 + i), -1, true);
  }
  HBodyMarkCustomEditingDlg* editor = nullptr;
  HBodyMarkLibPage* page = nullptr;
  HVScrollBar* bar = nullptr;
  // The box holding the cells lies inside a port that clips it, and the port's parent is the
  // scroll view. The port's rectangle is therefore the visible area.
  auto portRect = [&] { return AsGraphObject(page->Box()->GetParent())->GetRect(); };
  auto lastInView = [&] {
    // The cell counts as visible only when its whole height is inside the port; a partly cut row
    // does not count.
    const HRect cell = page->Cells().back()->GetRect(), port = portRect();
    return cell.top >= port.top && cell.bottom <= port.bottom;
  };
  // The one point of the last mark's picture, on the screen.
  auto lastPoint = [&] {
    const HRect cell = page->Cells().back()->GetRect();
    return Capture(HRect(cell.left + 10, cell.top + 15, cell.left + 11, cell.top + 16)).at(0) & 0xFFFFFF;
  };
  auto pageDown = [&] {
    // On the track between the thumb and the bar's lower arrow.
    if (!lastInView()) Click(bar->GetX() + bar->GetWidth() / 2, bar->GetY() + bar->GetHeight() - 60);
  };
  Script({
      [&] { ClickEntry("BodyMark Preset"); },
      [&] {
        auto* presets = dynamic_cast<HBodyMarkPresetDlg*>(CurrentSetupPage);
        ASSERT_NE(presets, nullptr);
        ClickCentre(presets->Button(HBodyMarkPresetDlg::kUserDefined));
      },
      [&] {
        editor = HBodyMarkCustomEditingDlg::Open();
        ASSERT_NE(editor, nullptr);
        page = dynamic_cast<HBodyMarkLibPage*>(editor->Pages()->GetCurrentPage());
        ASSERT_NE(page, nullptr);
        ASSERT_EQ(page->Cells().size(), static_cast<size_t>(kMarks));
        auto* frame = dynamic_cast<HScrollView*>(AsGraphObject(page->Box()->GetParent())->GetParent());
        ASSERT_NE(frame, nullptr);
        bar = frame->GetVScrollBar();
        ASSERT_NE(bar, nullptr) << "six rows need a scroll bar";
        EXPECT_FALSE(lastInView()) << "the last row starts below the tab";
        // The pixel is read where the cell would stand if it were not clipped. Finding no point
        // there shows that the port really cuts off what lies below it.
        EXPECT_NE(lastPoint(), 0xFFFFFFu) << "and is not drawn there";
        pageDown();
      },
      pageDown,
      pageDown,
      pageDown,
      [&] {
        // Up to four page clicks have been made by now. If the library grew so long that these are
        // not enough, the test stops here instead of clicking a hidden cell.
        ASSERT_TRUE(lastInView());
        EXPECT_EQ(lastPoint(), 0xFFFFFFu) << "scrolled into view, it is drawn";
        ClickCentre(page->Cells().back());
      },
      [&] {
        EXPECT_EQ(editor->SelectedIndex(), kMarks - 1);
        ClickCentre(editor->Button(DIALOG_CANCEL_ID));
      },
      [&] { ClickEntry("Exit"); },
  });
  Mail(PRESET_MANAGER_ID, MAIL_SETUP, 0, 0);
  ASSERT_TRUE(ScriptDone());
  HBodyMarkLibPool::Destroy();
  HBodyMarkDefPool::Destroy();
}

// Where to click the row of a mark in a list; false when the list lacks it.
bool RowOf(HListView* list, int32_t id, int32_t& x, int32_t& y) {
  // A row carries its mark's id as user data. The first match wins, and x and y are left untouched
  // when there is none, so the caller must look at the result first.
  for (int32_t row = 0; row < list->GetItemCount(); ++row)
    if (static_cast<int32_t>(list->GetItem(row)->GetUserData()) == id) {
      RowPoint(list, row, x, y);
      return true;
    }
  return false;
}

// A row shows its mark's outline, centred in the outline's column, in the
// list colour: every point of the outline is lit on the screen.
void ExpectOutlineInRow(const std::function<uint32_t(int32_t, int32_t)>& pixel, HListView* list, int32_t id) {
  // Capturing the screen belongs to the fixture, which a free function cannot reach, so the caller
  // passes it in as pixel. A failed ASSERT here returns from this helper only.
  HBodyMarkDef* def = HBodyMarkDefPool::Instance().Find(id);
  ASSERT_NE(def, nullptr);
  int32_t row = 0;
  while (row < list->GetItemCount() && static_cast<int32_t>(list->GetItem(row)->GetUserData()) != id) ++row;
  // The search stops at the item count when the mark is not listed. This check catches that before
  // the row is used.
  ASSERT_LT(row, list->GetItemCount());
  const HRect r = list->GetItemRect(row);
  EXPECT_EQ(r.Height(), HBodyMarkPresetDlg::kRowHeight);
  const int32_t column = list->GetColumnWidths()[1];
  const HPointList& outline = def->GetPicture();
  // The outline is centred sideways only: a picture 56 wide in a column of 100 would start (100 -
  // 56) / 2 = 22 pixels into the cell. Its rows are counted from the top of the list row.
  const int32_t left = list->GetX() + list->GetItem(row)->GetCellX(1) + (column - HPointListPicture::Width(outline)) / 2;
  const uint32_t colour = HColorRoleLib::Instance().GetColor(HBodyMarkListCell::kColourRole, 0) & 0xFFFFFF;
  int32_t lit = 0;
  for (int32_t i = 0; i < HPointListPicture::Count(outline); ++i) {
    const int32_t x = left + HPointListPicture::X(outline, i), y = r.top + HPointListPicture::Y(outline, i);
    // The comparison adds 1 for a matching pixel and 0 otherwise, so one check at the end reports
    // the whole outline instead of one failure per point.
    lit += (pixel(x, y) & 0xFFFFFF) == colour;
  }
  EXPECT_EQ(lit, HPointListPicture::Count(outline)) << "mark " << id;
}

// The first selected mark shows in the preview with its probe marker where
// the library puts it; a click makes the marker follow the trackball
// (green), the knob turns it, the next click puts it down (yellow) and the
// page remembers the place, which the mark shows again when it is picked
// anew. Apply gives the exam mode's library that place and direction.
TEST_F(BodyMarkPresetPage, ThePreviewsMarkerFollowsTheTrackballTurnsWithTheKnobAndApplyKeepsItsPlace) {
  RegisterBodyMarkPresetPage();
  // Two cats: rows the list shows without scrolling.
  constexpr int32_t kFirst = 3, kSecond = 4;
  HBodyMarkPresetDlg* page = nullptr;
  int32_t exam = -1, previewX = 0, previewY = 0, markerX = 0, markerY = 0;
  auto marker = [&] { return page->Marker(); };
  // The helper says whether the row was found, which lets each step assert it and not go on with a
  // click that never happened.
  auto pick = [&](int32_t id) {
    int32_t x, y;
    if (!RowOf(page->SelectedList(), id, x, y)) return false;
    Click(x, y);
    return true;
  };
  Script({
      [&] { ClickEntry("BodyMark Preset"); },
      [&] {
        page = dynamic_cast<HBodyMarkPresetDlg*>(CurrentSetupPage);
        ASSERT_NE(page, nullptr);
        exam = page->CurrentExamMode();
        EXPECT_EQ(page->Preview()->GetPointCount(), 0) << "nothing is selected";
        EXPECT_EQ(marker(), nullptr);
        ClickCentre(page->Button(HBodyMarkPresetDlg::kAddAll));
      },
      [&] { ASSERT_TRUE(pick(kFirst)); },
      [&] {
        HBodyMarkDef* dog = HBodyMarkDefPool::Instance().Find(kFirst);
        ExpectOutlineInRow([&](int32_t x, int32_t y) { return Capture(HRect(x, y, x + 1, y + 1)).at(0); },
                           page->SelectedList(), kFirst);
        ASSERT_TRUE(page->Preview()->IsShown());
        EXPECT_EQ(page->Preview()->GetPointCount(), dog->PicturePointCount());
        EXPECT_EQ(page->Preview()->GetColor(), HBodyMarkPresetDlg::kPreviewColour);
        ASSERT_NE(marker(), nullptr);
        // The preview's corner is kept for the later steps, because placements are stored relative
        // to it while the marker reports screen positions.
        previewX = page->Preview()->GetX();
        previewY = page->Preview()->GetY();
        // No placement yet: in the middle, pointing the mark's own way.
        EXPECT_EQ(marker()->GetX() - previewX, (56 - 16) / 2);
        EXPECT_EQ(marker()->GetY() - previewY, (70 - 16) / 2);
        EXPECT_EQ(marker()->GetDirection(), dog->Angle());
        EXPECT_EQ(marker()->GetColor(), HBodyMarkDrawingDlg::kMarkerColour);
        ClickCentre(marker());
      },
      [&] {
        EXPECT_FALSE(marker()->IsIdle());
        EXPECT_EQ(marker()->GetColor(), HBodyMarkDrawingDlg::kMarkerMovingColour);
        markerX = marker()->GetX();
        // The move is relative, 6 left and 5 down, and comes with three knob steps, so one step of
        // the script covers both carrying and turning.
        App()->PostMail(MOUSE_MANAGER_ID, INPUT_MAIL_MOVE, 0, PackData(-6, 5));
        App()->PostMail(KNOB_MANAGER_ID, INPUT_MAIL_KNOB_STEP, 2, 3);
      },
      [&] {
        EXPECT_NE(marker()->GetX(), markerX) << "the trackball carries it";
        EXPECT_EQ(marker()->GetDirection(), 9) << "three steps on from 6";
        EXPECT_EQ(marker()->GetColor(), HBodyMarkDrawingDlg::kMarkerMovingColour) << "green after a turn";
        markerX = marker()->GetX();
        markerY = marker()->GetY();
        // Releasing the button puts the marker down. Its position is noted just before, since from
        // here on it must not change.
        PressButton(INPUT_MAIL_LEFT_BUTTON, GM_LBUTTON_UP);
      },
      [&] {
        EXPECT_TRUE(marker()->IsIdle());
        EXPECT_EQ(marker()->GetColor(), HBodyMarkDrawingDlg::kMarkerColour);
        BodyMarkRefInLib at;
        // Placement fills its second argument and answers whether the page remembers a place for
        // the mark. That happens as soon as the marker is put down, before any Apply.
        ASSERT_TRUE(page->Placement(kFirst, at));
        EXPECT_EQ(at.x, markerX - previewX);
        EXPECT_EQ(at.y, markerY - previewY);
        EXPECT_EQ(at.angle, 9);
        EXPECT_TRUE(page->HasUnsavedChanges());
        App()->PostMail(KNOB_MANAGER_ID, INPUT_MAIL_KNOB_STEP, 2, 3);
      },
      [&] {
        EXPECT_EQ(marker()->GetDirection(), 9) << "a placed marker does not turn";
        ASSERT_TRUE(pick(kSecond));
      },
      [&] {
        ASSERT_NE(marker(), nullptr);
        // Going to another mark must not take the first one's place along: this marker is back at
        // 20, the centre.
        EXPECT_EQ(marker()->GetX() - previewX, (56 - 16) / 2) << "the other mark has no placement of its own";
        ASSERT_TRUE(pick(kFirst));
      },
      [&] {
        ASSERT_NE(marker(), nullptr);
        EXPECT_EQ(marker()->GetX(), markerX) << "the first mark's marker stands where it was put";
        EXPECT_EQ(marker()->GetY(), markerY);
        EXPECT_EQ(marker()->GetDirection(), 9);
        ClickCentre(page->Button(HBodyMarkPresetDlg::kApply));
      },
      [&] { ClickEntry("Exit"); },
  });
  Mail(PRESET_MANAGER_ID, MAIL_SETUP, 0, 0);
  ASSERT_TRUE(ScriptDone());
  HBodyMarkLibDef* own = HBodyMarkLibPool::Instance().Find(exam + 1);
  ASSERT_NE(own, nullptr);
  int16_t x = 0, y = 0;
  // These values come from the library in the pool after Setup has closed, so they show what Apply
  // handed over and not what the page still remembers.
  own->RefPosition(kFirst, x, y);
  EXPECT_EQ(x, markerX - previewX);
  EXPECT_EQ(y, markerY - previewY);
  EXPECT_EQ(own->RefAngle(kFirst), 9);
  own->RefPosition(kSecond, x, y);
  EXPECT_EQ(x, (56 - 16) / 2) << "a mark left alone is centred";
  HBodyMarkLibPool::Destroy();
  HBodyMarkDefPool::Destroy();
}

// The library the page offers marks from is the one of the exam mode's
// application category (the abdominal one where the category has none).
TEST_F(BodyMarkPresetPage, TheAvailableItemsComeFromTheExamModesCategoryLibrary) {
  struct Case {
    int32_t exam, library;
  };
  // Abdomen (0), Cardiology (3), Obstetrics (1), Small Parts (4),
  // Orthopedic (7, no library of its own), Kidney (5, one the standard set
  // lacks, so not in the combo).
  const Case cases[] = {{0, 1006}, {1, 1007}, {4, 1009}, {10, 1011}, {18, 1006}, {6, 1006}};
  for (const Case& c : cases) {
    // The page is built directly for the given exam mode, without Setup or its tree. It is a local
    // of the loop body, so every page is gone before the pools are destroyed.
    HBodyMarkPresetDlg page(App(), 0x5E12, 0, 0, c.exam);
    EXPECT_EQ(page.CurrentExamMode(), c.exam);
    EXPECT_EQ(page.ShownLibrary(), c.library) << "exam mode " << c.exam;
  }
  HBodyMarkLibPool::Destroy();
  HBodyMarkDefPool::Destroy();
}

// A standard mark that no offered library holds is left off the list but
// kept: Apply writes it back after the listed ones, with its place. The
// user's own marks are always listed.
std::vector<int32_t> NoCategoryOffered() { return {7}; }

TEST_F(BodyMarkPresetPage, MarksTheSystemDoesNotOfferStayHiddenAndApplyKeepsThem) {
  RegisterBodyMarkPresetPage();
  // The source is a plain function used in place of the system's own answer. It offers only
  // category 7, which has no library of its own, so the marks of the standard libraries count as
  // not offered. It stays installed until it is reset with null after the run.
  SetBodyMarkCategorySource(&NoCategoryOffered);
  HBodyMarkDefPool& defs = HBodyMarkDefPool::Instance();
  defs.Add(std::make_unique<HBodyMarkDefCustom>(10002, true, 4, 4, 0, HPointListPicture::Make(56, 70, 0, 0, 0), "Paw"));
  HBodyMarkLibPool::Instance().Find(HBodyMarkLibPool::kUserLibraryId)->AddDef(defs.Find(10002), -1, true);
  // The page opens the first exam mode, the abdominal one.
  HBodyMarkLibDef* own = HBodyMarkLibPool::Instance().GetOrCreateExamLib(0, "Mine", 6);
  // The link follows the same rule as elsewhere, library id = exam mode + 1, so library 1 belongs
  // to exam mode 0.
  HBodyMarkLibPool::Instance().SetExamLib(1, 0);
  // The three numbers after the mark are x, y and angle. They differ from each other and from a
  // centred placement, so a swapped or recomputed value would show at the end.
  own->AddDefAt(defs.Find(6), 3, 4, 5, -1);
  own->AddDefAt(defs.Find(10002), 10, 11, 12, -1);
  HBodyMarkPresetDlg* page = nullptr;
  Script({
      [&] { ClickEntry("BodyMark Preset"); },
      [&] {
        page = dynamic_cast<HBodyMarkPresetDlg*>(CurrentSetupPage);
        ASSERT_NE(page, nullptr);
        ASSERT_EQ(page->CurrentExamMode(), 0);
        EXPECT_EQ(page->SelectedItems(), std::vector<int32_t>{10002});
        EXPECT_EQ(page->HiddenItems(), std::vector<int32_t>{6});
        EXPECT_EQ(page->AvailableList()->GetItemCount(), 18) << "the standard library itself is still offered";
        // Remove All acts on the listed marks. The hidden one is not in that list, and this is the
        // case in which it could most easily be lost.
        ClickCentre(page->Button(HBodyMarkPresetDlg::kRemoveAll));
      },
      [&] {
        EXPECT_TRUE(page->SelectedItems().empty());
        ClickCentre(page->Button(HBodyMarkPresetDlg::kApply));
      },
      [&] { ClickEntry("Exit"); },
  });
  Mail(PRESET_MANAGER_ID, MAIL_SETUP, 0, 0);
  ASSERT_TRUE(ScriptDone());
  SetBodyMarkCategorySource(nullptr);
  // The library is looked up again by its id after Apply, so the checks do not depend on the
  // pointer taken before the page worked on it.
  own = HBodyMarkLibPool::Instance().Find(1);
  ASSERT_NE(own, nullptr);
  ASSERT_EQ(own->RefCount(), 1) << "the user's mark removed, the hidden one kept";
  const BodyMarkRefInLib kept = own->GetRef(0);
  EXPECT_EQ(kept.id, 6);
  EXPECT_EQ(kept.x, 3);
  EXPECT_EQ(kept.y, 4);
  EXPECT_EQ(kept.angle, 5);
  HBodyMarkLibPool::Destroy();
  HBodyMarkDefPool::Destroy();
}

}  // namespace
