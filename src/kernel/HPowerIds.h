#pragma once
// Objects and mails of power saving and the power board that components of
// several layers share: the power-save controller's events and questions,
// the panel monitor that lets it see panel input first, the screen's saver
// and the board monitor's reports.
#include <cstdint>

constexpr int32_t PANEL_MONITOR_ID = 342;
constexpr int32_t POWER_SAVE_CONTROLLER_ID = 871;
constexpr int32_t MAINTENANCE_SERVER_ID = 270;
constexpr int32_t GENERAL_STORE_ID = 272;
// The physiological-module monitor (the ECG module's watcher): the board
// monitor tells it the module's plug state (data 1 plugged in), it publishes
// a removal or fault (data the error code) and answers the last channel
// value the module sent.
constexpr int32_t PHYSIO_FUNC_MONITOR_ID = 333;
constexpr int32_t PHYSIO_MAIL_PLUG = 20833;
constexpr int32_t PHYSIO_MAIL_LOST = 1993;
constexpr int32_t PHYSIO_MAIL_LAST_VALUE = 28929;

enum HPowerSaveMailId : int32_t {
  // Published: the answer 0 lets the screen go dark (data 0) or the
  // machine head for standby (data 1).
  POWER_SAVE_MAIL_VETO = 107,
  // Published: data 0 asks whether a background task runs; data 1 tells
  // that the standby begins.
  POWER_SAVE_MAIL_BACKGROUND = 108,
  // Published: the power-save state changed (the standby ended: data 0, or
  // 2 when it failed).
  POWER_MAIL_SAVE_STATE = 109,
  POWER_SAVE_MAIL_DISABLE_SAVER = 530,
  POWER_SAVE_MAIL_ENABLE_SAVER = 540,
  POWER_SAVE_MAIL_INPUT = 590,
  POWER_SAVE_MAIL_RELOAD_PRESETS = 592,
  POWER_SAVE_MAIL_ADAPTER = 20684,
  POWER_SAVE_MAIL_ALERT = 20836,
  POWER_SAVE_MAIL_IGNORED = 20837,
  // Data 1: a review or playback takes the screen; data 0: it ended.
  POWER_SAVE_MAIL_ACTIVITY = 20838,
};

enum HPanelMonitorMail : int32_t {
  PANEL_MONITOR_MAIL_WATCH = 600,
  PANEL_MONITOR_MAIL_STOP = 601,
};

// To the control panel (object 10): all key lights off; presets re-applied
// and the lights refreshed.
constexpr int32_t PANEL_MAIL_LIGHTS_OFF = 598;
constexpr int32_t PANEL_MAIL_LIGHTS_RESTORED = 599;

// To the screen (object 2).
enum HScreenSaverMail : int32_t {
  SCREEN_MAIL_SAVER_OFF = 521,
  SCREEN_MAIL_SAVER_ON = 593,
  SCREEN_MAIL_REDRAW_ALL = 1281,
};
// To the maintenance server: the screen saver's picture, or none.
constexpr int32_t MAINT_MAIL_SCREEN_SAVER_BITMAP = 575;

// The board monitor's report from the report intake.
constexpr int32_t BOARD_MAIL_REPORT = 20817;
