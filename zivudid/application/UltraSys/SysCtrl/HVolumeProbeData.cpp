/*
 * Answers the motor computation's queries from one set of stored values. A query first tests its
 * bit in the failing mask and, when the bit is set, returns false with the outputs untouched, so
 * the caller's own value survives. Otherwise it copies a value out or evaluates a straight line in
 * the speed. ForQuality hands out shared, read-only instances that differ in their frame angle.
 */
#include "zivudid/application/UltraSys/SysCtrl/HVolumeProbeData.h"

#include <algorithm>
#include <array>

const HVolumeMotorData& HVolumeMotorData::ForQuality(int32_t quality) {
  // Built once, on the first call, and kept until the program ends, so the returned reference
  // stays valid.
  static const std::array<HVolumeMotorData, 5> kByQuality = [] {
    std::array<HVolumeMotorData, 5> byQuality;
    for (size_t i = 0; i < byQuality.size(); ++i) byQuality[i].Edit().frameAngle = kFrameAngleByQuality[i];
    return byQuality;
  }();
  // Out-of-range qualities take the nearest end: -3 gives entry 0 (1.1 degrees), 9 gives entry 4
  // (0.55 degrees).
  return kByQuality[static_cast<size_t>(std::clamp(quality, 0, 4))];
}

bool HVolumeMotorData::AngleStep(float& degrees) const {
  if (!Ok(kAngleStep)) return false;
  degrees = m_v.angleStep;
  return true;
}

bool HVolumeMotorData::StartSpeed(int32_t& speed) const {
  if (!Ok(kStartSpeed)) return false;
  speed = m_v.startSpeed;
  return true;
}

bool HVolumeMotorData::Sync(int32_t values[3]) const {
  if (!Ok(kSync)) return false;
  std::copy(std::begin(m_v.sync), std::end(m_v.sync), values);
  return true;
}

bool HVolumeMotorData::SyncMode(int32_t values[3]) const {
  if (!Ok(kSyncMode)) return false;
  std::copy(std::begin(m_v.syncMode), std::end(m_v.syncMode), values);
  return true;
}

bool HVolumeMotorData::StepMode(int32_t& speed, int32_t& waitUs) const {
  if (!Ok(kStepMode)) return false;
  speed = m_v.stepSpeed;
  waitUs = m_v.stepWaitUs;
  return true;
}

bool HVolumeMotorData::Acceleration(float& rate) const {
  if (!Ok(kAcceleration)) return false;
  rate = m_v.acceleration;
  return true;
}

bool HVolumeMotorData::TopSpeed(int32_t& speed) const {
  if (!Ok(kTopSpeed)) return false;
  speed = m_v.topSpeed;
  return true;
}

bool HVolumeMotorData::MotorClock(int32_t& hz) const {
  if (!Ok(kMotorClock)) return false;
  hz = m_v.motorClock;
  return true;
}

bool HVolumeMotorData::CentreBias(float& degrees) const {
  if (!Ok(kCentreBias)) return false;
  degrees = m_v.centreBias;
  return true;
}

bool HVolumeMotorData::MapAngle(float in, float& out) const {
  if (!Ok(kAngleMap) || !m_v.angleMap) return false;
  out = in * m_v.mapScale;
  return true;
}

bool HVolumeMotorData::Backlash(float speed, float& positive, float& negative) const {
  if (!Ok(kBacklash)) return false;
  // With the default values a speed of 400 gives 0.4 + 0.0005 × 400 = 0.6 and 0.35 + 0.2 = 0.55.
  positive = m_v.backlash[0][0] + m_v.backlash[0][1] * speed;
  negative = m_v.backlash[1][0] + m_v.backlash[1][1] * speed;
  return true;
}

bool HVolumeMotorData::DriverCurrent(float speed, float& current) const {
  // Current and power share this one bit, so they fail together.
  if (!Ok(kDriver)) return false;
  current = m_v.current[0] + m_v.current[1] * speed;
  return true;
}

bool HVolumeMotorData::DriverPower(float speed, float& power) const {
  if (!Ok(kDriver)) return false;
  power = m_v.power[0] + m_v.power[1] * speed;
  return true;
}

bool HVolumeMotorData::BetaViewSpeed(int32_t& speed) const {
  if (!Ok(kBetaSpeed)) return false;
  speed = m_v.betaSpeed;
  return true;
}

bool HVolumeMotorData::FrameAngle(int32_t mode, float& degrees) const {
  if (!Ok(kFrameAngle) || (mode != 0 && mode != 2)) return false;
  degrees = m_v.frameAngle;
  return true;
}

bool HVolumeMotorData::VolumeType(int32_t mode, int32_t& type) const {
  if (!Ok(kVolumeType) || (mode != 0 && mode != 2)) return false;
  // Mode 2 is stored at index 1; the check above keeps other modes from reaching this choice.
  type = m_v.volumeType[mode == 0 ? 0 : 1];
  return true;
}
