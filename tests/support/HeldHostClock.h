#pragma once
// The host's clock as a program under test sees it: it stands still at a
// chosen time and keeps what it is told, so that setting the date and time
// never reaches the machine and shown clocks are the same in every run.
#include "pal/HPALTypes.h"

class HeldHostClock : public HOperationSystem::HHostClock {
 public:
  int32_t ReadLocal(HOperationSystem::HLocalTime& t) override {
    t = now;
    return 0;
  }
  int32_t WriteLocal(const HOperationSystem::HLocalTime& t) override {
    now = t;
    ++writes;
    return 0;
  }
  HOperationSystem::HLocalTime now{2026, 3, 14, 9, 30, 0, 0};
  int writes = 0;
};
