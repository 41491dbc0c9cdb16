// The comment page of Setup: picked from the tree, it composes the exam
// mode's menu library from a standard library's comments and a typed one,
// and Apply keeps it as library exam mode + 10 and writes both comment
// preset files, which the Python reader of table-shaped preset files reads.
#include <gtest/gtest.h>

#include "SetupFixture.h"
#include "support/RunProgram.h"
#include "zivudid/application/preset/HCommentPresetDlg.h"
#include "zivudid/application/preset/HCommentTableOper.h"
#include "zivudid/application/preset/HExamModeStore.h"
#include "zivudid/component/patient/annotation/HAnnotationPresets.h"
#include "zivudid/component/patient/annotation/HCommentLib.h"
#include "zivudid/component/patient/annotation/HCommentListView.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HEditText.h"
#include "zivudid/framework/widgets/HListItem.h"
#include "zivudid/framework/widgets/HListView.h"

namespace {

using CommentPresetPage = SetupFixture;

// Hands a store's data file to the Python reader and returns what it prints. A null store or one
// without a path gives an empty string, so callers may pass the result of a failed dynamic_cast; a
// search for an expected row then fails instead of crashing.
std::string Rows(TempRoot& root, HDataServerBase* store) {
  char path[kPresetPathBuffer] = {};
  if (!store || !store->GetDataFilePath(path, sizeof path)) return "";
  ProgramResult r = RunProgram(
      {"/usr/bin/python3", HALCYRA_SOURCE_DIR "/tests/tools/meas_psd_reader.py", root.Host(path)}, "", {}, true);
  // The check is an EXPECT because gtest's ASSERT macros cannot be used in a function that returns
  // a value; the reader's output becomes the failure message.
  EXPECT_EQ(r.status, 0) << r.out;
  return r.out;
}

// Walks the manager's nodes until GetNode returns null and compares each node's comment store by
// its exam mode id. Null comes back when the manager is not found or no node serves the mode.
HDataServerBase* ExamStore(int32_t exam) {
  auto* manager = dynamic_cast<HExamModeServerMng*>(FindObjectById(EXAM_MODE_MANAGER_ID));
  for (int32_t i = 0; manager && manager->GetNode(i); ++i)
    if (manager->GetNode(i)->GetCommentPresets()->GetExamModeId() == exam) return manager->GetNode(i)->GetCommentPresets();
  return nullptr;
}

// The ids of the available list's first n comments.
std::vector<int32_t> FirstAvailable(HCommentPresetDlg* page, int32_t n) {
  // A list shorter than n gives fewer ids rather than an error, so callers assert the size before
  // they index the result.
  std::vector<int32_t> ids;
  for (int32_t i = 0; i < n && i < page->AvailableList()->GetItemCount(); ++i)
    ids.push_back(static_cast<int32_t>(page->AvailableList()->GetItem(i)->GetUserData()));
  return ids;
}

// A cell of the page's table, two to a row, on the screen.
void CellCentre(HCommentPresetDlg* page, int32_t cell, int32_t& x, int32_t& y) {
  // Cells are numbered along the rows: cell 3 is row 3 / 2 = 1, column 3 % 2 = 1. VisualRect
  // answers in the view's own coordinates, so the view's position is added to get a point that can
  // be clicked.
  HCommentCellTable* view = page->Table()->View();
  HRect r;
  view->VisualRect(r, view->IndexOf(cell / 2, cell % 2));
  x = view->GetX() + (r.left + r.right) / 2;
  y = view->GetY() + (r.top + r.bottom) / 2;
}

TEST_F(CommentPresetPage, ApplyKeepsTheComposedLibraryAndWritesBothPresetFiles) {
  // The page is registered before Setup opens, so that its entry is there for the first step to
  // click.
  RegisterCommentPresetPage();
  HCommentPresetDlg* page = nullptr;
  // Both ids start at -1 and are filled in by a step. An ASSERT inside a step leaves that lambda
  // alone, not the test, which is why exam is checked again once the script is over.
  int32_t exam = -1, picked = -1;
  Script({
      [&] { ClickEntry("Comment Preset"); },
      [&] {
        // The page exists only once its entry has been clicked, so the pointer is fetched in the
        // step after the click. The cast gives null if some other page is open.
        page = dynamic_cast<HCommentPresetDlg*>(CurrentSetupPage);
        ASSERT_NE(page, nullptr);
        exam = page->CurrentExamMode();
        ASSERT_GE(page->AvailableList()->GetItemCount(), 1);
        // A list item carries its comment's definition id as user data; the id is kept to
        // recognise the comment in the table, the library and the file.
        picked = static_cast<int32_t>(page->AvailableList()->GetItem(0)->GetUserData());
        // The list's cells are comment cells showing their definitions.
        const auto* cell = dynamic_cast<HCommentListCell*>(page->AvailableList()->GetItem(0)->GetCell(0));
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->GetDefId(), picked);
        EXPECT_STREQ(page->AvailableList()->GetItemText(0, 0), HCommentDefPool::GetInstance().FindById(picked)->GetText());
        // No row is clicked first: the button takes the row that is already selected, which has to
        // be the first one for the next step's check to hold.
        ClickCentre(page->Button(HCommentPresetDlg::kAddSelected));
      },
      [&] {
        // A single space is no comment; a text is one of the user's own.
        page->NewCommentEdit()->SetText(" ");
        ClickCentre(page->Button(HCommentPresetDlg::kAddComment));
      },
      [&] {
        // Each click is checked in the step after it. Here the lone space must have added nothing,
        // so the selection is still the one picked comment.
        EXPECT_EQ(page->SelectedItems(), std::vector<int32_t>{picked});
        page->NewCommentEdit()->SetText("Paw pad");
        ClickCentre(page->Button(HCommentPresetDlg::kAddComment));
      },
      [&] {
        EXPECT_EQ(page->SelectedItems().size(), 2u);
        EXPECT_TRUE(page->HasUnsavedChanges());
        // Only the display name is typed over; the library's name key is expected to stay
        // "General" below.
        page->NameEdit()->SetText("Vet Abd");
        ClickCentre(page->Button(HCommentPresetDlg::kApply));
      },
      [&] {
        EXPECT_FALSE(page->HasUnsavedChanges());
        ClickEntry("Exit");
      },
  });
  // The steps above are only queued by Script; this message opens Setup, where they run in turn up
  // to the click on Exit. All checks below therefore see the state after the page has closed.
  Mail(PRESET_MANAGER_ID, MAIL_SETUP, 0, 0);
  ASSERT_TRUE(ScriptDone());
  ASSERT_GE(exam, 0);

  HCommentLibDefPool& libs = HCommentLibDefPool::GetInstance();
  // The library id is derived from the exam mode: mode 3, for instance, would own library 13.
  HCommentLibDef* own = libs.FindById(exam + 10);
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own->GetType(), 2);
  EXPECT_STREQ(own->GetNameKey(), "General");
  EXPECT_STREQ(own->GetName(), "Vet Abd");
  // Compares pointers: looking up by exam mode must lead to the very library found by id, not to
  // an equal copy.
  EXPECT_EQ(libs.GetLibraryForExamMode(exam), own);
  ASSERT_EQ(own->GetRawCount(), 2);
  // The new comment's id is handed out at run time, so it is read from the second place, after the
  // picked comment, and reused in the expected rows. Only its lower bound is known beforehand.
  const int32_t typed = own->GetRawAt(1)->GetId();
  EXPECT_GE(typed, 20112);
  EXPECT_STREQ(own->GetRawAt(1)->GetText(), "Paw pad");

  const std::string lib = std::to_string(exam + 10);
  const std::string examRows = Rows(root, ExamStore(exam));
  // One row names the library, one Com2Lib row per comment ties it to the library, and one ties
  // the library to the exam mode. With mode 3 and comment 20 the second row sought would be "2052
  // Com2Lib 1=13 2=20".
  for (const std::string& row : {"2052 CommLib 1=" + lib + " 2=\"Vet Abd\"",
                                 "2052 Com2Lib 1=" + lib + " 2=" + std::to_string(picked),
                                 "2052 Com2Lib 1=" + lib + " 2=" + std::to_string(typed),
                                 "2052 Lib2Exm 1=" + lib + " 2=" + std::to_string(exam)})
    EXPECT_NE(examRows.find(row), std::string::npos) << row << "\n" << examRows;
  // The exam mode's rows refer to the typed comment by id; its text is looked for in the shared
  // store's file.
  const std::string sharedRows = Rows(root, dynamic_cast<HDataServerBase*>(FindObjectById(COMMENT_COMMON_PRESET_ID)));
  EXPECT_NE(sharedRows.find("2052 Comment 1=" + std::to_string(typed) + " 2=\"Paw pad\""), std::string::npos)
      << sharedRows;
  // The pools are singletons that outlive a test, so they are dropped to keep this test's library
  // and comments out of the next. Libraries go first, as they are filled with definitions from the
  // other pool.
  HCommentLibDefPool::DestroyInstance();
  HCommentDefPool::DestroyInstance();
}

// The selected comments stand two to a row: a clicked cell is moved right,
// down, left and up by its buttons (each off at the table's edge), "<"
// leaves its cell blank, ">" fills a blank current cell, and Apply keeps the
// cells in their order, the blank one with them.
TEST_F(CommentPresetPage, TheTwoColumnTableMovesTheClickedCellAndApplyKeepsTheCellsOrder) {
  RegisterCommentPresetPage();
  HCommentPresetDlg* page = nullptr;
  int32_t exam = -1;
  std::vector<int32_t> picked;
  constexpr int32_t kBlank = HCommentDefPool::kBlankId;
  auto table = [&] { return page->Table(); };
  auto clickCell = [&](int32_t cell) {
    // The position is worked out at each click, because the cells may shift as the table changes
    // between steps.
    int32_t x = 0, y = 0;
    CellCentre(page, cell, x, y);
    Click(x, y);
  };
  auto enabled = [&](int32_t id) { return page->Button(id)->IsOwnEnabled(); };
  Script({
      [&] { ClickEntry("Comment Preset"); },
      [&] {
        page = dynamic_cast<HCommentPresetDlg*>(CurrentSetupPage);
        ASSERT_NE(page, nullptr);
        exam = page->CurrentExamMode();
        // Four of the five go into the table, and the fifth is kept back to fill a blank cell
        // later.
        picked = FirstAvailable(page, 5);
        ASSERT_EQ(picked.size(), 5u);
        EXPECT_EQ(table()->GetRowCount(), 1) << "an empty library shows one empty row";
        ClickCentre(page->Button(HCommentPresetDlg::kAddSelected));
      },
      // ">" takes one after the other: the pick moves on each time.
      [&] { ClickCentre(page->Button(HCommentPresetDlg::kAddSelected)); },
      [&] { ClickCentre(page->Button(HCommentPresetDlg::kAddSelected)); },
      [&] { ClickCentre(page->Button(HCommentPresetDlg::kAddSelected)); },
      [&] {
        // Four presses without a click in the list give the first four comments in list order,
        // which shows that the selection advances by itself.
        ASSERT_EQ(page->SelectedItems(), std::vector<int32_t>(picked.begin(), picked.begin() + 4));
        EXPECT_EQ(table()->GetRowCount(), 3) << "two rows of comments and an empty one";
        // Cell 1 is the right half of the first row: comments fill a row before starting the next.
        EXPECT_EQ(table()->GetCellText(1), HCommentDefPool::GetInstance().FindById(picked[1])->GetText());
        clickCell(0);
      },
      [&] {
        EXPECT_EQ(table()->GetSelectedCell(), 0);
        // Cell 0 is the top left corner, so left and up have nowhere to go while right and down
        // do.
        EXPECT_FALSE(enabled(HCommentPresetDlg::kMoveLeft));
        EXPECT_FALSE(enabled(HCommentPresetDlg::kMoveUp));
        EXPECT_TRUE(enabled(HCommentPresetDlg::kMoveRight));
        EXPECT_TRUE(enabled(HCommentPresetDlg::kMoveDown));
        ClickCentre(page->Button(HCommentPresetDlg::kMoveRight));
      },
      [&] {
        // A move swaps two cells and shifts nothing else. Writing the comments as 0 1 2 3, moving
        // cell 0 right gives 1 0 2 3.
        EXPECT_EQ(page->SelectedItems(), (std::vector<int32_t>{picked[1], picked[0], picked[2], picked[3]}));
        EXPECT_EQ(table()->GetSelectedCell(), 1) << "the moved comment stays current";
        EXPECT_FALSE(enabled(HCommentPresetDlg::kMoveRight));
        EXPECT_TRUE(enabled(HCommentPresetDlg::kMoveLeft));
        ClickCentre(page->Button(HCommentPresetDlg::kMoveDown));
      },
      [&] {
        // Down swaps with the cell two places on, here cells 1 and 3, so 1 0 2 3 becomes 1 3 2 0
        // and the current cell is 3.
        EXPECT_EQ(page->SelectedItems(), (std::vector<int32_t>{picked[1], picked[3], picked[2], picked[0]}));
        EXPECT_EQ(table()->GetSelectedCell(), 3);
        ClickCentre(page->Button(HCommentPresetDlg::kMoveLeft));
      },
      [&] {
        // Left swaps cells 3 and 2: 1 3 2 0 becomes 1 3 0 2.
        EXPECT_EQ(page->SelectedItems(), (std::vector<int32_t>{picked[1], picked[3], picked[0], picked[2]}));
        ClickCentre(page->Button(HCommentPresetDlg::kMoveUp));
      },
      [&] {
        // Up swaps cells 2 and 0: 1 3 0 2 becomes 0 3 1 2, and comment 0 is back in the corner
        // where it began.
        EXPECT_EQ(page->SelectedItems(), (std::vector<int32_t>{picked[0], picked[3], picked[1], picked[2]}));
        EXPECT_EQ(table()->GetSelectedCell(), 0);
        EXPECT_FALSE(enabled(HCommentPresetDlg::kMoveUp));
        clickCell(1);
      },
      [&] { ClickCentre(page->Button(HCommentPresetDlg::kRemoveSelected)); },
      [&] {
        // Removing does not close the gap: the list still has four entries, with the blank id in
        // cell 1 where comment 3 was.
        EXPECT_EQ(page->SelectedItems(), (std::vector<int32_t>{picked[0], kBlank, picked[1], picked[2]}));
        EXPECT_EQ(table()->GetCellText(1), "");
        // The fifth comment goes into the current blank cell.
        EXPECT_EQ(page->AvailableList()->GetFirstSelectedIndex(), 4);
        // A second cell is blanked so that two are empty when ">" is pressed; going back to cell 1
        // beforehand decides which one is filled.
        clickCell(2);
      },
      [&] { ClickCentre(page->Button(HCommentPresetDlg::kRemoveSelected)); },
      [&] { clickCell(1); },
      [&] { ClickCentre(page->Button(HCommentPresetDlg::kAddSelected)); },
      [&] {
        // From 0 blank 1 2, clearing cell 2 gives 0 blank blank 2, and filling cell 1 gives 0 4
        // blank 2.
        EXPECT_EQ(page->SelectedItems(), (std::vector<int32_t>{picked[0], picked[4], kBlank, picked[2]}));
        ClickCentre(page->Button(HCommentPresetDlg::kApply));
      },
      [&] { ClickEntry("Exit"); },
  });
  Mail(PRESET_MANAGER_ID, MAIL_SETUP, 0, 0);
  ASSERT_TRUE(ScriptDone());
  HCommentLibDef* own = HCommentLibDefPool::GetInstance().FindById(exam + 10);
  ASSERT_NE(own, nullptr);
  std::vector<int32_t> kept;
  // The raw entries include the blank one, so its place in the order can be compared as well.
  for (int32_t i = 0; i < own->GetRawCount(); ++i) kept.push_back(own->GetRawAt(i)->GetId());
  EXPECT_EQ(kept, (std::vector<int32_t>{picked[0], picked[4], kBlank, picked[2]}));
  HCommentLibDefPool::DestroyInstance();
  HCommentDefPool::DestroyInstance();
}

// A double click types into a cell: a new text becomes a comment of the
// user's own in that cell, a text another cell holds leaves it blank. A
// library name typed that another exam mode's library bears asks whether to
// take that library's comments: OK takes them, Cancel keeps the table.
TEST_F(CommentPresetPage, ATypedCellMakesTheUsersCommentAndAnotherLibrarysNameOffersItsComments) {
  RegisterCommentPresetPage();
  HCommentPresetDlg* page = nullptr;
  std::vector<int32_t> picked, other;
  constexpr int32_t kBlank = HCommentDefPool::kBlankId;
  HCommentDefPool& defs = HCommentDefPool::GetInstance();
  auto table = [&] { return page->Table(); };
  // Leaves the editor open after typing. The text is checked only after the next step has clicked
  // elsewhere, so every use needs such a click to follow.
  auto typeInto = [&](int32_t cell, const std::string& text) {
    int32_t x = 0, y = 0;
    CellCentre(page, cell, x, y);
    DoubleClick(x, y);
    ASSERT_NE(table()->View()->GetEditor(), nullptr) << "an editor on cell " << cell;
    // The editor opens on the cell's text: typed over.
    table()->View()->GetEditor()->SetText("");
    Type(text);
  };
  auto clickCell = [&](int32_t cell) {
    int32_t x = 0, y = 0;
    CellCentre(page, cell, x, y);
    Click(x, y);
  };
  Script({
      [&] { ClickEntry("Comment Preset"); },
      [&] {
        page = dynamic_cast<HCommentPresetDlg*>(CurrentSetupPage);
        ASSERT_NE(page, nullptr);
        // Two comments go into the table and the other two into the second library, so the two
        // sets cannot be confused.
        picked = FirstAvailable(page, 4);
        ASSERT_EQ(picked.size(), 4u);
        // Another exam mode's library, with a name and two comments.
        HCommentLibDefPool& libs = HCommentLibDefPool::GetInstance();
        // The library belongs to the exam mode numbered one above the page's, so its name is not
        // the page's own library's.
        HCommentLibDef* heart = libs.GetOrCreateDefault(page->CurrentExamMode() + 1 + HCommentLibDefPool::kDefaultOffset,
                                                        "General");
        ASSERT_NE(heart, nullptr);
        heart->SetName("Heart");
        for (int32_t id : {picked[2], picked[3]}) heart->Append(defs.FindById(id));
        other = {picked[2], picked[3]};
        ClickCentre(page->Button(HCommentPresetDlg::kAddSelected));
      },
      [&] { ClickCentre(page->Button(HCommentPresetDlg::kAddSelected)); },
      [&] { typeInto(2, "Paw pad"); },
      [&] { clickCell(0); },
      [&] {
        ASSERT_EQ(page->SelectedItems().size(), 3u);
        const HCommentDef* typed = defs.FindById(page->SelectedItems()[2]);
        ASSERT_NE(typed, nullptr);
        EXPECT_TRUE(typed->IsCustom());
        EXPECT_STREQ(typed->GetText(), "Paw pad");
        EXPECT_EQ(table()->GetCellText(2), "Paw pad");
        EXPECT_TRUE(page->HasUnsavedChanges());
        // The first cell's text typed into the second.
        typeInto(1, defs.FindById(picked[0])->GetText());
      },
      [&] { clickCell(3); },
      [&] {
        // Cell 1 held the second comment until the first one's text was typed over it. The third
        // entry is compared with itself, since its id is handed out at run time; the first two and
        // the count are what is tested.
        EXPECT_EQ(page->SelectedItems(), (std::vector<int32_t>{picked[0], kBlank, page->SelectedItems()[2]}));
        EXPECT_EQ(table()->GetCellText(1), "") << "a text another cell holds leaves the cell blank";
        // The click moves the focus to the name field, so that the letters typed next land there.
        ClickCentre(page->NameEdit());
      },
      [&] {
        page->NameEdit()->SetText("");
        // The answer is set before the typing, because the question comes up while the name is
        // being typed.
        boxes.answer = DLG_RESULT_CANCEL;
        Type("Heart");
      },
      [&] {
        ASSERT_FALSE(boxes.boxes.empty());
        EXPECT_EQ(boxes.boxes.back().text, "Library is existed!Do you want to load the existing library?");
        EXPECT_EQ(page->SelectedItems().size(), 3u) << "Cancel keeps the table";
        EXPECT_STREQ(page->NameEdit()->GetText(), "Heart");
        // Setting "Hear" takes the name back to one letter short; the "t" then completes it and
        // raises the question a second time, now answered with OK.
        page->NameEdit()->SetText("Hear");
        boxes.answer = DLG_RESULT_OK;
        Type("t");
      },
      [&] {
        // The table is replaced, not added to: three entries become the other library's two.
        EXPECT_EQ(page->SelectedItems(), other) << "OK takes the other library's comments";
        EXPECT_EQ(table()->GetCellText(1), defs.FindById(picked[3])->GetText());
        EXPECT_TRUE(page->HasUnsavedChanges());
      },
      [&] { ClickEntry("Exit"); },
  });
  boxes.answer = DLG_RESULT_OK;
  Mail(PRESET_MANAGER_ID, MAIL_SETUP, 0, 0);
  ASSERT_TRUE(ScriptDone());
  HCommentLibDefPool::DestroyInstance();
  HCommentDefPool::DestroyInstance();
}

// Load Factory puts the exam mode's factory comment library back, which
// then waits for Apply; Delete takes a typed comment out of the page, out of
// every library and out of the comment pool.
TEST_F(CommentPresetPage, LoadFactoryBringsBackTheFactoryLibraryAndDeleteForgetsATypedComment) {
  RegisterCommentPresetPage();
  HCommentPresetDlg* page = nullptr;
  int32_t exam = -1, typed = -1;
  std::vector<int32_t> factory;
  // Gives the row of the available list that carries the id, or -1 when no row does; the last
  // steps rely on the -1 to see that the comment has gone.
  auto rowOf = [&](int32_t id) {
    HListView* list = page->AvailableList();
    for (int32_t i = 0; i < list->GetItemCount(); ++i)
      if (list->GetItem(i)->GetUserData() == id) return i;
    return -1;
  };
  Script({
      [&] { ClickEntry("Comment Preset"); },
      [&] {
        page = dynamic_cast<HCommentPresetDlg*>(CurrentSetupPage);
        ASSERT_NE(page, nullptr);
        exam = page->CurrentExamMode();
        ClickCentre(page->Button(HCommentPresetDlg::kAddSelected));
      },
      [&] { ClickCentre(page->Button(HCommentPresetDlg::kApply)); },
      [&] {
        // What Apply wrote becomes the exam mode's factory file.
        factory = page->SelectedItems();
        ASSERT_EQ(factory.size(), 1u);
        char current[kPresetPathBuffer] = {}, copy[kPresetPathBuffer] = {};
        // Copies the store's current file to the path of its factory file, so the factory library
        // is known exactly: the single comment just applied.
        ASSERT_TRUE(ExamStore(exam)->GetDataFilePath(current, sizeof current));
        ASSERT_TRUE(ExamStore(exam)->GetFactoryFilePath(copy, sizeof copy));
        root.WriteFile(copy, root.ReadFile(current));
        // Adding all comments and applying them makes the kept library differ from the factory
        // one, so that Load Factory has something visible to undo.
        ClickCentre(page->Button(HCommentPresetDlg::kAddAll));
      },
      [&] { ClickCentre(page->Button(HCommentPresetDlg::kApply)); },
      [&] {
        ASSERT_GT(page->SelectedItems().size(), 1u);
        EXPECT_FALSE(page->HasUnsavedChanges());
        ClickCentre(page->Button(HCommentPresetDlg::kLoadFactory));
      },
      [&] {
        EXPECT_EQ(page->SelectedItems(), factory) << "the factory library is back";
        EXPECT_TRUE(page->HasUnsavedChanges()) << "and waits for Apply";
        page->NewCommentEdit()->SetText("Paw pad");
        ClickCentre(page->Button(HCommentPresetDlg::kAddComment));
      },
      [&] {
        // The factory library has one comment, so the typed one stands at index 1.
        ASSERT_EQ(page->SelectedItems().size(), 2u);
        typed = page->SelectedItems()[1];
        ASSERT_NE(HCommentDefPool::GetInstance().FindById(typed), nullptr);
        EXPECT_FALSE(page->Button(HCommentPresetDlg::kDelete)->IsOwnEnabled()) << "a standard comment stays";
        // The typed comment comes last: the list is scrolled down to it.
        page->AvailableList()->ScrollToEnd();
      },
      [&] {
        const int32_t row = rowOf(typed);
        ASSERT_GE(row, 0);
        // The rectangle is asked for in the step after the scrolling, when the row has its final
        // place.
        const HRect r = page->AvailableList()->GetItemRect(row);
        Click(page->AvailableList()->GetX() + 40, (r.top + r.bottom) / 2);
      },
      [&] {
        EXPECT_TRUE(page->Button(HCommentPresetDlg::kDelete)->IsOwnEnabled());
        ClickCentre(page->Button(HCommentPresetDlg::kDelete));
      },
      [&] {
        EXPECT_EQ(page->SelectedItems(), factory);
        EXPECT_EQ(rowOf(typed), -1);
        EXPECT_EQ(HCommentDefPool::GetInstance().FindById(typed), nullptr);
        HCommentLibDefPool& libs = HCommentLibDefPool::GetInstance();
        // Every library in the pool is searched, not just the page's own, and the index in the
        // message names the one that still holds the id.
        for (int32_t i = 0; i < libs.GetCount(); ++i) EXPECT_FALSE(libs.GetAt(i)->ContainsId(typed)) << i;
        ClickCentre(page->Button(HCommentPresetDlg::kApply));
      },
      [&] { ClickEntry("Exit"); },
  });
  Mail(PRESET_MANAGER_ID, MAIL_SETUP, 0, 0);
  ASSERT_TRUE(ScriptDone());
  // Apply was pressed after the deletion, so the shared file is read in the state written without
  // the typed comment.
  EXPECT_EQ(Rows(root, dynamic_cast<HDataServerBase*>(FindObjectById(COMMENT_COMMON_PRESET_ID))).find("Paw pad"),
            std::string::npos);
  HCommentLibDefPool::DestroyInstance();
  HCommentDefPool::DestroyInstance();
}

}  // namespace
