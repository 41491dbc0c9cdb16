#pragma once
// The row of column head buttons above a list or table: laid out from a
// width per column, with grips between the buttons that drag a column
// border, a sort mark on the clicked column, and a shift with the content's
// horizontal offset. Also the comparison of item texts that sorting by a
// column uses.
#include <cstdint>
#include <string>
#include <vector>

#include "zivudid/framework/widgets/HStaticCtrls.h"

class HFontDescriptor;
class HHeadButton;
class HMouseResApplicant;
class HSinglePtn;

constexpr int32_t kHeadButtonIdBase = 0x8000;
constexpr int32_t kGripIdBase = 0x8010;

// The grip between two head buttons: a press grabs the pointer, every move
// tells the header how far the border went, a second press lets go.
class HBolt : public HColorChangableWidget {
 public:
  HBolt(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
  ~HBolt() override;
  const char* GetClassName() const override { return "HBolt"; }
  // Another object took the pointer: the grab ends without a notice.
  void DelegateCallA(intptr_t object, intptr_t a, intptr_t b) override;
  intptr_t RouteMailA(HMessage& record) override;
  void OnLButtonDown(HMessage& mail) override;
  void OnLButtonExtra(HMessage& mail) override;
  void OnTouchDown(HMessage& mail) override;
  bool IsGrabbing() const { return m_grabbing; }

 private:
  void EndGrab(bool notify);

  HMouseResApplicant* m_mouse;  // owned
  bool m_grabbing = false;
};

class HViewHeader : public HWidget {
 public:
  HViewHeader(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height, int32_t columns,
              const int16_t* widths, const char* const* texts, bool gripsAtLeft);
  ~HViewHeader() override;
  const char* GetClassName() const override { return "HViewHeader"; }
  int32_t GetKind() const override { return 3; }
  void OnChildNotify(HChildMessage& record) override;
  void OnChildMail(HChildMessage& record) override;

  void SetColumnWidth(int32_t column, int32_t width) { Resize(column, width, false); }
  void ResizeColumn(int32_t column, int32_t width) { Resize(column, width, true); }
  void ShiftColumns(int32_t dx);
  void SetColumnVisible(int32_t column, bool shown);
  HHeadButton* GetHeadButton(int32_t column) const;
  void SetColumnTextAlign(int32_t column, int32_t horizontal);
  void SetGripVisible(int32_t grip, bool hidden);
  void SquareOuterCorners(bool topLeft, bool topRight, bool bottomLeft, bool bottomRight);
  void LayoutColumns();
  void SetSortingEnabled(bool on) { m_sortingEnabled = on; }
  int32_t GetColumnCount() const { return static_cast<int32_t>(m_buttons.size()); }
  int32_t GetStoredWidth(int32_t column) const { return m_widths[static_cast<size_t>(column)]; }
  int32_t GetSortedColumn() const { return m_sortedColumn; }
  HSinglePtn* GetSortMark() const { return m_sortMark; }
  HHeadButton* GetFiller() const { return m_filler; }
  HBolt* GetGrip(int32_t index) const {
    return index >= 0 && index < static_cast<int32_t>(m_grips.size()) ? m_grips[static_cast<size_t>(index)] : nullptr;
  }

 private:
  void AddGrip(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
  void Resize(int32_t column, int32_t width, bool byGrip);
  intptr_t OnGripDrag(int32_t gripId, int32_t dx);
  void SetSortMark(int32_t column, intptr_t data);
  void PlaceFiller(int32_t right);

  std::vector<HHeadButton*> m_buttons;  // children
  std::vector<bool> m_shown;
  HSinglePtn* m_sortMark = nullptr;  // owned
  std::vector<HBolt*> m_grips;       // children of the buttons
  std::vector<int16_t> m_widths;
  HHeadButton* m_filler = nullptr;   // a child
  int16_t m_markWidth = 0, m_markHeight = 0;
  int32_t m_sortedColumn = -1;
  bool m_gripsAtLeft;
  bool m_sortingEnabled = false;
};

// The pinyin readings of a text's first count double-byte characters, every
// combination, from the input methods' pinyin tool once it has loaded its
// map (it installs its reader here: this library lies below it). False when
// one of them has no reading, or no map is loaded.
using HPinyinReader = bool (*)(const char* text, std::vector<std::string>& out, int32_t count);
void SetPinyinReader(HPinyinReader reader);
bool PinyinReadingsOf(const char* text, std::vector<std::string>& out, int32_t count);

// The pattern record of the 9 x 5 sort triangle of head buttons: rows of
// 1, 3, 5, 7 and 9 points, the apex on top for an ascending order.
std::vector<uint8_t> SortTriangleRecord(bool up);

// Negative, 0 or positive, one character of the font's codec at a time:
// single bytes without regard to letter case, double-byte characters by
// their pinyin reading. A missing text sorts before every text.
int32_t CompareItemText(const char* a, const char* b, const HFontDescriptor* font);
