#pragma once
// One contrast-agent destruction: switched on, the destructer fires the
// destruction at its own acoustic power, waits its duration on the
// application thread and switches itself off again, so that every switch-on
// is published on and then off.
#include <cstdint>

#include "zivudid/application/UltraSys/Para/HBoolParameter.h"
#include "zivudid/application/UltraSys/Para/HDataParameter.h"

class HContrastDestructer : public HBoolParameter {
 public:
  static constexpr int32_t kObjectId = 3704, kMailId = 24544, kTargetMailId = 2049;
  // The duration (ms) and the acoustic power, children of the destructer.
  static constexpr int32_t kTimeId = 3706, kTimeMail = 24543, kTimeTarget = 2048;
  static constexpr int32_t kPowerId = 3705, kPowerMail = 24542, kPowerTarget = 2047;
  // The function item that is off while a destruction runs.
  static constexpr int32_t kDestructFunction = 53521;

  explicit HContrastDestructer(HObject* parent);
  bool IsOwnMail(int32_t mailId) const override;
  void OnMail(HMessage& record) override;
  void Update() override;
  void SendValue() override;
  int32_t GetDuration() const { return m_time->GetValue(); }
  int32_t GetPower() const { return m_power->GetValue(); }

 private:
  HDataParameter* m_time;
  HDataParameter* m_power;
};
