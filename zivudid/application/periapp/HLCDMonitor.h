#pragma once
// The built-in display's own keys and its power line. A brightness key
// pulses the display's reset line (the display steps its backlight itself)
// and shows the level kept in the parameter layer's level bar; the contrast
// keys have no level this display reports, so nothing is shown for them.
#include <cstdint>

#include "src/kernel/HObject.h"
#include "zivudid/application/periapp/brightness/HBrightnessSetting.h"

class HLCDMonitor : public HObject {
 public:
  static constexpr int32_t kId = LCD_MONITOR_ID;
  static constexpr int32_t kPowerOffMail = 585, kPowerOnMail = 586, kKeyMail = 20682;
  // Posted at start after a pending firmware update of the display ran
  // (parameter 1: it went in): the user is told once the start is done.
  static constexpr int32_t kUpdateResultMail = 20685;
  // The key mail's parameter.
  enum HLcdKey : uint16_t { kBrightnessDown = 0, kBrightnessUp = 1, kContrastUp = 2, kContrastDown = 3 };
  // The panel's display keys' function items.
  static constexpr int32_t kBrightnessUpFunc = 49168, kBrightnessDownFunc = 49169, kContrastUpFunc = 49170,
                           kContrastDownFunc = 49171;
  explicit HLCDMonitor(HObject* parent);
  const char* GetClassName() const override { return "HLCDMonitor"; }
  void OnMail(HMessage& record) override;
  int32_t LastLevel() const { return m_level; }
  int32_t LastContrast() const { return m_contrast; }

 private:
  int32_t m_level = 0;
  int32_t m_contrast = 0;
};
