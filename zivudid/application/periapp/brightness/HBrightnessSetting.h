#pragma once
// The display brightness: the level setter tells the panel (object 10) first
// and then drives the display, and keeps a level the display took in the
// level file ("BRIGHTNESS_PATH": four bytes, little-endian), so that it
// survives a restart. The display itself is reached through a driver that
// the board layer installs; without one only the level is kept. The board
// takes levels 0 to 20.
#include <cstdint>

#include "src/kernel/HInputMails.h"

// The display monitor that takes the display's keys (and the camera
// input's playback request, which it leaves).
constexpr int32_t LCD_MONITOR_ID = 337;

class HBrightnessDriver {
 public:
  virtual ~HBrightnessDriver() = default;
  virtual bool SetDisplayBrightness(int32_t level) = 0;
  // The display's power line and the two pulses of its reset line that
  // its own keys give; a board that has none refuses.
  virtual bool SetDisplayPower(bool on) {
    (void)on;
    return false;
  }
  virtual bool PulseDisplayResetA() { return false; }
  virtual bool PulseDisplayResetB() { return false; }
};

class HBrightnessSetting {
 public:
  static constexpr int32_t kPanelObject = PANEL_OBJECT_ID;
  static constexpr int32_t kMailLevel = PANEL_MAIL_LEVEL;
  static constexpr int32_t kMaxLevel = 20;
  // True when the level was taken and saved.
  bool SetLevel(int32_t level);
  int32_t GetLevel() const { return m_level; }
  void SetDriver(HBrightnessDriver* driver) { m_driver = driver; }  // not owned
  bool LoadLevel(int32_t& level);
  // Replaces the file in one step: a failed save leaves the old level.
  bool SaveLevel(int32_t level);
  bool RestoreSavedLevel();

  bool LcdPowerOn();
  bool LcdPowerOff();
  // Pulse the display's reset line and keep the level.
  bool ResetLcdA();
  bool ResetLcdB();
  // The waits between the board's steps; the host's clock unless set.
  void SetSleep(void (*sleepMs)(int32_t)) { m_sleepMs = sleepMs; }
  void Sleep(int32_t ms) const;

 private:
  int32_t m_level = 0;
  HBrightnessDriver* m_driver = nullptr;
  void (*m_sleepMs)(int32_t) = nullptr;
};

HBrightnessSetting& GetBrightnessSetting();
