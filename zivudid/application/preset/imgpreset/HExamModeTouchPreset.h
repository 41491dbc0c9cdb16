#pragma once
// Buttons that can be placed on pages of the touch panel, and the editor in
// which the user arranges the exam modes of the touch panel over its pages:
// a grid of 18 exam-mode cells a page (row 0 holds three, with the page
// buttons beside them; rows 1 to 3 hold five each) above a row of inert
// command buttons that show where the touch panel's own commands sit. The
// arrangement itself is the exam-mode touch layout's; the editor shows it,
// turns its pages and asks it to move, swap, place and remove exam modes.
// Nothing hosts the editor yet. Application thread only.
#include <cstdint>
#include <vector>

#include "zivudid/application/preset/HPresetItemMover.h"
#include "zivudid/application/preset/keypresets/HImgKPMPresetPanel.h"
#include "zivudid/application/preset/keypresets/HSoftKeyView.h"
#include "zivudid/framework/widgets/HTouchPadButton.h"
#include "zivudid/framework/widgets/HWidget.h"

class HLabel;

// The cells' notices share their numbers with the soft-key grid's and the
// preset panel's (2517 text, 2536 selection, 2537 empty cell, 2561 turned).
constexpr int32_t MAIL_TOUCH_CELL_TEXT = MAIL_KPM_CAPTION;
constexpr int32_t MAIL_TOUCH_CELL_SELECTED = MAIL_SOFTKEY_SELECTION;
constexpr int32_t MAIL_TOUCH_CELL_EMPTY_CLICKED = MAIL_SOFTKEY_DROPPED;
constexpr int32_t MAIL_TOUCH_CELL_REMOVE = 2570;
constexpr int32_t MAIL_TOUCH_PAGE_TURN = 2571;
constexpr int32_t MAIL_TOUCH_PAGE_TURNED = MAIL_KPM_RELOAD;

// The exam modes' arrangement over the touch panel's pages, as the editor
// asks it. A place is a cell index (0 to 17) on a page.
class HExamModeTouchLayout {
 public:
  virtual ~HExamModeTouchLayout() = default;
  virtual int32_t GetExamMode(int32_t index, int32_t page) const = 0;
  virtual bool SetExamMode(int32_t index, int32_t page, int32_t examMode) = 0;
  virtual bool HasSelection() const = 0;
  virtual void GetSelection(int32_t& index, int32_t& page) const = 0;
  virtual void SetSelection(int32_t index, int32_t page) = 0;
  virtual void ClearSelection() = 0;
  // Pages counted from 0.
  virtual int32_t CurrentPage() const = 0;
  virtual int32_t PageCount() const = 0;
  // False when there is no page that way.
  virtual bool TurnPage(bool next) = 0;
  virtual bool Holds(int32_t examMode) const = 0;
  // The cell index on the current page where it went; 'redraw' set when the
  // whole grid must be drawn again (it went to another page).
  virtual int32_t PlaceAtFirstFree(int32_t examMode, bool& redraw) = 0;
  virtual bool CanRemove(int32_t index, int32_t page) const = 0;
  virtual void Remove(int32_t index, int32_t page) = 0;
};

class HTouchCustomButton : public HTouchPadButton, public HTouchPadBaseItem {
 public:
  static constexpr int32_t kPanelRows = 5;
  using HTouchPadButton::HTouchPadButton;
  const char* GetClassName() const override { return "HTouchCustomButton"; }
  int32_t GetKind() const override { return 107; }
  int32_t GetDrawState() override { return m_selected ? 7 : 0; }
  bool IsEmpty() const override { return false; }
  bool CanMove() const override { return false; }
  bool IsOnLastRow() const { return row + 1 == kPanelRows; }
  void SetSelected(bool on) {
    m_selected = on;
    Invalidate();
  }
  bool IsSelected() const { return m_selected; }

 private:
  bool m_selected = false;
};

// A page button of the grid: a click asks to turn the page.
class HTouchPresetPageButton : public HTouchCustomButton {
 public:
  HTouchPresetPageButton(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t w, int32_t h, bool previous);
  const char* GetClassName() const override { return m_previous ? "HTouchPresetPrevButton" : "HTouchPresetNextButton"; }
  void OnLButtonDown(HMessage& mail) override;
  bool IsPrevious() const { return m_previous; }
  const char* Caption() const { return m_previous ? "Prev Page" : "Next"; }

 private:
  bool m_previous;
};

class HExamModeTouchButton : public HTouchCustomButton {
 public:
  static constexpr int32_t kEmpty = -1, kPrevMark = 254, kNextMark = 255;
  using HTouchCustomButton::HTouchCustomButton;
  const char* GetClassName() const override { return "HExamModeTouchButton"; }
  void OnLButtonDown(HMessage& mail) override;
  void OnRButtonDown(HMessage& mail) override;
  bool IsEmpty() const override { return m_examMode == kEmpty; }
  bool CanMove() const override { return !((m_examMode == kPrevMark || m_examMode == kNextMark) && row == 4); }

  void SetExamMode(int32_t id);
  void UpdateText();
  void Clear();
  int32_t ExamMode() const { return m_examMode; }
  void SetMarked(bool on) { m_marked = on; }
  bool IsMarked() const { return m_marked; }

 private:
  int32_t m_examMode = kEmpty;
  bool m_marked = false;
};

class HExamModeTouchLayer : public HWidget {
 public:
  static constexpr int32_t kCellWidth = 130, kCellHeight = 65, kGapX = 20, kGapY = 25, kColumns = 5, kRows = 4,
                           kMargin = 5, kCellsPerPage = 18;
  HExamModeTouchLayer(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t w, int32_t h);
  const char* GetClassName() const override { return "HExamModeTouchLayer"; }

  static int32_t IndexOf(int32_t row, int32_t column) { return row == 0 ? column : row * kColumns - 2 + column; }
  static void PlaceOf(int32_t index, int32_t& row, int32_t& column);
  static int32_t CellX(int32_t column) { return column * (kCellWidth + kGapX) + kMargin; }
  static int32_t CellY(int32_t row) { return row * (kCellHeight + kGapY) + kMargin; }

  void BuildCells(int32_t page);
  void ClearGrid();
  // Each cell's exam mode back into the layout at its index.
  void WriteBack(HExamModeTouchLayout& layout);
  void SetCurrentCell(int32_t index);
  void MarkExamMode(int32_t examMode);
  int32_t PageShown() const { return m_cells.empty() ? -1 : m_cells[0]->page; }
  void SwapCells(int32_t a, int32_t b);

  HExamModeTouchButton* Cell(int32_t index) const;
  HExamModeTouchButton* CurrentCell() const { return m_current; }
  HExamModeTouchButton* MarkedCell() const { return m_marked; }
  HTouchPresetPageButton* PageButton(bool previous) const { return previous ? m_prev : m_next; }
  const std::vector<HExamModeTouchButton*>& Cells() const { return m_cells; }

 private:
  HExamModeTouchButton* CreateCell(int32_t id, int32_t row, int32_t column);
  HTouchPresetPageButton* CreatePageButton(int32_t id, bool previous);

  std::vector<HExamModeTouchButton*> m_cells;  // children
  HTouchPresetPageButton* m_prev = nullptr;
  HTouchPresetPageButton* m_next = nullptr;
  HExamModeTouchButton* m_current = nullptr;
  HExamModeTouchButton* m_marked = nullptr;
};

// A command button of the editor that does nothing: the editor has no host
// to carry its commands out.
class HExModeNullTouchPadBtn : public HTouchPadButton {
 public:
  using HTouchPadButton::HTouchPadButton;
  const char* GetClassName() const override { return "HExModeNullTouchPadBtn"; }
};

class HExamModeTouchPresetWidget : public HWidget {
 public:
  static constexpr int32_t kWidth = 750, kHeight = 535, kInstruction = 34560, kPageLabel = 34561, kLayer = 0x8600,
                           kFirstCommand = 34592;
  HExamModeTouchPresetWidget(HObject* parent, int32_t id, int32_t x, int32_t y);
  const char* GetClassName() const override { return "HExamModeTouchPresetWidget"; }
  void OnChildNotify(HChildMessage& record) override;

  void SetLayout(HExamModeTouchLayout* layout);
  void SetWaitingExamMode(int32_t id) { m_waiting = id; }
  int32_t WaitingExamMode() const { return m_waiting; }
  // Adds the exam modes the layout does not hold yet.
  void AddExamModes(const std::vector<int32_t>& ids);
  void PlaceWaiting();
  void Redraw();
  void RefreshSelection();
  // The instruction for the user's next click, shown in the given label.
  void ShowInstruction(HLabel* label);
  HExamModeTouchLayer* Layer() const { return m_layer; }
  HLabel* PageLabel() const { return m_pageLabel; }
  bool AllEmpty() const;
  bool AllFilled() const;

 private:
  void MoveOrSwap(HExamModeTouchButton* cell);
  void Place(HExamModeTouchButton* cell);
  void Remove(HExamModeTouchButton* cell);

  HExamModeTouchLayout* m_layout = nullptr;  // the host's
  HLabel* m_instruction = nullptr;
  HLabel* m_pageLabel = nullptr;
  HExamModeTouchLayer* m_layer = nullptr;
  int32_t m_waiting = -1;
};
