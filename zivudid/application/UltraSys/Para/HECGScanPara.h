#pragma once
// ECG-triggered scanning: the switch that is on only while the user wants
// it and the ECG module is there and ready, and the trigger settings (mode,
// delays, mode-3 value, interval, ECG level, marker), kept consistent with
// the frame rate, published field by field and reflected in which ECG
// function items the panel offers.
#include <array>
#include <cstdint>

#include "src/kernel/HPowerIds.h"
#include "zivudid/application/UltraSys/Para/HBoolParameter.h"
#include "zivudid/application/preset/keypresets/HInstallPresetServer.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"

class HECGScanSwitch : public HBoolParameter {
 public:
  static constexpr int32_t kObjectId = ECG_SWITCH_ID, kMailId = ECG_MAIL_SWITCH, kTargetMailId = 1980;
  static constexpr int32_t kPresentMail = ECG_MAIL_PRESENT, kRequestedMail = 24971;
  // The ECG module's ready notice (published by it), and its loss.
  static constexpr int32_t kModuleId = PHYSIO_FUNC_MONITOR_ID, kReadyMail = MAIL_PHYSIO_MODULE_PRESENT;
  static constexpr int32_t kLostMail = PHYSIO_MAIL_LOST;

  explicit HECGScanSwitch(HObject* parent);
  ~HECGScanSwitch() override;
  bool IsOwnMail(int32_t mailId) const override;
  void OnMail(HMessage& record) override;
  void Toggle() override;
  bool GetDefaultValue() override;
  void Apply() override;
  bool IsRequested() const { return m_requested; }

 private:
  uint8_t Wanted() const { return m_requested && m_present && m_ready ? 1 : 0; }
  bool m_requested = false;
  bool m_present = true;
  bool m_ready = false;
};

class HEcgFeParamSet : public HParameter {
 public:
  static constexpr int32_t kObjectId = ECG_PARAMS_ID;
  enum Field : int32_t { kMode, kTriggerOn, kDelayA, kDelayB, kMode3, kInterval, kLevel, kMarkerOn, kFields };
  // The mail of each field, and the id it is published under.
  static constexpr std::array<int32_t, kFields> kMails = {ECG_MAIL_TRIGGER, ECG_MAIL_TRIGGER_ON, 24362, 24363,
                                                          24563,            24364,               24393, 24526};
  static constexpr std::array<int32_t, kFields> kTargets = {1907, 1908, 1909, 1910, 2052, 1911, 1939, 2032};
  static constexpr int32_t kMaxDelay = 1990;
  // The trigger's constant, the same for every exam.
  static constexpr int32_t kConstant = 10;
  static constexpr std::array<int32_t, 15> kIntervals = {100,  200,  300,   400,   500,   1000,  2000, 3000,
                                                         4000, 5000, 10000, 15000, 20000, 25000, 30000};

  explicit HEcgFeParamSet(HObject* parent);
  bool IsOwnMail(int32_t mailId) const override;
  void OnMail(HMessage& record) override;
  void ResetToDefault() override;
  void Recalculate() override;
  void Apply() override;
  void SendValue() override;
  // The switch turned on or off (through the block).
  void OnScanSwitch(bool on);

  int32_t Get(Field f) const { return m_values[static_cast<size_t>(f)]; }
  // The frame interval (ms) the fitting works with.
  int32_t FrameInterval() const { return m_frameInterval; }
  // Delays and interval made to fit frame interval x in the mode given.
  struct Timing {
    int32_t mode, delayA, delayB, interval;
  };
  static Timing Fit(Timing t, int32_t x);

 private:
  bool Step(Field f, uint8_t op, int32_t data, int32_t& v) const;
  // Whether the step rules of the delays and the interval let v in.
  bool Allowed(Field f, uint8_t op, int32_t v) const;
  void Change(Field f, int32_t v);
  void ApplyBracketed();
  void FitAndApply(bool apply);
  void ModeRule();
  void TriggerAvailability();
  // Greys the item (true) or offers it: the trigger mode only while ECG
  // scanning is on, each mode's own settings only in that mode, every ECG
  // item only while ECG scanning is on.
  static void MaskItem(HObject& sender, int32_t item, bool masked);
  int32_t ReadFrameInterval();

  std::array<int32_t, kFields> m_values{};
  std::array<int32_t, kFields> m_published{};
  int32_t m_scanMode = 0;
  int32_t m_frameInterval = 0;
};

// The ECG trigger mode as the user steps it: two triggers a beat (mode 2)
// show their frames side by side, so that mode enters the dual-trigger
// display and any other leaves it for single B; the mode itself is kept by
// the trigger settings.
class HECGTrigModeCtrl : public HObject {
 public:
  static constexpr int32_t kObjectId = 3855;
  static constexpr int32_t kModes = 5, kDualTrigger = 2;
  static constexpr int32_t kDualTriggerDisplay = 0x6000, kSingleB = 0x1101;
  explicit HECGTrigModeCtrl(HObject* parent) : HObject(parent, kObjectId) {}
  void OnMail(HMessage& record) override;

 private:
  int32_t Mode();
  void ChangeTo(int32_t mode);
};

class HECGScanPara : public HObject {
 public:
  static constexpr int32_t kObjectId = 3670;
  explicit HECGScanPara(HObject* parent);
  // The switch's new value, which the trigger settings follow.
  void SwitchChanged(bool on) {
    if (m_settings) m_settings->OnScanSwitch(on);
  }

 private:
  HEcgFeParamSet* m_settings = nullptr;
};
