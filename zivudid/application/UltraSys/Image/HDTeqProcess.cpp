/*
 * Passes the switch and levels on to the equalisation service and writes a flat depth profile for
 * the front end. The service is told of the switch only when it really changes.
 */
#include "zivudid/application/UltraSys/Image/HDTeqProcess.h"

#include <algorithm>
#include <iterator>

#include "zivudid/application/UltraSys/FeCalc/HFeParamCalc.h"
#include "zivudid/application/UltraSys/Image/HBTeqService.h"
#include "zivudid/application/UltraSys/SysCtrl/FeParaInfo.h"

HDTeqProcess& HDTeqProcess::GetInstance() {
  static HDTeqProcess instance;
  return instance;
}

void HDTeqProcess::SetEnhance(bool on) {
  const bool was = m_on;
  m_on = on;
  // Setting it on again must not restore the defaults, or values adjusted since then would be
  // lost.
  if (on && !was) HBTeqService::Instance().RestoreDefaults();
  if (!on && was) HBTeqService::Instance().Disable();
}

void HDTeqProcess::SetLevel1(int32_t level) {
  m_level1 = level;
  HBTeqService::Instance().SetLevel(level);
}

void HDTeqProcess::SetLevel2(int32_t level) {
  m_level2 = level;
  HBTeqService::Instance().SetCurve(level);
}

void HDTeqProcess::UpdateProfile(float gain) {
  // While off, neither the stored profile nor the front end's gain is touched.
  if (!m_on) return;
  FeParaInfo& info = GetFeParaInfo();
  std::fill(std::begin(info.TEQ_Profile), std::end(info.TEQ_Profile), 1.0f);
  if (HFeParamCalc* calc = HFeParamCalc::GetInstance()) calc->ApplyTeqGain(gain);
}

// The levels in force shape the next profile; the flat one stays.
void HDTeqProcess::ApplyStep() {}
