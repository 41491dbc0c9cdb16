#pragma once
// The body mark enlarged on the touch screen: the probe marker is dragged
// over it and turned by two buttons, and every change goes to the body-mark
// control that owns the real body mark. The touch manager makes it hidden
// and shows it for a body mark; it hides itself after 10 s without use.
#include <cstdint>

#include "zivudid/component/patient/annotation/HBodyMark.h"
#include "zivudid/framework/widgets/HWidget.h"

class HBodyMarkCtrl;
class HBodyMarkProbeCtrl;
class HDialogTitle;
class HTouchButton;
class HZoomScrnPic;

enum HBodyMarkPanelIds : int32_t {
  BODYMARK_PANEL_CLOSE = 1361,
  BODYMARK_PANEL_ROTATE_CW = 1362,
  BODYMARK_PANEL_ROTATE_CCW = 1363,
  BODYMARK_PANEL_MARKER = 1364,
};
// To the panel: the marker's place (x in the param, y in the data) and its direction (param).
constexpr int32_t BODYMARK_PANEL_MAIL_DIRECTION = BODYMARK_MAIL_PANEL_DIRECTION;

class HBodyMarkPanel : public HWidget {
 public:
  static constexpr int32_t kTitleHeight = 35;
  static constexpr int32_t kIdleHideTicks = 1000;
  static constexpr uint32_t kMarkerColour = 0xFFFF00;

  HBodyMarkPanel(HObject* parent, int32_t id, int32_t x, int32_t y);
  ~HBodyMarkPanel() override;
  const char* GetClassName() const override { return "HBodyMarkPanel"; }
  void OnMail(HMessage& record) override;
  void OnChildMail(HChildMessage& record) override;
  void OnLButtonDown(HMessage& mail) override;
  void OnMouseMove(HMessage& mail) override;
  void OnLButtonUp(HMessage& mail) override;
  void OnMouseLeave() override;
  void OnTouchDown(HMessage& mail) override;
  void OnTouchMove(HMessage& mail) override;
  void OnPointerUp(HMessage& mail) override;

  void SetBodyMark(int32_t id);
  void ShowPanel();
  void HidePanel();

  const char* GetPictureName() const { return m_pictureName; }
  HBodyMarkProbeCtrl* GetProbeMark() const { return m_probeMark; }
  HZoomScrnPic* GetPicture() const { return m_picture; }
  HBodyMarkCtrl* GetBodyMarkCtrl() const { return m_bodyMarkCtrl; }
  bool IsTicking() const { return m_tickSubscribed; }
  int32_t GetIdleTicks() const { return m_idleTicks; }

 private:
  bool BodyMarkValid() const;
  void Turn(int32_t button);
  void PressRotation(int32_t button, bool byTouch);
  void DragTo(int32_t x, int32_t y);

  const char* m_pictureName = nullptr;
  HDialogTitle* m_title;
  HTouchButton* m_rotateCwButton;
  HTouchButton* m_rotateCcwButton;
  HTouchButton* m_exitButton;
  HZoomScrnPic* m_picture;  // the body mark, stretched below the marker
  HBodyMarkProbeCtrl* m_probeMark;
  HBodyMarkCtrl* m_bodyMarkCtrl = nullptr;  // not owned
  bool m_tickSubscribed = false;
  int32_t m_idleTicks = 0;
  bool m_dragging = false;
  int32_t m_lastX = 0, m_lastY = 0;
  int32_t m_rotating = 0;
  int32_t m_repeatCount = 0;
};

// The touch manager's maker of the panel.
HWidget* MakeBodyMarkPanel(HObject* parent, int32_t id, int32_t x, int32_t y);
