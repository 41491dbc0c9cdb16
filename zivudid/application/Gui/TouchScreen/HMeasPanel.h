#pragma once
// The measurement touch pad: a small floating panel that moves the active
// caliper by the finger's movement, turns the measurement knob one step
// either way, and confirms or leaves the measurement step. Its title bar
// drags it around the screen. The touch manager makes it hidden and shows
// and hides it by its mail.
#include <cstdint>

#include "zivudid/component/measure/HMeasLayer.h"
#include "zivudid/framework/simulator/HGraphObject.h"
#include "zivudid/framework/widgets/HWidget.h"

class HDialogTitle;
class HTouchButton;

enum HMeasPanelIds : int32_t {
  MEAS_PANEL_ROTATE_UP = 1365,
  MEAS_PANEL_ROTATE_DOWN = 1366,
  MEAS_PANEL_SET = 1378,
  MEAS_PANEL_ESC = 1379,
  MEAS_PANEL_TITLE = 16387,
};

// What the pad tells the measurement layer (object 2139).

class HMeasPanel : public HWidget {
 public:
  HMeasPanel(HObject* parent, int32_t id, int32_t x, int32_t y);
  ~HMeasPanel() override;
  const char* GetClassName() const override { return "HMeasPanel"; }
  int32_t GetKind() const override { return 64; }
  // The touch manager's mail: a parameter shows, 0 hides.
  void OnMail(HMessage& record) override;
  void OnChildMail(HChildMessage& record) override;
  void OnChildNotify(HChildMessage& record) override;
  void OnTouchDown(HMessage& mail) override;
  void OnTouchMove(HMessage& mail) override;
  void OnPointerUp(HMessage& mail) override;

  void ShowPanel();
  void HidePanel();
  HDialogTitle* GetTitle() const { return m_title; }
  bool IsPadActive() const { return m_padActive; }
  bool IsMovingByTouch() const { return m_movingByTouch; }

 private:
  HDialogTitle* m_title;
  HTouchButton* m_setButton;
  HTouchButton* m_escButton;
  HTouchButton* m_rotateCwButton;
  HTouchButton* m_rotateCcwButton;
  bool m_padActive = false;
  int32_t m_lastX = 0, m_lastY = 0;
  HRect m_dragBounds{0, 0, 1368, 768};
  bool m_movingByTouch = false;
};

// The touch manager's maker of the panel.
HWidget* MakeMeasPanel(HObject* parent, int32_t id, int32_t x, int32_t y);

// The title bar of a floating touch panel: caption left and centred, the
// panels' bar colours, the drag cursor.
HDialogTitle* MakeTouchPanelTitle(HWidget* panel, int32_t height, const char* caption,
                                  int32_t id = MEAS_PANEL_TITLE);
