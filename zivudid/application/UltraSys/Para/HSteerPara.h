#pragma once
// The colour box's steering (3590) and the spectrum's (3598): codes -2
// (left), 0 (straight) and 2 (right), stepping round. Only linear and convex
// probes steer; any other probe keeps its lines straight. The keys reach
// them through the steering's controller, which keeps the two together.
#include <cstdint>

#include "zivudid/application/UltraSys/Para/HDataParameter.h"

class HSteerPara : public HDataParameter {
 public:
  using AngleOf = int32_t (*)(int32_t code, int32_t probeId);
  HSteerPara(HObject* parent, int32_t id, int32_t mail, int32_t change, void (*apply)(int32_t), AngleOf angle);
  // Op 79 answers the code's angle in whole degrees.
  void OnMail(HMessage& record) override;
  // The preset's code, straight when it names none.
  int32_t GetDefaultValue() override { return PresetDefaultOr(0); }
  void ResetToDefault() override;
  void Recalculate() override;
  void Apply() override { m_apply(m_value); }

 private:
  void SetLimits();
  void (*m_apply)(int32_t);

 protected:
  const AngleOf m_angle;
};

class HCSteer : public HSteerPara {
 public:
  static constexpr int32_t kObjectId = 3590, kMailId = 24378, kChangeId = 1924;
  explicit HCSteer(HObject* parent);
};

// The spectrum's steer publishes its angle in whole degrees (the PW
// image's record, its key's text and the cine keep the angle), while mails
// set and answer the code.
class HPwSteer : public HSteerPara {
 public:
  static constexpr int32_t kObjectId = 3598, kMailId = 24382, kChangeId = 1928;
  explicit HPwSteer(HObject* parent);
  void SendValue() override;
};
