#pragma once
// The running-time statistics' start of this run. A change of the system
// clock by the user moves the start by the same amount, so that the logged
// running time counts only the time the scanner really ran.
#include <cstdint>

#include "zivudid/framework/commontool/HDateTime.h"

class HLogSysStat {
 public:
  // Zero until the start-up statistics set it.
  static HDateTime GetStartTime();
  static void SetStartTime(const HDateTime& start);
  // Moves the start by the seconds (either sign, carried into the date), then
  // by the days. A start that was never set stays unset.
  static void ShiftStartTime(int32_t days, int32_t seconds);
};
