/*
 * Looks the real-time device up anew at each call, so a value sent while none is installed is
 * simply dropped.
 */
#include "zivudid/application/UltraSys/Image/PreProc/HWidesweepProgPc.h"

#include "zivudid/component/ultrasys/src/algorithm/HRealDevice.h"

void HWidesweepProgPc::SetProgress(int32_t kind, float value) {
  if (HRealDevice* device = HRealDevice::GetInstance()) device->SetProgress(kind, value);
}

void HWidesweepProgPc::NotifyProgress(int32_t value, int32_t kind) {
  if (HRealDevice* device = HRealDevice::GetInstance()) device->NotifyProgress(value, kind);
}
