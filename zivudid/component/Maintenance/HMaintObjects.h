#pragma once
// The maintenance side's long-lived objects.
#include "src/kernel/HFixedIdObject.h"

class HMaintServer : public HFixedIdObject<859> {
  using HFixedIdObject::HFixedIdObject;
};
