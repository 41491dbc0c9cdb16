#pragma once
// The least of the scrollable views that the editors and lists need: a
// scrollable content widget with its offsets and touch drag, the scroll view
// frame with its view port, the pop-up frame of drop-down lists and the
// column header of a details list. The scroll bars and their layout come
// with the item views.
#include <cstdint>
#include <vector>

#include "zivudid/framework/widgets/HWidget.h"

class HCtrlAbstractFactory;

class HScrollable : public HWidget {
 public:
  HScrollable(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height)
      : HWidget(parent, id, x, y, width, height) {}
  void OnChildNotify(HChildMessage& record) override;
  void OnTouchDown(HMessage& mail) override;
  void OnTouchMove(HMessage& mail) override;
  void OnPointerUp(HMessage& mail) override;

  virtual int32_t GetHScrollStep() { return 0; }
  virtual int32_t GetVScrollStep() { return 0; }
  virtual int32_t GetHPageStep() { return 0; }
  virtual int32_t GetVPageStep() { return 0; }
  virtual int32_t GetContentWidth() { return 0; }
  virtual int32_t GetContentHeight() { return 0; }
  virtual int32_t GetReservedWidth() { return 0; }
  virtual int32_t GetReservedHeight() { return 0; }
  virtual int32_t GetHScrollPos() { return m_hOffset; }
  virtual int32_t GetVScrollPos() { return m_vOffset; }
  virtual void ScrollTo(int32_t h, int32_t v) {}
  virtual void OnHScrollBarRemoved() {}
  virtual void OnVScrollBarRemoved() {}
  virtual bool IsEmpty() { return true; }
  // Header requests passed on by the scroll view.
  virtual int32_t OnHeaderClick(int32_t column) { return 0; }
  virtual void OnHeaderAutoFit(HChildMessage& record) {}
  virtual void OnColumnResized(HObject* sender, int32_t column, int32_t width) {}
  virtual int32_t GetItemsPerRow() { return 1; }
  virtual bool HasHeader() { return false; }

  void SetHScrollOffset(int32_t offset) { m_hOffset = offset; }
  void SetVScrollOffset(int32_t offset) { m_vOffset = offset; }
  bool IsTouchDragged() const { return m_dragged; }

 protected:
  int32_t m_hOffset = 0, m_vOffset = 0;
  int16_t m_touchX = 0, m_touchY = 0;
  bool m_touchDown = false;
  bool m_dragged = false;
};

class HViewPort : public HWidget {
 public:
  HViewPort(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height)
      : HWidget(parent, id, x, y, width, height) {
    SetFocusable();  // the focus passes through to the content
    m_keepsFocus = false;
  }
  const char* GetClassName() const override { return "HViewPort"; }
  int32_t GetKind() const override { return 4; }
  void SetView(HWidget* view) { m_view = view; }
  HWidget* GetView() const { return m_view; }
  // The content fills the port: a port that changes size takes it along.
  void SetWidth(int32_t w) override;
  void SetHeight(int32_t h) override;

 private:
  HWidget* m_view = nullptr;  // a child
};

class HScrollView : public HWidget {
 public:
  HScrollView(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
              HCtrlAbstractFactory* factory = nullptr);
  const char* GetClassName() const override { return "HScrollView"; }
  int32_t GetKind() const override { return 38; }
  void OnChildMail(HChildMessage& record) override;
  void OnChildNotify(HChildMessage& record) override;
  void SetHScrollBarMode(int32_t mode) { m_hMode = mode; }
  void SetVScrollBarMode(int32_t mode) { m_vMode = mode; }
  int32_t GetHScrollBarMode() const { return m_hMode; }
  int32_t GetVScrollBarMode() const { return m_vMode; }
  HViewPort* GetViewPort() const { return m_port; }
  // The content's sizes and position as last told (mails 45 and 44).
  int32_t GetKnownContentHeight() const { return m_contentHeight; }
  int32_t GetKnownVPos() const { return m_vPos; }

 private:
  HScrollable* Content() const;
  HViewPort* m_port;
  int32_t m_hMode = 2, m_vMode = 2;
  int32_t m_contentHeight = 0;
  int32_t m_vPos = 0;
};

// Head buttons over the columns of a details list, one per column. A click
// on one is told to the scroll view above as notification 5 with the
// column in the param.
class HHeadButton;
class HViewHeader : public HWidget {
 public:
  static constexpr int32_t kFirstButtonId = 0x7E00;
  HViewHeader(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height, int32_t count,
              const int16_t* widths, const char* const* titles, int32_t flags);
  const char* GetClassName() const override { return "HViewHeader"; }
  int32_t GetKind() const override { return 39; }
  void OnChildMail(HChildMessage& record) override;
  void SetColumnAlign(int32_t column, int32_t align);
  void SetColumnWidth(int32_t column, int32_t width);
  HHeadButton* GetHeadButton(int32_t column) const;
  int32_t GetColumnCount() const { return static_cast<int32_t>(m_buttons.size()); }
  void SetHScrollOffset(int32_t dx);
  void SetEdges(bool topLeft, bool topRight, bool bottomLeft, bool bottomRight);
  void SetSortMark(bool on) { m_sortMark = on; }
  bool HasSortMark() const { return m_sortMark; }
  int32_t GetHScrollOffset() const { return m_offset; }

 private:
  std::vector<HHeadButton*> m_buttons;  // children
  int32_t m_offset = 0;
  bool m_sortMark = false;
};

// The frame of a drop-down list in the topmost layer. The object registered
// under the owner id hears what happens in it: the list's choices (child
// mail 10) and hot rows (69) re-posted with the frame's id as sender, a
// press outside the frame (child mail 20), the pointer leaving it
// (notification 9) and its end (mail 88 with the frame).
class HPopupScrollView : public HScrollView {
 public:
  HPopupScrollView(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                   HCtrlAbstractFactory* factory = nullptr);
  ~HPopupScrollView() override;
  const char* GetClassName() const override { return "HPopupScrollView"; }
  void OnMail(HMessage& record) override;
  void OnChildMail(HChildMessage& record) override;
  void OnChildNotify(HChildMessage& record) override;
  void OnMouseLeave() override;
  void SetOwnerId(int32_t id) { m_ownerId = id; }
  int32_t GetOwnerId() const { return m_ownerId; }

 private:
  void PostToOwner(int32_t mailId, uint16_t param, intptr_t data);
  int32_t m_ownerId = -1;
};

// What opens in the topmost layer (drop-down lists, calendars, menus) calls
// this so that the layer lies above every screen.
void KeepTopmostLayerInFront();

// A child mail into the queue of the object registered under an owner id
// (pop-ups in the topmost layer are not their owners' children); nothing
// when no object has the id.
void PostChildMailToOwner(int32_t ownerId, int32_t senderId, int32_t mailId, uint16_t param, intptr_t data);

// The order the scrollable views sort texts by: character by character
// through the font's code page, single-byte letters without case. Negative,
// 0 or positive.
int32_t CollateTexts(const char* a, const char* b, const HFontDescriptor* font);
