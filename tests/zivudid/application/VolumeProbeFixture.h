#pragma once
// The simulated mechanical volume probe as the program's probe: the probe
// link simulates it and the probe data knows it.
#include <cstdlib>

#include "AppFixture.h"

inline void WithSimulatedVolumeProbe() {
  setenv("HALCYRA_SIM_PROBE", "216", 1);
  HProbeDataEntry probe;
  probe.id = 216;
  probe.model = "VV-216 3D4D";
  HPodProbeDirectory::GetInstance().SetProbeData({probe});
}
