#pragma once
// The TGC panel (object 1344): eight sliders, one per depth zone of the
// time-gain curve, standing in for the control panel's slide
// potentiometers. Moving a slider feeds the same input path as the
// hardware sliders; the eight values survive a restart in a small file.
#include <array>
#include <cstdint>

#include "src/kernel/HInputMails.h"
#include "zivudid/application/UltraSys/Para/HBDspPara.h"
#include "zivudid/application/UltraSys/Para/HZivudidDspPara.h"
#include "zivudid/component/imaging/views/HTgcValues.h"
#include "zivudid/framework/widgets/HWidget.h"
#include "zivudid/framework/simulator/HInputCapture.h"

class HButton;
class HDialogTitle;
class HHSliderBar;
class HTouchButton;


enum HTgcPanelIds : int32_t {
  TGC_FIRST_SLIDER_ID = 32777,
  TGC_RESET_BUTTON_ID = 32785,
  TGC_TITLE_ID = 16387,
  TGC_CLOSE_BUTTON_ID = 1345,
};
enum HTgcPanelMails : int32_t {
  // Eight signed 32-bit zone values from the imaging parameters' TGC.
  TGC_MAIL_EXTERNAL_VALUES = HDigitalTGC::kTgcPanelMail,
};

class HTGCDialog : public HWidget {
 public:
  HTGCDialog(HObject* parent, int32_t id, int32_t x, int32_t y);
  const char* GetClassName() const override { return "HTGCDialog"; }
  void OnMail(HMessage& record) override;
  void OnChildMail(HChildMessage& record) override;
  // Hiding also ends a drag in progress on any slider.
  void Hide() override;
  void HidePanel();

  HHSliderBar* GetSlider(int32_t zone) const {
    return zone >= 0 && zone < TGC_ZONES ? m_sliders[static_cast<size_t>(zone)] : nullptr;
  }
  HButton* GetResetButton() const { return m_resetButton; }
  HTouchButton* GetCloseButton() const { return m_closeButton; }
  const std::array<uint8_t, TGC_ZONES>& GetLoadedValues() const { return m_loadedValues; }
  int32_t GetIdleTicks() const { return m_idleTicks; }

 private:
  void Build();
  void ShowPanel();
  void SetSlider(int32_t zone, int32_t value);
  void Save();
  void Reset();
  void ApplyExternal(const int32_t* values);
  void LoadSettings();
  bool WriteSettings();
  static bool WirelessLink();
  void SendToWirelessProbe();

  HButton* m_resetButton = nullptr;
  std::array<HHSliderBar*, TGC_ZONES> m_sliders{};
  HDialogTitle* m_title = nullptr;
  HTouchButton* m_closeButton = nullptr;
  bool m_shownRequested = false;
  bool m_suppressNextShow = false;
  int32_t m_idleTicks = 0;
  const char* m_settingsPath = nullptr;
  std::array<uint8_t, TGC_ZONES> m_loadedValues{};
};
