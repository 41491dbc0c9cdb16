#pragma once
// One contrast-agent destruction: switched on, the destructer fires the
// destruction at its own acoustic power, waits its duration on the
// application thread and switches itself off again, so that every switch-on
// is published on and then off.
#include <cstdint>

#include "zivudid/application/UltraSys/Para/HBoolParameter.h"
#include "zivudid/application/UltraSys/Para/HDataParameter.h"

// The destruction's duration in ms and its acoustic power: the preset's,
// else where they start (a second at half power), not their minimum.
class HContrastDestructTime : public HDataParameter {
 public:
  static constexpr int32_t kObjectId = 3706, kMailId = 24543, kTargetMailId = 2048, kStart = 1000;
  explicit HContrastDestructTime(HObject* parent) : HDataParameter(parent, kObjectId) {
    Configure(kMailId, kTargetMailId, 2000, 100, 100, true, kStart);
  }
  int32_t GetDefaultValue() override { return PresetDefaultOr(kStart); }
};
class HContrastDestructAP : public HDataParameter {
 public:
  static constexpr int32_t kObjectId = 3705, kMailId = 24542, kTargetMailId = 2047, kStart = 50;
  explicit HContrastDestructAP(HObject* parent) : HDataParameter(parent, kObjectId) {
    Configure(kMailId, kTargetMailId, 80, 10, 5, true, kStart);
  }
  int32_t GetDefaultValue() override { return PresetDefaultOr(kStart); }
};

class HContrastDestructer : public HBoolParameter {
 public:
  static constexpr int32_t kObjectId = 3704, kMailId = 24544, kTargetMailId = 2049;
  // The duration (ms) and the acoustic power, children of the destructer.
  static constexpr int32_t kTimeMail = HContrastDestructTime::kMailId, kPowerMail = HContrastDestructAP::kMailId;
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
  HContrastDestructTime* m_time;
  HContrastDestructAP* m_power;
};
