#pragma once
// Widgets whose content is larger than their area, and the frame around
// them. A scrollable owns its two offsets, the row height and column width
// it lays out with, the touch-drag scrolling and the column-resize line; the
// scroll view around it sizes its view port, shows and sets up the scroll
// bars from what the content tells it, keeps bars and offsets in step and
// relays the column-header protocol to the content. The two talk by virtual
// calls downward and child mails upward.
#include <cstdint>
#include <vector>

#include "src/kernel/HInputMails.h"
#include "zivudid/framework/widgets/HWidget.h"

class HCtrlAbstractFactory;
class HHScrollBar;
class HVScrollBar;
class HPainter;

// Child mails and notifications of the scroll protocol.
enum HScrollNotify : int32_t {
  SN_SORT_COLUMN = 5,
  SN_VIEWPORT_WIDTH = 62,
  SN_VIEWPORT_HEIGHT = 63,
  SN_COLUMN_RESIZED = 74,
  SN_HEADER_SHIFTED = 76,
  SN_COLUMN_BORDER = 90,
  SN_FIT_COLUMN = 108,
  SN_HORIZONTAL_OFFSET = 36,
  SN_VERTICAL_OFFSET = 107,
  SN_RESIZE_LINE = 0x404a,
};

// Knob mails a scrolling view acts on while the pointer is over it: a
// step, choose the hot row (INPUT_MAIL_SELECT), activate it.
constexpr int32_t MAIL_KNOB_ACTIVATE = 43;

// Whole rows (or pages) needed to hold a items b to a row; none for b <= 0.
constexpr int32_t CeilDiv(int32_t a, int32_t b) { return b > 0 ? (a + b - 1) / b : 0; }

class HScrollable : public HWidget {
 public:
  HScrollable(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
  ~HScrollable() override = default;
  const char* GetClassName() const override { return "HScrollable"; }
  void OnChildNotify(HChildMessage& record) override;
  // The idle tick is dropped: a scrollable never runs the tooltip timer.
  void ProcessMail(HMessage& record) override;
  // Drag scrolling replaces the widget's pointer handling: no notices to
  // the parent and no focus taken by a touch.
  void OnTouchDown(HMessage& mail) override;
  void OnTouchMove(HMessage& mail) override;
  void OnPointerUp(HMessage& mail) override;

  virtual void OnColumnResized(int32_t senderId, int32_t column, int32_t width) {}
  virtual void OnHeaderShifted(int32_t dx) {}
  virtual int32_t GetHLineStep() = 0;
  virtual int32_t GetVLineStep() = 0;
  virtual int32_t GetViewportWidth() = 0;
  virtual int32_t GetViewportHeight() = 0;
  virtual int32_t GetContentWidth() = 0;
  virtual int32_t GetContentHeight() = 0;
  virtual int32_t GetReservedWidth() { return 0; }
  virtual int32_t GetReservedHeight() { return 0; }
  virtual int32_t GetHOffset() { return m_hOffset; }
  virtual int32_t GetVOffset() { return m_vOffset; }
  virtual void ResetHOffset() { SetHOffsetField(0); }
  virtual void ResetVOffset() { SetVOffsetField(0); }
  virtual void NotifyScrollRangeChanged() { NotifyParentAsync(WN_SCROLL_STATE, 0, 0); }
  virtual void SetScrollOffsets(int32_t x, int32_t y) {}
  virtual void PaintResizeLine(HPainter& painter);
  virtual bool IsEmpty() { return true; }
  virtual int32_t SortByColumn(int32_t column, int32_t senderId, intptr_t data) { return 0; }
  virtual void FitColumnWidth(HChildMessage& record) {}
  // A head button of the header is about to show its tooltip (data: the button).
  virtual void OnHeadTipArmed(HChildMessage& record) {}
  virtual bool HasLeftHeader() { return false; }
  virtual bool HasHeader() { return false; }
  virtual void OnHBarShown();
  virtual void OnHBarHidden(bool vBarPresent);
  virtual void OnVBarShown();
  virtual void OnVBarHidden(bool hBarPresent);
  // The scroll view has just laid its bars out for the content as it is.
  virtual void OnLaidOut() {}
  virtual void SetHScrollOffset(int32_t x, bool notify);
  virtual void SetVScrollOffset(int32_t y, bool notify);
  virtual void ScrollBy(int32_t dx, int32_t dy);
  virtual int32_t GetColumnsPerRow() { return 1; }
  virtual void RepaintRow(int32_t row) {}
  virtual void ClickRow(int32_t row, int32_t modifier) {}
  virtual int32_t RowAt(int32_t x, int32_t y) { return 0; }
  virtual bool ClampScrollOffset() { return false; }
  virtual void SetHOffsetField(int32_t x) { m_hOffset = x; }
  virtual void SetVOffsetField(int32_t y) { m_vOffset = y; }

  void SetCurrentRow(int16_t row) { m_currentRow = row; }
  int32_t GetCurrentRow() const { return m_currentRow; }
  bool WasScrolledByDrag() const { return m_scrolledByDrag; }
  bool IsDragArmed() const { return m_dragArmed; }
  void SetResizeLineShown(bool shown);
  bool IsResizeLineShown() const { return m_resizeLineShown; }
  void SetResizeLineX(int32_t x) { m_resizeLineX = x; }
  int32_t GetResizeLineX() const { return m_resizeLineX; }
  bool IsPastHorizontalEnd() { return GetContentWidth() < GetHOffset() + GetWidth(); }
  bool IsPastVerticalEnd() { return GetContentHeight() < GetVOffset() + GetHeight(); }
  void ScrollVerticallyBy(int32_t d, bool notify);
  void ScrollHorizontallyBy(int32_t d, bool notify);
  bool HasHBar() const { return m_hBarShown; }
  bool HasVBar() const { return m_vBarShown; }
  int16_t GetRowHeight() const { return m_rowHeight; }
  void SetRowHeight(int16_t height) { m_rowHeight = height; }
  int16_t GetColumnWidth() const { return m_columnWidth; }
  void SetColumnWidth(int16_t width) { m_columnWidth = width; }
  HWidget* GetAttachedChild() const { return m_attached; }
  void SetAttachedChild(HWidget* child) { m_attached = child; }
  // Rows the subclass leaves out (the item views' hidden rows).
  std::vector<int32_t>& RowIndexList() { return m_rowIndexList; }
  const std::vector<int32_t>& RowIndexList() const { return m_rowIndexList; }

 protected:
  HWidget* m_attached = nullptr;  // a child, not owned here
  int16_t m_rowHeight;
  int16_t m_columnWidth = -1;
  int32_t m_currentRow = -1;
  bool m_dragArmed = false;
  bool m_dragMoved = false;
  int32_t m_lastPointerY = 0;
  int32_t m_lastPointerX = 0;
  int32_t m_offsetAtPress = 0;
  int32_t m_dragDirection = 0;
  std::vector<int32_t> m_rowIndexList;
  bool m_scrolledByDrag = false;
  bool m_resizeLineShown = false;
  int32_t m_resizeLineX = 0;
  bool m_hBarShown = false;
  bool m_vBarShown = false;
  int32_t m_hOffset = 0;
  int32_t m_vOffset = 0;
};

class HViewPort : public HWidget {
 public:
  HViewPort(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
  const char* GetClassName() const override { return "HViewPort"; }
  int32_t GetKind() const override { return 4; }
  // The content keeps the port's size.
  void SetWidth(int32_t w) override;
  void SetHeight(int32_t h) override;
  // Tells the scroll view to lay out again (child mail 45).
  void SetView(HWidget* view);
  HWidget* GetView() const { return m_view; }

 private:
  HWidget* m_view = nullptr;  // a child
};

class HScrollView : public HWidget {
 public:
  static constexpr int32_t kChildMailCapacity = 160;

  HScrollView(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
              HCtrlAbstractFactory* factory = nullptr);
  ~HScrollView() override;
  const char* GetClassName() const override { return "HScrollView"; }
  int32_t GetKind() const override { return 38; }
  int32_t GetDrawState() override { return 0; }
  void OnChildMail(HChildMessage& record) override;
  void OnChildNotify(HChildMessage& record) override;
  // A drag anywhere in the frame scrolls the content.
  void OnTouchDown(HMessage& mail) override;
  void OnTouchMove(HMessage& mail) override;
  void OnPointerUp(HMessage& mail) override;

  void SetHScrollBarMode(int32_t mode);
  void SetVScrollBarMode(int32_t mode);
  int32_t GetHScrollBarMode() const { return m_hMode; }
  int32_t GetVScrollBarMode() const { return m_vMode; }
  void Relayout();
  void CreateHScrollBar(int32_t x, int32_t y, int32_t width, int32_t height);
  void CreateVScrollBar(int32_t x, int32_t y, int32_t width, int32_t height);
  HViewPort* GetViewPort() const { return m_port; }
  HHScrollBar* GetHScrollBar() const { return m_hBar; }
  HVScrollBar* GetVScrollBar() const { return m_vBar; }
  // The port's view when it scrolls, else none.
  HScrollable* Content() const;

 private:
  void DeleteHScrollBar();
  void DeleteVScrollBar();
  void SetUpBars(int32_t availableWidth, int32_t availableHeight);

  HHScrollBar* m_hBar = nullptr;  // a child
  HVScrollBar* m_vBar = nullptr;  // a child
  HCtrlAbstractFactory* m_factory;
  HViewPort* m_port;
  int32_t m_hMode = 2, m_vMode = 2;
};

// A scroll view used as a drop-down: while shown it takes every pointer
// event, and it reports outside clicks, leaving and its rows' choices to an
// owner object.
class HPopupScrollView : public HScrollView {
 public:
  HPopupScrollView(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                   HCtrlAbstractFactory* factory = nullptr);
  ~HPopupScrollView() override;
  const char* GetClassName() const override { return "HPopupScrollView"; }
  HObject* GetMailTarget() override { return FindObjectById(m_ownerId); }
  bool HitTest(const HMessage& mail) override { return m_shown; }
  void OnLButtonDown(HMessage& mail) override;
  void OnTouchDown(HMessage& mail) override;
  void OnMouseLeave() override;
  void OnChildNotify(HChildMessage& record) override;
  void OnChildMail(HChildMessage& record) override;
  void GetSkinBitmapName(std::string& out) override;

  void SetOwnerId(int32_t id) { m_ownerId = id; }
  int32_t GetOwnerId() const { return m_ownerId; }

 private:
  bool Inside(const HMessage& mail) const;
  void PostToOwner(int32_t mailId, uint16_t param, intptr_t data);
  intptr_t NotifyOwner(int32_t code, uint16_t param, intptr_t data);

  int32_t m_ownerId = -1;
};

// What opens in the topmost layer (drop-down lists, calendars, menus) calls
// this so that the layer lies above every screen.
void KeepTopmostLayerInFront();

// A child mail into the queue of the object registered under an owner id
// (pop-ups in the topmost layer are not their owners' children); nothing
// when no object has the id.
void PostChildMailToOwner(int32_t ownerId, int32_t senderId, int32_t mailId, uint16_t param, intptr_t data);
