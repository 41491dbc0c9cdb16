#pragma once
// The visible headers of a table view: a strip of head buttons, one per
// section of a section store, above the grid (columns) or to its left
// (rows), and a filler button over the rest of the strip. Each button has a
// thin grip along its far edge that drags the section's size and shows a
// small triangle for the sort order. Clicks, drags and size questions go up
// as notifications to the scroll view, which hands them to the table.
#include <cstdint>
#include <vector>

#include "zivudid/framework/widgets/HButton.h"

class HBolt;
class HHeaderView;
class HSinglePtn;

class HHeadBtn : public HButton {
 public:
  HHeadBtn(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height, int32_t orientation,
           int32_t gripSize);
  ~HHeadBtn() override;
  const char* GetClassName() const override { return "HHeadBtn"; }
  int32_t GetKind() const override { return 50; }
  void OnChildNotify(HChildMessage& record) override;
  void SetWidth(int32_t w) override;
  void SetHeight(int32_t h) override;
  // While the arrow is there, 15 pixels on the right are kept for it.
  void GetTextOrigin(int32_t& x, int32_t& y, const char* text) override;
  int32_t GetTextAreaWidth() override;

  // 1 up, -1 down; 0 (or a button that cannot sort) changes nothing.
  int32_t SetSortIndicator(int32_t order);
  void HideSortIndicator();
  int32_t GetSortOrder() const { return m_indicatorShown ? m_sortOrder : 0; }
  void SetSortableButton(bool on);
  bool IsSortableButton() const { return m_sortable; }
  HSinglePtn* GetArrow() const { return m_arrow; }
  HBolt* GetGrip() const { return m_grip; }

 private:
  void LayoutArrow();

  HSinglePtn* m_arrow = nullptr;  // child
  HBolt* m_grip = nullptr;        // child
  bool m_sortable = true;
  bool m_indicatorShown = false;
  int32_t m_sortOrder = 0;
  int32_t m_orientation;
};

class HHeader : public HWidget {
 public:
  // Orientation 0 is a row of column buttons, 1 a column of row buttons.
  HHeader(HObject* parent, int32_t id, int32_t width, int32_t height, HHeaderView* view, int32_t orientation,
          int16_t minimumSize);
  ~HHeader() override;
  const char* GetClassName() const override { return "HHeader"; }
  void OnChildMail(HChildMessage& record) override;
  void OnChildNotify(HChildMessage& record) override;

  void SetSortable(bool on);
  bool IsSortable() const { return m_sortable; }
  void ResizeSectionButton(int32_t section, int32_t size);
  void ScrollSections(int32_t delta);
  void RoundOuterCorners(bool first, bool fillerFirst, bool second, bool fillerSecond);
  int32_t SortOrderOf(int32_t section) const;
  const std::vector<HHeadBtn*>& Buttons() const { return m_buttons; }
  HHeadBtn* GetFiller() const { return m_filler; }
  int32_t GetOrientation() const { return m_orientation; }

 private:
  // Along the strip and across it.
  int32_t Length(const HWidget* w) const { return m_orientation == 0 ? w->GetWidth() : w->GetHeight(); }
  void SetLength(HWidget* w, int32_t n) const;
  int32_t Position(const HWidget* w) const;
  void MoveAlong(HWidget* w, int32_t d) const;
  void FitFiller();

  std::vector<HHeadBtn*> m_buttons;  // children
  HHeadBtn* m_filler = nullptr;      // a child
  bool m_sortable = true;
  int32_t m_orientation;
  HHeaderView* m_view;  // not owned
  int16_t m_minimum;
};
