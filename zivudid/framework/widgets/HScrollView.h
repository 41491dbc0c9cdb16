#pragma once
// The least of the scrollable views that the editors need: a scrollable
// content widget with its offsets and touch drag, and the scroll view frame
// with its view port. The scroll bars and their layout come with the item
// views.
#include <cstdint>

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
