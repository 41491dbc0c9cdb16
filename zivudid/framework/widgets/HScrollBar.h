/*
 * Models a position inside a range, with pointers to the arrow buttons and the thumb that change
 * it, and thin subclasses that fix the orientation and the kind number. The thumb, HSlideBlock,
 * carries its own drag state, and HSlideMovingState handles the moves and releases that belong to
 * a drag in progress. An owner sets page size, steps and range first, then the position, and calls
 * UpdateThumb last so that the thumb matches the new numbers. Track and thumb geometry sits behind
 * virtual methods, so a derived bar can replace it.
 */
#pragma once
// Scroll bars (a range, a position, line and page steps shown as a track
// with arrow buttons and a draggable thumb) and the slider, whose track
// click jumps to the clicked place. The owner learns every position change
// from child notification 19.
#include <cstdint>
#include <string>

#include "zivudid/framework/widgets/HWidget.h"

class HClickNodeT;
class HCtrlAbstractFactory;
class HImage;
class HMouseResApplicant;
class HTouchScreenResApplicant;

constexpr int32_t SCROLL_BACK_ID = 0x4008;
constexpr int32_t SCROLL_FORWARD_ID = 0x4009;
constexpr int32_t SCROLL_THUMB_ID = 0x400a;

// Mouse and touch presses have separate entry points, but both kinds of drag share DragMove and
// DragStart, where a flag tells which pointer is meant. Outside code can read the drag limits and
// the dragging flag but has no setter for them.
class HSlideBlock : public HWidget {
 public:
  HSlideBlock(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
  ~HSlideBlock() override;
  const char* GetClassName() const override { return "HSlideBlock"; }
  int32_t GetKind() const override { return 51; }
  int32_t GetDrawState() override;
  void SetWidth(int32_t w) override;
  void SetHeight(int32_t h) override;
  void OnLButtonDown(HMessage& mail) override;
  void OnTouchDown(HMessage& mail) override;
  void GetSkinBitmapName(std::string& out) override { out = m_bitmap; }

  // The drag, driven by the block's mouse states.
  void DragMove(HMessage& mail, bool touch);
  void DragEnd();
  bool IsDragging() const { return m_dragging; }
  void SetVertical(bool on) { m_vertical = on; }
  bool IsVertical() const { return m_vertical; }
  // A null name is stored as an empty string, because assigning a null char pointer to std::string
  // is undefined.
  void SetBitmapName(const char* name) { m_bitmap = name ? name : ""; }
  int32_t GetDragMin() const { return m_dragMin; }
  int32_t GetDragMax() const { return m_dragMax; }

 private:
  void DragStart(HMessage& mail, bool touch);
  int32_t Percent(int32_t coordinate) const;
  void RoundCorners();

  int32_t m_moves = 0;
  int16_t m_pointerX = 0, m_pointerY = 0;
  // Neither applicant pointer has an initializer here, unlike the other plain fields, so the
  // constructor has to set both before anything reads them.
  HMouseResApplicant* m_mouse;
  HTouchScreenResApplicant* m_touch;
  bool m_vertical = false;
  bool m_dragging = false;
  bool m_touchDrag = false;
  int32_t m_dragMin = 0, m_dragMax = 0;
  std::string m_bitmap;
};

// Forwards the thumb's pointer events to its drag while it is held.
class HSlideNormalState : public HGraphObjectNormalState {
 public:
  using HGraphObjectNormalState::HGraphObjectNormalState;
};
class HSlideMovingState : public HGraphObjectState {
 public:
  explicit HSlideMovingState(HSlideBlock* block) : HGraphObjectState(block) {}
  // The owner's result is returned unchanged. Mouse mail goes through HandleMailA and touch mail
  // through HandleMailB, so the two routes must not be swapped.
  intptr_t RouteMouseMail(HMessage& mail) override { return m_owner->HandleMailA(mail, 1); }
  intptr_t RouteTouchMail(HMessage& mail) override { return m_owner->HandleMailB(mail, 1); }
  void OnMove(HMessage& mail) override;
  void OnLButtonUp(HMessage& mail) override;
  void OnTouchMove(HMessage& mail) override;
  void OnTouchUp(HMessage& mail) override;
  void OnEndDrag(HMessage* mail) override;
};

class HScrollBar : public HWidget {
 public:
  // orientation 0 horizontal, 1 vertical; a long bar gets a second pair of
  // arrows at its start; the slider has no arrows at all.
  HScrollBar(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
             HCtrlAbstractFactory* factory, bool longBar, int32_t orientation, bool slider = false);
  ~HScrollBar() override;
  const char* GetClassName() const override { return "HScrollBar"; }
  // The bar reports state 0 whatever is happening to it; the thumb has its own override.
  int32_t GetDrawState() override { return 0; }
  void OnMail(HMessage& record) override;
  void OnChildMail(HChildMessage& record) override;
  void OnChildNotify(HChildMessage& record) override;
  void SetEnabled(bool enabled) override;
  void OnLButtonDown(HMessage& mail) override;
  void OnLButtonUp(HMessage& mail) override;
  void OnMouseLeave() override;
  void OnTouchDown(HMessage& mail) override;
  void OnPointerUp(HMessage& mail) override;
  void GetSkinBitmapName(std::string& out) override { out = m_bitmap; }
  void SetWidth(int32_t w) override;
  void SetHeight(int32_t h) override;

  virtual void UpdateThumb();
  virtual int32_t GetTrackStart();
  virtual int32_t GetTrackEnd();
  virtual int32_t GetThumbLength();
  virtual int32_t GetThumbOffset();
  virtual void OnPageClick();
  virtual void OnPageClickAt(int32_t x, int32_t y);
  // Returned as double, so a ratio of range to track keeps its fraction instead of being cut by
  // integer division.
  virtual double GetTrackLength();

  // The maximum comes first. For content 500 pixels long in a 200 pixel window the scroll view
  // passes (300, 0).
  void SetRange(int32_t maximum, int32_t minimum);
  using HWidget::SetPosition;
  // The using-declaration above keeps the inherited overloads visible; without it this
  // one-argument version would hide them.
  void SetPosition(int32_t position);
  // Zero or a negative step is stored as 1, so a line step still moves the position. The page step
  // below is stored as given.
  void SetLineStep(int32_t step) { m_line = step <= 0 ? 1 : step; }
  void SetPageStep(int32_t step) { m_page = step; }
  void SetPageSize(int32_t size) { m_pageSize = size; }
  void SetBitmapName(const char* name) { m_bitmap = name ? name : ""; }
  void SetStartCap(const char* name);
  void SetEndCap(const char* name);
  void SetRepeating(bool on);
  int32_t GetPosition() const { return m_pos; }
  int32_t GetMinimum() const { return m_min; }
  int32_t GetMaximum() const { return m_max; }
  bool IsLong() const { return m_long; }
  bool IsRepeating() const { return m_repeating; }
  bool IsSlider() const { return m_slider; }
  // Orientation 1 alone counts as vertical; any other value is treated as horizontal, here and in
  // the axis helpers.
  bool IsVerticalBar() const { return m_orientation == 1; }
  // This and the four arrow getters can return null, since the pointers start out null and a
  // slider has no arrows.
  HSlideBlock* GetThumb() const { return m_thumb; }
  HClickNodeT* GetEndBack() const { return m_endBack; }
  HClickNodeT* GetEndForward() const { return m_endForward; }
  HClickNodeT* GetStartBack() const { return m_startBack; }
  HClickNodeT* GetStartForward() const { return m_startForward; }
  int32_t ChildCount() const;

 protected:
  // Along the bar's axis.
  int32_t AxisLength() const { return m_orientation == 1 ? GetHeight() : GetWidth(); }
  int32_t AxisPos() const { return m_orientation == 1 ? m_y : m_x; }
  int32_t CapLength(const HImage* cap) const;
  void PlaceArrows();
  void StepBy(int32_t delta);
  void Notify(int32_t code);

  // The first three fields have no default and come from the constructor; a subclass chooses them
  // through its base call.
  int32_t m_orientation;
  bool m_long;
  bool m_slider;
  bool m_repeating = false;
  // Until the owner says otherwise the range is 0 to 100 at position 0, with a line step of 1 and
  // a page of 10.
  int32_t m_page = 10, m_line = 1, m_min = 0, m_max = 100, m_pos = 0, m_pageSize = 10;
  HClickNodeT* m_endBack = nullptr;
  HClickNodeT* m_endForward = nullptr;
  HClickNodeT* m_startBack = nullptr;
  HClickNodeT* m_startForward = nullptr;
  HSlideBlock* m_thumb = nullptr;
  int32_t m_arrowMargin;
  int32_t m_blockMargin;
  HImage* m_startCap = nullptr;  // the icon library's
  HImage* m_endCap = nullptr;    // the icon library's
  std::string m_bitmap;
};

class HHScrollBar : public HScrollBar {
 public:
  HHScrollBar(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
              HCtrlAbstractFactory* factory = nullptr, bool longBar = false)
      : HScrollBar(parent, id, x, y, width, height, factory, longBar, 0) {}
  const char* GetClassName() const override { return "HHScrollBar"; }
  int32_t GetKind() const override { return 45; }
};

// Differs from HHScrollBar in the orientation passed to the base and in its class name and kind.
// The scroll view holds one pointer of each type, so they stay separate classes.
class HVScrollBar : public HScrollBar {
 public:
  HVScrollBar(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
              HCtrlAbstractFactory* factory = nullptr, bool longBar = false)
      : HScrollBar(parent, id, x, y, width, height, factory, longBar, 1) {}
  const char* GetClassName() const override { return "HVScrollBar"; }
  int32_t GetKind() const override { return 44; }
};

// Derives from HScrollBar directly, so it cannot be passed where an HHScrollBar is expected. The
// kind stays 63 for both orientations, so code that needs the direction has to ask IsVerticalBar.
class HHSliderBar : public HScrollBar {
 public:
  HHSliderBar(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
              int32_t orientation = 0, HCtrlAbstractFactory* factory = nullptr);
  const char* GetClassName() const override { return "HHSliderBar"; }
  int32_t GetKind() const override { return 63; }
  void SetOrientation(int32_t orientation);
};
