#pragma once
// The power board's own reports as the program takes them. HBatMonitor
// (object 380) takes what the board sent on its own out of the protocol
// port's queue, echoes each report's code, checks the transmit supply and
// hands battery reports to the board monitor (object 381) as mail 20817.
// HKT30Monitor (object 381) turns them, the board's power events and the
// sensor alerts into the battery icon, warnings and the shut-down
// countdown; HBatteryWarnDlg is that countdown.
#include <cstdint>
#include <string>

#include "src/kernel/HInterrupt.h"
#include "src/kernel/HObject.h"
#include "src/kernel/HPowerIds.h"
#include "zivudid/framework/widgets/HBaseDialog.h"

constexpr int32_t BOARD_MAIL_READ_STATUS = 20818;
constexpr int32_t BOARD_MAIL_POWER_EVENTS = 20820;
constexpr int32_t BOARD_MAIL_ALERTS = 20824;
// The battery icon's function item and the mail its picture follows.
constexpr int32_t BATTERY_ICON_ITEM = 49264;
constexpr int32_t BATTERY_ICON_MAIL = 517;

class HBatMonitor : public HObject {
 public:
  explicit HBatMonitor(HObject* parent);
  ~HBatMonitor() override;
  const char* GetClassName() const override { return "HBatMonitor"; }
  void OnMail(HMessage& record) override;

 private:
  void ProcessReports();
  void CheckHighVoltage(const uint8_t* payload);

  uint32_t m_ticks = 0;
  bool m_notReset = true;
};

class HKT30Monitor : public HObject {
 public:
  explicit HKT30Monitor(HObject* parent);
  ~HKT30Monitor() override;
  const char* GetClassName() const override { return "HKT30Monitor"; }
  void OnMail(HMessage& record) override;

  struct Battery {
    uint8_t left = 0, right = 0, shown = 0;
    bool both = false, leftPresent = false, rightPresent = false, iconShown = false;
  };
  const Battery& GetBattery() const { return m_battery; }
  bool IsOnExternalPower() const { return m_external; }
  bool IsLowBatteryAlert() const { return m_lowBattery != 0; }
  // The picture and text the icon shows now.
  const std::string& IconPicture() const { return m_iconPicture; }
  const std::string& IconText() const { return m_iconText; }
  uint16_t AlertFlags() const { return m_alertFlags; }
  // Whether the five-second pass still reads the module's temperatures.
  bool ChecksModuleTemperature() const { return m_moduleTempCheck; }
  bool InShutdownAlert() const { return m_shutdownAlert != 0; }

 private:
  void ReadBatteryStatus();
  void OnReport(int32_t code, const uint8_t* payload);
  void OnPackEvent(bool left, const uint8_t* payload);
  void OnPowerEvents();
  void OnAlerts();
  // Every five seconds: the sensor chip's alarms and the module's temperatures.
  void OnSensorTimer();
  // The icon with the shown level, or with the text instead.
  void ShowIcon(const char* text = nullptr);
  void RemoveIcon();
  void LowBatteryTrace();
  void CycleCheck(int32_t left, int32_t right);
  void DifferenceCheck();
  void WarnDialog(const char* text);
  void LowBatteryAlert();
  void TemperatureAlert();
  void CopyToController();

  Battery m_battery;
  bool m_external = false;
  int32_t m_lowBattery = 0;
  int32_t m_shutdownAlert = 0;
  uint16_t m_alertFlags = 0;
  std::string m_iconPicture, m_iconText;
  bool m_ipWarning = false, m_staticIpWarning = false;
  uint32_t m_lastIdleMs = 0;
  class SensorTimer : public HInterrupt {
   public:
    explicit SensorTimer(HKT30Monitor& monitor) : m_monitor(monitor) {}
    void OnInterrupt() override { m_monitor.OnSensorTimer(); }

   private:
    HKT30Monitor& m_monitor;
  };
  SensorTimer m_sensorTimer{*this};
  bool m_moduleTempCheck = true;
  bool m_cpuHotTraced = false, m_boardHotTraced = false;
};

// The battery shut-down countdown: each second on battery it counts down
// from 60 and at 0 (or on its button) ends asking for the power-off; on
// external power it closes by itself unless it was opened to stay.
class HBatteryWarnDlg : public HBaseDialog {
 public:
  static constexpr int32_t kId = 382;
  static constexpr int32_t kShutdownButton = 16385;
  static constexpr int32_t kCountdown = 60;
  // The result of a dialog that ends in the power-off.
  static constexpr intptr_t kPowerOff = 0x8000;

  HBatteryWarnDlg(const char* text, bool keepOpen);
  ~HBatteryWarnDlg() override;
  const char* GetClassName() const override { return "HBatteryWarnDlg"; }
  void OnMail(HMessage& record) override;
  void OnChildMail(HChildMessage& record) override;
  int32_t GetCountdown() const { return m_countdown; }
  const std::string& GetBody() const { return m_body; }
  static int32_t OpenCount();

 private:
  void Step();

  std::string m_text;
  std::string m_body;
  bool m_keepOpen;
  int32_t m_countdown = kCountdown;
  int32_t m_ticks = 0;
  HWidget* m_bodyText = nullptr;
};
