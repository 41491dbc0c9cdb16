#pragma once
// System setup's managers: login sessions and the WLAN monitor.
#include "src/kernel/HFixedIdObject.h"
#include "zivudid/application/setup/HSessionManager.h"

class HWlanMonitor : public HFixedIdObject<384> {
  using HFixedIdObject::HFixedIdObject;
};
