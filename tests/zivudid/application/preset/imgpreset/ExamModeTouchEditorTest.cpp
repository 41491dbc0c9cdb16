// The touch panel's exam-mode arrangement editor on the headless screen
// over a layout of two pages kept by the test: the grid's places, a move
// and a swap by clicks, placing the exam mode waiting, removing one by a
// right click, and the page buttons at either end.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "WidgetHarness.h"
#include "zivudid/application/preset/imgpreset/HExamModeTouchPreset.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"

namespace {

class TwoPageLayout : public HExamModeTouchLayout {
 public:
  // Two pages of 18 cells, with -1 for an empty cell. The tests read and set `pages` directly, so
  // they see what the editor wrote and not what it displays.
  TwoPageLayout() : pages(2, std::vector<int32_t>(18, -1)) {}
  // The index is not range-checked and must lie in 0 to 17; the page goes through Page(), which
  // reads a negative one as the current page.
  int32_t GetExamMode(int32_t i, int32_t p) const override { return pages[Page(p)][static_cast<size_t>(i)]; }
  bool SetExamMode(int32_t i, int32_t p, int32_t id) override {
    pages[Page(p)][static_cast<size_t>(i)] = id;
    return true;
  }
  bool HasSelection() const override { return selIndex >= 0; }
  // Gives whatever was stored last, even after ClearSelection(), which resets the index alone.
  // HasSelection() has to be asked first.
  void GetSelection(int32_t& i, int32_t& p) const override {
    i = selIndex;
    p = selPage;
  }
  void SetSelection(int32_t i, int32_t p) override {
    selIndex = i;
    selPage = p;
  }
  void ClearSelection() override { selIndex = -1; }
  int32_t CurrentPage() const override { return current; }
  int32_t PageCount() const override { return 2; }
  // Turning back from page 0 gives -1 and turning on from page 1 gives 2; both are refused and
  // leave the current page as it was.
  bool TurnPage(bool next) override {
    const int32_t to = current + (next ? 1 : -1);
    if (to < 0 || to >= 2) return false;
    current = to;
    return true;
  }
  // Looks through both pages, so an exam mode placed on the other page counts as held too.
  bool Holds(int32_t id) const override {
    for (const auto& p : pages)
      for (int32_t v : p)
        if (v == id) return true;
    return false;
  }
  // Searches the current page alone, even if the other has room. A page starting 0, 4, -1 yields
  // index 2; a full one yields -1 and changes nothing.
  int32_t PlaceAtFirstFree(int32_t id, bool& redraw) override {
    redraw = false;
    for (size_t i = 0; i < 18; ++i)
      if (pages[static_cast<size_t>(current)][i] == -1) {
        pages[static_cast<size_t>(current)][i] = id;
        return static_cast<int32_t>(i);
      }
    return -1;
  }
  bool CanRemove(int32_t, int32_t) const override { return true; }
  void Remove(int32_t i, int32_t p) override { pages[Page(p)][static_cast<size_t>(i)] = -1; }
  size_t Page(int32_t p) const { return static_cast<size_t>(p < 0 ? current : p); }

  std::vector<std::vector<int32_t>> pages;
  int32_t current = 0, selIndex = -1, selPage = 0;
};

// The editor's host: names exam modes "E<id>" and records the posted results.
class Host : public NoticeRecorder {
 public:
  using NoticeRecorder::NoticeRecorder;
  void OnChildNotify(HChildMessage& r) override {
    if (r.mailId == MAIL_TOUCH_CELL_TEXT) {
      // The text is written straight into the sender's buffer, cut to 64 bytes with its
      // terminator. Returning here keeps these requests out of the recorded notices.
      std::snprintf(reinterpret_cast<char*>(r.data), 64, "E%d", r.param);
      return;
    }
    NoticeRecorder::OnChildNotify(r);
  }
  // The editor's results; the buttons' own clicks and pointer notices
  // that pass by are left out.
  std::vector<std::pair<int32_t, intptr_t>> Posted() const {
    std::vector<std::pair<int32_t, intptr_t>> out;
    for (const auto& n : notices)
      if (n.posted && (n.code == MAIL_TOUCH_CELL_SELECTED || n.code == MAIL_TOUCH_CELL_EMPTY_CLICKED ||
                       n.code == MAIL_TOUCH_CELL_REMOVE || n.code == MAIL_TOUCH_PAGE_TURNED))
        out.emplace_back(n.code, n.data);
    return out;
  }
};

class ExamModeTouchEditor : public WidgetHarness {
 protected:
  // The layout is filled but not handed to the editor, so a test can first look at an editor
  // without one. Page 0 holds 0, 4 and 7 in cells 0, 1 and 5; page 1 holds 9 in cell 0.
  ExamModeTouchEditor() {
    layout.pages[0][0] = 0;
    layout.pages[0][1] = 4;
    layout.pages[0][5] = 7;
    layout.pages[1][0] = 9;
    host = new Host(Screen(), 0, 0, 800, 600);
    editor = new HExamModeTouchPresetWidget(host, 0x6200, 10, 10);
    host->Show();
    Settle();
  }
  HExamModeTouchButton* Cell(int32_t i) const { return editor->Layer()->Cell(i); }
  void ClickCell(int32_t i) {
    HGraphObject* c = Cell(i);
    Click(c->GetX() + c->GetWidth() / 2, c->GetY() + c->GetHeight() / 2);
    // The editor posts its results, so they are let through before the caller looks at them.
    Settle();
  }
  // What the buttons display, cell by cell, to set against what the layout holds.
  std::vector<int32_t> Shown() const {
    std::vector<int32_t> ids;
    for (HExamModeTouchButton* c : editor->Layer()->Cells()) ids.push_back(c->ExamMode());
    return ids;
  }
  TwoPageLayout layout;
  Host* host = nullptr;
  HExamModeTouchPresetWidget* editor = nullptr;
};

TEST(ExamModeTouchGrid, CellIndicesLeaveTheFirstRowsLastTwoPlacesToThePageButtons) {
  const struct {
    int32_t index, row, column;
  } cases[] = {{0, 0, 0}, {2, 0, 2}, {3, 1, 0}, {7, 1, 4}, {8, 2, 0}, {17, 3, 4}};
  // The first row has three cells and the other three rows five each, 18 in all. Index 17 is 14
  // places past the first row: 14 / 5 = 2 full rows further puts it in row 3, and the remainder 4
  // is its column.
  for (const auto& c : cases) {
    // Starting from -1, a place that PlaceOf() failed to write would show up as a mismatch.
    int32_t row = -1, column = -1;
    HExamModeTouchLayer::PlaceOf(c.index, row, column);
    EXPECT_EQ(row, c.row) << c.index;
    EXPECT_EQ(column, c.column) << c.index;
    EXPECT_EQ(HExamModeTouchLayer::IndexOf(c.row, c.column), c.index);
  }
  EXPECT_EQ(HExamModeTouchLayer::CellX(4), 605);
  EXPECT_EQ(HExamModeTouchLayer::CellY(3), 275);
}

TEST_F(ExamModeTouchEditor, WithoutALayoutNothingActsAndThePageLabelIsBlank) {
  // The blank label is a single space, not an empty string.
  EXPECT_EQ(std::string(editor->PageLabel()->GetText()), " ");
  ClickCell(0);
  EXPECT_TRUE(host->Posted().empty());
  EXPECT_EQ(editor->Layer()->Cells().size(), 18u);
  EXPECT_EQ(editor->Layer()->Cell(0)->GetKind(), 107);
  HTouchPadButton plain(nullptr, -1, 0, 0, 10, 10);
  EXPECT_EQ(plain.GetKind(), 82);
}

TEST_F(ExamModeTouchEditor, AClickedCellMovesToAnEmptyOneOrSwapsWithAFilledOne) {
  editor->SetLayout(&layout);
  Settle();
  EXPECT_EQ(std::string(editor->PageLabel()->GetText()), "Page(1/2)");
  EXPECT_EQ(std::string(Cell(1)->GetText()), "E4");
  EXPECT_EQ(editor->Layer()->MarkedCell(), Cell(0)) << "exam mode 0 carries the mark";
  EXPECT_FALSE(editor->Layer()->PageButton(true)->GetVisibleFlag());
  // An empty cell with nothing selected and nothing waiting: nothing.
  ClickCell(10);
  EXPECT_TRUE(host->Posted().empty());
  // E4 picked, then the empty cell 10: it moves there.
  ClickCell(1);
  ClickCell(10);
  EXPECT_EQ(layout.pages[0][10], 4);
  EXPECT_EQ(layout.pages[0][1], -1);
  EXPECT_EQ(Cell(10)->ExamMode(), 4);
  EXPECT_FALSE(layout.HasSelection());
  // E7 picked, then E4: they swap.
  ClickCell(5);
  ClickCell(10);
  EXPECT_EQ(layout.pages[0][10], 7);
  EXPECT_EQ(layout.pages[0][5], 4);
  EXPECT_EQ(Shown()[5], 4);
  EXPECT_EQ(Shown()[10], 7);
  const auto posted = host->Posted();
  ASSERT_FALSE(posted.empty());
  EXPECT_EQ(posted.back(), (std::pair<int32_t, intptr_t>{MAIL_TOUCH_CELL_SELECTED, 1}));
}

TEST_F(ExamModeTouchEditor, TheWaitingExamModeIsPlacedOnceAndARightClickRemovesOne) {
  editor->SetLayout(&layout);
  // A waiting exam mode serves for one click: once placed, the editor's value falls back to -1 and
  // a further click on an empty cell places nothing.
  editor->SetWaitingExamMode(12);
  ClickCell(3);
  EXPECT_EQ(layout.pages[0][3], 12);
  EXPECT_EQ(editor->WaitingExamMode(), -1);
  ASSERT_FALSE(host->Posted().empty());
  EXPECT_EQ(host->Posted().back(), (std::pair<int32_t, intptr_t>{MAIL_TOUCH_CELL_EMPTY_CLICKED, 2}));
  // Waiting again for one the layout holds: nothing is placed.
  editor->SetWaitingExamMode(12);
  // Cell 3 already holds 12, so the click on the empty cell 4 must leave it empty.
  ClickCell(4);
  EXPECT_EQ(layout.pages[0][4], -1);
  // A right click on a filled cell removes it; on an empty one, nothing.
  host->notices.clear();
  HMessage press = PointerMail(0, 0, 0);
  // The handler is called directly with one press that serves both cells. Cell 4 is empty and must
  // stay silent before cell 3, which holds 12, is tried.
  Cell(4)->OnRButtonDown(press);
  Settle();
  EXPECT_TRUE(host->Posted().empty());
  Cell(3)->OnRButtonDown(press);
  Settle();
  EXPECT_EQ(layout.pages[0][3], -1);
  EXPECT_EQ(host->Posted(), (std::vector<std::pair<int32_t, intptr_t>>{{MAIL_TOUCH_CELL_REMOVE, -1}}));
  // The first free place of the page takes the waiting one.
  editor->SetWaitingExamMode(15);
  // Cells 0 and 1 hold 0 and 4, so cell 2 is the first free one, although cells 3 and 4 are free
  // as well.
  editor->PlaceWaiting();
  EXPECT_EQ(layout.pages[0][2], 15);
  EXPECT_EQ(Cell(2)->ExamMode(), 15);
}

TEST_F(ExamModeTouchEditor, PageButtonsTurnOnlyWhereThereIsAPage) {
  editor->SetLayout(&layout);
  Settle();
  host->notices.clear();
  // The button for the previous page is hidden on the first page and cannot be clicked, so its
  // mail is handed to the editor directly to show that the editor refuses it as well.
  HChildMessage previous{0, MAIL_TOUCH_PAGE_TURN, 0, 0, 0};
  editor->OnChildNotify(previous);
  Settle();
  EXPECT_TRUE(host->Posted().empty()) << "no page before the first";
  // The argument asks for the previous page's button when true and the next page's when false.
  HTouchPresetPageButton* next = editor->Layer()->PageButton(false);
  ASSERT_TRUE(next->GetVisibleFlag());
  Click(next->GetX() + 10, next->GetY() + 10);
  Settle();
  EXPECT_EQ(layout.current, 1);
  EXPECT_EQ(std::string(editor->PageLabel()->GetText()), "Page(2/2)");
  // Exam mode 9 is in cell 0 of page 1, so the cells were filled again and not just the label
  // changed.
  EXPECT_EQ(Cell(0)->ExamMode(), 9);
  EXPECT_EQ(host->Posted(), (std::vector<std::pair<int32_t, intptr_t>>{{MAIL_TOUCH_PAGE_TURNED, 1}}));
  EXPECT_FALSE(editor->Layer()->PageButton(false)->GetVisibleFlag());
  EXPECT_TRUE(editor->Layer()->PageButton(true)->GetVisibleFlag());
}

}  // namespace
