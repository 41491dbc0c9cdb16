#pragma once
// The imaging touch pad: a floating touch panel with a page of parameter
// buttons (steps, on/off, ranges, a group) built from the imaging function
// library's touch page for B imaging. The touch manager makes it hidden and
// shows or hides it by its mail; a small switch beside the keyboard switch
// lets the user open and close it.
#include <cstdint>

#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HWidget.h"

class HDialogTitle;

enum HImgTouchPanelIds : int32_t {
  TOUCH_IMG_PARAM_PANEL_ID = 1392,
  // Parameter not 0: show; 0 hide; the switch sends 2 to turn it over.
  TOUCH_MAIL_IMG_PARAM_PANEL = 23895,
};
constexpr int32_t IMG_TOUCH_PAGE_WIDTH = 800;
constexpr int32_t IMG_TOUCH_PAGE_HEIGHT = 600;

class HImgParamTouchPanel : public HWidget {
 public:
  HImgParamTouchPanel(HObject* parent, int32_t id, int32_t x, int32_t y);
  const char* GetClassName() const override { return "HImgParamTouchPanel"; }
  void OnMail(HMessage& record) override;
  void ShowPanel();
  void HidePanel();
  bool IsPanelShown() const { return m_shownPanel; }
  // The page the buttons sit on.
  HWidget* GetPage() const { return m_page; }

 private:
  HDialogTitle* m_title;
  HWidget* m_page;
  bool m_shownPanel = false;
};

// The switch that opens and closes the pad.
class HTouchPadSwitchButton : public HButton {
 public:
  using HButton::HButton;
  const char* GetClassName() const override { return "HTouchPadSwitchButton"; }
  void OnClick(HMessage& mail) override;
};

// The touch manager's maker of the panel.
HWidget* MakeImgParamTouchPanel(HObject* parent, int32_t id, int32_t x, int32_t y);
