#pragma once
// One cell of an imaging touch page: which widget the cell's control kind
// makes, where the cell's column and row put it, and the touch function of
// the imaging function library it is bound to. Specs are values; the page
// keeps copies and makes the widgets when it is shown.
#include <cstdint>
#include <vector>

#include "zivudid/component/imaging/views/HMultiFuncLib.h"

class HGroupTouchPadButton;
class HObject;
class HParamTouchPadButton;
class HSelectableButtonGroup;
class HWidget;

// Ids of the page-turning cells: forward on the first page, back on others.
// The function whose up/down on/off button carries no up/down marker.
constexpr int32_t IMG_TOUCH_PLAIN_UP_DOWN = 53317;

class HImgParamTouchPadSpec {
 public:
  HImgParamTouchPadSpec() = default;
  explicit HImgParamTouchPadSpec(const HTouchPresetInfo& cell) : m_cell(cell) {}
  HImgParamTouchPadSpec(const HImgParamTouchPadSpec&) = default;
  HImgParamTouchPadSpec& operator=(const HImgParamTouchPadSpec&) = default;
  virtual ~HImgParamTouchPadSpec() = default;

  // The cell's widget, owned by the parent; none for a kind outside 0..11.
  virtual HWidget* CreateButton(HObject* parent);

  void Init(int32_t column, int32_t row, int32_t page) {
    m_column = column;
    m_row = row;
    m_page = page;
  }
  void SetLibraryIndex(int32_t index) { m_libraryIndex = index; }
  int32_t GetLibraryIndex() const { return m_libraryIndex; }
  int32_t GetColumn() const { return m_column; }
  int32_t GetRow() const { return m_row; }
  const HTouchPresetInfo& GetCell() const { return m_cell; }

  // Function, target and converter of the touch function, then the button
  // reads its item.
  void Bind(HParamTouchPadButton* button) const;

 private:
  void BuildSelectableGroup(HSelectableButtonGroup* group, int32_t width, int32_t height) const;
  void BuildGroup(HGroupTouchPadButton* group) const;
  const HTouchFuncItem* Item() const;

  HTouchPresetInfo m_cell;
  int32_t m_libraryIndex = 0;
  int32_t m_column = 0;
  int32_t m_row = 0;
  int32_t m_page = 0;
};

// The specs of a 5 x 5 page of cells (row by row): one per cell whose touch
// function the library offers, and per empty bottom-row or paging cell.
std::vector<HImgParamTouchPadSpec> BuildTouchPadPage(const std::vector<HTouchPresetInfo>& cells, int32_t page,
                                                     int32_t libraryIndex);
