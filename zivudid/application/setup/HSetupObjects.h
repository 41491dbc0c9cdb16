#pragma once
// System setup's managers: login sessions and the WLAN monitor.
#include "src/kernel/HFixedIdObject.h"

class HSessionManager : public HFixedIdObject<874> {
  using HFixedIdObject::HFixedIdObject;
};
class HWlanMonitor : public HFixedIdObject<384> {
  using HFixedIdObject::HFixedIdObject;
};
