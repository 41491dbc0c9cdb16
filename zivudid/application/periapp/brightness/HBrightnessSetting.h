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
  // The display controller's firmware: whether the board holds an update
  // for it, and the host's claim on the board's flash while it goes in.
  virtual bool ReadDisplayUpdatePending(uint8_t* value) {
    *value = 0;
    return false;
  }
  virtual bool SetDisplayUpdating(bool on) {
    (void)on;
    return false;
  }
  // The display's mode (0 or 1: its colour temperature).
  virtual bool ReadDisplayMode(uint8_t* mode) {
    *mode = 0;
    return false;
  }
  virtual bool WriteDisplayMode(uint8_t mode) {
    (void)mode;
    return false;
  }
};

// The display's look as the settings pages exchange it: the code is
// kLcdModeMarker << 8 | the level, and the mode is 0 or 1.
struct HLcdModeRecord {
  static constexpr uint8_t kMarker = 0xAA;
  uint16_t code = 0;
  uint8_t mode = 0;
};

// The update of the display controller's firmware as the update service
// runs it (true when it went in), and the user told how it went. A result
// at start is told once the start has finished (later), so that the box
// never holds the start.
struct HLcdFirmwareService {
  bool (*update)() = nullptr;
  void (*tell)(bool succeeded, bool later) = nullptr;
};

class HBrightnessSetting {
 public:
  static constexpr int32_t kPanelObject = PANEL_OBJECT_ID;
  static constexpr int32_t kMailLevel = PANEL_MAIL_LEVEL;
  static constexpr int32_t kMaxLevel = 20;
  // True when the level was taken and saved.
  bool SetLevel(int32_t level);
  int32_t GetLevel() const { return m_level; }
  // Whether the display took a level in this run (else the level is only
  // the starting 0, not what the display shows).
  bool LevelKnown() const { return m_levelKnown; }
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

  bool GetLcdMode(uint8_t& mode);
  bool SetLcdMode(uint8_t mode);
  bool QueryLcdMode(HLcdModeRecord& record);
  // Only a record that carries the marker; its level first, then its mode.
  bool ApplyLcdMode(const HLcdModeRecord& record);
  // The mode the peripheral presets keep, when it is 0 or 1; the presets are
  // asked through the source their owner installs.
  bool ApplyLcdModeFromPreset();
  void SetPresetLcdModeSource(int32_t (*source)()) { m_presetMode = source; }

  void SetLcdFirmwareService(const HLcdFirmwareService& service) { m_firmware = service; }
  // The user's update: the board's flash claimed, the update run and told,
  // the claim given back. False when the board refused the claim or the
  // update failed.
  bool UpdateLcdFirmware();
  // At start: only when the board says an update is pending.
  bool UpdateLcdFirmwareIfPending();
  // The waits between the board's steps; the host's clock unless set.
  void SetSleep(void (*sleepMs)(int32_t)) { m_sleepMs = sleepMs; }
  void Sleep(int32_t ms) const;

 private:
  int32_t m_level = 0;
  bool m_levelKnown = false;
  HBrightnessDriver* m_driver = nullptr;
  void (*m_sleepMs)(int32_t) = nullptr;
  HLcdFirmwareService m_firmware;
  int32_t (*m_presetMode)() = nullptr;
  bool RunLcdFirmwareUpdate(bool atStart);
};

HBrightnessSetting& GetBrightnessSetting();
