#pragma once
// The imaging touch-panel layout on a grid of 5 x 5 cells, two pages deep,
// and the Setup page on which the user rearranges its buttons: a click picks
// a button, a second click drops it on another cell, the arrow buttons move
// it one step. Every cell has a fixed item; moving exchanges the buttons the
// items hold, so a button spanning several cells lives in the item of its
// top-left cell and covers the vacant items under it.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "zivudid/application/preset/HPresetItemMover.h"
#include "zivudid/application/preset/keypresets/HKeyPresetStores.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"

class HButton;
class HLabel;

// The text of a touch-panel function, whether its button may move, and
// whether another button may push it aside.
struct HTouchPresetFunction {
  int32_t function;
  const char* text;
  bool movable;
  bool displaceable;
};
const HTouchPresetFunction* FindTouchPresetFunction(int32_t function);

class HTouchPresetCell : public HTouchPadBaseItem {
 public:
  bool IsEmpty() const override { return function == 0; }
  bool CanMove() const override;
  bool CanBeDisplaced() const override;
  int32_t function = 0;  // 0: vacant
};

class HImgTouchPresetWidget : public HTouchPresetWidget {
 public:
  HImgTouchPresetWidget(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
  const char* GetClassName() const override { return "HImgTouchPresetWidget"; }
  void Paint(HPainter& painter) override;
  void OnLButtonDown(HMessage& mail) override;

  HTouchPadBaseItem* ItemCovering(int32_t column, int32_t row, int32_t page) override;
  HTouchPadBaseItem* ItemAt(int32_t column, int32_t row, int32_t page) override;
  HTouchPadBaseItem* SelectedItem() override { return m_selected; }
  // Exchanges the buttons of two items when each fits at the other's place.
  bool SwapItems(HTouchPadBaseItem* a, HTouchPadBaseItem* b) override;

  void SetLayout(const HTouchPresetLayout& layout);
  HTouchPresetLayout GetLayout() const;
  // A click on a cell of the shown page: picks the button there, or drops
  // the picked one; false when a drop was refused.
  bool ClickCell(int32_t column, int32_t row);
  // Runs a move; when it is refused or leaves buttons on top of each other
  // (an exchange of two that went half way), the layout and the pick are
  // put back as they were.
  bool Guarded(const std::function<bool()>& move);
  void Select(HTouchPresetCell* cell);
  HTouchPresetCell* Cell(int32_t column, int32_t row, int32_t page);
  void ShowPage(int32_t page);
  int32_t GetPage() const { return m_page; }
  int32_t CellWidth() const { return GetWidth() / kTouchPresetColumns; }
  int32_t CellHeight() const { return GetHeight() / kTouchPresetRows; }

 private:
  std::vector<std::unique_ptr<HTouchPresetCell>> m_cells;
  HTouchPresetCell* m_selected = nullptr;
  int32_t m_page = 0;
};

enum HTouchPresetPageIds : int32_t {
  TOUCH_PRESET_PAGE_ID = 0x5E10,
  TOUCH_PRESET_GRID = 0x8001,
  TOUCH_PRESET_UP,
  TOUCH_PRESET_DOWN,
  TOUCH_PRESET_LEFT,
  TOUCH_PRESET_RIGHT,
  TOUCH_PRESET_PAGE,
  TOUCH_PRESET_MESSAGE,
};

// The Setup page of the touch-panel layout. Changes stay on the page until
// SaveChanges hands them to the layout store, which saves its file.
class HTouchPresetPage : public HPanelCtrl {
 public:
  HTouchPresetPage(HObject* parent, int32_t x, int32_t y);
  const char* GetClassName() const override { return "HTouchPresetPage"; }
  void OnChildMail(HChildMessage& record) override;

  bool HasUnsavedChanges() override;
  void SaveChanges() override { Save(); }
  // False (with a message on the page) when the store could not save.
  bool Save();
  // One step of the picked button; false with the message shown when refused.
  bool Step(int32_t direction);
  bool ClickCell(int32_t column, int32_t row);
  HImgTouchPresetWidget* Grid() const { return m_grid; }
  std::string Message() const;

 private:
  void Refused(bool ok);
  HImgTouchPresetWidget* m_grid = nullptr;
  HLabel* m_message = nullptr;
  HButton* m_pageButton = nullptr;
  HTouchPresetLayout m_saved;
};
