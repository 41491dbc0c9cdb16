#pragma once
// What a mechanical volume probe's data tells the motor computation: the
// motor's step, clock, speeds and acceleration, its backlash and driver
// current at a speed, and the angle one frame takes. Every query may fail;
// the computation then keeps (or defaults) the value it asked for.
#include <cstdint>

class HVolumeProbeData {
 public:
  virtual ~HVolumeProbeData() = default;
  virtual bool AngleStep(float& degrees) const = 0;
  virtual bool StartSpeed(int32_t& speed) const = 0;
  // Sync value 1, sync value 2 and the sync mode.
  virtual bool Sync(int32_t values[3]) const = 0;
  // The start-delay options of the three run modes.
  virtual bool SyncMode(int32_t values[3]) const = 0;
  virtual bool StepMode(int32_t& speed, int32_t& waitUs) const = 0;
  virtual bool Acceleration(float& rate) const = 0;
  virtual bool TopSpeed(int32_t& speed) const = 0;
  virtual bool MotorClock(int32_t& hz) const = 0;
  virtual bool CentreBias(float& degrees) const = 0;
  virtual bool HasAngleMap() const = 0;
  virtual bool MapAngle(float in, float& out) const = 0;
  // The backlash angles at the speed the acceleration ends with.
  virtual bool Backlash(float speed, float& positive, float& negative) const = 0;
  virtual bool DriverCurrent(float speed, float& current) const = 0;
  virtual bool DriverPower(float speed, float& power) const = 0;
  virtual bool BetaViewSpeed(int32_t& speed) const = 0;
  // Mode 0 (4D) or 2 (static): the angle one frame of the sweep covers.
  virtual bool FrameAngle(int32_t mode, float& degrees) const = 0;
  // Mode 0 or 2: 1 for a probe that steps rather than sweeps.
  virtual bool VolumeType(int32_t mode, int32_t& type) const = 0;
};

// The motor data of this system's volume probes: one set of values (the
// probes' data files carry none), the frame angle chosen by the scan
// quality. A query named in `failing` fails (tests).
class HVolumeMotorData : public HVolumeProbeData {
 public:
  enum Query : uint32_t {
    kAngleStep = 1u << 0,
    kStartSpeed = 1u << 1,
    kSync = 1u << 2,
    kSyncMode = 1u << 3,
    kStepMode = 1u << 4,
    kAcceleration = 1u << 5,
    kTopSpeed = 1u << 6,
    kMotorClock = 1u << 7,
    kCentreBias = 1u << 8,
    kAngleMap = 1u << 9,
    kBacklash = 1u << 10,
    kDriver = 1u << 11,
    kBetaSpeed = 1u << 12,
    kFrameAngle = 1u << 13,
    kVolumeType = 1u << 14,
  };
  struct Values {
    float angleStep = 0.05F;  // degrees a motor step
    int32_t startSpeed = 30;  // degrees a second
    int32_t sync[3] = {1, 2, 1};
    int32_t syncMode[3] = {0, 0, 0};
    int32_t stepSpeed = 150;
    int32_t stepWaitUs = 2000;
    float acceleration = 20000.0F;  // degrees a second squared
    int32_t topSpeed = 400;
    int32_t motorClock = 10000000;
    float centreBias = 0.5F;
    bool angleMap = false;
    float mapScale = 1.0F;  // the map: angle × scale
    // Backlash and driver: a + b × speed.
    float backlash[2][2] = {{0.4F, 0.0005F}, {0.35F, 0.0005F}};
    float current[2] = {600.0F, 2.0F};
    float power[2] = {1000.0F, 4.0F};
    int32_t betaSpeed = 90;
    float frameAngle = 0.75F;
    int32_t volumeType[2] = {0, 1};  // modes 0 and 2: 4D sweeps, static steps
  };
  // The frame angle by scan quality (low 2 to high 2): 45 degrees of swing
  // give about 41, 50, 60, 71 and 82 frames.
  static constexpr float kFrameAngleByQuality[5] = {1.1F, 0.9F, 0.75F, 0.63F, 0.55F};
  // The shared data of one quality (clamped to 0..4).
  static const HVolumeMotorData& ForQuality(int32_t quality);

  HVolumeMotorData() = default;
  explicit HVolumeMotorData(const Values& values, uint32_t failing = 0) : m_v(values), m_failing(failing) {}
  Values& Edit() { return m_v; }
  void SetFailing(uint32_t failing) { m_failing = failing; }

  bool AngleStep(float& degrees) const override;
  bool StartSpeed(int32_t& speed) const override;
  bool Sync(int32_t values[3]) const override;
  bool SyncMode(int32_t values[3]) const override;
  bool StepMode(int32_t& speed, int32_t& waitUs) const override;
  bool Acceleration(float& rate) const override;
  bool TopSpeed(int32_t& speed) const override;
  bool MotorClock(int32_t& hz) const override;
  bool CentreBias(float& degrees) const override;
  bool HasAngleMap() const override { return m_v.angleMap; }
  bool MapAngle(float in, float& out) const override;
  bool Backlash(float speed, float& positive, float& negative) const override;
  bool DriverCurrent(float speed, float& current) const override;
  bool DriverPower(float speed, float& power) const override;
  bool BetaViewSpeed(int32_t& speed) const override;
  bool FrameAngle(int32_t mode, float& degrees) const override;
  bool VolumeType(int32_t mode, int32_t& type) const override;

 private:
  bool Ok(Query q) const { return (m_failing & q) == 0; }
  Values m_v;
  uint32_t m_failing = 0;
};
