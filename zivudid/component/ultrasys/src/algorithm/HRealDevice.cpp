/*
 * A single atomic slot holds the device; reinstalling the pointer already held skips the delete,
 * which would otherwise leave the slot dangling.
 */
#include "zivudid/component/ultrasys/src/algorithm/HRealDevice.h"

#include <atomic>

namespace {
std::atomic<HRealDevice*> g_device{nullptr};
}

void HRealDevice::Install(HRealDevice* device) {
  HRealDevice* previous = g_device.exchange(device, std::memory_order_acq_rel);
  if (previous != device) delete previous;
}

HRealDevice* HRealDevice::GetInstance() { return g_device.load(std::memory_order_acquire); }
