#pragma once
// The imaging touch pad: a floating touch panel with a page of parameter
// buttons (steps, on/off, ranges, a group) built from the imaging function
// library's touch page (or the layout the key presets keep for the imaging
// context, probe type and state it opens in), and a second page with the
// measurement buttons. The touch manager makes it hidden and shows or hides
// it by its mail; a small switch beside the keyboard switch lets the user
// open and close it.
#include <cstdint>
#include <vector>

#include "zivudid/application/preset/keypresets/HImgKPMPreset.h"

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
  // The pages the buttons sit on: 0 imaging, 1 measurement.
  HWidget* GetPage(int32_t index) const { return m_pages[index == 1 ? 1 : 0]; }
  int32_t GetShownPage() const { return m_shownPage; }
  void ShowPage(int32_t index);

 private:
  void BuildPages(const std::vector<HTouchSlotPreset>& slots);
  void BuildImagingPage(const std::vector<HTouchSlotPreset>& slots);
  // Rebuilds the imaging page when the situation asks for another layout.
  void FollowImagingSituation();
  void BuildMeasPage(HWidget* page);
  HDialogTitle* m_title;
  std::vector<HTouchSlotPreset> m_imagingSlots;
  // The dictionary the pages' captions were translated with: the pad is
  // made with the screen, before the start-up loads the language.
  uint32_t m_words = 0;
  HWidget* m_pages[2] = {};
  int32_t m_shownPage = 0;
  bool m_shownPanel = false;
};

// Function ids of the measurement page: the measurement menus' pool hands
// them out from its top, in this order, each time the page registers them.
enum HTouchMeasFuncId : int32_t {
  TOUCH_MEAS_DISTANCE = 41472,
  TOUCH_MEAS_AREA = TOUCH_MEAS_DISTANCE - 1,
  TOUCH_MEAS_VOLUME = TOUCH_MEAS_DISTANCE - 2,
  TOUCH_MEAS_VOLUME_LENGTH = TOUCH_MEAS_DISTANCE - 3,
  TOUCH_MEAS_VOLUME_WIDTH = TOUCH_MEAS_DISTANCE - 4,
  TOUCH_MEAS_VOLUME_HEIGHT = TOUCH_MEAS_DISTANCE - 5,
  TOUCH_MEAS_TRACE = TOUCH_MEAS_DISTANCE - 6,
  TOUCH_MEAS_TRACE_AUTO = TOUCH_MEAS_DISTANCE - 7,
  TOUCH_MEAS_TRACE_MANUAL = TOUCH_MEAS_DISTANCE - 8,
};

// Lets the key presets check their touch layouts against the imaging
// function library; start-up calls it before the preset tree reads them.
void InstallKeyPresetFunctionLibrary();

// The switch that opens and closes the pad.
class HTouchPadSwitchButton : public HButton {
 public:
  using HButton::HButton;
  const char* GetClassName() const override { return "HTouchPadSwitchButton"; }
  void OnClick(HMessage& mail) override;
};

// The touch manager's maker of the panel.
HWidget* MakeImgParamTouchPanel(HObject* parent, int32_t id, int32_t x, int32_t y);
