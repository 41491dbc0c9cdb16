#pragma once
// Measurement buttons of the touch panel: one per measurement item, showing
// whether the item has been measured; items that come as a list fold into
// one button that opens a pop-up of child buttons, seven to a page. A press
// starts the measurement in the result window's assignment context when
// that window takes it, else through the UI centre.
#include <cstdint>
#include <vector>

#include "zivudid/framework/widgets/HStaticCtrls.h"
#include "zivudid/framework/widgets/HTouchPadButton.h"

class HTouchMeasSpreadChildButton;

// Mails and ids of the measurement buttons.
constexpr int32_t MEAS_TOUCH_MAIL_CHECKED = 22;
constexpr int32_t MEAS_TOUCH_MAIL_CURRENT = 23;
constexpr int32_t MEAS_TOUCH_CONTAINER_HIDDEN = 2565;
constexpr int32_t MEAS_TOUCH_CONTAINER_SHOWN = 2566;
constexpr int32_t MEAS_TOUCH_CHILD_CHOSEN = 2567;
constexpr int32_t MEAS_TOUCH_PREV_ID = 0x8200;
constexpr int32_t MEAS_TOUCH_NEXT_ID = 0x8201;
constexpr int32_t MEAS_TOUCH_RETURN_ID = 0x8202;
constexpr int32_t MEAS_TOUCH_PER_PAGE = 7;
// The assigned-result window: whether it takes a measurement now, and the
// start of one in its assignment context.
constexpr int32_t MEAS_RESULT_WINDOW_ID = 2149;
constexpr int32_t MEAS_RESULT_MAIL_CAN_TAKE = 0x67E3;
constexpr int32_t MEAS_RESULT_MAIL_START = 0x67E4;
class HObject;

// Starts the measurement of a function: true when it went to the UI
// centre, false when the result window took it.
bool StartTouchMeasure(int32_t funcId);

class HMeasCmdButton : public HFuncTouchPadButton {
 public:
  HMeasCmdButton(HObject* parent, int32_t x, int32_t y, int32_t funcId, bool showArrow);
  const char* GetClassName() const override { return "HMeasCmdButton"; }
  int32_t GetKind() const override { return 102; }
  void OnMail(HMessage& record) override;
  void OnLButtonUp(HMessage& mail) override;
  void SetEnabled(bool enabled) override;
  HTouchPadMarker GetMarker() const override { return m_showArrow ? TOUCHPAD_MARKER_RIGHT : TOUCHPAD_MARKER_NONE; }
  bool IsCheckMarked() const override { return m_checked; }
  void SetShowArrow(bool on) {
    m_showArrow = on;
    Invalidate();
  }
  void ShowCheckMark();
  void HideCheckMark();

 protected:
  bool m_showArrow;
  bool m_checked = false;
};

class HTouchMeasSpreadContainer : public HColorChangableWidget {
 public:
  HTouchMeasSpreadContainer(HObject* parent, int32_t id, int32_t x, int32_t y);
  const char* GetClassName() const override { return "HTouchMeasSpreadContainer"; }
  int32_t GetKind() const override { return 105; }
  void OnChildNotify(HChildMessage& record) override;
  void Show() override;
  void Hide() override;

  void AddChild(int32_t funcId, int32_t index, int32_t ownerFuncId, bool highlighted);
  // The page that holds the index, with that child highlighted.
  void ShowPageOf(int32_t index);
  void ShowPage(int32_t first);
  bool IsOpen() const { return m_open; }
  int32_t GetFirstShown() const { return m_first; }
  const std::vector<HTouchMeasSpreadChildButton*>& GetChildren() const { return m_children; }
  HTouchPadButton* GetPrev() const { return m_prev; }
  HTouchPadButton* GetNext() const { return m_next; }

 protected:
  virtual HTouchMeasSpreadChildButton* MakeChild(int32_t funcId, int32_t index, int32_t ownerFuncId,
                                                 bool highlighted);

 private:
  std::vector<HTouchMeasSpreadChildButton*> m_children;
  int32_t m_first = 0;
  bool m_open = false;
  HTouchPadButton* m_prev;
  HTouchPadButton* m_next;
  HTouchPadButton* m_return;
};

class HTouchMeasTraceContainer : public HTouchMeasSpreadContainer {
 public:
  using HTouchMeasSpreadContainer::HTouchMeasSpreadContainer;
  const char* GetClassName() const override { return "HTouchMeasTraceContainer"; }

 protected:
  HTouchMeasSpreadChildButton* MakeChild(int32_t funcId, int32_t index, int32_t ownerFuncId,
                                         bool highlighted) override;
};

// Below the button, or above it when it would reach the bottom of the pad.
void PlaceMeasContainer(HWidget* button, HWidget* container);
void OpenMeasList(HWidget* button, HTouchMeasSpreadContainer* list, int32_t index);

class HTouchMeasSpreadButton : public HMeasCmdButton {
 public:
  HTouchMeasSpreadButton(HObject* parent, int32_t x, int32_t y, const int32_t* ids, int32_t count, int32_t funcId);
  const char* GetClassName() const override { return "HTouchMeasSpreadButton"; }
  int32_t GetKind() const override { return 103; }
  void OnMail(HMessage& record) override;
  void SetParent(HObject* parent) override;
  // A release on the right end opens the list; elsewhere it measures the
  // current item.
  void OnLButtonUp(HMessage& mail) override;
  HTouchPadMarker GetMarker() const override { return TOUCHPAD_MARKER_RIGHT; }
  void OpenList();
  int32_t GetCurrentIndex() const { return m_current; }
  HTouchMeasSpreadContainer* GetContainer() const { return m_container; }

 private:
  std::vector<int32_t> m_ids;
  int32_t m_current = 0;
  HTouchMeasSpreadContainer* m_container;  // a sibling
};

class HTouchMeasTraceButton : public HMeasCmdButton {
 public:
  HTouchMeasTraceButton(HObject* parent, int32_t x, int32_t y, const int32_t* ids, int32_t count, int32_t funcId);
  const char* GetClassName() const override { return "HTouchMeasTraceButton"; }
  void OnMail(HMessage& record) override;
  void SetParent(HObject* parent) override;
  void OnLButtonUp(HMessage& mail) override;
  HTouchMeasSpreadContainer* GetContainer() const { return m_container; }

 private:
  std::vector<int32_t> m_ids;
  HTouchMeasSpreadContainer* m_container;  // a sibling
};

class HTouchMeasSpreadChildButton : public HFuncTouchPadButton {
 public:
  HTouchMeasSpreadChildButton(HObject* container, int32_t x, int32_t y, int32_t funcId, int32_t index,
                              int32_t ownerFuncId, bool highlighted);
  const char* GetClassName() const override { return "HTouchMeasSpreadChildButton"; }
  int32_t GetKind() const override { return 104; }
  void OnLButtonUp(HMessage& mail) override;
  int32_t GetIndex() const { return m_index; }

 protected:
  int32_t m_index;
  int32_t m_ownerFuncId;
};

class HTouchMeasTraceChildButton : public HTouchMeasSpreadChildButton {
 public:
  using HTouchMeasSpreadChildButton::HTouchMeasSpreadChildButton;
  const char* GetClassName() const override { return "HTouchMeasTraceChildButton"; }
  void OnLButtonUp(HMessage& mail) override;
};
