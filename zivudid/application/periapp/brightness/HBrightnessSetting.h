#pragma once
// The display brightness: the level setter tells the panel (object 10) first
// and then drives the display. The display itself is reached through a
// driver that the board layer installs; without one only the level is kept.
#include <cstdint>

#include "src/kernel/HInputMails.h"


class HBrightnessDriver {
 public:
  virtual ~HBrightnessDriver() = default;
  virtual bool SetDisplayBrightness(int32_t level) = 0;
};

class HBrightnessSetting {
 public:
  static constexpr int32_t kPanelObject = PANEL_OBJECT_ID;
  static constexpr int32_t kMailLevel = PANEL_MAIL_LEVEL;
  void SetLevel(int32_t level);
  int32_t GetLevel() const { return m_level; }
  void SetDriver(HBrightnessDriver* driver) { m_driver = driver; }  // not owned

 private:
  int32_t m_level = 0;
  HBrightnessDriver* m_driver = nullptr;
};

HBrightnessSetting& GetBrightnessSetting();
