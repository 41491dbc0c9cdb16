#pragma once
// The two widgets above the soft keys: the parameter panel that pops up over
// the bar for a parameter key (a button per value, or a slider over the whole
// range; a choice sets the parameter at once), and the mode tabs of the
// navigation area.
#include <cstdint>
#include <string>

#include "zivudid/component/imaging/views/HMarkParaAreas.h"
#include "zivudid/component/imaging/views/HMultiFuncLib.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HPageTab.h"
#include "zivudid/framework/widgets/HScrollBar.h"

class HParamMultiButton;

class HParamPanel : public HWidget {
 public:
  static constexpr int32_t kButtons = 6;
  static constexpr int32_t kSliderId = 0x8000;
  static constexpr int32_t kFirstButtonId = 32784;
  // Function ids the panel treats on its own.
  static constexpr int32_t kFuncDynamicPair = IMG_TOUCH_FREQUENCY;
  static constexpr int32_t kFuncDynamicSwitch = IMG_TOUCH_THI;
  static constexpr int32_t kFuncPanelValue = FUNC_PW_SAMPLE_VOLUME;

  // style 0 horizontal, 1 vertical.
  HParamPanel(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height, int32_t style);
  const char* GetClassName() const override { return "HParamPanel"; }
  // 0 horizontal, 1 vertical, as made.
  int32_t GetPanelStyle() const { return m_style; }
  void OnChildNotify(HChildMessage& record) override;
  void OnChildMail(HChildMessage& record) override;
  void Show() override;
  void Hide() override;

  void Bind(HParamMultiButton* key) { m_key = key; }
  HParamMultiButton* GetKey() const { return m_key; }
  void Build(bool discrete);
  // Value button k chosen.
  void SetIndex(int32_t k);
  using HWidget::SetPosition;
  // Slider moved to p (0..100, clamped).
  void SetPosition(int32_t p);

  bool IsDiscrete() const { return m_discrete; }
  HHSliderBar* GetSlider() const { return m_slider; }
  HButton* GetValueButton(int32_t k) const { return k >= 0 && k < kButtons ? m_valueButtons[k] : nullptr; }

 private:
  // True when the record was one of the panel's own.
  bool HandleChild(const HChildMessage& record);
  // The text of value button i: from the caption's fixed list while it
  // lasts, else the converter's text of the value.
  std::string ButtonText(int32_t i, float value);

  HHSliderBar* m_slider;
  HButton* m_valueButtons[kButtons];
  bool m_discrete = true;
  HParamMultiButton* m_key = nullptr;
  int32_t m_style;
};

class HModeTab : public HPageTab {
 public:
  HModeTab(const char* caption, int32_t id, int32_t width, int32_t height);
  const char* GetClassName() const override { return "HModeTab"; }
  void OnLButtonDown(HMessage& mail) override;
  void OnTouchDown(HMessage& mail) override;
  void GetSkinBitmapName(std::string& out) override;

  int32_t index = -1;
  int32_t functionId = -10;
  uint8_t flag = 1;

 private:
  void Choose();
};
