#pragma once
// The colour box's steering (3590) and the spectrum's (3598): codes -2
// (left), 0 (straight) and 2 (right), stepping round. Only linear and convex
// probes steer; any other probe keeps its lines straight. The keys reach
// them through the steering's controller, which keeps the two together.
#include <cstdint>

#include "zivudid/application/UltraSys/Para/HDataParameter.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"

// While the scan zoom scans B with a colour box, the B lines and the box
// steer as one: B's steering has three positions, so the box's narrows to
// -1..1, and a change of either is handed to the other through the steering
// control.
namespace SteerHandOver {
constexpr int32_t kSteerCtrl = IMG_STEER_CTRL_ID;
// The system setting that keeps the box's and the spectrum's steers apart.
constexpr int32_t kIndependentSetting = 23656;
// The zoom on while a scan mode with a colour box runs.
bool Zoomed();
bool IndependentSetting();
// Sends the value with op 4 under the steer's mail to the steering
// control; nothing while a hand-over is under way, so that the other
// side's change does not come back.
void Hand(int32_t mail, int32_t value);
}  // namespace SteerHandOver

class HSteerPara : public HDataParameter {
 public:
  using AngleOf = int32_t (*)(int32_t code, int32_t probeId);
  HSteerPara(HObject* parent, int32_t id, int32_t mail, int32_t change, void (*apply)(int32_t), AngleOf angle);
  // Op 79 answers the code's angle in whole degrees.
  void OnMail(HMessage& record) override;
  // The preset's code, straight when it names none.
  int32_t GetDefaultValue() override { return PresetDefaultOr(0); }
  void ResetToDefault() override;
  // New limits (the probe, the zoom, the scan mode): a value the narrower
  // limits leave out is taken to the nearest end on its own side, through
  // the steering control (which takes the other steer along) unless the
  // setting keeps the steers apart.
  void Recalculate() override;
  void Apply() override { m_apply(m_value); }
  // The values are the grid minimum + k × step: one off the grid goes to
  // the end on its side (the sign it steers), straight stays straight;
  // past an end it wraps round as the steps do.
  void Clamp(int32_t& v) override;
  // Clamp's rule for given limits, with or without the wrap.
  static int32_t OnGrid(int32_t v, int32_t minimum, int32_t maximum, int32_t step, bool wrap);

 protected:
  // The limits the probe, the zoom and the scan mode give (maximum; the
  // minimum is its negative).
  virtual int32_t Reach(bool steers) = 0;

 private:
  void SetReach(int32_t reach) {
    m_maximum = reach;
    m_minimum = -reach;
  }
  void (*m_apply)(int32_t);

 protected:
  const AngleOf m_angle;
};

// The colour box's steering: -1..1 while zoomed with the box, where the B
// steering follows it and it follows the B steering.
class HCSteer : public HSteerPara {
 public:
  static constexpr int32_t kObjectId = 3590, kMailId = 24378, kChangeId = 1924;
  explicit HCSteer(HObject* parent);
  // Unless the setting keeps the steers apart, the spectrum's preset steer
  // when the preset names one, else the box's own.
  int32_t GetDefaultValue() override;
  void Update() override;

 protected:
  int32_t Reach(bool steers) override;
};

// The spectrum's steer publishes its angle in whole degrees (the PW
// image's record, its key's text and the cine keep the angle), while mails
// set and answer the code.
class HPwSteer : public HSteerPara {
 public:
  static constexpr int32_t kObjectId = 3598, kMailId = 24382, kChangeId = 1928;
  explicit HPwSteer(HObject* parent);
  void SendValue() override;

 protected:
  // -1..1 while the scan zoom scans B with a colour box, unless the setting
  // keeps the spectrum's steer apart from the box's.
  int32_t Reach(bool steers) override;
};
